#include "foundation/TJEXTreeViewSkinData.h"

#include "foundation/SkinDataKeys.h"

TJEXTreeViewSkinData::TJEXTreeViewSkinData(const UnicodeString& AIDName) : TspDataSkinTreeView(AIDName) {}

void TJEXTreeViewSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinTreeView::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TJEXTreeViewSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinTreeView::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TJEXTreeViewSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Text(u"SkinHeaderName", SkinHeaderName, u"resizebutton");
    Keys.Text(u"SkinVScrollName", SkinVScrollName, u"vscrollbar");
    Keys.Text(u"SkinHScrollName", SkinHScrollName, u"hscrollbar");
    Keys.Integer(u"LineColor", LineColor, 8421504);
    Keys.Integer(u"ActiveLineColor", ActiveLineColor, static_cast<TColor>(0xFF000013u));
    Keys.Integer(u"GridColor", GridColor, 0);
    Keys.Integer(u"LevelDrawColor", LevelDrawColor, 0);
    Keys.Integer(u"Transparent", Transparent, 16711935);
    Keys.Integer(u"FontActiveColor", FontActiveColor, 16711680);
    Keys.Integer(u"FontSelectedColor", FontSelectedColor, 0);
    Keys.Rect(u"Expand", Expand);
    Keys.Rect(u"NotExpand", NotExpand);
    Keys.Rect(u"SelectExpand", SelectExpand);
    Keys.Rect(u"SelectNotExpand", SelectNotExpand);
    Keys.Rect(u"NotChecked", NotChecked);
    Keys.Rect(u"AllChecked", AllChecked);
    Keys.Rect(u"Checked", Checked);
    Keys.Rect(u"ClickNotChecked", ClickNotChecked);
    Keys.Rect(u"ClickAllChecked", ClickAllChecked);
    Keys.Rect(u"ClickChecked", ClickChecked);
    Keys.Rect(u"ActiveNotChecked", ActiveNotChecked);
    Keys.Rect(u"ActiveAllChecked", ActiveAllChecked);
    Keys.Rect(u"ActiveChecked", ActiveChecked);
}
