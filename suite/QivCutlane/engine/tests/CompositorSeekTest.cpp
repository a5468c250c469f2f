// The compositor started at a frame against the frames made from the start: the same picture
// and sound at and after the frame, over a timeline of cuts, a cross-fade, a picture-in-picture
// overlay, a still picture, a colour, a mixed sound and sound in clips of two kinds.

#include "suite/QivCutlane/engine/Compositor.h"
#include "suite/QivCutlane/engine/RenderJob.h"
#include "suite/QivCutlane/engine/tests/RenderFixtures.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <string>
#include <vector>

using namespace RenderFixtures;

namespace {

// Clips with a key frame every 12 pictures, so that starting part way in decodes from a key
// frame before the position: "gop" (H.264 and AAC in MP4), "pcm" (H.264 and 16-bit sound in
// QuickTime), 4 s at 25 fps. The AAC is coded without noise substitution: noise bands are
// drawn from a generator the decoder carries from its first packet on, so sound decoded from
// a later packet holds other (equally loud) noise there.
std::string SeekClip(const std::string& name)
{
    const std::vector<std::string> sound = name == "gop" ? std::vector<std::string>{"aac", "-aac_pns", "0"}
                                                         : std::vector<std::string>{"pcm_s16le"};
    const std::string source = name == "gop" ? "testsrc" : "testsrc2";
    std::filesystem::path file = Folder() / (name + (name == "gop" ? ".mp4" : ".mov"));
    std::string error;
    if (!std::filesystem::exists(file)) {
        std::vector<std::string> command = {
            "-f",       "lavfi",   "-i",      source + "=size=160x120:rate=25:duration=4",
            "-f",       "lavfi",   "-i",      "sine=frequency=440:beep_factor=4:duration=4:sample_rate=44100",
            "-c:v",     "libx264", "-preset", "ultrafast",
            "-g",       "12",      "-bf",     "2",
            "-pix_fmt", "yuv420p", "-c:a"};
        command.insert(command.end(), sound.begin(), sound.end());
        command.push_back("-shortest");
        TestSupport::MakeMedia(command, file.string(), &error);
    }
    EXPECT_TRUE(std::filesystem::exists(file)) << "ffmpeg did not make " << file << ": " << error;
    return file.string();
}

std::string Overlay(const std::string& file)
{
    return "<VideoOverlay><OverlaySetting StartTime=\"1000\" EndTime=\"2600\" AudioWeight=\"100\">"
           "<AlphaTransparency>200</AlphaTransparency><centerx>50</centerx><centery>40</centery>"
           "<Rotate Angle=\"0\"/></OverlaySetting><SingleSource><VideoSources>" +
           VideoSource(file, 1300, 2900) +
           "</VideoSources><DestinationFormat><VideoFormat Width=\"80\" Height=\"60\"/>"
           "</DestinationFormat></SingleSource></VideoOverlay>";
}

std::string Mix(const std::string& file)
{
    return "<AudioSource StartTime=\"3100\" Duration=\"1500\"><Source FilePath=\"" + Escape(file) +
           "\" AudioTrack=\"0\" PlayOffset=\"700\" Speed=\"1\"/></AudioSource>";
}

// A made frame kept: its picture's rows and its sound.
struct Made
{
    Qiv::Compositor::Status status = Qiv::Compositor::Status::End;
    std::u16string error;
    long long index = -1;
    std::vector<uint8_t> picture;
    std::vector<float> sound;

    bool operator==(const Made&) const = default;
};

Made Take(Qiv::Compositor& compositor)
{
    Made made;
    Qiv::Compositor::Frame frame;
    made.status = compositor.Next(frame, made.error);
    if (made.status != Qiv::Compositor::Status::Frame) {
        return made;
    }
    made.index = frame.index;
    made.sound = frame.sound;
    if (const AVFrame* p = frame.picture) {
        for (int plane = 0; plane < 3; ++plane) {
            const int w = plane ? (p->width + 1) / 2 : p->width;
            const int h = plane ? (p->height + 1) / 2 : p->height;
            for (int row = 0; row < h; ++row) {
                const uint8_t* at = p->data[plane] + row * p->linesize[plane];
                made.picture.insert(made.picture.end(), at, at + w);
            }
        }
    }
    return made;
}

std::string Describe(const Made& m)
{
    return "status " + std::to_string(static_cast<int>(m.status)) + " frame " + std::to_string(m.index) +
           " " + std::to_string(m.picture.size()) + " picture bytes " + std::to_string(m.sound.size()) +
           " samples " + Platform::Utf16ToUtf8(m.error);
}

Qiv::RenderJob ReadJob(const JobParts& parts)
{
    Qiv::RenderJob job;
    std::u16string error;
    EXPECT_TRUE(Qiv::ReadRenderJob(Platform::Utf8ToUtf16(Job(parts, "/dev/null", 19)), job, error))
        << Platform::Utf16ToUtf8(error);
    return job;
}

struct Mode
{
    const char* what;
    bool picture;
    int sampleRate;
};

const Mode kModes[] = {{"pictures and sound", true, 44100}, {"pictures", true, 0}, {"sound", false, 44100}};

Qiv::Compositor::Settings SettingsOf(const Mode& mode)
{
    Qiv::Compositor::Settings settings;
    settings.width = 160;
    settings.height = 120;
    settings.picture = mode.picture;
    settings.sampleRate = mode.sampleRate;
    return settings;
}

// Frames from the start, each kept at the indexes asked for and the two after them.
std::map<long long, Made> Forward(const Qiv::RenderJob& job, const Qiv::Compositor::Settings& settings,
                                  const std::vector<long long>& at)
{
    std::atomic<bool> stop{false};
    Qiv::Compositor compositor(job, settings, stop);
    std::map<long long, Made> kept;
    long long last = 0;
    for (long long i : at) {
        last = std::max(last, i + 2);
    }
    for (long long i = 0; i <= last; ++i) {
        Made made = Take(compositor);
        for (long long wanted : at) {
            if (i >= wanted && i <= wanted + 2) {
                kept[i] = made;
            }
        }
        if (made.status != Qiv::Compositor::Status::Frame) {
            // Every later frame answers the same.
            for (long long rest = i + 1; rest <= last; ++rest) {
                kept[rest] = made;
            }
            break;
        }
    }
    return kept;
}

} // namespace

TEST(CompositorSeekTest, StartingAtAFrameGivesTheFramesMadeFromTheStart)
{
    const std::string gop = SeekClip("gop"), pcm = SeekClip("pcm"), png = Clip("png"), tone = Clip("tone");
    JobParts parts;
    // gop 0..3000 ms, a 1,000 ms cross-fade into pcm 2000..4000, the picture 4000..5000, a colour
    // 5000..5500, gop again from 2.2 s of it 5500..7500; the overlay 1000..2600, the mix 3100..4600.
    parts.sources = VideoSource(gop, 500, 3500) + Fade(1000) + VideoSource(pcm, 200, 2200) +
                    "<ImageSource FilePath=\"" + Escape(png) +
                    "\" Duration=\"1000\" OriginalWidth=\"160\" OriginalHeight=\"120\" BackColor=\"0\" "
                    "ResizeType=\"1\"/>" +
                    ColorSource(0xFF, 500) + VideoSource(gop, 2200, 4200);
    parts.videoOverlays = Overlay(gop);
    parts.audioSources = Mix(tone);
    const Qiv::RenderJob job = ReadJob(parts);

    struct Case
    {
        const char* what;
        long long frame;
    };
    const Case cases[] = {
        {"the start", 0},
        {"inside the first clip, past its key frames", 17},
        {"the picture-in-picture overlay on", 31},
        {"a clip boundary, the cross-fade beginning", 50},
        {"inside the cross-fade with the overlay on", 61},
        {"the first clip's end", 75},
        {"the mixed sound on, inside a clip of 16-bit sound", 83},
        {"the still picture", 110},
        {"the colour", 126},
        {"the last clip, cut from part way in", 151},
        {"the last frame", 187},
        {"past the end", 188},
        {"far past the end", 400},
    };
    std::vector<long long> at;
    for (const Case& c : cases) {
        at.push_back(std::min(c.frame, 190LL));
    }
    for (const Mode& mode : kModes) {
        const Qiv::Compositor::Settings settings = SettingsOf(mode);
        const std::map<long long, Made> expected = Forward(job, settings, at);
        std::atomic<bool> stop{false};
        Qiv::Compositor compositor(job, settings, stop);
        ASSERT_EQ(compositor.FrameCount(), 188);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(mode.what) + ": " + c.what);
            // One compositor sought back and forth: nothing of the last position stays.
            compositor.Seek(c.frame);
            for (long long i = c.frame; i <= c.frame + 2; ++i) {
                const Made made = Take(compositor);
                const Made& want = expected.at(std::min(i, 190LL));
                EXPECT_EQ(made.status, want.status) << Describe(made) << " against " << Describe(want);
                EXPECT_EQ(made.index, want.index);
                EXPECT_TRUE(made.picture == want.picture) << "picture of frame " << i;
                EXPECT_TRUE(made.sound == want.sound) << "sound of frame " << i;
            }
        }
    }
}

TEST(CompositorSeekTest, SamplesBeforeAFrameAreThoseTheFramesHold)
{
    JobParts parts;
    parts.sources = ColorSource(0, 1010);
    const Qiv::RenderJob job = ReadJob(parts);
    std::atomic<bool> stop{false};
    Qiv::Compositor::Settings settings = SettingsOf(kModes[0]);
    settings.fpsNum = 30000;
    settings.fpsDen = 1001;
    Qiv::Compositor compositor(job, settings, stop);
    long long total = 0;
    for (long long i = 0;; ++i) {
        EXPECT_EQ(compositor.SamplesBefore(i), total) << "frame " << i;
        Qiv::Compositor::Frame frame;
        std::u16string error;
        if (compositor.Next(frame, error) != Qiv::Compositor::Status::Frame) {
            EXPECT_EQ(i, compositor.FrameCount());
            break;
        }
        total += static_cast<long long>(frame.sound.size()) / settings.channels;
    }
    EXPECT_EQ(total, std::llround(1010 * 44.1));
}

TEST(CompositorSeekTest, ASourceThatCannotBeOpenedFailsAtTheFrameItComesOn)
{
    const std::string gop = SeekClip("gop");
    const std::string missing = (Folder() / "not-there.mp4").string();
    JobParts parts;
    parts.sources = VideoSource(gop, 0, 1000) + VideoSource(missing, 0, 1000) + VideoSource(gop, 1000, 2000);
    const Qiv::RenderJob job = ReadJob(parts);
    for (const Mode& mode : kModes) {
        SCOPED_TRACE(mode.what);
        const Qiv::Compositor::Settings settings = SettingsOf(mode);
        const std::map<long long, Made> expected = Forward(job, settings, {10, 30});
        ASSERT_EQ(expected.at(30).status, Qiv::Compositor::Status::SourceError);
        std::atomic<bool> stop{false};
        Qiv::Compositor compositor(job, settings, stop);
        compositor.Seek(30);
        const Made failed = Take(compositor);
        EXPECT_EQ(failed.status, Qiv::Compositor::Status::SourceError);
        EXPECT_EQ(failed.error, expected.at(30).error);
        // The failure ends the frames until the next seek, which forgets it.
        EXPECT_EQ(Take(compositor).status, Qiv::Compositor::Status::SourceError);
        compositor.Seek(10);
        EXPECT_TRUE(Take(compositor) == expected.at(10));
        // Past the missing clip the rest plays.
        compositor.Seek(60);
        EXPECT_EQ(Take(compositor).status, Qiv::Compositor::Status::Frame);
    }
}
