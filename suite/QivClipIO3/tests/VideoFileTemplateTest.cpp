// The video-file object as an output of pushed media objects: pictures and sound blocks given
// through the video file interface become a file of the object's type at the format's frame rate
// and size, checked with ffprobe; what it refuses, and that it is one object with the others.

#include "suite/QivBdVideoWriter/IQivVideoFileTemplate.h"
#include "suite/QivClipIO3/QivClipIO3.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinMultimedia.h"
#include "platform/win/WinString.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

class VideoFileTemplateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CVideoFile3, nullptr, CLSCTX_ALL,
                                         Com::InterfaceIid<IVideoFile3>::value, file_.PutVoid()));
        output_ = file_.As<IQivVideoFileTemplate>();
        ASSERT_TRUE(output_);
    }
    void TearDown() override
    {
        output_ = nullptr;
        file_ = nullptr;
        CoUninitialize();
    }

    // The type's formats, copied, at the size and rate of the recording.
    void UseType(LONG type, LONG width, LONG height, double rate)
    {
        ASSERT_EQ(S_OK, file_->put_VideoFileType(type));
        Com::ComPtr<IUnknown> video, audio, videoCopy, audioCopy;
        ASSERT_EQ(S_OK, output_->availableVideoFormat(0, video.Put()));
        ASSERT_EQ(S_OK, video.As<IQivMediaFormat>()->CreateDuplicate(videoCopy.Put()));
        auto format = videoCopy.As<IQivVideoFormat>();
        format->put_Width(width);
        format->put_Height(height);
        format->put_FrameRate(rate);
        ASSERT_EQ(S_OK, output_->put_videoFormat(videoCopy.Get()));
        ASSERT_EQ(S_OK, output_->availableAudioFormat(0, audio.Put()));
        ASSERT_EQ(S_OK, audio.As<IQivMediaFormat>()->CreateDuplicate(audioCopy.Put()));
        audioCopy.As<IQivAudioFormat>()->put_SampleRate(44100);
        ASSERT_EQ(S_OK, output_->put_audioFormat(audioCopy.Get()));
    }

    static Com::ComPtr<IQivUncompressedVideoFrame> Picture(LONG width, LONG height, double stamp, BYTE level)
    {
        Com::ComPtr<IQivUncompressedVideoFrame> p;
        CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                         IID_IQivUncompressedVideoFrame, p.PutVoid());
        p->put_Width(width);
        p->put_Height(height);
        p->put_ColorSpace(QivColorSpaceBGRA | QivColorSpaceBottomUp);
        p->SetDefaultStrides();
        p->AllocateBuffer(-1);
        BYTE* buffer = nullptr;
        LONG size = 0;
        p->get_Buffer(&buffer);
        p->get_DataSize(&size);
        std::memset(buffer, level, size_t(size));
        p->put_TimeStamp(stamp);
        p->put_Duration(1000.0 / 15);
        return p;
    }

    static Com::ComPtr<IQivAudioData> Sound(LONG rate, int samples, int first)
    {
        Com::ComPtr<IQivAudioData> d;
        CoCreateInstance(CLSID_CQivAudioData, nullptr, CLSCTX_INPROC_SERVER, IID_IQivAudioData, d.PutVoid());
        const LONG size = 18 + samples * 4;
        d->AllocateBuffer(size);
        BYTE* buffer = nullptr;
        d->get_Buffer(&buffer);
        WAVEFORMATEX format{1, 2, DWORD(rate), DWORD(rate) * 4, 4, 16, 0};
        std::memcpy(buffer, &format, 18);
        for (int i = 0; i < samples; ++i) {
            const auto v = int16_t(8000 * std::sin(2 * M_PI * 440.0 * (first + i) / rate));
            std::memcpy(buffer + 18 + 4 * i, &v, 2);
            std::memcpy(buffer + 20 + 4 * i, &v, 2);
        }
        d->put_DataSize(size);
        return d;
    }

    HRESULT Create(const std::string& path)
    {
        return output_->CreateVideoFile(Com::Bstr(Platform::Utf8ToUtf16(path)).Get());
    }

    TestSupport::ScratchFolder scratch_{"video-file-template"};
    Com::ComPtr<IVideoFile3> file_;
    Com::ComPtr<IQivVideoFileTemplate> output_;
};

TEST_F(VideoFileTemplateTest, PushedPicturesAndSoundBecomeAFileOfTheType)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    struct Case
    {
        LONG type;
        const char* name;
        const char* codecs;
    } cases[] = {{10, "out.flv", "flv"}, {1, "out.avi", "avi"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseType(c.type, 96, 64, 15.0);
        const std::string path = scratch_.File(c.name);
        ASSERT_EQ(S_OK, Create(path));
        for (int i = 0; i < 30; ++i) {
            ASSERT_EQ(S_OK, output_->WriteVideo(Picture(96, 64, i * 1000.0 / 15, BYTE(i * 8)).Get()));
            ASSERT_EQ(S_OK, output_->WriteAudio(Sound(44100, 2940, i * 2940).Get()));
        }
        DOUBLE end = 0;
        output_->get_videoCurrentTime(&end);
        EXPECT_NEAR(2000.0, end, 0.01);
        ASSERT_EQ(S_OK, output_->CloseFile());
        auto probe = TestSupport::RunTool({"ffprobe", "-v", "error", "-show_entries",
                                           "stream=codec_type,width,height,avg_frame_rate,sample_rate", "-of",
                                           "csv=p=0", path});
        ASSERT_EQ(0, probe.exitCode) << probe.err;
        EXPECT_NE(std::string::npos, probe.out.find("video,96,64,15/1")) << probe.out;
        EXPECT_NE(std::string::npos, probe.out.find("audio,44100")) << probe.out;
    }
}

TEST_F(VideoFileTemplateTest, RefusesWhatItCannotWrite)
{
    UseType(10, 32, 24, 15.0);
    EXPECT_EQ(E_UNEXPECTED, output_->WriteVideo(Picture(32, 24, 0, 0).Get())) << "no file named";
    EXPECT_EQ(u"No video file has been created.", Com::TakeErrorDescription());
    ASSERT_EQ(S_OK, Create(scratch_.File("x.flv")));
    EXPECT_EQ(E_UNEXPECTED, output_->WriteAudio(Sound(44100, 100, 0).Get()))
        << "sound before the first picture";
    ASSERT_EQ(S_OK, output_->WriteVideo(Picture(32, 24, 0, 0).Get()));
    EXPECT_EQ(E_INVALIDARG, output_->WriteVideo(Picture(16, 24, 66, 0).Get())) << "another size";
    EXPECT_EQ(E_INVALIDARG, output_->WriteAudio(Sound(22050, 100, 0).Get())) << "another rate";
    Com::ComPtr<IQivAudioData> notAPicture = Sound(44100, 10, 0);
    EXPECT_EQ(E_INVALIDARG, output_->WriteVideo(notAPicture.Get()));
    EXPECT_EQ(S_OK, output_->CloseFile());
    EXPECT_EQ(S_OK, output_->CloseFile()) << "nothing to finish";
    // One object: the interface answers the object's others, and the object's unknown.
    Com::ComPtr<IUnknown> a = output_.As<IUnknown>();
    Com::ComPtr<IUnknown> b = file_.As<IUnknown>();
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_TRUE(output_.As<IVideoFile3Writer>());
}

} // namespace

// A sound file opened for reading: its decoded format and length, one-second blocks stamped with
// their time, a seek to the sample, the short last block and the end.
TEST_F(VideoFileTemplateTest, ASoundFileIsReadInBlocksAndSought)
{
    ORBELLE_REQUIRE_TOOL("sox");
    TestSupport::ScratchFolder scratch("soundread");
    const std::string wav = scratch.File("tone.wav");
    ASSERT_TRUE(TestSupport::RunTool(
                    {"sox", "-n", "-r", "8000", "-c", "1", "-b", "16", wav, "synth", "10", "sine", "440"})
                    .Succeeded());
    ASSERT_EQ(S_OK, output_->OpenFile(Com::Bstr(Platform::Utf8ToUtf16(wav)).Get()));
    LONG status = 0;
    output_->get_Status(&status);
    EXPECT_EQ(1, status);
    DOUBLE duration = 0;
    ASSERT_EQ(S_OK, output_->get_audioDuration(&duration));
    EXPECT_DOUBLE_EQ(10000.0, duration);
    Com::ComPtr<IUnknown> format;
    ASSERT_EQ(S_OK, output_->get_audioFormat(format.Put()));
    auto audio = format.As<IQivAudioFormat>();
    ASSERT_TRUE(audio);
    LONG rate = 0, channels = 0, bits = 0;
    audio->get_SampleRate(&rate);
    audio->get_Channels(&channels);
    audio->get_SampleSize(&bits);
    EXPECT_EQ(8000, rate);
    EXPECT_EQ(1, channels);
    EXPECT_EQ(16, bits);

    auto read = [&](double& stamp) {
        Com::ComPtr<IUnknown> block;
        const HRESULT hr = output_->ReadAudio(1000.0, block.Put());
        if (hr != S_OK) {
            EXPECT_EQ(S_FALSE, hr);
            EXPECT_FALSE(block);
            return LONG(-1);
        }
        auto data = block.As<IQivAudioData>();
        LONG size = 0, blockRate = 0;
        data->get_DataSize(&size);
        data->get_SampleRate(&blockRate);
        EXPECT_EQ(8000, blockRate);
        data->get_TimeStamp(&stamp);
        return (size - 18) / 2;
    };
    double stamp = -1;
    EXPECT_EQ(8000, read(stamp));
    EXPECT_DOUBLE_EQ(0.0, stamp);
    EXPECT_EQ(8000, read(stamp));
    EXPECT_DOUBLE_EQ(1000.0, stamp);
    ASSERT_EQ(S_OK, output_->Seek(9500.0));
    EXPECT_EQ(4000, read(stamp));
    EXPECT_DOUBLE_EQ(9500.0, stamp);
    EXPECT_EQ(-1, read(stamp));

    ASSERT_EQ(S_OK, output_->CloseFile());
    output_->get_Status(&status);
    EXPECT_EQ(0, status);
    Com::ComPtr<IUnknown> none;
    EXPECT_EQ(E_UNEXPECTED, output_->ReadAudio(1000.0, none.Put()));
    EXPECT_EQ(E_UNEXPECTED, output_->Seek(0));
}

// A seek reaches the very samples a straight read hands out at that time, also in files whose sound
// does not start at 0: a start time of its own, a stream starting after the container's zero, and
// codecs whose first samples are an encoder delay dropped by the decoder. A time before the start
// lands at the start.
TEST_F(VideoFileTemplateTest, ASeekLandsWhereAStraightReadIs)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TestSupport::ScratchFolder scratch("soundseek");
    struct Case
    {
        const char* name;
        std::vector<std::string> output;
    };
    const Case cases[] = {
        {"start.mka", {"-c:a", "pcm_s16le", "-output_ts_offset", "2"}},
        {"stream.ts", {"-c:a", "mp2", "-f", "mpegts"}},
        {"delay.mp3", {"-c:a", "libmp3lame"}},
        {"delay.m4a", {"-c:a", "aac"}},
        {"preskip.ogg", {"-c:a", "libopus"}},
    };
    // A sweep, so that samples a little off do not match.
    const std::vector<std::string> input{
        "ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "aevalsrc=sin(2*PI*(200+200*t)*t):s=48000:d=3",
        "-ac",    "1"};
    // Every block from the current place to the end, and the stamp of the first.
    const auto readAll = [&](std::vector<int16_t>& samples, double& firstStamp, double blockMs) {
        samples.clear();
        firstStamp = -1;
        for (;;) {
            Com::ComPtr<IUnknown> block;
            const HRESULT hr = output_->ReadAudio(blockMs, block.Put());
            if (hr != S_OK) {
                EXPECT_EQ(S_FALSE, hr);
                return;
            }
            auto data = block.As<IQivAudioData>();
            LONG size = 0;
            BYTE* buffer = nullptr;
            DOUBLE stamp = 0;
            data->get_DataSize(&size);
            data->get_Buffer(&buffer);
            data->get_TimeStamp(&stamp);
            if (firstStamp < 0) {
                firstStamp = stamp;
            }
            const size_t count = size_t(size - 18) / 2;
            const size_t at = samples.size();
            samples.resize(at + count);
            std::memcpy(samples.data() + at, buffer + 18, count * 2);
            if (blockMs < 1000.0) {
                return;
            }
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = scratch.File(c.name);
        std::vector<std::string> argv = input;
        argv.insert(argv.end(), c.output.begin(), c.output.end());
        argv.push_back(path);
        ASSERT_TRUE(TestSupport::RunTool(argv).Succeeded());
        ASSERT_EQ(S_OK, output_->OpenFile(Com::Bstr(Platform::Utf8ToUtf16(path)).Get()));
        Com::ComPtr<IUnknown> format;
        ASSERT_EQ(S_OK, output_->get_audioFormat(format.Put()));
        LONG rate = 0;
        format.As<IQivAudioFormat>()->get_SampleRate(&rate);
        ASSERT_GT(rate, 0);

        std::vector<int16_t> whole;
        double stamp = 0;
        readAll(whole, stamp, 1000.0);
        ASSERT_GT(whole.size(), size_t(rate) * 2);
        for (const double time : {1500.0, 250.0, -100.0}) {
            SCOPED_TRACE(time);
            ASSERT_EQ(S_OK, output_->Seek(time));
            std::vector<int16_t> part;
            readAll(part, stamp, 200.0);
            const double landed = std::max(time, 0.0);
            EXPECT_DOUBLE_EQ(landed, stamp);
            const size_t from = size_t(std::llround(landed * rate / 1000.0));
            ASSERT_EQ(size_t(rate) / 5, part.size());
            // A lossy decoder started anew may differ in the last bit; a sample off is thousands.
            int worst = 0;
            for (size_t k = 0; k < part.size(); ++k) {
                worst = std::max(worst, std::abs(int(part[k]) - int(whole[from + k])));
            }
            EXPECT_LE(worst, 64) << "the samples after the seek are not those of the straight read";
        }
        ASSERT_EQ(S_OK, output_->CloseFile());
    }
}

// A sound file that cannot be read on is an error, not the end: once the rest of a transport
// stream turns to bytes without a packet in them, ReadAudio fails instead of answering S_FALSE.
TEST_F(VideoFileTemplateTest, ASoundFileThatBreaksIsAnErrorNotItsEnd)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TestSupport::ScratchFolder scratch("soundbreak");
    const std::string path = scratch.File("broken.ts");
    ASSERT_TRUE(TestSupport::RunTool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                                      "sine=frequency=440:sample_rate=8000:d=20", "-c:a", "mp2", path})
                    .Succeeded());
    ASSERT_EQ(S_OK, output_->OpenFile(Com::Bstr(Platform::Utf8ToUtf16(path)).Get()));
    Com::ComPtr<IUnknown> block;
    ASSERT_EQ(S_OK, output_->ReadAudio(1000.0, block.Put()));
    {
        // Everything after the first quarter is overwritten under the open reader.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(0, std::ios::end);
        const std::streamoff size = file.tellp();
        file.seekp(size / 4);
        const std::string junk(size_t(size - size / 4), '\xFF');
        file.write(junk.data(), std::streamsize(junk.size()));
    }
    HRESULT hr = S_OK;
    for (int blocks = 0; hr == S_OK && blocks < 30; ++blocks) {
        Com::ComPtr<IUnknown> next;
        hr = output_->ReadAudio(1000.0, next.Put());
    }
    EXPECT_EQ(E_FAIL, hr);
}
