/*
 * Tests how menu page XML becomes the packets of a menu stream, and how pictures and colours are
 * coded on the way. Small helpers assemble the XML; the tests load it into CICS for one segment or
 * CM2TSMenuFile for a whole page and compare ids, lengths, timestamps and written bytes with
 * numbers worked out by hand. A loaded page has a fixed packet order that the tests index by
 * position: four tables, the composition, the palette, the picture objects and the end segment.
 * The last tests call the colour, run and palette functions directly, and one carries their output
 * back through CICS.
 */
#include "components/bdmenu/CICS.h"
#include "components/bdmenu/CM2TSMenuFile.h"
#include "components/bdmenu/MenuPictureCoding.h"

#include "StreamTestSupport.h"

#include <cstring>

namespace {

using CButton = CICS::CInteractiveComposition::CPage::CBOG::CButton;

// Adds nothing to ComTest; it gives these tests their own name while their set-up comes from the
// base.
class AssemblyTest : public ComTest
{
};

// Both strings are pasted in as they are, without escaping, so callers must pass well-formed XML.
std::string ButtonXml(const std::string& attributes, const std::string& children)
{
    return "<Button " + attributes + ">" + children + "</Button>";
}

// popUp is pasted straight after the element name and must begin with a space, as in the pop_up
// cases below.
std::string CompositionXml(const std::string& pages, const std::string& popUp = "")
{
    return "<InteractiveComposition" + popUp +
           "><Video><width>1920</width><height>1080</height><framerate>29.97</framerate></Video>" + pages +
           "</InteractiveComposition>";
}

// Puts all the buttons into one BOG of a single page. Passing false for palette leaves the palette
// out, which makes the page incomplete for the failure test.
std::string MenuPageXml(const std::string& buttons, bool palette = true)
{
    return "<MenuPage filename=\"/tmp/menu.m2ts\">" +
           CompositionXml("<Page default_selected_button=\"1\"><BOG>" + buttons + "</BOG></Page>") +
           (palette ? PaletteXmlText(255) : "") + "</MenuPage>";
}

// The cast is unchecked, so the packet must hold a CICS. In these tests that means index 4 and up,
// after the four table packets.
const CICS& Segment(const CPES_packet& packet)
{
    return *static_cast<const CICS*>(packet.payload.get());
}

} // namespace

// The type attribute decides how many navigation commands a button gets: four for video and page,
// one for the playback and track types, none for an unknown type.
TEST_F(AssemblyTest, ButtonActionsFromTheFinalizerXml)
{
    struct Case
    {
        std::string type;
        std::string index;
        size_t commands;
        uint32_t target; // Immediate_Value2 of the second command, or operand 1 of the first
    };
    // A negative page index counts as 0: "-3" gives 1000 and "4" gives 1004. The two track changes
    // carry the same 0x8002, which for audio sits 16 bits higher, as 0x80020000.
    const Case cases[] = {
        {"video", "2", 4, 2}, // register 4001 = title 5 is the second command: checked below
        {"page", "-3", 4, 1000},
        {"page", "4", 4, 1004},
        {"resumeplayback", "0", 1, 0},
        {"audiotrackchange", "1", 1, 0x80020000},
        {"subpicturetrackchange", "1", 1, 0x8002},
        {"popupoff", "0", 1, 0},
        {"Page", "4", 0, 0}, // compared exactly
        {"", "4", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CButton button;
        ASSERT_TRUE(
            button.LoadXml(Wide(ButtonXml("type=\"" + c.type + "\" index=\"" + c.index + "\" title=\"5\"",
                                          "<button_id>3</button_id><pict_disabled_ind>4</pict_disabled_ind>"
                                          "<pict_enabled_ind>6</pict_enabled_ind>"))));
        // Stops the test on a wrong count, because the lines below index into the commands.
        ASSERT_EQ(button.navigation_commands.size(), c.commands);
        EXPECT_EQ(button.number_of_navigation_commands, c.commands);
        // For video the second command holds the title 5 and the third the index 2. For page the
        // second holds the target and the third 0.
        if (c.commands == 4) {
            EXPECT_EQ(button.navigation_commands[1].Immediate_Value2, c.type == "video" ? 5u : c.target);
            EXPECT_EQ(button.navigation_commands[2].Immediate_Value2, c.type == "video" ? 2u : 0u);
        } else if (c.commands == 1 && c.target) {
            EXPECT_EQ(button.navigation_commands[0].Immediate_Value1, c.target);
        }
        // The disabled picture 4 is used for the normal state and the enabled picture 6 for the
        // activated one.
        EXPECT_EQ(button.normal_start_object_id_ref, 4);
        EXPECT_EQ(button.activated_end_object_id_ref, 6);
    }
    // An empty button shows the disabled picture in all its states, ignores the enabled one, and
    // drops its neighbours: the upper reference 2 in the XML still ends as 0xFFFF.
    CButton empty;
    ASSERT_TRUE(
        empty.LoadXml(Wide(ButtonXml("type=\"empty\"", "<pict_disabled_ind>4</pict_disabled_ind>"
                                                       "<pict_enabled_ind>6</pict_enabled_ind>"
                                                       "<upper_button_id_ref>2</upper_button_id_ref>"))));
    for (uint16_t id : {empty.normal_start_object_id_ref, empty.normal_end_object_id_ref,
                        empty.selected_start_object_id_ref, empty.selected_end_object_id_ref,
                        empty.activated_start_object_id_ref, empty.activated_end_object_id_ref}) {
        EXPECT_EQ(id, 4);
    }
    for (uint16_t ref : {empty.upper_button_id_ref, empty.lower_button_id_ref, empty.left_button_id_ref,
                         empty.right_button_id_ref}) {
        EXPECT_EQ(ref, 0xFFFF);
    }
    EXPECT_TRUE(empty.navigation_commands.empty());
}

TEST_F(AssemblyTest, CompositionFieldsAndLengths)
{
    CICS segment;
    const std::string page = "<Page><BOG>" + ButtonXml("type=\"resumeplayback\"", "") + "</BOG></Page>";
    ASSERT_TRUE(segment.LoadCompositionXml(Wide(CompositionXml(page))));
    const auto& composition = segment.interactive_composition;
    // The lengths grow by fixed amounts: 76 for the composition, 12 more for the segment, 16 more
    // for the section and 6 more for the bytes written, giving 88, 104 and 110. A field added to
    // the composition shifts all four.
    EXPECT_EQ(composition.interactive_composition_length, 76u);
    EXPECT_EQ(segment.segment_descriptor.segment_length, 88);
    EXPECT_EQ(segment.section_length, 104);
    EXPECT_EQ(segment.video_descriptor.video_width, 1920);
    EXPECT_DOUBLE_EQ(segment.video_descriptor.frame_rate, 29.97);
    EXPECT_EQ(segment.composition_descriptor.composition_state, 2);
    ASSERT_EQ(composition.pages.size(), 1u);
    // The page sets none of these fields, so these are the defaults. The selected button falls
    // back to 0 and the activated one to 0xFFFF.
    EXPECT_EQ(composition.pages[0].default_selected_button_id_ref, 0);
    EXPECT_EQ(composition.pages[0].default_activated_button_id_ref, 0xFFFF);
    EXPECT_EQ(composition.pages[0].animation_frame_rate_code, 5);
    ByteSink bytes;
    ASSERT_TRUE(segment.Write(bytes));
    EXPECT_EQ(bytes.Size(), 110u); // PES_packet_length + 6

    struct PopUp
    {
        std::string attribute;
        uint8_t model;
    };
    // The attribute is compared exactly: "true" gives model 1, while "True", "1" and a missing
    // attribute give 0.
    for (const PopUp& p : {PopUp{" pop_up=\"true\"", 1}, PopUp{" pop_up=\"True\"", 0},
                           PopUp{" pop_up=\"1\"", 0}, PopUp{"", 0}}) {
        CICS popUp;
        popUp.LoadCompositionXml(Wide(CompositionXml(page, p.attribute)));
        EXPECT_EQ(popUp.interactive_composition.user_interface_model, p.model) << p.attribute;
    }

    // The default valid button is the position of the BOG on the page, not a button id. The first
    // BOG gets 0 although its button is numbered 7.
    CICS threeBogs;
    threeBogs.LoadCompositionXml(Wide(CompositionXml(
        "<Page><BOG>" + ButtonXml("", "<button_id>7</button_id>") + "</BOG><BOG/><BOG/></Page>")));
    ASSERT_EQ(threeBogs.interactive_composition.pages[0].BOGs.size(), 3u);
    for (uint16_t i = 0; i < 3; ++i) {
        EXPECT_EQ(threeBogs.interactive_composition.pages[0].BOGs[i].default_valid_button_id_ref, i);
    }
    // A frame rate that is not a number reads as 0.0, whereas a composition without a Video
    // element is refused.
    CICS badRate;
    badRate.LoadCompositionXml(
        u"<InteractiveComposition><Video><framerate>abc</framerate></Video></InteractiveComposition>");
    EXPECT_EQ(badRate.video_descriptor.frame_rate, 0.0);
    CICS noVideo;
    EXPECT_FALSE(noVideo.LoadCompositionXml(u"<InteractiveComposition/>"));
}

// An object's decoding time is its pixels times 9/800, rounded up: 200 x 101 gives 227.25 and so
// 228, and 200 x 100 gives exactly 225. The composition time is half the end time, rounded down,
// plus the same rule applied to 1920 x 1080, which is 23328. For 225 that is 112 + 23328.
TEST_F(AssemblyTest, PageTimestampsFromButtonSizes)
{
    struct Case
    {
        std::string name;
        std::string buttons;
        std::vector<std::pair<int64_t, int64_t>> objects; // (DTS, PTS)
        int64_t end;
        int64_t composition;
    };
    // One picture with object id 0 and 101 lines, each a single run of 200 pixels in colour 1. Its
    // size must agree with the button's width and height.
    const std::string row = PictureXml(0, 101, {{1, 200}});
    const std::string picture101 = "<width>200</width><height>101</height>" + row;
    const Case cases[] = {
        {"one picture", ButtonXml("", picture101), {{0, 228}}, 228, 114 + 23328},
        {"two pictures",
         ButtonXml("", picture101 + PictureXml(1, 101, {{1, 200}})),
         {{0, 228}, {228, 456}},
         456,
         228 + 23328},
        {"200 x 100",
         ButtonXml("", "<width>200</width><height>100</height>" + PictureXml(0, 100, {{1, 200}})),
         {{0, 225}},
         225,
         112 + 23328},
        {"no pictures", ButtonXml("", "<width>200</width><height>100</height>"), {}, 0, 23328},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CM2TSMenuFile file;
        ASSERT_TRUE(file.LoadMenuPageXml(Wide(MenuPageXml(c.buttons))));
        EXPECT_EQ(file.GetFileName(), u"/tmp/menu.m2ts");
        // Seven packets are there even without pictures: four tables, composition, palette and
        // end. The objects sit between the palette and the end, from index 6.
        ASSERT_EQ(file.packets.size(), 7 + c.objects.size());
        const uint16_t pids[] = {0x0000, 0x0100, 0x1001, 0x001F, 0x1400, 0x1400};
        for (size_t i = 0; i < 6; ++i) {
            EXPECT_EQ(file.packets[i].PID, pids[i]);
        }
        for (size_t i = 0; i < c.objects.size(); ++i) {
            const CICS& object = Segment(file.packets[6 + i]);
            // Objects are decoded one after another, so the second starts at 228, when the first
            // is finished.
            EXPECT_EQ(object.DTS, c.objects[i].first);
            EXPECT_EQ(object.PTS, c.objects[i].second);
            EXPECT_EQ(object.object_segment.object_id, i);
        }
        const CICS& end = Segment(file.packets.back());
        EXPECT_EQ(end.segment_descriptor.segment_type, CICS::EndOfDisplaySet);
        // The end segment is due when the last object is finished, or at 0 when the page has none.
        EXPECT_EQ(end.PTS, c.end);
        // In a transport packet the value 3 means an adaptation field followed by payload.
        EXPECT_EQ(file.packets.back().adaptation_field_control, 3);
        EXPECT_EQ(Segment(file.packets[4]).PTS, c.composition);
        EXPECT_EQ(Segment(file.packets[4]).DTS, 0);
    }
}

TEST_F(AssemblyTest, SourcePacketCountsAndPadding)
{
    CM2TSMenuFile file;
    ASSERT_TRUE(file.LoadMenuPageXml(Wide(MenuPageXml(
        ButtonXml("", "<width>200</width><height>100</height>" + PictureXml(3, 100, {{1, 200}}))))));
    const CICS& object = Segment(file.packets[6]);
    EXPECT_EQ(object.object_segment.object_id, 3);
    // The 4 bytes are the object's width and height. A line takes 6: a run of 200 is longer than
    // 63 and needs 4 bytes, and the end of line takes 2.
    EXPECT_EQ(object.object_segment.fragment.object_data_length, 4u + 100 * 6);
    const auto bytes = file.WriteToBuffer();
    // A source packet is 4 bytes of arrival time and 188 of transport packet, and the file is
    // padded to whole groups of 32.
    ASSERT_EQ(bytes.size() % (32 * 192), 0u);
    // PAT, PMT, PCR, SIT 1 each; composition 1; palette 8; object ceil((604 + 23 + 6) / 184) = 4;
    // end 1: 18 packets, padded to 32.
    size_t nulls = 0;
    for (size_t offset = 0; offset < bytes.size(); offset += 192) {
        // Arrival time stamps grow by 2,400 per source packet.
        const uint32_t arrival = uint32_t{bytes[offset]} << 24 | uint32_t{bytes[offset + 1]} << 16 |
                                 uint32_t{bytes[offset + 2]} << 8 | bytes[offset + 3];
        EXPECT_EQ(arrival, offset / 192 * 2400);
        // Bytes 5 and 6 hold the packet id, after the arrival time and the sync byte. All 13 bits
        // set marks a null packet, the padding, of which there are 32 - 18 = 14.
        nulls += (bytes[offset + 5] & 0x1F) == 0x1F && bytes[offset + 6] == 0xFF;
    }
    EXPECT_EQ(bytes.size() / 192, 32u);
    EXPECT_EQ(nulls, 14u);
}

TEST_F(AssemblyTest, FailuresOfAPage)
{
    CM2TSMenuFile noPalette;
    EXPECT_FALSE(noPalette.LoadMenuPageXml(Wide(MenuPageXml("", false))));
    EXPECT_EQ(noPalette.packets.size(), 5u); // the tables and the composition were made
    CM2TSMenuFile notXml;
    EXPECT_FALSE(notXml.LoadMenuPageXml(u"<MenuPage"));

    // A picture whose line count or line width does not match its button is refused, never
    // written with lengths that do not describe it.
    struct Case
    {
        const char* name;
        std::string picture;
    };
    // The button is 200 x 100, and each picture misses it by one: 99 lines, 199 pixels, or 150 +
    // 51 = 201 pixels.
    const Case cases[] = {
        {"one line short", PictureXml(0, 99, {{1, 200}})},
        {"line too narrow", PictureXml(0, 100, {{1, 199}})},
        {"line too wide", PictureXml(0, 100, {{1, 150}, {0, 51}})},
    };
    for (const Case& c : cases) {
        CM2TSMenuFile file;
        EXPECT_FALSE(file.LoadMenuPageXml(
            Wide(MenuPageXml(ButtonXml("", "<width>200</width><height>100</height>" + c.picture)))))
            << c.name;
    }
    // An object beyond one segment's 16-bit length is refused: rows of 720 pixels coded in 49
    // bytes each, 1,336 rows fit (65,468 bytes), 1,337 do not.
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < 11; ++x) {
        runs.emplace_back(1 + x % 2, 64);
    }
    runs.emplace_back(1, 16);
    // With the 4 size bytes, 1,336 rows give 65,468 bytes, and the 23 bytes around them make
    // 65,491. One more row gives 65,517 and 65,540, which is past the 65,535 that 16 bits can
    // hold.
    for (const auto& [rows, accepted] : {std::pair{1337, false}, std::pair{1336, true}}) {
        CM2TSMenuFile file;
        EXPECT_EQ(file.LoadMenuPageXml(
                      Wide(MenuPageXml(ButtonXml("", "<width>720</width><height>" + std::to_string(rows) +
                                                         "</height>" + PictureXml(0, rows, runs))))),
                  accepted)
            << rows;
        if (accepted) {
            EXPECT_EQ(Segment(file.packets[6]).object_segment.fragment.object_data_length, 65468u);
            EXPECT_EQ(Segment(file.packets[6]).section_length, 65491);
        }
    }
}

// Changes a button id through the copy and expects the original to keep 0. A copy that shared its
// payloads would show 99 in both.
TEST_F(AssemblyTest, CopiesAreDeep)
{
    CM2TSMenuFile file;
    ASSERT_TRUE(file.LoadMenuPageXml(Wide(MenuPageXml(ButtonXml("type=\"resumeplayback\"", "")))));
    CM2TSMenuFile copy(file);
    auto* copied = static_cast<CICS*>(copy.packets[4].payload.get());
    copied->interactive_composition.pages[0].BOGs[0].buttons[0].button_id = 99;
    EXPECT_EQ(Segment(file.packets[4]).interactive_composition.pages[0].BOGs[0].buttons[0].button_id, 0);
    EXPECT_NE(copy.packets[4].payload.get(), file.packets[4].payload.get());
}

TEST(PictureCodingTest, RowRunsAndColours)
{
    // Entry 0 stays all zero, which is transparent; entries 1 to 255 are opaque greys whose level
    // equals their index.
    BluRayMenu::MenuPalette palette{};
    for (int i = 1; i < 256; ++i) {
        palette[static_cast<size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(i * 0x010101);
    }
    palette[9] = palette[4]; // the same colour twice: the lower index wins
    struct Case
    {
        const char* what;
        std::vector<uint32_t> row;
        std::vector<std::pair<int, int>> runs;
    };
    // Turns palette indexes into the colours they stand for, because RowRuns receives colours and
    // has to find the indexes again.
    auto colours = [&](std::initializer_list<int> indices) {
        std::vector<uint32_t> row;
        for (int index : indices) {
            row.push_back(palette[static_cast<size_t>(index)]);
        }
        return row;
    };
    // Three or more equal pixels form one run, but a pair is written as two single pixels. An
    // opaque colour outside the palette takes the nearest entry, so 0A0A0B becomes entry 10, and a
    // fully transparent one becomes 0 whatever its colour bits are.
    const Case cases[] = {
        {"runs of three, two, two", colours({3, 3, 3, 5, 5, 2, 2}), {{3, 3}, {5, 1}, {5, 1}, {2, 1}, {2, 1}}},
        {"one pixel", colours({7}), {{7, 1}}},
        {"a doubled colour", colours({9, 9, 9}), {{4, 3}}},
        // The 256th colour is not written: it takes the nearest written entry, never index 0.
        {"the 256th colour", colours({255, 255, 255, 1}), {{254, 3}, {1, 1}}},
        {"an opaque colour in no entry", {0xFF0A0A0B, 0xFF0A0A0B, 0xFF0A0A0B}, {{10, 3}}},
        {"a transparent colour in no entry", {0x00123456, 0x00123456, 0x00123456}, {{0, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<int, int>> runs;
        ASSERT_TRUE(BluRayMenu::RowRuns(c.row.data(), static_cast<int>(c.row.size()), palette, runs));
        EXPECT_EQ(runs, c.runs);
    }
    // An empty row is refused, and the null pointer is not a problem since there are no pixels to
    // read.
    std::vector<std::pair<int, int>> none;
    EXPECT_FALSE(BluRayMenu::RowRuns(nullptr, 0, palette, none));

    struct Colour
    {
        uint32_t argb;
        BluRayMenu::YCrCbT expected;
    };
    // Luma runs from 16 for black to 235 for white, and alpha passes unchanged into T. Fractions
    // are dropped, not rounded: green works out at about 144.6 and is expected as 144.
    for (const Colour c : {Colour{0xFFFFFFFF, {235, 128, 128, 255}}, Colour{0xFF000000, {16, 128, 128, 255}},
                           Colour{0x00000000, {16, 128, 128, 0}}, Colour{0x80FF0000, {81, 239, 90, 128}},
                           Colour{0xFF00FF00, {144, 34, 53, 255}}, Colour{0xFF0000FF, {40, 109, 239, 255}}}) {
        const auto converted = BluRayMenu::ConvertColour(c.argb);
        EXPECT_EQ(converted.Y, c.expected.Y) << std::hex << c.argb;
        EXPECT_EQ(converted.Cr, c.expected.Cr) << std::hex << c.argb;
        EXPECT_EQ(converted.Cb, c.expected.Cb) << std::hex << c.argb;
        EXPECT_EQ(converted.T, c.expected.T) << std::hex << c.argb;
    }
}

// The type name is matched with its case, so "IMAGE/PNG" finds nothing. A failed lookup throws a
// plain int, which a handler for std::exception would not catch.
TEST(PictureCodingTest, EncoderLookupThrowsWhenNothingMatches)
{
    const CLSID png = BluRayMenu::ImageEncoderClsid(u"image/png");
    const CLSID bmp = BluRayMenu::ImageEncoderClsid(u"image/bmp");
    EXPECT_NE(std::memcmp(&png, &bmp, sizeof png), 0);
    EXPECT_THROW(BluRayMenu::ImageEncoderClsid(u"image/x-unknown"), int);
    EXPECT_THROW(BluRayMenu::ImageEncoderClsid(u"IMAGE/PNG"), int);
}

TEST_F(AssemblyTest, PaletteOf255EntriesThroughTheStream)
{
    BluRayMenu::MenuPalette palette{};
    for (int i = 0; i < 256; ++i) {
        palette[static_cast<size_t>(i)] = 0xFF000000u | static_cast<uint32_t>(i);
    }
    palette[255] = 0xFFFFFFFF;
    const std::u16string paletteXml = BluRayMenu::PaletteXml(palette);
    // The palette has 256 colours, but entries 0 to 254 are written, so id 255 must not appear and
    // id 254 must be the last.
    EXPECT_EQ(paletteXml.find(u"<palette_entry_id>255<"), std::u16string::npos);
    EXPECT_NE(paletteXml.find(u"<palette_entry_id>254</palette_entry_id><Y_value>"), std::u16string::npos);
    BluRayMenu::IndexedPicture picture;
    picture.width = 4;
    picture.height = 2;
    // The first line is three white pixels and one of index 1, the second is four pixels of index
    // 0.
    picture.pixels = {255, 255, 255, 1, 0, 0, 0, 0};
    const std::u16string runs = BluRayMenu::PictureRunsXml(&picture, palette);
    // A missing picture gives empty text, not a failure.
    EXPECT_EQ(BluRayMenu::PictureRunsXml(nullptr, palette), u"");

    CICS segment;
    segment.LoadPaletteXml(paletteXml);
    ASSERT_EQ(segment.palette_segment.entries.size(), 255u);
    EXPECT_EQ(segment.palette_segment.entries[254].palette_entry_id, 254);
    // Each of the 255 entries takes 5 bytes, for its id and four colour values, and 2 bytes come
    // before them: 255 x 5 + 2 = 1277.
    EXPECT_EQ(segment.segment_descriptor.segment_length, 1277);
    ByteSink bytes;
    ASSERT_TRUE(segment.Write(bytes));
    // With 14 bytes of packet header and 3 of segment type and length this is 1,294 bytes. At 184
    // per packet that fills 8 packets, the palette's share in the packet count test.
    EXPECT_EQ(bytes.Size(), 14u + 3 + 1277);

    CICS object;
    // Width 4 and height 2 must match the runs produced from the picture, since a mismatch is
    // refused.
    ASSERT_TRUE(object.LoadObjectXml(4, 2, 0, 0, 0,
                                     u"<picture><RleCodedLines>" + runs + u"</RleCodedLines></picture>"));
    const auto& lines = object.object_segment.fragment.lines;
    ASSERT_EQ(lines.size(), 2u);
    // White (index 255) is not written: the nearest written entry is 254.
    EXPECT_EQ(lines[0].pixels[0].pixel_code, 254);
    EXPECT_EQ(lines[0].pixels[0].length, 3);

    BluRayMenu::IndexedPicture cut;
    // Cuts 3 columns starting at column 1 from both rows. Starting at column 2 would need column 4
    // of a picture whose last column is 3, so the second cut is refused and not shortened.
    EXPECT_TRUE(BluRayMenu::CutRectangle(picture, 1, 0, 3, 2, cut));
    EXPECT_EQ(cut.pixels, (std::vector<uint8_t>{255, 255, 1, 0, 0, 0}));
    EXPECT_FALSE(BluRayMenu::CutRectangle(picture, 2, 0, 3, 2, cut));
}
