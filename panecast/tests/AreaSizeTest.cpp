// The area-size panel: preset captions read as sizes, the display scaling factor from the desktop
// metrics; and on a private 1920 x 1080 display the panel opened and folded, the presets that do
// not fit hidden, the preset of the selection's size checked, a preset chosen from the menu with
// the keyboard, sizes typed into the fields with xdotool (kept within the desktop, the selection
// following when the field is left or Enter is pressed) and the spin buttons making odd sizes even.

#include "panecast/PanecastStartUp.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TFormQIVPCMainAreaSize.h"
#include "panecast/TFormQIVPCMainModes.h"
#include "panecast/TFormQIVPCMainTray.h"
#include "panecast/TSettings.h"
#include "panecast/tests/FakeSelection.h"
#include "panecast/tests/PointerDriver.h"

#include "foundation/QivRegistry.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/ScreenScale.h"
#include "platform/win/WinRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace {

using ScreenRecTests::N;

constexpr const char* kChild = "ORBELLE_AREA_SIZE_CHILD";

} // namespace

TEST(AreaSizeCaptions, TheSizeStandsBeforeTheFirstComma)
{
    const struct
    {
        const char16_t* caption;
        bool parses;
        int width, height;
    } cases[] = {
        {u"854x480, 16:9", true, 854, 480},
        {u"1360x768", true, 1360, 768},
        {u"640x480, 4:3, old", true, 640, 480},
        {u"Custom...", false, 0, 0},
        {u"0x240", false, 0, 0},
        {u"320x", false, 0, 0},
        {u"x240, 4:3", false, 0, 0},
        {u"-320x240", false, 0, 0},
        {u"640x480x2", false, 0, 0},
        {u"64ax480", false, 0, 0},
        {u"", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(UnicodeString(c.caption).ToUtf8());
        int w = -7, h = -7;
        EXPECT_EQ(c.parses, ParseAreaSizeCaption(c.caption, w, h));
        if (c.parses) {
            EXPECT_EQ(c.width, w);
            EXPECT_EQ(c.height, h);
        } else {
            EXPECT_EQ(-7, w) << "left alone";
        }
    }
}

// "AppliedDPI" over 96 unless the desktop manager's "UseDpiScaling" is stored as false under an
// existing "DWM" key; always 1 on older systems.
TEST(AreaSizeDpiScale, TheDesktopMetricsAndTheDesktopManagersSwitch)
{
    const struct
    {
        int applied; // 0: no value
        bool dwmKey;
        int useScaling; // -1: no value
        bool vista;
        double factor;
    } cases[] = {
        {0, false, -1, true, 1.0},    {96, false, -1, true, 1.0},  {72, false, -1, true, 1.0},
        {120, false, -1, true, 1.25}, {144, false, -1, true, 1.5}, {120, true, -1, true, 1.25},
        {120, true, 0, true, 1.0},    {120, true, 1, true, 1.25},  {120, true, 0, false, 1.0},
        {144, false, -1, false, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.applied << " " << c.dwmKey << " " << c.useScaling << " " << c.vista);
        QivRegistry desktop(HKEY_CURRENT_USER, u"Control Panel\\Desktop");
        desktop.DeleteKey(u"WindowMetrics");
        QivRegistry windows(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows");
        windows.DeleteKey(u"DWM");
        if (c.applied != 0) {
            QivRegistry(HKEY_CURRENT_USER, u"Control Panel\\Desktop\\WindowMetrics")
                .WriteInteger(u"AppliedDPI", c.applied);
        }
        if (c.dwmKey) {
            QivRegistry dwm(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\DWM");
            if (c.useScaling >= 0) {
                dwm.WriteInteger(u"UseDpiScaling", c.useScaling);
            } else {
                dwm.WriteString(u"Composition", u"1");
            }
        }
        EXPECT_DOUBLE_EQ(c.factor, GetDpiScale(c.vista));
    }
}

namespace {

class AreaSizeWindow
{
public:
    AreaSizeWindow()
    {
        Settings = &settings;
        settings.EnableAreaPanel = true;
        settings.ShowAreaPanel = true;
        SetPanecastArguments({});
        auto& hooks = MainWindowHooks();
        InstallModeHooks(hooks);
        InstallTrayHooks(hooks);
        InstallAreaSizeHooks(hooks);
        hooks.MakeSelection = [this](TFormQIVPCMain&) {
            auto made = std::make_unique<FakeSelection>();
            selection = made.get();
            return made;
        };
        form = std::make_unique<TFormQIVPCMain>(nullptr);
        form->Show();
    }
    ~AreaSizeWindow()
    {
        form.reset();
        MainWindowHooks() = PanecastMainHooks();
        Settings = nullptr;
    }
    // The middle of a field of the area panel on the screen.
    TPoint Middle(TControl* field) const
    {
        return form->ClientToScreen(TPoint(form->CpnlArea->Left() + field->Left() + field->Width() / 2,
                                           form->CpnlArea->Top() + field->Top() + field->Height() / 2));
    }

    TSettings settings;
    FakeSelection* selection = nullptr;
    std::unique_ptr<TFormQIVPCMain> form;
};

// The number of the process's windows on the screen.
int VisibleWindows()
{
    const auto found = TestSupport::RunTool(
        {"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(getpid()), "--name", ".*"});
    std::istringstream lines(found.out);
    int n = 0;
    for (std::string line; std::getline(lines, line);) {
        n += line.empty() ? 0 : 1;
    }
    return n;
}

#define SKIP_UNLESS_CHILD()                                                                                  \
    if (!std::getenv(kChild)) {                                                                              \
        GTEST_SKIP() << "runs only as the child of AreaSizeXvfbTest";                                        \
    }

} // namespace

TEST(AreaSizeXvfbChild, PresetsAndTypedSizesOnA1920By1080Desktop)
{
    SKIP_UNLESS_CHILD();
    ORBELLE_REQUIRE_TOOL("xdotool");
    Application->Initialize();
    AreaSizeWindow w;
    TFormQIVPCMain& form = *w.form;
    ASSERT_EQ(TRect(0, 0, 1920, 1080), Screen->DesktopRect());

    // The presets larger than the desktop are hidden and disabled; 1920x1080 stays.
    for (int i = 0; i < form.CpumAreaSize->Items()->Count(); ++i) {
        TMenuItem* item = form.CpumAreaSize->Items()->Items(i);
        const bool fits = item->Caption() != u"2560x1440, 16:9" && item->Caption() != u"3840x2160, 16:9";
        EXPECT_EQ(fits, item->Visible()) << item->Caption().ToUtf8();
        EXPECT_EQ(fits, item->Enabled()) << item->Caption().ToUtf8();
    }

    // Shown at the first show as the settings keep it; folded, and opened again below the
    // buttons (the window moving up from the screen's bottom edge).
    ASSERT_TRUE(form.CbtnSelectArea->Down());
    const auto panel = [&](int height, bool area, bool wanted) {
        EXPECT_EQ(height, form.ClientHeight());
        EXPECT_EQ(area, form.CpnlArea->Visible());
        EXPECT_EQ(!area, form.CpnlDraw->Visible());
        EXPECT_EQ(wanted, form.FAreaPanelWanted);
    };
    panel(99, true, true);
    ToggleAreaPanel(form);
    panel(64, false, false);
    form.SetTop(1080 - form.Height() + 20);
    ToggleAreaPanel(form);
    panel(99, true, true);
    EXPECT_EQ(1080, form.Top() + form.Height()) << "moved up to fit";
    form.SetTop(600);

    // The selection's size checks its preset and shows it on the button; a size without one checks
    // "Custom...".
    const struct
    {
        TRect area;
        const char16_t* preset;
    } sizes[] = {
        {TRect(100, 100, 954, 580), u"854x480, 16:9"},
        {TRect(100, 100, 955, 580), u"Custom..."},
        {TRect(1000, 0, 1640, 480), u"640x480, 4:3"},
    };
    for (const auto& s : sizes) {
        w.selection->SetBoundsRect(s.area);
        EXPECT_EQ(UnicodeString(s.preset), form.CbtnAreaSize->Caption());
        EXPECT_TRUE(form.CpumAreaSize->Items()->Find(s.preset)->Checked())
            << UnicodeString(s.preset).ToUtf8();
        EXPECT_EQ(s.area, w.selection->rect) << "checking a preset applies nothing";
    }

    // A preset chosen from the menu (opened with the mouse, chosen with the keys) sizes the fields
    // and the selection, moved back to stay on the desktop.
    w.selection->SetBoundsRect(TRect(1500, 700, 1600, 800));
    bool opened = false;
    form.CpumAreaSize->OnPopup = [&](TObject*) { opened = true; };
    int before = VisibleWindows();
    bool shot = false;
    TTimer driver(nullptr);
    driver.SetInterval(50);
    int ticks = 0;
    driver.SetOnTimer([&](TObject*) {
        if (opened && ++ticks > 400) {
            // A menu that never took the keys is closed, so that the fault never hangs the test.
            form.CpumAreaSize->CloseMenu();
        }
        if (!opened || shot || VisibleWindows() <= before) {
            return;
        }
        shot = true;
        TestSupport::KeepScreenshot("area-size-presets.png");
        // "Custom..." first, then the sizes: the seventh is 854x480.
        std::vector<std::string> keys{"key", "--delay", "80"};
        for (int i = 0; i < 7; ++i) {
            keys.push_back("Down");
        }
        keys.push_back("Return");
        TestSupport::StartXdotool(keys);
    });
    const TPoint button = w.Middle(form.CbtnAreaSize);
    EXPECT_TRUE(ScreenRecTests::Drive(
        {"mousemove", N(button.x), N(button.y), "mousedown", "1"},
        [&] { return form.CbtnAreaSize->Caption() == u"854x480, 16:9"; }, 20000))
        << form.CbtnAreaSize->Caption().ToUtf8();
    EXPECT_TRUE(ScreenRecTests::Drive({"mouseup", "1"}, [&] { return VisibleWindows() == before; }))
        << "the menu closed";
    EXPECT_TRUE(shot);
    EXPECT_EQ(854, form.CedtAreaWidth->Value());
    EXPECT_EQ(480, form.CedtAreaHeight->Value());
    EXPECT_EQ(TRect(1066, 600, 1920, 1080), w.selection->rect);

    // Typed: 1000 from a left edge of 1200 becomes 720 at once, the selection follows on leaving
    // the field; a height typed past the bottom becomes the room left (even) and applies on Enter.
    w.selection->SetBoundsRect(TRect(1200, 100, 1500, 400));
    const TPoint width = w.Middle(form.CedtAreaWidth);
    EXPECT_TRUE(ScreenRecTests::Drive(
        {"mousemove", N(width.x), N(width.y), "click", "1", "key", "ctrl+a", "type", "--delay", "60", "1000"},
        [&] { return form.CedtAreaWidth->Edit()->Text() == u"720"; }))
        << form.CedtAreaWidth->Edit()->Text().ToUtf8();
    EXPECT_EQ(2, form.CedtAreaWidth->Tag()) << "typing";
    EXPECT_EQ(TRect(1200, 100, 1500, 400), w.selection->rect) << "not while typing";
    const TPoint height = w.Middle(form.CedtAreaHeight);
    EXPECT_TRUE(ScreenRecTests::Drive({"mousemove", N(height.x), N(height.y), "click", "1"}, [&] {
        return w.selection->rect.right == 1920;
    })) << testing::PrintToString(w.selection->rect);
    EXPECT_EQ(0, form.CedtAreaWidth->Tag());
    EXPECT_EQ(TRect(1200, 100, 1920, 400), w.selection->rect);
    EXPECT_TRUE(ScreenRecTests::Drive({"key", "ctrl+a", "type", "--delay", "60", "1000"}, [&] {
        return form.CedtAreaHeight->Edit()->Text() == u"980";
    })) << form.CedtAreaHeight->Edit()->Text().ToUtf8();
    EXPECT_TRUE(ScreenRecTests::Drive({"key", "Return"}, [&] { return w.selection->rect.bottom == 1080; }));
    EXPECT_EQ(TRect(1200, 100, 1920, 1080), w.selection->rect);

    // The spin buttons: an odd side moves to the next even one in the button's direction, an
    // even one by 2; at the desktop's edge the selection moves back to make room.
    const struct
    {
        TRect area;
        bool up;
        TRect expected;
    } steps[] = {
        {TRect(100, 100, 501, 300), true, TRect(100, 100, 502, 300)},
        {TRect(100, 100, 501, 300), false, TRect(100, 100, 500, 300)},
        {TRect(100, 100, 500, 300), true, TRect(100, 100, 502, 300)},
        {TRect(1880, 100, 1920, 300), true, TRect(1878, 100, 1920, 300)},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::PrintToString(s.area) + (s.up ? " up" : " down"));
        form.CedtAreaWidth->SetTag(0);
        w.selection->SetBoundsRect(s.area);
        ASSERT_EQ(s.area.Width(), form.CedtAreaWidth->Value());
        form.CedtAreaWidth->Buttons()->Press(s.up ? btNext : btPrev);
        EXPECT_EQ(s.expected, w.selection->rect);
        EXPECT_EQ(s.expected.Width(), form.CedtAreaWidth->Value());
    }
}

// At a device-pixel ratio of 2 (QT_SCALE_FACTOR=2, as Xft.dpi 192 gives it) the fields and the
// presets count the screen's physical pixels, as the recording does: the selection's size reads
// twice its size in the windows' pixels, and what the user chooses or types is physical pixels.
TEST(AreaSizeScaled, TheFieldsAndPresetsCountPhysicalPixels)
{
    // Read once, when the application is made.
    ::setenv("QT_SCALE_FACTOR", "2", 1);
    Application->Initialize();
    if (Platform::ScreenPixelRatio() != 2.0) {
        GTEST_SKIP() << "the application was made before this test";
    }
    AreaSizeWindow w;
    TFormQIVPCMain& form = *w.form;
    const TRect desktop = Screen->DesktopRect();
    EXPECT_EQ(2 * desktop.Width(), form.CedtAreaWidth->MaxValue());
    EXPECT_EQ(2 * desktop.Height(), form.CedtAreaHeight->MaxValue());

    // The presets that fit the desktop's physical pixels stay.
    for (int i = 0; i < form.CpumAreaSize->Items()->Count(); ++i) {
        TMenuItem* item = form.CpumAreaSize->Items()->Items(i);
        int pw = 0, ph = 0;
        if (ParseAreaSizeCaption(item->Caption(), pw, ph)) {
            EXPECT_EQ(pw <= 2 * desktop.Width() && ph <= 2 * desktop.Height(), item->Visible())
                << item->Caption().ToUtf8();
        }
    }

    // The selection's size copied into the fields: 160 x 120 of the windows' pixels is 320 x 240.
    w.selection->SetBoundsRect(TRect(10, 20, 170, 140));
    EXPECT_EQ(320, form.CedtAreaWidth->Value());
    EXPECT_EQ(240, form.CedtAreaHeight->Value());
    EXPECT_EQ(UnicodeString(u"320x240, 4:3"), form.CbtnAreaSize->Caption());
    w.selection->SetBoundsRect(TRect(10, 20, 319, 140)); // 618 physical pixels
    EXPECT_EQ(618, form.CedtAreaWidth->Value());

    // A preset chosen sizes the selection to half its numbers.
    w.selection->SetBoundsRect(TRect(10, 20, 100, 100));
    MenuItemSizeClick(form, form.CpumAreaSize->Items()->Find(u"320x240, 4:3"));
    EXPECT_EQ(TRect(10, 20, 170, 140), w.selection->rect);

    // Typed: the value is physical, kept within the desktop's physical room from the selection's
    // edge; on leaving the field the selection takes half of it.
    TspSkinSpinEdit* width = form.CedtAreaWidth;
    CedtAreaEditEnter(form, true);
    width->Edit()->SetText(u"100");
    CedtAreaEditExit(form, true);
    EXPECT_EQ(TRect(10, 20, 60, 140), w.selection->rect);
    CedtAreaEditEnter(form, true);
    width->Edit()->SetText(u"30000");
    const int room = 2 * (desktop.right - 10);
    EXPECT_EQ(room - room % 2, width->Value());
    CedtAreaEditExit(form, true);
    EXPECT_EQ(desktop.right - (room % 2 != 0 ? 1 : 0), w.selection->rect.right);
}

TEST(AreaSizeXvfbTest, PresetsAndTypedSizesOnA1920By1080Desktop)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(0, TestSupport::RunChildOnXvfb("AreaSizeXvfbChild.PresetsAndTypedSizesOnA1920By1080Desktop",
                                             {std::string(kChild) + "=1"}, "1920x1080x24", 150, 200));
}
