#include "foundation/SupportMailLink.h"

#include "platform/win/WinString.h"

#include <string>

namespace {

bool Unreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

void AppendEscaped(std::u16string& out, unsigned char byte)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    out += u'%';
    out += digits[byte >> 4];
    out += digits[byte & 15];
}

} // namespace

UnicodeString EncodeMailtoField(const UnicodeString& text)
{
    const std::u16string& wide = text.Std();
    std::u16string out;
    for (size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] == u'\r' || wide[i] == u'\n') {
            out += u"%0D%0A";
            if (wide[i] == u'\r' && i + 1 < wide.size() && wide[i + 1] == u'\n') {
                ++i;
            }
            continue;
        }
        size_t end = i + 1;
        if (wide[i] >= 0xD800 && wide[i] < 0xDC00 && end < wide.size()) {
            ++end; // a surrogate pair is one character
        }
        const std::string bytes = Platform::Utf16ToUtf8(wide.substr(i, end - i));
        for (char c : bytes) {
            if (Unreserved(c)) {
                out += char16_t(c);
            } else {
                AppendEscaped(out, static_cast<unsigned char>(c));
            }
        }
        i = end - 1;
    }
    return UnicodeString(out);
}

UnicodeString MakeMailtoLink(const UnicodeString& mailTemplate, const UnicodeString& recipient,
                             const UnicodeString& subject, const UnicodeString& body)
{
    const UnicodeString fields[] = {EncodeMailtoField(recipient), EncodeMailtoField(subject),
                                    EncodeMailtoField(body)};
    const std::u16string& form = mailTemplate.Std();
    std::u16string out;
    for (size_t i = 0; i < form.size(); ++i) {
        const char16_t c = form[i];
        if (c == u'%' && i + 1 < form.size() && form[i + 1] >= u'1' && form[i + 1] <= u'3') {
            out += fields[form[i + 1] - u'1'].Std();
            ++i;
        } else if (c == u' ' || c == u'<' || c == u'>') {
            AppendEscaped(out, static_cast<unsigned char>(c));
        } else {
            out += c;
        }
    }
    return UnicodeString(out);
}
