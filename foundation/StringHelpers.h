#pragma once

// Text helpers of the programs: numbers with leading zeros, placeholder substitution, quoting,
// escaping for mail links, the last line of a text, a digits-only number reader, and fitting a
// text into a pixel width on a canvas. Each returns a new text and leaves its arguments alone;
// positions count characters from 1.

#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinTypes.h"

class TCanvas;
class TStringList;

namespace REZOVUZI {

// A plain decimal number with "," or "." as separator; no sign, no exponent, and no check of
// the characters (any other character counts its code minus 48 as a digit). Empty gives 0.
double StringToDouble(const UnicodeString& s);
// The number in decimal plus suffix; mode 2 pads below 10 to two digits, mode 3 pads to three
// digits below 100, mode -1 gives the empty text (suffix included) for 0. A negative number
// gets the zeros in front of its minus sign.
UnicodeString LongToString(LONG number, LONG mode, const UnicodeString& suffix);
// The number in decimal with "0" in front up to width characters (a minus sign counts).
UnicodeString LongToStr(LONG number, LONG width);
// Replaces every "%1" by s1, then every "%2" in the result by s2, and so on to "%4".
UnicodeString FormatString(const UnicodeString& format, const UnicodeString& s1, const UnicodeString& s2,
                           const UnicodeString& s3, const UnicodeString& s4);
// The text in double quotes with inner quotes doubled; a text already quoted is not quoted
// again.
UnicodeString MakeQuotedString(const UnicodeString& s);
// Spaces become "%20" and line feeds "%0d%0a"; nothing else changes.
UnicodeString ConvertToInternetSafe(const UnicodeString& s);
// The text after the last line feed that is not the final character; the whole text without
// one.
UnicodeString LastString(const UnicodeString& s);

// The widths below are the canvas's text widths in pixels with its current font; the canvas
// is not changed.

// s shortened with "..." (or "..", ".", nothing) to fit width; empty when measuring fails.
UnicodeString ClipString(const UnicodeString& s, TCanvas* canvas, LONG width);
// Wraps s at spaces (inside a word when a word is too long) into lines appended to lines; with
// maxLines above 1, wrapping stops when the list holds maxLines - 1 entries and the rest is
// appended shortened to one line.
void ClipString(TStringList* lines, const UnicodeString& s, TCanvas* canvas, LONG width, LONG maxLines);
// The number of lines a character-wise wrap of s into width takes, at most maxLines (when it
// is reached); 1 when s fits or width is narrower than "W".
int ClipString(const UnicodeString& s, TCanvas* canvas, LONG width, LONG ignored, LONG maxLines);

} // namespace REZOVUZI
