#pragma once

// How the timeline document reads its XML: numbers are scanned from attribute texts as the
// C library's "%d", "%u" and "%lf" scans do (leading white space skipped, the number taken
// from the start of the text, anything after it ignored, a point as decimal separator whatever
// the locale), flags are true for any number but 0, and lists take their element children in
// document order.

#include "foundation/xml/XMLNodeWrapper.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinTypes.h"

#include <cstdint>
#include <vector>

namespace TimeLineEditing::XMLReading {

// Each answers false, leaving value as it was, when the text does not begin with a number.
// Integers beyond the range of 64 bits saturate; the narrower scans then cut the value to
// their width as the C library does.
bool ScanInt64(const WCHAR* text, int64_t& value);
// "%u": a leading minus sign negates the value modulo 2^64.
bool ScanUInt64(const WCHAR* text, uint64_t& value);
bool ScanInt(const WCHAR* text, int& value);
bool ScanDouble(const WCHAR* text, double& value);
bool ScanFloat(const WCHAR* text, float& value);

// The text of the named attribute; false, value untouched, when the attribute is missing.
bool ReadText(const XML::XMLNodeWrapper& node, const WCHAR* name, UnicodeString& value);
// The named attribute scanned with "%d" / "%lf"; false, value untouched, when the attribute is
// missing or its text does not scan.
bool ReadInt(const XML::XMLNodeWrapper& node, const WCHAR* name, int& value);
bool ReadDouble(const XML::XMLNodeWrapper& node, const WCHAR* name, double& value);
// "%d", then true for any value but 0.
bool ReadFlag(const XML::XMLNodeWrapper& node, const WCHAR* name, bool& value);
// The same answers from an element's attributes read in one pass, for a reader that asks many.
bool ReadText(const XML::XMLAttributes& attributes, const WCHAR* name, UnicodeString& value);
bool ReadInt(const XML::XMLAttributes& attributes, const WCHAR* name, int& value);
bool ReadDouble(const XML::XMLAttributes& attributes, const WCHAR* name, double& value);
bool ReadFlag(const XML::XMLAttributes& attributes, const WCHAR* name, bool& value);

// The in-memory copy of a document keeps what writing a value and reading it back would keep.
// StoredText: the text an attribute keeps of a text (see XML::XMLNodeWrapper::StoredText).
UnicodeString StoredText(const UnicodeString& text);
// StoredReal: what ReadDouble gives for an attribute written from real; false, value untouched,
// when that text would not scan (ReadDouble's answer then). Finite reals come back unchanged,
// negative zero as 0.
bool StoredReal(double real, double& value);
// The real as ReadDouble would give it, or fallback.
double StoredRealOr(double real, double fallback);

// The element children of node in document order; text, comment and processing-instruction
// nodes are passed over, so they never count as items of a list.
std::vector<XML::XMLNodeWrapper> ElementChildren(const XML::XMLNodeWrapper& node);

} // namespace TimeLineEditing::XMLReading
