// The main window's tray and watching timer without a display of their own: the tray menu shows
// the options as the settings have them and stores what the user ticks, its items follow the
// idle, recording and paused states, the caption's tray button hides the window (to the tray
// while idle, only out of sight while recording); the watching timer pauses a take once the free
// space is at or below the format's threshold and says so, keeps the last free bytes when the
// query fails, and stops itself when no take runs.

#include "screenrec/DataModuleQIVPCCommon.h"
#include "screenrec/PanecastStartUp.h"
#include "screenrec/TFormQIVPCMain.h"
#include "screenrec/TFormQIVPCMainModes.h"
#include "screenrec/TFormQIVPCMainRecording.h"
#include "screenrec/TFormQIVPCMainTray.h"
#include "screenrec/TSettings.h"
#include "screenrec/tests/DialogDriver.h"
#include "screenrec/tests/FakeSelection.h"

#include "platform/testing/EventPump.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int64_t MiB = 1048576;

class Tray : public ::testing::Test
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
        // The take as the recording runs it: pausing stops the watching timer.
        hooks.CapturePaused = [this](const TFormQIVPCMain&) { return paused; };
        hooks.PauseCapture = [this](TFormQIVPCMain& form) {
            ++pauses;
            paused = true;
            form.CtmrWatching->SetEnabled(false);
        };
        form = std::make_unique<TFormQIVPCMain>(nullptr);
        form->Show();
        selection->SetBoundsRect(TRect(100, 50, 501, 351));
    }
    void TearDown() override
    {
        form.reset();
        RecordingFreeSpace() = nullptr;
        MainWindowHooks() = PanecastMainHooks();
        Settings = nullptr;
        settings.reset();
    }
    void Record(bool on)
    {
        form->CbtnCapture->SetDown(on);
        form->SetRecordingControls(on);
        ShowTrayState(*form);
    }
    // Runs work and closes every message dialog it opens with OK; their texts.
    std::vector<UnicodeString> Dialogs(const std::function<void()>& work)
    {
        std::vector<UnicodeString> texts;
        TTimer timer(nullptr);
        timer.SetInterval(5);
        timer.SetOnTimer([&](TObject*) {
            if (TFormMessageDialog* dialog = ScreenRecTests::OpenDialog()) {
                texts.push_back(dialog->ClblText->Caption());
                dialog->SetModalResult(1);
            }
        });
        work();
        return texts;
    }

    std::unique_ptr<TSettings> settings;
    std::unique_ptr<TFormQIVPCMain> form;
    FakeSelection* selection = nullptr;
    bool paused = false;
    int pauses = 0;
};

} // namespace

// The menu shows the settings: the highlights only ticked and enabled with the cursor recorded;
// the option sub-menus only while idle.
TEST_F(Tray, ThePopupShowsTheOptionsOfTheSettings)
{
    const struct
    {
        int16_t sound, clicks, cursor, highlight, highlightClicks;
        bool recording;
        bool soundChecked, clicksChecked, cursorChecked, highlightChecked, highlightClicksChecked;
        bool highlightsEnabled;
    } cases[] = {
        {-1, 0, -1, -1, 0, false, true, false, true, true, false, true},
        {0, -1, -1, 0, -1, false, false, true, true, false, true, true},
        {0, 0, 0, -1, -1, false, false, false, false, false, false, false},
        {1, 1, 1, 1, 1, true, true, true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.sound << c.clicks << c.cursor << c.highlight << c.highlightClicks << c.recording);
        Settings->GrabSound = c.sound;
        Settings->AddClicks = c.clicks;
        Settings->GrabCursor = c.cursor;
        Settings->HighlightCursor = c.highlight;
        Settings->HighlightClicks = c.highlightClicks;
        Record(c.recording);
        form->CpumTray->OnPopup(form->CpumTray);
        EXPECT_EQ(c.soundChecked, form->CpmiTraySoundAudio->Checked());
        EXPECT_EQ(c.clicksChecked, form->CpmiTraySoundClicks->Checked());
        EXPECT_EQ(c.cursorChecked, form->CpmiTrayMouseCursor->Checked());
        EXPECT_EQ(c.highlightChecked, form->CpmiTrayMouseHighlight->Checked());
        EXPECT_EQ(c.highlightClicksChecked, form->CpmiTrayMouseClicks->Checked());
        EXPECT_EQ(c.highlightsEnabled, form->CpmiTrayMouseHighlight->Enabled());
        EXPECT_EQ(c.highlightsEnabled, form->CpmiTrayMouseClicks->Enabled());
        EXPECT_EQ(!c.recording, form->CpmiTraySound->Enabled());
        EXPECT_EQ(!c.recording, form->CpmiTrayMouse->Enabled());
    }
}

// Each option item toggles its setting between -1 and 0.
TEST_F(Tray, TheOptionItemsStoreTheirTicks)
{
    const struct
    {
        TMenuItem* TFormQIVPCMain::*item;
        int16_t TSettings::*setting;
    } items[] = {
        {&TFormQIVPCMain::CpmiTraySoundAudio, &TSettings::GrabSound},
        {&TFormQIVPCMain::CpmiTraySoundClicks, &TSettings::AddClicks},
        {&TFormQIVPCMain::CpmiTrayMouseCursor, &TSettings::GrabCursor},
        {&TFormQIVPCMain::CpmiTrayMouseHighlight, &TSettings::HighlightCursor},
        {&TFormQIVPCMain::CpmiTrayMouseClicks, &TSettings::HighlightClicks},
    };
    Settings->GrabCursor = -1;
    form->CpumTray->OnPopup(form->CpumTray);
    for (const auto& i : items) {
        TMenuItem* item = (*form).*(i.item);
        SCOPED_TRACE(item->Name().ToUtf8());
        const bool was = item->Checked();
        item->Click();
        EXPECT_EQ(was ? 0 : -1, (*Settings).*(i.setting));
        item->Click();
        EXPECT_EQ(was ? -1 : 0, (*Settings).*(i.setting));
    }
}

// The items and the icon's cycling follow the take: idle, recording, paused.
TEST_F(Tray, TheItemsFollowTheTake)
{
    struct Items
    {
        bool show, start, pause, resume, stop, cycling;
        bool operator==(const Items&) const = default;
    };
    const auto shown = [this] {
        return Items{form->CpmiTrayShow->Visible(),  form->CpmiTrayStart->Visible(),
                     form->CpmiTrayPause->Visible(), form->CpmiTrayContinue->Visible(),
                     form->CpmiTrayStop->Visible(),  form->CicnTray->Animated()};
    };
    EXPECT_EQ((Items{false, true, false, false, false, false}), shown()) << "at load";
    Record(true);
    EXPECT_EQ((Items{true, false, true, false, true, true}), shown()) << "recording";
    EXPECT_FALSE(form->CpmiTrayShow->Enabled()) << "the window is on the screen";
    paused = true;
    ShowTrayState(*form);
    EXPECT_EQ((Items{true, false, false, true, true, false}), shown()) << "paused";
    EXPECT_EQ(0, form->CicnTray->IconIndex()) << "the first picture while paused";
    paused = false;
    Record(false);
    EXPECT_EQ((Items{false, true, false, false, false, false}), shown()) << "stopped";
}

// The caption's tray button: idle, the window goes to the tray (the selection with it) and the
// tray menu brings it back; recording, it only leaves the screen, "Show" brings it back.
TEST_F(Tray, TheTrayButtonHidesTheWindow)
{
    CsknFormMouseUpEvent(*form, u"closebutton");
    EXPECT_TRUE(form->Visible()) << "other caption buttons are not handled here";
    CsknFormMouseUpEvent(*form, u"traybutton");
    EXPECT_FALSE(form->Visible());
    EXPECT_TRUE(form->FHiddenToTray);
    EXPECT_EQ(smNone, selection->Mode());
    form->CpumTray->OnPopup(form->CpumTray);
    EXPECT_TRUE(form->Visible()) << "the idle window comes back when the tray menu opens";
    EXPECT_FALSE(form->FHiddenToTray);
    EXPECT_EQ(smArea, selection->Mode());

    Record(true);
    CpmiSystemMinClick(*form);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(form->FHiddenToTray) << "a running take keeps its selection";
    EXPECT_TRUE(form->CpmiTrayShow->Enabled());
    form->CpumTray->OnPopup(form->CpumTray);
    EXPECT_FALSE(form->Visible()) << "the tray menu leaves a recording window hidden";
    form->CpmiTrayShow->Click();
    EXPECT_TRUE(form->Visible());
    EXPECT_FALSE(form->CpmiTrayShow->Enabled());
}

// At or below the threshold (1 MiB, 20 MiB for lossless) the take pauses and the user is told
// with the drive's name; above it nothing happens. Once paused the timer stays off.
TEST_F(Tray, TheWatchingTimerPausesATakeShortOfRoom)
{
    const struct
    {
        int format;
        int64_t free;
        bool pauses;
    } cases[] = {
        {0, MiB, true},      {1, MiB, true},      {0, MiB + 1, false},      {1, MiB + 1, false},
        {2, 10 * MiB, true}, {2, 20 * MiB, true}, {2, 20 * MiB + 1, false},
    };
    Record(true);
    form->FCaptureRoot = u"/media/takes/";
    const UnicodeString told = SafeFormat(form->msgFreeDiskSpace, UnicodeString(u"/media/takes"));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << ", " << c.free << " bytes");
        Settings->Format = c.format;
        paused = false;
        pauses = 0;
        std::vector<UnicodeString> asked;
        RecordingFreeSpace() = [&](const UnicodeString& root) {
            asked.push_back(root);
            return c.free;
        };
        form->CtmrWatching->SetEnabled(true);
        const std::vector<UnicodeString> texts =
            Dialogs([&] { form->CtmrWatching->OnTimer(form->CtmrWatching); });
        EXPECT_EQ(std::vector<UnicodeString>{u"/media/takes/"}, asked);
        EXPECT_EQ(c.free, form->FFreeBytes);
        EXPECT_EQ(c.pauses ? 1 : 0, pauses);
        EXPECT_EQ(c.pauses ? std::vector<UnicodeString>{told} : std::vector<UnicodeString>{}, texts);
        EXPECT_EQ(!c.pauses, form->CtmrWatching->Enabled());
    }
}

// A failed query keeps the last free bytes; a paused take is only told again; without a take the
// timer stops itself.
TEST_F(Tray, TheWatchingTimerKeepsTheLastFreeBytesAndStopsWithoutATake)
{
    Record(true);
    form->FFreeBytes = 5 * MiB;
    RecordingFreeSpace() = [](const UnicodeString&) { return int64_t(-1); };
    EXPECT_TRUE(HasEnoughFreeSpace(*form));
    EXPECT_EQ(5 * MiB, form->FFreeBytes);
    form->FFreeBytes = MiB;
    EXPECT_FALSE(HasEnoughFreeSpace(*form));

    paused = true;
    form->CtmrWatching->SetEnabled(true);
    const auto texts = Dialogs([&] { form->CtmrWatching->OnTimer(form->CtmrWatching); });
    EXPECT_EQ(1u, texts.size());
    EXPECT_EQ(0, pauses) << "already paused";

    Record(false);
    form->CtmrWatching->SetEnabled(true);
    RecordingFreeSpace() = [](const UnicodeString&) -> int64_t {
        ADD_FAILURE() << "no query without a take";
        return 0;
    };
    form->CtmrWatching->OnTimer(form->CtmrWatching);
    EXPECT_FALSE(form->CtmrWatching->Enabled());
}

// The real timer, once a second: the space runs out while the take runs.
TEST_F(Tray, TheWatchingTimerTicksWhileATakeRuns)
{
    EXPECT_FALSE(form->CtmrWatching->Enabled()) << "off at load";
    EXPECT_EQ(1000u, form->CtmrWatching->Interval());
    Record(true);
    RecordingFreeSpace() = [](const UnicodeString&) { return MiB; };
    form->CtmrWatching->SetEnabled(true);
    const auto texts =
        Dialogs([&] { EXPECT_TRUE(TestSupport::PumpUntil([&] { return pauses == 1; }, 10000)); });
    EXPECT_EQ(1u, texts.size());
    EXPECT_EQ(1, pauses);
    EXPECT_FALSE(form->CtmrWatching->Enabled());
}
