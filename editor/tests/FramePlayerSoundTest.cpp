// The player's sound on a real sound server: a private PulseAudio with its null sink, recorded
// from the sink's monitor while the player plays a timeline of an ffmpeg-made clip. The tone the
// sink receives lasts the timeline's length, and the pictures keep to it.

#include "PlayerTestSupport.h"

#include "editor/TFramePlayer.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/SoundServer.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

// The stretch, in milliseconds, from the first to the last loud sample of a 44.1 kHz stereo
// recording.
double LoudMs(const std::string& raw)
{
    const size_t frames = raw.size() / 4;
    size_t first = frames, last = 0;
    for (size_t i = 0; i < frames; ++i) {
        int16_t left = 0;
        std::memcpy(&left, raw.data() + i * 4, 2);
        if (std::abs(left) > 1000) {
            first = std::min(first, i);
            last = i;
        }
    }
    return first < last ? (last - first) * 1000.0 / 44100.0 : 0;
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

        // The monitor is recorded for longer than the play lasts.
        TestSupport::ToolOptions options;
        options.timeLimit = std::chrono::milliseconds(7000);
        auto recording = std::async(std::launch::async, [&] {
            return server.Client({"parec", "--device=orbelle_null.monitor", "--format=s16le", "--rate=44100",
                                  "--channels=2", "--latency-msec=20"},
                                 options);
        });
        // Give the recorder its start before the sound begins.
        ASSERT_TRUE(TestSupport::PumpUntil(
            [&] {
                return server.Pactl({"list", "short", "source-outputs"}).out.find("\t") != std::string::npos;
            },
            5000));
        player->Play();
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return player->GetState() == 0; }, 10000));
        // The pictures keep to the sound: the last one comes when the sound has nearly played. On a
        // machine loaded by other work a picture or two may be skipped and the sound may start a
        // little late; the real-time benchmark holds the player to none.
        EXPECT_LE(player->Engine().GetDroppedFrames(), 3);
        const TestSupport::ToolResult recorded = recording.get();
        EXPECT_NEAR(LoudMs(recorded.out), 2000, 250) << recorded.out.size() << " bytes recorded";
        form.reset();
    }
    CoUninitialize();
}

} // namespace
