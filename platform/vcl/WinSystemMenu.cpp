// The system menus of forms, kept as the window functions of their _MOTIF_WM_HINTS.

#include "platform/vcl/WinSystemMenu.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindowsInternal.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinX11Session.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace {

// The _MOTIF_WM_HINTS fields and bits (flags, functions, decorations, input mode, status).
constexpr uint32_t kHintsFunctions = 1;
constexpr uint32_t kFunctionAll = 1;
constexpr uint32_t kFunctionResize = 2;
constexpr uint32_t kFunctionMove = 4;
constexpr uint32_t kFunctionMinimize = 8;
constexpr uint32_t kFunctionMaximize = 16;
constexpr uint32_t kFunctionClose = 32;
constexpr uint32_t kEveryFunction =
    kFunctionResize | kFunctionMove | kFunctionMinimize | kFunctionMaximize | kFunctionClose;

constexpr UINT kSeparator = 0;

struct Entry
{
    UINT command;
    UINT state; // MF_ENABLED, MF_GRAYED or MF_DISABLED
};

// The entries of a window menu as the system makes it.
std::vector<Entry> DefaultEntries()
{
    return {{SC_RESTORE, MF_ENABLED},  {SC_MOVE, MF_ENABLED},     {SC_SIZE, MF_ENABLED},
            {SC_MINIMIZE, MF_ENABLED}, {SC_MAXIMIZE, MF_ENABLED}, {kSeparator, MF_ENABLED},
            {SC_CLOSE, MF_ENABLED}};
}

struct Menu
{
    HWND window = nullptr;
    std::vector<Entry> entries;
    // The functions the class library's hints give the window, and those written here last.
    uint32_t given = kEveryFunction;
    uint32_t written = ~0u;
};

struct Menus
{
    std::map<HMENU, Menu> byHandle;
    uintptr_t next = 0x5E0001;
};

Menus& TheMenus()
{
    static auto* menus = new Menus;
    return *menus;
}

HMENU MenuOf(HWND window)
{
    for (auto& [handle, menu] : TheMenus().byHandle) {
        if (menu.window == window) {
            return handle;
        }
    }
    return nullptr;
}

uint32_t FunctionOf(UINT command)
{
    switch (command) {
    case SC_SIZE:
        return kFunctionResize;
    case SC_MOVE:
        return kFunctionMove;
    case SC_MINIMIZE:
        return kFunctionMinimize;
    case SC_MAXIMIZE:
        return kFunctionMaximize;
    case SC_CLOSE:
        return kFunctionClose;
    default:
        return 0;
    }
}

// The functions the menu takes away: those of entries greyed or gone.
uint32_t Removed(const Menu& menu)
{
    uint32_t removed = 0;
    for (const Entry& e : DefaultEntries()) {
        auto found = std::find_if(menu.entries.begin(), menu.entries.end(),
                                  [&](const Entry& x) { return x.command == e.command; });
        if (found == menu.entries.end() || found->state != MF_ENABLED) {
            removed |= FunctionOf(e.command);
        }
    }
    return removed;
}

xcb_atom_t HintsAtom(xcb_connection_t* c)
{
    static const xcb_atom_t atom = [c] {
        const char* name = "_MOTIF_WM_HINTS";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }();
    return atom;
}

// The form's X window, 0 while it has none.
xcb_window_t XWindowOf(HWND window)
{
    TWinControl* control = FindControl(window);
    return static_cast<xcb_window_t>(
        Platform::WindowState::NativeWindowOf(control ? control->Widget() : nullptr));
}

// Writes the window's hints with the menu's functions taken away, keeping what else they say
// (the frame's decorations the class library asked for); nothing when they say so already, so the
// change this makes does not call for another.
void Apply(Menu& menu)
{
    xcb_connection_t* c = Platform::X11::Connection();
    const xcb_window_t window = XWindowOf(menu.window);
    if (!c || !window) {
        return;
    }
    const xcb_atom_t atom = HintsAtom(c);
    uint32_t hints[5] = {0, 0, 0, 0, 0};
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, atom, 0, 5), nullptr);
    if (reply && reply->format == 32) {
        const int n = std::min(5, xcb_get_property_value_length(reply) / 4);
        std::memcpy(hints, xcb_get_property_value(reply), static_cast<size_t>(n) * 4);
    }
    std::free(reply);
    uint32_t functions = kEveryFunction;
    if (hints[0] & kHintsFunctions) {
        // MWM_FUNC_ALL names the functions that are not there.
        functions = hints[1] & kFunctionAll ? kEveryFunction & ~hints[1] : hints[1] & kEveryFunction;
    }
    // Hints other than the ones written here are the class library's: what the window may do.
    if (!(hints[0] & kHintsFunctions) || hints[1] != menu.written) {
        menu.given = functions;
    }
    const uint32_t wanted = menu.given & ~Removed(menu);
    menu.written = wanted;
    if ((hints[0] & kHintsFunctions) && hints[1] == wanted) {
        return;
    }
    hints[0] |= kHintsFunctions;
    hints[1] = wanted;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom, atom, 32, 5, hints);
    xcb_flush(c);
}

// Qt writes the hints itself when it makes the window and whenever its frame changes: each such
// write is answered with the menu's.
class HintsKeeper final : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") {
            return false;
        }
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) {
            return false;
        }
        const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
        xcb_connection_t* c = Platform::X11::Connection();
        if (!c || change->atom != HintsAtom(c)) {
            return false;
        }
        for (auto& [handle, menu] : TheMenus().byHandle) {
            if (XWindowOf(menu.window) == change->window) {
                Apply(menu);
            }
        }
        return false;
    }
};

// A window made anew (a change of its frame) or shown gets the menu's hints once Qt has written
// its own, also where Qt writes none, which no property change would tell of.
class WindowWatcher final : public QObject
{
public:
    WindowWatcher(QWidget* widget, HMENU menu) : QObject(widget), menu_(menu)
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show) {
            const HMENU menu = menu_;
            QTimer::singleShot(0, this, [menu] {
                auto found = TheMenus().byHandle.find(menu);
                if (found != TheMenus().byHandle.end()) {
                    Apply(found->second);
                }
            });
        }
        return false;
    }

private:
    HMENU menu_;
};

void KeepHints()
{
    static bool installed = false;
    if (!installed && QCoreApplication::instance()) {
        installed = true;
        QCoreApplication::instance()->installNativeEventFilter(new HintsKeeper);
    }
}

Menu* Find(HMENU handle)
{
    auto found = TheMenus().byHandle.find(handle);
    return found == TheMenus().byHandle.end() ? nullptr : &found->second;
}

// The entry named by command or position; end() when there is none.
std::vector<Entry>::iterator EntryOf(Menu& menu, UINT item, UINT flags)
{
    if (flags & MF_BYPOSITION) {
        return item < menu.entries.size() ? menu.entries.begin() + item : menu.entries.end();
    }
    return std::find_if(menu.entries.begin(), menu.entries.end(),
                        [&](const Entry& e) { return e.command == item && item != kSeparator; });
}

} // namespace

HMENU GetSystemMenu(HWND hWnd, BOOL bRevert)
{
    TWinControl* control = FindControl(hWnd);
    if (!dynamic_cast<TCustomForm*>(control)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    Menus& menus = TheMenus();
    HMENU handle = MenuOf(hWnd);
    if (bRevert) {
        if (Menu* menu = Find(handle)) {
            menu->entries = DefaultEntries();
            Apply(*menu);
        }
        return nullptr;
    }
    if (!handle) {
        KeepHints();
        handle = reinterpret_cast<HMENU>(menus.next++);
        menus.byHandle[handle] = Menu{hWnd, DefaultEntries()};
        // The menu goes with its window.
        QObject::connect(control->Widget(), &QObject::destroyed,
                         [handle] { TheMenus().byHandle.erase(handle); });
    }
    return handle;
}

BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
{
    Menu* menu = Find(hMenu);
    if (!menu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    auto entry = EntryOf(*menu, uIDEnableItem, uEnable);
    if (entry == menu->entries.end()) {
        return -1;
    }
    const UINT before = entry->state;
    entry->state = uEnable & MF_GRAYED ? MF_GRAYED : uEnable & MF_DISABLED ? MF_DISABLED : MF_ENABLED;
    Apply(*menu);
    return static_cast<BOOL>(before);
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    Menu* menu = Find(hMenu);
    if (!menu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    auto entry = EntryOf(*menu, uPosition, uFlags);
    if (entry == menu->entries.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    menu->entries.erase(entry);
    Apply(*menu);
    return TRUE;
}
