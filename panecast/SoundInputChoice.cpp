/*
 * Picks the sound device and input to record from and fills the settings dialog's two lists with
 * what the grabber offers. The grabber is reached through a small interface, so the choice itself
 * works on plain lists of names. A stored device name that is still present wins; otherwise a
 * stereo mix is looked for, among the devices on newer systems and among each device's inputs on
 * older ones. Inputs are those of the device selected on the grabber, so a device is always
 * selected before its inputs are read.
 */
#include "panecast/SoundInputChoice.h"

#include "panecast/DataModuleQIVPCCommon.h"
#include "panecast/Formqivpcsettings.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TFormQIVPCMainRecording.h"

#include "components/grabber/Snapwell.h"
#include "platform/com/ComBstr.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinVersion.h"

#include <vector>

namespace {

// Passes the interface's calls on to the grabber. With a null grabber it reports no devices and no
// inputs, gives empty names and ignores a selection, so callers need no test of their own. It
// takes no reference, so the grabber must outlive it.
class TGrabberSoundInputs final : public IPanecastSoundInputs
{
public:
    explicit TGrabberSoundInputs(ISnapwell3* grabber) : grabber_(grabber) {}
    int DevicesCount() override { return Count(&ISnapwell3::get_DevicesCount); }
    UnicodeString DeviceName(int index) override { return Name(&ISnapwell3::DeviceName, index); }
    void SelectDevice(int index) override
    {
        if (grabber_ != nullptr) {
            grabber_->put_SelectDevice(index);
        }
    }
    int SourcesCount() override { return Count(&ISnapwell3::get_SourcesCount); }
    UnicodeString SourceName(int index) override { return Name(&ISnapwell3::SourceName, index); }

private:
    // Takes the getter as a member pointer so that both counts share one treatment of a null
    // grabber and a failed call: each gives 0.
    int Count(HRESULT (STDMETHODCALLTYPE ISnapwell3::*get)(LONG*))
    {
        LONG count = 0;
        return grabber_ != nullptr && SUCCEEDED((grabber_->*get)(&count)) ? static_cast<int>(count) : 0;
    }
    UnicodeString Name(HRESULT (STDMETHODCALLTYPE ISnapwell3::*get)(LONG, BSTR*), int index)
    {
        Com::Bstr name;
        if (grabber_ == nullptr || FAILED((grabber_->*get)(index, name.Out()))) {
            return {};
        }
        return UnicodeString(name.Get());
    }

    ISnapwell3* grabber_;
};

// Needs the exact name, unlike the search for the stereo mix. Of two equal names the first counts.
int IndexOf(const TSettingsDialogList& list, const UnicodeString& name)
{
    for (int i = 0; i < list.Count(); ++i) {
        if (list.Items[i] == name) {
            return i;
        }
    }
    return -1;
}

// The first item that contains the text (case-sensitive), -1 when none does.
int FirstContaining(const std::vector<UnicodeString>& items, const UnicodeString& text)
{
    for (size_t i = 0; i < items.size(); ++i) {
        // Pos counts from 1 and gives 0 when the text is absent, so a match at the very start is
        // 1.
        if (items[i].Pos(text) > 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The translated name first; when it matches nothing and differs from the English one, that.
int FindStereoMix(const std::vector<UnicodeString>& items, const UnicodeString& preferred)
{
    const int found = FirstContaining(items, preferred);
    // When the preferred name is the English one, a second search would only repeat the first.
    if (found >= 0 || preferred == StereoMixName) {
        return found;
    }
    return FirstContaining(items, StereoMixName);
}

void SelectDevice(IPanecastSoundInputs& inputs, TSettingsDialogValues& dialog, int index)
{
    // An index outside the list becomes -1, for which RefreshSoundInputs selects nothing and
    // leaves the input list as it was.
    dialog.CcmbDevice.ItemIndex = index >= 0 && index < dialog.CcmbDevice.Count() ? index : -1;
    RefreshSoundInputs(inputs, dialog.CcmbDevice, dialog.CcmbInput);
}

} // namespace

std::unique_ptr<IPanecastSoundInputs> GrabberSoundInputs(ISnapwell3* grabber)
{
    return std::make_unique<TGrabberSoundInputs>(grabber);
}

void RefreshSoundInputs(IPanecastSoundInputs& inputs, const TSettingsDialogList& device,
                        TSettingsDialogList& input)
{
    if (device.ItemIndex < 0) {
        return;
    }
    // Must come before the count and the names below, which would otherwise describe the inputs of
    // the device selected before.
    inputs.SelectDevice(device.ItemIndex);
    input.Items.clear();
    input.Keys.clear();
    const int count = inputs.SourcesCount();
    for (int i = 0; i < count; ++i) {
        input.Items.push_back(inputs.SourceName(i));
    }
    // The first input is preselected; a caller that wants another one sets the index after this
    // call.
    input.ItemIndex = input.Items.empty() ? -1 : 0;
}

void ChooseSoundInput(IPanecastSoundInputs& inputs, const UnicodeString& preferred, DWORD majorVersion,
                      TSettings& settings, TSettingsDialogValues& dialog)
{
    dialog.CcmbDevice = TSettingsDialogList();
    // Indexes are worked out again from the stored names on each call, since a device's place in
    // the list may have changed.
    settings.AudioDeviceIndex = -1;
    const int devices = inputs.DevicesCount();
    if (devices <= 0) {
        // With nothing to record from, sound is switched off in the settings and in the dialog
        // alike, so the two agree.
        settings.GrabSound = 0;
        dialog.CchbGrabSound = false;
    } else {
        for (int i = 0; i < devices; ++i) {
            dialog.CcmbDevice.Items.push_back(inputs.DeviceName(i));
        }
        settings.AudioDeviceIndex = IndexOf(dialog.CcmbDevice, settings.AudioDevice);
    }
    // Ends the search when the stored device is present or there is no device at all. In the
    // second case the index is still -1.
    if (settings.AudioDeviceIndex >= 0 || dialog.CcmbDevice.Count() == 0) {
        SelectDevice(inputs, dialog, settings.AudioDeviceIndex);
        // A stored input that the device does not have gives -1.
        settings.AudioSourceIndex = IndexOf(dialog.CcmbInput, settings.AudioSource);
        return;
    }
    // Major version 6 is Windows Vista, the first with the newer sound system.
    if (majorVersion >= 6) {
        // The stereo mix is a capture device of its own.
        const int found = FindStereoMix(dialog.CcmbDevice.Items, preferred);
        // Without a stereo mix the first device is taken; the list is not empty at this point.
        settings.AudioDeviceIndex = found >= 0 ? found : 0;
        SelectDevice(inputs, dialog, settings.AudioDeviceIndex);
        settings.AudioSourceIndex = IndexOf(dialog.CcmbInput, settings.AudioSource);
        return;
    }
    // The stereo mix is an input of one of the devices.
    for (int device = 0; device < dialog.CcmbDevice.Count(); ++device) {
        // Each try really selects the device on the grabber, as its inputs can be listed in no
        // other way. The loop stops at the first match, so the right device stays selected. If the
        // second device has the mix as its third input, the indexes become 1 and 2.
        SelectDevice(inputs, dialog, device);
        const int found = FindStereoMix(dialog.CcmbInput.Items, preferred);
        if (found >= 0) {
            settings.AudioDeviceIndex = device;
            settings.AudioSourceIndex = found;
            // The refresh preselected input 0, so the one found has to be set over it.
            dialog.CcmbInput.ItemIndex = found;
            return;
        }
    }
    settings.AudioDeviceIndex = 0;
    // The loop left the last device selected on the grabber and its inputs in the dialog; this
    // brings both back to the first.
    SelectDevice(inputs, dialog, 0);
    settings.AudioSourceIndex = IndexOf(dialog.CcmbInput, settings.AudioSource);
}

void ChooseSoundInput(TFormQIVPCMain& form)
{
    const auto& hook = MainWindowHooks().SettingsDialog;
    IPanecastSettingsDialog* dialog = hook ? hook(form) : nullptr;
    if (dialog == nullptr || Settings == nullptr) {
        return;
    }
    ISnapwell3* grabber = nullptr;
    try {
        grabber = Grabber();
    } catch (...) {
        // A grabber that cannot be had is treated as one without devices, so the dialog still gets
        // its values, with sound off.
        grabber = nullptr;
    }
    OSVERSIONINFOW version{};
    // GetVersionExW fails unless the structure's size is filled in first.
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version)) {
        // An unknown version is treated as a newer system, where the stereo mix is looked for
        // among the devices.
        version.dwMajorVersion = 6;
    }
    auto inputs = GrabberSoundInputs(grabber);
    ChooseSoundInput(*inputs, GetTranslatedText(form.CsiLang, u"IDS_1", StereoMixName),
                     version.dwMajorVersion, *Settings, dialog->Values());
    // From now on a device chosen in the dialog selects it on the grabber and lists its inputs.
    if (auto* settingsDialog = dynamic_cast<TFormQIVPCSettings*>(dialog)) {
        // Captures nothing and asks for the grabber at each change, so the handler, which outlives
        // this function, holds no pointer that could go stale.
        settingsDialog->DeviceChanged = [](TSettingsDialogValues& values) {
            ISnapwell3* g = nullptr;
            try {
                g = Grabber();
            } catch (...) {
                g = nullptr;
            }
            auto current = GrabberSoundInputs(g);
            RefreshSoundInputs(*current, values.CcmbDevice, values.CcmbInput);
        };
    }
}
