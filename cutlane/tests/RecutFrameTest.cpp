// The recut progress frame over the recording recut component: the free-space pause and its
// question, error messages, the stop question, the completion offer with the disc burner's
// arguments, and the per-part menu build through a stand-in menu editor. The frame's message
// boxes and free-space query are answered by the test as a user and a drive would.

#include "cutlane/TRecutFrame.h"

#include "timeline/model/Init.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include "suite/QivCutlane/QivCutlane.h"

#include "foundation/QivRegistry.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace TimeLineEditing;
using TestSupport::PumpUntil;

namespace {

// Plays both the user and the recut component around one TRecutFrame. The fixture switches the
// recorder to recording, lays three clips on a timeline and replaces the frame's message boxes,
// free-space query and the shell launcher with lambdas that give scripted answers and note what
// they were passed. A test starts a recut, fetches the latest recording, queues progress, error or
// finish events on it, flushes them and pumps messages until the frame has reacted. Answers have
// to be scripted before the event that asks for them, and a recut has to be started before its
// recording is fetched.
constexpr int kYes = 6;
constexpr int kNo = 7;

struct Shown
{
    std::u16string text;
    // The kind as the frame passed it: the tests expect 0 with the disk space warning, 1 with an
    // error and 3 with the stop question.
    int kind;
};

// A menu editor that ends every build from the message loop, after one progress report.
class FakeMenuEditor : public IRecutMenuEditor
{
public:
    FakeMenuEditor()
    {
        window_ = AllocateHWnd([this](TMessage& m) {
            // A build message that arrives after RemoveReceiver finds no receiver and is dropped.
            if (m.Msg == WM_USER + 1 && receiver_) {
                // The local copy keeps the pointer usable for all three calls, even if the frame
                // removes its receiver during one of them and receiver_ becomes null.
                IRecutMenuEditorEventsReceiver* r = receiver_;
                r->OnBuildStarted();
                r->OnBuildProgress(40);
                // Read between progress and finish, the only moment the build's text is sure to
                // stand in the gauge; the frame turns the text off again afterwards.
                gaugeTexts.push_back(gauge ? gauge->ShownText().Std() : u"");
                r->OnBuildFinished();
            }
        });
    }
    ~FakeMenuEditor() { DeallocateHWnd(window_); }

    bool AddReceiver(IRecutMenuEditorEventsReceiver* receiver) override
    {
        log.push_back("add");
        receiver_ = receiver;
        return true;
    }
    void RemoveReceiver(IRecutMenuEditorEventsReceiver*) override
    {
        log.push_back("remove");
        receiver_ = nullptr;
    }
    void SetSourceRange(double begin, double duration, int flags) override
    {
        // The casts cut the doubles to whole numbers, so that the log compares as plain text such
        // as "range 10000 10000 0".
        log.push_back("range " + std::to_string(static_cast<int>(begin)) + " " +
                      std::to_string(static_cast<int>(duration)) + " " + std::to_string(flags));
    }
    bool BuildMenu(const UnicodeString& path) override
    {
        // Only the file name is logged, as the scratch folder's path is of no interest; the job
        // count tells how many parts had started when the build was asked for.
        log.push_back("build " +
                      Platform::Utf16ToUtf8(std::filesystem::path(path.Std()).filename().u16string()) +
                      " jobs " + std::to_string(jobsAtBuild ? jobsAtBuild() : 0));
        // Posted, not sent: BuildMenu returns true first, and the receiver hears of start,
        // progress and finish later, from the message loop.
        PostMessage(window_, WM_USER + 1, 0, 0);
        return true;
    }
    void ClearBluRayFolder(const UnicodeString& path) override
    {
        log.push_back("finish " +
                      Platform::Utf16ToUtf8(std::filesystem::path(path.Std()).filename().u16string()));
    }

    std::vector<std::string> log;
    std::vector<std::u16string> gaugeTexts;
    // Optional: while it is unset the log shows 0 jobs.
    std::function<int()> jobsAtBuild;
    TspSkinGauge* gauge = nullptr;

private:
    HWND window_ = nullptr;
    IRecutMenuEditorEventsReceiver* receiver_ = nullptr;
};

class RecutFrameTest : public ::testing::Test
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
        // Has to be on before a test starts a recut, because the helpers below work on the
        // recording the recorder hands out.
        recorder_->SetRecording(TRUE);
        for (int i = 0; i < 3; ++i) {
            SourceLine* line = timeline_.GetSourceLine();
            auto* clip = new SourceLineObject(VideoSource::FromValues(u"/v/clip.mts", 0, 10000), true);
            // The clips begin at 0, 10000 and 20000; the menu test expects exactly these numbers
            // as its source ranges.
            clip->Shift(10000.0 * i, true);
            ASSERT_TRUE(line->AddObject(clip));
        }
        frame_ = std::make_unique<TRecutFrame>(nullptr);
        frame_->MessageBox = [this](const UnicodeString& text, int kind, MsgDlgStdButtons) {
            shown_.push_back({text.Std(), kind});
            if (answers_.empty()) {
                // With no answer scripted the box returns 1, which is neither kYes nor kNo; this
                // serves messages that only need to be acknowledged.
                return 1;
            }
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
        };
        frame_->ExtendedMessageBox = [this](const UnicodeString& text, int, tagTQivMsgDlgParams* params) {
            offers_.push_back(text.Std());
            // Stays 0 when the frame passes no captions, so a test can tell an offer with buttons
            // of its own from a plain one.
            offerButtons_ = params && params->ButtonCaptions ? params->ButtonCaptions->Count() : 0;
            return offerAnswer_;
        };
        frame_->FreeSpace = [this](const UnicodeString&, uint64_t& bytes) {
            // An empty list stands for a query that fails, and bytes is left untouched.
            if (freeSpace_.empty()) {
                return false;
            }
            bytes = freeSpace_.front();
            // The last value is kept and answers every later query: with {40 MiB, 40 MiB, 1 GiB}
            // the third query and those after it get 1 GiB.
            if (freeSpace_.size() > 1) {
                freeSpace_.pop_front();
            }
            return true;
        };
        frame_->OnStarted = [this](TObject*) { events_.push_back("started"); };
        frame_->OnFinished = [this](TObject*) { events_.push_back("finished"); };
        frame_->OnFailed = [this](TObject*) { events_.push_back("failed"); };
        frame_->OnMenuBuildStarted = [this](TObject*) { events_.push_back("menu started"); };
        frame_->OnMenuBuildFinished = [this](TObject*) { events_.push_back("menu finished"); };
        previousLauncher_ = Platform::SetShellLauncher(
            [this](const std::vector<std::u16string>& argv, const std::u16string& directory) {
                // The command is noted and reported as started, but no process runs.
                launched_.push_back(argv);
                launchFolder_ = directory;
                return true;
            });
    }
    void TearDown() override
    {
        // The launcher is put back first because the lambda holds this fixture. The frame goes
        // next, before the recorder and the timeline it worked with are let go.
        Platform::SetShellLauncher(previousLauncher_);
        frame_.reset();
        recorder_->SetRecording(FALSE);
        recorder_ = nullptr;
        timeline_.Clear();
        init_.reset();
        CoUninitialize();
    }

    void StartRecut(bool eachClip, bool discMenu = false)
    {
        RecutterSettings settings;
        settings.FileType = 20;
        settings.EachClip = eachClip;
        settings.DiscMenu = discMenu;
        settings.OutputPath = UnicodeString(scratch_.File("Out/Movie.mp4").c_str());
        frame_->Start(settings, &timeline_);
        // Fails at once if the start did not take, before a helper waits for events of a recut
        // that is not running.
        ASSERT_EQ(frame_->CloseState(), TRecutFrame::csRunning);
    }
    Com::ComPtr<IQivCutlaneRecording> Component()
    {
        Com::ComPtr<IQivCutlaneRecording> component;
        // Fetched anew at each call, so that after a further start the helpers reach the latest
        // recording and not an earlier one.
        recorder_->GetLatest(component.Put());
        return component;
    }
    // Delivers one progress event of the running part and waits for the frame to show it.
    void Progress(int percent)
    {
        Com::ComPtr<IQivCutlaneRecording> component = Component();
        component->QueueProgress(percent);
        component->Flush();
        // Waits for a change, not for a given value: a percent that leaves the gauge where it was
        // would run into the time limit.
        ASSERT_TRUE(PumpUntil([&] { return frame_->pbProcess->Value() != lastGauge_; }, 10000));
        lastGauge_ = frame_->pbProcess->Value();
    }
    void FinishPart()
    {
        Com::ComPtr<IQivCutlaneRecording> component = Component();
        component->QueueFinished();
        component->Flush();
        // Handles what is waiting but does not wait for an outcome; the callers pump for the part
        // or the "finished" event they expect.
        Application->ProcessMessages();
    }
    static size_t count(const std::vector<std::string>& v, const std::string& what)
    {
        return static_cast<size_t>(std::count(v.begin(), v.end(), what));
    }
    std::u16string Calls()
    {
        Com::Bstr calls;
        Component()->GetCalls(calls.Out());
        // A null string from the component becomes an empty one, so the result can be compared
        // directly.
        return calls ? std::u16string(calls.Get()) : std::u16string();
    }

    std::unique_ptr<Init> init_;
    Com::ComPtr<IQivCutlaneRecorder> recorder_;
    TimeLine timeline_;
    std::unique_ptr<TRecutFrame> frame_;
    TestSupport::ScratchFolder scratch_{"recutframe"};
    std::vector<Shown> shown_;
    std::deque<int> answers_;
    std::vector<std::u16string> offers_;
    int offerButtons_ = 0;
    // The tests use 20 to open the folder and 21 to burn; the default 22 is neither.
    int offerAnswer_ = 22;
    std::deque<uint64_t> freeSpace_;
    std::vector<std::string> events_;
    std::vector<std::vector<std::u16string>> launched_;
    std::u16string launchFolder_;
    Platform::ShellLauncher previousLauncher_;
    int lastGauge_ = 0;
};

// The limit is 50 * 1024 * 1024 = 52428800 bytes. One byte more lets the recut run on, the limit
// itself suspends it and asks. Yes stops the recut; No queries the space again and resumes only
// when there is enough.
TEST_F(RecutFrameTest, FiftyMebibytesOrLessPausesAndAsks)
{
    struct Case
    {
        const char* what;
        std::deque<uint64_t> free;
        std::deque<int> answers;
        size_t questions;
        int closeState;
        std::u16string calls; // of the recut component
    } cases[] = {
        {"one byte more than the limit", {52428801}, {}, 0, TRecutFrame::csRunning, u"Start;"},
        {"a failing query counts as enough", {}, {}, 0, TRecutFrame::csRunning, u"Start;"},
        {"exactly the limit, cancelled",
         {52428800},
         {kYes},
         1,
         TRecutFrame::csStopping,
         u"Start;Suspend;Stop;"},
        {"No while still short asks again, then space is freed",
         {40u << 20, 40u << 20, 1u << 30},
         {kNo, kNo},
         2,
         TRecutFrame::csRunning,
         u"Start;Suspend;Resume;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shown_.clear();
        freeSpace_ = c.free;
        answers_ = c.answers;
        // The case before left the gauge moved; both values go back to 0 so that Progress(30) sees
        // a change again.
        lastGauge_ = 0;
        frame_->pbProcess->SetValue(0);
        StartRecut(false);
        Progress(30);
        ASSERT_EQ(shown_.size(), c.questions);
        for (const Shown& s : shown_) {
            EXPECT_EQ(s.kind, 0) << "a warning";
            EXPECT_NE(s.text.find(u"Not enough free space on disk "), std::u16string::npos);
            // The warning has to name the drive of the output path, as that is where the space
            // runs out.
            EXPECT_NE(s.text.find(ExtractFileDrive(frame_->GetOutputPath()).Std() + u"! Cancel the process?"),
                      std::u16string::npos);
        }
        // Holds for the cancelled case too: its calls go from Suspend straight to Stop without a
        // Resume, and still the frame no longer counts as paused.
        EXPECT_FALSE(frame_->IsPaused());
        EXPECT_EQ(Platform::Utf16ToUtf8(Calls()), Platform::Utf16ToUtf8(c.calls));
        EXPECT_EQ(frame_->CloseState(), c.closeState);
        if (c.closeState == TRecutFrame::csStopping) {
            ASSERT_TRUE(PumpUntil([&] { return frame_->CloseState() == TRecutFrame::csMayClose; }, 10000));
            EXPECT_TRUE(offers_.empty()) << "a stopped recut offers nothing";
        } else {
            // The next case starts on the same frame, so a recut left running is stopped and
            // waited for until the frame may close.
            frame_->Stop();
            ASSERT_TRUE(PumpUntil([&] { return frame_->CloseState() == TRecutFrame::csMayClose; }, 10000));
        }
    }
}

TEST_F(RecutFrameTest, ErrorsShowTheirMessageAndEndWithoutTheOffer)
{
    struct Case
    {
        int code;
        std::u16string text;
    } cases[] = {
        {1, u"The video data for the recording is absent."},
        {3, u"Can not open source file."},
        {5, u"An internal error was encountered (code: 5). Please, contact the support service if this error "
            u"persists."},
        {-7,
         u"An internal error was encountered (code: -7). Please, contact the support service if this error "
         u"persists."},
        {0, u""},
    };
    // Codes with no text of their own, here 5 and -7, share one message that carries the number,
    // sign included; 0 gives an empty text.
    for (const Case& c : cases) {
        EXPECT_EQ(frame_->ErrorText(c.code).Std(), c.text) << c.code;
    }

    StartRecut(false);
    Com::ComPtr<IQivCutlaneRecording> component = Component();
    component->QueueError(0);
    component->QueueError(4);
    component->Flush();
    // Both errors raise "failed", so waiting for two makes sure the silent code 0 has been handled
    // before the boxes are counted.
    ASSERT_TRUE(PumpUntil([&] { return count(events_, "failed") == 2; }, 10000));
    ASSERT_EQ(shown_.size(), 1u) << "code 0 shows nothing but still fails";
    EXPECT_EQ(shown_[0].kind, 1);
    // rfind from position 0 equals 0 only when the text starts with these words; more may follow
    // them.
    EXPECT_EQ(shown_[0].text.rfind(u"Can not create file.", 0), 0u);
    EXPECT_FALSE(frame_->Completed());
    // An error alone does not end the sequence: the finish event is still needed for "finished"
    // and for the frame to be closable, and the earlier error keeps the offer away.
    component->QueueFinished();
    component->Flush();
    ASSERT_TRUE(PumpUntil([&] { return count(events_, "finished") == 1; }, 10000));
    EXPECT_TRUE(offers_.empty());
    EXPECT_EQ(frame_->CloseState(), TRecutFrame::csMayClose);
}

TEST_F(RecutFrameTest, TheStopQuestion)
{
    // Nothing running: the dialog may close without a question.
    EXPECT_TRUE(frame_->QueryStop());
    EXPECT_TRUE(shown_.empty());

    StartRecut(false);
    // No while running: paused for the question, then running again.
    answers_ = {kNo};
    // False means that the dialog must stay open. That is the result for No and, further down, for
    // Yes as well, because a stopping recut has not ended yet.
    EXPECT_FALSE(frame_->QueryStop());
    EXPECT_FALSE(frame_->IsPaused());
    EXPECT_EQ(frame_->CloseState(), TRecutFrame::csRunning);
    // No while already paused: it stays paused.
    ASSERT_TRUE(frame_->Pause());
    answers_ = {kNo};
    EXPECT_FALSE(frame_->QueryStop());
    EXPECT_TRUE(frame_->IsPaused());
    ASSERT_TRUE(frame_->Resume());
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[0].text, u"Process is not completed! Are you sure you want to terminate it?");
    EXPECT_EQ(shown_[0].kind, 3);
    // Yes: stopping; the dialog stays open until the sequence ends, silently.
    answers_ = {kYes};
    EXPECT_FALSE(frame_->QueryStop());
    EXPECT_EQ(frame_->CloseState(), TRecutFrame::csStopping);
    // No finish event is queued here: stopping alone brings the sequence to its end.
    ASSERT_TRUE(PumpUntil([&] { return count(events_, "finished") == 1; }, 10000));
    EXPECT_EQ(frame_->CloseState(), TRecutFrame::csMayClose);
    EXPECT_TRUE(offers_.empty());
    // Pausing, resuming and refused questions raise no events, and a stop by the user does not
    // count as a failure.
    EXPECT_EQ(events_, (std::vector<std::string>{"started", "finished"}));
}

TEST_F(RecutFrameTest, TheCompletionOfferOpensTheFolderOrStartsTheBurnerOnEveryOutput)
{
    const std::string burner = scratch_.File("bin/Platterly");
    std::filesystem::create_directories(scratch_.Path() / "bin");
    std::ofstream(burner) << "#!/bin/sh\n";
    std::filesystem::permissions(burner, std::filesystem::perms::owner_all);
    // The frame finds the burner through this value; the file it names exists and is executable,
    // though the launcher lambda keeps it from being run.
    QivRegistry(HKEY_LOCAL_MACHINE, PlatterlyRegistryKey)
        .WriteString(u"PathToExe", UnicodeString(burner.c_str()));

    TStringList two;
    two.Add(u"/Out/a.mp4");
    two.Add(u"/Out/b.mp4");
    // Each path is quoted and followed by a space, the last one included.
    EXPECT_EQ(TRecutFrame::BurnerParameters(&two), u"\"/Out/a.mp4\" \"/Out/b.mp4\" ");

    // Burn: two parts, then the burner gets both outputs as separate arguments.
    offerAnswer_ = 21;
    // Removing the last of the three clips leaves two, so the recut has two parts.
    timeline_.GetSourceLine()->RemoveObject(timeline_.GetSourceLine()->GetLast());
    StartRecut(true);
    FinishPart();
    // The list of outputs grows when a part starts; a count of 2 shows that the second part runs
    // and can be finished.
    ASSERT_TRUE(PumpUntil([&] { return frame_->GetOutputFiles()->Count() == 2; }, 10000));
    FinishPart();
    ASSERT_TRUE(PumpUntil([&] { return count(events_, "finished") == 1; }, 10000));
    // One offer for the whole recut, not one for each part.
    ASSERT_EQ(offers_, std::vector<std::u16string>{u"Recut process is completed!"});
    EXPECT_EQ(offerButtons_, 3);
    ASSERT_EQ(launched_.size(), 1u);
    // The quoted parameters arrive split into separate arguments behind the program's path, with
    // the quotes gone.
    EXPECT_EQ(launched_[0],
              (std::vector<std::u16string>{Platform::Utf8ToUtf16(burner),
                                           Platform::Utf8ToUtf16(scratch_.File("Out/Movie_1.mp4")),
                                           Platform::Utf8ToUtf16(scratch_.File("Out/Movie_2.mp4"))}));
    EXPECT_EQ(launchFolder_, Platform::Utf8ToUtf16(scratch_.File("bin/")));

    // Open the folder.
    offerAnswer_ = 20;
    launched_.clear();
    StartRecut(false);
    FinishPart();
    // events_ is not cleared between the recuts of this test, so the count goes on: 2 here, 3
    // after the last one.
    ASSERT_TRUE(PumpUntil([&] { return count(events_, "finished") == 2; }, 10000));
    ASSERT_EQ(launched_.size(), 1u);
    EXPECT_EQ(launched_[0].back(), Platform::Utf8ToUtf16(scratch_.File("Out/")));

    // Without the burner installed "Burn to Disc..." does nothing.
    QivRegistry(HKEY_LOCAL_MACHINE, PlatterlyRegistryKey).DeleteValue(u"PathToExe");
    offerAnswer_ = 21;
    launched_.clear();
    StartRecut(false);
    FinishPart();
    ASSERT_TRUE(PumpUntil([&] { return count(events_, "finished") == 3; }, 10000));
    EXPECT_TRUE(launched_.empty());
}

TEST_F(RecutFrameTest, EachPartsMenuIsBuiltBeforeTheNextPartStarts)
{
    FakeMenuEditor editor;
    editor.gauge = frame_->pbProcess;
    // Asked at the moment of the build, this shows whether the next part has started too early:
    // the first build has to see 1 output, not 2.
    editor.jobsAtBuild = [this] { return frame_->GetOutputFiles()->Count(); };
    frame_->SetMenuEditor(&editor);
    StartRecut(true, true);
    for (int part = 1; part <= 3; ++part) {
        // Output number `part` appears only once the menu of the part before is done, so
        // FinishPart reaches the right recording.
        ASSERT_TRUE(PumpUntil([&] { return frame_->GetOutputFiles()->Count() == part; }, 10000));
        FinishPart();
    }
    ASSERT_TRUE(PumpUntil([&] { return count(events_, "finished") == 1; }, 10000));
    // For each part: the receiver is added, the range set to the clip's begin and length, the menu
    // built; then the range is set back to -1 -1, the receiver removed and the folder step called.
    const std::vector<std::string> perPart[] = {
        {"add", "range 0 10000 0", "build Movie_1.mp4 jobs 1", "range -1 -1 0", "remove",
         "finish Movie_1.mp4"},
        {"add", "range 10000 10000 0", "build Movie_2.mp4 jobs 2", "range -1 -1 0", "remove",
         "finish Movie_2.mp4"},
        {"add", "range 20000 10000 0", "build Movie_3.mp4 jobs 3", "range -1 -1 0", "remove",
         "finish Movie_3.mp4"},
    };
    std::vector<std::string> expected;
    for (const auto& part : perPart) {
        expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(editor.log, expected) << "each build runs while only its own part has started";
    EXPECT_EQ(editor.gaugeTexts, std::vector<std::u16string>(3, u"Building menu... 40%"));
    // The menu text belongs to the build alone; the gauge must not go on showing it after the last
    // part.
    EXPECT_FALSE(frame_->pbProcess->ShowProgressText());
    EXPECT_EQ(count(events_, "menu started"), 3u);
    EXPECT_EQ(count(events_, "menu finished"), 3u);
}

} // namespace
