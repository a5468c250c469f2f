#pragma once

// The server side of a control that a form hosts (OleCtrls.h): the base a COM server's control
// class derives from. It answers the OLE control interfaces the hosts use and, when the host
// activates it in place, makes a child window of the host's window that it paints into and that
// receives the mouse and keyboard:
//
//   class CMyControl : public Platform::OleControl<IMyControl> {
//       const CLSID& ClassId() const override { return CLSID_MyControl; }
//       void OnDraw(HDC dc, const RECT& bounds) override { ... }
//       bool OnMessage(UINT msg, WPARAM w, LPARAM l, LRESULT& result) override { ... }
//   };
//
// The window lives from DoVerb (in-place activation) to InPlaceDeactivate, Close or the object's
// end; it is a child window with the styles child, visible, clip-siblings and clip-children,
// placed at the rectangle the host gives (SetObjectRects). Everything runs on the host's
// user-interface thread, as an apartment-threaded control does. No properties are persisted.
//
// OleControlOn names the object base: Com::AggregatableObject (ComAggregation.h) makes a control
// that an outer object can aggregate, constructed from the outer unknown. OleControl is the
// control on Com::ComObject.

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/OleControlInterfaces.h"
#include "platform/vcl/Messages.h"
#include "platform/win/WinError.h"

#include <functional>

namespace Platform {

// The control's window (internal to the base below): a windowed control whose messages go to
// the control object first, whose paint draws through it, and which tells the object when it
// goes (with its parent, say) so no pointer to it is left behind.
class PLATFORM_API OleControlWindow
{
public:
    struct Callbacks
    {
        std::function<bool(TMessage& message)> message; // true: handled, Result set
        std::function<void(HDC dc, const RECT& bounds)> draw;
        std::function<void()> gone;
    };
    // Null when parent names no window of this process (the host's window must be one).
    static OleControlWindow* Create(HWND parent, const RECT& bounds, Callbacks callbacks);
    virtual ~OleControlWindow() = default;
    virtual HWND Handle() = 0;
    virtual void SetBounds(const RECT& bounds) = 0;
    virtual void Invalidate() = 0;
    // Destroys the window (without calling gone).
    virtual void Destroy() = 0;
};

template <template <class...> class Base, class... Own>
class OleControlOn : public Base<Own..., IOleObject, IOleControl, IOleInPlaceObjectWindowless,
                                 IOleInPlaceActiveObject, IViewObjectEx, IQuickActivate, IPersistStreamInit>
{
    using ObjectBase = Base<Own..., IOleObject, IOleControl, IOleInPlaceObjectWindowless,
                            IOleInPlaceActiveObject, IViewObjectEx, IQuickActivate, IPersistStreamInit>;

public:
    using ObjectBase::ObjectBase;

    // ---- IOleObject ----
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override
    {
        site_ = Com::ComPtr<IOleClientSite>(site);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** site) override
    {
        if (!site) {
            return E_POINTER;
        }
        *site = site_.Get();
        if (*site) {
            (*site)->AddRef();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Close(DWORD) override
    {
        InPlaceDeactivate();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override
    {
        if (moniker) {
            *moniker = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject** data) override
    {
        if (data) {
            *data = nullptr;
        }
        return E_NOTIMPL;
    }
    // Every verb that shows the control (primary, show, in-place and UI activation) activates it
    // in place in hwndParent at lprcPosRect (the in-place site's rectangle when null); hiding
    // deactivates it.
    HRESULT STDMETHODCALLTYPE DoVerb(LONG verb, MSG*, IOleClientSite* activeSite, LONG, HWND hwndParent,
                                     LPCRECT lprcPosRect) override
    {
        if (verb == OLEIVERB_HIDE) {
            return InPlaceDeactivate();
        }
        if (verb != OLEIVERB_PRIMARY && verb != OLEIVERB_SHOW && verb != OLEIVERB_INPLACEACTIVATE &&
            verb != OLEIVERB_UIACTIVATE) {
            return E_NOTIMPL;
        }
        if (window_) {
            return S_OK;
        }
        IOleClientSite* site = activeSite ? activeSite : site_.Get();
        Com::ComPtr<IOleInPlaceSite> inPlace;
        if (site) {
            site->QueryInterface(IID_IOleInPlaceSite, inPlace.PutVoid());
        }
        RECT position = lprcPosRect ? *lprcPosRect : RECT{0, 0, 0, 0};
        if (inPlace) {
            if (inPlace->CanInPlaceActivate() != S_OK) {
                return E_FAIL;
            }
            if (!hwndParent) {
                inPlace->GetWindow(&hwndParent);
            }
            if (!lprcPosRect) {
                IOleInPlaceFrame* frame = nullptr;
                IOleInPlaceUIWindow* document = nullptr;
                RECT clip{};
                OLEINPLACEFRAMEINFO info{};
                info.cb = sizeof(info);
                inPlace->GetWindowContext(&frame, &document, &position, &clip, &info);
                if (frame) {
                    reinterpret_cast<IUnknown*>(frame)->Release();
                }
                if (document) {
                    reinterpret_cast<IUnknown*>(document)->Release();
                }
            }
        }
        if (!hwndParent) {
            return E_INVALIDARG;
        }
        OleControlWindow::Callbacks callbacks;
        callbacks.message = [this](TMessage& m) {
            LRESULT result = 0;
            const bool handled = OnMessage(m.Msg, m.WParam, m.LParam, result);
            m.Result = result;
            return handled;
        };
        callbacks.draw = [this](HDC dc, const RECT& bounds) { OnDraw(dc, bounds); };
        callbacks.gone = [this] { window_ = nullptr; };
        window_ = OleControlWindow::Create(hwndParent, position, std::move(callbacks));
        if (!window_) {
            return E_INVALIDARG;
        }
        inPlaceSite_ = inPlace;
        if (inPlaceSite_) {
            inPlaceSite_->OnInPlaceActivate();
        }
        OnCreate(window_->Handle());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** verbs) override
    {
        if (verbs) {
            *verbs = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* clsid) override { return GetClassID(clsid); }
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR* type) override
    {
        if (type) {
            *type = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD aspect, SIZEL* size) override
    {
        if (!size) {
            return E_POINTER;
        }
        if (aspect != DVASPECT_CONTENT) {
            return E_FAIL;
        }
        extent_ = *size;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, SIZEL* size) override
    {
        if (!size) {
            return E_POINTER;
        }
        if (aspect != DVASPECT_CONTENT) {
            return E_FAIL;
        }
        *size = extent_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD* connection) override
    {
        if (connection) {
            *connection = 0;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return OLE_E_NOCONNECTION; }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** advise) override
    {
        if (advise) {
            *advise = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override
    {
        if (!status) {
            return E_POINTER;
        }
        *status = MiscStatus();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // ---- IOleControl ----
    HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* info) override
    {
        if (!info) {
            return E_POINTER;
        }
        info->hAccel = nullptr;
        info->cAccel = 0;
        info->dwFlags = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnMnemonic(MSG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL freeze) override
    {
        freezeCount_ += freeze ? 1 : (freezeCount_ > 0 ? -1 : 0);
        return S_OK;
    }

    // ---- IOleWindow (of the in-place object and the active object) ----
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override
    {
        if (!window) {
            return E_POINTER;
        }
        *window = window_ ? window_->Handle() : nullptr;
        return window_ ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // ---- IOleInPlaceObject, IOleInPlaceObjectWindowless ----
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override
    {
        if (!window_) {
            return S_OK;
        }
        OnDestroy();
        OleControlWindow* window = window_;
        window_ = nullptr;
        window->Destroy();
        if (Com::ComPtr<IOleInPlaceSite> site = std::move(inPlaceSite_)) {
            site->OnInPlaceDeactivate();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT) override
    {
        if (!position) {
            return E_POINTER;
        }
        if (!window_) {
            return OLE_E_NOT_INPLACEACTIVE;
        }
        window_->SetBounds(*position);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }
    // A windowless host hands the window's messages in: handled ones answer S_OK.
    HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam,
                                              LRESULT* result) override
    {
        LRESULT r = 0;
        const bool handled = OnMessage(msg, wParam, lParam, r);
        if (result) {
            *result = r;
        }
        return handled ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget** target) override
    {
        if (target) {
            *target = nullptr;
        }
        return E_NOTIMPL;
    }

    // ---- IOleInPlaceActiveObject ----
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*) override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL) override { return S_OK; }

    // ---- IViewObject, IViewObject2, IViewObjectEx ----
    // Draws the content into any DC (a picture of the control, a print).
    HRESULT STDMETHODCALLTYPE Draw(DWORD aspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds,
                                   LPCRECTL, BOOL (*)(ULONG_PTR), ULONG_PTR) override
    {
        if (aspect != DVASPECT_CONTENT) {
            return DV_E_DVASPECT;
        }
        if (!dc || !bounds) {
            return E_INVALIDARG;
        }
        OnDraw(dc, RECT{bounds->left, bounds->top, bounds->right, bounds->bottom});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** set) override
    {
        if (set) {
            *set = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unfreeze(DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetAdvise(DWORD, DWORD, IAdviseSink*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAdvise(DWORD*, DWORD*, IAdviseSink** sink) override
    {
        if (sink) {
            *sink = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override
    {
        return GetExtent(aspect, size);
    }
    HRESULT STDMETHODCALLTYPE GetRect(DWORD, LPRECTL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetViewStatus(DWORD* status) override
    {
        if (!status) {
            return E_POINTER;
        }
        *status = VIEWSTATUS_OPAQUE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT at, LONG, DWORD* hit) override
    {
        if (!bounds || !hit) {
            return E_POINTER;
        }
        if (aspect != DVASPECT_CONTENT) {
            return E_FAIL;
        }
        *hit = at.x >= bounds->left && at.x < bounds->right && at.y >= bounds->top && at.y < bounds->bottom
                   ? HITRESULT_HIT
                   : HITRESULT_OUTSIDE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT area, LONG,
                                           DWORD* hit) override
    {
        if (!bounds || !area || !hit) {
            return E_POINTER;
        }
        if (aspect != DVASPECT_CONTENT) {
            return E_FAIL;
        }
        *hit = area->left < bounds->right && area->right > bounds->left && area->top < bounds->bottom &&
                       area->bottom > bounds->top
                   ? HITRESULT_HIT
                   : HITRESULT_OUTSIDE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*,
                                               LPSIZEL) override
    {
        return E_NOTIMPL;
    }

    // ---- IQuickActivate ----
    // The container's site and the control's status in one call; events are connected by the
    // control's own connection points (QuickActivateEvents).
    HRESULT STDMETHODCALLTYPE QuickActivate(QACONTAINER* container, QACONTROL* control) override
    {
        if (!container || !control) {
            return E_POINTER;
        }
        if (container->cbSize < sizeof(QACONTAINER) || control->cbSize < sizeof(QACONTROL)) {
            return E_INVALIDARG;
        }
        SetClientSite(container->pClientSite);
        control->dwMiscStatus = MiscStatus();
        control->dwViewStatus = VIEWSTATUS_OPAQUE;
        control->dwEventCookie = container->pUnkEventSink ? QuickActivateEvents(container->pUnkEventSink) : 0;
        control->dwPropNotifyCookie = 0;
        control->dwPointerActivationPolicy = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetContentExtent(LPSIZEL size) override
    {
        return SetExtent(DVASPECT_CONTENT, size);
    }
    HRESULT STDMETHODCALLTYPE GetContentExtent(LPSIZEL size) override
    {
        return GetExtent(DVASPECT_CONTENT, size);
    }

    // ---- IPersist, IPersistStreamInit (nothing is persisted) ----
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* clsid) override
    {
        if (!clsid) {
            return E_POINTER;
        }
        *clsid = ClassId();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(LPSTREAM stream) override { return stream ? S_OK : E_POINTER; }
    HRESULT STDMETHODCALLTYPE Save(LPSTREAM stream, BOOL) override { return stream ? S_OK : E_POINTER; }
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override
    {
        if (!size) {
            return E_POINTER;
        }
        size->QuadPart = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InitNew() override { return S_OK; }

protected:
    ~OleControlOn() override
    {
        if (window_) {
            window_->Destroy();
        }
    }

    virtual const CLSID& ClassId() const = 0;
    // Paints the control into dc within bounds (the window's client area, or the rectangle of
    // IViewObject::Draw).
    virtual void OnDraw(HDC dc, const RECT& bounds) = 0;
    // A message of the control's window; true when handled (result is then its answer and the
    // window's default handling does not run).
    virtual bool OnMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
    // The window was made (after in-place activation) or is about to go.
    virtual void OnCreate(HWND) {}
    virtual void OnDestroy() {}
    // Connects the container's event sink; the connection's cookie, 0 when none was made.
    virtual DWORD QuickActivateEvents(IUnknown*) { return 0; }
    virtual DWORD MiscStatus() const
    {
        return OLEMISC_RECOMPOSEONRESIZE | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
               OLEMISC_SETCLIENTSITEFIRST;
    }

    // The control's window (null while it is not active in place); redraws it.
    HWND Window() const { return window_ ? window_->Handle() : nullptr; }
    void Redraw()
    {
        if (window_) {
            window_->Invalidate();
        }
    }
    IOleClientSite* ClientSite() const { return site_.Get(); }

    void* FindInterface(REFIID riid) override
    {
        if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject) {
            return static_cast<IOleInPlaceObject*>(static_cast<IOleInPlaceObjectWindowless*>(this));
        }
        if (riid == IID_IViewObject || riid == IID_IViewObject2) {
            return static_cast<IViewObject2*>(static_cast<IViewObjectEx*>(this));
        }
        if (riid == IID_IPersist) {
            return static_cast<IPersist*>(static_cast<IPersistStreamInit*>(this));
        }
        return nullptr;
    }

private:
    Com::ComPtr<IOleClientSite> site_;
    Com::ComPtr<IOleInPlaceSite> inPlaceSite_;
    OleControlWindow* window_ = nullptr;
    SIZEL extent_{2540, 2540}; // 1 inch in HIMETRIC until the host sets it
    int freezeCount_ = 0;
};

template <class... Own> using OleControl = OleControlOn<Com::ComObject, Own...>;

} // namespace Platform
