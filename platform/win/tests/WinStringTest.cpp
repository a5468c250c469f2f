/*
 * Fixes the exact results of the text and GUID helpers: conversion between UTF-8 and UTF-16, case
 * folding, number formatting and scanning, and the GUID text forms. Most tests walk a table of
 * inputs and expected results, and where a conversion can be undone they check both directions.
 * Two ways of handling bad input show throughout: the text conversions go on and put U+FFFD in its
 * place, while the number and GUID parsers return an empty optional. The tests share no state and
 * can run in any order.
 */
#include "platform/win/WinString.h"
#include "platform/win/WinGuid.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <set>

using namespace Platform;

namespace {

// Compares doubles by their bits, because == calls 0.0 and -0.0 equal. memcpy reads the bits
// without breaking the aliasing rules.
uint64_t Bits(double d)
{
    uint64_t b;
    std::memcpy(&b, &d, sizeof b);
    return b;
}

} // namespace

TEST(WinStringTest, Utf8AndUtf16RoundTrip)
{
    struct Case
    {
        std::string utf8;
        std::u16string utf16;
    };
    // The rows cover sequences of one to four bytes. U+FFFF is the last code point that fits one
    // UTF-16 unit. U+1F3AC needs two: less 0x10000 it is 0xF3AC, whose upper ten bits give D83C
    // and lower ten DFAC. The row with a zero inside passes its length, since a string built from
    // a bare literal would stop there.
    const Case cases[] = {
        {"", u""},
        {"plain ASCII", u"plain ASCII"},
        {"caf\xC3\xA9 \xC3\x9F", u"caf\u00E9 \u00DF"},
        {"\xE2\x82\xAC \xE6\x97\xA5\xE6\x9C\xAC", u"\u20AC \u65E5\u672C"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x9F\x8E\xAC clip", u"\U0001F3AC clip"},        // a surrogate pair
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},                  // the last code point
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)}, // embedded zero
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
    }
}

TEST(WinStringTest, MalformedUtf8BecomesReplacementCharacters)
{
    struct Case
    {
        const char* utf8;
        std::u16string expected;
    };
    // The number of U+FFFD matters. A correct but unfinished start of a sequence, such as E2 82,
    // becomes one. A byte that cannot continue the sequence before it is counted by itself: after
    // E0 the next byte must be at least A0, so E0 80 AF gives three. In the first row the literal
    // is split because "b" would otherwise be read as a further hex digit.
    const Case cases[] = {
        {"a\xFF"
         "b",
         u"a\uFFFDb"},
        {"\xC0\x80", u"\uFFFD\uFFFD"},                     // overlong zero
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},           // overlong slash
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
        {"\xE2\x82", u"\uFFFD"},                           // cut short at the end
        {"\xE2\x82x", u"\uFFFDx"},                         // cut short before ASCII
        {"\xF0\x9F\x8E", u"\uFFFD"},
        {"\x80\xBF", u"\uFFFD\uFFFD"}, // lone continuation bytes
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.expected) << c.utf8;
    }
}

TEST(WinStringTest, UnpairedSurrogatesBecomeReplacementCharacters)
{
    struct Case
    {
        std::u16string utf16;
        std::string expected;
    };
    const Case cases[] = {
        {std::u16string(1, char16_t(0xD83C)), "\xEF\xBF\xBD"},
        {std::u16string(1, char16_t(0xDF2C)), "\xEF\xBF\xBD"},
        {std::u16string{char16_t(0xD83C), u'x'}, "\xEF\xBF\xBDx"},
        {std::u16string{char16_t(0xDF2C), char16_t(0xD83C)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.expected);
    }
}

// Long ASCII runs are converted in blocks: whatever stands at any place in a run, before, inside or
// after a block, converts as it does alone, and the run around it stays as it was.
TEST(WinStringTest, ConversionsKeepEveryPlaceInALongAsciiRun)
{
    struct Piece
    {
        std::string utf8;
        std::u16string utf16;
    };
    // Sequences of two, three and four bytes, and 0x7F, the highest ASCII value, which must still
    // pass as part of the run.
    const Piece pieces[] = {
        {"\xC3\xA9", u"\u00E9"},
        {"\xE2\x82\xAC", u"\u20AC"},
        {"\xF0\x9F\x8E\xAC", u"\U0001F3AC"},
        {"\x7F", u"\x7F"},
    };
    // 21 letters are no multiple of 8 or 16, so block-wise conversion by such sizes also has a
    // rest to finish.
    const std::string run = "abcdefghijklmnopqrstu";
    for (const auto& piece : pieces) {
        // The bound is inclusive, so the piece also stands after the last letter.
        for (size_t at = 0; at <= run.size(); ++at) {
            const std::string utf8 = run.substr(0, at) + piece.utf8 + run.substr(at);
            // The expected text is put together from halves converted separately, so the piece
            // cannot influence its neighbours in it.
            const std::u16string utf16 =
                Utf8ToUtf16(run.substr(0, at)) + piece.utf16 + Utf8ToUtf16(run.substr(at));
            EXPECT_EQ(Utf8ToUtf16(utf8), utf16) << at;
            EXPECT_EQ(Utf16ToUtf8(utf16), utf8) << at;
        }
    }
    // Malformed pieces inside a run: UTF-8 bytes that begin no sequence, a sequence cut short by
    // ASCII, an unpaired surrogate.
    for (size_t at = 0; at <= run.size(); ++at) {
        const std::u16string before = Utf8ToUtf16(run.substr(0, at));
        const std::u16string after = Utf8ToUtf16(run.substr(at));
        EXPECT_EQ(Utf8ToUtf16(run.substr(0, at) + "\xFF" + run.substr(at)), before + u"\uFFFD" + after);
        // Two bytes of a three-byte sequence give one U+FFFD, whether a letter follows or, at the
        // last position, the text ends.
        EXPECT_EQ(Utf8ToUtf16(run.substr(0, at) + "\xE2\x82" + run.substr(at)), before + u"\uFFFD" + after);
        EXPECT_EQ(Utf16ToUtf8(before + char16_t(0xD83C) + after),
                  run.substr(0, at) + "\xEF\xBF\xBD" + run.substr(at));
    }
}

TEST(WinStringTest, AppendUtf16AsUtf8KeepsWhatTheTextHeld)
{
    std::string path = "/tmp/caf\xC3\xA9";
    // The string already holds a two-byte character at its end; appending must neither convert it
    // again nor cut it.
    AppendUtf16AsUtf8(path, u"/\u65E5\u672C.txt");
    EXPECT_EQ(path, "/tmp/caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC.txt");
    AppendUtf16AsUtf8(path, u"");
    EXPECT_EQ(path, "/tmp/caf\xC3\xA9/\xE6\x97\xA5\xE6\x9C\xAC.txt");
    // A long text converted whole keeps no more room than it needs.
    const std::string long8 = Utf16ToUtf8(std::u16string(4000, u'a'));
    EXPECT_EQ(long8, std::string(4000, 'a'));
    // A UTF-16 unit can need three bytes, so room reserved for the worst case would be 12000 here.
    // The bound of twice the length shows that such spare room is given back.
    EXPECT_LE(long8.capacity(), 8000u);
}

TEST(WinStringTest, WideLengthCountsToTheTerminator)
{
    // A null pointer counts as empty text.
    EXPECT_EQ(WideLength(nullptr), 0u);
    EXPECT_EQ(WideLength(u""), 0u);
    EXPECT_EQ(WideLength(u"Software\\Classes"), 16u);
}

TEST(WinStringTest, CaseFoldsAcrossScripts)
{
    struct Case
    {
        std::u16string lower;
        std::u16string upper;
    };
    // These pairs map one to one, so they can be checked in both directions. A fixed distance
    // would not do: Cyrillic U+0431 lies 0x20 above its capital but U+0451 lies 0x50 above, and
    // the capital of U+00FF is U+0178, outside Latin-1. Many extended Latin letters simply sit
    // next to their capitals.
    const Case cases[] = {
        {u"software\\classes_1", u"SOFTWARE\\CLASSES_1"},
        {u"\u00E9t\u00E9 \u00FE\u00F8\u00E0", u"\u00C9T\u00C9 \u00DE\u00D8\u00C0"},
        {u"\u00FF", u"\u0178"},
        {u"\u0142\u00F3d\u017A \u0151 \u017E \u0101 \u013E",
         u"\u0141\u00D3D\u0179 \u0150 \u017D \u0100 \u013D"},
        {u"\u03B1\u03B2\u03B3 \u03C9 \u03AC\u03CE", u"\u0391\u0392\u0393 \u03A9 \u0386\u038F"},
        {u"\u044F\u0431\u043B\u043E\u043A\u043E \u0451 \u0491 \u04C2 \u04D1",
         u"\u042F\u0411\u041B\u041E\u041A\u041E \u0401 \u0490 \u04C1 \u04D0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToUpper(c.lower), c.upper) << Utf16ToUtf8(c.lower);
        EXPECT_EQ(ToLower(c.upper), c.lower) << Utf16ToUtf8(c.upper);
        EXPECT_TRUE(EqualNoCase(c.lower, c.upper)) << Utf16ToUtf8(c.lower);
        EXPECT_EQ(CompareNoCase(c.upper, c.lower), 0) << Utf16ToUtf8(c.lower);
    }
    // Final sigma and the Turkish dotless i fold to the plain capitals.
    EXPECT_EQ(ToUpper(u"\u03C2\u0131"), u"\u03A3I");
    // Characters without case, digits and surrogates stay as they are.
    const std::u16string caseless = u"123 \u65E5\u672C \U0001F3AC";
    // Changing the halves of a surrogate pair singly would turn it into another character, so the
    // pair must come through untouched.
    EXPECT_EQ(ToUpper(caseless), caseless);
    EXPECT_EQ(ToLower(caseless), caseless);
}

TEST(WinStringTest, CompareNoCaseOrdersByFoldedText)
{
    // By plain code values "B" (0x42) sorts before "a" (0x61), so this order comes out only when
    // the case is folded first.
    EXPECT_LT(CompareNoCase(u"apple", u"BANANA"), 0);
    EXPECT_GT(CompareNoCase(u"Cherry", u"banana"), 0);
    // When one text begins with the other, the shorter sorts first, whatever the case of the
    // letters.
    EXPECT_LT(CompareNoCase(u"abc", u"ABCD"), 0);
    EXPECT_GT(CompareNoCase(u"abcd", u"ABC"), 0);
    EXPECT_FALSE(EqualNoCase(u"abc", u"abd"));
    EXPECT_FALSE(EqualNoCase(u"abc", u"ab"));
}

TEST(WinStringTest, FormatsNumbersWithoutTheLocale)
{
    EXPECT_EQ(FormatInt(0), u"0");
    EXPECT_EQ(FormatInt(-42), u"-42");
    // The smallest value has no positive counterpart in 64 bits, so it cannot be formatted by
    // negating it first.
    EXPECT_EQ(FormatInt(std::numeric_limits<int64_t>::min()), u"-9223372036854775808");
    EXPECT_EQ(FormatUInt(std::numeric_limits<uint64_t>::max()), u"18446744073709551615");

    struct DoubleCase
    {
        double value;
        std::u16string text;
    };
    // FormatDouble writes the fewest digits that read back as the same value: 0.1 stays 0.1, while
    // 1/3 needs sixteen threes. Negative zero keeps its sign, and an exponent has at least two
    // digits.
    const DoubleCase doubles[] = {
        {0.0, u"0"},         {-0.0, u"-0"},
        {1.0, u"1"},         {0.1, u"0.1"},
        {-2.5, u"-2.5"},     {123.456, u"123.456"},
        {1e21, u"1e+21"},    {1e-7, u"1e-07"},
        {5e-324, u"5e-324"}, {1.0 / 3, u"0.3333333333333333"},
    };
    for (const auto& c : doubles) {
        EXPECT_EQ(FormatDouble(c.value), c.text) << c.value;
    }

    struct FixedCase
    {
        double value;
        int decimals;
        std::u16string text;
    };
    // Exact ties go to the even digit: 2.5 becomes 2 and -0.25 becomes -0.2, as both are exact in
    // binary.
    const FixedCase fixed[] = {
        {3.14159, 3, u"3.142"}, {2.0, 2, u"2.00"},   {1.005, 2, u"1.00"}, // 1.005 lies below the tie
        {2.5, 0, u"2"},         {-0.25, 1, u"-0.2"}, {1e20, 1, u"100000000000000000000.0"},
        {0.5, -1, u"0.500000"}, // a negative precision is the default of six
    };
    for (const auto& c : fixed) {
        EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value << " " << c.decimals;
    }
    // Values of hundreds of digits, as printf writes them in full.
    for (const double value : {1e300, -1.7976931348623157e308, 1.5e60}) {
        // The largest double has 309 digits before the point. With sign, point, six decimals and
        // terminator that makes 318 characters, so 400 are enough.
        char expected[400];
        std::snprintf(expected, sizeof expected, "%.6f", value);
        EXPECT_EQ(Platform::Utf16ToUtf8(FormatFixed(value, 6)), expected) << value;
    }
}

TEST(WinStringTest, FormattedDoublesReadBackExactly)
{
    // The hard spots of the range: the largest and smallest normal values, the smallest subnormal,
    // and 2^53 + 1, which no double can hold and which becomes 2^53.
    std::vector<double> values = {0.1,         0.2,
                                  0.3,         1.0 / 3,
                                  2.0 / 3,     M_PI,
                                  DBL_MAX,     DBL_MIN,
                                  DBL_EPSILON, 5e-324,
                                  1e300,       123456789.123456789,
                                  -1e-300,     9007199254740993.0};
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(20261226);
    for (int i = 0; i < 2000; ++i) {
        double d;
        uint64_t bits = random();
        std::memcpy(&d, &bits, sizeof d);
        // Random bits can also form an infinity or a NaN. These are left out, since text does not
        // carry the bits of a NaN.
        if (std::isfinite(d)) {
            values.push_back(d);
        }
    }
    for (double d : values) {
        auto text = FormatDouble(d);
        auto back = ScanDouble(text);
        ASSERT_TRUE(back.has_value()) << Utf16ToUtf8(text);
        EXPECT_EQ(Bits(*back), Bits(d)) << Utf16ToUtf8(text);
    }
}

TEST(WinStringTest, ScansIntegers)
{
    struct Case
    {
        std::u16string text;
        std::optional<int64_t> value;
    };
    // Blanks, tabs and line ends around the number are skipped, but the rest must be one optional
    // sign and decimal digits up to the end. A value one past the maximum fails instead of
    // wrapping or being clamped.
    const Case cases[] = {
        {u"42", 42},
        {u"  -17\t", -17},
        {u"+7", 7},
        {u"\r\n 0 \n", 0},
        {u"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {u"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {u"9223372036854775808", std::nullopt},
        {u"", std::nullopt},
        {u"   ", std::nullopt},
        {u"12a", std::nullopt},
        {u"1 2", std::nullopt},
        {u"--1", std::nullopt},
        {u"+-1", std::nullopt},
        {u"+", std::nullopt},
        {u"0x10", std::nullopt},
        {u"1.0", std::nullopt},
        {u"\uFF11\uFF12", std::nullopt}, // full-width digits are no digits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScanInt(c.text), c.value) << Utf16ToUtf8(c.text);
    }
    EXPECT_EQ(ScanUInt(u" 18446744073709551615 "), std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(ScanUInt(u"+3"), 3u);
    EXPECT_EQ(ScanUInt(u"18446744073709551616"), std::nullopt);
    // A minus sign is refused, where strtoull would accept it and wrap to the largest value.
    EXPECT_EQ(ScanUInt(u"-1"), std::nullopt);
    EXPECT_EQ(ScanUInt(u"x"), std::nullopt);
}

TEST(WinStringTest, ScansDoubles)
{
    struct Case
    {
        std::u16string text;
        std::optional<double> value;
    };
    // Unlike the integer scanner this one takes hexadecimal: 0x1.8p1 is 1.5 times 2, or 3. A
    // prefix or an exponent without digits before it is refused.
    const Case cases[] = {
        {u"1.5", 1.5},
        {u" -2.25 ", -2.25},
        {u"+.5", 0.5},
        {u"1e3", 1000.0},
        {u"1E-2", 0.01},
        {u"7", 7.0},
        {u"0x1.8p1", 3.0},
        {u"-0X10", -16.0},
        {u"1e400", std::nullopt}, // out of range fails rather than turning into infinity
        {u"1,5", std::nullopt},   // a comma is never the decimal point
        {u"1.5x", std::nullopt},
        {u"", std::nullopt},
        {u"+-1", std::nullopt},
        {u"e5", std::nullopt},
        {u"0x", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScanDouble(c.text), c.value) << Utf16ToUtf8(c.text);
    }
    // With value_or(0) a failed scan becomes an ordinary number, so the check fails without
    // reading an empty optional.
    EXPECT_TRUE(std::isinf(ScanDouble(u"-inf").value_or(0)));
    EXPECT_TRUE(std::isinf(ScanDouble(u"Infinity").value_or(0)));
    EXPECT_TRUE(std::isnan(ScanDouble(u"nan").value_or(0)));
}

TEST(WinGuidTest, ParsesTheRegistryForms)
{
    // constexpr makes the literal be parsed during compilation, and the next line checks its first
    // and last fields there.
    constexpr GUID expected = GuidLiteral("{2933BF90-7B36-11D2-B20E-00C04F983E60}");
    static_assert(expected.Data1 == 0x2933BF90 && expected.Data4[7] == 0x60);
    struct Case
    {
        std::u16string text;
        bool valid;
    };
    // Braces must be both present or both absent, and hyphens must stand in their places. The row
    // with a moved hyphen and the one with a full-width digit have the right length, so a length
    // check would not catch them.
    const Case cases[] = {
        {u"{2933BF90-7B36-11D2-B20E-00C04F983E60}", true},
        {u"{2933bf90-7b36-11d2-b20e-00c04f983e60}", true},
        {u"2933BF90-7B36-11d2-B20E-00c04F983E60", true},
        {u"{2933BF90-7B36-11D2-B20E-00C04F983E60", false},
        {u"2933BF90-7B36-11D2-B20E-00C04F983E60}", false},
        {u"(2933BF90-7B36-11D2-B20E-00C04F983E60)", false},
        {u"{2933BF90-7B3611D2-B20E-00C04F983E60-}", false},
        {u"{2933BF9G-7B36-11D2-B20E-00C04F983E60}", false},
        {u"{2933BF90-7B36-11D2-B20E-00C04F983E6}", false},
        {u"{2933BF90-7B36-11D2-B20E-00C04F983E600}", false},
        {u" {2933BF90-7B36-11D2-B20E-00C04F983E60}", false},
        {u"{\uFF12933BF90-7B36-11D2-B20E-00C04F983E6}", false},
        {u"", false},
    };
    for (const auto& c : cases) {
        auto g = ParseGuid(c.text);
        // Stops the test on a mismatch, so the optional is read below only when it holds a value.
        ASSERT_EQ(g.has_value(), c.valid) << Utf16ToUtf8(c.text);
        if (c.valid) {
            EXPECT_EQ(*g, expected) << Utf16ToUtf8(c.text);
        }
    }
    EXPECT_EQ(GuidToString(expected), u"{2933BF90-7B36-11D2-B20E-00C04F983E60}");
    EXPECT_EQ(GuidToString(GUID_NULL), u"{00000000-0000-0000-0000-000000000000}");
}

TEST(WinGuidTest, ComTextFunctions)
{
    constexpr GUID guid = GuidLiteral("{0002DF01-0000-0000-C000-000000000046}");
    OLECHAR buffer[40];
    // The text takes 38 characters with its braces, and the terminator makes 39. Room for 38 gives
    // 0; on success the returned count includes the terminator.
    EXPECT_EQ(StringFromGUID2(guid, buffer, 38), 0);
    ASSERT_EQ(StringFromGUID2(guid, buffer, 39), 39);
    EXPECT_EQ(std::u16string(buffer), u"{0002DF01-0000-0000-C000-000000000046}");

    CLSID clsid{};
    EXPECT_EQ(CLSIDFromString(buffer, &clsid), S_OK);
    EXPECT_EQ(clsid, guid);
    EXPECT_EQ(CLSIDFromString(u"{0002df01-0000-0000-c000-000000000046}", &clsid), S_OK);
    EXPECT_EQ(clsid, guid);
    EXPECT_EQ(CLSIDFromString(u"not a class", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromString(u"{0002DF01-0000-0000-C000-00000000004}", &clsid), CO_E_CLASSSTRING);
    // After a failed parse the output is the null GUID, not the class read earlier.
    EXPECT_EQ(clsid, GUID_NULL);

    IID iid{};
    EXPECT_EQ(IIDFromString(u"{0002DF01-0000-0000-C000-000000000046}", &iid), S_OK);
    EXPECT_EQ(iid, guid);
    // For bad text this function reports E_INVALIDARG, where CLSIDFromString reports
    // CO_E_CLASSSTRING.
    EXPECT_EQ(IIDFromString(u"{bad}", &iid), E_INVALIDARG);
}

TEST(WinGuidTest, CreatesRandomVersionFourGuids)
{
    std::set<std::u16string> seen;
    for (int i = 0; i < 64; ++i) {
        GUID g{};
        ASSERT_EQ(CoCreateGuid(&g), S_OK);
        // The top four bits of Data3 hold the version, and the top two bits of Data4[0] must be
        // 10, the standard variant.
        EXPECT_EQ(g.Data3 >> 12, 4);
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
        seen.insert(GuidToString(g));
    }
    // The other 122 bits are random, so a repeat among 64 GUIDs is practically impossible.
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}
