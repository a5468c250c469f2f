/*
 * Maps an integer value to a thumb position and back, and paints the groove and thumb into an
 * image. Mouse, keys and changed bounds all go through SetValue, which clamps, asks for a repaint
 * and raises OnChange. GetSkinData decides whether the entry's button pictures or a plain thumb
 * are used, and ThumbSize follows that choice, so drawing and hit-testing agree. MouseDown starts
 * the drag that MouseMove applies and MouseUp ends.
 */
#include "platform/skin/TspSkinTrackBar.h"

#include "platform/skin/SkinCopy.h"
#include "platform/skin/SkinProperties.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/WinUser.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>

namespace {

// The plain thumb's length along the bar and its largest size across it.
constexpr int kPlainThumbLength = 10;
constexpr int kPlainThumbBreadth = 20;

bool InsidePicture(const TRect& R, const QImage& Picture)
{
    // Right and bottom are exclusive edges, so they may equal the picture's width and height.
    return !R.IsEmpty() && R.left >= 0 && R.top >= 0 && R.right <= Picture.width() &&
           R.bottom <= Picture.height();
}

QRect ToQRect(const TRect& R)
{
    return QRect(R.left, R.top, R.Width(), R.Height());
}

} // namespace

TspSkinTrackBar::TspSkinTrackBar(TComponent* AOwner) : TspSkinCustomControl(AOwner, u"trackbar")
{
    Platform::PublishSkinProperties();
    SetTabStop(true);
    SetBounds(0, 0, 150, 24);
}

TspSkinTrackBar::~TspSkinTrackBar() = default;

void TspSkinTrackBar::SetMinValue(int Value)
{
    minValue_ = Value;
    // The other bound gives way so that minimum <= maximum holds, which std::clamp in SetValue
    // requires. With 0 ... 10, a new minimum of 20 makes the range 20 ... 20 and the value 20.
    maxValue_ = std::max(maxValue_, minValue_);
    SetValue(value_);
    // Needed even when the value stayed the same, because the thumb's place depends on the bounds
    // as well.
    Invalidate();
}

void TspSkinTrackBar::SetMaxValue(int Value)
{
    maxValue_ = Value;
    minValue_ = std::min(maxValue_, minValue_);
    SetValue(value_);
    Invalidate();
}

void TspSkinTrackBar::SetValue(int Value)
{
    Value = std::clamp(Value, minValue_, maxValue_);
    if (Value == value_) {
        return;
    }
    value_ = Value;
    Invalidate();
    // Raised after value_ is stored, so a handler reads the new value, and setting that same value
    // again from the handler returns early.
    if (OnChange) {
        OnChange(this);
    }
}

void TspSkinTrackBar::SetVertical(bool Value)
{
    if (vertical_ != Value) {
        vertical_ = Value;
        Invalidate();
    }
}

void TspSkinTrackBar::SetPageSize(int Value)
{
    // A page of 0 would make a click beside the thumb do nothing, and a negative one would step
    // away from the click.
    pageSize_ = std::max(1, Value);
}

void TspSkinTrackBar::GetSkinData()
{
    TspSkinCustomControl::GetSkinData();
    trackEntry_ = false;
    entryVertical_ = false;
    // Cleared before any early return, so nothing of a previous skin's entry survives when the new
    // skin has no usable one.
    trackArea_ = buttonRect_ = activeButtonRect_ = TRect();
    if (!Skinned()) {
        return;
    }
    auto* entry = SkinEntry<TspDataSkinTrackBarControl>();
    const QImage* picture = SkinEntryPicture(entry);
    if (!entry || !picture || !InsidePicture(entry->ButtonRect, *picture)) {
        return;
    }
    trackEntry_ = true;
    entryVertical_ = entry->Vertical;
    trackArea_ = entry->TrackArea;
    // ThumbSize measures this rectangle alone, which is why the active picture is accepted below
    // only at the same size.
    buttonRect_ = entry->ButtonRect;
    // A missing or damaged active picture shows the normal one.
    activeButtonRect_ = InsidePicture(entry->ActiveButtonRect, *picture) &&
                                entry->ActiveButtonRect.Width() == buttonRect_.Width() &&
                                entry->ActiveButtonRect.Height() == buttonRect_.Height()
                            ? entry->ActiveButtonRect
                            : buttonRect_;
}

void TspSkinTrackBar::ThumbSize(int& W, int& H) const
{
    if (trackEntry_) {
        // The entry draws a thumb for one orientation; the other turns it.
        const bool turned = vertical_ != entryVertical_;
        // A thumb drawn 12 by 20 for a horizontal bar takes 20 by 12 on a vertical one.
        W = turned ? buttonRect_.Height() : buttonRect_.Width();
        H = turned ? buttonRect_.Width() : buttonRect_.Height();
        return;
    }
    if (vertical_) {
        W = std::min(Width(), kPlainThumbBreadth);
        H = kPlainThumbLength;
    } else {
        W = kPlainThumbLength;
        H = std::min(Height(), kPlainThumbBreadth);
    }
}

TRect TspSkinTrackBar::ThumbRectAt(int AValue) const
{
    int tw = 0, th = 0;
    ThumbSize(tw, th);
    const int range = maxValue_ - minValue_;
    if (vertical_) {
        const int travel = std::max(0, Height() - th);
        // The maximum is at the top, so the distance is counted down from it: with a travel of 90
        // and 0 ... 10, value 3 lies at 90 * 7 / 10 = 63. The product is taken in 64 bits because
        // travel times range can exceed an int. An empty range rests the thumb at the bottom, the
        // minimum's end.
        const int top = range > 0
                            ? static_cast<int>(static_cast<int64_t>(travel) * (maxValue_ - AValue) / range)
                            : travel;
        const int left = (Width() - tw) / 2;
        return TRect(left, top, left + tw, top + th);
    }
    const int travel = std::max(0, Width() - tw);
    const int left =
        range > 0 ? static_cast<int>(static_cast<int64_t>(travel) * (AValue - minValue_) / range) : 0;
    const int top = (Height() - th) / 2;
    return TRect(left, top, left + tw, top + th);
}

TRect TspSkinTrackBar::ThumbRect() const
{
    return ThumbRectAt(value_);
}

int TspSkinTrackBar::ValueAt(int X, int Y) const
{
    int tw = 0, th = 0;
    ThumbSize(tw, th);
    const int range = maxValue_ - minValue_;
    const int travel = vertical_ ? Height() - th : Width() - tw;
    // Guards the division below: travel is 0 or less when the thumb is as long as the bar or
    // longer.
    if (range <= 0 || travel <= 0) {
        return minValue_;
    }
    // The offset of the thumb's leading edge along the bar, rounded to the nearest value.
    const int along = vertical_ ? std::clamp(Y - th / 2, 0, travel) : std::clamp(X - tw / 2, 0, travel);
    // Adding half the travel before dividing rounds to the nearest step. On a plain bar 150 wide
    // with 0 ... 10 the travel is 140; a point at 83 gives along = 78 and (780 + 70) / 140 = 6,
    // where plain division would give 5. On a vertical bar the steps count from the top and are
    // taken off the maximum.
    const int64_t steps = (static_cast<int64_t>(along) * range + travel / 2) / travel;
    return vertical_ ? maxValue_ - static_cast<int>(steps) : minValue_ + static_cast<int>(steps);
}

void TspSkinTrackBar::DrawPlainThumb(QImage& Image) const
{
    const TspSkinColors colors = SkinColors();
    const TRect t = ThumbRect();
    QPainter p(&Image);
    p.setPen(ToQColor(colors.cBtnShadow));
    p.setBrush(ToQColor(dragging_ ? colors.cHighLight : colors.cBtnFace));
    // A QPainter outline of this kind reaches one pixel past the rectangle's width and height,
    // hence the 1 taken off each to stay inside the thumb.
    p.drawRect(QRect(t.left, t.top, t.Width() - 1, t.Height() - 1));
}

void TspSkinTrackBar::CreateControlDefaultImage(TBitmap* B)
{
    const TspSkinColors colors = SkinColors();
    const int w = B->Width(), h = B->Height();
    QImage image = spParentImage(this, TRect(0, 0, w, h)).convertToFormat(QImage::Format_ARGB32);
    // A parent picture of another size would not match the bitmap, so a flat face colour stands in
    // for it.
    if (image.size() != QSize(w, h)) {
        image = QImage(w, h, QImage::Format_ARGB32);
        image.fill(ToQColor(colors.cBtnFace));
    }
    {
        // A sunken groove of four pixels through the middle.
        QPainter p(&image);
        const QRect groove = vertical_ ? QRect(w / 2 - 2, 2, 4, std::max(0, h - 4))
                                       : QRect(2, h / 2 - 2, std::max(0, w - 4), 4);
        p.fillRect(groove, ToQColor(colors.cWindow));
        p.setPen(ToQColor(colors.cBtnShadow));
        p.drawRect(groove.adjusted(0, 0, -1, -1));
    }
    // The groove's painter ended with the block above. Qt allows one active painter on an image,
    // and DrawPlainThumb opens its own.
    DrawPlainThumb(image);
    AssignQImage(B, image);
}

void TspSkinTrackBar::CreateControlSkinImage(TBitmap* B)
{
    if (!trackEntry_) {
        // A surface entry: its picture behind the whole bar, a plain thumb over it.
        TspSkinCustomControl::CreateControlSkinImage(B);
        QImage image = ToQImage(B);
        DrawPlainThumb(image);
        AssignQImage(B, image);
        return;
    }
    auto* entry = SkinEntry<TspDataSkinTrackBarControl>();
    const QImage* picture = SkinEntryPicture(entry);
    const int w = B->Width(), h = B->Height();
    QImage image = spParentImage(this, TRect(0, 0, w, h)).convertToFormat(QImage::Format_ARGB32);
    if (image.size() != QSize(w, h)) {
        image = QImage(w, h, QImage::Format_ARGB32);
        image.fill(ToQColor(SkinColors().cBtnFace));
    }
    // trackEntry_ records an earlier lookup. Should this one find nothing, the bar still shows its
    // background and a plain thumb.
    if (!entry || !picture) {
        DrawPlainThumb(image);
        AssignQImage(B, image);
        return;
    }
    const bool turned = vertical_ != entryVertical_;
    QTransform turn;
    turn.rotate(90);
    // The groove at the control's length and the entry's own breadth, centred across the bar.
    const int length = vertical_ ? h : w;
    const int breadth = entryVertical_ ? SkinRect.Width() : SkinRect.Height();
    // The groove's middle stretches, so its rounded ends stay whole; a track area that leaves no
    // ends takes them from the corner points.
    TspDataSkinTrackBarControl grooveEntry(entry->IDName);
    // The entry is copied field by field so that the changed track area and the forced stretching
    // stay out of the skin's own entry.
    grooveEntry.SkinRect = entry->SkinRect;
    grooveEntry.TrackArea = entry->TrackArea == entry->SkinRect ? TRect() : entry->TrackArea;
    grooveEntry.LTPoint = entry->LTPoint;
    grooveEntry.RTPoint = entry->RTPoint;
    grooveEntry.LBPoint = entry->LBPoint;
    grooveEntry.RBPoint = entry->RBPoint;
    grooveEntry.Vertical = entry->Vertical;
    grooveEntry.StretchEffect = true;
    QImage groove;
    // The groove is built in the entry's orientation and turned afterwards. For a vertical bar of
    // 24 by 150 and a horizontal entry 10 high, it is built 150 by 10, turned to 10 by 150 and
    // drawn at x = (24 - 10) / 2 = 7.
    const bool built = entryVertical_ ? spCreateTrackBarImage(grooveEntry, *picture, groove, breadth, length)
                                      : spCreateTrackBarImage(grooveEntry, *picture, groove, length, breadth);
    QPainter p(&image);
    if (built) {
        if (turned) {
            groove = groove.transformed(turn);
        }
        if (vertical_) {
            p.drawImage((w - groove.width()) / 2, 0, groove);
        } else {
            p.drawImage(0, (h - groove.height()) / 2, groove);
        }
    }
    QImage thumb = picture->copy(ToQRect(dragging_ ? activeButtonRect_ : buttonRect_));
    if (turned) {
        thumb = thumb.transformed(turn);
    }
    const TRect t = ThumbRect();
    p.drawImage(t.left, t.top, thumb);
    // Ended by hand, as the painter would otherwise still be active on the image while
    // AssignQImage reads it.
    p.end();
    AssignQImage(B, image);
}

void TspSkinTrackBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TspSkinCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) {
        return;
    }
    if (TabStop() && CanFocus()) {
        SetFocus();
    }
    const TRect t = ThumbRect();
    const bool onThumb = X >= t.left && X < t.right && Y >= t.top && Y < t.bottom;
    if (!onThumb) {
        if (jumpWhenClick_) {
            // The thumb now lies under the pointer as far as the bar's ends allow, and control
            // runs on into the drag, so one press can jump and then drag.
            SetValue(ValueAt(X, Y));
        } else {
            // A page towards the click.
            const bool towardsMax = vertical_ ? Y < t.top : X >= t.right;
            // Paging starts no drag. With value 3 and a page of 5, a click on the maximum's side
            // gives 8; SetValue stops at the bounds.
            SetValue(towardsMax ? value_ + pageSize_ : value_ - pageSize_);
            return;
        }
    }
    // Measured again because a jump has moved the thumb since the hit test.
    const TRect now = ThumbRect();
    dragging_ = true;
    // ValueAt expects the thumb's centre. A thumb gripped 3 pixels right of its centre stores 3,
    // which MouseMove subtracts, so the thumb does not leap to centre itself on the pointer.
    dragOffset_ = vertical_ ? Y - (now.top + now.Height() / 2) : X - (now.left + now.Width() / 2);
    Invalidate();
}

void TspSkinTrackBar::MouseMove(TShiftState Shift, int X, int Y)
{
    TspSkinCustomControl::MouseMove(Shift, X, Y);
    if (dragging_) {
        SetValue(vertical_ ? ValueAt(X, Y - dragOffset_) : ValueAt(X - dragOffset_, Y));
    }
}

void TspSkinTrackBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TspSkinCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft && dragging_) {
        dragging_ = false;
        Invalidate();
    }
}

bool TspSkinTrackBar::WantsKey(WORD Key) const
{
    return Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN;
}

void TspSkinTrackBar::KeyDown(WORD& Key, TShiftState Shift)
{
    // The base class runs first and gets Key by reference, so the switch acts on whatever it
    // leaves there.
    TspSkinCustomControl::KeyDown(Key, Shift);
    switch (Key) {
    case VK_LEFT:
    case VK_DOWN:
        // At the minimum SetValue clamps back to the same value, so a further press raises no
        // OnChange.
        SetValue(value_ - 1);
        break;
    case VK_RIGHT:
    case VK_UP:
        SetValue(value_ + 1);
        break;
    case VK_PRIOR:
        SetValue(value_ + pageSize_);
        break;
    case VK_NEXT:
        SetValue(value_ - pageSize_);
        break;
    case VK_HOME:
        SetValue(minValue_);
        break;
    case VK_END:
        SetValue(maxValue_);
        break;
    default:
        break;
    }
}
