// The safe notifier on a real event loop with worker threads: delivery on the constructing
// thread in posting order, senders that wait for the receiver, cancellation releasing a blocked
// sender, records discarded with the notifier, and two notifiers sharing one class and message.

#include "discmenu/model/SafeNotifier.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/WaitFor.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using EditorBase::SafeNotifier;
using TestSupport::PumpUntil;
using TestSupport::WaitFor;

// Records every notification with the thread it arrived on.
class Recorder : public EditorBase::INotifyReceiver
{
public:
    void OnNotify(int code, INT_PTR param) override
    {
        std::lock_guard guard(mutex_);
        calls_.emplace_back(code, param);
        threads_.push_back(std::this_thread::get_id());
    }
    size_t Count()
    {
        std::lock_guard guard(mutex_);
        return calls_.size();
    }
    std::vector<std::pair<int, INT_PTR>> Calls()
    {
        std::lock_guard guard(mutex_);
        return calls_;
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard guard(mutex_);
        return threads_;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<int, INT_PTR>> calls_;
    std::vector<std::thread::id> threads_;
};

TEST(SafeNotifierTest, PostsFromWorkersArriveOnTheCreatingThreadInOrder)
{
    Recorder receiver;
    SafeNotifier notifier(&receiver);
    ASSERT_NE(notifier.GetTargetWindow(), nullptr);
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            notifier.PostNotification(i, 1000 + i);
        }
    });
    worker.join();
    // Nothing arrives until this thread dispatches its messages.
    EXPECT_EQ(receiver.Count(), 0u);
    ASSERT_TRUE(PumpUntil([&] { return receiver.Count() == 200; }));
    auto calls = receiver.Calls();
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(calls[static_cast<size_t>(i)], std::make_pair(i, static_cast<INT_PTR>(1000 + i)));
    }
    for (auto id : receiver.Threads()) {
        EXPECT_EQ(id, std::this_thread::get_id());
    }
    EXPECT_EQ(notifier.GetPendingCount(), 0);
}

TEST(SafeNotifierTest, SendReturnsOnlyAfterTheReceiverRan)
{
    Recorder receiver;
    SafeNotifier notifier(&receiver);
    std::atomic<int> result{-1};
    size_t seenBySender = 0;
    std::thread worker([&] {
        bool delivered = notifier.SendNotification(7, 70);
        // The receiver's work is visible to the sender once it returns.
        seenBySender = receiver.Count();
        result = delivered ? 1 : 0;
    });
    ASSERT_TRUE(PumpUntil([&] { return result.load() != -1; }));
    worker.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(seenBySender, 1u);
    EXPECT_EQ(receiver.Calls().front(), std::make_pair(7, static_cast<INT_PTR>(70)));
}

TEST(SafeNotifierTest, CancelledRefusesSendsAndStillDeliversPosts)
{
    Recorder receiver;
    SafeNotifier notifier(&receiver);
    notifier.SetCancelled(true);
    bool sent = true;
    std::thread worker([&] {
        sent = notifier.SendNotification(1, 0);
        notifier.PostNotification(2, 0);
    });
    worker.join();
    EXPECT_FALSE(sent);
    ASSERT_TRUE(PumpUntil([&] { return receiver.Count() == 1; }));
    EXPECT_EQ(receiver.Calls().front().first, 2);
    // Clearing the flag lets sends through again.
    notifier.SetCancelled(false);
    std::atomic<bool> done{false};
    std::thread again([&] {
        sent = notifier.SendNotification(3, 0);
        done = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }));
    again.join();
    EXPECT_TRUE(sent);
    EXPECT_EQ(receiver.Count(), 2u);
}

TEST(SafeNotifierTest, BlockedSenderIsReleasedBySetCancelledAndItsMessageDoesNothing)
{
    Recorder receiver;
    SafeNotifier notifier(&receiver);
    std::atomic<int> result{-1};
    std::thread worker([&] { result = notifier.SendNotification(5, 50) ? 1 : 0; });
    // This thread does not dispatch, so the sender waits with its record queued.
    ASSERT_TRUE(WaitFor([&] { return notifier.GetPendingCount() == 1; }));
    EXPECT_EQ(result.load(), -1);
    notifier.SetCancelled(true);
    worker.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(notifier.GetPendingCount(), 0);
    // The released record's message is dispatched now and finds nothing; a later post shows
    // that dispatching went on.
    notifier.PostNotification(6, 60);
    ASSERT_TRUE(PumpUntil([&] { return receiver.Count() == 1; }));
    Application->ProcessMessages();
    ASSERT_EQ(receiver.Count(), 1u);
    EXPECT_EQ(receiver.Calls().front().first, 6);
}

TEST(SafeNotifierTest, DestructionDiscardsPostsAndReleasesSenders)
{
    Recorder receiver;
    auto notifier = std::make_unique<SafeNotifier>(&receiver);
    std::atomic<int> result{-1};
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i) {
            notifier->PostNotification(i, 0);
        }
    });
    poster.join();
    std::thread sender([&] { result = notifier->SendNotification(9, 0) ? 1 : 0; });
    ASSERT_TRUE(WaitFor([&] { return notifier->GetPendingCount() == 4; }));
    notifier.reset();
    sender.join();
    EXPECT_EQ(result.load(), 0);
    // The messages still in the event queue reach no window any more.
    Application->ProcessMessages();
    Application->ProcessMessages();
    EXPECT_EQ(receiver.Count(), 0u);
}

TEST(SafeNotifierTest, TwoNotifiersShareClassAndMessageAndKeepTheirReceivers)
{
    Recorder first;
    Recorder second;
    SafeNotifier a(&first);
    SafeNotifier b(&second);
    ASSERT_NE(a.GetTargetWindow(), nullptr);
    ASSERT_NE(b.GetTargetWindow(), nullptr);
    EXPECT_NE(a.GetTargetWindow(), b.GetTargetWindow());
    for (HWND window : {a.GetTargetWindow(), b.GetTargetWindow()}) {
        WCHAR name[64] = {};
        ASSERT_GT(GetClassNameW(window, name, 64), 0);
        EXPECT_EQ(std::u16string(name), u"NotifierWindowClass");
    }
    const UINT message = RegisterWindowMessageW(u"NotifierMessage");
    ASSERT_NE(message, 0u);
    std::thread worker([&] {
        a.PostNotification(1, 0);
        b.PostNotification(2, 0);
        a.PostNotification(3, 0);
    });
    worker.join();
    ASSERT_TRUE(PumpUntil([&] { return first.Count() == 2 && second.Count() == 1; }));
    EXPECT_EQ(first.Calls()[0].first, 1);
    EXPECT_EQ(first.Calls()[1].first, 3);
    EXPECT_EQ(second.Calls()[0].first, 2);
    // A message of that number whose record belongs to no queue of the window's notifier is
    // ignored, as a stale one is.
    SafeNotifier::NotificationInfo stranger;
    stranger.owner = &a;
    ASSERT_TRUE(PostMessageW(b.GetTargetWindow(), message, 0, reinterpret_cast<LPARAM>(&stranger)));
    Application->ProcessMessages();
    EXPECT_EQ(first.Count() + second.Count(), 3u);
}

TEST(SafeNotifierTest, WithoutItsWindowASendReturnsInsteadOfWaiting)
{
    Recorder receiver;
    SafeNotifier notifier(&receiver);
    notifier.DestroyTargetWindow();
    EXPECT_EQ(notifier.GetTargetWindow(), nullptr);
    std::atomic<int> result{-1};
    std::thread worker([&] { result = notifier.SendNotification(1, 0) ? 1 : 0; });
    worker.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(notifier.GetPendingCount(), 0);
    EXPECT_EQ(receiver.Count(), 0u);
}

TEST(SafeNotifierTest, WithoutReceiverNotificationsCompleteSilently)
{
    SafeNotifier notifier(nullptr);
    std::atomic<int> result{-1};
    std::thread worker([&] {
        notifier.PostNotification(1, 0);
        result = notifier.SendNotification(2, 0) ? 1 : 0;
    });
    ASSERT_TRUE(PumpUntil([&] { return result.load() != -1; }));
    worker.join();
    EXPECT_EQ(result.load(), 1);
    EXPECT_EQ(notifier.GetPendingCount(), 0);
}

} // namespace
