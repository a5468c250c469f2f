#pragma once

// The texts of the Discscape classes' calls: a BSTR argument read as a string.

#include "platform/com/OleAuto.h"

#include <string>

namespace BluRayMenu {

inline std::u16string BstrText(BSTR text)
{
    return text ? std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text))
                : std::u16string();
}

} // namespace BluRayMenu
