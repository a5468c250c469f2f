#pragma once

// The storyboard: frames (clip slots), transitions between them and captions, each in the states
// normal, active ("Act"), selected ("Sel") and disabled ("Dis"), with the fonts of the frame
// texts and captions.
// Declared in a skin with the type word "storyboard".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TJEXStoryBoardSkinData : public TspDataSkinCustomControl
{
public:
    explicit TJEXStoryBoardSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TRect EmptyTransImage;
    TRect FrameRect;
    TPoint FrameLTPoint;
    TPoint FrameRBPoint;
    TRect TransRect;
    TPoint TransLTPoint;
    TPoint TransRBPoint;
    TRect CaptionRect;
    TPoint CaptionLTPoint;
    TPoint CaptionRBPoint;
    TRect ActFrameRect;
    TPoint ActFrameLTPoint;
    TPoint ActFrameRBPoint;
    TRect ActTransRect;
    TPoint ActTransLTPoint;
    TPoint ActTransRBPoint;
    TRect ActCaptionRect;
    TPoint ActCaptionLTPoint;
    TPoint ActCaptionRBPoint;
    TRect SelFrameRect;
    TPoint SelFrameLTPoint;
    TPoint SelFrameRBPoint;
    TRect SelTransRect;
    TPoint SelTransLTPoint;
    TPoint SelTransRBPoint;
    TRect SelCaptionRect;
    TPoint SelCaptionLTPoint;
    TPoint SelCaptionRBPoint;
    TRect DisFrameRect;
    TPoint DisFrameLTPoint;
    TPoint DisFrameRBPoint;
    TRect DisTransRect;
    TPoint DisTransLTPoint;
    TPoint DisTransRBPoint;
    TRect DisCaptionRect;
    TPoint DisCaptionLTPoint;
    TPoint DisCaptionRBPoint;
    UnicodeString TextFontName = u"Tahoma";
    int TextFontHeight = 13;
    TFontStyles TextFontStyle;
    TColor TextFontColor = 0;
    UnicodeString CaptionFontName = u"Tahoma";
    int CaptionFontHeight = 13;
    TFontStyles CaptionFontStyle;
    TColor CaptionFontColor = 0;
    TColor TransparentColor = 0;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
