/*
 * Declares the COM objects through which a caller reaches one side of a capture: its sound
 * settings, preview player, frame counts, tape or analog standards. Each object is built around a
 * shared_ptr to a ControlState, so objects made from the same pointer work on one state, and that
 * state lives until its last holder is gone. The audio, player and receiver classes go through
 * DispatchImpl but resolve no member by DISPID; the tape and analog classes are plain COM objects
 * without it. Only the player keeps values of its own beside the shared state.
 */
#pragma once

// The interfaces the capture control hands out by id (GetControlInterface), each over the
// control's shared state: the audio capture settings (33), the preview's player core (20,
// mute and snapshots), the receiver's frame counts (25), and the device links the DV (2) and
// AV-input (5) components are attached to.

#include "suite/QivClipPlayer/QivClipPlayer.h"
#include "suite/QivDxGrab4/CaptureControlState.h"
#include "suite/QivDxGrab4/QivDxGrab4.h"
#include "suite/QivGrabAnalogIn/QivGrabAnalogIn.h"
#include "suite/QivGrabDv/QivGrabDv.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"

#include <memory>

namespace DxCapture {

class CAudioCaptureSettings : public Com::ComObject<Com::DispatchImpl<IAudioCaptureSettings>>
{
public:
    explicit CAudioCaptureSettings(std::shared_ptr<ControlState> state) : state_(std::move(state)) {}

    HRESULT STDMETHODCALLTYPE get_devInputCount(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_devInputNum(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_devInputNum(LONG value) override;
    // As with any BSTR out value in COM, the caller owns the returned string and frees it.
    HRESULT STDMETHODCALLTYPE get_devInputName(BSTR* value) override;
    // By the interface's contract this lags behind get_devInputNum: with input 0 in effect,
    // writing 1 makes get_devInputNum read 1 while this still reads 0 until the control's
    // ApplyDeviceSettings.
    HRESULT STDMETHODCALLTYPE get_devSelectedNum(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_srcInputCount(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_srcInputNum(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_srcInputNum(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_srcInputName(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_srcSelectedNum(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_sampleRate(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_sampleRate(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_channels(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_channels(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_sampleSize(LONG* value) override;

protected:
    // Whatever DISPID arrives here is answered with DISP_E_MEMBERNOTFOUND, so the properties above
    // are meant for vtable callers; a member added to the interface needs no entry here unless it
    // must be callable by id.
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    std::shared_ptr<ControlState> state_;
};

class CCapturePlayerCore : public Com::ComObject<Com::DispatchImpl<IVideoPlayerCore>>
{
public:
    explicit CCapturePlayerCore(std::shared_ptr<ControlState> state) : state_(std::move(state)) {}

    // By COM's rule for out pointers, an object returned here carries a reference that the caller
    // releases.
    HRESULT STDMETHODCALLTYPE get_VideoSource(IUnknown** source) override;
    HRESULT STDMETHODCALLTYPE put_VideoSource(IUnknown* source) override;
    HRESULT STDMETHODCALLTYPE get_WindowHandle(LONGLONG* window) override;
    HRESULT STDMETHODCALLTYPE put_WindowHandle(LONGLONG window) override;
    HRESULT STDMETHODCALLTYPE Play() override;
    HRESULT STDMETHODCALLTYPE Pause() override;
    HRESULT STDMETHODCALLTYPE Stop() override;
    HRESULT STDMETHODCALLTYPE get_AudioVolume(LONG* volume) override;
    HRESULT STDMETHODCALLTYPE put_AudioVolume(LONG volume) override;
    HRESULT STDMETHODCALLTYPE get_AudioMute(LONG* mute) override;
    HRESULT STDMETHODCALLTYPE put_AudioMute(LONG mute) override;
    HRESULT STDMETHODCALLTYPE get_AudioVolumeBalance(LONG* balance) override;
    HRESULT STDMETHODCALLTYPE put_AudioVolumeBalance(LONG balance) override;
    // The unit is milliseconds in a floating value, so one and a half seconds reads 1500.0.
    HRESULT STDMETHODCALLTYPE get_CurrentTime(DOUBLE* milliseconds) override;
    HRESULT STDMETHODCALLTYPE SnapShot(LONG mode, LONG reserved) override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) override;

protected:
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    std::shared_ptr<ControlState> state_;
    // These three belong to this object and not to ControlState: a second player core built on the
    // same state starts again from window 0, volume 65535 and balance 0, and the control can't see
    // them through the state.
    LONGLONG window_ = 0;
    LONG volume_ = 65535;
    LONG balance_ = 0;
};

class CVideoReceiver : public Com::ComObject<Com::DispatchImpl<IQivVideoReceiver>>
{
public:
    explicit CVideoReceiver(std::shared_ptr<ControlState> state) : state_(std::move(state)) {}

    HRESULT STDMETHODCALLTYPE get_videoBufferRemovedFramesCount(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_videoFramesCount(LONG* value) override;

protected:
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    std::shared_ptr<ControlState> state_;
};

// The tape of the started DV device: the scripted table's tape deck, or a camcorder's on IEEE
// 1394 through AV/C.
class CDvTransport : public Com::ComObject<IQivDvTransport>
{
public:
    explicit CDvTransport(std::shared_ptr<ControlState> state) : state_(std::move(state)) {}

    HRESULT STDMETHODCALLTYPE Command(LONG code) override;
    HRESULT STDMETHODCALLTYPE GetStatus(LONG* status) override;
    HRESULT STDMETHODCALLTYPE GetTimeCode(ULONG* hour, ULONG* minute, ULONG* second) override;
    HRESULT STDMETHODCALLTYPE IsCassetteMode(VARIANT_BOOL* cassette) override;

private:
    // Under the state's mutex: whether the started device has a transport (false with the
    // error set), and its AV/C transport when it is a real camcorder (null: the scripted tape).
    bool TapeLocked(HRESULT& hr, AvcTransport*& avc);
    // TapeLocked looks at this state with its mutex already held, so a caller locks first. The
    // AvcTransport it hands out is a plain pointer that keeps nothing alive; finish using it
    // before letting go of the mutex.
    std::shared_ptr<ControlState> state_;
};

// Derives from ComObject directly, without DispatchImpl, so there is no OnInvoke here and callers
// need the interface itself.
class CAnalogDevice : public Com::ComObject<IQivAnalogDevice>
{
public:
    explicit CAnalogDevice(std::shared_ptr<ControlState> state) : state_(std::move(state)) {}

    HRESULT STDMETHODCALLTYPE GetStandardCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE GetStandardName(LONG index, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE GetCurrentStandard(LONG* index) override;
    HRESULT STDMETHODCALLTYPE ChooseStandard(LONG index) override;

private:
    std::shared_ptr<ControlState> state_;
};

} // namespace DxCapture
