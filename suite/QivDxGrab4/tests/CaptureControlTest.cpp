// The capture control as the capture engine drives it: device lists and formats from a scripted
// device table (several devices, a busy one, an error queue), the control interfaces by id,
// capture from the virtual device into files that ffprobe reads back, and a device removed
// during a capture.

#include "suite/QivClipIO3/QivClipIO3.h"
#include "suite/QivClipPlayer/QivClipPlayer.h"
#include "suite/QivDeferredBuffer/QivDeferredBuffer.h"
#include "suite/QivDxGrab4/QivDxGrab4.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "suite/QivGrabAnalogIn/QivGrabAnalogIn.h"
#include "suite/QivGrabDv/QivGrabDv.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchParams.h"
#include "platform/com/DispatchSink.h"
#include "platform/com/ErrorInfo.h"
#include "platform/sound/FakeSound.h"
#include "platform/vcl/Forms.h"
#include "platform/win/FourCC.h"
#include "platform/win/WinString.h"

#include "platform/testing/CpuHog.h"
#include "platform/testing/HResultText.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// What ffprobe says of a file's first video and audio streams.
struct Probe
{
    bool read = false;
    std::map<std::string, std::string> video;
    std::map<std::string, std::string> audio;
    std::string error;
};

Probe ProbeFile(const std::string& path)
{
    Probe probe;
    auto result = TestSupport::RunTool({"ffprobe", "-v", "error", "-show_entries",
                                        "stream=codec_type,codec_name,width,height,r_frame_rate,sample_rate,"
                                        "channels,nb_frames,duration",
                                        "-of", "default=nw=1", path});
    probe.error = result.err;
    if (!result.started || result.exitCode != 0) {
        return probe;
    }
    probe.read = true;
    std::istringstream lines(result.out);
    std::string line;
    std::map<std::string, std::string>* current = nullptr;
    std::map<std::string, std::string> stream;
    auto flush = [&] {
        if (stream["codec_type"] == "video" && probe.video.empty()) {
            probe.video = stream;
        } else if (stream["codec_type"] == "audio" && probe.audio.empty()) {
            probe.audio = stream;
        }
        stream.clear();
    };
    while (std::getline(lines, line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        std::string key = line.substr(0, eq);
        if (key == "codec_name" && !stream.empty()) {
            flush();
        }
        stream[key] = line.substr(eq + 1);
    }
    flush();
    (void)current;
    return probe;
}

class CaptureControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
        (void)Application;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    }
    void TearDown() override
    {
        if (control_) {
            if (cookie_) {
                Com::Unadvise(control_.Get(), DIID__ICVideoDxCapture4Events, cookie_);
            }
            control_->StopDevice();
            control_ = nullptr;
        }
        CoUninitialize();
    }

    // The scripted table as the device list; call before Create.
    void UseTable(const std::string& text)
    {
        table_ = (scratch_.Path() / "devices.txt").string();
        std::ofstream(table_) << text;
        setenv("ORBELLE_CAPTURE_DEVICES", table_.c_str(), 1);
    }
    // Replaces the table in one step, as a device is plugged in or out at once (a table written in
    // place could be read half written).
    void RewriteTable(const std::string& text)
    {
        std::string next = table_ + ".next";
        std::ofstream(next) << text;
        std::filesystem::rename(next, table_);
    }

    void Create()
    {
        ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_CVideoDxCapture4, nullptr, CLSCTX_INPROC_SERVER,
                                              __uuidof(ICVideoDxCapture4), control_.PutVoid()));
        sink_ =
            Com::DispatchSink::Create(DIID__ICVideoDxCapture4Events, [this](DISPID id, const DISPPARAMS& p) {
                Com::DispatchParams args(&p);
                LONG num = -1;
                args.GetLong(0, &num);
                if (id == DISPID_DxCaptureEvents_OnDeviceRemoved) {
                    removed_ = num;
                } else if (id == DISPID_DxCaptureEvents_OnDeviceArrived) {
                    arrived_ = num;
                }
                return S_OK;
            });
        ASSERT_HRESULT(S_OK,
                       Com::Advise(control_.Get(), DIID__ICVideoDxCapture4Events, sink_.Get(), &cookie_));
    }

    LONG Long(HRESULT (ICVideoDxCapture4::*get)(LONG*))
    {
        LONG v = -99;
        EXPECT_HRESULT(S_OK, (control_.Get()->*get)(&v));
        return v;
    }
    std::u16string Text(HRESULT (ICVideoDxCapture4::*get)(BSTR*))
    {
        Com::Bstr v;
        EXPECT_HRESULT(S_OK, (control_.Get()->*get)(v.Out()));
        return v.Str();
    }
    std::pair<LONG, std::u16string> LastError()
    {
        LONG code = 0;
        Com::Bstr text;
        EXPECT_HRESULT(S_OK, control_->GetLastError(&code, text.Out()));
        return {code, text.Str()};
    }
    template <class T> Com::ComPtr<T> Interface(LONG id)
    {
        Com::ComPtr<IUnknown> object;
        HRESULT hr = control_->GetControlInterface(id, object.Put());
        if (FAILED(hr)) {
            lastText_ = Com::TakeErrorDescription();
            return nullptr;
        }
        return object.As<T>();
    }
    // Selects the device of that name; false when the list has none.
    bool SelectDevice(const std::u16string& name)
    {
        LONG count = Long(&ICVideoDxCapture4::get_deviceCount);
        for (LONG i = 0; i < count; ++i) {
            control_->put_deviceNum(i);
            if (Text(&ICVideoDxCapture4::get_deviceName) == name) {
                return true;
            }
        }
        return false;
    }
    void SetFile(const std::string& path)
    {
        const Com::Bstr name(Platform::Utf8ToUtf16(path));
        ASSERT_HRESULT(S_OK, control_->put_captureFileName(name.Get()));
    }
    // What the receiver counted of the capture into the current (or last) file: the pictures
    // it took for the file, and the packets the file's buffer had to drop.
    LONG CapturedPictures()
    {
        auto receiver = Interface<IQivVideoReceiver>(QivControlVideoReceiver);
        LONG count = -1;
        if (receiver) {
            receiver->get_videoFramesCount(&count);
        }
        return count;
    }
    LONG DroppedPackets()
    {
        auto receiver = Interface<IQivVideoReceiver>(QivControlVideoReceiver);
        LONG count = -1;
        if (receiver) {
            receiver->get_videoBufferRemovedFramesCount(&count);
        }
        return count;
    }
    struct Capture
    {
        double outer = 0;  // seconds from the start's call to the stop's return
        LONG pictures = 0; // what the receiver counted, read after the stop
        LONG dropped = 0;
        LONG waited = 0; // the pictures waited for before the stop
    };
    // Captures for about `length` and until the capture has taken that long's pictures at `rate`
    // (a busy machine delivers them late), then goes to `after` (0: StopCapture). The file holds
    // what the receiver counted (less what its buffer dropped) and, as the capture cuts the file
    // at the moment of the stop, never more pictures than the real time from the start's call to
    // the stop's return holds.
    Capture CaptureFor(std::chrono::milliseconds length, LONG mode = QivCaptureModeCapture, LONG after = 0,
                       double rate = 25)
    {
        Capture capture;
        capture.waited = LONG(std::ceil(std::chrono::duration<double>(length).count() * rate));
        const auto starting = std::chrono::steady_clock::now();
        EXPECT_HRESULT(S_OK, control_->StartCapture(mode));
        std::this_thread::sleep_for(length);
        EXPECT_TRUE(TestSupport::WaitFor([&] { return CapturedPictures() >= capture.waited; }, 60s))
            << CapturedPictures() << " pictures of the " << capture.waited << " waited for";
        EXPECT_HRESULT(S_OK, after ? control_->ChangeCaptureMode(after) : control_->StopCapture());
        capture.outer = std::chrono::duration<double>(std::chrono::steady_clock::now() - starting).count();
        capture.pictures = CapturedPictures();
        capture.dropped = DroppedPackets();
        return capture;
    }
    // The pictures of a file against the capture that wrote it.
    static void ExpectPicturesOf(const Capture& capture, double pictures, double rate,
                                 const std::string& what)
    {
        EXPECT_LE(pictures, capture.pictures) << what << ": more pictures than the capture took";
        EXPECT_GE(pictures, capture.pictures - capture.dropped)
            << what << ": pictures the capture took are missing";
        EXPECT_GE(capture.pictures, capture.waited) << what;
        EXPECT_LE(pictures, std::floor(capture.outer * rate) + 1)
            << what << ": more pictures than " << capture.outer << " s of capture hold";
    }

    TestSupport::ScratchFolder scratch_{"capture"};
    std::string table_;
    Com::ComPtr<ICVideoDxCapture4> control_;
    Com::ComPtr<Com::DispatchSink> sink_;
    DWORD cookie_ = 0;
    std::atomic<LONG> removed_{-1};
    std::atomic<LONG> arrived_{-1};
    std::u16string lastText_;
};

constexpr const char* kTable = "device USB Cam\n"
                               "  output YUY2 320x240 25\n"
                               "  output I420 640x480 30\n"
                               "  output MJPG 1280x720 30\n"
                               "device Capture Card\n"
                               "  type 4\n"
                               "  input Composite\n"
                               "  input S-Video\n"
                               "  standard PAL_B\n"
                               "  standard NTSC_M\n"
                               "  current-standard 1\n"
                               "  error -3 Device is not responding.\n"
                               "  error 12 Signal lost.\n"
                               "device Busy Cam\n"
                               "  busy\n"
                               "device DV Deck\n"
                               "  type 1\n"
                               "  output dvsd 720x576 25\n"
                               "  audio none\n"
                               "  cassette\n";

TEST_F(CaptureControlTest, ListsTheTableDevicesWithTheirOutputsAsTheEngineReadsThem)
{
    UseTable(kTable);
    Create();
    ASSERT_HRESULT(S_OK, control_->DetectDevices(7));
    ASSERT_EQ(Long(&ICVideoDxCapture4::get_deviceCount), 4);
    const std::pair<std::u16string, LONG> expected[] = {
        {u"USB Cam", 2}, {u"Capture Card", 4}, {u"Busy Cam", 2}, {u"DV Deck", 1}};
    for (LONG i = 0; i < 4; ++i) {
        ASSERT_HRESULT(S_OK, control_->put_deviceNum(i));
        EXPECT_EQ(Text(&ICVideoDxCapture4::get_deviceName), expected[i].first);
        EXPECT_EQ(Long(&ICVideoDxCapture4::get_deviceType), expected[i].second);
    }
    EXPECT_HRESULT(E_INVALIDARG, control_->put_deviceNum(4));
    Com::TakeErrorDescription();

    // The outputs of the first device, one format object each, then the current one selected again.
    ASSERT_HRESULT(S_OK, control_->put_deviceNum(0));
    ASSERT_HRESULT(S_OK, control_->StartDevice());
    VARIANT_BOOL started = VARIANT_FALSE;
    control_->get_deviceStarted(&started);
    EXPECT_EQ(started, VARIANT_TRUE);
    ASSERT_EQ(Long(&ICVideoDxCapture4::get_deviceOutputCount), 3);
    struct Out
    {
        LONG fcc, width, height;
        double rate;
        LONG colorSpace;
    };
    const Out outs[] = {{0, 320, 240, 25, 4},
                        {0, 640, 480, 30, 2},
                        {'M' | 'J' << 8 | 'P' << 16 | 'G' << 24, 1280, 720, 30, 0}};
    for (LONG i = 0; i < 3; ++i) {
        ASSERT_HRESULT(S_OK, control_->put_deviceOutputNum(i));
        Com::ComPtr<IUnknown> object;
        ASSERT_HRESULT(S_OK, control_->get_deviceOutputQivVideoFormat(object.Put()));
        auto format = object.As<IQivVideoFormat>();
        ASSERT_TRUE(format) << "output " << i;
        LONG fcc = -1, w = 0, h = 0, cs = -1, bitrate = -1;
        double rate = 0;
        format->get_fccHandler(&fcc);
        format->get_Width(&w);
        format->get_Height(&h);
        format->get_FrameRate(&rate);
        format->get_ColorSpace(&cs);
        format->get_Bitrate(&bitrate);
        EXPECT_EQ(fcc, outs[i].fcc);
        EXPECT_EQ(w, outs[i].width);
        EXPECT_EQ(h, outs[i].height);
        EXPECT_DOUBLE_EQ(rate, outs[i].rate);
        EXPECT_EQ(cs, outs[i].colorSpace);
        EXPECT_EQ(bitrate, i == 0 ? 320 * 240 * 16 * 25 : i == 1 ? 640 * 480 * 12 * 30 : 0);
        EXPECT_FALSE(Text(&ICVideoDxCapture4::get_deviceOutputName).empty());
    }
    EXPECT_EQ(Long(&ICVideoDxCapture4::get_deviceSelectedOutput), 0);
    EXPECT_EQ(Long(&ICVideoDxCapture4::get_audioInputMode), 2) << "the tone is the only input";
    auto audio = Interface<IAudioCaptureSettings>(QivControlAudioSettings);
    ASSERT_TRUE(audio);
    LONG count = 0, selected = -1, rate = 0, size = 0;
    audio->get_devInputCount(&count);
    audio->get_devSelectedNum(&selected);
    audio->get_sampleRate(&rate);
    audio->get_sampleSize(&size);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(size, 16);
    Com::Bstr name;
    audio->get_devInputName(name.Out());
    EXPECT_EQ(name.Str(), u"Test tone");
    EXPECT_FALSE(Interface<IQivCoreCaptureAVInput>(QivControlAVInput))
        << "a web camera has no analog standards";
    EXPECT_EQ(lastText_, u"The selected device is not an AV input.");
    EXPECT_FALSE(Interface<IQivCoreCaptureDV>(QivControlDV));

    // Property pages: there are none on Linux.
    Com::ComPtr<IUnknown> object, pages;
    EXPECT_HRESULT(S_FALSE, control_->GetDevicePropertyPage(object.Put(), pages.Put()));
    EXPECT_FALSE(object);
    EXPECT_FALSE(pages);
}

TEST_F(CaptureControlTest, AnAVInputOffersItsInputsAndStandardsAndQueuesItsErrorsInOrder)
{
    UseTable(kTable);
    Create();
    ASSERT_HRESULT(S_OK, control_->DetectDevices(7));
    ASSERT_HRESULT(S_OK, control_->put_deviceNum(1));
    ASSERT_HRESULT(S_OK, control_->StartDevice());
    EXPECT_EQ(Long(&ICVideoDxCapture4::get_deviceInputCount), 2);
    control_->put_deviceInputNum(1);
    EXPECT_EQ(Text(&ICVideoDxCapture4::get_deviceInputName), u"S-Video");
    EXPECT_EQ(Long(&ICVideoDxCapture4::get_deviceSelectedInput), 0);

    auto av = Interface<IQivCoreCaptureAVInput>(QivControlAVInput);
    ASSERT_TRUE(av) << std::string(lastText_.begin(), lastText_.end());
    LONG count = 0, selected = -1;
    av->get_videoStandardCount(&count);
    av->get_selectedVideoStandardNum(&selected);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(selected, 1);
    ASSERT_HRESULT(S_OK, av->put_videoStandardNum(0));
    Com::Bstr name;
    av->get_videoStandardName(name.Out());
    EXPECT_EQ(name.Str(), u"PAL_B");
    av->get_selectedVideoStandardNum(&selected);
    EXPECT_EQ(selected, 1) << "a standard named is taken at the next apply";
    EXPECT_TRUE(FAILED(av->put_videoStandardNum(2)));

    ASSERT_HRESULT(S_OK, control_->ApplyDeviceSettings());
    av->get_selectedVideoStandardNum(&selected);
    EXPECT_EQ(selected, 0);
    EXPECT_EQ(Long(&ICVideoDxCapture4::get_deviceSelectedInput), 1);

    // The device's errors, one per call, then none.
    EXPECT_EQ(LastError(), (std::pair<LONG, std::u16string>{-3, u"Device is not responding."}));
    EXPECT_EQ(LastError(), (std::pair<LONG, std::u16string>{12, u"Signal lost."}));
    EXPECT_EQ(LastError(), (std::pair<LONG, std::u16string>{0, u""}));
}

TEST_F(CaptureControlTest, ABusyDeviceDoesNotStartAndSaysWhy)
{
    UseTable(kTable);
    Create();
    ASSERT_HRESULT(S_OK, control_->DetectDevices(7));
    ASSERT_HRESULT(S_OK, control_->put_deviceNum(2));
    HRESULT hr = control_->StartDevice();
    EXPECT_HRESULT(HRESULT_FROM_WIN32(170), hr);
    EXPECT_EQ(Com::TakeErrorDescription(), u"The device \"Busy Cam\" is in use by another program.");
    auto [code, text] = LastError();
    EXPECT_EQ(code, HRESULT_FROM_WIN32(170));
    EXPECT_EQ(text, u"The device \"Busy Cam\" is in use by another program.");
    VARIANT_BOOL started = VARIANT_TRUE;
    control_->get_deviceStarted(&started);
    EXPECT_EQ(started, VARIANT_FALSE);
    EXPECT_TRUE(FAILED(control_->StartCapture(QivCaptureModePreview)));
    Com::TakeErrorDescription();
}

TEST_F(CaptureControlTest, NoDevicesAndNoSelectionAreErrorsWithTexts)
{
    UseTable("# nothing plugged in\n");
    Create();
    ASSERT_HRESULT(S_OK, control_->DetectDevices(7));
    EXPECT_EQ(Long(&ICVideoDxCapture4::get_deviceCount), 0);
    EXPECT_EQ(Long(&ICVideoDxCapture4::get_deviceNum), -1);
    EXPECT_HRESULT(E_UNEXPECTED, control_->StartDevice());
    EXPECT_EQ(Com::TakeErrorDescription(), u"No capture device is selected.");
    EXPECT_EQ(LastError().second, u"No capture device is selected.");
    Com::ComPtr<IUnknown> format;
    EXPECT_HRESULT(S_OK, control_->get_deviceOutputQivVideoFormat(format.Put()));
    EXPECT_FALSE(format);

    RewriteTable("device Broken\n  output YUY2 640x480\n");
    EXPECT_HRESULT(E_FAIL, control_->DetectDevices(7));
    EXPECT_NE(Com::TakeErrorDescription().find(u":2: an output is"), std::u16string::npos);
}

TEST_F(CaptureControlTest, ADVDeckPlaysItsTapeThroughTheTransportInterface)
{
    UseTable(kTable);
    Create();
    ASSERT_HRESULT(S_OK, control_->DetectDevices(QivDeviceDV));
    ASSERT_EQ(Long(&ICVideoDxCapture4::get_deviceCount), 1);
    ASSERT_HRESULT(S_OK, control_->StartDevice());
    EXPECT_FALSE(Interface<IAudioCaptureSettings>(QivControlAudioSettings)) << "DV sound is in the DV stream";
    auto dv = Interface<IQivCoreCaptureDV>(QivControlDV);
    ASSERT_TRUE(dv);
    Com::Variant cassette;
    const Com::Bstr option(u"CassetteMode");
    ASSERT_HRESULT(S_OK, dv->GetAdditionalParam(option.Get(), &cassette));
    EXPECT_EQ(cassette.vt, VT_BOOL);
    EXPECT_EQ(cassette.boolVal, VARIANT_TRUE);
    LONG status = 0;
    dv->get_status(&status);
    EXPECT_EQ(status, 2);
    ASSERT_HRESULT(S_OK, dv->ForwardFastest());
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            ULONG second = 0;
            dv->get_second(&second);
            return second >= 2;
        },
        30000ms))
        << "the tape winds on";
    ASSERT_HRESULT(S_OK, dv->Play());
    dv->get_status(&status);
    EXPECT_EQ(status, 1);
    ASSERT_HRESULT(S_OK, dv->StepForward());
    dv->get_status(&status);
    EXPECT_EQ(status, 3) << "a step leaves the tape paused";
}

// The virtual device for two seconds, stopped, and again into a second file: each file holds
// the test picture at its size and rate, every picture the capture took for it and no more than
// the capture's time holds, and the tone.
TEST_F(CaptureControlTest, CapturesTheVirtualDeviceIntoFilesThatFfprobeReads)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    unsetenv("ORBELLE_CAPTURE_DEVICES");
    Create();
    ASSERT_HRESULT(S_OK, control_->DetectDevices(7));
    ASSERT_TRUE(SelectDevice(u"Virtual Camera (test picture and tone)"));
    ASSERT_HRESULT(S_OK, control_->StartDevice());

    std::string first = (scratch_.Path() / "first.avi").string();
    std::string second = (scratch_.Path() / "second.avi").string();
    SetFile(first);
    const Capture length =
        CaptureFor(2000ms, QivCaptureModePreview | QivCaptureModeCapture, QivCaptureModePreview);
    EXPECT_EQ(Long(&ICVideoDxCapture4::get_captureMode), QivCaptureModePreview) << "the preview goes on";
    SetFile(second);
    const Capture length2 = CaptureFor(1000ms, QivCaptureModePreview | QivCaptureModeCapture);
    EXPECT_EQ(Long(&ICVideoDxCapture4::get_captureMode), 0);

    for (auto [path, capture] : {std::pair{first, length}, std::pair{second, length2}}) {
        Probe probe = ProbeFile(path);
        ASSERT_TRUE(probe.read) << path << ": " << probe.error;
        EXPECT_EQ(probe.video["codec_name"], "rawvideo");
        EXPECT_EQ(probe.video["width"], "320");
        EXPECT_EQ(probe.video["height"], "240");
        EXPECT_EQ(probe.video["r_frame_rate"], "25/1");
        ExpectPicturesOf(capture, std::stod(probe.video["nb_frames"]), 25, path);
        EXPECT_EQ(probe.audio["codec_name"], "pcm_s16le");
        EXPECT_EQ(probe.audio["sample_rate"], "44100");
        EXPECT_EQ(probe.audio["channels"], "2");
    }
    EXPECT_EQ(LastError().first, 0) << "a clean capture leaves no error";
}

TEST_F(CaptureControlTest, AppliedSettingsChangeWhatIsCaptured)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    UseTable(kTable);
    Create();
    ASSERT_HRESULT(S_OK, control_->DetectDevices(7));
    ASSERT_HRESULT(S_OK, control_->StartDevice());
    control_->put_deviceOutputNum(1);
    auto audio = Interface<IAudioCaptureSettings>(QivControlAudioSettings);
    ASSERT_TRUE(audio);
    audio->put_sampleRate(22050);
    audio->put_channels(1);
    EXPECT_HRESULT(E_INVALIDARG, audio->put_channels(3));
    Com::TakeErrorDescription();
    ASSERT_HRESULT(S_OK, control_->ApplyDeviceSettings());
    EXPECT_EQ(Long(&ICVideoDxCapture4::get_deviceSelectedOutput), 1);

    std::string path = (scratch_.Path() / "applied.avi").string();
    SetFile(path);
    CaptureFor(600ms, QivCaptureModeCapture, 0, 30);
    Probe probe = ProbeFile(path);
    ASSERT_TRUE(probe.read) << probe.error;
    EXPECT_EQ(probe.video["width"], "640");
    EXPECT_EQ(probe.video["r_frame_rate"], "30/1");
    EXPECT_EQ(probe.audio["sample_rate"], "22050");
    EXPECT_EQ(probe.audio["channels"], "1");

    // Settings cannot change while a capture runs.
    SetFile((scratch_.Path() / "busy.avi").string());
    ASSERT_HRESULT(S_OK, control_->StartCapture(QivCaptureModeCapture));
    control_->put_deviceOutputNum(0);
    EXPECT_HRESULT(E_UNEXPECTED, control_->ApplyDeviceSettings());
    EXPECT_EQ(Com::TakeErrorDescription(), u"Stop the capture before changing the device settings.");
    EXPECT_HRESULT(S_OK, control_->StopCapture());
}

// A camera whose sound comes from the sound back end: its capture devices are the inputs to
// choose from, and what the chosen one records goes into the file beside the pictures.
TEST_F(CaptureControlTest, ACameraRecordsTheChosenSoundDeviceOfTheBackEnd)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    UseTable("device Web Cam\n  output I420 320x240 25\n  audio sound\n");
    Create();
    ASSERT_HRESULT(S_OK, control_->DetectDevices(7));
    ASSERT_HRESULT(S_OK, control_->StartDevice());
    EXPECT_EQ(Long(&ICVideoDxCapture4::get_audioInputMode), 1) << "the inputs can be listed and chosen";
    auto audio = Interface<IAudioCaptureSettings>(QivControlAudioSettings);
    ASSERT_TRUE(audio);
    LONG count = 0;
    audio->get_devInputCount(&count);
    LONG mic = -1;
    for (LONG i = 0; i < count; ++i) {
        audio->put_devInputNum(i);
        Com::Bstr name;
        audio->get_devInputName(name.Out());
        std::u16string text = name.Str();
        if (text.find(u"monitor") == std::u16string::npos && text.find(u"Monitor") == std::u16string::npos) {
            mic = i;
        }
    }
    ASSERT_GE(mic, 0) << "the fake back end's microphone is listed";
    ASSERT_HRESULT(S_OK, audio->put_devInputNum(mic));
    ASSERT_HRESULT(S_OK, control_->ApplyDeviceSettings());
    LONG selected = -1;
    audio->get_devSelectedNum(&selected);
    EXPECT_EQ(selected, mic);

    // A loud square wave for the microphone to record: twenty seconds of it, so the capture
    // records it also when a busy machine starts the capture late.
    std::vector<int16_t> sound(44100 * 2 * 20);
    for (size_t i = 0; i < sound.size(); ++i) {
        sound[i] = (i / 200) % 2 ? 12000 : -12000;
    }
    Sound::Fake::Feed("fake-mic", reinterpret_cast<const uint8_t*>(sound.data()), sound.size() * 2);
    std::string path = (scratch_.Path() / "sound.avi").string();
    SetFile(path);
    CaptureFor(1000ms);
    Probe probe = ProbeFile(path);
    ASSERT_TRUE(probe.read) << probe.error;
    EXPECT_EQ(probe.audio["codec_name"], "pcm_s16le");
    EXPECT_EQ(probe.audio["sample_rate"], "44100");
    EXPECT_EQ(probe.audio["channels"], "2");
    auto level = TestSupport::RunTool(
        {"ffmpeg", "-v", "info", "-i", path, "-map", "0:a", "-af", "volumedetect", "-f", "null", "-"});
    ASSERT_EQ(level.exitCode, 0) << level.err;
    EXPECT_NE(level.err.find("max_volume: -8"), std::string::npos)
        << "the fed wave is in the file: " << level.err;
}

// Not as delivered: the pictures and the sound encoded with the file type's own coders, also
// deinterlaced first ("UseDeinterlace"), with a picture for each picture the device delivered.
TEST_F(CaptureControlTest, EncodesWhileCapturingWhenNotNative)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    UseTable(kTable);
    Create();
    ASSERT_HRESULT(S_OK, control_->DetectDevices(7));
    ASSERT_HRESULT(S_OK, control_->StartDevice());
    ASSERT_HRESULT(S_OK, control_->put_captureFormatNative(VARIANT_FALSE));
    for (bool deinterlace : {false, true}) {
        SCOPED_TRACE(deinterlace ? "deinterlaced" : "as it comes");
        VARIANT flag;
        VariantInit(&flag);
        flag.vt = VT_BOOL;
        flag.boolVal = deinterlace ? VARIANT_TRUE : VARIANT_FALSE;
        const Com::Bstr option(u"UseDeinterlace");
        ASSERT_HRESULT(S_OK, control_->SetAdditionalParam(option.Get(), flag));
        std::string path = (scratch_.Path() / (deinterlace ? "deinterlaced.mpg" : "encoded.mpg")).string();
        SetFile(path);
        const Capture capture = CaptureFor(1500ms);
        Probe probe = ProbeFile(path);
        ASSERT_TRUE(probe.read) << probe.error;
        EXPECT_EQ(probe.video["codec_name"], "mpeg1video");
        EXPECT_EQ(probe.video["width"], "320");
        EXPECT_EQ(probe.video["height"], "240");
        EXPECT_EQ(probe.video["r_frame_rate"], "25/1");
        EXPECT_EQ(probe.audio["codec_name"], "mp2");
        EXPECT_EQ(probe.audio["sample_rate"], "44100");
        auto count =
            TestSupport::RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                  "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", path});
        ASSERT_EQ(count.exitCode, 0) << count.err;
        ExpectPicturesOf(capture, std::stod(count.out), 25, path);
    }
}

TEST_F(CaptureControlTest, CapturesThatCannotBeWrittenFailWithTheirReason)
{
    UseTable(kTable);
    Create();
    ASSERT_HRESULT(S_OK, control_->DetectDevices(7));
    ASSERT_HRESULT(S_OK, control_->StartDevice());
    struct Case
    {
        std::string file;
        bool native;
        const char16_t* text;
    };
    const Case cases[] = {
        {"", true, u"No capture file name is set."},
        {(scratch_.Path() / "missing" / "x.avi").string(), true, u"cannot be written"},
        {(scratch_.Path() / "x.wav").string(), false, u"has no video coder for wav files"},
    };
    for (const Case& c : cases) {
        SetFile(c.file);
        control_->put_captureFormatNative(c.native ? VARIANT_TRUE : VARIANT_FALSE);
        EXPECT_HRESULT(E_FAIL, control_->StartCapture(QivCaptureModeCapture)) << c.file;
        std::u16string text = Com::TakeErrorDescription();
        EXPECT_NE(text.find(c.text), std::u16string::npos) << c.file;
        EXPECT_EQ(LastError().second, text);
        EXPECT_EQ(Long(&ICVideoDxCapture4::get_captureMode), 0);
    }
}

TEST_F(CaptureControlTest, ASnapshotOfThePreviewComesThroughThePlayerCore)
{
    UseTable(kTable);
    Create();
    ASSERT_HRESULT(S_OK, control_->DetectDevices(7));
    ASSERT_HRESULT(S_OK, control_->StartDevice());
    auto core = Interface<IVideoPlayerCore>(QivControlPlayerCore);
    ASSERT_TRUE(core);
    ASSERT_HRESULT(S_OK, control_->StartCapture(QivCaptureModePreview));
    ASSERT_HRESULT(S_OK, core->SnapShot(0, 0));
    const Com::Bstr name(u"GetSnapShot");
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            Com::Variant v;
            if (FAILED(core->GetAdditionalParam(name.Get(), &v)) || v.vt != VT_UNKNOWN || !v.punkVal) {
                return false;
            }
            frame = Com::ComPtr<IUnknown>(v.punkVal).As<IQivUncompressedVideoFrame>();
            return true;
        },
        30000ms));
    ASSERT_TRUE(frame);
    LONG w = 0, h = 0, cs = 0;
    frame->get_Width(&w);
    frame->get_Height(&h);
    frame->get_ColorSpace(&cs);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    EXPECT_EQ(cs, QivColorSpaceBGRA);

    // Mute reads back; the receiver and the buffer are there.
    ASSERT_HRESULT(S_OK, core->put_AudioMute(1));
    LONG mute = 0;
    core->get_AudioMute(&mute);
    EXPECT_EQ(mute, 1);
    EXPECT_TRUE(Interface<IQivVideoReceiver>(QivControlVideoReceiver));
    auto buffer = Interface<IQivDeferredBuffer>(QivControlDeferredBuffer);
    ASSERT_TRUE(buffer);
    Com::ComPtr<IUnknown> format;
    buffer->get_videoFormat(format.Put());
    EXPECT_TRUE(format.As<IQivVideoFormat>()) << "the buffer carries the output's format";
    EXPECT_TRUE(Interface<IVideoFile3>(QivControlVideoFile)) << "the video-file component's object";
    EXPECT_FALSE(Interface<IUnknown>(99));
}

// The component's own log: a line for each start, capture and stop while it is on.
TEST_F(CaptureControlTest, WritesItsLogIntoTheLogFolderWhileItIsOn)
{
    UseTable(kTable);
    Create();
    const Com::Bstr folder(Platform::Utf8ToUtf16(scratch_.Path().string()));
    ASSERT_HRESULT(S_OK, control_->put_logFolder(folder.Get()));
    ASSERT_HRESULT(S_OK, control_->put_logFileEnabled(VARIANT_TRUE));
    ASSERT_HRESULT(S_OK, control_->DetectDevices(7));
    ASSERT_HRESULT(S_OK, control_->StartDevice());
    SetFile((scratch_.Path() / "logged.avi").string());
    CaptureFor(100ms);
    ASSERT_HRESULT(S_OK, control_->put_logFileEnabled(VARIANT_FALSE));
    ASSERT_HRESULT(S_OK, control_->StopDevice());
    std::ifstream log(scratch_.Path() / "QivDxGrab4.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    for (const char* line :
         {"DetectDevices: 4 device(s)", "StartDevice: USB Cam", "Capture to ", "Capture stopped"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    }
    EXPECT_EQ(text.find("StopDevice"), std::string::npos) << "nothing is written once the log is off";
}

// The same capture on the machine's first V4L2 camera, where it has one.
TEST_F(CaptureControlTest, CapturesARealV4L2DeviceWhereTheMachineHasOne)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    unsetenv("ORBELLE_CAPTURE_DEVICES");
    Create();
    ASSERT_HRESULT(S_OK, control_->DetectDevices(QivDeviceWebCam | QivDeviceAVInput));
    LONG count = Long(&ICVideoDxCapture4::get_deviceCount);
    LONG real = -1;
    for (LONG i = 0; i < count && real < 0; ++i) {
        control_->put_deviceNum(i);
        if (Text(&ICVideoDxCapture4::get_deviceName) != u"Virtual Camera (test picture and tone)") {
            real = i;
        }
    }
    if (real < 0) {
        GTEST_SKIP()
            << "This machine has no V4L2 capture device (no /dev/video* node that captures; the "
               "kernel here offers no v4l2loopback): the capture path ran on the virtual device only.";
    }
    ASSERT_HRESULT(S_OK, control_->put_deviceNum(real));
    ASSERT_HRESULT(S_OK, control_->StartDevice()) << std::string(lastText_.begin(), lastText_.end());
    Com::ComPtr<IUnknown> object;
    control_->get_deviceOutputQivVideoFormat(object.Put());
    auto format = object.As<IQivVideoFormat>();
    ASSERT_TRUE(format);
    LONG w = 0, h = 0;
    format->get_Width(&w);
    format->get_Height(&h);
    double rate = 0;
    format->get_FrameRate(&rate);
    std::string path = (scratch_.Path() / "camera.avi").string();
    SetFile(path);
    const auto before = std::chrono::steady_clock::now();
    CaptureFor(2000ms, QivCaptureModeCapture, 0, rate > 0 ? rate : 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count();
    Probe probe = ProbeFile(path);
    ASSERT_TRUE(probe.read) << probe.error;
    EXPECT_EQ(probe.video["width"], std::to_string(w));
    EXPECT_EQ(probe.video["height"], std::to_string(h));
    auto frames =
        TestSupport::RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                              "-show_entries", "stream=nb_read_frames,r_frame_rate", "-of", "csv=p=0", path});
    EXPECT_EQ(frames.exitCode, 0) << frames.err;
    EXPECT_GT(seconds, 1.9);
}

// The fake device seam: the device leaves the table while it captures. The capture ends with
// the error -3 and the removal event, and the file holds what was captured.
TEST_F(CaptureControlTest, ADeviceRemovedDuringCaptureEndsWithTheErrorAndAPlayableFile)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    UseTable("device Fake Cam\n  output I420 320x240 25\ndevice Other Cam\n");
    Create();
    ASSERT_HRESULT(S_OK, control_->DetectDevices(7));
    ASSERT_HRESULT(S_OK, control_->StartDevice());
    std::string path = (scratch_.Path() / "removed.avi").string();
    SetFile(path);
    const auto starting = std::chrono::steady_clock::now();
    ASSERT_HRESULT(S_OK, control_->StartCapture(QivCaptureModeCapture | QivCaptureModePreview));
    // A second of pictures by the capture's own count, however late a busy machine delivers them.
    std::this_thread::sleep_for(1000ms);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return CapturedPictures() >= 25; }, 60s));
    RewriteTable("device Other Cam\n");

    ASSERT_TRUE(TestSupport::WaitFor([&] { return removed_ == 0; }, 30000ms)) << "OnDeviceRemoved(0)";
    const double removedAfter =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - starting).count();
    std::pair<LONG, std::u16string> error;
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            error = LastError();
            return error.first != 0;
        },
        30000ms));
    EXPECT_EQ(error.first, QivErrorDeviceNotResponding);
    EXPECT_EQ(error.second, u"The capture device was removed.");
    EXPECT_EQ(Long(&ICVideoDxCapture4::get_captureMode), 0);
    VARIANT_BOOL started = VARIANT_TRUE;
    control_->get_deviceStarted(&started);
    EXPECT_EQ(started, VARIANT_FALSE);

    Probe probe = ProbeFile(path);
    ASSERT_TRUE(probe.read) << probe.error;
    // At least the second waited for, and no more than the time until the removal was seen.
    double seconds = std::stod(probe.video["nb_frames"]) / 25.0;
    EXPECT_GT(seconds, 0.8);
    EXPECT_LE(seconds, removedAfter + 1.0 / 25 + 1e-6);
    auto decode = TestSupport::RunTool({"ffmpeg", "-v", "error", "-i", path, "-f", "null", "-"});
    EXPECT_EQ(decode.exitCode, 0) << decode.err;
    EXPECT_TRUE(decode.err.empty()) << decode.err;

    // Starting it again says it is gone; the device that stays can be used.
    EXPECT_TRUE(FAILED(control_->StartDevice()));
    Com::TakeErrorDescription();
    EXPECT_EQ(LastError().first, QivErrorDeviceNotResponding);
    EXPECT_EQ(control_->StopCapture(), S_OK);
    ASSERT_HRESULT(S_OK, control_->put_deviceNum(1));
    EXPECT_HRESULT(S_OK, control_->StartDevice());

    // A device plugged in is announced after the list it came to.
    RewriteTable("device Other Cam\ndevice New Cam\n");
    EXPECT_TRUE(TestSupport::WaitFor([&] { return arrived_ == 2; }, 30000ms)) << "OnDeviceArrived(2)";
}

// MPEG-2 pictures of 3840x2160 encoded while every core is busy: whatever the capture could not
// take before the stop is counted as dropped, so the pictures in the file and the dropped ones
// together are the pictures of the capture's time.
TEST_F(CaptureControlTest, EveryPictureLostUnderLoadIsCountedAsDropped)
{
    ORBELLE_REQUIRE_TOOL("ffprobe");
    UseTable("device Big Cam\n  output I420 3840x2160 25\n  audio none\n");
    Create();
    ASSERT_HRESULT(S_OK, control_->DetectDevices(7));
    ASSERT_HRESULT(S_OK, control_->StartDevice());
    ASSERT_HRESULT(S_OK, control_->put_captureFormatNative(VARIANT_FALSE));
    auto file = Interface<IVideoFile3>(QivControlVideoFile);
    ASSERT_TRUE(file);
    ASSERT_HRESULT(S_OK, file->put_VideoFileType(2));
    auto writer = file.As<IVideoFile3Writer>();
    ASSERT_TRUE(writer);
    Com::ComPtr<IUnknown> video, copy;
    ASSERT_HRESULT(S_OK, file->get_availableVideoFormat(0, video.Put()));
    ASSERT_HRESULT(S_OK, video.As<IQivMediaFormat>()->CreateDuplicate(copy.Put()));
    copy.As<IQivVideoFormat>()->put_Width(3840);
    copy.As<IQivVideoFormat>()->put_Height(2160);
    copy.As<IQivVideoFormat>()->put_FrameRate(25);
    copy.As<IQivVideoFormat>()->put_fccHandler(LONG(Platform::FourCC("MPG2")));
    ASSERT_HRESULT(S_OK, writer->put_videoFormat(copy.Get()));
    const std::string path = (scratch_.Path() / "loaded.mpg").string();
    SetFile(path);
    double inner = 0, outer = 0;
    {
        TestSupport::CpuHog hog;
        const auto beforeStart = std::chrono::steady_clock::now();
        ASSERT_HRESULT(S_OK, control_->StartCapture(QivCaptureModeCapture));
        const auto afterStart = std::chrono::steady_clock::now();
        const auto end = afterStart + 4s;
        ASSERT_TRUE(TestSupport::WaitFor([&] { return std::chrono::steady_clock::now() >= end; }, 30s));
        const auto beforeStop = std::chrono::steady_clock::now();
        EXPECT_HRESULT(S_OK, control_->StopCapture());
        const auto afterStop = std::chrono::steady_clock::now();
        inner = std::chrono::duration<double>(beforeStop - afterStart).count();
        outer = std::chrono::duration<double>(afterStop - beforeStart).count();
    }
    const LONG taken = CapturedPictures();
    const LONG dropped = DroppedPackets();
    auto count =
        TestSupport::RunTool({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                              "-show_entries", "stream=codec_name,nb_read_frames", "-of", "csv=p=0", path});
    ASSERT_EQ(count.exitCode, 0) << count.err;
    EXPECT_EQ(count.out.substr(0, count.out.find(',')), "mpeg2video");
    const int inFile = std::atoi(count.out.c_str() + count.out.find(',') + 1);
    EXPECT_EQ(inFile, taken) << "every picture taken is in the file";
    EXPECT_GE(taken + dropped, LONG(std::floor(inner * 25)) - 1)
        << taken << " taken and " << dropped << " dropped in " << inner << " to " << outer << " s";
    EXPECT_LE(taken + dropped, LONG(std::ceil(outer * 25)) + 1)
        << taken << " taken and " << dropped << " dropped in " << inner << " to " << outer << " s";
    control_->StopDevice();
}

} // namespace
