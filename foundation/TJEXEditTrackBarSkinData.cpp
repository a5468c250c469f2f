#include "foundation/TJEXEditTrackBarSkinData.h"

#include "foundation/SkinDataKeys.h"

TJEXEditTrackBarSkinData::TJEXEditTrackBarSkinData(const UnicodeString& AIDName)
    : TspDataSkinTrackBarControl(AIDName)
{
}

void TJEXEditTrackBarSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinTrackBarControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TJEXEditTrackBarSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinTrackBarControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TJEXEditTrackBarSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Rect(u"RectForDrawTrackArea", RectForDrawTrackArea);
    Keys.Rect(u"DisRectForDrawTrackArea", DisRectForDrawTrackArea);
    Keys.Point(u"dtaLTPoint", dtaLTPoint);
    Keys.Point(u"dtaRBPoint", dtaRBPoint);
    Keys.Rect(u"ValueScaleRect", ValueScaleRect);
    Keys.Rect(u"DisValueScaleRect", DisValueScaleRect);
    Keys.Point(u"TBVSLTPoint", TBVSLTPoint);
    Keys.Point(u"TBVSRBPoint", TBVSRBPoint);
    Keys.Rect(u"EditRect", EditRect);
    Keys.Text(u"SkinEditName", SkinEditName, u"edit");
    Keys.Text(u"FontName", FontName, u"Arial");
    Keys.Integer(u"FontHeight", FontHeight, 12);
    Keys.FontStyle(u"FontStyle", FontStyle);
    Keys.Integer(u"FontColor", FontColor, 0);
}
