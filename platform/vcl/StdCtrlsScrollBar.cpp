// The scroll bar: arrows at both ends, a track and a thumb sized by PageSize.

#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"

TScrollBar::TScrollBar(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetTabStop(true);
    SetColor(clScrollBar);
    SetBounds(0, 0, 121, 17);
}

void TScrollBar::SetKind(TScrollBarKind Value)
{
    // Without this test, setting the same kind again would swap the sides back: a 121 by 17 bar
    // becomes 17 by 121 on a real change only.
    if (Value == kind_) {
        return;
    }
    kind_ = Value;
    // Turning a bar turns its designed size with it, as the class library does.
    SetBounds(Left(), Top(), Height(), Width());
    Invalidate();
}

// A bad range throws before any field changes, while a position outside a good range is clamped:
// 150 in 0 to 100 is stored as 100. Change runs last, when the new range and position are both in
// place.
void TScrollBar::SetParams(int APosition, int AMin, int AMax)
{
    if (AMax < AMin || AMax < pageSize_) {
        throw EInvalidOperation(u"Scroll bar property out of range");
    }
    APosition = std::clamp(APosition, AMin, AMax);
    bool moved = APosition != position_;
    min_ = AMin;
    max_ = AMax;
    position_ = APosition;
    Invalidate();
    if (moved) {
        Change();
    }
}

void TScrollBar::SetPageSize(int Value)
{
    if (Value == pageSize_) {
        return;
    }
    // Up to the number of positions is allowed, so a range of 0 to 100 takes a page of 101. A page
    // size of 0 makes ThumbGeometry use Breadth() as the thumb's length.
    if (Value < 0 || Value > max_ - min_ + 1) {
        throw EInvalidOperation(u"Scroll bar property out of range");
    }
    pageSize_ = Value;
    Invalidate();
}

// Mouse and keyboard input both end up here. The new position is clamped, offered to OnScroll
// while position_ still holds the old value, and then set; scEndScroll is reported but moves
// nothing.
void TScrollBar::Scroll(TScrollCode ScrollCode, int TrackPos)
{
    int pos = position_;
    switch (ScrollCode) {
    case scLineUp:
        pos -= smallChange_;
        break;
    case scLineDown:
        pos += smallChange_;
        break;
    case scPageUp:
        pos -= largeChange_;
        break;
    case scPageDown:
        pos += largeChange_;
        break;
    case scPosition:
    case scTrack:
        pos = TrackPos;
        break;
    case scTop:
        pos = min_;
        break;
    case scBottom:
        pos = max_;
        break;
    case scEndScroll:
        break;
    }
    pos = std::clamp(pos, min_, UserMax());
    if (OnScroll) {
        OnScroll(this, ScrollCode, pos);
    }
    if (ScrollCode != scEndScroll) {
        SetPosition(pos);
    }
}

void TScrollBar::Change()
{
    if (OnChange) {
        OnChange(this);
    }
}

int TScrollBar::ArrowSize() const
{
    // Arrows are square, shrinking when the bar is too short for two of them.
    return std::min(Breadth(), Length() / 2);
}

// Start and Size are pixels along the bar, Start counted from the bar's beginning. With a length
// of 121, breadth 17, range 0 to 100, no page size and UserMax() at 100, the arrows take 34, the
// thumb is 17, 70 pixels stay free, and position 50 starts at 17 + 35 = 52.
void TScrollBar::ThumbGeometry(int& Start, int& Size) const
{
    int arrow = ArrowSize();
    int track = Length() - 2 * arrow;
    int range = max_ - min_ + 1;
    // The product is formed in long long because pixels times a large page size can overflow an
    // int.
    Size = pageSize_ > 0 ? static_cast<int>(static_cast<long long>(track) * pageSize_ / range) : Breadth();
    // At least 8 pixels remain to grab; on a shorter track the lower bound shrinks too, as
    // std::clamp needs its bounds in order.
    Size = std::clamp(Size, std::min(8, track), track);
    int span = UserMax() - min_;
    int free = track - Size;
    Start =
        arrow + (span > 0 ? static_cast<int>(static_cast<long long>(free) * (position_ - min_) / span) : 0);
}

void TScrollBar::Paint()
{
    TCanvas* c = Canvas();
    const bool horz = kind_ == sbHorizontal;
    auto rectAlong = [&](int from, int to) {
        return horz ? TRect(from, 0, to, Height()) : TRect(0, from, Width(), to);
    };
    auto button = [&](const TRect& r) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(clBtnFace);
        c->FillRect(r);
        c->Pen()->SetColor(clBtnHighlight);
        c->MoveTo(r.left, r.bottom - 1);
        c->LineTo(r.left, r.top);
        c->LineTo(r.right - 1, r.top);
        c->Pen()->SetColor(clBtnShadow);
        c->LineTo(r.right - 1, r.bottom - 1);
        c->LineTo(r.left, r.bottom - 1);
    };
    auto arrow = [&](const TRect& r, bool towardsStart) {
        int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        TPoint p[3];
        // The tip points away from the track, towards the end the arrow scrolls to.
        int d = towardsStart ? -2 : 2;
        if (horz) {
            p[0] = TPoint(cx - d, cy - 4);
            p[1] = TPoint(cx - d, cy + 4);
            p[2] = TPoint(cx + d, cy);
        } else {
            p[0] = TPoint(cx - 4, cy - d);
            p[1] = TPoint(cx + 4, cy - d);
            p[2] = TPoint(cx, cy + d);
        }
        c->Brush()->SetColor(Enabled() ? clBtnText : clGrayText);
        c->Pen()->SetColor(Enabled() ? clBtnText : clGrayText);
        c->Polygon(p, 2);
    };
    int a = ArrowSize();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clScrollBar);
    c->FillRect(ClientRect());
    TRect first = rectAlong(0, a), last = rectAlong(Length() - a, Length());
    button(first);
    arrow(first, true);
    button(last);
    arrow(last, false);
    if (Enabled() && max_ > min_) {
        int start = 0, size = 0;
        ThumbGeometry(start, size);
        button(rectAlong(start, start + size));
    }
}

void TScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) {
        return;
    }
    int at = kind_ == sbHorizontal ? X : Y;
    int a = ArrowSize();
    int start = 0, size = 0;
    ThumbGeometry(start, size);
    if (at < a) {
        Scroll(scLineUp);
    } else if (at >= Length() - a) {
        Scroll(scLineDown);
    } else if (at < start) {
        Scroll(scPageUp);
    } else if (at >= start + size) {
        Scroll(scPageDown);
    } else {
        tracking_ = true;
        // Keeps the grabbed point of the thumb under the mouse: pressing at 60 on a thumb that
        // starts at 52 stores 8.
        trackOffset_ = at - start;
    }
}

void TScrollBar::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (!tracking_) {
        return;
    }
    int at = kind_ == sbHorizontal ? X : Y;
    int start = 0, size = 0;
    ThumbGeometry(start, size);
    int a = ArrowSize();
    int free = Length() - 2 * a - size;
    int span = UserMax() - min_;
    // A thumb that fills the track leaves free at 0, which the division below could not take.
    if (free <= 0 || span <= 0) {
        return;
    }
    // Inverse of ThumbGeometry: with 70 free pixels and a span of 100, an offset of 2 is 2.86
    // positions, and (400 + 70) / 140 gives 3.
    int offset = std::clamp(at - trackOffset_ - a, 0, free);
    // The nearest position to the thumb's place, halves rounded up.
    int pos = min_ + static_cast<int>((static_cast<long long>(offset) * span * 2 + free) / (2 * free));
    Scroll(scTrack, pos);
}

void TScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft) {
        return;
    }
    // A drag ends with scPosition at the place already reached; scEndScroll then follows as for
    // other left releases.
    if (tracking_) {
        tracking_ = false;
        Scroll(scPosition, position_);
    }
    Scroll(scEndScroll);
}

bool TScrollBar::WantsKey(WORD Key) const
{
    return Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT;
}

void TScrollBar::KeyDown(WORD& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    switch (Key) {
    case VK_UP:
    case VK_LEFT:
        Scroll(scLineUp);
        break;
    case VK_DOWN:
    case VK_RIGHT:
        Scroll(scLineDown);
        break;
    case VK_PRIOR:
        Scroll(scPageUp);
        break;
    case VK_NEXT:
        Scroll(scPageDown);
        break;
    case VK_HOME:
        Scroll(scTop);
        break;
    case VK_END:
        Scroll(scBottom);
        break;
    default:
        return;
    }
    // Handled keys are closed with scEndScroll and zeroed to mark them as used; other keys have
    // returned above with their value kept.
    Scroll(scEndScroll);
    Key = 0;
}
