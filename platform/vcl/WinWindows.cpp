// Window placement, stacking and state; finding windows by class and caption, with the names
// each process publishes for the others; window classes and the hidden windows made from them.

#include "platform/vcl/WinWindows.h"

#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindowsInternal.h"
#include "platform/vcl/WindowTableInternal.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"
#include "platform/win/gdi/WinGdi.h"

#include <QApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cxxabi.h>
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

using namespace Platform::WindowState;
namespace WTI = Platform::WindowTableInternal;
using Platform::EqualNoCase;
using Platform::Utf16ToUtf8;
using Platform::Utf8ToUtf16;

namespace {

struct WindowClass
{
    ATOM atom = 0;
    std::u16string name;
    WNDCLASSW wc{};
};

struct Registry
{
    std::unordered_map<uint32_t, std::unique_ptr<State>> states;
    std::map<uint32_t, ClassWindow> classWindows;
    std::vector<WindowClass> classes;
    ATOM nextAtom = 0xC100;
    HWND locked = nullptr;
    bool publishPending = false;
};

// The user-interface thread's tables; never destroyed (handles may go during exit).
Registry& Reg()
{
    static auto* reg = new Registry;
    return *reg;
}

HWND ToHwnd(uint32_t v)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(v));
}

std::u16string ClassNameOf(TWinControl* control)
{
    const char* mangled = typeid(*control).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    size_t colon = name.rfind("::");
    if (colon != std::string::npos) {
        name = name.substr(colon + 2);
    }
    return Utf8ToUtf16(name);
}

WindowClass* FindClass(LPCWSTR name)
{
    for (WindowClass& c : Reg().classes) {
        if (IS_INTRESOURCE(name) ? c.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name))
                                 : EqualNoCase(c.name, name)) {
            return &c;
        }
    }
    return nullptr;
}

bool IsForm(TWinControl* control)
{
    return dynamic_cast<TCustomForm*>(control) != nullptr;
}

// A window as FindWindowExW compares it.
struct Candidate
{
    HWND hwnd;
    std::u16string className;
    std::u16string caption;
    ATOM atom = 0;
    bool visible = false;
    RECT rect{0, 0, 0, 0};
    std::u16string instance{}; // another program's window: WM_CLASS's instance name, matched too
};

RECT ScreenRectOf(QWidget* widget)
{
    QRect r = widget->isWindow() ? widget->frameGeometry()
                                 : QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

// This process's top-level windows (forms and hidden windows with no parent), in the order they
// were made.
std::vector<Candidate> LocalTopLevel()
{
    std::vector<uint32_t> handles;
    {
        WTI::Table& t = WTI::Windows();
        std::lock_guard lock(t.mutex);
        for (auto& [hwnd, entry] : t.windows) {
            handles.push_back(hwnd);
        }
    }
    std::sort(handles.begin(), handles.end());
    std::vector<Candidate> out;
    for (uint32_t v : handles) {
        HWND h = ToHwnd(v);
        if (TWinControl* c = FindControl(h)) {
            if (IsForm(c) && c->Widget()->isWindow()) {
                out.push_back({h, ClassNameOf(c), c->Caption().c_str(), 0, c->Widget()->isVisible(),
                               ScreenRectOf(c->Widget())});
            }
        } else if (ClassWindow* w = FindClassWindow(h)) {
            if (!w->messageOnly && !w->parent) {
                out.push_back({h, w->className, w->caption, w->atom, (w->style & WS_VISIBLE) != 0, w->rect});
            }
        }
    }
    return out;
}

std::string NamesPath(int slot)
{
    return Platform::RuntimeFolder() + "/hwnd-names-" + std::to_string(slot);
}

std::string Escape(const std::u16string& text)
{
    std::string out;
    for (char c : Utf16ToUtf8(text)) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::u16string Unescape(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            char n = text[++i];
            out += n == 't' ? '\t' : n == 'n' ? '\n' : n;
        } else {
            out += text[i];
        }
    }
    return Utf8ToUtf16(out);
}

// One line per window: handle, visible flag, left top right bottom, class, caption.
void PublishNow()
{
    Reg().publishPending = false;
    int slot = WTI::Windows().slot;
    if (slot < 0) {
        return;
    }
    std::string text;
    for (const Candidate& c : LocalTopLevel()) {
        char head[96];
        std::snprintf(head, sizeof head, "%u\t%d\t%d %d %d %d\t", static_cast<unsigned>(WTI::Value(c.hwnd)),
                      c.visible ? 1 : 0, static_cast<int>(c.rect.left), static_cast<int>(c.rect.top),
                      static_cast<int>(c.rect.right), static_cast<int>(c.rect.bottom));
        text += head + Escape(c.className) + "\t" + Escape(c.caption) + "\n";
    }
    // Written whole and renamed into place, so a reader sees the old list or the new one.
    std::string path = NamesPath(slot);
    std::string temporary = path + ".new";
    if (FILE* f = std::fopen(temporary.c_str(), "w")) {
        bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
        written = std::fclose(f) == 0 && written;
        if (written) {
            std::rename(temporary.c_str(), path.c_str());
        } else {
            std::remove(temporary.c_str());
        }
    }
}

// The windows the user's other live processes published.
std::vector<Candidate> RemoteTopLevel(int onlySlot = -1)
{
    std::vector<Candidate> out;
    int own = WTI::Windows().slot;
    // The slots that published a list, in slot order.
    std::vector<int> published;
    if (onlySlot >= 0) {
        published.push_back(onlySlot);
    } else if (DIR* folder = ::opendir(Platform::RuntimeFolder().c_str())) {
        const std::string prefix = "hwnd-names-";
        while (dirent* e = ::readdir(folder)) {
            std::string name = e->d_name;
            int slot = -1;
            if (name.compare(0, prefix.size(), prefix) == 0 &&
                std::sscanf(name.c_str() + prefix.size(), "%d", &slot) == 1 &&
                name == prefix + std::to_string(slot) && slot >= 0 &&
                slot < static_cast<int>(WTI::kSlotCount)) {
                published.push_back(slot);
            }
        }
        ::closedir(folder);
        std::sort(published.begin(), published.end());
    }
    for (int slot : published) {
        if (slot == own) {
            continue;
        }
        FILE* f = std::fopen(NamesPath(slot).c_str(), "r");
        if (!f) {
            continue;
        }
        if (WTI::SlotOwner(slot) == 0) {
            std::fclose(f);
            continue;
        }
        char line[4096];
        while (std::fgets(line, sizeof line, f)) {
            std::string s(line);
            if (!s.empty() && s.back() == '\n') {
                s.pop_back();
            }
            std::vector<std::string> fields;
            size_t start = 0;
            for (size_t tab; (tab = s.find('\t', start)) != std::string::npos; start = tab + 1) {
                fields.push_back(s.substr(start, tab - start));
            }
            fields.push_back(s.substr(start));
            if (fields.size() != 5) {
                continue;
            }
            unsigned value = 0;
            int l = 0, t = 0, r = 0, b = 0;
            if (std::sscanf(fields[0].c_str(), "%u", &value) != 1 ||
                std::sscanf(fields[2].c_str(), "%d %d %d %d", &l, &t, &r, &b) != 4 ||
                WTI::SlotOf(value) != slot) {
                continue;
            }
            out.push_back({ToHwnd(value), Unescape(fields[3]), Unescape(fields[4]), 0, fields[1] == "1",
                           RECT{l, t, r, b}});
        }
        std::fclose(f);
    }
    return out;
}

std::optional<Candidate> RemoteWindow(HWND hwnd)
{
    for (const Candidate& c : RemoteTopLevel(WTI::SlotOf(WTI::Value(hwnd)))) {
        if (c.hwnd == hwnd) {
            return c;
        }
    }
    return std::nullopt;
}

// Publishes again when a form shows, hides, moves or changes its caption.
class NameWatcher final : public QObject
{
protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowTitleChange:
            if (object->isWidgetType() && static_cast<QWidget*>(object)->isWindow()) {
                PublishWindowNamesSoon();
            }
            break;
        default:
            break;
        }
        return false;
    }
};

bool Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

// The handle's window: a control's, a hidden one, or another process's; with the error set.
enum class Kind
{
    None,
    Control,
    Hidden,
    Remote,
    Foreign // another program's window on the display
};

Kind KindOf(HWND hwnd)
{
    if (FindControl(hwnd)) {
        return Kind::Control;
    }
    if (FindClassWindow(hwnd)) {
        return Kind::Hidden;
    }
    if (IsRemote(hwnd)) {
        return Kind::Remote;
    }
    if (Platform::DesktopWindows::IsForeign(hwnd)) {
        return Kind::Foreign;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return Kind::None;
}

void SetTopMost(QWidget* window, bool on)
{
    QWindow* handle = window->windowHandle();
    if (!handle) {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        return;
    }
    // On the window itself, not the widget: the widget would hide and map the window again.
    if (handle->flags().testFlag(Qt::WindowStaysOnTopHint) != on) {
        handle->setFlag(Qt::WindowStaysOnTopHint, on);
    }
    if (on) {
        handle->raise();
    }
}

// Whether the top-level window has no frame and stands exactly over its monitor.
bool CoversItsMonitor(QWidget* window)
{
    QScreen* screen = window->screen();
    return screen && window->isVisible() && window->windowFlags().testFlag(Qt::FramelessWindowHint) &&
           window->geometry() == screen->geometry();
}

// The window manager's full-screen state, on the window itself (the widget would map the window
// anew); its place stays the one given.
void SetFullScreen(HWND hwnd, QWidget* window, bool on)
{
    QWindow* handle = window->windowHandle();
    if (!handle) {
        return;
    }
    if (!on && window->property("orbelleFullScreen").toBool()) {
        // Asked of the window manager itself too: Qt may not have heard yet that the state began.
        window->setProperty("orbelleFullScreen", false);
        Platform::DesktopWindows::EndFullScreen(hwnd);
    }
    if (on) {
        window->setProperty("orbelleFullScreen", true);
    }
    if (handle->windowStates().testFlag(Qt::WindowFullScreen) == on) {
        return;
    }
    handle->setWindowStates(on ? (handle->windowStates() | Qt::WindowFullScreen)
                               : (handle->windowStates() & ~Qt::WindowFullScreen));
}

std::vector<HWND> Siblings(HWND hwnd)
{
    std::vector<HWND> out;
    TWinControl* control = FindControl(hwnd);
    TWinControl* parent = control ? control->Parent() : nullptr;
    if (parent &&
        !(control && control->Widget()->isWindow() && !parent->Widget()->isAncestorOf(control->Widget()))) {
        for (int i = 0; i < parent->ControlCount(); ++i) {
            if (auto* w = dynamic_cast<TWinControl*>(parent->Controls(i))) {
                out.push_back(w->Handle());
            }
        }
        return out;
    }
    if (ClassWindow* cw = FindClassWindow(hwnd); cw && cw->parent) {
        for (auto& [v, w] : Reg().classWindows) {
            if (w.parent == cw->parent) {
                out.push_back(ToHwnd(v));
            }
        }
        return out;
    }
    for (const Candidate& c : LocalTopLevel()) {
        out.push_back(c.hwnd);
    }
    // Top-level windows go in the display's stacking order, topmost first, as the system's
    // z-order does; those the display does not stack yet (never shown) follow in creation order.
    std::vector<HWND> stacked;
    if (Platform::DesktopWindows::OwnStacking(stacked) && !stacked.empty()) {
        std::vector<HWND> ordered;
        for (HWND h : stacked) {
            if (std::find(out.begin(), out.end(), h) != out.end()) {
                ordered.push_back(h);
            }
        }
        for (HWND h : out) {
            if (std::find(ordered.begin(), ordered.end(), h) == ordered.end()) {
                ordered.push_back(h);
            }
        }
        out = std::move(ordered);
    }
    return out;
}

std::u16string TextOf(HWND hwnd, bool className)
{
    if (TWinControl* c = FindControl(hwnd)) {
        return className ? ClassNameOf(c) : std::u16string(c->Caption().c_str());
    }
    if (ClassWindow* w = FindClassWindow(hwnd)) {
        return className ? w->className : w->caption;
    }
    if (auto remote = RemoteWindow(hwnd)) {
        return className ? remote->className : remote->caption;
    }
    if (std::u16string text; Platform::DesktopWindows::Text(hwnd, className, text)) {
        return text;
    }
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return {};
}

int CopyText(const std::u16string& text, LPWSTR out, int max)
{
    if (!out || max <= 0) {
        return 0;
    }
    int n = std::min(static_cast<int>(text.size()), max - 1);
    std::copy_n(text.begin(), n, out);
    out[n] = 0;
    return n;
}

} // namespace

namespace Platform::WindowState {

State& StateOf(HWND hwnd)
{
    auto& slot = Reg().states[WTI::Value(hwnd)];
    if (!slot) {
        slot = std::make_unique<State>();
        if (QWidget* widget = WidgetOf(hwnd)) {
            // The control's handle goes with its widget.
            QObject::connect(widget, &QObject::destroyed, [hwnd] { ForgetState(hwnd); });
        }
    }
    return *slot;
}

State* FindState(HWND hwnd)
{
    auto it = Reg().states.find(WTI::Value(hwnd));
    return it == Reg().states.end() ? nullptr : it->second.get();
}

void ForgetState(HWND hwnd)
{
    Reg().states.erase(WTI::Value(hwnd));
    if (Reg().locked == hwnd) {
        Reg().locked = nullptr;
    }
}

ClassWindow* FindClassWindow(HWND hwnd)
{
    auto it = Reg().classWindows.find(WTI::Value(hwnd));
    return it == Reg().classWindows.end() ? nullptr : &it->second;
}

QWidget* WidgetOf(HWND hwnd)
{
    TWinControl* control = FindControl(hwnd);
    return control ? control->Widget() : nullptr;
}

bool IsRemote(HWND hwnd)
{
    uint32_t v = WTI::Value(hwnd);
    int slot = WTI::SlotOf(v);
    return (v & WTI::kCounterMask) != 0 && slot >= 0 && slot != WTI::Windows().slot &&
           WTI::SlotOwner(slot) != 0;
}

void PublishWindowNamesSoon()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        PublishNow();
        return;
    }
    if (!Reg().publishPending) {
        Reg().publishPending = true;
        QTimer::singleShot(0, app, [] { PublishNow(); });
    }
}

} // namespace Platform::WindowState

namespace Platform {

// Called when the process starts receiving messages: from then on its forms are findable.
void StartWindowNames()
{
    QCoreApplication* app = QCoreApplication::instance();
    static bool started = false;
    if (!app || started) {
        return;
    }
    started = true;
    app->installEventFilter(new NameWatcher);
    // At once: a list left behind by an earlier owner of this slot names no window of ours.
    PublishNow();
}

} // namespace Platform

// ---- Placement and state ----------------------------------------------------------------------

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    switch (KindOf(hWnd)) {
    case Kind::None:
        return FALSE;
    case Kind::Remote:
        return Fail(ERROR_ACCESS_DENIED);
    case Kind::Foreign:
        return Platform::DesktopWindows::Place(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags) ? TRUE : FALSE;
    case Kind::Hidden: {
        ClassWindow* w = FindClassWindow(hWnd);
        if (!(uFlags & SWP_NOMOVE)) {
            w->rect = RECT{X, Y, X + (w->rect.right - w->rect.left), Y + (w->rect.bottom - w->rect.top)};
        }
        if (!(uFlags & SWP_NOSIZE)) {
            w->rect.right = w->rect.left + cx;
            w->rect.bottom = w->rect.top + cy;
        }
        if (uFlags & SWP_SHOWWINDOW) {
            w->style |= WS_VISIBLE;
        }
        if (uFlags & SWP_HIDEWINDOW) {
            w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        }
        if (!(uFlags & SWP_NOZORDER) &&
            (hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST)) {
            w->exStyle = hWndInsertAfter == HWND_TOPMOST ? (w->exStyle | WS_EX_TOPMOST)
                                                         : (w->exStyle & ~static_cast<DWORD>(WS_EX_TOPMOST));
        }
        PublishWindowNamesSoon();
        return TRUE;
    }
    case Kind::Control:
        break;
    }
    TWinControl* control = FindControl(hWnd);
    QWidget* widget = control->Widget();
    if (widget->isWindow() && !(uFlags & SWP_NOMOVE) && !(uFlags & SWP_NOSIZE) &&
        !(widget->screen() && QRect(X, Y, cx, cy) == widget->screen()->geometry())) {
        // Out of the full-screen state first: the window manager ending it puts back the place the
        // window had before, which must not undo the new one.
        SetFullScreen(hWnd, widget, false);
    }
    if (!(uFlags & SWP_NOMOVE) || !(uFlags & SWP_NOSIZE)) {
        int left = uFlags & SWP_NOMOVE ? control->Left() : X;
        int top = uFlags & SWP_NOMOVE ? control->Top() : Y;
        int width = uFlags & SWP_NOSIZE ? control->Width() : cx;
        int height = uFlags & SWP_NOSIZE ? control->Height() : cy;
        control->SetBounds(left, top, width, height);
        if (widget->isWindow() && !IsForm(control)) {
            // A control made a window of its own (SetParent to null) is placed on the screen.
            widget->setGeometry(left, top, width, height);
        }
    }
    if (uFlags & SWP_HIDEWINDOW) {
        control->SetVisible(false);
    }
    bool activate = !(uFlags & SWP_NOACTIVATE) && widget->isWindow() && !(uFlags & SWP_HIDEWINDOW);
    if (uFlags & SWP_SHOWWINDOW) {
        if (activate) {
            control->SetVisible(true);
        } else {
            bool had = widget->testAttribute(Qt::WA_ShowWithoutActivating);
            widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
            control->SetVisible(true);
            widget->setVisible(true);
            widget->setAttribute(Qt::WA_ShowWithoutActivating, had);
        }
    }
    // Stacked once shown: a window made by showing takes the stacking it is given.
    if (!(uFlags & SWP_NOZORDER)) {
        if (hWndInsertAfter == HWND_TOPMOST || hWndInsertAfter == HWND_NOTOPMOST) {
            if (widget->isWindow()) {
                SetTopMost(widget, hWndInsertAfter == HWND_TOPMOST);
            } else {
                widget->raise();
            }
        } else if (hWndInsertAfter == HWND_TOP) {
            widget->raise();
        } else if (hWndInsertAfter == HWND_BOTTOM) {
            widget->lower();
        } else if (QWidget* above = WidgetOf(hWndInsertAfter)) {
            if (widget->isWindow() && above->isWindow()) {
                // Qt stacks siblings inside a window only; top-level windows are stacked on the
                // display.
                Platform::DesktopWindows::PlaceBelow(hWnd, hWndInsertAfter);
            } else {
                widget->stackUnder(above);
            }
        }
    }
    if (widget->isWindow() &&
        (!(uFlags & SWP_NOMOVE) || !(uFlags & SWP_NOSIZE) || (uFlags & SWP_SHOWWINDOW))) {
        SetFullScreen(hWnd, widget, CoversItsMonitor(widget));
    }
    if (activate && widget->isVisible()) {
        widget->activateWindow();
    }
    if (uFlags & SWP_FRAMECHANGED) {
        widget->update();
    }
    return TRUE;
}

BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    switch (KindOf(hWnd)) {
    case Kind::None:
        return FALSE;
    case Kind::Remote:
        return Fail(ERROR_ACCESS_DENIED);
    case Kind::Foreign: {
        BOOL was = FALSE;
        return Platform::DesktopWindows::Show(hWnd, nCmdShow, was) ? was : FALSE;
    }
    case Kind::Hidden: {
        ClassWindow* w = FindClassWindow(hWnd);
        BOOL was = (w->style & WS_VISIBLE) != 0;
        w->style =
            nCmdShow == SW_HIDE ? (w->style & ~static_cast<DWORD>(WS_VISIBLE)) : (w->style | WS_VISIBLE);
        PublishWindowNamesSoon();
        return was;
    }
    case Kind::Control:
        break;
    }
    TWinControl* control = FindControl(hWnd);
    QWidget* widget = control->Widget();
    BOOL was = widget->isVisible() ? TRUE : FALSE;
    switch (nCmdShow) {
    case SW_HIDE:
        control->SetVisible(false);
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
    case SW_SHOWMINNOACTIVE: {
        bool had = widget->testAttribute(Qt::WA_ShowWithoutActivating);
        widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
        control->SetVisible(true);
        widget->setVisible(true);
        if (nCmdShow == SW_SHOWMINNOACTIVE && widget->isWindow()) {
            widget->setWindowState(widget->windowState() | Qt::WindowMinimized);
        }
        widget->setAttribute(Qt::WA_ShowWithoutActivating, had);
    } break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        control->SetVisible(true);
        if (widget->isWindow()) {
            widget->setWindowState(widget->windowState() | Qt::WindowMinimized);
        }
        break;
    case SW_SHOWMAXIMIZED:
        control->SetVisible(true);
        if (widget->isWindow()) {
            widget->setWindowState((widget->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        }
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        control->SetVisible(true);
        if (widget->isWindow()) {
            widget->setWindowState(widget->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
            widget->activateWindow();
        }
        break;
    default:
        control->SetVisible(true);
        if (widget->isWindow()) {
            widget->activateWindow();
        }
        break;
    }
    return was;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    if (!lpRect) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (QWidget* widget = WidgetOf(hWnd)) {
        *lpRect = ScreenRectOf(widget);
        return TRUE;
    }
    if (ClassWindow* w = FindClassWindow(hWnd)) {
        *lpRect = w->rect;
        return TRUE;
    }
    if (auto remote = RemoteWindow(hWnd)) {
        *lpRect = remote->rect;
        return TRUE;
    }
    if (Platform::DesktopWindows::Rect(hWnd, *lpRect)) {
        return TRUE;
    }
    return Fail(ERROR_INVALID_WINDOW_HANDLE);
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    if (!lpRect) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (TWinControl* control = FindControl(hWnd)) {
        *lpRect = RECT{0, 0, control->ClientWidth(), control->ClientHeight()};
        return TRUE;
    }
    if (ClassWindow* w = FindClassWindow(hWnd)) {
        *lpRect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
        return TRUE;
    }
    if (auto remote = RemoteWindow(hWnd)) {
        *lpRect = RECT{0, 0, remote->rect.right - remote->rect.left, remote->rect.bottom - remote->rect.top};
        return TRUE;
    }
    // The desktop window and other programs' windows, known only as a whole: all client.
    RECT whole{};
    if (Platform::DesktopWindows::Rect(hWnd, whole)) {
        *lpRect = RECT{0, 0, whole.right - whole.left, whole.bottom - whole.top};
        return TRUE;
    }
    return Fail(ERROR_INVALID_WINDOW_HANDLE);
}

BOOL IsIconic(HWND hWnd)
{
    BOOL iconic = FALSE;
    if (Platform::DesktopWindows::Iconic(hWnd, iconic)) {
        return iconic;
    }
    QWidget* widget = WidgetOf(hWnd);
    return widget && widget->window()->isMinimized() ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd)
{
    if (QWidget* widget = WidgetOf(hWnd)) {
        return widget->isVisible() ? TRUE : FALSE;
    }
    if (ClassWindow* w = FindClassWindow(hWnd)) {
        return (w->style & WS_VISIBLE) != 0 && (!w->parent || IsWindowVisible(w->parent)) ? TRUE : FALSE;
    }
    if (auto remote = RemoteWindow(hWnd)) {
        return remote->visible ? TRUE : FALSE;
    }
    BOOL visible = FALSE;
    return Platform::DesktopWindows::Visible(hWnd, visible) ? visible : FALSE;
}

BOOL SetForegroundWindow(HWND hWnd)
{
    switch (KindOf(hWnd)) {
    case Kind::None:
        return FALSE;
    case Kind::Remote:
        return Fail(ERROR_ACCESS_DENIED);
    case Kind::Foreign:
        return Platform::DesktopWindows::Activate(hWnd) ? TRUE : FALSE;
    case Kind::Hidden:
        return TRUE;
    case Kind::Control:
        break;
    }
    QWidget* window = WidgetOf(hWnd)->window();
    window->raise();
    window->activateWindow();
    return TRUE;
}

HWND GetForegroundWindow()
{
    QWidget* active = QApplication::activeWindow();
    for (const Candidate& c : LocalTopLevel()) {
        if (WidgetOf(c.hwnd) == active && active) {
            return c.hwnd;
        }
    }
    return nullptr;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent)
{
    HWND old = GetParent(hWndChild);
    if (ClassWindow* w = FindClassWindow(hWndChild)) {
        w->parent = hWndNewParent == HWND_MESSAGE ? nullptr : hWndNewParent;
        w->messageOnly = hWndNewParent == HWND_MESSAGE;
        PublishWindowNamesSoon();
        return old;
    }
    TWinControl* control = FindControl(hWndChild);
    if (!control) {
        SetLastError(IsRemote(hWndChild) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    QWidget* widget = control->Widget();
    if (!hWndNewParent || hWndNewParent == GetDesktopWindow()) {
        // A window of its own at the same place on the screen; the desktop window as the parent
        // means the same. It stays on the X screen its window was on (screens of a display with
        // several X screens all start at 0, 0, so the place alone does not name one).
        QPoint at = widget->mapToGlobal(QPoint(0, 0));
        QScreen* screen = widget->window()->screen();
        bool shown = widget->isVisible();
        widget->setParent(nullptr, Qt::Window | Qt::FramelessWindowHint);
        if (screen) {
            widget->setScreen(screen);
        }
        widget->move(at);
        widget->setVisible(shown);
        return old;
    }
    auto* parent = FindControl(hWndNewParent);
    if (!parent || parent == control) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (control->Parent() == parent && widget->parentWidget() != parent->Widget()) {
        // Back from being a window of its own (no longer a monitor's full-screen window).
        SetFullScreen(hWndChild, widget, false);
        bool shown = control->Visible();
        widget->setParent(parent->Widget());
        control->SetBounds(control->Left(), control->Top(), control->Width(), control->Height());
        widget->setGeometry(control->Left(), control->Top(), control->Width(), control->Height());
        widget->setVisible(shown);
    } else {
        control->SetParent(parent);
    }
    return old;
}

HWND GetParent(HWND hWnd)
{
    if (ClassWindow* w = FindClassWindow(hWnd)) {
        return w->parent;
    }
    TWinControl* control = FindControl(hWnd);
    if (!control) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (control->Widget()->isWindow()) {
        if (auto* form = dynamic_cast<TCustomForm*>(control)) {
            return form->ParentWindow();
        }
        return nullptr;
    }
    return control->Parent() ? control->Parent()->Handle() : nullptr;
}

HWND GetAncestor(HWND hwnd, UINT gaFlags)
{
    if (gaFlags == GA_PARENT) {
        TWinControl* control = FindControl(hwnd);
        if (control && control->Widget()->isWindow()) {
            return nullptr;
        }
        return GetParent(hwnd);
    }
    HWND root = hwnd;
    for (HWND up; (up = GetAncestor(root, GA_PARENT)) != nullptr;) {
        root = up;
    }
    if (gaFlags == GA_ROOTOWNER) {
        for (HWND owner; (owner = GetParent(root)) != nullptr && owner != root;) {
            root = owner;
        }
    }
    return KindOf(hwnd) == Kind::None ? nullptr : root;
}

HWND GetWindow(HWND hWnd, UINT uCmd)
{
    if (KindOf(hWnd) == Kind::None) {
        return nullptr;
    }
    if (uCmd == GW_OWNER) {
        TWinControl* control = FindControl(hWnd);
        return control && control->Widget()->isWindow() ? GetParent(hWnd) : nullptr;
    }
    if (uCmd == GW_CHILD) {
        auto* control = FindControl(hWnd);
        for (int i = 0; control && i < control->ControlCount(); ++i) {
            if (auto* w = dynamic_cast<TWinControl*>(control->Controls(i))) {
                return w->Handle();
            }
        }
        for (auto& [v, w] : Reg().classWindows) {
            if (w.parent == hWnd) {
                return ToHwnd(v);
            }
        }
        return nullptr;
    }
    std::vector<HWND> siblings = Siblings(hWnd);
    auto it = std::find(siblings.begin(), siblings.end(), hWnd);
    if (siblings.empty()) {
        return nullptr;
    }
    switch (uCmd) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        return it != siblings.end() && it + 1 != siblings.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV:
        return it != siblings.end() && it != siblings.begin() ? *(it - 1) : nullptr;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags)
{
    TWinControl* control = FindControl(hWnd);
    if (!control) {
        return FindClassWindow(hWnd) ? TRUE : Fail(ERROR_INVALID_WINDOW_HANDLE);
    }
    if (flags & (RDW_INVALIDATE | RDW_FRAME | RDW_ERASE)) {
        RECT box{};
        if (flags & RDW_FRAME) {
            InvalidateRect(hWnd, nullptr, TRUE);
        } else if (hrgnUpdate && GetRgnBox(hrgnUpdate, &box) != 0) {
            InvalidateRect(hWnd, &box, TRUE);
        } else {
            InvalidateRect(hWnd, lprcUpdate, TRUE);
        }
    }
    if (flags & RDW_ALLCHILDREN) {
        for (int i = 0; i < control->ControlCount(); ++i) {
            if (auto* child = dynamic_cast<TWinControl*>(control->Controls(i))) {
                RedrawWindow(child->Handle(), nullptr, nullptr, flags & ~static_cast<UINT>(RDW_UPDATENOW));
            }
        }
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        UpdateWindow(hWnd);
    }
    return TRUE;
}

BOOL LockWindowUpdate(HWND hWndLock)
{
    Registry& r = Reg();
    if (!hWndLock) {
        if (QWidget* widget = WidgetOf(r.locked)) {
            widget->setUpdatesEnabled(true);
        }
        r.locked = nullptr;
        return TRUE;
    }
    if (r.locked && r.locked != hWndLock) {
        return Fail(ERROR_SCREEN_ALREADY_LOCKED);
    }
    QWidget* widget = WidgetOf(hWndLock);
    if (!widget) {
        return FindClassWindow(hWndLock) ? TRUE : Fail(ERROR_INVALID_WINDOW_HANDLE);
    }
    r.locked = hWndLock;
    widget->setUpdatesEnabled(false);
    return TRUE;
}

// ---- Finding windows ---------------------------------------------------------------------------

HWND FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow)
{
    std::vector<Candidate> candidates;
    if (!hWndParent || hWndParent == HWND_MESSAGE) {
        if (!hWndParent) {
            candidates = LocalTopLevel();
            std::vector<Candidate> remote = RemoteTopLevel();
            candidates.insert(candidates.end(), remote.begin(), remote.end());
            // Then other programs' windows on the display, read only when ours name none.
            auto matches = [&](const Candidate& c) {
                return (!lpszClass || IS_INTRESOURCE(lpszClass) || EqualNoCase(c.className, lpszClass)) &&
                       (!lpszWindow || c.caption == lpszWindow);
            };
            const bool found = std::any_of(candidates.begin(), candidates.end(), matches);
            if (!found || hWndChildAfter) {
                for (auto& named : Platform::DesktopWindows::ForeignTopLevel()) {
                    Candidate c{named.hwnd, std::move(named.className), std::move(named.caption)};
                    c.instance = std::move(named.instance);
                    candidates.push_back(std::move(c));
                }
            }
        } else {
            for (auto& [v, w] : Reg().classWindows) {
                if (w.messageOnly) {
                    candidates.push_back({ToHwnd(v), w.className, w.caption, w.atom});
                }
            }
        }
    } else {
        if (auto* parent = FindControl(hWndParent)) {
            for (int i = 0; i < parent->ControlCount(); ++i) {
                if (auto* w = dynamic_cast<TWinControl*>(parent->Controls(i))) {
                    candidates.push_back({w->Handle(), ClassNameOf(w), w->Caption().c_str()});
                }
            }
        }
        for (auto& [v, w] : Reg().classWindows) {
            if (w.parent == hWndParent) {
                candidates.push_back({ToHwnd(v), w.className, w.caption, w.atom});
            }
        }
    }
    bool after = hWndChildAfter == nullptr;
    for (const Candidate& c : candidates) {
        if (!after) {
            after = c.hwnd == hWndChildAfter;
            continue;
        }
        bool classMatches = !lpszClass;
        if (lpszClass && IS_INTRESOURCE(lpszClass)) {
            WindowClass* wc = FindClass(lpszClass);
            classMatches = wc && (c.atom == wc->atom || EqualNoCase(c.className, wc->name));
        } else if (lpszClass) {
            classMatches = EqualNoCase(c.className, lpszClass) ||
                           (!c.instance.empty() && EqualNoCase(c.instance, lpszClass));
        }
        if (classMatches && (!lpszWindow || c.caption == lpszWindow)) {
            return c.hwnd;
        }
    }
    SetLastError(ERROR_SUCCESS);
    return nullptr;
}

HWND FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName)
{
    return FindWindowExW(nullptr, nullptr, lpClassName, lpWindowName);
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount)
{
    return CopyText(TextOf(hWnd, true), lpClassName, nMaxCount);
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    return CopyText(TextOf(hWnd, false), lpString, nMaxCount);
}

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString)
{
    if (TWinControl* c = FindControl(hWnd)) {
        c->SetCaption(lpString ? lpString : u"");
        return TRUE;
    }
    if (ClassWindow* w = FindClassWindow(hWnd)) {
        w->caption = lpString ? lpString : u"";
        PublishWindowNamesSoon();
        return TRUE;
    }
    return Fail(IsRemote(hWnd) || Platform::DesktopWindows::IsForeign(hWnd) ? ERROR_ACCESS_DENIED
                                                                            : ERROR_INVALID_WINDOW_HANDLE);
}

// ---- Window classes and hidden windows ---------------------------------------------------------

ATOM RegisterClassW(const WNDCLASSW* lpWndClass)
{
    if (!lpWndClass || !lpWndClass->lpfnWndProc || !lpWndClass->lpszClassName ||
        IS_INTRESOURCE(lpWndClass->lpszClassName) || !lpWndClass->lpszClassName[0]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (FindClass(lpWndClass->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClass c;
    c.atom = Reg().nextAtom++;
    c.name = lpWndClass->lpszClassName;
    c.wc = *lpWndClass;
    c.wc.lpszClassName = nullptr; // the name is kept in c.name
    c.wc.lpszMenuName = nullptr;
    Reg().classes.push_back(std::move(c));
    return Reg().classes.back().atom;
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE)
{
    WindowClass* c = lpClassName ? FindClass(lpClassName) : nullptr;
    if (!c) {
        return Fail(ERROR_CLASS_DOES_NOT_EXIST);
    }
    for (auto& [v, w] : Reg().classWindows) {
        if (w.atom == c->atom) {
            return Fail(ERROR_CLASS_HAS_WINDOWS);
        }
    }
    std::erase_if(Reg().classes, [&](const WindowClass& x) { return x.atom == c->atom; });
    return TRUE;
}

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                     LPVOID lpParam)
{
    WindowClass* c = lpClassName ? FindClass(lpClassName) : nullptr;
    if (!c) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    bool messageOnly = hWndParent == HWND_MESSAGE;
    if (hWndParent && !messageOnly && KindOf(hWndParent) == Kind::None) {
        return nullptr;
    }
    auto self = std::make_shared<HWND>(nullptr);
    HWND hwnd = Platform::AllocateWindow(
        [self](TMessage& m) {
            ClassWindow* w = FindClassWindow(*self);
            m.Result = w && w->proc ? w->proc(*self, m.Msg, m.WParam, m.LParam) : 0;
        },
        messageOnly || hWndParent ? Platform::WindowKind::Child : Platform::WindowKind::TopLevel);
    if (!hwnd) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    *self = hwnd;
    ClassWindow w;
    w.atom = c->atom;
    w.className = c->name;
    w.caption = lpWindowName ? lpWindowName : u"";
    w.proc = c->wc.lpfnWndProc;
    w.style = dwStyle;
    w.exStyle = dwExStyle;
    w.parent = messageOnly ? nullptr : hWndParent;
    w.messageOnly = messageOnly;
    int x = X == CW_USEDEFAULT ? 0 : X, y = Y == CW_USEDEFAULT ? 0 : Y;
    int cx = nWidth == CW_USEDEFAULT ? 0 : nWidth, cy = nHeight == CW_USEDEFAULT ? 0 : nHeight;
    w.rect = RECT{x, y, x + cx, y + cy};
    Reg().classWindows.emplace(WTI::Value(hwnd), std::move(w));
    CREATESTRUCTW cs{
        lpParam,      hInstance,       hMenu,    hWndParent, cy, cx, y, x, static_cast<LONG>(dwStyle),
        lpWindowName, c->name.c_str(), dwExStyle};
    if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    PublishWindowNamesSoon();
    return hwnd;
}

BOOL DestroyWindow(HWND hWnd)
{
    if (!FindClassWindow(hWnd)) {
        return Fail(FindControl(hWnd) || IsRemote(hWnd) || Platform::DesktopWindows::IsForeign(hWnd)
                        ? ERROR_ACCESS_DENIED
                        : ERROR_INVALID_WINDOW_HANDLE);
    }
    // Children first, as Windows destroys them.
    std::vector<HWND> children;
    for (auto& [v, w] : Reg().classWindows) {
        if (w.parent == hWnd) {
            children.push_back(ToHwnd(v));
        }
    }
    for (HWND child : children) {
        DestroyWindow(child);
    }
    SendMessageW(hWnd, WM_DESTROY, 0, 0);
    Reg().classWindows.erase(WTI::Value(hWnd));
    ForgetState(hWnd);
    Platform::ReleaseWindow(hWnd);
    PublishWindowNamesSoon();
    return TRUE;
}
