// The page video writer: the formats it offers, the clear failures for everything else, and the
// order of calls it needs.

#include "suite/QivBdVideoWriter/CQivBdVideoWriter.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class BdVideoWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_CQivBdVideoWriter, nullptr, CLSCTX_INPROC_SERVER,
                                               __uuidof(IQivVideoFileTemplate), writer_.PutVoid())));
    }
    void TearDown() override
    {
        writer_.Reset();
        CoUninitialize();
    }

    template <class T> Com::ComPtr<T> Make(const CLSID& clsid)
    {
        Com::ComPtr<T> object;
        EXPECT_TRUE(
            SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(T), object.PutVoid())));
        return object;
    }

    Com::ComPtr<IQivVideoFileTemplate> writer_;
};

} // namespace

TEST_F(BdVideoWriterTest, OffersSixVideoFormatsAndOneAudioFormat)
{
    LONG count = 0;
    ASSERT_EQ(writer_->get_availableVideoFormatsCount(&count), S_OK);
    EXPECT_EQ(count, 6);
    const struct
    {
        LONG width;
        LONG height;
        double rate;
    } expected[] = {{1280, 720, 23.976}, {1280, 720, 24},      {1280, 720, 50},
                    {1280, 720, 59.94},  {1920, 1080, 23.976}, {1920, 1080, 24}};
    for (LONG i = 0; i < count; ++i) {
        Com::ComPtr<IUnknown> format;
        ASSERT_EQ(writer_->availableVideoFormat(i, format.Put()), S_OK);
        Com::ComPtr<IQivMPEGsVideoFormat> video;
        ASSERT_TRUE(SUCCEEDED(format->QueryInterface(__uuidof(IQivMPEGsVideoFormat), video.PutVoid())));
        LONG width = 0;
        LONG height = 0;
        DOUBLE rate = 0;
        video->get_Width(&width);
        video->get_Height(&height);
        video->get_FrameRate(&rate);
        EXPECT_EQ(width, expected[i].width);
        EXPECT_EQ(height, expected[i].height);
        EXPECT_NEAR(rate, expected[i].rate, 1e-6);
        EXPECT_EQ(writer_->put_videoFormat(video.Get()), S_OK);
    }
    Com::ComPtr<IUnknown> none;
    EXPECT_EQ(writer_->availableVideoFormat(6, none.Put()), E_INVALIDARG);
    ASSERT_EQ(writer_->get_availableAudioFormatsCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    Com::ComPtr<IUnknown> audio;
    ASSERT_EQ(writer_->availableAudioFormat(0, audio.Put()), S_OK);
    EXPECT_EQ(writer_->put_audioFormat(audio.Get()), S_OK);
    EXPECT_EQ(writer_->availableAudioFormat(1, none.Put()), E_INVALIDARG);
}

TEST_F(BdVideoWriterTest, RefusesWhatItDoesNotWrite)
{
    auto video = Make<IQivVideoFormat>(CLSID_CQivMPEGsVideoFormat);
    struct Case
    {
        LONG width;
        LONG height;
        double rate;
    };
    for (const Case c : {Case{1280, 720, 25}, Case{1920, 1080, 50}, Case{720, 576, 25}}) {
        video->put_Width(c.width);
        video->put_Height(c.height);
        video->put_FrameRate(c.rate);
        EXPECT_EQ(writer_->put_videoFormat(video.Get()), E_INVALIDARG)
            << c.width << 'x' << c.height << '@' << c.rate;
    }
    auto audio = Make<IQivAudioFormat>(CLSID_CQivAudioFormat);
    audio->put_SampleRate(44100);
    audio->put_Channels(2);
    EXPECT_EQ(writer_->put_audioFormat(audio.Get()), E_INVALIDARG);
    EXPECT_EQ(writer_->put_CompressedVideo(VARIANT_TRUE), E_INVALIDARG);
    EXPECT_EQ(writer_->put_videoTracksCount(2), E_INVALIDARG);
    EXPECT_EQ(writer_->put_audioTracksCount(2), E_INVALIDARG);

    // Without a format no file is made; without a file nothing is written.
    TestSupport::ScratchFolder folder("bdwriter");
    const std::u16string name = Platform::Utf8ToUtf16(folder.File("v.m2ts"));
    EXPECT_EQ(writer_->CreateVideoFile(Com::Bstr(name).Get()), E_UNEXPECTED);
    EXPECT_EQ(writer_->WriteVideo(nullptr), E_UNEXPECTED);
    EXPECT_EQ(writer_->CloseFile(), S_OK);
    EXPECT_FALSE(std::filesystem::exists(folder.File("v.m2ts")));
}

// Pictures written again unchanged (a menu's still background) and pictures changed in the same
// buffer both come out as written: the file's frames, decoded by ffmpeg, are the greys fed in.
TEST_F(BdVideoWriterTest, RepeatedAndChangedPicturesAreWrittenAsFed)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    Com::ComPtr<IUnknown> format;
    ASSERT_EQ(writer_->availableVideoFormat(1, format.Put()), S_OK);
    ASSERT_EQ(writer_->put_videoFormat(format.Get()), S_OK);
    TestSupport::ScratchFolder folder("bdwriter-repeat");
    const std::string file = folder.File("v.m2ts");
    ASSERT_EQ(writer_->CreateVideoFile(Com::Bstr(Platform::Utf8ToUtf16(file)).Get()), S_OK);
    constexpr LONG kWidth = 1280;
    constexpr LONG kHeight = 720;
    auto frame = Make<IQivUncompressedVideoFrame>(CLSID_CQivUncompressedVideoFrame);
    ASSERT_TRUE(frame);
    frame->put_Width(kWidth);
    frame->put_Height(kHeight);
    frame->put_ColorSpace(QivColorSpaceBGRA);
    frame->put_Stride(0, kWidth * 4);
    frame->AllocateBuffer(kWidth * kHeight * 4);
    BYTE* buffer = nullptr;
    ASSERT_EQ(frame->get_Buffer(&buffer), S_OK);
    ASSERT_NE(buffer, nullptr);
    frame->put_Plane(0, buffer);
    // Each grey is written into the one buffer before its picture is handed in.
    const std::vector<int> greys{40, 40, 40, 200, 200, 40, 120, 120};
    for (int grey : greys) {
        std::memset(buffer, grey, static_cast<size_t>(kWidth * kHeight * 4));
        ASSERT_EQ(writer_->WriteVideo(frame.Get()), S_OK) << grey;
    }
    ASSERT_EQ(writer_->CloseFile(), S_OK);
    const std::string raw = folder.File("v.gray");
    const TestSupport::ToolResult decoded = TestSupport::RunTool(
        {"ffmpeg", "-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "gray", "-y", raw});
    ASSERT_TRUE(decoded.Succeeded()) << decoded.Describe();
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t pictureBytes = static_cast<size_t>(kWidth * kHeight);
    ASSERT_EQ(bytes.size(), pictureBytes * greys.size());
    for (size_t i = 0; i < greys.size(); ++i) {
        double sum = 0;
        for (size_t k = 0; k < pictureBytes; ++k) {
            sum += static_cast<unsigned char>(bytes[i * pictureBytes + k]);
        }
        EXPECT_NEAR(sum / static_cast<double>(pictureBytes), greys[i], 4) << i;
    }
}
