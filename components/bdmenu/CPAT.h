#pragma once

// The program association table of a menu stream.

#include "components/bdmenu/IPESTable.h"

#include <vector>

class CPAT : public IPESTable
{
public:
    class CProgramm
    {
    public:
        uint16_t program_number = 0;
        uint16_t PID = 0;
    };

    bool Write(ByteSink& out) const override;
    // A table whose table_id is not 0x00 is skipped to the end of its packet and fails.
    bool Read(MenuStreamReader& in) override;
    void WriteXml(CXmlTextWriter& xml) const override;
    void Reset() override { *this = CPAT(); }
    // Program 0 on PID 0x001F and program 1 on PID 0x0100.
    void SetDefaults() override;
    std::unique_ptr<IPESTable> Clone() const override { return std::make_unique<CPAT>(*this); }

    uint8_t current_next_indicator = 0;
    uint16_t transport_stream_id = 0;
    uint16_t version_number = 0;
    uint16_t section_number = 0;
    uint16_t last_section_number = 0;
    std::vector<CProgramm> programs;
};
