#include "foundation/TJEXExtTreeViewSkinData.h"

#include "foundation/SkinDataKeys.h"

TJEXExtTreeViewSkinData::TJEXExtTreeViewSkinData(const UnicodeString& AIDName) : TspDataSkinControl(AIDName)
{
}

void TJEXExtTreeViewSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TJEXExtTreeViewSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TJEXExtTreeViewSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Text(u"FontName", FontName, u"Tahoma");
    Keys.Integer(u"FontHeight", FontHeight, 12);
    Keys.FontStyle(u"FontStyle", FontStyle);
    Keys.Integer(u"FontColor", FontColor, 0);
    Keys.Text(u"RootItemFontName", RootItemFontName, u"Tahoma");
    Keys.Integer(u"RootItemFontHeight", RootItemFontHeight, 12);
    Keys.FontStyle(u"RootItemFontStyle", RootItemFontStyle);
    Keys.Integer(u"RootItemFontColor", RootItemFontColor, 0);
    Keys.Text(u"SkinHeaderName", SkinHeaderName, u"resizebutton");
    Keys.Text(u"SkinCheckBoxName", SkinCheckBoxName, u"checkbox");
    Keys.Text(u"SkinVScrollName", SkinVScrollName, u"vscrollbar");
    Keys.Text(u"SkinHScrollName", SkinHScrollName, u"hscrollbar");
    Keys.Integer(u"ItemColor", ItemColor, 16777215);
    Keys.Integer(u"ItemSecondColor", ItemSecondColor, 8421504);
    Keys.Integer(u"ItemActiveColor", ItemActiveColor, static_cast<TColor>(0xFF000013u));
    Keys.Integer(u"GridColor", GridColor, 0);
    Keys.Integer(u"LevelDrawColor", LevelDrawColor, 0);
    Keys.Integer(u"TransparentColor", TransparentColor, 16711935);
    Keys.Integer(u"ActiveFontColor", ActiveFontColor, 16711680);
    Keys.Integer(u"SelectedFontColor", SelectedFontColor, 0);
    Keys.Integer(u"DisabledFontColor", DisabledFontColor, 0);
    Keys.Rect(u"Expand", Expand);
    Keys.Rect(u"NotExpand", NotExpand);
}
