#pragma once

// A disk usage bar in three parts (used space, free space, space left), each drawn from a left
// end, a middle and a right end, with a legend mark for each. The font keys are written in lower
// case; a new entry has the font height 12, one read without "fontheight" 13.
// Declared in a skin with the type word "diskinfo".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TJEXDiskInfoSkinData : public TspDataSkinCustomControl
{
public:
    explicit TJEXDiskInfoSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    UnicodeString fontname = u"Tahoma";
    int fontheight = 12;
    TFontStyles fontstyle;
    TColor fontcolor = 0;
    TRect UsedLRect;
    TRect UsedMRect;
    TRect UsedRRect;
    TRect FreeLRect;
    TRect FreeMRect;
    TRect FreeRRect;
    TRect RemainingLRect;
    TRect RemainingMRect;
    TRect RemainingRRect;
    TRect LegendUsedRect;
    TRect LegendFreeRect;
    TRect LegendRemainingRect;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
