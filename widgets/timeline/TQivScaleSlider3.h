#pragma once

// The time ruler of the timeline editor: a horizontal scale over [MinPos, MaxPos] milliseconds
// that shows the visible part [StartView, EndView] with ticks and clock labels, the selected
// position (the editor's cursor) and the markers. The user moves the cursor by pressing or
// dragging the left button, scrolls the view with the wheel and zooms it with Ctrl and the wheel
// (around the time under the pointer). Looks: the skin entry "QivScaleSlider3" (its surface) and
// the skin's colours; the plain look without them.
//
// Events fire synchronously: OnChangeView after every change of the visible range, whatever
// caused it; OnChangePos only when the user moved the cursor (the setters of the position fire
// nothing, so a host that follows another control's position never loops).

#include "foundation/TQivScaleSliderSkinData3.h"
#include "platform/skin/TspSkinCustomControl.h"

#include <algorithm>
#include <vector>

class TQivScaleSlider3 : public TspSkinCustomControl
{
public:
    explicit TQivScaleSlider3(TComponent* AOwner);

    double MinPos() const { return minPos_; }
    double MaxPos() const { return maxPos_; }
    // Sets both ends (max below min is taken as min); the view and the position are kept inside.
    void SetRange(double min, double max);
    void SetMinPos(double Value) { SetRange(Value, maxPos_); }
    void SetMaxPos(double Value) { SetRange(minPos_, Value); }
    double StartView() const { return startView_; }
    double EndView() const { return endView_; }
    void SetStartView(double Value) { SetViewRange(Value, endView_); }
    void SetEndView(double Value) { SetViewRange(startView_, Value); }
    // The visible range, clamped into [MinPos, MaxPos] and at least MinViewWidth wide (less only
    // when the whole range is narrower); OnChangeView when it changed.
    void SetViewRange(double start, double end);
    double SelectPos() const { return selectPos_; }
    // Clamped into [MinPos, LimitPos]; no event.
    void SetSelectPos(double Value);
    // The highest position the cursor may take (MaxPos while unset, i.e. negative).
    double LimitPos() const { return limitPos_ < 0 ? maxPos_ : std::min(limitPos_, maxPos_); }
    void SetLimitPos(double Value);
    // The narrowest visible range (the deepest zoom), 1000 ms by default.
    double MinViewWidth() const { return minViewWidth_; }
    void SetMinViewWidth(double Value) { minViewWidth_ = Value > 0 ? Value : 1; }

    // Marker times drawn on the scale; ActiveMarker (-1 none) is drawn highlighted.
    void SetMarkers(const std::vector<double>& times);
    const std::vector<double>& Markers() const { return markers_; }
    int ActiveMarker() const { return activeMarker_; }
    void SetActiveMarker(int Index);

    // The mapping of the visible range onto the client width.
    int PosToPixel(double pos) const;
    double PixelToPos(int x) const;
    // The distance between labelled ticks for the current zoom, in milliseconds.
    double LabelStep() const;

    // Paints the ruler into B at B's size (also what the control shows).
    void DrawTo(TBitmap* B);

    TNotifyEvent OnChangePos;
    TNotifyEvent OnChangeView;

protected:
    void CreateControlDefaultImage(TBitmap* B) override;
    void CreateControlSkinImage(TBitmap* B) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

private:
    void DrawScale(TCanvas* C, const TRect& R);
    void MoveCursorTo(int x);

    double minPos_ = 0;
    double maxPos_ = 60000;
    double startView_ = 0;
    double endView_ = 60000;
    double selectPos_ = 0;
    double limitPos_ = -1;
    double minViewWidth_ = 1000;
    std::vector<double> markers_;
    int activeMarker_ = -1;
    bool tracking_ = false;
};
