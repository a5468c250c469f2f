#pragma once

// Time texts of the programs. Times are whole milliseconds in a signed 32-bit integer.

#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinTypes.h"

namespace REZOVUZI {

// The local date and time as "2024-03-07_09.05.02": only characters file names allow.
UnicodeString GetDateTime();
// A duration in one of nine field layouts (0 to 8; any other value uses 0), e.g. layout 0
// gives 1:02:03.045, layout 8 01:02:03.
UnicodeString FormatTime(LONG ms, LONG layout);
// The clock text hh:mm:ss with 0 to 3 fraction digits (other values: 3), truncated, never
// negative; hours of 100 or more take the digits they need.
UnicodeString TimeToStr(LONG ms, LONG digits);
// Reads "h:m:s.ms" as far as it matches (later fields stay 0); the part after the point is a
// whole number of milliseconds. 0 for an empty or unreadable text.
LONG StrToTime(const UnicodeString& s);

} // namespace REZOVUZI
