// The main window's tray and watching timer without a display of their own: the tray menu shows
// the options as the settings have them and stores what the user ticks, its items follow the
// idle, recording and paused states, the caption's tray button hides the window (to the tray
// while idle, only out of sight while recording); the watching timer pauses a take once the free
// space is at or below the format's threshold and says so, keeps the last free bytes when the
// query fails, and stops itself when no take runs.

#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/Formrecordingviewer.h"
#include "panecast/PanecastStartUp.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TFormQIVPCMainModes.h"
#include "panecast/TFormQIVPCMainRecording.h"
#include "panecast/TFormQIVPCMainTray.h"
#include "panecast/TSettings.h"
#include "panecast/tests/DialogDriver.h"
#include "panecast/tests/FakeSelection.h"
#include "panecast/tests/PointerDriver.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinTray.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int64_t MiB = 1048576;

class Tray : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application->Initialize(); }
    void SetUp() override
    {
        settings = std::make_unique<TSettings>();
        Settings = settings.get();
        SetPanecastArguments({});
        auto& hooks = MainWindowHooks();
        InstallModeHooks(hooks);
        InstallTrayHooks(hooks);
        hooks.MakeSelection = [this](TFormQIVPCMain&) {
            auto made = std::make_unique<FakeSelection>();
            selection = made.get();
            return made;
        };
        // The take as the recording runs it: pausing stops the watching timer.
        hooks.CapturePaused = [this](const TFormQIVPCMain&) { return paused; };
        hooks.PauseCapture = [this](TFormQIVPCMain& form) {
            ++pauses;
            paused = true;
            form.CtmrWatching->SetEnabled(false);
        };
        form = std::make_unique<TFormQIVPCMain>(nullptr);
        form->Show();
        selection->SetBoundsRect(TRect(100, 50, 501, 351));
    }
    void TearDown() override
    {
        form.reset();
        RecordingFreeSpace() = nullptr;
        MainWindowHooks() = PanecastMainHooks();
        Settings = nullptr;
        settings.reset();
    }
    void Record(bool on)
    {
        form->CbtnCapture->SetDown(on);
        form->SetRecordingControls(on);
        ShowTrayState(*form);
    }
    // Runs work and closes every message dialog it opens with OK; their texts.
    std::vector<UnicodeString> Dialogs(const std::function<void()>& work)
    {
        std::vector<UnicodeString> texts;
        TTimer timer(nullptr);
        timer.SetInterval(5);
        timer.SetOnTimer([&](TObject*) {
            if (TFormMessageDialog* dialog = ScreenRecTests::OpenDialog()) {
                texts.push_back(dialog->ClblText->Caption());
                dialog->SetModalResult(1);
            }
        });
        work();
        return texts;
    }

    std::unique_ptr<TSettings> settings;
    std::unique_ptr<TFormQIVPCMain> form;
    FakeSelection* selection = nullptr;
    bool paused = false;
    int pauses = 0;
};

} // namespace

// The menu shows the settings: the highlights only ticked and enabled with the cursor recorded;
// the option sub-menus only while idle.
TEST_F(Tray, ThePopupShowsTheOptionsOfTheSettings)
{
    const struct
    {
        int16_t sound, clicks, cursor, highlight, highlightClicks;
        bool recording;
        bool soundChecked, clicksChecked, cursorChecked, highlightChecked, highlightClicksChecked;
        bool highlightsEnabled;
    } cases[] = {
        {-1, 0, -1, -1, 0, false, true, false, true, true, false, true},
        {0, -1, -1, 0, -1, false, false, true, true, false, true, true},
        {0, 0, 0, -1, -1, false, false, false, false, false, false, false},
        {1, 1, 1, 1, 1, true, true, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.sound << c.clicks << c.cursor << c.highlight << c.highlightClicks << c.recording);
        Settings->GrabSound = c.sound;
        Settings->AddClicks = c.clicks;
        Settings->GrabCursor = c.cursor;
        Settings->HighlightCursor = c.highlight;
        Settings->HighlightClicks = c.highlightClicks;
        Record(c.recording);
        form->CpumTray->OnPopup(form->CpumTray);
        EXPECT_EQ(c.soundChecked, form->CpmiTraySoundAudio->Checked());
        EXPECT_EQ(c.clicksChecked, form->CpmiTraySoundClicks->Checked());
        EXPECT_EQ(c.cursorChecked, form->CpmiTrayMouseCursor->Checked());
        EXPECT_EQ(c.highlightChecked, form->CpmiTrayMouseHighlight->Checked());
        EXPECT_EQ(c.highlightClicksChecked, form->CpmiTrayMouseClicks->Checked());
        EXPECT_EQ(c.highlightsEnabled, form->CpmiTrayMouseHighlight->Enabled());
        EXPECT_EQ(c.highlightsEnabled, form->CpmiTrayMouseClicks->Enabled());
        EXPECT_EQ(!c.recording, form->CpmiTraySound->Enabled());
        EXPECT_EQ(!c.recording, form->CpmiTrayMouse->Enabled());
    }
}

// Each option item toggles its setting between -1 and 0.
TEST_F(Tray, TheOptionItemsStoreTheirTicks)
{
    const struct
    {
        TMenuItem* TFormQIVPCMain::*item;
        int16_t TSettings::*setting;
    } items[] = {
        {&TFormQIVPCMain::CpmiTraySoundAudio, &TSettings::GrabSound},
        {&TFormQIVPCMain::CpmiTraySoundClicks, &TSettings::AddClicks},
        {&TFormQIVPCMain::CpmiTrayMouseCursor, &TSettings::GrabCursor},
        {&TFormQIVPCMain::CpmiTrayMouseHighlight, &TSettings::HighlightCursor},
        {&TFormQIVPCMain::CpmiTrayMouseClicks, &TSettings::HighlightClicks},
    };
    Settings->GrabCursor = -1;
    form->CpumTray->OnPopup(form->CpumTray);
    for (const auto& i : items) {
        TMenuItem* item = (*form).*(i.item);
        SCOPED_TRACE(item->Name().ToUtf8());
        const bool was = item->Checked();
        item->Click();
        EXPECT_EQ(was ? 0 : -1, (*Settings).*(i.setting));
        item->Click();
        EXPECT_EQ(was ? -1 : 0, (*Settings).*(i.setting));
    }
}

// The items and the icon's cycling follow the take: idle, recording, paused.
TEST_F(Tray, TheItemsFollowTheTake)
{
    struct Items
    {
        bool show, start, pause, resume, stop, cycling;
        bool operator==(const Items&) const = default;
    };
    const auto shown = [this] {
        return Items{form->CpmiTrayShow->Visible(),  form->CpmiTrayStart->Visible(),
                     form->CpmiTrayPause->Visible(), form->CpmiTrayContinue->Visible(),
                     form->CpmiTrayStop->Visible(),  form->CicnTray->Animated()};
    };
    EXPECT_EQ((Items{false, true, false, false, false, false}), shown()) << "at load";
    Record(true);
    EXPECT_EQ((Items{true, false, true, false, true, true}), shown()) << "recording";
    EXPECT_FALSE(form->CpmiTrayShow->Enabled()) << "the window is on the screen";
    paused = true;
    ShowTrayState(*form);
    EXPECT_EQ((Items{true, false, false, true, true, false}), shown()) << "paused";
    EXPECT_EQ(0, form->CicnTray->IconIndex()) << "the first picture while paused";
    paused = false;
    Record(false);
    EXPECT_EQ((Items{false, true, false, false, false, false}), shown()) << "stopped";
}

// The caption's tray button: idle, the window goes to the tray (the selection with it) and the
// tray menu brings it back; recording, it only leaves the screen, "Show" brings it back.
TEST_F(Tray, TheTrayButtonHidesTheWindow)
{
    CsknFormMouseUpEvent(*form, u"closebutton");
    EXPECT_TRUE(form->Visible()) << "other caption buttons are not handled here";
    CsknFormMouseUpEvent(*form, u"traybutton");
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(form->FHiddenToTray);
    EXPECT_EQ(smNone, selection->Mode());
    form->CpumTray->OnPopup(form->CpumTray);
    EXPECT_TRUE(form->Visible()) << "the idle window comes back when the tray menu opens";
    EXPECT_FALSE(form->FHiddenToTray);
    EXPECT_EQ(smArea, selection->Mode());

    Record(true);
    CpmiSystemMinClick(*form);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->FHiddenToTray) << "a running take keeps its selection";
    EXPECT_TRUE(form->CpmiTrayShow->Enabled());
    form->CpumTray->OnPopup(form->CpumTray);
    EXPECT_FALSE(form->Visible()) << "the tray menu leaves a recording window hidden";
    form->CpmiTrayShow->Click();
    EXPECT_TRUE(form->Visible());
    EXPECT_FALSE(form->CpmiTrayShow->Enabled());
}

// The capture button shows its second picture under the mouse while it is enabled, its first
// otherwise.
TEST_F(Tray, TheCaptureButtonLightsUpUnderTheMouse)
{
    const auto centre = [this] {
        TBitmap* glyph = form->CbtnCapture->Glyph();
        return glyph->Canvas()->Pixels(glyph->Width() / 2, glyph->Height() / 2);
    };
    TBitmap normal, hot;
    ASSERT_TRUE(form->CimlCapture->GetBitmap(0, &normal));
    ASSERT_TRUE(form->CimlCapture->GetBitmap(1, &hot));
    const TColor normalColour = normal.Canvas()->Pixels(8, 8), hotColour = hot.Canvas()->Pixels(8, 8);
    ASSERT_NE(normalColour, hotColour);
    EXPECT_EQ(normalColour, centre()) << "at load";
    form->CbtnCapture->OnMouseEnter(form->CbtnCapture);
    EXPECT_EQ(hotColour, centre());
    form->CbtnCapture->OnMouseLeave(form->CbtnCapture);
    EXPECT_EQ(normalColour, centre());
    Record(true);
    form->CbtnCapture->OnMouseEnter(form->CbtnCapture);
    EXPECT_EQ(normalColour, centre()) << "disabled while recording";
}

// At or below the threshold (1 MiB, 20 MiB for lossless) the take pauses and the user is told
// with the drive's name; above it nothing happens. Once paused the timer stays off.
TEST_F(Tray, TheWatchingTimerPausesATakeShortOfRoom)
{
    const struct
    {
        int format;
        int64_t free;
        bool pauses;
    } cases[] = {
        {0, MiB, true},      {1, MiB, true},      {0, MiB + 1, false},      {1, MiB + 1, false},
        {2, 10 * MiB, true}, {2, 20 * MiB, true}, {2, 20 * MiB + 1, false},
    };
    Record(true);
    form->FCaptureRoot = u"/media/takes/";
    const UnicodeString told = SafeFormat(form->msgFreeDiskSpace, UnicodeString(u"/media/takes"));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.free << " bytes");
        Settings->Format = c.format;
        paused = false;
        pauses = 0;
        std::vector<UnicodeString> asked;
        RecordingFreeSpace() = [&](const UnicodeString& root) {
            asked.push_back(root);
            return c.free;
        };
        form->CtmrWatching->SetEnabled(true);
        const std::vector<UnicodeString> texts =
            Dialogs([&] { form->CtmrWatching->OnTimer(form->CtmrWatching); });
        EXPECT_EQ(std::vector<UnicodeString>{u"/media/takes/"}, asked);
        EXPECT_EQ(c.free, form->FFreeBytes);
        EXPECT_EQ(c.pauses ? 1 : 0, pauses);
        EXPECT_EQ(c.pauses ? std::vector<UnicodeString>{told} : std::vector<UnicodeString>{}, texts);
        EXPECT_EQ(!c.pauses, form->CtmrWatching->Enabled());
    }
}

// A failed query keeps the last free bytes; a paused take is only told again; without a take the
// timer stops itself.
TEST_F(Tray, TheWatchingTimerKeepsTheLastFreeBytesAndStopsWithoutATake)
{
    Record(true);
    form->FFreeBytes = 5 * MiB;
    RecordingFreeSpace() = [](const UnicodeString&) { return int64_t(-1); };
    EXPECT_TRUE(HasEnoughFreeSpace(*form));
    EXPECT_EQ(5 * MiB, form->FFreeBytes);
    form->FFreeBytes = MiB;
    EXPECT_FALSE(HasEnoughFreeSpace(*form));

    paused = true;
    form->CtmrWatching->SetEnabled(true);
    const auto texts = Dialogs([&] { form->CtmrWatching->OnTimer(form->CtmrWatching); });
    EXPECT_EQ(1u, texts.size());
    EXPECT_EQ(0, pauses) << "already paused";

    Record(false);
    form->CtmrWatching->SetEnabled(true);
    RecordingFreeSpace() = [](const UnicodeString&) -> int64_t {
        ADD_FAILURE() << "no query without a take";
        return 0;
    };
    form->CtmrWatching->OnTimer(form->CtmrWatching);
    EXPECT_FALSE(form->CtmrWatching->Enabled());
}

// The real timer, once a second: the space runs out while the take runs.
TEST_F(Tray, TheWatchingTimerTicksWhileATakeRuns)
{
    EXPECT_FALSE(form->CtmrWatching->Enabled()) << "off at load";
    EXPECT_EQ(1000u, form->CtmrWatching->Interval());
    Record(true);
    RecordingFreeSpace() = [](const UnicodeString&) { return MiB; };
    form->CtmrWatching->SetEnabled(true);
    const auto texts =
        Dialogs([&] { EXPECT_TRUE(TestSupport::PumpUntil([&] { return pauses == 1; }, 10000)); });
    EXPECT_EQ(1u, texts.size());
    EXPECT_EQ(1, pauses);
    EXPECT_FALSE(form->CtmrWatching->Enabled());
}

namespace {

namespace fs = std::filesystem;
using ScreenRecTests::N;

constexpr const char* kTrayChild = "ORBELLE_PANECAST_TRAY_CHILD";
// The tray icon's background colour as ImageMagick writes it, in 8 or 16 bits a channel.
constexpr const char* kTrayPixels[] = {"#182858 ", "#181828285858"};

// The centre of the tray icon's pixels in the tray host's strip, when it shows.
bool FindTrayIcon(TPoint& at)
{
    const auto pixels = TestSupport::RunTool({"import", "-window", "root", "-crop", "200x40+0+0", "txt:-"});
    long sx = 0, sy = 0, n = 0;
    std::istringstream lines(pixels.out);
    for (std::string line; std::getline(lines, line);) {
        int x = 0, y = 0;
        const bool icon =
            line.find(kTrayPixels[0]) != std::string::npos || line.find(kTrayPixels[1]) != std::string::npos;
        if (icon && std::sscanf(line.c_str(), "%d,%d:", &x, &y) == 2) {
            sx += x;
            sy += y;
            ++n;
        }
    }
    if (n < 20) {
        return false;
    }
    at = TPoint(static_cast<int>(sx / n), static_cast<int>(sy / n));
    return true;
}

// Whether the tray menu shows below the tray host's strip (the desktop there is black).
bool TrayMenuShown()
{
    const auto pixels = TestSupport::RunTool({"import", "-window", "root", "-crop", "100x60+10+40", "txt:-"});
    std::istringstream lines(pixels.out);
    int painted = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(": (") != std::string::npos && line.find("#000000") == std::string::npos) {
            ++painted;
        }
    }
    return painted > 3000;
}

} // namespace

// Under a tray host the test starts, the tray icon's menu (opened with a right click, its items
// chosen with the keys) starts a take, pauses it, continues it and stops it; the take is saved
// from the viewer and read back.
TEST(TrayXvfbChild, TheTrayMenuStartsPausesAndStopsATake)
{
    if (std::getenv(kTrayChild) == nullptr) {
        GTEST_SKIP() << "runs only as the child of TrayXvfbTest";
    }
    ORBELLE_REQUIRE_TOOL("trayer");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("ffprobe");
    Application->Initialize();
    TestSupport::ScratchFolder scratch("traytake");
    const pid_t tray =
        TestSupport::StartProcess(TestSupport::FindProgram("trayer"),
                                  {"trayer", "--edge", "top", "--align", "left", "--widthtype", "pixel",
                                   "--width", "120", "--heighttype", "pixel", "--height", "32"});
    ASSERT_GT(tray, 0);
    ASSERT_TRUE(TestSupport::PumpUntil([] { return TrayAvailable(); }, 15000))
        << "trayer did not take the tray";
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const fs::path saved = scratch.Path() / "videos" / "tray.avi";
    fs::create_directories(saved.parent_path());
    {
        TSettings settings;
        Settings = &settings;
        settings.TempDir = UnicodeString((scratch.Path() / "temp").string());
        fs::create_directories(scratch.Path() / "temp");
        settings.Format = 1;
        settings.Quality = 1;
        settings.GrabSound = 0;
        settings.AddClicks = 0;
        settings.GrabCursor = 0;
        TDataModuleQIVPCCommon common;
        common.ProfileFolder =
            UnicodeString((fs::path(PANECAST_PATH).parent_path() / "profiles").string() + "/");
        DataModuleQIVPCCommon = &common;
        SetPanecastArguments({});
        auto& hooks = MainWindowHooks();
        InstallModeHooks(hooks);
        InstallTrayHooks(hooks);
        InstallRecordingHooks(hooks);
        {
            TFormQIVPCMain form(nullptr);
            Application->SetMainForm(&form);
            form.Show();
            form.SetBounds(300, 768 - form.Height() - 10, form.Width(), form.Height());
            form.Selection()->SetBoundsRect(TRect(300, 200, 501, 351));
            ASSERT_TRUE(form.CicnTray->InTray());
            TPoint icon;
            ASSERT_TRUE(TestSupport::PumpUntil([&] { return FindTrayIcon(icon); }, 15000)) << "no tray icon";

            // The menu is driven from a timer inside its own loop: once it shows, the screenshot,
            // then the keys. The timer also answers the start dialog and saves from the viewer.
            bool opened = false;
            int menus = 0;
            pid_t typing = -1;
            bool viewerSeen = false;
            std::vector<std::string> told;
            std::vector<std::string> keys;
            std::string shot;
            const TNotifyEvent popup = form.CpumTray->OnPopup;
            form.CpumTray->OnPopup = [&](TObject* sender) {
                popup(sender);
                opened = true;
            };
            ScreenRecTests::ChosenName host(UnicodeString(saved.string()));
            Platform::TDialogHost* previous = Platform::SetDialogHost(&host);
            TTimer driver(nullptr);
            driver.SetInterval(50);
            driver.SetOnTimer([&](TObject*) {
                if (TFormMessageDialog* dialog = ScreenRecTests::OpenDialog()) {
                    told.push_back(dialog->ClblText->Caption().ToUtf8());
                    dialog->SetModalResult(1);
                    return;
                }
                TFormQIVPCViewer* viewer = FormQIVPCViewer;
                viewerSeen = viewerSeen || viewer != nullptr;
                if (viewer != nullptr && viewer->Visible() && viewer->CbtnSave->Enabled() &&
                    !viewer->Busy()) {
                    viewer->CbtnSave->OnClick(viewer->CbtnSave);
                    return;
                }
                if (!opened || !TrayMenuShown()) {
                    return;
                }
                opened = false;
                ++menus;
                if (!shot.empty()) {
                    TestSupport::KeepScreenshot(shot);
                }
                std::vector<std::string> args{"key", "--delay", "100"};
                args.insert(args.end(), keys.begin(), keys.end());
                typing = TestSupport::StartXdotool(args);
            });
            const auto choose = [&](std::vector<std::string> downs, std::string screenshot,
                                    const std::function<bool()>& done) {
                keys = std::move(downs);
                keys.push_back("Return");
                shot = std::move(screenshot);
                // The keys of the last menu are all sent first; a right click the closing menu
                // swallowed is made again.
                if (typing > 0) {
                    TestSupport::WaitChild(typing, 10);
                    typing = -1;
                }
                const int shown = menus;
                for (int attempt = 0; attempt < 3 && menus == shown; ++attempt) {
                    ScreenRecTests::Drive(
                        {"mousemove", N(icon.x), N(icon.y), "click", "3"}, [&] { return menus > shown; },
                        5000);
                }
                return TestSupport::PumpUntil(done, 60000);
            };

            // Idle: "Start Capture" is the first item.
            ASSERT_TRUE(choose({"Down"}, "tray-menu-idle.png", [&] { return form.Recording(); }));
            EXPECT_FALSE(CapturePaused());
            EXPECT_TRUE(form.CicnTray->Animated()) << "the icon cycles while recording";
            auto* output = static_cast<IQivVideoFileTemplate*>(common.CvidFile().DefaultInterface());
            ASSERT_TRUE(TestSupport::PumpUntil(
                [&] {
                    DOUBLE end = 0;
                    output->get_videoCurrentTime(&end);
                    return end >= 1000.0;
                },
                60000));
            // Out of sight while recording: "Show", "Pause Capture", "Stop Capture".
            CsknFormMouseUpEvent(form, u"traybutton");
            ASSERT_FALSE(form.Visible());
            ASSERT_TRUE(choose({"Down", "Down"}, "tray-menu-recording.png", [&] { return CapturePaused(); }));
            EXPECT_FALSE(form.CicnTray->Animated());
            EXPECT_TRUE(form.CpmiTrayContinue->Visible());
            ASSERT_TRUE(choose({"Down", "Down"}, "", [&] { return !CapturePaused(); }))
                << menus << " menus; told: " << testing::PrintToString(told);
            EXPECT_TRUE(form.CicnTray->Animated());
            ASSERT_TRUE(choose({"Down", "Down", "Down"}, "", [&] { return !form.FSavedFiles.empty(); }))
                << menus << " menus; viewer " << viewerSeen << "; recording " << form.Recording()
                << "; told: " << testing::PrintToString(told);
            driver.SetEnabled(false);
            Platform::SetDialogHost(previous);
            EXPECT_FALSE(form.Recording());
            EXPECT_TRUE(form.CpmiTrayStart->Visible());
            EXPECT_FALSE(form.CpmiTrayStop->Visible());
            Application->SetMainForm(nullptr);
        }
        MainWindowHooks() = PanecastMainHooks();
        DataModuleQIVPCCommon = nullptr;
        Settings = nullptr;
    }
    CoUninitialize();
    kill(tray, SIGTERM);
    TestSupport::WaitChild(tray, 10);

    ASSERT_TRUE(fs::exists(saved));
    const auto probe =
        TestSupport::RunTool({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                              "stream=codec_name,width,height", "-of", "csv=p=0", saved.string()});
    EXPECT_EQ("mjpeg,202,152", probe.out.substr(0, probe.out.find_last_not_of("\n") + 1)) << probe.err;
    TestSupport::KeepArtifact(saved.string(), "tray-take.avi");
}

TEST(TrayXvfbTest, TheTrayMenuStartsPausesAndStopsATake)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(0, TestSupport::RunChildOnXvfb("TrayXvfbChild.TheTrayMenuStartsPausesAndStopsATake",
                                             {std::string(kTrayChild) + "=1"}, "1024x768x24", 240, 330));
}
