/*
 * Moves the timeline colours between a skin's ini data, under this object's IDName, and the
 * fields. Loading and saving each run the base class first, then hand ExchangeKeys a SkinDataKeys
 * object opened for reading or writing, so a single key list serves both directions.
 */
#include "foundation/TQivTimelineSkinData.h"

#include "foundation/SkinDataKeys.h"

TQivTimelineSkinData::TQivTimelineSkinData(const UnicodeString& AIDName) : TspDataSkinCustomControl(AIDName)
{
}

void TQivTimelineSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TQivTimelineSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TQivTimelineSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    // A colour added to this list is both read and written.
    Keys.Integer(u"CursorColor", CursorColor, 0);
    Keys.Integer(u"MoveCursorColor", MoveCursorColor, 0);
    Keys.Integer(u"FullLineColor", FullLineColor, 0);
    Keys.Integer(u"MarkerColor", MarkerColor, 0);
    Keys.Integer(u"ActivedMarkerColor", ActivedMarkerColor, 0);
    Keys.Integer(u"FixedMarkerColor", FixedMarkerColor, 0);
    Keys.Integer(u"MoveRectColor", MoveRectColor, 0);
}
