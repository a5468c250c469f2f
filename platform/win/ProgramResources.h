#pragma once

// Private to platform/win: the resource table the build generates (ProgramResources.cpp in the
// build folder, written by resources/cursors/ResourceTable.cmake).
//
// A resource of an integer type (RT_CURSOR ...) has its number in Type and a null TypeName; one of
// a named type ("XMLFILE", "IMAGE") has Type 0 and the upper-case name in TypeName.

#include "platform/win/WinTypes.h"

#include <cstddef>

namespace WinResources {

struct Entry
{
    WORD Type;                // RT_CURSOR ...; 0 for a named type
    const char16_t* TypeName; // upper case; null for an integer type
    const char16_t* Name;     // upper case
    const unsigned char* Data;
    size_t Size;
};

extern const Entry kEntries[];
extern const size_t kEntryCount;

} // namespace WinResources
