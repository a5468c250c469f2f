/*
 * Stores a format's property values in three parallel vectors: descriptor, value and given flag
 * share one index. The typed getters and putters find that index through IndexOf and check the
 * property's kind before touching the variant, so std::get meets the alternative that SetDefaults
 * put there. ToText and FromText convert through those same accessors, which keeps the kind and
 * range rules in one place. Any new way of writing a value must keep the alternative matched to
 * the kind and maintain the given flag.
 */
#include "suite/QivEncodeProfiles3/PropertySet.h"

#include "platform/win/WinString.h"

#include <cmath>

namespace Qiv {

namespace {

// These three kinds share the LONG alternative of the variant, so GetLong and SetLong serve them
// all.
bool IsLongKind(PropertyKind kind)
{
    return kind == PropertyKind::Long || kind == PropertyKind::Bool || kind == PropertyKind::FourCC;
}

// Both ends are inclusive, and NaN is never in range.
bool InRange(const FormatProperty& property, double value)
{
    return !std::isnan(value) && value >= property.minimum && value <= property.maximum;
}

std::u16string HexText(const std::vector<uint8_t>& bytes)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

// Hex digits, white space between them allowed; false for anything else or an odd count.
bool ReadHex(std::u16string_view text, std::vector<uint8_t>& bytes)
{
    // `high` holds the first digit of an unfinished pair, or -1 between pairs. White space is
    // skipped even inside a pair, so "4 1" reads as the single byte 0x41. Empty text succeeds with
    // no bytes, while "414" fails because a digit is left over. On failure `bytes` may hold the
    // pairs read so far.
    bytes.clear();
    int high = -1;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n') {
            continue;
        }
        int d = HexDigit(c);
        if (d < 0) {
            return false;
        }
        if (high < 0) {
            high = d;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | d));
            high = -1;
        }
    }
    return high < 0;
}

// The bounds 0x20 to 0x7E must stay equal to those in FromText, or a code written as four
// characters would not read back.
bool PrintableFourCC(uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        uint32_t c = (v >> (8 * i)) & 0xFF;
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

} // namespace

// Keeps pointers to the descriptors, not copies, so they must outlive the set. Properties are
// listed in table order, and operator== depends on that order.
PropertySet::PropertySet(std::initializer_list<PropertyTable> tables)
{
    for (PropertyTable table : tables) {
        for (const FormatProperty* property : table) {
            properties_.push_back(property);
        }
    }
    values_.resize(properties_.size());
    given_.resize(properties_.size());
    // resize leaves each value as a LONG of 0; this call gives every slot the alternative its kind
    // requires, which the getters rely on.
    SetDefaults();
}

// Writes the values directly instead of through the putters, so defaults are not range-checked and
// do not count as given.
void PropertySet::SetDefaults()
{
    for (size_t i = 0; i < properties_.size(); ++i) {
        given_[i] = 0;
        const FormatProperty& p = *properties_[i];
        switch (p.kind) {
        case PropertyKind::Long:
        case PropertyKind::FourCC:
            values_[i] = static_cast<LONG>(p.defaultNumber);
            break;
        case PropertyKind::Bool:
            // True is stored as -1, the COM VARIANT_TRUE value, as SetLong does. The cast selects
            // the LONG alternative of the variant.
            values_[i] = static_cast<LONG>(p.defaultNumber != 0 ? -1 : 0);
            break;
        case PropertyKind::Double:
            values_[i] = p.defaultNumber;
            break;
        case PropertyKind::Text:
            values_[i] = std::u16string(p.defaultText ? p.defaultText : u"");
            break;
        case PropertyKind::Bytes:
            values_[i] = std::vector<uint8_t>();
            break;
        }
    }
}

// Matches by the descriptor's address, not its name: a separate descriptor with the same name
// gives -1. To start from a name, call Find first and use the pointer it returns.
int PropertySet::IndexOf(const FormatProperty& property) const
{
    for (size_t i = 0; i < properties_.size(); ++i) {
        if (properties_[i] == &property) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool PropertySet::Given(const FormatProperty& property) const
{
    const int i = IndexOf(property);
    return i >= 0 && given_[i] != 0;
}

const FormatProperty* PropertySet::Find(std::string_view name) const
{
    for (const FormatProperty* p : properties_) {
        if (name == p->name) {
            return p;
        }
    }
    return nullptr;
}

// A property that is absent or of another kind reads as 0, which looks the same as a stored 0; Has
// tells whether it is present.
LONG PropertySet::GetLong(const FormatProperty& property) const
{
    int i = IndexOf(property);
    if (i < 0 || !IsLongKind(property.kind)) {
        return 0;
    }
    return std::get<LONG>(values_[i]);
}

// Any nonzero Bool becomes -1, so a put of 1 reads back as -1. Only the Long kind is checked
// against the range; a FourCC may use all 32 bits, including the sign bit.
HRESULT PropertySet::SetLong(const FormatProperty& property, LONG value)
{
    int i = IndexOf(property);
    if (i < 0 || !IsLongKind(property.kind)) {
        return E_INVALIDARG;
    }
    if (property.kind == PropertyKind::Bool) {
        value = value != 0 ? -1 : 0;
    } else if (property.kind == PropertyKind::Long && !InRange(property, value)) {
        return E_INVALIDARG;
    }
    values_[i] = value;
    given_[i] = 1;
    return S_OK;
}

double PropertySet::GetDouble(const FormatProperty& property) const
{
    int i = IndexOf(property);
    if (i < 0 || property.kind != PropertyKind::Double) {
        return 0.0;
    }
    return std::get<double>(values_[i]);
}

HRESULT PropertySet::SetDouble(const FormatProperty& property, double value)
{
    int i = IndexOf(property);
    if (i < 0 || property.kind != PropertyKind::Double || !InRange(property, value)) {
        return E_INVALIDARG;
    }
    values_[i] = value;
    given_[i] = 1;
    return S_OK;
}

std::u16string PropertySet::GetText(const FormatProperty& property) const
{
    int i = IndexOf(property);
    if (i < 0 || property.kind != PropertyKind::Text) {
        return {};
    }
    return std::get<std::u16string>(values_[i]);
}

// For text, `maximum` limits the length in UTF-16 units, so a character outside the basic plane
// counts as two. `minimum` is not consulted.
HRESULT PropertySet::SetText(const FormatProperty& property, std::u16string value)
{
    int i = IndexOf(property);
    if (i < 0 || property.kind != PropertyKind::Text ||
        static_cast<double>(value.size()) > property.maximum) {
        return E_INVALIDARG;
    }
    values_[i] = std::move(value);
    given_[i] = 1;
    return S_OK;
}

std::vector<uint8_t> PropertySet::GetBytes(const FormatProperty& property) const
{
    int i = IndexOf(property);
    if (i < 0 || property.kind != PropertyKind::Bytes) {
        return {};
    }
    return std::get<std::vector<uint8_t>>(values_[i]);
}

// Here `maximum` limits the number of bytes; an empty array is accepted.
HRESULT PropertySet::SetBytes(const FormatProperty& property, std::vector<uint8_t> value)
{
    int i = IndexOf(property);
    if (i < 0 || property.kind != PropertyKind::Bytes ||
        static_cast<double>(value.size()) > property.maximum) {
        return E_INVALIDARG;
    }
    values_[i] = std::move(value);
    given_[i] = 1;
    return S_OK;
}

// Properties without a counterpart in `other` keep their value and flag. Requiring the same kind
// as well as the same name keeps each slot's variant alternative correct.
void PropertySet::TakeOver(const PropertySet& other)
{
    for (size_t i = 0; i < properties_.size(); ++i) {
        const FormatProperty* mine = properties_[i];
        for (size_t j = 0; j < other.properties_.size(); ++j) {
            const FormatProperty* theirs = other.properties_[j];
            if (theirs == mine ||
                (theirs->kind == mine->kind && std::string_view(theirs->name) == mine->name)) {
                values_[i] = other.values_[j];
                // The flag travels with the value: a default in `other` replaces a value given
                // here and makes it count as not given.
                given_[i] = other.given_[j];
                break;
            }
        }
    }
}

std::u16string PropertySet::ToText(const FormatProperty& property) const
{
    switch (property.kind) {
    case PropertyKind::Long:
        return Platform::FormatInt(GetLong(property));
    case PropertyKind::Bool:
        return GetLong(property) ? u"true" : u"false";
    case PropertyKind::FourCC: {
        // The lowest byte comes first: 0x20424944 holds 0x44, 0x49, 0x42, 0x20 from the bottom up
        // and becomes "DIB ".
        uint32_t v = static_cast<uint32_t>(GetLong(property));
        if (PrintableFourCC(v)) {
            std::u16string text;
            for (int i = 0; i < 4; ++i) {
                text.push_back(static_cast<char16_t>((v >> (8 * i)) & 0xFF));
            }
            return text;
        }
        std::u16string hex = u"0x";
        // Always writes eight digits, leading zeros included, because FromText accepts the hex
        // form only at a length of ten. The value 64 becomes "0x00000040".
        for (int shift = 28; shift >= 0; shift -= 4) {
            hex.push_back(u"0123456789ABCDEF"[(v >> shift) & 15]);
        }
        return hex;
    }
    case PropertyKind::Double:
        return Platform::FormatDouble(GetDouble(property));
    case PropertyKind::Text:
        return GetText(property);
    case PropertyKind::Bytes:
        return HexText(GetBytes(property));
    }
    return {};
}

HRESULT PropertySet::FromText(const FormatProperty& property, std::u16string_view text)
{
    switch (property.kind) {
    case PropertyKind::Long: {
        auto v = Platform::ScanInt(text);
        // Tested before the cast, since narrowing to LONG could turn an oversized number into one
        // that lies in range.
        if (!v || !InRange(property, static_cast<double>(*v))) {
            return E_INVALIDARG;
        }
        return SetLong(property, static_cast<LONG>(*v));
    }
    case PropertyKind::Bool: {
        // Case is ignored, and "-1" is accepted along with "1" because it is the stored form of
        // true.
        std::u16string lower = Platform::ToLower(text);
        if (lower == u"true" || lower == u"1" || lower == u"-1") {
            return SetLong(property, -1);
        }
        if (lower == u"false" || lower == u"0") {
            return SetLong(property, 0);
        }
        return E_INVALIDARG;
    }
    case PropertyKind::FourCC: {
        // Four characters as written; "0x" and eight hex digits for codes that are not printable.
        if (text.size() == 4) {
            // Length alone selects this form, so "0x1F" is taken as four characters and not as a
            // hex number. The first character goes into the lowest byte, the reverse of ToText.
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i) {
                if (text[i] < 0x20 || text[i] > 0x7E) {
                    return E_INVALIDARG;
                }
                v |= static_cast<uint32_t>(text[i]) << (8 * i);
            }
            return SetLong(property, static_cast<LONG>(v));
        }
        if (text.size() == 10 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
            // Starts after the "0x" prefix; eight digits of four bits fill the 32 bits exactly, so
            // nothing is shifted out.
            uint32_t v = 0;
            for (size_t i = 2; i < 10; ++i) {
                int d = HexDigit(text[i]);
                if (d < 0) {
                    return E_INVALIDARG;
                }
                v = v << 4 | static_cast<uint32_t>(d);
            }
            return SetLong(property, static_cast<LONG>(v));
        }
        return E_INVALIDARG;
    }
    case PropertyKind::Double: {
        auto v = Platform::ScanDouble(text);
        if (!v) {
            return E_INVALIDARG;
        }
        // SetDouble applies the range and refuses NaN, so only a failed scan needs handling here.
        return SetDouble(property, *v);
    }
    case PropertyKind::Text:
        return SetText(property, std::u16string(text));
    case PropertyKind::Bytes: {
        // Read into a local first, so bad hex leaves the stored bytes and the given flag as they
        // were.
        std::vector<uint8_t> bytes;
        if (!ReadHex(text, bytes)) {
            return E_INVALIDARG;
        }
        return SetBytes(property, std::move(bytes));
    }
    }
    return E_INVALIDARG;
}

// Compares descriptor addresses in order and then values. The given flags are left out, so a
// property put to its default value still equals one that was never put.
bool PropertySet::operator==(const PropertySet& other) const
{
    return properties_ == other.properties_ && values_ == other.values_;
}

} // namespace Qiv
