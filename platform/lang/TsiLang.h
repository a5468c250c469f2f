#pragma once

// The translation store of one form or data module: its texts by key ("IDS_<n>") and by component
// property ("Component.Property", or "Component.Object.Property" for a property of an object a
// component holds, such as "lblTitle.Font.Name"), each in every language of the program. Code asks
// it for keys; a change of language sets the property texts, by name through the published
// properties (TypInfo.h), on the owner and the components it owns. The text of a string-list
// property (Items, Lines) is its lines; in the ".sil" layout its line breaks are written as the
// C escapes "\r\n" or "\n", resolved for string lists whatever the escape option.

#include "platform/lang/TsiLangFile.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/Export.h"

#include <map>
#include <string>
#include <vector>

class TsiLangDispatcher;

class PLATFORM_API TsiLang : public TComponent
{
public:
    // Takes the escape-sequence option in force now (siSetEscapeSequences) for its whole life.
    explicit TsiLang(TComponent* AOwner);
    ~TsiLang() override;

    // The section of the ".sil" layout that holds this store's texts ("LanguageData.Lang" ...).
    const UnicodeString& StoreName() const { return storeName_; }
    void SetStoreName(const UnicodeString& Value) { storeName_ = Value; }

    int NumOfLanguages() const { return static_cast<int>(langNames_.size()); }
    const std::vector<UnicodeString>& LangNames() const { return langNames_; }
    void SetLangNames(const std::vector<UnicodeString>& Names) { langNames_ = Names; }
    // The design language: the one whose texts the form description holds.
    const UnicodeString& Language() const { return language_; }
    void SetLanguage(const UnicodeString& Value) { language_ = Value; }
    bool UseDefaultLanguage() const { return useDefaultLanguage_; }
    void SetUseDefaultLanguage(bool Value) { useDefaultLanguage_ = Value; }
    bool EscapeSequences() const { return escapes_; }

    // Settings of the pack kept for the form descriptions; the ".sil" layout is always UTF-8.
    bool StoreAsUTF8() const { return storeAsUtf8_; }
    void SetStoreAsUTF8(bool Value) { storeAsUtf8_ = Value; }
    int LangDelim() const { return langDelim_; }
    void SetLangDelim(int Value) { langDelim_ = Value; }
    // Properties never translated: a key naming one of these at any step of its path is not
    // applied. A component's own Name is never translated either.
    TStringList* DoNotTranslate() { return &doNotTranslate_; }

    // Links the store to the dispatcher (see TsiLangDispatcher::AddLangComponent).
    TsiLangDispatcher* LangDispatcher() const { return dispatcher_; }
    void SetLangDispatcher(TsiLangDispatcher* Value);

    // Takes the store's section of a parsed layout as its texts (the built-in texts); a layout
    // without the section leaves the texts as they are. Language names are not changed.
    void LoadBuiltIn(const TsiLangFile& File);
    // Takes the store's section of an external file and the file's language names, then applies
    // the language. False (nothing changed) when the file has no section of this store.
    bool LoadFromLangFile(const TsiLangFile& File, int Language);
    void SetTexts(const UnicodeString& Key, const std::vector<UnicodeString>& Texts);

    int ActiveLanguage() const { return activeLanguage_; }
    // Applies the texts of the language (1-based) to the owner's components; nothing happens
    // when the language is already active. A text a property cannot take (a word for a number, a
    // property the class does not publish) leaves that property as it was.
    void SetActiveLanguage(int Value);

    // The text of a key in the active language; an empty text falls back to the design language
    // when UseDefaultLanguage is on; escapes resolved when the store was created with the option.
    // A key the store does not hold gives an empty text.
    UnicodeString GetText(const UnicodeString& Key) const;
    UnicodeString GetTextOrDefault(const UnicodeString& Key) const { return GetText(Key); }
    // The text of a key in a given language, as stored (no fallback, no escapes).
    UnicodeString GetTextIn(const UnicodeString& Key, int Language) const;
    bool HasKey(const UnicodeString& Key) const { return texts_.count(Key.Std()) != 0; }

    TNotifyEvent OnChangeLanguage;

private:
    friend class TsiLangDispatcher;
    void ApplyTranslation();
    UnicodeString Resolve(const UnicodeString& Key, int Language) const;
    int DesignIndex() const;

    UnicodeString storeName_;
    std::vector<UnicodeString> langNames_;
    UnicodeString language_ = u"English";
    bool useDefaultLanguage_ = true;
    bool storeAsUtf8_ = true;
    int langDelim_ = 1;
    bool escapes_ = false;
    TStringList doNotTranslate_;
    TsiLangDispatcher* dispatcher_ = nullptr;
    std::map<std::u16string, std::vector<std::u16string>> texts_;
    int activeLanguage_ = 1;
};
