#pragma once

// The choice of the sound input the screen recorder records from: the settings dialog's device
// and input lists filled from the screen grabber, and the device and input used. The stored ones
// win while they still exist; otherwise the system's stereo-mix input, so that a first recording
// captures what the computer plays.

#include "panecast/TFormQIVPCMainModes.h"
#include "panecast/TSettings.h"

#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinTypes.h"

#include <memory>

class TFormQIVPCMain;
struct ISnapwell3;

// The grabber's sound capture devices and the inputs of the selected one.
class IPanecastSoundInputs
{
public:
    virtual ~IPanecastSoundInputs() = default;
    virtual int DevicesCount() = 0;
    virtual UnicodeString DeviceName(int Index) = 0;
    // The input list now belongs to that device.
    virtual void SelectDevice(int Index) = 0;
    virtual int SourcesCount() = 0;
    virtual UnicodeString SourceName(int Index) = 0;
};

// The lists of the screen grabber; a failed call counts as no device or input.
std::unique_ptr<IPanecastSoundInputs> GrabberSoundInputs(ISnapwell3* Grabber);

// The English name of the stereo-mix input, tried when the translated one matches nothing.
inline constexpr char16_t StereoMixName[] = u"Stereo Mix";

// The change of the device list: nothing without a selected device; otherwise that device is
// selected on the grabber and the input list refilled with its inputs, the first one selected.
void RefreshSoundInputs(IPanecastSoundInputs& Inputs, const TSettingsDialogList& Device,
                        TSettingsDialogList& Input);

// Fills the device list (and the inputs of the chosen device) and sets AudioDeviceIndex and
// AudioSourceIndex. Preferred is the translated stereo-mix name; MajorVersion the system's
// (6 and later list the stereo mix as a device of its own, older ones as an input of a device).
// Without a device sound recording is switched off (GrabSound 0, "Record sound" cleared).
void ChooseSoundInput(IPanecastSoundInputs& Inputs, const UnicodeString& Preferred, DWORD MajorVersion,
                      TSettings& Settings, TSettingsDialogValues& Dialog);

// The main window's choice at its first show, over the program's grabber and settings dialog;
// afterwards a device chosen in the dialog refreshes the inputs at once.
void ChooseSoundInput(TFormQIVPCMain& Form);
