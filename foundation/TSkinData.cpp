/*
 * Builds the skin module in its constructor and keeps its interface texts in step with the
 * language. Type words are registered first, then the components are created and the built-in
 * skins loaded, and only then do the language, the registry and the Windows version settle the
 * texts, the frame drawing and the stored skin. Later language changes arrive through siLang's
 * handler, which rewrites the list held by GlobalResourceData.
 */
#include "foundation/TSkinData.h"

#include "foundation/QivRegistry.h"
#include "foundation/SkinDataClasses.h"
#include "foundation/SkinDataWords.h"
#include "foundation/SuiteConstants.h"
#include "foundation/TLanguageData.h"
#include "platform/win/WinVersion.h"
#include "resources/BuiltinResources.h"

TSkinData* SkinData = nullptr;

namespace {

constexpr uint8_t kShiftJisCharset = 128;
// Each key serves twice in ApplyResourceTexts: to look up the translation and as the name before
// the equals sign.
const char16_t* const kEditMenuKeys[] = {u"EDIT_UNDO",  u"EDIT_COPY",   u"EDIT_CUT",
                                         u"EDIT_PASTE", u"EDIT_DELETE", u"EDIT_SELECTALL"};

void LoadBuiltinSkin(TspCompressedStoredSkin* Skin, std::string_view Bytes)
{
    Skin->LoadFromCompressedData(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
}

} // namespace

TSkinData::TSkinData(TComponent* Owner) : TDataModule(Owner)
{
    SetName(u"SkinData");
    // The in-house type words and their classes must be known before the first skin text is read.
    BindSkinDataClasses();
    RegisterInhouseSkinWords();

    // 1. The components of the module's form description.
    GlobalSkinData = new TspSkinData(this);
    GlobalSkinData->SetName(u"GlobalSkinData");
    GlobalSkinData->DlgTreeViewDrawSkin = true;
    GlobalSkinData->DlgTreeViewItemSkinDataName = u"listbox";
    GlobalSkinData->DlgListViewDrawSkin = true;
    GlobalSkinData->DlgListViewItemSkinDataName = u"listbox";
    GlobalSkinData->AnimationForAllWindows = false;
    GlobalSkinData->ShowLayeredBorders = true;
    GlobalSkinData->SetSkinnableForm(true);
    GlobalSkinData->EnableSkinEffects = true;
    GlobalSkinData->AeroBlurEnabled = true;
    GlobalSkinData->ShowButtonGlowFrames = true;
    GlobalSkinData->ShowCaptionButtonGlowFrames = true;
    GlobalSkinData->SetSkinIndex(0);
    GlobalSkinData->ChangeSystemColors = false;
    GlobalSkinData->SystemColorHooks = {clHighlight};

    GlobalStoredSkin = new TspCompressedStoredSkin(this);
    GlobalStoredSkin->SetName(u"GlobalStoredSkin");
    GlobalStoredSkin->SetDescription(u"Common Flat skin");
    GlobalStoredSkin->SetFileName(u"skin.ini");
    LoadBuiltinSkin(GlobalStoredSkin, BuiltinResources::CommonSkin());

    GlobalResourceData = new TspResourceStrData(this);
    GlobalResourceData->SetName(u"GlobalResourceData");
    GlobalResourceData->SetCharSet(kShiftJisCharset);

    GlobalStoredSkin11 = new TspCompressedStoredSkin(this);
    GlobalStoredSkin11->SetName(u"GlobalStoredSkin11");
    GlobalStoredSkin11->SetDescription(u"Alternative skin for Windows 11");
    GlobalStoredSkin11->SetFileName(u"skin.ini");
    LoadBuiltinSkin(GlobalStoredSkin11, BuiltinResources::Windows11Skin());

    // The common skin is the starting choice; step 5 may replace it.
    GlobalSkinData->SetCompressedStoredSkin(GlobalStoredSkin);

    siLang = new TsiLang(this);
    siLang->SetName(u"siLang");
    // The handler uses both GlobalResourceData and siLang, so it is attached only once both exist,
    // and before the translation store is set up.
    siLang->OnChangeLanguage = [this](TObject*) { ApplyResourceTexts(); };
    SetUpTranslationStore(siLang, u"SkinData.siLang");

    // 2. The interface texts follow the active language when it is one of the 13.
    const int active = LanguageData ? LanguageData->LangDispatcher->ActiveLanguage() : 1;
    if (active >= 1 && active <= 13) {
        GlobalSkinData->SetResourceStrData(GlobalResourceData);
        GlobalResourceData->SetCharSet(LanguageData ? LanguageData->FontCharset : 1);
    }

    // 3. The Windows version.
    OSVERSIONINFOEXW version{};
    // GetVersionExW needs the size filled in beforehand; the size of the extended structure is
    // what asks for wProductType, used in step 5.
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&version));

    // 4. Who draws the window frames.
    const bool frameDefault = version.dwMajorVersion < 6;
    bool skinFrame = frameDefault;
    try {
        skinFrame = QivRegistry(HKEY_LOCAL_MACHINE, ProgramRegistryKey).ReadBool(u"SkinFrame", frameDefault);
    } catch (const Exception&) {
        skinFrame = frameDefault;
    }
    // Replaces the provisional true set when the component was created.
    GlobalSkinData->SetSkinnableForm(skinFrame);

    // 5. The Windows 11 variant on Windows 11 workstations whose frames Windows draws.
    if (version.dwMajorVersion == 10 && version.dwMinorVersion == 0 && version.dwBuildNumber > 21999 &&
        version.wProductType == VER_NT_WORKSTATION && !skinFrame) {
        GlobalSkinData->SetCompressedStoredSkin(GlobalStoredSkin11);
    }
}

// Clears the global only if it points at this object, so destroying another instance leaves the
// current one in place. From then on GlobalSkin() gives null.
TSkinData::~TSkinData()
{
    if (SkinData == this) {
        SkinData = nullptr;
    }
}

void TSkinData::ApplyResourceTexts()
{
    TStringList* list = GlobalResourceData->ResStrings();
    const int design = 1;
    if (siLang->ActiveLanguage() == design) {
        // The cast only satisfies Assign's parameter type; the default list is the source of the
        // copy.
        list->Assign(const_cast<TStringList*>(&TspResourceStrData::DefaultStrings()));
        return;
    }
    // Emptied first, so repeated language changes do not pile up entries.
    list->Clear();
    for (const char16_t* key : kEditMenuKeys) {
        list->Add(UnicodeString(key) + u"=" + siLang->GetText(key));
    }
}
