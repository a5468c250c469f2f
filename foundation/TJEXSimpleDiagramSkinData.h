#pragma once

// A simple diagram: label font and the colours of background, grid, axes and sections.
// Declared in a skin with the type word "simplediagram".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TJEXSimpleDiagramSkinData : public TspDataSkinCustomControl
{
public:
    explicit TJEXSimpleDiagramSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    UnicodeString FontName = u"Tahoma";
    int FontHeight = 12;
    TFontStyles FontStyle;
    TColor FontColor = 16777215;
    TColor BGColor = 0;
    TColor GridColor = 8421504;
    TColor AxisColor = 65535;
    TColor ActiveSectionColor = 3289650;
    TColor LineSectionColor = 12632256;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
