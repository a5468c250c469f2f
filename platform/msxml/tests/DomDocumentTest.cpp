#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/msxml/MsXml.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/ResourceUse.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The processor time this thread has used, in seconds.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

using Com::ComPtr;

// The DOM server's own answer to whether it may be unloaded.
HRESULT ServerCanUnloadNow()
{
    void* module = dlopen("liborbelle_msxml.so", RTLD_NOW | RTLD_NOLOAD);
    auto canUnload =
        module ? reinterpret_cast<PFN_DllCanUnloadNow>(dlsym(module, "DllCanUnloadNow")) : nullptr;
    const HRESULT hr = canUnload ? canUnload() : E_FAIL;
    if (module) {
        dlclose(module);
    }
    return hr;
}

std::string Utf8(const std::u16string& s)
{
    return Platform::Utf16ToUtf8(s);
}

std::string TempPath(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class DomDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        doc = NewDocument();
        ASSERT_TRUE(doc);
    }
    void TearDown() override
    {
        doc = nullptr;
        CoUninitialize();
    }

    static ComPtr<IXMLDOMDocument> NewDocument()
    {
        ComPtr<IXMLDOMDocument> d;
        HRESULT hr =
            CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, __uuidof(IXMLDOMDocument), d.PutVoid());
        EXPECT_EQ(hr, S_OK);
        return d;
    }

    bool LoadXml(IXMLDOMDocument* d, const std::u16string& text)
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        HRESULT hr = d->loadXML(Com::Bstr(text).Get(), &ok);
        return hr == S_OK && ok == VARIANT_TRUE;
    }

    ComPtr<IXMLDOMNode> Select(IXMLDOMNode* from, const char16_t* query)
    {
        ComPtr<IXMLDOMNode> n;
        from->selectSingleNode(Com::Bstr(query).Get(), n.Put());
        return n;
    }

    static std::string Xml(IXMLDOMNode* n)
    {
        Com::Bstr b;
        n->get_xml(b.Out());
        return Utf8(b.Str());
    }

    static std::string Text(IXMLDOMNode* n)
    {
        Com::Bstr b;
        n->get_text(b.Out());
        return Utf8(b.Str());
    }

    static LONG ChildCount(IXMLDOMNode* n)
    {
        ComPtr<IXMLDOMNodeList> children;
        n->get_childNodes(children.Put());
        LONG length = -1;
        children->get_length(&length);
        return length;
    }

    ComPtr<IXMLDOMDocument> doc;
};

TEST_F(DomDocumentTest, CreatedByClassIdAndProgIds)
{
    for (const char16_t* progId : {u"Msxml2.DOMDocument", u"Microsoft.XMLDOM"}) {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK) << Utf8(progId);
        EXPECT_TRUE(clsid == CLSID_DOMDocument);
    }
    ComPtr<IXMLDOMNode> asNode = doc.As<IXMLDOMNode>();
    ASSERT_TRUE(asNode);
    DOMNodeType type = NODE_INVALID;
    asNode->get_nodeType(&type);
    EXPECT_EQ(type, NODE_DOCUMENT);
}

TEST_F(DomDocumentTest, WhiteSpaceOnlyTextIsDroppedOnLoad)
{
    ASSERT_TRUE(
        LoadXml(doc.Get(), u"<a>\n  <b> x </b>\n  <c>\t</c>\n  <d xml:space=\"preserve\"> </d>\n</a>"));
    ComPtr<IXMLDOMElement> root;
    doc->get_documentElement(root.Put());
    ASSERT_TRUE(root);
    ComPtr<IXMLDOMNode> a = root.As<IXMLDOMNode>();
    EXPECT_EQ(ChildCount(a.Get()), 3);
    EXPECT_EQ(Text(Select(a.Get(), u"b").Get()), " x ");
    EXPECT_EQ(ChildCount(Select(a.Get(), u"c").Get()), 0);
    EXPECT_EQ(ChildCount(Select(a.Get(), u"d").Get()), 1);
}

TEST_F(DomDocumentTest, WhiteSpaceIsDroppedAtEveryDepthAndKeptWherePreserved)
{
    // The white space is dropped as each element ends: the texts of deep and late elements,
    // xml:space inherited and turned back, short and long texts, texts beside entity
    // references, the first text of a document coming late or from character references, and
    // the content of an entity, which keeps its text as declared.
    const char16_t* dtd = u"<!DOCTYPE a [<!ENTITY e '<x> </x>'><!ENTITY t 'v'>]>";
    struct Case
    {
        const char16_t* body;
        const char* xml; // of the document element after the load
    } cases[] = {
        {u"<a> <b> <c>  <d>\t</d> </c> </b> <f> y </f>z<g/>\n</a>",
         "<a><b><c><d/></c></b><f> y </f>z<g/></a>"},
        {u"<a xml:space='preserve'><b> </b><c xml:space='default'> <d> </d></c></a>",
         "<a xml:space=\"preserve\"><b> </b><c xml:space=\"default\"><d/></c></a>"},
        {u"<a> &t; <b>                                                                       </b></a>",
         "<a>&t;<b/></a>"},
        {u"<a>&e; <y>&e;</y></a>", "<a>&e;<y>&e;</y></a>"},
        {u"<a b='  ' c='a long attribute value of more than sixteen bytes'> <![CDATA[ ]]> </a>",
         "<a b=\"  \" c=\"a long attribute value of more than sixteen bytes\"><![CDATA[ ]]></a>"},
        // The first text comes late, after many elements ended, and through character references.
        {u"<a><b><c/></b><d><e/></d><f>&#32;</f><g>&#x9;&#10;</g> <h> </h></a>",
         "<a><b><c/></b><d><e/></d><f/><g/><h/></a>"},
        {u"<a><b/><c/><d>  </d><e> <f/> &amp; </e></a>", "<a><b/><c/><d/><e><f/> &amp; </e></a>"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(LoadXml(doc.Get(), std::u16string(dtd) + c.body)) << Utf8(c.body);
        ComPtr<IXMLDOMElement> root;
        doc->get_documentElement(root.Put());
        ASSERT_TRUE(root);
        ComPtr<IXMLDOMNode> a = root.As<IXMLDOMNode>();
        EXPECT_EQ(Xml(a.Get()), c.xml) << Utf8(c.body);
    }
    // The entity's own element keeps its blank text.
    ASSERT_TRUE(LoadXml(doc.Get(), std::u16string(dtd) + u"<a>[&e;]</a>"));
    ComPtr<IXMLDOMElement> root;
    doc->get_documentElement(root.Put());
    EXPECT_EQ(Text(root.As<IXMLDOMNode>().Get()), "[ ]");
}

TEST_F(DomDocumentTest, SelectionsUseXPath)
{
    // Child steps ("y", "*") are answered by a walk of the children; they must select what the
    // same step written as a path ("./y", "./*") selects: elements in no namespace, in order.
    ASSERT_TRUE(LoadXml(doc.Get(),
                        u"<r xmlns:p='urn:p'><x id='1'><y id='2'/></x><y id='3'/><z id='8'><y id='4'/>"
                        u"</z><p:y id='5'/><y.b id='6'/><!-- y --><y id='7'/></r>"));
    ComPtr<IXMLDOMElement> root;
    doc->get_documentElement(root.Put());
    ComPtr<IXMLDOMNode> r = root.As<IXMLDOMNode>();
    struct Case
    {
        const char16_t* query;
        const char* ids; // ids of the selected nodes in order
    } cases[] = {
        {u"y", "37"},     {u"./y", "37"}, {u"*", "138567"}, {u"./*", "138567"}, {u"y.b", "6"},
        {u"//y", "2347"}, {u"x/y", "2"},  {u"z/y", "4"},    {u"nothing", ""},   {u"//y[@id='4']", "4"},
    };
    for (const Case& c : cases) {
        ComPtr<IXMLDOMNodeList> list;
        ASSERT_EQ(r->selectNodes(Com::Bstr(c.query).Get(), list.Put()), S_OK) << Utf8(c.query);
        std::string ids;
        LONG length = 0;
        list->get_length(&length);
        for (LONG i = 0; i < length; ++i) {
            ComPtr<IXMLDOMNode> n;
            list->get_item(i, n.Put());
            ComPtr<IXMLDOMElement> e = n.As<IXMLDOMElement>();
            Com::Variant v;
            e->getAttribute(Com::Bstr(u"id").Get(), &v);
            ids += Utf8(std::u16string(v.bstrVal, SysStringLen(v.bstrVal)));
        }
        EXPECT_EQ(ids, c.ids) << Utf8(c.query);
    }
    ComPtr<IXMLDOMNodeList> bad;
    EXPECT_TRUE(FAILED(r->selectNodes(Com::Bstr(u"///[").Get(), bad.Put())));
    ComPtr<IXMLDOMNode> first;
    ASSERT_EQ(r->selectSingleNode(Com::Bstr(u"y").Get(), first.Put()), S_OK);
    Com::Variant id;
    first.As<IXMLDOMElement>()->getAttribute(Com::Bstr(u"id").Get(), &id);
    EXPECT_EQ(Utf8(std::u16string(id.bstrVal, SysStringLen(id.bstrVal))), "3");

    // Under a default namespace a plain name selects nothing, as in XPath; "*" selects them all.
    ASSERT_TRUE(LoadXml(doc.Get(), u"<r xmlns='urn:d'><y/><y/></r>"));
    doc->get_documentElement(root.Put());
    for (auto [query, count] : {std::pair{u"y", 0}, std::pair{u"*", 2}}) {
        ComPtr<IXMLDOMNodeList> list;
        ASSERT_EQ(root->selectNodes(Com::Bstr(query).Get(), list.Put()), S_OK);
        LONG length = -1;
        list->get_length(&length);
        EXPECT_EQ(length, count) << Utf8(query);
    }
}

// XPath's id() finds the elements of xml:id values, in a document with no type declaration too, and
// of attributes its declaration makes IDs; an attribute merely named "id" is none.
TEST_F(DomDocumentTest, IdsOfXmlIdAndOfDeclaredAttributesAreFound)
{
    struct Case
    {
        const char16_t* document;
        const char16_t* query;
        const char* found; // the name of the element found, empty for none
    } cases[] = {
        {u"<r><a id='plain'/><b><c xml:id='one'/></b></r>", u"id('one')", "c"},
        {u"<r><a id='plain'/><b><c xml:id='one'/></b></r>", u"id('plain')", ""},
        {u"<!DOCTYPE r [<!ATTLIST b key ID #IMPLIED>]><r><a key='n'/><b key='k'/></r>", u"id('k')", "b"},
        {u"<!DOCTYPE r [<!ATTLIST b key ID #IMPLIED>]><r><a key='n'/><b key='k'/></r>", u"id('n')", ""},
        {u"<!DOCTYPE r><r><a xml:id='x'/></r>", u"id('x')", "a"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(LoadXml(doc.Get(), c.document)) << Utf8(c.document);
        ComPtr<IXMLDOMNode> n = Select(doc.Get(), c.query);
        Com::Bstr name;
        if (n) {
            n->get_nodeName(name.Out());
        }
        EXPECT_EQ(Utf8(name.Str()), c.found) << Utf8(c.document) << " " << Utf8(c.query);
    }
}

TEST_F(DomDocumentTest, NamesWithPrefix)
{
    ASSERT_TRUE(LoadXml(doc.Get(), u"<p:root xmlns:p='urn:p'><p:item p:kind='k'/></p:root>"));
    ComPtr<IXMLDOMElement> root;
    doc->get_documentElement(root.Put());
    Com::Bstr b;
    root->get_nodeName(b.Out());
    EXPECT_EQ(b.Str(), u"p:root");
    root->get_baseName(b.Out());
    EXPECT_EQ(b.Str(), u"root");
    root->get_namespaceURI(b.Out());
    EXPECT_EQ(b.Str(), u"urn:p");
}

TEST_F(DomDocumentTest, RemovedNodeStaysUsableAfterItsDocumentIsGone)
{
    ASSERT_TRUE(LoadXml(doc.Get(), u"<r><a k='v'><b>text</b></a><c/></r>"));
    ComPtr<IXMLDOMElement> root;
    doc->get_documentElement(root.Put());
    ComPtr<IXMLDOMNode> a = Select(root.Get(), u"a");
    ComPtr<IXMLDOMNode> b = Select(a.Get(), u"b");
    ComPtr<IXMLDOMNode> removed;
    ASSERT_EQ(root->removeChild(a.Get(), removed.Put()), S_OK);
    EXPECT_EQ(removed.Get(), a.Get());
    EXPECT_EQ(Xml(root.Get()), "<r><c/></r>");
    // Only a descendant is held now; the removed tree must survive through it.
    a = nullptr;
    removed = nullptr;
    root = nullptr;
    doc = nullptr;
    EXPECT_EQ(Text(b.Get()), "text");
    ComPtr<IXMLDOMNode> parent;
    b->get_parentNode(parent.Put());
    ASSERT_TRUE(parent);
    EXPECT_EQ(Xml(parent.Get()), "<a k=\"v\"><b>text</b></a>");
    // The nodes alone keep the server from unloading, until they go too.
    EXPECT_EQ(ServerCanUnloadNow(), S_FALSE);
    parent = nullptr;
    b = nullptr;
    EXPECT_EQ(ServerCanUnloadNow(), S_OK);
}

TEST_F(DomDocumentTest, CloneIsDeepAndIndependent)
{
    ASSERT_TRUE(LoadXml(doc.Get(), u"<r><a k='1'><b/></a></r>"));
    ComPtr<IXMLDOMElement> root;
    doc->get_documentElement(root.Put());
    ComPtr<IXMLDOMNode> a = Select(root.Get(), u"a");
    ComPtr<IXMLDOMNode> copy;
    ASSERT_EQ(a->cloneNode(VARIANT_TRUE, copy.Put()), S_OK);
    ComPtr<IXMLDOMNode> shallow;
    ASSERT_EQ(a->cloneNode(VARIANT_FALSE, shallow.Put()), S_OK);
    a.As<IXMLDOMElement>()->setAttribute(Com::Bstr(u"k").Get(), Com::Variant::FromText(u"2"));
    EXPECT_EQ(Xml(copy.Get()), "<a k=\"1\"><b/></a>");
    EXPECT_EQ(Xml(shallow.Get()), "<a k=\"1\"/>");
    ComPtr<IXMLDOMNode> parent;
    EXPECT_EQ(copy->get_parentNode(parent.Put()), S_FALSE);
    ComPtr<IXMLDOMNode> appended;
    ASSERT_EQ(root->appendChild(copy.Get(), appended.Put()), S_OK);
    EXPECT_EQ(Xml(root.Get()), "<r><a k=\"2\"><b/></a><a k=\"1\"><b/></a></r>");
}

TEST_F(DomDocumentTest, NodesMoveBetweenDocuments)
{
    ComPtr<IXMLDOMDocument> other = NewDocument();
    ASSERT_TRUE(LoadXml(other.Get(), u"<o><moved x='1'><leaf/></moved></o>"));
    ASSERT_TRUE(LoadXml(doc.Get(), u"<r/>"));
    ComPtr<IXMLDOMElement> otherRoot;
    other->get_documentElement(otherRoot.Put());
    ComPtr<IXMLDOMNode> moved = Select(otherRoot.Get(), u"moved");
    ComPtr<IXMLDOMNode> leaf = Select(moved.Get(), u"leaf");
    otherRoot = nullptr;
    other = nullptr; // the source document goes away while its nodes are still held
    ComPtr<IXMLDOMElement> root;
    doc->get_documentElement(root.Put());
    ComPtr<IXMLDOMNode> out;
    ASSERT_EQ(root->appendChild(moved.Get(), out.Put()), S_OK);
    EXPECT_EQ(Xml(root.Get()), "<r><moved x=\"1\"><leaf/></moved></r>");
    ComPtr<IXMLDOMDocument> owner;
    leaf->get_ownerDocument(owner.Put());
    EXPECT_EQ(owner.Get(), doc.Get());
}

TEST_F(DomDocumentTest, EntityReferencesMoveBetweenDocuments)
{
    // The names of entity references live in the parsed document's dictionary; a copy moved to
    // another document must not take them along (freeing them there was a bad free).
    ComPtr<IXMLDOMDocument> source = NewDocument();
    ASSERT_TRUE(LoadXml(source.Get(), u"<!DOCTYPE r [<!ENTITY e \"ent\">]><r a='x&e;y'>&e;<k>&e;</k></r>"));
    ComPtr<IXMLDOMElement> sourceRoot;
    source->get_documentElement(sourceRoot.Put());
    ComPtr<IXMLDOMNode> copy;
    ASSERT_EQ(sourceRoot->cloneNode(VARIANT_TRUE, copy.Put()), S_OK);
    ComPtr<IXMLDOMElement> holder;
    doc->createElement(Com::Bstr(u"holder").Get(), holder.Put());
    ComPtr<IXMLDOMNode> out;
    ASSERT_EQ(doc->appendChild(holder.Get(), out.Put()), S_OK);
    ASSERT_EQ(holder->appendChild(copy.Get(), out.Put()), S_OK);
    ComPtr<IXMLDOMNode> original = Select(sourceRoot.Get(), u"k");
    ASSERT_EQ(holder->appendChild(original.Get(), out.Put()), S_OK) << "moved, not copied";
    sourceRoot = nullptr;
    source = nullptr;
    EXPECT_EQ(Xml(holder.Get()), "<holder><r a=\"x&e;y\">&e;<k>&e;</k></r><k>&e;</k></holder>");
    copy = nullptr;
    original = nullptr;
    out = nullptr;
    holder = nullptr;
    doc = nullptr;
}

TEST_F(DomDocumentTest, StructureRulesAreEnforced)
{
    ASSERT_TRUE(LoadXml(doc.Get(), u"<r><a><b/></a></r>"));
    ComPtr<IXMLDOMElement> root;
    doc->get_documentElement(root.Put());
    ComPtr<IXMLDOMNode> a = Select(root.Get(), u"a");
    ComPtr<IXMLDOMNode> b = Select(a.Get(), u"b");
    ComPtr<IXMLDOMNode> out;
    EXPECT_TRUE(FAILED(b->appendChild(a.Get(), out.Put()))) << "a node cannot go inside its own subtree";
    ComPtr<IXMLDOMElement> second;
    doc->createElement(Com::Bstr(u"second").Get(), second.Put());
    EXPECT_TRUE(FAILED(doc->appendChild(second.Get(), out.Put()))) << "one root element";
    EXPECT_TRUE(FAILED(root->removeChild(b.Get(), out.Put()))) << "not a child of root";
    ComPtr<IXMLDOMNode> node;
    VARIANT type;
    VariantInit(&type);
    type.vt = VT_I4;
    type.lVal = NODE_ELEMENT;
    EXPECT_TRUE(FAILED(doc->createNode(type, Com::Bstr(u"bad name").Get(), nullptr, node.Put())));
    EXPECT_TRUE(FAILED(doc->createNode(type, Com::Bstr(u"").Get(), nullptr, node.Put())));
    EXPECT_EQ(Xml(root.Get()), "<r><a><b/></a></r>");
}

TEST_F(DomDocumentTest, DoublesBecomeTextThatReadsBack)
{
    ASSERT_TRUE(LoadXml(doc.Get(), u"<r/>"));
    ComPtr<IXMLDOMElement> root;
    doc->get_documentElement(root.Put());
    const double values[] = {0.1,    1.0 / 3.0, -2.5, 1234567.891, 1e-7, 5e-324, 1.7976931348623157e308,
                             40000.0};
    for (double value : values) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = value;
        ASSERT_EQ(root->setAttribute(Com::Bstr(u"d").Get(), v), S_OK);
        Com::Variant read;
        ASSERT_EQ(root->getAttribute(Com::Bstr(u"d").Get(), &read), S_OK);
        std::string text = Utf8(std::u16string(read.bstrVal, SysStringLen(read.bstrVal)));
        EXPECT_EQ(text.find(','), std::string::npos) << text;
        EXPECT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
    }
    VARIANT i;
    VariantInit(&i);
    i.vt = VT_I4;
    i.lVal = -42;
    root->setAttribute(Com::Bstr(u"i").Get(), i);
    VARIANT missing;
    VariantInit(&missing);
    EXPECT_EQ(root->getAttribute(Com::Bstr(u"none").Get(), &missing), S_FALSE);
    EXPECT_EQ(missing.vt, VT_NULL);
    EXPECT_NE(Xml(root.Get()).find("i=\"-42\""), std::string::npos);
}

TEST_F(DomDocumentTest, ParseErrorsFailAndLeaveAnEmptyDocument)
{
    ASSERT_TRUE(LoadXml(doc.Get(), u"<r/>"));
    for (const char16_t* bad : {u"", u"<a>", u"<a></b>", u"text", u"<a x='1' x='2'/>"}) {
        VARIANT_BOOL ok = VARIANT_TRUE;
        EXPECT_EQ(doc->loadXML(Com::Bstr(bad).Get(), &ok), S_FALSE) << Utf8(bad);
        EXPECT_EQ(ok, VARIANT_FALSE);
        ComPtr<IXMLDOMElement> root;
        EXPECT_EQ(doc->get_documentElement(root.Put()), S_FALSE);
        ComPtr<IXMLDOMParseError> error;
        ASSERT_EQ(doc->get_parseError(error.Put()), S_OK);
        LONG code = 0;
        error->get_errorCode(&code);
        EXPECT_NE(code, 0);
        Com::Bstr reason;
        error->get_reason(reason.Out());
        EXPECT_FALSE(reason.Empty());
    }
}

// The parse error of the document's last load: its reason, empty when the load succeeded.
std::string ParseErrorReason(IXMLDOMDocument* d)
{
    ComPtr<IXMLDOMParseError> error;
    if (d->get_parseError(error.Put()) != S_OK || !error) {
        return "no parse error object";
    }
    LONG code = 0;
    error->get_errorCode(&code);
    Com::Bstr reason;
    error->get_reason(reason.Out());
    return code == 0 ? std::string() : Utf8(reason.Str());
}

// A document declaring the entity e of `size` characters and naming it in `count` attributes,
// ten to an element.
std::string EntityInAttributes(size_t size, size_t count)
{
    std::string text = "<!DOCTYPE r [<!ENTITY e \"" + std::string(size, 'x') + "\">]>\n<r>";
    for (size_t i = 0; i < count; i += 10) {
        text += "<k";
        for (size_t a = i; a < i + 10 && a < count; ++a) {
            text += " a" + std::to_string(a - i) + "='&e;'";
        }
        text += "/>";
    }
    return text + "</r>";
}

constexpr const char* kExpansionRefused = "The entity references of the document expand to more than";

TEST_F(DomDocumentTest, InternalEntitiesExpandUpToALimitOfTheWholeDocument)
{
    // Ordinary entities read as their replacement text, in elements and attributes, nested too.
    ASSERT_TRUE(LoadXml(doc.Get(), u"<!DOCTYPE r [<!ENTITY e \"ent\"><!ENTITY two \"&e;+&e;\">]>"
                                   u"<r a='x&e;y' b='&two;'>&e;<k>&two;</k></r>"));
    ComPtr<IXMLDOMElement> root;
    doc->get_documentElement(root.Put());
    ASSERT_TRUE(root);
    EXPECT_EQ(Text(root.Get()), "entent+ent");
    for (auto [name, expected] : {std::pair{u"a", u"xenty"}, std::pair{u"b", u"ent+ent"}}) {
        Com::Variant v;
        ASSERT_EQ(root->getAttribute(Com::Bstr(name).Get(), &v), S_OK);
        EXPECT_EQ(std::u16string(v.bstrVal), expected);
    }

    // What the references of a whole document add is bounded: 1 MiB for a small document (4
    // times the size of a larger one). Up to the limit every reference reads in full; one
    // reference more, in an attribute as in an element's text, and the load is refused with
    // a parse error that names the limit.
    std::string refs;
    for (int i = 0; i < 10000; ++i) {
        refs += "&e;";
    }
    struct Case
    {
        const char* name;
        std::string document;
        bool loads;
    };
    const Case cases[] = {
        {"1,024 attributes naming 1,024 characters: 1 MiB", EntityInAttributes(1024, 1024), true},
        {"one attribute more", EntityInAttributes(1024, 1025), false},
        {"1 MiB less one character, then one text naming it again",
         "<!DOCTYPE r [<!ENTITY e \"" + std::string(1024, 'x') + "\"><!ENTITY f \"" + std::string(1023, 'x') +
             "\">]><r a='" + refs.substr(0, 3 * 1023) + "&f;'>&e;</r>",
         false},
        {"an entity of 5,000 characters named 10,000 times in one attribute and one element",
         "<!DOCTYPE r [<!ENTITY e \"" + std::string(5000, 'x') + "\">]><r a='" + refs + "'><k>" + refs +
             "</k></r>",
         false},
    };
    for (const Case& c : cases) {
        // Processor time of this thread, not the wall clock: the other processes of a busy
        // machine do not count against it, an expansion of millions of characters does.
        const double start = ThreadSeconds();
        EXPECT_EQ(LoadXml(doc.Get(), Platform::Utf8ToUtf16(c.document)), c.loads) << c.name;
        EXPECT_LT(ThreadSeconds() - start, 1.0) << c.name;
        if (!c.loads) {
            EXPECT_EQ(ParseErrorReason(doc.Get()),
                      std::string(kExpansionRefused) +
                          " 1048576 characters (4 times the size of the document, "
                          "at least 1 MiB).")
                << c.name;
            continue;
        }
        EXPECT_EQ(ParseErrorReason(doc.Get()), "") << c.name;
        doc->get_documentElement(root.Put());
        ASSERT_TRUE(root) << c.name;
        ComPtr<IXMLDOMNode> first = Select(root.Get(), u"k");
        ASSERT_TRUE(first) << c.name;
        ComPtr<IXMLDOMElement> element = first.As<IXMLDOMElement>();
        Com::Variant v;
        ASSERT_EQ(element->getAttribute(Com::Bstr(u"a9").Get(), &v), S_OK) << c.name;
        EXPECT_EQ(SysStringLen(v.bstrVal), 1024u) << c.name;
    }
}

TEST_F(DomDocumentTest, ChildReadsAFileOfOneEntityInManyAttributes)
{
    const char* path = std::getenv("ORBELLE_ENTITY_FILE");
    if (!path) {
        GTEST_SKIP() << "run by ALargeFileOfOneEntityInManyAttributesIsRefusedCheaply";
    }
    // A runaway fails here rather than taking the machine's memory.
    ASSERT_TRUE(TestSupport::LimitAddressSpace(size_t{2} << 30));
    const double start = TestSupport::ProcessCpuSeconds();
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr = doc->load(Com::Variant::FromText(Platform::Utf8ToUtf16(path)), &ok);
    // A reader of the document (a menu's attribute list, a project) reads every attribute.
    size_t characters = 0;
    ComPtr<IXMLDOMElement> root;
    if (hr == S_OK && doc->get_documentElement(root.Put()) == S_OK && root) {
        ComPtr<IXMLDOMNodeList> elements;
        root->get_childNodes(elements.Put());
        LONG count = 0;
        elements->get_length(&count);
        for (LONG i = 0; i < count; ++i) {
            ComPtr<IXMLDOMNode> k;
            elements->get_item(i, k.Put());
            ComPtr<IXMLDOMElement> element = k.As<IXMLDOMElement>();
            for (int a = 0; element && a < 10; ++a) {
                Com::Variant v;
                if (element->getAttribute(Com::Bstr(Platform::Utf8ToUtf16("a" + std::to_string(a))).Get(),
                                          &v) == S_OK) {
                    characters += SysStringLen(v.bstrVal);
                }
            }
        }
    }
    const double seconds = TestSupport::ProcessCpuSeconds() - start;
    EXPECT_EQ(hr, S_FALSE) << characters << " characters read";
    EXPECT_EQ(ParseErrorReason(doc.Get()).rfind(kExpansionRefused, 0), 0u) << ParseErrorReason(doc.Get());
    EXPECT_LT(seconds, 1.0);
    EXPECT_LT(TestSupport::PeakResidentBytes(), size_t{256} << 20);
}

TEST_F(DomDocumentTest, ALargeFileOfOneEntityInManyAttributesIsRefusedCheaply)
{
    // 1 MB: an entity of 10,000 characters named in 110,000 attributes would read as 1.1 billion
    // characters. The child loads it and reads every attribute, within a second of processor
    // time and 256 MB.
    TestSupport::ScratchFolder scratch("entity-attributes");
    const std::string path = scratch.File("attributes.xml");
    std::ofstream(path, std::ios::binary) << EntityInAttributes(10000, 110000);
    ASSERT_GT(std::filesystem::file_size(path), 1000000u);
    const pid_t child = TestSupport::StartSelf("DomDocumentTest.ChildReadsAFileOfOneEntityInManyAttributes",
                                               {"ORBELLE_ENTITY_FILE=" + path});
    ASSERT_GT(child, 0);
    EXPECT_EQ(TestSupport::WaitChild(child, 300), 0);
}

TEST_F(DomDocumentTest, ExternalEntitiesAreNeverRead)
{
    std::string secret = TempPath("msxml-secret.txt");
    {
        std::ofstream(secret) << "SECRET-CONTENT";
    }
    std::u16string text =
        Platform::Utf8ToUtf16("<!DOCTYPE r [<!ENTITY ext SYSTEM \"file://" + secret +
                              "\"><!ENTITY % pe SYSTEM \"file://" + secret + "\"> %pe;]><r>&ext;<k/></r>");
    ASSERT_TRUE(LoadXml(doc.Get(), text));
    ComPtr<IXMLDOMElement> root;
    doc->get_documentElement(root.Put());
    ASSERT_TRUE(root);
    EXPECT_EQ(Text(root.Get()).find("SECRET"), std::string::npos);
    EXPECT_EQ(Xml(doc.As<IXMLDOMNode>().Get()).find("SECRET-CONTENT"), std::string::npos);
    EXPECT_TRUE(Select(root.Get(), u"k"));

    // A DTD on the network or on disk is not fetched either, and a URL source is refused.
    EXPECT_TRUE(LoadXml(doc.Get(), u"<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/x.dtd\"><r/>"));
    VARIANT_BOOL ok = VARIANT_TRUE;
    EXPECT_EQ(doc->load(Com::Variant::FromText(u"http://127.0.0.1:9/doc.xml"), &ok), S_FALSE);
    EXPECT_EQ(ok, VARIANT_FALSE);
    std::remove(secret.c_str());
}

TEST_F(DomDocumentTest, SaveWritesUtf8WithDeclarationToTheLoadedLocation)
{
    std::string path = TempPath("msxml-save.xml");
    {
        std::ofstream(path)
            << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r a=\"\xe9\">\n  <k/>\n</r>\n";
    }
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(doc->load(Com::Variant::FromText(Platform::Utf8ToUtf16(path)), &ok), S_OK);
    ASSERT_EQ(ok, VARIANT_TRUE);
    Com::Bstr url;
    doc->get_url(url.Out());
    EXPECT_EQ(Utf8(url.Str()), path);
    ComPtr<IXMLDOMElement> root;
    doc->get_documentElement(root.Put());
    root->setAttribute(Com::Bstr(u"b").Get(), Com::Variant::FromText(u"\u00fc<&>\""));
    ASSERT_EQ(doc->save(Com::Variant::FromText(u"")), S_OK);
    EXPECT_EQ(ReadFile(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r a=\"\xc3\xa9\" "
                              "b=\"\xc3\xbc&lt;&amp;&gt;&quot;\"><k/></r>\r\n");
    std::remove(path.c_str());

    // A new document has no location to save to.
    ComPtr<IXMLDOMDocument> fresh = NewDocument();
    EXPECT_TRUE(FAILED(fresh->save(Com::Variant::FromText(u""))));
}

TEST_F(DomDocumentTest, XmlTextOfDocumentAndDeclaration)
{
    ComPtr<IXMLDOMProcessingInstruction> pi;
    ASSERT_EQ(doc->createProcessingInstruction(
                  Com::Bstr(u"xml").Get(), Com::Bstr(u"version=\"1.0\" encoding=\"UTF-8\"").Get(), pi.Put()),
              S_OK);
    ComPtr<IXMLDOMNode> out;
    ASSERT_EQ(doc->appendChild(pi.Get(), out.Put()), S_OK);
    ComPtr<IXMLDOMElement> root;
    doc->createElement(Com::Bstr(u"Root").Get(), root.Put());
    doc->appendChild(root.Get(), out.Put());
    EXPECT_EQ(Xml(doc.As<IXMLDOMNode>().Get()), "<?xml version=\"1.0\"?>\r\n<Root/>\r\n");
}

TEST_F(DomDocumentTest, ManyEditsKeepTheTreeConsistent)
{
    ASSERT_TRUE(LoadXml(doc.Get(), u"<r/>"));
    ComPtr<IXMLDOMElement> root;
    doc->get_documentElement(root.Put());
    for (int round = 0; round < 200; ++round) {
        ComPtr<IXMLDOMElement> e;
        doc->createElement(Com::Bstr(u"e").Get(), e.Put());
        ComPtr<IXMLDOMText> t;
        doc->createTextNode(Com::Bstr(u"t").Get(), t.Put());
        ComPtr<IXMLDOMNode> out;
        e->appendChild(t.Get(), out.Put());
        root->appendChild(e.Get(), out.Put());
        if (round % 3 == 0) {
            ComPtr<IXMLDOMNode> first;
            root->get_firstChild(first.Put());
            ComPtr<IXMLDOMNode> gone;
            root->removeChild(first.Get(), gone.Put());
            if (round % 2 == 0) {
                e->appendChild(gone.Get(), out.Put()); // nest the removed one again
            }
        }
        if (round % 5 == 0) {
            e->put_text(Com::Bstr(u"replaced").Get());
        }
    }
    ComPtr<IXMLDOMNodeList> all;
    doc->getElementsByTagName(Com::Bstr(u"e").Get(), all.Put());
    LONG count = 0;
    all->get_length(&count);
    EXPECT_GT(count, 0);
    ComPtr<IXMLDOMDocument> reread = NewDocument();
    std::string text = Xml(root.Get());
    EXPECT_TRUE(LoadXml(reread.Get(), Platform::Utf8ToUtf16(text)));
    ComPtr<IXMLDOMElement> rereadRoot;
    reread->get_documentElement(rereadRoot.Put());
    EXPECT_EQ(Xml(rereadRoot.Get()), text);
}

} // namespace
