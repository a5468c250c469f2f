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

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

TEST_F(VideoFileWriterTest, FormatsTheFileCannotHoldAreRefusedWithTheirReason)
{
    // An MTV picture is at most 65,535 bytes of 16-bit pixels.
    UseDefaults(31);
    Com::ComPtr<IUnknown> video;
    file->get_availableVideoFormat(0, video.Put());
    Com::ComPtr<IUnknown> large;
    ASSERT_EQ(video.As<IQivMediaFormat>()->CreateDuplicate(large.Put()), S_OK);
    large.As<IQivVideoFormat>()->put_Width(320);
    large.As<IQivVideoFormat>()->put_Height(240);
    ASSERT_EQ(writer->put_videoFormat(large.Get()), S_OK);
    EXPECT_EQ(Begin(scratch.File("x.mtv")), E_FAIL);
    EXPECT_EQ(Com::TakeErrorDescription(),
              u"An MTV picture holds at most 65,535 bytes; 320 x 240 pictures need 153600.");
    EXPECT_FALSE(std::filesystem::exists(scratch.File("x.mtv")));
    // A code no coder answers to.
    UseDefaults(1);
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

// Two seconds of pictures at 25 a second, the top half red and the bottom half blue, with a
// tone or without sound, through the writer.
void WriteSample(IVideoFile3Writer* writer, bool sound)
{
    AVFrame* picture = av_frame_alloc();
    picture->format = 0; // AV_PIX_FMT_YUV420P
    picture->width = 320;
    picture->height = 240;
    ASSERT_EQ(av_frame_get_buffer(picture, 0), 0);
    const uint8_t red[3] = {81, 90, 240}, blue[3] = {41, 240, 110};
    for (int p = 0; p < 3; ++p) {
        const int rows = p == 0 ? 240 : 120;
        for (int y = 0; y < rows; ++y) {
            std::fill_n(picture->data[p] + y * picture->linesize[p], picture->linesize[p],
                        y < rows / 2 ? red[p] : blue[p]);
        }
    }
    std::vector<SHORT> tone(size_t(44100 / 25) * 2);
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(writer->WriteVideoFrame(picture, int64_t(i) * 40000), S_OK);
        if (sound) {
            for (size_t n = 0; n < tone.size() / 2; ++n) {
                const double t = double(i * 1764 + int(n)) / 44100;
                tone[2 * n] = tone[2 * n + 1] = SHORT(8000 * std::sin(2 * M_PI * 440 * t));
            }
            ASSERT_EQ(writer->WriteAudioSamples(tone.data(), LONG(tone.size() / 2)), S_OK);
        }
    }
    av_frame_free(&picture);
}

std::string Probe(const std::string& path, const std::string& entries)
{
    return TestSupport::RunTool(
               {"ffprobe", "-v", "error", "-count_frames", "-show_entries", entries, "-of", "csv=p=0", path})
        .out;
}

// MTV: FFmpeg's reader finds raw 5-6-5 pictures of the type's size at the rate its sound blocks
// give (15 asked, 16 a second with two blocks of 128 kb/s MP3), the red half on top, and MP3 sound
// at 44,100 Hz, also when the capture has no sound.
TEST_F(VideoFileWriterTest, AnMtvFileHoldsPicturesBetweenItsSoundBlocks)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound);
        UseDefaults(31);
        const std::string path = scratch.File(sound ? "with.mtv" : "without.mtv");
        ASSERT_EQ(Begin(path, sound ? 44100 : 0), S_OK);
        WriteSample(writer.Get(), sound);
        ASSERT_EQ(writer->EndWrite(), S_OK);
        EXPECT_EQ(uint64_t(Size()), std::filesystem::file_size(path));
        const std::string video =
            Probe(path, "stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames");
        EXPECT_NE(video.find("rawvideo,160,128,rgb565be,16/1,"), std::string::npos) << video;
        const size_t frames = size_t(std::atoi(video.substr(video.find("16/1,") + 5).c_str()));
        EXPECT_GE(frames, 31u) << "two seconds at 16 a second";
        EXPECT_LE(frames, 34u);
        EXPECT_NE(video.find("mp3"), std::string::npos) << video;
        // The first picture, as RGB: red on top, blue below.
        const std::string rgb = TestSupport::RunTool({"ffmpeg", "-v", "error", "-i", path, "-frames:v", "1",
                                                      "-f", "rawvideo", "-pix_fmt", "rgb24", "-"})
                                    .out;
        ASSERT_EQ(rgb.size(), size_t(160 * 128 * 3));
        const auto at = [&](int x, int y, int c) { return uint8_t(rgb[size_t((y * 160 + x) * 3 + c)]); };
        EXPECT_GT(at(80, 10, 0), 200);
        EXPECT_LT(at(80, 10, 2), 60);
        EXPECT_LT(at(80, 118, 0), 60);
        EXPECT_GT(at(80, 118, 2), 200);
    }
}

// DPG: 24 pictures a second, the rate nearest to the type's 20 an MPEG-1 stream can say; the
// header's places and sizes cover the file exactly; the MP2 sound and the MPEG-1 video
// cut out where it says are read by ffprobe, the video holds as many pictures as the header
// counts, and each picture group the list names begins where a header of the video stream does.
TEST_F(VideoFileWriterTest, ADpgFileSaysWhereItsStreamsLie)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    UseDefaults(33);
    const std::string path = scratch.File("clip.dpg");
    ASSERT_EQ(Begin(path), S_OK);
    WriteSample(writer.Get(), true);
    ASSERT_EQ(writer->EndWrite(), S_OK);
    EXPECT_FALSE(std::filesystem::exists(path + ".pictures~")) << "the video stream's scratch file stays";
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 48u);
    const auto field = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    EXPECT_EQ(bytes.substr(0, 4), "DPG2");
    EXPECT_EQ(field(8), 24u * 256) << "the rate an MPEG-1 stream can say nearest to the 20 asked";
    EXPECT_EQ(field(12), 32000u);
    EXPECT_EQ(field(20), 48u);
    EXPECT_EQ(field(28), field(20) + field(24));
    EXPECT_EQ(field(36), field(28) + field(32));
    EXPECT_EQ(field(40) % 8, 0u);
    EXPECT_EQ(size_t(field(36) + field(40)), bytes.size());
    EXPECT_EQ(field(44), 3u);

    const std::string sound = scratch.File("clip.mp2"), video = scratch.File("clip.m1v");
    std::ofstream(sound, std::ios::binary) << bytes.substr(field(20), field(24));
    std::ofstream(video, std::ios::binary) << bytes.substr(field(28), field(32));
    const std::string s = Probe(sound, "stream=codec_name,sample_rate");
    EXPECT_NE(s.find("mp2,32000"), std::string::npos) << s;
    const std::string v = Probe(video, "stream=codec_name,width,height,nb_read_frames");
    EXPECT_NE(v.find("mpeg1video,256,192," + std::to_string(field(4))), std::string::npos) << v;
    EXPECT_GE(field(4), 47u) << "two seconds at 24 a second";
    EXPECT_LE(field(4), 49u);
    ASSERT_GT(field(40), 0u);
    const std::string stream = bytes.substr(field(28), field(32));
    for (uint32_t entry = 0; entry < field(40) / 8; ++entry) {
        const uint32_t place = field(field(36) + entry * 8 + 4);
        ASSERT_LT(size_t(place) + 4, stream.size());
        EXPECT_EQ(stream.substr(place, 3), std::string("\0\0\1", 3)) << entry;
        EXPECT_TRUE(uint8_t(stream[place + 3]) == 0xB3 || uint8_t(stream[place + 3]) == 0xB8) << entry;
    }
}

} // namespace
