#pragma once

// Numbers of the finalizer XML: leading-number conversion of wide texts, 0 when the text does
// not start with a number.

#include "components/shared/CXmlNode.h"

#include <cstdint>
#include <string>

namespace XmlNumbers {

// Optional leading white space and sign, then the leading decimal digits; saturates far beyond
// every field's width instead of overflowing.
int64_t ToInteger(const std::u16string& text);
// A leading decimal number after optional white space; 0.0 when there is none.
double ToReal(const std::u16string& text);
// The text of the child element `name` of the node as an integer.
int64_t ChildInteger(const XmlUtils::CXmlNode& node, const std::u16string& name);

} // namespace XmlNumbers
