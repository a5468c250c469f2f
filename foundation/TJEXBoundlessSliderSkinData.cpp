#include "foundation/TJEXBoundlessSliderSkinData.h"

#include "foundation/SkinDataKeys.h"

TJEXBoundlessSliderSkinData::TJEXBoundlessSliderSkinData(const UnicodeString& AIDName)
    : TspDataSkinCustomControl(AIDName)
{
}

void TJEXBoundlessSliderSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TJEXBoundlessSliderSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TJEXBoundlessSliderSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Rect(u"ThumbRect", ThumbRect);
    Keys.Point(u"ThumbLT", ThumbLT);
    Keys.Point(u"ThumbRB", ThumbRB);
    Keys.Rect(u"ProgressArea", ProgressArea);
}
