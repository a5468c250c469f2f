#pragma once

// Forms, frames, data modules, the application object and the screen.
//
// `Application` and `Screen` are used as in the class library (`Application->Run()`); the
// application object is made on first use, together with Qt's application object when the
// process has none yet. Modal loops and ProcessMessages are nested Qt event loops.

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/HintWindow.h" // hints
#include "platform/vcl/SysUtils.h"

#include <functional>
#include <memory>
#include <vector>

class QEventLoop;
class QObject;
class TCustomForm;
class TMainMenu;
struct TWMKey;

enum TCloseAction : uint8_t
{
    caNone,
    caHide,
    caFree,
    caMinimize
};
enum TPosition : uint8_t
{
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TFormStyle : uint8_t
{
    fsNormal,
    fsMDIChild,
    fsMDIForm,
    fsStayOnTop
};
enum TWindowState : uint8_t
{
    wsNormal,
    wsMinimized,
    wsMaximized
};
enum TBorderIcon : uint8_t
{
    biSystemMenu,
    biMinimize,
    biMaximize,
    biHelp
};
using TBorderIcons = TSet<TBorderIcon>;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TExceptionEvent = std::function<void(TObject* Sender, Exception* E)>;
// A message taken from the queue before it is dispatched; Handled stops it.
using TMessageEvent = std::function<void(MSG& Msg, bool& Handled)>;

class PLATFORM_API TCustomForm : public TWinControl
{
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    // Shows the form (not modal) and brings it to the front. The first showing applies Position
    // and runs OnCreate if no one ran it yet.
    void Show();
    // Shows the form modally and returns its ModalResult once it is set (by a button with a
    // ModalResult, by code, or mrCancel by Close). EInvalidOperation for a form that is already
    // visible or modal.
    virtual int ShowModal();
    // A modal form: ModalResult = mrCancel. Otherwise OnCloseQuery, then OnClose with caHide;
    // the action decides: caHide hides, caFree releases, caMinimize minimises, caNone keeps the
    // form. Closing the main form terminates the application.
    void Close();
    // Whether OnCloseQuery lets the form close.
    virtual bool CloseQuery();
    // Frees the form once the events in progress have returned.
    void Release();

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult Value);
    bool Modal() const { return modalLoop_ != nullptr; }

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle Value);
    TBorderIcons BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(TBorderIcons Value);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition Value) { position_ = Value; }
    TFormStyle FormStyle() const { return formStyle_; }
    void SetFormStyle(TFormStyle Value);
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState Value);
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool Value) { keyPreview_ = Value; }
    // ---- Main menu and shortcuts (FormMenu.cpp) ----
    // The form's menu bar: it takes the top of the form, whose outer size stays, so the client
    // area shrinks by the bar's height and the controls lie below it. The form hears of the
    // menu being freed.
    TMainMenu* Menu() const { return menu_; }
    void SetMenu(TMainMenu* Value);
    int ClientHeight() const override;
    // The rows at the top of the window that a frame painted by the program (a skinned title
    // bar) takes: the client area, and the controls in it, start below them. 0 by default.
    int NonClientTop() const { return nonClientTop_; }
    void SetNonClientTop(int Value);
    // ---- end of main menu and shortcuts ----
    TWinControl* ActiveControl() const { return activeControl_; }
    void SetActiveControl(TWinControl* Control);
    bool Active() const;
    void SetVisible(bool Value) override;

    // Handles Enter (the focused button, else the Default button) and Escape (the Cancel
    // button); true when a button took the key.
    virtual bool DialogKey(WORD Key, TShiftState Shift);
    // Runs OnCreate once (Application->CreateForm and the first Show call it).
    void DoCreate();
    // Runs OnDestroy once; Free and the owner's destruction call it before the form is freed,
    // a plain delete from the form's destructor.
    void DoDestroy();
    // OnDestroy while the form is whole, then the form is freed.
    void Free();
    void BeforeDestruction() override { DoDestroy(); }

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseEvent OnClose;
    TCloseQueryEvent OnCloseQuery;

    // ---- Form features (FormFeatures.cpp) ----
    // The window's opacity: AlphaBlendValue / 255 while AlphaBlend is on (255 by default).
    bool AlphaBlend() const { return alphaBlend_; }
    void SetAlphaBlend(bool Value);
    BYTE AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(BYTE Value);
    // While on, the form's pixels of TransparentColorValue are cut out of the window (its shape).
    bool TransparentColor() const { return transparentColor_; }
    void SetTransparentColor(bool Value);
    TColor TransparentColorValue() const { return transparentColorValue_; }
    void SetTransparentColorValue(TColor Value);
    // A window of this process the form is shown inside (as a child window at Left, Top); null
    // keeps the form a window of its own.
    HWND ParentWindow() const { return parentWindow_; }
    void SetParentWindow(HWND Value);
    // A size change asks CanResize first (OnCanResize may adjust the size or refuse it; a
    // refused change leaves the bounds as they are).
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    virtual bool CanResize(int& NewWidth, int& NewHeight);
    // A key pressed in the form goes here before the focused control sees it (after the popup
    // menus of the control and its parents): OnShortCut, then the form's menu, then the action
    // lists the form owns. True when the key was used; it then goes no further.
    virtual bool IsShortCut(TWMKey& Message);
    // The program draws the window's frame itself (a skinned frame): the window manager's frame
    // goes and the window's size is the program's to set, whatever BorderStyle says.
    bool OwnFrame() const { return ownFrame_; }
    void SetOwnFrame(bool Value);
    std::function<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)> OnCanResize;
    std::function<void(TWMKey& Msg, bool& Handled)> OnShortCut;
    // ---- end of form features ----

protected:
    friend class TApplication;
    friend class TScreen;
    friend class TWinControl;
    friend struct Platform::ControlAccess;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyUp(WORD& Key, TShiftState Shift) override;
    void KeyPress(char16_t& Key) override;
    void TextChanged() override;
    void ColorChanged() override;
    void BoundsChanged(bool SizeChanged) override;
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    int ClientOriginTop() const override { return nonClientTop_ + menuBarHeight_; }
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void ApplyMenuBar();
    void ApplyWindowFlags();
    void ApplyPosition();
    void ApplySizeLimits();
    void CloseModal();

    TModalResult modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    TFormBorderStyle borderStyle_ = bsSizeable;
    TBorderIcons borderIcons_ = TBorderIcons{biSystemMenu, biMinimize, biMaximize};
    TPosition position_ = poDesigned;
    TFormStyle formStyle_ = fsNormal;
    TWindowState windowState_ = wsNormal;
    bool keyPreview_ = false;
    bool created_ = false;
    bool destroyed_ = false;
    bool shownOnce_ = false;
    bool releasing_ = false;
    TWinControl* activeControl_ = nullptr;
    TMainMenu* menu_ = nullptr;
    int menuBarHeight_ = 0;
    int nonClientTop_ = 0;
    bool ownFrame_ = false;
    // Form features (FormFeatures.cpp).
    void ApplyOpacity();
    void ApplyTransparentColor();
    bool alphaBlend_ = false;
    BYTE alphaBlendValue_ = 255;
    bool transparentColor_ = false;
    TColor transparentColorValue_ = 0;
    HWND parentWindow_ = nullptr;
    QObject* shapeWatcher_ = nullptr;    // owned by the form's widget
    QObject* opacityFallback_ = nullptr; // owned by the form's widget
};

class PLATFORM_API TForm : public TCustomForm
{
public:
    explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

class TScrollingWinControl;

// One scroll bar of a scrolling control. Range is the extent of the content (AutoScroll
// computes it from the children), Position the scrolled distance (0 .. Range - the client
// extent); the bar shows while Visible and the content does not fit.
class PLATFORM_API TControlScrollBar : public TPersistent
{
public:
    TScrollBarKind Kind() const { return kind_; }
    int Range() const { return range_; }
    void SetRange(int Value);
    int Position() const { return position_; }
    // Scrolls the children; clamped to the scrollable distance.
    void SetPosition(int Value);
    // The distance of one arrow click.
    int Increment() const { return increment_; }
    void SetIncrement(int Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    // Whether dragging the thumb scrolls at once (otherwise on its release).
    bool Tracking() const { return tracking_; }
    void SetTracking(bool Value);
    bool IsScrollBarVisible() const { return shown_; }
    // Position while the bar shows, else 0.
    int ScrollPos() const { return shown_ ? position_ : 0; }
    // The bar's thickness in pixels.
    int Size() const;

private:
    friend class TScrollingWinControl;
    TControlScrollBar(TScrollingWinControl* control, TScrollBarKind kind);
    TScrollingWinControl* control_;
    TScrollBarKind kind_;
    int range_ = 0;
    int position_ = 0;
    int increment_ = 8;
    bool visible_ = true;
    bool tracking_ = false;
    bool shown_ = false;
};

// A windowed control whose children may extend past its client area, reached with its scroll
// bars: scrolling moves the children (their Left/Top change), as in the class library.
class PLATFORM_API TScrollingWinControl : public TWinControl
{
public:
    explicit TScrollingWinControl(TComponent* AOwner);
    ~TScrollingWinControl() override;
    TControlScrollBar* HorzScrollBar() const { return horz_.get(); }
    TControlScrollBar* VertScrollBar() const { return vert_.get(); }
    // The ranges follow the children (on by default).
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool Value);
    // Scrolls so that AControl lies inside the client area.
    void ScrollInView(TControl* AControl);
    // The client area leaves out the shown scroll bars.
    int ClientWidth() const override;
    int ClientHeight() const override;
    // The children are aligned on the whole content, shifted by the scroll positions.
    TRect AdjustedClientRect() const override;

protected:
    TScrollingWinControl(TComponent* AOwner, QWidget* Widget);
    void AlignControls(TRect& Rect) override;
    void ChildBoundsChanged(TControl* Child) override;
    void BoundsChanged(bool SizeChanged) override;

private:
    friend class TControlScrollBar;
    void Init();
    void CalcAutoRange();
    // Shows or hides the bars for the ranges and the size, clamps the positions and places the
    // bars; realigns when the client area changed.
    void UpdateScrollBars();
    void ScrollTo(TScrollBarKind Kind, int Position);
    std::unique_ptr<TControlScrollBar> horz_;
    std::unique_ptr<TControlScrollBar> vert_;
    QWidget* horzBar_ = nullptr; // the QScrollBar widgets, children of the control's widget
    QWidget* vertBar_ = nullptr;
    bool autoScroll_ = true;
    bool updating_ = false;
};

class PLATFORM_API TScrollBox : public TScrollingWinControl
{
public:
    explicit TScrollBox(TComponent* AOwner);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);

private:
    TBorderStyle borderStyle_ = bsSingle;
};

// A reusable group of controls placed on forms.
class PLATFORM_API TFrame : public TWinControl
{
public:
    explicit TFrame(TComponent* AOwner);
};

// A non-visual container of components.
class PLATFORM_API TDataModule : public TComponent
{
public:
    explicit TDataModule(TComponent* AOwner) : TComponent(AOwner) {}
    // Runs OnCreate once (Application->CreateForm calls it).
    void DoCreate();
    void DoDestroy();
    void BeforeDestruction() override { DoDestroy(); }
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;

private:
    bool created_ = false;
    bool destroyed_ = false;
};

class PLATFORM_API TApplication : public TComponent
{
public:
    // Made through `Application`; one per process.
    static TApplication& Instance();
    ~TApplication() override;

    void Initialize() {}
    // Makes a form or data module owned by the application; the first form becomes MainForm.
    template <class T> void CreateForm(T*& Reference)
    {
        Reference = new T(this);
        AfterCreate(Reference);
    }
    // Shows the main form and runs the event loop until Terminate (or the main form closes).
    // When the environment's ORBELLE_FIRST_PAINT_FD names an open file descriptor, the line
    // "painted_at_ns=N" (N: the monotonic clock in nanoseconds) is written to it once the main
    // form's first paint is done, for a start-up benchmark; nothing else changes.
    void Run();
    // Handles the pending events and Synchronize requests, then returns.
    void ProcessMessages();
    // Waits for at least one event and handles it.
    void HandleMessage();
    void Terminate();
    bool Terminated() const { return terminated_; }

    UnicodeString Title() const { return title_; }
    void SetTitle(const UnicodeString& Value) { title_ = Value; }
    TCustomForm* MainForm() const { return mainForm_; }
    void SetMainForm(TCustomForm* Form) { mainForm_ = Form; }
    bool ShowMainForm() const { return showMainForm_; }
    void SetShowMainForm(bool Value) { showMainForm_ = Value; }
    bool MainFormOnTaskBar() const { return mainFormOnTaskBar_; }
    void SetMainFormOnTaskBar(bool Value) { mainFormOnTaskBar_ = Value; }
    // The application's own message window.
    HWND Handle();
    // The full path of the running program.
    UnicodeString ExeName() const;

    // Reports an exception that escaped an event handler (every entry from the event loop
    // comes here: control events, window messages, timers, queued calls): the TApplicationEvents
    // components' OnException (newest first) and OnException when any is set, otherwise
    // ShowException. EAbort is silent. It never throws.
    void HandleException(TObject* Sender, const Exception* E);
    // Writes the message to the standard error and, on a real display, shows it in a box.
    void ShowException(const Exception* E);
    TExceptionEvent OnException;
    // Run for every contained action after its action list and before the action's own handler
    // (Handled stops it there); kept by the action unit, so actions never create the
    // application object.
    TActionEvent& OnActionExecute = ApplicationActionExecuteHook();
    TActionEvent& OnActionUpdate = ApplicationActionUpdateHook();
    // Every posted window message and every input message (mouse, keys, wheel) for a windowed
    // control, before it is dispatched: the TApplicationEvents components' OnMessage, then this.
    TMessageEvent OnMessage;

    // ---- Hints (ApplicationHints.cpp) ----
    // The hint of the control under the mouse appears HintPause ms after the mouse came onto it
    // (HintShortPause when it comes from another shown hint) and goes after HintHidePause ms, on a
    // mouse press, a key, or when the mouse leaves the control.
    bool ShowHint() const;
    void SetShowHint(bool Value);
    int HintPause() const;
    void SetHintPause(int Value);
    int HintHidePause() const;
    void SetHintHidePause(int Value);
    int HintShortPause() const;
    void SetHintShortPause(int Value);
    TColor HintColor() const;
    void SetHintColor(TColor Value);
    THintWindowClass HintWindowClass() const;
    // The class of the hint window made for the next hint (THintWindow by default).
    void SetHintWindowClass(THintWindowClass Value);
    // Shows at once the hint of the control under CursorPos (screen coordinates), if any.
    void ActivateHint(const TPoint& CursorPos);
    // Hides the hint; the control under the mouse may show it again after HintPause.
    void CancelHint();
    // Hides the hint; it shows again only when the mouse comes to another control.
    void HideHint();
    TShowHintEvent OnShowHint;
    // ---- end of hints ----

private:
    TApplication();
    void AfterCreate(TComponent* Created);

    bool terminated_ = false;
    UnicodeString title_;
    TCustomForm* mainForm_ = nullptr;
    bool showMainForm_ = true;
    bool mainFormOnTaskBar_ = false;
    HWND handle_ = nullptr;
};

class PLATFORM_API TMonitor : public TObject
{
public:
    int MonitorNum() const { return num_; }
    bool Primary() const { return primary_; }
    TRect BoundsRect() const { return bounds_; }
    TRect WorkareaRect() const { return workArea_; }
    int Left() const { return bounds_.left; }
    int Top() const { return bounds_.top; }
    int Width() const { return bounds_.Width(); }
    int Height() const { return bounds_.Height(); }
    int PixelsPerInch() const { return 96; }

private:
    friend class TScreen;
    int num_ = 0;
    bool primary_ = false;
    TRect bounds_;
    TRect workArea_;
};

class PLATFORM_API TScreen : public TComponent
{
public:
    static TScreen& Instance();
    ~TScreen() override;

    // The form that was activated last and is still shown, or null.
    TCustomForm* ActiveForm() const;
    int FormCount() const { return static_cast<int>(forms_.size()); }
    TCustomForm* Forms(int Index) const;
    TCursor Cursor() const { return cursor_; }
    // crDefault lets each control's cursor show; any other cursor overrides them all.
    void SetCursor(TCursor Value);
    int MonitorCount() const;
    TMonitor* Monitors(int Index) const;
    TMonitor* PrimaryMonitor() const;
    // The primary monitor's size and work area (the area outside task bars and panels).
    int Width() const;
    int Height() const;
    TRect WorkAreaRect() const;
    int WorkAreaLeft() const { return WorkAreaRect().left; }
    int WorkAreaTop() const { return WorkAreaRect().top; }
    int WorkAreaWidth() const { return WorkAreaRect().Width(); }
    int WorkAreaHeight() const { return WorkAreaRect().Height(); }
    // The rectangle around all monitors (the whole desktop, in screen coordinates).
    TRect DesktopRect() const;
    int DesktopLeft() const { return DesktopRect().left; }
    int DesktopTop() const { return DesktopRect().top; }
    int DesktopWidth() const { return DesktopRect().Width(); }
    int DesktopHeight() const { return DesktopRect().Height(); }
    int PixelsPerInch() const { return 96; }
    TNotifyEvent OnActiveFormChange;

    // ---- Cursors (Cursors.cpp) ----
    // The cursor table: the class library's cursors (crDefault down to crSizeAll) and the slots
    // a program fills with its own (positive numbers). An empty slot shows the arrow. Setting a
    // slot takes over the handle (the previous one is destroyed) and updates every control and
    // the screen cursor that show that number.
    HCURSOR Cursors(int Index) const;
    void SetCursors(int Index, HCURSOR Handle);
    // ---- end of cursors ----

    // Bookkeeping of the forms (called by TCustomForm).
    void AddForm(TCustomForm* Form);
    void RemoveForm(TCustomForm* Form);
    void FormActivated(TCustomForm* Form);

private:
    TScreen();
    void RefreshMonitors() const;

    std::vector<TCustomForm*> forms_;
    std::vector<TCustomForm*> activation_; // most recently activated last
    TCursor cursor_ = crDefault;
    mutable std::vector<std::unique_ptr<TMonitor>> monitors_;
};

// The other windows of a program disabled while one works alone (the class library's task-window
// disabling): every visible, enabled form except the one whose handle is ActiveWindow. The list
// (null when nothing was disabled) is handed back to EnableTaskWindows, which enables the forms
// of it that still exist and frees it.
using TTaskWindowList = void*;
PLATFORM_API TTaskWindowList DisableTaskWindows(HWND ActiveWindow);
PLATFORM_API void EnableTaskWindows(TTaskWindowList WindowList);

// The end of the application, as the class library has it when its program ends: the forms and
// data modules the application owns (CreateForm, or made with Application as their owner) are
// freed, the newest first, so a main window's destructor runs while the data modules made before
// it still exist. Entry functions call it once their message loop has ended, on every way out,
// before they take down what those destructors use. The application object itself stays.
PLATFORM_API void DoneApplication();

// `Application->X` and `Screen->X` reach the process's objects, made on first use.
struct PLATFORM_API TApplicationRef
{
    TApplication* operator->() const { return &TApplication::Instance(); }
    operator TApplication*() const { return &TApplication::Instance(); }
};
struct PLATFORM_API TScreenRef
{
    TScreen* operator->() const { return &TScreen::Instance(); }
    operator TScreen*() const { return &TScreen::Instance(); }
};
inline constexpr TApplicationRef Application{};
inline constexpr TScreenRef Screen{};

// ---------------------------------------------------------------------------------------------
// Form features (FormFeatures.cpp).

// A key message as OnShortCut receives it: CharCode is the virtual key; bit 29 of KeyData is set
// while Alt is down.
struct TWMKey
{
    UINT Msg;
    WORD CharCode;
    WORD Unused;
    LONG KeyData;
    LRESULT Result;
};
using TShortCutEvent = std::function<void(TWMKey& Msg, bool& Handled)>;

class QRegion;

namespace Platform {
// Cuts the pixels of Color out of the window's shape (an X shape on X11); Color < 0 gives the
// window its full rectangle back. Widget is the form's top-level widget.
PLATFORM_API void ApplyColourKeyShape(QWidget* Widget, TColor Color);
// The part of the window as it draws now that is not Color (an RGB colour).
PLATFORM_API QRegion ColourKeyRegion(QWidget* Widget, TColor Color);
} // namespace Platform
