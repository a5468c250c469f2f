#include "foundation/TLanguageData.h"

#include "foundation/FileHelpers.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "platform/lang/TsiEscapes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ToolkitTranslation.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "resources/BuiltinResources.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

TLanguageData* LanguageData = nullptr;

namespace {

const char16_t* const kNeverTranslated[] = {
    u"Category",      u"SecondaryShortCuts", u"HelpKeyword", u"InitialDir",          u"ActivePage",
    u"ImeName",       u"DefaultExt",         u"FileName",    u"FieldName",           u"PickList",
    u"DisplayFormat", u"EditMask",           u"KeyList",     u"LookupDisplayFields", u"DropDownSpecRow",
    u"TableName",     u"DatabaseName",       u"IndexName",   u"MasterFields",
};

// The locale language code of each language, in language-number order (Qt's catalogues are
// named after them).
const char* const kLanguageCodes[] = {"en", "ru", "de", "fr", "es", "it",   "ja",
                                      "nl", "ko", "pt", "pl", "da", "zh_CN"};

} // namespace

const std::vector<UnicodeString>& TLanguageData::LanguageNames()
{
    static const std::vector<UnicodeString> names = {
        u"English", u"Russian", u"German",     u"French", u"Spanish", u"Italian", u"Japanese",
        u"Dutch",   u"Korean",  u"Portuguese", u"Polish", u"Danish",  u"Chinese"};
    return names;
}

const TsiLangFile& TLanguageData::BuiltinTexts()
{
    static const TsiLangFile* texts = [] {
        auto* merged = new TsiLangFile;
        std::vector<std::u16string> names;
        for (const auto& n : LanguageNames()) {
            names.push_back(n.Std());
        }
        merged->SetLangNames(names);
        for (std::string_view bytes : BuiltinResources::LanguageFiles()) {
            TsiLangFile part;
            if (!part.Parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
                std::fprintf(stderr, "translation: a built-in store file is damaged (%s)\n",
                             part.Error().ToUtf8().c_str());
                continue;
            }
            for (const auto& [section, keys] : part.Sections()) {
                for (const auto& [key, values] : keys) {
                    merged->SetText(section, key, values);
                }
            }
        }
        return merged;
    }();
    return *texts;
}

void SetUpTranslationStore(TsiLang* Store, const UnicodeString& StoreName)
{
    Store->SetStoreName(StoreName);
    Store->SetLangNames(TLanguageData::LanguageNames());
    Store->SetLanguage(u"English");
    Store->SetUseDefaultLanguage(true);
    Store->SetStoreAsUTF8(true);
    Store->SetLangDelim(1);
    for (const char16_t* property : kNeverTranslated) {
        Store->DoNotTranslate()->Add(property);
    }
    Store->LoadBuiltIn(TLanguageData::BuiltinTexts());
    if (LanguageData && LanguageData->LangDispatcher) {
        Store->SetLangDispatcher(LanguageData->LangDispatcher);
    }
}

TLanguageData::TLanguageData(TComponent* Owner) : TLanguageData(Owner, Application->ExeName()) {}

TLanguageData::TLanguageData(TComponent* Owner, const UnicodeString& ProgramPath) : TDataModule(Owner)
{
    SetName(u"LanguageData");
    // The module's own store is made before the escape option is switched on (step 2).
    siSetEscapeSequences(false);
    // 1. The components of the module's form description.
    LangDispatcher = new TsiLangDispatcher(this);
    LangDispatcher->SetName(u"LangDispatcher");
    LangDispatcher->SetLangNames(LanguageNames());
    LangDispatcher->SetActiveLanguage(1);
    LangDispatcher->SetLanguage(u"English");
    LangDispatcher->SetUseDefaultLanguage(true);
    Lang = new TsiLang(this);
    Lang->SetName(u"Lang");
    SetUpTranslationStore(Lang, u"LanguageData.Lang");
    Lang->SetLangDispatcher(LangDispatcher);

    // 2. Stores created from now on resolve escape sequences; the module's own store does not.
    siSetEscapeSequences(true);

    // 3. The installer's language and its character set; without the installer's value (a
    // package installs no language) the user's locale chooses.
    int curLang = 0;
    try {
        QivRegistry machine(HKEY_LOCAL_MACHINE, ProgramRegistryKey);
        curLang = machine.ValueExists(u"CurLang") ? machine.ReadInteger(u"CurLang", 0) : LanguageOfLocale();
    } catch (const Exception&) {
        curLang = LanguageOfLocale();
    }
    FontCharset = LanguageCharset(curLang);

    // 4. The translation file beside the program, when the user asked for it.
    bool useSil = false;
    try {
        useSil = QivRegistry(HKEY_CURRENT_USER, CommonRegistryKey).ReadBool(u"UseSil", false);
    } catch (const Exception&) {
        useSil = false;
    }
    if (useSil) {
        LoadTranslationFile(ProgramPath);
    }

    // 5. The active language, bounded by the count of the file when one was loaded.
    const int count = LangDispatcher->NumOfLanguages();
    if (count > 0) {
        LangDispatcher->SetActiveLanguage(curLang >= 0 && curLang < count ? curLang + 1 : 1);
    }
    // Qt's own dialogs in the same language.
    const int active = LangDispatcher->ActiveLanguage() - 1;
    Platform::UseToolkitLanguage(
        active >= 0 && active < static_cast<int>(std::size(kLanguageCodes)) ? kLanguageCodes[active] : "");
}

int TLanguageData::LanguageOfLocale()
{
    // The variables that name the language of messages, strongest first (as setlocale reads them).
    std::string locale;
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    // "de_DE.UTF-8", "pt_BR", "zh_CN.GB18030@euro": the language is what comes before '_', '.', '@'.
    const std::string language = locale.substr(0, locale.find_first_of("_.@"));
    for (size_t i = 0; i < std::size(kLanguageCodes); ++i) {
        const std::string code = kLanguageCodes[i];
        if (language == code.substr(0, code.find('_'))) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

TLanguageData::~TLanguageData()
{
    if (LanguageData == this) {
        LanguageData = nullptr;
    }
}

void TLanguageData::LoadTranslationFile(const UnicodeString& ProgramPath)
{
    const UnicodeString fileName = ChangeFileExt(ProgramPath, u".sil");
    if (REZOVUZI::FileExists(fileName) != 1) {
        return;
    }
    const HANDLE file =
        CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    unsigned char bom[3] = {0, 0, 0};
    LARGE_INTEGER size{};
    DWORD read = 0;
    const bool sized = GetFileSizeEx(file, &size) && size.QuadPart > 100;
    const bool marked = sized && ReadFile(file, bom, 3, &read, nullptr) && read == 3 && bom[0] == 0xEF &&
                        bom[1] == 0xBB && bom[2] == 0xBF;
    CloseHandle(file);
    if (!marked) {
        return;
    }
    LangDispatcher->SetFileName(fileName);
    LangDispatcher->LoadAllFromFile();
}

uint8_t TLanguageData::LanguageCharset(int32_t CurLang)
{
    switch (CurLang) {
    case 1:
        return 204; // RUSSIAN_CHARSET
    case 2:
    case 3:
    case 4:
    case 5:
    case 7:
    case 9:
    case 11:
        return 0; // ANSI_CHARSET
    case 6:
        return 128; // SHIFTJIS_CHARSET
    case 8:
        return 129; // HANGEUL_CHARSET
    case 10:
        return 238; // EASTEUROPE_CHARSET
    case 12:
        return 134; // GB2312_CHARSET
    default:
        return 1; // DEFAULT_CHARSET: English and anything unknown
    }
}
