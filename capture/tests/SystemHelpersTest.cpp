// The capture program's processor meter and system audio controller: the meter ticks once a
// second while started; the controller drives the system audio control library's line objects,
// answers its notifications for the matching line only, and logs a library that does not load.

#include "capture/CProcInfo.h"
#include "capture/TQivSystemAudioControl.h"
#include "capture/XUQivUseful.h"

#include "platform/sound/SoundBackend.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinMultimedia.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using TestSupport::PumpUntil;

TEST(ProcInfoTest, ReportsTheMachinesUsageOnceASecondWhileStarted)
{
    (void)Application;
    CProcInfo meter;
    int changes = 0;
    meter.OnChange = [&](CProcInfo* m) {
        EXPECT_EQ(&meter, m);
        ++changes;
    };
    EXPECT_EQ(0u, meter.usage);
    meter.Start();
    // Two ticks of a one-second timer; a loaded machine may hold the event loop back a while.
    ASSERT_TRUE(PumpUntil([&] { return changes >= 2; }, 15000));
    EXPECT_LE(meter.usage, 100u);
    meter.Stop();
    int stopped = changes;
    // Past a pause longer than the meter's second: its timer, had it still run, has fired by then
    // however slowly the loop goes.
    TestSupport::PumpPast(1300);
    EXPECT_EQ(stopped, changes) << "a stopped meter ticked";
    EXPECT_EQ(UnicodeString(u"4294967295"), FormatUnsigned(4294967295u));
    EXPECT_EQ(UnicodeString(u"0"), FormatUnsigned(0));
}

TEST(QivSystemAudioControlTest, MutesTheMicrophoneAndReportsItsNotificationsOnly)
{
    setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
    (void)Application;
    TQivSystemAudioControl control(UnicodeString(QIV_SYSTEM_AUDIO_CONTROL_PATH));
    std::vector<std::pair<int, int>> changes;
    control.OnChange = [&](int index, int id) { changes.emplace_back(index, id); };
    HWND window = AllocateHWnd([&](TMessage& m) {
        control.HandleMessage(m);
        m.Result = DefWindowProc(nullptr, m.Msg, m.WParam, m.LParam);
    });

    IQivSystemAudioControl* lineIn = control.CreateLine();
    ASSERT_TRUE(lineIn);
    EXPECT_FALSE(lineIn->Initialize(window, QivAudioLineIn)) << "the test system has no line-in";
    control.FreeLine(lineIn);
    IQivSystemAudioControl* mic = control.CreateLine();
    ASSERT_TRUE(mic);
    ASSERT_EQ(1, control.Count());
    ASSERT_TRUE(mic->Initialize(window, QivAudioMicrophone));
    ASSERT_TRUE(mic->IsUsable());
    ASSERT_FALSE(mic->IsMuted());
    mic->SetMute(TRUE);
    ASSERT_TRUE(PumpUntil([&] { return !changes.empty(); }));
    EXPECT_EQ(0, changes[0].first);
    EXPECT_EQ(int(mic->MuteControlIdentity(0)), changes[0].second);

    // A notification of another mixer or control changes nothing.
    changes.clear();
    TMessage other{};
    other.Msg = MM_MIXM_CONTROL_CHANGE;
    other.WParam = WPARAM(mic->MixerIdentity() + 1);
    other.LParam = LPARAM(mic->MuteControlIdentity(0));
    control.HandleMessage(other);
    other.WParam = WPARAM(mic->MixerIdentity());
    other.LParam = LPARAM(mic->VolumeControlIdentity(0));
    control.HandleMessage(other);
    EXPECT_TRUE(changes.empty());
    // The registered message is answered like the mixer's own.
    other.Msg = RegisterWindowMessageW(u"QIV_MSG_AUDIO_CONTROL_CHANGE");
    other.LParam = LPARAM(mic->MuteControlIdentity(0));
    control.HandleMessage(other);
    EXPECT_EQ(1u, changes.size());

    mic->SetMute(FALSE);
    control.FreeLine(0);
    EXPECT_EQ(0, control.Count());
    DeallocateHWnd(window);
}

TEST(QivSystemAudioControlTest, ALibraryThatDoesNotLoadIsLoggedAndMakesNoLines)
{
    (void)Application;
    TestSupport::ScratchFolder scratch("system-audio");
    TXUQivUseful useful(nullptr);
    XUQivUseful = &useful;
    std::string log = (scratch.Path() / "QivCapstow.log").string();
    useful.CreateLog(UnicodeString(log));
    std::string missing = (scratch.Path() / "QivSystemAudioControl.dll").string();
    {
        TQivSystemAudioControl control{UnicodeString(missing)};
        EXPECT_EQ(nullptr, control.CreateLine());
        EXPECT_EQ(0, control.Count());
        control.FreeLine(0);
    }
    XUQivUseful = nullptr;
    std::ifstream in(log, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(std::string::npos,
              bytes.find("Could not load audio control library\r\n\tpath:" + missing + "\r\n"))
        << bytes;
}

} // namespace
