#pragma once

// Cutting texts read from XML into pieces (lists of numbers and names in attribute values).

#include <string>
#include <string_view>
#include <vector>

namespace XmlUtils {

// The pieces between occurrences of separator, empty pieces left out; an empty separator gives
// the whole text as one piece (none when the text is empty).
std::vector<std::u16string> Split(std::u16string_view text, std::u16string_view separator);

} // namespace XmlUtils
