#pragma once

// UTF-16 texts of the system and their conversion to the UTF-8 of the host, and number texts
// formatted and scanned independently of the locale (always with a decimal point).

#include "platform/win/WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Platform {

// Invalid input (unpaired surrogates, malformed UTF-8) becomes U+FFFD; never throws.
PLATFORM_API std::u16string Utf8ToUtf16(std::string_view utf8);
PLATFORM_API std::string Utf16ToUtf8(std::u16string_view utf16);
// Utf16ToUtf8 appended to a text the caller keeps, so that a buffer reused for many paths is not
// made anew for each.
PLATFORM_API void AppendUtf16AsUtf8(std::string& out, std::u16string_view utf16);
// Appends one code point (at most U+10FFFF, not a surrogate) in UTF-16 or UTF-8.
PLATFORM_API void AppendUtf16(std::u16string& out, char32_t cp);
PLATFORM_API void AppendUtf8(std::string& out, char32_t cp);

// Length of a null-terminated UTF-16 text; 0 for null.
PLATFORM_API size_t WideLength(const WCHAR* s);

// Case-insensitive comparison as Windows does it for key and value names (simple case folding of
// the Basic Multilingual Plane).
PLATFORM_API int CompareNoCase(std::u16string_view a, std::u16string_view b);
PLATFORM_API bool EqualNoCase(std::u16string_view a, std::u16string_view b);
PLATFORM_API std::u16string ToUpper(std::u16string_view s);
PLATFORM_API std::u16string ToLower(std::u16string_view s);

// "%d" and "%lf"-like formatting with a point. FormatDouble writes the shortest text that reads
// back to the same double.
PLATFORM_API std::u16string FormatInt(int64_t value);
PLATFORM_API std::u16string FormatUInt(uint64_t value);
PLATFORM_API std::u16string FormatDouble(double value);
// printf-style with a fixed number of decimals ("%.*f"), locale-free.
PLATFORM_API std::u16string FormatFixed(double value, int decimals);

// Scanning: leading and trailing white space is allowed; anything else that does not belong to
// the number makes the scan fail. Integers accept an optional sign; ScanDouble accepts the
// forms strtod does in the "C" locale.
PLATFORM_API std::optional<int64_t> ScanInt(std::u16string_view s);
PLATFORM_API std::optional<uint64_t> ScanUInt(std::u16string_view s);
PLATFORM_API std::optional<double> ScanDouble(std::u16string_view s);

} // namespace Platform
