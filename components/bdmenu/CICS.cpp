#include "components/bdmenu/CICS.h"

#include "components/bdmenu/ByteSink.h"
#include "components/bdmenu/CXmlTextWriter.h"
#include "components/bdmenu/MenuStreamReader.h"

namespace {

void PutTimestamp(ByteSink& out, uint32_t prefix, int64_t value)
{
    const uint64_t ts = static_cast<uint64_t>(value) & 0x1FFFFFFFFull;
    out.Put8(prefix * 16 + static_cast<uint32_t>((ts >> 30) & 7) * 2 + 1);
    out.Put8(static_cast<uint32_t>(ts >> 22));
    out.Put8(static_cast<uint32_t>((ts >> 15) & 0x7F) * 2 + 1);
    out.Put8(static_cast<uint32_t>(ts >> 7));
    out.Put8(static_cast<uint32_t>(ts & 0x7F) * 2 + 1);
}

bool ReadTimestamp(MenuStreamReader& in, int64_t& value)
{
    uint32_t b[5];
    for (uint32_t& byte : b) {
        if (!in.Read8(byte)) {
            return false;
        }
    }
    value = static_cast<int64_t>(
        (static_cast<uint64_t>((b[0] >> 1) & 7) << 30) | (static_cast<uint64_t>(b[1]) << 22) |
        (static_cast<uint64_t>(b[2] >> 1) << 15) | (static_cast<uint64_t>(b[3]) << 7) | (b[4] >> 1));
    return true;
}

struct FrameRateBand
{
    uint32_t code;
    double low;
    double high;
    double value;
};

const FrameRateBand FrameRateBands[] = {
    {1, 23.97102397602398, 23.981023976023977, 24000.0 / 1001.0},
    {2, 23.995, 24.005, 24.0},
    {3, 24.995, 25.005, 25.0},
    {4, 29.96502997002997, 29.97502997002997, 30000.0 / 1001.0},
    {6, 49.995, 50.005, 50.0},
    {7, 59.935059940059936, 59.94505994005994, 60000.0 / 1001.0},
};

} // namespace

int64_t DivideRoundUp(int64_t a, int64_t b)
{
    return (a + b - 1) / b;
}

int64_t DecodeTicks(int64_t width, int64_t height)
{
    return DivideRoundUp(width * height * 720000, 64000000);
}

void CICS::CSegmentDescriptor::Write(ByteSink& out) const
{
    out.Put8(segment_type);
    out.Put16(segment_length);
}

bool CICS::CSegmentDescriptor::Read(MenuStreamReader& in)
{
    uint32_t type = 0;
    uint32_t length = 0;
    if (!in.Read8(type) || !in.Read16(length)) {
        return false;
    }
    segment_type = static_cast<uint16_t>(type);
    segment_length = static_cast<uint16_t>(length);
    return true;
}

void CICS::CSegmentDescriptor::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("SegmentDescriptor");
    xml.Value("segment_type", segment_type);
    xml.Value("segment_length", segment_length);
    xml.EndTag("SegmentDescriptor");
}

uint32_t CICS::CVideoDescriptor::FrameRateCode(double frameRate)
{
    for (const FrameRateBand& band : FrameRateBands) {
        if (frameRate > band.low && frameRate < band.high) {
            return band.code;
        }
    }
    return 0;
}

void CICS::CVideoDescriptor::Write(ByteSink& out) const
{
    out.Put16(video_width);
    out.Put16(video_height);
    out.Put8(FrameRateCode(frame_rate) << 4);
}

bool CICS::CVideoDescriptor::Read(MenuStreamReader& in)
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t code = 0;
    if (!in.Read16(width) || !in.Read16(height) || !in.Read8(code)) {
        return false;
    }
    video_width = static_cast<uint16_t>(width);
    video_height = static_cast<uint16_t>(height);
    for (const FrameRateBand& band : FrameRateBands) {
        if (band.code == code >> 4) {
            frame_rate = band.value;
        }
    }
    return true;
}

void CICS::CVideoDescriptor::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("VideoDescriptor");
    xml.Value("video_width", video_width);
    xml.Value("video_height", video_height);
    xml.RealValue("FrameRate", frame_rate);
    xml.EndTag("VideoDescriptor");
}

void CICS::CCompositionDescriptor::Write(ByteSink& out) const
{
    out.Put16(composition_number);
    out.Put8((composition_state & 3u) << 6);
}

bool CICS::CCompositionDescriptor::Read(MenuStreamReader& in)
{
    uint32_t number = 0;
    uint32_t state = 0;
    if (!in.Read16(number) || !in.Read8(state)) {
        return false;
    }
    composition_number = static_cast<uint16_t>(number);
    composition_state = static_cast<uint8_t>(state >> 6);
    return true;
}

void CICS::CCompositionDescriptor::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("CompositionDescriptor");
    xml.Value("composition_number", composition_number);
    xml.Value("composition_state", composition_state);
    xml.EndTag("CompositionDescriptor");
}

void CICS::CSequenceDescriptor::Write(ByteSink& out) const
{
    out.Put8((first_in_sequence_flag & 1u) * 128 + (last_in_sequence_flag & 1u) * 64);
}

bool CICS::CSequenceDescriptor::Read(MenuStreamReader& in)
{
    uint32_t flags = 0;
    if (!in.Read8(flags)) {
        return false;
    }
    first_in_sequence_flag = (flags >> 7) & 1;
    last_in_sequence_flag = (flags >> 6) & 1;
    return true;
}

void CICS::CSequenceDescriptor::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("SequenceDescriptor");
    xml.Value("first_in_sequence_flag", first_in_sequence_flag);
    xml.Value("last_in_sequence_flag", last_in_sequence_flag);
    xml.EndTag("SequenceDescriptor");
}

bool CICS::Write(ByteSink& out) const
{
    ByteSink pes;
    pes.Put24(packet_start_code_prefix);
    WriteShortHeader(pes);
    pes.Put8(0x80u + (PES_scrambling_control & 3u) * 16 + PES_priority * 8u + data_alignment_indicator * 4u +
             copyright * 2u + original_or_copy);
    pes.Put8((PTS_DTS_flags & 3u) * 64 + ESCR_flag * 32u + ES_rate_flag * 16u + DSM_trick_mode_flag * 8u +
             additional_copy_info_flag * 4u + PES_CRC_flag * 2u + PES_extension_flag);
    pes.Put8(PES_header_data_length);
    if (PTS_DTS_flags == 2) {
        PutTimestamp(pes, 2, PTS);
    } else if (PTS_DTS_flags == 3) {
        PutTimestamp(pes, 3, PTS);
        PutTimestamp(pes, 1, DTS);
    }
    const size_t segmentStart = pes.Size();
    segment_descriptor.Write(pes);
    switch (segment_descriptor.segment_type) {
    case InteractiveCompositionSegment:
        video_descriptor.Write(pes);
        composition_descriptor.Write(pes);
        sequence_descriptor.Write(pes);
        interactive_composition.Write(pes);
        break;
    case PaletteDefinition:
        palette_segment.Write(pes);
        break;
    case ObjectDefinition:
        object_segment.Write(pes);
        break;
    default:
        break;
    }
    // The length fields follow the bytes actually written, so a body that does not match its
    // stored length still goes out readable; content beyond the 16-bit fields is refused.
    const size_t segmentLength = pes.Size() - segmentStart - 3;
    const size_t packetLength = pes.Size() - 6;
    if (packetLength > 0xFFFF || segmentLength > 0xFFFF) {
        return false;
    }
    pes.Patch16(4, static_cast<uint32_t>(packetLength));
    pes.Patch16(segmentStart + 1, static_cast<uint32_t>(segmentLength));
    out.Bytes().insert(out.Bytes().end(), pes.Bytes().begin(), pes.Bytes().end());
    return true;
}

bool CICS::Read(MenuStreamReader& in)
{
    Reset();
    if (!in.Read24(packet_start_code_prefix) || !ReadShortHeader(in)) {
        return false;
    }
    if (table_id != 0xBD || section_length == 0) {
        return true;
    }
    uint32_t flags1 = 0;
    uint32_t flags2 = 0;
    uint32_t headerLength = 0;
    if (!in.Read8(flags1) || !in.Read8(flags2) || !in.Read8(headerLength)) {
        return false;
    }
    PES_scrambling_control = (flags1 >> 4) & 3;
    PES_priority = (flags1 >> 3) & 1;
    data_alignment_indicator = (flags1 >> 2) & 1;
    copyright = (flags1 >> 1) & 1;
    original_or_copy = flags1 & 1;
    PTS_DTS_flags = (flags2 >> 6) & 3;
    ESCR_flag = (flags2 >> 5) & 1;
    ES_rate_flag = (flags2 >> 4) & 1;
    DSM_trick_mode_flag = (flags2 >> 3) & 1;
    additional_copy_info_flag = (flags2 >> 2) & 1;
    PES_CRC_flag = (flags2 >> 1) & 1;
    PES_extension_flag = flags2 & 1;
    PES_header_data_length = static_cast<uint16_t>(headerLength);
    if (PTS_DTS_flags == 2 && !ReadTimestamp(in, PTS)) {
        return false;
    }
    if (PTS_DTS_flags == 3 && (!ReadTimestamp(in, PTS) || !ReadTimestamp(in, DTS))) {
        return false;
    }
    if (!segment_descriptor.Read(in)) {
        return false;
    }
    switch (segment_descriptor.segment_type) {
    case InteractiveCompositionSegment:
        return video_descriptor.Read(in) && composition_descriptor.Read(in) && sequence_descriptor.Read(in) &&
               interactive_composition.Read(in);
    case PaletteDefinition:
        palette_segment.length = segment_descriptor.segment_length;
        return palette_segment.Read(in);
    case ObjectDefinition:
        object_segment.length = segment_descriptor.segment_length;
        return object_segment.Read(in);
    default:
        return true;
    }
}

void CICS::WriteXml(CXmlTextWriter& xml) const
{
    xml.Value("packet_start_code_prefix", packet_start_code_prefix);
    xml.Value("PES_scrambling_control", PES_scrambling_control);
    xml.Value("PES_priority", PES_priority);
    xml.Value("data_alignment_indicator", data_alignment_indicator);
    xml.Value("copyright", copyright);
    xml.Value("original_or_copy", original_or_copy);
    xml.Value("PTS_DTS_flags", PTS_DTS_flags);
    xml.Value("ESCR_flag", ESCR_flag);
    xml.Value("ES_rate_flag", ES_rate_flag);
    xml.Value("DSM_trick_mode_flag", DSM_trick_mode_flag);
    xml.Value("additional_copy_info_flag", additional_copy_info_flag);
    xml.Value("PES_CRC_flag", PES_CRC_flag);
    xml.Value("PES_extension_flag", PES_extension_flag);
    xml.Value("PES_header_data_length", PES_header_data_length);
    xml.SignedValue("n64PTS", PTS);
    xml.SignedValue("n64DTS", DTS);
    segment_descriptor.WriteXml(xml);
    switch (segment_descriptor.segment_type) {
    case InteractiveCompositionSegment:
        video_descriptor.WriteXml(xml);
        composition_descriptor.WriteXml(xml);
        sequence_descriptor.WriteXml(xml);
        interactive_composition.WriteXml(xml);
        break;
    case PaletteDefinition:
        palette_segment.WriteXml(xml);
        break;
    case ObjectDefinition:
        object_segment.WriteXml(xml);
        break;
    default:
        break;
    }
}

int64_t CICS::SetPresentationTime(int64_t start)
{
    PTS = start + DecodeTicks(video_descriptor.video_width, video_descriptor.video_height);
    return PTS;
}

void CICS::SetPesHeader(uint8_t ptsDtsFlags, int64_t pts, int64_t dts, uint16_t segmentType)
{
    packet_start_code_prefix = 1;
    table_id = 0xBD;
    data_alignment_indicator = 1;
    PTS_DTS_flags = ptsDtsFlags;
    PES_header_data_length = ptsDtsFlags == 3 ? 10 : (ptsDtsFlags == 2 ? 5 : 0);
    PTS = pts;
    DTS = dts;
    segment_descriptor.segment_type = segmentType;
}

void CICS::SetEndOfDisplaySet(int64_t pts)
{
    Reset();
    SetPesHeader(2, pts, 0, EndOfDisplaySet);
    section_length = 11;
    segment_descriptor.segment_length = 0;
}
