// A control's popup menu and action, and the keys that are shortcuts of menus and actions.

#include "platform/vcl/Controls.h"

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/WinUser.h"

void TControl::SetPopupMenu(TPopupMenu* Value)
{
    if (Value == popupMenu_) {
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

TBasicAction* TControl::Action() const
{
    return actionLink_ ? actionLink_->Action() : nullptr;
}

void TControl::SetAction(TBasicAction* Value)
{
    if (!Value) {
        actionLink_.reset();
        return;
    }
    if (!actionLink_) {
        actionLink_ = std::make_unique<TControlActionLink>(this);
    }
    actionLink_->SetAction(Value);
}

void TControl::DoContextPopup(TPoint MousePos, bool& Handled)
{
    if (OnContextPopup) {
        OnContextPopup(this, MousePos, Handled);
    }
}

void TControl::WMContextMenu(TMessage& Message)
{
    int x = GET_X_LPARAM(Message.LParam);
    int y = GET_Y_LPARAM(Message.LParam);
    // (-1, -1) is the keyboard's context menu: it opens at the control's top left.
    bool fromKeyboard = x == -1 && y == -1;
    TPoint screen = fromKeyboard ? ClientToScreen(TPoint(0, 0)) : TPoint(x, y);
    TPoint client = fromKeyboard ? TPoint(-1, -1) : ScreenToClient(screen);
    bool handled = false;
    DoContextPopup(client, handled);
    if (handled) {
        Message.Result = 1;
        return;
    }
    if (popupMenu_ && popupMenu_->AutoPopup()) {
        popupMenu_->SetPopupComponent(this);
        popupMenu_->Popup(screen.x, screen.y);
        Message.Result = 1;
        return;
    }
    // Without a menu of its own the parent may have one, as DefWindowProc passes it on.
    if (parent_) {
        Message.Result = parent_->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
    }
}

bool TWinControl::IsMenuKey(TMessage& Message)
{
    for (TControl* control = this; control; control = control->Parent()) {
        if (TPopupMenu* menu = control->PopupMenu(); menu && menu->IsShortCut(Message)) {
            return true;
        }
    }
    TCustomForm* form = GetParentForm(this);
    if (!form) {
        return false;
    }
    TWMKey key{Message.Msg, static_cast<WORD>(Message.WParam), 0, static_cast<LONG>(Message.LParam), 0};
    return form->IsShortCut(key);
}
