#include "foundation/TJEXThumbnailBrowserData.h"

#include "foundation/SkinDataKeys.h"

TJEXThumbnailBrowserData::TJEXThumbnailBrowserData(const UnicodeString& AIDName)
    : TspDataSkinCustomControl(AIDName)
{
}

void TJEXThumbnailBrowserData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TJEXThumbnailBrowserData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TJEXThumbnailBrowserData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Rect(u"PTItemRect", PTItemRect);
    Keys.Point(u"PTLTIPoint", PTLTIPoint);
    Keys.Point(u"PTRBIPoint", PTRBIPoint);
    Keys.Rect(u"PTSelectItemRect", PTSelectItemRect);
    Keys.Point(u"PTLTSIPoint", PTLTSIPoint);
    Keys.Point(u"PTRBSIPoint", PTRBSIPoint);
    Keys.Rect(u"PTActiveItemRect", PTActiveItemRect);
    Keys.Point(u"PTLTSAPoint", PTLTSAPoint);
    Keys.Point(u"PTRBSAPoint", PTRBSAPoint);
    Keys.Rect(u"PTTextRect", PTTextRect);
    Keys.Rect(u"PTTextClientRect", PTTextClientRect);
    Keys.Point(u"PTLTTPoint", PTLTTPoint);
    Keys.Point(u"PTRBTPoint", PTRBTPoint);
    Keys.Rect(u"PTSelectTextRect", PTSelectTextRect);
    Keys.Point(u"PTLTSTPoint", PTLTSTPoint);
    Keys.Point(u"PTRBSTPoint", PTRBSTPoint);
    Keys.Rect(u"PTActiveTextRect", PTActiveTextRect);
    Keys.Point(u"PTLTATPoint", PTLTATPoint);
    Keys.Point(u"PTRBATPoint", PTRBATPoint);
    Keys.Rect(u"PLItemRect", PLItemRect);
    Keys.Point(u"PLLTIPoint", PLLTIPoint);
    Keys.Point(u"PLRBIPoint", PLRBIPoint);
    Keys.Rect(u"PLSelectItemRect", PLSelectItemRect);
    Keys.Point(u"PLLTSIPoint", PLLTSIPoint);
    Keys.Point(u"PLRBSIPoint", PLRBSIPoint);
    Keys.Rect(u"PLActiveItemRect", PLActiveItemRect);
    Keys.Point(u"PLLTSAPoint", PLLTSAPoint);
    Keys.Point(u"PLRBSAPoint", PLRBSAPoint);
    Keys.Rect(u"PLTextRect", PLTextRect);
    Keys.Point(u"PLLTTPoint", PLLTTPoint);
    Keys.Point(u"PLRBTPoint", PLRBTPoint);
    Keys.Rect(u"PLSelectTextRect", PLSelectTextRect);
    Keys.Point(u"PLLTSTPoint", PLLTSTPoint);
    Keys.Point(u"PLRBSTPoint", PLRBSTPoint);
    Keys.Rect(u"PLActiveTextRect", PLActiveTextRect);
    Keys.Point(u"PLLTATPoint", PLLTATPoint);
    Keys.Point(u"PLRBATPoint", PLRBATPoint);
    Keys.Rect(u"PWIItemRect", PWIItemRect);
    Keys.Rect(u"PWIClientRect", PWIClientRect);
    Keys.Point(u"PWILTIPoint", PWILTIPoint);
    Keys.Point(u"PWIRBIPoint", PWIRBIPoint);
    Keys.Rect(u"PWISelectItemRect", PWISelectItemRect);
    Keys.Point(u"PWILTSIPoint", PWILTSIPoint);
    Keys.Point(u"PWIRBSIPoint", PWIRBSIPoint);
    Keys.Rect(u"PWIActiveItemRect", PWIActiveItemRect);
    Keys.Point(u"PWILTSAPoint", PWILTSAPoint);
    Keys.Point(u"PWIRBSAPoint", PWIRBSAPoint);
    Keys.Rect(u"ToInsertItemRect", ToInsertItemRect);
    Keys.Point(u"TIILTPoint", TIILTPoint);
    Keys.Point(u"TIIRBPoint", TIIRBPoint);
    Keys.Text(u"PTFontName", PTFontName, u"Tahoma");
    Keys.Integer(u"PTFontHeight", PTFontHeight, 13);
    Keys.FontStyle(u"PTFontStyle", PTFontStyle);
    Keys.Integer(u"PTFontColor", PTFontColor, 0);
    Keys.Text(u"PLFontName", PLFontName, u"Tahoma");
    Keys.Integer(u"PLFontHeight", PLFontHeight, 13);
    Keys.FontStyle(u"PLFontStyle", PLFontStyle);
    Keys.Integer(u"PLFontColor", PLFontColor, 0);
    Keys.Text(u"PLFontName1", PLFontName1, u"Tahoma");
    Keys.Integer(u"PLFontHeight1", PLFontHeight1, 13);
    Keys.FontStyle(u"PLFontStyle1", PLFontStyle1);
    Keys.Integer(u"PLFontColor1", PLFontColor1, 0);
    Keys.Integer(u"FirstTextInterval", FirstTextInterval, 0);
    Keys.Integer(u"SecondTextInterval", SecondTextInterval, 0);
    Keys.Text(u"LeftButtonSkinDataName", LeftButtonSkinDataName, u"button");
    Keys.Text(u"RightButtonSkinDataName", RightButtonSkinDataName, u"button");
}
