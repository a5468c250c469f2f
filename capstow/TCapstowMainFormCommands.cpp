// Capstow's main window: the smaller commands and event handlers (see CapstowCommandHandlers.h).

#include "capstow/CapstowCommandHandlers.h"

#include "capstow/CapstowCaptureHandlers.h"
#include "capstow/CapstowLog.h"
#include "capstow/CompanionPrograms.h"
#include "capstow/DVTransportPanel.h"
#include "capstow/DevicePanelManager.h"
#include "capstow/Dynamicskinformsavestate.h"
#include "capstow/TCapstowMainForm.h"
#include "capture/CaptureUseful.h"
#include "capture/XUQivUseful.h"

#include "shell/TFormAbout.h"

#include "foundation/BuiltinPicture.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TFormMessageDlg.h"
#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"

#include "platform/lang/TsiLangDispatcher.h"
#include "platform/vcl/ControlBuilder.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinShell.h"

namespace CapstowCommands {

using CapstowCapture::Translated;
using namespace CapstowLog;

namespace {

// A check or radio box: the Scheduler tab's guard boxes.
bool IsCheckOrRadio(TControl* control)
{
    return dynamic_cast<TCheckBox*>(control) || dynamic_cast<TRadioButton*>(control);
}

bool BoxChecked(TControl* control)
{
    if (auto* check = dynamic_cast<TCheckBox*>(control)) {
        return check->Checked();
    }
    auto* radio = dynamic_cast<TRadioButton*>(control);
    return radio && radio->Checked();
}

// Pictures of the window's command images.
constexpr int kActionPreviewOnImage = 13;
constexpr int kActionMuteImage = 16;
constexpr int kActionUnmuteImage = 15;
constexpr int kButtonMuteImage = 4;
constexpr int kButtonSoundFullImage = 3;

// The panel kinds of the video area.
constexpr int32_t kDeviceListPanel = 0;
constexpr int32_t kVideoPanel = 1;

const UnicodeString& WindowStateKey()
{
    static const UnicodeString key = UnicodeString(CapstowRegistryKey) + u"WindowState";
    return key;
}

UnicodeString TimeNow()
{
    return TimeToStr(Now());
}

CapstowMainFormHooks& Hooks()
{
    return GetCapstowMainFormHooks();
}

bool DeviceRuns(TCapstowMainForm& form)
{
    return form.CVideoDxCapture4 && form.CVideoDxCapture4->deviceStarted();
}

// The maker's mark on a small square of its colour: the link images of the bottom bar.
TImage* MakeLinkImage(TCapstowMainForm& form, const char16_t* name, int left, const char* picture,
                      const UnicodeString& hint)
{
    TImage* image = Make<TImage>(&form, form.PanelBottom, name, left, 10, 32, 32);
    image->SetTransparent(true);
    LoadBuiltinPicture(image->Picture(), picture);
    image->SetHint(hint);
    image->SetShowHint(true);
    image->SetCursor(crHandPoint);
    return image;
}

TMenuItem* MenuItemFor(TCapstowMainForm& form, TBasicAction* action)
{
    auto* item = new TMenuItem(&form);
    item->SetAction(action);
    return item;
}

TMenuItem* MenuLine(TCapstowMainForm& form)
{
    auto* item = new TMenuItem(&form);
    item->SetCaption(cLineCaption);
    return item;
}

// The pop-up menu of the video, the device list and the history: Preview, Mute, Snapshot and
// Full screen (made with the view actions), a line, the camcorder's submenu (made by its panel),
// then Change Language, Help, About and Exit, with lines between.
void BuildPopupMenu(TCapstowMainForm& form)
{
    TMenuItem* items = form.PopupMenu->Items();
    items->Insert(0, MenuItemFor(form, form.ActionPreview));
    items->Insert(1, MenuItemFor(form, form.ActionMute));
    DVTransportPanel* dv = DVTransportPanelOf(form);
    const int submenu = dv && dv->MenuDVCamControls ? items->IndexOf(dv->MenuDVCamControls) : -1;
    if (submenu >= 0) {
        items->Insert(submenu, MenuLine(form));
    }
    items->Add(MenuLine(form));
    items->Add(MenuItemFor(form, form.ActionChangeLanguage));
    items->Add(MenuLine(form));
    items->Add(MenuItemFor(form, form.ActionHelp));
    items->Add(MenuItemFor(form, form.ActionAbout));
    items->Add(MenuLine(form));
    items->Add(MenuItemFor(form, form.ActionExit));
    for (TControl* control : std::initializer_list<TControl*>{
             form.CVideoDxCapture4, form.QivGraphicPanelDivecesList, form.QivGraphicPanelCaptureHistory}) {
        if (control) {
            control->SetPopupMenu(form.PopupMenu);
        }
    }
}

void BindActions(TCapstowMainForm& form)
{
    TCapstowMainForm* window = &form;
    form.ActionCapture->SetCaption(u"Start capture");
    form.ActionCapture->SetHint(u"Start capture");
    form.ActionPreview->SetCaption(u"Stop Preview");
    form.ActionPreview->SetHint(u"Stop Preview");
    form.ActionPreview->OnUpdate = [window](TObject*) {
        // The preview command needs a device: it is off while the device list is in front.
        window->ActionPreview->SetEnabled(window->PanelKind != kDeviceListPanel);
    };
    form.ActionExit->SetHint(u"Exit (Alt+F4)");
    form.ActionExit->OnExecute = [window](TObject*) { window->Close(); };

    form.ActionMute = MakeAction(form, u"ActionMute", u"Mute", u"Mute", 0);
    form.ActionMuteWithOutCaption =
        MakeAction(form, u"ActionMuteWithOutCaption", u"", u"Mute", ShortCut(u'M', TShiftState{ssAlt}));
    for (TAction* mute : {form.ActionMute, form.ActionMuteWithOutCaption}) {
        mute->OnExecute = [window](TObject*) { ActionMuteExecute(*window); };
        mute->OnUpdate = [window](TObject*) { ActionMuteUpdate(*window); };
    }
    // The button has no picture: it keeps its caption and runs the action without a caption.
    form.ButtonMute->OnClick = [window](TObject*) { window->ActionMuteWithOutCaption->Execute(); };
    form.ButtonMute->SetHint(u"Mute");

    form.ActionAbout = MakeAction(form, u"ActionAbout", u"About", u"About", VK_F12);
    form.ActionAbout->OnExecute = [window](TObject*) { ActionAboutExecute(*window); };
    form.ActionHelp = MakeAction(form, u"ActionHelp", u"Help", u"Help", VK_F1);
    form.ActionHelp->OnExecute = [window](TObject*) { ActionHelpExecute(*window); };
    form.ActionChangeLanguage =
        MakeAction(form, u"ActionChangeLanguage", u"Change Language", u"Change language",
                   ShortCut(VK_F12, TShiftState{ssShift, ssCtrl}));
    form.ActionChangeLanguage->OnExecute = [window](TObject*) { ActionChangeLanguageExecute(*window); };

    const struct
    {
        TAction*& action;
        TImage*& image;
        const char16_t* actionName;
        const char16_t* imageName;
        const char16_t* caption;
        char16_t key;
        const char16_t* page;
        const char* picture;
        int left;
    } links[] = {
        {form.ActionFacebook, form.imgFacebook, u"ActionFacebook", u"imgFacebook", u"Facebook", u'F',
         kFacebookPage, "Facebook", 440},
        {form.ActionTwitter, form.imgTwitter, u"ActionTwitter", u"imgTwitter", u"Twitter", u'T', kTwitterPage,
         "Twitter", 480},
        {form.ActionYoutube, form.imgYoutube, u"ActionYoutube", u"imgYoutube", u"YouTube", u'Y', kYoutubePage,
         "YouTube", 520},
    };
    for (const auto& link : links) {
        link.action = MakeAction(form, link.actionName, link.caption, link.caption,
                                 ShortCut(link.key, TShiftState{ssShift, ssCtrl}));
        const UnicodeString page = link.page;
        link.action->OnExecute = [window, page](TObject*) { OpenWebPage(*window, page); };
        link.image = MakeLinkImage(form, link.imageName, link.left, link.picture,
                                   UnicodeString(link.caption) + u" (Shift+Ctrl+" +
                                       UnicodeString(std::u16string(1, link.key)) + u")");
        link.image->OnClick = [window, page](TObject*) { OpenWebPage(*window, page); };
    }
}

void BindControls(TCapstowMainForm& form)
{
    TCapstowMainForm* window = &form;
    form.OnShow = [window](TObject*) { FormShow(*window); };
    form.OnClose = [window](TObject*, TCloseAction& action) { FormClose(*window, action); };
    form.TimerShowForm->SetOnTimer([window](TObject*) { TimerShowFormTimer(*window); });
    form.TimerDeviceArrived->SetOnTimer([window](TObject*) { TimerDeviceArrivedTimer(*window); });
    form.ButtonBrowse->OnClick = [window](TObject*) { ButtonBrowseClick(*window); };
    const auto clicked = [window](TObject* sender) { CheckBoxClick(*window, sender); };
    for (TCheckBox* box : {form.CheckBoxSplit, form.CheckBoxStopCapture, form.CheckBoxAfterCapture}) {
        box->OnClick = clicked;
    }
    for (TRadioButton* box : {form.RadioBoxSplitTime, form.RadioBoxSplitSize, form.RadioBoxStopCaptureTime,
                              form.RadioBoxStopCaptureSize}) {
        box->OnClick = clicked;
    }
    form.ButtonDeviceDriverInterface =
        Make<TButton>(&form, form.GroupBoxDeviceSettings, u"ButtonDeviceDriverInterface", 140, 92, 232, 26);
    form.ButtonDeviceDriverInterface->SetCaption(u"Advanced device settings");
    form.ButtonDeviceDriverInterface->OnClick = [window](TObject*) {
        ButtonDeviceDriverInterfaceClick(*window);
    };
    if (form.CVideoDxCapture4) {
        form.CVideoDxCapture4->OnDeviceArrived = [window](TObject*, int num, const UnicodeString& name,
                                                          int type) {
            DeviceArrived(*window, num, name, type);
        };
        form.CVideoDxCapture4->OnDeviceRemoved = [window](TObject*, int num) { DeviceRemoved(*window, num); };
    }
    form.siLang->OnChangeLanguage = [window](TObject*) { siLangChangeLanguage(*window); };
}

void MakeFormStateSaver(TCapstowMainForm& form)
{
    auto* saver = new TspDynamicSkinFormSaveState(&form);
    saver->SetName(u"spDynamicSkinFormSaveState1");
    saver->SetSupportNCArea(true);
    saver->Sizeable = true;
    saver->OnFormStateLoad = [](const UnicodeString& name, int& value) { FormStateLoad(name, value); };
    saver->OnFormStateSave = [](const UnicodeString& name, int value) { FormStateSave(name, value); };
    if (TspSkinData* skin = GlobalSkin()) {
        saver->SetSkinData(skin);
    }
    form.spDynamicSkinFormSaveState1 = saver;
}

} // namespace

TAction* MakeAction(TCapstowMainForm& form, const char16_t* name, const UnicodeString& caption,
                    const UnicodeString& hint, TShortCut shortCut)
{
    TAction* action = Make<TAction>(&form, name);
    action->SetActionList(form.ActionList);
    action->SetCaption(caption);
    action->SetHint(hint);
    if (shortCut != 0) {
        action->SetShortCut(shortCut);
    }
    return action;
}

void BindCommands(TCapstowMainForm& form)
{
    BindActions(form);
    BindControls(form);
    BuildPopupMenu(form);
    MakeFormStateSaver(form);
}

// ---- output path ----

void SetOutputPath(TCapstowMainForm& form, const UnicodeString& path)
{
    form.EditFilePath->SetText(path.Trim());
    form.UpdateDiskNote();
    if (XU_Useful::IsNetworkPath(form.EditFilePath->Text())) {
        ShowMessageDlg(
            Translated(form, u"WarningStringNetworkPath",
                       u"Using a network drive is not really recommended. It can affect the capture "
                       u"process performance and lower the output video file quality."),
            kMessageKindWarning, MsgDlgBit(qmbOK));
    }
}

void FilesDroppedOnPath(TCapstowMainForm& form, TStrings* files)
{
    if (!files || files->Count() == 0) {
        return;
    }
    const UnicodeString name = files->Strings(0);
    if (name.IsEmpty()) {
        return;
    }
    if (DirectoryExists(name)) {
        SetOutputPath(form, IncludeTrailingPathDelimiter(name) + u"Captured_file");
    } else if (FileExists(name)) {
        SetOutputPath(form, ChangeFileExt(name, u""));
    }
}

void ButtonBrowseClick(TCapstowMainForm& form)
{
    const UnicodeString path = form.EditFilePath->Text();
    TSaveDialog* dialog = form.SaveDialog;
    if (path.IsEmpty()) {
        dialog->SetInitialDir(XU_Useful::AxGetShellFolder(u"My Video"));
        dialog->SetFileName(u"Captured_file");
    } else {
        dialog->SetInitialDir(ExtractFilePath(path));
        const UnicodeString name = ExtractFileName(path);
        dialog->SetFileName(name.IsEmpty() ? UnicodeString(u"Captured_file") : name);
    }
    dialog->SetFilter(u"All files|*.*");
    dialog->SetDefaultExt(u"");
    TOpenOptions options = dialog->Options();
    options >> ofOverwritePrompt;
    dialog->SetOptions(options);
    if (dialog->Execute()) {
        SetOutputPath(form, dialog->FileName());
    }
}

// ---- the window ----

void FormShow(TCapstowMainForm& form)
{
    bool first = false;
    if (form.FirstShowPending) {
        form.FirstShowPending = false;
        first = true;
    }
    if (!form.CVideoDxCapture4) {
        return;
    }
    if (DeviceRuns(form)) {
        if (first && !form.AutoStartPreview) {
            form.ActionPreview->SetImageIndex(kActionPreviewOnImage);
        } else {
            Log(u"FormShow - StopPreview()\t" + TimeNow());
            form.Parameters()->StopPreview();
            Log(u"FormShow - auto StartPreview()\t" + TimeNow());
            form.Parameters()->StartPreview();
        }
    }
    form.ActionCapture->SetHint(form.ActionCapture->Caption());
    form.TimerShowForm->SetEnabled(true);
}

void TimerShowFormTimer(TCapstowMainForm& form)
{
    form.TimerShowForm->SetEnabled(false);
    if (DeviceRuns(form)) {
        CapstowCapture::WarnUnsupportedDevice(form);
    }
}

void FormClose(TCapstowMainForm& form, TCloseAction& action)
{
    Log(u"FormClose\t" + TimeNow());
    if (!form.Capturing) {
        return;
    }
    const int answer = ShowMessageDlg(
        Translated(form, u"RequestToUser_StopCapture",
                   u"Warning! If you close the program now the capturing will be stopped. Would you like to "
                   u"continue?"),
        kMessageKindConfirmation, MsgDlgBit(qmbYes) | MsgDlgBit(qmbNo));
    if (answer != mrYes) {
        action = caNone;
        return;
    }
    Log(u"\tFormClose - StopCapture()");
    if (Hooks().StopCapture) {
        Hooks().StopCapture(form);
    }
}

// ---- devices ----

void DeviceArrived(TCapstowMainForm& form, int32_t, const UnicodeString& deviceName, int32_t deviceType)
{
    Log(u"Device Arrived\ttype: " + IntToStr(deviceType) + u"\tdevice name: " + deviceName);
    form.TimerDeviceArrived->SetEnabled(true);
}

void TimerDeviceArrivedTimer(TCapstowMainForm& form)
{
    form.TimerDeviceArrived->SetEnabled(false);
    if (form.PanelKind == kDeviceListPanel) {
        CapstowCapture::RefreshDevices(form);
    }
}

void DeviceRemoved(TCapstowMainForm& form, int32_t deviceNum)
{
    Log(u"Device Removed\tdevice number: " + IntToStr(deviceNum));
    const bool listInFront = form.PanelKind == kDeviceListPanel;
    if (form.Parameters() && deviceNum == form.Parameters()->GetSelectedDeviceIndex() && !listInFront) {
        if (form.Capturing) {
            Log(u"CVideoDxCapture4DeviceRemoved - StopCapture()");
            if (Hooks().StopCapture) {
                Hooks().StopCapture(form);
            }
        }
        ShowMessageDlg(
            Translated(form, u"ErrorStringIsNotResponding",
                       u"Device is not responding. Verify that the device is connected correctly and "
                       u"turned on."),
            kMessageKindError, MsgDlgBit(qmbOK));
        form.DeviceName = UnicodeString();
        form.UpdateCaption();
        CapstowCapture::RefreshDevices(form);
    } else if (listInFront) {
        CapstowCapture::RefreshDevices(form);
    }
}

void ButtonDeviceDriverInterfaceClick(TCapstowMainForm& form)
{
    if (!form.Parameters() || form.Parameters()->GetSelectedDeviceIndex() < 0 || !form.CVideoDxCapture4) {
        return;
    }
    Com::ComPtr<IUnknown> object;
    Com::ComPtr<IUnknown> pages;
    if (!form.CVideoDxCapture4->GetDevicePropertyPage(object, pages) || !object || !pages) {
        ShowMessageDlg(Translated(form, u"ErrorStringNotNativeDialog",
                                  u"Device has no native driver (or filter) dialog."),
                       kMessageKindInformation, MsgDlgBit(qmbOK));
        return;
    }
    // The system has no property frame for a driver's own pages, so their list cannot be read.
    ShowMessageDlg(
        Translated(form, u"ErrorStringInvalidDialogParameters", u"Could not get device dialog parameters."),
        kMessageKindInformation, MsgDlgBit(qmbOK));
}

// ---- Scheduler tab ----

void CheckBoxClick(TCapstowMainForm& form, TObject* sender)
{
    auto* box = dynamic_cast<TControl*>(sender);
    if (!box) {
        return;
    }
    // A guarded box starts from its guard, so a radio box brings its siblings up to date too.
    const auto guard = form.GuardMap.find(box);
    EnableDependents(form, guard != form.GuardMap.end() ? guard->second : box);
}

void EnableDependents(TCapstowMainForm& form, TControl* box)
{
    const bool on = box && BoxChecked(box) && box->Enabled();
    for (const auto& [guarded, guardBox] : form.GuardMap) {
        if (guardBox != box) {
            continue;
        }
        guarded->SetEnabled(on);
        if (IsCheckOrRadio(guarded)) {
            EnableDependents(form, guarded);
        }
    }
}

// ---- preview, capture and mute ----

void ActionMuteUpdate(TCapstowMainForm& form)
{
    const bool on = form.PanelKind == kVideoPanel && form.Parameters() && form.Parameters()->IsPreview();
    form.ActionMute->SetEnabled(on);
    form.ActionMuteWithOutCaption->SetEnabled(on);
    form.ButtonMute->SetEnabled(on);
}

void ActionMuteExecute(TCapstowMainForm& form)
{
    Qiv_VideoCapture::VideoCaptureParameters* engine = form.Parameters();
    if (!engine) {
        return;
    }
    engine->SetMute(!engine->IsMute());
    const bool muted = engine->IsMute();
    form.ActionMute->SetImageIndex(muted ? kActionMuteImage : kActionUnmuteImage);
    form.ActionMuteWithOutCaption->SetImageIndex(muted ? kButtonMuteImage : kButtonSoundFullImage);
}

// ---- language ----

void ActionChangeLanguageExecute(TCapstowMainForm& form)
{
    TsiLangDispatcher* dispatcher = LanguageData ? LanguageData->LangDispatcher : nullptr;
    if (!dispatcher || dispatcher->NumOfLanguages() == 0) {
        return;
    }
    const int count = dispatcher->NumOfLanguages();
    const int current = dispatcher->ActiveLanguage();
    const int next = current + 1 > count ? 1 : current + 1;
    const auto name = [&](int language) {
        return language >= 1 && language <= count ? dispatcher->LangNames()[size_t(language - 1)]
                                                  : UnicodeString();
    };
    const UnicodeString text = Translated(form, u"RequestToUser_ChangeLanguage",
                                          u"Do you really want to change the program interface "
                                          u"language?") +
                               u"\r\n(" + name(current) + u" -> " + name(next) + u")";
    if (ShowMessageDlg(text, kMessageKindConfirmation, MsgDlgBit(qmbOK) | MsgDlgBit(qmbCancel)) != mrOk) {
        return;
    }
    if (dispatcher->ActiveLanguage() != next) {
        dispatcher->SetActiveLanguage(next);
    }
    QivRegistry(HKEY_CURRENT_USER, CapstowRegistryKey)
        .WriteInteger(u"CurLang", dispatcher->ActiveLanguage() - 1);
}

void siLangChangeLanguage(TCapstowMainForm& form)
{
    if (!form.Visible()) {
        return;
    }
    // 1. The texts set at run time.
    for (const auto& [component, id] : form.CaptionKeys) {
        const UnicodeString text = form.siLang->GetText(id);
        if (auto* list = dynamic_cast<TComboBox*>(component)) {
            if (!list->Enabled() && list->Items()->Count() == 1) {
                list->Items()->SetStrings(0, text);
                list->SetItemIndex(0);
            }
        } else if (auto* action = dynamic_cast<TAction*>(component)) {
            action->SetCaption(text);
        } else if (auto* control = dynamic_cast<TControl*>(component)) {
            control->SetText(text);
        }
    }
    // 2. The hints set at run time.
    for (const auto& [component, id] : form.HintKeys) {
        const UnicodeString text = form.siLang->GetText(id);
        if (auto* action = dynamic_cast<TAction*>(component)) {
            action->SetHint(text);
        } else if (auto* control = dynamic_cast<TControl*>(component)) {
            control->SetHint(text);
        }
    }
    // 3. A device without a video format raises here; the texts above are already in place.
    try {
        form.UpdateDiskNote();
    } catch (const Exception& e) {
        Log(u"[ERROR] siLangChangeLanguage - UpdateDiskNote. " + e.Message());
    }
    form.UpdateCaption();
    // 4. The capture message, while it shows, in the new language.
    if (form.PanelMessage->Visible()) {
        CapstowCapture::ShowCapturingMessage(form, Translated(form, u"IDS_Capturing", u"Capturing"), true);
    }
    // 5. The camcorder's status text, while its panel shows.
    DVTransportPanel* dv = DVTransportPanelOf(form);
    if (dv && form.PanelDVCamStatus->Visible() && form.Parameters() && form.Parameters()->GetDVControl()) {
        dv->LabelDVCommand->SetCaption(dv->DVStatusText(form.Parameters()->GetDVControl()->GetStatus()));
    }
    // 6. The device panel and the capture history, translated and drawn again.
    if (DevicePanelManager* devices = DevicePanelManagerOf(form)) {
        devices->Translate();
        devices->Refresh();
    }
    if (CapstowOwnedPart* history = form.CaptureHistoryManager()) {
        history->Translate();
        if (Hooks().CaptureHistoryRefresh) {
            Hooks().CaptureHistoryRefresh(form);
        }
    }
}

// ---- window state ----

void FormStateLoad(const UnicodeString& name, int& value)
{
    value = QivRegistry(HKEY_CURRENT_USER, WindowStateKey()).ReadInteger(name, value);
}

void FormStateSave(const UnicodeString& name, int value)
{
    QivRegistry(HKEY_CURRENT_USER, WindowStateKey()).WriteInteger(name, value);
}

// ---- About, Help and the maker's pages ----

void ActionAboutExecute(TCapstowMainForm& form)
{
    const UnicodeString folder = IncludeTrailingPathDelimiter(ExtractFilePath(Application->ExeName()));
    const UnicodeString licence = QivRegistry(HKEY_LOCAL_MACHINE, u"Software\\Orbelle\\")
                                      .ReadString(u"PathToLicence", folder + u"Orbelle_EULA.rtf");
    TFormAbout box(&form);
    box.SetDocuments(folder + u"About.rtf", licence);
    box.ShowModal();
}

void ActionHelpExecute(TCapstowMainForm& form)
{
    CapstowCapture::ShowGettingStarted(form);
}

bool OpenWebPage(TCapstowMainForm& form, const UnicodeString& address)
{
    const UnicodeString page = address.Trim();
    if (!IsWebAddress(page)) {
        Log(u"[ERROR] Not a web address: " + page);
        return false;
    }
    Log(u"ShellExecute: " + page);
    const auto result = reinterpret_cast<intptr_t>(
        ShellExecuteW(form.Handle(), u"open", page.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

} // namespace CapstowCommands

void InstallCapstowCommandHooks(CapstowMainFormHooks& hooks)
{
    using namespace CapstowCommands;
    hooks.BindCommands = [](TCapstowMainForm& form) { BindCommands(form); };
    hooks.FilesDroppedOnPath = [](TCapstowMainForm& form, TStrings* files) {
        FilesDroppedOnPath(form, files);
    };
    hooks.ActionMuteExecute = [](TCapstowMainForm& form) { ActionMuteExecute(form); };
    hooks.OpenWebPage = [](TCapstowMainForm& form, const UnicodeString& address) {
        return OpenWebPage(form, address);
    };
}
