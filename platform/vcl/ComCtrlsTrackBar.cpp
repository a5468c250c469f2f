// The track bar: a channel, tick marks and a thumb, painted by itself.

#include "platform/vcl/ComCtrls.h"

#include "platform/vcl/WinUser.h"

#include <algorithm>

TTrackBar::TTrackBar(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetTabStop(true);
    SetColor(clBtnFace);
    SetBounds(0, 0, 150, 45);
}

void TTrackBar::SetOrientation(TTrackBarOrientation Value)
{
    if (Value == orientation_) {
        return;
    }
    // The bounds stay: the class library turns them only in its form designer.
    orientation_ = Value;
    Invalidate();
}

void TTrackBar::SetMin(int Value)
{
    if (Value > max_) {
        return;
    }
    min_ = Value;
    SetPosition(position_);
    Invalidate();
}

void TTrackBar::SetMax(int Value)
{
    if (Value < min_) {
        return;
    }
    max_ = Value;
    SetPosition(position_);
    Invalidate();
}

void TTrackBar::SetPosition(int Value)
{
    Value = std::clamp(Value, min_, max_);
    if (Value == position_) {
        return;
    }
    position_ = Value;
    Invalidate();
    Changed();
}

void TTrackBar::SetFrequency(int Value)
{
    frequency_ = Value;
    Invalidate();
}

void TTrackBar::SetTickStyle(TTickStyle Value)
{
    tickStyle_ = Value;
    Invalidate();
}

void TTrackBar::SetTickMarks(TTickMark Value)
{
    tickMarks_ = Value;
    Invalidate();
}

void TTrackBar::SetSelStart(int Value)
{
    selStart_ = Value;
    Invalidate();
}

void TTrackBar::SetSelEnd(int Value)
{
    selEnd_ = Value;
    Invalidate();
}

void TTrackBar::SetThumbLength(int Value)
{
    thumbLength_ = std::max(Value, 4);
    Invalidate();
}

void TTrackBar::Changed()
{
    if (OnChange) {
        OnChange(this);
    }
}

int TTrackBar::ChannelStart() const
{
    return 8 + thumbLength_ / 4 + 1;
}

int TTrackBar::ChannelEnd() const
{
    return std::max(ChannelStart(), Along() - ChannelStart() - 1);
}

int TTrackBar::PositionAt(int Pixel) const
{
    int start = ChannelStart(), span = ChannelEnd() - start;
    long long range = static_cast<long long>(max_) - min_;
    if (span <= 0 || range <= 0) {
        return min_;
    }
    long long offset = std::clamp(Pixel - start, 0, span);
    return static_cast<int>(min_ + (offset * range * 2 + span) / (2LL * span));
}

int TTrackBar::PixelOf(int Value) const
{
    int start = ChannelStart(), span = ChannelEnd() - start;
    long long range = static_cast<long long>(max_) - min_;
    if (range <= 0) {
        return start;
    }
    return start +
           static_cast<int>((static_cast<long long>(std::clamp(Value, min_, max_)) - min_) * span / range);
}

void TTrackBar::Paint()
{
    TCanvas* c = Canvas();
    const bool horz = orientation_ == trHorizontal;
    const int across = horz ? Height() : Width();
    const int thumbWidth = thumbLength_ / 2 + 1;
    // The thumb sits below the ticks at the top (or left) when those are drawn.
    int thumbTop = tickStyle_ != tsNone && tickMarks_ != tmBottomRight ? 8 : 4;
    if (tickStyle_ != tsNone && tickMarks_ == tmBoth) {
        thumbTop = std::max(4, (across - thumbLength_) / 2);
    }
    auto rect = [&](int a1, int b1, int a2, int b2) {
        return horz ? TRect(a1, b1, a2, b2) : TRect(b1, a1, b2, a2);
    };
    auto line = [&](int a1, int b1, int a2, int b2) {
        if (horz) {
            c->MoveTo(a1, b1);
            c->LineTo(a2, b2);
        } else {
            c->MoveTo(b1, a1);
            c->LineTo(b2, a2);
        }
    };
    // Channel.
    int mid = thumbTop + thumbLength_ / 2;
    TRect channel = rect(ChannelStart() - 4, mid - 2, ChannelEnd() + 5, mid + 2);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWindow);
    c->Pen()->SetColor(clBtnShadow);
    c->Rectangle(channel);
    if (selEnd_ > selStart_) {
        c->Brush()->SetColor(clHighlight);
        c->FillRect(rect(PixelOf(selStart_), mid - 1, PixelOf(selEnd_) + 1, mid + 1));
    }
    // Ticks.
    if (tickStyle_ == tsAuto && frequency_ > 0) {
        c->Pen()->SetColor(clBtnText);
        auto tick = [&](int v) {
            int p = PixelOf(v);
            bool end = v == min_ || v == max_;
            if (tickMarks_ != tmTopLeft) {
                int b = thumbTop + thumbLength_ + 2;
                line(p, b, p, b + (end ? 4 : 3));
            }
            if (tickMarks_ != tmBottomRight) {
                int b = thumbTop - 2;
                line(p, b, p, b - (end ? 4 : 3));
            }
        };
        for (long long v = min_; v < max_; v += frequency_) {
            tick(static_cast<int>(v));
        }
        tick(max_);
    }
    // Thumb.
    int p = PixelOf(position_);
    TRect thumb =
        rect(p - thumbWidth / 2, thumbTop, p - thumbWidth / 2 + thumbWidth, thumbTop + thumbLength_);
    c->Brush()->SetColor(dragging_ ? clBtnHighlight : clBtnFace);
    c->FillRect(thumb);
    c->Pen()->SetColor(clBtnHighlight);
    c->MoveTo(thumb.left, thumb.bottom - 1);
    c->LineTo(thumb.left, thumb.top);
    c->LineTo(thumb.right - 1, thumb.top);
    c->Pen()->SetColor(cl3DDkShadow);
    c->LineTo(thumb.right - 1, thumb.bottom - 1);
    c->LineTo(thumb.left, thumb.bottom - 1);
}

void TTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) {
        return;
    }
    if (CanFocus() && !Focused()) {
        SetFocus();
    }
    int at = orientation_ == trHorizontal ? X : Y;
    int thumb = PixelOf(position_);
    int half = thumbLength_ / 4 + 1;
    if (at >= thumb - half && at <= thumb + half) {
        dragging_ = true;
        Invalidate();
    } else {
        // A click on the channel pages towards it.
        SetPosition(at < thumb ? position_ - pageSize_ : position_ + pageSize_);
    }
}

void TTrackBar::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (dragging_) {
        SetPosition(PositionAt(orientation_ == trHorizontal ? X : Y));
    }
}

void TTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft && dragging_) {
        dragging_ = false;
        Invalidate();
    }
}

bool TTrackBar::WantsKey(WORD Key) const
{
    return Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT;
}

void TTrackBar::KeyDown(WORD& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    switch (Key) {
    case VK_UP:
    case VK_LEFT:
        SetPosition(position_ - lineSize_);
        break;
    case VK_DOWN:
    case VK_RIGHT:
        SetPosition(position_ + lineSize_);
        break;
    case VK_PRIOR:
        SetPosition(position_ - pageSize_);
        break;
    case VK_NEXT:
        SetPosition(position_ + pageSize_);
        break;
    case VK_HOME:
        SetPosition(min_);
        break;
    case VK_END:
        SetPosition(max_);
        break;
    default:
        return;
    }
    Key = 0;
}
