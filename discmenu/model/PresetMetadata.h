#pragma once

// What a style preset's file says about the preset: its name, the display name in the user's
// language, its catalog, thumbnail and filter value. The file is XML whose root element (of any
// name) carries the attributes "preset_name", "preset_name_translation", "preset_catalog",
// "preset_thumbpath" and "preset_filter". Preset files come with downloaded packs, so nothing in
// them is trusted: texts of any length are read whole, and a damaged file is simply not read.
// One thread (the user-interface thread).

#include "platform/vcl/UnicodeString.h"

#include <memory>
#include <utility>
#include <vector>

namespace EditorBase {
class PathConverter;
}

namespace Presets {

class PresetMetadata
{
public:
    // The translations of the display name: (language code, text) in the order written.
    class Translator
    {
    public:
        // Empties the table, then reads "code:text;code:text...": each code is trimmed of white
        // space at both ends, each text is taken as written; a text ending in ";" adds a last
        // entry with an empty code. Codes and texts of any length are kept whole.
        void Parse(const UnicodeString& text);
        // The text of the first entry with exactly that code; null when there is none.
        const UnicodeString* Find(const UnicodeString& language) const;
        int GetCount() const { return static_cast<int>(entries.size()); }
        const std::pair<UnicodeString, UnicodeString>& GetEntry(int index) const
        {
            return entries[static_cast<size_t>(index)];
        }

    private:
        std::vector<std::pair<UnicodeString, UnicodeString>> entries;
    };

    PresetMetadata();
    PresetMetadata(const PresetMetadata& other);
    PresetMetadata& operator=(const PresetMetadata& other);
    ~PresetMetadata();

    // Reads the file's root element; false when the file does not load as XML. Without a
    // converter the thumbnail path is made absolute against the file's folder ("$basepath$"
    // means the preset's folder).
    bool LoadFromFile(const UnicodeString& file, EditorBase::PathConverter* converter);
    // The display name becomes the translation for the language when there is a non-empty one;
    // otherwise it stays as it was.
    void SetLanguage(const UnicodeString& language);

    const UnicodeString& GetName() const { return name; }
    const UnicodeString& GetDisplayName() const { return displayName; }
    const UnicodeString& GetCatalog() const { return catalog; }
    const UnicodeString& GetThumbnailPath() const { return thumbnailPath; }
    int GetFilter() const { return filter; }
    const Translator& GetTranslator() const { return *translator; }

private:
    UnicodeString name;
    UnicodeString displayName;
    UnicodeString catalog;
    UnicodeString thumbnailPath;
    int filter = 0;
    std::unique_ptr<Translator> translator;
};

} // namespace Presets
