/*
 * Checks the small settings objects of a clip: transitions, chroma key, subpicture format and
 * stabilization. Defaults are read from objects built on their own by comparing their written XML,
 * while events are read from the members of the fixture's clip, whose changes reach the receiver.
 * Several tests read XML twice into one object, so that the second, incomplete element shows which
 * values are kept. The receiver needs a name for an object before the change, since the expected
 * log entries contain that name.
 */
#include "ModelTestSupport.h"

#include "timeline/model/SubpictureFormat.h"

#include <chrono>
#include <cstdlib>

namespace {

using namespace ModelTest;
using Log = std::vector<std::string>;

// Whole seconds since the clock's epoch, with the fraction cut off: 12.9 s gives 12. Two equal
// results therefore mean the same clock second.
long long NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

class ComposeTest : public ModelFixture
{
};

TEST_F(ComposeTest, NewTransitionsWriteTheirDefaults)
{
    // The random number differs from run to run, so its range is checked first and its actual
    // value is then put into the expected text.
    VideoCompose video(nullptr);
    EXPECT_GE(video.GetRandomNumber(), 0);
    EXPECT_LE(video.GetRandomNumber(), 32767);
    EXPECT_EQ(Written(video), "<node id=\"1\" htiles=\"1\" vtiles=\"1\" randomnumber=\"" +
                                  std::to_string(video.GetRandomNumber()) + "\"/>");
    AudioCompose audio(nullptr);
    EXPECT_EQ(Written(audio), "<node id=\"2\"/>");
    Chromokey key(nullptr);
    EXPECT_EQ(Written(key), "<node color=\"0\" threshold=\"0\" enabled=\"0\" edgessmooth=\"102\"/>");
}

TEST_F(ComposeTest, TransitionsOfOneSecondShareTheirNumberWithoutReseedingOthers)
{
    // Retried when the clock's second turns between the two constructions.
    for (int attempt = 0; attempt < 3; ++attempt) {
        long long before = NowSeconds();
        VideoCompose first(nullptr);
        VideoCompose second(nullptr);
        // Equal seconds before and after mean that both transitions were built within one second,
        // and only then must their numbers agree. If all three attempts cross a second, this part
        // checks nothing.
        if (NowSeconds() == before) {
            EXPECT_EQ(first.GetRandomNumber(), second.GetRandomNumber());
            break;
        }
    }
    // Takes the first number after a known seed, seeds again and builds a transition. If the
    // constructor drew from std::rand or reseeded it, the next number would no longer be the
    // expected one.
    std::srand(1234);
    int expected = std::rand();
    std::srand(1234);
    VideoCompose transition(nullptr);
    EXPECT_EQ(std::rand(), expected);
}

TEST_F(ComposeTest, SetIdAnnouncesOnlyOnATimeline)
{
    // Without an owner the id still changes, but there is no timeline to announce it to.
    VideoCompose detached(nullptr);
    detached.SetId(37);
    EXPECT_EQ(detached.GetId(), 37);
    EXPECT_TRUE(receiver.log.empty());
    receiver.Name(static_cast<TimeLineObject*>(&clip->videoCompose), "vc");
    clip->videoCompose.SetId(37);
    EXPECT_EQ(receiver.log, (Log{"OnComposeChange(vc,before)", "OnComposeChange(vc,after)"}));
}

TEST_F(ComposeTest, ReadingKeepsWhatIsMissingOrUnreadable)
{
    receiver.Name(static_cast<TimeLineObject*>(&clip->videoCompose), "vc");
    ASSERT_TRUE(clip->videoCompose.ReadXML(Parse(u"<VideoCompose id=\"5\" htiles=\"3\" vtiles=\"4\" "
                                                 u"randomnumber=\"99\"/>")));
    // The data event lies inside the compose event, and each has one pair even though four
    // attributes were read.
    EXPECT_EQ(receiver.log, (Log{"OnComposeChange(vc,before)", "OnDataChange(vc,before)",
                                 "OnDataChange(vc,after)", "OnComposeChange(vc,after)"}));
    // The id becomes 12. "many" is no number, so htiles stays 3, and the missing vtiles and
    // randomnumber stay 4 and 99.
    ASSERT_TRUE(clip->videoCompose.ReadXML(Parse(u"<VideoCompose id=\"12\" htiles=\"many\"/>")));
    EXPECT_EQ(Written(clip->videoCompose), "<node id=\"12\" htiles=\"3\" vtiles=\"4\" randomnumber=\"99\"/>");

    ASSERT_TRUE(clip->audioCompose.ReadXML(Parse(u"<AudioCompose id=\"7\"/>")));
    EXPECT_EQ(clip->audioCompose.GetId(), 7);
}

TEST_F(ComposeTest, ChromaKeyColourLosesTrailingBlanksAndDefaultsToZero)
{
    receiver.Name(static_cast<TimeLineObject*>(&clip->chromokey), "ck");
    Chromokey& key = clip->chromokey;
    // The two trailing blanks of the colour are dropped, and any non-zero number, here 5, reads as
    // enabled.
    ASSERT_TRUE(key.ReadXML(
        Parse(u"<Chromokey color=\"65280  \" threshold=\"40\" enabled=\"5\" edgessmooth=\"7\"/>")));
    EXPECT_EQ(key.GetColor(), u"65280");
    EXPECT_EQ(key.GetThreshold(), 40);
    EXPECT_TRUE(key.GetEnabled());
    EXPECT_EQ(key.GetEdgesSmooth(), 7);
    EXPECT_EQ(receiver.log.front(), "OnChromokeyChange(ck,before)");
    EXPECT_EQ(receiver.log.back(), "OnChromokeyChange(ck,after)");
    // A missing colour keeps the former one, whereas an empty one, as in the next read, becomes
    // "0".
    ASSERT_TRUE(key.ReadXML(Parse(u"<Chromokey threshold=\"1\"/>")));
    EXPECT_EQ(key.GetColor(), u"65280");
    EXPECT_TRUE(key.GetEnabled());
    ASSERT_TRUE(key.ReadXML(Parse(u"<Chromokey color=\"\"/>")));
    EXPECT_EQ(key.GetColor(), u"0");
}

class SettingsTest : public ModelFixture
{
};

TEST_F(SettingsTest, SubpictureFormatDefaultsAndFontNameRule)
{
    SubpictureFormat format;
    EXPECT_EQ(
        Written(format),
        "<node subpicturefontname=\"Arial Black\" subpicturefontsize=\"0.06\" subpicturefontcolor=\"-1\" "
        "subpicturefontbold=\"0\" subpicturefontitalic=\"0\" subpicturefontunderline=\"0\" "
        "subpicturefontstrikeout=\"0\" subpicturefonttop=\"0\" subpicturefontalpha=\"255\" "
        "subpicturecontourenabled=\"1\"/>");
    ASSERT_TRUE(
        format.ReadXML(Parse(u"<SubpictureSettings subpicturefontbold=\"7\" subpicturefontsize=\"0.1\" "
                             u"subpicturefontalpha=\"x\"/>")));
    // The font name is the exception among the missing attributes: it becomes empty instead of
    // staying "Arial Black". The colour and the contour keep their defaults, and so does the
    // alpha, whose text "x" is unreadable.
    EXPECT_EQ(format.GetFontName(), u"");
    EXPECT_TRUE(format.GetFontBold());
    EXPECT_EQ(format.GetFontSize(), 0.1);
    EXPECT_EQ(format.GetAlpha(), 255);
    EXPECT_EQ(format.GetFontColor(), -1);
    EXPECT_TRUE(format.GetContourEnabled());
    // An empty node is refused with false.
    EXPECT_FALSE(format.ReadXML(XML::XMLNodeWrapper()));
}

TEST_F(SettingsTest, StabilizationDefaultsAndClipEvents)
{
    Stabilization fresh(nullptr);
    EXPECT_EQ(Written(fresh), "<node enabled=\"0\" level=\"0.5\" zoom=\"1.05\" fixaspectborder=\"0\" "
                              "sourcebackground=\"0\" dualmode=\"0\"/>");
    receiver.Name(static_cast<TimeLineObject*>(&clip->stabilization), "stab");
    ASSERT_TRUE(
        clip->stabilization.ReadXML(Parse(u"<Stabilization enabled=\"1\" zoom=\"1.2\" dualmode=\"3\"/>")));
    // The outer event names the clip that holds the stabilization, and only the inner data event
    // names the stabilization itself.
    EXPECT_EQ(receiver.log, (Log{"OnObjectChange(clip,before)", "OnDataChange(stab,before)",
                                 "OnDataChange(stab,after)", "OnObjectChange(clip,after)"}));
    EXPECT_TRUE(clip->stabilization.GetEnabled());
    EXPECT_EQ(clip->stabilization.GetZoom(), 1.2);
    EXPECT_EQ(clip->stabilization.GetLevel(), 0.5);
    EXPECT_TRUE(clip->stabilization.GetDualMode());
    EXPECT_FALSE(clip->stabilization.GetFixAspectBorder());

    // Held by something that is not a line object: no object event, only the data event.
    receiver.log.clear();
    // The owner here is the timeline, so there is no line object to report as changed.
    Stabilization loose(timeLine.get());
    receiver.Name(static_cast<TimeLineObject*>(&loose), "loose");
    ASSERT_TRUE(loose.ReadXML(Parse(u"<Stabilization/>")));
    EXPECT_EQ(receiver.log, (Log{"OnDataChange(loose,before)", "OnDataChange(loose,after)"}));
}

} // namespace
