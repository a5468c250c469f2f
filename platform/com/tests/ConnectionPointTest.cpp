/*
 * Tests COM events from end to end: connecting sinks to a connection point, firing from worker
 * threads, and disconnecting, even in the middle of a delivery. The first tests use a counter
 * object from a test server, whose events a Recorder collects under a lock while the test thread
 * waits for them. The later ones fire from a source defined here, so they control exactly when an
 * event goes out and who is connected. Sinks run on the thread that fires, so whatever they share
 * with the test needs a lock or an atomic.
 */
#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/com/tests/server/TestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Puts the test's thread into an apartment of its own and pairs each initialization with one
// CoUninitialize. SUCCEEDED also accepts S_FALSE, which means that the thread was already
// initialized.
class ComThread : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { CoUninitialize(); }
};

// One delivered event as the sink saw it.
struct Delivered
{
    DISPID id;
    std::vector<VARTYPE> rawTypes; // rgvarg order: last argument first
    LONG number = 0;
    std::u16string text;
    bool flag = false;
    std::thread::id thread;
};

// Collects events from sinks that may run on another thread. The sinks keep a pointer to the
// recorder, so it has to outlive their connections; one recorder can serve several sinks.
class Recorder
{
public:
    Com::ComPtr<Com::DispatchSink> MakeSink()
    {
        return Com::DispatchSink::Create(DIID_ITestCounterEvents,
                                         [this](DISPID id, const DISPPARAMS& params) {
                                             Delivered d;
                                             d.id = id;
                                             for (UINT i = 0; i < params.cArgs; ++i) {
                                                 d.rawTypes.push_back(params.rgvarg[i].vt);
                                             }
                                             Com::DispatchParams args(&params);
                                             // These indexes count from the first declared
                                             // argument, the reverse of rgvarg: for Done(3,
                                             // "clip.avi", true) index 0 is 3 although it lies
                                             // last in the array. The results are ignored because
                                             // an event may have fewer arguments; Progress has no
                                             // third one, so flag stays false.
                                             args.GetLong(0, &d.number);
                                             args.GetText(1, &d.text);
                                             args.GetBool(2, &d.flag);
                                             d.thread = std::this_thread::get_id();
                                             // Taken only once the event is complete, so the lock
                                             // covers just the list and the wake-up.
                                             std::lock_guard lock(mutex_);
                                             events_.push_back(d);
                                             changed_.notify_all();
                                             return S_OK;
                                         });
    }

    // Waits until an event with `id` arrived; false after the time-out.
    bool WaitFor(DISPID id, size_t occurrences = 1)
    {
        std::unique_lock lock(mutex_);
        // Counts over all events so far, so one that arrived before the wait began is found at
        // once. The mutex is free while waiting, which lets the sink add more.
        return changed_.wait_for(lock, 60s, [&] {
            size_t n = 0;
            for (const Delivered& d : events_) {
                n += d.id == id;
            }
            return n >= occurrences;
        });
    }

    std::vector<Delivered> Events()
    {
        std::lock_guard lock(mutex_);
        // Returns a copy, so the caller can go through the events while the worker may still add
        // to the list.
        return events_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Delivered> events_;
};

TEST_F(ComThread, EventsFromTheServersWorkerThreadReachTheSinkInOrder)
{
    Com::ComPtr<ITestCounter> counter;
    ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER, __uuidof(ITestCounter),
                               counter.PutVoid()),
              S_OK);
    Recorder recorder;
    auto sink = recorder.MakeSink();
    DWORD cookie = 0;
    ASSERT_EQ(Com::Advise(counter.Get(), DIID_ITestCounterEvents, sink.Get(), &cookie), S_OK);
    EXPECT_NE(cookie, 0u);

    // Started through IDispatch, the way a script or a late-bound client would.
    ASSERT_EQ(Com::InvokeMember(counter.Get(), DISPID_TestCounter_StartCounting, DISPATCH_METHOD, nullptr, 3,
                                u"clip.avi"),
              S_OK);
    // Done is the last event of a run and all come from one worker, so once it is here the
    // Progress events are too.
    ASSERT_TRUE(recorder.WaitFor(DISPID_TestCounterEvents_Done));

    std::vector<Delivered> events = recorder.Events();
    // Three steps give three Progress events plus Done. The check is fatal because the code below
    // indexes up to 3.
    ASSERT_EQ(events.size(), 4u);
    for (LONG i = 0; i < 3; ++i) {
        EXPECT_EQ(events[i].id, DISPID_TestCounterEvents_Progress);
        EXPECT_EQ(events[i].number, i + 1);
        EXPECT_EQ(events[i].text, u"clip.avi");
        EXPECT_EQ(events[i].rawTypes, (std::vector<VARTYPE>{VT_BSTR, VT_I4}));
    }
    const Delivered& done = events[3];
    EXPECT_EQ(done.id, DISPID_TestCounterEvents_Done);
    EXPECT_EQ(done.number, 3);
    EXPECT_EQ(done.text, u"clip.avi");
    EXPECT_TRUE(done.flag);
    // Done(total, label, ok): DISPPARAMS holds ok first, total last.
    EXPECT_EQ(done.rawTypes, (std::vector<VARTYPE>{VT_BOOL, VT_BSTR, VT_I4}));
    for (const Delivered& d : events) {
        EXPECT_NE(d.thread, std::this_thread::get_id()) << "fired from the server's worker thread";
        EXPECT_EQ(d.thread, events[0].thread);
    }

    // After Unadvise the sink hears nothing more; a second sink still does.
    Recorder second;
    auto otherSink = second.MakeSink();
    DWORD otherCookie = 0;
    // Connected before the first sink leaves, so both cookies are in use at the same time and have
    // to differ.
    ASSERT_EQ(Com::Advise(counter.Get(), DIID_ITestCounterEvents, otherSink.Get(), &otherCookie), S_OK);
    EXPECT_NE(otherCookie, cookie);
    ASSERT_EQ(Com::Unadvise(counter.Get(), DIID_ITestCounterEvents, cookie), S_OK);
    EXPECT_EQ(Com::Unadvise(counter.Get(), DIID_ITestCounterEvents, cookie), CONNECT_E_NOCONNECTION);
    // Called directly this time, not through IDispatch. Counting to 1 gives one Progress and one
    // Done, hence 2 events for the second sink, while the first stays at its 4.
    ASSERT_EQ(counter->StartCounting(1, Com::Bstr(u"again").Get()), S_OK);
    ASSERT_TRUE(second.WaitFor(DISPID_TestCounterEvents_Done));
    EXPECT_EQ(recorder.Events().size(), 4u);
    EXPECT_EQ(second.Events().size(), 2u);
    ASSERT_EQ(Com::Unadvise(counter.Get(), DIID_ITestCounterEvents, otherCookie), S_OK);
}

TEST_F(ComThread, ConnectionPointsAreFoundEnumeratedAndBelongToTheirContainer)
{
    Com::ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(CoCreateInstance(CLSID_TestCounter, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IConnectionPointContainer, container.PutVoid()),
              S_OK);
    Com::ComPtr<IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, point.Put()), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point.Get(), nullptr);
    ASSERT_EQ(container->FindConnectionPoint(DIID_ITestCounterEvents, point.Put()), S_OK);
    IID iid{};
    point->GetConnectionInterface(&iid);
    EXPECT_EQ(iid, DIID_ITestCounterEvents);
    Com::ComPtr<IConnectionPointContainer> owner;
    ASSERT_EQ(point->GetConnectionPointContainer(owner.Put()), S_OK);
    // Two interface pointers of one object may differ; only the IUnknown pointers are sure to be
    // equal for the same object.
    EXPECT_EQ(owner.As<IUnknown>().Get(), container.As<IUnknown>().Get());

    Com::ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(points.Put()), S_OK);
    IConnectionPoint* listed[2] = {};
    ULONG fetched = 0;
    // Two are requested and one exists, so the call reports S_FALSE, and fetched tells how many
    // slots are valid.
    EXPECT_EQ(points->Next(2, listed, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 1u);
    EXPECT_EQ(listed[0], point.Get());
    // The enumerator hands out a reference with each pointer, which the caller has to release.
    listed[0]->Release();

    Recorder recorder;
    auto a = recorder.MakeSink();
    auto b = recorder.MakeSink();
    DWORD cookies[2] = {};
    ASSERT_EQ(point->Advise(a.Get(), &cookies[0]), S_OK);
    ASSERT_EQ(point->Advise(b.Get(), &cookies[1]), S_OK);
    Com::ComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(connections.Put()), S_OK);
    CONNECTDATA data[3] = {};
    // One more slot than there are connections, so S_FALSE shows that the list ended at 2. They
    // come in the order in which they were connected.
    ASSERT_EQ(connections->Next(3, data, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 2u);
    EXPECT_EQ(data[0].dwCookie, cookies[0]);
    EXPECT_EQ(data[1].dwCookie, cookies[1]);
    EXPECT_EQ(data[0].pUnk, static_cast<IUnknown*>(a.Get()));
    for (ULONG i = 0; i < fetched; ++i) {
        data[i].pUnk->Release();
    }
    // An object that is no sink for these events cannot connect.
    Com::ComPtr<IUnknown> notASink;
    CoCreateInstance(CLSID_TestOther, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, notASink.PutVoid());
    // Starts as a non-zero value to show that a refused Advise sets the cookie to 0.
    DWORD refused = 5;
    EXPECT_EQ(point->Advise(notASink.Get(), &refused), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(refused, 0u);
    point->Unadvise(cookies[0]);
    point->Unadvise(cookies[1]);
}

// A source inside the test, to drive delivery edge cases directly.
const IID kEvents = Platform::GuidLiteral("{0B0E5D2F-4444-4C3A-9D3B-5E1F00000001}");

class CSource : public Com::ComObject<Com::ConnectionPointContainer>
{
public:
    // The point is a member and is already constructed when the body registers its address; it
    // lives exactly as long as its container.
    CSource() : events(this, kEvents) { AddConnectionPoint(&events); }
    Com::ConnectionPoint events;
};

TEST_F(ComThread, ASinkMayUnadviseItselfOrOthersDuringDelivery)
{
    auto source = Com::ComPtr<CSource>::Adopt(new CSource());
    std::vector<std::string> calls;
    // The sinks capture these by reference because Advise fills them in only after the sinks
    // exist.
    DWORD first = 0;
    DWORD second = 0;
    DWORD third = 0;
    auto one = Com::DispatchSink::Create(kEvents, [&](DISPID, const DISPPARAMS&) {
        calls.push_back("one");
        source->events.Unadvise(first);  // itself
        // The second sink was connected when Fire began but must not be called any more, so a
        // delivery has to respect connections removed while it runs.
        source->events.Unadvise(second); // the next sink
        return S_OK;
    });
    auto two = Com::DispatchSink::Create(kEvents, [&](DISPID, const DISPPARAMS&) {
        calls.push_back("two");
        return S_OK;
    });
    auto three = Com::DispatchSink::Create(kEvents, [&](DISPID, const DISPPARAMS&) {
        calls.push_back("three");
        return E_FAIL;
    });
    ASSERT_EQ(source->events.Advise(one.Get(), &first), S_OK);
    ASSERT_EQ(source->events.Advise(two.Get(), &second), S_OK);
    ASSERT_EQ(source->events.Advise(three.Get(), &third), S_OK);
    EXPECT_EQ(source->events.Fire(7, 1.5, u"x"), E_FAIL) << "a failing sink is reported";
    // The third sink is still reached, although the first one removed itself and its neighbour
    // during the call.
    EXPECT_EQ(calls, (std::vector<std::string>{"one", "three"}));
    // Only the third is left: returning a failure does not disconnect a sink.
    EXPECT_EQ(source->events.ConnectionCount(), 1u);
    source->events.Unadvise(third);
    // With nobody connected, firing is a success and not an error.
    EXPECT_EQ(source->events.Fire(7), S_OK);
}

TEST_F(ComThread, FiringFromAWorkerWhileClientsConnectAndDisconnect)
{
    auto source = Com::ComPtr<CSource>::Adopt(new CSource());
    // Incremented on the worker thread, hence atomic.
    std::atomic<int> delivered{0};
    auto sink = Com::DispatchSink::Create(kEvents, [&](DISPID id, const DISPPARAMS& params) {
        Com::DispatchParams args(&params);
        LONG a = 0;
        LONG b = 0;
        // Each event carries i and i + 1, for example 41 and 42, so a delivery with mixed-up or
        // missing arguments is not counted.
        if (id == 3 && SUCCEEDED(args.GetLong(0, &a)) && SUCCEEDED(args.GetLong(1, &b)) && a + 1 == b) {
            ++delivered;
        }
        return S_OK;
    });
    // This sink stays connected for the whole run, so it must get every event, whatever happens to
    // the others.
    DWORD steady = 0;
    ASSERT_EQ(source->events.Advise(sink.Get(), &steady), S_OK);
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        // COM is initialized per thread; the test's own initialization does not cover the worker.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        for (int i = 0; i < 2000; ++i) {
            source->events.Fire(3, i, i + 1);
        }
        // Set after the last event, so clients come and go for as long as the worker fires.
        stop = true;
        CoUninitialize();
    });
    while (!stop) {
        // Each pass adds a sink and removes it again, which changes the connection list while Fire
        // may be using it.
        auto transient = Com::DispatchSink::Create(kEvents, [](DISPID, const DISPPARAMS&) { return S_OK; });
        DWORD cookie = 0;
        ASSERT_EQ(source->events.Advise(transient.Get(), &cookie), S_OK);
        ASSERT_EQ(source->events.Unadvise(cookie), S_OK);
    }
    // The count is final only once the worker has ended.
    worker.join();
    EXPECT_EQ(delivered.load(), 2000);
    source->events.Unadvise(steady);
}

} // namespace
