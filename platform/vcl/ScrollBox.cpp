#include "platform/vcl/Forms.h"

#include "platform/vcl/ControlWidget.h"

#include <QFrame>
#include <QScrollBar>

#include <algorithm>

// Scrolling windowed controls: the content's extent, the two scroll bars (Qt scroll bars placed
// by the control, not a QScrollArea, so the class library's geometry holds) and the scrolling of
// the children.

namespace {

// The thickness of a scroll bar, as Windows' default metrics have it.
constexpr int kScrollBarSize = 17;

} // namespace

TControlScrollBar::TControlScrollBar(TScrollingWinControl* control, TScrollBarKind kind)
    : control_(control), kind_(kind)
{
}

void TControlScrollBar::SetRange(int Value)
{
    range_ = std::max(0, Value);
    control_->UpdateScrollBars();
}

void TControlScrollBar::SetPosition(int Value)
{
    control_->ScrollTo(kind_, Value);
}

void TControlScrollBar::SetIncrement(int Value)
{
    increment_ = std::max(1, Value);
    control_->UpdateScrollBars();
}

void TControlScrollBar::SetVisible(bool Value)
{
    visible_ = Value;
    control_->UpdateScrollBars();
}

void TControlScrollBar::SetTracking(bool Value)
{
    tracking_ = Value;
    if (auto* bar =
            static_cast<QScrollBar*>(kind_ == sbHorizontal ? control_->horzBar_ : control_->vertBar_)) {
        bar->setTracking(Value);
    }
}

int TControlScrollBar::Size() const
{
    return kScrollBarSize;
}

// ---------------------------------------------------------------------------------------------

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner)
    : TScrollingWinControl(AOwner, Platform::MakeWidget<QWidget>(this))
{
}

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner, QWidget* Widget) : TWinControl(AOwner, Widget)
{
    Init();
}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::Init()
{
    horz_.reset(new TControlScrollBar(this, sbHorizontal));
    vert_.reset(new TControlScrollBar(this, sbVertical));
    auto make = [this](Qt::Orientation orientation, TScrollBarKind kind) {
        auto* bar = new QScrollBar(orientation, widget_);
        bar->setTracking(false);
        bar->hide();
        QObject::connect(bar, &QScrollBar::valueChanged, bar,
                         [this, kind](int value) { Platform::GuardEvent([&] { ScrollTo(kind, value); }); });
        return bar;
    };
    horzBar_ = make(Qt::Horizontal, sbHorizontal);
    vertBar_ = make(Qt::Vertical, sbVertical);
    SetControlStyle(ControlStyle() << csAcceptsControls);
}

void TScrollingWinControl::SetAutoScroll(bool Value)
{
    autoScroll_ = Value;
    if (Value) {
        CalcAutoRange();
    }
}

int TScrollingWinControl::ClientWidth() const
{
    return std::max(0, Width() - (vert_ && vert_->shown_ ? kScrollBarSize : 0));
}

int TScrollingWinControl::ClientHeight() const
{
    return std::max(0, Height() - (horz_ && horz_->shown_ ? kScrollBarSize : 0));
}

TRect TScrollingWinControl::AdjustedClientRect() const
{
    int x = -horz_->ScrollPos();
    int y = -vert_->ScrollPos();
    return TRect(x, y, x + std::max(horz_->range_, ClientWidth()),
                 y + std::max(vert_->range_, ClientHeight()));
}

void TScrollingWinControl::AlignControls(TRect& Rect)
{
    TWinControl::AlignControls(Rect);
    CalcAutoRange();
}

void TScrollingWinControl::ChildBoundsChanged(TControl* Child)
{
    TWinControl::ChildBoundsChanged(Child);
    if (!updating_) {
        CalcAutoRange();
    }
}

void TScrollingWinControl::BoundsChanged(bool SizeChanged)
{
    TWinControl::BoundsChanged(SizeChanged);
    if (SizeChanged) {
        UpdateScrollBars();
    }
}

void TScrollingWinControl::CalcAutoRange()
{
    if (!autoScroll_ || !horz_ || updating_) {
        return;
    }
    // The content reaches the farthest right and bottom edge of the children that keep their
    // own place (aligned ones follow the client area), in unscrolled coordinates.
    int right = 0, bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible()) {
            continue;
        }
        if (c->Align() == alNone || c->Align() == alLeft || c->Align() == alRight) {
            right = std::max(right, c->Left() + c->Width() + horz_->ScrollPos());
        }
        if (c->Align() == alNone || c->Align() == alTop || c->Align() == alBottom) {
            bottom = std::max(bottom, c->Top() + c->Height() + vert_->ScrollPos());
        }
    }
    horz_->range_ = right;
    vert_->range_ = bottom;
    UpdateScrollBars();
}

void TScrollingWinControl::UpdateScrollBars()
{
    if (!horz_ || !vert_ || updating_) {
        return;
    }
    updating_ = true;
    int oldWidth = ClientWidth(), oldHeight = ClientHeight();
    int w = Width(), h = Height();
    bool needV = vert_->visible_ && vert_->range_ > h;
    bool needH = horz_->visible_ && horz_->range_ > w - (needV ? kScrollBarSize : 0);
    if (needH && !needV) {
        needV = vert_->visible_ && vert_->range_ > h - kScrollBarSize;
    }
    horz_->shown_ = needH;
    vert_->shown_ = needV;
    auto place = [&](TControlScrollBar* sb, QWidget* widget, int extent) {
        auto* bar = static_cast<QScrollBar*>(widget);
        int maximum = std::max(0, sb->range_ - extent);
        int pos = sb->shown_ ? std::clamp(sb->position_, 0, maximum) : 0;
        int delta = sb->position_ - pos;
        sb->position_ = pos;
        if (delta != 0) {
            sb->kind_ == sbHorizontal ? ScrollBy(delta, 0) : ScrollBy(0, delta);
        }
        QSignalBlocker block(bar);
        bar->setRange(0, maximum);
        bar->setPageStep(std::max(1, extent));
        bar->setSingleStep(sb->increment_);
        bar->setValue(pos);
        bar->setVisible(sb->shown_);
    };
    place(horz_.get(), horzBar_, ClientWidth());
    place(vert_.get(), vertBar_, ClientHeight());
    horzBar_->setGeometry(0, h - kScrollBarSize, ClientWidth(), kScrollBarSize);
    vertBar_->setGeometry(w - kScrollBarSize, 0, kScrollBarSize, ClientHeight());
    horzBar_->raise();
    vertBar_->raise();
    updating_ = false;
    if (ClientWidth() != oldWidth || ClientHeight() != oldHeight) {
        Realign();
    }
}

void TScrollingWinControl::ScrollTo(TScrollBarKind Kind, int Position)
{
    TControlScrollBar* sb = Kind == sbHorizontal ? horz_.get() : vert_.get();
    int extent = Kind == sbHorizontal ? ClientWidth() : ClientHeight();
    int pos = sb->shown_ ? std::clamp(Position, 0, std::max(0, sb->range_ - extent)) : 0;
    int delta = sb->position_ - pos;
    if (delta == 0) {
        return;
    }
    sb->position_ = pos;
    updating_ = true;
    Kind == sbHorizontal ? ScrollBy(delta, 0) : ScrollBy(0, delta);
    updating_ = false;
    auto* bar = static_cast<QScrollBar*>(Kind == sbHorizontal ? horzBar_ : vertBar_);
    QSignalBlocker block(bar);
    bar->setValue(pos);
}

void TScrollingWinControl::ScrollInView(TControl* AControl)
{
    if (!AControl || AControl->Parent() != this) {
        return;
    }
    // Left/Top are relative to the visible origin.
    if (AControl->Left() < 0) {
        horz_->SetPosition(horz_->position_ + AControl->Left());
    } else if (AControl->Left() + AControl->Width() > ClientWidth()) {
        horz_->SetPosition(horz_->position_ +
                           std::min(AControl->Left(), AControl->Left() + AControl->Width() - ClientWidth()));
    }
    if (AControl->Top() < 0) {
        vert_->SetPosition(vert_->position_ + AControl->Top());
    } else if (AControl->Top() + AControl->Height() > ClientHeight()) {
        vert_->SetPosition(vert_->position_ +
                           std::min(AControl->Top(), AControl->Top() + AControl->Height() - ClientHeight()));
    }
}

// ---------------------------------------------------------------------------------------------

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner)
{
    SetBounds(0, 0, 185, 41);
}

void TScrollBox::SetBorderStyle(TBorderStyle Value)
{
    borderStyle_ = Value;
    Invalidate();
}
