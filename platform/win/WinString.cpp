#include "platform/win/WinString.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <system_error>
#include <wctype.h>

namespace Platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// Case mappings. The ranges the system's names use (ASCII, Latin-1, Latin Extended-A, Greek,
// Cyrillic) come from rules written here so they never depend on the installed locales; other
// characters of the Basic Multilingual Plane use the C library's Unicode tables of the C.UTF-8
// locale when it exists (a locale object of its own, so the process's locale never matters).
locale_t UnicodeLocale()
{
    static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

// Returns the upper-case form, or 0 when the rules do not cover the character.
char16_t UpperByRule(char16_t c)
{
    if (c < 0x80) {
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    }
    if (c < 0x100) {
        if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
            return static_cast<char16_t>(c - 0x20);
        }
        if (c == 0xFF) {
            return 0x178;
        }
        if (c == 0xB5) {
            return 0x39C;
        }
        return c;
    }
    if (c < 0x180) {
        if (c == 0x131) {
            return u'I';
        }
        if (c == 0x17F) {
            return u'S';
        }
        if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x178) {
            return c;
        }
        if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
            return static_cast<char16_t>(c & ~1u);
        }
        // 0x139..0x148 and 0x179..0x17E: upper case on odd code points.
        return (c & 1u) ? c : static_cast<char16_t>(c - 1);
    }
    if (c >= 0x370 && c <= 0x3FF) {
        if (c >= 0x3B1 && c <= 0x3CB) {
            return c == 0x3C2 ? char16_t(0x3A3) : static_cast<char16_t>(c - 0x20);
        }
        switch (c) {
        case 0x3AC:
            return 0x386;
        case 0x3AD:
            return 0x388;
        case 0x3AE:
            return 0x389;
        case 0x3AF:
            return 0x38A;
        case 0x3CC:
            return 0x38C;
        case 0x3CD:
            return 0x38E;
        case 0x3CE:
            return 0x38F;
        default:
            break;
        }
        if (c >= 0x386 && c <= 0x3AB) {
            return c;
        }
        return 0;
    }
    if (c >= 0x400 && c <= 0x52F) {
        if (c >= 0x430 && c <= 0x44F) {
            return static_cast<char16_t>(c - 0x20);
        }
        if (c >= 0x450 && c <= 0x45F) {
            return static_cast<char16_t>(c - 0x50);
        }
        if (c < 0x430) {
            return c;
        }
        if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) {
            return static_cast<char16_t>(c & ~1u);
        }
        if (c == 0x4CF) {
            return 0x4C0;
        }
        if (c >= 0x4C1 && c <= 0x4CE) {
            return (c & 1u) ? c : static_cast<char16_t>(c - 1);
        }
        return c;
    }
    return 0;
}

char16_t LowerByRule(char16_t c)
{
    if (c < 0x80) {
        return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 0x20) : c;
    }
    if (c < 0x100) {
        return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? static_cast<char16_t>(c + 0x20) : c;
    }
    if (c < 0x180) {
        if (c == 0x130) {
            return u'i';
        }
        if (c == 0x178) {
            return 0xFF;
        }
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) {
            return c;
        }
        if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
            return static_cast<char16_t>(c | 1u);
        }
        return (c & 1u) ? static_cast<char16_t>(c + 1) : c;
    }
    if (c >= 0x370 && c <= 0x3FF) {
        if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) {
            return static_cast<char16_t>(c + 0x20);
        }
        switch (c) {
        case 0x386:
            return 0x3AC;
        case 0x388:
            return 0x3AD;
        case 0x389:
            return 0x3AE;
        case 0x38A:
            return 0x3AF;
        case 0x38C:
            return 0x3CC;
        case 0x38E:
            return 0x3CD;
        case 0x38F:
            return 0x3CE;
        default:
            break;
        }
        if (c >= 0x3AC && c <= 0x3CE) {
            return c;
        }
        return 0;
    }
    if (c >= 0x400 && c <= 0x52F) {
        if (c >= 0x410 && c <= 0x42F) {
            return static_cast<char16_t>(c + 0x20);
        }
        if (c >= 0x400 && c <= 0x40F) {
            return static_cast<char16_t>(c + 0x50);
        }
        if (c < 0x460) {
            return c;
        }
        if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) {
            return static_cast<char16_t>(c | 1u);
        }
        if (c == 0x4C0) {
            return 0x4CF;
        }
        if (c >= 0x4C1 && c <= 0x4CE) {
            return (c & 1u) ? static_cast<char16_t>(c + 1) : c;
        }
        return c;
    }
    return 0;
}

char16_t UpperChar(char16_t c)
{
    if (char16_t r = UpperByRule(c)) {
        return r;
    }
    if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
        return c;
    }
    if (locale_t loc = UnicodeLocale()) {
        wint_t r = towupper_l(static_cast<wint_t>(c), loc);
        if (r <= 0xFFFF) {
            return static_cast<char16_t>(r);
        }
    }
    return c;
}

char16_t LowerChar(char16_t c)
{
    if (char16_t r = LowerByRule(c)) {
        return r;
    }
    if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
        return c;
    }
    if (locale_t loc = UnicodeLocale()) {
        wint_t r = towlower_l(static_cast<wint_t>(c), loc);
        if (r <= 0xFFFF) {
            return static_cast<char16_t>(r);
        }
    }
    return c;
}

bool IsSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

// The text without its surrounding white space, as ASCII; nothing when it holds other characters
// (no number has any, and a cut-down wide character must never pass for a digit).
std::optional<std::string> TrimmedAscii(std::u16string_view s)
{
    size_t begin = 0;
    size_t end = s.size();
    while (begin < end && IsSpace(s[begin])) {
        ++begin;
    }
    while (end > begin && IsSpace(s[end - 1])) {
        --end;
    }
    std::string out;
    out.reserve(end - begin);
    for (size_t i = begin; i < end; ++i) {
        if (s[i] >= 0x80) {
            return std::nullopt;
        }
        out.push_back(static_cast<char>(s[i]));
    }
    return out;
}

std::u16string FromAscii(const char* begin, const char* end)
{
    return std::u16string(begin, end);
}

} // namespace

void AppendUtf16(std::u16string& out, char32_t cp)
{
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    // Written through a pointer into room for the longest result (one unit per byte), then cut to
    // what was written: a path converts without growing the text character by character.
    std::u16string out;
    out.resize(utf8.size());
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    char16_t* to = out.data();
    size_t i = 0;
    while (i < n) {
        // A run of ASCII, the common case of file names, eight bytes at a time.
        while (i + 8 <= n) {
            uint64_t block = 0;
            std::memcpy(&block, p + i, sizeof(block));
            if (block & 0x8080808080808080ull) {
                break;
            }
            for (int k = 0; k < 8; ++k) {
                to[k] = p[i + k];
            }
            to += 8;
            i += 8;
        }
        if (i >= n) {
            break;
        }
        unsigned char b = p[i];
        if (b < 0x80) {
            *to++ = b;
            ++i;
            continue;
        }
        // The lead byte gives the length and the range of the second byte that keeps the sequence
        // shortest-form, below U+110000 and outside the surrogates.
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        char32_t cp = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            cp = b & 0x0F;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            cp = b & 0x07;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            *to++ = kReplacement;
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool complete = true;
        for (int k = 1; k < length; ++k, ++j) {
            unsigned char lo = k == 1 ? low : 0x80;
            unsigned char hi = k == 1 ? high : 0xBF;
            if (j >= n || p[j] < lo || p[j] > hi) {
                complete = false;
                break;
            }
            cp = (cp << 6) | (p[j] & 0x3F);
        }
        if (!complete) {
            // One replacement for the longest valid start of a sequence.
            *to++ = kReplacement;
        } else if (cp < 0x10000) {
            *to++ = static_cast<char16_t>(cp);
        } else {
            // Four bytes become two units: never more units than bytes.
            cp -= 0x10000;
            *to++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *to++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        i = j;
    }
    out.resize(static_cast<size_t>(to - out.data()));
    return out;
}

void AppendUtf16AsUtf8(std::string& out, std::u16string_view utf16)
{
    // Room for the longest result (three bytes per unit; a pair of units gives four), written
    // through a pointer and cut to what was written.
    const size_t start = out.size();
    out.resize(start + utf16.size() * 3);
    char* to = out.data() + start;
    const char16_t* p = utf16.data();
    const size_t n = utf16.size();
    size_t i = 0;
    while (i < n) {
        // A run of ASCII, four units at a time.
        while (i + 4 <= n) {
            uint64_t block = 0;
            std::memcpy(&block, p + i, sizeof(block));
            if (block & 0xFF80FF80FF80FF80ull) {
                break;
            }
            to[0] = static_cast<char>(p[i]);
            to[1] = static_cast<char>(p[i + 1]);
            to[2] = static_cast<char>(p[i + 2]);
            to[3] = static_cast<char>(p[i + 3]);
            to += 4;
            i += 4;
        }
        if (i >= n) {
            break;
        }
        const char16_t c = p[i];
        char32_t cp = c;
        if (IsHighSurrogate(c) && i + 1 < n && IsLowSurrogate(p[i + 1])) {
            cp = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                 (static_cast<char32_t>(p[i + 1]) - 0xDC00);
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            cp = kReplacement;
        }
        ++i;
        if (cp < 0x80) {
            *to++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *to++ = static_cast<char>(0xC0 | (cp >> 6));
            *to++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *to++ = static_cast<char>(0xE0 | (cp >> 12));
            *to++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *to++ = static_cast<char>(0xF0 | (cp >> 18));
            *to++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *to++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *to++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    out.resize(static_cast<size_t>(to - out.data()));
}

std::string Utf16ToUtf8(std::u16string_view utf16)
{
    std::string out;
    AppendUtf16AsUtf8(out, utf16);
    // A long text keeps no more than it needs: the room was made for three bytes per unit.
    if (out.capacity() > 256 && out.capacity() > out.size() * 2) {
        out.shrink_to_fit();
    }
    return out;
}

size_t WideLength(const WCHAR* s)
{
    if (!s) {
        return 0;
    }
    size_t n = 0;
    while (s[n]) {
        ++n;
    }
    return n;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char16_t x = UpperChar(a[i]);
        char16_t y = UpperChar(b[i]);
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (a.size() == b.size()) {
        return 0;
    }
    return a.size() < b.size() ? -1 : 1;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::u16string ToUpper(std::u16string_view s)
{
    std::u16string out(s);
    for (auto& c : out) {
        c = UpperChar(c);
    }
    return out;
}

std::u16string ToLower(std::u16string_view s)
{
    std::u16string out(s);
    for (auto& c : out) {
        c = LowerChar(c);
    }
    return out;
}

std::u16string FormatInt(int64_t value)
{
    char buffer[32];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return FromAscii(buffer, r.ptr);
}

std::u16string FormatUInt(uint64_t value)
{
    char buffer[32];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return FromAscii(buffer, r.ptr);
}

std::u16string FormatDouble(double value)
{
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return FromAscii(buffer, r.ptr);
}

std::u16string FormatFixed(double value, int decimals)
{
    // As printf: a negative precision means the default of six decimals. More than the exact
    // decimal expansion of the smallest double ever has is only trailing zeros.
    if (decimals < 0) {
        decimals = 6;
    }
    decimals = std::min(decimals, 1100);
    // Most values fit a small buffer on the stack; the largest need about 330 digits before the
    // point.
    char small[64];
    auto r = std::to_chars(small, small + sizeof small, value, std::chars_format::fixed, decimals);
    if (r.ec == std::errc{}) {
        return FromAscii(small, r.ptr);
    }
    std::string buffer(static_cast<size_t>(decimals) + 330, '\0');
    r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                      decimals);
    if (r.ec != std::errc{}) {
        return FormatDouble(value);
    }
    return FromAscii(buffer.data(), r.ptr);
}

std::optional<int64_t> ScanInt(std::u16string_view s)
{
    auto text = TrimmedAscii(s);
    if (!text || text->empty()) {
        return std::nullopt;
    }
    const char* begin = text->data();
    const char* end = begin + text->size();
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-') {
            return std::nullopt;
        }
    }
    int64_t value = 0;
    auto r = std::from_chars(begin, end, value);
    if (r.ec != std::errc{} || r.ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<uint64_t> ScanUInt(std::u16string_view s)
{
    auto text = TrimmedAscii(s);
    if (!text || text->empty()) {
        return std::nullopt;
    }
    const char* begin = text->data();
    const char* end = begin + text->size();
    if (*begin == '+') {
        ++begin;
    }
    uint64_t value = 0;
    auto r = std::from_chars(begin, end, value);
    if (r.ec != std::errc{} || r.ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> ScanDouble(std::u16string_view s)
{
    auto text = TrimmedAscii(s);
    if (!text || text->empty()) {
        return std::nullopt;
    }
    const char* begin = text->data();
    const char* end = begin + text->size();
    bool negative = false;
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end || *begin == '+' || *begin == '-') {
        return std::nullopt;
    }
    auto format = std::chars_format::general;
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        begin += 2;
        format = std::chars_format::hex;
        if (*begin == '+' || *begin == '-') {
            return std::nullopt;
        }
    }
    double value = 0;
    auto r = std::from_chars(begin, end, value, format);
    // Out of range (a value beyond the largest or below the smallest double) is a failure: the
    // caller gets no silently changed number.
    if (r.ec != std::errc{} || r.ptr != end) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace Platform
