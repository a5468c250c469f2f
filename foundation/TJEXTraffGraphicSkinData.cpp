#include "foundation/TJEXTraffGraphicSkinData.h"

#include "foundation/SkinDataKeys.h"

TJEXTraffGraphicSkinData::TJEXTraffGraphicSkinData(const UnicodeString& AIDName)
    : TspDataSkinCustomControl(AIDName)
{
}

void TJEXTraffGraphicSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TJEXTraffGraphicSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TJEXTraffGraphicSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Text(u"FontName", FontName, u"Tahoma");
    Keys.FontStyle(u"FontStyle", FontStyle);
    Keys.Integer(u"FontHeight", FontHeight, 13);
    Keys.Integer(u"FontColor", FontColor, 0);
    Keys.Integer(u"AxisColor", AxisColor, 32768);
    Keys.Integer(u"AxisWidth", AxisWidth, 1);
    Keys.Integer(u"GridColor", GridColor, 8421504);
    Keys.Integer(u"GridWidth", GridWidth, 1);
}
