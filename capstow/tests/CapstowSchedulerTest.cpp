// Capstow's main window acting on the scheduler's codes while a scripted device captures: the
// free-space stop and the disk colours on a given drive, the durations on a given clock, splits
// into numbered files (also one that fails), and the final action's question with the power
// request it makes through a recording runner.

#include "CapstowModules.h"
#include "MessageBoxAnswers.h"
#include "capture/tests/ScriptedCaptureDevices.h"

#include "capstow/CapstowCaptureHandlers.h"
#include "capstow/CapstowMainFormHooks.h"
#include "capstow/CapstowSchedulerHandlers.h"
#include "capstow/TCapstowMainForm.h"
#include "capture/CaptureFileNames.h"
#include "capture/VideoCaptureDVControl.h"

#include "foundation/TFormMessageDlg.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinDisk.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinSystemInfo.h"

#include "platform/testing/EventPump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestSupport::PumpUntil;
using namespace Qiv_VideoCapture;

const std::string kDeskCam = "device Desk Cam\n  type 2\n  output YUY2 320x240 25\n";
constexpr double kSecond = 1.0 / 86400.0;
constexpr int64_t kMiB = 1048576;

using CaptureTests::MessageBoxAnswers;
constexpr auto FirstButton = MessageBoxAnswers::FirstButton;

class CapstowSchedulerTest : public CaptureTests::ScriptedDevicesTest
{
protected:
    void SetUp() override
    {
        ScriptedDevicesTest::SetUp();
        CaptureTests::StartCapstowModules();
        CapstowMainFormHooks& hooks = GetCapstowMainFormHooks();
        InstallCapstowCaptureHooks(hooks);
        InstallCapstowSchedulerHooks(hooks);
        hooks.FileCaptured = [this](TCapstowMainForm&, const UnicodeString& file) {
            handedBack_.push_back(file.ToUtf8());
        };
        hooks.CaptureHistoryAddFilm = [this](TCapstowMainForm&, const UnicodeString& file) {
            history_.push_back(file.ToUtf8());
        };
        // The size of the file being written, unless the test gives one.
        hooks.GetCurrentFileSize = [this](TCapstowMainForm& form) {
            return givenSize_ >= 0 ? givenSize_ : form.Parameters()->GetCaptureFileSize();
        };
        CapstowSchedulerSeams& seams = GetCapstowSchedulerSeams();
        seams.DiskFreeBytes = [this](const UnicodeString& drive) {
            drivesAsked_.push_back(drive.ToUtf8());
            return free_;
        };
        seams.DiskTotalBytes = [this](const UnicodeString&) { return total_; };
        previousRunner_ = Platform::SetPowerCommandRunner([this](const std::vector<std::u16string>& argv) {
            std::string line;
            for (const std::u16string& word : argv) {
                line += (line.empty() ? "" : " ") + UnicodeString(word).ToUtf8();
            }
            powerRequests_.push_back(line);
            return true;
        });
    }
    void TearDown() override
    {
        form_.reset();
        GetCapstowMainFormHooks() = {};
        GetCapstowSchedulerSeams() = {};
        Platform::SetPowerCommandRunner(previousRunner_);
        ScriptedDevicesTest::TearDown();
    }

    // A connected window on the given clock, writing to "take.avi" in the scratch folder.
    TCapstowMainForm& Connected()
    {
        UseTable(kDeskCam);
        form_ = std::make_unique<TCapstowMainForm>(nullptr);
        form_->InitializeCapture();
        EXPECT_GE(form_->Parameters()->GetSelectedDeviceIndex(), 0);
        form_->Scheduler()->Clock = [this] { return now_; };
        form_->EditFilePath->SetText(Path("take.avi"));
        return *form_;
    }

    void StartAndWrite(TCapstowMainForm& form)
    {
        CapstowCapture::StartCapture(form);
        ASSERT_TRUE(form.Capturing);
        ASSERT_TRUE(PumpUntil([&] { return form.Parameters()->GetCaptureFileSize() > 0; }, 10000));
    }

    // One second of the scheduler, `seconds` after its last tick.
    void Tick(TCapstowMainForm& form, double seconds = 1)
    {
        now_ += seconds * kSecond;
        form.Scheduler()->OnTimerTick(nullptr);
    }

    std::unique_ptr<TCapstowMainForm> form_;
    std::vector<std::string> handedBack_;
    std::vector<std::string> history_;
    std::vector<std::string> powerRequests_;
    std::vector<std::string> drivesAsked_;
    Platform::PowerCommandRunner previousRunner_;
    TDateTime now_ = 46000.5;
    int64_t givenSize_ = -1;
    int64_t free_ = 100000000000;
    int64_t total_ = 500000000000;
};

TEST_F(CapstowSchedulerTest, TheCaptureStopsWhenLessThanFiftyMebibytesAreFree)
{
    TCapstowMainForm& form = Connected();
    // A stop by the drive is not the scheduler's: no final action follows it.
    form.CheckBoxStopCapture->SetChecked(true);
    form.RadioBoxStopCaptureTime->SetChecked(true);
    form.TimeEditStopTime->SetText(u"10:00:00");
    form.CheckBoxAfterCapture->SetChecked(true);
    form.RadioBoxShutdown->SetChecked(true);
    MessageBoxAnswers answers(FirstButton);
    StartAndWrite(form);
    EXPECT_EQ(drivesAsked_.back(), UnicodeString(Platform::MountPointOf(form.CurrentFile.Std())).ToUtf8())
        << "the drive is the mount that holds the file";

    free_ = 52428800;
    Tick(form);
    EXPECT_TRUE(form.Capturing) << "exactly 50 MiB are enough";
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(form.LabelDiskFreeSpace->Caption(), FormatByteSize(52428800));
    EXPECT_EQ(form.LabelDiskUsage->Caption(), FormatByteSize(500000000000 - 52428800));

    free_ = 52428799;
    Tick(form);
    EXPECT_FALSE(form.Capturing);
    EXPECT_FALSE(form.StoppedByScheduler);
    EXPECT_FALSE(form.Scheduler()->IsRunning());
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].text, "Not enough free space on disk");
    EXPECT_EQ(answers.boxes[0].buttons.size(), 1u);
    EXPECT_EQ(history_.size(), 1u);
    EXPECT_TRUE(powerRequests_.empty());
}

TEST_F(CapstowSchedulerTest, LowSpaceTurnsChartAndLegendOrangeAndBack)
{
    TCapstowMainForm& form = Connected();
    StartAndWrite(form);
    ASSERT_NE(form.DiskChart, nullptr) << "made at the first capture start";
    ASSERT_NE(form.DiskFreeLegend, nullptr);
    ASSERT_NE(form.DiskUsageLegend, nullptr);
    EXPECT_EQ(form.DiskChart->Parent(), form.PanelForChart);
    EXPECT_EQ(form.DiskChart->Width(), 65);
    EXPECT_EQ(form.DiskChart->SecondColor, 0xFF5C8AD8u);
    EXPECT_EQ(form.DiskUsageLegend->BackgroundColor, 0xFF5C8AD8u);
    EXPECT_EQ(form.DiskChart->FirstColor, 0xFF65CF53u);

    const struct
    {
        int64_t total, free;
        uint32_t color;
        int64_t chartTotal, chartFree; // whole millions, a half to the even one
    } cases[] = {
        {500000000000, 209715199, 0xFFEC6E30, 500000000000, 210000000},
        {1002500000, 209715200, 0xFF65CF53, 1002000000, 210000000},
        {1003500000, 52500000, 0xFFEC6E30, 1004000000, 52000000},
        {1003500000, 300000000, 0xFF65CF53, 1004000000, 300000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.free);
        total_ = c.total;
        free_ = c.free;
        Tick(form);
        EXPECT_EQ(form.DiskChart->FirstColor, c.color);
        EXPECT_EQ(form.DiskFreeLegend->BackgroundColor, c.color);
        EXPECT_EQ(form.DiskUsageLegend->BackgroundColor, 0xFF5C8AD8u);
        EXPECT_EQ(form.DiskChart->Total, c.chartTotal);
        EXPECT_EQ(form.DiskChart->Free, c.chartFree);
    }
    const TSkinChartDiskSpace* chart = form.DiskChart;
    CapstowCapture::StopCapture(form);
    StartAndWrite(form);
    EXPECT_EQ(form.DiskChart, chart) << "made once";
    CapstowCapture::StopCapture(form);
}

TEST_F(CapstowSchedulerTest, TheDurationsFollowTheSchedulersClock)
{
    TCapstowMainForm& form = Connected();
    StartAndWrite(form);
    Tick(form, 90);
    EXPECT_EQ(form.LabdelVideoDuration->Caption(), u"00:01:30");
    EXPECT_EQ(form.LabelTotalVideoDuration->Caption(), u"00:01:30");
    EXPECT_EQ(form.LabelCurrentFileName->Caption(), u"take_001.avi");
    EXPECT_EQ(form.LabelFilesCount->Caption(), u"0");

    // A file longer than a day wraps to the time of day; the total's hours do not wrap.
    form.CapturedFilesDuration = 23 * 3600000.0;
    Tick(form, 25 * 3600 - 90);
    EXPECT_EQ(form.LabdelVideoDuration->Caption(), u"01:00:00");
    EXPECT_EQ(form.LabelTotalVideoDuration->Caption(), u"24:00:00");

    // A tape that moves again: the clock counts from one second.
    CapstowScheduler::RestartSchedulerClock(form);
    Tick(form, 0);
    EXPECT_EQ(form.LabdelVideoDuration->Caption(), u"00:00:01");
    form.CapturedFilesDuration = 0;
    CapstowCapture::StopCapture(form);
}

TEST_F(CapstowSchedulerTest, APathWithoutADriveShowsNoSpaceAndNeverStops)
{
    const struct
    {
        std::string file, drive;
    } drives[] = {
        {"clip.avi", ""},
        {"\\\\server\\share\\video\\clip.avi", "\\\\server\\share"},
        {"\\\\server", ""},
    };
    for (const auto& c : drives) {
        EXPECT_EQ(CapstowScheduler::DriveOf(UnicodeString(c.file.c_str())).ToUtf8(), c.drive) << c.file;
    }
    EXPECT_FALSE(CapstowScheduler::DriveOf(Path("take.avi")).IsEmpty());

    TCapstowMainForm& form = Connected();
    MessageBoxAnswers answers(FirstButton);
    form.CurrentFile = u"clip.avi";
    free_ = 0;
    CapstowScheduler::SchedulerOperateMessage(form, sotUpdate);
    EXPECT_TRUE(drivesAsked_.empty());
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(form.LabelDiskFreeSpace->Caption(), FormatByteSize(0));
    EXPECT_EQ(form.LabelDiskUsage->Caption(), FormatByteSize(0));
    EXPECT_EQ(form.LabelCurrentFileName->Caption(), u"clip.avi");
}

TEST_F(CapstowSchedulerTest, ASplitBySizeContinuesInTheNextNumberedFile)
{
    TCapstowMainForm& form = Connected();
    form.CheckBoxSplit->SetChecked(true);
    form.RadioBoxSplitSize->SetChecked(true);
    form.SpinEditSplitSize->SetText(u"1000");
    StartAndWrite(form);
    const std::string first = Path("take_001.avi").ToUtf8();
    const std::string second = Path("take_002.avi").ToUtf8();
    ASSERT_EQ(form.CurrentFile.ToUtf8(), first);
    EXPECT_EQ(form.Scheduler()->SplitSize, 1000 * kMiB);

    givenSize_ = 1000 * kMiB - 1;
    Tick(form);
    EXPECT_EQ(form.CurrentFile.ToUtf8(), first) << "one byte short of the limit";
    givenSize_ = 1000 * kMiB;
    Tick(form, 5);
    givenSize_ = -1;
    EXPECT_TRUE(form.Capturing);
    EXPECT_EQ(form.CurrentFile.ToUtf8(), second);
    EXPECT_EQ(form.Scheduler()->FileName.ToUtf8(), second);
    EXPECT_TRUE(form.Scheduler()->IsRunning());
    EXPECT_EQ(form.Scheduler()->FStartTime, now_) << "the new file's clock starts at the split";
    EXPECT_NEAR(form.Scheduler()->CapturedTimeOffset, 6 * kSecond, 1e-9);
    EXPECT_EQ(form.CapturedFilesCount, 1);
    EXPECT_EQ(form.Scheduler()->CapturedSizeOffset, form.CapturedFilesSize);
    EXPECT_GT(form.CapturedFilesSize, 0);
    EXPECT_EQ(history_, std::vector<std::string>{first});
    EXPECT_EQ(handedBack_, std::vector<std::string>{first});
    EXPECT_EQ(form.PanelKind, 1) << "the preview stays on";

    ASSERT_TRUE(PumpUntil([&] { return form.Parameters()->GetCaptureFileSize() > 0; }, 10000));
    Tick(form);
    EXPECT_EQ(form.LabelFilesCount->Caption(), u"1");
    CapstowCapture::StopCapture(form);
    EXPECT_EQ(history_, (std::vector<std::string>{first, second}));
    EXPECT_EQ(handedBack_, (std::vector<std::string>{first, second}));
    EXPECT_EQ(form.CapturedFilesCount, 2);
}

TEST_F(CapstowSchedulerTest, ATapeTheCaptureStartedShowsNoDurationUntilItMoves)
{
    UseTable("device Tape Deck\n  type 1\n  output dvsd 720x576 25\n  cassette\n");
    form_ = std::make_unique<TCapstowMainForm>(nullptr);
    form_->InitializeCapture();
    TCapstowMainForm& form = *form_;
    ASSERT_GE(form.Parameters()->GetSelectedDeviceIndex(), 0);
    VideoCaptureDVControl* dv = form.Parameters()->GetDVControl();
    ASSERT_NE(dv, nullptr);
    TScheduler& scheduler = *form.Scheduler();
    scheduler.Clock = [this] { return now_; };
    form.CurrentFile = Path("tape_002.avi");
    form.CapturedFilesDuration = 60000;
    scheduler.Start();
    form.LabelTotalVideoDuration->SetCaption(u"00:01:00");
    // As a split leaves a tape it started again.
    dv->PlayStartedByCapture = true;
    dv->FirstTimeCodePending = true;
    now_ += 5 * kSecond;
    scheduler.FOnOperateNow = now_;
    CapstowScheduler::SchedulerOperateMessage(form, sotUpdate);
    EXPECT_EQ(form.LabdelVideoDuration->Caption(), u"00:00:00");
    EXPECT_EQ(form.LabelTotalVideoDuration->Caption(), u"00:01:00") << "kept";

    // The first time code: the clock counts from one second.
    dv->FirstTimeCodePending = false;
    CapstowScheduler::RestartSchedulerClock(form);
    now_ += 2 * kSecond;
    scheduler.FOnOperateNow = now_;
    CapstowScheduler::SchedulerOperateMessage(form, sotUpdate);
    EXPECT_EQ(form.LabdelVideoDuration->Caption(), u"00:00:03");
    EXPECT_EQ(form.LabelTotalVideoDuration->Caption(), u"00:01:03");
    scheduler.Stop();
}

TEST_F(CapstowSchedulerTest, AFailedSplitStopsAndRecordsTheFinishedFileOnce)
{
    TCapstowMainForm& form = Connected();
    form.CheckBoxSplit->SetChecked(true);
    form.RadioBoxSplitTime->SetChecked(true);
    form.TimeEditSplitTime->SetText(u"00:00:10");
    // The split is no scheduled stop: no final action follows it.
    form.CheckBoxStopCapture->SetChecked(true);
    form.RadioBoxStopCaptureSize->SetChecked(true);
    form.SpinEditStopSize->SetText(u"5000");
    form.CheckBoxAfterCapture->SetChecked(true);
    form.RadioBoxShutdown->SetChecked(true);
    MessageBoxAnswers answers(FirstButton);
    StartAndWrite(form);
    const std::string first = form.CurrentFile.ToUtf8();
    // The next name cannot be made: the output folder is gone.
    form.EditFilePath->SetText(Path("gone/take.avi"));

    std::string error;
    try {
        Tick(form, 10);
    } catch (const Exception& e) {
        error = e.Message().ToUtf8();
    }
    EXPECT_EQ(error.rfind("Directory could not be found", 0), 0u) << error;
    EXPECT_FALSE(form.Capturing);
    EXPECT_FALSE(form.Scheduler()->IsRunning());
    EXPECT_EQ(form.CurrentFile.ToUtf8(), first);
    EXPECT_EQ(history_, std::vector<std::string>{first});
    EXPECT_EQ(handedBack_, std::vector<std::string>{first});
    EXPECT_EQ(form.CapturedFilesCount, 1);
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_TRUE(powerRequests_.empty());
}

TEST_F(CapstowSchedulerTest, ASplitAfterTheCaptureEndedLeavesTheSchedulerStopped)
{
    TCapstowMainForm& form = Connected();
    StartAndWrite(form);
    CapstowCapture::StopCapture(form);
    ASSERT_EQ(history_.size(), 1u);
    form.Scheduler()->Start();
    CapstowScheduler::SchedulerOperateMessage(form, sotSplitSize);
    EXPECT_FALSE(form.Scheduler()->IsRunning());
    EXPECT_EQ(history_.size(), 1u);
    EXPECT_EQ(form.CapturedFilesCount, 1);
}

TEST_F(CapstowSchedulerTest, TheFinalActionRunsOnlyOnTheFirstButtonOrTheCountdown)
{
    const auto escape = [](TFormMessageDlg& box) { box.DialogKey(VK_ESCAPE, TShiftState()); };
    const auto closeBox = [](TFormMessageDlg& box) { box.Close(); };
    const auto secondButton = [](TFormMessageDlg& box) { box.Buttons(1)->OnClick(box.Buttons(1)); };
    const auto countdown = [](TFormMessageDlg& box) {
        for (int second = 0; second < 20; ++second) {
            box.TimerTimer(nullptr);
        }
    };
    const std::string shutdown = "Do you want to shutdown the computer?";
    const std::string sleep = "Do you want to send the computer to sleep?";
    const struct
    {
        const char* name;
        bool sleep;
        bool afterCapture;
        MessageBoxAnswers::Answer answer;
        std::string question; // empty: no question
        std::string request;  // empty: none
    } cases[] = {
        {"shutdown now", false, true, FirstButton, shutdown, "systemctl poweroff"},
        {"shutdown countdown", false, true, countdown, shutdown, "systemctl poweroff"},
        {"shutdown refused", false, true, secondButton, shutdown, ""},
        {"shutdown escape", false, true, escape, shutdown, ""},
        {"shutdown close box", false, true, closeBox, shutdown, ""},
        {"sleep now", true, true, FirstButton, sleep, "systemctl hibernate --ignore-inhibitors"},
        {"sleep escape", true, true, escape, sleep, ""},
        {"after capture unchecked", false, false, FirstButton, "", ""},
    };
    TCapstowMainForm& form = Connected();
    form.CheckBoxStopCapture->SetChecked(true);
    form.RadioBoxStopCaptureTime->SetChecked(true);
    form.TimeEditStopTime->SetText(u"00:00:30");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        powerRequests_.clear();
        history_.clear();
        form.CheckBoxAfterCapture->SetChecked(c.afterCapture);
        (c.sleep ? form.RadioBoxSleep : form.RadioBoxShutdown)->SetChecked(true);
        size_t filmsAtQuestion = 0;
        MessageBoxAnswers answers([&](TFormMessageDlg& box) {
            filmsAtQuestion = history_.size();
            c.answer(box);
        });
        StartAndWrite(form);
        Tick(form, 29);
        EXPECT_TRUE(form.Capturing);
        Tick(form, 1);
        EXPECT_FALSE(form.Capturing);
        EXPECT_TRUE(form.StoppedByScheduler);
        EXPECT_EQ(history_.size(), 1u);
        if (c.question.empty()) {
            EXPECT_TRUE(answers.boxes.empty());
        } else {
            ASSERT_EQ(answers.boxes.size(), 1u);
            const MessageBoxAnswers::Box& box = answers.boxes[0];
            EXPECT_EQ(box.text, c.question);
            EXPECT_EQ(box.buttons, c.sleep ? (std::vector<std::string>{"Sleep now", "Does not sleep on"})
                                           : (std::vector<std::string>{"Shutdown now", "Does not shutdown"}));
            // The translated width (100) is the buttons' least: a caption that needs more
            // ("Does not shutdown") widens its button.
            ASSERT_EQ(box.widths.size(), 2u);
            EXPECT_EQ(box.widths[0], 100);
            EXPECT_GE(box.widths[1], 100);
            EXPECT_EQ(box.countdown, 20);
            EXPECT_EQ(filmsAtQuestion, 1u) << "the film is in the history before the question";
        }
        EXPECT_EQ(MsgDlgCustomButtonWidth, 80) << "the width is restored";
        EXPECT_EQ(powerRequests_,
                  c.request.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.request});
    }
}

} // namespace

// The scheduler's and the split's diagnostic lines reach the platform's debugger output, one line
// each; the CPU display shows the meter's value during the capture and is empty after it.
TEST_F(CapstowSchedulerTest, DiagnosticLinesGoToTheDebuggerOutputAndTheCpuDisplayEndsWithTheCapture)
{
    std::u16string debug;
    const Platform::DebugOutputSink previous =
        Platform::SetDebugOutputSink([&](std::u16string_view text) { debug += text; });
    TCapstowMainForm& form = Connected();
    form.CheckBoxSplit->SetChecked(true);
    form.RadioBoxSplitSize->SetChecked(true);
    form.SpinEditSplitSize->SetText(u"1000");
    StartAndWrite(form);
    ASSERT_NE(form.ProcInfo(), nullptr);
    form.ProcInfo()->usage = 37;
    form.ProcInfo()->OnChange(form.ProcInfo());
    EXPECT_EQ(form.LabelCPUUsage->Caption(), u"37%");

    givenSize_ = 1000 * kMiB;
    Tick(form, 3);
    givenSize_ = -1;
    CapstowCapture::StopCapture(form);
    Platform::SetDebugOutputSink(previous);
    EXPECT_EQ(form.LabelCPUUsage->Caption(), u"");
    // The split writes the finished file's milliseconds as a line of its own.
    EXPECT_NE(debug.find(u"3000\n"), std::u16string::npos) << UnicodeString(debug).ToUtf8();
}
