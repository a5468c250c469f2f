/*
 * Runs a screen recording from the start question to the viewer, and at start-up offers takes that
 * were cut off. StartCapture makes the output file, hands it to the grabber, sets sound and
 * cursor, asks the user and starts. TogglePause then pauses or resumes, and StopRecording is the
 * ending shared by a failed start, FinishCapture and CloseTakeKeeping. They share one process-wide
 * state holding the grabber and pause flag, and the form's FTempFileName, which names the current
 * take. The main window reaches this code through the hooks installed at the end.
 */
#include "panecast/TFormQIVPCMainRecording.h"

#include "panecast/AviRecovery.h"

#include "panecast/CaptureFreeSpace.h"
#include "panecast/SelectionController.h"

#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/Formrecordingviewer.h"
#include "panecast/Messagedialog.h"
#include "panecast/PanecastStartUp.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TFormQIVPCMainTray.h"
#include "panecast/TSettings.h"

#include "foundation/MediaFrameHelpers.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/LongJob.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinDisk.h"
#include "platform/win/WinKernel.h"

#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int64_t MegaByte = 1048576;
constexpr int IconInfo = 0;
constexpr int IconError = 2;
constexpr int IconQuestion = 3;
// The grabber's ids of the mouse buttons.
constexpr LONG LeftDown = WM_LBUTTONDOWN, LeftUp = WM_LBUTTONUP, RightDown = WM_RBUTTONDOWN,
               RightUp = WM_RBUTTONUP;

// What a take keeps between its steps; made on first use and kept for the process, since the
// grabber must outlive every window that records.
struct RecordingState
{
    // Empty until Grabber() first needs it. Because the same object serves later takes, options
    // left from one take stay in force unless the next start sets them again.
    Com::ComPtr<ISnapwell3> grabber;
    // Follows the grabber's RecordPause: changed only after the call has succeeded, and cleared
    // whenever a take starts or stops.
    bool paused = false;
    // The cursor before the hourglass, put back just before grabbing begins or when the attempt
    // fails.
    TCursor savedCursor = crDefault;
    // While a take records: the machine kept awake, and its end told when the window is hidden.
    std::unique_ptr<Platform::LongJob> job;
};

RecordingState& State()
{
    // Allocated and not deleted, so static destruction at process exit does not release the
    // grabber's COM interface. A plain static object would release it at that point.
    static RecordingState* state = new RecordingState;
    return *state;
}

// Options for a message box centred on the area. The centre is packed into 32 bits, y in the high
// word and x in the low: an area from (100, 200) to (500, 600) has its centre at (300, 400) and
// gives 0x0190012C. The casts to 16 bits keep a negative coordinate, as on a monitor left of the
// primary one, from spilling into the other half.
Messagedialog::TMessageOptions DialogAt(const TRect& area, HWND parent)
{
    const int cx = (area.left + area.right) / 2;
    const int cy = (area.top + area.bottom) / 2;
    const uint32_t centre =
        (static_cast<uint32_t>(static_cast<uint16_t>(cy)) << 16) | static_cast<uint16_t>(cx);
    return Messagedialog::TMessageOptions(0, UnicodeString(), true, UnicodeString(), nullptr, false,
                                          UnicodeString(), 0, Messagedialog::teWrap, centre, fsStayOnTop,
                                          parent);
}

// The window's watching timer runs while a take runs and is not paused.
void StartWatch(TFormQIVPCMain& form, bool on)
{
    form.CtmrWatching->SetEnabled(on);
}

// Does nothing for a visible window. The tray hook goes first, so that a window hidden in the tray
// comes back by that route; the second test covers a hook that is not installed or left the window
// hidden.
void ShowMainWindow(TFormQIVPCMain& form)
{
    if (form.Visible()) {
        return;
    }
    if (MainWindowHooks().RestoreFromTray) {
        MainWindowHooks().RestoreFromTray(form);
    }
    if (!form.Visible()) {
        form.SetVisible(true);
    }
}

// The click sound file read twice, once for each id: its whole audio when it opens, else none.
void SetClickSound(ISnapwell3* grabber, const UnicodeString& file, LONG firstId, LONG secondId)
{
    const bool exists = !file.IsEmpty() && FileExists(file);
    // Each id gets a sound object of its own from a fresh reader. Without a readable file the
    // pointer stays null and is still passed on, which replaces a sound set for an earlier take.
    for (LONG id : {firstId, secondId}) {
        Com::ComPtr<IUnknown> sound;
        if (exists) {
            try {
                TCVideoFile3 reader;
                reader.OpenFile(file);
                if (reader.Status() != 0) {
                    sound = reader.ReadAudio(reader.audioDuration());
                }
                reader.CloseFile();
            } catch (const Exception&) {
                // A click sound that cannot be read does not stop the start. The reset also drops
                // audio already read when closing the file is what failed.
                sound.Reset();
            }
        }
        OLE_CHECK(grabber->SetAudioAction(id, sound.Get()));
    }
}

// Turns both ways a grabber call can report failure, a failing HRESULT and a success flag other
// than VARIANT_TRUE, into an exception, so that StartCapture has one path for them.
void CheckBool(HRESULT hr, VARIANT_BOOL success)
{
    OLE_CHECK(hr);
    if (success != VARIANT_TRUE) {
        throw Exception(u"The grabber refused the call.");
    }
}

void SetCursorOptions(ISnapwell3* grabber)
{
    const bool grabCursor = Settings != nullptr && Settings->GrabCursor != 0;
    OLE_CHECK(grabber->put_GrabCursor(grabCursor ? VARIANT_TRUE : VARIANT_FALSE));
    // Without the cursor both highlights are switched off explicitly, since the grabber may still
    // hold them from an earlier take. The return also guarantees that Settings is not null in the
    // rest of the function.
    if (!grabCursor) {
        OLE_CHECK(grabber->put_MouseHighLight(VARIANT_FALSE));
        OLE_CHECK(grabber->put_MouseEventsHighLight(VARIANT_FALSE));
        return;
    }
    OLE_CHECK(grabber->put_MouseHighLight(Settings->HighlightCursor != 0 ? VARIANT_TRUE : VARIANT_FALSE));
    const auto& source = MarkerPictureSource();
    // The marker picture is optional: with no source, no picture or a failed conversion, the
    // grabber's present image is left as it is and the start goes on.
    if (TspPngImage* picture = source ? source(Settings->MarkerSize, Settings->MarkerType) : nullptr) {
        std::unique_ptr<TMemoryStream> pixels = PngToBgraStream(picture);
        Com::ComPtr<IUnknown> frame;
        if (pixels &&
            PX3::ByteArrayToVideoData(static_cast<unsigned char*>(pixels->Memory()), picture->Width(),
                                      picture->Height(), frame.Put(), false) &&
            frame) {
            OLE_CHECK(grabber->put_MouseHighLightImage(frame.Get()));
            frame.Reset();
            TPoint hotSpot;
            // Most marker types have no entry in the table, and for those the hot spot is not
            // touched. It is set only after an image has been accepted.
            if (MarkerHotSpot(Settings->MarkerType, Settings->MarkerSize, hotSpot)) {
                OLE_CHECK(grabber->SetHighLightHotSpot(hotSpot.x, hotSpot.y));
            }
        }
    }
    OLE_CHECK(
        grabber->put_MouseEventsHighLight(Settings->HighlightClicks != 0 ? VARIANT_TRUE : VARIANT_FALSE));
    Com::ComPtr<ISurfaceAnimate> animate;
    OLE_CHECK(grabber->QueryInterface(IID_ISurfaceAnimate, animate.PutVoid()));
    // The stored click types count from 0 and the grabber is given them from 1, so a ClickLeftType
    // of 2 is passed as 3. The colours need their red and blue bytes exchanged first.
    OLE_CHECK(animate->SetOptions(LeftDown, Settings->ClickLeftType + 1,
                                  SwapRedBlue(Settings->ClickLeftColor), -1.0, 0, 0));
    OLE_CHECK(animate->SetOptions(RightDown, Settings->ClickRightType + 1,
                                  SwapRedBlue(Settings->ClickRightColor), -1.0, 0, 0));
}

} // namespace

// A box with OK as its single button, placed over the selection and owned by the main window. The
// button's result is 1.
int ShowAreaMessage(TFormQIVPCMain& form, const UnicodeString& text, int iconKind)
{
    Messagedialog::TMessageButtons buttons(1, &ButtonCaptionOK, 1);
    return ShowMessageDialog(&form, text, iconKind, buttons, DialogAt(form.SelectionRect(), form.Handle()),
                             DefaultDialogCaption)
        .ModalResult;
}

// Hands out a reference to the stored function so that a caller can assign it. It starts empty and
// is passed to CheckCaptureFreeSpace as it stands.
std::function<int64_t(const UnicodeString& root)>& RecordingFreeSpace()
{
    static std::function<int64_t(const UnicodeString&)> query;
    return query;
}

std::function<TspPngImage*(int markerSize, int markerType)>& MarkerPictureSource()
{
    static std::function<TspPngImage*(int, int)> source;
    return source;
}

// Lets another grabber be supplied in place of the registered COM class. It must be assigned
// before the first call of Grabber(), which keeps the object it gets and does not ask again.
std::function<Com::ComPtr<ISnapwell3>()>& GrabberFactory()
{
    static std::function<Com::ComPtr<ISnapwell3>()> factory;
    return factory;
}

// Creates the grabber on first use and returns a pointer that the state still owns, so callers
// must not release it. If creation throws, the state stays empty and the next call tries again.
ISnapwell3* Grabber()
{
    RecordingState& state = State();
    if (!state.grabber) {
        if (GrabberFactory()) {
            state.grabber = GrabberFactory()();
        } else {
            OLE_CHECK(CoCreateInstance(CLSID_CSnapwell3, nullptr, CLSCTX_INPROC_SERVER, IID_ISnapwell3,
                                       state.grabber.PutVoid()));
        }
    }
    return state.grabber.Get();
}

// The free bytes a running take needs: 20 * 1048576 = 20971520 for format 2, and 1048576 for the
// others.
int64_t RunningFreeBytesNeeded(int format)
{
    return format == 2 ? 20 * MegaByte : MegaByte;
}

// Gives the hot spot in pixels for marker types 5 and 6 in sizes 0 to 2: type 5 in size 1 gives
// (9, 6). For anything else it returns false and leaves hotSpot unchanged.
bool MarkerHotSpot(int markerType, int markerSize, TPoint& hotSpot)
{
    static constexpr int spots[2][3][2] = {{{7, 3}, {9, 6}, {12, 7}}, {{5, 3}, {7, 5}, {9, 6}}};
    if ((markerType != 5 && markerType != 6) || markerSize < 0 || markerSize > 2) {
        return false;
    }
    const int* spot = spots[markerType - 5][markerSize];
    hotSpot = TPoint(spot[0], spot[1]);
    return true;
}

// Exchanges the lowest and third bytes, keeps the green one and drops the top byte: 0x123456
// becomes 0x563412. A TColor has red lowest, the grabber is given blue there.
LONG SwapRedBlue(TColor color)
{
    const uint32_t c = static_cast<uint32_t>(color);
    return static_cast<LONG>(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF));
}

// Converts the picture to 32-bit pixels and writes them without gaps, 4 bytes each: 32 by 32
// pixels make 4096 bytes. Null for a missing or empty picture, so the caller must test the result.
std::unique_ptr<TMemoryStream> PngToBgraStream(TspPngImage* picture)
{
    if (picture == nullptr || picture->Empty()) {
        return nullptr;
    }
    TBitmap bitmap;
    bitmap.Assign(picture);
    bitmap.SetPixelFormat(pf32bit);
    auto stream = std::make_unique<TMemoryStream>();
    // Copied row by row through ScanLine, which gives the rows from the top down however the
    // bitmap stores them in memory.
    for (int row = 0; row < bitmap.Height(); ++row) {
        stream->WriteBuffer(bitmap.ScanLine(row), bitmap.Width() * 4);
    }
    // Back to the start, so that a reader of the stream gets the pixels and not its end.
    stream->SetPosition(0);
    return stream;
}

// Makes one attempt to record and returns its result code. The two early returns leave everything
// untouched; after them, every outcome but StartRecording, a cancel included, runs through the
// cleanup at the end.
int StartCapture(TFormQIVPCMain& form)
{
    // 1. An area to record.
    if (form.Selection() == nullptr || form.SelectionRect().IsEmpty()) {
        return StartNoArea;
    }
    // 2. Room on the temporary folder's drive; nothing has been changed yet.
    const UnicodeString tempDir = Settings != nullptr ? Settings->TempDir : UnicodeString();
    if (CheckCaptureFreeSpace(form, tempDir, CaptureFormat(), RecordingFreeSpace()) != 0) {
        return StartDiskSpace;
    }
    // The name of this attempt's take is set when its file is made: a failure before that must
    // not delete an earlier take that was kept under the old name.
    form.FTempFileName = UnicodeString();
    RecordingState& state = State();
    // Set ahead of each step to the failure that step would mean. The handlers below do not change
    // it, so after an exception it tells which step was running; a new step must set its own code
    // first.
    int code = StartInitError;
    // The tray menu is off from the start question until the attempt has ended: until the take
    // runs it shows its idle items, and their "Start Capture" would start a second take inside
    // this one during the question or the wait before the grabber starts.
    std::optional<TrayMenuDetached> trayMenuOff;
    try {
        // 3. The hourglass; the capture button down.
        state.savedCursor = Screen->Cursor();
        Screen->SetCursor(crHourGlass);
        form.CbtnCapture->SetDown(true);
        form.CbtnPause->SetCaption(form.cptPause);
        // 4. The rectangle with even sides, on the desktop.
        TRect r = GrabberRect(form.SelectionRect(), 1.0, Screen->DesktopRect());
        // 5. The capture profile.
        code = StartFormatError;
        if (DataModuleQIVPCCommon == nullptr ||
            DataModuleQIVPCCommon->LoadCaptureProfile(r, CaptureFormat(), Settings ? Settings->Quality : 1) ==
                0) {
            throw Exception(u"The capture profile was not applied.");
        }
        TCVideoFile3& file = DataModuleQIVPCCommon->CvidFile();
        // 6. The output file.
        code = StartFileError;
        // The name is stored before the file is created, so that a file left half made by a
        // failing call is still found and deleted by the cleanup.
        form.FTempFileName = MakeTempFileName(tempDir, VideoFileExtension(CaptureFormat()));
        file.CreateVideoFile(form.FTempFileName);
        // Catches a creation that returned without an exception but left no file on the disk.
        if (!FileExists(form.FTempFileName)) {
            throw Exception(u"The output file was not created.");
        }
        // 7. The grabber takes the file.
        code = StartOutputRefused;
        ISnapwell3* grabber = Grabber();
        VARIANT_BOOL success = VARIANT_FALSE;
        // The call stands in its own statement because C++ does not fix the order in which
        // arguments are evaluated: written inside CheckBool's argument list, success could be
        // copied before SetOutput has filled it.
        const HRESULT taken = grabber->SetOutput(file.DefaultInterface(), &success);
        CheckBool(taken, success);
        // 8. Sound: the device's, or silence under the click sounds alone.
        code = StartInitError;
        const bool grabSound = Settings != nullptr && Settings->GrabSound != 0;
        const bool addClicks = Settings != nullptr && Settings->AddClicks != 0;
        // Click sounds need an audio track even when no device is recorded. With GrabSound off and
        // AddClicks on, the grabber's sound is on but silent; with both off there is no sound at
        // all.
        OLE_CHECK(grabber->put_GrabSound(grabSound || addClicks ? VARIANT_TRUE : VARIANT_FALSE));
        if (grabSound) {
            OLE_CHECK(grabber->put_SilentAudio(VARIANT_FALSE));
            // A negative index means that no device is chosen, and the grabber keeps its present
            // one. The source below follows the same rule.
            if (Settings->AudioDeviceIndex >= 0) {
                OLE_CHECK(grabber->put_SelectDevice(Settings->AudioDeviceIndex));
            }
            if (Settings->AudioSourceIndex >= 0) {
                OLE_CHECK(grabber->put_SelectSource(Settings->AudioSourceIndex));
            }
        } else {
            OLE_CHECK(grabber->put_SilentAudio(VARIANT_TRUE));
        }
        // 9. The click sounds.
        if (addClicks) {
            SetClickSound(grabber, Settings->MouseDown, LeftDown, RightDown);
            SetClickSound(grabber, Settings->MouseUp, LeftUp, RightUp);
        } else {
            // Clears all four actions, since the grabber may still hold the sounds of an earlier
            // take.
            for (LONG id : {LeftDown, RightDown, LeftUp, RightUp}) {
                OLE_CHECK(grabber->SetAudioAction(id, nullptr));
            }
        }
        // 10. The cursor and the clicks.
        SetCursorOptions(grabber);
        // 11. The start dialog.
        form.FCaptureRect = form.SelectionRect();
        const UnicodeString stopKey = Settings ? ShortCutToText(Settings->ShortCutStop) : UnicodeString();
        Messagedialog::TMessageButtons buttons(2, &form.cptStart, 1, &ButtonCaptionCancel, 2);
        trayMenuOff.emplace(form);
        const int answer =
            ShowMessageDialog(&form, SafeFormat(form.msgStartCapture, stopKey, Application->Title()),
                              IconInfo, buttons, DialogAt(form.FCaptureRect, form.Handle()),
                              DefaultDialogCaption)
                .ModalResult;
        // 12. Cancelled.
        if (answer != 1) {
            code = StartCancelled;
        } else {
            // 13. The main window out of the way; the grabber starts.
            code = StartGrabberFailed;
            const TRect window = form.BoundsRect();
            // Tests whether the window overlaps the recorded rectangle. Edges that only touch do
            // not count: a window whose right edge is at 400 stays visible beside an area that
            // begins at 400.
            if (window.left < r.right && r.left < window.right && window.top < r.bottom &&
                r.top < window.bottom) {
                HideWhileRecording(form);
            }
            // The selection is locked for the take, because the grabber is given fixed coordinates
            // and would not follow a moved frame. StopRecording unlocks it.
            form.Selection()->SetMovable(false);
            form.Selection()->SetResizable(false);
            form.Selection()->SetEditVisible(false);
            Screen->SetCursor(state.savedCursor);
            // The frame is set to the evened rectangle, so that it shows what is really recorded.
            form.Selection()->SetBoundsRect(r);
            // Lets the hidden window and the changed selection be processed before grabbing
            // begins; otherwise those messages would wait until after the first pictures.
            Application->ProcessMessages();
            // Scaled to the display's pixels and made even after the scaling: the grabber never
            // gets odd sides.
            const TRect scaled = GrabberRect(r, form.FScaleFactor, Screen->DesktopRect());
            Sleep(200);
            success = VARIANT_FALSE;
            OLE_CHECK(
                grabber->StartCaptureVideo2(scaled.left, scaled.top, scaled.right, scaled.bottom, &success));
            if (success == VARIANT_TRUE) {
                // The code changes before the job is created, so a failure in creating the job
                // still leaves the take treated as running. When success is not VARIANT_TRUE,
                // StartGrabberFailed stands.
                code = StartRecording;
                State().job = std::make_unique<Platform::LongJob>(u"Panecast", u"Recording the screen");
            }
        }
    } catch (const Exception&) {
        // The step's code stands.
    } catch (const std::exception&) {
    }
    // Ends the detachment before ShowTrayState runs, on the recording path as well as in the
    // cleanup.
    trayMenuOff.reset();
    // 15. Recording.
    if (code == StartRecording) {
        state.paused = false;
        StartWatch(form, true);
        form.SetRecordingControls(true);
        form.Selection()->SetMode(smNone);
        Call(MainWindowHooks().RegisterPauseHotkey, form);
        Call(MainWindowHooks().RegisterStopHotkey, form);
        form.Selection()->SetHaloMode(hmFlash);
        ShowTrayState(form);
        return code;
    }
    // 16. Nothing of the attempt stays.
    Screen->SetCursor(state.savedCursor);
    // Comes before the deletion because it stops the grabber and closes the file. It also works
    // when the grabber never started or was never created.
    StopRecording(form);
    // The name is still empty when the attempt failed before step 6, and then there is nothing to
    // delete.
    if (!form.FTempFileName.IsEmpty()) {
        DeleteFile(form.FTempFileName);
    }
    ShowMainWindow(form);
    return code;
}

// Starts a take and shows the message that belongs to a failure. The first comparison relies on
// StartRecording being greater than the codes handled below. A cancel falls to the default case
// and closes without a message.
void CbtnCaptureClick(TFormQIVPCMain& form)
{
    const int code = StartCapture(form);
    if (code >= StartRecording) {
        return;
    }
    // Needed for StartNoArea and StartDiskSpace, which return before StopRecording could release
    // the button.
    form.CbtnCapture->SetDown(false);
    UnicodeString text;
    switch (code) {
    case StartNoArea:
        text = form.msgErrError;
        break;
    case StartGrabberFailed:
        text = form.msgErrStart;
        break;
    case StartInitError:
    case StartOutputRefused:
        text = form.msgErrInit;
        break;
    case StartFileError:
        text = form.msgErrFile;
        break;
    case StartFormatError:
        text = form.msgErrFormat;
        break;
    case StartDiskSpace:
        text = CaptureFreeSpaceMessage(form, Settings != nullptr ? Settings->TempDir : UnicodeString(),
                                       CaptureFormat());
        break;
    default:
        return;
    }
    ShowAreaMessage(form, text, IconError);
}

bool CapturePaused()
{
    return State().paused;
}

// Switches between paused and running; does nothing without a take. The grabber is called before
// the flag, timer, halo and captions change, so if it fails the exception leaves them all
// describing the old state.
void TogglePause(TFormQIVPCMain& form)
{
    RecordingState& state = State();
    if (!form.Recording() || !state.grabber) {
        return;
    }
    const UnicodeString pauseKey = Settings ? ShortCutToText(Settings->ShortCutPause) : UnicodeString();
    if (!state.paused) {
        OLE_CHECK(state.grabber->put_RecordPause(VARIANT_TRUE));
        state.paused = true;
        StartWatch(form, false);
        form.Selection()->SetHaloMode(hmSteady);
        form.CbtnPause->SetCaption(form.cptContinue);
        form.CbtnPause->SetHint(form.cptHintContinue + u" (" + pauseKey + u")");
        ShowTrayState(form);
        return;
    }
    // Checked on resuming only, since pausing needs no space. When there is too little the take
    // stays paused, and the user can free some and try again.
    if (!HasEnoughFreeSpace(form)) {
        ShowFreeSpaceMessage(form);
        return;
    }
    OLE_CHECK(state.grabber->put_RecordPause(VARIANT_FALSE));
    state.paused = false;
    StartWatch(form, true);
    form.Selection()->SetHaloMode(hmFlash);
    form.CbtnPause->SetCaption(form.cptPause);
    form.CbtnPause->SetHint(form.hntPause + u" (" + pauseKey + u")");
    ShowTrayState(form);
}

// Ends a take or clears up after a failed start. It must therefore work from any half-prepared
// state: each part is tested before use, and a grabber or file that fails does not keep the
// controls from being restored.
void StopRecording(TFormQIVPCMain& form)
{
    RecordingState& state = State();
    StartWatch(form, false);
    Call(MainWindowHooks().UnregisterStopHotkey, form);
    Call(MainWindowHooks().UnregisterPauseHotkey, form);
    // Tests the stored pointer instead of calling Grabber(), which would create the object just to
    // stop it. The results are ignored so that the steps below still run, and the pause is taken
    // off for the next take.
    if (state.grabber) {
        VARIANT_BOOL success = VARIANT_FALSE;
        state.grabber->StopCaptureVideo(&success);
        state.grabber->put_RecordPause(VARIANT_FALSE);
    }
    state.paused = false;
    // Exists only if the grabber really started, so a cancelled or failed start announces no
    // finished recording.
    if (state.job) {
        state.job->Finished(u"Panecast: the recording has ended",
                            u"The take is ready to be viewed and saved.");
        state.job.reset();
    }
    // Closed after the grabber has stopped, because the grabber writes into this file.
    if (DataModuleQIVPCCommon != nullptr) {
        try {
            DataModuleQIVPCCommon->CvidFile().CloseFile();
        } catch (const Exception&) {
            // A file that would not close is left to the component.
        }
    }
    form.CbtnCapture->SetDown(false);
    if (IPanecastSelection* selection = form.Selection()) {
        selection->SetEditVisible(true);
        selection->SetMovable(true);
        selection->SetResizable(true);
    }
    form.SetRecordingControls(false);
    ShowTrayState(form);
}

// Ends the take and, if asked, lets the user decide in the viewer. Returns 0 when the take is
// dropped without a viewer, otherwise the viewer's result: 1 adds the saved file, 3 deletes the
// take, and others leave the temporary file in place.
int FinishCapture(TFormQIVPCMain& form, bool showViewer)
{
    // 1. The take ends.
    form.CbtnCapture->SetDown(false);
    StopRecording(form);
    if (IPanecastSelection* selection = form.Selection()) {
        selection->SetHaloMode(hmHidden);
    }
    if (!showViewer) {
        DeleteFile(form.FTempFileName);
        return 0;
    }
    // 2. The main window out of sight, beyond the top-left corner of the selection's monitor.
    const TRect area = form.SelectionRect();
    const TPoint centre((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    // The whole desktop stands in when the centre lies on no monitor, as with a selection spanning
    // a gap between two of them.
    TRect monitor = Screen->DesktopRect();
    for (int i = 0; i < Screen->MonitorCount(); ++i) {
        const TRect bounds = Screen->Monitors(i)->BoundsRect();
        // The right and bottom edges are excluded, so with monitors at 0 to 1920 and 1920 to 3840
        // a centre at x = 1920 belongs to the second one alone.
        if (centre.x >= bounds.left && centre.x < bounds.right && centre.y >= bounds.top &&
            centre.y < bounds.bottom) {
            monitor = bounds;
            break;
        }
    }
    const TPoint place(form.Left(), form.Top());
    // Held true until the window is back in its place. The earlier value is restored rather than
    // false, in case it was already set.
    const bool moving = form.FMoving;
    form.FMoving = true;
    // With the monitor's corner at (0, 0), a window of 400 by 100 goes to (-400, -100).
    form.SetBounds(monitor.left - form.Width(), monitor.top - form.Height(), form.Width(), form.Height());
    // 3. The viewer.
    auto* viewer = new TFormQIVPCViewer(Application, form.FTempFileName, CaptureFormat(),
                                        form.FStartedByMain ? form.FHandBackFolder : UnicodeString());
    FormQIVPCViewer = viewer;
    viewer->CenterAt(centre);
    // 4. The main window comes back from the tray.
    ShowMainWindow(form);
    // 6. The user decides.
    int result = 0;
    {
        const TrayMenuDetached trayMenuOff(form);
        result = viewer->ShowModalAt(centre);
    }
    // The saved file's name is read from the viewer, so this must come before the viewer is
    // deleted. When started by main the application ends here, and the window is not moved back.
    if (result == 1) {
        form.AddSavedFile(viewer->RecordingFile);
        if (form.FStartedByMain) {
            delete viewer;
            Application->Terminate();
            return result;
        }
    }
    // 7. The viewer goes; a discarded take is deleted.
    delete viewer;
    if (result == 3) {
        DeleteFile(form.FTempFileName);
    }
    // 8. The main window back in its place.
    form.SetBounds(place.x, place.y, form.Width(), form.Height());
    form.FMoving = moving;
    return result;
}

// Ends the take without a viewer and without deleting anything. Returns the path of the kept file,
// or an empty string when no take was made or its file is gone.
UnicodeString CloseTakeKeeping(TFormQIVPCMain& form)
{
    StopRecording(form);
    return !form.FTempFileName.IsEmpty() && FileExists(form.FTempFileName) ? form.FTempFileName
                                                                           : UnicodeString();
}

void OfferInterruptedTakes(TFormQIVPCMain& form)
{
    const UnicodeString folder =
        Settings != nullptr ? IncludeTrailingPathDelimiter(Settings->TempDir) : UnicodeString();
    // A running take has its file in the same temporary folder and must not be offered or deleted
    // here. Without settings there is no folder to search.
    if (folder.IsEmpty() || form.Recording()) {
        return;
    }
    // The names are gathered first and handled after the search is closed, since handling them
    // deletes files from the folder and waits in dialogs.
    std::vector<UnicodeString> takes;
    TSearchRec rec;
    if (FindFirst(folder + u"~QIVPC*", faAnyFile, rec) == 0) {
        do {
            if ((rec.Attr & faDirectory) == 0) {
                takes.push_back(folder + rec.Name);
            }
        } while (FindNext(rec) == 0);
        FindClose(rec);
    }
    for (const UnicodeString& take : takes) {
        const UnicodeString extension = LowerCase(ExtractFileExt(take));
        const bool avi = extension == u".avi";
        // A take cut off before its first pictures holds nothing to give back.
        if (GetFileSize64(take) < 4096) {
            DeleteFile(take);
            continue;
        }
        Messagedialog::TMessageButtons buttons(2, &ButtonCaptionYes, 6, &ButtonCaptionNo, 7);
        const UnicodeString text = u"A recording was cut off when " + Application->Title() +
                                   u" last ended (\"" + ExtractFileName(take) +
                                   u"\"). Open it to save it? \"No\" deletes it.";
        const TRect screen = Screen->DesktopRect();
        // A rectangle without size at the desktop's centre. DialogAt takes the middle of it, so a
        // desktop of 1920 by 1080 gives (960, 540) again.
        const TRect at((screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2,
                       (screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2);
        const int answer = ShowMessageDialog(&form, text, IconQuestion, buttons, DialogAt(at, form.Handle()),
                                             DefaultDialogCaption)
                               .ModalResult;
        if (answer != 6) {
            DeleteFile(take);
            continue;
        }
        if (avi) {
            // The index is rebuilt before the viewer opens the file. A failure is only logged, and
            // the viewer is opened all the same.
            const AviRecoveryResult mended = RebuildAviIndex(take.ToUtf8());
            PanecastLog(mended.ok ? u"The cut-off take \"" + take + u"\" was mended: " +
                                        IntToStr(mended.videoFrames) + u" frames."
                                  : u"The cut-off take \"" + take + u"\" cannot be mended: " +
                                        UnicodeString(mended.error.c_str()) + u".");
        }
        // The viewer, as after a take: the user saves it, discards it, or closes it (it is
        // offered again at the next start).
        const int format = !avi ? 0 : (Settings->Format == 2 ? 2 : 1);
        auto* viewer = new TFormQIVPCViewer(Application, take, format,
                                            form.FStartedByMain ? form.FHandBackFolder : UnicodeString());
        FormQIVPCViewer = viewer;
        const TPoint centre(at.left, at.top);
        viewer->CenterAt(centre);
        int result = 0;
        {
            const TrayMenuDetached trayMenuOff(form);
            result = viewer->ShowModalAt(centre);
        }
        if (result == 1) {
            form.AddSavedFile(viewer->RecordingFile);
        }
        delete viewer;
        if (result == 3) {
            DeleteFile(take);
        }
    }
}

// Connects the main window's hooks to the functions above.
void InstallRecordingHooks(PanecastMainHooks& hooks)
{
    hooks.OfferInterruptedTakes = [](TFormQIVPCMain& form) { OfferInterruptedTakes(form); };
    hooks.StartCapture = [](TFormQIVPCMain& form) { CbtnCaptureClick(form); };
    // Pausing and resuming both go through TogglePause, so the state is tested first: a second
    // pause request would otherwise resume the take.
    hooks.PauseCapture = [](TFormQIVPCMain& form) {
        if (!CapturePaused()) {
            TogglePause(form);
        }
    };
    hooks.ResumeCapture = [](TFormQIVPCMain& form) {
        if (CapturePaused()) {
            TogglePause(form);
        }
    };
    hooks.CapturePaused = [](const TFormQIVPCMain&) { return CapturePaused(); };
    hooks.FinishCapture = [](TFormQIVPCMain& form, bool viewer) { FinishCapture(form, viewer); };
    hooks.CloseTakeKeeping = [](TFormQIVPCMain& form) { return CloseTakeKeeping(form); };
    // Passes one named on/off option to the grabber, creating it if no take has done so yet. The
    // variant holds a plain boolean and owns no memory, so it needs no clearing.
    hooks.SetGrabberOption = [](const UnicodeString& name, bool value) {
        VARIANT option;
        VariantInit(&option);
        option.vt = VT_BOOL;
        option.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        const HRESULT hr = Grabber()->SetAdditionalParam(Com::Bstr(name.Std()).Get(), option);
        OLE_CHECK_REPORT(hr);
    };
}
