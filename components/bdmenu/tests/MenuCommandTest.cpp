// The menu command XML: queries, setters and structural commands on a loaded menu, the
// display commands, and a page picture answered as a frame and saved as PNG.

#include "components/bdmenu/BluRayMenuSimple.h"
#include "components/bdmenu/CShowPreviewManager.h"
#include "components/bdmenu/CacheManager.h"
#include "components/bdmenu/CreatorPreviewFile.h"
#include "components/bdmenu/MenuCommandDispatch.h"

#include "MenuFixtures.h"

#include "components/shared/CGdiPlusInit.h"
#include "components/shared/MediaTransform.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

using namespace BluRayMenu;

namespace {

// Runs command strings through DispatchMenuCommand against one menu, factory, cache and answer, so
// a test can check the return value, the answer and the changed menu together. Load fills the menu
// with a menuxml command too, so the starting state passes through the same dispatcher as the
// commands under test. Menu and answer carry over from one command to the next within a test,
// while gtest builds a new fixture for each test. Tests that need a display or a preview manager
// create their own and call the dispatchers directly.
class MenuCommandTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        gdiplus_.Init();
        // Only the address is handed over, and to a free function rather than to a member.
        // TearDown therefore has to withdraw it before renderer_ is destroyed with the fixture.
        SetElementPictureRenderer(&renderer_);
        cache_.SetMenu(&menu_);
    }
    void TearDown() override
    {
        // The answer can hold a COM interface pointer from an image command. It has to be released
        // before CoUninitialize, and the member's own destructor runs only after TearDown, which
        // would be too late.
        answer_.Clear();
        SetElementPictureRenderer(nullptr);
        CoUninitialize();
    }

    // Pages with the given numbers of mask buttons.
    void Load(std::initializer_list<int> buttonsPerPage)
    {
        std::string pages;
        for (int count : buttonsPerPage) {
            std::string buttons;
            for (int i = 0; i < count; ++i) {
                // Buttons are 50 wide with a gap of 10: button 0 covers x 10 to 60, button 1
                // covers 70 to 120, button 2 covers 130 to 180, and y runs from 10 to 50 for each.
                // The pixel checks of the page image depend on these positions.
                buttons += Mask(i, 10 + 60 * i, 10, 60 + 60 * i, 50, kPageAction, 1);
            }
            pages += Page(buttons);
        }
        // A failing ASSERT returns from Load only. The calling test goes on, with the failure
        // recorded.
        ASSERT_TRUE(
            Run(u"<set property=\"menuxml\">" + MenuXml(pages, "width=\"720\" height=\"480\"") + u"</set>"));
        ASSERT_EQ(menu_.GetPageCount(), static_cast<int>(buttonsPerPage.size()));
    }

    // Passes no preview manager, so tests about preview records need their own call. The answer is
    // not cleared here: after a command that writes none, answer_ still holds the previous one, so
    // a caller that expects VT_EMPTY must clear it first.
    bool Run(const std::u16string& command)
    {
        return DispatchMenuCommand(command, &menu_, &factory_, &cache_, nullptr, &answer_);
    }

    CGdiPlusInit gdiplus_;
    FillRenderer renderer_;
    CBluRayMenuSimple menu_;
    CBluRayMenuSimpleFactory factory_;
    // Receives the address of menu_ in SetUp. Being declared after menu_, it is destroyed before
    // the menu it was given.
    CacheManager cache_;
    Com::Variant answer_;
};

// Index 7 and right edge 30 occur in no button that Load makes in these tests, so finding them in
// the menu proves that this button was really put in.
const char16_t kButton[] =
    u"<button index=\"7\" type=\"mask\"><rect left=\"1\" top=\"2\" right=\"30\" bottom=\"40\"/></button>";

} // namespace

// Checks the return value and the answer separately, because neither follows from the other.
// Asking for the buttons of missing page 4 succeeds with 0, while asking for the active button of
// an empty menu fails and still answers VT_I4 with -1.
TEST_F(MenuCommandTest, EdgeCasesAnswerAsTheirTableSays)
{
    struct Case
    {
        const char* name;
        std::initializer_list<int> pages; // buttons per page; none: an empty menu
        // Set before the command runs; -1 stands for no active page and goes with the empty menus.
        int activePage;
        std::u16string command;
        bool result;
        VARTYPE type; // VT_EMPTY: the answer is left untouched
        // Compared only when the expected type is VT_I4; the 0 in the other rows is a filler.
        int number;
        // Looks at the menu after the command; null where the result and the answer say enough.
        std::function<void(CBluRayMenuSimple&)> check;
    };
    const std::u16string page = Platform::Utf8ToUtf16(Page(""));
    const Case cases[] = {
        {"totalbuttons without page",
         {2, 3},
         0,
         u"<get property=\"totalbuttons\"/>",
         true,
         VT_I4,
         0,
         nullptr},
        {"totalbuttons of page 1",
         {2, 3},
         0,
         u"<get property=\"totalbuttons\" page=\"1\"/>",
         true,
         VT_I4,
         3,
         nullptr},
        {"totalbuttons of a missing page",
         {2},
         0,
         u"<get property=\"totalbuttons\" page=\"4\"/>",
         true,
         VT_I4,
         0,
         nullptr},
        {"activebutton on an empty menu",
         {},
         -1,
         u"<get property=\"activebutton\"/>",
         false,
         VT_I4,
         -1,
         nullptr},
        {"activepage already active",
         {1, 1},
         0,
         u"<set property=\"activepage\" page=\"0\"/>",
         false,
         VT_EMPTY,
         0,
         nullptr},
        {"activepage changed",
         {1, 1},
         0,
         u"<set property=\"activepage\" page=\"1\"/>",
         true,
         VT_EMPTY,
         0,
         [](CBluRayMenuSimple& m) { EXPECT_EQ(m.GetActivePage(), 1); }},
        {"addpage 5 on two pages",
         {1, 1},
         0,
         u"<command name=\"addpage\" page=\"5\">" + page + u"</command>",
         false,
         VT_EMPTY,
         0,
         [](CBluRayMenuSimple& m) { EXPECT_EQ(m.GetPageCount(), 2); }},
        {"addpage at the end",
         {1, 1},
         0,
         u"<command name=\"addpage\" page=\"2\">" + page + u"</command>",
         true,
         VT_EMPTY,
         0,
         [](CBluRayMenuSimple& m) { EXPECT_EQ(m.GetPageCount(), 3); }},
        {"addpage without its page", {1}, 0, u"<command name=\"addpage\"/>", false, VT_EMPTY, 0, nullptr},
        {"addbutton without an active page",
         {},
         -1,
         u"<command name=\"addbutton\">" + std::u16string(kButton) + u"</command>",
         false,
         VT_EMPTY,
         0,
         nullptr},
        {"addbutton to the active page",
         {1, 2},
         1,
         u"<command name=\"addbutton\">" + std::u16string(kButton) + u"</command>",
         true,
         VT_EMPTY,
         0,
         [](CBluRayMenuSimple& m) { EXPECT_EQ(m.GetPage(1)->GetButtonCount(), 3); }},
        {"addbutton past the end",
         {1},
         0,
         u"<command name=\"addbutton\" page=\"0\" button=\"5\">" + std::u16string(kButton) + u"</command>",
         false,
         VT_EMPTY,
         0,
         [](CBluRayMenuSimple& m) { EXPECT_EQ(m.GetPage(0)->GetButtonCount(), 1); }},
        {"buttonxml for a missing button",
         {2},
         0,
         u"<set property=\"buttonxml\" page=\"0\" button=\"9\">" + std::u16string(kButton) + u"</set>",
         true,
         VT_EMPTY,
         0,
         [](CBluRayMenuSimple& m) { EXPECT_EQ(m.GetPage(0)->GetButtonCount(), 2); }},
        {"buttonxml get of a missing button",
         {2},
         0,
         u"<get property=\"buttonxml\" page=\"0\" button=\"9\"/>",
         true,
         VT_BSTR,
         0,
         nullptr},
        {"buttonxml get of a missing page",
         {2},
         0,
         u"<get property=\"buttonxml\" page=\"2\" button=\"0\"/>",
         false,
         VT_BSTR,
         0,
         nullptr},
        {"deletepage 1 of three with page 2 active",
         {1, 2, 3},
         2,
         u"<command name=\"deletepage\" page=\"1\"/>",
         true,
         VT_EMPTY,
         0,
         [](CBluRayMenuSimple& m) {
             // Removing page 1 moves page 2 down to index 1, and the active index must follow from
             // 2 to 1 so that the same page stays active. The pages were loaded with 1, 2 and 3
             // buttons, so a count of 3 identifies the page that moved.
             EXPECT_EQ(m.GetPageCount(), 2);
             EXPECT_EQ(m.GetActivePage(), 1);
             EXPECT_EQ(m.GetPage(1)->GetButtonCount(), 3) << "the former page 2";
         }},
        {"removeall",
         {1, 2},
         0,
         u"<command name=\"removeall\"/>",
         true,
         VT_EMPTY,
         0,
         [](CBluRayMenuSimple& m) { EXPECT_EQ(m.GetPageCount(), 0); }},
        {"another root", {1}, 0, u"<query property=\"totalpages\"/>", false, VT_EMPTY, 0, nullptr},
        {"an unknown property", {1}, 0, u"<get property=\"colour\"/>", false, VT_EMPTY, 0, nullptr},
        {"malformed text", {1}, 0, u"<get property=\"totalpages\"", false, VT_EMPTY, 0, nullptr},
        {"totalpages", {1, 1, 1}, 0, u"<get property=\"totalpages\"/>", true, VT_I4, 3, nullptr},
        {"menu_width", {1}, 0, u"<get property=\"menu_width\"/>", true, VT_I4, 720, nullptr},
        {"menu_sizes",
         {1},
         0,
         u"<set property=\"menu_sizes\" width=\"1920\" height=\"1080\"/>",
         true,
         VT_EMPTY,
         0,
         [](CBluRayMenuSimple& m) { EXPECT_EQ(m.GetHeight(), 1080); }},
        {"buildxml of an empty menu", {}, -1, u"<get property=\"buildxml\"/>", false, VT_BSTR, 0, nullptr},
        {"pageimage of a missing page",
         {1},
         0,
         u"<get property=\"pageimage\" page=\"3\"/>",
         false,
         VT_UNKNOWN,
         0,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The menu is shared by the rows. Those with an empty page list skip Load and rely on this
        // call for their empty menu.
        menu_.RemoveAllPages();
        if (c.pages.size() > 0) {
            Load(c.pages);
        }
        // Sets the starting page explicitly, so that a row does not depend on which page loading
        // leaves active.
        menu_.SetActivePage(c.activePage);
        // A wrong starting page would make the row meaningless, so this ends the whole test, not
        // just the row.
        ASSERT_EQ(menu_.GetActivePage(), c.activePage);
        // Must come after Load, which runs a command with the same answer_. Only from a cleared
        // answer does VT_EMPTY afterwards mean that the command wrote nothing.
        answer_.Clear();
        EXPECT_EQ(Run(c.command), c.result);
        EXPECT_EQ(answer_.vt, c.type);
        if (c.type == VT_I4) {
            EXPECT_EQ(answer_.lVal, c.number);
        } else if (c.type == VT_BSTR) {
            // SysStringLen gives 0 for a null BSTR as well as for an empty one, so either form
            // passes.
            EXPECT_EQ(SysStringLen(answer_.bstrVal), 0u);
        } else if (c.type == VT_UNKNOWN) {
            // A failed image request still sets the type to VT_UNKNOWN, so a caller has to test
            // the pointer and not just the type.
            EXPECT_EQ(answer_.punkVal, nullptr);
        }
        if (c.check) {
            c.check(menu_);
        }
    }
}

TEST_F(MenuCommandTest, DisplayCommandsSetTheViewCorrectionAndResolution)
{
    CVisualDisplay display;
    // Starting from 1 makes the ignored value visible: 2 is answered with true but leaves 1 in
    // place, whereas 0 is taken over. The return value thus tells that the command was understood,
    // not that something changed.
    display.SetViewCorrection(1);
    EXPECT_TRUE(
        DispatchDisplayCommand(u"<set property=\"viewcorrection\" value=\"2\"/>", &display, &answer_));
    EXPECT_EQ(display.GetViewCorrection(), 1) << "2 changes nothing";
    EXPECT_TRUE(
        DispatchDisplayCommand(u"<set property=\"viewcorrection\" value=\"0\"/>", &display, &answer_));
    EXPECT_EQ(display.GetViewCorrection(), 0);
    EXPECT_TRUE(DispatchDisplayCommand(u"<set property=\"viewresolution\" width=\"640\" height=\"360\"/>",
                                       &display, &answer_));
    EXPECT_EQ(display.GetWidth(), 640);
    EXPECT_EQ(display.GetHeight(), 360);
    // The same property that can be set cannot be read through this dispatcher, and an unknown
    // property fails too. Nothing in this test fills answer_ otherwise, so VT_EMPTY at the end
    // covers all the display commands above it.
    EXPECT_FALSE(
        DispatchDisplayCommand(u"<get property=\"viewcorrection\" value=\"0\"/>", &display, &answer_));
    EXPECT_FALSE(DispatchDisplayCommand(u"<set property=\"zoom\"/>", &display, &answer_));
    EXPECT_EQ(answer_.vt, VT_EMPTY);
}

TEST_F(MenuCommandTest, PagesAndButtonsAreQueriedAndReplacedAsXml)
{
    Load({2, 1});
    ASSERT_TRUE(Run(u"<get property=\"buttonxml\" page=\"0\" button=\"1\"/>"));
    ASSERT_EQ(answer_.vt, VT_BSTR);
    // The length comes from the BSTR itself instead of a search for a terminator.
    const std::u16string buttonXml(answer_.bstrVal, SysStringLen(answer_.bstrVal));
    EXPECT_NE(buttonXml.find(u"index=\"1\""), std::u16string::npos);

    ASSERT_TRUE(
        Run(u"<set property=\"buttonxml\" page=\"0\" button=\"1\">" + std::u16string(kButton) + u"</set>"));
    // The button is still found at place 1 although its index attribute is now 7, so GetButton
    // goes by position in the page and not by index.
    EXPECT_EQ(menu_.GetPage(0)->GetButton(1)->GetIndex(), 7);
    EXPECT_EQ(menu_.GetPage(0)->GetButton(1)->GetRight(), 30);

    // Replaces the page's single button with none, which makes the change visible in the count.
    // Setting a missing page fails, unlike the query for page 9 further down, which falls back on
    // the active page.
    ASSERT_TRUE(Run(u"<set property=\"pagexml\" page=\"1\">" + Platform::Utf8ToUtf16(Page("")) + u"</set>"));
    EXPECT_EQ(menu_.GetPage(1)->GetButtonCount(), 0);
    EXPECT_FALSE(Run(u"<set property=\"pagexml\" page=\"4\">" + Platform::Utf8ToUtf16(Page("")) + u"</set>"));

    ASSERT_TRUE(Run(u"<get property=\"pagexml\" page=\"9\"/>")) << "the active page's";
    EXPECT_NE(std::u16string(answer_.bstrVal, SysStringLen(answer_.bstrVal)).find(u"<page"),
              std::u16string::npos);

    ASSERT_TRUE(Run(u"<get property=\"menu_framerate\"/>"));
    // The frame rate is answered as a double, whereas menu_width is answered as VT_I4; a caller
    // has to read the matching member of the variant.
    EXPECT_EQ(answer_.vt, VT_R8);
    EXPECT_DOUBLE_EQ(answer_.dblVal, 24.0);
    ASSERT_TRUE(Run(u"<get property=\"buildxml\"/>"));
    EXPECT_NE(std::u16string(answer_.bstrVal, SysStringLen(answer_.bstrVal)).find(u"<Menu"),
              std::u16string::npos);
}

// Follows one picture all the way: command, IUnknown in the answer, frame interface, GDI+ bitmap,
// PNG file and finally an outside tool that reads the file.
TEST_F(MenuCommandTest, APageImageIsAFrameOfTheMenusSizeThatSavesAsAValidPng)
{
    ORBELLE_REQUIRE_TOOL("pngcheck");
    Load({3});
    ASSERT_TRUE(Run(u"<get property=\"pageimage\" page=\"0\" Time=\"0.0\"/>"));
    ASSERT_EQ(answer_.vt, VT_UNKNOWN);
    ASSERT_NE(answer_.punkVal, nullptr);
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    // The query gives frame a reference of its own, so the frame stays valid when later commands
    // write to answer_.
    ASSERT_TRUE(
        SUCCEEDED(answer_.punkVal->QueryInterface(__uuidof(IQivUncompressedVideoFrame), frame.PutVoid())));
    LONG width = 0;
    LONG height = 0;
    LONG space = 0;
    frame->get_Width(&width);
    frame->get_Height(&height);
    frame->get_ColorSpace(&space);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(space, 64);

    MediaTransform transform;
    Gdiplus::Bitmap* picture = nullptr;
    ASSERT_TRUE(transform.ToBitmap(frame.Get(), &picture));
    // ToBitmap hands out a raw pointer that the caller must delete, so it is wrapped at once,
    // before an ASSERT further down can leave the test.
    std::unique_ptr<Gdiplus::Bitmap> owned(picture);
    Gdiplus::Color selected;
    // The point (20, 20) lies in button 0, which covers x 10 to 60 and y 10 to 50. Values read as
    // alpha, red, green, blue.
    owned->GetPixel(20, 20, &selected);
    EXPECT_EQ(selected.GetValue(), 0xFFE0E020u) << "the selected first button is highlighted";
    Gdiplus::Color up;
    // x 80 falls in button 1, which starts at 70.
    owned->GetPixel(80, 20, &up);
    EXPECT_EQ(up.GetValue(), 0xFF2040C0u) << "the second button's up state";
    Gdiplus::Color outside;
    // Right of the last button, which ends at x 180, and below y 50. Alpha 0 shows that the page
    // is transparent where nothing is drawn.
    owned->GetPixel(500, 400, &outside);
    EXPECT_EQ(outside.GetAlpha(), 0);

    TestSupport::ScratchFolder scratch("pageimage");
    const std::filesystem::path png = scratch.Path() / "page.png";
    CLSID encoder{};
    // The result is an index into the encoders, so 0 is a success and only a negative value fails.
    ASSERT_GE(Gdiplus::GetEncoderClsid(u"image/png", &encoder), 0);
    ASSERT_EQ(owned->Save(Platform::Utf8ToUtf16(png.string()).c_str(), &encoder), Gdiplus::Ok);
    // Reads the file independently of GDI+: the exit code tells whether the PNG is valid, and the
    // printed size shows that the 720 by 480 survived saving.
    const TestSupport::ToolResult check = TestSupport::RunTool({"pngcheck", png.string()});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_NE(check.out.find("720x480"), std::string::npos) << check.out;

    // The button picture of the over state.
    ASSERT_TRUE(Run(u"<get property=\"buttonimage\" page=\"0\" button=\"1\" state=\"over\"/>"));
    ASSERT_EQ(answer_.vt, VT_UNKNOWN);
    EXPECT_NE(answer_.punkVal, nullptr);
    // The page has three buttons, so number 5 is missing. The answer held a picture just before,
    // so the null pointer proves that a failed request replaces the old answer instead of leaving
    // it.
    EXPECT_FALSE(Run(u"<get property=\"buttonimage\" page=\"0\" button=\"5\"/>"));
    EXPECT_EQ(answer_.vt, VT_UNKNOWN);
    EXPECT_EQ(answer_.punkVal, nullptr);
}

TEST_F(MenuCommandTest, ButtonsOwnPreviewFilesBecomePreviewRecordsThatTheCommandsKeepOnDisk)
{
    (void)Application;
    TestSupport::ScratchFolder scratch("own-previews");
    const std::string own = (scratch.Path() / "own.avi").string();
    {
        // A preview file of the button's own, written beforehand.
        CBluRayMenuSimple source;
        // Uses a menu of its own, limited to this block, so that writing the file leaves menu_
        // untouched and the writer is gone before a command refers to the file.
        source.FromXml(
            MenuXml(Page(Mask(0, 10, 10, 60, 50, kPageAction, 1)), "width=\"720\" height=\"480\""));
        CreatorPreviewFile writer;
        ASSERT_TRUE(writer.WriteElementPreview(Platform::Utf8ToUtf16(own), 200, 25, 0, 0,
                                               source.GetPage(0)->GetButton(0), nullptr));
    }
    const std::string withPreview = "<button index=\"0\" type=\"mask\" drawtobackgroundupstate=\"1\">" +
                                    BluRayMenu::Rect(10, 10, 60, 50) + States("FF2040C0", "FFE0E020") +
                                    "<preview file=\"" + own + "\"/></button>";
    CShowPreviewManager preview;
    CVisualDisplay display;
    // Has to happen before the menu is loaded, because the records are expected as a result of the
    // load command itself.
    preview.Connect(true, nullptr, &menu_, &display, &cache_);
    // Does the same as Run but passes the preview manager; with Run or Load, which pass null, the
    // manager would not be told of the commands.
    const auto run = [&](const std::u16string& command) {
        return DispatchMenuCommand(command, &menu_, &factory_, &cache_, &preview, &answer_);
    };
    // Both pages name the same file and still give two records, so records are counted by button
    // and not by distinct file.
    ASSERT_TRUE(run(u"<set property=\"menuxml\">" +
                    MenuXml(Page(withPreview) + Page(withPreview), "width=\"720\" height=\"480\"") +
                    u"</set>"));
    EXPECT_EQ(preview.Records().size(), 2u) << "one record per button with its own file";

    // The button read again: its record is made again, its file stays.
    ASSERT_TRUE(run(u"<set property=\"buttonxml\" page=\"1\" button=\"0\">" +
                    Platform::Utf8ToUtf16(withPreview) + u"</set>"));
    EXPECT_EQ(preview.Records().size(), 2u);
    const std::string withoutPreview = "<button index=\"0\" type=\"mask\">" +
                                       BluRayMenu::Rect(10, 10, 60, 50) + States("FF2040C0", "FFE0E020") +
                                       "<preview file=\"\"/></button>";
    // Only the button of page 1 loses its file, so the count drops from 2 to 1 and the record of
    // page 0 remains.
    ASSERT_TRUE(run(u"<set property=\"buttonxml\" page=\"1\" button=\"0\">" +
                    Platform::Utf8ToUtf16(withoutPreview) + u"</set>"));
    EXPECT_EQ(preview.Records().size(), 1u) << "a button without its file has no record";
    EXPECT_TRUE(std::filesystem::exists(own)) << "a button's own file is never deleted";

    // Page 0 holds the one button that still has a record, so this deletes a page with a live
    // record. The removal of all pages then works on the page without one.
    ASSERT_TRUE(run(u"<command name=\"deletepage\" page=\"0\"/>"));
    ASSERT_TRUE(run(u"<command name=\"removeall\"/>"));
    EXPECT_EQ(preview.IsStarted(), 0);
    EXPECT_EQ(menu_.GetPageCount(), 0);
    // Checked again because deleting pages is another way in which the file could have been lost.
    EXPECT_TRUE(std::filesystem::exists(own));
}
