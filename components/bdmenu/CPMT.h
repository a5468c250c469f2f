#pragma once

// The program map table of a menu stream: one interactive-graphics elementary stream.

#include "components/bdmenu/CDescriptor.h"
#include "components/bdmenu/IPESTable.h"

#include <vector>

class CPMT : public IPESTable
{
public:
    bool Write(ByteSink& out) const override;
    bool Read(MenuStreamReader& in) override;
    void WriteXml(CXmlTextWriter& xml) const override;
    void Reset() override { *this = CPMT(); }
    // The HDMV registration and copy-control descriptors, stream type 0x91 on PID 0x1400.
    void SetDefaults() override;
    std::unique_ptr<IPESTable> Clone() const override { return std::make_unique<CPMT>(*this); }

    uint8_t current_next_indicator = 0;
    uint16_t program_number = 0;
    uint16_t version_number = 0;
    uint16_t section_number = 0;
    uint16_t last_section_number = 0;
    uint16_t PCR_PID = 0;
    uint16_t program_info_length = 0;
    std::vector<CDescriptor> descriptors;
    uint16_t stream_type = 0;
    uint16_t elementary_PID = 0;
    uint16_t ES_info_length = 0;
};
