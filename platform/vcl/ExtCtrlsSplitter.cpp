// The splitter: drags the size of the aligned control beside it.

#include "platform/vcl/ExtCtrls.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

TSplitter::TSplitter(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetColor(clBtnFace);
    SetBounds(0, 0, 3, 100);
    SetAlign(alLeft);
    SetCursor(crHSplit);
}

TSplitter::~TSplitter()
{
    delete line_;
}

void TSplitter::BoundsChanged(bool SizeChanged)
{
    TGraphicControl::BoundsChanged(SizeChanged);
    if (Cursor() == crHSplit || Cursor() == crVSplit) {
        SetCursor(Align() == alTop || Align() == alBottom ? crVSplit : crHSplit);
    }
}

void TSplitter::SetBeveled(bool Value)
{
    beveled_ = Value;
    Invalidate();
}

TControl* TSplitter::FindControl() const
{
    TWinControl* parent = Parent();
    if (!parent) {
        return nullptr;
    }
    TPoint p(Left(), Top());
    switch (Align()) {
    case alLeft:
        --p.x;
        break;
    case alRight:
        p.x += Width();
        break;
    case alTop:
        --p.y;
        break;
    case alBottom:
        p.y += Height();
        break;
    default:
        return nullptr;
    }
    const bool leading = Align() == alLeft || Align() == alTop;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || !c->Visible() || !c->Enabled()) {
            continue;
        }
        TRect r = c->BoundsRect();
        // A control collapsed to nothing is still found on its edge.
        if (r.Width() == 0) {
            leading ? --r.left : ++r.right;
        }
        if (r.Height() == 0) {
            leading ? --r.top : ++r.bottom;
        }
        if (r.Contains(p)) {
            return c;
        }
    }
    return nullptr;
}

int TSplitter::ControlSize() const
{
    return Horizontal() ? control_->Width() : control_->Height();
}

void TSplitter::Paint()
{
    TCanvas* c = Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(ClientRect());
    if (!beveled_) {
        return;
    }
    TRect r = ClientRect();
    c->Pen()->SetColor(clBtnHighlight);
    c->MoveTo(r.left, r.bottom - 1);
    c->LineTo(r.left, r.top);
    c->LineTo(r.right - 1, r.top);
    c->Pen()->SetColor(clBtnShadow);
    c->LineTo(r.right - 1, r.bottom - 1);
    c->LineTo(r.left, r.bottom - 1);
}

bool TSplitter::CanResize(int& NewSize)
{
    bool accept = true;
    if (OnCanResize) {
        OnCanResize(this, NewSize, accept);
    }
    if (accept && NewSize <= minSize_ && autoSnap_) {
        NewSize = 0;
    }
    return accept;
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft) {
        return;
    }
    control_ = FindControl();
    if (!control_) {
        return;
    }
    downPos_ = TPoint(X, Y);
    TWinControl* parent = Parent();
    // The largest size leaves the rest of the client area MinSize after the other controls
    // aligned along the same axis (this splitter among them).
    const bool horz = Horizontal();
    maxSize_ = (horz ? parent->ClientWidth() : parent->ClientHeight()) - minSize_;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c->Visible()) {
            continue;
        }
        if (horz && (c->Align() == alLeft || c->Align() == alRight)) {
            maxSize_ -= c->Width();
        } else if (!horz && (c->Align() == alTop || c->Align() == alBottom)) {
            maxSize_ -= c->Height();
        }
    }
    maxSize_ += ControlSize();
    newSize_ = ControlSize();
    sizing_ = true;
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!sizing_ || !control_) {
        return;
    }
    int split = Horizontal() ? X - downPos_.x : Y - downPos_.y;
    int size = ControlSize();
    int s = Align() == alLeft || Align() == alTop ? size + split : size - split;
    int newSize = std::clamp(s, std::min(minSize_, maxSize_), std::max(minSize_, maxSize_));
    if (s < minSize_) {
        newSize = minSize_;
    }
    if (CanResize(newSize)) {
        newSize_ = newSize;
        if (resizeStyle_ == rsUpdate) {
            UpdateControlSize();
        } else if (resizeStyle_ == rsLine || resizeStyle_ == rsPattern) {
            ShowSplitLine(true);
        }
    }
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || !sizing_) {
        return;
    }
    sizing_ = false;
    ShowSplitLine(false);
    if (control_ && (resizeStyle_ == rsLine || resizeStyle_ == rsPattern)) {
        UpdateControlSize();
    }
    control_ = nullptr;
}

void TSplitter::UpdateControlSize()
{
    if (newSize_ == ControlSize()) {
        return;
    }
    switch (Align()) {
    case alLeft:
        control_->SetWidth(newSize_);
        break;
    case alTop:
        control_->SetHeight(newSize_);
        break;
    case alRight:
        control_->SetBounds(control_->Left() + control_->Width() - newSize_, control_->Top(), newSize_,
                            control_->Height());
        break;
    case alBottom:
        control_->SetBounds(control_->Left(), control_->Top() + control_->Height() - newSize_,
                            control_->Width(), newSize_);
        break;
    default:
        return;
    }
    if (Parent()) {
        Parent()->Realign();
    }
    if (OnMoved) {
        OnMoved(this);
    }
}

void TSplitter::ShowSplitLine(bool Visible)
{
    if (!Visible || !control_ || !Parent()) {
        if (line_) {
            line_->hide();
        }
        return;
    }
    QWidget* host = Parent()->Widget();
    if (!line_ || line_->parentWidget() != host) {
        delete line_;
        line_ = new QWidget(host);
        line_->setAttribute(Qt::WA_TransparentForMouseEvents);
        line_->setAutoFillBackground(true);
        QPalette palette = line_->palette();
        palette.setColor(QPalette::Window, resizeStyle_ == rsPattern ? QColor(96, 96, 96) : QColor(0, 0, 0));
        line_->setPalette(palette);
        // The line lives as long as the parent's widget or this splitter, whichever goes first.
        QObject::connect(line_, &QObject::destroyed, line_, [this] { line_ = nullptr; });
    }
    TRect c = control_->BoundsRect();
    // The neighbour's constraints will hold the size: the line shows where it really ends.
    int width = Horizontal() ? newSize_ : c.Width();
    int height = Horizontal() ? c.Height() : newSize_;
    control_->Constraints()->Apply(width, height);
    const int size = Horizontal() ? width : height;
    TRect r;
    switch (Align()) {
    case alLeft:
        r = TRect(c.left + size, Top(), c.left + size + Width(), Top() + Height());
        break;
    case alRight:
        r = TRect(c.right - size - Width(), Top(), c.right - size, Top() + Height());
        break;
    case alTop:
        r = TRect(Left(), c.top + size, Left() + Width(), c.top + size + Height());
        break;
    default:
        r = TRect(Left(), c.bottom - size - Height(), Left() + Width(), c.bottom - size);
        break;
    }
    line_->setGeometry(r.left, r.top, r.Width(), r.Height());
    line_->raise();
    line_->show();
}
