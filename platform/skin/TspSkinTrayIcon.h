#pragma once

// The skin pack's tray icon: an icon in the desktop's tray with a hint, a popup menu on the right
// button, click and double-click events, icon cycling through an image list at an animation
// interval, and hiding the main form to the tray and showing it again.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Menus.h"

#include <memory>

class PLATFORM_API TspSkinTrayIcon : public TComponent
{
public:
    explicit TspSkinTrayIcon(TComponent* AOwner);
    ~TspSkinTrayIcon() override;

    // The picture shown while no image list is set.
    TIcon* Icon() const { return icon_.get(); }
    void SetIcon(TIcon* Value);
    // The pictures the icon shows (IconIndex) and cycles through while Animated.
    TCustomImageList* Icons() const { return icons_; }
    void SetIcons(TCustomImageList* Value);
    int IconIndex() const { return iconIndex_; }
    void SetIconIndex(int Value);
    // Cycling: the next picture of Icons every AnimateInterval milliseconds; stopping it shows the
    // first picture again.
    bool Animated() const { return animated_; }
    void SetAnimated(bool Value);
    int AnimateInterval() const { return animateInterval_; }
    void SetAnimateInterval(int Value);
    UnicodeString Hint() const { return hint_; }
    void SetHint(const UnicodeString& Value);
    // Opened at the pointer by a right click on the icon; null detaches it.
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* Value);
    // Whether the icon is wanted in the tray (true from the start). When no tray runs, the icon
    // is not shown: InTray() is false and TrayError() gives Shell_NotifyIcon's error; a tray
    // that starts later gets the icon ("TaskbarCreated").
    bool IconVisible() const { return iconVisible_; }
    void SetIconVisible(bool Value);
    bool InTray() const { return inTray_; }
    DWORD TrayError() const { return trayError_; }

    // The application's main form leaves the screen (the icon stays in the tray) or comes back,
    // restored and in front.
    void HideMainForm();
    void ShowMainForm();

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void TrayMessage(TMessage& Message);
    void UpdateTray(UINT Flags);
    HICON MakeIcon();
    void NextIcon(TObject* Sender);

    std::unique_ptr<TIcon> icon_;
    TCustomImageList* icons_ = nullptr;
    int iconIndex_ = 0;
    bool animated_ = false;
    int animateInterval_ = 50;
    UnicodeString hint_;
    TPopupMenu* popupMenu_ = nullptr;
    bool iconVisible_ = true;
    bool inTray_ = false;
    DWORD trayError_ = 0;
    bool afterDoubleClick_ = false;
    HWND window_ = nullptr;
    HICON shown_ = nullptr;
    TTimer* timer_ = nullptr;
};
