#pragma once

// The skinned up-down: two buttons, each half of the control (vertical: the upper half steps up
// (btNext), the lower one down (btPrev); horizontal: the left half steps down, the right one up),
// painted from the skin's button entry named SkinButtonName ("resizebutton") with an arrow on
// each, or as plain buttons without that entry. A press on a half, or an arrow key, moves
// Position by Increment within Min ... Max (round when Wrap is on), then OnChange and OnClick.

#include "platform/skin/TspSkinControl.h"
#include "platform/vcl/ComCtrls.h"

class PLATFORM_API TspSkinUpDown : public TspSkinControl
{
public:
    explicit TspSkinUpDown(TComponent* AOwner);
    ~TspSkinUpDown() override;

    TUDOrientation Orientation() const { return orientation_; }
    void SetOrientation(TUDOrientation Value);
    int Min() const { return min_; }
    // Max follows a Min above it; Position is clamped into the range.
    void SetMin(int Value);
    int Max() const { return max_; }
    void SetMax(int Value);
    int Position() const { return position_; }
    // Clamped into Min ... Max; runs no event.
    void SetPosition(int Value);
    int Increment() const { return increment_; }
    void SetIncrement(int Value) { increment_ = Value; }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool Value) { wrap_ = Value; }
    const UnicodeString& SkinButtonName() const { return buttonName_; }
    void SetSkinButtonName(const UnicodeString& Value);

    // The half of the control that is the given button.
    TRect ButtonRect(TUDBtnType Button) const;
    // One press of a button, as the mouse gives it.
    void Press(TUDBtnType Button);
    // The button that is held down, or -1.
    int DownButton() const { return down_; }

    TNotifyEvent OnChange;
    TUDClickEvent OnClick;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    bool WantsKey(WORD Key) const override;

private:
    void PaintButton(TUDBtnType Button);

    TUDOrientation orientation_ = udVertical;
    int min_ = 0, max_ = 100, position_ = 0, increment_ = 1;
    bool wrap_ = false;
    int down_ = -1;
    UnicodeString buttonName_ = u"resizebutton";
};
