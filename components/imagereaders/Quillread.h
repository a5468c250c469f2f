#pragma once

// The WebP picture reader: class ImageWebP, interface IImageWebP (dual). Pictures are decoded
// through the video codec component and handed out as media frame objects, as IUnknown; the
// caller owns the reference. A plain lossy picture comes as the codec's VP8 decoder returns it
// (colour space 2); lossless pictures, pictures with alpha and the frames of animations come as
// colour space 64 (BGRA, straight alpha) at the file's canvas size.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IImageWebP : IDispatch
{
    // 0 when a picture that can be decoded is stored; 1 otherwise (wrong extension, unreadable
    // or damaged file, no picture, an animation without frames).
    virtual HRESULT STDMETHODCALLTYPE OpenFile(BSTR filename) = 0;
    // 0; the picture stays.
    virtual HRESULT STDMETHODCALLTYPE CloseFile() = 0;
    // S_OK with the decoded picture, or E_FAIL.
    virtual HRESULT STDMETHODCALLTYPE GetImage(IUnknown** ppOutContainer) = 0;
    // 0. Of an animated file GetImage hands out one composed frame: "FrameIndex" (a number,
    // 0 first) chooses it, and GetAdditionalParam reads "FrameCount", "FrameIndex",
    // "FrameDuration" (milliseconds of the chosen frame) and "LoopCount" (0: for ever) as
    // VT_I4; a still picture is one frame of duration 0. Other names are neither kept nor
    // written.
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) = 0;
};
COM_INTERFACE_IID(IImageWebP, "{CFB3DFF1-FB1A-434D-B1A8-5245A9BC14B3}")

enum ImageWebPDispatchId : DISPID
{
    DISPID_ImageWebP_OpenFile = 1,
    DISPID_ImageWebP_CloseFile = 2,
    DISPID_ImageWebP_GetImage = 3,
    DISPID_ImageWebP_SetAdditionalParam = 90,
    DISPID_ImageWebP_GetAdditionalParam = 91,
};

inline constexpr CLSID CLSID_ImageWebP = Platform::GuidLiteral("{DE14112D-7CF1-4F1C-AB6E-1C637843203B}");
inline constexpr GUID LIBID_QuillreadLib = Platform::GuidLiteral("{EB3E1245-5606-4BE1-8D3A-EB0CB130611E}");
