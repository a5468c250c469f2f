#include "capture/TCaptureExecuteThread.h"

#include "capture/VideoCaptureBase.h"
#include "capture/VideoCaptureControl.h"

#include "platform/com/ComRuntime.h"
#include "platform/win/WinKernel.h"

TCaptureExecuteThread::TCaptureExecuteThread(bool CreateSuspended, TCVideoDxCapture4* Control)
    : TThread(CreateSuspended), control_(Control)
{
}

void TCaptureExecuteThread::Execute()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    struct ComScope
    {
        ~ComScope() { CoUninitialize(); }
    } comScope;
    if (!control_) {
        return;
    }
    int32_t reportedCode = 0;
    UnicodeString reportedText;
    while (!Terminated()) {
        ErrorCode = 0;
        {
            Qiv_VideoCapture::CaptureWaitHolder hold(Qiv_VideoCapture::EngineLock());
            Qiv_VideoCapture::GetLastDeviceError(control_, ErrorCode, ErrorText);
        }
        ++polls_;
        if (ErrorCode == 0) {
            reportedCode = 0;
            reportedText = UnicodeString();
        } else if (ErrorCode != reportedCode || ErrorText != reportedText) {
            reportedCode = ErrorCode;
            reportedText = ErrorText;
            if (OnError) {
                Synchronize([this] { OnError(); });
            }
        }
        Sleep(20);
    }
}
