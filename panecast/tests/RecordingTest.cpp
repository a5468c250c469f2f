// A take on the screen grabber: the rectangle made even and kept on the desktop, the display
// scale, the marker hot spots and colours as the grabber takes them; the free space a start
// needs (a lossless take refused on 150 MB asking for 51 megabytes, FLV and MJPEG reaching the
// start dialog, whose Cancel leaves no file); and under a private X display with a private sound
// server a region over a window that changes colour every frame, recorded with sound through the
// main window's hooks and saved from the viewer into a folder, read back with ffprobe and ffmpeg.

#include "panecast/CaptureFreeSpace.h"
#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/Formrecordingviewer.h"
#include "panecast/PanecastStartUp.h"
#include "panecast/SelectionController.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TFormQIVPCMainRecording.h"
#include "panecast/TFormQIVPCMainTray.h"
#include "panecast/TSettings.h"
#include "panecast/tests/DialogDriver.h"
#include "panecast/tests/TakeChecks.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/WinString.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/SoundServer.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WaitFor.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ScreenRecTests::OpenDialog;

constexpr int64_t MB = 1048576;
constexpr const char* kChild = "ORBELLE_PANECAST_RECORDING_CHILD";

fs::path ProfileFolder()
{
    return fs::path(PANECAST_PATH).parent_path() / "profiles";
}

} // namespace

TEST(RecordingGeometry, TheCaptureRectangleIsEvenAndOnTheDesktop)
{
    const TRect desktop(0, 0, 1024, 768);
    const TRect oddDesktop(0, 0, 1023, 767);
    const struct
    {
        const char* name;
        TRect selection, desktop, expected;
    } cases[] = {
        {"101 x 75 grows to 102 x 76", TRect(100, 100, 201, 175), desktop, TRect(100, 100, 202, 176)},
        {"even sides stay", TRect(10, 20, 110, 220), desktop, TRect(10, 20, 110, 220)},
        {"as wide as an odd desktop: one less", TRect(0, 0, 1023, 767), oddDesktop, TRect(0, 0, 1022, 766)},
        {"widened past the right edge: shifted back", TRect(923, 667, 1024, 768), desktop,
         TRect(922, 666, 1024, 768)},
        {"beyond the top-left: shifted in", TRect(-10, -6, 90, 94), desktop, TRect(0, 0, 100, 100)},
    };
    for (const auto& c : cases) {
        const TRect r = GrabberRect(c.selection, 1.0, c.desktop);
        EXPECT_EQ(c.expected, r) << c.name;
        EXPECT_EQ(0, r.Width() % 2) << c.name;
        EXPECT_EQ(0, r.Height() % 2) << c.name;
    }
    // Scaled first, then made even: 375 pixels high at 1.25 become 376.
    EXPECT_EQ(TRect(125, 125, 625, 501), GrabberRect(TRect(100, 100, 500, 400), 1.25, desktop));
}

TEST(RecordingGeometry, MarkerHotSpotsColoursAndFreeSpace)
{
    const struct
    {
        int type, size;
        bool set;
        TPoint spot;
    } spots[] = {
        {5, 0, true, TPoint(7, 3)}, {5, 1, true, TPoint(9, 6)}, {5, 2, true, TPoint(12, 7)},
        {6, 0, true, TPoint(5, 3)}, {6, 1, true, TPoint(7, 5)}, {6, 2, true, TPoint(9, 6)},
        {4, 1, false, TPoint()},    {0, 0, false, TPoint()},
    };
    for (const auto& s : spots) {
        TPoint spot;
        EXPECT_EQ(s.set, MarkerHotSpot(s.type, s.size, spot)) << s.type << "/" << s.size;
        if (s.set) {
            EXPECT_EQ(s.spot, spot) << s.type << "/" << s.size;
        }
    }
    EXPECT_EQ(0x123456, SwapRedBlue(static_cast<TColor>(0x563412)));
    EXPECT_EQ(100 * MB, CaptureStartBytes(0));
    EXPECT_EQ(100 * MB, CaptureStartBytes(1));
    EXPECT_EQ(200 * MB, CaptureStartBytes(2));
    EXPECT_EQ(MB, RunningFreeBytesNeeded(1));
    EXPECT_EQ(20 * MB, RunningFreeBytesNeeded(2));
}

namespace {

class Recording : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application->Initialize(); }
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        settings = std::make_unique<TSettings>();
        Settings = settings.get();
        Settings->TempDir = UnicodeString((scratch.Path() / "temp").string());
        fs::create_directories(scratch.Path() / "temp");
        Settings->GrabCursor = 0;
        common = std::make_unique<TDataModuleQIVPCCommon>();
        common->ProfileFolder = UnicodeString(ProfileFolder().string() + "/");
        DataModuleQIVPCCommon = common.get();
        SetPanecastArguments({});
        InstallRecordingHooks(MainWindowHooks());
    }
    void TearDown() override
    {
        RecordingFreeSpace() = nullptr;
        MainWindowHooks() = PanecastMainHooks();
        DataModuleQIVPCCommon = nullptr;
        common.reset();
        Settings = nullptr;
        settings.reset();
        CoUninitialize();
    }
    // The files left in the temporary folder.
    int TempFiles() const
    {
        int n = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(scratch.Path() / "temp")) {
            ++n;
        }
        return n;
    }
    // Presses the capture button and answers the first dialog with result, keeping its text.
    UnicodeString PressCapture(TFormQIVPCMain& form, int result)
    {
        UnicodeString text;
        ScreenRecTests::Drive<int>(
            [&] {
                form.CbtnCapture->SetDown(true);
                form.CbtnCapture->OnClick(form.CbtnCapture);
                return 0;
            },
            [&](TFormMessageDialog* dialog) {
                text = dialog->ClblText->Caption();
                dialog->SetModalResult(result);
            });
        return text;
    }

    TestSupport::ScratchFolder scratch{"recording"};
    std::unique_ptr<TSettings> settings;
    std::unique_ptr<TDataModuleQIVPCCommon> common;
};

} // namespace

TEST_F(Recording, OnA150MegabyteDriveOnlyLosslessIsRefused)
{
    RecordingFreeSpace() = [](const UnicodeString&) { return 150 * MB; };
    TFormQIVPCMain form(nullptr);
    form.Show();
    form.Selection()->SetBoundsRect(TRect(100, 100, 301, 251));
    const struct
    {
        int format;
        bool refused;
    } cases[] = {{2, true}, {0, false}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        Settings->Format = c.format;
        // Refused: the disk-space message with the drive and the missing megabytes; otherwise the
        // start dialog, cancelled.
        const UnicodeString text = PressCapture(form, c.refused ? 1 : 2);
        if (c.refused) {
            EXPECT_EQ(u"There is not enough free space on drive " +
                          ExcludeTrailingPathDelimiter(form.FCaptureRoot) +
                          u". Please free at least 51 megabytes of disk space or use 'Settings' to select "
                          u"another disk to save your video file.",
                      text);
        } else {
            EXPECT_NE(std::u16string::npos, std::u16string(text.c_str()).find(u"To stop capture press"))
                << text.ToUtf8();
        }
        EXPECT_FALSE(form.Recording());
        EXPECT_FALSE(form.CbtnCapture->Down());
        EXPECT_EQ(0, TempFiles()) << "nothing of the attempt stays";
    }
}

// Until the take runs, the tray neither starts another one nor finishes this one: its menu is off
// the icon during the start question and the wait before the grabber starts, and clicks on the
// icon do not end a take that has not begun.
TEST_F(Recording, TheTrayLeavesAStartingTakeAlone)
{
    RecordingFreeSpace() = [](const UnicodeString&) { return 1000 * MB; };
    Settings->Format = 1;
    int starts = 0, finishes = 0;
    auto& hooks = MainWindowHooks();
    hooks.StartCapture = [&](TFormQIVPCMain&) { ++starts; };
    hooks.FinishCapture = [&](TFormQIVPCMain&, bool) { ++finishes; };
    TFormQIVPCMain form(nullptr);
    form.Show();
    form.Selection()->SetBoundsRect(TRect(100, 100, 301, 251));
    // What a user can do with the tray at a moment of the start: open its menu and choose
    // "Start Capture", click and double-click the icon.
    std::vector<bool> menuOn;
    const auto useTray = [&] {
        TPopupMenu* menu = form.CicnTray->PopupMenu();
        menuOn.push_back(menu != nullptr);
        if (menu != nullptr) {
            menu->OnPopup(menu);
            if (form.CpmiTrayStart->Visible()) {
                form.CpmiTrayStart->Click();
            }
        }
        form.CicnTray->OnClick(form.CicnTray);
        form.CicnTray->OnDblClick(form.CicnTray);
    };
    // The area is made even just before the wait.
    hooks.SelectionRectChanged = [&](TFormQIVPCMain&) {
        if (form.CbtnCapture->Down()) {
            useTray();
        }
    };
    const int code = ScreenRecTests::Drive<int>([&] { return StartCapture(form); },
                                                [&](TFormMessageDialog* dialog) {
                                                    useTray();
                                                    dialog->SetModalResult(1);
                                                });
    EXPECT_EQ((std::vector<bool>{false, false}), menuOn) << "the question, the wait";
    EXPECT_EQ(0, starts);
    EXPECT_EQ(0, finishes);
    EXPECT_EQ(form.CpumTray, form.CicnTray->PopupMenu()) << "the menu is back once the start has ended";
    if (code == StartRecording) {
        FinishCapture(form, false);
    }
}

namespace {

using ScreenRecTests::TColourWindow;

} // namespace

TEST(RecordingXvfbChild, ARegionWithSoundIsRecordedAndSavedFromTheViewer)
{
    if (std::getenv(kChild) == nullptr) {
        GTEST_SKIP() << "runs only as the child of RecordingXvfbTest";
    }
    TestSupport::SoundServer sound; // before the first sound call of this process
    ORBELLE_REQUIRE_SOUND_SERVER(sound);
    ORBELLE_REQUIRE_TOOL("ffprobe");
    ORBELLE_REQUIRE_TOOL("pacat");
    Application->Initialize();
    TestSupport::ScratchFolder scratch("take");
    ASSERT_EQ(0, sound.Pactl({"set-default-source", "orbelle_null.monitor"}).exitCode);
    const std::string sine = scratch.File("sine.raw");
    ASSERT_TRUE(TestSupport::MakeMedia(
        {"-f", "lavfi", "-i", "sine=frequency=660:sample_rate=44100:duration=60", "-ac", "2", "-f", "s16le"},
        sine));
    const pid_t player = TestSupport::StartProcess(TestSupport::FindProgram("pacat"),
                                                   {"pacat", "--playback", "--device=orbelle_null",
                                                    "--format=s16le", "--rate=44100", "--channels=2", sine},
                                                   {"PULSE_SERVER=" + sound.ServerAddress()});
    ASSERT_GT(player, 0);
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            return !sound.Pactl({"list", "short", "sink-inputs"}).out.empty();
        },
        std::chrono::seconds(20)));
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const fs::path saved = scratch.Path() / "videos" / "take.avi";
    fs::create_directories(saved.parent_path());
    std::string take;
    DOUBLE recordedMs = 0;
    {
        TSettings settings;
        Settings = &settings;
        settings.TempDir = UnicodeString((scratch.Path() / "temp").string());
        fs::create_directories(scratch.Path() / "temp");
        settings.Format = 1;
        settings.Quality = 1;
        settings.GrabSound = -1;
        settings.AddClicks = 0;
        settings.GrabCursor = 0;
        TDataModuleQIVPCCommon common;
        common.ProfileFolder = UnicodeString(ProfileFolder().string() + "/");
        DataModuleQIVPCCommon = &common;
        SetPanecastArguments({});
        InstallRecordingHooks(MainWindowHooks());
        // The pause and stop hotkeys are held only while a take runs.
        std::vector<std::string> hotkeys;
        MainWindowHooks().RegisterPauseHotkey = [&](TFormQIVPCMain&) { hotkeys.push_back("pause on"); };
        MainWindowHooks().RegisterStopHotkey = [&](TFormQIVPCMain&) { hotkeys.push_back("stop on"); };
        MainWindowHooks().UnregisterStopHotkey = [&](TFormQIVPCMain&) { hotkeys.push_back("stop off"); };
        MainWindowHooks().UnregisterPauseHotkey = [&](TFormQIVPCMain&) { hotkeys.push_back("pause off"); };
        // The null sink's monitor as the recording device.
        LONG devices = 0;
        Grabber()->get_DevicesCount(&devices);
        for (LONG i = 0; i < devices; ++i) {
            Com::Bstr name;
            Grabber()->DeviceName(i, name.Out());
            if (name.View().find(u"Orbelle_Null") != std::u16string_view::npos) {
                settings.AudioDeviceIndex = i;
            }
        }
        ASSERT_GE(settings.AudioDeviceIndex, 0);

        TColourWindow window(80, 80, 320, 240);
        TFormQIVPCMain form(nullptr);
        form.Show();
        form.SetBounds(0, 768 - form.Height() - 10, form.Width(), form.Height());
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return window.Visible() && form.Visible(); }));
        // An odd-sided area through the selection: the take has even sides.
        form.Selection()->SetBoundsRect(TRect(100, 100, 301, 251));
        UnicodeString question;
        ScreenRecTests::Drive<int>(
            [&] {
                form.CbtnCapture->SetDown(true);
                form.CbtnCapture->OnClick(form.CbtnCapture);
                return 0;
            },
            [&](TFormMessageDialog* dialog) {
                question = dialog->ClblText->Caption();
                dialog->SetModalResult(1);
            });
        EXPECT_NE(std::u16string::npos, std::u16string(question.c_str()).find(u"To stop capture press"))
            << question.ToUtf8();
        ASSERT_TRUE(form.Recording());
        EXPECT_FALSE(CapturePaused());
        EXPECT_EQ(hotkeys, (std::vector<std::string>{"pause on", "stop on"}));
        take = Platform::Utf16ToUtf8(std::u16string(form.FTempFileName.c_str()));
        auto* output = static_cast<IQivVideoFileTemplate*>(common.CvidFile().DefaultInterface());
        ASSERT_TRUE(TestSupport::PumpUntil(
            [&] {
                DOUBLE end = 0;
                output->get_videoCurrentTime(&end);
                return end >= 3000.0;
            },
            60000));

        // The drive running out of room: the watch pauses the take and says why; resuming with
        // 1 MB free is refused with the same text and the take stays paused.
        RecordingFreeSpace() = [](const UnicodeString&) { return MB; };
        const UnicodeString lowSpace =
            SafeFormat(form.msgFreeDiskSpace, ExcludeTrailingPathDelimiter(form.FCaptureRoot));
        UnicodeString told;
        ScreenRecTests::Drive<bool>(
            [&] { return TestSupport::PumpUntil([&] { return CapturePaused() && !told.IsEmpty(); }, 20000); },
            [&](TFormMessageDialog* dialog) {
                told = dialog->ClblText->Caption();
                dialog->SetModalResult(1);
            });
        EXPECT_EQ(lowSpace, told);
        EXPECT_TRUE(CapturePaused());
        EXPECT_EQ(form.cptContinue, form.CbtnPause->Caption());
        told = UnicodeString();
        ScreenRecTests::Drive<int>(
            [&] {
                form.CbtnPause->OnClick(form.CbtnPause);
                return 0;
            },
            [&](TFormMessageDialog* dialog) {
                told = dialog->ClblText->Caption();
                dialog->SetModalResult(1);
            });
        EXPECT_EQ(lowSpace, told);
        EXPECT_TRUE(CapturePaused()) << "stays paused";
        RecordingFreeSpace() = nullptr;
        output->get_videoCurrentTime(&recordedMs);

        // Stopped with the stop button; the viewer saves the take through its dialog.
        ScreenRecTests::ChosenName host(UnicodeString(saved.string()));
        Platform::TDialogHost* previous = Platform::SetDialogHost(&host);
        bool shot = false;
        TTimer driver(nullptr);
        driver.SetInterval(20);
        driver.SetOnTimer([&](TObject*) {
            TFormQIVPCViewer* viewer = FormQIVPCViewer;
            if (viewer == nullptr || !viewer->CbtnSave->Enabled() || viewer->Busy() || OpenDialog()) {
                return;
            }
            // The screenshot once the take has played for a moment, so that its pictures show.
            if (!shot && viewer->CfrmPlayer->Player->CurrentTime() < 1000) {
                return;
            }
            if (!shot) {
                shot = true;
                TestSupport::KeepScreenshot("recording-viewer.png");
            }
            driver.SetEnabled(false);
            viewer->CbtnSave->OnClick(viewer->CbtnSave);
        });
        form.CbtnStop->OnClick(form.CbtnStop);
        Platform::SetDialogHost(previous);
        EXPECT_TRUE(shot) << "the viewer showed the take";
        EXPECT_FALSE(form.Recording());
        EXPECT_EQ(hotkeys, (std::vector<std::string>{"pause on", "stop on", "stop off", "pause off"}));
        ASSERT_EQ(1u, form.FSavedFiles.size());
        EXPECT_EQ(UnicodeString(saved.string()), form.FSavedFiles[0]);
        MainWindowHooks() = PanecastMainHooks();
        DataModuleQIVPCCommon = nullptr;
        Settings = nullptr;
    }
    CoUninitialize();
    TestSupport::WaitChild(player, 0);

    EXPECT_FALSE(fs::exists(take)) << "the temporary file was moved";
    ASSERT_TRUE(fs::exists(saved));
    // The even area, the profile's codec and rate, three seconds within one frame.
    const ScreenRecTests::ProbedVideo video = ScreenRecTests::ProbeVideo(saved.string());
    ASSERT_TRUE(video.ok) << video.error;
    EXPECT_EQ("mjpeg", video.codec);
    EXPECT_EQ(202, video.width);
    EXPECT_EQ(152, video.height);
    EXPECT_EQ(15.0, video.rate);
    // As long as the grabber recorded (three seconds and what ran until the pause), within one
    // frame.
    EXPECT_GE(recordedMs, 3000.0);
    EXPECT_NEAR(recordedMs * 15 / 1000, video.frames, 1.0);
    // Sound: the tone of the sink.
    std::vector<int16_t> samples = ScreenRecTests::MonoSound(saved.string(), scratch.File("sound.raw"));
    ASSERT_GE(samples.size(), size_t(44100 / 2)) << "a sound stream of the take";
    samples = std::vector<int16_t>(samples.begin() + 4410, samples.end() - 4410);
    EXPECT_NEAR(660.0, ScreenRecTests::Frequency(samples, 44100), 10.0);
    // A frame from the middle shows one of the window's colours all over.
    ScreenRecTests::ExpectColourWindowFrame(saved.string(), 22, 202, 152, scratch.File("frame.raw"));
    TestSupport::KeepArtifact(saved.string(), "recording-take.avi");
}

TEST(RecordingXvfbTest, ARegionWithSoundIsRecordedAndSavedFromTheViewer)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(
        0, TestSupport::RunChildOnXvfb("RecordingXvfbChild.ARegionWithSoundIsRecordedAndSavedFromTheViewer",
                                       {std::string(kChild) + "=1"}, "1024x768x24", 240, 310));
}
