#pragma once

// Capstow's main window at work: connecting to a capture device and showing the engine's
// parameter lists and selections, the engine's error channel and the window's error box
// (TCapstowMainFormDevices.cpp); starting and stopping the preview and the capture, the output
// file's name, the totals, the visible panel, the capturing notice and which controls are
// enabled in each state (TCapstowMainFormCapture.cpp).
//
// The window reaches these through CapstowMainFormHooks; InstallCapstowCaptureHooks sets the
// hooks the program uses. Every function runs on the user-interface thread and takes the window
// it works on.

#include "capstow/CapstowMainFormHooks.h"
#include "capture/VideoCaptureParameters.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/UnicodeString.h"

#include <cstdint>

class TCapstowMainForm;

namespace CapstowCapture {

// Translation ids and the English texts they stand for when the store has none.
UnicodeString Translated(TCapstowMainForm& form, const char16_t* id, const char16_t* english);

// ---- device connection and capture parameters ----
bool ConnectToDevice(TCapstowMainForm& form, int32_t index, bool showErrors);
void ShowDevicesOrConnect(TCapstowMainForm& form, bool connect, bool showErrors);
void RefreshDevices(TCapstowMainForm& form);
void OnDeviceTileSelected(TCapstowMainForm& form, int32_t index);
void OnParameterListChanged(TCapstowMainForm& form, Qiv_VideoCapture::ParametersType type,
                            const UnicodeString& text);
void OnParameterSelected(TCapstowMainForm& form, Qiv_VideoCapture::ParametersType type, int32_t index);
// The click of a parameter list, or of a preset box (which chooses the list of the video formats).
void cbCaptureParameterClick(TCapstowMainForm& form, TObject* sender);
void SetCaptureParameter(TCapstowMainForm& form, Qiv_VideoCapture::ParametersType type, int32_t value);
void FillParameterList(TCapstowMainForm& form, TComboBox* list, const UnicodeString& text);
void SelectListItem(TComboBox* list, int32_t index);
void FillVideoFormatList(TCapstowMainForm& form, TComboBox* list, int32_t preset);
void CheckPresetRadio(TCapstowMainForm& form, int32_t preset, bool withClick);
void TimerDeviceErrorTimer(TCapstowMainForm& form);
void ShowErrorMessage(TCapstowMainForm& form, const UnicodeString& text, int32_t errorId, bool offerSupport);
void WarnUnsupportedDevice(TCapstowMainForm& form);
void ShowGettingStarted(TCapstowMainForm& form);
// The support report of ShowErrorMessage's Send mail button.
UnicodeString SupportReport(TCapstowMainForm& form, const UnicodeString& text);
// The free space on the output path's drive, and the capture time it holds at the current
// bitrate; raises the engine's error when a device is selected without a video format.
void UpdateDiskNote(TCapstowMainForm& form);

// ---- preview and capture ----
void ButtonStartStopCaptureClick(TCapstowMainForm& form, TObject* sender);
// Raises on failure after restoring the idle state.
void StartCapture(TCapstowMainForm& form);
// Does nothing when no capture runs. The capturing state ends, and the file reaches the
// hand-back and the history, whatever failed on the way; the first failure passes on then.
void StopCapture(TCapstowMainForm& form);
// Raises on failure after restoring the idle state and showing the device list.
void GeneralStopCapture(TCapstowMainForm& form);
void DeviceStopCapture(TCapstowMainForm& form);
// Raises an error with a translated text when the start cannot go on.
void MakeCaptureFileName(TCapstowMainForm& form);
void StartDeviceCapture(TCapstowMainForm& form, bool applyParameters);
void StartCaptureMonitoring(TCapstowMainForm& form);
void FinishCaptureState(TCapstowMainForm& form);
// A file is counted once, however often it is handed in; 0 for a missing or counted file.
uint64_t AddFileToTotals(TCapstowMainForm& form, const UnicodeString& file);
void AddFilmToHistory(TCapstowMainForm& form, const UnicodeString& file);
void SetPreview(TCapstowMainForm& form, bool on);
void ShowPanel(TCapstowMainForm& form, int32_t kind);
void ShowCapturingMessage(TCapstowMainForm& form, const UnicodeString& text, bool show);
void SetCapturingPanels(TCapstowMainForm& form, bool capturing);
void EnableMainControls(TCapstowMainForm& form, bool enabled);
void EnableSettingsControls(TCapstowMainForm& form, bool enabled);
void EnableControl(TCapstowMainForm& form, TControl* control, bool enabled);
int64_t GetCurrentFileSize(TCapstowMainForm& form);

} // namespace CapstowCapture

// Sets the hooks of device connection, preview and capture; the other hooks stay as they are.
void InstallCapstowCaptureHooks(CapstowMainFormHooks& hooks);
