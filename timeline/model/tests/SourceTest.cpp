// The media sources: their factories on files made by the ffmpeg command (compared with what
// ffprobe says), their queries through the global files caches, the locks those leave behind,
// and their plain values, events and clones.

#include "timeline/model/AudioSource.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/ImageFilesCache.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/Init.h"
#include "timeline/model/VideoFilesCache.h"
#include "timeline/model/VideoSource.h"
#include "timeline/model/tests/ModelTestSupport.h"

#include "suite/QivAnyClipConverter/tests/MediaFixtures.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/DispatchImpl.h"
#include "platform/win/WinGuid.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

using namespace TimeLineEditing;
using Com::ComPtr;

namespace {

constexpr HRESULT kNoVideo = static_cast<HRESULT>(0x80040C01);
constexpr HRESULT kNoAudio = static_cast<HRESULT>(0x80040C02);

UnicodeString Name(const std::string& fixture)
{
    return UnicodeString(MediaFixtures::Path16(fixture).c_str());
}

// True when another thread can take and leave both cache locks within the time-out: every
// road through a source must have left what it locked.
bool CachesAreFree()
{
    auto probe = std::async(std::launch::async, [] {
        if (gVideoFilesCache && gVideoFilesCache->Lock()) {
            gVideoFilesCache->Unlock();
        }
        if (gImageFilesCache && gImageFilesCache->Lock()) {
            gImageFilesCache->Unlock();
        }
    });
    if (probe.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // The probe stays blocked; the test executable's time-out ends it.
        ADD_FAILURE() << "a cache lock was left held";
        std::abort();
    }
    return true;
}

class SourceTest : public ::testing::Test
{
protected:
    std::unique_ptr<Init> init_ = std::make_unique<Init>();
};

TEST_F(SourceTest, FactoriesReadDurationsAndTracksAsFfprobeSeesThem)
{
    for (const char* fixture : {"mp4", "twoaudio", "silent"}) {
        SCOPED_TRACE(fixture);
        const auto streams = MediaFixtures::Streams(MediaFixtures::Path(fixture));
        HRESULT hr = E_UNEXPECTED;
        std::unique_ptr<VideoSource> video(VideoSource::Create(Name(fixture), hr, 0));
        ASSERT_NE(video, nullptr);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(video->GetSourceBegin(), 0.0);
        EXPECT_NEAR(video->GetSourceEnd(), MediaFixtures::FirstDuration(streams, "video"), 0.5);
        EXPECT_NEAR(video->GetDuration(), MediaFixtures::FirstDuration(streams, "video"), 0.5);
        EXPECT_EQ(video->GetVideoTrack(), 0);
        const int audioCount = MediaFixtures::Count(streams, "audio");
        EXPECT_EQ(video->GetTrack(), audioCount > 0 ? 0 : -1);
        EXPECT_EQ(video->GetAudioTracksCount(), audioCount);
        EXPECT_EQ(video->GetVideoTracksCount(), MediaFixtures::Count(streams, "video"));
        EXPECT_EQ(video->GetSubpictureTracksCount(), 0);
        EXPECT_TRUE(video->IsSeekEnabled());
        EXPECT_EQ(video->GetParent(), nullptr);
        EXPECT_TRUE(CachesAreFree());
    }
    for (const char* fixture : {"wav", "audioonly", "mp4", "twoaudio"}) {
        SCOPED_TRACE(fixture);
        const auto streams = MediaFixtures::Streams(MediaFixtures::Path(fixture));
        HRESULT hr = E_UNEXPECTED;
        std::unique_ptr<AudioSource> audio(AudioSource::Create(Name(fixture), hr));
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(audio->GetTrack(), 0);
        EXPECT_NEAR(audio->GetSourceEnd(), MediaFixtures::FirstDuration(streams, "audio"), 0.5);
        EXPECT_NEAR(audio->GetDuration(), MediaFixtures::FirstDuration(streams, "audio"), 0.5);
        EXPECT_EQ(audio->GetAudioTracksCount(), MediaFixtures::Count(streams, "audio"));
        EXPECT_TRUE(audio->IsSeekEnabled());
        EXPECT_TRUE(CachesAreFree());
    }
}

TEST_F(SourceTest, FilesWithoutTheTrackKindGiveTheirCodes)
{
    struct Case
    {
        const char* fixture;
        bool video;
        HRESULT expected;
    } cases[] = {
        {"audioonly", true, kNoVideo},
        {"wav", true, kNoVideo},
        {"silent", false, kNoAudio},
        {"png", true, kNoVideo}, // a still picture without an image duration has no tracks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        HRESULT hr = S_OK;
        std::unique_ptr<Source> source(c.video
                                           ? static_cast<Source*>(VideoSource::Create(Name(c.fixture), hr, 0))
                                           : AudioSource::Create(Name(c.fixture), hr));
        EXPECT_EQ(source, nullptr);
        EXPECT_EQ(hr, c.expected);
        EXPECT_TRUE(CachesAreFree());
    }
    HRESULT hr = S_OK;
    EXPECT_EQ(VideoSource::Create(u"/nonexistent/clip.mp4", hr, 0), nullptr);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_EQ(ImageSource::Create(u"/nonexistent/picture.png", hr), nullptr);
    EXPECT_EQ(hr, E_FAIL);
    EXPECT_TRUE(CachesAreFree());
}

TEST_F(SourceTest, AnImageDurationOpensAStillPictureAsVideo)
{
    HRESULT hr = E_UNEXPECTED;
    std::unique_ptr<VideoSource> video(VideoSource::Create(Name("png"), hr, 4000));
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(video->GetSourceEnd(), 4000.0);
    EXPECT_EQ(video->GetTrack(), -1);
    EXPECT_TRUE(CachesAreFree());
}

TEST_F(SourceTest, FormatsComeFromTheFileOrAreEmpty)
{
    HRESULT hr = E_UNEXPECTED;
    std::unique_ptr<VideoSource> video(VideoSource::Create(Name("twoaudio"), hr, 0));
    ASSERT_NE(video, nullptr);
    ComPtr<IUnknown> format;
    ASSERT_TRUE(video->GetVideoFormat(format.Put()));
    ComPtr<IQivVideoFormat> videoFormat;
    ASSERT_EQ(format.As(&videoFormat), S_OK);
    LONG width = 0;
    videoFormat->get_Width(&width);
    EXPECT_EQ(width, 64);
    video->SetTrack(1);
    ASSERT_TRUE(video->GetAudioFormat(format.Put()));
    ComPtr<IQivAudioFormat> audioFormat;
    EXPECT_EQ(format.As(&audioFormat), S_OK);
    EXPECT_FALSE(video->GetAudioFormat(nullptr));

    // A video without audio has audio track -1, for which the file has no format.
    std::unique_ptr<VideoSource> silent(VideoSource::Create(Name("silent"), hr, 0));
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->GetTrack(), -1);
    IUnknown* raw = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_FALSE(silent->GetAudioFormat(&raw));
    EXPECT_EQ(raw, nullptr);

    std::unique_ptr<ImageSource> image(ImageSource::Create(Name("png"), hr));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(image->GetWidth(), 40);
    EXPECT_EQ(image->GetHeight(), 30);
    ASSERT_TRUE(image->GetVideoFormat(format.Put()));
    ASSERT_EQ(format.As(&videoFormat), S_OK);
    LONG height = 0;
    videoFormat->get_Height(&height);
    EXPECT_EQ(height, 30);
    ASSERT_TRUE(image->GetAudioFormat(format.Put()));
    EXPECT_EQ(format.As(&audioFormat), S_OK);

    std::unique_ptr<ColorSource> color(ColorSource::Create(0x123456));
    EXPECT_TRUE(color->GetVideoFormat(format.Put()));
    EXPECT_TRUE(color->GetAudioFormat(format.Put()));
    std::unique_ptr<AudioSource> audio(AudioSource::FromValues(Name("wav"), 0, 10));
    EXPECT_TRUE(audio->GetVideoFormat(format.Put()));
    EXPECT_EQ(format.As(&videoFormat), S_OK);
    EXPECT_TRUE(CachesAreFree());
}

TEST_F(SourceTest, WithoutCachesEverythingAnswersNothing)
{
    // The caches exist but have no component: every factory fails with E_FAIL.
    VideoFilesCache* realVideo = gVideoFilesCache;
    ImageFilesCache* realImage = gImageFilesCache;
    constexpr CLSID kUnregistered = Platform::GuidLiteral("{0B5C7E21-6D3A-4F90-8C14-E2A7D95B3F60}");
    VideoFilesCache emptyVideo(kUnregistered);
    ImageFilesCache emptyImage(kUnregistered);
    for (bool present : {true, false}) {
        SCOPED_TRACE(present);
        gVideoFilesCache = present ? &emptyVideo : nullptr;
        gImageFilesCache = present ? &emptyImage : nullptr;
        HRESULT hr = S_OK;
        EXPECT_EQ(VideoSource::Create(Name("mp4"), hr, 0), nullptr);
        EXPECT_EQ(hr, E_FAIL);
        hr = S_OK;
        EXPECT_EQ(AudioSource::Create(Name("mp4"), hr), nullptr);
        EXPECT_EQ(hr, E_FAIL);
        hr = S_OK;
        EXPECT_EQ(ImageSource::Create(Name("png"), hr), nullptr);
        EXPECT_EQ(hr, E_FAIL);

        std::unique_ptr<VideoSource> stored(VideoSource::FromValues(Name("mp4"), 0, 1000));
        stored->SetTrack(0);
        stored->SetVideoTrack(0);
        EXPECT_EQ(stored->GetDuration(), 0.0);
        EXPECT_FALSE(stored->IsSeekEnabled());
        EXPECT_EQ(stored->GetAudioTracksCount(), 0);
        EXPECT_EQ(stored->GetVideoTracksCount(), 0);
        EXPECT_EQ(stored->GetSubpictureTracksCount(), 0);
        ComPtr<IUnknown> format;
        EXPECT_FALSE(stored->GetVideoFormat(format.Put()));
        EXPECT_FALSE(stored->GetAudioFormat(format.Put()));
    }
    gVideoFilesCache = realVideo;
    gImageFilesCache = realImage;
}

// Files-cache components that misbehave, made under class identifiers of the test.
constexpr CLSID kOddVideoCache = Platform::GuidLiteral("{6A1E93C4-2B7D-4E58-9F03-C8D1A64B2E75}");
constexpr CLSID kOddImageCache = Platform::GuidLiteral("{D92F4B16-8C3E-4A71-B5E0-17A6C3D8F924}");

// A counted object that answers only IUnknown and counts how many of it are alive.
class PlainObject : public Com::ComObject<IUnknown>
{
public:
    static std::atomic<int>& Alive()
    {
        static std::atomic<int> alive{0};
        return alive;
    }
    PlainObject() { ++Alive(); }

protected:
    ~PlainObject() override { --Alive(); }
};

enum class OddMode
{
    FileWithoutVideoFile3, // S_OK and an object that is no IVideoFile3
    FailureWithFile,       // a failing result that still hands out an object
    SuccessWithoutFile,    // S_OK and nothing
};
OddMode gOddMode = OddMode::FileWithoutVideoFile3;
std::atomic<int> gReleasedFiles{0};

class OddVideoCache : public Com::ComObject<Com::DispatchImpl<IQivVideoFilesCache>>
{
public:
    HRESULT STDMETHODCALLTYPE GetFile(BSTR, IUnknown** file) override
    {
        *file = gOddMode == OddMode::SuccessWithoutFile ? nullptr : new PlainObject;
        return gOddMode == OddMode::FailureWithFile ? E_ACCESSDENIED : S_OK;
    }
    HRESULT STDMETHODCALLTYPE ReleaseFile(IUnknown* file) override
    {
        ++gReleasedFiles;
        file->Release();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMaxCachedFiles(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetFileSetting(BSTR, IQivVideoFileSetting** setting) override
    {
        *setting = nullptr;
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE Clear() override { return S_OK; }

protected:
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }
};

class OddImageCache : public Com::ComObject<Com::DispatchImpl<IQivImageFilesCache>>
{
public:
    HRESULT STDMETHODCALLTYPE GetImage(BSTR, LONG, LONG, IUnknown** picture) override
    {
        *picture = new PlainObject;
        return gOddMode == OddMode::FailureWithFile ? E_ACCESSDENIED : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clear() override { return S_OK; }

protected:
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }
};

TEST_F(SourceTest, OddCacheAnswersAreFailuresAndLeakNothing)
{
    Com::RegisterBuiltinClass(kOddVideoCache, &Com::CreateObject<OddVideoCache>);
    Com::RegisterBuiltinClass(kOddImageCache, &Com::CreateObject<OddImageCache>);
    VideoFilesCache* realVideo = gVideoFilesCache;
    ImageFilesCache* realImage = gImageFilesCache;
    {
        VideoFilesCache oddVideo(kOddVideoCache);
        ImageFilesCache oddImage(kOddImageCache);
        ASSERT_TRUE(oddVideo.IsValid());
        ASSERT_TRUE(oddImage.IsValid());
        gVideoFilesCache = &oddVideo;
        gImageFilesCache = &oddImage;
        struct Case
        {
            OddMode mode;
            HRESULT expected;
        } cases[] = {{OddMode::FileWithoutVideoFile3, E_NOINTERFACE},
                     {OddMode::FailureWithFile, E_ACCESSDENIED},
                     {OddMode::SuccessWithoutFile, E_FAIL}};
        for (const Case& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.mode));
            gOddMode = c.mode;
            gReleasedFiles = 0;
            HRESULT hr = S_OK;
            EXPECT_EQ(VideoSource::Create(u"clip.mp4", hr, 0), nullptr);
            EXPECT_EQ(hr, c.expected);
            hr = S_OK;
            EXPECT_EQ(AudioSource::Create(u"clip.mp4", hr), nullptr);
            EXPECT_EQ(hr, c.expected);
            // Every file object handed out went back to the cache.
            EXPECT_EQ(gReleasedFiles, c.mode == OddMode::SuccessWithoutFile ? 0 : 2);
            if (c.mode != OddMode::SuccessWithoutFile) {
                hr = S_OK;
                EXPECT_EQ(ImageSource::Create(u"picture.png", hr), nullptr);
                EXPECT_EQ(hr, c.expected);
            }
            EXPECT_EQ(PlainObject::Alive(), 0);
            EXPECT_TRUE(CachesAreFree());
        }
        gVideoFilesCache = realVideo;
        gImageFilesCache = realImage;
    }
}

class SourceEventsTest : public ModelTest::ModelFixture
{
};

TEST_F(SourceEventsTest, SettersFireTheEventPairOnlyOnceOwned)
{
    std::unique_ptr<VideoSource> video(VideoSource::FromValues(u"/clips/a.mp4", 1000.7, 2500.2));
    receiver.Name(static_cast<TimeLineObject*>(video.get()), "source");
    video->SetCropScale(50);
    EXPECT_TRUE(receiver.Only("OnSourceChange").empty());

    ASSERT_TRUE(video->SetParent(clip.get()));
    EXPECT_EQ(video->GetParent(), static_cast<TimeLineObject*>(clip.get()));
    ModelTest::TestClip other(timeLine.get());
    EXPECT_FALSE(video->SetParent(&other));
    EXPECT_EQ(video->GetParent(), static_cast<TimeLineObject*>(clip.get()));

    const std::vector<std::function<void()>> setters = {
        [&] { video->SetTrack(1); },           [&] { video->SetVideoTrack(2); },
        [&] { video->SetSubpictureTrack(3); }, [&] { video->SetCropScale(150); },
        [&] { video->SetCropScale(-5); },      [&] { video->SetCorrectAspectX(16); },
        [&] { video->SetCorrectAspectY(9); },
    };
    for (const auto& set : setters) {
        receiver.log.clear();
        set();
        EXPECT_EQ(
            receiver.Only("OnSourceChange"),
            (std::vector<std::string>{"OnSourceChange(source,before)", "OnSourceChange(source,after)"}));
    }
    EXPECT_EQ(video->GetCropScale(), 0);
    video->SetCropScale(150);
    EXPECT_EQ(video->GetCropScale(), 100);

    // Moving the media ends announces nothing.
    receiver.log.clear();
    video->SetSourceBegin(2500.9, true);
    EXPECT_EQ(video->GetSourceBegin(), 2500.0);
    video->SetSourceBegin(2500.9, false);
    EXPECT_EQ(video->GetSourceBegin(), 2500.9);
    video->SetSourceEnd(10.5, true);
    EXPECT_EQ(video->GetSourceEnd(), 10.0);
    EXPECT_TRUE(receiver.log.empty());

    std::unique_ptr<ImageSource> image(ImageSource::FromValues(u"/p.png", 4, 3));
    receiver.Name(static_cast<TimeLineObject*>(image.get()), "image");
    ASSERT_TRUE(image->SetParent(clip.get()));
    receiver.log.clear();
    image->SetBackColor(0xFF);
    image->SetRect(1, 2, 3, 4);
    EXPECT_EQ(receiver.Only("OnSourceChange").size(), 4u);
    EXPECT_TRUE(ModelTest::Balanced(receiver.log));
}

TEST_F(SourceEventsTest, ClonesCopyTheStoredValuesAndAreDetached)
{
    std::unique_ptr<VideoSource> video(VideoSource::FromValues(u"/clips/a.mp4", 1000.7, 2500.2));
    EXPECT_EQ(video->GetSourceBegin(), 1000.0);
    EXPECT_EQ(video->GetSourceEnd(), 2500.0);
    EXPECT_EQ(video->GetTrack(), -1);
    EXPECT_EQ(video->GetVideoTrack(), -1);
    EXPECT_EQ(video->GetCropScale(), 0);
    EXPECT_EQ(video->GetCorrectAspectX(), -1);
    video->SetParent(clip.get());
    video->SetTrack(1);
    video->SetVideoTrack(2);
    video->SetSubpictureTrack(3);
    video->SetCropScale(40);
    video->SetCorrectAspectX(4);
    video->SetCorrectAspectY(3);
    video->SetSourceBegin(1000.7, false);
    receiver.log.clear();

    std::unique_ptr<Source> clone(video->Clone());
    auto* copy = dynamic_cast<VideoSource*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(copy->GetSourceBegin(), 1000.0);
    EXPECT_EQ(copy->GetSourceEnd(), 2500.0);
    EXPECT_EQ(copy->GetTrack(), 1);
    EXPECT_EQ(copy->GetVideoTrack(), 2);
    EXPECT_EQ(copy->GetSubpictureTrack(), 3);
    EXPECT_EQ(copy->GetCropScale(), 40);
    EXPECT_EQ(copy->GetCorrectAspectX(), 4);
    EXPECT_EQ(copy->GetCorrectAspectY(), 3);
    BSTR name = Com::Bstr(u"to be freed").Detach();
    copy->GetFileName(&name);
    EXPECT_EQ(Com::TakeBstr(name), u"/clips/a.mp4");
    copy->GetFileName(nullptr);
    copy->SetCropScale(10);
    EXPECT_TRUE(receiver.log.empty());

    std::unique_ptr<AudioSource> audio(AudioSource::FromValues(u"/a.wav", 5.5, 9.9));
    audio->SetTrack(2);
    std::unique_ptr<Source> audioClone(audio->Clone());
    auto* audioCopy = dynamic_cast<AudioSource*>(audioClone.get());
    ASSERT_NE(audioCopy, nullptr);
    EXPECT_EQ(dynamic_cast<VideoSource*>(audioClone.get()), nullptr);
    EXPECT_EQ(audioCopy->GetTrack(), 2);
    EXPECT_EQ(audioCopy->GetSourceBegin(), 5.0);

    std::unique_ptr<ImageSource> image(ImageSource::FromValues(u"/p.png", 4, 3));
    image->SetBackColor(7);
    image->SetRect(0.5, 1, 2, 3);
    std::unique_ptr<Source> imageClone(image->Clone());
    auto* imageCopy = dynamic_cast<ImageSource*>(imageClone.get());
    ASSERT_NE(imageCopy, nullptr);
    EXPECT_EQ(imageCopy->GetWidth(), 4);
    EXPECT_EQ(imageCopy->GetBackColor(), 7);
    EXPECT_EQ(imageCopy->GetRect().left, 0.5);
    EXPECT_EQ(imageCopy->GetRect().bottom, 3.0);

    std::unique_ptr<ColorSource> color(ColorSource::Create(-16777201));
    std::unique_ptr<Source> colorClone(color->Clone());
    EXPECT_EQ(dynamic_cast<ColorSource*>(colorClone.get())->GetColor(), -16777201);
}

} // namespace
