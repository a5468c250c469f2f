/*
 * Exercises window messages end to end: posted and sent on one thread, from worker threads, to
 * freed windows, by broadcast and between processes. Windows come from a Receiver control, a form
 * or AllocateHWnd with a lambda; the handlers record what arrives, and several answer with a
 * number computed from WParam, so delivery and answer can both be checked. Posted messages wait
 * until the owning thread pumps events. The ChildProcess tests skip themselves unless their
 * environment variables are set; the CrossProcessMessagesTest tests start them as separate
 * processes, read the child's window handle from a file and then send to it.
 */
#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Narrows a handle to 32 bits so that it can travel to another process as decimal text, in a file
// or an environment variable. Nothing is lost as long as handles stay within 0x7FFFFFFF, which the
// first test checks.
uint32_t HandleValue(HWND h)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
}

// Records messages from WM_USER upwards and leaves lower ones to TWinControl. The list has no
// lock: it relies on WndProc running on the same thread that reads it.
class Receiver : public TWinControl
{
public:
    explicit Receiver(TComponent* owner) : TWinControl(owner) {}
    std::vector<std::pair<UINT, WPARAM>> received;
    // Sticky: one message handled on another thread turns it false for good, so a single check
    // covers all messages recorded until then.
    bool onMainThread = true;

protected:
    void WndProc(TMessage& Message) override
    {
        // The range has no upper end, so WM_APP and registered messages would be recorded as well.
        if (Message.Msg >= WM_USER) {
            onMainThread = onMainThread && TThread::IsMainThread();
            received.emplace_back(Message.Msg, Message.WParam);
            // The answer depends on the input, so a sender can tell that this handler ran: 21
            // gives 42.
            Message.Result = static_cast<LRESULT>(Message.WParam * 2);
            return;
        }
        TWinControl::WndProc(Message);
    }
};

} // namespace

TEST(MessagesTest, PostedMessagesArriveInOrderOnTheUserInterfaceThread)
{
    Receiver control(nullptr);
    HWND handle = control.Handle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(control.Handle(), handle);
    EXPECT_TRUE(IsWindow(handle));
    DWORD pid = 0;
    EXPECT_EQ(GetWindowThreadProcessId(handle, &pid), GetCurrentThreadId());
    EXPECT_EQ(pid, GetCurrentProcessId());
    // Handles are 32-bit values and never one of the special constants.
    uintptr_t raw = reinterpret_cast<uintptr_t>(handle);
    EXPECT_LE(raw, 0x7FFFFFFFu);
    // HWND_BROADCAST is 0xFFFF, so a real handle above it cannot be mistaken for a broadcast.
    EXPECT_GT(raw, 0xFFFFu);

    std::thread worker([handle] {
        for (WPARAM i = 1; i <= 3; ++i) {
            PostMessage(handle, WM_USER + 1, i, 0);
        }
    });
    // Joining first means all three posts have been made, so the empty list shows that they are
    // queued, not that they are still to come.
    worker.join();
    EXPECT_TRUE(control.received.empty()); // posted, not yet delivered
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return control.received.size() == 3; }));
    // The worker posts 1, 2 and 3, so index 2 must hold the message posted last.
    EXPECT_EQ(control.received[2], std::make_pair(static_cast<UINT>(WM_USER + 1), static_cast<WPARAM>(3)));
    EXPECT_TRUE(control.onMainThread);

    // SendMessage runs at once on this thread, and waits for the user-interface thread when
    // called from another one.
    EXPECT_EQ(SendMessage(handle, WM_USER + 2, 21, 0), 42);
    // Atomic because the sender thread writes it while this thread polls it.
    std::atomic<LRESULT> fromWorker{0};
    std::thread sender([&] { fromWorker = SendMessage(handle, WM_USER + 3, 5, 0); });
    // The pump has to come before the join: join handles no messages, so the sender would wait for
    // this thread while this thread waited for the sender. The answer to 5 is 10.
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return fromWorker.load() == 10; }));
    sender.join();
    EXPECT_TRUE(control.onMainThread);

    // A worker that sends to a window of the thread waiting for it does not dead-lock.
    class Sending : public TThread
    {
    public:
        explicit Sending(HWND target) : TThread(false), target_(target) {}
        LRESULT result = 0;

    protected:
        void Execute() override { result = SendMessage(target_, WM_USER + 4, 8, 0); }

    private:
        HWND target_;
    } thread(handle);
    // Nothing pumps here, so WaitFor itself must let the sent message be handled. The 8 comes back
    // as 16.
    thread.WaitFor();
    EXPECT_EQ(thread.result, 16);
}

TEST(MessagesTest, AFormsWindowProcedureHearsOfEachShowBeforeTheWindowAppears)
{
    TForm form(nullptr);
    form.SetBounds(10, 10, 200, 100);
    std::vector<bool> appearedAtShow;
    // The init-capture saves the form's own procedure before the assignment replaces it. Reading
    // form.WindowProc inside the lambda instead would call the lambda again without end.
    form.WindowProc = [&, inner = form.WindowProc](TMessage& m) {
        if (m.Msg == WM_SHOWWINDOW) {
            // A WM_SHOWWINDOW with WParam 0 would fail here, so the Hide between the two shows
            // must not send one. The two recorded entries belong to the two Show calls.
            EXPECT_EQ(m.WParam, 1u);
            // Visibility is read before inner(m) runs, while the form's own handling of the
            // message is still to come.
            appearedAtShow.push_back(IsWindowVisible(form.Handle()) != FALSE);
            // Still in time to place the window.
            form.SetLeft(40);
        }
        inner(m);
    };
    form.Show();
    form.Hide();
    form.Show();
    EXPECT_EQ(appearedAtShow, (std::vector<bool>{false, false}));
    // SetBounds put the form at 10, so 40 shows that the move made in the handler outlived the
    // show.
    EXPECT_EQ(form.Left(), 40);
}

TEST(MessagesTest, MessagesToAFreedWindowAreDroppedAndItsHandleFails)
{
    auto* control = new Receiver(nullptr);
    HWND handle = control->Handle();
    PostMessage(handle, WM_USER + 1, 1, 0);
    delete control; // the pending message must not reach the freed control
    Application->ProcessMessages();
    EXPECT_FALSE(IsWindow(handle));
    // SendMessage's 0 could also be a window's genuine answer, so the last error is cleared first;
    // the code found afterwards must come from the failed send.
    SetLastError(0);
    EXPECT_EQ(SendMessage(handle, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostMessage(reinterpret_cast<HWND>(uintptr_t{0x12345}), WM_USER, 0, 0));
    // Windows takes a null handle as a post to the calling thread's own queue; here the call is
    // expected to refuse it.
    EXPECT_FALSE(PostMessage(nullptr, WM_USER, 0, 0));
}

TEST(MessagesTest, AllocateHWndWindowsReceiveMessagesAndBroadcasts)
{
    std::vector<WPARAM> got;
    // The lambda holds got by reference, so got has to outlive the window; DeallocateHWnd ends the
    // window first.
    HWND wnd = AllocateHWnd([&](TMessage& m) {
        if (m.Msg == WM_APP + 7) {
            got.push_back(m.WParam);
        } else {
            m.Result = DefWindowProc(nullptr, m.Msg, m.WParam, m.LParam);
        }
    });
    PostMessage(wnd, WM_APP + 7, 1, 0);
    // The same message goes out once by handle and once to every window, so the window gets 1 and
    // then 2.
    PostMessage(HWND_BROADCAST, WM_APP + 7, 2, 0);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(got, (std::vector<WPARAM>{1, 2}));
    DeallocateHWnd(wnd);
    EXPECT_FALSE(IsWindow(wnd));
}

TEST(MessagesTest, RegisteredMessagesAreStableAndDistinct)
{
    UINT a = RegisterWindowMessageW(u"OrbelleTestMessageA");
    UINT b = RegisterWindowMessageW(u"OrbelleTestMessageB");
    // Registered messages lie in 0xC000 to 0xFFFF, above the WM_USER and WM_APP ranges, so they
    // cannot collide with those.
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_NE(a, b);
    // Names are compared without regard to case, so the lower-case spelling finds the id already
    // given out. An empty name yields 0, which is no valid id.
    EXPECT_EQ(RegisterWindowMessageW(u"orbelletestmessagea"), a);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

// The other process of the cross-process test: it registers a message, makes a window, tells
// its handle through a file and waits for a direct and a broadcast message.
TEST(ChildProcess, MessageReceiver)
{
    const char* file = std::getenv("ORBELLE_VCL_MESSAGE_CHILD");
    if (!file) {
        GTEST_SKIP() << "runs only as the child of CrossProcessMessagesTest";
    }
    UINT id = RegisterWindowMessageW(u"OrbelleCrossProcessTest");
    std::vector<std::pair<WPARAM, LPARAM>> got;
    HWND wnd = AllocateHWnd([&](TMessage& m) {
        if (m.Msg == id) {
            got.emplace_back(m.WParam, m.LParam);
            m.Result = static_cast<LRESULT>(m.WParam * 3);
        }
    });
    {
        // Written under a temporary name and closed at the end of this block before the rename, so
        // the polling parent sees either no file or a complete one.
        std::ofstream out(std::string(file) + ".tmp");
        out << HandleValue(wnd) << " " << id << "\n";
    }
    std::rename((std::string(file) + ".tmp").c_str(), file);
    // The three messages are the parent's send, its post and its broadcast. After a timeout the
    // child still writes what it got, and the parent's comparison of the text then fails.
    TestSupport::PumpUntil([&] { return got.size() >= 3; }, 60000);
    std::ofstream out(std::string(file) + ".done");
    for (auto& [w, l] : got) {
        out << w << " " << l << "\n";
    }
    DeallocateHWnd(wnd);
}

TEST(CrossProcessMessagesTest, PostAndSendReachAWindowOfAnotherProcess)
{
    // The process id in the name keeps test runs that overlap from reading each other's files.
    std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/vcl-child-" +
                       std::to_string(getpid());
    pid_t child =
        TestSupport::StartSelf("ChildProcess.MessageReceiver", {"ORBELLE_VCL_MESSAGE_CHILD=" + file});
    ASSERT_GT(child, 0);
    uint32_t value = 0;
    UINT childId = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(file);
        // The read fails as long as the child has not renamed its file into place. Both numbers
        // must be read before the loop ends; a value still 0 afterwards means that no report came.
        if (in >> value >> childId) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(value, 0u) << "the child did not report its window";
    HWND foreign = reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
    // Both processes registered the same name on their own, so equal ids show that registration is
    // shared between processes.
    EXPECT_EQ(RegisterWindowMessageW(u"OrbelleCrossProcessTest"), childId);
    EXPECT_TRUE(IsWindow(foreign));
    DWORD pid = 0;
    GetWindowThreadProcessId(foreign, &pid);
    EXPECT_EQ(pid, static_cast<DWORD>(child));
    EXPECT_EQ(SendMessage(foreign, childId, 4, 0), 12); // waits for the other process's answer
    // The negative LParam checks that the sign survives the way to the other process: the child
    // must write -7.
    EXPECT_TRUE(PostMessage(foreign, childId, 5, -7));
    EXPECT_TRUE(PostMessage(HWND_BROADCAST, childId, 6, 8));
    // The child's output stream is closed as its test ends, so the .done file is read only after
    // the child has exited.
    EXPECT_EQ(TestSupport::WaitChild(child, 90), 0);
    std::ifstream done(file + ".done");
    std::stringstream text;
    text << done.rdbuf();
    EXPECT_EQ(text.str(), "4 0\n5 -7\n6 8\n");
    // The process is gone: its handles fail cleanly.
    EXPECT_FALSE(IsWindow(foreign));
    SetLastError(0);
    EXPECT_FALSE(PostMessage(foreign, childId, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_EQ(SendMessage(foreign, childId, 1, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    std::remove(file.c_str());
    std::remove((file + ".done").c_str());
}

// The other process of the send-back test: its window's handler sends to the parent's window
// while the parent still waits for the answer of its own SendMessage.
TEST(ChildProcess, MessageSender)
{
    const char* file = std::getenv("ORBELLE_VCL_SENDER_CHILD");
    const char* parent = std::getenv("ORBELLE_VCL_SENDER_PARENT");
    if (!file || !parent) {
        GTEST_SKIP() << "runs only as the child of CrossProcessMessagesTest";
    }
    UINT id = RegisterWindowMessageW(u"OrbelleSendBackTest");
    // The handle arrives as the decimal text made by HandleValue in the parent.
    HWND parentWnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::strtoul(parent, nullptr, 10)));
    bool handled = false;
    HWND wnd = AllocateHWnd([&](TMessage& m) {
        if (m.Msg == id) {
            // Runs while the parent is still inside its own SendMessage. With WParam 4 it sends 5,
            // gets 50 back and answers 150.
            m.Result = SendMessage(parentWnd, id, m.WParam + 1, 0) + 100;
            // Set after the inner send has returned, so the pump below cannot end before the
            // parent has answered.
            handled = true;
        }
    });
    {
        std::ofstream out(std::string(file) + ".tmp");
        out << HandleValue(wnd) << "\n";
    }
    std::rename((std::string(file) + ".tmp").c_str(), file);
    TestSupport::PumpUntil([&] { return handled; }, 60000);
    DeallocateHWnd(wnd);
}

TEST(CrossProcessMessagesTest, AReceiverMaySendBackWhileTheSenderWaits)
{
    UINT id = RegisterWindowMessageW(u"OrbelleSendBackTest");
    std::vector<WPARAM> got;
    // This window must exist before the child starts, because its handle is passed in the child's
    // environment.
    HWND own = AllocateHWnd([&](TMessage& m) {
        if (m.Msg == id) {
            got.push_back(m.WParam);
            m.Result = static_cast<LRESULT>(m.WParam * 10);
        }
    });
    std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/vcl-sender-" +
                       std::to_string(getpid());
    pid_t child = TestSupport::StartSelf("ChildProcess.MessageSender",
                                         {"ORBELLE_VCL_SENDER_CHILD=" + file,
                                          "ORBELLE_VCL_SENDER_PARENT=" + std::to_string(HandleValue(own))});
    ASSERT_GT(child, 0);
    uint32_t value = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(file);
        if (in >> value) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(value, 0u) << "the child did not report its window";
    HWND foreign = reinterpret_cast<HWND>(static_cast<uintptr_t>(value));

    // A watchdog ends the child when the two processes wait for each other, so a deadlock shows
    // as a failed send (the receiver is gone) rather than a hung test.
    std::mutex mutex;
    std::condition_variable answered;
    bool finished = false;
    bool killed = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        // wait_for gives back the predicate's value, so the branch is taken only if the time ran
        // out with finished still false. Since the predicate is checked under the lock before
        // waiting, an answer that comes before the wait begins is not missed.
        if (!answered.wait_for(lock, std::chrono::seconds(60), [&] { return finished; })) {
            killed = true;
            kill(child, SIGKILL);
        }
    });
    LRESULT result = SendMessage(foreign, id, 4, 0);
    {
        std::lock_guard lock(mutex);
        finished = true;
    }
    answered.notify_all();
    // The join makes killed readable without the lock, and it comes before WaitChild, so the
    // watchdog is done with the process id before the child is collected.
    watchdog.join();
    EXPECT_FALSE(killed) << "the sender and the receiver waited for each other";
    EXPECT_EQ(result, 150); // (4 + 1) * 10 from this process, + 100 from the child
    EXPECT_EQ(got, std::vector<WPARAM>{5});
    EXPECT_EQ(TestSupport::WaitChild(child, 90), 0);
    DeallocateHWnd(own);
    std::remove(file.c_str());
}
