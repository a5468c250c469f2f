/*
 * Describes the library's interfaces and classes in constant tables and answers the type
 * information requests of its objects. The tables build on each other: parameter names feed the
 * member rows, members and implemented interfaces feed the type list, and the type list feeds the
 * library description that the server table points to. The functions at the end do not read the
 * tables; they ask for the library by identifier and version, so both sides have to agree on
 * these. Everything is static and never changes, so the pointers between tables stay valid.
 */
#include "components/grabber/SnapwellTypeLibrary.h"

#include "components/grabber/Snapwell.h"

namespace {

// Parameter names stand in the order of the method's parameters in the interface declaration. The
// member rows give each array's length as a plain number, so adding a name here also means raising
// the count there.
const char16_t* const kSetOptionsParameters[] = {u"ID",      u"Animation", u"Color",
                                                 u"MaxSize", u"HotSpotX",  u"HotSpotY"};
const char16_t* const kSelectParameters[] = {u"ID"};
const char16_t* const kCountParameters[] = {u"pVal"};
// Shared by every property put whose parameter is called newVal, in both ISnapwell3 and
// ISurfaceAnimate, not only by WidowHandle. Renaming it for one property would rename it for all
// of them.
const char16_t* const kHandleParameters[] = {u"newVal"};
const char16_t* const kParamParameters[] = {u"ParamName", u"ParamValue"};
const char16_t* const kCaptureExParameters[] = {u"Left",   u"Top",         u"Right",    u"Bottom",
                                                u"Cursor", u"ImageFormat", u"FilePath", u"Success"};
const char16_t* const kCaptureParameters[] = {u"Cursor", u"ImageFormat", u"FilePath", u"Success"};

const char16_t* const kPictureParameters[] = {u"pUnknown"};
const char16_t* const kRectPictureParameters[] = {u"Left", u"Top", u"Right", u"Bottom", u"pUnknown"};
const char16_t* const kSuccessParameters[] = {u"Success"};
const char16_t* const kRectSuccessParameters[] = {u"Left", u"Top", u"Right", u"Bottom", u"Success"};
const char16_t* const kWindowParameters[] = {u"WindowHandle", u"Success"};
const char16_t* const kValueParameters[] = {u"pVal"};
const char16_t* const kHotSpotParameters[] = {u"X", u"Y"};
const char16_t* const kAudioActionParameters[] = {u"ID", u"pSound"};
const char16_t* const kOutputParameters[] = {u"pUnknown", u"Success"};
const char16_t* const kNameParameters[] = {u"Index", u"pVal"};

// Rows follow the order in which ISnapwell3 declares its methods; keep the two in step, since a
// dual interface is also called by position in its vtable. A readable and writable property takes
// two rows with the same name and DISPID, told apart by the invoke kind: GrabCursor has a get row
// with pVal and a put row with newVal. MouseHighLightImage has a put row only.
const Com::TypeMember kSnapwellMembers[] = {
    {u"CaptureScreenImage", DISPID_SW_CaptureScreenImage, INVOKE_FUNC, kPictureParameters, 1},
    {u"CaptureScreenImage2", DISPID_SW_CaptureScreenImage2, INVOKE_FUNC, kRectPictureParameters, 5},
    {u"StartCaptureVideo", DISPID_SW_StartCaptureVideo, INVOKE_FUNC, kSuccessParameters, 1},
    {u"StartCaptureVideo2", DISPID_SW_StartCaptureVideo2, INVOKE_FUNC, kRectSuccessParameters, 5},
    {u"StopCaptureVideo", DISPID_SW_StopCaptureVideo, INVOKE_FUNC, kSuccessParameters, 1},
    {u"StartCaptureWindow", DISPID_SW_StartCaptureWindow, INVOKE_FUNC, kWindowParameters, 2},
    {u"StopCaptureWindow", DISPID_SW_StopCaptureWindow, INVOKE_FUNC, kSuccessParameters, 1},
    {u"GrabCursor", DISPID_SW_GrabCursor, INVOKE_PROPERTYGET, kValueParameters, 1},
    {u"GrabCursor", DISPID_SW_GrabCursor, INVOKE_PROPERTYPUT, kHandleParameters, 1},
    {u"GrabSound", DISPID_SW_GrabSound, INVOKE_PROPERTYGET, kValueParameters, 1},
    {u"GrabSound", DISPID_SW_GrabSound, INVOKE_PROPERTYPUT, kHandleParameters, 1},
    {u"MouseHighLight", DISPID_SW_MouseHighLight, INVOKE_PROPERTYGET, kValueParameters, 1},
    {u"MouseHighLight", DISPID_SW_MouseHighLight, INVOKE_PROPERTYPUT, kHandleParameters, 1},
    {u"MouseHighLightImage", DISPID_SW_MouseHighLightImage, INVOKE_PROPERTYPUT, kHandleParameters, 1},
    {u"MouseEventsHighLight", DISPID_SW_MouseEventsHighLight, INVOKE_PROPERTYGET, kValueParameters, 1},
    {u"MouseEventsHighLight", DISPID_SW_MouseEventsHighLight, INVOKE_PROPERTYPUT, kHandleParameters, 1},
    {u"RecordPause", DISPID_SW_RecordPause, INVOKE_PROPERTYGET, kValueParameters, 1},
    {u"RecordPause", DISPID_SW_RecordPause, INVOKE_PROPERTYPUT, kHandleParameters, 1},
    {u"SetHighLightHotSpot", DISPID_SW_SetHighLightHotSpot, INVOKE_FUNC, kHotSpotParameters, 2},
    {u"SetAudioAction", DISPID_SW_SetAudioAction, INVOKE_FUNC, kAudioActionParameters, 2},
    {u"SilentAudio", DISPID_SW_SilentAudio, INVOKE_PROPERTYGET, kValueParameters, 1},
    {u"SilentAudio", DISPID_SW_SilentAudio, INVOKE_PROPERTYPUT, kHandleParameters, 1},
    {u"SetOutput", DISPID_SW_SetOutput, INVOKE_FUNC, kOutputParameters, 2},
    {u"DevicesCount", DISPID_SW_DevicesCount, INVOKE_PROPERTYGET, kValueParameters, 1},
    {u"SourcesCount", DISPID_SW_SourcesCount, INVOKE_PROPERTYGET, kValueParameters, 1},
    {u"SourceName", DISPID_SW_SourceName, INVOKE_FUNC, kNameParameters, 2},
    {u"DeviceName", DISPID_SW_DeviceName, INVOKE_FUNC, kNameParameters, 2},
    {u"SelectDevice", DISPID_SW_SelectDevice, INVOKE_PROPERTYGET, kValueParameters, 1},
    {u"SelectDevice", DISPID_SW_SelectDevice, INVOKE_PROPERTYPUT, kHandleParameters, 1},
    {u"SelectSource", DISPID_SW_SelectSource, INVOKE_PROPERTYGET, kValueParameters, 1},
    {u"SelectSource", DISPID_SW_SelectSource, INVOKE_PROPERTYPUT, kHandleParameters, 1},
    {u"SetAdditionalParam", DISPID_SW_SetAdditionalParam, INVOKE_FUNC, kParamParameters, 2},
    {u"GetAdditionalParam", DISPID_SW_GetAdditionalParam, INVOKE_FUNC, kParamParameters, 2},
};

// Same order as the methods of ISurfaceAnimate. Play, Pause, Stop and Refresh take no parameters
// and leave the last two fields at their defaults.
const Com::TypeMember kSurfaceMembers[] = {
    {u"Play", DISPID_SA_Play, INVOKE_FUNC},
    {u"Pause", DISPID_SA_Pause, INVOKE_FUNC},
    {u"Stop", DISPID_SA_Stop, INVOKE_FUNC},
    {u"Refresh", DISPID_SA_Refresh, INVOKE_FUNC},
    {u"SetOptions", DISPID_SA_SetOptions, INVOKE_FUNC, kSetOptionsParameters, 6},
    {u"Select", DISPID_SA_Select, INVOKE_PROPERTYPUT, kSelectParameters, 1},
    {u"Count", DISPID_SA_Count, INVOKE_PROPERTYGET, kCountParameters, 1},
    {u"WidowHandle", DISPID_SA_WidowHandle, INVOKE_PROPERTYPUT, kHandleParameters, 1},
    {u"SetAdditionalParam", DISPID_SA_SetAdditionalParam, INVOKE_FUNC, kParamParameters, 2},
    {u"GetAdditionalParam", DISPID_SA_GetAdditionalParam, INVOKE_FUNC, kParamParameters, 2},
};

// Success is listed as an ordinary last parameter, hence the counts 8 and 4; OnInvoke of the
// grabber fills it when it is passed by reference and also returns the value as the call's result.
const Com::TypeMember kGrabberMembers[] = {
    {u"CaptureEx", DISPID_SG_CaptureEx, INVOKE_FUNC, kCaptureExParameters, 8},
    {u"Capture", DISPID_SG_Capture, INVOKE_FUNC, kCaptureParameters, 4},
};

// A class may mark one default interface that clients call and one default source interface that
// it would call on them. ISurfaceAnimate has flags 0 here because ISnapwell3 is already the
// default; in the surface's own table it takes that place.
const Com::ImplementedType kSnapwellImplements[] = {
    {&IID_ISnapwell3, IMPLTYPEFLAG_FDEFAULT},
    {&IID_ISurfaceAnimate, 0},
    {&DIID_ISurfaceAnimateEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE},
};
const Com::ImplementedType kSurfaceImplements[] = {
    {&IID_ISurfaceAnimate, IMPLTYPEFLAG_FDEFAULT},
    {&DIID_ISurfaceAnimateEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE},
};
// There is no source row, in agreement with ScreenGrabber::GetGUID, which offers GUID_NULL as the
// default source.
const Com::ImplementedType kGrabberImplements[] = {
    {&IID_IQivScreenGrabber, IMPLTYPEFLAG_FDEFAULT},
};

// Marks interfaces that can be called both through the vtable and through IDispatch, and whose
// parameters are limited to Automation types. The event interface gets 0 instead, as it has no
// vtable methods of its own.
constexpr WORD kDual = TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE | TYPEFLAG_FOLEAUTOMATION;

// Each interface named in the implements tables has its own entry here, placed before the classes
// that refer to it. Member counts are computed from the arrays, but the counts of implemented
// interfaces (3, 2 and 1) are written by hand and must follow their tables. TYPEFLAG_FCANCREATE
// tells clients that they can create the class themselves.
const Com::TypeDescription kTypes[] = {
    {&IID_ISnapwell3, TKIND_DISPATCH, u"ISnapwell3", u"ISnapwell3 Interface", kDual, kSnapwellMembers,
     UINT(sizeof(kSnapwellMembers) / sizeof(kSnapwellMembers[0]))},
    {&IID_ISurfaceAnimate, TKIND_DISPATCH, u"ISurfaceAnimate", u"ISurfaceAnimate Interface", kDual,
     kSurfaceMembers, UINT(sizeof(kSurfaceMembers) / sizeof(kSurfaceMembers[0]))},
    {&DIID_ISurfaceAnimateEvents, TKIND_DISPATCH, u"ISurfaceAnimateEvents",
     u"ISurfaceAnimateEvents Interface", 0},
    {&IID_IQivScreenGrabber, TKIND_DISPATCH, u"IQivScreenGrabber", u"IQivScreenGrabber Interface", kDual,
     kGrabberMembers, UINT(sizeof(kGrabberMembers) / sizeof(kGrabberMembers[0]))},
    {&CLSID_CSnapwell3, TKIND_COCLASS, u"CSnapwell3", u"CSnapwell3 Class", TYPEFLAG_FCANCREATE, nullptr, 0,
     kSnapwellImplements, 3},
    {&CLSID_SurfaceAnimate, TKIND_COCLASS, u"SurfaceAnimate", u"SurfaceAnimate Class", TYPEFLAG_FCANCREATE,
     nullptr, 0, kSurfaceImplements, 2},
    {&CLSID_ScreenGrabber, TKIND_COCLASS, u"ScreenGrabber", u"ScreenGrabber Class", TYPEFLAG_FCANCREATE,
     nullptr, 0, kGrabberImplements, 1},
};

// The numbers 1 and 0 are the major and minor version. SnapwellTypeInfo asks for the same pair, so
// a new version has to be set in both places, and in the description text.
const Com::TypeLibraryDescription kLibrary = {
    &LIBID_Snapwell,
    1,
    0,
    u"SnapwellLib",
    u"Snapwell 1.0 Type Library",
    kTypes,
    UINT(sizeof(kTypes) / sizeof(kTypes[0])),
};

} // namespace

// Returns a reference to static data, so callers may keep its address and must not free it.
const Com::TypeLibraryDescription& SnapwellTypeLibrary()
{
    return kLibrary;
}

// Automation allows only 0 or 1 here; 1 says that GetTypeInfo has an answer for index 0.
HRESULT SnapwellTypeInfoCount(UINT* count)
{
    if (!count) {
        return E_POINTER;
    }
    *count = 1;
    return S_OK;
}

// The guid may name an interface or a class: ScreenGrabber::GetTypeInfo passes its IID,
// SnapwellClassInfo a CLSID. The output is cleared before the index is checked, so index 1 yields
// DISP_E_BADINDEX together with a null pointer rather than a stale one. On success the caller owns
// a reference and releases it.
HRESULT SnapwellTypeInfo(UINT index, REFGUID guid, ITypeInfo** info)
{
    if (!info) {
        return E_POINTER;
    }
    *info = nullptr;
    if (index != 0) {
        return DISP_E_BADINDEX;
    }
    return Com::GetRegisteredTypeInfo(LIBID_Snapwell, 1, 0, guid, info);
}

// Goes through SnapwellTypeInfo with the one valid index, so the null check and the clearing of
// info apply here too.
HRESULT SnapwellClassInfo(REFCLSID clsid, ITypeInfo** info)
{
    return SnapwellTypeInfo(0, clsid, info);
}
