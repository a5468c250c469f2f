#include "platterly/TJEXBoundlessSlider.h"

#include "foundation/TJEXBoundlessSliderSkinData.h"
#include "platform/skin/SkinImage.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/gdi/WinRegions.h"

#include <algorithm>

namespace {

struct Rgb
{
    int r, g, b;
};

Rgb Channels(TColor Color)
{
    const int c = ColorToRGB(Color);
    return {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF};
}

TColor Mix(const Rgb& From, const Rgb& To, int Step, int Steps)
{
    if (Steps <= 0) {
        return static_cast<TColor>(From.r | (From.g << 8) | (From.b << 16));
    }
    const int r = From.r + Step * (To.r - From.r) / Steps;
    const int g = From.g + Step * (To.g - From.g) / Steps;
    const int b = From.b + Step * (To.b - From.b) / Steps;
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

TColor Grey(int Level)
{
    Level = std::clamp(Level, 0, 255);
    return static_cast<TColor>(Level | (Level << 8) | (Level << 16));
}

} // namespace

TJEXBoundlessSlider::TJEXBoundlessSlider(TComponent* AOwner)
    : TspSkinCustomControl(AOwner, u"JEXBoundlessSlider")
{
    SetDoubleBuffered(true);
    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    timer_->SetInterval(30);
    timer_->SetOnTimer([this](TObject* Sender) { Timer1Timer(Sender); });
    firstStart_ = -thumbLength_;
    secondStart_ = -thumbLength_;
}

TJEXBoundlessSlider::~TJEXBoundlessSlider() = default;

void TJEXBoundlessSlider::Clear()
{
    timer_->SetEnabled(false);
    drawn_ = false;
    position_ = 0;
    Invalidate();
}

void TJEXBoundlessSlider::SetCaption(const UnicodeString& Value)
{
    caption_ = Value;
    Invalidate();
}

void TJEXBoundlessSlider::SetBorderStyle(TJEXBorderStyle Value)
{
    borderStyle_ = Value;
    if (HandleAllocated()) {
        if (borderStyle_ == sFlatRoundRect) {
            SetWindowRgn(Handle(), CreateRoundRectRgn(0, 0, Width() + 1, Height() + 1, 5, 5), TRUE);
        } else {
            SetWindowRgn(Handle(), nullptr, TRUE);
        }
    }
    Invalidate();
}

void TJEXBoundlessSlider::SetSliderStyle(TJEXBlsSliderStyle Value)
{
    sliderStyle_ = Value;
    ResizeThumb();
    Invalidate();
}

void TJEXBoundlessSlider::SetAutoThumbLength(bool Value)
{
    autoThumbLength_ = Value;
    ResizeThumb();
    Invalidate();
}

void TJEXBoundlessSlider::SetThumbLength(int Value)
{
    thumbLength_ = std::min(Value, Width() - 2);
    ResizeThumb();
    if (!progress_) {
        CreateThumbBitmap();
    }
    Invalidate();
}

void TJEXBoundlessSlider::SetThumbCount(int Value)
{
    thumbCount_ = Value;
    Invalidate();
}

void TJEXBoundlessSlider::SetInterval(int Value)
{
    if (Value > 0 && Value < Width() / 2) {
        interval_ = Value;
    }
}

void TJEXBoundlessSlider::SetProgress(bool Value)
{
    progress_ = Value;
    if (progress_) {
        SetRun(false);
        position_ = min_;
    }
    CreateThumbBitmap();
    Invalidate();
}

void TJEXBoundlessSlider::SetMin(int Value)
{
    if (Value >= max_) {
        return;
    }
    min_ = Value;
    if (progress_ && position_ < min_) {
        position_ = min_;
    }
    Invalidate();
}

void TJEXBoundlessSlider::SetMax(int Value)
{
    if (Value <= min_) {
        return;
    }
    max_ = Value;
    if (progress_ && position_ > max_) {
        position_ = max_;
    }
    Invalidate();
}

void TJEXBoundlessSlider::SetPosition(int Value)
{
    if (!progress_ || Value < min_ || Value > max_) {
        return;
    }
    position_ = Value;
    CreateThumbBitmap();
    Invalidate();
}

void TJEXBoundlessSlider::SetRun(bool Value)
{
    run_ = Value;
    timer_->SetEnabled(run_);
    if (run_) {
        progress_ = false;
        position_ = 0;
    }
    Invalidate();
}

void TJEXBoundlessSlider::SetColorBorder(TColor Value)
{
    colorBorder_ = Value;
    Invalidate();
}

void TJEXBoundlessSlider::SetColorBack(TColor Value)
{
    colorBack_ = Value;
    Invalidate();
}

void TJEXBoundlessSlider::SetColorThumb(TColor Value)
{
    colorThumb_ = Value;
    Invalidate();
}

void TJEXBoundlessSlider::SetColorThumbEnd(TColor Value)
{
    colorThumbEnd_ = Value;
    Invalidate();
}

int TJEXBoundlessSlider::ThumbGap() const
{
    return std::max(1, (Height() - 4) / 10);
}

int TJEXBoundlessSlider::FilledWidth(int BarWidth) const
{
    // The share of the range from Min: a range that does not start at 0 still fills from empty
    // at Min to full at Max.
    const long long range = static_cast<long long>(max_) - min_;
    if (range <= 0) {
        return 0;
    }
    const long long filled = static_cast<long long>(BarWidth) * (position_ - min_) / range;
    return static_cast<int>(std::clamp<long long>(filled, 0, BarWidth));
}

void TJEXBoundlessSlider::DrawPicture(TBitmap* B)
{
    B->SetSize(Width(), Height());
    if (Skinned()) {
        CreateControlSkinImage(B);
    } else {
        CreateControlDefaultImage(B);
    }
}

void TJEXBoundlessSlider::ResizeThumb()
{
    if (autoThumbLength_ && sliderStyle_ == bsThumbs) {
        thumbLength_ = (Height() - 4) / 2;
    }
}

TRect TJEXBoundlessSlider::Margins() const
{
    if (!Skinned()) {
        return TRect();
    }
    auto* entry = SkinEntry<TJEXBoundlessSliderSkinData>();
    if (!entry) {
        return TRect();
    }
    const TRect area = entry->ProgressArea;
    return TRect(area.left, area.top, SkinRect.Width() - area.right, SkinRect.Height() - area.bottom);
}

void TJEXBoundlessSlider::CreateThumbBitmap()
{
    thumbBitmap_.reset();
    if (!Skinned()) {
        return;
    }
    auto* entry = SkinEntry<TJEXBoundlessSliderSkinData>();
    if (!entry || !Picture) {
        return;
    }
    const TRect m = Margins();
    const int w = progress_ ? FilledWidth(Width() - m.left - m.right) : thumbLength_;
    const int h = Height() - m.top - m.bottom;
    const TRect r = entry->ThumbRect;
    if (w <= 0 || h <= 0 || r.Width() <= 0 || r.Height() <= 0) {
        return;
    }
    const TspSkinParts parts{entry->ThumbLT, TPoint(entry->ThumbRB.x, entry->ThumbLT.y),
                             TPoint(entry->ThumbLT.x, entry->ThumbRB.y), entry->ThumbRB,
                             TRect(entry->ThumbLT.x, entry->ThumbLT.y, entry->ThumbRB.x, entry->ThumbRB.y)};
    if (!spSkinPartsFit(parts, r.Width(), r.Height())) {
        return;
    }
    const TspSkinParts grown = spGrowSkinParts(parts, r.Width(), r.Height(), w, h);
    auto bitmap = std::make_unique<TBitmap>(w, h);
    if (!CreateSkinImage(parts.LTPoint, parts.RTPoint, parts.LBPoint, parts.RBPoint, parts.ClRect,
                         grown.LTPoint, grown.RTPoint, grown.LBPoint, grown.RBPoint, grown.ClRect,
                         bitmap.get(), Picture, r, w, h, true, StretchEffect, StretchEffect, StretchEffect,
                         StretchEffect, StretchEffect, spstFull)) {
        return;
    }
    thumbBitmap_ = std::move(bitmap);
}

void TJEXBoundlessSlider::Timer1Timer(TObject* /*Sender*/)
{
    drawn_ = true;
    position_ += interval_;
    const int width = Width();
    if (!Skinned()) {
        firstStart_ = position_ - thumbLength_;
        firstEnd_ = position_;
        firstHeight_ = Height();
        if (position_ > width) {
            secondStart_ = position_ - width - thumbLength_;
            secondEnd_ = position_ - width;
        } else {
            secondStart_ = -thumbLength_;
            secondEnd_ = 0;
        }
        secondHeight_ = Height();
        if (sliderStyle_ == bsGradient) {
            if (position_ > width + thumbLength_) {
                position_ = thumbLength_;
            }
        } else if (position_ > width) {
            // The group enters again from the left.
            position_ = 2 - (ThumbGap() + thumbLength_) * thumbCount_;
        }
    } else {
        const TRect m = Margins();
        if (divideThumb_) {
            if (position_ > width - m.right) {
                position_ -= width - m.right - m.left;
            }
        } else if (position_ > width - m.right + thumbLength_ / 2) {
            position_ -= width - m.right - m.left + thumbLength_;
        }
    }
    Invalidate();
}

void TJEXBoundlessSlider::ChangeSkinData()
{
    TspSkinCustomControl::ChangeSkinData();
    CreateThumbBitmap();
}

void TJEXBoundlessSlider::Notification(TComponent* AComponent, TOperation Operation)
{
    TspSkinCustomControl::Notification(AComponent, Operation);
}

void TJEXBoundlessSlider::DrawGradient(TCanvas* Canvas, int X, int Width, TColor Thumb, TColor End)
{
    const int half = Width / 2;
    const int centre = X + half;
    const Rgb from = Channels(Thumb), to = Channels(End);
    for (int k = 0; k < half; ++k) {
        Canvas->Pen()->SetColor(Mix(from, to, k, half));
        Canvas->MoveTo(centre - k, 1);
        Canvas->LineTo(centre - k, Height() - 1);
        Canvas->MoveTo(centre + k, 1);
        Canvas->LineTo(centre + k, Height() - 1);
    }
}

void TJEXBoundlessSlider::CreateControlDefaultImage(TBitmap* B)
{
    if (!Parent()) {
        return;
    }
    TColor thumb = colorThumb_, back = colorBack_, end = colorThumbEnd_;
    if (SkinData() && !(ComponentState() & csDesigning)) {
        const TspSkinColors colors = SkinColors();
        thumb = colors.cBtnShadow;
        back = colors.cWindow;
        end = colors.cWindow;
    }
    const int width = B->Width(), height = B->Height();
    TCanvas* canvas = B->Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(back);
    canvas->FillRect(TRect(0, 0, width, height));

    if (sliderStyle_ == bsThumbs) {
        const int gap = ThumbGap();
        const Rgb from = Channels(thumb), to = Channels(end);
        auto block = [&](int x, int y, int w, int h) {
            for (int k = 0; k < h; ++k) {
                canvas->Pen()->SetColor(Mix(from, to, k, h));
                canvas->MoveTo(x, y + k);
                canvas->LineTo(x + w, y + k);
            }
        };
        if (progress_) {
            const int filled = FilledWidth(width);
            for (int x = 0; x < filled && thumbLength_ + gap > 0; x += thumbLength_ + gap) {
                block(x, 2, std::min(thumbLength_, filled - x), height - 2);
            }
        } else {
            for (int i = 0; i < thumbCount_; ++i) {
                block(i * (thumbLength_ + gap) + position_ + 2, 2, thumbLength_, height - 4);
            }
        }
    } else {
        if (drawn_) {
            if (progress_) {
                DrawGradient(canvas, 1, FilledWidth(width), thumb, end);
            } else {
                DrawGradient(canvas, firstStart_ + 1, thumbLength_ - 2, thumb, end);
                DrawGradient(canvas, secondStart_ + 1, thumbLength_ - 2, thumb, end);
            }
        }
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->Assign(Font());
        const int x = (width - canvas->TextWidth(caption_)) / 2;
        const int y = (height - canvas->TextHeight(caption_)) / 2;
        // The caption brightens and darkens again while a thumb passes its left edge.
        double r = 0;
        if (thumbLength_ > 0) {
            if (x > firstStart_ && x < firstEnd_ + 1) {
                r = static_cast<double>(firstEnd_ + 1 - x) / thumbLength_;
            } else if (x > secondStart_ && x < secondEnd_ + 1) {
                r = static_cast<double>(secondEnd_ + 1 - x) / thumbLength_;
            }
        }
        if (!drawn_ || r == 0) {
            canvas->Font()->SetColor(clBlack);
        } else if (r < 0.5) {
            canvas->Font()->SetColor(Grey(static_cast<int>(r * 2 * 255)));
        } else {
            canvas->Font()->SetColor(Grey(static_cast<int>((1 - r) * 2 * 255)));
        }
        canvas->TextOut(x, y, caption_);
        canvas->Brush()->SetStyle(bsSolid);
    }

    const TspSkinColors system;
    switch (borderStyle_) {
    case sRect3D:
        canvas->Pen()->SetColor(system.cBtnHighLight);
        canvas->MoveTo(0, height - 1);
        canvas->LineTo(width - 1, height - 1);
        canvas->LineTo(width - 1, -1);
        canvas->Pen()->SetColor(system.cBtnShadow);
        canvas->MoveTo(width - 1, 0);
        canvas->LineTo(0, 0);
        canvas->LineTo(0, height);
        break;
    case sFlatRect:
        canvas->Brush()->SetStyle(bsClear);
        canvas->Pen()->SetColor(colorBorder_);
        canvas->Rectangle(0, 0, width, height);
        break;
    case sFlatRoundRect:
        canvas->Brush()->SetStyle(bsClear);
        canvas->Pen()->SetColor(colorBorder_);
        canvas->RoundRect(0, 0, width, height, 5, 5);
        break;
    }
}

void TJEXBoundlessSlider::CreateControlSkinImage(TBitmap* B)
{
    TspSkinCustomControl::CreateControlSkinImage(B);
    const TRect m = Margins();
    const int width = B->Width();
    TCanvas* canvas = B->Canvas();
    if (thumbBitmap_ && thumbBitmap_->Width() > 0) {
        TBitmap* thumb = thumbBitmap_.get();
        const int w = thumb->Width(), h = thumb->Height();
        const int right = width - m.right;
        if (progress_) {
            canvas->Draw(m.left, m.top, thumb);
        } else {
            const int x = position_ - w / 2;
            if (x + w > right) {
                const int shown = right - x;
                if (shown > 0) {
                    canvas->CopyRect(TRect(x, m.top, right, m.top + h), thumb->Canvas(),
                                     TRect(0, 0, shown, h));
                }
                if (divideThumb_) {
                    const int rest = w - std::max(shown, 0);
                    canvas->CopyRect(TRect(m.left, m.top, m.left + rest, m.top + h), thumb->Canvas(),
                                     TRect(w - rest, 0, w, h));
                }
            } else if (x < m.left) {
                const int cut = m.left - x;
                if (divideThumb_) {
                    canvas->CopyRect(TRect(right - cut, m.top, right, m.top + h), thumb->Canvas(),
                                     TRect(0, 0, cut, h));
                }
                canvas->CopyRect(TRect(m.left, m.top, m.left + w - cut, m.top + h), thumb->Canvas(),
                                 TRect(cut, 0, w, h));
            } else {
                canvas->Draw(x, m.top, thumb);
            }
        }
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(Font());
    const TRect area(m.left, m.top, width - m.right, B->Height() - m.bottom);
    canvas->TextOut(area.left + (area.Width() - canvas->TextWidth(caption_)) / 2,
                    area.top + (area.Height() - canvas->TextHeight(caption_)) / 2, caption_);
    canvas->Brush()->SetStyle(bsSolid);
}

void TJEXBoundlessSlider::WMSize()
{
    if (!HandleAllocated()) {
        return;
    }
    ResizeThumb();
    if (borderStyle_ == sFlatRoundRect) {
        SetWindowRgn(Handle(), CreateRoundRectRgn(0, 0, Width() + 1, Height() + 1, 5, 5), TRUE);
    } else {
        SetWindowRgn(Handle(), nullptr, TRUE);
    }
    CreateThumbBitmap();
    Invalidate();
}

void TJEXBoundlessSlider::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_ERASEBKGND) {
        Message.Result = 1;
        return;
    }
    TspSkinCustomControl::WndProc(Message);
    if (Message.Msg == WM_SIZE) {
        WMSize();
    }
}
