#include "foundation/TJEXSimpleDiagramSkinData.h"

#include "foundation/SkinDataKeys.h"

TJEXSimpleDiagramSkinData::TJEXSimpleDiagramSkinData(const UnicodeString& AIDName)
    : TspDataSkinCustomControl(AIDName)
{
}

void TJEXSimpleDiagramSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TJEXSimpleDiagramSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TJEXSimpleDiagramSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Text(u"FontName", FontName, u"Tahoma");
    Keys.Integer(u"FontHeight", FontHeight, 12);
    Keys.FontStyle(u"FontStyle", FontStyle);
    Keys.Integer(u"FontColor", FontColor, 16777215);
    Keys.Integer(u"BGColor", BGColor, 0);
    Keys.Integer(u"GridColor", GridColor, 8421504);
    Keys.Integer(u"AxisColor", AxisColor, 65535);
    Keys.Integer(u"ActiveSectionColor", ActiveSectionColor, 3289650);
    Keys.Integer(u"LineSectionColor", LineSectionColor, 12632256);
}
