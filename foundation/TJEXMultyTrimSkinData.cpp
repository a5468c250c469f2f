#include "foundation/TJEXMultyTrimSkinData.h"

#include "foundation/SkinDataKeys.h"

TJEXMultyTrimSkinData::TJEXMultyTrimSkinData(const UnicodeString& AIDName)
    : TspDataSkinTrackBarControl(AIDName)
{
}

void TJEXMultyTrimSkinData::LoadFromFile(TCustomIniFile* IniFile)
{
    TspDataSkinTrackBarControl::LoadFromFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Read);
    ExchangeKeys(keys);
}

void TJEXMultyTrimSkinData::SaveToFile(TCustomIniFile* IniFile)
{
    TspDataSkinTrackBarControl::SaveToFile(IniFile);
    SkinDataKeys keys(IniFile, IDName, SkinDataKeys::Write);
    ExchangeKeys(keys);
}

void TJEXMultyTrimSkinData::ExchangeKeys(SkinDataKeys& Keys)
{
    Keys.Rect(u"SmallButtonRect", SmallButtonRect);
    Keys.Rect(u"ActiveSmallButtonRect", ActiveSmallButtonRect);
    Keys.Integer(u"YForThumb", YForThumb, 0);
    Keys.Rect(u"ResizeBorderRect", ResizeBorderRect);
    Keys.Rect(u"SelectionRect", SelectionRect);
    Keys.Rect(u"ClSelRect", ClSelRect);
    Keys.Point(u"LTSelPoint", LTSelPoint);
    Keys.Point(u"RTSelPoint", RTSelPoint);
    Keys.Point(u"LBSelPoint", LBSelPoint);
    Keys.Point(u"RBSelPoint", RBSelPoint);
    Keys.Rect(u"FadeRect", FadeRect);
    Keys.Rect(u"ClFadeRect", ClFadeRect);
    Keys.Point(u"LTFadePoint", LTFadePoint);
    Keys.Point(u"RTFadePoint", RTFadePoint);
    Keys.Point(u"LBFadePoint", LBFadePoint);
    Keys.Point(u"RBFadePoint", RBFadePoint);
    Keys.Rect(u"LeftBoundaryRect", LeftBoundaryRect);
    Keys.Rect(u"RightBoundaryRect", RightBoundaryRect);
    Keys.Integer(u"YForBoundaryRect", YForBoundaryRect, 0);
    Keys.Integer(u"InternalSelectionMouseInterval", InternalSelectionMouseInterval, 0);
    Keys.Integer(u"ExternalSelectionMouseInterval", ExternalSelectionMouseInterval, 0);
    Keys.Rect(u"LeftFadeRect", LeftFadeRect);
    Keys.Rect(u"RightFadeRect", RightFadeRect);
    Keys.Integer(u"YForFadeRect", YForFadeRect, 0);
    Keys.Rect(u"ZoomRectLeft", ZoomRectLeft);
    Keys.Rect(u"ZoomRectRight", ZoomRectRight);
    Keys.Rect(u"ZoomMoveRect", ZoomMoveRect);
    Keys.Integer(u"YForChangeZoomArea", YForChangeZoomArea, 0);
    Keys.Rect(u"ClZMRect", ClZMRect);
    Keys.Point(u"LTZMPoint", LTZMPoint);
    Keys.Point(u"RTZMPoint", RTZMPoint);
    Keys.Point(u"LBZMPoint", LBZMPoint);
    Keys.Point(u"RBZMPoint", RBZMPoint);
    Keys.Rect(u"MarkerRect", MarkerRect);
    Keys.Rect(u"ActiveMarkerRect", ActiveMarkerRect);
    Keys.Rect(u"FixedMarkerRect", FixedMarkerRect);
    Keys.Integer(u"YForMarker", YForMarker, 0);
    Keys.Integer(u"TriangleColor", TriangleColor, 0);
    Keys.Integer(u"TriangleBorderColor", TriangleBorderColor, 0);
    Keys.Integer(u"TransparentColor", TransparentColor, 0);
    Keys.Integer(u"YBetweenScale", YBetweenScale, 0);
}
