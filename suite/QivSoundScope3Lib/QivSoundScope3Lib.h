#pragma once

// The sound visualisation control of the SoundScope 3 library, as its callers use it: the
// sound player hands it the samples it plays on every position tick (null when playback
// stops). Declarations only: no server offers the class, so creating it fails with
// REGDB_E_CLASSNOTREG and callers go on without a visualisation.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"

struct IAudioVisualization3Type2 : IDispatch
{
    // The current samples (16-bit, interleaved, a VT_I2 safe array the caller keeps), or null.
    virtual HRESULT STDMETHODCALLTYPE SendAudioArray(SAFEARRAY* samples) = 0;
};
COM_INTERFACE_IID(IAudioVisualization3Type2, "{C4E1A6B2-3F59-4D8E-9B07-6A2D1E5F8C01}")

inline constexpr CLSID CLSID_AudioVisualization3Type2 =
    Platform::GuidLiteral("{C4E1A6B2-3F59-4D8E-9B07-6A2D1E5F8C02}");
