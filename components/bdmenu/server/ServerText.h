#pragma once

// The texts of the Discscape classes' calls: a BSTR argument read as a string, and an owned BSTR
// made from one for the late-bound calls that forward to the interface methods.

#include "platform/com/OleAuto.h"

#include <memory>
#include <string>

namespace BluRayMenu {

inline std::u16string BstrText(BSTR text)
{
    return text ? std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text))
                : std::u16string();
}

struct BstrFree
{
    void operator()(OLECHAR* text) const { SysFreeString(text); }
};
using OwnedBstr = std::unique_ptr<OLECHAR, BstrFree>;

inline OwnedBstr MakeBstr(const std::u16string& text)
{
    return OwnedBstr(
        SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()), static_cast<UINT>(text.size())));
}

} // namespace BluRayMenu
