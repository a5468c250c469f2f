// The player core with the clip converter's XML video source, as the menu preview plays a
// page's sound: play-start and play-stop on the core's thread, playing again from a play-stop
// handler (the loop of a page's sound), snapshots, and sound reaching the test back end's sink.

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivClipPlayer/QivClipPlayer.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"
#include "platform/sound/FakeSound.h"

#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TestSupport::WaitFor;

// `milliseconds` of red at 64 x 48, 25 frames per second, with silence at 44.1 kHz stereo.
std::u16string Description(int milliseconds)
{
    const std::string text =
        "<MultiSource><SingleSource><VideoSources><ColorSource Color=\"255\" Duration=\"" +
        std::to_string(milliseconds) +
        "\"/></VideoSources><DestinationFormat><VideoFormat Width=\"64\" Height=\"48\" "
        "FrameRate=\"25\"/><AudioFormat SampleRate=\"44100\" Channels=\"2\"/>"
        "</DestinationFormat></SingleSource></MultiSource>";
    return std::u16string(text.begin(), text.end());
}

HRESULT Load(IQivXMLVideoSource* source, int milliseconds)
{
    const std::u16string text = Description(milliseconds);
    return source->LoadDescription(Com::Bstr(text).Get());
}

// Records the core's events; on play-stop it plays the source again while loops remain.
class Sink : public Com::ComObject<Com::DispatchImpl<IDispatch>>
{
public:
    std::mutex mutex;
    std::vector<DISPID> heard;
    int loops = 0;
    IVideoPlayerCore* core = nullptr;
    IQivXMLVideoSource* source = nullptr;

    size_t Count(DISPID id)
    {
        std::lock_guard lock(mutex);
        return size_t(std::count(heard.begin(), heard.end(), id));
    }

protected:
    HRESULT OnInvoke(DISPID member, WORD, DISPPARAMS&, VARIANT*, UINT*) override
    {
        bool again = false;
        {
            std::lock_guard lock(mutex);
            heard.push_back(member);
            if (member == DISPID_VideoPlayerCoreEvents_PlayStop && loops > 0) {
                --loops;
                again = true;
            }
        }
        if (again) {
            source->SetPosition(0);
            core->Play();
        }
        return E_NOTIMPL;
    }
};

class VideoPlayerCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("ORBELLE_SOUND_BACKEND", "fake", 1);
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IQivXMLVideoSource, source_.PutVoid()));
        ASSERT_EQ(S_OK, Load(source_.Get(), 400));
        ASSERT_EQ(S_OK, CoCreateInstance(CLSID_CVideoPlayerCore, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IVideoPlayerCore, core_.PutVoid()));
        sink_ = new Sink;
        sink_->AddRef();
        sink_->core = core_.Get();
        sink_->source = source_.Get();
        auto container = core_.As<IConnectionPointContainer>();
        ASSERT_TRUE(container);
        ASSERT_EQ(S_OK, container->FindConnectionPoint(DIID__IVideoPlayerCoreEvents, point_.Put()));
        ASSERT_EQ(S_OK, point_->Advise(sink_, &cookie_));
    }
    void TearDown() override
    {
        if (core_) {
            core_->Stop();
        }
        if (point_) {
            point_->Unadvise(cookie_);
        }
        point_ = nullptr;
        core_ = nullptr;
        source_ = nullptr;
        if (sink_) {
            sink_->Release();
        }
        CoUninitialize();
    }

    Com::ComPtr<IQivXMLVideoSource> source_;
    Com::ComPtr<IVideoPlayerCore> core_;
    Com::ComPtr<IConnectionPoint> point_;
    DWORD cookie_ = 0;
    Sink* sink_ = nullptr;
};

TEST_F(VideoPlayerCoreTest, PlaysTheSourceAndLoopsFromThePlayStopHandler)
{
    EXPECT_EQ(E_UNEXPECTED, core_->Play()) << "playing without a source";
    ASSERT_EQ(S_OK, core_->put_AudioVolumeBalance(0));
    ASSERT_EQ(S_OK, core_->put_AudioVolume(40000));
    ASSERT_EQ(S_OK, core_->put_AudioMute(0));
    ASSERT_EQ(S_OK, core_->put_VideoSource(source_.Get()));
    sink_->loops = 1;
    uint64_t before = Sound::Fake::PlayedBytes("fake-sink");
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(S_OK, core_->Play());
    ASSERT_TRUE(WaitFor([&] { return sink_->Count(DISPID_VideoPlayerCoreEvents_PlayStop) == 2; }, 30000ms));
    auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(took.count(), 700) << "two runs of 400 ms ended too early";
    EXPECT_EQ(2u, sink_->Count(DISPID_VideoPlayerCoreEvents_PlayStart));
    {
        std::lock_guard lock(sink_->mutex);
        EXPECT_EQ((std::vector<DISPID>{10, 20, 10, 20}), sink_->heard);
    }
    EXPECT_GT(Sound::Fake::PlayedBytes("fake-sink"), before) << "no sound reached the sink";
}

TEST_F(VideoPlayerCoreTest, SnapShotHandsOutTheNextPicture)
{
    // A minute of pictures: the snapshot asked for right after the start comes while the source
    // still plays, however late the test gets to ask on a busy machine.
    ASSERT_EQ(S_OK, Load(source_.Get(), 60000));
    ASSERT_EQ(S_OK, core_->put_VideoSource(source_.Get()));
    ASSERT_EQ(S_OK, core_->Play());
    ASSERT_EQ(S_OK, core_->SnapShot(0, 0));
    const Com::Bstr name(u"GetSnapShot");
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    ASSERT_TRUE(WaitFor(
        [&] {
            Com::Variant v;
            EXPECT_EQ(S_OK, core_->GetAdditionalParam(name.Get(), &v));
            EXPECT_EQ(VT_UNKNOWN, v.vt);
            if (v.punkVal) {
                v.punkVal->QueryInterface(IID_IQivUncompressedVideoFrame, frame.PutVoid());
            }
            return frame.Get() != nullptr;
        },
        30000ms));
    LONG width = 0;
    frame->get_Width(&width);
    EXPECT_EQ(64, width);
    ASSERT_EQ(S_OK, core_->Stop());
    EXPECT_EQ(1u, sink_->Count(DISPID_VideoPlayerCoreEvents_PlayStart));
}

} // namespace
