/*
 * Implements a bevelled panel, a decorative bevel, a picture control and a timer component. The
 * three visual ones work alike: setters store a value and invalidate, and Paint derives the
 * drawing from the stored values each time. Panel setters that change the room for children also
 * realign them, and the picture control reacts to changes of its TPicture through one handler. The
 * timer wraps a QTimer that is stopped and set up again whenever a property affecting it changes.
 */
#include "platform/vcl/ExtCtrls.h"

#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/GraphicsQt.h"

#include <QTimer>

using namespace Platform;

namespace {

// The class library's Frame3D: Width rings of a top-left and a bottom-right colour; Rect shrinks
// by the rings drawn.
void Frame3D(TCanvas* canvas, TRect& rect, TColor topColor, TColor bottomColor, int width)
{
    canvas->Pen()->SetWidth(1);
    // Right and bottom become the last pixels inside the rectangle while the rings are drawn, and
    // are turned back afterwards. With width 1, (0, 0, 185, 41) draws its ring on columns 0 and
    // 184 and rows 0 and 40, and the caller gets (1, 1, 184, 40).
    rect.bottom -= 1;
    rect.right -= 1;
    while (width-- > 0) {
        TPoint topLeft(rect.left, rect.top);
        TPoint topRight(rect.right, rect.top);
        TPoint bottomLeft(rect.left, rect.bottom);
        TPoint bottomRight(rect.right, rect.bottom);
        canvas->Pen()->SetColor(topColor);
        TPoint first[] = {bottomLeft, topLeft, topRight};
        canvas->Polyline(first, 2);
        canvas->Pen()->SetColor(bottomColor);
        bottomLeft.x -= 1;
        TPoint second[] = {topRight, bottomRight, bottomLeft};
        canvas->Polyline(second, 2);
        rect.Inflate(-1, -1);
    }
    rect.bottom += 1;
    rect.right += 1;
}

// bvSpace counts like a visible bevel, since it takes up the same room.
int BevelSize(TBevelCut cut, int width)
{
    return cut == bvNone ? 0 : width;
}

} // namespace

// ---------------------------------------------------------------------------------------------

TPanel::TPanel(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetControlStyle(ControlStyle() << csAcceptsControls);
    SetBounds(0, 0, 185, 41);
}

// Must take off the same widths as Paint, or aligned children would cover the bevels. A border of
// 2 with one bevel of width 1 gives an inset of 3, so a 185 by 41 client area leaves (3, 3, 182,
// 38).
TRect TPanel::AdjustedClientRect() const
{
    TRect r = ClientRect();
    int inset = borderWidth_ + BevelSize(bevelOuter_, bevelWidth_) + BevelSize(bevelInner_, bevelWidth_);
    r.Inflate(-inset, -inset);
    return r;
}

void TPanel::Paint()
{
    TCanvas* canvas = Canvas();
    TRect r = ClientRect();
    if (bevelOuter_ != bvNone) {
        TColor top = bevelOuter_ == bvLowered ? clBtnShadow : clBtnHighlight;
        TColor bottom = bevelOuter_ == bvLowered ? clBtnHighlight : clBtnShadow;
        // A bvSpace ring is drawn in the panel's own colour, so it keeps its room without showing
        // an edge.
        if (bevelOuter_ == bvSpace) {
            top = bottom = Color();
        }
        Frame3D(canvas, r, top, bottom, bevelWidth_);
    }
    // Frame3D has already shrunk r by the outer bevel, so the border lies between the two bevels.
    r.Inflate(-borderWidth_, -borderWidth_);
    if (bevelInner_ != bvNone) {
        TColor top = bevelInner_ == bvLowered ? clBtnShadow : clBtnHighlight;
        TColor bottom = bevelInner_ == bvLowered ? clBtnHighlight : clBtnShadow;
        if (bevelInner_ == bvSpace) {
            top = bottom = Color();
        }
        Frame3D(canvas, r, top, bottom, bevelWidth_);
    }
    if (showCaption_ && !Caption().IsEmpty()) {
        canvas->Brush()->SetStyle(bsClear);
        TTextFormat format{tfSingleLine, tfVerticalCenter};
        format << (alignment_ == taCenter ? tfCenter : alignment_ == taRightJustify ? tfRight : tfLeft);
        canvas->TextRect(r, Caption(), format);
    }
}

void TPanel::SetBevelOuter(TBevelCut Value)
{
    bevelOuter_ = Value;
    // The bevel is part of AdjustedClientRect, so the new value must be stored before the children
    // are realigned.
    Realign();
    Invalidate();
}

void TPanel::SetBevelInner(TBevelCut Value)
{
    bevelInner_ = Value;
    Realign();
    Invalidate();
}

void TPanel::SetBevelWidth(int Value)
{
    // A bevel is taken away with bvNone, not with a width of 0.
    bevelWidth_ = std::max(1, Value);
    Realign();
    Invalidate();
}

void TPanel::SetBorderWidth(int Value)
{
    // A negative width would make Inflate grow the rectangle beyond the client area.
    borderWidth_ = std::max(0, Value);
    Realign();
    Invalidate();
}

void TPanel::SetAlignment(TAlignment Value)
{
    alignment_ = Value;
    Invalidate();
}

void TPanel::SetParentBackground(bool Value)
{
    parentBackground_ = Value;
    Invalidate();
}

void TPanel::SetShowCaption(bool Value)
{
    showCaption_ = Value;
    Invalidate();
}

// ---------------------------------------------------------------------------------------------

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetColor(clNone);
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape Value)
{
    shape_ = Value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value)
{
    style_ = Value;
    Invalidate();
}

void TBevel::Paint()
{
    TCanvas* canvas = Canvas();
    TColor first = style_ == bsLowered ? clBtnShadow : clBtnHighlight;
    TColor second = style_ == bsLowered ? clBtnHighlight : clBtnShadow;
    int w = Width(), h = Height();
    canvas->Pen()->SetWidth(1);
    auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
        canvas->Pen()->SetColor(color);
        canvas->MoveTo(x1, y1);
        canvas->LineTo(x2, y2);
    };
    switch (shape_) {
    case bsBox: {
        TRect r = ClientRect();
        Frame3D(canvas, r, first, second, 1);
        break;
    }
    case bsFrame: {
        // Two one-pixel frames, shifted by one pixel, make the groove. At 50 by 50 the first
        // covers 0 to 48 and the second 1 to 49; the second is drawn last and wins where they
        // cross.
        TRect r(0, 0, w - 1, h - 1);
        TRect outer = r;
        Frame3D(canvas, outer, first, first, 1);
        TRect inner(1, 1, w, h);
        Frame3D(canvas, inner, second, second, 1);
        break;
    }
    case bsTopLine:
        line(first, 0, 0, w, 0);
        line(second, 0, 1, w, 1);
        break;
    case bsBottomLine:
        line(first, 0, h - 2, w, h - 2);
        line(second, 0, h - 1, w, h - 1);
        break;
    case bsLeftLine:
        line(first, 0, 0, 0, h);
        line(second, 1, 0, 1, h);
        break;
    case bsRightLine:
        line(first, w - 2, 0, w - 2, h);
        line(second, w - 1, 0, w - 1, h);
        break;
    case bsSpacer:
        break;
    }
}

// ---------------------------------------------------------------------------------------------

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner), picture_(std::make_unique<TPicture>())
{
    SetColor(clNone);
    picture_->OnChange = [this](TObject*) { PictureChanged(); };
    SetBounds(0, 0, 105, 105);
}

TImage::~TImage()
{
    // The handler holds this, so it is detached before the picture is destroyed along with the
    // other members.
    picture_->OnChange = nullptr;
}

void TImage::SetPicture(TPicture* Value)
{
    // The contents are assigned and the TPicture object stays, which keeps the OnChange handler in
    // place.
    picture_->Assign(Value);
}

void TImage::SetStretch(bool Value)
{
    stretch_ = Value;
    Invalidate();
}

void TImage::SetCenter(bool Value)
{
    center_ = Value;
    Invalidate();
}

void TImage::SetProportional(bool Value)
{
    proportional_ = Value;
    Invalidate();
}

void TImage::SetTransparent(bool Value)
{
    transparent_ = Value;
    if (TGraphic* g = picture_->Graphic()) {
        g->SetTransparent(Value);
    }
    Invalidate();
}

// Turning it on resizes the control at once through PictureChanged; turning it off leaves the
// current size.
void TImage::SetAutoSize(bool Value)
{
    autoSize_ = Value;
    PictureChanged();
}

void TImage::PictureChanged()
{
    if (TGraphic* g = picture_->Graphic()) {
        // Only true is passed on here, so a new graphic that is transparent by itself stays so
        // when the property is off.
        if (transparent_) {
            g->SetTransparent(true);
        }
        // A graphic without a size must not collapse the control to nothing.
        if (autoSize_ && g->Width() > 0 && g->Height() > 0) {
            SetBounds(Left(), Top(), g->Width(), g->Height());
        }
    }
    Invalidate();
}

// Proportional alone only shrinks a picture that is too large; together with stretch it also
// enlarges. A 200 by 100 picture in a 105 by 105 control has aspect 2, so it becomes 105 by 52,
// and centring moves it down by 26.
TRect TImage::DestRect() const
{
    int w = picture_->Width();
    int h = picture_->Height();
    int cw = ClientWidth();
    int ch = ClientHeight();
    if (stretch_ || (proportional_ && (w > cw || h > ch))) {
        if (proportional_ && w > 0 && h > 0) {
            double aspect = static_cast<double>(w) / h;
            if (w > h) {
                w = cw;
                h = static_cast<int>(cw / aspect);
                // Fitting the longer side can still overflow the other one: 200 by 100 in 300 by
                // 50 first gives 300 by 150, then 100 by 50.
                if (h > ch) {
                    h = ch;
                    w = static_cast<int>(ch * aspect);
                }
            } else {
                h = ch;
                w = static_cast<int>(ch * aspect);
                if (w > cw) {
                    w = cw;
                    h = static_cast<int>(cw / aspect);
                }
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    TRect r(0, 0, w, h);
    if (center_) {
        // The offset is negative for a picture larger than the control, which then shows its
        // middle part.
        r.Offset((cw - w) / 2, (ch - h) / 2);
    }
    return r;
}

void TImage::Paint()
{
    TGraphic* g = picture_->Graphic();
    if (!g || g->Empty()) {
        return;
    }
    TRect r = DestRect();
    if (r.Width() == g->Width() && r.Height() == g->Height()) {
        Canvas()->Draw(r.left, r.top, g);
    } else {
        Canvas()->StretchDraw(r, g);
    }
}

// ---------------------------------------------------------------------------------------------

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner)
{
    // Called before the QTimer is made, because Qt timers depend on the application's event
    // handling.
    TApplication::Instance();
    timer_ = new QTimer;
    // With timer_ as the context object the connection ends when the destructor deletes it, so no
    // later tick reaches a freed TTimer.
    QObject::connect(timer_, &QTimer::timeout, timer_, [this] { GuardEvent([this] { Timer(); }); });
    UpdateTimer();
}

TTimer::~TTimer()
{
    delete timer_;
}

void TTimer::SetEnabled(bool Value)
{
    if (Value != enabled_) {
        enabled_ = Value;
        UpdateTimer();
    }
}

void TTimer::SetInterval(unsigned Value)
{
    if (Value != interval_) {
        interval_ = Value;
        UpdateTimer();
    }
}

void TTimer::SetOnTimer(TNotifyEvent Value)
{
    OnTimer = std::move(Value);
    UpdateTimer();
}

void TTimer::UpdateTimer()
{
    // Each update starts a full interval anew, which is why SetEnabled and SetInterval skip
    // unchanged values.
    timer_->stop();
    // The handler is a plain member that may be set later; a tick without one does nothing.
    if (enabled_ && interval_ > 0) {
        // QTimer takes a signed int, so an interval above 2147483647, such as 3000000000, is cut
        // to that limit instead of turning negative.
        timer_->start(static_cast<int>(std::min<unsigned>(interval_, 0x7FFFFFFF)));
    }
}

void TTimer::Timer()
{
    if (OnTimer) {
        OnTimer(this);
    }
}
