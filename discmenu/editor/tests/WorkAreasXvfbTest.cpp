// The work areas panel and the presets gallery as a user meets them, on a private X display
// driven by xdotool: a click on a work area puts the chosen picture into it and shows its
// preview, a typed title reaches the menu, a double click on a full preset applies it and a click
// on a preview-only one enables "Apply Menu Style". Screenshots of both are kept as artefacts.

#include "WorkAreasPanelSupport.h"

#include "discmenu/editor/Framemenupresets.h"
#include "discmenu/editor/SimpleMenuFactory.h"

#include "widgets/itemview/Extendedlistitemview.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubselecteditems.h"
#include "widgets/itemview/Mubstandardlistcollection.h"
#include "widgets/itemview/Mubwrappedlineview.h"

#include "platform/skin/TspSkinData.h"
#include "platform/skin/TspSkinEdit.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PngImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace WorkAreasTest;

// The input is taken as UTF-8, which is how paths arrive here from the test helpers as
// std::string.
UnicodeString Wide(const std::string& text)
{
    return UnicodeString(Platform::Utf8ToUtf16(text).c_str());
}

// Runs xdotool and pumps the event loop until done holds.
bool Drive(const std::vector<std::string>& args, const std::function<bool()>& done, int ms = 10000)
{
    // The window under test lives in this process, so xdotool runs as a child while this thread
    // pumps events; waiting for it first would leave its clicks and keys unhandled.
    const pid_t pid = TestSupport::StartXdotool(args);
    if (pid <= 0) {
        return false;
    }
    const bool reached = TestSupport::PumpUntil(done, ms);
    // The child is collected even when the condition was not reached in time, and only the
    // condition decides the result.
    TestSupport::WaitChild(pid, 10);
    return reached;
}

// Builds one xdotool command chain: move the pointer to p, in screen coordinates, then press
// button 1 the given number of times, 80 ms apart.
std::vector<std::string> ClickAt(const TPoint& p, int clicks = 1)
{
    return {"mousemove", std::to_string(p.x),    std::to_string(p.y), "click",
            "--repeat",  std::to_string(clicks), "--delay",           "80",
            "1"};
}

// The position is read at the moment of the call, so the form has to be shown and laid out before
// this is used to aim a click.
TPoint CentreOf(TControl* control)
{
    return control->ClientToScreen(TPoint(control->Width() / 2, control->Height() / 2));
}

// The form as it stands on the display, kept as an artefact.
void Shot(TForm* form, const std::string& base, const std::string& name)
{
    // The screenshot is read from the display and not from the form, so pending paint messages are
    // handled first.
    for (int i = 0; i < 5; ++i) {
        Application->ProcessMessages();
    }
    const TPoint at = form->ClientToScreen(TPoint(0, 0));
    const std::string file = base + "-" + name + ".png";
    // A client area of 820 by 150 whose corner is at 20, 20 gives "820x150+20+20".
    const std::string geometry = std::to_string(form->ClientWidth()) + "x" +
                                 std::to_string(form->ClientHeight()) + "+" + std::to_string(at.x) + "+" +
                                 std::to_string(at.y);
    // The whole root window is captured and cropped to the form; +repage drops the crop offset
    // from the saved image. A failed capture is reported but lets the test go on.
    const auto run = TestSupport::RunTool({"import", "-window", "root", "-crop", geometry, "+repage", file});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::printf("screenshot: %s\n", file.c_str());
}

// Gives the test below its own suite name, which the parent test uses to start it; rename both
// together.
class WorkAreasChild : public SimpleMenuTest::BuilderFixture
{
};

TEST_F(WorkAreasChild, UnderRealInput)
{
    // The variable is both the switch and the path prefix of the screenshots: without it the test
    // is skipped, so an ordinary run needs no display.
    const char* out = std::getenv("ORBELLE_WORK_AREAS_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of WorkAreasXvfbTest";
    }
    const std::string base(out);
    // The builder must be in place before the frame double is made, because the double keeps a raw
    // pointer to it.
    builder_ = std::make_unique<RecordingBuilder>(factory_);
    ASSERT_TRUE(builder_->Initialize());
    builder_->RebuildAll();
    FakeMenuFrame frame(builder_.get());
    TestSupport::ClipSpec still;
    still.kind = TestSupport::ClipSpec::Kind::Still;
    still.width = 160;
    still.height = 90;
    still.container = ".png";
    const UnicodeString picture = Wide(TestSupport::CachedClip(still, "area-shot"));
    ASSERT_FALSE(picture.IsEmpty());

    TForm* form = new TForm(nullptr);
    form->SetCaption(u"Work areas");
    form->SetBounds(20, 20, 820, 150);
    auto* panel = new TFrameWorkAreas(form);
    panel->SetParent(form);
    panel->SetAlign(alClient);
    std::string objects = TitleObject() + WorkAreaObject(1, 20);
    {
        // The block ends the update object's life before the form is shown and the waiting starts.
        auto_update<TFrameWorkAreas> update(panel);
        ASSERT_TRUE(builder_->ApplyPreset(Preset({1, 2}, objects), nullptr));
        ASSERT_EQ(panel->Initialize(&frame), 1);
    }
    form->Show();
    // Exposure alone is not enough: click positions come from the layout, so the panel must also
    // have taken the width of the 820 wide form.
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()) && panel->Width() > 700; }));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !panel->TimerTheamTitle->Enabled(); }, 30000));
    Shot(form, base, "one-area");

    // The objects are appended, so the second preset holds the title and all three areas. Each is
    // 160 wide and they start at 20, 220 and 420, which leaves gaps of 40.
    objects += WorkAreaObject(2, 220) + WorkAreaObject(3, 420);
    {
        auto_update<TFrameWorkAreas> update(panel);
        ASSERT_TRUE(builder_->ApplyPreset(Preset({1, 2}, objects), nullptr));
    }
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !panel->TimerTheamTitle->Enabled(); }, 30000));
    ASSERT_TRUE(AreaPanel(panel, 2)->Enabled());

    // A click on the second area opens the media dialog; the picture chosen there is shown.
    AnsweringDialogs dialogs;
    // The answer has to be queued before the click, since the double reports a cancelled dialog
    // when its list is empty.
    dialogs.answers = {picture};
    ASSERT_TRUE(Drive(ClickAt(CentreOf(AreaPreview(panel, 1))), [&] {
        return AreaPreview(panel, 1)->Picture()->Graphic() != nullptr;
    })) << "no preview after the click";
    // Comparing the whole list also checks that the dialog was opened exactly once.
    EXPECT_EQ(dialogs.titles, std::vector<UnicodeString>{u"Load Media"});
    EXPECT_FALSE(AreaAddImage(panel, 1)->Visible());

    // A title typed into the edit reaches the menu a second after the last key.
    ASSERT_TRUE(
        Drive(ClickAt(CentreOf(panel->ebTheamTitle)), [&] { return panel->ebTheamTitle->Focused(); }));
    // Ctrl+A selects the text already in the edit so that typing replaces it; otherwise the title
    // could not become exactly "Holiday". The edit must have the focus by now, hence the wait
    // above.
    ASSERT_TRUE(Drive({"key", "ctrl+a", "type", "--delay", "40", "Holiday"}, [&] {
        return builder_->GetPageTitle(0) == UnicodeString(u"Holiday");
    })) << SimpleMenuTest::Utf8(panel->ebTheamTitle->Text());
    Shot(form, base, "three-areas");
    // The form has no owner and is deleted by hand, taking the panel with it while the frame
    // double and the builder still exist.
    delete form;
}

TEST(ChildProcess, MenuPresetsUnderRealInput)
{
    const char* out = std::getenv("ORBELLE_MENU_PRESETS_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of WorkAreasXvfbTest";
    }
    const std::string base(out);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        // The inner block destroys the objects made in it before COM is closed below.
        TestSupport::ScratchFolder scratch("presets-shot");
        // TColor keeps blue in the high byte: 0xC08040 is blue C0, green 80, red 40.
        const TColor colours[] = {static_cast<TColor>(0xC08040), static_cast<TColor>(0x3060D0),
                                  static_cast<TColor>(0x40A040), static_cast<TColor>(0x8040A0)};
        const char* const names[] = {"Blue Sky", "Autumn", "Meadow", "Dusk"};
        for (int i = 0; i < 4; ++i) {
            // The folders are named "a" to "d", so item 2 of the gallery is expected to come from
            // folder "c".
            const std::string folder = scratch.File(std::string(1, char('a' + i)));
            std::filesystem::create_directories(folder);
            // The second and the fourth are previews of a style pack.
            const bool preview = i % 2 == 1;
            // A full preset has a MenuTypes child and a preview is an empty Style element. The
            // temporary stream closes at the end of the statement, so the file is complete before
            // the folder is loaded.
            std::ofstream(folder + "/Preset.xml")
                << "<Style preset_name=\"" << names[i] << "\" preset_thumbpath=\"$basepath$thumb.png\""
                << (preview ? "/>" : "><MenuTypes/></Style>");
            TBitmap picture;
            picture.SetSize(160, 90);
            picture.Canvas()->Brush()->SetColor(colours[i]);
            picture.Canvas()->FillRect(TRect(0, 0, 160, 90));
            picture.Canvas()->Brush()->SetColor(clWhite);
            picture.Canvas()->FillRect(TRect(20, 60, 140, 70));
            TPngImage png;
            png.Assign(&picture);
            png.SaveToFile(Wide(folder + "/thumb.png"));
        }

        TForm* form = new TForm(nullptr);
        form->SetCaption(u"Menu presets");
        form->SetBounds(20, 20, 360, 270);
        auto* gallery = new TFrameMenuPresets(form);
        gallery->SetParent(form);
        gallery->SetAlign(alClient);
        // A skin without entries: the tiles are laid out as the program draws them.
        TspSkinData skin(nullptr);
        // The skin is a local declared after the form, so the form has to be deleted before this
        // block ends.
        gallery->ivPresets->SetSkinData(&skin);
        gallery->ivPresets->SetSkinDataName(u"none");
        std::vector<UnicodeString> applied;
        gallery->OnPresetSelected = [&](TFrameMenuPresets*, const UnicodeString& path) {
            applied.push_back(path);
        };
        ASSERT_TRUE(gallery->Initialize());
        gallery->GetCollection()->LoadFolder(Wide(scratch.Path().string()));
        ASSERT_EQ(gallery->colPresets->GetCount(), 4);
        form->Show();
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }));

        // Item rectangles are in the coordinates of the container, which converts their centre to
        // the screen position xdotool needs.
        auto itemCentre = [&](int index) {
            TRect r = gallery->wlvPresets->GetItemRect(index);
            return gallery->conPresets->ClientToScreen(
                TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        };
        // A click on a preview selects it and enables the command; a double click on a full
        // preset applies it.
        ASSERT_TRUE(Drive(ClickAt(itemCentre(1)), [&] { return gallery->Apply1->Enabled(); }));
        Shot(form, base, "preview-selected");
        // Item 2 is "Meadow", a full preset; the handler set above records its path, which ends
        // the wait.
        ASSERT_TRUE(Drive(ClickAt(itemCentre(2), 2), [&] { return !applied.empty(); })) << "no double click";
        EXPECT_EQ(applied.back(), Wide(scratch.File("c")));
        Shot(form, base, "full-applied");
        delete form;
    }
    CoUninitialize();
}

TEST(WorkAreasXvfbTest, PanelsUnderRealInput)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const std::string folder = TestSupport::ArtifactFolder();
    // The variable names here have to match the ones the children read. Both forms fit the screen:
    // the wider one ends at 20 + 820 = 840 of 1024. The second child runs even if the first one
    // fails.
    EXPECT_EQ(TestSupport::RunChildOnXvfb("WorkAreasChild.UnderRealInput",
                                          {"ORBELLE_WORK_AREAS_CHILD=" + folder + "/work-areas-panel"},
                                          "1024x768x24", 120),
              0);
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.MenuPresetsUnderRealInput",
                                          {"ORBELLE_MENU_PRESETS_CHILD=" + folder + "/menu-presets-gallery"},
                                          "1024x768x24", 120),
              0);
}

} // namespace
