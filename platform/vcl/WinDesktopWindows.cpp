// Other programs' top-level windows read from the X11 display.

#include "platform/vcl/WinDesktopWindows.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindows.h"
#include "platform/vcl/WindowTable.h"
#include "platform/win/WinInput.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinX11Session.h"
#include "platform/win/gdi/WinGdi.h"

#include <QApplication>
#include <QWidget>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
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
        if (widget && widget->isWindow() && widget->internalWinId() == window) {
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
    HWND handle = Platform::AllocateWindow([](TMessage&) {}, Platform::WindowKind::Child);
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
    const auto lowerWindow = static_cast<xcb_window_t>(lower->Widget()->internalWinId());
    const auto upperWindow = static_cast<xcb_window_t>(upper->Widget()->internalWinId());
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

} // namespace Platform::DesktopWindows
