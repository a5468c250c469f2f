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

bool TspSkinCheckRadioBox::Radio() const
{
    return radio_ || SkinDataName().CompareIC(u"radiobox") == 0;
}

void TspSkinCheckRadioBox::SetRadio(bool Value)
{
    radio_ = Value;
    if (Value && SkinDataName().CompareIC(u"checkbox") == 0) {
        SetSkinDataName(u"radiobox");
    } else if (!Value && SkinDataName().CompareIC(u"radiobox") == 0) {
        SetSkinDataName(u"checkbox");
    }
    Invalidate();
}

void TspSkinCheckRadioBox::Click()
{
    if (!Radio()) {
        SetChecked(!checked_);
    } else {
        SetChecked(true);
        if (TWinControl* parent = Parent()) {
            for (int i = 0; i < parent->ControlCount(); ++i) {
                auto* other = dynamic_cast<TspSkinCheckRadioBox*>(parent->Controls(i));
                if (other && other != this && other->Radio()) {
                    other->SetChecked(false);
                }
            }
        }
    }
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
        // The plain look: a square box with a tick, or a round one with a dot for a radio box.
        const int size = 13;
        const int top = (h - size) / 2;
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(colors.cWindow);
        canvas->Pen()->SetColor(hot_ ? colors.cHighLight : colors.cBtnShadow);
        if (Radio()) {
            canvas->Ellipse(0, top, size, top + size);
            if (checked_) {
                canvas->Brush()->SetColor(colors.cHighLight);
                canvas->Pen()->SetColor(colors.cHighLight);
                canvas->Ellipse(3, top + 3, size - 3, top + size - 3);
            }
        } else {
            canvas->Rectangle(0, top, size, top + size);
        }
        if (checked_ && !Radio()) {
            canvas->Pen()->SetColor(colors.cHighLight);
            const TPoint tick[3] = {TPoint(3, top + 6), TPoint(5, top + 9), TPoint(10, top + 3)};
            canvas->Polyline(tick, 2);
        }
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(textColor);
    TRect textRect(textLeft, 0, Width(), h);
    canvas->TextRect(textRect, Caption(), TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine});
}
