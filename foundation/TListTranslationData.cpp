#include "foundation/TListTranslationData.h"

#include "foundation/TLanguageData.h"
#include "resources/BuiltinResources.h"

TListTranslationData* ListTranslationData = nullptr;

TListTranslationData::TListTranslationData(TComponent* Owner) : TDataModule(Owner)
{
    SetName(u"ListTranslationData");
    OnDestroy = [this](TObject* Sender) { DataModuleDestroy(Sender); };

    // 1. The store takes the active language (and the external file when one is in force).
    siLang1 = new TsiLang(this);
    siLang1->SetName(u"siLang1");
    SetUpTranslationStore(siLang1, u"ListTranslationData.siLang1");

    using BuiltinResources::DisplayNameRow;
    // 2.-4. Each row's text in the active language (the English text when that is empty).
    EffectNames = new DisplayNameTable<int32_t>;
    for (int i = 0; i < BuiltinResources::kEffectNameRowCount; ++i) {
        const DisplayNameRow& row = BuiltinResources::kEffectNameRows[i];
        EffectNames->Append(row.Id, siLang1->GetText(row.Key));
    }
    TransitionNames = new DisplayNameTable<int32_t>;
    for (int i = 0; i < BuiltinResources::kTransitionNameRowCount; ++i) {
        const DisplayNameRow& row = BuiltinResources::kTransitionNameRows[i];
        TransitionNames->Append(row.Id, siLang1->GetText(row.Key));
    }
    CategoryNames = new DisplayNameTable<UnicodeString>;
    for (int i = 0; i < BuiltinResources::kCategoryNameRowCount; ++i) {
        const DisplayNameRow& row = BuiltinResources::kCategoryNameRows[i];
        CategoryNames->Append(UnicodeString(row.Name), siLang1->GetText(row.Key));
    }
}

TListTranslationData::~TListTranslationData()
{
    // The class library raises "OnDestroy" before destruction; this covers a module deleted
    // without it.
    DataModuleDestroy(this);
    if (ListTranslationData == this) {
        ListTranslationData = nullptr;
    }
}

void TListTranslationData::DataModuleDestroy(TObject*)
{
    if (EffectNames) {
        EffectNames->Clear();
        delete EffectNames;
        EffectNames = nullptr;
    }
    if (TransitionNames) {
        TransitionNames->Clear();
        delete TransitionNames;
        TransitionNames = nullptr;
    }
    if (CategoryNames) {
        CategoryNames->Clear();
        delete CategoryNames;
        CategoryNames = nullptr;
    }
}
