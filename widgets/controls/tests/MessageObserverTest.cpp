// The message observer: every message sent to the target seen before and after its handling,
// two observers on one window (the second through the first) and the hand-over when the first
// goes, registration deferred until the target's window is made, and the shared hooks living
// exactly as long as a hooked observer.

#include "widgets/controls/Jexmessageobserver.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr UINT kProbe = WM_USER + 17;

// A control that answers the probe message with its wParam doubled.
class Probe : public TCustomControl
{
public:
    explicit Probe(TComponent* owner) : TCustomControl(owner) {}
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == kProbe) {
            ++handled;
            Message.Result = static_cast<LRESULT>(Message.WParam * 2);
            return;
        }
        TCustomControl::WndProc(Message);
    }
    int handled = 0;
};

struct Seen
{
    std::vector<UINT> enter;
    std::vector<std::pair<UINT, LRESULT>> exit;
    int Probes() const
    {
        int n = 0;
        for (UINT m : enter) {
            n += m == kProbe;
        }
        return n;
    }
};

void Watch(TJEXMessageObserver* o, Seen& seen)
{
    o->OnWndProcEnter = [&seen](const CWPSTRUCT& m) { seen.enter.push_back(m.message); };
    o->OnWndProcExit = [&seen](const CWPRETSTRUCT& m) { seen.exit.emplace_back(m.message, m.lResult); };
}

class MessageObserverTest : public ::testing::Test
{
protected:
    MessageObserverTest()
    {
        form.SetBounds(0, 0, 200, 100);
        probe = new Probe(&form);
        probe->SetParent(&form);
        probe->SetBounds(0, 0, 50, 50);
        probe->HandleNeeded();
    }
    ~MessageObserverTest() override { EXPECT_FALSE(TJEXMessageObserver::HooksInstalled()); }
    LRESULT Send(WPARAM w) { return SendMessageW(probe->Handle(), kProbe, w, 0); }

    TForm form{nullptr};
    Probe* probe;
};

} // namespace

TEST_F(MessageObserverTest, SeesEveryMessageBeforeAndAfterItsHandling)
{
    auto observer = std::make_unique<TJEXMessageObserver>(nullptr);
    EXPECT_FALSE(observer->Hooked());
    EXPECT_FALSE(TJEXMessageObserver::HooksInstalled());
    Seen seen;
    std::vector<int> handledAtEnter;
    std::vector<WPARAM> wParams;
    observer->OnWndProcEnter = [&](const CWPSTRUCT& m) {
        seen.enter.push_back(m.message);
        if (m.message == kProbe) {
            handledAtEnter.push_back(probe->handled);
            wParams.push_back(m.wParam);
            EXPECT_EQ(m.hwnd, probe->Handle());
        }
    };
    observer->OnWndProcExit = [&](const CWPRETSTRUCT& m) { seen.exit.emplace_back(m.message, m.lResult); };
    observer->SetTarget(probe);
    EXPECT_TRUE(observer->Hooked());
    EXPECT_TRUE(observer->Registered());
    EXPECT_TRUE(TJEXMessageObserver::HooksInstalled());

    EXPECT_EQ(Send(21), 42);
    EXPECT_EQ(probe->handled, 1);
    EXPECT_EQ(handledAtEnter, std::vector<int>{0});
    EXPECT_EQ(wParams, std::vector<WPARAM>{21});
    ASSERT_EQ(seen.exit.size(), 1u);
    EXPECT_EQ(seen.exit[0], std::make_pair(kProbe, LRESULT(42)));
    // Messages to other windows are not reported.
    SendMessageW(form.Handle(), kProbe, 1, 0);
    EXPECT_EQ(seen.exit.size(), 1u);

    // Disabled, the last observer takes both hooks away; enabled again it is back.
    observer->SetEnabled(false);
    EXPECT_FALSE(TJEXMessageObserver::HooksInstalled());
    EXPECT_FALSE(observer->Registered());
    Send(1);
    EXPECT_EQ(seen.exit.size(), 1u);
    observer->SetEnabled(true);
    EXPECT_TRUE(observer->Registered());
    Send(2);
    EXPECT_EQ(seen.exit.size(), 2u);
}

TEST_F(MessageObserverTest, TwoObserversOnOneWindowAndTheHandOver)
{
    auto first = std::make_unique<TJEXMessageObserver>(nullptr);
    auto second = std::make_unique<TJEXMessageObserver>(nullptr);
    Seen a, b;
    Watch(first.get(), a);
    Watch(second.get(), b);
    first->SetTarget(probe);
    second->SetTarget(probe);
    EXPECT_EQ(GetPropW(probe->Handle(), u"PROP_OBSERVER_PTR"), reinterpret_cast<HANDLE>(first.get()));
    for (WPARAM w = 1; w <= 3; ++w) {
        Send(w);
    }
    EXPECT_EQ(a.Probes(), 3);
    EXPECT_EQ(b.Probes(), 3);
    EXPECT_EQ(a.exit, b.exit);

    // The first goes: the second holds the window and still sees everything.
    first.reset();
    EXPECT_TRUE(TJEXMessageObserver::HooksInstalled());
    EXPECT_EQ(GetPropW(probe->Handle(), u"PROP_OBSERVER_PTR"), reinterpret_cast<HANDLE>(second.get()));
    Send(4);
    EXPECT_EQ(b.Probes(), 4);
    EXPECT_EQ(b.exit.back(), std::make_pair(kProbe, LRESULT(8)));

    // A third joins the second's list; when the second leaves, the third takes over.
    auto third = std::make_unique<TJEXMessageObserver>(nullptr);
    Seen c;
    Watch(third.get(), c);
    third->SetTarget(probe);
    Send(5);
    EXPECT_EQ(c.Probes(), 1);
    second->SetTarget(nullptr);
    EXPECT_EQ(GetPropW(probe->Handle(), u"PROP_OBSERVER_PTR"), reinterpret_cast<HANDLE>(third.get()));
    Send(6);
    EXPECT_EQ(c.Probes(), 2);
    EXPECT_EQ(b.Probes(), 5);
    third.reset();
    EXPECT_EQ(GetPropW(probe->Handle(), u"PROP_OBSERVER_PTR"), nullptr);
}

TEST_F(MessageObserverTest, WaitsForTheTargetsWindowAndLetsGoOfAFreedTarget)
{
    auto* late = new Probe(&form);
    late->SetParent(&form);
    ASSERT_FALSE(late->HandleAllocated());
    auto observer = std::make_unique<TJEXMessageObserver>(nullptr);
    Seen seen;
    Watch(observer.get(), seen);
    observer->SetTarget(late);
    EXPECT_TRUE(observer->Hooked());
    EXPECT_FALSE(observer->Registered());
    // The window's successful creation registers it (the WM_CREATE itself is not reported: the
    // observer was waiting when it came).
    HWND hwnd = late->Handle();
    EXPECT_TRUE(observer->Registered());
    EXPECT_TRUE(seen.exit.empty());
    SendMessageW(hwnd, kProbe, 10, 0);
    EXPECT_EQ(seen.Probes(), 1);

    // The control goes: its WM_DESTROY is the last message, and the target is cleared.
    delete late;
    EXPECT_EQ(seen.exit.back().first, WM_DESTROY);
    EXPECT_EQ(observer->Target(), nullptr);
    EXPECT_FALSE(observer->Registered());
    observer.reset();
}

TEST_F(MessageObserverTest, WithoutTargetOrEnabledNothingIsHooked)
{
    TJEXMessageObserver observer(nullptr);
    EXPECT_FALSE(observer.Initialize());
    observer.SetEnabled(false);
    observer.SetTarget(probe);
    EXPECT_FALSE(observer.Hooked());
    EXPECT_FALSE(TJEXMessageObserver::HooksInstalled());
    EXPECT_FALSE(observer.Initialize());
    observer.SetEnabled(true);
    EXPECT_TRUE(observer.Hooked());
    observer.SetTarget(nullptr);
    EXPECT_FALSE(observer.Hooked());
}
