#include "capture/VideoCaptureControl.h"

#include "foundation/MediaFrameHelpers.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinKernel.h"

#include <memory>

namespace Qiv_VideoCapture {

namespace {

constexpr int32_t PollMilliseconds = 20;
constexpr int32_t LongWait = 40000;

void RaisePendingError(TCVideoDxCapture4* control)
{
    int32_t code = 0;
    UnicodeString text;
    GetLastDeviceError(control, code, text);
    if (code != 0) {
        RaiseDeviceError(code, text);
    }
}

} // namespace

void GetLastDeviceError(TCVideoDxCapture4* control, int32_t& code, UnicodeString& text)
{
    code = 0;
    text = UnicodeString();
    if (!control) {
        return;
    }
    int value = 0;
    control->GetLastError(value, text);
    code = value;
}

bool WaitWhileBusy(TCVideoDxCapture4* control, int32_t limit)
{
    int32_t operation = control->operation();
    int32_t passes = 0;
    while (operation != 0 && !(Application && Application->Terminated())) {
        RaisePendingError(control);
        operation = control->operation();
        ++passes;
        Sleep(PollMilliseconds);
        if (limit != 0 && int64_t(passes) * PollMilliseconds > limit) {
            break;
        }
    }
    return operation == 0;
}

void WaitForCaptureMode(TCVideoDxCapture4* control, int32_t wanted)
{
    int32_t operation = control ? control->operation() : 0;
    int32_t passes = 0;
    while (operation != 0) {
        RaisePendingError(control);
        operation = control->operation();
        const int32_t mode = control->captureMode();
        Sleep(PollMilliseconds);
        ++passes;
        if (int64_t(passes) * PollMilliseconds > LongWait || mode == wanted) {
            break;
        }
    }
}

void ResetDevices(TCVideoDxCapture4* control)
{
    CaptureWaitHolder hold(EngineLock());
    control->StopCapture();
    WaitWhileBusy(control, LongWait);
    control->StopDevice();
    WaitWhileBusy(control, LongWait);
    control->ReleaseDevices();
    control->DetectDevices(QivDeviceDV | QivDeviceWebCam | QivDeviceAVInput);
    WaitWhileBusy(control, LongWait);
}

int32_t RefreshDeviceList(TCVideoDxCapture4* control, std::vector<CaptureDevice>& list)
{
    ResetDevices(control);
    const int32_t count = control->deviceCount();
    for (int32_t i = 0; i < count; ++i) {
        control->set_deviceNum(i);
        const UnicodeString name = control->deviceName();
        list.emplace_back(control->deviceType(), name);
    }
    return count;
}

Com::ComPtr<IQivVideoFormat> GetDeviceOutputFormat(TCVideoDxCapture4* control, int32_t index)
{
    if (index >= control->deviceOutputCount()) {
        return nullptr;
    }
    control->set_deviceOutputNum(index);
    Com::ComPtr<IUnknown> format = control->get_deviceOutputQivVideoFormat();
    return format ? format.As<IQivVideoFormat>() : nullptr;
}

void ReadDeviceOutputFormats(TCVideoDxCapture4* control, std::vector<CodecParam>& list)
{
    if (!control->deviceStarted()) {
        CaptureWaitHolder hold(EngineLock());
        control->StartDevice();
        WaitWhileBusy(control, LongWait);
    }
    const int32_t count = control->deviceOutputCount();
    for (int32_t i = 0; i < count; ++i) {
        Com::ComPtr<IQivVideoFormat> format = GetDeviceOutputFormat(control, i);
        if (!format) {
            throw Exception(u"[VideoCaptureParameters] IQivVideoFormat is not found.");
        }
        LONG colorSpace = 0, internalType = 0, fcc = 0, bitrate = 0, height = 0, width = 0;
        Com::Bstr codecName;
        double frameRate = 0;
        OLE_CHECK(format->get_ColorSpace(&colorSpace));
        OLE_CHECK(format->get_CodecName(codecName.Out()));
        const UnicodeString codec(codecName.View());
        OLE_CHECK(format->get_InternalCodecType(&internalType));
        OLE_CHECK(format->get_fccHandler(&fcc));
        CodecParam entry(control->deviceOutputName(), uint32_t(fcc), internalType, codec, colorSpace);
        OLE_CHECK(format->get_Bitrate(&bitrate));
        OLE_CHECK(format->get_FrameRate(&frameRate));
        OLE_CHECK(format->get_Height(&height));
        OLE_CHECK(format->get_Width(&width));
        entry.Bitrate = bitrate;
        entry.FrameRate = frameRate;
        entry.Height = height;
        entry.Width = width;
        entry.OutputIndex = i;
        list.push_back(entry);
    }
    control->set_deviceOutputNum(control->deviceSelectedOutput());
}

Com::ComPtr<IAudioCaptureSettings> GetAudioCaptureDevice(TCVideoDxCapture4* control)
{
    const int32_t type = control->deviceType();
    if (type != QivDeviceWebCam && type != QivDeviceAVInput) {
        return nullptr;
    }
    Com::ComPtr<IUnknown> object = control->GetControlInterface(QivControlAudioSettings);
    Com::ComPtr<IAudioCaptureSettings> settings = object ? object.As<IAudioCaptureSettings>() : nullptr;
    if (!settings) {
        throw Exception(u"AVINPUT::IQivCoreCaptureAudioDevice is not registered!");
    }
    return settings;
}

} // namespace Qiv_VideoCapture

TBitmap* ReadVideoFileFrame(TCQivVideoFileSource* source)
{
    IUnknown* frame = nullptr;
    if (FAILED(source->ReadVideo(&frame)) || !frame) {
        return nullptr;
    }
    TBitmap* bitmap = nullptr;
    const bool converted = PX3::VideoDataToBitmap(frame, &bitmap);
    frame->Release();
    return converted ? bitmap : nullptr;
}

double GetVideoFileDuration(const UnicodeString& path)
{
    auto source = std::make_unique<TCQivVideoFileSource>(nullptr);
    source->OpenFile(path);
    return source->videoDuration();
}
