// Animation timing: scheduling of the shared timer by the running animations' periods, tick
// counts through pause and stop, the one-tick-in-flight hand-off with a slow handler, and
// destruction with a tick queued. The timer thread waits on a clock the test advances; one test
// runs on the real clock with loose bounds.

#include "widgets/itemview/Mubanimation.h"

#include "platform/testing/EventPump.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/WinUser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using TestSupport::PumpUntil;

// Time passes only when the test says so. Each wait of the timer thread is recorded with the
// time it began and its length.
class ManualClock : public MubTimerClock
{
public:
    struct Wait
    {
        int64_t start;
        int milliseconds;
    };

    bool WaitForWake(std::unique_lock<std::mutex>& Lock, std::condition_variable& Wake, int Milliseconds,
                     const std::function<bool()>& Woken) override
    {
        const int64_t deadline = now_ + Milliseconds;
        {
            std::lock_guard guard(mutex_);
            waits_.push_back({now_, Milliseconds});
            timerLock_ = Lock.mutex();
            timerWake_ = &Wake;
            waiting_ = true;
        }
        Wake.wait(Lock, [&] { return Woken() || now_ >= deadline; });
        std::lock_guard guard(mutex_);
        waiting_ = false;
        return Woken();
    }

    // Lets time pass for a timer thread that has waited at least once.
    void Advance(int milliseconds)
    {
        std::mutex* lock;
        std::condition_variable* wake;
        {
            std::lock_guard guard(mutex_);
            lock = timerLock_;
            wake = timerWake_;
        }
        {
            std::lock_guard guard(*lock);
            now_ += milliseconds;
        }
        wake->notify_all();
    }

    int64_t Now() const { return now_; }
    // Whether the thread now waits for a period of that length.
    bool WaitingFor(int milliseconds)
    {
        std::lock_guard guard(mutex_);
        return waiting_ && !waits_.empty() && waits_.back().milliseconds == milliseconds;
    }
    std::vector<Wait> Waits()
    {
        std::lock_guard guard(mutex_);
        return waits_;
    }

private:
    std::atomic<int64_t> now_{0};
    std::mutex mutex_;
    std::vector<Wait> waits_;
    std::mutex* timerLock_ = nullptr;
    std::condition_variable* timerWake_ = nullptr;
    bool waiting_ = false;
};

class AnimationTest : public ::testing::Test
{
protected:
    AnimationTest() { connector.AttachToManager(manager.get()); }
    ~AnimationTest() override
    {
        animations.clear();
        manager.reset();
    }

    MubAnimation* Add(int multiplier)
    {
        animations.push_back(std::make_unique<MubAnimation>());
        MubAnimation* animation = animations.back().get();
        animation->SetIntervalMultiplier(multiplier);
        animation->Connect(&connector);
        return animation;
    }
    // Waits until the thread waits a period of that length, then lets it pass and waits for the
    // animation's tick.
    void Tick(int milliseconds, MubAnimation* watched)
    {
        ASSERT_TRUE(PumpUntil([&] { return clock.WaitingFor(milliseconds); })) << milliseconds;
        const int before = watched->GetTickCount();
        clock.Advance(milliseconds);
        ASSERT_TRUE(PumpUntil([&] { return watched->GetTickCount() > before; }));
    }

    // Playing again wakes the timer thread, which starts a new period; time given before that
    // would be lost to the period it leaves.
    void PlayAndAwaitNewPeriod(MubAnimation* animation)
    {
        const size_t waits = clock.Waits().size();
        animation->Play();
        ASSERT_TRUE(PumpUntil([&] { return clock.Waits().size() > waits; }));
    }

    ManualClock clock;
    std::unique_ptr<MubAnimationManager> manager = std::make_unique<MubAnimationManager>(&clock);
    MubAnimationConnector connector;
    std::vector<std::unique_ptr<MubAnimation>> animations;
};

TEST_F(AnimationTest, TheTimerRunsAtTheShortestPeriodOfTheRunningAnimations)
{
    MubAnimation* slow = Add(8);
    MubAnimation* fast = Add(2);
    slow->Play();
    EXPECT_EQ(manager->GetTimer()->GetInterval(), 80);
    EXPECT_TRUE(manager->GetTimer()->GetEnabled());
    fast->Play();
    EXPECT_EQ(manager->GetTimer()->GetInterval(), 20);
    for (int i = 0; i < 8; ++i) {
        Tick(20, fast);
    }
    EXPECT_EQ(fast->GetTickCount(), 8);
    EXPECT_EQ(slow->GetTickCount(), 2);

    fast->Stop();
    EXPECT_EQ(manager->GetTimer()->GetInterval(), 80);
    Tick(80, slow);
    EXPECT_EQ(slow->GetTickCount(), 3);
    EXPECT_EQ(fast->GetTickCount(), 0);

    slow->Stop();
    EXPECT_FALSE(manager->GetTimer()->GetEnabled());
    EXPECT_EQ(manager->GetRunningCount(), 0);
    EXPECT_EQ(manager->GetWaitingCount(), 2);
}

TEST_F(AnimationTest, AChangedIntervalRestartsThePeriodInFull)
{
    MubAnimation* slow = Add(8);
    MubAnimation* fast = Add(2);
    slow->Play();
    ASSERT_TRUE(PumpUntil([&] { return clock.WaitingFor(80); }));
    clock.Advance(50);
    fast->Play();
    ASSERT_TRUE(PumpUntil([&] { return clock.WaitingFor(20); }));
    EXPECT_EQ(clock.Waits().back().start, 50);
    EXPECT_EQ(slow->GetTickCount(), 0);
    Tick(20, fast);
}

TEST_F(AnimationTest, PauseKeepsTheTickCountAndStopRestartsIt)
{
    MubAnimation* animation = Add(1);
    animation->Play();
    for (int i = 0; i < 3; ++i) {
        Tick(10, animation);
    }
    animation->Pause();
    EXPECT_EQ(animation->GetState(), asPaused);
    EXPECT_FALSE(manager->GetTimer()->GetEnabled());
    EXPECT_EQ(animation->GetTickCount(), 3);
    PlayAndAwaitNewPeriod(animation);
    Tick(10, animation);
    EXPECT_EQ(animation->GetTickCount(), 4);
    EXPECT_DOUBLE_EQ(animation->GetTime(), 40.0);

    animation->Stop();
    EXPECT_EQ(animation->GetTickCount(), 0);
    PlayAndAwaitNewPeriod(animation);
    Tick(10, animation);
    EXPECT_EQ(animation->GetTickCount(), 1);
}

TEST_F(AnimationTest, ASlowHandlerDelaysTheNextTickWithoutQueueingAnother)
{
    MubAnimation* animation = Add(2);
    int64_t handlerEnd = -1;
    animation->OnTick = [&](TObject*) {
        if (animation->GetTickCount() == 1) {
            // Five periods pass inside the handler.
            clock.Advance(100);
            handlerEnd = clock.Now();
        }
    };
    animation->Play();
    Tick(20, animation);
    ASSERT_TRUE(PumpUntil([&] { return clock.WaitingFor(20) && clock.Waits().size() >= 2; }));
    EXPECT_EQ(clock.Waits().back().start, handlerEnd);
    EXPECT_EQ(manager->GetTimer()->GetPostedTicks(), 1u);
    EXPECT_EQ(animation->GetTickCount(), 1);

    Tick(20, animation);
    EXPECT_EQ(manager->GetTimer()->GetPostedTicks(), 2u);
    EXPECT_EQ(animation->GetTickCount(), 2);
}

TEST_F(AnimationTest, DestroyingTheManagerWithATickQueuedDropsTheTick)
{
    MubAnimation* animation = Add(1);
    int ticks = 0;
    animation->OnTick = [&](TObject*) { ++ticks; };
    animation->Play();
    ASSERT_TRUE(PumpUntil([&] { return clock.WaitingFor(10); }));
    clock.Advance(10);
    // Waiting without running the event loop, so the tick stays queued.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (manager->GetTimer()->GetPostedTicks() == 0 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::yield();
    }
    ASSERT_EQ(manager->GetTimer()->GetPostedTicks(), 1u);
    manager.reset();
    EXPECT_EQ(animation->GetManager(), nullptr);
    EXPECT_EQ(animation->GetState(), asStopped);

    // A message posted after the tick arrives after it would have.
    bool sentinel = false;
    HWND window = AllocateHWnd([&](TMessage&) { sentinel = true; });
    PostMessageW(window, WM_USER, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return sentinel; }));
    DeallocateHWnd(window);
    EXPECT_EQ(ticks, 0);
}

TEST_F(AnimationTest, OnlyPowersOfTwoAreIntervalMultipliers)
{
    MubAnimation animation;
    struct Case
    {
        int value;
        int expected;
    };
    const Case cases[] = {{3, 8}, {0, 8}, {-4, 8}, {1, 1}, {2, 2}, {16, 16}, {6, 16}};
    for (const Case& c : cases) {
        animation.SetIntervalMultiplier(c.value);
        EXPECT_EQ(animation.GetIntervalMultiplier(), c.expected) << c.value;
    }
}

TEST_F(AnimationTest, OnlyConnectedAnimationsChangeState)
{
    MubAnimation loose;
    loose.Play();
    EXPECT_EQ(loose.GetState(), asStopped);
    loose.Connect(&connector);
    loose.Play();
    EXPECT_EQ(loose.GetState(), asPlaying);
    EXPECT_EQ(manager->GetRunningCount(), 1);

    // Leaving the connector stops it and takes it out of the manager.
    loose.Disconnect();
    EXPECT_EQ(loose.GetState(), asStopped);
    EXPECT_EQ(loose.GetManager(), nullptr);
    EXPECT_EQ(manager->GetRunningCount(), 0);
    EXPECT_EQ(manager->GetWaitingCount(), 0);
}

TEST_F(AnimationTest, AConnectorBringsItsAnimationsToAManagerAndTakesThemAway)
{
    MubAnimationConnector own;
    MubAnimation a, b;
    a.Connect(&own);
    b.Connect(&own);
    EXPECT_EQ(a.GetManager(), nullptr);
    manager->AttachConnector(&own);
    EXPECT_EQ(own.GetManager(), manager.get());
    EXPECT_EQ(a.GetManager(), manager.get());
    a.Play();
    b.Play();
    b.Pause();
    manager->DetachConnector(&own);
    EXPECT_EQ(a.GetState(), asStopped);
    EXPECT_EQ(b.GetState(), asStopped);
    EXPECT_EQ(b.GetManager(), nullptr);
    EXPECT_EQ(own.GetAnimationCount(), 2);
    EXPECT_FALSE(manager->GetTimer()->GetEnabled());
}

TEST_F(AnimationTest, AReceiverHearsTheTickBeforeOnTick)
{
    struct Receiver : IAnimationReceiver
    {
        void OnAnimationTick(MubAnimation*) override { order.push_back("receiver"); }
        std::vector<std::string> order;
    } receiver;
    MubAnimation animation(&receiver);
    animation.OnTick = [&](TObject* sender) {
        EXPECT_EQ(sender, &animation);
        receiver.order.push_back("OnTick");
    };
    animation.DoAnimationTick();
    EXPECT_EQ(receiver.order, (std::vector<std::string>{"receiver", "OnTick"}));
    EXPECT_EQ(animation.GetTickCount(), 1);
}

TEST(AnimationRealTimeTest, TicksArriveOnTheUserInterfaceThreadAtAboutThePeriod)
{
    MubAnimationManager manager;
    MubAnimationConnector connector;
    manager.AttachConnector(&connector);
    MubAnimation animation;
    animation.SetIntervalMultiplier(2);
    animation.Connect(&connector);
    const std::thread::id uiThread = std::this_thread::get_id();
    bool everyTickOnUi = true;
    animation.OnTick = [&](TObject*) {
        everyTickOnUi = everyTickOnUi && std::this_thread::get_id() == uiThread;
    };
    const auto start = std::chrono::steady_clock::now();
    animation.Play();
    // Never early; how late a busy machine makes them is no measure, so the upper end is a hang
    // guard that still fails ticks that never come or come a period of seconds apart.
    ASSERT_TRUE(PumpUntil([&] { return animation.GetTickCount() >= 5; }, 60000));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(90));
    EXPECT_TRUE(everyTickOnUi);
    animation.Disconnect();
}

} // namespace
