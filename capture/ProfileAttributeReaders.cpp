/*
 * Reads one attribute of a node as a number or as text and falls back to the caller's default. The
 * number reader also turns exceptions into the default, while the text reader lets them through to
 * its caller.
 */
#include "capture/ProfileAttributeReaders.h"

#include "capture/ProfileXmlText.h"

#include "platform/com/ComBstr.h"

#include <cstdint>
#include <limits>

namespace PX3 {

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f';
}

} // namespace

int ReadIntAttribute(const XML::XMLNodeWrapper& node, const char16_t* name, int defaultValue)
{
    try {
        Com::Bstr value;
        if (!node.GetAttributeValue(name, value.Out(), nullptr)) {
            return defaultValue;
        }
        std::u16string text = value.Str();
        size_t i = 0;
        while (i < text.size() && IsBlank(text[i])) {
            ++i;
        }
        bool negative = false;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
            negative = text[i] == u'-';
            ++i;
        }
        // At least one digit must follow the sign: "+", "-x" and "+-3" all give the default, not
        // 0.
        if (i >= text.size() || text[i] < u'0' || text[i] > u'9') {
            return defaultValue;
        }
        int64_t n = 0;
        // One more than the largest int, so that -2147483648 can still be reached after the sign
        // is applied.
        constexpr int64_t limit = int64_t{std::numeric_limits<int>::max()} + 1;
        for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            n = n * 10 + (text[i] - u'0');
            // Capping at every digit keeps n * 10 far inside 64 bits, however long the text is.
            if (n > limit) {
                n = limit;
            }
        }
        if (negative) {
            n = -n;
        }
        // Only a positive value can be too large here: "2147483648" becomes 2147483647.
        if (n > std::numeric_limits<int>::max()) {
            n = std::numeric_limits<int>::max();
        }
        return static_cast<int>(n);
    } catch (...) {
        return defaultValue;
    }
}

UnicodeString ReadStringAttribute(const XML::XMLNodeWrapper& node, const char16_t* name,
                                  const UnicodeString& defaultValue)
{
    Com::Bstr value;
    if (!node.GetAttributeValue(name, value.Out(), nullptr)) {
        return defaultValue;
    }
    return UnicodeString(value.View());
}

} // namespace PX3
