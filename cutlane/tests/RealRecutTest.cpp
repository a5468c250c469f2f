// Real recuts through the recut component: a timeline of three clips made with ffmpeg, cut whole
// and one file per clip; ffprobe checks each file's streams and length. A running recut is paused
// and resumed.

#include "cutlane/RecutterEx.h"

#include "timeline/model/Init.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace TimeLineEditing;
using TestSupport::PumpUntil;

namespace {

// Cuts real media and checks the results from outside. The fixture makes three short clips, lays
// them end to end on one timeline and registers a receiver with a RecutterEx; a test sets the
// output path, starts the recut and pumps messages while the receiver collects progress, errors
// and finished paths. Once the done flag is set, the collected paths go to ffprobe, whose answers
// are compared with the clip lengths read from the timeline. The receiver's lists are not reset,
// so one fixture serves one recut.
class SequenceReceiver : public IRecutterExEventsReceiver
{
public:
    void OnProgress(RecutterEx*, int percent) override { progress.push_back(percent); }
    void OnReserved(RecutterEx*, int, int) override {}
    void OnError(RecutterEx*, int code) override { errors.push_back(code); }
    void OnAllDone(RecutterEx*) override { done = true; }
    void OnFileDone(RecutterEx*, const UnicodeString& path, double, double) override
    {
        // Paths stay in order of arrival, which lets a test match files[i] with clip i.
        files.push_back(path.ToUtf8());
    }

    std::vector<int> progress;
    std::vector<int> errors;
    std::vector<std::string> files;
    bool done = false;
};

struct Probe
{
    // Stays -1 when ffprobe prints no duration, which is too far from any clip length to pass
    // ExpectMovie.
    double videoSeconds = -1;
    std::vector<std::string> streams;
};

Probe ProbeFile(const std::string& path)
{
    Probe probe;
    TestSupport::ToolResult kinds = TestSupport::RunTool(
        {"ffprobe", "-v", "error", "-show_entries", "stream=codec_type", "-of", "csv=p=0", path});
    std::string line;
    // The added newline closes a last line that lacks one, and empty lines are dropped:
    // "video\naudio\n" gives video and audio and no third entry.
    for (char c : kinds.out + "\n") {
        if (c == '\n') {
            if (!line.empty()) {
                probe.streams.push_back(line);
            }
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    TestSupport::ToolResult duration =
        TestSupport::RunTool({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                              "stream=duration", "-of", "csv=p=0", path});
    if (!duration.out.empty()) {
        probe.videoSeconds = std::stod(duration.out);
    }
    return probe;
}

class RealRecutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORBELLE_REQUIRE_TOOL("ffmpeg");
        ORBELLE_REQUIRE_TOOL("ffprobe");
        (void)Application;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        init_ = std::make_unique<Init>();
        const double lengths[] = {1.0, 1.6, 2.4};
        for (int i = 0; i < 3; ++i) {
            TestSupport::ClipSpec spec;
            spec.width = 160;
            spec.height = 120;
            spec.seconds = lengths[i];
            spec.videoCodec = "libx264";
            spec.pixelFormat = "yuv420p";
            spec.audioCodec = "aac";
            spec.container = ".mp4";
            spec.toneHz = 300 + 200 * i;
            const std::string path = scratch_.File("clip" + std::to_string(i + 1) + ".mp4");
            std::string error;
            ASSERT_TRUE(TestSupport::MakeClip(spec, path, &error)) << error;
            HRESULT hr = 0;
            VideoSource* source = VideoSource::Create(Platform::Utf8ToUtf16(path).c_str(), hr, 0);
            ASSERT_NE(source, nullptr) << hr;
            SourceLine* line = timeline_.GetSourceLine();
            // Each clip begins where the last one ends, in milliseconds: with exact lengths the
            // begins are 0, 1000 and 2600.
            const double begin = line->GetLast() ? line->GetLast()->GetEnd() : 0.0;
            auto* clip = new SourceLineObject(source, true);
            clip->Shift(begin, true);
            ASSERT_TRUE(line->AddObject(clip));
            // Taken from the clip and not from lengths[], because an encoded file can differ a
            // little from the length asked for.
            clipSeconds_.push_back((clip->GetEnd() - clip->GetBegin()) / 1000.0);
        }
        driver_ = std::make_unique<RecutterEx>();
        driver_->GetEventsDispatcher()->AddReceiver(&receiver_);
        driver_->FileType = 20;
    }
    void TearDown() override
    {
        // The driver goes first, while the timeline and the receiver still exist: receiver_ is
        // declared after driver_, so plain member destruction would end the receiver before the
        // driver.
        driver_.reset();
        timeline_.Clear();
        init_.reset();
        CoUninitialize();
    }

    void RunToEnd()
    {
        // A failed ASSERT leaves only this helper; the callers' own ASSERT on the number of files
        // then ends the test.
        ASSERT_TRUE(PumpUntil([&] { return receiver_.done; }, 240000)) << "the recut never ended";
        EXPECT_TRUE(receiver_.errors.empty());
    }

    static void ExpectMovie(const std::string& path, double seconds)
    {
        const Probe probe = ProbeFile(path);
        EXPECT_EQ(probe.streams, (std::vector<std::string>{"video", "audio"})) << path;
        // One frame is 1 / 25 = 0.04 s, and 1e-6 absorbs rounding: a clip of 1.6 s passes from
        // 1.56 to 1.64.
        EXPECT_NEAR(probe.videoSeconds, seconds, 0.04 + 1e-6) << path << ": within one frame at 25 fps";
    }

    std::unique_ptr<Init> init_;
    TestSupport::ScratchFolder scratch_{"realrecut"};
    TimeLine timeline_;
    std::vector<double> clipSeconds_;
    std::unique_ptr<RecutterEx> driver_;
    SequenceReceiver receiver_;
};

TEST_F(RealRecutTest, TheWholeTimelineBecomesOneFilePausedAndResumedOnTheWay)
{
    driver_->OutputPath = UnicodeString(scratch_.File("out/Movie.mp4").c_str());
    ASSERT_TRUE(driver_->Start(&timeline_));
    // Pause once the work shows, then go on.
    ASSERT_TRUE(PumpUntil([&] { return !receiver_.progress.empty() || receiver_.done; }, 120000));
    // Pausing needs a recut that still runs, so one that ended before its first progress report
    // fails here.
    ASSERT_FALSE(receiver_.done) << "the recut ended before it showed any progress";
    ASSERT_TRUE(driver_->IsRunning());
    EXPECT_TRUE(driver_->Pause());
    EXPECT_TRUE(driver_->IsPaused());
    // While paused the work stands: the progress seen so far stays below the end.
    const size_t seen = receiver_.progress.size();
    Application->ProcessMessages();
    EXPECT_FALSE(receiver_.done);
    // Without a report since the pause 0 is compared and the check passes; otherwise the latest
    // report has to be below 100.
    EXPECT_LT(receiver_.progress.size() > seen ? receiver_.progress.back() : 0, 100);
    EXPECT_TRUE(driver_->Resume());
    EXPECT_FALSE(driver_->IsPaused());
    RunToEnd();
    ASSERT_EQ(receiver_.files.size(), 1u);
    EXPECT_EQ(receiver_.files[0], scratch_.File("out/Movie.mp4"));
    ExpectMovie(receiver_.files[0], clipSeconds_[0] + clipSeconds_[1] + clipSeconds_[2]);
    // Equal neighbours are allowed, since a report may repeat: 10, 10, 40 passes and 40, 10 fails.
    for (size_t i = 1; i < receiver_.progress.size(); ++i) {
        EXPECT_GE(receiver_.progress[i], receiver_.progress[i - 1]);
        EXPECT_LE(receiver_.progress[i], 100);
    }
}

TEST_F(RealRecutTest, EachClipBecomesAFileOfItsOwnLength)
{
    driver_->EachClip = true;
    driver_->OutputPath = UnicodeString(scratch_.File("out/Movie.mp4").c_str());
    ASSERT_TRUE(driver_->Start(&timeline_));
    RunToEnd();
    ASSERT_EQ(receiver_.files.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // The output path serves as a pattern here: Movie.mp4 becomes Movie_1.mp4 for clip 0,
        // Movie_2.mp4 for clip 1 and so on.
        EXPECT_EQ(receiver_.files[i], scratch_.File("out/Movie_" + std::to_string(i + 1) + ".mp4"));
        ExpectMovie(receiver_.files[i], clipSeconds_[i]);
    }
}

} // namespace
