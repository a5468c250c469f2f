#pragma once

// The skinned track bar: a groove along the control and a thumb that shows Value between MinValue
// and MaxValue. With a track-bar entry ("trackbar") the groove is the entry's picture rebuilt at the
// control's length and the thumb its button picture (the active one while pressed); an entry of
// another custom kind (the trim bar's "JEXMultyTrim" surface) fills the whole control with its
// nine-part picture under a plain thumb; without an entry the bar is plain. A vertical bar has its
// minimum at the bottom. Dragging the thumb moves the value; a click beside it jumps there with
// JumpWhenClick, and steps by PageSize towards the click otherwise.

#include "platform/skin/TspSkinCustomControl.h"

class PLATFORM_API TspSkinTrackBar : public TspSkinCustomControl
{
public:
    explicit TspSkinTrackBar(TComponent* AOwner);
    ~TspSkinTrackBar() override;

    int MinValue() const { return minValue_; }
    void SetMinValue(int Value);
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int Value);
    int Value() const { return value_; }
    // Clamped into MinValue ... MaxValue; OnChange when it changes.
    void SetValue(int Value);
    bool Vertical() const { return vertical_; }
    void SetVertical(bool Value);
    bool JumpWhenClick() const { return jumpWhenClick_; }
    void SetJumpWhenClick(bool Value) { jumpWhenClick_ = Value; }
    int PageSize() const { return pageSize_; }
    void SetPageSize(int Value);

    // The thumb's rectangle in the control at the current value.
    TRect ThumbRect() const;
    // The value whose thumb centre lies nearest to the point.
    int ValueAt(int X, int Y) const;
    bool ThumbPressed() const { return dragging_; }

    TNotifyEvent OnChange;

protected:
    void GetSkinData() override;
    void CreateControlDefaultImage(TBitmap* B) override;
    void CreateControlSkinImage(TBitmap* B) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool WantsKey(WORD Key) const override;
    void KeyDown(WORD& Key, TShiftState Shift) override;

private:
    // The thumb's width and height in the control.
    void ThumbSize(int& W, int& H) const;
    TRect ThumbRectAt(int AValue) const;
    void DrawPlainThumb(QImage& Image) const;

    int minValue_ = 0;
    int maxValue_ = 10;
    int value_ = 0;
    int pageSize_ = 1;
    bool vertical_ = false;
    bool jumpWhenClick_ = false;
    bool dragging_ = false;
    int dragOffset_ = 0;
    // From a track-bar entry whose button pictures lie in its picture (empty otherwise).
    bool trackEntry_ = false;
    bool entryVertical_ = false;
    TRect trackArea_, buttonRect_, activeButtonRect_;
};
