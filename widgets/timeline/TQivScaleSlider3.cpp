/*
 * Converts between times and pixels with PosToPixel and PixelToPos, and builds drawing, dragging
 * and zooming on that pair. View changes end in SetViewRange, which fits the request into the
 * range, stores it and then raises OnChangeView. Mouse input on the cursor goes through
 * MoveCursorTo, which uses the silent SetSelectPos and raises OnChangePos itself. The two image
 * overrides meet in DrawTo, which lays down the inherited surface first and the scale over it.
 */
#include "widgets/timeline/TQivScaleSlider3.h"

#include "foundation/TQivTimelineSkinData.h"
#include "foundation/TimeHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// Label distances from one millisecond to one hour; the ruler takes the first that leaves at
// least kLabelSpacing pixels between labels.
constexpr double kSteps[] = {1,      2,      5,      10,     20,      50,     100,   200,
                             500,    1000,   2000,   5000,   10000,   15000,  30000, 60000,
                             120000, 300000, 600000, 900000, 1800000, 3600000};
constexpr int kLabelSpacing = 90;
// Minor ticks between two labels.
constexpr int kMinorTicks = 5;

} // namespace

TQivScaleSlider3::TQivScaleSlider3(TComponent* AOwner) : TspSkinCustomControl(AOwner, u"QivScaleSlider3")
{
    SetBounds(0, 0, 400, 28);
}

// The new ends are stored first because LimitPos and SetViewRange both read them. Passing the old
// view back through SetViewRange refits it, and raises OnChangeView only if it had to move.
void TQivScaleSlider3::SetRange(double min, double max)
{
    if (max < min) {
        max = min;
    }
    if (min == minPos_ && max == maxPos_) {
        return;
    }
    minPos_ = min;
    maxPos_ = max;
    selectPos_ = std::clamp(selectPos_, minPos_, LimitPos());
    SetViewRange(startView_, endView_);
    Invalidate();
}

void TQivScaleSlider3::SetViewRange(double start, double end)
{
    if (end < start) {
        std::swap(start, end);
    }
    const double full = maxPos_ - minPos_;
    // Never narrower than the minimum, unless the full range is, and never wider than the full
    // range. With a range of 0 to 60000 and a minimum of 1000, a request for 5000 to 5400 becomes
    // 4700 to 5700.
    double width = std::min(std::max(end - start, std::min(minViewWidth_, full)), full);
    if (end - start < width) {
        // Widened about the middle of what was asked.
        const double middle = (start + end) / 2;
        start = middle - width / 2;
    }
    // Clamping the start and deriving the end from it keeps the width, so a view pushed past an
    // edge stops there instead of shrinking: 55000 to 65000 becomes 50000 to 60000.
    start = std::clamp(start, minPos_, maxPos_ - width);
    end = start + width;
    // An unchanged view raises no event, so a handler that sets the same view again ends here.
    if (start == startView_ && end == endView_) {
        return;
    }
    startView_ = start;
    endView_ = end;
    Invalidate();
    if (OnChangeView) {
        OnChangeView(this);
    }
}

void TQivScaleSlider3::SetSelectPos(double Value)
{
    Value = std::clamp(Value, minPos_, LimitPos());
    if (Value != selectPos_) {
        selectPos_ = Value;
        Invalidate();
    }
}

// Reapplying the position pulls the cursor back when the new limit lies below it; raising the
// limit later does not bring the old position back.
void TQivScaleSlider3::SetLimitPos(double Value)
{
    limitPos_ = Value;
    SetSelectPos(selectPos_);
}

void TQivScaleSlider3::SetMarkers(const std::vector<double>& times)
{
    markers_ = times;
    // The active index survives a new list as long as it is in range, even if another time now
    // stands at that index.
    if (activeMarker_ >= static_cast<int>(markers_.size())) {
        activeMarker_ = -1;
    }
    Invalidate();
}

void TQivScaleSlider3::SetActiveMarker(int Index)
{
    activeMarker_ = Index >= 0 && Index < static_cast<int>(markers_.size()) ? Index : -1;
    Invalidate();
}

// The result is not clipped: times outside the view give pixels outside the control. Rounding down
// instead of towards zero keeps a time just left of the view at -1 rather than 0.
int TQivScaleSlider3::PosToPixel(double pos) const
{
    const double width = endView_ - startView_;
    if (width <= 0 || Width() <= 0) {
        return 0;
    }
    return static_cast<int>(std::floor((pos - startView_) * Width() / width));
}

// Pixels beyond the edges extrapolate to times outside the view, which happens during a captured
// drag; SetSelectPos does the clamping.
double TQivScaleSlider3::PixelToPos(int x) const
{
    if (Width() <= 0) {
        return startView_;
    }
    return startView_ + (endView_ - startView_) * x / Width();
}

// For a view of 60000 ms on 400 pixels, a pixel is 150 ms, so 10000 gives about 67 pixels and is
// too tight, while 15000 gives 100 and is taken.
double TQivScaleSlider3::LabelStep() const
{
    const double width = endView_ - startView_;
    if (width <= 0 || Width() <= 0) {
        return kSteps[std::size(kSteps) - 1];
    }
    const double msPerPixel = width / Width();
    for (double step : kSteps) {
        if (step / msPerPixel >= kLabelSpacing) {
            return step;
        }
    }
    // Longer than an hour between labels: whole hours.
    return std::ceil(msPerPixel * kLabelSpacing / 3600000.0) * 3600000.0;
}

void TQivScaleSlider3::DrawTo(TBitmap* B)
{
    if (Skinned()) {
        // The qualified calls bypass virtual dispatch; an unqualified one would reach the
        // overrides below, which call DrawTo again without end.
        TspSkinCustomControl::CreateControlSkinImage(B);
    } else {
        TspSkinCustomControl::CreateControlDefaultImage(B);
    }
    DrawScale(B->Canvas(), TRect(0, 0, B->Width(), B->Height()));
}

void TQivScaleSlider3::CreateControlDefaultImage(TBitmap* B)
{
    DrawTo(B);
}

void TQivScaleSlider3::CreateControlSkinImage(TBitmap* B)
{
    DrawTo(B);
}

// Draws in layers, later ones on top: ticks and labels, base line, markers, cursor. Vertical
// positions count from 0, so R is expected to start at the origin.
void TQivScaleSlider3::DrawScale(TCanvas* C, const TRect& R)
{
    const TspSkinColors colors = SkinColors();
    // The cursor and the markers in the timeline's colours, so both controls show them alike.
    TColor cursorColor = RGB(230, 40, 40);
    TColor markerColor = colors.cBtnHighLight;
    TColor activeMarkerColor = colors.cHighLight;
    if (TspSkinData* skin = SkinData()) {
        if (auto* timeline = dynamic_cast<TQivTimelineSkinData*>(skin->GetControlByName(u"QivTimeline"))) {
            cursorColor = timeline->CursorColor;
            markerColor = timeline->MarkerColor;
            activeMarkerColor = timeline->ActivedMarkerColor;
        }
    }
    const double step = LabelStep();
    const double minor = step / kMinorTicks;
    const int h = R.Height();
    // A clear brush keeps the labels from painting a background box over the surface.
    C->Brush()->SetStyle(bsClear);
    C->Font()->SetName(FontName);
    C->Font()->SetHeight(-11);
    C->Font()->SetColor(colors.cBtnText);
    C->Pen()->SetColor(colors.cBtnText);
    // Ticks from the first minor tick at or after the view's start.
    const double first = std::ceil(startView_ / minor) * minor;
    const LONG digits = step < 10 ? 3 : step < 100 ? 2 : step < 1000 ? 1 : 0;
    for (int i = 0;; ++i) {
        // Multiplying from the first tick avoids the rounding drift that repeated adding would
        // build up.
        const double t = first + i * minor;
        if (t > endView_) {
            break;
        }
        const int x = PosToPixel(t);
        // Counts minor ticks from time zero, not from the view's start, so labels stay on
        // multiples of the step while scrolling. Rounding absorbs floating-point error in the
        // quotient. With a step of 15000 the minor distance is 3000, and 30000 is tick 10, hence
        // labelled.
        const bool major = std::fmod(std::round(t / minor), kMinorTicks) == 0;
        C->MoveTo(x, h - 1);
        C->LineTo(x, major ? h / 2 : h - h / 4);
        if (major) {
            C->TextOut(x + 3, 1, REZOVUZI::TimeToStr(static_cast<LONG>(std::llround(t)), digits));
        }
    }
    C->MoveTo(R.left, h - 1);
    C->LineTo(R.right, h - 1);
    // Markers: a small flag above the base line.
    for (int i = 0; i < static_cast<int>(markers_.size()); ++i) {
        const int x = PosToPixel(markers_[static_cast<size_t>(i)]);
        const TColor color = i == activeMarker_ ? activeMarkerColor : markerColor;
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(color);
        C->Pen()->SetColor(color);
        const TPoint flag[] = {{x, h - 10}, {x + 6, h - 7}, {x, h - 4}};
        C->Polygon(flag, 2); // the last index, as the class library counts
        C->MoveTo(x, h - 10);
        C->LineTo(x, h);
    }
    // The cursor: a downward triangle on a line through the whole height.
    const int cx = PosToPixel(selectPos_);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(cursorColor);
    C->Pen()->SetColor(cursorColor);
    C->MoveTo(cx, 0);
    C->LineTo(cx, h);
    const TPoint head[] = {{cx - 5, 0}, {cx + 5, 0}, {cx, 7}};
    C->Polygon(head, 2); // the last index, as the class library counts
}

// Comparing the position after clamping means that dragging on beyond a limit raises no further
// events.
void TQivScaleSlider3::MoveCursorTo(int x)
{
    const double before = selectPos_;
    SetSelectPos(PixelToPos(x));
    if (selectPos_ != before && OnChangePos) {
        OnChangePos(this);
    }
}

void TQivScaleSlider3::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TspSkinCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft) {
        tracking_ = true;
        // Capture keeps the moves and the release coming here when the pointer leaves the control.
        SetMouseCapture(true);
        MoveCursorTo(X);
    }
}

void TQivScaleSlider3::MouseMove(TShiftState Shift, int X, int Y)
{
    TspSkinCustomControl::MouseMove(Shift, X, Y);
    if (tracking_) {
        MoveCursorTo(X);
    }
}

void TQivScaleSlider3::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft && tracking_) {
        // Dragging is ended before the last move, so an OnChangePos handler run from it finds the
        // tracking over.
        tracking_ = false;
        SetMouseCapture(false);
        MoveCursorTo(X);
    }
    TspSkinCustomControl::MouseUp(Button, Shift, X, Y);
}

bool TQivScaleSlider3::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    if (TspSkinCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) {
        return true;
    }
    const double width = endView_ - startView_;
    // One wheel notch is 120, so finer wheels give fractions and scroll or zoom proportionally
    // less.
    const double notches = WheelDelta / 120.0;
    if (Shift.Contains(ssCtrl)) {
        // Zoom in (wheel away from the user) or out by a fifth per notch, keeping the time under
        // the pointer in place.
        const TPoint p = ScreenToClient(MousePos);
        const double anchor = PixelToPos(p.x);
        const double factor = std::pow(0.8, notches);
        const double newWidth = width * factor;
        // Scales the distance from the anchor to the view's start by the same factor as the width.
        // One notch in at 30000 turns 0 to 60000 into 6000 to 54000, with 30000 still in the
        // middle.
        const double start = anchor - (anchor - startView_) * factor;
        SetViewRange(start, start + newWidth);
    } else {
        // A notch away from the user moves a tenth of the view towards earlier times.
        const double shift = -notches * width / 10;
        SetViewRange(startView_ + shift, endView_ + shift);
    }
    return true;
}
