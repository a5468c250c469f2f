// The markup tree's removal of empty elements and its fragments in UTF-8: what a document of
// elements, attributes and fragments writes after the clean-up.

#include "platform/msxml/MarkupTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Text() puts this before the document element, so the cases below hold only what follows it; with
// no document element left it is the whole text.
constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

TEST(MarkupTreeCleanUpTest, EmptyElementsGoBottomUpAndFragmentsStay)
{
    // One document and what its clean-up leaves. The build steps are a plain function pointer, so
    // the lambdas given for it can capture nothing and work only on the tree and root passed in.
    struct Case
    {
        const char* name;
        // Builds the document under the document element "r".
        void (*build)(MsXml::MarkupTree& tree, MsXml::MarkupTree::Element* root);
        // What HasFragments() answers after building, before anything is removed.
        bool fragments;
        // The text after the clean-up, without the declaration; empty: no document element.
        std::string text;
    };
    const std::vector<Case> cases = {
        {"nested empty elements",
         [](MsXml::MarkupTree& tree, MsXml::MarkupTree::Element* root) {
             MsXml::MarkupTree::Element* a = tree.AppendElement(root, u"a");
             // c is empty from the start, b only once c is gone, and a only once b is gone, so a
             // single pass from the top would leave a and b behind. The attribute on r is what
             // keeps r itself.
             tree.AppendElement(tree.AppendElement(a, u"b"), u"c");
             tree.SetAttributeUtf8(root, u"v", "1");
         },
         false, "<r v=\"1\"/>\r\n"},
        {"an attribute keeps its element and the elements around it",
         [](MsXml::MarkupTree& tree, MsXml::MarkupTree::Element* root) {
             MsXml::MarkupTree::Element* a = tree.AppendElement(root, u"a");
             tree.AppendElement(a, u"empty");
             // An attribute counts even when its value is empty: b stays for id="", and a stays
             // for b. The empty siblings on both sides of b go, so removal has to work before and
             // after a child that is kept.
             tree.SetAttributeText(tree.AppendElement(a, u"b"), u"id", u"");
             tree.AppendElement(a, u"empty");
         },
         false, "<r><a><b id=\"\"/></a></r>\r\n"},
        {"a fragment is not empty",
         [](MsXml::MarkupTree& tree, MsXml::MarkupTree::Element* root) {
             MsXml::MarkupTree::Element* a = tree.AppendElement(root, u"a");
             // The markup is written back byte for byte: the reference &#13; is not escaped again
             // and the bare line feed stays as it is.
             tree.AppendMarkupUtf8(a, "text&#13;\n<x/>");
             tree.AppendElement(root, u"gone");
         },
         true, "<r><a>text&#13;\n<x/></a></r>\r\n"},
        {"an empty document element goes too",
         [](MsXml::MarkupTree& tree, MsXml::MarkupTree::Element* root) { tree.AppendElement(root, u"a"); },
         false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MsXml::MarkupTree tree;
        MsXml::MarkupTree::Element* root = tree.AppendRoot(u"r");
        ASSERT_NE(root, nullptr);
        c.build(tree, root);
        EXPECT_EQ(tree.HasFragments(), c.fragments);
        // The root pointer is not used from here on, as in the last case this call removes the
        // document element too.
        tree.RemoveEmptyElements();
        EXPECT_EQ(tree.Text(), kDeclaration + c.text);
    }
}

TEST(MarkupTreeCleanUpTest, Utf8FragmentsAreTheUtf16FragmentsBytes)
{
    MsXml::MarkupTree wide;
    MsXml::MarkupTree narrow;
    MsXml::MarkupTree::Element* a = wide.AppendRoot(u"r");
    MsXml::MarkupTree::Element* b = narrow.AppendRoot(u"r");
    // The same character stands in an attribute value and in text: one UTF-16 unit U+00E9 here,
    // the two bytes C3 A9 in the narrow tree.
    ASSERT_NE(wide.AppendMarkup(a, u"<p q=\"\u00e9\"/>caf\u00e9"), nullptr);
    ASSERT_NE(narrow.AppendMarkupUtf8(b, "<p q=\"\xc3\xa9\"/>caf\xc3\xa9"), nullptr);
    EXPECT_EQ(narrow.Text(), wide.Text());
    // A fragment takes no children.
    MsXml::MarkupTree::Element* fragment = narrow.AppendMarkupUtf8(b, "x");
    EXPECT_EQ(narrow.AppendMarkupUtf8(fragment, "y"), nullptr);
    EXPECT_EQ(narrow.AppendMarkupUtf8(nullptr, "y"), nullptr);
}

TEST(MarkupTreeCleanUpTest, FragmentsHeldByTheCallerWriteAsCopiedOnes)
{
    // Declared before both trees and left unchanged, so the bytes that the viewed fragment refers
    // to outlive every Text() call below.
    const std::string held = "text&#13;\n<x/>";
    MsXml::MarkupTree copied;
    MsXml::MarkupTree viewed;
    // Both trees take the same steps and differ only in how the fragment's bytes are handed over.
    for (MsXml::MarkupTree* tree : {&copied, &viewed}) {
        MsXml::MarkupTree::Element* root = tree->AppendRoot(u"r");
        MsXml::MarkupTree::Element* a = tree->AppendElement(root, u"a");
        // Spans of attributes set around the fragment stay apart from it.
        tree->SetAttributeUtf8(a, u"v", "1");
        MsXml::MarkupTree::Element* fragment =
            tree == &copied ? tree->AppendMarkupUtf8(a, held) : tree->AppendMarkupView(a, held);
        ASSERT_NE(fragment, nullptr);
        EXPECT_EQ(tree->AppendMarkupView(fragment, "y"), nullptr);
        tree->SetAttributeUtf8(tree->AppendElement(root, u"b"), u"w", "2");
        tree->AppendElement(root, u"gone");
        EXPECT_TRUE(tree->HasFragments());
        tree->RemoveEmptyElements();
    }
    EXPECT_EQ(viewed.Text(), copied.Text());
    // The literal is checked as well, since two trees that went wrong in the same way would still
    // equal each other.
    EXPECT_EQ(viewed.Text(),
              std::string(kDeclaration) + "<r><a v=\"1\">text&#13;\n<x/></a><b w=\"2\"/></r>\r\n");
    EXPECT_EQ(viewed.AppendMarkupView(nullptr, "y"), nullptr);
}

} // namespace
