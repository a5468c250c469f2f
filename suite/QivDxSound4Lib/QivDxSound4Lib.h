#pragma once

// The sound output component: plays blocks of PCM sound (IQivAudioData) on the multimedia
// calls' default playback device and asks for more as they are played.
//
//   player.Start(rate, channels, bits, mask)    opens the device and starts the position clock
//   player.SendAudioArray2(block) ...           queues a block (of the started rate and sample size;
//                                               16-bit sound of other channels is mapped onto them)
//   OnEndArrayPlay                              a block has been played
//   OnRequestOnLoadArray                        fewer than two blocks are left: send the next
//   OnEndPlay                                   everything sent has been played
//   OnTimer                                     every TimerInterval ms while started
//   OnError(text)                               the device failed or went away; playback ended
//
// Events are fired on the component's own event thread, in order; the class-library wrapper
// (TAudioDxPlayer4) hands them to the user-interface thread. Additional parameters:
// "VolumeVersion" (4-byte integer; 2: Volume is 0..65535), "Mute" (boolean), "CalibratePosition"
// and "RoomWidthHeight" (8-byte currency, first value in the high 32 bits), kept and read back.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IAudioDxPlayer4 : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE Start(LONG sampleRate, LONG channels, LONG sampleSize,
                                            LONG channelMask) = 0;
    virtual HRESULT STDMETHODCALLTYPE SendAudioArray2(IUnknown* audio) = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
    virtual HRESULT STDMETHODCALLTYPE Continue() = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_Volume(LONG* volume) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_Volume(LONG volume) = 0;
    // Milliseconds played since Start (pauses excluded).
    virtual HRESULT STDMETHODCALLTYPE get_CurrentTime(DOUBLE* milliseconds) = 0;
    // The last count samples played (16-bit, interleaved) as a new VT_I2 safe array the caller
    // destroys; silence before anything played.
    virtual HRESULT STDMETHODCALLTYPE GetCurrentArray(LONG count, SAFEARRAY** samples) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_TimerInterval(LONG* milliseconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_TimerInterval(LONG milliseconds) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) = 0;
};
COM_INTERFACE_IID(IAudioDxPlayer4, "{5B0E7C21-8D3A-4F6E-A1C9-2E7D4B8F6A01}")

inline constexpr CLSID CLSID_AudioDxPlayer4 = Platform::GuidLiteral("{5B0E7C21-8D3A-4F6E-A1C9-2E7D4B8F6A02}");
inline constexpr IID DIID__IAudioDxPlayer4Events =
    Platform::GuidLiteral("{5B0E7C21-8D3A-4F6E-A1C9-2E7D4B8F6A03}");

inline constexpr DISPID DISPID_AudioDxPlayer4Events_OnEndArrayPlay = 1;
inline constexpr DISPID DISPID_AudioDxPlayer4Events_OnRequestOnLoadArray = 2;
inline constexpr DISPID DISPID_AudioDxPlayer4Events_OnEndPlay = 3;
inline constexpr DISPID DISPID_AudioDxPlayer4Events_OnTimer = 4;
inline constexpr DISPID DISPID_AudioDxPlayer4Events_OnError = 5; // (BSTR text)
