#include "platform/vcl/WinMonitors.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinError.h"
#include "platform/win/WinKernel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kScrollBarSize = 17; // the class library's scroll bars (ScrollBox.cpp)
constexpr uintptr_t kMonitorTag = 0x4D300000;

RECT ToRECT(const TRect& r)
{
    return RECT{r.left, r.top, r.right, r.bottom};
}

RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        return RECT{0, 0, 0, 0};
    }
    return r;
}

bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

long long Area(const RECT& r)
{
    return IsEmpty(r) ? 0 : static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

HMONITOR HandleOf(int index)
{
    return reinterpret_cast<HMONITOR>(kMonitorTag + static_cast<uintptr_t>(index));
}

// The monitor's place in the list, or -1.
int IndexOf(HMONITOR monitor)
{
    const auto value = reinterpret_cast<uintptr_t>(monitor);
    if (value < kMonitorTag || value >= kMonitorTag + static_cast<uintptr_t>(Screen->MonitorCount())) {
        return -1;
    }
    return static_cast<int>(value - kMonitorTag);
}

int PrimaryIndex()
{
    return Screen->PrimaryMonitor()->MonitorNum();
}

RECT BoundsOf(int index)
{
    return ToRECT(Screen->Monitors(index)->BoundsRect());
}

// Distance between a point and a rectangle (0 inside), squared.
long long DistanceSquared(const RECT& r, LONG x, LONG y)
{
    const long long dx = x < r.left ? r.left - x : (x >= r.right ? x - r.right + 1 : 0);
    const long long dy = y < r.top ? r.top - y : (y >= r.bottom ? y - r.bottom + 1 : 0);
    return dx * dx + dy * dy;
}

HMONITOR Fallback(DWORD flags, LONG x, LONG y)
{
    if (flags == MONITOR_DEFAULTTOPRIMARY) {
        return HandleOf(PrimaryIndex());
    }
    if (flags == MONITOR_DEFAULTTONEAREST) {
        int best = PrimaryIndex();
        long long bestDistance = -1;
        for (int i = 0; i < Screen->MonitorCount(); ++i) {
            const long long d = DistanceSquared(BoundsOf(i), x, y);
            if (bestDistance < 0 || d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        return HandleOf(best);
    }
    return nullptr;
}

// The X screen of each of Qt's screens: screens that are virtual siblings share one X screen,
// and the X screens come in Qt's order.
int XScreenOf(int index)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<QScreen*> firsts;
    for (int i = 0; i < screens.size(); ++i) {
        QScreen* s = screens[i];
        auto group = std::find_if(firsts.begin(), firsts.end(),
                                  [&](QScreen* f) { return f->virtualSiblings().contains(s); });
        const int x = static_cast<int>(group == firsts.end() ? firsts.size() : group - firsts.begin());
        if (group == firsts.end()) {
            firsts.push_back(s);
        }
        if (i == index) {
            return x;
        }
    }
    return 0;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, static_cast<uint16_t>(strlen(name)), name), nullptr);
    xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    free(reply);
    return atom;
}

// The CARDINAL values of a root window property; empty when it is not set.
std::vector<uint32_t> Cardinals(xcb_connection_t* c, xcb_window_t root, xcb_atom_t property)
{
    std::vector<uint32_t> values;
    if (property == XCB_ATOM_NONE) {
        return values;
    }
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, property, XCB_ATOM_CARDINAL, 0, 4096), nullptr);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_CARDINAL) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / 4;
        values.assign(data, data + count);
    }
    free(reply);
    return values;
}

// The window manager's work area of the current desktop of an X screen (empty when it publishes
// none); nothing without an X11 display.
std::optional<RECT> ManagerWorkArea(int xScreen)
{
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) {
        return std::nullopt;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < xScreen && it.rem; ++i) {
        xcb_screen_next(&it);
    }
    if (!it.rem) {
        return RECT{0, 0, 0, 0};
    }
    const xcb_window_t root = it.data->root;
    const std::vector<uint32_t> area = Cardinals(c, root, Atom(c, "_NET_WORKAREA"));
    const std::vector<uint32_t> current = Cardinals(c, root, Atom(c, "_NET_CURRENT_DESKTOP"));
    size_t desktop = current.empty() ? 0 : current[0];
    if ((desktop + 1) * 4 > area.size()) {
        desktop = 0;
    }
    if (area.size() < 4) {
        return RECT{0, 0, 0, 0};
    }
    const auto* a = &area[desktop * 4];
    return RECT{static_cast<LONG>(a[0]), static_cast<LONG>(a[1]), static_cast<LONG>(a[0] + a[2]),
                static_cast<LONG>(a[1] + a[3])};
}

} // namespace

namespace Platform {

RECT ScreenWorkArea(int index)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (index < 0 || index >= screens.size()) {
        return RECT{0, 0, 0, 0};
    }
    const QRect g = screens[index]->geometry();
    const QRect a = screens[index]->availableGeometry();
    const RECT bounds{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    const RECT qtArea{a.left(), a.top(), a.left() + a.width(), a.top() + a.height()};
    const std::optional<RECT> managed = ManagerWorkArea(XScreenOf(index));
    if (!managed) {
        return qtArea;
    }
    // Read now rather than Qt's copy, which follows the property only as the event loop turns.
    const RECT area = Intersect(bounds, *managed);
    return IsEmpty(area) ? bounds : area;
}

} // namespace Platform

int GetSystemMetrics(int nIndex)
{
    switch (nIndex) {
    case SM_CXSCREEN:
        return Screen->Width();
    case SM_CYSCREEN:
        return Screen->Height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return kScrollBarSize;
    case SM_XVIRTUALSCREEN:
        return Screen->DesktopLeft();
    case SM_YVIRTUALSCREEN:
        return Screen->DesktopTop();
    case SM_CXVIRTUALSCREEN:
        return Screen->DesktopWidth();
    case SM_CYVIRTUALSCREEN:
        return Screen->DesktopHeight();
    case SM_CMONITORS:
        return Screen->MonitorCount();
    case SM_SERVERR2:
    default:
        return 0;
    }
}

BOOL SystemParametersInfoW(UINT uiAction, UINT, void* pvParam, UINT)
{
    if (uiAction != SPI_GETWORKAREA || !pvParam) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *static_cast<RECT*>(pvParam) = ToRECT(Screen->WorkAreaRect());
    return TRUE;
}

HMONITOR MonitorFromPoint(POINT pt, DWORD dwFlags)
{
    for (int i = 0; i < Screen->MonitorCount(); ++i) {
        if (DistanceSquared(BoundsOf(i), pt.x, pt.y) == 0) {
            return HandleOf(i);
        }
    }
    return Fallback(dwFlags, pt.x, pt.y);
}

HMONITOR MonitorFromRect(LPCRECT lprc, DWORD dwFlags)
{
    if (!lprc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    int best = -1;
    long long bestArea = 0;
    for (int i = 0; i < Screen->MonitorCount(); ++i) {
        const long long area = Area(Intersect(BoundsOf(i), *lprc));
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (best >= 0) {
        return HandleOf(best);
    }
    return Fallback(dwFlags, (lprc->left + lprc->right) / 2, (lprc->top + lprc->bottom) / 2);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD dwFlags)
{
    TWinControl* control = FindControl(hwnd);
    if (!control || !control->Widget()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    QWidget* window = control->Widget()->window();
    if (window->isVisible() && window->windowHandle()) {
        const int index =
            static_cast<int>(QGuiApplication::screens().indexOf(window->windowHandle()->screen()));
        if (index >= 0 && index < Screen->MonitorCount()) {
            return HandleOf(index);
        }
    }
    const QRect g = window->frameGeometry();
    const RECT r{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    return MonitorFromRect(&r, dwFlags);
}

BOOL GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi)
{
    if (!lpmi || (lpmi->cbSize != sizeof(MONITORINFO) && lpmi->cbSize != sizeof(MONITORINFOEXW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int index = IndexOf(hMonitor);
    if (index < 0) {
        SetLastError(ERROR_INVALID_MONITOR_HANDLE);
        return FALSE;
    }
    TMonitor* m = Screen->Monitors(index);
    lpmi->rcMonitor = ToRECT(m->BoundsRect());
    lpmi->rcWork = ToRECT(m->WorkareaRect());
    lpmi->dwFlags = m->Primary() ? MONITORINFOF_PRIMARY : 0;
    if (lpmi->cbSize == sizeof(MONITORINFOEXW)) {
        auto* ex = static_cast<MONITORINFOEXW*>(lpmi);
        const std::u16string name = u"\\\\.\\DISPLAY" + std::u16string(1, u'1' + std::min(index, 8));
        std::fill(std::begin(ex->szDevice), std::end(ex->szDevice), u'\0');
        std::copy(name.begin(), name.end(), ex->szDevice);
    }
    return TRUE;
}

BOOL EnumDisplayMonitors(HDC hdc, LPCRECT lprcClip, MONITORENUMPROC lpfnEnum, LPARAM dwData)
{
    if (hdc) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (!lpfnEnum) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const int count = Screen->MonitorCount();
    for (int i = 0; i < count; ++i) {
        RECT part = BoundsOf(i);
        if (lprcClip) {
            part = Intersect(part, *lprcClip);
            if (IsEmpty(part)) {
                continue;
            }
        }
        if (!lpfnEnum(HandleOf(i), nullptr, &part, dwData)) {
            break;
        }
    }
    return TRUE;
}

UINT_PTR SHAppBarMessage(DWORD dwMessage, PAPPBARDATA pData)
{
    if (dwMessage != ABM_GETTASKBARPOS && dwMessage != ABM_GETSTATE) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    TMonitor* primary = Screen->PrimaryMonitor();
    const RECT b = ToRECT(primary->BoundsRect());
    const RECT w = ToRECT(primary->WorkareaRect());
    struct Strip
    {
        UINT edge;
        RECT rc;
    } strips[] = {
        {ABE_BOTTOM, RECT{b.left, w.bottom, b.right, b.bottom}},
        {ABE_TOP, RECT{b.left, b.top, b.right, w.top}},
        {ABE_LEFT, RECT{b.left, b.top, w.left, b.bottom}},
        {ABE_RIGHT, RECT{w.right, b.top, b.right, b.bottom}},
    };
    const Strip* widest = nullptr;
    for (const Strip& s : strips) {
        if (Area(s.rc) > 0 && (!widest || Area(s.rc) > Area(widest->rc))) {
            widest = &s;
        }
    }
    if (dwMessage == ABM_GETSTATE) {
        return widest ? ABS_ALWAYSONTOP : 0;
    }
    if (!pData || !widest) {
        return FALSE;
    }
    pData->uEdge = widest->edge;
    pData->rc = widest->rc;
    return TRUE;
}
