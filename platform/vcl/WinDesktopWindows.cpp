// Other programs' top-level windows read from the X11 display.

#include "platform/vcl/WinDesktopWindows.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindows.h"
#include "platform/vcl/WinWindowsInternal.h"
#include "platform/vcl/WindowTable.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"
#include "platform/win/WinX11Session.h"
#include "platform/win/gdi/WinGdi.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace {

struct Handles
{
    std::mutex mutex;
    std::map<xcb_window_t, HWND> byWindow;
    std::map<HWND, xcb_window_t> byHandle;
};

Handles& Table()
{
    static auto* table = new Handles;
    return *table;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// A property of 32-bit items; empty when the window has none (or is gone).
std::vector<uint32_t> Items(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    std::vector<uint32_t> items;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, type, 0, 1 << 16), nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        items.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return items;
}

// The window manager's stacking list property, interned once for the session's connection.
xcb_atom_t StackingAtom(xcb_connection_t* c)
{
    static const xcb_atom_t atom = Atom(c, "_NET_CLIENT_LIST_STACKING");
    return atom;
}

// The top-level windows, lowest first.
std::vector<xcb_window_t> Stacking(xcb_connection_t* c, xcb_window_t root)
{
    std::vector<uint32_t> list = Items(c, root, StackingAtom(c), XCB_ATOM_WINDOW);
    if (!list.empty()) {
        return {list.begin(), list.end()};
    }
    std::vector<xcb_window_t> children;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (tree) {
        const xcb_window_t* data = xcb_query_tree_children(tree);
        children.assign(data, data + xcb_query_tree_children_length(tree));
        std::free(tree);
    }
    return children;
}

// The window's rectangle on the screen with the window manager's frame; false when it is gone.
bool FrameRect(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, RECT& rect)
{
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    if (!geometry) {
        return false;
    }
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr);
    if (!at) {
        std::free(geometry);
        return false;
    }
    rect = RECT{at->dst_x, at->dst_y, at->dst_x + geometry->width, at->dst_y + geometry->height};
    std::free(at);
    std::free(geometry);
    const std::vector<uint32_t> frame = Items(c, window, Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    if (frame.size() == 4) { // left, right, top, bottom
        rect.left -= static_cast<LONG>(frame[0]);
        rect.right += static_cast<LONG>(frame[1]);
        rect.top -= static_cast<LONG>(frame[2]);
        rect.bottom += static_cast<LONG>(frame[3]);
    }
    return true;
}

bool Viewable(xcb_connection_t* c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
    const bool viewable =
        a && a->map_state == XCB_MAP_STATE_VIEWABLE && a->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT;
    std::free(a);
    return viewable;
}

// The handle of a form of this process shown in the X window, or null.
HWND OwnForm(xcb_window_t window)
{
    if (!qApp) {
        return nullptr;
    }
    for (int i = 0; i < Screen->FormCount(); ++i) {
        TCustomForm* form = Screen->Forms(i);
        QWidget* widget = form ? form->Widget() : nullptr;
        if (widget && Platform::WindowState::NativeWindowOf(widget) == window) {
            return form->Handle();
        }
    }
    return nullptr;
}

// The deepest shown windowed control of this process's form under the screen point (the form
// itself when no child is there).
HWND OwnWindowAt(TWinControl* control, const TPoint& screenPoint)
{
    for (int i = control->ControlCount() - 1; i >= 0; --i) {
        auto* child = dynamic_cast<TWinControl*>(control->Controls(i));
        if (!child || !child->Showing()) {
            continue;
        }
        const TPoint at = child->ScreenToClient(screenPoint);
        if (at.x >= 0 && at.y >= 0 && at.x < child->Width() && at.y < child->Height()) {
            return OwnWindowAt(child, screenPoint);
        }
    }
    return control->Handle();
}

// Whether this process's form takes the mouse at the screen point, as the system's hit test sees
// it: not when it is hidden, lets the mouse through (layered and transparent) or leaves the point
// out of its shape. Its own state is asked, not the display's, which may not have heard of a
// change made a moment ago.
bool OwnFormTakesPoint(HWND form, const RECT& rect, const POINT& point)
{
    if (!IsWindowVisible(form)) {
        return false;
    }
    const LONG_PTR style = GetWindowLongPtrW(form, GWL_EXSTYLE);
    if ((style & WS_EX_TRANSPARENT) && (style & WS_EX_LAYERED)) {
        return false;
    }
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    const bool outside =
        GetWindowRgn(form, shape) != ERROR && !PtInRegion(shape, point.x - rect.left, point.y - rect.top);
    DeleteObject(shape);
    return !outside;
}

void Close(xcb_window_t window);

HWND HandleOf(xcb_window_t window)
{
    if (HWND own = OwnForm(window)) {
        return own;
    }
    Handles& t = Table();
    std::lock_guard lock(t.mutex);
    auto found = t.byWindow.find(window);
    if (found != t.byWindow.end()) {
        return found->second;
    }
    // A request to close it, sent or posted as to a window of the system, asks the program to
    // close it; other messages mean nothing to another program here.
    HWND handle = Platform::AllocateWindow(
        [window](TMessage& m) {
            if (m.Msg == WM_CLOSE || (m.Msg == WM_SYSCOMMAND && (m.WParam & 0xFFF0) == SC_CLOSE)) {
                Close(window);
            }
        },
        Platform::WindowKind::Child);
    t.byWindow.emplace(window, handle);
    t.byHandle.emplace(handle, window);
    return handle;
}

bool WindowOf(HWND hwnd, xcb_window_t& window)
{
    Handles& t = Table();
    std::lock_guard lock(t.mutex);
    auto found = t.byHandle.find(hwnd);
    if (found == t.byHandle.end()) {
        return false;
    }
    window = found->second;
    return true;
}

// The window is gone: its handle names nothing from now on.
void Forget(HWND hwnd)
{
    Handles& t = Table();
    std::lock_guard lock(t.mutex);
    auto found = t.byHandle.find(hwnd);
    if (found != t.byHandle.end()) {
        t.byWindow.erase(found->second);
        t.byHandle.erase(found);
        Platform::ReleaseWindow(hwnd);
    }
}

// Whether a window manager runs that publishes its clients' stacking (and so takes requests).
bool Managed(xcb_connection_t* c, xcb_window_t root)
{
    return !Items(c, root, StackingAtom(c), XCB_ATOM_WINDOW).empty();
}

// A text property (UTF-8 or Latin-1) as UTF-16; empty when the window has none.
std::u16string TextProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    std::u16string text;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 14), nullptr);
    if (reply && reply->format == 8) {
        const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
        const std::string bytes(data, static_cast<size_t>(xcb_get_property_value_length(reply)));
        if (reply->type == XCB_ATOM_STRING) {
            for (unsigned char ch : bytes) {
                text += static_cast<char16_t>(ch);
            }
        } else {
            text = Platform::Utf8ToUtf16(bytes);
        }
    }
    std::free(reply);
    return text;
}

std::u16string Caption(xcb_connection_t* c, xcb_window_t window)
{
    std::u16string caption = TextProperty(c, window, Atom(c, "_NET_WM_NAME"));
    return caption.empty() ? TextProperty(c, window, XCB_ATOM_WM_NAME) : caption;
}

// WM_CLASS: the instance name, then the class name, each ended by a zero byte.
bool WindowClass(xcb_connection_t* c, xcb_window_t window, std::u16string& instance, std::u16string& name)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 1 << 12), nullptr);
    bool found = false;
    if (reply && reply->format == 8) {
        const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
        const std::string bytes(data, static_cast<size_t>(xcb_get_property_value_length(reply)));
        const size_t end = bytes.find('\0');
        instance = Platform::Utf8ToUtf16(bytes.substr(0, end));
        name = end == std::string::npos
                   ? std::u16string()
                   : Platform::Utf8ToUtf16(bytes.substr(end + 1, bytes.find('\0', end + 1) - (end + 1)));
        found = true;
    }
    std::free(reply);
    return found;
}

// A message to the window manager about a client window, as a pager sends it.
void Request(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, const char* type,
             std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = Atom(c, type);
    size_t i = 0;
    for (uint32_t value : data) {
        event.data.data32[i++] = value;
    }
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
}

constexpr uint32_t kPager = 2; // the source indication of a pager's request

// The X window of a top-level window of this process or another program's; 0 for none.
xcb_window_t XWindowOf(HWND hwnd)
{
    xcb_window_t window = 0;
    if (WindowOf(hwnd, window)) {
        return window;
    }
    TWinControl* control = FindControl(hwnd);
    return static_cast<xcb_window_t>(
        Platform::WindowState::NativeWindowOf(control ? control->Widget() : nullptr));
}

void Raise(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, bool managed, uint32_t mode,
           xcb_window_t sibling)
{
    if (managed) {
        Request(c, root, window, "_NET_RESTACK_WINDOW", {kPager, sibling, mode});
    } else if (sibling) {
        const uint32_t values[] = {sibling, mode};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    } else {
        const uint32_t values[] = {mode};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
}

void SetState(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, bool add, const char* first,
              const char* second = nullptr)
{
    Request(c, root, window, "_NET_WM_STATE",
            {add ? 1u : 0u, Atom(c, first), second ? Atom(c, second) : 0u, kPager});
}

// Activates a shown window: the window manager's activation, or without one raised with the
// input focus.
void ActivateWindow(xcb_connection_t* c, xcb_window_t root, xcb_window_t window, bool managed)
{
    if (managed) {
        Request(c, root, window, "_NET_ACTIVE_WINDOW", {kPager, XCB_CURRENT_TIME, 0});
        return;
    }
    Raise(c, root, window, false, XCB_STACK_MODE_ABOVE, 0);
    if (Viewable(c, window)) {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    }
}

void Close(xcb_window_t window)
{
    xcb_connection_t* c = Platform::X11::Connection();
    if (!c) {
        return;
    }
    const xcb_window_t root = Platform::X11::Root();
    if (Managed(c, root)) {
        Request(c, root, window, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, kPager});
    } else {
        const xcb_atom_t deleteWindow = Atom(c, "WM_DELETE_WINDOW");
        const xcb_atom_t protocols = Atom(c, "WM_PROTOCOLS");
        const std::vector<uint32_t> taken = Items(c, window, protocols, XCB_ATOM_ATOM);
        if (std::find(taken.begin(), taken.end(), deleteWindow) != taken.end()) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = protocols;
            event.data.data32[0] = deleteWindow;
            event.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        } else {
            // What a window manager does with a window that takes no close request.
            xcb_kill_client(c, window);
        }
    }
    xcb_flush(c);
}

// The structure watches: a connection of their own, read on the user-interface thread, so the
// session's connection (whose events its input thread reads) sees none of them.
struct Watch
{
    int id = 0;
    xcb_window_t window = 0;
    std::function<void(Platform::DesktopWindows::Change)> changed;
};

struct Watches
{
    xcb_connection_t* connection = nullptr;
    QSocketNotifier* notifier = nullptr;
    std::vector<Watch> watches;
    int nextId = 1;
};

Watches& TheWatches()
{
    static auto* watches = new Watches;
    return *watches;
}

void StackingChanged(xcb_atom_t property);

void ReadWatchEvents()
{
    Watches& w = TheWatches();
    if (!w.connection) {
        return;
    }
    using Platform::DesktopWindows::Change;
    while (xcb_generic_event_t* event = xcb_poll_for_event(w.connection)) {
        const uint8_t type = event->response_type & 0x7F;
        xcb_window_t window = 0;
        Change change = Change::Moved;
        switch (type) {
        case XCB_CONFIGURE_NOTIFY:
            window = reinterpret_cast<xcb_configure_notify_event_t*>(event)->window;
            break;
        case XCB_MAP_NOTIFY:
            window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
            break;
        case XCB_UNMAP_NOTIFY:
            window = reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window;
            break;
        case XCB_DESTROY_NOTIFY:
            window = reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window;
            change = Change::Gone;
            break;
        case XCB_PROPERTY_NOTIFY:
            StackingChanged(reinterpret_cast<xcb_property_notify_event_t*>(event)->atom);
            break;
        default:
            break;
        }
        std::free(event);
        if (!window) {
            continue;
        }
        // Copied first: a callback may add or end watches.
        std::vector<Watch> told;
        for (const Watch& watch : w.watches) {
            if (watch.window == window) {
                told.push_back(watch);
            }
        }
        if (change == Change::Gone) {
            std::erase_if(w.watches, [&](const Watch& watch) { return watch.window == window; });
        }
        for (const Watch& watch : told) {
            const bool live =
                change == Change::Gone || std::any_of(w.watches.begin(), w.watches.end(),
                                                      [&](const Watch& x) { return x.id == watch.id; });
            if (live) {
                watch.changed(change);
            }
        }
    }
}

xcb_connection_t* WatchConnection()
{
    Watches& w = TheWatches();
    if (!w.connection && qApp) {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return nullptr;
        }
        w.connection = c;
        w.notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, qApp);
        QObject::connect(w.notifier, &QSocketNotifier::activated, [] { ReadWatchEvents(); });
    }
    return w.connection;
}

// The windows kept above others of this process (KeepAbove), checked again each time the window
// manager publishes another stacking or another active window.
struct Keeper
{
    int id = 0;
    HWND window = nullptr;
    std::vector<HWND> below;
    int tries = 0; // requests in a row that did not give the order
};

struct Keepers
{
    std::vector<Keeper> keepers;
    int nextId = 1;
    bool checkDue = false;
    bool rootWatched = false;
};

Keepers& TheKeepers()
{
    static auto* keepers = new Keepers;
    return *keepers;
}

// A window manager that does not follow the requests is not asked again and again: three tries,
// then again only after the active window has changed.
constexpr int kKeeperTries = 3;

void CheckKeeper(Keeper& keeper)
{
    xcb_connection_t* c = Platform::X11::Connection();
    if (!c) {
        return;
    }
    const xcb_window_t root = Platform::X11::Root();
    const std::vector<uint32_t> stacking = Items(c, root, StackingAtom(c), XCB_ATOM_WINDOW);
    if (stacking.empty()) {
        // No window manager: the display stacks the windows as the program raised them.
        return;
    }
    const auto place = [&](xcb_window_t x) {
        const auto found = std::find(stacking.begin(), stacking.end(), x);
        return found == stacking.end() ? -1 : static_cast<int>(found - stacking.begin());
    };
    const xcb_window_t top = XWindowOf(keeper.window);
    const int topPlace = top ? place(top) : -1;
    if (topPlace < 0) {
        return; // not shown (not managed) now
    }
    std::vector<std::pair<HWND, xcb_window_t>> wrong;
    for (HWND h : keeper.below) {
        const xcb_window_t x = XWindowOf(h);
        if (x && place(x) > topPlace) {
            wrong.emplace_back(h, x);
        }
    }
    if (wrong.empty()) {
        keeper.tries = 0;
        return;
    }
    if (keeper.tries >= kKeeperTries) {
        return;
    }
    ++keeper.tries;
    for (const auto& [h, x] : wrong) {
        // A manager restacks a window only among the windows of its layer, and may have put this
        // one in a higher layer than the kept window's (openbox's full-screen layer, for a window
        // without a frame that covers its monitor and was shown while nothing, or it, had the
        // focus), where it stays until its layer is reckoned again: its "above" state asked anew
        // has the manager reckon it with the focus as it is now.
        TWinControl* control = FindControl(h);
        if (control && control->Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
            SetState(c, root, x, false, "_NET_WM_STATE_ABOVE");
            SetState(c, root, x, true, "_NET_WM_STATE_ABOVE");
        }
        Raise(c, root, x, true, XCB_STACK_MODE_BELOW, top);
    }
    xcb_flush(c);
}

void CheckKeepersSoon()
{
    Keepers& k = TheKeepers();
    if (k.checkDue || !qApp) {
        return;
    }
    k.checkDue = true;
    QTimer::singleShot(0, qApp, [] {
        Keepers& k = TheKeepers();
        k.checkDue = false;
        // A check runs no program code, so the list stays as it is while it is walked.
        for (Keeper& keeper : k.keepers) {
            CheckKeeper(keeper);
        }
    });
}

void StackingChanged(xcb_atom_t property)
{
    xcb_connection_t* c = TheWatches().connection;
    if (!c || TheKeepers().keepers.empty()) {
        return;
    }
    static const xcb_atom_t active = Atom(c, "_NET_ACTIVE_WINDOW");
    static const xcb_atom_t stacking = Atom(c, "_NET_CLIENT_LIST_STACKING");
    if (property == active) {
        for (Keeper& keeper : TheKeepers().keepers) {
            keeper.tries = 0;
        }
    } else if (property != stacking) {
        return;
    }
    CheckKeepersSoon();
}

// What a call that changes another program's window works on: the connection, the root, the
// window, and whether a window manager runs; none (with the last error set) for a handle that
// names no such window or without a display.
struct Target
{
    xcb_connection_t* c;
    xcb_window_t root;
    xcb_window_t window;
    bool managed;
};

std::optional<Target> TargetOf(HWND hwnd)
{
    xcb_window_t window = 0;
    xcb_connection_t* c = Platform::X11::Connection();
    if (!WindowOf(hwnd, window) || !c) {
        SetLastError(c ? ERROR_INVALID_WINDOW_HANDLE : ERROR_ACCESS_DENIED);
        return std::nullopt;
    }
    const xcb_window_t root = Platform::X11::Root();
    return Target{c, root, window, Managed(c, root)};
}

} // namespace

HWND WindowFromPoint(POINT Point)
{
    xcb_connection_t* c = Platform::X11::Connection();
    if (!c) {
        return nullptr;
    }
    const xcb_window_t root = Platform::X11::Root();
    const std::vector<xcb_window_t> windows = Stacking(c, root);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        RECT r{};
        const HWND own = OwnForm(*it);
        if (!(own ? IsWindowVisible(own) : Viewable(c, *it)) || !FrameRect(c, root, *it, r) ||
            Point.x < r.left || Point.x >= r.right || Point.y < r.top || Point.y >= r.bottom) {
            continue;
        }
        if (!own) {
            return HandleOf(*it);
        }
        if (OwnFormTakesPoint(own, r, Point)) {
            TWinControl* form = FindControl(own);
            return form ? OwnWindowAt(form, TPoint(Point.x, Point.y)) : own;
        }
    }
    return GetDesktopWindow();
}

namespace Platform::DesktopWindows {

bool Rect(HWND hwnd, RECT& rect)
{
    if (hwnd == GetDesktopWindow()) {
        int width = 0, height = 0;
        if (!Platform::X11::ScreenSize(width, height)) {
            return false;
        }
        rect = RECT{0, 0, width, height};
        return true;
    }
    xcb_window_t window = 0;
    if (!WindowOf(hwnd, window)) {
        return false;
    }
    xcb_connection_t* c = Platform::X11::Connection();
    if (c && FrameRect(c, Platform::X11::Root(), window, rect)) {
        return true;
    }
    Forget(hwnd);
    return false;
}

bool Visible(HWND hwnd, BOOL& visible)
{
    if (hwnd == GetDesktopWindow()) {
        visible = TRUE;
        return true;
    }
    xcb_window_t window = 0;
    if (!WindowOf(hwnd, window)) {
        return false;
    }
    xcb_connection_t* c = Platform::X11::Connection();
    visible = c && Viewable(c, window) ? TRUE : FALSE;
    return true;
}

bool Iconic(HWND hwnd, BOOL& iconic)
{
    xcb_window_t window = 0;
    if (!WindowOf(hwnd, window)) {
        return false;
    }
    iconic = FALSE;
    if (xcb_connection_t* c = Platform::X11::Connection()) {
        const xcb_atom_t hidden = Atom(c, "_NET_WM_STATE_HIDDEN");
        for (uint32_t state : Items(c, window, Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM)) {
            iconic = iconic || state == hidden;
        }
    }
    return true;
}

bool IsForeign(HWND hwnd)
{
    xcb_window_t window = 0;
    return WindowOf(hwnd, window);
}

std::vector<Named> ForeignTopLevel()
{
    std::vector<Named> out;
    xcb_connection_t* c = Platform::X11::Connection();
    if (!c) {
        return out;
    }
    const xcb_window_t root = Platform::X11::Root();
    const xcb_atom_t pidAtom = Atom(c, "_NET_WM_PID");
    const auto self = static_cast<uint32_t>(::getpid());
    const std::vector<xcb_window_t> windows = Stacking(c, root);
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        const std::vector<uint32_t> pid = Items(c, *it, pidAtom, XCB_ATOM_CARDINAL);
        if ((!pid.empty() && pid[0] == self) || OwnForm(*it)) {
            continue;
        }
        Named named;
        const bool classed = WindowClass(c, *it, named.instance, named.className);
        named.caption = Caption(c, *it);
        // Without a window manager the root's children are every client's windows, most of them
        // helpers that carry neither a class nor a name.
        if (!classed && named.caption.empty()) {
            continue;
        }
        named.hwnd = HandleOf(*it);
        out.push_back(std::move(named));
    }
    return out;
}

bool Text(HWND hwnd, bool className, std::u16string& text)
{
    xcb_window_t window = 0;
    if (!WindowOf(hwnd, window)) {
        return false;
    }
    text.clear();
    if (xcb_connection_t* c = Platform::X11::Connection()) {
        std::u16string instance;
        if (className) {
            WindowClass(c, window, instance, text);
        } else {
            text = Caption(c, window);
        }
    }
    return true;
}

bool Place(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    const std::optional<Target> target = TargetOf(hwnd);
    if (!target) {
        return false;
    }
    const auto [c, root, window, managed] = *target;
    RECT now{};
    if (!FrameRect(c, root, window, now)) {
        Forget(hwnd);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (flags & SWP_HIDEWINDOW) {
        xcb_unmap_window(c, window);
    }
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
        const int left = flags & SWP_NOMOVE ? now.left : x;
        const int top = flags & SWP_NOMOVE ? now.top : y;
        const int width = flags & SWP_NOSIZE ? now.right - now.left : cx;
        const int height = flags & SWP_NOSIZE ? now.bottom - now.top : cy;
        // The rectangle is the frame's; the client is that less the frame's edges.
        const std::vector<uint32_t> frame =
            Items(c, window, Atom(c, "_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
        const int l = frame.size() == 4 ? static_cast<int>(frame[0]) : 0;
        const int r = frame.size() == 4 ? static_cast<int>(frame[1]) : 0;
        const int t = frame.size() == 4 ? static_cast<int>(frame[2]) : 0;
        const int b = frame.size() == 4 ? static_cast<int>(frame[3]) : 0;
        const auto clientWidth = static_cast<uint32_t>(std::max(1, width - l - r));
        const auto clientHeight = static_cast<uint32_t>(std::max(1, height - t - b));
        if (managed) {
            // North-west gravity: x and y place the frame's corner, width and height the client.
            const uint32_t what = 1u | (1u << 8) | (1u << 9) | (1u << 10) | (1u << 11) | (kPager << 12);
            Request(
                c, root, window, "_NET_MOVERESIZE_WINDOW",
                {what, static_cast<uint32_t>(left), static_cast<uint32_t>(top), clientWidth, clientHeight});
        } else {
            const uint32_t values[] = {static_cast<uint32_t>(left), static_cast<uint32_t>(top), clientWidth,
                                       clientHeight};
            xcb_configure_window(c, window,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 values);
        }
    }
    if (flags & SWP_SHOWWINDOW) {
        xcb_map_window(c, window);
    }
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            if (managed) {
                SetState(c, root, window, insertAfter == HWND_TOPMOST, "_NET_WM_STATE_ABOVE");
            }
            if (insertAfter == HWND_TOPMOST) {
                Raise(c, root, window, managed, XCB_STACK_MODE_ABOVE, 0);
            }
        } else if (insertAfter == HWND_TOP || insertAfter == HWND_BOTTOM) {
            Raise(c, root, window, managed,
                  insertAfter == HWND_TOP ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW, 0);
        } else if (const xcb_window_t above = XWindowOf(insertAfter)) {
            Raise(c, root, window, managed, XCB_STACK_MODE_BELOW, above);
        }
    }
    if (!(flags & SWP_NOACTIVATE) && !(flags & SWP_HIDEWINDOW)) {
        ActivateWindow(c, root, window, managed);
    }
    xcb_flush(c);
    return true;
}

bool Show(HWND hwnd, int command, BOOL& wasVisible)
{
    const std::optional<Target> target = TargetOf(hwnd);
    if (!target) {
        return false;
    }
    const auto [c, root, window, managed] = *target;
    wasVisible = Viewable(c, window) ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        xcb_unmap_window(c, window);
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        if (managed) {
            Request(c, root, window, "WM_CHANGE_STATE", {3}); // IconicState
        } else {
            // Without a window manager nothing keeps an icon: a minimised window is not shown.
            xcb_unmap_window(c, window);
        }
        break;
    case SW_SHOWMAXIMIZED:
        xcb_map_window(c, window);
        if (managed) {
            SetState(c, root, window, true, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
        } else if (int w = 0, h = 0; Platform::X11::ScreenSize(w, h)) {
            const uint32_t values[] = {0, 0, static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
            xcb_configure_window(c, window,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                     XCB_CONFIG_WINDOW_HEIGHT,
                                 values);
        }
        ActivateWindow(c, root, window, managed);
        break;
    case SW_SHOWNOACTIVATE:
    case SW_SHOWNA:
        xcb_map_window(c, window);
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        xcb_map_window(c, window);
        if (managed) {
            SetState(c, root, window, false, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
        }
        ActivateWindow(c, root, window, managed);
        break;
    default:
        xcb_map_window(c, window);
        ActivateWindow(c, root, window, managed);
        break;
    }
    xcb_flush(c);
    return true;
}

bool Activate(HWND hwnd)
{
    const std::optional<Target> target = TargetOf(hwnd);
    if (!target) {
        return false;
    }
    const auto [c, root, window, managed] = *target;
    ActivateWindow(c, root, window, managed);
    xcb_flush(c);
    return true;
}

void EndFullScreen(HWND window)
{
    xcb_connection_t* c = Platform::X11::Connection();
    const xcb_window_t x = XWindowOf(window);
    if (!c || !x || !Managed(c, Platform::X11::Root())) {
        return;
    }
    SetState(c, Platform::X11::Root(), x, false, "_NET_WM_STATE_FULLSCREEN");
    // A round trip: the server has handled the request before the caller's next ones on Qt's own
    // connection (the new place), so the manager ends the state, putting back the old place,
    // before it sees the new one, which would otherwise be undone.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

int WatchWindow(HWND window, std::function<void(Change)> changed)
{
    if (!Platform::X11::Connection()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    const xcb_window_t x = XWindowOf(window);
    xcb_connection_t* c = x ? WatchConnection() : nullptr;
    if (!c) {
        SetLastError(x ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Events of another client's window: the mask is this connection's own. Asked for before the
    // window is looked at, so a window that goes after the look is told of.
    const uint32_t mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_change_window_attributes(c, x, XCB_CW_EVENT_MASK, mask);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, x), nullptr);
    // The reply's wait may have read events into the connection's queue, which the socket's
    // notifier would not report.
    QTimer::singleShot(0, qApp, [] { ReadWatchEvents(); });
    if (!geometry) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    std::free(geometry);
    Watches& w = TheWatches();
    const int id = w.nextId++;
    w.watches.push_back(Watch{id, x, std::move(changed)});
    return id;
}

void UnwatchWindow(int id)
{
    Watches& w = TheWatches();
    auto found = std::find_if(w.watches.begin(), w.watches.end(), [&](const Watch& x) { return x.id == id; });
    if (found == w.watches.end()) {
        return;
    }
    const xcb_window_t window = found->window;
    w.watches.erase(found);
    const bool stillWatched =
        std::any_of(w.watches.begin(), w.watches.end(), [&](const Watch& x) { return x.window == window; });
    if (!stillWatched && w.connection) {
        const uint32_t none[] = {XCB_EVENT_MASK_NO_EVENT};
        xcb_change_window_attributes(w.connection, window, XCB_CW_EVENT_MASK, none);
        xcb_flush(w.connection);
    }
}

bool OwnStacking(std::vector<HWND>& topFirst)
{
    topFirst.clear();
    xcb_connection_t* c = Platform::X11::Connection();
    if (!c || !qApp) {
        return false;
    }
    const std::vector<xcb_window_t> windows = Stacking(c, Platform::X11::Root());
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (HWND own = OwnForm(*it)) {
            topFirst.push_back(own);
        }
    }
    return true;
}

bool PlaceBelow(HWND window, HWND above)
{
    xcb_connection_t* c = Platform::X11::Connection();
    TWinControl* lower = FindControl(window);
    TWinControl* upper = FindControl(above);
    if (!c || !lower || !upper || !lower->Widget()->isWindow() || !upper->Widget()->isWindow()) {
        return false;
    }
    const auto lowerWindow =
        static_cast<xcb_window_t>(Platform::WindowState::NativeWindowOf(lower->Widget()));
    const auto upperWindow =
        static_cast<xcb_window_t>(Platform::WindowState::NativeWindowOf(upper->Widget()));
    if (!lowerWindow || !upperWindow) {
        return false;
    }
    const xcb_window_t root = Platform::X11::Root();
    if (!Items(c, root, StackingAtom(c), XCB_ATOM_WINDOW).empty()) {
        // A window manager restacks its clients itself: ask it (source indication 2, a pager's
        // request, which window managers follow without focus-stealing rules).
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = lowerWindow;
        static const xcb_atom_t restack = Atom(c, "_NET_RESTACK_WINDOW");
        event.type = restack;
        event.data.data32[0] = 2;
        event.data.data32[1] = upperWindow;
        event.data.data32[2] = XCB_STACK_MODE_BELOW;
        xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    } else {
        const uint32_t values[] = {upperWindow, XCB_STACK_MODE_BELOW};
        xcb_configure_window(c, lowerWindow, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                             values);
    }
    xcb_flush(c);
    return true;
}

int KeepAbove(HWND window, std::vector<HWND> below)
{
    if (!Platform::X11::Connection() || !FindControl(window)) {
        SetLastError(Platform::X11::Connection() ? ERROR_INVALID_WINDOW_HANDLE : ERROR_ACCESS_DENIED);
        return 0;
    }
    xcb_connection_t* c = WatchConnection();
    if (!c) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    Keepers& k = TheKeepers();
    if (!k.rootWatched) {
        // The root's property changes, on the watches' own connection: the manager's stacking
        // list and active window.
        const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_change_window_attributes(c, Platform::X11::Root(), XCB_CW_EVENT_MASK, mask);
        xcb_flush(c);
        k.rootWatched = true;
    }
    const int id = k.nextId++;
    k.keepers.push_back(Keeper{id, window, std::move(below), 0});
    CheckKeepersSoon();
    return id;
}

void StopKeepingAbove(int id)
{
    std::erase_if(TheKeepers().keepers, [&](const Keeper& keeper) { return keeper.id == id; });
}

} // namespace Platform::DesktopWindows
