/*
 * Builds XML by appending to one UTF-16 string, so the order of the calls is the order of the
 * output. An element starts with WriteNodeBegin; if attributes follow, WriteNodeEnd must first
 * close the start tag and, unless it closed it as empty, be called again for the end tag. Nesting
 * is left to the caller.
 */
#include "components/bdmenu/CXmlWriter.h"

#include "platform/msxml/XmlEscape.h"

namespace XmlUtils {

void CXmlWriter::WriteString(const char16_t* text)
{
    if (text) {
        xml_ += text;
    }
}

void CXmlWriter::WriteString(const char* text)
{
    // The narrow texts of the writers are ASCII.
    for (; text && *text; ++text) {
        // Going through unsigned char keeps a byte above 0x7F from being sign-extended: 0xE9
        // becomes U+00E9 and not U+FFE9.
        xml_ += static_cast<char16_t>(static_cast<unsigned char>(*text));
    }
}

void CXmlWriter::WriteString(const std::u16string& text)
{
    xml_ += text;
}

void CXmlWriter::WriteNodeBegin(const std::u16string& name, bool attributesFollow)
{
    xml_ += u'<';
    AppendEscaped(name);
    if (!attributesFollow) {
        xml_ += u'>';
    }
}

void CXmlWriter::WriteNodeEnd(const std::u16string& name, bool closeStartTag, bool empty)
{
    if (closeStartTag) {
        xml_ += empty ? u" />" : u">";
        return;
    }
    xml_ += u"</";
    AppendEscaped(name);
    xml_ += u'>';
}

void CXmlWriter::WriteAttribute(const std::u16string& name, const std::u16string& value)
{
    xml_ += u' ';
    AppendEscaped(name);
    xml_ += u"=\"";
    AppendEscaped(value);
    xml_ += u'"';
}

void CXmlWriter::WriteAttribute(const std::u16string& name, long long number, int radix,
                                const std::u16string& prefix, const std::u16string& suffix)
{
    if (radix < 2 || radix > 36) {
        radix = 10;
    }
    std::u16string digits;
    // Negating in unsigned arithmetic gives the magnitude even for the smallest long long, whose
    // signed negation would overflow.
    unsigned long long magnitude =
        number < 0 ? 0ULL - static_cast<unsigned long long>(number) : static_cast<unsigned long long>(number);
    // The body runs at least once, so 0 gives "0"; 255 in radix 16 gives "ff".
    do {
        const int digit = static_cast<int>(magnitude % static_cast<unsigned>(radix));
        digits.insert(digits.begin(), static_cast<char16_t>(digit < 10 ? u'0' + digit : u'a' + digit - 10));
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude);
    if (number < 0) {
        digits.insert(digits.begin(), u'-');
    }
    WriteAttribute(name, prefix + digits + suffix);
}

void CXmlWriter::AppendEscaped(const std::u16string& text)
{
    MsXml::AppendXmlEscaped(xml_, text, MsXml::XmlEscaping::AttributeAndApostrophe);
}

} // namespace XmlUtils
