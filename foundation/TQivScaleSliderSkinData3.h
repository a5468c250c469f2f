#pragma once

// The time ruler: its three highlighted areas (small select, big select, critical) with client
// rectangles and corner points, the critical label, the play and moving cursors and the markers,
// each cursor and marker in its own row.
// Declared in a skin with the type word "scaleslider3".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TQivScaleSliderSkinData3 : public TspDataSkinCustomControl
{
public:
    explicit TQivScaleSliderSkinData3(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TRect SelectAreaRect;
    TRect ClSARect;
    TPoint LTSAPoint;
    TPoint RTSAPoint;
    TPoint LBSAPoint;
    TPoint RBSAPoint;
    TRect CursorRect;
    TRect SmallCursorRect;
    int YForSmallCursor = 0;
    TRect BigSelectAreaRect;
    TRect ClBSRect;
    TPoint LTBSPoint;
    TPoint RTBSPoint;
    TPoint LBBSPoint;
    TPoint RBBSPoint;
    TRect CriticalSelectAreaRect;
    TRect ClCSRect;
    TPoint LTCSPoint;
    TPoint RTCSPoint;
    TPoint LBCSPoint;
    TPoint RBCSPoint;
    TRect CriticalLabelRect;
    TRect MoveCursorRect;
    TRect SmallMoveCursorRect;
    int YForMoveCursor = 0;
    TRect MarkerRect;
    TRect ActivedMarkerRect;
    TRect FixedMarkerRect;
    int YForMarker = 0;
    TColor TransparentColor = 0;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
