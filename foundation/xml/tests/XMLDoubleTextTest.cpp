// The text that reals get in an attribute: the shortest plain decimal that reads back to the same
// value, whatever its size, through the double setter and through a real variant alike.

#include "foundation/xml/XMLWrapper.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <regex>
#include <string>

namespace {

class XMLDoubleTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        document_ = XML::XMLDocumentWrapper();
        node_ = document_.AppendNode(u"node");
        ASSERT_TRUE(node_.IsValid());
    }
    void TearDown() override
    {
        node_ = XML::XMLNodeWrapper();
        document_ = XML::XMLDocumentWrapper(nullptr, false);
        CoUninitialize();
    }

    std::string Text(const char16_t* name)
    {
        Com::Bstr text;
        EXPECT_TRUE(node_.GetAttributeValue(name, text.Out(), nullptr));
        return Platform::Utf16ToUtf8(text.View());
    }

    XML::XMLDocumentWrapper document_{nullptr, false};
    XML::XMLNodeWrapper node_;
};

TEST_F(XMLDoubleTextTest, RealsAreWrittenAsTheShortestPlainDecimal)
{
    struct Case
    {
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {0.1, "0.1"},
        {2.5, "2.5"},
        {999999, "999999"},
        {1000000, "1000000"},
        {1234567.5, "1234567.5"},
        {60000000, "60000000"},
        {1e15, "1000000000000000"},
        {-3600000, "-3600000"},
        {359999999, "359999999"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1e-7, "0.0000001"},
        {1e21, "1000000000000000000000"},
        // Around 2^53, where whole numbers stop being held one by one.
        {9007199254740991, "9007199254740991"},
        {-9007199254740991, "-9007199254740991"},
        {9007199254740992, "9007199254740992"},
        {-9007199254740994, "-9007199254740994"},
        {4503599627370495.5, "4503599627370495.5"},
        {-2.5, "-2.5"},
    };
    const std::regex plain("-?[0-9]+(\\.[0-9]+)?");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(node_.SetAttributeValue(u"d", c.value));
        EXPECT_EQ(Text(u"d"), c.text);
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = c.value;
        ASSERT_TRUE(node_.SetAttributeValue(u"v", v));
        EXPECT_EQ(Text(u"v"), c.text);
    }
    // The extremes of the type stay plain and exact.
    for (double value : {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::denorm_min(), 1.0 / 3.0}) {
        ASSERT_TRUE(node_.SetAttributeValue(u"d", value));
        std::string text = Text(u"d");
        EXPECT_TRUE(std::regex_match(text, plain)) << text;
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    }
}

TEST_F(XMLDoubleTextTest, SinglePrecisionAndOtherVariantsKeepTheirForms)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_R4;
    v.fltVal = 1000000.0f;
    ASSERT_TRUE(node_.SetAttributeValue(u"f", v));
    EXPECT_EQ(Text(u"f"), "1000000");
    v.fltVal = 0.1f;
    ASSERT_TRUE(node_.SetAttributeValue(u"f", v));
    EXPECT_EQ(Text(u"f"), "0.1");
    // Around 2^24, where whole numbers stop being held one by one in single precision.
    for (const auto& [value, text] :
         {std::pair{16777215.0f, "16777215"}, std::pair{16777216.0f, "16777216"},
          std::pair{-16777218.0f, "-16777218"}, std::pair{8388607.5f, "8388607.5"}}) {
        v.fltVal = value;
        ASSERT_TRUE(node_.SetAttributeValue(u"f", v));
        EXPECT_EQ(Text(u"f"), text);
    }
    v.vt = VT_I4;
    v.lVal = 60000000;
    ASSERT_TRUE(node_.SetAttributeValue(u"i", v));
    EXPECT_EQ(Text(u"i"), "60000000");
    // No plain decimal exists for these; the DOM's own words stand.
    ASSERT_TRUE(node_.SetAttributeValue(u"inf", std::numeric_limits<double>::infinity()));
    EXPECT_EQ(Text(u"inf"), "Infinity");
    ASSERT_TRUE(node_.SetAttributeValue(u"nan", std::nan("")));
    EXPECT_EQ(Text(u"nan"), "NaN");
    // A failing DOM call is still a failure.
    EXPECT_FALSE(node_.SetAttributeValue(u"not a name", 1000000.0));
    EXPECT_FALSE(XML::XMLNodeWrapper().SetAttributeValue(u"d", 1.0));
}

} // namespace
