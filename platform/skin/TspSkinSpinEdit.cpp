#include "platform/skin/TspSkinSpinEdit.h"

#include "platform/skin/SkinProperties.h"
#include "platform/vcl/WinUser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kButtonsWidth = 15;

} // namespace

TspSkinSpinEdit::TspSkinSpinEdit(TComponent* AOwner) : TspSkinControl(AOwner, u"spinedit")
{
    Platform::PublishSkinProperties();
    edit_ = new TspSkinEdit(this);
    edit_->SetParent(this);
    edit_->SetUseSkinSize(false); // the spin edit sizes it
    buttons_ = new TspSkinUpDown(this);
    buttons_->SetParent(this);
    buttons_->SetMin(-1);
    buttons_->SetMax(1);
    // The up-down only reports the direction; the spin edit keeps the value.
    buttons_->OnClick = [this](TObject*, TUDBtnType Button) {
        buttons_->SetPosition(0);
        const TNotifyEvent& pressed = Button == btNext ? OnUpButtonClick : OnDownButtonClick;
        if (pressed) {
            pressed(this);
        }
        Step(Button == btNext ? 1 : -1);
    };
    edit_->OnEnter = [this](TObject*) {
        if (OnEditEnter) {
            OnEditEnter(this);
        }
    };
    edit_->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) {
        if (OnEditKeyDown) {
            OnEditKeyDown(this, Key, Shift);
        }
        if (Key == VK_UP || Key == VK_DOWN) {
            TakeText();
            Step(Key == VK_UP ? 1 : -1);
            Key = 0;
        } else if (Key == VK_RETURN) {
            TakeText();
        }
    };
    edit_->OnExit = [this](TObject*) {
        TakeText();
        if (OnEditExit) {
            OnEditExit(this);
        }
    };
    edit_->OnMouseWheel = [this](TObject*, TShiftState, int WheelDelta, TPoint, bool& Handled) {
        TakeText();
        Step(WheelDelta > 0 ? 1 : -1);
        Handled = true;
    };
    SetBounds(0, 0, 121, 22);
    ShowValue();
}

TspSkinSpinEdit::~TspSkinSpinEdit() = default;

void TspSkinSpinEdit::SetSkinData(TspSkinData* Value)
{
    edit_->SetSkinData(Value);
    buttons_->SetSkinData(Value);
    TspSkinControl::SetSkinData(Value);
}

void TspSkinSpinEdit::ChangeSkinData()
{
    TspSkinControl::ChangeSkinData();
    PlaceChildren();
}

double TspSkinSpinEdit::Clamp(double Value) const
{
    if (minValue_ == 0 && maxValue_ == 0) {
        return Value;
    }
    return std::clamp(Value, minValue_, maxValue_);
}

void TspSkinSpinEdit::SetValue(double Value)
{
    if (!std::isfinite(Value)) {
        ShowValue();
        return;
    }
    Value = Clamp(Value);
    const bool changed = Value != value_;
    value_ = Value;
    ShowValue();
    if (changed && OnChange) {
        OnChange(this);
    }
}

void TspSkinSpinEdit::SetMinValue(double Value)
{
    minValue_ = Value;
    maxValue_ = std::max(maxValue_, minValue_);
    SetValue(value_);
}

void TspSkinSpinEdit::SetMaxValue(double Value)
{
    maxValue_ = Value;
    minValue_ = std::min(minValue_, maxValue_);
    SetValue(value_);
}

void TspSkinSpinEdit::SetDecimal(int Value)
{
    decimal_ = std::clamp(Value, 0, 15);
    ShowValue();
}

void TspSkinSpinEdit::Step(int Count)
{
    SetValue(value_ + increment_ * Count);
}

void TspSkinSpinEdit::TakeText()
{
    std::string text;
    for (char16_t c : std::u16string(edit_->Text().c_str(), edit_->Text().Length())) {
        text += c < 128 ? static_cast<char>(c) : '?';
    }
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (text.empty() || end == text.c_str() || *end != '\0') {
        ShowValue();
        return;
    }
    SetValue(parsed);
}

void TspSkinSpinEdit::ShowValue()
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimal_, value_);
    const std::u16string wide(buffer, buffer + std::char_traits<char>::length(buffer));
    const UnicodeString text(wide.c_str(), static_cast<int>(wide.size()));
    if (edit_->Text() != text) {
        edit_->SetText(text);
    }
}

void TspSkinSpinEdit::PlaceChildren()
{
    const int w = Width(), h = Height();
    const int bw = std::min(kButtonsWidth, w);
    edit_->SetBounds(0, 0, w - bw, h);
    buttons_->SetBounds(w - bw, 0, bw, h);
}

void TspSkinSpinEdit::BoundsChanged(bool SizeChanged)
{
    TspSkinControl::BoundsChanged(SizeChanged);
    if (SizeChanged && edit_ && buttons_) {
        PlaceChildren();
    }
}

void TspSkinSpinEdit::Paint()
{
    // The edit and the up-down cover the whole control.
}
