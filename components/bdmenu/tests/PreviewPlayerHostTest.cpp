// The menu preview's player host with the real player core and XML source, its sound on the
// test back end: a page's sound loops, a page whose sound cannot be loaded leaves the player as
// it was, and the hidden window is what the player core needs.

#include "components/bdmenu/PreviewPlayerHost.h"

#include "platform/com/ComRuntime.h"
#include "platform/sound/FakeSound.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"
#include "platform/vcl/WinWindows.h"

#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using TestSupport::WaitFor;

// 300 ms of a colour with the sound of the description (silence), 44.1 kHz stereo.
const char16_t kPageSound[] =
    u"<MultiSource><SingleSource><VideoSources><ColorSource Color=\"255\" "
    u"Duration=\"300\"/></VideoSources><DestinationFormat><VideoFormat Width=\"32\" "
    u"Height=\"24\" FrameRate=\"25\"/><AudioFormat SampleRate=\"44100\" "
    u"Channels=\"2\"/></DestinationFormat></SingleSource></MultiSource>";

class PreviewPlayerHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
        (void)Application;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        // The menu control's window in the preview; a form's here.
        form_ = new TForm(nullptr);
        parent_ = form_->Handle();
    }
    void TearDown() override
    {
        host_.Close();
        delete form_;
        CoUninitialize();
    }

    TForm* form_ = nullptr;
    BluRayMenu::PreviewPlayerHost host_;
    HWND parent_ = nullptr;
};

TEST_F(PreviewPlayerHostTest, APagesSoundLoopsFromItsStart)
{
    EXPECT_FALSE(host_.OpenSound(kPageSound)) << "no parent window yet";
    host_.parentWindow = parent_;
    EXPECT_FALSE(host_.OpenSound(u""));
    ASSERT_TRUE(host_.OpenSound(kPageSound));
    ASSERT_TRUE(host_.player);
    ASSERT_TRUE(host_.sink);
    ASSERT_TRUE(IsWindow(host_.hiddenWindow));
    char16_t name[16] = {};
    GetClassNameW(host_.hiddenWindow, name, 16);
    EXPECT_EQ(std::u16string(u"__PSW__"), std::u16string(name));
    RECT r{};
    ASSERT_TRUE(GetWindowRect(host_.hiddenWindow, &r));
    EXPECT_EQ(-5000, r.left);
    EXPECT_EQ(-5000, r.top);
    EXPECT_EQ(1, r.right - r.left);
    EXPECT_EQ(1, r.bottom - r.top);
    EXPECT_EQ(0, SendMessageW(host_.hiddenWindow, WM_WINDOWPOSCHANGED, 0, 0))
        << "position changes are swallowed";

    host_.audioVolume = 30000;
    host_.paused = 1;
    uint64_t before = Sound::Fake::PlayedBytes("fake-sink");
    host_.StartPlayback();
    EXPECT_EQ(0, host_.paused);
    LONG volume = 0;
    host_.player->get_AudioVolume(&volume);
    EXPECT_EQ(30000, volume);
    // Four times the page's 300 ms of sound: it played again and again.
    ASSERT_TRUE(
        WaitFor([&] { return Sound::Fake::PlayedBytes("fake-sink") - before > 4 * 300 * 176; }, 60000ms))
        << "the page's sound did not loop";
}

TEST_F(PreviewPlayerHostTest, APageWhoseSoundCannotBeLoadedLeavesThePlayerSilentAsItWas)
{
    host_.parentWindow = parent_;
    ASSERT_TRUE(host_.OpenSound(kPageSound));
    Com::ComPtr<IUnknown> first;
    ASSERT_EQ(S_OK, host_.player->get_VideoSource(first.Put()));
    ASSERT_TRUE(first);
    EXPECT_FALSE(host_.OpenSound(u"<NoDescription/>")) << "a sound that cannot be loaded is a failure";
    EXPECT_FALSE(host_.source) << "a source that did not load is released";
    Com::ComPtr<IUnknown> kept;
    ASSERT_EQ(S_OK, host_.player->get_VideoSource(kept.Put()));
    EXPECT_EQ(first.Get(), kept.Get()) << "the player got a new source";

    HWND window = host_.hiddenWindow;
    host_.Close();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(host_.player);
    EXPECT_EQ(nullptr, host_.sink);
}

} // namespace
