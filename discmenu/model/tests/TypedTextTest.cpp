/*
 * Pins down the text form of variants: a short type prefix such as $S4: followed by the value.
 * VariantToTypedText writes it and TypedTextToVariant reads it back, while TextToVariantOfType
 * takes a bare text and gets the type from its caller or from the variant itself. The plain number
 * readers and the helpers for path and attribute name prefixes are tested on their own.
 */
#include "discmenu/model/TypedText.h"
#include "discmenu/model/VariantValue.h"

#include "platform/com/ComBstr.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace EditorBase;

// Fills the variant through its widest integer member, so a narrower one reads the low bytes.
// Callers first cast negative values to the unsigned type of the same width, which keeps the bytes
// above it zero: -5 as VT_I1 goes in as 0xFB.
VariantValue Typed(VARTYPE type, LONGLONG bits)
{
    VariantValue value;
    VARIANT* v = value.Out();
    v->llVal = bits;
    v->vt = type;
    return value;
}

VariantValue Real4(float f)
{
    VariantValue value;
    VARIANT* v = value.Out();
    v->vt = VT_R4;
    v->fltVal = f;
    return value;
}

VariantValue Real8(double d)
{
    VariantValue value;
    VARIANT* v = value.Out();
    v->vt = VT_R8;
    v->dblVal = d;
    return value;
}

VariantValue String(const UnicodeString& text)
{
    VariantValue value;
    SetStringVariant(value.Out(), text);
    return value;
}

// Every row of the table: the text written and the value read back.
TEST(TypedTextTest, EveryTypeIsWrittenWithItsPrefixAndReadsBack)
{
    struct Case
    {
        VariantValue value;
        const char16_t* text;
    };
    const Case cases[] = {
        {Typed(VT_I1, static_cast<uint8_t>(-5)), u"$S1:-5"},
        {Typed(VT_UI1, 250), u"$U1:250"},
        {Typed(VT_I2, static_cast<uint16_t>(-30000)), u"$S2:-30000"},
        {Typed(VT_UI2, 65535), u"$U2:65535"},
        {Typed(VT_I4, static_cast<uint32_t>(-2147483647 - 1)), u"$S4:-2147483648"},
        {Typed(VT_UI4, 7), u"$U4:7"},
        // Stored documents carry the signed form of large unsigned values.
        {Typed(VT_UI4, 2147483648u), u"$U4:-2147483648"},
        {Typed(VT_UI4, 4294967295u), u"$U4:-1"},
        {Typed(VT_INT, 42), u"$SI:42"},
        {Typed(VT_UINT, 4000000000u), u"$UI:4000000000"},
        {Real4(0.5f), u"$R4:0.500000"},
        {Real8(25), u"$R8:25.000000"},
        {Real8(-0.125), u"$R8:-0.125000"},
        {Typed(VT_BOOL, static_cast<uint16_t>(VARIANT_TRUE)), u"$BL:-1"},
        {Typed(VT_BOOL, 0), u"$BL:0"},
        {String(u"Arial"), u"$BR:Arial"},
        {String(u"$BR:x"), u"$BR:$BR:x"},
        // A path text is written as it is and keeps its marker when read.
        {String(u"$PH:$basepath$Images/a.png"), u"$PH:$basepath$Images/a.png"},
    };
    for (const Case& c : cases) {
        const VARIANT& v = c.value.Get();
        EXPECT_EQ(VariantToTypedText(v), UnicodeString(c.text));
        VariantValue back;
        ASSERT_TRUE(TypedTextToVariant(c.text, back.Out())) << UnicodeString(c.text);
        // The type has to survive as well as the number: VT_I4 and VT_INT are equally wide and
        // differ only in the prefixes $S4 and $SI.
        ASSERT_EQ(back.Type(), v.vt) << UnicodeString(c.text);
        const VARIANT& b = back.Get();
        // Strings are compared by content, as the two variants hold separate BSTRs. The reals in
        // the table can be compared exactly because six decimals hold each of them in full, such
        // as -0.125.
        switch (v.vt) {
        case VT_BSTR:
            EXPECT_EQ(BstrText(b.bstrVal), BstrText(v.bstrVal));
            break;
        case VT_R4:
            EXPECT_EQ(b.fltVal, v.fltVal);
            break;
        case VT_R8:
            EXPECT_EQ(b.dblVal, v.dblVal);
            break;
        // For narrow types this checks more than the value: Typed left the upper bytes zero, so
        // the reader has to leave them zero too. For -5 as VT_I1 both sides are 0xFB.
        default:
            // Integers keep every bit of their width.
            EXPECT_EQ(b.ulVal & 0xFFFFFFFFu, v.ulVal & 0xFFFFFFFFu) << UnicodeString(c.text);
        }
    }
}

TEST(TypedTextTest, OtherTypesHaveNoText)
{
    VariantValue empty;
    EXPECT_EQ(VariantToTypedText(empty.Get()), UnicodeString());
    // VT_DATE and VT_I8 hold numbers, yet a type without a prefix gives the empty text whatever
    // its value.
    EXPECT_EQ(VariantToTypedText(Typed(VT_DATE, 0).Get()), UnicodeString());
    EXPECT_EQ(VariantToTypedText(Typed(VT_I8, 5).Get()), UnicodeString());
}

// The 40-character buffer of the old writer kept only the first digits of 1e300, which then
// read back as about 1e33. The full fixed-point form reads back to the same value.
TEST(TypedTextTest, LargeRealsAreWrittenInFull)
{
    for (double d : {1e300, -1.7976931348623157e308, 3.4028234663852886e38}) {
        UnicodeString text = VariantToTypedText(Real8(d).Get());
        // The shortest case is the last, the largest float as a double: 39 digits, the point, six
        // decimals and the prefix make 50 characters.
        EXPECT_GT(text.Length(), 40);
        EXPECT_EQ(text.SubString(text.Length() - 6, 7), UnicodeString(u".000000"));
        VariantValue back;
        ASSERT_TRUE(TypedTextToVariant(text, back.Out()));
        EXPECT_EQ(back.Get().dblVal, d);
    }
    UnicodeString big = VariantToTypedText(Real4(3.4e38f).Get());
    VariantValue back;
    ASSERT_TRUE(TypedTextToVariant(big, back.Out()));
    EXPECT_EQ(back.Get().fltVal, 3.4e38f);
    // A double text beyond the float range reads as an infinity.
    ASSERT_TRUE(TypedTextToVariant(u"$R4:-1e300", back.Out()));
    EXPECT_TRUE(std::isinf(back.Get().fltVal) && back.Get().fltVal < 0);
    // Six decimals: small values keep what fits in them.
    EXPECT_EQ(DoubleToText(1.0 / 3.0), UnicodeString(u"0.333333"));
}

// The empty string is written as the bare prefix and must not be lost on reading.
TEST(TypedTextTest, EmptyStringReadsBackAsEmptyString)
{
    UnicodeString text = VariantToTypedText(String(u"").Get());
    EXPECT_EQ(text, UnicodeString(u"$BR:"));
    VariantValue back;
    ASSERT_TRUE(TypedTextToVariant(text, back.Out()));
    // A lost string would show here as VT_EMPTY; the comparison of the text alone says only that
    // there are no characters.
    EXPECT_EQ(back.Type(), VT_BSTR);
    EXPECT_EQ(BstrText(back.Get().bstrVal), UnicodeString());
    // A null string is the empty string too.
    VariantValue null;
    null.Out()->vt = VT_BSTR;
    EXPECT_EQ(VariantToTypedText(null.Get()), UnicodeString(u"$BR:"));
}

TEST(TypedTextTest, TextsThatDoNotRead)
{
    // Refused are a prefix that is cut short, unknown, in lower case or missing, and a number
    // prefix with nothing after it, unlike $BR: where that is the empty string.
    for (const char16_t* text : {u"", u"$S4", u"$S4:", u"$R8:", u"$XX:1", u"1", u"$s4:1", u"BR:x"}) {
        VariantValue back;
        EXPECT_FALSE(TypedTextToVariant(text, back.Out())) << UnicodeString(text);
    }
    // A number prefix followed by no number reads as 0.
    VariantValue back;
    ASSERT_TRUE(TypedTextToVariant(u"$S4:abc", back.Out()));
    EXPECT_EQ(back.Type(), VT_I4);
    EXPECT_EQ(back.Get().lVal, 0);
    // "%d" reads the leading number and ignores the rest; "%u" of a negative text wraps.
    ASSERT_TRUE(TypedTextToVariant(u"$S4: 12px", back.Out()));
    EXPECT_EQ(back.Get().lVal, 12);
    ASSERT_TRUE(TypedTextToVariant(u"$UI:-1", back.Out()));
    EXPECT_EQ(back.Get().uintVal, 4294967295u);
    // The low bits of a wider number.
    ASSERT_TRUE(TypedTextToVariant(u"$U1:257", back.Out()));
    // 257 is 0x101, whose low byte is 1.
    EXPECT_EQ(back.Get().bVal, 1);
    ASSERT_TRUE(TypedTextToVariant(u"$BL:1", back.Out()));
    // The number is stored as read and not turned into VARIANT_TRUE, which is -1.
    EXPECT_EQ(back.Get().boolVal, 1);
}

TEST(TypedTextTest, NumberReadersLeaveTheTargetWithoutANumber)
{
    int i = 7;
    EXPECT_FALSE(TextToInt(u"", i));
    // True says that there was text, not that a number was found. Without a number the target
    // keeps its value, so a default can be put in first.
    EXPECT_TRUE(TextToInt(u"none", i));
    EXPECT_EQ(i, 7);
    EXPECT_TRUE(TextToInt(u"-12", i));
    EXPECT_EQ(i, -12);
    unsigned u = 0;
    EXPECT_TRUE(TextToUInt(u"4294967295", u));
    EXPECT_EQ(u, 4294967295u);
    short s = 0;
    // The narrow readers keep the low bits without a range check: 65537 is 0x10001 and gives 1,
    // 511 is 0x1FF and gives 255, and -129 ends in the byte 0x7F, which is 127.
    EXPECT_TRUE(TextToShort(u"65537", s));
    EXPECT_EQ(s, 1);
    unsigned char byte = 0;
    EXPECT_TRUE(TextToByte(u"511", byte));
    EXPECT_EQ(byte, 255);
    signed char c = 0;
    EXPECT_TRUE(TextToChar(u"-129", c));
    EXPECT_EQ(c, 127);
    double d = 1;
    EXPECT_FALSE(TextToDouble(u"", d));
    EXPECT_TRUE(TextToDouble(u"x", d));
    EXPECT_EQ(d, 1);
    EXPECT_TRUE(TextToDouble(u"2.5e1", d));
    EXPECT_EQ(d, 25);
    float f = 0;
    EXPECT_TRUE(TextToFloat(u"0.25", f));
    EXPECT_EQ(f, 0.25f);
    bool b = false;
    EXPECT_TRUE(TextToBool(u"2", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(TextToBool(u"0", b));
    EXPECT_FALSE(b);
    EXPECT_FALSE(TextToBool(u"", b));
}

TEST(TypedTextTest, ValuesOfAGivenType)
{
    struct Case
    {
        int type;
        const char16_t* text;
        bool ok;
        // The expected low bits of the result. The VT_R8 row does not use them, as its value is
        // checked against 12.5 directly.
        LONGLONG bits;
    };
    const Case cases[] = {
        {VT_INT, u"16777215", true, 16777215},
        {VT_R8, u"12.5", true, 0},
        {VT_BOOL, u"1", true, 1}, // stays 1, not -1
        {VT_BOOL, u"0", true, 0},
        {VT_I2, u"-2", true, 0xFFFE},
        {VT_UI4, u"4294967295", true, 0xFFFFFFFF},
        {VT_UI1, u"300", true, 44},
        {VT_I1, u"-1", true, 0xFF},
        {VT_UINT, u"-1", true, 0xFFFFFFFF},
        {VT_DATE, u"1", false, 0},
        {VT_EMPTY, u"1", false, 0},
        {VT_UNKNOWN, u"1", false, 0},
    };
    for (const Case& c : cases) {
        VariantValue value;
        bool ok = TextToVariantOfType(c.text, static_cast<VARTYPE>(c.type), value.Out());
        EXPECT_EQ(ok, c.ok) << c.type;
        if (!ok) {
            // A refused type must leave the target empty, not half set.
            EXPECT_EQ(value.Type(), VT_EMPTY);
            continue;
        }
        EXPECT_EQ(value.Type(), c.type);
        if (c.type == VT_R8) {
            EXPECT_EQ(value.Get().dblVal, 12.5);
        } else if (c.type == VT_I2 || c.type == VT_BOOL || c.type == VT_UI1 || c.type == VT_I1) {
            // Only the bytes of the type's own width count: -2 as VT_I2 is 0xFFFE, and 300 as
            // VT_UI1 is 0x12C cut to 0x2C, which is 44.
            EXPECT_EQ(value.Get().uiVal & (c.type == VT_UI1 || c.type == VT_I1 ? 0xFF : 0xFFFF), c.bits)
                << c.type;
        } else {
            EXPECT_EQ(value.Get().ulVal, c.bits) << c.type;
        }
    }
    VariantValue text;
    ASSERT_TRUE(TextToVariantOfType(u"", VT_BSTR, text.Out()));
    EXPECT_EQ(text.Type(), VT_BSTR);
    EXPECT_EQ(BstrText(text.Get().bstrVal), UnicodeString());
    // The type held by the value.
    Com::Variant typed;
    typed.vt = VT_I4;
    typed.lVal = 5;
    // Without a type argument the one already in vt decides, so it has to be set before the call.
    ASSERT_TRUE(TextToVariantOfType(u"99", &typed));
    EXPECT_EQ(typed.vt, VT_I4);
    EXPECT_EQ(typed.lVal, 99);
}

TEST(TypedTextTest, PathAndAttributeNamePrefixes)
{
    EXPECT_TRUE(IsPathText(u"$PH:a"));
    EXPECT_TRUE(IsPathText(u"$PH:"));
    EXPECT_FALSE(IsPathText(u"$PH"));
    EXPECT_FALSE(IsPathText(u"a$PH:"));
    EXPECT_EQ(MakePathText(u"a.png"), UnicodeString(u"$PH:a.png"));
    // An empty path gets no bare prefix, although IsPathText accepts one.
    EXPECT_EQ(MakePathText(u""), UnicodeString());

    UnicodeString text = u"$PH:a.png";
    EXPECT_TRUE(StripPathPrefix(text));
    EXPECT_EQ(text, UnicodeString(u"a.png"));
    text = u"$PH:";
    // The prefix is removed, yet the result is false because no path is left. False therefore does
    // not prove that the text is unchanged, as it is for a.png below.
    EXPECT_FALSE(StripPathPrefix(text));
    EXPECT_EQ(text, UnicodeString());
    text = u"a.png";
    EXPECT_FALSE(StripPathPrefix(text));
    EXPECT_EQ(text, UnicodeString(u"a.png"));

    EXPECT_TRUE(HasListAttributePrefix(u"mtd_colour"));
    EXPECT_FALSE(HasListAttributePrefix(u"mtd"));
    EXPECT_EQ(AddListAttributePrefix(u"colour"), UnicodeString(u"mtd_colour"));
    UnicodeString name = u"mtd_colour";
    EXPECT_TRUE(StripListAttributePrefix(name));
    EXPECT_EQ(name, UnicodeString(u"colour"));
}

} // namespace
