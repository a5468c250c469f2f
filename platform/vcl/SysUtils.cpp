/*
 * Turns numbers and dates into text, parses numbers back, and takes file paths apart. The format
 * functions share FormatEngine, whose flag picks the C or the class library dialect; float text is
 * built from CFormat's digits by GeneralFloat, ScientificFloat, ExponentFloat and FixedHalfUp.
 * Number parsing comes in threes: the Try form returns false on bad text, the plain form throws
 * EConvertError, and the Def form returns its default. Dates are doubles that count days from 30
 * December 1899, and their fields are read through SplitDateTime.
 */
#include "platform/vcl/SysUtils.h"

Exception::Exception(const UnicodeString& Msg) : message_(Msg), utf8_(Msg.ToUtf8()) {}

Exception::~Exception() = default;

// Both copies are replaced together; changing message_ alone would leave the old text in utf8_.
void Exception::SetMessage(const UnicodeString& Msg)
{
    message_ = Msg;
    utf8_ = Msg.ToUtf8();
}

void Abort()
{
    throw EAbort(u"Operation aborted");
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>
#include <sys/time.h>
#include <vector>

namespace {

// Being noreturn, it can end a branch that yields no value, as in the float case of FormatEngine,
// where v would otherwise be read unset.
[[noreturn]] void BadFormat(const UnicodeString& format)
{
    throw EConvertError(u"Format '" + format + u"' invalid or incompatible with argument");
}

// Widens byte by byte, which is right for ASCII such as printf's numbers; a multi-byte UTF-8
// character would fall apart.
std::u16string Ascii(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// printf of one number through the C library in the "C" number format (snprintf uses the
// process locale's decimal point, which the programs never change from "C").
std::string CFormat(const char* spec, double v)
{
    // The longest text asked for is "%.100f" of the largest double: a sign, 309 digits, a point
    // and 100 decimals, 411 characters in all.
    char buffer[512];
    int n = std::snprintf(buffer, sizeof buffer, spec, v);
    // snprintf returns the length the full text would have, which may exceed the buffer, or a
    // negative number on failure, which gives an empty string here.
    std::string s(buffer, n > 0 ? std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1) : 0);
    // Guard against a locale with a decimal comma.
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

// Widths of 0 or less add nothing, and longer text is not cut. Zeros go behind a sign, so "-5" at
// width 4 becomes "-005"; left-justified text is filled with spaces whatever the fill.
std::u16string Pad(std::u16string body, int width, bool left, char16_t fill = u' ')
{
    if (width > 0 && static_cast<int>(body.size()) < width) {
        size_t n = static_cast<size_t>(width) - body.size();
        if (left) {
            body.append(n, u' ');
        } else if (fill == u'0' && !body.empty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ')) {
            body.insert(1, n, u'0');
        } else {
            body.insert(0, n, fill);
        }
    }
    return body;
}

std::u16string HexText(unsigned long long v, bool upper)
{
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::u16string s;
    // The test comes after the first digit so that 0 gives "0" and not an empty text.
    do {
        s.insert(s.begin(), static_cast<char16_t>(digits[v & 15]));
        v >>= 4;
    } while (v);
    return s;
}

std::u16string OctText(unsigned long long v)
{
    std::u16string s;
    do {
        s.insert(s.begin(), static_cast<char16_t>(u'0' + (v & 7)));
        v >>= 3;
    } while (v);
    return s;
}

// Puts a comma after a digit when a multiple of three integer digits is still to come:
// "-1234567.89" becomes "-1,234,567.89". Decimals are copied unchanged, and "INF" and "NAN" are
// short enough to pass through without a comma.
std::u16string Thousands(const std::u16string& fixed)
{
    size_t start = fixed[0] == u'-' ? 1 : 0;
    size_t dot = fixed.find(u'.');
    size_t end = dot == std::u16string::npos ? fixed.size() : dot;
    std::u16string out = fixed.substr(0, start);
    for (size_t i = start; i < end; ++i) {
        out += fixed[i];
        size_t left = end - i - 1;
        if (left > 0 && left % 3 == 0) {
            out += u',';
        }
    }
    out += fixed.substr(end);
    return out;
}

// The class library's general float text with the given significant digits.
std::u16string GeneralFloat(double v, int precision)
{
    if (std::isnan(v)) {
        return u"NAN";
    }
    if (std::isinf(v)) {
        return v > 0 ? u"INF" : u"-INF";
    }
    if (v == 0) {
        return u"0";
    }
    precision = std::clamp(precision, 1, 17);
    // Scientific form lets printf do the rounding, and the exponent read from it already includes
    // a carry: 9.99 at two digits comes back as "1.0e+01".
    std::string sci = CFormat(("%." + std::to_string(precision - 1) + "e").c_str(), v);
    size_t e = sci.find('e');
    int exponent = std::stoi(sci.substr(e + 1));
    std::string mantissa = sci.substr(0, e);
    bool negative = mantissa[0] == '-';
    std::string digits;
    for (char c : mantissa) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }
    std::string out = negative ? "-" : "";
    // Exponents from -4 to precision - 1 are written without "E". At 15 digits 123456 stays as it
    // is, while 0.00001 becomes "1E-5" and 1e15 becomes "1E15".
    if (exponent >= precision || exponent < -5 + 1) {
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += "." + digits.substr(1);
        }
        out += "E" + std::to_string(exponent);
    } else if (exponent < 0) {
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        size_t intDigits = static_cast<size_t>(exponent) + 1;
        // Zeros stripped above are put back where they hold a place: 1200 has the digits "12" and
        // four integer places.
        if (digits.size() <= intDigits) {
            out += digits + std::string(intDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
        }
    }
    return Ascii(out);
}

// The class library's scientific text: d.ddd with precision - 1 decimals, "E", sign and at
// least three exponent digits.
std::u16string ScientificFloat(double v, int precision)
{
    precision = std::clamp(precision, 1, 18);
    std::string sci = CFormat(("%." + std::to_string(precision - 1) + "E").c_str(), v);
    size_t e = sci.find('E');
    // Infinities and NaN come from printf as words without an "E", which std::stoi could not read
    // on from.
    if (e == std::string::npos) {
        return Ascii(sci);
    }
    int exponent = std::stoi(sci.substr(e + 1));
    std::string exp = std::to_string(std::abs(exponent));
    // printf gives at least two exponent digits, so 1500 at precision 3 goes from "1.50E+03" to
    // "1.50E+003".
    while (exp.size() < 3) {
        exp.insert(exp.begin(), '0');
    }
    return Ascii(sci.substr(0, e) + "E" + (exponent < 0 ? "-" : "+") + exp);
}

// Fixed notation with halves rounded away from zero, as the class library rounds ("%.0f" of 2.5
// is "3"; the C library would give "2").
std::u16string FixedHalfUp(double v, int decimals)
{
    if (std::isnan(v)) {
        return u"NAN";
    }
    if (std::isinf(v)) {
        return v > 0 ? u"INF" : u"-INF";
    }
    decimals = std::clamp(decimals, 0, 18);
    // Twenty extra decimals move printf's own rounding far behind the digit tested below. The test
    // sees the stored value: 2.675 is held as 2.67499..., so two decimals give "2.67", while 2.5
    // is exact and gives "3" with none.
    std::string s = CFormat(("%." + std::to_string(decimals + 20) + "f").c_str(), v);
    bool negative = !s.empty() && s[0] == '-';
    if (negative) {
        s.erase(0, 1);
    }
    size_t dot = s.find('.');
    std::string digits = s.substr(0, dot) + s.substr(dot + 1);
    // With the point taken out, dot is the count of integer digits, so digits[keep] is the first
    // digit to be dropped.
    size_t keep = dot + static_cast<size_t>(decimals);
    bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
        // The carry runs left through the nines. For 99.5 without decimals "99" turns to "00", a 1
        // goes in front, and dot moves along to keep three integer digits.
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9') {
            digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            digits.insert(digits.begin(), '1');
            ++dot;
        } else {
            ++digits[static_cast<size_t>(i)];
        }
    }
    std::string out = digits.substr(0, dot);
    if (decimals > 0) {
        out += "." + digits.substr(dot);
    }
    // A value that rounds to nothing loses its sign: -0.004 with two decimals is "0.00".
    bool zero = out.find_first_not_of("0.") == std::string::npos;
    return Ascii((negative && !zero ? "-" : "") + out);
}

// One parsed conversion. A width or precision of -1 means not given, which differs from 0: "%.0f"
// asks for no decimals, "%f" for the default number.
struct Spec
{
    bool left = false;
    bool plus = false;
    bool space = false;
    bool zero = false;
    bool alt = false;
    int width = -1;
    int precision = -1;
    char16_t type = 0;
};

// Copies literal text and, at each '%', reads index or flags, width, precision and type in that
// order, then takes the value; a '*' therefore uses up its argument before the value does. The vcl
// flag selects "index:" prefixes, '-' as the one flag, and the class library's number texts;
// without it C flags and length modifiers are read. Missing or mismatched arguments throw, surplus
// ones are ignored.
UnicodeString FormatEngine(const UnicodeString& formatText, const TVarRec* args, int count, bool vcl)
{
    const std::u16string& f = formatText.Std();
    std::u16string out;
    int next = 0;
    auto takeArg = [&]() -> const TVarRec& {
        if (next >= count) {
            BadFormat(formatText);
        }
        return args[next++];
    };
    auto takeInt = [&]() -> int {
        const TVarRec& a = takeArg();
        if (a.VType() != TVarRec::vtInteger && a.VType() != TVarRec::vtUInteger) {
            BadFormat(formatText);
        }
        return static_cast<int>(a.AsInt());
    };
    size_t i = 0;
    while (i < f.size()) {
        char16_t c = f[i++];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i >= f.size()) {
            BadFormat(formatText);
        }
        if (f[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        Spec spec;
        // Returns false and leaves target alone when no number stands here, so the -1 defaults
        // survive. Written digits are capped at 100000, which keeps a long run of them from
        // overflowing.
        auto readNumber = [&](int& target) -> bool {
            if (i < f.size() && f[i] == u'*') {
                ++i;
                target = takeInt();
                return true;
            }
            if (i < f.size() && f[i] >= u'0' && f[i] <= u'9') {
                long long v = 0;
                while (i < f.size() && f[i] >= u'0' && f[i] <= u'9') {
                    v = std::min<long long>(v * 10 + (f[i++] - u'0'), 100000);
                }
                target = static_cast<int>(v);
                return true;
            }
            return false;
        };
        if (vcl) {
            // Optional argument index: "%1:s".
            size_t save = i;
            int index = -1;
            // A number may turn out to be a width, so unless ':' follows, i goes back and "%5d"
            // has its 5 read again below. A '*' is not tried, since reading it would use up an
            // argument.
            if (i < f.size() && f[i] != u'*' && readNumber(index) && i < f.size() && f[i] == u':') {
                ++i;
                if (index < 0 || index >= count) {
                    BadFormat(formatText);
                }
                // Later conversions go on from here: "%1:s %s" prints arguments 1 and 2, counted
                // from 0.
                next = index;
            } else {
                i = save;
            }
            if (i < f.size() && f[i] == u'-') {
                spec.left = true;
                ++i;
            }
        } else {
            while (i < f.size()) {
                char16_t g = f[i];
                if (g == u'-') {
                    spec.left = true;
                } else if (g == u'+') {
                    spec.plus = true;
                } else if (g == u' ') {
                    spec.space = true;
                } else if (g == u'0') {
                    spec.zero = true;
                } else if (g == u'#') {
                    spec.alt = true;
                } else {
                    break;
                }
                ++i;
            }
        }
        readNumber(spec.width);
        if (spec.width < -1) {
            spec.left = true;
            spec.width = -spec.width;
        }
        if (i < f.size() && f[i] == u'.') {
            ++i;
            spec.precision = 0;
            readNumber(spec.precision);
        }
        if (!vcl) {
            // Length modifiers mean nothing here: every integer argument is kept as 64 bits.
            while (i < f.size() && (f[i] == u'h' || f[i] == u'l' || f[i] == u'L' || f[i] == u'q' ||
                                    f[i] == u'j' || f[i] == u'z' || f[i] == u't')) {
                ++i;
            }
            if (i + 2 < f.size() && f[i] == u'I' && f[i + 1] == u'6' && f[i + 2] == u'4') {
                i += 3;
            }
        }
        if (i >= f.size()) {
            BadFormat(formatText);
        }
        spec.type = f[i++];
        char16_t t = spec.type;
        // Types match in either case; t keeps the original letter, which in the C dialect chooses
        // between "ff" and "FF".
        char16_t lower = t >= u'A' && t <= u'Z' ? static_cast<char16_t>(t + 32) : t;
        const TVarRec& arg = takeArg();
        bool isInt = arg.VType() == TVarRec::vtInteger || arg.VType() == TVarRec::vtUInteger ||
                     arg.VType() == TVarRec::vtBoolean || (!vcl && arg.VType() == TVarRec::vtChar);
        bool isFloat = arg.VType() == TVarRec::vtExtended;
        std::u16string body;
        // Left-justifying overrides the '0' flag, as zeros on the right would change the number.
        char16_t fill = spec.zero && !spec.left ? u'0' : u' ';
        switch (lower) {
        case u'd':
        case u'i':
        case u'u': {
            if (!isInt) {
                BadFormat(formatText);
            }
            bool negative = false;
            unsigned long long magnitude;
            if (lower == u'u' && arg.VType() == TVarRec::vtInteger) {
                // A negative value printed unsigned is its 32-bit (or 64-bit) two's complement.
                long long v = arg.AsInt();
                // So -1 prints as 4294967295 and not as a 20-digit number.
                magnitude = v < 0 && v >= std::numeric_limits<int32_t>::min()
                                ? static_cast<unsigned long long>(static_cast<uint32_t>(v))
                                : static_cast<unsigned long long>(v);
            } else if (arg.VType() == TVarRec::vtUInteger) {
                magnitude = arg.AsUInt();
            } else {
                long long v = arg.AsInt();
                negative = v < 0;
                // Negating as unsigned also works for the lowest 64-bit value, whose signed
                // negation would overflow.
                magnitude =
                    negative ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
            }
            std::u16string digits = Platform::FormatUInt(magnitude);
            // For integers precision is a least number of digits, so "%.3d" of 7 is "007"; giving
            // one turns off zero filling to the width.
            if (spec.precision >= 0) {
                if (static_cast<int>(digits.size()) < spec.precision) {
                    digits.insert(0, static_cast<size_t>(spec.precision) - digits.size(), u'0');
                }
                fill = u' ';
            }
            body = (negative ? u"-" : spec.plus ? u"+" : spec.space ? u" " : u"") + digits;
            break;
        }
        case u'x':
        case u'o': {
            if (!isInt) {
                BadFormat(formatText);
            }
            unsigned long long v = arg.AsUInt();
            if (arg.VType() == TVarRec::vtInteger && arg.AsInt() < 0 &&
                arg.AsInt() >= std::numeric_limits<int32_t>::min()) {
                // Cut to 32 bits so that -1 shows 8 hexadecimal digits, not 16.
                v = static_cast<uint32_t>(arg.AsInt());
            }
            std::u16string digits = lower == u'o' ? OctText(v) : HexText(v, vcl || t == u'X');
            if (spec.precision >= 0 && static_cast<int>(digits.size()) < spec.precision) {
                digits.insert(0, static_cast<size_t>(spec.precision) - digits.size(), u'0');
            }
            if (spec.alt && v != 0) {
                digits.insert(0, lower == u'o' ? u"0" : t == u'X' ? u"0X" : u"0x");
            }
            body = digits;
            break;
        }
        case u'c': {
            if (arg.VType() == TVarRec::vtChar) {
                body = arg.AsString().Std();
            } else if (isInt) {
                body = std::u16string(1, static_cast<char16_t>(arg.AsInt()));
            } else {
                BadFormat(formatText);
            }
            break;
        }
        case u'f':
        case u'e':
        case u'g':
        case u'n': {
            double v;
            if (isFloat) {
                v = arg.AsDouble();
            } else if (!vcl && isInt) {
                BadFormat(formatText);
            } else {
                BadFormat(formatText);
            }
            if (vcl) {
                if (lower == u'f' || lower == u'n') {
                    body = FixedHalfUp(v, spec.precision < 0 ? 2 : spec.precision);
                    if (lower == u'n') {
                        body = Thousands(body);
                    }
                } else if (lower == u'e') {
                    body = ScientificFloat(v, spec.precision < 0 ? 15 : spec.precision);
                } else {
                    body = GeneralFloat(v, spec.precision < 0 ? 15 : spec.precision);
                }
            } else {
                // The width is left out here because Pad applies it for both dialects at the end.
                // The cap of 100 on the precision keeps the text within CFormat's buffer.
                std::string cspec = "%";
                cspec += spec.plus ? "+" : "";
                cspec += spec.space ? " " : "";
                cspec += spec.alt ? "#" : "";
                if (spec.precision >= 0) {
                    cspec += "." + std::to_string(std::min(spec.precision, 100));
                }
                cspec += static_cast<char>(t);
                if (lower == u'n') {
                    BadFormat(formatText);
                }
                body = Ascii(CFormat(cspec.c_str(), v));
            }
            break;
        }
        case u's': {
            if (arg.VType() == TVarRec::vtString || arg.VType() == TVarRec::vtChar) {
                body = arg.AsString().Std();
            } else if (!vcl && arg.VType() == TVarRec::vtPointer && arg.AsPointer() == nullptr) {
                body = u"(null)";
            } else {
                BadFormat(formatText);
            }
            // For strings precision is a greatest length: "%.3s" of "abcdef" is "abc".
            if (spec.precision >= 0 && static_cast<int>(body.size()) > spec.precision) {
                body.resize(static_cast<size_t>(spec.precision));
            }
            fill = u' ';
            break;
        }
        case u'p': {
            if (arg.VType() != TVarRec::vtPointer) {
                BadFormat(formatText);
            }
            auto v = reinterpret_cast<uintptr_t>(arg.AsPointer());
            body = HexText(v, vcl);
            if (vcl) {
                // Filled to the full pointer size, 16 digits where pointers have 8 bytes. HexText
                // cannot return more than that, so the difference does not go below zero.
                body.insert(0, sizeof(void*) * 2 - body.size(), u'0');
            } else {
                body.insert(0, u"0x");
            }
            break;
        }
        default:
            BadFormat(formatText);
        }
        out += Pad(std::move(body), spec.width, spec.left, fill);
    }
    return UnicodeString(std::move(out));
}

} // namespace

UnicodeString Platform::FormatC(const char16_t* format, const TVarRec* args, int count)
{
    return FormatEngine(UnicodeString(format), args, count, false);
}

UnicodeString Platform::FormatVcl(const UnicodeString& format, const TVarRec* args, int count)
{
    return FormatEngine(format, args, count, true);
}

UnicodeString Format(const UnicodeString& Fmt, std::initializer_list<TVarRec> Args)
{
    return FormatEngine(Fmt, Args.begin(), static_cast<int>(Args.size()), true);
}

UnicodeString IntToStr(int Value)
{
    return UnicodeString(Platform::FormatInt(Value));
}
UnicodeString IntToStr(long Value)
{
    return UnicodeString(Platform::FormatInt(Value));
}
UnicodeString IntToStr(long long Value)
{
    return UnicodeString(Platform::FormatInt(Value));
}
UnicodeString IntToStr(unsigned Value)
{
    return UnicodeString(Platform::FormatUInt(Value));
}
UnicodeString IntToStr(unsigned long Value)
{
    return UnicodeString(Platform::FormatUInt(Value));
}
UnicodeString IntToStr(unsigned long long Value)
{
    return UnicodeString(Platform::FormatUInt(Value));
}
UnicodeString UIntToStr(unsigned long long Value)
{
    return UnicodeString(Platform::FormatUInt(Value));
}

namespace {

UnicodeString HexDigits(unsigned long long v, int digits)
{
    std::u16string s = HexText(v, true);
    // digits is a least length: 255 with 4 gives "00FF", and longer values are not cut. A 64-bit
    // value has at most 16 digits, so the cap of 64 stays above s.size().
    if (digits > 0 && static_cast<int>(s.size()) < digits) {
        s.insert(0, static_cast<size_t>(std::min(digits, 64)) - s.size(), u'0');
    }
    return UnicodeString(std::move(s));
}

// Reads a decimal number or a hexadecimal one marked by '$' or "0x", with blanks around it and a
// sign in front of the mark: "-$10" is -16. Decimal text goes to ScanInt whole, sign included. A
// mark without digits yields nothing.
std::optional<long long> ScanInteger(const UnicodeString& S)
{
    std::u16string s = S.Trim().Std();
    bool negative = false;
    size_t i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) {
        negative = s[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < s.size() && s[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (!hex) {
        return Platform::ScanInt(s);
    }
    if (i >= s.size()) {
        return std::nullopt;
    }
    unsigned long long v = 0;
    for (; i < s.size(); ++i) {
        char16_t c = s[i];
        int d = c >= u'0' && c <= u'9'   ? c - u'0'
                : c >= u'a' && c <= u'f' ? c - u'a' + 10
                : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                         : -1;
        // Tested before the shift: once any of the top four bits is in use, another digit would
        // push it out.
        if (d < 0 || v > (std::numeric_limits<unsigned long long>::max() >> 4)) {
            return std::nullopt;
        }
        v = (v << 4) | static_cast<unsigned>(d);
    }
    // The 64 bits are taken as a pattern, so sixteen F digits read as -1.
    long long r = static_cast<long long>(v);
    return negative ? -r : r;
}

} // namespace

UnicodeString IntToHex(int Value, int Digits)
{
    // Going through uint32_t keeps -1 at "FFFFFFFF"; widening it directly would spread the sign
    // over 16 digits.
    return HexDigits(static_cast<uint32_t>(Value), Digits);
}
UnicodeString IntToHex(unsigned Value, int Digits)
{
    return HexDigits(Value, Digits);
}
UnicodeString IntToHex(long long Value, int Digits)
{
    return HexDigits(static_cast<unsigned long long>(Value), Digits);
}
UnicodeString IntToHex(long Value, int Digits)
{
    return HexDigits(static_cast<unsigned long long>(Value), Digits);
}
UnicodeString IntToHex(unsigned long Value, int Digits)
{
    return HexDigits(Value, Digits);
}

// Value is written on success alone, so after a failure the caller's variable keeps what it held;
// TryStrToInt and TryStrToFloat do the same.
bool TryStrToInt64(const UnicodeString& S, long long& Value)
{
    auto v = ScanInteger(S);
    if (!v) {
        return false;
    }
    Value = *v;
    return true;
}

bool TryStrToInt(const UnicodeString& S, int& Value)
{
    auto v = ScanInteger(S);
    if (!v) {
        return false;
    }
    // Hexadecimal texts of up to 8 digits stand for the 32-bit pattern ("$FFFFFFFF" is -1).
    long long x = *v;
    // Pos gives 0 when nothing is found, so a sum above 0 means a hexadecimal mark is present.
    // Decimal 4294967295 has none, is not wrapped, and fails the range test below.
    if (x > std::numeric_limits<int32_t>::max() && x <= 0xFFFFFFFFll &&
        S.Trim().Pos(u"$") + S.Trim().Pos(u"0x") + S.Trim().Pos(u"0X") > 0) {
        x = static_cast<int32_t>(static_cast<uint32_t>(x));
    }
    if (x < std::numeric_limits<int32_t>::min() || x > std::numeric_limits<int32_t>::max()) {
        return false;
    }
    Value = static_cast<int>(x);
    return true;
}

int StrToInt(const UnicodeString& S)
{
    int v = 0;
    if (!TryStrToInt(S, v)) {
        throw EConvertError(u"'" + S + u"' is not a valid integer value");
    }
    return v;
}

int StrToIntDef(const UnicodeString& S, int Default)
{
    int v = 0;
    return TryStrToInt(S, v) ? v : Default;
}

long long StrToInt64(const UnicodeString& S)
{
    long long v = 0;
    if (!TryStrToInt64(S, v)) {
        throw EConvertError(u"'" + S + u"' is not a valid integer value");
    }
    return v;
}

long long StrToInt64Def(const UnicodeString& S, long long Default)
{
    long long v = 0;
    return TryStrToInt64(S, v) ? v : Default;
}

UnicodeString FloatToStr(double Value)
{
    // Fifteen digits hide binary rounding noise: 0.1 + 0.2 prints as "0.3".
    return UnicodeString(GeneralFloat(Value, 15));
}

bool TryStrToFloat(const UnicodeString& S, double& Value)
{
    std::u16string s = S.Trim().Std();
    if (s.empty()) {
        return false;
    }
    // Only plain decimal texts: no hexadecimal floats, no "inf" or "nan".
    for (char16_t c : s) {
        // Checks characters, not their order: "1e" or "--1" gets past this loop and is left to
        // ScanDouble.
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'+' || c == u'-' || c == u'e' || c == u'E')) {
            return false;
        }
    }
    auto v = Platform::ScanDouble(s);
    if (!v) {
        return false;
    }
    Value = *v;
    return true;
}

double StrToFloat(const UnicodeString& S)
{
    double v = 0;
    if (!TryStrToFloat(S, v)) {
        throw EConvertError(u"'" + S + u"' is not a valid floating point value");
    }
    return v;
}

double StrToFloatDef(const UnicodeString& S, double Default)
{
    double v = 0;
    return TryStrToFloat(S, v) ? v : Default;
}

UnicodeString BoolToStr(bool B, bool UseBoolStrs)
{
    if (UseBoolStrs) {
        return B ? u"True" : u"False";
    }
    return B ? u"-1" : u"0";
}

UnicodeString Trim(const UnicodeString& S)
{
    return S.Trim();
}
UnicodeString TrimLeft(const UnicodeString& S)
{
    return S.TrimLeft();
}
UnicodeString TrimRight(const UnicodeString& S)
{
    return S.TrimRight();
}

// Changes a to z alone; accented letters stay as they are. CompareText builds on this, so it tells
// "é" from "É".
UnicodeString UpperCase(const UnicodeString& S)
{
    std::u16string s = S.Std();
    for (char16_t& c : s) {
        if (c >= u'a' && c <= u'z') {
            c = static_cast<char16_t>(c - 32);
        }
    }
    return UnicodeString(std::move(s));
}

UnicodeString LowerCase(const UnicodeString& S)
{
    std::u16string s = S.Std();
    for (char16_t& c : s) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c + 32);
        }
    }
    return UnicodeString(std::move(s));
}

UnicodeString AnsiUpperCase(const UnicodeString& S)
{
    return S.UpperCase();
}
UnicodeString AnsiLowerCase(const UnicodeString& S)
{
    return S.LowerCase();
}

// Orders by UTF-16 code unit, then by length. The result is a difference, not just -1, 0 or 1: "a"
// against "c" gives -2. AnsiCompareStr reduces it to the sign.
int CompareStr(const UnicodeString& S1, const UnicodeString& S2)
{
    size_t n = std::min(S1.Std().size(), S2.Std().size());
    for (size_t i = 0; i < n; ++i) {
        if (S1.Std()[i] != S2.Std()[i]) {
            return static_cast<int>(S1.Std()[i]) - static_cast<int>(S2.Std()[i]);
        }
    }
    return static_cast<int>(S1.Std().size()) - static_cast<int>(S2.Std().size());
}

int CompareText(const UnicodeString& S1, const UnicodeString& S2)
{
    return CompareStr(UpperCase(S1), UpperCase(S2));
}

bool SameStr(const UnicodeString& S1, const UnicodeString& S2)
{
    return S1 == S2;
}
bool SameText(const UnicodeString& S1, const UnicodeString& S2)
{
    return CompareText(S1, S2) == 0;
}
int AnsiCompareStr(const UnicodeString& S1, const UnicodeString& S2)
{
    return CompareStr(S1, S2) < 0 ? -1 : CompareStr(S1, S2) > 0 ? 1 : 0;
}
int AnsiCompareText(const UnicodeString& S1, const UnicodeString& S2)
{
    return Platform::CompareNoCase(S1.Std(), S2.Std());
}
bool AnsiSameText(const UnicodeString& S1, const UnicodeString& S2)
{
    return Platform::EqualNoCase(S1.Std(), S2.Std());
}
int AnsiPos(const UnicodeString& SubStr, const UnicodeString& S)
{
    return S.Pos(SubStr);
}
int Pos(const UnicodeString& SubStr, const UnicodeString& S)
{
    return S.Pos(SubStr);
}

UnicodeString QuotedStr(const UnicodeString& S)
{
    std::u16string out = u"'";
    for (char16_t c : S.Std()) {
        out += c;
        // Quotes inside are doubled, so it's becomes 'it''s'.
        if (c == u'\'') {
            out += c;
        }
    }
    out += u'\'';
    return UnicodeString(std::move(out));
}

UnicodeString StringReplace(const UnicodeString& S, const UnicodeString& OldPattern,
                            const UnicodeString& NewPattern, TReplaceFlags Flags)
{
    // An empty pattern would match at every place without moving pos forward.
    if (OldPattern.IsEmpty()) {
        return S;
    }
    const std::u16string& src = S.Std();
    // The search runs on an upper-case copy while the text is copied from src, so untouched parts
    // keep their case. Offsets are shared between the two, which requires ToUpper to keep the
    // length.
    std::u16string hay = Flags.Contains(rfIgnoreCase) ? Platform::ToUpper(src) : src;
    std::u16string needle =
        Flags.Contains(rfIgnoreCase) ? Platform::ToUpper(OldPattern.Std()) : OldPattern.Std();
    std::u16string out;
    size_t pos = 0;
    while (pos <= src.size()) {
        size_t hit = hay.find(needle, pos);
        if (hit == std::u16string::npos) {
            break;
        }
        out.append(src, pos, hit - pos);
        out += NewPattern.Std();
        // Going on behind the match in the source means inserted text is not searched again, so
        // replacing "a" by "aa" comes to an end.
        pos = hit + needle.size();
        if (!Flags.Contains(rfReplaceAll)) {
            break;
        }
    }
    out.append(src, std::min(pos, src.size()), std::u16string::npos);
    return UnicodeString(std::move(out));
}

// ---------------------------------------------------------------------------------------------
// Paths

UnicodeString ExtractFilePath(const UnicodeString& FileName)
{
    // Positions count from 1 and 0 means none. In "/usr/lib/a.txt" p is 9, giving "/usr/lib/"; a
    // name without a slash gives an empty path.
    int p = FileName.LastDelimiter(u"/");
    return FileName.SubString(1, p);
}

UnicodeString ExtractFileDir(const UnicodeString& FileName)
{
    int p = FileName.LastDelimiter(u"/");
    // The root keeps its delimiter.
    return FileName.SubString(1, p > 1 ? p - 1 : p);
}

UnicodeString ExtractFileName(const UnicodeString& FileName)
{
    int p = FileName.LastDelimiter(u"/");
    return FileName.SubString(p + 1, FileName.Length());
}

UnicodeString ExtractFileExt(const UnicodeString& FileName)
{
    // The slash is searched for as well so that a dot in a directory is not taken: "/v1.2/readme"
    // stops at its last slash and has no extension.
    int p = FileName.LastDelimiter(u"./");
    if (p > 0 && FileName[p] == u'.') {
        return FileName.SubString(p, FileName.Length());
    }
    return {};
}

UnicodeString ExtractFileDrive(const UnicodeString&)
{
    return {};
}

UnicodeString ChangeFileExt(const UnicodeString& FileName, const UnicodeString& Extension)
{
    int p = FileName.LastDelimiter(u"./");
    // Without an extension p is set just past the end, so the new one is appended. Zero is tested
    // first because indexes start at 1.
    if (p == 0 || FileName[p] != u'.') {
        p = FileName.Length() + 1;
    }
    return FileName.SubString(1, p - 1) + Extension;
}

UnicodeString IncludeTrailingPathDelimiter(const UnicodeString& S)
{
    if (!S.IsEmpty() && S[S.Length()] == PathDelim) {
        return S;
    }
    return S + PathDelim;
}

UnicodeString ExcludeTrailingPathDelimiter(const UnicodeString& S)
{
    UnicodeString r = S;
    // The length test keeps the root "/" from becoming empty.
    if (r.Length() > 1 && r[r.Length()] == PathDelim) {
        r.SetLength(r.Length() - 1);
    }
    return r;
}

UnicodeString IncludeTrailingBackslash(const UnicodeString& S)
{
    return IncludeTrailingPathDelimiter(S);
}
UnicodeString ExcludeTrailingBackslash(const UnicodeString& S)
{
    return ExcludeTrailingPathDelimiter(S);
}

// ---------------------------------------------------------------------------------------------
// Dates and times

namespace {

// Days from 1 January of year 1 (proleptic Gregorian) to 30 December 1899.
constexpr long long kDelta = 693594;

long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // Howard Hinnant's days_from_civil, counted from 1970-01-01.
    y -= m <= 2;
    // Years run from March to February here, which puts the leap day last, and are grouped into
    // eras of 400 years with 146097 days each. For 1 January 1970 the year is 1969, so era is 4,
    // yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 is 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Undoes DaysFromCivil: day 0 leads back through doe 135080, yoe 369 and doy 306 to month 1, day
// 1. January and February belong to the March year before, hence the year added at the end.
void CivilFromDays(long long z, int& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yy + (m <= 2));
}

// 1899-12-30 is 25569 days before 1970-01-01.
constexpr long long kUnixDays = 25569;
constexpr double kMsPerDay = 86400000.0;

// The day number and the milliseconds into the day; the time part of a negative date counts
// forward from the start of its day, as the class library does.
void SplitDateTime(TDateTime dt, long long& days, long long& msInDay)
{
    // The whole part is the day and the fraction's size the time, also below zero: -1.25 is day -1
    // at 6:00, not 18:00 of the day before.
    double t = std::trunc(dt);
    long long ms = std::llround(std::fabs(dt - t) * kMsPerDay);
    days = static_cast<long long>(t);
    // Rounding can reach a full day: 0.9999999999 becomes 86400000 ms, which is carried to day 1
    // at midnight so that no hour 24 appears.
    if (ms >= 86400000ll) {
        ms -= 86400000ll;
        days += dt < 0 ? -1 : 1;
    }
    msInDay = ms;
}

} // namespace

bool IsLeapYear(Word Year)
{
    return (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
}

Word DaysInAMonth(Word Year, Word Month)
{
    static const Word days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Guards the table index; callers get 0 for a month that does not exist.
    if (Month < 1 || Month > 12) {
        return 0;
    }
    return Month == 2 && IsLeapYear(Year) ? 29 : days[Month - 1];
}

bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date)
{
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInAMonth(Year, Month)) {
        return false;
    }
    // DaysFromCivil counts from 1970, so 1 January 1970 becomes 25569.
    Date = static_cast<double>(DaysFromCivil(Year, Month, Day) + kUnixDays);
    return true;
}

TDateTime EncodeDate(Word Year, Word Month, Word Day)
{
    TDateTime d = 0;
    if (!TryEncodeDate(Year, Month, Day, d)) {
        throw EConvertError(u"Invalid argument to date encode");
    }
    return d;
}

bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time)
{
    // Neither 24:00 nor a leap second of 60 is accepted. A time is a fraction of a day, so 6:00 is
    // stored as 0.25.
    if (Hour > 23 || Min > 59 || Sec > 59 || MSec > 999) {
        return false;
    }
    Time = (Hour * 3600000.0 + Min * 60000.0 + Sec * 1000.0 + MSec) / kMsPerDay;
    return true;
}

TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec)
{
    TDateTime t = 0;
    if (!TryEncodeTime(Hour, Min, Sec, MSec, t)) {
        throw EConvertError(u"Invalid argument to time encode");
    }
    return t;
}

// DecodeTime splits the value in the same way, so when a time just short of midnight is rounded
// up, both move to the new day together.
void DecodeDate(TDateTime DateTime, Word& Year, Word& Month, Word& Day)
{
    long long days = 0, ms = 0;
    SplitDateTime(DateTime, days, ms);
    int y = 0;
    unsigned m = 0, d = 0;
    CivilFromDays(days - kUnixDays, y, m, d);
    Year = static_cast<Word>(y);
    Month = static_cast<Word>(m);
    Day = static_cast<Word>(d);
}

void DecodeTime(TDateTime DateTime, Word& Hour, Word& Min, Word& Sec, Word& MSec)
{
    long long days = 0, inDay = 0;
    SplitDateTime(DateTime, days, inDay);
    Hour = static_cast<Word>(inDay / 3600000);
    Min = static_cast<Word>(inDay / 60000 % 60);
    Sec = static_cast<Word>(inDay / 1000 % 60);
    MSec = static_cast<Word>(inDay % 1000);
}

int DayOfWeek(TDateTime DateTime)
{
    long long days = static_cast<long long>(std::floor(DateTime));
    // 30 December 1899 was a Saturday (7).
    long long r = (days + 6) % 7;
    // The remainder takes the sign of the dividend in C++: day -8 gives -2, made 5 here and
    // returned as 6, a Friday.
    if (r < 0) {
        r += 7;
    }
    return static_cast<int>(r) + 1;
}

TDateTime Now()
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    time_t secs = tv.tv_sec;
    tm local{};
    localtime_r(&secs, &local);
    TDateTime d = EncodeDate(static_cast<Word>(local.tm_year + 1900), static_cast<Word>(local.tm_mon + 1),
                             static_cast<Word>(local.tm_mday));
    // localtime_r may report second 60, for which EncodeTime would throw, so it is held at 59.
    return d + EncodeTime(static_cast<Word>(local.tm_hour), static_cast<Word>(local.tm_min),
                          static_cast<Word>(std::min(local.tm_sec, 59)),
                          static_cast<Word>(tv.tv_usec / 1000));
}

TDateTime Date()
{
    return std::trunc(Now());
}

TDateTime Time()
{
    TDateTime n = Now();
    return n - std::trunc(n);
}

TDateTime SystemTimeToDateTime(const SYSTEMTIME& SystemTime)
{
    return EncodeDate(SystemTime.wYear, SystemTime.wMonth, SystemTime.wDay) +
           EncodeTime(SystemTime.wHour, SystemTime.wMinute, SystemTime.wSecond, SystemTime.wMilliseconds);
}

void DateTimeToSystemTime(TDateTime DateTime, SYSTEMTIME& SystemTime)
{
    DecodeDate(DateTime, SystemTime.wYear, SystemTime.wMonth, SystemTime.wDay);
    DecodeTime(DateTime, SystemTime.wHour, SystemTime.wMinute, SystemTime.wSecond, SystemTime.wMilliseconds);
    // SYSTEMTIME counts Sunday as 0, DayOfWeek as 1.
    SystemTime.wDayOfWeek = static_cast<WORD>(DayOfWeek(DateTime) - 1);
}

// Walks the pattern once. A run of one field letter, in either case, is one field, and its length
// picks the style: for a Monday the 5th, "d" gives "5", "dd" "05", "ddd" "Mon" and "dddd"
// "Monday". Characters that are no field are copied.
UnicodeString FormatDateTime(const UnicodeString& Format, TDateTime DateTime)
{
    static const char16_t* const kMonths[] = {u"January",   u"February", u"March",    u"April",
                                              u"May",       u"June",     u"July",     u"August",
                                              u"September", u"October",  u"November", u"December"};
    static const char16_t* const kDays[] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                            u"Thursday", u"Friday", u"Saturday"};
    Word y, mo, d, h, mi, s, ms;
    DecodeDate(DateTime, y, mo, d);
    DecodeTime(DateTime, h, mi, s, ms);
    const std::u16string& f = Format.Std();
    std::u16string out;
    auto two = [](int v) { return Pad(Platform::FormatInt(v), 2, false, u'0'); };
    auto lowerAt = [&](size_t i) -> char16_t {
        char16_t c = f[i];
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    };
    auto count = [&](size_t i, char16_t c) {
        size_t n = 0;
        while (i + n < f.size() && lowerAt(i + n) == c) {
            ++n;
        }
        return n;
    };
    auto startsWithNoCase = [&](size_t i, std::u16string_view word) {
        if (i + word.size() > f.size()) {
            return false;
        }
        return Platform::EqualNoCase(std::u16string_view(f).substr(i, word.size()), word);
    };
    // Whether an "am/pm" marker follows, which makes the hours 12-based.
    std::u16string lowerFormat = Platform::ToLower(f);
    // Looked up in the whole pattern beforehand, as the marker usually stands behind the hours it
    // affects.
    bool twelve = lowerFormat.find(u"am/pm") != std::u16string::npos ||
                  lowerFormat.find(u"a/p") != std::u16string::npos ||
                  lowerFormat.find(u"ampm") != std::u16string::npos;
    bool lastWasHour = false;
    size_t i = 0;
    while (i < f.size()) {
        char16_t c = lowerAt(i);
        // Quoted text is copied without its quotes; if the closing one is missing, it runs to the
        // end of the pattern.
        if (f[i] == u'"' || f[i] == u'\'') {
            char16_t q = f[i++];
            while (i < f.size() && f[i] != q) {
                out += f[i++];
            }
            ++i;
            continue;
        }
        // Markers are tested ahead of the single letters, or their 'm' would be read as a month.
        if (startsWithNoCase(i, u"am/pm")) {
            // The marker is written in the case the pattern uses.
            size_t at = h < 12 ? i : i + 3;
            out += f.substr(at, 2);
            i += 5;
            continue;
        }
        if (startsWithNoCase(i, u"a/p")) {
            out += f[h < 12 ? i : i + 2];
            i += 3;
            continue;
        }
        if (startsWithNoCase(i, u"ampm")) {
            out += h < 12 ? u"AM" : u"PM";
            i += 4;
            continue;
        }
        size_t n = c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u'n' || c == u's' || c == u'z'
                       ? count(i, c)
                       : 1;
        switch (c) {
        case u'y':
            out += n <= 2 ? two(y % 100) : Pad(Platform::FormatInt(y), 4, false, u'0');
            break;
        case u'm':
            // An 'm' field means minutes right after hours and the month elsewhere: at 9:05
            // "hh:mm" gives "09:05", while "yyyy-mm" gives the month. Three or more letters name
            // the month in either place, and 'n' stands for minutes regardless.
            if (lastWasHour && n <= 2) {
                out += n == 1 ? Platform::FormatInt(mi) : two(mi);
            } else if (n == 1) {
                out += Platform::FormatInt(mo);
            } else if (n == 2) {
                out += two(mo);
            } else if (n == 3) {
                out += std::u16string(kMonths[mo - 1]).substr(0, 3);
            } else {
                out += kMonths[mo - 1];
            }
            break;
        case u'd':
            if (n == 1) {
                out += Platform::FormatInt(d);
            } else if (n == 2) {
                out += two(d);
            } else if (n == 3) {
                out += std::u16string(kDays[DayOfWeek(DateTime) - 1]).substr(0, 3);
            } else {
                out += kDays[DayOfWeek(DateTime) - 1];
            }
            break;
        case u'h': {
            // On the 12-hour clock 0 and 12 both show as 12, and 13 as 1.
            int hh = twelve ? (h % 12 == 0 ? 12 : h % 12) : h;
            out += n == 1 ? Platform::FormatInt(hh) : two(hh);
            break;
        }
        case u'n':
            out += n == 1 ? Platform::FormatInt(mi) : two(mi);
            break;
        case u's':
            out += n == 1 ? Platform::FormatInt(s) : two(s);
            break;
        case u'z':
            out += n >= 3 ? Pad(Platform::FormatInt(ms), 3, false, u'0') : Platform::FormatInt(ms);
            break;
        case u'/':
            out += u'/';
            break;
        case u':':
            out += u':';
            break;
        default:
            out += f[i];
            break;
        }
        // Blanks and colons keep the hour in mind for a following 'm'; other fields and
        // characters, and the 'm' itself, clear it.
        if (c == u'h') {
            lastWasHour = true;
        } else if (c != u' ' && c != u':' && c != u'm') {
            lastWasHour = false;
        } else if (c == u'm') {
            lastWasHour = false;
        }
        i += n;
    }
    return UnicodeString(std::move(out));
}

UnicodeString DateToStr(TDateTime DateTime)
{
    return FormatDateTime(u"yyyy-mm-dd", DateTime);
}

UnicodeString TimeToStr(TDateTime DateTime)
{
    return FormatDateTime(u"hh:nn:ss", DateTime);
}

UnicodeString DateTimeToStr(TDateTime DateTime)
{
    return FormatDateTime(u"yyyy-mm-dd hh:nn:ss", DateTime);
}

// ---------------------------------------------------------------------------------------------
// Time stamps

TTimeStamp DateTimeToTimeStamp(TDateTime DateTime)
{
    long long days = 0;
    long long ms = 0;
    SplitDateTime(DateTime, days, ms);
    return TTimeStamp{static_cast<int>(ms), static_cast<int>(days + DateDelta)};
}

TDateTime TimeStampToDateTime(const TTimeStamp& TimeStamp)
{
    const double days = static_cast<double>(TimeStamp.Date) - DateDelta;
    const double fraction = static_cast<double>(TimeStamp.Time) / MSecsPerDay;
    // Below day 0 the time is subtracted, matching SplitDateTime: day -1 at 6:00 is -1.25.
    return days < 0 ? days - fraction : days + fraction;
}

double TimeStampToMSecs(const TTimeStamp& TimeStamp)
{
    return static_cast<double>(TimeStamp.Date) * MSecsPerDay + TimeStamp.Time;
}

TTimeStamp MSecsToTimeStamp(double MSecs)
{
    // floor, unlike a cast, keeps the time part from going negative when MSecs is below zero.
    const double days = std::floor(MSecs / MSecsPerDay);
    return TTimeStamp{static_cast<int>(MSecs - days * MSecsPerDay), static_cast<int>(days)};
}

// ---------------------------------------------------------------------------------------------
// Float formats

namespace {

// "-d.ddd" with Precision significant digits, "E", the sign and at least expDigits digits.
std::u16string ExponentFloat(double v, int precision, int expDigits, bool alwaysSign)
{
    // These have no "E" to search for, so they are turned into words before the exponent is read.
    if (std::isnan(v) || std::isinf(v)) {
        return GeneralFloat(v, 15);
    }
    precision = std::clamp(precision, 1, 18);
    std::string sci = CFormat(("%." + std::to_string(precision - 1) + "E").c_str(), v);
    size_t e = sci.find('E');
    int exponent = std::stoi(sci.substr(e + 1));
    std::string digits = std::to_string(std::abs(exponent));
    while (static_cast<int>(digits.size()) < expDigits) {
        digits.insert(digits.begin(), '0');
    }
    std::string sign = exponent < 0 ? "-" : (alwaysSign ? "+" : "");
    return Ascii(sci.substr(0, e) + "E" + sign + digits);
}

} // namespace

// Digits depends on Format: the least number of exponent digits for ffExponent, the decimals for
// ffFixed and ffNumber, and unused for ffGeneral.
UnicodeString FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits)
{
    Precision = std::clamp(Precision, 1, 18);
    switch (Format) {
    case ffExponent:
        return UnicodeString(ExponentFloat(Value, Precision, std::clamp(Digits, 0, 4), true));
    case ffFixed:
    case ffNumber: {
        // Values with more integer digits than Precision change to general text: 12345.6 at
        // precision 4 gives "1.235E4". Infinities and NaN go on to FixedHalfUp, which spells them
        // out.
        if (std::isfinite(Value) && std::fabs(Value) >= std::pow(10.0, Precision)) {
            return UnicodeString(GeneralFloat(Value, Precision));
        }
        std::u16string fixed = FixedHalfUp(Value, std::clamp(Digits, 0, 18));
        if (Format == ffNumber && std::isfinite(Value)) {
            fixed = Thousands(fixed);
        }
        return UnicodeString(fixed);
    }
    case ffGeneral:
    default:
        return UnicodeString(GeneralFloat(Value, Precision));
    }
}

namespace {

// What ParseSection learns from one section. "#,##0.00" gives intZeros 1, minDecimals and
// maxDecimals 2, and thousands set.
struct PictureSection
{
    std::u16string prefix;  // text before the first digit placeholder
    std::u16string suffix;  // text after the last one
    int intZeros = 0;       // '0's before the decimal point
    int minDecimals = 0;    // '0's after it
    int maxDecimals = 0;    // '0's and '#'s after it
    bool thousands = false; // a ',' in the integer part
    bool scientific = false;
    bool expAlwaysSign = false;
    int expDigits = 0;
};

// A ';' inside quotes does not split, and the quotes stay in for ParseSection to remove. The
// result has at least one section, so FormatFloat may use the first unchecked.
std::vector<std::u16string> SplitSections(const std::u16string& format)
{
    std::vector<std::u16string> sections(1);
    char16_t quote = 0;
    for (char16_t c : format) {
        if (quote) {
            if (c == quote) {
                quote = 0;
            }
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// Text before the first placeholder becomes the prefix. Later text waits in pending and is dropped
// if another placeholder follows, so what remains at the end is the suffix: "(0.00) kg" leaves "("
// and ") kg".
PictureSection ParseSection(const std::u16string& s)
{
    PictureSection p;
    bool seenDigit = false;
    bool afterPoint = false;
    std::u16string pending; // literal text since the last placeholder
    for (size_t i = 0; i < s.size(); ++i) {
        char16_t c = s[i];
        if (c == u'\'' || c == u'"') {
            size_t end = s.find(c, i + 1);
            std::u16string text =
                s.substr(i + 1, end == std::u16string::npos ? std::u16string::npos : end - i - 1);
            (seenDigit ? pending : p.prefix) += text;
            i = end == std::u16string::npos ? s.size() : end;
            continue;
        }
        if (c == u'0' || c == u'#') {
            seenDigit = true;
            pending.clear();
            if (afterPoint) {
                ++p.maxDecimals;
                if (c == u'0') {
                    // Takes in any '#' before it: "0.#0" demands two decimals, not one.
                    p.minDecimals = p.maxDecimals;
                }
            } else if (c == u'0') {
                ++p.intZeros;
            }
            continue;
        }
        if (c == u'.' && !afterPoint && !p.scientific) {
            afterPoint = true;
            seenDigit = true;
            pending.clear();
            continue;
        }
        // Ahead of the first placeholder or behind the point a comma is plain text.
        if (c == u',' && !afterPoint && seenDigit) {
            p.thousands = true;
            continue;
        }
        // Without a sign behind it the letter is plain text. The zeros that follow the sign set
        // the least exponent digits and are not counted as decimals.
        if ((c == u'E' || c == u'e') && seenDigit && i + 1 < s.size() &&
            (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            p.scientific = true;
            p.expAlwaysSign = s[i + 1] == u'+';
            i += 2;
            while (i < s.size() && s[i] == u'0') {
                ++p.expDigits;
                ++i;
            }
            // The loop's own increment would otherwise skip the character after the zeros.
            --i;
            pending.clear();
            continue;
        }
        (seenDigit ? pending : p.prefix) += c;
    }
    p.suffix = pending;
    return p;
}

std::u16string FormatPicture(const PictureSection& p, double v)
{
    if (p.scientific) {
        // Significant digits are the integer places plus the decimals: "0.00E+00" makes 3, so 1500
        // becomes "1.50E+03".
        int precision = std::max(1, p.intZeros) + p.maxDecimals;
        std::u16string text = ExponentFloat(v, std::min(precision, 18), p.expDigits, p.expAlwaysSign);
        // Trim optional decimals the '#'s allow to fall away.
        size_t e = text.find(u'E');
        std::u16string mantissa = text.substr(0, e);
        std::u16string exponent = text.substr(e);
        size_t dot = mantissa.find(u'.');
        if (dot != std::u16string::npos) {
            size_t minEnd = dot + 1 + static_cast<size_t>(p.minDecimals);
            // Stops at the decimals that '0' demands: 1500 in "0.0#E+0" goes from "1.50" to "1.5",
            // giving "1.5E+3".
            while (mantissa.size() > minEnd && mantissa.back() == u'0') {
                mantissa.pop_back();
            }
            if (mantissa.back() == u'.') {
                mantissa.pop_back();
            }
        }
        return mantissa + exponent;
    }
    std::u16string fixed = FixedHalfUp(v, p.maxDecimals);
    std::u16string intPart = fixed;
    std::u16string fraction;
    size_t dot = fixed.find(u'.');
    if (dot != std::u16string::npos) {
        intPart = fixed.substr(0, dot);
        fraction = fixed.substr(dot + 1);
    }
    while (static_cast<int>(fraction.size()) > p.minDecimals && !fraction.empty() &&
           fraction.back() == u'0') {
        fraction.pop_back();
    }
    bool negative = !intPart.empty() && intPart[0] == u'-';
    if (negative) {
        intPart.erase(0, 1);
    }
    // Without a '0' before the point no lone zero is shown: "#.00" writes 0.5 as ".50".
    if (intPart == u"0" && p.intZeros == 0) {
        intPart.clear();
    }
    // Filled before the commas go in, so that the added zeros are grouped as well: 7 in "0,000"
    // becomes "0,007".
    while (static_cast<int>(intPart.size()) < p.intZeros) {
        intPart.insert(intPart.begin(), u'0');
    }
    if (p.thousands && !intPart.empty()) {
        intPart = Thousands(intPart);
    }
    std::u16string out = negative ? u"-" : u"";
    out += intPart;
    if (!fraction.empty()) {
        out += u'.' + fraction;
    }
    return out;
}

} // namespace

// The sections stand for positive, negative and zero values in that order; an absent or empty one
// falls back to the first. An empty Format means general text with 15 digits, and infinities and
// NaN ignore the picture.
UnicodeString FormatFloat(const UnicodeString& Format, double Value)
{
    if (Format.IsEmpty()) {
        return FloatToStrF(Value, ffGeneral, 15, 0);
    }
    if (!std::isfinite(Value)) {
        return UnicodeString(GeneralFloat(Value, 15));
    }
    std::vector<std::u16string> sections = SplitSections(Format.Std());
    PictureSection first = ParseSection(sections[0]);
    const std::u16string* chosen = &sections[0];
    double value = Value;
    // The zero section applies when the value shows as zero in the first section's format.
    std::u16string firstText = FormatPicture(first, std::fabs(Value));
    // So 0.001 in "0.00" counts as zero, and -0.001 is shown without a sign.
    bool showsZero = firstText.find_first_not_of(u"0.,E+-") == std::u16string::npos &&
                     (first.scientific ? Value == 0 : true);
    if (showsZero && sections.size() >= 3 && !sections[2].empty()) {
        chosen = &sections[2];
        value = 0;
    } else if (Value < 0 && sections.size() >= 2 && !sections[1].empty()) {
        chosen = &sections[1];
        // The negative section brings its own marks, so the sign is removed: -5 in "0.00;(0.00)"
        // becomes "(5.00)".
        value = -Value;
    } else if (showsZero) {
        value = 0; // no "-0"
    }
    PictureSection p = chosen == &sections[0] ? first : ParseSection(*chosen);
    // A negative value in the first section's format carries its sign in front of everything.
    const std::u16string sign = value < 0 ? u"-" : u"";
    // The size alone goes to FormatPicture, since the sign must stand before the prefix: -5 in
    // "$0.00" is "-$5.00".
    return UnicodeString(sign + p.prefix + FormatPicture(p, std::fabs(value)) + p.suffix);
}
