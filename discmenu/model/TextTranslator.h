#pragma once

// Picks, from a list of translations, the one whose language is the current language, and
// translates keys with it. A language the list lacks keeps the translation chosen before, so
// the texts stay those of the previous language. Holds its list and its current translation by
// reference counts.

#include "discmenu/model/Translation.h"

#include "platform/vcl/UnicodeString.h"

namespace EditorBase {

class ITranslator
{
public:
    virtual UnicodeString Translate(const UnicodeString& key) = 0;

protected:
    ~ITranslator() = default;
};

class TextTranslator : public ITranslator
{
public:
    TextTranslator() = default;
    TextTranslator(const TextTranslator&) = delete;
    TextTranslator& operator=(const TextTranslator&) = delete;
    virtual ~TextTranslator();

    // Empty for an unknown key or without a current translation.
    UnicodeString Translate(const UnicodeString& key) override;
    // Null is allowed.
    void SetTranslationList(TranslationList* list);
    void SetLanguage(const UnicodeString& language);

    const UnicodeString& GetLanguage() const { return language_; }
    Translation* GetCurrentTranslation() const { return current_; }

private:
    void Refresh();

    UnicodeString language_;
    TranslationList* list_ = nullptr;
    Translation* current_ = nullptr;
};

} // namespace EditorBase
