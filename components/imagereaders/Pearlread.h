#pragma once

// The HEIF and HEIC picture reader: class ImageHeif, interface IImageHeif (dual). Pictures are
// handed out as media frame objects (IQivUncompressedVideoFrame, colour space 64 when
// converted), as IUnknown; the caller owns the reference.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IImageHeif : IDispatch
{
    // S_OK when the file is accepted and loaded; S_FALSE otherwise; E_POINTER for a null name.
    virtual HRESULT STDMETHODCALLTYPE OpenFile(BSTR fileName) = 0;
    virtual HRESULT STDMETHODCALLTYPE CloseFile() = 0;
    // S_OK with the main picture; S_FALSE when none can be made (or the thumbnail's result).
    virtual HRESULT STDMETHODCALLTYPE GetMasterImage(IUnknown** outContainer) = 0;
    // S_OK with the thumbnail; S_FALSE when there is none or it cannot be decoded.
    virtual HRESULT STDMETHODCALLTYPE GetThumbnailImage(IUnknown** outContainer) = 0;
    // "setOpenFileWithoutLoadData" (VT_BOOL) is kept; every name answers S_OK.
    virtual HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR ParamName, VARIANT ParamValue) = 0;
    // S_OK; the value is not touched.
    virtual HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR ParamName, VARIANT* ParamValue) = 0;
};
COM_INTERFACE_IID(IImageHeif, "{B0269EF7-7FD0-4B6A-81BB-E8C09CF72A16}")

enum ImageHeifDispatchId : DISPID
{
    DISPID_ImageHeif_OpenFile = 1,
    DISPID_ImageHeif_CloseFile = 2,
    DISPID_ImageHeif_GetMasterImage = 3,
    DISPID_ImageHeif_GetThumbnailImage = 4,
    DISPID_ImageHeif_SetAdditionalParam = 90,
    DISPID_ImageHeif_GetAdditionalParam = 91,
};

inline constexpr CLSID CLSID_ImageHeif = Platform::GuidLiteral("{5281C18A-4029-4D98-B620-494EDDDEC790}");
inline constexpr GUID LIBID_PearlreadLib = Platform::GuidLiteral("{6E4E6FF5-99E8-4E6F-ACC3-5A3D3D5ECC61}");
