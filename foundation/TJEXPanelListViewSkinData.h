#pragma once

// A list view of panels: the entries it borrows, the item font and the item colours.
// Declared in a skin with the type word "panellistview".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TJEXPanelListViewSkinData : public TspDataSkinCustomControl
{
public:
    explicit TJEXPanelListViewSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    UnicodeString SkinHeaderName = u"resizebutton";
    UnicodeString SkinCheckBoxName = u"checkbox";
    UnicodeString SkinVScrollName = u"vscrollbar";
    UnicodeString FontName = u"Tahoma";
    int FontHeight = 12;
    TFontStyles FontStyle;
    TColor FontColor = 0;
    TColor ItemColor = 16777215;
    TColor ItemSecondColor = 8421504;
    TColor ItemActiveColor = static_cast<TColor>(0xFF000013u);
    TColor GridColor = 0;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
