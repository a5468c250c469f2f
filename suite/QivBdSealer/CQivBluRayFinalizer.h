#pragma once

// The finalizer object (QivBdSealer.h describes what it does).

#include "suite/QivBdSealer/QivBdSealer.h"

#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"

class CQivBluRayFinalizer : public Com::ComObject<Com::DispatchImpl<IQivBluRayFinalizer>>
{
public:
    CQivBluRayFinalizer() = default;

    HRESULT STDMETHODCALLTYPE Clear(BSTR folder) override;

protected:
    ~CQivBluRayFinalizer() override = default;
    // The callers use the interface's table; late-bound calls are not offered.
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }
};
