#pragma once

// The sound visualisation control of the SoundScope library, as its callers use it: started
// while sound plays, stopped on pause and stop. Declarations only: no server offers the class,
// so creating it fails with REGDB_E_CLASSNOTREG and callers go on without a visualisation.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"

struct IAudioVisualization : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE IsStarted(VARIANT_BOOL* started) = 0;
    virtual HRESULT STDMETHODCALLTYPE Start() = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
};
COM_INTERFACE_IID(IAudioVisualization, "{C4E1A6B2-3F59-4D8E-9B07-6A2D1E5F8C11}")

inline constexpr CLSID CLSID_AudioVisualization =
    Platform::GuidLiteral("{C4E1A6B2-3F59-4D8E-9B07-6A2D1E5F8C12}");
