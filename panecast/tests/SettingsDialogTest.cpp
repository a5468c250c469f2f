// The settings dialog: its layout and key lists, the hotkey check on OK, the values copied in and
// back through the main window's settings command, the remembered highlight states, the click
// sounds' short names and their preview, the free-space and parameter texts and the dialog's
// place; under a private X display every page pictured and a folder chosen in the browser.

#include "panecast/Formqivpcsettings.h"

#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/PanecastStartUp.h"
#include "panecast/SettingsValidation.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TFormQIVPCMainModes.h"
#include "panecast/TFormQIVPCMainRecording.h"
#include "panecast/TSettings.h"
#include "panecast/tests/DialogDriver.h"
#include "panecast/tests/FakeSelection.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindows.h"
#include "suite/QivClipIO3/QivClipIO3.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs act once inside the dialog's modal loop, after it shows. Act closes the dialog or leaves it
// open on purpose (then closes it itself); one still open 30 s later is a failure and cancelled so
// that a fault never hangs the test. The modal result.
int WhileShown(TFormQIVPCSettings& dialog, const std::function<int()>& show, const std::function<void()>& act)
{
    bool acted = false;
    int ticks = 0;
    TTimer timer(nullptr);
    timer.SetInterval(10);
    timer.SetOnTimer([&](TObject*) {
        if (!dialog.Visible()) {
            return;
        }
        if (!acted) {
            acted = true;
            act();
        } else if (++ticks == 3000) {
            ADD_FAILURE() << "the dialog was still open";
            dialog.SetModalResult(mrCancel);
        }
    });
    timer.SetEnabled(true);
    const int result = show();
    EXPECT_TRUE(acted) << "the dialog never showed";
    return result;
}

// The click-sound player's calls.
class FakeClickPlayer final : public IPanecastClickPlayer
{
public:
    explicit FakeClickPlayer(std::vector<std::string>& calls) : calls_(calls) {}
    void SetFileName(const UnicodeString& FileName) override
    {
        calls_.push_back("file " + FileName.ToUtf8());
    }
    void SetAudioSetting(int Channels, int Mask) override
    {
        calls_.push_back("setting " + std::to_string(Channels) + " " + std::to_string(Mask));
    }
    void Play(int From) override { calls_.push_back("play " + std::to_string(From)); }
    void Stop() override
    {
        calls_.push_back("stop");
        if (OnStopPlay) {
            OnStopPlay(nullptr);
        }
    }

private:
    std::vector<std::string>& calls_;
};

class SettingsDialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Application->Initialize();
        DefaultWarning();
    }
    // The program's own warning, kept before the tests replace it.
    static const std::function<void(TForm*, const UnicodeString&)>& DefaultWarning()
    {
        static const std::function<void(TForm*, const UnicodeString&)> warning = SettingsWarning();
        return warning;
    }
    void SetUp() override
    {
        settings = std::make_unique<TSettings>();
        Settings = settings.get();
        programPlayer = ClickPlayerFactory();
        ClickPlayerFactory() = [this](TComponent*) {
            auto made = std::make_unique<FakeClickPlayer>(calls);
            player = made.get();
            return made;
        };
        SettingsWarning() = [this](TForm* owner, const UnicodeString& text) {
            warnings.push_back(text);
            warningOwners.push_back(owner);
        };
        dialog = std::make_unique<TFormQIVPCSettings>(nullptr);
        // As the validation leaves them: three distinct hotkeys.
        Settings->ShortCutStop = DefaultShortCutStop;
        Settings->ShortCutPause = DefaultShortCutPause;
        Settings->ShortCutSnapshot = DefaultShortCutSnapshot;
        CopyIn();
    }
    void TearDown() override
    {
        dialog.reset();
        ClickPlayerFactory() = programPlayer;
        Settings = nullptr;
        settings.reset();
    }

    // The settings into the dialog as the main window copies them.
    void CopyIn() { CopySettingsToDialog(*Settings, dialog->Values()); }

    static void Click(TControl* control) { control->OnClick(control); }
    static void SetHotKey(TComboBox* list, const char16_t* key, TspSkinCheckRadioBox* shift,
                          TspSkinCheckRadioBox* ctrl, TspSkinCheckRadioBox* alt, bool s, bool c, bool a)
    {
        list->SetItemIndex(list->Items()->IndexOf(key));
        shift->SetChecked(s);
        ctrl->SetChecked(c);
        alt->SetChecked(a);
    }

    std::unique_ptr<TSettings> settings;
    std::unique_ptr<TFormQIVPCSettings> dialog;
    std::function<std::unique_ptr<IPanecastClickPlayer>(TComponent*)> programPlayer;
    std::vector<std::string> calls;
    FakeClickPlayer* player = nullptr;
    std::vector<UnicodeString> warnings;
    std::vector<TForm*> warningOwners;
};

} // namespace

// The window and its lists as built: the client area, the caption, the five pages, the key lists
// with their key codes (F10 chosen in all three) and the lists of choices.
TEST_F(SettingsDialog, IsBuiltWithItsPagesAndLists)
{
    EXPECT_EQ(420, dialog->ClientWidth());
    EXPECT_EQ(448, dialog->ClientHeight());
    EXPECT_EQ(u"Settings - " + Application->Title(), dialog->Caption());
    // The window menu's size, minimise, maximise and restore are disabled, moving and closing not;
    // each entry's state answered as it is set again.
    HMENU menu = GetSystemMenu(dialog->Handle(), FALSE);
    for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) {
        EXPECT_EQ(EnableMenuItem(menu, command, MF_BYCOMMAND | MF_DISABLED), MF_DISABLED) << command;
    }
    for (UINT command : {SC_MOVE, SC_CLOSE}) {
        EXPECT_EQ(EnableMenuItem(menu, command, MF_BYCOMMAND | MF_ENABLED), MF_ENABLED) << command;
    }
    EXPECT_EQ(5, dialog->CpgcSettings->PageCount());
    std::vector<UnicodeString> pages;
    for (int i = 0; i < dialog->CpgcSettings->PageCount(); ++i) {
        pages.push_back(dialog->CpgcSettings->Pages(i)->Caption());
    }
    EXPECT_EQ((std::vector<UnicodeString>{u"General", u"Video", u"Sound", u"Mouse Cursor", u"Snapshots"}),
              pages);

    // The values of a dialog as built, before the main window copies anything in.
    TFormQIVPCSettings built(nullptr);
    const TSettingsDialogValues& v = built.Values();
    for (const TSettingsDialogHotKey* key : {&v.CcmbHotKeyStop, &v.CcmbHotKeyPause, &v.CcmbHotKeySnapshot}) {
        ASSERT_EQ(48, key->List.Count());
        EXPECT_EQ(u"A", key->List.Items[0]);
        EXPECT_EQ(65, key->List.Keys[0]);
        EXPECT_EQ(u"Z", key->List.Items[25]);
        EXPECT_EQ(u"F1", key->List.Items[26]);
        EXPECT_EQ(112, key->List.Keys[26]);
        EXPECT_EQ(123, key->List.Keys[37]);
        EXPECT_EQ(u"0", key->List.Items[38]);
        EXPECT_EQ(57, key->List.Keys[47]);
        EXPECT_EQ(u"F10", key->List.Text());
    }
    EXPECT_EQ((std::vector<UnicodeString>{u"FLV - Flash Screen Video", u"AVI - MJPEG", u"AVI - Lossless"}),
              v.CcmbFormat.Items);
    EXPECT_EQ((std::vector<UnicodeString>{u"High", u"Above Normal", u"Normal"}), v.CcmbPriority.Items);
    EXPECT_EQ((std::vector<UnicodeString>{u"Rings", u"Cross", u"Circle"}), v.CcmbClickRight.Items);
    EXPECT_EQ(7, v.CcmbMarker.Count());
    EXPECT_EQ(40, dialog->CcmbMarker->ItemHeight());
    EXPECT_FALSE(dialog->CgrbVideoFileFormat->Visible());
    EXPECT_FALSE(dialog->CbtnTestDevice->Visible());
    EXPECT_FALSE(dialog->CedtSnapshotFileDefaultDir->Enabled());
    EXPECT_EQ(u"Play", dialog->FPlayCaption);
    EXPECT_EQ(u"Stop", dialog->cptStop);
    EXPECT_EQ(u"Select the temporary folder", dialog->cptSelTempDir) << "the stored English text wins";
    EXPECT_EQ(u"Select a folder for snapshots", dialog->cptSelSnapshotDir);
}

// OK compares stop with pause, stop with snapshot, pause with snapshot: the first identical pair
// keeps the dialog open with the two-line warning; modifiers make hotkeys different.
TEST_F(SettingsDialog, IdenticalHotkeysKeepTheDialogOpen)
{
    struct Case
    {
        const char* what;
        const char16_t *stop, *pause, *snapshot;
        bool pauseShift, pauseCtrl, snapshotCtrl, snapshotAlt;
        const char16_t* warning; // null: accepted
    };
    const Case cases[] = {
        {"stop and pause both Ctrl+F10", u"F10", u"F10", u"F12", false, true, true, false,
         u"Stop Capture hotkey and Pause Capture hotkey cannot be identical.\nRedefine one of the hotkey."},
        {"Ctrl+F10 against Shift+F10", u"F10", u"F10", u"F12", true, false, true, false, nullptr},
        {"stop and snapshot", u"F10", u"F11", u"F10", false, true, true, false,
         u"Stop Capture hotkey and Snapshot hotkey cannot be identical.\nRedefine one of the hotkey."},
        {"pause and snapshot", u"F10", u"F11", u"F11", false, true, true, false,
         u"Pause Capture hotkey and Snapshot hotkey cannot be identical.\nRedefine one of the hotkey."},
        {"Ctrl+Alt+F11 against Ctrl+F11", u"F10", u"F11", u"F11", false, true, true, true, nullptr},
    };
    CopyIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        bool openAfterOk = false;
        const int result = WhileShown(
            *dialog, [&] { return dialog->ShowModalBeside(TRect(300, 200, 500, 400), TRect(0, 0, 10, 10)); },
            [&] {
                TFormQIVPCSettings& d = *dialog;
                SetHotKey(d.CcmbHotKeyStop, c.stop, d.CchbHotKeyStopShift, d.CchbHotKeyStopCtrl,
                          d.CchbHotKeyStopAlt, false, true, false);
                SetHotKey(d.CcmbHotKeyPause, c.pause, d.CchbHotKeyPauseShift, d.CchbHotKeyPauseCtrl,
                          d.CchbHotKeyPauseAlt, c.pauseShift, c.pauseCtrl, false);
                SetHotKey(d.CcmbHotKeySnapshot, c.snapshot, d.CchbHotKeySnapshotShift,
                          d.CchbHotKeySnapshotCtrl, d.CchbHotKeySnapshotAlt, false, c.snapshotCtrl,
                          c.snapshotAlt);
                Click(d.CbtnOk);
                openAfterOk = d.Visible() && d.ModalResult() == mrNone;
                if (openAfterOk) {
                    Click(d.CbtnCancel);
                }
            });
        if (c.warning != nullptr) {
            EXPECT_EQ(std::vector<UnicodeString>{c.warning}, warnings);
            EXPECT_EQ(std::vector<TForm*>{dialog.get()}, warningOwners) << "owned by the settings dialog";
            EXPECT_TRUE(openAfterOk);
            EXPECT_EQ(mrCancel, result);
        } else {
            EXPECT_TRUE(warnings.empty());
            EXPECT_EQ(mrOk, result);
        }
        warningOwners.clear();
    }
}

// The program's warning: the message dialog with the two lines, the application's title as its
// caption, on top; the settings dialog stays open behind it.
TEST_F(SettingsDialog, TheWarningIsTheProgramsMessageDialog)
{
    SettingsWarning() = DefaultWarning();
    CopyIn();
    UnicodeString text, caption;
    TFormStyle style = fsNormal;
    bool open = false;
    WhileShown(
        *dialog, [&] { return dialog->ShowModalBeside(TRect(300, 200, 500, 400), TRect(0, 0, 10, 10)); },
        [&] {
            TFormQIVPCSettings& d = *dialog;
            SetHotKey(d.CcmbHotKeyPause, u"F10", d.CchbHotKeyPauseShift, d.CchbHotKeyPauseCtrl,
                      d.CchbHotKeyPauseAlt, d.CchbHotKeyStopShift->Checked(), d.CchbHotKeyStopCtrl->Checked(),
                      d.CchbHotKeyStopAlt->Checked());
            d.CcmbHotKeyStop->SetItemIndex(d.CcmbHotKeyStop->Items()->IndexOf(u"F10"));
            ScreenRecTests::Drive<int>(
                [&] {
                    Click(d.CbtnOk);
                    return 0;
                },
                [&](TFormMessageDialog* shown) {
                    text = shown->ClblText->Caption();
                    caption = shown->Caption();
                    style = shown->FormStyle();
                    shown->SetModalResult(mrOk);
                });
            open = d.Visible() && d.ModalResult() == mrNone;
            Click(d.CbtnCancel);
        });
    EXPECT_EQ(
        u"Stop Capture hotkey and Pause Capture hotkey cannot be identical.\nRedefine one of the hotkey.",
        text);
    EXPECT_EQ(Application->Title(), caption);
    EXPECT_EQ(fsStayOnTop, style);
    EXPECT_TRUE(open);
}

namespace {

// The main window's settings command over the real dialog.
class SettingsCommand : public SettingsDialog
{
protected:
    void SetUp() override
    {
        SettingsDialog::SetUp();
        SetPanecastArguments({});
        auto& hooks = MainWindowHooks();
        InstallModeHooks(hooks);
        hooks.MakeSelection = [](TFormQIVPCMain&) { return std::make_unique<FakeSelection>(); };
        hooks.SettingsDialog = [this](TFormQIVPCMain&) -> IPanecastSettingsDialog* { return dialog.get(); };
        form = std::make_unique<TFormQIVPCMain>(nullptr);
        form->Show();
    }
    void TearDown() override
    {
        form.reset();
        MainWindowHooks() = PanecastMainHooks();
        SettingsDialog::TearDown();
    }
    std::unique_ptr<TFormQIVPCMain> form;
};

} // namespace

// The settings go into the controls when the dialog shows; what the user changed comes back on OK
// and nothing does on Cancel.
TEST_F(SettingsCommand, SettingsCopiedInAndBackOnOkUntouchedOnCancel)
{
    TestSupport::ScratchFolder scratch("settings");
    const UnicodeString temp(scratch.Path().string());
    Settings->TempDir = IncludeTrailingPathDelimiter(temp);
    Settings->Format = 1;
    Settings->Quality = 0;
    Settings->BufferMode = false;
    Settings->SnapshotAsk = true;
    Settings->MarkerSize = 0;
    Settings->ClickLeftColor = 0x0000FF;
    for (TModalResult answer : {mrCancel, mrOk}) {
        SCOPED_TRACE(answer == mrOk ? "OK" : "Cancel");
        struct Seen
        {
            UnicodeString dir;
            int format = -1;
            bool ask = false, size16 = false;
        } seen;
        WhileShown(
            *dialog, [&] { return (form->CbtnSettings->OnClick(form->CbtnSettings), 0); },
            [&] {
                TFormQIVPCSettings& d = *dialog;
                seen = {d.CedtDir->Text(), d.CcmbFormat->ItemIndex(), d.CrbnSnapshotFileAsk->Checked(),
                        d.CrbnMarkerSize16->Checked()};
                d.CcmbFormat->SetItemIndex(2);
                d.CcmbQuality->SetItemIndex(2);
                d.CchbBufferMode->SetChecked(true);
                d.CrbnSnapshotFileDefault->SetChecked(true);
                d.CrbnSnapshotFileAsk->SetChecked(false);
                d.CrbnMarkerSize32->SetChecked(true);
                d.CrbnMarkerSize16->SetChecked(false);
                d.CedtSnapshotFileDefaultDir->SetText(temp + u"/shots");
                Click(answer == mrOk ? d.CbtnOk : d.CbtnCancel);
            });
        EXPECT_EQ(temp, seen.dir) << "the folder is shown without its trailing delimiter";
        EXPECT_EQ(1, seen.format);
        EXPECT_TRUE(seen.ask);
        EXPECT_TRUE(seen.size16);
        if (answer == mrCancel) {
            EXPECT_EQ(1, Settings->Format);
            EXPECT_EQ(0, Settings->Quality);
            EXPECT_FALSE(Settings->BufferMode);
            EXPECT_TRUE(Settings->SnapshotAsk);
            EXPECT_EQ(0, Settings->MarkerSize);
        } else {
            EXPECT_EQ(2, Settings->Format);
            EXPECT_EQ(2, Settings->Quality);
            EXPECT_TRUE(Settings->BufferMode);
            EXPECT_FALSE(Settings->SnapshotAsk);
            EXPECT_EQ(2, Settings->MarkerSize);
            EXPECT_EQ(0x0000FF, static_cast<int>(Settings->ClickLeftColor))
                << "the colour comes back as it went";
            EXPECT_EQ(IncludeTrailingPathDelimiter(temp), IncludeTrailingPathDelimiter(Settings->TempDir));
        }
    }
}

// Unticking "Include mouse cursor" clears the highlight boxes on screen but keeps what they were;
// ticking it again brings the ticks back. A click on a highlight box remembers its new state.
TEST_F(SettingsDialog, TheCursorPageRemembersTheHighlightStates)
{
    Settings->GrabCursor = -1;
    Settings->HighlightCursor = -1;
    Settings->HighlightClicks = 0;
    CopyIn();
    WhileShown(
        *dialog, [&] { return dialog->ShowModalBeside(TRect(300, 200, 500, 400), TRect(0, 0, 10, 10)); },
        [&] {
            TFormQIVPCSettings& d = *dialog;
            EXPECT_TRUE(d.CchbHighlightCursor->Checked());
            EXPECT_TRUE(d.CcmbMarker->Enabled());
            EXPECT_FALSE(d.CcmbClickLeft->Enabled()) << "clicks are not highlighted";
            d.CchbGrabCursor->SetChecked(false);
            Click(d.CchbGrabCursor);
            EXPECT_FALSE(d.CchbHighlightCursor->Checked());
            EXPECT_FALSE(d.CchbHighlightCursor->Enabled());
            EXPECT_FALSE(d.CcmbMarker->Enabled());
            EXPECT_TRUE(d.FHighlightCursor) << "the earlier state is kept";
            d.CchbGrabCursor->SetChecked(true);
            Click(d.CchbGrabCursor);
            EXPECT_TRUE(d.CchbHighlightCursor->Checked());
            EXPECT_TRUE(d.CcmbMarker->Enabled());
            d.CchbHighlightClicks->SetChecked(true);
            Click(d.CchbHighlightClicks);
            EXPECT_TRUE(d.FHighlightClicks);
            EXPECT_TRUE(d.CcmbClickLeft->Enabled());
            EXPECT_TRUE(d.CbtnClickRightColor->Enabled());
            d.CchbGrabCursor->SetChecked(false);
            Click(d.CchbGrabCursor);
            Click(d.CbtnOk);
        });
    EXPECT_EQ(-1, dialog->Values().RememberedHighlightCursor);
    EXPECT_EQ(-1, dialog->Values().RememberedHighlightClicks);
    EXPECT_FALSE(dialog->Values().CchbHighlightCursor) << "unticked on screen";
}

// The default click sounds show by their short names and come back with the program's folder
// when the dialog closes; "Default" sets the short names. The preview plays one sound at a time,
// only an existing file, and a file that cannot be opened resets the buttons.
// The recording's cursor highlight picture is the dialog's marker of the chosen size and type:
// the list by size code, the type its index, the list's masked pixels transparent, the others the
// marker's own; a type the lists do not hold gives none.
TEST_F(SettingsDialog, CursorHighlightPicturesComeFromTheMarkerLists)
{
    PanecastMainHooks hooks;
    InstallSettingsDialogHooks(hooks);
    ASSERT_TRUE(MarkerPictureSource());
    // The first picture asked for makes the program's dialog.
    ASSERT_NE(MarkerPictureSource()(1, 0), nullptr);
    ASSERT_NE(FormQIVPCSettings, nullptr);
    struct Case
    {
        int markerSize;
        TImageList* list;
    };
    for (const Case c :
         {Case{0, FormQIVPCSettings->CimlMarkers16}, Case{1, FormQIVPCSettings->CimlMarkers24},
          Case{2, FormQIVPCSettings->CimlMarkers32}, Case{5, FormQIVPCSettings->CimlMarkers24}}) {
        for (int type = 0; type < c.list->Count(); ++type) {
            SCOPED_TRACE(std::to_string(c.markerSize) + "/" + std::to_string(type));
            TspPngImage* picture = MarkerPictureSource()(c.markerSize, type);
            ASSERT_NE(picture, nullptr);
            ASSERT_EQ(picture->Width(), c.list->Width());
            ASSERT_EQ(picture->Height(), c.list->Height());
            // Both as straight blue, green, red and alpha bytes.
            TBitmap marker;
            ASSERT_TRUE(c.list->GetBitmap(type, &marker));
            marker.SetPixelFormat(pf32bit);
            marker.SetAlphaFormat(afIgnored);
            TBitmap pixels;
            pixels.Assign(picture);
            pixels.SetPixelFormat(pf32bit);
            pixels.SetAlphaFormat(afIgnored);
            int clear = 0, inked = 0, wrong = 0;
            for (int y = 0; y < picture->Height(); ++y) {
                const auto* got = static_cast<const uint8_t*>(pixels.ScanLine(y));
                const auto* want = static_cast<const uint8_t*>(marker.ScanLine(y));
                for (int x = 0; x < picture->Width(); ++x) {
                    const uint8_t* g = got + x * 4;
                    const uint8_t* w = want + x * 4;
                    clear += g[3] == 0;
                    inked += g[3] == 0xFF;
                    wrong += g[3] != w[3] || (w[3] != 0 && (g[0] != w[0] || g[1] != w[1] || g[2] != w[2]));
                }
            }
            EXPECT_EQ(wrong, 0);
            EXPECT_GT(clear, 0);
            EXPECT_GT(inked, 0);
        }
        EXPECT_EQ(MarkerPictureSource()(c.markerSize, c.list->Count()), nullptr);
        EXPECT_EQ(MarkerPictureSource()(c.markerSize, -1), nullptr);
    }
    MarkerPictureSource() = nullptr;
    delete FormQIVPCSettings;
}

TEST_F(SettingsDialog, ClickSoundsByShortNameAndOnePreviewAtATime)
{
    TestSupport::ScratchFolder scratch("clicks");
    const UnicodeString own(scratch.Path().string() + "/own.wav");
    std::ofstream(scratch.Path() / "own.wav") << "RIFF";
    const UnicodeString down = ProgramFolder() + ClickDownSoundFile;
    dialog->Values().CedtButtonDownSound = down;
    dialog->Values().CedtButtonUpSound = own;
    dialog->Values().CchbClicks = true;
    std::vector<std::string> during;
    UnicodeString shownDown, shownUp, hintWhilePlaying;
    WhileShown(
        *dialog, [&] { return dialog->ShowModalBeside(TRect(300, 200, 500, 400), TRect(0, 0, 10, 10)); },
        [&] {
            TFormQIVPCSettings& d = *dialog;
            shownDown = d.CedtButtonDownSound->Text();
            shownUp = d.CedtButtonUpSound->Text();
            Click(d.CbtnButtonUpPlay);
            hintWhilePlaying = d.CbtnButtonUpPlay->Hint();
            Click(d.CbtnButtonDownPlay); // the other one plays: nothing happens
            during = calls;
            Click(d.CbtnButtonUpPlay); // stops
            calls.clear();
            d.CedtButtonUpSound->SetText(UnicodeString(scratch.Path().string() + "/missing.wav"));
            Click(d.CbtnButtonUpPlay);
            EXPECT_EQ(0, d.CbtnButtonUpPlay->ImageIndex()) << "a missing file is not played";
            d.CedtButtonUpSound->SetText(own);
            Click(d.CbtnButtonUpPlay);
            player->OnNotLoad(nullptr, own);
            EXPECT_EQ(0, d.CbtnButtonUpPlay->ImageIndex()) << "reset when the file cannot be opened";
            EXPECT_EQ(u"Play", d.CbtnButtonUpPlay->Hint());
            Click(d.CbtnOk);
        });
    EXPECT_EQ(UnicodeString(ClickDownSoundFile), shownDown);
    EXPECT_EQ(own, shownUp);
    EXPECT_EQ(u"Stop", hintWhilePlaying);
    EXPECT_EQ((std::vector<std::string>{"file " + own.ToUtf8(), "setting 2 -1", "play 0"}), during);
    EXPECT_EQ("file " + scratch.Path().string() + "/missing.wav", calls.at(0));
    EXPECT_EQ("file " + own.ToUtf8(), calls.at(1)) << "no play of the missing file";
    EXPECT_EQ(down, dialog->Values().CedtButtonDownSound) << "the owner reads the full path";

    Click(dialog->CbtnClicksDefault);
    EXPECT_EQ(UnicodeString(ClickDownSoundFile), dialog->CedtButtonDownSound->Text());
    EXPECT_EQ(UnicodeString(ClickUpSoundFile), dialog->CedtButtonUpSound->Text());
}

// The program's own preview player: a real click sound plays to its end, and the end puts the
// play button back.
TEST_F(SettingsDialog, TheProgramsPlayerPlaysAClickSoundToItsEnd)
{
    if (std::getenv("ORBELLE_SOUND_BACKEND") == nullptr) {
        setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
    }
    ORBELLE_REQUIRE_TOOL("sox");
    TestSupport::ScratchFolder scratch("click-preview");
    const std::string wav = (scratch.Path() / "click.wav").string();
    ASSERT_TRUE(TestSupport::RunTool(
                    {"sox", "-n", "-r", "44100", "-c", "1", "-b", "16", wav, "synth", "0.3", "sine", "880"})
                    .Succeeded());
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    dialog.reset();
    ClickPlayerFactory() = programPlayer;
    dialog = std::make_unique<TFormQIVPCSettings>(nullptr);
    CopyIn();
    dialog->Values().CedtButtonDownSound = UnicodeString(wav);
    dialog->Values().CchbClicks = true;
    bool played = false, ended = false;
    WhileShown(
        *dialog, [&] { return dialog->ShowModalBeside(TRect(300, 200, 500, 400), TRect(0, 0, 10, 10)); },
        [&] {
            TFormQIVPCSettings& d = *dialog;
            Click(d.CbtnButtonDownPlay);
            played = d.CbtnButtonDownPlay->ImageIndex() != 0;
            ended = TestSupport::PumpUntil([&] { return d.CbtnButtonDownPlay->ImageIndex() == 0; }, 20000);
            Click(d.CbtnOk);
        });
    EXPECT_TRUE(played) << "the preview started";
    EXPECT_TRUE(ended) << "its end put the play button back";
    dialog.reset();
    CoUninitialize();
}

// A device chosen in the dialog runs the sound input's refresh at once and shows the new inputs;
// without a device "Record sound" is cleared and cannot be ticked.
TEST_F(SettingsDialog, TheDeviceListRefreshesTheInputsAndNoDeviceLocksSound)
{
    std::vector<int> refreshed;
    dialog->DeviceChanged = [&](TSettingsDialogValues& values) {
        refreshed.push_back(values.CcmbDevice.ItemIndex);
        values.CcmbInput = {{u"Line " + IntToStr(values.CcmbDevice.ItemIndex)}, {}, 0};
    };
    dialog->Values().CcmbDevice = {{u"A", u"B"}, {}, 0};
    dialog->Values().CcmbInput = {{u"Mic"}, {}, 0};
    dialog->Values().CchbGrabSound = true;
    UnicodeString input;
    bool enabled = false;
    WhileShown(
        *dialog, [&] { return dialog->ShowModalBeside(TRect(300, 200, 500, 400), TRect(0, 0, 10, 10)); },
        [&] {
            TFormQIVPCSettings& d = *dialog;
            enabled = d.CchbGrabSound->Enabled() && d.CcmbInput->Enabled();
            d.CcmbDevice->SetItemIndex(1);
            d.CcmbDevice->OnChange(d.CcmbDevice);
            input = d.CcmbInput->Text();
            Click(d.CbtnOk);
        });
    EXPECT_TRUE(enabled);
    EXPECT_EQ(std::vector<int>{1}, refreshed);
    EXPECT_EQ(u"Line 1", input);
    EXPECT_EQ(u"Line 1", dialog->Values().CcmbInput.Text());

    dialog->Values().CcmbDevice = TSettingsDialogList();
    dialog->Values().CcmbInput = TSettingsDialogList();
    dialog->Values().CchbGrabSound = true;
    WhileShown(
        *dialog, [&] { return dialog->ShowModalBeside(TRect(300, 200, 500, 400), TRect(0, 0, 10, 10)); },
        [&] {
            enabled = dialog->CchbGrabSound->Enabled();
            Click(dialog->CbtnOk);
        });
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(dialog->Values().CchbGrabSound);
}

namespace {

// A COM apartment for one test, left however the test ends.
struct ComApartment
{
    ComApartment() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ComApartment() { CoUninitialize(); }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
};

// The program's common module pointing at a test's own for as long as this lives.
struct CommonModuleInUse
{
    explicit CommonModuleInUse(TDataModuleQIVPCCommon& common) { DataModuleQIVPCCommon = &common; }
    ~CommonModuleInUse() { DataModuleQIVPCCommon = nullptr; }
    CommonModuleInUse(const CommonModuleInUse&) = delete;
    CommonModuleInUse& operator=(const CommonModuleInUse&) = delete;
};

// The video-file class replaced by one that cannot be made, for as long as this lives.
struct VideoFileCannotBeMade
{
    static HRESULT Fail(REFIID, void** object)
    {
        *object = nullptr;
        return E_FAIL;
    }
    VideoFileCannotBeMade() { Com::RegisterBuiltinClass(CLSID_CVideoFile3, &Fail); }
    ~VideoFileCannotBeMade() { Com::RegisterBuiltinClass(CLSID_CVideoFile3, nullptr); }
    VideoFileCannotBeMade(const VideoFileCannotBeMade&) = delete;
    VideoFileCannotBeMade& operator=(const VideoFileCannotBeMade&) = delete;
};

} // namespace

// Without a readable profile both parameter labels are empty and the dialog still works; an empty
// selection leaves the labels as they were.
TEST_F(SettingsDialog, WithoutAProfileTheParametersAreEmpty)
{
    const ComApartment apartment;
    TestSupport::ScratchFolder scratch("no-profiles");
    TDataModuleQIVPCCommon common;
    common.ProfileFolder = UnicodeString(scratch.Path().string() + "/");
    const CommonModuleInUse inUse(common);
    struct Case
    {
        TRect selection;
        const char16_t* shown;
    };
    for (const Case& c : {Case{TRect(100, 100, 100, 300), u"-"}, Case{TRect(100, 100, 741, 581), u""}}) {
        UnicodeString video, audio;
        const int result = WhileShown(
            *dialog,
            [&] {
                dialog->SetSelectionRect(c.selection);
                return dialog->ShowModalBeside(c.selection, TRect(0, 0, 10, 10));
            },
            [&] {
                video = dialog->ClblVideoParameters->Caption();
                audio = dialog->ClblAudioParameters->Caption();
                Click(dialog->CbtnOk);
            });
        EXPECT_EQ(UnicodeString(c.shown), video) << c.selection.Width();
        EXPECT_EQ(UnicodeString(c.shown), audio) << c.selection.Width();
        EXPECT_EQ(mrOk, result);
    }
}

// A video-file object that cannot be made fails the profile's loading with the object's own error:
// the dialog still shows, with empty parameters, and a new format or quality leaves them empty too.
TEST_F(SettingsDialog, AFailingVideoFileLeavesTheParametersEmpty)
{
    const ComApartment apartment;
    const VideoFileCannotBeMade failing;
    TDataModuleQIVPCCommon common;
    common.ProfileFolder =
        UnicodeString((std::filesystem::path(PANECAST_PATH).parent_path() / "profiles/").string());
    const CommonModuleInUse inUse(common);
    const TRect selection(100, 100, 741, 581);
    std::vector<std::string> shown;
    int result = mrNone;
    EXPECT_NO_THROW(result = WhileShown(
                        *dialog,
                        [&] {
                            dialog->SetSelectionRect(selection);
                            dialog->ClblVideoParameters->SetCaption(u"old");
                            dialog->ClblAudioParameters->SetCaption(u"old");
                            return dialog->ShowModalBeside(selection, TRect(0, 0, 10, 10));
                        },
                        [&] {
                            TFormQIVPCSettings& d = *dialog;
                            const auto note = [&] {
                                shown.push_back(d.ClblVideoParameters->Caption().ToUtf8() + "|" +
                                                d.ClblAudioParameters->Caption().ToUtf8());
                            };
                            note();
                            d.CcmbFormat->SetItemIndex(1);
                            d.CcmbFormat->OnChange(d.CcmbFormat);
                            note();
                            d.CcmbQuality->SetItemIndex(0);
                            d.CcmbQuality->OnChange(d.CcmbQuality);
                            note();
                            Click(d.CbtnOk);
                        }));
    EXPECT_EQ((std::vector<std::string>{"|", "|", "|"}), shown);
    EXPECT_EQ(mrOk, result);
}

TEST(SettingsDialogTexts, FreeSpaceInTheLargestUnitBelowTheValue)
{
    const std::vector<std::pair<uint64_t, const char16_t*>> cases = {
        {1073741824ull, u"1,024.00 MB"},
        {1073741825ull, u"1.00 GB"},
        {1048576ull, u"1,024.00 kB"},
        {1048577ull, u"1.00 MB"},
        {0, u"0.00 kB"},
        {1536, u"1.50 kB"},
        {5000000000000ull, u"4,656.61 GB"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(UnicodeString(text), FreeSpaceText(bytes)) << bytes;
    }
}

TEST(SettingsDialogTexts, ParameterTexts)
{
    EXPECT_EQ(u"FLV1, 642x480, 15 fps, 1200 kbps", VideoParametersText(u"FLV1", 642, 480, 15, 1200999));
    EXPECT_EQ(u"MJPEG, 640x480, 12.5 fps", VideoParametersText(u"MJPEG", 640, 480, 12.5, 999))
        << "below 1000 bits per second no kbps part";
    EXPECT_EQ(u"MP3, 44100 Hz, stereo, 128 kbps", AudioParametersText(u"MP3", 44100, 2, 128000));
    EXPECT_EQ(u"PCM, 22050 Hz, mono, 352 kbps", AudioParametersText(u"PCM", 22050, 1, 352800));
    EXPECT_EQ(u"PCM, 48000 Hz, 4608 kbps", AudioParametersText(u"PCM", 48000, 6, 4608000));
}

// Odd sides become even (wider when that still fits the desktop, else narrower) and the rectangle
// is shifted into the desktop.
TEST(SettingsDialogTexts, TheParameterRectangleIsEvenAndInsideTheDesktop)
{
    const TRect desktop(0, 0, 1920, 1080);
    struct Case
    {
        TRect selection, desktop, expected;
    };
    const Case cases[] = {
        {TRect(100, 100, 741, 581), desktop, TRect(100, 100, 742, 582)},
        {TRect(0, 0, 641, 480), TRect(0, 0, 641, 480), TRect(0, 0, 640, 480)},
        {TRect(1500, 900, 1921, 1081), desktop, TRect(1498, 898, 1920, 1080)},
        {TRect(-10, -4, 90, 96), desktop, TRect(0, 0, 100, 100)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, ParameterRect(c.selection, c.desktop)) << c.selection.left;
    }
}

// Centred on the point, then moved off the rectangle to avoid and back into the desktop.
TEST(SettingsDialogTexts, TheDialogIsPlacedAwayFromTheWindow)
{
    const TRect desktop(0, 0, 1920, 1080);
    const TSize size(426, 474);
    struct Case
    {
        const char* what;
        TPoint point;
        TRect avoid;
        TPoint expected;
    };
    const Case cases[] = {
        {"nothing in the way", TPoint(960, 540), TRect(0, 0, 10, 10), TPoint(747, 303)},
        {"the whole window under it: above it", TPoint(960, 540), TRect(900, 500, 1000, 600), TPoint(747, 6)},
        {"overlapping its bottom: up", TPoint(960, 540), TRect(800, 700, 1100, 900), TPoint(747, 206)},
        {"overlapping its top: down", TPoint(960, 540), TRect(800, 200, 1100, 350), TPoint(747, 370)},
        {"overlapping its left: right", TPoint(960, 540), TRect(600, 400, 800, 600), TPoint(820, 303)},
        {"overlapping its right: left", TPoint(960, 540), TRect(1100, 400, 1300, 600), TPoint(654, 303)},
        {"each check against the moved dialog: up, then right as the left edges meet", TPoint(960, 540),
         TRect(700, 700, 1300, 900), TPoint(1193, 206)},
        {"sticking out at the bottom right", TPoint(1900, 1070), TRect(0, 0, 10, 10), TPoint(1494, 606)},
        {"sticking out at the top left", TPoint(10, 10), TRect(1500, 900, 1600, 1000), TPoint(0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, SettingsDialogPlace(c.point, size, c.avoid, desktop)) << c.what;
    }
}

namespace {

// Types a folder into the folder browser of the title while it is open and confirms it: keys sent
// before the browser took the focus are lost, so another xdotool follows each that ended.
class FolderTyper
{
public:
    FolderTyper(const char* title, std::string folder)
        : title_(title), folder_(std::move(folder)), timer_(nullptr)
    {
        timer_.SetInterval(300);
        timer_.SetOnTimer([this](TObject*) { Tick(); });
        timer_.SetEnabled(true);
    }
    ~FolderTyper()
    {
        timer_.SetEnabled(false);
        if (pid_ > 0) {
            TestSupport::WaitChild(pid_, 10);
        }
    }

private:
    void Tick()
    {
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0) {
            return; // still busy
        }
        // The folder typed, then Return on its own once the completion list has had time to close;
        // while the browser stays open the two take turns.
        typing_ = !typing_;
        if (typing_) {
            pid_ = TestSupport::StartXdotool({"search", "--onlyvisible", "--name", title_, "windowfocus",
                                              "--sync", "key", "--clearmodifiers", "ctrl+a", "type",
                                              "--delay", "20", folder_});
        } else {
            pid_ = TestSupport::StartXdotool({"search", "--onlyvisible", "--name", title_, "windowfocus",
                                              "--sync", "sleep", "0.5", "key", "--clearmodifiers", "Return"});
        }
    }

    const char* title_;
    std::string folder_;
    TTimer timer_;
    pid_t pid_ = -1;
    bool typing_ = false;
};

// The client area of the form as a picture at path.
bool PictureOfClientArea(TForm& form, const std::string& path)
{
    const TPoint origin = form.ClientToScreen(TPoint(0, 0));
    const std::string geometry = std::to_string(form.ClientWidth()) + "x" +
                                 std::to_string(form.ClientHeight()) + "+" + std::to_string(origin.x) + "+" +
                                 std::to_string(origin.y);
    return TestSupport::RunTool({"import", "-window", "root", "-crop", geometry, "+repage", path})
        .Succeeded();
}

} // namespace

TEST(SettingsDialogChild, ShowsEveryPageAndBrowsesForAFolder)
{
    const char* out = std::getenv("PANECAST_SETTINGS_CHILD");
    if (out == nullptr) {
        GTEST_SKIP() << "runs as the child of SettingsDialogOnXvfb";
    }
    Application->Initialize();
    const ComApartment apartment;
    TDataModuleQIVPCCommon common;
    const CommonModuleInUse inUse(common);
    common.ProfileFolder =
        UnicodeString((std::filesystem::path(PANECAST_PATH).parent_path() / "profiles/").string());
    TSettings settings;
    Settings = &settings;
    settings.ShortCutStop = DefaultShortCutStop;
    settings.ShortCutPause = DefaultShortCutPause;
    settings.ShortCutSnapshot = DefaultShortCutSnapshot;
    settings.TempDir = UnicodeString(std::getenv("PANECAST_SETTINGS_START"));
    settings.Format = 1;
    settings.Quality = 0;
    settings.GrabCursor = -1;
    settings.HighlightCursor = -1;
    settings.HighlightClicks = -1;
    settings.AddClicks = -1;
    settings.AudioDeviceIndex = 0;
    settings.AudioSourceIndex = 0;
    const std::string pick = std::getenv("PANECAST_SETTINGS_PICK");
    std::ofstream notes(std::string(out) + "/notes.txt");
    {
        TFormQIVPCSettings dialog(nullptr);
        dialog.Values().CcmbDevice = {{u"Speakers monitor", u"Microphone"}, {}, 0};
        dialog.Values().CcmbInput = {{u"Master"}, {}, 0};
        CopySettingsToDialog(settings, dialog.Values());
        settings.GrabSound = -1;
        dialog.Values().CchbGrabSound = true;
        const TRect selection(100, 100, 741, 581);
        dialog.SetSelectionRect(selection);
        const int result = WhileShown(
            dialog, [&] { return dialog.ShowModalBeside(selection, TRect(0, 0, 10, 10)); },
            [&] {
                ASSERT_TRUE(
                    TestSupport::PumpUntil([&] { return TestSupport::Exposed(dialog.Widget()); }, 30000));
                notes << "client " << dialog.ClientWidth() << "x" << dialog.ClientHeight() << "\n";
                notes << "video " << dialog.ClblVideoParameters->Caption().ToUtf8() << "\n";
                notes << "audio " << dialog.ClblAudioParameters->Caption().ToUtf8() << "\n";
                notes << "free " << dialog.ClblFreeSpace->Caption().ToUtf8() << "\n";
                for (int page = 0; page < dialog.CpgcSettings->PageCount(); ++page) {
                    dialog.CpgcSettings->SetActivePageIndex(page);
                    // Lets the page's paint reach the screen before the picture is taken.
                    TestSupport::PumpUntil([] { return false; }, 400);
                    PictureOfClientArea(dialog, std::string(out) + "/page" + std::to_string(page) + ".png");
                }
                dialog.CpgcSettings->SetActivePageIndex(0);
                TestSupport::PumpUntil([] { return false; }, 200);
                // "Browse..." clicked with the pointer; the folder typed into the browser.
                FolderTyper typer("Select the temporary folder", pick);
                const TPoint button = dialog.CbtnBrowse->ClientToScreen(
                    TPoint(dialog.CbtnBrowse->Width() / 2, dialog.CbtnBrowse->Height() / 2));
                const pid_t click = TestSupport::StartXdotool(
                    {"mousemove", std::to_string(button.x), std::to_string(button.y), "click", "1"});
                const bool chosen = TestSupport::PumpUntil(
                    [&] { return dialog.CedtDir->Text() == UnicodeString(pick); }, 90000);
                TestSupport::WaitChild(click, 10);
                notes << "chosen " << (chosen ? "yes" : "no") << " " << dialog.CedtDir->Text().ToUtf8()
                      << "\n";
                notes << "hint " << dialog.CedtDir->Hint().ToUtf8() << "\n";
                TestSupport::PumpUntil([] { return false; }, 300);
                PictureOfClientArea(dialog, std::string(out) + "/chosen.png");
                dialog.CbtnOk->OnClick(dialog.CbtnOk);
            });
        notes << "result " << result << "\n";
        CopySettingsFromDialog(dialog.Values(), settings);
        notes << "stored " << settings.TempDir.ToUtf8() << "\n";
    }
    Settings = nullptr;
}

// Under a private display: every page pictured (kept as artefacts), the parameters of the MJPEG
// profile for a 641 x 481 selection (recorded as 642 x 482), and a folder chosen in the folder browser,
// opened by a click on "Browse..." and confirmed with typed keys, that reaches the settings on OK.
TEST(SettingsDialogOnXvfb, EveryPagePicturedAndAFolderChosenInTheBrowser)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    TestSupport::ScratchFolder scratch("settings-xvfb");
    const std::filesystem::path start = scratch.Path() / "Start";
    const std::filesystem::path pick = scratch.Path() / "Chosen";
    std::filesystem::create_directories(start);
    std::filesystem::create_directories(pick);
    ASSERT_EQ(0, TestSupport::RunChildOnXvfb("SettingsDialogChild.ShowsEveryPageAndBrowsesForAFolder",
                                             {"PANECAST_SETTINGS_CHILD=" + scratch.Path().string(),
                                              "PANECAST_SETTINGS_START=" + start.string(),
                                              "PANECAST_SETTINGS_PICK=" + pick.string()},
                                             "1024x768x24", 240));
    std::ifstream in(scratch.Path() / "notes.txt");
    std::map<std::string, std::string> notes;
    for (std::string line; std::getline(in, line);) {
        const size_t blank = line.find(' ');
        notes[line.substr(0, blank)] = blank == std::string::npos ? "" : line.substr(blank + 1);
    }
    EXPECT_EQ("420x448", notes["client"]);
    EXPECT_NE(std::string::npos, notes["video"].find(", 642x482, ")) << notes["video"];
    EXPECT_NE(std::string::npos, notes["video"].find(" fps")) << notes["video"];
    EXPECT_FALSE(notes["audio"].empty());
    EXPECT_NE(std::string::npos, notes["free"].find("B")) << notes["free"];
    EXPECT_EQ("yes " + pick.string(), notes["chosen"]);
    EXPECT_EQ(pick.string(), notes["hint"]);
    EXPECT_EQ("1", notes["result"]);
    EXPECT_TRUE(notes["stored"] == pick.string() || notes["stored"] == pick.string() + "/")
        << notes["stored"];
    const char* names[] = {"general", "video", "sound", "cursor", "snapshots"};
    for (int page = 0; page < 5; ++page) {
        const auto shot = scratch.Path() / ("page" + std::to_string(page) + ".png");
        ASSERT_TRUE(std::filesystem::exists(shot)) << names[page];
        const auto size = TestSupport::RunTool({"identify", "-format", "%wx%h", shot.string()});
        EXPECT_EQ("420x448", size.out) << names[page];
        TestSupport::KeepArtifact(shot.string(), std::string("panecast-settings-") + names[page] + ".png");
    }
    if (std::filesystem::exists(scratch.Path() / "chosen.png")) {
        TestSupport::KeepArtifact((scratch.Path() / "chosen.png").string(),
                                  "panecast-settings-folder-chosen.png");
    }
}
