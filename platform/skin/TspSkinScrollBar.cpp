#include "platform/skin/TspSkinScrollBar.h"

#include "platform/skin/NinePartImage.h"
#include "platform/skin/SkinProperties.h"

#include <QWidget>

#include <algorithm>

namespace {

constexpr int kMinThumb = 8;

} // namespace

TspSkinScrollBar::TspSkinScrollBar(TComponent* AOwner) : TspSkinControl(AOwner, u"scrollbar")
{
    Platform::PublishSkinProperties();
    SetBounds(0, 0, 200, 19);
    // Every paint fills the bar with its colour before the track and faces: nothing of the
    // control under it shows, so a moving thumb does not repaint that control too.
    Widget()->setAttribute(Qt::WA_OpaquePaintEvent);
}

TspSkinScrollBar::~TspSkinScrollBar() = default;

void TspSkinScrollBar::SetKind(TScrollBarKind Value)
{
    if (kind_ != Value) {
        kind_ = Value;
        SetBounds(Left(), Top(), Height(), Width());
        Invalidate();
    }
}

void TspSkinScrollBar::SetRange(int AMin, int AMax)
{
    min_ = AMin;
    max_ = std::max(AMin, AMax);
    pageSize_ = static_cast<int>(std::min<int64_t>(pageSize_, int64_t(max_) - min_ + 1));
    SetPosition(position_);
    Invalidate();
}

void TspSkinScrollBar::SetPosition(int Value)
{
    Value = std::clamp(Value, min_, max_);
    if (Value != position_) {
        position_ = Value;
        Invalidate();
        if (OnChange) {
            OnChange(this);
        }
    }
}

void TspSkinScrollBar::SetPageSize(int Value)
{
    pageSize_ = static_cast<int>(std::clamp<int64_t>(Value, 0, int64_t(max_) - min_ + 1));
    Invalidate();
}

void TspSkinScrollBar::SetSkinButtonName(const UnicodeString& Value)
{
    buttonName_ = Value;
    Invalidate();
}

int TspSkinScrollBar::UserMax() const
{
    return pageSize_ > 0 ? std::max(min_, max_ - pageSize_ + 1) : max_;
}

int TspSkinScrollBar::ArrowSize() const
{
    // Square arrows; a bar shorter than two of them shares its length between them.
    return std::max(0, std::min(Breadth(), Length() / 2));
}

TRect TspSkinScrollBar::Along(int Start, int End) const
{
    return kind_ == sbHorizontal ? TRect(Start, 0, End, Height()) : TRect(0, Start, Width(), End);
}

TRect TspSkinScrollBar::UpButtonRect() const
{
    return Along(0, ArrowSize());
}

TRect TspSkinScrollBar::DownButtonRect() const
{
    return Along(Length() - ArrowSize(), Length());
}

TRect TspSkinScrollBar::TrackRect() const
{
    return Along(ArrowSize(), Length() - ArrowSize());
}

void TspSkinScrollBar::ThumbGeometry(int& Start, int& Size) const
{
    Start = Size = 0;
    const int a = ArrowSize();
    const int track = Length() - 2 * a;
    if (max_ <= min_ || track <= 0) {
        return;
    }
    const int64_t range = int64_t(max_) - min_ + 1;
    int size = pageSize_ > 0 ? static_cast<int>(track * int64_t(pageSize_) / range) : Breadth();
    size = std::max(size, std::min(kMinThumb, Breadth()));
    if (size >= track) {
        // No room to move it: the thumb is not shown.
        return;
    }
    const int64_t travel = int64_t(UserMax()) - min_;
    const int pos = std::min(position_, UserMax());
    Start = a + (travel > 0 ? static_cast<int>((track - size) * (int64_t(pos) - min_) / travel) : 0);
    Size = size;
}

TRect TspSkinScrollBar::ThumbRect() const
{
    int start = 0, size = 0;
    ThumbGeometry(start, size);
    return size > 0 ? Along(start, start + size) : TRect();
}

void TspSkinScrollBar::Scroll(TScrollCode ScrollCode, int TrackPos)
{
    int next = position_;
    switch (ScrollCode) {
    case scLineUp:
        next = static_cast<int>(std::max<int64_t>(min_, int64_t(position_) - smallChange_));
        break;
    case scLineDown:
        next = static_cast<int>(std::min<int64_t>(UserMax(), int64_t(position_) + smallChange_));
        break;
    case scPageUp:
        next = static_cast<int>(std::max<int64_t>(min_, int64_t(position_) - largeChange_));
        break;
    case scPageDown:
        next = static_cast<int>(std::min<int64_t>(UserMax(), int64_t(position_) + largeChange_));
        break;
    case scPosition:
    case scTrack:
        next = std::clamp(TrackPos, min_, UserMax());
        break;
    case scTop:
        next = min_;
        break;
    case scBottom:
        next = UserMax();
        break;
    case scEndScroll:
        break;
    }
    if (OnScroll) {
        OnScroll(this, ScrollCode, next);
    }
    if (ScrollCode != scEndScroll) {
        SetPosition(next);
    }
}

void TspSkinScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // OnMouseDown first: callers see the press before the bar moves.
    TspSkinControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) {
        return;
    }
    const TPoint p(X, Y);
    const int along = kind_ == sbHorizontal ? X : Y;
    const TRect thumb = ThumbRect();
    if (UpButtonRect().Contains(p)) {
        down_ = 0;
        Scroll(scLineUp);
    } else if (DownButtonRect().Contains(p)) {
        down_ = 1;
        Scroll(scLineDown);
    } else if (!thumb.IsEmpty() && thumb.Contains(p)) {
        down_ = 2;
        tracking_ = true;
        trackOffset_ = along - (kind_ == sbHorizontal ? thumb.left : thumb.top);
    } else if (!thumb.IsEmpty()) {
        Scroll(along < (kind_ == sbHorizontal ? thumb.left : thumb.top) ? scPageUp : scPageDown);
    }
    Invalidate();
}

void TspSkinScrollBar::MouseMove(TShiftState Shift, int X, int Y)
{
    TspSkinControl::MouseMove(Shift, X, Y);
    if (!tracking_) {
        return;
    }
    int start = 0, size = 0;
    ThumbGeometry(start, size);
    const int a = ArrowSize();
    const int travelPixels = Length() - 2 * a - size;
    const int64_t travel = int64_t(UserMax()) - min_;
    if (size <= 0 || travelPixels <= 0) {
        return;
    }
    const int at = std::clamp((kind_ == sbHorizontal ? X : Y) - trackOffset_ - a, 0, travelPixels);
    // Rounded to the nearest position.
    const int pos =
        static_cast<int>(min_ + (int64_t(at) * travel * 2 + travelPixels) / (2 * int64_t(travelPixels)));
    Scroll(scTrack, pos);
}

void TspSkinScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TspSkinControl::MouseUp(Button, Shift, X, Y);
    if (down_ >= 0 || tracking_) {
        if (tracking_) {
            Scroll(scPosition, position_);
        }
        tracking_ = false;
        down_ = -1;
        Scroll(scEndScroll, position_);
        Invalidate();
    }
}

void TspSkinScrollBar::PaintFace(const TRect& R, bool Down, int Arrow)
{
    if (R.IsEmpty()) {
        return;
    }
    TCanvas* canvas = Canvas();
    const TspSkinColors colors = SkinColors();
    TColor glyph = Enabled() ? colors.cBtnText : colors.cGrayText;
    TspSkinData* data = SkinData();
    auto* entry =
        data ? dynamic_cast<TspDataSkinButtonControl*>(data->GetControlByName(buttonName_)) : nullptr;
    const QImage* picture = entry ? data->PictureImage(entry->PictureIndex) : nullptr;
    if (entry && picture) {
        TRect area = entry->SkinRect;
        glyph = entry->FontColor;
        if (!Enabled() && !entry->DisabledSkinRect.IsEmpty()) {
            area = entry->DisabledSkinRect;
            glyph = entry->DisabledFontColor;
        } else if (Down && !entry->DownSkinRect.IsEmpty()) {
            area = entry->DownSkinRect;
            glyph = entry->DownFontColor;
        }
        spDrawNinePart(canvas, R, *picture, area, entry->LTPoint, entry->RTPoint, entry->LBPoint,
                       entry->RBPoint,
                       entry->StretchEffect ? TspNinePartFill::Stretch : TspNinePartFill::Tile);
    } else {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(Down ? colors.cBtnShadow : colors.cBtnFace);
        canvas->Pen()->SetColor(colors.cBtnShadow);
        canvas->Rectangle(R);
    }
    if (Arrow < 0) {
        return;
    }
    // A triangle pointing away from the track: Arrow 0 at the start, 1 at the end.
    const int cx = (R.left + R.right) / 2, cy = (R.top + R.bottom) / 2;
    const int s = std::max(1, std::min(R.Width(), R.Height()) / 4);
    const int dir = Arrow == 0 ? -1 : 1;
    TPoint pts[3];
    if (kind_ == sbHorizontal) {
        pts[0] = TPoint(cx + dir * s, cy);
        pts[1] = TPoint(cx - dir * s / 2, cy - s);
        pts[2] = TPoint(cx - dir * s / 2, cy + s);
    } else {
        pts[0] = TPoint(cx, cy + dir * s);
        pts[1] = TPoint(cx - s, cy - dir * s / 2);
        pts[2] = TPoint(cx + s, cy - dir * s / 2);
    }
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(glyph);
    canvas->Pen()->SetColor(glyph);
    canvas->Polygon(pts, 2);
}

void TspSkinScrollBar::Paint()
{
    TCanvas* canvas = Canvas();
    const TspSkinColors colors = SkinColors();
    const TRect track = TrackRect();
    auto* entry = SkinEntry<TspDataSkinCustomControl>();
    const QImage* picture = SkinEntryPicture(entry);
    const TRect r = entry ? entry->SkinRect : TRect();
    if (entry && picture && !r.IsEmpty() && r.left >= 0 && r.top >= 0 && r.right <= picture->width() &&
        r.bottom <= picture->height()) {
        spDrawNinePart(canvas, track, *picture, r, entry->LTPoint, entry->RTPoint, entry->LBPoint,
                       entry->RBPoint,
                       entry->StretchEffect ? TspNinePartFill::Stretch : TspNinePartFill::Tile);
    } else if (!track.IsEmpty()) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(SkinData() ? colors.cBtnShadow : colors.cBtnHighLight);
        canvas->FillRect(track);
    }
    PaintFace(UpButtonRect(), down_ == 0, 0);
    PaintFace(DownButtonRect(), down_ == 1, 1);
    PaintFace(ThumbRect(), down_ == 2, -1);
}
