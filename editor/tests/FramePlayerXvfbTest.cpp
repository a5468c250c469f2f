// The player frame as a user meets it, on a private X display with real pointer and key input
// from xdotool: Play starts the pictures moving, a second click pauses, Next Frame steps one
// frame, the full-screen button fills the screen and Escape brings the picture back. Screenshots
// of the paused, playing and full-screen player go to the artefact folder.

#include "PlayerTestSupport.h"

#include "editor/TFramePlayer.h"
#include "editor/TPlayerScreen.h"

#include "platform/com/ComRuntime.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using TestSupport::PumpUntil;

// Runs xdotool and waits, running the event loop, until it is done and the condition holds.
bool Drive(const std::vector<std::string>& args, const std::function<bool()>& done)
{
    const pid_t pid = TestSupport::StartXdotool(args);
    if (pid <= 0) {
        return false;
    }
    const bool reached = PumpUntil(done, 30000);
    TestSupport::WaitChild(pid, 30);
    return reached;
}

std::vector<std::string> ClickOn(TControl* control)
{
    const TPoint p = control->ClientToScreen(TPoint(control->Width() / 2, control->Height() / 2));
    return {"mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"};
}

// A screenshot of the whole display, kept as an artefact.
void Screenshot(const std::string& name)
{
    TestSupport::ScratchFolder scratch("shot");
    const std::string png = (scratch.Path() / name).string();
    Application->ProcessMessages();
    const TestSupport::ToolResult shot = TestSupport::RunTool({"import", "-window", "root", png});
    ASSERT_TRUE(shot.Succeeded()) << shot.err;
    TestSupport::KeepArtifact(png, name);
}

} // namespace

TEST(ChildProcess, FramePlayerOnScreen)
{
    if (!std::getenv("ORBELLE_PLAYER_CHILD")) {
        GTEST_SKIP() << "runs only as the child of FramePlayerXvfb.PlayPauseStepAndFullScreen";
    }
    setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        // Long enough that the play still runs when the pause comes, however slow the machine
        // (a screenshot is taken between).
        const std::string clip = PlayerTest::Clip(320, 240, 60);
        ASSERT_FALSE(clip.empty());
        PlayerTest::ClipTimeLine timeLine(clip);
        auto form = std::make_unique<TForm>(nullptr);
        form->SetCaption(u"Preview");
        form->SetBounds(40, 40, 480, 420);
        auto* player = new TFramePlayer(form.get());
        player->SetParent(form.get());
        player->SetAlign(alClient);
        player->SetScreenMode(TFramePlayer::screenModeFullScreen);
        ASSERT_TRUE(player->SetXMLSource(timeLine.Xml()));
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 30000));
        player->SetPosition(1000);
        Screenshot("player-paused.png");

        // Play: the pictures move on.
        ASSERT_TRUE(Drive(ClickOn(player->btnPlay), [&] { return player->GetCurrentTime() >= 1800; }));
        EXPECT_EQ(player->GetState(), 1);
        EXPECT_EQ(player->btnPlay->Caption(), u"") << "the buttons show pictures only";
        Screenshot("player-playing.png");
        ASSERT_TRUE(Drive(ClickOn(player->btnPlay), [&] { return player->GetState() == 2; }));
        const double paused = player->GetCurrentTime();
        ASSERT_TRUE(Drive(ClickOn(player->btnNextFrame), [&] { return player->GetCurrentTime() > paused; }));
        EXPECT_NEAR(player->GetCurrentTime(), (std::floor(paused / 40 + 1e-6) + 1) * 40, 1e-6);

        // Full screen and back with Escape.
        ASSERT_TRUE(Drive(ClickOn(player->btnFullScreen), [&] { return player->IsFullScreen(); }));
        ASSERT_TRUE(PumpUntil(
            [&] {
                TCustomForm* top = Screen->ActiveForm();
                return top && top != form.get() && TestSupport::Exposed(top->Widget());
            },
            30000));
        Screenshot("player-fullscreen.png");
        ASSERT_TRUE(Drive({"key", "Escape"}, [&] { return !player->IsFullScreen(); }));
        form.reset();
    }
    CoUninitialize();
}

TEST(FramePlayerXvfb, PlayPauseStepAndFullScreen)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("import");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.FramePlayerOnScreen", {"ORBELLE_PLAYER_CHILD=1"},
                                          "800x600x24", 120, 150),
              0);
}
