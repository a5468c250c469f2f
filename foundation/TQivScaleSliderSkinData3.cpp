#include "foundation/TQivScaleSliderSkinData3.h"

#include "foundation/SkinDataKeys.h"

TQivScaleSliderSkinData3::TQivScaleSliderSkinData3(const UnicodeString& AIDName)
    : TspDataSkinCustomControl(AIDName)
{
}

void TQivScaleSliderSkinData3::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TQivScaleSliderSkinData3::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinCustomControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TQivScaleSliderSkinData3::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Rect(u"SelectAreaRect", SelectAreaRect);
    Keys.Rect(u"ClSARect", ClSARect);
    Keys.Point(u"LTSAPoint", LTSAPoint);
    Keys.Point(u"RTSAPoint", RTSAPoint);
    Keys.Point(u"LBSAPoint", LBSAPoint);
    Keys.Point(u"RBSAPoint", RBSAPoint);
    Keys.Rect(u"CursorRect", CursorRect);
    Keys.Rect(u"SmallCursorRect", SmallCursorRect);
    Keys.Integer(u"YForSmallCursor", YForSmallCursor, 0);
    Keys.Rect(u"BigSelectAreaRect", BigSelectAreaRect);
    Keys.Rect(u"ClBSRect", ClBSRect);
    Keys.Point(u"LTBSPoint", LTBSPoint);
    Keys.Point(u"RTBSPoint", RTBSPoint);
    Keys.Point(u"LBBSPoint", LBBSPoint);
    Keys.Point(u"RBBSPoint", RBBSPoint);
    Keys.Rect(u"CriticalSelectAreaRect", CriticalSelectAreaRect);
    Keys.Rect(u"ClCSRect", ClCSRect);
    Keys.Point(u"LTCSPoint", LTCSPoint);
    Keys.Point(u"RTCSPoint", RTCSPoint);
    Keys.Point(u"LBCSPoint", LBCSPoint);
    Keys.Point(u"RBCSPoint", RBCSPoint);
    Keys.Rect(u"CriticalLabelRect", CriticalLabelRect);
    Keys.Rect(u"MoveCursorRect", MoveCursorRect);
    Keys.Rect(u"SmallMoveCursorRect", SmallMoveCursorRect);
    Keys.Integer(u"YForMoveCursor", YForMoveCursor, 0);
    Keys.Rect(u"MarkerRect", MarkerRect);
    Keys.Rect(u"ActivedMarkerRect", ActivedMarkerRect);
    Keys.Rect(u"FixedMarkerRect", FixedMarkerRect);
    Keys.Integer(u"YForMarker", YForMarker, 0);
    Keys.Integer(u"TransparentColor", TransparentColor, 0);
}
