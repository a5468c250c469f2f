#include "foundation/TJEXPanelListViewSkinData.h"

#include "foundation/SkinDataKeys.h"

TJEXPanelListViewSkinData::TJEXPanelListViewSkinData(const UnicodeString& AIDName)
    : TspDataSkinCustomControl(AIDName)
{
}

void TJEXPanelListViewSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TJEXPanelListViewSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TJEXPanelListViewSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Text(u"SkinHeaderName", SkinHeaderName, u"resizebutton");
    Keys.Text(u"SkinCheckBoxName", SkinCheckBoxName, u"checkbox");
    Keys.Text(u"SkinVScrollName", SkinVScrollName, u"vscrollbar");
    Keys.Text(u"FontName", FontName, u"Tahoma");
    Keys.Integer(u"FontHeight", FontHeight, 12);
    Keys.FontStyle(u"FontStyle", FontStyle);
    Keys.Integer(u"FontColor", FontColor, 0);
    Keys.Integer(u"ItemColor", ItemColor, 16777215);
    Keys.Integer(u"ItemSecondColor", ItemSecondColor, 8421504);
    Keys.Integer(u"ItemActiveColor", ItemActiveColor, static_cast<TColor>(0xFF000013u));
    Keys.Integer(u"GridColor", GridColor, 0);
}
