#include "foundation/StringHelpers.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace REZOVUZI;

std::string Utf8(const UnicodeString& s)
{
    return s.ToUtf8();
}

TEST(StringHelpersTest, LongToStringModes)
{
    struct Case
    {
        LONG number;
        LONG mode;
        const char16_t* suffix;
        const char16_t* expected;
    } cases[] = {
        {0, -1, u":", u""},    {0, 0, u":", u"0:"},   {5, 2, u".", u"05."},  {7, 3, u"", u"007"},
        {42, 3, u"", u"042"},  {123, 2, u"", u"123"}, {5, -1, u"x", u"5x"},  {10, 2, u"", u"10"},
        {100, 3, u"", u"100"}, {-5, 2, u"", u"0-5"},  {-5, 3, u"", u"00-5"}, {9, 7, u"", u"9"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LongToString(c.number, c.mode, c.suffix), UnicodeString(c.expected))
            << c.number << " mode " << c.mode;
    }
}

TEST(StringHelpersTest, LongToStrPadsToWidth)
{
    EXPECT_EQ(LongToStr(7, 3), UnicodeString(u"007"));
    EXPECT_EQ(LongToStr(1234, 2), UnicodeString(u"1234"));
    EXPECT_EQ(LongToStr(-7, 4), UnicodeString(u"00-7"));
    EXPECT_EQ(LongToStr(0, 0), UnicodeString(u"0"));
}

TEST(StringHelpersTest, StringToDoubleReadsDigitsOnly)
{
    struct Case
    {
        const char16_t* text;
        double expected;
    } cases[] = {{u"12,5", 12.5}, {u"12.5", 12.5}, {u"", 0},  {u"7.", 7},
                 {u"0.25", 0.25}, {u"3", 3},       {u":", 10}}; // ":" is code 58, read as the digit 10
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(StringToDouble(c.text), c.expected) << Utf8(c.text);
    }
}

TEST(StringHelpersTest, FormatStringPassesRunInOrder)
{
    EXPECT_EQ(FormatString(u"%1 of %2", u"%2", u"x", u"", u""), UnicodeString(u"x of x"));
    EXPECT_EQ(FormatString(u"%1 of %2", u"a", u"%1", u"", u""), UnicodeString(u"a of %1"));
    EXPECT_EQ(FormatString(u"%1%1 %4 %3 %5 %10", u"A", u"B", u"C", u"D"), UnicodeString(u"AA D C %5 A0"));
}

TEST(StringHelpersTest, QuotingAndEscaping)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* quoted;
    } cases[] = {
        {u"abc", u"\"abc\""},
        {u"\"abc\"", u"\"abc\""},
        {u"a\"b", u"\"a\"\"b\""},
        {u"\"a\"\"b\"", u"\"a\"\"b\""},
        {u"", u"\"\""},
        {u"\"open", u"\"\"\"open\""},
        {u"\"a\" b", u"\"\"\"a\"\" b\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeQuotedString(c.text), UnicodeString(c.quoted)) << Utf8(c.text);
        EXPECT_EQ(MakeQuotedString(MakeQuotedString(c.text)), UnicodeString(c.quoted)) << "never twice";
    }
    EXPECT_EQ(ConvertToInternetSafe(u"a b\r\nc"), UnicodeString(u"a%20b\r%0d%0ac"));
    EXPECT_EQ(LastString(u"a\nb\n"), UnicodeString(u"b\n"));
    EXPECT_EQ(LastString(u"abc"), UnicodeString(u"abc"));
    EXPECT_EQ(LastString(u""), UnicodeString(u""));
    EXPECT_EQ(LastString(u"\n"), UnicodeString(u"\n"));
    EXPECT_EQ(LastString(u"x\ny"), UnicodeString(u"y"));
}

// Measurements on a real canvas with its default font; expectations are stated in widths the
// same canvas reports.
class ClipStringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Application->Initialize();
        bitmap = std::make_unique<TBitmap>(16, 16);
        canvas = bitmap->Canvas();
    }
    int W(const UnicodeString& s) { return canvas->TextWidth(s); }

    std::unique_ptr<TBitmap> bitmap;
    TCanvas* canvas = nullptr;
};

TEST_F(ClipStringTest, OneLineWithEllipsis)
{
    const UnicodeString text = u"Holiday video";
    ASSERT_GT(W(text), 0);
    EXPECT_EQ(ClipString(text, canvas, W(text)), text);
    EXPECT_EQ(ClipString(text, canvas, W(u"Holi...")), UnicodeString(u"Holi..."));
    EXPECT_EQ(ClipString(text, canvas, W(u"H..")), UnicodeString(u"H..")) << "when H... is too wide";
    EXPECT_EQ(ClipString(text, canvas, 0), UnicodeString(u"H"));
    EXPECT_EQ(ClipString(u"", canvas, 0), UnicodeString(u""));
    EXPECT_EQ(ClipString(text, nullptr, 100), UnicodeString(u""));
}

TEST_F(ClipStringTest, WordWrapIntoAList)
{
    // A line closes at the first character that no longer fits, so the space after "abc abc"
    // must fit for the line to break there.
    const UnicodeString text = u"abc abc abc abc abc abc abc abc";
    TStringList lines;
    ClipString(&lines, text, canvas, W(u"abc abc "), 3);
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines[0], UnicodeString(u"abc abc"));
    EXPECT_EQ(lines[1], UnicodeString(u"abc abc"));
    EXPECT_EQ(lines[2].SubString(lines[2].Length() - 2, 3), UnicodeString(u"...")) << Utf8(lines[2]);

    TStringList unlimited;
    ClipString(&unlimited, text, canvas, W(u"abc abc "), 1);
    EXPECT_GT(unlimited.Count(), 3) << "a maximum of 1 sets no limit";

    TStringList tight;
    ClipString(&tight, u"one two three", canvas, W(u"one two"), 0);
    ASSERT_GE(tight.Count(), 1);
    EXPECT_EQ(tight[0], UnicodeString(u"one")) << "the space after two does not fit";

    TStringList wordTooLong;
    ClipString(&wordTooLong, u"abcdefghij", canvas, W(u"abcd"), 0);
    ASSERT_GE(wordTooLong.Count(), 2);
    EXPECT_EQ(wordTooLong[0], UnicodeString(u"abcd"));
    ClipString(nullptr, text, canvas, 10, 3);
}

TEST_F(ClipStringTest, LineCountOfACharacterWrap)
{
    EXPECT_EQ(ClipString(u"fits", canvas, W(u"fits"), 0, 5), 1);
    EXPECT_EQ(ClipString(u"anything long", canvas, W(u"W") - 1, 0, 5), 1) << "narrower than W";
    EXPECT_EQ(ClipString(u"abcabcabc", canvas, W(u"abc"), 0, 10), 3);
    EXPECT_EQ(ClipString(u"abcabcabc", canvas, W(u"abc"), 0, 2), 2) << "stops at the maximum";
    EXPECT_EQ(ClipString(u"WWW", canvas, W(u"W"), 0, 10), 3);
}

} // namespace
