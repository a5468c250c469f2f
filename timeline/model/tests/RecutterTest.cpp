// The recut job against the recording recut component: the job's state and commands, its
// events (delivered on the component's worker thread), and the job document it hands over.

#include "timeline/model/Recutter.h"

#include "timeline/model/ChapterList.h"
#include "timeline/model/Init.h"
#include "timeline/model/RecutterEvents.h"
#include "timeline/model/TimeLine.h"

#include "suite/QivCutlane/QivCutlane.h"

#include "foundation/xml/XMLWrapper.h"
#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComCheck.h"
#include "platform/win/WinKernel.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace TimeLineEditing;

namespace {

// Logs every event with the thread it came on.
class JobReceiver : public IRecutterEventsReceiver
{
public:
    // One record fits all four callbacks: what tells them apart, and a and b carry their integer
    // arguments, 0 where a callback has fewer. The thread is taken inside the callback, so it is
    // the delivering thread and not the one that reads the log.
    struct Event
    {
        std::string what;
        Recutter* job;
        int a;
        int b;
        DWORD thread;
    };

    void OnProgress(Recutter* job, int percent) override
    {
        Add({"progress", job, percent, 0, GetCurrentThreadId()});
    }
    void OnNotify(Recutter* job, int a, int b) override { Add({"notify", job, a, b, GetCurrentThreadId()}); }
    void OnError(Recutter* job, int code) override { Add({"error", job, code, 0, GetCurrentThreadId()}); }
    void OnFinished(Recutter* job) override { Add({"finished", job, 0, 0, GetCurrentThreadId()}); }

    // Swaps the log for an empty one under the lock, so each call returns just the events since
    // the last call and the caller reads them without holding the lock. Tests call Flush on the
    // component first, as they count on queued events being logged by then.
    std::vector<Event> Take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }

private:
    void Add(Event e)
    {
        // Events are added on the component's worker thread while the test thread may be in Take.
        std::lock_guard lock(mutex_);
        events_.push_back(e);
    }
    std::mutex mutex_;
    std::vector<Event> events_;
};

class RecutterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        init_ = std::make_unique<Init>();
        ASSERT_EQ(CoCreateInstance(CLSID_CQivCutlaneRecorder, nullptr, CLSCTX_ALL,
                                   __uuidof(IQivCutlaneRecorder), recorder_.PutVoid()),
                  S_OK);
        // Recording goes on before the job is built and GetLatest is asked afterwards, so
        // component_ is the one this job works with.
        recorder_->SetRecording(TRUE);
        job_ = std::make_unique<Recutter>(&timeline_);
        ASSERT_EQ(recorder_->GetLatest(component_.Put()), S_OK);
        job_->GetEventsDispatcher()->AddReceiver(&receiver_);
        // get_Status failures are reported by the checked call; none is expected here.
        previous_ =
            Com::SetCheckReporter([](const std::u16string&) { ADD_FAILURE() << "COM check reported"; });
    }

    void TearDown() override
    {
        // The old reporter goes back first, so a check reported while the job is torn down no
        // longer fails the test.
        Com::SetCheckReporter(previous_);
        // The job may be gone already: AnEventAfterTheJobWentNeverReachesIt removes its receiver
        // and destroys the job itself.
        if (job_) {
            job_->GetEventsDispatcher()->RemoveReceiver(&receiver_);
        }
        job_.reset();
        component_ = nullptr;
        recorder_->SetRecording(FALSE);
        init_.reset();
    }

    // The accepted commands in order, each closed by a semicolon, such as "Start;Suspend;". A
    // command the job refuses by itself does not show up here.
    std::u16string Calls()
    {
        Com::Bstr calls;
        component_->GetCalls(calls.Out());
        return calls.Str();
    }
    LONG JobCount()
    {
        LONG count = 0;
        component_->GetJobCount(&count);
        return count;
    }

    std::unique_ptr<Init> init_;
    // The job holds this by address, so it has to outlive job_. Members are destroyed in reverse
    // order, so it stays declared above it.
    TimeLine timeline_;
    Com::ComPtr<IQivCutlaneRecorder> recorder_;
    Com::ComPtr<IQivCutlaneRecording> component_;
    std::unique_ptr<Recutter> job_;
    JobReceiver receiver_;
    Com::CheckReporter previous_;
};

TEST_F(RecutterTest, StartHandsTheJobDocumentAndTheFilesCacheOver)
{
    job_->SetDestination(u"/tmp/out.mp4");
    job_->SetFileType(3);
    job_->SetSuppressReencoding(true);
    // Without a chapter there would be no Chapter element for the path lookup below to find.
    job_->GetChapters()->Add()->SetTime(500);
    EXPECT_FALSE(job_->IsRunning());
    ASSERT_EQ(job_->Start(), S_OK);
    EXPECT_TRUE(job_->IsRunning());
    ASSERT_EQ(JobCount(), 1);

    // Start has handed the document over by the time it returns, so the text can be read without a
    // Flush.
    Com::Bstr text;
    component_->GetJob(0, text.Out());
    XML::XMLDocumentWrapper document;
    ASSERT_TRUE(document.LoadXML(text.Str().c_str()));
    XML::XMLNodeWrapper root = document.GetRootNode();
    Com::Bstr value;
    ASSERT_TRUE(root.GetName(value.Out()));
    EXPECT_EQ(value.Str(), u"Cutlane");
    root.GetAttributeValue(u"SuppressReencoding", value.Out(), u"");
    EXPECT_EQ(value.Str(), u"1");
    XML::XMLNodeWrapper destination = root.GetNode(u"Destination");
    destination.GetAttributeValue(u"FilePath", value.Out(), u"");
    EXPECT_EQ(value.Str(), u"/tmp/out.mp4");
    EXPECT_TRUE(root.GetNode(u"Destination/AdditionalParam/WMVParam/Chapters/Chapter").IsValid());

    Com::ComPtr<IUnknown> cache;
    EXPECT_EQ(component_->GetVideoFilesCache(cache.Put()), S_OK);
    EXPECT_TRUE(cache);
}

TEST_F(RecutterTest, StartIsRefusedWhileTheComponentWorks)
{
    ASSERT_EQ(job_->Start(), S_OK);
    EXPECT_EQ(job_->Start(), E_FAIL);
    // Refused before any document was built or handed over.
    EXPECT_EQ(JobCount(), 1);
    // One Start in the log, though two were made: the job refused the second without asking the
    // component.
    EXPECT_EQ(Calls(), u"Start;");
}

TEST_F(RecutterTest, ProgressIsClampedAt100AndErrorAndFinishResetIt)
{
    ASSERT_EQ(job_->Start(), S_OK);
    DWORD worker = 0;
    component_->GetWorkerThreadId(&worker);
    // The thread checks below would prove nothing if events came on the test's own thread.
    ASSERT_NE(worker, GetCurrentThreadId());

    struct Case
    {
        const char* what;
        LONG value;
        double progress;
        int reported;
    };
    // Only the upper end is limited: 250 becomes 100 in both GetProgress and the event, while -5
    // passes through unchanged.
    const Case cases[] = {{"progress", 40, 40, 40}, {"progress", 250, 100, 100}, {"progress", -5, -5, -5}};
    for (const Case& c : cases) {
        component_->QueueProgress(c.value);
        component_->Flush();
        EXPECT_EQ(job_->GetProgress(), c.progress) << c.value;
        auto events = receiver_.Take();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].a, c.reported);
        EXPECT_EQ(events[0].job, job_.get());
        EXPECT_EQ(events[0].thread, worker);
    }

    // The 70 gives the error something to reset. It is also logged, so the error is events[1].
    component_->QueueProgress(70);
    component_->QueueError(-17);
    component_->Flush();
    EXPECT_EQ(job_->GetProgress(), 0.0);
    EXPECT_FALSE(job_->IsRunning());
    auto events = receiver_.Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].what, "error");
    EXPECT_EQ(events[1].a, -17);
    EXPECT_EQ(events[1].thread, worker);

    // A new start resets the progress; finishing resets it too.
    ASSERT_EQ(job_->Start(), S_OK);
    // With 55 reported before the end, the 0 read below can only come from finishing.
    component_->QueueProgress(55);
    component_->QueueFinished();
    component_->Flush();
    EXPECT_EQ(job_->GetProgress(), 0.0);
    events = receiver_.Take();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].what, "finished");
    EXPECT_EQ(events[1].thread, worker);
}

TEST_F(RecutterTest, NoticeArgumentsKeepTheirOrder)
{
    ASSERT_EQ(job_->Start(), S_OK);
    // Two different values, so swapped arguments would show.
    component_->QueueNotify(3, 8);
    component_->Flush();
    auto events = receiver_.Take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].what, "notify");
    EXPECT_EQ(events[0].a, 3);
    EXPECT_EQ(events[0].b, 8);
}

TEST_F(RecutterTest, SuspendOnlyWhileWorkingResumeAndStopClearTheFlag)
{
    EXPECT_EQ(job_->Suspend(), E_FAIL);
    EXPECT_FALSE(job_->IsSuspended());
    EXPECT_EQ(job_->Resume(), S_OK); // passed on also when idle
    ASSERT_EQ(job_->Start(), S_OK);
    EXPECT_EQ(job_->Suspend(), S_OK);
    EXPECT_TRUE(job_->IsSuspended());
    EXPECT_EQ(job_->Resume(), S_OK);
    EXPECT_FALSE(job_->IsSuspended());
    // Suspended a second time so that the flag is set when Stop has to clear it.
    EXPECT_EQ(job_->Suspend(), S_OK);
    EXPECT_EQ(job_->Stop(), S_OK);
    EXPECT_FALSE(job_->IsSuspended());
    EXPECT_FALSE(job_->IsRunning());
    // The log opens with Resume: the idle Suspend never got to the component, the idle Resume did.
    EXPECT_EQ(Calls(), u"Resume;Start;Suspend;Resume;Suspend;Stop;");
}

TEST_F(RecutterTest, FormatAndDestinationAreHeldAndHandedOut)
{
    // Any COM object will do as a format here, as the job only has to keep it and hand it back.
    IUnknown* format = recorder_.Get();
    job_->SetFormat(format);
    job_->SetFormat(format); // the same object again keeps one reference
    IUnknown* out = nullptr;
    ASSERT_TRUE(job_->GetFormat(&out));
    EXPECT_EQ(out, format);
    // GetFormat hands out a reference of its own, which the caller must release.
    out->Release();
    job_->SetFormat(nullptr);
    EXPECT_FALSE(job_->GetFormat(&out));
    EXPECT_FALSE(job_->GetFormat(nullptr));

    job_->SetDestination(u"/media/part 1.mkv");
    // The out parameter already holds a string, which the getter has to replace with the path.
    BSTR path = Com::Bstr(u"old").Detach();
    job_->GetDestination(&path);
    EXPECT_EQ(Com::TakeBstr(path), u"/media/part 1.mkv");
    // Neither value was set on this job, so these are its defaults.
    EXPECT_EQ(job_->GetThreadPriority(), 0);
    EXPECT_EQ(job_->GetMaxFileSize(), -1.0);
}

TEST_F(RecutterTest, AnEventAfterTheJobWentNeverReachesIt)
{
    ASSERT_EQ(job_->Start(), S_OK);
    // Keep the sink the component would call, as a late delivery on the worker thread could.
    Com::ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(component_.As(&container), S_OK);
    Com::ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(DIID__IQivCutlaneEvents, point.Put()), S_OK);
    Com::ComPtr<IEnumConnections> connections;
    ASSERT_EQ(point->EnumConnections(connections.Put()), S_OK);
    CONNECTDATA data{};
    ULONG fetched = 0;
    ASSERT_EQ(connections->Next(1, &data, &fetched), S_OK);
    // Next returns the sink with a reference the caller owns. Adopt takes that one over without
    // adding another, and it keeps the sink alive after the job is destroyed.
    Com::ComPtr<IUnknown> sink = Com::ComPtr<IUnknown>::Adopt(data.pUnk);
    Com::ComPtr<IDispatch> dispatch;
    ASSERT_EQ(sink.As(&dispatch), S_OK);

    // With the receiver taken off, the empty log alone would say little. It is the E_NOTIMPL from
    // Invoke that shows the sink has let go of the job.
    job_->GetEventsDispatcher()->RemoveReceiver(&receiver_);
    job_.reset();
    Com::DispatchArguments args(50);
    EXPECT_EQ(dispatch->Invoke(DISPID_QivCutlaneOnProgress, GUID_NULL, 0, DISPATCH_METHOD, args.Params(),
                               nullptr, nullptr, nullptr),
              E_NOTIMPL);
    EXPECT_TRUE(receiver_.Take().empty());
}

TEST(RecutterWithoutComponentTest, CommandsFailAndNothingRuns)
{
    // Declared first and so destroyed last, after the job and the timeline.
    Init init;
    TimeLine timeline;
    Recutter job(&timeline, CLSID_CQivCutlaneRecorder); // a class that is no recut component
    EXPECT_FALSE(job.IsRunning());
    EXPECT_EQ(job.Start(), E_FAIL);
    EXPECT_EQ(job.Stop(), E_FAIL);
    EXPECT_EQ(job.Suspend(), E_FAIL);
    EXPECT_EQ(job.Resume(), E_FAIL);
    EXPECT_EQ(job.GetTimeLine(), &timeline);
}

} // namespace
