#include "foundation/TJEXFormShadowSkinData.h"

#include "foundation/SkinDataKeys.h"

TJEXFormShadowSkinData::TJEXFormShadowSkinData(const UnicodeString& AIDName)
    : TspDataSkinCustomControl(AIDName)
{
}

void TJEXFormShadowSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TJEXFormShadowSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TJEXFormShadowSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Integer(u"FormImageIndex", FormImageIndex, -1);
    Keys.Integer(u"LeftSpacing", LeftSpacing, 0);
    Keys.Integer(u"TopSpacing", TopSpacing, 0);
    Keys.Integer(u"RightSpacing", RightSpacing, 0);
    Keys.Integer(u"BottomSpacing", BottomSpacing, 0);
}
