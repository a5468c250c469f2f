#pragma once

// The capture engine: every choice a user makes before capturing (device, inputs, analog
// standard, output video and audio format and its settings) as a graph of parameters over the
// capture control. A choice is selected by index; selecting one applies it to the control and
// refreshes the choice lists that depend on it, depth first. The owner sees each list as lines of
// text and each selection as an index, through its three callbacks.
//
// Everything runs on the user-interface thread; work that starts, stops or reconfigures the
// control holds the engine lock. Refused operations raise the class library's Exception with a
// fixed English text and leave the refused choice's value as it was.
//
// The operations are split over the files VideoCaptureParameters.cpp (the graph),
// VideoCaptureDevices.cpp (devices, inputs, standards, audio inputs), VideoFormatChoices.cpp,
// AudioFormatChoices.cpp and VideoCaptureModes.cpp (applying formats and capture modes).

#include "capture/AVProfileList.h"
#include "capture/TCaptureExecuteThread.h"
#include "capture/VideoCaptureBase.h"
#include "capture/VideoCaptureDVControl.h"

#include "suite/QivDxGrab4/QivDxGrab4.h"
#include "suite/QivDxGrab4/TCVideoDxCapture4.h"
#include "suite/QivGrabAnalogIn/QivGrabAnalogIn.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/ExtCtrls.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Qiv_VideoCapture {

// The numbers are fixed: the owner passes them.
enum ParametersType : int32_t
{
    ptDevice = 0,
    ptVideoInput = 1,
    ptVideoStandard = 2,
    ptFormatKind = 3,
    ptAudioInput = 4,
    ptAudioSource = 5,
    ptVideoFormat = 6,
    ptAudioFormat = 7,
    ptAudioBitrate = 8,
    ptSampleSize = 9,
    ptSampleRate = 10,
    ptChannels = 11
};

// Values of ptFormatKind.
enum FormatKind : int32_t
{
    fkRecommended = 0,
    fkNative = 1,
    fkMPEG2 = 2
};

struct VideoCaptureParameter
{
    // The index to select after the list was refilled; -1 none.
    int32_t PreferredValue = 0;
    // The selected index; -1 nothing selected.
    int32_t Value = -1;
    // What was last written to the device for this type (an index, input number or rate).
    int32_t AppliedValue = -1;
    bool AutoRefresh = false;
    // Refreshed in this order after this type's value changed.
    std::list<ParametersType> Dependents;
};

// One entry of the output video format list: a device format captured as delivered
// (ProfileIndex -1) or an output profile paired with a device format.
struct VideoFormatParameter
{
    UnicodeString Name;
    int32_t ProfileIndex = -1;
    CodecParam Codec;
};

// A (text, value) choice of an audio setting.
using AudioChoice = std::pair<UnicodeString, int32_t>;

struct AudioFormatParameter
{
    UnicodeString Name;
    int32_t ProfileIndex = -1;
    std::vector<AudioChoice> Bitrates;
    std::vector<AudioChoice> SampleSizes;
    std::vector<AudioChoice> SampleRates;
    std::vector<AudioChoice> Channels;
};

// One row of the MPEG audio rate table: the sample rates a bitrate admits.
struct BitRateData
{
    int32_t Bitrate;
    int32_t Lowest;
    int32_t Highest;
};

class VideoCaptureParameters
{
public:
    VideoCaptureParameters();
    virtual ~VideoCaptureParameters();
    VideoCaptureParameters(const VideoCaptureParameters&) = delete;
    VideoCaptureParameters& operator=(const VideoCaptureParameters&) = delete;

    // ---- the graph (VideoCaptureParameters.cpp) ----
    virtual void Refresh(ParametersType type);
    virtual void RefreshDependents(ParametersType type);
    virtual void FillDevices();
    virtual void FillVideoInputs();
    virtual void FillVideoStandards();
    virtual void FillAudioInputs();
    virtual void FillAudioSources();
    virtual void FillVideoFormats();
    virtual void FillAudioFormats();
    virtual void FillAudioBitrates();
    virtual void FillSampleSizes();
    virtual void FillSampleRates();
    virtual void FillChannels();
    virtual void Select(ParametersType type, int32_t value);
    virtual void DoSetDevice(int32_t index);
    virtual void DoSetVideoInput(int32_t index);
    virtual void DoSetVideoDeviceStandard(int32_t index);
    virtual void DoSetAudioInput(int32_t index);
    virtual void DoSetAudioSource(int32_t index);
    virtual void DoSetVideoFormat(int32_t index);
    virtual void DoSetFormatKind(int32_t) {}
    virtual void DoSetAudioFormat(int32_t) {}
    virtual void DoSetAudioBitrate(int32_t) {}
    virtual void DoSetSampleSize(int32_t) {}
    virtual void DoSetSampleRate(int32_t index);
    virtual void DoSetChannels(int32_t index);
    // Stores the control (not owned); with one, loads the profiles (a missing file is only
    // logged), restarts the error thread and refreshes the flagged types: the device list.
    virtual void Initialize(TCVideoDxCapture4* control, const UnicodeString& profilesPath);

    // The owner's only way to change a choice. When the device refuses the settings the choice
    // implies, the model is put back on the values it had before (the device's), and the
    // refusal passes on.
    void ChangeParameter(ParametersType type, int32_t value);
    // False for value -1; otherwise runs the type's apply operation and answers true.
    bool DoSetParameter(ParametersType type, int32_t value);
    void RefreshFlagged();
    int32_t GetValue(ParametersType type) const;
    int32_t GetAppliedValue(ParametersType type) const;
    void SetValue(ParametersType type, int32_t value);
    void SetAppliedValue(ParametersType type, int32_t value);
    void ResetAppliedValues();
    void ResetParameters();
    int32_t GetSelectedDeviceIndex() const { return GetValue(ptDevice); }
    VideoCaptureDVControl* GetDVControl() const { return DVControl.get(); }
    void SetDeinterlaceMode(int32_t mode) { DeinterlaceMode = mode; }
    void SetDoNotSyncAudio(bool value) { DoNotSyncAudio = value; }
    void SetResampleAudio(bool value) { ResampleAudio = value; }
    int32_t GetDeinterlaceMode() const { return DeinterlaceMode; }
    bool GetDoNotSyncAudio() const { return DoNotSyncAudio; }
    bool GetResampleAudio() const { return ResampleAudio; }

    // ---- devices, inputs, standards, audio inputs (VideoCaptureDevices.cpp) ----
    void ChooseVideoStandard(const std::vector<UnicodeString>& names);
    void PreferAudioInput();
    // The 2000 ms check that keeps the analog standard in step with the device.
    void CheckVideoDeviceStandard();
    // The same comparison after the device's own settings pages were shown.
    void SyncVideoStandard();
    int32_t GetDeviceType() const;
    UnicodeString GetDeviceTypeName() const;
    // The words of a device name, as the audio-input score uses them.
    static std::vector<UnicodeString> DeviceNameWords(const UnicodeString& deviceName);

    // ---- video format choices (VideoFormatChoices.cpp) ----
    void BuildVideoFormatList(int32_t kind, std::vector<VideoFormatParameter>& list, int32_t& defaultIndex);
    int32_t ChooseDefaultVideoFormat(int32_t kind, const std::vector<VideoFormatParameter>& list) const;
    static int32_t EstimateVideoBitrate(int32_t codecClass, int32_t height, int32_t width, int32_t frameRate);
    static UnicodeString FormatBitrate(int64_t bitsPerSecond);
    void GetVideoFormatNames(int32_t kind, UnicodeString& lines, int32_t& defaultIndex);
    UnicodeString GetVideoFormatName() const;
    UnicodeString GetFileExtension() const;

    // ---- audio format choices (AudioFormatChoices.cpp) ----
    bool GetChoiceValue(ParametersType type, int32_t index, int32_t& value) const;
    bool GetSelectedChoiceValue(ParametersType type, int32_t& value) const;
    static void SampleRateRange(int32_t bitrate, int32_t& lowest, int32_t& highest);
    // The 200 ms check that follows the device when it did not take a sample rate.
    void CheckSampleRate();
    UnicodeString GetAudioFormatDescription() const;
    // Bits per second of the selected video format and its sound.
    int32_t GetGeneralBitrate() const;

    // ---- applying and capture modes (VideoCaptureModes.cpp) ----
    void SetCaptureFileName(const UnicodeString& name);
    void SetParameters();
    // False when the control already is in the mode, or did not reach it in time (the control
    // then stays as it got); true after a switch.
    bool ChangeCaptureMode(int32_t mode);
    void StartCapture();
    void StopCapture();
    void StartPreview();
    void StopPreview();
    bool IsPreview() const;
    bool IsCapture() const;
    void ApplyDeviceSettings();
    bool IsMute();
    bool SetMute(bool mute);
    int32_t CaptureDroppedFrames();
    // Bytes written so far; -1 when the control does not tell.
    int64_t GetCaptureFileSize();

    // The owner's callbacks; each may be empty.
    std::function<void(ParametersType type, const UnicodeString& text)> OnParameterList;
    std::function<void(ParametersType type, int32_t value)> OnParameterValue;
    std::function<int32_t(int32_t code, const UnicodeString& text)> OnCaptureError;

    // Read by the owner: true while the sample-rate check reports its change.
    bool InSampleRateCheck = false;

    // For the owner and tests: the lists as they stand.
    const std::vector<CaptureDevice>& GetDevices() const { return Devices; }
    const std::vector<VideoFormatParameter>& GetVideoFormats() const { return VideoFormats; }
    const std::vector<AudioFormatParameter>& GetAudioFormats() const { return AudioFormats; }
    const std::vector<std::pair<UnicodeString, int32_t>>& GetAudioInputs() const { return AudioInputs; }
    const VideoCaptureParameter* GetParameter(ParametersType type) const;
    PX3::AVProfileList* GetProfileList() const { return ProfileList.get(); }
    int32_t GetDVKind() const { return DVKind; }
    bool StandardCheckPending() const { return StandardCheckTimer->Enabled(); }
    bool SampleRateCheckPending() const { return SampleRateCheckTimer->Enabled(); }
    bool IsDVPlayStarted() const { return DVPlayStarted; }

protected:
    void Report(ParametersType type, const std::vector<UnicodeString>& names);
    void StartDevice();
    int32_t OnCaptureThreadError();
    const VideoFormatParameter* SelectedVideoFormat() const;
    const AudioFormatParameter* SelectedAudioFormat() const;
    AudioFormatParameter* SelectedAudioFormat();
    void PreferSampleRate();
    // Puts the model and the control's pending settings back on what the device has.
    void RestoreDeviceValues(const std::map<ParametersType, VideoCaptureParameter>& saved);

    std::map<ParametersType, VideoCaptureParameter> Parameters;
    TCVideoDxCapture4* Control = nullptr;
    std::unique_ptr<PX3::AVProfileList> ProfileList;
    std::unique_ptr<TTimer> StandardCheckTimer;
    std::unique_ptr<TTimer> SampleRateCheckTimer;
    std::unique_ptr<TCaptureExecuteThread> ErrorThread;
    Com::ComPtr<IAudioCaptureSettings> AudioSettings;
    bool ReselectAudioInput = true;
    Com::ComPtr<IQivCoreCaptureAVInput> AVInput;
    int32_t DeinterlaceMode = 0;
    bool DoNotSyncAudio = false;
    bool ResampleAudio = false;
    std::unique_ptr<VideoCaptureDVControl> DVControl;
    bool DVPlayStarted = false;
    int32_t DVKind = -1;
    std::vector<CaptureDevice> Devices;
    std::vector<std::pair<UnicodeString, int32_t>> AudioInputs;
    std::vector<VideoFormatParameter> VideoFormats;
    std::vector<CodecParam> DeviceFormats;
    std::vector<AudioFormatParameter> AudioFormats;
    std::map<int32_t, int32_t> FormatChoiceMemory;
    bool SettingsChanged = false;
    bool RestartPreview = false;
};

} // namespace Qiv_VideoCapture
