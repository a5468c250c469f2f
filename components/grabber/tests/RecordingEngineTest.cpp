// The recording engine on a clock the test drives and an output that keeps what it was given:
// frame and block stamps of both time schemes, the warm-up without sound, pause and resume,
// buffered recording with a stalled output, and the settings read at each start.

#include "RecordingFakes.h"

#include "components/grabber/CScreenVideoGrabber.h"
#include "components/grabber/LogFile.h"

#include "platform/com/ComRuntime.h"
#include "platform/win/WinRegistry.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using GrabberTest::CountingSource;
using GrabberTest::FakeOutput;
using GrabberTest::ScriptedClock;
using GrabberTest::Written;
using TestSupport::WaitFor;

constexpr double kInterval = 1000.0 / 15;

void SetSetting(const char16_t* name, DWORD type, const void* data, DWORD size)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orbelle\\Panecast\\", 0, nullptr,
                                             0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size));
    RegCloseKey(key);
}

void SetDword(const char16_t* name, DWORD value)
{
    SetSetting(name, REG_DWORD, &value, sizeof(value));
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RecordingEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        engine_ = std::make_unique<Grabber::CScreenVideoGrabber>();
        engine_->SetFrameSource(&source_);
        engine_->SetLogDirectory(std::u16string(u"") + Platform::Utf8ToUtf16(logs_.Path().string()));
        engine_->SetCreateLog(true);
    }
    void TearDown() override
    {
        engine_.reset();
        CoUninitialize();
    }

    // Records on a clock moving 1 ms a reading until it stands at `untilMs`, with the actions
    // the clock runs, and stops the recording there.
    void Record(double untilMs, const std::function<void(ScriptedClock&)>& script = {})
    {
        auto clock = std::make_unique<ScriptedClock>(1.0, untilMs);
        ScriptedClock* c = clock.get();
        if (script) {
            script(*c);
        }
        engine_->SetClock(std::move(clock));
        ASSERT_TRUE(engine_->SetVideoFile(output_.Get()));
        ASSERT_TRUE(engine_->StartWork(10, 20, 42, 44));
        ASSERT_TRUE(WaitFor([&] { return c->Frozen(); }, 120000ms));
        engine_->StopWork();
    }

    std::string EngineLog() const { return ReadText(logs_.File("ScreenVideoGrabber.log")); }

    TestSupport::ScratchFolder logs_{"engine-logs"};
    CountingSource source_;
    Com::ComPtr<FakeOutput> output_ = GrabberTest::MakeFakeOutput(15);
    std::unique_ptr<Grabber::CScreenVideoGrabber> engine_;
};

TEST_F(RecordingEngineTest, ByDurationStampsEveryFrameOneIntervalAfterTheLast)
{
    ASSERT_TRUE(engine_->SetSilentAudio(true));
    Record(3000);
    std::vector<Written> videos = output_->Videos();
    ASSERT_GE(videos.size(), 44u);
    ASSERT_LE(videos.size(), 45u);
    for (size_t n = 0; n < videos.size(); ++n) {
        EXPECT_NEAR(double(n) * 66.6667, videos[n].timeStamp, 0.01) << "frame " << n;
        EXPECT_NEAR(66.6667, videos[n].duration, 0.01) << "frame " << n;
    }
    EXPECT_EQ(int(videos.size()), source_.fills.load()) << "one grab per frame";
    const std::string log = EngineLog();
    EXPECT_NE(std::string::npos, log.find("\t\tUNBUFFERED Mode\r\n")) << log;
    EXPECT_NE(std::string::npos, log.find("\t\tTimeScheme BY_DURATION(0)\r\n"));
    EXPECT_NE(std::string::npos, log.find("DumpVideo: 2 \tts=67\td=67\r\n"));
}

TEST_F(RecordingEngineTest, SoundStartsAfterTheWarmUpWithItsFirstBlockAtZero)
{
    ASSERT_TRUE(engine_->SetSilentAudio(true));
    Record(3000);
    std::vector<Written> log = output_->Log();
    size_t videosBefore = 0;
    while (videosBefore < log.size() && log[videosBefore].video) {
        ++videosBefore;
    }
    // Frames of 0 to 400 ms are due before 0.5 s; the first block comes at 0.5 s.
    EXPECT_EQ(7u, videosBefore);
    std::vector<Written> audios = output_->Audios();
    ASSERT_GE(audios.size(), 44u);
    for (size_t n = 0; n < audios.size(); ++n) {
        EXPECT_NEAR(double(n) * 66.6667, audios[n].timeStamp, 0.01) << "block " << n;
        EXPECT_NEAR(66.6667, audios[n].duration, 0.01);
        EXPECT_EQ(2940, audios[n].samples) << "44100 x 66.67 / 1000 + 0.5";
    }
}

TEST_F(RecordingEngineTest, APauseLeavesNoGapInTheStamps)
{
    ASSERT_TRUE(engine_->SetSilentAudio(true));
    Record(3000, [&](ScriptedClock& clock) {
        clock.At(1000, [&] { engine_->SetPaused(true); });
        clock.At(1600, [&] { engine_->SetPaused(false); });
    });
    std::vector<Written> videos = output_->Videos();
    // 0.6 s of 3 s paused: about nine frames fewer.
    ASSERT_GE(videos.size(), 34u);
    ASSERT_LE(videos.size(), 37u);
    for (size_t n = 0; n < videos.size(); ++n) {
        EXPECT_NEAR(double(n) * 66.6667, videos[n].timeStamp, 0.01) << "frame " << n;
    }
    std::vector<Written> audios = output_->Audios();
    ASSERT_GE(audios.size(), 26u);
    for (size_t n = 0; n < audios.size(); ++n) {
        EXPECT_NEAR(double(n) * 66.6667, audios[n].timeStamp, 0.01) << "block " << n;
    }
}

TEST_F(RecordingEngineTest, ByRealDumpWritesEachPictureWithTheTimeThatPassed)
{
    SetDword(u"TimeScheme", 1);
    ASSERT_TRUE(engine_->SetSilentAudio(true));
    Record(2000);
    EXPECT_EQ(Grabber::BY_REALDUMP, engine_->Scheme());
    std::vector<Written> videos = output_->Videos();
    ASSERT_GE(videos.size(), 25u);
    // The first picture is taken at the first pass and written at the first due check, with
    // the time since the clock started.
    EXPECT_EQ(0, videos[0].timeStamp);
    EXPECT_NEAR(66.6667, videos[0].duration, 2.0);
    for (size_t n = 1; n < videos.size(); ++n) {
        EXPECT_NEAR(videos[n - 1].timeStamp + videos[n - 1].duration, videos[n].timeStamp, 0.01) << n;
        EXPECT_NEAR(66.6667, videos[n].duration, 2.0) << n;
    }
    EXPECT_NE(std::string::npos, EngineLog().find("\t\tTimeScheme BY_REALDUMP(1)\r\n"));
}

TEST_F(RecordingEngineTest, ByRealDumpPauseContinuesTheStampsAfterwards)
{
    SetDword(u"TimeScheme", 1);
    ASSERT_TRUE(engine_->SetSilentAudio(true));
    Record(3000, [&](ScriptedClock& clock) {
        clock.At(1000, [&] { engine_->SetPaused(true); });
        clock.At(1600, [&] { engine_->SetPaused(false); });
    });
    std::vector<Written> videos = output_->Videos();
    ASSERT_GE(videos.size(), 30u);
    double end = 0;
    for (size_t n = 0; n < videos.size(); ++n) {
        // Every frame begins where one before it ended: no stamp lies beyond the written time.
        EXPECT_LE(videos[n].timeStamp, end + 0.01) << n;
        EXPECT_GE(videos[n].timeStamp + 0.01, n ? videos[n - 1].timeStamp : 0) << n;
        end = std::max(end, videos[n].timeStamp + videos[n].duration);
    }
    EXPECT_LT(end, 3000 - 500) << "the paused time is out of the stamps";
}

TEST_F(RecordingEngineTest, SettingsOfTheWrongTypeOrValueReadAsZero)
{
    struct Case
    {
        DWORD type;
        DWORD value;
        int32_t expected;
    } schemes[] = {{REG_DWORD, 1, 1}, {REG_DWORD, 2, 0}, {REG_SZ, 1, 0}};
    for (const Case& c : schemes) {
        if (c.type == REG_SZ) {
            SetSetting(u"TimeScheme", REG_SZ, u"1", 4);
        } else {
            SetDword(u"TimeScheme", c.value);
        }
        int32_t mode = -1, scheme = -1;
        Grabber::CScreenVideoGrabber::ReadSettings(mode, scheme);
        EXPECT_EQ(c.expected, scheme) << "type " << c.type << " value " << c.value;
    }
    SetDword(u"BufferMode", 2);
    int32_t mode = -1, scheme = -1;
    Grabber::CScreenVideoGrabber::ReadSettings(mode, scheme);
    EXPECT_EQ(2, mode) << "kept as read; only 1 is buffered";
}

TEST_F(RecordingEngineTest, ABufferModeOtherThanOneRecordsUnbuffered)
{
    SetDword(u"BufferMode", 2);
    ASSERT_TRUE(engine_->SetSilentAudio(true));
    Record(500);
    EXPECT_NE(std::string::npos, EngineLog().find("\t\tUNBUFFERED Mode\r\n"));
}

TEST_F(RecordingEngineTest, AClickDuringTheRecordingMixesItsSoundIntoTheNextBlocks)
{
    // A sound of one and a half blocks, in the recording format.
    Com::ComPtr<IQivAudioData> tone;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_CQivAudioData, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IQivAudioData, tone.PutVoid())));
    const LONG size = 18 + 4410 * 4;
    tone->AllocateBuffer(size);
    BYTE* buffer = nullptr;
    tone->get_Buffer(&buffer);
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    std::memcpy(buffer, &format, 18);
    for (LONG i = 18; i < size; i += 2) {
        const int16_t level = 10000;
        std::memcpy(buffer + i, &level, 2);
    }
    tone->put_DataSize(size);
    engine_->SetClickSound(513, tone.Get());
    ASSERT_TRUE(engine_->Sounds().HasSound(0));
    ASSERT_TRUE(engine_->SetSilentAudio(true));
    engine_->OnMouseEvent(513, 0, 0); // not recording: ignored
    Record(2000, [&](ScriptedClock& clock) { clock.At(1000, [&] { engine_->OnMouseEvent(513, 5, 5); }); });
    std::vector<Written> audios = output_->Audios();
    std::vector<size_t> loud;
    for (size_t n = 0; n < audios.size(); ++n) {
        if (audios[n].peak != 0) {
            loud.push_back(n);
            EXPECT_EQ(3500, audios[n].peak) << "35 % of the click sound over silence";
        }
    }
    ASSERT_EQ(2u, loud.size()) << "one whole block and half the next";
    EXPECT_EQ(loud[0] + 1, loud[1]);
    EXPECT_NEAR(1000, audios[loud[0]].timeStamp, kInterval + 0.01) << "the block after the click";
}

TEST_F(RecordingEngineTest, NoSoundBlockWithoutGrabSoundAndSilentAudio)
{
    ASSERT_TRUE(engine_->SetGrabSound(false));
    ASSERT_TRUE(engine_->SetSilentAudio(false));
    Record(2000);
    EXPECT_GE(output_->VideoCount(), 29u);
    EXPECT_TRUE(output_->Audios().empty());
}

TEST_F(RecordingEngineTest, RecordsTheMicrophoneInFrameLongBlocks)
{
    // The test back end's microphone delivers in real time, behind the fast clock: blocks are
    // written as they arrive, each one frame long and stamped one after the other.
    ASSERT_TRUE(engine_->SetGrabSound(true));
    ASSERT_TRUE(engine_->SetSilentAudio(false));
    auto clock = std::make_unique<ScriptedClock>(0.05, 1200);
    ScriptedClock* c = clock.get();
    engine_->SetClock(std::move(clock));
    ASSERT_TRUE(engine_->SetVideoFile(output_.Get()));
    ASSERT_TRUE(engine_->StartWork(0, 0, 16, 16));
    // The warm-up takes ten thousand readings of a millisecond's sleep each (over ten seconds, and
    // far longer on a busy machine, where a sleep lasts longer): the limit is only a hang guard.
    ASSERT_TRUE(WaitFor([&] { return c->Frozen() && output_->Audios().size() >= 3; }, 180000ms));
    engine_->StopWork();
    EXPECT_FALSE(engine_->GetSilentAudio()) << "the sound grabber started";
    std::vector<Written> audios = output_->Audios();
    for (size_t n = 0; n < audios.size(); ++n) {
        EXPECT_NEAR(double(n) * kInterval, audios[n].timeStamp, 0.01) << n;
        EXPECT_EQ(2940, audios[n].samples);
    }
    EXPECT_NE(std::string::npos, EngineLog().find("SoundGrabber::Start\r\n"));
}

// The sound recorded before the stop is written, not lost with the buffer being filled: the
// pictures reach 1,200 ms within a fraction of a second while the microphone delivers in real
// time, half a second to a buffer; after about 0.8 s of sound the stop writes the rest of it, in a
// short last block, and never past the pictures.
TEST_F(RecordingEngineTest, TheStopWritesTheSoundRecordedUpToIt)
{
    ASSERT_TRUE(engine_->SetGrabSound(true));
    ASSERT_TRUE(engine_->SetSilentAudio(false));
    auto clock = std::make_unique<ScriptedClock>(5.0, 1200);
    ScriptedClock* c = clock.get();
    engine_->SetClock(std::move(clock));
    ASSERT_TRUE(engine_->SetVideoFile(output_.Get()));
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(engine_->StartWork(0, 0, 16, 16));
    // The first half second of sound arrives as one buffer and is written as seven blocks.
    ASSERT_TRUE(WaitFor([&] { return c->Frozen() && output_->Audios().size() >= 7; }, 30000ms));
    // Three tenths of a second more reach the microphone's next buffer, which the loop never gets
    // whole before the stop.
    while (std::chrono::steady_clock::now() - started < 800ms) {
        std::this_thread::sleep_for(10ms);
    }
    engine_->StopWork();
    std::vector<Written> audios = output_->Audios();
    LONG samples = 0;
    for (const Written& a : audios) {
        samples += a.samples;
    }
    EXPECT_GE(samples, LONG(44100 * 0.75)) << audios.size() << " blocks";
    EXPECT_LE(samples, LONG(44100 * 1.2) + 1) << "never past the pictures";
    ASSERT_FALSE(audios.empty());
    EXPECT_LE(audios.back().samples, 2940);
    EXPECT_NEAR(audios.back().timeStamp + audios.back().duration, samples * 1000.0 / 44100, 0.5);
}

TEST_F(RecordingEngineTest, WithoutAnOutputTheThreadEndsAtOnce)
{
    ASSERT_TRUE(engine_->StartWork(0, 0, 16, 16)) << "starting still reports success";
    ASSERT_TRUE(WaitFor([&] { return engine_->ThreadDone(); }, 30000ms));
    EXPECT_EQ(0, source_.fills.load());
    EXPECT_TRUE(engine_->StopWork());
}

TEST_F(RecordingEngineTest, ARectangleOfNoSizeIsNotRecorded)
{
    ASSERT_TRUE(engine_->SetVideoFile(output_.Get()));
    EXPECT_FALSE(engine_->StartWork(0, 0, 0, 0));
    EXPECT_FALSE(engine_->StartWork(5, 5, 5, 9));
    EXPECT_FALSE(engine_->StartWork(9, 5, 5, 9));
    EXPECT_TRUE(engine_->StopWork());
    EXPECT_EQ(0u, output_->Log().size());
}

TEST_F(RecordingEngineTest, AnOutputWithoutTheVideoFileInterfaceIsRefused)
{
    Com::ComPtr<IQivAudioData> notAFile;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_CQivAudioData, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IQivAudioData, notAFile.PutVoid())));
    EXPECT_FALSE(engine_->SetVideoFile(notAFile.Get()));
    EXPECT_TRUE(engine_->SetVideoFile(output_.Get()));
    EXPECT_NEAR(kInterval, engine_->FrameInterval(), 1e-9);
    // A later output without a video format keeps the interval.
    Com::ComPtr<FakeOutput> bare = GrabberTest::MakeFakeOutput(25, false);
    EXPECT_TRUE(engine_->SetVideoFile(bare.Get()));
    EXPECT_NEAR(kInterval, engine_->FrameInterval(), 1e-9);
    const std::string log = EngineLog();
    EXPECT_EQ(std::string::npos, log.find("Video:")) << "the log was opened anew for the bare output";
}

TEST_F(RecordingEngineTest, GrabSoundAndSilentAudioAreRefusedWhileRecording)
{
    ASSERT_TRUE(engine_->SetSilentAudio(true));
    auto clock = std::make_unique<ScriptedClock>(1.0, 1e12);
    engine_->SetClock(std::move(clock));
    ASSERT_TRUE(engine_->SetVideoFile(output_.Get()));
    ASSERT_TRUE(engine_->StartWork(0, 0, 16, 16));
    EXPECT_FALSE(engine_->SetGrabSound(false));
    EXPECT_FALSE(engine_->SetSilentAudio(false));
    EXPECT_TRUE(engine_->GetGrabSound());
    engine_->StopWork();
    EXPECT_TRUE(engine_->SetGrabSound(false));
    EXPECT_FALSE(engine_->GetGrabSound());
}

TEST_F(RecordingEngineTest, BufferedRecordingTakesThePicturesOfTheScreenBuffer)
{
    SetDword(u"BufferMode", 1);
    ASSERT_TRUE(engine_->SetSilentAudio(true));
    // The buffer grabs on real time, so the engine runs on it too.
    ASSERT_TRUE(engine_->SetVideoFile(output_.Get()));
    ASSERT_TRUE(engine_->StartWork(0, 0, 16, 16));
    ASSERT_TRUE(WaitFor([&] { return output_->VideoCount() >= 10; }, 20000ms));
    engine_->StopWork();
    EXPECT_EQ(1, engine_->BufferMode());
    std::vector<Written> videos = output_->Videos();
    for (size_t n = 1; n < videos.size(); ++n) {
        EXPECT_NEAR(videos[n - 1].timeStamp + videos[n - 1].duration, videos[n].timeStamp, 0.01) << n;
    }
    EXPECT_NE(std::string::npos, EngineLog().find("\t\tBUFFERED Mode\r\n"));
    EXPECT_NE(std::string::npos, EngineLog().find("ScreenBuffer::Start\r\n"));
}

TEST_F(RecordingEngineTest, AStalledOutputKeepsAtMostTenPicturesAndCountsTheDropped)
{
    SetDword(u"BufferMode", 1);
    ASSERT_TRUE(engine_->SetSilentAudio(true));
    const std::string bufferLog = Grabber::LogPath(u"", "ScreenBuffer.log");
    std::filesystem::create_directories(std::filesystem::path(bufferLog).parent_path());
    output_->HoldWrites();
    ASSERT_TRUE(engine_->SetVideoFile(output_.Get()));
    ASSERT_TRUE(engine_->StartWork(0, 0, 16, 16));
    ASSERT_TRUE(WaitFor([&] { return output_->Waiting(); }, 30000ms));
    size_t most = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            most = std::max(most, engine_->Buffer().QueueLength());
            return engine_->Buffer().Removed() >= 5;
        },
        20000ms));
    EXPECT_LE(most, 11u) << "ten after each pass, and the one being added";
    output_->ReleaseWrites();
    engine_->StopWork();
    const std::string log = ReadText(bufferLog);
    const size_t at = log.find("RemovedFrames = ");
    ASSERT_NE(std::string::npos, at) << log;
    EXPECT_GE(std::atoi(log.c_str() + at + 16), 5);
    EXPECT_NE(std::string::npos, log.find("AddedFrames = "));
}

} // namespace
