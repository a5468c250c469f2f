#include "platform/lang/TsiLang.h"

#include "platform/lang/TsiEscapes.h"
#include "platform/lang/TsiLangDispatcher.h"
#include "platform/vcl/Controls.h"

#include <algorithm>

TsiLang::TsiLang(TComponent* AOwner) : TComponent(AOwner), escapes_(siEscapeSequences()) {}

TsiLang::~TsiLang()
{
    if (dispatcher_) {
        dispatcher_->RemoveLangComponent(this);
    }
}

void TsiLang::SetLangDispatcher(TsiLangDispatcher* Value)
{
    if (dispatcher_ == Value) {
        return;
    }
    if (dispatcher_) {
        dispatcher_->RemoveLangComponent(this);
    }
    dispatcher_ = nullptr;
    if (Value) {
        Value->AddLangComponent(this);
    }
}

void TsiLang::LoadBuiltIn(const TsiLangFile& File)
{
    const TsiLangFile::Section* section = File.FindSection(storeName_.Std());
    if (!section) {
        return;
    }
    texts_ = *section;
}

bool TsiLang::LoadFromLangFile(const TsiLangFile& File, int Language)
{
    const TsiLangFile::Section* section = File.FindSection(storeName_.Std());
    if (!section) {
        return false;
    }
    texts_ = *section;
    langNames_.clear();
    for (const auto& name : File.LangNames()) {
        langNames_.emplace_back(name);
    }
    // The texts changed under the active language: apply them whatever the number is.
    activeLanguage_ = Language;
    ApplyTranslation();
    return true;
}

void TsiLang::SetTexts(const UnicodeString& Key, const std::vector<UnicodeString>& Texts)
{
    std::vector<std::u16string> values;
    for (const auto& t : Texts) {
        values.push_back(t.Std());
    }
    texts_[Key.Std()] = std::move(values);
}

void TsiLang::SetActiveLanguage(int Value)
{
    if (Value == activeLanguage_) {
        return;
    }
    activeLanguage_ = Value;
    ApplyTranslation();
}

int TsiLang::DesignIndex() const
{
    for (size_t i = 0; i < langNames_.size(); ++i) {
        if (langNames_[i] == language_) {
            return static_cast<int>(i) + 1;
        }
    }
    return 1;
}

UnicodeString TsiLang::GetTextIn(const UnicodeString& Key, int Language) const
{
    auto it = texts_.find(Key.Std());
    if (it == texts_.end() || Language < 1 || static_cast<size_t>(Language) > it->second.size()) {
        return {};
    }
    return UnicodeString(it->second[static_cast<size_t>(Language - 1)]);
}

UnicodeString TsiLang::Resolve(const UnicodeString& Key, int Language) const
{
    UnicodeString text = GetTextIn(Key, Language);
    if (text.IsEmpty() && useDefaultLanguage_) {
        text = GetTextIn(Key, DesignIndex());
    }
    return text;
}

UnicodeString TsiLang::GetText(const UnicodeString& Key) const
{
    UnicodeString text = Resolve(Key, activeLanguage_);
    return escapes_ ? siUnescapeText(text) : text;
}

void TsiLang::ApplyTranslation()
{
    TComponent* owner = Owner();
    if (owner) {
        for (const auto& [key, values] : texts_) {
            size_t dot = key.rfind(u'.');
            if (dot == std::u16string::npos || dot == 0 || dot + 1 == key.size()) {
                continue;
            }
            UnicodeString componentName(key.substr(0, dot));
            UnicodeString property(key.substr(dot + 1));
            if (doNotTranslate_.IndexOf(property) >= 0) {
                continue;
            }
            TComponent* target = componentName == owner->Name() ? owner : owner->FindComponent(componentName);
            auto* control = dynamic_cast<TControl*>(target);
            if (!control) {
                continue;
            }
            UnicodeString text = Resolve(UnicodeString(key), activeLanguage_);
            if (text.IsEmpty()) {
                continue;
            }
            if (property == u"Caption") {
                control->SetCaption(text);
            } else if (property == u"Hint") {
                control->SetHint(text);
            } else if (property == u"Text") {
                control->SetText(text);
            }
        }
    }
    if (OnChangeLanguage) {
        OnChangeLanguage(this);
    }
}
