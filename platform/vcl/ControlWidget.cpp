#include "platform/vcl/ControlWidget.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WindowTableInternal.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinString.h"
#include "platform/win/gdi/GdiQt.h"
#include "platform/win/gdi/GdiTextRecord.h"
#include "platform/win/gdi/WinGdi.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>

#include <algorithm>
#include <optional>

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
    } catch (...) {
        // Nothing may unwind through Qt's event loop; what is not an exception object is still
        // reported.
        Exception wrapped{UnicodeString(u"An unknown exception escaped an event handler")};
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

namespace {

// The paint event in progress on this thread (paint events do not nest across widgets, but a
// Paint that repaints another control synchronously would: the stack keeps them apart).
struct PaintState
{
    QWidget* widget;
    QRect rect;
    bool basePaints = false;
};
thread_local PaintState* currentPaint = nullptr;

UINT ButtonMessage(Qt::MouseButton button, UINT offset)
{
    UINT base = button == Qt::RightButton    ? WM_RBUTTONDOWN
                : button == Qt::MiddleButton ? WM_MBUTTONDOWN
                                             : WM_LBUTTONDOWN;
    return base + offset; // 0 down, 1 up, 2 double click
}

WPARAM MouseKeys(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton) {
        keys |= MK_LBUTTON;
    }
    if (buttons & Qt::RightButton) {
        keys |= MK_RBUTTON;
    }
    if (buttons & Qt::MiddleButton) {
        keys |= MK_MBUTTON;
    }
    if (modifiers & Qt::ShiftModifier) {
        keys |= MK_SHIFT;
    }
    if (modifiers & Qt::ControlModifier) {
        keys |= MK_CONTROL;
    }
    return keys;
}

LPARAM PointParam(QPoint p)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(p.x())),
                      static_cast<WORD>(static_cast<int16_t>(p.y())));
}

// The key data of WM_KEYDOWN..: repeat count 1, the scan code, Alt held (bit 29), the key was
// already down (bit 30, auto-repeat), released (bit 31).
LPARAM KeyData(const QKeyEvent* event, bool up)
{
    uint32_t data = 1 | ((event->nativeScanCode() & 0xFF) << 16);
    if (event->modifiers() & Qt::AltModifier) {
        data |= 1u << 29;
    }
    if (up || event->isAutoRepeat()) {
        data |= 1u << 30;
    }
    if (up) {
        data |= 1u << 31;
    }
    return static_cast<LPARAM>(data);
}

void Run(TControl* control, TMessage& message)
{
    GuardEvent([&] {
        if (control->WindowProc) {
            control->WindowProc(message);
        }
    });
}

void DeliverMouse(TControl* control, QMouseEvent* event, UINT msg)
{
    NoteInputState(event->modifiers(), event->buttons());
    // Client coordinates: a form's client area begins below its menu bar.
    QPoint p = event->position().toPoint();
    // While the pointer is confined, a move seen outside the clip (before the pointer is put
    // back) is reported at the nearest point inside, as the system never lets it leave.
    RECT clip{};
    if (Platform::Input::ActiveCursorClip(clip)) {
        const QPoint global = event->globalPosition().toPoint();
        const QPoint inside(
            std::clamp(global.x(), static_cast<int>(clip.left), static_cast<int>(clip.right) - 1),
            std::clamp(global.y(), static_cast<int>(clip.top), static_cast<int>(clip.bottom) - 1));
        p += inside - global;
    }
    if (auto* wc = dynamic_cast<TWinControl*>(control)) {
        p.ry() -= ControlAccess::ClientOriginTop(wc);
    }
    TMessage message{msg, MouseKeys(event->modifiers(), event->buttons()), PointParam(p), 0};
    DeliverInput(control, message);
}

} // namespace

bool DeliverInput(TControl* control, TMessage& message)
{
    if (auto* wc = dynamic_cast<TWinControl*>(control)) {
        if (FilterMessage(wc->Handle(), message)) {
            return false;
        }
    } else if (TWinControl* parent = control->Parent();
               parent && message.Msg >= WM_MOUSEMOVE && message.Msg <= WM_MBUTTONDBLCLK) {
        // A control without a window of its own: the system gives its mouse messages to the
        // parent's window at the parent's client point, and the application's hook sees them
        // there (a hook that takes one keeps it from the control).
        TMessage atParent = message;
        atParent.LParam =
            MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(LOWORD(message.LParam)) + control->Left()),
                       static_cast<WORD>(static_cast<int16_t>(HIWORD(message.LParam)) + control->Top()));
        if (FilterMessage(parent->Handle(), atParent)) {
            return false;
        }
    }
    Run(control, message);
    return true;
}

bool ControlAccess::ClicksOnMouseUp(TControl* control)
{
    return !control->widget_->inherits("QAbstractButton");
}

void ControlAccess::MousePress(TControl* control, QMouseEvent* event)
{
    DeliverMouse(control, event, ButtonMessage(event->button(), 0));
}

void ControlAccess::MouseRelease(TControl* control, QMouseEvent* event)
{
    DeliverMouse(control, event, ButtonMessage(event->button(), 1));
}

void ControlAccess::MouseDoubleClick(TControl* control, QMouseEvent* event)
{
    // Without csDoubleClicks the second press is a press, as for a window class without
    // CS_DBLCLKS.
    bool doubles = control->ControlStyle().Contains(csDoubleClicks);
    DeliverMouse(control, event, ButtonMessage(event->button(), doubles ? 2 : 0));
}

void ControlAccess::MouseMove(TControl* control, QMouseEvent* event)
{
    NoteInputState(event->modifiers(), event->buttons());
    QPoint p = event->position().toPoint();
    QPointer<QWidget> alive = control->widget_;
    // Under a capture the moves keep coming outside the control: it is then not under the
    // pointer any more.
    SetMouseControl(control->widget_->rect().contains(p) ? control : nullptr);
    if (!alive) {
        return;
    }
    if (!GetCaptureControl()) {
        // As Windows does before each move: the window under the pointer picks its cursor.
        HWND hwnd = nullptr;
        if (auto* wc = dynamic_cast<TWinControl*>(control)) {
            hwnd = wc->Handle();
        }
        TMessage setCursor{WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE),
                           0};
        Run(control, setCursor);
        if (!alive) {
            return;
        }
    }
    DeliverMouse(control, event, WM_MOUSEMOVE);
}

bool ControlAccess::Wheel(TControl* control, QWheelEvent* event)
{
    int delta = event->angleDelta().y();
    if (delta == 0) {
        return false;
    }
    NoteInputState(event->modifiers(), event->buttons());
    WPARAM keys = MouseKeys(event->modifiers(), event->buttons());
    TMessage message{WM_MOUSEWHEEL,
                     MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(static_cast<int16_t>(delta))),
                     PointParam(event->globalPosition().toPoint()), 0};
    if (!DeliverInput(control, message)) {
        return true;
    }
    return message.Result != 0;
}

void ControlAccess::Enter(TControl* control)
{
    SetMouseControl(control);
}

void ControlAccess::Leave(TControl* control)
{
    MouseLeft(control);
}

bool ControlAccess::KeyPress(TControl* control, QKeyEvent* event)
{
    auto* wc = dynamic_cast<TWinControl*>(control);
    if (!wc) {
        return false;
    }
    NoteInputState(event->modifiers(), QGuiApplication::mouseButtons());
    WORD key = VirtualKeyFromQt(event);
    NoteKey(key, true);
    bool alt = event->modifiers() & Qt::AltModifier;
    LPARAM data = KeyData(event, false);
    HWND hwnd = wc->Handle();
    QPointer<QWidget> alive = control->widget_;
    if (key != 0) {
        TMessage down{alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, data, 0};
        if (FilterMessage(hwnd, down)) {
            return true;
        }
        // The control's notification first: a result other than 0 means it took the key.
        TMessage notify{alt ? CN_SYSKEYDOWN : CN_KEYDOWN, key, data, 0};
        Run(wc, notify);
        if (notify.Result != 0 || !alive) {
            return true;
        }
        Run(wc, down);
        if (down.WParam == 0 || !alive) {
            return true;
        }
    }
    QString text = event->text();
    if (text.isEmpty()) {
        return false;
    }
    char16_t c = text.at(0).unicode();
    // Ctrl with a letter types its control character, as Windows has it (whatever text the
    // platform gave); Delete types nothing.
    if ((event->modifiers() & Qt::ControlModifier) && !alt && key >= 'A' && key <= 'Z') {
        c = static_cast<char16_t>(key - 'A' + 1);
    }
    if (c == 0 || c == 0x7F) {
        return false;
    }
    TMessage ch{alt ? WM_SYSCHAR : WM_CHAR, c, data, 0};
    if (FilterMessage(hwnd, ch)) {
        return true;
    }
    TMessage notify{alt ? CN_SYSCHAR : CN_CHAR, ch.WParam, data, 0};
    Run(wc, notify);
    if (notify.Result != 0 || !alive) {
        return true;
    }
    Run(wc, ch);
    return ch.WParam == 0 || !alive;
}

bool ControlAccess::KeyRelease(TControl* control, QKeyEvent* event)
{
    auto* wc = dynamic_cast<TWinControl*>(control);
    // A held key repeats its key-down only: the release X11 sends with each repeat is not the
    // key going up.
    if (!wc || event->isAutoRepeat()) {
        return false;
    }
    NoteInputState(event->modifiers(), QGuiApplication::mouseButtons());
    WORD key = VirtualKeyFromQt(event);
    NoteKey(key, false);
    bool alt = event->modifiers() & Qt::AltModifier;
    LPARAM data = KeyData(event, true);
    TMessage up{alt ? WM_SYSKEYUP : WM_KEYUP, key, data, 0};
    if (FilterMessage(wc->Handle(), up)) {
        return true;
    }
    QPointer<QWidget> alive = control->widget_;
    TMessage notify{CN_KEYUP, key, data, 0};
    Run(wc, notify);
    if (notify.Result != 0 || !alive) {
        return true;
    }
    Run(wc, up);
    return up.WParam == 0 || !alive;
}

void ControlAccess::FocusIn(TControl* control)
{
    if (dynamic_cast<TWinControl*>(control)) {
        TMessage message{WM_SETFOCUS, 0, 0, 0};
        Run(control, message);
    }
}

void ControlAccess::FocusOut(TControl* control)
{
    if (dynamic_cast<TWinControl*>(control)) {
        TMessage message{WM_KILLFOCUS, 0, 0, 0};
        Run(control, message);
    }
}

void ControlAccess::Shown(TControl* control)
{
    if (auto* wc = dynamic_cast<TWinControl*>(control)) {
        if (!wc->HandleAllocated()) {
            GuardEvent([&] { wc->HandleNeeded(); });
        }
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

bool ControlAccess::WindowMoved(TControl* control, QWidget* widget)
{
    if (control->placingWidget_) {
        return false;
    }
    // The window standing where the program put it is the echo of the program's own placement,
    // which the window system reports later; anything else is the system's move.
    if (widget->x() == control->left_ && widget->y() == control->top_) {
        return false;
    }
    control->left_ = widget->x();
    control->top_ = widget->y();
    return true;
}

namespace {

// Runs the thread's message hooks for a change the control's window has already taken.
void HooksOnly(TControl* control, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* wc = dynamic_cast<TWinControl*>(control);
    if (!wc || !wc->HandleAllocated()) {
        return;
    }
    TMessage message{msg, wParam, lParam, 0};
    GuardEvent([&] { WindowTableInternal::RunSentMessage(wc->Handle(), message, false, [] {}); });
}

// "Form.Control (TClass)": the control whose paint draws the texts noted meanwhile.
std::string ControlPath(TControl* control)
{
    std::string path;
    TCustomForm* form = GetParentForm(control);
    if (form && form != control) {
        path = Utf16ToUtf8(form->Name().c_str()) + ".";
    }
    const UnicodeString name = control->Name();
    path += name.IsEmpty() ? std::string("(unnamed)") : Utf16ToUtf8(name.c_str());
    return path + " (" + Utf16ToUtf8(control->ClassName().c_str()) + ")";
}

} // namespace

void ControlAccess::MovedForHooks(TControl* control, QWidget* widget)
{
    HooksOnly(control, WM_MOVE, 0, MAKELPARAM(widget->x(), widget->y()));
}

void ControlAccess::MovedBySystem(TControl* control, QWidget* widget)
{
    auto* wc = dynamic_cast<TWinControl*>(control);
    if (!wc || !wc->HandleAllocated()) {
        return;
    }
    const QPoint client = widget->mapToGlobal(QPoint(0, ClientOriginTop(wc)));
    TMessage message{WM_MOVE, 0, MAKELPARAM(client.x(), client.y()), 0};
    GuardEvent([&] {
        WindowTableInternal::RunSentMessage(wc->Handle(), message, false, [&] {
            if (control->WindowProc) {
                control->WindowProc(message);
            }
        });
    });
}

void ControlAccess::SizedForHooks(TControl* control, QWidget* widget)
{
    HooksOnly(control, WM_SIZE, 0, MAKELPARAM(widget->width(), widget->height()));
}

void ControlAccess::ShownForHooks(TControl* control, bool shown)
{
    HooksOnly(control, WM_SHOWWINDOW, shown ? 1 : 0, 0);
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

bool ControlAccess::Paint(TControl* control, QWidget* widget, QPaintEvent* event)
{
    PaintState state{widget, event->rect()};
    PaintState* outer = currentPaint;
    currentPaint = &state;
    std::optional<Gdi::TextContextScope> context;
    if (Gdi::TextObserved()) {
        context.emplace(ControlPath(control), !widget->isEnabled());
    }
    TMessage message{WM_PAINT, 0, 0, 0};
    Run(control, message);
    currentPaint = outer;
    return !state.basePaints;
}

void ControlAccess::BasePaint(TControl*)
{
    if (currentPaint) {
        currentPaint->basePaints = true;
    }
}

void ControlAccess::PaintCanvas(TControl* control)
{
    PaintState* state = currentPaint;
    if (!state || state->widget != control->widget_) {
        // A paint message sent outside a paint event: the control paints on the next one.
        control->Invalidate();
        return;
    }
    auto* graphic = dynamic_cast<TGraphicControl*>(control);
    auto* custom = dynamic_cast<TCustomControl*>(control);
    TCanvas* canvas = graphic ? graphic->canvas_.get() : custom ? custom->canvas_.get() : nullptr;
    if (!canvas) {
        state->basePaints = true;
        return;
    }
    // A double-buffered control (a graphic control: its parent) paints into a back buffer that
    // goes to the screen in one step.
    auto* windowed = custom ? static_cast<TWinControl*>(custom) : control->Parent();
    bool buffered = windowed && windowed->DoubleBuffered();
    QWidget* widget = state->widget;
    QRect clip = state->rect;
    QPainter screen(widget);
    QImage buffer;
    std::optional<QPainter> back;
    QPainter* painter = &screen;
    std::optional<Gdi::TextBackdropScope> backdrop;
    if (buffered) {
        backdrop.emplace(&screen);
        buffer = QImage(widget->size(), QImage::Format_ARGB32_Premultiplied);
        buffer.fill(Qt::transparent);
        back.emplace(&buffer);
        painter = &*back;
    }
    if (custom && control->color_ != clNone && !control->ControlStyle().Contains(csOpaque)) {
        painter->fillRect(clip, ToQColor(control->color_));
    }
    AttachCanvas(canvas, painter);
    canvas->Font()->Assign(control->Font());
    // Paint sees the invalid part as Canvas->ClipRect and draws only there.
    IntersectClipRect(canvas->Handle(), clip.x(), clip.y(), clip.x() + clip.width(),
                      clip.y() + clip.height());
    struct Detach
    {
        TCanvas* canvas;
        ~Detach() { DetachCanvas(canvas); }
    } detach{canvas};
    if (graphic) {
        graphic->Paint();
    } else {
        custom->Paint();
    }
    if (buffered) {
        DetachCanvas(canvas);
        back.reset();
        screen.drawImage(clip.topLeft(), buffer, clip);
    }
}

} // namespace Platform
