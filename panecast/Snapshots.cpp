/*
 * Takes still pictures of the selected area and ties three system-wide hotkeys to the main window.
 * The functions keep no state of their own: the atoms live in the form, the options in the shared
 * settings, and the grabber and save dialog are components the form owns, made on first use and
 * found again by name. A hotkey message is told apart by its atom and leads to a snapshot, a stop
 * or a pause. A snapshot settles its folder and name first, then hides the editing visuals, grabs
 * and shows them again. The main window reaches all this through a table of hooks.
 */
#include "panecast/Snapshots.h"

#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TSettings.h"

#include "components/grabber/Snapwell.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinHotKeys.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShell.h"

namespace {

// The screenshot grabber of the main window, made at the first snapshot and freed with the
// window.
class TScreenGrabberHolder final : public TComponent
{
public:
    // The name is the key under which CscrGrabber finds the holder again; with another name each
    // snapshot would make a new one.
    explicit TScreenGrabberHolder(TComponent* AOwner) : TComponent(AOwner) { SetName(u"CscrGrabber"); }

    IQivScreenGrabber* Grabber()
    {
        // A failed creation leaves the pointer null, so the caller must test the result, and the
        // next snapshot tries again.
        if (!grabber_) {
            CoCreateInstance(CLSID_ScreenGrabber, nullptr, CLSCTX_INPROC_SERVER, IID_IQivScreenGrabber,
                             grabber_.PutVoid());
        }
        return grabber_.Get();
    }

private:
    Com::ComPtr<IQivScreenGrabber> grabber_;
};

TScreenGrabberHolder& CscrGrabber(TFormQIVPCMain& form)
{
    if (auto* holder = dynamic_cast<TScreenGrabberHolder*>(form.FindComponent(u"CscrGrabber"))) {
        return *holder;
    }
    // The form owns the holder and frees it, so nobody else may delete it.
    return *new TScreenGrabberHolder(&form);
}

// The dialog is kept from one snapshot to the next, so its filter is translated only once, while
// name, extension and filter index are set anew by CbtnSnapshotClick.
TSaveDialog& CdlgSnapshot(TFormQIVPCMain& form)
{
    if (auto* dialog = dynamic_cast<TSaveDialog*>(form.FindComponent(u"CdlgSnapshot"))) {
        return *dialog;
    }
    auto* dialog = new TSaveDialog(&form);
    dialog->SetName(u"CdlgSnapshot");
    dialog->SetFilter(GetTranslatedText(form.CsiLang, u"CdlgSnapshot.Filter", SnapshotDialogFilter));
    dialog->SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofEnableSizing});
    return *dialog;
}

// An atom of 0 means "not registered", which makes a second call harmless. The atom is also the
// hotkey's identifier, so the hotkey goes first, the atom after it, and the field is cleared last.
void UnregisterHotKeyAtom(TFormQIVPCMain& form, ATOM& atom)
{
    if (atom == 0) {
        return;
    }
    UnregisterHotKey(form.Handle(), atom);
    GlobalDeleteAtom(atom);
    atom = 0;
}

void RegisterHotKeyAtom(TFormQIVPCMain& form, ATOM& atom, const char16_t* name, TShortCut shortCut)
{
    // Without this the old atom would be overwritten in the form's field, and its hotkey could no
    // longer be unregistered.
    UnregisterHotKeyAtom(form, atom);
    WORD key = 0;
    TShiftState shift;
    // The stored value is split into key and modifiers, as RegisterHotKey wants them apart: 0x4079
    // gives key 0x79 (F10) and MOD_CONTROL.
    ShortCutToKey(shortCut, key, shift);
    UINT modifiers = 0;
    if (shift.Contains(ssShift)) {
        modifiers |= MOD_SHIFT;
    }
    if (shift.Contains(ssCtrl)) {
        modifiers |= MOD_CONTROL;
    }
    if (shift.Contains(ssAlt)) {
        modifiers |= MOD_ALT;
    }
    atom = GlobalAddAtomW(name);
    // A combination the system refuses (another program holds it) is not reported: the hotkey
    // then does not work, and the atom is still deleted at unregistration.
    RegisterHotKey(form.Handle(), atom, modifiers, key);
}

// Without a hook the recording counts as not paused.
bool CapturePaused(const TFormQIVPCMain& form)
{
    const auto& hook = MainWindowHooks().CapturePaused;
    return hook && hook(form);
}

void TogglePause(TFormQIVPCMain& form)
{
    const auto& hooks = MainWindowHooks();
    // The direction comes from the present state, so two calls in a row pause and resume again;
    // CbtnSnapshotClick relies on this.
    const auto& hook = CapturePaused(form) ? hooks.ResumeCapture : hooks.PauseCapture;
    if (hook) {
        hook(form);
    }
}

// The snapshot folder: the stored one when it exists or can be made, else the user's pictures
// folder, else the user's documents folder; always with a trailing delimiter.
UnicodeString SnapshotFolder()
{
    UnicodeString folder = Settings->SnapshotDir;
    // ForceDirectories also succeeds for a folder that is already there, so one call covers both
    // the existing and the new folder.
    if (folder.IsEmpty() || !ForceDirectories(folder)) {
        folder = GetSpecialFolder(CSIDL_MYPICTURES, true);
        if (folder.IsEmpty() || !DirectoryExists(folder)) {
            folder = GetSpecialFolder(CSIDL_PERSONAL, false);
        }
    }
    return IncludeTrailingPathDelimiter(folder);
}

} // namespace

void RegisterStopHotKey(TFormQIVPCMain& Form)
{
    RegisterHotKeyAtom(Form, Form.FStopHotKeyAtom, StopHotKeyAtomName, Settings ? Settings->ShortCutStop : 0);
}

void UnregisterStopHotKey(TFormQIVPCMain& Form)
{
    UnregisterHotKeyAtom(Form, Form.FStopHotKeyAtom);
}

void RegisterPauseHotKey(TFormQIVPCMain& Form)
{
    RegisterHotKeyAtom(Form, Form.FPauseHotKeyAtom, PauseHotKeyAtomName,
                       Settings ? Settings->ShortCutPause : 0);
}

void UnregisterPauseHotKey(TFormQIVPCMain& Form)
{
    UnregisterHotKeyAtom(Form, Form.FPauseHotKeyAtom);
}

void RegisterSnapshotHotKey(TFormQIVPCMain& Form)
{
    UnregisterSnapshotHotKey(Form);
    const TShortCut shortCut = Settings ? Settings->ShortCutSnapshot : 0;
    RegisterHotKeyAtom(Form, Form.FSnapshotHotKeyAtom, SnapshotHotKeyAtomName, shortCut);
    // Built from the stored hint rather than the button's present one, so repeated registrations
    // do not pile up shortcuts in the text.
    Form.CbtnSnapshot->SetHint(Form.hntSnapshot + u" (" + ShortCutToText(shortCut) + u")");
}

void UnregisterSnapshotHotKey(TFormQIVPCMain& Form)
{
    if (Form.FSnapshotHotKeyAtom == 0) {
        return;
    }
    UnregisterHotKeyAtom(Form, Form.FSnapshotHotKeyAtom);
    Form.CbtnSnapshot->SetHint(Form.hntSnapshot);
}

void HotKeyMessage(TFormQIVPCMain& Form, WPARAM Id)
{
    // An unregistered hotkey has the atom 0, so an Id of 0 would otherwise match the snapshot
    // hotkey while it is off.
    if (Id == 0) {
        return;
    }
    // Tested before the recording state, because a snapshot needs no running take.
    if (Id == Form.FSnapshotHotKeyAtom) {
        CbtnSnapshotClick(Form);
        return;
    }
    if (!Form.Recording()) {
        return;
    }
    if (Id == Form.FStopHotKeyAtom) {
        if (const auto& finish = MainWindowHooks().FinishCapture) {
            finish(Form, true);
        }
    } else if (Id == Form.FPauseHotKeyAtom) {
        TogglePause(Form);
    }
}

UnicodeString NextSnapshotFileName(const UnicodeString& Folder, int ImageFormat)
{
    int number = 1;
    // The pattern leaves the extension open, so formats share one numbering: with Snapshot_1.png
    // and Snapshot_2.bmp present the next is Snapshot_3.jpg. Gaps are filled: with 1 and 3 taken
    // the result is 2.
    while (GetPathKind(Folder + u"Snapshot_" + IntToStr(number) + u".*", faAnyFile) != 0) {
        ++number;
    }
    return Folder + u"Snapshot_" + IntToStr(number) + SnapshotFileExtension(ImageFormat);
}

// The numbers count from 1 and follow the order of the entries in SnapshotDialogFilter; a change
// there must be made here too. Case is ignored, and other extensions, ".jpeg" among them, give the
// first entry.
int SnapshotFilterIndex(const UnicodeString& Extension)
{
    if (SameText(Extension, u".png")) {
        return 2;
    }
    if (SameText(Extension, u".jpg")) {
        return 3;
    }
    if (SameText(Extension, u".bmp")) {
        return 4;
    }
    return 1;
}

TRect ScaledSnapshotArea(const TRect& Area, double ScaleFactor)
{
    if (ScaleFactor <= 1.0) {
        return Area;
    }
    // The four edges are scaled, not the width and height. At 1.25 an edge at 101 becomes 126
    // (from 126.25); the cast cuts towards zero, so -101 becomes -126.
    const auto scale = [ScaleFactor](int v) { return static_cast<int>(v * ScaleFactor); };
    return TRect(scale(Area.left), scale(Area.top), scale(Area.right), scale(Area.bottom));
}

void CbtnSnapshotClick(TFormQIVPCMain& Form)
{
    if (Settings == nullptr) {
        return;
    }
    // 1. The folder; 2. the name.
    Settings->SnapshotDir = SnapshotFolder();
    // Found even when the dialog will be shown, where it is the suggested name.
    UnicodeString fileName = NextSnapshotFileName(Settings->SnapshotDir, Settings->SnapshotF);

    // 3. The save dialog, with a running recording paused while it is open.
    if (Settings->SnapshotAsk) {
        // Remembers that this call did the pausing. A recording the user had already paused is
        // left alone and stays paused afterwards.
        const bool pausedHere = Form.Recording() && !CapturePaused(Form);
        if (pausedHere) {
            TogglePause(Form);
        }
        TSaveDialog& dialog = CdlgSnapshot(Form);
        const UnicodeString extension = SnapshotFileExtension(Settings->SnapshotF);
        dialog.SetFileName(fileName);
        dialog.SetDefaultExt(extension);
        dialog.SetFilterIndex(SnapshotFilterIndex(extension));
        const bool accepted = dialog.Execute();
        // Lets the windows that the closed dialog had covered repaint; the sleep below handles no
        // messages.
        Application->ProcessMessages();
        if (accepted) {
            // The dialog's window must be off the screen before the screen is grabbed.
            Sleep(500);
            fileName = dialog.FileName();
            // The chosen folder becomes the snapshot folder, so the next snapshot starts there.
            // ExtractFilePath keeps the trailing delimiter that the name search needs.
            Settings->SnapshotDir = ExtractFilePath(fileName);
        }
        // Stands before the return for a cancelled dialog, which would otherwise leave the
        // recording paused.
        if (pausedHere) {
            TogglePause(Form);
        }
        if (!accepted) {
            return;
        }
    }

    // 4. The area, without the editing visuals; 5. in the screen's pixels.
    IPanecastSelection* selection = Form.Selection();
    const TRect area = selection ? selection->BoundsRect() : TRect();
    // True only when the visuals are showing now, so the last step never turns on visuals that
    // were off before.
    const bool hideEdit = selection != nullptr && selection->Mode() == smArea && selection->EditVisible();
    if (hideEdit) {
        selection->SetEditVisible(false);
    }
    const TRect grab = ScaledSnapshotArea(area, Form.FScaleFactor);

    // 6. The grab; a failure writes no file and shows nothing.
    if (IQivScreenGrabber* grabber = CscrGrabber(Form).Grabber()) {
        const Com::Bstr path(fileName.c_str());
        VARIANT_BOOL success = VARIANT_FALSE;
        // The grabber gets the right and bottom edges, not a width and height.
        grabber->CaptureEx(grab.left, grab.top, grab.right, grab.bottom, VARIANT_FALSE, Settings->SnapshotF,
                           path.Get(), &success);
    }

    // 7. The editing visuals back.
    if (hideEdit) {
        selection->SetEditVisible(true);
    }
}

void InstallSnapshotHooks(PanecastMainHooks& Hooks)
{
    Hooks.TakeSnapshot = CbtnSnapshotClick;
    Hooks.RegisterSnapshotHotkey = RegisterSnapshotHotKey;
    Hooks.UnregisterSnapshotHotkey = UnregisterSnapshotHotKey;
    Hooks.RegisterStopHotkey = RegisterStopHotKey;
    Hooks.UnregisterStopHotkey = UnregisterStopHotKey;
    Hooks.RegisterPauseHotkey = RegisterPauseHotKey;
    Hooks.UnregisterPauseHotkey = UnregisterPauseHotKey;
    Hooks.HotKey = HotKeyMessage;
}
