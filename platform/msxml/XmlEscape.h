#pragma once

// The escaping of texts that writers put into XML markup themselves: element text, and attribute
// values between double quotes. The characters are escaped as the DOM's writer escapes them:
// - in text the markup characters & < > and the carriage return (which a reader would take for
//   a line end);
// - in an attribute value also the double quote and the white space \t \n \r (which a reader
//   would take for blanks);
// - the apostrophe, which the DOM leaves as it is, only where asked: for writers whose values
//   may also stand between single quotes.
// Every other character stands as it is, those beyond ASCII too (the DOM, writing a document that
// names no encoding, gives those as character references: MarkupTree does that on its own).

#include "platform/msxml/Export.h"

#include <string>
#include <string_view>

namespace MsXml {

enum class XmlEscaping
{
    Text,
    Attribute,
    AttributeAndApostrophe,
};

// The entity or character reference that stands for the character, or null when it stands as
// it is.
constexpr const char* XmlEscapeOf(char32_t c, XmlEscaping how)
{
    const bool attribute = how != XmlEscaping::Text;
    switch (c) {
    case U'&':
        return "&amp;";
    case U'<':
        return "&lt;";
    case U'>':
        return "&gt;";
    case U'\r':
        return "&#13;";
    case U'"':
        return attribute ? "&quot;" : nullptr;
    case U'\n':
        return attribute ? "&#10;" : nullptr;
    case U'\t':
        return attribute ? "&#9;" : nullptr;
    case U'\'':
        return how == XmlEscaping::AttributeAndApostrophe ? "&apos;" : nullptr;
    default:
        return nullptr;
    }
}

// Appends the text, escaped, to out.
MSXML_API void AppendXmlEscaped(std::u16string& out, std::u16string_view text, XmlEscaping how);
// The text escaped.
MSXML_API std::u16string EscapeXmlText(std::u16string_view text, XmlEscaping how);

} // namespace MsXml
