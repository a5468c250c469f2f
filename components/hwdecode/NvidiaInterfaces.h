#pragma once

// The classes and interfaces of the NVIDIA decoder components Greenforge7 and Greenforge.

#include "platform/com/ComInterfaces.h"
#include "platform/win/WinGuid.h"

// Default dual interfaces of the codec classes; no methods of their own.
struct INVIDIACodecWin7 : IDispatch
{
};
COM_INTERFACE_IID(INVIDIACodecWin7, "{B5316118-53B2-47C7-B477-FF05C04FA9D7}")
struct INVIDIACodec : IDispatch
{
};
COM_INTERFACE_IID(INVIDIACodec, "{808C2F47-A5E9-4502-9A31-2E445DAFEBA9}")

// The hardware check and user switch; every method returns S_OK (dispatch ids 1 to 4).
struct INvidiaHWcheckWin7 : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE GetCudaAvailability(LONG* pAvailability) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCudaEnabled(LONG* pMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCudaEnabled(LONG mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE CanTryNvidiaDecoder(VARIANT_BOOL* pCan) = 0;
};
COM_INTERFACE_IID(INvidiaHWcheckWin7, "{4D967905-7D63-48E5-88B3-17ABAB797AE9}")
struct INvidiaHWcheck : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE GetCudaAvailability(LONG* pAvailability) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCudaEnabled(LONG* pMode) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetCudaEnabled(LONG mode) = 0;
    virtual HRESULT STDMETHODCALLTYPE CanTryNvidiaDecoder(VARIANT_BOOL* pCan) = 0;
};
COM_INTERFACE_IID(INvidiaHWcheck, "{50F493DE-7D7C-4549-9A3D-F78092BA3EDA}")

inline constexpr CLSID CLSID_NVIDIACodecWin7 =
    Platform::GuidLiteral("{D1454DB4-377A-4142-BE33-DED83FA9CA9A}");
inline constexpr CLSID CLSID_NVIDIACodec = Platform::GuidLiteral("{E05B7CEA-89DD-46E3-A335-1F73E6814EA9}");
inline constexpr CLSID CLSID_NvidiaHWcheckWin7 =
    Platform::GuidLiteral("{91146A86-324F-4E33-9A68-8EC019E7042E}");
inline constexpr CLSID CLSID_NvidiaHWcheck = Platform::GuidLiteral("{0D97CE0F-433C-4F28-92F0-A9AD5F08A3D9}");
