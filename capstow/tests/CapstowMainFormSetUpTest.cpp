// How Capstow's main window is put together: its construction order with the later units plugged
// in through the hooks, the switches handed to the parameter model, help from the machine's
// settings, the application's exception and message events, and the capture start over the
// scripted capture devices.

#include "CapstowModules.h"
#include "capture/tests/ScriptedCaptureDevices.h"

#include "capstow/CapstowMainFormHooks.h"
#include "capstow/CapstowStartUp.h"
#include "capstow/TCapstowMainForm.h"
#include "capture/VideoCaptureBase.h"
#include "capture/XUQivUseful.h"

#include "foundation/QivHelp.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TLanguageData.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinUser.h"

#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using Qiv_VideoCapture::ParametersType;

constexpr const char* kOneCamera = "device Desk Cam\n"
                                   "  type 2\n"
                                   "  output YUY2 640x480 30\n";

class CapstowMainFormSetUpTest : public CaptureTests::ScriptedDevicesTest
{
protected:
    void SetUp() override
    {
        ScriptedDevicesTest::SetUp();
        CaptureTests::StartCapstowModules();
    }
    void TearDown() override
    {
        form_.reset();
        GetCapstowMainFormHooks() = {};
        CapstowArguments().clear();
        ScriptedDevicesTest::TearDown();
    }

    // A part that notes its translation and its end.
    struct Part : CapstowOwnedPart
    {
        Part(std::vector<std::string>& events, std::string name) : events(events), name(std::move(name)) {}
        ~Part() override { events.push_back("free " + name); }
        void Translate() override { events.push_back("translate " + name); }
        std::vector<std::string>& events;
        std::string name;
    };

    // Every hook notes its call in events_.
    void NoteEveryHook()
    {
        CapstowMainFormHooks& hooks = GetCapstowMainFormHooks();
        hooks.EnableMainControls = [this](TCapstowMainForm&, bool on) {
            events_.push_back("enable " + std::to_string(on));
        };
        hooks.SetCapturingPanels = [this](TCapstowMainForm&, bool on) {
            events_.push_back("capturing panels " + std::to_string(on));
        };
        hooks.MakeDevicePanelManager = [this](TCapstowMainForm& form) {
            events_.push_back("device panel over " + form.QivGraphicPanelDivecesList->Name().ToUtf8());
            return std::make_unique<Part>(events_, "devices");
        };
        hooks.MakeCaptureHistoryManager = [this](TCapstowMainForm&, bool twoPerPage) {
            events_.push_back("history two per page " + std::to_string(twoPerPage));
            return std::make_unique<Part>(events_, "history");
        };
        hooks.MakeFullScreen = [this](TCapstowMainForm& form, int seconds, bool hide) {
            events_.push_back("full screen over " + form.PanelFullScreen->Name().ToUtf8() + " " +
                              std::to_string(seconds) + " " + std::to_string(hide));
            return std::make_unique<Part>(events_, "full screen");
        };
        hooks.OnParameterListChanged = [this](TCapstowMainForm&, ParametersType type,
                                              const UnicodeString& lines) {
            events_.push_back("list " + std::to_string(int(type)) + " " + lines.ToUtf8());
        };
        hooks.OnParameterSelected = [this](TCapstowMainForm&, ParametersType type, int32_t value) {
            events_.push_back("selected " + std::to_string(int(type)) + " " + std::to_string(value));
        };
        hooks.ShowDevicesOrConnect = [this](TCapstowMainForm&, bool connect, bool showErrors) {
            events_.push_back("show or connect " + std::to_string(connect) + " " +
                              std::to_string(showErrors));
        };
        hooks.UpdateDiskNote = [this](TCapstowMainForm&) { events_.push_back("disk note"); };
        hooks.ShowErrorMessage = [this](TCapstowMainForm&, const UnicodeString& text, int id, bool support) {
            events_.push_back("error box " + text.ToUtf8() + " " + std::to_string(id) + " " +
                              std::to_string(support));
        };
        hooks.StopCapture = [this](TCapstowMainForm&) { events_.push_back("stop capture"); };
        hooks.IsFullScreen = [this](TCapstowMainForm&) { return fullScreen_; };
        hooks.FullScreenCommand = [this](TCapstowMainForm&) { events_.push_back("full screen command"); };
    }

    TCapstowMainForm& MakeForm(std::vector<UnicodeString> arguments = {})
    {
        CapstowArguments() = std::move(arguments);
        form_ = std::make_unique<TCapstowMainForm>(nullptr);
        return *form_;
    }

    std::string Log() const
    {
        std::ifstream in((GetLogFolder() + u"/Capstow.log").ToUtf8(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::unique_ptr<TCapstowMainForm> form_;
    std::vector<std::string> events_;
    bool fullScreen_ = false;
};

TEST_F(CapstowMainFormSetUpTest, TheConstructorMakesItsPartsInOrderAndTheDestructorFreesThem)
{
    UseTable(kOneCamera);
    NoteEveryHook();
    TCapstowMainForm& form = MakeForm({u"-noactions"});
    const std::vector<std::string> made = {"enable 0",
                                           "device panel over QivGraphicPanelDivecesList",
                                           "translate devices",
                                           "history two per page 1",
                                           "translate history",
                                           "capturing panels 0",
                                           "full screen over PanelFullScreen 5 1"};
    EXPECT_EQ(events_, made);
    EXPECT_NE(form.Parameters(), nullptr);
    EXPECT_NE(form.Scheduler(), nullptr);
    EXPECT_NE(form.ProcInfo(), nullptr);
    EXPECT_TRUE(form.CoversPrimaryMonitor);
    EXPECT_FALSE(form.Capturing);
    EXPECT_TRUE(form.FirstShowPending);
    EXPECT_TRUE(form.AutoStartPreview);
    EXPECT_EQ(form.PageControl->ActivePageIndex(), 0);
    EXPECT_FALSE(form.PanelDVCamStatus->Visible());
    EXPECT_FALSE(form.PanelForeignButtons->Visible());

    events_.clear();
    form_.reset();
    const std::vector<std::string> freed = {"free history", "free devices", "free full screen"};
    EXPECT_EQ(events_, freed);
}

TEST_F(CapstowMainFormSetUpTest, TheComponentsStandAtTheirPlacesOnTheirParents)
{
    UseTable(kOneCamera);
    TCapstowMainForm& form = MakeForm();
    const struct
    {
        const char16_t* name;
        const char16_t* parent;
        TRect bounds;
    } cases[] = {
        {u"PanelFullScreen", u"CapstowMainForm", TRect(8, 8, 568, 544)},
        {u"CVideoDxCapture4", u"PanelFullScreen", TRect(0, 0, 560, 420)},
        {u"QivGraphicPanelDivecesList", u"PanelFullScreen", TRect(0, 0, 560, 420)},
        {u"QivGraphicPanelCaptureHistory", u"PanelFullScreen", TRect(0, 0, 560, 420)},
        {u"PanelPreviewMute", u"PanelFullScreen", TRect(0, 488, 560, 536)},
        {u"PageControl", u"CapstowMainForm", TRect(576, 8, 992, 544)},
        {u"EditFilePath", u"TabSheetCapture", TRect(12, 92, 312, 114)},
        {u"GroupBoxQuality", u"TabSheetCapture", TRect(12, 216, 396, 376)},
        {u"CheckBoxScreenSave", u"TabSheetSheduller", TRect(12, 12, 396, 32)},
        {u"GroupBoxAfterCapture", u"TabSheetSheduller", TRect(12, 280, 396, 392)},
        {u"GroupBoxAudioParameters", u"TabSheetParameters", TRect(12, 244, 396, 464)},
        {u"ButtonStartStopCapture", u"PanelStartStopButton", TRect(8, 8, 192, 40)},
        {u"ButtonClose", u"PanelForeignButtons", TRect(8, 8, 192, 40)},
    };
    for (const auto& c : cases) {
        auto* control = dynamic_cast<TControl*>(form.FindComponent(c.name));
        ASSERT_NE(control, nullptr) << UnicodeString(c.name).ToUtf8();
        ASSERT_NE(control->Parent(), nullptr);
        EXPECT_EQ(control->Parent()->Name(), UnicodeString(c.parent));
        EXPECT_EQ(control->BoundsRect(), c.bounds) << UnicodeString(c.name).ToUtf8();
    }
    // The two item panels are laid out as the device list and the history draw on them.
    for (TQivGraphicPanel* panel : {form.QivGraphicPanelDivecesList, form.QivGraphicPanelCaptureHistory}) {
        EXPECT_EQ(panel->StartWidth(), 1280);
        EXPECT_EQ(panel->StartHeight(), 960);
        EXPECT_EQ(panel->ShowStyle(), ssKeepAspect);
        EXPECT_EQ(panel->Smoothing(), sqmHighQuality);
        EXPECT_EQ(panel->Color(), clBlack);
    }
    EXPECT_EQ(form.TimerShowForm->Interval(), 100u);
    EXPECT_EQ(form.TimerDeviceArrived->Interval(), 200u);
    EXPECT_EQ(form.TimerDeviceError->Interval(), 100u);
    EXPECT_EQ(form.ButtonClose->Action(), static_cast<TBasicAction*>(form.ActionExit));
}

TEST_F(CapstowMainFormSetUpTest, TheAudioAndDeinterlacingSwitchesReachTheParameterModel)
{
    UseTable(kOneCamera);
    const struct
    {
        std::vector<UnicodeString> arguments;
        int mode;
        bool doNotSync;
        bool resample;
        bool autoStartPreview;
    } cases[] = {
        {{}, 0, false, false, true},
        {{u"-usedeinterlacing"}, 1, false, false, true},
        {{u"-donotusedeinterlacing"}, 2, false, false, true},
        {{u"-donotusedeinterlacing", u"-usedeinterlacing"}, 0, false, false, true},
        {{u"-donotsyncaudio", u"-resampleaudio", u"-donotautostartpreview"}, 0, true, true, false},
        {{u"-DoNotSyncAudio", u"-resampleaudio:"}, 0, false, false, true},
    };
    for (const auto& c : cases) {
        TCapstowMainForm& form = MakeForm(c.arguments);
        EXPECT_EQ(form.Parameters()->GetDeinterlaceMode(), c.mode);
        EXPECT_EQ(form.Parameters()->GetDoNotSyncAudio(), c.doNotSync);
        EXPECT_EQ(form.Parameters()->GetResampleAudio(), c.resample);
        EXPECT_EQ(form.AutoStartPreview, c.autoStartPreview);
        form_.reset();
    }
}

TEST_F(CapstowMainFormSetUpTest, HelpIsInitialisedFromTheMachinesSettings)
{
    UseTable(kOneCamera);
    MakeForm();
    EXPECT_EQ(QivHelp::GetHelpType(), 2);
    EXPECT_EQ(QivHelp::GetPath(), ChangeFileExt(Application->ExeName(), u".chm"));
    form_.reset();

    QivRegistry machine(HKEY_LOCAL_MACHINE, CapstowRegistryKey);
    machine.WriteInteger(u"HelpType", 3);
    machine.WriteString(u"HelpPath", u"/opt/capstow/Capstow.chm");
    MakeForm();
    EXPECT_EQ(QivHelp::GetHelpType(), 3);
    EXPECT_EQ(QivHelp::GetPath(), u"/opt/capstow/Capstow.chm");
}

TEST_F(CapstowMainFormSetUpTest, ExceptionsReachedTheApplicationAreLoggedAndReported)
{
    UseTable(kOneCamera);
    NoteEveryHook();
    TCapstowMainForm& form = MakeForm({u"-log"});
    events_.clear();

    // A capture error is stored for the error timer, which reports it.
    const Qiv_VideoCapture::CaptureError capture(-2147, u"The device is gone");
    Application->HandleException(nullptr, &capture);
    int32_t code = 0;
    UnicodeString text;
    form.StoredDeviceError(code, text);
    EXPECT_EQ(code, -2147);
    EXPECT_EQ(text, u"The device is gone");
    EXPECT_TRUE(form.TimerDeviceError->Enabled());
    EXPECT_TRUE(events_.empty()) << "no box at once";

    // Any other error is shown at once, offering support.
    const Exception other(u"Out of paper");
    Application->HandleException(nullptr, &other);
    const std::vector<std::string> shown = {"error box Out of paper 0 1"};
    EXPECT_EQ(events_, shown);

    const std::string log = Log();
    EXPECT_NE(log.find("ERROR ApplicationException Qiv_VideoCapture::CaptureError ErrorId: -2147\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR ApplicationException Out of paper\r\n"), std::string::npos) << log;

    // The events are the window's only while it lives.
    form_.reset();
    EXPECT_FALSE(Application->OnException);
    EXPECT_FALSE(Application->OnMessage);
}

TEST_F(CapstowMainFormSetUpTest, TheMessageEventKeepsTheScreenSaverOffAndStopsACaptureAtShutDown)
{
    UseTable(kOneCamera);
    NoteEveryHook();
    TCapstowMainForm& form = MakeForm({u"-log"});
    events_.clear();
    const struct
    {
        UINT message;
        WPARAM wParam;
        bool ticked;
        bool fullScreen;
        bool handled;
    } cases[] = {
        {WM_SYSCOMMAND, SC_SCREENSAVE, true, false, true},
        {WM_SYSCOMMAND, SC_SCREENSAVE, false, false, false},
        {WM_SYSCOMMAND, SC_MONITORPOWER, true, false, false},
        {WM_SYSCOMMAND, SC_MONITORPOWER, true, true, true},
        {WM_SYSCOMMAND, SC_MONITORPOWER, false, true, false},
        {WM_SYSCOMMAND, SC_CLOSE, true, true, false},
        {WM_KEYDOWN, SC_SCREENSAVE, true, false, false},
    };
    for (const auto& c : cases) {
        form.CheckBoxScreenSave->SetChecked(c.ticked);
        fullScreen_ = c.fullScreen;
        MSG msg{};
        msg.message = c.message;
        msg.wParam = c.wParam;
        bool handled = false;
        Application->OnMessage(msg, handled);
        EXPECT_EQ(handled, c.handled)
            << c.message << " " << c.wParam << " " << c.ticked << " " << c.fullScreen;
    }
    EXPECT_TRUE(events_.empty());

    // The system asks whether it may end the session: a running capture is stopped first.
    MSG query{};
    query.message = WM_QUERYENDSESSION;
    bool handled = false;
    Application->OnMessage(query, handled);
    EXPECT_TRUE(events_.empty()) << "nothing to stop";
    form.Capturing = true;
    Application->OnMessage(query, handled);
    EXPECT_FALSE(handled);
    // Escape leaves the full-screen preview, and only there.
    MSG escape{};
    escape.message = WM_KEYDOWN;
    escape.wParam = VK_ESCAPE;
    fullScreen_ = false;
    Application->OnMessage(escape, handled);
    fullScreen_ = true;
    Application->OnMessage(escape, handled);
    EXPECT_FALSE(handled);
    const std::vector<std::string> expected = {"stop capture", "full screen command"};
    EXPECT_EQ(events_, expected);
    EXPECT_NE(Log().find("ApplicationMessage - StopCapture()\r\n"), std::string::npos);
}

TEST_F(CapstowMainFormSetUpTest, TheCaptureStartListsTheDevicesThenConnectsOrShowsThem)
{
    UseTable(kOneCamera);
    NoteEveryHook();
    TCapstowMainForm& form = MakeForm({u"-log"});
    events_.clear();
    form.InitializeCapture();
    ASSERT_FALSE(events_.empty());
    EXPECT_EQ(events_.front(), "disk note") << "the stop panel shows under the path";
    EXPECT_EQ(events_.back(), "show or connect 1 0");
    EXPECT_NE(std::find(events_.begin(), events_.end(), "list 0 Desk Cam"), events_.end())
        << "the model reports its device list to the window";
    EXPECT_NE(form.PathDropTarget(), nullptr);
    EXPECT_TRUE(form.SampleRateNoticeSuppressed);

    const std::string log = Log();
    const UnicodeString profiles = ExtractFilePath(Application->ExeName()) + u"profiles/captureprofiles.xml";
    EXPECT_NE(log.find("Profiles file name: " + profiles.ToUtf8() + "\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Profile does not exist.\r\n"), std::string::npos) << "a missing file is only logged";
    // The capture control logs beside the program's log.
    EXPECT_TRUE(form.CVideoDxCapture4->logFileEnabled());
    EXPECT_EQ(form.CVideoDxCapture4->logFolder(),
              IncludeTrailingPathDelimiter(GetLogFolder()) + u"QivDxCapture");
}

TEST_F(CapstowMainFormSetUpTest, TranslatedTextsComeFromTheWindowsStoreByStringId)
{
    UseTable(kOneCamera);
    TCapstowMainForm& form = MakeForm();
    form.siLang->SetTexts(u"IDS_7", {u"Capture devices"});
    EXPECT_EQ(form.TranslateText(7), u"Capture devices");
}

} // namespace
