#pragma once

// Items of a thumbnail browser in the layouts "PT", "PL" (items and their text areas) and "PWI"
// (items with a client rectangle), the insertion mark, three fonts, two text intervals and the
// entries of the left and right buttons.
// Declared in a skin with the type word "thumbnailbrowser".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TJEXThumbnailBrowserData : public TspDataSkinCustomControl
{
public:
    explicit TJEXThumbnailBrowserData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TRect PTItemRect;
    TPoint PTLTIPoint;
    TPoint PTRBIPoint;
    TRect PTSelectItemRect;
    TPoint PTLTSIPoint;
    TPoint PTRBSIPoint;
    TRect PTActiveItemRect;
    TPoint PTLTSAPoint;
    TPoint PTRBSAPoint;
    TRect PTTextRect;
    TRect PTTextClientRect;
    TPoint PTLTTPoint;
    TPoint PTRBTPoint;
    TRect PTSelectTextRect;
    TPoint PTLTSTPoint;
    TPoint PTRBSTPoint;
    TRect PTActiveTextRect;
    TPoint PTLTATPoint;
    TPoint PTRBATPoint;
    TRect PLItemRect;
    TPoint PLLTIPoint;
    TPoint PLRBIPoint;
    TRect PLSelectItemRect;
    TPoint PLLTSIPoint;
    TPoint PLRBSIPoint;
    TRect PLActiveItemRect;
    TPoint PLLTSAPoint;
    TPoint PLRBSAPoint;
    TRect PLTextRect;
    TPoint PLLTTPoint;
    TPoint PLRBTPoint;
    TRect PLSelectTextRect;
    TPoint PLLTSTPoint;
    TPoint PLRBSTPoint;
    TRect PLActiveTextRect;
    TPoint PLLTATPoint;
    TPoint PLRBATPoint;
    TRect PWIItemRect;
    TRect PWIClientRect;
    TPoint PWILTIPoint;
    TPoint PWIRBIPoint;
    TRect PWISelectItemRect;
    TPoint PWILTSIPoint;
    TPoint PWIRBSIPoint;
    TRect PWIActiveItemRect;
    TPoint PWILTSAPoint;
    TPoint PWIRBSAPoint;
    TRect ToInsertItemRect;
    TPoint TIILTPoint;
    TPoint TIIRBPoint;
    UnicodeString PTFontName = u"Tahoma";
    int PTFontHeight = 13;
    TFontStyles PTFontStyle;
    TColor PTFontColor = 0;
    UnicodeString PLFontName = u"Tahoma";
    int PLFontHeight = 13;
    TFontStyles PLFontStyle;
    TColor PLFontColor = 0;
    UnicodeString PLFontName1 = u"Tahoma";
    int PLFontHeight1 = 13;
    TFontStyles PLFontStyle1;
    TColor PLFontColor1 = 0;
    int FirstTextInterval = 0;
    int SecondTextInterval = 0;
    UnicodeString LeftButtonSkinDataName = u"button";
    UnicodeString RightButtonSkinDataName = u"button";

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
