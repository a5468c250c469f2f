// The multi-part recut driver against the recording recut component: how the parts are cut and
// named, the overall percentage, chapters, stopping, and that every event reaches the receivers
// on the user-interface thread.

#include "cutlane/RecutterEx.h"

#include "timeline/model/Chapter.h"
#include "timeline/model/ChapterList.h"
#include "timeline/model/Init.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/Recutter.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include "suite/QivCutlane/QivCutlane.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinKernel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace TimeLineEditing;
using TestSupport::PumpUntil;

namespace {

struct FileDone
{
    std::u16string path;
    double begin;
    double duration;
};

class DriverReceiver : public IRecutterExEventsReceiver
{
public:
    void OnProgress(RecutterEx*, int percent) override
    {
        Note();
        progress.push_back(percent);
    }
    void OnReserved(RecutterEx*, int, int) override { Note(); }
    void OnError(RecutterEx*, int code) override
    {
        Note();
        errors.push_back(code);
    }
    void OnAllDone(RecutterEx*) override
    {
        Note();
        ++allDone;
    }
    void OnFileDone(RecutterEx*, const UnicodeString& path, double begin, double duration) override
    {
        Note();
        files.push_back({path.Std(), begin, duration});
    }

    std::vector<int> progress;
    std::vector<int> errors;
    std::vector<FileDone> files;
    int allDone = 0;
    bool offThread = false;

private:
    void Note()
    {
        if (GetCurrentThreadId() != uiThread) {
            offThread = true;
        }
    }
    DWORD uiThread = GetCurrentThreadId();
};

// A clip of the named file, length milliseconds long, appended to the main source line; no file
// is opened.
void AddClip(TimeLine& timeline, const std::u16string& file, double length)
{
    SourceLine* line = timeline.GetSourceLine();
    const double begin = line->GetLast() ? line->GetLast()->GetEnd() : 0.0;
    auto* clip = new SourceLineObject(VideoSource::FromValues(file.c_str(), 0, length), true);
    clip->Shift(begin, true);
    ASSERT_TRUE(line->AddObject(clip));
}

class RecutterExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)Application;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        init_ = std::make_unique<Init>();
        ASSERT_EQ(CoCreateInstance(CLSID_CQivCutlaneRecorder, nullptr, CLSCTX_ALL,
                                   __uuidof(IQivCutlaneRecorder), recorder_.PutVoid()),
                  S_OK);
        recorder_->SetRecording(TRUE);
        driver_ = std::make_unique<RecutterEx>();
        driver_->GetEventsDispatcher()->AddReceiver(&receiver_);
        out_ = scratch_.Path().string() + "/Out/";
    }
    void TearDown() override
    {
        driver_.reset();
        recorder_->SetRecording(FALSE);
        recorder_ = nullptr;
        init_.reset();
        CoUninitialize();
    }

    // The component of the part that runs now.
    Com::ComPtr<IQivCutlaneRecording> Component()
    {
        Com::ComPtr<IQivCutlaneRecording> component;
        recorder_->GetLatest(component.Put());
        return component;
    }
    // Lets the running part's component finish and waits until the driver has handled it.
    void FinishPart()
    {
        const size_t before = receiver_.files.size();
        Com::ComPtr<IQivCutlaneRecording> component = Component();
        ASSERT_TRUE(component);
        component->QueueFinished();
        component->Flush();
        ASSERT_TRUE(PumpUntil([&] { return receiver_.files.size() > before; }, 10000));
    }
    // Runs the whole sequence and gives every part's destination.
    std::vector<std::u16string> RunAll()
    {
        std::vector<std::u16string> paths;
        for (int guard = 0; receiver_.allDone == 0 && guard < 20; ++guard) {
            FinishPart();
        }
        for (const FileDone& f : receiver_.files) {
            paths.push_back(f.path);
        }
        return paths;
    }
    std::u16string Out(const std::string& name) const { return Platform::Utf8ToUtf16(out_ + name); }

    std::unique_ptr<Init> init_;
    Com::ComPtr<IQivCutlaneRecorder> recorder_;
    std::unique_ptr<RecutterEx> driver_;
    DriverReceiver receiver_;
    TestSupport::ScratchFolder scratch_{"recutex"};
    std::string out_;
};

TEST_F(RecutterExTest, PartsAreNamedAfterTheOutputPathOrTheirSources)
{
    struct Case
    {
        const char* what;
        int fileType;
        bool eachClip;
        bool keepNames;
        std::string output; // inside the output folder
        std::vector<std::u16string> sources;
        std::vector<std::string> expected; // inside the output folder
    } cases[] = {
        {"whole timeline", 1, false, false, "Movie.avi", {u"/v/a.mts", u"/v/b.mts"}, {"Movie.avi"}},
        {"whole timeline on Blu-ray",
         27,
         false,
         false,
         "Movie",
         {u"/v/a.mts", u"/v/b.mts"},
         {"Movie/Disc1/"}},
        {"each clip on DVD",
         11,
         true,
         false,
         "Movie",
         {u"/v/a.mts", u"/v/b.mts", u"/v/c.mts"},
         {"Movie/Disc1/", "Movie/Disc2/", "Movie/Disc3/"}},
        {"each clip numbered",
         20,
         true,
         false,
         "Movie.mp4",
         {u"/v/a.mts", u"/v/b.mts", u"/v/c.mts"},
         {"Movie_1.mp4", "Movie_2.mp4", "Movie_3.mp4"}},
        {"one clip numbered", 20, true, false, "Movie.mp4", {u"/v/a.mts"}, {"Movie_1.mp4"}},
        {"keep names, one clip", 1, true, true, "x.avi", {u"/Video/trip.mts"}, {"trip.avi"}},
        {"keep names, a run of one source",
         20,
         true,
         true,
         "Movie.mp4",
         {u"/v/a.mts", u"/v/a.mts", u"/v/b.mts"},
         {"a_1.mp4", "a_2.mp4", "b.mp4"}},
        {"keep names, one source in two places",
         20,
         true,
         true,
         "Movie.mp4",
         {u"/v/a.mts", u"/v/b.mts", u"/v/a.mts"},
         {"a.mp4", "b.mp4", "a_1.mp4"}},
        {"keep names, same-named sources of two folders",
         20,
         true,
         true,
         "Movie.mp4",
         {u"/v1/clip.mts", u"/v2/clip.mts"},
         {"clip.mp4", "clip_1.mp4"}},
        {"keep names is not read for the whole timeline",
         1,
         false,
         true,
         "Movie.avi",
         {u"/v/a.mts"},
         {"Movie.avi"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        receiver_ = DriverReceiver();
        TimeLine timeline;
        for (const std::u16string& source : c.sources) {
            AddClip(timeline, source, 10000);
        }
        driver_->FileType = c.fileType;
        driver_->EachClip = c.eachClip;
        driver_->KeepNames = c.keepNames;
        driver_->OutputPath = Out(c.output).c_str();
        ASSERT_TRUE(driver_->Start(&timeline));
        std::vector<std::u16string> expected;
        for (const std::string& name : c.expected) {
            expected.push_back(Out(name));
        }
        EXPECT_EQ(RunAll(), expected);
        EXPECT_EQ(receiver_.allDone, 1);
        EXPECT_EQ(driver_->GetOutputFiles()->Count(), static_cast<int>(expected.size()));
        for (size_t i = 0; i < receiver_.files.size(); ++i) {
            EXPECT_EQ(receiver_.files[i].begin, c.eachClip ? 10000.0 * static_cast<double>(i) : -1.0);
            EXPECT_EQ(receiver_.files[i].duration, c.eachClip ? 10000.0 : 10000.0 * c.sources.size());
        }
    }
    EXPECT_FALSE(receiver_.offThread);
}

TEST_F(RecutterExTest, AnOutputNeverNamesAnInputFile)
{
    // The dialog's name equal to the only source, and a kept name landing on its own source.
    const std::u16string source = Out("trip.mts");
    TimeLine whole;
    AddClip(whole, source, 5000);
    driver_->FileType = 26;
    driver_->OutputPath = source.c_str();
    ASSERT_TRUE(driver_->Start(&whole));
    EXPECT_EQ(RunAll(), std::vector<std::u16string>{Out("trip_1.mts")});

    receiver_ = DriverReceiver();
    TimeLine each;
    AddClip(each, source, 5000);
    driver_->EachClip = true;
    driver_->KeepNames = true;
    driver_->OutputPath = Out("Movie.mts").c_str();
    ASSERT_TRUE(driver_->Start(&each));
    EXPECT_EQ(RunAll(), std::vector<std::u16string>{Out("trip_1.mts")});
}

TEST_F(RecutterExTest, OverallPercentFollowsThePartsDurations)
{
    struct Case
    {
        double part;
        int percent;
        double done;
        double total;
        int expected;
    } cases[] = {
        {50000, 50, 50000, 100000, 75},  // half of the second half
        {90000, 33, 0, 90000, 33},       // a single part; fractions are dropped
        {10000, 50, 0, 30000, 16},       // 16.67
        {60000, 90, 50000, 100000, 100}, // parts longer than the total are held at 100
        {60000, 50, 0, 0, -1},           // nothing to report without a total
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecutterEx::OverallPercent(c.part, c.percent, c.done, c.total), c.expected)
            << c.part << " " << c.percent << " " << c.done << " " << c.total;
    }

    // Live: three clips of 10 s, one file each; the second part at 50 % is half way.
    TimeLine timeline;
    for (int i = 0; i < 3; ++i) {
        AddClip(timeline, u"/v/a.mts", 10000);
    }
    driver_->EachClip = true;
    driver_->FileType = 20;
    driver_->OutputPath = Out("Movie.mp4").c_str();
    ASSERT_TRUE(driver_->Start(&timeline));
    FinishPart();
    Com::ComPtr<IQivCutlaneRecording> second = Component();
    second->QueueProgress(50);
    second->Flush();
    ASSERT_TRUE(PumpUntil([&] { return !receiver_.progress.empty(); }, 10000));
    EXPECT_EQ(receiver_.progress, std::vector<int>{50});
    EXPECT_FALSE(receiver_.offThread);
}

TEST_F(RecutterExTest, MarkersBecomeTheJobsChapters)
{
    TimeLine timeline;
    AddClip(timeline, u"/v/a.mts", 90000);
    timeline.GetMarkers()->Add()->SetTime(10000);
    timeline.GetMarkers()->Add()->SetTime(70000);
    driver_->FileType = 1;
    driver_->OutputPath = Out("Movie.avi").c_str();
    ASSERT_TRUE(driver_->Start(&timeline));
    ChapterList* chapters = driver_->GetCurrentJob()->GetChapters();
    ASSERT_EQ(chapters->GetCount(), 2);
    EXPECT_EQ(chapters->GetAt(0)->GetTime(), 10000.0);
    EXPECT_EQ(chapters->GetAt(1)->GetTime(), 70000.0);
}

TEST_F(RecutterExTest, StopInTheSecondOfThreePartsStartsNoThird)
{
    TimeLine timeline;
    for (const char16_t* source : {u"/v/a.mts", u"/v/b.mts", u"/v/c.mts"}) {
        AddClip(timeline, source, 10000);
    }
    driver_->EachClip = true;
    driver_->FileType = 20;
    driver_->OutputPath = Out("Movie.mp4").c_str();
    ASSERT_TRUE(driver_->Start(&timeline));
    FinishPart();
    Com::ComPtr<IQivCutlaneRecording> second = Component();
    EXPECT_TRUE(driver_->IsRunning());
    EXPECT_TRUE(driver_->Stop());
    // The component reports nothing after a stop; the sequence still ends, once.
    ASSERT_TRUE(PumpUntil([&] { return receiver_.allDone == 1; }, 10000));
    EXPECT_EQ(receiver_.files.size(), 1u) << "the stopped part's output is not complete";
    // A finish that a component might still send is stale by now.
    second->QueueFinished();
    second->Flush();
    Application->ProcessMessages(); // Flush returned: the posted message is queued
    EXPECT_EQ(receiver_.allDone, 1);
    EXPECT_EQ(driver_->GetOutputFiles()->Count(), 2);
    Com::Bstr calls;
    second->GetCalls(calls.Out());
    EXPECT_EQ(calls.Str(), u"Start;Stop;");
    LONG live = 0;
    recorder_->GetLiveCount(&live);
    EXPECT_LE(live, 2) << "no job for a third part";
}

TEST_F(RecutterExTest, ErrorsArePassedOnAndAnEmptyTimelineStartsNothing)
{
    TimeLine empty;
    driver_->OutputPath = Out("Movie.avi").c_str();
    EXPECT_FALSE(driver_->Start(&empty));
    EXPECT_EQ(driver_->GetCurrentJob(), nullptr);
    EXPECT_FALSE(driver_->IsRunning());
    EXPECT_FALSE(driver_->Pause());
    EXPECT_FALSE(driver_->Stop());

    TimeLine timeline;
    AddClip(timeline, u"/v/a.mts", 10000);
    ASSERT_TRUE(driver_->Start(&timeline));
    EXPECT_TRUE(driver_->Pause());
    EXPECT_TRUE(driver_->IsPaused());
    EXPECT_TRUE(driver_->Resume());
    EXPECT_FALSE(driver_->IsPaused());
    Com::ComPtr<IQivCutlaneRecording> component = Component();
    component->QueueError(4);
    component->Flush();
    ASSERT_TRUE(PumpUntil([&] { return !receiver_.errors.empty(); }, 10000));
    EXPECT_EQ(receiver_.errors, std::vector<int>{4});
    EXPECT_EQ(receiver_.allDone, 0) << "the driver itself does not end on an error";
    EXPECT_FALSE(receiver_.offThread);
}

} // namespace
