#include "platform/lang/TsiEscapes.h"

namespace {

bool& EscapeOption()
{
    static bool option = false;
    return option;
}

int HexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

} // namespace

void siSetEscapeSequences(bool Value)
{
    EscapeOption() = Value;
}

bool siEscapeSequences()
{
    return EscapeOption();
}

UnicodeString siUnescapeText(const UnicodeString& Text)
{
    const std::u16string& in = Text.Std();
    std::u16string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size()) {
        char16_t c = in[i];
        if (c != u'\\' || i + 1 >= in.size()) {
            out += c;
            ++i;
            continue;
        }
        char16_t n = in[i + 1];
        char16_t simple = 0;
        switch (n) {
        case u'n':
            simple = u'\n';
            break;
        case u'r':
            simple = u'\r';
            break;
        case u't':
            simple = u'\t';
            break;
        case u'a':
            simple = u'\a';
            break;
        case u'b':
            simple = u'\b';
            break;
        case u'f':
            simple = u'\f';
            break;
        case u'v':
            simple = u'\v';
            break;
        case u'\\':
            simple = u'\\';
            break;
        case u'"':
            simple = u'"';
            break;
        case u'\'':
            simple = u'\'';
            break;
        case u'?':
            simple = u'?';
            break;
        default:
            break;
        }
        if (simple != 0) {
            out += simple;
            i += 2;
            continue;
        }
        if (n >= u'0' && n <= u'7') {
            int value = 0;
            size_t j = i + 1;
            while (j < in.size() && j < i + 4 && in[j] >= u'0' && in[j] <= u'7') {
                value = value * 8 + (in[j] - u'0');
                ++j;
            }
            out += static_cast<char16_t>(value);
            i = j;
            continue;
        }
        if (n == u'x' && i + 2 < in.size() && HexValue(in[i + 2]) >= 0) {
            int value = HexValue(in[i + 2]);
            size_t j = i + 3;
            if (j < in.size() && HexValue(in[j]) >= 0) {
                value = value * 16 + HexValue(in[j]);
                ++j;
            }
            out += static_cast<char16_t>(value);
            i = j;
            continue;
        }
        // Not an escape: the backslash and the character after it stay.
        out += c;
        out += n;
        i += 2;
    }
    return UnicodeString(std::move(out));
}
