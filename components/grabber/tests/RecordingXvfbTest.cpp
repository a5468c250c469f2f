// A recording as the screen recorder makes one, under a private X display and a private sound
// server whose null sink plays a sine: a COM client records a region for three seconds into the
// video-file object as FLV and AVI, and into the image-sequence object as an animated PNG; the
// files are read back with ffprobe, ffmpeg and pngcheck. Also single pictures of the screen and of
// a region, and the mouse hook shared by two grabber objects.

#include "GrabberFixtures.h"

#include "components/grabber/CSnapwell3.h"
#include "components/grabber/MouseHook.h"
#include "components/grabber/Snapwell.h"

#include "suite/QivBdVideoWriter/IQivVideoFileTemplate.h"
#include "suite/QivClipIO3/QivClipIO3.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinString.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/SoundServer.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WaitFor.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

// The image-sequence object's interface that chooses an animated PNG (FileType 2), declared as a
// client outside its folder declares it.
struct IImageVideoFile4 : IQivVideoFileTemplate
{
    virtual HRESULT STDMETHODCALLTYPE get_FileType(LONG* pVal) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_FileType(LONG newVal) = 0;
};
COM_INTERFACE_IID(IImageVideoFile4, "{9FB30109-88F2-4E53-87FF-DA0A77A654B4}")

namespace {

using Com::ComPtr;
using GrabberTest::IsChild;

constexpr const char* kChild = "ORBELLE_GRABBER_RECORDING_CHILD";
// The image-sequence object's class.
constexpr CLSID kImageVideoFile = Platform::GuidLiteral("{27BC9B26-B257-46BE-ADB0-2C98326C4110}");

constexpr double kToneHz = 660.0;
constexpr LONG kLeft = 100, kTop = 100, kWidth = GrabberTest::QuartersWindow::kWidth,
               kHeight = GrabberTest::QuartersWindow::kHeight;

#define SKIP_UNLESS_CHILD()                                                                                  \
    if (!IsChild(kChild)) {                                                                                  \
        GTEST_SKIP() << "runs only as the child of RecordingXvfbTest";                                       \
    }

Com::Bstr B(const std::string& text)
{
    return Com::Bstr(Platform::Utf8ToUtf16(text));
}

// The frequency of a mono 16-bit sound from its zero crossings.
double Frequency(const std::vector<int16_t>& samples, int rate)
{
    size_t crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if ((samples[i - 1] < 0) != (samples[i] < 0)) {
            ++crossings;
        }
    }
    return samples.empty() ? 0 : double(crossings) / 2.0 / (double(samples.size()) / rate);
}

std::vector<int16_t> DecodedSound(const std::string& path, const std::string& scratch)
{
    const std::string raw = scratch + "/sound.raw";
    auto r = TestSupport::RunTool({"ffmpeg", "-v", "error", "-y", "-i", path, "-map", "0:a", "-ac", "1",
                                   "-ar", "44100", "-f", "s16le", raw});
    EXPECT_EQ(0, r.exitCode) << r.err;
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// The pictures the engine's log says it wrote to its output since the log was opened (it is opened
// anew for each output).
int LoggedPictures(const std::string& log)
{
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int pictures = 0;
    for (size_t at = text.find("DumpVideo: "); at != std::string::npos;
         at = text.find("DumpVideo: ", at + 1)) {
        ++pictures;
    }
    return pictures;
}

class Recorder
{
public:
    explicit Recorder(ISnapwell3* snapwell) : snapwell_(snapwell) {}

    // Records the window's region into output until `done` holds, then pauses and stops; `seconds`
    // receives the real time from before the start to after the stop. The engine writes a picture
    // for each frame interval of its own clock (catching up on those it fell behind with), so no
    // recording holds more than seconds x 15 + 1 pictures, however busy the machine.
    void Record(IUnknown* output, const std::function<bool()>& done, double& seconds)
    {
        VARIANT reinit;
        VariantInit(&reinit);
        reinit.vt = VT_BOOL;
        reinit.boolVal = VARIANT_TRUE;
        snapwell_->SetAdditionalParam(Com::Bstr(u"ReinitWaveFormat").Get(), reinit);
        VARIANT_BOOL success = VARIANT_FALSE;
        ASSERT_EQ(S_OK, snapwell_->SetOutput(output, &success));
        ASSERT_EQ(VARIANT_TRUE, success);
        ASSERT_EQ(S_OK, snapwell_->put_GrabSound(VARIANT_TRUE));
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(S_OK, snapwell_->StartCaptureVideo2(kLeft, kTop, kLeft + kWidth, kTop + kHeight, &success));
        ASSERT_EQ(VARIANT_TRUE, success);
        EXPECT_TRUE(TestSupport::PumpUntil(done, 120000));
        snapwell_->put_RecordPause(VARIANT_TRUE);
        snapwell_->StopCaptureVideo(&success);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        snapwell_->put_RecordPause(VARIANT_FALSE);
    }

private:
    ISnapwell3* snapwell_;
};

TEST(RecordingXvfbChild, RegionWithSoundIntoFlvAviAndAnimatedPng)
{
    SKIP_UNLESS_CHILD();
    TestSupport::SoundServer sound; // before the first sound call of this process
    ORBELLE_REQUIRE_SOUND_SERVER(sound);
    ORBELLE_REQUIRE_TOOL("ffprobe");
    ORBELLE_REQUIRE_TOOL("pngcheck");
    ORBELLE_REQUIRE_TOOL("pacat");
    (void)Application;
    TestSupport::ScratchFolder scratch("recording");
    ASSERT_EQ(0, sound.Pactl({"set-default-source", "orbelle_null.monitor"}).exitCode);
    const std::string sine = scratch.File("sine.raw");
    ASSERT_TRUE(TestSupport::MakeMedia(
        {"-f", "lavfi", "-i", "sine=frequency=660:sample_rate=44100:duration=40", "-ac", "2", "-f", "s16le"},
        sine));
    const pid_t player = TestSupport::StartProcess(TestSupport::FindProgram("pacat"),
                                                   {"pacat", "--playback", "--device=orbelle_null",
                                                    "--format=s16le", "--rate=44100", "--channels=2", sine},
                                                   {"PULSE_SERVER=" + sound.ServerAddress()});
    ASSERT_GT(player, 0);
    // The tone plays once the sink has its stream.
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            return !sound.Pactl({"list", "short", "sink-inputs"}).out.empty();
        },
        std::chrono::seconds(20)));
    GrabberTest::QuartersWindow window(kLeft, kTop);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        ComPtr<ISnapwell3> snapwell;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CSnapwell3, nullptr, CLSCTX_INPROC_SERVER, IID_ISnapwell3,
                                         snapwell.PutVoid()));
        // The null sink's monitor as the recording device.
        LONG devices = 0;
        snapwell->get_DevicesCount(&devices);
        for (LONG i = 0; i < devices; ++i) {
            Com::Bstr name;
            snapwell->DeviceName(i, name.Out());
            if (name.View().find(u"Orbelle_Null") != std::u16string::npos) {
                snapwell->put_SelectDevice(i);
            }
        }
        Recorder recorder(snapwell.Get());
        snapwell->SetAdditionalParam(Com::Bstr(u"LogDirectory").Get(),
                                     Com::Variant::FromText(Platform::Utf8ToUtf16(scratch.Path().string())));

        struct Case
        {
            LONG type;
            const char* name;
        } cases[] = {{10, "region.flv"}, {1, "region.avi"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ComPtr<IVideoFile3> file;
            ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CVideoFile3, nullptr, CLSCTX_INPROC_SERVER,
                                             IID_IVideoFile3, file.PutVoid()));
            ASSERT_EQ(S_OK, file->put_VideoFileType(c.type));
            ComPtr<IQivVideoFileTemplate> output = file.As<IQivVideoFileTemplate>();
            ASSERT_TRUE(output) << "the video-file object answers the video file interface";
            ComPtr<IUnknown> video, audio, videoCopy, audioCopy;
            ASSERT_EQ(S_OK, output->availableVideoFormat(0, video.Put()));
            ASSERT_EQ(S_OK, video.As<IQivMediaFormat>()->CreateDuplicate(videoCopy.Put()));
            videoCopy.As<IQivVideoFormat>()->put_Width(kWidth);
            videoCopy.As<IQivVideoFormat>()->put_Height(kHeight);
            videoCopy.As<IQivVideoFormat>()->put_FrameRate(15.0);
            ASSERT_EQ(S_OK, output->put_videoFormat(videoCopy.Get()));
            ASSERT_EQ(S_OK, output->availableAudioFormat(0, audio.Put()));
            ASSERT_EQ(S_OK, audio.As<IQivMediaFormat>()->CreateDuplicate(audioCopy.Put()));
            audioCopy.As<IQivAudioFormat>()->put_SampleRate(44100);
            audioCopy.As<IQivAudioFormat>()->put_Channels(2);
            ASSERT_EQ(S_OK, output->put_audioFormat(audioCopy.Get()));
            const std::string path = scratch.File(c.name);
            ASSERT_EQ(S_OK, output->CreateVideoFile(B(path).Get()));
            // Three seconds of pictures and half a second of sound, by the stamps the engine gave
            // what it wrote; the sound capture delivers its first half second late (after about
            // two seconds here, later on a busy machine), so the recording runs until it came.
            double seconds = 0;
            recorder.Record(
                output.Get(),
                [&] {
                    DOUBLE video = 0, audio = 0;
                    output->get_videoCurrentTime(&video);
                    output->get_audioCurrentTime(&audio);
                    return video >= 3000.0 && audio >= 500.0;
                },
                seconds);
            DOUBLE end = 0;
            output->get_videoCurrentTime(&end);
            ASSERT_EQ(S_OK, output->CloseFile());

            auto probe = TestSupport::RunTool(
                {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v", "-show_entries",
                 "stream=width,height,avg_frame_rate,nb_read_frames", "-of", "csv=p=0", path});
            ASSERT_EQ(0, probe.exitCode) << probe.err;
            int width = 0, height = 0, num = 0, den = 1, frames = 0;
            ASSERT_EQ(5,
                      std::sscanf(probe.out.c_str(), "%d,%d,%d/%d,%d", &width, &height, &num, &den, &frames))
                << probe.out;
            EXPECT_EQ(kWidth, width);
            EXPECT_EQ(kHeight, height);
            EXPECT_EQ(15.0, double(num) / den);
            // Every picture the engine wrote, one frame interval each, and no other: at least three
            // seconds at 15 frames a second, never more than the real time of the recording holds.
            EXPECT_EQ(frames, int(std::lround(end * 15.0 / 1000.0))) << probe.out << " for " << end << " ms";
            EXPECT_GE(frames, 45) << probe.out;
            EXPECT_LE(frames, int(seconds * 15.0) + 1) << probe.out << " in " << seconds << " s";
            std::vector<int16_t> samples = DecodedSound(path, scratch.Path().string());

            if (::testing::Test::HasFailure()) {
                std::ifstream log(scratch.File("ScreenVideoGrabber.log"));
                std::cout << log.rdbuf();
            }
            EXPECT_GE(samples.size(), size_t(44100 / 2)) << "a sound stream of the recording";
            // Away from the ends, where a coder pads with silence.
            if (samples.size() > 44100 / 2) {
                samples = std::vector<int16_t>(samples.begin() + 4410, samples.end() - 4410);
            }
            EXPECT_NEAR(kToneHz, Frequency(samples, 44100), 10.0);
            TestSupport::KeepArtifact(path, std::string("recording-") + c.name);
        }

        // The same into the image-sequence object as an animated PNG.
        ComPtr<IQivVideoFileTemplate> apng;
        ASSERT_EQ(S_OK, CoCreateInstance(kImageVideoFile, nullptr, CLSCTX_INPROC_SERVER,
                                         __uuidof(IQivVideoFileTemplate), apng.PutVoid()));
        ComPtr<IImageVideoFile4> four = apng.As<IImageVideoFile4>();
        ASSERT_TRUE(four);
        ASSERT_EQ(S_OK, four->put_FileType(2));
        ComPtr<IQivVideoFormat> format;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IQivVideoFormat, format.PutVoid()));
        format->put_Width(kWidth);
        format->put_Height(kHeight);
        format->put_ColorSpace(QivColorSpaceBGRA | QivColorSpaceBottomUp);
        format->put_FrameRate(15.0);
        ASSERT_EQ(S_OK, apng->put_videoFormat(format.Get()));
        const std::string png = scratch.File("region.png");
        ASSERT_EQ(S_OK, apng->CreateVideoFile(B(png).Get()));
        // Three seconds of pictures by the engine's own count (the log it writes for each output);
        // the image-sequence object keeps no time while it writes.
        const std::string log = scratch.File("ScreenVideoGrabber.log");
        double seconds = 0;
        recorder.Record(
            apng.Get(), [&] { return LoggedPictures(log) >= 45; }, seconds);
        const int written = LoggedPictures(log);
        ASSERT_EQ(S_OK, apng->CloseFile());
        auto check = TestSupport::RunTool({"pngcheck", "-v", png});
        EXPECT_EQ(0, check.exitCode) << check.out;
        // One frame control chunk per frame (pngcheck names the animation chunks but does not read
        // them).
        int frames = 0;
        for (size_t at = check.out.find("chunk fcTL"); at != std::string::npos;
             at = check.out.find("chunk fcTL", at + 1)) {
            ++frames;
        }
        EXPECT_EQ(frames, written) << "a frame for each picture the engine wrote";
        EXPECT_GE(frames, 45) << "three seconds of frames";
        EXPECT_LE(frames, int(seconds * 15.0) + 1) << "in " << seconds << " s";
        EXPECT_NE(std::string::npos, check.out.find("chunk acTL")) << "an animated PNG";
        EXPECT_NE(std::string::npos, check.out.find(std::to_string(kWidth) + " x " + std::to_string(kHeight)))
            << check.out;
        TestSupport::KeepArtifact(png, "recording-region.png");
    }
    CoUninitialize();
    TestSupport::WaitChild(player, 0); // ends the tone
}

TEST(RecordingXvfbChild, TheMouseHookStaysWhileAnyGrabberUsesIt)
{
    SKIP_UNLESS_CHILD();
    (void)Application;
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        ComPtr<ISnapwell3> first, second;
        *first.Put() = new CSnapwell3();
        *second.Put() = new CSnapwell3();
        ASSERT_EQ(S_OK, first->put_MouseEventsHighLight(VARIANT_TRUE));
        ASSERT_EQ(S_OK, second->put_MouseHighLight(VARIANT_TRUE));
        ASSERT_EQ(S_OK, second->put_MouseEventsHighLight(VARIANT_TRUE)); // counted once
        ASSERT_TRUE(MouseHookInstalled());
        first = nullptr;
        EXPECT_TRUE(MouseHookInstalled()) << "the second grabber still uses it";
        second = nullptr;
        EXPECT_FALSE(MouseHookInstalled());
    }
    CoUninitialize();
}

TEST(RecordingXvfbChild, SinglePicturesOfTheScreenAndOfARegion)
{
    SKIP_UNLESS_CHILD();
    (void)Application;
    GrabberTest::QuartersWindow window(kLeft, kTop);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        ComPtr<ISnapwell3> snapwell;
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CSnapwell3, nullptr, CLSCTX_INPROC_SERVER, IID_ISnapwell3,
                                         snapwell.PutVoid()));
        ComPtr<IUnknown> screen;
        ASSERT_EQ(S_OK, snapwell->CaptureScreenImage(screen.Put()));
        ComPtr<IQivUncompressedVideoFrame> whole = screen.As<IQivUncompressedVideoFrame>();
        ASSERT_TRUE(whole);
        LONG width = 0, height = 0;
        whole->get_Width(&width);
        whole->get_Height(&height);
        EXPECT_EQ(1024, width);
        EXPECT_EQ(768, height);
        EXPECT_EQ(GrabberTest::QuartersWindow::Expected(10, 10),
                  GrabberTest::FramePixel(whole.Get(), kLeft + 10, kTop + 10));
        ComPtr<IUnknown> part;
        ASSERT_EQ(S_OK,
                  snapwell->CaptureScreenImage2(kLeft, kTop, kLeft + kWidth, kTop + kHeight, part.Put()));
        ComPtr<IQivUncompressedVideoFrame> region = part.As<IQivUncompressedVideoFrame>();
        ASSERT_TRUE(region);
        region->get_Width(&width);
        region->get_Height(&height);
        EXPECT_EQ(kWidth, width);
        EXPECT_EQ(kHeight, height);
        for (int q = 0; q < 4; ++q) {
            const int x = (q % 2) * kWidth / 2 + 20, y = (q / 2) * kHeight / 2 + 20;
            EXPECT_EQ(GrabberTest::QuartersWindow::Expected(x, y),
                      GrabberTest::FramePixel(region.Get(), x, y))
                << q;
        }
        // A rectangle of no size gives no picture.
        ComPtr<IUnknown> none;
        EXPECT_EQ(S_FALSE, snapwell->CaptureScreenImage2(5, 5, 5, 5, none.Put()));
        EXPECT_FALSE(none);
    }
    CoUninitialize();
}

int RunChild(const std::string& test)
{
    return TestSupport::RunChildOnXvfb("RecordingXvfbChild." + test, {std::string(kChild) + "=1"},
                                       "1024x768x24", 240, 300);
}

} // namespace

TEST(RecordingXvfbTest, RegionWithSoundIntoFlvAviAndAnimatedPng)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(0, RunChild("RegionWithSoundIntoFlvAviAndAnimatedPng"));
}

TEST(RecordingXvfbTest, TheMouseHookStaysWhileAnyGrabberUsesIt)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(0, RunChild("TheMouseHookStaysWhileAnyGrabberUsesIt"));
}

TEST(RecordingXvfbTest, SinglePicturesOfTheScreenAndOfARegion)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(0, RunChild("SinglePicturesOfTheScreenAndOfARegion"));
}
