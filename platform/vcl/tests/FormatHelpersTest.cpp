/*
 * Checks number formatting, date stamps and code page conversion against exact expected results.
 * The two number tests run tables of cases and name the failing value. The expected texts take '.'
 * as the decimal and ',' as the thousands separator. The code page test changes an environment
 * variable that the conversions follow and removes it again before it ends.
 */
#include "platform/vcl/AnsiString.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinCodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Halves round away from zero: 0.125 gives 0.13 and -2.5 gives -3. A value that rounds to zero
// loses its sign, and with three sections it takes the third, so 0.001 under 0.00 prints zero.
TEST(FormatFloatTest, PictureFormats)
{
    struct Case
    {
        const char16_t* format;
        double value;
        const char16_t* text;
    };
    const Case cases[] = {
        {u"0.00 ", 2.5, u"2.50 "},
        {u"0.00 ", 2.499, u"2.50 "},
        {u"0.00", 0.125, u"0.13"},
        {u"0.00", -0.125, u"-0.13"},
        {u"#,##0.00", 1234567.891, u"1,234,567.89"},
        {u"#,##0.00", 12.5, u"12.50"},
        {u"#.##", 0.5, u".5"},
        {u"#.##", 3, u"3"},
        {u"0.##", 3.1, u"3.1"},
        {u"000", 7, u"007"},
        {u"0", 2.5, u"3"},
        {u"0", -2.5, u"-3"},
        {u"0", -0.4, u"0"},
        {u"0.00;(0.00)", -1.5, u"(1.50)"},
        {u"0.00;(0.00);'zero'", 0, u"zero"},
        {u"0.00;(0.00);'zero'", 0.001, u"zero"},
        {u"0.0 'MB'", 1.25, u"1.3 MB"},
        {u"\"$\"0.00", 3, u"$3.00"},
        {u"\"$\"0.00", -3, u"-$3.00"},
        {u"0.00E+00", -12345, u"-1.23E+04"},
        {u"0.00E+00", 12345, u"1.23E+04"},
        {u"0.###E-0", 0.00012, u"1.2E-4"},
        {u"", 1.5, u"1.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFloat(c.format, c.value), UnicodeString(c.text))
            << UnicodeString(c.format).ToUtf8() << " of " << c.value;
    }
}

// Digits counts the decimals for ffFixed and ffNumber but the least exponent digits for
// ffExponent: 2 gives E+03, 0 gives E-4. A value too large for the 15 digits of precision, such as
// 1.5e20, turns to exponent form even under ffFixed.
TEST(FormatFloatTest, FloatToStrFFormats)
{
    struct Case
    {
        double value;
        TFloatFormat format;
        int precision;
        int digits;
        const char16_t* text;
    };
    const Case cases[] = {
        {1234.5678, ffFixed, 15, 2, u"1234.57"},
        {1234.5678, ffNumber, 15, 2, u"1,234.57"},
        {-1234567.0, ffNumber, 15, 0, u"-1,234,567"},
        {0.5, ffFixed, 15, 0, u"1"},
        {1.5e20, ffFixed, 15, 2, u"1.5E20"},
        {46017.4895833333, ffGeneral, 15, 0, u"46017.4895833333"},
        {1234.56, ffExponent, 4, 2, u"1.235E+03"},
        {0.00015, ffExponent, 3, 0, u"1.50E-4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), UnicodeString(c.text)) << c.value;
    }
}

TEST(TimeStampTest, TimeStampsCountDaysFromYearOneAndMillisecondsOfTheDay)
{
    TDateTime noonish = EncodeDate(2026, 12, 27) + EncodeTime(12, 30, 15, 250);
    TTimeStamp ts = DateTimeToTimeStamp(noonish);
    EXPECT_EQ(ts.Time, ((12 * 60 + 30) * 60 + 15) * 1000 + 250);
    EXPECT_EQ(ts.Date, static_cast<int>(EncodeDate(2026, 12, 27)) + DateDelta);
    EXPECT_EQ(DateTimeToTimeStamp(0).Date, 693594);
    EXPECT_EQ(DateTimeToTimeStamp(EncodeDate(1, 1, 1)).Date, 1);
    // 1e-9 of a day is about 0.09 milliseconds, finer than the stamp's unit.
    EXPECT_NEAR(TimeStampToDateTime(ts), noonish, 1e-9);
    EXPECT_EQ(TimeStampToMSecs(MSecsToTimeStamp(TimeStampToMSecs(ts))), TimeStampToMSecs(ts));
    // Durations compare by their part within one day, to the nearest millisecond.
    EXPECT_EQ(DateTimeToTimeStamp(1.0 + 0.5).Time, 43200000);
    EXPECT_EQ(DateTimeToTimeStamp(0.4999999999999).Time, 43200000);
    // The whole days and the sign drop out: 0.25 x 86400000 = 21600000.
    EXPECT_EQ(DateTimeToTimeStamp(-1.25).Time, 21600000);
    EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy hh:mm:ss", noonish), u"27/12/2026 12:30:15");
    EXPECT_EQ(FormatDateTime(u"nn:ss", noonish), u"30:15");
}

TEST(AnsiStringTest, TextsTravelThroughTheAnsiCodePage)
{
    AnsiString ansi(u"caf\u00E9 \u20AC \u041F");
    EXPECT_EQ(ansi.Std(), "caf\xE9 \x80 ?") << "what code page 1252 lacks becomes '?'";
    EXPECT_EQ(ansi.Length(), 8);
    // Indexes count from 1, so 4 is the accented letter.
    EXPECT_EQ(ansi[4], '\xE9');
    // The literal is split because a hex escape takes in all hex digits that follow, and e is one.
    UnicodeString back = AnsiString("Gr\xFC\xDF"
                                    "e");
    EXPECT_EQ(back, u"Gr\u00FC\u00DFe");
    ::setenv("ORBELLE_ACP", "1251", 1);
    // The variable set above counts at once, though the same process has just converted with 1252.
    EXPECT_EQ(AnsiString(u"\u041F\u0440").Std(), "\xCF\xF0");
    EXPECT_EQ(AnsiString("GenerateXML\xD1ontents").ToUnicode(), u"GenerateXML\u0421ontents");
    ::unsetenv("ORBELLE_ACP");
    EXPECT_EQ(UnicodeToCodePage(1253, u"\u03A9"), "\xD9");
    EXPECT_EQ(CodePageToUnicode(CP_UTF8, "\xC3\xA9"), u"\u00E9");
    EXPECT_EQ(CodePageToUnicode(4242, "abc"), u"") << "an unknown code page gives nothing";
    EXPECT_EQ(FormatSettings.DecimalSeparator, u'.');
}
