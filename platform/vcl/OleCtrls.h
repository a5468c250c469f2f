#pragma once

// A control made by a COM server, hosted on a form (the class library's OLE control host). The
// host creates the server's object by class identifier, in process, and when its own window is
// made activates it in place inside that window: quick activation (or SetClientSite) with the
// host's client site, InitNew, the extent, then DoVerb(OLEIVERB_INPLACEACTIVATE) with the host's
// window and client rectangle, so the control makes its own child window there (OleControl.h).
// The control follows the host's size (SetObjectRects) and gets the focus when the host gets it;
// freeing the host deactivates and closes the control before the host's window goes.
//
// A wrapper of a control class with events (a dispinterface its object fires through its
// connection points) names the events' IID and overrides InvokeEvent. Events reach InvokeEvent on
// the user-interface thread: one fired on another thread waits there until it has run, as a call
// into the host's apartment does.

#include "platform/com/ComPtr.h"
#include "platform/com/OleAuto.h"
#include "platform/com/OleControlInterfaces.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/SysUtils.h"

// A COM call that failed, with its result.
class PLATFORM_API EOleSysError : public Exception
{
public:
    EOleSysError(const UnicodeString& Msg, HRESULT ErrorCode) : Exception(Msg), errorCode_(ErrorCode) {}
    HRESULT ErrorCode() const { return errorCode_; }

private:
    HRESULT errorCode_;
};

class PLATFORM_API TOleControl : public TWinControl
{
public:
    // Raises EOleSysError when the object cannot be made (a class not registered, COM not
    // initialised on this thread, a server without IOleObject).
    TOleControl(TComponent* AOwner, const CLSID& ClassId);
    // Also connects to the control's events (EOleSysError when it offers none of that IID).
    TOleControl(TComponent* AOwner, const CLSID& ClassId, const IID& EventsIid);
    ~TOleControl() override;

    IOleObject* OleObject() const { return oleObject_.Get(); }
    // Another interface of the control object; null when it has none.
    template <class T> Com::ComPtr<T> ControlInterface() const { return oleObject_.template As<T>(); }
    // The control's own window inside this one once it is active in place, else null.
    HWND ControlWindow() const;

protected:
    void CreateWnd() override;
    void BoundsChanged(bool SizeChanged) override;
    void WndProc(TMessage& Message) override;
    // An event of the control (the arguments in DISPPARAMS order: last argument first).
    virtual void InvokeEvent(DISPID DispId, const DISPPARAMS& Params);

private:
    class Site;
    void Activate();
    void Deactivate();
    RECT ClientRECT() const;

    Com::ComPtr<IOleObject> oleObject_;
    Com::ComPtr<IOleInPlaceObject> inPlace_;
    Site* site_ = nullptr; // counted: one reference held here
    IID eventsIid_{};
    DWORD eventsCookie_ = 0;
    bool activating_ = false;
};
