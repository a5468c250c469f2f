#pragma once

// Arguments of an IDispatch call built from C++ values, in the order COM passes them: DISPPARAMS
// holds the LAST argument first. Used by clients that call a dispatch member and by servers that
// fire events (ConnectionPoint::Fire).
//
//   Com::DispatchArguments args(42, u"text", true);   // rgvarg = {VT_BOOL, VT_BSTR, VT_I4}
//   hr = Com::InvokeMember(dispatch, DISPID_RUN, DISPATCH_METHOD, &result, 42, u"text");

#include "platform/com/ComInterfaces.h"
#include "platform/com/ComPtr.h"
#include "platform/com/OleAuto.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Com {

namespace Detail {
template <class T> struct IsComPtr : std::false_type
{
};
template <class T> struct IsComPtr<ComPtr<T>> : std::true_type
{
};
} // namespace Detail

// Fills `v` (empty on entry) from a C++ value: bool -> VT_BOOL, integers by size and sign (VT_I1
// ... VT_UI8), enums -> VT_I4, float -> VT_R4, double -> VT_R8, texts (char16_t pointers, null
// included, std::u16string, std::u16string_view) -> VT_BSTR, interface pointers and ComPtr ->
// VT_DISPATCH or VT_UNKNOWN (with a reference), VARIANT -> a copy.
template <class T> HRESULT SetVariant(VARIANT& v, const T& value)
{
    using U = std::decay_t<T>;
    VariantInit(&v);
    if constexpr (std::is_same_v<U, VARIANT>) {
        return VariantCopy(&v, &value);
    } else if constexpr (std::is_same_v<U, bool>) {
        v.vt = VT_BOOL;
        v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    } else if constexpr (std::is_same_v<U, const char16_t*> || std::is_same_v<U, char16_t*>) {
        const char16_t* text = value;
        v.vt = VT_BSTR;
        v.bstrVal = text ? SysAllocString(text) : nullptr;
        if (text && !v.bstrVal) {
            v.vt = VT_EMPTY;
            return E_OUTOFMEMORY;
        }
    } else if constexpr (std::is_convertible_v<const T&, std::u16string_view>) {
        std::u16string_view text = value;
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!v.bstrVal) {
            v.vt = VT_EMPTY;
            return E_OUTOFMEMORY;
        }
    } else if constexpr (std::is_enum_v<U>) {
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(value);
    } else if constexpr (std::is_integral_v<U>) {
        if constexpr (std::is_signed_v<U>) {
            if constexpr (sizeof(U) == 1) {
                v.vt = VT_I1;
                v.cVal = static_cast<CHAR>(value);
            } else if constexpr (sizeof(U) == 2) {
                v.vt = VT_I2;
                v.iVal = static_cast<SHORT>(value);
            } else if constexpr (sizeof(U) == 4) {
                v.vt = VT_I4;
                v.lVal = static_cast<LONG>(value);
            } else {
                v.vt = VT_I8;
                v.llVal = static_cast<LONGLONG>(value);
            }
        } else {
            if constexpr (sizeof(U) == 1) {
                v.vt = VT_UI1;
                v.bVal = static_cast<BYTE>(value);
            } else if constexpr (sizeof(U) == 2) {
                v.vt = VT_UI2;
                v.uiVal = static_cast<USHORT>(value);
            } else if constexpr (sizeof(U) == 4) {
                v.vt = VT_UI4;
                v.ulVal = static_cast<ULONG>(value);
            } else {
                v.vt = VT_UI8;
                v.ullVal = static_cast<ULONGLONG>(value);
            }
        }
    } else if constexpr (std::is_same_v<U, float>) {
        v.vt = VT_R4;
        v.fltVal = value;
    } else if constexpr (std::is_same_v<U, double>) {
        v.vt = VT_R8;
        v.dblVal = value;
    } else if constexpr (Detail::IsComPtr<U>::value) {
        return SetVariant(v, value.Get());
    } else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<IUnknown, std::remove_pointer_t<U>>) {
        if constexpr (std::is_base_of_v<IDispatch, std::remove_pointer_t<U>>) {
            v.vt = VT_DISPATCH;
            v.pdispVal = value;
        } else {
            v.vt = VT_UNKNOWN;
            v.punkVal = value;
        }
        if (value) {
            value->AddRef();
        }
    } else {
        static_assert(sizeof(U) == 0, "no VARIANT form for this argument type");
    }
    return S_OK;
}

class PLATFORM_API DispatchArguments
{
public:
    template <class... Args> explicit DispatchArguments(const Args&... args) : values_(sizeof...(Args))
    {
        size_t next = sizeof...(Args);
        // The first argument lands last in rgvarg.
        ((Store(values_[--next], args)), ...);
    }
    ~DispatchArguments();
    DispatchArguments(const DispatchArguments&) = delete;
    DispatchArguments& operator=(const DispatchArguments&) = delete;

    // Marks the call as a property put: the value is passed as the named argument
    // DISPID_PROPERTYPUT, as Invoke requires.
    void SetPropertyPut();

    // S_OK, or E_OUTOFMEMORY when a text could not be copied.
    HRESULT Status() const { return status_; }
    DISPPARAMS* Params();
    UINT Count() const { return static_cast<UINT>(values_.size()); }

private:
    template <class T> void Store(VARIANT& slot, const T& value)
    {
        HRESULT hr = SetVariant(slot, value);
        if (FAILED(hr) && SUCCEEDED(status_)) {
            status_ = hr;
        }
    }

    std::vector<VARIANT> values_;
    DISPPARAMS params_{};
    DISPID putId_ = DISPID_PROPERTYPUT;
    bool propertyPut_ = false;
    HRESULT status_ = S_OK;
};

// Calls target->Invoke with IID_NULL and the user's locale. When the member raises an exception
// (DISP_E_EXCEPTION) its description becomes the thread's error object, so a checked call shows
// it. `result` may be null; otherwise it must be empty or initialised and receives the value.
PLATFORM_API HRESULT InvokeWithParams(IDispatch* target, DISPID member, WORD flags, DISPPARAMS* params,
                                      VARIANT* result, UINT* argError = nullptr);

template <class... Args>
HRESULT InvokeMember(IDispatch* target, DISPID member, WORD flags, VARIANT* result, const Args&... args)
{
    DispatchArguments arguments(args...);
    if (FAILED(arguments.Status())) {
        return arguments.Status();
    }
    if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
        arguments.SetPropertyPut();
    }
    return InvokeWithParams(target, member, flags, arguments.Params(), result);
}

// The DISPID of one member name (GetIDsOfNames with IID_NULL).
PLATFORM_API HRESULT GetDispatchId(IDispatch* target, const char16_t* name, DISPID* id);

} // namespace Com
