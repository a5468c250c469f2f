// The window calls on the offscreen platform: hidden windows of registered classes, subclassing,
// properties, message hooks, placement and the window tree, shapes and layered windows, and
// the tray without a tray host.
#define QTEST_QPA_MOUSE_HANDLING

#include "platform/vcl/WinWindows.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindowsInternal.h"
#include "platform/win/WinInput.h"
#include "platform/win/gdi/WinGdi.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/VclPrinters.h"

#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestSupport::PumpUntil;

// One message with its arguments exactly as a window procedure received them.
struct Received
{
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A window procedure is a plain function with no place for test state, so the log is shared. It
// outlives a single test, and whoever counts entries clears it first.
std::vector<Received>& Log()
{
    static std::vector<Received> log;
    return log;
}

// What WM_CREATE carried, read while its structure lives.
std::u16string& CreatedName()
{
    static std::u16string name;
    return name;
}
void*& CreatedParam()
{
    static void* param = nullptr;
    return param;
}

// Logs before it acts, so even a message that is answered here leaves a trace. The doubled reply
// to WM_USER + 1 shows that a result travels back to the sender: 21 comes back as 42.
LRESULT Recording(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Log().push_back({hwnd, msg, wParam, lParam});
    if (msg == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        // The text is copied, because the structure is only good during this message. The creation
        // parameter is kept as a bare pointer and compared by address.
        CreatedName() = cs->lpszName;
        CreatedParam() = cs->lpCreateParams;
    }
    if (msg == WM_USER + 1) {
        return static_cast<LRESULT>(wParam * 2);
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Answering WM_CREATE with -1 refuses the window, and CreateWindowExW then returns null.
LRESULT RefusingCreate(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_CREATE ? -1 : 0;
}

// Registers a class for one test and unregisters it afterwards.
struct ClassFixture : ::testing::Test
{
    // Runs before each test of the fixture. The log is emptied here because it may still hold
    // messages from the test before.
    void SetUp() override
    {
        Log().clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = &Recording;
        wc.lpszClassName = u"OrbelleTestHidden";
        atom = RegisterClassW(&wc);
        ASSERT_NE(atom, 0);
    }
    // Windows go first, since a class that still has windows cannot be unregistered and would make
    // the next registration fail. Tests may already have destroyed some, hence the IsWindow check.
    void TearDown() override
    {
        for (HWND h : made) {
            if (IsWindow(h)) {
                DestroyWindow(h);
            }
        }
        UnregisterClassW(u"OrbelleTestHidden", nullptr);
    }
    // Creates a window at 1,2 with size 30 by 40 and remembers it for TearDown. A window created
    // without this helper must be destroyed by the test itself.
    HWND Make(HWND parent, const char16_t* caption)
    {
        HWND h = CreateWindowExW(0, u"OrbelleTestHidden", caption, 0, 1, 2, 30, 40, parent, nullptr, nullptr,
                                 nullptr);
        made.push_back(h);
        return h;
    }
    ATOM atom = 0;
    std::vector<HWND> made;
};

// Follows one window from creation to destruction, with the messages it gets and the answers about
// its size, class and text.
TEST_F(ClassFixture, HiddenWindowsGetCreateMessagesAndDestroy)
{
    int param = 7;
    // The class was registered in mixed case and is found in lower case. The last argument is
    // passed through to WM_CREATE untouched.
    HWND h = CreateWindowExW(0, u"orbelletesthidden", u"first", 0, 1, 2, 30, 40, nullptr, nullptr, nullptr,
                             &param);
    ASSERT_NE(h, nullptr);
    // The next line reads the first entry, which does not exist in an empty log.
    ASSERT_FALSE(Log().empty());
    EXPECT_EQ(Log()[0].msg, WM_CREATE);
    EXPECT_EQ(CreatedName(), u"first");
    EXPECT_EQ(CreatedParam(), &param);
    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 21, 0), 42);
    RECT r{};
    EXPECT_TRUE(GetWindowRect(h, &r));
    // Edges are position plus size: 1 + 30 = 31 and 2 + 40 = 42. The client rectangle below has
    // the same size but starts at 0,0.
    EXPECT_EQ(TRect(r), TRect(1, 2, 31, 42));
    EXPECT_TRUE(GetClientRect(h, &r));
    EXPECT_EQ(TRect(r), TRect(0, 0, 30, 40));
    char16_t name[64];
    // The return value counts the characters without the terminator, and the name has 17.
    EXPECT_EQ(GetClassNameW(h, name, 64), 17);
    EXPECT_EQ(std::u16string(name), u"OrbelleTestHidden");
    // A buffer of 3 holds two characters and the terminator, so the result is 2.
    EXPECT_EQ(GetWindowTextW(h, name, 3), 2); // cut to the buffer
    EXPECT_EQ(std::u16string(name), u"fi");

    // A class with windows stays; a second registration of the name is refused.
    EXPECT_FALSE(UnregisterClassW(u"OrbelleTestHidden", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    // The name differs only in case from the registered one, which is enough to make it a
    // duplicate.
    WNDCLASSW again{};
    again.lpfnWndProc = &Recording;
    again.lpszClassName = u"ORBELLETESTHIDDEN";
    EXPECT_EQ(RegisterClassW(&again), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    // Drops everything logged so far, so that the count below covers the destruction alone.
    Log().clear();
    EXPECT_TRUE(DestroyWindow(h));
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].msg, WM_DESTROY);
    EXPECT_FALSE(IsWindow(h));
    // The handle is no longer a window, so a second destruction fails with an error instead of
    // repeating the message.
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// Each refusal is checked through its return value, and most also through the last error, which is
// what tells the reasons apart.
TEST_F(ClassFixture, FailuresOfClassesAndWindows)
{
    EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    WNDCLASSW refusing{};
    refusing.lpfnWndProc = &RefusingCreate;
    refusing.lpszClassName = u"OrbelleRefusing";
    // Registration succeeds: the refusal happens later, when a window of the class is created.
    ASSERT_NE(RegisterClassW(&refusing), 0);
    EXPECT_EQ(CreateWindowExW(0, u"OrbelleRefusing", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_TRUE(UnregisterClassW(u"OrbelleRefusing", nullptr)); // the refused window is gone
    // The structure is zeroed, so the class has a name but no window procedure, and registration
    // refuses that.
    WNDCLASSW noProc{};
    noProc.lpszClassName = u"OrbelleNoProc";
    EXPECT_EQ(RegisterClassW(&noProc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A control's window belongs to its control.
    TForm form(nullptr);
    EXPECT_FALSE(DestroyWindow(form.Handle()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// Searches by class, caption, atom and parent. The windows are made first and in a fixed order,
// because two of them share class and caption.
TEST_F(ClassFixture, FindWindowByClassCaptionAtomAndParent)
{
    HWND top = Make(nullptr, u"alpha");
    HWND second = Make(nullptr, u"alpha");
    HWND messageOnly = Make(HWND_MESSAGE, u"quiet");
    HWND child = Make(top, u"inner");
    TForm form(nullptr);
    form.SetCaption(u"Form caption");
    form.Show();

    EXPECT_EQ(FindWindowW(u"OrbelleTestHidden", u"alpha"), top);
    // The second argument is the window to continue after. Starting behind the first match finds
    // the second, and starting behind that finds nothing.
    EXPECT_EQ(FindWindowExW(nullptr, top, u"OrbelleTestHidden", u"alpha"), second);
    EXPECT_EQ(FindWindowExW(nullptr, second, u"OrbelleTestHidden", u"alpha"), nullptr);
    // The atom returned by RegisterClassW stands in for the class name.
    EXPECT_EQ(FindWindowW(MAKEINTATOM(atom), u"alpha"), top);
    EXPECT_EQ(FindWindowW(u"orbelletesthidden", u"ALPHA"), nullptr); // captions compare exactly
    EXPECT_EQ(FindWindowW(nullptr, u"Form caption"), form.Handle());
    // A null caption matches any caption, so this asks only whether a window of that class exists.
    EXPECT_EQ(FindWindowW(u"TForm", nullptr) != nullptr, true);
    // Message-only windows and children are not top-level windows.
    EXPECT_EQ(FindWindowW(nullptr, u"quiet"), nullptr);
    // Message-only windows are searched by giving HWND_MESSAGE as the parent, in the same way as
    // the children of top are found below.
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, nullptr, u"quiet"), messageOnly);
    EXPECT_EQ(FindWindowW(nullptr, u"inner"), nullptr);
    EXPECT_EQ(FindWindowExW(top, nullptr, u"OrbelleTestHidden", nullptr), child);
    EXPECT_EQ(GetParent(child), top);
    EXPECT_EQ(GetAncestor(child, GA_ROOT), top);
    EXPECT_EQ(GetWindow(top, GW_CHILD), child);
    // A taskbar the desktop does not have is not found.
    EXPECT_EQ(FindWindowW(u"Shell_TrayWnd", u""), nullptr);
}

LRESULT Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Holds the procedure that the subclass replaced. Subclass needs it to hand messages on, and the
// test needs it to undo the change.
WNDPROC& Previous()
{
    static WNDPROC previous = nullptr;
    return previous;
}
// Logs each message, answers one itself and passes the others to the replaced procedure.
// CallWindowProcW makes that call because the stored value need not be a directly callable
// function.
LRESULT Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Log().push_back({hwnd, msg, wParam, lParam});
    if (msg == WM_USER + 2) {
        return 99; // taken here, the control never sees it
    }
    return CallWindowProcW(Previous(), hwnd, msg, wParam, lParam);
}

// Stacks a subclass on a panel whose own WindowProc is also replaced, then checks who sees a
// message and whose answer the sender gets.
TEST(WinSubclassTest, SubclassSeesInputAndSentMessagesFirstAndHandsOn)
{
    Log().clear();
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 10, 80, 40);
    std::vector<UINT> control;
    TWndMethod own = panel->WindowProc;
    panel->WindowProc = [&](TMessage& m) {
        control.push_back(m.Msg);
        // Answered without calling the panel's former procedure. The 5 has to travel back through
        // the subclass to the sender.
        if (m.Msg == WM_USER + 3) {
            m.Result = 5;
            return;
        }
        own(m);
    };
    form.Show();
    // The click further down is real input to the widget, so the window has to be on screen first.
    ASSERT_TRUE(PumpUntil([&] { return TestSupport::Exposed(form.Widget()); }));
    HWND h = panel->Handle();
    // SetWindowLongPtrW returns the procedure it replaces, and that value is kept for Subclass to
    // call.
    Previous() =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass)));
    ASSERT_NE(Previous(), nullptr);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(h, GWLP_WNDPROC)), &Subclass);

    struct Case
    {
        UINT msg;
        LRESULT result;
        // False for the message that the subclass answers itself, true for the one it hands on.
        bool controlSees;
    } cases[] = {{WM_USER + 2, 99, false}, {WM_USER + 3, 5, true}};
    for (const Case& c : cases) {
        Log().clear();
        control.clear();
        EXPECT_EQ(SendMessageW(h, c.msg, 1, 2), c.result) << c.msg;
        ASSERT_EQ(Log().size(), 1u) << c.msg;
        // Looks at the last message the control received, so the same line covers both an empty
        // list and one that ends in something else.
        EXPECT_EQ(!control.empty() && control.back() == c.msg, c.controlSees) << c.msg;
    }
    // Input reaches the subclass first too.
    Log().clear();
    // The point is in the panel's own coordinates, well inside its 80 by 40.
    QTest::mouseClick(panel->Widget(), Qt::LeftButton, {}, QPoint(5, 5));
    bool sawDown = false;
    for (auto& r : Log()) {
        sawDown = sawDown || r.msg == WM_LBUTTONDOWN;
    }
    EXPECT_TRUE(sawDown);
    // The button press reached the control as well, so the subclass passed it on after logging it.
    EXPECT_NE(std::find(control.begin(), control.end(), WM_LBUTTONDOWN), control.end());

    // The 32-bit form cannot carry a procedure.
    EXPECT_EQ(SetWindowLongW(h, GWL_WNDPROC, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

    // Putting the old procedure back ends the subclass.
    SetWindowLongPtrW(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Previous()));
    Log().clear();
    // The control still answers 5 while the log stays empty, which shows that only the subclass
    // was taken away.
    EXPECT_EQ(SendMessageW(h, WM_USER + 3, 0, 0), 5);
    EXPECT_TRUE(Log().empty());
}

// Sets, replaces, reads and removes properties on one window, then tries a handle that is no
// window and an empty name.
TEST(WinPropsTest, PropertiesByNameAndWindow)
{
    TForm form(nullptr);
    HWND h = form.Handle();
    // The values of these two do not matter. Their addresses serve as two distinct handles to
    // store.
    int a = 0, b = 0;
    auto* ha = reinterpret_cast<HANDLE>(&a);
    auto* hb = reinterpret_cast<HANDLE>(&b);
    struct Step
    {
        // Null means the step only reads, as the last one does for a name that was never set.
        const char16_t* set;
        HANDLE value;
        const char16_t* get;
        HANDLE expected;
    } steps[] = {
        {u"PROP_OBSERVER_PTR", ha, u"prop_observer_ptr", ha}, // names without regard to case
        {u"prop_observer_ptr", hb, u"PROP_OBSERVER_PTR", hb}, // a second set replaces
        {u"Other", ha, u"Other", ha},
        {nullptr, nullptr, u"Missing", nullptr},
    };
    // The steps build on each other: the second one replaces the value that the first one stored.
    for (const Step& s : steps) {
        if (s.set) {
            EXPECT_TRUE(SetPropW(h, s.set, s.value));
        }
        EXPECT_EQ(GetPropW(h, s.get), s.expected);
    }
    // Removal returns the value it takes out, here the second one set. Removing the same name
    // again returns null.
    EXPECT_EQ(RemovePropW(h, u"PROP_OBSERVER_PTR"), hb);
    EXPECT_EQ(GetPropW(h, u"PROP_OBSERVER_PTR"), nullptr);
    EXPECT_EQ(RemovePropW(h, u"PROP_OBSERVER_PTR"), nullptr);
    EXPECT_FALSE(SetPropW(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x123)), u"x", ha));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(SetPropW(h, u"", ha));
}

std::vector<std::string>& HookLog()
{
    static std::vector<std::string> log;
    return log;
}
// A hook procedure is not told its own handle, so the test leaves it here for NewerHook to give to
// CallNextHookEx.
HHOOK& Newest()
{
    static HHOOK h = nullptr;
    return h;
}
// Lets the test decide whether the newer hook passes a call on to the older one.
bool& PassOn()
{
    static bool pass = true;
    return pass;
}
// Logs only messages from WM_USER upwards, which keeps the system's own traffic out of the
// expected list. Returning 0 without CallNextHookEx ends the chain of hooks, but the window still
// gets its message.
LRESULT NewerHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto* r = reinterpret_cast<CWPSTRUCT*>(lParam);
    if (r->message >= WM_USER) {
        HookLog().push_back("newer " + std::to_string(r->message - WM_USER) + " " +
                            std::to_string(r->wParam));
    }
    return PassOn() ? CallNextHookEx(Newest(), code, wParam, lParam) : 0;
}
LRESULT OlderHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto* r = reinterpret_cast<CWPSTRUCT*>(lParam);
    if (r->message >= WM_USER) {
        HookLog().push_back("older " + std::to_string(r->message - WM_USER));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
// Runs after the window procedure, so it can log the result too. It writes raw message numbers,
// and besides the user messages it lets creation and destruction through.
LRESULT ReturnHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto* r = reinterpret_cast<CWPRETSTRUCT*>(lParam);
    if (r->message >= WM_USER || r->message == WM_CREATE || r->message == WM_DESTROY) {
        HookLog().push_back("ret " + std::to_string(r->message) + " = " + std::to_string(r->lResult));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Installs two hooks that run before delivery and one that runs after it, then compares the
// complete order of calls.
TEST_F(ClassFixture, ThreadHooksSeeSentMessagesBeforeAndAfter)
{
    HookLog().clear();
    PassOn() = true;
    // Installed first, so it runs last of the two. It names the current thread, while the other
    // two pass 0, and both forms are accepted.
    HHOOK older = SetWindowsHookExW(WH_CALLWNDPROC, &OlderHook, nullptr, GetCurrentThreadId());
    Newest() = SetWindowsHookExW(WH_CALLWNDPROC, &NewerHook, nullptr, 0);
    HHOOK ret = SetWindowsHookExW(WH_CALLWNDPROCRET, &ReturnHook, nullptr, 0);
    ASSERT_TRUE(older && Newest() && ret);

    HWND h = Make(nullptr, u"hooked");
    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 4, 0), 8);
    PassOn() = false; // the newer hook keeps the message from the older one
    // The reply is still 5 * 2 = 10: a hook that breaks the chain silences older hooks, not the
    // window.
    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 5, 0), 10);
    // Posted messages are not sent messages: the hooks do not see them.
    PostMessageW(h, WM_USER + 1, 6, 0);
    // The window's own log shows that the posted message arrived. Without this wait, its absence
    // from the hook log would prove nothing.
    ASSERT_TRUE(PumpUntil([&] { return !Log().empty() && Log().back().wParam == 6; }));
    DestroyWindow(h);
    // WM_CREATE is 1, WM_DESTROY is 2 and WM_USER + 1 is 1025. The first send passes both hooks
    // and returns 8. The second lacks the older 1 entry, and the posted 6 appears nowhere.
    std::vector<std::string> expected = {"ret 1 = 0", "newer 1 4",     "older 1",  "ret 1025 = 8",
                                         "newer 1 5", "ret 1025 = 10", "ret 2 = 0"};
    EXPECT_EQ(HookLog(), expected);

    EXPECT_TRUE(UnhookWindowsHookEx(Newest()));
    EXPECT_TRUE(UnhookWindowsHookEx(older));
    EXPECT_TRUE(UnhookWindowsHookEx(ret));
    // A handle works once: after its removal the same call fails.
    EXPECT_FALSE(UnhookWindowsHookEx(ret));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HOOK_HANDLE));
    HookLog().clear();
    // Even the creation of this window goes unlogged, because the hook for returned messages is
    // gone too.
    HWND quiet = Make(nullptr, u"quiet");
    SendMessageW(quiet, WM_USER + 1, 1, 0);
    EXPECT_TRUE(HookLog().empty());

    EXPECT_EQ(SetWindowsHookExW(2 /* WH_KEYBOARD */, &OlderHook, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HOOK_FILTER));
    // A thread id other than the current one is refused.
    EXPECT_EQ(SetWindowsHookExW(WH_CALLWNDPROC, &OlderHook, nullptr, GetCurrentThreadId() + 1), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The message filter: every message passes already.
    EXPECT_TRUE(ChangeWindowMessageFilter(0x0233, MSGFLT_ADD));
    EXPECT_TRUE(ChangeWindowMessageFilter(0x0233, MSGFLT_REMOVE));
    // 3 is neither MSGFLT_ADD nor MSGFLT_REMOVE, so the call fails.
    EXPECT_FALSE(ChangeWindowMessageFilter(0x0233, 3));
}

TEST(WinHooksTest, HooksSeeControlsWindowsMadeAndGone)
{
    // What an observer of a form's window waits for: the window's creation (answered 0) and its
    // end.
    HookLog().clear();
    HHOOK ret = SetWindowsHookExW(WH_CALLWNDPROCRET, &ReturnHook, nullptr, 0);
    // Made on the heap so that the test itself chooses when the form goes and can look at the log
    // afterwards.
    auto* form = new TForm(nullptr);
    HWND h = form->Handle();
    // Asking for the handle is what creates the window, and the hook sees WM_CREATE answered with
    // 0.
    EXPECT_EQ(HookLog(), std::vector<std::string>{"ret 1 = 0"});
    HookLog().clear();
    form->Handle(); // made once
    EXPECT_TRUE(HookLog().empty());
    delete form;
    EXPECT_EQ(HookLog(), std::vector<std::string>{"ret 2 = 0"});
    EXPECT_FALSE(IsWindow(h));
    UnhookWindowsHookEx(ret);
}

// What an observer of a window follows it by: the hooks see the window move, size, show and
// hide, for a form and for a control inside it, each change once.
std::vector<std::string>& GeometryLog()
{
    static std::vector<std::string> log;
    return log;
}

// Turns each move, size and show message into one line: number, wParam, the two halves of lParam,
// and whether the window is a root or a child.
LRESULT GeometryHook(int code, WPARAM wParam, LPARAM lParam)
{
    auto* r = reinterpret_cast<CWPRETSTRUCT*>(lParam);
    if (r->message == WM_MOVE || r->message == WM_SIZE || r->message == WM_SHOWWINDOW) {
        // The cast to a signed 16-bit value keeps negative coordinates negative: 0xFFF6 becomes
        // -10, not 65526.
        const int low = static_cast<int16_t>(r->lParam & 0xFFFF);
        const int high = static_cast<int16_t>((r->lParam >> 16) & 0xFFFF);
        GeometryLog().push_back(std::to_string(r->message) + " " + std::to_string(r->wParam) + " " +
                                std::to_string(low) + "," + std::to_string(high) +
                                (r->hwnd == GetAncestor(r->hwnd, GA_ROOT) ? " form" : " child"));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(WinHooksTest, HooksSeeWindowsMoveSizeShowAndHide)
{
    TForm form(nullptr);
    form.SetBounds(100, 50, 300, 200);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 20, 50, 40);
    form.Show();
    ASSERT_TRUE(PumpUntil([&] { return form.Widget()->isVisible(); }));
    // Handles what the first showing left in the queue before the hook is installed, so that it
    // does not count towards the first step.
    Application->ProcessMessages();
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, &GeometryHook, nullptr, 0);
    ASSERT_TRUE(hook);
    GeometryLog().clear();

    // WM_MOVE is 3, WM_SIZE is 5 and WM_SHOWWINDOW is 24. Each step starts from the bounds of the
    // one before and changes either place or size, so exactly one line is expected.
    struct Step
    {
        std::function<void()> change;
        std::vector<std::string> seen;
    } steps[] = {
        {[&] { form.SetBounds(120, 70, 300, 200); }, {"3 0 120,70 form"}},
        {[&] { form.SetBounds(120, 70, 320, 210); }, {"5 0 320,210 form"}},
        {[&] { panel->SetBounds(15, 25, 50, 40); }, {"3 0 15,25 child"}},
        {[&] { panel->SetBounds(15, 25, 60, 45); }, {"5 0 60,45 child"}},
        {[&] { panel->SetVisible(false); }, {"24 0 0,0 child"}},
        {[&] { panel->SetVisible(true); }, {"24 1 0,0 child"}},
        {[&] { form.Hide(); }, {"24 0 0,0 form"}},
    };
    for (Step& step : steps) {
        GeometryLog().clear();
        step.change();
        // Waits until enough lines have come, then handles the remaining messages. A change
        // reported twice would show up as an extra line in the comparison.
        PumpUntil([&] { return GeometryLog().size() >= step.seen.size(); });
        Application->ProcessMessages();
        EXPECT_EQ(GeometryLog(), step.seen);
    }
    UnhookWindowsHookEx(hook);
}

// Moves, hides and reparents a panel through its window handle and checks the result on the
// control and on its widget.
TEST(WinPlacementTest, PositionSizeVisibilityAndTree)
{
    TForm form(nullptr);
    form.SetBounds(100, 50, 300, 200);
    auto* a = new TPanel(&form);
    a->SetParent(&form);
    a->SetBounds(10, 20, 50, 40);
    auto* b = new TPanel(&form);
    b->SetParent(&form);
    form.Show();
    ASSERT_TRUE(PumpUntil([&] { return TestSupport::Exposed(form.Widget()); }));
    HWND ha = a->Handle();

    struct Case
    {
        UINT flags;
        // The call asks for 5,6 with size 7 by 8, so the edges are 12 and 14. Without the move the
        // corner stays at 10,20 and the edges are 17 and 28. Without the size, 50 by 40 stays and
        // they are 55 and 46.
        TRect expected;
    } cases[] = {
        {SWP_NOZORDER, TRect(5, 6, 12, 14)},
        {SWP_NOZORDER | SWP_NOMOVE, TRect(10, 20, 17, 28)},
        {SWP_NOZORDER | SWP_NOSIZE, TRect(5, 6, 55, 46)},
    };
    for (const Case& c : cases) {
        // Restores the starting bounds, as each case is meant to show the effect of its own flags
        // alone.
        a->SetBounds(10, 20, 50, 40);
        EXPECT_TRUE(SetWindowPos(ha, nullptr, 5, 6, 7, 8, c.flags));
        EXPECT_EQ(a->BoundsRect(), c.expected) << c.flags;
    }
    RECT r{};
    GetClientRect(ha, &r);
    EXPECT_EQ(TRect(r), TRect(0, 0, a->ClientWidth(), a->ClientHeight()));
    // Window rectangles are in screen coordinates, so the panel's origin is mapped to the screen
    // before comparing.
    GetWindowRect(ha, &r);
    QPoint origin = a->Widget()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(TRect(r), TRect(origin.x(), origin.y(), origin.x() + a->Width(), origin.y() + a->Height()));

    EXPECT_TRUE(
        SetWindowPos(ha, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW));
    EXPECT_FALSE(IsWindowVisible(ha));
    EXPECT_FALSE(a->Visible());
    // ShowWindow returns whether the window was visible before, not whether it succeeded. False
    // here means it was hidden, and the true two lines on means it was shown.
    EXPECT_FALSE(ShowWindow(ha, SW_SHOWNA));
    EXPECT_TRUE(IsWindowVisible(ha));
    EXPECT_TRUE(ShowWindow(ha, SW_HIDE));
    EXPECT_FALSE(a->Visible());
    ShowWindow(ha, SW_SHOW);

    EXPECT_EQ(GetParent(ha), form.Handle());
    EXPECT_EQ(GetAncestor(ha, GA_ROOT), form.Handle());
    EXPECT_EQ(GetAncestor(form.Handle(), GA_PARENT), nullptr);
    // The panel made first comes first among the siblings and is therefore also the form's first
    // child.
    EXPECT_EQ(GetWindow(ha, GW_HWNDNEXT), b->Handle());
    EXPECT_EQ(GetWindow(b->Handle(), GW_HWNDPREV), ha);
    EXPECT_EQ(GetWindow(form.Handle(), GW_CHILD), ha);

    // Out to the screen and back into the form.
    QPoint before = a->Widget()->mapToGlobal(QPoint(0, 0));
    // SetParent returns the former parent. Coming back from the screen it returns null, which here
    // means there was no parent and not that the call failed.
    EXPECT_EQ(SetParent(ha, nullptr), form.Handle());
    EXPECT_TRUE(a->Widget()->isWindow());
    EXPECT_EQ(a->Widget()->pos(), before);
    EXPECT_EQ(SetParent(ha, form.Handle()), nullptr);
    EXPECT_FALSE(a->Widget()->isWindow());
    EXPECT_EQ(a->Widget()->parentWidget(), form.Widget());
    // The desktop window as the parent means the same as none.
    before = a->Widget()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(SetParent(ha, GetDesktopWindow()), form.Handle());
    EXPECT_TRUE(a->Widget()->isWindow());
    EXPECT_EQ(a->Widget()->pos(), before);
    EXPECT_EQ(a->Widget()->screen(), form.Widget()->screen());
    EXPECT_EQ(SetParent(ha, form.Handle()), nullptr);
    EXPECT_FALSE(a->Widget()->isWindow());

    // One window locked at a time.
    EXPECT_TRUE(LockWindowUpdate(form.Handle()));
    EXPECT_FALSE(form.Widget()->updatesEnabled());
    // The lock belongs to the form at this point, so a second window is refused until the call
    // with null releases it.
    EXPECT_FALSE(LockWindowUpdate(ha));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SCREEN_ALREADY_LOCKED));
    EXPECT_TRUE(LockWindowUpdate(nullptr));
    EXPECT_TRUE(form.Widget()->updatesEnabled());
    EXPECT_TRUE(
        RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN));

    // A made-up value that belongs to no window: the calls must fail with an error and not use it
    // as a pointer.
    HWND gone = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x321));
    EXPECT_FALSE(SetWindowPos(gone, nullptr, 0, 0, 0, 0, SWP_NOZORDER));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(GetWindowRect(gone, &r));
}

TEST(WinRegionsTest, RoundedRectanglesAndRegionsFromRuns)
{
    HRGN round = CreateRoundRectRgn(0, 0, 100, 60, 20, 20);
    // Right and bottom edges lie outside: 99 is in and 100 is not. The corner ellipse is 20
    // across, so its radius is 10 around 10,10. Pixel 2,2 is about 10.6 from that centre and falls
    // outside, while 5,5 is about 6.4 away and lies inside.
    struct Point
    {
        int x, y;
        bool inside;
    } points[] = {
        {50, 30, true}, {0, 30, true}, {99, 30, true}, {100, 30, false}, {50, 59, true}, {50, 60, false},
        {1, 1, false},  {2, 2, false}, {5, 5, true},   {98, 1, false},   {94, 5, true},  {1, 58, false},
    };
    for (const Point& p : points) {
        EXPECT_EQ(PtInRegion(round, p.x, p.y) != FALSE, p.inside) << p.x << "," << p.y;
    }
    RECT box{};
    EXPECT_EQ(GetRgnBox(round, &box), COMPLEXREGION);
    EXPECT_EQ(TRect(box), TRect(0, 0, 100, 60));

    // Two runs of pixels, as a shape read from a picture's rows.
    struct
    {
        // The header is followed directly by its rectangles, the layout RGNDATA prescribes, which
        // is why the whole structure can be passed as one.
        RGNDATAHEADER rdh;
        RECT rects[2];
    } data{{sizeof(RGNDATAHEADER), RDH_RECTANGLES, 2, 2 * sizeof(RECT), {0, 0, 10, 2}},
           {{0, 0, 4, 1}, {6, 1, 10, 2}}};
    HRGN runs = ExtCreateRegion(nullptr, sizeof data, reinterpret_cast<const RGNDATA*>(&data));
    ASSERT_NE(runs, nullptr);
    // The first run covers columns 0 to 3 of row 0 and the second columns 6 to 9 of row 1, so 3
    // and 6 are in while 4 and 5 are out.
    EXPECT_TRUE(PtInRegion(runs, 3, 0));
    EXPECT_FALSE(PtInRegion(runs, 4, 0));
    EXPECT_TRUE(PtInRegion(runs, 6, 1));
    EXPECT_FALSE(PtInRegion(runs, 5, 1));
    // With no buffer the call reports the size needed: the header and two rectangles.
    EXPECT_EQ(GetRegionData(runs, 0, nullptr), sizeof(RGNDATAHEADER) + 2 * sizeof(RECT));
    // An identity matrix with an offset of 100,50, so the pixel 3,0 ends up at 103,50.
    XFORM moved{1, 0, 0, 1, 100, 50};
    HRGN shifted = ExtCreateRegion(&moved, sizeof data, reinterpret_cast<const RGNDATA*>(&data));
    EXPECT_TRUE(PtInRegion(shifted, 103, 50));
    // Damaged data is refused.
    EXPECT_EQ(ExtCreateRegion(nullptr, sizeof(RGNDATAHEADER) + sizeof(RECT),
                              reinterpret_cast<const RGNDATA*>(&data)),
              nullptr);
    // The header still announces two rectangles, but the size passed in covers only one.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A quarter turn, which would no longer be a plain shift of the rectangles, is refused.
    XFORM rotated{0, 1, -1, 0, 0, 0};
    EXPECT_EQ(ExtCreateRegion(&rotated, sizeof data, reinterpret_cast<const RGNDATA*>(&data)), nullptr);
    // Combined with a rectangle: the rounded shape without its right half.
    HRGN half = CreateRectRgn(0, 0, 50, 60);
    // The target is also one of the sources. Column 60 was inside before and lies in the half cut
    // away.
    EXPECT_EQ(CombineRgn(round, round, half, RGN_AND), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(round, 60, 30));
    for (HRGN r : {round, runs, shifted, half}) {
        DeleteObject(r);
    }
}

TEST(WinLayeredTest, WindowRegionBecomesTheShape)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 100, 60);
    form.Show();
    HWND h = form.Handle();
    // After a successful call the region belongs to the window, so the test keeps no handle to it
    // and does not delete it.
    EXPECT_EQ(SetWindowRgn(h, CreateRoundRectRgn(0, 0, 100, 60, 30, 30), TRUE), 1);
    EXPECT_TRUE(form.Widget()->mask().contains(QPoint(50, 30)));
    EXPECT_FALSE(form.Widget()->mask().contains(QPoint(1, 1)));
    // GetWindowRgn fills an existing region, so an empty one is made first. It stays the test's
    // own and is deleted at the end.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(h, copy), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(copy, 1, 1));
    EXPECT_EQ(SetWindowRgn(h, nullptr, TRUE), 1);
    EXPECT_TRUE(form.Widget()->mask().isEmpty());
    // 0 means that the window has no region any more.
    EXPECT_EQ(GetWindowRgn(h, copy), 0);
    DeleteObject(copy);
}

TEST(WinLayeredTest, LayeredAttributesNeedTheLayeredStyle)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 120, 80);
    form.SetColor(clWhite);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(10, 10, 30, 30);
    // The panel has to paint its own colour, and without a bevel, so that its whole area matches
    // the colour key exactly.
    panel->SetParentBackground(false);
    panel->SetColor(clFuchsia);
    panel->SetBevelOuter(bvNone);
    form.Show();
    ASSERT_TRUE(PumpUntil([&] { return TestSupport::Exposed(form.Widget()); }));
    HWND h = form.Handle();
    // The window does not have the layered style yet, so the call fails and changes nothing.
    EXPECT_FALSE(SetLayeredWindowAttributes(h, 0, 128, LWA_ALPHA));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    LONG style = GetWindowLongW(h, GWL_EXSTYLE);
    EXPECT_EQ(style & WS_EX_LAYERED, 0);
    // The style read before is kept and one bit is added, since writing replaces the whole value.
    SetWindowLongW(h, GWL_EXSTYLE, style | WS_EX_LAYERED);
    EXPECT_NE(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
    EXPECT_TRUE(SetLayeredWindowAttributes(h, 0, 128, LWA_ALPHA));
    // Opacity runs from 0 to 1 in Qt, so an alpha of 128 becomes 128 / 255, about 0.50.
    EXPECT_NEAR(form.Widget()->windowOpacity(), 128 / 255.0, 0.01);

    // The colour key cuts the fuchsia panel out; when the panel changes colour, the shape follows.
    EXPECT_TRUE(SetLayeredWindowAttributes(h, RGB(255, 0, 255), 255, LWA_COLORKEY));
    // Point 20,20 lies in the panel, which spans 10 to 40, and has the key colour. Point 80,60
    // lies on the white form.
    EXPECT_FALSE(form.Widget()->mask().contains(QPoint(20, 20)));
    EXPECT_TRUE(form.Widget()->mask().contains(QPoint(80, 60)));
    panel->SetColor(clBlue);
    // The new shape may come only with a later repaint, so the check waits for it.
    EXPECT_TRUE(PumpUntil([&] { return form.Widget()->mask().contains(QPoint(20, 20)); }));

    // Click-through, no-activate and tool window reach the window's flags.
    SetWindowLongW(h, GWL_EXSTYLE, WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW);
    Qt::WindowFlags flags = form.Widget()->windowHandle()->flags();
    EXPECT_TRUE(flags & Qt::WindowTransparentForInput);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    // Leaving the layered style: opaque again, whole again, input again.
    SetWindowLongW(h, GWL_EXSTYLE, 0);
    EXPECT_EQ(form.Widget()->windowOpacity(), 1.0);
    EXPECT_TRUE(form.Widget()->mask().isEmpty());
    EXPECT_FALSE(form.Widget()->windowHandle()->flags() & Qt::WindowTransparentForInput);
}

TEST(WinLayeredTest, ExtendedStyleSetBeforeTheFirstShowingHolds)
{
    // A form makes its window flags from its own properties when it first shows; the style set
    // before stays.
    TForm form(nullptr);
    HWND h = form.Handle();
    SetWindowLongW(h, GWL_EXSTYLE, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
    form.Show();
    ASSERT_TRUE(PumpUntil([&] { return TestSupport::Exposed(form.Widget()); }));
    Qt::WindowFlags flags = form.Widget()->windowHandle()->flags();
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    // The style also reads back unchanged after the form has made its window flags.
    EXPECT_EQ(GetWindowLongW(h, GWL_EXSTYLE) & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE),
              WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
}

TEST(WinLayeredTest, UpdateLayeredWindowHandsThePictureOver)
{
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    form.SetBounds(0, 0, 10, 10);
    form.Show();
    HWND h = form.Handle();
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 40;
    // A negative height stores the top row first, so row 5 in memory is row 5 of the picture.
    bmi.bmiHeader.biHeight = -20;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    HDC dc = CreateCompatibleDC(nullptr);
    uint32_t* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int i = 0; i < 40 * 20; ++i) {
        // The colour bytes are premultiplied: 0x80 of red under an alpha of 0x80 is full red at
        // half opacity.
        bits[i] =
            i % 40 < 20 ? 0x80800000u : 0xFF0000FFu; // left half half-transparent red, right opaque blue
    }
    POINT to{30, 40}, from{0, 0};
    SIZE size{40, 20};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // As with the layered attributes, the call is refused until the window has the layered style.
    EXPECT_FALSE(UpdateLayeredWindow(h, nullptr, &to, &size, dc, &from, 0, &blend, ULW_ALPHA));
    SetWindowLongW(h, GWL_EXSTYLE, WS_EX_LAYERED);
    EXPECT_TRUE(UpdateLayeredWindow(h, nullptr, &to, &size, dc, &from, 0, &blend, ULW_ALPHA));
    // The form was 10 by 10 at 0,0. The call moved it to 30,40 and gave it the size of the
    // picture, so its edges are 70 and 60.
    EXPECT_EQ(form.BoundsRect(), TRect(30, 40, 70, 60));
    QImage picture = Platform::WindowState::LayeredPicture(h);
    ASSERT_EQ(picture.size(), QSize(40, 20));
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32_Premultiplied);
    // Column 5 lies in the left half and column 30 in the right. Both come through bit for bit,
    // since the constant alpha is 255.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(picture.constScanLine(5))[5], 0x80800000u);
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(picture.constScanLine(5))[30], 0xFF0000FFu);
    // Half the constant alpha halves every premultiplied byte.
    blend.SourceConstantAlpha = 128;
    // Null for position and size leaves both as they are and only replaces the picture.
    EXPECT_TRUE(UpdateLayeredWindow(h, nullptr, nullptr, nullptr, dc, &from, 0, &blend, ULW_ALPHA));
    QColor faded = QColor::fromRgba(Platform::WindowState::LayeredPicture(h).pixel(30, 5));
    EXPECT_NEAR(faded.alpha(), 128, 2);
    EXPECT_NEAR(faded.blue(), 128, 2); // premultiplied: the colour fades with the alpha
    // The bitmap must be out of the device context before it is deleted, so the old one is
    // selected back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

TEST(WinTrayTest, WithoutATrayHostTheIconFailsClearly)
{
    // The icon needs a window for its callback messages. Nothing arrives in this test, so the
    // handler is empty.
    HWND owner = AllocateHWnd([](TMessage&) {});
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = 3;
    data.uFlags = NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = WM_USER + 7;
    // Clears any older error, so that the code read below comes from this call.
    SetLastError(0);
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The icon was never added, so there is nothing to modify or delete. The different error tells
    // this case from a missing tray.
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &data));
    DeallocateHWnd(owner);
}

} // namespace
