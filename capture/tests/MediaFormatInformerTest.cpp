// The default formats of a new profile, as the video-file component offers them for the
// profile's file type.

#include "ProfileTestSupport.h"

#include "capture/AVIProfile.h"
#include "capture/GIFProfile.h"
#include "capture/MPEG2Profile.h"
#include "capture/QTProfile.h"
#include "capture/RMProfile.h"
#include "capture/WMVProfile.h"
#include "capture/WebMProfile.h"

#include <functional>
#include <memory>

using namespace CaptureTests;

namespace {

LONG Width(IQivVideoFormat* format)
{
    LONG width = -1;
    format->get_Width(&width);
    return width;
}

TEST(MediaFormatInformerTest, NewProfilesStartWithTheDefaultsOfTheirFileType)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<PX3::AVProfile>()> make;
        IID codec;
        uint32_t fourCC;
        LONG width, height;
        double rate;
        LONG sampleRate, channels; // 0: no audio format
    };
    const Case cases[] = {
        {"AVI", [] { return std::make_unique<PX3::AVIProfile>(); }, IID_IQivMPEG4VideoFormat, 0x44495658, 720,
         576, 25.0, 48000, 2},
        {"MPEG-2", [] { return std::make_unique<PX3::MPEG2Profile>(); }, IID_IQivMPEGsVideoFormat, 0x3247504D,
         720, 576, 25.0, 48000, 2},
        {"WMV", [] { return std::make_unique<PX3::WMVProfile>(); }, IID_IQivWMVVideoFormat, 0x33564D57, 640,
         480, 25.0, 44100, 2},
        {"RM", [] { return std::make_unique<PX3::RMProfile>(); }, IID_IQivRMVideoFormat, 0x30345652, 640, 480,
         25.0, 44100, 2},
        {"QuickTime", [] { return std::make_unique<PX3::QTProfile>(); }, IID_IQivH264VideoFormat, 0x34363248,
         1280, 720, 25.0, 48000, 2},
        {"WebM", [] { return std::make_unique<PX3::WebMProfile>(); }, IID_IQivVPXVideoFormat, 0x30385056, 640,
         480, 25.0, 44100, 2},
        {"GIF", [] { return std::make_unique<PX3::GIFProfile>(); }, IID_IQivVideoFormat, 0x20464947, 320, 240,
         10.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<PX3::AVProfile> profile = c.make();
        Com::ComPtr<IUnknown> codec;
        EXPECT_EQ(profile->QueryVideoFormat(c.codec, codec.PutVoid()), S_OK);
        EXPECT_EQ(profile->GetVideoFormatHandler().GetFccHandler(), c.fourCC);
        EXPECT_EQ(profile->GetWidth(), c.width);
        EXPECT_EQ(profile->GetHeight(), c.height);
        EXPECT_DOUBLE_EQ(profile->GetFrameRate(), c.rate);
        EXPECT_EQ(profile->GetSampleRate(), c.sampleRate);
        EXPECT_EQ(profile->GetChannels(), c.channels);
        EXPECT_EQ(profile->GetAudioFormatHandler().Get() != nullptr, c.sampleRate != 0);
    }
}

TEST(MediaFormatInformerTest, SelectFileTypeSwitchesTheComponent)
{
    PX3::AVProfile::MediaFormatInformer informer;
    ASSERT_TRUE(informer.SelectFileType(20));
    Com::ComPtr<IQivVideoFormat> video;
    ASSERT_EQ(informer.GetDefaultVideoFormat(20, 0, video.Put()), S_OK);
    EXPECT_EQ(Width(video.Get()), 1280);
    ASSERT_EQ(informer.GetDefaultVideoFormat(15, 0, video.Put()), S_OK);
    EXPECT_EQ(Width(video.Get()), 176);
    // A type the component refuses, an index it does not offer, a type without sound.
    EXPECT_FALSE(informer.SelectFileType(1000));
    EXPECT_EQ(informer.GetDefaultVideoFormat(1000, 0, video.Put()), E_FAIL);
    EXPECT_EQ(video.Get(), nullptr);
    EXPECT_EQ(informer.GetDefaultVideoFormat(21, 1, video.Put()), E_FAIL);
    Com::ComPtr<IQivAudioFormat> audio;
    EXPECT_EQ(informer.GetDefaultAudioFormat(50, 0, audio.Put()), E_FAIL);
    EXPECT_EQ(audio.Get(), nullptr);
    EXPECT_EQ(informer.GetDefaultVideoFormat(1, 0, nullptr), E_POINTER);
    // The refused type left the component at the one before.
    ASSERT_EQ(informer.GetDefaultAudioFormat(24, 0, audio.Put()), S_OK);
    EXPECT_EQ(informer.GetDefaultVideoFormat(24, 0, video.Put()), E_FAIL);
}

// Each default is a copy: changing it reaches neither the component nor other profiles.
TEST(MediaFormatInformerTest, DefaultsAreIndependentCopies)
{
    PX3::AVProfile::MediaFormatInformer informer;
    Com::ComPtr<IQivVideoFormat> first;
    ASSERT_EQ(informer.GetDefaultVideoFormat(1, 0, first.Put()), S_OK);
    first->put_Width(100);
    Com::ComPtr<IQivVideoFormat> second;
    ASSERT_EQ(informer.GetDefaultVideoFormat(1, 0, second.Put()), S_OK);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_EQ(Width(second.Get()), 720);

    PX3::AVIProfile a;
    PX3::AVIProfile b;
    EXPECT_NE(a.GetVideoFormatHandler().Get(), b.GetVideoFormatHandler().Get());
    a.SetWidth(352);
    a.SetSampleRate(8000);
    EXPECT_EQ(b.GetWidth(), 720);
    EXPECT_EQ(b.GetSampleRate(), 48000);
    EXPECT_EQ(PX3::AVIProfile().GetWidth(), 720);
}

// A QuickTime-family profile is built for type 5; one read as another type without a video
// format takes that type's default video, and the sound-only M4A none.
TEST(MediaFormatInformerTest, QuickTimeVariantReadWithoutVideoTakesItsOwnDefault)
{
    struct Case
    {
        const char16_t* xml;
        int fileType;
        LONG width;
    };
    const Case cases[] = {
        {u"<profile><videoinfo filetype=\"15\"/></profile>", 15, 176},
        {u"<profile><videoinfo filetype=\"24\"/><audioinfo><format FormatClass=\"CQivAudioFormat\" "
         u"SampleRate=\"44100\"/></audioinfo></profile>",
         24, 0},
        {u"<profile><videoinfo filetype=\"5\"/></profile>", 5, 1280},
        {u"<profile><videoinfo filetype=\"24\"><format FormatClass=\"CQivH264VideoFormat\" Width=\"64\"/>"
         u"</videoinfo></profile>",
         24, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileType);
        PX3::QTProfile profile;
        XML::XMLDocumentWrapper document;
        ASSERT_TRUE(profile.Load(Element(document, c.xml)));
        EXPECT_EQ(profile.GetFileType(), c.fileType);
        EXPECT_EQ(profile.GetWidth(), c.width);
        EXPECT_EQ(profile.GetVideoFormatHandler().Get() != nullptr, c.width != 0);
        EXPECT_EQ(profile.GetH264Format() != nullptr, c.width != 0);
    }
}

} // namespace
