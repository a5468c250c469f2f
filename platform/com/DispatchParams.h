#pragma once

// Reading the arguments of an Invoke by position (0 = the first argument of the call), the way a
// server's member or a client's event sink sees them. DISPPARAMS stores them last argument
// first; this class hides that. Arguments passed by reference are read through the reference.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"

#include <string>

namespace Com {

class PLATFORM_API DispatchParams
{
public:
    explicit DispatchParams(const DISPPARAMS* params) : params_(params) {}

    // Positional arguments (named ones are not counted).
    UINT Count() const;
    // The argument itself (a VT_BYREF|VT_VARIANT argument gives the variant it points at); null
    // when the call has fewer arguments.
    const VARIANT* At(UINT position) const;

    // The argument converted to vt (DispGetParam): DISP_E_PARAMNOTFOUND, DISP_E_TYPEMISMATCH or
    // DISP_E_OVERFLOW on failure. `value` is initialised here; the caller clears it.
    HRESULT Get(UINT position, VARTYPE vt, VARIANT* value, UINT* argError = nullptr) const;
    HRESULT GetLong(UINT position, LONG* value) const;
    HRESULT GetLongLong(UINT position, LONGLONG* value) const;
    HRESULT GetDouble(UINT position, double* value) const;
    HRESULT GetBool(UINT position, bool* value) const;
    HRESULT GetText(UINT position, std::u16string* value) const;
    // An added reference to the argument's object (null for a null object).
    HRESULT GetUnknown(UINT position, IUnknown** value) const;
    HRESULT GetDispatch(UINT position, IDispatch** value) const;

private:
    const DISPPARAMS* params_;
};

} // namespace Com
