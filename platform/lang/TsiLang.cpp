#include "platform/lang/TsiLang.h"

#include "platform/lang/TsiEscapes.h"
#include "platform/lang/TsiLangDispatcher.h"
#include "platform/vcl/TypInfo.h"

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

namespace {

// The object whose property the path names and that property's name: "Caption" names a property of
// Target itself, "Font.Name" the Name of the object Target's Font property holds. Null when a
// step of the path is no published object property, or when a step is never to be translated.
TObject* PropertyOwner(TObject* Target, const std::u16string& Path, const TStringList& DoNotTranslate,
                       UnicodeString& PropName)
{
    size_t start = 0;
    for (;;) {
        const size_t dot = Path.find(u'.', start);
        const UnicodeString step(
            Path.substr(start, dot == std::u16string::npos ? std::u16string::npos : dot - start));
        if (step.IsEmpty() || DoNotTranslate.IndexOf(step) >= 0) {
            return nullptr;
        }
        if (dot == std::u16string::npos) {
            PropName = step;
            return Target;
        }
        PPropInfo info = GetPropInfo(Target, step);
        if (!info || info->PropType->Kind != tkClass) {
            return nullptr;
        }
        Target = info->GetObj(Target);
        if (!Target) {
            return nullptr;
        }
        start = dot + 1;
    }
}

// Whether the property holds a string list. The text of such a property is its lines; in the
// ".sil" layout, where a text is one line, the line breaks are written as the escapes "\r\n" or
// "\n" (a backslash as "\\"), resolved whatever the escape option of the store.
bool IsStringListProperty(TObject* Object, const UnicodeString& PropName)
{
    PPropInfo info = GetPropInfo(Object, PropName);
    return info && info->PropType->Kind == tkClass &&
           dynamic_cast<TStrings*>(info->GetObj(Object)) != nullptr;
}

} // namespace

void TsiLang::ApplyTranslation()
{
    TComponent* owner = Owner();
    if (owner) {
        for (const auto& [key, values] : texts_) {
            // "Component.Property" or "Component.Object.Property"; component names hold no dot.
            const size_t dot = key.find(u'.');
            if (dot == std::u16string::npos || dot == 0 || dot + 1 == key.size()) {
                continue;
            }
            const UnicodeString componentName(key.substr(0, dot));
            TComponent* target =
                componentName.CompareIC(owner->Name()) == 0 ? owner : owner->FindComponent(componentName);
            if (!target) {
                continue;
            }
            UnicodeString property;
            TObject* object = PropertyOwner(target, key.substr(dot + 1), doNotTranslate_, property);
            // A component's name is how its owner finds it: a text never renames it.
            if (!object || (object == target && property.CompareIC(u"Name") == 0)) {
                continue;
            }
            UnicodeString text = Resolve(UnicodeString(key), activeLanguage_);
            if (text.IsEmpty()) {
                continue;
            }
            if (IsStringListProperty(object, property)) {
                text = siUnescapeText(text);
            }
            // A text the property cannot take (a number property given a word, a property the
            // class does not publish) leaves that property as it is; the other texts still apply.
            try {
                SetPropValue(object, property, text);
            } catch (const EPropertyError&) {
            } catch (const EPropertyConvertError&) {
            }
        }
    }
    if (OnChangeLanguage) {
        OnChangeLanguage(this);
    }
}
