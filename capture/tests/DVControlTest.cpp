// The camcorder's tape transport over the capture control's scripted tape deck: attaching by
// device type, the commands and the status moves they make, which commands the shell may offer,
// and the status and time-code events of the 200 ms poll.

#include "ScriptedCaptureDevices.h"

#include "capture/VideoCaptureDVControl.h"
#include "capture/XUQivUseful.h"

#include "suite/QivDxGrab4/QivDxGrab4.h"

#include "platform/win/WinString.h"

#include "platform/testing/EventPump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Qiv_VideoCapture;
using TestSupport::PumpUntil;

constexpr const char* kDevices = "device Tape Deck\n  type 1\n  output dvsd 720x576 25\n  cassette\n"
                                 "device Camcorder\n  type 1\n  output dvsd 720x576 25\n"
                                 "device Web Cam\n  type 2\n";

class DVControlTest : public CaptureTests::ScriptedDevicesTest
{
protected:
    void SetUp() override
    {
        ScriptedDevicesTest::SetUp();
        UseTable(kDevices);
        control = MakeControl();
        control->DetectDevices(7);
    }
    void Select(int device)
    {
        control->StopDevice();
        control->set_deviceNum(device);
        control->StartDevice();
        dv.SetCaptureControl(control);
    }
    // Waits for the poll to report status.
    bool Polled(int32_t status)
    {
        return PumpUntil([&] { return lastStatus == status; }, 30000);
    }
    // Runs the event loop until done() holds and notes whether the poll kept up with the tape's
    // clock all the while: a poll is due every 200 ms and runs in the next pass of the loop, so
    // passes less than 800 ms apart leave no second of the tape without a poll. On a busy machine
    // that held the loop up longer a poll finds two changes at once and reports the last.
    bool PumpWhilePolling(const std::function<bool()>& done, bool& keptUp)
    {
        auto last = std::chrono::steady_clock::now();
        keptUp = true;
        return PumpUntil(
            [&] {
                const auto now = std::chrono::steady_clock::now();
                keptUp = keptUp && now - last < std::chrono::milliseconds(800);
                last = now;
                return done();
            },
            30000);
    }

    TCVideoDxCapture4* control = nullptr;
    VideoCaptureDVControl dv;
    int32_t lastStatus = -1;
};

TEST_F(DVControlTest, AttachesOnlyToDVDevicesAndPollsOnlyATape)
{
    EXPECT_FALSE(dv.IsConnected());
    EXPECT_EQ(dv.GetStatus(), 0);
    EXPECT_FALSE(dv.IsCassetteMode());
    EXPECT_FALSE(dv.CanSetStatus(1));
    dv.DVCamSetStatus(1); // nothing to drive: nothing happens

    Select(0);
    EXPECT_TRUE(dv.IsConnected());
    EXPECT_TRUE(dv.IsCassetteMode());
    EXPECT_TRUE(dv.Polling());

    // Camera mode: commands go nowhere near a tape, no polling, nothing to offer.
    Select(1);
    EXPECT_TRUE(dv.IsConnected());
    EXPECT_FALSE(dv.IsCassetteMode());
    EXPECT_FALSE(dv.Polling());
    EXPECT_FALSE(dv.CanSetStatus(1));

    // A web camera releases the DV interface held before.
    Select(0);
    ASSERT_TRUE(dv.Polling());
    Select(2);
    EXPECT_FALSE(dv.IsConnected());
    EXPECT_FALSE(dv.Polling());
    dv.SetCaptureControl(nullptr);
    EXPECT_FALSE(dv.IsConnected());
}

TEST_F(DVControlTest, WindingFromAStopIsFastestAndFromPlayIsNormal)
{
    Select(0);
    // The tape moves with the clock and a rewind that reaches its start stops it: the tape is first
    // stepped five minutes in, frame by frame, so that no rewind below reaches the start however
    // long a busy machine takes between two calls (the fastest would need fifteen seconds).
    for (int frame = 0; frame < 5 * 60 * 25; ++frame) {
        dv.DVCamSetStatus(8);
    }
    struct Case
    {
        int32_t from;    // status the tape is brought to first
        int32_t command; // then this command
        int32_t status;  // gives this status
    };
    const Case cases[] = {
        {2, 4, 10}, {1, 4, 4}, {2, 5, 11}, {1, 5, 5}, {2, 1, 1}, {1, 3, 3}, {1, 2, 2}, {3, 8, 3}, {3, 9, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " then " << c.command);
        dv.DVCamSetStatus(c.from);
        ASSERT_EQ(dv.GetStatus(), c.from);
        dv.DVCamSetStatus(c.command);
        EXPECT_EQ(dv.GetStatus(), c.status);
    }
    dv.DVCamSetStatus(7); // no such command: nothing happens
    EXPECT_EQ(dv.GetStatus(), 3);
}

TEST_F(DVControlTest, StoppingIsLogged)
{
    TXUQivUseful module(nullptr);
    XUQivUseful = &module;
    const std::string log = (scratch_.Path() / "capture.log").string();
    module.CreateLog(Platform::Utf8ToUtf16(log));
    dv.DVCamSetStatus(2); // no DV interface: the first line only
    Select(0);
    dv.DVCamSetStatus(1);
    dv.DVCamSetStatus(2);
    EXPECT_EQ(dv.GetStatus(), 2);
    XUQivUseful = nullptr;
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (line.find("VideoCaptureDVControl") != std::string::npos) {
            lines.push_back(line);
        }
    }
    EXPECT_EQ(lines,
              (std::vector<std::string>{"\tVideoCaptureDVControl::DVCamSetStatus - DVCamStop()\r",
                                        "\tVideoCaptureDVControl::DVCamSetStatus - DVCamStop()\r",
                                        "\t\tVideoCaptureDVControl::DVCamStop - DVControl::Stop()\r"}));
}

TEST_F(DVControlTest, TheShellMayOfferWhatSuitsTheLastPolledStatus)
{
    dv.OnStatusChange = [&](int32_t status) { lastStatus = status; };
    Select(0);
    // Before the first poll the status is unknown: every command may be offered.
    for (int32_t code : {1, 2, 3, 4, 5, 8, 9}) {
        EXPECT_TRUE(dv.CanSetStatus(code)) << code;
    }
    EXPECT_FALSE(dv.CanSetStatus(0)) << "the status it has";

    struct Case
    {
        int32_t status;
        std::vector<int32_t> offered;
    };
    const Case cases[] = {
        {2, {1, 4, 5}},
        {1, {2, 3, 4, 5}},
        {3, {1, 2, 4, 5, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        dv.DVCamSetStatus(c.status);
        ASSERT_TRUE(Polled(c.status));
        std::vector<int32_t> offered;
        for (int32_t code : {0, 1, 2, 3, 4, 5, 6, 8, 9}) {
            if (dv.CanSetStatus(code)) {
                offered.push_back(code);
            }
        }
        EXPECT_EQ(offered, c.offered);
    }
}

TEST_F(DVControlTest, TimeCodesAreReportedWhenTheyChangeAndTheFirstOneOncePerRequest)
{
    std::vector<std::string> events;
    dv.OnStatusChange = [&](int32_t status) {
        lastStatus = status;
        events.push_back("status " + std::to_string(status));
    };
    std::vector<uint32_t> seconds;
    dv.OnTimeCode = [&](uint32_t h, uint32_t m, uint32_t s) {
        events.push_back("time " + std::to_string(h) + ":" + std::to_string(m) + ":" + std::to_string(s));
        seconds.push_back(h * 3600 + m * 60 + s);
    };
    dv.OnFirstTimeCode = [&] { events.push_back("first"); };
    // Later time codes than the ones before, each once: every one when the poll kept up.
    const auto rising = [&](size_t from) {
        for (size_t i = from + 1; i < seconds.size(); ++i) {
            if (seconds[i] <= seconds[i - 1]) {
                return false;
            }
        }
        return true;
    };
    Select(0);

    // A stopped tape at 0:0:0: a status, no time code.
    ASSERT_TRUE(Polled(2));
    PumpUntil([] { return false; }, 500);
    EXPECT_EQ(events, std::vector<std::string>{"status 2"});

    // Playing: the second changes once a second; the first change also brings the first time
    // code, before the time code of the same tick.
    dv.PlayStartedByCapture = true;
    dv.FirstTimeCodePending = true;
    dv.DVCamPlay();
    bool keptUp = true;
    ASSERT_TRUE(PumpWhilePolling([&] { return !seconds.empty() && seconds.back() >= 3; }, keptUp))
        << testing::PrintToString(events);
    if (keptUp) {
        EXPECT_EQ(events, (std::vector<std::string>{"status 2", "status 1", "first", "time 0:0:1",
                                                    "time 0:0:2", "time 0:0:3"}));
    } else {
        ASSERT_GE(events.size(), 4u) << testing::PrintToString(events);
        EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 3),
                  (std::vector<std::string>{"status 2", "status 1", "first"}));
        EXPECT_EQ(events.size(), 3 + seconds.size()) << testing::PrintToString(events);
        EXPECT_TRUE(rising(0)) << testing::PrintToString(events);
    }
    EXPECT_FALSE(dv.FirstTimeCodePending);

    // Without a capture having started the tape, a pending first time code waits.
    dv.PlayStartedByCapture = false;
    dv.FirstTimeCodePending = true;
    events.clear();
    const size_t before = seconds.size();
    ASSERT_TRUE(PumpWhilePolling([&] { return events.size() >= 1; }, keptUp));
    if (keptUp) {
        EXPECT_EQ(events, std::vector<std::string>{"time 0:0:4"});
    } else {
        ASSERT_EQ(events.size(), 1u) << testing::PrintToString(events);
        EXPECT_EQ(events[0].rfind("time ", 0), 0u) << events[0];
        EXPECT_TRUE(rising(before - 1)) << testing::PrintToString(events);
    }
    EXPECT_TRUE(dv.FirstTimeCodePending);

    // Stopped again: no more time codes.
    dv.DVCamStop();
    ASSERT_TRUE(Polled(2));
    events.clear();
    PumpUntil([] { return false; }, 1200);
    EXPECT_TRUE(events.empty()) << testing::PrintToString(events);
}

TEST_F(DVControlTest, AHandlerThatThrowsCostsOneTickOnly)
{
    int calls = 0;
    dv.OnStatusChange = [&](int32_t status) {
        lastStatus = status;
        ++calls;
        throw Exception(u"the shell's handler failed");
    };
    Select(0);
    ASSERT_TRUE(Polled(2));
    dv.DVCamSetStatus(1);
    EXPECT_TRUE(Polled(1)) << "the poll goes on after the exception";
    EXPECT_EQ(calls, 2);
}

} // namespace
