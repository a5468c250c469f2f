// The attributes of a markup tree's element read back by position without its name table: their
// names and stored values in the order first set, whatever the values hold, and their texts; and
// found by name.

#include "platform/msxml/MarkupTree.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The element's attributes as AttributeViews gives them, with the count it answers.
Pairs Views(const MsXml::MarkupTree& tree, const MsXml::MarkupTree::Element* element, size_t* count = nullptr)
{
    std::vector<MsXml::MarkupTree::AttributeView> views(16);
    const size_t found = tree.AttributeViews(element, views.data(), views.size());
    if (count) {
        *count = found;
    }
    Pairs out;
    for (size_t i = 0; i < found && i < views.size(); ++i) {
        out.push_back({std::string(views[i].name), std::string(views[i].stored)});
    }
    return out;
}

} // namespace

TEST(MarkupTreeAttributeViewsTest, NamesAndStoredValuesInTheOrderFirstSet)
{
    MsXml::MarkupTree tree;
    MsXml::MarkupTree::Element* root = tree.AppendRoot(u"r");
    MsXml::MarkupTree::Element* element = tree.AppendElement(root, u"e");
    // A value whose end with its closing quote reads as the start of a later attribute, one
    // with quotes and references, an empty one, a value set again (longer), one beyond ASCII.
    ASSERT_EQ(tree.SetAttributeText(element, u"a", u"1"), S_OK);
    ASSERT_EQ(tree.SetAttributeText(element, u"bc", u"\"y&z f="), S_OK);
    ASSERT_EQ(tree.SetAttributeText(element, u"d", u""), S_OK);
    ASSERT_EQ(tree.SetAttributeText(element, u"f", u"2"), S_OK);
    ASSERT_EQ(tree.SetAttributeText(element, u"a", u"longer"), S_OK);
    ASSERT_EQ(tree.SetAttributeText(element, u"g", u"\u00e9\t<"), S_OK);
    const Pairs expected = {
        {"a", "longer"}, {"bc", "&quot;y&amp;z f="}, {"d", ""}, {"f", "2"}, {"g", "&#xE9;&#9;&lt;"}};
    size_t count = 0;
    EXPECT_EQ(Views(tree, element, &count), expected);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(MsXml::MarkupTree::UnescapeAttribute(expected[1].second), "\"y&z f=");
    EXPECT_EQ(MsXml::MarkupTree::UnescapeAttribute(expected[4].second), "\xc3\xa9\t<");
    EXPECT_EQ(MsXml::MarkupTree::UnescapeAttribute("plain"), "plain");
    // Found by name, the same way: "bc"'s end is not "f".
    std::string text;
    EXPECT_EQ(tree.FindAttribute(element, u"f", &text), S_OK);
    EXPECT_EQ(text, "2");
    EXPECT_EQ(tree.FindAttribute(element, u"bc", &text), S_OK);
    EXPECT_EQ(text, "\"y&z f=");
    EXPECT_EQ(tree.FindAttribute(element, u"r", &text), S_FALSE);

    // A copy in another tree reads the same.
    MsXml::MarkupTree other;
    MsXml::MarkupTree::Element* copy = other.AppendCopy(other.AppendRoot(u"o"), tree, element);
    EXPECT_EQ(Views(other, copy), expected);

    // Fewer rooms than attributes: the first ones, and the whole count.
    std::vector<MsXml::MarkupTree::AttributeView> two(3, {"unset", "unset"});
    EXPECT_EQ(tree.AttributeViews(element, two.data(), 2), 5u);
    EXPECT_EQ(two[1].name, "bc");
    EXPECT_EQ(two[2].name, "unset");

    // No attributes: an element without, a fragment, null.
    MsXml::MarkupTree::Element* fragment = tree.AppendMarkup(root, u"<x a=\"1\"/>");
    ASSERT_NE(fragment, nullptr);
    for (const MsXml::MarkupTree::Element* none : {static_cast<const MsXml::MarkupTree::Element*>(root),
                                                   static_cast<const MsXml::MarkupTree::Element*>(fragment),
                                                   static_cast<const MsXml::MarkupTree::Element*>(nullptr)}) {
        EXPECT_EQ(tree.AttributeViews(none, two.data(), two.size()), 0u);
    }
}
