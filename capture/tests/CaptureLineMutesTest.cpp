// The main window's muting of the recording lines on the sound system's test back end: the
// fake has a microphone "fake-mic" and no line-in.

#include "capture/CaptureLineMutes.h"
#include "capture/XUQivUseful.h"

#include "platform/sound/SoundBackend.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using TestSupport::PumpUntil;

// Asks the fake back end itself rather than the muting object, so the tests can hold the object's
// own account against the state of the device.
bool MicrophoneMuted()
{
    Sound::DeviceLevel level;
    EXPECT_TRUE(Sound::Backend().GetLevel(Sound::Direction::Capture, "fake-mic", level));
    return level.mute;
}

// Reads the level before writing it back, because SetLevel takes the whole structure and the
// fields other than the mute have to keep their values.
void SetMicrophoneMute(bool mute)
{
    Sound::DeviceLevel level;
    ASSERT_TRUE(Sound::Backend().GetLevel(Sound::Direction::Capture, "fake-mic", level));
    level.mute = mute;
    ASSERT_TRUE(Sound::Backend().SetLevel(Sound::Direction::Capture, "fake-mic", level));
}

class CaptureLineMutesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to be set before a test touches the sound system, which is meant to run on the fake
        // here.
        setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
        (void)Application;
        XUQivUseful = &useful;
        useful.CreateLog(UnicodeString(scratch.File("QivCapstow.log")));
        // The counters move only when the notifications posted to this window reach HandleMessage,
        // so a test that waits for a counter has to pump messages.
        window = AllocateHWnd([this](TMessage& m) {
            mutes.HandleMessage(m);
            m.Result = DefWindowProc(nullptr, m.Msg, m.WParam, m.LParam);
        });
    }
    void TearDown() override
    {
        // A test that stopped early may still hold the muted line, so it is given back here while
        // the window and the log still exist. After a test that already called GiveBack this is a
        // second call, which has to do nothing.
        mutes.GiveBack();
        DeallocateHWnd(window);
        XUQivUseful = nullptr;
    }
    std::string LogText() const
    {
        std::ifstream in(scratch.File("QivCapstow.log"), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    TestSupport::ScratchFolder scratch{"line-mutes"};
    TXUQivUseful useful{nullptr};
    TCaptureLineMutes mutes;
    HWND window = nullptr;
};

TEST_F(CaptureLineMutesTest, MutesTheMicrophoneForTheRunAndGivesItBack)
{
    SetMicrophoneMute(false);
    mutes.MuteAtStart(window, UnicodeString(QIV_SYSTEM_AUDIO_CONTROL_PATH), false);
    ASSERT_NE(mutes.Control(), nullptr);
    EXPECT_EQ(mutes.Control()->Count(), 1) << "the line-in object is given back at once";
    EXPECT_TRUE(MicrophoneMuted());
    EXPECT_EQ(mutes.LineInCounter(), 0);
    // The program's own mute is notified too and brings the counter back to 0.
    EXPECT_EQ(mutes.MicrophoneCounter(), 1);
    ASSERT_TRUE(PumpUntil([&] { return mutes.MicrophoneCounter() == 0; }));
    // The counter stands at 0 here, which means that nobody but the program changed the mute, so
    // the line may be unmuted again.
    mutes.GiveBack();
    EXPECT_FALSE(MicrophoneMuted());
    EXPECT_EQ(mutes.Control(), nullptr);
    const std::string log = LogText();
    EXPECT_NE(log.find("Mute Microphone\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Unmute Microphone\r\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Line-In"), std::string::npos) << log;
}

TEST_F(CaptureLineMutesTest, AMicrophoneMutedBeforeTheStartIsLeftAlone)
{
    SetMicrophoneMute(true);
    mutes.MuteAtStart(window, UnicodeString(QIV_SYSTEM_AUDIO_CONTROL_PATH), false);
    EXPECT_EQ(mutes.Control(), nullptr) << "no line was muted, so the controller goes";
    EXPECT_EQ(mutes.MicrophoneCounter(), 0);
    mutes.GiveBack();
    EXPECT_TRUE(MicrophoneMuted());
    EXPECT_EQ(LogText().find("Microphone"), std::string::npos);
}

TEST_F(CaptureLineMutesTest, AMuteChangedByTheUserDuringTheRunStaysAsTheUserLeftIt)
{
    SetMicrophoneMute(false);
    mutes.MuteAtStart(window, UnicodeString(QIV_SYSTEM_AUDIO_CONTROL_PATH), false);
    ASSERT_TRUE(PumpUntil([&] { return mutes.MicrophoneCounter() == 0; }));
    SetMicrophoneMute(false);
    ASSERT_TRUE(PumpUntil([&] { return mutes.MicrophoneCounter() == -1; }));
    SetMicrophoneMute(true);
    // Traced: 1 after the program's mute, 0 after its own notification, -1 after the user's
    // unmute, -2 after the user's mute. The microphone is muted just as at the start, so only the
    // counter tells GiveBack that the present mute belongs to the user.
    ASSERT_TRUE(PumpUntil([&] { return mutes.MicrophoneCounter() == -2; }));
    mutes.GiveBack();
    EXPECT_TRUE(MicrophoneMuted());
    EXPECT_EQ(LogText().find("Unmute Microphone"), std::string::npos);
}

TEST_F(CaptureLineMutesTest, WithoutTheLibraryOrWithDoNotMuteNoLineIsTouched)
{
    const struct
    {
        std::string library;
        bool doNotMute;
    } cases[] = {
        {scratch.File("QivSystemAudioControl.so"), false},
        {QIV_SYSTEM_AUDIO_CONTROL_PATH, true},
    };
    // Both cases run on one muting object. The first names a file that was not created in the
    // scratch folder, the second a real library with the muting switched off; the microphone
    // starts unmuted each time, so a wrong mute would show.
    for (const auto& c : cases) {
        SetMicrophoneMute(false);
        mutes.MuteAtStart(window, UnicodeString(c.library), c.doNotMute);
        EXPECT_EQ(mutes.Control(), nullptr) << c.library;
        EXPECT_FALSE(MicrophoneMuted()) << c.library;
        mutes.GiveBack();
    }
    // A missing file is not even loaded, so nothing is logged about it.
    EXPECT_EQ(LogText().find("Could not load"), std::string::npos);
}

} // namespace
