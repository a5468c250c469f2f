// A document made for writing against the DOM: the same building calls, made on a new DOM
// document and on one made for writing, give the same answers, the same text and the same saved
// bytes, also after the empty elements are cleaned away.

#include "foundation/xml/XMLWrapper.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using XML::XMLDocumentWrapper;
using XML::XMLNodeWrapper;

// A text as UTF-8; "<null>" for the null BSTR.
std::string Text(const Com::Bstr& b)
{
    return b ? Platform::Utf16ToUtf8(b.View()) : std::string("<null>");
}

std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a writer may ask of an element it built.
std::string Answers(const XMLNodeWrapper& node)
{
    std::ostringstream out;
    Com::Bstr b;
    out << "valid=" << node.IsValid() << " element=" << node.IsElement()
        << " name=" << (node.GetNodeName(b.Out()) ? Text(b) : "-") << " children=" << node.GetNodesCount()
        << " attributes=" << node.GetAttributesCount() << " xml=[" << (node.GetXML(b.Out()) ? Text(b) : "-")
        << "]";
    for (int i = 0; i < node.GetAttributesCount(); ++i) {
        std::string name = node.GetAttributeName(i, b.Out()) ? Text(b) : "-";
        out << " @" << name << "=" << (node.GetAttributeValue(i, b.Out()) ? Text(b) : "-");
        std::u16string text;
        out << "|" << node.GetAttributeText(Platform::Utf8ToUtf16(name).c_str(), text)
            << Platform::Utf16ToUtf8(text);
    }
    out << " missing=" << (node.GetAttributeValue(u"missing", b.Out(), u"dflt") ? "found" : Text(b));
    return out.str();
}

// One way of building a document: the calls, and the answers along the way written to out.
using Script = std::function<void(XMLDocumentWrapper&, std::ostringstream&)>;

struct Built
{
    std::string answers;
    std::string text;
    std::string saved;
    std::string cleaned;
};

Built BuildWith(XMLDocumentWrapper document, const Script& script, const std::string& file)
{
    Built b;
    std::ostringstream out;
    script(document, out);
    b.answers = out.str();
    Com::Bstr xml;
    b.text = document.GetXML(xml.Out()) ? Text(xml) : "-";
    const std::string path = TempPath(file);
    std::remove(path.c_str());
    b.saved = document.Save(Platform::Utf8ToUtf16(path).c_str()) ? FileBytes(path) : "-";
    XML::RemoveEmptyNodes(document);
    b.cleaned = document.GetXML(xml.Out()) ? Text(xml) : "-";
    return b;
}

class XMLForWritingTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    static void ExpectSame(const char* what, const Script& script)
    {
        SCOPED_TRACE(what);
        XMLDocumentWrapper written = XMLDocumentWrapper::ForWriting();
        ASSERT_TRUE(written.IsValid());
        const Built dom = BuildWith(XMLDocumentWrapper(), script, "for-writing-dom.xml");
        const Built tree = BuildWith(written, script, "for-writing-tree.xml");
        EXPECT_EQ(tree.answers, dom.answers);
        EXPECT_EQ(tree.text, dom.text);
        EXPECT_EQ(tree.saved, dom.saved);
        EXPECT_EQ(tree.cleaned, dom.cleaned);
    }
};

VARIANT Typed(VARTYPE type, double value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    switch (type) {
    case VT_I4:
        v.lVal = static_cast<LONG>(value);
        break;
    case VT_R4:
        v.fltVal = static_cast<float>(value);
        break;
    case VT_R8:
        v.dblVal = value;
        break;
    case VT_BOOL:
        v.boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    default:
        break;
    }
    return v;
}

TEST_F(XMLForWritingTest, AttributesAndTextsAreStoredAndWrittenAsTheDomDoes)
{
    ExpectSame("values", [](XMLDocumentWrapper& d, std::ostringstream& out) {
        XMLNodeWrapper root = d.AppendNode(u"Job");
        XMLNodeWrapper a = root.AppendNode(u"Values");
        out << a.SetAttributeValue(u"int", -42) << a.SetAttributeValue(u"real", 1000000.0)
            << a.SetAttributeValue(u"fraction", 0.1) << a.SetAttributeValue(u"zero", -0.0)
            << a.SetAttributeValue(u"infinite", std::numeric_limits<double>::infinity())
            << a.SetAttributeValue(u"nan", std::nan(""))
            << a.SetAttributeValue(u"escaped", u"a<b>&\"c\" 'd'\t\r\n end")
            << a.SetAttributeValue(u"wide", u"caf\u00e9 \u20ac \U0001F600")
            << a.SetAttributeValue(u"empty", u"") << a.SetAttributeValue(u"i4", Typed(VT_I4, 7))
            << a.SetAttributeValue(u"r4", Typed(VT_R4, 2.5)) << a.SetAttributeValue(u"r8", Typed(VT_R8, 1e21))
            << a.SetAttributeValue(u"bool", Typed(VT_BOOL, 1));
        // Set again: the value changes where it stands.
        out << a.SetAttributeValue(u"int", 43) << a.SetAttributeValue(u"escaped", u"plain");
        // Names that are no names.
        out << a.SetAttributeValue(u"", 1) << a.SetAttributeValue(u"1st", 1)
            << a.SetAttributeValue(u"a b", 1);
        out << "\n" << Answers(a) << "\n";

        XMLNodeWrapper texts = root.AppendNode(u"Texts");
        const char16_t* samples[] = {u"12", u"a < b && c > d", u"caf\u00e9", u"line\r\nbreak", u"tab\tnl\n",
                                     u"",   u"\U0001F600 wide"};
        for (const char16_t* sample : samples) {
            XMLNodeWrapper t = texts.AppendNode(u"t");
            out << t.SetText(sample) << " " << Answers(t) << "\n";
        }
        // A text replaces the children.
        XMLNodeWrapper replaced = texts.AppendNode(u"replaced");
        replaced.AppendNode(u"child").SetAttributeValue(u"x", 1);
        out << replaced.SetText(u"now text") << " " << Answers(replaced) << "\n";
        out << replaced.SetText(u"") << " " << Answers(replaced) << "\n";
    });
}

TEST_F(XMLForWritingTest, StructureQueriesAndCleaningAsTheDom)
{
    ExpectSame("structure", [](XMLDocumentWrapper& d, std::ostringstream& out) {
        out << d.AppendNode(u"bad name").IsValid() << d.AppendNode(u"").IsValid();
        XMLNodeWrapper root = d.AppendNode(u"MultiSource");
        out << d.AppendNode(u"Second").IsValid() << "\n";
        XMLNodeWrapper single = root.AppendNode(u"SingleSource");
        for (const char16_t* name : {u"VideoSources", u"DestinationFormat", u"VideoTransforms"}) {
            single.AppendNode(name);
        }
        root.AppendNode(u"VideoTransforms").SetAttributeValue(u"at", u"root");
        XMLNodeWrapper overlays = root.AppendNode(u"VideoOverlays");
        // An overlay holds a source of its own: the same names deeper down.
        XMLNodeWrapper inner = overlays.AppendNode(u"VideoOverlay").AppendNode(u"SingleSource");
        inner.AppendNode(u"VideoSources").AppendNode(u"ColorSource").SetAttributeValue(u"Color", 5);

        // Built apart, then linked; a node cannot go into its own inside.
        XMLNodeWrapper clip = d.CreateNode(u"VideoSource");
        clip.SetAttributeValue(u"FilePath", u"/media/a.mp4");
        XMLNodeWrapper child = clip.AppendNode(u"AudioTransforms");
        out << Answers(clip) << "\n";
        out << child.AppendChild(clip).IsValid() << "\n";
        XMLNodeWrapper sources = root.GetNode(u"SingleSource").GetNode(u"VideoSources");
        out << sources.AppendChild(clip).IsValid() << " " << Answers(sources) << "\n";
        out << "invalid name: " << d.CreateNode(u"a b").IsValid() << root.AppendNode(u"<x>").IsValid()
            << "\n";

        for (const char16_t* query :
             {u"//MultiSource/SingleSource/VideoSources", u"//SingleSource/VideoSources",
              u"//VideoSources/ColorSource", u"//VideoTransforms", u"//Missing/VideoSources",
              u"//VideoOverlay/SingleSource", u"SingleSource", u"VideoOverlays",
              u"//MultiSource/VideoTransforms"}) {
            XMLNodeWrapper found = root.FindNode(query);
            Com::Bstr xml;
            out << Platform::Utf16ToUtf8(query) << " -> " << (found.GetXML(xml.Out()) ? Text(xml) : "none")
                << "\n";
        }
        Com::Bstr name;
        out << "parent " << (clip.GetParent().GetNodeName(name.Out()) ? Text(name) : "-") << " "
            << clip.HasNodeName(u"VideoSource") << clip.HasNodeName(u"Other") << "\n";
        out << "children of single " << single.GetElementChildren().size() << " named "
            << single.GetChildNamed(u"DestinationFormat").IsValid() << "\n";
    });
}

TEST_F(XMLForWritingTest, CopiesOfDomAndWrittenNodesAreTheSameMarkup)
{
    // What the DOM read from a text: empty elements to clean away, escapes, a comment, a section
    // of character data, a processing instruction and a namespace, kept as the DOM has them.
    const char16_t* loaded =
        u"<AdditionalParam Extra=\"1\"><DVDParam><Params/></DVDParam><Empty><Inner/></Empty>"
        u"<Text>a &amp; b &lt; c \u00e9</Text><Mixed>x<i k=\"&#10;\"/>y</Mixed><!-- note -->"
        u"<Data><![CDATA[raw <data>]]></Data><?job step?><ns:Item xmlns:ns=\"urn:x\" ns:a=\"1\"><ns:Part "
        u"v=\"2\"/></ns:Item>"
        u"</AdditionalParam>";
    ExpectSame("copies", [&](XMLDocumentWrapper& d, std::ostringstream& out) {
        XMLDocumentWrapper source;
        ASSERT_TRUE(source.LoadXML(loaded));
        XMLNodeWrapper root = d.AppendNode(u"Cutlane");
        XMLNodeWrapper destination = root.AppendNode(u"Destination");
        XMLNodeWrapper copy = destination.AppendNode(source.GetRootNode());
        out << Answers(copy) << "\n";
        // The copy takes children of its own.
        XMLNodeWrapper additional = destination.GetNode(u"AdditionalParam");
        out << additional.IsValid() << " "
            << additional.GetNode(u"DVDParam").AppendNode(u"Titleset").SetAttributeValue(u"TitlesetNumber", 0)
            << "\n";

        // A written document's element copied into another written one and into a DOM.
        XMLDocumentWrapper part = XMLDocumentWrapper::ForWriting();
        XMLNodeWrapper partRoot = part.AppendNode(u"MultiSource");
        partRoot.AppendNode(u"SingleSource").AppendNode(u"VideoSource").SetAttributeValue(u"Speed", 1.5);
        partRoot.AppendNode(u"VideoOverlays");
        out << Answers(root.AppendNode(partRoot)) << "\n";
        XMLDocumentWrapper dom;
        out << Answers(dom.AppendNode(u"holder").AppendNode(partRoot)) << "\n";
        // An element copied into itself.
        out << Answers(partRoot.GetNode(u"SingleSource").AppendNode(partRoot)) << "\n";
        out << Answers(root.AppendChild(partRoot)) << "\n";

        // The document element moved under a new one, which then takes its place.
        XMLNodeWrapper wrap = d.CreateNode(u"Wrap");
        wrap.SetAttributeValue(u"Priority", 2);
        out << wrap.AppendChild(d.GetRootNode()).IsValid() << d.GetRootNode().IsValid();
        out << d.AppendChild(wrap).IsValid() << d.AppendChild(d.CreateNode(u"Second")).IsValid()
            << d.AppendChild(source.GetRootNode()).IsValid() << "\n";
    });
}

TEST_F(XMLForWritingTest, ANamespacedCopyIsKeptAsItStands)
{
    // Where the DOM would clean inside a copied namespaced element, the written document keeps
    // the markup as copied.
    XMLDocumentWrapper source;
    ASSERT_TRUE(source.LoadXML(u"<ns:Item xmlns:ns=\"urn:x\"><Empty/></ns:Item>"));
    XMLDocumentWrapper d = XMLDocumentWrapper::ForWriting();
    d.AppendNode(u"Job").AppendNode(source.GetRootNode());
    XML::RemoveEmptyNodes(d);
    Com::Bstr xml;
    ASSERT_TRUE(d.GetXML(xml.Out()));
    EXPECT_EQ(Text(xml), "<Job><ns:Item xmlns:ns=\"urn:x\"><Empty/></ns:Item></Job>\r\n");
}

TEST_F(XMLForWritingTest, ClearingEmptiesTheDocumentAndElementsHeldStayUsable)
{
    XMLDocumentWrapper d = XMLDocumentWrapper::ForWriting();
    XMLNodeWrapper old = d.AppendNode(u"Old");
    old.SetAttributeValue(u"a", 1);
    d.Clear();
    Com::Bstr xml;
    ASSERT_TRUE(d.GetXML(xml.Out()));
    EXPECT_EQ(Text(xml), "");
    EXPECT_FALSE(d.GetRootNode().IsValid());
    EXPECT_TRUE(d.AppendNode(u"New").IsValid());
    ASSERT_TRUE(old.GetXML(xml.Out()));
    EXPECT_EQ(Text(xml), "<Old a=\"1\"/>");
    EXPECT_TRUE(old.AppendNode(u"Child").IsValid());

    // A document with only empty elements is cleaned away whole.
    XMLDocumentWrapper empty = XMLDocumentWrapper::ForWriting();
    empty.AppendNode(u"Root").AppendNode(u"Inner");
    XML::RemoveEmptyNodes(empty);
    EXPECT_FALSE(empty.GetRootNode().IsValid());

    // Copies share the document; what cannot be done to a written one fails.
    XMLDocumentWrapper shared = d;
    EXPECT_TRUE(shared.GetRootNode().HasNodeName(u"New"));
    EXPECT_FALSE(d.LoadXML(u"<a/>"));
    EXPECT_FALSE(d.Load(u"/nonexistent.xml"));
    EXPECT_FALSE(d.Save(u""));
    EXPECT_EQ(d.CreateProcessingInstruction(u"xml", u"version=\"1.0\""), E_FAIL);
    EXPECT_TRUE(d.LoadXML(nullptr));
    EXPECT_FALSE(d.GetRootNode().IsValid());
}

} // namespace
