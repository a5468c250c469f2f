// Other programs' windows and the window manager's own parts of a window, on a private Xvfb bare
// and managed by openbox: another process's plain X window found by its title and class, placed,
// hidden and shown, stacked, activated, watched and closed; a frameless window over the monitor
// taken as full screen; a form's system menu read back as its _MOTIF_WM_HINTS. Outside tools
// (xwininfo, xprop, xdotool) read what the display holds.

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WindowManager.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindows.h"

#include <QWidget>
#include <QWindow>
#include <poll.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TestSupport::PumpUntil;

constexpr char16_t kTitle[] = u"Foreign Test Window";
constexpr int kClosedByRequest = 7;

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

TestSupport::ToolResult Tool(const std::vector<std::string>& args)
{
    TestSupport::ToolOptions options;
    options.timeLimit = std::chrono::seconds(20);
    return TestSupport::RunTool(args, options);
}

// A field of xwininfo's report ("Absolute upper-left X", "Width"); -1 when missing.
int WinInfo(const std::string& window, const std::string& field)
{
    std::istringstream report(Tool({"xwininfo", "-id", window}).out);
    for (std::string line; std::getline(report, line);) {
        const size_t at = line.find(field + ":");
        if (at != std::string::npos) {
            return std::atoi(line.c_str() + at + field.size() + 1);
        }
    }
    return -1;
}

std::string Prop(const std::string& window, const std::string& property)
{
    return Tool({"xprop", "-id", window, property}).out;
}

// The numbers of a 32-bit property as xprop prints them; empty when the window has none.
std::vector<long> Numbers(const std::string& window, const std::string& property)
{
    std::string text = Prop(window, property);
    std::vector<long> out;
    const size_t eq = text.find(" = ");
    if (eq == std::string::npos) {
        return out;
    }
    std::istringstream values(text.substr(eq + 3));
    for (std::string item; std::getline(values, item, ',');) {
        out.push_back(std::strtol(item.c_str(), nullptr, 0));
    }
    return out;
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::string Hex(uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", id);
    return text;
}

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class ForeignWindowsXvfbTest : public ::testing::TestWithParam<TestSupport::Desktop>
{
};

// Runs the named child test on a private display with the desktop of the parameter.
void RunOnDesktop(const std::string& child)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xprop");
    ORBELLE_REQUIRE_TOOL("xwininfo");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("openbox");
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 150, "1024x768x24");
    ASSERT_FALSE(server.Display().empty());
    const TestSupport::Desktop kind = ::testing::TestWithParam<TestSupport::Desktop>::GetParam();
    TestSupport::DesktopSession desktop(server.Display(), kind);
    ASSERT_TRUE(desktop.Ready()) << desktop.Error();
    const pid_t pid = TestSupport::StartSelf(
        "ForeignWindowsXvfbChild." + child,
        {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb", "ORBELLE_VCL_FOREIGN_CHILD=1",
         std::string("ORBELLE_VCL_FOREIGN_MANAGED=") + (desktop.Managed() ? "1" : "0")});
    EXPECT_EQ(TestSupport::WaitChild(pid, 300), 0);
}

bool Managed()
{
    return Env("ORBELLE_VCL_FOREIGN_MANAGED") == "1";
}

#define SKIP_UNLESS(variable)                                                                                \
    if (Env(variable).empty()) {                                                                             \
        GTEST_SKIP() << "runs only as a child of ForeignWindowsXvfbTest";                                    \
    }

} // namespace

// Another program: a plain X client's window with a title, a class and the close request, which
// ends the program with kClosedByRequest.
TEST(ForeignWindowsXvfbChild, Window)
{
    SKIP_UNLESS("ORBELLE_VCL_FOREIGN_WINDOW");
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 40, 40, 200, 150, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
    auto atom = [&](const char* name) {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r->atom;
        std::free(r);
        return a;
    };
    const std::string title = "Foreign Test Window";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(title.size()), title.data());
    const char wmClass[] = "foreignwin\0ForeignWin";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof wmClass, wmClass);
    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, protocols, XCB_ATOM_ATOM, 32, 1, &deleteWindow);
    xcb_map_window(c, window);
    xcb_flush(c);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (std::chrono::steady_clock::now() < end && !xcb_connection_has_error(c)) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
            const bool closing =
                (event->response_type & 0x7F) == XCB_CLIENT_MESSAGE &&
                reinterpret_cast<xcb_client_message_event_t*>(event)->data.data32[0] == deleteWindow;
            std::free(event);
            if (closing) {
                xcb_disconnect(c);
                std::_Exit(kClosedByRequest);
            }
        }
        pollfd wait{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&wait, 1, 1000);
    }
    std::_Exit(1);
}

TEST(ForeignWindowsXvfbChild, FoundPlacedStackedActivatedWatchedAndClosed)
{
    SKIP_UNLESS("ORBELLE_VCL_FOREIGN_CHILD");
    (void)Application;
    const pid_t program =
        TestSupport::StartSelf("ForeignWindowsXvfbChild.Window", {"ORBELLE_VCL_FOREIGN_WINDOW=1"});
    ASSERT_GT(program, 0);

    // Found by class and title, by its instance name, and not by another title.
    HWND found = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (found = FindWindowW(u"ForeignWin", kTitle)) != nullptr; }, 60000));
    // While the window manager takes the window in (it frames it before it lists it), a search
    // may miss it for a moment, even after one found it still unframed; once it is in, it is
    // found by its instance name and by its title alone too.
    EXPECT_TRUE(PumpUntil(
        [&] { return FindWindowW(u"foreignwin", nullptr) == found && FindWindowW(nullptr, kTitle) == found; },
        30000));
    EXPECT_EQ(FindWindowW(u"ForeignWin", u"Another Title"), nullptr);
    WCHAR text[64]{};
    EXPECT_EQ(GetClassNameW(found, text, 64), 10);
    EXPECT_EQ(std::u16string(text), u"ForeignWin");
    GetWindowTextW(found, text, 64);
    EXPECT_EQ(std::u16string(text), kTitle);
    const std::string id = Trimmed(Tool({"xdotool", "search", "--classname", "foreignwin"}).out);
    ASSERT_FALSE(id.empty());

    // Watched: a move another program makes is told.
    int moves = 0, gone = 0;
    const int watch =
        Platform::DesktopWindows::WatchWindow(found, [&](Platform::DesktopWindows::Change change) {
            (change == Platform::DesktopWindows::Change::Gone ? gone : moves)++;
        });
    ASSERT_NE(watch, 0);
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(found) != FALSE; }));
    ASSERT_TRUE(Tool({"xdotool", "windowmove", "--sync", id, "120", "110"}).Succeeded());
    EXPECT_TRUE(PumpUntil([&] { return moves > 0; }));

    // Placed and sized: the rectangle is the frame's, the client inside it by the frame's edges.
    ASSERT_TRUE(SetWindowPos(found, nullptr, 300, 200, 320, 240, SWP_NOZORDER | SWP_NOACTIVATE));
    RECT r{};
    EXPECT_TRUE(PumpUntil([&] {
        return GetWindowRect(found, &r) && Same(r, RECT{300, 200, 620, 440});
    })) << r.left
        << "," << r.top << " " << r.right << "," << r.bottom;
    std::vector<long> frame = Numbers(id, "_NET_FRAME_EXTENTS");
    if (frame.size() != 4) {
        EXPECT_FALSE(Managed()) << "openbox frames its clients";
        frame = {0, 0, 0, 0};
    }
    EXPECT_EQ(WinInfo(id, "Absolute upper-left X"), 300 + frame[0]);
    EXPECT_EQ(WinInfo(id, "Absolute upper-left Y"), 200 + frame[2]);
    EXPECT_EQ(WinInfo(id, "Width"), 320 - frame[0] - frame[1]);
    EXPECT_EQ(WinInfo(id, "Height"), 240 - frame[2] - frame[3]);

    // Hidden and shown again.
    EXPECT_TRUE(ShowWindow(found, SW_HIDE));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(found); }));
    EXPECT_NE(Tool({"xwininfo", "-id", id}).out.find("IsUnMapped"), std::string::npos);
    EXPECT_FALSE(ShowWindow(found, SW_SHOWNA));
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(found) != FALSE; }));

    // Stacked against a form of ours that overlaps it.
    auto* form = new TForm(nullptr);
    form->SetBounds(400, 300, 300, 200);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }));
    SetForegroundWindow(form->Handle());
    ASSERT_TRUE(PumpUntil([&] { return WindowFromPoint(POINT{500, 400}) == form->Handle(); }));
    ASSERT_TRUE(SetWindowPos(found, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_TRUE(PumpUntil([&] { return WindowFromPoint(POINT{500, 400}) == found; }));
    ASSERT_TRUE(SetWindowPos(found, form->Handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
    EXPECT_TRUE(PumpUntil([&] { return WindowFromPoint(POINT{500, 400}) == form->Handle(); }));

    // Activated: it has the keyboard focus (and is the window manager's active window).
    ASSERT_TRUE(SetForegroundWindow(found));
    EXPECT_TRUE(PumpUntil([&] {
        return std::to_string(std::strtoul(id.c_str(), nullptr, 0)) ==
               Trimmed(Tool({"xdotool", "getwindowfocus"}).out);
    }));
    if (Managed()) {
        EXPECT_TRUE(PumpUntil([&] {
            return Trimmed(Tool({"xdotool", "getactivewindow"}).out) ==
                   std::to_string(std::strtoul(id.c_str(), nullptr, 0));
        }));
        // Top-most: the window manager's "above" state.
        ASSERT_TRUE(SetWindowPos(found, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE));
        EXPECT_TRUE(PumpUntil(
            [&] { return Prop(id, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE") != std::string::npos; }));
    }

    // Closed as by its close button: the program takes the request and ends; the watch hears of it.
    SendMessageW(found, WM_CLOSE, 0, 0);
    EXPECT_EQ(TestSupport::WaitChild(program, 60), kClosedByRequest);
    EXPECT_TRUE(PumpUntil([&] { return gone == 1; }));
    EXPECT_TRUE(PumpUntil([&] { return !GetWindowRect(found, &r); }));
    EXPECT_EQ(FindWindowW(u"ForeignWin", kTitle), nullptr);
    delete form;
}

TEST_P(ForeignWindowsXvfbTest, FoundPlacedStackedActivatedWatchedAndClosed)
{
    RunOnDesktop("FoundPlacedStackedActivatedWatchedAndClosed");
}

// A frameless top-level window placed over the whole monitor (the capture program's full-screen
// preview) is the monitor's full-screen window; placed back smaller, it is not.
TEST(ForeignWindowsXvfbChild, FramelessWindowOverTheMonitorIsFullScreen)
{
    SKIP_UNLESS("ORBELLE_VCL_FOREIGN_CHILD");
    (void)Application;
    auto* form = new TForm(nullptr);
    form->SetBounds(100, 100, 400, 300);
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 200, 150);
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }));
    SetParent(panel->Handle(), GetDesktopWindow());
    ASSERT_TRUE(SetWindowPos(panel->Handle(), HWND_TOPMOST, 0, 0, 1024, 768, SWP_SHOWWINDOW));
    ASSERT_TRUE(PumpUntil([&] { return TestSupport::Exposed(panel->Widget()); }));
    const std::string id = Hex(static_cast<uint32_t>(panel->Widget()->internalWinId()));
    if (Managed()) {
        EXPECT_TRUE(PumpUntil([&] {
            return Prop(id, "_NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN") != std::string::npos;
        })) << Prop(id, "_NET_WM_STATE");
    }
    EXPECT_TRUE(PumpUntil([&] {
        return WinInfo(id, "Absolute upper-left X") == 0 && WinInfo(id, "Absolute upper-left Y") == 0 &&
               WinInfo(id, "Width") == 1024 && WinInfo(id, "Height") == 768;
    }));
    // Placed smaller, the state ends.
    ASSERT_TRUE(SetWindowPos(panel->Handle(), HWND_TOPMOST, 50, 50, 300, 200, SWP_SHOWWINDOW));
    if (Managed()) {
        EXPECT_TRUE(PumpUntil(
            [&] { return Prop(id, "_NET_WM_STATE").find("_NET_WM_STATE_FULLSCREEN") == std::string::npos; }));
    }
    EXPECT_TRUE(PumpUntil([&] { return WinInfo(id, "Width") == 300 && WinInfo(id, "Height") == 200; }));
    SetParent(panel->Handle(), form->Handle());
    delete form;
}

TEST_P(ForeignWindowsXvfbTest, FramelessWindowOverTheMonitorIsFullScreen)
{
    RunOnDesktop("FramelessWindowOverTheMonitorIsFullScreen");
}

// The system menu's greyed and deleted entries are the functions the window's hints leave out,
// openbox then offers neither maximising nor sizing (it keeps its close action whatever the hints
// say).
TEST(ForeignWindowsXvfbChild, SystemMenuEntriesLeaveTheWindowsFunctions)
{
    SKIP_UNLESS("ORBELLE_VCL_FOREIGN_CHILD");
    (void)Application;
    auto* form = new TForm(nullptr);
    // Sizeable: a window manager offers no maximising or sizing to a window of fixed size.
    form->SetBorderStyle(bsSizeable);
    form->SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    form->SetBounds(100, 100, 300, 200);
    HMENU menu = GetSystemMenu(form->Handle(), FALSE);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetSystemMenu(form->Handle(), FALSE), menu);
    EXPECT_EQ(EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, SC_MAXIMIZE, MF_BYCOMMAND | MF_GRAYED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(menu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_TRUE(DeleteMenu(menu, SC_CLOSE, MF_BYCOMMAND));
    EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), -1);
    EXPECT_FALSE(DeleteMenu(menu, SC_CLOSE, MF_BYCOMMAND));
    EXPECT_EQ(GetSystemMenu(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FF00001)), FALSE), nullptr);
    // Made after the menu changed: the window's hints leave size, maximise and close out.
    form->Show();
    ASSERT_TRUE(PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }));
    // The form's X window (made anew when its frame changes).
    const auto id = [&] { return Hex(static_cast<uint32_t>(form->Widget()->windowHandle()->winId())); };
    constexpr long kMove = 4, kMinimize = 8;
    const auto functions = [&] {
        const std::vector<long> hints = Numbers(id(), "_MOTIF_WM_HINTS");
        return hints.size() == 5 && (hints[0] & 1) ? hints[1] : -1;
    };
    EXPECT_TRUE(PumpUntil([&] { return functions() == (kMove | kMinimize); })) << functions();
    const auto allowed = [&] { return Prop(id(), "_NET_WM_ALLOWED_ACTIONS"); };
    if (Managed()) {
        EXPECT_TRUE(PumpUntil([&] {
            const std::string actions = allowed();
            return actions.find("_NET_WM_ACTION_MINIMIZE") != std::string::npos &&
                   actions.find("_NET_WM_ACTION_MAXIMIZE_HORZ") == std::string::npos &&
                   actions.find("_NET_WM_ACTION_RESIZE") == std::string::npos;
        })) << allowed();
    }
    // A change of the frame, which the class library answers with hints of its own (or a window
    // made anew), keeps the menu's functions away: without minimising the window may only move,
    // and with its first frame back it moves and minimises again.
    form->SetBorderIcons(TBorderIcons{biSystemMenu, biMaximize});
    form->SetBorderStyle(bsSingle);
    EXPECT_TRUE(PumpUntil([&] { return functions() == kMove; })) << functions();
    form->SetBorderStyle(bsSizeable);
    form->SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
    EXPECT_TRUE(PumpUntil([&] { return functions() == (kMove | kMinimize); })) << functions();
    // Staying on top makes the native window anew.
    const std::string first = id();
    form->SetFormStyle(fsStayOnTop);
    form->Hide();
    form->Show();
    EXPECT_NE(id(), first);
    EXPECT_TRUE(PumpUntil([&] { return functions() == (kMove | kMinimize); })) << functions();
    // Put back: every function again.
    EXPECT_EQ(GetSystemMenu(form->Handle(), TRUE), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return functions() == (2 | 4 | 8 | 16 | 32); })) << functions();
    if (Managed()) {
        EXPECT_TRUE(
            PumpUntil([&] { return allowed().find("_NET_WM_ACTION_MAXIMIZE_HORZ") != std::string::npos; }));
    }
    delete form;
}

TEST_P(ForeignWindowsXvfbTest, SystemMenuEntriesLeaveTheWindowsFunctions)
{
    RunOnDesktop("SystemMenuEntriesLeaveTheWindowsFunctions");
}

INSTANTIATE_TEST_SUITE_P(, ForeignWindowsXvfbTest,
                         ::testing::Values(TestSupport::Desktop::Bare, TestSupport::Desktop::Openbox),
                         TestSupport::DesktopTestName);
