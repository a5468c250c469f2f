// Capstow's main window capturing from a scripted device: the output file's name, the states of
// a start and a stop with their totals and panels, and the stops and starts that fail on the way.

#include "CapstowModules.h"
#include "capture/tests/ScriptedCaptureDevices.h"

#include "capstow/CapstowCaptureHandlers.h"
#include "capstow/CapstowMainFormHooks.h"
#include "capstow/TCapstowMainForm.h"
#include "capture/XUQivUseful.h"

#include "foundation/TLanguageData.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestSupport::PumpUntil;
using namespace Qiv_VideoCapture;

const std::string kDeskCam = "device Desk Cam\n  type 2\n  output YUY2 320x240 25\n";

class CapstowCaptureTest : public CaptureTests::ScriptedDevicesTest
{
protected:
    void SetUp() override
    {
        ScriptedDevicesTest::SetUp();
        CaptureTests::StartCapstowModules();
        CapstowMainFormHooks& hooks = GetCapstowMainFormHooks();
        InstallCapstowCaptureHooks(hooks);
        hooks.FileCaptured = [this](TCapstowMainForm&, const UnicodeString& file) {
            handedBack_.push_back(file.ToUtf8());
        };
        hooks.CaptureHistoryAddFilm = [this](TCapstowMainForm&, const UnicodeString& file) {
            history_.push_back(file.ToUtf8());
            if (!historyReads_) {
                throw Exception(u"The file cannot be read.");
            }
        };
    }
    void TearDown() override
    {
        form_.reset();
        GetCapstowMainFormHooks() = {};
        ScriptedDevicesTest::TearDown();
    }

    TCapstowMainForm& Connected()
    {
        UseTable(kDeskCam);
        form_ = std::make_unique<TCapstowMainForm>(nullptr);
        form_->InitializeCapture();
        EXPECT_GE(form_->Parameters()->GetSelectedDeviceIndex(), 0);
        return *form_;
    }

    // Captures until the file has grown, then stops.
    void CaptureOnce(TCapstowMainForm& form)
    {
        CapstowCapture::StartCapture(form);
        ASSERT_TRUE(form.Capturing);
        ASSERT_TRUE(PumpUntil([&] { return form.Parameters()->GetCaptureFileSize() > 0; }, 10000));
        CapstowCapture::StopCapture(form);
    }

    std::unique_ptr<TCapstowMainForm> form_;
    std::vector<std::string> handedBack_;
    std::vector<std::string> history_;
    bool historyReads_ = true;
};

TEST_F(CapstowCaptureTest, TheOutputFileIsNumberedAfterTheNameBeforeItsFirstDot)
{
    TCapstowMainForm& form = Connected();
    const UnicodeString extension = form.Parameters()->GetFileExtension();
    ASSERT_FALSE(extension.IsEmpty());
    const std::string ext = "." + extension.ToUtf8();
    const std::string folder = scratch_.Path().string() + "/";
    struct Case
    {
        std::string path;
        std::vector<std::string> existing;
        std::string file;  // expected, or empty when refused
        std::string error; // the refusal's text
    };
    const Case cases[] = {
        {folder + "holiday.trip.avi", {}, folder + "holiday_001" + ext, ""},
        {folder + "holiday.trip.avi", {"holiday_001" + ext}, folder + "holiday_002" + ext, ""},
        {folder, {}, folder + "Captured_file_001" + ext, ""},
        {folder + "missing/clip.avi", {}, "", "Directory could not be found \"" + folder + "missing/\""},
        // No folder at all: there is no drive to hold the file.
        {"clip.avi", {}, "", "Not enough free space on disk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        for (const std::string& name : c.existing) {
            std::ofstream(folder + name) << "taken";
        }
        form.CurrentFile = UnicodeString();
        form.EditFilePath->SetText(UnicodeString(c.path.c_str()));
        std::string error;
        try {
            CapstowCapture::MakeCaptureFileName(form);
        } catch (const Exception& e) {
            error = e.Message().ToUtf8();
        }
        EXPECT_EQ(error, c.error);
        if (c.error.empty()) {
            EXPECT_EQ(form.CurrentFile.ToUtf8(), c.file);
        }
        for (const std::string& name : c.existing) {
            std::filesystem::remove(folder + name);
        }
    }
}

TEST_F(CapstowCaptureTest, ACaptureLocksTheSettingsAndItsStopCountsAndHandsOnTheFile)
{
    TCapstowMainForm& form = Connected();
    form.EditFilePath->SetText(Path("take.avi"));
    form.CheckBoxStopCapture->SetChecked(true);
    form.RadioBoxStopCaptureSize->SetChecked(true);
    form.SpinEditStopSize->SetText(u"700");

    CapstowCapture::StartCapture(form);
    ASSERT_TRUE(form.Capturing);
    const UnicodeString first = form.CurrentFile;
    EXPECT_EQ(first, Path("take_001.avi"));
    EXPECT_EQ(form.ButtonStartStopCapture->Caption(), u"Stop Capture");
    EXPECT_EQ(form.ActionCapture->Hint(), u"Stop Capture");
    EXPECT_FALSE(form.EditFilePath->Enabled());
    EXPECT_FALSE(form.cbAudioSampleRate->Enabled());
    EXPECT_FALSE(form.CheckBoxSplit->Enabled());
    EXPECT_TRUE(form.PanelStartCapture->Visible());
    EXPECT_FALSE(form.PanelStopCapture->Visible());
    EXPECT_TRUE(form.PanelMessage->Visible()) << "the capturing notice over the video";
    EXPECT_EQ(form.PanelKind, 1);
    EXPECT_EQ(form.Scheduler()->StopSize, 734003200);
    EXPECT_TRUE(form.Scheduler()->Operations.Contains(sotStopSize));
    EXPECT_TRUE(form.Scheduler()->Operations.Contains(sotUpdate));
    EXPECT_TRUE(form.Scheduler()->IsRunning());
    ASSERT_TRUE(PumpUntil([&] { return form.Parameters()->GetCaptureFileSize() > 0; }, 10000));

    CapstowCapture::StopCapture(form);
    EXPECT_FALSE(form.Capturing);
    EXPECT_FALSE(form.Scheduler()->IsRunning());
    EXPECT_FALSE(form.PanelMessage->Visible());
    EXPECT_EQ(form.ButtonStartStopCapture->Caption(), u"Start Capture");
    EXPECT_TRUE(form.EditFilePath->Enabled());
    EXPECT_TRUE(form.PanelStopCapture->Visible());
    EXPECT_EQ(form.CapturedFilesCount, 1);
    const auto size = std::filesystem::file_size(first.ToUtf8());
    EXPECT_EQ(form.CapturedFilesSize, int64_t(size));
    EXPECT_EQ(form.LabelSummaryFilesCount->Caption(), u"1");
    EXPECT_EQ(handedBack_, std::vector<std::string>{first.ToUtf8()});
    EXPECT_EQ(history_, std::vector<std::string>{first.ToUtf8()});
    // After a stop the history is in front and the preview is off.
    EXPECT_EQ(form.PanelKind, 2);
    EXPECT_FALSE(form.Parameters()->IsPreview());
    EXPECT_EQ(form.ActionPreview->Caption(), u"Return to preview mode");

    // A second stop request does nothing.
    CapstowCapture::StopCapture(form);
    EXPECT_EQ(form.CapturedFilesCount, 1);
    EXPECT_EQ(handedBack_.size(), 1u);

    CaptureOnce(form);
    EXPECT_EQ(form.CurrentFile, Path("take_002.avi"));
    EXPECT_EQ(form.CapturedFilesCount, 2);
    EXPECT_EQ(handedBack_.size(), 2u);
}

TEST_F(CapstowCaptureTest, WithoutADeviceTheStartStopButtonDoesNothing)
{
    UseTable("device Busy Cam\n  type 2\n  output YUY2 320x240 25\n  busy\n");
    form_ = std::make_unique<TCapstowMainForm>(nullptr);
    form_->InitializeCapture();
    form_->EditFilePath->SetText(Path("take.avi"));
    CapstowCapture::ButtonStartStopCaptureClick(*form_, form_->ButtonStartStopCapture);
    EXPECT_FALSE(form_->Capturing);
    EXPECT_EQ(form_->CurrentFile, u"");
    // Only the button is a sender of the command.
    CapstowCapture::ButtonStartStopCaptureClick(*form_, form_->EditFilePath);
    EXPECT_FALSE(form_->Capturing);
}

TEST_F(CapstowCaptureTest, ARefusedStartAddsNothingToTheTotalsAndRestoresTheIdleState)
{
    TCapstowMainForm& form = Connected();
    form.EditFilePath->SetText(Path("take.avi"));
    CaptureOnce(form);
    ASSERT_EQ(form.CapturedFilesCount, 1);
    const int64_t size = form.CapturedFilesSize;
    const double duration = form.CapturedFilesDuration;
    CapstowCapture::SetPreview(form, true);

    form.EditFilePath->SetText(Path("missing/take.avi"));
    EXPECT_THROW(CapstowCapture::StartCapture(form), Exception);
    EXPECT_FALSE(form.Capturing);
    EXPECT_EQ(form.CapturedFilesCount, 1);
    EXPECT_EQ(form.CapturedFilesSize, size);
    EXPECT_EQ(form.CapturedFilesDuration, duration);
    EXPECT_EQ(form.ButtonStartStopCapture->Caption(), u"Start Capture");
    EXPECT_TRUE(form.EditFilePath->Enabled());
    EXPECT_TRUE(form.PanelStopCapture->Visible());
    EXPECT_EQ(form.PanelKind, 1) << "the preview stays on";
    EXPECT_EQ(handedBack_.size(), 1u);
}

TEST_F(CapstowCaptureTest, AStopThatFailsMidwayCountsTheFileOnceAndStillHandsItOn)
{
    TCapstowMainForm& form = Connected();
    form.EditFilePath->SetText(Path("take.avi"));
    CapstowCapture::StartCapture(form);
    ASSERT_TRUE(PumpUntil([&] { return form.Parameters()->GetCaptureFileSize() > 0; }, 10000));
    // A step after the totals fails: the state is finished a second time.
    int failures = 1;
    GetCapstowMainFormHooks().UpdateDVControls = [&](TCapstowMainForm&, bool) {
        if (failures-- > 0) {
            throw Exception(u"The camcorder's buttons failed.");
        }
    };
    EXPECT_THROW(CapstowCapture::StopCapture(form), Exception);
    EXPECT_FALSE(form.Capturing);
    EXPECT_EQ(form.CapturedFilesCount, 1);
    EXPECT_EQ(form.CapturedFilesSize, int64_t(std::filesystem::file_size(form.CurrentFile.ToUtf8())));
    EXPECT_EQ(form.ButtonStartStopCapture->Caption(), u"Start Capture");
    EXPECT_EQ(handedBack_, std::vector<std::string>{form.CurrentFile.ToUtf8()});
    EXPECT_EQ(history_.size(), 1u);
    EXPECT_EQ(form.PanelKind, 0) << "the device list is read again and shown";
    CapstowCapture::StopCapture(form);
    EXPECT_EQ(form.CapturedFilesCount, 1);
    // The same file handed in again is not counted again.
    EXPECT_EQ(CapstowCapture::AddFileToTotals(form, form.CurrentFile), 0u);
    EXPECT_EQ(form.CapturedFilesCount, 1);
}

TEST_F(CapstowCaptureTest, ADiscFolderCountsWithItsTitlesLengthAndAllItsFiles)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TCapstowMainForm& form = Connected();
    // What the DVD-Video output type leaves: a folder with two seconds in its title's stream and
    // its information files.
    std::string error;
    const std::string stream = TestSupport::CachedMedia(
        {"-f", "lavfi", "-i", "testsrc2=s=352x288:r=25:d=2", "-c:v", "mpeg2video", "-f", "dvd"},
        "totals-title.vob", &error);
    ASSERT_FALSE(stream.empty()) << error;
    const std::filesystem::path folder = scratch_.Path() / "disc_001.mpg";
    std::filesystem::create_directories(folder / "VIDEO_TS");
    std::filesystem::copy_file(stream, folder / "VIDEO_TS" / "VTS_01_1.VOB");
    std::ofstream(folder / "VIDEO_TS" / "VIDEO_TS.IFO") << std::string(2048, 'i');
    const uint64_t bytes = std::filesystem::file_size(stream) + 2048;
    EXPECT_EQ(CapstowCapture::AddFileToTotals(form, UnicodeString(folder.string())), bytes);
    EXPECT_EQ(form.CapturedFilesCount, 1);
    EXPECT_EQ(form.CapturedFilesSize, int64_t(bytes));
    EXPECT_NEAR(form.CapturedFilesDuration, 2000, 80);
}

TEST_F(CapstowCaptureTest, AFileThatCannotBeReadAtTheStopStillEndsTheCapture)
{
    TCapstowMainForm& form = Connected();
    const UnicodeString broken = Path("broken_001.avi");
    std::ofstream(broken.ToUtf8()) << "not a video at all";
    historyReads_ = false;
    form.CurrentFile = broken;
    form.DeviceCaptureStarted = true;
    form.Capturing = true;
    EXPECT_THROW(CapstowCapture::StopCapture(form), Exception);
    EXPECT_FALSE(form.Capturing);
    EXPECT_EQ(form.ButtonStartStopCapture->Caption(), u"Start Capture");
    EXPECT_TRUE(form.PanelStopCapture->Visible());
    EXPECT_EQ(handedBack_, std::vector<std::string>{broken.ToUtf8()});
    EXPECT_EQ(history_, std::vector<std::string>{broken.ToUtf8()});
    // The stop itself went through: the file is in the totals and the preview keeps its state.
    EXPECT_EQ(form.CapturedFilesCount, 1);
    EXPECT_EQ(form.PanelKind, 1);
}

TEST_F(CapstowCaptureTest, TheDiskNoteWithoutAVideoFormatDoesNotBreakTheStop)
{
    TCapstowMainForm& form = Connected();
    form.EditFilePath->SetText(Path("take.avi"));
    CapstowCapture::StartCapture(form);
    ASSERT_TRUE(PumpUntil([&] { return form.Parameters()->GetCaptureFileSize() > 0; }, 10000));
    form.Parameters()->SetValue(ptVideoFormat, -1);
    EXPECT_THROW(form.UpdateDiskNote(), Exception) << "the note alone raises";
    EXPECT_NO_THROW(CapstowCapture::StopCapture(form));
    EXPECT_FALSE(form.Capturing);
    EXPECT_EQ(form.CapturedFilesCount, 1);
    EXPECT_TRUE(form.PanelStopCapture->Visible());
    EXPECT_EQ(form.LabelSummaryFilesCount->Caption(), u"1");
    EXPECT_EQ(handedBack_.size(), 1u);
}

} // namespace
