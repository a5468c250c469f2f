#pragma once

// One take of the screen recorder on the screen grabber component: the checks and the set-up of
// the grabber (free space, the even capture rectangle, the capture profile, the output file,
// sound, click sounds, cursor and click highlights), the start dialog, pausing and resuming with
// the free-space watch (the window's watching timer), stopping, and the end of the take in the recording
// viewer. The main window reaches it through PanecastMainHooks (InstallRecordingHooks fills them); the
// grabber object lives from the first use to the end of the process.

#include "panecast/PanecastMainHooks.h"

#include "components/grabber/Snapwell.h"

#include "platform/com/ComPtr.h"
#include "platform/skin/TspPngImage.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"

#include <cstdint>
#include <functional>
#include <memory>

class TFormQIVPCMain;

// The start result codes of StartCapture.
enum : int
{
    StartRecording = 2,
    StartCancelled = 1,
    StartNoArea = 0,
    StartGrabberFailed = -1,
    StartInitError = -2,
    StartOutputRefused = -3,
    StartFileError = -4,
    StartFormatError = -5,
    StartDiskSpace = -6,
};

// Free bytes that must stay free on the temporary folder's drive to go on with a take of the
// format (0 FLV, 1 AVI with MJPEG, 2 AVI lossless) or to resume it.
int64_t RunningFreeBytesNeeded(int format);
// The marker hot spot of the marker type (5 and 6) at the marker size code; false for others.
bool MarkerHotSpot(int markerType, int markerSize, TPoint& hotSpot);
// A colour stored as 0xBBGGRR as the grabber takes it, 0xRRGGBB.
LONG SwapRedBlue(TColor color);
// The picture's pixels as blue, green, red, alpha bytes, row after row from the top; null for
// no picture.
std::unique_ptr<TMemoryStream> PngToBgraStream(TspPngImage* picture);

// The recording's steps, as the hooks run them.
int StartCapture(TFormQIVPCMain& form);
// The capture button pressed down: StartCapture, and for a code below 2 the button goes up
// and the code's message is shown (none for a cancelled start).
void CbtnCaptureClick(TFormQIVPCMain& form);
void TogglePause(TFormQIVPCMain& form);
bool CapturePaused();
void StopRecording(TFormQIVPCMain& form);
// Ends the take; with the viewer the user saves or discards it, without it it is deleted.
// Returns the viewer's result (0 without the viewer).
int FinishCapture(TFormQIVPCMain& form, bool showViewer);
// A message with an OK button, centred on the selection and over every window; its result.
int ShowAreaMessage(TFormQIVPCMain& form, const UnicodeString& text, int iconKind);
// Ends the take without the viewer and keeps the file; its name, empty when there is none.
UnicodeString CloseTakeKeeping(TFormQIVPCMain& form);

// The grabber of the process (created on first use).
ISnapwell3* Grabber();
// Fills the recording's hooks and the grabber's options hook.
void InstallRecordingHooks(PanecastMainHooks& hooks);

// Seams of the recording: the free bytes available to the user at a folder (the system's query
// by default; a negative answer is a query that failed), the marker picture of the settings dialog's lists by
// size code and type (none by default), and the grabber's creation.
std::function<int64_t(const UnicodeString& root)>& RecordingFreeSpace();
std::function<TspPngImage*(int markerSize, int markerType)>& MarkerPictureSource();
std::function<Com::ComPtr<ISnapwell3>()>& GrabberFactory();
