#pragma once

// Private to platform/win: the resource table the build generates (ProgramResources.cpp in the
// build folder, written by resources/cursors/ResourceTable.cmake).

#include "platform/win/WinTypes.h"

#include <cstddef>

namespace WinResources {

struct Entry
{
    WORD Type;            // RT_CURSOR ...
    const char16_t* Name; // upper case
    const unsigned char* Data;
    size_t Size;
};

extern const Entry kEntries[];
extern const size_t kEntryCount;

} // namespace WinResources
