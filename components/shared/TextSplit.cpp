/*
 * Cuts a text at each occurrence of a separator and returns the non-empty pieces as strings of
 * their own; an empty separator leaves the text whole.
 */
#include "components/shared/TextSplit.h"

namespace XmlUtils {

std::vector<std::u16string> Split(std::u16string_view text, std::u16string_view separator)
{
    std::vector<std::u16string> pieces;
    if (separator.empty()) {
        if (!text.empty()) {
            pieces.emplace_back(text);
        }
        return pieces;
    }
    size_t start = 0;
    while (start <= text.size()) {
        size_t hit = text.find(separator, start);
        size_t end = hit == std::u16string_view::npos ? text.size() : hit;
        // Neighbouring separators leave nothing between them: "a,,b" gives a and b, and "a," gives
        // only a.
        if (end > start) {
            pieces.emplace_back(text.substr(start, end - start));
        }
        if (hit == std::u16string_view::npos) {
            break;
        }
        start = hit + separator.size();
    }
    return pieces;
}

} // namespace XmlUtils
