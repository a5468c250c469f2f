#include "discmenu/model/TypedText.h"

#include "platform/com/ComBstr.h"
#include "platform/win/WinString.h"
#include "timeline/model/XMLReading.h"

#include <cstdint>
#include <limits>

namespace EditorBase {

namespace {

constexpr char16_t kPathPrefix[] = u"$PH:";
constexpr char16_t kStringPrefix[] = u"$BR:";
constexpr char16_t kListAttributePrefix[] = u"mtd_";
constexpr int kPrefixLength = 4;

bool BeginsWith(const UnicodeString& text, const char16_t* prefix)
{
    return text.Length() >= kPrefixLength && text.Std().compare(0, kPrefixLength, prefix) == 0;
}

bool StripPrefix(UnicodeString& text, const char16_t* prefix)
{
    if (!BeginsWith(text, prefix)) {
        return false;
    }
    text.Delete(1, kPrefixLength);
    return !text.IsEmpty();
}

// "%d" and "%u" into 64 bits: the C library's scans read a long and cut it to the target.
bool ScanSigned(const UnicodeString& text, int64_t& value)
{
    if (text.IsEmpty()) {
        return false;
    }
    TimeLineEditing::XMLReading::ScanInt64(text.c_str(), value);
    return true;
}

bool ScanUnsigned(const UnicodeString& text, uint64_t& value)
{
    if (text.IsEmpty()) {
        return false;
    }
    TimeLineEditing::XMLReading::ScanUInt64(text.c_str(), value);
    return true;
}

enum class Reader
{
    Signed8,
    Unsigned8,
    Signed16,
    Unsigned16,
    Signed32,
    Unsigned32,
    Float,
    Double,
    Bool
};

// Reads text with the reader into value's field of the reader's width; value's type is set by
// the caller. The field starts from what value holds, so a text without a number leaves it.
bool ReadInto(Reader reader, const UnicodeString& text, VARIANT* value)
{
    switch (reader) {
    case Reader::Signed8: {
        int64_t n = value->cVal;
        bool ok = ScanSigned(text, n);
        value->cVal = static_cast<CHAR>(static_cast<uint8_t>(n));
        return ok;
    }
    case Reader::Unsigned8: {
        uint64_t n = value->bVal;
        bool ok = ScanUnsigned(text, n);
        value->bVal = static_cast<BYTE>(n);
        return ok;
    }
    case Reader::Signed16:
    case Reader::Bool: {
        int64_t n = value->iVal;
        bool ok = ScanSigned(text, n);
        value->iVal = static_cast<SHORT>(static_cast<uint16_t>(n));
        return ok;
    }
    case Reader::Unsigned16: {
        uint64_t n = value->uiVal;
        bool ok = ScanUnsigned(text, n);
        value->uiVal = static_cast<USHORT>(n);
        return ok;
    }
    case Reader::Signed32: {
        int64_t n = value->lVal;
        bool ok = ScanSigned(text, n);
        value->lVal = static_cast<LONG>(static_cast<uint32_t>(n));
        return ok;
    }
    case Reader::Unsigned32: {
        uint64_t n = value->ulVal;
        bool ok = ScanUnsigned(text, n);
        value->ulVal = static_cast<ULONG>(n);
        return ok;
    }
    case Reader::Float: {
        float f = value->fltVal;
        bool ok = TextToFloat(text, f);
        value->fltVal = f;
        return ok;
    }
    case Reader::Double: {
        double d = value->dblVal;
        bool ok = TextToDouble(text, d);
        value->dblVal = d;
        return ok;
    }
    }
    return false;
}

struct Row
{
    const char16_t* prefix;
    VARTYPE type;
    Reader reader;
};

// In the order the prefixes are compared when reading.
constexpr Row kRows[] = {
    {u"$S1:", VT_I1, Reader::Signed8},   {u"$U1:", VT_UI1, Reader::Unsigned8},
    {u"$S2:", VT_I2, Reader::Signed16},  {u"$U2:", VT_UI2, Reader::Unsigned16},
    {u"$S4:", VT_I4, Reader::Signed32},  {u"$U4:", VT_UI4, Reader::Unsigned32},
    {u"$SI:", VT_INT, Reader::Signed32}, {u"$UI:", VT_UINT, Reader::Unsigned32},
    {u"$R4:", VT_R4, Reader::Float},     {u"$R8:", VT_R8, Reader::Double},
    {u"$BL:", VT_BOOL, Reader::Bool},
};

// A cleared value of the type with a zero number part.
void Reset(VARIANT* value, VARTYPE type)
{
    Com::Variant old = Com::Variant::Attach(*value);
    value->vt = type;
}

} // namespace

UnicodeString IntToText(int value)
{
    return UnicodeString(Platform::FormatInt(value));
}

UnicodeString UIntToText(unsigned value)
{
    return UnicodeString(Platform::FormatUInt(value));
}

UnicodeString ShortToText(short value)
{
    return IntToText(value);
}

UnicodeString UShortToText(unsigned short value)
{
    return UIntToText(value);
}

UnicodeString CharToText(signed char value)
{
    return IntToText(value);
}

UnicodeString ByteToText(unsigned char value)
{
    return UIntToText(value);
}

UnicodeString FloatToText(float value)
{
    return DoubleToText(value);
}

UnicodeString DoubleToText(double value)
{
    // "%lf" in full: a large value has more than 300 digits, and cutting them would store
    // another number.
    return UnicodeString(Platform::FormatFixed(value, 6));
}

bool TextToInt(const UnicodeString& text, int& value)
{
    int64_t n = value;
    bool ok = ScanSigned(text, n);
    value = static_cast<int>(static_cast<uint32_t>(n));
    return ok;
}

bool TextToUInt(const UnicodeString& text, unsigned& value)
{
    uint64_t n = value;
    bool ok = ScanUnsigned(text, n);
    value = static_cast<unsigned>(n);
    return ok;
}

bool TextToShort(const UnicodeString& text, short& value)
{
    int n = value;
    bool ok = TextToInt(text, n);
    value = static_cast<short>(static_cast<uint16_t>(n));
    return ok;
}

bool TextToUShort(const UnicodeString& text, unsigned short& value)
{
    unsigned n = value;
    bool ok = TextToUInt(text, n);
    value = static_cast<unsigned short>(n);
    return ok;
}

bool TextToChar(const UnicodeString& text, signed char& value)
{
    int n = value;
    bool ok = TextToInt(text, n);
    value = static_cast<signed char>(static_cast<uint8_t>(n));
    return ok;
}

bool TextToByte(const UnicodeString& text, unsigned char& value)
{
    unsigned n = value;
    bool ok = TextToUInt(text, n);
    value = static_cast<unsigned char>(n);
    return ok;
}

bool TextToFloat(const UnicodeString& text, float& value)
{
    double d = value;
    if (!TextToDouble(text, d)) {
        return false;
    }
    // A value beyond the float range becomes an infinity, as the float scan gives it.
    constexpr double kMax = std::numeric_limits<float>::max();
    value = d > kMax    ? std::numeric_limits<float>::infinity()
            : d < -kMax ? -std::numeric_limits<float>::infinity()
                        : static_cast<float>(d);
    return true;
}

bool TextToDouble(const UnicodeString& text, double& value)
{
    if (text.IsEmpty()) {
        return false;
    }
    TimeLineEditing::XMLReading::ScanDouble(text.c_str(), value);
    return true;
}

bool TextToBool(const UnicodeString& text, bool& value)
{
    int64_t n = 0;
    if (text.IsEmpty()) {
        return false;
    }
    if (TimeLineEditing::XMLReading::ScanInt64(text.c_str(), n)) {
        value = static_cast<int>(static_cast<uint32_t>(n)) != 0;
    }
    return true;
}

UnicodeString VariantToTypedText(const VARIANT& value)
{
    switch (value.vt) {
    case VT_I1:
        return u"$S1:" + CharToText(static_cast<signed char>(value.cVal));
    case VT_UI1:
        return u"$U1:" + ByteToText(value.bVal);
    case VT_I2:
        return u"$S2:" + ShortToText(value.iVal);
    case VT_UI2:
        return u"$U2:" + UShortToText(value.uiVal);
    case VT_I4:
        return u"$S4:" + IntToText(value.lVal);
    case VT_UI4:
        return u"$U4:" + IntToText(static_cast<int>(value.ulVal));
    case VT_INT:
        return u"$SI:" + IntToText(value.intVal);
    case VT_UINT:
        return u"$UI:" + UIntToText(value.uintVal);
    case VT_R4:
        return u"$R4:" + FloatToText(value.fltVal);
    case VT_R8:
        return u"$R8:" + DoubleToText(value.dblVal);
    case VT_BOOL:
        return u"$BL:" + ShortToText(value.boolVal);
    case VT_BSTR: {
        UnicodeString text = BstrText(value.bstrVal);
        return IsPathText(text) ? text : kStringPrefix + text;
    }
    default:
        return UnicodeString();
    }
}

bool TypedTextToVariant(const UnicodeString& text, VARIANT* value)
{
    if (!value || text.Length() < kPrefixLength) {
        return false;
    }
    UnicodeString rest = text.SubString(kPrefixLength + 1, text.Length() - kPrefixLength);
    // The string forms come first: "$BR:" alone is the empty string, and "$PH:" alone is the
    // path text that was written, so neither may be lost.
    if (BeginsWith(text, kStringPrefix)) {
        SetStringVariant(value, rest);
        return true;
    }
    if (BeginsWith(text, kPathPrefix)) {
        SetStringVariant(value, text);
        return true;
    }
    if (rest.IsEmpty()) {
        return false;
    }
    for (const Row& row : kRows) {
        if (BeginsWith(text, row.prefix)) {
            Reset(value, row.type);
            return ReadInto(row.reader, rest, value);
        }
    }
    return false;
}

bool TextToVariantOfType(const UnicodeString& text, VARIANT* value)
{
    return value && TextToVariantOfType(text, value->vt, value);
}

bool TextToVariantOfType(const UnicodeString& text, VARTYPE type, VARIANT* value)
{
    if (!value) {
        return false;
    }
    // Only the types read here are given to the value: a cleared VARIANT of another type could
    // claim a string or an interface it does not hold.
    Reset(value, VT_EMPTY);
    auto read = [&](Reader reader) {
        value->vt = type;
        return ReadInto(reader, text, value);
    };
    switch (type) {
    case VT_I2:
    case VT_BOOL:
        return read(Reader::Signed16);
    case VT_I4:
    case VT_INT:
        return read(Reader::Signed32);
    case VT_R4:
        return read(Reader::Float);
    case VT_R8:
        return read(Reader::Double);
    case VT_BSTR:
        SetStringVariant(value, text);
        return true;
    case VT_I1:
        return read(Reader::Signed8);
    case VT_UI1:
        return read(Reader::Unsigned8);
    case VT_UI2:
        return read(Reader::Unsigned16);
    case VT_UI4:
    case VT_UINT:
        return read(Reader::Unsigned32);
    default:
        return false;
    }
}

bool IsPathText(const UnicodeString& text)
{
    return BeginsWith(text, kPathPrefix);
}

UnicodeString MakePathText(const UnicodeString& text)
{
    return text.IsEmpty() ? text : kPathPrefix + text;
}

bool StripPathPrefix(UnicodeString& text)
{
    return StripPrefix(text, kPathPrefix);
}

bool HasListAttributePrefix(const UnicodeString& name)
{
    return BeginsWith(name, kListAttributePrefix);
}

UnicodeString AddListAttributePrefix(const UnicodeString& name)
{
    return name.IsEmpty() ? name : kListAttributePrefix + name;
}

bool StripListAttributePrefix(UnicodeString& name)
{
    return StripPrefix(name, kListAttributePrefix);
}

UnicodeString BstrText(BSTR text)
{
    return text ? UnicodeString(text, static_cast<int>(SysStringLen(text))) : UnicodeString();
}

void SetStringVariant(VARIANT* value, const UnicodeString& text)
{
    Com::Variant old = Com::Variant::Attach(*value);
    *value = Com::Variant::FromText(text.Std()).Detach();
}

} // namespace EditorBase
