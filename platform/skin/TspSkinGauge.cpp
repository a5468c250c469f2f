/*
 * Paints a progress bar from a skin entry, or from plain rectangles in the skin's colours when
 * there is no entry or picture. The setters keep MinValue <= Value <= MaxValue and ask for a
 * repaint. Paint then turns the value into pixels through FilledWidth and lays the text over the
 * bar last.
 */
#include "platform/skin/TspSkinGauge.h"

#include "platform/skin/NinePartImage.h"
#include "platform/skin/SkinProperties.h"

#include <algorithm>
#include <string>

TspSkinGauge::TspSkinGauge(TComponent* AOwner) : TspGraphicSkinControl(AOwner, u"gauge")
{
    Platform::PublishSkinProperties();
    SetBounds(0, 0, 150, 20);
}

TspSkinGauge::~TspSkinGauge() = default;

void TspSkinGauge::SetMinValue(int Value)
{
    minValue_ = Value;
    // A minimum above the maximum pulls the maximum up: 150 on a range of 0 to 100 gives 150 to
    // 150. This has to come before SetValue, because std::clamp needs its lower bound not to
    // exceed the upper one.
    maxValue_ = std::max(maxValue_, minValue_);
    SetValue(value_);
}

void TspSkinGauge::SetMaxValue(int Value)
{
    maxValue_ = Value;
    minValue_ = std::min(maxValue_, minValue_);
    SetValue(value_);
}

void TspSkinGauge::SetValue(int Value)
{
    value_ = std::clamp(Value, minValue_, maxValue_);
    Invalidate();
}

int TspSkinGauge::FilledWidth(int BarWidth) const
{
    // An empty range would divide by zero below, so it counts as nothing filled.
    if (maxValue_ <= minValue_ || BarWidth <= 0) {
        return 0;
    }
    // The product is taken in 64 bits because width times value can exceed an int. A bar of 146
    // pixels at 50 in 0 to 100 fills 73; fractions are cut off.
    return static_cast<int>(static_cast<int64_t>(BarWidth) * (value_ - minValue_) / (maxValue_ - minValue_));
}

void TspSkinGauge::Paint()
{
    TCanvas* canvas = Canvas();
    const TRect client = ClientRect();
    const TspSkinColors colors = SkinColors();
    auto* entry = SkinEntry<TspDataSkinGaugeControl>();
    const QImage* picture = SkinEntryPicture(entry);
    if (entry && picture) {
        spDrawNinePart(canvas, client, *picture, entry->SkinRect, entry->LTPoint, entry->RTPoint,
                       entry->LBPoint, entry->RBPoint, TspNinePartFill::Stretch);
        // The progress area is given in the entry's own picture size; its right and bottom
        // margins stay when the control is wider or taller.
        const TRect area = entry->ProgressArea;
        const int skinW = entry->SkinRect.Width();
        const int skinH = entry->SkinRect.Height();
        // For a picture 100 wide with the area ending at 95, the margin is 5, so a control 150
        // wide ends its bar at 145.
        TRect bar(area.left, area.top, client.right - (skinW - area.right),
                  client.bottom - (skinH - area.bottom));
        if (area.IsEmpty()) {
            bar = TRect(2, 2, client.right - 2, client.bottom - 2);
        }
        const int filled = FilledWidth(bar.Width());
        if (filled > 0 && !entry->ProgressRect.IsEmpty()) {
            const TRect fill(bar.left, bar.top, bar.left + filled, bar.bottom);
            const TRect& pr = entry->ProgressRect;
            // The cut runs along the width alone: the points lie on the top and bottom edges, so
            // there are no separate top or bottom rows. A progress picture 20 wide with offsets 3
            // and 4 keeps its first 3 and last 4 columns as end caps and stretches columns 3 to 16
            // between them.
            const TPoint lt(std::min(entry->BeginOffset, pr.Width()), 0);
            const TPoint rt(std::max(0, pr.Width() - entry->EndOffset), 0);
            const TPoint lb(lt.x, pr.Height());
            const TPoint rb(rt.x, pr.Height());
            spDrawNinePart(canvas, fill, *picture, pr, lt, rt, lb, rb, TspNinePartFill::Stretch);
        }
        PaintText(canvas, client);
        return;
    }
    canvas->Brush()->SetColor(colors.cWindow);
    canvas->Pen()->SetColor(colors.cBtnShadow);
    canvas->Rectangle(client);
    // The 4 is the 2-pixel inset on both sides, matching the rectangle filled below.
    const int filled = FilledWidth(client.Width() - 4);
    if (filled > 0) {
        canvas->Brush()->SetColor(colors.cHighLight);
        canvas->FillRect(TRect(2, 2, 2 + filled, client.bottom - 2));
    }
    PaintText(canvas, client);
}

void TspSkinGauge::SetShowProgressText(bool Value)
{
    showProgressText_ = Value;
    Invalidate();
}

void TspSkinGauge::SetShowPercent(bool Value)
{
    showPercent_ = Value;
    Invalidate();
}

void TspSkinGauge::SetProgressText(const UnicodeString& Value)
{
    progressText_ = Value;
    Invalidate();
}

UnicodeString TspSkinGauge::ShownText() const
{
    if (!showProgressText_) {
        return UnicodeString();
    }
    UnicodeString text = progressText_;
    if (showPercent_ && maxValue_ > minValue_) {
        // Integer division cuts the percentage: 1 in a range of 0 to 3 shows 33%.
        text += UnicodeString(std::to_string((value_ - minValue_) * 100 / (maxValue_ - minValue_)).c_str()) +
                u"%";
    }
    return text;
}

void TspSkinGauge::PaintText(TCanvas* canvas, const TRect& client)
{
    const UnicodeString text = ShownText();
    if (text.IsEmpty()) {
        return;
    }
    // A clear brush keeps the text from painting a background box over the bar.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(SkinColors().cBtnText);
    const int x = client.left + (client.Width() - canvas->TextWidth(text)) / 2;
    const int y = client.top + (client.Height() - canvas->TextHeight(text)) / 2;
    canvas->TextOut(x, y, text);
}
