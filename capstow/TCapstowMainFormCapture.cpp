// Capstow's main window capturing: the start and the stop of a capture whatever their cause, the
// output file's name, the totals of the finished files, the live preview and the visible panel,
// the red capturing notice and which controls each state enables.

#include "capstow/CapstowCaptureHandlers.h"

#include "capstow/CapstowSchedulerHandlers.h"
#include "capstow/TCapstowMainForm.h"
#include "capture/CaptureFileNames.h"
#include "capture/CaptureUseful.h"
#include "capture/TSnapShotThread.h"
#include "capture/VideoCaptureBase.h"
#include "capture/VideoCaptureControl.h"
#include "capture/XUQivUseful.h"

#include "foundation/FileHelpers.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/LongJob.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/gdi/WinGdi.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>

namespace CapstowCapture {

using namespace Qiv_VideoCapture;

namespace {

// Below this the drive cannot take a capture (50 MiB).
constexpr int64_t kLeastFreeBytes = 52428800;
constexpr int64_t kMegabyte = 1048576;

// While a capture runs (one at a time): the machine kept awake, and its end told when the window
// is hidden.
std::unique_ptr<Platform::LongJob>& CaptureJob()
{
    // Created empty on first use and kept for the life of the program. Returning a reference lets
    // StartCapture put a job in and FinishCaptureState take it out. An empty pointer means no
    // capture holds one.
    static std::unique_ptr<Platform::LongJob> job;
    return job;
}

// The action images of the preview switch.
constexpr int kActionImagePreviewOn = 13;
constexpr int kActionImagePreviewOff = 14;

void Log(const UnicodeString& line)
{
    if (XUQivUseful) {
        XUQivUseful->AddLog(line);
    }
}

UnicodeString TimeNow()
{
    return TimeToStr(Now());
}

const CapstowMainFormHooks& Hooks()
{
    return GetCapstowMainFormHooks();
}

// "hh:mm:ss" (hours, minutes and seconds, each optional from the left) as a time of day; 0 when
// the text holds no such time.
TDateTime EnteredTime(const UnicodeString& text)
{
    // Parts are filled from the left, at most three. A part that is not a number counts as 0, so
    // bad text gives 0 and raises no error.
    int32_t parts[3] = {0, 0, 0};
    int count = 0;
    UnicodeString rest = text.Trim();
    while (!rest.IsEmpty() && count < 3) {
        const int colon = rest.Pos(u":");
        const UnicodeString part = colon > 0 ? rest.SubString(1, colon - 1) : rest;
        parts[count++] = StrToIntDef(part.Trim(), 0);
        rest = colon > 0 ? rest.SubString(colon + 1, rest.Length()) : UnicodeString();
    }
    int32_t seconds = 0;
    for (int i = 0; i < count; ++i) {
        // Each further part multiplies what came before by 60, which is what makes the left parts
        // optional: "90" gives 90 seconds, "1:30" gives 1 * 60 + 30 = 90, and "1:02:03" gives
        // 3723.
        seconds = seconds * 60 + parts[i];
    }
    // TDateTime counts in days, so seconds are divided by the 86400 of one day: 12 hours are 43200
    // seconds, or 0.5.
    return TDateTime(seconds / 86400.0);
}

int64_t EnteredMegabytes(const UnicodeString& text)
{
    // The fraction is cut before the multiplication, so only whole megabytes count: 700.9 becomes
    // 700, or 734003200 bytes. Text that is no number gives 0.
    return int64_t(std::trunc(StrToFloatDef(text.Trim(), 0))) * kMegabyte;
}

void SetStartStopCaption(TCapstowMainForm& form, const char16_t* id, const char16_t* english)
{
    const UnicodeString caption = Translated(form, id, english);
    form.ButtonStartStopCapture->SetCaption(caption);
    form.ActionCapture->SetHint(caption);
    form.CaptionKeys[form.ButtonStartStopCapture] = id;
}

void PrepareCapture(TCapstowMainForm& form)
{
    // The name comes first because this step throws when the drive is full or the folder is
    // missing. At that point neither the controls nor the preview have been touched.
    MakeCaptureFileName(form);
    SetStartStopCaption(form, u"ButtonStopCapture", u"Stop Capture");
    form.PageControl->SetActivePageIndex(0);
    EnableSettingsControls(form, false);
    // Capturing is still false here, so SetPreview leaves the red notice hidden. StartCapture
    // shows it itself once the device runs.
    SetPreview(form, true);
}

// Runs a step of a path that must go on after a failure; the first failure is kept.
template <typename Step> void Keep(std::exception_ptr& failure, Step&& step)
{
    // The failure pointer stays null until a step throws. Errors after the first are dropped, and
    // the caller rethrows the kept one when its remaining steps are done.
    try {
        step();
    } catch (...) {
        if (!failure) {
            failure = std::current_exception();
        }
    }
}

UnicodeString CapturingText(TCapstowMainForm& form)
{
    return Translated(form, u"IDS_Capturing", u"Capturing");
}

} // namespace

// One button both starts and stops, and form.Capturing decides which. A sender that is not a
// TButton is ignored.
void ButtonStartStopCaptureClick(TCapstowMainForm& form, TObject* sender)
{
    if (!dynamic_cast<TButton*>(sender)) {
        return;
    }
    if (form.Capturing) {
        Log(u"ButtonStartStopCaptureClick - StopCapture()\t" + TimeNow());
        StopCapture(form);
        return;
    }
    // A negative index means no device is selected, and the click then does nothing.
    if (form.Parameters()->GetSelectedDeviceIndex() < 0) {
        return;
    }
    Log(u"ButtonStartStopCaptureClick - StartCapture()\t" + TimeNow());
    StartCapture(form);
}

// Runs preparation, device, monitoring and notice in that order. If one of them throws, the window
// is taken back to idle through GeneralStopCapture, and the same error goes on to the caller.
void StartCapture(TCapstowMainForm& form)
{
    form.StoppedByScheduler = false;
    // Tells the clean-up whether CurrentFile belongs to this start. A start refused for lack of
    // space leaves the previous capture's name there, and that file must not be counted or added
    // to the history again.
    form.DeviceCaptureStarted = false;
    form.SplitRecordedFile = UnicodeString();
    try {
        PrepareCapture(form);
        StartDeviceCapture(form, true);
        StartCaptureMonitoring(form);
        ShowCapturingMessage(form, CapturingText(form), true);
        // Set only after the device, the monitoring and the notice are up. Until then StopCapture
        // returns at once, and undoing a failed start is left to the handler below.
        form.Capturing = true;
        form.DVUnknownStatusSeen = false;
        CaptureJob() = std::make_unique<Platform::LongJob>(u"Capstow", u"Capturing video");
    } catch (...) {
        Log(u"[ERROR] StartCapture catch error.");
        Log(u"StartCapture - GeneralStopCapture()");
        // The start's own error is the one the user is told of.
        try {
            GeneralStopCapture(form);
        } catch (...) {
        }
        // A file the engine began to write is the user's: it reaches the history and the
        // hand-back like any stopped capture.
        if (form.DeviceCaptureStarted && REZOVUZI::FileExists(form.CurrentFile) != 0) {
            try {
                AddFilmToHistory(form, form.CurrentFile);
            } catch (...) {
            }
        }
        throw;
    }
}

// Builds the output name from the path box and leaves it in form.CurrentFile. It throws when the
// space, the folder or the name itself will not do, so after a normal return the name is not empty
// and no such file was found.
void MakeCaptureFileName(TCapstowMainForm& form)
{
    const UnicodeString path = form.EditFilePath->Text();
    UnicodeString folder = ExtractFilePath(path);
    // An empty folder stays empty, because a delimiter added to it would name the root of the
    // drive.
    if (!folder.IsEmpty()) {
        folder = IncludeTrailingPathDelimiter(folder);
    }
    UnicodeString name = ExtractFileName(path);
    const UnicodeString extension = form.Parameters()->GetFileExtension();
    // The space comes first: a network folder whose space cannot be read counts as full.
    if (XU_Useful::DiskFreeBytes(folder) < kLeastFreeBytes) {
        throw Exception(Translated(form, u"ErrorStringNotFreeSpace", u"Not enough free space on disk"));
    }
    if (!DirectoryExists(folder)) {
        throw Exception(Translated(form, u"ErrorStringDirectoryNotFound", u"Directory could not be found") +
                        u" \"" + folder + u"\"");
    }
    // A typed extension is dropped because the engine's own is added below. Pos counts from 1 and
    // gives 0 when there is no dot: "trip.avi" becomes "trip", while ".avi" has its dot at 1,
    // becomes empty and falls back to the default name.
    const int dot = name.Pos(u".");
    if (dot > 0) {
        name = name.SubString(1, dot - 1);
    }
    if (name.IsEmpty()) {
        name = u"Captured_file";
    }
    // GetFileExtension gives the extension without its dot, so the dot is added here.
    form.CurrentFile = MakeUniqueFileName(folder, name, u"." + extension);
    if (form.CurrentFile.IsEmpty() || FileExists(form.CurrentFile)) {
        throw Exception(Translated(form, u"ErrorStringCouldNotCreateFile", u"Could not create file"));
    }
}

void StartDeviceCapture(TCapstowMainForm& form, bool applyParameters)
{
    // Checked again just before use, since the preview and the controls were switched after the
    // name was chosen. An existing file stops the start here and is not handed to the engine.
    if (FileExists(form.CurrentFile)) {
        throw Exception(Translated(form, u"ErrorStringFileAlreadyExists",
                                   u"Couldn't set file name, file already exists") +
                        u" \"" + form.EditFilePath->Text() + u"\"");
    }
    VideoCaptureParameters* engine = form.Parameters();
    // The file name and the parameters have to reach the engine before StartCapture. With
    // applyParameters false the engine keeps the parameters it already has.
    engine->SetCaptureFileName(form.CurrentFile);
    if (applyParameters) {
        engine->SetParameters();
    }
    // From here on the engine may have written the file.
    form.DeviceCaptureStarted = true;
    // This call can throw after output has begun. The flag is already set by then, so
    // FinishCaptureState still adds the file to the totals.
    engine->StartCapture();
}

void StartCaptureMonitoring(TCapstowMainForm& form)
{
    CapstowScheduler::MakeDiskChart(form);
    if (CProcInfo* meter = form.ProcInfo()) {
        meter->Start();
    }
    TScheduler* scheduler = form.Scheduler();
    if (!scheduler) {
        return;
    }
    // Reset before the boxes are read, so that the limits set below are those of this capture.
    scheduler->ResetSettings();
    if (form.CheckBoxStopCapture->Checked()) {
        // Stopping goes by time or by size, never both, and splitting follows the same rule on its
        // own. A stop at "1:00:00" with a split at 700 therefore gives sotStopTime, sotSplitSize
        // and the sotUpdate added below.
        if (form.RadioBoxStopCaptureTime->Checked()) {
            scheduler->StopTime = EnteredTime(form.TimeEditStopTime->Text());
            scheduler->Operations << sotStopTime;
        } else {
            scheduler->StopSize = EnteredMegabytes(form.SpinEditStopSize->Text());
            scheduler->Operations << sotStopSize;
        }
    }
    if (form.CheckBoxSplit->Checked()) {
        if (form.RadioBoxSplitTime->Checked()) {
            scheduler->SplitTime = EnteredTime(form.TimeEditSplitTime->Text());
            scheduler->Operations << sotSplitTime;
        } else {
            scheduler->SplitSize = EnteredMegabytes(form.SpinEditSplitSize->Text());
            scheduler->Operations << sotSplitSize;
        }
    }
    // Added whatever the boxes say, so a capture without limits still has its regular update.
    scheduler->Operations << sotUpdate;
    scheduler->Start();
    // A tape the capture started runs a moment before its pictures come: the clock starts with
    // the first time code.
    if (VideoCaptureDVControl* dv = form.Parameters()->GetDVControl()) {
        if (dv->PlayStartedByCapture) {
            dv->FirstTimeCodePending = true;
        }
    }
    // Set before the handler is called by hand below. That first call fills the panel at once
    // instead of waiting for the scheduler's own first update.
    scheduler->FileName = form.CurrentFile;
    if (scheduler->OnOperate) {
        scheduler->OnOperate(sotUpdate);
        form.PanelStartCapture->Repaint();
    }
    SetCapturingPanels(form, true);
}

// Ends a running capture in a fixed order: engine and controls, notice, history, then the device
// list or the final action. A call while nothing is capturing returns at once, so a second stop
// does no harm to the totals or the history.
void StopCapture(TCapstowMainForm& form)
{
    if (!form.Capturing) {
        return;
    }
    Log(u"\tStopCapture - GeneralStopCapture()");
    std::exception_ptr failure;
    Keep(failure, [&] { GeneralStopCapture(form); });
    ShowCapturingMessage(form, UnicodeString(), false);
    form.Capturing = false;
    // Taken before the history step on purpose. If only the history fails, the device is still
    // good, so the device list is not forced to the front and the final action still runs.
    const bool stopFailed = static_cast<bool>(failure);
    // The file goes to the history and the hand-back also when stopping failed: it exists. It
    // is there before the final action may end the session.
    Keep(failure, [&] { AddFilmToHistory(form, form.CurrentFile); });
    // This has to follow AddFilmToHistory, which ends by showing the history panel and would
    // otherwise cover the device list.
    if (stopFailed) {
        // The device must be chosen again: its list stays in front.
        ShowPanel(form, 0);
    } else if (Hooks().RunFinalAction) {
        Keep(failure, [&] { Hooks().RunFinalAction(form); });
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// The teardown shared by StopCapture and a failed start. Every step is tried even when an earlier
// one threw, and the first error is rethrown at the end.
void GeneralStopCapture(TCapstowMainForm& form)
{
    std::exception_ptr failure;
    Keep(failure, [&] {
        // The scheduler stops first, so that none of its stop or split operations is started while
        // the device is closing.
        if (TScheduler* scheduler = form.Scheduler()) {
            scheduler->Stop();
        }
    });
    // Becomes true only when FinishCaptureState returns without an error. It tells the failure
    // path below whether the idle state still has to be set.
    bool finished = false;
    Keep(failure, [&] {
        Log(u"\tGeneralStopCapture - DeviceStopCapture()");
        DeviceStopCapture(form);
    });
    Keep(failure, [&] {
        FinishCaptureState(form);
        finished = true;
    });
    if (!failure) {
        return;
    }
    Log(u"[ERROR] StopCapture catch error.");
    // The idle state once more, unless it was reached; the file is never counted twice.
    if (!finished) {
        // The second pass repeats only what is left: the job is gone after the first one, and
        // CountedFiles keeps a counted file from being added again.
        try {
            FinishCaptureState(form);
        } catch (...) {
        }
    }
    form.Capturing = false;
    // An error while refreshing the devices is dropped, so the caller gets the failure that broke
    // the stop.
    try {
        RefreshDevices(form);
    } catch (...) {
    }
    std::rethrow_exception(failure);
}

void DeviceStopCapture(TCapstowMainForm& form)
{
    Log(u"\tDeviceStopCapture - VideoCaptureParameters::StopCapture()");
    form.Parameters()->StopCapture();
}

void FinishCaptureState(TCapstowMainForm& form)
{
    // Each step runs: a file that cannot be measured must not leave the window capturing.
    std::exception_ptr failure;
    // The job is told of the end before it is destroyed. Emptying the pointer also keeps a second
    // pass from reporting the end twice.
    if (CaptureJob()) {
        CaptureJob()->Finished(u"Capstow: the capture has ended", form.CurrentFile.Std());
        CaptureJob().reset();
    }
    if (form.DeviceCaptureStarted) {
        Keep(failure, [&] { AddFileToTotals(form, form.CurrentFile); });
    }
    // Must come after the totals, because going idle writes them into the summary labels.
    Keep(failure, [&] { SetCapturingPanels(form, false); });
    SetStartStopCaption(form, u"ButtonStartCapture", u"Start Capture");
    Keep(failure, [&] { EnableSettingsControls(form, true); });
    if (CProcInfo* meter = form.ProcInfo()) {
        meter->Stop();
    }
    // The usage is shown only while a capture runs.
    if (form.LabelCPUUsage) {
        form.LabelCPUUsage->SetCaption(UnicodeString());
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Adds a finished file to the duration, size and count totals and returns its size in bytes. An
// empty name, a missing file or one already in CountedFiles returns 0 and changes nothing.
uint64_t AddFileToTotals(TCapstowMainForm& form, const UnicodeString& file)
{
    // A disc folder's output counts like a file: its title's length and all its files' bytes.
    if (file.IsEmpty() || REZOVUZI::FileExists(file) == 0 || form.CountedFiles.count(file.Std()) != 0) {
        return 0;
    }
    // Measured before the name is marked as counted. If this throws, the file stays unmarked and a
    // later call can still count it.
    const double duration = GetVideoFileDuration(CapturePlayableFile(file));
    form.CountedFiles.insert(file.Std());
    // The total is kept in whole milliseconds, cut after each file: 1500.7 gives 1500, and another
    // 2000.6 gives 3500.
    form.CapturedFilesDuration = std::trunc(form.CapturedFilesDuration + duration);
    const uint64_t size = CaptureOutputSize(file);
    form.CapturedFilesSize += int64_t(size);
    form.CapturedFilesCount += 1;
    return size;
}

// Hands the file to the calling program and to the history, then leaves the preview so that the
// history comes to the front. For a file already recorded by a split only the hand-over is
// skipped; the rest still runs.
void AddFilmToHistory(TCapstowMainForm& form, const UnicodeString& file)
{
    // A file that a split already recorded (the split failed before the next file began) is
    // not handed in again.
    const bool recorded = !file.IsEmpty() && file == form.SplitRecordedFile;
    // The calling program is handed every stopped capture, also one the history cannot read.
    if (Hooks().FileCaptured && !recorded) {
        Hooks().FileCaptured(form, file);
    }
    Log(u"Add film in capture history.");
    Log(u"\tbegin time: " + TimeNow());
    if (Hooks().CaptureHistoryAddFilm && !recorded) {
        Hooks().CaptureHistoryAddFilm(form, file);
    }
    // Makes ShowPanel refresh the history list when SetPreview below brings that panel up.
    form.HistoryChanged = true;
    Log(u"\tend time: " + TimeNow());
    if (Hooks().CaptureHistoryShowLast) {
        Hooks().CaptureHistoryShowLast(form);
    }
    SetPreview(form, false);
}

// Switches the engine's preview only when it differs from what is asked. The captions, hints,
// image and panel are set again in either case, and an engine error is rethrown only after that.
void SetPreview(TCapstowMainForm& form, bool on)
{
    VideoCaptureParameters* engine = form.Parameters();
    std::exception_ptr failure;
    Keep(failure, [&] {
        const bool previewing = engine->IsPreview();
        if (previewing && !on) {
            if (Hooks().CaptureHistorySetBackground) {
                Hooks().CaptureHistorySetBackground(form, nullptr);
            }
            // The last picture of the preview becomes the history's background when it comes.
            if (form.SnapshotThread) {
                // The end handler holds a plain pointer to its thread, so the earlier thread must
                // have finished before its object is destroyed and replaced.
                form.SnapshotThread->WaitFor();
                form.SnapshotThread.reset();
            }
            form.SnapshotThread = std::make_unique<TSnapShotThread>(true, form.CVideoDxCapture4);
            TSnapShotThread* snapshot = form.SnapshotThread.get();
            TCapstowMainForm* window = &form;
            snapshot->OnTerminate = [window, snapshot](TObject*) {
                // Without a picture the background stays cleared, as it was set above.
                if (Hooks().CaptureHistorySetBackground && snapshot->Bitmap) {
                    Hooks().CaptureHistorySetBackground(*window, snapshot->Bitmap.get());
                }
            };
            // Started after OnTerminate is set, so that even a quick end is handled, and before
            // StopPreview, while there is still a live picture to take.
            snapshot->Start();
            Log(u"StopPreview()\t" + TimeNow());
            engine->StopPreview();
        } else if (!previewing && on) {
            Log(u"StartPreview()\t" + TimeNow());
            engine->StartPreview();
        }
    });
    // Asked again instead of trusting the requested state: if the engine failed to switch, the
    // button and the panel still match what it is really doing.
    const bool previewing = engine->IsPreview();
    const char16_t* hintId = previewing ? u"StringShowCaptureHistoryHint" : u"StringReturnToPreview";
    const UnicodeString caption =
        previewing ? Translated(form, u"StringShowCaptureHistory", u"Show capturing history")
                   : Translated(form, u"StringReturnToPreview", u"Return to preview mode");
    const UnicodeString hint =
        previewing ? Translated(form, u"StringShowCaptureHistoryHint", u"Show capturing history") : caption;
    form.ActionPreview->SetCaption(caption);
    form.ActionPreview->SetHint(hint);
    form.ActionPreview->SetImageIndex(previewing ? kActionImagePreviewOff : kActionImagePreviewOn);
    form.ButtonPreview->SetCaption(caption);
    form.ButtonPreview->SetHint(hint);
    form.HintKeys[form.ActionPreview] = hintId;
    form.HintKeys[form.ButtonPreview] = hintId;
    if (previewing) {
        ShowPanel(form, 1);
        form.CVideoDxCapture4->Repaint();
    } else {
        ShowPanel(form, 2);
    }
    // Comes after ShowPanel because that brings the video to the front, and the notice has to lie
    // over it. It shows only when a capture runs and the preview was asked for.
    ShowCapturingMessage(form, CapturingText(form), form.Capturing && on);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Kind 0 is the device list, 1 the live video and 2 the capture history. Any other value changes
// no main panel but is still stored in PanelKind.
void ShowPanel(TCapstowMainForm& form, int32_t kind)
{
    form.PanelKind = kind;
    switch (kind) {
    case 0:
        // The video control is not hidden here or for the history; those panels are only brought
        // in front of it.
        form.QivGraphicPanelDivecesList->SetVisible(true);
        form.QivGraphicPanelDivecesList->BringToFront();
        form.QivGraphicPanelCaptureHistory->SetVisible(false);
        break;
    case 1:
        form.CVideoDxCapture4->SetVisible(true);
        form.CVideoDxCapture4->BringToFront();
        form.QivGraphicPanelDivecesList->SetVisible(false);
        form.QivGraphicPanelCaptureHistory->SetVisible(false);
        break;
    case 2:
        // The list is refreshed only when something was added since it was last shown, which
        // spares the work on a plain switch between preview and history.
        if (form.HistoryChanged && Hooks().CaptureHistoryRefresh) {
            Hooks().CaptureHistoryRefresh(form);
        }
        form.HistoryChanged = false;
        form.QivGraphicPanelCaptureHistory->SetVisible(true);
        form.QivGraphicPanelCaptureHistory->BringToFront();
        form.QivGraphicPanelDivecesList->SetVisible(false);
        break;
    default:
        break;
    }
    VideoCaptureParameters* engine = form.Parameters();
    VideoCaptureDVControl* dv = engine->GetDVControl();
    // The tape controls show only for a DV device in cassette mode, and never beside the device
    // list.
    if (kind != 0 && engine->GetDeviceType() == QivDeviceDV && dv && dv->IsCassetteMode()) {
        form.PanelDVCameraControls->SetVisible(true);
        if (kind == 1) {
            form.PanelDVCamStatus->BringToFront();
        }
    } else {
        form.PanelDVCameraControls->SetVisible(false);
    }
    if (Hooks().FullScreenSetHideCursor) {
        Hooks().FullScreenSetHideCursor(form, kind == 1);
    }
}

// Draws the icon and the text into a bitmap the size of the panel, then cuts the panel's window to
// the drawn pixels. Hiding skips the drawing.
void ShowCapturingMessage(TCapstowMainForm& form, const UnicodeString& text, bool show)
{
    TPanel* panel = form.PanelMessage;
    if (!show) {
        panel->SetVisible(false);
        return;
    }
    const int width = panel->Width();
    const int height = panel->Height();
    TBitmap picture;
    picture.SetPixelFormat(pf32bit);
    picture.SetSize(width, height);
    TCanvas* canvas = picture.Canvas();
    canvas->Brush()->SetColor(panel->Color());
    canvas->FillRect(TRect(0, 0, width, height));
    TImageList* icons = form.ImageListRecord;
    icons->Draw(canvas, (height - icons->Height()) / 2, 0, 0);
    canvas->Font()->Assign(panel->Font());
    // With a clear brush TextOut paints only the letters, so the pixels around them keep the
    // panel's colour and stay out of the region.
    canvas->Brush()->SetStyle(bsClear);
    canvas->TextOut(icons->Width() + 10, 0, text);
    form.ImageMessage->SetBounds(0, 0, width, height);
    form.ImageMessage->Picture()->Assign(&picture);
    // Only the icon and the letters show over the video: the runs of pixels, row by row, that
    // differ from the panel's colour.
    const TColor ground = ColorToRGB(panel->Color());
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < height; ++y) {
        int runStart = -1;
        // The loop goes one step past the last pixel. That step reads nothing and counts as
        // ground, which closes a run touching the right edge: with width 5 and pixels 3 and 4
        // drawn, the run opens at 3 and closes at x = 5.
        for (int x = 0; x <= width; ++x) {
            const bool inked = x < width && canvas->Pixels(x, y) != ground;
            if (inked && runStart < 0) {
                runStart = x;
            } else if (!inked && runStart >= 0) {
                // The right and bottom edges of a region are exclusive, so x and y + 1 give a
                // strip one pixel high that ends with the last drawn pixel. CombineRgn copies it,
                // so each strip is deleted at once.
                HRGN run = CreateRectRgn(runStart, y, x, y + 1);
                CombineRgn(region, region, run, RGN_OR);
                DeleteObject(run);
                runStart = -1;
            }
        }
    }
    // From here the system owns the region, so it must not be deleted or used again.
    SetWindowRgn(panel->Handle(), region, TRUE);
    panel->SetVisible(true);
    panel->BringToFront();
}

// Swaps the capturing panel and the idle panel. The summary labels are written only on the way to
// idle, from the totals as they stand then.
void SetCapturingPanels(TCapstowMainForm& form, bool capturing)
{
    form.PanelStopCapture->SetVisible(!capturing);
    form.PanelStartCapture->SetVisible(capturing);
    if (capturing) {
        form.PanelStartCapture->Invalidate();
        return;
    }
    form.LabelSummaryVideoDuration->SetCaption(XU_Useful::MillisecondsToTimeText(form.CapturedFilesDuration));
    form.LabelSummaryVideoSize->SetCaption(FormatByteSize(uint64_t(form.CapturedFilesSize)));
    form.LabelSummaryFilesCount->SetCaption(IntToStr(int32_t(form.CapturedFilesCount)));
    form.PanelStopCapture->BringToFront();
    form.PanelStopCapture->Repaint();
    // Without a chosen video format the note has no time estimate; the stop goes on.
    try {
        form.UpdateDiskNote();
    } catch (const Exception& e) {
        Log(u"[ERROR] UpdateDiskNote. " + e.Message());
    }
}

// Enables or disables a control and the controls inside it. A control tied to a box follows that
// box, choice controls can be locked by their Tag, and the others take the given state. A null
// control is ignored.
void EnableControl(TCapstowMainForm& form, TControl* control, bool enabled)
{
    if (!control) {
        return;
    }
    const auto guard = form.GuardMap.find(control);
    if (guard != form.GuardMap.end()) {
        TControl* box = guard->second;
        bool checked = false;
        if (auto* check = dynamic_cast<TCheckBox*>(box)) {
            checked = check->Checked();
        } else if (auto* radio = dynamic_cast<TRadioButton*>(box)) {
            checked = radio->Checked();
        }
        // The box's present state is read, so within one pass the box has to be handled before the
        // controls that depend on it. A box that is neither a check box nor a radio button leaves
        // the control disabled.
        control->SetEnabled(enabled && checked && box->Enabled());
        return;
    }
    if (dynamic_cast<TComboBox*>(control) || dynamic_cast<TCheckBox*>(control) ||
        dynamic_cast<TRadioButton*>(control)) {
        // A Tag of 1 keeps the control disabled even when the rest is enabled.
        control->SetEnabled(enabled && control->Tag() != 1);
        return;
    }
    auto* action = dynamic_cast<TBasicAction*>(control->Action());
    // An action with an OnUpdate handler decides its control's state itself, so the control is
    // left alone here. Its children are still visited.
    if (!action || !action->OnUpdate) {
        control->SetEnabled(enabled);
    }
    if (auto* parent = dynamic_cast<TWinControl*>(control)) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            EnableControl(form, parent->Controls(i), enabled);
        }
    }
}

void EnableMainControls(TCapstowMainForm& form, bool enabled)
{
    EnableControl(form, form.PageControl, enabled);
    EnableControl(form, form.PanelPreviewMute, enabled);
    EnableControl(form, form.PanelDVCameraControls, enabled);
    EnableControl(form, form.PanelStartStopButton, enabled);
    if (!enabled) {
        // The tabs can be switched and full screen used while their contents are disabled.
        form.PageControl->SetEnabled(true);
        // Runs after the calls above, which have just disabled these three along with the rest.
        form.PanelPreviewMute->SetEnabled(true);
        form.ButtonFullScreen->SetEnabled(true);
    }
}

void EnableSettingsControls(TCapstowMainForm& form, bool enabled)
{
    for (TControl* control : form.SettingsLockList) {
        EnableControl(form, control, enabled);
    }
    // Called after the loop, so what it sets is not overwritten by it. It is given the form's own
    // enabled state, not the argument.
    if (Hooks().UpdateDVControls) {
        Hooks().UpdateDVControls(form, form.Enabled());
    }
}

int64_t GetCurrentFileSize(TCapstowMainForm& form)
{
    return form.Parameters()->GetCaptureFileSize();
}

} // namespace CapstowCapture

// Fills in the entries this code provides and leaves the others in the table as they are. Entries
// it calls but does not set, such as RunFinalAction, may be empty, which is why they are tested
// before each call.
void InstallCapstowCaptureHooks(CapstowMainFormHooks& hooks)
{
    using namespace CapstowCapture;
    hooks.EnableMainControls = [](TCapstowMainForm& form, bool on) { EnableMainControls(form, on); };
    hooks.SetCapturingPanels = [](TCapstowMainForm& form, bool on) { SetCapturingPanels(form, on); };
    hooks.GetCurrentFileSize = [](TCapstowMainForm& form) { return GetCurrentFileSize(form); };
    hooks.TimerDeviceErrorTimer = [](TCapstowMainForm& form) { TimerDeviceErrorTimer(form); };
    hooks.ShowErrorMessage = [](TCapstowMainForm& form, const UnicodeString& text, int id, bool support) {
        ShowErrorMessage(form, text, id, support);
    };
    hooks.UpdateDiskNote = [](TCapstowMainForm& form) { UpdateDiskNote(form); };
    hooks.OnParameterListChanged = [](TCapstowMainForm& form, ParametersType type,
                                      const UnicodeString& text) {
        OnParameterListChanged(form, type, text);
    };
    hooks.OnParameterSelected = [](TCapstowMainForm& form, ParametersType type, int32_t value) {
        OnParameterSelected(form, type, value);
    };
    hooks.ShowDevicesOrConnect = [](TCapstowMainForm& form, bool connect, bool showErrors) {
        ShowDevicesOrConnect(form, connect, showErrors);
    };
    hooks.StopCapture = [](TCapstowMainForm& form) { StopCapture(form); };
    hooks.OnDeviceTileSelected = [](TCapstowMainForm& form, int32_t index) {
        OnDeviceTileSelected(form, index);
    };
    hooks.ButtonStartStopCaptureClick = [](TCapstowMainForm& form, TObject* sender) {
        ButtonStartStopCaptureClick(form, sender);
    };
    hooks.cbCaptureParameterClick = [](TCapstowMainForm& form, TObject* sender) {
        cbCaptureParameterClick(form, sender);
    };
    hooks.ActionPreviewExecute = [](TCapstowMainForm& form) {
        // Toggles from the engine's real state, not from what the button shows.
        SetPreview(form, !form.Parameters()->IsPreview());
    };
}
