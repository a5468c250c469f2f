/*
 * Keeps named VARIANT values in a vector of pairs that is searched from the front. The BSTR form
 * of Set and the lookup in Get turn the name into a string through BstrText, so a null name counts
 * as an empty one. Set is the one place where a single entry is added, replaced or removed, while
 * copy assignment rebuilds the whole list.
 */
#include "suite/QivEncodeProfiles3/AdditionalParams.h"

#include "platform/com/ComBstr.h"

namespace Qiv {

std::u16string BstrText(BSTR text)
{
    if (!text) {
        return {};
    }
    return std::u16string(text, SysStringLen(text));
}

AdditionalParams::AdditionalParams(const AdditionalParams& other)
{
    *this = other;
}

AdditionalParams& AdditionalParams::operator=(const AdditionalParams& other)
{
    // Without this return, Clear would empty the source before it was read.
    if (this == &other) {
        return *this;
    }
    Clear();
    items_.reserve(other.items_.size());
    for (const Item& item : other.items_) {
        Com::Variant copy;
        // A value that cannot be copied (out of memory) is left out rather than shared.
        if (SUCCEEDED(VariantCopy(&copy, &item.second))) {
            items_.emplace_back(item.first, std::move(copy));
        }
    }
    return *this;
}

void AdditionalParams::Clear()
{
    items_.clear();
}

HRESULT AdditionalParams::Set(BSTR name, const VARIANT& value)
{
    return Set(BstrText(name), value);
}

HRESULT AdditionalParams::Set(const std::u16string& name, const VARIANT& value)
{
    if (name.empty()) {
        return E_INVALIDARG;
    }
    // The search ends at the matching entry or at end(), and that iterator serves the removal, the
    // replacement and the append below.
    auto it = items_.begin();
    while (it != items_.end() && it->first != name) {
        ++it;
    }
    if (value.vt == VT_EMPTY) {
        if (it != items_.end()) {
            items_.erase(it);
        }
        return S_OK;
    }
    // The copy is made before the list is touched, so a failed copy leaves the old value in place.
    Com::Variant copy;
    HRESULT hr = VariantCopy(&copy, &value);
    if (FAILED(hr)) {
        return hr;
    }
    if (it != items_.end()) {
        it->second = std::move(copy);
    } else {
        items_.emplace_back(name, std::move(copy));
    }
    return S_OK;
}

HRESULT AdditionalParams::Get(BSTR name, VARIANT* value) const
{
    if (!value) {
        return E_POINTER;
    }
    // An [out] value: whatever the caller left there is not ours to free.
    VariantInit(value);
    std::u16string key = BstrText(name);
    for (const Item& item : items_) {
        if (item.first == key) {
            return VariantCopy(value, &item.second);
        }
    }
    return S_FALSE;
}

} // namespace Qiv
