#pragma once

// The DV capture component's transport interface: play, stop, pause, wind and step the tape of
// a DV or HDV camcorder and read its status and time code. The capture control creates the
// object for a DV device and attaches its device's transport (IQivDvTransport) to it; an object
// without a transport answers E_UNEXPECTED.
//
// Status codes (get_status): 0 unknown, 1 play, 2 stop, 3 pause, 4 forward, 5 rewind, 6 record,
// 8 step forward, 9 step back, 10 fastest forward, 11 fastest rewind. The named option
// "CassetteMode" (GetAdditionalParam) is VT_BOOL: true when the camcorder plays from a tape
// rather than showing what its camera sees.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IQivCoreCaptureDV : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE Play() = 0;
    virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
    virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
    virtual HRESULT STDMETHODCALLTYPE Forward() = 0;
    virtual HRESULT STDMETHODCALLTYPE ForwardFastest() = 0;
    virtual HRESULT STDMETHODCALLTYPE Rewind() = 0;
    virtual HRESULT STDMETHODCALLTYPE RewindFastest() = 0;
    virtual HRESULT STDMETHODCALLTYPE StepForward() = 0;
    virtual HRESULT STDMETHODCALLTYPE StepRewind() = 0;
    virtual HRESULT STDMETHODCALLTYPE get_status(LONG* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_hour(ULONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_minute(ULONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_second(ULONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) = 0;
};
COM_INTERFACE_IID(IQivCoreCaptureDV, "{5E0A7D34-2C18-4B9E-8F61-0A93C4D7E701}")

// Transport command codes of IQivDvTransport::Command (the status numbering).
inline constexpr LONG QivDvPlay = 1;
inline constexpr LONG QivDvStop = 2;
inline constexpr LONG QivDvPause = 3;
inline constexpr LONG QivDvForward = 4;
inline constexpr LONG QivDvRewind = 5;
inline constexpr LONG QivDvStepForward = 8;
inline constexpr LONG QivDvStepRewind = 9;
inline constexpr LONG QivDvForwardFastest = 10;
inline constexpr LONG QivDvRewindFastest = 11;

// One device's tape transport, as the capture control offers it (AV/C over IEEE 1394 for a
// real camcorder, the scripted table's tape for a fake one).
struct IQivDvTransport : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE Command(LONG code) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStatus(LONG* status) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTimeCode(ULONG* hour, ULONG* minute, ULONG* second) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsCassetteMode(VARIANT_BOOL* cassette) = 0;
};
COM_INTERFACE_IID(IQivDvTransport, "{5E0A7D34-2C18-4B9E-8F61-0A93C4D7E702}")

// How the capture control hands its device's transport to the DV object.
struct IQivCoreCaptureDVLink : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE AttachTransport(IQivDvTransport* transport) = 0;
};
COM_INTERFACE_IID(IQivCoreCaptureDVLink, "{5E0A7D34-2C18-4B9E-8F61-0A93C4D7E703}")

// Ours: no identifier is given for this class.
inline constexpr CLSID CLSID_CQivCoreCaptureDV =
    Platform::GuidLiteral("{5E0A7D34-2C18-4B9E-8F61-0A93C4D7E710}");
