/*
 * Checks the XML wrappers against small documents, most of them held in strings: single nodes,
 * node lists, a reader and a cursor that keeps a selection. The tests set apart three outcomes
 * that are easy to mix up: a value that is there, one that is there but empty, and one that is
 * missing, where the caller's default comes back. They also pin down what a failed load or
 * selection leaves behind. COM is initialised around each test.
 */
#include "components/shared/CXmlDocumentCursor.h"
#include "components/shared/CXmlNode.h"
#include "components/shared/CXmlNodes.h"
#include "components/shared/CXmlReader.h"

#include "platform/com/ComRuntime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace XmlUtils;

namespace {

class XmlTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }
};

// Turns each UTF-16 unit into one char, which is right for ASCII only; the names and paths traced
// here are ASCII.
std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// x is both an attribute (1) and a sub-node (5) with different values, b occurs twice, and c lies
// one level deeper, so a lookup that picks the wrong one shows up in the result.
const char16_t* const Document =
    u"<a x=\"1\" empty=\"\"><x>5</x><b name=\"first\">one</b><b name=\"second\">two<c/></b></a>";

} // namespace

TEST_F(XmlTest, AttributeAndValueLookupsWithDefaults)
{
    CXmlNode node;
    ASSERT_TRUE(node.FromXmlString(Document));
    struct Case
    {
        const char16_t* name;
        const char16_t* defaultValue;
        const char16_t* attribute;
        const char16_t* attributeOrValue;
    };
    const Case cases[] = {
        {u"x", u"7", u"1", u"1"},   // attribute present: the attribute wins over the sub-node
        {u"y", u"7", u"7", u"7"},   // neither attribute nor sub-node
        {u"", u"7", u"7", u"7"},    // empty name
        {u"empty", u"7", u"", u""}, // present with an empty value: not the default
        {u"b", u"0", u"0", u"one"}, // sub-node text, the first match
        {u"c", u"0", u"0", u"0"},   // only a grandchild: not a sub-node
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        EXPECT_EQ(node.GetAttribute(c.name, c.defaultValue), c.attribute);
        EXPECT_EQ(node.GetAttributeOrValue(c.name, c.defaultValue), c.attributeOrValue);
    }
}

TEST_F(XmlTest, SubElementValueWithoutAttribute)
{
    CXmlNode node;
    ASSERT_TRUE(node.FromXmlString(u"<a><x>5</x></a>"));
    EXPECT_EQ(node.GetAttributeOrValue(u"x", u"0"), u"5");
    EXPECT_EQ(node.GetAttributeOrValue(u"z", u"0"), u"0");
}

TEST_F(XmlTest, NamesTextsAndXmlTexts)
{
    CXmlNode node;
    ASSERT_TRUE(node.FromXmlString(Document));
    struct Case
    {
        const char16_t* xpath;
        const char16_t* name;
        const char16_t* text;
        const char16_t* xml;
    };
    // The text of a node joins the texts of its descendants: a gives 5, one and two as "5onetwo".
    // c exists without text and gives an empty string, not the default.
    const Case cases[] = {
        {u"", u"a", u"5onetwo", Document},
        {u"x", u"x", u"5", u"<x>5</x>"},
        {u"b[@name='second']", u"b", u"two", u"<b name=\"second\">two<c/></b>"},
        {u"b/c", u"c", u"", u"<c/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.xpath));
        CXmlNode target;
        if (*c.xpath) {
            ASSERT_TRUE(node.GetNode(c.xpath, target));
        } else {
            ASSERT_TRUE(target.FromXmlString(Document));
        }
        EXPECT_EQ(target.GetName(), c.name);
        EXPECT_EQ(target.GetText(u"default"), c.text);
        EXPECT_EQ(node.GetXml(c.xpath), c.xml);
    }
    CXmlNode missing;
    EXPECT_FALSE(node.GetNode(u"nothere", missing));
    EXPECT_FALSE(missing.IsValid());
    EXPECT_EQ(node.GetXml(u"nothere"), u"");
}

TEST_F(XmlTest, WrapperHoldingNoNodeAnswersDefaults)
{
    // Never loaded, an empty text, malformed text and a missing file all leave nothing held.
    CXmlNode never;
    CXmlNode emptyText;
    CXmlNode malformed;
    CXmlNode missingFile;
    EXPECT_FALSE(emptyText.FromXmlString(u""));
    EXPECT_FALSE(malformed.FromXmlString(u"<a><b></a>"));
    EXPECT_FALSE(missingFile.FromXmlFile(u"/nonexistent/menu.xml"));
    for (CXmlNode* node : {&never, &emptyText, &malformed, &missingFile}) {
        EXPECT_FALSE(node->IsValid());
        EXPECT_EQ(node->GetName(), u"");
        EXPECT_EQ(node->GetText(u"d"), u"d");
        EXPECT_EQ(node->GetXml(u""), u"");
        EXPECT_EQ(node->GetAttribute(u"x", u"d"), u"d");
        EXPECT_EQ(node->GetAttributeOrValue(u"x", u"d"), u"d");
        CXmlNode sub;
        CXmlNodes list;
        EXPECT_FALSE(node->GetNode(u"x", sub));
        // With no node held the call itself fails, whereas a held node without a match succeeds
        // with an empty list (see NodeListsAndFiles).
        EXPECT_FALSE(node->GetNodes(u"x", list));
        EXPECT_EQ(list.GetCount(), 0);
    }
    EXPECT_FALSE(never.FromNode(nullptr));
}

TEST_F(XmlTest, LeadingCommentStaysOnTheComment)
{
    // The node is the document's first child, not its root element.
    CXmlNode node;
    ASSERT_TRUE(node.FromXmlString(u"<!--menu--><a x=\"1\"/>"));
    EXPECT_EQ(node.GetName(), u"#comment");
    // The x="1" belongs to the element after the comment and must not be found from here.
    EXPECT_EQ(node.GetAttribute(u"x", u"7"), u"7");
    EXPECT_EQ(node.GetAttributeOrValue(u"x", u"7"), u"7");
}

TEST_F(XmlTest, NodeListsAndFiles)
{
    CXmlNode node;
    ASSERT_TRUE(node.FromXmlString(Document));
    CXmlNodes list;
    ASSERT_TRUE(node.GetNodes(u"b", list));
    ASSERT_EQ(list.GetCount(), 2);
    CXmlNode item;
    ASSERT_TRUE(list.GetAt(1, item));
    EXPECT_EQ(item.GetAttribute(u"name", u""), u"second");
    EXPECT_FALSE(list.GetAt(-1, item));
    EXPECT_FALSE(list.GetAt(2, item));
    CXmlNodes none;
    EXPECT_TRUE(node.GetNodes(u"nothere", none));
    EXPECT_EQ(none.GetCount(), 0);

    const std::string path =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/node.xml";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("<menu width=\"720\"/>", file);
    // Closing writes out the buffered text, so it must come before the load.
    std::fclose(file);
    CXmlNode fromFile;
    ASSERT_TRUE(fromFile.FromXmlFile(std::u16string(path.begin(), path.end())));
    EXPECT_EQ(fromFile.GetAttribute(u"width", u""), u"720");
}

TEST_F(XmlTest, ReaderListsTheRootsNodes)
{
    CXmlReader reader;
    // The argument is XML text, not a file name: a path does not parse, and the reader then has no
    // document to list nodes from.
    EXPECT_FALSE(reader.OpenFromXml(u"/tmp/finalizer.xml"));
    EXPECT_FALSE(reader.ReadNodeList(u"b"));
    ASSERT_TRUE(reader.OpenFromXml(Document));
    EXPECT_EQ(reader.GetXmlText(), Document);
    ASSERT_TRUE(reader.ReadNodeList(u"b"));
    ASSERT_EQ(reader.GetLengthList(), 2);
    EXPECT_EQ(reader.ReadNodeXml(0), u"<b name=\"first\">one</b>");
    EXPECT_EQ(reader.ReadNodeXml(5), u"");
    // A failed open also drops the document and the list of two nodes read before it.
    EXPECT_FALSE(reader.OpenFromXml(u"<broken"));
    EXPECT_EQ(reader.GetXmlText(), u"");
    EXPECT_EQ(reader.GetLengthList(), 0);
}

TEST_F(XmlTest, CursorWalksSelectionsByIndex)
{
    CXmlDocumentCursor cursor;
    EXPECT_FALSE(cursor.FromXmlString(u""));
    ASSERT_TRUE(cursor.FromXmlString(
        u"<effect><timeline begin=\"\"/><timeline><begin>3</begin></timeline><timeline/></effect>"));
    ASSERT_TRUE(cursor.SelectNodes(u"timeline"));
    ASSERT_EQ(cursor.Count(), 3);
    // An empty begin attribute counts as a value; the second timeline has begin as a sub-node
    // holding 3; the third has neither and gets the default -1.
    const char16_t* expected[] = {u"", u"3", u"-1"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cursor.GetValue(i, u"begin", u"-1"), expected[i]) << i;
    }
    EXPECT_EQ(cursor.GetName(3), u"");
    EXPECT_EQ(cursor.GetAttribute(7, u"begin", u"d"), u"d");
    EXPECT_EQ(cursor.GetChildText(1, u"begin", u"d"), u"3");
    EXPECT_FALSE(cursor.SelectNode(u"missing"));
    // The argument is the default here, not a path: it comes back because nothing is selected.
    EXPECT_EQ(cursor.GetXml(u"none"), u"none");
    // The search that found three timelines above finds none after the failed SelectNode; going
    // back to the root puts them in reach again.
    EXPECT_FALSE(cursor.SelectNodes(u"timeline"));
    EXPECT_EQ(cursor.Count(), 0);
    ASSERT_TRUE(cursor.SelectRoot());
    EXPECT_TRUE(cursor.SelectNode(u"timeline"));
    EXPECT_EQ(cursor.GetXml(u""), u"<timeline begin=\"\"/>");
}
