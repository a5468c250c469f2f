#include "platform/skin/TspSkinGauge.h"

#include "platform/skin/NinePartImage.h"
#include "platform/skin/SkinProperties.h"

#include <algorithm>

TspSkinGauge::TspSkinGauge(TComponent* AOwner) : TspGraphicSkinControl(AOwner, u"gauge")
{
    Platform::PublishSkinProperties();
    SetBounds(0, 0, 150, 20);
}

TspSkinGauge::~TspSkinGauge() = default;

void TspSkinGauge::SetMinValue(int Value)
{
    minValue_ = Value;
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
    if (maxValue_ <= minValue_ || BarWidth <= 0) {
        return 0;
    }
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
        TRect bar(area.left, area.top, client.right - (skinW - area.right),
                  client.bottom - (skinH - area.bottom));
        if (area.IsEmpty()) {
            bar = TRect(2, 2, client.right - 2, client.bottom - 2);
        }
        const int filled = FilledWidth(bar.Width());
        if (filled > 0 && !entry->ProgressRect.IsEmpty()) {
            const TRect fill(bar.left, bar.top, bar.left + filled, bar.bottom);
            const TRect& pr = entry->ProgressRect;
            const TPoint lt(std::min(entry->BeginOffset, pr.Width()), 0);
            const TPoint rt(std::max(0, pr.Width() - entry->EndOffset), 0);
            const TPoint lb(lt.x, pr.Height());
            const TPoint rb(rt.x, pr.Height());
            spDrawNinePart(canvas, fill, *picture, pr, lt, rt, lb, rb, TspNinePartFill::Stretch);
        }
        return;
    }
    canvas->Brush()->SetColor(colors.cWindow);
    canvas->Pen()->SetColor(colors.cBtnShadow);
    canvas->Rectangle(client);
    const int filled = FilledWidth(client.Width() - 4);
    if (filled > 0) {
        canvas->Brush()->SetColor(colors.cHighLight);
        canvas->FillRect(TRect(2, 2, 2 + filled, client.bottom - 2));
    }
}
