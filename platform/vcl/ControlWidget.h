#pragma once

// The widgets behind the controls (platform-internal): a Qt widget class of any kind that hands
// its paint, mouse, key, focus, geometry and close events to its control.

#include "platform/vcl/Controls.h"
#include "platform/vcl/WindowTable.h"

#include <climits>

#include <QCloseEvent>
#include <QEnterEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPoint>
#include <QResizeEvent>
#include <QShowEvent>
#include <QSize>
#include <QWheelEvent>
#include <QWidget>

#include <utility>

namespace Platform {

// Qt key codes and modifiers in the class library's terms.
PLATFORM_API WORD VirtualKeyFromQt(const QKeyEvent* event);
TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
Qt::CursorShape QtCursorShape(TCursor cursor);

// Debug builds stop a program that calls the controls outside the user-interface thread (Qt's
// main thread): such a call races the event loop and may crash much later, far from its cause.
PLATFORM_API void CheckUiThread(const char* call);
#ifndef NDEBUG
#define VCL_CHECK_UI_THREAD() ::Platform::CheckUiThread(__func__)
#else
#define VCL_CHECK_UI_THREAD() ((void)0)
#endif

// The input state the messages report (GetKeyState): noted from each input event before its
// messages are delivered.
void NoteInputState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
void NoteKey(WORD key, bool down);
// The control under the pointer changed (null: none of ours): CM_MOUSELEAVE to the old one,
// CM_MOUSEENTER to the new one, WM_MOUSELEAVE to a window that asked for it (TrackMouseEvent).
void SetMouseControl(TControl* control);
// Qt says the pointer left the control: it is under no control of ours until the next move.
void MouseLeft(TControl* control);
// A control is being freed: it holds no capture and is not under the pointer any more.
void ForgetControl(TControl* control);
// A window handle is being released: no capture and no leave tracking stays on it.
void ForgetWindow(HWND handle);
// Hands a message made from input to the control: Application->OnMessage first (for windowed
// controls), then WindowProc; exceptions go to the application. False when OnMessage took it.
bool DeliverInput(TControl* control, TMessage& message);

struct ControlAccess
{
    // Each returns whether the event was taken (the base widget then does not see it).
    static bool Paint(TControl* control, QWidget* widget, QPaintEvent* event);
    // Paints a control with a canvas for the paint message in progress.
    static void PaintCanvas(TControl* control);
    // The message handling of the standard messages (TControl::Dispatch's defaults).
    static void BasePaint(TControl* control);
    static void Shown(TControl* control);
    static void MousePress(TControl* control, QMouseEvent* event);
    static void MouseRelease(TControl* control, QMouseEvent* event);
    static void MouseDoubleClick(TControl* control, QMouseEvent* event);
    static void MouseMove(TControl* control, QMouseEvent* event);
    static bool Wheel(TControl* control, QWheelEvent* event);
    static void Enter(TControl* control);
    static void Leave(TControl* control);
    static bool KeyPress(TControl* control, QKeyEvent* event);
    static bool KeyRelease(TControl* control, QKeyEvent* event);
    static void FocusIn(TControl* control);
    static void FocusOut(TControl* control);
    static void WindowResized(TControl* control, QWidget* widget);
    // True when the window system moved the window (the user dragged it, the window manager
    // placed it) rather than the program placing it where it already stands.
    static bool WindowMoved(TControl* control, QWidget* widget);
    // A move the window system made, and a window's first show, reach the control's window
    // procedure as the WM_MOVE the class library gets on Windows (client origin in screen
    // coordinates), seen by the hooks too.
    static void MovedBySystem(TControl* control, QWidget* widget);
    // The message hooks (WH_CALLWNDPROC, WH_CALLWNDPROCRET) of the control's thread see
    // WM_MOVE, WM_SIZE and WM_SHOWWINDOW as the control's window moves, sizes, shows and hides;
    // its own window procedure has already taken the change.
    static void MovedForHooks(TControl* control, QWidget* widget);
    static void SizedForHooks(TControl* control, QWidget* widget);
    static void ShownForHooks(TControl* control, bool shown);
    static bool CloseRequest(TControl* control, QCloseEvent* event);
    static void Activated(TControl* control, QWidget* widget);
    // Whether a left click (press and release inside) runs Click; widgets with a click signal
    // of their own (buttons) answer false.
    static bool ClicksOnMouseUp(TControl* control);
    // Where the control's client area begins inside its widget (below a form's menu bar).
    static int ClientOriginTop(const TWinControl* control) { return control->ClientOriginTop(); }
};

// What every control widget offers whatever its Qt base class.
class ControlWidgetBase
{
public:
    virtual ~ControlWidgetBase() = default;
    // The control is going away; events that still arrive are the base widget's alone.
    virtual void Detach() = 0;
    // The control the widget stands for; null once detached.
    virtual TControl* BoundControl() const = 0;
};

template <class Base> class ControlWidget : public Base, public ControlWidgetBase
{
public:
    template <typename... Args>
    explicit ControlWidget(TControl* control, Args&&... args)
        : Base(std::forward<Args>(args)...), control_(control)
    {
    }
    void Detach() override { control_ = nullptr; }
    TControl* BoundControl() const override { return control_; }
    TControl* Control() const { return control_; }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (!control_ || !ControlAccess::Paint(control_, this, e)) {
            Base::paintEvent(e);
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        Base::mousePressEvent(e);
        // QWidget hands a double click it does not take to mousePressEvent; the double-click
        // message is made by mouseDoubleClickEvent.
        if (control_ && e->type() != QEvent::MouseButtonDblClick) {
            ControlAccess::MousePress(control_, e);
        }
        // The control under the pointer took it: its parents do not see it again.
        if (control_) {
            e->accept();
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        Base::mouseReleaseEvent(e);
        if (control_) {
            ControlAccess::MouseRelease(control_, e);
            // The control under the pointer took it: its parents do not see it again.
            e->accept();
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        Base::mouseDoubleClickEvent(e);
        if (control_) {
            ControlAccess::MouseDoubleClick(control_, e);
            // The control under the pointer took it: its parents do not see it again.
            e->accept();
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        Base::mouseMoveEvent(e);
        if (control_) {
            ControlAccess::MouseMove(control_, e);
            // The control under the pointer took it: its parents do not see it again.
            e->accept();
        }
    }
    void wheelEvent(QWheelEvent* e) override
    {
        if (!control_ || !ControlAccess::Wheel(control_, e)) {
            Base::wheelEvent(e);
        }
    }
    void enterEvent(QEnterEvent* e) override
    {
        Base::enterEvent(e);
        if (control_) {
            ControlAccess::Enter(control_);
        }
    }
    void leaveEvent(QEvent* e) override
    {
        Base::leaveEvent(e);
        if (control_) {
            ControlAccess::Leave(control_);
        }
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (!control_ || !ControlAccess::KeyPress(control_, e)) {
            Base::keyPressEvent(e);
        }
        // The control chain has seen the key; parents' controls must not see it again.
        e->accept();
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        if (!control_ || !ControlAccess::KeyRelease(control_, e)) {
            Base::keyReleaseEvent(e);
        }
        e->accept();
    }
    void focusInEvent(QFocusEvent* e) override
    {
        Base::focusInEvent(e);
        if (control_) {
            ControlAccess::FocusIn(control_);
        }
    }
    void focusOutEvent(QFocusEvent* e) override
    {
        Base::focusOutEvent(e);
        if (control_) {
            ControlAccess::FocusOut(control_);
        }
    }
    void showEvent(QShowEvent* e) override
    {
        Base::showEvent(e);
        if (control_) {
            ControlAccess::Shown(control_);
        }
        // Reported when the widget itself was shown, not when it appears with its parent.
        if (control_ && !e->spontaneous() && !this->isHidden() && !reportedShown_) {
            reportedShown_ = true;
            ControlAccess::ShownForHooks(control_, true);
        }
        // A window shown for the first time gets WM_MOVE with its place, as a window does when
        // the system creates it there: a window manager that honours the requested place moves
        // nothing, so no other move would tell the window where it stands.
        if (control_ && this->isWindow() && !e->spontaneous() && !movedOnShow_) {
            movedOnShow_ = true;
            reportedPos_ = this->pos();
            ControlAccess::MovedBySystem(control_, this);
        }
    }
    void hideEvent(QHideEvent* e) override
    {
        Base::hideEvent(e);
        if (control_ && !e->spontaneous() && this->isHidden() && reportedShown_) {
            reportedShown_ = false;
            ControlAccess::ShownForHooks(control_, false);
        }
    }
    void resizeEvent(QResizeEvent* e) override
    {
        Base::resizeEvent(e);
        if (control_ && this->isWindow()) {
            ControlAccess::WindowResized(control_, this);
        }
        if (control_ && e->size() != reportedSize_) {
            reportedSize_ = e->size();
            ControlAccess::SizedForHooks(control_, this);
        }
    }
    void moveEvent(QMoveEvent* e) override
    {
        Base::moveEvent(e);
        const bool bySystem = control_ && this->isWindow() && ControlAccess::WindowMoved(control_, this);
        if (control_ && e->pos() != reportedPos_) {
            reportedPos_ = e->pos();
            if (bySystem) {
                ControlAccess::MovedBySystem(control_, this);
            } else {
                ControlAccess::MovedForHooks(control_, this);
            }
        }
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (!control_ || !ControlAccess::CloseRequest(control_, e)) {
            Base::closeEvent(e);
        }
    }
    void changeEvent(QEvent* e) override
    {
        Base::changeEvent(e);
        if (control_ && e->type() == QEvent::ActivationChange && this->isActiveWindow()) {
            ControlAccess::Activated(control_, this);
        }
    }

private:
    TControl* control_;
    // What the message hooks were last told of the window's place, size and visibility.
    QPoint reportedPos_{INT_MIN, INT_MIN};
    QSize reportedSize_{-1, -1};
    bool reportedShown_ = false;
    // The first show's WM_MOVE was sent.
    bool movedOnShow_ = false;
};

// Makes the application object (and Qt's) when the process has none yet: widgets need it.
PLATFORM_API void EnsureApplication();

// A new control widget, made after the application object exists.
template <class Base> ControlWidget<Base>* MakeWidget(TControl* control)
{
    EnsureApplication();
    return new ControlWidget<Base>(control);
}

} // namespace Platform
