// The class-library wrapper of the image view control.

#include "suite/QivPictureCanvas5/TImageView5.h"

#include "platform/com/ComBstr.h"
#include "platform/com/DispatchArguments.h"
#include "platform/com/DispatchParams.h"

// The base class must be constructed with the class and event identifiers before the control's
// interface can be asked for. The pointer may stay empty, so each method tests it before calling
// through it.
TImageView5::TImageView5(TComponent* AOwner)
    : TOleControl(AOwner, CLSID_ImageView5, DIID__IImageView5Events),
      control_(TOleControl::ControlInterface<IImageView5>())
{
}

bool TImageView5::SetMediaData(IUnknown* Frame)
{
    // The result is also false when there is no control to pass the frame to.
    return control_ && SUCCEEDED(control_->SetMediaData(Frame));
}

void TImageView5::ZoomToFit()
{
    if (control_) {
        control_->ZoomToFit();
    }
}

bool TImageView5::BeginTracks(const UnicodeString& Xml)
{
    if (!control_) {
        return false;
    }
    // The temporary string lives until the end of the full expression, so its pointer stays valid
    // for the whole call.
    return SUCCEEDED(control_->BeginTracks(Com::Bstr(Xml.c_str(), size_t(Xml.Length())).Get()));
}

void TImageView5::EndTrack()
{
    if (control_) {
        control_->EndTrack();
    }
}

HRESULT TImageView5::SetProperty(DISPID DispId, const VARIANT& Value)
{
    if (!control_) {
        return E_NOINTERFACE;
    }
    return Com::InvokeMember(control_.Get(), DispId, DISPATCH_PROPERTYPUT, nullptr, Value);
}

// Value is initialised without being cleared first, so the caller should pass a variant that owns
// nothing; after success the caller owns the content.
HRESULT TImageView5::GetProperty(DISPID DispId, VARIANT& Value) const
{
    VariantInit(&Value);
    if (!control_) {
        return E_NOINTERFACE;
    }
    Com::Variant value;
    const HRESULT hr = Com::InvokeMember(control_.Get(), DispId, DISPATCH_PROPERTYGET, &value);
    if (SUCCEEDED(hr)) {
        // Detaching hands the content over, so the local variant no longer frees it on return.
        Value = value.Detach();
    }
    return hr;
}

namespace {

// The HRESULT is dropped, so the typed setters give no sign of a refused or failed put; call
// SetProperty directly where that matters. Integer setters cast to LONG to fix the type that is
// put.
template <class T> void Put(TImageView5& view, DISPID id, T value)
{
    Com::Variant v;
    Com::SetVariant(v, value);
    view.SetProperty(id, v);
}

// Reads a property and converts it in place to vt, returning the fallback if either step fails.
// The type vt must match T, VT_BOOL for bool and VT_R8 for double, because it decides which union
// member is valid. Another T would always give the fallback.
template <class T> T Get(const TImageView5& view, DISPID id, VARTYPE vt, T fallback)
{
    Com::Variant v;
    if (FAILED(view.GetProperty(id, v)) || FAILED(VariantChangeType(&v, &v, 0, vt))) {
        return fallback;
    }
    T result = fallback;
    if constexpr (std::is_same_v<T, bool>) {
        // An automation true is -1, not 1, so the test is against VARIANT_FALSE.
        result = v.boolVal != VARIANT_FALSE;
    } else if constexpr (std::is_same_v<T, double>) {
        result = v.dblVal;
    }
    return result;
}

} // namespace

bool TImageView5::GetAutoRefresh() const
{
    return Get(*this, DISPID_ImageView5_AutoRefresh, VT_BOOL, true);
}

void TImageView5::SetAutoRefresh(bool Value)
{
    Put(*this, DISPID_ImageView5_AutoRefresh, Value);
}

double TImageView5::GetViewZoom() const
{
    // The fallback of 1.0 cannot be told apart from a real zoom of 1; GetProperty shows the
    // difference.
    return Get(*this, DISPID_ImageView5_viewZoom, VT_R8, 1.0);
}

void TImageView5::SetViewZoom(double Value)
{
    Put(*this, DISPID_ImageView5_viewZoom, Value);
}

void TImageView5::SetFormatShowBorder(bool Value)
{
    Put(*this, DISPID_ImageView5_formatShowBorder, Value);
}

void TImageView5::SetFormatWindowStyle(int Value)
{
    Put(*this, DISPID_ImageView5_formatWindowStyle, LONG(Value));
}

void TImageView5::SetFormatBackColor1(TColor Value)
{
    Put(*this, DISPID_ImageView5_formatBackColor1, LONG(Value));
}

void TImageView5::SetTrackColorScheme(int Value)
{
    Put(*this, DISPID_ImageView5_trackColorScheme, LONG(Value));
}

UnicodeString TImageView5::GetSerialize() const
{
    Com::Variant v;
    UnicodeString text;
    // The type is checked instead of converted: a failed call, another type or a null string all
    // give empty text.
    if (SUCCEEDED(GetProperty(DISPID_ImageView5_Serialize, v)) && v.vt == VT_BSTR && v.bstrVal) {
        text = UnicodeString(v.bstrVal, int(SysStringLen(v.bstrVal)));
    }
    return text;
}

// Unpacks the control's event arguments and calls the matching handler if one is set. Argument
// indexes follow the declared order of the event, first argument 0. Events with an unknown DISPID
// are ignored.
void TImageView5::InvokeEvent(DISPID DispId, const DISPPARAMS& Params)
{
    Com::DispatchParams args(&Params);
    switch (DispId) {
    case DISPID_ImageView5Events_MouseDown:
    case DISPID_ImageView5Events_MouseUp:
    case DISPID_ImageView5Events_MouseMove:
    case DISPID_ImageView5Events_MouseDblClick: {
        // The results of the reads below are not checked, so the variables start at zero instead
        // of undefined.
        LONG button = 0, shift = 0;
        double x = 0, y = 0;
        args.GetLong(0, &button);
        args.GetLong(1, &shift);
        args.GetDouble(2, &x);
        args.GetDouble(3, &y);
        // All four handlers have the same type, so the reference binds to the chosen member
        // without copying it.
        const TImageView5MouseEvent& handler = DispId == DISPID_ImageView5Events_MouseDown ? OnMouseDown
                                               : DispId == DISPID_ImageView5Events_MouseUp ? OnMouseUp
                                               : DispId == DISPID_ImageView5Events_MouseMove
                                                   ? OnMouseMove
                                                   : OnMouseDblClick;
        if (handler) {
            handler(this, button, shift, x, y);
        }
        break;
    }
    case DISPID_ImageView5Events_TrackChange: {
        LONG track = 0, operation = 0;
        args.GetLong(0, &track);
        args.GetLong(1, &operation);
        if (OnTrackChange) {
            OnTrackChange(this, track, operation);
        }
        break;
    }
    case DISPID_ImageView5Events_ChangeBackBuffer: {
        LONGLONG dc = 0;
        args.GetLongLong(0, &dc);
        if (OnChangeBackBuffer) {
            // The handle travels as a 64-bit integer; going through intptr_t brings it to pointer
            // size in 32-bit builds too.
            OnChangeBackBuffer(this, reinterpret_cast<HDC>(static_cast<intptr_t>(dc)));
        }
        break;
    }
    default:
        break;
    }
}
