// The menu build run: the finalizer XML of normal and pop-up pages, the pop-up's background
// pieces, the stream names, the streams the finalizer writes (read back, and by the outside
// tools), debug dumps, stops and failures.

#include "components/bdmenu/BluRayMenuSimple.h"
#include "components/bdmenu/CM2TSMenuFile.h"
#include "components/bdmenu/CompoundVideoM2TS.h"
#include "components/bdmenu/FinalizerXml.h"
#include "components/bdmenu/MenuBuildRun.h"
#include "components/bdmenu/PagePopupMenuBuilder.h"

#include "MenuFixtures.h"
#include "StreamTestSupport.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

using namespace BluRayMenu;

namespace {

// The search resumes one character after each hit, so overlapping matches would count separately.
// The tags counted in these tests cannot overlap themselves, so here the result is the plain
// number of occurrences.
int Count(const std::u16string& text, const std::u16string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// A file that cannot be opened gives an empty vector, not an error, so callers check the size or
// look for known bytes before they rely on the content.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The picture renderer and the build stop flag are shared outside the fixture, so both are put
// back around each test. Without that, a flag left at 1 by one test would stop the builds of the
// next.
class BuildRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        SetElementPictureRenderer(&renderer_);
        BuildStopFlag().store(0);
    }
    void TearDown() override
    {
        // The renderer was registered by address and is a member of this fixture, so it is
        // withdrawn here, before the fixture is destroyed and the pointer would dangle.
        SetElementPictureRenderer(nullptr);
        BuildStopFlag().store(0);
        CoUninitialize();
    }

    std::unique_ptr<CBluRayMenuSimple> Menu(const std::u16string& xml)
    {
        auto menu = std::make_unique<CBluRayMenuSimple>();
        menu->FromXml(xml);
        return menu;
    }

    FillRenderer renderer_;
};

} // namespace

using TestSupport::ScratchFolder;

TEST_F(BuildRunTest, StreamNamesOfPagesAndPopUps)
{
    struct Case
    {
        std::u16string name;
        const char16_t* expected;
    };
    // Page streams come in pairs counted from the zero-based page index n: the video is 1000 + 2n
    // and the menu 1001 + 2n, so page 2 has menu stream 01005. A pop-up is numbered by its title
    // instead, as 500 + title, so title 3 gives 00503.
    const Case cases[] = {
        {PageVideoStreamName(u"/d", 0), u"/d/BDMV/STREAM/01000.m2ts"},
        {PageVideoStreamName(u"/d", 1), u"/d/BDMV/STREAM/01002.m2ts"},
        {PageMenuStreamName(u"/d", 0), u"/d/BDMV/STREAM/01001.m2ts"},
        {PageMenuStreamName(u"/d", 2), u"/d/BDMV/STREAM/01005.m2ts"},
        {PopupMenuStreamName(u"/d", 3), u"/d/BDMV/STREAM/00503.m2ts"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.name, c.expected);
    }
}

TEST_F(BuildRunTest, FinalizerXmlOfNormalAndPopUpPages)
{
    // Three normal pages (the second with a background video), a page without pictures and a
    // pop-up of title 3.
    const std::string buttons =
        Mask(0, 100, 100, 140, 120, kPageAction) +
        Mask(1, 200, 100, 240, 120, "<action type=\"chapter\" link=\"4\" title=\"2\"/>", 1);
    // The page order matters to the names checked below. Indexes 0, 1 and 2 give 01001, 01003 and
    // 01005. Index 3 has no buttons. The pop-up at index 4 takes its name from title 3, not from
    // its position.
    auto menu =
        Menu(MenuXml(Page(buttons) + Page(buttons, "bkvideo=\"1\" pop_up=\"0\"") + Page(buttons) + Page("") +
                     "<page duration=\"2\" bkvideo=\"0\" pop_up=\"1\" title=\"3\">" +
                     Mask(0, 100, 100, 300, 200, "") + Mask(1, 120, 120, 180, 160, kPageAction) + "</page>"));
    ASSERT_EQ(menu->GetPageCount(), 5);
    const std::u16string xml = FinalizerXml(*menu, u"/out");
    for (const char16_t* name :
         {u"filename=\"/out/BDMV/STREAM/01001.m2ts\"", u"filename=\"/out/BDMV/STREAM/01003.m2ts\"",
          u"filename=\"/out/BDMV/STREAM/01005.m2ts\"", u"filename=\"/out/BDMV/STREAM/00503.m2ts\""}) {
        EXPECT_NE(xml.find(name), std::u16string::npos) << Platform::Utf16ToUtf8(name);
    }
    EXPECT_EQ(Count(xml, u"<MenuPage "), 4); // the page without pictures is left out
    // 01007 is the name the page at index 3 would have had (1001 + 2 * 3). The pages before it
    // keep their own numbers.
    EXPECT_EQ(xml.find(u"01007"), std::u16string::npos);
    // Each of the four written pages carries a full palette of 255 entries, whatever number of
    // colours its pictures use.
    EXPECT_EQ(Count(xml, u"<PaletteEntry>"), 4 * 255);
    EXPECT_NE(
        xml.find(u"<Video><width>1280</width><height>720</height><framerate>24.000000</framerate></Video>"),
        std::u16string::npos);
    // The first page: a two-picture button with its page action, a one-picture video button.
    const std::u16string first = xml.substr(0, xml.find(u"</MenuPage>"));
    // The index attribute comes from the link of the action, while the picture numbers come from
    // the button: its enabled picture is 0 and its disabled picture 10000 + 0. Width and height
    // are differences of the edges, 140 - 100 = 40 and 120 - 100 = 20.
    EXPECT_NE(first.find(u"<Button type=\"page\" index=\"1\"><pict_enabled_ind>0</pict_enabled_ind>"
                         u"<pict_disabled_ind>10000</pict_disabled_ind><selected_state_sound_id_ref>255"
                         u"</selected_state_sound_id_ref><activated_state_sound_id_ref>255"
                         u"</activated_state_sound_id_ref><width>40</width><height>20</height><button_id>0"
                         u"</button_id><horizontal_Position>100</horizontal_Position><vertical_Position>100"
                         u"</vertical_Position><upper_button_id_ref>-1</upper_button_id_ref>"),
              std::u16string::npos);
    // A chapter action turns into type "video", with its link as index and its title kept. Having
    // no second picture is written as -1, not by leaving the element out.
    EXPECT_NE(
        first.find(u"<Button type=\"video\" index=\"4\" title=\"2\"><pict_enabled_ind>1</pict_enabled_ind>"
                   u"<pict_disabled_ind>-1</pict_disabled_ind>"),
        std::u16string::npos);
    EXPECT_NE(first.find(u"<picture pictindex=\"0\">"), std::u16string::npos);
    EXPECT_NE(first.find(u"<picture pictindex=\"10000\">"), std::u16string::npos);
    // 10001 would be the disabled picture of button 1, which has just one picture, so the
    // reference of -1 above must go with no picture element at all.
    EXPECT_EQ(first.find(u"<picture pictindex=\"10001\">"), std::u16string::npos);
    EXPECT_NE(xml.find(u"<InteractiveComposition pop_up=\"true\">"), std::u16string::npos);
    EXPECT_EQ(xml.find(u"\n"), std::u16string::npos);
}

TEST_F(BuildRunTest, ButtonsOfKindOneAreWrittenAsMaskButtons)
{
    // A button of another type with states is of kind 1: it behaves as a mask button.
    auto menu = Menu(MenuXml(Page(Mask(0, 10, 10, 50, 30, kPageAction, 0, "text"))));
    // This guards the premise: if the parser gave the button another kind, the check below would
    // no longer cover the kind 1 path.
    ASSERT_EQ(menu->GetPage(0)->GetButton(0)->GetKind(), 1);
    const std::u16string xml = FinalizerXml(*menu, u"/out");
    EXPECT_EQ(Count(xml, u"<BOG><Button type=\"page\" index=\"1\">"), 1);
}

// The edges of the buttons cut the background into a grid, and the cells covered by a button are
// left out. In the first case the columns meet at x = 0, 20, 80, 100, 160, 200 and the rows at y =
// 0, 20, 60, 100. That makes 5 * 3 = 15 cells, less the two buttons = 13 pieces.
TEST_F(BuildRunTest, PopUpBackgroundPieces)
{
    struct Case
    {
        const char* what;
        std::string buttons;
        int backgroundIndex;
        // Each piece is x, y, width, height, relative to the top left corner of the background and
        // not to the screen. The pieces run column by column, top to bottom within a column, and
        // the comparison below depends on that order.
        std::vector<std::vector<float>> pieces;
    };
    const Case cases[] = {
        {"a frame enclosing two buttons side by side",
         Mask(0, 100, 100, 300, 200, "") + Mask(1, 120, 120, 180, 160, kPageAction) +
             Mask(2, 200, 120, 260, 160, kPageAction),
         0,
         {{0, 0, 20, 20},
          {0, 20, 20, 40},
          {0, 60, 20, 40},
          {20, 0, 60, 20},
          {20, 60, 60, 40},
          {80, 0, 20, 20},
          {80, 20, 20, 40},
          {80, 60, 20, 40},
          {100, 0, 60, 20},
          {100, 60, 60, 40},
          {160, 0, 40, 20},
          {160, 20, 40, 40},
          {160, 60, 40, 40}}},
        {"a single button", Mask(0, 10, 20, 50, 40, kPageAction), 0, {{0, 0, 40, 20}}},
        // The frame comes after the buttons; the buttons share their top and bottom edges and one
        // vertical edge, each giving one grid line.
        {"shared edges",
         Mask(1, 10, 10, 20, 20, kPageAction) + Mask(2, 20, 10, 30, 20, kPageAction) +
             Mask(0, 0, 0, 40, 30, ""),
         2,
         {{0, 0, 10, 10},
          {0, 10, 10, 10},
          {0, 20, 10, 10},
          {10, 0, 10, 10},
          {10, 20, 10, 10},
          {20, 0, 10, 10},
          {20, 20, 10, 10},
          {30, 0, 10, 10},
          {30, 10, 10, 10},
          {30, 20, 10, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto menu = Menu(
            MenuXml("<page duration=\"2\" bkvideo=\"0\" pop_up=\"1\" title=\"1\">" + c.buttons + "</page>"));
        CPagePopupMenuBuilder builder;
        // The steps build on each other: the buttons are collected first, which also settles the
        // background, then the composite is rendered, and then the pieces are cut. The first two
        // are asserted because the pieces mean nothing after a failure.
        ASSERT_TRUE(builder.CollectButtons(menu->GetPage(0), menu.get()));
        EXPECT_EQ(builder.BackgroundIndex(), c.backgroundIndex);
        ASSERT_TRUE(builder.RenderComposite());
        builder.CutPieces();
        std::vector<std::vector<float>> pieces;
        for (const MenuRect& r : builder.Pieces()) {
            pieces.push_back({r.x, r.y, r.width, r.height});
        }
        EXPECT_EQ(pieces, c.pieces);
    }
}

TEST_F(BuildRunTest, PopUpPageText)
{
    // A static picture before the buttons: the background is counted among the buttons alone.
    auto menu =
        Menu(MenuXml("<page duration=\"2\" bkvideo=\"0\" pop_up=\"1\" title=\"3\">"
                     "<button type=\"static\">" +
                     Rect(0, 0, 1280, 720) +
                     "<state load=\"sync\"><transforms><Fill color=\"FF000000\"/></transforms></state>"
                     "</button>" +
                     Mask(0, 100, 100, 300, 200, "") + Mask(1, 120, 120, 180, 160, kPageAction) +
                     "<button index=\"2\" type=\"empty\">" + Rect(200, 120, 260, 160) +
                     "<state><over load=\"sync\"><transforms><Fill color=\"FF00FF00\"/></transforms></over>"
                     "</state><action type=\"page\" link=\"5\"/></button></page>"));
    // The static picture has to be of kind 0 for this test to mean anything: it sits first on the
    // page, yet the background index expected below is still 0.
    ASSERT_EQ(menu->GetPage(0)->GetButton(0)->GetKind(), 0);
    CPagePopupMenuBuilder builder;
    const std::u16string xml = builder.PageXml(menu->GetPage(0), menu.get(), u"/out");
    EXPECT_EQ(builder.BackgroundIndex(), 0);
    EXPECT_EQ(Count(xml, u"<BOG>"), 15); // two buttons and thirteen pieces; never the frame itself
    // Searching backwards from position 0 can match at the very start only, so this checks that
    // the text begins with the given prefix.
    EXPECT_EQ(xml.rfind(u"<MenuPage filename=\"/out/BDMV/STREAM/00503.m2ts\"><InteractiveComposition "
                        u"pop_up=\"true\"><Video>",
                        0),
              0u);
    // The frame takes no part in the picture numbering, so the first real button gets 0 and 10000
    // although the frame was collected before it.
    EXPECT_NE(xml.find(u"<Page><BOG><Button type=\"page\" index=\"1\"><pict_enabled_ind>0</pict_enabled_ind>"
                       u"<pict_disabled_ind>10000</pict_disabled_ind>"),
              std::u16string::npos);
    // The empty button: no enabled picture, the composite beneath it only.
    EXPECT_NE(
        xml.find(u"<BOG><Button type=\"empty\" index=\"5\"><pict_disabled_ind>10001</pict_disabled_ind>"),
        std::u16string::npos);
    EXPECT_EQ(xml.find(u"<picture pictindex=\"1\">"), std::u16string::npos);
    // Thirteen background pieces, numbered from 100000, with button identifiers from 2.
    EXPECT_EQ(Count(xml, u"<Button type=\"empty\"><pict_disabled_ind>1000"), 13);
    // Pieces are written with screen positions: the first lies at 0, 0 within the frame, and the
    // frame starts at 100, 100. The two real buttons hold identifiers 0 and 1, hence 2 here.
    EXPECT_NE(
        xml.find(u"<Button type=\"empty\"><pict_disabled_ind>100000</pict_disabled_ind><width>20</width>"
                 u"<height>20</height><button_id>2</button_id><horizontal_Position>100</horizontal_Position>"
                 u"<vertical_Position>100</vertical_Position><picture pictindex=\"100000\">"),
        std::u16string::npos);
    // Thirteen pieces counted from 2 end at 2 + 13 - 1 = 14, so 15 must not occur.
    EXPECT_NE(xml.find(u"<button_id>14</button_id>"), std::u16string::npos);
    EXPECT_EQ(xml.find(u"<button_id>15</button_id>"), std::u16string::npos);
}

TEST_F(BuildRunTest, BuildsStreamsThatReadBackAndPassTheOutsideTools)
{
    ScratchFolder folder("bdmenu-build");
    const std::u16string root = Platform::Utf8ToUtf16(folder.Path().string());
    auto menu = Menu(
        MenuXml(Page(Mask(0, 100, 100, 160, 140, kPageAction) + Mask(1, 200, 100, 260, 140, kPageAction, 1)) +
                Page(Mask(0, 300, 300, 400, 340, "<action type=\"resumeplayback\"/>")) +
                "<page duration=\"2\" bkvideo=\"0\" pop_up=\"1\" title=\"1\">" +
                Mask(0, 100, 100, 300, 200, "") + Mask(1, 120, 120, 180, 160, kPageAction) + "</page>"));
    MenuBuildOptions options;
    options.folder = root;
    options.debugMode = true;
    ASSERT_TRUE(BuildMenu(menu.get(), options));
    const auto stream = folder.Path() / "BDMV" / "STREAM";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(stream)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no specified order, so the names are sorted before they are
    // compared. The list holds no 01000 or 01002, as neither normal page has a background video.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"00501.m2ts", "01001.m2ts", "01003.m2ts"}));
    // The debug dumps lie in the build folder, as UTF-8 with a byte-order mark.
    const std::vector<uint8_t> dump = ReadBytes(folder.Path() / "MenuFinalizer.xml");
    ASSERT_GE(dump.size(), 3u);
    EXPECT_EQ(Hex(dump, 0, 3), "EF BB BF");
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "BluRayMenu.xml"));

    // The palette segment: 255 entries, and a PES packet with a PTS only around it.
    const std::vector<uint8_t> bytes = ReadBytes(stream / "01001.m2ts");
    bool palette = false;
    // After the 6 bytes of start code and length come 8 bytes of PES header, 5 of them the PTS, so
    // the segment starts at offset 14. Its length is 2 + 255 * 5 = 1277 (04 FD), and the packet
    // length is 8 + 3 + 1277 = 1288 (05 08). Only these leading bytes are matched, since later
    // ones are broken up by transport packet headers.
    for (size_t i = 0; i + 17 < bytes.size() && !palette; ++i) {
        palette = Hex(bytes, i, 6) == "00 00 01 BD 05 08" && Hex(bytes, i + 14, 3) == "14 04 FD";
    }
    EXPECT_TRUE(palette) << "no palette segment of length 1277 in a PES packet of length 1288";
    CM2TSMenuFile readBack;
    EXPECT_TRUE(readBack.ReadFromFile(Platform::Utf8ToUtf16((stream / "01001.m2ts").string())))
        << readBack.GetReadError();

    // The checks with outside tools run where the tool is installed and are passed over silently
    // elsewhere, so a pass alone does not show that they ran.
    if (TestSupport::ToolInstalled("xmllint")) {
        std::vector<uint8_t> text(dump.begin() + 3, dump.end());
        const std::string path = folder.File("finalizer-nobom.xml");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before xmllint opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(text.data()), text.size());
        const auto lint = TestSupport::RunTool(
            {"xmllint", "--noout", "--relaxng",
             ORBELLE_SOURCE_DIR "/components/bdmenu/tests/schema/MenuFinalizer.rng", path});
        EXPECT_EQ(lint.exitCode, 0) << lint.out << lint.err;
    }
    for (const std::string& name : names) {
        const std::string path = (stream / name).string();
        if (TestSupport::ToolInstalled("ffprobe")) {
            const auto probe = TestSupport::RunTool({"ffprobe", "-v", "error", "-show_streams", path});
            EXPECT_EQ(probe.exitCode, 0) << name << probe.err;
            EXPECT_NE(probe.out.find("codec_type="), std::string::npos) << name << probe.out;
        }
        if (TestSupport::ToolInstalled("tsinfo") && TestSupport::ToolInstalled("m2ts2ts")) {
            // The transport stream tools read plain 188-byte packets: the 4-byte arrival stamps
            // of each source packet are taken off first.
            const std::string plain = folder.File(name + ".ts");
            const auto strip = TestSupport::RunTool({"m2ts2ts", path, plain});
            // Fatal, because tsinfo below reads the file that this step writes.
            ASSERT_EQ(strip.exitCode, 0) << name << strip.out << strip.err;
            const auto info = TestSupport::RunTool({"tsinfo", plain});
            EXPECT_EQ(info.exitCode, 0) << name << info.out << info.err;
            EXPECT_NE(info.out.find("Program 1"), std::string::npos) << name << info.out;
        }
    }
}

TEST_F(BuildRunTest, PageWorkersWithNoFramesToEncodeReportDone)
{
    ScratchFolder folder("bdmenu-noframes");
    auto menu = Menu(MenuXml(Page(Mask(0, 10, 10, 50, 30, kPageAction))));
    // No page has a background video, so there are no frames from which a percentage could be
    // worked out. The run must still report 0 first and 100 last.
    EXPECT_EQ(TotalPageVideoFrames(*menu), 0);
    std::vector<int> progress;
    MenuBuildOptions options;
    options.folder = Platform::Utf8ToUtf16(folder.Path().string());
    options.threadScheme = true;
    options.progress = [&](int, int, int percent) { progress.push_back(percent); };
    ASSERT_TRUE(BuildMenu(menu.get(), options));
    // Fatal, because front and back on an empty vector are undefined.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    for (int percent : progress) {
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100);
    }
}

TEST_F(BuildRunTest, FailuresOfTheBuild)
{
    struct Case
    {
        const char* what;
        std::string pages;
        bool stopFirst;
        bool blockStreamFolder;
        const char* rate = "framerate=\"24\"";
    };
    const std::string good = Page(Mask(0, 10, 10, 50, 30, kPageAction));
    const Case cases[] = {
        {"stopped before it starts", good, true, false},
        {"a stream that cannot be written", good, false, true},
        // 720p at 25 frames per second has no page video format: the video fails, the stop flag is set.
        {"a page video that cannot be made",
         Page(Mask(0, 10, 10, 50, 30, kPageAction), "bkvideo=\"1\" pop_up=\"0\""), false, false,
         "framerate=\"25\""},
        // A page whose picture is taller than a stream object allows is dropped by the finalizer.
        {"a page the finalizer drops", good + Page(Mask(0, 0, 0, 10, 10, kPageAction, 0, "mask", "FF010203")),
         false, false},
        {"no pages", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Some cases leave the flag set. Without this reset the next build would fail because of
        // the old stop and hide whether its own cause of failure works.
        BuildStopFlag().store(0);
        ScratchFolder folder("bdmenu-fail");
        std::u16string xml = MenuXml(c.pages);
        const std::u16string rate = Platform::Utf8ToUtf16(c.rate);
        // 14 is the length of the text being replaced, framerate="24" with its quotes. If the
        // fixture stopped writing exactly that text, the search would give npos and replace would
        // throw std::out_of_range.
        xml.replace(xml.find(u"framerate=\"24\""), 14, rate);
        auto menu = Menu(xml);
        MenuBuildOptions options;
        options.folder = Platform::Utf8ToUtf16(folder.Path().string());
        // A plain file takes the name STREAM, so no folder of that name can be created and no
        // stream written beneath it.
        if (c.blockStreamFolder) {
            std::filesystem::create_directories(folder.Path() / "BDMV");
            std::ofstream(folder.Path() / "BDMV" / "STREAM") << "not a folder";
        }
        if (c.stopFirst) {
            BuildStopFlag().store(1);
        }
        EXPECT_FALSE(BuildMenu(menu.get(), options));
        // A failed build must leave no streams behind, not even those of good pages, such as the
        // first page in the dropped page case. Where the folder was never made there is nothing to
        // check.
        if (!c.blockStreamFolder && std::filesystem::is_directory(folder.Path() / "BDMV" / "STREAM")) {
            EXPECT_TRUE(std::filesystem::is_empty(folder.Path() / "BDMV" / "STREAM"));
        }
    }
    BuildStopFlag().store(0);
}
