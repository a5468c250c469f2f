// The model's global initialisation, the two files caches behind their locks, and the event sink
// that forwards the video cache's progress.

#include "timeline/model/Init.h"
#include "timeline/model/EffectElementNames.h"
#include "timeline/model/GlobalEventsDispatcher.h"
#include "timeline/model/ImageFilesCache.h"
#include "timeline/model/VideoFilesCache.h"
#include "timeline/model/VideoFilesCacheEvents.h"
#include "timeline/model/VideoSource.h"

#include "suite/QivAnyClipConverter/tests/MediaFixtures.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/DispatchImpl.h"
#include "platform/win/WinGuid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace TimeLineEditing;

namespace {

// A class nobody registered: its component cannot be created.
constexpr CLSID kUnregistered = Platform::GuidLiteral("{0B5C7E21-6D3A-4F90-8C14-E2A7D95B3F60}");

// Keeps each progress call with the thread it ran on, so that a test can tell a call made on the
// cache's worker from one made on its own thread. The list has no lock: the tests read it only
// once the call that causes the progress has returned.
class ProgressRecorder : public IVideoFilesCacheEventsReceiver
{
public:
    struct Call
    {
        int item;
        int percent;
        std::thread::id thread;
    };
    std::vector<Call> calls;
    SHORT setFlag = 0; // written into the flag when not 0

    void OnProgress(int item, int percent, SHORT* flag) override
    {
        calls.push_back({item, percent, std::this_thread::get_id()});
        // With setFlag at 0 the flag is not touched at all, which is a different case from writing
        // a 0 over the value the sink passed in.
        if (setFlag != 0) {
            *flag = setFlag;
        }
    }
};

TEST(InitTest, TheLastOfSeveralInitObjectsFreesTheSharedState)
{
    // The globals must start out null, so a test that makes an Init has to destroy it before it
    // ends; one left alive would fail this check.
    ASSERT_EQ(gVideoFilesCache, nullptr);
    auto first = std::make_unique<Init>();
    VideoFilesCache* video = gVideoFilesCache;
    ImageFilesCache* image = gImageFilesCache;
    GlobalEventsDispatcher* global = gGlobalEventsDispatcher;
    ASSERT_NE(video, nullptr);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(global, nullptr);
    EXPECT_NE(GetEffectElementNames(), nullptr);
    EXPECT_TRUE(video->IsValid());
    EXPECT_TRUE(image->IsValid());

    // A second Init must take over the objects that exist. If it made new ones, the pointers saved
    // above would no longer match the globals.
    auto second = std::make_unique<Init>();
    EXPECT_EQ(gVideoFilesCache, video);
    EXPECT_EQ(gImageFilesCache, image);
    EXPECT_EQ(gGlobalEventsDispatcher, global);

    // The object that made the shared state goes first. The state staying alive shows that its
    // life depends on how many Init objects remain, not on which of them came first.
    first.reset();
    EXPECT_EQ(gVideoFilesCache, video);
    EXPECT_NE(GetEffectElementNames(), nullptr);

    // From here on the saved pointers refer to freed objects, so only the globals are looked at.
    second.reset();
    EXPECT_EQ(gVideoFilesCache, nullptr);
    EXPECT_EQ(gImageFilesCache, nullptr);
    EXPECT_EQ(gGlobalEventsDispatcher, nullptr);
    EXPECT_EQ(GetEffectElementNames(), nullptr);
}

TEST(InitTest, ACacheWithoutComponentFailsEveryLock)
{
    CoInitialize(nullptr);
    {
        // The inner block ends the caches before CoUninitialize, so whatever they hold is released
        // while COM is still initialised on this thread.
        VideoFilesCache video(kUnregistered);
        EXPECT_FALSE(video.IsValid());
        // A null result means that no lock is held, so there is no Unlock to match it. The worker
        // threads further down follow the same rule.
        EXPECT_EQ(video.Lock(), nullptr);
        // The dispatcher does not depend on the component: receivers can be added even where the
        // component cannot be made.
        EXPECT_NE(video.GetEventsDispatcher(), nullptr);
        ImageFilesCache image(kUnregistered);
        EXPECT_FALSE(image.IsValid());
        EXPECT_EQ(image.Lock(), nullptr);
        // The real image cache is made all the same.
        ImageFilesCache real;
        EXPECT_TRUE(real.IsValid());
    }
    CoUninitialize();
}

// A video cache component that counts how often it was made and keeps the limit it was given.
constexpr CLSID kCountedCache = Platform::GuidLiteral("{5E0C2A7B-93D1-4B6E-A2F4-7C18D0E3B951}");
// These are globals because the cache makes the component through its class id and the test never
// gets a pointer to it. They are atomic because the first use, and with it the constructor, may
// happen on a worker thread.
std::atomic<int> gCountedCachesMade{0};
std::atomic<LONG> gCountedCacheLimit{0};

class CountedVideoCache : public Com::ComObject<Com::DispatchImpl<IQivVideoFilesCache>>
{
public:
    // Counting in the constructor catches a second component even if it were thrown away at once.
    CountedVideoCache() { ++gCountedCachesMade; }
    HRESULT STDMETHODCALLTYPE GetFile(BSTR, IUnknown** file) override
    {
        *file = nullptr;
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ReleaseFile(IUnknown*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMaxCachedFiles(LONG count) override
    {
        gCountedCacheLimit = count;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetFileSetting(BSTR, IQivVideoFileSetting** setting) override
    {
        *setting = nullptr;
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE Clear() override { return S_OK; }

protected:
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }
};

// A cache makes its component on first use, once, whichever threads ask first and whether or not
// they initialised COM, and then limits it to 3 cached files.
TEST(InitTest, ACacheMakesItsComponentOnceOnItsFirstUse)
{
    Com::RegisterBuiltinClass(kCountedCache, &Com::CreateObject<CountedVideoCache>);
    // The counters outlive the test, so they are reset for the case that it is run again in the
    // same process.
    gCountedCachesMade = 0;
    gCountedCacheLimit = 0;
    {
        VideoFilesCache video(kCountedCache);
        ImageFilesCache image;
        EXPECT_EQ(gCountedCachesMade, 0) << "nothing is made with the cache";

        std::atomic<int> locked{0};
        std::atomic<int> imagesValid{0};
        std::vector<std::thread> workers;
        for (int i = 0; i < 4; ++i) {
            // The threads do not call CoInitialize, so the caches have to manage without it.
            // Capturing by reference is sound because all threads are joined before the locals go
            // away.
            workers.emplace_back([&] {
                if (video.Lock()) {
                    ++locked;
                    video.Unlock();
                }
                // For the image cache, asking for validity is the first use, and all four threads
                // may ask at the same moment.
                if (image.IsValid()) {
                    ++imagesValid;
                }
            });
        }
        for (std::thread& worker : workers) {
            worker.join();
        }
        // Each thread gets the lock in its turn, so all 4 succeed while the component is made just
        // once.
        EXPECT_EQ(locked, 4);
        EXPECT_EQ(imagesValid, 4);
        EXPECT_EQ(gCountedCachesMade, 1);
        EXPECT_EQ(gCountedCacheLimit, 3);
        EXPECT_TRUE(video.IsValid());
        // Asking for the component outright when it already exists must leave it in place: the
        // count stays at 1.
        video.MakeComponent();
        EXPECT_EQ(gCountedCachesMade, 1);
    }
}

TEST(InitTest, LockSerialisesTheComponentAcrossThreads)
{
    Init init;
    ASSERT_NE(gVideoFilesCache->Lock(), nullptr);
    // The async policy forces a real thread. A deferred task would report its own status from
    // wait_for, and would only run on this thread when asked for its result.
    auto other = std::async(std::launch::async, [] {
        IQivVideoFilesCache* cache = gVideoFilesCache->Lock();
        if (cache) {
            gVideoFilesCache->Unlock();
        }
        return cache != nullptr;
    });
    // The other thread cannot finish while this one holds the lock. If it is merely slow to start,
    // the wait times out as well, so a loaded machine does not upset this check.
    EXPECT_EQ(other.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    gVideoFilesCache->Unlock();
    ASSERT_EQ(other.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_TRUE(other.get());
}

TEST(InitTest, ProgressOfTheCacheReachesTheReceiversFromItsWorker)
{
    Init init;
    ProgressRecorder recorder;
    ASSERT_TRUE(gVideoFilesCache->GetEventsDispatcher()->AddReceiver(&recorder));
    HRESULT hr = E_UNEXPECTED;
    std::unique_ptr<VideoSource> source(VideoSource::Create(MediaFixtures::Path16("silent").c_str(), hr, 0));
    EXPECT_EQ(hr, S_OK);
    // Create returns after the parse is over, so the list is complete here: 3 calls, the last one
    // at 100 percent.
    ASSERT_EQ(recorder.calls.size(), 3u);
    EXPECT_EQ(recorder.calls.back().percent, 100);
    EXPECT_NE(recorder.calls.front().thread, std::this_thread::get_id());

    // A receiver that sets the flag stops the parse of the next file.
    recorder.calls.clear();
    // The recorder now sets the flag on the first call it gets. One call is therefore all that is
    // recorded, and Create gives null with E_ABORT.
    recorder.setFlag = 1;
    source.reset(VideoSource::Create(MediaFixtures::Path16("mp4").c_str(), hr, 0));
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(hr, E_ABORT);
    EXPECT_EQ(recorder.calls.size(), 1u);
    // Locals are destroyed in reverse order, so the recorder goes before the Init and its
    // dispatcher. It has to be taken off the list first.
    gVideoFilesCache->GetEventsDispatcher()->RemoveReceiver(&recorder);
}

// The sink by itself, with Invoke called as a connection point calls it.
class SinkTest : public ::testing::Test
{
protected:
    // COM passes arguments last to first: args[0] is the flag, args[1] the percentage and args[2]
    // the item.
    HRESULT Invoke(IDispatch* sink, DISPID member, VARIANT* args, UINT count)
    {
        DISPPARAMS params{};
        params.rgvarg = args;
        params.cArgs = count;
        return sink->Invoke(member, GUID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    }
    static void Set(VARIANT& v, LONG value)
    {
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = value;
    }
};

TEST_F(SinkTest, OnlyDispatchIdOneReachesTheReceivers)
{
    VideoFilesCacheEventsDispatcher dispatcher;
    ProgressRecorder recorder;
    dispatcher.AddReceiver(&recorder);
    auto* sink = new VideoFilesCacheEvents(&dispatcher);
    // The test holds one reference and gives it back with the Release at the end. The dispatcher
    // is declared earlier and so outlives the sink.
    sink->AddRef();
    VARIANT args[3];
    SHORT flag = 0;
    VariantInit(&args[0]);
    args[0].vt = VT_I2 | VT_BYREF;
    args[0].piVal = &flag;
    Set(args[1], 42);
    Set(args[2], 7);
    // The arguments are good, so the refusal can only come from the member id.
    EXPECT_EQ(Invoke(sink, 2, args, 3), E_NOTIMPL);
    EXPECT_TRUE(recorder.calls.empty());

    EXPECT_EQ(Invoke(sink, 1, args, 3), S_OK);
    ASSERT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(recorder.calls[0].item, 7);
    EXPECT_EQ(recorder.calls[0].percent, 42);

    // Missing arguments read as 0.
    EXPECT_EQ(Invoke(sink, 1, nullptr, 0), S_OK);
    EXPECT_EQ(recorder.calls.back().item, 0);
    EXPECT_EQ(recorder.calls.back().percent, 0);

    // The interfaces of an event sink.
    void* out = nullptr;
    EXPECT_EQ(sink->QueryInterface(DIID__IQivVideoFilesCacheEvents, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
    // The pointer still holds the address from the query before, so finding null afterwards shows
    // that a refused query clears it.
    EXPECT_EQ(sink->QueryInterface(__uuidof(IConnectionPoint), &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    UINT count = 0;
    EXPECT_EQ(sink->GetTypeInfoCount(&count), E_NOTIMPL);
    sink->Release();

    auto* orphan = new VideoFilesCacheEvents(nullptr);
    orphan->AddRef();
    // Id 1 with good arguments is refused too when the sink has no dispatcher to forward to.
    EXPECT_EQ(Invoke(orphan, 1, args, 3), E_NOTIMPL);
    orphan->Release();
}

TEST_F(SinkTest, AFlagByReferenceGetsBackWhatTheReceiversLeft)
{
    // The value comes back as the receiver wrote it: 3 over 9 gives 3 and is not turned into a
    // truth value such as -1. With 0 the receiver writes nothing, so 5 stays 5.
    struct Case
    {
        SHORT setByReceiver;
        SHORT start;
        SHORT expected;
    } cases[] = {{0, 0, 0}, {0, 5, 5}, {-1, 0, -1}, {3, 9, 3}};
    for (const Case& c : cases) {
        // Each case has its own dispatcher, so the receiver of an earlier case, already destroyed,
        // is not called again.
        VideoFilesCacheEventsDispatcher dispatcher;
        ProgressRecorder recorder;
        recorder.setFlag = c.setByReceiver;
        dispatcher.AddReceiver(&recorder);
        auto* sink = new VideoFilesCacheEvents(&dispatcher);
        sink->AddRef();
        SHORT flag = c.start;
        VARIANT args[3];
        VariantInit(&args[0]);
        args[0].vt = VT_I2 | VT_BYREF;
        args[0].piVal = &flag;
        Set(args[1], 50);
        Set(args[2], 1);
        EXPECT_EQ(Invoke(sink, 1, args, 3), S_OK);
        EXPECT_EQ(flag, c.expected) << c.setByReceiver << "/" << c.start;
        sink->Release();
    }
}

class RenamingReceiver : public IGlobalEventsReceiver
{
public:
    const std::type_info* seen = nullptr;
    void OnResolveSourceFile(BSTR* fileName, const std::type_info& sourceType) override
    {
        // A type_info object lives until the program ends, so its address can be kept after the
        // call.
        seen = &sourceType;
        // Attach takes over the text passed in and frees it at the end of the function. Detach
        // then hands the new text to the caller, so each string has one owner throughout.
        Com::Bstr old = Com::Bstr::Attach(*fileName);
        *fileName = Com::Bstr(u"/moved/clip.mp4").Detach();
    }
};

TEST(InitTest, GlobalEventsLetReceiversReplaceTheFileName)
{
    Init init;
    RenamingReceiver receiver;
    ASSERT_TRUE(gGlobalEventsDispatcher->AddReceiver(&receiver));
    // The receiver replaces the text it is given; the holder frees the replacement.
    BSTR name = Com::Bstr(u"/old/clip.mp4").Detach();
    gGlobalEventsDispatcher->OnResolveSourceFile(&name, typeid(VideoSource));
    const Com::Bstr resolved = Com::Bstr::Attach(name);
    EXPECT_EQ(std::u16string(resolved.Get()), u"/moved/clip.mp4");
    EXPECT_EQ(*receiver.seen, typeid(VideoSource));
    // The receiver is destroyed before the Init, so it must leave the list while it still exists.
    gGlobalEventsDispatcher->RemoveReceiver(&receiver);
}

} // namespace
