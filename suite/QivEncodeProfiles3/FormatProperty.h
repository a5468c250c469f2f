#pragma once

// One property of a format class: its name (the interface's property name, also its XML
// attribute), its kind, the range a put accepts and its default. A format class is a list of
// such tables; a class that extends another appends a table of its own, and its accessors,
// duplication, take-over and XML all follow from the tables.

#include "platform/win/FourCC.h"

#include <cstdint>

namespace Qiv {

enum class PropertyKind
{
    Long,   // 32-bit integer within [minimum, maximum]
    Bool,   // VARIANT_BOOL, stored as 0 or -1
    Double, // within [minimum, maximum], never NaN
    FourCC, // 32-bit integer written as its four characters when they are printable
    Text,   // UTF-16 text of at most `maximum` characters
    Bytes,  // byte string of at most `maximum` bytes
};

struct FormatProperty
{
    const char* name;
    PropertyKind kind;
    double minimum;
    double maximum;
    double defaultNumber;        // Long, Bool (0 or 1), Double, FourCC
    const char16_t* defaultText; // Text; null is empty
    // Written to XML only once a value was given (put, read or taken over), so that documents
    // written before the property existed save back unchanged.
    bool writtenWhenGiven = false;
};

inline constexpr double kLongMin = -2147483648.0;
inline constexpr double kLongMax = 2147483647.0;

using Platform::FourCC;

} // namespace Qiv
