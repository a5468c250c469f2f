#pragma once

// The skin module: the skin container every skinned form and control binds to, the two stored
// skins of the suite, the skin pack's interface texts and their translation store. Created at
// start-up right after the translation module, before every form. It decides which texts the pack
// uses, whether the pack draws window frames ("SkinFrame") and which stored skin is in force
// (the Windows 11 variant on Windows 11 workstations when Windows draws the frames).

#include "platform/lang/TsiLang.h"
#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspResourceStrData.h"
#include "platform/skin/TspSkinData.h"
#include "platform/vcl/Forms.h"

class TSkinData : public TDataModule
{
public:
    explicit TSkinData(TComponent* Owner);
    ~TSkinData() override;

    TspSkinData* GlobalSkinData = nullptr;
    TspCompressedStoredSkin* GlobalStoredSkin = nullptr;
    TspResourceStrData* GlobalResourceData = nullptr;
    TspCompressedStoredSkin* GlobalStoredSkin11 = nullptr;
    TsiLang* siLang = nullptr;

private:
    // The store's translation of the interface texts: in the design language the pack's designed
    // list, in every other language the store's six edit-menu entries.
    void ApplyResourceTexts();
};

extern TSkinData* SkinData;

// The program's global skin, or null before the skin module exists.
inline TspSkinData* GlobalSkin()
{
    return SkinData ? SkinData->GlobalSkinData : nullptr;
}
