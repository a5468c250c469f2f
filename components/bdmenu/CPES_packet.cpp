#include "components/bdmenu/CPES_packet.h"

#include "components/bdmenu/ByteSink.h"
#include "components/bdmenu/CXmlTextWriter.h"
#include "components/bdmenu/MenuStreamReader.h"
#include "components/bdmenu/TsWriterState.h"

#include "components/shared/CFile.h"

#include <algorithm>

namespace {

constexpr size_t SourcePacket = 192;
constexpr uint32_t TicksPerPacket = 2400;

void PutHeader(std::vector<uint8_t>& out, uint32_t word, uint32_t flags)
{
    const uint32_t arrival = static_cast<uint32_t>(TsWriterState::PacketCounter() * TicksPerPacket);
    out.push_back(static_cast<uint8_t>(arrival >> 24));
    out.push_back(static_cast<uint8_t>(arrival >> 16));
    out.push_back(static_cast<uint8_t>(arrival >> 8));
    out.push_back(static_cast<uint8_t>(arrival));
    out.push_back(0x47);
    out.push_back(static_cast<uint8_t>(word >> 8));
    out.push_back(static_cast<uint8_t>(word));
    out.push_back(static_cast<uint8_t>(flags));
}

// An adaptation field that only stuffs, so that `payloadBytes` end exactly at the packet's end.
void PutStuffing(std::vector<uint8_t>& out, size_t payloadBytes)
{
    const size_t length = 183 - payloadBytes;
    out.push_back(static_cast<uint8_t>(length));
    if (length >= 1) {
        out.push_back(0x00);
        out.insert(out.end(), length - 1, 0xFF);
    }
}

// Continues a payload on PID 0x1400 from `offset` until all its bytes are out.
void PutContinuations(std::vector<uint8_t>& out, const std::vector<uint8_t>& payload, size_t offset)
{
    while (offset < payload.size()) {
        ++TsWriterState::PacketCounter();
        const size_t remaining = payload.size() - offset;
        const uint32_t control = remaining <= 183 ? 3 : 1;
        PutHeader(out, CPES_packet::PidGraphics, control * 16 + TsWriterState::NextGraphicsContinuity());
        if (control == 3) {
            PutStuffing(out, remaining);
        }
        const size_t step = std::min(remaining, static_cast<size_t>(184));
        out.insert(out.end(), payload.begin() + static_cast<long>(offset),
                   payload.begin() + static_cast<long>(offset + step));
        offset += step;
    }
}

} // namespace

CPES_packet::CPES_packet(const CPES_packet& other)
    : payload(other.payload ? other.payload->Clone() : nullptr),
      transport_error_indicator(other.transport_error_indicator),
      payload_unit_start_indicator(other.payload_unit_start_indicator),
      transport_priority(other.transport_priority), PID(other.PID),
      transport_scrambling_control(other.transport_scrambling_control),
      adaptation_field_control(other.adaptation_field_control), continuity_counter(other.continuity_counter),
      read_status(other.read_status)
{
}

CPES_packet& CPES_packet::operator=(const CPES_packet& other)
{
    if (this != &other) {
        CPES_packet copy(other);
        payload = std::move(copy.payload);
        transport_error_indicator = copy.transport_error_indicator;
        payload_unit_start_indicator = copy.payload_unit_start_indicator;
        transport_priority = copy.transport_priority;
        PID = copy.PID;
        transport_scrambling_control = copy.transport_scrambling_control;
        adaptation_field_control = copy.adaptation_field_control;
        continuity_counter = copy.continuity_counter;
        read_status = copy.read_status;
    }
    return *this;
}

void CPES_packet::Reset()
{
    *this = CPES_packet();
}

bool CPES_packet::AppendSourcePackets(std::vector<uint8_t>& out) const
{
    const size_t start = out.size();
    ByteSink bytes;
    if (payload && !payload->Write(bytes)) {
        return false;
    }
    const std::vector<uint8_t>& data = bytes.Bytes();
    const uint32_t word = transport_error_indicator * 0x8000u + payload_unit_start_indicator * 0x4000u +
                          transport_priority * 0x2000u + (PID & 0x1FFFu);
    if (PID == PidGraphics) {
        const uint32_t control = data.size() <= 183 ? 3 : 1;
        PutHeader(out, word,
                  transport_scrambling_control * 64u + control * 16 +
                      TsWriterState::NextGraphicsContinuity());
        if (control == 3) {
            PutStuffing(out, data.size());
        }
        const size_t first = std::min(data.size(), static_cast<size_t>(184));
        out.insert(out.end(), data.begin(), data.begin() + static_cast<long>(first));
        PutContinuations(out, data, first);
        return true;
    }
    PutHeader(out, word,
              transport_scrambling_control * 64u + (adaptation_field_control & 3u) * 16 +
                  (continuity_counter & 15u));
    const size_t first = std::min(data.size(), static_cast<size_t>(184));
    out.insert(out.end(), data.begin(), data.begin() + static_cast<long>(first));
    if (first < data.size()) {
        PutContinuations(out, data, first);
    } else {
        out.resize(start + SourcePacket, 0xFF);
    }
    return true;
}

int CPES_packet::Write(CFile& file) const
{
    std::vector<uint8_t> bytes;
    if (!AppendSourcePackets(bytes)) {
        return 1;
    }
    const bool written = file.WriteBytes(bytes.data(), bytes.size());
    return (written && payload) ? 0 : 1;
}

void CPES_packet::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("Packet");
    xml.Value("transport_error_indicator", transport_error_indicator);
    xml.Value("payload_unit_start_indicator", payload_unit_start_indicator);
    xml.Value("transport_priority", transport_priority);
    xml.Value("PID", PID);
    xml.Value("transport_scrambling_control", transport_scrambling_control);
    xml.Value("adaptation_field_control", adaptation_field_control);
    xml.Value("continuity_counter", continuity_counter);
    if (payload) {
        payload->WriteXml(xml);
    }
    xml.EndTag("Packet");
}

void CPES_packet::CAdaptation::Reset()
{
    *this = CAdaptation();
}

void CPES_packet::CAdaptation::SetDefaults()
{
    Reset();
    adaptation_field_length = 183;
    PCR_flag = 1;
}

bool CPES_packet::CAdaptation::Write(ByteSink& out) const
{
    out.Put8(adaptation_field_length);
    if (adaptation_field_length == 0) {
        return true;
    }
    out.Put8(discontinuity_indicator * 128u + random_access_indicator * 64u +
             elementary_stream_priority_indicator * 32u + PCR_flag * 16u + OPCR_flag * 8u +
             splicing_point_flag * 4u + transport_private_data_flag * 2u + adaptation_field_extension_flag);
    if (PCR_flag) {
        // Base 16 and extension 0: 4,800 ticks, the arrival time of source packet 2, where the
        // menu stream places its clock reference.
        for (uint32_t byte : {0x00u, 0x00u, 0x00u, 0x08u, 0x7Eu, 0x00u}) {
            out.Put8(byte);
        }
    }
    return true;
}

bool CPES_packet::CAdaptation::Read(MenuStreamReader& in)
{
    Reset();
    uint32_t length = 0;
    if (!in.Read8(length)) {
        return false;
    }
    adaptation_field_length = static_cast<uint16_t>(length);
    if (length == 0) {
        return true;
    }
    uint32_t flags = 0;
    if (!in.Read8(flags)) {
        return false;
    }
    discontinuity_indicator = (flags >> 7) & 1;
    random_access_indicator = (flags >> 6) & 1;
    elementary_stream_priority_indicator = (flags >> 5) & 1;
    PCR_flag = (flags >> 4) & 1;
    OPCR_flag = (flags >> 3) & 1;
    splicing_point_flag = (flags >> 2) & 1;
    transport_private_data_flag = (flags >> 1) & 1;
    adaptation_field_extension_flag = flags & 1;
    size_t rest = length - 1;
    if (PCR_flag) {
        if (rest < 6) {
            return in.Fail("clock reference longer than its adaptation field");
        }
        uint64_t value = 0;
        for (int i = 0; i < 6; ++i) {
            uint32_t byte = 0;
            if (!in.Read8(byte)) {
                return false;
            }
            value = value << 8 | byte;
        }
        PCR = (value >> 15) * 300 + (value & 0x1FF);
        rest -= 6;
    }
    if (static_cast<size_t>(in.Position()) + rest > MenuStreamReader::PacketSize) {
        return in.Fail("adaptation field longer than its packet");
    }
    return in.Skip(rest);
}

void CPES_packet::CAdaptation::WriteXml(CXmlTextWriter& xml) const
{
    xml.Value("adaptation_field_length", adaptation_field_length);
    xml.Value("discontinuity_indicator", discontinuity_indicator);
    xml.Value("random_access_indicator", random_access_indicator);
    xml.Value("elementary_stream_priority_indicator", elementary_stream_priority_indicator);
    xml.Value("PCR_flag", PCR_flag);
    xml.Value("OPCR_flag", OPCR_flag);
    xml.Value("splicing_point_flag", splicing_point_flag);
    xml.Value("transport_private_data_flag", transport_private_data_flag);
    xml.Value("adaptation_field_extension_flag", adaptation_field_extension_flag);
    xml.SignedValue("PCR", static_cast<int64_t>(PCR));
}

void MakePcrPacket(CPES_packet& packet)
{
    packet.Reset();
    packet.PID = CPES_packet::PidPcr;
    packet.adaptation_field_control = 2;
    auto adaptation = std::make_unique<CPES_packet::CAdaptation>();
    adaptation->SetDefaults();
    packet.payload = std::move(adaptation);
}

void MakeNullPacket(CPES_packet& packet)
{
    packet.Reset();
    packet.PID = CPES_packet::PidNull;
    packet.adaptation_field_control = 1;
}
