#include "widgets/controls/Jexdragfiles.h"

#include "platform/vcl/DropFiles.h"
#include "platform/vcl/Messages.h"

#include <memory>
#include <string>

namespace {

// The window property through which the replacement window procedure finds its component.
constexpr const char16_t* kOwnerProperty = u"ORBELLE_DRAGFILES_PTR";

} // namespace

// The message filter for lower-integrity senders is left closed: the drops this component serves
// come from the user's own programs, and no other process gets to send its windows messages.
TJEXDragFiles::TJEXDragFiles(TComponent* AOwner) : TComponent(AOwner) {}

TJEXDragFiles::~TJEXDragFiles()
{
    // A window procedure pointing into a freed component would crash the next message.
    Release();
}

void TJEXDragFiles::Release()
{
    if (!target_) {
        return;
    }
    if (targetWindow_) {
        DragAcceptFiles(targetWindow_, FALSE);
        if (oldProc_) {
            SetWindowLongPtrW(targetWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(oldProc_));
        }
        RemovePropW(targetWindow_, kOwnerProperty);
    }
    target_->RemoveFreeNotification(this);
    target_ = nullptr;
    targetWindow_ = nullptr;
    oldProc_ = nullptr;
}

void TJEXDragFiles::SetDADComponent(TWinControl* Value)
{
    if (Value == target_) {
        return;
    }
    Release();
    if (!Value) {
        return;
    }
    target_ = Value;
    target_->FreeNotification(this);
    targetWindow_ = target_->Handle();
    DragAcceptFiles(targetWindow_, TRUE);
    SetPropW(targetWindow_, kOwnerProperty, reinterpret_cast<HANDLE>(this));
    oldProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(targetWindow_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DADControlProc)));
}

void TJEXDragFiles::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == target_) {
        // The window goes with the control.
        target_ = nullptr;
        targetWindow_ = nullptr;
        oldProc_ = nullptr;
    }
}

LRESULT TJEXDragFiles::DADControlProc(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TJEXDragFiles*>(GetPropW(hWnd, kOwnerProperty));
    if (!self) {
        return 0;
    }
    if (Msg != WM_DROPFILES) {
        return CallWindowProcW(self->oldProc_, hWnd, Msg, wParam, lParam);
    }
    auto drop = reinterpret_cast<HDROP>(wParam);
    auto list = std::make_unique<TStringList>();
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFFu, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::u16string name(DragQueryFileW(drop, i, nullptr, 0), u'\0');
        DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size() + 1));
        list->Add(UnicodeString(name));
    }
    DragFinish(drop);
    if (self->OnDragFinish) {
        self->OnDragFinish(self, list.get());
    }
    return 0;
}
