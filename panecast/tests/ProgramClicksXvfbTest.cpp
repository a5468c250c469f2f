// The running program under openbox records the whole screen with "Add Mouse Click Sound" and
// "Highlight Mouse Cursor" on: the take's sound holds the shipped click sound from the click on
// (silence before it), and its frames show the marker's colour around the pointer, where the
// pointer was when each was recorded.

#include "panecast/TSettings.h"
#include "panecast/tests/ProgramSession.h"
#include "panecast/tests/TakeChecks.h"
#include "panecast/tests/ToolWindowDriver.h"

#include "platform/vcl/Forms.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WindowManager.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace ScreenRecTests;

constexpr const char* kChild = "ORBELLE_PANECAST_CLICKS_CHILD";
constexpr int kWidth = 1024, kHeight = 768;

// Pixels of the default marker's green (a filled square) in the box of 41 x 41 around (x, y).
int MarkerPixels(const std::vector<char>& rgb, int x, int y)
{
    int n = 0;
    for (int yy = y - 20; yy <= y + 20; ++yy) {
        for (int xx = x - 20; xx <= x + 20; ++xx) {
            if (xx < 0 || yy < 0 || xx >= kWidth || yy >= kHeight) {
                continue;
            }
            const size_t at = (size_t(yy) * kWidth + xx) * 3;
            if (at + 2 >= rgb.size()) {
                continue;
            }
            const auto r = static_cast<unsigned char>(rgb[at]), g = static_cast<unsigned char>(rgb[at + 1]),
                       b = static_cast<unsigned char>(rgb[at + 2]);
            n += r < 0x60 && g > 0xB0 && b < 0x60 ? 1 : 0;
        }
    }
    return n;
}

} // namespace

TEST(PanecastClicksChild, TheClickSoundAndTheCursorMarkerAreInTheTake)
{
    if (std::getenv(kChild) == nullptr) {
        GTEST_SKIP() << "runs only as the child of PanecastClicks";
    }
    for (const char* tool : {"xdotool", "import", "ffprobe", "ffmpeg", "openbox"}) {
        ORBELLE_REQUIRE_TOOL(tool);
    }
    TestSupport::DesktopSession desktop(std::getenv("DISPLAY"), TestSupport::Desktop::Openbox);
    ASSERT_TRUE(desktop.Ready()) << desktop.Error();
    Application->Initialize();
    TestSupport::ScratchFolder scratch("clicks-take");
    const fs::path temp = scratch.Path() / "temp";
    fs::create_directories(temp);
    {
        // MJPEG in AVI; no sound device, the shipped click sounds; the cursor with its marker.
        TSettings stored;
        stored.TempDir = UnicodeString(temp.string() + "/");
        stored.SaveDir = UnicodeString(scratch.Path().string());
        stored.Format = 1;
        stored.Quality = 1;
        stored.GrabSound = 0;
        stored.AddClicks = -1;
        // The sounds the build ships beside the program (a first start's defaults).
        const fs::path shipped = fs::path(PANECAST_PATH).parent_path();
        stored.MouseDown = UnicodeString((shipped / "ClickDown.wav").string());
        stored.MouseUp = UnicodeString((shipped / "ClickUp.wav").string());
        stored.GrabCursor = -1;
        stored.HighlightCursor = -1;
        stored.HighlightClicks = 0;
    }
    WhiteWindow white;
    ASSERT_TRUE(white.Shown());
    Window tool;
    bool ok = false;
    const pid_t program = StartSettled(tool, ok);
    ASSERT_GT(program, 0);
    EXPECT_TRUE(ok) << "the tool window never showed and settled";
    Window question;
    if (ok) {
        ClickSlot(tool, FullScreenSlot);
        Window hint;
        ok = WaitForWindow(
            program, [](const Window& w) { return w.x == 6 && w.y == 6 && w.width < 60; }, hint);
        EXPECT_TRUE(ok) << "no full-screen area";
        ok = ok && WaitForWindow(program, IsToolWindow, tool);
        ClickSlot(tool, StartCaptureSlot);
        ok = ok &&
             WaitForWindow(
                 program, [](const Window& w) { return !IsToolWindow(w) && w.width > 300 && w.height < 300; },
                 question, 30000);
        EXPECT_TRUE(ok) << "no start question";
        if (!ok) {
            TestSupport::KeepScreenshot("clicks-no-question.png");
        }
    }
    // Recording, the pointer first at A, then at B, where it clicks once the take has grown.
    const int ax = 300, ay = 300, bx = 700, by = 500;
    if (ok) {
        Xdotool({"windowfocus", "--sync", question.id});
        Xdotool({"key", "Return"});
        ok = TestSupport::PumpUntil([&] { return TakeBytes(temp) > 200000; }, 60000);
        EXPECT_TRUE(ok) << "no take is being recorded";
    }
    if (ok) {
        Xdotool({"mousemove", std::to_string(ax), std::to_string(ay)});
        int64_t at = TakeBytes(temp);
        TestSupport::PumpUntil([&] { return TakeBytes(temp) > at + 400000; }, 30000);
        Xdotool({"mousemove", std::to_string(bx), std::to_string(by)});
        at = TakeBytes(temp);
        TestSupport::PumpUntil([&] { return TakeBytes(temp) > at + 400000; }, 30000);
        Xdotool({"click", "1"});
        at = TakeBytes(temp);
        TestSupport::PumpUntil([&] { return TakeBytes(temp) > at + 400000; }, 30000);
        TestSupport::KeepScreenshot("clicks-recording.png");
        Xdotool({"key", "ctrl+F10"});
        Window viewer;
        ok = WaitForWindow(
            program, [](const Window&) { return true; }, viewer, 60000, "^Viewer");
        EXPECT_TRUE(ok) << "the stop hotkey did not open the viewer";
    }
    std::string take;
    for (const auto& entry : fs::directory_iterator(temp)) {
        if (entry.path().extension() == ".avi") {
            take = entry.path().string();
        }
    }
    kill(program, SIGTERM);
    TestSupport::WaitChild(program, 30);
    ASSERT_TRUE(ok);
    ASSERT_FALSE(take.empty());
    const ProbedVideo video = ProbeVideo(take);
    ASSERT_TRUE(video.ok) << video.error;
    ASSERT_EQ(kWidth, video.width);
    ASSERT_GT(video.frames, 10);

    // The first frame that shows the marker at B: the pointer got there then, before the click.
    const std::string raw = scratch.File("frame.raw");
    ASSERT_GT(MarkerPixels(FrameRgb(take, video.frames - 1, raw), bx, by), 40) << "no marker at the pointer";
    EXPECT_EQ(MarkerPixels(FrameRgb(take, video.frames - 1, raw), ax, ay), 0);
    int low = 0, high = video.frames - 1;
    while (low < high) {
        const int mid = (low + high) / 2;
        if (MarkerPixels(FrameRgb(take, mid, raw), bx, by) > 40) {
            high = mid;
        } else {
            low = mid + 1;
        }
    }
    ASSERT_GT(low, 0) << "the marker stood at B from the start";
    EXPECT_GT(MarkerPixels(FrameRgb(take, low - 1, raw), ax, ay), 40) << "no marker at A before";
    const double atB = low / video.rate;

    // The sound: silence, then the click sound after the pointer reached B.
    const std::vector<int16_t> samples = MonoSound(take, scratch.File("sound.raw"));
    ASSERT_FALSE(samples.empty()) << "the take has no sound";
    size_t onset = samples.size();
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 2000) {
            onset = i;
            break;
        }
    }
    ASSERT_LT(onset, samples.size()) << "no click sound in the take";
    const double clickAt = double(onset) / 44100;
    EXPECT_GE(clickAt, atB - 1.0 / video.rate) << "the click sound came before the pointer reached B";
    // Silence up to the click sound's first cycle (a tenth of its 60 ms).
    int64_t before = 0;
    for (size_t i = 0; i + 265 < onset; ++i) {
        before = std::max<int64_t>(before, std::abs(samples[i]));
    }
    EXPECT_LT(before, 200) << "the sound before the click is no silence";
    TestSupport::KeepArtifact(take, "clicks-take.avi");
}

TEST(PanecastClicks, TheClickSoundAndTheCursorMarkerAreInTheTake)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(0,
              TestSupport::RunChildOnXvfb("PanecastClicksChild.TheClickSoundAndTheCursorMarkerAreInTheTake",
                                          {std::string(kChild) + "=1"}, "1024x768x24", 300, 330));
}
