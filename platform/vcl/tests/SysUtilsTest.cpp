#include "platform/vcl/SysUtils.h"

#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FormatTest, ClassLibraryFormatTable)
{
    struct Case
    {
        UnicodeString result;
        const char16_t* expected;
    };
    const Case cases[] = {
        {Format(u"%d items", 42), u"42 items"},
        {Format(u"%5d|%-5d|", 42, 42), u"   42|42   |"},
        {Format(u"%.4d", -7), u"-0007"},
        {Format(u"%u", -1), u"4294967295"},
        {Format(u"%x %.4x", 255, 10), u"FF 000A"},
        {Format(u"%x", -1), u"FFFFFFFF"},
        {Format(u"%f", 1.0), u"1.00"},
        {Format(u"%.3f", 2.0 / 3), u"0.667"},
        {Format(u"%.0f", 2.5), u"3"},
        {Format(u"%n", 1234567.891), u"1,234,567.89"},
        {Format(u"%e", 1234.5), u"1.23450000000000E+003"},
        {Format(u"%g", 0.1 + 0.2), u"0.3"},
        {Format(u"%s and %s", u"this", UnicodeString(u"that")), u"this and that"},
        {Format(u"%.2s|%6s", u"abc", u"ab"), u"ab|    ab"},
        {Format(u"%1:s %0:s", u"a", u"b"), u"b a"},
        {Format(u"%*d", 4, 7), u"   7"},
        {Format(u"100%%"), u"100%"},
        {Format(u"%s", u"gr\u00FC\u00DF"), u"gr\u00FC\u00DF"},
        {Format(u"%d", static_cast<long long>(1) << 40), u"1099511627776"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, UnicodeString(c.expected)) << c.result.ToUtf8();
    }
    EXPECT_EQ(Format(u"%d-%s", ARRAYOFCONST((3, u"x"))), UnicodeString(u"3-x"));
    EXPECT_THROW(Format(u"%d", 1.5), EConvertError);
    EXPECT_THROW(Format(u"%s", 3), EConvertError);
    EXPECT_THROW(Format(u"%d %d", 3), EConvertError);
    EXPECT_THROW(Format(u"%q", 3), EConvertError);
    EXPECT_THROW(Format(u"50%"), EConvertError);
}

TEST(FormatTest, SprintfFollowsCRules)
{
    UnicodeString s;
    EXPECT_EQ(s.sprintf(u"%d-%05d-%x-%X-%+d", 1, 42, 255, 255, 3), UnicodeString(u"1-00042-ff-FF-+3"));
    EXPECT_EQ(s.sprintf(u"%f|%.1f|%g", 1.5, 0.25, 1e20), UnicodeString(u"1.500000|0.2|1e+20"));
    EXPECT_EQ(s.sprintf(u"%s/%ls/%c", "utf8", u"wide", u'z'), UnicodeString(u"utf8/wide/z"));
    EXPECT_EQ(s.sprintf(u"%lu %lld %I64d", 5ul, -6ll, 7ll), UnicodeString(u"5 -6 7"));
    s = u"a";
    s.cat_sprintf(u"%d", 2);
    EXPECT_EQ(s, UnicodeString(u"a2"));
    EXPECT_EQ(UnicodeString(u" 12 ").ToInt(), 12);
    EXPECT_EQ(UnicodeString(u"x").ToIntDef(-1), -1);
    EXPECT_DOUBLE_EQ(UnicodeString(u"2.5").ToDouble(), 2.5);
    EXPECT_THROW(UnicodeString(u"2,5").ToDouble(), EConvertError);
}

TEST(SysUtilsTest, NumberTextsTable)
{
    EXPECT_EQ(IntToStr(-12), UnicodeString(u"-12"));
    EXPECT_EQ(IntToStr(4000000000u), UnicodeString(u"4000000000"));
    EXPECT_EQ(IntToHex(255, 4), UnicodeString(u"00FF"));
    EXPECT_EQ(IntToHex(-1, 2), UnicodeString(u"FFFFFFFF"));
    EXPECT_EQ(IntToHex(static_cast<long long>(-1), 2), UnicodeString(u"FFFFFFFFFFFFFFFF"));

    struct IntCase
    {
        const char16_t* text;
        bool ok;
        int value;
    };
    const IntCase ints[] = {
        {u"42", true, 42},        {u" -7 ", true, -7},
        {u"$FF", true, 255},      {u"0x10", true, 16},
        {u"$FFFFFFFF", true, -1}, {u"2147483648", false, 0},
        {u"12a", false, 0},       {u"", false, 0},
        {u"1.0", false, 0},       {u"-2147483648", true, -2147483647 - 1},
    };
    for (const IntCase& c : ints) {
        int v = 0;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << UnicodeString(c.text).ToUtf8();
        if (c.ok) {
            EXPECT_EQ(v, c.value) << UnicodeString(c.text).ToUtf8();
        }
    }
    EXPECT_EQ(StrToIntDef(u"zz", 5), 5);
    try {
        StrToInt(u"abc");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), UnicodeString(u"'abc' is not a valid integer value"));
    }

    struct FloatCase
    {
        double value;
        const char16_t* text;
    };
    const FloatCase floats[] = {
        {1.5, u"1.5"},
        {0.1 + 0.2, u"0.3"},
        {-2.0, u"-2"},
        {1e20, u"1E20"},
        {1.5e-7, u"1.5E-7"},
        {0.0001, u"0.0001"},
        {123456789012345.0, u"123456789012345"},
        {1e15, u"1E15"},
        {0.0, u"0"},
    };
    for (const FloatCase& c : floats) {
        EXPECT_EQ(FloatToStr(c.value), UnicodeString(c.text)) << c.value;
    }
    EXPECT_DOUBLE_EQ(StrToFloat(u" 1.25e2 "), 125.0);
    EXPECT_DOUBLE_EQ(StrToFloatDef(u"inf", -1), -1);
    EXPECT_DOUBLE_EQ(StrToFloatDef(u"0x1p3", -1), -1);
    EXPECT_THROW(StrToFloat(u"1,5"), EConvertError);
}

TEST(SysUtilsTest, TextFunctions)
{
    EXPECT_EQ(Trim(u"\t a b \r\n"), UnicodeString(u"a b"));
    EXPECT_EQ(UpperCase(u"abc\u00E9"), UnicodeString(u"ABC\u00E9"));
    EXPECT_EQ(AnsiUpperCase(u"abc\u00E9"), UnicodeString(u"ABC\u00C9"));
    EXPECT_TRUE(SameText(u"Hello", u"hELLO"));
    EXPECT_LT(CompareText(u"apple", u"Banana"), 0);
    EXPECT_GT(CompareStr(u"apple", u"Banana"), 0);

    struct ReplaceCase
    {
        TReplaceFlags flags;
        const char16_t* expected;
    };
    const ReplaceCase cases[] = {
        {TReplaceFlags(), u"x-b-A-b"},
        {TReplaceFlags{rfReplaceAll}, u"x-b-A-b"},
        {TReplaceFlags{rfIgnoreCase}, u"x-b-A-b"},
        {TReplaceFlags{rfReplaceAll, rfIgnoreCase}, u"x-b-x-b"},
    };
    for (const ReplaceCase& c : cases) {
        EXPECT_EQ(StringReplace(u"a-b-A-b", u"a", u"x", c.flags), UnicodeString(c.expected));
    }
    EXPECT_EQ(StringReplace(u"aaa", u"a", u"aa", TReplaceFlags{rfReplaceAll}), UnicodeString(u"aaaaaa"));
    EXPECT_EQ(StringReplace(u"abc", u"", u"x", TReplaceFlags{rfReplaceAll}), UnicodeString(u"abc"));
    EXPECT_EQ(QuotedStr(u"it's"), UnicodeString(u"'it''s'"));
}

TEST(SysUtilsTest, PathFunctionsTable)
{
    struct Case
    {
        const char16_t* name;
        const char16_t* path;
        const char16_t* dir;
        const char16_t* file;
        const char16_t* ext;
        const char16_t* changed;
    };
    const Case cases[] = {
        {u"/a/b/c.txt", u"/a/b/", u"/a/b", u"c.txt", u".txt", u"/a/b/c.xml"},
        {u"c.tar.gz", u"", u"", u"c.tar.gz", u".gz", u"c.tar.xml"},
        {u"/a.d/file", u"/a.d/", u"/a.d", u"file", u"", u"/a.d/file.xml"},
        {u"/x", u"/", u"/", u"x", u"", u"/x.xml"},
        {u"profiles/captureprofiles.xml", u"profiles/", u"profiles", u"captureprofiles.xml", u".xml",
         u"profiles/captureprofiles.xml"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), UnicodeString(c.path)) << UnicodeString(c.name).ToUtf8();
        EXPECT_EQ(ExtractFileDir(c.name), UnicodeString(c.dir)) << UnicodeString(c.name).ToUtf8();
        EXPECT_EQ(ExtractFileName(c.name), UnicodeString(c.file)) << UnicodeString(c.name).ToUtf8();
        EXPECT_EQ(ExtractFileExt(c.name), UnicodeString(c.ext)) << UnicodeString(c.name).ToUtf8();
        EXPECT_EQ(ChangeFileExt(c.name, u".xml"), UnicodeString(c.changed)) << UnicodeString(c.name).ToUtf8();
    }
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a"), UnicodeString(u"/a/"));
    EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a/"), UnicodeString(u"/a/"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/a/"), UnicodeString(u"/a"));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/"), UnicodeString(u"/"));
}

TEST(SysUtilsTest, DatesAndTimes)
{
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526.0);
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 29), -1.0);
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_NO_THROW(EncodeDate(2024, 2, 29));
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);

    TDateTime dt = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 250);
    Word y, m, d, h, n, s, ms;
    DecodeDate(dt, y, m, d);
    DecodeTime(dt, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{2024, 2, 29, 13, 5, 9, 250}));
    EXPECT_EQ(DayOfWeek(dt), 5); // a Thursday
    // Negative dates: the time part counts forward from the start of the day.
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ(h, 6);

    struct Case
    {
        const char16_t* format;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"yyyy-mm-dd hh:nn:ss.zzz", u"2024-02-29 13:05:09.250"},
        {u"d/m/yy", u"29/2/24"},
        {u"hh:mm", u"13:05"},
        {u"h:nn am/pm", u"1:05 pm"},
        {u"h:nn AM/PM", u"1:05 PM"},
        {u"dddd, mmmm d", u"Thursday, February 29"},
        {u"ddd mmm", u"Thu Feb"},
        {u"'at' hh\"h\"", u"at 13h"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDateTime(c.format, dt), UnicodeString(c.expected))
            << UnicodeString(c.format).ToUtf8();
    }
    TDateTime now = Now();
    EXPECT_GT(now, EncodeDate(2020, 1, 1));
    EXPECT_LE(Date(), now);
    EXPECT_LT(Time(), 1.0);
}
