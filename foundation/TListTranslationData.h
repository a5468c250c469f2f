#pragma once

// The display-name tables of the editor: effect id, transition id and English category name to
// the name shown to the user, filled once at creation from the module's translation store in the
// language active at that moment and kept unchanged until the module is destroyed.

#include "foundation/DisplayNameTable.h"
#include "platform/lang/TsiLang.h"
#include "platform/vcl/Forms.h"

#include <cstdint>
#include <memory>

class TListTranslationData : public TDataModule
{
public:
    explicit TListTranslationData(TComponent* Owner);
    ~TListTranslationData() override;

    // "OnDestroy": removes the rows of every table, frees it and clears the field.
    void DataModuleDestroy(TObject* Sender);

    TsiLang* siLang1 = nullptr;
    DisplayNameTable<int32_t>* EffectNames = nullptr;
    DisplayNameTable<int32_t>* TransitionNames = nullptr;
    DisplayNameTable<UnicodeString>* CategoryNames = nullptr;
};

extern TListTranslationData* ListTranslationData;
