/*
 * Pins the exact bytes that packets, tables, segments and their parts produce, by comparing them
 * with literal hex text. Serialise gives the bytes of a single part, counted from 0, while
 * SourcePackets gives whole 192-byte packets, where the sync byte is at 4 and the payload or
 * adaptation field starts at 8. The tests go from the transport layer through PES headers and
 * timestamps to buttons, commands, run-length coded lines and palettes. Several also compare a
 * computed length with the bytes written, because length fields in the stream depend on those
 * functions.
 */
#include "components/bdmenu/CICS.h"
#include "components/bdmenu/CPAT.h"
#include "components/bdmenu/CPMT.h"
#include "components/bdmenu/CSIT.h"
#include "components/bdmenu/Crc32.h"
#include "components/bdmenu/MenuStreamReader.h"

#include <algorithm>

#include "StreamTestSupport.h"

namespace {

using CButton = CICS::CInteractiveComposition::CPage::CBOG::CButton;
using CBOG = CICS::CInteractiveComposition::CPage::CBOG;
using CPage = CICS::CInteractiveComposition::CPage;
using CRleCodedLine = CICS::CObjectSegment::CObjectDataFragment::CRleCodedLine;

// A payload of exactly `total` bytes that starts like a PES packet.
class RawPayload : public IPESTable
{
public:
    // The size must be at least 3, since the start code 00 00 01 is stored without a check. The
    // filler 0x11 differs from the stuffing value 0xFF and from zero flags, so payload can be told
    // apart in the output.
    explicit RawPayload(size_t total) : bytes_(total, 0x11)
    {
        bytes_[0] = 0x00;
        bytes_[1] = 0x00;
        bytes_[2] = 0x01;
    }
    bool Write(ByteSink& out) const override
    {
        out.Bytes().insert(out.Bytes().end(), bytes_.begin(), bytes_.end());
        return true;
    }
    bool Read(MenuStreamReader&) override { return false; }
    void WriteXml(CXmlTextWriter&) const override {}
    std::unique_ptr<IPESTable> Clone() const override { return std::make_unique<RawPayload>(*this); }

private:
    std::vector<uint8_t> bytes_;
};

CPES_packet GraphicsPacketOfSize(size_t total)
{
    CPES_packet packet;
    packet.PID = CPES_packet::PidGraphics;
    packet.payload_unit_start_indicator = 1;
    // The packet asks for payload only. The expected headers show that the writer adds an
    // adaptation field by itself when the payload doesn't fill the last packet.
    packet.adaptation_field_control = 1;
    packet.payload = std::make_unique<RawPayload>(total);
    return packet;
}

} // namespace

// A packet has 188 - 4 = 184 bytes after its header, and a shorter payload is pushed to the end by
// an adaptation field. With 182 bytes that field is a length of 1 plus a flags byte; with 183 it
// is just a length byte of 0. The header starts 47 54 because 0x40 marks the payload start and
// 0x1400 is the PID; the second packet of the 185 case has 47 14, without that mark, and counter
// 1.
TEST(TransportPacketTest, PesSizesChooseTheAdaptationField)
{
    struct Case
    {
        size_t total;
        size_t packets;
        std::string header;    // bytes 4 to 9 of the first source packet
        std::string lastStart; // bytes 4 to 10 of the last source packet
    };
    // 182: flags byte only; 183: the length byte alone; 184: payload only; 185: two packets.
    const Case cases[] = {
        {182, 1, "47 54 00 30 01 00", "47 54 00 30 01 00 00"},
        {192 - 9 - 1 + 1, 1, "47 54 00 30 00 00", "47 54 00 30 00 00 00"},
        {184, 1, "47 54 00 10 00 00", "47 54 00 10 00 00 01"},
        {185, 2, "47 54 00 10 00 00", "47 14 00 31 B6 00 FF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        const CPES_packet packet = GraphicsPacketOfSize(c.total);
        ByteSink pes;
        packet.payload->Write(pes);
        ASSERT_EQ(pes.Size(), c.total);
        const auto bytes = SourcePackets(packet);
        ASSERT_EQ(bytes.size(), 192 * c.packets);
        EXPECT_EQ(Hex(bytes, 4, 6), c.header);
        EXPECT_EQ(Hex(bytes, 192 * (c.packets - 1) + 4, 7), c.lastStart);
        // The payload always ends on the last byte of a source packet.
        EXPECT_EQ(bytes.back(), 0x11);
    }
    // 185 bytes: 184 in the first packet, then 182 of stuffing (flags 0x00 and 181 x 0xFF) and
    // the last payload byte.
    const auto bytes = SourcePackets(GraphicsPacketOfSize(185));
    EXPECT_EQ(bytes[192 + 8], 182);
    EXPECT_EQ(bytes[192 + 9], 0x00);
    // Offset 190 is the last stuffing byte. The length byte, 182 bytes of adaptation field and 1
    // payload byte make up the 184.
    EXPECT_EQ(bytes[192 + 190], 0xFF);
}

TEST(TransportPacketTest, TableAndClockPacketsAsWritten)
{
    struct Case
    {
        void (*make)(CPES_packet&);
        std::string header;
    };
    // The low 13 bits of the second and third byte are the PID: 0, 0x100, 0x1F, 0x1001 and 0x1FFF.
    // The fourth byte is 0x10 for payload only, and 0x20 for the clock packet, which has an
    // adaptation field and no payload.
    const Case cases[] = {
        {MakePatPacket, "47 40 00 10"}, {MakePmtPacket, "47 41 00 10"},  {MakeSitPacket, "47 40 1F 10"},
        {MakePcrPacket, "47 10 01 20"}, {MakeNullPacket, "47 1F FF 10"},
    };
    for (const Case& c : cases) {
        CPES_packet packet;
        c.make(packet);
        const auto bytes = SourcePackets(packet);
        ASSERT_EQ(bytes.size(), 192u);
        EXPECT_EQ(Hex(bytes, 4, 4), c.header);
        EXPECT_EQ(bytes[191], 0xFF);
    }
    CPES_packet pcr;
    MakePcrPacket(pcr);
    const auto bytes = SourcePackets(pcr);
    // B7 is the field length 183 and 10 the flag for a clock reference. In the six bytes after it
    // the 33-bit base is 16 and the extension 0, so the clock is 16 x 300 = 4800. Flags and clock
    // take 7 of the 183 bytes, which leaves the 176 stuffing bytes counted below.
    EXPECT_EQ(Hex(bytes, 8, 8), "B7 10 00 00 00 08 7E 00");
    EXPECT_EQ(std::count(bytes.begin() + 16, bytes.end(), 0xFF), 176);
}

TEST(TransportPacketTest, ProgramSectionsByteForByte)
{
    struct Case
    {
        void (*make)(CPES_packet&);
        std::string section;
        uint32_t crc;
    };
    const Case cases[] = {
        {MakePatPacket, "00 B0 11 00 00 C1 00 00 00 00 E0 1F 00 01 E1 00 23 5A AB 82", 0x235AAB82},
        {MakePmtPacket,
         "02 B0 1E 00 01 C1 00 00 F0 01 F0 0C 05 04 48 44 4D 56 88 04 0F FF FC FC 91 F4 00 F0 00 20 09 30 D8",
         0x200930D8},
        {MakeSitPacket, "7F F0 19 FF FF C1 00 00 F0 0A 63 08 C1 D4 C0 FF FF FF FF FF 00 01 80 00 03 00 38 6D",
         0x0300386D},
    };
    for (const Case& c : cases) {
        CPES_packet packet;
        c.make(packet);
        const auto bytes = SourcePackets(packet);
        // Each byte is two digits and a space, with no space after the last, so 59 characters
        // stand for 20 bytes.
        const size_t length = (c.section.size() + 1) / 3;
        EXPECT_EQ(bytes[8], 0x00); // pointer_field
        EXPECT_EQ(Hex(bytes, 9, length), c.section);
        // The checksum covers the section without its own last four bytes, and those four hold the
        // same value, high byte first.
        EXPECT_EQ(MpegCrc32(bytes.data() + 9, length - 4), c.crc);
        EXPECT_TRUE(std::all_of(bytes.begin() + 9 + static_cast<long>(length), bytes.end(),
                                [](uint8_t b) { return b == 0xFF; }));
    }
}

TEST(TransportPacketTest, LengthWordMarksOnlyTheSelectionTable)
{
    // The same CSIT is written under three ids, so the choice follows table_id and not the class.
    // Only 0x7F sets bit 0x40 of the first length byte; the length itself stays 0x19.
    for (const auto& [id, word] :
         {std::pair{0x7F, "F0 19"}, std::pair{0x00, "B0 19"}, std::pair{0x02, "B0 19"}}) {
        CSIT table;
        table.SetDefaults();
        table.table_id = static_cast<uint8_t>(id);
        EXPECT_EQ(Hex(Serialise(table), 2, 2), word) << id;
    }
}

TEST(PesPacketTest, TimestampCoding)
{
    struct Case
    {
        uint8_t flags;
        int64_t pts;
        std::string bytes; // after the two flag bytes and the header length
    };
    // A timestamp takes five bytes with marker bits between its parts. The first byte starts with
    // 2 for a PTS alone, and with 3 and then 1 when a DTS follows. Bit 32 of the value lands in
    // that first byte, turning 21 into 29.
    const Case cases[] = {
        {2, 0, "21 00 01 00 01"},
        {3, 0, "31 00 01 00 01 11 00 01 00 01"},
        {2, int64_t{1} << 32, "29 00 01 00 01"},
    };
    for (const Case& c : cases) {
        CICS segment;
        segment.SetEndOfDisplaySet(c.pts);
        // The flags are set after SetEndOfDisplaySet, so that the case decides which stamps are
        // written.
        segment.PTS_DTS_flags = c.flags;
        const auto bytes = Serialise(segment);
        EXPECT_EQ(Hex(bytes, 9, c.flags == 3 ? 10 : 5), c.bytes);
    }
}

TEST(PesPacketTest, EndOfDisplaySetPacket)
{
    CPES_packet packet;
    auto segment = std::make_unique<CICS>();
    segment->SetEndOfDisplaySet(0);
    // The PES length 0B is 11: 3 bytes of flags and header length, 5 of timestamp and 3 of segment
    // descriptor. This must be read before the segment is moved into the packet.
    EXPECT_EQ(Hex(Serialise(*segment)), "00 00 01 BD 00 0B 84 80 05 21 00 01 00 01 80 00 00");
    packet.PID = CPES_packet::PidGraphics;
    packet.payload_unit_start_indicator = 1;
    packet.adaptation_field_control = 3;
    packet.payload = std::move(segment);
    const auto bytes = SourcePackets(packet);
    ASSERT_EQ(bytes.size(), 192u);
    // The whole PES packet has 17 bytes, so the adaptation field length is 184 - 1 - 17 = 166.
    EXPECT_EQ(bytes[8], 166);
}

TEST(PesPacketTest, PresentationTimeAndFrameRateCodes)
{
    struct Plane
    {
        uint16_t width;
        uint16_t height;
        int64_t added;
    };
    // The expected increments equal width x height x 9 / 800, rounded up: 1920 x 1080 gives 23328,
    // and a single pixel still adds 1.
    for (const Plane p : {Plane{1920, 1080, 23328}, Plane{720, 480, 3888}, Plane{1, 1, 1}}) {
        CICS segment;
        segment.video_descriptor.video_width = p.width;
        segment.video_descriptor.video_height = p.height;
        EXPECT_EQ(segment.SetPresentationTime(100), 100 + p.added) << p.width;
    }
    struct Rate
    {
        double fps;
        uint32_t code;
    };
    // Close rates must stay apart: 24000/1001 gives 1 and 24 gives 2, while 30 and 60 give 0
    // instead of the codes for 29.97 and 59.94.
    for (const Rate r : {Rate{29.97, 4}, Rate{30.0, 0}, Rate{60.0, 0}, Rate{24000.0 / 1001, 1}, Rate{24, 2},
                         Rate{25, 3}, Rate{50, 6}, Rate{59.94, 7}}) {
        EXPECT_EQ(CICS::CVideoDescriptor::FrameRateCode(r.fps), r.code) << r.fps;
    }
}

// A button has 35 fixed bytes and each command adds 12, so four commands make 35 + 48 = 83. Two
// buttons with one command are 94 bytes, to which the group adds 3 and the page another 21.
TEST(CompositionTest, ByteCountsOfButtonsBogsAndPages)
{
    CButton plain;
    EXPECT_EQ(GetButtonLength(plain), 35u);
    EXPECT_EQ(Serialise(plain).size(), 35u);
    CButton jump;
    jump.AppendVideoJump(1, 2);
    EXPECT_EQ(GetButtonLength(jump), 83u);
    EXPECT_EQ(jump.number_of_navigation_commands, 4);
    CBOG bog;
    for (int i = 0; i < 2; ++i) {
        CButton button;
        button.AppendResume();
        bog.buttons.push_back(button);
    }
    EXPECT_EQ(GetBogLength(bog), 97u);
    EXPECT_EQ(Serialise(bog).size(), 97u);
    CPage page;
    page.BOGs.push_back(bog);
    EXPECT_EQ(GetPageLength(page), 118u);
    EXPECT_EQ(Serialise(page).size(), 118u);
}

TEST(CompositionTest, NavigationCommandsAsWritten)
{
    struct Case
    {
        const char* name;
        void (*append)(CButton&);
        std::string bytes;
    };
    // In the video jump the arguments 7 and 9 are the last operands of the second and third
    // command. The page jump adds 1000 to its argument, so 2 goes out as 03 EA, which is 1002. The
    // stream changes take an index from 0 but write it from 1, as 80 01.
    const Case cases[] = {
        {"video jump", [](CButton& b) { b.AppendVideoJump(7, 9); },
         "50 40 00 01 00 00 0F A3 00 00 00 01 50 40 00 01 00 00 0F A1 00 00 00 07 "
         "50 40 00 01 00 00 0F A2 00 00 00 09 21 82 00 00 00 00 00 00 00 00 00 00"},
        {"page jump", [](CButton& b) { b.AppendPageJump(2); },
         "50 40 00 01 00 00 0F A3 00 00 00 01 50 40 00 01 00 00 0F A1 00 00 03 EA "
         "50 40 00 01 00 00 0F A2 00 00 00 00 21 82 00 00 00 00 00 00 00 00 00 00"},
        {"resume", [](CButton& b) { b.AppendResume(); }, "01 04 00 00 00 00 00 00 00 00 00 00"},
        {"audio 0", [](CButton& b) { b.AppendAudioStreamChange(0); }, "51 C0 00 01 80 01 00 00 00 00 00 00"},
        {"subtitle 0", [](CButton& b) { b.AppendSubtitleStreamChange(0); },
         "51 C0 00 01 00 00 80 01 00 00 00 00"},
        {"pop-up off", [](CButton& b) { b.AppendPopUpOff(); }, "11 00 00 07 00 00 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        CButton button;
        c.append(button);
        const auto bytes = Serialise(button);
        EXPECT_EQ(Hex(bytes, 35), c.bytes) << c.name;
        // The last two of the 35 fixed bytes hold the command count. One command is 35 characters
        // of hex text, so anything longer than 36 is one of the four-command jumps.
        EXPECT_EQ(Hex(bytes, 33, 2), c.bytes.size() > 36 ? "00 04" : "00 01") << c.name;
    }
    CButton::CNavigationCommand command;
    command.REG_flag1 = 1;
    command.Register_number1 = 7;
    EXPECT_EQ(Hex(Serialise(command), 4, 4), "80 00 00 07");
}

TEST(CompositionTest, UserOperationMaskBits)
{
    struct Case
    {
        int mask;
        std::string bytes;
    };
    // The mask index is not the bit position. Counted from the highest bit, index 0 is bit 2,
    // index 4 is bit 7, 18 is bit 23 and 27 is bit 33, because the layout has unused bits between
    // the masks.
    const Case cases[] = {
        {4, "01 00 00 00 00 00 00 00"},  // stop_mask
        {27, "00 00 00 00 40 00 00 00"}, // PiP_PG_textST_stream_number_change_mask
        {0, "20 00 00 00 00 00 00 00"},  // chapter_search_mask
        {18, "00 00 01 00 00 00 00 00"}, // angle_number_change_mask
    };
    for (const Case& c : cases) {
        CPage::CUOMaskTable table;
        table.masks[c.mask] = 1;
        EXPECT_EQ(Hex(Serialise(table)), c.bytes) << CPage::CUOMaskTable::Names()[c.mask];
        const auto bytes = Serialise(table);
        // Read back through a source packet holding the 8 bytes.
        std::vector<uint8_t> packet(192, 0xFF);
        std::copy(bytes.begin(), bytes.end(), packet.begin() + 8);
        // The reader works on source packets, so the eight bytes sit behind 8 bytes of headers and
        // the sync byte is put in place by hand. The Skip below steps over those headers.
        packet[4] = 0x47;
        MenuStreamReader reader(packet.data(), packet.size());
        ASSERT_TRUE(reader.BeginPacket());
        reader.Skip(8);
        CPage::CUOMaskTable back;
        ASSERT_TRUE(back.Read(reader));
        EXPECT_EQ(std::count(back.masks, back.masks + 28, 1), 1);
        EXPECT_EQ(back.masks[c.mask], 1);
    }
}

TEST(ObjectSegmentTest, RunLengthCodedLines)
{
    struct Case
    {
        std::vector<std::pair<int, int>> runs;
        std::string bytes;
    };
    // Lengths up to 63 take one byte and longer ones 14 bits over two; 0x80 marks that a code
    // follows, 0x40 the long form. So 720 pixels of code 0 are 42 D0, and 64 of code 9 are C0 40
    // 09. 20000 exceeds 16383 and is split into 16383 and 3617. Each line ends with 00 00.
    const Case cases[] = {
        {{{0, 720}}, "00 42 D0 00 00"},
        {{{5, 1}, {0, 3}, {7, 100}}, "05 00 03 00 C0 64 07 00 00"},
        {{{9, 63}}, "00 BF 09 00 00"},
        {{{9, 64}}, "00 C0 40 09 00 00"},
        {{{0, 63}}, "00 3F 00 00"},
        // A run of two of a non-zero code keeps both pixels.
        {{{4, 2}}, "04 04 00 00"},
        // A run longer than 14 bits goes out as two runs.
        {{{3, 20000}}, "00 FF FF 03 00 CE 21 03 00 00"},
    };
    for (const Case& c : cases) {
        CRleCodedLine line;
        for (const auto& [code, length] : c.runs) {
            CRleCodedLine::CPixel pixel;
            pixel.pixel_code = static_cast<uint8_t>(code);
            pixel.length = static_cast<uint16_t>(length);
            line.pixels.push_back(pixel);
        }
        const auto bytes = Serialise(line);
        EXPECT_EQ(Hex(bytes), c.bytes);
        // The computed length must include the end mark and the second part of a split run.
        EXPECT_EQ(line.GetLineLength(), bytes.size());
    }
}

TEST(ObjectSegmentTest, PaletteAndObjectLengths)
{
    CICS palette;
    palette.LoadPaletteXml(u"");
    palette.palette_segment.entries.resize(255);
    // Each entry takes 5 bytes and the segment has 2 of its own: 255 x 5 + 2 = 1277. The PES and
    // descriptor bytes in front add 17 to make 1294.
    EXPECT_EQ(palette.palette_segment.GetSegmentLength(), 1277u);
    ByteSink pes;
    palette.Write(pes);
    EXPECT_EQ(pes.Size(), 1294u);
    EXPECT_EQ(Hex(pes.Bytes(), 4, 2), "05 08"); // PES_packet_length 1,288

    CICS object;
    // The end segment serves as a filled-in starting point, and the lines below turn it into an
    // object segment. A header data length of 10 is two timestamps of five bytes.
    object.SetEndOfDisplaySet(0);
    object.PTS_DTS_flags = 3;
    object.PES_header_data_length = 10;
    object.segment_descriptor.segment_type = CICS::ObjectDefinition;
    for (int i = 0; i < 2; ++i) {
        CRleCodedLine line;
        CRleCodedLine::CPixel pixel;
        pixel.pixel_code = 1;
        pixel.length = 64;
        line.pixels.push_back(pixel);
        object.object_segment.fragment.lines.push_back(line);
    }
    ByteSink bytes;
    object.Write(bytes);
    const auto& b = bytes.Bytes();
    EXPECT_EQ(Hex(b, 20, 2), "00 17");    // segment_length 23
    // Each line is 00 C0 40 01 00 00, six bytes. Two lines and four further bytes give 16, and the
    // segment length adds the 7 bytes that come before this data.
    EXPECT_EQ(Hex(b, 26, 3), "00 00 10"); // object_data_length 16
    EXPECT_EQ(Hex(b, 4, 2), "00 27");     // PES_packet_length 39 = 16 + 23
}
