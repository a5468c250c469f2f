// The menu control's events: load and build notifications through each control's own dispatcher
// to the sinks connected to that control, and the mouse messages of the control's window.

#include "components/bdmenu/CBuilderDispatch.h"
#include "components/bdmenu/MenuControlEvents.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchSink.h"
#include "platform/vcl/Messages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace BluRayMenu;

namespace {

// Holds one event as a sink received it, with the arguments split by type so that tests can
// compare whole lists. An argument that is neither VT_I4 nor VT_BSTR leaves no trace here.
struct Fired
{
    DISPID id;
    std::vector<LONG> numbers; // the VT_I4 arguments, first argument first
    std::u16string text;       // the VT_BSTR argument, if any
    // Tells an empty text argument from a missing one, since text is empty in both cases.
    bool hasText = false;
};

// Stands for the menu control: its connection point, its event source and its manager's
// dispatcher with the event source as receiver, as the control's construction connects them.
class FakeControl : public Com::ComObject<Com::ConnectionPointContainer>
{
public:
    FakeControl() : point(this, DIID_IBluRayMenuEvents), events(point)
    {
        // Makes the point available through the container, which is where a sink connecting to the
        // control looks for it.
        AddConnectionPoint(&point);
        dispatch.SetReceivers(&events);
    }
    // Detaches the event source before the members are destroyed. The type is spelled out because
    // a template argument cannot be deduced from nullptr.
    ~FakeControl() override { dispatch.SetReceivers<CMenuControlEvents>(nullptr); }

    // The order of these members matters: events is constructed from point, so point must be
    // declared before it.
    Com::ConnectionPoint point;
    CMenuControlEvents events;
    CBuilderDispatch dispatch;
};

// Connects a sink to the control and records every event it receives.
class Recorder
{
public:
    // The callback captures this, so a recorder has to stay at its address for as long as it is
    // connected.
    explicit Recorder(IUnknown* control) : control_(control)
    {
        sink_ =
            Com::DispatchSink::Create(DIID_IBluRayMenuEvents, [this](DISPID id, const DISPPARAMS& params) {
                Fired fired{id, {}, {}, false};
                // COM stores arguments last to first, so the loop runs backwards to restore their
                // order: with three arguments it visits 2, 1, 0. The test comes before the
                // decrement takes effect in the body, so the unsigned index ends cleanly at 0.
                for (UINT i = params.cArgs; i-- > 0;) {
                    const VARIANT& v = params.rgvarg[i];
                    if (v.vt == VT_I4) {
                        fired.numbers.push_back(v.lVal);
                    } else if (v.vt == VT_BSTR) {
                        fired.hasText = true;
                        // A null BSTR is a valid empty string and must not be passed to the string
                        // constructor.
                        fired.text = v.bstrVal ? std::u16string(reinterpret_cast<const char16_t*>(v.bstrVal),
                                                                SysStringLen(v.bstrVal))
                                               : std::u16string();
                    }
                }
                events.push_back(fired);
                return S_OK;
            });
        // An ASSERT cannot be used in a constructor, as it returns from the function. The cookie
        // filled in here is what the destructor needs to disconnect.
        EXPECT_EQ(Com::Advise(control, DIID_IBluRayMenuEvents, sink_.Get(), &cookie_), S_OK);
    }
    ~Recorder() { Com::Unadvise(control_, DIID_IBluRayMenuEvents, cookie_); }

    std::vector<DISPID> Ids() const
    {
        std::vector<DISPID> ids;
        for (const Fired& f : events) {
            ids.push_back(f.id);
        }
        return ids;
    }

    std::vector<Fired> events;

private:
    // Held without a reference, so the control must outlive the recorder. The tests ensure this by
    // declaring the control first.
    IUnknown* control_;
    Com::ComPtr<Com::DispatchSink> sink_;
    DWORD cookie_ = 0;
};

// The manager's side of the mouse: hits where told, and the hot button it reports.
class FakePointer : public IMenuPointerTarget
{
public:
    bool OnMouseMove(int x, int y) override { return Hit("move", x, y); }
    bool OnLeftButtonDown(int x, int y) override { return Hit("down", x, y); }
    bool OnLeftButtonUp(int x, int y) override { return Hit("up", x, y); }
    int GetActiveHotButton() override { return hotButton; }

    bool hit = true;
    int hotButton = 4;
    std::vector<std::string> calls;

private:
    // Notes the call before answering, so refused calls are listed too. Queries for the hot button
    // are not listed.
    bool Hit(const char* what, int x, int y)
    {
        calls.push_back(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y));
        return hit;
    }
};

LPARAM Point(int x, int y)
{
    // Packs x into the low word and y into the high word, as Windows does for mouse messages. The
    // casts to 16 bits keep a negative x from spilling into y: Point(-5, 700) gives 0x02BC for y
    // and 0xFFFB for x.
    return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                               static_cast<uint16_t>(x));
}

class MenuEventsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    static Com::ComPtr<FakeControl> NewControl()
    {
        return Com::ComPtr<FakeControl>::Adopt(new FakeControl());
    }
};

} // namespace

TEST_F(MenuEventsTest, LoadAndBuildNotificationsBecomeTheControlsEvents)
{
    Com::ComPtr<FakeControl> control = NewControl();
    Recorder recorder(control.Get());
    control->dispatch.Begin(1);
    control->dispatch.Progress(7, 2, 40);
    control->dispatch.End(0);
    control->dispatch.Build().Begin(1);
    control->dispatch.Build().Progress(3, -1, 55);
    control->dispatch.Build().End(1);

    // Events arrive in the order of the calls. The load uses 4000, 6000 and 5000 for begin,
    // progress and end, the build 2000, 1000 and 3000, so the numbers do not rise with the
    // sequence.
    ASSERT_EQ(recorder.Ids(), (std::vector<DISPID>{4000, 6000, 5000, 2000, 1000, 3000}));
    EXPECT_EQ(recorder.events[0].numbers, (std::vector<LONG>{1}));
    // The load's operation is not passed on.
    EXPECT_EQ(recorder.events[1].numbers, (std::vector<LONG>{2, 40}));
    EXPECT_EQ(recorder.events[2].numbers, (std::vector<LONG>{0}));
    EXPECT_EQ(recorder.events[4].numbers, (std::vector<LONG>{3, -1, 55}));
    EXPECT_EQ(recorder.events[5].numbers, (std::vector<LONG>{1}));
}

TEST_F(MenuEventsTest, WithoutSinksOrReceiversEveryNotificationIsANoOp)
{
    Com::ComPtr<FakeControl> control = NewControl();
    control->dispatch.Begin(1);
    control->dispatch.Build().End(1);
    FakePointer pointer;
    // The message counts as taken even though no sink is there to hear of it.
    EXPECT_TRUE(control->events.OnMouseMessage(WM_LBUTTONDBLCLK, Point(1, 1), pointer));

    // A dispatcher that was never given receivers; the calls pass if they simply return.
    CBuilderDispatch alone;
    alone.Begin(1);
    alone.Progress(1, 2, 3);
    alone.End(1);
    alone.Build().Begin(1);
    alone.Build().Progress(1, 2, 3);
    alone.Build().End(1);
}

TEST_F(MenuEventsTest, EachControlGetsItsOwnLoadAndBuildEventsAndOutlivesTheOther)
{
    Com::ComPtr<FakeControl> first = NewControl();
    Recorder firstSinks(first.Get());
    std::vector<DISPID> secondIds;
    {
        Com::ComPtr<FakeControl> second = NewControl();
        Recorder secondSinks(second.Get());
        first->dispatch.Build().Begin(1);
        // The two controls get different notifications, so an event that crossed over would show
        // up as a foreign id in the other list.
        second->dispatch.Begin(1);
        // Copied out because the recorder ends with this block.
        secondIds = secondSinks.Ids();
        EXPECT_EQ(firstSinks.Ids(), (std::vector<DISPID>{2000}));
    }
    EXPECT_EQ(secondIds, (std::vector<DISPID>{4000}));
    // Destroying the second control silenced nothing of the first.
    first->dispatch.Build().End(1);
    first->dispatch.End(1);
    EXPECT_EQ(firstSinks.Ids(), (std::vector<DISPID>{2000, 3000, 5000}));
}

TEST_F(MenuEventsTest, MouseMessagesFireTheirEvents)
{
    struct Case
    {
        const char* name;
        UINT message;
        bool hit;
        std::vector<DISPID> fired;
        std::vector<LONG> numbers;
    };
    // A move reports the hot button, 4 by default in FakePointer, or -1 on a miss. The double
    // clicks, hover and leave report the Windows message number itself, such as 515 for
    // WM_LBUTTONDBLCLK (0x0203).
    const Case cases[] = {
        {"move over a button", WM_MOUSEMOVE, true, {7100}, {4}},
        {"move beside the buttons", WM_MOUSEMOVE, false, {7100}, {-1}},
        {"left down taken", WM_LBUTTONDOWN, true, {7200}, {}},
        {"left down refused", WM_LBUTTONDOWN, false, {}, {}},
        {"left up taken", WM_LBUTTONUP, true, {7300}, {}},
        {"left up refused", WM_LBUTTONUP, false, {}, {}},
        {"left double click", WM_LBUTTONDBLCLK, true, {7700}, {515}},
        {"right double click", WM_RBUTTONDBLCLK, true, {7700}, {518}},
        {"middle double click", WM_MBUTTONDBLCLK, true, {7700}, {521}},
        {"hover", WM_MOUSEHOVER, true, {7700}, {673}},
        {"leave", WM_MOUSELEAVE, true, {7700}, {675}},
        {"right down", WM_RBUTTONDOWN, true, {}, {}},
        {"right up", WM_RBUTTONUP, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new control and recorder for each row keep events of earlier rows out of the lists.
        Com::ComPtr<FakeControl> control = NewControl();
        Recorder recorder(control.Get());
        FakePointer pointer;
        pointer.hit = c.hit;
        control->events.OnMouseMessage(c.message, Point(30, -2), pointer);
        EXPECT_EQ(recorder.Ids(), c.fired);
        // Rows that expect no event have no arguments to compare; the check of the ids already
        // covers them.
        if (!recorder.events.empty()) {
            EXPECT_EQ(recorder.events[0].numbers, c.numbers);
        }
    }
}

TEST_F(MenuEventsTest, ADoubleClickIsEventCommand515WithAnEmptyTextAndNoButtonDown)
{
    Com::ComPtr<FakeControl> control = NewControl();
    Recorder recorder(control.Get());
    FakePointer pointer;
    EXPECT_TRUE(control->events.OnMouseMessage(WM_LBUTTONDBLCLK, Point(12, 34), pointer));
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].id, 7700);
    EXPECT_EQ(recorder.events[0].numbers, (std::vector<LONG>{515}));
    EXPECT_TRUE(recorder.events[0].hasText);
    EXPECT_EQ(recorder.events[0].text, u"");
    // The double click is reported only as an event and does not reach the pointer target as a
    // press.
    EXPECT_TRUE(pointer.calls.empty());
}

TEST_F(MenuEventsTest, PointsAreSigned16BitClientCoordinates)
{
    Com::ComPtr<FakeControl> control = NewControl();
    FakePointer pointer;
    control->events.OnMouseMessage(WM_MOUSEMOVE, Point(-5, 700), pointer);
    // 65535 fills the low word with 0xFFFF, which reads as -1 when taken as signed.
    control->events.OnMouseMessage(WM_LBUTTONDOWN, Point(65535, 2), pointer);
    EXPECT_EQ(pointer.calls, (std::vector<std::string>{"move -5,700", "down -1,2"}));
}

TEST_F(MenuEventsTest, NoMouseMessageEverFiresTheRightButtonOrPushButtonEvents)
{
    Com::ComPtr<FakeControl> control = NewControl();
    Recorder recorder(control.Get());
    FakePointer pointer;
    for (const bool hit : {true, false}) {
        pointer.hit = hit;
        // The range takes in the client area mouse messages from 0x0200 on as well as hover and
        // leave at 0x02A1 and 0x02A3. Each message is sent once with a hit and once with a miss.
        for (UINT message = 0x0100; message <= 0x0300; ++message) {
            control->events.OnMouseMessage(message, Point(3, 4), pointer);
        }
    }
    for (const Fired& f : recorder.events) {
        EXPECT_NE(f.id, 7400);
        EXPECT_NE(f.id, 7500);
        EXPECT_NE(f.id, 7600);
    }
    // Without this, the loop above would also pass if nothing had been recorded.
    EXPECT_FALSE(recorder.events.empty());
    // Messages other than the mouse ones are not taken.
    EXPECT_FALSE(control->events.OnMouseMessage(WM_PAINT, 0, pointer));
    // Pressing the right button is a mouse message but is not taken either.
    EXPECT_FALSE(control->events.OnMouseMessage(WM_RBUTTONDOWN, 0, pointer));
}
