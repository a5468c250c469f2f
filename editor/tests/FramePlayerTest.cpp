// The preview player frame on a timeline of an ffmpeg-made clip: the picture at a position is the
// frame ffmpeg extracts there, stepping moves one frame, a play runs to the end with exactly the
// timeline's length of sound, snapshots are PNG files, the source lock nests, the controls change
// speed, sound and volume, and the position bar's range events reach the receivers.

#include "PlayerTestSupport.h"
#include "editor/NullPlayerEventsReceiver.h"

#include "editor/TFramePlayer.h"
#include "editor/TFramePlayerEx.h"
#include "editor/TPlayerScreen.h"

#include "foundation/MediaFrameHelpers.h"
#include "platform/com/ComRuntime.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/skin/TspSkinTrackBar.h"
#include "platform/sound/FakeSound.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "timeline/model/ColorSource.h"
#include "widgets/controls/Jexmultytrim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

using PlayerTest::Difference;
using PlayerTest::FfmpegPicture;
using PlayerTest::Pixels;
using TestSupport::PumpUntil;

// A picture within this mean difference per byte is the same frame: the player and ffmpeg
// convert YUV to RGB with their own rounding. Neighbouring frames of the ramp differ by about 20.
constexpr double kSameFrame = 4.0;

class Events : public NullPlayerEventsReceiver
{
public:
    void OnPositionChange(TFramePlayer*) override { ++positions; }
    void OnPlayEnd(TFramePlayer*) override { ended = true; }
    void OnInsertSelection(int index) override { log.push_back("insert " + std::to_string(index)); }
    void OnDeleteSelection(int index) override { log.push_back("delete " + std::to_string(index)); }
    void OnChangeSelection(int index) override { log.push_back("change " + std::to_string(index)); }
    void OnChangingSelection(int index, TQivTLSelChanging, long, long, long, long, bool& accept) override
    {
        log.push_back("changing " + std::to_string(index));
        accept = acceptChanges;
    }
    void OnSpeedChange(TFramePlayer*, double speed) override { speeds.push_back(speed); }
    void OnMuteChange(TFramePlayer*, bool mute) override { mutes.push_back(mute); }
    void OnSnapshot(TFramePlayer*, const UnicodeString&) override { ++snapshots; }
    void OnControlsResize(TFramePlayer* player) override { laidOut = player; }

    int positions = 0;
    bool ended = false;
    bool acceptChanges = true;
    int snapshots = 0;
    TFramePlayer* laidOut = nullptr;
    std::vector<std::string> log;
    std::vector<double> speeds;
    std::vector<bool> mutes;
};

class FramePlayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
        (void)Application;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        clip = PlayerTest::RampClip();
        ASSERT_FALSE(clip.empty());
        timeLine = std::make_unique<PlayerTest::ClipTimeLine>(clip);
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 420, 360);
        player = new TFramePlayer(form.get());
        player->SetParent(form.get());
        player->SetAlign(alClient);
        ASSERT_TRUE(player->GetEventsDispatcher()->AddReceiver(&events));
        ASSERT_TRUE(player->SetXMLSource(timeLine->Xml()));
    }
    void TearDown() override
    {
        if (player) {
            player->GetEventsDispatcher()->RemoveReceiver(&events);
        }
        form.reset();
        timeLine.reset();
        CoUninitialize();
    }

    // The picture shown, at the source's size.
    std::vector<unsigned char> Shown()
    {
        TBitmap* made = nullptr;
        if (!PX3::VideoDataToBitmap(player->Engine().GetFrame(), &made)) {
            return {};
        }
        std::unique_ptr<TBitmap> picture(made);
        return Pixels(picture.get());
    }

    std::string clip;
    std::unique_ptr<PlayerTest::ClipTimeLine> timeLine;
    std::unique_ptr<TForm> form;
    TFramePlayer* player = nullptr;
    Events events;
};

TEST_F(FramePlayerTest, PictureAtAPositionIsTheFrameFfmpegExtractsThere)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    EXPECT_DOUBLE_EQ(player->Engine().GetDuration(), 3000);
    EXPECT_EQ(player->trPosition->MaxValue(), 3000);
    for (double at : {0.0, 520.0, 1000.0, 2960.0}) {
        SCOPED_TRACE(at);
        const int before = events.positions;
        player->SetPosition(at);
        EXPECT_DOUBLE_EQ(player->GetCurrentTime(), at);
        EXPECT_EQ(player->trPosition->Value(), static_cast<int>(at));
        EXPECT_EQ(events.positions, before + 1) << "the cursor change is reported";
        EXPECT_LT(Difference(Shown(), FfmpegPicture(clip, at)), kSameFrame);
    }
    // One frame off is told apart.
    player->SetPosition(1000);
    EXPECT_GT(Difference(Shown(), FfmpegPicture(clip, 1040)), kSameFrame);
    EXPECT_EQ(player->lblCurrentTime->Caption(), u"00:00:01.000 / 00:00:03.000");
    // The picture is made at the size the screen shows it, the frame kept at the source's.
    const TRect shown = player->PlayerScreen()->PictureRect();
    ASSERT_NE(player->Engine().GetPicture(), nullptr);
    EXPECT_EQ(player->Engine().GetPicture()->Width(), shown.Width());
    EXPECT_EQ(player->Engine().GetPicture()->Height(), shown.Height());
    EXPECT_NE(shown.Width(), 320);
    form->SetBounds(0, 0, 700, 500);
    EXPECT_EQ(player->Engine().GetPicture()->Width(), player->PlayerScreen()->PictureRect().Width());
}

TEST_F(FramePlayerTest, SteppingMovesOneFrame)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    player->SetPosition(1000);
    player->NextFrame();
    EXPECT_DOUBLE_EQ(player->GetCurrentTime(), 1040);
    EXPECT_EQ(player->GetState(), 2) << "a step leaves the player paused";
    EXPECT_LT(Difference(Shown(), FfmpegPicture(clip, 1040)), kSameFrame);
    player->NextFrame();
    EXPECT_DOUBLE_EQ(player->GetCurrentTime(), 1080);
    player->PrevFrame();
    player->PrevFrame();
    player->PrevFrame();
    EXPECT_DOUBLE_EQ(player->GetCurrentTime(), 960);
    EXPECT_LT(Difference(Shown(), FfmpegPicture(clip, 960)), kSameFrame);

    // At either end a step goes nowhere.
    player->SetPosition(0);
    player->PrevFrame();
    EXPECT_DOUBLE_EQ(player->GetCurrentTime(), 0);
    player->SetPosition(2960);
    player->NextFrame();
    EXPECT_DOUBLE_EQ(player->GetCurrentTime(), 2960);
}

TEST_F(FramePlayerTest, PlayRunsToTheEndWithTheTimelinesLengthOfSound)
{
    const uint64_t before = Sound::Fake::PlayedBytes("fake-sink");
    player->Play();
    EXPECT_EQ(player->GetState(), 1);
    ASSERT_TRUE(PumpUntil([&] { return events.ended; }, 30000));
    EXPECT_EQ(player->GetState(), 0);
    EXPECT_DOUBLE_EQ(player->GetCurrentTime(), 2960) << "the last picture stays";
    PX3::XMLSourcePlayer& engine = player->Engine();
    EXPECT_EQ(engine.GetShownFrames() + engine.GetDroppedFrames(), 75);
    EXPECT_GT(engine.GetShownFrames(), 0);
    // The sound handed over is the timeline's length; the fake device plays it all out.
    EXPECT_DOUBLE_EQ(engine.GetSoundPlayed(), 3000);
    const uint64_t bytesForAll = 44100ull * 2 * 2 * 3;
    ASSERT_TRUE(
        PumpUntil([&] { return Sound::Fake::PlayedBytes("fake-sink") - before >= bytesForAll; }, 30000));
    EXPECT_EQ(Sound::Fake::PlayedBytes("fake-sink") - before, bytesForAll);
}

TEST_F(FramePlayerTest, PauseKeepsThePictureAndStopGoesBackToTheStart)
{
    // Paused once the play has gone 400 ms on by its sound (the fake device plays it in real time):
    // the picture shown may lag behind on a busy machine, which skips the pictures it decodes too
    // late to show.
    const uint64_t before = Sound::Fake::PlayedBytes("fake-sink");
    player->Play();
    ASSERT_TRUE(PumpUntil(
        [&] { return Sound::Fake::PlayedBytes("fake-sink") - before >= 44100ull * 2 * 2 * 4 / 10; }, 60000));
    player->Pause();
    EXPECT_EQ(player->GetState(), 2);
    const double paused = player->GetCurrentTime();
    Application->ProcessMessages();
    EXPECT_DOUBLE_EQ(player->GetCurrentTime(), paused) << "no picture of the stopped play arrives";
    player->Stop();
    EXPECT_EQ(player->GetState(), 0);
    EXPECT_DOUBLE_EQ(player->GetCurrentTime(), 0);
}

TEST_F(FramePlayerTest, SnapshotIsAPngFile)
{
    ORBELLE_REQUIRE_TOOL("pngcheck");
    TestSupport::ScratchFolder scratch("snapshot");
    player->SetPosition(1000);
    const std::string path = (scratch.Path() / "snapshot.png").string();
    ASSERT_TRUE(player->SaveSnapshot(Platform::Utf8ToUtf16(path).c_str()));
    EXPECT_EQ(events.snapshots, 1);
    const TestSupport::ToolResult check = TestSupport::RunTool({"pngcheck", path});
    EXPECT_TRUE(check.Succeeded()) << check.out << check.err;
    EXPECT_NE(check.out.find("320x240"), std::string::npos) << check.out;
    // Without a picture there is nothing to save.
    player->SetSource(nullptr);
    player->OpenSource();
    EXPECT_FALSE(player->SaveSnapshot(Platform::Utf8ToUtf16(path + ".none").c_str()));
}

TEST_F(FramePlayerTest, SourceLockNestsAndKeepsOtherThreadsOut)
{
    ASSERT_TRUE(player->LockSource());
    ASSERT_TRUE(player->LockSource()) << "the holder may take it again";
    auto other = [&] {
        return std::async(std::launch::async, [&] {
            const bool taken = player->LockSource();
            if (taken) {
                player->Unlock();
            }
            return taken;
        });
    };
    EXPECT_FALSE(other().get()) << "another thread waits and gives up";
    player->Unlock();
    EXPECT_FALSE(other().get()) << "still held once";
    player->Unlock();
    EXPECT_TRUE(other().get());
}

TEST_F(FramePlayerTest, SpeedMuteAndVolumeControls)
{
    player->aIncreaseSpeed->Execute();
    EXPECT_DOUBLE_EQ(player->GetSpeed(), 1.5);
    EXPECT_EQ(player->lblSpeed->Caption(), u"x1.5");
    player->aDecreaseSpeed->Execute();
    player->aDecreaseSpeed->Execute();
    EXPECT_DOUBLE_EQ(player->GetSpeed(), 0.75);
    player->SetSpeed(4);
    player->aIncreaseSpeed->Execute();
    EXPECT_DOUBLE_EQ(player->GetSpeed(), 4) << "the fastest speed is the slider's end";
    EXPECT_EQ(events.speeds, (std::vector<double>{1.5, 1.0, 0.75, 4.0}));

    // Away from speed 1 the pictures play alone.
    player->Play();
    ASSERT_TRUE(PumpUntil([&] { return events.ended; }, 30000));
    EXPECT_EQ(player->Engine().GetSoundPlayed(), 0);

    player->aMute->Execute();
    EXPECT_TRUE(player->Engine().GetMute());
    player->aMute->Execute();
    EXPECT_EQ(events.mutes, (std::vector<bool>{true, false}));
    player->SetVolume(40);
    EXPECT_EQ(player->Engine().GetVolume(), 40);
    player->SetVolume(400);
    EXPECT_EQ(player->Engine().GetVolume(), 100);
}

TEST_F(FramePlayerTest, ButtonsLayoutScreenModeAndTexts)
{
    player->SetButtonsLayout(1);
    EXPECT_EQ(player->btnPrevFrame->SkinDataName(), u"AcorFirstButton");
    EXPECT_EQ(player->btnNextFrame->SkinDataName(), u"AcorLastButton");
    player->SetButtonsLayout(2);
    EXPECT_EQ(player->btnPrevFrame->SkinDataName(), u"button");
    EXPECT_EQ(player->btnNextFrame->SkinDataName(), u"button");

    // Without bit 1 there is no full screen.
    player->SetScreenMode(0);
    EXPECT_FALSE(player->aFullScreen->Enabled());
    player->SetFullScreen(true);
    EXPECT_FALSE(player->IsFullScreen());
    player->SetScreenMode(TFramePlayer::screenModeFullScreen);
    EXPECT_TRUE(player->aFullScreen->Enabled());
    player->SetFullScreen(true);
    EXPECT_TRUE(player->IsFullScreen());
    player->SetScreenMode(0);
    EXPECT_FALSE(player->IsFullScreen()) << "taking the mode away leaves the full screen";

    // The control panel's layout is reported (slot 4) with the frame.
    player->pnlControls->SetWidth(300);
    EXPECT_EQ(events.laidOut, player);

    player->UpdateState();
    EXPECT_EQ(player->btnPlay->Hint(), u"Play / Pause");
    EXPECT_EQ(player->btnSnapshot->Hint(), u"Snapshot");
}

TEST_F(FramePlayerTest, NextSceneFindsTheCutBetweenClips)
{
    // testsrc for 2 s, then a red clip: the cut is at 2000.
    PlayerTest::ClipTimeLine scenes(PlayerTest::Clip(320, 240, 2));
    auto* red = new TimeLineEditing::SourceLineObject(TimeLineEditing::ColorSource::Create(0x0000ff), true);
    red->SetEndRaw(1000, true);
    ASSERT_TRUE(scenes.timeLine.GetSourceLine()->AppendObject(red));
    ASSERT_TRUE(player->SetXMLSource(scenes.Xml()));
    ASSERT_DOUBLE_EQ(player->Engine().GetDuration(), 3000);
    player->SetPosition(200);
    player->aNextScene->Execute();
    EXPECT_TRUE(player->IsSceneDetectRunning());
    ASSERT_TRUE(PumpUntil([&] { return !player->IsSceneDetectRunning(); }, 30000));
    EXPECT_DOUBLE_EQ(player->GetCurrentTime(), 2000);
    // From the red clip on there is no further cut: the search ends at the last picture.
    player->aNextScene->Execute();
    ASSERT_TRUE(PumpUntil([&] { return !player->IsSceneDetectRunning(); }, 30000));
    EXPECT_DOUBLE_EQ(player->GetCurrentTime(), 2960);
}

TEST_F(FramePlayerTest, PositionBarRangesReachTheReceivers)
{
    TJEXMultyTrim* bar = player->trPosition;
    bar->AddSelection(500, 1500);
    const int before = events.positions;
    bar->SetValue(1000);
    EXPECT_DOUBLE_EQ(player->GetCurrentTime(), 1000) << "moving the bar's cursor seeks";
    EXPECT_EQ(events.positions, before + 1);
    bar->SplitSelectionAtValue();
    bar->AddSelection(1200, 2000);
    bar->DeleteSelection(0);
    EXPECT_EQ(events.log, (std::vector<std::string>{"insert 0", "change 0", "insert 1", "delete 1",
                                                    "insert 1", "delete 0"}));
    bool accept = true;
    events.acceptChanges = false;
    player->GetEventsDispatcher()->OnChangingSelection(0, tscStart, 1300, 2000, 1300, 2000, accept);
    EXPECT_FALSE(accept) << "a receiver refuses the change";
}

TEST_F(FramePlayerTest, DescriptionsAreReplacedKeepingThePosition)
{
    player->SetPosition(1000);
    EXPECT_TRUE(player->SetXMLSource());
    EXPECT_DOUBLE_EQ(player->GetCurrentTime(), 1000);
    EXPECT_EQ(player->trPosition->MaxValue(), 3000);
    EXPECT_FALSE(player->SetXMLSource(u"<MultiSource><SingleSource>"));
    EXPECT_EQ(player->GetSource(), nullptr);
    EXPECT_EQ(player->Engine().GetFrame(), nullptr);
    EXPECT_FALSE(player->aPlay->Enabled());
}

TEST_F(FramePlayerTest, RenderThreadInstallsItsRequests)
{
    auto thread = std::make_unique<TFramePlayerEx>(player);
    player->SetPosition(1000);
    // A burst of edits: the player ends with the last description, at its time.
    thread->SetSourceXML(timeLine->Xml(), true);
    thread->SetSourceXML(timeLine->Xml(), true);
    ASSERT_TRUE(PumpUntil([&] { return !thread->IsBusy(); }, 30000));
    EXPECT_EQ(thread->GetLastResult(), S_OK);
    ASSERT_NE(player->GetSource(), nullptr);
    EXPECT_DOUBLE_EQ(player->GetCurrentTime(), 1000) << "the preview keeps its time";

    // An effect preview shown at a time, then played from one.
    thread->SetEffectXML(timeLine->Xml(), 0, true, 2000);
    ASSERT_TRUE(PumpUntil([&] { return !thread->IsBusy(); }, 30000));
    EXPECT_DOUBLE_EQ(player->GetCurrentTime(), 2000);
    EXPECT_NE(player->GetState(), 1);
    // Played from 2500: by the time the thread is free again a busy machine may have played the
    // half second out already.
    events.ended = false;
    thread->SetEffectXML(timeLine->Xml(), 1, true, 2500);
    ASSERT_TRUE(PumpUntil([&] { return !thread->IsBusy(); }, 30000));
    EXPECT_TRUE(player->GetState() == 1 || events.ended) << "the preview did not play";

    // A request without restart waits for the play to end (when the play still runs as it comes).
    const bool wasPlaying = player->GetState() == 1;
    events.ended = false;
    thread->SetEffectXML(timeLine->Xml(), 0, false, 100);
    ASSERT_TRUE(PumpUntil([&] { return !thread->IsBusy() && player->GetState() != 1; }, 30000));
    if (wasPlaying) {
        EXPECT_TRUE(events.ended) << "the request stopped the play instead of waiting for its end";
    }
    EXPECT_DOUBLE_EQ(player->GetCurrentTime(), 100);

    // An empty description empties the preview.
    thread->SetEffectXML(u"", 2, true, -1.0);
    ASSERT_TRUE(PumpUntil([&] { return !thread->IsBusy(); }, 30000));
    EXPECT_EQ(player->GetSource(), nullptr);
    thread->SetSourceXML(u"<MultiSource><SingleSource>", true);
    ASSERT_TRUE(PumpUntil([&] { return !thread->IsBusy(); }, 30000));
    EXPECT_TRUE(FAILED(thread->GetLastResult()));
}

} // namespace
