#pragma once

// The language dispatcher: the program's one active language. Every store links to it; a change of
// language re-applies every linked store; an external translation file, once loaded, feeds every
// store linked now and later.

#include "platform/lang/TsiLangFile.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"

#include <memory>
#include <vector>

class TsiLang;

class PLATFORM_API TsiLangDispatcher : public TComponent
{
public:
    explicit TsiLangDispatcher(TComponent* AOwner);
    ~TsiLangDispatcher() override;

    int NumOfLanguages() const { return static_cast<int>(langNames_.size()); }
    void SetNumOfLanguages(int Value);
    const std::vector<UnicodeString>& LangNames() const { return langNames_; }
    void SetLangNames(const std::vector<UnicodeString>& Names) { langNames_ = Names; }
    const UnicodeString& Language() const { return language_; }
    void SetLanguage(const UnicodeString& Value) { language_ = Value; }
    bool UseDefaultLanguage() const { return useDefaultLanguage_; }
    void SetUseDefaultLanguage(bool Value) { useDefaultLanguage_ = Value; }

    int ActiveLanguage() const { return activeLanguage_; }
    // Sets the language (1-based) and re-applies it to every linked store.
    void SetActiveLanguage(int Value);

    // The external translation file; once set it stays set.
    const UnicodeString& FileName() const { return fileName_; }
    void SetFileName(const UnicodeString& Value) { fileName_ = Value; }
    // Reads FileName and loads every linked store from it, taking the file's language names and
    // count. A file that cannot be read or parsed changes nothing: the built-in texts stay in
    // force, a line on the standard error says why, and the answer is false.
    bool LoadAllFromFile();
    // The parsed external file, or none.
    const TsiLangFile* LangFile() const { return file_.get(); }

    // Adds the store once, gives it the language names, then loads it from the external file
    // (when one is in force) or sets its active language to the dispatcher's.
    void AddLangComponent(TsiLang* Store);
    void RemoveLangComponent(TsiLang* Store);
    int LangComponentCount() const { return static_cast<int>(stores_.size()); }

private:
    std::vector<UnicodeString> langNames_;
    UnicodeString language_ = u"English";
    bool useDefaultLanguage_ = true;
    int activeLanguage_ = 1;
    UnicodeString fileName_;
    std::unique_ptr<TsiLangFile> file_;
    std::vector<TsiLang*> stores_;
};
