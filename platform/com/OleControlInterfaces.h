/*
 * Fixes the binary contract between a control and its host; apart from constants and plain structs
 * there are only abstract interfaces here, so the order of methods and fields is what matters. The
 * host implements the site interfaces and calls the rest on the control, reaching each by
 * QueryInterface with the IID bound below its struct. A usual run is SetClientSite, then Load or
 * InitNew, then DoVerb, during which the control calls back into the site to activate. Teardown
 * runs the other way: deactivate, Close, then SetClientSite with null.
 */
#pragma once

// The OLE control interfaces through which a form hosts a control made by a COM server, as plain
// pure-virtual structs in their documented method order. Interfaces the callers only pass along
// (monikers, data objects, advise sinks, frames, streams, fonts) are declared, not defined: a
// host or control here hands null for them and answers E_NOTIMPL where one is asked for.

#include "platform/com/ComInterfaces.h"
#include "platform/win/Unknwn.h"
#include "platform/win/WinTypes.h"

struct IMoniker;
struct IDataObject;
struct IAdviseSink;
struct IEnumOLEVERB;
struct IEnumSTATDATA;
struct IOleContainer;
struct IOleInPlaceFrame;
struct IOleInPlaceUIWindow;
struct IDropTarget;
struct IStream;
struct IFont;
struct IOleUndoManager;
struct IBindHost;
struct IServiceProvider;
struct LOGPALETTE;
using LPSTREAM = IStream*;

// Extents passed as SIZEL are in units of 0.01 mm, not pixels: 96 pixels at 96 dpi are one inch,
// so cx is 2540.
struct SIZEL
{
    LONG cx;
    LONG cy;
};
using LPSIZEL = SIZEL*;
// A type distinct from RECT: Draw takes this one while SetObjectRects takes RECT, so a caller
// holding the other kind copies the four members across.
struct RECTL
{
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECTL = RECTL*;
using LPCRECTL = const RECTL*;
struct DVTARGETDEVICE;

// Verbs for DoVerb. Zero and the negative numbers have these common meanings; positive numbers
// belong to the individual control.
#define OLEIVERB_PRIMARY (0L)
#define OLEIVERB_SHOW (-1L)
#define OLEIVERB_OPEN (-2L)
#define OLEIVERB_HIDE (-3L)
#define OLEIVERB_UIACTIVATE (-4L)
#define OLEIVERB_INPLACEACTIVATE (-5L)
#define OLECLOSE_SAVEIFDIRTY 0
#define OLECLOSE_NOSAVE 1
#define DVASPECT_CONTENT 1
// OLEMISC values are bits to test with &: a status of 0x00020180 holds SETCLIENTSITEFIRST,
// ACTIVATEWHENVISIBLE and INSIDEOUT together.
#define OLEMISC_RECOMPOSEONRESIZE 0x00000001
#define OLEMISC_ACTIVATEWHENVISIBLE 0x00000100
// With this bit set the host calls SetClientSite before Load or InitNew, because the control wants
// its site while it initialises.
#define OLEMISC_SETCLIENTSITEFIRST 0x00020000
#define OLEMISC_INSIDEOUT 0x00000080
#define VIEWSTATUS_OPAQUE 1
#define HITRESULT_OUTSIDE 0
#define HITRESULT_HIT 3
// The casts matter: where long has 64 bits the bare literal is a positive number and would never
// compare equal to a negative 32-bit HRESULT.
#define OLE_E_NOCONNECTION ((HRESULT)0x80040004L)
#define OLE_E_NOT_INPLACEACTIVE ((HRESULT)0x80040010L)
#define OLEOBJ_E_NOVERBS ((HRESULT)0x80040180L)
#define DV_E_DVASPECT ((HRESULT)0x8004006BL)

// Filled in by the site during GetWindowContext; the control sets cb to the struct's size before
// the call.
struct OLEINPLACEFRAMEINFO
{
    UINT cb;
    BOOL fMDIApp;
    HWND hwndFrame;
    void* haccel;
    UINT cAccelEntries;
};
using LPOLEINPLACEFRAMEINFO = OLEINPLACEFRAMEINFO*;

struct CONTROLINFO
{
    ULONG cb;
    void* hAccel;
    USHORT cAccel;
    DWORD dwFlags;
};

// Hands over in one call what the host would otherwise pass through several interfaces. The
// pointers are borrowed for the call, so a control that keeps one adds its own reference.
struct QACONTAINER
{
    ULONG cbSize;
    // The struct keyword declares the interface in passing, since its definition comes further
    // down.
    struct IOleClientSite* pClientSite;
    IAdviseSink* pAdviseSink;
    IPropertyNotifySink* pPropertyNotifySink;
    IUnknown* pUnkEventSink;
    DWORD dwAmbientFlags;
    COLORREF colorFore;
    COLORREF colorBack;
    IFont* pFont;
    IOleUndoManager* pUndoMgr;
    DWORD dwAppearance;
    LONG lcid;
    HPALETTE hpal;
    IBindHost* pBindHost;
    struct IOleControlSite* pOleControlSite;
    IServiceProvider* pServiceProvider;
};

// The control's answers to QuickActivate; the host sets cbSize before the call.
struct QACONTROL
{
    ULONG cbSize;
    DWORD dwMiscStatus;
    DWORD dwViewStatus;
    // This cookie and the next identify the connections made to the host's sinks. The host must
    // keep them, as it needs them to disconnect later.
    DWORD dwEventCookie;
    DWORD dwPropNotifyCookie;
    DWORD dwPointerActivationPolicy;
};

// Base of interfaces on both sides. Inheritance is not virtual, so a class implementing both
// IOleInPlaceObject and IOleInPlaceActiveObject contains two IOleWindow and two IUnknown parts;
// its QueryInterface must cast through one named base and give the same IUnknown pointer each
// time.
struct IOleWindow : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) = 0;
    virtual HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL fEnterMode) = 0;
};
// Must match the IID compiled into control servers digit for digit, or QueryInterface will not
// find the interface.
COM_INTERFACE_IID(IOleWindow, "{00000114-0000-0000-C000-000000000046}")

struct IOleClientSite : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SaveObject() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** ppContainer) = 0;
    virtual HRESULT STDMETHODCALLTYPE ShowObject() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL fShow) = 0;
    virtual HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() = 0;
};
COM_INTERFACE_IID(IOleClientSite, "{00000118-0000-0000-C000-000000000046}")

struct IOleInPlaceSite : IOleWindow
{
    // Refusal is S_FALSE, which is a success code, so the caller compares with S_OK rather than
    // using SUCCEEDED.
    virtual HRESULT STDMETHODCALLTYPE CanInPlaceActivate() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnInPlaceActivate() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnUIActivate() = 0;
    // Both rectangles are in the parent window's client coordinates. With a position from 10 to
    // 110 across and a clip from 0 to 60, only the control's left 50 pixels show.
    virtual HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** ppFrame,
                                                       IOleInPlaceUIWindow** ppDoc, LPRECT lprcPosRect,
                                                       LPRECT lprcClipRect,
                                                       LPOLEINPLACEFRAMEINFO lpFrameInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE Scroll(SIZE scrollExtant) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL fUndoable) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() = 0;
    virtual HRESULT STDMETHODCALLTYPE DiscardUndoState() = 0;
    virtual HRESULT STDMETHODCALLTYPE DeactivateAndUndo() = 0;
    // A request, not a notice: the control's rectangle changes only when the site answers with
    // SetObjectRects.
    virtual HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT lprcPosRect) = 0;
};
COM_INTERFACE_IID(IOleInPlaceSite, "{00000119-0000-0000-C000-000000000046}")

struct IOleObject : IUnknown
{
    // The control holds a reference to its site, and the site usually holds one to the control.
    // Passing null at teardown breaks that cycle; without it neither is freed.
    virtual HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* pClientSite) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** ppClientSite) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) = 0;
    virtual HRESULT STDMETHODCALLTYPE Close(DWORD dwSaveOption) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMoniker(DWORD dwWhichMoniker, IMoniker* pmk) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) = 0;
    virtual HRESULT STDMETHODCALLTYPE InitFromData(IDataObject* pDataObject, BOOL fCreation,
                                                   DWORD dwReserved) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD dwReserved, IDataObject** ppDataObject) = 0;
    // Activation re-enters the host: the control may call pActiveSite's methods before this
    // returns, so the site must be ready and no lock they need may be held.
    virtual HRESULT STDMETHODCALLTYPE DoVerb(LONG iVerb, MSG* lpmsg, IOleClientSite* pActiveSite, LONG lindex,
                                             HWND hwndParent, LPCRECT lprcPosRect) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) = 0;
    virtual HRESULT STDMETHODCALLTYPE Update() = 0;
    virtual HRESULT STDMETHODCALLTYPE IsUpToDate() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* pClsid) = 0;
    // The control allocates the text with the COM task allocator and the caller frees it with
    // CoTaskMemFree.
    virtual HRESULT STDMETHODCALLTYPE GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType) = 0;
    // Takes 0.01 mm units: 200 pixels at 96 dpi give 200 * 2540 / 96, about 5292.
    virtual HRESULT STDMETHODCALLTYPE SetExtent(DWORD dwDrawAspect, SIZEL* psizel) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetExtent(DWORD dwDrawAspect, SIZEL* psizel) = 0;
    virtual HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwConnection) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** ppenumAdvise) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE* pLogpal) = 0;
};
COM_INTERFACE_IID(IOleObject, "{00000112-0000-0000-C000-000000000046}")

struct IOleControl : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* pCI) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnMnemonic(MSG* pMsg) = 0;
    // DISPID_UNKNOWN means that more than one property may have changed, so the control reads
    // again all it uses.
    virtual HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID dispID) = 0;
    // Each TRUE needs its matching FALSE, or the control goes on withholding events.
    virtual HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL bFreeze) = 0;
};
COM_INTERFACE_IID(IOleControl, "{B196B288-BAB4-101A-B69C-00AA00341D07}")

struct IOleInPlaceObject : IOleWindow
{
    virtual HRESULT STDMETHODCALLTYPE InPlaceDeactivate() = 0;
    virtual HRESULT STDMETHODCALLTYPE UIDeactivate() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) = 0;
    virtual HRESULT STDMETHODCALLTYPE ReactivateAndUndo() = 0;
};
COM_INTERFACE_IID(IOleInPlaceObject, "{00000113-0000-0000-C000-000000000046}")

struct IOleInPlaceObjectWindowless : IOleInPlaceObject
{
    // S_OK means handled, with the answer in *plResult; S_FALSE leaves the message to the host's
    // default handling.
    virtual HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam,
                                                      LRESULT* plResult) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget** ppDropTarget) = 0;
};
COM_INTERFACE_IID(IOleInPlaceObjectWindowless, "{1C2056CC-5EF4-101B-8BC8-00AA003E3B29}")

struct IOleInPlaceActiveObject : IOleWindow
{
    // S_OK means the control consumed the key and the host must not dispatch it again; S_FALSE
    // passes it on.
    virtual HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* lpmsg) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL fActivate) = 0;
    virtual HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL fActivate) = 0;
    virtual HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow,
                                                   BOOL fFrameWindow) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnableModeless(BOOL fEnable) = 0;
};
COM_INTERFACE_IID(IOleInPlaceActiveObject, "{00000117-0000-0000-C000-000000000046}")

struct IViewObject : IUnknown
{
    // pfnContinue may be null; otherwise the control calls it with dwContinue during long drawing
    // and stops when it returns FALSE. lprcWBounds matters only when hdcDraw is a metafile.
    virtual HRESULT STDMETHODCALLTYPE Draw(DWORD dwDrawAspect, LONG lindex, void* pvAspect,
                                           DVTARGETDEVICE* ptd, HDC hdcTargetDev, HDC hdcDraw,
                                           LPCRECTL lprcBounds, LPCRECTL lprcWBounds,
                                           BOOL (*pfnContinue)(ULONG_PTR), ULONG_PTR dwContinue) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetColorSet(DWORD dwDrawAspect, LONG lindex, void* pvAspect,
                                                  DVTARGETDEVICE* ptd, HDC hicTargetDev,
                                                  LOGPALETTE** ppColorSet) = 0;
    virtual HRESULT STDMETHODCALLTYPE Freeze(DWORD dwDrawAspect, LONG lindex, void* pvAspect,
                                             DWORD* pdwFreeze) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unfreeze(DWORD dwFreeze) = 0;
    // Holds a single sink, which a later call replaces, so there is no cookie, unlike
    // IOleObject::Advise.
    virtual HRESULT STDMETHODCALLTYPE SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) = 0;
};
COM_INTERFACE_IID(IViewObject, "{0000010D-0000-0000-C000-000000000046}")

struct IViewObject2 : IViewObject
{
    // Differs in parameters from IOleObject::GetExtent, so a class implementing both interfaces
    // must override each separately.
    virtual HRESULT STDMETHODCALLTYPE GetExtent(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd,
                                                LPSIZEL lpsizel) = 0;
};
COM_INTERFACE_IID(IViewObject2, "{00000127-0000-0000-C000-000000000046}")

struct DVEXTENTINFO;
// The chain is single inheritance, so one pointer can answer queries for IViewObject, IViewObject2
// and IViewObjectEx; new methods may not be inserted between existing ones.
struct IViewObjectEx : IViewObject2
{
    virtual HRESULT STDMETHODCALLTYPE GetRect(DWORD dwAspect, LPRECTL pRect) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetViewStatus(DWORD* pdwStatus) = 0;
    // The return value tells only whether the test ran; hit or miss arrives in *pHitResult as a
    // HITRESULT value.
    virtual HRESULT STDMETHODCALLTYPE QueryHitPoint(DWORD dwAspect, LPCRECT pRectBounds, POINT ptlLoc,
                                                    LONG lCloseHint, DWORD* pHitResult) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryHitRect(DWORD dwAspect, LPCRECT pRectBounds, LPCRECT pRectLoc,
                                                   LONG lCloseHint, DWORD* pHitResult) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetNaturalExtent(DWORD dwAspect, LONG lindex, DVTARGETDEVICE* ptd,
                                                       HDC hicTargetDev, DVEXTENTINFO* pExtentInfo,
                                                       LPSIZEL pSizel) = 0;
};
COM_INTERFACE_IID(IViewObjectEx, "{3AF24292-0C96-11CE-A0CF-00AA00600AB8}")

struct IQuickActivate : IUnknown
{
    // Does not load the control's state: the host still calls Load or InitNew afterwards. If this
    // fails, the host makes the separate calls instead.
    virtual HRESULT STDMETHODCALLTYPE QuickActivate(QACONTAINER* pQaContainer, QACONTROL* pQaControl) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetContentExtent(LPSIZEL pSizel) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetContentExtent(LPSIZEL pSizel) = 0;
};
COM_INTERFACE_IID(IQuickActivate, "{CF51ED10-62FE-11CF-BF86-00A0C9034836}")

struct IPersist : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetClassID(CLSID* pClassID) = 0;
};
COM_INTERFACE_IID(IPersist, "{0000010C-0000-0000-C000-000000000046}")

struct IPersistStreamInit : IPersist
{
    // S_OK means changed and S_FALSE unchanged; SUCCEEDED is true for both.
    virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
    virtual HRESULT STDMETHODCALLTYPE Load(LPSTREAM pStm) = 0;
    virtual HRESULT STDMETHODCALLTYPE Save(LPSTREAM pStm, BOOL fClearDirty) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* pCbSize) = 0;
    // Called instead of Load, not as well as it, to give a new control its default state.
    virtual HRESULT STDMETHODCALLTYPE InitNew() = 0;
};
// Not derived from IPersistStream and has its own IID, so a control offering both must answer for
// each.
COM_INTERFACE_IID(IPersistStreamInit, "{7FD52380-4E07-101B-AE2D-08002B2EC713}")
