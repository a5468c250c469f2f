// The engine rendering hand-written job documents over ffmpeg-made clips, checked with ffprobe
// and with frames read back by ffmpeg.

#include "suite/QivCutlane/engine/tests/RenderFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include <sys/stat.h>

using namespace RenderFixtures;
using Qiv::RenderEngine;

extern "C" {
#include <libavutil/log.h>
}

namespace {

// A partial output beside the destination (the engine names it "<destination>.part-XXXXXX").
bool HasPartialFile(const std::string& destination)
{
    namespace fs = std::filesystem;
    fs::path d(destination);
    std::error_code ignored;
    if (!fs::is_directory(d.parent_path(), ignored)) {
        return false;
    }
    const std::string prefix = d.filename().string() + ".part";
    for (const auto& entry : fs::directory_iterator(d.parent_path(), ignored)) {
        if (entry.path().filename().string().rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

// The encoders' own chatter would drown the test output.
const int kQuietLibraries = (av_log_set_level(AV_LOG_ERROR), 0);

constexpr double kFrameMs = 40;
// Mean luma difference allowed between an output frame and the source frame it shows: the
// output is encoded lossily; frames of the other clip differ by far more.
constexpr double kSameFrame = 6;

TEST(RenderEngineTest, MainStreamPlaysSourcesOverTheirIntervalsWithGapsAsColour)
{
    std::string a = Clip("a"), b = Clip("b");
    std::string out = Output("main.mp4");
    JobParts parts;
    parts.sources = VideoSource(a, 0, 2000) + ColorSource(0x0000FF, 1000) + VideoSource(b, 500, 2500);
    Outcome outcome = Render(Job(parts, out, 19));

    ASSERT_TRUE(outcome.finished) << Platform::Utf16ToUtf8(outcome.errorText);
    EXPECT_NEAR(DurationMs(out), 5000, kFrameMs);
    EXPECT_EQ(Codecs(out), "aac,h264");
    EXPECT_EQ(FrameSize(out), "160x120");
    EXPECT_EQ(VideoFrameCount(out), 125);
    ASSERT_FALSE(outcome.progress.empty());
    EXPECT_TRUE(std::is_sorted(outcome.progress.begin(), outcome.progress.end()));
    EXPECT_EQ(outcome.progress.back(), 100);

    // Frames on either side of each cut show the source frame of that time.
    struct Case
    {
        int outputFrame;
        std::string source;
        int sourceFrame;
    };
    const Case cases[] = {{0, a, 0}, {49, a, 49}, {75, b, 12}, {76, b, 13}, {124, b, 61}};
    for (const Case& c : cases) {
        auto rendered = Luma(out, c.outputFrame);
        double same = MeanDifference(rendered, Luma(c.source, c.sourceFrame));
        EXPECT_LT(same, kSameFrame) << c.outputFrame;
        EXPECT_GT(MeanDifference(rendered, Luma(c.source == a ? b : a, c.sourceFrame)), 4 * kSameFrame);
        // Closer to its own source frame than to the neighbours: a cut one frame off shows.
        for (int near : {c.sourceFrame - 1, c.sourceFrame + 1}) {
            if (near >= 0) {
                EXPECT_LT(same, MeanDifference(rendered, Luma(c.source, near)))
                    << c.outputFrame << " vs " << near;
            }
        }
    }
    // The gap is pure red: full-range luma about 76 everywhere.
    EXPECT_NEAR(MeanDifference(Luma(out, 60), std::vector<unsigned char>(160 * 120, 76)), 0, 3);
    // Sound of the first clip, silence in the gap.
    EXPECT_GT(SoundLevel(out, 200, 1800), 0.05);
    EXPECT_LT(SoundLevel(out, 2100, 2900), 0.01);
}

TEST(RenderEngineTest, CrossFadeBlendsTheTwoSidesOverTheOverlap)
{
    std::string a = Clip("a"), b = Clip("b");
    std::string out = Output("fade.mp4");
    JobParts parts;
    parts.sources = VideoSource(a, 0, 2000) + Fade(1000) + VideoSource(b, 0, 2000);
    Outcome outcome = Render(Job(parts, out, 19));

    ASSERT_TRUE(outcome.finished) << Platform::Utf16ToUtf8(outcome.errorText);
    EXPECT_NEAR(DurationMs(out), 3000, kFrameMs);
    EXPECT_EQ(VideoFrameCount(out), 75);
    // Before the overlap: only a; half-way: an even mix of a at 1.5 s and b at 0.5 s; after: b.
    EXPECT_LT(MeanDifference(Luma(out, 20), Luma(a, 20)), kSameFrame);
    auto mid = Luma(out, 37), fromA = Luma(a, 37), fromB = Luma(b, 12);
    std::vector<unsigned char> expected(mid.size());
    for (size_t i = 0; i < expected.size() && i < fromA.size() && i < fromB.size(); ++i) {
        expected[i] = static_cast<unsigned char>((fromA[i] + fromB[i] + 1) / 2);
    }
    EXPECT_LT(MeanDifference(mid, expected), kSameFrame);
    EXPECT_GT(MeanDifference(mid, fromA), 2 * kSameFrame);
    EXPECT_LT(MeanDifference(Luma(out, 60), Luma(b, 35)), kSameFrame);
}

TEST(RenderEngineTest, SpeedAndStillPictureAndColourFillTheirDurations)
{
    std::string a = Clip("a"), png = Clip("png");
    std::string out = Output("speed.mp4");
    JobParts parts;
    parts.sources = VideoSource(a, 0, 2000, 2.0) + "<ImageSource FilePath=\"" + Escape(png) +
                    "\" Duration=\"1000\" OriginalWidth=\"160\" OriginalHeight=\"120\" BackColor=\"0\" "
                    "ResizeType=\"1\"/>";
    Outcome outcome = Render(Job(parts, out, 19));
    ASSERT_TRUE(outcome.finished) << Platform::Utf16ToUtf8(outcome.errorText);
    EXPECT_NEAR(DurationMs(out), 2000, kFrameMs);
    // At double speed output frame 10 shows source frame 20.
    EXPECT_LT(MeanDifference(Luma(out, 10), Luma(a, 20)), kSameFrame);
    EXPECT_LT(MeanDifference(Luma(out, 40), Luma(png, 0)), kSameFrame);
}

TEST(RenderEngineTest, OtherFileTypesAreWrittenWithTheirCodecs)
{
    std::string a = Clip("a");
    struct Case
    {
        int fileType;
        const char* name;
        const char* codecs;
        int frames; // -1: no picture
    };
    const Case cases[] = {
        {1, "t.avi", "h264,mp3", 25},      {2, "t.mpg", "mp2,mpeg2video", 25}, {3, "t.wmv", "wmav2,wmv2", 25},
        {5, "t.mov", "aac,h264", 25},      {8, "t.mkv", "aac,h264", 25},       {10, "t.flv", "flv1,mp3", 25},
        {28, "t.ts", "aac,h264", 25},      {50, "t.gif", "gif", 25},           {24, "t.m4a", "aac", -1},
        {0, "byname.mkv", "aac,h264", 25},
    };
    for (const Case& c : cases) {
        std::string out = Output(c.name);
        JobParts parts;
        parts.sources = VideoSource(a, 0, 1000);
        Outcome outcome = Render(Job(parts, out, c.fileType));
        ASSERT_TRUE(outcome.finished) << c.name << ": " << Platform::Utf16ToUtf8(outcome.errorText);
        EXPECT_EQ(Codecs(out), c.codecs) << c.name;
        if (c.frames > 0) {
            EXPECT_EQ(VideoFrameCount(out), c.frames) << c.name;
            EXPECT_EQ(FrameSize(out), "160x120") << c.name;
        } else {
            EXPECT_NEAR(DurationMs(out), 1000, 50) << c.name;
        }
    }
}

TEST(RenderEngineTest, JobsThatCannotBeRenderedReportAnErrorAndLeaveNoFile)
{
    std::filesystem::path garbage = Folder() / "garbage.mp4";
    std::ofstream(garbage) << "this is not a media file";
    std::string out = Output("never.mp4");
    struct Case
    {
        const char* what;
        std::string job;
        int code;
    };
    std::filesystem::path fifo = Folder() / "pipe.mp4";
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    JobParts missing, broken, pipe, fine;
    pipe.sources = VideoSource(fifo.string(), 0, 1000);
    missing.sources = VideoSource((Folder() / "missing.mp4").string(), 0, 1000);
    broken.sources = ColorSource(0, 500) + VideoSource(garbage.string(), 0, 1000);
    fine.sources = ColorSource(0, 500);
    const Case cases[] = {
        {"missing source", Job(missing, out, 19), RenderEngine::kErrorSource},
        {"unreadable source", Job(broken, out, 19), RenderEngine::kErrorSource},
        {"pipe as source", Job(pipe, out, 19), RenderEngine::kErrorSource},
        {"not XML", "<Cutlane><MultiSource>", RenderEngine::kErrorJobDocument},
        {"no stream", "<Cutlane/>", RenderEngine::kErrorJobDocument},
        {"unknown file type", Job(fine, out, 999), RenderEngine::kErrorDestination},
        {"no destination", Job(fine, "", 19), RenderEngine::kErrorDestination},
        {"missing folder", Job(fine, (Folder() / "no-such-folder" / "x.mp4").string(), 19),
         RenderEngine::kErrorOutput},
    };
    for (const Case& c : cases) {
        Outcome outcome = Render(c.job, 20);
        EXPECT_TRUE(outcome.ended) << c.what;
        EXPECT_FALSE(outcome.finished) << c.what;
        EXPECT_EQ(outcome.errorCode, c.code) << c.what;
        EXPECT_FALSE(outcome.errorText.empty()) << c.what;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
        EXPECT_FALSE(HasPartialFile(out)) << c.what;
    }
}

TEST(RenderEngineTest, SuspendHoldsStopEndsAndNothingIsLeftUnderTheDestination)
{
    std::string out = Output("stopped.mp4");
    JobParts parts;
    parts.sources = ColorSource(0x00FF00, 600000);
    parts.width = 320;
    parts.height = 240;
    std::atomic<int> progress{0};
    std::atomic<bool> ended{false};
    RenderEngine::Callbacks callbacks;
    callbacks.progress = [&](int p) { progress = p; };
    callbacks.error = [&](int, const std::u16string&) { ended = true; };
    callbacks.finished = [&] { ended = true; };
    RenderEngine engine(callbacks);
    ASSERT_TRUE(engine.Start(Platform::Utf8ToUtf16(Job(parts, out, 19))));
    EXPECT_FALSE(engine.Start(Platform::Utf8ToUtf16(Job(parts, out, 19)))) << "a second job while busy";
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (progress.load() < 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_GE(progress.load(), 1);
    EXPECT_TRUE(HasPartialFile(out));
    EXPECT_FALSE(std::filesystem::exists(out));

    ASSERT_TRUE(engine.Suspend());
    const int atSuspend = progress.load();
    EXPECT_TRUE(engine.IsSuspended());
    // The job checks the suspension before each frame, so only the frame under way may still end
    // and move the progress, by one step (a percent is 150 frames here), however late it ends on a
    // busy machine; a job that went on moves it a step each 150 frames.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const int held = progress.load();
    EXPECT_LE(held, atSuspend + 1) << "the suspended job went on";
    EXPECT_TRUE(engine.IsRunning());

    // Resumed, the job goes on past the step the frame under way could reach.
    ASSERT_TRUE(engine.Resume());
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (progress.load() <= atSuspend + 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(progress.load(), atSuspend + 1);
    EXPECT_LT(progress.load(), 100);

    // A stop while suspended ends the job too.
    engine.Suspend();
    engine.Stop();
    EXPECT_FALSE(engine.IsRunning());
    EXPECT_FALSE(ended.load()) << "a stopped job reports neither finished nor an error";
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(HasPartialFile(out));
    EXPECT_FALSE(engine.Suspend());
    EXPECT_FALSE(engine.Resume());

    // The engine takes the next job after a stop.
    parts.sources = ColorSource(0, 400);
    ASSERT_TRUE(engine.Start(Platform::Utf8ToUtf16(Job(parts, out, 19))));
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!ended.load() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(ended.load());
    EXPECT_TRUE(std::filesystem::exists(out));
}

TEST(RenderEngineTest, MixedSoundsPlayAtTheirTimesWithVolumeAndEnvelope)
{
    std::string tone = Clip("tone");
    auto mix = [&](const std::string& extra, const std::string& transforms) {
        return "<AudioSource StartTime=\"1000\" Duration=\"1000\"" + extra + "><Source FilePath=\"" +
               Escape(tone) + "\" AudioTrack=\"0\" PlayOffset=\"0\" Speed=\"1\"/>" + transforms +
               "</AudioSource>";
    };
    struct Case
    {
        const char* what;
        std::string source;
        double first;  // level in 1.1 .. 1.4 s relative to the plain mix
        double second; // level in 1.6 .. 1.9 s
    };
    const std::string halfEnvelope =
        "<AudioTransforms><AudioTransform-Envelope TimeArray=\"0.000000 1000.000000 \" "
        "pcAmplifyArray=\"50.000000 50.000000 \" SplineType=\"0\" Duration=\"1000\"/></AudioTransforms>";
    const std::string rampEnvelope =
        "<AudioTransforms><AudioTransform-Envelope TimeArray=\"0.000000 500.000000 501.000000 1000.000000 \" "
        "pcAmplifyArray=\"0.000000 0.000000 100.000000 100.000000 \" SplineType=\"0\" "
        "Duration=\"1000\"/></AudioTransforms>";
    const Case cases[] = {
        {"plain", mix("", ""), 1, 1},
        {"muted", mix(" Amplify=\"0\"", ""), 0, 0},
        {"half", mix("", halfEnvelope), 0.5, 0.5},
        {"silent then full", mix("", rampEnvelope), 0, 1},
    };
    double plain = 0;
    for (const Case& c : cases) {
        std::string out = Output("mix.mp4");
        JobParts parts;
        parts.sources = ColorSource(0, 3000);
        parts.audioSources = c.source;
        Outcome outcome = Render(Job(parts, out, 19));
        ASSERT_TRUE(outcome.finished) << c.what << Platform::Utf16ToUtf8(outcome.errorText);
        EXPECT_LT(SoundLevel(out, 100, 900), 0.005) << c.what;
        EXPECT_LT(SoundLevel(out, 2100, 2900), 0.005) << c.what;
        double first = SoundLevel(out, 1100, 1400), second = SoundLevel(out, 1600, 1900);
        if (plain == 0) {
            plain = first;
            ASSERT_GT(plain, 0.05);
        }
        EXPECT_NEAR(first / plain, c.first, 0.08) << c.what;
        EXPECT_NEAR(second / plain, c.second, 0.08) << c.what;
    }
}

TEST(RenderEngineTest, PictureInPictureSitsAtItsPlaceWithItsOpacity)
{
    std::string out = Output("pip.mp4");
    auto overlay = [](int opacity) {
        return "<VideoOverlay><OverlaySetting StartTime=\"500\" EndTime=\"1500\" AudioWeight=\"100\">"
               "<AlphaTransparency>" +
               std::to_string(opacity) +
               "</AlphaTransparency><centerx>40</centerx>"
               "<centery>30</centery><Rotate Angle=\"0\"/></OverlaySetting><SingleSource><VideoSources>" +
               ColorSource(0xFFFFFF, 1000) +
               "</VideoSources><DestinationFormat><VideoFormat Width=\"80\" "
               "Height=\"60\"/></DestinationFormat>"
               "</SingleSource></VideoOverlay>";
    };
    struct Case
    {
        int opacity;
        double corner; // full-range luma expected in the top-left quarter at 1 s
    };
    const Case cases[] = {{255, 255}, {128, 128}, {0, 0}};
    for (const Case& c : cases) {
        JobParts parts;
        parts.sources = ColorSource(0, 2000);
        parts.videoOverlays = overlay(c.opacity);
        Outcome outcome = Render(Job(parts, out, 19));
        ASSERT_TRUE(outcome.finished) << Platform::Utf16ToUtf8(outcome.errorText);
        EXPECT_NEAR(DurationMs(out), 2000, kFrameMs);
        auto at = [&](int frame, int x0, int y0) {
            auto luma = Luma(out, frame);
            double sum = 0;
            for (int y = y0 + 10; y < y0 + 50; ++y) {
                for (int x = x0 + 10; x < x0 + 70; ++x) {
                    sum += luma.at(static_cast<size_t>(y) * 160 + x);
                }
            }
            return sum / (40 * 60);
        };
        EXPECT_NEAR(at(25, 0, 0), c.corner, 6) << c.opacity;
        EXPECT_NEAR(at(25, 80, 60), 0, 4) << c.opacity;
        EXPECT_NEAR(at(5, 0, 0), 0, 4) << "before the overlay starts";
        EXPECT_NEAR(at(45, 0, 0), 0, 4) << "after the overlay ends";
    }
}

TEST(RenderEngineTest, MovingPictureInPictureFollowsItsPathScaleAndFade)
{
    std::string out = Output("motion.mp4");
    auto overlay = [](const std::string& settings) {
        return "<VideoOverlay><OverlaySetting StartTime=\"0\" EndTime=\"2000\"><AlphaTransparency>255"
               "</AlphaTransparency>" +
               settings + "</OverlaySetting><SingleSource><VideoSources>" + ColorSource(0xFFFFFF, 2000) +
               "</VideoSources><DestinationFormat><VideoFormat Width=\"40\" "
               "Height=\"30\"/></DestinationFormat>"
               "</SingleSource></VideoOverlay>";
    };
    const std::string path =
        "<CubicBezierCurve Time=\"0.000000 2000.000000\" Points=\"20 15 20 15 140 105 140 105\"/>";
    struct Probe
    {
        int frame, x, y;
        double luma;
    };
    struct Case
    {
        const char* what;
        std::string settings;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {"path",
         path,
         {{0, 20, 15, 255}, {25, 80, 60, 255}, {25, 20, 15, 0}, {49, 138, 103, 255}, {25, 50, 40, 0}}},
        {"path and scale",
         path + "<Scale Units=\"0.000000 1.000000 1000.000000 2.000000 2000.000000 2.000000\"/>",
         {{25, 80, 60, 255}, {25, 50, 40, 255}, {25, 20, 15, 0}}},
        {"fade in",
         path + "<VideoComposeBegin Time=\"1000\" effectid=\"1\" randomnumber=\"0\"/>",
         {{0, 20, 15, 0}, {25, 80, 60, 255}, {12, 37, 28, 122}}},
    };
    for (const Case& c : cases) {
        JobParts parts;
        parts.sources = ColorSource(0, 2000);
        parts.videoOverlays = overlay(c.settings);
        Outcome outcome = Render(Job(parts, out, 19));
        ASSERT_TRUE(outcome.finished) << Platform::Utf16ToUtf8(outcome.errorText);
        for (const Probe& p : c.probes) {
            auto luma = Luma(out, p.frame);
            double sum = 0;
            for (int y = p.y - 2; y <= p.y + 2; ++y) {
                for (int x = p.x - 2; x <= p.x + 2; ++x) {
                    sum += luma.at(static_cast<size_t>(y) * 160 + x);
                }
            }
            EXPECT_NEAR(sum / 25, p.luma, 30)
                << c.what << " frame " << p.frame << " at " << p.x << "," << p.y;
        }
    }
}

TEST(RenderEngineTest, SoundOnlyJobsMixTheirSourcesWithTheMixVolume)
{
    std::string tone = Clip("tone");
    auto job = [&](const std::string& out, int fileType, const std::string& transforms) {
        return "<Cutlane ThreadPriority=\"0\"><AudioOverlays><AudioSources OverflowCorrection=\"0\">"
               "<AudioSource StartTime=\"500\" Duration=\"1000\"><Source FilePath=\"" +
               Escape(tone) +
               "\" AudioTrack=\"0\" PlayOffset=\"0\" Speed=\"1\"/></AudioSource></AudioSources>" +
               transforms +
               "<DestinationFormat><AudioFormat SampleRate=\"44100\" Channels=\"2\"/></DestinationFormat>"
               "</AudioOverlays><Destination FilePath=\"" +
               Escape(out) + "\" FileType=\"" + std::to_string(fileType) + "\"/></Cutlane>";
    };
    const std::string half =
        "<AudioTransforms><AudioTransform-Amplify dbAmplify=\"-6.0206\"><timeline begin=\"0\" "
        "end=\"1500\" fadein=\"0\" fadeout=\"0\"/></AudioTransform-Amplify></AudioTransforms>";
    double full = 0;
    for (int fileType : {24, 19}) {
        for (const std::string& transforms : {std::string(), half}) {
            std::string out = Output(fileType == 24 ? "sound.m4a" : "sound.mp4");
            Outcome outcome = Render(job(out, fileType, transforms));
            ASSERT_TRUE(outcome.finished) << Platform::Utf16ToUtf8(outcome.errorText);
            EXPECT_EQ(Codecs(out), "aac") << fileType;
            EXPECT_NEAR(DurationMs(out), 1500, 50) << fileType;
            EXPECT_LT(SoundLevel(out, 50, 450), 0.005);
            double level = SoundLevel(out, 700, 1300);
            if (full == 0) {
                full = level;
                ASSERT_GT(full, 0.05);
            }
            EXPECT_NEAR(level / full, transforms.empty() ? 1.0 : 0.5, 0.08) << fileType;
        }
    }
}

// The documents the render-job builder writes, with their media replaced by the test clips
// (.wav by the tone, anything else by clip a) and their destination by a test file.
TEST(RenderEngineTest, RendersTheBuildersJobDocuments)
{
    const std::filesystem::path golden =
        std::filesystem::path(ORBELLE_SOURCE_DIR) / "timeline" / "model" / "tests" / "golden";
    if (!std::filesystem::exists(golden)) {
        GTEST_SKIP() << "no job documents at " << golden;
    }
    const std::map<std::string, double> durations = {
        {"gap.job.xml", 25000},         {"transition.job.xml", 20000},  {"deletions.job.xml", 13000},
        {"effect-mask.job.xml", 10000}, {"mix-envelope.job.xml", 7000}, {"pip-motion.job.xml", 15000},
    };
    const std::string a = Clip("a"), tone = Clip("tone");
    for (const auto& [name, duration] : durations) {
        std::ifstream in(golden / name);
        if (!in) {
            continue;
        }
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string out =
            Output("golden-" + name + (text.find("<Cutlane") != std::string::npos ? ".wmv" : ".mp4"));
        text = std::regex_replace(text, std::regex("FilePath=\"[^\"]*\\.wav\""), "FilePath=\"" + tone + "\"");
        text = std::regex_replace(text, std::regex("FilePath=\"[^\"]*\\.mp4\""), "FilePath=\"" + a + "\"");
        text = std::regex_replace(text, std::regex("(<Destination FilePath=\")[^\"]*"), "$1" + out);
        if (text.find("<Cutlane") == std::string::npos) {
            size_t root = text.find("<MultiSource");
            ASSERT_NE(root, std::string::npos) << name;
            text = "<Cutlane ThreadPriority=\"0\">" + text.substr(root) + "<Destination FilePath=\"" + out +
                   "\" FileType=\"19\"/></Cutlane>";
        }
        Outcome outcome = Render(text);
        ASSERT_TRUE(outcome.finished) << name << ": " << Platform::Utf16ToUtf8(outcome.errorText);
        // The container's own duration of a WMV file counts the sound's last packet in full.
        if (out.ends_with(".mp4")) {
            EXPECT_NEAR(DurationMs(out), duration, kFrameMs) << name;
        }
        EXPECT_EQ(VideoFrameCount(out), static_cast<int>(duration / kFrameMs)) << name;
    }
}

} // namespace
