/*
 * Supplies the node types of a simple-menu document and recognises the folders that hold its
 * presets. The factory's constructor registers its own prototypes and takes in those of four other
 * factories. The last two registrations replace earlier ones, so the order of the calls matters.
 * Template texts come through a provider that is itself a registered prototype, which lets pages
 * ask their factory for it.
 */
#include "discmenu/editor/SimpleMenuFactory.h"

#include "discmenu/editor/SimpleMenuObjects.h"
#include "discmenu/model/ButtonActions.h"
#include "discmenu/model/MenuAutoText.h"
#include "discmenu/model/MenuStyles.h"
#include "discmenu/model/MenuValues.h"
#include "discmenu/model/MenuWorkAreas.h"

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"

namespace SimpleMenu {

bool XMLProvider::Fill()
{
    static const struct
    {
        int number;
        const char16_t* name;
    } kTemplates[] = {
        {kMainPageTemplate, u"IDXML_SM_MAIN_PAGE"},
        {kChaptersPageTemplate, u"IDXML_SM_CHAPTERS_PAGE"},
        {kChapterTemplate, u"IDXML_SM_MENU_CHAPTER"},
        {kPreviewFrameTemplate, u"IDXML_SM_PREVIEW_FRAME"},
        {kDefaultPresetTemplate, u"IDXML_SM_DEFAULTPRESET"},
        {kWorkAreaHintTemplate, u"IDXML_SM_WORK_AREA_HINT"},
    };
    bool all = true;
    for (const auto& entry : kTemplates) {
        // AddText stands left of the && so that it runs for each entry even after a failure. With
        // the second resource missing, the other five are still tried and the result is false.
        all = AddText(LoadResourceText(entry.name), entry.number) && all;
    }
    return all;
}

namespace {

// A chained factory's prototypes, kept where this factory holds one of the type already.
void Chain(EditorBase::NodeFactory* factory, EditorBase::NodeFactory* other)
{
    factory->RegisterAll(other, 0);
    // The caller's only reference ends here, so a factory passed in must not be used afterwards.
    other->Release();
}

} // namespace

Factory::Factory()
{
    EditorBase::NodeFactory::RegisterPrototype(this, 0);
    MenuBase::AddPrototype<XMLProvider>(this);
    MenuBase::AddPrototype<ButtonActionChapter>(this);
    MenuBase::AddPrototype<Chapter>(this);
    MenuBase::AddPrototype<ChapterList>(this);
    MenuBase::AddPrototype<TitleSet>(this);
    MenuBase::AddPrototype<ChapterButton>(this);
    Chain(this, new ButtonActions::Factory);
    Chain(this, new MenuAutoText::Factory);
    Chain(this, new MenuStyles::Factory);
    Chain(this, new MenuWorkAreas::Factory);
    MenuBase::AddPrototype<ChapterCaptionAutoText>(this);
    MenuBase::AddPrototype<MainPage>(this);
    MenuBase::AddPrototype<ChaptersPage>(this);
    // Both replace the plain prototypes: every menu is a user menu, and the project made from
    // the new prototype holds one.
    for (EditorBase::Node* prototype : {static_cast<EditorBase::Node*>(new UserMenu),
                                        static_cast<EditorBase::Node*>(new MenuBase::MenuProject)}) {
        // The factory must be set before Initialize: UserMenu creates its work areas through
        // GetFactory and makes none without one. The work area type was chained in above for the
        // same reason.
        prototype->SetFactory(this);
        prototype->Initialize();
        Register(prototype, 1);
        prototype->Release();
    }
}

Presets::PresetMetadata* MenuPreset::LoadMetadata(const UnicodeString& /*path*/)
{
    return nullptr;
}

UnicodeString MenuPreset::GetPresetFile(const UnicodeString& folder)
{
    return IncludeTrailingPathDelimiter(folder) + u"Preset.xml";
}

Presets::Preset* MenuPresetCollection::CreatePreset(const UnicodeString& path)
{
    // The mask "*" lets plain files through as well, so the path is first checked to be a folder.
    if (!DirectoryExists(path) || !FileExists(MenuPreset::GetPresetFile(path))) {
        return nullptr;
    }
    return new MenuPreset;
}

} // namespace SimpleMenu
