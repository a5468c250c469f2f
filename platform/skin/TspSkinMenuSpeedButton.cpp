#include "platform/skin/TspSkinMenuSpeedButton.h"

#include "platform/skin/SkinProperties.h"
#include "platform/skin/TspSkinPopupMenu.h"

#include <algorithm>

namespace {

constexpr int kArrowWidth = 14;

} // namespace

TspSkinMenuSpeedButton::TspSkinMenuSpeedButton(TComponent* AOwner) : TspSkinSpeedButton(AOwner)
{
    Platform::PublishSkinProperties();
}

TspSkinMenuSpeedButton::~TspSkinMenuSpeedButton()
{
    if (popupMenu_) {
        popupMenu_->RemoveFreeNotification(this);
    }
}

void TspSkinMenuSpeedButton::SetSkinPopupMenu(TspSkinPopupMenu* Value)
{
    if (popupMenu_ == Value) {
        return;
    }
    if (popupMenu_) {
        popupMenu_->RemoveFreeNotification(this);
    }
    popupMenu_ = Value;
    if (popupMenu_) {
        popupMenu_->FreeNotification(this);
    }
}

void TspSkinMenuSpeedButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TspSkinSpeedButton::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == popupMenu_) {
        popupMenu_ = nullptr;
    }
}

void TspSkinMenuSpeedButton::SetTrackButtonMode(bool Value)
{
    trackButtonMode_ = Value;
    Invalidate();
}

TRect TspSkinMenuSpeedButton::ArrowRect() const
{
    const int w = Width(), h = Height();
    return TRect(std::max(0, w - kArrowWidth), 0, w, h);
}

void TspSkinMenuSpeedButton::ShowMenu()
{
    if (!popupMenu_) {
        return;
    }
    const TPoint at = ClientToScreen(TPoint(0, Height()));
    popupMenu_->SetPopupComponent(this);
    popupMenu_->Popup(at.x, at.y);
}

void TspSkinMenuSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const TRect arrow = ArrowRect();
    const bool onArrow = X >= arrow.left && X < arrow.right && Y >= arrow.top && Y < arrow.bottom;
    menuPress_ = false;
    if (Button == mbLeft && Enabled() && popupMenu_ && (!trackButtonMode_ || onArrow)) {
        // The menu takes the press; the button shows no click of its own.
        menuPress_ = true;
        ShowMenu();
        return;
    }
    TspSkinSpeedButton::MouseDown(Button, Shift, X, Y);
}

void TspSkinMenuSpeedButton::Click()
{
    if (menuPress_) {
        menuPress_ = false;
        return;
    }
    TspSkinSpeedButton::Click();
}

void TspSkinMenuSpeedButton::Paint()
{
    TspSkinSpeedButton::Paint();
    const TspSkinColors colors = SkinColors();
    TCanvas* c = Canvas();
    const TRect arrow = ArrowRect();
    const TColor color = Enabled() ? colors.cBtnText : colors.cGrayText;
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(color);
    c->Pen()->SetColor(color);
    const int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2;
    TPoint points[3] = {TPoint(cx - 3, cy - 1), TPoint(cx + 3, cy - 1), TPoint(cx, cy + 2)};
    c->Polygon(points, 2);
    if (trackButtonMode_) {
        c->Pen()->SetColor(colors.cBtnShadow);
        c->MoveTo(arrow.left, arrow.top + 3);
        c->LineTo(arrow.left, arrow.bottom - 3);
    }
}
