/*
 * Checks the event and critical section classes by what waiting and locking return, using a second
 * thread where one is needed. Waits of zero only ask for the current state, though on an
 * auto-reset event a successful one also uses up the signal.
 */
#include "platform/vcl/SyncObjs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(EventTest, AutoResetLetsOneWaiterThroughPerSignal)
{
    TEvent event(nullptr, false, false, UnicodeString());
    EXPECT_EQ(event.WaitFor(0), wrTimeout);
    std::atomic<int> woke{0};
    std::thread waiter([&] {
        if (event.WaitFor(5000) == wrSignaled) {
            ++woke;
        }
    });
    // It does not matter whether the waiter is already waiting: the signal stays until one wait
    // takes it.
    event.SetEvent();
    waiter.join();
    EXPECT_EQ(woke, 1);
    EXPECT_EQ(event.WaitFor(0), wrTimeout) << "the signal reset itself";
    // Signals do not add up: two before anyone waits let one wait through.
    event.SetEvent();
    event.SetEvent();
    EXPECT_EQ(event.WaitFor(0), wrSignaled);
    EXPECT_EQ(event.WaitFor(0), wrTimeout);
}

TEST(EventTest, ManualResetStaysSignalledUntilReset)
{
    TEvent event; // manual reset, not signalled
    EXPECT_EQ(event.WaitFor(10), wrTimeout);
    event.SetEvent();
    EXPECT_EQ(event.WaitFor(0), wrSignaled);
    EXPECT_EQ(event.WaitFor(0), wrSignaled);
    event.ResetEvent();
    EXPECT_EQ(event.WaitFor(0), wrTimeout);
    TSimpleEvent simple;
    EXPECT_EQ(simple.WaitFor(0), wrTimeout);
    TEvent signalled(nullptr, true, true, UnicodeString());
    EXPECT_EQ(signalled.WaitFor(0), wrSignaled);
}

TEST(CriticalSectionTest, IsRecursiveAndExcludesOtherThreads)
{
    TCriticalSection section;
    section.Enter();
    EXPECT_TRUE(section.TryEnter());
    bool otherGotIt = true;
    // TryEnter has to run on another thread, since the owner would simply get in again. Joining
    // first makes the plain bool fit to read.
    std::thread other([&] { otherGotIt = section.TryEnter(); });
    other.join();
    EXPECT_FALSE(otherGotIt);
    // Two entries need two leaves before another thread can enter.
    section.Leave();
    section.Leave();
    std::thread again([&] {
        otherGotIt = section.TryEnter();
        if (otherGotIt) {
            section.Leave();
        }
    });
    again.join();
    EXPECT_TRUE(otherGotIt);
}
