#include "foundation/TJEXTabControlSkinData.h"

#include "foundation/SkinDataKeys.h"

TJEXTabControlSkinData::TJEXTabControlSkinData(const UnicodeString& AIDName)
    : TspDataSkinCustomControl(AIDName)
{
}

void TJEXTabControlSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TJEXTabControlSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TJEXTabControlSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Text(u"FontName", FontName, u"Tahoma");
    Keys.Integer(u"FontHeight", FontHeight, 12);
    Keys.FontStyle(u"FontStyle", FontStyle);
    Keys.Integer(u"FontColor", FontColor, 0);
    Keys.Integer(u"SelectedFontColor", SelectedFontColor, 16777215);
    Keys.Integer(u"ActivedFontColor", ActivedFontColor, 0);
    Keys.Rect(u"TabRect", TabRect);
    Keys.Rect(u"ActiveTabRect", ActiveTabRect);
    Keys.Rect(u"FocusTabRect", FocusTabRect);
    Keys.Rect(u"TabRectClient", TabRectClient);
    Keys.Rect(u"TabsBackgroundRect", TabsBackgroundRect);
    Keys.Rect(u"TabsBackgroundRectClient", TabsBackgroundRectClient);
    Keys.Rect(u"ContentRect", ContentRect);
    Keys.Rect(u"ContentRectClient", ContentRectClient);
    Keys.Rect(u"CloseButtonRect", CloseButtonRect);
    Keys.Rect(u"CloseButtonActiveRect", CloseButtonActiveRect);
    Keys.Rect(u"CloseButtonDownRect", CloseButtonDownRect);
    Keys.Flag(u"ButtonTransparent", ButtonTransparent);
    Keys.Integer(u"ButtonTransparentColor", ButtonTransparentColor, 16711935);
    Keys.Integer(u"ButtonOffsetX", ButtonOffsetX, 2);
    Keys.Integer(u"ButtonOffsetY", ButtonOffsetY, 2);
    Keys.Rect(u"InsertTabDeviderRect", InsertTabDeviderRect);
    Keys.Text(u"ScrollButtonSkinName", ScrollButtonSkinName, u"");
    Keys.Integer(u"UnderTabsLineColor", UnderTabsLineColor, 8421504);
}
