#pragma once

// The widgets behind the controls (platform-internal): a Qt widget class of any kind that hands
// its paint, mouse, key, focus, geometry and close events to its control.

#include "platform/vcl/Controls.h"

#include <QCloseEvent>
#include <QEnterEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWidget>

#include <utility>

namespace Platform {

// Runs an event handler of the system's code; an exception goes to the application's handler
// instead of unwinding through Qt.
PLATFORM_API void GuardEvent(const std::function<void()>& handler);

// Qt key codes and modifiers in the class library's terms.
WORD VirtualKeyFromQt(const QKeyEvent* event);
TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
Qt::CursorShape QtCursorShape(TCursor cursor);

struct ControlAccess
{
    // Each returns whether the event was taken (the base widget then does not see it).
    static bool Paint(TControl* control, QWidget* widget, QPaintEvent* event);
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
    static void WindowMoved(TControl* control, QWidget* widget);
    static bool CloseRequest(TControl* control, QCloseEvent* event);
    static void Activated(TControl* control, QWidget* widget);
    // Whether a left click (press and release inside) runs Click; widgets with a click signal
    // of their own (buttons) answer false.
    static bool ClicksOnMouseUp(TControl* control);
};

// What every control widget offers whatever its Qt base class.
class ControlWidgetBase
{
public:
    virtual ~ControlWidgetBase() = default;
    // The control is going away; events that still arrive are the base widget's alone.
    virtual void Detach() = 0;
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
        if (control_) {
            ControlAccess::MousePress(control_, e);
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        Base::mouseReleaseEvent(e);
        if (control_) {
            ControlAccess::MouseRelease(control_, e);
        }
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        Base::mouseDoubleClickEvent(e);
        if (control_) {
            ControlAccess::MouseDoubleClick(control_, e);
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        Base::mouseMoveEvent(e);
        if (control_) {
            ControlAccess::MouseMove(control_, e);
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
    void resizeEvent(QResizeEvent* e) override
    {
        Base::resizeEvent(e);
        if (control_ && this->isWindow()) {
            ControlAccess::WindowResized(control_, this);
        }
    }
    void moveEvent(QMoveEvent* e) override
    {
        Base::moveEvent(e);
        if (control_ && this->isWindow()) {
            ControlAccess::WindowMoved(control_, this);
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
