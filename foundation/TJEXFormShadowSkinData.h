#pragma once

// The shadow around a form: its picture and the margins on the four sides.
// Declared in a skin with the type word "formshadow".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TJEXFormShadowSkinData : public TspDataSkinCustomControl
{
public:
    explicit TJEXFormShadowSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    int FormImageIndex = -1;
    int LeftSpacing = 0;
    int TopSpacing = 0;
    int RightSpacing = 0;
    int BottomSpacing = 0;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
