#include "foundation/TQivEnvelopeSkinData.h"

#include "foundation/SkinDataKeys.h"

TQivEnvelopeSkinData::TQivEnvelopeSkinData(const UnicodeString& AIDName) : TspDataSkinCustomControl(AIDName)
{
}

void TQivEnvelopeSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TQivEnvelopeSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TQivEnvelopeSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Integer(u"LineColor", LineColor, 0);
    Keys.Integer(u"DisabledLineColor", DisabledLineColor, 0);
    Keys.Integer(u"SelectedLineColor", SelectedLineColor, 0);
    Keys.Integer(u"PointColor", PointColor, 0);
    Keys.Integer(u"DisabledPointColor", DisabledPointColor, 0);
    Keys.Integer(u"SelectedPointColor", SelectedPointColor, 0);
}
