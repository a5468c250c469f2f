// The preview player on a 720p timeline of 60 s (ORBELLE_BENCH_SECONDS to change it) played at
// speed 1 from start to end, against the XML video source reading the same frames alone, as fast
// as it can, in the same run. Reported: the play's wall time over the timeline's length
// ("realtime", 1.0 is real time), the pictures dropped, the reference's time and how much faster
// than real time the source alone reads ("headroom").

#include "editor/TFramePlayer.h"
#include "editor/XMLSourcePlayer.h"

#include "foundation/SuiteConstants.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/MediaFixture.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinString.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "timeline/model/Init.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// Puts one generated clip on a timeline, exports the timeline as XML and loads that text into a
// TFramePlayer on a shown form. Each iteration pumps messages until the play ends, then reads the
// same XML through a second source with no player involved. The two halves run one after the
// other, so they do not compete for the processor. Only the play is given to the benchmark as its
// time; the plain read ends up in the counters.
extern const char16_t* const ProgramRegistryKey = CutlaneRegistryKey;

namespace {

using Clock = std::chrono::steady_clock;

// atoi gives 0 for text that does not start with a number, so an unset variable, "abc", "0" and
// "-5" all mean 60, while "10" means 10.
int Seconds()
{
    const char* text = std::getenv("ORBELLE_BENCH_SECONDS");
    const int seconds = text ? std::atoi(text) : 60;
    return seconds > 0 ? seconds : 60;
}

void BM_Play720p(benchmark::State& state)
{
    // The last argument 0 keeps a value that is already in the environment, so a run can still
    // choose another backend or platform from outside. Qt reads its platform name when the
    // application object is made, so this has to come first.
    setenv("ORBELLE_SOUND_BACKEND", "fake", 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    (void)Application;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    {
        const int seconds = Seconds();
        const std::string length = std::to_string(seconds);
        // The length is part of the file name, so a run with another ORBELLE_BENCH_SECONDS does
        // not pick up a cached clip of the wrong length. At 25 pictures a second, 60 s make 1500
        // pictures.
        const std::string clip = TestSupport::CachedMedia(
            {"-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25:duration=" + length, "-f", "lavfi", "-i",
             "sine=frequency=440:duration=" + length, "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
             "yuv420p", "-c:a", "aac", "-shortest"},
            "bench-720p-" + length + "s.mp4");
        if (clip.empty()) {
            state.SkipWithError("ffmpeg could not make the clip");
            return;
        }
        TimeLineEditing::Init init;
        TimeLineEditing::TimeLine timeLine;
        HRESULT hr = E_FAIL;
        auto* source = TimeLineEditing::VideoSource::Create(Platform::Utf8ToUtf16(clip).c_str(), hr, 0);
        if (!source) {
            state.SkipWithError("the clip does not open");
            return;
        }
        Com::ComPtr<IUnknown> format;
        source->GetVideoFormat(format.Put());
        Com::ComPtr<IQivMediaFormat> media;
        if (format) {
            format.As(&media);
        }
        timeLine.SetVideoFormat(media.Get());
        timeLine.GetSourceLine()->AppendObject(new TimeLineEditing::SourceLineObject(source, true));
        Com::Bstr text;
        timeLine.ExportXml(text.Out(), nullptr);
        const UnicodeString xml(text.Get());
        if (std::getenv("ORBELLE_BENCH_DUMP")) {
            std::fprintf(stderr, "%s\n", Platform::Utf16ToUtf8(xml.c_str()).c_str());
        }

        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 660, 480);
        auto* player = new TFramePlayer(form.get());
        player->SetParent(form.get());
        player->SetAlign(alClient);
        form->Show();
        if (!player->SetXMLSource(xml)) {
            state.SkipWithError("the description does not load");
            return;
        }
        double played = 0, reference = 0;
        int dropped = 0, shown = 0, read = 0;
        for (auto _ : state) {
            // The seek to the start is done before the clock is read, so it does not count as
            // playing time.
            player->SetPosition(0);
            const auto begin = Clock::now();
            player->Play();
            // The engine shows its pictures on this thread, so the loop must keep handling
            // messages for the play to move on. It runs without sleeping until the state is no
            // longer 1, the value of psPlaying.
            while (player->GetState() == 1) {
                Application->ProcessMessages();
            }
            const double spent = std::chrono::duration<double>(Clock::now() - begin).count();
            played += spent;
            // The engine counts from the last Play, so its numbers are added up here, before the
            // next iteration starts them again.
            dropped += player->Engine().GetDroppedFrames();
            shown += player->Engine().GetShownFrames();
            state.SetIterationTime(spent);

            // The same frames from the source alone.
            Com::ComPtr<IQivXMLVideoSource> alone;
            // A source of its own leaves the player's position alone and needs no Lock. Loading
            // the description stays outside the measured time.
            PX3::XMLSourcePlayer::CreateSource(xml, alone.Put());
            const auto start = Clock::now();
            alone->SetPosition(0);
            for (;;) {
                // Declared inside the loop so that each frame is released before the next one is
                // read.
                Com::ComPtr<IUnknown> frame;
                if (alone->GetNextVideoFrame(frame.Put()) != S_OK) {
                    break;
                }
                ++read;
            }
            reference += std::chrono::duration<double>(Clock::now() - start).count();
        }
        // The sums become averages per iteration. For a 60 s timeline, a play of 60.6 s gives a
        // realtime of 1.01, and a plain read of 6 s gives a headroom of 10.
        const double iterations = static_cast<double>(state.iterations());
        state.counters["realtime"] = played / iterations / seconds;
        state.counters["dropped"] = dropped / iterations;
        state.counters["shown"] = shown / iterations;
        state.counters["reference_s"] = reference / iterations;
        state.counters["read"] = read / iterations;
        state.counters["headroom"] = seconds / (reference / iterations);
        // The form owns the player, so this ends the player and its source while COM is still
        // initialised.
        form.reset();
    }
    CoUninitialize();
}
// Manual time makes the benchmark use SetIterationTime, which leaves the reference read out. The
// fixed count of one keeps the library from repeating a play that lasts as long as the timeline.
BENCHMARK(BM_Play720p)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
