#include "platform/win/WinConsole.h"
#include "platform/win/WinKernel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The calling process's standard stream `fd` replaced by another descriptor for one test.
class ScopedStream
{
public:
    ScopedStream(int fd, int replacement) : fd_(fd), saved_(::dup(fd)) { ::dup2(replacement, fd); }
    ~ScopedStream()
    {
        ::dup2(saved_, fd_);
        ::close(saved_);
    }

private:
    int fd_;
    int saved_;
};

// A terminal pair: the test types on the master side, the console reads the slave side.
struct Terminal
{
    Terminal()
    {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0) {
            slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
        }
    }
    ~Terminal()
    {
        ::close(slave);
        ::close(master);
    }
    void Type(const std::string& bytes) const
    {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    int master = -1;
    int slave = -1;
};

} // namespace

TEST(ConsoleTest, HelpTextIsWrittenAsUtf8)
{
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const std::u16string text = u"Qiv Panecast\r\n\r\nUsage:\r\n\tPanecast.exe -log\r\n\u00e9\u4e2d";
    {
        ScopedStream out(STDOUT_FILENO, pipe[1]);
        ASSERT_TRUE(AllocConsole());
        EXPECT_FALSE(AllocConsole());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
        EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), output);
        DWORD written = 0;
        ASSERT_TRUE(WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
        EXPECT_EQ(written, text.size());
        EXPECT_TRUE(FreeConsole());
    }
    ::close(pipe[1]);
    std::string bytes(256, '\0');
    const ssize_t n = ::read(pipe[0], bytes.data(), bytes.size());
    ::close(pipe[0]);
    bytes.resize(static_cast<size_t>(n > 0 ? n : 0));
    EXPECT_EQ(bytes, "Qiv Panecast\r\n\r\nUsage:\r\n\tPanecast.exe -log\r\n\xc3\xa9\xe4\xb8\xad");
    EXPECT_EQ(GetStdHandle(12345), INVALID_HANDLE_VALUE);
}

TEST(ConsoleTest, KeysTypedOnATerminal)
{
    Terminal terminal;
    ASSERT_GE(terminal.slave, 0);
    ScopedStream in(STDIN_FILENO, terminal.slave);
    ASSERT_TRUE(AllocConsole());
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);

    struct Case
    {
        const char* typed;
        WORD virtualKey;
        char16_t character;
        DWORD control;
    } cases[] = {
        {"a", 'A', u'a', 0},    {"Z", 'Z', u'Z', 0},           {"7", '7', u'7', 0},
        {" ", 0x20, 32, 0},     {"\r", 0x0D, 13, 0},           {"\x1b", 0x1B, 27, 0},
        {"\x1b[A", 0x26, 0, 0}, {"\x1b[1;5D", 0x25, 0, 0},     {"\x01", 'A', 1, LEFT_CTRL_PRESSED},
        {"\x7f", 0x08, 8, 0},   {"\xc3\xa9", 0, u'\u00e9', 0},
    };
    for (const Case& c : cases) {
        terminal.Type(c.typed);
        // One record at a time, as the help screen reads: the key going down, then up.
        for (BOOL down : {TRUE, FALSE}) {
            INPUT_RECORD record{};
            DWORD read = 0;
            ASSERT_TRUE(ReadConsoleInputW(input, &record, 1, &read)) << c.typed;
            ASSERT_EQ(read, 1u);
            EXPECT_EQ(record.EventType, KEY_EVENT);
            EXPECT_EQ(record.Event.KeyEvent.bKeyDown, down) << c.typed;
            EXPECT_EQ(record.Event.KeyEvent.wVirtualKeyCode, c.virtualKey) << c.typed;
            EXPECT_EQ(record.Event.KeyEvent.uChar.UnicodeChar, c.character) << c.typed;
            EXPECT_EQ(record.Event.KeyEvent.dwControlKeyState, c.control) << c.typed;
        }
    }
    // Esc and a key in one write are two keys; both records of a key come in one read.
    terminal.Type("\x1bq");
    INPUT_RECORD records[4]{};
    DWORD read = 0;
    ASSERT_TRUE(ReadConsoleInputW(input, records, 4, &read));
    ASSERT_EQ(read, 2u);
    EXPECT_EQ(records[0].Event.KeyEvent.uChar.UnicodeChar, 27);
    ASSERT_TRUE(ReadConsoleInputW(input, records, 4, &read));
    ASSERT_EQ(read, 2u);
    EXPECT_EQ(records[0].Event.KeyEvent.uChar.UnicodeChar, u'q');

    // While keys are read the terminal neither echoes nor waits for a line; FreeConsole puts it back.
    termios mode{};
    ASSERT_EQ(::tcgetattr(terminal.slave, &mode), 0);
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_TRUE(FreeConsole());
    ASSERT_EQ(::tcgetattr(terminal.slave, &mode), 0);
    EXPECT_EQ(mode.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
}

TEST(ConsoleTest, InputThatEndsFailsTheRead)
{
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    ASSERT_EQ(::write(pipe[1], "x", 1), 1);
    ::close(pipe[1]);
    ScopedStream in(STDIN_FILENO, pipe[0]);
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    INPUT_RECORD records[2]{};
    DWORD read = 0;
    ASSERT_TRUE(ReadConsoleInputW(input, records, 2, &read));
    EXPECT_EQ(read, 2u);
    EXPECT_FALSE(ReadConsoleInputW(input, records, 2, &read));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
    EXPECT_EQ(read, 0u);
    ::close(pipe[0]);
}
