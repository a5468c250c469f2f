// The player's sound on a real sound server: a private PulseAudio with its null sink, recorded
// from the sink's monitor while the player plays a timeline of an ffmpeg-made clip. The tone the
// sink receives lasts the timeline's length, and the pictures keep to it.

#include "PlayerTestSupport.h"

#include "editor/TFramePlayer.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/SoundServer.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <signal.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The time, in milliseconds, a 44.1 kHz stereo recording sounds: its 10 ms blocks that hold a
// loud sample. A busy machine may make the sink play a gap of silence where the player fed it
// late; the sound itself is neither lost nor doubled by that, so it still adds up to its length.
double SoundingMs(const std::string& raw)
{
    const size_t frames = raw.size() / 4;
    constexpr size_t kBlock = 441;
    size_t loudBlocks = 0;
    for (size_t block = 0; block * kBlock < frames; ++block) {
        bool loud = false;
        for (size_t i = block * kBlock; i < std::min(frames, (block + 1) * kBlock) && !loud; ++i) {
            int16_t left = 0;
            std::memcpy(&left, raw.data() + i * 4, 2);
            loud = std::abs(left) > 1000;
        }
        loudBlocks += loud;
    }
    return loudBlocks * 10.0;
}

// Whether a recording holds a sound that has ended: a loud sample, then a fifth of a second of
// quiet.
bool SoundEnded(const std::string& raw)
{
    const size_t frames = raw.size() / 4;
    size_t last = frames;
    for (size_t i = 0; i < frames; ++i) {
        int16_t left = 0;
        std::memcpy(&left, raw.data() + i * 4, 2);
        if (std::abs(left) > 1000) {
            last = i;
        }
    }
    return last < frames && frames - last > 44100 / 5;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// How long the threads of this process have waited, ready, for a processor, in milliseconds
// (the kernel's scheduler statistics); -1 when the kernel keeps none.
double ThreadsWaitedMs()
{
    double total = 0;
    bool any = false;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long onCpu = 0, waited = 0;
        if (in >> onCpu >> waited) {
            total += double(waited) / 1e6;
            any = true;
        }
    }
    return any ? total : -1;
}

TEST(FramePlayerSoundTest, TheNullSinkHearsTheTimelinesLength)
{
    // The server comes before the first sound call of the process.
    TestSupport::SoundServer server;
    ORBELLE_REQUIRE_SOUND_SERVER(server);
    ORBELLE_REQUIRE_TOOL("parec");
    (void)Application;
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        const std::string clip = PlayerTest::Clip(64, 48, 2);
        ASSERT_FALSE(clip.empty());
        PlayerTest::ClipTimeLine timeLine(clip);
        auto form = std::make_unique<TForm>(nullptr);
        auto* player = new TFramePlayer(form.get());
        player->SetParent(form.get());
        ASSERT_TRUE(player->SetXMLSource(timeLine.Xml()));

        // The monitor is recorded until the sound has played out, however long that takes.
        TestSupport::ScratchFolder scratch("player-sound");
        const std::string raw = (scratch.Path() / "monitor.raw").string();
        const int fd = ::open(raw.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        const pid_t recorder =
            TestSupport::StartProcess(TestSupport::FindProgram("parec"),
                                      {"parec", "--device=orbelle_null.monitor", "--format=s16le",
                                       "--rate=44100", "--channels=2", "--latency-msec=20"},
                                      {"PULSE_SERVER=" + server.ServerAddress()}, fd);
        ::close(fd);
        ASSERT_GT(recorder, 0);
        // Give the recorder its start before the sound begins.
        ASSERT_TRUE(TestSupport::PumpUntil(
            [&] {
                return server.Pactl({"list", "short", "source-outputs"}).out.find("\t") != std::string::npos;
            },
            60000));
        const double waitedBefore = ThreadsWaitedMs();
        player->Play();
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return player->GetState() == 0; }, 60000));
        const double waitedAfter = ThreadsWaitedMs();
        // The pictures keep to the sound: a picture is skipped only when it came too late to show,
        // which a quiet machine never makes happen more than a few times; on a busy one, what the
        // threads waited for a processor makes up for one picture (40 ms) each (the real-time
        // benchmark holds the player to none).
        const double waited = waitedBefore >= 0 && waitedAfter >= 0 ? waitedAfter - waitedBefore : 1e9;
        EXPECT_LE(player->Engine().GetDroppedFrames(), 3 + static_cast<int>(waited / 40))
            << "the threads waited " << waited << " ms for a processor";
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return SoundEnded(ReadAll(raw)); }, 60000))
            << "the recording holds no ended sound";
        ::kill(recorder, SIGTERM);
        TestSupport::WaitChild(recorder, 30);
        const std::string recorded = ReadAll(raw);
        EXPECT_NEAR(SoundingMs(recorded), 2000, 250) << recorded.size() << " bytes recorded";
        form.reset();
    }
    CoUninitialize();
}

} // namespace
