// Capstow's snapshot on a scripted camera: the numbered bitmaps and the stored folder and name,
// a network path, a missing frame, when the command is enabled; and the full-screen controller's
// rules: the monitor it covers, the cursor's hiding, and the taskbar it hides and always shows
// again.

#include "CapstowModules.h"
#include "capture/tests/ScriptedCaptureDevices.h"

#include "capstow/CFullScreen.h"
#include "capstow/CapstowCaptureHandlers.h"
#include "capstow/CapstowMainFormHooks.h"
#include "capstow/CapstowPanelHooks.h"
#include "capstow/TCapstowMainForm.h"
#include "capture/CaptureUseful.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestSupport::PumpUntil;

// The scripted camera's 240 lines are what the snapshot test looks for in the written bitmap.
const std::string kDeskCam = "device Desk Cam\n  type 2\n  output YUY2 320x240 25\n";
const std::string kTapeDeck = "device Tape Deck\n  type 1\n  output dvsd 720x576 25\n  cassette\n";

// Answers the save dialog with the next name of a list (cancel when none is left) and keeps
// what the dialog was asked to show.
class SnapshotDialogs : public Platform::TDialogHost
{
public:
    // The request is kept before the answer is chosen, so a cancelled dialog is counted in
    // requests as well.
    bool RunFileDialog(const Platform::TFileDialogRequest& request,
                       Platform::TFileDialogAnswer& answer) override
    {
        requests.push_back(request);
        if (answers.empty()) {
            return false;
        }
        // An answer is used up by the dialog it is given to; a second dialog without a new answer
        // is cancelled.
        answer.Files = {answers.front()};
        answers.erase(answers.begin());
        return true;
    }
    bool RunColorDialog(const Platform::TColorDialogRequest&, Platform::TColorDialogAnswer&) override
    {
        return false;
    }
    // Says no to every question and keeps its text, so a test can show that no prompt came up by
    // finding the list empty.
    bool Ask(Platform::TDialogMessageKind, const UnicodeString&, const UnicodeString& text) override
    {
        asked.push_back(text.ToUtf8());
        return false;
    }

    std::vector<UnicodeString> answers;
    std::vector<Platform::TFileDialogRequest> requests;
    std::vector<std::string> asked;
};

// Runs the main form against scripted devices, with the dialogs and the error box replaced by
// recorders. The hooks and the dialog host are global, so whatever SetUp puts there has to be
// taken out again in TearDown.
class CapstowSnapshotTest : public CaptureTests::ScriptedDevicesTest
{
protected:
    void SetUp() override
    {
        ScriptedDevicesTest::SetUp();
        CaptureTests::StartCapstowModules();
        CapstowMainFormHooks& hooks = GetCapstowMainFormHooks();
        InstallCapstowCaptureHooks(hooks);
        InstallCapstowFullScreenHooks(hooks);
        // Set after the install calls, so that they cannot replace it. The text, id and support
        // flag are joined into one string, for example "... id 0 support 0", which a test compares
        // in one go.
        hooks.ShowErrorMessage = [this](TCapstowMainForm&, const UnicodeString& text, int id, bool support) {
            errors_.push_back(text.ToUtf8() + " id " + std::to_string(id) + " support " +
                              std::to_string(support));
        };
        previousHost_ = Platform::SetDialogHost(&dialogs_);
    }
    void TearDown() override
    {
        // The order matters. The dialog host goes back first because dialogs_ ends with the
        // fixture. The form is destroyed while the hooks are still in place, and then the hooks
        // are emptied, since the error hook holds a pointer to this fixture.
        Platform::SetDialogHost(previousHost_);
        form_.reset();
        GetCapstowMainFormHooks() = {};
        ScriptedDevicesTest::TearDown();
    }

    // The camera connected with its preview running and the video in front.
    TCapstowMainForm& Previewing(const std::string& table = kDeskCam)
    {
        // The device table has to be in place before InitializeCapture, which is expected to leave
        // a device selected.
        UseTable(table);
        form_ = std::make_unique<TCapstowMainForm>(nullptr);
        form_->InitializeCapture();
        EXPECT_GE(form_->Parameters()->GetSelectedDeviceIndex(), 0);
        CapstowCapture::SetPreview(*form_, true);
        CapstowCapture::ShowPanel(*form_, 1);
        EXPECT_TRUE(form_->Parameters()->IsPreview());
        return *form_;
    }

    // The default "(none)" tells a value that was never written from one stored as empty text.
    static UnicodeString Stored(const char16_t* value)
    {
        return QivRegistry(HKEY_CURRENT_USER, CapstowRegistryKey).ReadString(value, u"(none)");
    }

    std::filesystem::path Folder(const std::string& name)
    {
        const std::filesystem::path folder = scratch_.Path() / name;
        std::filesystem::create_directories(folder);
        return folder;
    }

    SnapshotDialogs dialogs_;
    // The host found in SetUp, given back in TearDown.
    Platform::TDialogHost* previousHost_ = nullptr;
    std::unique_ptr<TCapstowMainForm> form_;
    std::vector<std::string> errors_;
};

TEST_F(CapstowSnapshotTest, SnapshotsAreNumberedBitmapsAndTheFolderAndNameAreStored)
{
    ORBELLE_REQUIRE_TOOL("identify");
    TCapstowMainForm& form = Previewing();
    const std::filesystem::path folder = Folder("shots");
    const UnicodeString dir = UnicodeString(folder.string());
    // The chosen name loses ".bmp", then gets a three-digit number and the extension: "clip.bmp"
    // becomes "clip_001.bmp", and the same choice again becomes "clip_002.bmp" because the first
    // file is there. What is stored is the name without number and extension, so the next dialog
    // offers "clip" and the numbers do not pile up.
    const struct
    {
        std::string chosen;
        std::string file;
        const char16_t* storedName;
    } cases[] = {
        {"clip.bmp", "clip_001.bmp", u"clip"},
        {"clip.bmp", "clip_002.bmp", u"clip"},
        // Only the exact lower-case extension is taken off.
        {"holiday.BMP", "holiday.BMP_001.bmp", u"holiday.BMP"},
        // The dialog adds the default extension to a bare name.
        {"bare", "bare_001.bmp", u"bare"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // Replaces the list, so each pass has exactly one answer and its dialog is not cancelled.
        dialogs_.answers = {UnicodeString((folder / c.chosen).string())};
        form.ActionSnapShot->Execute();
        ASSERT_TRUE(std::filesystem::exists(folder / c.file));
        // An outside program reads the file, so the check does not depend on the code that wrote
        // it. Its output starts with the format, followed by width and height; the width is left
        // unchecked.
        const auto identified =
            TestSupport::RunTool({"identify", "-format", "%m %wx%h", (folder / c.file).string()});
        EXPECT_EQ(identified.exitCode, 0) << identified.err;
        EXPECT_EQ(identified.out.rfind("BMP", 0), 0u) << identified.out;
        EXPECT_NE(identified.out.find("x240"), std::string::npos) << identified.out;
        // The folder is stored with a trailing slash, though the path chosen in the dialog had
        // none at the end of its folder part.
        EXPECT_EQ(Stored(u"InitSnapShotDir"), dir + u"/");
        EXPECT_EQ(Stored(u"InitSnapShotFile"), c.storedName);
    }
    EXPECT_TRUE(errors_.empty());
    // Choosing "clip.bmp" twice must not lead to a question, because the number makes a new file
    // name each time.
    EXPECT_TRUE(dialogs_.asked.empty()) << "no overwrite prompt";
    // The dialog: its title, filter and extension, and the stored folder and name offered.
    ASSERT_EQ(dialogs_.requests.size(), 4u);
    const Platform::TFileDialogRequest& first = dialogs_.requests[0];
    EXPECT_EQ(first.Kind, Platform::TFileDialogKind::Save);
    EXPECT_EQ(first.Title, u"Save");
    ASSERT_EQ(first.Filters.size(), 1u);
    EXPECT_EQ(first.Filters[0].first, u"Bitmap (BMP)");
    EXPECT_EQ(first.Filters[0].second, u"*.bmp");
    EXPECT_EQ(form.SaveDialog->DefaultExt(), u"bmp");
    // The second request shows what the first snapshot stored, and the fourth what the third
    // stored; the dialog is filled from the registry each time.
    EXPECT_EQ(dialogs_.requests[1].InitialDir, dir + u"/");
    EXPECT_EQ(dialogs_.requests[1].FileName, u"clip");
    EXPECT_EQ(dialogs_.requests[3].FileName, u"holiday.BMP");
}

// No answers are queued, so both dialogs are cancelled and the test looks at what they offered.
// With nothing stored the name is "SnapShot". With a stored folder that does not exist, the folder
// falls back to the pictures folder but the stored name "party" is kept, so the two values are
// judged separately.
TEST_F(CapstowSnapshotTest, TheFirstSnapshotAndAMissingFolderOfferThePicturesFolder)
{
    TCapstowMainForm& form = Previewing();
    const UnicodeString pictures = XU_Useful::AxGetShellFolder(u"My Pictures");
    ASSERT_FALSE(pictures.IsEmpty());
    form.ActionSnapShot->Execute();
    {
        // The inner block ends the registry object before the command reads the same values.
        QivRegistry program(HKEY_CURRENT_USER, CapstowRegistryKey);
        // This folder is never created in the test, which is what makes the stored value unusable.
        program.WriteString(u"InitSnapShotDir", UnicodeString((scratch_.Path() / "gone").string()) + u"/");
        program.WriteString(u"InitSnapShotFile", u"party");
    }
    form.ActionSnapShot->Execute();
    ASSERT_EQ(dialogs_.requests.size(), 2u);
    EXPECT_EQ(dialogs_.requests[0].InitialDir, pictures);
    EXPECT_EQ(dialogs_.requests[0].FileName, u"SnapShot");
    EXPECT_EQ(dialogs_.requests[1].InitialDir, pictures);
    EXPECT_EQ(dialogs_.requests[1].FileName, u"party");
    // Cancelled: nothing stored, nothing written.
    EXPECT_EQ(Stored(u"InitSnapShotFile"), u"party");
    EXPECT_TRUE(errors_.empty());
}

// Calls SaveSnapShot directly, without a dialog or a frame, because just the storing is of
// interest. Values are written beforehand so that an unwanted overwrite would show.
TEST_F(CapstowSnapshotTest, ANetworkPathLeavesTheStoredFolderAndName)
{
    TCapstowMainForm& form = Previewing();
    {
        QivRegistry program(HKEY_CURRENT_USER, CapstowRegistryKey);
        program.WriteString(u"InitSnapShotDir", u"/home/me/Pictures/");
        program.WriteString(u"InitSnapShotFile", u"before");
    }
    // Whatever the save makes of the share lands in this test's folder.
    const std::filesystem::path here = Folder("cwd");
    // The working directory belongs to the whole process, so it is kept here and put back after
    // the save, whether or not that threw an Exception; otherwise later tests would run in this
    // test's folder.
    const std::filesystem::path was = std::filesystem::current_path();
    std::filesystem::current_path(here);
    TBitmap bitmap;
    bitmap.SetSize(8, 8);
    try {
        // With the C++ escapes resolved this is \\server\share\clip.bmp, a path that starts with
        // two backslashes.
        form.SaveSnapShot(&bitmap, u"\\\\server\\share\\clip.bmp");
    } catch (const Exception&) {
        // The share does not exist here; the error is the caller's.
    }
    std::filesystem::current_path(was);
    EXPECT_EQ(Stored(u"InitSnapShotDir"), u"/home/me/Pictures/");
    EXPECT_EQ(Stored(u"InitSnapShotFile"), u"before");
}

TEST_F(CapstowSnapshotTest, WithoutAFrameTheErrorBoxShowsAndNothingIsAsked)
{
    // A connected camera whose preview is off gives no frame.
    UseTable(kDeskCam);
    // Built by hand and not through Previewing, which insists on a running preview.
    form_ = std::make_unique<TCapstowMainForm>(nullptr);
    form_->InitializeCapture();
    CapstowCapture::SetPreview(*form_, false);
    // Gives the cursor a known value, so that the check at the end can tell whether it was put
    // back.
    Screen->SetCursor(crDefault);
    // The handler is called itself, since the action is disabled while the preview is off.
    form_->ActionSnapShotExecute(form_->ActionSnapShot);
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_EQ(errors_[0],
              "Could not take a snapshot. Your device might transfer no video data. id 0 support 0");
    // The frame is fetched before the dialog opens, so a missing one ends the command without
    // asking for a file name.
    EXPECT_TRUE(dialogs_.requests.empty());
    EXPECT_EQ(Screen->Cursor(), crDefault) << "the hourglass is gone again";
    EXPECT_EQ(Stored(u"InitSnapShotFile"), u"(none)");
}

TEST_F(CapstowSnapshotTest, TheCommandNeedsTheRunningPreviewInFrontAndATapeThatGivesPictures)
{
    TCapstowMainForm& form = Previewing();
    for (TAction* action : {form.ActionSnapShot, form.ActionSnapShotWithOutCaption}) {
        // Enabled is worked out in Update, so every change of panel, preview or tape in these
        // tests is followed by an Update before the state is read.
        action->Update();
        EXPECT_TRUE(action->Enabled()) << action->Name();
    }
    EXPECT_EQ(form.ActionSnapShot->ShortCut(), ShortCut(u'S', TShiftState{ssAlt}));
    EXPECT_EQ(form.ActionSnapShotWithOutCaption->Caption(), u"");
    CapstowCapture::ShowPanel(form, 2);
    form.ActionSnapShot->Update();
    EXPECT_FALSE(form.ActionSnapShot->Enabled()) << "history in front";
    // The video goes back in front before the preview is stopped, so that the stopped preview
    // alone accounts for the disabled command.
    CapstowCapture::ShowPanel(form, 1);
    CapstowCapture::SetPreview(form, false);
    form.ActionSnapShot->Update();
    EXPECT_FALSE(form.ActionSnapShot->Enabled()) << "preview off";
}

TEST_F(CapstowSnapshotTest, AStoppedTapeDisablesTheCommandAPlayingOneEnablesIt)
{
    TCapstowMainForm& form = Previewing(kTapeDeck);
    Qiv_VideoCapture::VideoCaptureDVControl* dv = form.Parameters()->GetDVControl();
    ASSERT_NE(dv, nullptr);
    // The tape's status is reached while events are pumped, hence the wait of up to 30 seconds.
    // Here 2 is a stopped tape and 1 a playing one.
    ASSERT_TRUE(PumpUntil([&] { return dv->GetStatus() == 2; }, 30000)) << dv->GetStatus();
    // The command depends on the tape's state in cassette mode; without it the stopped tape below
    // would prove nothing.
    ASSERT_TRUE(dv->IsCassetteMode());
    form.ActionSnapShot->Update();
    EXPECT_FALSE(form.ActionSnapShot->Enabled()) << "a stopped tape";
    dv->DVCamPlay();
    ASSERT_TRUE(PumpUntil([&] { return dv->GetStatus() == 1; }, 30000));
    form.ActionSnapShot->Update();
    EXPECT_TRUE(form.ActionSnapShot->Enabled()) << "a playing tape";
}

// ---- the full-screen controller ----

TEST(FullScreenTargetTest, TheMainWindowsMonitorDecidesWithTwoMonitors)
{
    const TRect primary(0, 0, 1920, 1080);
    const TRect right(1920, 0, 3200, 1024);
    const TRect below(0, 1080, 1280, 2104);
    // The layout is plain data, so arrangements of monitors can be tried that the test machine
    // does not have. With two monitors the window decides: on the right one, a left edge of 2000
    // keeps clear of the primary, which ends at 1920, and the right monitor is covered. A left
    // edge of 1800 reaches 120 pixels into the primary, which is then covered instead. With three
    // monitors the primary is taken even for a window wholly on another.
    const struct
    {
        const char* what;
        int monitors;
        TRect mainMonitor;
        bool mainPrimary;
        TRect window;
        // The size around all monitors: side by side it is 1920 + 1280 = 3200 wide, one below the
        // other 1080 + 1024 = 2104 high.
        int virtualWidth;
        int virtualHeight;
        TRect target;
        bool coversPrimary;
    } cases[] = {
        {"one monitor", 1, primary, true, TRect(100, 100, 900, 700), 1920, 1080, primary, true},
        {"window on the primary of two", 2, primary, true, TRect(100, 100, 900, 700), 3200, 1080, primary,
         true},
        {"wholly on the right one", 2, right, false, TRect(2000, 100, 2800, 700), 3200, 1080, right, false},
        {"reaching into the primary from the right", 2, right, false, TRect(1800, 100, 2600, 700), 3200, 1080,
         primary, true},
        {"wholly on the one below", 2, below, false, TRect(100, 1200, 900, 1800), 1920, 2104, below, false},
        {"reaching into the primary from below", 2, below, false, TRect(100, 1000, 900, 1600), 1920, 2104,
         primary, true},
        {"three monitors", 3, right, false, TRect(2000, 100, 2800, 700), 4480, 1080, primary, true},
        // Two X screens both start at 0, 0: the virtual screen is the larger one, not the sum.
        {"the second of two X screens", 2, TRect(0, 0, 800, 600), false, TRect(100, 100, 500, 400), 1920,
         1080, TRect(0, 0, 800, 600), false},
    };
    for (const auto& c : cases) {
        TFullScreenLayout layout;
        layout.MonitorCount = c.monitors;
        // The screen size is that of the primary monitor in every row, also when the main window
        // is on another one.
        layout.ScreenWidth = primary.Width();
        layout.ScreenHeight = primary.Height();
        layout.VirtualWidth = c.virtualWidth;
        layout.VirtualHeight = c.virtualHeight;
        layout.MainMonitor = c.mainMonitor;
        layout.MainMonitorPrimary = c.mainPrimary;
        layout.MainWindow = c.window;
        const TFullScreenTarget target = ChooseFullScreenTarget(layout);
        EXPECT_EQ(target.Bounds, c.target) << c.what;
        EXPECT_EQ(target.CoversPrimaryMonitor, c.coversPrimary) << c.what;
    }
}

// A shown window of the taskbar's class, as the shell's would be, made in this process.
struct FakeTaskbar
{
    // The class must be registered before a window of it can be created. The window is visible
    // from the start and lies at 1040 with a height of 40, the bottom strip of a 1920x1080 screen.
    FakeTaskbar()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM w, LPARAM l) -> LRESULT {
            return DefWindowProcW(hwnd, message, w, l);
        };
        windowClass.lpszClassName = u"Shell_TrayWnd";
        RegisterClassW(&windowClass);
        window = CreateWindowExW(0, u"Shell_TrayWnd", u"", WS_VISIBLE, 0, 1040, 1920, 40, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    // The window goes first, because a class cannot be unregistered while a window of it exists.
    ~FakeTaskbar()
    {
        DestroyWindow(window);
        UnregisterClassW(u"Shell_TrayWnd", nullptr);
    }
    // A copy would destroy the same window and unregister the class a second time.
    FakeTaskbar(const FakeTaskbar&) = delete;
    FakeTaskbar& operator=(const FakeTaskbar&) = delete;

    HWND window = nullptr;
};

TEST_F(CapstowSnapshotTest, TheTaskbarComesBackOnEveryWayOutOfTheWindowsFullScreen)
{
    // Declared before any form is made and alive until the test returns, so there is a taskbar to
    // hide and to show for every way.
    FakeTaskbar taskbar;
    ASSERT_NE(taskbar.window, nullptr);
    const struct
    {
        const char* way;
        // Takes the owning pointer by reference because one of the ways destroys the form.
        std::function<void(std::unique_ptr<TCapstowMainForm>&)> leave;
    } ways[] = {
        {"Escape",
         [](std::unique_ptr<TCapstowMainForm>& form) {
             // A key message made by hand goes straight to the form's message handler, so no
             // keyboard input or focus is needed.
             MSG key{};
             key.message = WM_KEYDOWN;
             key.wParam = VK_ESCAPE;
             bool handled = false;
             form->AppMessage(key, handled);
         }},
        {"the command", [](std::unique_ptr<TCapstowMainForm>& form) { form->ActionFullScreen->Execute(); }},
        {"a message box over it",
         [](std::unique_ptr<TCapstowMainForm>&) {
             // Showing another form is enough to end the full screen. The box is destroyed when
             // the lambda returns, and the taskbar has to be visible after that too.
             TForm box(nullptr);
             box.Show();
         }},
        {"the window closing", [](std::unique_ptr<TCapstowMainForm>& form) { form.reset(); }},
    };
    for (const auto& w : ways) {
        form_ = std::make_unique<TCapstowMainForm>(nullptr);
        // The form is shown first, so that the panel has a window to cover the screen with;
        // without one the controller leaves the taskbar alone, as the last test shows.
        form_->Show();
        form_->ActionFullScreen->Execute();
        ASSERT_NE(FullScreenOf(*form_), nullptr);
        EXPECT_TRUE(FullScreenOf(*form_)->FullScreen()) << w.way;
        EXPECT_TRUE(form_->ActionFullScreen->Checked()) << w.way;
        EXPECT_EQ(form_->ActionFullScreen->ImageIndex(), 20) << w.way;
        // The controller writes this flag on entering; the taskbar is hidden when the primary
        // monitor is the one covered.
        EXPECT_TRUE(form_->CoversPrimaryMonitor) << w.way;
        EXPECT_FALSE(IsWindowVisible(taskbar.window)) << w.way;
        w.leave(form_);
        EXPECT_TRUE(IsWindowVisible(taskbar.window)) << w.way;
        // After the closing way form_ is empty, and the taskbar is all that is left to check.
        if (form_) {
            EXPECT_FALSE(FullScreenOf(*form_)->FullScreen()) << w.way;
            EXPECT_FALSE(form_->ActionFullScreen->Checked()) << w.way;
            EXPECT_EQ(form_->ActionFullScreen->ImageIndex(), 19) << w.way;
            EXPECT_EQ(form_->PanelFullScreen->Parent(), form_.get()) << w.way;
        }
        form_.reset();
    }
}

// Tests the controller on a plain form and panel, with no capture devices and with a taskbar
// window of its own.
class FullScreenControllerTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        (void)Application;
        Screen->SetCursor(crDefault);
        form_ = std::make_unique<TForm>(nullptr);
        form_->SetBounds(10, 10, 400, 300);
        panel_ = new TPanel(form_.get());
        panel_->SetParent(form_.get());
        panel_->SetBounds(8, 8, 200, 150);
        // Aligning left moves the panel from 8, 8 to the form's corner, which is why a test later
        // expects it back at 0, 0.
        panel_->SetAlign(alLeft);
        form_->Show();
        ASSERT_NE(taskbar_, nullptr);
    }
    void TearDown() override
    {
        // The controller goes before the form, since it works on the form and on the panel the
        // form owns.
        controller_.reset();
        form_.reset();
    }

    // Makes a new controller, ending an earlier one, and fixes its target so that the result does
    // not depend on the real monitors. The primary is 1024x768 at 0, 0 and the other one 800x600
    // to its right.
    void Make(bool coversPrimary)
    {
        controller_ = std::make_unique<CFullScreen>(panel_, form_.get(), &coversPrimary_);
        // The parameter is captured by value because the function is called after Make has
        // returned.
        controller_->ChooseTarget = [coversPrimary] {
            return TFullScreenTarget{coversPrimary ? TRect(0, 0, 1024, 768) : TRect(1024, 0, 1824, 600),
                                     coversPrimary};
        };
    }

    std::unique_ptr<TForm> form_;
    TPanel* panel_ = nullptr;
    FakeTaskbar fakeTaskbar_;
    // Initialised from the member above it, so the two must stay in this order.
    HWND taskbar_ = fakeTaskbar_.window;
    // Shared with the controller, which got its address: entering full screen writes it, and a
    // test changes it behind the controller's back.
    bool coversPrimary_ = true;
    std::unique_ptr<CFullScreen> controller_;
};

TEST_F(FullScreenControllerTest, ThePanelCoversTheTargetAndComesBackToItsPlace)
{
    Make(true);
    controller_->SetFullScreen(true);
    EXPECT_TRUE(controller_->FullScreen());
    // In full screen the panel's window has no parent, so it can be larger than the form and lie
    // outside it.
    EXPECT_EQ(GetParent(panel_->Handle()), nullptr) << "a window of its own";
    RECT placed{};
    GetWindowRect(panel_->Handle(), &placed);
    EXPECT_EQ(TRect(placed.left, placed.top, placed.right, placed.bottom), TRect(0, 0, 1024, 768));
    EXPECT_NE(GetWindowLongW(panel_->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    EXPECT_EQ(panel_->Align(), alNone);
    // A second entry must not save the full-screen placement as the one to go back to; the checks
    // after leaving still expect the old parent and alignment.
    controller_->SetFullScreen(true);
    EXPECT_TRUE(controller_->FullScreen()) << "entering twice does nothing";
    controller_->SetFullScreen(false);
    EXPECT_EQ(GetParent(panel_->Handle()), form_->Handle());
    EXPECT_EQ(panel_->Parent(), form_.get());
    EXPECT_EQ(panel_->Align(), alLeft);
    EXPECT_EQ(panel_->Left(), 0);
    EXPECT_EQ(panel_->Top(), 0);
    EXPECT_TRUE(panel_->Visible());
}

TEST_F(FullScreenControllerTest, AHiddenTaskbarIsShownOnEveryWayOut)
{
    const struct
    {
        const char* way;
        std::function<void(FullScreenControllerTest&)> leave;
    } ways[] = {
        {"leaving full screen", [](FullScreenControllerTest& t) { t.controller_->SetFullScreen(false); }},
        // The flag changed meanwhile (a second full screen chose the other monitor): what was
        // hidden is still shown again.
        {"leaving with the flag cleared",
         [](FullScreenControllerTest& t) {
             // What has to be shown again is known from the controller's own list of hidden
             // windows, not from this flag, which is why clearing it must not leave the taskbar
             // hidden.
             t.coversPrimary_ = false;
             t.controller_->SetFullScreen(false);
         }},
        {"the controller's end", [](FullScreenControllerTest& t) { t.controller_.reset(); }},
    };
    for (const auto& w : ways) {
        Make(true);
        controller_->SetFullScreen(true);
        // The way before may have left the flag false, so this also shows that entering sets it
        // anew.
        EXPECT_TRUE(coversPrimary_) << w.way;
        EXPECT_FALSE(IsWindowVisible(taskbar_)) << w.way;
        w.leave(*this);
        EXPECT_TRUE(IsWindowVisible(taskbar_)) << w.way;
        // The last way destroys the controller, so there is no list to look at.
        if (controller_) {
            EXPECT_TRUE(controller_->HiddenTaskbarWindows().empty()) << w.way;
        }
        controller_.reset();
    }
    // Over the other monitor the taskbar stays.
    Make(false);
    controller_->SetFullScreen(true);
    EXPECT_FALSE(coversPrimary_);
    EXPECT_TRUE(IsWindowVisible(taskbar_));
    controller_->SetFullScreen(false);
    EXPECT_TRUE(IsWindowVisible(taskbar_));
    // A taskbar the user keeps hidden is not shown by the preview.
    SetWindowPos(taskbar_, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_HIDEWINDOW);
    // The taskbar was hidden before full screen began, so it is not among the windows the
    // controller hid, and leaving must not show it.
    Make(true);
    controller_->SetFullScreen(true);
    controller_->SetFullScreen(false);
    EXPECT_FALSE(IsWindowVisible(taskbar_));
}

TEST_F(FullScreenControllerTest, TheIdleCursorHidesAfterTheDelayAndComesBackOnAMove)
{
    Make(true);
    controller_->SetHideDelay(1);
    // Shortens the tick to 100 ms. With a delay of 1 second the cursor hides when 10 ticks x 100
    // ms = 1000 ms have passed, the count checked below.
    controller_->CursorTimer()->SetInterval(100);
    EXPECT_FALSE(controller_->CursorTimer()->Enabled()) << "off in the window";
    // A cursor other than the default shows that the earlier one is given back, not just
    // crDefault.
    Screen->SetCursor(crHandPoint);
    controller_->SetFullScreen(true);
    EXPECT_TRUE(controller_->CursorTimer()->Enabled());
    ASSERT_TRUE(PumpUntil([&] { return Screen->Cursor() == crNone; }, 30000));
    EXPECT_EQ(controller_->TickCount(), 10) << "interval x ticks reached the delay";
    // A move does two things: it restores the saved cursor and sets the count to 0, so the full
    // delay runs again.
    controller_->MouseMoved();
    EXPECT_EQ(Screen->Cursor(), crHandPoint);
    EXPECT_EQ(controller_->TickCount(), 0);
    // While hiding is off (the pop-up menu is open) the cursor stays, and the timer is off.
    controller_->SetHideCursor(false);
    EXPECT_FALSE(controller_->CursorTimer()->Enabled());
    controller_->MouseMoved();
    // Turning hiding on again must restart the timer without leaving full screen, or the wait
    // below would run out.
    controller_->SetHideCursor(true);
    ASSERT_TRUE(PumpUntil([&] { return Screen->Cursor() == crNone; }, 30000));
    // Leaving full screen gives the cursor back and stops the timer.
    controller_->SetFullScreen(false);
    EXPECT_EQ(Screen->Cursor(), crHandPoint);
    EXPECT_FALSE(controller_->CursorTimer()->Enabled());
    // The cursor belongs to the global Screen, so it is reset for the tests that follow.
    Screen->SetCursor(crDefault);
}

TEST_F(FullScreenControllerTest, WithoutAWindowOnlyTheStateAndTheTimerChange)
{
    // The panel has an owner but no parent, so no window is created for it; the form still frees
    // it.
    auto* loose = new TPanel(form_.get());
    CFullScreen controller(loose, form_.get(), &coversPrimary_);
    coversPrimary_ = true;
    ASSERT_FALSE(loose->HandleAllocated());
    controller.SetFullScreen(true);
    EXPECT_TRUE(controller.FullScreen());
    EXPECT_TRUE(controller.CursorTimer()->Enabled());
    // Even with the flag set to true beforehand, the taskbar stays, because there is no panel
    // window to cover it.
    EXPECT_TRUE(IsWindowVisible(taskbar_));
    controller.SetFullScreen(false);
    EXPECT_FALSE(controller.CursorTimer()->Enabled());
}

} // namespace
