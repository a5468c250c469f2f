#pragma once

// The data compiled into the programs: the two stored skins drawn by tools/skingen, the built-in
// texts of every translation store (the ".sil" files of resources/lang and the generated
// display-name store), and the display-name row tables generated from resources/data.
// Everything here is constant data in the program image, valid for the whole run.

#include <string_view>
#include <vector>

namespace BuiltinResources {

// A stored skin container (see TspCompressedStoredSkin).
std::string_view CommonSkin();
std::string_view Windows11Skin();
// Each a complete file of the ".sil" layout holding some of the stores.
std::vector<std::string_view> LanguageFiles();

// One row of a display-name table: an integer id (effects, transitions) or an English name
// (categories), and the key of its text in the store "ListTranslationData.siLang1".
struct DisplayNameRow
{
    int Id;
    const char16_t* Name;
    const char16_t* Key;
};

extern const DisplayNameRow kEffectNameRows[];
extern const int kEffectNameRowCount;
extern const DisplayNameRow kTransitionNameRows[];
extern const int kTransitionNameRowCount;
extern const DisplayNameRow kCategoryNameRows[];
extern const int kCategoryNameRowCount;

} // namespace BuiltinResources
