// The system audio control library as the capture program loads it: by name, through its two
// exports, muting a recording line and hearing about mute changes at its window.

#include "suite/QivSystemAudioControl/QivSystemAudioControl.h"

#include "platform/sound/FakeSound.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinLibrary.h"
#include "platform/win/WinMultimedia.h"

#include "platform/testing/EventPump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using TestSupport::PumpUntil;

class SystemAudioControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Set before the library is loaded, so that the tests run on the fake devices and not on
        // the machine's sound system.
        setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
        std::string path = QIV_SYSTEM_AUDIO_CONTROL_PATH;
        module_ = LoadLibraryW(std::u16string(path.begin(), path.end()).c_str());
        ASSERT_TRUE(module_);
        create_ = reinterpret_cast<CreateQivSystemAudioControlProc>(
            GetProcAddress(module_, "CreateQivSystemAudioControl"));
        free_ = reinterpret_cast<FreeQivSystemAudioControlProc>(
            GetProcAddress(module_, "FreeQivSystemAudioControl"));
        ASSERT_TRUE(create_ && free_);
        // Mixer notifications are recorded as pairs of wParam and lParam for Heard to search;
        // other messages get the default handling.
        window_ = AllocateHWnd([this](TMessage& m) {
            if (m.Msg == MM_MIXM_CONTROL_CHANGE) {
                heard_.emplace_back(m.WParam, m.LParam);
                return;
            }
            m.Result = DefWindowProc(nullptr, m.Msg, m.WParam, m.LParam);
        });
    }
    void TearDown() override
    {
        // The tests free their line object before this point, because its code lives in the
        // library unloaded here.
        DeallocateHWnd(window_);
        FreeLibrary(module_);
    }
    // True if the exact pair has arrived at any position, so repeated or additional notifications,
    // such as those for another control, do not disturb a wait.
    bool Heard(WPARAM w, LPARAM l) const
    {
        for (auto& [a, b] : heard_) {
            if (a == w && b == l) {
                return true;
            }
        }
        return false;
    }

    HMODULE module_ = nullptr;
    CreateQivSystemAudioControlProc create_ = nullptr;
    FreeQivSystemAudioControlProc free_ = nullptr;
    HWND window_ = nullptr;
    std::vector<std::pair<WPARAM, LPARAM>> heard_;
};

TEST_F(SystemAudioControlTest, MutingTheMicrophoneNotifiesItsWindowWithItsIdentities)
{
    IQivSystemAudioControl* line = create_();
    ASSERT_TRUE(line);
    // Before Initialize the kind is 0 and no mixer is open.
    EXPECT_EQ(0, line->LineType());
    EXPECT_FALSE(line->IsUsable());
    ASSERT_TRUE(line->Initialize(window_, QivAudioMicrophone));
    EXPECT_EQ(QivAudioMicrophone, line->LineType());
    EXPECT_TRUE(line->IsUsable());
    EXPECT_FALSE(line->IsMuted());
    EXPECT_NE(0u, line->MixerIdentity());
    EXPECT_NE(0u, line->MuteControlIdentity(0));

    line->SetMute(TRUE);
    EXPECT_TRUE(line->IsMuted());
    // Asking the backend directly shows that the mute reached the device and is not just what the
    // line object reports.
    Sound::DeviceLevel level;
    ASSERT_TRUE(Sound::Backend().GetLevel(Sound::Direction::Capture, "fake-mic", level));
    EXPECT_TRUE(level.mute);
    // The notification comes as a window message, so messages have to be pumped until it arrives.
    ASSERT_TRUE(
        PumpUntil([&] { return Heard(line->MixerIdentity(), LPARAM(line->MuteControlIdentity(0))); }, 30000));

    // A change by another program reaches the window the same way.
    heard_.clear();
    // The volume read above is passed back unchanged, so this call alters the mute state alone.
    ASSERT_TRUE(Sound::Backend().SetLevel(Sound::Direction::Capture, "fake-mic", {level.volume, false}));
    ASSERT_TRUE(
        PumpUntil([&] { return Heard(line->MixerIdentity(), LPARAM(line->MuteControlIdentity(0))); }, 30000));
    EXPECT_FALSE(line->IsMuted());

    ASSERT_TRUE(line->SetLevel(20000));
    EXPECT_EQ(20000, line->GetLevel());
    // 70000 lies above the upper limit of 65535.
    EXPECT_FALSE(line->SetLevel(70000));
    free_(line);
}

TEST_F(SystemAudioControlTest, ALineInExistsOnlyWhereTheSystemHasOne)
{
    IQivSystemAudioControl* line = create_();
    // The fake system starts with a microphone but no line-in, so nothing matches and the object
    // stays unbound.
    EXPECT_FALSE(line->Initialize(window_, QivAudioLineIn));
    EXPECT_FALSE(line->IsUsable());
    EXPECT_FALSE(line->IsMuted());
    line->SetMute(TRUE); // does nothing without a line
    // 7 is neither of the two line kinds.
    EXPECT_FALSE(line->Initialize(window_, 7));

    // The search runs anew in each Initialize, so the same object finds a device added after its
    // earlier failures.
    Sound::Fake::AddDevice(Sound::Direction::Capture, "alsa_input.line", "Line In");
    // A null window gives up the notifications, not the control of the line.
    ASSERT_TRUE(line->Initialize(nullptr, QivAudioLineIn));
    EXPECT_TRUE(line->IsUsable());
    line->SetMute(TRUE);
    Sound::DeviceLevel level;
    ASSERT_TRUE(Sound::Backend().GetLevel(Sound::Direction::Capture, "alsa_input.line", level));
    EXPECT_TRUE(level.mute);
    // The microphone is read as well, because binding to the wrong device would still pass the
    // checks made through the line object.
    ASSERT_TRUE(Sound::Backend().GetLevel(Sound::Direction::Capture, "fake-mic", level));
    EXPECT_FALSE(level.mute) << "muting line-in muted the microphone";
    free_(line);
}

} // namespace
