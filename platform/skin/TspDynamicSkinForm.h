#pragma once

// The form skinner: one per skinned form, owned by the form. It gives the form the skin's window
// and text colours and keeps the frame options of the form description.
//
// When the container's SkinnableForm is on and a skin is loaded, it draws the window's frame
// itself: the window manager's frame goes (a frameless window), a title bar painted from the
// skin's "form" entry (or in the skin's colours without one) takes the window's top rows, with
// the system menu button at its left and the caption buttons at its right ("closebutton",
// "maxbutton", "minbutton" and the user button "traybutton"). Dragging the title bar moves the
// window, double-clicking it maximises or restores, and with Sizeable the window's edges resize
// it. With SupportNCArea the title bar lies outside the client area (the controls start below it
// and the window grows by it, so the designed client size holds); without it the bar lies over
// the client's top rows. Without the skinned frame the window manager frames the window.
//
// WindowState is the skinner's own: maximising records the normal bounds in RestoreRect (and
// fills the screen's work area with a skinned frame), restoring returns to RestoreRect, and
// restoring a minimised window returns it to the state it had before.
//
// Events: OnMouseUpEvent after a click on a caption button (with the button's IDName; the user
// button "traybutton" has no action of its own), OnSkinMenuOpen before the system menu opens
// (SkinMenu's items may be changed there), and OnShortCut for every key pressed in the form
// before the focused control sees it (Handled stops the key).

#include "platform/skin/TspSkinData.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Export.h"

#include <functional>
#include <memory>

class TspSkinPopupMenu;
class QWidget;

// IDName: the caption button's id ("closebutton", "maxbutton", "minbutton", "traybutton",
// "menubutton"); X, Y: where the button was released, in the window's coordinates.
using TspMouseUpEvent =
    std::function<void(const UnicodeString& IDName, int X, int Y, TObject* ObjectPtr, TMouseButton Button)>;

class PLATFORM_API TspDynamicSkinForm : public TComponent
{
public:
    explicit TspDynamicSkinForm(TComponent* AOwner);
    ~TspDynamicSkinForm() override;

    TspSkinData* SkinData() const { return skinData_; }
    void SetSkinData(TspSkinData* Value);
    // Applies the skin's colours and frame to the form again (after the skin changed).
    void UpdateSkin();
    // Whether the container asks for skinned title bars and borders.
    bool SkinnedFrame() const { return skinData_ && skinData_->SkinnableForm() && !skinData_->Empty(); }
    // Whether the skinned frame is on the window now (a top-level form with SkinnedFrame).
    bool FrameShown() const;

    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState Value);
    // The bounds (left, top, right, bottom) the window returns to from the maximised state.
    TRect RestoreRect() const { return restoreRect_; }
    void SetRestoreRect(const TRect& Value) { restoreRect_ = Value; }

    bool SupportNCArea() const { return supportNCArea_; }
    void SetSupportNCArea(bool Value);
    bool ShowTrayButton() const { return showTrayButton_; }
    void SetShowTrayButton(bool Value);

    // The title bar's height (0 without the skinned frame) and where a caption button lies in
    // the window's coordinates (empty when it is not shown).
    int CaptionHeight() const;
    TRect CaptionButtonRect(const UnicodeString& IDName) const;

    // The system menu: rebuilt from the frame options (restore, minimise, maximise, minimise to
    // tray, close) each time it opens, with the container's interface texts.
    TspSkinPopupMenu* SkinMenu() const { return skinMenu_; }
    // Opens the system menu at a screen point and returns once it closed.
    void PopupSystemMenu(int X, int Y);

    // The frame options: the caption buttons at all, the system menu (its button and the menu),
    // resizing by the edges (and maximising), the minimise and maximise buttons.
    bool ShowCaptionButtons = true;
    bool ShowSystemMenu = true;
    bool Sizeable = true;
    bool MinimizeButton = true;
    bool MaximizeButton = true;

    TspMouseUpEvent OnMouseUpEvent;
    TNotifyEvent OnSkinMenuOpen;
    TShortCutEvent OnShortCut;

    // For the title bar and the frame's event filter.
    struct Frame;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class SkinCaptionWidget;
    TCustomForm* Form() const;
    void ApplyFrame();
    void BuildSkinMenu();
    void CaptionButtonUp(const UnicodeString& IDName, int X, int Y, TMouseButton Button);

    TspSkinData* skinData_ = nullptr;
    TWindowState windowState_ = wsNormal;
    TWindowState stateBeforeMinimize_ = wsNormal;
    TRect restoreRect_;
    bool supportNCArea_ = true;
    bool showTrayButton_ = false;
    TspSkinPopupMenu* skinMenu_ = nullptr;
    std::unique_ptr<Frame> frame_;
};
