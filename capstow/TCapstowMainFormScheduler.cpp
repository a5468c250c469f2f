// Capstow's main window during a capture: the scheduler's codes turned into the capturing
// information, the stops and the splits, the final action after a scheduled stop, the clock
// restart of a camcorder's tape, and the disk chart with its legend.

#include "capstow/CapstowSchedulerHandlers.h"

#include "capstow/CapstowCaptureHandlers.h"
#include "capstow/CapstowLog.h"
#include "capstow/Skinchart.h"
#include "capstow/TCapstowMainForm.h"
#include "capture/CaptureFileNames.h"
#include "capture/CaptureUseful.h"
#include "capture/VideoCaptureDVControl.h"
#include "capture/XUQivUseful.h"

#include "foundation/FileHelpers.h"
#include "foundation/TFormMessageDlg.h"
#include "foundation/TSkinData.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinDisk.h"

#include <cmath>
#include <exception>
#include <memory>

CapstowSchedulerSeams& GetCapstowSchedulerSeams()
{
    static CapstowSchedulerSeams seams;
    return seams;
}

namespace CapstowScheduler {

using namespace Qiv_VideoCapture;
using namespace CapstowLog;

namespace {

constexpr double kSecondOfDay = 1.0 / 86400.0;
// The question of the final action closes by itself after this, and the action follows.
constexpr int32_t kFinalActionCountdownSeconds = 20;
// Sizes go to the chart in whole millions of bytes: it repaints only when they change.
constexpr double kChartUnit = 1000000.0;

const CapstowMainFormHooks& Hooks()
{
    return GetCapstowMainFormHooks();
}

int64_t FreeBytes(const UnicodeString& drive)
{
    const CapstowSchedulerSeams& seams = GetCapstowSchedulerSeams();
    return seams.DiskFreeBytes ? seams.DiskFreeBytes(drive) : XU_Useful::DiskFreeBytes(drive);
}

int64_t TotalBytes(const UnicodeString& drive)
{
    const CapstowSchedulerSeams& seams = GetCapstowSchedulerSeams();
    return seams.DiskTotalBytes ? seams.DiskTotalBytes(drive) : XU_Useful::DiskTotalBytes(drive);
}

UnicodeString ByteText(int64_t bytes)
{
    return FormatByteSize(uint64_t(bytes > 0 ? bytes : 0));
}

// To the nearest whole million, an exact half to the even one.
int64_t ChartBytes(int64_t bytes)
{
    return int64_t(std::nearbyint(double(bytes) / kChartUnit) * kChartUnit);
}

int64_t CurrentFileSize(TCapstowMainForm& form)
{
    int64_t size = -1;
    form.GetCurrentFileSize(&form, size);
    if (size == -1) {
        size = REZOVUZI::FileSize(form.CurrentFile);
    }
    return size;
}

// The camcorder's tape was started by the capture and its time code has not moved since.
bool WaitingForTape(TCapstowMainForm& form)
{
    VideoCaptureParameters* engine = form.Parameters();
    VideoCaptureDVControl* dv = engine ? engine->GetDVControl() : nullptr;
    return dv && engine->GetDeviceType() == QivDeviceDV && dv->PlayStartedByCapture &&
           dv->FirstTimeCodePending;
}

void SetColor(TSkinChart* chart, TBackgroundPanel* legend, uint32_t color)
{
    if (chart && chart->FirstColor != color) {
        chart->FirstColor = color;
        chart->Invalidate();
    }
    if (legend && legend->BackgroundColor != color) {
        legend->BackgroundColor = color;
        legend->Invalidate();
    }
}

void StopForFreeSpace(TCapstowMainForm& form)
{
    Log(u"SchedulerOperateMessage - NoFreeSpace - StopCapture()");
    CapstowCapture::StopCapture(form);
    ShowMessageDlg(
        CapstowCapture::Translated(form, u"ErrorStringNotFreeSpace", u"Not enough free space on disk"),
        kMessageKindError, MsgDlgBit(qmbOK));
}

// The capturing information; false when the drive is nearly full and the capture was stopped.
bool RefreshDisplay(TCapstowMainForm& form, TScheduler& scheduler)
{
    form.LabelCurrentFileName->SetCaption(ExtractFileName(form.CurrentFile));
    const int64_t size = CurrentFileSize(form);
    if (WaitingForTape(form)) {
        form.LabdelVideoDuration->SetCaption(u"00:00:00");
        form.LabdelVideoDuration->Repaint();
    } else {
        const double elapsed = double(SchedulerTimeOfDayMs(scheduler.FOnOperateNow - scheduler.FStartTime));
        form.LabdelVideoDuration->SetCaption(XU_Useful::MillisecondsToTimeText(elapsed));
        form.LabdelVideoDuration->Repaint();
        form.LabelTotalVideoDuration->SetCaption(
            XU_Useful::MillisecondsToTimeText(form.CapturedFilesDuration + elapsed));
    }
    form.LabelVideoSize->SetCaption(ByteText(size));
    form.LabelVideoSize->Repaint();
    form.LabelTotalVideoSize->SetCaption(ByteText(form.CapturedFilesSize + (size > 0 ? size : 0)));
    form.LabelFilesCount->SetCaption(IntToStr(static_cast<long long>(form.CapturedFilesCount)));
    const int32_t dropped = form.Parameters()->CaptureDroppedFrames();
    form.LabelDroppedFrames->SetCaption(dropped == -1 ? UnicodeString(u"n/a") : IntToStr(dropped));

    const UnicodeString drive = DriveOf(form.CurrentFile);
    int64_t total = 0;
    int64_t free = 0;
    if (!drive.IsEmpty()) {
        total = TotalBytes(drive);
        free = FreeBytes(drive);
        if (free < kStopFreeBytes) {
            StopForFreeSpace(form);
            return false;
        }
    }
    form.LabelDiskFreeSpace->SetCaption(ByteText(free));
    form.LabelDiskUsage->SetCaption(ByteText(total - free));
    if (form.DiskChart) {
        const uint32_t color = free < kLowFreeBytes ? kLowFreeSpaceColor : kFreeSpaceColor;
        SetColor(form.DiskChart, form.DiskFreeLegend, color);
        form.DiskChart->SetDiskSpace(ChartBytes(total), ChartBytes(free));
    }
    return true;
}

void SplitFile(TCapstowMainForm& form, TScheduler& scheduler, TSchedulerOperationType operation)
{
    const UnicodeString finished = form.CurrentFile;
    try {
        Log(u"Split file");
        Log(u"\tscheduler operation type: " + IntToStr(int(operation)));
        if (!form.Capturing) {
            return;
        }
        VideoCaptureDVControl* dv = form.Parameters()->GetDVControl();
        Log(u"SchedulerOperateMessage - DVControl::DVCamStop()");
        if (dv) {
            dv->DVCamStop();
        }
        Log(u"SchedulerOperateMessage - Split - DeviceStopCapture()");
        CapstowCapture::DeviceStopCapture(form);
        // The finished file is the history's and the caller's now; a stop after a failure below
        // must not hand it in again.
        form.SplitRecordedFile = finished;
        if (Hooks().FileCaptured) {
            Hooks().FileCaptured(form, finished);
        }
        if (Hooks().CaptureHistoryAddFilm) {
            Hooks().CaptureHistoryAddFilm(form, finished);
        }
        form.HistoryChanged = true;
        const uint64_t size = CapstowCapture::AddFileToTotals(form, finished);
        // Nothing more of this file is counted; the next one counts once the engine writes it.
        form.DeviceCaptureStarted = false;
        CapstowCapture::MakeCaptureFileName(form);
        CapstowCapture::StartDeviceCapture(form, true);
        scheduler.FileName = form.CurrentFile;
        scheduler.CapturedSizeOffset += int64_t(size);
        scheduler.Start();
        if (dv && dv->PlayStartedByCapture) {
            dv->FirstTimeCodePending = true;
        }
    } catch (...) {
        Log(u"[ERROR] SplitFile catch error.");
        Log(u"SchedulerOperateMessage - SplitError - StopCapture()");
        // Without a new file the stop ends the finished one, which is already recorded.
        if (!form.DeviceCaptureStarted) {
            form.CurrentFile = finished;
        }
        // The split's error is the one the user is told of.
        try {
            CapstowCapture::StopCapture(form);
        } catch (...) {
        }
        throw;
    }
}

// A picture drawn over the pie: a dark rim and a light sheen, on 90 by 90 pixels.
std::unique_ptr<Gdiplus::Bitmap> ChartPicture()
{
    auto picture = std::make_unique<Gdiplus::Bitmap>(90, 90, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(picture.get());
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    Gdiplus::Pen rim(Gdiplus::Color(0x80303030), 2.0f);
    graphics.DrawEllipse(&rim, 4.0f, 4.0f, 82.0f, 82.0f);
    Gdiplus::Pen sheen(Gdiplus::Color(0x60FFFFFF), 3.0f);
    graphics.DrawArc(&sheen, 10.0f, 10.0f, 70.0f, 70.0f, 200.0f, 70.0f);
    return picture;
}

// The legend swatch's frame, on 14 by 14 pixels.
std::unique_ptr<Gdiplus::Bitmap> LegendPicture()
{
    auto picture = std::make_unique<Gdiplus::Bitmap>(14, 14, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(picture.get());
    Gdiplus::Pen frame(Gdiplus::Color(0x80303030), 1.0f);
    graphics.DrawRectangle(&frame, 0, 0, 13, 13);
    return picture;
}

TBackgroundPanel* MakeLegend(TCapstowMainForm& form, TPanel* place, uint32_t color, Gdiplus::Bitmap* picture)
{
    auto* legend = new TBackgroundPanel(&form);
    legend->SetParent(place);
    legend->SetAlign(alClient);
    legend->BackgroundColor = color;
    legend->SetImage(picture);
    return legend;
}

} // namespace

UnicodeString DriveOf(const UnicodeString& file)
{
    if (XU_Useful::IsNetworkPath(file)) {
        // "\\server\share": up to the separator after the share's name.
        const std::u16string path = file.Std();
        const size_t server = path.find_first_of(u"\\/", 2);
        if (server == std::u16string::npos) {
            return UnicodeString();
        }
        const size_t share = path.find_first_of(u"\\/", server + 1);
        return UnicodeString(path.substr(0, share));
    }
    UnicodeString drive = ExtractFileDrive(file);
    if (drive.IsEmpty()) {
        drive = UnicodeString(Platform::MountPointOf(file.Std()));
    }
    return drive;
}

void SchedulerOperateMessage(TCapstowMainForm& form, TSchedulerOperationType operation)
{
    TScheduler* scheduler = form.Scheduler();
    if (!scheduler) {
        return;
    }
    if (operation == sotStopTime || operation == sotStopSize) {
        Log(u"Automatically stop capture.");
        Log(u"\tscheduler operation type: " + IntToStr(int(operation)));
        form.StoppedByScheduler = true;
        Log(u"SchedulerOperateMessage - Stop - StopCapture()");
        CapstowCapture::StopCapture(form);
        return;
    }
    const bool split = operation == sotSplitTime || operation == sotSplitSize;
    if (split) {
        const TDateTime elapsed = scheduler->FOnOperateNow - scheduler->FStartTime;
        scheduler->Debug(IntToStr(static_cast<long long>(SchedulerTimeOfDayMs(elapsed))));
        scheduler->Stop();
        scheduler->CapturedTimeOffset += elapsed;
    }
    if (!RefreshDisplay(form, *scheduler)) {
        return;
    }
    if (split) {
        SplitFile(form, *scheduler, operation);
    }
}

void RunFinalAction(TCapstowMainForm& form)
{
    if (!form.StoppedByScheduler || !form.CheckBoxStopCapture->Checked() ||
        !form.CheckBoxAfterCapture->Checked()) {
        return;
    }
    const bool shutdown = form.RadioBoxShutdown->Checked();
    const bool sleep = !shutdown && form.RadioBoxSleep->Checked();
    if (!shutdown && !sleep) {
        return;
    }
    using CapstowCapture::Translated;
    const UnicodeString text =
        shutdown ? Translated(form, u"RequestToUser_Shutdown", u"Do you want to shutdown the computer?")
                 : Translated(form, u"RequestToUser_Sleep", u"Do you want to send the computer to sleep?");
    tagTQivMsgDlgParams params;
    params.AutoClose = true;
    params.AutoCloseSeconds = kFinalActionCountdownSeconds;
    params.ButtonCaptions->Add(shutdown
                                   ? Translated(form, u"RequestToUser_ShutdownNowButtonName", u"Shutdown now")
                                   : Translated(form, u"RequestToUser_SleepNowButtonName", u"Sleep now"));
    params.ButtonCaptions->Add(
        shutdown ? Translated(form, u"RequestToUser_NoShutdownButtonName", u"Does not shutdown")
                 : Translated(form, u"RequestToUser_NoSleepButtonName", u"Does not sleep on"));
    // Escape chooses the second button: dismissing the question is a no.
    params.CancelButton = 1;

    const uint16_t formerWidth = MsgDlgCustomButtonWidth;
    int width = 0;
    if (TryStrToInt(Translated(form, u"RequestToUser_SleepShutdownButtonsWidth", u"100").Trim(), width) &&
        width > 0 && width <= 0xFFFF) {
        MsgDlgCustomButtonWidth = uint16_t(width);
    }
    struct RestoreWidth
    {
        uint16_t width;
        ~RestoreWidth() { MsgDlgCustomButtonWidth = width; }
    } restore{formerWidth};
    const int result = ShowMessageDlgEx(text, kMessageKindConfirmation, 0, &params);
    // Only the first button or the countdown running out carry the action out; the second
    // button, Escape and the close box leave the computer on. The request's result is not shown.
    if (result == kFirstCustomResult || (result != kSecondCustomResult && params.TimedOut)) {
        if (shutdown) {
            XU_Useful::ShutdownComputer();
        } else {
            XU_Useful::SleepComputer();
        }
    }
}

void RestartSchedulerClock(TCapstowMainForm& form)
{
    if (TScheduler* scheduler = form.Scheduler()) {
        scheduler->FStartTime = scheduler->Clock() - kSecondOfDay;
    }
}

void MakeDiskChart(TCapstowMainForm& form)
{
    if (form.DiskChart) {
        return;
    }
    auto* chart = new TSkinChartDiskSpace(&form);
    chart->SetParent(form.PanelForChart);
    chart->SetSkinData(GlobalSkin());
    chart->SetAlign(alClient);
    chart->FirstColor = kFreeSpaceColor;
    chart->SecondColor = kUsedSpaceColor;
    std::unique_ptr<Gdiplus::Bitmap> rim = ChartPicture();
    chart->SetImage(rim.get());
    form.DiskChart = chart;
    std::unique_ptr<Gdiplus::Bitmap> frame = LegendPicture();
    form.DiskFreeLegend = MakeLegend(form, form.PanelDescriptionDiskFree, kFreeSpaceColor, frame.get());
    form.DiskUsageLegend = MakeLegend(form, form.PanelDescriptionDiskUsage, kUsedSpaceColor, frame.get());
}

} // namespace CapstowScheduler

void InstallCapstowSchedulerHooks(CapstowMainFormHooks& hooks)
{
    using namespace CapstowScheduler;
    hooks.SchedulerOperateMessage = [](TCapstowMainForm& form, TSchedulerOperationType operation) {
        SchedulerOperateMessage(form, operation);
    };
    hooks.RunFinalAction = [](TCapstowMainForm& form) { RunFinalAction(form); };
    hooks.RestartSchedulerClock = [](TCapstowMainForm& form) { RestartSchedulerClock(form); };
}
