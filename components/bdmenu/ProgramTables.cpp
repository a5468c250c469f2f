/*
 * Builds, writes and reads the PAT, PMT and SIT sections of a transport stream and lists their
 * fields as XML. The Make functions at the end reset a packet and give it a table filled by
 * SetDefaults. Write puts out the section header, the fixed fields, the list entries and last the
 * CRC; Read takes the same layout apart and uses the stored lengths to tell where each list ends.
 * Those lengths are plain fields that nothing here recomputes, so a change to the programs or
 * descriptors needs matching lengths.
 */
#include "components/bdmenu/CPAT.h"
#include "components/bdmenu/CPMT.h"
#include "components/bdmenu/CSIT.h"

#include "components/bdmenu/ByteSink.h"
#include "components/bdmenu/CPES_packet.h"
#include "components/bdmenu/CXmlTextWriter.h"
#include "components/bdmenu/Crc32.h"
#include "components/bdmenu/MenuStreamReader.h"

namespace {

// The CRC covers the section from table_id (after the pointer field) to the byte before it.
void PutCrc(ByteSink& out, size_t sectionStart)
{
    const auto& bytes = out.Bytes();
    // The CRC runs to the end of the sink, so it must be the last thing a section writes. It is
    // computed before Put32 appends it and so does not cover itself.
    out.Put32(MpegCrc32(bytes.data() + sectionStart + 1, bytes.size() - sectionStart - 1));
}

uint32_t VersionByte(uint16_t version, uint32_t currentNext)
{
    // The two top bits are reserved and set, the version takes the next five and current_next the
    // lowest. Version 3 with current_next 1 gives 0xC0 + 6 + 1 = 0xC7, which ReadVersion splits
    // into 3 and 1 again.
    return 0xC0u + (version & 0x1Fu) * 2 + (currentNext & 1u);
}

bool ReadVersion(MenuStreamReader& in, uint16_t& version, uint8_t& currentNext)
{
    uint32_t byte = 0;
    if (!in.Read8(byte)) {
        return false;
    }
    version = static_cast<uint16_t>((byte >> 1) & 0x1F);
    currentNext = static_cast<uint8_t>(byte & 1);
    return true;
}

// The mask strips the reserved bits stored above a shorter field: a PID word of 0xE100 with mask
// 0x1FFF gives 0x0100. A failed read leaves the field as it was.
bool Read16Into(MenuStreamReader& in, uint16_t& field, uint32_t mask = 0xFFFF)
{
    uint32_t value = 0;
    if (!in.Read16(value)) {
        return false;
    }
    field = static_cast<uint16_t>(value & mask);
    return true;
}

bool Read8Into(MenuStreamReader& in, uint16_t& field)
{
    uint32_t value = 0;
    if (!in.Read8(value)) {
        return false;
    }
    field = static_cast<uint16_t>(value);
    return true;
}

// The length is taken as given, not measured from the body: it must be the number of bytes the
// body writes, without the two bytes of tag and length.
CDescriptor MakeDescriptor(uint16_t tag, uint16_t length, std::unique_ptr<IDescriptor> body)
{
    CDescriptor descriptor;
    descriptor.main.descriptor_tag = tag;
    descriptor.main.descriptor_length = length;
    descriptor.body = std::move(body);
    return descriptor;
}

void MakeTablePacket(CPES_packet& packet, uint16_t pid, std::unique_ptr<IPESTable> table)
{
    packet.Reset();
    packet.PID = pid;
    // The section starts in this packet, so the unit start flag is set; adaptation field control 1
    // means that the packet carries payload only.
    packet.payload_unit_start_indicator = 1;
    packet.adaptation_field_control = 1;
    // The defaults are set before the move, which leaves table null.
    table->SetDefaults();
    packet.payload = std::move(table);
}

} // namespace

void CPAT::SetDefaults()
{
    Reset();
    section_syntax_indicator = 1;
    // 5 bytes of fixed fields, 4 for each of the two programs and 4 of CRC make 17. Another
    // program needs 4 more.
    section_length = 17;
    current_next_indicator = 1;
    // In a PAT, program number 0 gives the network PID and not a PMT. The next entry leads to the
    // PMT of program 1, the number that CPMT::SetDefaults uses.
    programs.push_back({0, 0x001F});
    programs.push_back({1, 0x0100});
}

bool CPAT::Write(ByteSink& out) const
{
    const size_t start = out.Size();
    WriteSectionHeader(out);
    out.Put16(transport_stream_id);
    out.Put8(VersionByte(version_number, current_next_indicator));
    out.Put8(section_number);
    out.Put8(last_section_number);
    for (const CProgramm& program : programs) {
        out.Put16(program.program_number);
        // A PID has 13 bits; the three reserved bits above it are set, so PID 0x0100 is written as
        // 0xE100.
        out.Put16(0xE000u + (program.PID & 0x1FFFu));
    }
    PutCrc(out, start);
    return true;
}

bool CPAT::Read(MenuStreamReader& in)
{
    Reset();
    in.AllowContinuation(false);
    if (!ReadSectionHeader(in)) {
        return false;
    }
    if (table_id != 0x00) {
        in.SkipToPacketEnd();
        return false;
    }
    if (!Read16Into(in, transport_stream_id) || !ReadVersion(in, version_number, current_next_indicator) ||
        !Read8Into(in, section_number) || !Read8Into(in, last_section_number)) {
        return false;
    }
    // The 9 bytes taken off are the 5 just read and the 4 of the CRC. With a length of 17, 8 bytes
    // remain and two programs are read; a rest shorter than one entry ends the loop.
    for (int remaining = section_length - 9; remaining > 3; remaining -= 4) {
        CProgramm program;
        if (!Read16Into(in, program.program_number) || !Read16Into(in, program.PID, 0x1FFF)) {
            return false;
        }
        programs.push_back(program);
    }
    // The CRC is stepped over, not compared, so the result only tells whether its four bytes were
    // there.
    const bool crc = in.Skip(4);
    in.SkipToPacketEnd();
    return crc;
}

void CPAT::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("PAT");
    WriteSectionHeaderXml(xml);
    xml.Value("current_next_indicator", current_next_indicator);
    xml.Value("transport_stream_id", transport_stream_id);
    xml.Value("version_number", version_number);
    xml.Value("section_number", section_number);
    xml.Value("last_section_number", last_section_number);
    xml.StartTag("Programms");
    for (const CProgramm& program : programs) {
        xml.StartTag("Programm");
        xml.Value("program_number", program.program_number);
        xml.Value("PID", program.PID);
        xml.EndTag("Programm");
    }
    xml.EndTag("Programms");
    xml.EndTag("PAT");
}

void CPMT::SetDefaults()
{
    Reset();
    table_id = 0x02;
    section_syntax_indicator = 1;
    // 9 bytes of fixed fields, 12 of descriptors, 5 for the one stream entry and 4 of CRC make 30.
    section_length = 30;
    program_number = 1;
    current_next_indicator = 1;
    PCR_PID = 0x1001;
    // Two descriptors, each with 4 bytes of body and 2 of tag and length.
    program_info_length = 12;
    auto registration = std::make_unique<CHDMVRegistrationDescriptor>();
    registration->format_identifier = 0x48444D56; // "HDMV"
    descriptors.push_back(MakeDescriptor(0x05, 4, std::move(registration)));
    auto copyControl = std::make_unique<CHDMVCopyControlDescriptor>();
    copyControl->CA_System_ID = 0x0FFF;
    copyControl->private_data = {0xFC, 0xFC};
    descriptors.push_back(MakeDescriptor(0x88, 4, std::move(copyControl)));
    stream_type = 0x91;
    elementary_PID = 0x1400;
    ES_info_length = 0;
}

bool CPMT::Write(ByteSink& out) const
{
    const size_t start = out.Size();
    WriteSectionHeader(out);
    out.Put16(program_number);
    out.Put8(VersionByte(version_number, current_next_indicator));
    out.Put8(section_number);
    out.Put8(last_section_number);
    out.Put16(0xE000u + (PCR_PID & 0x1FFFu));
    // Lengths have 12 bits here; the four reserved bits above them are set.
    out.Put16(0xF000u + (program_info_length & 0x0FFFu));
    for (const CDescriptor& descriptor : descriptors) {
        descriptor.Write(out);
    }
    // The table holds a single stream, so exactly one entry is written, with no descriptors after
    // it.
    out.Put8(stream_type);
    out.Put16(0xE000u + (elementary_PID & 0x1FFFu));
    out.Put16(0xF000u + (ES_info_length & 0x0FFFu));
    PutCrc(out, start);
    return true;
}

bool CPMT::Read(MenuStreamReader& in)
{
    Reset();
    in.AllowContinuation(false);
    if (!ReadSectionHeader(in)) {
        return false;
    }
    if (table_id != 0x02) {
        in.SkipToPacketEnd();
        return false;
    }
    if (!Read16Into(in, program_number) || !ReadVersion(in, version_number, current_next_indicator) ||
        !Read8Into(in, section_number) || !Read8Into(in, last_section_number) ||
        !Read16Into(in, PCR_PID, 0x1FFF) || !Read16Into(in, program_info_length, 0x0FFF)) {
        return false;
    }
    for (int remaining = program_info_length; remaining > 0;) {
        CDescriptor descriptor;
        if (!descriptor.Read(in)) {
            return false;
        }
        // The stored length leaves out the tag and length bytes, hence the 2: with the defaults,
        // 12 goes to 6 and then to 0. A descriptor that runs past the end makes the rest negative,
        // which also ends the loop.
        remaining -= descriptor.main.descriptor_length + 2;
        descriptors.push_back(descriptor);
    }
    // What is left holds the stream entries and the CRC. The default table gives 30 - 12 - 9 = 9,
    // and (9 - 4) / 5 is one entry; 8 or less has no room for an entry.
    const int remaining = section_length - program_info_length - 9;
    if (remaining > 8) {
        for (int entry = 0; entry < (remaining - 4) / 5; ++entry) {
            uint32_t type = 0;
            if (!in.Read8(type) || !Read16Into(in, elementary_PID, 0x1FFF) ||
                !Read16Into(in, ES_info_length, 0x0FFF)) {
                return false;
            }
            // Each entry overwrites the same three fields, so with several streams the last one is
            // kept.
            stream_type = static_cast<uint16_t>(type);
        }
    }
    const bool crc = in.Skip(4);
    in.SkipToPacketEnd();
    return crc;
}

void CPMT::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("PMT");
    WriteSectionHeaderXml(xml);
    xml.Value("current_next_indicator", current_next_indicator);
    xml.Value("program_number", program_number);
    xml.Value("version_number", version_number);
    xml.Value("section_number", section_number);
    xml.Value("last_section_number", last_section_number);
    xml.Value("PCR_PID", PCR_PID);
    xml.Value("program_info_length", program_info_length);
    xml.StartTag("Descriptors");
    for (const CDescriptor& descriptor : descriptors) {
        descriptor.WriteXml(xml);
    }
    xml.EndTag("Descriptors");
    xml.Value("stream_type", stream_type);
    xml.Value("elementary_PID", elementary_PID);
    xml.Value("ES_info_length", ES_info_length);
    xml.EndTag("PMT");
}

void CSIT::SetDefaults()
{
    Reset();
    table_id = 0x7F;
    section_syntax_indicator = 1;
    // 7 bytes of fixed fields, 10 of descriptors, 4 for the one service and 4 of CRC make 25.
    section_length = 25;
    current_next_indicator = 1;
    // One descriptor with a body of 8 bytes, plus its tag and length.
    descriptors_length = 10;
    auto partial = std::make_unique<CPartialTransportStreamDescriptor>();
    partial->peak_rate = 120000;
    // Both this and the next value have all their bits set, 22 and 14 of them.
    partial->minimum_overall_smoothing_rate = 0x3FFFFF;
    partial->maximum_overall_smoothing_buffer = 0x3FFF;
    descriptors.push_back(MakeDescriptor(0x63, 8, std::move(partial)));
    service_id = 1;
}

bool CSIT::Write(ByteSink& out) const
{
    const size_t start = out.Size();
    WriteSectionHeader(out);
    // A reserved word stands where the PAT has its stream id and the PMT its program number; Read
    // skips these two bytes.
    out.Put16(0xFFFF);
    out.Put8(VersionByte(version_number, current_next_indicator));
    out.Put8(section_number);
    out.Put8(last_section_number);
    out.Put16(0xF000u + (descriptors_length & 0x0FFFu));
    for (const CDescriptor& descriptor : descriptors) {
        descriptor.Write(out);
    }
    out.Put16(service_id);
    // The top bit is reserved and set, the running status takes the three bits below it and the
    // loop length the low end. Status 4 with length 0 is written as 0xC000, and Read gets 4 back
    // from (0xC000 >> 12) & 7.
    out.Put16(0x8000u + (running_status & 7u) * 0x1000u + service_loop_length);
    PutCrc(out, start);
    return true;
}

bool CSIT::Read(MenuStreamReader& in)
{
    Reset();
    in.AllowContinuation(false);
    if (!ReadSectionHeader(in)) {
        return false;
    }
    // A section of length 0 has no fields and no CRC, so it counts as read and the fields stay as
    // Reset left them.
    if (section_length == 0) {
        return true;
    }
    uint8_t currentNext = 0;
    if (!in.Skip(2) || !ReadVersion(in, version_number, currentNext) || !Read8Into(in, section_number) ||
        !Read8Into(in, last_section_number) || !Read16Into(in, descriptors_length, 0x0FFF)) {
        return false;
    }
    current_next_indicator = currentNext;
    for (int remaining = descriptors_length; remaining > 0;) {
        CDescriptor descriptor;
        if (!descriptor.Read(in)) {
            return false;
        }
        remaining -= descriptor.main.descriptor_length + 2;
        descriptors.push_back(descriptor);
    }
    // The rest includes the CRC, so an entry is read only while more than its 4 bytes remain: the
    // default table gives 25 - 7 - 10 = 8, which is one service. With several, the last one is
    // kept.
    for (int remaining = section_length - 7 - descriptors_length; remaining > 4; remaining -= 4) {
        uint32_t word = 0;
        if (!Read16Into(in, service_id) || !in.Read16(word)) {
            return false;
        }
        running_status = static_cast<uint8_t>((word >> 12) & 7);
        service_loop_length = static_cast<uint8_t>(word & 0xFF);
    }
    return in.Skip(4);
}

void CSIT::WriteXml(CXmlTextWriter& xml) const
{
    xml.StartTag("SIT");
    WriteSectionHeaderXml(xml);
    xml.Value("version_number", version_number);
    xml.Value("current_next_indicator", current_next_indicator);
    xml.Value("section_number", section_number);
    xml.Value("last_section_number", last_section_number);
    xml.Value("descriptors_length", descriptors_length);
    xml.StartTag("Descriptors");
    for (const CDescriptor& descriptor : descriptors) {
        descriptor.WriteXml(xml);
    }
    xml.EndTag("Descriptors");
    xml.Value("service_id", service_id);
    xml.Value("running_status", running_status);
    xml.Value("service_loop_length", service_loop_length);
    xml.EndTag("SIT");
}

// This function and the two after it may be given a packet already in use: what it held is reset
// first.
void MakePatPacket(CPES_packet& packet)
{
    MakeTablePacket(packet, CPES_packet::PidPat, std::make_unique<CPAT>());
}

void MakePmtPacket(CPES_packet& packet)
{
    MakeTablePacket(packet, CPES_packet::PidPmt, std::make_unique<CPMT>());
}

void MakeSitPacket(CPES_packet& packet)
{
    MakeTablePacket(packet, CPES_packet::PidSit, std::make_unique<CSIT>());
}
