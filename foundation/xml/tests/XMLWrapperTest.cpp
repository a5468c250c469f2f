/*
 * Tests the XML wrappers on documents parsed from short texts or built node by node. Many checks
 * print a node or document through Xml and compare the whole text, so attribute order, escaping
 * and line ends count as well. The tests follow nodes through lookup, copying, removal and
 * pruning, and check that wrappers without a node answer with failure values. Several hold on to a
 * wrapper while its document or parent goes away, because a node has to live as long as a wrapper
 * refers to it.
 */
#include "foundation/xml/XMLWrapper.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using XML::XMLDocumentWrapper;
using XML::XMLNodeListWrapper;
using XML::XMLNodeWrapper;

std::string Utf8(const std::u16string& s)
{
    return Platform::Utf16ToUtf8(s);
}

std::string TempPath(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

class XMLWrapperTest : public ::testing::Test
{
protected:
    // Locals of a test body are destroyed before TearDown, so the wrappers release their nodes
    // while COM is still initialized.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    static std::string Xml(const XMLNodeWrapper& node)
    {
        Com::Bstr b;
        node.GetXML(b.Out());
        return Utf8(b.Str());
    }
    static std::string Xml(const XMLDocumentWrapper& doc)
    {
        Com::Bstr b;
        doc.GetXML(b.Out());
        return Utf8(b.Str());
    }
    static XMLDocumentWrapper Parse(const char16_t* text)
    {
        XMLDocumentWrapper doc;
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns a document.
        EXPECT_TRUE(doc.LoadXML(text)) << Utf8(text);
        return doc;
    }
};

TEST_F(XMLWrapperTest, EmptyWrappersGiveTheirFailureValues)
{
    XMLNodeWrapper node;
    XMLNodeListWrapper list;
    // Gives a wrapper without a document. The default constructor would create one, as
    // DocumentBuildLoadAndSave checks.
    XMLDocumentWrapper doc(nullptr, false);
    EXPECT_FALSE(node.IsValid());
    EXPECT_FALSE(doc.IsValid());

    // Counts are 0 and lookups empty.
    EXPECT_EQ(node.GetNodesCount(), 0);
    EXPECT_EQ(node.GetAttributesCount(), 0);
    EXPECT_EQ(list.GetCount(), 0);
    // The calls are made while the list is built. AppendNode and RemoveNode are also given an
    // empty wrapper as their argument, so both sides of the call lack a node.
    for (const XMLNodeWrapper& empty :
         {node.GetNode(0), node.GetNode(u"a"), node.FindNode(u"//a"), node.GetParent(),
          node.GetPreviousSibling(), node.GetNextSibling(), node.AppendNode(u"a"), node.AppendNode(node),
          node.RemoveNode(node), list.GetNode(0), list.Next(), doc.GetRootNode(), doc.AppendNode(u"a"),
          doc.CreateNode(u"a")}) {
        EXPECT_FALSE(empty.IsValid());
    }
    EXPECT_FALSE(node.FindNodes(u"a").IsValid());
    EXPECT_FALSE(list.Start());

    // Getters answer false and leave their output as it was.
    const Com::Bstr sentinel(u"unchanged");
    // Borrowed from sentinel, which still frees it. The checks compare pointers and not texts, so
    // a getter that swapped in an equal string would be noticed.
    BSTR out = sentinel.Get();
    using Getter = bool (*)(const XMLNodeWrapper&, BSTR*);
    const Getter getters[] = {
        [](const XMLNodeWrapper& n, BSTR* o) { return n.GetName(o); },
        [](const XMLNodeWrapper& n, BSTR* o) { return n.GetNodeName(o); },
        [](const XMLNodeWrapper& n, BSTR* o) { return n.GetXML(o); },
        [](const XMLNodeWrapper& n, BSTR* o) { return n.GetText(o); },
        [](const XMLNodeWrapper& n, BSTR* o) { return n.GetAttributeName(0, o); },
        [](const XMLNodeWrapper& n, BSTR* o) { return n.GetAttributeValue(0, o); },
    };
    for (Getter get : getters) {
        EXPECT_FALSE(get(node, &out));
        EXPECT_EQ(out, sentinel.Get());
    }
    EXPECT_FALSE(doc.GetXML(&out));
    EXPECT_EQ(out, sentinel.Get());

    VARIANT v;
    VariantInit(&v);
    EXPECT_FALSE(node.GetAttributeValue(0, &v));
    EXPECT_FALSE(node.GetAttributeValue(u"a", &v));
    EXPECT_FALSE(node.SetAttributeValue(u"a", 1));
    EXPECT_FALSE(node.SetAttributeValue(u"a", 1.5));
    EXPECT_FALSE(node.SetAttributeValue(u"a", u"x"));
    EXPECT_FALSE(node.SetText(u"x"));
    node.RemoveAttribute(0);
    node.RemoveAllAttributes();
    node.RemoveNodes(u"a");

    EXPECT_FALSE(doc.Load(u"/nonexistent.xml"));
    EXPECT_FALSE(doc.LoadXML(u"<a/>"));
    EXPECT_TRUE(doc.LoadXML(nullptr)) << "a null text clears and succeeds even without a document";
    EXPECT_FALSE(doc.Save(u"/tmp/x.xml"));
    EXPECT_EQ(doc.CreateProcessingInstruction(u"xml", u"version=\"1.0\""), E_FAIL);
    doc.Clear();
}

TEST_F(XMLWrapperTest, NamedAttributeReadFallsBackToTheDefault)
{
    XMLDocumentWrapper doc = Parse(u"<r a='text'>body</r>");
    XMLNodeWrapper root = doc.GetRootNode();
    XMLNodeWrapper textNode = root.GetNode(0);
    ASSERT_TRUE(textNode.IsValid());
    // Here result is what the call must answer and expected what it must leave in the string. With
    // a null default a missing attribute leaves a null string, not an empty one.
    struct Case
    {
        const char* what;
        XMLNodeWrapper node;
        const char16_t* name;
        const char16_t* defaultValue;
        bool result;
        const char16_t* expected; // null: a null string
    } cases[] = {
        {"present", root, u"a", u"def", true, u"text"},
        {"missing", root, u"b", u"def", false, u"def"},
        {"missing, null default", root, u"b", nullptr, false, nullptr},
        {"text node", textNode, u"a", u"def", false, u"def"},
        {"empty wrapper", XMLNodeWrapper(), u"a", u"def", false, u"def"},
    };
    for (const Case& c : cases) {
        // The call replaces the old text it is given.
        BSTR held = Com::Bstr(u"old").Detach();
        EXPECT_EQ(c.node.GetAttributeValue(c.name, &held, c.defaultValue), c.result) << c.what;
        // Takes over whatever string the call left in held, so it is freed on each pass, also when
        // a check fails.
        const Com::Bstr out = Com::Bstr::Attach(held);
        if (c.expected) {
            ASSERT_TRUE(out) << c.what;
            EXPECT_EQ(out.Str(), c.expected) << c.what;
        } else {
            EXPECT_FALSE(out) << c.what;
        }
    }
    EXPECT_FALSE(root.GetAttributeValue(u"a", static_cast<BSTR*>(nullptr), u"def"));

    // The variant form succeeds for a missing attribute, with a null variant.
    Com::Variant v;
    EXPECT_TRUE(root.GetAttributeValue(u"missing", &v));
    EXPECT_EQ(v.vt, VT_NULL);
    EXPECT_TRUE(root.GetAttributeValue(u"a", &v));
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(Com::TakeBstr(v.Detach().bstrVal), u"text");
    EXPECT_FALSE(textNode.GetAttributeValue(u"a", &v)) << "a text node is no element";
}

TEST_F(XMLWrapperTest, TypedSettersWriteTextThatReadsBack)
{
    XMLDocumentWrapper doc;
    XMLNodeWrapper e = doc.AppendNode(u"e");
    ASSERT_TRUE(e.IsValid());
    EXPECT_TRUE(e.SetAttributeValue(u"i", -17));
    EXPECT_TRUE(e.SetAttributeValue(u"s", u"a \"quoted\" <text>"));
    // Values that a short format would spoil: 0.1 and 2/3 have no exact binary form, and 1e300
    // needs an exponent or 301 digits. Reading back is compared without tolerance, so the text
    // must carry enough digits, at most 17 significant ones, to name the same double.
    const double doubles[] = {0.1, 2.0 / 3.0, 1234.5, -0.000125, 86400000.0, 1e300};
    for (double d : doubles) {
        ASSERT_TRUE(e.SetAttributeValue(u"d", d));
        Com::Bstr text;
        ASSERT_TRUE(e.GetAttributeValue(u"d", text.Out(), u""));
        std::string s = Utf8(text.Str());
        double back = 0;
        ASSERT_EQ(std::sscanf(s.c_str(), "%lf", &back), 1) << s;
        EXPECT_EQ(back, d) << s;
    }
    VARIANT b;
    VariantInit(&b);
    b.vt = VT_BOOL;
    b.boolVal = VARIANT_TRUE;
    EXPECT_TRUE(e.SetAttributeValue(u"b", b));
    EXPECT_FALSE(e.SetAttributeValue(u"bad name", 1));

    // These are i, s, d and b: the six writes of d replaced one another and the refused name,
    // which holds a space, left nothing. The indices follow the order in which the names were
    // first written.
    ASSERT_EQ(e.GetAttributesCount(), 4);
    const char16_t* names[] = {u"i", u"s", u"d", u"b"};
    for (int i = 0; i < 4; ++i) {
        Com::Bstr name;
        ASSERT_TRUE(e.GetAttributeName(i, name.Out()));
        EXPECT_EQ(name.Str(), names[i]);
    }
    Com::Bstr value;
    ASSERT_TRUE(e.GetAttributeValue(0, value.Out()));
    EXPECT_EQ(value.Str(), u"-17");
    Com::Variant typed;
    ASSERT_TRUE(e.GetAttributeValue(1, &typed));
    ASSERT_EQ(typed.vt, VT_BSTR);
    EXPECT_EQ(Com::TakeBstr(typed.Detach().bstrVal), u"a \"quoted\" <text>");
    EXPECT_FALSE(e.GetAttributeName(4, value.Out()));

    // Index 1 is s, so i, d and b remain and a lookup of s by name then fails.
    e.RemoveAttribute(1);
    EXPECT_EQ(e.GetAttributesCount(), 3);
    EXPECT_FALSE(e.GetAttributeValue(u"s", value.Out(), nullptr));
    e.RemoveAllAttributes();
    EXPECT_EQ(e.GetAttributesCount(), 0);
}

TEST_F(XMLWrapperTest, AppendingANodeAppendsIndependentCopies)
{
    XMLDocumentWrapper doc = Parse(u"<r><src k='1'><leaf/></src><dst/></r>");
    XMLNodeWrapper root = doc.GetRootNode();
    XMLNodeWrapper src = root.GetNode(u"src");
    XMLNodeWrapper dst = root.GetNode(u"dst");
    XMLNodeWrapper first = dst.AppendNode(src);
    XMLNodeWrapper second = dst.AppendNode(src);
    ASSERT_TRUE(first.IsValid());
    ASSERT_TRUE(second.IsValid());
    // Changed after both copies were made. The copies took k=1, so first ends at 3, second stays
    // at 1 and src has 2; any sharing would show in the two texts below.
    src.SetAttributeValue(u"k", 2);
    first.SetAttributeValue(u"k", 3);
    EXPECT_EQ(Xml(dst), "<dst><src k=\"3\"><leaf/></src><src k=\"1\"><leaf/></src></dst>");
    EXPECT_EQ(Xml(src), "<src k=\"2\"><leaf/></src>") << "the given node is neither moved nor changed";

    // Copies between documents.
    XMLDocumentWrapper other = Parse(u"<o/>");
    XMLNodeWrapper copied = other.GetRootNode().AppendNode(src);
    EXPECT_EQ(Xml(other.GetRootNode()), "<o><src k=\"2\"><leaf/></src></o>");
    EXPECT_TRUE(copied.IsValid());
}

TEST_F(XMLWrapperTest, CopiesBeforeAndAfterRemoveNode)
{
    XMLNodeWrapper before;
    XMLNodeWrapper removed;
    {
        XMLDocumentWrapper doc = Parse(u"<r><a x='1'><b>t</b></a><c/></r>");
        XMLNodeWrapper root = doc.GetRootNode();
        before = root.GetNode(u"a");
        XMLNodeWrapper alias = before; // shares the node
        removed = root.RemoveNode(alias);
        ASSERT_TRUE(removed.IsValid());
        EXPECT_EQ(Xml(root), "<r><c/></r>");
        // The wrappers before, alias and removed refer to one node, which no longer has a parent,
        // so root cannot give it up again.
        EXPECT_FALSE(root.RemoveNode(before).IsValid()) << "already removed";
        // A change through one wrapper shows in the others: y=2 is read through before below.
        alias.SetAttributeValue(u"y", 2);
    }
    // The document and every other wrapper are gone; the removed node lives on.
    EXPECT_EQ(Xml(before), "<a x=\"1\" y=\"2\"><b>t</b></a>");
    EXPECT_EQ(Xml(removed), Xml(before));
    EXPECT_FALSE(before.GetParent().IsValid());
    // Taken from inside the removed node. Once before and removed are emptied, b is the only
    // wrapper left and its text must still be readable.
    XMLNodeWrapper b = before.GetNode(u"b");
    before = XMLNodeWrapper();
    removed = XMLNodeWrapper();
    Com::Bstr text;
    ASSERT_TRUE(b.GetText(text.Out()));
    EXPECT_EQ(text.Str(), u"t");

    // Re-inserting a removed node elsewhere.
    XMLDocumentWrapper doc = Parse(u"<r><a/><b/></r>");
    XMLNodeWrapper root = doc.GetRootNode();
    XMLNodeWrapper a = root.RemoveNode(root.GetNode(u"a"));
    // AppendNode copies, so a itself stays outside the tree while the copy becomes a child of b.
    XMLNodeWrapper copy = root.GetNode(u"b").AppendNode(a);
    EXPECT_EQ(Xml(root), "<r><b><a/></b></r>");
    EXPECT_TRUE(copy.GetParent().IsValid());

    // Self-assignment keeps the node.
    XMLNodeWrapper& self = copy;
    copy = self;
    EXPECT_TRUE(copy.IsValid());
}

TEST_F(XMLWrapperTest, PruningRemovesEmptyElements)
{
    // Emptiness is passed upwards. In the first case the innermost element goes, which leaves x
    // empty, so x goes as well, while y is kept by its attribute. In the second this reaches the
    // document element and nothing is left. Texts, comments and attributes keep an element; a
    // processing instruction beside the document element stays by itself.
    struct Case
    {
        const char16_t* input;
        const char* expected; // the document's text after pruning
    } cases[] = {
        {u"<r><x><empty/></x><y a='1'/></r>", "<r><y a=\"1\"/></r>\r\n"},
        {u"<r><only><empty/></only></r>", ""},
        {u"<r><t>text</t><e/></r>", "<r><t>text</t></r>\r\n"},
        {u"<r><c><!--note--></c><d><e/><e/><f><g/></f></d></r>", "<r><c><!--note--></c></r>\r\n"},
        {u"<r a='1'/>", "<r a=\"1\"/>\r\n"},
        {u"<?pi data?><r><e/></r>", "<?pi data?>\r\n"},
    };
    for (const Case& c : cases) {
        XMLDocumentWrapper doc = Parse(c.input);
        XML::RemoveEmptyNodes(doc);
        EXPECT_EQ(Xml(doc), c.expected) << Utf8(c.input);
    }

    // On a node, the node itself stays.
    XMLDocumentWrapper doc = Parse(u"<r><e><f/></e></r>");
    XMLNodeWrapper e = doc.GetRootNode().GetNode(u"e");
    // Removing f leaves e empty, yet e stays, because pruning a node covers only what is below it.
    XML::RemoveEmptyNodes(e);
    EXPECT_EQ(Xml(doc.GetRootNode()), "<r><e/></r>");
    EXPECT_TRUE(XML::IsEmptyNode(e));
    XMLNodeWrapper textOnly = doc.GetRootNode().AppendNode(u"t");
    textOnly.SetText(u"x");
    EXPECT_EQ(textOnly.GetNodesCount(), 1);
    EXPECT_FALSE(XML::IsEmptyNode(textOnly));
}

TEST_F(XMLWrapperTest, LookupsUseXPathNames)
{
    XMLDocumentWrapper doc = Parse(u"<r><a id='1'><x id='2'/></a><x id='3'/><b><x id='4'/></b></r>");
    XMLNodeWrapper root = doc.GetRootNode();
    // The result is ignored because the default covers a failure: a missing id or an empty wrapper
    // gives a dash.
    auto id = [](const XMLNodeWrapper& n) {
        Com::Bstr b;
        n.GetAttributeValue(u"id", b.Out(), u"-");
        return Utf8(b.Str());
    };
    // A bare name looks at children only, so it finds 3 and not the nested 2; //x takes the first
    // match in document order, which is 2.
    EXPECT_EQ(id(root.GetNode(u"x")), "3");
    EXPECT_EQ(id(root.FindNode(u"//x")), "2");
    // The query starts at the document's root although it is asked of a, so it finds the node
    // inside b.
    EXPECT_EQ(id(root.GetNode(u"a").GetNode(u"//x[@id='4']")), "4");
    EXPECT_FALSE(root.GetNode(u"missing").IsValid());
    EXPECT_FALSE(root.GetNode(u"[bad").IsValid());

    XMLNodeListWrapper all = root.FindNodes(u"//x");
    ASSERT_EQ(all.GetCount(), 3);
    std::string seen;
    // Start puts the list at its beginning, and the loop ends on the empty wrapper that Next gives
    // after the last node.
    ASSERT_TRUE(all.Start());
    for (XMLNodeWrapper n = all.Next(); n.IsValid(); n = all.Next()) {
        seen += id(n);
    }
    EXPECT_EQ(seen, "234");
    EXPECT_FALSE(all.GetNode(3).IsValid());

    root.RemoveNodes(u"//x");
    EXPECT_EQ(Xml(root), "<r><a id=\"1\"/><b/></r>");

    // Nested matches: the inner one is removed from its already removed parent.
    XMLDocumentWrapper nested = Parse(u"<r><a><a><a/></a></a><b/></r>");
    XMLNodeListWrapper held = nested.GetRootNode().FindNodes(u"//a");
    // All three matches are still in held. Each is taken out of its parent in turn, so the
    // outermost loses its inner one and prints below as a lone element.
    nested.GetRootNode().RemoveNodes(u"//a");
    EXPECT_EQ(Xml(nested.GetRootNode()), "<r><b/></r>");
    EXPECT_EQ(Xml(held.GetNode(0)), "<a/>");

    // Children of every kind, siblings and parents.
    XMLDocumentWrapper mixed = Parse(u"<r>one<e/><!--c--></r>");
    XMLNodeWrapper m = mixed.GetRootNode();
    EXPECT_EQ(m.GetNodesCount(), 3);
    Com::Bstr name;
    ASSERT_TRUE(m.GetNode(1).GetNodeName(name.Out()));
    EXPECT_EQ(name.Str(), u"e");
    ASSERT_TRUE(m.GetNode(1).GetPreviousSibling().GetNodeName(name.Out()));
    EXPECT_EQ(name.Str(), u"#text");
    ASSERT_TRUE(m.GetNode(1).GetNextSibling().GetNodeName(name.Out()));
    EXPECT_EQ(name.Str(), u"#comment");
    ASSERT_TRUE(m.GetNode(1).GetParent().GetNodeName(name.Out()));
    EXPECT_EQ(name.Str(), u"r");
    EXPECT_FALSE(m.GetNode(3).IsValid());
    EXPECT_FALSE(m.GetNode(-1).IsValid());
}

TEST_F(XMLWrapperTest, NameAndQualifiedName)
{
    XMLDocumentWrapper doc = Parse(u"<k:root xmlns:k='urn:k'><plain/></k:root>");
    XMLNodeWrapper root = doc.GetRootNode();
    Com::Bstr b;
    // GetName leaves out the prefix and GetNodeName keeps it, so a caller that compares prefixed
    // names needs the second.
    ASSERT_TRUE(root.GetName(b.Out()));
    EXPECT_EQ(b.Str(), u"root");
    ASSERT_TRUE(root.GetNodeName(b.Out()));
    EXPECT_EQ(b.Str(), u"k:root");
    ASSERT_TRUE(root.GetNode(0).GetName(b.Out()));
    EXPECT_EQ(b.Str(), u"plain");
}

TEST_F(XMLWrapperTest, DocumentBuildLoadAndSave)
{
    XMLDocumentWrapper doc;
    ASSERT_TRUE(doc.IsValid());
    EXPECT_EQ(doc.CreateProcessingInstruction(u"xml", u"version=\"1.0\" encoding=\"UTF-8\""), S_OK);
    XMLNodeWrapper root = doc.AppendNode(u"TimeLine");
    ASSERT_TRUE(root.IsValid());
    EXPECT_FALSE(doc.AppendNode(u"Second").IsValid()) << "one root element";
    XMLNodeWrapper loose = doc.CreateNode(u"Loose");
    EXPECT_FALSE(loose.GetParent().IsValid());
    root.AppendNode(u"Objects").SetAttributeValue(u"Count", 0);
    // The text form leaves out the encoding named in the processing instruction, while the saved
    // file further down contains it.
    EXPECT_EQ(Xml(doc), "<?xml version=\"1.0\"?>\r\n<TimeLine><Objects Count=\"0\"/></TimeLine>\r\n");
    EXPECT_FALSE(doc.Save(u"")) << "a new document has no location";

    std::string path = TempPath("wrapper-save.xml");
    std::u16string wpath = Platform::Utf8ToUtf16(path);
    ASSERT_TRUE(doc.Save(wpath.c_str()));
    XMLDocumentWrapper loaded;
    ASSERT_TRUE(loaded.Load(wpath.c_str()));
    loaded.GetRootNode().AppendNode(u"Markers");
    ASSERT_TRUE(loaded.Save(nullptr)) << "saves to where it was loaded from";
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                             "<TimeLine><Objects Count=\"0\"/><Markers/></TimeLine>\r\n");
    std::remove(path.c_str());

    // Clear keeps the processing instruction; a failed load reports false.
    doc.Clear();
    EXPECT_FALSE(doc.GetRootNode().IsValid());
    EXPECT_EQ(Xml(doc), "<?xml version=\"1.0\"?>\r\n");
    EXPECT_FALSE(doc.LoadXML(u"<broken>"));
    EXPECT_FALSE(doc.Load(u"/nonexistent/file.xml"));
    // A null text is a request to clear and so succeeds, unlike the two failed loads before it.
    EXPECT_TRUE(doc.LoadXML(nullptr));
}

// Inputs the loading fuzz target found faults with, through the same steps it takes.
TEST_F(XMLWrapperTest, InputsFoundByFuzzing)
{
    const char16_t* inputs[] = {
        // Copying entity references into another document freed names it did not own.
        u"<!DOCTYPE r [<!ENTITY e \"ent\"><!ENTITY ext SYSTEM \"file:///etc/passwd\"><!ATTLIST r id ID "
        u"#IMPLIED>]><r id=\"a\">&e;&ext;<?pi data?><k xml:space=\"preserve\"> </k></r>",
    };
    for (const char16_t* input : inputs) {
        XMLDocumentWrapper doc = Parse(input);
        XMLNodeWrapper root = doc.GetRootNode();
        XMLDocumentWrapper other;
        // Copies the whole root, entity references included, into a document that does not declare
        // those entities.
        XMLNodeWrapper copy = other.AppendNode(u"holder").AppendNode(root);
        EXPECT_TRUE(copy.IsValid());
        XMLNodeWrapper removed = root.RemoveNode(root.GetNode(0));
        XML::RemoveEmptyNodes(doc);
        // Matches every element that is the first element of its parent, the document element
        // among them, so the match can include root itself.
        root.RemoveNodes(u"//*[1]");
        EXPECT_FALSE(Xml(other).empty());
    }
}

TEST_F(XMLWrapperTest, SetTextReplacesContent)
{
    XMLDocumentWrapper doc = Parse(u"<r><a>old<b/></a></r>");
    XMLNodeWrapper a = doc.GetRootNode().GetNode(u"a");
    XMLNodeWrapper b = a.GetNode(u"b");
    // The argument is plain text and not markup: its special characters are escaped in the output
    // and no element arises from them.
    ASSERT_TRUE(a.SetText(u"new & <improved>"));
    EXPECT_EQ(Xml(a), "<a>new &amp; &lt;improved&gt;</a>");
    EXPECT_EQ(Xml(b), "<b/>") << "a child replaced by the text stays usable";
    Com::Bstr text;
    // The root has no text of its own, so this is the text of its descendants, without the
    // escapes.
    ASSERT_TRUE(doc.GetRootNode().GetText(text.Out()));
    EXPECT_EQ(text.Str(), u"new & <improved>");
}

} // namespace
