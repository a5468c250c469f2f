// The class-library wrapper of the capture control.

#include "suite/QivDxGrab4/TCVideoDxCapture4.h"

#include "platform/com/ComBstr.h"
#include "platform/com/DispatchParams.h"
#include "platform/com/ErrorInfo.h"

namespace {

// Turns a failing HRESULT into an EOleSysError that carries the code and the error text taken from
// the COM side. Without such a text the call's name is used: a failing StartDevice then reads
// "StartDevice failed." Success codes other than S_OK, such as S_FALSE, pass without an exception.
void Check(HRESULT hr, const char16_t* call)
{
    if (FAILED(hr)) {
        std::u16string text = Com::TakeErrorDescription();
        throw EOleSysError(UnicodeString(text.empty() ? std::u16string(call) + u" failed." : text), hr);
    }
}

// Passes the length explicitly instead of relying on a terminator. The result owns its string, so
// in `MakeText(x).Get()` the pointer is good only until the end of the full expression, which
// covers the call it is an argument of.
Com::Bstr MakeText(const UnicodeString& text)
{
    return Com::Bstr(text.c_str(), size_t(text.Length()));
}

} // namespace

// The TOleControl base is built first from the class id and the event interface id; control_ is
// then asked of that finished base, so it can't be moved ahead of it.
TCVideoDxCapture4::TCVideoDxCapture4(TComponent* AOwner)
    : TOleControl(AOwner, CLSID_CVideoDxCapture4, DIID__ICVideoDxCapture4Events),
      control_(TOleControl::ControlInterface<ICVideoDxCapture4>())
{
}

void TCVideoDxCapture4::DetectDevices(int Types)
{
    Check(control_->DetectDevices(Types), u"DetectDevices");
}

void TCVideoDxCapture4::StartDevice()
{
    Check(control_->StartDevice(), u"StartDevice");
}

void TCVideoDxCapture4::StopDevice()
{
    Check(control_->StopDevice(), u"StopDevice");
}

void TCVideoDxCapture4::ReleaseDevices()
{
    Check(control_->ReleaseDevices(), u"ReleaseDevices");
}

void TCVideoDxCapture4::ApplyDeviceSettings()
{
    Check(control_->ApplyDeviceSettings(), u"ApplyDeviceSettings");
}

void TCVideoDxCapture4::StartCapture(int Mode)
{
    Check(control_->StartCapture(Mode), u"StartCapture");
}

void TCVideoDxCapture4::ChangeCaptureMode(int Mode)
{
    Check(control_->ChangeCaptureMode(Mode), u"ChangeCaptureMode");
}

void TCVideoDxCapture4::StopCapture()
{
    Check(control_->StopCapture(), u"StopCapture");
}

// Two kinds of error meet here: a failure of the call itself throws, while a queued capture error
// comes back in Code and Text without an exception. Both outputs are written only after Check, so
// a throw leaves the caller's variables as they were.
void TCVideoDxCapture4::GetLastError(int& Code, UnicodeString& Text)
{
    LONG code = 0;
    Com::Bstr text;
    Check(control_->GetLastError(&code, text.Out()), u"GetLastError");
    Code = code;
    Text = UnicodeString(text.View());
}

// Unlike the calls that go through Check, a refusal is an ordinary answer here and gives a null
// pointer, so callers test the result instead of catching.
Com::ComPtr<IUnknown> TCVideoDxCapture4::GetControlInterface(int Id)
{
    IUnknown* object = nullptr;
    if (FAILED(control_->GetControlInterface(Id, &object))) {
        // Takes the error text and drops it, so that a later failure that sets no text of its own
        // isn't reported with this one.
        Com::TakeErrorDescription();
        return nullptr;
    }
    // The reference received through the out parameter passes to the ComPtr, which releases it.
    return Com::ComPtr<IUnknown>::Adopt(object);
}

void TCVideoDxCapture4::SetAdditionalParam(const UnicodeString& Name, const VARIANT& Value)
{
    Check(control_->SetAdditionalParam(MakeText(Name).Get(), Value), u"SetAdditionalParam");
}

bool TCVideoDxCapture4::GetDevicePropertyPage(Com::ComPtr<IUnknown>& Object, Com::ComPtr<IUnknown>& Pages)
{
    IUnknown* object = nullptr;
    IUnknown* pages = nullptr;
    HRESULT hr = control_->GetDevicePropertyPage(&object, &pages);
    // Both pointers are adopted before the result is looked at, so whatever came back is released
    // by its ComPtr even when the method returns false.
    Object = Com::ComPtr<IUnknown>::Adopt(object);
    Pages = Com::ComPtr<IUnknown>::Adopt(pages);
    if (hr != S_OK) {
        Com::TakeErrorDescription();
    }
    // Compared with S_OK and not tested with SUCCEEDED, because S_FALSE also counts as success:
    // S_FALSE with two nulls gives false. True promises that both pointers are set.
    return hr == S_OK && Object && Pages;
}

// A null result is not an error: Check throws only on a failing HRESULT, so callers must test the
// pointer.
Com::ComPtr<IUnknown> TCVideoDxCapture4::get_deviceOutputQivVideoFormat()
{
    IUnknown* format = nullptr;
    Check(control_->get_deviceOutputQivVideoFormat(&format), u"deviceOutputQivVideoFormat");
    return Com::ComPtr<IUnknown>::Adopt(format);
}

// The macros below write one wrapper method per property. `##` joins the name to get_ or put_, and
// `u## #name` makes it a char16_t literal for Check: deviceCount gives `int deviceCount() const`,
// which calls get_deviceCount and on failure can report "deviceCount failed."
#define ORBELLE_LONG_GETTER(name)                                                                            \
    int TCVideoDxCapture4::name() const                                                                      \
    {                                                                                                        \
        LONG v = 0;                                                                                          \
        Check(control_->get_##name(&v), u## #name);                                                          \
        return v;                                                                                            \
    }
// The wrapper's set_ prefix maps to the interface's put_. The error text names only the property,
// so a failed read and a failed write of deviceNum have the same fallback text.
#define ORBELLE_LONG_SETTER(name)                                                                            \
    void TCVideoDxCapture4::set_##name(int Value)                                                            \
    {                                                                                                        \
        Check(control_->put_##name(Value), u## #name);                                                       \
    }
// VARIANT_TRUE is -1, not 1, so the value is compared with VARIANT_FALSE and any nonzero value
// reads as true.
#define ORBELLE_BOOL_GETTER(name)                                                                            \
    bool TCVideoDxCapture4::name() const                                                                     \
    {                                                                                                        \
        VARIANT_BOOL v = VARIANT_FALSE;                                                                      \
        Check(control_->get_##name(&v), u## #name);                                                          \
        return v != VARIANT_FALSE;                                                                           \
    }
// Converted explicitly, since a plain bool would arrive as 1 and fail a comparison with
// VARIANT_TRUE.
#define ORBELLE_BOOL_SETTER(name)                                                                            \
    void TCVideoDxCapture4::set_##name(bool Value)                                                           \
    {                                                                                                        \
        Check(control_->put_##name(Value ? VARIANT_TRUE : VARIANT_FALSE), u## #name);                        \
    }
// The UnicodeString is made from the view while v still holds the string; v frees it on return.
#define ORBELLE_TEXT_GETTER(name)                                                                            \
    UnicodeString TCVideoDxCapture4::name() const                                                            \
    {                                                                                                        \
        Com::Bstr v;                                                                                         \
        Check(control_->get_##name(v.Out()), u## #name);                                                     \
        return UnicodeString(v.View());                                                                      \
    }
// The temporary from MakeText lives until the whole Check expression ends, so the string outlasts
// the put_ call.
#define ORBELLE_TEXT_SETTER(name)                                                                            \
    void TCVideoDxCapture4::set_##name(const UnicodeString& Value)                                           \
    {                                                                                                        \
        Check(control_->put_##name(MakeText(Value).Get()), u## #name);                                       \
    }

// Each line must match a get_ or put_ method of ICVideoDxCapture4 and a declaration in the class.
// A name listed only as a getter, such as deviceCount or operation, is read-only. The two format
// properties return objects and are written by hand instead.
ORBELLE_LONG_GETTER(deviceCount)
ORBELLE_LONG_GETTER(deviceNum)
ORBELLE_LONG_SETTER(deviceNum)
ORBELLE_TEXT_GETTER(deviceName)
ORBELLE_LONG_GETTER(deviceType)
ORBELLE_LONG_GETTER(captureMode)
ORBELLE_BOOL_GETTER(deviceStarted)
ORBELLE_LONG_GETTER(deviceOutputCount)
ORBELLE_LONG_GETTER(deviceOutputNum)
ORBELLE_LONG_SETTER(deviceOutputNum)
ORBELLE_TEXT_GETTER(deviceOutputName)
ORBELLE_LONG_GETTER(deviceSelectedOutput)
ORBELLE_LONG_GETTER(audioInputMode)
ORBELLE_LONG_GETTER(deviceInputCount)
ORBELLE_LONG_GETTER(deviceInputNum)
ORBELLE_LONG_SETTER(deviceInputNum)
ORBELLE_TEXT_GETTER(deviceInputName)
ORBELLE_LONG_GETTER(deviceSelectedInput)
ORBELLE_TEXT_GETTER(captureFileName)
ORBELLE_TEXT_SETTER(captureFileName)
ORBELLE_BOOL_GETTER(captureFormatNative)
ORBELLE_BOOL_SETTER(captureFormatNative)
ORBELLE_BOOL_GETTER(droppedFramesKnown)
ORBELLE_LONG_GETTER(droppedFrames)
ORBELLE_BOOL_GETTER(logFileEnabled)
ORBELLE_BOOL_SETTER(logFileEnabled)
ORBELLE_TEXT_GETTER(logFolder)
ORBELLE_TEXT_SETTER(logFolder)
ORBELLE_LONG_GETTER(operation)

Com::ComPtr<IUnknown> TCVideoDxCapture4::deviceOutputQivAudioFormat() const
{
    IUnknown* format = nullptr;
    Check(control_->get_deviceOutputQivAudioFormat(&format), u"deviceOutputQivAudioFormat");
    return Com::ComPtr<IUnknown>::Adopt(format);
}

// Unpacks an event's arguments by position and passes them to the matching handler, with this
// control as the sender. Index 0 is the first argument as the event declares it. An event without
// a handler is dropped.
void TCVideoDxCapture4::InvokeEvent(DISPID DispId, const DISPPARAMS& Params)
{
    Com::DispatchParams args(&Params);
    // Start at 0 so that no handler is ever given an uninitialised number.
    LONG a = 0, b = 0, c = 0;
    switch (DispId) {
    case DISPID_DxCaptureEvents_OnDeviceArrived: {
        std::u16string name;
        args.GetLong(0, &a);
        args.GetLong(1, &b);
        args.GetText(2, &name);
        if (OnDeviceArrived) {
            // The handler's order differs from the event's: number, type, name becomes number,
            // name, type. An arrival of (2, 4, "Card") calls OnDeviceArrived(this, 2, "Card", 4).
            OnDeviceArrived(this, a, UnicodeString(name), b);
        }
        break;
    }
    case DISPID_DxCaptureEvents_OnDeviceRemoved:
        args.GetLong(0, &a);
        if (OnDeviceRemoved) {
            OnDeviceRemoved(this, a);
        }
        break;
    // Both events carry button, x and y, so they share the unpacking and the id is tested again to
    // pick the handler. A press of (1, 40, 30) calls OnMouseDown(this, 1, 40, 30): the right
    // button at x 40, y 30.
    case DISPID_DxCaptureEvents_OnMouseDown:
    case DISPID_DxCaptureEvents_OnMouseUp:
        args.GetLong(0, &a);
        args.GetLong(1, &b);
        args.GetLong(2, &c);
        if (DispId == DISPID_DxCaptureEvents_OnMouseDown && OnMouseDown) {
            OnMouseDown(this, a, b, c);
        } else if (DispId == DISPID_DxCaptureEvents_OnMouseUp && OnMouseUp) {
            OnMouseUp(this, a, b, c);
        }
        break;
    // These carry a position only, so argument 0 is x here, not a button.
    case DISPID_DxCaptureEvents_OnMouseMove:
    case DISPID_DxCaptureEvents_OnDblClick:
        args.GetLong(0, &a);
        args.GetLong(1, &b);
        if (DispId == DISPID_DxCaptureEvents_OnMouseMove && OnMouseMove) {
            OnMouseMove(this, a, b);
        } else if (DispId == DISPID_DxCaptureEvents_OnDblClick && OnDblClick) {
            OnDblClick(this, a, b);
        }
        break;
    // Ids not listed above are ignored, so a new event stays silent until it gets a case here.
    default:
        break;
    }
}
