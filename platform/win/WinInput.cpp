// The cursor, synthetic input and atoms over the X11 session.

#include "platform/win/WinInput.h"

#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"
#include "platform/win/WinX11Session.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace {

// The handle of the desktop window: outside the window table's range (whose handles carry a
// process slot in bits 20..30), so no window of any process has it.
constexpr uintptr_t kDesktopWindow = 0x00010010;

struct Clip
{
    std::mutex mutex;
    std::optional<RECT> rect;
};

Clip& TheClip()
{
    static auto* clip = new Clip;
    return *clip;
}

RECT ScreenRect()
{
    int w = 0, h = 0;
    Platform::X11::ScreenSize(w, h);
    return RECT{0, 0, w, h};
}

POINT Inside(const RECT& r, int x, int y)
{
    return POINT{std::clamp<LONG>(x, r.left, std::max(r.left, r.right - 1)),
                 std::clamp<LONG>(y, r.top, std::max(r.top, r.bottom - 1))};
}

void KeepInside(const Platform::X11::InputEvent& event)
{
    if (event.kind != Platform::X11::InputEvent::Motion) {
        return;
    }
    std::optional<RECT> rect;
    {
        std::lock_guard lock(TheClip().mutex);
        rect = TheClip().rect;
    }
    if (!rect) {
        return;
    }
    const POINT p = Inside(*rect, event.x, event.y);
    if (p.x != event.x || p.y != event.y) {
        Platform::X11::WarpPointer(p.x, p.y);
    }
}

int ButtonOfFlag(DWORD flag)
{
    switch (flag) {
    case MOUSEEVENTF_LEFTDOWN:
    case MOUSEEVENTF_LEFTUP:
        return 1;
    case MOUSEEVENTF_MIDDLEDOWN:
    case MOUSEEVENTF_MIDDLEUP:
        return 2;
    default:
        return 3;
    }
}

bool PlayMouse(const MOUSEINPUT& mi)
{
    if (mi.dwFlags & MOUSEEVENTF_MOVE) {
        int x = 0, y = 0;
        if (mi.dwFlags & MOUSEEVENTF_ABSOLUTE) {
            const RECT screen = ScreenRect();
            x = static_cast<int>((static_cast<int64_t>(mi.dx) * screen.right + 32768) / 65536);
            y = static_cast<int>((static_cast<int64_t>(mi.dy) * screen.bottom + 32768) / 65536);
        } else if (Platform::X11::PointerPosition(x, y)) {
            x += mi.dx;
            y += mi.dy;
        } else {
            return false;
        }
        if (!Platform::X11::FakeMotion(x, y)) {
            return false;
        }
    }
    for (DWORD flag : {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP,
                       MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP}) {
        if ((mi.dwFlags & flag) && !Platform::X11::FakeButton(ButtonOfFlag(flag), (flag & 0x2A) != 0)) {
            return false;
        }
    }
    if (mi.dwFlags & MOUSEEVENTF_WHEEL) {
        // One wheel notch is a press and release of button 4 (away from the user) or 5.
        const int delta = static_cast<int32_t>(mi.mouseData);
        const int button = delta > 0 ? 4 : 5;
        for (int notch = 0; notch < std::abs(delta) / WHEEL_DELTA; ++notch) {
            if (!Platform::X11::FakeButton(button, true) || !Platform::X11::FakeButton(button, false)) {
                return false;
            }
        }
    }
    return true;
}

bool PlayKey(const KEYBDINPUT& ki)
{
    if (ki.dwFlags & (KEYEVENTF_UNICODE | KEYEVENTF_SCANCODE)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    if (!Platform::X11::Connection()) {
        return false;
    }
    const uint8_t code = Platform::X11::KeyCodeOf(ki.wVk);
    if (code == 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return false;
    }
    return Platform::X11::FakeKey(code, !(ki.dwFlags & KEYEVENTF_KEYUP));
}

struct AtomTable
{
    std::mutex mutex;
    std::map<std::u16string, ATOM> byName; // upper-case names
    std::map<ATOM, std::pair<std::u16string, int>> byAtom;
};

AtomTable& Atoms()
{
    static auto* atoms = new AtomTable;
    return *atoms;
}

// 0: not an integer atom's name; -1: a bad one.
int IntegerAtom(std::u16string_view name)
{
    if (name.empty() || name[0] != u'#') {
        return 0;
    }
    if (name.size() == 1 || name.size() > 6) {
        return -1;
    }
    int value = 0;
    for (char16_t c : name.substr(1)) {
        if (c < u'0' || c > u'9') {
            return 0;
        }
        value = value * 10 + (c - u'0');
    }
    return value >= 1 && value <= 0xBFFF ? value : -1;
}

} // namespace

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int x = 0, y = 0;
    if (!Platform::X11::PointerPosition(x, y)) {
        return FALSE;
    }
    *lpPoint = POINT{x, y};
    return TRUE;
}

BOOL SetCursorPos(int X, int Y)
{
    if (!Platform::X11::Connection()) {
        return FALSE;
    }
    POINT p{X, Y};
    {
        std::lock_guard lock(TheClip().mutex);
        if (TheClip().rect) {
            p = Inside(*TheClip().rect, X, Y);
        }
    }
    return Platform::X11::WarpPointer(p.x, p.y) ? TRUE : FALSE;
}

BOOL ClipCursor(const RECT* lpRect)
{
    if (!Platform::X11::Connection()) {
        return FALSE;
    }
    Clip& clip = TheClip();
    if (!lpRect) {
        std::lock_guard lock(clip.mutex);
        clip.rect.reset();
        return TRUE;
    }
    const RECT screen = ScreenRect();
    RECT r{std::max(lpRect->left, screen.left), std::max(lpRect->top, screen.top),
           std::min(lpRect->right, screen.right), std::min(lpRect->bottom, screen.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) {
        // A rectangle beside the screen keeps the pointer at the screen's nearest point.
        const POINT p = Inside(screen, lpRect->left, lpRect->top);
        r = RECT{p.x, p.y, p.x + 1, p.y + 1};
    }
    {
        // The listener starts outside the clip's lock: it runs under the session's lock and
        // takes the clip's.
        static std::mutex startLock;
        static int listener = 0;
        std::lock_guard start(startLock);
        if (!listener) {
            listener = Platform::X11::AddInputListener(&KeepInside);
        }
    }
    {
        std::lock_guard lock(clip.mutex);
        clip.rect = r;
    }
    POINT now{};
    if (GetCursorPos(&now)) {
        const POINT p = Inside(r, now.x, now.y);
        if (p.x != now.x || p.y != now.y) {
            Platform::X11::WarpPointer(p.x, p.y);
        }
    }
    return TRUE;
}

BOOL GetClipCursor(LPRECT lpRect)
{
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!Platform::X11::Connection()) {
        return FALSE;
    }
    std::lock_guard lock(TheClip().mutex);
    *lpRect = TheClip().rect ? *TheClip().rect : ScreenRect();
    return TRUE;
}

namespace Platform::Input {

bool ActiveCursorClip(RECT& rect)
{
    std::lock_guard lock(TheClip().mutex);
    if (!TheClip().rect) {
        return false;
    }
    rect = *TheClip().rect;
    return true;
}

} // namespace Platform::Input

HWND GetDesktopWindow()
{
    return reinterpret_cast<HWND>(kDesktopWindow);
}

UINT SendInput(UINT cInputs, LPINPUT pInputs, int cbSize)
{
    if (cbSize != static_cast<int>(sizeof(INPUT)) || (cInputs && !pInputs)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    for (UINT i = 0; i < cInputs; ++i) {
        const INPUT& in = pInputs[i];
        bool played = false;
        if (in.type == INPUT_MOUSE) {
            played = PlayMouse(in.mi);
        } else if (in.type == INPUT_KEYBOARD) {
            played = PlayKey(in.ki);
        } else {
            SetLastError(ERROR_NOT_SUPPORTED);
        }
        if (!played) {
            return i;
        }
    }
    return cInputs;
}

void keybd_event(BYTE bVk, BYTE bScan, DWORD dwFlags, ULONG_PTR dwExtraInfo)
{
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki = KEYBDINPUT{bVk, bScan, dwFlags & ~static_cast<DWORD>(KEYEVENTF_SCANCODE), 0, dwExtraInfo};
    SendInput(1, &in, sizeof(in));
}

void mouse_event(DWORD dwFlags, DWORD dx, DWORD dy, DWORD dwData, ULONG_PTR dwExtraInfo)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi = MOUSEINPUT{static_cast<LONG>(dx), static_cast<LONG>(dy), dwData, dwFlags, 0, dwExtraInfo};
    SendInput(1, &in, sizeof(in));
}

ATOM GlobalAddAtomW(LPCWSTR lpString)
{
    if (((reinterpret_cast<uintptr_t>(lpString) >> 16) == 0)) {
        const auto value = static_cast<ATOM>(reinterpret_cast<uintptr_t>(lpString));
        if (value == 0 || value > 0xBFFF) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return value;
    }
    const std::u16string_view name(lpString);
    const int integer = IntegerAtom(name);
    if (integer != 0) {
        if (integer < 0) {
            SetLastError(ERROR_INVALID_ATOM_NAME);
            return 0;
        }
        return static_cast<ATOM>(integer);
    }
    if (name.empty() || name.size() > 255) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    AtomTable& t = Atoms();
    std::lock_guard lock(t.mutex);
    const std::u16string key = Platform::ToUpper(name);
    auto found = t.byName.find(key);
    if (found != t.byName.end()) {
        ++t.byAtom[found->second].second;
        return found->second;
    }
    ATOM atom = 0xC000;
    while (t.byAtom.count(atom)) {
        if (atom == 0xFFFF) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        ++atom;
    }
    t.byName.emplace(key, atom);
    t.byAtom.emplace(atom, std::make_pair(key, 1));
    return atom;
}

ATOM GlobalFindAtomW(LPCWSTR lpString)
{
    if (!lpString || ((reinterpret_cast<uintptr_t>(lpString) >> 16) == 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int integer = IntegerAtom(lpString);
    if (integer > 0) {
        return static_cast<ATOM>(integer);
    }
    AtomTable& t = Atoms();
    std::lock_guard lock(t.mutex);
    auto found = t.byName.find(Platform::ToUpper(lpString));
    if (found == t.byName.end()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    return found->second;
}

ATOM GlobalDeleteAtom(ATOM nAtom)
{
    if (nAtom != 0 && nAtom < 0xC000) {
        return 0;
    }
    AtomTable& t = Atoms();
    std::lock_guard lock(t.mutex);
    auto found = t.byAtom.find(nAtom);
    if (found == t.byAtom.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nAtom;
    }
    if (--found->second.second == 0) {
        t.byName.erase(found->second.first);
        t.byAtom.erase(found);
    }
    return 0;
}
