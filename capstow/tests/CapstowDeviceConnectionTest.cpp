// Capstow's main window and its capture devices over the scripted device table: connecting one
// device silently or showing the list, the boxes of a failed choice and of a device with limited
// support, the engine's errors reported once per burst, and the parameter lists that follow the
// engine.

#include "CapstowModules.h"
#include "MessageBoxAnswers.h"
#include "capture/tests/ScriptedCaptureDevices.h"

#include "capstow/CapstowCaptureHandlers.h"
#include "capstow/CapstowMainFormHooks.h"
#include "capstow/CapstowStartUp.h"
#include "capstow/TCapstowMainForm.h"
#include "capture/XUQivUseful.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TFormMessageDlg.h"
#include "foundation/TLanguageData.h"

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindows.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestSupport::PumpUntil;
using namespace Qiv_VideoCapture;

using CaptureTests::BoxWatcher;

class CapstowDeviceConnectionTest : public CaptureTests::ScriptedDevicesTest
{
protected:
    void SetUp() override
    {
        ScriptedDevicesTest::SetUp();
        CaptureTests::StartCapstowModules();
        InstallCapstowCaptureHooks(GetCapstowMainFormHooks());
    }
    void TearDown() override
    {
        form_.reset();
        GetCapstowMainFormHooks() = {};
        ScriptedDevicesTest::TearDown();
    }

    TCapstowMainForm& Start(const std::string& table, bool shown = false)
    {
        UseTable(table);
        form_ = std::make_unique<TCapstowMainForm>(nullptr);
        if (shown) {
            form_->Show();
        }
        form_->InitializeCapture();
        return *form_;
    }

    std::unique_ptr<TCapstowMainForm> form_;
};

const std::string kDeskCam = "device Desk Cam\n  type 2\n  output YUY2 320x240 25\n";
const std::string kBusyCam = "device Busy Cam\n  type 2\n  output YUY2 320x240 25\n  busy\n";

TEST_F(CapstowDeviceConnectionTest, OneDeviceAtTheStartIsConnectedWithoutABoxEvenWhenItFails)
{
    const struct
    {
        std::string table;
        bool connected;
    } cases[] = {{kDeskCam, true}, {kBusyCam, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        BoxWatcher watcher;
        TCapstowMainForm& form = Start(c.table);
        EXPECT_EQ(form.Parameters()->GetSelectedDeviceIndex() >= 0, c.connected);
        EXPECT_EQ(form.PanelKind, c.connected ? 1 : 0) << "the video, or the device list";
        EXPECT_EQ(form.ButtonStartStopCapture->Enabled(), c.connected);
        EXPECT_EQ(form.cbAudioSampleRate->Enabled(), c.connected);
        EXPECT_EQ(form.Caption(), c.connected ? u"Qiv Capstow (Web Cam - Desk Cam)" : u"Qiv Capstow");
        // The tabs stay switchable while their contents are disabled.
        EXPECT_TRUE(form.PageControl->Enabled());
        Application->ProcessMessages();
        EXPECT_TRUE(watcher.boxes.empty());
        form_.reset();
    }
}

TEST_F(CapstowDeviceConnectionTest, SeveralDevicesShowTheListAndAFailedChoiceShowsTheBox)
{
    // The device panel is told of every device in the engine's order.
    std::vector<std::string> panel;
    CapstowMainFormHooks& hooks = GetCapstowMainFormHooks();
    hooks.DevicePanelClear = [&](TCapstowMainForm&) { panel.push_back("clear"); };
    hooks.DevicePanelAddDevice = [&](TCapstowMainForm&, int32_t type, const UnicodeString& name) {
        panel.push_back(std::to_string(type) + " " + name.ToUtf8());
    };
    hooks.DevicePanelRefresh = [&](TCapstowMainForm&) { panel.push_back("refresh"); };
    BoxWatcher watcher;
    TCapstowMainForm& form = Start(kBusyCam + kDeskCam);
    EXPECT_EQ(panel, (std::vector<std::string>{"clear", "2 Busy Cam", "2 Desk Cam", "refresh"}));
    EXPECT_EQ(form.PanelKind, 0);
    EXPECT_LT(form.Parameters()->GetSelectedDeviceIndex(), 0);
    EXPECT_FALSE(form.ButtonStartStopCapture->Enabled());
    Application->ProcessMessages();
    EXPECT_TRUE(watcher.boxes.empty());

    CapstowCapture::OnDeviceTileSelected(form, 0);
    ASSERT_EQ(watcher.boxes.size(), 1u);
    EXPECT_EQ(watcher.boxes[0].text.rfind("Couldn't connect to device.\n", 0), 0u) << watcher.boxes[0].text;
    EXPECT_EQ(watcher.boxes[0].buttons.front(), "OK");
    EXPECT_EQ(watcher.boxes[0].buttons.back(), "Send mail");
    EXPECT_FALSE(form.ButtonStartStopCapture->Enabled());

    CapstowCapture::OnDeviceTileSelected(form, 1);
    EXPECT_EQ(watcher.boxes.size(), 1u);
    EXPECT_EQ(form.Parameters()->GetSelectedDeviceIndex(), 1);
    EXPECT_EQ(form.DeviceName, u"Desk Cam");
    EXPECT_TRUE(form.ButtonStartStopCapture->Enabled());
}

TEST_F(CapstowDeviceConnectionTest, ADeviceWithLimitedSupportIsWarnedOfAfterEachConnection)
{
    const std::string table = "device Dazzle DVC100\n  type 4\n  output YUY2 320x240 25\n"
                              "  standard PAL\n  current-standard 0\n" +
                              kDeskCam;
    BoxWatcher watcher;
    TCapstowMainForm& form = Start(table, true);
    const struct
    {
        int32_t device;
        size_t boxes;
    } choices[] = {{0, 1}, {1, 1}, {0, 2}};
    for (const auto& c : choices) {
        ASSERT_TRUE(CapstowCapture::ConnectToDevice(form, c.device, true)) << c.device;
        EXPECT_EQ(watcher.boxes.size(), c.boxes) << c.device;
    }
    EXPECT_EQ(
        watcher.boxes.back().text,
        "Some functions of this device are not correctly supported by the program. Please, read help for "
        "additional information.");
    EXPECT_EQ(watcher.boxes.back().buttons, (std::vector<std::string>{"OK", "Help"}));
}

TEST_F(CapstowDeviceConnectionTest, TheEnginesErrorsShowOneBoxPerBurstAndALostDeviceIsDropped)
{
    BoxWatcher watcher;
    TCapstowMainForm& form = Start(kDeskCam);
    ASSERT_GE(form.Parameters()->GetSelectedDeviceIndex(), 0);
    // Code 0 is no error.
    form.OnCaptureError(0, u"nothing");
    ASSERT_TRUE(PumpUntil([&] { return !form.TimerDeviceError->Enabled(); }, 30000));
    EXPECT_TRUE(watcher.boxes.empty());

    form.OnCaptureError(-7, u"first");
    form.OnCaptureError(-8, u"second");
    form.OnCaptureError(-9, u"last");
    ASSERT_TRUE(
        PumpUntil([&] { return !watcher.boxes.empty() && !form.TimerDeviceError->Enabled(); }, 30000));
    ASSERT_EQ(watcher.boxes.size(), 1u);
    EXPECT_EQ(watcher.boxes[0].text, "last ErrorId: -9");
    EXPECT_EQ(watcher.boxes[0].buttons, (std::vector<std::string>{"OK", "Help", "Send mail"}));
    EXPECT_EQ(form.DeviceName, u"Desk Cam") << "another error keeps the device";
    EXPECT_EQ(form.PanelKind, 1);

    form.OnCaptureError(-3, u"gone");
    ASSERT_TRUE(
        PumpUntil([&] { return watcher.boxes.size() == 2 && !form.TimerDeviceError->Enabled(); }, 30000));
    EXPECT_EQ(
        watcher.boxes[1].text,
        "Device is not responding. Verify that the device is connected correctly and turned on. ErrorId: -3");
    EXPECT_EQ(form.DeviceName, u"");
    EXPECT_EQ(form.Caption(), u"Qiv Capstow");
    EXPECT_EQ(form.PanelKind, 0) << "the device list is read again and shown";
    EXPECT_FALSE(form.ButtonStartStopCapture->Enabled());
}

TEST_F(CapstowDeviceConnectionTest, ParameterListsFollowTheEngineAndAnEmptyListShowsNone)
{
    TCapstowMainForm& form = Start("device Silent Cam\n  type 2\n  output YUY2 320x240 25\n  audio none\n");
    ASSERT_GE(form.Parameters()->GetSelectedDeviceIndex(), 0);
    // The camera has no sound: its audio source list is "none", disabled and kept so.
    EXPECT_EQ(form.cbAudioDeviceInput->Items()->Count(), 1);
    EXPECT_EQ(form.cbAudioDeviceInput->Items()->Strings(0), u"none");
    EXPECT_EQ(form.cbAudioDeviceInput->Tag(), 1);
    EXPECT_FALSE(form.cbAudioDeviceInput->Enabled());
    CapstowCapture::EnableMainControls(form, true);
    EXPECT_FALSE(form.cbAudioDeviceInput->Enabled());
    EXPECT_EQ(form.CaptionKeys.at(form.cbAudioDeviceInput), u"ForEmptyComboBox");

    // A filled list is enabled again; the engine's selection selects without a click.
    int clicks = 0;
    form.cbAudioChannels->OnClick = [&](TObject*) { ++clicks; };
    CapstowCapture::FillParameterList(form, form.cbAudioChannels, u"Mono\r\nStereo");
    EXPECT_EQ(form.cbAudioChannels->Tag(), 0);
    EXPECT_TRUE(form.cbAudioChannels->Enabled());
    EXPECT_EQ(form.cbAudioChannels->ItemIndex(), -1);
    EXPECT_EQ(form.CaptionKeys.count(form.cbAudioChannels), 0u);
    CapstowCapture::OnParameterSelected(form, ptChannels, 1);
    EXPECT_EQ(form.cbAudioChannels->ItemIndex(), 1);
    CapstowCapture::OnParameterSelected(form, ptChannels, 5);
    EXPECT_EQ(form.cbAudioChannels->ItemIndex(), 1) << "an index out of range selects nothing new";
    EXPECT_EQ(clicks, 0);

    // The shared list: an empty bitrate list keeps the sample sizes, an empty sample-size list
    // turns it into "none".
    CapstowCapture::OnParameterListChanged(form, ptSampleSize, u"8 bit\r\n16 bit");
    EXPECT_EQ(form.LabelSampleSizeOrBitRate->Caption(), u"Sample Size");
    CapstowCapture::OnParameterListChanged(form, ptAudioBitrate, u"");
    EXPECT_EQ(form.cbAudioBitRateOrSampleSize->Items()->Count(), 2);
    EXPECT_EQ(form.LabelSampleSizeOrBitRate->Caption(), u"Sample Size");
    CapstowCapture::OnParameterListChanged(form, ptAudioBitrate, u"128 kbit/s");
    EXPECT_EQ(form.LabelSampleSizeOrBitRate->Caption(), u"Bit Rate");
    CapstowCapture::OnParameterListChanged(form, ptSampleSize, u"");
    EXPECT_EQ(form.cbAudioBitRateOrSampleSize->Items()->Strings(0), u"none");
    EXPECT_FALSE(form.cbAudioBitRateOrSampleSize->Enabled());

    // The formats of the presets not chosen are shown greyed.
    EXPECT_TRUE(form.RadioBoxPresetDefault->Checked());
    EXPECT_EQ(form.ComboBoxVideoFormatNative->Tag(), 1);
    EXPECT_FALSE(form.ComboBoxVideoFormatNative->Enabled());
    EXPECT_GT(form.ComboBoxVideoFormatNative->Items()->Count(), 0);
}

} // namespace

namespace {

TEST_F(CapstowDeviceConnectionTest, OnlyTheSecondStartsRequestIsAnsweredWithTheApplicationWindow)
{
    TCapstowMainForm& form = Start(kDeskCam);
    const struct
    {
        WPARAM wParam;
        LPARAM lParam;
        bool answered;
    } cases[] = {{1000, 1000, true}, {1000, 1, false}, {1, 1000, false}, {0, 0, false}};
    for (const auto& c : cases) {
        const LRESULT reply = SendMessageW(form.Handle(), WM_CAPSTOW_BRING_TO_FRONT, c.wParam, c.lParam);
        EXPECT_EQ(reply == LRESULT(Application->Handle()), c.answered) << c.wParam << " " << c.lParam;
    }
}

TEST_F(CapstowDeviceConnectionTest, AGuardedControlIsEnabledOnlyWhileItsGuardIsCheckedAndEnabled)
{
    TCapstowMainForm& form = Start(kDeskCam);
    const struct
    {
        bool split;
        bool byTime;
        bool enable;
        bool radioTime;
        bool timeEdit;
        bool sizeEdit;
    } cases[] = {
        {false, true, true, false, false, false},
        {true, true, true, true, true, false},
        {true, false, true, true, false, true},
        {true, true, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.split << c.byTime << c.enable);
        form.CheckBoxSplit->SetChecked(c.split);
        (c.byTime ? form.RadioBoxSplitTime : form.RadioBoxSplitSize)->SetChecked(true);
        CapstowCapture::EnableSettingsControls(form, c.enable);
        EXPECT_EQ(form.CheckBoxSplit->Enabled(), c.enable);
        EXPECT_EQ(form.RadioBoxSplitTime->Enabled(), c.radioTime);
        EXPECT_EQ(form.TimeEditSplitTime->Enabled(), c.timeEdit);
        EXPECT_EQ(form.SpinEditSplitSize->Enabled(), c.sizeEdit);
    }
}

TEST_F(CapstowDeviceConnectionTest, TheSharedAudioListSetsTheBitrateAndThenTheSampleSize)
{
    CapstowArguments() = {u"-log"};
    TCapstowMainForm& form = Start(kDeskCam);
    TComboBox* shared = form.cbAudioBitRateOrSampleSize;
    ASSERT_GT(shared->Items()->Count(), 0);
    shared->SetItemIndex(0);
    CapstowCapture::cbCaptureParameterClick(form, shared);
    // Anything but a list is no choice.
    CapstowCapture::cbCaptureParameterClick(form, form.ButtonStartStopCapture);
    std::ifstream in((GetLogFolder() + u"/Capstow.log").ToUtf8(), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string bitrate = "Set parameter.\r\n\ttype: 8\r\n\tnumber: 0\r\n";
    const std::string sampleSize = "Set parameter.\r\n\ttype: 9\r\n\tnumber: 0\r\n";
    const size_t first = log.find(bitrate);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(sampleSize, first), std::string::npos) << log;
    EXPECT_EQ(log.find("type: 9", first + bitrate.size()), log.rfind("type: 9"));
    EXPECT_TRUE(form.SampleRateNoticeSuppressed) << "a choice other than the sample rate";
}

TEST_F(CapstowDeviceConnectionTest, TheSupportReportNamesTheSystemDeviceAndFormats)
{
    TCapstowMainForm& form = Start(kDeskCam);
    const std::string report = CapstowCapture::SupportReport(form, u"It broke ErrorId: 5").ToUtf8();
    const std::string video = form.Parameters()->GetVideoFormatName().ToUtf8();
    EXPECT_EQ(report.rfind("Error: It broke ErrorId: 5\n\nOS: ", 0), 0u) << report;
    EXPECT_NE(report.find("\nDevice: Web Cam - Desk Cam\nVideo format: " + video + "\nAudio format: "),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\nNative formats:\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nDefault format:"), std::string::npos) << report;
}

TEST_F(CapstowDeviceConnectionTest, TheCapturingNoticeShowsOnlyItsIconAndLetters)
{
    TCapstowMainForm& form = Start(kDeskCam);
    CapstowCapture::ShowCapturingMessage(form, u"Capturing", true);
    EXPECT_TRUE(form.PanelMessage->Visible());
    TBitmap* picture = form.ImageMessage->Picture()->Bitmap();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), form.PanelMessage->Width());
    // The red dot, the red letters after it, and the panel's white elsewhere.
    const int dotX = (form.PanelMessage->Height() - form.ImageListRecord->Height()) / 2 + 8;
    EXPECT_EQ(ColorToRGB(picture->Canvas()->Pixels(dotX, 8)), clRed);
    bool redLetters = false;
    for (int x = form.ImageListRecord->Width() + 10; x < picture->Width() && !redLetters; ++x) {
        for (int y = 0; y < picture->Height() && !redLetters; ++y) {
            const TColor c = ColorToRGB(picture->Canvas()->Pixels(x, y));
            redLetters = (c & 0xFF) > 150 && ((c >> 8) & 0xFF) < 100;
        }
    }
    EXPECT_TRUE(redLetters);
    EXPECT_EQ(ColorToRGB(picture->Canvas()->Pixels(picture->Width() - 1, picture->Height() - 1)), clWhite);
    CapstowCapture::ShowCapturingMessage(form, UnicodeString(), false);
    EXPECT_FALSE(form.PanelMessage->Visible());
}

TEST_F(CapstowDeviceConnectionTest, TheEnginesOwnSampleRateChangeIsToldOnlyAfterTheUserPickedARate)
{
    TCapstowMainForm& form = Start(kDeskCam);
    QivRegistry program(HKEY_CURRENT_USER, CapstowRegistryKey);
    const struct
    {
        bool suppressed;
        bool doNotShow;
        bool engineChanged;
        size_t boxes;
    } cases[] = {
        {true, false, true, 0},   // after the user picked an audio format
        {false, true, true, 0},   // the user asked not to be told
        {false, false, false, 0}, // the user's own choice
        {false, false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.suppressed << c.doNotShow << c.engineChanged);
        program.WriteBool(u"DoNotShowChangeSampleRate", c.doNotShow);
        form.SampleRateNoticeSuppressed = c.suppressed;
        form.Parameters()->InSampleRateCheck = c.engineChanged;
        form.LabelAudioFormat->SetCaption(u"");
        BoxWatcher watcher;
        watcher.tick = true;
        CapstowCapture::OnParameterSelected(form, ptSampleRate, 0);
        form.Parameters()->InSampleRateCheck = false;
        ASSERT_EQ(watcher.boxes.size(), c.boxes);
        if (c.boxes == 1) {
            EXPECT_EQ(watcher.boxes[0].text,
                      "Your device does not support this sample rate. Sample rate has been "
                      "changed automatically.");
            EXPECT_TRUE(program.ReadBool(u"DoNotShowChangeSampleRate", false)) << "the ticked box is kept";
        }
        if (c.engineChanged) {
            EXPECT_EQ(form.LabelAudioFormat->Caption(), form.Parameters()->GetAudioFormatDescription());
        }
    }
}

} // namespace
