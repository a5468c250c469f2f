#pragma once

// The small XML text writer of the menu model: appends to one growing text. Names and attribute
// values are written as XML text (the characters & < > " ' and the white space \t \n \r become
// references: MsXml::XmlEscaping::AttributeAndApostrophe), so a value such as a file name cannot
// end the attribute or inject elements. WriteString appends its text as it is: it takes XML that
// is already well-formed (the text of a child element).

#include <string>

namespace XmlUtils {

class CXmlWriter
{
public:
    void WriteString(const char16_t* text);
    void WriteString(const char* text);
    void WriteString(const std::u16string& text);
    // "<" and the name; also ">" when no attributes follow.
    void WriteNodeBegin(const std::u16string& name, bool attributesFollow = false);
    // closeStartTag: " />" (empty) or ">"; otherwise the end tag "</name>".
    void WriteNodeEnd(const std::u16string& name, bool closeStartTag = false, bool empty = false);
    void WriteAttribute(const std::u16string& name, const std::u16string& value);
    // The number in the radix (2 to 36), between prefix and suffix.
    void WriteAttribute(const std::u16string& name, long long number, int radix = 10,
                        const std::u16string& prefix = {}, const std::u16string& suffix = {});
    std::u16string GetXml() const { return xml_; }

private:
    void AppendEscaped(const std::u16string& text);

    std::u16string xml_;
};

} // namespace XmlUtils
