// The direct attribute calls against the COM calls they stand in for: for every name and value,
// on elements and on other nodes, both give the same answer and leave the same document text.

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/msxml/AttributeText.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using Com::ComPtr;

// The static helpers give the COM side of each comparison, so the tests hold few fixed answers:
// whatever the COM call returns is what the direct call has to return.
class DomAttributeTextTest : public ::testing::Test
{
protected:
    // S_FALSE, the answer when COM is already initialized on this thread, passes as well; it too
    // has to be matched by a CoUninitialize.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    // The locals of the test body are destroyed before this runs, so the interface pointers they
    // hold are gone before COM is shut down.
    void TearDown() override { CoUninitialize(); }

    // A document loaded from text, and the node the query selects in it.
    struct Loaded
    {
        // Kept beside the node so that a test can write out the whole document after a change made
        // through the node.
        ComPtr<IXMLDOMDocument> doc;
        ComPtr<IXMLDOMNode> node;
    };
    // The checks are EXPECT because gtest's fatal assertions compile only in functions that return
    // void. A query without a match is therefore recorded as a failure, and the empty node still
    // goes back to the caller.
    static Loaded Load(const std::u16string& text, const char16_t* query)
    {
        Loaded loaded;
        EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, __uuidof(IXMLDOMDocument),
                                   loaded.doc.PutVoid()),
                  S_OK);
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(loaded.doc->loadXML(Com::Bstr(text).Get(), &ok), S_OK);
        loaded.doc->selectSingleNode(Com::Bstr(query).Get(), loaded.node.Put());
        EXPECT_TRUE(loaded.node);
        return loaded;
    }

    // Gives the markup of the whole document, not of the changed node, so that a write landing in
    // the wrong place shows up in a comparison too.
    static std::u16string Xml(IXMLDOMDocument* doc)
    {
        Com::Bstr b;
        doc->get_xml(b.Out());
        return b.Str();
    }

    // The COM way: setAttribute with a string variant on the element interface; E_NOINTERFACE
    // when the node is no element.
    static HRESULT ComSet(IXMLDOMNode* node, const std::u16string& name, const std::u16string& value)
    {
        ComPtr<IXMLDOMElement> element;
        if (FAILED(node->QueryInterface(__uuidof(IXMLDOMElement), element.PutVoid()))) {
            // The result of QueryInterface itself is dropped: E_FAIL is what the direct calls have
            // to answer for a node that is no element, and the tests compare the two codes.
            return E_FAIL;
        }
        return element->setAttribute(Com::Bstr(name).Get(), Com::Variant::FromText(value));
    }

    // The output is emptied first and filled only from a string variant, so every other outcome
    // leaves empty text next to the HRESULT.
    static HRESULT ComGet(IXMLDOMNode* node, const std::u16string& name, std::u16string* value)
    {
        value->clear();
        ComPtr<IXMLDOMElement> element;
        if (FAILED(node->QueryInterface(__uuidof(IXMLDOMElement), element.PutVoid()))) {
            return E_FAIL;
        }
        Com::Variant v;
        HRESULT hr = element->getAttribute(Com::Bstr(name).Get(), &v);
        // SysStringLen is 0 for a null BSTR, so an empty value held as a null pointer reads as
        // empty text; the stored length also keeps any NUL inside the value.
        if (v.vt == VT_BSTR) {
            *value = std::u16string(v.bstrVal, SysStringLen(v.bstrVal));
        }
        return hr;
    }
};

const char16_t* const kDocument = u"<!DOCTYPE r [<!ENTITY e \"ent&#233;\">]>"
                                  u"<r xmlns:p=\"urn:p\" a=\"1\" p:b=\"x&amp;y\" c=\"&e;!\">"
                                  u"<!--note--><k>text</k></r>";

// Each pairing of node and case starts from freshly loaded copies, so no write sees the effect of
// an earlier one. Comparing the documents as well as the results also catches a refused call that
// still changed something.
TEST_F(DomAttributeTextTest, WritesLeaveTheSameDocumentAsSetAttribute)
{
    struct Case
    {
        std::u16string name;
        std::u16string value;
    };
    // No expected result is stored with a case, since ComSet supplies it; a new case needs only a
    // name and a value.
    const std::vector<Case> cases = {
        {u"a", u"2"},                    // replaces an attribute
        {u"new", u"0.000125"},           // appends one
        {u"p:b", u"<&>\"'\t\n"},         // a prefixed one, text that must be escaped
        {u"c", u"caf\u00e9 \U0001F3AC"}, // replaces one made of an entity; non-ASCII text
        {u"lone", u"a\xD800z"},          // an unpaired surrogate
        {u"empty", u""},
        {u"", u"v"},     // no name
        {u"1bad", u"v"}, // not a name
        {u"a b", u"v"},
        {u"q:", u"v"},
    };
    // The last two queries select a comment and a text. ComSet gives up on these before it changes
    // anything, so the document expected from the direct call is the one that was loaded.
    for (const char16_t* query : {u"/r", u"/r/k", u"/r/comment()", u"/r/k/text()"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name.begin(), c.name.end()) + " on " +
                         std::string(query, query + std::char_traits<char16_t>::length(query)));
            Loaded viaCom = Load(kDocument, query);
            Loaded direct = Load(kDocument, query);
            HRESULT com = ComSet(viaCom.node.Get(), c.name, c.value);
            HRESULT text = MsXml::SetAttributeText(direct.node.Get(), c.name, c.value);
            EXPECT_EQ(text, com);
            EXPECT_EQ(Xml(direct.doc.Get()), Xml(viaCom.doc.Get()));

            std::string utf8;
            for (char16_t ch : c.value) {
                utf8.push_back(static_cast<char>(ch)); // ASCII values only below
            }
            if (c.value.find_first_not_of(u"0123456789.-") == std::u16string::npos) {
                // A third copy is needed because the first two already carry the change.
                Loaded digits = Load(kDocument, query);
                EXPECT_EQ(MsXml::SetAttributeUtf8(digits.node.Get(), c.name, utf8), com);
                EXPECT_EQ(Xml(digits.doc.Get()), Xml(viaCom.doc.Get()));
            }
        }
    }
}

// Reads share one loaded document per query. The names ask for the prefixed attribute both as
// "p:b" and as plain "b", and for the namespace declaration, which the markup writes like an
// attribute.
TEST_F(DomAttributeTextTest, ReadsGiveWhatGetAttributeGives)
{
    const std::u16string names[] = {u"a", u"p:b", u"b", u"c", u"missing", u"", u"xmlns:p"};
    for (const char16_t* query : {u"/r", u"/r/k", u"/r/comment()"}) {
        Loaded loaded = Load(kDocument, query);
        for (const std::u16string& name : names) {
            SCOPED_TRACE(std::string(name.begin(), name.end()));
            std::u16string com;
            // ComGet leaves empty text when there is no value, so a direct call that finds nothing
            // and does not touch its output fails the comparison with "stale" still in it.
            std::u16string direct = u"stale";
            HRESULT comResult = ComGet(loaded.node.Get(), name, &com);
            EXPECT_EQ(MsXml::GetAttributeText(loaded.node.Get(), name, &direct), comResult);
            EXPECT_EQ(direct, com);
        }
    }
}

// The UTF-8 look-up against getAttribute on documents whose attributes were parsed, then added,
// replaced and removed: namespaced and prefixed names, names differing only in case, values with
// entity references and non-ASCII text. Every answer is the COM answer, as UTF-8.
TEST_F(DomAttributeTextTest, Utf8ReadsGiveWhatGetAttributeGives)
{
    struct Change
    {
        const char16_t* name;
        const char16_t* value; // null: removeAttribute
    };
    struct Case
    {
        const char* what;
        std::vector<Change> changes;
    };
    // The changes of a case run in order on a document loaded for that case alone. In the fourth,
    // "a" is removed before it is set to " 3.5", whose leading blank has to survive.
    const Case cases[] = {
        {"as parsed", {}},
        {"added after the parse", {{u"late", u"7"}, {u"q:late", u"8"}, {u"A", u"upper"}}},
        {"replaced after the parse", {{u"a", u"2"}, {u"p:b", u"z"}, {u"c", u"caf\u00e9"}}},
        {"removed and added again", {{u"a", nullptr}, {u"Ab", nullptr}, {u"a", u" 3.5"}}},
        {"emptied", {{u"ab", u""}, {u"p:b", u""}}},
    };
    // "a" and "A", like "Ab" and "ab", differ only in case, and p:b and q:b only in prefix. Their
    // values differ too, so a look-up that folds case or ignores the prefix returns a visibly
    // wrong one.
    const std::u16string document = u"<!DOCTYPE r [<!ENTITY e \"ent&#233;\">]>"
                                    u"<r xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" a=\"1\" A=\"-2\" Ab=\"x\" "
                                    u"ab=\"y\" p:b=\"x&amp;y\" q:b=\"q\" c=\"&e;!\" d=\"\u00e9t\u00e9\"/>";
    // Near misses stand beside the names that exist: "aB" is a third spelling of "ab", and "pp:b"
    // and "p:bb" are one letter too long. The two built with an explicit length hold a NUL, at
    // which a name taken as a C string would be cut, turning the first into "a".
    const std::u16string names[] = {u"a",
                                    u"A",
                                    u"Ab",
                                    u"ab",
                                    u"aB",
                                    u"b",
                                    u"p:b",
                                    u"q:b",
                                    u"r:b",
                                    u"c",
                                    u"d",
                                    u"late",
                                    u"q:late",
                                    u"p:late",
                                    u"",
                                    u"p:",
                                    u"xmlns",
                                    u"xmlns:p",
                                    u"\u00e9",
                                    u"missing",
                                    std::u16string(u"a\0b", 3),
                                    std::u16string(u"p:b\0", 4),
                                    u"p:bb",
                                    u"pp:b",
                                    u":b",
                                    u"p::b"};
    for (const Case& c : cases) {
        Loaded loaded = Load(document, u"/r");
        for (const Change& change : c.changes) {
            if (change.value) {
                // Fatal, because after a change that was not made the reads below would test
                // another state than the case describes.
                ASSERT_EQ(ComSet(loaded.node.Get(), change.name, change.value), S_OK);
                continue;
            }
            ComPtr<IXMLDOMElement> element;
            ASSERT_EQ(loaded.node->QueryInterface(__uuidof(IXMLDOMElement), element.PutVoid()), S_OK);
            element->removeAttribute(Com::Bstr(change.name).Get());
        }
        for (const std::u16string& name : names) {
            SCOPED_TRACE(std::string(c.what) + ": " + std::string(name.begin(), name.end()));
            std::u16string com;
            HRESULT comResult = ComGet(loaded.node.Get(), name, &com);
            // Declared before the view and alive as long as it is read, in case the view points
            // into it.
            std::string scratch;
            std::string_view utf8 = "stale";
            // Fatal, unlike the text comparison after it, because the checks further down read
            // through the view.
            ASSERT_EQ(MsXml::GetAttributeUtf8(loaded.node.Get(), name, &utf8, &scratch), comResult);
            std::u16string text;
            EXPECT_EQ(MsXml::GetAttributeText(loaded.node.Get(), name, &text), comResult);
            EXPECT_EQ(text, com);
            // The view ends where the C string ends.
            EXPECT_EQ(utf8.data()[utf8.size()], '\0');
            std::u16string decoded;
            for (size_t i = 0; i < utf8.size();) {
                auto byte = static_cast<unsigned char>(utf8[i]);
                if (byte < 0x80) {
                    decoded += static_cast<char16_t>(byte);
                    ++i;
                } else {
                    // Two-byte sequences are all these documents hold beyond ASCII.
                    ASSERT_LT(i + 1, utf8.size());
                    decoded += static_cast<char16_t>(((byte & 0x1f) << 6) | (utf8[i + 1] & 0x3f));
                    i += 2;
                }
            }
            EXPECT_EQ(decoded, com);
        }
    }
    // Not an element, no element, no outputs.
    Loaded loaded = Load(document, u"/r/@a");
    std::string scratch;
    std::string_view utf8;
    EXPECT_EQ(MsXml::GetAttributeUtf8(loaded.node.Get(), u"a", &utf8, &scratch), E_FAIL);
    EXPECT_EQ(MsXml::GetAttributeUtf8(nullptr, u"a", &utf8, &scratch), E_NOINTERFACE);
    // The node is still the attribute, which alone would give E_FAIL; E_POINTER here means that a
    // missing output counts before the kind of node.
    EXPECT_EQ(MsXml::GetAttributeUtf8(loaded.node.Get(), u"a", nullptr, &scratch), E_POINTER);
    EXPECT_EQ(MsXml::GetAttributeUtf8(loaded.node.Get(), u"a", &utf8, nullptr), E_POINTER);
}

// The expected answer is worked out from get_nodeName for every pair of node and name, so the
// prefix counts as part of the name: p:Object is not "Object".
TEST_F(DomAttributeTextTest, NameTestsAgreeWithTheNodeName)
{
    // Holds the node kinds side by side. The processing instruction with the target Object has the
    // same node name as the element Object, and the test has to answer S_OK for both, whatever the
    // kind.
    Loaded loaded =
        Load(u"<?pi x?><p:r xmlns:p=\"urn:p\" a=\"1\"><caf\u00e9/><!--c-->t<![CDATA[d]]><?Object y?>"
             u"<Object/><p:Object/></p:r>",
             u"/");
    // The document node is added by hand, since none of the queries below selects it.
    std::vector<ComPtr<IXMLDOMNode>> nodes = {loaded.node};
    for (const char16_t* query : {u"/node()", u"/*/node()", u"/*/@a"}) {
        ComPtr<IXMLDOMNodeList> list;
        loaded.doc->selectNodes(Com::Bstr(query).Get(), list.Put());
        for (ComPtr<IXMLDOMNode> item; list->nextNode(item.Put()) == S_OK && item;) {
            // The vector takes its own copy of the pointer, so the node stays held when item is
            // filled with the next one.
            nodes.push_back(item);
        }
    }
    // The markup offers eleven: the document, two at the top level, seven inside p:r and the
    // attribute. The floor keeps the loops below from passing on a nearly empty list.
    ASSERT_GE(nodes.size(), 10u);
    // "Objec" and "Object2" are shorter and longer than "Object", and "caf" stops before the
    // character beyond ASCII, so a comparison over the shorter length alone would be caught.
    const std::u16string names[] = {
        u"Object", u"p:Object", u"Objec",          u"Object2",   u"p:r", u"r", u"caf\u00e9", u"caf",
        u"#text",  u"#comment", u"#cdata-section", u"#document", u"pi",  u"a", u"",          u"p:"};
    for (const ComPtr<IXMLDOMNode>& node : nodes) {
        Com::Bstr b;
        node->get_nodeName(b.Out());
        const std::u16string actual = b.Str();
        for (const std::u16string& name : names) {
            SCOPED_TRACE(std::string(actual.begin(), actual.end()) + " against " +
                         std::string(name.begin(), name.end()));
            EXPECT_EQ(MsXml::NodeNameIs(node.Get(), name), actual == name ? S_OK : S_FALSE);
        }
        // Each node has to match at least its own name, even one that the list above does not
        // hold.
        EXPECT_EQ(MsXml::NodeNameIs(node.Get(), actual), S_OK);
    }
    EXPECT_EQ(MsXml::NodeNameIs(nullptr, u"a"), E_NOINTERFACE);
}

TEST_F(DomAttributeTextTest, NoNodeIsNoNodeOfThisDom)
{
    std::u16string text;
    EXPECT_EQ(MsXml::SetAttributeText(nullptr, u"a", u"1"), E_NOINTERFACE);
    EXPECT_EQ(MsXml::SetAttributeUtf8(nullptr, u"a", "1"), E_NOINTERFACE);
    EXPECT_EQ(MsXml::GetAttributeText(nullptr, u"a", &text), E_NOINTERFACE);
    // A real element with an existing attribute, so that the null output is the one thing left to
    // refuse.
    Loaded loaded = Load(kDocument, u"/r");
    EXPECT_EQ(MsXml::GetAttributeText(loaded.node.Get(), u"a", nullptr), E_POINTER);
}

// The UTF-8 text is get_text's, character for character, for the nodes whose text gathers
// several pieces: child elements, character and entity references, CDATA, comments, other
// scripts and characters beyond the first plane.
TEST_F(DomAttributeTextTest, Utf8TextIsWhatGetTextGives)
{
    // The characters in k take two, three and four bytes in UTF-8. A parser turns the \r\n at the
    // end into a single \n, while the reference &#13; stays a carriage return, so the two must
    // come out differently.
    const std::u16string document = u"<!DOCTYPE r [<!ENTITY e 'ent\u00e9'>]>"
                                    u"<r a='1'>x<k>\u00e9\u4e2d\U0001F600</k>&amp;&#13;&e;"
                                    u"<![CDATA[<c>]]><!--note--> tail\r\n</r>";
    for (const char16_t* query : {u"/r", u"/r/k", u"/r/k/text()", u"/r/comment()", u"/r/@a"}) {
        SCOPED_TRACE(std::string(query, query + std::char_traits<char16_t>::length(query)));
        Loaded loaded = Load(document, query);
        Com::Bstr com;
        ASSERT_EQ(loaded.node->get_text(com.Out()), S_OK);
        const std::u16string expected = com.Str();
        std::string utf8 = "stale";
        ASSERT_EQ(MsXml::GetNodeTextUtf8(loaded.node.Get(), &utf8), S_OK);
        // Compared as UTF-16: the four bytes of U+1F600 have to come back as the pair D83D DE00.
        EXPECT_EQ(Platform::Utf8ToUtf16(utf8), expected);
    }
    std::string text;
    EXPECT_EQ(MsXml::GetNodeTextUtf8(nullptr, &text), E_NOINTERFACE);
    Loaded loaded = Load(u"<r/>", u"/r");
    EXPECT_EQ(MsXml::GetNodeTextUtf8(loaded.node.Get(), nullptr), E_POINTER);
}

} // namespace

// The attributes read in one pass against the look-up per name, on one element as parsed and
// after attributes were added, replaced and removed (the table read again after each change):
// every name gives the same result and the same bytes, the first attribute of a name winning.
TEST_F(DomAttributeTextTest, OnePassTableGivesWhatEachLookUpGives)
{
    struct Change
    {
        const char16_t* name;
        const char16_t* value; // null: removeAttribute
    };
    // The steps add up on one element: the "late" added in the second is still there in the last,
    // and by then "a" has been replaced, removed and added again.
    const std::vector<Change> steps[] = {
        {},
        {{u"late", u"7"}, {u"q:late", u"8"}, {u"B", u"upper"}},
        {{u"a", u"2"}, {u"p:b", u"z"}, {u"c", u"caf\u00e9"}},
        {{u"a", nullptr}, {u"Ab", nullptr}, {u"a", u" 3.5"}, {u"ab", u""}},
    };
    const std::u16string document = u"<!DOCTYPE r [<!ENTITY e \"ent&#233;\">]>"
                                    u"<r xmlns:p=\"urn:p\" xmlns:q=\"urn:q\" a=\"1\" A=\"-2\" Ab=\"x\" "
                                    u"ab=\"y\" p:b=\"x&amp;y\" q:b=\"q\" c=\"&e;!\" d=\"\u00e9t\u00e9\" "
                                    u"\u00e9=\"acute\" loop=\"1\" loopbegin=\"2\"/>";
    const std::u16string names[] = {u"a", u"A", u"Ab", u"ab", u"aB", u"b", u"p:b", u"q:b", u"r:b", u"c", u"d",
                                    u"late", u"q:late", u"B", u"", u"p:", u"xmlns", u"xmlns:p", u"\u00e9",
                                    u"\u00c9", u"loop", u"loopbegin", u"loopb", u"missing",
                                    std::u16string(u"a\0b", 3), u"pp:b", u":b",
                                    // the two UTF-8 bytes of "\u00e9" taken as two characters
                                    u"\u00c3\u00a9"};
    Loaded loaded = Load(document, u"/r");
    ComPtr<IXMLDOMElement> element;
    ASSERT_EQ(loaded.node->QueryInterface(__uuidof(IXMLDOMElement), element.PutVoid()), S_OK);
    // One table serves all the steps, so each Read has to drop what the one before it stored;
    // otherwise "Ab" would still be found after its removal in the last step.
    MsXml::AttributeTable table;
    for (size_t step = 0; step < std::size(steps); ++step) {
        for (const Change& change : steps[step]) {
            if (change.value) {
                ASSERT_EQ(ComSet(loaded.node.Get(), change.name, change.value), S_OK);
                continue;
            }
            element->removeAttribute(Com::Bstr(change.name).Get());
        }
        // Read follows the changes of each step, as the table is not expected to notice changes to
        // the element by itself.
        ASSERT_EQ(table.Read(loaded.node.Get()), S_OK);
        for (const std::u16string& name : names) {
            SCOPED_TRACE("step " + std::to_string(step) + ": " + std::string(name.begin(), name.end()));
            std::string scratch;
            std::string_view expected;
            // The look-up per name is the reference here; the test of the UTF-8 reads holds it
            // against getAttribute.
            const HRESULT result = MsXml::GetAttributeUtf8(loaded.node.Get(), name, &expected, &scratch);
            std::string_view found = "stale";
            ASSERT_EQ(table.Find(name, &found), result);
            EXPECT_EQ(found, expected);
            EXPECT_EQ(found.data()[found.size()], '\0');
            std::u16string text = u"stale";
            std::u16string expectedText;
            EXPECT_EQ(MsXml::GetAttributeText(loaded.node.Get(), name, &expectedText), result);
            EXPECT_EQ(table.FindText(name, &text), result);
            EXPECT_EQ(text, expectedText);
        }
    }
    // Not an element, no node of this DOM: the table is empty and answers nothing.
    Loaded attribute = Load(document, u"/r/@a");
    EXPECT_EQ(table.Read(attribute.node.Get()), E_FAIL);
    std::string_view found;
    // The last good Read found "a" with the value " 3.5", so S_FALSE shows that the failed one
    // emptied the table.
    EXPECT_EQ(table.Find(u"a", &found), S_FALSE);
    EXPECT_EQ(table.Read(nullptr), E_NOINTERFACE);
    EXPECT_EQ(table.Find(u"a", nullptr), E_POINTER);
}
