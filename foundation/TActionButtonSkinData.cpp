#include "foundation/TActionButtonSkinData.h"

#include "foundation/SkinDataKeys.h"

TActionButtonSkinData::TActionButtonSkinData(const UnicodeString& AIDName) : TspDataSkinPanelControl(AIDName)
{
}

void TActionButtonSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinPanelControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TActionButtonSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinPanelControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TActionButtonSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Text(u"LeftButton", LeftButton, u"button");
    Keys.Text(u"CentralButton", CentralButton, u"button");
    Keys.Text(u"RightButton", RightButton, u"button");
    Keys.Rect(u"LeftScrollButton", LeftScrollButton);
    Keys.Rect(u"LeftScrollButtonPos", LeftScrollButtonPos);
    Keys.Rect(u"RightScrollButton", RightScrollButton);
    Keys.Rect(u"RightScrollButtonPos", RightScrollButtonPos);
}
