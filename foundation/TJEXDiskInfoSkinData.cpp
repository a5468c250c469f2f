#include "foundation/TJEXDiskInfoSkinData.h"

#include "foundation/SkinDataKeys.h"

TJEXDiskInfoSkinData::TJEXDiskInfoSkinData(const UnicodeString& AIDName) : TspDataSkinCustomControl(AIDName)
{
}

void TJEXDiskInfoSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TJEXDiskInfoSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TJEXDiskInfoSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Text(u"fontname", fontname, u"Tahoma");
    Keys.Integer(u"fontheight", fontheight, 13);
    Keys.FontStyle(u"fontstyle", fontstyle);
    Keys.Integer(u"fontcolor", fontcolor, 0);
    Keys.Rect(u"UsedLRect", UsedLRect);
    Keys.Rect(u"UsedMRect", UsedMRect);
    Keys.Rect(u"UsedRRect", UsedRRect);
    Keys.Rect(u"FreeLRect", FreeLRect);
    Keys.Rect(u"FreeMRect", FreeMRect);
    Keys.Rect(u"FreeRRect", FreeRRect);
    Keys.Rect(u"RemainingLRect", RemainingLRect);
    Keys.Rect(u"RemainingMRect", RemainingMRect);
    Keys.Rect(u"RemainingRRect", RemainingRRect);
    Keys.Rect(u"LegendUsedRect", LegendUsedRect);
    Keys.Rect(u"LegendFreeRect", LegendFreeRect);
    Keys.Rect(u"LegendRemainingRect", LegendRemainingRect);
}
