// A loaded document gives back all the memory its tree took when it is released: every shape of
// node the parser makes (elements, texts short and long, attribute values of one text or with
// entity references, identifiers, namespaces, comments, instructions, CDATA, entity references
// and the DTD), also when objects of its nodes outlive the document object.

#include "platform/com/Com.h"
#include "platform/msxml/MsXml.h"

#include <libxml/globals.h>
#include <libxml/xmlmemory.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

namespace {

using Com::ComPtr;

// Counts the blocks libxml2 takes while a window is open and that are still held when it closes.
class BlockLedger
{
public:
    BlockLedger()
    {
        xmlMemGet(&free_, &malloc_, &realloc_, &strdup_);
        Self() = this;
        xmlMemSetup(Free, Malloc, Realloc, Strdup);
    }
    ~BlockLedger()
    {
        xmlMemSetup(free_, malloc_, realloc_, strdup_);
        Self() = nullptr;
    }
    BlockLedger(const BlockLedger&) = delete;
    BlockLedger& operator=(const BlockLedger&) = delete;

    void Open()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        live_.clear();
        open_ = true;
    }
    // The blocks taken since Open and not given back.
    size_t Close()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = false;
        return live_.size();
    }

private:
    static BlockLedger*& Self()
    {
        static BlockLedger* self = nullptr;
        return self;
    }
    void Taken(void* p)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (p && open_) {
            live_.insert(reinterpret_cast<std::uintptr_t>(p));
        }
    }
    void Given(std::uintptr_t address)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        live_.erase(address);
    }
    static void* Malloc(size_t size)
    {
        void* p = std::malloc(size);
        Self()->Taken(p);
        return p;
    }
    static void* Realloc(void* old, size_t size)
    {
        // The old address is compared only, never used once realloc has it.
        const auto oldAddress = reinterpret_cast<std::uintptr_t>(old);
        void* p = std::realloc(old, size);
        if (p) {
            Self()->Given(oldAddress);
            Self()->Taken(p);
        }
        return p;
    }
    static char* Strdup(const char* s)
    {
        auto* p = static_cast<char*>(Malloc(std::strlen(s) + 1));
        if (p) {
            std::strcpy(p, s);
        }
        return p;
    }
    static void Free(void* p)
    {
        Self()->Given(reinterpret_cast<std::uintptr_t>(p));
        std::free(p);
    }

    xmlFreeFunc free_ = nullptr;
    xmlMallocFunc malloc_ = nullptr;
    xmlReallocFunc realloc_ = nullptr;
    xmlStrdupFunc strdup_ = nullptr;
    std::mutex mutex_;
    std::unordered_set<std::uintptr_t> live_;
    bool open_ = false;
};

ComPtr<IXMLDOMDocument> Loaded(const std::u16string& text)
{
    ComPtr<IXMLDOMDocument> doc;
    EXPECT_EQ(
        CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, __uuidof(IXMLDOMDocument), doc.PutVoid()),
        S_OK);
    BSTR source = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(doc->loadXML(source, &ok), S_OK);
    SysFreeString(source);
    EXPECT_EQ(ok, VARIANT_TRUE);
    return doc;
}

std::u16string XmlOf(IXMLDOMNode* node)
{
    BSTR xml = nullptr;
    node->get_xml(&xml);
    std::u16string s = xml ? std::u16string(xml, SysStringLen(xml)) : std::u16string();
    SysFreeString(xml);
    return s;
}

class DomReleaseTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }
};

TEST_F(DomReleaseTest, AReleasedDocumentGivesBackEveryBlockOfItsTree)
{
    const char16_t* cases[] = {
        // Elements and attribute values of every length kept inside and outside their nodes.
        u"<a b='' c='1' d='12345678' e='123456789012345' f='a value longer than sixteen bytes'>"
        u"<g h='-1'/><i>text of an element</i><j>12345678</j><k>x</k></a>",
        // Values and texts with entity and character references, mixed content.
        u"<!DOCTYPE a [<!ENTITY e 'entity text'><!ENTITY x '<y z=\"1\">in</y>'>]>"
        u"<a b='&e; and &amp;' c='&#65;&e;'>one &e; two &x; <b/>three &lt; &#x263A;</a>",
        // Identifiers, declared and xml:id, and declared defaults.
        u"<!DOCTYPE a [<!ATTLIST b id ID #IMPLIED ref IDREF #IMPLIED d CDATA 'default'>]>"
        u"<a><b id='first' ref='second'/><b id='second' xml:id='third'/></a>",
        // Namespaces declared, prefixed names, comments, instructions, CDATA and white space kept.
        u"<?top here?><!-- before --><p:a xmlns:p='urn:p' xmlns='urn:d' p:b='1'><c xml:space='preserve'> "
        u"</c><![CDATA[ <raw> ]]><!-- inside --><?pi data?></p:a><!-- after -->",
    };
    BlockLedger ledger;
    // The first load sets up what libxml2 keeps for the whole process.
    Loaded(cases[0]);
    for (const char16_t* text : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(text).size()));
        ledger.Open();
        {
            ComPtr<IXMLDOMDocument> doc = Loaded(text);
            ComPtr<IXMLDOMElement> root;
            ASSERT_EQ(doc->get_documentElement(root.Put()), S_OK);
            EXPECT_FALSE(XmlOf(root.As<IXMLDOMNode>().Get()).empty());
        }
        EXPECT_EQ(ledger.Close(), 0u);
    }
}

TEST_F(DomReleaseTest, NodesOutlivingTheirDocumentObjectStayReadableAndAreFreedLast)
{
    BlockLedger ledger;
    Loaded(u"<a/>");
    ledger.Open();
    {
        ComPtr<IXMLDOMNode> kept;
        ComPtr<IXMLDOMNode> removed;
        {
            ComPtr<IXMLDOMDocument> doc =
                Loaded(u"<a><b c='a value longer than sixteen bytes'>t</b><d e='1'/></a>");
            ComPtr<IXMLDOMElement> root;
            ASSERT_EQ(doc->get_documentElement(root.Put()), S_OK);
            ComPtr<IXMLDOMNode> rootNode = root.As<IXMLDOMNode>();
            ASSERT_EQ(rootNode->get_firstChild(kept.Put()), S_OK);
            ComPtr<IXMLDOMNode> last;
            ASSERT_EQ(rootNode->get_lastChild(last.Put()), S_OK);
            ASSERT_EQ(rootNode->removeChild(last.Get(), removed.Put()), S_OK);
        }
        EXPECT_EQ(XmlOf(kept.Get()), u"<b c=\"a value longer than sixteen bytes\">t</b>");
        EXPECT_EQ(XmlOf(removed.Get()), u"<d e=\"1\"/>");
    }
    EXPECT_EQ(ledger.Close(), 0u);
}

} // namespace
