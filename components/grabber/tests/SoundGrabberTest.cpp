// The grabber's sound on the test back end: the device walk switches the mixer, recording gives
// frame-long blocks of what the microphone heard, silence blocks have their length, and a
// microphone that goes away during recording ends it without a hang.

#include "components/grabber/SoundGrabber.h"

#include "platform/com/ComRuntime.h"
#include "platform/sound/FakeSound.h"

#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using TestSupport::WaitFor;

class SoundGrabberTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    }
    void TearDown() override { CoUninitialize(); }

    static LONG Samples(IQivAudioData* data)
    {
        LONG size = 0, align = 0;
        data->get_DataSize(&size);
        data->get_BlockAlign(&align);
        return align ? (size - 18) / align : 0;
    }
};

TEST_F(SoundGrabberTest, DevicesAreTheMixersWithAWaveInDestination)
{
    SoundGrabber grabber;
    // The test back end records from its microphone and its sink's monitor.
    ASSERT_EQ(2u, grabber.Devices().devices.size());
    EXPECT_EQ(u"Fake Microphone", grabber.Devices().devices[0].name);
    EXPECT_EQ(1, grabber.Devices().selectedSource);
    EXPECT_EQ(1u, grabber.Devices().sources.size());
    EXPECT_NE(-1, grabber.Devices().waveInLine);
    // Source 1 of a one-item multiplexer names no item: nothing is written.
    EXPECT_FALSE(grabber.Devices().SelectMixerSource());
    grabber.Devices().selectedSource = 0;
    EXPECT_TRUE(grabber.Devices().SelectMixerSource());
    grabber.Devices().selectedSource = 1;
    grabber.Devices().SelectDevice(0);
    EXPECT_EQ(grabber.Devices().devices[0].mixerId, grabber.Devices().selectedMixer);
    EXPECT_EQ(1, grabber.Devices().selectedSource) << "selecting a device keeps the source";
}

TEST_F(SoundGrabberTest, RecordsFrameLongBlocksOfWhatTheMicrophoneHeard)
{
    SoundGrabber grabber;
    grabber.Devices().SelectDevice(0);
    ASSERT_TRUE(grabber.Start());
    std::vector<int16_t> tone(44100 * 2, 1234); // half a second, stereo
    Sound::Fake::Feed("fake-mic", reinterpret_cast<const uint8_t*>(tone.data()), tone.size() * 2);
    // The microphone records silence until the tone arrives (a loaded machine may record some
    // first): the blocks are taken until one begins inside the tone.
    Com::ComPtr<IQivAudioData> block;
    int16_t first = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            block = grabber.TakeBlock(1000.0 / 15);
            if (!block) {
                return false;
            }
            // 15 frames per second: 44100 x 66.67 / 1000 + 0.5, truncated.
            EXPECT_EQ(2940, Samples(block.Get()));
            BYTE* buffer = nullptr;
            block->get_Buffer(&buffer);
            std::memcpy(&first, buffer + 18, 2);
            return first != 0;
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(1234, first);
    grabber.Stop();
    EXPECT_EQ(nullptr, grabber.TakeBlock(10).Get()) << "the buffer is emptied at the stop";
}

TEST_F(SoundGrabberTest, AMicrophoneThatGoesAwayEndsTheRecordingWithoutAHang)
{
    Sound::Fake::AddDevice(Sound::Direction::Capture, "usb-mic", "USB Microphone");
    SoundGrabber grabber;
    grabber.bufferDuration = 0.1;
    ASSERT_EQ(3u, grabber.Devices().devices.size());
    int usb = -1;
    for (size_t i = 0; i < grabber.Devices().devices.size(); ++i) {
        if (grabber.Devices().devices[i].name == u"USB Microphone") {
            usb = int(i);
        }
    }
    ASSERT_GE(usb, 0);
    grabber.Devices().SelectDevice(usb);
    ASSERT_TRUE(grabber.Start());
    ASSERT_TRUE(WaitFor([&] { return grabber.TakeBlock(50).Get() != nullptr; }, std::chrono::seconds(30)));
    Sound::Fake::RemoveDevice(Sound::Direction::Capture, "usb-mic");
    // The stop waits for the device's next buffer only a few buffers' time (1.3 s here); one that
    // waited for ever would hang the test, so a watchdog ends the process with the reason after a
    // minute, however slow the machine.
    std::atomic<bool> stopped{false};
    std::thread watchdog([&] {
        if (!WaitFor([&] { return stopped.load(); }, std::chrono::seconds(60))) {
            std::fputs("the stop waited for ever for a microphone that went away\n", stderr);
            std::_Exit(1);
        }
    });
    grabber.Stop();
    stopped = true;
    watchdog.join();
    // The device is no longer found: recording falls back to the default device.
    EXPECT_TRUE(grabber.Start());
    grabber.Stop();
}

TEST(SoundMuxItemTest, TheItemIsCountedFromTheEndAndCheckedBeforeAnyWrite)
{
    struct Case
    {
        DWORD items;
        int32_t source;
        int32_t item;
    } cases[] = {
        {3, 1, 1},                             // three sources: the middle item
        {3, 0, 2},    {3, 2, 0},    {1, 0, 0}, // a one-item control
        {1, 1, -1},                            // a source past its only item
        {3, -1, -1},  {0, 0, -1},              // a control without items
        {100, 0, 99}, {101, 0, -1},            // more items than are handled
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.item, MuxItemToSelect(c.items, c.source)) << c.items << " items, source " << c.source;
    }
}

TEST(SoundSilenceTest, SilenceHasTheFormatAndLength)
{
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    Com::ComPtr<IQivAudioData> silence = MakeSilence(format, 1000.0 / 15);
    ASSERT_TRUE(silence);
    LONG size = 0, rate = 0;
    silence->get_DataSize(&size);
    silence->get_SampleRate(&rate);
    EXPECT_EQ(18 + 2940 * 4, size);
    EXPECT_EQ(44100, rate);
    EXPECT_EQ(nullptr, MakeSilence(format, 0.001).Get());
    silence = nullptr;
    CoUninitialize();
}

} // namespace
