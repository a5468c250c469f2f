// Capstow's main window and its capture device: the device list and the connection, the engine's
// parameter lists and selections shown in the window's lists, the user's choices handed back,
// the engine's error channel and the window's error box with its support report.

#include "capstow/CapstowCaptureHandlers.h"

#include "capstow/CapstowSettings.h"
#include "capstow/TCapstowMainForm.h"
#include "capture/CaptureFileNames.h"
#include "capture/CaptureUseful.h"
#include "capture/VideoCaptureBase.h"
#include "capture/WindowsVersionName.h"
#include "capture/XUQivUseful.h"

#include "foundation/QivHelp.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TFormMessageDlg.h"
#include "foundation/TLanguageData.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinDisk.h"

#include <memory>
#include <vector>

namespace CapstowCapture {

using namespace Qiv_VideoCapture;

namespace {

// Kinds and the Help result of the message box.
constexpr int kMessageKindWarning = 0;
constexpr int kMessageKindInformation = 2;
constexpr int kMessageResultHelp = 11;

void Log(const UnicodeString& line)
{
    if (XUQivUseful) {
        XUQivUseful->AddLog(line);
    }
}

UnicodeString TimeNow()
{
    return TimeToStr(Now());
}

std::vector<UnicodeString> Lines(const UnicodeString& text)
{
    TStringList list;
    list.SetText(text);
    std::vector<UnicodeString> lines;
    for (int i = 0; i < list.Count(); ++i) {
        lines.push_back(list.Strings(i));
    }
    return lines;
}

// Runs the work with the list's click handler detached, so filling or selecting by code is not
// taken for a user's choice.
template <typename Work> void WithoutClick(TComboBox* list, Work&& work)
{
    TNotifyEvent saved = std::move(list->OnClick);
    list->OnClick = nullptr;
    try {
        work();
    } catch (...) {
        list->OnClick = std::move(saved);
        throw;
    }
    list->OnClick = std::move(saved);
}

TComboBox* ListOf(TCapstowMainForm& form, int32_t type)
{
    const auto found = form.TypeToControl.find(type);
    return found == form.TypeToControl.end() ? nullptr : dynamic_cast<TComboBox*>(found->second);
}

TRadioButton* PresetRadio(TCapstowMainForm& form, int32_t preset)
{
    switch (preset) {
    case fkRecommended:
        return form.RadioBoxPresetDefault;
    case fkNative:
        return form.RadioBoxPresetNative;
    case fkMPEG2:
        return form.RadioBoxPresetMPEG2;
    default:
        return nullptr;
    }
}

int32_t DeviceCount(TCapstowMainForm& form)
{
    const CapstowMainFormHooks& hooks = GetCapstowMainFormHooks();
    if (hooks.DevicePanelDeviceCount) {
        return hooks.DevicePanelDeviceCount(form);
    }
    return int32_t(form.Parameters()->GetDevices().size());
}

UnicodeString DeviceNameAt(TCapstowMainForm& form, int32_t index)
{
    const CapstowMainFormHooks& hooks = GetCapstowMainFormHooks();
    if (hooks.DevicePanelDeviceName) {
        return hooks.DevicePanelDeviceName(form, index);
    }
    const auto& devices = form.Parameters()->GetDevices();
    return index >= 0 && size_t(index) < devices.size() ? devices[size_t(index)].Name : UnicodeString();
}

// The engine's words for a device type, as GetDeviceTypeName gives them for the selected one; a
// camcorder not yet selected is not known to be DV or HDV.
UnicodeString DeviceKindName(int32_t deviceType)
{
    switch (deviceType) {
    case QivDeviceDV:
        return u"DV/HDV Cam";
    case QivDeviceWebCam:
        return u"Web Cam";
    case QivDeviceAVInput:
        return u"AV In";
    default:
        return u"UNKNOWN";
    }
}

// The camcorder's status bar and buttons are there only for a DV device with a tape in.
void ShowDVControls(TCapstowMainForm& form)
{
    VideoCaptureParameters* engine = form.Parameters();
    VideoCaptureDVControl* dv = engine->GetDVControl();
    if (engine->GetDeviceType() == QivDeviceDV && dv && dv->IsCassetteMode()) {
        form.PanelDVCamStatus->SetAlign(alBottom);
        form.PanelDVCamStatus->SetVisible(true);
        form.PanelDVCameraControls->SetVisible(true);
        if (GetCapstowMainFormHooks().ShowDVTime) {
            GetCapstowMainFormHooks().ShowDVTime(form, 0, 0, 0);
        }
    } else {
        form.PanelDVCamStatus->SetVisible(false);
        form.PanelDVCameraControls->SetVisible(false);
    }
}

} // namespace

UnicodeString Translated(TCapstowMainForm& form, const char16_t* id, const char16_t* english)
{
    if (form.siLang && form.siLang->HasKey(id)) {
        const UnicodeString text = form.siLang->GetText(id);
        if (!text.IsEmpty()) {
            return text;
        }
    }
    return english;
}

bool ConnectToDevice(TCapstowMainForm& form, int32_t index, bool showErrors)
{
    CheckPresetRadio(form, fkRecommended, false);
    form.DeviceName = DeviceNameAt(form, index);
    const UnicodeString failed =
        Translated(form, u"ErrorStringConnectToDevice", u"Couldn't connect to device.");
    try {
        Log(u"\r\nSet new device.\t" + TimeNow());
        Log(u"\tdevice number: " + IntToStr(index));
        Log(u"\tdevice name: " + form.DeviceName);
        SetCaptureParameter(form, ptDevice, index);
    } catch (const CaptureError& e) {
        Log(u"[ERROR] Connect to device. " + e.Message() + u" ErrorId:" + IntToStr(e.ErrorId));
        if (showErrors) {
            ShowErrorMessage(form, failed + u"\n" + e.Message(), e.ErrorId, true);
        }
        return false;
    } catch (const Exception& e) {
        Log(u"[ERROR] Connect to device. " + e.Message());
        if (showErrors) {
            ShowErrorMessage(form, failed + u"\n" + e.Message(), 0, true);
        }
        return false;
    } catch (...) {
        Log(u"[ERROR] Connect to device.");
        if (showErrors) {
            ShowErrorMessage(form, failed, 0, true);
        }
        return false;
    }
    form.DeviceTypeName = form.Parameters()->GetDeviceTypeName();
    form.UpdateCaption();
    EnableMainControls(form, true);
    ShowDVControls(form);
    form.UpdateDiskNote();
    if (form.Visible()) {
        SetPreview(form, true);
        if (form.Parameters()->IsMute()) {
            if (GetCapstowMainFormHooks().ActionMuteExecute) {
                GetCapstowMainFormHooks().ActionMuteExecute(form);
            } else {
                form.Parameters()->SetMute(false);
            }
        }
        WarnUnsupportedDevice(form);
    }
    return true;
}

void ShowDevicesOrConnect(TCapstowMainForm& form, bool connect, bool showErrors)
{
    if (DeviceCount(form) == 1 && connect && ConnectToDevice(form, 0, showErrors)) {
        ShowPanel(form, 1);
    } else {
        ShowPanel(form, 0);
    }
}

void RefreshDevices(TCapstowMainForm& form)
{
    form.Parameters()->RefreshFlagged();
    ShowDevicesOrConnect(form, false, true);
}

void OnDeviceTileSelected(TCapstowMainForm& form, int32_t index)
{
    ConnectToDevice(form, index, true);
}

void OnParameterListChanged(TCapstowMainForm& form, ParametersType type, const UnicodeString& text)
{
    const CapstowMainFormHooks& hooks = GetCapstowMainFormHooks();
    if (type == ptDevice) {
        EnableMainControls(form, false);
        if (hooks.DevicePanelClear) {
            hooks.DevicePanelClear(form);
        }
        Log(u"Device list:");
        // The engine read each device's type with the list.
        const auto& devices = form.Parameters()->GetDevices();
        const std::vector<UnicodeString> names = Lines(text);
        for (size_t i = 0; i < names.size(); ++i) {
            const int32_t deviceType = i < devices.size() ? devices[i].DeviceType : 0;
            if (hooks.DevicePanelAddDevice) {
                hooks.DevicePanelAddDevice(form, deviceType, names[i]);
            }
            Log(DeviceKindName(deviceType) + u" - " + names[i]);
        }
        if (hooks.DevicePanelRefresh) {
            hooks.DevicePanelRefresh(form);
        }
        return;
    }
    if (form.TypeToControl.count(type) != 0) {
        if (TComboBox* list = ListOf(form, type)) {
            bool fill = true;
            if (type == ptSampleSize && !text.IsEmpty()) {
                form.LabelSampleSizeOrBitRate->SetCaption(
                    Translated(form, u"LabelSampleSize", u"Sample Size"));
                form.CaptionKeys[form.LabelSampleSizeOrBitRate] = u"LabelSampleSize";
            } else if (type == ptAudioBitrate) {
                // An empty bitrate list leaves the shared list with the sample sizes.
                fill = !text.IsEmpty();
                if (fill) {
                    form.LabelSampleSizeOrBitRate->SetCaption(Translated(form, u"LabelBitRate", u"Bit Rate"));
                    form.CaptionKeys[form.LabelSampleSizeOrBitRate] = u"LabelBitRate";
                }
            }
            if (fill) {
                FillParameterList(form, list, text);
            }
        }
    }
    if (type == ptVideoFormat) {
        // The formats of the presets not chosen are shown greyed.
        if (form.RadioBoxPresetDefault->Checked() || form.RadioBoxPresetNative->Checked()) {
            FillVideoFormatList(form, form.ComboBoxVideoFormatMPEG2, fkMPEG2);
            form.ComboBoxVideoFormatMPEG2->SetTag(1);
            form.ComboBoxVideoFormatMPEG2->SetEnabled(false);
        }
        if (form.RadioBoxPresetDefault->Checked() || form.RadioBoxPresetMPEG2->Checked()) {
            FillVideoFormatList(form, form.ComboBoxVideoFormatNative, fkNative);
            form.ComboBoxVideoFormatNative->SetTag(1);
            form.ComboBoxVideoFormatNative->SetEnabled(false);
        }
    }
}

void FillParameterList(TCapstowMainForm& form, TComboBox* list, const UnicodeString& text)
{
    WithoutClick(list, [&] {
        list->Clear();
        list->SetText(UnicodeString());
        for (const UnicodeString& line : Lines(text)) {
            list->Items()->Add(line);
        }
        if (list->Items()->Count() > 0) {
            list->SetTag(0);
            list->SetEnabled(true);
            form.CaptionKeys.erase(list);
        } else {
            list->SetTag(1);
            list->Items()->Add(Translated(form, u"ForEmptyComboBox", u"none"));
            list->SetItemIndex(0);
            list->SetEnabled(false);
            form.CaptionKeys[list] = u"ForEmptyComboBox";
        }
    });
    list->Invalidate();
}

void SelectListItem(TComboBox* list, int32_t index)
{
    WithoutClick(list, [&] {
        if (index >= 0 && index < list->Items()->Count()) {
            list->SetItemIndex(index);
        }
    });
}

void FillVideoFormatList(TCapstowMainForm& form, TComboBox* list, int32_t preset)
{
    UnicodeString text;
    int32_t defaultIndex = -1;
    form.Parameters()->GetVideoFormatNames(preset, text, defaultIndex);
    FillParameterList(form, list, text);
    if (preset == fkMPEG2 && text.Trim().IsEmpty()) {
        form.RadioBoxPresetMPEG2->SetTag(1);
        form.RadioBoxPresetMPEG2->SetEnabled(false);
    }
    if (defaultIndex >= 0 && defaultIndex < list->Items()->Count()) {
        SelectListItem(list, defaultIndex);
    }
}

void OnParameterSelected(TCapstowMainForm& form, ParametersType type, int32_t index)
{
    if (type == ptFormatKind) {
        CheckPresetRadio(form, index, false);
    }
    if (TComboBox* list = ListOf(form, type)) {
        SelectListItem(list, index);
    }
    if (type == ptSampleRate && form.Parameters()->InSampleRateCheck) {
        QivRegistry program(HKEY_CURRENT_USER, CapstowRegistryKey);
        if (!program.ReadBool(u"DoNotShowChangeSampleRate", false) && !form.SampleRateNoticeSuppressed) {
            tagTQivMsgDlgParams params;
            params.ShowCheckBox = true;
            ShowMessageDlgEx(
                Translated(form, u"InformationString_ChangeSampleRate",
                           u"Your device does not support this sample rate. Sample rate has been "
                           u"changed automatically."),
                kMessageKindInformation, MsgDlgBit(qmbOK), &params);
            if (params.CheckBoxChecked) {
                program.WriteBool(u"DoNotShowChangeSampleRate", true);
            }
        }
        form.LabelAudioFormat->SetCaption(form.Parameters()->GetAudioFormatDescription());
    }
}

namespace {

void UsePresetList(TCapstowMainForm& form, int32_t preset)
{
    // The recommended preset has no list: the engine's default entry is captured.
    if (preset == fkNative) {
        form.TypeToControl[ptVideoFormat] = form.ComboBoxVideoFormatNative;
    } else if (preset == fkMPEG2) {
        form.TypeToControl[ptVideoFormat] = form.ComboBoxVideoFormatMPEG2;
    } else {
        form.TypeToControl.erase(ptVideoFormat);
    }
}

void PresetRadioClick(TCapstowMainForm& form, TRadioButton* box)
{
    int32_t preset = -1;
    for (int32_t kind : {fkRecommended, fkNative, fkMPEG2}) {
        if (PresetRadio(form, kind) == box) {
            preset = kind;
        }
    }
    if (preset < 0 || !box->Checked() || form.Parameters()->GetValue(ptFormatKind) == preset) {
        return;
    }
    // The chosen preset's list takes the video formats the engine reports for the kind, and a
    // choice in it goes to the engine; the lists of the other presets are greyed.
    UsePresetList(form, preset);
    SetCaptureParameter(form, ptFormatKind, preset);
}

} // namespace

void CheckPresetRadio(TCapstowMainForm& form, int32_t preset, bool withClick)
{
    TRadioButton* box = PresetRadio(form, preset);
    if (!box) {
        return;
    }
    UsePresetList(form, preset);
    if (withClick) {
        box->SetChecked(true);
        return;
    }
    TNotifyEvent saved = std::move(box->OnClick);
    box->OnClick = nullptr;
    box->SetChecked(true);
    box->OnClick = std::move(saved);
}

void cbCaptureParameterClick(TCapstowMainForm& form, TObject* sender)
{
    if (auto* preset = dynamic_cast<TRadioButton*>(sender)) {
        PresetRadioClick(form, preset);
        return;
    }
    auto* list = dynamic_cast<TComboBox*>(sender);
    if (!list) {
        return;
    }
    // The shared audio list stands for the bitrate and then the sample size. The map is copied:
    // a choice may change the video format's entry.
    const std::map<int32_t, TControl*> map = form.TypeToControl;
    for (const auto& [type, control] : map) {
        if (control != list) {
            continue;
        }
        Application->ProcessMessages();
        form.SampleRateNoticeSuppressed = type != ptSampleRate;
        SetCaptureParameter(form, ParametersType(type), list->ItemIndex());
        Application->ProcessMessages();
    }
}

void SetCaptureParameter(TCapstowMainForm& form, ParametersType type, int32_t value)
{
    Log(u"Set parameter.");
    Log(u"\ttype: " + IntToStr(int32_t(type)));
    Log(u"\tnumber: " + IntToStr(value));
    VideoCaptureParameters* engine = form.Parameters();
    engine->ChangeParameter(type, value);
    form.LabelVideoFormat->SetCaption(engine->GetVideoFormatName());
    form.LabelAudioFormat->SetCaption(engine->GetAudioFormatDescription());
    form.UpdateDiskNote();
}

void TimerDeviceErrorTimer(TCapstowMainForm& form)
{
    form.TimerDeviceError->SetEnabled(false);
    int32_t code = 0;
    UnicodeString text;
    form.StoredDeviceError(code, text);
    if (code == 0) {
        return;
    }
    Log(u"[ERROR] DXCaptureError:" + text + u" ErrorId: " + IntToStr(code));
    if (form.Capturing) {
        Log(u"TimerDeviceErrorTimer - StopCapture()");
        // A lost device often fails to stop as well; the error is still reported below.
        try {
            StopCapture(form);
        } catch (...) {
            Log(u"[ERROR] TimerDeviceErrorTimer - StopCapture() failed.");
        }
    }
    if (code == -3 || code == -4) {
        ShowErrorMessage(form,
                         code == -3
                             ? Translated(form, u"ErrorStringIsNotResponding", DeviceNotRespondingText)
                             : Translated(form, u"ErrorStringUnsyncVideoAudio",
                                          u"Video and audio data fall out of sync. The capturing cannot "
                                          u"be performed."),
                         code, true);
        form.DeviceName = UnicodeString();
        form.DeviceTypeName = UnicodeString();
        form.UpdateCaption();
        RefreshDevices(form);
        return;
    }
    ShowErrorMessage(form, text, code, true);
}

UnicodeString SupportReport(TCapstowMainForm& form, const UnicodeString& text)
{
    VideoCaptureParameters* engine = form.Parameters();
    UnicodeString report = u"Error: " + text + u"\n\n";
    report += u"OS: " + GetWindowsVersionName() + u"\n";
    report += u"Device: " + engine->GetDeviceTypeName() + u" - " + form.DeviceName + u"\n";
    // Without a chosen format the engine raises; the report then says nothing of it.
    const auto safely = [](auto&& read) {
        try {
            return read();
        } catch (...) {
            return UnicodeString();
        }
    };
    report += u"Video format: " + safely([&] { return engine->GetVideoFormatName(); }) + u"\n";
    report += u"Audio format: " + safely([&] { return engine->GetAudioFormatDescription(); }) + u"\n";
    try {
        UnicodeString native;
        int32_t defaultIndex = -1;
        engine->GetVideoFormatNames(fkNative, native, defaultIndex);
        if (!native.IsEmpty()) {
            report +=
                u"Native formats:\n" + native + u"\nDefault format:" + IntToStr(defaultIndex + 1) + u"\n";
        }
    } catch (...) {
        // The report goes out without the list.
    }
    return report;
}

void ShowErrorMessage(TCapstowMainForm& form, const UnicodeString& text, int32_t errorId, bool offerSupport)
{
    TUsefulButtons buttons = ubOK;
    UnicodeString shown = text;
    if (errorId != 0) {
        buttons |= ubHelp;
        shown += u" ErrorId: " + IntToStr(errorId);
    }
    if (offerSupport) {
        buttons |= ubSendMail;
    }
    if (!XUQivUseful) {
        return;
    }
    const int pressed = XUQivUseful->ShowMessageDlg(shown, buttons);
    if (pressed == 1) {
        ShowErrorHelp(errorId);
    } else if (pressed == 2) {
        XUQivUseful->WriteToSupport(SupportReport(form, shown));
    }
}

void WarnUnsupportedDevice(TCapstowMainForm& form)
{
    if (form.DeviceName != u"Dazzle DVC130" && form.DeviceName != u"Dazzle DVC100") {
        return;
    }
    const int pressed =
        ShowMessageDlg(Translated(form, u"ErrorStringDoNotCorrectSupport",
                                  u"Some functions of this device are not correctly supported by "
                                  u"the program. Please, read help for additional information."),
                       kMessageKindWarning, MsgDlgBit(qmbOK) | MsgDlgBit(qmbHelp));
    if (pressed == kMessageResultHelp) {
        ShowGettingStarted(form);
    }
}

void ShowGettingStarted(TCapstowMainForm& form)
{
    const UnicodeString topic = u"/qiv-capstow/gettingstarted";
    if (QivHelp::GetHelpType() == 3) {
        UnicodeString code;
        const int language =
            LanguageData && LanguageData->LangDispatcher ? LanguageData->LangDispatcher->ActiveLanguage() : 1;
        switch (language) {
        case 3:
            code = u"de";
            break;
        case 4:
            code = u"fr";
            break;
        case 5:
            code = u"es";
            break;
        case 6:
            code = u"it";
            break;
        default:
            break;
        }
        if (QivHelp::ShowOnSite(form.Handle(), code, topic + u".aspx")) {
            return;
        }
    }
    QivHelp::Show(topic + u".htm");
}

void UpdateDiskNote(TCapstowMainForm& form)
{
    const UnicodeString path = form.EditFilePath->Text();
    if (path.IsEmpty()) {
        form.LabelDiskNote->SetCaption(UnicodeString());
        return;
    }
    // A drive is the mount point that holds the path.
    UnicodeString drive = ExtractFileDrive(path);
    if (drive.IsEmpty()) {
        drive = UnicodeString(Platform::MountPointOf(path.Std()));
    }
    if (drive.IsEmpty()) {
        form.LabelDiskNote->SetCaption(UnicodeString());
        return;
    }
    const int64_t free = XU_Useful::DiskFreeBytes(drive);
    UnicodeString note = Translated(form, u"LabelAboutDiskSpace", u"Disk space available on drive").Trim() +
                         u" " + drive + u" " + FormatByteSize(uint64_t(free > 0 ? free : 0));
    // Shown before the time estimate: the engine raises without a video format.
    form.LabelDiskNote->SetCaption(note);
    VideoCaptureParameters* engine = form.Parameters();
    if (engine && engine->GetSelectedDeviceIndex() >= 0) {
        const int32_t bytesPerSecond = engine->GetGeneralBitrate() / 8;
        if (bytesPerSecond != 0) {
            note += u" (~" + XU_Useful::MillisecondsToTimeText(double(free) / bytesPerSecond * 1000.0) + u")";
            form.LabelDiskNote->SetCaption(note);
        }
    }
}

} // namespace CapstowCapture
