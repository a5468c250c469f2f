// The device side of the capture parameters: the device list, video inputs, analog standards,
// audio inputs and sources, and the device-type queries.

#include "capture/VideoCaptureControl.h"
#include "capture/VideoCaptureParameters.h"
#include "capture/VideoCaptureParametersSupport.h"

#include "platform/com/OleAuto.h"

namespace Qiv_VideoCapture {

using namespace ParametersSupport;

namespace {

constexpr int32_t MaxAudioInputs = 20;

VARIANT BoolVariant(bool value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

} // namespace

void VideoCaptureParameters::FillDevices()
{
    Devices.clear();
    std::vector<UnicodeString> names;
    if (Control) {
        RefreshDeviceList(Control, Devices);
    }
    for (const CaptureDevice& device : Devices) {
        names.push_back(device.Name);
    }
    Report(ptDevice, names);
}

void VideoCaptureParameters::StartDevice()
{
    {
        CaptureWaitHolder hold(EngineLock());
        Control->StartDevice();
        WaitWhileBusy(Control, LongWait);
    }
    ResetAppliedValues();
}

void VideoCaptureParameters::DoSetDevice(int32_t index)
{
    if (!Control) {
        return;
    }
    if (index >= 0 && index < Control->deviceCount()) {
        if (Control->deviceStarted()) {
            CaptureWaitHolder hold(EngineLock());
            Control->StopDevice();
            WaitWhileBusy(Control, LongWait);
        }
        Control->set_deviceNum(index);
        StartDevice();
    }
    DeviceFormats.clear();
    AVInput = nullptr;
    DVControl->SetCaptureControl(Control);
    const int32_t type = GetDeviceType();
    if (type == QivDeviceAVInput) {
        Com::ComPtr<IUnknown> object = Control->GetControlInterface(QivControlAVInput);
        AVInput = object ? object.As<IQivCoreCaptureAVInput>() : nullptr;
        if (!AVInput) {
            throw Exception(u"QivGrabAnalogIn is not registered!");
        }
    }
    const bool deinterlace = DeinterlaceMode == 1 || (DeinterlaceMode == 0 && type == QivDeviceAVInput);
    Control->SetAdditionalParam(u"UseDeinterlace", BoolVariant(deinterlace));
    if (type == QivDeviceAVInput || type == QivDeviceWebCam) {
        if (DoNotSyncAudio) {
            Control->SetAdditionalParam(u"DoNotSyncAudio", BoolVariant(true));
        }
        if (ResampleAudio) {
            Control->SetAdditionalParam(u"ResampleAudio", BoolVariant(true));
        }
    }
}

void VideoCaptureParameters::FillVideoInputs()
{
    std::vector<UnicodeString> names;
    if (Control) {
        const int32_t count = Control->deviceInputCount();
        for (int32_t i = 0; i < count; ++i) {
            Control->set_deviceInputNum(i);
            names.push_back(Control->deviceInputName());
        }
        if (count > 0) {
            Control->set_deviceInputNum(Control->deviceSelectedInput());
        }
    }
    Report(ptVideoInput, names);
}

void VideoCaptureParameters::DoSetVideoInput(int32_t index)
{
    if (!Control) {
        return;
    }
    if (GetSelectedDeviceIndex() < 0) {
        throw Exception(u"Couldn't set video device input. Please select device.");
    }
    if (GetDeviceType() == QivDeviceAVInput && index != GetAppliedValue(ptVideoInput)) {
        Control->set_deviceInputNum(index);
        SettingsChanged = true;
        SetAppliedValue(ptVideoInput, index);
        StandardCheckTimer->SetEnabled(true);
    }
}

void VideoCaptureParameters::FillVideoStandards()
{
    std::vector<UnicodeString> names;
    if (Control && GetSelectedDeviceIndex() >= 0 && AVInput) {
        const int32_t count = ReadLong(AVInput.Get(), &IQivCoreCaptureAVInput::get_videoStandardCount);
        for (int32_t i = 0; i < count; ++i) {
            OLE_CHECK(AVInput->put_videoStandardNum(i));
            names.push_back(ReadText(AVInput.Get(), &IQivCoreCaptureAVInput::get_videoStandardName));
        }
        OLE_CHECK(AVInput->put_videoStandardNum(
            ReadLong(AVInput.Get(), &IQivCoreCaptureAVInput::get_selectedVideoStandardNum)));
        ChooseVideoStandard(names);
    }
    Report(ptVideoStandard, names);
}

void VideoCaptureParameters::ChooseVideoStandard(const std::vector<UnicodeString>& names)
{
    const UnicodeString wanted = GetVideoStandardName();
    Log(u"GetVideoStandardName() return: " + wanted);
    int32_t found = -1;
    int32_t partial = -1;
    if (!wanted.IsEmpty()) {
        const std::u16string lowerWanted = LowerCase(wanted).c_str();
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == wanted) {
                found = int32_t(i);
                break;
            }
            if (partial < 0) {
                const std::u16string name = LowerCase(names[i]).c_str();
                const size_t bar = name.find(u'_');
                const std::u16string head =
                    bar == std::u16string::npos ? std::u16string() : name.substr(0, bar + 1);
                if (!head.empty() && lowerWanted.find(head) != std::u16string::npos) {
                    partial = int32_t(i);
                }
            }
        }
    }
    int32_t& preferred = Parameters[ptVideoStandard].PreferredValue;
    if (found >= 0) {
        Log(u"Found standard. Number: " + IntToStr(found));
        preferred = found;
    } else if (partial >= 0) {
        preferred = partial;
    } else {
        const int32_t selected =
            AVInput ? ReadLong(AVInput.Get(), &IQivCoreCaptureAVInput::get_selectedVideoStandardNum) : 0;
        const int32_t count =
            AVInput ? ReadLong(AVInput.Get(), &IQivCoreCaptureAVInput::get_videoStandardCount) : 0;
        preferred = selected < count ? selected : 0;
    }
}

void VideoCaptureParameters::DoSetVideoDeviceStandard(int32_t index)
{
    if (!Control) {
        return;
    }
    Log(u"DoSetVideoDeviceStandard. Number: " + IntToStr(index));
    if (GetSelectedDeviceIndex() < 0) {
        throw Exception(u"Couldn't set video standard. Please select device.");
    }
    if (GetDeviceType() != QivDeviceAVInput) {
        return;
    }
    if (!AVInput) {
        throw Exception(u"Couldn't set video device standard. IQivCoreCaptureAVInput is not found.");
    }
    if (IsCapture()) {
        throw Exception(u"You do not change device settings. Please stop capture.");
    }
    DeviceFormats.clear();
    SetAppliedValue(ptVideoFormat, -1);
    if (ReadLong(AVInput.Get(), &IQivCoreCaptureAVInput::get_selectedVideoStandardNum) == index) {
        OLE_CHECK(AVInput->put_videoStandardNum(index));
        SettingsChanged = true;
        return;
    }
    if (IsPreview()) {
        StopPreview();
        RestartPreview = true;
    }
    {
        CaptureWaitHolder hold(EngineLock());
        Control->StopDevice();
        WaitWhileBusy(Control, LongWait);
        OLE_CHECK(AVInput->put_videoStandardNum(index));
        Control->set_deviceOutputNum(0);
        Control->set_deviceInputNum(Control->deviceInputNum());
        if (AudioSettings) {
            OLE_CHECK(AudioSettings->put_devInputNum(
                ReadLong(AudioSettings.Get(), &IAudioCaptureSettings::get_devInputNum)));
        }
        Control->ApplyDeviceSettings();
        WaitWhileBusy(Control, LongWait);
    }
    StartDevice();
    StandardCheckTimer->SetEnabled(true);
}

void VideoCaptureParameters::CheckVideoDeviceStandard()
{
    StandardCheckTimer->SetEnabled(false);
    if (GetDeviceType() != QivDeviceAVInput || !AVInput || GetValue(ptVideoStandard) == -1) {
        return;
    }
    const int32_t device = ReadLong(AVInput.Get(), &IQivCoreCaptureAVInput::get_selectedVideoStandardNum);
    const int32_t model = GetValue(ptVideoStandard);
    Log(u"CheckVideoDeviceStandard. CurrentNumber: " + IntToStr(model) + u" SelectedNumber: " +
        IntToStr(device));
    if (model != device) {
        if (OnParameterValue) {
            OnParameterValue(ptVideoStandard, device);
        }
        ChangeParameter(ptVideoStandard, device);
    }
}

void VideoCaptureParameters::SyncVideoStandard()
{
    if (GetDeviceType() != QivDeviceAVInput || !AVInput || GetValue(ptVideoStandard) == -1) {
        return;
    }
    const int32_t device = ReadLong(AVInput.Get(), &IQivCoreCaptureAVInput::get_selectedVideoStandardNum);
    if (GetValue(ptVideoStandard) != device) {
        if (OnParameterValue) {
            OnParameterValue(ptVideoStandard, device);
        }
        ChangeParameter(ptVideoStandard, device);
    }
}

void VideoCaptureParameters::FillAudioInputs()
{
    const int32_t before = Parameters[ptAudioInput].PreferredValue;
    AudioInputs.clear();
    ReselectAudioInput = true;
    AudioSettings = nullptr;
    int32_t mode = 0;
    if (Control && GetSelectedDeviceIndex() >= 0) {
        AudioSettings = GetAudioCaptureDevice(Control);
        mode = Control->audioInputMode();
        if (AudioSettings &&
            (mode == 0 ||
             (mode == 2 && ReadLong(AudioSettings.Get(), &IAudioCaptureSettings::get_devSelectedNum) < 0))) {
            AudioSettings = nullptr;
        }
    }
    if (AudioSettings) {
        IAudioCaptureSettings* a = AudioSettings.Get();
        const int32_t count = ReadLong(a, &IAudioCaptureSettings::get_devInputCount);
        if (count >= 1 && count <= MaxAudioInputs) {
            const int32_t selected = ReadLong(a, &IAudioCaptureSettings::get_devSelectedNum);
            if (mode == 2) {
                OLE_CHECK(a->put_devInputNum(selected));
                AudioInputs.emplace_back(ReadText(a, &IAudioCaptureSettings::get_devInputName),
                                         ReadLong(a, &IAudioCaptureSettings::get_devInputNum));
            } else if (mode == 1) {
                for (int32_t i = 0; i < count; ++i) {
                    OLE_CHECK(a->put_devInputNum(i));
                    AudioInputs.emplace_back(ReadText(a, &IAudioCaptureSettings::get_devInputName),
                                             ReadLong(a, &IAudioCaptureSettings::get_devInputNum));
                }
                OLE_CHECK(a->put_devInputNum(selected));
            }
            PreferAudioInput();
            const int32_t preferred = Parameters[ptAudioInput].PreferredValue;
            const int32_t current = GetValue(ptAudioInput);
            if (mode == 1 && preferred == before && preferred >= 0 && current >= 0 && current != preferred) {
                ReselectAudioInput = false;
            }
        }
    }
    std::vector<UnicodeString> names;
    for (const auto& input : AudioInputs) {
        names.push_back(input.first);
    }
    Report(ptAudioInput, names);
}

std::vector<UnicodeString> VideoCaptureParameters::DeviceNameWords(const UnicodeString& deviceName)
{
    std::u16string text = LowerCase(deviceName).c_str();
    for (char16_t& c : text) {
        if (c == u'(' || c == u')' || c == u'-' || c == u'_' || c == u'.' || c == u',') {
            c = u' ';
        }
    }
    auto dropLeading = [](std::u16string& s) {
        const size_t first = s.find_first_not_of(u' ');
        s = first == std::u16string::npos ? std::u16string() : s.substr(first);
    };
    dropLeading(text);
    std::vector<UnicodeString> words;
    while (!text.empty()) {
        const size_t end = text.find_last_not_of(u' ');
        const std::u16string trimmed =
            end == std::u16string::npos ? std::u16string() : text.substr(0, end + 1);
        const size_t blank = trimmed.find(u' ');
        if (blank == std::u16string::npos) {
            words.emplace_back(text);
            break;
        }
        words.emplace_back(text.substr(0, blank));
        text = text.substr(blank + 1);
        dropLeading(text);
    }
    return words;
}

void VideoCaptureParameters::PreferAudioInput()
{
    int32_t& preferred = Parameters[ptAudioInput].PreferredValue;
    if (AudioInputs.empty()) {
        preferred = -1;
        return;
    }
    const std::vector<UnicodeString> words =
        DeviceNameWords(Control ? Control->deviceName() : UnicodeString());
    int32_t best = 0;
    int32_t bestScore = 0;
    for (size_t i = 0; i < AudioInputs.size(); ++i) {
        const std::u16string name = LowerCase(AudioInputs[i].first).c_str();
        int32_t score = 0;
        for (const UnicodeString& word : words) {
            if (name.find(word.c_str()) != std::u16string::npos) {
                ++score;
            }
        }
        if (score > bestScore) {
            bestScore = score;
            best = int32_t(i);
        }
    }
    preferred = best;
}

void VideoCaptureParameters::DoSetAudioInput(int32_t index)
{
    if (!AudioSettings || index < 0 || size_t(index) >= AudioInputs.size()) {
        return;
    }
    const int32_t number = AudioInputs[size_t(index)].second;
    const int32_t count = ReadLong(AudioSettings.Get(), &IAudioCaptureSettings::get_devInputCount);
    if (number < 0 || number >= count || number == GetAppliedValue(ptAudioInput)) {
        return;
    }
    OLE_CHECK(AudioSettings->put_devInputNum(number));
    if (IsPreview()) {
        StopPreview();
        RestartPreview = true;
    }
    {
        CaptureWaitHolder hold(EngineLock());
        Control->ApplyDeviceSettings();
        WaitWhileBusy(Control, LongWait);
    }
    SetAppliedValue(ptAudioInput, number);
}

void VideoCaptureParameters::FillAudioSources()
{
    std::vector<UnicodeString> names;
    const int32_t mode = Control ? Control->audioInputMode() : 0;
    IAudioCaptureSettings* a = AudioSettings.Get();
    const bool none = mode == 0 || !a || GetValue(ptAudioInput) < 0 ||
                      (mode == 2 && ReadLong(a, &IAudioCaptureSettings::get_devSelectedNum) < 0);
    if (!none) {
        const int32_t count = ReadLong(a, &IAudioCaptureSettings::get_srcInputCount);
        if (count < MaxAudioInputs) {
            for (int32_t i = 0; i < count; ++i) {
                OLE_CHECK(a->put_srcInputNum(i));
                names.push_back(ReadText(a, &IAudioCaptureSettings::get_srcInputName));
            }
        }
        const int32_t selected = ReadLong(a, &IAudioCaptureSettings::get_srcSelectedNum);
        // An input without source lines has no selected one to go back to.
        if (count > 0 && count < MaxAudioInputs && selected >= 0) {
            OLE_CHECK(a->put_srcInputNum(selected));
        }
        Parameters[ptAudioSource].PreferredValue = selected >= 0 && selected < count ? selected
                                                   : count > 0                       ? 0
                                                                                     : -1;
    }
    Report(ptAudioSource, names);
}

void VideoCaptureParameters::DoSetAudioSource(int32_t index)
{
    if (!AudioSettings || index < 0) {
        return;
    }
    if (index >= ReadLong(AudioSettings.Get(), &IAudioCaptureSettings::get_srcInputCount) ||
        index == GetAppliedValue(ptAudioSource)) {
        return;
    }
    OLE_CHECK(AudioSettings->put_srcInputNum(index));
    SettingsChanged = true;
    SetAppliedValue(ptAudioSource, index);
}

int32_t VideoCaptureParameters::GetDeviceType() const
{
    return Control ? Control->deviceType() : 0;
}

UnicodeString VideoCaptureParameters::GetDeviceTypeName() const
{
    if (!Control) {
        return u"UNKNOWN";
    }
    switch (GetDeviceType()) {
    case QivDeviceDV:
        return DVKind == 1 ? u"HDV Cam" : DVKind == 0 ? u"DV Cam" : u"DV/HDV Cam";
    case QivDeviceWebCam:
        return u"Web Cam";
    case QivDeviceAVInput:
        return u"AV In";
    default:
        return u"UNKNOWN";
    }
}

} // namespace Qiv_VideoCapture
