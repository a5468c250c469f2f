#include "timeline/model/XMLReading.h"

#include "foundation/xml/XMLNodeListWrapper.h"
#include "platform/com/OleAuto.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

#include <locale.h>
#include <stdlib.h>

namespace TimeLineEditing::XMLReading {

namespace {

// The scans read UTF-16 texts and the UTF-8 texts the DOM keeps alike: every character they
// take is ASCII, which is one code unit in both, and any other unit ends the number.
template <class Char> unsigned Unit(Char c)
{
    return static_cast<std::make_unsigned_t<Char>>(c);
}

template <class Char> bool IsBlank(Char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <class Char> const Char* SkipBlanks(const Char* text)
{
    while (*text && IsBlank(*text)) {
        ++text;
    }
    return text;
}

// Sign and magnitude of the integer at the start of text; the magnitude saturates.
template <class Char>
bool ScanMagnitude(const Char* text, bool& negative, uint64_t& magnitude, bool& saturated)
{
    if (!text) {
        return false;
    }
    const Char* p = SkipBlanks(text);
    negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9') {
        return false;
    }
    magnitude = 0;
    saturated = false;
    for (; *p >= '0' && *p <= '9'; ++p) {
        unsigned digit = static_cast<unsigned>(*p - '0');
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) {
            saturated = true;
            magnitude = std::numeric_limits<uint64_t>::max();
        } else if (!saturated) {
            magnitude = magnitude * 10 + digit;
        }
    }
    return true;
}

// The C library's own conversion, pinned to the "C" locale so that a program that switched
// to the user's locale still reads a point as the decimal separator. The text is narrowed to
// ASCII first; the first other character ends the number anyway.
locale_t ClassicLocale()
{
    static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// The plain decimals the documents hold ("-12.375", "2000"), read without the C library: with
// at most 15 significant digits and 22 decimals, the digits and the power of ten are exact
// doubles, so one division gives the correctly rounded value, which is what strtod gives.
// False for any other text (exponents, hexadecimal, words, a leading point, long numbers),
// which the C library reads.
template <class Char> bool ScanPlainDecimal(const Char* p, double& value)
{
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const Char* start = p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9') {
        return false;
    }
    uint64_t digits = 0;
    int significant = 0;
    int decimals = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
        if (digits != 0 && ++significant > 15) {
            return false;
        }
    }
    if (*p == '.') {
        for (++p; *p >= '0' && *p <= '9'; ++p) {
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
            if ((digits != 0 && ++significant > 15) || ++decimals > 22) {
                return false;
            }
        }
    }
    // The C library is given at most 1024 characters; long runs of zeros go to it as well.
    if (p - start > 64) {
        return false;
    }
    switch (*p) {
    case 'e':
    case 'E':
    case 'x':
    case 'X':
    case 'p':
    case 'P':
        return false;
    default:
        break;
    }
    double magnitude = static_cast<double>(digits) / kPowers[decimals];
    value = negative ? -magnitude : magnitude;
    return true;
}

template <class Char, class F> bool ScanReal(const Char* text, F& value)
{
    if (!text) {
        return false;
    }
    const Char* p = SkipBlanks(text);
    if constexpr (sizeof(F) == sizeof(double)) {
        if (ScanPlainDecimal(p, value)) {
            return true;
        }
    }
    char ascii[1025];
    size_t length = 0;
    for (; *p && Unit(*p) < 0x80 && length < 1024; ++p) {
        ascii[length++] = static_cast<char>(*p);
    }
    ascii[length] = '\0';
    locale_t locale = ClassicLocale();
    if (!locale) {
        return false;
    }
    char* end = nullptr;
    F scanned = 0;
    if constexpr (sizeof(F) == sizeof(float)) {
        scanned = strtof_l(ascii, &end, locale);
    } else {
        scanned = strtod_l(ascii, &end, locale);
    }
    if (end == ascii) {
        return false;
    }
    value = scanned;
    return true;
}

template <class Char> bool ScanSigned(const Char* text, int64_t& value)
{
    bool negative = false;
    bool saturated = false;
    uint64_t magnitude = 0;
    if (!ScanMagnitude(text, negative, magnitude, saturated)) {
        return false;
    }
    constexpr uint64_t maxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (negative) {
        value =
            magnitude > maxPositive ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
    } else {
        value =
            magnitude > maxPositive ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(magnitude);
    }
    return true;
}

// "%d" cuts the 64-bit value to the width of an int.
template <class Char> bool ScanNarrow(const Char* text, int& value)
{
    int64_t wide = 0;
    if (!ScanSigned(text, wide)) {
        return false;
    }
    value = static_cast<int>(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide))));
    return true;
}

} // namespace

bool ScanInt64(const WCHAR* text, int64_t& value)
{
    return ScanSigned(text, value);
}

bool ScanUInt64(const WCHAR* text, uint64_t& value)
{
    bool negative = false;
    bool saturated = false;
    uint64_t magnitude = 0;
    if (!ScanMagnitude(text, negative, magnitude, saturated)) {
        return false;
    }
    value = negative && !saturated ? 0 - magnitude : magnitude;
    return true;
}

bool ScanInt(const WCHAR* text, int& value)
{
    return ScanNarrow(text, value);
}

bool ScanDouble(const WCHAR* text, double& value)
{
    return ScanReal(text, value);
}

bool ScanFloat(const WCHAR* text, float& value)
{
    return ScanReal(text, value);
}

namespace {

bool TextOf(const XML::XMLNodeWrapper& node, const WCHAR* name, std::u16string& text)
{
    return node.GetAttributeText(name, text);
}

bool TextOf(const XML::XMLAttributes& attributes, const WCHAR* name, std::u16string& text)
{
    return attributes.GetText(name, text);
}

// The attribute's UTF-8 text where the DOM keeps it (or in a string the thread keeps), so
// scanning a number neither converts nor allocates; null when the attribute is missing.
const char* NumberText(const XML::XMLNodeWrapper& node, const WCHAR* name)
{
    thread_local std::string scratch;
    std::string_view text;
    return node.GetAttributeUtf8(name, text, scratch) ? text.data() : nullptr;
}

// The same from an element's attributes read in one pass.
const char* NumberText(const XML::XMLAttributes& attributes, const WCHAR* name)
{
    std::string_view text;
    return attributes.GetUtf8(name, text) ? text.data() : nullptr;
}

// The readers below are the same for a node and for its attributes read in one pass.
template <class From> bool ReadTextFrom(const From& from, const WCHAR* name, UnicodeString& value)
{
    std::u16string text;
    if (!TextOf(from, name, text)) {
        return false;
    }
    value = UnicodeString(std::move(text));
    return true;
}

template <class From> bool ReadIntFrom(const From& from, const WCHAR* name, int& value)
{
    const char* text = NumberText(from, name);
    return text && ScanNarrow(text, value);
}

template <class From> bool ReadDoubleFrom(const From& from, const WCHAR* name, double& value)
{
    const char* text = NumberText(from, name);
    return text && ScanReal(text, value);
}

template <class From> bool ReadFlagFrom(const From& from, const WCHAR* name, bool& value)
{
    int number = 0;
    if (!ReadIntFrom(from, name, number)) {
        return false;
    }
    value = number != 0;
    return true;
}

} // namespace

bool ReadText(const XML::XMLNodeWrapper& node, const WCHAR* name, UnicodeString& value)
{
    return ReadTextFrom(node, name, value);
}

bool ReadInt(const XML::XMLNodeWrapper& node, const WCHAR* name, int& value)
{
    return ReadIntFrom(node, name, value);
}

bool ReadDouble(const XML::XMLNodeWrapper& node, const WCHAR* name, double& value)
{
    return ReadDoubleFrom(node, name, value);
}

bool ReadFlag(const XML::XMLNodeWrapper& node, const WCHAR* name, bool& value)
{
    return ReadFlagFrom(node, name, value);
}

bool ReadText(const XML::XMLAttributes& attributes, const WCHAR* name, UnicodeString& value)
{
    return ReadTextFrom(attributes, name, value);
}

bool ReadInt(const XML::XMLAttributes& attributes, const WCHAR* name, int& value)
{
    return ReadIntFrom(attributes, name, value);
}

bool ReadDouble(const XML::XMLAttributes& attributes, const WCHAR* name, double& value)
{
    return ReadDoubleFrom(attributes, name, value);
}

bool ReadFlag(const XML::XMLAttributes& attributes, const WCHAR* name, bool& value)
{
    return ReadFlagFrom(attributes, name, value);
}

UnicodeString StoredText(const UnicodeString& text)
{
    return UnicodeString(XML::XMLNodeWrapper::StoredText(std::u16string_view(text.c_str(), text.Length())));
}

bool StoredReal(double real, double& value)
{
    if (real == 0) {
        value = 0.0;
        return true;
    }
    if (std::isfinite(real)) {
        value = real;
        return true;
    }
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R8;
    v.dblVal = real;
    std::u16string text;
    return XML::XMLNodeWrapper::StoredText(v, text) && ScanDouble(text.c_str(), value);
}

double StoredRealOr(double real, double fallback)
{
    double value = fallback;
    StoredReal(real, value);
    return value;
}

std::vector<XML::XMLNodeWrapper> ElementChildren(const XML::XMLNodeWrapper& node)
{
    // A walk along the siblings: selecting "*" would build an XPath node set for every list.
    return node.GetElementChildren();
}

} // namespace TimeLineEditing::XMLReading
