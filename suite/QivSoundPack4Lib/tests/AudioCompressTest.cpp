// The audio compression component through its class identifiers, in the call order of the SWF
// stream writer: format, SetFormatAudio, InitConverter(2), one ConvertArray2 per block.

#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "suite/QivSoundPack4Lib/QivSoundPack4Lib.h"

#include "platform/com/Com.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

using Com::ComPtr;

namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// 16-bit PCM of a 440 Hz tone, `samples` per channel, starting at sample `first`.
ComPtr<IQivAudioData> Tone(int rate, int channels, int samples, int first)
{
    std::vector<uint8_t> bytes;
    PutLe(bytes, 1, 2);
    PutLe(bytes, channels, 2);
    PutLe(bytes, rate, 4);
    PutLe(bytes, rate * channels * 2, 4);
    PutLe(bytes, channels * 2, 2);
    PutLe(bytes, 16, 2);
    PutLe(bytes, 0, 2);
    for (int i = 0; i < samples; ++i) {
        auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * (first + i) / rate));
        for (int c = 0; c < channels; ++c) {
            PutLe(bytes, static_cast<uint16_t>(v), 2);
        }
    }
    ComPtr<IQivAudioData> data;
    EXPECT_EQ(CoCreateInstance(CLSID_CQivAudioData, nullptr, CLSCTX_ALL, IID_IQivAudioData, data.PutVoid()),
              S_OK);
    data->AllocateBuffer(static_cast<LONG>(bytes.size()));
    BYTE* buffer = nullptr;
    data->get_Buffer(&buffer);
    std::memcpy(buffer, bytes.data(), bytes.size());
    data->put_DataSize(static_cast<LONG>(bytes.size()));
    return data;
}

class AudioCompressTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

    ComPtr<IAudioCompress4> Compressor(LONG rate, LONG channels, LONG bitrate)
    {
        ComPtr<IQivMPEG3AudioFormat> format;
        EXPECT_EQ(CoCreateInstance(CLSID_CQivMPEG3AudioFormat, nullptr, CLSCTX_ALL, IID_IQivMPEG3AudioFormat,
                                   format.PutVoid()),
                  S_OK);
        format->put_FormatTag(85);
        format->put_Bitrate(bitrate);
        format->put_SampleRate(rate);
        format->put_Channels(channels);
        ComPtr<IAudioCompress4> compressor;
        EXPECT_EQ(CoCreateInstance(CLSID_AudioCompress4, nullptr, CLSCTX_ALL, IID_IAudioCompress4,
                                   compressor.PutVoid()),
                  S_OK);
        EXPECT_EQ(compressor->SetFormatAudio(format.Get()), S_OK);
        return compressor;
    }
};

} // namespace

TEST_F(AudioCompressTest, BlocksBecomeAPlayableMp3Stream)
{
    ComPtr<IAudioCompress4> compressor = Compressor(44100, 2, 128000);
    ASSERT_EQ(compressor->InitConverter(2), S_OK);
    std::vector<uint8_t> stream;
    for (int block = 0; block < 50; ++block) {
        ComPtr<IUnknown> coded;
        ASSERT_EQ(compressor->ConvertArray2(Tone(44100, 2, 1764, block * 1764).Get(), coded.Put()), S_OK);
        ComPtr<IQivAudioData> data = coded.As<IQivAudioData>();
        ASSERT_TRUE(data);
        LONG tag = 0, rate = 0, size = 0;
        data->get_FormatTag(&tag);
        data->get_SampleRate(&rate);
        data->get_DataSize(&size);
        EXPECT_EQ(tag, 85);
        EXPECT_EQ(rate, 44100);
        BYTE* buffer = nullptr;
        data->get_Buffer(&buffer);
        ASSERT_GE(size, 30);
        EXPECT_EQ(buffer[16] | (buffer[17] << 8), 12);
        stream.insert(stream.end(), buffer + 30, buffer + size);
    }
    // 50 blocks of 1764 samples fill 76 frames of 1152, less the coder's delay.
    ASSERT_GT(stream.size(), 60u * 417u);
    EXPECT_EQ(stream[0], 0xFF);
    EXPECT_EQ(stream[1] & 0xE0, 0xE0);

    const TestSupport::ScratchFolder scratch("audio-compress");
    std::filesystem::path path = scratch.Path() / "tone.mp3";
    FILE* file = std::fopen(path.string().c_str(), "wb");
    std::fwrite(stream.data(), 1, stream.size(), file);
    std::fclose(file);
    const TestSupport::ToolResult probe =
        TestSupport::RunTool({"ffprobe", "-v", "error", "-show_entries",
                              "stream=codec_name,sample_rate,channels", "-of", "csv=p=0", path.string()});
    // One line of the listing is exactly the stream's description.
    EXPECT_TRUE(probe.Succeeded() && ("\n" + probe.out + "\n").find("\nmp3,44100,2\n") != std::string::npos)
        << probe.out;
}

TEST_F(AudioCompressTest, RefusesWhatItCannotCode)
{
    ComPtr<IAudioCompress4> compressor = Compressor(44100, 1, 64000);
    ComPtr<IUnknown> coded;
    EXPECT_EQ(compressor->ConvertArray2(Tone(44100, 1, 100, 0).Get(), coded.Put()), E_UNEXPECTED);
    EXPECT_EQ(compressor->InitConverter(1), E_NOTIMPL);
    ASSERT_EQ(compressor->InitConverter(2), S_OK);
    // Another sample rate or channel count than the format's, and an object that is no sound.
    EXPECT_EQ(compressor->ConvertArray2(Tone(22050, 1, 100, 0).Get(), coded.Put()), E_INVALIDARG);
    EXPECT_EQ(compressor->ConvertArray2(Tone(44100, 2, 100, 0).Get(), coded.Put()), E_INVALIDARG);
    EXPECT_EQ(compressor->ConvertArray2(compressor.Get(), coded.Put()), E_INVALIDARG);
    EXPECT_FALSE(coded);
    // A short block is kept for the next call: no frame yet, only the header.
    ASSERT_EQ(compressor->ConvertArray2(Tone(44100, 1, 100, 0).Get(), coded.Put()), S_OK);
    LONG size = 0;
    coded.As<IQivAudioData>()->get_DataSize(&size);
    EXPECT_EQ(size, 30);
}
