/*
 * Keeps one tray icon in step with the component's fields. The setters for picture, hint and
 * visibility store their value and call UpdateTray, which adds, changes or removes the icon
 * according to iconVisible_ and inTray_. The shell reports mouse actions to a window allocated in
 * the constructor, and TrayMessage turns them into events and the popup menu. While Animated, a
 * timer advances iconIndex_ and updates the icon the same way.
 */
#include "platform/skin/TspSkinTrayIcon.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include <QCursor>

namespace {

// The callback message of the icon on its own window.
constexpr UINT kTrayMessage = WM_USER + 0x0E1;
// The shell knows the icon by its window and this number together, so adding, changing and
// deleting must pass the same pair.
constexpr UINT kTrayId = 1;

} // namespace

TspSkinTrayIcon::TspSkinTrayIcon(TComponent* AOwner) : TComponent(AOwner), icon_(new TIcon)
{
    window_ = AllocateHWnd([this](TMessage& Message) { TrayMessage(Message); });
    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    timer_->SetInterval(static_cast<unsigned>(animateInterval_));
    timer_->SetOnTimer([this](TObject* Sender) { NextIcon(Sender); });
    // Comes last because it passes window_ to the shell, and the icon is wanted from the start.
    UpdateTray(NIF_MESSAGE | NIF_ICON | NIF_TIP);
}

TspSkinTrayIcon::~TspSkinTrayIcon()
{
    // The icon leaves the tray before its picture and the window that receives its messages are
    // destroyed.
    if (inTray_) {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = window_;
        data.uID = kTrayId;
        Shell_NotifyIconW(NIM_DELETE, &data);
    }
    if (shown_) {
        DestroyIcon(shown_);
    }
    DeallocateHWnd(window_);
}

void TspSkinTrayIcon::SetIcon(TIcon* Value)
{
    icon_->Assign(Value);
    UpdateTray(NIF_ICON);
}

void TspSkinTrayIcon::SetIcons(TCustomImageList* Value)
{
    if (icons_) {
        icons_->RemoveFreeNotification(this);
    }
    icons_ = Value;
    if (icons_) {
        // The free notification lets Notification clear the pointer when the list is destroyed
        // before this component.
        icons_->FreeNotification(this);
    }
    UpdateTray(NIF_ICON);
}

void TspSkinTrayIcon::SetIconIndex(int Value)
{
    iconIndex_ = Value;
    UpdateTray(NIF_ICON);
}

void TspSkinTrayIcon::SetAnimated(bool Value)
{
    animated_ = Value;
    timer_->SetEnabled(Value);
    if (!Value) {
        SetIconIndex(0);
    }
}

void TspSkinTrayIcon::SetAnimateInterval(int Value)
{
    // The floor of 1 also keeps a negative interval from becoming a huge one in the cast to
    // unsigned.
    animateInterval_ = Value > 0 ? Value : 1;
    timer_->SetInterval(static_cast<unsigned>(animateInterval_));
}

void TspSkinTrayIcon::SetHint(const UnicodeString& Value)
{
    hint_ = Value;
    UpdateTray(NIF_TIP);
}

void TspSkinTrayIcon::SetPopupMenu(TPopupMenu* Value)
{
    if (popupMenu_) {
        popupMenu_->RemoveFreeNotification(this);
    }
    popupMenu_ = Value;
    if (popupMenu_) {
        popupMenu_->FreeNotification(this);
    }
}

void TspSkinTrayIcon::SetIconVisible(bool Value)
{
    iconVisible_ = Value;
    UpdateTray(NIF_MESSAGE | NIF_ICON | NIF_TIP);
}

void TspSkinTrayIcon::HideMainForm()
{
    if (TCustomForm* form = Application->MainForm()) {
        form->Hide();
    }
}

void TspSkinTrayIcon::ShowMainForm()
{
    TCustomForm* form = Application->MainForm();
    if (!form) {
        return;
    }
    form->Show();
    HWND handle = form->Handle();
    if (IsIconic(handle)) {
        ShowWindow(handle, SW_RESTORE);
    }
    SetForegroundWindow(handle);
}

void TspSkinTrayIcon::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == icons_) {
        // Cleared before the update, so MakeIcon falls back to icon_ instead of reading a list
        // that is going away.
        icons_ = nullptr;
        UpdateTray(NIF_ICON);
    }
    if (AComponent == popupMenu_) {
        popupMenu_ = nullptr;
    }
}

// Returns a new handle that UpdateTray keeps in shown_ and has to destroy, or null when there is
// no picture.
HICON TspSkinTrayIcon::MakeIcon()
{
    std::unique_ptr<TBitmap> picture;
    if (icons_ && icons_->Count() > 0) {
        picture = std::make_unique<TBitmap>();
        // An index outside the list shows the first picture: with 4 pictures both -1 and 7 give 0,
        // while iconIndex_ keeps its value.
        int index = iconIndex_ >= 0 && iconIndex_ < icons_->Count() ? iconIndex_ : 0;
        if (!icons_->GetBitmap(index, picture.get())) {
            picture.reset();
        }
    } else if (!icon_->Empty()) {
        picture.reset(icon_->ToBitmap());
    }
    if (!picture) {
        return nullptr;
    }
    ICONINFO info{TRUE, 0, 0, nullptr, picture->Handle()};
    return CreateIconIndirect(&info);
}

void TspSkinTrayIcon::UpdateTray(UINT Flags)
{
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kTrayId;
    // Hiding leaves the handle in shown_; the next add replaces and destroys it, or the destructor
    // does.
    if (!iconVisible_) {
        if (inTray_) {
            Shell_NotifyIconW(NIM_DELETE, &data);
            inTray_ = false;
        }
        return;
    }
    HICON old = shown_;
    // Flags only decides whether the picture is made anew; message, icon and tip are all sent
    // below in either case. A changed hint thus reuses the handle already shown.
    if (Flags & NIF_ICON || !inTray_) {
        shown_ = MakeIcon();
    }
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kTrayMessage;
    data.hIcon = shown_;
    std::u16string tip(hint_.c_str());
    // A hint too long for the field loses its tail. One place stays free for the terminating zero,
    // which data{} has already put there.
    tip.resize(std::min<size_t>(tip.size(), std::size(data.szTip) - 1));
    std::copy(tip.begin(), tip.end(), data.szTip);
    if (!inTray_) {
        // After a failed add inTray_ stays false, so the next update tries to add the icon again.
        inTray_ = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
        trayError_ = inTray_ ? 0 : GetLastError();
    } else {
        Shell_NotifyIconW(NIM_MODIFY, &data);
    }
    // The old handle goes only after the shell has been given the new one, and not at all when it
    // was reused.
    if (old && old != shown_) {
        DestroyIcon(old);
    }
}

void TspSkinTrayIcon::NextIcon(TObject*)
{
    if (!animated_ || !icons_ || icons_->Count() == 0) {
        return;
    }
    iconIndex_ = (iconIndex_ + 1) % icons_->Count();
    UpdateTray(NIF_ICON);
}

void TspSkinTrayIcon::TrayMessage(TMessage& Message)
{
    // A tray started after the icon was wanted, or again: the icon goes (back) into it.
    static const UINT taskbarCreated = RegisterWindowMessageW(u"TaskbarCreated");
    if (Message.Msg == taskbarCreated) {
        if (iconVisible_ && !inTray_) {
            UpdateTray(NIF_MESSAGE | NIF_ICON | NIF_TIP);
        }
        return;
    }
    if (Message.Msg != kTrayMessage) {
        Message.Result = DefWindowProc(window_, Message.Msg, Message.WParam, Message.LParam);
        return;
    }
    QPoint at = QCursor::pos();
    TShiftState shift;
    switch (static_cast<UINT>(Message.LParam)) {
    case WM_LBUTTONDOWN:
        if (OnMouseDown) {
            OnMouseDown(this, mbLeft, shift, at.x(), at.y());
        }
        break;
    case WM_LBUTTONDBLCLK:
        // A double click arrives as press, release, double click, release. The first release
        // raises OnClick, then OnDblClick follows, and this flag keeps the second release from
        // raising OnClick again.
        afterDoubleClick_ = true;
        if (OnDblClick) {
            OnDblClick(this);
        }
        break;
    case WM_LBUTTONUP:
        if (OnMouseUp) {
            OnMouseUp(this, mbLeft, shift, at.x(), at.y());
        }
        // The release that ends a double click is no click of its own.
        if (!afterDoubleClick_ && OnClick) {
            OnClick(this);
        }
        afterDoubleClick_ = false;
        break;
    case WM_RBUTTONDOWN:
        if (OnMouseDown) {
            OnMouseDown(this, mbRight, shift, at.x(), at.y());
        }
        break;
    case WM_RBUTTONUP:
        if (OnMouseUp) {
            OnMouseUp(this, mbRight, shift, at.x(), at.y());
        }
        if (popupMenu_) {
            // The menu's form comes to the front first, so the menu closes when the user clicks
            // elsewhere.
            if (TCustomForm* form = Application->MainForm(); form && form->Visible()) {
                SetForegroundWindow(form->Handle());
            }
            popupMenu_->Popup(at.x(), at.y());
        }
        break;
    default:
        break;
    }
}
