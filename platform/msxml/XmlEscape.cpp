/*
 * Escapes in one pass: characters for which XmlEscapeOf answers null are copied in whole runs, the
 * others are replaced one by one. EscapeXmlText is the appending form run on an empty string.
 */
#include "platform/msxml/XmlEscape.h"

namespace MsXml {

void AppendXmlEscaped(std::u16string& out, std::u16string_view text, XmlEscaping how)
{
    out.reserve(out.size() + text.size());
    size_t plain = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* escape = XmlEscapeOf(text[i], how);
        if (!escape) {
            continue;
        }
        // The run of plain characters before it goes whole.
        out.append(text.substr(plain, i - plain));
        for (; *escape; ++escape) {
            out += static_cast<char16_t>(*escape);
        }
        plain = i + 1;
    }
    // For "a<b" this adds the "b"; a text with nothing to escape goes in whole here.
    out.append(text.substr(plain));
}

std::u16string EscapeXmlText(std::u16string_view text, XmlEscaping how)
{
    std::u16string out;
    AppendXmlEscaped(out, text, how);
    return out;
}

} // namespace MsXml
