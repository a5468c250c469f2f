// The console over the standard streams and the terminal.

#include "platform/win/WinConsole.h"

#include "platform/win/WinHandleTable.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

using namespace Platform::Detail;

namespace {

class ConsoleStream final : public KernelObject
{
public:
    explicit ConsoleStream(int fd) : fd(fd) {}
    const int fd; // not owned: the process's standard stream
};

struct Console
{
    std::mutex mutex;
    bool allocated = false;
    HANDLE streams[3] = {};
    std::deque<INPUT_RECORD> pending; // key-up records not read yet
    int pushedBack = -1;              // a byte read ahead that starts the next key (under `reading`)
    std::mutex reading;               // one reader of keys at a time
    bool raw = false;
    termios saved{};
};

Console& TheConsole()
{
    static auto* console = new Console;
    return *console;
}

// Puts the terminal back as the program found it.
void RestoreTerminal()
{
    Console& c = TheConsole();
    if (c.raw) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &c.saved);
        c.raw = false;
    }
}

void RestoreAtExit()
{
    std::lock_guard lock(TheConsole().mutex);
    RestoreTerminal();
}

// Character mode without echo, so each key arrives as it is typed. Called with the lock held.
void MakeRaw(int fd)
{
    Console& c = TheConsole();
    if (c.raw || !::isatty(fd) || ::tcgetattr(fd, &c.saved) != 0) {
        return;
    }
    termios raw = c.saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &raw) == 0) {
        static bool registered = false;
        if (!registered) {
            registered = true;
            std::atexit(RestoreAtExit);
        }
        c.raw = true;
    }
}

// One byte, waiting for it; false at the end of the input. Called holding `reading`.
bool ReadByte(int fd, unsigned char& byte)
{
    int& pushedBack = TheConsole().pushedBack;
    if (pushedBack >= 0) {
        byte = static_cast<unsigned char>(pushedBack);
        pushedBack = -1;
        return true;
    }
    for (;;) {
        const ssize_t n = ::read(fd, &byte, 1);
        if (n == 1) {
            return true;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        return false;
    }
}

// Whether another byte is there already (the rest of an escape sequence arrives with its start).
bool MoreNow(int fd)
{
    if (TheConsole().pushedBack >= 0) {
        return true;
    }
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

struct Key
{
    WORD virtualKey = 0;
    char16_t character = 0;
    DWORD control = 0;
};

// The key the next bytes stand for; false at the end of the input.
bool ReadKey(int fd, Key& key)
{
    unsigned char byte = 0;
    if (!ReadByte(fd, byte)) {
        return false;
    }
    key = Key{};
    if (byte == 0x1B) {
        if (!MoreNow(fd)) {
            key = {0x1B, 27, 0};
            return true;
        }
        // "ESC [ x" or "ESC O x": cursor keys; other sequences are read to their end and dropped.
        // Esc followed by anything else is Esc, and the byte after it the next key.
        unsigned char next = 0;
        ReadByte(fd, next);
        if (next != '[' && next != 'O') {
            TheConsole().pushedBack = next;
            key = {0x1B, 27, 0};
            return true;
        }
        unsigned char last = next;
        while (MoreNow(fd) && ReadByte(fd, last) && !(last >= 0x40 && last <= 0x7E)) {
        }
        switch (last) {
        case 'A':
            key.virtualKey = 0x26;
            break;
        case 'B':
            key.virtualKey = 0x28;
            break;
        case 'C':
            key.virtualKey = 0x27;
            break;
        case 'D':
            key.virtualKey = 0x25;
            break;
        case 'H':
            key.virtualKey = 0x24;
            break;
        case 'F':
            key.virtualKey = 0x23;
            break;
        default:
            break;
        }
        return true;
    }
    if (byte == '\r' || byte == '\n') {
        key = {0x0D, 13, 0};
    } else if (byte == '\t') {
        key = {0x09, 9, 0};
    } else if (byte == 0x7F || byte == 0x08) {
        key = {0x08, 8, 0};
    } else if (byte == ' ') {
        key = {0x20, 32, 0};
    } else if (byte >= 1 && byte <= 26) {
        key = {static_cast<WORD>('A' + byte - 1), byte, LEFT_CTRL_PRESSED};
    } else if (byte < 0x80) {
        key.character = byte;
        if (byte >= 'a' && byte <= 'z') {
            key.virtualKey = static_cast<WORD>(byte - 'a' + 'A');
        } else if ((byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')) {
            key.virtualKey = byte;
        }
    } else {
        // A UTF-8 sequence: its continuation bytes follow.
        std::string bytes(1, static_cast<char>(byte));
        const int more = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
        for (int i = 0; i < more && ReadByte(fd, byte); ++i) {
            bytes += static_cast<char>(byte);
        }
        const std::u16string text = Platform::Utf8ToUtf16(bytes);
        key.character = text.empty() ? 0 : text[0];
    }
    return true;
}

INPUT_RECORD Record(const Key& key, bool down)
{
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = key.virtualKey;
    record.Event.KeyEvent.uChar.UnicodeChar = key.character;
    record.Event.KeyEvent.dwControlKeyState = key.control;
    return record;
}

std::shared_ptr<ConsoleStream> LookUpStream(HANDLE handle)
{
    auto stream = LookUpHandleAs<ConsoleStream>(handle);
    if (!stream) {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    return stream;
}

} // namespace

BOOL AllocConsole()
{
    std::lock_guard lock(TheConsole().mutex);
    if (TheConsole().allocated) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    TheConsole().allocated = true;
    return TRUE;
}

BOOL FreeConsole()
{
    std::lock_guard lock(TheConsole().mutex);
    RestoreTerminal();
    TheConsole().allocated = false;
    TheConsole().pending.clear();
    return TRUE;
}

HANDLE GetStdHandle(DWORD standardHandle)
{
    int fd = -1;
    if (standardHandle == STD_INPUT_HANDLE) {
        fd = STDIN_FILENO;
    } else if (standardHandle == STD_OUTPUT_HANDLE) {
        fd = STDOUT_FILENO;
    } else if (standardHandle == STD_ERROR_HANDLE) {
        fd = STDERR_FILENO;
    } else {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::lock_guard lock(TheConsole().mutex);
    HANDLE& handle = TheConsole().streams[fd];
    if (!handle) {
        handle = NewHandle(std::make_shared<ConsoleStream>(fd));
    }
    return handle;
}

BOOL WriteConsoleW(HANDLE console, const void* buffer, DWORD length, LPDWORD written, LPVOID)
{
    auto stream = LookUpStream(console);
    if (!stream) {
        return FALSE;
    }
    if (!buffer && length > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string bytes =
        length ? Platform::Utf16ToUtf8(std::u16string_view(static_cast<const char16_t*>(buffer), length))
               : "";
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(stream->fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        done += static_cast<size_t>(n);
    }
    if (written) {
        *written = length;
    }
    return TRUE;
}

BOOL ReadConsoleInputW(HANDLE console, PINPUT_RECORD buffer, DWORD length, LPDWORD read)
{
    auto stream = LookUpStream(console);
    if (!stream) {
        return FALSE;
    }
    if (!buffer || length == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Console& c = TheConsole();
    std::lock_guard reader(c.reading);
    std::unique_lock lock(c.mutex);
    if (c.pending.empty()) {
        if (stream->fd == STDIN_FILENO) {
            MakeRaw(stream->fd);
        }
        Key key;
        lock.unlock(); // waiting for a key must not hold up the writers
        const bool got = ReadKey(stream->fd, key);
        lock.lock();
        if (!got) {
            if (read) {
                *read = 0;
            }
            SetLastError(ERROR_HANDLE_EOF);
            return FALSE;
        }
        c.pending.push_back(Record(key, true));
        c.pending.push_back(Record(key, false));
    }
    DWORD n = 0;
    while (n < length && !c.pending.empty()) {
        buffer[n++] = c.pending.front();
        c.pending.pop_front();
    }
    if (read) {
        *read = n;
    }
    return TRUE;
}
