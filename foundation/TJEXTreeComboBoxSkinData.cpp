#include "foundation/TJEXTreeComboBoxSkinData.h"

#include "foundation/SkinDataKeys.h"

TJEXTreeComboBoxSkinData::TJEXTreeComboBoxSkinData(const UnicodeString& AIDName) : TspDataSkinControl(AIDName)
{
}

void TJEXTreeComboBoxSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TJEXTreeComboBoxSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TJEXTreeComboBoxSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Point(u"LTPoint", LTPoint);
    Keys.Point(u"RBPoint", RBPoint);
    Keys.Rect(u"FocusedSkinRect", FocusedSkinRect);
    Keys.Rect(u"DisabledSkinRect", DisabledSkinRect);
    Keys.Text(u"SkinExtTreeViewName", SkinExtTreeViewName, u"JEXExtTreeView");
    Keys.Text(u"SkinPanelName", SkinPanelName, u"panel");
    Keys.Text(u"SkinButtonName", SkinButtonName, u"button");
    Keys.Text(u"FontName", FontName, u"Tahoma");
    Keys.Integer(u"FontHeight", FontHeight, 12);
    Keys.FontStyle(u"FontStyle", FontStyle);
    Keys.Integer(u"FontColor", FontColor, 0);
    Keys.Text(u"EmptyFontName", EmptyFontName, u"Tahoma");
    Keys.Integer(u"EmptyFontHeight", EmptyFontHeight, 12);
    Keys.FontStyle(u"EmptyFontStyle", EmptyFontStyle);
    Keys.Integer(u"EmptyFontColor", EmptyFontColor, 0);
    Keys.Integer(u"LeftOffset", LeftOffset, 1);
    Keys.Rect(u"TriangleSkinRect", TriangleSkinRect);
    Keys.Integer(u"TriangleTransparentColor", TriangleTransparentColor, 16711935);
}
