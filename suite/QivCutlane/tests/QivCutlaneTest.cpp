// The recut component through its class identifiers: a job it renders and one it cannot, sources
// opened through a files cache handed over, in recording mode what Start accepts and keeps, and
// the events a test queues, delivered on the component's worker thread in DISPPARAMS order.

#include "suite/QivCutlane/QivCutlane.h"
#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivCutlane/engine/tests/RenderFixtures.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchSink.h"
#include "platform/com/ErrorInfo.h"
#include "platform/testing/MediaFixture.h"
#include "platform/win/WinKernel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

using Com::ComPtr;

namespace {

// Holds plain copies of an event's data, so a test can inspect it after the callback has returned
// and its DISPPARAMS are gone.
struct Received
{
    DISPID id;
    std::vector<LONG> rgvarg; // as DISPPARAMS holds them: last argument first
    // The thread the sink was called on, for comparison with the component's worker.
    DWORD thread;
};

// Each test gets its own component with a sink already attached. The sink fills received_ while
// the test thread reads it, so both sides take mutex_.
class QivCutlaneTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(CLSID_CQivCutlaneRecorder, nullptr, CLSCTX_ALL,
                                   __uuidof(IQivCutlaneRecorder), recorder_.PutVoid()),
                  S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_CQivCutlane, nullptr, CLSCTX_ALL, __uuidof(IQivCutlane),
                                   cutlane_.PutVoid()),
                  S_OK);
        // A second interface of the same component: what a test queues or reads through recording_
        // concerns the object it drives through cutlane_.
        ASSERT_EQ(cutlane_.As(&recording_), S_OK);
        sink_ =
            Com::DispatchSink::Create(DIID__IQivCutlaneEvents, [this](DISPID id, const DISPPARAMS& params) {
                Received r{id, {}, GetCurrentThreadId()};
                for (UINT i = 0; i < params.cArgs; ++i) {
                    // An argument that is not VT_I4 is kept as -999, so a wrong type fails the
                    // later comparison instead of a wrong union member being read.
                    r.rgvarg.push_back(params.rgvarg[i].vt == VT_I4 ? params.rgvarg[i].lVal : -999);
                }
                // The event is copied into the local r first, so the lock covers only the push.
                std::lock_guard lock(mutex_);
                received_.push_back(r);
                return S_OK;
            });
        ASSERT_EQ(Com::Advise(cutlane_.Get(), DIID__IQivCutlaneEvents, sink_.Get(), &cookie_), S_OK);
    }

    // The sink's lambda holds this, and received_ and mutex_ are destroyed before sink_ because
    // they are declared after it. Unadvising here detaches the sink while they still exist.
    // Recording is switched off for tests that turned it on, since the rendering tests rely on it
    // being off.
    void TearDown() override
    {
        Com::Unadvise(cutlane_.Get(), DIID__IQivCutlaneEvents, cookie_);
        recorder_->SetRecording(FALSE);
    }

    // Waits (at most a minute, a hang guard) until the finished or the error event was delivered.
    bool WaitForEnd()
    {
        // The steady clock does not jump when the system time is set, so the limit stays a minute.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                // The lock ends with this block, before the sleep; otherwise the sink could hardly
                // get in to add the awaited event.
                std::lock_guard lock(mutex_);
                // Only the newest event counts. A test that starts a second job must clear
                // received_ first, or the end event of the previous job would end this wait at
                // once.
                if (!received_.empty() && (received_.back().id == DISPID_QivCutlaneOnFinished ||
                                           received_.back().id == DISPID_QivCutlaneOnError)) {
                    break;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The final event sets the status back to idle once it has been delivered.
        return recording_->Flush() == S_OK && [this] {
            // The lock is taken only after Flush has returned. Flush waits for delivery, and
            // delivery needs mutex_ in the sink, so holding it across the call could block both
            // threads. The repeated check tells a real end event from a loop that ran out of time.
            std::lock_guard lock(mutex_);
            return !received_.empty() && (received_.back().id == DISPID_QivCutlaneOnFinished ||
                                          received_.back().id == DISPID_QivCutlaneOnError);
        }();
    }

    LONG Status()
    {
        // Starts at a value that is neither 0 (idle) nor 1 (working), so a failed call cannot pass
        // for either.
        LONG status = -1;
        EXPECT_EQ(cutlane_->get_Status(&status), S_OK);
        return status;
    }

    ComPtr<IQivCutlaneRecorder> recorder_;
    ComPtr<IQivCutlane> cutlane_;
    ComPtr<IQivCutlaneRecording> recording_;
    ComPtr<Com::DispatchSink> sink_;
    // Identifies the connection made in SetUp; Unadvise needs the same value.
    DWORD cookie_ = 0;
    std::mutex mutex_;
    std::vector<Received> received_;
};

TEST_F(QivCutlaneTest, RendersAJobAndReportsFromItsWorker)
{
    using namespace RenderFixtures;
    const std::string out = (Folder() / "cutlane.mp4").string();
    // Removes the result of an earlier run, so the duration and codec checks below can only see a
    // file written by this job.
    std::filesystem::remove(out);
    JobParts parts;
    parts.sources = VideoSource(Clip("a"), 0, 1000);
    const std::u16string job = Platform::Utf8ToUtf16(Job(parts, out, 19));
    const Com::Bstr xml(job);
    ASSERT_EQ(cutlane_->Start(xml.Get()), S_OK);
    // Start returns while the job is still under way; the end is learned from the events.
    EXPECT_EQ(Status(), 1);
    EXPECT_EQ(cutlane_->Start(xml.Get()), E_FAIL); // one job at a time
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Status(), 0);
    EXPECT_EQ(cutlane_->Suspend(), E_FAIL); // nothing runs any more

    DWORD worker = 0;
    recording_->GetWorkerThreadId(&worker);
    // Taken only after WaitForEnd, which locks the same non-recursive mutex itself.
    std::lock_guard lock(mutex_);
    // At least one progress event and the finished event.
    ASSERT_GE(received_.size(), 2u);
    EXPECT_EQ(received_.back().id, DISPID_QivCutlaneOnFinished);
    EXPECT_TRUE(received_.back().rgvarg.empty());
    // Below the smallest percentage, so a first report of 0 passes. The values may repeat but not
    // fall: 0, 40, 40, 100 is accepted, 40, 30 is not.
    LONG last = -1;
    // Stops before the last entry, which is the finished event and has no percentage.
    for (size_t i = 0; i + 1 < received_.size(); ++i) {
        ASSERT_EQ(received_[i].id, DISPID_QivCutlaneOnProgress) << i;
        ASSERT_EQ(received_[i].rgvarg.size(), 1u) << i;
        EXPECT_GE(received_[i].rgvarg[0], last) << i;
        EXPECT_LE(received_[i].rgvarg[0], 100) << i;
        last = received_[i].rgvarg[0];
    }
    for (const Received& r : received_) {
        EXPECT_EQ(r.thread, worker);
    }
    // The source runs from 0 to 1000 ms, so anything from 920 to 1080 ms is accepted.
    EXPECT_NEAR(DurationMs(out), 1000, 80);
    EXPECT_NE(Codecs(out), "");
}

TEST_F(QivCutlaneTest, UnreadableSourceOrJobGivesTheErrorEvent)
{
    using namespace RenderFixtures;
    // The file exists and can be read, but its content is no video, so the failure has to come
    // from opening it as media.
    const std::filesystem::path garbage = Folder() / "cutlane-garbage.mp4";
    {
        std::FILE* f = std::fopen(garbage.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("this is not a video", f);
        std::fclose(f);
    }
    JobParts parts;
    parts.sources = VideoSource(garbage.string(), 0, 1000);
    const std::string out = (Folder() / "cutlane-error.mp4").string();
    // Each case gives the job text handed to Start and the one argument expected in the error
    // event.
    const struct
    {
        const char* name;
        std::string job;
        LONG code;
    } cases[] = {
        {"unreadable source", Job(parts, out, 19), Qiv::RenderEngine::kErrorSource},
        {"not a job document", "<Cutlane/>", Qiv::RenderEngine::kErrorJobDocument},
    };
    for (const auto& c : cases) {
        {
            // Without this the second case would find the error event of the first and stop
            // waiting before its own job had ended.
            std::lock_guard lock(mutex_);
            received_.clear();
        }
        const std::u16string job = Platform::Utf8ToUtf16(c.job);
        // Start accepts even a job that cannot be rendered; the failure arrives later, as an
        // event.
        EXPECT_EQ(cutlane_->Start(Com::Bstr(job).Get()), S_OK) << c.name;
        ASSERT_TRUE(WaitForEnd()) << c.name;
        EXPECT_EQ(Status(), 0) << c.name;
        std::lock_guard lock(mutex_);
        ASSERT_FALSE(received_.empty()) << c.name;
        EXPECT_EQ(received_.back().id, DISPID_QivCutlaneOnError) << c.name;
        // Compares the whole argument list, so an extra or missing argument fails as well as a
        // wrong code.
        EXPECT_EQ(received_.back().rgvarg, std::vector<LONG>{c.code}) << c.name;
    }
    // The first case names this output path, and a failed job must leave no file there.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(QivCutlaneTest, StopEndsARenderingJobWithoutEvents)
{
    using namespace RenderFixtures;
    const std::string out = (Folder() / "cutlane-stopped.mp4").string();
    std::filesystem::remove(out);
    JobParts parts;
    // Two sources of 3000 ms make a job of 6000 ms, to leave work outstanding when the calls below
    // arrive.
    parts.sources = VideoSource(Clip("a"), 0, 3000) + VideoSource(Clip("a"), 0, 3000);
    const std::u16string job = Platform::Utf8ToUtf16(Job(parts, out, 19));
    ASSERT_EQ(cutlane_->Start(Com::Bstr(job).Get()), S_OK);
    EXPECT_EQ(cutlane_->Suspend(), S_OK);
    EXPECT_EQ(cutlane_->Resume(), S_OK);
    EXPECT_EQ(cutlane_->Stop(), S_OK);
    // Read straight after Stop, without waiting: the component must be idle by the time Stop
    // returns.
    EXPECT_EQ(Status(), 0);
    // An event still on its way would be missed by the check below, so delivery is completed
    // first.
    ASSERT_EQ(recording_->Flush(), S_OK);
    {
        std::lock_guard lock(mutex_);
        // Progress events may have arrived before the stop and are allowed; only the two end
        // events are ruled out.
        for (const Received& r : received_) {
            EXPECT_NE(r.id, DISPID_QivCutlaneOnFinished);
            EXPECT_NE(r.id, DISPID_QivCutlaneOnError);
        }
    }
    // Stopping must not leave a partly written file behind.
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Track numbers of a job are those of the editor's files cache: in a file with two programs the
// sound of the second title is the second program's, which counting the file's audio streams
// would not find (the first program's sound is silent here). The file is parsed once, by the
// cache handed over, and a source the cache cannot open ends the job with the error event.
TEST_F(QivCutlaneTest, SourcesAreOpenedThroughTheHandedOverCache)
{
    using namespace RenderFixtures;
    const std::filesystem::path programs = Folder() / "two-programs.ts";
    // The clip is made once and reused when it is already in the folder.
    if (!std::filesystem::exists(programs)) {
        // The four inputs are mapped in order to streams 0 to 3. Streams 0 and 1, a picture with
        // silence, form the first program; streams 2 and 3, a picture with an 880 Hz tone, form
        // the second.
        TestSupport::MakeMedia({"-f",       "lavfi",
                                "-i",       "testsrc=size=160x120:rate=25:duration=2",
                                "-f",       "lavfi",
                                "-i",       "anullsrc=r=44100:cl=stereo",
                                "-f",       "lavfi",
                                "-i",       "testsrc2=size=160x120:rate=25:duration=2",
                                "-f",       "lavfi",
                                "-i",       "sine=frequency=880:duration=2",
                                "-map",     "0:v",
                                "-map",     "1:a",
                                "-map",     "2:v",
                                "-map",     "3:a",
                                "-c:v",     "libx264",
                                "-preset",  "ultrafast",
                                "-c:a",     "aac",
                                "-t",       "2",
                                "-program", "title=one:st=0:st=1",
                                "-program", "title=two:st=2:st=3"},
                               programs.string());
    }
    ASSERT_TRUE(std::filesystem::exists(programs));

    ComPtr<IQivVideoFilesCache> cache;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivVideoFilesCache, nullptr, CLSCTX_ALL, __uuidof(IQivVideoFilesCache),
                               cache.PutVoid()),
              S_OK);
    // Guards parses, which the cache's sink writes and the test reads.
    std::mutex parsesMutex;
    std::vector<LONG> parses; // the item of every progress event at 0 percent
    auto cacheSink =
        Com::DispatchSink::Create(DIID__IQivVideoFilesCacheEvents, [&](DISPID id, const DISPPARAMS& params) {
            // The arguments lie in reverse, so of three the first is rgvarg[2] and the second
            // rgvarg[1]. A call with item 1 at 0 percent has 1 in rgvarg[2] and 0 in rgvarg[1],
            // and adds 1 to parses. The count is checked before any index is used.
            if (id == DISPID_QivVideoFilesCacheOnProgress && params.cArgs == 3 &&
                params.rgvarg[1].lVal == 0) {
                std::lock_guard lock(parsesMutex);
                parses.push_back(params.rgvarg[2].lVal);
            }
            return S_OK;
        });
    DWORD cacheCookie = 0;
    ASSERT_EQ(Com::Advise(cache.Get(), DIID__IQivVideoFilesCacheEvents, cacheSink.Get(), &cacheCookie), S_OK);
    // Set before Start, so that the job finds the cache when it opens its sources.
    ASSERT_EQ(cutlane_->set_VideoFilesCache(cache.Get()), S_OK);

    const std::string out = Output("cutlane-program-two.mp4");
    JobParts parts;
    parts.sources = VideoSource(programs.string(), 0, 1500);
    // Selects the second title. The text VideoTrack="0" is 14 characters long, and only its first
    // occurrence is replaced. If VideoSource stopped writing it, find would return npos and
    // replace would throw.
    parts.sources.replace(parts.sources.find("VideoTrack=\"0\""), 14, "VideoTrack=\"1\"");
    // A still picture, which this cache opens as a file without tracks, is still shown.
    parts.sources += "<ImageSource FilePath=\"" + Escape(Clip("png")) + "\" Duration=\"500\"/>";
    std::u16string job = Platform::Utf8ToUtf16(Job(parts, out, 19));
    ASSERT_EQ(cutlane_->Start(Com::Bstr(job).Get()), S_OK);
    ASSERT_TRUE(WaitForEnd());
    {
        std::lock_guard lock(mutex_);
        ASSERT_EQ(received_.back().id, DISPID_QivCutlaneOnFinished);
    }
    // 1500 ms of video and 500 ms of still picture.
    EXPECT_NEAR(DurationMs(out), 2000, 80);
    // The measured stretch lies inside the 1500 ms of video. Had the first program's silent sound
    // been taken, the level would stay near zero.
    EXPECT_GT(SoundLevel(out, 200, 1200), 0.05); // the second program's tone
    // Compares a late picture of the output with the still itself. Some difference is allowed,
    // since video encoding does not keep the values exactly.
    EXPECT_LT(MeanDifference(Luma(out, 45), Luma(Clip("png"), 0)), 6.0);
    {
        std::lock_guard lock(parsesMutex);
        EXPECT_EQ(parses, (std::vector<LONG>{1, 2})); // each file parsed once, by the cache
    }
    // The editor finds the file parsed already.
    const std::u16string name = Platform::Utf8ToUtf16(programs.string());
    const Com::Bstr fileName(name);
    ComPtr<IUnknown> file;
    ASSERT_EQ(cache->GetFile(fileName.Get(), file.Put()), S_OK);
    // Detach hands the reference to ReleaseFile; file is left empty and does not release it a
    // second time.
    EXPECT_EQ(cache->ReleaseFile(file.Detach()), S_OK);

    // Sound alone (an M4A file): the video track still chooses the title whose sound plays.
    {
        std::lock_guard lock(mutex_);
        received_.clear();
    }
    const std::string sound = Output("cutlane-program-two.m4a");
    // The same sources as before, with VideoTrack="1" still in them; only the output and the last
    // argument of Job differ.
    job = Platform::Utf8ToUtf16(Job(parts, sound, 24));
    ASSERT_EQ(cutlane_->Start(Com::Bstr(job).Get()), S_OK);
    ASSERT_TRUE(WaitForEnd());
    {
        std::lock_guard lock(mutex_);
        ASSERT_EQ(received_.back().id, DISPID_QivCutlaneOnFinished);
    }
    EXPECT_GT(SoundLevel(sound, 200, 1200), 0.05);

    // A source the cache cannot open.
    {
        std::lock_guard lock(mutex_);
        received_.clear();
    }
    // Assigning drops both earlier sources, so the missing file is the only one in this job.
    parts.sources = VideoSource((Folder() / "no-such-clip.mp4").string(), 0, 1000);
    job = Platform::Utf8ToUtf16(Job(parts, Output("cutlane-missing.mp4"), 19));
    ASSERT_EQ(cutlane_->Start(Com::Bstr(job).Get()), S_OK);
    ASSERT_TRUE(WaitForEnd());
    {
        std::lock_guard lock(mutex_);
        EXPECT_EQ(received_.back().id, DISPID_QivCutlaneOnError);
        EXPECT_EQ(received_.back().rgvarg, std::vector<LONG>{Qiv::RenderEngine::kErrorSource});
    }
    {
        std::lock_guard lock(parsesMutex);
        // The count also shows that GetFile and the sound job above caused no new parse of the two
        // files already known.
        EXPECT_EQ(parses.size(), 2u); // a file that is not there is not asked of the cache
    }

    // A named pipe is not handed to the cache, whose parse would wait for a writer where no stop
    // reaches it: the job ends with the error event.
    const std::filesystem::path pipe = Folder() / "cutlane-pipe.mp4";
    // mkfifo fails when the name already exists, so a pipe left by an interrupted run has to go
    // first.
    std::filesystem::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    {
        std::lock_guard lock(mutex_);
        received_.clear();
    }
    parts.sources = VideoSource(pipe.string(), 0, 1000);
    job = Platform::Utf8ToUtf16(Job(parts, Output("cutlane-pipe-out.mp4"), 19));
    ASSERT_EQ(cutlane_->Start(Com::Bstr(job).Get()), S_OK);
    ASSERT_TRUE(WaitForEnd());
    {
        std::lock_guard lock(mutex_);
        // The same code as for a file that is missing.
        EXPECT_EQ(received_.back().rgvarg, std::vector<LONG>{Qiv::RenderEngine::kErrorSource});
    }
    std::filesystem::remove(pipe);
    // The sink refers to parses and parsesMutex, locals of this test, so it is detached before
    // they go out of scope.
    Com::Unadvise(cache.Get(), DIID__IQivVideoFilesCacheEvents, cacheCookie);
}

TEST_F(QivCutlaneTest, RecordsJobsAndRefusesASecondWhileWorking)
{
    // Must come before Start: when rendering, a document like the one below would end in the error
    // event, while in recording mode it is simply kept.
    recorder_->SetRecording(TRUE);
    EXPECT_EQ(cutlane_->Start(Com::Bstr(u"<Cutlane a=\"1\"/>").Get()), S_OK);
    // Nothing is rendered, so the job stays in progress until the test queues an end event or
    // calls Stop.
    EXPECT_EQ(Status(), 1);
    EXPECT_EQ(cutlane_->Start(Com::Bstr(u"<Cutlane a=\"2\"/>").Get()), E_FAIL);

    LONG count = 0;
    recording_->GetJobCount(&count);
    // The refused job is kept as well, so a test can see everything that was handed to Start.
    ASSERT_EQ(count, 2);
    Com::Bstr job;
    ASSERT_EQ(recording_->GetJob(0, job.Out()), S_OK);
    EXPECT_EQ(job.Str(), u"<Cutlane a=\"1\"/>");
    // Indexes count from 0; with two jobs, 2 is the first one out of range.
    EXPECT_EQ(recording_->GetJob(2, job.Out()), E_INVALIDARG);

    EXPECT_EQ(cutlane_->Suspend(), S_OK);
    EXPECT_EQ(cutlane_->Stop(), S_OK);
    EXPECT_EQ(Status(), 0);
    // With the job stopped there is nothing to suspend.
    EXPECT_EQ(cutlane_->Suspend(), E_FAIL);
    Com::Bstr calls;
    recording_->GetCalls(calls.Out());
    // Calls are logged whether they succeed or not: the second Start and the last Suspend both
    // returned E_FAIL. Reading the status leaves no entry.
    EXPECT_EQ(calls.Str(), u"Start;Start;Suspend;Stop;Suspend;");
}

TEST_F(QivCutlaneTest, EventsComeFromTheWorkerInDispatchOrder)
{
    recorder_->SetRecording(TRUE);
    ASSERT_EQ(cutlane_->Start(Com::Bstr(u"<Cutlane/>").Get()), S_OK);

    // The four events carry one, two, one and no arguments, so both the order of events and the
    // order of arguments within one are covered.
    recording_->QueueProgress(42);
    recording_->QueueNotify(1, 2);
    recording_->QueueError(7);
    recording_->QueueFinished();
    // When Flush returns, the queued events have been delivered, so no waiting loop is needed
    // here.
    ASSERT_EQ(recording_->Flush(), S_OK);
    EXPECT_EQ(Status(), 0);

    DWORD worker = 0;
    recording_->GetWorkerThreadId(&worker);
    EXPECT_NE(worker, 0u);
    // A delivery made directly from the Queue calls would run on the test's own thread.
    EXPECT_NE(worker, GetCurrentThreadId());

    std::lock_guard lock(mutex_);
    ASSERT_EQ(received_.size(), 4u);
    // The thread field only completes the entries; the loop below compares with worker directly.
    const Received expected[] = {
        {DISPID_QivCutlaneOnProgress, {42}, worker},
        {DISPID_QivCutlaneOnNotify, {2, 1}, worker}, // b first: DISPPARAMS hold the last argument first
        {DISPID_QivCutlaneOnError, {7}, worker},
        {DISPID_QivCutlaneOnFinished, {}, worker},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(received_[i].id, expected[i].id) << i;
        EXPECT_EQ(received_[i].rgvarg, expected[i].rgvarg) << i;
        EXPECT_EQ(received_[i].thread, worker) << i;
    }
}

TEST_F(QivCutlaneTest, RecorderFindsTheLatestComponentAndKeepsTheCache)
{
    ComPtr<IQivCutlaneRecording> latest;
    ASSERT_EQ(recorder_->GetLatest(latest.Put()), S_OK);
    // Both pointers are of the same interface type, so equality means the component made in SetUp
    // was found.
    EXPECT_EQ(latest.Get(), recording_.Get());

    ComPtr<IUnknown> cache;
    // S_FALSE is a success code, so "no cache set" has to be told apart by its exact value and not
    // by SUCCEEDED.
    EXPECT_EQ(recording_->GetVideoFilesCache(cache.Put()), S_FALSE);
    // The recorder stands in for a cache: no job opens anything through it, only the identity of
    // the stored object is tested.
    EXPECT_EQ(cutlane_->set_VideoFilesCache(recorder_.Get()), S_OK);
    ASSERT_EQ(recording_->GetVideoFilesCache(cache.Put()), S_OK);
    EXPECT_EQ(cache.Get(), static_cast<IUnknown*>(recorder_.Get()));
}

// A sink that holds the last reference and drops it inside OnFinished: the component is destroyed on
// its own worker, which must then leave without touching it.
TEST(QivCutlaneLifetimeTest, SinkDroppingTheLastReferenceInOnFinishedIsSafe)
{
    using namespace std::chrono_literals;
    // This test does not use the fixture, so it initializes COM itself. A repeated call on the
    // same thread with the same mode is harmless.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ComPtr<IQivCutlaneRecorder> recorder;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivCutlaneRecorder, nullptr, CLSCTX_ALL, __uuidof(IQivCutlaneRecorder),
                               recorder.PutVoid()),
              S_OK);
    // The later check is relative to this count, so other components that are still alive do not
    // disturb it.
    LONG before = 0;
    recorder->GetLiveCount(&before);
    recorder->SetRecording(TRUE);

    ComPtr<IQivCutlane> cutlane;
    ASSERT_EQ(
        CoCreateInstance(CLSID_CQivCutlane, nullptr, CLSCTX_ALL, __uuidof(IQivCutlane), cutlane.PutVoid()),
        S_OK);
    ComPtr<IQivCutlaneRecording> recording;
    ASSERT_EQ(cutlane.As(&recording), S_OK);
    DWORD worker = 0;
    // Read while the component can still be asked; the id is needed after it is gone.
    recording->GetWorkerThreadId(&worker);

    std::mutex mutex;
    std::condition_variable changed;
    bool gateOpen = false;
    bool finished = false;
    // A raw pointer with a reference counted by hand, so that the callback decides exactly when
    // the last one goes.
    IQivCutlane* held = cutlane.Get();
    held->AddRef(); // the sink's reference, dropped in OnFinished
    auto sink = Com::DispatchSink::Create(DIID__IQivCutlaneEvents, [&](DISPID id, const DISPPARAMS&) {
        std::unique_lock lock(mutex);
        // Holds the worker inside the progress event. Without this, OnFinished could come while
        // the test still owns references, and Release there would not be the last.
        if (id == DISPID_QivCutlaneOnProgress) {
            // Wait until the test has let go of every other reference.
            changed.wait_for(lock, 60s, [&] { return gateOpen; });
        } else if (id == DISPID_QivCutlaneOnFinished) {
            // Release destroys the component here, on its worker thread; the mutex is left open so
            // that the destruction does not run under the test's lock.
            lock.unlock();
            held->Release();
            lock.lock();
            // Set only after Release has returned, so the waiting test knows the last reference is
            // gone.
            finished = true;
            changed.notify_all();
        }
        return S_OK;
    });
    DWORD cookie = 0;
    ASSERT_EQ(Com::Advise(cutlane.Get(), DIID__IQivCutlaneEvents, sink.Get(), &cookie), S_OK);
    ASSERT_EQ(cutlane->Start(Com::Bstr(u"<Cutlane/>").Get()), S_OK);
    // The order matters: the progress event stops the worker at the gate, and the finished event
    // waits behind it.
    recording->QueueProgress(1);
    recording->QueueFinished();
    recording = nullptr;
    // From here on the reference in held is the last one, and cutlane may no longer be used.
    cutlane = nullptr;
    sink = nullptr; // the connection point keeps it
    {
        std::lock_guard lock(mutex);
        // Changed under the mutex, so the worker cannot miss it between testing the condition and
        // going to sleep.
        gateOpen = true;
    }
    changed.notify_all();

    {
        std::unique_lock lock(mutex);
        // The condition is tested before waiting, so a notification that came earlier is not lost.
        ASSERT_TRUE(changed.wait_for(lock, 60s, [&] { return finished; }));
    }
    // The component unregisters itself when destroyed; then its worker thread must end cleanly.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Starts at a value other than before, so the loop asks for the count at least once.
    LONG live = before + 1;
    while (live != before && std::chrono::steady_clock::now() < deadline) {
        recorder->GetLiveCount(&live);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(live, before);
    // Linux lists each thread of the process as a directory here, which disappears when the thread
    // has ended. Both waits share one deadline.
    const std::filesystem::path task = "/proc/self/task/" + std::to_string(worker);
    while (std::filesystem::exists(task) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A destroyed component is not enough: a worker still hanging after it would show here.
    EXPECT_FALSE(std::filesystem::exists(task));
    recorder->SetRecording(FALSE);
}

} // namespace
