/*
 * Keeps a list of linked stores in step with one active language and, once loaded, one parsed
 * translation file. Linking a store and loading a file end the same way: the store is offered the
 * file's texts and, when it takes none, is only switched to the active language. The list does not
 * own the stores, and a store's dispatcher_ pointer is set and cleared together with its place in
 * the list.
 */
#include "platform/lang/TsiLangDispatcher.h"

#include "platform/lang/TsiLang.h"

#include <algorithm>
#include <cstdio>

TsiLangDispatcher::TsiLangDispatcher(TComponent* AOwner) : TComponent(AOwner) {}

TsiLangDispatcher::~TsiLangDispatcher()
{
    // Stores can outlive the dispatcher, so their back pointers are cleared before it goes.
    for (TsiLang* store : stores_) {
        store->dispatcher_ = nullptr;
    }
}

void TsiLangDispatcher::SetNumOfLanguages(int Value)
{
    if (Value < 0) {
        Value = 0;
    }
    langNames_.resize(static_cast<size_t>(Value));
}

void TsiLangDispatcher::SetActiveLanguage(int Value)
{
    activeLanguage_ = Value;
    for (TsiLang* store : stores_) {
        store->SetActiveLanguage(Value);
    }
}

bool TsiLangDispatcher::LoadAllFromFile()
{
    // Parses into a fresh object, so a failure leaves an earlier file_ and the names as they were.
    auto file = std::make_unique<TsiLangFile>();
    if (!file->LoadFromFile(fileName_)) {
        std::fprintf(stderr, "translation: %s is damaged (%s); the built-in texts stay in force\n",
                     fileName_.ToUtf8().c_str(), file->Error().ToUtf8().c_str());
        return false;
    }
    file_ = std::move(file);
    langNames_.clear();
    for (const auto& name : file_->LangNames()) {
        langNames_.emplace_back(name);
    }
    for (TsiLang* store : stores_) {
        store->SetLangNames(langNames_);
        if (!store->LoadFromLangFile(*file_, activeLanguage_)) {
            store->SetActiveLanguage(activeLanguage_);
        }
    }
    return true;
}

void TsiLangDispatcher::AddLangComponent(TsiLang* Store)
{
    if (!Store || std::find(stores_.begin(), stores_.end(), Store) != stores_.end()) {
        return;
    }
    stores_.push_back(Store);
    Store->dispatcher_ = this;
    Store->SetLangNames(langNames_);
    if (!file_ || !Store->LoadFromLangFile(*file_, activeLanguage_)) {
        Store->SetActiveLanguage(activeLanguage_);
    }
}

void TsiLangDispatcher::RemoveLangComponent(TsiLang* Store)
{
    auto it = std::find(stores_.begin(), stores_.end(), Store);
    if (it != stores_.end()) {
        stores_.erase(it);
        Store->dispatcher_ = nullptr;
    }
}
