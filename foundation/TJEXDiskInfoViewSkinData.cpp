#include "foundation/TJEXDiskInfoViewSkinData.h"

#include "foundation/SkinDataKeys.h"

TJEXDiskInfoViewSkinData::TJEXDiskInfoViewSkinData(const UnicodeString& AIDName)
    : TspDataSkinCustomControl(AIDName)
{
}

void TJEXDiskInfoViewSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TJEXDiskInfoViewSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TJEXDiskInfoViewSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Rect(u"FreeRect", FreeRect);
    Keys.Rect(u"UsedRect", UsedRect);
}
