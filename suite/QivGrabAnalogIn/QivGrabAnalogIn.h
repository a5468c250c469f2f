#pragma once

// The analog capture component's AV-input interface: the analog TV standards of a capture card
// ("PAL_B", "NTSC_M" ...). The capture control creates the object for an AV-input device and
// attaches the device (IQivAnalogDevice); an object without a device answers E_UNEXPECTED.
//
//   videoStandardCount, videoStandardName   the standards the device offers
//   videoStandardNum = i                    names standard i (videoStandardName) and chooses it;
//                                           the device takes it at the control's next
//                                           ApplyDeviceSettings or StartDevice
//   selectedVideoStandardNum                the standard the device uses now

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IQivCoreCaptureAVInput : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE get_videoStandardCount(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_videoStandardNum(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_videoStandardNum(LONG value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_videoStandardName(BSTR* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_selectedVideoStandardNum(LONG* value) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) = 0;
};
COM_INTERFACE_IID(IQivCoreCaptureAVInput, "{6F1B8E45-3D29-4CAF-9072-1BA4D5E8F801}")

// One capture card's standards, as the capture control offers them.
struct IQivAnalogDevice : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetStandardCount(LONG* count) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetStandardName(LONG index, BSTR* name) = 0;
    // The standard in use (-1 when the device tells none).
    virtual HRESULT STDMETHODCALLTYPE GetCurrentStandard(LONG* index) = 0;
    // The standard to take at the next apply; E_INVALIDARG outside 0..count-1.
    virtual HRESULT STDMETHODCALLTYPE ChooseStandard(LONG index) = 0;
};
COM_INTERFACE_IID(IQivAnalogDevice, "{6F1B8E45-3D29-4CAF-9072-1BA4D5E8F802}")

// How the capture control hands its device to the AV-input object.
struct IQivCoreCaptureAVInputLink : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE AttachDevice(IQivAnalogDevice* device) = 0;
};
COM_INTERFACE_IID(IQivCoreCaptureAVInputLink, "{6F1B8E45-3D29-4CAF-9072-1BA4D5E8F803}")

// Ours: no identifier is given for this class.
inline constexpr CLSID CLSID_CQivCoreCaptureAVInput =
    Platform::GuidLiteral("{6F1B8E45-3D29-4CAF-9072-1BA4D5E8F810}");
