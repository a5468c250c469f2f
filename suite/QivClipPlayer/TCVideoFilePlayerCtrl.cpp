// The class-library wrapper of the video player control.

#include "suite/QivClipPlayer/TCVideoFilePlayerCtrl.h"

#include "platform/com/ComBstr.h"
#include "platform/com/DispatchParams.h"

// The base is initialised before control_, so it already has the class and event ids when asked
// for the interface. The call is qualified because this class's own ControlInterface() hides the
// base's template.
TCVideoFilePlayerCtrl::TCVideoFilePlayerCtrl(TComponent* AOwner)
    : TOleControl(AOwner, CLSID_VideoFilePlayerCtrl, DIID__IVideoFilePlayerCtrlEvents),
      control_(TOleControl::ControlInterface<IVideoFilePlayerCtrl>())
{
}

bool TCVideoFilePlayerCtrl::OpenFile(const UnicodeString& Path)
{
    const Com::Bstr path(Path.c_str(), size_t(Path.Length()));
    VARIANT_BOOL started = VARIANT_FALSE;
    // Success needs both a succeeding HRESULT and the flag; S_OK with VARIANT_FALSE gives false.
    // True does not mean the file is playable: one that is no media can still start loading and
    // end in QivLoadFailed.
    HRESULT hr = control_->OpenFile(path.Get(), &started);
    return SUCCEEDED(hr) && started != VARIANT_FALSE;
}

void TCVideoFilePlayerCtrl::CloseFile()
{
    control_->CloseFile();
}

void TCVideoFilePlayerCtrl::Play()
{
    control_->Play();
}

void TCVideoFilePlayerCtrl::Pause()
{
    control_->Pause();
}

void TCVideoFilePlayerCtrl::Stop()
{
    control_->Stop();
}

void TCVideoFilePlayerCtrl::Seek(double Milliseconds)
{
    control_->Seek(Milliseconds);
}

int TCVideoFilePlayerCtrl::LoadState() const
{
    // The HRESULT is dropped here and in the getters below, so the initial 0 is the result when a
    // failed call leaves v untouched.
    LONG v = 0;
    control_->get_LoadState(&v);
    return v;
}

double TCVideoFilePlayerCtrl::CurrentTime() const
{
    double v = 0;
    control_->get_CurrentTime(&v);
    return v;
}

double TCVideoFilePlayerCtrl::Duration() const
{
    double v = 0;
    control_->get_Duration(&v);
    return v;
}

int TCVideoFilePlayerCtrl::VideoWidth() const
{
    LONG v = 0;
    control_->get_VideoWidth(&v);
    return v;
}

int TCVideoFilePlayerCtrl::VideoHeight() const
{
    LONG v = 0;
    control_->get_VideoHeight(&v);
    return v;
}

int TCVideoFilePlayerCtrl::GetAspectType() const
{
    LONG v = 0;
    control_->get_AspectType(&v);
    return v;
}

void TCVideoFilePlayerCtrl::SetAspectType(int Value)
{
    control_->put_AspectType(Value);
}

int TCVideoFilePlayerCtrl::GetAudioVolume() const
{
    LONG v = 0;
    control_->get_AudioVolume(&v);
    return v;
}

void TCVideoFilePlayerCtrl::SetAudioVolume(int Value)
{
    // Passed on without clamping. The scale is linear up to 65535, so 6553 gives about a tenth of
    // the full level.
    control_->put_AudioVolume(Value);
}

bool TCVideoFilePlayerCtrl::GetAudioMute() const
{
    VARIANT_BOOL v = VARIANT_FALSE;
    control_->get_AudioMute(&v);
    return v != VARIANT_FALSE;
}

void TCVideoFilePlayerCtrl::SetAudioMute(bool Value)
{
    // VARIANT_TRUE is -1, not 1, so the bool is mapped explicitly instead of being cast.
    control_->put_AudioMute(Value ? VARIANT_TRUE : VARIANT_FALSE);
}

// Turns the control's events, told apart by DISPID, into handler calls. A handler left unset is
// skipped, and an unknown DISPID is ignored.
void TCVideoFilePlayerCtrl::InvokeEvent(DISPID DispId, const DISPPARAMS& Params)
{
    switch (DispId) {
    case DISPID_VideoFilePlayerEvents_OnPlayerInitialized:
        if (OnPlayerInitialized) {
            OnPlayerInitialized(this);
        }
        break;
    case DISPID_VideoFilePlayerEvents_OnPlayStop:
        if (OnPlayStop) {
            OnPlayStop(this);
        }
        break;
    case DISPID_VideoFilePlayerEvents_OnParsingFile: {
        LONG percent = 0;
        // Argument 0 carries the percentage; a normal load reports 0 and then 100.
        Com::DispatchParams(&Params).GetLong(0, &percent);
        if (OnParsingFile) {
            OnParsingFile(this, percent);
        }
        break;
    }
    default:
        break;
    }
}
