#pragma once

// The multi-range trim bar (also the player's position bar): after the pack's track bar keys its
// small thumb, selections with their fades, boundary marks, fade handles, the zoom area, markers
// and triangle marks.
// Declared in a skin with the type word "multytrim".

#include "platform/skin/SkinCtrlData.h"

class SkinDataKeys;

class TJEXMultyTrimSkinData : public TspDataSkinTrackBarControl
{
public:
    explicit TJEXMultyTrimSkinData(const UnicodeString& AIDName);
    void LoadFromFile(TCustomIniFile* IniFile) override;
    void SaveToFile(TCustomIniFile* IniFile) override;

    TRect SmallButtonRect;
    TRect ActiveSmallButtonRect;
    int YForThumb = 0;
    TRect ResizeBorderRect;
    TRect SelectionRect;
    TRect ClSelRect;
    TPoint LTSelPoint;
    TPoint RTSelPoint;
    TPoint LBSelPoint;
    TPoint RBSelPoint;
    TRect FadeRect;
    TRect ClFadeRect;
    TPoint LTFadePoint;
    TPoint RTFadePoint;
    TPoint LBFadePoint;
    TPoint RBFadePoint;
    TRect LeftBoundaryRect;
    TRect RightBoundaryRect;
    int YForBoundaryRect = 0;
    int InternalSelectionMouseInterval = 0;
    int ExternalSelectionMouseInterval = 0;
    TRect LeftFadeRect;
    TRect RightFadeRect;
    int YForFadeRect = 0;
    TRect ZoomRectLeft;
    TRect ZoomRectRight;
    TRect ZoomMoveRect;
    int YForChangeZoomArea = 0;
    TRect ClZMRect;
    TPoint LTZMPoint;
    TPoint RTZMPoint;
    TPoint LBZMPoint;
    TPoint RBZMPoint;
    TRect MarkerRect;
    TRect ActiveMarkerRect;
    TRect FixedMarkerRect;
    int YForMarker = 0;
    TColor TriangleColor = 0;
    TColor TriangleBorderColor = 0;
    TColor TransparentColor = 0;
    int YBetweenScale = 0;

private:
    // The keys of this class in written order.
    void ExchangeKeys(SkinDataKeys& Keys);
};
