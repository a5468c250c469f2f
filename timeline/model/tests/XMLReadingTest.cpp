#include "ModelTestSupport.h"

#include "timeline/model/XMLReading.h"

#include <clocale>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace ModelTest;
using namespace TimeLineEditing::XMLReading;

TEST(XMLReadingTest, IntegersScanLikePercentD)
{
    struct Case
    {
        const char16_t* text;
        bool ok;
        int value;
    };
    const Case cases[] = {
        {u"42", true, 42},   {u"  -7", true, -7},
        {u"+3", true, 3},    {u"12.7", true, 12},
        {u"5px", true, 5},   {u"", false, 99},
        {u"x1", false, 99},  {u"-", false, 99},
        {u"\t\n8", true, 8}, {u"2147483647", true, 2147483647},
    };
    for (const Case& c : cases) {
        int value = 99;
        EXPECT_EQ(ScanInt(c.text, value), c.ok) << Utf8(c.text);
        EXPECT_EQ(value, c.value) << Utf8(c.text);
    }
    uint64_t u = 0;
    ASSERT_TRUE(ScanUInt64(u"-1", u));
    EXPECT_EQ(u, 18446744073709551615ull);
    int64_t big = 0;
    ASSERT_TRUE(ScanInt64(u"99999999999999999999", big));
    EXPECT_EQ(big, INT64_MAX);
}

TEST(XMLReadingTest, RealsScanWithAPointWhateverTheLocale)
{
    // A locale with a decimal comma, when the machine has one, must not change the reading.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    struct Case
    {
        const char16_t* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {u"0.1", true, 0.1},    {u" 1.3333333333333333", true, 4.0 / 3.0},
        {u"1E+21", true, 1e21}, {u"-2.5e-3x", true, -2.5e-3},
        {u"1,5", true, 1.0},    {u".5", true, 0.5},
        {u"abc", false, 7.0},   {u"", false, 7.0},
    };
    for (const Case& c : cases) {
        double value = 7.0;
        EXPECT_EQ(ScanDouble(c.text, value), c.ok) << Utf8(c.text);
        EXPECT_EQ(value, c.value) << Utf8(c.text);
    }
    std::setlocale(LC_ALL, saved.c_str());
}

class XMLReadingNodeTest : public ModelFixture
{
};

TEST_F(XMLReadingNodeTest, MissingOrUnreadableAttributesLeaveTheValue)
{
    XML::XMLNodeWrapper node = Parse(u"<e i=\"3\" d=\"2.5\" f=\"0\" bad=\"?\"/>");
    int i = -1;
    double d = -1;
    bool f = true;
    EXPECT_TRUE(ReadInt(node, u"i", i));
    EXPECT_TRUE(ReadDouble(node, u"d", d));
    EXPECT_TRUE(ReadFlag(node, u"f", f));
    EXPECT_EQ(i, 3);
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(f);
    EXPECT_FALSE(ReadInt(node, u"bad", i));
    EXPECT_FALSE(ReadDouble(node, u"missing", d));
    EXPECT_FALSE(ReadFlag(node, u"bad", f));
    EXPECT_EQ(i, 3);
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(f);
}

// Numbers read from an attribute are the scan of the attribute's text, whatever the text holds
// around the digits: non-ASCII characters, entity and character references, long runs.
TEST_F(XMLReadingNodeTest, NumbersReadAsTheirTextScans)
{
    const std::u16string values[] = {
        u"42",
        u"  -7.25",
        u"12\u00e9",
        u"3\u00a0",
        u"1.5\u20ac",
        u"\u0663",
        u"&m;5",
        u"&#32;4.5",
        u"1&amp;2",
        u"2&#x2e;5",
        u"\u00e9",
        u"",
        u"1E+21",
        u"-2.5e-3x",
        u"0x1p3",
        u".5",
        u"99999999999999999999",
        u"0.000000000000000000000000000001",
        u"123456789012345678",
        u"+0",
        u"\t\n8",
        u"-",
        u"4294967297",
        u"1.0000000000000002",
        u"nan",
    };
    std::u16string markup = u"<!DOCTYPE e [<!ENTITY m \"-\">]><e";
    for (size_t i = 0; i < std::size(values); ++i) {
        markup += u" v" + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u"=\"" + values[i] + u"\"";
    }
    // A value longer than the C library is given.
    markup += u" long=\"" + std::u16string(1100, u'0') + u"1.5\"/>";
    XML::XMLNodeWrapper node = Parse(markup.c_str());
    std::vector<std::u16string> names;
    for (size_t i = 0; i < std::size(values); ++i) {
        names.push_back(u"v" + std::u16string(1, static_cast<char16_t>(u'a' + i)));
    }
    names.push_back(u"long");
    names.push_back(u"missing");
    for (const std::u16string& name : names) {
        std::u16string text;
        const bool present = node.GetAttributeText(name.c_str(), text);
        SCOPED_TRACE(Utf8(name.c_str()) + " = " + Utf8(text.c_str()));
        int scannedInt = -99, readInt = -99;
        double scannedReal = -99, readReal = -99;
        bool scannedFlag = false, readFlag = false;
        const bool intOk = present && ScanInt(text.c_str(), scannedInt);
        EXPECT_EQ(ReadInt(node, name.c_str(), readInt), intOk);
        EXPECT_EQ(readInt, scannedInt);
        const bool realOk = present && ScanDouble(text.c_str(), scannedReal);
        EXPECT_EQ(ReadDouble(node, name.c_str(), readReal), realOk);
        EXPECT_EQ(std::isnan(readReal) ? 1 : 0, std::isnan(scannedReal) ? 1 : 0);
        if (!std::isnan(scannedReal)) {
            EXPECT_EQ(readReal, scannedReal);
        }
        if (intOk) {
            scannedFlag = scannedInt != 0;
        }
        EXPECT_EQ(ReadFlag(node, name.c_str(), readFlag), intOk);
        EXPECT_EQ(readFlag, scannedFlag);
    }
}

TEST_F(XMLReadingNodeTest, ListsTakeElementChildrenOnly)
{
    XML::XMLNodeWrapper node = Parse(u"<list><a/><!-- c --><?pi data?><b/>text<![CDATA[x]]><c/></list>");
    std::vector<XML::XMLNodeWrapper> children = ElementChildren(node);
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(XmlOf(children[1]), "<b/>");
    EXPECT_TRUE(ElementChildren(XML::XMLNodeWrapper()).empty());
}

} // namespace
