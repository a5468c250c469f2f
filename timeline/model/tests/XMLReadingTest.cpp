#include "ModelTestSupport.h"

#include "timeline/model/XMLReading.h"

#include <clocale>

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

TEST_F(XMLReadingNodeTest, ListsTakeElementChildrenOnly)
{
    XML::XMLNodeWrapper node = Parse(u"<list><a/><!-- c --><?pi data?><b/>text<![CDATA[x]]><c/></list>");
    std::vector<XML::XMLNodeWrapper> children = ElementChildren(node);
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(XmlOf(children[1]), "<b/>");
    EXPECT_TRUE(ElementChildren(XML::XMLNodeWrapper()).empty());
}

} // namespace
