// Audio data objects and the audio buffer, created by class identifier through the registry.

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/Com.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using Com::ComPtr;

namespace {

constexpr LONG kRate = 44100;
constexpr LONG kChannels = 2;
constexpr LONG kBits = 16;
// 2 x 16 / 8 = 4 bytes: one 16-bit value for each channel.
constexpr LONG kAlign = kChannels * kBits / 8;

class AudioDataTest : public ::testing::Test
{
protected:
    // S_FALSE, given when the thread already has COM initialised, passes too and also needs its
    // own CoUninitialize. Smart pointers local to a test body are gone before TearDown runs, so
    // objects are released while COM is still up.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    template <class T> static ComPtr<T> Create(REFCLSID clsid)
    {
        ComPtr<T> p;
        // The interface asked for follows from T, so pointer type and identifier cannot get out of
        // step.
        HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, Com::InterfaceIid<T>::value, p.PutVoid());
        EXPECT_EQ(hr, S_OK) << "class not registered or not created";
        return p;
    }

    static void PutLe(BYTE* p, uint32_t v, int bytes)
    {
        for (int i = 0; i < bytes; ++i) {
            p[i] = static_cast<BYTE>(v >> (8 * i));
        }
    }

    // A PCM block as the sound grabber makes one: the 18-byte header, then `samples` stereo
    // 16-bit samples whose left and right values are first, first + 1, ...
    static ComPtr<IQivAudioData> MakeBlock(int first, int samples, LONG rate = kRate)
    {
        auto audio = Create<IQivAudioData>(CLSID_CQivAudioData);
        // Ten samples take 18 + 10 x 4 = 58 bytes.
        EXPECT_EQ(audio->AllocateBuffer(18 + samples * kAlign), S_OK);
        BYTE* b = nullptr;
        audio->get_Buffer(&b);
        PutLe(b, 1, 2);
        PutLe(b + 2, kChannels, 2);
        PutLe(b + 4, static_cast<uint32_t>(rate), 4);
        // 44100 x 4 = 176400 bytes per second.
        PutLe(b + 8, static_cast<uint32_t>(rate * kAlign), 4);
        PutLe(b + 12, kAlign, 2);
        PutLe(b + 14, kBits, 2);
        PutLe(b + 16, 0, 2);
        for (int i = 0; i < samples; ++i) {
            // Only the low 16 bits are stored, so first + samples must stay within 65536 for
            // LeftValues to read the same numbers back.
            PutLe(b + 18 + i * kAlign, static_cast<uint32_t>(first + i), 2);
            PutLe(b + 18 + i * kAlign + 2, static_cast<uint32_t>(first + i), 2);
        }
        EXPECT_EQ(audio->put_DataSize(18 + samples * kAlign), S_OK);
        return audio;
    }

    // The left sample values of a block handed out by the buffer.
    static std::vector<int> LeftValues(IUnknown* block)
    {
        ComPtr<IQivAudioData> audio;
        block->QueryInterface(IID_IQivAudioData, audio.PutVoid());
        BYTE* b = nullptr;
        LONG size = 0;
        audio->get_Buffer(&b);
        audio->get_DataSize(&size);
        std::vector<int> values;
        // Starts behind the header and steps over the right channel; the condition stops before a
        // sample that is not whole.
        for (LONG off = 18; off + kAlign <= size; off += kAlign) {
            // The shift binds tighter than the |, so this is low byte plus high byte x 256, read
            // as unsigned.
            values.push_back(b[off] | b[off + 1] << 8);
        }
        return values;
    }

    static std::vector<int> Range(int first, int count)
    {
        std::vector<int> v;
        for (int i = 0; i < count; ++i) {
            v.push_back(first + i);
        }
        return v;
    }
};

TEST_F(AudioDataTest, HeaderFieldsAreReadFromTheBuffer)
{
    auto block = MakeBlock(0, 10, 48000);
    LONG tag = 0, rate = 0, bitrate = 0, channels = 0, bits = 0, align = 0, type = 0;
    block->get_FormatTag(&tag);
    block->get_SampleRate(&rate);
    block->get_Bitrate(&bitrate);
    block->get_Channels(&channels);
    block->get_SampleSize(&bits);
    block->get_BlockAlign(&align);
    block->get_MediaType(&type);
    EXPECT_EQ(tag, 1);
    EXPECT_EQ(rate, 48000);
    // The header holds 48000 x 4 = 192000 bytes per second; the getter gives bits, 1536000.
    EXPECT_EQ(bitrate, 48000 * 4 * 8);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(align, 4);
    EXPECT_EQ(type, QivMediaDataAudio);

    // Without a whole header there is nothing to read.
    auto empty = Create<IQivAudioData>(CLSID_CQivAudioData);
    // Nothing has been allocated, so DataSize is below 18.
    EXPECT_EQ(empty->get_SampleRate(&rate), E_UNEXPECTED);
    // One byte short of a header, the largest size that must still fail.
    ASSERT_EQ(empty->AllocateBuffer(17), S_OK);
    EXPECT_EQ(empty->get_Channels(&channels), E_UNEXPECTED);
    EXPECT_EQ(empty->AllocateBuffer(-1), E_INVALIDARG) << "sound implies no size";
}

TEST_F(AudioDataTest, BufferReturnsExactlyTheSamplesAskedFor)
{
    auto buffer = Create<IQivAudioBuffer>(CLSID_CQivAudioBuffer);
    auto first = MakeBlock(0, 100);
    // Only this block carries a time; the times checked below are all counted from it.
    first->put_TimeStamp(1000.0);
    ASSERT_EQ(buffer->SetData(first.Get()), S_OK);
    // The block is a temporary released at the end of the statement, so the buffer has to hold the
    // sound by its own copy or reference.
    ASSERT_EQ(buffer->SetData(MakeBlock(100, 50).Get()), S_OK);
    ASSERT_EQ(buffer->SetData(MakeBlock(150, 30).Get()), S_OK);
    LONG held = 0;
    buffer->get_BufferSize(&held);
    EXPECT_EQ(held, 180);

    // Blocks that cross the boundaries of what was put in.
    ComPtr<IUnknown> block;
    // Leaves 36 samples of the first block.
    ASSERT_EQ(buffer->GetData(64, block.Put()), S_OK);
    EXPECT_EQ(LeftValues(block.Get()), Range(0, 64));
    double time = 0, duration = 0;
    block.As<IQivMediaData>()->get_TimeStamp(&time);
    block.As<IQivMediaData>()->get_Duration(&duration);
    EXPECT_DOUBLE_EQ(time, 1000.0);
    // 64 samples at 44100 per second last about 1.45 ms.
    EXPECT_DOUBLE_EQ(duration, 64 * 1000.0 / kRate);
    LONG dataSize = 0, rate = 0;
    block.As<IQivMediaData>()->get_DataSize(&dataSize);
    block.As<IQivAudioData>()->get_SampleRate(&rate);
    EXPECT_EQ(dataSize, 18 + 64 * kAlign) << "the header and exactly 64 samples";
    EXPECT_EQ(rate, kRate);

    // Samples 64 to 163 come from all three blocks: 36 from the first, 50 from the second and 14
    // from the third.
    ASSERT_EQ(buffer->GetData(100, block.Put()), S_OK);
    EXPECT_EQ(LeftValues(block.Get()), Range(64, 100));
    buffer->get_CurrentTimeStamp(&time);
    // 64 + 100 = 164 samples handed out move the time on by about 3.72 ms.
    EXPECT_DOUBLE_EQ(time, 1000.0 + 164 * 1000.0 / kRate);

    // More than is held: nothing yet, and nothing lost.
    EXPECT_EQ(buffer->GetData(17, block.Put()), S_FALSE);
    EXPECT_FALSE(block);
    // 180 - 164 leaves 16 samples, 164 to 179. Getting them all shows that the refused request for
    // 17 consumed nothing.
    ASSERT_EQ(buffer->GetData(16, block.Put()), S_OK);
    EXPECT_EQ(LeftValues(block.Get()), Range(164, 16));
    buffer->get_BufferSize(&held);
    EXPECT_EQ(held, 0);

    // The same bytes through a safe array.
    ComPtr<IQivAudioData> source = MakeBlock(500, 8);
    BYTE* bytes = nullptr;
    source->get_Buffer(&bytes);
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 18 + 8 * kAlign);
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    std::memcpy(data, bytes, 18 + 8 * kAlign);
    SafeArrayUnaccessData(array);
    // The buffer is empty again, so this block sets the format afresh.
    ASSERT_EQ(buffer->SetArrayData(array), S_OK);
    // Destroyed before the samples are read back, so SetArrayData must have taken its own copy.
    SafeArrayDestroy(array);
    ASSERT_EQ(buffer->GetData(8, block.Put()), S_OK);
    EXPECT_EQ(LeftValues(block.Get()), Range(500, 8));
}

TEST_F(AudioDataTest, MaxBufferSizeDropsOldestOrRefusesByMode)
{
    auto buffer = Create<IQivAudioBuffer>(CLSID_CQivAudioBuffer);
    ASSERT_EQ(buffer->put_MaxBufferSize(100), S_OK);
    ASSERT_EQ(buffer->SetData(MakeBlock(0, 80).Get()), S_OK);
    // 80 + 40 = 120 is 20 over the limit, and in mode 0 samples 0 to 19 are dropped.
    ASSERT_EQ(buffer->SetData(MakeBlock(80, 40).Get()), S_OK);
    LONG held = 0;
    buffer->get_BufferSize(&held);
    EXPECT_EQ(held, 100);
    ComPtr<IUnknown> block;
    ASSERT_EQ(buffer->GetData(10, block.Put()), S_OK);
    EXPECT_EQ(LeftValues(block.Get()), Range(20, 10)) << "the oldest 20 samples gave way";

    ASSERT_EQ(buffer->ClearBuffer(), S_OK);
    // The limit of 100 put above has to survive ClearBuffer, or the refusal below would not
    // happen.
    ASSERT_EQ(buffer->put_Mode(1), S_OK);
    ASSERT_EQ(buffer->SetData(MakeBlock(0, 80).Get()), S_OK);
    EXPECT_EQ(buffer->SetData(MakeBlock(80, 40).Get()), E_OUTOFMEMORY);
    buffer->get_BufferSize(&held);
    // A refusal is all or nothing: the 20 samples that would still have fitted are not taken.
    EXPECT_EQ(held, 80);
}

TEST_F(AudioDataTest, BufferRefusesBadSoundWithoutLosingWhatItHolds)
{
    auto buffer = Create<IQivAudioBuffer>(CLSID_CQivAudioBuffer);
    ASSERT_EQ(buffer->SetData(MakeBlock(0, 10).Get()), S_OK);

    EXPECT_EQ(buffer->SetData(MakeBlock(0, 10, 22050).Get()), E_INVALIDARG) << "another format";
    auto truncated = MakeBlock(0, 10);
    // The buffer still has all 58 bytes; DataSize alone decides how much counts, and 10 is less
    // than a header.
    truncated->put_DataSize(10);
    EXPECT_EQ(buffer->SetData(truncated.Get()), E_INVALIDARG) << "a header cut short";
    auto badExtra = MakeBlock(0, 2);
    BYTE* b = nullptr;
    badExtra->get_Buffer(&b);
    // extraSize becomes 0xFFFF = 65535, while only 8 bytes follow the header.
    b[16] = 0xFF; // extra bytes beyond the data
    b[17] = 0xFF;
    EXPECT_EQ(buffer->SetData(badExtra.Get()), E_INVALIDARG);
    auto noChannels = MakeBlock(0, 2);
    noChannels->get_Buffer(&b);
    // Channels (2) and block align (4) fit in their low bytes, so clearing those makes both fields
    // 0. A block align of 0 could not be used to count samples.
    b[2] = 0;
    b[12] = 0;
    EXPECT_EQ(buffer->SetData(noChannels.Get()), E_INVALIDARG);
    EXPECT_EQ(buffer->SetData(nullptr), E_POINTER);
    auto picture = Create<IUnknown>(CLSID_CQivUncompressedVideoFrame);
    EXPECT_EQ(buffer->SetData(picture.Get()), E_NOINTERFACE);
    // A valid byte array, but shorter than the 18-byte header.
    SAFEARRAY* tiny = SafeArrayCreateVector(VT_UI1, 0, 4);
    EXPECT_EQ(buffer->SetArrayData(tiny), E_INVALIDARG);
    SafeArrayDestroy(tiny);
    EXPECT_EQ(buffer->SetArrayData(nullptr), E_POINTER);

    ComPtr<IUnknown> block;
    EXPECT_EQ(buffer->GetData(0, block.Put()), E_INVALIDARG);
    EXPECT_EQ(buffer->GetData(-5, block.Put()), E_INVALIDARG);
    EXPECT_EQ(buffer->GetData(5, nullptr), E_POINTER);
    EXPECT_EQ(buffer->put_Mode(2), E_INVALIDARG);
    EXPECT_EQ(buffer->put_MaxBufferSize(-1), E_INVALIDARG);

    LONG held = 0;
    buffer->get_BufferSize(&held);
    // None of the refused calls above added or removed a sample.
    EXPECT_EQ(held, 10);
    ASSERT_EQ(buffer->GetData(10, block.Put()), S_OK);
    EXPECT_EQ(LeftValues(block.Get()), Range(0, 10));
}

} // namespace
