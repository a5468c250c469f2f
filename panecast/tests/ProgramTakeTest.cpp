// A take made as a user makes one, through the running program: on a private X display with a
// compositor and a private sound server, Panecast's tool window is found, "Full Screen" and then
// "Selected Area" are chosen, the area's corner is dragged over a window that changes colour every
// frame, the capture is started with the button and its question answered with Enter, paused,
// resumed and stopped with the global hotkeys, and the take is saved from the viewer into a
// folder. ffprobe and ffmpeg read the saved file back.

#include "panecast/TSettings.h"
#include "panecast/tests/PointerDriver.h"
#include "panecast/tests/TakeChecks.h"
#include "panecast/tests/ToolWindowDriver.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/FakeLogind.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/SoundServer.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WaitFor.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ScreenRecTests::TColourWindow;

constexpr const char* kChild = "ORBELLE_PANECAST_PROGRAM_TAKE_CHILD";

using namespace ScreenRecTests;

// The marker's colours: light grey while recording, green while paused.
bool Light(long colour)
{
    return colour >= 0 && ((colour >> 16) & 0xFF) > 0xC0 && ((colour >> 8) & 0xFF) > 0xC0 &&
           (colour & 0xFF) > 0xC0;
}

bool Green(long colour)
{
    return colour >= 0 && ((colour >> 16) & 0xFF) < 0x40 && ((colour >> 8) & 0xFF) > 0xC0 &&
           (colour & 0xFF) < 0x40;
}

} // namespace

TEST(PanecastProgramTakeChild, SelectedAreaDraggedRecordedWithHotkeysAndSavedFromTheViewer)
{
    if (std::getenv(kChild) == nullptr) {
        GTEST_SKIP() << "runs only as the child of PanecastProgramTake";
    }
    TestSupport::SoundServer sound;
    ORBELLE_REQUIRE_SOUND_SERVER(sound);
    for (const char* tool : {"xdotool", "xcompmgr", "import", "ffprobe", "ffmpeg", "pacat"}) {
        ORBELLE_REQUIRE_TOOL(tool);
    }
    Application->Initialize();
    TestSupport::ScratchFolder scratch("program-take");
    const fs::path temp = scratch.Path() / "temp", videos = scratch.Path() / "videos";
    fs::create_directories(temp);
    fs::create_directories(videos);
    {
        // What the user chose earlier: MJPEG in AVI, sound without click sounds, no cursor, the
        // folder the viewer saves into.
        TSettings stored;
        stored.TempDir = UnicodeString(temp.string() + "/");
        stored.SaveDir = UnicodeString(videos.string());
        stored.Format = 1;
        stored.Quality = 1;
        stored.GrabSound = -1;
        stored.AddClicks = 0;
        stored.GrabCursor = 0;
    }

    // The sound the take records: a tone played into the null sink, whose monitor is the default
    // source.
    ASSERT_EQ(0, sound.Pactl({"set-default-source", "orbelle_null.monitor"}).exitCode);
    const std::string sine = scratch.File("sine.raw");
    ASSERT_TRUE(TestSupport::MakeMedia(
        {"-f", "lavfi", "-i", "sine=frequency=660:sample_rate=44100:duration=90", "-ac", "2", "-f", "s16le"},
        sine));
    const std::vector<std::string> env = {"PULSE_SERVER=" + sound.ServerAddress()};
    const pid_t player =
        TestSupport::StartProcess(TestSupport::FindProgram("pacat"),
                                  {"pacat", "--playback", "--device=orbelle_null", "--latency-msec=50",
                                   "--format=s16le", "--rate=44100", "--channels=2", sine},
                                  env);
    ASSERT_GT(player, 0);
    const pid_t compositor =
        TestSupport::StartProcess(TestSupport::FindProgram("xcompmgr"), {"xcompmgr", "-n"});
    ASSERT_GT(compositor, 0);

    TColourWindow colours(150, 100, 400, 300);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return colours.Visible(); }));
    const pid_t program = TestSupport::StartProcess(PANECAST_PATH, {"Panecast"}, env);
    ASSERT_GT(program, 0);
    const auto end = [&] {
        kill(program, SIGTERM);
        TestSupport::WaitChild(program, 30);
        kill(compositor, SIGTERM);
        TestSupport::WaitChild(compositor, 10);
        kill(player, SIGTERM);
        TestSupport::WaitChild(player, 10);
    };

    Window tool;
    bool ok = WaitForWindow(program, IsToolWindow, tool, 90000);
    EXPECT_TRUE(ok) << "the tool window never showed";

    // "Full Screen", then "Selected Area": a 640 x 480 area centred on the 1024 x 768 screen,
    // (192, 144) to (832, 624); its position hint stands 6 pixels inside its top left corner.
    Window hint;
    if (ok) {
        ClickSlot(tool, FullScreenSlot);
        ok = WaitForWindow(
            program, [](const Window& w) { return w.x == 6 && w.y == 6 && w.width < 60; }, hint);
        EXPECT_TRUE(ok) << "no full-screen area";
    }
    if (ok) {
        ok = WaitForWindow(program, IsToolWindow, tool);
        ClickSlot(tool, SelectedAreaSlot);
        ok = ok &&
             WaitForWindow(
                 program, [](const Window& w) { return w.x == 198 && w.y == 150 && w.width < 60; }, hint);
        EXPECT_TRUE(ok) << "no centred area";
        TestSupport::KeepScreenshot("program-take-selection.png");
    }
    // The bottom right corner dragged up and left by (383, 287): 257 x 193 over the colour window.
    // The tool window follows the area and stands 10 pixels under it.
    if (ok) {
        Xdotool(ScreenRecTests::DragArgs(830, 622, 447, 335));
        ok = WaitForWindow(
            program, [](const Window& w) { return IsToolWindow(w) && w.y == 337 + 10; }, tool);
        EXPECT_TRUE(ok) << "the corner drag did not give the area";
    }

    // Started with the button; the question answered with Enter.
    std::chrono::steady_clock::time_point started;
    if (ok) {
        ClickSlot(tool, StartCaptureSlot);
        Window question;
        ok = WaitForWindow(
            program, [](const Window& w) { return !IsToolWindow(w) && w.width > 300 && w.height < 300; },
            question);
        EXPECT_TRUE(ok) << "no start question";
        if (ok) {
            Xdotool({"windowfocus", "--sync", question.id});
            // The recording cannot begin before the answer: timed from before the key, the time to
            // the stop bounds what the take holds however late the program took the key.
            started = std::chrono::steady_clock::now();
            Xdotool({"key", "Return"});
            ok = TestSupport::PumpUntil(
                [&] {
                    return !FindWindow(
                        program, [&](const Window& w) { return w.id == question.id; }, question);
                },
                30000);
            EXPECT_TRUE(ok) << "Enter did not answer the question";
        }
    }
    // The recording-area marker's brackets stand 8 pixels outside the area.
    const int markerX = 192 - 5, markerY = 144 - 5;
    if (ok) {
        ok = TestSupport::PumpUntil([&] { return Light(PixelAt(markerX, markerY)); }, 30000);
        EXPECT_TRUE(ok) << "no recording marker";
        TestSupport::KeepScreenshot("program-take-recording.png");
    }
    if (ok) {
        // Three seconds of recording, then paused and resumed with the pause hotkey.
        TestSupport::PumpUntil([] { return false; }, 3000);
        Xdotool({"key", "ctrl+F11"});
        ok = TestSupport::PumpUntil([&] { return Green(PixelAt(markerX, markerY)); }, 30000);
        EXPECT_TRUE(ok) << "the pause hotkey did not pause";
        Xdotool({"key", "ctrl+F11"});
        ok = ok && TestSupport::PumpUntil([&] { return Light(PixelAt(markerX, markerY)); }, 30000);
        EXPECT_TRUE(ok) << "the pause hotkey did not resume";
        TestSupport::PumpUntil([] { return false; }, 1000);
    }
    // Stopped with the stop hotkey: the viewer opens the take.
    Window viewer;
    double recordedAtMost = 0;
    if (ok) {
        Xdotool({"key", "ctrl+F10"});
        ok = WaitForWindow(
            program, [](const Window&) { return true; }, viewer, 60000, "^Viewer");
        recordedAtMost = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_TRUE(ok) << "the stop hotkey did not open the viewer";
    }
    // "Save Video" sits 290 pixels into the viewer's bottom bar and 18 above the window's bottom;
    // it is enabled once the take is open, so it is clicked until the save dialog comes.
    Window saveAs;
    if (ok) {
        bool shot = false;
        ok = TestSupport::PumpUntil(
            [&] {
                if (!shot) {
                    shot = true;
                    TestSupport::KeepScreenshot("program-take-viewer.png");
                }
                Xdotool({"mousemove", std::to_string(viewer.x + 290 + 52),
                         std::to_string(viewer.y + viewer.height - 18), "click", "1"});
                return TestSupport::PumpUntil(
                    [&] {
                        return FindWindow(
                            program, [](const Window&) { return true; }, saveAs, "^Save As$");
                    },
                    3000);
            },
            60000);
        EXPECT_TRUE(ok) << "no save dialog";
        TestSupport::KeepScreenshot("program-take-save.png");
    }
    // The dialog opens in the stored folder with the next free name; Enter takes it.
    const fs::path saved = videos / "Panecast_1.avi";
    if (ok) {
        Xdotool({"windowfocus", "--sync", saveAs.id});
        Xdotool({"key", "Return"});
        ok = TestSupport::PumpUntil(
            [&] {
                return fs::exists(saved) &&
                       !FindWindow(
                           program, [](const Window&) { return true; }, viewer, "^Viewer");
            },
            60000);
        EXPECT_TRUE(ok) << "the take was not saved";
    }
    if (!ok) {
        TestSupport::KeepScreenshot("program-take-failed.png");
    }
    end();
    ASSERT_TRUE(ok);

    // The area made even (257 x 193 records 258 x 194), the profile's codec and rate.
    const ScreenRecTests::ProbedVideo video = ScreenRecTests::ProbeVideo(saved.string());
    ASSERT_TRUE(video.ok) << video.error;
    EXPECT_EQ("mjpeg", video.codec);
    EXPECT_EQ(258, video.width);
    EXPECT_EQ(194, video.height);
    EXPECT_EQ(15.0, video.rate);
    // Four seconds were recorded around the pause, and the take is no longer than the time from
    // the start to the stop.
    const double seconds = video.frames / 15.0;
    EXPECT_GE(seconds, 4.0 - 1.0 / 15);
    EXPECT_LE(seconds, recordedAtMost + 1.0 / 15);

    // Sound: the tone of the sink. It is no longer than the time from the start to the stop: sound
    // kept past the stop would outlast it. (Not the pictures: on a busy machine the grabber may
    // not have caught up with the clock when it stops, so the take can end a few frames before
    // the sound recorded up to the stop.) It is shorter by the time the null sink's monitor takes
    // to begin delivering to a new stream (about three quarters of a second, more on a busy
    // machine; a microphone starts within milliseconds), so only its presence and tone are checked
    // here: the engine's own tests show that the sound up to the stop is kept.
    std::vector<int16_t> samples = ScreenRecTests::MonoSound(saved.string(), scratch.File("sound.raw"));
    ASSERT_GE(samples.size(), size_t(44100)) << "a sound stream of the take";
    EXPECT_LE(samples.size() / 44100.0, recordedAtMost + 1.0 / 15);
    samples = std::vector<int16_t>(samples.begin() + 4410, samples.end() - 4410);
    EXPECT_NEAR(660.0, ScreenRecTests::Frequency(samples, 44100), 10.0);

    // A frame from the middle shows one of the window's colours all over.
    ScreenRecTests::ExpectColourWindowFrame(saved.string(), 30, 258, 194, scratch.File("frame.raw"));
    TestSupport::KeepArtifact(saved.string(), "program-take.avi");
}

TEST(PanecastProgramTake, SelectedAreaDraggedRecordedWithHotkeysAndSavedFromTheViewer)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(0, TestSupport::RunChildOnXvfb(
                     "PanecastProgramTakeChild.SelectedAreaDraggedRecordedWithHotkeysAndSavedFromTheViewer",
                     {std::string(kChild) + "=1"}, "1024x768x24", 300, 330));
}

// A take running when the machine shuts down: logind's PrepareForShutdown reaches the running
// program, which closes the take and keeps its file (the user cannot be asked where to save it)
// before it lets go of its delay inhibitor; the file kept plays.
TEST(PanecastProgramTakeChild, AShutdownDuringATakeKeepsItsFile)
{
    if (std::getenv(kChild) == nullptr) {
        GTEST_SKIP() << "runs only as the child of PanecastProgramTake";
    }
    for (const char* tool : {"xdotool", "ffprobe", "dbus-daemon"}) {
        ORBELLE_REQUIRE_TOOL(tool);
    }
    Application->Initialize();
    TestSupport::FakeLogind logind;
    ASSERT_TRUE(logind.Ready()) << logind.Error();
    TestSupport::ScratchFolder scratch("shutdown-take");
    const fs::path temp = scratch.Path() / "temp";
    fs::create_directories(temp);
    {
        TSettings stored;
        stored.TempDir = UnicodeString(temp.string() + "/");
        stored.SaveDir = UnicodeString(scratch.Path().string());
        stored.Format = 1;
        stored.Quality = 1;
        stored.GrabSound = 0;
        stored.AddClicks = 0;
        stored.GrabCursor = 0;
    }
    TColourWindow colours(150, 100, 400, 300);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return colours.Visible(); }));
    // The program's debugging lines (its standard error) go to a file the test reads.
    const std::string lines = scratch.File("panecast.txt");
    const int out = open(lines.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(out, 0);
    const pid_t program =
        TestSupport::StartProcess("/bin/sh", {"sh", "-c", "exec \"$0\" 2>&1", PANECAST_PATH},
                                  {"ORBELLE_LOGIND_BUS=" + logind.Address()}, out);
    close(out);
    ASSERT_GT(program, 0);
    const auto read = [&] {
        std::ifstream in(lines);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string said = "Session ends during a recording; the take is kept as \"";

    // The program holds the delay inhibitor once it runs.
    bool ok = TestSupport::PumpUntil([&] { return !logind.Calls().empty() && logind.Held(0); }, 90000);
    EXPECT_TRUE(ok) << "the program took no delay inhibitor";
    Window tool;
    ok = ok && WaitForWindow(program, IsToolWindow, tool, 90000);
    EXPECT_TRUE(ok) << "the tool window never showed";
    // The whole screen recorded, started with the button and its question answered with Enter; the
    // take grows in the temporary folder.
    if (ok) {
        ClickSlot(tool, FullScreenSlot);
        ok = WaitForWindow(program, IsToolWindow, tool);
        ClickSlot(tool, StartCaptureSlot);
        Window question;
        ok = ok &&
             WaitForWindow(
                 program, [](const Window& w) { return !IsToolWindow(w) && w.width > 300 && w.height < 300; },
                 question);
        EXPECT_TRUE(ok) << "no start question";
        if (ok) {
            Xdotool({"windowfocus", "--sync", question.id});
            Xdotool({"key", "Return"});
        }
    }
    fs::path take;
    if (ok) {
        ok = TestSupport::PumpUntil(
            [&] {
                for (const auto& entry : fs::directory_iterator(temp)) {
                    if (entry.is_regular_file() && entry.file_size() > 64 * 1024) {
                        take = entry.path();
                        return true;
                    }
                }
                return false;
            },
            60000);
        EXPECT_TRUE(ok) << "no take grew in the temporary folder";
    }
    // The machine shuts down: the program is told while the inhibitor holds the shutdown back,
    // keeps the take, and lets go.
    std::string kept;
    if (ok) {
        ASSERT_TRUE(logind.Announce("PrepareForShutdown", true));
        ok = TestSupport::PumpUntil([&] { return read().find(said) != std::string::npos; }, 60000);
        EXPECT_TRUE(ok) << "the program did not keep the take: " << read();
        const std::string text = read();
        const size_t at = text.find(said);
        if (at != std::string::npos) {
            const size_t from = at + said.size();
            kept = text.substr(from, text.find('"', from) - from);
        }
        EXPECT_EQ(kept, take.string());
        EXPECT_TRUE(TestSupport::PumpUntil([&] { return !logind.Held(0); }, 30000))
            << "the inhibitor was kept after the program was told";
    }
    kill(program, SIGTERM);
    TestSupport::WaitChild(program, 30);
    ASSERT_TRUE(ok);

    // The kept take is a closed file that plays: the profile's codec, pictures and a duration.
    const ScreenRecTests::ProbedVideo video = ScreenRecTests::ProbeVideo(kept);
    ASSERT_TRUE(video.ok) << video.error;
    EXPECT_EQ("mjpeg", video.codec);
    EXPECT_GT(video.frames, 0);
    TestSupport::KeepArtifact(kept, "shutdown-take.avi");
}

TEST(PanecastProgramTake, AShutdownDuringATakeKeepsItsFile)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(0, TestSupport::RunChildOnXvfb("PanecastProgramTakeChild.AShutdownDuringATakeKeepsItsFile",
                                             {std::string(kChild) + "=1"}, "1024x768x24", 300, 330));
}
