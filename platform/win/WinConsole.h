#pragma once

// The console of a program that shows text and reads keys, such as a help screen.
//
// What the Windows notions mean here, chosen once for the whole platform:
// - The console is the terminal the program was started from: its standard input, output and
//   error. AllocConsole opens no window; a program started without a terminal writes where its
//   standard output goes and reads its standard input.
// - ReadConsoleInputW reads keys: each key typed gives a key-down record and then a key-up record
//   (a terminal tells only that a key was pressed). The first read puts a terminal into
//   character mode without echo; FreeConsole and the end of the process put it back. Enter is
//   VK_RETURN with the character 13, Esc VK_ESCAPE with 27, Space VK_SPACE with 32; letters and
//   digits carry their virtual-key codes, the arrow keys theirs with no character, Ctrl with a
//   letter the control character and LEFT_CTRL_PRESSED. Ctrl+C still ends the program, as the
//   console's processed input does on Windows. Only key events are produced.

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#define STD_INPUT_HANDLE static_cast<DWORD>(-10)
#define STD_OUTPUT_HANDLE static_cast<DWORD>(-11)
#define STD_ERROR_HANDLE static_cast<DWORD>(-12)

#define KEY_EVENT 0x0001
#define LEFT_CTRL_PRESSED 0x0008u

struct KEY_EVENT_RECORD
{
    BOOL bKeyDown;
    WORD wRepeatCount;
    WORD wVirtualKeyCode;
    WORD wVirtualScanCode;
    union {
        WCHAR UnicodeChar;
        char AsciiChar;
    } uChar;
    DWORD dwControlKeyState;
};

struct INPUT_RECORD
{
    WORD EventType;
    union {
        KEY_EVENT_RECORD KeyEvent;
    } Event;
};
using PINPUT_RECORD = INPUT_RECORD*;

// FALSE with ERROR_ACCESS_DENIED when the process has a console already (from AllocConsole).
PLATFORM_API BOOL AllocConsole();
PLATFORM_API BOOL FreeConsole();
// The same handle on every call; INVALID_HANDLE_VALUE for another number.
PLATFORM_API HANDLE GetStdHandle(DWORD standardHandle);
// Writes the UTF-16 text as UTF-8.
PLATFORM_API BOOL WriteConsoleW(HANDLE console, const void* buffer, DWORD length, LPDWORD written,
                                LPVOID reserved);
// Waits for at least one key; FALSE with ERROR_HANDLE_EOF when the input has ended.
PLATFORM_API BOOL ReadConsoleInputW(HANDLE console, PINPUT_RECORD buffer, DWORD length, LPDWORD read);
inline BOOL ReadConsoleInput(HANDLE console, PINPUT_RECORD buffer, DWORD length, LPDWORD read)
{
    return ReadConsoleInputW(console, buffer, length, read);
}
