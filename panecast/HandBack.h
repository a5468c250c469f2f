#pragma once

// Handing the recordings of a run back to the main program that started the screen recorder:
// the main program passes "-sharememory:<mapping>" and "-folder:<folder>"; at the end the names
// of the saved files that still exist go into the mapping as UTF-16 text, each followed by CR LF,
// then one NUL, never more than 1,024 bytes.

#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinTypes.h"

#include <vector>

inline constexpr int HandBackMappingBytes = 1024;

// What the command line names, read from the last argument to the first; the first of each kind
// seen wins.
struct HandBackArguments
{
    UnicodeString Folder;
    UnicodeString MappingName;
};
HandBackArguments ReadHandBackArguments(const std::vector<UnicodeString>& arguments);

// Appends the name unless the list holds it already, compared ignoring case.
void AddSavedFile(std::vector<UnicodeString>& savedFiles, const UnicodeString& name);

// Drops the names whose files no longer exist (walking from the last to the first) and gives the
// text of the rest, each followed by CR LF, cut after the last whole name that fits in maxUnits
// UTF-16 units.
UnicodeString HandBackText(std::vector<UnicodeString>& savedFiles,
                           int maxUnits = HandBackMappingBytes / 2 - 1);

// Writes the text and its NUL at offset 0 of the mapping; false when no view can be mapped.
bool WriteHandBack(HANDLE mapping, std::vector<UnicodeString>& savedFiles);
