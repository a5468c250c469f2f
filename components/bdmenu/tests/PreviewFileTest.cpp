// The preview file writer: element and page previews as uncompressed AVI files (checked with
// ffprobe and decoded with ffmpeg), their events, cancelling and failures.

#include "components/bdmenu/BluRayMenuSimple.h"
#include "components/bdmenu/CreatorPreviewFile.h"

#include "MenuFixtures.h"

#include "components/shared/CGdiPlusInit.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

using namespace BluRayMenu;

namespace {

// One call of the event interface, flattened so that a whole job can be compared as a list. value
// is the result for 'B' and 'E' and the percentage for 'P'; element is -1 when the job previews a
// page.
struct Event
{
    char kind; // 'B'egin, 'P'rogress, 'E'nd
    int value;
    int page;
    int element;
    // The defaulted comparison covers all four fields and is what lets whole vectors of events be
    // compared.
    bool operator==(const Event&) const = default;
};

// Keeps the calls in the order they arrive and can also ask for a cancel from inside Progress,
// which stops a job at an exact point without a second thread or any timing.
class RecordingEvents : public IEventsBuildElement
{
public:
    void Begin(int result, int page, int element) override { events.push_back({'B', result, page, element}); }
    void Progress(int percent, int page, int element) override
    {
        events.push_back({'P', percent, page, element});
        // The event is recorded before the flag is set, so the percentage that triggers the cancel
        // is still in the list. A cancelAt of -1 or a null cancel turns this off.
        if (cancelAt >= 0 && percent >= cancelAt && cancel) {
            cancel->store(1);
        }
    }
    void End(int result, int page, int element) override { events.push_back({'E', result, page, element}); }

    std::vector<Event> events;
    int cancelAt = -1;
    std::atomic<int32_t>* cancel = nullptr;
};

// Returns one bare value of the first video stream, as the options drop the key and the section
// lines. The trailing line ends are cut so that it can be compared directly.
std::string ProbeField(const std::string& path, const std::string& field)
{
    const TestSupport::ToolResult probe = TestSupport::RunTool(
        {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=" + field, "-of", "default=noprint_wrappers=1:nokey=1", path});
    // A function that returns a value cannot use the ASSERT macros, so a failed run is noted here
    // and the text is still returned.
    EXPECT_EQ(probe.exitCode, 0) << probe.err;
    std::string value = probe.out;
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) {
        value.pop_back();
    }
    return value;
}

// One decoded frame of the file as BGRA bytes.
std::string DecodedFrame(const std::string& path, int index)
{
    // The index counts from 0. The comma needs its backslash because ffmpeg would otherwise read
    // it as the start of the next filter.
    const TestSupport::ToolResult decoded = TestSupport::RunTool(
        {"ffmpeg", "-v", "error", "-i", path, "-vf", "select=eq(n\\," + std::to_string(index) + ")",
         "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgra", "-"});
    EXPECT_EQ(decoded.exitCode, 0) << decoded.err;
    return decoded.out;
}

class PreviewFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        gdiplus_.Init();
        SetElementPictureRenderer(&renderer_);
        writer_.SetEvents(&events_);
    }
    // gdiplus_ is a member and so outlives this call; only the registered pointer to renderer_ has
    // to be taken back here.
    void TearDown() override
    {
        SetElementPictureRenderer(nullptr);
        CoUninitialize();
    }

    // Only joins the names and creates no folder, which the test with the "missing" folder relies
    // on.
    std::u16string PathOf(const std::string& name) const
    {
        return Platform::Utf8ToUtf16((scratch_.Path() / name).string());
    }

    // A page of two buttons drawn into the background: a blue static area and a mask button.
    std::unique_ptr<CBluRayMenuSimple> Menu(const std::string& size)
    {
        auto menu = std::make_unique<CBluRayMenuSimple>();
        menu->FromXml(
            MenuXml(Page("<button type=\"static\">" + Rect(0, 0, 800, 400) + States("FF2040C0", "FF2040C0") +
                         "</button>" + Mask(0, 1000, 500, 1400, 700, kPageAction, 1, "mask", "FFE0E020")) +
                        Page(""),
                    size));
        return menu;
    }

    // Declared first and so destroyed last, after the renderer and the writer.
    CGdiPlusInit gdiplus_;
    FillRenderer renderer_;
    RecordingEvents events_;
    CreatorPreviewFile writer_;
    TestSupport::ScratchFolder scratch_{"preview"};
};

} // namespace

TEST_F(PreviewFileTest, TwoSecondsAtTwentyFiveFramesAreFiftyFramesWithProgressInStepsOfTwo)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    auto menu = Menu("width=\"1280\" height=\"720\"");
    std::atomic<int32_t> cancel{0};
    const std::u16string path = PathOf("_video_2_3_.avi");
    ASSERT_TRUE(
        writer_.WriteElementPreview(path, 2000.0, 25.0, 2, 3, menu->GetPage(0)->GetButton(0), &cancel));

    // 2000 ms at 25 frames per second are 50 frames, so each frame is worth 2 percent and is
    // reported once: 2, 4 and so on up to 100. The 2 and 3 passed to the writer come back as page
    // and element in every event.
    std::vector<Event> expected{{'B', 1, 2, 3}};
    for (int percent = 2; percent <= 100; percent += 2) {
        expected.push_back({'P', percent, 2, 3});
    }
    expected.push_back({'E', 1, 2, 3});
    EXPECT_EQ(events_.events, expected);

    const std::string file = Platform::Utf16ToUtf8(path);
    EXPECT_EQ(ProbeField(file, "nb_read_frames"), "50");
    EXPECT_EQ(ProbeField(file, "width"), "352");
    EXPECT_EQ(ProbeField(file, "height"), "240");
    EXPECT_EQ(ProbeField(file, "codec_name"), "rawvideo");
    EXPECT_EQ(ProbeField(file, "pix_fmt"), "bgra");
    EXPECT_EQ(ProbeField(file, "r_frame_rate"), "25/1");
}

TEST_F(PreviewFileTest, ADurationOfZeroGivesAnEmptyFileWithBeginAndEndAndNoProgress)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    auto menu = Menu("width=\"1280\" height=\"720\"");
    const std::u16string path = PathOf("_page_0_.avi");
    // No frame means no progress event, yet the job still ends as a success. A null cancel flag is
    // accepted.
    ASSERT_TRUE(writer_.WritePagePreview(path, 0.0, 25.0, menu.get(), 0, nullptr));
    EXPECT_EQ(events_.events, (std::vector<Event>{{'B', 1, 0, -1}, {'E', 1, 0, -1}}));
    // A valid AVI with its video stream and no frame (ffprobe counts none: "N/A").
    const std::string file = Platform::Utf16ToUtf8(path);
    EXPECT_EQ(ProbeField(file, "codec_name"), "rawvideo");
    const std::string frames = ProbeField(file, "nb_read_frames");
    EXPECT_TRUE(frames == "0" || frames == "N/A") << frames;
}

TEST_F(PreviewFileTest, APageOfAFullHdMenuIsPreviewedAtHalfSizeAsTheModelDrawsIt)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    auto menu = Menu("width=\"1920\" height=\"1080\"");
    ASSERT_EQ(menu->GetWidth(), 1920);
    const std::u16string path = PathOf("_page_1_.avi");
    // 400 ms at 25 frames per second are 10 frames.
    ASSERT_TRUE(writer_.WritePagePreview(path, 400.0, 25.0, menu.get(), 0, nullptr));
    const std::string file = Platform::Utf16ToUtf8(path);
    EXPECT_EQ(ProbeField(file, "width"), "960");
    EXPECT_EQ(ProbeField(file, "height"), "540");
    EXPECT_EQ(ProbeField(file, "nb_read_frames"), "10");

    // The page drawn directly, as the writer draws it.
    Gdiplus::Bitmap direct(960, 540, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&direct);
        // Starts from full transparency, so pixels the page does not draw keep alpha 0.
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        // Frame 5 at 25 frames per second is drawn at 5 / 25 = 0.2 seconds, which is why frame 5
        // is decoded below. The 0.5 brings 1920x1080 down to 960x540.
        menu->GetPage(0)->Render(&graphics, 0.2, -1, 0.5);
    }
    const std::string frame = DecodedFrame(file, 5);
    // Four bytes per pixel with no padding between rows; the offset (y * 960 + x) * 4 depends on
    // it.
    ASSERT_EQ(frame.size(), 960u * 540u * 4u);
    int differing = 0;
    // Every third pixel both ways gives 320 * 180 = 57600 samples, of which at most 60 may differ,
    // about one in a thousand.
    for (int y = 0; y < 540; y += 3) {
        for (int x = 0; x < 960; x += 3) {
            Gdiplus::Color expected;
            direct.GetPixel(x, y, &expected);
            const unsigned char* p = reinterpret_cast<const unsigned char*>(frame.data()) + (y * 960 + x) * 4;
            // The decoded bytes are in the order blue, green, red, alpha. The four differences are
            // added up, and a pixel counts as different only above 8 in total.
            const int d = std::abs(p[0] - expected.GetB()) + std::abs(p[1] - expected.GetG()) +
                          std::abs(p[2] - expected.GetR()) + std::abs(p[3] - expected.GetA());
            differing += d > 8 ? 1 : 0;
        }
    }
    EXPECT_LE(differing, 60) << "pixels that differ from the page drawn by the model";
    // The static area and the mask button are in the frame where the model put them.
    const auto at = [&](int x, int y) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(frame.data()) + (y * 960 + x) * 4;
        return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    };
    // The points are in half-size pixels: (200, 100) is (400, 200) in the menu, (600, 300) is
    // (1200, 600), and (900, 500) is (1800, 1000), where nothing is drawn and even alpha stays 0.
    EXPECT_EQ(at(200, 100), 0xFF2040C0u);
    EXPECT_EQ(at(600, 300), 0xFF2040C0u);
    EXPECT_EQ(at(900, 500), 0u);
}

TEST_F(PreviewFileTest, ACancelledJobReportsBeginMinusOneAndDeletesItsFile)
{
    auto menu = Menu("width=\"1280\" height=\"720\"");
    std::atomic<int32_t> cancel{0};
    events_.cancel = &cancel;
    events_.cancelAt = 20;
    const std::u16string path = PathOf("_video_0_0_.avi");
    EXPECT_FALSE(
        writer_.WriteElementPreview(path, 2000.0, 25.0, 0, 0, menu->GetPage(0)->GetButton(0), &cancel));
    ASSERT_FALSE(events_.events.empty());
    EXPECT_EQ(events_.events.front(), (Event{'B', 1, 0, 0}));
    // A cancelled job closes with a second Begin of -1 and sends no End. The event before it is
    // the 20 percent one, so no further frame was reported after the flag was set.
    EXPECT_EQ(events_.events.back(), (Event{'B', -1, 0, 0}));
    EXPECT_EQ(events_.events[events_.events.size() - 2], (Event{'P', 20, 0, 0}));
    EXPECT_FALSE(std::filesystem::exists(Platform::Utf16ToUtf8(path)));
    EXPECT_TRUE(std::filesystem::is_empty(scratch_.Path()));
}

TEST_F(PreviewFileTest, AFileThatCannotBeCreatedIsBeginZeroAndNothingElse)
{
    auto menu = Menu("width=\"1280\" height=\"720\"");
    const std::u16string path = PathOf("missing/_page_0_.avi");
    EXPECT_FALSE(writer_.WritePagePreview(path, 1000.0, 25.0, menu.get(), 0, nullptr));
    // When the file cannot be opened, a single Begin with 0 is the whole report, with no End after
    // it.
    EXPECT_EQ(events_.events, (std::vector<Event>{{'B', 0, 0, -1}}));
}

TEST_F(PreviewFileTest, FramesThatCannotBeWrittenEndTheJobWithAFailureAndKeepNoFile)
{
    // Files of this process may not grow past 100 KB: the header fits, a frame does not.
    struct rlimit before
    {
    };
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    // Only the soft limit is lowered, so the process may raise it again afterwards. One 352x240
    // frame of 4 bytes per pixel is 337920 bytes, well over the 102400 allowed.
    small.rlim_cur = 100 * 1024;
    // By default this signal ends the process. Ignored, it lets the write fail with an error that
    // the writer can report.
    std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto menu = Menu("width=\"1280\" height=\"720\"");
    const std::u16string path = PathOf("_video_1_0_.avi");
    const bool written =
        writer_.WriteElementPreview(path, 1000.0, 25.0, 1, 0, menu->GetPage(0)->GetButton(0), nullptr);
    // The limit holds for the whole process, so it is restored before the first check, which could
    // leave the test early.
    setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_FALSE(written);
    ASSERT_FALSE(events_.events.empty());
    EXPECT_EQ(events_.events.front(), (Event{'B', 1, 1, 0}));
    // A failed write ends with End 0, unlike a cancel (Begin -1) or a file that could not be
    // created (Begin 0).
    EXPECT_EQ(events_.events.back(), (Event{'E', 0, 1, 0}));
    EXPECT_TRUE(std::filesystem::is_empty(scratch_.Path()))
        << "neither the preview nor its scratch file stays";
}
