// A form's main menu bar.

#include "platform/vcl/Forms.h"

#include "platform/vcl/Menus.h"
#include "platform/vcl/MenusQt.h"

#include <QMenuBar>
#include <QWidget>

#include <algorithm>

void TCustomForm::SetMenu(TMainMenu* Value)
{
    if (Value == menu_) {
        return;
    }
    if (menu_) {
        menu_->RemoveFreeNotification(this);
    }
    menu_ = Value;
    if (menu_) {
        menu_->FreeNotification(this);
    }
    ApplyMenuBar();
}

void TCustomForm::ApplyMenuBar()
{
    QMenuBar* bar = Platform::AttachMainMenu(menu_, Widget());
    int height = bar ? bar->sizeHint().height() : 0;
    if (height == menuBarHeight_) {
        return;
    }
    menuBarHeight_ = height;
    // The controls move below the bar (or back up), and aligned ones fill the smaller client.
    for (int i = 0; i < ControlCount(); ++i) {
        Controls(i)->ApplyWidgetGeometry();
    }
    Realign();
}

int TCustomForm::ClientHeight() const
{
    return std::max(0, TWinControl::ClientHeight() - nonClientTop_ - menuBarHeight_);
}

void TCustomForm::SetNonClientTop(int Value)
{
    Value = std::max(0, Value);
    if (Value == nonClientTop_) {
        return;
    }
    nonClientTop_ = Value;
    for (int i = 0; i < ControlCount(); ++i) {
        Controls(i)->ApplyWidgetGeometry();
    }
    Realign();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == static_cast<TComponent*>(menu_)) {
        // The bar goes while the menu is still whole; the client area gets its height back.
        menu_ = nullptr;
        ApplyMenuBar();
    }
}
