// The multimedia calls against a private PulseAudio server with a null sink: a sine played
// into the sink is recorded from its monitor through waveIn, waveOut plays into the sink, and
// a sink unloaded while streams run ends them instead of leaving them waiting.

#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/SoundServer.h"
#include "platform/testing/WaitFor.h"
#include "platform/win/WinMultimedia.h"
#include "platform/win/tests/WaveTestDevices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using TestSupport::WaitFor;
using namespace WaveTest;

// The derived fields have to agree with the rate: two bytes a sample give 88200 bytes a second at
// 44100 Hz.
WAVEFORMATEX Mono16(DWORD rate)
{
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = rate * 2;
    return f;
}

// A recorder on one waveIn device: buffers of 100 ms, queued again as they come back.
class Recorder
{
public:
    // The device is given the address of this object and of its buffers, so a Recorder must stay
    // in place, with both vectors unresized, until Close. Recording starts only once all buffers
    // are queued.
    bool Open(UINT id, DWORD rate)
    {
        WAVEFORMATEX format = Mono16(rate);
        if (waveInOpen(&wave_, id, &format, reinterpret_cast<DWORD_PTR>(&Recorder::Callback),
                       reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
            return false;
        }
        // A tenth of a second at two bytes a sample: 44100 / 10 * 2 = 8820 bytes. Eight of these
        // give 0.8 s of slack before the device runs out of buffers.
        memory_.assign(8, std::vector<char>(rate / 10 * 2));
        headers_.assign(8, WAVEHDR{});
        for (size_t i = 0; i < headers_.size(); ++i) {
            headers_[i].lpData = memory_[i].data();
            headers_[i].dwBufferLength = DWORD(memory_[i].size());
            waveInPrepareHeader(wave_, &headers_[i], sizeof(WAVEHDR));
            waveInAddBuffer(wave_, &headers_[i], sizeof(WAVEHDR));
        }
        return waveInStart(wave_) == MMSYSERR_NOERROR;
    }
    void Close()
    {
        // Set before the reset, which hands the queued buffers back through the callback;
        // otherwise they would be queued again and could not be unprepared. Nothing clears the
        // flag, so one Recorder serves one recording. The samples remain readable afterwards.
        stopping_ = true;
        waveInReset(wave_);
        for (auto& h : headers_) {
            waveInUnprepareHeader(wave_, &h, sizeof(WAVEHDR));
        }
        EXPECT_EQ(MMSYSERR_NOERROR, waveInClose(wave_));
    }
    // Hands out a copy made under the lock, because the callback may be appending while a test
    // looks.
    std::vector<int16_t> Samples()
    {
        std::lock_guard lock(mutex_);
        return samples_;
    }
    int Returned() const { return returned_; }
    MMRESULT LastAdd() const { return lastAdd_; }

private:
    static void CALLBACK Callback(void* wave, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR)
    {
        auto* self = reinterpret_cast<Recorder*>(instance);
        // Open and close messages carry no buffer, so param1 is read only for returned data.
        if (message != WIM_DATA) {
            return;
        }
        auto* h = reinterpret_cast<WAVEHDR*>(param1);
        {
            std::lock_guard lock(self->mutex_);
            const auto* s = reinterpret_cast<const int16_t*>(h->lpData);
            // Only the recorded bytes count, since a buffer may come back partly filled: 8820
            // bytes add 4410 samples, and an empty one adds none.
            self->samples_.insert(self->samples_.end(), s, s + h->dwBytesRecorded / 2);
        }
        ++self->returned_;
        if (!self->stopping_) {
            // The result is kept because the callback has nobody to return it to; a test reads it
            // to notice that the device has gone.
            self->lastAdd_ = waveInAddBuffer(static_cast<HWAVEIN>(wave), h, sizeof(WAVEHDR));
        }
    }

    HWAVEIN wave_ = nullptr;
    std::vector<std::vector<char>> memory_;
    std::vector<WAVEHDR> headers_;
    std::mutex mutex_;
    std::vector<int16_t> samples_;
    std::atomic<int> returned_{0};
    std::atomic<bool> stopping_{false};
    std::atomic<MMRESULT> lastAdd_{MMSYSERR_NOERROR};
};

// All zeros stand for a recording with no stretch loud enough to measure.
struct Tone
{
    double frequency = 0;
    double rms = 0;
    size_t length = 0;
};

// The loud part of a recording: its frequency from rising zero crossings, and its level.
Tone Measure(const std::vector<int16_t>& s)
{
    size_t first = 0, last = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Quiet samples, up to 1000 either way, count as silence when the ends of the tone are
        // sought.
        if (std::abs(s[i]) > 1000) {
            if (first == 0) {
                first = i;
            }
            last = i;
        }
    }
    Tone tone;
    // 2205 samples are cut from each end below. A shorter span would leave nothing between them
    // and make the later division meaningless.
    if (last <= first + 4410) {
        return tone;
    }
    // Away from the edges, where the stream starts and ends.
    first += 2205;
    last -= 2205;
    size_t crossings = 0, firstCrossing = 0, lastCrossing = 0;
    double sum = 0;
    for (size_t i = first + 1; i <= last; ++i) {
        sum += double(s[i]) * s[i];
        // A sine passes from negative to non-negative once per period.
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (crossings == 0) {
                firstCrossing = i;
            }
            lastCrossing = i;
            ++crossings;
        }
    }
    tone.length = last - first;
    tone.rms = std::sqrt(sum / double(last - first));
    if (crossings > 1) {
        // N crossings enclose N - 1 periods. For example, 11 crossings spread over 1000 samples
        // give 10 * 44100 / 1000 = 441 Hz. The rate is fixed here, so only 44.1 kHz recordings
        // measure correctly.
        tone.frequency = (crossings - 1) * 44100.0 / double(lastCrossing - firstCrossing);
    }
    return tone;
}

// Whether a recording holds a whole tone: more than half a second of it, and then a tenth of a
// second of quiet, so the rest of what was played into the sink has come through.
bool HoldsAWholeTone(const std::vector<int16_t>& s)
{
    // Starting at the size marks "nothing loud yet"; the check for it comes first in the return,
    // before the unsigned subtraction.
    size_t first = s.size(), last = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) > 1000) {
            first = std::min(first, i);
            last = i;
        }
    }
    // With the tone loud from sample 10000 to 76000, the span of 66000 exceeds 22050, and the
    // recording must then grow beyond 80410 samples to show enough quiet.
    return first < s.size() && last - first > 44100 / 2 && s.size() - last > 4410;
}

std::vector<int16_t> ReadRaw(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A trailing odd byte is dropped, and a file that cannot be opened gives an empty result.
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The test framework builds a new fixture for each test, so each one gets its own sound server and
// scratch folder, and a module loaded in one does not show up in another.
class PulseWaveTest : public ::testing::Test
{
protected:
    // A 440 Hz sine of 1.5 s, 44.1 kHz mono, as raw samples.
    std::string MakeSine()
    {
        std::string path = (scratch_.Path() / "sine.raw").string();
        // ASSERT cannot be used in a function that returns a value, so a failure is recorded here
        // and the path is returned regardless.
        EXPECT_TRUE(
            TestSupport::MakeMedia({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=1.5",
                                    "-ac", "1", "-f", "s16le"},
                                   path));
        return path;
    }

    TestSupport::ScratchFolder scratch_{"pulse-wave"};
    TestSupport::SoundServer server_;
};

TEST_F(PulseWaveTest, SinePlayedIntoTheNullSinkIsRecordedFromItsMonitor)
{
    ORBELLE_REQUIRE_SOUND_SERVER(server_);
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("pacat");
    std::string sine = MakeSine();
    UINT id = FindWaveIn("Monitor of Orbelle_Null");
    ASSERT_NE(WAVE_MAPPER, id) << "the null sink's monitor is not a waveIn device";
    Recorder recorder;
    // Recording runs before playback begins, or the start of the tone would be missed.
    ASSERT_TRUE(recorder.Open(id, 44100));
    auto played = server_.Client({"pacat", "--playback", "--device=orbelle_null", "--format=s16le",
                                  "--rate=44100", "--channels=1", sine});
    ASSERT_EQ(0, played.exitCode) << played.err;
    // The player finishing does not mean that the monitor has delivered everything, so the test
    // waits for the tone and the quiet after it.
    ASSERT_TRUE(WaitFor([&] { return HoldsAWholeTone(recorder.Samples()); }, 60000ms));
    recorder.Close();

    // The source goes through the same measurement as the recording, so the levels compare like
    // with like, to within a tenth.
    Tone source = Measure(ReadRaw(sine));
    Tone recorded = Measure(recorder.Samples());
    EXPECT_NEAR(440.0, source.frequency, 2.0);
    EXPECT_NEAR(440.0, recorded.frequency, 3.0);
    EXPECT_NEAR(source.rms, recorded.rms, source.rms * 0.1);
}

TEST_F(PulseWaveTest, WaveOutPlaysIntoTheSinkAndTheMixerShowsItsVolume)
{
    ORBELLE_REQUIRE_SOUND_SERVER(server_);
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    std::vector<int16_t> sine = ReadRaw(MakeSine());
    UINT monitor = FindWaveIn("Monitor of Orbelle_Null");
    UINT sink = FindWaveOut("Orbelle_Null");
    ASSERT_NE(WAVE_MAPPER, monitor);
    ASSERT_NE(WAVE_MAPPER, sink);
    Recorder recorder;
    ASSERT_TRUE(recorder.Open(monitor, 44100));

    WAVEFORMATEX format = Mono16(44100);
    HWAVEOUT out = nullptr;
    HANDLE done = nullptr;
    // With no callback, the end of playback shows only in the header's flags, which are polled
    // below. The header and the sine must stay untouched until then.
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&out, sink, &format, 0, 0, CALLBACK_NULL));
    WAVEHDR header{};
    header.lpData = reinterpret_cast<LPSTR>(sine.data());
    header.dwBufferLength = DWORD(sine.size() * 2);
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutPrepareHeader(out, &header, sizeof(header)));
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(out, &header, sizeof(header)));
    (void)done;
    ASSERT_TRUE(WaitFor([&] { return (header.dwFlags & WHDR_DONE) != 0; }, 60000ms));
    // The buffer coming back says only that the output is done with it; the recorder may still be
    // behind.
    ASSERT_TRUE(WaitFor([&] { return HoldsAWholeTone(recorder.Samples()); }, 60000ms));
    recorder.Close();
    EXPECT_NEAR(440.0, Measure(recorder.Samples()).frequency, 3.0);
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutUnprepareHeader(out, &header, sizeof(header)));
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutClose(out));

    // The sink's volume set with pactl is what the mixer's speakers volume control reads.
    ASSERT_EQ(0, server_.Pactl({"set-sink-volume", "orbelle_null", "50%"}).exitCode);
    HMIXER mixer = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, mixerOpen(&mixer, sink, 0, 0, MIXER_OBJECTF_WAVEOUT));
    DWORD volume[1] = {};
    MIXERCONTROLDETAILS details{};
    details.cbStruct = sizeof(details);
    details.dwControlID = 2;
    details.cChannels = 1;
    details.cbDetails = sizeof(DWORD);
    details.paDetails = volume;
    ASSERT_EQ(MMSYSERR_NOERROR,
              mixerGetControlDetailsW(reinterpret_cast<HMIXEROBJ>(mixer), &details, MIXER_OBJECTF_HMIXER));
    // Full volume is 65535, so 50% lies at about 32767, with a little room for rounding.
    EXPECT_NEAR(32767.0, double(volume[0]), 2.0);
    EXPECT_EQ(MMSYSERR_NOERROR, mixerClose(mixer));
}

TEST_F(PulseWaveTest, SinkUnloadedWhileStreamsRunEndsThemWithAnError)
{
    ORBELLE_REQUIRE_SOUND_SERVER(server_);
    auto loaded = server_.Pactl(
        {"load-module", "module-null-sink", "sink_name=going", "sink_properties=device.description=Going"});
    ASSERT_EQ(0, loaded.exitCode) << loaded.err;
    // Loading prints the module's index and a line break; the bare index is what unload-module
    // needs.
    std::string module = loaded.out.substr(0, loaded.out.find_first_of("\r\n"));
    UINT monitor = FindWaveIn("Monitor of Going");
    UINT sink = FindWaveOut("Going");
    ASSERT_NE(WAVE_MAPPER, monitor);
    ASSERT_NE(WAVE_MAPPER, sink);
    Recorder recorder;
    ASSERT_TRUE(recorder.Open(monitor, 44100));

    WAVEFORMATEX format = Mono16(44100);
    HWAVEOUT out = nullptr;
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutOpen(&out, sink, &format, 0, 0, CALLBACK_NULL));
    // Two minutes of silence: coming back within the wait below, the buffer came back because its
    // sink went, not because it had played, however slow the machine.
    constexpr auto kLength = 120s;
    // 44100 * 120 = 5292000 samples, about 10.6 MB, handed over as one buffer.
    std::vector<int16_t> silence(44100 * kLength.count());
    WAVEHDR header{};
    header.lpData = reinterpret_cast<LPSTR>(silence.data());
    header.dwBufferLength = DWORD(silence.size() * 2);
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutPrepareHeader(out, &header, sizeof(header)));
    const auto written = Clock::now();
    ASSERT_EQ(MMSYSERR_NOERROR, waveOutWrite(out, &header, sizeof(header)));
    // Two returned buffers prove that the recording stream is really running before its sink is
    // taken away.
    ASSERT_TRUE(WaitFor([&] { return recorder.Returned() >= 2; }, 30000ms));

    ASSERT_EQ(0, server_.Pactl({"unload-module", module}).exitCode);
    ASSERT_TRUE(WaitFor([&] { return (header.dwFlags & WHDR_DONE) != 0; }, 30000ms))
        << "the buffer of a removed sink never came back";
    // Guards the check above: a buffer returned after its full two minutes would prove nothing
    // about the removal.
    EXPECT_LT(Clock::now() - written, kLength) << "the buffer came back only once it had played";
    // The header is still prepared, so a refusal here concerns the device and not the buffer.
    EXPECT_EQ(MMSYSERR_NODRIVER, waveOutWrite(out, &header, sizeof(header)));
    // The recorder queues each buffer again from its callback, so it learns of the loss when such
    // a call is refused.
    ASSERT_TRUE(WaitFor([&] { return recorder.LastAdd() == MMSYSERR_NODRIVER; }, 60000ms))
        << "the monitor of a removed sink kept recording";
    // Closing has to succeed on both streams even though their device no longer exists.
    recorder.Close();
    EXPECT_EQ(MMSYSERR_NOERROR, waveOutClose(out));
}

} // namespace
