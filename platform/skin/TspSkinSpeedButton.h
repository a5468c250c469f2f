#pragma once

// The skinned speed button: a button without a window that shows a glyph and a caption, painted
// from its entry ("toolbutton" unless SkinDataName names another; a button entry with normal,
// hot, pressed and disabled faces) or, without a usable entry, in the skin's (or the system's)
// button colours; a Flat button shows its plain face only under the mouse. With a GroupIndex the
// button stays down when clicked and raises the other buttons of its parent with the same index;
// AllowAllUp lets a click raise it again. A caption too wide for the button breaks into lines.

#include "platform/skin/TspGraphicSkinControl.h"
#include "platform/vcl/Graphics.h"

class PLATFORM_API TspSkinSpeedButton : public TspGraphicSkinControl
{
public:
    explicit TspSkinSpeedButton(TComponent* AOwner);
    ~TspSkinSpeedButton() override;

    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int Value);
    bool Down() const { return down_; }
    // Only a button of a group stays down; setting it raises the group's other buttons.
    void SetDown(bool Value);
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool Value);
    bool Flat() const { return flat_; }
    void SetFlat(bool Value);
    // Drawn before the caption, its bottom-left pixel's colour left out.
    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* Value);

    // The face the button shows now: 0 normal, 1 hot, 2 pressed or down, 3 disabled.
    int State() const;

protected:
    void Paint() override;
    void Click() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void TextChanged() override { Invalidate(); }

private:
    void RaiseGroup();

    std::unique_ptr<TBitmap> glyph_;
    int groupIndex_ = 0;
    bool down_ = false;
    bool allowAllUp_ = false;
    bool flat_ = false;
    bool hot_ = false;
    bool pressed_ = false;
};
