#include "platform/vcl/ControlWidget.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/WinUser.h"

#include <QApplication>
#include <QPointer>

// The Qt side of the controls: Qt's events in the class library's terms, handed to the controls.

using namespace Platform;

namespace {

Qt::CursorShape CursorShape(TCursor cursor)
{
    switch (cursor) {
    case crNone:
        return Qt::BlankCursor;
    case crCross:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case crSizeNESW:
        return Qt::SizeBDiagCursor;
    case crSizeNS:
        return Qt::SizeVerCursor;
    case crSizeNWSE:
        return Qt::SizeFDiagCursor;
    case crSizeWE:
        return Qt::SizeHorCursor;
    case crUpArrow:
        return Qt::UpArrowCursor;
    case crHourGlass:
    case crSQLWait:
        return Qt::WaitCursor;
    case crDrag:
    case crMultiDrag:
        return Qt::DragCopyCursor;
    case crNoDrop:
    case crNo:
        return Qt::ForbiddenCursor;
    case crHSplit:
        return Qt::SplitHCursor;
    case crVSplit:
        return Qt::SplitVCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case crHelp:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case crSizeAll:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

TMouseButton ButtonOf(Qt::MouseButton b)
{
    return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

} // namespace

namespace Platform {

Qt::CursorShape QtCursorShape(TCursor cursor)
{
    return CursorShape(cursor);
}

void GuardEvent(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const Exception& e) {
        Application->HandleException(nullptr, &e);
    } catch (const std::exception& e) {
        Exception wrapped{UnicodeString(e.what())};
        Application->HandleException(nullptr, &wrapped);
    }
}

TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s;
    if (modifiers & Qt::ShiftModifier) {
        s << ssShift;
    }
    if (modifiers & Qt::ControlModifier) {
        s << ssCtrl;
    }
    if (modifiers & Qt::AltModifier) {
        s << ssAlt;
    }
    if (buttons & Qt::LeftButton) {
        s << ssLeft;
    }
    if (buttons & Qt::RightButton) {
        s << ssRight;
    }
    if (buttons & Qt::MiddleButton) {
        s << ssMiddle;
    }
    return s;
}

WORD VirtualKeyFromQt(const QKeyEvent* event)
{
    int k = event->key();
    bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (keypad && k >= Qt::Key_0 && k <= Qt::Key_9) {
        return static_cast<WORD>(VK_NUMPAD0 + (k - Qt::Key_0));
    }
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) {
        return static_cast<WORD>(k);
    }
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) {
        return static_cast<WORD>(VK_F1 + (k - Qt::Key_F1));
    }
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VK_RETURN;
    case Qt::Key_Escape:
        return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Backspace:
        return VK_BACK;
    case Qt::Key_Space:
        return VK_SPACE;
    case Qt::Key_Delete:
        return VK_DELETE;
    case Qt::Key_Insert:
        return VK_INSERT;
    case Qt::Key_Home:
        return VK_HOME;
    case Qt::Key_End:
        return VK_END;
    case Qt::Key_PageUp:
        return VK_PRIOR;
    case Qt::Key_PageDown:
        return VK_NEXT;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Shift:
        return VK_SHIFT;
    case Qt::Key_Control:
        return VK_CONTROL;
    case Qt::Key_Alt:
        return VK_MENU;
    case Qt::Key_Pause:
        return VK_PAUSE;
    case Qt::Key_CapsLock:
        return VK_CAPITAL;
    case Qt::Key_Print:
        return VK_SNAPSHOT;
    case Qt::Key_Plus:
        return keypad ? VK_ADD : 0xBB;
    case Qt::Key_Minus:
        return keypad ? VK_SUBTRACT : 0xBD;
    case Qt::Key_Asterisk:
        return VK_MULTIPLY;
    case Qt::Key_Slash:
        return keypad ? VK_DIVIDE : 0xBF;
    case Qt::Key_Equal:
        return 0xBB;
    case Qt::Key_Comma:
        return 0xBC;
    case Qt::Key_Period:
        return 0xBE;
    case Qt::Key_Semicolon:
        return 0xBA;
    default:
        return 0;
    }
}

bool ControlAccess::ClicksOnMouseUp(TControl* control)
{
    return !control->widget_->inherits("QAbstractButton");
}

void ControlAccess::MousePress(TControl* control, QMouseEvent* event)
{
    TShiftState shift = ShiftFromQt(event->modifiers(), event->buttons());
    QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        control->mousePressed_ = true;
    }
    GuardEvent([&] { control->MouseDown(ButtonOf(event->button()), shift, p.x(), p.y()); });
}

void ControlAccess::MouseRelease(TControl* control, QMouseEvent* event)
{
    TShiftState shift = ShiftFromQt(event->modifiers(), event->buttons());
    QPoint p = event->position().toPoint();
    bool click = event->button() == Qt::LeftButton && control->mousePressed_ &&
                 control->widget_->rect().contains(p) && ClicksOnMouseUp(control);
    if (event->button() == Qt::LeftButton) {
        control->mousePressed_ = false;
    }
    QPointer<QWidget> alive = control->widget_;
    GuardEvent([&] {
        if (click) {
            control->Click();
        }
        if (alive) {
            control->MouseUp(ButtonOf(event->button()), shift, p.x(), p.y());
        }
    });
}

void ControlAccess::MouseDoubleClick(TControl* control, QMouseEvent* event)
{
    TShiftState shift = ShiftFromQt(event->modifiers(), event->buttons()) << ssDouble;
    QPoint p = event->position().toPoint();
    GuardEvent([&] {
        control->DblClick();
        control->MouseDown(ButtonOf(event->button()), shift, p.x(), p.y());
    });
}

void ControlAccess::MouseMove(TControl* control, QMouseEvent* event)
{
    TShiftState shift = ShiftFromQt(event->modifiers(), event->buttons());
    QPoint p = event->position().toPoint();
    GuardEvent([&] { control->MouseMove(shift, p.x(), p.y()); });
}

bool ControlAccess::Wheel(TControl* control, QWheelEvent* event)
{
    if (!control->OnMouseWheel) {
        return false;
    }
    bool handled = false;
    TShiftState shift = ShiftFromQt(event->modifiers(), event->buttons());
    QPoint p = event->position().toPoint();
    GuardEvent([&] {
        control->OnMouseWheel(control, shift, event->angleDelta().y(), TPoint(p.x(), p.y()), handled);
    });
    return handled;
}

void ControlAccess::Enter(TControl* control)
{
    if (control->OnMouseEnter) {
        GuardEvent([&] { control->OnMouseEnter(control); });
    }
}

void ControlAccess::Leave(TControl* control)
{
    if (control->OnMouseLeave) {
        GuardEvent([&] { control->OnMouseLeave(control); });
    }
}

bool ControlAccess::KeyPress(TControl* control, QKeyEvent* event)
{
    auto* wc = dynamic_cast<TWinControl*>(control);
    if (!wc) {
        return false;
    }
    WORD key = VirtualKeyFromQt(event);
    TShiftState shift = ShiftFromQt(event->modifiers());
    TCustomForm* form = GetParentForm(wc);
    bool taken = false;
    GuardEvent([&] {
        // Dialog keys first: Enter and Escape go to the form's default and cancel buttons unless
        // the focused control keeps them.
        if ((key == VK_RETURN || key == VK_ESCAPE) && form && !wc->WantsKey(key) &&
            form->DialogKey(key, shift)) {
            taken = true;
            return;
        }
        if (key != 0) {
            if (form && form != wc && form->KeyPreview()) {
                form->KeyDown(key, shift);
                if (key == 0) {
                    taken = true;
                    return;
                }
            }
            wc->KeyDown(key, shift);
            if (key == 0) {
                taken = true;
                return;
            }
        }
        QString text = event->text();
        if (!text.isEmpty()) {
            char16_t ch = text.at(0).unicode();
            if (form && form != wc && form->KeyPreview()) {
                form->KeyPress(ch);
                if (ch == 0) {
                    taken = true;
                    return;
                }
            }
            wc->KeyPress(ch);
            if (ch == 0) {
                taken = true;
            }
        }
    });
    return taken;
}

bool ControlAccess::KeyRelease(TControl* control, QKeyEvent* event)
{
    auto* wc = dynamic_cast<TWinControl*>(control);
    if (!wc) {
        return false;
    }
    WORD key = VirtualKeyFromQt(event);
    TShiftState shift = ShiftFromQt(event->modifiers());
    TCustomForm* form = GetParentForm(wc);
    bool taken = false;
    GuardEvent([&] {
        if (form && form != wc && form->KeyPreview()) {
            form->KeyUp(key, shift);
            if (key == 0) {
                taken = true;
                return;
            }
        }
        wc->KeyUp(key, shift);
        taken = key == 0;
    });
    return taken;
}

void ControlAccess::FocusIn(TControl* control)
{
    if (auto* wc = dynamic_cast<TWinControl*>(control)) {
        GuardEvent([&] { wc->DoEnter(); });
    }
}

void ControlAccess::FocusOut(TControl* control)
{
    if (auto* wc = dynamic_cast<TWinControl*>(control)) {
        GuardEvent([&] { wc->DoExit(); });
    }
}

void ControlAccess::WindowResized(TControl* control, QWidget* widget)
{
    if (control->placingWidget_) {
        return;
    }
    QSize s = widget->size();
    if (s.width() != control->width_ || s.height() != control->height_) {
        control->width_ = s.width();
        control->height_ = s.height();
        GuardEvent([&] { control->BoundsChanged(true); });
    }
}

void ControlAccess::WindowMoved(TControl* control, QWidget* widget)
{
    if (control->placingWidget_) {
        return;
    }
    control->left_ = widget->x();
    control->top_ = widget->y();
}

bool ControlAccess::CloseRequest(TControl* control, QCloseEvent* event)
{
    auto* form = dynamic_cast<TCustomForm*>(control);
    if (!form) {
        return false;
    }
    // The window's close button asks the form, which decides (OnCloseQuery, OnClose).
    event->ignore();
    GuardEvent([&] { form->Close(); });
    return true;
}

void ControlAccess::Activated(TControl* control, QWidget*)
{
    if (auto* form = dynamic_cast<TCustomForm*>(control)) {
        Screen->FormActivated(form);
    }
}

bool ControlAccess::Paint(TControl* control, QWidget* widget, QPaintEvent*)
{
    auto* graphic = dynamic_cast<TGraphicControl*>(control);
    auto* custom = dynamic_cast<TCustomControl*>(control);
    TCanvas* canvas = graphic ? graphic->canvas_.get() : custom ? custom->canvas_.get() : nullptr;
    if (!canvas) {
        return false;
    }
    QPainter painter(widget);
    if (custom && control->color_ != clNone) {
        painter.fillRect(widget->rect(), ToQColor(control->color_));
    }
    AttachCanvas(canvas, &painter);
    canvas->Font()->Assign(control->Font());
    GuardEvent([&] {
        if (graphic) {
            graphic->Paint();
        } else {
            custom->Paint();
        }
    });
    DetachCanvas(canvas);
    return true;
}

} // namespace Platform
