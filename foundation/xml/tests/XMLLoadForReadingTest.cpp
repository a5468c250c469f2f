/*
 * Loads the same files twice, once for reading and once into the DOM, and demands that both give
 * the same answers. Describe turns a node and its descendants into lines of text, and
 * FirstDifference compares two such texts, so a mismatch is shown as one pair of lines.
 * ExpectTheDomsAnswers writes each case to a temporary file, compares the two loads and then
 * probes with a change which kind of tree came back. The remaining tests cover inputs that neither
 * load accepts, and read-tree nodes that outlive their root wrapper and refuse changes.
 */
#include "foundation/xml/XMLDocumentWrapper.h"
#include "foundation/xml/XMLNodeWrapper.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using XML::XMLAttributes;
using XML::XMLDocumentWrapper;
using XML::XMLNodeWrapper;

// A text as UTF-8; "<null>" for the null BSTR.
std::string Text(const Com::Bstr& b)
{
    // A null string is kept apart from an empty one, so a load that answers null where the other
    // answers an empty text shows as a difference.
    return b ? Platform::Utf16ToUtf8(b.View()) : std::string("<null>");
}

std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

std::u16string WriteFile(const std::string& name, const std::string& bytes)
{
    const std::string path = TempPath(name);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a caller loads it.
    std::ofstream(path, std::ios::binary) << bytes;
    return Platform::Utf8ToUtf16(path);
}

// The variant's value as text; a text is taken out of the variant.
std::string VariantText(Com::Variant& v)
{
    // Detach empties the variant and Attach takes over its string, so the string has one owner and
    // is freed once. Any other type is given by its number, such as vt:1 for VT_NULL.
    return v.vt == VT_BSTR ? "bstr:" + Text(Com::Bstr::Attach(v.Detach().bstrVal))
                           : "vt:" + std::to_string(v.vt);
}

// Every answer a reader can get from the node and its descendants, as lines of text, so that
// two loads of one file can be compared answer by answer. The document element's parent and
// siblings are not asked (a read tree has none).
void Describe(const XMLNodeWrapper& node, std::ostringstream& out, const std::string& at)
{
    Com::Bstr b;
    out << at << " valid=" << node.IsValid() << " element=" << node.IsElement();
    out << " name=" << (node.GetName(b.Out()) ? Text(b) : "-");
    std::string nodeName = node.GetNodeName(b.Out()) ? Text(b) : "-";
    out << " nodeName=" << nodeName;
    out << " has=" << node.HasNodeName(Platform::Utf8ToUtf16(nodeName).c_str()) << node.HasNodeName(u"other");
    out << " text=[" << (node.GetText(b.Out()) ? Text(b) : "-") << "]";
    std::string utf8;
    // The result and the text are written side by side, so success with "x" reads 1x. Since C++17
    // the operands of << are evaluated from left to right, so the call has filled utf8 before it
    // is written.
    out << " utf8=[" << node.GetTextUtf8(utf8) << utf8 << "]";
    out << " xml=[" << (node.GetXML(b.Out()) ? Text(b) : "-") << "]\n";

    const int attributes = node.GetAttributesCount();
    std::vector<std::u16string> names = {u"missing", u""};
    // Runs one index past each end: with two attributes it asks -1, 0, 1 and 2, so the answers
    // outside the range are compared too.
    for (int i = -1; i <= attributes; ++i) {
        Com::Variant v;
        std::string name = node.GetAttributeName(i, b.Out()) ? Text(b) : "-";
        out << at << " @" << i << " " << name << "=" << (node.GetAttributeValue(i, b.Out()) ? Text(b) : "-")
            << " " << (node.GetAttributeValue(i, &v) ? VariantText(v) : "-") << "\n";
        // A dash stands for a failed call. It cannot be mistaken for an attribute, since no XML
        // name starts with a dash.
        if (name != "-") {
            names.push_back(Platform::Utf8ToUtf16(name));
        }
    }
    const XMLAttributes table(node);
    for (const std::u16string& name : names) {
        std::u16string text;
        std::string_view view;
        std::string scratch;
        Com::Variant v;
        out << at << " [" << Platform::Utf16ToUtf8(name) << "]";
        out << " text=" << node.GetAttributeText(name.c_str(), text) << Platform::Utf16ToUtf8(text);
        out << " utf8=" << node.GetAttributeUtf8(name.c_str(), view, scratch) << std::string(view);
        // For a="1" this gives bstr=11, the result followed by the value; a missing name gives
        // bstr=0default.
        out << " bstr=" << node.GetAttributeValue(name.c_str(), b.Out(), u"default") << Text(b);
        out << " variant=" << node.GetAttributeValue(name.c_str(), &v) << VariantText(v);
        out << " table=" << table.GetUtf8(name.c_str(), view) << std::string(view);
        out << table.GetText(name.c_str(), text) << Platform::Utf16ToUtf8(text) << "\n";
    }

    const int count = node.GetNodesCount();
    // A set asks each name once and in sorted order, however often it occurs among the children,
    // so both descriptions list the lookups alike.
    std::set<std::u16string> childNames = {u"missing", u"#text"};
    for (int i = 0; i < count; ++i) {
        if (node.GetNode(i).GetNodeName(b.Out())) {
            childNames.insert(Platform::Utf8ToUtf16(Text(b)));
        }
    }
    out << at << " count=" << count << " outside=" << node.GetNode(-1).IsValid()
        << node.GetNode(count).IsValid();
    out << " elements=" << node.GetElementChildren().size() << "\n";
    for (const std::u16string& name : childNames) {
        const std::string query = Platform::Utf16ToUtf8(name);
        auto id = [](const XMLNodeWrapper& n) {
            Com::Bstr t;
            std::string s = n.IsValid() ? (n.GetXML(t.Out()) ? Text(t) : "?") : "none";
            return s;
        };
        out << at << " child(" << query << ")=" << id(node.GetChildNamed(name.c_str()));
        // #text is a node name but no XPath name, so only GetChildNamed is asked for it. The //
        // query below starts at the document's root and can find a node outside the one described.
        if (name != u"#text") {
            out << " select=" << id(node.GetNode(name.c_str())) << " find=" << id(node.FindNode(name.c_str()))
                << " anywhere=" << id(node.GetNode((u"//" + name).c_str()));
        }
        out << "\n";
    }
    for (int i = 0; i < count; ++i) {
        XMLNodeWrapper child = node.GetNode(i);
        const std::string path = at + "/" + std::to_string(i);
        out << path << " parent=" << child.GetParent().HasNodeName(Platform::Utf8ToUtf16(nodeName).c_str())
            << " previous=" << child.GetPreviousSibling().IsValid()
            << " next=" << child.GetNextSibling().IsValid() << "\n";
        // The path grows by one index for each level: the first child of the root's second child
        // is /1/0.
        Describe(child, out, path);
    }
}

std::string Describe(const XMLNodeWrapper& root)
{
    std::ostringstream out;
    Describe(root, out, "");
    return out.str();
}

// The first line where two descriptions differ, or nothing when they agree.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream x(a);
    std::istringstream y(b);
    std::string left;
    std::string right;
    while (true) {
        const bool more = static_cast<bool>(std::getline(x, left));
        const bool moreToo = static_cast<bool>(std::getline(y, right));
        // Both ended together without a difference. If only one has ended, <end> is reported for
        // it, so a description that is merely the beginning of the other does not pass.
        if (!more && !moreToo) {
            return {};
        }
        if (!more || !moreToo || left != right) {
            return "read tree: " + (more ? left : "<end>") + "\nDOM:       " + (moreToo ? right : "<end>");
        }
    }
}

// Whether the node is one of the DOM (which takes a change) or of a read tree (which refuses it).
bool TakesChanges(XMLNodeWrapper node)
{
    // The probe really adds an attribute to a DOM node, so it has to come after the node has been
    // described.
    return node.SetAttributeValue(u"probe", 1);
}

class XMLLoadForReadingTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }
};

struct Case
{
    const char* what;
    std::string bytes;
};

// Each file loaded for reading answers as its DOM load does, from a read tree (which refuses
// changes) or from the DOM (which takes them) as expected.
template <size_t N> void ExpectTheDomsAnswers(const Case (&cases)[N], const std::string& name, bool readTree)
{
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string path = WriteFile(name + "-" + std::to_string(n++) + ".xml", c.bytes);
        XMLNodeWrapper root = XMLDocumentWrapper::LoadForReading(path.c_str());
        ASSERT_TRUE(root.IsValid());
        XMLDocumentWrapper document;
        ASSERT_TRUE(document.Load(path.c_str()));
        EXPECT_EQ(FirstDifference(Describe(root), Describe(document.GetRootNode())), "");
        EXPECT_EQ(TakesChanges(root), !readTree) << (readTree ? "read by the DOM" : "read into a read tree");
    }
}

TEST_F(XMLLoadForReadingTest, APlainDocumentIsReadWithTheDomsAnswers)
{
    // These cases stay within elements, attributes and texts, with an XML declaration allowed. The
    // UTF-16 case states its length because it holds zero bytes: 2 for the mark and 10 characters
    // of 2 bytes make 22. In the last case the first text has 5000 + 3 + 3000 + 1 = 8004
    // characters once the entity is resolved, and the second is white space alone.
    const Case cases[] = {
        {"escaped attribute values",
         "<r a=\"x &amp; y\" b=\"&lt;&gt;&quot;&apos;\" c=\"&#38;&#x26;&#60;\" d=\"&amp;amp;&amp;#38;\" "
         "e=\"tab&#9;nl&#10;cr&#13;\" f=\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\" g=\"\" h=\"  spaced  \"/>"},
        {"raw white space in values", "<r a=\"1\n2\t3\r\n4\" b='single \"quoted\"'/>"},
        {"texts among elements",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<r>\r\n  <a>text &amp; more</a>\n"
         "  <b> </b>  tail <c/>x&#10;y<d>  lead</d>\n</r>\n"},
        {"names repeated and nested",
         "<Project version=\"1\"><Line i=\"1\"><Line i=\"1.1\"/></Line><Other/><Line i=\"2\" i2=\"x\"/>"
         "<Deep><Deeper><Deepest Line=\"attr\"/></Deeper></Deep></Project>"},
        {"names beyond ASCII",
         "<\xC3\xA9t\xC3\xA9 \xC3\xA0-b=\"1\"><\xC3\xA9t\xC3\xA9>x</\xC3\xA9t\xC3\xA9></\xC3\xA9t\xC3\xA9>"},
        {"an empty document element", "<r/>"},
        {"names the DOM's queries do not take", "<r><R\xC8\x9AY a='1'/><\xC3\xA9/></r>"},
        {"characters written in another encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"caf\xE9\">\xE0 la carte</r>"},
        {"UTF-16 with a byte-order mark", std::string("\xFF\xFE<\0r\0 \0a\0=\0\"\0\xE9\0\"\0/\0>\0", 22)},
        {"long texts handed over in pieces", "<r><t>" + std::string(5000, 'x') + " &amp; " +
                                                 std::string(3000, ' ') + "y</t><u>" +
                                                 std::string(7000, ' ') + "</u></r>"},
    };
    ExpectTheDomsAnswers(cases, "read-tree", true);
}

TEST_F(XMLLoadForReadingTest, OtherDocumentsAreReadByTheDom)
{
    // Each case has a construct that sends the load to the DOM. The carriage return case turns on
    // its place: in the test above the return comes first in its run of white space and the read
    // tree takes it, here a tab or space stands before it.
    const Case cases[] = {
        {"a document type declaration",
         "<!DOCTYPE r [<!ENTITY e \"entity text\"><!ATTLIST r d CDATA \"defaulted\">]><r a=\"&e;\">&e;</r>"},
        {"a comment", "<r><a/><!-- note --><b/></r>"},
        {"a comment before the document element", "<!-- note --><r/>"},
        {"a processing instruction", "<r><?target data?></r>"},
        {"a CDATA section", "<r><![CDATA[ <raw> ]]></r>"},
        {"a default namespace", "<r xmlns=\"urn:x\"><a/></r>"},
        {"prefixed names", "<p:r xmlns:p=\"urn:p\" p:a=\"1\"><p:b/></p:r>"},
        {"white space kept by xml:space", "<r xml:space=\"preserve\"><a>  </a> <b/></r>"},
        {"white space before a carriage return", "<r><a>\t \r\n x</a><b> \r y</b></r>"},
        {"names with a colon and no prefix", "<r><:a b=\"1\"/><c :d=\"2\" e:=\"3\"/></r>"},
    };
    ExpectTheDomsAnswers(cases, "dom-read", false);
}

TEST_F(XMLLoadForReadingTest, FailsWhereTheDomsLoadFails)
{
    const std::u16string missing = Platform::Utf8ToUtf16(TempPath("read-tree-missing.xml"));
    std::remove(Platform::Utf16ToUtf8(missing).c_str());
    // In order: no file, mismatched tags, an undeclared entity, two document elements, an empty
    // file, a directory and an empty path.
    const std::u16string inputs[] = {
        missing,
        WriteFile("read-tree-broken.xml", "<r><a></r>"),
        WriteFile("read-tree-undeclared.xml", "<r a=\"&nothing;\"/>"),
        WriteFile("read-tree-two-roots.xml", "<r/><s/>"),
        WriteFile("read-tree-empty.xml", ""),
        Platform::Utf8ToUtf16(TempPath("")),
        u"",
    };
    for (const std::u16string& path : inputs) {
        SCOPED_TRACE(Platform::Utf16ToUtf8(path));
        XMLDocumentWrapper document;
        ASSERT_FALSE(document.Load(path.c_str()));
        EXPECT_FALSE(XMLDocumentWrapper::LoadForReading(path.c_str()).IsValid());
    }
    // Asked apart from the list, because a std::u16string cannot be made from a null pointer.
    EXPECT_FALSE(XMLDocumentWrapper::LoadForReading(nullptr).IsValid());
}

TEST_F(XMLLoadForReadingTest, NodesKeepTheirTreeAndRefuseChanges)
{
    const std::u16string path = WriteFile("read-tree-kept.xml", "<r a=\"1\"><c b=\"2\">text</c><d/></r>");
    // Declared outside the block, so that it outlives the root's wrappers and has to hold the tree
    // on its own.
    XMLNodeWrapper child;
    {
        XMLNodeWrapper root = XMLDocumentWrapper::LoadForReading(path.c_str());
        child = root.GetChildNamed(u"c");
        XMLNodeWrapper copy = root;
        copy = child;
    }
    // With the file gone, the answers below can only come from memory.
    std::remove(Platform::Utf16ToUtf8(path).c_str());
    // Serves as the reference for both comparisons below. Its // queries start from the root, so
    // they also show that the whole tree is still there.
    const std::string before = Describe(child);
    Com::Bstr b;
    ASSERT_TRUE(child.GetAttributeValue(u"b", b.Out(), nullptr));
    EXPECT_EQ(Text(b), "2");

    // Every change answers with its failure value and leaves the node as it was.
    XMLNodeWrapper text = child.GetNode(0);
    EXPECT_FALSE(child.SetAttributeValue(u"b", 5));
    EXPECT_FALSE(child.SetAttributeValue(u"b", 5.5));
    EXPECT_FALSE(child.SetAttributeValue(u"b", u"five"));
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = 5;
    EXPECT_FALSE(child.SetAttributeValue(u"b", v));
    EXPECT_FALSE(child.SetText(u"other"));
    EXPECT_FALSE(child.AppendNode(u"e").IsValid());
    EXPECT_FALSE(child.AppendNode(child.GetParent()).IsValid());
    EXPECT_FALSE(child.AppendChild(child.GetNextSibling()).IsValid());
    EXPECT_FALSE(child.RemoveNode(text).IsValid());
    // These three calls give no answer to check, so only the comparison below can show that they
    // changed nothing. The query would match child itself.
    child.RemoveNodes(u"//c");
    child.RemoveAttribute(0);
    child.RemoveAllAttributes();
    EXPECT_EQ(FirstDifference(Describe(child), before), "");

    // A DOM element takes a copy of it, which the DOM can change.
    XMLDocumentWrapper document;
    XMLNodeWrapper holder = document.AppendNode(u"holder");
    XMLNodeWrapper copied = holder.AppendNode(child);
    ASSERT_TRUE(copied.IsValid());
    Com::Bstr x;
    ASSERT_TRUE(copied.GetXML(x.Out()));
    EXPECT_EQ(Text(x), "<c b=\"2\">text</c>");
    // Changes the copy's b from 2 to 3; the comparison below shows that child still has 2.
    EXPECT_TRUE(copied.SetAttributeValue(u"b", 3));
    EXPECT_EQ(FirstDifference(Describe(child), before), "");
    // AppendChild gives an empty wrapper for the very element AppendNode has just copied, and
    // AppendNode in turn refuses a read tree's text node.
    EXPECT_FALSE(holder.AppendChild(child).IsValid());
    EXPECT_FALSE(holder.AppendNode(text).IsValid());
}

} // namespace
