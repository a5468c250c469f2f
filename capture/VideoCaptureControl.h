#pragma once

// The capture engine's thin layer over the capture control: its last error as a CaptureError,
// waits while it works, the device and output lists, the audio capture device of a camera or AV
// input, and a frame or the duration of a video file. On the thread that calls them (normally
// the user-interface thread); the waits poll every 20 ms. Failing component calls raise the
// wrappers' EOleSysError; device errors met while waiting raise CaptureError.

#include "capture/VideoCaptureBase.h"

#include "suite/QivClipPlayer/TCQivVideoFileSource.h"
#include "suite/QivDxGrab4/TCVideoDxCapture4.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <vector>

namespace Qiv_VideoCapture {

// Code 0 and an empty text when there is no error or no control. Takes no lock.
void GetLastDeviceError(TCVideoDxCapture4* control, int32_t& code, UnicodeString& text);
// Waits while `operation` is not 0, raising a device error met meanwhile; limit in milliseconds
// (0: no limit; reaching it is no error). True when the control is idle at the end. Stops early
// when the application is terminating.
bool WaitWhileBusy(TCVideoDxCapture4* control, int32_t limit);
// Waits (at most about 40 s) while the control is busy and its capture mode is not `wanted`;
// callers go on whatever the outcome.
void WaitForCaptureMode(TCVideoDxCapture4* control, int32_t wanted);
// Stops, releases and detects all devices again, under the engine lock.
void ResetDevices(TCVideoDxCapture4* control);
// ResetDevices, then appends the devices in the control's order (the list is not cleared).
int32_t RefreshDeviceList(TCVideoDxCapture4* control, std::vector<CaptureDevice>& list);
// The format of output `index` (which it selects), or null past the last output.
Com::ComPtr<IQivVideoFormat> GetDeviceOutputFormat(TCVideoDxCapture4* control, int32_t index);
// Starts the device when it is not started, appends one entry per output in output order and
// selects the control's current output again.
void ReadDeviceOutputFormats(TCVideoDxCapture4* control, std::vector<CodecParam>& list);
// The sound side of a web camera or AV input; null for other devices.
Com::ComPtr<IAudioCaptureSettings> GetAudioCaptureDevice(TCVideoDxCapture4* control);

} // namespace Qiv_VideoCapture

// The picture the source reads next as a new bitmap (the caller owns it), or null.
TBitmap* ReadVideoFileFrame(TCQivVideoFileSource* source);
// The video duration the video-file source reports for the file (0 when it cannot open it).
double GetVideoFileDuration(const UnicodeString& path);
