// The audio compression component through its class identifiers, in the call order of the SWF
// stream writer: format, SetFormatAudio, InitConverter(2), one ConvertArray2 per block; and in
// the call order of the screen grabber's click sounds: SetFormatPCM, InitConverter(20), one
// ConvertArray2 per sound.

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

// Appends the low `bytes` bytes of value, least significant first, as wave headers and PCM samples
// store them. 44100 (0xAC44) written in 4 bytes becomes 44 AC 00 00. `bytes` must not exceed 4,
// the width of value.
void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// 16-bit PCM of a 440 Hz tone, `samples` per channel, starting at sample `first`.
ComPtr<IQivAudioData> Tone(int rate, int channels, int samples, int first)
{
    // The sound starts with an 18-byte wave format header: tag 1 for PCM, channels, rate, bytes
    // per second, bytes per sample block, bits and a zero count of extra bytes. For 44100 Hz
    // stereo that gives 176400 bytes per second and blocks of 4 bytes, and 1764 samples make 18 +
    // 7056 = 7074 bytes in total.
    std::vector<uint8_t> bytes;
    PutLe(bytes, 1, 2);
    PutLe(bytes, channels, 2);
    PutLe(bytes, rate, 4);
    PutLe(bytes, rate * channels * 2, 4);
    PutLe(bytes, channels * 2, 2);
    PutLe(bytes, 16, 2);
    PutLe(bytes, 0, 2);
    for (int i = 0; i < samples; ++i) {
        // The phase counts from `first`, so blocks made with consecutive starts join into one
        // unbroken tone. The amplitude of 8000 is about a quarter of full scale, which leaves room
        // for overshoot in conversion.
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
    // COM has to be initialised on the thread before the tests call CoCreateInstance; once for the
    // suite is enough.
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

    // Returns a compressor that has its MP3 format but has not had InitConverter called, so that a
    // test can also check what happens before that call. Tag 85 is the wave format tag of MPEG
    // layer 3.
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
    // A block of 1764 samples lasts 40 ms and fills about one and a half frames of 1152, so the
    // compressor has to carry the remainder from one call to the next. Fifty blocks make two
    // seconds of sound.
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
        // A coded block starts with a 30-byte header: the 18 bytes of the general wave format and
        // the 12 extra bytes of the MP3 one. The two bytes at offset 16 hold that extra count. A
        // block that completes no frame still has the header, hence "at least".
        ASSERT_GE(size, 30);
        EXPECT_EQ(buffer[16] | (buffer[17] << 8), 12);
        // The header is cut off each block, so the joined bytes are MP3 frames and nothing else.
        stream.insert(stream.end(), buffer + 30, buffer + size);
    }
    // 50 blocks of 1764 samples fill 76 frames of 1152, less the coder's delay.
    ASSERT_GT(stream.size(), 60u * 417u);
    // An MP3 frame begins with eleven set bits: a first byte of 0xFF and the top three bits of the
    // second. Finding them at offset 0 shows that the stream starts on a frame boundary.
    EXPECT_EQ(stream[0], 0xFF);
    EXPECT_EQ(stream[1] & 0xE0, 0xE0);

    const TestSupport::ScratchFolder scratch("audio-compress");
    std::filesystem::path path = scratch.Path() / "tone.mp3";
    FILE* file = std::fopen(path.string().c_str(), "wb");
    std::fwrite(stream.data(), 1, stream.size(), file);
    // Closing writes out what is still buffered, so ffprobe sees the complete file.
    std::fclose(file);
    // The csv option p=0 leaves out the section name, so a stream is listed as "mp3,44100,2". The
    // line feeds put around the output below let the first and the last line match as well.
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
    // The format alone is not enough: converting before InitConverter is a call out of order, not
    // a bad argument.
    EXPECT_EQ(compressor->ConvertArray2(Tone(44100, 1, 100, 0).Get(), coded.Put()), E_UNEXPECTED);
    // A refused mode leaves the object usable, as the next call with mode 2 on the same compressor
    // shows.
    EXPECT_EQ(compressor->InitConverter(1), E_NOTIMPL);
    ASSERT_EQ(compressor->InitConverter(2), S_OK);
    // Another sample rate or channel count than the format's, and an object that is no sound.
    EXPECT_EQ(compressor->ConvertArray2(Tone(22050, 1, 100, 0).Get(), coded.Put()), E_INVALIDARG);
    EXPECT_EQ(compressor->ConvertArray2(Tone(44100, 2, 100, 0).Get(), coded.Put()), E_INVALIDARG);
    EXPECT_EQ(compressor->ConvertArray2(compressor.Get(), coded.Put()), E_INVALIDARG);
    // None of the refused calls may have put an object into the output pointer.
    EXPECT_FALSE(coded);
    // A short block is kept for the next call: no frame yet, only the header.
    ASSERT_EQ(compressor->ConvertArray2(Tone(44100, 1, 100, 0).Get(), coded.Put()), S_OK);
    LONG size = 0;
    coded.As<IQivAudioData>()->get_DataSize(&size);
    // 100 samples are far fewer than the 1152 of a frame, so the size is exactly the 18 + 12
    // header bytes.
    EXPECT_EQ(size, 30);
}

namespace {

// A PCM sound taken apart: the header fields the tests compare, and one channel scaled so that
// 8-bit and 16-bit results can be measured alike.
struct Converted
{
    uint32_t tag = 0, channels = 0, rate = 0, blockAlign = 0, bits = 0;
    std::vector<double> first; // the first channel's samples, -1 .. 1
};

// Reads back the header layout that Tone writes. The bytes per second at offset 8 are not looked
// at, and the extra count at offset 16 must be 0 because the samples are taken to start right at
// 18.
Converted Read(IUnknown* sound)
{
    Converted c;
    ComPtr<IQivAudioData> data = ComPtr<IUnknown>(sound).As<IQivAudioData>();
    BYTE* buffer = nullptr;
    LONG size = 0;
    data->get_Buffer(&buffer);
    data->get_DataSize(&size);
    EXPECT_GE(size, 18);
    // The inverse of PutLe: the byte at offset i is shifted up by 8 * i, so 44 AC gives 0xAC44,
    // which is 44100.
    auto le = [&](int at, int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v |= static_cast<uint32_t>(buffer[at + i]) << (8 * i);
        }
        return v;
    };
    c.tag = le(0, 2);
    c.channels = le(2, 2);
    c.rate = le(4, 4);
    c.blockAlign = le(12, 2);
    c.bits = le(14, 2);
    EXPECT_EQ(le(16, 2), 0u);
    // Stepping by whole blocks picks the first channel's sample out of each one, and an incomplete
    // block at the end is left out.
    for (LONG at = 18; at + static_cast<LONG>(c.blockAlign) <= size; at += static_cast<LONG>(c.blockAlign)) {
        // 8-bit PCM is unsigned with silence at 128, so 160 becomes 0.25. 16-bit PCM is signed, so
        // the value goes through int16_t before scaling, and 8000 becomes about 0.244.
        c.first.push_back(c.bits == 8 ? (buffer[at] - 128) / 128.0
                                      : static_cast<int16_t>(le(at, 2)) / 32768.0);
    }
    return c;
}

} // namespace

TEST_F(AudioCompressTest, ConvertsWholeSoundsToThePcmFormat)
{
    struct Case
    {
        int inRate, inChannels;
        LONG outRate, outChannels, outBits;
    };
    const Case cases[] = {
        {22050, 1, 44100, 2, 16}, // up: more samples, both channels
        {48000, 2, 22050, 1, 16}, // down to one channel
        {44100, 1, 44100, 1, 8},  // the same rate, 8-bit unsigned
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.inRate) + " -> " + std::to_string(c.outRate) + "/" +
                     std::to_string(c.outBits));
        // Created directly and not through Compressor, which would give the object an MP3 format
        // first.
        ComPtr<IAudioCompress4> compressor;
        ASSERT_EQ(CoCreateInstance(CLSID_AudioCompress4, nullptr, CLSCTX_ALL, IID_IAudioCompress4,
                                   compressor.PutVoid()),
                  S_OK);
        ASSERT_EQ(compressor->SetFormatPCM(c.outRate, c.outChannels, c.outBits, 0), S_OK);
        ASSERT_EQ(compressor->InitConverter(QivAudioCompressToPCM), S_OK);
        // Half a second: the whole sound comes out of one call, twice in a row the same.
        for (int round = 0; round < 2; ++round) {
            ComPtr<IUnknown> out;
            ASSERT_EQ(
                compressor->ConvertArray2(Tone(c.inRate, c.inChannels, c.inRate / 2, 0).Get(), out.Put()),
                S_OK);
            const Converted got = Read(out.Get());
            EXPECT_EQ(got.tag, 1u);
            EXPECT_EQ(got.channels, static_cast<uint32_t>(c.outChannels));
            EXPECT_EQ(got.rate, static_cast<uint32_t>(c.outRate));
            EXPECT_EQ(got.bits, static_cast<uint32_t>(c.outBits));
            EXPECT_EQ(got.blockAlign, static_cast<uint32_t>(c.outChannels * c.outBits / 8));
            // Half a second at the output rate, give or take 1% of that rate: for 44100 Hz, 22050
            // samples with a margin of 441. The margin allows for what a resampler adds or holds
            // back at the ends.
            EXPECT_NEAR(static_cast<double>(got.first.size()), c.outRate / 2.0, c.outRate * 0.01);
            // The tone keeps its pitch (rising zero crossings over half a second) and its level.
            int crossings = 0;
            double peak = 0;
            for (size_t i = 1; i < got.first.size(); ++i) {
                // A rising crossing goes from below zero to zero or above, which happens once per
                // period. The sample at index 0 has no predecessor and is not counted.
                crossings += got.first[i - 1] < 0 && got.first[i] >= 0;
                peak = std::max(peak, std::abs(got.first[i]));
            }
            // 440 Hz over half a second makes 220 periods. The margin of 4 covers the sound's
            // edges, while a wrong rate would shift the count far more.
            EXPECT_NEAR(crossings, 220, 4);
            // The expected level is 8000 / 32768, about 0.244. One 8-bit step is 1/128, about
            // 0.008, so rounding to 8 bits stays well inside the margin.
            EXPECT_NEAR(peak, 8000.0 / 32768.0, 0.03);
        }
    }
}

TEST_F(AudioCompressTest, RefusesWhatItCannotConvertToPcm)
{
    ComPtr<IAudioCompress4> compressor;
    ASSERT_EQ(CoCreateInstance(CLSID_AudioCompress4, nullptr, CLSCTX_ALL, IID_IAudioCompress4,
                               compressor.PutVoid()),
              S_OK);
    // PCM mode needs SetFormatPCM first.
    EXPECT_EQ(compressor->InitConverter(QivAudioCompressToPCM), E_UNEXPECTED);
    // Each refused call differs from the accepted 44100, 2, 16 below in one argument: the bits,
    // then the channels, then the rate.
    EXPECT_EQ(compressor->SetFormatPCM(44100, 2, 24, 0), E_INVALIDARG);
    EXPECT_EQ(compressor->SetFormatPCM(44100, 0, 16, 0), E_INVALIDARG);
    EXPECT_EQ(compressor->SetFormatPCM(10, 2, 16, 0), E_INVALIDARG);
    ASSERT_EQ(compressor->SetFormatPCM(44100, 2, 16, 0), S_OK);
    ASSERT_EQ(compressor->InitConverter(QivAudioCompressToPCM), S_OK);
    // A sound whose header says MP3, and one whose data runs short of its header's extra bytes.
    ComPtr<IQivAudioData> mp3 = Tone(44100, 1, 100, 0);
    BYTE* buffer = nullptr;
    mp3->get_Buffer(&buffer);
    // The tag's low byte comes first, so this one write turns tag 1 into 85; the high byte is
    // already 0.
    buffer[0] = 85;
    ComPtr<IUnknown> out;
    EXPECT_EQ(compressor->ConvertArray2(mp3.Get(), out.Put()), E_INVALIDARG);
    ComPtr<IQivAudioData> cut = Tone(44100, 1, 2, 0);
    cut->get_Buffer(&buffer);
    // The header now claims 200 extra bytes, but the whole sound is 18 + 2 * 2 = 22 bytes long.
    buffer[16] = 200;
    EXPECT_EQ(compressor->ConvertArray2(cut.Get(), out.Put()), E_INVALIDARG);
    EXPECT_FALSE(out);
}
