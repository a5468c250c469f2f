// The up-down control: two arrow buttons that step a number, optionally shown in an associate.

#include "platform/vcl/ComCtrls.h"

#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"

#include <algorithm>

namespace {

UnicodeString FormatPosition(int value, bool thousands)
{
    UnicodeString digits =
        IntToStr(value < 0 ? -static_cast<long long>(value) : static_cast<long long>(value));
    std::u16string s = digits.Std();
    if (thousands) {
        for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) {
            s.insert(static_cast<size_t>(i), 1, u',');
        }
    }
    if (value < 0) {
        s.insert(s.begin(), u'-');
    }
    return UnicodeString(std::move(s));
}

} // namespace

TUpDown::TUpDown(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetColor(clBtnFace);
    SetBounds(0, 0, 17, 25);
}

void TUpDown::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == associate_) {
        associate_ = nullptr;
    }
}

void TUpDown::SetAssociate(TWinControl* Value)
{
    if (Value == associate_) {
        return;
    }
    if (associate_) {
        associate_->RemoveFreeNotification(this);
    }
    associate_ = Value;
    if (associate_) {
        associate_->FreeNotification(this);
        PlaceBesideAssociate();
        UpdateAssociate();
    }
}

void TUpDown::SetAlignButton(TUDAlignButton Value)
{
    alignButton_ = Value;
}

void TUpDown::PlaceBesideAssociate()
{
    TWinControl* a = associate_;
    if (!a || a->Parent() != Parent()) {
        return;
    }
    int w = Width();
    if (alignButton_ == udRight) {
        a->SetWidth(std::max(0, a->Width() - w));
        SetBounds(a->Left() + a->Width(), a->Top(), w, a->Height());
    } else {
        int left = a->Left();
        a->SetBounds(left + w, a->Top(), std::max(0, a->Width() - w), a->Height());
        SetBounds(left, a->Top(), w, a->Height());
    }
}

void TUpDown::UpdateAssociate()
{
    if (associate_) {
        associate_->SetText(FormatPosition(position_, thousands_));
    }
}

void TUpDown::SetOrientation(TUDOrientation Value)
{
    orientation_ = Value;
    Invalidate();
}

void TUpDown::SetMin(int Value)
{
    min_ = Value;
    SetPosition(position_);
}

void TUpDown::SetMax(int Value)
{
    max_ = Value;
    SetPosition(position_);
}

void TUpDown::SetPosition(int Value)
{
    position_ = std::clamp(Value, Low(), High());
    UpdateAssociate();
}

void TUpDown::SetThousands(bool Value)
{
    thousands_ = Value;
    UpdateAssociate();
}

void TUpDown::Press(TUDBtnType Button)
{
    int current = position_;
    // A number typed into the associate is where the step starts from.
    if (associate_) {
        std::u16string typed;
        const UnicodeString text = associate_->Text();
        for (char16_t ch : text.Std()) {
            if (ch != u',') {
                typed += ch;
            }
        }
        int value = 0;
        if (TryStrToInt(UnicodeString(typed), value)) {
            current = std::clamp(value, Low(), High());
        }
    }
    // Next goes towards Max, also when Max is below Min.
    long long step = static_cast<long long>(increment_) * (max_ >= min_ ? 1 : -1);
    long long next = current + (Button == btNext ? step : -step);
    if (next > High()) {
        next = wrap_ ? Low() : High();
    } else if (next < Low()) {
        next = wrap_ ? High() : Low();
    }
    if (next != current) {
        bool allow = true;
        if (OnChanging) {
            OnChanging(this, allow);
        }
        position_ = allow ? static_cast<int>(next) : current;
    } else {
        position_ = current;
    }
    UpdateAssociate();
    if (OnClick) {
        OnClick(this, Button);
    }
}

void TUpDown::Paint()
{
    TCanvas* c = Canvas();
    const bool vert = orientation_ == udVertical;
    TRect first = vert ? TRect(0, 0, Width(), Height() / 2) : TRect(0, 0, Width() / 2, Height());
    TRect second =
        vert ? TRect(0, Height() / 2, Width(), Height()) : TRect(Width() / 2, 0, Width(), Height());
    auto button = [&](const TRect& r, bool down, bool towardsStart) {
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(clBtnFace);
        c->FillRect(r);
        c->Pen()->SetColor(down ? clBtnShadow : clBtnHighlight);
        c->MoveTo(r.left, r.bottom - 1);
        c->LineTo(r.left, r.top);
        c->LineTo(r.right - 1, r.top);
        c->Pen()->SetColor(down ? clBtnHighlight : cl3DDkShadow);
        c->LineTo(r.right - 1, r.bottom - 1);
        c->LineTo(r.left, r.bottom - 1);
        int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        TPoint p[3];
        if (vert) {
            int d = towardsStart ? -1 : 1;
            p[0] = TPoint(cx - 3, cy - d);
            p[1] = TPoint(cx + 3, cy - d);
            p[2] = TPoint(cx, cy + 2 * d);
        } else {
            int d = towardsStart ? -1 : 1;
            p[0] = TPoint(cx - d, cy - 3);
            p[1] = TPoint(cx - d, cy + 3);
            p[2] = TPoint(cx + 2 * d, cy);
        }
        c->Brush()->SetColor(Enabled() ? clBtnText : clGrayText);
        c->Pen()->SetColor(Enabled() ? clBtnText : clGrayText);
        c->Polygon(p, 2);
    };
    // Vertical: the upper button is "next"; horizontal: the right one.
    button(first, vert ? pressed_ == btNext : pressed_ == btPrev, true);
    button(second, vert ? pressed_ == btPrev : pressed_ == btNext, false);
}

void TUpDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) {
        return;
    }
    bool firstHalf = orientation_ == udVertical ? Y < Height() / 2 : X < Width() / 2;
    TUDBtnType b = orientation_ == udVertical ? (firstHalf ? btNext : btPrev) : (firstHalf ? btPrev : btNext);
    pressed_ = b;
    Invalidate();
    Press(b);
}

void TUpDown::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    pressed_ = -1;
    Invalidate();
}

bool TUpDown::WantsKey(WORD Key) const
{
    return arrowKeys_ && (Key == VK_UP || Key == VK_DOWN);
}

void TUpDown::KeyDown(WORD& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    if (!arrowKeys_) {
        return;
    }
    if (Key == VK_UP || Key == VK_RIGHT) {
        Press(btNext);
        Key = 0;
    } else if (Key == VK_DOWN || Key == VK_LEFT) {
        Press(btPrev);
        Key = 0;
    }
}
