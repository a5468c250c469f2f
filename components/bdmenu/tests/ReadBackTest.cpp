/*
 * Takes a small two-page menu from XML to transport stream bytes and back, and checks what
 * survives the trip. FinalizerXml builds the input, CMenuFinalizer assembles one CM2TSMenuFile per
 * page as the XML is loaded, and Build writes those files to disk. The results are judged by
 * outside programs, by a second finalizer that reads and dumps them, and by comparing packets in
 * memory. Further tests feed damaged bytes, values out of range and unwritable targets, and check
 * which are refused. Serialising uses a graphics continuity state kept outside the file objects,
 * so the byte comparison resets it before both writes.
 */
#include "components/bdmenu/CICS.h"
#include "components/bdmenu/CM2TSMenuFile.h"
#include "components/bdmenu/CMenuFinalizer.h"
#include "components/bdmenu/CPAT.h"
#include "components/bdmenu/CPMT.h"
#include "components/bdmenu/CXmlTextWriter.h"

#include "components/shared/CFile.h"
#include "components/shared/CXmlNode.h"
#include "components/shared/CXmlNodes.h"

#include "StreamTestSupport.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;
using XmlUtils::CXmlNode;
using XmlUtils::CXmlNodes;

namespace {

// Runs a program with an argument vector and answers its exit code and output.
int RunProgram(const std::vector<std::string>& arguments, std::string& output)
{
    const TestSupport::ToolResult result = TestSupport::RunTool(arguments);
    // Output is appended, not replaced, so a caller that searches the text of one tool must clear
    // the string before the next run. Both streams are joined because the checks don't care which
    // one a tool prints to.
    output += result.out + result.err;
    return result.exitCode;
}

// A folder of this process by name, the same for every call with that name.
fs::path TempFolder(const std::string& name)
{
    static std::map<std::string, TestSupport::ScratchFolder> folders;
    // try_emplace constructs the ScratchFolder on the first call for a name and finds it again
    // afterwards. The static map owns the folders, so a returned path stays usable after the
    // calling test has ended.
    return folders.try_emplace(name, name).first->second.Path();
}

// Builds one button whose left and right neighbours are itself, while up and down come from the
// caller. The runs in both pictures add up to the button width: for width 120 the first has 10 +
// 100 + 10 and the second 5 + 3 + 112. The middle and last terms need a width above 20, or a run
// length would drop to zero or below.
std::string Button(int id, const std::string& type, int index, int x, int up, int down, int disabled,
                   int enabled, int width, int height, int rows)
{
    auto field = [](const char* name, int value) {
        return "<" + std::string(name) + ">" + std::to_string(value) + "</" + name + ">";
    };
    return "<Button type=\"" + type + "\" index=\"" + std::to_string(index) + "\" title=\"1\">" +
           field("button_id", id) + field("button_numeric_value", id + 1) + field("horizontal_Position", x) +
           field("vertical_Position", 100 + id * 40) + field("upper_button_id_ref", up) +
           field("lower_button_id_ref", down) + field("left_button_id_ref", id) +
           field("right_button_id_ref", id) + field("pict_disabled_ind", disabled) +
           field("selected_state_sound_id_ref", 255) + field("pict_enabled_ind", enabled) +
           field("activated_state_sound_id_ref", 255) + field("width", width) + field("height", height) +
           PictureXml(disabled, rows, {{1, 10}, {0, width - 20}, {255, 10}}) +
           PictureXml(enabled, rows, {{2, 5}, {3, 3}, {0, width - 8}}) + "</Button>";
}

// Two pages, each with two buttons in normal and selected states and their actions.
std::string FinalizerXml(const fs::path& folder)
{
    // The file names carry the folder, so Build writes its streams there: 00000.m2ts for page 0
    // and 00001.m2ts for page 1.
    std::string xml = "<Menu>";
    for (int page = 0; page < 2; ++page) {
        xml +=
            "<MenuPage filename=\"" + (folder / ("0000" + std::to_string(page) + ".m2ts")).string() + "\">";
        xml += "<InteractiveComposition><Video><width>1920</width><height>1080</height>"
               "<framerate>29.97</framerate></Video><Page default_selected_button=\"0\"><BOG>";
        // Picture ids 0 to 3 are used once per page, two for each button, and the buttons name
        // each other as upper and lower neighbour. Across the two pages the types cover a page
        // jump, a video jump and an audio change, with "page" used twice under different indexes.
        xml += Button(0, page == 0 ? "page" : "video", page == 0 ? 1 : 2, 200, 1, 1, 0, 1, 120, 30, 30);
        xml += "</BOG><BOG>";
        xml += Button(1, page == 0 ? "audiotrackchange" : "page", 0, 200, 0, 0, 2, 3, 160, 40, 40);
        xml += "</BOG></Page></InteractiveComposition>" + PaletteXmlText(256) + "</MenuPage>";
    }
    return xml + "</Menu>";
}

// Copies each UTF-16 unit into one char, so only ASCII text comes through unchanged. That is
// enough for the numbers and type names compared here.
std::string Text(const CXmlNode& node, const std::u16string& name)
{
    const std::u16string value = node.GetAttributeOrValue(name, u"?");
    return std::string(value.begin(), value.end());
}

class ReadBackTest : public ComTest
{
};

} // namespace

TEST_F(ReadBackTest, WrittenMenuIsAcceptedByOutsideToolsAndReadsBackToItsMeaning)
{
    const fs::path folder = TempFolder("bdmenu");
    const std::string finalizerXml = FinalizerXml(folder);
    BluRayMenu::CMenuFinalizer finalizer;
    ASSERT_TRUE(finalizer.LoadXml(Wide(finalizerXml)));
    // The files exist before Build is called: LoadXml has already assembled them, and Build is the
    // step that puts them on disk.
    ASSERT_EQ(finalizer.GetFiles().size(), 2u) << finalizer.GetError();
    ASSERT_TRUE(finalizer.Build()) << finalizer.GetError();

    for (int page = 0; page < 2; ++page) {
        const fs::path stream = folder / ("0000" + std::to_string(page) + ".m2ts");
        // 6144 bytes are 32 source packets of 192 bytes, the aligned unit of this format. A file
        // whose packet count is not a multiple of 32 fails here.
        ASSERT_EQ(fs::file_size(stream) % 6144, 0u);
        std::string output;
        EXPECT_EQ(
            RunProgram({"ffprobe", "-v", "error", "-show_streams", "-show_format", stream.string()}, output),
            0)
            << output;
        EXPECT_NE(output.find("format_name=mpegts"), std::string::npos) << output;
        EXPECT_NE(output.find("id=0x1400"), std::string::npos) << output;

        // tstools: the 192-byte packets convert, the program map declares the graphics stream,
        // continuity holds on every PID and the clock reference is found.
        const fs::path plain = folder / ("plain" + std::to_string(page) + ".ts");
        // RunProgram appends, so without this the text of the previous tool would still be
        // searched by the checks that follow.
        output.clear();
        ASSERT_EQ(RunProgram({"m2ts2ts", stream.string(), plain.string()}, output), 0) << output;
        // Each 192-byte source packet loses its 4 leading bytes and becomes a plain 188-byte
        // packet. One unit of 6144 bytes therefore turns into 6016.
        ASSERT_EQ(fs::file_size(plain), fs::file_size(stream) / 192 * 188);
        output.clear();
        EXPECT_EQ(RunProgram({"tsinfo", plain.string()}, output), 0) << output;
        // The tool prints the PID in hexadecimal with the decimal value in brackets, and the
        // stream type in hexadecimal. These are the 0x1400 and 0x91 that the next test reads from
        // the CPMT fields.
        EXPECT_NE(output.find("PID 1400 (5120) -> Stream type 91"), std::string::npos) << output;
        EXPECT_NE(output.find("PCR PID 1001 (4097)"), std::string::npos) << output;
        output.clear();
        EXPECT_EQ(RunProgram({"tsreport", "-cnt", "5120", plain.string()}, output), 0) << output;
        EXPECT_NE(output.find("CC: first: "), std::string::npos) << output;
        EXPECT_NE(output.find("duplicate packets: 0"), std::string::npos) << output;
        // The first letter is left out so that the search matches both "Discontinuity" and
        // "discontinuity". The text must be absent, while the two checks before it make sure that
        // the report really covered this PID.
        EXPECT_EQ(output.find("iscontinuit"), std::string::npos) << output;
        output.clear();
        EXPECT_EQ(RunProgram({"tsreport", "-timing", plain.string()}, output), 0) << output;
        EXPECT_NE(output.find("PCR         4800"), std::string::npos) << output;

        // Read back and dump: the dump holds every value of the finalizer XML.
        BluRayMenu::CMenuFinalizer reader;
        // A fresh finalizer does the reading, so nothing kept by the one that wrote the files can
        // hide a value lost in the stream.
        ASSERT_TRUE(reader.ReadFile(Wide(stream.string()))) << reader.GetError();
        const fs::path dumpPath = folder / ("dump" + std::to_string(page) + ".xml");
        ASSERT_TRUE(reader.DumpFirstFile(Wide(dumpPath.string())));
        std::ifstream dumpFile(dumpPath);
        const std::string dump((std::istreambuf_iterator<char>(dumpFile)), {});

        CXmlNode input;
        ASSERT_TRUE(input.FromXmlString(Wide(finalizerXml)));
        CXmlNodes menuPages;
        ASSERT_TRUE(input.GetNodes(u"MenuPage", menuPages));
        CXmlNode menuPage;
        ASSERT_TRUE(menuPages.GetAt(page, menuPage));
        CXmlNode dumped;
        ASSERT_TRUE(dumped.FromXmlString(Wide(dump)));

        CXmlNode composition;
        ASSERT_TRUE(dumped.GetNode(u"Packet/InteractiveComposition", composition));
        CXmlNodes inputButtons;
        ASSERT_TRUE(menuPage.GetNodes(u"InteractiveComposition/Page/BOG/Button", inputButtons));
        CXmlNodes dumpedButtons;
        ASSERT_TRUE(composition.GetNodes(u"Pages/Page/BOGs/BOG/Buttons/Button", dumpedButtons));
        // The two documents nest their buttons differently, so they are paired by position in the
        // flat lists. The counts must agree before the loop may use one index for both.
        ASSERT_EQ(dumpedButtons.GetCount(), inputButtons.GetCount());
        // Pairs each input name with its name in the dump. The picture called disabled in the
        // input is the normal state in the stream. The enabled picture is listed twice because one
        // picture serves both the selected and the activated state.
        const std::pair<const char16_t*, const char16_t*> fields[] = {
            {u"button_id", u"button_id"},
            {u"button_numeric_value", u"button_numeric_select_value"},
            {u"horizontal_Position", u"button_horizontal_Position"},
            {u"vertical_Position", u"button_vertical_Position"},
            {u"upper_button_id_ref", u"upper_button_id_ref"},
            {u"lower_button_id_ref", u"lower_button_id_ref"},
            {u"pict_disabled_ind", u"normal_start_object_id_ref"},
            {u"pict_enabled_ind", u"selected_start_object_id_ref"},
            {u"pict_enabled_ind", u"activated_start_object_id_ref"},
            {u"selected_state_sound_id_ref", u"selected_state_sound_id_ref"},
        };
        for (int b = 0; b < inputButtons.GetCount(); ++b) {
            CXmlNode in;
            CXmlNode out;
            inputButtons.GetAt(b, in);
            dumpedButtons.GetAt(b, out);
            for (const auto& [from, to] : fields) {
                EXPECT_EQ(Text(in, from), Text(out, to)) << b;
            }
            // The action became its navigation commands.
            CXmlNodes commands;
            out.GetNodes(u"navigation_commands/NavigationCommand", commands);
            const std::string type = Text(in, u"type");
            // An audio change needs a single command, while the page and video jumps each take
            // four.
            EXPECT_EQ(commands.GetCount(), type == "audiotrackchange" ? 1 : 4) << type;
            if (type == "page") {
                CXmlNode target;
                ASSERT_TRUE(commands.GetAt(1, target));
                // The page index travels in the second command, offset by 1000. For the first
                // page's jump button index 1 must come back as 1001, and for the second page's
                // index 0 as 1000.
                EXPECT_EQ(std::stoi(Text(target, u"Immediate_Value2")), 1000 + std::stoi(Text(in, u"index")));
            }
        }
        // Every picture came back with its size and runs.
        CXmlNodes pictures;
        ASSERT_TRUE(menuPage.GetNodes(u"InteractiveComposition/Page/BOG/Button/picture", pictures));
        CXmlNodes objects;
        ASSERT_TRUE(dumped.GetNodes(u"Packet/ObjectSegment", objects));
        // Each picture becomes one object segment, so the two buttons with two pictures each give
        // four. The order is kept too, which lets the loop pair them by position and compare ids.
        ASSERT_EQ(objects.GetCount(), pictures.GetCount());
        for (int p = 0; p < pictures.GetCount(); ++p) {
            CXmlNode picture;
            CXmlNode object;
            pictures.GetAt(p, picture);
            objects.GetAt(p, object);
            EXPECT_EQ(Text(picture, u"pictindex"), Text(object, u"object_id"));
            CXmlNodes inRuns;
            CXmlNodes outRuns;
            picture.GetNodes(u"RleCodedLines/RleCodedLine/Pixels/Pixel", inRuns);
            object.GetNodes(u"ObjectDataFragment/RleCodedLines/RleCodedLine/Pixels/Pixel", outRuns);
            ASSERT_EQ(inRuns.GetCount(), outRuns.GetCount());
            // The counts above cover all runs, and the values are sampled at 0, 7, 14 and so on.
            // Seven is not a multiple of three, so with three runs to a line the samples fall on
            // the first, second and third run in turn.
            for (int r = 0; r < inRuns.GetCount(); r += 7) {
                CXmlNode a;
                CXmlNode c;
                inRuns.GetAt(r, a);
                outRuns.GetAt(r, c);
                EXPECT_EQ(Text(a, u"pixel_code"), Text(c, u"pixel_code"));
                EXPECT_EQ(Text(a, u"length"), Text(c, u"length"));
            }
        }
        // The palette, entry 255 included.
        CXmlNodes entries;
        ASSERT_TRUE(dumped.GetNodes(u"Packet/PaletteSegment/PaletteEntrys/PaletteEntry", entries));
        EXPECT_EQ(entries.GetCount(), 256);
        CXmlNode last;
        entries.GetAt(255, last);
        EXPECT_EQ(Text(last, u"palette_entry_id"), "255");
        // The input said 29.97, but the stream stores a rate code rather than the decimal. Reading
        // turns the code back into 30000/1001, which prints as 29.970030.
        EXPECT_NE(dump.find("<FrameRate>29.970030</FrameRate>"), std::string::npos);
        EXPECT_NE(dump.find("<PCR>4800</PCR>"), std::string::npos);
    }
}

// Compares packets field by field in memory, without disk or outside tools, then checks that
// writing what was read reproduces the bytes.
TEST_F(ReadBackTest, ReadBackFieldsAsWritten)
{
    const fs::path folder = TempFolder("readback");
    BluRayMenu::CMenuFinalizer finalizer;
    ASSERT_TRUE(finalizer.LoadXml(Wide(FinalizerXml(folder))));
    const CM2TSMenuFile& written = finalizer.GetFiles()[0];
    // The continuity counters live outside the file object and carry on from one write to the
    // next. This reset and the one before the second write give both the same start; otherwise the
    // counters in the packet headers could differ.
    TsWriterState::ResetGraphicsContinuity();
    const std::vector<uint8_t> bytes = written.WriteToBuffer();
    CM2TSMenuFile read;
    ASSERT_TRUE(read.ReadFromBuffer(bytes.data(), bytes.size())) << read.GetReadError();
    ASSERT_EQ(read.packets.size(), written.packets.size()); // the null padding is not kept
    // The casts in this test rely on a fixed packet order: 0 is the CPAT, 1 the CPMT, 2 the clock
    // packet, and from 4 on come the CICS segments. static_cast checks nothing at run time, so a
    // change to that order must be followed here, or the pointers would refer to the wrong type.
    EXPECT_EQ(static_cast<const CPES_packet::CAdaptation*>(read.packets[2].payload.get())->PCR, 4800u);
    const auto* pat = static_cast<const CPAT*>(read.packets[0].payload.get());
    EXPECT_EQ(pat->programs.size(), 2u);
    const auto* pmt = static_cast<const CPMT*>(read.packets[1].payload.get());
    EXPECT_EQ(pmt->stream_type, 0x91);
    EXPECT_EQ(pmt->elementary_PID, 0x1400);
    for (size_t i = 4; i < read.packets.size(); ++i) {
        const auto* in = static_cast<const CICS*>(written.packets[i].payload.get());
        const auto* out = static_cast<const CICS*>(read.packets[i].payload.get());
        EXPECT_EQ(out->PTS, in->PTS) << i;
        EXPECT_EQ(out->DTS, in->DTS) << i;
        EXPECT_EQ(out->section_length, in->section_length) << i;
        EXPECT_EQ(out->segment_descriptor.segment_length, in->segment_descriptor.segment_length) << i;
    }
    // Written again from the same continuity state, the read packets give the same bytes.
    TsWriterState::ResetGraphicsContinuity();
    EXPECT_EQ(read.WriteToBuffer(), bytes);

    // Dump forms.
    const std::string dump = written.GetXmlText();
    // rfind with a start position of 0 can match only at the beginning, so this is a prefix test
    // on the dump.
    EXPECT_EQ(dump.rfind("<Menu><Packet><transport_error_indicator>0</transport_error_indicator>"
                         "<payload_unit_start_indicator>1</payload_unit_start_indicator>",
                         0),
              0u);
    EXPECT_NE(
        dump.find(
            "<continuity_counter>0</continuity_counter><PAT><Pointer>0</Pointer><table_id>0</table_id>"),
        std::string::npos);
    EXPECT_NE(
        dump.find("<CA_System_ID>4095</CA_System_ID><Indexes><Index>252</Index><Index>252</Index></Indexes>"),
        std::string::npos);
    EXPECT_NE(dump.find("<PCR>0</PCR>"), std::string::npos); // assembled: filled only by reading
    // The last packet is the end segment: type 128 is 0x80, and it carries no body, hence length
    // 0. Including the closing tags in the searched text proves that nothing follows it.
    EXPECT_NE(
        dump.find("<SegmentDescriptor><segment_type>128</segment_type><segment_length>0</segment_length>"
                  "</SegmentDescriptor></Packet></Menu>"),
        std::string::npos);
    CICS rate;
    rate.video_descriptor.frame_rate = 24000.0 / 1001.0;
    rate.segment_descriptor.segment_type = CICS::InteractiveCompositionSegment;
    CXmlTextWriter xml;
    rate.WriteXml(xml);
    // 24000/1001 is 23.976023976..., which the dump rounds to six decimals.
    EXPECT_NE(xml.Text().find("<FrameRate>23.976024</FrameRate>"), std::string::npos);
}

// Changes one thing at a time in a good stream and checks whether the reader accepts the result.
// Not all damage is an error: an incomplete tail, an oversized segment length and an empty buffer
// are still read.
TEST_F(ReadBackTest, DamagedStreamsGiveAClearError)
{
    const fs::path folder = TempFolder("damaged");
    BluRayMenu::CMenuFinalizer finalizer;
    ASSERT_TRUE(finalizer.LoadXml(Wide(FinalizerXml(folder))));
    const std::vector<uint8_t> good = finalizer.GetFiles()[0].WriteToBuffer();

    struct Case
    {
        const char* name;
        size_t size;
        // Offset 0 means that no byte is changed, so a case that alters only the size leaves it at
        // 0.
        size_t offset;
        uint8_t value;
        bool readable;
    };
    // Offsets count from the start of a 192-byte packet: the sync byte is at 4, and byte 7 holds
    // the scrambling bits, the adaptation bits and the counter. 0x50 is binary 01 01 0000, so the
    // scrambling bits are 01; 0xD1 sets them to 11 with counter 1. The palette case ends on a
    // packet border, after seven whole packets, so what is missing is the rest of the segment and
    // not part of a packet.
    const Case cases[] = {
        {"trailing partial packet", good.size() + 100, 0, 0, true},
        {"wrong sync byte", good.size(), 192 * 3 + 4, 0x46, false},
        {"scrambled", good.size(), 192 * 4 + 7, 0x50, false},
        {"cut inside the palette", 192 * 7, 0, 0, false},
        {"scrambled continuation", good.size(), 192 * 6 + 7, 0xD1, false},
        {"huge segment length", good.size(), 192 * 5 + 8 + 1 + 17 + 1, 0xFF, true},
        {"empty file", 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes(good);
        // Shortens or extends the copy. Added bytes are 0x47, so the 100 extra ones look like sync
        // bytes but are too few for a packet.
        bytes.resize(c.size, 0x47);
        if (c.offset) {
            bytes[c.offset] = c.value;
        }
        CM2TSMenuFile file;
        EXPECT_EQ(file.ReadFromBuffer(bytes.data(), bytes.size()), c.readable) << file.GetReadError();
        // The error text must be empty exactly when the read succeeds, so that a caller can rely
        // on either sign.
        EXPECT_EQ(file.GetReadError().empty(), c.readable);
    }
    CM2TSMenuFile missing;
    EXPECT_FALSE(missing.ReadFromFile(u"/nonexistent/menu.m2ts"));
    EXPECT_NE(missing.GetReadError().find("cannot open"), std::string::npos);

    // Inputs the fuzzer found stay regression tests.
    const fs::path corpus = fs::path(ORBELLE_SOURCE_DIR) / "components/bdmenu/tests/fuzz-regressions";
    if (fs::exists(corpus)) {
        for (const auto& entry : fs::directory_iterator(corpus)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
            CM2TSMenuFile file;
            // The result is left unchecked, since these inputs may be accepted or refused. The
            // point is that reading ends normally and that the dump also works on whatever packets
            // a failed read left behind.
            file.ReadFromBuffer(data.data(), data.size());
            file.GetXmlText();
        }
    }
}

TEST_F(ReadBackTest, ValuesTheStreamCannotHoldAreRefusedAndNothingIsWritten)
{
    // Each case changes one value in every page; no page can be assembled, so the build fails
    // and no stream file appears.
    struct Case
    {
        const char* name;
        std::string from;
        std::string to;
    };
    const Case cases[] = {
        {"video width", "<width>1920</width>", "<width>2147483647</width>"},
        {"video height", "<height>1080</height>", "<height>2147483647</height>"},
        {"frame rate", "<framerate>29.97</framerate>", "<framerate>1e308</framerate>"},
        {"pixel code", "<pixel_code>2</pixel_code>", "<pixel_code>300</pixel_code>"},
        {"negative pixel code", "<pixel_code>3</pixel_code>", "<pixel_code>-1</pixel_code>"},
        {"palette id", "<palette_entry_id>7</palette_entry_id>", "<palette_entry_id>256</palette_entry_id>"},
        {"palette value", "<Cr_value>128</Cr_value>", "<Cr_value>1000</Cr_value>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so the emptiness check at the end can't be upset by files
        // of another case.
        const fs::path folder = TempFolder(std::string("refused-") + c.name);
        std::string xml = FinalizerXml(folder);
        size_t changed = 0;
        // The search goes on behind the inserted text, so a replacement is never scanned again.
        // The tags are part of the pattern, so changing pixel code 2 leaves a code such as 255
        // alone.
        for (size_t at = xml.find(c.from); at != std::string::npos; at = xml.find(c.from, at + c.to.size())) {
            xml.replace(at, c.from.size(), c.to);
            ++changed;
        }
        // Guards the case table against changes in FinalizerXml: a pattern that no longer occurs
        // would leave the menu valid.
        ASSERT_GT(changed, 0u);
        BluRayMenu::CMenuFinalizer finalizer;
        // Loading still succeeds, because the XML itself is well formed. The refusal shows in the
        // empty file list, in Build and in the error text.
        ASSERT_TRUE(finalizer.LoadXml(Wide(xml)));
        EXPECT_TRUE(finalizer.GetFiles().empty());
        EXPECT_FALSE(finalizer.Build());
        EXPECT_NE(finalizer.GetError().find("cannot be assembled"), std::string::npos)
            << finalizer.GetError();
        EXPECT_TRUE(fs::is_empty(folder));
    }
    // A menu without pages fails the build as well.
    BluRayMenu::CMenuFinalizer empty;
    ASSERT_TRUE(empty.LoadXml(u"<Menu><MenuPage/></Menu>"));
    EXPECT_FALSE(empty.Build());
    EXPECT_FALSE(empty.GetError().empty());
}

TEST_F(ReadBackTest, FullDeviceFailsTheBuild)
{
    // On Linux /dev/full can be opened, but writing to it fails as on a disk with no space left.
    // This reaches the write error, not the error for a path that can't be opened.
    BluRayMenu::CMenuFinalizer finalizer;
    ASSERT_TRUE(finalizer.LoadXml(
        u"<Menu><MenuPage filename=\"/dev/full\"><InteractiveComposition><Video/><Page><BOG/></Page>"
        u"</InteractiveComposition><Palette/></MenuPage></Menu>"));
    // The nearly empty menu must still assemble into one file; otherwise Build would fail for a
    // different reason and the test would not reach the device.
    ASSERT_EQ(finalizer.GetFiles().size(), 1u) << finalizer.GetError();
    EXPECT_FALSE(finalizer.Build());
    EXPECT_NE(finalizer.GetError().find("cannot write"), std::string::npos);
}

TEST_F(ReadBackTest, XmlDumpFailsWithoutItsFolderAndReplacesAnEarlierDumpWhole)
{
    const fs::path folder = TempFolder("xmldump");
    BluRayMenu::CMenuFinalizer finalizer;
    ASSERT_TRUE(finalizer.LoadXml(Wide(FinalizerXml(folder))));
    ASSERT_FALSE(finalizer.GetFiles().empty()) << finalizer.GetError();
    const CM2TSMenuFile& file = finalizer.GetFiles()[0];

    const fs::path missing = folder / "no-such-folder" / "dump.xml";
    EXPECT_FALSE(file.WriteXml(Wide(missing.string())));
    // A failed dump must not create the folder it was missing.
    EXPECT_FALSE(fs::exists(missing.parent_path()));

    const fs::path dump = folder / "dump.xml";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before WriteXml replaces it.
    std::ofstream(dump) << "an earlier dump";
    ASSERT_TRUE(file.WriteXml(Wide(dump.string())));
    std::ifstream in(dump);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, file.GetXmlText());
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // The prefix also matches longer names such as dump.xml with a further suffix, so a
        // leftover beside the dump would raise the count above 1.
        entries += entry.path().filename().string().starts_with("dump.xml") ? 1 : 0;
    }
    EXPECT_EQ(entries, 1u); // no temporary file is left beside it
}
