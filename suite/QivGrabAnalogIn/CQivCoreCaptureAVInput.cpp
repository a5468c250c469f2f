// The AV-input object.

#include "suite/QivGrabAnalogIn/CQivCoreCaptureAVInput.h"

#include "platform/com/ErrorInfo.h"

#include <string>

namespace {

HRESULT NoDevice()
{
    Com::SetErrorDescription(u"QivGrabAnalogIn", u"No analog capture device is attached to the AV input.");
    return E_UNEXPECTED;
}

} // namespace

Com::ComPtr<IQivAnalogDevice> CQivCoreCaptureAVInput::Device()
{
    std::lock_guard lock(mutex_);
    return device_;
}

HRESULT CQivCoreCaptureAVInput::AttachDevice(IQivAnalogDevice* device)
{
    std::lock_guard lock(mutex_);
    device_ = Com::ComPtr<IQivAnalogDevice>(device);
    named_ = 0;
    if (device_) {
        LONG current = -1;
        device_->GetCurrentStandard(&current);
        named_ = current < 0 ? 0 : current;
    }
    return S_OK;
}

HRESULT CQivCoreCaptureAVInput::get_videoStandardCount(LONG* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = 0;
    auto device = Device();
    return device ? device->GetStandardCount(value) : NoDevice();
}

HRESULT CQivCoreCaptureAVInput::get_videoStandardNum(LONG* value)
{
    if (!value) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *value = named_;
    return device_ ? S_OK : NoDevice();
}

HRESULT CQivCoreCaptureAVInput::put_videoStandardNum(LONG value)
{
    auto device = Device();
    if (!device) {
        return NoDevice();
    }
    HRESULT hr = device->ChooseStandard(value);
    if (FAILED(hr)) {
        Com::SetErrorDescription(u"QivGrabAnalogIn", u"The device has no analog standard of that number.");
        return hr;
    }
    std::lock_guard lock(mutex_);
    named_ = value;
    return S_OK;
}

HRESULT CQivCoreCaptureAVInput::get_videoStandardName(BSTR* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = nullptr;
    auto device = Device();
    if (!device) {
        return NoDevice();
    }
    LONG named = 0;
    {
        std::lock_guard lock(mutex_);
        named = named_;
    }
    return device->GetStandardName(named, value);
}

HRESULT CQivCoreCaptureAVInput::get_selectedVideoStandardNum(LONG* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = -1;
    auto device = Device();
    return device ? device->GetCurrentStandard(value) : NoDevice();
}

HRESULT CQivCoreCaptureAVInput::SetAdditionalParam(BSTR name, VARIANT)
{
    std::u16string text = name ? std::u16string(name, SysStringLen(name)) : std::u16string();
    Com::SetErrorDescription(u"QivGrabAnalogIn", u"Unknown option: " + text);
    return E_INVALIDARG;
}

HRESULT CQivCoreCaptureAVInput::GetAdditionalParam(BSTR, VARIANT* value)
{
    if (!value) {
        return E_POINTER;
    }
    VariantInit(value);
    return S_FALSE;
}
