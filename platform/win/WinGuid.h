#pragma once

// GUID texts in the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace Platform {

namespace Detail {
constexpr int HexValue(char c)
{
    return (c >= '0' && c <= '9')   ? c - '0'
           : (c >= 'a' && c <= 'f') ? c - 'a' + 10
           : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                    : -1;
}
constexpr uint64_t HexField(const char* s, int count)
{
    uint64_t v = 0;
    for (int i = 0; i < count; ++i) {
        int h = HexValue(s[i]);
        if (h < 0) {
            throw "bad hex digit in GUID literal";
        }
        v = v * 16 + static_cast<uint64_t>(h);
    }
    return v;
}
} // namespace Detail

// A GUID from its text with or without braces, at compile time:
//   constexpr GUID CLSID_Thing = Platform::GuidLiteral("{2933BF90-7B36-11D2-B20E-00C04F983E60}");
template <size_t N> consteval GUID GuidLiteral(const char (&text)[N])
{
    const char* s = text;
    if (s[0] == '{') {
        ++s;
    }
    GUID g{};
    g.Data1 = static_cast<uint32_t>(Detail::HexField(s, 8));
    g.Data2 = static_cast<uint16_t>(Detail::HexField(s + 9, 4));
    g.Data3 = static_cast<uint16_t>(Detail::HexField(s + 14, 4));
    g.Data4[0] = static_cast<uint8_t>(Detail::HexField(s + 19, 2));
    g.Data4[1] = static_cast<uint8_t>(Detail::HexField(s + 21, 2));
    for (int i = 0; i < 6; ++i) {
        g.Data4[2 + i] = static_cast<uint8_t>(Detail::HexField(s + 24 + 2 * i, 2));
    }
    return g;
}

// Upper-case hex digits with braces, as the registry and StringFromGUID2 write it.
PLATFORM_API std::u16string GuidToString(const GUID& g);
// Accepts the text with or without braces, in any case; anything else fails.
PLATFORM_API std::optional<GUID> ParseGuid(std::u16string_view text);

} // namespace Platform

constexpr GUID GUID_NULL{};

// Writes the braced text and its terminating zero; returns the characters written including the
// zero, or 0 when the buffer holds fewer than 39.
PLATFORM_API int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int bufferChars);
// Both take the braced text in any case; a null text is GUID_NULL. CLSIDFromString answers
// CO_E_CLASSSTRING and IIDFromString E_INVALIDARG for a text that is not a braced GUID.
PLATFORM_API HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);
PLATFORM_API HRESULT IIDFromString(LPCOLESTR text, IID* iid);
PLATFORM_API HRESULT CoCreateGuid(GUID* guid);
