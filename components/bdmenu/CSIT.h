#pragma once

// The selection information table of a menu stream.

#include "components/bdmenu/CDescriptor.h"
#include "components/bdmenu/IPESTable.h"

#include <vector>

class CSIT : public IPESTable
{
public:
    bool Write(ByteSink& out) const override;
    bool Read(MenuStreamReader& in) override;
    void WriteXml(CXmlTextWriter& xml) const override;
    void Reset() override { *this = CSIT(); }
    // One partial transport stream descriptor, service 1.
    void SetDefaults() override;
    std::unique_ptr<IPESTable> Clone() const override { return std::make_unique<CSIT>(*this); }

    uint16_t version_number = 0;
    uint16_t current_next_indicator = 0;
    uint16_t section_number = 0;
    uint16_t last_section_number = 0;
    uint16_t descriptors_length = 0;
    uint16_t service_id = 0;
    uint8_t running_status = 0;
    uint8_t service_loop_length = 0;
    std::vector<CDescriptor> descriptors;
};

class CPES_packet;
// Each resets the packet and makes it the table's packet (unit start, payload only, counter 0)
// with a new table holding its defaults.
void MakePatPacket(CPES_packet& packet);
void MakePmtPacket(CPES_packet& packet);
void MakeSitPacket(CPES_packet& packet);
