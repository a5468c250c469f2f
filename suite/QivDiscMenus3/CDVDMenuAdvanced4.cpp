/*
 * Keeps a list of page texts and one AutoRefresh flag, without parsing or drawing a page. The
 * pages are reached through the interface's own methods under lock_. Late-bound callers find
 * AutoRefresh in kNames and read or set it through OnInvoke, which uses the same field as the
 * direct accessors.
 */
#include "suite/QivDiscMenus3/CDVDMenuAdvanced4.h"

#include "platform/com/DispatchParams.h"

namespace {

const Com::DispatchName kNames[] = {{u"AutoRefresh", DISPID_DVDMenuAdvanced4_AutoRefresh}};

} // namespace

HRESULT CDVDMenuAdvanced4::PageRemoveAll()
{
    std::lock_guard<std::mutex> guard(lock_);
    pages_.clear();
    return S_OK;
}

HRESULT CDVDMenuAdvanced4::PageAdd(BSTR pageXml)
{
    std::lock_guard<std::mutex> guard(lock_);
    // SysStringLen keeps a text with embedded zeros whole. A null BSTR adds an empty page and
    // still raises the count.
    pages_.emplace_back(pageXml ? std::u16string(pageXml, SysStringLen(pageXml)) : std::u16string());
    return S_OK;
}

HRESULT CDVDMenuAdvanced4::get_PageCount(LONG* count)
{
    if (!count) {
        return E_POINTER;
    }
    std::lock_guard<std::mutex> guard(lock_);
    *count = static_cast<LONG>(pages_.size());
    return S_OK;
}

HRESULT CDVDMenuAdvanced4::get_AutoRefresh(VARIANT_BOOL* value)
{
    if (!value) {
        return E_POINTER;
    }
    *value = autoRefresh_;
    return S_OK;
}

HRESULT CDVDMenuAdvanced4::put_AutoRefresh(VARIANT_BOOL value)
{
    autoRefresh_ = value;
    return S_OK;
}

std::span<const Com::DispatchName> CDVDMenuAdvanced4::DispatchNames() const
{
    return kNames;
}

HRESULT CDVDMenuAdvanced4::OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT*)
{
    if (member != DISPID_DVDMenuAdvanced4_AutoRefresh) {
        return DISP_E_MEMBERNOTFOUND;
    }
    if (flags & DISPATCH_PROPERTYPUT) {
        bool value = false;
        const HRESULT hr = Com::DispatchParams(&params).GetBool(0, &value);
        return FAILED(hr) ? hr : put_AutoRefresh(value ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // Without the put flag the call counts as a read, and a caller may pass no result.
    if (result) {
        result->vt = VT_BOOL;
        result->boolVal = autoRefresh_;
    }
    return S_OK;
}
