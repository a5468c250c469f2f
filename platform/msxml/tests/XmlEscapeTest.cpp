// The escaping of texts for markup written by hand: each special character in text and in
// attribute values, and the ASCII characters against what the DOM itself writes.

#include "platform/msxml/XmlEscape.h"
#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/msxml/AttributeText.h"
#include "platform/msxml/MsXml.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Com::ComPtr;
using MsXml::XmlEscaping;

// Each row is checked through both ways in: EscapeXmlText, which returns the escaped text, and
// AppendXmlEscaped, which adds it to a string already begun.
TEST(XmlEscapeTest, SpecialCharactersInTextAndAttributes)
{
    struct Case
    {
        // Names the row in a failure message, through SCOPED_TRACE.
        const char* what;
        std::u16string text;
        XmlEscaping how;
        std::u16string escaped;
    };
    // The white space rows follow XML's own rules. A parser turns "\r\n" into "\n", so a raw
    // carriage return would be lost even in text, and it turns tabs and line feeds in attribute
    // values into blanks. That is why "a\r\nb" keeps its line feed in text, while a value needs
    // all three as character references.
    const Case cases[] = {
        {"an empty text", u"", XmlEscaping::Text, u""},
        {"an empty value", u"", XmlEscaping::AttributeAndApostrophe, u""},
        {"markup characters in text", u"a<b>&c", XmlEscaping::Text, u"a&lt;b&gt;&amp;c"},
        {"escapes at both ends", u"&x&", XmlEscaping::Text, u"&amp;x&amp;"},
        {"quotes, tab and line feed stand in text", u"\"it's\"\t\n", XmlEscaping::Text, u"\"it's\"\t\n"},
        {"a carriage return in text", u"a\r\nb", XmlEscaping::Text, u"a&#13;\nb"},
        {"markup characters in a value", u"<&>", XmlEscaping::Attribute, u"&lt;&amp;&gt;"},
        {"a quote and white space in a value", u"\"a\tb\nc\rd\"", XmlEscaping::Attribute,
         u"&quot;a&#9;b&#10;c&#13;d&quot;"},
        {"an apostrophe stands in a value", u"it's", XmlEscaping::Attribute, u"it's"},
        {"an apostrophe escaped where asked", u"it's \"x\"", XmlEscaping::AttributeAndApostrophe,
         u"it&apos;s &quot;x&quot;"},
        {"blanks and other ASCII stand", u" a=1;#%/", XmlEscaping::AttributeAndApostrophe, u" a=1;#%/"},
        {"characters beyond ASCII stand in text", u"\u00e9\u4e2d\U0001F600", XmlEscaping::Text,
         u"\u00e9\u4e2d\U0001F600"},
        {"characters beyond ASCII stand in a value", u"\u00e9<\U0001F600", XmlEscaping::Attribute,
         u"\u00e9&lt;\U0001F600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MsXml::EscapeXmlText(c.text, c.how), c.escaped);
        // The start holds '<' and a quote itself, so the check also fails if the call escapes or
        // replaces what already stands in the string.
        std::u16string appended = u"<e a=\"";
        MsXml::AppendXmlEscaped(appended, c.text, c.how);
        EXPECT_EQ(appended, u"<e a=\"" + c.escaped);
    }
}

// The rules are the DOM's: every ASCII character the DOM takes, alone in a text node and in an
// attribute value, is written as the DOM writes it (the apostrophe, left by the DOM, is the one
// difference of AttributeAndApostrophe).
TEST(XmlEscapeTest, AsciiCharactersAreEscapedAsTheDomWritesThem)
{
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    {
        // The inner block releases the document and its elements before CoUninitialize; COM
        // pointers must not outlive it.
        ComPtr<IXMLDOMDocument> doc;
        ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument, nullptr, CLSCTX_ALL, __uuidof(IXMLDOMDocument),
                                   doc.PutVoid()),
                  S_OK);
        auto xmlOf = [](IXMLDOMNode* node) {
            Com::Bstr xml;
            // EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda
            // returning a string can't do.
            EXPECT_EQ(node->get_xml(xml.Out()), S_OK);
            return xml.Str();
        };
        for (char16_t c = 1; c < 0x80; ++c) {
            if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') {
                continue; // no XML character
            }
            // As a number, since many of these characters would be unreadable in a message.
            SCOPED_TRACE(static_cast<int>(c));
            const std::u16string text(1, c);
            ComPtr<IXMLDOMElement> element;
            ASSERT_EQ(doc->createElement(Com::Bstr(u"e").Get(), element.Put()), S_OK);
            ComPtr<IXMLDOMNode> node;
            ASSERT_EQ(element->QueryInterface(__uuidof(IXMLDOMNode), node.PutVoid()), S_OK);
            // The same character goes into the value and the text, so one get_xml shows both
            // rules. For a quote the expected markup is <e a="&quot;">"</e>.
            ASSERT_EQ(MsXml::SetAttributeText(node.Get(), u"a", text), S_OK);
            ASSERT_EQ(node->put_text(Com::Bstr(text).Get()), S_OK);

            const std::u16string value = MsXml::EscapeXmlText(text, XmlEscaping::Attribute);
            EXPECT_EQ(xmlOf(node.Get()),
                      u"<e a=\"" + value + u"\">" + MsXml::EscapeXmlText(text, XmlEscaping::Text) + u"</e>");
            // Every character but the apostrophe must come out the same in both attribute modes.
            EXPECT_EQ(MsXml::EscapeXmlText(text, XmlEscaping::AttributeAndApostrophe),
                      c == u'\'' ? u"&apos;" : value);
        }
    }
    CoUninitialize();
}

} // namespace
