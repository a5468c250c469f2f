// The render-job builder's rules one at a time, on small timelines read from project text: what
// each step writes, what it leaves out, and the job wrappers' parameter families.

#include "timeline/model/XMLBuilder.h"

#include "timeline/model/AudioCompose.h"
#include "timeline/model/ChapterList.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/ConverterJob.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/Init.h"
#include "timeline/model/Recutter.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoCompose.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "foundation/xml/XMLWrapper.h"
#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace TimeLineEditing;

namespace {

// Copies code unit by code unit and converts no encoding, so the result is right only for ASCII
// text. The attribute names, numbers and paths compared in these tests keep to that range.
std::string Narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// The reverse of Narrow, with the same limit: each byte becomes one UTF-16 unit, so a multi-byte
// UTF-8 character in a project text would arrive as several wrong ones.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

std::string Attr(const XML::XMLNodeWrapper& node, const char16_t* name)
{
    if (!node.IsValid()) {
        return "<no node>";
    }
    Com::Bstr value;
    if (!node.GetAttributeValue(name, value.Out(), u"<none>")) {
        return "<none>";
    }
    return Narrow(value.Str());
}

// A clip of the main line in project text.
std::string MainClip(double begin, double end, const std::string& inner = "")
{
    // The source runs from 0 to end - begin, so at speed 1 the clip plays its whole source:
    // 6000..8000 gives sourceend 2000. std::to_string writes six decimals, enough to keep a begin
    // of 10000.0005 apart from 10000.
    return "<Object begin=\"" + std::to_string(begin) + "\" end=\"" + std::to_string(end) +
           "\" speed=\"1\" loop=\"0\" loopbegin=\"0\" mute=\"0\"><Source sourcetype=\"audio\" "
           "filename=\"/media/x.wav\" sourcebegin=\"0\" sourceend=\"" +
           std::to_string(end - begin) + "\" audiotrack=\"0\"/>" + inner + "</Object>";
}

// Puts the clips on the single line of a source group at volume 100. The rest follows that group
// as a sibling, the place for a mix group or subpicture settings. The attributes are joined
// straight to the last one of the root, so a non-empty text must begin with a space.
std::string Project(const std::string& mainObjects, const std::string& rest = "",
                    const std::string& attributes = "")
{
    return "<TimeLine version=\"1\" timebinding=\"1\" resizetype=\"1\"" + attributes +
           "><SourceGroup enabled=\"1\" volume=\"100\"><Lines><Line enabled=\"1\" locked=\"0\"><Objects>" +
           mainObjects + "</Objects></Line></Lines></SourceGroup>" + rest + "</TimeLine>";
}

// Fixture for the usual path: Load fills a timeline from text, Build turns it into a job and
// parses that into job_, and At, Count and Attr query the result. Tests that call a builder method
// themselves load its text into job_ before they query it.
class XMLBuilderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        init_ = std::make_unique<Init>();
        // The member was first constructed together with the fixture, before SetUp ran, so it is
        // replaced here by a document made after Init.
        job_ = XML::XMLDocumentWrapper(); // a document needs COM, which Init starts
    }
    void TearDown() override
    {
        // The document has to be let go while Init still exists. Left to the member's destructor,
        // it would be released after the reset below.
        job_ = XML::XMLDocumentWrapper(nullptr, false);
        init_.reset();
    }

    // The ASSERT macros need a void function and return only from this helper. After a failed load
    // the test is marked as failed, but its body runs on.
    void Load(TimeLine& timeline, const std::string& text)
    {
        XML::XMLDocumentWrapper project;
        ASSERT_TRUE(project.LoadXML(Wide(text).c_str())) << text;
        ASSERT_TRUE(timeline.ReadXML(project.GetRootNode()));
    }

    // Builds the whole-timeline job into job_.
    // By a builder of its own, or by the one given.
    void Build(TimeLine& timeline, XMLBuilder* with = nullptr)
    {
        // A fresh builder for each call keeps tests and loop rounds apart. A caller passes its own
        // when it wants to see what one builder carries from one timeline to the next.
        XMLBuilder own;
        XMLBuilder& builder = with ? *with : own;
        Com::Bstr out;
        ASSERT_TRUE(builder.BuildTimeLineXML(&timeline, out.Out()));
        // Kept as a member so that a failed parse or a later expectation can print the whole job.
        text_ = out.Str();
        ASSERT_TRUE(job_.LoadXML(text_.c_str())) << Narrow(text_);
    }

    // The paths used here start with / or //, which XPath resolves from the document and not from
    // the node asked, so they may name the root element itself. A path without a match gives a
    // node whose IsValid is false.
    XML::XMLNodeWrapper At(const char16_t* path) const { return job_.GetRootNode().FindNode(path); }
    int Count(const char16_t* path) const { return job_.GetRootNode().FindNodes(path).GetCount(); }

    std::unique_ptr<Init> init_;
    XML::XMLDocumentWrapper job_;
    std::u16string text_;
};

TEST_F(XMLBuilderTest, NullArgumentsGiveFalseAndLeaveTheTextAlone)
{
    XMLBuilder builder;
    TimeLine timeline;
    // Detach leaves the text in a raw BSTR, so each refused call that gets an out pointer gets one
    // that already holds a string. The comparison at the end shows that none of them cleared or
    // replaced it.
    BSTR kept = Com::Bstr(u"kept").Detach();
    EXPECT_FALSE(builder.BuildTimeLineXML(nullptr, &kept));
    EXPECT_FALSE(builder.BuildTimeLineXML(&timeline, nullptr));
    EXPECT_FALSE(builder.BuildClipXML(nullptr, &kept));
    EXPECT_FALSE(builder.BuildLineXML(nullptr, &kept));
    EXPECT_FALSE(builder.BuildRecutJobXML(nullptr, &kept));
    EXPECT_FALSE(builder.BuildConverterJobXML(nullptr, &kept));
    EXPECT_EQ(Com::TakeBstr(kept), u"kept");
}

TEST_F(XMLBuilderTest, AnEmptyTimelineKeepsOnlyTheFormatsAndTheMixSources)
{
    TimeLine timeline;
    Build(timeline);
    EXPECT_TRUE(At(u"/MultiSource/SingleSource/DestinationFormat/VideoFormat").IsValid());
    EXPECT_TRUE(At(u"/MultiSource/SingleSource/DestinationFormat/AudioFormat").IsValid());
    // The audio source list stays although it has no entries, while the empty containers below are
    // removed. Code that reads a job can find this element even for a timeline without clips.
    EXPECT_EQ(Attr(At(u"/MultiSource/AudioOverlays/AudioSources"), u"OverflowCorrection"), "0");
    for (const char16_t* pruned :
         {u"//VideoSources", u"//VideoOverlays", u"//VideoTransforms", u"//AudioTransforms"}) {
        EXPECT_EQ(Count(pruned), 0) << Narrow(pruned);
    }
}

TEST_F(XMLBuilderTest, AnAudioOnlyTimelineHasNoMainStream)
{
    TimeLine timeline;
    Load(timeline, Project(MainClip(0, 5000)));
    // The clip loaded above would otherwise give a main stream; the setting alone makes the
    // difference. The job's root is then AudioOverlays itself, with no MultiSource around it.
    timeline.SetAudioOnly(1);
    Build(timeline);
    Com::Bstr name;
    job_.GetRootNode().GetNodeName(name.Out());
    EXPECT_EQ(name.Str(), u"AudioOverlays");
    EXPECT_EQ(Count(u"//SingleSource"), 0);
    EXPECT_EQ(Count(u"//VideoSource"), 0);
    EXPECT_EQ(Count(u"//VideoFormat"), 0);
}

// Traced against the first clip's end at 10000: a begin of 10000.0005 is a gap of 0.0005 ms and
// gets no filler, 15000 leaves 5000 ms and gets one. A begin of 9999.5 overlaps by 0.5 ms and gets
// no transition, 8000 overlaps by 2000 ms and gets one.
TEST_F(XMLBuilderTest, MainLineGapsAndOverlapsBelowTheirThresholdsAddNothing)
{
    struct Case
    {
        double secondBegin;
        int colourSources;
        int transitions;
    };
    // Second clip after a first clip of 0..10000.
    const Case cases[] = {{10000, 0, 0}, {10000.0005, 0, 0}, {15000, 1, 0}, {9999.5, 0, 0}, {8000, 0, 1}};
    for (const Case& c : cases) {
        TimeLine timeline;
        // The first clip carries both the video and the audio half of a transition in every case,
        // so the rows without a transition lack it because of the times and not for want of a
        // description.
        Load(timeline,
             Project(
                 MainClip(0, 10000, "<VideoCompose id=\"5\" randomnumber=\"1\"/><AudioCompose id=\"2\"/>") +
                 MainClip(c.secondBegin, c.secondBegin + 10000)));
        Build(timeline);
        EXPECT_EQ(Count(u"//VideoSources/ColorSource"), c.colourSources) << c.secondBegin;
        EXPECT_EQ(Count(u"//VideoSources/VideoCompose"), c.transitions) << c.secondBegin;
        // Fillers and transitions are added beside the clips: both clips remain, whatever the gap
        // or overlap.
        EXPECT_EQ(Count(u"//VideoSources/VideoSource"), 2) << c.secondBegin;
    }
}

// The main line ends at 30000 and the mix clip at 45000, so the timeline lasts until 45000 and the
// filler is 45000 - 30000 = 15000 ms. The mix clip's begin at 40000 plays no part in that length.
TEST_F(XMLBuilderTest, TheMainLineIsFilledUpToTheEndOfTheTimeline)
{
    TimeLine timeline;
    Load(timeline,
         Project(MainClip(0, 30000),
                 "<MixGroup enabled=\"1\" volume=\"100\"><Lines><Line enabled=\"1\"><Objects>"
                 "<Object begin=\"40000\" end=\"45000\" speed=\"1\" mute=\"1\"><Source sourcetype=\"audio\" "
                 "filename=\"/media/m.wav\" sourcebegin=\"0\" sourceend=\"5000\" audiotrack=\"3\"/>"
                 "</Object></Objects></Line></Lines></MixGroup>"));
    Build(timeline);
    XML::XMLNodeWrapper filler = At(u"//VideoSources/ColorSource");
    EXPECT_EQ(Attr(filler, u"Duration"), "15000");
    // A muted mix clip writes Amplify 0 and still its source.
    XML::XMLNodeWrapper mix = At(u"//AudioOverlays/AudioSources/AudioSource");
    EXPECT_EQ(Attr(mix, u"Amplify"), "0");
    EXPECT_EQ(Attr(mix.GetNode(u"Source"), u"AudioTrack"), "3");
}

// Volume 100 means no change and writes no element. Volume 200 gives 20 * ln(200 / 100) =
// 13.8629..., with the natural logarithm. Volume 0 has no finite logarithm and is written as -100.
TEST_F(XMLBuilderTest, GroupVolumeBecomesDecibels)
{
    struct Case
    {
        int volume;
        const char* db; // empty: no element
    };
    const Case cases[] = {{100, ""}, {0, "-100"}, {200, "13.862943611198906"}};
    for (const Case& c : cases) {
        TimeLine timeline;
        // Written out here because Project fixes the group's volume at 100.
        Load(timeline, "<TimeLine version=\"1\"><SourceGroup enabled=\"1\" volume=\"" +
                           std::to_string(c.volume) + "\"><Lines><Line enabled=\"1\"><Objects>" +
                           MainClip(0, 1000) + "</Objects></Line></Lines></SourceGroup></TimeLine>");
        Build(timeline);
        XML::XMLNodeWrapper amplify = At(u"/MultiSource/SingleSource/AudioTransforms/AudioTransform-Amplify");
        if (*c.db == 0) {
            EXPECT_FALSE(amplify.IsValid()) << c.volume;
        } else {
            EXPECT_EQ(Attr(amplify, u"dbAmplify"), c.db) << c.volume;
            // The amplification spans the whole timeline, here the 1000 ms of its one clip.
            EXPECT_EQ(Attr(amplify.GetNode(u"timeline"), u"end"), "1000") << c.volume;
        }
    }
}

TEST_F(XMLBuilderTest, EnvelopesWithFewerThanTwoKeysOrDisabledWriteNothing)
{
    // Each envelope breaks just one condition: the first is enabled but has a single key, the
    // second has two keys but is disabled. Either reason alone must suppress the element.
    const std::string envelopes[] = {
        "<AudioEnvelope type=\"0\" enabled=\"1\"><Points><Point time=\"0\" "
        "value=\"1\"/></Points></AudioEnvelope>",
        "<AudioEnvelope type=\"0\" enabled=\"0\"><Points><Point time=\"0\" value=\"1\"/>"
        "<Point time=\"10\" value=\"1\"/></Points></AudioEnvelope>",
    };
    for (const std::string& envelope : envelopes) {
        TimeLine timeline;
        Load(timeline, Project(MainClip(0, 1000, envelope)));
        Build(timeline);
        EXPECT_EQ(Count(u"//AudioTransform-Envelope"), 0) << envelope;
    }
}

// The two clips leave 4000..6000 empty. A line job fills such a gap as the whole-timeline job
// does, but it has no audio overlays.
TEST_F(XMLBuilderTest, ClipAndLineJobsHoldTheirSourcesAndTheFormats)
{
    TimeLine timeline;
    Load(timeline, Project(MainClip(0, 4000) + MainClip(6000, 8000)));
    XMLBuilder builder;
    Com::Bstr out;
    ASSERT_TRUE(builder.BuildLineXML(timeline.GetSourceLine(), out.Out()));
    ASSERT_TRUE(job_.LoadXML(out.Str().c_str()));
    EXPECT_EQ(Count(u"//VideoSources/*"), 3); // clip, 2000 ms filler, clip
    EXPECT_EQ(Attr(At(u"//VideoSources/ColorSource"), u"Duration"), "2000");
    EXPECT_TRUE(At(u"//DestinationFormat/VideoFormat").IsValid());
    EXPECT_EQ(Count(u"//AudioOverlays"), 0);

    ASSERT_TRUE(builder.BuildClipXML(timeline.GetSourceLine()->GetLast(), out.Out()));
    ASSERT_TRUE(job_.LoadXML(out.Str().c_str()));
    EXPECT_EQ(Count(u"//VideoSources/*"), 1);
    // The second clip lies at 6000..8000 on the line, yet its job ends at 2000: the time is the
    // source's own and not the position on the timeline.
    EXPECT_EQ(Attr(At(u"//VideoSources/VideoSource"), u"EndTime"), "2000");
    EXPECT_TRUE(At(u"//DestinationFormat/AudioFormat").IsValid());

    // Save writes the last job built.
    const TestSupport::ScratchFolder scratch("builder");
    std::filesystem::path file = scratch.Path() / "builder-last-job.xml";
    // The builder made the line job first and the clip job second. The file must hold one
    // VideoSource; the line job would have given two.
    ASSERT_TRUE(builder.Save(file.u16string().c_str()));
    XML::XMLDocumentWrapper saved;
    ASSERT_TRUE(saved.Load(file.u16string().c_str()));
    EXPECT_EQ(saved.GetRootNode().FindNodes(u"//VideoSource").GetCount(), 1);
}

// Every video clip carries its timeline's subpicture setting: each clip of a job, and the sources
// one builder describes for clips of timelines with other settings in turn.
TEST_F(XMLBuilderTest, VideoClipsCarryTheirTimelinesSubpictureSetting)
{
    // Three video clips of 1000 ms, placed end to end at 0, 1000 and 2000, so that no filler or
    // transition comes between them. The settings element goes behind the source group through
    // Project's second argument.
    auto project = [](const std::string& settings) {
        std::string clips;
        for (int i = 0; i < 3; ++i) {
            clips += "<Object begin=\"" + std::to_string(i * 1000) + "\" end=\"" +
                     std::to_string(i * 1000 + 1000) +
                     "\" speed=\"1\"><Source sourcetype=\"video\" filename=\"/media/clip" +
                     std::to_string(i) +
                     ".mp4\" sourcebegin=\"0\" sourceend=\"1000\" audiotrack=\"-1\" videotrack=\"0\" "
                     "subpicturetrack=\"-1\"/></Object>";
        }
        return Project(clips, "<SubpictureSettings " + settings + "/>");
    };
    // The first two cases differ only in bold; the third changes the font, italic and alpha. A
    // setting kept from the timeline before would therefore show in the next one. Size 12 and
    // colour -1 are not in the project text: they are what the job holds when the project leaves
    // them out.
    struct Case
    {
        std::string settings;
        std::string expected;
    };
    const std::string rest = " FontUnderline=\"0\" FontStrikeout=\"0\" Top=\"0\"";
    const Case cases[] = {
        {"subpicturefontname=\"Courier New\" subpicturefontbold=\"1\" subpicturefontalpha=\"100\"",
         "FontName=\"Courier New\" FontSize=\"12\" Color=\"-1\" FontBold=\"1\" FontItalic=\"0\"" + rest +
             " Alpha=\"100\""},
        {"subpicturefontname=\"Courier New\" subpicturefontbold=\"0\" subpicturefontalpha=\"100\"",
         "FontName=\"Courier New\" FontSize=\"12\" Color=\"-1\" FontBold=\"0\" FontItalic=\"0\"" + rest +
             " Alpha=\"100\""},
        {"subpicturefontname=\"Verdana\" subpicturefontitalic=\"1\" subpicturefontalpha=\"7\"",
         "FontName=\"Verdana\" FontSize=\"12\" Color=\"-1\" FontBold=\"0\" FontItalic=\"1\"" + rest +
             " Alpha=\"7\""},
    };
    // Declared outside both loops on purpose: a builder made anew for each timeline could not show
    // a setting left over from the one before.
    XMLBuilder builder;
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.settings);
            TimeLine timeline;
            Load(timeline, project(c.settings));
            // The text stops inside the ContourEnabled attribute: names, order and values up to
            // there are fixed, and whatever follows is left open. A new attribute before that
            // point breaks the comparison.
            const std::string expected = "<SubPictureSetting " + c.expected + " ContourEnabled=\"";
            if (round == 0) {
                // The whole job, by one builder for the timelines in turn: every clip has its own
                // timeline's.
                Build(timeline, &builder);
                XML::XMLNodeListWrapper settings =
                    job_.GetRootNode().FindNodes(u"//VideoSource/SubPictureSetting");
                ASSERT_EQ(settings.GetCount(), 3);
                for (int i = 0; i < settings.GetCount(); ++i) {
                    Com::Bstr xml;
                    ASSERT_TRUE(settings.GetNode(i).GetXML(xml.Out()));
                    // The node is the setting itself, so the expected text must stand at position
                    // 0. In the second round the node is the clip's source with the setting inside
                    // it, and the text may stand anywhere.
                    EXPECT_EQ(Narrow(xml.Str()).find(expected), 0u) << Narrow(xml.Str());
                }
                continue;
            }
            // The step alone, the builder's document kept from one timeline to the next.
            BaseLineObject* first = timeline.GetSourceLine()->GetFirst();
            auto* clip = dynamic_cast<BaseSourceLineObject*>(first);
            ASSERT_NE(clip, nullptr);
            // No skeleton is created here, as the builder still holds the document of the last job
            // from the first round.
            XML::XMLNodeWrapper node = builder.CreateSourceNode(clip, clip->GetSource(), 0, 1000);
            Com::Bstr xml;
            ASSERT_TRUE(node.GetXML(xml.Out()));
            EXPECT_NE(Narrow(xml.Str()).find(expected), std::string::npos) << Narrow(xml.Str());
        }
    }
}

TEST_F(XMLBuilderTest, PicturesAreCroppedToWholePixels)
{
    XMLBuilder builder;
    // No job has been built with this builder, so the skeleton has to come first to give it a
    // document for the nodes made below.
    builder.CreateSkeleton(false);
    std::unique_ptr<ImageSource> picture(ImageSource::FromValues(u"/media/p.png", 640, 480));
    // The arguments are left, top, right and bottom. Decimals are dropped, not rounded: 10.7
    // becomes 10. The width is 110.9 - 10.7 = 100.2, written as 100, and the height 220.5 - 20.2 =
    // 200.3, written as 200.
    picture->SetRect(10.7, 20.2, 110.9, 220.5);
    // A picture source can be described without a clip. Its duration is the difference of the two
    // times, 3500 - 1000 = 2500.
    XML::XMLNodeWrapper node = builder.CreateSourceNode(nullptr, picture.get(), 1000, 3500);
    EXPECT_EQ(Attr(node, u"Duration"), "2500");
    EXPECT_EQ(Attr(node, u"CropLeft"), "10");
    EXPECT_EQ(Attr(node, u"CropTop"), "20");
    EXPECT_EQ(Attr(node, u"CropWidth"), "100");
    EXPECT_EQ(Attr(node, u"CropHeight"), "200");
    // An empty rectangle means no cropping, and the attribute is left out instead of being written
    // as 0.
    picture->SetRect(0, 0, 0, 0);
    EXPECT_EQ(Attr(builder.CreateSourceNode(nullptr, picture.get(), 0, 1), u"CropLeft"), "<none>");

    // Transitions shorter than 1 ms, or without one of their halves, write nothing.
    VideoCompose video(nullptr);
    AudioCompose audio(nullptr);
    EXPECT_FALSE(builder.CreateTransitionNode(&video, &audio, 0.5).IsValid());
    EXPECT_FALSE(builder.CreateTransitionNode(nullptr, &audio, 100).IsValid());
    // The limit itself counts as long enough: exactly 1 ms gives a node, 0.5 ms does not.
    EXPECT_TRUE(builder.CreateTransitionNode(&video, &audio, 1).IsValid());
}

TEST_F(XMLBuilderTest, StaticOverlaysAreSizedAndPlacedInOutputPixels)
{
    const TestSupport::ScratchFolder scratch("builder");
    std::filesystem::path file = scratch.Path() / "builder-pip.mp4";
    // A real one-second clip of 64 x 48, whose 4/3 shape matches the aspect given in the
    // trajectory and whose length matches the sourceend of 1000.
    ASSERT_TRUE(TestSupport::MakeMedia(
        {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "1", "-pix_fmt", "yuv420p"},
        file.string()));
    // Half of 720 gives a width of 360 in both cases. With a 4:3 output the 4/3 picture keeps the
    // frame's own proportions, so its height is half of 576 = 288. Without an output aspect the
    // height comes from the width alone: 360 / 1.3333 = 270.
    struct Case
    {
        int ax;
        int ay;
        const char* width;
        const char* height;
    };
    // Scale 0.5 of 720 x 576; picture aspect 4/3; with AX x AY = 0 the height is w / aspect.
    const Case cases[] = {{4, 3, "360", "288"}, {0, 0, "360", "270"}};
    for (const Case& c : cases) {
        TimeLine timeline;
        Load(
            timeline,
            "<TimeLine version=\"1\"><PipGroup enabled=\"1\" volume=\"100\"><Lines><Line enabled=\"1\">"
            "<Objects><Object begin=\"0\" end=\"5000\" speed=\"1\"><Source sourcetype=\"video\" filename=\"" +
                file.string() +
                "\" sourcebegin=\"0\" sourceend=\"1000\" audiotrack=\"-1\" videotrack=\"0\" "
                "subpicturetrack=\"-1\"/><Trajectory type=\"0\" aspect=\"1.3333333333333333\"><Static "
                "x=\"0.25\" y=\"0.75\" scale=\"0.5\" angle=\"30\"/><Points/></Trajectory>"
                "<VideoCompose id=\"3\" randomnumber=\"4\" duration=\"0.1\"/>"
                "<VideoCompose id=\"5\" randomnumber=\"6\" duration=\"0\"/>"
                "<Chromokey color=\"1\" threshold=\"2\" enabled=\"0\" edgessmooth=\"3\"/>"
                "</Object></Objects></Line></Lines></PipGroup></TimeLine>");
        Com::ComPtr<IQivVideoFormat> output;
        ASSERT_EQ(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, __uuidof(IQivVideoFormat),
                                   output.PutVoid()),
                  S_OK);
        output->put_Width(720);
        output->put_Height(576);
        output->put_AspectRatioX(c.ax);
        output->put_AspectRatioY(c.ay);
        // The overlay's pixel sizes are derived from the timeline's video format, so it must be
        // set before Build.
        timeline.SetVideoFormat(output.Get());
        Build(timeline);
        XML::XMLNodeWrapper format = At(u"//VideoOverlay/SingleSource/DestinationFormat/VideoFormat");
        EXPECT_EQ(Attr(format, u"Width"), c.width);
        EXPECT_EQ(Attr(format, u"Height"), c.height);
        EXPECT_EQ(Attr(format, u"AspectRatioX"), "0");
        EXPECT_EQ(Attr(format, u"AspectRatioY"), "1");
        Com::Bstr text;
        At(u"//OverlaySetting/centerx").GetText(text.Out());
        // The trajectory's x and y are fractions of the output frame and name the picture's
        // centre: 0.25 * 720 = 180 and, below, 0.75 * 576 = 432.
        EXPECT_EQ(text.Str(), u"180");
        At(u"//OverlaySetting/centery").GetText(text.Out());
        EXPECT_EQ(text.Str(), u"432");
        EXPECT_EQ(Attr(At(u"//OverlaySetting/Rotate"), u"Angle"), "30");
        // The scale has already gone into the Width and Height of the overlay's format, and no
        // separate Scale element is written for a static overlay.
        EXPECT_EQ(Count(u"//OverlaySetting/Scale"), 0);
        // A transition's duration is a fraction of the clip: 0.1 * 5000 = 500 ms. The second one
        // has duration 0 and leaves no VideoComposeEnd; the disabled chroma key is left out as
        // well.
        EXPECT_EQ(Attr(At(u"//OverlaySetting/VideoComposeBegin"), u"Time"), "500");
        EXPECT_EQ(Count(u"//OverlaySetting/VideoComposeEnd"), 0);
        EXPECT_EQ(Count(u"//OverlaySetting/ChromokeySetting"), 0);
    }
}

TEST_F(XMLBuilderTest, ConversionJobParameterFamilies)
{
    TimeLine timeline;
    Load(timeline, Project(MainClip(0, 1000)));
    ChapterList chapters;
    chapters.Add()->SetTime(250);
    // Both texts are XPath. A predicate in the first checks attribute values together with the
    // element's presence; the second names something this file type must not have, mostly another
    // type's family.
    struct Case
    {
        int fileType;
        BYTE swfLoop;
        const char16_t* present;
        const char16_t* absent;
    };
    // The file type picks the family: 11 DVDParam, 49 QTParam, 3 WMVParam, 7 SWFParam. The first
    // three carry the chapters, SWFParam does not. SwfLoop is written inverted: 0 gives
    // SWFActionStopAtTheEnd 1, and 1 gives 0.
    const Case cases[] = {
        {11, 0, u"//AdditionalParam/DVDParam/Params[@PrepareDVDFolder='1' and @LoopVideo='1']", u"//QTParam"},
        {11, 0, u"//AdditionalParam/DVDParam/Titleset[@TitlesetNumber='4']", u"//WMVParam"},
        {11, 0, u"//AdditionalParam/DVDParam/Chapters/Chapter[@TimeStamp='250']", u"//SWFParam"},
        {49, 0, u"//AdditionalParam/QTParam/Chapters/Chapter", u"//DVDParam"},
        {3, 0, u"//AdditionalParam/WMVParam/Chapters/Chapter", u"//QTParam"},
        {7, 0, u"//AdditionalParam/SWFParam/Params[@SWFActionStopAtTheEnd='1']", u"//Chapters"},
        {7, 1, u"//AdditionalParam/SWFParam/Params[@SWFActionStopAtTheEnd='0']",
         u"//Destination/@MaxFileSize"},
    };
    for (const Case& c : cases) {
        ConverterJob job;
        job.TimeLine = &timeline;
        job.Destination = u"/out/x";
        job.FileType = c.fileType;
        job.TitlesetNumber = 4;
        job.LoopVideo = 1;
        job.SwfLoop = c.swfLoop;
        // Zero stands for no limit to write: the last case expects Destination to lack the
        // attribute.
        job.MaxFileSize = 0;
        job.TempFolder = u"/tmp/work";
        job.Chapters = &chapters;
        job.AdditionalParams = u"<AdditionalParam Extra=\"1\"/>";
        XMLBuilder builder;
        Com::Bstr out;
        ASSERT_TRUE(builder.BuildConverterJobXML(&job, out.Out()));
        text_ = out.Str();
        ASSERT_TRUE(job_.LoadXML(text_.c_str()));
        EXPECT_TRUE(At(c.present).IsValid()) << c.fileType << " " << Narrow(c.present) << "\n"
                                             << Narrow(text_);
        EXPECT_FALSE(At(c.absent).IsValid()) << c.fileType << " " << Narrow(c.absent);
        // The given parameters' root receives the families: one AdditionalParam, with its own attribute.
        EXPECT_EQ(Count(u"//AdditionalParam"), 1);
        EXPECT_EQ(Attr(At(u"//AdditionalParam"), u"Extra"), "1");
        EXPECT_EQ(Attr(job_.GetRootNode(), u"TempFolder"), "/tmp/work");
        // The description sits under the root before Destination.
        EXPECT_TRUE(At(u"/VideoConverter/MultiSource/following-sibling::Destination").IsValid());
    }
}

// File type 11 gives a DVDParam here too, but only with its Titleset, numbered 0, and without the
// Params that a conversion job writes.
TEST_F(XMLBuilderTest, RecutJobCarriesNoConversionSettings)
{
    TimeLine timeline;
    Load(timeline, Project(MainClip(0, 1000)));
    Recutter job(&timeline, CLSID_CQivVideoFormat);
    job.SetFileType(11);
    XMLBuilder builder;
    Com::Bstr out;
    ASSERT_TRUE(builder.BuildRecutJobXML(&job, out.Out()));
    text_ = out.Str();
    ASSERT_TRUE(job_.LoadXML(text_.c_str()));
    EXPECT_EQ(Attr(job_.GetRootNode(), u"ThreadType"), "<none>");
    EXPECT_EQ(Attr(job_.GetRootNode(), u"TempFolder"), "<none>");
    EXPECT_EQ(Attr(job_.GetRootNode(), u"SuppressReencoding"), "<none>");
    EXPECT_EQ(Count(u"/Cutlane/Destination/VideoFormat"), 0);
    EXPECT_EQ(Attr(At(u"//DVDParam/Titleset"), u"TitlesetNumber"), "0");
    EXPECT_EQ(Count(u"//DVDParam/Params"), 0);
}

} // namespace
