#include "platform/vcl/Controls.h"

#include "platform/vcl/ControlWidget.h"

#include <QWidget>

#include <algorithm>
#include <vector>

// Control geometry: bounds, size constraints, anchors and the alignment of a windowed control's
// children.

// ---------------------------------------------------------------------------------------------

void TSizeConstraints::SetMinWidth(int Value)
{
    minWidth_ = std::max(0, Value);
    Changed();
}
void TSizeConstraints::SetMaxWidth(int Value)
{
    maxWidth_ = std::max(0, Value);
    Changed();
}
void TSizeConstraints::SetMinHeight(int Value)
{
    minHeight_ = std::max(0, Value);
    Changed();
}
void TSizeConstraints::SetMaxHeight(int Value)
{
    maxHeight_ = std::max(0, Value);
    Changed();
}

void TSizeConstraints::Apply(int& Width, int& Height) const
{
    if (maxWidth_ > 0 && Width > maxWidth_) {
        Width = maxWidth_;
    }
    if (minWidth_ > 0 && Width < minWidth_) {
        Width = minWidth_;
    }
    if (maxHeight_ > 0 && Height > maxHeight_) {
        Height = maxHeight_;
    }
    if (minHeight_ > 0 && Height < minHeight_) {
        Height = minHeight_;
    }
}

void TSizeConstraints::Assign(TPersistent* Source)
{
    if (auto* s = dynamic_cast<TSizeConstraints*>(Source)) {
        minWidth_ = s->minWidth_;
        maxWidth_ = s->maxWidth_;
        minHeight_ = s->minHeight_;
        maxHeight_ = s->maxHeight_;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

void TSizeConstraints::Changed()
{
    if (OnChange) {
        OnChange(this);
    }
}

// ---------------------------------------------------------------------------------------------

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    VCL_CHECK_UI_THREAD();
    AWidth = std::max(0, AWidth);
    AHeight = std::max(0, AHeight);
    constraints_->Apply(AWidth, AHeight);
    bool moved = ALeft != left_ || ATop != top_;
    bool sized = AWidth != width_ || AHeight != height_;
    if (!moved && !sized) {
        return;
    }
    left_ = ALeft;
    top_ = ATop;
    width_ = AWidth;
    height_ = AHeight;
    ApplyWidgetGeometry();
    if (!anchorMove_) {
        UpdateAnchorRules();
    }
    BoundsChanged(sized);
    // A change of an aligned control moves its siblings.
    if (parent_ && align_ != alNone && !parent_->aligning_) {
        parent_->RealignFor(this);
    }
    if (parent_) {
        parent_->ChildBoundsChanged(this);
    }
}

void TControl::SetBoundsQuiet(int ALeft, int ATop, int AWidth, int AHeight)
{
    bool was = anchorMove_;
    anchorMove_ = true;
    SetBounds(ALeft, ATop, AWidth, AHeight);
    anchorMove_ = was;
}

void TControl::ApplyWidgetGeometry()
{
    if (!widget_) {
        return;
    }
    if (widget_->isWindow()) {
        bool was = placingWidget_;
        placingWidget_ = true;
        widget_->move(left_, top_);
        widget_->resize(width_, height_);
        placingWidget_ = was;
    } else {
        // Children lie in the parent's client area, which may begin below a menu bar.
        int originTop = parent_ ? parent_->ClientOriginTop() : 0;
        widget_->setGeometry(left_, top_ + originTop, width_, height_);
    }
}

void TControl::BoundsChanged(bool SizeChanged)
{
    if (SizeChanged) {
        Resize();
    }
}

int TControl::ClientWidth() const
{
    return width_;
}

int TControl::ClientHeight() const
{
    return height_;
}

void TControl::SetClientWidth(int Value)
{
    SetWidth(width_ - ClientWidth() + Value);
}

void TControl::SetClientHeight(int Value)
{
    SetHeight(height_ - ClientHeight() + Value);
}

namespace {

// Where a control's client area begins inside its own widget.
int OwnClientOriginTop(const TControl* Control)
{
    auto* windowed = dynamic_cast<const TWinControl*>(Control);
    return windowed ? Platform::ControlAccess::ClientOriginTop(windowed) : 0;
}

} // namespace

TPoint TControl::ClientToScreen(const TPoint& Point) const
{
    QPoint p = widget_->mapToGlobal(QPoint(Point.x, Point.y + OwnClientOriginTop(this)));
    return TPoint(p.x(), p.y());
}

TPoint TControl::ScreenToClient(const TPoint& Point) const
{
    QPoint p = widget_->mapFromGlobal(QPoint(Point.x, Point.y));
    return TPoint(p.x(), p.y() - OwnClientOriginTop(this));
}

void TControl::SetAlign(TAlign Value)
{
    if (Value == align_) {
        return;
    }
    align_ = Value;
    if (parent_) {
        parent_->RealignFor(this);
    }
}

void TControl::SetAnchors(TAnchors Value)
{
    if (Value == anchors_) {
        return;
    }
    anchors_ = Value;
    UpdateAnchorRules();
}

void TControl::UpdateAnchorRules()
{
    if (!parent_) {
        return;
    }
    // What the anchors keep: the width (left and right), the distance to the right edge (right
    // only) or the centre (neither); likewise vertically. Measured against the parent's present
    // client size, which becomes the reference size.
    if (anchors_.Contains(akRight)) {
        anchorRules_.x = anchors_.Contains(akLeft) ? width_ : left_;
    } else {
        anchorRules_.x = left_ + width_ / 2;
    }
    if (anchors_.Contains(akBottom)) {
        anchorRules_.y = anchors_.Contains(akTop) ? height_ : top_;
    } else {
        anchorRules_.y = top_ + height_ / 2;
    }
    originalParentSize_ = TPoint(parent_->ClientWidth(), parent_->ClientHeight());
}

void TControl::ApplyAnchors()
{
    if (!parent_ || align_ != alNone || anchors_ == TAnchors{akLeft, akTop}) {
        return;
    }
    if (originalParentSize_.x == 0 || originalParentSize_.y == 0) {
        // The parent had no size when the rules were taken; take them now.
        UpdateAnchorRules();
        return;
    }
    int newLeft = left_, newTop = top_, newWidth = width_, newHeight = height_;
    int pw = parent_->ClientWidth();
    int ph = parent_->ClientHeight();
    if (anchors_.Contains(akRight)) {
        if (anchors_.Contains(akLeft)) {
            newWidth = pw - (originalParentSize_.x - anchorRules_.x);
        } else {
            newLeft = pw - (originalParentSize_.x - anchorRules_.x);
        }
    } else if (!anchors_.Contains(akLeft)) {
        newLeft = static_cast<int>(static_cast<long long>(anchorRules_.x) * pw / originalParentSize_.x) -
                  newWidth / 2;
    }
    if (anchors_.Contains(akBottom)) {
        if (anchors_.Contains(akTop)) {
            newHeight = ph - (originalParentSize_.y - anchorRules_.y);
        } else {
            newTop = ph - (originalParentSize_.y - anchorRules_.y);
        }
    } else if (!anchors_.Contains(akTop)) {
        newTop = static_cast<int>(static_cast<long long>(anchorRules_.y) * ph / originalParentSize_.y) -
                 newHeight / 2;
    }
    SetBoundsQuiet(newLeft, newTop, newWidth, newHeight);
}

// ---------------------------------------------------------------------------------------------

void TWinControl::EnableAlign()
{
    if (alignDisabled_ > 0 && --alignDisabled_ == 0 && realignPending_) {
        Realign();
    }
}

void TWinControl::RealignFor(TControl* Control)
{
    if (alignDisabled_ > 0 || aligning_) {
        realignPending_ = true;
        return;
    }
    realignPending_ = false;
    TRect rect = AdjustedClientRect();
    aligning_ = true;
    alignTrigger_ = Control;
    try {
        AlignControls(rect);
    } catch (...) {
        aligning_ = false;
        alignTrigger_ = nullptr;
        throw;
    }
    aligning_ = false;
    alignTrigger_ = nullptr;
}

void TWinControl::AlignControls(TRect& Rect)
{
    auto place = [&](TAlign align) {
        std::vector<TControl*> list;
        for (TControl* c : controls_) {
            if (c->align_ == align && c->visible_) {
                list.push_back(c);
            }
        }
        // Controls of one kind stack in the order of their present position.
        auto key = [align](TControl* c) {
            switch (align) {
            case alTop:
                return c->top_;
            case alBottom:
                return -(c->top_ + c->height_);
            case alLeft:
                return c->left_;
            case alRight:
                return -(c->left_ + c->width_);
            default:
                return 0;
            }
        };
        // On a tie the control that just changed goes first, as the class library does.
        std::stable_sort(list.begin(), list.end(), [&](TControl* a, TControl* b) {
            int ka = key(a), kb = key(b);
            return ka < kb || (ka == kb && a == alignTrigger_ && b != alignTrigger_);
        });
        for (TControl* c : list) {
            int w = Rect.Width(), h = Rect.Height();
            switch (align) {
            case alTop:
                c->SetBoundsQuiet(Rect.left, Rect.top, w, c->height_);
                Rect.top += c->height_;
                break;
            case alBottom:
                c->SetBoundsQuiet(Rect.left, Rect.bottom - c->height_, w, c->height_);
                // The control may have kept another height (constraints): stack by its own.
                c->SetBoundsQuiet(Rect.left, Rect.bottom - c->height_, c->width_, c->height_);
                Rect.bottom -= c->height_;
                break;
            case alLeft:
                c->SetBoundsQuiet(Rect.left, Rect.top, c->width_, h);
                Rect.left += c->width_;
                break;
            case alRight:
                c->SetBoundsQuiet(Rect.right - c->width_, Rect.top, c->width_, h);
                c->SetBoundsQuiet(Rect.right - c->width_, Rect.top, c->width_, c->height_);
                Rect.right -= c->width_;
                break;
            case alClient:
                c->SetBoundsQuiet(Rect.left, Rect.top, w, h);
                break;
            case alCustom: {
                int l = c->left_, t = c->top_, cw = c->width_, ch = c->height_;
                CustomAlignPosition(c, l, t, cw, ch);
                c->SetBoundsQuiet(l, t, cw, ch);
                break;
            }
            default:
                break;
            }
        }
    };
    place(alTop);
    place(alBottom);
    place(alLeft);
    place(alRight);
    place(alClient);
    place(alCustom);
    for (TControl* c : std::vector<TControl*>(controls_)) {
        if (c->align_ == alNone) {
            c->ApplyAnchors();
        }
    }
}

void TWinControl::BoundsChanged(bool SizeChanged)
{
    if (SizeChanged) {
        Realign();
    }
    TControl::BoundsChanged(SizeChanged);
}
