#pragma once

// The AV-input object: the attached capture card's analog standards, with the standard that
// videoStandardNum names.

#include "suite/QivGrabAnalogIn/QivGrabAnalogIn.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"

#include <mutex>

class CQivCoreCaptureAVInput
    : public Com::ComObject<Com::DispatchImpl<IQivCoreCaptureAVInput>, IQivCoreCaptureAVInputLink>
{
public:
    HRESULT STDMETHODCALLTYPE get_videoStandardCount(LONG* value) override;
    HRESULT STDMETHODCALLTYPE get_videoStandardNum(LONG* value) override;
    HRESULT STDMETHODCALLTYPE put_videoStandardNum(LONG value) override;
    HRESULT STDMETHODCALLTYPE get_videoStandardName(BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_selectedVideoStandardNum(LONG* value) override;
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) override;
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) override;

    HRESULT STDMETHODCALLTYPE AttachDevice(IQivAnalogDevice* device) override;

protected:
    // The callers use the interface's table; late-bound calls are not offered.
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    Com::ComPtr<IQivAnalogDevice> Device();

    std::mutex mutex_;
    Com::ComPtr<IQivAnalogDevice> device_;
    LONG named_ = 0; // the standard videoStandardNum names
};
