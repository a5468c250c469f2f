#pragma once

// The translation module: the program's one language dispatcher, to which every translation store
// links. Created at start-up before every form and every other module with a store; it chooses
// the active language from the installer's "CurLang", derives the font character set of that
// language, and, when the user asked for it ("UseSil"), lets the translation file beside the
// program replace the built-in texts.

#include "platform/lang/TsiLang.h"
#include "platform/lang/TsiLangDispatcher.h"
#include "platform/lang/TsiLangFile.h"
#include "platform/vcl/Forms.h"

#include <cstdint>

class TLanguageData : public TDataModule
{
public:
    explicit TLanguageData(TComponent* Owner);
    // The same for a program at the given path: the translation file is that path with ".sil".
    TLanguageData(TComponent* Owner, const UnicodeString& ProgramPath);
    ~TLanguageData() override;

    // The Windows font character set of a "CurLang" value (language number minus 1); 1
    // (DEFAULT_CHARSET) for English and for values outside 0 ... 12.
    static uint8_t LanguageCharset(int32_t CurLang);
    // The "CurLang" value (language number minus 1) of the user's locale (LC_ALL, LC_MESSAGES,
    // LANG: "de_DE.UTF-8" is German); 0 (English) for a language the suite does not speak.
    static int LanguageOfLocale();

    // The built-in texts of every store of the suite, parsed once.
    static const TsiLangFile& BuiltinTexts();
    // The language names in language-number order.
    static const std::vector<UnicodeString>& LanguageNames();

    TsiLangDispatcher* LangDispatcher = nullptr;
    TsiLang* Lang = nullptr;
    uint8_t FontCharset = 1;

private:
    void LoadTranslationFile(const UnicodeString& ProgramPath);
};

extern TLanguageData* LanguageData;

// Settings every store of the programs shares (languages, design language, the properties never
// translated), then its built-in texts and its link to the dispatcher when the module exists.
void SetUpTranslationStore(TsiLang* Store, const UnicodeString& StoreName);
