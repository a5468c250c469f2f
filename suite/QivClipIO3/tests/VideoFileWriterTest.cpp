// The writing side of the video-file object through COM: the output it is given, the file types
// and codes it refuses with their reason, and a file encoded from pictures and sound, checked with
// ffprobe, whose size is reported while it is written.

#include "suite/QivClipIO3/QivClipIO3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinString.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class VideoFileWriterTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    static void TearDownTestSuite() { CoUninitialize(); }

    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(CLSID_CVideoFile3, nullptr, CLSCTX_ALL,
                                   Com::InterfaceIid<IVideoFile3>::value, file.PutVoid()),
                  S_OK);
        writer = file.As<IVideoFile3Writer>();
        ASSERT_TRUE(writer);
    }
    HRESULT Begin(const std::string& path, LONG rate = 44100)
    {
        return writer->BeginWrite(Com::Bstr(Platform::Utf8ToUtf16(path)).Get(), 320, 240, 25.0, rate, 2,
                                  VARIANT_FALSE);
    }
    int64_t Size()
    {
        Com::Variant v;
        HRESULT hr = writer->GetAdditionalParam(Com::Bstr(u"FileSize").Get(), &v);
        return SUCCEEDED(hr) && v.vt == VT_I8 ? int64_t(v.llVal) : -1;
    }
    // The type's first formats as the output.
    void UseDefaults(LONG type)
    {
        ASSERT_EQ(file->put_VideoFileType(type), S_OK);
        Com::ComPtr<IUnknown> video, audio;
        ASSERT_EQ(file->get_availableVideoFormat(0, video.Put()), S_OK);
        ASSERT_EQ(writer->put_videoFormat(video.Get()), S_OK);
        if (SUCCEEDED(file->get_availableAudioFormat(0, audio.Put()))) {
            ASSERT_EQ(writer->put_audioFormat(audio.Get()), S_OK);
        }
    }

    TestSupport::ScratchFolder scratch{"video-file-writer"};
    Com::ComPtr<IVideoFile3> file;
    Com::ComPtr<IVideoFile3Writer> writer;
};

TEST_F(VideoFileWriterTest, TracksFormatsAndTheSizeOutsideAWrite)
{
    EXPECT_EQ(writer->put_videoTracksCount(2), E_INVALIDARG) << "a capture writes one video track";
    EXPECT_EQ(writer->put_videoTracksCount(1), S_OK);
    EXPECT_EQ(writer->put_videoTrackNumber(0), S_OK);
    EXPECT_EQ(writer->put_videoTrackNumber(1), E_INVALIDARG);
    EXPECT_EQ(writer->put_audioTracksCount(1), S_OK);
    EXPECT_EQ(writer->put_audioTrackNumber(0), S_OK);
    // A format of the wrong kind is refused.
    ASSERT_EQ(file->put_VideoFileType(1), S_OK);
    Com::ComPtr<IUnknown> audio;
    ASSERT_EQ(file->get_availableAudioFormat(0, audio.Put()), S_OK);
    EXPECT_EQ(writer->put_videoFormat(audio.Get()), E_INVALIDARG);
    EXPECT_EQ(Size(), -1);
    EXPECT_EQ(writer->EndWrite(), S_OK) << "nothing to finish";
    // A file the caller writes itself is followed by name.
    const std::string own = scratch.File("own.avi");
    std::ofstream(own) << "12345";
    EXPECT_EQ(writer->SetAdditionalParam(Com::Bstr(u"CaptureFileName").Get(),
                                         Com::Variant::FromText(Platform::Utf8ToUtf16(own))),
              S_OK);
    EXPECT_EQ(Size(), 5);
}

TEST_F(VideoFileWriterTest, TypesAndCodesFFmpegCannotWriteAreRefusedWithTheirReason)
{
    struct Case
    {
        LONG type;
        const char* file;
        const char16_t* text;
    };
    const Case cases[] = {
        {31, "x.mtv", u"Files of output type 31 cannot be written here."},
        {33, "x.dpg", u"Files of output type 33 cannot be written here."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(file->put_VideoFileType(c.type), S_OK);
        EXPECT_EQ(Begin(scratch.File(c.file)), E_FAIL);
        EXPECT_EQ(Com::TakeErrorDescription(), c.text);
        EXPECT_FALSE(std::filesystem::exists(scratch.File(c.file)));
    }
    // A code no coder answers to.
    UseDefaults(1);
    Com::ComPtr<IUnknown> video;
    file->get_availableVideoFormat(0, video.Put());
    Com::ComPtr<IUnknown> copy;
    ASSERT_EQ(video.As<IQivMediaFormat>()->CreateDuplicate(copy.Put()), S_OK);
    copy.As<IQivVideoFormat>()->put_fccHandler(LONG('Z' | 'Z' << 8 | 'Z' << 16 | 'Z' << 24));
    ASSERT_EQ(writer->put_videoFormat(copy.Get()), S_OK);
    EXPECT_EQ(Begin(scratch.File("x.avi")), E_FAIL);
    EXPECT_EQ(Com::TakeErrorDescription(), u"FFmpeg has no video coder for the format's code.");
}

TEST_F(VideoFileWriterTest, PicturesAndSoundAreEncodedWithTheTypesFormats)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    UseDefaults(8); // Matroska: H.264 at 1280 x 720 and AAC
    const std::string path = scratch.File("out.mkv");
    ASSERT_EQ(Begin(path), S_OK);
    AVFrame* picture = av_frame_alloc();
    picture->format = 0; // AV_PIX_FMT_YUV420P
    picture->width = 320;
    picture->height = 240;
    ASSERT_EQ(av_frame_get_buffer(picture, 0), 0);
    std::vector<SHORT> sound(size_t(44100 / 25) * 2, 1000);
    int64_t last = -1;
    for (int i = 0; i < 50; ++i) {
        av_frame_make_writable(picture);
        for (int p = 0; p < 3; ++p) {
            const int rows = p == 0 ? 240 : 120;
            for (int y = 0; y < rows; ++y) {
                std::fill_n(picture->data[p] + y * picture->linesize[p], picture->linesize[p],
                            uint8_t(i * 5 + p));
            }
        }
        ASSERT_EQ(writer->WriteVideoFrame(picture, int64_t(i) * 40000), S_OK);
        ASSERT_EQ(writer->WriteAudioSamples(sound.data(), LONG(sound.size() / 2)), S_OK);
        const int64_t size = Size();
        ASSERT_GE(size, last);
        EXPECT_EQ(uint64_t(size), std::filesystem::file_size(path));
        last = size;
    }
    av_frame_free(&picture);
    ASSERT_EQ(writer->EndWrite(), S_OK);
    // Finished: the size of the whole file, until the next one.
    EXPECT_EQ(uint64_t(Size()), std::filesystem::file_size(path));
    auto probe =
        TestSupport::RunTool({"ffprobe", "-v", "error", "-show_entries",
                              "stream=codec_name,width,height:format=duration", "-of", "csv=p=0", path});
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_NE(probe.out.find("h264,1280,720"), std::string::npos) << probe.out;
    EXPECT_NE(probe.out.find("aac"), std::string::npos) << probe.out;
}

} // namespace
