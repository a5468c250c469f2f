// The recording viewer's player frame on takes of the kind the recorder writes (MJPEG in AVI with
// PCM sound, made with ffmpeg): times as hh:mm:ss, the states with their status line and buttons,
// the end of the take, the Fit button's least size and the volume's images. Under a private Xvfb
// the seek bar and the volume pop-up are driven with xdotool, and the frame is screenshotted.

#include "panecast/Frameqivpcplayer.h"
#include "panecast/tests/PointerDriver.h"

#include "platform/com/ComRuntime.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using ScreenRecTests::Drive;
using ScreenRecTests::N;
using TestSupport::PumpUntil;

TEST(PlayerFrameTime, MillisecondsAsHoursMinutesAndSeconds)
{
    const std::pair<double, const char*> cases[] = {
        {3725000, "01:02:05"}, {0, "00:00:00"},       {999.9, "00:00:00"},    {59999, "00:00:59"},
        {60000, "00:01:00"},   {3599999, "00:59:59"}, {36000000, "10:00:00"}, {-5, "00:00:00"},
    };
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(text, TFrameQIVPCPlayer::TimeText(ms).ToUtf8()) << ms;
    }
}

// A frame on a shown form, and takes made for it.
class PlayerFrame : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application->Initialize(); }
    void SetUp() override
    {
        if (!std::getenv("ORBELLE_SOUND_BACKEND")) {
            setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
        }
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        form = std::make_unique<TForm>(nullptr);
        form->SetBorderStyle(bsNone);
        form->SetBounds(100, 100, 512, 405);
        frame = new TFrameQIVPCPlayer(form.get());
        frame->SetParent(form.get());
        frame->SetAlign(alClient);
        form->Show();
    }
    void TearDown() override
    {
        form.reset();
        CoUninitialize();
    }
    // An MJPEG take with a tone, as the recorder writes them.
    std::string Take(int width, int height, int seconds)
    {
        const std::string path =
            scratch.File("take-" + N(width) + "x" + N(height) + "-" + N(seconds) + ".avi");
        std::string error;
        EXPECT_TRUE(TestSupport::MakeMedia(
            {"-f", "lavfi", "-i", "testsrc=s=" + N(width) + "x" + N(height) + ":r=15:d=" + N(seconds), "-f",
             "lavfi", "-i", "sine=frequency=660:sample_rate=44100:d=" + N(seconds), "-c:v", "mjpeg", "-c:a",
             "pcm_s16le", "-shortest", "-f", "avi"},
            path, &error))
            << error;
        return path;
    }
    std::string Text(TLabel* label) const { return label->Caption().ToUtf8(); }
    // The status line shows the text with only the given icon (none: the text at the left edge).
    void ExpectStatus(const char* text, TImage* icon)
    {
        EXPECT_EQ(text, Text(frame->lblStatus));
        for (TImage* image : {frame->imgStatusPlay, frame->imgStatusPause, frame->imgStatusStop}) {
            EXPECT_EQ(image == icon, image->Visible()) << image->Name().ToUtf8();
        }
        EXPECT_EQ(icon ? 24 : 6, frame->lblStatus->Left());
        TLabel* shadow = frame->Shadow(frame->lblStatus);
        ASSERT_TRUE(shadow);
        EXPECT_EQ(text, Text(shadow));
        EXPECT_EQ(frame->lblStatus->Left() + 1, shadow->Left());
        EXPECT_EQ(frame->lblStatus->Top() + 1, shadow->Top());
    }

    TestSupport::ScratchFolder scratch{"playerframe"};
    std::unique_ptr<TForm> form;
    TFrameQIVPCPlayer* frame = nullptr;
};

TEST_F(PlayerFrame, OpensStoppedAndGoesThroughItsStates)
{
    ExpectStatus("No video", nullptr);
    EXPECT_FALSE(frame->acPlay->Enabled());
    ASSERT_EQ(1, frame->OpenFile(UnicodeString(Take(640, 480, 3))));
    EXPECT_TRUE(frame->IsOpened());
    EXPECT_EQ(3, frame->PlayState);
    ExpectStatus("Stopped", frame->imgStatusStop);
    EXPECT_EQ("00:00:03", Text(frame->lblDuration));
    EXPECT_EQ("00:00:00", Text(frame->lblTime));
    EXPECT_EQ(0, frame->Player->GetAspectType());
    EXPECT_TRUE(frame->acPlay->Enabled());
    EXPECT_TRUE(frame->btnFit->Enabled());
    EXPECT_FALSE(frame->sldPos->Enabled());
    // The time labels are laid out from the right, each with its shadow.
    EXPECT_EQ(frame->lblDuration->Left() - frame->lblDelimiter->Width() - 4, frame->lblDelimiter->Left());
    EXPECT_EQ(frame->lblDelimiter->Left() - frame->lblTime->Width() - 4, frame->lblTime->Left());
    EXPECT_EQ(frame->lblTime->Left() - frame->lblName->Width() - 16, frame->lblName->Left());
    for (TLabel* label : {frame->lblTime, frame->lblDuration, frame->lblDelimiter, frame->lblName}) {
        TLabel* shadow = frame->Shadow(label);
        ASSERT_TRUE(shadow);
        EXPECT_EQ(Text(label), Text(shadow));
        EXPECT_EQ(label->Left() + 1, shadow->Left());
        EXPECT_EQ(label->Width(), shadow->Width());
        EXPECT_EQ(clBlack, shadow->Font()->Color());
    }
    const TShortCut ctrlP = ShortCut('P', TShiftState{ssCtrl});
    EXPECT_EQ(frame->acPlay, frame->PlayButtonAction());
    EXPECT_EQ(ctrlP, frame->acPlay->ShortCut());
    EXPECT_EQ(ShortCut('S', TShiftState{ssCtrl}), frame->acStop->ShortCut());

    frame->Play();
    EXPECT_EQ(1, frame->PlayState);
    ExpectStatus("Played", frame->imgStatusPlay);
    EXPECT_EQ(frame->acPause, frame->PlayButtonAction());
    EXPECT_EQ(ctrlP, frame->acPause->ShortCut());
    EXPECT_EQ(scNone, frame->acPlay->ShortCut());
    EXPECT_TRUE(frame->sldPos->Enabled());
    // The time label follows playback: past the first second of the three, it shows the second it
    // is in (the second or the third, as the event loop of a busy machine gets to look).
    ASSERT_TRUE(PumpUntil([&] { return frame->sldPos->Value() > 0 && Text(frame->lblTime) != "00:00:00"; }));
    EXPECT_TRUE(Text(frame->lblTime) == "00:00:01" || Text(frame->lblTime) == "00:00:02")
        << Text(frame->lblTime);

    frame->Pause();
    EXPECT_EQ(2, frame->PlayState);
    ExpectStatus("Paused", frame->imgStatusPause);
    EXPECT_EQ(frame->acPlay, frame->PlayButtonAction());
    EXPECT_EQ(ctrlP, frame->acPlay->ShortCut());

    frame->Stop();
    EXPECT_EQ(3, frame->PlayState);
    ExpectStatus("Stopped", frame->imgStatusStop);
    EXPECT_EQ(frame->sldPos->MinValue(), frame->sldPos->Value());
    EXPECT_EQ("00:00:00", Text(frame->lblTime));
    EXPECT_FALSE(frame->sldPos->Enabled());
    // Play after Stop starts again from the beginning (not from the second it was stopped in): no
    // further in than the time the call took.
    using Ms = std::chrono::duration<double, std::milli>;
    const auto playing = std::chrono::steady_clock::now();
    frame->Play();
    const double at = frame->Player->CurrentTime();
    EXPECT_LT(at, Ms(std::chrono::steady_clock::now() - playing).count() + 500.0);

    frame->CloseFile();
    EXPECT_FALSE(frame->IsOpened());
    EXPECT_EQ(0, frame->PlayState);
    ExpectStatus("No video", nullptr);
    EXPECT_EQ("00:00:00", Text(frame->lblDuration));
    EXPECT_FALSE(frame->acPlay->Enabled());
    EXPECT_FALSE(frame->btnFit->Enabled());
    EXPECT_FALSE(frame->tmrTime->Enabled());
}

TEST_F(PlayerFrame, AFileThatCannotOpenLeavesNoFile)
{
    const std::string path = scratch.File("broken.avi");
    std::ofstream(path, std::ios::binary) << std::string(4096, 'x');
    EXPECT_EQ(0, frame->OpenFile(UnicodeString(path)));
    EXPECT_EQ(0, frame->OpenFile(u""));
    EXPECT_FALSE(frame->IsOpened());
    ExpectStatus("No video", nullptr);
    EXPECT_FALSE(frame->acPlay->Enabled());
    EXPECT_FALSE(frame->btnFit->Enabled());
    frame->Play();
    EXPECT_EQ(0, frame->PlayState);
}

TEST_F(PlayerFrame, TheEndOfTheTakeStopsAtTheStart)
{
    ASSERT_EQ(1, frame->OpenFile(UnicodeString(Take(160, 120, 1))));
    frame->Play();
    ASSERT_TRUE(PumpUntil([&] { return frame->PlayState == 3; }, 15000));
    ExpectStatus("Stopped", frame->imgStatusStop);
    EXPECT_EQ(frame->sldPos->MinValue(), frame->sldPos->Value());
    EXPECT_EQ("00:00:00", Text(frame->lblTime));
    EXPECT_EQ(frame->acPlay, frame->PlayButtonAction());
    // It plays again.
    frame->Play();
    EXPECT_EQ(1, frame->PlayState);
    ASSERT_TRUE(PumpUntil([&] { return frame->sldPos->Value() > 0; }));
}

TEST_F(PlayerFrame, FitIsOfferedFrom407By255)
{
    struct Case
    {
        int width, height;
        bool fit;
    };
    // The least size that is offered, and one short of it in either direction.
    for (const Case& c : {Case{407, 255, true}, Case{406, 255, false}, Case{407, 254, false},
                          Case{640, 480, true}, Case{400, 300, false}}) {
        SCOPED_TRACE(N(c.width) + "x" + N(c.height));
        ASSERT_EQ(1, frame->OpenFile(UnicodeString(Take(c.width, c.height, 1))));
        EXPECT_EQ(c.width, frame->VideoWidth());
        EXPECT_EQ(c.fit, frame->btnFit->Enabled());
    }
    frame->CloseFile();
    EXPECT_EQ(0, frame->VideoWidth());
}

TEST_F(PlayerFrame, TheSoundImageFollowsTheVolume)
{
    struct Case
    {
        int percent;
        int image;
        bool muted;
    };
    const int max = frame->trbVolume->MaxValue();
    ASSERT_EQ(65535, max);
    for (const Case& c :
         {Case{80, TFrameQIVPCPlayer::imgSoundFull, false}, Case{0, TFrameQIVPCPlayer::imgMute, true},
          Case{5, TFrameQIVPCPlayer::imgSoundNone, false}, Case{30, TFrameQIVPCPlayer::imgSoundMin, false},
          Case{10, TFrameQIVPCPlayer::imgSoundNone, false}, Case{51, TFrameQIVPCPlayer::imgSoundFull, false},
          Case{50, TFrameQIVPCPlayer::imgSoundMin, false}}) {
        SCOPED_TRACE(N(c.percent) + " %");
        const int value = c.percent == 0 ? 0 : max * c.percent / 100 + 1;
        frame->trbVolume->SetValue(value);
        EXPECT_EQ(TFrameQIVPCPlayer::ImageName(c.image),
                  UnicodeString(TFrameQIVPCPlayer::ImageName(frame->SoundImage())));
        EXPECT_EQ(c.muted, frame->Player->GetAudioMute());
        EXPECT_EQ(value, frame->Player->GetAudioVolume());
        EXPECT_EQ(N(c.percent) + " %", frame->trbVolume->Hint().ToUtf8());
        EXPECT_EQ(c.muted ? "Unmute" : "Mute", frame->btnSound->Hint().ToUtf8());
    }

    // The sound button mutes and gives back the slider's sound; at the minimum it opens it fully.
    frame->trbVolume->SetValue(max * 30 / 100 + 1);
    frame->btnSoundClick(frame->btnSound);
    EXPECT_TRUE(frame->Player->GetAudioMute());
    EXPECT_EQ(TFrameQIVPCPlayer::imgMute, frame->SoundImage());
    EXPECT_EQ("Unmute", frame->btnSound->Hint().ToUtf8());
    frame->btnSoundClick(frame->btnSound);
    EXPECT_FALSE(frame->Player->GetAudioMute());
    EXPECT_EQ(TFrameQIVPCPlayer::imgSoundMin, frame->SoundImage());
    frame->trbVolume->SetValue(0);
    frame->btnSoundClick(frame->btnSound);
    EXPECT_EQ(max, frame->trbVolume->Value());
    EXPECT_FALSE(frame->Player->GetAudioMute());
    EXPECT_EQ(TFrameQIVPCPlayer::imgSoundFull, frame->SoundImage());

    // Up and Down step by a percent, to the ends.
    struct Key
    {
        int from;
        WORD key;
        int to;
    };
    for (const Key& k :
         {Key{max * 30 / 100 + 1, VK_UP, 31 * max / 100}, Key{max * 30 / 100 + 1, VK_DOWN, 29 * max / 100},
          Key{max, VK_UP, max}, Key{100, VK_DOWN, 0}}) {
        frame->trbVolume->SetValue(k.from);
        WORD key = k.key;
        frame->trbVolumeKeyDown(frame->trbVolume, key, TShiftState{});
        EXPECT_EQ(k.to, frame->trbVolume->Value()) << k.from << " " << k.key;
        EXPECT_EQ(k.key, key) << "the key is passed on";
    }
}

// ---- Under Xvfb, with the mouse and the keyboard ----

constexpr const char* kChild = "ORBELLE_PLAYER_FRAME_CHILD";

void KeepScreen(const std::string& name)
{
    // What the last input changed is painted first.
    for (int i = 0; i < 5; ++i) {
        Application->ProcessMessages();
    }
    const std::string shot = (TestSupport::ScratchFolder::TempRoot() / name).string();
    if (TestSupport::RunTool({"import", "-window", "root", shot}).Succeeded()) {
        TestSupport::KeepArtifact(shot, name);
    }
}

TEST(PlayerFrameXvfbTest, TheSeekBarAndTheVolumePopUpUnderTheMouse)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    EXPECT_EQ(0, TestSupport::RunChildOnXvfb("PlayerFrameXvfbChild.TheSeekBarAndTheVolumePopUpUnderTheMouse",
                                             {std::string(kChild) + "=1", "ORBELLE_SOUND_BACKEND=fake"},
                                             "1024x768x24", 150, 200));
}

class PlayerFrameXvfbChild : public PlayerFrame
{
protected:
    // The screen point of a control's client point.
    TPoint Screen(TControl* control, int x, int y) const { return control->ClientToScreen(TPoint(x, y)); }
    bool ThumbUnder(int screenX) const
    {
        const TRect thumb = frame->sldPos->ThumbRect();
        const TPoint origin = Screen(frame->sldPos, 0, 0);
        return screenX >= origin.x + thumb.left && screenX < origin.x + thumb.right;
    }
};

TEST_F(PlayerFrameXvfbChild, TheSeekBarAndTheVolumePopUpUnderTheMouse)
{
    if (!std::getenv(kChild)) {
        GTEST_SKIP() << "runs only as the child of PlayerFrameXvfbTest";
    }
    ASSERT_TRUE(PumpUntil([&] { return frame->sldPos->Width() == 512; }));
    ASSERT_EQ(1, frame->OpenFile(UnicodeString(Take(640, 480, 20))));
    const double duration = frame->Player->Duration();
    ASSERT_NEAR(20000.0, duration, 200.0);
    TspSkinTrackBar* bar = frame->sldPos;

    // While playing: the press jumps to the middle, holds the thumb under the mouse (playback
    // held, the button still Pause), a move drags it, and the release plays on from there.
    frame->Play();
    ASSERT_TRUE(PumpUntil([&] { return frame->Player->CurrentTime() > 300; }));
    const TPoint middle = Screen(bar, bar->Width() / 2, bar->Height() / 2);
    ASSERT_TRUE(Drive({"mousemove", N(middle.x), N(middle.y), "mousedown", "1"},
                      [&] { return frame->Dragging && bar->ThumbPressed(); }));
    EXPECT_EQ(2, frame->PlayState);
    EXPECT_EQ(frame->acPause, frame->PlayButtonAction());
    EXPECT_TRUE(ThumbUnder(middle.x));
    EXPECT_EQ(bar->ValueAt(bar->Width() / 2, bar->Height() / 2), bar->Value());
    // One step of the bar is one pixel of its track.
    EXPECT_EQ(bar->Width() - bar->ThumbRect().Width(), bar->MaxValue());
    EXPECT_NEAR(duration / 2, frame->Player->CurrentTime(), 600.0);
    KeepScreen("player-frame-seek-held.png");
    const int held = bar->Value();
    ASSERT_TRUE(
        Drive({"mousemove", N(middle.x + 60), N(middle.y)}, [&] { return bar->Value() > held + 40; }));
    EXPECT_TRUE(ThumbUnder(middle.x + 60));
    EXPECT_EQ(2, frame->PlayState);
    const double dragged = frame->Player->CurrentTime();
    EXPECT_NEAR(duration * bar->Value() / bar->MaxValue(), dragged, 600.0);
    ASSERT_TRUE(Drive({"mouseup", "1"}, [&] { return frame->PlayState == 1; }));
    EXPECT_FALSE(frame->Dragging);
    EXPECT_EQ(frame->acPause, frame->PlayButtonAction());
    ASSERT_TRUE(PumpUntil([&] { return frame->Player->CurrentTime() > dragged + 400; }));
    EXPECT_LT(frame->Player->CurrentTime(), dragged + 5000)
        << "playback did not go on from the dragged place";
    KeepScreen("player-frame-playing.png");

    // While paused: the click moves the place and playback stays held.
    frame->Pause();
    const TPoint quarter = Screen(bar, bar->Width() / 4, bar->Height() / 2);
    ASSERT_TRUE(Drive({"mousemove", N(quarter.x), N(quarter.y), "click", "1"},
                      [&] {
                          return !frame->Dragging &&
                                 bar->Value() == bar->ValueAt(bar->Width() / 4, bar->Height() / 2);
                      }))
        << "dragging " << frame->Dragging << ", value " << bar->Value() << " of " << bar->MaxValue();
    EXPECT_EQ(2, frame->PlayState);
    EXPECT_EQ("Paused", frame->lblStatus->Caption().ToUtf8());
    EXPECT_EQ(frame->acPlay, frame->PlayButtonAction());
    const double paused = frame->Player->CurrentTime();
    EXPECT_NEAR(duration / 4, paused, 600.0);
    // Some timer ticks later the place has not moved.
    const auto start = std::chrono::steady_clock::now();
    PumpUntil([&] { return std::chrono::steady_clock::now() - start > std::chrono::milliseconds(500); });
    EXPECT_EQ(2, frame->PlayState);
    EXPECT_NEAR(paused, frame->Player->CurrentTime(), 1.0);
    KeepScreen("player-frame-paused.png");

    // The volume pop-up: a click outside only closes it; the control under the click gets none.
    const TPoint volume = Screen(frame->btnVolume, 7, 14);
    ASSERT_TRUE(Drive({"mousemove", N(volume.x), N(volume.y), "click", "1"},
                      [&] { return frame->pnlVolume->Visible(); }));
    EXPECT_TRUE(frame->btnVolume->Down());
    KeepScreen("player-frame-volume.png");
    const TPoint stop = Screen(frame->btnStop, 14, 14);
    ASSERT_TRUE(Drive({"mousemove", N(stop.x), N(stop.y), "click", "1"},
                      [&] { return !frame->pnlVolume->Visible(); }));
    EXPECT_FALSE(frame->btnVolume->Down());
    EXPECT_EQ(2, frame->PlayState) << "the click outside the pop-up reached the Stop button";
    // Escape closes it too; a click inside leaves it open.
    ASSERT_TRUE(Drive({"mousemove", N(volume.x), N(volume.y), "click", "1"},
                      [&] { return frame->pnlVolume->Visible(); }));
    const TPoint slider = Screen(frame->trbVolume, 10, 60);
    ASSERT_TRUE(Drive({"mousemove", N(slider.x), N(slider.y), "click", "1"},
                      [&] { return frame->trbVolume->Value() < 65535; }));
    EXPECT_TRUE(frame->pnlVolume->Visible());
    ASSERT_TRUE(Drive({"key", "Escape"}, [&] { return !frame->pnlVolume->Visible(); }));

    // Ctrl+P plays and pauses, Ctrl+S stops.
    ASSERT_TRUE(Drive({"key", "ctrl+p"}, [&] { return frame->PlayState == 1; }));
    ASSERT_TRUE(Drive({"key", "ctrl+p"}, [&] { return frame->PlayState == 2; }));
    ASSERT_TRUE(Drive({"key", "ctrl+s"}, [&] { return frame->PlayState == 3; }));
}

} // namespace
