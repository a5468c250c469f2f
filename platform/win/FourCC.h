#pragma once

// FourCC codes as media formats and frames hold them: the four characters of a literal, lowest
// byte first ("DIB " is 0x20424944).

#include "platform/win/WinTypes.h"

#include <cstdint>

namespace Platform {

constexpr LONG FourCC(const char (&text)[5])
{
    return static_cast<LONG>(static_cast<uint32_t>(static_cast<uint8_t>(text[0])) |
                             static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 8 |
                             static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 16 |
                             static_cast<uint32_t>(static_cast<uint8_t>(text[3])) << 24);
}

} // namespace Platform
