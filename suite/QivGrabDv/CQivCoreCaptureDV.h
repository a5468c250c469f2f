#pragma once

// The DV transport object: each command and query goes to the attached device transport.

#include "suite/QivGrabDv/QivGrabDv.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"

#include <mutex>

class CQivCoreCaptureDV : public Com::ComObject<Com::DispatchImpl<IQivCoreCaptureDV>, IQivCoreCaptureDVLink>
{
public:
    HRESULT STDMETHODCALLTYPE Play() override { return Run(QivDvPlay); }
    HRESULT STDMETHODCALLTYPE Stop() override { return Run(QivDvStop); }
    HRESULT STDMETHODCALLTYPE Pause() override { return Run(QivDvPause); }
    HRESULT STDMETHODCALLTYPE Forward() override { return Run(QivDvForward); }
    HRESULT STDMETHODCALLTYPE ForwardFastest() override { return Run(QivDvForwardFastest); }
    HRESULT STDMETHODCALLTYPE Rewind() override { return Run(QivDvRewind); }
    HRESULT STDMETHODCALLTYPE RewindFastest() override { return Run(QivDvRewindFastest); }
    HRESULT STDMETHODCALLTYPE StepForward() override { return Run(QivDvStepForward); }
    HRESULT STDMETHODCALLTYPE StepRewind() override { return Run(QivDvStepRewind); }
    HRESULT STDMETHODCALLTYPE get_status(LONG* status) override;
    HRESULT STDMETHODCALLTYPE get_hour(ULONG* value) override { return TimeCodePart(value, 0); }
    HRESULT STDMETHODCALLTYPE get_minute(ULONG* value) override { return TimeCodePart(value, 1); }
    HRESULT STDMETHODCALLTYPE get_second(ULONG* value) override { return TimeCodePart(value, 2); }
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) override;

    HRESULT STDMETHODCALLTYPE AttachTransport(IQivDvTransport* transport) override;

protected:
    // The callers use the interface's table; late-bound calls are not offered.
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    Com::ComPtr<IQivDvTransport> Transport();
    HRESULT Run(LONG code);
    HRESULT TimeCodePart(ULONG* value, int part);

    std::mutex mutex_;
    Com::ComPtr<IQivDvTransport> transport_;
};
