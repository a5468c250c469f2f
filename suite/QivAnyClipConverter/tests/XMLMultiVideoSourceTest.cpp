// The XML video source through its class identifier: a description of a clip and a colour played
// out picture by picture and in sound blocks, compared with what ffmpeg decodes from the clip;
// going back to a position; and the failures of a source used wrongly.

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivAnyClipConverter/tests/MediaFixtures.h"
#include "suite/QivCutlane/engine/tests/RenderFixtures.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/ErrorInfo.h"
#include "platform/msxml/MarkupTree.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

using Com::ComPtr;

namespace {

// The clip (64x48 at 25 frames per second, a 440 Hz tone, 1 s) from 200 ms to 1000 ms, then
// 400 ms of red: 30 frames of 64x48 at 25 frames per second, 1.2 s of sound.
std::string Description(const std::string& clip)
{
    return "<MultiSource><SingleSource><VideoSources><VideoSource FilePath=\"" + clip +
           "\" AudioTrack=\"0\" VideoTrack=\"0\" StartTime=\"200\" EndTime=\"1000\" Speed=\"1\"/>"
           "<ColorSource Color=\"255\" Duration=\"400\"/></VideoSources><DestinationFormat>"
           "<VideoFormat Width=\"64\" Height=\"48\" FrameRate=\"25\"/>"
           "<AudioFormat SampleRate=\"44100\" "
           "Channels=\"2\"/></DestinationFormat></SingleSource></MultiSource>";
}

class XMLMultiVideoSourceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

    void SetUp() override
    {
        ASSERT_EQ(CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_ALL,
                                   __uuidof(IQivXMLVideoSource), source_.PutVoid()),
                  S_OK);
    }

    HRESULT Load(const std::string& xml)
    {
        const std::u16string text = Platform::Utf8ToUtf16(xml);
        return source_->LoadDescription(Com::Bstr(text).Get());
    }

    // The luma plane of the next picture, rows packed; empty at the end.
    std::vector<unsigned char> NextLuma(double* timeStamp = nullptr)
    {
        ComPtr<IUnknown> frame;
        HRESULT hr = source_->GetNextVideoFrame(frame.Put());
        if (hr != S_OK) {
            EXPECT_EQ(hr, S_FALSE);
            EXPECT_EQ(frame.Get(), nullptr);
            return {};
        }
        auto picture = frame.As<IQivUncompressedVideoFrame>();
        LONG space = 0, width = 0, height = 0, stride = 0;
        BYTE* plane = nullptr;
        picture->get_ColorSpace(&space);
        picture->get_Width(&width);
        picture->get_Height(&height);
        picture->get_Stride(0, &stride);
        picture->get_Plane(0, &plane);
        EXPECT_EQ(space, QivColorSpaceYUV420);
        EXPECT_EQ(width, 64);
        EXPECT_EQ(height, 48);
        if (timeStamp) {
            picture->get_TimeStamp(timeStamp);
        }
        std::vector<unsigned char> luma;
        for (LONG row = 0; row < height && plane; ++row) {
            luma.insert(luma.end(), plane + row * stride, plane + row * stride + width);
        }
        return luma;
    }

    // The samples of the next block of sound, after checking its header.
    std::vector<int16_t> Sound(double ms)
    {
        ComPtr<IUnknown> audio;
        EXPECT_EQ(source_->GetAudio(ms, audio.Put()), S_OK);
        if (!audio) {
            return {};
        }
        auto data = audio.As<IQivAudioData>();
        LONG tag = 0, rate = 0, channels = 0, bits = 0, size = 0;
        BYTE* buffer = nullptr;
        data->get_FormatTag(&tag);
        data->get_SampleRate(&rate);
        data->get_Channels(&channels);
        data->get_SampleSize(&bits);
        data->get_DataSize(&size);
        data->get_Buffer(&buffer);
        EXPECT_EQ(tag, 1);
        EXPECT_EQ(rate, 44100);
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(bits, 16);
        std::vector<int16_t> samples(static_cast<size_t>(size - 18) / 2);
        std::memcpy(samples.data(), buffer + 18, samples.size() * 2);
        return samples;
    }

    ComPtr<IQivXMLVideoSource> source_;
    ComPtr<IUnknown> object_;
};

double Level(const std::vector<int16_t>& samples)
{
    double sum = 0;
    for (int16_t s : samples) {
        sum += static_cast<double>(s) * s;
    }
    return samples.empty() ? -1 : std::sqrt(sum / samples.size()) / 32768.0;
}

using MediaFixtures::Mean;
using MediaFixtures::MeanDifference;

// The luma plane of frame n of the clip (64x48) as ffmpeg decodes it.
std::vector<unsigned char> ClipLuma(const std::string& clip, int n)
{
    std::string out = MediaFixtures::ToolOutput({"ffmpeg", "-v", "error", "-i", clip, "-vf",
                                                 "select=eq(n\\," + std::to_string(n) + ")", "-frames:v", "1",
                                                 "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"});
    return std::vector<unsigned char>(out.begin(), out.begin() + std::min<size_t>(out.size(), 64 * 48));
}

} // namespace

TEST_F(XMLMultiVideoSourceTest, PlaysTheDescriptionOutPictureByPicture)
{
    const std::string clip = MediaFixtures::Path("mp4");
    ASSERT_EQ(Load(Description(clip)), S_OK);

    ComPtr<IUnknown> formatObject;
    ASSERT_EQ(source_->get_VideoFormat(formatObject.Put()), S_OK);
    auto format = formatObject.As<IQivVideoFormat>();
    ASSERT_TRUE(format);
    LONG width = 0, height = 0;
    double rate = 0;
    format->get_Width(&width);
    format->get_Height(&height);
    format->get_FrameRate(&rate);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_DOUBLE_EQ(rate, 25.0);

    std::vector<std::vector<unsigned char>> pictures;
    std::vector<double> times;
    for (;;) {
        double t = -1;
        std::vector<unsigned char> luma = NextLuma(&t);
        if (luma.empty()) {
            break;
        }
        pictures.push_back(std::move(luma));
        times.push_back(t);
    }
    ASSERT_EQ(pictures.size(), 30u);
    EXPECT_DOUBLE_EQ(times[1], 40.0);
    // Picture 0 is the clip's frame at 200 ms, picture 10 its frame at 600 ms.
    // The clip's own pictures at the description's size are handed out as decoded.
    EXPECT_LT(MeanDifference(pictures[0], ClipLuma(clip, 5)), 0.1);
    EXPECT_LT(MeanDifference(pictures[10], ClipLuma(clip, 15)), 0.1);
    EXPECT_GT(MeanDifference(pictures[10], ClipLuma(clip, 16)), 0.2); // one frame off is told apart
    EXPECT_NEAR(Mean(pictures[25]), 81, 3);                           // red, studio-range luma
    EXPECT_TRUE(NextLuma().empty());                                  // stays at the end
}

// Sources given the same description play the same pictures, whichever other descriptions
// (a different one, one that cannot be read) were given to other sources in between or are
// playing at the same time.
TEST_F(XMLMultiVideoSourceTest, ADescriptionGivenAgainPlaysTheSame)
{
    const std::string clip = MediaFixtures::Path("mp4");
    const std::string first = Description(clip);
    std::string later = first;
    later.replace(later.find("StartTime=\"200\""), 15, "StartTime=\"400\"");
    auto all = [this] {
        std::vector<std::vector<unsigned char>> pictures;
        for (std::vector<unsigned char> luma = NextLuma(); !luma.empty(); luma = NextLuma()) {
            pictures.push_back(std::move(luma));
        }
        return pictures;
    };
    auto fresh = [this](const std::string& xml) {
        source_ = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_ALL,
                                   __uuidof(IQivXMLVideoSource), source_.PutVoid()),
                  S_OK);
        return source_ ? Load(xml) : E_FAIL;
    };
    ASSERT_EQ(Load(first), S_OK);
    const auto firstPictures = all();
    ASSERT_EQ(firstPictures.size(), 30u);
    ASSERT_EQ(fresh(later), S_OK);
    const auto laterPictures = all();
    ASSERT_EQ(laterPictures.size(), 25u);
    EXPECT_GT(MeanDifference(laterPictures[0], firstPictures[0]), 0.2);

    EXPECT_EQ(fresh("<MultiSource><SingleSource>"), E_INVALIDARG);
    ASSERT_EQ(fresh(later), S_OK);
    ComPtr<IQivXMLVideoSource> playingLater = source_;
    ASSERT_EQ(fresh(first), S_OK);
    EXPECT_EQ(all(), firstPictures);
    ASSERT_EQ(fresh(first), S_OK);
    ComPtr<IQivXMLVideoSource> playingFirst = source_;
    source_ = playingLater;
    EXPECT_EQ(all(), laterPictures);
    source_ = playingFirst;
    EXPECT_EQ(all(), firstPictures);
}

// Descriptions of one length that differ in a single character, wherever it stands, each play
// their own picture, not the one read before: a colour of other digits, and a name (an element's,
// an instruction's at the end) whose character beyond ASCII has the low byte of the other's
// letter (U+0165 and 'e', U+016C and 'l'), either first.
TEST_F(XMLMultiVideoSourceTest, DescriptionsDifferingInOneCharacterEachPlayTheirOwn)
{
    auto description = [](size_t pad, const std::u16string& element, const std::u16string& colour,
                          const std::u16string& after = u"") {
        return u"<MultiSource Pad=\"" + std::u16string(pad, u'p') + u"\"><SingleSource><VideoSources><" +
               element + u" Color=\"" + colour +
               u"\" Duration=\"400\"/></VideoSources><DestinationFormat><VideoFormat Width=\"64\" "
               u"Height=\"48\" FrameRate=\"25\"/></DestinationFormat></SingleSource></MultiSource>" +
               after;
    };
    // The mean luma of the description's first picture; -1 when it has none.
    auto play = [this](const std::u16string& xml) {
        source_ = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_ALL,
                                   __uuidof(IQivXMLVideoSource), source_.PutVoid()),
                  S_OK);
        if (!source_ || source_->LoadDescription(Com::Bstr(xml).Get()) != S_OK) {
            return -1.0;
        }
        const std::vector<unsigned char> luma = NextLuma();
        return luma.empty() ? -1.0 : Mean(luma);
    };
    const std::u16string red = u"00000255";
    const std::u16string green = u"00065280";
    for (size_t pad = 0; pad < 17; ++pad) {
        SCOPED_TRACE(pad);
        const double redLuma = play(description(pad, u"ColorSource", red));
        const double greenLuma = play(description(pad, u"ColorSource", green));
        EXPECT_GT(redLuma, 0);
        EXPECT_GT(greenLuma, redLuma + 30);
        EXPECT_EQ(play(description(pad, u"ColorSourc\u0165", green)), -1.0);
        EXPECT_EQ(play(description(pad, u"ColorSource", green)), greenLuma);
        EXPECT_EQ(play(description(pad, u"ColorSourc\u0165", green)), -1.0);
        // At the text's end: an instruction after the document, where one named "xml" makes the
        // text ill-formed.
        EXPECT_EQ(play(description(pad, u"ColorSource", green, u"<?xm\u016c?>")), greenLuma);
        EXPECT_EQ(play(description(pad, u"ColorSource", green, u"<?xml?>")), -1.0);
        EXPECT_EQ(play(description(pad, u"ColorSource", green, u"<?xm\u016c?>")), greenLuma);
    }
}

// A description handed over with the tree its text was written from plays as the text does.
TEST_F(XMLMultiVideoSourceTest, ADescriptionWithItsTreePlaysAsItsText)
{
    const std::string clip = MediaFixtures::Path("mp4");
    MsXml::MarkupTree tree;
    auto* multi = tree.AppendRoot(u"MultiSource");
    auto* single = tree.AppendElement(multi, u"SingleSource");
    auto* sources = tree.AppendElement(single, u"VideoSources");
    auto* video = tree.AppendElement(sources, u"VideoSource");
    // Times of this test alone, so that no description read before stands in for the tree.
    for (const auto& [name, value] :
         std::vector<std::pair<std::u16string, std::string>>{{u"FilePath", clip},
                                                             {u"AudioTrack", "0"},
                                                             {u"VideoTrack", "0"},
                                                             {u"StartTime", "320"},
                                                             {u"EndTime", "1000"},
                                                             {u"Speed", "1"}}) {
        ASSERT_EQ(tree.SetAttributeUtf8(video, name, value), S_OK);
    }
    auto* colour = tree.AppendElement(sources, u"ColorSource");
    ASSERT_EQ(tree.SetAttributeUtf8(colour, u"Color", "255"), S_OK);
    ASSERT_EQ(tree.SetAttributeUtf8(colour, u"Duration", "400"), S_OK);
    auto* format = tree.AppendElement(single, u"DestinationFormat");
    auto* videoFormat = tree.AppendElement(format, u"VideoFormat");
    ASSERT_EQ(tree.SetAttributeUtf8(videoFormat, u"Width", "64"), S_OK);
    ASSERT_EQ(tree.SetAttributeUtf8(videoFormat, u"Height", "48"), S_OK);
    ASSERT_EQ(tree.SetAttributeUtf8(videoFormat, u"FrameRate", "25"), S_OK);
    Com::Bstr text;
    ASSERT_EQ(tree.DocumentXml(text.Out()), S_OK);

    auto all = [this] {
        std::vector<std::vector<unsigned char>> pictures;
        for (std::vector<unsigned char> luma = NextLuma(); !luma.empty(); luma = NextLuma()) {
            pictures.push_back(std::move(luma));
        }
        return pictures;
    };
    ComPtr<IQivXMLVideoSourceTree> fromTree;
    ASSERT_EQ(source_->QueryInterface(__uuidof(IQivXMLVideoSourceTree), fromTree.PutVoid()), S_OK);
    ASSERT_EQ(fromTree->LoadDescriptionTree(text.Get(), &tree), S_OK);
    const auto treePictures = all();
    ASSERT_EQ(treePictures.size(), 27u);

    // The same description in a text of its own, so that it is parsed.
    std::string other = Platform::Utf16ToUtf8(text.View());
    other.replace(other.find("<MultiSource>"), 13, "<MultiSource Unread=\"1\">");
    source_ = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivXMLMultiVideoSource, nullptr, CLSCTX_ALL,
                               __uuidof(IQivXMLVideoSource), source_.PutVoid()),
              S_OK);
    ASSERT_EQ(Load(other), S_OK);
    EXPECT_EQ(all(), treePictures);
}

TEST_F(XMLMultiVideoSourceTest, SoundComesInBlocksThatKeepInStep)
{
    ASSERT_EQ(Load(Description(MediaFixtures::Path("mp4"))), S_OK);
    // Thirty blocks of a thirtieth of a second are one second of samples, none lost to rounding.
    size_t total = 0;
    std::vector<int16_t> first;
    for (int i = 0; i < 30; ++i) {
        std::vector<int16_t> block = Sound(1000.0 / 30);
        total += block.size();
        if (i < 6) {
            first.insert(first.end(), block.begin(), block.end());
        }
    }
    EXPECT_EQ(total, 44100u * 2);
    EXPECT_GT(Level(first), 0.03); // the tone of the clip (ffmpeg's sine is at an eighth of full scale)
    // The red colour has no sound, and past the end there is silence of the length asked for.
    std::vector<int16_t> colour = Sound(150);
    EXPECT_EQ(colour.size(), 6615u * 2);
    EXPECT_LT(Level(colour), 0.01);
    std::vector<int16_t> after = Sound(40);
    EXPECT_EQ(after.size(), 1764u * 2);
    EXPECT_EQ(Level(after), 0.0);
}

// A clip of sound alone plays as the recut component plays it: black pictures with its sound.
TEST_F(XMLMultiVideoSourceTest, ClipWithoutPictureGivesBlackPicturesAndItsSound)
{
    std::string xml = Description(MediaFixtures::Path("wav"));
    xml.replace(xml.find("EndTime=\"1000\""), 14, "EndTime=\"500\"");
    ASSERT_EQ(Load(xml), S_OK);
    std::vector<unsigned char> first = NextLuma();
    ASSERT_FALSE(first.empty());
    EXPECT_NEAR(Mean(first), 16, 2);
    EXPECT_GT(Level(Sound(200)), 0.03);
}

TEST_F(XMLMultiVideoSourceTest, SetPositionGoesBackOrAhead)
{
    const std::string clip = MediaFixtures::Path("mp4");
    ASSERT_EQ(Load(Description(clip)), S_OK);
    std::vector<unsigned char> start = NextLuma();
    std::vector<int16_t> startSound = Sound(40);
    for (int i = 0; i < 5; ++i) {
        NextLuma();
        Sound(40);
    }
    ASSERT_EQ(source_->SetPosition(0.0), S_OK);
    EXPECT_EQ(NextLuma(), start);
    EXPECT_EQ(Sound(40), startSound);

    // Far past the end: nothing is made for the time in between, and only silence follows.
    ASSERT_EQ(source_->SetPosition(3600), S_OK);
    EXPECT_TRUE(NextLuma().empty());
    EXPECT_EQ(Level(Sound(40)), 0.0);

    ASSERT_EQ(source_->SetPosition(0.4), S_OK);
    double t = 0;
    std::vector<unsigned char> later = NextLuma(&t);
    EXPECT_DOUBLE_EQ(t, 400.0);
    EXPECT_LT(MeanDifference(later, ClipLuma(clip, 15)), 0.1);
    EXPECT_EQ(source_->SetPosition(-1), E_INVALIDARG);
    EXPECT_EQ(source_->SetPosition(std::numeric_limits<double>::infinity()), E_INVALIDARG);
    EXPECT_EQ(source_->GetAudio(3600000, object_.Put()), E_INVALIDARG); // more than a block holds
}

TEST_F(XMLMultiVideoSourceTest, FailuresAreReported)
{
    ComPtr<IUnknown> object;
    // Nothing loaded yet.
    EXPECT_EQ(source_->GetNextVideoFrame(object.Put()), E_UNEXPECTED);
    EXPECT_EQ(source_->GetAudio(40, object.Put()), E_UNEXPECTED);
    EXPECT_EQ(source_->get_VideoFormat(object.Put()), E_UNEXPECTED);
    EXPECT_EQ(source_->SetPosition(0), E_UNEXPECTED);

    const struct
    {
        const char* name;
        std::string xml;
    } bad[] = {
        {"not XML", "<MultiSource><SingleSource>"},
        {"no description", "<Something/>"},
    };
    for (const auto& c : bad) {
        Com::TakeErrorDescription();
        EXPECT_EQ(Load(c.xml), E_INVALIDARG) << c.name;
        EXPECT_FALSE(Com::TakeErrorDescription().empty()) << c.name;
        EXPECT_EQ(source_->GetNextVideoFrame(object.Put()), E_UNEXPECTED) << c.name;
    }

    // A source file that is not there fails when it is reached, with a reason.
    ASSERT_EQ(Load(Description(MediaFixtures::Folder().string() + "/no-such-clip.mp4")), S_OK);
    Com::TakeErrorDescription();
    EXPECT_EQ(source_->GetNextVideoFrame(object.Put()), E_FAIL);
    EXPECT_NE(Com::TakeErrorDescription().find(u"no-such-clip"), std::u16string::npos);
    EXPECT_EQ(object.Get(), nullptr);
    // It stays failed: no black picture or silence is handed out as if all were well.
    EXPECT_EQ(source_->GetNextVideoFrame(object.Put()), E_FAIL);
    EXPECT_EQ(source_->GetAudio(40, object.Put()), E_FAIL);
    EXPECT_EQ(source_->GetAudio(40, object.Put()), E_FAIL);

    // A frame rate so low that one frame would hold hours of sound fails instead of allocating it.
    ASSERT_EQ(Load("<MultiSource><SingleSource><VideoSources><ColorSource Color=\"0\" Duration=\"6000000\"/>"
                   "</VideoSources><DestinationFormat><VideoFormat Width=\"64\" Height=\"48\" "
                   "FrameRate=\"0.0001\"/><AudioFormat SampleRate=\"384000\" Channels=\"8\"/>"
                   "</DestinationFormat></SingleSource></MultiSource>"),
              S_OK);
    EXPECT_EQ(source_->GetAudio(40, object.Put()), E_FAIL);
    EXPECT_EQ(source_->GetAudio(0, object.Put()), E_INVALIDARG);

    // Positions far into a description of thousands of years, and far past its end, are reached
    // at once and read (frame and sample counts beyond what 64-bit products of frame numbers and
    // frame-rate denominators hold).
    ASSERT_EQ(Load("<MultiSource><SingleSource><VideoSources><ColorSource Color=\"0\" Duration=\"1e15\"/>"
                   "</VideoSources><DestinationFormat><VideoFormat Width=\"64\" Height=\"48\" "
                   "FrameRate=\"29.970001\"/><AudioFormat SampleRate=\"48000\" Channels=\"2\"/>"
                   "</DestinationFormat></SingleSource></MultiSource>"),
              S_OK);
    for (const double seconds : {5e11, 1e12 - 1, 1e17}) {
        SCOPED_TRACE(seconds);
        ASSERT_EQ(source_->SetPosition(seconds), S_OK);
        EXPECT_TRUE(SUCCEEDED(source_->GetNextVideoFrame(object.Put())));
        EXPECT_TRUE(SUCCEEDED(source_->GetAudio(40, object.Put())));
    }
}

// Stepping through the pictures at the caller's pace: the current picture, its time, the time
// base, skipping forward, and the caller's files cache taking the description's files.
TEST_F(XMLMultiVideoSourceTest, StepsThroughPicturesAtTheCallersPace)
{
    ComPtr<IUnknown> object;
    double value = -1;
    EXPECT_EQ(source_->get_TimeBase(&value), E_UNEXPECTED);
    EXPECT_EQ(source_->Advance(0), E_UNEXPECTED);
    EXPECT_EQ(source_->get_CurrentFrame(object.Put()), E_UNEXPECTED);

    ComPtr<IQivVideoFilesCache> cache;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivVideoFilesCache, nullptr, CLSCTX_ALL, __uuidof(IQivVideoFilesCache),
                               cache.PutVoid()),
              S_OK);
    ASSERT_EQ(source_->SetVideoFilesCache(cache.Get()), S_OK);
    const std::string clip = MediaFixtures::Path("mp4");
    ASSERT_EQ(Load(Description(clip)), S_OK);
    ASSERT_EQ(source_->get_TimeBase(&value), S_OK);
    EXPECT_DOUBLE_EQ(value, 40.0);
    EXPECT_EQ(source_->get_CurrentFrame(object.Put()), S_FALSE);
    EXPECT_EQ(object.Get(), nullptr);
    ASSERT_EQ(source_->get_PositionMs(&value), S_OK);
    EXPECT_EQ(value, 0.0);

    auto currentLuma = [&] {
        ComPtr<IUnknown> frame;
        EXPECT_EQ(source_->get_CurrentFrame(frame.Put()), S_OK);
        auto picture = frame.As<IQivUncompressedVideoFrame>();
        BYTE* plane = nullptr;
        LONG stride = 0;
        std::vector<unsigned char> luma;
        if (picture && picture->get_Plane(0, &plane) == S_OK && picture->get_Stride(0, &stride) == S_OK) {
            for (int row = 0; row < 48; ++row) {
                luma.insert(luma.end(), plane + row * stride, plane + row * stride + 64);
            }
        }
        return luma;
    };
    ASSERT_EQ(source_->Advance(0), S_OK);
    EXPECT_LT(MeanDifference(currentLuma(), ClipLuma(clip, 5)), 0.1); // the clip from 200 ms
    ASSERT_EQ(source_->Advance(0), S_OK);
    source_->get_PositionMs(&value);
    EXPECT_DOUBLE_EQ(value, 40.0);
    // Reading the current picture again does not move on.
    EXPECT_EQ(currentLuma(), currentLuma());
    ASSERT_EQ(source_->SkipForward(360), S_OK);
    source_->get_PositionMs(&value);
    EXPECT_DOUBLE_EQ(value, 400.0);
    EXPECT_LT(MeanDifference(currentLuma(), ClipLuma(clip, 15)), 0.1);
    ASSERT_EQ(source_->Advance(1000), S_OK);
    source_->get_PositionMs(&value);
    EXPECT_DOUBLE_EQ(value, 1000.0);
    EXPECT_EQ(source_->SkipForward(-1), E_INVALIDARG);
    // Past the end the last picture stays current.
    EXPECT_EQ(source_->SkipForward(10000), S_FALSE);
    source_->get_PositionMs(&value);
    EXPECT_DOUBLE_EQ(value, 1160.0);
    EXPECT_NEAR(Mean(currentLuma()), 81, 3);

    // The clip was parsed through the caller's cache: its settings are known there.
    ComPtr<IQivVideoFileSetting> setting;
    const std::u16string name = Platform::Utf8ToUtf16(clip);
    EXPECT_EQ(cache->GetFileSetting(Com::Bstr(name).Get(), setting.Put()), S_OK);
    EXPECT_EQ(source_->SetVideoFilesCache(nullptr), S_OK);
}

// Where positioning lands in each seek mode, what the source then reports as its time and which
// picture comes next: 400 ms of red and 400 ms of black at 25 frames per second (pictures every
// 40 ms, the last one at 760 ms).
TEST_F(XMLMultiVideoSourceTest, SeekModesLandOnWholePictures)
{
    LONG mode = -1;
    double value = -1;
    EXPECT_EQ(source_->get_videoCurrentTime(&value), E_UNEXPECTED);
    EXPECT_EQ(source_->get_videoDuration(&value), E_UNEXPECTED);
    ASSERT_EQ(source_->get_SeekMode(&mode), S_OK);
    EXPECT_EQ(mode, QivXMLSeekExact);
    for (LONG bad : {-1, 3}) {
        EXPECT_EQ(source_->put_SeekMode(bad), E_INVALIDARG) << bad;
    }
    ASSERT_EQ(Load("<MultiSource><SingleSource><VideoSources><ColorSource Color=\"255\" Duration=\"400\"/>"
                   "<ColorSource Color=\"0\" Duration=\"400\"/></VideoSources><DestinationFormat>"
                   "<VideoFormat Width=\"64\" Height=\"48\" FrameRate=\"25\"/></DestinationFormat>"
                   "</SingleSource></MultiSource>"),
              S_OK);
    ASSERT_EQ(source_->get_videoDuration(&value), S_OK);
    EXPECT_DOUBLE_EQ(value, 800.0);
    ASSERT_EQ(source_->get_videoCurrentTime(&value), S_OK);
    EXPECT_EQ(value, 0.0);

    const struct
    {
        LONG mode;
        double targetMs;
        double landedMs;
        double nextPictureMs; // -1: no picture follows
    } cases[] = {
        {QivXMLSeekExact, 410, 410, 400},      {QivXMLSeekExact, 400, 400, 400},
        {QivXMLSeekKeyBefore, 410, 400, 400},  {QivXMLSeekKeyBefore, 400, 400, 400},
        {QivXMLSeekKeyBefore, 5000, 760, 760}, {QivXMLSeekKeyAfter, 410, 440, 440},
        {QivXMLSeekKeyAfter, 400, 440, 440},   {QivXMLSeekKeyAfter, 0, 40, 40},
        {QivXMLSeekKeyAfter, 770, 800, -1},    {QivXMLSeekExact, 5000, 800, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.targetMs);
        ASSERT_EQ(source_->put_SeekMode(c.mode), S_OK);
        ASSERT_EQ(source_->SetPosition(c.targetMs / 1000.0), S_OK);
        ASSERT_EQ(source_->get_videoCurrentTime(&value), S_OK);
        EXPECT_DOUBLE_EQ(value, c.landedMs);
        double stamp = -1;
        std::vector<unsigned char> luma = NextLuma(&stamp);
        if (c.nextPictureMs < 0) {
            EXPECT_TRUE(luma.empty());
            continue;
        }
        ASSERT_FALSE(luma.empty());
        EXPECT_DOUBLE_EQ(stamp, c.nextPictureMs);
        // Red before 400 ms, black from there: the picture is the one of its time.
        EXPECT_EQ(Mean(luma) > 40, c.nextPictureMs < 400);
        ASSERT_EQ(source_->get_videoCurrentTime(&value), S_OK);
        EXPECT_DOUBLE_EQ(value, c.nextPictureMs + 40);

        // Seek lands alike and makes the landed-on picture current.
        ASSERT_EQ(source_->Seek(c.targetMs), S_OK);
        ASSERT_EQ(source_->get_videoCurrentTime(&value), S_OK);
        EXPECT_DOUBLE_EQ(value, c.landedMs);
        ASSERT_EQ(source_->get_PositionMs(&value), S_OK);
        EXPECT_DOUBLE_EQ(value, c.nextPictureMs);
    }

    // Stepping a picture at a time the way the key-picture commands do: half a picture on, the
    // next picture after it; half a picture back, the picture at or before it.
    ASSERT_EQ(source_->put_SeekMode(QivXMLSeekKeyAfter), S_OK);
    ASSERT_EQ(source_->Seek(400 + 20), S_OK);
    ASSERT_EQ(source_->get_videoCurrentTime(&value), S_OK);
    EXPECT_DOUBLE_EQ(value, 440.0);
    ASSERT_EQ(source_->put_SeekMode(QivXMLSeekKeyBefore), S_OK);
    ASSERT_EQ(source_->Seek(440 - 20), S_OK);
    ASSERT_EQ(source_->get_videoCurrentTime(&value), S_OK);
    EXPECT_DOUBLE_EQ(value, 400.0);
    // Pictures read to the end leave the source at the end; a new description starts at 0.
    while (!NextLuma().empty()) {
    }
    ASSERT_EQ(source_->get_videoCurrentTime(&value), S_OK);
    EXPECT_DOUBLE_EQ(value, 800.0);
    ASSERT_EQ(Load(Description(MediaFixtures::Path("wav"))), S_OK);
    ASSERT_EQ(source_->get_videoCurrentTime(&value), S_OK);
    EXPECT_EQ(value, 0.0);
    // The mode belongs to the source, not to the description.
    ASSERT_EQ(source_->get_SeekMode(&mode), S_OK);
    EXPECT_EQ(mode, QivXMLSeekKeyBefore);
}

// The caller's image files cache decodes the description's pictures when it is loaded: the cache
// still hands the picture out once its file is gone.
TEST_F(XMLMultiVideoSourceTest, PicturesAreDecodedThroughTheCallersImageCache)
{
    ComPtr<IQivImageFilesCache> cache;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivImageFilesCache, nullptr, CLSCTX_ALL, __uuidof(IQivImageFilesCache),
                               cache.PutVoid()),
              S_OK);
    ComPtr<IUnknown> notACache;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivVideoFilesCache, nullptr, CLSCTX_ALL, __uuidof(IUnknown),
                               notACache.PutVoid()),
              S_OK);
    EXPECT_EQ(source_->SetImageFilesCache(notACache.Get()), E_NOINTERFACE);
    ASSERT_EQ(source_->SetImageFilesCache(cache.Get()), S_OK);

    TestSupport::ScratchFolder folder;
    const std::string png = folder.File("still.png");
    std::filesystem::copy_file(MediaFixtures::Path("png"), png);
    ASSERT_EQ(Load("<MultiSource><SingleSource><VideoSources><ImageSource FilePath=\"" + png +
                   "\" Duration=\"200\"/></VideoSources></SingleSource></MultiSource>"),
              S_OK);
    std::filesystem::remove(png);
    const std::u16string name = Platform::Utf8ToUtf16(png);
    const Com::Bstr b(name);
    ComPtr<IUnknown> kept;
    EXPECT_EQ(cache->GetImage(b.Get(), -1, -1, kept.Put()), S_OK);
    EXPECT_NE(kept.Get(), nullptr);
    EXPECT_EQ(source_->SetImageFilesCache(nullptr), S_OK);
}

namespace {

// Files caches that only count the files they are asked for.
class CountingVideoCache : public Com::ComObject<Com::DispatchImpl<IQivVideoFilesCache>>
{
public:
    HRESULT STDMETHODCALLTYPE GetFile(BSTR, IUnknown** file) override
    {
        *file = nullptr;
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ReleaseFile(IUnknown*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMaxCachedFiles(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetFileSetting(BSTR name, IQivVideoFileSetting** setting) override
    {
        asked.emplace_back(name, SysStringLen(name));
        *setting = nullptr;
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE Clear() override { return S_OK; }
    std::vector<std::u16string> asked;

protected:
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }
};

class CountingImageCache : public Com::ComObject<Com::DispatchImpl<IQivImageFilesCache>>
{
public:
    HRESULT STDMETHODCALLTYPE GetImage(BSTR name, LONG, LONG, IUnknown** picture) override
    {
        asked.emplace_back(name, SysStringLen(name));
        *picture = nullptr;
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE Clear() override { return S_OK; }
    std::vector<std::u16string> asked;

protected:
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }
};

} // namespace

TEST_F(XMLMultiVideoSourceTest, EachFileIsAskedOfTheCachesOnceInTheOrderItFirstPlays)
{
    auto videos = ComPtr<CountingVideoCache>::Adopt(new CountingVideoCache);
    auto images = ComPtr<CountingImageCache>::Adopt(new CountingImageCache);
    ASSERT_EQ(source_->SetVideoFilesCache(videos.Get()), S_OK);
    ASSERT_EQ(source_->SetImageFilesCache(images.Get()), S_OK);
    auto clip = [](const char* file) {
        return std::string("<VideoSource FilePath=\"") + file +
               "\" AudioTrack=\"0\" VideoTrack=\"0\" StartTime=\"0\" EndTime=\"40\" Speed=\"1\"/>";
    };
    auto still = [](const char* file) {
        return std::string("<ImageSource FilePath=\"") + file + "\" Duration=\"40\"/>";
    };
    // A picture of the same name as a clip is asked of the picture cache all the same; names
    // differing in letter case are other files.
    ASSERT_EQ(Load("<MultiSource><SingleSource><VideoSources>" + clip("/m/b.mp4") + clip("/m/a.mp4") +
                   still("/m/p.png") + clip("/m/b.mp4") + still("/m/b.mp4") + clip("/m/B.mp4") +
                   still("/m/p.png") + clip("/m/a.mp4") + "</VideoSources></SingleSource></MultiSource>"),
              S_OK);
    EXPECT_EQ(videos->asked, (std::vector<std::u16string>{u"/m/b.mp4", u"/m/a.mp4", u"/m/B.mp4"}));
    EXPECT_EQ(images->asked, (std::vector<std::u16string>{u"/m/p.png", u"/m/b.mp4"}));
    // Each description asks again.
    videos->asked.clear();
    ASSERT_EQ(Load("<MultiSource><SingleSource><VideoSources>" + clip("/m/a.mp4") + clip("/m/a.mp4") +
                   "</VideoSources></SingleSource></MultiSource>"),
              S_OK);
    EXPECT_EQ(videos->asked, (std::vector<std::u16string>{u"/m/a.mp4"}));
    EXPECT_EQ(source_->SetVideoFilesCache(nullptr), S_OK);
    EXPECT_EQ(source_->SetImageFilesCache(nullptr), S_OK);
}

namespace {

// The peak signal-to-noise ratio of two luma planes in dB (0 when their sizes differ).
double Psnr(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b)
{
    if (a.size() != b.size() || a.empty()) {
        return 0;
    }
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 * a.size() / sum);
}

} // namespace

// The preview shows what the recut writes: a clip with a masked effect, a keyed picture-in-picture
// of the same clip and a cross-fade into a colour, played by the XML source at a time and recut
// at a high bit rate by the recut engine, give the same picture at that time, closer to it than
// to the pictures one step before or after.
TEST_F(XMLMultiVideoSourceTest, PreviewPictureIsTheRecutsPictureAtItsTime)
{
    const std::string clip = MediaFixtures::Path("mp4");
    const std::string description =
        "<MultiSource><SingleSource><VideoSources><VideoSource FilePath=\"" + clip +
        "\" AudioTrack=\"0\" VideoTrack=\"0\" StartTime=\"0\" EndTime=\"1000\" Speed=\"1\"><VideoTransforms>"
        "<ImageCopy index-from=\"0\" index-to=\"10\"/><ImageTransform-AdjustInvert/><ImageCopy "
        "index-from=\"10\" index-to=\"0\" mask-type=\"3\" metric=\"3\" mask-points=\"0 0 0.5 1\"/>"
        "<ImageClear index=\"10\"/></VideoTransforms></VideoSource><VideoCompose Time=\"400\" "
        "effectid=\"1\"/><ColorSource Color=\"255\" Duration=\"600\"/></VideoSources><DestinationFormat>"
        "<VideoFormat Width=\"64\" Height=\"48\" FrameRate=\"25\" Bitrate=\"8000000\"/><AudioFormat "
        "SampleRate=\"44100\" Channels=\"2\"/></DestinationFormat></SingleSource><VideoOverlays>"
        "<VideoOverlay><OverlaySetting StartTime=\"0\" EndTime=\"1200\"><AlphaTransparency>255"
        "</AlphaTransparency><centerx>48</centerx><centery>12</centery><ChromokeySetting Type=\"1\" "
        "color=\"65280\" threshold=\"60\" edgessmooth=\"10\"/></OverlaySetting><SingleSource><VideoSources>"
        "<VideoSource FilePath=\"" +
        clip +
        "\" AudioTrack=\"-1\" VideoTrack=\"0\" StartTime=\"0\" EndTime=\"1000\" Speed=\"1\"/></VideoSources>"
        "<DestinationFormat><VideoFormat Width=\"32\" Height=\"24\"/></DestinationFormat></SingleSource>"
        "</VideoOverlay></VideoOverlays></MultiSource>";
    TestSupport::ScratchFolder scratch("preview-recut");
    const std::string recut = (scratch.Path() / "recut.mp4").string();
    const std::string job = "<Cutlane ThreadPriority=\"0\">" + description + "<Destination FilePath=\"" +
                            recut +
                            "\" FileType=\"19\"><AudioFormat SampleRate=\"44100\" Channels=\"2\"/>"
                            "</Destination></Cutlane>";
    const RenderFixtures::Outcome outcome = RenderFixtures::Render(job, 60);
    ASSERT_TRUE(outcome.finished) << Platform::Utf16ToUtf8(outcome.errorText);
    ASSERT_EQ(Load(description), S_OK);

    // In the clip with its effect and overlay, and half-way through the cross-fade.
    for (int frame : {5, 19}) {
        SCOPED_TRACE(frame);
        ASSERT_EQ(source_->SetPosition(frame * 0.040), S_OK);
        double stamp = -1;
        const std::vector<unsigned char> preview = NextLuma(&stamp);
        EXPECT_DOUBLE_EQ(stamp, frame * 40.0);
        const double same = Psnr(preview, ClipLuma(recut, frame));
        EXPECT_GT(same, 38);
        for (int other : {frame - 1, frame + 1}) {
            EXPECT_GT(same, Psnr(preview, ClipLuma(recut, other)) + 6) << other;
        }
    }
}
