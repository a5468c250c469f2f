// The clipboard calls and object: their rules on the offscreen platform's in-process clipboard,
// and the text's way to and from another program (xclip) on a real X display.

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinClipboard.h"
#include "platform/vcl/WinSound.h"
#include "platform/win/WinError.h"
#include "platform/win/WinGlobalMemory.h"
#include "platform/win/WinKernel.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace {

HGLOBAL WideBlock(const std::u16string& text)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    std::memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * sizeof(char16_t));
    GlobalUnlock(block);
    return block;
}

std::u16string WideOf(HANDLE block)
{
    const auto* text = static_cast<const char16_t*>(GlobalLock(block));
    std::u16string out = text ? std::u16string(text) : std::u16string();
    GlobalUnlock(block);
    return out;
}

// Puts text on the clipboard the way the programs' own copy commands do.
void CopyText(const std::u16string& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL block = WideBlock(text);
    ASSERT_EQ(SetClipboardData(CF_UNICODETEXT, block), block);
    ASSERT_TRUE(CloseClipboard());
}

std::u16string PastedText(UINT format = CF_UNICODETEXT)
{
    std::u16string text;
    if (!OpenClipboard(nullptr)) {
        return u"<not opened>";
    }
    if (HANDLE data = GetClipboardData(format)) {
        if (format == CF_UNICODETEXT) {
            text = WideOf(data);
        } else {
            const char* bytes = static_cast<const char*>(GlobalLock(data));
            for (const char* p = bytes; *p; ++p) {
                text += static_cast<char16_t>(static_cast<unsigned char>(*p));
            }
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

} // namespace

TEST(ClipboardTest, CallsNeedTheClipboardOpenAndMoveTextInGlobalMemory)
{
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
    HGLOBAL block = WideBlock(u"x");
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, block), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
    EXPECT_FALSE(CloseClipboard());

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, block), nullptr) << "text only";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, reinterpret_cast<HANDLE>(&block)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalFree(block), nullptr) << "a refused block stays the caller's";
    EXPECT_TRUE(CloseClipboard());

    CopyText(u"Line 1\r\n\u00DCber \u20AC \u041F");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(PastedText(), u"Line 1\r\n\u00DCber \u20AC \u041F");
    // The 8-bit form is the text in the ANSI code page (1252): the Cyrillic letter it lacks
    // becomes '?'.
    EXPECT_EQ(PastedText(CF_TEXT), u"Line 1\r\n\u00DCber \u0080 ?");

    // A block without its terminating zero is read up to its end, never beyond.
    ASSERT_TRUE(OpenClipboard(nullptr));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL unterminated = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(unterminated), u"ab", 4);
    GlobalUnlock(unterminated);
    EXPECT_EQ(SetClipboardData(CF_UNICODETEXT, unterminated), unterminated);
    HGLOBAL ansi = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(ansi), "\xE9t\xE9", 4);
    GlobalUnlock(ansi);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(PastedText(), u"ab");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(SetClipboardData(CF_TEXT, ansi), ansi);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(PastedText(), u"\u00E9t\u00E9");

    // Other threads cannot reach the clipboard.
    BOOL opened = TRUE;
    DWORD error = 0;
    std::thread worker([&] {
        opened = OpenClipboard(nullptr);
        error = GetLastError();
    });
    worker.join();
    EXPECT_FALSE(opened);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

TEST(ClipboardTest, ClipboardObjectSetsAndReadsText)
{
    Clipboard()->SetAsText(u"copied \u00E9");
    EXPECT_TRUE(Clipboard()->HasFormat(CF_UNICODETEXT));
    EXPECT_EQ(Clipboard()->AsText(), u"copied \u00E9");
    // Within one Open/Close bracket the clipboard is emptied once and the texts replace each other.
    Clipboard()->Open();
    Clipboard()->SetAsText(u"one");
    Clipboard()->SetAsText(u"two");
    EXPECT_EQ(Clipboard()->AsText(), u"two");
    Clipboard()->Close();
    EXPECT_TRUE(CloseClipboard() == FALSE) << "the object's bracket closed the clipboard";
    Clipboard()->Clear();
    EXPECT_FALSE(Clipboard()->HasFormat(CF_UNICODETEXT));
    EXPECT_EQ(Clipboard()->AsText(), u"");
    // While another opening holds the clipboard, the object's own Open still works on this
    // thread, and closing it leaves the other opening alone.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_NO_THROW(Clipboard()->Open());
    CloseClipboard();
    Clipboard()->Close();
}

TEST(ClipboardTest, BeepAndDesktopRectangle)
{
    EXPECT_TRUE(MessageBeep(MB_OK));
    EXPECT_TRUE(MessageBeep(0xFFFFFFFFu));
    TRect all = Screen->Monitors(0)->BoundsRect();
    for (int i = 1; i < Screen->MonitorCount(); ++i) {
        TRect b = Screen->Monitors(i)->BoundsRect();
        all = TRect(std::min(all.left, b.left), std::min(all.top, b.top), std::max(all.right, b.right),
                    std::max(all.bottom, b.bottom));
    }
    EXPECT_EQ(Screen->DesktopRect(), all);
    EXPECT_EQ(Screen->DesktopLeft(), all.left);
    EXPECT_EQ(Screen->DesktopTop(), all.top);
    EXPECT_EQ(Screen->DesktopWidth(), all.Width());
    EXPECT_EQ(Screen->DesktopHeight(), all.Height());
    EXPECT_GT(Screen->DesktopWidth(), 0);
}

namespace {

// Runs xclip with stdin text (when given) and collects its output while this program keeps
// answering the X server (it may be the one that owns the clipboard xclip reads).
bool RunXclip(const std::string& xclip, const std::vector<std::string>& args, const std::string* input,
              std::string& output)
{
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<std::string> all = {xclip};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, xclip.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (spawned != 0) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    if (input) {
        ssize_t written = write(in[1], input->data(), input->size());
        (void)written;
    }
    close(in[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = -1;
    bool exited = false;
    while (std::chrono::steady_clock::now() < deadline) {
        Application->ProcessMessages();
        char buffer[4096];
        ssize_t n = read(out[0], buffer, sizeof(buffer));
        if (n > 0) {
            output.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (!exited && waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
        }
        if (exited && n <= 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    close(out[0]);
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// The child that runs on the X display.
TEST(ChildProcess, ClipboardWithXclip)
{
    const char* xclip = std::getenv("ORBELLE_VCL_CLIPBOARD_CHILD");
    if (!xclip) {
        GTEST_SKIP() << "runs only as the child of ClipboardTest.TextTravelsToAndFromAnotherProgram";
    }
    // Ours to xclip.
    const std::u16string ours = u"From us: \u00FCber \u20AC \u041F\u0440\u0438\u0432\u0435\u0442\r\nline 2";
    CopyText(ours);
    std::string read;
    ASSERT_TRUE(RunXclip(xclip, {"-selection", "clipboard", "-o", "-t", "UTF8_STRING"}, nullptr, read));
    EXPECT_EQ(read, Platform::Utf16ToUtf8(ours));

    // Xclip's to us: it keeps serving the clipboard in the background once its first process
    // has taken it over and ended.
    const std::string theirs = "From xclip: caf\xC3\xA9 \xE2\x82\xAC";
    std::string none;
    ASSERT_TRUE(RunXclip(xclip, {"-selection", "clipboard", "-i", "-t", "UTF8_STRING"}, &theirs, none));
    const std::u16string expected = Platform::Utf8ToUtf16(theirs);
    std::u16string pasted;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        Application->ProcessMessages();
        pasted = PastedText();
        if (pasted == expected) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(pasted, expected);
    EXPECT_EQ(Clipboard()->AsText(), UnicodeString(expected));
}

TEST(ClipboardTest, TextTravelsToAndFromAnotherProgram)
{
    std::string xvfb = TestSupport::FindProgram("Xvfb");
    std::string xclip = TestSupport::FindProgram("xclip");
    if (xvfb.empty() || xclip.empty()) {
        GTEST_SKIP() << "needs Xvfb and xclip (scripts/setup installs both); "
                     << (xvfb.empty() ? "Xvfb" : "xclip") << " is not installed";
    }
    TestSupport::XvfbServer server(xvfb, 110, "640x480x24");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start";
    pid_t child = TestSupport::StartSelf(
        "ChildProcess.ClipboardWithXclip",
        {"ORBELLE_VCL_CLIPBOARD_CHILD=" + xclip, "DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb"});
    ASSERT_GT(child, 0);
    EXPECT_EQ(TestSupport::WaitChild(child, 180), 0);
}
