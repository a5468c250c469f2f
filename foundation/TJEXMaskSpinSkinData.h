#pragma once

// The masked time spin edit, after the pack's edit box keys: the entries of its buttons.
// Declared in a skin with the type word "maskspin".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TJEXMaskSpinSkinData : public TspDataSkinEditControl
{
public:
    explicit TJEXMaskSpinSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    UnicodeString SkinUpDownName = u"vupdown";
    UnicodeString SkinButtonName = u"resizebutton";

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
