// Hot keys as key grabs on the root window; the display's grabbed presses come from the X11
// session's event thread and are posted to the registering windows.

#include "platform/vcl/WinHotKeys.h"

#include "platform/win/WinKernel.h"
#include "platform/win/WinX11Session.h"

#include <map>
#include <mutex>
#include <utility>

namespace {

// The X modifier bits of the hot-key modifiers.
constexpr uint16_t kShift = 1, kControl = 4, kMod1 = 8, kMod4 = 64;

uint16_t XModifiers(UINT mods)
{
    return static_cast<uint16_t>(((mods & MOD_SHIFT) ? kShift : 0) | ((mods & MOD_CONTROL) ? kControl : 0) |
                                 ((mods & MOD_ALT) ? kMod1 : 0) | ((mods & MOD_WIN) ? kMod4 : 0));
}

struct HotKey
{
    UINT modifiers = 0;
    UINT vk = 0;
    uint8_t keyCode = 0;
    uint16_t xModifiers = 0;
    bool down = false;
};

struct HotKeys
{
    std::mutex mutex;
    std::map<std::pair<HWND, int>, HotKey> byWindow;
};

HotKeys& Table()
{
    static auto* table = new HotKeys;
    return *table;
}

void OnInput(const Platform::X11::InputEvent& event)
{
    if (event.kind != Platform::X11::InputEvent::GrabbedKey &&
        event.kind != Platform::X11::InputEvent::KeyUp) {
        return;
    }
    HotKeys& t = Table();
    std::lock_guard lock(t.mutex);
    for (auto& [key, hotKey] : t.byWindow) {
        if (hotKey.keyCode != event.keyCode) {
            continue;
        }
        if (event.kind == Platform::X11::InputEvent::KeyUp) {
            hotKey.down = false;
            continue;
        }
        if ((event.state & (kShift | kControl | kMod1 | kMod4)) != hotKey.xModifiers) {
            continue;
        }
        const bool repeat = hotKey.down;
        hotKey.down = true;
        if (repeat && (hotKey.modifiers & MOD_NOREPEAT)) {
            continue;
        }
        const UINT mods = hotKey.modifiers & ~static_cast<UINT>(MOD_NOREPEAT);
        PostMessageW(key.first, WM_HOTKEY, static_cast<WPARAM>(key.second),
                     static_cast<LPARAM>((mods & 0xFFFF) | ((hotKey.vk & 0xFFFF) << 16)));
    }
}

// Starts listening to the display once. Not under the table's lock: the listeners run under the
// session's lock and take the table's.
bool Listening()
{
    static std::mutex lock;
    static int listener = 0;
    std::lock_guard guard(lock);
    if (!listener) {
        listener = Platform::X11::AddInputListener(&OnInput);
    }
    return listener != 0;
}

} // namespace

BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk)
{
    if (!hWnd || !IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (fsModifiers & ~static_cast<UINT>(MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN | MOD_NOREPEAT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!Platform::X11::Connection()) {
        return FALSE;
    }
    const uint8_t keyCode = Platform::X11::KeyCodeOf(vk);
    if (keyCode == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!Listening()) {
        return FALSE;
    }
    HotKey hotKey{fsModifiers, vk, keyCode, XModifiers(fsModifiers)};
    HotKeys& t = Table();
    std::lock_guard lock(t.mutex);
    if (t.byWindow.count({hWnd, id})) {
        SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
        return FALSE;
    }
    for (const auto& [key, other] : t.byWindow) {
        if (other.keyCode == keyCode && other.xModifiers == hotKey.xModifiers) {
            SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
            return FALSE;
        }
    }
    const DWORD error = Platform::X11::GrabKey(keyCode, hotKey.xModifiers);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    t.byWindow.emplace(std::make_pair(hWnd, id), hotKey);
    return TRUE;
}

BOOL UnregisterHotKey(HWND hWnd, int id)
{
    HotKeys& t = Table();
    std::lock_guard lock(t.mutex);
    auto found = t.byWindow.find({hWnd, id});
    if (found == t.byWindow.end()) {
        SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
        return FALSE;
    }
    Platform::X11::UngrabKey(found->second.keyCode, found->second.xModifiers);
    t.byWindow.erase(found);
    return TRUE;
}
