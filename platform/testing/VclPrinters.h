#pragma once

// GoogleTest printers for the class library's value types, so a failed EXPECT_EQ shows
// "TRect(left, top, right, bottom)" and u"text" instead of raw bytes. Include this header in
// every test file that compares these types, so all of an executable's files print them alike.

#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"

#include <ostream>

void PrintTo(const TRect& rect, std::ostream* os);
void PrintTo(const UnicodeString& text, std::ostream* os);
