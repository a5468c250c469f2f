/*
 * Hosts an in-process COM control inside a window of the class library. The constructor makes the
 * object and its site, window creation activates it, and the destructor closes it through
 * Deactivate. While active, the control calls back through Site, which reaches the host by a plain
 * pointer, and the host passes size and focus on to the control. A non-null inPlace_ is the shared
 * sign that the control is active: Activate sets it last, and either Deactivate or the control's
 * own callback clears it.
 */
#include "platform/vcl/OleCtrls.h"

#include "platform/com/ComCheck.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchSink.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

namespace {

// HIMETRIC units (0.01 mm) of a length in screen pixels at 96 pixels per inch.
LONG Himetric(int pixels)
{
    // An inch is 2540 units, and adding 48, half the divisor, rounds to the nearest: 96 pixels
    // give 2540, and 10 give 25448 / 96 = 265. The product is widened first so that it cannot
    // overflow an int.
    return static_cast<LONG>((static_cast<long long>(pixels) * 2540 + 48) / 96);
}

} // namespace

// The host's client site and in-place site: the host's window, its client rectangle, no frame
// and no document window of its own (the form is the frame).
class TOleControl::Site : public Com::ComObject<IOleClientSite, IOleInPlaceSite>
{
public:
    explicit Site(TOleControl* host) : host_(host) {}
    // The control may hold references that keep the site alive after the host has gone, so the
    // methods that use host_ test it for null first.
    void Detach() { host_ = nullptr; }

    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override
    {
        if (moniker) {
            *moniker = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override
    {
        if (container) {
            *container = nullptr;
        }
        return E_NOINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override
    {
        if (!window) {
            return E_POINTER;
        }
        *window = host_ ? host_->Handle() : nullptr;
        return host_ ? S_OK : E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return host_ ? S_OK : S_FALSE; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnUIActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                               LPRECT position, LPRECT clip,
                                               LPOLEINPLACEFRAMEINFO info) override
    {
        // Both outputs are cleared before the other arguments are checked, so a failing call
        // leaves no stray pointers either.
        if (frame) {
            *frame = nullptr;
        }
        if (document) {
            *document = nullptr;
        }
        if (!host_ || !position || !clip) {
            return E_POINTER;
        }
        *position = host_->ClientRECT();
        *clip = *position;
        if (info) {
            info->fMDIApp = FALSE;
            TCustomForm* form = GetParentForm(host_);
            info->hwndFrame = form ? form->Handle() : nullptr;
            info->haccel = nullptr;
            info->cAccelEntries = 0;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override
    {
        // Once this is cleared, ControlWindow gives null, resizing no longer reaches the control,
        // and a later CreateWnd may activate it again.
        if (host_) {
            host_->inPlace_ = nullptr;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override
    {
        if (host_ && host_->inPlace_) {
            host_->inPlace_->InPlaceDeactivate();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT position) override
    {
        if (!position) {
            return E_POINTER;
        }
        // The rectangle the control asks for is granted unchanged, as both position and clip; the
        // host's own size stays as it is. A request made during activation, before inPlace_ is
        // set, is accepted without effect.
        if (host_ && host_->inPlace_) {
            return host_->inPlace_->SetObjectRects(position, position);
        }
        return S_OK;
    }

private:
    TOleControl* host_;
};

TOleControl::TOleControl(TComponent* AOwner, const CLSID& ClassId) : TWinControl(AOwner)
{
    HRESULT hr =
        CoCreateInstance(ClassId, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, oleObject_.PutVoid());
    if (FAILED(hr)) {
        throw EOleSysError(UnicodeString(Com::ResultMessage(hr)), hr);
    }
    // Made only after the object exists: a throw above skips this class's destructor, which is
    // what releases the site.
    site_ = new Site(this);
    SetTabStop(true);
}

TOleControl::TOleControl(TComponent* AOwner, const CLSID& ClassId, const IID& EventsIid)
    : TOleControl(AOwner, ClassId)
{
    // The sink keeps a bare pointer to the host, so it must be disconnected before the host goes.
    // Capturing params by reference works because Synchronize returns only after the handler has
    // run.
    auto sink = Com::DispatchSink::Create(EventsIid, [this](DISPID id, const DISPPARAMS& params) {
        // The handlers belong to the user-interface thread; a worker's event waits for them there.
        TThread::Synchronize(nullptr, [&] { InvokeEvent(id, params); });
        return S_OK;
    });
    HRESULT hr = Com::Advise(oleObject_.Get(), EventsIid, sink.Get(), &eventsCookie_);
    if (FAILED(hr)) {
        // The object is whole here: its destructor closes the control.
        throw EOleSysError(UnicodeString(Com::ResultMessage(hr)), hr);
    }
    // Kept because Unadvise needs the same IID along with the cookie.
    eventsIid_ = EventsIid;
}

// Also receives events fired while a derived wrapper is not yet constructed or already destroyed,
// as virtual calls then stop at this class.
void TOleControl::InvokeEvent(DISPID, const DISPPARAMS&) {}

TOleControl::~TOleControl()
{
    // Runs before Detach so that callbacks the control makes while closing still find the host.
    Deactivate();
    if (site_) {
        site_->Detach();
        site_->Release();
    }
}

HWND TOleControl::ControlWindow() const
{
    HWND window = nullptr;
    if (inPlace_ && SUCCEEDED(inPlace_->GetWindow(&window))) {
        return window;
    }
    return nullptr;
}

RECT TOleControl::ClientRECT() const
{
    return RECT{0, 0, ClientWidth(), ClientHeight()};
}

void TOleControl::CreateWnd()
{
    TWinControl::CreateWnd();
    // During activation inPlace_ is still null, so activating_ is what stops a nested CreateWnd
    // from starting a second one.
    if (!inPlace_ && !activating_) {
        Activate();
    }
}

void TOleControl::Activate()
{
    activating_ = true;
    DWORD misc = 0;
    oleObject_->GetMiscStatus(DVASPECT_CONTENT, &misc);
    // Shared by the two possible moments below. Quick activation hands over the site within its
    // container data; a control that lacks it or fails it gets SetClientSite instead.
    auto setSite = [&] {
        QACONTAINER container{};
        container.cbSize = sizeof(container);
        container.pClientSite = site_;
        QACONTROL control{};
        control.cbSize = sizeof(control);
        Com::ComPtr<IQuickActivate> quick = oleObject_.As<IQuickActivate>();
        if (!quick || FAILED(quick->QuickActivate(&container, &control))) {
            oleObject_->SetClientSite(site_);
        }
    };
    // Controls with this flag need the site before they initialise, for instance to read ambient
    // properties in InitNew; the others get it afterwards.
    if (misc & OLEMISC_SETCLIENTSITEFIRST) {
        setSite();
    }
    if (Com::ComPtr<IPersistStreamInit> persist = oleObject_.As<IPersistStreamInit>()) {
        persist->InitNew();
    }
    if (!(misc & OLEMISC_SETCLIENTSITEFIRST)) {
        setSite();
    }
    SIZEL extent{Himetric(ClientWidth()), Himetric(ClientHeight())};
    oleObject_->SetExtent(DVASPECT_CONTENT, &extent);
    const RECT position = ClientRECT();
    HRESULT hr = oleObject_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, Handle(), &position);
    // Cleared before the throw, so that a later CreateWnd can try again.
    activating_ = false;
    if (FAILED(hr)) {
        throw EOleSysError(UnicodeString(Com::ResultMessage(hr)), hr);
    }
    inPlace_ = oleObject_.As<IOleInPlaceObject>();
}

void TOleControl::Deactivate()
{
    if (!oleObject_) {
        return;
    }
    // Events are cut off first, so that none fired during closing reaches a host being destroyed.
    if (eventsCookie_) {
        Com::Unadvise(oleObject_.Get(), eventsIid_, eventsCookie_);
        eventsCookie_ = 0;
    }
    // The local reference keeps the interface alive through the call, during which the site's
    // OnInPlaceDeactivate clears the member.
    if (Com::ComPtr<IOleInPlaceObject> inPlace = std::move(inPlace_)) {
        inPlace->InPlaceDeactivate();
    }
    oleObject_->Close(OLECLOSE_NOSAVE);
    // Makes the control let go of the site, which it would otherwise still reference.
    oleObject_->SetClientSite(nullptr);
    // A null object turns any further Deactivate into a no-op.
    oleObject_ = nullptr;
}

void TOleControl::BoundsChanged(bool SizeChanged)
{
    TWinControl::BoundsChanged(SizeChanged);
    // A move alone needs nothing: the control's window is a child and travels with the host's.
    if (SizeChanged && inPlace_) {
        const RECT position = ClientRECT();
        inPlace_->SetObjectRects(&position, &position);
        SIZEL extent{Himetric(ClientWidth()), Himetric(ClientHeight())};
        oleObject_->SetExtent(DVASPECT_CONTENT, &extent);
    }
}

void TOleControl::WndProc(TMessage& Message)
{
    TWinControl::WndProc(Message);
    if (Message.Msg == WM_SETFOCUS) {
        // The host holds no input of its own: the focus goes on to the control's window.
        TWinControl* window = FindControl(ControlWindow());
        if (window && window->CanFocus()) {
            window->SetFocus();
        }
    }
}
