// The typed attribute setters and the text read go to the DOM directly; the variant setter and
// the BSTR read still take the COM calls. Both ways must leave the same document and read the
// same text.

#include "foundation/xml/XMLWrapper.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using XML::XMLDocumentWrapper;
using XML::XMLNodeWrapper;

// COM is started and stopped around each test. The wrappers are locals of the test bodies, so they
// are released before TearDown ends COM; a wrapper kept as a fixture member would outlive that
// call unless reset first.
class XMLAttributePathsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    static std::u16string Xml(const XMLNodeWrapper& node)
    {
        Com::Bstr b;
        node.GetXML(b.Out());
        return b.Str();
    }
};

TEST_F(XMLAttributePathsTest, TypedSettersWriteWhatTheVariantSetterWrites)
{
    const int numbers[] = {0, 1, -1, 42, 1000000, INT_MAX, INT_MIN};
    // The last text holds a lone low surrogate. The hex escape ends there only because z is no hex
    // digit; a letter from a to f in its place would be read into the number.
    const char16_t* texts[] = {u"", u"plain", u"<&>\"'", u"caf\u00e9 \U0001F3AC", u"a\xDC00z"};
    // The last two are not XML names. No outcome is fixed for any name here, only that both
    // setters agree on it.
    const char16_t* names[] = {u"n", u"p:n", u"", u"1bad"};
    for (const char16_t* name : names) {
        XMLDocumentWrapper typedDoc;
        XMLDocumentWrapper variantDoc;
        XMLNodeWrapper typed = typedDoc.AppendNode(u"r");
        XMLNodeWrapper variant = variantDoc.AppendNode(u"r");
        // Both elements live through all values of one name, so once a set succeeds, later ones
        // replace a value instead of adding an attribute.
        for (int n : numbers) {
            VARIANT v;
            VariantInit(&v);
            v.vt = VT_I4;
            v.lVal = n;
            EXPECT_EQ(typed.SetAttributeValue(name, n), variant.SetAttributeValue(name, v));
            // Comparing the markup too catches a setter that reports failure but still changes the
            // element.
            EXPECT_EQ(Xml(typed), Xml(variant));
        }
        for (const char16_t* text : texts) {
            const Com::Variant v = Com::Variant::FromText(text);
            EXPECT_EQ(typed.SetAttributeValue(name, text), variant.SetAttributeValue(name, v));
            EXPECT_EQ(Xml(typed), Xml(variant));
        }
    }
    // A node that is no element takes no attribute either way.
    XMLDocumentWrapper doc;
    XMLNodeWrapper root = doc.AppendNode(u"r");
    root.SetText(u"t");
    XMLNodeWrapper text = root.GetNode(0);
    ASSERT_TRUE(text.IsValid());
    EXPECT_FALSE(text.SetAttributeValue(u"a", 1));
    EXPECT_FALSE(text.SetAttributeValue(u"a", 1.5));
    EXPECT_FALSE(text.SetAttributeValue(u"a", u"x"));
    EXPECT_FALSE(XMLNodeWrapper().SetAttributeValue(u"a", 1));
}

TEST_F(XMLAttributePathsTest, TextReadGivesWhatTheBstrReadGives)
{
    XMLDocumentWrapper doc;
    // The entity stands for x and é, so c reads as "xé&" once its references are resolved.
    ASSERT_TRUE(doc.LoadXML(u"<!DOCTYPE r [<!ENTITY e \"x&#233;\">]><r a=\"1\" b=\"\" c=\"&e;&amp;\">t</r>"));
    XMLNodeWrapper root = doc.GetRootNode();
    // An element, its text node and a wrapper without a node.
    for (XMLNodeWrapper node : {root, root.GetNode(0), XMLNodeWrapper()}) {
        for (const char16_t* name : {u"a", u"b", u"c", u"missing", u""}) {
            Com::Bstr read;
            bool viaBstr = node.GetAttributeValue(name, read.Out(), nullptr);
            std::u16string expected = read.Str();
            // The old content must give way even when the read fails, or it would differ from what
            // the BSTR read left.
            std::u16string text = u"stale";
            EXPECT_EQ(node.GetAttributeText(name, text), viaBstr);
            EXPECT_EQ(text, expected);
        }
    }
}

} // namespace
