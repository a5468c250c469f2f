#pragma once

// The parts of a bar of bread-crumb buttons, after the pack's panel keys. It has no type word: a
// skin text cannot declare it; a control creates it with an IDName and calls LoadFromFile itself.

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TActionButtonSkinData : public TspDataSkinPanelControl
{
public:
    explicit TActionButtonSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    UnicodeString LeftButton = u"button";
    UnicodeString CentralButton = u"button";
    UnicodeString RightButton = u"button";
    TRect LeftScrollButton;
    TRect LeftScrollButtonPos;
    TRect RightScrollButton;
    TRect RightScrollButtonPos;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
