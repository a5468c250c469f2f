// The video-file component through COM, as its callers use it: created by class identifier,
// switched between output file types, asked for the formats of the current type.

#include "suite/QivClipIO3/QivClipIO3.h"
#include "suite/QivClipIO3/FileTypeDefaults.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/OleAuto.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class QivClipIO3Test : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    static void TearDownTestSuite() { CoUninitialize(); }

    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(CLSID_CVideoFile3, nullptr, CLSCTX_ALL,
                                   Com::InterfaceIid<IVideoFile3>::value, file.PutVoid()),
                  S_OK);
        ASSERT_TRUE(file);
    }

    LONG Type()
    {
        LONG type = -1;
        EXPECT_EQ(file->get_VideoFileType(&type), S_OK);
        return type;
    }

    template <class I> Com::ComPtr<I> VideoAt(LONG index)
    {
        Com::ComPtr<IUnknown> object;
        if (FAILED(file->get_availableVideoFormat(index, object.Put()))) {
            return {};
        }
        return object.As<I>();
    }

    template <class I> Com::ComPtr<I> AudioAt(LONG index)
    {
        Com::ComPtr<IUnknown> object;
        if (FAILED(file->get_availableAudioFormat(index, object.Put()))) {
            return {};
        }
        return object.As<I>();
    }

    Com::ComPtr<IVideoFile3> file;
};

LONG Counts(IVideoFile3* file, bool video)
{
    LONG count = -1;
    EXPECT_EQ(video ? file->get_availableVideoFormatsCount(&count)
                    : file->get_availableAudioFormatsCount(&count),
              S_OK);
    return count;
}

TEST_F(QivClipIO3Test, StartsWithoutTypeAndFormats)
{
    EXPECT_EQ(Type(), 0);
    EXPECT_EQ(Counts(file.Get(), true), 0);
    EXPECT_EQ(Counts(file.Get(), false), 0);
    IUnknown* format = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(file->get_availableVideoFormat(0, &format), E_INVALIDARG);
    EXPECT_EQ(format, nullptr);
    EXPECT_EQ(file->get_VideoFileType(nullptr), E_POINTER);
}

// The formats a user expects for the common types: codec class, size, rate and sound.
TEST_F(QivClipIO3Test, FileTypesOfferTheirDefaultFormats)
{
    struct Case
    {
        LONG type;
        IID videoClass; // IID_IUnknown: no video
        LONG width, height;
        double rate;
        LONG fourCC;
        IID audioClass; // IID_IUnknown: no audio
        LONG formatTag, sampleRate, channels;
    };
    const Case cases[] = {
        {1, Com::InterfaceIid<IQivMPEG4VideoFormat>::value, 720, 576, 25.0, 0x44495658,
         Com::InterfaceIid<IQivAudioFormat>::value, 1, 48000, 2},
        {2, Com::InterfaceIid<IQivMPEGsVideoFormat>::value, 720, 576, 25.0, 0x3247504D,
         Com::InterfaceIid<IQivAudioFormat>::value, 0x50, 48000, 2},
        {3, Com::InterfaceIid<IQivWMVVideoFormat>::value, 640, 480, 25.0, 0x33564D57,
         Com::InterfaceIid<IQivWMAAudioFormat>::value, 0x161, 44100, 2},
        {4, Com::InterfaceIid<IQivRMVideoFormat>::value, 640, 480, 25.0, 0x30345652,
         Com::InterfaceIid<IQivRMAudioFormat>::value, 0x2004, 44100, 2},
        {15, Com::InterfaceIid<IQivH264VideoFormat>::value, 176, 144, 15.0, 0x34363248,
         Com::InterfaceIid<IQivAudioFormat>::value, 0xFF, 22050, 1},
        {21, Com::InterfaceIid<IQivH264VideoFormat>::value, 1920, 1080, 25.0, 0x34363248,
         Com::InterfaceIid<IQivAudioFormat>::value, 0xFF, 48000, 2},
        {24, IID_IUnknown, 0, 0, 0.0, 0, Com::InterfaceIid<IQivAudioFormat>::value, 0xFF, 48000, 2},
        {50, Com::InterfaceIid<IQivVideoFormat>::value, 320, 240, 10.0, 0x20464947, IID_IUnknown, 0, 0, 0},
        {55, Com::InterfaceIid<IQivVPXVideoFormat>::value, 640, 480, 25.0, 0x30385056,
         Com::InterfaceIid<IQivAudioFormat>::value, 0x6771, 44100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("file type " + std::to_string(c.type));
        ASSERT_EQ(file->put_VideoFileType(c.type), S_OK);
        EXPECT_EQ(Type(), c.type);
        bool hasVideo = c.videoClass != IID_IUnknown;
        bool hasAudio = c.audioClass != IID_IUnknown;
        EXPECT_EQ(Counts(file.Get(), true), hasVideo ? 1 : 0);
        EXPECT_EQ(Counts(file.Get(), false), hasAudio ? 1 : 0);
        if (hasVideo) {
            Com::ComPtr<IUnknown> object;
            ASSERT_EQ(file->get_availableVideoFormat(0, object.Put()), S_OK);
            Com::ComPtr<IUnknown> codec;
            EXPECT_EQ(object->QueryInterface(c.videoClass, codec.PutVoid()), S_OK);
            Com::ComPtr<IQivVideoFormat> video = object.As<IQivVideoFormat>();
            ASSERT_TRUE(video);
            LONG width = 0, height = 0, fourCC = 0, mediaType = 0;
            double rate = 0.0;
            video->get_Width(&width);
            video->get_Height(&height);
            video->get_FrameRate(&rate);
            video->get_fccHandler(&fourCC);
            video->get_MediaType(&mediaType);
            EXPECT_EQ(width, c.width);
            EXPECT_EQ(height, c.height);
            EXPECT_EQ(rate, c.rate);
            EXPECT_EQ(fourCC, c.fourCC);
            EXPECT_EQ(mediaType, QivMediaFormatVideo);
        } else {
            EXPECT_FALSE(VideoAt<IQivVideoFormat>(0));
        }
        if (hasAudio) {
            Com::ComPtr<IUnknown> object;
            ASSERT_EQ(file->get_availableAudioFormat(0, object.Put()), S_OK);
            Com::ComPtr<IUnknown> codec;
            EXPECT_EQ(object->QueryInterface(c.audioClass, codec.PutVoid()), S_OK);
            Com::ComPtr<IQivAudioFormat> audio = object.As<IQivAudioFormat>();
            ASSERT_TRUE(audio);
            LONG tag = 0, sampleRate = 0, channels = 0, sampleSize = 0;
            audio->get_FormatTag(&tag);
            audio->get_SampleRate(&sampleRate);
            audio->get_Channels(&channels);
            audio->get_SampleSize(&sampleSize);
            EXPECT_EQ(tag, c.formatTag);
            EXPECT_EQ(sampleRate, c.sampleRate);
            EXPECT_EQ(channels, c.channels);
            EXPECT_EQ(sampleSize, 16);
        } else {
            EXPECT_FALSE(AudioAt<IQivAudioFormat>(0));
        }
    }
}

// Every known type can be selected: each format class of the table exists in the format
// component and takes the table's values.
TEST_F(QivClipIO3Test, EveryKnownTypeMakesItsFormats)
{
    for (const ClipIO::FileTypeDefaults& entry : ClipIO::KnownFileTypes()) {
        SCOPED_TRACE("file type " + std::to_string(entry.fileType));
        ASSERT_EQ(file->put_VideoFileType(entry.fileType), S_OK);
        EXPECT_EQ(Counts(file.Get(), true), entry.video ? 1 : 0);
        EXPECT_EQ(Counts(file.Get(), false), entry.audio ? 1 : 0);
        if (entry.video) {
            Com::ComPtr<IQivVideoFormat> video = VideoAt<IQivVideoFormat>(0);
            ASSERT_TRUE(video);
            LONG bitrate = -1, ax = 0, ay = 0, codec = -1;
            video->get_Bitrate(&bitrate);
            video->get_AspectRatioX(&ax);
            video->get_AspectRatioY(&ay);
            video->get_InternalCodecType(&codec);
            EXPECT_EQ(bitrate, entry.video->bitrate);
            EXPECT_EQ(ax, entry.video->aspectX);
            EXPECT_EQ(ay, entry.video->aspectY);
            EXPECT_EQ(codec, entry.video->internalCodecType);
        }
        if (entry.audio) {
            Com::ComPtr<IQivAudioFormat> audio = AudioAt<IQivAudioFormat>(0);
            ASSERT_TRUE(audio);
            LONG bitrate = -1;
            audio->get_Bitrate(&bitrate);
            EXPECT_EQ(bitrate, entry.audio->bitrate);
        }
    }
}

TEST_F(QivClipIO3Test, UnknownTypeAndBadIndexAreRefused)
{
    ASSERT_EQ(file->put_VideoFileType(20), S_OK);
    Com::ComPtr<IQivVideoFormat> before = VideoAt<IQivVideoFormat>(0);
    for (LONG type : {-1, 6, 9, 1000}) {
        EXPECT_EQ(file->put_VideoFileType(type), E_INVALIDARG) << type;
    }
    // The previous type and its formats stay.
    EXPECT_EQ(Type(), 20);
    EXPECT_EQ(VideoAt<IQivVideoFormat>(0).Get(), before.Get());
    IUnknown* format = nullptr;
    EXPECT_EQ(file->get_availableVideoFormat(1, &format), E_INVALIDARG);
    EXPECT_EQ(file->get_availableAudioFormat(-1, &format), E_INVALIDARG);
    EXPECT_EQ(format, nullptr);
    EXPECT_EQ(file->get_availableAudioFormat(0, nullptr), E_POINTER);
}

// The object keeps its formats while the type stays; a new selection makes fresh ones, so a
// change a caller made to one does not reach the next selection.
TEST_F(QivClipIO3Test, SelectionMakesFreshFormats)
{
    ASSERT_EQ(file->put_VideoFileType(1), S_OK);
    Com::ComPtr<IQivVideoFormat> first = VideoAt<IQivVideoFormat>(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(VideoAt<IQivVideoFormat>(0).Get(), first.Get());
    first->put_Width(100);
    ASSERT_EQ(file->put_VideoFileType(1), S_OK);
    Com::ComPtr<IQivVideoFormat> again = VideoAt<IQivVideoFormat>(0);
    ASSERT_TRUE(again);
    EXPECT_NE(again.Get(), first.Get());
    LONG width = 0;
    again->get_Width(&width);
    EXPECT_EQ(width, 720);
    // Type 0 offers nothing again.
    ASSERT_EQ(file->put_VideoFileType(0), S_OK);
    EXPECT_EQ(Counts(file.Get(), true), 0);
    EXPECT_EQ(Counts(file.Get(), false), 0);
}

TEST_F(QivClipIO3Test, FileTypeOfAName)
{
    struct Case
    {
        const char16_t* name;
        LONG type;
    };
    const Case cases[] = {
        {u"/clips/holiday.avi", 1},
        {u"C:\\Clips\\HOLIDAY.AVI", 1},
        {u"a.mp4", 5},
        {u"/clips/Trip.MP4", 5},
        {u"a.m2ts", 26},
        {u"a.ts", 28},
        {u"a.webm", 55},
        {u"a.MkV", 8},
        {u"a.3g2", 18},
        {u"a.txt", 0},
        {u"avi", 0},
        {u"", 0},
    };
    for (const Case& c : cases) {
        const Com::Bstr name(c.name);
        LONG type = -1;
        EXPECT_EQ(file->GetFileType(name.Get(), &type), S_OK);
        EXPECT_EQ(type, c.type) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    }
    LONG type = -1;
    EXPECT_EQ(file->GetFileType(nullptr, &type), S_OK);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(file->GetFileType(nullptr, nullptr), E_POINTER);
}

// Without an opened file there are no tracks.
TEST_F(QivClipIO3Test, NoTracksWithoutFile)
{
    LONG count = -1, track = 0;
    EXPECT_EQ(file->get_videoTracksCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(file->get_videoTrackNumber(&track), S_OK);
    EXPECT_EQ(track, -1);
    EXPECT_EQ(file->set_videoTrackNumber(0), E_INVALIDARG);
    EXPECT_EQ(file->set_audioTrackNumber(-1), S_OK);
}

} // namespace
