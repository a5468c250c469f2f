// The test back end: what a playback device plays its monitor records, levels scale it, and a
// removed device ends its streams with the failed event.

#include "platform/sound/FakeSound.h"

#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TestSupport::WaitFor;

class FakeSoundTest : public ::testing::Test
{
protected:
    void SetUp() override { setenv("ORBELLE_SOUND_BACKEND", "fake", 1); }
};

TEST_F(FakeSoundTest, MonitorRecordsWhatTheSinkPlaysScaledByItsLevel)
{
    Sound::SoundBackend& backend = Sound::Backend();
    ASSERT_EQ("fake", backend.Name());
    Sound::SoundFormat format{8000, 1, 16};
    std::mutex mutex;
    std::vector<int16_t> recorded;
    Sound::StreamEvents captureEvents;
    captureEvents.data = [&](const uint8_t* data, size_t bytes) {
        std::lock_guard lock(mutex);
        size_t at = recorded.size();
        recorded.resize(at + bytes / 2);
        std::memcpy(recorded.data() + at, data, bytes / 2 * 2);
    };
    std::string error;
    auto capture = backend.Open(Sound::Direction::Capture, "fake-sink.monitor", format, captureEvents, error);
    ASSERT_TRUE(capture) << error;
    ASSERT_TRUE(capture->Start());
    ASSERT_TRUE(backend.SetLevel(Sound::Direction::Playback, "fake-sink", {32768, false}));

    std::atomic<size_t> played{0};
    Sound::StreamEvents playEvents;
    playEvents.played = [&](size_t bytes) { played += bytes; };
    auto playback = backend.Open(Sound::Direction::Playback, "fake-sink", format, playEvents, error);
    ASSERT_TRUE(playback) << error;
    std::vector<int16_t> tone(800, 20000); // 100 ms
    ASSERT_TRUE(playback->Write(reinterpret_cast<const uint8_t*>(tone.data()), tone.size() * 2));
    ASSERT_TRUE(playback->Start());
    ASSERT_TRUE(WaitFor([&] { return played.load() == tone.size() * 2; }));
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lock(mutex);
        return std::count(recorded.begin(), recorded.end(), int16_t(10000)) >= 700;
    }));
}

TEST_F(FakeSoundTest, RemovedDeviceFailsItsStreamAndLevelChangesAreReported)
{
    Sound::SoundBackend& backend = Sound::Backend();
    Sound::Fake::AddDevice(Sound::Direction::Capture, "usb-mic", "USB Microphone");
    std::atomic<int> changes{0};
    int subscription = backend.Subscribe([&](Sound::Direction d, const std::string& device) {
        if (d == Sound::Direction::Capture && device == "usb-mic") {
            ++changes;
        }
    });
    ASSERT_TRUE(backend.SetLevel(Sound::Direction::Capture, "usb-mic", {1000, true}));
    ASSERT_TRUE(WaitFor([&] { return changes.load() == 1; }));
    Sound::DeviceLevel level;
    ASSERT_TRUE(backend.GetLevel(Sound::Direction::Capture, "usb-mic", level));
    EXPECT_EQ(1000u, level.volume);
    EXPECT_TRUE(level.mute);

    std::atomic<bool> failed{false};
    Sound::StreamEvents events;
    events.failed = [&](const std::string&) { failed = true; };
    std::string error;
    auto stream = backend.Open(Sound::Direction::Capture, "usb-mic", {44100, 2, 16}, events, error);
    ASSERT_TRUE(stream) << error;
    ASSERT_TRUE(stream->Start());
    Sound::Fake::RemoveDevice(Sound::Direction::Capture, "usb-mic");
    ASSERT_TRUE(WaitFor([&] { return failed.load(); }));
    EXPECT_FALSE(stream->Start());
    EXPECT_FALSE(backend.Open(Sound::Direction::Capture, "usb-mic", {44100, 2, 16}, {}, error));
    backend.Unsubscribe(subscription);
}

} // namespace
