#pragma once

// One transport packet of a menu stream before packetisation: the transport header fields and
// the payload it carries (a program table, an interactive-graphics PES packet, an
// adaptation-field-only clock reference, or none for a null packet). Writing spreads the payload
// over as many 192-byte source packets as it needs.

#include "components/bdmenu/IPESTable.h"

#include <cstdint>
#include <memory>
#include <vector>

class CFile;

class CPES_packet
{
public:
    // An adaptation field that forms a whole packet (adaptation_field_control 2).
    class CAdaptation : public IPESTable
    {
    public:
        bool Write(ByteSink& out) const override;
        bool Read(MenuStreamReader& in) override;
        void WriteXml(CXmlTextWriter& xml) const override;
        void Reset() override;
        // Length 183 with a clock reference, every other flag 0.
        void SetDefaults() override;
        std::unique_ptr<IPESTable> Clone() const override { return std::make_unique<CAdaptation>(*this); }

        uint16_t adaptation_field_length = 0;
        uint8_t discontinuity_indicator = 0;
        uint8_t random_access_indicator = 0;
        uint8_t elementary_stream_priority_indicator = 0;
        uint8_t PCR_flag = 0;
        uint8_t OPCR_flag = 0;
        uint8_t splicing_point_flag = 0;
        uint8_t transport_private_data_flag = 0;
        uint8_t adaptation_field_extension_flag = 0;
        // 27 MHz ticks; filled only by reading.
        uint64_t PCR = 0;
    };

    static constexpr uint16_t PidPat = 0x0000;
    static constexpr uint16_t PidSit = 0x001F;
    static constexpr uint16_t PidPmt = 0x0100;
    static constexpr uint16_t PidPcr = 0x1001;
    static constexpr uint16_t PidGraphics = 0x1400;
    static constexpr uint16_t PidNull = 0x1FFF;

    CPES_packet() = default;
    CPES_packet(const CPES_packet& other);
    CPES_packet& operator=(const CPES_packet& other);
    virtual ~CPES_packet() = default;

    // Writes the packet and its continuation packets; 0 on success, 1 for a null packet or when
    // the file does not take the bytes.
    virtual int Write(CFile& file) const;
    // The same into memory: appends whole 192-byte source packets; false (nothing appended)
    // when the payload cannot be written.
    bool AppendSourcePackets(std::vector<uint8_t>& out) const;
    // Reads one source packet (and the packets its payload continues into).
    bool Read(MenuStreamReader& in);
    void WriteXml(CXmlTextWriter& xml) const;
    // Drops the payload and zeroes every field.
    void Reset();

    std::unique_ptr<IPESTable> payload;
    uint8_t transport_error_indicator = 0;
    uint8_t payload_unit_start_indicator = 0;
    uint8_t transport_priority = 0;
    uint16_t PID = 0;
    uint8_t transport_scrambling_control = 0;
    uint8_t adaptation_field_control = 0;
    uint8_t continuity_counter = 0;
    // 0 no data, 1 wrong sync byte, 192 no whole source packet left; set only by reading.
    int32_t read_status = 0;
};

// Resets the packet and makes it the adaptation-field-only clock reference packet on PID 0x1001.
void MakePcrPacket(CPES_packet& packet);
// A null packet: PID 0x1FFF, payload only, no payload object.
void MakeNullPacket(CPES_packet& packet);
