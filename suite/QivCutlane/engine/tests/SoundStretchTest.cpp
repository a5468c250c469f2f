// A time stretch among the effects of a clip, of the main line or of the whole mix plays the same
// sound at its tempo with the pitch kept; a preview started inside a stretched clip plays its
// sound from the stretched place.

#include "suite/QivCutlane/engine/Compositor.h"
#include "suite/QivCutlane/engine/RenderJob.h"
#include "suite/QivCutlane/engine/tests/RenderFixtures.h"

#include "suite/QivCutlane/engine/tests/SoundMeasures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

using namespace RenderFixtures;

namespace {

constexpr int kRate = 44100;

// 4 s of pictures and sound: 440 Hz bursts from 0.5 s and from 2 s, a quarter second each, at
// half the full level; silence between them.
std::string Bursts()
{
    const std::filesystem::path file = Folder() / "bursts.mkv";
    std::string error;
    if (!std::filesystem::exists(file)) {
        TestSupport::MakeMedia(
            {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=4", "-f", "lavfi", "-i",
             "aevalsrc=0.5*sin(2*PI*440*t)*(between(t\\,0.5\\,0.75)+between(t\\,2\\,2.25)):s=" +
                 std::to_string(kRate) + ":d=4",
             "-c:v", "libx264", "-preset", "ultrafast", "-g", "12", "-pix_fmt", "yuv420p", "-c:a",
             "pcm_s16le", "-shortest"},
            file.string(), &error);
    }
    EXPECT_TRUE(std::filesystem::exists(file)) << error;
    return file.string();
}

std::string Stretch(double tempo)
{
    return "<AudioTransforms><AudioTransform-TimeStretch tempo=\"" + std::to_string(tempo) +
           "\"/></AudioTransforms>";
}

enum class Where
{
    Clip,
    Line,
    Mix
};

// The job with the stretch among the clip's, the main line's or the whole mix's effects (the
// mix: the file mixed over a silent colour).
Qiv::RenderJob JobWith(Where where, double tempo)
{
    const std::string file = Bursts();
    JobParts parts;
    std::string clip = VideoSource(file, 0, 4000);
    if (where == Where::Clip) {
        clip.insert(clip.rfind("</VideoSource>"), Stretch(tempo));
    }
    if (where == Where::Mix) {
        parts.sources = ColorSource(0, 4000);
        parts.audioSources = "<AudioSource StartTime=\"0\" Duration=\"4000\"><Source FilePath=\"" +
                             Escape(file) +
                             "\" AudioTrack=\"0\" PlayOffset=\"0\" Speed=\"1\"/></AudioSource>";
    } else {
        parts.sources = clip;
    }
    std::string xml = Job(parts, "/dev/null", 19);
    if (where == Where::Line) {
        xml.insert(xml.find("<SingleSource>") + std::string("<SingleSource>").size(), Stretch(tempo));
    }
    if (where == Where::Mix) {
        xml.insert(xml.find("<AudioOverlays>") + std::string("<AudioOverlays>").size(), Stretch(tempo));
    }
    Qiv::RenderJob job;
    std::u16string error;
    EXPECT_TRUE(Qiv::ReadRenderJob(Platform::Utf8ToUtf16(xml), job, error)) << Platform::Utf16ToUtf8(error);
    return job;
}

// The first channel of the sound from frame first on, to the end.
std::vector<float> SoundFrom(const Qiv::RenderJob& job, long long first)
{
    Qiv::Compositor::Settings settings;
    settings.width = 160;
    settings.height = 120;
    settings.picture = false;
    settings.sampleRate = kRate;
    std::atomic<bool> stop{false};
    Qiv::Compositor compositor(job, settings, stop);
    if (first > 0) {
        compositor.Seek(first);
    }
    std::vector<float> sound;
    for (;;) {
        Qiv::Compositor::Frame frame;
        std::u16string error;
        const Qiv::Compositor::Status status = compositor.Next(frame, error);
        if (status != Qiv::Compositor::Status::Frame) {
            EXPECT_EQ(status, Qiv::Compositor::Status::End) << Platform::Utf16ToUtf8(error);
            break;
        }
        for (size_t i = 0; i < frame.sound.size(); i += settings.channels) {
            sound.push_back(frame.sound[i]);
        }
    }
    return sound;
}

// The loud stretches: above half the bursts' level.
std::vector<double> Onsets(const std::vector<float>& s)
{
    return SoundMeasures::Onsets(s, kRate, 0.18);
}

double Frequency(const std::vector<float>& s, size_t from, size_t to)
{
    return SoundMeasures::Frequency(s, from, to, kRate);
}

} // namespace

TEST(SoundStretchTest, LinesAndTheMixStretchTheirSoundAsAClipDoes)
{
    for (double tempo : {2.0, 1.5}) {
        SCOPED_TRACE(tempo);
        std::vector<double> clipStarts;
        for (Where where : {Where::Clip, Where::Line, Where::Mix}) {
            SCOPED_TRACE(static_cast<int>(where));
            const std::vector<float> sound = SoundFrom(JobWith(where, tempo), 0);
            ASSERT_EQ(sound.size(), static_cast<size_t>(4 * kRate)) << "the sound keeps the job's length";
            const std::vector<double> starts = Onsets(sound);
            ASSERT_EQ(2u, starts.size()) << ::testing::PrintToString(starts);
            EXPECT_NEAR(1.5 / tempo, starts[1] - starts[0], 0.015);
            const size_t mid = static_cast<size_t>((starts[0] + 0.125 / tempo) * kRate);
            const size_t half = static_cast<size_t>(0.08 / tempo * kRate);
            EXPECT_NEAR(440, Frequency(sound, mid - half, mid + half), 8);
            if (where == Where::Clip) {
                clipStarts = starts;
            } else {
                EXPECT_NEAR(clipStarts[0], starts[0], 0.03);
            }
        }
    }
}

TEST(SoundStretchTest, APreviewInsideAStretchedClipPlaysFromTheStretchedPlace)
{
    // At tempo 2 the second burst (2 s into the clip) sounds from 1 s of output; a preview from
    // 0.8 s hears it 0.2 s in, where the clip's own time (a burst from 2 s on) would give nothing
    // for more than a second.
    for (Where where : {Where::Clip, Where::Line, Where::Mix}) {
        SCOPED_TRACE(static_cast<int>(where));
        const Qiv::RenderJob job = JobWith(where, 2.0);
        const std::vector<double> whole = Onsets(SoundFrom(job, 0));
        ASSERT_EQ(2u, whole.size()) << ::testing::PrintToString(whole);
        const std::vector<double> starts = Onsets(SoundFrom(job, 20)); // 800 ms
        ASSERT_EQ(1u, starts.size()) << ::testing::PrintToString(starts);
        // The fresh stretch's start-up delay holds the sound back as it did at the start.
        EXPECT_NEAR(0.8 + starts[0], whole[1], 0.03);
    }
}
