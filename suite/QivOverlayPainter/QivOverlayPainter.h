#pragma once

// The overlay painter: draws one picture over another as an overlay setting places it.
//
// Configure takes XML texts: "<bgra/>" says the pictures are 32-bit blue, green, red, alpha;
// an "OverlaySetting" element gives the placement (attributes or child elements of the same
// name): "X", "Y" (top left corner in pixels of the destination, default 0), "Width", "Height"
// (size of the drawn overlay, default the overlay picture's own), "Opacity" (0 to 100, default
// 100). Draw scales the overlay picture to that size and blends it over the destination frame
// in place, using the overlay's alpha multiplied by the opacity. SetTime keeps the overlay's
// local time (for settings that change with time; the placement above does not).

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IQivOverlayPainter : IDispatch
{
    // S_OK for a setting read, E_INVALIDARG for a text that is neither form.
    virtual HRESULT STDMETHODCALLTYPE Configure(BSTR xml) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetTime(DOUBLE time) = 0;
    // Both are IQivUncompressedVideoFrame in BGRA; E_INVALIDARG otherwise.
    virtual HRESULT STDMETHODCALLTYPE Draw(IUnknown* destination, IUnknown* overlay) = 0;
};
COM_INTERFACE_IID(IQivOverlayPainter, "{AFD10E92-01EC-4DE3-941B-D9783097BF95}")

inline constexpr CLSID CLSID_CQivOverlayPainter =
    Platform::GuidLiteral("{6F47BB3A-89CA-4CB3-99D7-B097C5794FE2}");
