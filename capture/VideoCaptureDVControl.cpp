#include "capture/VideoCaptureDVControl.h"

#include "capture/XUQivUseful.h"

#include "suite/QivDxGrab4/QivDxGrab4.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/com/OleAuto.h"

namespace Qiv_VideoCapture {

namespace {

void Log(const UnicodeString& text)
{
    if (XUQivUseful) {
        XUQivUseful->AddLog(text);
    }
}

} // namespace

VideoCaptureDVControl::VideoCaptureDVControl() : timer_(std::make_unique<TTimer>(nullptr))
{
    timer_->SetEnabled(false);
    timer_->SetInterval(200);
    timer_->SetOnTimer([this](TObject* Sender) { PollTimer(Sender); });
}

VideoCaptureDVControl::~VideoCaptureDVControl()
{
    timer_->SetEnabled(false);
    dv_ = nullptr;
}

void VideoCaptureDVControl::SetCaptureControl(TCVideoDxCapture4* control)
{
    control_ = control;
    if (dv_) {
        timer_->SetEnabled(false);
        dv_ = nullptr;
    }
    if (!control || control->deviceType() != QivDeviceDV) {
        return;
    }
    Com::ComPtr<IUnknown> object = control->GetControlInterface(QivControlDV);
    dv_ = object ? object.As<IQivCoreCaptureDV>() : nullptr;
    if (!dv_) {
        throw Exception(u"Couldn't create DXCAPTURECONTROL_DEVICE_DVCAM");
    }
    if (IsCassetteMode()) {
        lastStatus_ = 0;
        lastHour_ = lastMinute_ = lastSecond_ = 0;
        PlayStartedByCapture = false;
        timer_->SetEnabled(true);
    }
}

int32_t VideoCaptureDVControl::GetStatus()
{
    if (!dv_) {
        return 0;
    }
    LONG status = 0;
    OLE_CHECK(dv_->get_status(&status));
    return status;
}

bool VideoCaptureDVControl::IsCassetteMode()
{
    if (!dv_) {
        return false;
    }
    Com::Variant value;
    const HRESULT hr = dv_->GetAdditionalParam(Com::Bstr(u"CassetteMode").Get(), &value);
    OLE_CHECK(hr);
    Com::Variant asLong;
    return SUCCEEDED(VariantChangeType(&asLong, &value, 0, VT_I4)) && asLong.lVal != 0;
}

bool VideoCaptureDVControl::CanSetStatus(int32_t code)
{
    if (!dv_ || code == lastStatus_ || !IsCassetteMode()) {
        return false;
    }
    if (lastStatus_ == 0) {
        return true;
    }
    switch (code) {
    case 1:
    case 2:
    case 4:
    case 5:
        return true;
    case 3:
        return lastStatus_ == 1;
    case 8:
    case 9:
        return lastStatus_ == 3;
    default:
        return false;
    }
}

void VideoCaptureDVControl::DVCamSetStatus(int32_t code)
{
    switch (code) {
    case 1:
        if (dv_) {
            OLE_CHECK(dv_->Play());
        }
        break;
    case 2:
        Log(u"\tVideoCaptureDVControl::DVCamSetStatus - DVCamStop()");
        DVCamStop();
        break;
    case 3:
        if (dv_) {
            OLE_CHECK(dv_->Pause());
        }
        break;
    case 4:
        if (dv_) {
            if (GetStatus() == 2) {
                OLE_CHECK(dv_->ForwardFastest());
            } else {
                OLE_CHECK(dv_->Forward());
            }
        }
        break;
    case 5:
        if (dv_) {
            if (GetStatus() == 2) {
                OLE_CHECK(dv_->RewindFastest());
            } else {
                OLE_CHECK(dv_->Rewind());
            }
        }
        break;
    case 8:
        if (dv_) {
            OLE_CHECK(dv_->StepForward());
        }
        break;
    case 9:
        if (dv_) {
            OLE_CHECK(dv_->StepRewind());
        }
        break;
    default:
        break;
    }
}

void VideoCaptureDVControl::DVCamPlay()
{
    if (dv_) {
        OLE_CHECK(dv_->Play());
    }
}

void VideoCaptureDVControl::DVCamStop()
{
    if (dv_) {
        Log(u"\t\tVideoCaptureDVControl::DVCamStop - DVControl::Stop()");
        OLE_CHECK(dv_->Stop());
    }
}

void VideoCaptureDVControl::PollTimer(TObject*)
{
    try {
        Tick();
    } catch (...) {
        // A failed read or a handler's exception costs this tick only; the next one runs.
    }
}

void VideoCaptureDVControl::Tick()
{
    if (!dv_) {
        return;
    }
    const int32_t status = GetStatus();
    if (status != lastStatus_) {
        lastStatus_ = status;
        if (OnStatusChange) {
            OnStatusChange(status);
        }
    }
    if (!OnTimeCode && !OnFirstTimeCode) {
        return;
    }
    ULONG hour = 0, minute = 0, second = 0;
    OLE_CHECK(dv_->get_hour(&hour));
    OLE_CHECK(dv_->get_minute(&minute));
    OLE_CHECK(dv_->get_second(&second));
    if (hour == lastHour_ && minute == lastMinute_ && second == lastSecond_) {
        return;
    }
    lastHour_ = hour;
    lastMinute_ = minute;
    lastSecond_ = second;
    if (OnFirstTimeCode && PlayStartedByCapture && FirstTimeCodePending) {
        FirstTimeCodePending = false;
        OnFirstTimeCode();
    }
    if (OnTimeCode) {
        OnTimeCode(hour, minute, second);
    }
}

} // namespace Qiv_VideoCapture
