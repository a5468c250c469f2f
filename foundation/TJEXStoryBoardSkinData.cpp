#include "foundation/TJEXStoryBoardSkinData.h"

#include "foundation/SkinDataKeys.h"

TJEXStoryBoardSkinData::TJEXStoryBoardSkinData(const UnicodeString& AIDName)
    : TspDataSkinCustomControl(AIDName)
{
}

void TJEXStoryBoardSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TJEXStoryBoardSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TJEXStoryBoardSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Rect(u"EmptyTransImage", EmptyTransImage);
    Keys.Rect(u"FrameRect", FrameRect);
    Keys.Point(u"FrameLTPoint", FrameLTPoint);
    Keys.Point(u"FrameRBPoint", FrameRBPoint);
    Keys.Rect(u"TransRect", TransRect);
    Keys.Point(u"TransLTPoint", TransLTPoint);
    Keys.Point(u"TransRBPoint", TransRBPoint);
    Keys.Rect(u"CaptionRect", CaptionRect);
    Keys.Point(u"CaptionLTPoint", CaptionLTPoint);
    Keys.Point(u"CaptionRBPoint", CaptionRBPoint);
    Keys.Rect(u"ActFrameRect", ActFrameRect);
    Keys.Point(u"ActFrameLTPoint", ActFrameLTPoint);
    Keys.Point(u"ActFrameRBPoint", ActFrameRBPoint);
    Keys.Rect(u"ActTransRect", ActTransRect);
    Keys.Point(u"ActTransLTPoint", ActTransLTPoint);
    Keys.Point(u"ActTransRBPoint", ActTransRBPoint);
    Keys.Rect(u"ActCaptionRect", ActCaptionRect);
    Keys.Point(u"ActCaptionLTPoint", ActCaptionLTPoint);
    Keys.Point(u"ActCaptionRBPoint", ActCaptionRBPoint);
    Keys.Rect(u"SelFrameRect", SelFrameRect);
    Keys.Point(u"SelFrameLTPoint", SelFrameLTPoint);
    Keys.Point(u"SelFrameRBPoint", SelFrameRBPoint);
    Keys.Rect(u"SelTransRect", SelTransRect);
    Keys.Point(u"SelTransLTPoint", SelTransLTPoint);
    Keys.Point(u"SelTransRBPoint", SelTransRBPoint);
    Keys.Rect(u"SelCaptionRect", SelCaptionRect);
    Keys.Point(u"SelCaptionLTPoint", SelCaptionLTPoint);
    Keys.Point(u"SelCaptionRBPoint", SelCaptionRBPoint);
    Keys.Rect(u"DisFrameRect", DisFrameRect);
    Keys.Point(u"DisFrameLTPoint", DisFrameLTPoint);
    Keys.Point(u"DisFrameRBPoint", DisFrameRBPoint);
    Keys.Rect(u"DisTransRect", DisTransRect);
    Keys.Point(u"DisTransLTPoint", DisTransLTPoint);
    Keys.Point(u"DisTransRBPoint", DisTransRBPoint);
    Keys.Rect(u"DisCaptionRect", DisCaptionRect);
    Keys.Point(u"DisCaptionLTPoint", DisCaptionLTPoint);
    Keys.Point(u"DisCaptionRBPoint", DisCaptionRBPoint);
    Keys.Text(u"TextFontName", TextFontName, u"Tahoma");
    Keys.Integer(u"TextFontHeight", TextFontHeight, 13);
    Keys.FontStyle(u"TextFontStyle", TextFontStyle);
    Keys.Integer(u"TextFontColor", TextFontColor, 0);
    Keys.Text(u"CaptionFontName", CaptionFontName, u"Tahoma");
    Keys.Integer(u"CaptionFontHeight", CaptionFontHeight, 13);
    Keys.FontStyle(u"CaptionFontStyle", CaptionFontStyle);
    Keys.Integer(u"CaptionFontColor", CaptionFontColor, 0);
    Keys.Integer(u"TransparentColor", TransparentColor, 0);
}
