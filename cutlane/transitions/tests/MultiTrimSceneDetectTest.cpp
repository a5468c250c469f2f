// The scene detection run of the multi-trim dialog over the real preview source and detector: the
// scenes of a clip joined from four stretches, a clip without a cut, a stop requested while the
// run pumps messages, a source lock refused, and the sensitivity read from the registry.

#include "cutlane/transitions/MultiTrimSceneDetect.h"
#include "cutlane/transitions/MultiTrimScenes.h"

#include "suite/QivAdSpotLib/tests/SceneClips.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/testing/HResultText.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using Com::ComPtr;

namespace {

// Runs MultiTrimSceneDetect on a video source and a detector created through COM, with a Host
// whose callbacks count lock requests and releases and collect the progress texts. A test loads a
// generated clip, finishes the callbacks it needs, builds the run from source, detector,
// sensitivity and host, then calls DetectScenes with the clip's length and reads Scenes. The run
// has to put the source back where it stood and release what it locked, so some tests seek first
// and compare afterwards. The sensitivity test at the end needs neither clip nor fixture.
class MultiTrimSceneDetectTest : public ::testing::Test
{
protected:
    // A failed assertion here makes gtest skip the test body, so the tests can use source_ and
    // detector_ without checking them. The callbacks capture the fixture, which outlives the run
    // each test builds on its stack.
    void SetUp() override
    {
        ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_ALL,
                                              __uuidof(IQivXMLVideoSource), source_.PutVoid()));
        ASSERT_HRESULT(S_OK, CoCreateInstance(CLSID_CommercialDetect, nullptr, CLSCTX_ALL,
                                              __uuidof(ICommercialDetect3), detector_.PutVoid()));
        // The request is counted before the answer is given, so locks_ includes refused requests.
        // lockGranted_ is read at each request, which lets a test refuse the lock after SetUp has
        // run.
        host_.lockSource = [this] {
            ++locks_;
            return lockGranted_;
        };
        host_.unlockSource = [this] { ++unlocks_; };
        host_.showProgress = [this](const UnicodeString& text) { progress_.push_back(text); };
    }

    // The assertion leaves only this helper: when loading fails, the calling test is marked failed
    // but goes on. The temporary Bstr lives until the whole call expression ends, so the pointer
    // from Get is valid during LoadDescription.
    void Load(const std::string& clip, int lengthMs)
    {
        const std::u16string xml = Platform::Utf8ToUtf16(SceneClips::Description(clip, lengthMs));
        ASSERT_HRESULT(S_OK, source_->LoadDescription(Com::Bstr(xml).Get()));
    }

    // Milliseconds, while SetPosition takes seconds: after SetPosition(1.0) this returns 1000.0.
    // The start value of -1 keeps a failed call from looking like position 0.
    double SourceTime()
    {
        double t = -1;
        EXPECT_HRESULT(S_OK, source_->get_videoCurrentTime(&t));
        return t;
    }

    ComPtr<IQivXMLVideoSource> source_;
    ComPtr<ICommercialDetect3> detector_;
    MultiTrimSceneDetect::Host host_;
    bool lockGranted_ = true;
    int locks_ = 0;
    int unlocks_ = 0;
    std::vector<UnicodeString> progress_;
};

// The scenes start within a picture of starts, each ends where the next begins (the last at
// lengthMs), and each has its picture.
template <class Scenes> void ExpectScenes(const Scenes& scenes, const std::vector<int>& starts, int lengthMs)
{
    // Must stop here on a mismatch, because the loop indexes starts with the scene's number.
    ASSERT_EQ(scenes.size(), starts.size());
    for (size_t i = 0; i < scenes.size(); ++i) {
        // Only the beginnings have a tolerance, of one picture either way. The ends are compared
        // exactly with the next beginning, so a gap or overlap of a single millisecond fails.
        EXPECT_LE(std::abs(scenes[i].begin - starts[i]), SceneClips::kFrameMs) << "scene " << i;
        EXPECT_EQ(scenes[i].end, i + 1 < scenes.size() ? scenes[i + 1].begin : lengthMs) << "scene " << i;
        EXPECT_TRUE(scenes[i].thumbnail) << "scene " << i;
    }
}

TEST_F(MultiTrimSceneDetectTest, CutsAClipIntoItsStretchesAndPutsTheSourceBack)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const std::string clip = SceneClips::FourStretches();
    ASSERT_FALSE(clip.empty());
    Load(clip, 4800);
    // Starting away from both ends of the clip makes the final position check meaningful: a run
    // that left the source at 0 or at the last picture would be noticed.
    ASSERT_HRESULT(S_OK, source_->SetPosition(2.0));
    const double before = SourceTime();

    MultiTrimSceneDetect run(source_.Get(), detector_.Get(), 0.5f, host_);
    run.DetectScenes(4800);

    const std::vector<int> starts{0, 1200, 2400, 3600};
    ExpectScenes(run.Scenes(), starts, 4800);
    EXPECT_FALSE(run.Detecting());
    EXPECT_DOUBLE_EQ(SourceTime(), before);
    // The run's lock and the grab's inner one, each released.
    EXPECT_EQ(locks_, 2);
    EXPECT_EQ(unlocks_, 2);
    // Guards front and back, which are undefined on an empty vector.
    ASSERT_FALSE(progress_.empty());
    EXPECT_EQ(progress_.front(), UnicodeString(u"0%"));
    EXPECT_EQ(progress_.back(), UnicodeString(u"99%"));
}

// Stretches of 1, 2, 3 and 4 seconds: a scene lost, doubled or shifted by a picture read ahead of
// the one compared changes the starts or the lengths.
TEST_F(MultiTrimSceneDetectTest, StretchesOfDistinctLengthsKeepTheirStartsAndLengths)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    std::vector<std::string> args;
    int seconds = 1;
    for (const char* source : {"color=c=red:", "testsrc=", "smptebars=", "color=c=blue:"}) {
        // Each source string ends where its options go on, so the second becomes
        // "testsrc=s=160x120:r=25:d=2". The counter rises with every source and gives the stretch
        // its length in seconds.
        args.insert(args.end(), {"-f", "lavfi", "-i",
                                 std::string(source) + "s=160x120:r=25:d=" + std::to_string(seconds++)});
    }
    args.insert(args.end(), {"-filter_complex", "[0][1][2][3]concat=n=4:v=1:a=0", "-c:v", "mpeg4", "-q:v",
                             "2", "-pix_fmt", "yuv420p"});
    std::string error;
    const std::string clip = TestSupport::CachedMedia(args, "stretches-1-2-3-4.avi", &error);
    ASSERT_FALSE(clip.empty()) << error;
    Load(clip, 10000);
    std::vector<int> progressed;
    host_.showProgress = [&](const UnicodeString& text) {
        // SubString counts from 1 and the length leaves out the percent sign: "42%" gives "42". A
        // text that is no number becomes -1, which breaks the ascending order once a number has
        // come before it.
        progressed.push_back(text.SubString(1, text.Length() - 1).ToIntDef(-1));
    };

    MultiTrimSceneDetect run(source_.Get(), detector_.Get(), 0.5f, host_);
    run.DetectScenes(10000);

    const std::vector<int> starts{0, 1000, 3000, 6000};
    ExpectScenes(run.Scenes(), starts, 10000);
    // "0%", then every one of the 250 pictures reported once, in the order of the source.
    EXPECT_EQ(progressed.size(), 251u);
    // Equal neighbours count as sorted, which is needed because 251 whole percentages cannot all
    // differ.
    EXPECT_TRUE(std::is_sorted(progressed.begin(), progressed.end()));
}

// Without a cut the run still has to deliver a scene, the whole clip from 0 to 2000, and not an
// empty list.
TEST_F(MultiTrimSceneDetectTest, AClipWithoutACutIsOneScene)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const std::string clip = SceneClips::OneColour();
    ASSERT_FALSE(clip.empty());
    Load(clip, 2000);
    MultiTrimSceneDetect run(source_.Get(), detector_.Get(), 0.5f, host_);
    run.DetectScenes(2000);
    ASSERT_EQ(run.Scenes().size(), 1u);
    EXPECT_EQ(run.Scenes()[0].begin, 0);
    EXPECT_EQ(run.Scenes()[0].end, 2000);
}

TEST_F(MultiTrimSceneDetectTest, AStopRequestedWhileMessagesArePumpedKeepsTheScenesFound)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const std::string clip = SceneClips::FourStretches();
    ASSERT_FALSE(clip.empty());
    Load(clip, 4800);
    // The host is an argument of the run's constructor, so the callback exists before the run does
    // and reaches it through this pointer. It has to be set before DetectScenes starts pumping
    // messages.
    MultiTrimSceneDetect* running = nullptr;
    // A second press arriving among the pending messages once the second scene has been found.
    host_.processMessages = [&] {
        if (running->Scenes().size() == 2) {
            running->RequestStop();
        }
    };
    MultiTrimSceneDetect run(source_.Get(), detector_.Get(), 0.5f, host_);
    running = &run;
    run.DetectScenes(4800);
    ASSERT_EQ(run.Scenes().size(), 2u);
    EXPECT_EQ(run.Scenes()[0].begin, 0);
    EXPECT_EQ(run.Scenes()[0].end, run.Scenes()[1].begin);
    // The scene open at the stop is stretched to the end of the clip: it begins near 1200 and
    // would end near 2400 in a full run, but here it ends at 4800.
    EXPECT_EQ(run.Scenes()[1].end, 4800);
    EXPECT_TRUE(run.StopRequested());
    EXPECT_EQ(locks_, unlocks_);
}

TEST_F(MultiTrimSceneDetectTest, ARunStoppedBySecondPressIsOneUndoStep)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const std::string clip = SceneClips::FourStretches();
    ASSERT_FALSE(clip.empty());
    Load(clip, 4800);
    MultiTrimScenes scenes(4800, SceneClips::kFrameMs);
    const std::vector<MultiTrimScenes::Range> before{{0, 500, {}}, {500, 4800, {}}};
    scenes.SetRanges(before);
    MultiTrimSceneDetect* running = nullptr;
    host_.processMessages = [&] {
        // The stop comes at three scenes, so the result differs in count from the two ranges set
        // beforehand and from the four of a full run.
        if (running->Scenes().size() == 3) {
            running->RequestStop();
        }
    };
    MultiTrimSceneDetect run(source_.Get(), detector_.Get(), 0.5f, host_);
    running = &run;
    scenes.DetectScenes(run, 4800);
    ASSERT_EQ(scenes.Ranges().size(), 3u);
    EXPECT_EQ(scenes.Ranges()[2].end, 4800);
    // Replacing the old ranges and adding the found scenes must count as one step, even though the
    // run was cut short.
    EXPECT_EQ(scenes.UndoManager().GetCount(), 1);
    ASSERT_TRUE(scenes.UndoManager().Undo());
    EXPECT_EQ(scenes.Ranges(), before);
    ASSERT_TRUE(scenes.UndoManager().Redo());
    EXPECT_EQ(scenes.Ranges().size(), 3u);
}

TEST_F(MultiTrimSceneDetectTest, ARefusedSourceLockLeavesNoScenesAndTheSourceUntouched)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const std::string clip = SceneClips::FourStretches();
    ASSERT_FALSE(clip.empty());
    Load(clip, 4800);
    ASSERT_HRESULT(S_OK, source_->SetPosition(1.0));
    lockGranted_ = false;
    MultiTrimSceneDetect run(source_.Get(), detector_.Get(), 0.5f, host_);
    run.DetectScenes(4800);
    EXPECT_TRUE(run.Scenes().empty());
    // A lock that was not granted must not be released.
    EXPECT_EQ(unlocks_, 0);
    EXPECT_DOUBLE_EQ(SourceTime(), 1000.0);
    EXPECT_FALSE(run.Detecting());
}

TEST(MultiTrimSceneDetectSettings, ReadsTheSensitivityOrHalf)
{
    // The default has to be read before the write below, since a stored VideoSensitivity hides it.
    // The value 0.25 is exact in binary, so storing a double and reading a float loses nothing.
    EXPECT_FLOAT_EQ(MultiTrimSceneDetect::LoadSceneDetectSettings(), 0.5f);
    QivRegistry registry(HKEY_CURRENT_USER, UnicodeString(CutlaneRegistryKey) + u"Settings\\SceneDetect");
    registry.WriteFloat(u"VideoSensitivity", 0.25);
    EXPECT_FLOAT_EQ(MultiTrimSceneDetect::LoadSceneDetectSettings(), 0.25f);
}

} // namespace
