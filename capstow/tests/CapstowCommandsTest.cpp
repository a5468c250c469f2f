// The smaller commands and events of Capstow's main window over the scripted device table: the
// output path from drops and the browse dialog with the network warning, the Scheduler tab's
// enabling chain, the close during a capture, devices arriving and leaving, the driver dialog,
// mute, the language change with its re-translated captions, the first show, and the web pages
// the window opens.

#include "CapstowModules.h"
#include "MessageBoxAnswers.h"
#include "capture/tests/ScriptedCaptureDevices.h"

#include "capstow/CapstowCaptureHandlers.h"
#include "capstow/CapstowCommandHandlers.h"
#include "capstow/CapstowMainFormHooks.h"
#include "capstow/CapstowPanelHooks.h"
#include "capstow/DevicePanelManager.h"
#include "capstow/TCapstowMainForm.h"
#include "capture/CaptureUseful.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TLanguageData.h"

#include "platform/lang/TsiLangDispatcher.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinShell.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using CaptureTests::BoxWatcher;
using TestSupport::PumpUntil;

const std::string kDeskCam = "device Desk Cam\n  type 2\n  output YUY2 320x240 25\n";
const std::string kTwoCams = kDeskCam + "device Hall Cam\n  type 2\n  output YUY2 320x240 25\n";
const std::string kNetworkWarning = "Using a network drive is not really recommended. It can affect the "
                                    "capture process performance and lower the output video file quality.";

// The save dialog as the user answers it: the request it was shown with, and the chosen name.
class SaveDialogAnswer : public Platform::TDialogHost
{
public:
    SaveDialogAnswer() { previous_ = Platform::SetDialogHost(this); }
    ~SaveDialogAnswer() override { Platform::SetDialogHost(previous_); }
    bool RunFileDialog(const Platform::TFileDialogRequest& request,
                       Platform::TFileDialogAnswer& answer) override
    {
        requests.push_back(request);
        if (chosen.IsEmpty()) {
            return false;
        }
        answer.Files = {chosen};
        return true;
    }
    bool RunColorDialog(const Platform::TColorDialogRequest&, Platform::TColorDialogAnswer&) override
    {
        return false;
    }
    bool Ask(Platform::TDialogMessageKind, const UnicodeString&, const UnicodeString&) override
    {
        return true;
    }

    std::vector<Platform::TFileDialogRequest> requests;
    UnicodeString chosen;

private:
    Platform::TDialogHost* previous_ = nullptr;
};

class CapstowCommandsTest : public CaptureTests::ScriptedDevicesTest
{
protected:
    void SetUp() override
    {
        ScriptedDevicesTest::SetUp();
        CaptureTests::StartCapstowModules();
        InstallCapstowCaptureHooks(GetCapstowMainFormHooks());
        InstallCapstowPanelHooks(GetCapstowMainFormHooks());
        InstallCapstowCommandHooks(GetCapstowMainFormHooks());
        previousLauncher_ = Platform::SetShellLauncher(
            [this](const std::vector<std::u16string>& argv, const std::u16string&) {
                launched_.push_back(argv);
                return true;
            });
    }
    void TearDown() override
    {
        form_.reset();
        Platform::SetShellLauncher(previousLauncher_);
        if (LanguageData && LanguageData->LangDispatcher) {
            LanguageData->LangDispatcher->SetActiveLanguage(1);
        }
        GetCapstowMainFormHooks() = {};
        ScriptedDevicesTest::TearDown();
    }

    TCapstowMainForm& Start(const std::string& table, bool shown = true)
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
    std::vector<std::vector<std::u16string>> launched_;
    Platform::ShellLauncher previousLauncher_;
};

TEST_F(CapstowCommandsTest, DropsAndTheBrowseDialogSetTheOutputPath)
{
    BoxWatcher watcher;
    TCapstowMainForm& form = Start("");
    // A folder and a file in it, made in the scratch folder.
    const std::filesystem::path video = scratch_.Path() / "Video";
    std::filesystem::create_directories(video);
    std::ofstream(video / "clip.avi") << "film";
    const UnicodeString folder = UnicodeString(video.u16string());
    const UnicodeString before = u"/kept/before";
    const struct
    {
        const char* name;
        std::vector<UnicodeString> dropped;
        UnicodeString path;
    } cases[] = {
        {"a folder", {folder}, folder + u"/Captured_file"},
        {"a file, the first of two", {folder + u"/clip.avi", folder}, folder + u"/clip"},
        {"a missing name", {folder + u"/missing.avi"}, before},
        {"nothing", {}, before},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form.EditFilePath->SetText(before);
        TStringList files;
        for (const auto& name : c.dropped) {
            files.Add(name);
        }
        form.PathDropTarget()->OnDropFiles(&files);
        EXPECT_EQ(form.EditFilePath->Text(), c.path);
    }
    Application->ProcessMessages();
    EXPECT_TRUE(watcher.boxes.empty());

    // Browsing from an empty box starts in the user's video folder with the default name.
    SaveDialogAnswer dialog;
    form.EditFilePath->SetText(u"");
    dialog.chosen = folder + u"/holiday";
    form.ButtonBrowse->Click();
    ASSERT_EQ(dialog.requests.size(), 1u);
    EXPECT_EQ(dialog.requests[0].Kind, Platform::TFileDialogKind::Save);
    EXPECT_EQ(dialog.requests[0].InitialDir, XU_Useful::AxGetShellFolder(u"My Video"));
    EXPECT_FALSE(dialog.requests[0].InitialDir.IsEmpty());
    EXPECT_EQ(dialog.requests[0].FileName, u"Captured_file");
    EXPECT_EQ(dialog.requests[0].Filters.size(), 1u);
    EXPECT_EQ(form.EditFilePath->Text(), folder + u"/holiday");
    // From a filled box: its folder and name; a cancelled dialog keeps the path.
    dialog.chosen = u"";
    form.ButtonBrowse->Click();
    ASSERT_EQ(dialog.requests.size(), 2u);
    EXPECT_EQ(dialog.requests[1].InitialDir, folder + u"/");
    EXPECT_EQ(dialog.requests[1].FileName, u"holiday");
    EXPECT_EQ(form.EditFilePath->Text(), folder + u"/holiday");

    // A network share warns after every change of the path, blanks trimmed.
    CapstowCommands::SetOutputPath(form, u"  \\\\server\\share\\film  ");
    CapstowCommands::SetOutputPath(form, u"\\\\server\\share\\other");
    ASSERT_TRUE(PumpUntil([&] { return watcher.boxes.size() == 2; }, 30000));
    EXPECT_EQ(form.EditFilePath->Text(), u"\\\\server\\share\\other");
    for (const auto& box : watcher.boxes) {
        EXPECT_EQ(box.text, kNetworkWarning);
        EXPECT_EQ(box.buttons, (std::vector<std::string>{"OK"}));
    }
}

TEST_F(CapstowCommandsTest, ThePopupMenuListsItsCommandsInOrderWithLinesBetweenTheGroups)
{
    TCapstowMainForm& form = Start(kDeskCam);
    std::vector<std::string> captions;
    TMenuItem* items = form.PopupMenu->Items();
    ASSERT_GT(items->Count(), 0);
    // The preview item's caption follows the panel in front; its action names it.
    EXPECT_EQ(items->Items(0)->Action(), form.ActionPreview);
    for (int i = 1; i < items->Count(); ++i) {
        captions.push_back(items->Items(i)->Caption().ToUtf8());
    }
    EXPECT_EQ(captions,
              (std::vector<std::string>{"Mute", "Snapshot", "Full screen", "-", "DV Camera Controls", "-",
                                        "Change Language", "-", "Help", "About", "-", "Exit"}));
}

TEST_F(CapstowCommandsTest, SchedulerBoxesEnableTheirChainOfDependents)
{
    TCapstowMainForm& form = Start(kDeskCam);
    // The time fields show the empty time until one is entered.
    EXPECT_EQ(form.TimeEditSplitTime->Text(), u"00:00:00");
    EXPECT_EQ(form.TimeEditStopTime->Text(), u"00:00:00");
    form.CheckBoxSplit->SetChecked(true);
    form.RadioBoxSplitSize->SetChecked(true);
    EXPECT_TRUE(form.SpinEditSplitSize->Enabled());
    EXPECT_FALSE(form.TimeEditSplitTime->Enabled()) << "the radio box starts from its guard";
    EXPECT_TRUE(form.RadioBoxSplitTime->Enabled());

    form.CheckBoxStopCapture->SetChecked(true);
    form.RadioBoxStopCaptureTime->SetChecked(true);
    form.CheckBoxAfterCapture->SetChecked(true);
    EXPECT_TRUE(form.TimeEditStopTime->Enabled());
    EXPECT_TRUE(form.RadioBoxShutdown->Enabled());
    form.CheckBoxStopCapture->SetChecked(false);
    for (TControl* control : std::initializer_list<TControl*>{
             form.RadioBoxStopCaptureTime, form.RadioBoxStopCaptureSize, form.TimeEditStopTime,
             form.SpinEditStopSize, form.CheckBoxAfterCapture, form.RadioBoxShutdown, form.RadioBoxSleep}) {
        EXPECT_FALSE(control->Enabled()) << control->Name();
    }
    EXPECT_TRUE(form.CheckBoxAfterCapture->Checked()) << "only enabling changes";
}

TEST_F(CapstowCommandsTest, ClosingDuringACaptureAsksAndOnlyYesStopsIt)
{
    int stops = 0;
    GetCapstowMainFormHooks().StopCapture = [&](TCapstowMainForm& form) {
        ++stops;
        form.Capturing = false;
    };
    TCapstowMainForm& form = Start(kDeskCam);
    BoxWatcher watcher;
    const struct
    {
        const char* name;
        int answer;
        bool closes;
    } cases[] = {{"No", 1, false}, {"Yes", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        form.Capturing = true;
        watcher.answer = c.answer;
        watcher.boxes.clear();
        TCloseAction action = caHide;
        CapstowCommands::FormClose(form, action);
        ASSERT_EQ(watcher.boxes.size(), 1u);
        EXPECT_EQ(watcher.boxes[0].text,
                  "Warning! If you close the program now the capturing will be stopped. "
                  "Would you like to continue?");
        EXPECT_EQ(watcher.boxes[0].buttons, (std::vector<std::string>{"Yes", "No"}));
        EXPECT_EQ(action != caNone, c.closes);
        EXPECT_EQ(stops, c.closes ? 1 : 0);
        EXPECT_EQ(form.Capturing, !c.closes);
    }
    // Without a capture the window closes without asking.
    watcher.boxes.clear();
    TCloseAction action = caHide;
    CapstowCommands::FormClose(form, action);
    EXPECT_EQ(action, caHide);
    EXPECT_TRUE(watcher.boxes.empty());
}

TEST_F(CapstowCommandsTest, DevicesArrivingAndLeavingAreReadAgainAsThePanelInFrontAllows)
{
    BoxWatcher watcher;
    TCapstowMainForm& form = Start(kTwoCams);
    ASSERT_EQ(form.PanelKind, 0) << "two devices show the list";
    DevicePanelManager* panel = DevicePanelManagerOf(form);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetDeviceCount(), 2);
    // A third camera plugged in reaches the list in front.
    RewriteTable(kTwoCams + "device Garden Cam\n  type 2\n  output YUY2 320x240 25\n");
    ASSERT_TRUE(PumpUntil([&] { return panel->GetDeviceCount() == 3; }, 10000));
    EXPECT_FALSE(form.TimerDeviceArrived->Enabled()) << "the timer is one-shot";
    EXPECT_TRUE(watcher.boxes.empty());

    // The connected device goes while its video is in front: the capture stops first, then the
    // box; the device list comes back.
    int stops = 0;
    GetCapstowMainFormHooks().StopCapture = [&](TCapstowMainForm& window) {
        ++stops;
        EXPECT_TRUE(watcher.boxes.empty()) << "stopped before the box";
        window.Capturing = false;
    };
    form_.reset();
    TCapstowMainForm& single = Start(kDeskCam);
    ASSERT_EQ(single.PanelKind, 1);
    ASSERT_EQ(single.DeviceName, u"Desk Cam");
    single.Capturing = true;
    CapstowCommands::DeviceRemoved(single, 1);
    EXPECT_EQ(stops, 0) << "another device than the selected one changes nothing";
    EXPECT_TRUE(watcher.boxes.empty());
    RewriteTable("");
    ASSERT_TRUE(PumpUntil([&] { return !watcher.boxes.empty(); }, 10000));
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(watcher.boxes[0].text,
              "Device is not responding. Verify that the device is connected correctly and turned on.");
    EXPECT_EQ(single.DeviceName, u"");
    EXPECT_EQ(single.Caption(), u"Qiv Capstow");
    EXPECT_EQ(single.PanelKind, 0);
}

TEST_F(CapstowCommandsTest, TheDriverDialogSaysTheDeviceHasNoPagesAndMuteFollowsTheEngine)
{
    BoxWatcher watcher;
    TCapstowMainForm& form = Start(kDeskCam);
    form.ButtonDeviceDriverInterface->Click();
    ASSERT_EQ(watcher.boxes.size(), 1u);
    EXPECT_EQ(watcher.boxes[0].text, "Device has no native driver (or filter) dialog.");

    // Mute: only over the running preview of the video; the engine's answer decides the pictures.
    CapstowCapture::SetPreview(form, true);
    ASSERT_TRUE(form.Parameters()->IsPreview());
    form.ActionMute->Update();
    EXPECT_TRUE(form.ActionMute->Enabled());
    const bool before = form.Parameters()->IsMute();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        form.ButtonMute->Click();
        const bool muted = form.Parameters()->IsMute();
        EXPECT_EQ(muted, round == 0 ? !before : before);
        EXPECT_EQ(form.ActionMute->ImageIndex(), muted ? 16 : 15);
        EXPECT_EQ(form.ActionMuteWithOutCaption->ImageIndex(), muted ? 4 : 3);
    }
    CapstowCapture::ShowPanel(form, 0);
    form.ActionMute->Update();
    EXPECT_FALSE(form.ActionMute->Enabled());
    EXPECT_FALSE(form.ButtonMute->Enabled());
}

TEST_F(CapstowCommandsTest, TheLanguageChangeOffersTheNextLanguageAndTranslatesTheWindow)
{
    TsiLangDispatcher* dispatcher = LanguageData->LangDispatcher;
    ASSERT_EQ(dispatcher->NumOfLanguages(), 13);
    TCapstowMainForm& form = Start(kDeskCam);
    BoxWatcher watcher;
    // Cancel keeps the language.
    watcher.answer = 1;
    CapstowCommands::ActionChangeLanguageExecute(form);
    ASSERT_EQ(watcher.boxes.size(), 1u);
    EXPECT_EQ(watcher.boxes[0].text,
              "Do you really want to change the program interface language?\r\n(English -> Russian)");
    EXPECT_EQ(watcher.boxes[0].buttons, (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(dispatcher->ActiveLanguage(), 1);
    EXPECT_FALSE(QivRegistry(HKEY_CURRENT_USER, CapstowRegistryKey).ValueExists(u"CurLang"));

    // OK to German, with a text set at run time and the disk note.
    watcher.answer = 0;
    dispatcher->SetActiveLanguage(2);
    form.EditFilePath->SetText(UnicodeString(scratch_.Path().u16string()) + u"/film");
    CapstowCommands::ActionChangeLanguageExecute(form);
    EXPECT_EQ(dispatcher->ActiveLanguage(), 3);
    EXPECT_EQ(QivRegistry(HKEY_CURRENT_USER, CapstowRegistryKey).ReadInteger(u"CurLang", -1), 2);
    const struct
    {
        TComponent* component;
        UnicodeString german;
    } translated[] = {
        {form.TabSheetCapture, u"Aufnahme"},
        {form.TabSheetSheduller, u"Zeitplaner"},
        {form.ButtonBrowse, u"Ordner..."},
        {form.CheckBoxSplit, u"Video in Dateien aufteilen"},
        {form.RadioBoxShutdown, u"Computer herunterfahren"},
        {form.ButtonDeviceDriverInterface, u"Erweiterte Geräteeinstellungen"},
        {form.ActionChangeLanguage, u"Sprache ändern"},
        {form.ActionExit, u"Beenden"},
        {form.ButtonStartStopCapture, u"Aufnahme starten"},
    };
    for (const auto& t : translated) {
        SCOPED_TRACE(t.component->Name().ToUtf8());
        if (auto* action = dynamic_cast<TAction*>(t.component)) {
            EXPECT_EQ(action->Caption(), t.german);
        } else {
            EXPECT_EQ(static_cast<TControl*>(t.component)->Text(), t.german);
        }
    }
    EXPECT_EQ(form.LabelDiskNote->Caption().Pos(u"Freier Speicher auf Laufwerk"), 1)
        << form.LabelDiskNote->Caption();

    // After the thirteenth language the first.
    dispatcher->SetActiveLanguage(13);
    watcher.boxes.clear();
    CapstowCommands::ActionChangeLanguageExecute(form);
    ASSERT_EQ(watcher.boxes.size(), 1u);
    EXPECT_NE(watcher.boxes[0].text.find("(Chinese -> English)"), std::string::npos);
    EXPECT_EQ(dispatcher->ActiveLanguage(), 1);
    EXPECT_EQ(QivRegistry(HKEY_CURRENT_USER, CapstowRegistryKey).ReadInteger(u"CurLang", -1), 0);
    EXPECT_EQ(form.ButtonBrowse->Caption(), u"Browse...");
}

TEST_F(CapstowCommandsTest, TheFirstShowRestartsARunningPreviewUnlessTheCallerSaidNot)
{
    const struct
    {
        const char* name;
        std::vector<UnicodeString> arguments;
        bool previewAfterShow;
    } cases[] = {{"auto start", {}, true}, {"-donotautostartpreview", {u"-donotautostartpreview"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CapstowArguments() = c.arguments;
        TCapstowMainForm& form = Start(kDeskCam, false);
        ASSERT_TRUE(form.CVideoDxCapture4->deviceStarted());
        form.Show();
        EXPECT_FALSE(form.FirstShowPending);
        EXPECT_EQ(form.Parameters()->IsPreview(), c.previewAfterShow);
        EXPECT_EQ(form.ActionPreview->ImageIndex() == 13, !c.previewAfterShow);
        EXPECT_EQ(form.ActionCapture->Hint(), form.ActionCapture->Caption());
        EXPECT_TRUE(form.TimerShowForm->Enabled());
        ASSERT_TRUE(PumpUntil([&] { return !form.TimerShowForm->Enabled(); }, 30000));
        // Later shows always restart it.
        form.Hide();
        form.Show();
        EXPECT_TRUE(form.Parameters()->IsPreview());
        form_.reset();
    }
    CapstowArguments().clear();
}

TEST_F(CapstowCommandsTest, OnlyWebAddressesAreOpened)
{
    TCapstowMainForm& form = Start("");
    const struct
    {
        UnicodeString address;
        bool opened;
    } cases[] = {
        {u"https://www.example.com/capstow", true},
        {u"  HTTP://example.com/  ", true},
        {u"file:///etc/passwd", false},
        {u"/usr/bin/xterm", false},
        {u"javascript:alert(1)", false},
        {u"httpx://example.com", false},
        {u"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.ToUtf8());
        launched_.clear();
        EXPECT_EQ(GetCapstowMainFormHooks().OpenWebPage(form, c.address), c.opened);
        ASSERT_EQ(launched_.size(), c.opened ? 1u : 0u);
        if (c.opened) {
            EXPECT_EQ(launched_[0].back(), c.address.Trim().Std());
        }
    }
    // The link commands open the maker's pages.
    launched_.clear();
    form.ActionYoutube->Execute();
    form.imgFacebook->OnClick(form.imgFacebook);
    ASSERT_EQ(launched_.size(), 2u);
    EXPECT_EQ(launched_[0].back(), std::u16string(CapstowCommands::kYoutubePage));
    EXPECT_EQ(launched_[1].back(), std::u16string(CapstowCommands::kFacebookPage));
    EXPECT_EQ(form.imgTwitter->Hint(), u"Twitter (Shift+Ctrl+T)");
}

} // namespace
