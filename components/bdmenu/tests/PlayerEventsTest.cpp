// The preview player's event sink: play-stop (20) starts the page's sound again only when the
// player has both a player core and a source; play-start (10) and every other event leave the
// player and its source as they are; every event answers E_NOTIMPL.

#include "components/bdmenu/PreviewPlayerHost.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComRuntime.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace BluRayMenu;

namespace {

const char16_t kPageSound[] =
    u"<MultiSource><SingleSource><VideoSources><ColorSource Color=\"255\" "
    u"Duration=\"2000\"/></VideoSources><DestinationFormat><VideoFormat Width=\"32\" "
    u"Height=\"24\" FrameRate=\"25\"/><AudioFormat SampleRate=\"44100\" "
    u"Channels=\"2\"/></DestinationFormat></SingleSource></MultiSource>";

// The time stamp of the source's next picture.
double NextTime(IQivXMLVideoSource* source)
{
    Com::ComPtr<IUnknown> frame;
    if (source->GetNextVideoFrame(frame.Put()) != S_OK || !frame) {
        return -1;
    }
    Com::ComPtr<IQivMediaData> data;
    double time = -1;
    if (SUCCEEDED(frame->QueryInterface(__uuidof(IQivMediaData), data.PutVoid()))) {
        data->get_TimeStamp(&time);
    }
    return time;
}

HRESULT Fire(VideoPlayerCoreEvents& sink, DISPID id)
{
    DISPPARAMS none{};
    return sink.Invoke(id, GUID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr);
}

class PlayerEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
        (void)Application;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        form_ = new TForm(nullptr);
    }
    void TearDown() override
    {
        host_.Close();
        delete form_;
        CoUninitialize();
    }

    TForm* form_ = nullptr;
    PreviewPlayerHost host_;
};

} // namespace

TEST_F(PlayerEventsTest, OnlyPlayStopWithACoreAndASourceStartsAgain)
{
    // A source without a player core: no event moves it.
    ASSERT_TRUE(host_.OpenSource(kPageSound));
    ASSERT_FALSE(host_.player);
    VideoPlayerCoreEvents sink(&host_);
    NextTime(host_.source.Get());
    double last = NextTime(host_.source.Get());
    ASSERT_GT(last, 0);
    for (DISPID id : {DISPID_VideoPlayerCoreEvents_PlayStop, DISPID_VideoPlayerCoreEvents_PlayStart, 30, 0}) {
        EXPECT_EQ(Fire(sink, id), E_NOTIMPL) << id;
        const double next = NextTime(host_.source.Get());
        EXPECT_GT(next, last) << "event " << id << " moved the source of a player without a core";
        last = next;
    }
    VideoPlayerCoreEvents orphan(nullptr);
    EXPECT_EQ(Fire(orphan, DISPID_VideoPlayerCoreEvents_PlayStop), E_NOTIMPL) << "no player at all";

    // With both: play-start and the others leave the source where it is.
    host_.parentWindow = form_->Handle();
    ASSERT_TRUE(host_.OpenSound(kPageSound));
    ASSERT_TRUE(host_.player);
    NextTime(host_.source.Get());
    last = NextTime(host_.source.Get());
    ASSERT_GT(last, 0);
    for (DISPID id : {DISPID_VideoPlayerCoreEvents_PlayStart, 30, 0}) {
        EXPECT_EQ(Fire(sink, id), E_NOTIMPL) << id;
        const double next = NextTime(host_.source.Get());
        EXPECT_GT(next, last) << "event " << id << " moved the source";
        last = next;
    }
    // Play-stop: from the beginning again.
    EXPECT_EQ(Fire(sink, DISPID_VideoPlayerCoreEvents_PlayStop), E_NOTIMPL);
    host_.player->Stop();
    EXPECT_EQ(NextTime(host_.source.Get()), 0.0);
}
