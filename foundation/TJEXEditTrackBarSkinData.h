#pragma once

// A track bar with a value scale and an edit box, after the pack's track bar keys.
// Declared in a skin with the type word "edittrackbar".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TJEXEditTrackBarSkinData : public TspDataSkinTrackBarControl
{
public:
    explicit TJEXEditTrackBarSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TRect RectForDrawTrackArea;
    TRect DisRectForDrawTrackArea;
    TPoint dtaLTPoint;
    TPoint dtaRBPoint;
    TRect ValueScaleRect;
    TRect DisValueScaleRect;
    TPoint TBVSLTPoint;
    TPoint TBVSRBPoint;
    TRect EditRect;
    UnicodeString SkinEditName = u"edit";
    UnicodeString FontName = u"Arial";
    int FontHeight = 12;
    TFontStyles FontStyle;
    TColor FontColor = 0;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
