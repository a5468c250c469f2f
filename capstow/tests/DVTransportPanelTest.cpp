// The camcorder's transport bar of Capstow's main window over the scripted tape deck: the
// fourteen commands and the submenu, the middle button that is play or pause, the commands the
// tape accepts, the status texts and the time code, the bar's layout, and the captures the tape
// ends by itself.

#include "CapstowModules.h"
#include "capstow/tests/DisplayTools.h"
#include "capture/tests/ScriptedCaptureDevices.h"

#include "capstow/CapstowMainFormHooks.h"
#include "capstow/CapstowPanelHooks.h"
#include "capstow/CapstowStartUp.h"
#include "capstow/DVTransportPanel.h"
#include "capstow/TCapstowMainForm.h"
#include "capture/VideoCaptureDVControl.h"
#include "capture/XUQivUseful.h"

#include "foundation/TLanguageData.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TestSupport::PumpUntil;

// ConnectTape selects device 0, so the tape deck has to stay the first device of this script.
constexpr const char* kTapeDeck = "device Tape Deck\n  type 1\n  output dvsd 720x576 25\n  cassette\n";

// Each test gets its own main form with its bar, a table holding just the tape deck, and a
// StopCapture hook that counts instead of stopping anything. The tape is not connected by SetUp;
// tests that need it call ConnectTape.
class DVTransportPanelTest : public CaptureTests::ScriptedDevicesTest
{
protected:
    void SetUp() override
    {
        ScriptedDevicesTest::SetUp();
        CaptureTests::StartCapstowModules();
        XUQivUseful->CreateLog(UnicodeString((scratch_.Path() / "Capstow.log").string()));
        InstallCapstowPanelHooks(GetCapstowMainFormHooks());
        // Set after InstallCapstowPanelHooks so that the counter is what stays in the slot. The
        // lambda keeps a pointer to this fixture, while the hook table lives outside it, which is
        // why TearDown empties the table.
        GetCapstowMainFormHooks().StopCapture = [this](TCapstowMainForm&) { ++stops; };
        UseTable(kTapeDeck);
        form = std::make_unique<TCapstowMainForm>(nullptr);
        // Looked up from the form, so the form has to exist first.
        bar = DVTransportPanelOf(*form);
    }
    void TearDown() override
    {
        // The form goes while its hooks are still in place; only then are they cleared, which also
        // drops the lambda that points at this fixture.
        form.reset();
        GetCapstowMainFormHooks() = {};
        ScriptedDevicesTest::TearDown();
    }

    // The tape deck connected as the device connection does it, its first poll waited for.
    Qiv_VideoCapture::VideoCaptureDVControl* ConnectTape()
    {
        TCVideoDxCapture4* control = form->CVideoDxCapture4;
        control->DetectDevices(7);
        control->set_deviceNum(0);
        control->StartDevice();
        Qiv_VideoCapture::VideoCaptureDVControl* dv = form->Parameters()->GetDVControl();
        dv->SetCaptureControl(control);
        // The wait's result is not returned, so a timeout shows in what the caller checks next,
        // such as the assertion on the "Stop" caption.
        PumpUntil([&] { return bar->LabelDVCommand->Caption() == u"Stop"; }, 30000);
        return dv;
    }

    std::string Log() const
    {
        // Binary mode keeps the line ends as they were written, because the searches look for
        // "\r\n". A file that can't be opened gives an empty string.
        std::ifstream in(scratch_.Path() / "Capstow.log", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    std::unique_ptr<TCapstowMainForm> form;
    DVTransportPanel* bar = nullptr;
    int stops = 0;
};

TEST_F(DVTransportPanelTest, FourteenCommandsOfTheirCategoryAndTheSubmenuInTableOrder)
{
    ASSERT_NE(bar, nullptr);
    // The order matters: the seven captioned actions come first, in the order of the submenu, and
    // the loop over the submenu indexes this table directly. The seven caption-less twins follow
    // with the same tags, hints and images.
    const struct
    {
        TAction* action;
        // The tags are the numbers that StatusTexts pairs with the same commands: 1 is play, 2
        // stop, 3 pause, 4 forward, 5 rewind, 8 and 9 the two steps.
        int tag;
        const char16_t* caption;
        const char16_t* hint;
        int image;
    } cases[] = {
        {bar->DVCamPlay, 1, u"Play", u"Play", 8},
        {bar->DVCamPause, 3, u"Pause", u"Pause", 7},
        {bar->DVCamStop, 2, u"Stop", u"Stop", 12},
        {bar->DVCamStepRewind, 9, u"Step Backward", u"Step Rewind", 9},
        {bar->DVCamStepForward, 8, u"Step Forward", u"Step Forward", 5},
        {bar->DVCamRewind, 5, u"Rewind", u"Rewind", 11},
        {bar->DVCamForward, 4, u"Forward", u"Forward", 2},
        {bar->DVCamPlayWithOutCaption, 1, u"", u"Play", 8},
        {bar->DVCamPauseWithOutCaption, 3, u"", u"Pause", 7},
        {bar->DVCamStopWithOutCaption, 2, u"", u"Stop", 12},
        {bar->DVCamStepRewindWithOutCaption, 9, u"", u"Step Rewind", 9},
        {bar->DVCamStepForwardWithOutCaption, 8, u"", u"Step Forward", 5},
        {bar->DVCamRewindWithOutCaption, 5, u"", u"Rewind", 11},
        {bar->DVCamForwardWithOutCaption, 4, u"", u"Forward", 2},
    };
    int inCategory = 0;
    // Counts over the form's whole action list, so an action added to the category without a row
    // in the table fails here too.
    for (int i = 0; i < form->ActionList->ActionCount(); ++i) {
        inCategory += form->ActionList->Actions(i)->Category() == u"DVCamControls";
    }
    EXPECT_EQ(inCategory, 14);
    for (const auto& c : cases) {
        ASSERT_NE(c.action, nullptr);
        EXPECT_EQ(c.action->Tag(), c.tag) << c.action->Name();
        EXPECT_EQ(c.action->Caption(), c.caption) << c.action->Name();
        EXPECT_EQ(c.action->Hint(), c.hint) << c.action->Name();
        EXPECT_EQ(c.action->ImageIndex(), c.image) << c.action->Name();
        EXPECT_EQ(c.action->Category(), u"DVCamControls");
    }
    TMenuItem* submenu = bar->MenuDVCamControls;
    EXPECT_EQ(submenu->Caption(), u"DV Camera Controls");
    // Fatal on a mismatch, as the loop below reads items 0 to 6.
    ASSERT_EQ(submenu->Count(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(submenu->Items(i)->Action(), cases[i].action) << i;
    }
    EXPECT_FALSE(form->PanelDVCamStatus->Visible()) << "hidden until a tape's video is in front";
    EXPECT_FALSE(bar->ButtonDVPause->Visible());
}

TEST_F(DVTransportPanelTest, TheMiddleButtonIsPlayOnAStoppedTapeAndPauseOnAPlayingOne)
{
    Qiv_VideoCapture::VideoCaptureDVControl* dv = ConnectTape();
    ASSERT_EQ(bar->LabelDVCommand->Caption(), u"Stop");
    // Lists the tags of the enabled captioned actions in the order of the loop, not by number.
    // Rewind stands before Forward there, so the expected lists end in 5, 4.
    const auto enabled = [&] {
        std::vector<int> tags;
        for (TAction* a : {bar->DVCamPlay, bar->DVCamPause, bar->DVCamStop, bar->DVCamStepRewind,
                           bar->DVCamStepForward, bar->DVCamRewind, bar->DVCamForward}) {
            if (a->Enabled()) {
                tags.push_back(int(a->Tag()));
            }
        }
        return tags;
    };
    EXPECT_EQ(bar->ButtonDVPlay->Action(), bar->DVCamPlayWithOutCaption);
    // 8 is the play image of the command table, and 7, expected once the tape plays, is the pause
    // image.
    EXPECT_EQ(bar->ButtonDVPlay->ShownImageIndex(), 8);
    EXPECT_TRUE(bar->DVCamPlay->Visible());
    EXPECT_FALSE(bar->DVCamPause->Visible());
    EXPECT_EQ(enabled(), (std::vector<int>{1, 5, 4})) << "play and winding from a stop";
    EXPECT_EQ(bar->DVCamPlayWithOutCaption->Enabled(), bar->DVCamPlay->Enabled());

    // The window's command reaches the tape; the poll brings the bar up to date.
    bar->DVCamPlayWithOutCaption->Execute();
    // Execute alone does not settle the bar: the caption follows the tape's status, so the test
    // pumps events until it changes. The checks after it mean nothing on a timeout, hence the
    // assertion.
    ASSERT_TRUE(PumpUntil([&] { return bar->LabelDVCommand->Caption() == u"Play"; }, 30000));
    EXPECT_EQ(dv->GetStatus(), 1);
    EXPECT_EQ(bar->ButtonDVPlay->Action(), bar->DVCamPauseWithOutCaption);
    EXPECT_EQ(bar->ButtonDVPlay->ShownImageIndex(), 7);
    EXPECT_FALSE(bar->DVCamPlay->Visible());
    EXPECT_TRUE(bar->DVCamPause->Visible());
    // Pause, stop, rewind and forward. Play drops out while playing, and the steps 9 and 8 are not
    // offered yet.
    EXPECT_EQ(enabled(), (std::vector<int>{3, 2, 5, 4}));

    // Pausing offers the steps.
    bar->DVCamPause->Execute();
    ASSERT_TRUE(PumpUntil([&] { return bar->LabelDVCommand->Caption() == u"Pause"; }, 30000));
    // Everything except pause itself, which the tape is already in.
    EXPECT_EQ(enabled(), (std::vector<int>{1, 2, 9, 8, 5, 4}));

    // Locked settings around a capture disable every command.
    form->UpdateDVControls(false);
    EXPECT_TRUE(enabled().empty());
    form->UpdateDVControls(true);
    EXPECT_FALSE(enabled().empty());
}

TEST_F(DVTransportPanelTest, WithoutACamcorderTheBarIsLeftAlone)
{
    // A text the bar never produces, so any update of the label would show. ConnectTape is not
    // called here, and status 1 would otherwise turn the caption to "Play" and the middle button
    // to pause.
    bar->LabelDVCommand->SetCaption(u"as it was");
    form->UpdateDVControls(true);
    form->DVCamStatusChange(1);
    EXPECT_EQ(bar->LabelDVCommand->Caption(), u"as it was");
    EXPECT_EQ(bar->ButtonDVPlay->Action(), bar->DVCamPlayWithOutCaption);
}

TEST_F(DVTransportPanelTest, StatusTexts)
{
    // 7 and 14 have no text although they lie within or next to the named range; 15 and -1 check
    // that numbers outside it give an empty text as well. Only 0 reads "Unknown".
    const struct
    {
        int32_t status;
        const char16_t* text;
    } cases[] = {
        {0, u"Unknown"},
        {1, u"Play"},
        {2, u"Stop"},
        {3, u"Pause"},
        {4, u"Forward"},
        {5, u"Rewind"},
        {6, u"Record"},
        {7, u""},
        {8, u"Step Forward"},
        {9, u"Step Backward"},
        {10, u"Fastest forward"},
        {11, u"Fastest rewind"},
        {12, u"Slowest forward"},
        {13, u"Slowest rewind"},
        {14, u""},
        {15, u""},
        {-1, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(bar->DVStatusText(c.status), c.text) << c.status;
    }
}

TEST_F(DVTransportPanelTest, TheTimeCodeShowsDashesOutOfItsRange)
{
    // The rows sit on both sides of each limit: 30:59:59 is the last time shown, while hour 31,
    // minute 60 or second 60 alone turns the whole text to dashes. UINT_MAX is the largest value
    // the unsigned hour can hold, and all zeros is a valid time.
    const struct
    {
        uint32_t hour, minute, second;
        const char16_t* text;
    } cases[] = {
        {31, 0, 0, u"--:--:--"}, {30, 59, 59, u"30:59:59"}, {0, 60, 0, u"--:--:--"},
        {0, 0, 60, u"--:--:--"}, {1, 2, 3, u"01:02:03"},    {UINT_MAX, 0, 0, u"--:--:--"},
        {0, 0, 0, u"00:00:00"},
    };
    for (const auto& c : cases) {
        // Through the window's time-code event, as the DV control reports it.
        form->ShowDVTime(c.hour, c.minute, c.second);
        EXPECT_EQ(bar->LabelDVTime->Caption(), c.text) << c.hour << ":" << c.minute << ":" << c.second;
    }
}

TEST_F(DVTransportPanelTest, TheTimeCodeKeepsToTheRightAndTheButtonsToTheMiddle)
{
    TPanel* status = form->PanelDVCamStatus;
    TPanel* controls = form->PanelDVCameraControls;
    // Left and Top count from the parent, so the centring sums below hold only if the buttons'
    // panel sits directly in the status panel.
    ASSERT_EQ(controls->Parent(), status);
    const struct
    {
        // Odd sizes are included because the halves are rounded down: controls 200 wide in 1001
        // would start at (1001 - 200) / 2 = 400, leaving 401 on the right.
        int width, height;
    } cases[] = {{560, 24}, {1001, 40}, {300, 31}};
    for (const auto& c : cases) {
        status->SetBounds(0, 0, c.width, c.height);
        // The label keeps 18 pixels to the right edge: 60 wide in a panel of 560, it would start
        // at 482.
        EXPECT_EQ(bar->LabelDVTime->Left(), c.width - bar->LabelDVTime->Width() - 18) << c.width;
        EXPECT_EQ(controls->Left(), (c.width - controls->Width()) / 2) << c.width;
        EXPECT_EQ(controls->Top(), (c.height - controls->Height()) / 2) << c.height;
    }
}

TEST_F(DVTransportPanelTest, TheTapeEndsACaptureUnlessItPlaysOrIsUnknownOnce)
{
    // The statuses of a row arrive one after another. A first 0 only sets the flag and a second in
    // a row stops the capture; {0, 1, 0} does not stop, because the 1 clears the flag in between.
    // Without a capture nothing is counted or remembered.
    const struct
    {
        bool capturing;
        std::vector<int32_t> statuses;
        int stops;
        bool unknownSeen;
    } cases[] = {
        {true, {2}, 1, false},      {true, {3}, 1, false},   {true, {6}, 1, false},
        {true, {4}, 1, false},      {true, {1}, 0, false},   {true, {0}, 0, true},
        {true, {0, 1}, 0, false},   {true, {0, 0}, 1, true}, {true, {0, 2}, 1, false},
        {true, {0, 1, 0}, 0, true}, {false, {2}, 0, false},  {false, {0, 0}, 0, false},
    };
    for (const auto& c : cases) {
        // All rows share one form, so the count, the capturing state and the flag are set afresh
        // for each.
        stops = 0;
        form->Capturing = c.capturing;
        form->DVUnknownStatusSeen = false;
        for (int32_t status : c.statuses) {
            form->DVCamStatusChange(status);
        }
        EXPECT_EQ(stops, c.stops) << testing::PrintToString(c.statuses) << " capturing " << c.capturing;
        EXPECT_EQ(form->DVUnknownStatusSeen, c.unknownSeen) << testing::PrintToString(c.statuses);
    }
    // The log gathers the lines of all rows, so it is read once after the loop. Status 1 was sent
    // during captures too, which gives the last check its weight.
    const std::string log = Log();
    EXPECT_NE(log.find("DVCamStatusChange - DV_STATUS = 2\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("DVCamStatusChange - StopCapture(): status != DV_STATUS_PLAY\r\n"), std::string::npos);
    EXPECT_NE(log.find("DVCamStatusChange - DV_STATUS = 0\r\n"), std::string::npos);
    EXPECT_NE(log.find("DVCamStatusChange - StopCapture(): status = DV_STATUS_UNKNOWN\r\n"),
              std::string::npos);
    EXPECT_EQ(log.find("DV_STATUS = 1\r\n"), std::string::npos) << "play is never logged";
}

// ---- under a private X display ----

using CaptureTests::Env;
using CaptureTests::On;

// A control's place in its form's client area.
TPoint InForm(TControl* control)
{
    TPoint at(0, 0);
    // Adds up the offsets through the parents and stops at the form, whose own place on the screen
    // must not count. A button at 30 in a panel at 200 gives 230.
    for (TControl* c = control; c && !dynamic_cast<TForm*>(c); c = c->Parent()) {
        at.x += c->Left();
        at.y += c->Top();
    }
    return at;
}

// Runs in a child process that the test below starts by this name; in an ordinary run it skips.
// Its findings go into the report as lines ending in 1 or 0, which the parent compares.
TEST_F(DVTransportPanelTest, ChildOnDisplay)
{
    if (Env("DV_BAR_CHILD") != "run") {
        GTEST_SKIP() << "run by TheUserPlaysTheTapeWithTheMiddleButton";
    }
    const std::string display = Env("DISPLAY");
    std::ofstream report(Env("DV_BAR_REPORT"));
    form->PanelDVCamStatus->SetVisible(true);
    form->PanelDVCamStatus->BringToFront();
    form->Show();
    ConnectTape();
    form->ShowDVTime(0, 12, 34);
    std::string window;
    // Searches again while pumping events, since the window has to be mapped before xdotool can
    // see it. The first id found is kept.
    PumpUntil(
        [&] {
            std::istringstream ids(
                TestSupport::RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Qiv Capstow$"},
                                     On(display))
                    .out);
            std::getline(ids, window);
            return !window.empty();
        },
        20000);
    report << "window " << !window.empty() << "\n";
    // The picture is taken into a scratch folder and kept from there. A failed picture is left out
    // of the report and does not change the outcome.
    const auto shoot = [&](const std::string& name) {
        TestSupport::ScratchFolder scratch("dv-bar-shot");
        const std::string png = scratch.File(name);
        if (TestSupport::RunTool({"import", "-window", window, png}, On(display)).Succeeded()) {
            TestSupport::KeepArtifact(png, name);
        }
    };
    report << "stopped, middle play " << (bar->ButtonDVPlay->Action() == bar->DVCamPlayWithOutCaption)
           << "\n";
    // Lets pending paints happen before the picture is taken.
    Application->ProcessMessages();
    shoot("capstow-dv-bar-stopped.png");
    const TPoint button = InForm(bar->ButtonDVPlay);
    // The offset of 12 moves the pointer off the button's corner and into it. The click names no
    // position, so the move has to come first.
    TestSupport::RunTool({"xdotool", "mousemove", "--window", window, std::to_string(button.x + 12),
                          std::to_string(button.y + 12)},
                         On(display));
    TestSupport::RunTool({"xdotool", "click", "1"}, On(display));
    report << "playing " << PumpUntil([&] { return bar->LabelDVCommand->Caption() == u"Play"; }, 20000)
           << "\n";
    report << "middle pause " << (bar->ButtonDVPlay->Action() == bar->DVCamPauseWithOutCaption) << "\n";
    Application->ProcessMessages();
    shoot("capstow-dv-bar-playing.png");
}

TEST(DVTransportPanelOnDisplayTest, TheUserPlaysTheTapeWithTheMiddleButton)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    TestSupport::ScratchFolder scratch("dv-bar");
    const std::string report = scratch.File("report.txt");
    // A skipped child would also exit with 0, so the exit code alone proves little; the report's
    // text does.
    ASSERT_EQ(TestSupport::RunChildOnXvfb("DVTransportPanelTest.ChildOnDisplay",
                                          {"DV_BAR_CHILD=run", "DV_BAR_REPORT=" + report}),
              0);
    std::ifstream in(report);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compared as a whole, so a missing line or a 0 shows which step failed.
    EXPECT_EQ(text, "window 1\nstopped, middle play 1\nplaying 1\nmiddle pause 1\n");
}

} // namespace
