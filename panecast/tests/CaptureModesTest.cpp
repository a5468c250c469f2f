// The main window between recordings: the capture-mode buttons and the selection's events, the
// window's place beside the selection, the lower panel, the settings command with its copy into
// and out of the settings dialog, and the tray while idle. The selection is a double that keeps
// its rectangle and mode and raises the controller's events as the controller does.

#include "panecast/PanecastStartUp.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TFormQIVPCMainAreaSize.h"
#include "panecast/TFormQIVPCMainModes.h"
#include "panecast/TFormQIVPCMainTray.h"
#include "panecast/TSettings.h"
#include "panecast/tests/FakeSelection.h"

#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinMonitors.h"
#include "platform/vcl/WinUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class CaptureModes : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application->Initialize(); }
    void SetUp() override
    {
        settings = std::make_unique<TSettings>();
        Settings = settings.get();
        SetPanecastArguments({});
        auto& hooks = MainWindowHooks();
        InstallModeHooks(hooks);
        InstallTrayHooks(hooks);
        hooks.MakeSelection = [this](TFormQIVPCMain&) {
            auto made = std::make_unique<FakeSelection>();
            selection = made.get();
            return made;
        };
        hooks.CheckAreaSizePreset = [this](TFormQIVPCMain&, int w, int h) { presets.emplace_back(w, h); };
        hooks.ToggleAreaPanel = [this](TFormQIVPCMain&) { ++areaToggles; };
        hooks.RegisterSnapshotHotkey = [this](TFormQIVPCMain&) { ++snapshotRegistrations; };
    }
    void TearDown() override
    {
        form.reset();
        MainWindowHooks() = PanecastMainHooks();
        Settings = nullptr;
        settings.reset();
    }

    TFormQIVPCMain& ShownWindow()
    {
        form = std::make_unique<TFormQIVPCMain>(nullptr);
        form->Show();
        return *form;
    }

    static void Click(TspSkinSpeedButton* button, bool down)
    {
        button->SetDown(down);
        button->OnClick(button);
    }

    static TRect PrimaryBounds() { return Screen->PrimaryMonitor()->BoundsRect(); }

    std::unique_ptr<TSettings> settings;
    std::unique_ptr<TFormQIVPCMain> form;
    FakeSelection* selection = nullptr;
    std::vector<std::pair<int, int>> presets;
    int areaToggles = 0;
    int snapshotRegistrations = 0;
};

} // namespace

// "Full Screen" selects the monitor; "Selected Area" after it gives a 640 x 480 area centred on
// the primary screen, shown in the size edits and the area-size menu.
TEST_F(CaptureModes, SelectedAreaAfterFullScreenGivesACentredArea)
{
    TFormQIVPCMain& window = ShownWindow();
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(smArea, selection->Mode()) << "the first show selects the area mode";
    Click(window.CbtnSelectScreen, true);
    EXPECT_EQ(PrimaryBounds(), selection->rect);
    EXPECT_EQ(smArea, selection->Mode());
    EXPECT_TRUE(window.CbtnSelectScreen->Down());
    EXPECT_FALSE(window.CbtnSelectArea->Down());

    presets.clear();
    Click(window.CbtnSelectArea, true);
    const int left = (Screen->Width() - 640) / 2;
    const int top = (Screen->Height() - 480) / 2;
    EXPECT_EQ(TRect(left, top, left + 640, top + 480), selection->rect);
    EXPECT_EQ(smArea, selection->Mode());
    EXPECT_TRUE(window.CbtnSelectArea->Down());
    EXPECT_FALSE(window.CbtnSelectScreen->Down());
    EXPECT_EQ(640, window.CedtAreaWidth->Value());
    EXPECT_EQ(480, window.CedtAreaHeight->Value());
    ASSERT_FALSE(presets.empty());
    EXPECT_EQ(std::make_pair(640, 480), presets.back());

    // An area that is not the whole screen stays as it is; raising the button ends the selection.
    selection->SetBoundsRect(TRect(10, 20, 110, 220));
    Click(window.CbtnSelectArea, true);
    EXPECT_EQ(TRect(10, 20, 110, 220), selection->rect);
    Click(window.CbtnSelectArea, false);
    EXPECT_EQ(smNone, selection->Mode());
    EXPECT_FALSE(window.CbtnSelectArea->Down());
}

// Full screen puts an open area panel aside and folds the window; "Selected Area" brings the
// panel back. A press on "Selected Area" while it is down toggles the area panel; one while
// "Full Screen" and "Drawing" are down gives the panel up.
TEST_F(CaptureModes, FullScreenPutsTheAreaPanelAside)
{
    TFormQIVPCMain& window = ShownWindow();
    window.FAreaPanelWanted = true;
    window.CpnlDraw->Hide();
    window.CpnlArea->Show();
    window.SetClientHeight(99);
    const int toggles = areaToggles;

    Click(window.CbtnSelectScreen, true);
    EXPECT_FALSE(window.CpnlArea->Visible());
    EXPECT_FALSE(window.CpnlDraw->Visible());
    EXPECT_EQ(64, window.ClientHeight()) << "folded";
    EXPECT_TRUE(window.FAreaPanelSuppressed);

    Click(window.CbtnSelectArea, true);
    EXPECT_EQ(toggles + 1, areaToggles) << "the area panel opens again";

    window.CbtnSelectArea->OnMouseDown(window.CbtnSelectArea, mbLeft, TShiftState{}, 1, 1);
    EXPECT_EQ(toggles + 2, areaToggles) << "pressed while down";

    window.CbtnSelectScreen->SetDown(true);
    window.CbtnDrawing->SetDown(true);
    window.CbtnSelectArea->OnMouseDown(window.CbtnSelectArea, mbLeft, TShiftState{}, 1, 1);
    EXPECT_FALSE(window.FAreaPanelWanted);
    EXPECT_EQ(toggles + 2, areaToggles);
}

// The events of the selection keep the buttons in step: a picked window hides the main window
// until the pick ends; an area dragged to the whole monitor presses "Full Screen"; an area no
// window follows raises "Selected Window".
TEST_F(CaptureModes, TheSelectionsEventsMoveTheButtons)
{
    TFormQIVPCMain& window = ShownWindow();
    Click(window.CbtnSelectWindow, false);
    EXPECT_EQ(smWindow, selection->Mode());
    EXPECT_FALSE(window.Visible()) << "hidden while a window is picked";
    EXPECT_FALSE(window.CbtnSelectArea->Down());

    selection->SetMode(smArea);
    EXPECT_TRUE(window.Visible()) << "back when the pick ends";
    EXPECT_EQ(fsStayOnTop, window.FormStyle());
    EXPECT_TRUE(window.CbtnSelectArea->Down());

    selection->SetBoundsRect(PrimaryBounds());
    EXPECT_TRUE(window.CbtnSelectScreen->Down());
    EXPECT_FALSE(window.CbtnSelectArea->Down());
    selection->SetBoundsRect(TRect(50, 60, 250, 160));
    EXPECT_FALSE(window.CbtnSelectScreen->Down());
    EXPECT_TRUE(window.CbtnSelectArea->Down());
    EXPECT_EQ(200, window.CedtAreaWidth->Value());
    EXPECT_EQ(100, window.CedtAreaHeight->Value());

    selection->SetMode(smNone);
    EXPECT_FALSE(window.CbtnSelectArea->Down());
    EXPECT_FALSE(window.CbtnSelectScreen->Down());
}

// Where the window goes beside a selection S on a 1024 x 768 desktop: below it, centred, kept
// on the desktop; above it at the screen's bottom; beside it when there is no room above; inside
// it, centred and 10 above its bottom, when it fills the screen; clear of the hints.
TEST(WindowPlacement, BesideTheSelection)
{
    const TRect desktop(0, 0, 1024, 768);
    struct Case
    {
        const char* what;
        TRect S;
        TSize window;
        TRect positionHint, widthHint, heightHint;
        TPoint place;
        int placement;
    };
    const Case cases[] = {
        {"below, centred", TRect(300, 100, 700, 400), TSize(620, 120), {}, {}, {}, TPoint(190, 410), 2},
        {"below the height hint",
         TRect(300, 100, 700, 400),
         TSize(620, 120),
         {},
         {},
         TRect(460, 405, 540, 425),
         TPoint(190, 435),
         2},
        {"kept off the left edge", TRect(0, 100, 200, 300), TSize(620, 120), {}, {}, {}, TPoint(0, 310), 2},
        {"kept off the right edge",
         TRect(900, 100, 1024, 300),
         TSize(620, 120),
         {},
         {},
         {},
         TPoint(404, 310),
         2},
        {"above at the screen's bottom",
         TRect(200, 600, 600, 760),
         TSize(620, 120),
         {},
         {},
         {},
         TPoint(90, 470),
         2},
        {"above the position hint",
         TRect(200, 600, 600, 760),
         TSize(620, 120),
         TRect(200, 575, 300, 595),
         {},
         {},
         TPoint(90, 445),
         2},
        {"left of a tall selection",
         TRect(300, 20, 700, 760),
         TSize(200, 100),
         {},
         {},
         {},
         TPoint(90, 660),
         2},
        {"right when the left has no room",
         TRect(100, 20, 700, 760),
         TSize(200, 100),
         {},
         {},
         {},
         TPoint(710, 660),
         2},
        {"inside a full screen", desktop, TSize(620, 120), {}, {}, {}, TPoint(202, 638), 1},
    };
    for (const Case& c : cases) {
        int placement = 0;
        const TRect W(5, 5, 5 + c.window.cx, 5 + c.window.cy);
        EXPECT_EQ(c.place,
                  BesideSelectionPlace(c.S, W, c.positionHint, c.widthHint, c.heightHint, desktop, placement))
            << c.what;
        EXPECT_EQ(c.placement, placement) << c.what;
    }
}

// A window the user dragged away stays where it is while the selection changes elsewhere, and
// is placed again once the selection comes over it.
// The selection's size copied into a field the user is typing in: the field's own change events
// stay quiet, so only the window's preset check sees the new size, and sees it whole.
TEST_F(CaptureModes, TheSizeCopiedIntoATypedFieldRaisesNoFieldEvents)
{
    TFormQIVPCMain& window = ShownWindow();
    selection->SetMode(smArea);
    selection->SetBoundsRect(TRect(50, 60, 250, 540));
    const UnicodeString caption = window.CbtnAreaSize->Caption();
    CedtAreaEditEnter(window, true);
    presets.clear();
    selection->SetBoundsRect(TRect(50, 60, 690, 540));
    EXPECT_EQ(640, window.CedtAreaWidth->Value());
    EXPECT_EQ((std::vector<std::pair<int, int>>{{640, 480}}), presets);
    EXPECT_EQ(caption, window.CbtnAreaSize->Caption()) << "the field ticked a preset itself";
    CedtAreaEditExit(window, true);
}

TEST_F(CaptureModes, DraggingTheWindowByHandStopsThePlacement)
{
    TFormQIVPCMain& window = ShownWindow();
    selection->SetBoundsRect(TRect(100, 100, 300, 200));
    EXPECT_EQ(2, window.FPlacement);
    EXPECT_EQ(TRect(100, 100, 300, 200).bottom + 10, window.Top()) << "placed below the area";

    window.FIgnoreNextMove = false;
    window.SetBounds(0, 0, window.Width(), window.Height()); // the user's drag
    window.Perform(WM_MOVE, 0, 0);
    EXPECT_EQ(0, window.FPlacement);
    selection->SetBoundsRect(TRect(100, 300, 300, 400));
    EXPECT_EQ(0, window.Left());
    EXPECT_EQ(0, window.Top()) << "left where the user put it";

    selection->SetBoundsRect(TRect(10, 10, 300, 80));
    EXPECT_EQ(2, window.FPlacement);
    EXPECT_EQ(90, window.Top()) << "the selection came over it: placed below again";
}

// The drawing panel opens and folds the window by one panel, as the area panel's state allows.
TEST_F(CaptureModes, TheDrawingPanelFoldsAsTheAreaPanelAllows)
{
    struct Case
    {
        const char* what;
        bool areaPanel, wanted, suppressed;
        int startHeight, openHeight, closedHeight;
        bool areaShownAfter, wantedAfter, suppressedAfter;
    };
    const Case cases[] = {
        {"no area panel", false, false, false, 64, 99, 64, false, false, false},
        {"area panel not wanted", true, false, false, 64, 99, 64, false, false, false},
        {"area panel open", true, true, false, 99, 99, 99, true, true, false},
        {"area panel put aside by full screen", true, true, true, 64, 99, 64, false, true, true},
        {"suppressed but not wanted", true, false, true, 64, 99, 99, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFormQIVPCMain window(nullptr);
        window.CpnlArea->SetEnabled(c.areaPanel);
        window.FAreaPanelWanted = c.wanted;
        window.FAreaPanelSuppressed = c.suppressed;
        window.SetClientHeight(c.startHeight);
        window.CbtnDrawing->SetDown(true);
        CbtnDrawingClick(window);
        EXPECT_EQ(c.openHeight, window.ClientHeight());
        if (c.areaPanel) {
            EXPECT_TRUE(window.CpnlDraw->Visible());
            EXPECT_FALSE(window.CpnlArea->Visible());
            EXPECT_TRUE(window.FDrawPanelOpen);
        }
        window.CbtnDrawing->SetDown(false);
        CbtnDrawingClick(window);
        EXPECT_EQ(c.closedHeight, window.ClientHeight());
        EXPECT_EQ(c.areaShownAfter, window.CpnlArea->Visible());
        EXPECT_EQ(c.wantedAfter, window.FAreaPanelWanted);
        EXPECT_EQ(c.suppressedAfter, window.FAreaPanelSuppressed);
        EXPECT_FALSE(window.FDrawPanelOpen);
    }
}

TEST_F(CaptureModes, UnfoldingAtTheScreensBottomMovesTheWindowUpFirst)
{
    TFormQIVPCMain window(nullptr);
    window.CpnlArea->SetEnabled(false);
    window.SetTop(Screen->Height() - window.Height() - 5);
    window.CbtnDrawing->SetDown(true);
    CbtnDrawingClick(window);
    EXPECT_EQ(99, window.ClientHeight());
    EXPECT_EQ(Screen->Height(), window.Top() + window.Height());
}

// ---- The settings dialog's copy ------------------------------------------------------------------

namespace {

TSettingsDialogValues DialogWithLists(int qualityItems)
{
    TSettingsDialogValues d;
    d.CcmbFormat.Items = {u"FLV", u"AVI MJPEG", u"AVI lossless"};
    for (int i = 0; i < qualityItems; ++i) {
        d.CcmbQuality.Items.push_back(u"q" + IntToStr(i));
    }
    d.CcmbDevice.Items = {u"Built-in", u"USB headset"};
    d.CcmbInput.Items = {u"Microphone", u"Stereo mix", u"Line in"};
    d.CcmbMarker.Items = {u"m0", u"m1", u"m2", u"m3", u"m4", u"m5"};
    d.CcmbClickLeft.Items = d.CcmbClickRight.Items = {u"Rings", u"Cross", u"Circle"};
    d.CcmbPriority.Items = {u"High", u"Above normal", u"Normal"};
    for (TSettingsDialogHotKey* hotKey : {&d.CcmbHotKeyStop, &d.CcmbHotKeyPause, &d.CcmbHotKeySnapshot}) {
        for (WORD key : {WORD('A'), WORD('S'), WORD(VK_F10), WORD(VK_F11), WORD(VK_F12)}) {
            hotKey->List.Items.push_back(ShortCutToText(key));
            hotKey->List.Keys.push_back(key);
        }
    }
    return d;
}

} // namespace

// Every setting goes into the dialog and comes back unchanged, so the dialog reopens with the
// values it was closed with.
TEST_F(CaptureModes, TheSettingsComeBackFromTheDialogAsTheyWent)
{
    TSettings& s = *Settings;
    s.Format = 2;
    s.Quality = 1;
    s.TempDir = u"/tmp/takes/";
    s.GrabSound = -1;
    s.AudioDeviceIndex = 1;
    s.AudioSourceIndex = 2;
    s.AddClicks = 0;
    s.MouseDown = ProgramFolder() + ClickDownSoundFile;
    s.MouseUp = ProgramFolder() + ClickUpSoundFile;
    s.GrabCursor = -1;
    s.HighlightCursor = -1;
    s.MarkerType = 4;
    s.MarkerSize = 2;
    s.HighlightClicks = -1;
    s.ClickLeftType = 2;
    s.ClickRightType = 1;
    s.ClickLeftColor = 0x00123456;
    s.ClickRightColor = 0x00654321;
    s.ShortCutStop = ShortCut('A', TShiftState{ssCtrl, ssAlt});
    s.ShortCutPause = ShortCut('S', TShiftState{ssShift});
    s.ShortCutSnapshot = ShortCut(0x7B, TShiftState{ssCtrl});
    s.SnapshotDir = u"/tmp/shots";
    s.SnapshotAsk = false;
    s.SnapshotF = 3;
    s.ProcessPriority = 1;
    s.KeepAreaSize = true;
    s.BufferMode = false;

    TSettingsDialogValues d = DialogWithLists(3);
    CopySettingsToDialog(s, d);
    EXPECT_EQ(u"/tmp/takes", d.CedtDir) << "shown without its trailing delimiter";
    EXPECT_TRUE(d.CrbnMarkerSize32 && !d.CrbnMarkerSize24 && !d.CrbnMarkerSize16);
    EXPECT_TRUE(d.CrbnSnapshotJPE && !d.CrbnSnapshotPNG && d.CrbnSnapshotFileDefault &&
                !d.CrbnSnapshotFileAsk);
    EXPECT_EQ(1, d.CcmbHotKeyPause.List.ItemIndex);
    EXPECT_TRUE(d.CcmbHotKeyPause.Shift && !d.CcmbHotKeyPause.Ctrl && !d.CcmbHotKeyPause.Alt);
    EXPECT_EQ(1, d.CcmbPriority.ItemIndex);

    TSettings back;
    CopySettingsFromDialog(d, back);
    EXPECT_EQ(u"USB headset", back.AudioDevice);
    EXPECT_EQ(u"Line in", back.AudioSource);
    TSettingsDialogValues again = DialogWithLists(3);
    CopySettingsToDialog(back, again);
    const auto same = [](const TSettingsDialogValues& a, const TSettingsDialogValues& b) {
        const auto lists = [](const TSettingsDialogValues& v) {
            return std::vector<int>{v.CcmbFormat.ItemIndex,
                                    v.CcmbQuality.ItemIndex,
                                    v.CcmbDevice.ItemIndex,
                                    v.CcmbInput.ItemIndex,
                                    v.CcmbMarker.ItemIndex,
                                    v.CcmbClickLeft.ItemIndex,
                                    v.CcmbClickRight.ItemIndex,
                                    v.CcmbPriority.ItemIndex,
                                    v.CcmbHotKeyStop.List.ItemIndex,
                                    v.CcmbHotKeyPause.List.ItemIndex,
                                    v.CcmbHotKeySnapshot.List.ItemIndex};
        };
        const auto boxes = [](const TSettingsDialogValues& v) {
            return std::vector<bool>{v.CchbGrabSound,         v.CchbClicks,
                                     v.CchbGrabCursor,        v.CchbHighlightCursor,
                                     v.CchbHighlightClicks,   v.CchbKeepAreaSize,
                                     v.CchbBufferMode,        v.CrbnMarkerSize16,
                                     v.CrbnMarkerSize24,      v.CrbnMarkerSize32,
                                     v.CrbnSnapshotFileAsk,   v.CrbnSnapshotPNG,
                                     v.CrbnSnapshotBMP,       v.CrbnSnapshotJPE,
                                     v.CcmbHotKeyStop.Ctrl,   v.CcmbHotKeyStop.Alt,
                                     v.CcmbHotKeyPause.Shift, v.CcmbHotKeySnapshot.Ctrl};
        };
        return lists(a) == lists(b) && boxes(a) == boxes(b) && a.CedtDir == b.CedtDir &&
               a.CedtSnapshotFileDefaultDir == b.CedtSnapshotFileDefaultDir &&
               a.CedtButtonDownSound == b.CedtButtonDownSound &&
               a.CbtnClickLeftColorTag == b.CbtnClickLeftColorTag &&
               a.CbtnClickRightColorTag == b.CbtnClickRightColorTag;
    };
    EXPECT_TRUE(same(d, again));
    EXPECT_EQ(s.ShortCutStop, back.ShortCutStop);
    EXPECT_EQ(s.ShortCutSnapshot, back.ShortCutSnapshot);
    EXPECT_EQ(s.Quality, back.Quality);
    EXPECT_EQ(s.MarkerType, back.MarkerType);
}

// The quality list's size decides the mapping: with four items the last three are the three
// qualities and the first one is the best quality too.
TEST(SettingsDialogCopy, QualityFollowsTheListsSize)
{
    struct Case
    {
        int items, quality, shownIndex;
        std::vector<int> backByIndex;
    };
    const Case cases[] = {
        {4, 0, 0, {0, 0, 1, 2}}, {4, 1, 2, {0, 0, 1, 2}}, {4, 2, 3, {0, 0, 1, 2}}, {3, 1, 1, {0, 1, 2}},
        {2, 1, 0, {1, 2}},       {2, 2, 1, {1, 2}},       {1, 1, 0, {2}},
    };
    for (const Case& c : cases) {
        TSettings s;
        s.Format = 0;
        s.Quality = c.quality;
        TSettingsDialogValues d = DialogWithLists(c.items);
        CopySettingsToDialog(s, d);
        EXPECT_EQ(c.shownIndex, d.CcmbQuality.ItemIndex) << c.items << " items, quality " << c.quality;
        for (int index = 0; index < c.items; ++index) {
            d.CcmbQuality.ItemIndex = index;
            TSettings back;
            CopySettingsFromDialog(d, back);
            EXPECT_EQ(c.backByIndex[index], back.Quality) << c.items << " items, index " << index;
        }
    }
    TSettings s;
    s.Quality = 1;
    TSettingsDialogValues empty = DialogWithLists(0);
    CopySettingsToDialog(s, empty);
    EXPECT_EQ(-1, empty.CcmbQuality.ItemIndex) << "an empty list gets no selection";
}

// Values the dialog cannot show fall back to its first choice or its default; the sound files
// the settings name but that are gone give way to the ones beside the program; an unticked
// highlight box gives back what the dialog remembers.
TEST(SettingsDialogCopy, OutOfRangeValuesAndMissingFiles)
{
    TSettings s;
    s.Format = 7;
    s.MarkerType = 9;
    s.MarkerSize = 5;
    s.SnapshotF = 2;
    s.ProcessPriority = 0;
    s.AudioSourceIndex = 8;
    s.MouseDown = u"/nowhere/down.wav";
    s.MouseUp = u"";
    TSettingsDialogValues d = DialogWithLists(3);
    CopySettingsToDialog(s, d);
    EXPECT_EQ(0, d.CcmbFormat.ItemIndex);
    EXPECT_EQ(0, d.CcmbMarker.ItemIndex);
    EXPECT_TRUE(d.CrbnMarkerSize24);
    EXPECT_TRUE(d.CrbnSnapshotPNG) << "GIF is not offered";
    EXPECT_EQ(2, d.CcmbPriority.ItemIndex);
    EXPECT_EQ(0, d.CcmbInput.ItemIndex);
    EXPECT_EQ(ProgramFolder() + ClickDownSoundFile, d.CedtButtonDownSound);
    EXPECT_EQ(ProgramFolder() + ClickUpSoundFile, d.CedtButtonUpSound);

    d.CchbHighlightCursor = false;
    d.RememberedHighlightCursor = -1;
    d.CchbHighlightClicks = false;
    d.RememberedHighlightClicks = 0;
    TSettings back;
    CopySettingsFromDialog(d, back);
    EXPECT_EQ(4, back.SnapshotF);
    EXPECT_EQ(0, back.ProcessPriority);
    EXPECT_EQ(1, back.MarkerSize);
    EXPECT_EQ(-1, back.HighlightCursor);
    EXPECT_EQ(0, back.HighlightClicks);

    TSettingsDialogValues noInputs = DialogWithLists(3);
    noInputs.CcmbInput.Items.clear();
    CopySettingsToDialog(s, noInputs);
    EXPECT_EQ(-1, noInputs.CcmbInput.ItemIndex);
}

namespace {

class FakeSettingsDialog final : public IPanecastSettingsDialog
{
public:
    explicit FakeSettingsDialog(FakeSelection*& selection) : selection_(selection) {}
    TSettingsDialogValues& Values() override { return values; }
    void SetSelectionRect(const TRect& Selection) override { told = Selection; }
    int ShowModalBeside(const TRect&, const TRect&) override
    {
        modeWhileOpen = selection_ ? selection_->Mode() : smArea;
        if (answerOk) {
            values.CchbBufferMode = false;
            values.CcmbQuality.ItemIndex = 2;
        }
        return answerOk ? 1 : 2;
    }

    TSettingsDialogValues values = DialogWithLists(3);
    TRect told;
    TJEXSelectionMode modeWhileOpen = smArea;
    bool answerOk = true;

private:
    FakeSelection*& selection_;
};

} // namespace

// The settings command: the selection gives way while the dialog is open and is an area again
// afterwards; on OK the values come back, "BufferMode" is written at once (the other values only
// when the program ends) and the settings are validated again; Cancel changes nothing.
TEST_F(CaptureModes, TheSettingsCommandCopiesBackOnlyOnOk)
{
    int storedQuality = 0;
    {
        const TSettings stored;
        storedQuality = stored.Quality;
    }
    Settings->BufferMode = true;
    Settings->Quality = 0;
    TFormQIVPCMain& window = ShownWindow();
    const TFormStyle style = window.FormStyle();
    FakeSettingsDialog dialog(selection);
    MainWindowHooks().SettingsDialog = [&](TFormQIVPCMain&) { return &dialog; };
    const int registrations = snapshotRegistrations;

    dialog.answerOk = false;
    window.CbtnSettings->OnClick(window.CbtnSettings);
    EXPECT_EQ(smNone, dialog.modeWhileOpen);
    EXPECT_EQ(smArea, selection->Mode());
    EXPECT_EQ(window.SelectionRect(), dialog.told);
    EXPECT_TRUE(Settings->BufferMode);
    EXPECT_EQ(registrations, snapshotRegistrations);

    dialog.answerOk = true;
    window.CbtnSettings->OnClick(window.CbtnSettings);
    EXPECT_FALSE(Settings->BufferMode);
    EXPECT_EQ(2, Settings->Quality);
    EXPECT_EQ(registrations + 1, snapshotRegistrations) << "validated again, the snapshot hotkey with it";
    EXPECT_EQ(smArea, selection->Mode());
    EXPECT_EQ(style, window.FormStyle()) << "the form style is put back";
    TSettings stored;
    EXPECT_FALSE(stored.BufferMode) << "written at once";
    EXPECT_EQ(storedQuality, stored.Quality) << "written when the program ends";
}

// ---- The tray ------------------------------------------------------------------------------------

// Hidden to the tray the selection goes; restored, it is an area again. A wake-up while idle
// restores the window; while recording it is ignored.
TEST_F(CaptureModes, TheTrayHidesAndRestoresTheIdleWindow)
{
    TFormQIVPCMain& window = ShownWindow();
    HideToTray(window);
    EXPECT_FALSE(window.Visible());
    EXPECT_TRUE(window.FHiddenToTray);
    EXPECT_EQ(smNone, selection->Mode());
    selection->modes.clear();
    HideToTray(window);
    EXPECT_TRUE(selection->modes.empty()) << "hidden once";

    window.CbtnCapture->SetDown(true);
    window.Perform(WakeUpMessage, 0, 0);
    EXPECT_FALSE(window.Visible()) << "a wake-up while recording is ignored";
    window.CbtnCapture->SetDown(false);
    window.Perform(WakeUpMessage, 0, 0);
    EXPECT_TRUE(window.Visible());
    EXPECT_FALSE(window.FHiddenToTray);
    EXPECT_EQ(smArea, selection->Mode());

    // Not hidden to the tray, a wake-up brings a minimised window back.
    window.SetWindowState(wsMinimized);
    window.Perform(WakeUpMessage, 0, 0);
    EXPECT_EQ(wsNormal, window.WindowState());
    EXPECT_TRUE(window.Visible());

    std::vector<bool> finishes;
    MainWindowHooks().FinishCapture = [&](TFormQIVPCMain&, bool viewer) { finishes.push_back(viewer); };
    window.CbtnCapture->SetDown(true);
    CicnTrayClick(window);
    EXPECT_TRUE(finishes.empty()) << "a take still starting is not finished";
    ShowTrayState(window);
    CicnTrayClick(window);
    EXPECT_EQ(std::vector<bool>{true}, finishes)
        << "a click on the tray icon while recording finishes the take";
}

TEST(TrayArea, TheTaskbarsStripAndTheFallbackCorner)
{
    const TRect bounds(0, 0, 1024, 768);
    struct Case
    {
        TRect work, strip;
    };
    const Case cases[] = {
        {TRect(0, 0, 1024, 728), TRect(0, 728, 1024, 768)},
        {TRect(0, 30, 1024, 768), TRect(0, 0, 1024, 30)},
        {TRect(48, 0, 1024, 768), TRect(0, 0, 48, 768)},
        {TRect(0, 0, 980, 768), TRect(980, 0, 1024, 768)},
        {bounds, TRect()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.strip, TaskbarStrip(bounds, c.work));
    }
    APPBARDATA bar{};
    bar.cbSize = sizeof(bar);
    if (SHAppBarMessage(ABM_GETTASKBARPOS, &bar)) {
        GTEST_SKIP() << "the desktop reports a panel";
    }
    const TRect work = Screen->WorkAreaRect();
    EXPECT_EQ(TRect(work.right - 150, work.bottom - 30, work.right, work.bottom), TrayAreaRect());
}
