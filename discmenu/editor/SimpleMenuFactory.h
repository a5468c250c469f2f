#pragma once

// Where the simple menu's nodes come from: the provider of the built-in templates, the node
// factory that knows every type of a simple-menu document, and the style presets of the simple
// menu (folders holding a "Preset.xml").

#include "discmenu/model/MenuBuilder.h"
#include "discmenu/model/PresetCollection.h"
#include "discmenu/model/XMLProvider.h"

namespace SimpleMenu {

// The numbers of the built-in templates.
constexpr int kMainPageTemplate = 1;
constexpr int kChaptersPageTemplate = 2;
constexpr int kChapterTemplate = 3;
constexpr int kPreviewFrameTemplate = 7;
constexpr int kDefaultPresetTemplate = 8;
constexpr int kWorkAreaHintTemplate = 9;

// The built-in templates by number, from the program's "XMLFILE" resources. Every request to a
// factory for its type id gives a fresh provider, which reads the resources on its first GetText.
class XMLProvider : public EditorBase::XMLProvider
{
public:
    static constexpr int kTypeId = 0xA00;

    XMLProvider() = default;
    int GetTypeId() const override { return kTypeId; }
    EditorBase::Node* Clone() const override { return new XMLProvider(*this); }
    // True only when all six templates were found.
    bool Fill() override;

protected:
    XMLProvider(const XMLProvider& prototype) : EditorBase::XMLProvider(prototype) {}
    ~XMLProvider() override = default;
};

// The menu document types, the drawings, the button actions, auto texts, styles and work areas,
// and the simple menu's own; every menu it makes is a UserMenu.
class Factory : public MenuBase::Factory
{
public:
    Factory();

protected:
    ~Factory() override = default;
};

class MenuPreset : public Presets::Preset
{
public:
    // Null: the metadata is read from GetMetadataFile's file.
    Presets::PresetMetadata* LoadMetadata(const UnicodeString& path) override;
    UnicodeString GetMetadataFile(const UnicodeString& path) override { return GetPresetFile(path); }

    // The folder with a trailing delimiter and "Preset.xml".
    static UnicodeString GetPresetFile(const UnicodeString& folder);
};

class MenuPresetCollection : public Presets::PresetCollection
{
public:
    UnicodeString GetFileMask() override { return u"*"; }
    // A preset only for a folder that holds a "Preset.xml"; null otherwise.
    Presets::Preset* CreatePreset(const UnicodeString& path) override;
};

} // namespace SimpleMenu
