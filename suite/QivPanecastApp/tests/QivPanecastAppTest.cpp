// The hook library loaded by name as the screen recorder loads it, driven by another program's
// input (xdotool) on a private Xvfb: the messages posted to the caller's window, and the watch of
// a window that moves and goes.

#include "suite/QivPanecastApp/QivPanecastApp.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/WinLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Library
{
    HMODULE module = LoadLibraryW(u"QivPanecastApp.so");
    SetHookMouseProc setHookMouse =
        reinterpret_cast<SetHookMouseProc>(GetProcAddress(module, "_SetHookMouse"));
    RemoveHookMouseProc removeHookMouse =
        reinterpret_cast<RemoveHookMouseProc>(GetProcAddress(module, "_RemoveHookMouse"));
    SetHookWindowProc setHookWindow =
        reinterpret_cast<SetHookWindowProc>(GetProcAddress(module, "_SetHookWindow"));
    RemoveHookWindowProc removeHookWindow =
        reinterpret_cast<RemoveHookWindowProc>(GetProcAddress(module, "_RemoveHookWindow"));
};

struct Seen
{
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A hidden window of the caller's that keeps what it is sent.
struct Notified
{
    std::vector<Seen> seen;
    HWND handle = AllocateHWnd([this](TMessage& m) {
        if (m.Msg >= 0xC000) {
            seen.push_back({m.Msg, m.WParam, m.LParam});
        }
    });
    ~Notified() { DeallocateHWnd(handle); }

    bool Got(UINT msg, WPARAM wParam, LPARAM lParam) const
    {
        for (const Seen& s : seen) {
            if (s.msg == msg && s.wParam == wParam && s.lParam == lParam) {
                return true;
            }
        }
        return false;
    }
};

bool Xdotool(const std::vector<std::string>& args)
{
    return TestSupport::WaitChild(TestSupport::StartXdotool(args), 30) == 0;
}

LPARAM PointParam(int x, int y)
{
    return static_cast<LPARAM>((x & 0xFFFF) | ((y & 0xFFFF) << 16));
}

} // namespace

TEST(QivPanecastAppTest, LoadsByNameWithItsFourCalls)
{
    Library library;
    ASSERT_NE(library.module, nullptr);
    EXPECT_NE(library.setHookMouse, nullptr);
    EXPECT_NE(library.removeHookMouse, nullptr);
    EXPECT_NE(library.setHookWindow, nullptr);
    EXPECT_NE(library.removeHookWindow, nullptr);
}

TEST(QivPanecastAppXvfbChild, MouseKeysAndTheWatchedWindowArriveAsMessages)
{
    if (!std::getenv("ORBELLE_PANECAST_HOOK_CHILD")) {
        GTEST_SKIP() << "runs only as the child of QivPanecastAppTest";
    }
    (void)Application;
    Library library;
    ASSERT_NE(library.setHookMouse, nullptr);
    const UINT mouseMessage = RegisterWindowMessageW(u"WM_QIVPCHOOKMOUSE");
    const UINT keyMessage = RegisterWindowMessageW(u"WM_QIVPCHOOKKEYBOARD");
    const UINT windowMessage = RegisterWindowMessageW(u"WM_QIVPCHOOKWINDOW");
    Notified notified;
    ASSERT_TRUE(library.setHookMouse(mouseMessage, keyMessage, notified.handle));

    ASSERT_TRUE(Xdotool({"mousemove", "123", "456"}));
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] { return notified.Got(mouseMessage, WM_MOUSEMOVE, PointParam(123, 456)); }, 30000));
    ASSERT_TRUE(Xdotool({"click", "1"}));
    ASSERT_TRUE(TestSupport::PumpUntil(
        [&] { return notified.Got(mouseMessage, WM_LBUTTONDOWN, PointParam(123, 456)); }, 30000));
    ASSERT_TRUE(Xdotool({"key", "q"}));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return notified.Got(keyMessage, 'Q', 0); }, 30000));

    // Removed, nothing more arrives: a window message posted after the move is the last thing seen.
    library.removeHookMouse();
    ASSERT_TRUE(Xdotool({"mousemove", "10", "20"}));
    PostMessageW(notified.handle, windowMessage, 0, 0);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return notified.Got(windowMessage, 0, 0); }, 30000));
    EXPECT_FALSE(notified.Got(mouseMessage, WM_MOUSEMOVE, PointParam(10, 20)));

    // The watched window: a move, then its end.
    notified.seen.clear();
    auto* form = new TForm(nullptr);
    form->SetBounds(50, 60, 200, 100);
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 30000));
    ASSERT_TRUE(library.setHookWindow(form->Handle(), windowMessage, notified.handle));
    form->SetBounds(80, 90, 260, 100);
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return notified.Got(windowMessage, WM_WINDOWPOSCHANGED, 0); }, 30000));
    delete form;
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return notified.Got(windowMessage, WM_DESTROY, 0); }, 30000));
    EXPECT_FALSE(library.setHookWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FF00001)),
                                       windowMessage, notified.handle));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    library.removeHookWindow();
}

TEST(QivPanecastAppTest, MouseKeysAndTheWatchedWindowArriveAsMessages)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ORBELLE_REQUIRE_TOOL("xdotool");
    EXPECT_EQ(
        TestSupport::RunChildOnXvfb("QivPanecastAppXvfbChild.MouseKeysAndTheWatchedWindowArriveAsMessages",
                                    {"ORBELLE_PANECAST_HOOK_CHILD=1"}, "1024x768x24", 120, 160),
        0);
}
