// Click sounds mixed into the recording's sound blocks, read back from a written WAV file with
// sox: a sound longer than a block carries over into the next, a second click restarts it, and
// a click without a sound silences the one playing.

#include "components/grabber/ClickSounds.h"
#include "components/grabber/SoundGrabber.h"

#include "platform/com/ComRuntime.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr WAVEFORMATEX kFormat{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
constexpr double kBlockMs = 1000.0 / 15; // 2940 samples
constexpr int kBlockSamples = 2940;
constexpr int16_t kLevel = 10000;
constexpr int16_t kMixed = 3500; // 0.35 x 10000 into silence

// A sound of `samples` stereo samples at one level, in the recording format.
Com::ComPtr<IQivAudioData> Tone(int samples, int16_t level)
{
    Com::ComPtr<IQivAudioData> data;
    BYTE* buffer = nullptr;
    const LONG size = 18 + samples * 4;
    if (FAILED(CoCreateInstance(CLSID_CQivAudioData, nullptr, CLSCTX_INPROC_SERVER, IID_IQivAudioData,
                                data.PutVoid())) ||
        FAILED(data->AllocateBuffer(size)) || FAILED(data->get_Buffer(&buffer))) {
        return nullptr;
    }
    std::memcpy(buffer, &kFormat, 18);
    for (int i = 0; i < samples * 2; ++i) {
        std::memcpy(buffer + 18 + 2 * i, &level, 2);
    }
    data->put_DataSize(size);
    return data;
}

class ClickSoundsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))); }
    void TearDown() override
    {
        sounds_.Clear();
        CoUninitialize();
    }

    // A silent block mixed with the pending click sounds, appended to the recorded sound.
    void MixBlock()
    {
        Com::ComPtr<IQivAudioData> block = MakeSilence(kFormat, kBlockMs);
        ASSERT_TRUE(block);
        sounds_.MixClickSounds(block.Get());
        BYTE* buffer = nullptr;
        LONG size = 0;
        block->get_Buffer(&buffer);
        block->get_DataSize(&size);
        ASSERT_EQ(18 + kBlockSamples * 4, size);
        recorded_.insert(recorded_.end(), buffer + 18, buffer + size);
    }

    // The recorded blocks as a WAV file.
    std::string WriteWav()
    {
        const std::string path = scratch_.File("recorded.wav");
        std::ofstream out(path, std::ios::binary);
        auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto put16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        put32(uint32_t(36 + recorded_.size()));
        out.write("WAVEfmt ", 8);
        put32(16);
        put16(1);
        put16(2);
        put32(44100);
        put32(176400);
        put16(4);
        put16(16);
        out.write("data", 4);
        put32(uint32_t(recorded_.size()));
        out.write(reinterpret_cast<const char*>(recorded_.data()), std::streamsize(recorded_.size()));
        return path;
    }

    struct Levels
    {
        int minimum = 0;
        int maximum = 0;
    };
    // The lowest and highest sample from sample `from` for `count` samples, as sox reads them.
    static Levels SoxLevels(const std::string& wav, int from, int count)
    {
        TestSupport::ToolResult r = TestSupport::RunTool(
            {"sox", wav, "-n", "trim", std::to_string(from) + "s", std::to_string(count) + "s", "stat"});
        EXPECT_EQ(0, r.exitCode) << r.Describe();
        auto value = [&](const std::string& name) {
            size_t at = r.err.find(name);
            EXPECT_NE(std::string::npos, at) << r.err;
            double v = 0;
            if (at != std::string::npos) {
                std::sscanf(r.err.c_str() + at + name.size(), " amplitude: %lf", &v);
            }
            // sox gives amplitudes as fractions of full scale.
            return int(v * 32768 + (v < 0 ? -0.5 : 0.5));
        };
        return {value("Minimum"), value("Maximum")};
    }

    TestSupport::ScratchFolder scratch_{"click-sounds"};
    ClickSounds sounds_;
    std::vector<BYTE> recorded_;
};

TEST(ClickSoundMixTest, MixesThirtyFivePercentOfTheSoundTruncatedTowardZero)
{
    const int16_t sound[] = {10000, -10000, 1, 32767, -32768};
    int16_t block[] = {0, 0, 1000, 32767, -32768};
    // 0.35 x s + 0.65 x b, truncated toward zero (the last byte of an odd count is not mixed).
    const int16_t expected[] = {3500, -3500, 650, 32767, -32768};
    MixSamples(reinterpret_cast<const BYTE*>(sound), reinterpret_cast<BYTE*>(block),
               int32_t(sizeof(block)) + 1);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(expected[i], block[i]) << "sample " << i;
    }
}

TEST_F(ClickSoundsTest, ASoundOfOneAndAHalfBlocksFillsTheFirstAndHalfTheSecond)
{
    ORBELLE_REQUIRE_TOOL("sox");
    Com::ComPtr<IQivAudioData> tone = Tone(kBlockSamples * 3 / 2, kLevel);
    ASSERT_TRUE(tone);
    sounds_.SetClickSound(513, tone.Get(), kFormat);
    ASSERT_TRUE(sounds_.HasSound(0)) << "the converter made the sound";
    MixBlock(); // before any click: nothing mixed
    sounds_.Arm(513);
    MixBlock();
    EXPECT_TRUE(sounds_.Pending(0));
    MixBlock();
    EXPECT_FALSE(sounds_.Pending(0)) << "played through";
    MixBlock();
    const std::string wav = WriteWav();
    Levels before = SoxLevels(wav, 0, kBlockSamples);
    EXPECT_EQ(0, before.maximum);
    Levels sound = SoxLevels(wav, kBlockSamples, kBlockSamples * 3 / 2);
    EXPECT_EQ(kMixed, sound.minimum);
    EXPECT_EQ(kMixed, sound.maximum);
    Levels after = SoxLevels(wav, kBlockSamples * 5 / 2, kBlockSamples * 3 / 2);
    EXPECT_EQ(0, after.minimum);
    EXPECT_EQ(0, after.maximum);
}

TEST_F(ClickSoundsTest, ASecondClickRestartsTheSound)
{
    ORBELLE_REQUIRE_TOOL("sox");
    Com::ComPtr<IQivAudioData> tone = Tone(kBlockSamples * 3 / 2, kLevel);
    sounds_.SetClickSound(513, tone.Get(), kFormat);
    ASSERT_TRUE(sounds_.HasSound(0));
    sounds_.Arm(513);
    MixBlock();
    sounds_.Arm(513); // during the first block's playing
    MixBlock();
    MixBlock();
    const std::string wav = WriteWav();
    // The whole sound again after the first block: a second and a third block of sound.
    Levels restarted = SoxLevels(wav, kBlockSamples, kBlockSamples * 3 / 2);
    EXPECT_EQ(kMixed, restarted.minimum);
    EXPECT_EQ(kMixed, restarted.maximum);
    EXPECT_EQ(0, SoxLevels(wav, kBlockSamples * 5 / 2, kBlockSamples / 2).maximum);
}

TEST_F(ClickSoundsTest, ASoundAsLongAsTheBlockEndsInIt)
{
    Com::ComPtr<IQivAudioData> tone = Tone(kBlockSamples, kLevel);
    sounds_.SetClickSound(514, tone.Get(), kFormat);
    ASSERT_TRUE(sounds_.HasSound(1));
    sounds_.Arm(514);
    MixBlock();
    EXPECT_FALSE(sounds_.Pending(1));
    const int16_t* samples = reinterpret_cast<const int16_t*>(recorded_.data());
    EXPECT_EQ(kMixed, samples[0]);
    EXPECT_EQ(kMixed, samples[kBlockSamples * 2 - 1]);
}

TEST_F(ClickSoundsTest, AClickWithoutASoundSilencesTheSoundPlaying)
{
    Com::ComPtr<IQivAudioData> tone = Tone(kBlockSamples * 3, kLevel);
    sounds_.SetClickSound(513, tone.Get(), kFormat);
    sounds_.Arm(513);
    MixBlock();
    sounds_.Arm(516); // no sound in its slot
    MixBlock();
    EXPECT_FALSE(sounds_.Pending(0));
    EXPECT_TRUE(sounds_.Pending(3)) << "stays pending harmlessly";
    const int16_t* samples = reinterpret_cast<const int16_t*>(recorded_.data());
    EXPECT_EQ(kMixed, samples[kBlockSamples * 2 - 1]);
    EXPECT_EQ(0, samples[kBlockSamples * 2]);
}

TEST_F(ClickSoundsTest, ClearingOrAMessageOutsideTheSlotsKeepsNoSound)
{
    Com::ComPtr<IQivAudioData> tone = Tone(100, kLevel);
    sounds_.SetClickSound(513, tone.Get(), kFormat);
    ASSERT_TRUE(sounds_.HasSound(0));
    sounds_.SetClickSound(513, nullptr, kFormat);
    EXPECT_FALSE(sounds_.HasSound(0));
    sounds_.SetClickSound(600, tone.Get(), kFormat);
    for (int k = 0; k < ClickSounds::kSlotCount; ++k) {
        EXPECT_FALSE(sounds_.HasSound(k)) << k;
    }
    LONG refs = tone->AddRef();
    EXPECT_EQ(2, refs) << "the caller's reference stays with the caller";
    tone->Release();
}

} // namespace
