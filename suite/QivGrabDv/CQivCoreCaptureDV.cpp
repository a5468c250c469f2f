// The DV transport object.

#include "suite/QivGrabDv/CQivCoreCaptureDV.h"

#include "platform/com/ErrorInfo.h"

#include <string>

namespace {

HRESULT NoTransport()
{
    Com::SetErrorDescription(u"QivGrabDv", u"No DV device is attached to the transport control.");
    return E_UNEXPECTED;
}

} // namespace

Com::ComPtr<IQivDvTransport> CQivCoreCaptureDV::Transport()
{
    std::lock_guard lock(mutex_);
    return transport_;
}

HRESULT CQivCoreCaptureDV::AttachTransport(IQivDvTransport* transport)
{
    std::lock_guard lock(mutex_);
    transport_ = Com::ComPtr<IQivDvTransport>(transport);
    return S_OK;
}

HRESULT CQivCoreCaptureDV::Run(LONG code)
{
    auto transport = Transport();
    return transport ? transport->Command(code) : NoTransport();
}

HRESULT CQivCoreCaptureDV::get_status(LONG* status)
{
    if (!status) {
        return E_POINTER;
    }
    *status = 0;
    auto transport = Transport();
    return transport ? transport->GetStatus(status) : NoTransport();
}

HRESULT CQivCoreCaptureDV::TimeCodePart(ULONG* value, int part)
{
    if (!value) {
        return E_POINTER;
    }
    *value = 0;
    auto transport = Transport();
    if (!transport) {
        return NoTransport();
    }
    ULONG parts[3] = {};
    HRESULT hr = transport->GetTimeCode(&parts[0], &parts[1], &parts[2]);
    if (SUCCEEDED(hr)) {
        *value = parts[part];
    }
    return hr;
}

HRESULT CQivCoreCaptureDV::SetAdditionalParam(BSTR name, VARIANT)
{
    // "CassetteMode" follows the camcorder's switch and cannot be set; no other names exist.
    std::u16string text = name ? std::u16string(name, SysStringLen(name)) : std::u16string();
    Com::SetErrorDescription(u"QivGrabDv", u"Unknown or read-only option: " + text);
    return E_INVALIDARG;
}

HRESULT CQivCoreCaptureDV::GetAdditionalParam(BSTR name, VARIANT* value)
{
    if (!value) {
        return E_POINTER;
    }
    VariantInit(value);
    std::u16string text = name ? std::u16string(name, SysStringLen(name)) : std::u16string();
    if (text != u"CassetteMode") {
        return S_FALSE;
    }
    auto transport = Transport();
    if (!transport) {
        return NoTransport();
    }
    VARIANT_BOOL cassette = VARIANT_FALSE;
    HRESULT hr = transport->IsCassetteMode(&cassette);
    if (SUCCEEDED(hr)) {
        value->vt = VT_BOOL;
        value->boolVal = cassette;
    }
    return hr;
}
