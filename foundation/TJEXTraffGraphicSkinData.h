#pragma once

// The rate graph: label font (keys in the order name, style, height, colour), axes and grid.
// Declared in a skin with the type word "traffgraphic".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TJEXTraffGraphicSkinData : public TspDataSkinCustomControl
{
public:
    explicit TJEXTraffGraphicSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    UnicodeString FontName = u"Tahoma";
    TFontStyles FontStyle;
    int FontHeight = 13;
    TColor FontColor = 0;
    TColor AxisColor = 32768;
    int AxisWidth = 1;
    TColor GridColor = 8421504;
    int GridWidth = 1;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
