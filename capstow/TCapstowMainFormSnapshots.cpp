// Capstow's main window on the picture of the running preview: the snapshot, which saves the
// current frame as a numbered bitmap, and the full-screen preview with its mouse and activation
// events. The full-screen controller itself is CFullScreen.

#include "capstow/CFullScreen.h"
#include "capstow/CapstowCaptureHandlers.h"
#include "capstow/CapstowCommandHandlers.h"
#include "capstow/CapstowSettings.h"
#include "capstow/TCapstowMainForm.h"
#include "capture/CaptureFileNames.h"
#include "capture/CaptureUseful.h"
#include "capture/TSnapShotThread.h"

#include "foundation/FileHelpers.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"

#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinShell.h"

#include <initializer_list>
#include <memory>

namespace {

// The image indexes of ActionFullScreen in the window and in full screen.
constexpr int kFullScreenOnImage = 19;
constexpr int kFullScreenOffImage = 20;

// The camcorder's transport statuses in which no picture comes from the tape.
bool TapeGivesNoPicture(int32_t status)
{
    return status == 2 || status == 10 || status == 11;
}

// Puts the screen cursor back when the grab ends, also by an error.
class CursorRestorer
{
public:
    explicit CursorRestorer(TCursor cursor) : saved_(Screen->Cursor()) { Screen->SetCursor(cursor); }
    ~CursorRestorer() { Screen->SetCursor(saved_); }
    CursorRestorer(const CursorRestorer&) = delete;
    CursorRestorer& operator=(const CursorRestorer&) = delete;

private:
    TCursor saved_;
};

} // namespace

void TCapstowMainForm::BuildViewActions()
{
    // In full screen PanelFullScreen takes the monitor's size: the video and the panels over it
    // grow with it, the bars below it stay along its bottom.
    const TAnchors all{akLeft, akTop, akRight, akBottom};
    for (TControl* video : std::initializer_list<TControl*>{CVideoDxCapture4, QivGraphicPanelDivecesList,
                                                            QivGraphicPanelCaptureHistory}) {
        video->SetAnchors(all);
    }
    for (TControl* bar :
         std::initializer_list<TControl*>{PanelDVCamStatus, PanelDVCameraControls, PanelPreviewMute}) {
        bar->SetAnchors(TAnchors{akLeft, akRight, akBottom});
    }
    using CapstowCommands::MakeAction;
    ActionSnapShot =
        MakeAction(*this, u"ActionSnapShot", u"Snapshot", u"SnapShot", ShortCut(u'S', TShiftState{ssAlt}));
    ActionSnapShotWithOutCaption = MakeAction(*this, u"ActionSnapShotWithOutCaption", u"", u"SnapShot", 0);
    for (TAction* snapshot : {ActionSnapShot, ActionSnapShotWithOutCaption}) {
        snapshot->OnExecute = [this](TObject* sender) { ActionSnapShotExecute(sender); };
        snapshot->OnUpdate = [this](TObject* sender) { ActionSnapShotUpdate(sender); };
    }
    ActionFullScreen = MakeAction(*this, u"ActionFullScreen", u"Full screen", u"Full screen",
                                  ShortCut(VK_RETURN, TShiftState{ssAlt}));
    ActionFullScreen->SetImageIndex(kFullScreenOnImage);
    ActionFullScreen->OnExecute = [this](TObject* sender) { ActionFullScreenExecute(sender); };
    ButtonSnapShot->SetAction(ActionSnapShot);
    ButtonFullScreen->SetAction(ActionFullScreen);
    MenuSnapShot = Make<TMenuItem>(this, u"MenuSnapShot");
    MenuSnapShot->SetAction(ActionSnapShot);
    PopupMenu->Items()->Add(MenuSnapShot);
    MenuFullScreen = Make<TMenuItem>(this, u"MenuFullScreen");
    MenuFullScreen->SetAction(ActionFullScreen);
    PopupMenu->Items()->Add(MenuFullScreen);
    PopupMenu->OnPopup = [this](TObject* sender) { spSkinPopupMenuPopup(sender); };
    PopupMenu->OnMenuClose = [this](TObject* sender) { spSkinPopupMenuMenuClose(sender); };

    // The video's mouse events.
    CVideoDxCapture4->OnMouseMove = [this](TObject* sender, int x, int y) {
        CVideoDxCapture4MouseMove(sender, x, y);
    };
    CVideoDxCapture4->OnMouseDown = [this](TObject* sender, int button, int x, int y) {
        if (button == 0) {
            CVideoDxCapture4LButtonDown(sender, button, x, y);
        }
    };
    CVideoDxCapture4->OnDblClick = [this](TObject* sender, int x, int y) {
        CVideoDxCapture4LButtonDblClk(sender, x, y);
    };
    for (TQivGraphicPanel* panel : {QivGraphicPanelDivecesList, QivGraphicPanelCaptureHistory}) {
        panel->OnMouseMove = [this](TObject* sender, TShiftState shift, int x, int y) {
            FullScreenMouseMove(sender, shift, x, y);
        };
        panel->OnMouseDown = [this](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
            FullScreenMouseDown(sender, button, shift, x, y);
        };
        panel->OnDblClick = [this](TObject* sender) { QivGraphicPanelDblClick(sender); };
    }
    OnActivate = [this](TObject* sender) { FormActivate(sender); };
    OnDeactivate = [this](TObject* sender) { FormDeactivate(sender); };
}

void TCapstowMainForm::ActionSnapShotUpdate(TObject* Sender)
{
    auto* action = dynamic_cast<TAction*>(Sender);
    if (!action) {
        return;
    }
    bool enabled = PanelKind == 1 && parameters_ && parameters_->IsPreview();
    if (enabled && parameters_->GetDeviceType() == 1) {
        if (Qiv_VideoCapture::VideoCaptureDVControl* dv = parameters_->GetDVControl()) {
            if (dv->IsCassetteMode() && TapeGivesNoPicture(dv->GetStatus())) {
                enabled = false;
            }
        }
    }
    action->SetEnabled(enabled);
}

void TCapstowMainForm::ActionSnapShotExecute(TObject*)
{
    // 1. The frame, under the hourglass.
    std::unique_ptr<TBitmap> bitmap;
    {
        CursorRestorer hourglass(crHourGlass);
        bitmap.reset(GetSnapShotBitmap(CVideoDxCapture4));
    }
    // 2. Without a frame the user is told why, and nothing is saved.
    if (!bitmap) {
        ShowErrorMessage(CapstowCapture::Translated(*this, u"ErrorStringNotSnapShot",
                                                    u"Could not take a snapshot. Your device might "
                                                    u"transfer no video data."),
                         0, false);
        return;
    }
    // 3. A snapshot never overwrites: the name is numbered below, so no overwrite prompt.
    SaveDialog->SetTitle(u"Save");
    SaveDialog->SetFilter(u"Bitmap (BMP)|*.bmp");
    SaveDialog->SetFileName(u"SnapShot");
    TOpenOptions options = SaveDialog->Options();
    options >> ofOverwritePrompt;
    SaveDialog->SetOptions(options);
    SaveDialog->SetDefaultExt(u"bmp");
    // 4. The last snapshot's folder and name.
    QivRegistry program(HKEY_CURRENT_USER, CapstowRegistryKey);
    const UnicodeString storedFile = program.ReadString(u"InitSnapShotFile", u"");
    UnicodeString folder = program.ReadString(u"InitSnapShotDir", u"");
    if (!REZOVUZI::DirectoryExists(folder)) {
        // A fresh profile has no pictures folder yet: it is made, as for the output path's
        // videos folder, so the dialog never opens in the folder the program was started from.
        WCHAR pictures[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                         pictures);
        folder = XU_Useful::AxGetShellFolder(u"My Pictures");
        if (!REZOVUZI::DirectoryExists(folder)) {
            folder = XU_Useful::AxGetShellFolder(u"Personal");
        }
    }
    if (!storedFile.IsEmpty()) {
        SaveDialog->SetFileName(storedFile);
    }
    SaveDialog->SetInitialDir(folder);
    // 5. The user picks the file; a cancelled dialog saves nothing.
    if (!SaveDialog->Execute()) {
        return;
    }
    SaveSnapShot(bitmap.get(), SaveDialog->FileName());
}

void TCapstowMainForm::SaveSnapShot(TBitmap* Bitmap, const UnicodeString& Chosen)
{
    // 6. Only the exact ".bmp" is taken off: the numbered name gets its own.
    const UnicodeString chosenFolder = ExtractFilePath(Chosen);
    UnicodeString name = ExtractFileName(Chosen);
    if (ExtractFileExt(name) == u".bmp") {
        name = ChangeFileExt(name, u"");
    }
    // 7. A network path is not kept for the next start.
    if (!XU_Useful::IsNetworkPath(Chosen)) {
        QivRegistry program(HKEY_CURRENT_USER, CapstowRegistryKey);
        program.WriteString(u"InitSnapShotDir", IncludeTrailingPathDelimiter(chosenFolder));
        program.WriteString(u"InitSnapShotFile", name);
    }
    // 8. An error of the save (also every numbered name taken, which leaves no name) passes on to
    // the application's error handler.
    Bitmap->SaveToFile(MakeUniqueFileName(chosenFolder, name, u".bmp"));
}

void TCapstowMainForm::ActionFullScreenExecute(TObject*)
{
    CFullScreen* controller = FullScreenOf(*this);
    if (controller) {
        controller->SetFullScreen(!controller->FullScreen());
    }
    const bool full = controller && controller->FullScreen();
    ActionFullScreen->SetChecked(full);
    ActionFullScreen->SetImageIndex(full ? kFullScreenOffImage : kFullScreenOnImage);
}

void TCapstowMainForm::FormActivate(TObject*)
{
    // Over the primary monitor the preview hides the taskbar: any change of activation (another
    // window of the desktop, a message box) gives the screen back.
    if (ComponentState() & csDestroying) {
        return;
    }
    CFullScreen* controller = FullScreenOf(*this);
    if (controller && controller->FullScreen() && CoversPrimaryMonitor) {
        ActionFullScreenExecute(this);
    }
}

void TCapstowMainForm::FormDeactivate(TObject* Sender)
{
    FormActivate(Sender);
}

void TCapstowMainForm::spSkinPopupMenuPopup(TObject*)
{
    // The cursor stays while the menu is open.
    if (CVideoDxCapture4->Visible()) {
        if (CFullScreen* controller = FullScreenOf(*this)) {
            controller->SetHideCursor(false);
        }
    }
}

void TCapstowMainForm::spSkinPopupMenuMenuClose(TObject*)
{
    if (CVideoDxCapture4->Visible()) {
        if (CFullScreen* controller = FullScreenOf(*this)) {
            controller->SetHideCursor(true);
        }
    }
}

void TCapstowMainForm::CVideoDxCapture4MouseMove(TObject*, int, int)
{
    if (CFullScreen* controller = FullScreenOf(*this)) {
        controller->MouseMoved();
    }
}

void TCapstowMainForm::FullScreenMouseMove(TObject*, TShiftState, int, int)
{
    if (CFullScreen* controller = FullScreenOf(*this)) {
        controller->MouseMoved();
    }
}

void TCapstowMainForm::CVideoDxCapture4LButtonDown(TObject*, int, int, int)
{
    SendMessageW(Handle(), WM_CANCELMODE, 0, 0);
}

void TCapstowMainForm::FullScreenMouseDown(TObject*, TMouseButton Button, TShiftState, int, int)
{
    if (Button == mbLeft) {
        SendMessageW(Handle(), WM_CANCELMODE, 0, 0);
    }
}

void TCapstowMainForm::CVideoDxCapture4LButtonDblClk(TObject*, int, int)
{
    ActionFullScreenExecute(this);
}

void TCapstowMainForm::QivGraphicPanelDblClick(TObject* Sender)
{
    // A double click on an item is the item's own.
    auto* panel = dynamic_cast<TQivGraphicPanel*>(Sender);
    if (panel && !panel->GetActiveControl()) {
        ActionFullScreenExecute(this);
    }
}

void InstallCapstowFullScreenHooks(CapstowMainFormHooks& Hooks)
{
    Hooks.MakeFullScreen = [](TCapstowMainForm& form, int cursorHideSeconds,
                              bool hideCursor) -> std::unique_ptr<CapstowOwnedPart> {
        auto controller =
            std::make_unique<CFullScreen>(form.PanelFullScreen, &form, &form.CoversPrimaryMonitor);
        controller->SetHideDelay(cursorHideSeconds);
        controller->SetHideCursor(hideCursor);
        return controller;
    };
    Hooks.IsFullScreen = [](TCapstowMainForm& form) {
        CFullScreen* controller = FullScreenOf(form);
        return controller && controller->FullScreen();
    };
    Hooks.FullScreenCommand = [](TCapstowMainForm& form) { form.ActionFullScreenExecute(&form); };
    Hooks.FullScreenSetHideCursor = [](TCapstowMainForm& form, bool hide) {
        if (CFullScreen* controller = FullScreenOf(form)) {
            controller->SetHideCursor(hide);
        }
    };
}
