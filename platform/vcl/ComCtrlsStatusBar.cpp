// The status bar and its panels; the progress bar.

#include "platform/vcl/ComCtrls.h"

#include <algorithm>

void TStatusPanel::Assign(TPersistent* Source)
{
    if (auto* p = dynamic_cast<TStatusPanel*>(Source)) {
        width_ = p->width_;
        text_ = p->text_;
        style_ = p->style_;
        alignment_ = p->alignment_;
        bevel_ = p->bevel_;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(Source);
}

void TStatusPanel::SetWidth(int Value)
{
    width_ = std::max(0, Value);
    Changed(true);
}

void TStatusPanel::SetText(const UnicodeString& Value)
{
    text_ = Value;
    Changed(false);
}

void TStatusPanel::SetStyle(TStatusPanelStyle Value)
{
    style_ = Value;
    Changed(false);
}

void TStatusPanel::SetAlignment(TAlignment Value)
{
    alignment_ = Value;
    Changed(false);
}

void TStatusPanel::SetBevel(TStatusPanelBevel Value)
{
    bevel_ = Value;
    Changed(false);
}

TStatusPanels::TStatusPanels(TStatusBar* StatusBar)
    : TOwnedCollection(StatusBar, TCollectionItemClass::Of<TStatusPanel>()), statusBar_(StatusBar)
{
}

void TStatusPanels::Update(TCollectionItem*)
{
    statusBar_->Invalidate();
}

// ---------------------------------------------------------------------------------------------

TStatusBar::TStatusBar(TComponent* AOwner)
    : TCustomControl(AOwner), panels_(std::make_unique<TStatusPanels>(this))
{
    SetColor(clBtnFace);
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

TStatusBar::~TStatusBar()
{
    panels_->Clear();
}

void TStatusBar::SetSimplePanel(bool Value)
{
    simplePanel_ = Value;
    Invalidate();
}

void TStatusBar::SetSimpleText(const UnicodeString& Value)
{
    simpleText_ = Value;
    Invalidate();
}

void TStatusBar::SetSizeGrip(bool Value)
{
    sizeGrip_ = Value;
    Invalidate();
}

TRect TStatusBar::PanelRect(int Index) const
{
    int count = panels_->Count();
    if (Index < 0 || Index >= count) {
        return TRect(0, 0, 0, 0);
    }
    int left = 0;
    for (int i = 0; i < Index; ++i) {
        left += panels_->Items(i)->Width();
    }
    int right = Index == count - 1 ? Width() : left + panels_->Items(Index)->Width();
    // A gap of two pixels between panels; the frame takes one pixel each side.
    return TRect(left + 1, 3, std::max(left + 1, right - 3), Height() - 1);
}

void TStatusBar::DrawPanel(TStatusPanel* Panel, const TRect& Rect)
{
    if (OnDrawPanel) {
        OnDrawPanel(this, Panel, Rect);
    }
}

void TStatusBar::Paint()
{
    TCanvas* c = Canvas();
    auto bevel = [&](TRect r, TStatusPanelBevel kind) {
        if (kind == pbNone) {
            return;
        }
        c->Pen()->SetColor(kind == pbLowered ? clBtnShadow : clBtnHighlight);
        c->MoveTo(r.left - 1, r.bottom);
        c->LineTo(r.left - 1, r.top - 1);
        c->LineTo(r.right + 1, r.top - 1);
        c->Pen()->SetColor(kind == pbLowered ? clBtnHighlight : clBtnShadow);
        c->LineTo(r.right + 1, r.bottom);
        c->LineTo(r.left - 1, r.bottom);
    };
    c->Brush()->SetStyle(bsClear);
    if (simplePanel_) {
        TRect r(1, 3, Width() - 3, Height() - 1);
        bevel(r, pbLowered);
        r.left += 2;
        c->TextRect(r, simpleText_, TTextFormat{tfSingleLine, tfVerticalCenter, tfNoPrefix, tfEndEllipsis});
    } else {
        for (int i = 0; i < panels_->Count(); ++i) {
            TStatusPanel* p = panels_->Items(i);
            TRect r = PanelRect(i);
            bevel(r, p->Bevel());
            if (p->Style() == psOwnerDraw) {
                c->Brush()->SetStyle(bsSolid);
                c->Brush()->SetColor(Color());
                DrawPanel(p, r);
                c->Brush()->SetStyle(bsClear);
                continue;
            }
            TRect t(r.left + 2, r.top, r.right - 2, r.bottom);
            TTextFormat format{tfSingleLine, tfVerticalCenter, tfNoPrefix, tfEndEllipsis};
            format << (p->Alignment() == taCenter         ? tfCenter
                       : p->Alignment() == taRightJustify ? tfRight
                                                          : tfLeft);
            c->TextRect(t, p->Text(), format);
        }
    }
    if (sizeGrip_) {
        for (int i = 0; i < 3; ++i) {
            int d = 4 * i + 3;
            c->Pen()->SetColor(clBtnHighlight);
            c->MoveTo(Width() - d - 1, Height() - 1);
            c->LineTo(Width() - 1, Height() - d - 2);
            c->Pen()->SetColor(clBtnShadow);
            c->MoveTo(Width() - d, Height() - 1);
            c->LineTo(Width() - 1, Height() - d - 1);
        }
    }
}

// ---------------------------------------------------------------------------------------------

TProgressBar::TProgressBar(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetColor(clBtnFace);
    SetBounds(0, 0, 150, 16);
}

void TProgressBar::SetMin(int Value)
{
    min_ = Value;
    if (max_ < min_) {
        max_ = min_;
    }
    SetPosition(position_);
    Invalidate();
}

void TProgressBar::SetMax(int Value)
{
    max_ = Value;
    if (min_ > max_) {
        min_ = max_;
    }
    SetPosition(position_);
    Invalidate();
}

void TProgressBar::SetPosition(int Value)
{
    position_ = std::clamp(Value, min_, max_);
    Invalidate();
}

void TProgressBar::StepBy(int Delta)
{
    long long next = static_cast<long long>(position_) + Delta;
    long long range = static_cast<long long>(max_) - min_;
    if (range > 0 && next > max_) {
        next = min_ + (next - min_) % range;
    } else if (range > 0 && next < min_) {
        next = max_ - (max_ - next) % range;
    }
    SetPosition(static_cast<int>(std::clamp<long long>(next, min_, max_)));
}

void TProgressBar::SetSmooth(bool Value)
{
    smooth_ = Value;
    Invalidate();
}

void TProgressBar::SetOrientation(TProgressBarOrientation Value)
{
    orientation_ = Value;
    Invalidate();
}

void TProgressBar::Paint()
{
    TCanvas* c = Canvas();
    const int w = Width(), h = Height();
    c->Pen()->SetColor(clBtnShadow);
    c->MoveTo(0, h - 1);
    c->LineTo(0, 0);
    c->LineTo(w - 1, 0);
    c->Pen()->SetColor(clBtnHighlight);
    c->LineTo(w - 1, h - 1);
    c->LineTo(0, h - 1);
    long long range = static_cast<long long>(max_) - min_;
    if (range <= 0) {
        return;
    }
    const bool horz = orientation_ == pbHorizontal;
    int length = (horz ? w : h) - 4;
    int filled = static_cast<int>((static_cast<long long>(position_) - min_) * length / range);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clHighlight);
    if (smooth_) {
        c->FillRect(horz ? TRect(2, 2, 2 + filled, h - 2) : TRect(2, h - 2 - filled, w - 2, h - 2));
        return;
    }
    // Blocks two-thirds of the bar's thickness wide with a gap of two pixels.
    int block = std::max(2, ((horz ? h : w) - 4) * 2 / 3);
    for (int at = 0; at < filled; at += block + 2) {
        int end = std::min(at + block, length);
        if (horz) {
            c->FillRect(TRect(2 + at, 2, 2 + end, h - 2));
        } else {
            c->FillRect(TRect(2, h - 2 - end, w - 2, h - 2 - at));
        }
    }
}
