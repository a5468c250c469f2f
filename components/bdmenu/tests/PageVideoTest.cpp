// The page background video: the formats the writer is asked for, the refusals that stop the
// build, the frames written frame by frame (counted by ffprobe) with the page's sound looped, the
// header-only file, and a whole menu built with its page videos, stopped half way through too.

#include "components/bdmenu/BluRayMenuSimple.h"
#include "components/bdmenu/CacheManager.h"
#include "components/bdmenu/CompoundVideoM2TS.h"
#include "components/bdmenu/MenuBuildRun.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

using namespace BluRayMenu;
using TestSupport::ScratchFolder;

namespace {

// Paints a one-colour picture for any transforms, so every page has something to show.
class PlainRenderer : public IElementPictureRenderer
{
public:
    // Ignores both transform strings, so the up and over states of a button come out alike. The
    // caller owns the bitmap it gets.
    std::unique_ptr<Gdiplus::Bitmap> RenderTransforms(const std::u16string&, const std::u16string&, int width,
                                                      int height) override
    {
        // A width or height of zero or less has no picture, so null goes back before a Bitmap is
        // made.
        if (width <= 0 || height <= 0) {
            return nullptr;
        }
        auto picture = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
        // The Graphics is a temporary that ends with this statement, so nothing is still drawing
        // on the bitmap when it is handed over. Alpha 255 makes the fill opaque.
        Gdiplus::Graphics(picture.get()).Clear(Gdiplus::Color(255, 40, 120, 200));
        return picture;
    }
};

const std::string kButton =
    "<button index=\"0\" type=\"mask\" drawtobackgroundupstate=\"0\"><rect left=\"100\" "
    "top=\"100\" right=\"300\" bottom=\"160\" resize=\"-1\"/><state><up load=\"sync\">"
    "<transforms><Fill/></transforms></up><over load=\"sync\"><transforms><Fill/>"
    "</transforms></over></state><move left=\"-1\" right=\"-1\" up=\"-1\" down=\"-1\" "
    "key=\"-1\"/><action type=\"page\" link=\"1\"/></button>";

// The path goes into the attribute unescaped, so it must hold no quote, ampersand or angle
// bracket. EndTime is in milliseconds: 1000 for the one-second tone, which SoundDurationMs must
// read back as 1000.
std::string SoundXml(const std::string& file, int milliseconds)
{
    return "<sound><MultiSource><SingleSource><VideoSources><VideoSource FilePath=\"" + file +
           "\" AudioTrack=\"0\" VideoTrack=\"-1\" StartTime=\"0\" EndTime=\"" + std::to_string(milliseconds) +
           "\" Speed=\"1\"/></VideoSources><DestinationFormat><AudioFormat SampleRate=\"48000\" "
           "Channels=\"2\"/>"
           "</DestinationFormat></SingleSource></MultiSource></sound>";
}

// The duration is in seconds, unlike the milliseconds of SoundXml. The default sound is an empty
// sound element, while passing "" leaves the element out altogether, as the pop-up page of the
// menu test does.
std::string PageXml(double seconds, bool video, const std::string& sound = "<sound></sound>",
                    bool popUp = false)
{
    std::ostringstream out;
    // A stream prints 2.5 as "2.5" and 20 as "20", without the trailing zeros std::to_string would
    // add.
    out << "<page duration=\"" << seconds << "\" bkvideo=\"" << (video ? 1 : 0) << "\" pop_up=\""
        << (popUp ? 1 : 0) << "\" title=\"1\">" << sound << kButton << "</page>";
    return out.str();
}

// size and aspect are ready-made attribute pairs, but rate is the bare value. It stays text, so
// "23.976" reaches the parser exactly as written.
std::u16string MenuXml(const std::string& size, const std::string& rate, const std::string& aspect,
                       const std::string& pages)
{
    return Platform::Utf8ToUtf16("<menu " + size + " framerate=\"" + rate + "\" " + aspect + ">" + pages +
                                 "</menu>");
}

const std::string k720 = "width=\"1280\" height=\"720\"";
const std::string k169 = "aspectx=\"16\" aspecty=\"9\"";

// The values ffprobe gives for the streams of a file, as "index.key" -> value.
std::map<std::string, std::string> Probe(const std::string& path)
{
    // -count_frames makes ffprobe decode the streams, so nb_read_frames is the number of frames
    // really found and not a figure taken from a header.
    const auto run = TestSupport::RunTool({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                           "stream=index,codec_type,codec_name,width,height,r_frame_rate,"
                                           "nb_read_frames,sample_rate,channels",
                                           "-of", "flat=s=.", path});
    std::map<std::string, std::string> values;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        // streams.stream.0.width=1280
        const size_t equals = line.find('=');
        // Only per-stream values are kept; a line with another prefix or without an equals sign is
        // skipped.
        if (line.rfind("streams.stream.", 0) != 0 || equals == std::string::npos) {
            continue;
        }
        std::string value = line.substr(equals + 1);
        // The flat writer puts text in quotes and leaves numbers bare, so "h264" loses its quotes
        // and 1280 passes through unchanged.
        if (value.size() >= 2 && value.front() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        // 15 is the length of "streams.stream.". In the sample line the equals sign is at 22, so
        // the key is the 7 characters "0.width" and the value is 1280.
        values[line.substr(15, equals - 15)] = value;
    }
    return values;
}

class PageVideoTest : public ::testing::Test
{
protected:
    // The renderer and the stop flag are shared beyond one test object, so both are set here
    // before a menu is built. A flag left at 1 would look like a stop request to the next build.
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        SetElementPictureRenderer(&renderer_);
        BuildStopFlag().store(0);
    }
    // The renderer is unregistered while renderer_ still exists, because only its address was
    // registered. Clearing the flag matters after the tests that end with it at 1.
    void TearDown() override
    {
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

    PlainRenderer renderer_;
};

} // namespace

TEST(PageVideoFormatTest, FormatsFramesAndOptionName)
{
    struct Case
    {
        int width;
        int height;
        double rate;
        int aspectX;
        int aspectY;
        // The expected index, with -1 for a combination that has no format.
        int index;
    };
    // The first six rows are the accepted formats, numbered 0 to 5. The other four show that 25
    // frames per second is refused at 720 lines, that 50 is accepted at 720 lines but not at 1080,
    // that 720x576 has no entry, and that 4:3 is refused even with a size and rate that pass at
    // 16:9.
    const Case cases[] = {
        {1280, 720, 23.976, 16, 9, 0}, {1280, 720, 24, 16, 9, 1},      {1280, 720, 50, 16, 9, 2},
        {1280, 720, 59.94, 16, 9, 3},  {1920, 1080, 23.976, 16, 9, 4}, {1920, 1080, 24, 16, 9, 5},
        {1280, 720, 25, 16, 9, -1},    {1920, 1080, 50, 16, 9, -1},    {720, 576, 25, 16, 9, -1},
        {1280, 720, 24, 4, 3, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PageVideoFormatIndex(c.width, c.height, c.rate, c.aspectX, c.aspectY), c.index)
            << c.width << 'x' << c.height << '@' << c.rate << ' ' << c.aspectX << ':' << c.aspectY;
    }
    // 23.976 * 2.5 is 59.94 and gives 59: the unfinished last frame is dropped, not rounded up.
    // The encoder test below expects the same 59 in the written file.
    EXPECT_EQ(PageVideoFrameCount(23.976, 2.5), 59);
    EXPECT_EQ(PageVideoFrameCount(24, 10), 240);
    EXPECT_EQ(PageVideoFrameCount(24, 0), 0);
    // The twelfth character is the Cyrillic capital Es (U+0421), which looks like a Latin C. The
    // length is 11 + 1 + 7 = 19. Retyping the name with a Latin C gives a different string, so the
    // letter is checked by its code.
    const std::u16string name = GenerateXmlContentsOptionName();
    ASSERT_EQ(name.size(), 19u);
    EXPECT_EQ(name[11], u'\u0421');
    EXPECT_EQ(name.substr(0, 11), u"GenerateXML");
    EXPECT_EQ(name.substr(12), u"ontents");
}

TEST_F(PageVideoTest, UnsupportedMenusAreRefusedAndStopTheBuild)
{
    struct Case
    {
        const char* what;
        std::string size;
        std::string rate;
        std::string aspect;
    };
    const Case cases[] = {
        {"720p at 25", k720, "25", k169},
        {"4:3", k720, "24", "aspectx=\"4\" aspecty=\"3\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The round before leaves the flag at 1. Without this reset the check for 1 below would
        // pass whether or not this refusal had set it.
        BuildStopFlag().store(0);
        ScratchFolder folder("pagevideo-refused");
        auto menu = Menu(MenuXml(c.size, c.rate, c.aspect, PageXml(1, true)));
        CompoundVideoM2TS encoder;
        // A refused format shows in three ways: Build returns false, the flag goes to 1 so that
        // the rest of the build ends too, and no output file is left.
        EXPECT_FALSE(
            encoder.Build(Platform::Utf8ToUtf16(folder.File("v.m2ts")), menu.get(), 0, 1, 1, nullptr));
        EXPECT_EQ(BuildStopFlag().load(), 1);
        EXPECT_FALSE(std::filesystem::exists(folder.File("v.m2ts")));
    }
    // A page index past the end (1 in a menu of one page) and a null menu also make Build return
    // false, but they must leave the flag at 0. Only a refused format stops the whole build here.
    BuildStopFlag().store(0);
    auto menu = Menu(MenuXml(k720, "24", k169, PageXml(1, true)));
    CompoundVideoM2TS encoder;
    EXPECT_FALSE(encoder.Build(u"/nowhere/v.m2ts", menu.get(), 1, 1, 1, nullptr)); // no such page
    EXPECT_FALSE(encoder.Build(u"/nowhere/v.m2ts", nullptr, 0, 1, 1, nullptr));
    EXPECT_EQ(BuildStopFlag().load(), 0);
}

TEST_F(PageVideoTest, WritesEveryFrameWithTheSoundLooped)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    TestSupport::ClipSpec tone;
    tone.kind = TestSupport::ClipSpec::Kind::Audio;
    // The tone lasts 1 second and the page 2.5, so the sound has to be repeated to cover the page.
    tone.seconds = 1;
    tone.audioCodec = "pcm_s16le";
    tone.sampleRate = 48000;
    tone.container = ".wav";
    const std::string sound = TestSupport::CachedClip(tone, "pagesound");
    ASSERT_FALSE(sound.empty());
    ScratchFolder folder("pagevideo");
    auto menu = Menu(MenuXml(k720, "23.976", k169, PageXml(2.5, true, SoundXml(sound, 1000))));
    ASSERT_DOUBLE_EQ(menu->GetFrameRate(), 23.976);
    EXPECT_DOUBLE_EQ(SoundDurationMs(menu->GetPage(0)->GetSoundXml()), 1000);

    std::atomic<int32_t> frames{0};
    CompoundVideoM2TS encoder;
    const std::string path = folder.File("01000.m2ts");
    // The page index is 0, the length 2.5 seconds and the mode 1, which writes frames. The counter
    // is optional: the other calls pass null.
    ASSERT_TRUE(encoder.Build(Platform::Utf8ToUtf16(path), menu.get(), 0, 2.5, 1, &frames));
    EXPECT_TRUE(encoder.HasSound());
    EXPECT_EQ(frames.load(), 59);
    // The map is not const because operator[] is used for the lookups; a key that ffprobe did not
    // report reads as an empty string and fails the comparison.
    auto values = Probe(path);
    EXPECT_EQ(values["0.codec_name"], "h264");
    EXPECT_EQ(values["0.nb_read_frames"], "59");
    EXPECT_EQ(values["0.width"], "1280");
    EXPECT_EQ(values["0.height"], "720");
    // The menu says 23.976, but the stream must carry the exact broadcast fraction 24000/1001, not
    // 23976/1000.
    EXPECT_EQ(values["0.r_frame_rate"], "24000/1001");
    EXPECT_EQ(values["1.codec_type"], "audio");
    EXPECT_EQ(values["1.sample_rate"], "48000");
    EXPECT_EQ(values["1.channels"], "2");

    // Mode 0: the stream set-up, no frame, and no sound track without a sound.
    auto silent = Menu(MenuXml(k720, "24", k169, PageXml(2, true)));
    CompoundVideoM2TS header;
    const std::string empty = folder.File("01002.m2ts");
    ASSERT_TRUE(header.Build(Platform::Utf8ToUtf16(empty), silent.get(), 0, 2, 0, nullptr));
    EXPECT_FALSE(header.HasSound());
    values = Probe(empty);
    // count() asks whether the key exists without adding it, as operator[] would.
    EXPECT_EQ(values.count("1.codec_type"), 0u);
    // ffprobe may leave the count out or report 0 for a stream without frames, so both are
    // accepted.
    EXPECT_TRUE(values["0.nb_read_frames"].empty() || values["0.nb_read_frames"] == "0")
        << values["0.nb_read_frames"];
}

// A page whose whole picture is a grey of its frame number (40 + 8 per frame), drawn at the
// rate given: the frames of its video show which drawing each one took.
class CountingPage : public CBluRayMenuPageSimple
{
public:
    // The rate must be that of the menu, since Render uses it to turn a time back into a frame
    // number.
    explicit CountingPage(double rate) : rate_(rate) {}
    // Takes the place of the normal page drawing, so the button in the page XML is never painted.
    // At 24 frames per second, time 5/24 is frame 5 and gives grey 40 + 8 * 5 = 80.
    void Render(Gdiplus::Graphics* graphics, double time, int, double) override
    {
        // Rounding is needed because k / 24.0 * 24 can land just below k, and a plain cast would
        // then give the grey of the frame before.
        const int frame = static_cast<int>(std::lround(time * rate_));
        times.push_back(time);
        // Frame 23, the last one in the test, gives 224, so the limit of 255 is not reached and no
        // two frames share a grey.
        const auto grey = static_cast<BYTE>(std::min(255, 40 + 8 * frame));
        graphics->Clear(Gdiplus::Color(255, grey, grey, grey));
    }
    std::vector<double> times;

private:
    double rate_;
};

TEST_F(PageVideoTest, EachFrameShowsItsOwnDrawing)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ScratchFolder folder("pagevideo-order");
    // The menu starts without pages, because FromXml would create ordinary ones; the counting page
    // is added by hand instead.
    auto menu = Menu(MenuXml(k720, "24", k169, ""));
    auto page = std::make_unique<CountingPage>(24);
    page->FromXml(Platform::Utf8ToUtf16(PageXml(1, true)));
    // Ownership moves to the menu in AddPage, so a plain pointer is kept to read the recorded
    // times afterwards. It must not be used once the menu is gone.
    CountingPage* counting = page.get();
    ASSERT_TRUE(menu->AddPage(std::move(page)));
    const std::string path = folder.File("01000.m2ts");
    std::atomic<int32_t> frames{0};
    CompoundVideoM2TS encoder;
    ASSERT_TRUE(encoder.Build(Platform::Utf8ToUtf16(path), menu.get(), 0, 1, 1, &frames));
    EXPECT_EQ(frames.load(), 24);
    // Drawn once for each frame, in order.
    ASSERT_EQ(counting->times.size(), 24u);
    for (size_t k = 0; k < counting->times.size(); ++k) {
        // Each time has to be the frame number divided by the rate. A time built up by adding 1/24
        // over and over could drift from this.
        EXPECT_DOUBLE_EQ(counting->times[k], k / 24.0) << k;
    }
    // Read back as one grey pixel per frame: frame k shows the grey of drawing k, the greys rising
    // by even steps (on whatever scale the grey read-back gives them). A frame written from the
    // canvas being drawn, or from the other one, breaks the steps.
    const auto run = TestSupport::RunTool(
        {"ffmpeg", "-v", "error", "-i", path, "-vf", "scale=1:1", "-pix_fmt", "gray", "-f", "rawvideo", "-"});
    ASSERT_TRUE(run.Succeeded()) << run.Describe();
    // One pixel of one grey byte per frame, so the output size is also the number of frames
    // decoded.
    ASSERT_EQ(run.out.size(), 24u);
    // Plain char may be signed, and greys above 127 would then turn negative; hence the cast
    // through unsigned char.
    auto grey = [&](size_t k) { return static_cast<double>(static_cast<unsigned char>(run.out[k])); };
    // 24 frames have 23 gaps. The drawn step is 8; squeezed into the 16 to 235 video range it is
    // about 8 * 219 / 255 = 6.9, so a limit of 6 fits both scales.
    const double step = (grey(23) - grey(0)) / 23;
    EXPECT_GT(step, 6);
    for (size_t k = 0; k < run.out.size(); ++k) {
        // The tolerance of 3 is less than half the smallest step allowed, so a single frame
        // showing its neighbour's drawing falls outside it.
        EXPECT_NEAR(grey(k), grey(0) + step * static_cast<double>(k), 3) << "frame " << k;
    }
}

TEST_F(PageVideoTest, BuildsAMenuWithPageVideosAndStopsCleanly)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    TestSupport::ClipSpec tone;
    tone.kind = TestSupport::ClipSpec::Kind::Audio;
    tone.seconds = 1;
    tone.audioCodec = "pcm_s16le";
    tone.sampleRate = 48000;
    tone.container = ".wav";
    const std::string sound = TestSupport::CachedClip(tone, "pagesound");
    ASSERT_FALSE(sound.empty());
    // Three kinds of page in one menu: one with video and sound, one without video, and a pop-up
    // page that has no sound element.
    const std::u16string xml =
        MenuXml(k720, "24", k169,
                PageXml(2, true, SoundXml(sound, 1000)) + PageXml(2, false) + PageXml(2, false, "", true));

    ScratchFolder folder("pagevideo-menu");
    auto menu = Menu(xml);
    CacheManager cache;
    cache.SetMenu(menu.get());
    std::vector<int> progress;
    MenuBuildOptions options;
    options.folder = Platform::Utf8ToUtf16(folder.Path().string());
    options.cache = &cache;
    options.threadScheme = true;
    // The callback checks that each report carries operation 3 and page -1, and keeps the
    // percentages so that the first and last can be compared with 0 and 100.
    options.progress = [&](int operation, int page, int percent) {
        EXPECT_EQ(operation, 3);
        EXPECT_EQ(page, -1);
        progress.push_back(percent);
    };
    ASSERT_TRUE(BuildMenu(menu.get(), options));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(cache.IsResident(0));
    const auto stream = folder.Path() / "BDMV" / "STREAM";
    for (const char* name : {"01000.m2ts", "01001.m2ts", "01003.m2ts", "00501.m2ts"}) {
        EXPECT_TRUE(std::filesystem::exists(stream / name)) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(stream / "01002.m2ts"));
    auto values = Probe((stream / "01000.m2ts").string());
    // 2 seconds at 24 frames per second.
    EXPECT_EQ(values["0.nb_read_frames"], "48");
    EXPECT_EQ(values["0.width"], "1280");
    EXPECT_EQ(values["0.r_frame_rate"], "24/1");
    EXPECT_EQ(values["1.codec_type"], "audio");

    // A stop while the page video is being written: the build fails and leaves neither the
    // video nor a scratch file of it, and writes no menu stream.
    ScratchFolder stopped("pagevideo-stop");
    // 20 seconds at 24 frames per second are 480 frames, which gives the watching thread time to
    // see the scratch file before the video is finished.
    auto longer = Menu(MenuXml(k720, "24", k169, PageXml(20, true) + PageXml(2, false)));
    options.folder = Platform::Utf8ToUtf16(stopped.Path().string());
    // The cache is tied to the first menu and the callback belongs to the first build, so this
    // build of another menu gets neither. threadScheme stays on.
    options.cache = nullptr;
    options.progress = nullptr;
    const auto streams = stopped.Path() / "BDMV" / "STREAM";
    // Ends the watching loop when the build returns without a scratch file having been seen;
    // otherwise join() would wait for ever.
    std::atomic<bool> done{false};
    std::thread stopper([&] {
        // Stop once the writer has its scratch file.
        while (!done) {
            // The folder may not exist yet when the thread starts. With an error code, opening it
            // then gives an empty range; an exception leaving the thread would end the whole test
            // program.
            std::error_code ignored;
            for (const auto& entry : std::filesystem::directory_iterator(streams, ignored)) {
                if (entry.path().filename().string().find(".part-") != std::string::npos) {
                    BuildStopFlag().store(1);
                    return;
                }
            }
            std::this_thread::yield();
        }
    });
    // The build runs on this thread while the other one watches the folder. done has to be set
    // before join().
    EXPECT_FALSE(BuildMenu(longer.get(), options));
    done = true;
    stopper.join();
    // A stopped build does not clear the flag itself; TearDown does that.
    EXPECT_EQ(BuildStopFlag().load(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(streams));
}
