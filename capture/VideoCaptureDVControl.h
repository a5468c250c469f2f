#pragma once

// The tape transport of a DV/HDV camcorder: play, stop, pause, wind and step through the DV
// interface the capture control hands out (id 2), and a 200 ms poll of the transport status and
// time code that reports changes through three events. The timer runs on the user-interface
// thread, so the events do too; no lock is taken.
//
// Status and command codes: 0 unknown, 1 play, 2 stop, 3 pause, 4 forward, 5 rewind, 8 step
// forward, 9 step back.

#include "suite/QivDxGrab4/TCVideoDxCapture4.h"
#include "suite/QivGrabDv/QivGrabDv.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/ExtCtrls.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Qiv_VideoCapture {

class VideoCaptureDVControl
{
public:
    VideoCaptureDVControl();
    virtual ~VideoCaptureDVControl();
    VideoCaptureDVControl(const VideoCaptureDVControl&) = delete;
    VideoCaptureDVControl& operator=(const VideoCaptureDVControl&) = delete;

    // Detaches, then attaches the DV interface when the control's device is a DV/HDV camera
    // (Exception "Couldn't create DXCAPTURECONTROL_DEVICE_DVCAM" when it gives none); polls
    // only in cassette mode.
    void SetCaptureControl(TCVideoDxCapture4* control);
    bool IsConnected() const { return static_cast<bool>(dv_); }
    // A fresh read; 0 without DV interface.
    int32_t GetStatus();
    bool IsCassetteMode();
    // Whether the shell may offer the command now, judged on the last polled status.
    bool CanSetStatus(int32_t code);
    void DVCamSetStatus(int32_t code);
    void DVCamPlay();
    void DVCamStop();

    bool PlayStartedByCapture = false;
    bool FirstTimeCodePending = false;
    std::function<void(int32_t status)> OnStatusChange;
    std::function<void(uint32_t hour, uint32_t minute, uint32_t second)> OnTimeCode;
    std::function<void()> OnFirstTimeCode;

    // Whether the poll timer runs (cassette mode attached).
    bool Polling() const { return timer_->Enabled(); }

private:
    void PollTimer(TObject* Sender);
    void Tick();

    TCVideoDxCapture4* control_ = nullptr;
    Com::ComPtr<IQivCoreCaptureDV> dv_;
    int32_t lastStatus_ = 0;
    uint32_t lastHour_ = 0;
    uint32_t lastMinute_ = 0;
    uint32_t lastSecond_ = 0;
    std::unique_ptr<TTimer> timer_;
};

} // namespace Qiv_VideoCapture
