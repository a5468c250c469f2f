#pragma once

// Controls: TControl (a rectangle on its parent with events), TWinControl (a control with a
// window handle that holds other controls), TGraphicControl and TCustomControl (controls that
// paint themselves on Canvas).
//
// Each control wraps one QWidget. Geometry is the class library's: Left/Top/Width/Height in
// pixels relative to the parent's client area, kept by the control itself; Align, Anchors and
// Constraints are applied by this unit, not by Qt layouts, so designed pixel sizes hold. All
// calls belong on the user-interface thread.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/System.h"
#include "platform/vcl/Types.h"
#include "platform/vcl/UnicodeString.h"

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TWinControl;
class TCustomForm;
class TPopupMenu;
class TBasicAction;
class TControlActionLink;

namespace Platform {
struct ControlAccess;
struct DragAccess;
} // namespace Platform

// --- Drag and drop (DragDrop.h, DragDrop.cpp) ---
class TDragObject;
class TDragImageList;
enum TDragMode : uint8_t
{
    dmManual,
    dmAutomatic
};
enum TDragState : uint8_t
{
    dsDragEnter,
    dsDragLeave,
    dsDragMove
};
using TStartDragEvent = std::function<void(TObject* Sender, TDragObject*& DragObject)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
// --- end of drag and drop ---

enum TAlign : uint8_t
{
    alNone,
    alTop,
    alBottom,
    alLeft,
    alRight,
    alClient,
    alCustom
};
enum TAnchorKind : uint8_t
{
    akLeft,
    akTop,
    akRight,
    akBottom
};
using TAnchors = TSet<TAnchorKind>;
enum TMouseButton : uint8_t
{
    mbLeft,
    mbRight,
    mbMiddle
};
enum TAlignment : uint8_t
{
    taLeftJustify,
    taRightJustify,
    taCenter
};
enum TVerticalAlignment : uint8_t
{
    taAlignTop,
    taAlignBottom,
    taVerticalCenter
};
enum TTextLayout : uint8_t
{
    tlTop,
    tlCenter,
    tlBottom
};
enum TBevelCut : uint8_t
{
    bvNone,
    bvLowered,
    bvRaised,
    bvSpace
};
enum TFormBorderStyle : uint8_t
{
    bsNone,
    bsSingle,
    bsSizeable,
    bsDialog,
    bsToolWindow,
    bsSizeToolWin
};
using TBorderStyle = TFormBorderStyle; // bsNone or bsSingle for controls

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;
constexpr TModalResult mrHelp = 9;
constexpr TModalResult mrTryAgain = 10;
constexpr TModalResult mrContinue = 11;
constexpr TModalResult mrAll = 12;
constexpr TModalResult mrNoToAll = 13;
constexpr TModalResult mrYesToAll = 14;

using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSize = -22;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// What a control does with the mouse and how it paints (ControlStyle).
enum TControlStyleItem : uint8_t
{
    csAcceptsControls, // other controls may be placed on it
    csCaptureMouse,    // a press captures the mouse until the release
    csDesignInteractive,
    csClickEvents, // a release over the control after a press on it runs Click
    csFramed,
    csSetCaption,
    csOpaque,       // Paint covers the whole client area: no background is painted first
    csDoubleClicks, // a second press in the double-click time is a double click
    csFixedWidth,
    csFixedHeight,
    csNoDesignVisible,
    csReplicatable,
    csNoStdEvents,      // the mouse messages do not run OnMouseDown/OnMouseMove/OnMouseUp
    csDisplayDragImage, // a drag over the control shows the drag image
    csReflector,
    csActionClient,
    csMenuEvents,
    csNeedsBorderPaint,
    csParentBackground
};
using TControlStyle = TSet<TControlStyleItem>;
enum TControlStateItem : uint8_t
{
    csLButtonDown,
    csClicked, // the left button went down on the control; its release may be a click
    csPalette,
    csReadingState,
    csAlignmentNeeded,
    csFocusing,
    csCreating,
    csPaintCopy,
    csCustomPaint,
    csDestroyingHandle,
    csDocking
};
using TControlState = TSet<TControlStateItem>;

// What a windowed control's window is made with (CreateParams fills it, CreateWnd uses it).
struct TCreateParams
{
    const char16_t* Caption = nullptr;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    void* Param = nullptr;
    struct
    {
        UINT style = 0;
    } WindowClass;
    char16_t WinClassName[64] = {};
};

// The two scroll bars of a scrolling control and the scroll-bar control.
enum TScrollBarKind : uint8_t
{
    sbHorizontal,
    sbVertical
};

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char16_t& Key)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

// Size limits of a control; 0 means no limit.
class PLATFORM_API TSizeConstraints : public TPersistent
{
public:
    int MinWidth() const { return minWidth_; }
    int MaxWidth() const { return maxWidth_; }
    int MinHeight() const { return minHeight_; }
    int MaxHeight() const { return maxHeight_; }
    void SetMinWidth(int Value);
    void SetMaxWidth(int Value);
    void SetMinHeight(int Value);
    void SetMaxHeight(int Value);
    // Width and height within the limits (a maximum below the minimum gives way to it).
    void Apply(int& Width, int& Height) const;
    void Assign(TPersistent* Source) override;

    TNotifyEvent OnChange;

private:
    void Changed();
    int minWidth_ = 0, maxWidth_ = 0, minHeight_ = 0, maxHeight_ = 0;
};

class PLATFORM_API TControl : public TComponent
{
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // Geometry, relative to the parent's client area (a form's: to the screen).
    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetLeft(int Value) { SetBounds(Value, top_, width_, height_); }
    void SetTop(int Value) { SetBounds(left_, Value, width_, height_); }
    void SetWidth(int Value) { SetBounds(left_, top_, Value, height_); }
    void SetHeight(int Value) { SetBounds(left_, top_, width_, Value); }
    // Applies Constraints; a changed size realigns the children and then runs OnResize.
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return TRect(left_, top_, left_ + width_, top_ + height_); }
    void SetBoundsRect(const TRect& R) { SetBounds(R.left, R.top, R.Width(), R.Height()); }
    virtual int ClientWidth() const;
    virtual int ClientHeight() const;
    void SetClientWidth(int Value);
    void SetClientHeight(int Value);
    TRect ClientRect() const { return TRect(0, 0, ClientWidth(), ClientHeight()); }
    TPoint ClientToScreen(const TPoint& Point) const;
    TPoint ScreenToClient(const TPoint& Point) const;

    TAlign Align() const { return align_; }
    void SetAlign(TAlign Value);
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors Value);
    TSizeConstraints* Constraints() const { return constraints_.get(); }

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and so are all parents.
    bool Showing() const;
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool Value);
    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* AParent);

    // Caption and Text are one text, as in the class library.
    UnicodeString Caption() const { return text_; }
    void SetCaption(const UnicodeString& Value) { SetText(Value); }
    virtual UnicodeString Text() const { return text_; }
    virtual void SetText(const UnicodeString& Value);
    // ---- Hints (ApplicationHints.cpp) ----
    UnicodeString Hint() const { return hint_; }
    void SetHint(const UnicodeString& Value);
    // With ParentShowHint (the default) the parent's ShowHint; setting ShowHint clears it.
    bool ShowHint() const;
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool Value);
    // ---- end of hints ----
    // ---- Popup menu and action (ControlPopupAction.cpp) ----
    // The menu a right click (WM_CONTEXTMENU) opens when its AutoPopup is on; a control without
    // one passes the message to its parent. The control hears of the menu being freed.
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* Value);
    // The action the control shows and runs on Click when it has no OnClick of its own.
    TBasicAction* Action() const;
    void SetAction(TBasicAction* Value);
    // Runs before the popup menu opens (MousePos in client coordinates, (-1, -1) from the
    // keyboard); Handled stops the menu.
    TContextPopupEvent OnContextPopup;
    // ---- end of popup menu and action ----

    TFont* Font() const { return font_.get(); }
    // Copies Value into the control's font; ParentFont becomes false.
    void SetFont(TFont* Value);
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool Value);
    TColor Color() const { return color_; }
    virtual void SetColor(TColor Value);
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool Value);
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor Value);

    // Marks the whole control for repainting.
    virtual void Invalidate();
    // Marks Rect (client coordinates) for repainting; the paint that follows sees the parts
    // marked since the last one as Canvas->ClipRect.
    void InvalidateArea(const TRect& Rect);
    void Repaint();
    void Update();
    void Refresh() { Repaint(); }
    void BringToFront();
    void SendToBack();

    TControlStyle ControlStyle() const { return controlStyle_; }
    void SetControlStyle(TControlStyle Value);
    TControlState ControlState() const { return controlState_; }
    void SetControlState(TControlState Value) { controlState_ = Value; }
    // Whether the control holds the mouse capture; setting it takes or releases the capture
    // (a non-windowed control captures through its own widget, GetCapture answers its parent).
    bool MouseCapture() const;
    void SetMouseCapture(bool Value);

    // Hands Message to WindowProc at once and returns its result.
    LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
    // Message handling: WindowProc (replaceable, WndProc by default) -> WndProc -> Dispatch
    // (overridden by the message-map macros; TControl's own handles the standard mouse, key,
    // focus, paint and CM_ messages) -> DefaultHandler. Qt's input reaches WindowProc as the
    // window messages Windows sends: WM_LBUTTONDOWN.. with client coordinates and MK_ key
    // states, WM_MOUSEWHEEL with screen coordinates, CN_KEYDOWN then WM_KEYDOWN, WM_CHAR,
    // WM_SETCURSOR before each mouse move, WM_PAINT, WM_SETFOCUS/WM_KILLFOCUS.
    TWndMethod WindowProc;
    virtual void WndProc(TMessage& Message);
    virtual void Dispatch(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TMouseWheelEvent OnMouseWheel;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;

    // WM_MOUSEWHEEL's handling: by default CM_MOUSEWHEEL to the control itself, which runs
    // DoMouseWheel; Result 1 when it was handled (otherwise the wheel goes on to the parent).
    virtual void MouseWheelHandler(TMessage& Message);

    // The widget behind the control (platform-internal use: skins, tests).
    QWidget* Widget() const { return widget_; }

    // --- Drag and drop (DragDrop.cpp) ---
    // dmAutomatic: a left press starts dragging the control (BeginAutoDrag) instead of reaching
    // MouseDown.
    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode Value) { dragMode_ = Value; }
    // The cursor over a target that accepts the drag (crNoDrop shows over one that refuses).
    TCursor DragCursor() const { return dragCursor_; }
    void SetDragCursor(TCursor Value) { dragCursor_ = Value; }
    // Starts dragging the control: DoStartDrag at once; with Immediate the drag is under way,
    // otherwise it starts once the pointer moved Threshold pixels (-1: 5) from where it is now.
    // Until the drag ends the mouse and Escape belong to it: a release drops, Escape cancels.
    void BeginDrag(bool Immediate, int Threshold = -1);
    // Ends this control's drag: Drop true drops on the target under the pointer when it accepts.
    void EndDrag(bool Drop);
    // Whether this control is being dragged (from BeginDrag until OnEndDrag has run).
    bool Dragging() const;
    // A drag was dropped on the control (Source: the dragged control, or the drag object the
    // source's OnStartDrag made): runs OnDragDrop.
    virtual void DragDrop(TObject* Source, int X, int Y);
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;
    // --- end of drag and drop ---

protected:
    // --- Drag and drop (DragDrop.cpp) ---
    virtual void BeginAutoDrag();
    // OnStartDrag, which may hand out a drag object (else the drag makes its own).
    virtual void DoStartDrag(TDragObject*& DragObject);
    // A drag is over the control: Accept false, then true and OnDragOver when it is assigned.
    virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
    // The drag ended (Target null and X, Y 0 when it was cancelled or refused): OnEndDrag.
    virtual void DoEndDrag(TObject* Target, int X, int Y);
    // The drag was cancelled or refused; runs before DoEndDrag.
    virtual void DragCanceled() {}
    // The pictures shown under the pointer while the control is dragged; none by default.
    virtual TDragImageList* GetDragImages();
    // --- end of drag and drop ---

    // Derived classes pass the widget they wrap; it becomes owned by the control.
    TControl(TComponent* AOwner, QWidget* Widget);

    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    // OnMouseWheel with the pointer's screen position; whether it handled the wheel.
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void Resize();
    // The text changed: the widget shows it.
    virtual void TextChanged() {}
    virtual void FontChanged();
    virtual void ColorChanged();
    // Called after Left/Top/Width/Height changed.
    virtual void BoundsChanged(bool SizeChanged);
    // Whether this control is a windowed one (TWinControl).
    virtual bool IsWindowed() const { return false; }
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Applies the parent's size change to an anchored control.
    void ApplyAnchors();
    void UpdateAnchorRules();
    void SetBoundsQuiet(int ALeft, int ATop, int AWidth, int AHeight);
    void ParentFontChanged();
    void ParentColorChanged();
    void ApplyWidgetGeometry();
    // Runs Paint for the paint message in progress (controls with a canvas).
    virtual void PaintControl(TMessage& Message);

    QWidget* widget_ = nullptr;

    virtual void DoContextPopup(TPoint MousePos, bool& Handled);

private:
    void WMMouseButton(TMessage& Message);
    void WMMouseMove(TMessage& Message);
    void WMContextMenu(TMessage& Message);
    friend class TWinControl;
    friend class TCustomForm;
    friend struct Platform::ControlAccess;
    friend struct Platform::DragAccess; // drag and drop

    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    TAnchors anchors_ = TAnchors{akLeft, akTop};
    TPoint anchorRules_;
    TPoint originalParentSize_;
    bool anchorMove_ = false;
    std::unique_ptr<TSizeConstraints> constraints_;
    bool visible_ = true;
    bool enabled_ = true;
    TWinControl* parent_ = nullptr;
    UnicodeString text_;
    UnicodeString hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true; // hints
    TPopupMenu* popupMenu_ = nullptr;
    std::unique_ptr<TControlActionLink> actionLink_;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    bool fontFromParent_ = false;
    TColor color_;
    bool parentColor_ = false;
    TCursor cursor_ = crDefault;
    TControlStyle controlStyle_{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    TControlState controlState_;
    // Set while this unit moves or shows the widget: Qt's echoes of it are not the user's.
    bool placingWidget_ = false;
    TDragMode dragMode_ = dmManual; // drag and drop
    TCursor dragCursor_ = crDrag;   // drag and drop
};

// A push button as Enter and Escape find it through its form (the class library's button and the
// skinned one): whether it is the form's default or cancel button, and its click.
class PLATFORM_API TDialogKeyButton
{
public:
    virtual ~TDialogKeyButton() = default;
    virtual bool Default() const = 0;
    virtual bool Cancel() const = 0;
    virtual void DialogKeyClick() = 0;
};

class PLATFORM_API TWinControl : public TControl
{
public:
    explicit TWinControl(TComponent* AOwner);
    // Frees the child controls first, as the class library does.
    ~TWinControl() override;

    // The control's window handle from the window table, made on first use (or when the control
    // is first shown) by CreateWnd; messages posted or sent to it reach WindowProc on the
    // user-interface thread.
    HWND Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }
    void HandleNeeded() { Handle(); }
    // Moves every child by (DeltaX, DeltaY) and repaints: the content scrolls.
    void ScrollBy(int DeltaX, int DeltaY);

    // Graphic (non-windowed) children first, then windowed ones, each in insertion order.
    int ControlCount() const { return static_cast<int>(controls_.size()); }
    TControl* Controls(int Index) const;
    bool ContainsControl(TControl* Control) const;

    void SetFocus();
    bool Focused() const;
    bool CanFocus() const;
    int TabOrder() const;
    void SetTabOrder(int Value);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool Value);
    // Paint (of the control and its non-windowed children) goes to a back buffer that is put on
    // the screen in one step.
    bool DoubleBuffered() const { return doubleBuffered_; }
    void SetDoubleBuffered(bool Value) { doubleBuffered_ = Value; }

    // Lays the children out again: aligned ones in the order top, bottom, left, right, client,
    // custom, then anchored ones. DisableAlign/EnableAlign bracket batches of changes.
    void Realign() { RealignFor(nullptr); }
    // Realign after Control changed: it goes first among controls of the same place.
    void RealignFor(TControl* Control);
    void DisableAlign() { ++alignDisabled_; }
    void EnableAlign();
    bool AlignDisabled() const { return alignDisabled_ > 0; }

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // The client area children are laid out in (inside borders and bevels).
    virtual TRect AdjustedClientRect() const { return ClientRect(); }

protected:
    TWinControl(TComponent* AOwner, QWidget* Widget);

    // The window's description: WS_CHILD | WS_CLIPSIBLINGS for a child, the caption, bounds and
    // parent window, CS_DBLCLKS with csDoubleClicks. An override that sets WS_POPUP (without
    // WS_CHILD) makes the control a window of its own over its parent's form (WS_EX_TOPMOST keeps
    // it on top, WS_EX_TOOLWINDOW gives a tool window); WndParent of a form becomes its owner.
    virtual void CreateParams(TCreateParams& Params);
    // Makes the window: CreateParams, then the handle. Overrides call the inherited one first.
    virtual void CreateWnd();
    // A child's bounds changed (after its own handling).
    virtual void ChildBoundsChanged(TControl* /*Child*/) {}

    // Keys: the focused control runs its own handlers after the form's (KeyPreview). Key set
    // to 0 / Char set to 0 stops the key.
    virtual void KeyDown(WORD& Key, TShiftState Shift);
    virtual void KeyUp(WORD& Key, TShiftState Shift);
    virtual void KeyPress(char16_t& Key);
    // Whether the control keeps Enter/Escape/Tab/arrows for itself instead of letting the form
    // use them as dialog keys.
    virtual bool WantsKey(WORD /*Key*/) const { return false; }
    // A key that is a shortcut of a popup menu of the control or its parents, or of the form
    // (its menu, action lists, OnShortCut): it runs and the key goes no further.
    bool IsMenuKey(TMessage& Message);
    virtual void DoEnter();
    virtual void DoExit();
    bool IsWindowed() const override { return true; }
    void BoundsChanged(bool SizeChanged) override;
    void FontChanged() override;
    void ColorChanged() override;
    virtual void AlignControls(TRect& Rect);
    virtual void CustomAlignPosition(TControl* /*Control*/, int& /*NewLeft*/, int& /*NewTop*/,
                                     int& /*NewWidth*/, int& /*NewHeight*/)
    {
    }
    void Dispatch(TMessage& Message) override;
    // Where the client area begins inside the control's widget (a form's menu bar lies above
    // it): children are placed and coordinates mapped below it.
    virtual int ClientOriginTop() const { return 0; }

private:
    friend class TControl;
    void ApplyCreateParams(const TCreateParams& Params);
    friend struct Platform::ControlAccess;
    void InsertControl(TControl* Control);
    void RemoveControl(TControl* Control);

    std::vector<TControl*> controls_;
    HWND handle_ = nullptr;
    bool tabStop_ = false;
    int tabOrder_ = -1;
    bool doubleBuffered_ = false;
    int alignDisabled_ = 0;
    bool aligning_ = false;
    bool realignPending_ = false;
    TControl* alignTrigger_ = nullptr;
    bool creatingWnd_ = false;
};

// A control without a window of its own that paints itself (labels, images, bevels).
class PLATFORM_API TGraphicControl : public TControl
{
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    // Valid while painting; outside it measures text with the control's font.
    TCanvas* Canvas() const { return canvas_.get(); }

protected:
    TGraphicControl(TComponent* AOwner, QWidget* Widget);
    virtual void Paint() {}
    void PaintControl(TMessage& Message) override;

private:
    friend struct Platform::ControlAccess;
    std::unique_ptr<TCanvas> canvas_;
};

// A windowed control that paints itself.
class PLATFORM_API TCustomControl : public TWinControl
{
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    TCanvas* Canvas() const { return canvas_.get(); }

protected:
    TCustomControl(TComponent* AOwner, QWidget* Widget);
    virtual void Paint() {}
    void PaintControl(TMessage& Message) override;

private:
    friend struct Platform::ControlAccess;
    std::unique_ptr<TCanvas> canvas_;
};

// The form a control sits on (the control itself when it is a form), or null.
PLATFORM_API TCustomForm* GetParentForm(TControl* Control);
// The control whose window has Handle, or null.
PLATFORM_API TWinControl* FindControl(HWND Handle);
// The control that holds the mouse capture, or null; a control that is freed gives it up.
PLATFORM_API TControl* GetCaptureControl();
// Gives the capture to Control (null releases it).
PLATFORM_API void SetCaptureControl(TControl* Control);

// Drag objects, drag image lists and the drag calls belong with the controls, as in the class
// library.
#include "platform/vcl/DragDrop.h"
