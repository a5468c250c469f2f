/*
 * Loads style presets from disk and keeps them in two lists: one owns every accepted preset, the
 * other points at those that pass the filter. LoadFolder feeds each directory entry to AddPreset,
 * which has the concrete class create the preset, loads its metadata and thumbnail, sets the
 * current language and sorts it into the lists. The bulkLoading flag silences the notices of
 * single additions during a scan, so receivers refresh once at its end.
 */
#include "discmenu/model/PresetCollection.h"

#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"

namespace Presets {

namespace {

bool PathExists(const UnicodeString& path)
{
    return FileExists(path) || DirectoryExists(path);
}

} // namespace

Preset::Preset() : metadata(std::make_unique<PresetMetadata>()), thumbnail(std::make_unique<TBitmap>()) {}

Preset::~Preset() = default;

bool Preset::Load(const UnicodeString& folder)
{
    std::unique_ptr<PresetMetadata> loaded(LoadMetadata(folder));
    if (!loaded) {
        loaded = std::make_unique<PresetMetadata>();
        const UnicodeString file = GetMetadataFile(folder);
        if (file.IsEmpty() || !loaded->LoadFromFile(file, nullptr)) {
            return false;
        }
    }
    metadata = std::move(loaded);
    // Takes the picture's path from the metadata, so it must follow the move above. Its outcome
    // does not affect the result: a preset without a picture still loads.
    LoadThumbnail();
    path = folder;
    return true;
}

void Preset::LoadThumbnail()
{
    // No path gives an empty bitmap, a picture that does not open keeps the present one, and an
    // exception gives an empty one.
    try {
        const UnicodeString& file = metadata->GetThumbnailPath();
        if (file.IsEmpty()) {
            thumbnail = std::make_unique<TBitmap>();
            return;
        }
        std::unique_ptr<Gdiplus::Bitmap> picture(Gdiplus::Bitmap::FromFile(file.c_str(), FALSE));
        if (!picture || picture->GetLastStatus() != Gdiplus::Ok) {
            return;
        }
        HBITMAP handle = nullptr;
        if (picture->GetHBITMAP(Gdiplus::Color(255, 0, 0, 0), &handle) == Gdiplus::Ok && handle) {
            thumbnail->SetHandle(handle);
        }
    } catch (...) {
        thumbnail = std::make_unique<TBitmap>();
    }
}

PresetCollection::PresetCollection()
    : catalogs(std::make_unique<TStringList>()), events(std::make_unique<EventsDispatcher>())
{
}

PresetCollection::~PresetCollection()
{
    // Receivers are still told here, while the dispatcher exists. The concrete collection is
    // already gone by then, so they must not cause a call to GetFileMask or CreatePreset.
    Clear();
}

void PresetCollection::LoadFolder(const UnicodeString& folder)
{
    const UnicodeString base = IncludeTrailingPathDelimiter(folder);
    if (!DirectoryExists(base)) {
        return;
    }
    TSearchRec found;
    if (FindFirst(base + GetFileMask(), faAnyFile, found) == 0) {
        do {
            // AddPreset's -1 is ignored, so an entry that holds no preset does not stop the scan.
            bulkLoading = true;
            AddPreset(base + found.Name);
        } while (FindNext(found) == 0);
        FindClose(found);
    }
    events->OnPresetsChanged(this);
    events->OnVisiblePresetsChanged(this);
    bulkLoading = false;
}

int PresetCollection::AddPreset(const UnicodeString& path)
{
    if (!PathExists(path)) {
        return -1;
    }
    // Folders are stored without their trailing separator, the form FindPreset also compares, so
    // "/packs/blue/" and "/packs/blue" count as one preset.
    const UnicodeString name = DirectoryExists(path) ? ExcludeTrailingPathDelimiter(path) : path;
    for (const auto& preset : all) {
        if (AnsiSameText(preset->GetPath(), name)) {
            return -1;
        }
    }
    std::unique_ptr<Preset> preset(CreatePreset(name));
    if (!preset || !preset->Load(name)) {
        return -1;
    }
    // Done before the preset is stored, so receivers already find the display name in the current
    // language.
    preset->GetMetadata()->SetLanguage(language);
    Preset* added = preset.get();
    all.push_back(std::move(preset));
    const int index = static_cast<int>(all.size()) - 1;
    if (!bulkLoading) {
        events->OnPresetsChanged(this);
    }
    added->owner = this;
    const UnicodeString& catalog = added->GetMetadata()->GetCatalog();
    if (!catalog.IsEmpty() && catalogs->IndexOf(catalog) < 0) {
        catalogs->Add(catalog);
    }
    // A filtered-out preset still counts in the returned index. If the first of two presets is
    // hidden, adding the second returns 1, while GetPreset finds it at 0.
    if (Passes(added)) {
        visible.push_back(added);
        if (!bulkLoading) {
            events->OnVisiblePresetsChanged(this);
        }
    }
    return index;
}

int PresetCollection::FindPreset(const UnicodeString& path, bool visibleOnly)
{
    const UnicodeString name = ExcludeTrailingPathDelimiter(path);
    if (visibleOnly) {
        for (size_t i = 0; i < visible.size(); ++i) {
            if (AnsiSameText(visible[i]->GetPath(), name)) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    for (size_t i = 0; i < all.size(); ++i) {
        if (AnsiSameText(all[i]->GetPath(), name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void PresetCollection::Clear()
{
    // The visible list only borrows its pointers, so it is emptied before the presets are
    // destroyed.
    visible.clear();
    all.clear();
    catalogs->Clear();
    if (!bulkLoading) {
        events->OnPresetsChanged(this);
        events->OnVisiblePresetsChanged(this);
    }
}

Preset* PresetCollection::GetPreset(int index) const
{
    return index >= 0 && index < GetCount() ? visible[static_cast<size_t>(index)] : nullptr;
}

void PresetCollection::SetLanguage(const UnicodeString& newLanguage)
{
    if (newLanguage == language) {
        return;
    }
    // Kept even when the collection is empty, because AddPreset applies it to presets added later.
    language = newLanguage;
    bool any = false;
    for (const auto& preset : all) {
        if (PresetMetadata* metadata = preset->GetMetadata()) {
            metadata->SetLanguage(language);
            any = true;
        }
    }
    if (any) {
        events->OnPresetsChanged(this);
        events->OnVisiblePresetsChanged(this);
    }
}

// Both the filter value and the catalog must match. With filter 1, values 0 and -1 are hidden and
// 1 or 2 shown; with filter 0 the value is not looked at. An empty catalog filter admits every
// catalog.
bool PresetCollection::Passes(const Preset* preset) const
{
    const PresetMetadata* metadata = preset->GetMetadata();
    if (filter == 1 && metadata->GetFilter() < 1) {
        return false;
    }
    if (filter == -1 && metadata->GetFilter() != -1) {
        return false;
    }
    if (!catalogFilter.IsEmpty() && catalogFilter != metadata->GetCatalog()) {
        return false;
    }
    return true;
}

} // namespace Presets
