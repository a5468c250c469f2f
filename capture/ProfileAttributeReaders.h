#pragma once

// The two readers every attribute of the output profile file goes through: a missing or
// malformed attribute gives the caller's default, never a failure.

#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/vcl/UnicodeString.h"

namespace PX3 {

// The attribute read as a decimal integer the way "%d" reads it: leading white space, an
// optional sign, then digits up to the first other character ("5x" is 5, " -7" is -7). The
// default when the attribute is missing or does not begin with a number; values beyond the
// 32-bit range saturate.
int ReadIntAttribute(const XML::XMLNodeWrapper& node, const char16_t* name, int defaultValue);
// The attribute's text, also when it is empty; the default when it is missing.
UnicodeString ReadStringAttribute(const XML::XMLNodeWrapper& node, const char16_t* name,
                                  const UnicodeString& defaultValue);

} // namespace PX3
