// Group boxes and radio buttons.

#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/ControlWidget.h"

#include <QRadioButton>

using namespace Platform;

TGroupBox::TGroupBox(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetColor(clBtnFace);
    SetBounds(0, 0, 185, 105);
}

TRect TGroupBox::AdjustedClientRect() const
{
    // Below the caption line and inside the etched frame, as the class library lays it out.
    TRect r = ClientRect();
    // Text is measured with the canvas font, so the control's font goes onto the canvas first;
    // otherwise the inset would follow whatever font was last used there.
    Canvas()->Font()->Assign(Font());
    r.top += Canvas()->TextHeight(u"0");
    r.left += 2;
    r.top += 2;
    r.right -= 2;
    r.bottom -= 2;
    return r;
}

void TGroupBox::Paint()
{
    TCanvas* c = Canvas();
    int h = c->TextHeight(u"0");
    // The frame's top runs behind the middle of the caption: with a text height of 13 it starts at
    // 13 / 2 - 1 = 5. The two rectangles, one pixel apart, make the etched line.
    TRect frame(0, h / 2 - 1, Width(), Height());
    c->Brush()->SetStyle(bsClear);
    c->Pen()->SetColor(clBtnHighlight);
    c->Rectangle(frame.left + 1, frame.top + 1, frame.right, frame.bottom);
    c->Pen()->SetColor(clBtnShadow);
    c->Rectangle(frame.left, frame.top, frame.right - 1, frame.bottom - 1);
    UnicodeString text = Caption();
    if (text.IsEmpty()) {
        return;
    }
    TRect calc(0, 0, 0, 0);
    c->TextRect(calc, text, TTextFormat{tfCalcRect, tfSingleLine});
    // A measured width of 40 gives a gap from 8 to 50, filled after the frame to hide its line;
    // the text then starts at 9.
    TRect r(8, 0, 8 + calc.Width() + 2, h);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    c->Brush()->SetStyle(bsClear);
    if (!Enabled()) {
        c->Font()->SetColor(clGrayText);
    }
    r.left += 1;
    c->TextRect(r, text, TTextFormat{tfSingleLine});
}

// ---------------------------------------------------------------------------------------------

struct RadioButtonAccess
{
    static void Toggled(TRadioButton* b, bool on) { b->Toggled(on); }
};

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner, MakeWidget<QRadioButton>(this))
{
    auto* button = static_cast<QRadioButton*>(widget_);
    // Exclusion is this control's: Qt's own would uncheck buttons silently, without their events.
    button->setAutoExclusive(false);
    QObject::connect(button, &QRadioButton::toggled, button,
                     [this](bool on) { GuardEvent([&] { RadioButtonAccess::Toggled(this, on); }); });
    SetTabStop(true);
    SetBounds(0, 0, 113, 17);
}

void TRadioButton::Toggled(bool on)
{
    // Qt also emits toggled for the setChecked calls made in this class; updating_ keeps those
    // from being taken for clicks.
    if (updating_) {
        return;
    }
    if (!on) {
        // A checked radio button cannot be unchecked by clicking it.
        updating_ = true;
        static_cast<QRadioButton*>(widget_)->setChecked(checked_);
        updating_ = false;
        return;
    }
    SetChecked(true);
}

void TRadioButton::SetChecked(bool Value)
{
    if (Value == checked_) {
        return;
    }
    checked_ = Value;
    updating_ = true;
    static_cast<QRadioButton*>(widget_)->setChecked(Value);
    updating_ = false;
    // Unchecking ends here, so the calls on siblings below do not recurse further, and Click runs
    // for the newly checked button alone.
    if (!Value) {
        return;
    }
    if (TWinControl* parent = Parent()) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            auto* sibling = dynamic_cast<TRadioButton*>(parent->Controls(i));
            if (sibling && sibling != this) {
                sibling->SetChecked(false);
            }
        }
    }
    // Click comes last, once the siblings are cleared, so its handlers find the group settled.
    Click();
}

void TRadioButton::SetAlignment(TAlignment Value)
{
    alignment_ = Value;
    // taLeftJustify puts the caption left of the mark, which Qt does by mirroring the layout.
    widget_->setLayoutDirection(Value == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

void TRadioButton::TextChanged()
{
    static_cast<QRadioButton*>(widget_)->setText(QString::fromUtf16(Text().c_str(), Text().Length()));
}
