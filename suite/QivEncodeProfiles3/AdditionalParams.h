#pragma once

// The named options of a media object (SetAdditionalParam / GetAdditionalParam): values kept
// by exact name, case included, in the order first set. Copies are deep, so a duplicate of an
// object owns its own values.

#include "platform/com/ComBstr.h"
#include "platform/com/OleAuto.h"

#include <string>
#include <utility>
#include <vector>

namespace Qiv {

class AdditionalParams
{
public:
    AdditionalParams() = default;
    AdditionalParams(const AdditionalParams& other);
    AdditionalParams& operator=(const AdditionalParams& other);

    // A copy of value under name; VT_EMPTY removes the name. E_INVALIDARG for an empty name.
    HRESULT Set(BSTR name, const VARIANT& value);
    HRESULT Set(const std::u16string& name, const VARIANT& value);
    // A copy of the value into *value (an [out] value, initialised first); S_FALSE and VT_EMPTY for a name
    // not set.
    HRESULT Get(BSTR name, VARIANT* value) const;
    void Clear();

    using Item = std::pair<std::u16string, Com::Variant>;
    const std::vector<Item>& Items() const { return items_; }

private:
    std::vector<Item> items_;
};

// The text of a BSTR (which may be null, meaning empty).
std::u16string BstrText(BSTR text);

} // namespace Qiv
