#include "discmenu/model/TextTranslator.h"

namespace EditorBase {

TextTranslator::~TextTranslator()
{
    ReleaseObject(current_);
    ReleaseObject(list_);
}

UnicodeString TextTranslator::Translate(const UnicodeString& key)
{
    if (current_ && current_->HasKey(key)) {
        return current_->GetText(key);
    }
    return UnicodeString();
}

void TextTranslator::SetTranslationList(TranslationList* list)
{
    if (list == list_) {
        return;
    }
    if (list) {
        list->AddRef();
    }
    ReleaseObject(list_);
    list_ = list;
    Refresh();
}

void TextTranslator::SetLanguage(const UnicodeString& language)
{
    if (language == language_) {
        return;
    }
    language_ = language;
    Refresh();
}

void TextTranslator::Refresh()
{
    if (!list_) {
        return;
    }
    for (int i = 0; i < list_->Count(); ++i) {
        Translation* translation = list_->GetAt(i);
        if (translation && translation->GetLanguage() == language_) {
            translation->AddRef();
            ReleaseObject(current_);
            current_ = translation;
            return;
        }
    }
}

} // namespace EditorBase
