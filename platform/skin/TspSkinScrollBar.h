#pragma once

// The skinned scroll bar: an arrow button at each end, the track between them and a thumb on
// it. The arrows and the thumb are faces of the skin's button entry named SkinButtonName
// ("resizebutton"), the track the custom-control entry of SkinDataName ("scrollbar") or the
// skin's button-face colour; without a container or entries the plain look. Position stays
// within Min ... Max; the user scrolls within Min ... Max - PageSize + 1 (arrows by SmallChange,
// the track by LargeChange, the thumb by dragging). Every change of Position runs OnChange; each
// press runs OnMouseDown before the step.

#include "platform/skin/TspSkinControl.h"
#include "platform/vcl/StdCtrls.h"

class PLATFORM_API TspSkinScrollBar : public TspSkinControl
{
public:
    explicit TspSkinScrollBar(TComponent* AOwner);
    ~TspSkinScrollBar() override;

    TScrollBarKind Kind() const { return kind_; }
    // Turning the bar swaps its width and height.
    void SetKind(TScrollBarKind Value);
    int Min() const { return min_; }
    void SetMin(int Value) { SetRange(Value, max_); }
    int Max() const { return max_; }
    void SetMax(int Value) { SetRange(min_, Value); }
    // AMax below AMin becomes AMin; Position and PageSize are kept within the range.
    void SetRange(int AMin, int AMax);
    int Position() const { return position_; }
    // Clamped into Min ... Max; OnChange when it moves.
    void SetPosition(int Value);
    int PageSize() const { return pageSize_; }
    // Clamped into 0 ... Max - Min + 1.
    void SetPageSize(int Value);
    int SmallChange() const { return smallChange_; }
    void SetSmallChange(int Value) { smallChange_ = Value; }
    int LargeChange() const { return largeChange_; }
    void SetLargeChange(int Value) { largeChange_ = Value; }
    const UnicodeString& SkinButtonName() const { return buttonName_; }
    void SetSkinButtonName(const UnicodeString& Value);

    // The geometry: the arrow at the start (left or top), the one at the end, the track between
    // them and the thumb on it (empty when the range is empty or the track too short).
    TRect UpButtonRect() const;
    TRect DownButtonRect() const;
    TRect TrackRect() const;
    TRect ThumbRect() const;
    // The largest position the user reaches.
    int UserMax() const;
    // One user step: OnScroll with the code and new position (which it may change), then Position.
    void Scroll(TScrollCode ScrollCode, int TrackPos = 0);

    TNotifyEvent OnChange;
    TScrollEvent OnScroll;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    int Length() const { return kind_ == sbHorizontal ? Width() : Height(); }
    int Breadth() const { return kind_ == sbHorizontal ? Height() : Width(); }
    int ArrowSize() const;
    void ThumbGeometry(int& Start, int& Size) const;
    TRect Along(int Start, int End) const;
    void PaintFace(const TRect& R, bool Down, int Arrow);

    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0, max_ = 100, position_ = 0, pageSize_ = 0;
    int smallChange_ = 1, largeChange_ = 1;
    bool tracking_ = false;
    int trackOffset_ = 0;
    int down_ = -1; // 0 the start arrow, 1 the end arrow, 2 the thumb
    UnicodeString buttonName_ = u"resizebutton";
};
