// The sound output component through its class-library wrapper, on the test back end: blocks
// are played and asked for in order, the clock and the current samples follow what played,
// and a device that goes away ends playback with the error event.

#include "suite/QivDxSound4Lib/TAudioDxPlayer4.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/sound/FakeSound.h"
#include "platform/vcl/Forms.h"

#include "platform/testing/EventPump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using TestSupport::PumpUntil;

// A block of 16-bit mono sound at 8 kHz: samples of the given value.
Com::ComPtr<IQivAudioData> Block(size_t samples, int16_t value)
{
    Com::ComPtr<IQivAudioData> data;
    EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_CQivAudioData, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IQivAudioData, reinterpret_cast<void**>(data.Put()))));
    LONG size = LONG(18 + samples * 2);
    data->AllocateBuffer(size);
    BYTE* buffer = nullptr;
    data->get_Buffer(&buffer);
    const uint16_t header[9] = {1, 1, 8000, 0, 16000, 0, 2, 16, 0};
    std::memcpy(buffer, header, 18);
    for (size_t i = 0; i < samples; ++i) {
        std::memcpy(buffer + 18 + i * 2, &value, 2);
    }
    data->put_DataSize(size);
    return data;
}

class AudioDxPlayer4Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
        (void)Application;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        player_ = new TAudioDxPlayer4(nullptr);
        player_->OnEndArrayPlay = [this](TObject*) { heard_ += "a"; };
        player_->OnRequestOnLoadArray = [this](TObject*) { heard_ += "r"; };
        player_->OnEndPlay = [this](TObject*) { heard_ += "e"; };
        player_->OnTimer = [this](TObject*) { ++ticks_; };
        player_->OnError = [this](TObject*, const UnicodeString&) { heard_ += "x"; };
    }
    void TearDown() override
    {
        delete player_;
        CoUninitialize();
    }

    TAudioDxPlayer4* player_ = nullptr;
    std::string heard_;
    int ticks_ = 0;
};

TEST_F(AudioDxPlayer4Test, BlocksPlayInOrderAndTheComponentAsksForMore)
{
    EXPECT_EQ(50, player_->GetTimerInterval());
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(S_OK, player_->Start(8000, 1, 16, -1));
    uint64_t before = Sound::Fake::PlayedBytes("fake-sink");
    for (int16_t v : {1000, 2000, 3000}) {
        ASSERT_EQ(S_OK, player_->SendAudioArray2(Block(800, v).Get())); // 100 ms each
    }
    ASSERT_TRUE(PumpUntil([&] { return heard_.find('e') != std::string::npos; }, 30000));
    // The second block leaves one queued: the component asks; the third ends the sound.
    EXPECT_EQ("aarae", heard_);
    EXPECT_EQ(4800u, Sound::Fake::PlayedBytes("fake-sink") - before);
    EXPECT_NEAR(300.0, player_->CurrentTime(), 1.0);
    // The timer ticks while the output is started, once an interval at most (a tick that falls
    // due while a busy machine runs the timer late is let go, not fired twice).
    EXPECT_TRUE(PumpUntil([&] { return ticks_ >= 3; }, 30000)) << "the timer did not tick";
    const int ticks = ticks_;
    const double elapsedMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LE(ticks, int(elapsedMs / 50) + 1) << "the timer ticked more often than every 50 ms";

    SAFEARRAY* samples = player_->GetCurrentArray(4096);
    ASSERT_TRUE(samples);
    int16_t* data = nullptr;
    SafeArrayAccessData(samples, reinterpret_cast<void**>(&data));
    EXPECT_EQ(3000, data[4095]) << "the current samples are not the last played";
    EXPECT_EQ(2000, data[4096 - 801]);
    EXPECT_EQ(0, data[0]) << "silence stands in for samples that never played";
    SafeArrayUnaccessData(samples);
    SafeArrayDestroy(samples);

    // A block of another format is refused.
    EXPECT_EQ(S_OK, player_->Stop());
    ASSERT_EQ(S_OK, player_->Start(44100, 2, 16, -1));
    EXPECT_EQ(E_INVALIDARG, player_->SendAudioArray2(Block(800, 1).Get()));
}

TEST_F(AudioDxPlayer4Test, MonoSoundPlaysOnEveryChannelOfAWiderOutput)
{
    // A click sound is mono; the player starts the output with two channels for it.
    ASSERT_EQ(S_OK, player_->Start(8000, 2, 16, -1));
    const uint64_t before = Sound::Fake::PlayedBytes("fake-sink");
    ASSERT_EQ(S_OK, player_->SendAudioArray2(Block(800, 1234).Get()));
    ASSERT_TRUE(PumpUntil([&] { return heard_.find('e') != std::string::npos; }, 30000));
    EXPECT_EQ(3200u, Sound::Fake::PlayedBytes("fake-sink") - before);
    EXPECT_NEAR(100.0, player_->CurrentTime(), 1.0);
    SAFEARRAY* samples = player_->GetCurrentArray(1600);
    ASSERT_TRUE(samples);
    int16_t* data = nullptr;
    SafeArrayAccessData(samples, reinterpret_cast<void**>(&data));
    EXPECT_EQ(1234, data[0]);
    EXPECT_EQ(1234, data[1]);
    EXPECT_EQ(1234, data[1599]);
    SafeArrayUnaccessData(samples);
    SafeArrayDestroy(samples);
}

TEST_F(AudioDxPlayer4Test, PauseHoldsTheClockAndSettingsAreKept)
{
    ASSERT_EQ(S_OK, player_->Start(8000, 1, 16, -1));
    ASSERT_EQ(S_OK, player_->Pause());
    ASSERT_EQ(S_OK, player_->SendAudioArray2(Block(800, 500).Get()));
    int ticksAtPause = ticks_;
    ASSERT_TRUE(PumpUntil([&] { return ticks_ >= ticksAtPause + 4; }, 30000)); // 200 ms of the timer
    EXPECT_EQ("", heard_) << "a paused output played";
    EXPECT_EQ(0.0, player_->CurrentTime());
    ASSERT_EQ(S_OK, player_->Continue());
    ASSERT_TRUE(PumpUntil([&] { return heard_ == "ae"; }, 30000));

    player_->SetVolume(1234);
    EXPECT_EQ(1234, player_->GetVolume());
    Com::Variant v;
    v.vt = VT_I4;
    v.lVal = 2;
    EXPECT_EQ(S_OK, player_->SetAdditionalParam(u"VolumeVersion", v));
    Com::Variant back;
    ASSERT_EQ(S_OK, player_->GetAdditionalParam(u"VolumeVersion", &back));
    EXPECT_EQ(2, back.lVal);
    v.vt = VT_BOOL;
    v.boolVal = VARIANT_TRUE;
    EXPECT_EQ(S_OK, player_->SetAdditionalParam(u"Mute", v));
    EXPECT_EQ(E_INVALIDARG, player_->GetAdditionalParam(u"NoSuchParameter", &back));
}

TEST_F(AudioDxPlayer4Test, ADeviceThatGoesAwayEndsPlaybackWithTheErrorEvent)
{
    ASSERT_EQ(S_OK, player_->Start(8000, 1, 16, -1));
    ASSERT_EQ(S_OK, player_->SendAudioArray2(Block(80000, 100).Get())); // 10 s
    Sound::Fake::RemoveDevice(Sound::Direction::Playback, "fake-sink");
    ASSERT_TRUE(PumpUntil([&] { return heard_.find('x') != std::string::npos; }, 30000))
        << "no error event for a removed device";
    EXPECT_EQ(std::string::npos, heard_.find('e')) << "a removed device reported the end of the sound";
    EXPECT_EQ(E_FAIL, player_->SendAudioArray2(Block(800, 1).Get()));
}

} // namespace
