// The screen recorder's main window: its controls at their designed places, the switch between
// the recording and the idle controls, the close request during a recording, the end of the
// session during a recording (the take is kept and named in the log), the wake-up while
// recording, and what the window keeps of the area at its end.

#include "panecast/PanecastStartUp.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TSettings.h"
#include "panecast/tests/DialogDriver.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinSystemInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

class MainWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application->Initialize(); }
    void SetUp() override
    {
        settings = std::make_unique<TSettings>();
        Settings = settings.get();
        SetPanecastArguments({});
        auto& hooks = MainWindowHooks();
        hooks.PauseCapture = [this](TFormQIVPCMain&) {
            ++pauses;
            paused = true;
        };
        hooks.ResumeCapture = [this](TFormQIVPCMain&) {
            ++resumes;
            paused = false;
        };
        hooks.CapturePaused = [this](const TFormQIVPCMain&) { return paused; };
        hooks.FinishCapture = [this](TFormQIVPCMain&, bool viewer) { finishes.push_back(viewer); };
    }
    void TearDown() override
    {
        MainWindowHooks() = PanecastMainHooks();
        Settings = nullptr;
        settings.reset();
        LogRequested = false;
    }

    // A shown window in the recording state (the capture button down).
    std::unique_ptr<TFormQIVPCMain> RecordingWindow()
    {
        auto form = std::make_unique<TFormQIVPCMain>(nullptr);
        form->Show();
        form->CbtnCapture->SetDown(true);
        form->SetRecordingControls(true);
        return form;
    }

    std::unique_ptr<TSettings> settings;
    bool paused = false;
    int pauses = 0;
    int resumes = 0;
    std::vector<bool> finishes;
};

} // namespace

TEST_F(MainWindow, TheButtonRowAndTheLowerPanelsHaveTheirDesignedPlaces)
{
    TFormQIVPCMain form(nullptr);
    EXPECT_EQ(u"Qiv Panecast", form.Caption());
    EXPECT_EQ(618, form.ClientWidth());
    EXPECT_EQ(TFormQIVPCMain::ButtonRowHeight, form.ClientHeight()) << "the lower panel starts folded";
    struct Case
    {
        TspSkinSpeedButton* button;
        const char16_t* caption;
        const char16_t* hint;
        TRect bounds;
        int group;
    };
    const Case cases[] = {
        {form.CbtnCapture, u"Start Capture", u"Start capturing", TRect(2, 2, 88, 62), 1},
        {form.CbtnPause, u"Pause", u"Pause capture", TRect(2, 2, 45, 62), 0},
        {form.CbtnStop, u"Stop", u"Stop capture", TRect(45, 2, 88, 62), 0},
        {form.CbtnSnapshot, u"Snapshot", u"Take a snapshot", TRect(90, 2, 176, 62), 0},
        {form.CbtnSelectScreen, u"Full Screen", u"Select the whole screen for capturing",
         TRect(178, 2, 264, 62), 2},
        {form.CbtnSelectArea, u"Selected Area", u"Select a screen area for capturing", TRect(266, 2, 352, 62),
         2},
        {form.CbtnSelectWindow, u"Selected Window", u"Select a window on the screen for capturing",
         TRect(354, 2, 440, 62), 0},
        {form.CbtnDrawing, u"Drawing", u"Show or hide Drawing Tools panel", TRect(442, 2, 528, 62), 3},
        {form.CbtnSettings, u"Settings", u"Open program settings", TRect(530, 2, 616, 62), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UnicodeString(c.caption), c.button->Caption());
        EXPECT_EQ(UnicodeString(c.hint), c.button->Hint()) << c.button->Name().ToUtf8();
        EXPECT_EQ(c.bounds, c.button->BoundsRect()) << c.button->Name().ToUtf8();
        EXPECT_EQ(c.group, c.button->GroupIndex()) << c.button->Name().ToUtf8();
    }
    EXPECT_TRUE(form.CbtnSelectArea->Down()) << "the area mode is down at start";
    EXPECT_TRUE(form.CbtnCapture->AllowAllUp());
    EXPECT_EQ(TRect(0, 64, 618, 99), form.CpnlDraw->BoundsRect());
    EXPECT_EQ(TRect(0, 64, 618, 99), form.CpnlArea->BoundsRect());
    EXPECT_TRUE(form.CpnlDraw->Visible());
    EXPECT_FALSE(form.CpnlArea->Visible());
    EXPECT_TRUE(form.CpnlArea->Enabled()) << "EnableAreaPanel is on by default";
    EXPECT_EQ(Screen->DesktopWidth(), form.CedtAreaWidth->MaxValue());
    EXPECT_EQ(Screen->DesktopHeight(), form.CedtAreaHeight->MaxValue());
    EXPECT_EQ(u"Do you really want to stop recording, delete the captured video and close the application?",
              form.msgStopExit);
    EXPECT_EQ(Application->Title(), DefaultDialogCaption);
}

TEST_F(MainWindow, TheRecordingControlsSwitchWithTheShortcutsInTheHints)
{
    Settings->ShortCutPause = 0x4000 | 0x7A; // Ctrl+F11
    Settings->ShortCutStop = 0x4000 | 0x79;  // Ctrl+F10
    struct Case
    {
        bool recording;
        double scale;
        bool pauseStopShown, idleEnabled, windowEnabled;
    };
    const Case cases[] = {
        {true, 1.0, true, false, false},
        {false, 1.0, false, true, true},
        {false, 1.25, false, true, false}, // the window mode needs an unscaled display
    };
    for (const Case& c : cases) {
        MainWindowHooks().GetDpiScale = [&](bool) { return c.scale; };
        TFormQIVPCMain form(nullptr);
        form.SetRecordingControls(c.recording);
        EXPECT_EQ(c.pauseStopShown, form.CbtnPause->Visible());
        EXPECT_EQ(c.pauseStopShown, form.CbtnStop->Visible());
        for (TControl* idle : std::initializer_list<TControl*>{form.CbtnCapture, form.CbtnSelectScreen,
                                                               form.CbtnSelectArea, form.CbtnSettings}) {
            EXPECT_EQ(c.idleEnabled, idle->Enabled()) << idle->Name().ToUtf8() << " " << c.recording;
        }
        EXPECT_EQ(c.windowEnabled, form.CbtnSelectWindow->Enabled()) << c.scale;
        EXPECT_EQ(c.recording, form.CpnlDraw->Enabled()) << "drawing only while recording";
        if (c.recording) {
            EXPECT_EQ(u"Pause capture (Ctrl+F11)", form.CbtnPause->Hint());
            EXPECT_EQ(u"Stop capture (Ctrl+F10)", form.CbtnStop->Hint());
        }
    }
}

TEST_F(MainWindow, ClosingWhileRecordingAsksAndNoLeavesTheRecordingAsItWas)
{
    struct Case
    {
        bool pausedBefore;
        int answer;
        bool closed;
        int pauses, resumes;
    };
    const Case cases[] = {
        {false, 7, false, 1, 1}, // running: paused for the question, resumed after No
        {true, 7, false, 0, 0},  // paused: stays paused
        {false, 6, true, 1, 0},  // Yes: finished without the viewer, the window closes
    };
    for (const Case& c : cases) {
        paused = c.pausedBefore;
        pauses = resumes = 0;
        finishes.clear();
        auto form = RecordingWindow();
        form->Selection()->SetBoundsRect(TRect(100, 100, 400, 300));
        UnicodeString asked;
        TFormStyle style = fsNormal;
        TPoint centre;
        ScreenRecTests::Drive<int>(
            [&] {
                form->Close();
                return 0;
            },
            [&](TFormMessageDialog* dialog) {
                asked = dialog->ClblText->Caption();
                style = dialog->FormStyle();
                centre = dialog->CentrePoint;
                dialog->SetModalResult(c.answer);
            });
        EXPECT_EQ(form->msgStopExit, asked);
        EXPECT_EQ(fsStayOnTop, style);
        EXPECT_EQ(TPoint(250, 200), centre) << "placed at the centre of the selection";
        EXPECT_EQ(c.closed, !form->Visible()) << c.answer;
        EXPECT_EQ(c.pauses, pauses);
        EXPECT_EQ(c.resumes, resumes);
        EXPECT_EQ(c.closed ? std::vector<bool>{false} : std::vector<bool>{}, finishes);
        EXPECT_EQ(c.pausedBefore || c.closed, paused) << "the question came while paused";
    }
}

TEST_F(MainWindow, ClosingWhileIdleAsksNothing)
{
    TFormQIVPCMain form(nullptr);
    form.Show();
    form.Close();
    EXPECT_FALSE(form.Visible());
    EXPECT_EQ(0, pauses);
    EXPECT_TRUE(finishes.empty());
}

TEST_F(MainWindow, TheSessionEndingDuringARecordingKeepsTheTakeAndNamesItInTheLog)
{
    TestSupport::ScratchFolder scratch("endsession");
    const std::string take = (scratch.Path() / "~QIVPC46017.avi").string();
    std::ofstream(take) << "frames";
    std::u16string debug;
    Platform::SetDebugOutputSink([&](std::u16string_view text) { debug += text; });
    LogRequested = true;
    struct Case
    {
        bool hook; // the recording closes the take itself, or only the temporary name is known
    };
    for (const Case c : {Case{true}, Case{false}}) {
        debug.clear();
        int closed = 0;
        if (c.hook) {
            MainWindowHooks().CloseTakeKeeping = [&](TFormQIVPCMain&) {
                ++closed;
                return UnicodeString(take.c_str());
            };
        } else {
            MainWindowHooks().CloseTakeKeeping = nullptr;
        }
        auto form = RecordingWindow();
        form->FTempFileName = UnicodeString(take.c_str());
        PostMessageW(form->Handle(), WM_QUERYENDSESSION, 0, 0);
        EXPECT_TRUE(TestSupport::PumpUntil([&] { return !form->Recording(); }, 30000));
        EXPECT_EQ(c.hook ? 1 : 0, closed);
        EXPECT_TRUE(finishes.empty()) << "finishing without the viewer would delete the take";
        EXPECT_TRUE(std::filesystem::exists(take));
        EXPECT_NE(std::u16string::npos, debug.find(UnicodeString(take.c_str()).c_str()))
            << "named in the log";
        EXPECT_TRUE(form->CbtnCapture->Enabled()) << "the idle controls are back";
    }
    Platform::SetDebugOutputSink(nullptr);
    std::ifstream log((PanecastLogFolder() + u"Panecast.log").ToUtf8());
    std::stringstream lines;
    lines << log.rdbuf();
    EXPECT_NE(std::string::npos, lines.str().find(take)) << "the log file names the kept take";

    // Not recording: nothing to keep.
    auto idle = std::make_unique<TFormQIVPCMain>(nullptr);
    idle->Show();
    SendMessageW(idle->Handle(), WM_QUERYENDSESSION, 0, 0);
    EXPECT_TRUE(finishes.empty());
}

TEST_F(MainWindow, AWakeUpComesToTheFrontOnlyWhileIdle)
{
    for (bool recording : {true, false}) {
        auto form = recording ? RecordingWindow() : std::make_unique<TFormQIVPCMain>(nullptr);
        form->Hide();
        SendMessageW(form->Handle(), WakeUpMessage, 0, 0);
        EXPECT_EQ(1, form->WakeUps);
        EXPECT_EQ(!recording, form->Visible()) << recording;
    }
}

TEST_F(MainWindow, TheEndKeepsTheAreaPanelStateAndTheKeptAreaSize)
{
    Settings->KeepAreaSize = true;
    Settings->ShowAreaPanel = true;
    {
        TFormQIVPCMain form(nullptr);
        form.Show();
        form.Selection()->SetBoundsRect(TRect(10, 20, 330, 260));
    }
    EXPECT_FALSE(Settings->ShowAreaPanel) << "the panel was folded";
    EXPECT_EQ(320, Settings->AreaSizeWidth);
    EXPECT_EQ(240, Settings->AreaSizeHeight);
}

TEST_F(MainWindow, TheColourSwatchesAndTheStoredPenAreShownAtConstruction)
{
    Settings->DrawLineWidth = 7;
    Settings->DrawLineColor = 0x00FF00;
    int shownWidth = 0;
    TColor shownColor = 0;
    MainWindowHooks().ShowDrawingPen = [&](TFormQIVPCMain&, int width, TColor color) {
        shownWidth = width;
        shownColor = color;
    };
    TFormQIVPCMain form(nullptr);
    EXPECT_EQ(7, shownWidth);
    EXPECT_EQ(TColor(0x00FF00), shownColor);
    ASSERT_EQ(40, form.CimlDrawColors->Count());
    EXPECT_EQ(12, form.CimlDrawColors->Width());
    struct Case
    {
        int index;
        TColor color; // 0x00BBGGRR
    };
    const Case cases[] = {
        {0, 0x000000},  {1, 0x003399}, // #993300
        {13, 0xFF0000},                // #0000FF
        {24, 0xFF01FF},                // magenta one step off the transparent fuchsia
        {39, 0xFFFFFE},                // white one step off pure white
    };
    TBitmap cell;
    cell.SetSize(12, 12);
    for (const Case& c : cases) {
        form.CimlDrawColors->Draw(cell.Canvas(), 0, 0, c.index);
        EXPECT_EQ(c.color, cell.Canvas()->Pixels(6, 6)) << c.index;
    }
}

TEST_F(MainWindow, AMoveByTheUserStopsTheAutomaticPlacement)
{
    TFormQIVPCMain form(nullptr);
    ASSERT_EQ(1, form.FPlacement);
    SendMessageW(form.Handle(), WM_MOVE, 0, 0);
    EXPECT_EQ(1, form.FPlacement) << "the first move after the flag only clears it";
    form.FMoving = true;
    SendMessageW(form.Handle(), WM_MOVE, 0, 0);
    EXPECT_EQ(1, form.FPlacement) << "the window's own move";
    form.FMoving = false;
    SendMessageW(form.Handle(), WM_MOVE, 0, 0);
    EXPECT_EQ(0, form.FPlacement);
}

TEST_F(MainWindow, ASystemOlderThanVersionFiveIsToldSoAndTheProgramEnds)
{
    setenv("ORBELLE_WINVER", "4.10.1998", 1);
    int selections = 0;
    MainWindowHooks().MakeSelection = [&](TFormQIVPCMain&) -> std::unique_ptr<IPanecastSelection> {
        ++selections;
        return nullptr;
    };
    TFormQIVPCMain form(nullptr);
    UnicodeString told;
    int buttons = 0;
    int icon = -1;
    ScreenRecTests::Drive<int>(
        [&] {
            form.Show();
            return 0;
        },
        [&](TFormMessageDialog* dialog) {
            told = dialog->ClblText->Caption();
            buttons = static_cast<int>(dialog->Buttons().size());
            icon = dialog->IconKind;
            dialog->SetModalResult(1);
        });
    unsetenv("ORBELLE_WINVER");
    EXPECT_EQ(Application->Title() + u" application is designed for Windows XP or newer operating system.",
              told);
    EXPECT_EQ(1, buttons);
    EXPECT_EQ(2, icon) << "an error box";
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(0, selections) << "nothing else of the first show runs";
}

// The capture button: a click that leaves it down starts a take, one that leaves it up (the button
// released while recording) finishes the take with the viewer.
TEST_F(MainWindow, TheCaptureButtonReleasedFinishesTheTakeWithTheViewer)
{
    int starts = 0;
    MainWindowHooks().StartCapture = [&](TFormQIVPCMain&) { ++starts; };
    std::unique_ptr<TFormQIVPCMain> form = RecordingWindow();
    form->CbtnCapture->SetDown(false);
    form->CbtnCapture->OnClick(form->CbtnCapture);
    EXPECT_EQ(finishes, std::vector<bool>{true});
    EXPECT_EQ(starts, 0);
    form->CbtnCapture->SetDown(true);
    form->CbtnCapture->OnClick(form->CbtnCapture);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(finishes.size(), 1u);
}
