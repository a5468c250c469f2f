// The click-sound player on WAV files made with sox: it reads the file through the video-file
// component and plays it on the sound output, reports positions in thousandths, starts in the
// middle, pauses, seeks, ends, and tells of files it cannot play. The last case plays into a
// private sound server's null sink and records its monitor.

#include "panecast/Audioplayer4.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/DispatchImpl.h"
#include "platform/vcl/Forms.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/SoundServer.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using TestSupport::PumpUntil;
using Clock = std::chrono::steady_clock;

// The most thousandths of a file of countMs that can have played since `since` (one more for the
// rounding of the position). Upper bounds taken from the time measured around the calls hold on a
// loaded machine too.
int MostPlayedSince(Clock::time_point since, double countMs)
{
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - since).count();
    return static_cast<int>(std::ceil(ms / countMs * 1000.0)) + 1;
}

// Makes a WAV with "sox -n <format> path <effects>".
bool Sox(const std::vector<std::string>& format, const std::string& path,
         const std::vector<std::string>& effects)
{
    std::vector<std::string> argv{"sox", "-n"};
    argv.insert(argv.end(), format.begin(), format.end());
    argv.push_back(path);
    argv.insert(argv.end(), effects.begin(), effects.end());
    const TestSupport::ToolResult run = TestSupport::RunTool(argv);
    EXPECT_TRUE(run.Succeeded()) << run.Describe();
    return run.Succeeded();
}

const std::vector<std::string> kMono8k{"-r", "8000", "-c", "1", "-b", "16"};

// What the player raised, in order: positions as numbers, "begin", "stop", "notload:<name>".
struct Heard
{
    std::vector<std::string> events;
    std::vector<int> positions;
    std::vector<TObject*> senders;

    int Last() const { return positions.empty() ? -2 : positions.back(); }
};

class AudioPlayer4Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("ORBELLE_SOUND_BACKEND") == nullptr) {
            setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
        }
        ORBELLE_REQUIRE_TOOL("sox");
        (void)Application;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        com_ = true;
        player_ = new TAudioPlayer4(nullptr);
        player_->OnPlayBegin = [this](TObject* s) { Note("begin", s); };
        player_->OnStopPlay = [this](TObject* s) { Note("stop", s); };
        player_->OnChangePlayPos = [this](TObject* s, int position) {
            heard_.positions.push_back(position);
            Note(std::to_string(position), s);
        };
        player_->OnNotLoad = [this](TObject* s, const UnicodeString& name) {
            Note("notload:" + name.ToUtf8(), s);
        };
    }
    void TearDown() override
    {
        delete player_;
        if (com_) {
            CoUninitialize();
        }
    }
    void Note(const std::string& what, TObject* sender)
    {
        heard_.events.push_back(what);
        heard_.senders.push_back(sender);
    }
    // A mono 8 kHz sine of the given length.
    std::string Tone(const std::string& name, double seconds)
    {
        const std::string path = scratch_.File(name);
        Sox(kMono8k, path, {"synth", std::to_string(seconds), "sine", "440"});
        return path;
    }
    bool Has(const std::string& what) const
    {
        return std::find(heard_.events.begin(), heard_.events.end(), what) != heard_.events.end();
    }
    // Positions reported after the given count of earlier ones.
    std::vector<int> Since(size_t from) const
    {
        return {heard_.positions.begin() + std::ptrdiff_t(from), heard_.positions.end()};
    }

    TestSupport::ScratchFolder scratch_{"audioplayer"};
    TAudioPlayer4* player_ = nullptr;
    Heard heard_;
    bool com_ = false;
};

TEST_F(AudioPlayer4Test, PlayFromTheMiddleStartsThereAndReportsThousandths)
{
    // Five seconds of silence, then five of a tone: the samples played show where playback began.
    const std::string silence = scratch_.File("silence.wav");
    const std::string tone = Tone("tone.wav", 5);
    ASSERT_TRUE(Sox(kMono8k, silence, {"trim", "0", "5"}));
    const std::string file = scratch_.File("half.wav");
    ASSERT_TRUE(TestSupport::RunTool({"sox", silence, tone, file}).Succeeded());
    player_->SetFileName(UnicodeString(file));
    const Clock::time_point started = Clock::now();
    player_->Play(500);
    ASSERT_EQ(plstPlay, player_->Status());
    EXPECT_DOUBLE_EQ(10000.0, player_->CountMSec());
    EXPECT_DOUBLE_EQ(5000.0, player_->StartOffset);
    ASSERT_FALSE(heard_.events.empty());
    EXPECT_EQ("begin", heard_.events.front());
    EXPECT_EQ(&player_->Output(), heard_.senders.front()) << "the events come from the output";

    // The output's current samples are those of the blocks played out: wait for the first block.
    ASSERT_TRUE(PumpUntil([&] { return player_->Elapsed >= 1100; }));
    const int most = 500 + MostPlayedSince(started, 10000.0);
    for (int position : heard_.positions) {
        EXPECT_GE(position, 500);
        EXPECT_LE(position, most);
    }
    EXPECT_TRUE(std::is_sorted(heard_.positions.begin(), heard_.positions.end()));
    EXPECT_GE(player_->CurrentTime(), 6100.0);
    // The tone plays from the start: the second half of the file, not its silent beginning.
    SAFEARRAY* samples = player_->Output().GetCurrentArray(800);
    ASSERT_TRUE(samples);
    int16_t* data = nullptr;
    SafeArrayAccessData(samples, reinterpret_cast<void**>(&data));
    int loud = 0;
    for (int i = 0; i < 800; ++i) {
        loud += std::abs(data[i]) > 3000 ? 1 : 0;
    }
    SafeArrayUnaccessData(samples);
    SafeArrayDestroy(samples);
    EXPECT_GT(loud, 200) << "the last samples played are not of the tone";
}

TEST_F(AudioPlayer4Test, PauseHoldsThePlaceAndASecondPauseResumes)
{
    player_->SetFileName(UnicodeString(Tone("tone.wav", 10)));
    player_->Play(0);
    ASSERT_TRUE(PumpUntil([&] { return heard_.Last() >= 20; }));
    player_->Pause();
    ASSERT_EQ(plstPause, player_->Status());
    // Where the output was held; the player's own time is that of its last tick, which a busy
    // machine may have run any time before the pause.
    const double held = player_->StartOffset + player_->Output().CurrentTime();
    const size_t before = heard_.positions.size();
    // The output's timer keeps ticking while paused: the position does not move on.
    ASSERT_TRUE(PumpUntil([&] { return heard_.positions.size() >= before + 4; }));
    EXPECT_NEAR(held, player_->CurrentTime(), 60.0);
    const int pausedAt = heard_.Last();
    for (int position : Since(before + 1)) {
        EXPECT_EQ(pausedAt, position);
    }
    const size_t resumed = heard_.positions.size();
    const Clock::time_point resumedAt = Clock::now();
    player_->Pause();
    ASSERT_EQ(plstPlay, player_->Status());
    ASSERT_TRUE(PumpUntil([&] { return heard_.positions.size() > resumed; }));
    const int most = pausedAt + MostPlayedSince(resumedAt, 10000.0);
    ASSERT_TRUE(PumpUntil([&] { return heard_.Last() >= pausedAt + 10; }));
    const std::vector<int> after = Since(resumed);
    EXPECT_GE(after.front(), pausedAt);
    EXPECT_LE(after.front(), most) << "playback did not resume where it was held";
    EXPECT_TRUE(std::is_sorted(after.begin(), after.end()));
    EXPECT_FALSE(Has("stop"));
}

TEST_F(AudioPlayer4Test, SeekWorksOnlyWhilePlayingOrPausedAndAPausedSeekRestartsOnPlay)
{
    player_->SetFileName(UnicodeString(Tone("tone.wav", 10)));
    player_->Seek(500);
    EXPECT_EQ(plstStop, player_->Status());
    EXPECT_TRUE(heard_.events.empty()) << "a seek while stopped did something";
    EXPECT_DOUBLE_EQ(0.0, player_->StartOffset);

    player_->Play(0);
    ASSERT_TRUE(PumpUntil([&] { return heard_.Last() >= 5; }));
    player_->Pause();
    player_->Seek(250);
    EXPECT_EQ(plstPause, player_->Status());
    EXPECT_DOUBLE_EQ(2500.0, player_->StartOffset);
    EXPECT_DOUBLE_EQ(0.0, player_->Elapsed);
    EXPECT_TRUE(player_->RestartPending);
    const size_t before = heard_.positions.size();
    const Clock::time_point resumedAt = Clock::now();
    player_->Play(0);
    EXPECT_EQ(plstPlay, player_->Status());
    EXPECT_FALSE(player_->RestartPending);
    ASSERT_TRUE(PumpUntil([&] { return heard_.positions.size() > before; }));
    const int most = 250 + MostPlayedSince(resumedAt, 10000.0);
    ASSERT_TRUE(PumpUntil([&] { return heard_.Last() >= 260; }));
    const std::vector<int> after = Since(before);
    EXPECT_GE(after.front(), 250);
    EXPECT_LE(after.front(), most);
    EXPECT_TRUE(std::is_sorted(after.begin(), after.end()));

    // A seek while playing restarts at once.
    player_->Seek(800);
    EXPECT_EQ(plstPlay, player_->Status());
    ASSERT_TRUE(PumpUntil([&] { return heard_.Last() >= 805; }));
    EXPECT_FALSE(Has("stop"));
}

TEST_F(AudioPlayer4Test, TheSameFileNameKeepsPlayingAndAnotherStops)
{
    const std::string first = Tone("first.wav", 10);
    player_->SetFileName(UnicodeString(first));
    player_->Play(0);
    ASSERT_EQ(plstPlay, player_->Status());
    player_->SetFileName(UnicodeString(first));
    EXPECT_EQ(plstPlay, player_->Status());
    EXPECT_FALSE(Has("stop"));

    player_->SetFileName(UnicodeString(Tone("second.wav", 1)));
    EXPECT_EQ(plstStop, player_->Status());
    ASSERT_GE(heard_.events.size(), 2u);
    EXPECT_EQ("0", heard_.events[heard_.events.size() - 2]);
    EXPECT_EQ("stop", heard_.events.back());
    EXPECT_DOUBLE_EQ(0.0, player_->CurrentTime());
}

TEST_F(AudioPlayer4Test, TheEndOfTheFileStopsAndThenReportsMinusOne)
{
    player_->SetFileName(UnicodeString(Tone("short.wav", 0.3)));
    player_->Play(0);
    ASSERT_TRUE(PumpUntil([&] { return Has("-1"); }));
    EXPECT_EQ(plstStop, player_->Status());
    ASSERT_GE(heard_.events.size(), 3u);
    const std::vector<std::string> tail(heard_.events.end() - 3, heard_.events.end());
    EXPECT_EQ((std::vector<std::string>{"0", "stop", "-1"}), tail);
    for (TObject* sender : heard_.senders) {
        EXPECT_EQ(&player_->Output(), sender);
    }
    // It plays again from the start.
    const size_t before = heard_.events.size();
    player_->Play(0);
    EXPECT_EQ(plstPlay, player_->Status());
    EXPECT_EQ("begin", heard_.events[before]);
}

TEST_F(AudioPlayer4Test, FilesThatCannotPlay)
{
    TestSupport::ClipSpec silentVideo;
    silentVideo.container = ".avi";
    const std::string video = scratch_.File("video.avi");
    ASSERT_TRUE(TestSupport::MakeClip(silentVideo, video));
    const std::string text = scratch_.File("notes.wav");
    std::ofstream(text) << "no sound in here";
    struct Case
    {
        std::string name;
        std::string file;
        bool notLoad;
    };
    for (const Case& c : {Case{"missing", scratch_.File("missing.wav"), true}, Case{"not media", text, true},
                          Case{"no name", "", true}, Case{"video without sound", video, false}}) {
        SCOPED_TRACE(c.name);
        heard_ = {};
        player_->SetFileName(UnicodeString(c.file));
        player_->Play(0);
        EXPECT_EQ(plstStop, player_->Status());
        if (c.notLoad) {
            ASSERT_EQ(1u, heard_.events.size());
            EXPECT_EQ("notload:" + c.file, heard_.events[0]);
            EXPECT_EQ(player_, heard_.senders[0]) << "OnNotLoad names the player itself";
        } else {
            EXPECT_TRUE(heard_.events.empty());
        }
    }
}

TEST_F(AudioPlayer4Test, SettingsReachTheOutput)
{
    auto param = [&](const char16_t* name) {
        VARIANT v;
        VariantInit(&v);
        EXPECT_EQ(S_OK, player_->Output().GetAdditionalParam(name, &v)) << UnicodeString(name).ToUtf8();
        return v;
    };
    EXPECT_EQ(VT_I4, param(u"VolumeVersion").vt);
    EXPECT_EQ(2, param(u"VolumeVersion").lVal);
    EXPECT_EQ(50000, player_->Volume());
    player_->SetVolume(1234);
    EXPECT_EQ(1234, player_->Output().GetVolume());
    player_->SetMute(true);
    EXPECT_TRUE(player_->Mute());
    EXPECT_EQ(VT_BOOL, param(u"Mute").vt);
    EXPECT_EQ(1, param(u"Mute").boolVal);
    player_->SetMute(false);
    EXPECT_EQ(0, param(u"Mute").boolVal);

    // The two values of a pair travel in one 8-byte currency, the first in the high half.
    player_->SetCalibratePosition(3, 4);
    EXPECT_EQ(VT_CY, param(u"CalibratePosition").vt);
    EXPECT_EQ((LONGLONG(3) << 32) | 4, param(u"CalibratePosition").cyVal.int64);
    player_->SetRoomSize(-1, -2);
    EXPECT_EQ(-1, param(u"RoomWidthHeight").cyVal.s.Hi);
    EXPECT_EQ(0xFFFFFFFEu, param(u"RoomWidthHeight").cyVal.s.Lo);
    EXPECT_EQ(-1, player_->RoomWidth);
    EXPECT_EQ(-2, player_->RoomHeight);

    // A setting changed while paused restarts the output at the held place on the resume: playback
    // goes on from there, the time played before the pause counted once.
    player_->SetFileName(UnicodeString(Tone("tone.wav", 10)));
    player_->Play(0);
    ASSERT_TRUE(PumpUntil([&] { return player_->Elapsed >= 1000; }));
    player_->Pause();
    const double at = player_->CurrentTime();
    const int pausedAt = static_cast<int>(at / 10.0);
    player_->SetAudioSetting(2, -1);
    EXPECT_EQ(2, player_->ChannelsOverride);
    EXPECT_EQ(-1, player_->ChannelMaskOverride);
    EXPECT_DOUBLE_EQ(0.0, player_->Elapsed);
    EXPECT_DOUBLE_EQ(pausedAt * 10.0, player_->StartOffset);
    EXPECT_TRUE(player_->RestartPending);
    EXPECT_EQ(1234, player_->Output().GetVolume());
    player_->SetRoomSize(5, 6);
    EXPECT_DOUBLE_EQ(pausedAt * 10.0, player_->StartOffset) << "a second setting moved the place";

    const size_t before = heard_.positions.size();
    const Clock::time_point resumedAt = Clock::now();
    player_->Pause();
    ASSERT_EQ(plstPlay, player_->Status());
    ASSERT_TRUE(PumpUntil([&] { return heard_.positions.size() >= before + 3; }));
    const int most = pausedAt + MostPlayedSince(resumedAt, 10000.0);
    for (int position : Since(before)) {
        EXPECT_GE(position, pausedAt);
        EXPECT_LE(position, most) << "the time played before the pause was counted again";
    }
    EXPECT_EQ(1234, player_->Output().GetVolume());
}

// The two visualization controls, noting what the player hands them.
class Scope : public Com::ComObject<Com::DispatchImpl<IAudioVisualization3Type2>>
{
public:
    HRESULT STDMETHODCALLTYPE SendAudioArray(SAFEARRAY* samples) override
    {
        if (!samples) {
            ++nulls;
            return S_OK;
        }
        arrays.push_back(samples->rgsabound[0].cElements);
        return S_OK;
    }
    std::vector<ULONG> arrays;
    int nulls = 0;

protected:
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }
};

class Runner : public Com::ComObject<Com::DispatchImpl<IAudioVisualization>>
{
public:
    HRESULT STDMETHODCALLTYPE IsStarted(VARIANT_BOOL* value) override
    {
        *value = started ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Start() override
    {
        started = true;
        ++starts;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Stop() override
    {
        started = false;
        return S_OK;
    }
    bool started = false;
    int starts = 0;

protected:
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }
};

TEST_F(AudioPlayer4Test, TheVisualizationsFollowPlayback)
{
    auto scope = Com::ComPtr<Scope>::Adopt(new Scope);
    auto runner = Com::ComPtr<Runner>::Adopt(new Runner);
    player_->SetVisualization(scope.Get());
    player_->SetVisualization1(runner.Get());
    player_->SetFileName(UnicodeString(Tone("tone.wav", 10)));
    player_->Play(0);
    ASSERT_TRUE(PumpUntil([&] { return scope->arrays.size() >= 3 && runner->started; }));
    EXPECT_EQ(4096u, scope->arrays.front()) << "the current samples are not handed on";
    player_->Pause();
    EXPECT_FALSE(runner->started);
    player_->Pause();
    ASSERT_TRUE(PumpUntil([&] { return runner->started; }));
    EXPECT_EQ(2, runner->starts);
    player_->Stop();
    EXPECT_FALSE(runner->started);
    EXPECT_EQ(1, scope->nulls);
    player_->SetVisualization(nullptr);
    player_->SetVisualization1(nullptr);
}

// A control that notes when it goes away and how many stops (null arrays) it took.
template <class Control> class Watched final : public Control
{
public:
    Watched(bool& gone, int& nulls) : gone_(gone), nulls_(nulls) {}
    ~Watched() override
    {
        gone_ = true;
        if constexpr (requires { Control::nulls; }) {
            nulls_ = Control::nulls;
        }
    }

private:
    bool& gone_;
    int& nulls_;
};

// The player keeps the controls it was given: their owners may let go of them while it plays, and
// the stop of its destructor still reaches them.
TEST_F(AudioPlayer4Test, ThePlayerHoldsItsControlsUntilItGoes)
{
    bool scopeGone = false, runnerGone = false;
    int scopeNulls = 0, unused = 0;
    auto scope = Com::ComPtr<Scope>::Adopt(new Watched<Scope>(scopeGone, scopeNulls));
    auto runner = Com::ComPtr<Runner>::Adopt(new Watched<Runner>(runnerGone, unused));
    player_->SetVisualization(scope.Get());
    player_->SetVisualization1(runner.Get());
    player_->SetFileName(UnicodeString(Tone("tone.wav", 10)));
    player_->Play(0);
    ASSERT_TRUE(PumpUntil([&] { return !scope->arrays.empty() && runner->started; }));
    scope.Reset();
    runner.Reset();
    EXPECT_FALSE(scopeGone);
    EXPECT_FALSE(runnerGone);
    delete player_;
    player_ = nullptr;
    EXPECT_TRUE(scopeGone);
    EXPECT_TRUE(runnerGone);
    EXPECT_EQ(1, scopeNulls) << "the stop did not reach the control";
}

// The average level and the length of the loud part of 16-bit mono samples.
struct Loudness
{
    double rms = 0;
    double seconds = 0;
    double startSeconds = 0;
};

Loudness Measure(const std::vector<int16_t>& samples, int rate)
{
    size_t first = samples.size();
    size_t last = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 2000) {
            first = std::min(first, i);
            last = i;
        }
    }
    Loudness result;
    if (first >= last) {
        return result;
    }
    double sum = 0;
    for (size_t i = first; i <= last; ++i) {
        sum += double(samples[i]) * samples[i];
    }
    result.rms = std::sqrt(sum / double(last - first + 1));
    result.seconds = double(last - first + 1) / rate;
    result.startSeconds = double(first) / rate;
    return result;
}

TEST(AudioPlayer4Sound, AClickSoundPlaysIntoTheSinkWithItsLevelAndLength)
{
    TestSupport::SoundServer sound; // before the first sound call of this process
    ORBELLE_REQUIRE_SOUND_SERVER(sound);
    ORBELLE_REQUIRE_TOOL("sox");
    ORBELLE_REQUIRE_TOOL("parec");
    (void)Application;
    TestSupport::ScratchFolder scratch("clicksound");
    // A mono click sound of 1.5 s at half the full level, as the settings dialog previews it:
    // on two output channels.
    const std::string file = scratch.File("click.wav");
    ASSERT_TRUE(
        Sox({"-r", "44100", "-c", "1", "-b", "16"}, file, {"synth", "1.5", "sine", "440", "vol", "0.5"}));
    const std::string recorded = scratch.File("recorded.raw");
    const int out = open(recorded.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(out, 0);
    const pid_t recorder =
        TestSupport::StartProcess(TestSupport::FindProgram("parec"),
                                  {"parec", "--device=orbelle_null.monitor", "--format=s16le", "--rate=44100",
                                   "--channels=1", "--raw", "--latency-msec=20"},
                                  {"PULSE_SERVER=" + sound.ServerAddress()}, out);
    close(out);
    ASSERT_GT(recorder, 0);
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            return !sound.Pactl({"list", "short", "source-outputs"}).out.empty();
        },
        std::chrono::seconds(20)));
    // The recorder is running once the idle sink's silence arrives: nothing played is missed.
    ASSERT_EQ(0, sound.Pactl({"suspend-sink", "orbelle_null", "0"}).exitCode);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::file_size(recorded) >= 44100; },
                                     std::chrono::seconds(20)));

    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        TAudioPlayer4 player(nullptr);
        bool ended = false;
        player.OnChangePlayPos = [&](TObject*, int position) { ended = ended || position == -1; };
        player.SetFileName(UnicodeString(file));
        player.SetAudioSetting(2, -1);
        player.SetVolume(65535);
        player.Play(0);
        ASSERT_EQ(plstPlay, player.Status());
        ASSERT_TRUE(PumpUntil(
            [&] {
                return sound.Pactl({"list", "sink-inputs"}).out.find("2ch") != std::string::npos;
            },
            10000))
            << sound.Pactl({"list", "sink-inputs"}).out;
        ASSERT_TRUE(PumpUntil([&] { return ended; }, 20000));
        // What the sink played has reached the recorder once its file holds half a second more.
        const auto enough = std::filesystem::file_size(recorded) + 44100;
        ASSERT_TRUE(TestSupport::WaitFor([&] { return std::filesystem::file_size(recorded) >= enough; },
                                         std::chrono::seconds(10)));
    }
    CoUninitialize();
    kill(recorder, SIGTERM);
    TestSupport::WaitChild(recorder, 10);

    std::ifstream in(recorded, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    const Loudness heard = Measure(samples, 44100);
    // A sine at half the full level: 0.5 x 32767 / sqrt(2).
    EXPECT_NEAR(11585.0, heard.rms, 1200.0);
    EXPECT_NEAR(1.5, heard.seconds, 0.1);
    EXPECT_GT(heard.startSeconds, 0.4) << "the recording missed the beginning";
}

} // namespace
