#pragma once

// Style presets: folders holding a menu style with a thumbnail and a display name in several
// languages, and the collection of those found by scanning folders. The collection keeps every
// preset it accepted (in the order found), the visible ones that pass its filter, and the
// distinct catalog names; it switches the display names to a language and tells registered
// receivers when presets or the visible ones change. The concrete preset and collection (which
// file a preset reads, which folder entries are tried) are the simple menu's.
//
// Preset folders come from downloaded packs: a folder without a readable file, a damaged
// picture or a path met before is skipped or left without its thumbnail, never a failure.
// One thread (the user-interface thread).

#include "discmenu/model/PresetMetadata.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/UnicodeString.h"
#include "timeline/model/EventsDispatcher.h"

#include <memory>
#include <vector>

namespace Presets {

class PresetCollection;

class Preset
{
public:
    Preset();
    Preset(const Preset&) = delete;
    Preset& operator=(const Preset&) = delete;

    // The preset's own metadata for the folder, or null to read GetMetadataFile's file.
    virtual PresetMetadata* LoadMetadata(const UnicodeString& path) = 0;
    // The file that describes the preset of the folder; empty when there is none.
    virtual UnicodeString GetMetadataFile(const UnicodeString& path) = 0;
    virtual ~Preset();

    // Reads the metadata and the thumbnail; false (keeping the previous metadata and path) when
    // there is no metadata. A thumbnail that cannot be read leaves the previous one.
    bool Load(const UnicodeString& path);

    PresetMetadata* GetMetadata() const { return metadata.get(); }
    // The picture drawn over opaque black at its own size; empty when there is none.
    TBitmap* GetThumbnail() const { return thumbnail.get(); }
    const UnicodeString& GetPath() const { return path; }
    PresetCollection* GetOwner() const { return owner; }

private:
    friend class PresetCollection;
    void LoadThumbnail();

    PresetCollection* owner = nullptr;
    std::unique_ptr<PresetMetadata> metadata;
    UnicodeString path;
    std::unique_ptr<TBitmap> thumbnail;
};

class IEventsReceiver
{
public:
    virtual void OnVisiblePresetsChanged(PresetCollection* collection) = 0;
    virtual void OnPresetsChanged(PresetCollection* collection) = 0;

protected:
    ~IEventsReceiver() = default;
};

class EventsDispatcher : public TimeLineEditing::EventsDispatcher<IEventsReceiver>
{
public:
    ~EventsDispatcher() override = default;
    void OnVisiblePresetsChanged(PresetCollection* collection)
    {
        Deliver(&IEventsReceiver::OnVisiblePresetsChanged, collection);
    }
    void OnPresetsChanged(PresetCollection* collection)
    {
        Deliver(&IEventsReceiver::OnPresetsChanged, collection);
    }
};

class PresetCollection
{
public:
    PresetCollection();
    PresetCollection(const PresetCollection&) = delete;
    PresetCollection& operator=(const PresetCollection&) = delete;

    // The mask of the folder entries LoadFolder tries.
    virtual UnicodeString GetFileMask() = 0;
    // A new preset for the path, or null when the path holds none.
    virtual Preset* CreatePreset(const UnicodeString& path) = 0;
    // Destroys every preset (Clear).
    virtual ~PresetCollection();

    // Tries every entry of an existing folder ("." and ".." too) and then tells the receivers
    // once: presets changed, visible presets changed. Nothing for a folder that does not exist.
    void LoadFolder(const UnicodeString& folder);
    // The index among all presets; -1 when the path does not exist, is in the collection already
    // (compared without regard to case) or holds no readable preset.
    int AddPreset(const UnicodeString& path);
    // The index of the preset of that path (without regard to case) among the visible or all
    // presets; -1 when there is none.
    int FindPreset(const UnicodeString& path, bool visibleOnly);
    void Clear();
    // Visible presets.
    int GetCount() const { return static_cast<int>(visible.size()); }
    // A visible preset; null outside 0 .. count - 1.
    Preset* GetPreset(int index) const;
    int GetAllCount() const { return static_cast<int>(all.size()); }
    // Switches every display name; the receivers hear of it when some preset has metadata.
    void SetLanguage(const UnicodeString& language);
    EventsDispatcher* GetEventsDispatcher() const { return events.get(); }
    // The distinct catalogs, in the order met (compared without regard to case).
    TStringList* GetCatalogs() const { return catalogs.get(); }
    int GetFilter() const { return filter; }
    const UnicodeString& GetCatalogFilter() const { return catalogFilter; }
    const UnicodeString& GetLanguage() const { return language; }

protected:
    // Set by a concrete collection before it is filled: 1 shows presets whose filter is 1 or
    // more, -1 only those of filter -1; a catalog filter shows only that catalog (exactly).
    int filter = 0;
    UnicodeString catalogFilter;

private:
    bool Passes(const Preset* preset) const;

    std::vector<std::unique_ptr<Preset>> all;
    std::vector<Preset*> visible;
    std::unique_ptr<TStringList> catalogs;
    UnicodeString language;
    std::unique_ptr<EventsDispatcher> events;
    bool bulkLoading = false;
};

} // namespace Presets
