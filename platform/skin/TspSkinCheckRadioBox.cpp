#include "platform/skin/TspSkinCheckRadioBox.h"

#include "platform/skin/SkinProperties.h"
#include "platform/vcl/GraphicsQt.h"

TspSkinCheckRadioBox::TspSkinCheckRadioBox(TComponent* AOwner) : TspSkinControl(AOwner, u"checkbox")
{
    Platform::PublishSkinProperties();
    SetBounds(0, 0, 150, 20);
    SetTabStop(true);
    SetColor(clNone);
    OnMouseEnter = [this](TObject*) {
        hot_ = true;
        Invalidate();
    };
    OnMouseLeave = [this](TObject*) {
        hot_ = false;
        Invalidate();
    };
}

TspSkinCheckRadioBox::~TspSkinCheckRadioBox() = default;

void TspSkinCheckRadioBox::SetChecked(bool Value)
{
    if (checked_ != Value) {
        checked_ = Value;
        Invalidate();
    }
}

void TspSkinCheckRadioBox::Click()
{
    SetChecked(!checked_);
    TspSkinControl::Click();
}

void TspSkinCheckRadioBox::Paint()
{
    TCanvas* canvas = Canvas();
    const TspSkinColors colors = SkinColors();
    auto* entry = SkinEntry<TspDataSkinCheckRadioControl>();
    const QImage* picture = SkinEntryPicture(entry);
    const int h = Height();
    int textLeft = 20;
    TColor textColor = Enabled() ? colors.cBtnText : colors.cGrayText;
    if (entry && picture) {
        TRect mark = checked_ ? entry->CheckImageRect : entry->UnCheckImageRect;
        const TRect hot = checked_ ? entry->ActiveCheckImageRect : entry->ActiveUnCheckImageRect;
        const TRect disabled = checked_ ? entry->DisabledCheckImageRect : entry->DisabledUnCheckImageRect;
        if (!Enabled() && !disabled.IsEmpty()) {
            mark = disabled;
        } else if (hot_ && !hot.IsEmpty()) {
            mark = hot;
        }
        if (!mark.IsEmpty()) {
            const QImage part = picture->copy(mark.left, mark.top, mark.Width(), mark.Height());
            const int top = (h - mark.Height()) / 2;
            DrawPremultiplied(canvas, TRect(0, top, mark.Width(), top + mark.Height()),
                              part.convertToFormat(QImage::Format_ARGB32_Premultiplied));
            textLeft = mark.Width() + 5;
        }
        textColor = !Enabled() ? entry->DisabledFontColor : hot_ ? entry->ActiveFontColor : entry->FontColor;
    } else {
        // The plain look: a square box with a tick.
        const int size = 13;
        const int top = (h - size) / 2;
        canvas->Brush()->SetColor(colors.cWindow);
        canvas->Pen()->SetColor(hot_ ? colors.cHighLight : colors.cBtnShadow);
        canvas->Rectangle(0, top, size, top + size);
        if (checked_) {
            canvas->Pen()->SetColor(colors.cHighLight);
            const TPoint tick[3] = {TPoint(3, top + 6), TPoint(5, top + 9), TPoint(10, top + 3)};
            canvas->Polyline(tick, 3);
        }
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(textColor);
    TRect textRect(textLeft, 0, Width(), h);
    canvas->TextRect(textRect, Caption(), TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine});
}
