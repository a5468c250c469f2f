#pragma once

// The image-transform component: scales media pictures. IImageTransform3 is dual; callers reach
// its two offered methods by their place in the method table (entries 12 and 62, counting the
// three IUnknown methods first), so the slots between them are kept: each answers E_NOTIMPL.
//
// Ownership: objects handed out carry one reference for the caller; the held picture is a
// reference of the object's own, released by the next SetSourceFrame and at destruction.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IImageTransform3 : IDispatch
{
    virtual HRESULT STDMETHODCALLTYPE Reserved08() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved09() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved10() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved11() = 0;
    // Entry 12. Takes the picture to transform (an IQivUncompressedVideoFrame of colour space 64,
    // 0x80000040 or 2) and hands back a reference to the picture now held; the caller releases
    // it. E_INVALIDARG for an object that is no picture.
    virtual HRESULT STDMETHODCALLTYPE SetSourceFrame(IUnknown* frame, IUnknown** held) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved14() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved15() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved16() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved17() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved18() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved19() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved20() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved21() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved22() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved23() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved24() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved25() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved26() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved27() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved28() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved29() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved30() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved31() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved32() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved33() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved34() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved35() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved36() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved37() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved38() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved39() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved40() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved41() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved42() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved43() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved44() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved45() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved46() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved47() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved48() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved49() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved50() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved51() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved52() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved53() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved54() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved55() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved56() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved57() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved58() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved59() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved60() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved61() = 0;
    // Entry 62. A new BGRA picture (colour space 0x80000040) of the held picture scaled to width x
    // height (1 to 16384 each), with its time stamp and duration. backColor is the 0x00BBGGRR
    // colour of any uncovered area; flags: 0x001 smooth scaling, 0x100 a new frame (always made;
    // other bits are E_INVALIDARG). E_UNEXPECTED before SetSourceFrame.
    virtual HRESULT STDMETHODCALLTYPE ResizeFrame(LONG width, LONG height, IUnknown** frame, LONG backColor,
                                                  LONG flags) = 0;
};
// Our identifier.
COM_INTERFACE_IID(IImageTransform3, "{2E6B9D14-7C3F-4A58-9E01-B84F6D2C7A93}")

// The flags of ResizeFrame.
inline constexpr LONG QivWarpSmooth = 0x001;
inline constexpr LONG QivWarpNewFrame = 0x100;

// Our identifier.
inline constexpr CLSID CLSID_ImageTransform3 =
    Platform::GuidLiteral("{C71F3A28-95D4-4E6B-8A1C-3D07E5B9F462}");
