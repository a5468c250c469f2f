#pragma once

// The tab control: caption font and colours, the tab, background and page areas with their client
// rectangles, the close button in three states, the insertion mark and the scroll buttons.
// Declared in a skin with the type word "jextabcontrol".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TJEXTabControlSkinData : public TspDataSkinCustomControl
{
public:
    explicit TJEXTabControlSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    UnicodeString FontName = u"Tahoma";
    int FontHeight = 12;
    TFontStyles FontStyle;
    TColor FontColor = 0;
    TColor SelectedFontColor = 16777215;
    TColor ActivedFontColor = 0;
    TRect TabRect;
    TRect ActiveTabRect;
    TRect FocusTabRect;
    TRect TabRectClient;
    TRect TabsBackgroundRect;
    TRect TabsBackgroundRectClient;
    TRect ContentRect;
    TRect ContentRectClient;
    TRect CloseButtonRect;
    TRect CloseButtonActiveRect;
    TRect CloseButtonDownRect;
    bool ButtonTransparent = false;
    TColor ButtonTransparentColor = 16711935;
    int ButtonOffsetX = 2;
    int ButtonOffsetY = 2;
    TRect InsertTabDeviderRect;
    UnicodeString ScrollButtonSkinName = u"";
    TColor UnderTabsLineColor = 8421504;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
