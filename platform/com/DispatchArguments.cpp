/*
 * Packs arguments for IDispatch::Invoke and makes the call. Params lends out a DISPPARAMS that
 * points into the DispatchArguments object, and InvokeWithParams passes such a block to a target
 * and turns a raised exception into the error description.
 */
#include "platform/com/DispatchArguments.h"

#include "platform/com/ComRuntime.h"
#include "platform/com/ErrorInfo.h"

namespace Com {

DispatchArguments::~DispatchArguments()
{
    for (VARIANT& v : values_) {
        VariantClear(&v);
    }
}

void DispatchArguments::SetPropertyPut()
{
    propertyPut_ = true;
}

// The result points at values_, putId_ and params_, so it is valid only while this object lives
// and its values stay put.
DISPPARAMS* DispatchArguments::Params()
{
    params_.rgvarg = values_.empty() ? nullptr : values_.data();
    params_.cArgs = static_cast<UINT>(values_.size());
    if (propertyPut_ && !values_.empty()) {
        // Named arguments come first in rgvarg, so putId_ labels values_[0].
        params_.rgdispidNamedArgs = &putId_;
        params_.cNamedArgs = 1;
    } else {
        params_.rgdispidNamedArgs = nullptr;
        params_.cNamedArgs = 0;
    }
    return &params_;
}

HRESULT InvokeWithParams(IDispatch* target, DISPID member, WORD flags, DISPPARAMS* params, VARIANT* result,
                         UINT* argError)
{
    if (!target) {
        return E_POINTER;
    }
    if (result) {
        VariantClear(result); // Invoke writes into an empty result
    }
    DISPPARAMS none{};
    EXCEPINFO exception{};
    UINT badArgument = 0;
    HRESULT hr = target->Invoke(member, GUID_NULL, LOCALE_USER_DEFAULT, flags, params ? params : &none,
                                result, &exception, &badArgument);
    if (argError) {
        *argError = badArgument;
    }
    if (hr == DISP_E_EXCEPTION) {
        // A server may postpone filling in the strings, so this must run before they are read.
        if (exception.pfnDeferredFillIn) {
            exception.pfnDeferredFillIn(&exception);
        }
        auto text = [](BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); };
        SetErrorDescription(text(exception.bstrSource), text(exception.bstrDescription));
    }
    // The caller of Invoke owns these strings; SysFreeString accepts the null ones.
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    return hr;
}

HRESULT GetDispatchId(IDispatch* target, const char16_t* name, DISPID* id)
{
    if (!target || !name || !id) {
        return E_POINTER;
    }
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    return target->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
}

} // namespace Com
