/*
 * Converts the leading number of a UTF-16 text by scanning it by hand, so trailing characters are
 * ignored rather than rejected. ChildInteger looks up a child element and feeds its text through
 * ToInteger.
 */
#include "components/bdmenu/XmlNumbers.h"

#include <charconv>

namespace XmlNumbers {

namespace {

bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

} // namespace

int64_t ToInteger(const std::u16string& text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Accumulation stops once value reaches 10^12, so it stays below 10^13 and neither it nor
        // its negation can overflow. Further digits are skipped: 12345678901234 gives
        // 1234567890123.
        if (value < 1'000'000'000'000LL) {
            value = value * 10 + (text[i] - u'0');
        }
    }
    return negative ? -value : value;
}

double ToReal(const std::u16string& text)
{
    // The number is ASCII; anything else ends it.
    std::string narrow;
    for (char16_t c : text) {
        if (c > 0x7F) {
            break;
        }
        narrow += static_cast<char>(c);
    }
    size_t i = 0;
    while (i < narrow.size() && IsSpace(static_cast<char16_t>(narrow[i]))) {
        ++i;
    }
    size_t end = i;
    if (end < narrow.size() && (narrow[end] == '-' || narrow[end] == '+')) {
        ++end;
    }
    bool digits = false;
    while (end < narrow.size() && narrow[end] >= '0' && narrow[end] <= '9') {
        ++end;
        digits = true;
    }
    if (end < narrow.size() && narrow[end] == '.') {
        ++end;
        while (end < narrow.size() && narrow[end] >= '0' && narrow[end] <= '9') {
            ++end;
            digits = true;
        }
    }
    // A text such as "-." has no digit and gives 0.0, while "5." and ".5" pass. Past this check
    // narrow[i] is known to exist.
    if (!digits) {
        return 0.0;
    }
    // from_chars never consults the locale.
    if (narrow[i] == '+') {
        // from_chars accepts a leading minus but not a plus.
        ++i;
    }
    double value = 0.0;
    // The scan stopped before any exponent, so "1.5e3" gives 1.5.
    std::from_chars(narrow.data() + i, narrow.data() + end, value);
    return value;
}

int64_t ChildInteger(const XmlUtils::CXmlNode& node, const std::u16string& name)
{
    XmlUtils::CXmlNode child;
    // A missing child gives the same 0 as one whose text is "0".
    if (!node.GetNode(name, child)) {
        return 0;
    }
    return ToInteger(child.GetText(u""));
}

} // namespace XmlNumbers
