// The thumbnail store: a picture for image, colour and video clips and for a marker (the
// timeline's picture at its time), none for mix and sound-only clips, the frame-ready callback on
// the user-interface thread, pictures handed in from outside, and removal.

#include "PlayerTestSupport.h"

#include "editor/TimeLineFrames.h"

#include "foundation/MediaFrameHelpers.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/EventPump.h"
#include "platform/vcl/Forms.h"
#include "timeline/model/AudioSource.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/MixLine.h"
#include "timeline/model/MixLineObject.h"
#include "timeline/model/MixLinesGroup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TimeLineEditing;
using TestSupport::PumpUntil;

// The picture of a frame, or none.
std::unique_ptr<TBitmap> Picture(IUnknown* frame)
{
    TBitmap* bitmap = nullptr;
    // The converter returns the bitmap through a raw pointer, and the unique_ptr takes it over so
    // that the caller frees it. A null frame and a frame the converter refuses both give no
    // picture, so the callers check for null before they read pixels.
    if (!frame || !PX3::VideoDataToBitmap(frame, &bitmap)) {
        return nullptr;
    }
    return std::unique_ptr<TBitmap>(bitmap);
}

// A test starts with a timeline whose first main-line clip is the grey ramp, and with an empty
// store. The store's callback writes to ready and onMainThread, and WaitFor reads them while the
// event loop runs, so a test sees a finished picture only once messages are pumped or the callback
// has already run.
class TimeLineFramesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)Application;
        // COM is started before the timeline and the store are made, and TearDown ends it only
        // after both are gone. A failed ASSERT here skips the test body but TearDown still runs,
        // which is harmless for the two pointers if they are still null.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        clip = PlayerTest::RampClip();
        ASSERT_FALSE(clip.empty());
        timeLine = std::make_unique<PlayerTest::ClipTimeLine>(clip);
        frames = std::make_unique<TimeLineFrames>();
        frames->OnFrameReady = [this](TimeLineObject* object) {
            ready.push_back(object);
            // One call on another thread turns this false for the rest of the test, and clearing
            // ready does not set it back.
            onMainThread = onMainThread && TThread::IsMainThread();
        };
    }
    void TearDown() override
    {
        // The store goes first because it was given pointers to objects of the timeline and its
        // callback writes to this fixture. Left to the destructor, ready would be destroyed before
        // frames, since members go in reverse order of declaration, and a late callback would
        // touch a dead vector.
        frames.reset();
        timeLine.reset();
        CoUninitialize();
    }

    TimeLine& Doc() { return timeLine->timeLine; }
    // Adds a clip of the source at the end of the main line.
    BaseLineObject* Append(Source* source, double length)
    {
        auto* object = new SourceLineObject(source, true);
        // A source that brings its own length keeps it and the length argument is ignored. Only an
        // object that ends at 0 or earlier gets the given length, and it gets it before the append
        // so that the line receives the clip with its extent already set.
        if (object->GetEnd() <= 0) {
            object->SetEndRaw(length, true);
        }
        EXPECT_TRUE(Doc().GetSourceLine()->AppendObject(object));
        return object;
    }
    bool WaitFor(TimeLineObject* object)
    {
        // A callback from before the call counts too, because the whole list is searched. To wait
        // for the same object a second time, clear ready first, or the old entry satisfies the
        // wait at once.
        return PumpUntil([&] { return std::find(ready.begin(), ready.end(), object) != ready.end(); }, 30000);
    }

    std::string clip;
    std::unique_ptr<PlayerTest::ClipTimeLine> timeLine;
    std::unique_ptr<TimeLineFrames> frames;
    std::vector<TimeLineObject*> ready;
    bool onMainThread = true;
};

TEST_F(TimeLineFramesTest, PicturesOfImageColourAndVideoClipsAndOfAMarker)
{
    const std::string png = TestSupport::CachedMedia(
        {"-f", "lavfi", "-i", "color=c=0x00ff00:s=160x120", "-frames:v", "1"}, "green-160x120.png");
    ASSERT_FALSE(png.empty());
    HRESULT hr = E_FAIL;
    ImageSource* image = ImageSource::Create(Platform::Utf8ToUtf16(png).c_str(), hr);
    ASSERT_NE(image, nullptr);
    // Taken before the appends below, though they go to the end of the line and leave the ramp
    // clip first.
    BaseLineObject* video = Doc().GetSourceLine()->GetFirst();
    BaseLineObject* still = Append(image, 1000);
    // The low byte of a TColor is red, so the expected middle pixel of this clip is pure red, as
    // the table below states.
    BaseLineObject* colour = Append(ColorSource::Create(0x0000ff), 1000);
    Marker* marker = Doc().GetMarkers()->Add();
    // This time lies inside the three-second ramp clip at the start of the line, so the marker's
    // picture comes from that clip.
    marker->SetTime(1000);

    struct Case
    {
        const char* name;
        TimeLineObject* object;
        TColor centre; // the picture's middle pixel; clNone: compared with ffmpeg instead
    } cases[] = {
        {"video clip", video, clNone},
        {"image clip", still, TColor(0x00ff00)},
        {"colour clip", colour, TColor(0x0000ff)},
        {"marker", marker, clNone},
    };
    // The four requests are queued together and collected afterwards, so the order in which the
    // store finishes them does not matter.
    for (const Case& c : cases) {
        ASSERT_TRUE(frames->AddRequest(c.object)) << c.name;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WaitFor(c.object));
        Com::ComPtr<IUnknown> frame = Com::ComPtr<IUnknown>::Adopt(frames->TakeResult(c.object));
        std::unique_ptr<TBitmap> picture = Picture(frame.Get());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Height(), 60) << "the default thumbnail height";
        // The sources are all 4:3 where they have a size: 160x120 gives 160 * 60 / 120 = 80, and
        // 320x240 gives 80 as well.
        EXPECT_EQ(picture->Width(), 80) << "in the picture's proportion";
        if (c.centre != clNone) {
            // Pixel (40, 30) is the middle of the 80x60 picture. The mask drops the top byte of
            // the TColor, leaving the three colour bytes.
            const TColor centre = picture->Canvas()->Pixels(40, 30) & 0xffffff;
            for (int shift : {0, 8, 16}) {
                // The channels are compared one at a time with room for small conversion errors.
                // For the green image, shift 8 expects 255 and the other two expect 0.
                EXPECT_NEAR((centre >> shift) & 0xff, (c.centre >> shift) & 0xff, 4) << shift;
            }
        }
        EXPECT_NE(frames->TakeResult(c.object), nullptr) << "taking leaves the picture stored";
        Com::ComPtr<IUnknown>::Adopt(frames->TakeResult(c.object));
    }
    EXPECT_TRUE(onMainThread);

    // At its own size, the marker's picture is the timeline's frame at its time.
    frames->SetThumbnailSize(-1);
    // The marker is already in the list from the first round. Without this the wait would end at
    // once, and the old 80x60 thumbnail could be compared instead of the full-size one.
    ready.clear();
    ASSERT_TRUE(frames->AddRequest(marker));
    ASSERT_TRUE(WaitFor(marker));
    Com::ComPtr<IUnknown> frame = Com::ComPtr<IUnknown>::Adopt(frames->TakeResult(marker));
    std::unique_ptr<TBitmap> picture = Picture(frame.Get());
    ASSERT_NE(picture, nullptr);
    // A picture that is not 320x240 differs in byte count and yields 1e9, so this checks the size
    // too. At 25 frames a second, 1000 ms is frame 25. Its neighbours are ten grey levels away, so
    // a limit of 4 also catches a picture that is one frame off.
    EXPECT_LT(
        PlayerTest::Difference(PlayerTest::Pixels(picture.get()), PlayerTest::FfmpegPicture(clip, 1000)), 4);
}

TEST_F(TimeLineFramesTest, ClipsWithoutAPictureAreRefused)
{
    HRESULT hr = E_FAIL;
    MixLine* mixLine = Doc().GetMixGroup()->AddLine();
    // The same file gives a picture when it is on the main line, so the refusal here comes from
    // the kind of object and not from the media.
    auto* mix = new MixLineObject(VideoSource::Create(Platform::Utf8ToUtf16(clip).c_str(), hr, 0), true);
    ASSERT_TRUE(mixLine->AppendObject(mix));
    // The file has a video stream as well, yet a clip made from its sound must be refused.
    BaseLineObject* sound = Append(AudioSource::Create(Platform::Utf8ToUtf16(clip).c_str(), hr), 1000);
    Com::ComPtr<IUnknown> picture;
    // A valid picture is handed in, so a false from SetSource below can only be about the object.
    ASSERT_TRUE(PX3::CreateVideoData(80, 60, 4, 3, picture.Put()));
    for (TimeLineObject* object : std::vector<TimeLineObject*>{mix, sound, Doc().GetSourceLine(), nullptr}) {
        EXPECT_FALSE(frames->AddRequest(object));
        EXPECT_FALSE(frames->SetSource(object, picture.Get()));
        EXPECT_EQ(frames->TakeResult(object), nullptr);
    }
}

TEST_F(TimeLineFramesTest, HandedInPicturesAreToldAndRemovalDropsEverything)
{
    BaseLineObject* video = Doc().GetSourceLine()->GetFirst();
    Com::ComPtr<IUnknown> picture;
    ASSERT_TRUE(PX3::CreateVideoData(80, 60, 4, 3, picture.Put()));
    ASSERT_TRUE(frames->SetSource(video, picture.Get()));
    // Stored at once, without rendering.
    Com::ComPtr<IUnknown> stored = Com::ComPtr<IUnknown>::Adopt(frames->TakeResult(video));
    // The pointers are equal, so the store returns the very frame it was given and not a converted
    // copy.
    EXPECT_EQ(stored.Get(), picture.Get());
    ASSERT_TRUE(WaitFor(video));
    EXPECT_TRUE(onMainThread);

    // A request removed before it is rendered leaves nothing and tells nobody.
    ready.clear();
    ASSERT_TRUE(frames->AddRequest(video));
    frames->RemoveRequests(video);
    // Waiting for the store to go idle is not enough, since a callback may still sit in the
    // message queue. The extra ProcessMessages delivers it, so the empty list below means that
    // none was sent.
    ASSERT_TRUE(PumpUntil([&] { return !frames->IsBusy(); }, 30000));
    Application->ProcessMessages();
    // This also shows that the picture handed in earlier went with the request.
    EXPECT_EQ(frames->TakeResult(video), nullptr);
    EXPECT_TRUE(ready.empty());
}

// A picture kept compressed: decoded only when asked for, the same frame while it is among the
// few decoded ones kept, decoded again after, and replaced or dropped like any other.
TEST_F(TimeLineFramesTest, CompressedPicturesAreDecodedWhenAskedFor)
{
    struct Counted : TimeLineFrames::StoredPicture
    {
        mutable int decodes = 0;
        Com::ComPtr<IUnknown> Decode() const override
        {
            ++decodes;
            Com::ComPtr<IUnknown> frame;
            return PX3::CreateVideoData(80, 60, 4, 3, frame.Put()) ? frame : nullptr;
        }
    };
    BaseLineObject* video = Doc().GetSourceLine()->GetFirst();
    std::vector<BaseLineObject*> others;
    // The number only has to exceed the decoded frames the store keeps. If that limit is raised to
    // 40 or more, this loop must grow with it.
    for (int i = 0; i < 40; ++i) {
        others.push_back(Append(ColorSource::Create(0x0000ff), 1000));
    }
    auto picture = std::make_shared<Counted>();
    ASSERT_TRUE(frames->SetStoredSource(video, picture));
    EXPECT_EQ(picture->decodes, 0) << "nothing decoded before it is asked for";
    EXPECT_EQ(frames->TakeStored(video), picture);
    ASSERT_TRUE(WaitFor(video));
    Com::ComPtr<IUnknown> first = Com::ComPtr<IUnknown>::Adopt(frames->TakeResult(video));
    ASSERT_NE(first.Get(), nullptr);
    Com::ComPtr<IUnknown> again = Com::ComPtr<IUnknown>::Adopt(frames->TakeResult(video));
    EXPECT_EQ(again.Get(), first.Get());
    EXPECT_EQ(picture->decodes, 1);

    // Many other pictures decoded push it out of those kept: it is decoded again.
    auto other = std::make_shared<Counted>();
    for (BaseLineObject* object : others) {
        ASSERT_TRUE(frames->SetStoredSource(object, other));
        Com::ComPtr<IUnknown>::Adopt(frames->TakeResult(object));
    }
    // The forty clips share one stored picture, so forty decodes show that decoded frames are kept
    // per clip and not per stored picture.
    EXPECT_EQ(other->decodes, static_cast<int>(others.size()));
    EXPECT_NE(Com::ComPtr<IUnknown>::Adopt(frames->TakeResult(video)).Get(), nullptr);
    // One decode from the first request and one after the frame was pushed out. The compressed
    // form itself was never dropped.
    EXPECT_EQ(picture->decodes, 2);

    // A picture handed in replaces it; removal drops every kind.
    Com::ComPtr<IUnknown> handed;
    ASSERT_TRUE(PX3::CreateVideoData(80, 60, 4, 3, handed.Put()));
    ASSERT_TRUE(frames->SetSource(video, handed.Get()));
    // The compressed picture must go when a plain one is handed in, or a later request could
    // decode the old one.
    EXPECT_EQ(frames->TakeStored(video), nullptr);
    EXPECT_EQ(Com::ComPtr<IUnknown>::Adopt(frames->TakeResult(video)).Get(), handed.Get());
    frames->RemoveRequests(others[0]);
    EXPECT_EQ(frames->TakeStored(others[0]), nullptr);
    // Had the compressed form survived the removal, this call would decode it and return a frame.
    EXPECT_EQ(frames->TakeResult(others[0]), nullptr);
    EXPECT_FALSE(frames->SetStoredSource(Doc().GetSourceLine(), picture)) << "no picture for a line";
}

} // namespace
