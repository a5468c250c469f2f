// The direct child walks against the COM walk they stand in for (the first child through
// childNodes, then nextSibling, each node tested by its nodeName or nodeType): for every node
// and name, both find the same nodes, as the same objects.

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/msxml/AttributeText.h"
#include "platform/msxml/MsXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Com::ComPtr;

// The reference walk: the list supplies the first child and the sibling links supply the rest. If
// the list can't be had the result is empty, just as for a node with no children. The vector holds
// references, so raw pointers taken from it stay valid while it lives.
std::vector<ComPtr<IXMLDOMNode>> ComChildren(IXMLDOMNode* parent)
{
    std::vector<ComPtr<IXMLDOMNode>> children;
    ComPtr<IXMLDOMNodeList> list;
    if (FAILED(parent->get_childNodes(list.Put())) || !list) {
        return children;
    }
    ComPtr<IXMLDOMNode> child;
    list->get_item(0, child.Put());
    while (child) {
        children.push_back(child);
        // A fresh pointer per step: after the last sibling it stays null, which ends the loop.
        ComPtr<IXMLDOMNode> next;
        child->get_nextSibling(next.Put());
        child = next;
    }
    return children;
}

class DomChildWalkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        // A fatal failure in SetUp keeps the test body from running, so the tests use the document
        // without checking it.
        ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, __uuidof(IXMLDOMDocument),
                                   doc.PutVoid()),
                  S_OK);
    }
    void TearDown() override
    {
        // The document must be released while COM is still initialized; left to the fixture's
        // destructor, the release would come after CoUninitialize.
        doc = nullptr;
        CoUninitialize();
    }

    // Every node of the document: elements, attributes, text, comments, CDATA, processing
    // instructions, entity references and the document itself.
    std::vector<ComPtr<IXMLDOMNode>> AllNodes()
    {
        std::vector<ComPtr<IXMLDOMNode>> nodes;
        // Added by hand because the queries below select children and attributes, and the document
        // node is neither.
        nodes.push_back(ComPtr<IXMLDOMNode>(doc.Get()));
        for (const char16_t* query : {u"//node()", u"//@*"}) {
            ComPtr<IXMLDOMNodeList> list;
            doc->selectNodes(Com::Bstr(query).Get(), list.Put());
            for (ComPtr<IXMLDOMNode> item; list && list->nextNode(item.Put()) == S_OK && item;) {
                nodes.push_back(item);
            }
        }
        return nodes;
    }

    void Load(const char16_t* text)
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        // Must precede loadXML, since it governs parsing: otherwise the lone space after the
        // root's start tag would be dropped instead of becoming a text child.
        doc->put_preserveWhiteSpace(VARIANT_TRUE);
        ASSERT_EQ(doc->loadXML(Com::Bstr(text).Get(), &ok), S_OK);
        ASSERT_EQ(ok, VARIANT_TRUE);
    }

    ComPtr<IXMLDOMDocument> doc;
};

// The order of the siblings matters. A processing instruction's nodeName is its target, so the
// root's first child named "Object" is <?Object y?>, not the element with n="1"; the comment
// holding that word is named "#comment" and doesn't match.
const char16_t* const kDocument =
    u"<!DOCTYPE r [<!ENTITY e \"ent\">]><?pi x?>"
    u"<p:r xmlns:p=\"urn:p\" a=\"1\"> <caf\u00e9/><!--Object-->t<![CDATA[d]]><?Object y?>"
    u"<Object n=\"1\"/><p:Object/><Object n=\"2\"><Source/>&e;<Source k=\"2\"/></Object>"
    u"<d xmlns=\"urn:d\"><Object/></d><Objects/></p:r>";

TEST_F(DomChildWalkTest, FirstChildNamedFindsWhatTheComWalkFinds)
{
    Load(kDocument);
    // Near misses sit beside real names: "Objec" and "Objects" expose prefix matching, and "n" is
    // an attribute, so no child bears it. "r" is the DOCTYPE's name, while the document element is
    // "p:r".
    const std::u16string names[] = {u"Object",  u"p:Object", u"Objec",
                                    u"Objects", u"Source",   u"caf\u00e9",
                                    u"#text",   u"#comment", u"#cdata-section",
                                    u"pi",      u"p:r",      u"r",
                                    u"d",       u"e",        u"",
                                    u"n",       u"p:"};
    std::vector<ComPtr<IXMLDOMNode>> nodes = AllNodes();
    // Guards against passing with little compared, as a failed query in AllNodes merely adds no
    // nodes.
    ASSERT_GE(nodes.size(), 20u);
    for (const ComPtr<IXMLDOMNode>& node : nodes) {
        Com::Bstr b;
        node->get_nodeName(b.Out());
        const std::u16string parentName = b.Str();
        std::vector<ComPtr<IXMLDOMNode>> children = ComChildren(node.Get());
        for (const std::u16string& name : names) {
            SCOPED_TRACE(std::string(parentName.begin(), parentName.end()) + " / " +
                         std::string(name.begin(), name.end()));
            // Borrowed from the children vector, which outlives the comparison; it stays null when
            // no child matches.
            IXMLDOMNode* expected = nullptr;
            for (const ComPtr<IXMLDOMNode>& child : children) {
                Com::Bstr n;
                child->get_nodeName(n.Out());
                if (n.View() == name) {
                    expected = child.Get();
                    break;
                }
            }
            ComPtr<IXMLDOMNode> found;
            EXPECT_EQ(MsXml::FirstChildNamed(node.Get(), name, found.Put()), expected ? S_OK : S_FALSE);
            // Compares raw interface pointers, so an equal node behind a different pointer fails;
            // without a match, the output must be null.
            EXPECT_EQ(found.Get(), expected);
        }
    }
    ComPtr<IXMLDOMNode> none;
    EXPECT_EQ(MsXml::FirstChildNamed(nullptr, u"a", none.Put()), E_NOINTERFACE);
    EXPECT_EQ(MsXml::FirstChildNamed(doc.Get(), u"a", nullptr), E_POINTER);
}

TEST_F(DomChildWalkTest, ElementChildrenAreTheElementsOfTheComWalk)
{
    Load(kDocument);
    for (const ComPtr<IXMLDOMNode>& node : AllNodes()) {
        std::vector<IXMLDOMNode*> expected;
        for (const ComPtr<IXMLDOMNode>& child : ComChildren(node.Get())) {
            // Starts as a non-element type, so a failed get_nodeType can't count the child as an
            // element.
            DOMNodeType type = NODE_INVALID;
            child->get_nodeType(&type);
            if (type == NODE_ELEMENT) {
                // Stays valid after the inner walk's vector is gone, because the AllNodes vector
                // holds the elements for the whole outer loop.
                expected.push_back(child.Get());
            }
        }
        std::vector<IXMLDOMNode*> direct;
        // Having no element children is still S_OK with an empty vector, unlike FirstChildNamed,
        // which reports S_FALSE when nothing matches.
        EXPECT_EQ(MsXml::ElementChildren(node.Get(), &direct), S_OK);
        EXPECT_EQ(direct, expected);
        for (IXMLDOMNode* child : direct) {
            // ElementChildren hands over one reference per raw pointer, which the caller must
            // release.
            child->Release();
        }
    }
    std::vector<IXMLDOMNode*> none;
    EXPECT_EQ(MsXml::ElementChildren(nullptr, &none), E_NOINTERFACE);
    EXPECT_EQ(MsXml::ElementChildren(doc.Get(), nullptr), E_POINTER);
}

} // namespace
