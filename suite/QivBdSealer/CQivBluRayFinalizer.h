#pragma once

// The finalizer object (QivBdSealer.h describes what it does).

#include "suite/QivBdSealer/QivBdSealer.h"

#include "platform/com/ComObject.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchImpl.h"

#include <string>

class CQivBluRayFinalizer
    : public Com::ComObject<Com::DispatchImpl<IQivBluRayFinalizer>, Com::ConnectionPointContainer>
{
public:
    CQivBluRayFinalizer();

    HRESULT STDMETHODCALLTYPE Clear(BSTR folder) override;
    HRESULT STDMETHODCALLTYPE Build(BSTR finalizerXml) override;
    HRESULT STDMETHODCALLTYPE OpenFolder(BSTR folder) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) override;

protected:
    ~CQivBluRayFinalizer() override = default;
    // The callers use the interface's table; late-bound calls are not offered.
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    // Fires OnBuildFailed with the text and fails with it.
    HRESULT BuildFailed(HRESULT result, const std::string& text);
    void Progress(int global, int current);

    Com::ConnectionPoint events_;
    // The disc folder OpenFolder read.
    bool opened_ = false;
    int titles_ = 0;
    double titleDurationMs_ = 0;
};
