#include "foundation/TJEXMaskSpinSkinData.h"

#include "foundation/SkinDataKeys.h"

TJEXMaskSpinSkinData::TJEXMaskSpinSkinData(const UnicodeString& AIDName) : TspDataSkinEditControl(AIDName) {}

void TJEXMaskSpinSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinEditControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TJEXMaskSpinSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinEditControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TJEXMaskSpinSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Text(u"SkinUpDownName", SkinUpDownName, u"vupdown");
    Keys.Text(u"SkinButtonName", SkinButtonName, u"resizebutton");
}
