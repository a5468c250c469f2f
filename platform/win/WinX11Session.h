#pragma once

// The X11 session behind the desktop calls (platform-internal: for the platform's and the suite's
// own units, never for the system's code): the process's connection to the display, screen
// pixels, the cursor picture, synthetic input, key grabs and the desktop's input events.
//
// The display is the one DISPLAY names. A session without X11 (no DISPLAY, or a Wayland session,
// whose X server sees only the programs running through it) has no desktop these calls can read:
// each fails with ERROR_ACCESS_DENIED, as Windows answers when the session's desktop is not the
// input desktop, and UnavailableText says why. Every call is safe from any thread.

#include "platform/win/Export.h"
#include "platform/win/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace Platform::X11 {

// The process's connection, opened on first use and kept for the life of the process; null (last
// error ERROR_ACCESS_DENIED) without an X11 session.
PLATFORM_API xcb_connection_t* Connection();
// The root window and size of the default screen (0 without a session).
PLATFORM_API uint32_t Root();
PLATFORM_API bool ScreenSize(int& width, int& height);
// Why there is no session ("DISPLAY is not set", ...); empty when there is one.
PLATFORM_API std::string UnavailableText();

// Copies the screen's rectangle (x, y, width, height) as 32-bit pixels, blue, green, red, then
// 255, row by row from the top, into dst (stride bytes from one row to the next; negative for
// rows stored upwards). Parts outside
// the screen are black. False (last error set) without a session or on a display whose pixels
// are not 32-bit true colour.
PLATFORM_API bool GrabScreen(int x, int y, int width, int height, uint8_t* dst, int stride);

// Pixel memory shared with the X server, so that screen reads land in it without a copy through
// the process's own segment: for a bitmap that takes the screen's pixels again and again (every
// frame of a recording). Made with a size in bytes; null (last error set) without a session or
// on a display without the shared-memory extension (a remote one). Any thread may use or delete
// one, but not two at once.
class SharedPixels;
PLATFORM_API SharedPixels* NewSharedPixels(size_t bytes);
PLATFORM_API void DeleteSharedPixels(SharedPixels* pixels);
PLATFORM_API uint8_t* SharedPixelsBits(const SharedPixels* pixels);
PLATFORM_API size_t SharedPixelsSize(const SharedPixels* pixels);
// GrabScreen into shared pixels: the rectangle's rows, top row first, width x 4 bytes each with
// no gap, from offset bytes into the memory on. The bytes are the ones GrabScreen writes.
PLATFORM_API bool GrabScreenInto(SharedPixels* pixels, size_t offset, int x, int y, int width, int height);

// Pixel memory a screen read may fill in place, for pictures that take the screen's pixels again
// and again (every frame of a recording) at an address their owner has handed out: zeroed pages
// of a mapping of their own, bytes rounded up to whole pages, null when the system has no memory.
// From the second GrabScreen whose rows lie in it, rows width x 4 bytes apart either way, the
// memory's pages are swapped for shared memory with the same bytes at the same address, and the
// server writes those reads into it. Without a session it is ordinary memory. Given back with
// DeletePixelMemory, never with free or munmap, when no read into it is under way.
PLATFORM_API void* NewPixelMemory(size_t bytes);
PLATFORM_API void DeletePixelMemory(void* memory);

// The pointer's position on the screen.
PLATFORM_API bool PointerPosition(int& x, int& y);
PLATFORM_API bool WarpPointer(int x, int y);

// The cursor's present picture (non-premultiplied ARGB, row by row) with its hot spot; serial
// changes whenever the cursor's shape does.
struct CursorPicture
{
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    uint32_t serial = 0;
    std::vector<uint32_t> argb;
};
// With x and y, the pointer's position too (as PointerPosition gives it), asked in the same
// exchange with the server.
PLATFORM_API bool CurrentCursor(CursorPicture& picture, int* x = nullptr, int* y = nullptr);
// Asks for the cursor's picture and the pointer's position now without waiting for the answers:
// the calling thread's next CurrentCursor with a position takes them (the cursor as it was when
// asked) instead of asking again. Requests sent in between (a screen read) are answered after
// it, so their wait brings its answers in too and the cursor costs no wait of its own. Asking
// again drops the answers not taken.
PLATFORM_API void AskCursorAhead();

// The key code of a virtual key on this keyboard, 0 when none makes it.
PLATFORM_API uint8_t KeyCodeOf(UINT virtualKey);
// The virtual key of a key code (0 when none is known).
PLATFORM_API UINT VirtualKeyOf(uint8_t keyCode);
// Synthetic input through the XTEST extension: a key or button pressed or released, the pointer
// moved to a screen point. False (last error set) without a session.
PLATFORM_API bool FakeKey(uint8_t keyCode, bool down);
PLATFORM_API bool FakeButton(int button, bool down);
PLATFORM_API bool FakeMotion(int x, int y);

// What happens on the desktop, seen from a thread of the platform that reads the display's events
// (listeners run there, one at a time, and must not block).
struct InputEvent
{
    enum Kind
    {
        Motion,
        ButtonDown,
        ButtonUp,
        KeyDown,
        KeyUp,
        GrabbedKey // a key combination grabbed with GrabKey was pressed
    };
    Kind kind = Motion;
    int x = 0; // the pointer's screen position when the event was read
    int y = 0;
    int button = 0;      // 1 left, 2 middle, 3 right, 4/5 wheel up/down
    uint8_t keyCode = 0; // keys
    uint16_t state = 0;  // grabbed keys: the X modifiers held (Shift 1, Control 4, Mod1 8, Mod4 64)
    uint32_t time = 0;   // the server's time in milliseconds
};
using InputListener = std::function<void(const InputEvent&)>;
// Adds a listener (the event thread starts with the first one); its id, or 0 (last error set)
// without a session or without the X Input extension 2.2.
PLATFORM_API int AddInputListener(InputListener listener);
PLATFORM_API void RemoveInputListener(int id);

// Grabs the key combination on the root window for the process; grabbed presses reach the input
// listeners as GrabbedKey. The combination is grabbed with and without Caps Lock and Num Lock, so
// those locks do not change it. ERROR_SUCCESS, ERROR_HOTKEY_ALREADY_REGISTERED when another client
// holds it, or the session's error.
PLATFORM_API DWORD GrabKey(uint8_t keyCode, uint16_t modifiers);
PLATFORM_API void UngrabKey(uint8_t keyCode, uint16_t modifiers);

} // namespace Platform::X11
