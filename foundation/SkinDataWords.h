#pragma once

// The type words of the programs' own skin-data classes: the 25 words that the skin container's
// reader and writer of the entry list accept besides the pack's own, each creating one class.
// The word table fixes the writer's order (a class is tested ahead of the classes it derives
// from: "groupline" and "line" ahead of "selection", "maskspin" ahead of the pack's edit box,
// "multytrim" and "edittrackbar" ahead of the pack's track bar, "exttreeview" ahead of the pack's
// tree view); the pack's own words are tested after all of them.
//
// Each skin-data class binds its word once, before the skin module reads a skin:
//   BindInhouseSkinWord(spMakeSkinControlWord<TQivLineSkinData>(u"line"));
// A word without a bound class is not known to the reader: its declarations create nothing.

#include "platform/skin/TspSkinData.h"
#include "platform/vcl/UnicodeString.h"

#include <vector>

// The 25 words in the writer's order.
const std::vector<UnicodeString>& InhouseSkinWords();

// Binds a class to one of the 25 words and hands the container the bound words in table order.
// False (nothing bound) for a word that is not in the table.
bool BindInhouseSkinWord(const TspSkinControlWord& Word);

// Hands the container the words bound so far, in table order (the skin module calls it before
// its first skin is read).
void RegisterInhouseSkinWords();
