#pragma once

// The gallery of disc-menu style presets: a grid of the presets' thumbnails with their translated
// names, in the collection's order. Picking a full preset (a double click, or "Apply Menu Style"
// in its pop-up menu) hands its folder to OnPresetSelected; a preset that is only a preview of a
// style pack that is not installed carries an overlay icon, and picking it offers to open the
// pack's download address instead. User-interface thread only.

#include "discmenu/model/PresetCollection.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UnicodeString.h"

#include <functional>
#include <memory>

class ExtendedListItemView;
class MubContainer;
class MubDrawDescriptor;
class MubEventDescription;
class MubItem;
class MubStandardListCollection;
class MubWrappedLineView;
class TImageList;
class TMenuItem;
class TPopupMenu;
class TsiLang;
class TFrameMenuPresets;

namespace SimpleMenu {
class MenuPresetCollection;
} // namespace SimpleMenu

using TPresetSelectedEvent = std::function<void(TFrameMenuPresets* Sender, const UnicodeString& Path)>;

class TFrameMenuPresets : public TFrame, public Presets::IEventsReceiver
{
public:
    explicit TFrameMenuPresets(TComponent* AOwner);
    // Finalize.
    ~TFrameMenuPresets() override;

    // Makes the collection, registers with it and sets its language from the program's; always
    // true (nothing when already initialised).
    bool Initialize();
    // Leaves and frees the collection; always true.
    bool Finalize();
    // Selects item index and hands its preset's folder to OnPresetSelected; nothing for an index
    // outside the gallery.
    void SelectPreset(int index);
    // Highlights the item of the preset at path (its folder or its "Preset.xml"), handing
    // nothing to OnPresetSelected: the gallery shows the style the menu already has. No item is
    // highlighted when no preset of the gallery is at path.
    void HighlightPreset(const UnicodeString& path);

    // The collection the main window fills and the video menu frame reads; null outside
    // Initialize ... Finalize.
    SimpleMenu::MenuPresetCollection* GetCollection() const { return collection.get(); }
    bool IsInitialised() const { return initialised; }

    // A preset whose "Preset.xml" loads with an empty "Style" root is a preview only.
    static bool IsPreviewOnly(Presets::Preset* preset);
    // The collection's language for a language number of the program (1 English ... 13 Chinese).
    static UnicodeString LanguageCode(int languageNumber);
    // The address of the full style pack: the installer's "IPresetPack", else the built-in one.
    static UnicodeString DownloadAddress();
    // Only web addresses (http or https with a host) are handed to the shell.
    static bool IsWebAddress(const UnicodeString& address);

    // The collection's events.
    void OnVisiblePresetsChanged(Presets::PresetCollection* collection) override;
    void OnPresetsChanged(Presets::PresetCollection* collection) override;

    // Form handlers.
    void wlvPresetsSelectionChange(TObject* Sender, MubEventDescription* Description);
    void wlvPresetsDblClick(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void Apply1Click(TObject* Sender);
    void ivPresetsDrawOverlayIcon(TObject* Sender, MubItem* Item, MubDrawDescriptor* Descriptor);

    TPresetSelectedEvent OnPresetSelected;

    // The form.
    MubContainer* conPresets = nullptr;
    std::unique_ptr<MubStandardListCollection> colPresets;
    std::unique_ptr<MubWrappedLineView> wlvPresets;
    std::unique_ptr<ExtendedListItemView> ivPresets;
    TPopupMenu* VideoPresetsMenu = nullptr;
    TMenuItem* Apply1 = nullptr;
    TImageList* ilOverlay = nullptr;
    TsiLang* siLang = nullptr;

private:
    void RebuildGallery();
    // Asks whether to download the full pack and opens its address on Yes.
    void OfferDownload();

    bool initialised = false;
    std::unique_ptr<SimpleMenu::MenuPresetCollection> collection;
};
