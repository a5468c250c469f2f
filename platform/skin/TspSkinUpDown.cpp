/*
 * Steps an integer position between two bounds from the two halves of the control. Mouse and keys
 * both end in Press, which works out the new position and raises OnChange and OnClick, while
 * SetPosition only clamps and stores. ButtonRect divides the control for hit-testing and painting
 * alike, so the half drawn is the half that reacts. down_ names the half shown pressed and is
 * negative when there is none.
 */
#include "platform/skin/TspSkinUpDown.h"

#include "platform/skin/NinePartImage.h"
#include "platform/skin/SkinProperties.h"
#include "platform/vcl/WinUser.h"

#include <algorithm>

TspSkinUpDown::TspSkinUpDown(TComponent* AOwner) : TspSkinControl(AOwner, u"vupdown")
{
    Platform::PublishSkinProperties();
    SetBounds(0, 0, 15, 22);
}

TspSkinUpDown::~TspSkinUpDown() = default;

void TspSkinUpDown::SetOrientation(TUDOrientation Value)
{
    if (orientation_ != Value) {
        orientation_ = Value;
        Invalidate();
    }
}

void TspSkinUpDown::SetMin(int Value)
{
    min_ = Value;
    // Raising the maximum along with the minimum keeps the bounds in order, as std::clamp in
    // SetPosition requires.
    max_ = std::max(max_, min_);
    SetPosition(position_);
}

void TspSkinUpDown::SetMax(int Value)
{
    max_ = Value;
    min_ = std::min(min_, max_);
    SetPosition(position_);
}

void TspSkinUpDown::SetPosition(int Value)
{
    // No repaint is needed, since nothing that Paint draws depends on the position.
    position_ = std::clamp(Value, min_, max_);
}

void TspSkinUpDown::SetSkinButtonName(const UnicodeString& Value)
{
    buttonName_ = Value;
    Invalidate();
}

TRect TspSkinUpDown::ButtonRect(TUDBtnType Button) const
{
    const int w = Width(), h = Height();
    if (orientation_ == udVertical) {
        // With an odd height the lower half gets the extra pixel: 23 splits into 11 and 12, with
        // no gap between them.
        const int half = h / 2;
        return Button == btNext ? TRect(0, 0, w, half) : TRect(0, half, w, h);
    }
    const int half = w / 2;
    return Button == btPrev ? TRect(0, 0, half, h) : TRect(half, 0, w, h);
}

void TspSkinUpDown::Press(TUDBtnType Button)
{
    // Computed in 64 bits, so neither negating the increment nor stepping near the limits of int
    // overflows before the bounds are applied.
    const int64_t step = Button == btNext ? increment_ : -static_cast<int64_t>(increment_);
    int64_t next = position_ + step;
    // Wrapping goes to the opposite bound and carries no remainder: with 0 ... 10, position 9 and
    // an increment of 3, the result is 0, or 10 without wrapping.
    if (next > max_) {
        next = wrap_ ? min_ : max_;
    } else if (next < min_) {
        next = wrap_ ? max_ : min_;
    }
    const bool changed = next != position_;
    position_ = static_cast<int>(next);
    if (changed && OnChange) {
        OnChange(this);
    }
    // Raised even when the position is held at a bound, where OnChange stays silent.
    if (OnClick) {
        OnClick(this, Button);
    }
}

void TspSkinUpDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        for (TUDBtnType b : {btNext, btPrev}) {
            if (ButtonRect(b).Contains(TPoint(X, Y))) {
                // Marked before Press, so handlers run with the half already set as pressed.
                down_ = b;
                Invalidate();
                Press(b);
                break;
            }
        }
    }
    TspSkinControl::MouseDown(Button, Shift, X, Y);
}

void TspSkinUpDown::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The release of whichever mouse button ends the pressed look.
    if (down_ >= 0) {
        down_ = -1;
        Invalidate();
    }
    TspSkinControl::MouseUp(Button, Shift, X, Y);
}

bool TspSkinUpDown::WantsKey(WORD Key) const
{
    return Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT;
}

void TspSkinUpDown::KeyDown(WORD& Key, TShiftState Shift)
{
    if (Key == VK_UP || Key == VK_RIGHT) {
        Press(btNext);
        // The base class still gets the call below, but with 0 in place of a key already used
        // here.
        Key = 0;
    } else if (Key == VK_DOWN || Key == VK_LEFT) {
        Press(btPrev);
        Key = 0;
    }
    TspSkinControl::KeyDown(Key, Shift);
}

void TspSkinUpDown::Paint()
{
    PaintButton(btNext);
    PaintButton(btPrev);
}

void TspSkinUpDown::PaintButton(TUDBtnType Button)
{
    TCanvas* canvas = Canvas();
    const TRect r = ButtonRect(Button);
    // A control one pixel high has an empty upper half, because 1 / 2 is 0.
    if (r.IsEmpty()) {
        return;
    }
    const TspSkinColors colors = SkinColors();
    TColor arrow = Enabled() ? colors.cBtnText : colors.cGrayText;
    TspSkinData* data = SkinData();
    // The entry is looked up by name at each paint. Without skin data, a button entry of that name
    // or its picture, the plain frame below is drawn.
    auto* entry =
        data ? dynamic_cast<TspDataSkinButtonControl*>(data->GetControlByName(buttonName_)) : nullptr;
    const QImage* picture = entry ? data->PictureImage(entry->PictureIndex) : nullptr;
    const bool down = down_ == Button;
    if (entry && picture) {
        TRect area = entry->SkinRect;
        arrow = entry->FontColor;
        // Disabled wins over pressed. A state whose rectangle is empty keeps the normal picture
        // and its font colour.
        if (!Enabled() && !entry->DisabledSkinRect.IsEmpty()) {
            area = entry->DisabledSkinRect;
            arrow = entry->DisabledFontColor;
        } else if (down && !entry->DownSkinRect.IsEmpty()) {
            area = entry->DownSkinRect;
            arrow = entry->DownFontColor;
        }
        spDrawNinePart(canvas, r, *picture, area, entry->LTPoint, entry->RTPoint, entry->LBPoint,
                       entry->RBPoint,
                       entry->StretchEffect ? TspNinePartFill::Stretch : TspNinePartFill::Tile);
    } else {
        canvas->Brush()->SetColor(down ? colors.cBtnShadow : colors.cBtnFace);
        canvas->Pen()->SetColor(colors.cBtnShadow);
        canvas->Rectangle(r);
    }
    // The arrow: a small filled triangle in the middle of the half.
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // A quarter of the shorter side, at least 1 so the arrow never collapses. An upper half of 15
    // by 11 gives s = 2 and a centre of (7, 5), so the tip is at (7, 3) and the base runs from (5,
    // 5) to (9, 5).
    const int s = std::max(1, std::min(r.Width(), r.Height()) / 4);
    TPoint pts[3];
    const bool vertical = orientation_ == udVertical;
    const bool forward = Button == btNext;
    if (vertical) {
        const int tip = forward ? cy - s / 2 - 1 : cy + s / 2 + 1;
        const int base = forward ? tip + s : tip - s;
        pts[0] = TPoint(cx, tip);
        pts[1] = TPoint(cx - s, base);
        pts[2] = TPoint(cx + s, base);
    } else {
        const int tip = forward ? cx + s / 2 + 1 : cx - s / 2 - 1;
        const int base = forward ? tip - s : tip + s;
        pts[0] = TPoint(tip, cy);
        pts[1] = TPoint(base, cy - s);
        pts[2] = TPoint(base, cy + s);
    }
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(arrow);
    canvas->Pen()->SetColor(arrow);
    // The second argument is the index of the last point, not the number of points.
    canvas->Polygon(pts, 2);
}
