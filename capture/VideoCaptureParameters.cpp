/*
 * Keeps the capture choices in a map whose Dependents lists form a graph, and carries each change
 * through it. ChangeParameter calls Select, which applies the value, stores it and refreshes the
 * dependents; Refresh refills a list and calls Select again with the preferred index, so the two
 * recurse until nothing further depends on the choice. Flags examined after that walk decide
 * whether the device settings are pushed and preview is started. Initialize has to supply the
 * control before choices are made, and it starts the first refresh.
 */
#include "capture/VideoCaptureParameters.h"

#include "capture/VideoCaptureParametersSupport.h"

#include "foundation/FileHelpers.h"

namespace Qiv_VideoCapture {

using namespace ParametersSupport;

VideoCaptureParameters::VideoCaptureParameters()
{
    // Gives every type an entry up front, so the enumerators must stay contiguous from ptDevice to
    // ptChannels.
    for (int32_t t = ptDevice; t <= ptChannels; ++t) {
        Parameters[ParametersType(t)] = VideoCaptureParameter();
    }
    // The graph must stay free of cycles: Refresh clears a value before selecting again, so
    // Select's test for an unchanged value would not end a loop.
    Parameters[ptDevice].Dependents = {ptVideoInput, ptVideoStandard, ptVideoFormat, ptAudioInput,
                                       ptAudioFormat};
    Parameters[ptVideoStandard].Dependents = {ptVideoFormat};
    Parameters[ptFormatKind].Dependents = {ptVideoFormat, ptAudioFormat};
    Parameters[ptVideoFormat].Dependents = {ptAudioInput, ptAudioFormat};
    Parameters[ptAudioInput].Dependents = {ptAudioSource, ptAudioFormat};
    // The sample rate is missing here because it hangs on the bitrate. A new audio format thus
    // refreshes sample size, channels and bitrate, and the bitrate's own selection then refreshes
    // the sample rate.
    Parameters[ptAudioFormat].Dependents = {ptSampleSize, ptChannels, ptAudioBitrate};
    Parameters[ptAudioBitrate].Dependents = {ptSampleRate};
    ReselectAudioInput = true;
    DVControl = std::make_unique<VideoCaptureDVControl>();
    ResetParameters();
    StandardCheckTimer = std::make_unique<TTimer>(nullptr);
    StandardCheckTimer->SetEnabled(false);
    StandardCheckTimer->SetInterval(2000);
    StandardCheckTimer->SetOnTimer([this](TObject*) { CheckVideoDeviceStandard(); });
    SampleRateCheckTimer = std::make_unique<TTimer>(nullptr);
    SampleRateCheckTimer->SetEnabled(false);
    SampleRateCheckTimer->SetInterval(200);
    SampleRateCheckTimer->SetOnTimer([this](TObject*) { CheckSampleRate(); });
    DeinterlaceMode = 0;
    DoNotSyncAudio = false;
    ResampleAudio = false;
}

VideoCaptureParameters::~VideoCaptureParameters()
{
    AudioSettings = nullptr;
    AVInput = nullptr;
    AudioInputs.clear();
    VideoFormats.clear();
    DeviceFormats.clear();
    AudioFormats.clear();
    FormatChoiceMemory.clear();
    DVControl.reset();
    // OnError holds a pointer to this object, so the thread is told to end and waited for before
    // the object goes away.
    if (ErrorThread) {
        ErrorThread->Terminate();
        ErrorThread->WaitFor();
        ErrorThread.reset();
    }
    StandardCheckTimer.reset();
    SampleRateCheckTimer.reset();
    ProfileList.reset();
    Parameters.clear();
}

void VideoCaptureParameters::Initialize(TCVideoDxCapture4* control, const UnicodeString& profilesPath)
{
    Control = control;
    if (!Control) {
        return;
    }
    if (REZOVUZI::FileExists(profilesPath) == 1) {
        ProfileList = std::make_unique<PX3::AVProfileList>();
        ProfileList->LoadFromFile(profilesPath, 0);
        Log(u"Profile format count: " + IntToStr(ProfileList->GetCount()));
    } else {
        Log(u"Profile does not exist.");
    }
    // The old thread was created for the previous control, so it has to finish before one for the
    // new control replaces it.
    if (ErrorThread) {
        ErrorThread->Terminate();
        ErrorThread->WaitFor();
        ErrorThread.reset();
    }
    ErrorThread = std::make_unique<TCaptureExecuteThread>(true, Control);
    ErrorThread->OnError = [this] { OnCaptureThreadError(); };
    RefreshFlagged();
}

// Passes the thread's error to the owner and returns the owner's answer; without an error or a
// callback the result is 0.
int32_t VideoCaptureParameters::OnCaptureThreadError()
{
    if (ErrorThread && ErrorThread->ErrorCode != 0 && OnCaptureError) {
        return OnCaptureError(ErrorThread->ErrorCode, ErrorThread->ErrorText);
    }
    return 0;
}

void VideoCaptureParameters::ChangeParameter(ParametersType type, int32_t value)
{
    SettingsChanged = false;
    RestartPreview = false;
    // A copy of the whole map, since the cascade started by Select can alter many entries besides
    // the one asked for.
    const auto saved = Parameters;
    Select(type, value);
    if (SettingsChanged) {
        try {
            ApplyDeviceSettings();
        } catch (...) {
            // The device kept its settings: so does the model, or it would show choices that
            // are not in effect.
            RestoreDeviceValues(saved);
            throw;
        }
    }
    // ApplyDeviceSettings brings back a preview that was running, so this covers the case where
    // preview is still off and the walk asked for it.
    if (!IsPreview() && RestartPreview) {
        StartPreview();
    }
}

// Copies back the three values of each entry, leaving its dependents and refresh flag alone, and
// then rewrites the control's pending input, standard and audio settings. The rewrite stops at the
// first exception.
void VideoCaptureParameters::RestoreDeviceValues(const std::map<ParametersType, VideoCaptureParameter>& saved)
{
    for (const auto& [type, parameter] : saved) {
        auto it = Parameters.find(type);
        if (it != Parameters.end()) {
            it->second.Value = parameter.Value;
            it->second.AppliedValue = parameter.AppliedValue;
            it->second.PreferredValue = parameter.PreferredValue;
        }
    }
    SettingsChanged = false;
    if (!Control) {
        return;
    }
    // Best effort: the refusal that led here is what the owner must see, not a failure of
    // putting the pending values back.
    try {
        Control->set_deviceInputNum(Control->deviceSelectedInput());
        if (AVInput) {
            OLE_CHECK(AVInput->put_videoStandardNum(
                ReadLong(AVInput.Get(), &IQivCoreCaptureAVInput::get_selectedVideoStandardNum)));
        }
        if (AudioSettings) {
            const int32_t source = ReadLong(AudioSettings.Get(), &IAudioCaptureSettings::get_srcSelectedNum);
            if (source >= 0) {
                AudioSettings->put_srcInputNum(source);
            }
            // The constructor's entry for every type is what lets at() succeed here. An applied
            // value of -1 means nothing was written, so it is skipped; a saved 48000 is written
            // again.
            const int32_t rate = saved.at(ptSampleRate).AppliedValue;
            if (rate > 0) {
                AudioSettings->put_sampleRate(rate);
            }
            const int32_t channels = saved.at(ptChannels).AppliedValue;
            if (channels > 0) {
                AudioSettings->put_channels(channels);
            }
        }
    } catch (...) {
    }
    // Stops checks that the abandoned change may have scheduled. This sits after the catch, so it
    // also runs when the rewrite failed.
    StandardCheckTimer->SetEnabled(false);
    SampleRateCheckTimer->SetEnabled(false);
}

void VideoCaptureParameters::Refresh(ParametersType type)
{
    switch (type) {
    case ptDevice:
        FillDevices();
        break;
    case ptVideoInput:
        FillVideoInputs();
        break;
    case ptVideoStandard:
        FillVideoStandards();
        break;
    case ptFormatKind:
        // The format kinds are a fixed set, so there is no list to refill and the current kind
        // stays selected without a callback.
        return;
    case ptAudioInput:
        FillAudioInputs();
        break;
    case ptAudioSource:
        FillAudioSources();
        break;
    case ptVideoFormat:
        FillVideoFormats();
        break;
    case ptAudioFormat:
        FillAudioFormats();
        break;
    case ptAudioBitrate:
        FillAudioBitrates();
        break;
    case ptSampleSize:
        FillSampleSizes();
        break;
    case ptSampleRate:
        FillSampleRates();
        break;
    case ptChannels:
        FillChannels();
        break;
    }
    int32_t pref = -1;
    auto it = Parameters.find(type);
    if (it != Parameters.end()) {
        // Read after the refill, so a preference set while filling the list counts.
        pref = it->second.PreferredValue;
        // With reselection off, the current audio input is kept and reported, and its dependents
        // are not refreshed from here.
        if (type == ptAudioInput && !ReselectAudioInput) {
            pref = it->second.Value;
        } else {
            // Clearing the value first makes Select apply the choice even if the index is the
            // same. Example: old value 0 and preference 0 may mean different entries in the old
            // and new lists; without the reset Select would return early.
            it->second.Value = -1;
            Select(type, pref);
        }
    }
    // Called after the nested refreshes, so the owner hears of dependents first, for instance the
    // sample rate before the bitrate it hangs on.
    if (OnParameterValue) {
        OnParameterValue(type, pref);
    }
}

void VideoCaptureParameters::RefreshDependents(ParametersType type)
{
    auto it = Parameters.find(type);
    if (it == Parameters.end()) {
        return;
    }
    // A copy: the cascade below never changes the graph, but keep the walk independent of it.
    const std::list<ParametersType> dependents = it->second.Dependents;
    for (ParametersType d : dependents) {
        Refresh(d);
    }
}

void VideoCaptureParameters::Select(ParametersType type, int32_t value)
{
    if (Parameters.find(type) == Parameters.end()) {
        return;
    }
    if (type == ptDevice) {
        // Clears all earlier selections, so choosing the same device again is not taken as
        // unchanged and applies it anew.
        ResetParameters();
    }
    if (value == GetValue(type)) {
        return;
    }
    // The order matters: if applying throws, the value is not stored and no dependent is
    // refreshed. The value is stored before the refresh so that the dependents see the new
    // selection.
    if (DoSetParameter(type, value)) {
        SetValue(type, value);
        RefreshDependents(type);
    }
}

bool VideoCaptureParameters::DoSetParameter(ParametersType type, int32_t value)
{
    if (value == -1) {
        return false;
    }
    switch (type) {
    case ptDevice:
        DoSetDevice(value);
        break;
    case ptVideoInput:
        DoSetVideoInput(value);
        break;
    case ptVideoStandard:
        DoSetVideoDeviceStandard(value);
        break;
    case ptFormatKind:
        DoSetFormatKind(value);
        break;
    case ptAudioInput:
        DoSetAudioInput(value);
        break;
    case ptAudioSource:
        DoSetAudioSource(value);
        break;
    case ptVideoFormat:
        DoSetVideoFormat(value);
        break;
    case ptAudioFormat:
        DoSetAudioFormat(value);
        break;
    case ptAudioBitrate:
        DoSetAudioBitrate(value);
        break;
    case ptSampleSize:
        DoSetSampleSize(value);
        break;
    case ptSampleRate:
        DoSetSampleRate(value);
        break;
    case ptChannels:
        DoSetChannels(value);
        break;
    }
    return true;
}

void VideoCaptureParameters::RefreshFlagged()
{
    for (int32_t t = ptDevice; t <= ptChannels; ++t) {
        auto it = Parameters.find(ParametersType(t));
        if (it != Parameters.end() && it->second.AutoRefresh) {
            Refresh(ParametersType(t));
        }
    }
}

// The pointer leads into the map, so it shows later changes to the entry; the owner must not keep
// it beyond this object's life.
const VideoCaptureParameter* VideoCaptureParameters::GetParameter(ParametersType type) const
{
    auto it = Parameters.find(type);
    return it == Parameters.end() ? nullptr : &it->second;
}

int32_t VideoCaptureParameters::GetValue(ParametersType type) const
{
    auto it = Parameters.find(type);
    return it == Parameters.end() ? -1 : it->second.Value;
}

int32_t VideoCaptureParameters::GetAppliedValue(ParametersType type) const
{
    auto it = Parameters.find(type);
    return it == Parameters.end() ? -1 : it->second.AppliedValue;
}

void VideoCaptureParameters::SetValue(ParametersType type, int32_t value)
{
    auto it = Parameters.find(type);
    if (it != Parameters.end()) {
        it->second.Value = value;
    }
}

void VideoCaptureParameters::SetAppliedValue(ParametersType type, int32_t value)
{
    auto it = Parameters.find(type);
    if (it != Parameters.end()) {
        it->second.AppliedValue = value;
    }
}

void VideoCaptureParameters::ResetAppliedValues()
{
    for (auto& entry : Parameters) {
        entry.second.AppliedValue = -1;
    }
}

// Leaves the applied values and the graph itself untouched. A preference of 0 makes the first
// entry of a refilled list the default, while -1 for the device means that none is picked
// automatically. The format kind gets its value directly, as Refresh does not select one.
void VideoCaptureParameters::ResetParameters()
{
    for (auto& entry : Parameters) {
        entry.second.PreferredValue = 0;
        entry.second.Value = -1;
        entry.second.AutoRefresh = false;
    }
    Parameters[ptFormatKind].Value = fkRecommended;
    Parameters[ptDevice].PreferredValue = -1;
    Parameters[ptDevice].AutoRefresh = true;
}

// Puts line breaks between names but not after the last: two names A and B become A, CR LF, B. An
// empty list still reaches the callback, as empty text.
void VideoCaptureParameters::Report(ParametersType type, const std::vector<UnicodeString>& names)
{
    UnicodeString text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) {
            text += u"\r\n";
        }
        text += names[i];
    }
    if (OnParameterList) {
        OnParameterList(type, text);
    }
}

} // namespace Qiv_VideoCapture
