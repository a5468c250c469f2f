#pragma once

// The capture program's half of the file list exchange with the program that started it: the
// caller creates a named file mapping of 1,024 bytes, passes its name after "-sharememory:" and
// reads the mapping once Capstow has ended. Capstow writes the full paths of the captured files
// that still exist, as UTF-16 (little-endian) from the first byte, one line feed between two
// names and one NUL after the last. Nothing is written when no file is left, so a new mapping
// reads as an empty list. Nothing is ever written beyond the 1,024 bytes. User-interface thread,
// once, at the end of the run.

#include "capstow/CapturedFilmList.h"

#include "platform/vcl/UnicodeString.h"

#include <functional>
#include <vector>

inline constexpr int kHandBackMappingBytes = 1024;
// The text with its NUL in UTF-16 code units.
inline constexpr int kHandBackMappingUnits = kHandBackMappingBytes / 2;
inline constexpr char16_t kShareMemorySwitch[] = u"-sharememory:";

// The existing films of the list in their order, joined by line feeds. Only whole names go in: the
// first name that would not fit with the NUL into the mapping ends the list there, so the caller
// gets the earliest captures complete.
UnicodeString HandBackText(const CapturedFilmList& Films,
                           const std::function<bool(const UnicodeString& FileName)>& Exists);

// Looks for the first argument beginning with "-sharememory:" (compared with case) and writes the
// text of the existing films into the mapping it names, logging what happens. Nothing happens
// without such an argument or without a film list.
void HandBackCapturedFiles(const std::vector<UnicodeString>& Arguments, const CapturedFilmList* Films);
