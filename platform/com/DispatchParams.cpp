/*
 * Reads Invoke arguments by position over a borrowed DISPPARAMS, which must outlive the reader.
 * The typed getters go through Read, which lets Get convert the argument into a temporary variant
 * and then takes the value out of it on success.
 */
#include "platform/com/DispatchParams.h"

#include "platform/com/ComBstr.h"

#include <algorithm>

namespace Com {

UINT DispatchParams::Count() const
{
    if (!params_) {
        return 0;
    }
    // The smaller of the two counts is subtracted, so a cNamedArgs above cArgs gives 0 instead of
    // wrapping.
    return params_->cArgs - std::min(params_->cNamedArgs, params_->cArgs);
}

const VARIANT* DispatchParams::At(UINT position) const
{
    if (position >= Count() || !params_->rgvarg) {
        return nullptr;
    }
    // With three arguments and none named, position 0 is rgvarg[2] and position 2 is rgvarg[0].
    const VARIANT* v = &params_->rgvarg[params_->cArgs - 1 - position];
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) {
        v = v->pvarVal;
    }
    return v;
}

HRESULT DispatchParams::Get(UINT position, VARTYPE vt, VARIANT* value, UINT* argError) const
{
    if (!value) {
        return E_POINTER;
    }
    VariantInit(value);
    // DispGetParam would answer E_INVALIDARG here; a call without parameters is reported as a
    // missing argument.
    if (!params_) {
        return DISP_E_PARAMNOTFOUND;
    }
    return DispGetParam(const_cast<DISPPARAMS*>(params_), position, vt, value, argError);
}

namespace {
template <class F> HRESULT Read(const DispatchParams& params, UINT position, VARTYPE vt, F take)
{
    Variant v;
    HRESULT hr = params.Get(position, vt, &v);
    // On failure the caller's output is not assigned, so a default put there beforehand survives.
    if (SUCCEEDED(hr)) {
        take(v);
    }
    return hr;
}
} // namespace

HRESULT DispatchParams::GetLong(UINT position, LONG* value) const
{
    return Read(*this, position, VT_I4, [&](const VARIANT& v) { *value = v.lVal; });
}

HRESULT DispatchParams::GetLongLong(UINT position, LONGLONG* value) const
{
    return Read(*this, position, VT_I8, [&](const VARIANT& v) { *value = v.llVal; });
}

HRESULT DispatchParams::GetDouble(UINT position, double* value) const
{
    return Read(*this, position, VT_R8, [&](const VARIANT& v) { *value = v.dblVal; });
}

HRESULT DispatchParams::GetBool(UINT position, bool* value) const
{
    return Read(*this, position, VT_BOOL, [&](const VARIANT& v) { *value = v.boolVal != VARIANT_FALSE; });
}

HRESULT DispatchParams::GetText(UINT position, std::u16string* value) const
{
    return Read(*this, position, VT_BSTR, [&](const VARIANT& v) {
        value->assign(v.bstrVal ? v.bstrVal : u"", SysStringLen(v.bstrVal));
    });
}

HRESULT DispatchParams::GetUnknown(UINT position, IUnknown** value) const
{
    if (!value) {
        return E_POINTER;
    }
    *value = nullptr;
    return Read(*this, position, VT_UNKNOWN, [&](VARIANT& v) {
        *value = v.punkVal;
        v.vt = VT_EMPTY; // the reference moves to the caller
    });
}

HRESULT DispatchParams::GetDispatch(UINT position, IDispatch** value) const
{
    if (!value) {
        return E_POINTER;
    }
    *value = nullptr;
    return Read(*this, position, VT_DISPATCH, [&](VARIANT& v) {
        *value = v.pdispVal;
        // As in GetUnknown, the emptied tag keeps the temporary from releasing the reference
        // handed out.
        v.vt = VT_EMPTY;
    });
}

} // namespace Com
