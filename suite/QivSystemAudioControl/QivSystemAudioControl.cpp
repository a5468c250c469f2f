// The system audio control library over the mixer calls.

#include "suite/QivSystemAudioControl/QivSystemAudioControl.h"

#include "platform/win/WinMultimedia.h"

namespace {

// Holds one open mixer and the identities of its mute and volume controls. A null handle or an
// identity of 0 means "not there", and the methods that use a control test for both first. While
// no mixer is open, both identities are 0.
class SystemAudioLine final : public IQivSystemAudioControl
{
public:
    ~SystemAudioLine() { Close(); }

    // Lets an earlier line go before looking for the new one, so a failed call leaves the object
    // unbound, although LineType already reports the new kind. An unknown kind such as 7 maps to 0
    // and fails.
    BOOL STDMETHODCALLTYPE Initialize(HWND window, LONG lineType) override
    {
        Close();
        type_ = lineType;
        DWORD wanted = lineType == QivAudioLineIn       ? MIXERLINE_COMPONENTTYPE_SRC_LINE
                       : lineType == QivAudioMicrophone ? MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE
                                                        : 0;
        if (wanted == 0) {
            return FALSE;
        }
        // Only the first source of a device's first destination is compared. The first device that
        // matches decides the result: if it cannot be opened, the search does not go on.
        for (UINT id = 0; id < mixerGetNumDevs(); ++id) {
            MIXERLINEW source{};
            source.cbStruct = sizeof(source);
            source.dwDestination = 0;
            source.dwSource = 0;
            // With MIXER_OBJECTF_MIXER the object parameter carries a device number instead of a
            // handle, so a device can be examined without opening it.
            auto object = reinterpret_cast<HMIXEROBJ>(static_cast<uintptr_t>(id));
            if (mixerGetLineInfoW(object, &source, MIXER_OBJECTF_MIXER | MIXER_GETLINEINFOF_SOURCE) !=
                    MMSYSERR_NOERROR ||
                source.dwComponentType != wanted) {
                continue;
            }
            // Without a window the mixer is opened with no notifications; the controls work all
            // the same.
            DWORD flags = window ? CALLBACK_WINDOW : CALLBACK_NULL;
            if (mixerOpen(&mixer_, id, reinterpret_cast<DWORD_PTR>(window), 0, flags | MIXER_OBJECTF_MIXER) !=
                MMSYSERR_NOERROR) {
                mixer_ = nullptr;
                return FALSE;
            }
            // FindControl asks through mixer_, so the mixer must be open by now. A control that is
            // missing becomes 0 and does not fail the call; IsUsable then reports a missing mute
            // control.
            mute_ = FindControl(MIXERCONTROL_CONTROLTYPE_MUTE);
            volume_ = FindControl(MIXERCONTROL_CONTROLTYPE_VOLUME);
            return TRUE;
        }
        return FALSE;
    }

    void STDMETHODCALLTYPE Close() override
    {
        // Clearing the handle makes a second Close do nothing, so the destructor may follow an
        // explicit call.
        if (mixer_) {
            mixerClose(mixer_);
            mixer_ = nullptr;
        }
        mute_ = volume_ = 0;
    }

    LONG STDMETHODCALLTYPE LineType() override { return type_; }

    BOOL STDMETHODCALLTYPE IsUsable() override
    {
        DWORD value = 0;
        // The value read is dropped; what counts is that the mixer answers.
        return mixer_ && mute_ && Details(mute_, value, false) ? TRUE : FALSE;
    }

    BOOL STDMETHODCALLTYPE IsMuted() override
    {
        DWORD value = 0;
        return mixer_ && mute_ && Details(mute_, value, false) && value != 0 ? TRUE : FALSE;
    }

    void STDMETHODCALLTYPE SetMute(BOOL mute) override
    {
        DWORD value = mute ? 1 : 0;
        if (mixer_ && mute_) {
            Details(mute_, value, true);
        }
    }

    LONG STDMETHODCALLTYPE GetLevel() override
    {
        DWORD value = 0;
        return mixer_ && volume_ && Details(volume_, value, false) ? LONG(value) : -1;
    }

    BOOL STDMETHODCALLTYPE SetLevel(LONG level) override
    {
        // The range is checked before the conversion to DWORD, where -1 would turn into
        // 4294967295.
        if (level < 0 || level > 65535 || !mixer_ || !volume_) {
            return FALSE;
        }
        DWORD value = DWORD(level);
        return Details(volume_, value, true) ? TRUE : FALSE;
    }

    DWORD STDMETHODCALLTYPE VolumeControlIdentity(LONG) override { return volume_; }
    DWORD_PTR STDMETHODCALLTYPE MixerIdentity() override { return reinterpret_cast<DWORD_PTR>(mixer_); }
    DWORD STDMETHODCALLTYPE MuteControlIdentity(LONG) override { return mute_; }

private:
    // The control of the type on the line's recording destination; 0 when there is none.
    DWORD FindControl(DWORD type)
    {
        auto object = reinterpret_cast<HMIXEROBJ>(mixer_);
        MIXERLINEW line{};
        line.cbStruct = sizeof(line);
        // The controls are looked up on destination 0, the recording side of the device, not on
        // the source line that Initialize matched.
        line.dwDestination = 0;
        if (mixerGetLineInfoW(object, &line, MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_DESTINATION) !=
            MMSYSERR_NOERROR) {
            return 0;
        }
        MIXERCONTROLW control{};
        MIXERLINECONTROLSW query{};
        query.cbStruct = sizeof(query);
        query.dwLineID = line.dwLineID;
        query.dwControlType = type;
        // ONEBYTYPE asks for a single control of the type, so the array is one structure and
        // cbmxctrl is the size of that one.
        query.cControls = 1;
        query.cbmxctrl = sizeof(control);
        query.pamxctrl = &control;
        if (mixerGetLineControlsW(object, &query, MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE) !=
            MMSYSERR_NOERROR) {
            return 0;
        }
        return control.dwControlID;
    }

    // Reads or writes one control. `value` is the input when set is true and receives the result
    // otherwise. A single channel means the value applies to the channels uniformly, and a DWORD
    // has the size of both the mute flag and the volume value.
    bool Details(DWORD control, DWORD& value, bool set)
    {
        MIXERCONTROLDETAILS details{};
        details.cbStruct = sizeof(details);
        details.dwControlID = control;
        details.cChannels = 1;
        details.cbDetails = sizeof(DWORD);
        details.paDetails = &value;
        auto object = reinterpret_cast<HMIXEROBJ>(mixer_);
        MMRESULT rc = set ? mixerSetControlDetailsW(object, &details, MIXER_OBJECTF_HMIXER)
                          : mixerGetControlDetailsW(object, &details, MIXER_OBJECTF_HMIXER);
        return rc == MMSYSERR_NOERROR;
    }

    // Survives Close, unlike the handle and the two identities.
    LONG type_ = 0;
    HMIXER mixer_ = nullptr;
    DWORD mute_ = 0;
    DWORD volume_ = 0;
};

} // namespace

// The object belongs to the caller, is unbound until Initialize, and has to go back through
// FreeQivSystemAudioControl.
extern "C" PLATFORM_API IQivSystemAudioControl* CreateQivSystemAudioControl()
{
    return new SystemAudioLine;
}

extern "C" PLATFORM_API void FreeQivSystemAudioControl(IQivSystemAudioControl* line)
{
    // The interface has no virtual destructor, so the delete needs the concrete type to run Close.
    // A null pointer does nothing.
    delete static_cast<SystemAudioLine*>(line);
}
