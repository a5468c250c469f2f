// Line objects and clips: construction with a source, the clips' own time rules (media range,
// speed, loop), copies, and the XML of a clip with each kind of source.

#include "LineTestSupport.h"

#include "timeline/model/AudioSource.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/DeletionLine.h"
#include "timeline/model/EffectLineObject.h"
#include "timeline/model/GlobalEventsDispatcher.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/MixLineObject.h"
#include "timeline/model/PipLineObject.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/VideoSource.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

namespace ModelTest {
namespace {

// Gives null when the clip has no source or one that is not timed, such as a colour. The tests use
// the result unchecked, so call it only for clips with an audio or video source.
TimedSource* Timed(BaseSourceLineObject& clip)
{
    return dynamic_cast<TimedSource*>(clip.GetSource());
}

// A clip read from XML, so that speed and loop can be set as a document sets them.
std::unique_ptr<SourceLineObject> ReadClip(XML::XMLNodeWrapper node)
{
    // The clip starts without a source, so the one it has afterwards comes from the XML. A failed
    // read is reported but the clip is still returned.
    auto clip = std::make_unique<SourceLineObject>(nullptr, true);
    EXPECT_TRUE(clip->ReadXML(node));
    return clip;
}

class LineObjectsTest : public ModelFixture
{
};

TEST_F(LineObjectsTest, ClipTakesItsLengthFromATimedSource)
{
    // The media range is 7000.9 - 2000.5 = 5000.4 ms long. The second argument asks for whole
    // milliseconds, which makes the end 5000; with false, below, the fraction stays.
    SourceLineObject clip(new FixedSource(2000.5, 7000.9, 10000), true);
    EXPECT_EQ(clip.GetBegin(), 0);
    EXPECT_EQ(clip.GetEnd(), 5000);
    SourceLineObject exact(new FixedSource(2000.5, 7000.9, 10000), false);
    EXPECT_DOUBLE_EQ(exact.GetEnd(), 5000.4);
    // A colour has no media range to take a length from, so the clip is empty until its end is
    // set.
    SourceLineObject colour(ColorSource::Create(0xff), true);
    EXPECT_EQ(colour.GetEnd(), 0);
}

TEST_F(LineObjectsTest, SourceWithAnOwnerIsRefused)
{
    auto* source = ColorSource::Create(1);
    SourceLineObject first(source, true);
    // A source has one owner. The second clip is left without a source, so the source is not freed
    // twice when both clips go.
    SourceLineObject second(source, true);
    EXPECT_EQ(first.GetSource(), source);
    EXPECT_EQ(second.GetSource(), nullptr);
}

TEST_F(LineObjectsTest, LimitsFollowTheMediaUnlessLooping)
{
    // The clip runs from 0 to 5000 and uses 2000 to 7000 of a file of 10000 ms. That leaves 2000
    // ms to uncover before it and 3000 after it, so the begin can go back to -2000 and the end out
    // to 8000.
    SourceLineObject clip(new FixedSource(2000, 7000, 10000), true);
    struct Case
    {
        bool loop;
        double proposedBegin, begin;
        double proposedEnd, end;
    } cases[] = {
        {false, -4000, -2000, 9000, 8000}, // media time 0 and the media's end
        {false, 1000, 1000, 6000, 6000},   // within the media
        {false, 6000, 5000, -10, 0},       // never past the other end
        {true, -4000, -4000, 9000, 9000},  // a loop only keeps begin <= end
    };
    // All cases share one clip. The limit methods only correct the proposed value handed to them
    // and leave the clip at 0 to 5000, so no case affects the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proposedBegin);
        if (clip.GetLoop() != c.loop) {
            clip.SetLoop(c.loop);
        }
        double begin = c.proposedBegin;
        clip.LimitBegin(begin);
        EXPECT_EQ(begin, c.begin);
        double end = c.proposedEnd;
        clip.LimitEnd(end);
        EXPECT_EQ(end, c.end);
    }
}

TEST_F(LineObjectsTest, TrimsMoveTheMediaRangeOrTheLoopBegin)
{
    // Timeline time is multiplied by the speed to get media time. At speed 2 a begin moved by 1000
    // moves the media begin by 2000. In a loop the media begin stays at 0 and the loop begin moves
    // instead: 100 + 1000 * 2 = 2100. In the first case the clip keeps 1234.7, while its media
    // begin is the whole number 1234.
    struct Case
    {
        const char* xml;
        double newBegin;
        bool wholeMs;
        double begin, mediaBegin, loopBegin;
    } cases[] = {
        {"speed='1'", 1234.7, false, 1234.7, 1234, 1234},
        {"speed='2'", 1000, true, 1000, 2000, 2000},
        {"speed='2' loop='1' loopbegin='100'", 1000, true, 1000, 0, 2100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        std::u16string text = u"<Object " + Platform::Utf8ToUtf16(c.xml) +
                              u" begin='0' end='5000'><Source sourcetype='video' filename='v.mp4' "
                              u"sourcebegin='0' sourceend='5000'/></Object>";
        std::unique_ptr<SourceLineObject> clip = ReadClip(Parse(text.c_str()));
        clip->SetBeginRaw(c.newBegin, c.wholeMs);
        EXPECT_DOUBLE_EQ(clip->GetBegin(), c.begin);
        EXPECT_EQ(Timed(*clip)->GetSourceBegin(), c.mediaBegin);
        // With true the loop begin is given in media time. Without a loop it equals the media
        // begin, as the first two cases show.
        EXPECT_EQ(clip->GetLoopBegin(true), c.loopBegin);
    }
}

TEST_F(LineObjectsTest, EndTrimMovesTheMediaEndBySpeed)
{
    std::unique_ptr<SourceLineObject> clip =
        ReadClip(Parse(u"<Object speed='2' begin='0' end='1000'><Source sourcetype='video' filename='v.mp4' "
                       u"sourcebegin='0' sourceend='2000'/></Object>"));
    // Cutting 500 ms off the clip at speed 2 takes 1000 ms off the media, so the media end goes
    // from 2000 to 1000.
    clip->SetEndRaw(500, true);
    EXPECT_EQ(clip->GetEnd(), 500);
    EXPECT_EQ(Timed(*clip)->GetSourceEnd(), 1000);
}

TEST_F(LineObjectsTest, LoopBeginOnTheTimelineScale)
{
    std::unique_ptr<SourceLineObject> clip = ReadClip(
        Parse(u"<Object speed='3' loopbegin='1000'><Source sourcetype='audio' filename='a.wav'/></Object>"));
    // On the timeline scale the value is divided by the speed and made whole: 1000 / 3 gives 333.
    // The media value is returned as it was read.
    EXPECT_EQ(clip->GetLoopBegin(false), 333);
    EXPECT_EQ(clip->GetLoopBegin(true), 1000);
}

TEST_F(LineObjectsTest, LoopAndMuteNeedATimedSource)
{
    SourceLineObject colour(ColorSource::Create(1), true);
    // The setters raise no error for a source without media time; the clip simply stays as it is.
    colour.SetLoop(true);
    colour.SetMute(true);
    EXPECT_FALSE(colour.GetLoop());
    EXPECT_FALSE(colour.GetMute());

    // On a line of the timeline the change is announced.
    auto* clip = new SourceLineObject(AudioSource::FromValues(u"a.wav", 0, 100), true);
    // The line takes the clip over, so the test does not delete it.
    ASSERT_TRUE(timeLine->GetSourceLine()->AddObject(clip));
    receiver.Name(static_cast<TimeLineObject*>(clip), "clip");
    // Adding the clip may have been logged too, so the log is emptied to hold the mute change
    // alone.
    receiver.log.clear();
    clip->SetMute(true);
    EXPECT_TRUE(clip->GetMute());
    EXPECT_EQ(receiver.log,
              (std::vector<std::string>{"OnObjectChange(clip,before)", "OnObjectChange(clip,after)"}));
}

TEST_F(LineObjectsTest, MixClipLoopsWhenMadeWithAudio)
{
    // Looping and the audio envelope are switched on by being constructed with audio. A clip made
    // empty and then read keeps what the document says, so a saved loop='0' is not overruled by
    // the default.
    MixLineObject made(AudioSource::FromValues(u"a.wav", 0, 1000), true);
    EXPECT_TRUE(made.GetLoop());
    EXPECT_TRUE(made.GetAudioEnvelope().GetEnabled());
    MixLineObject read(nullptr, true);
    EXPECT_FALSE(read.GetLoop());
    ASSERT_TRUE(read.ReadXML(Parse(u"<Object loop='0'><AudioEnvelope enabled='0'/>"
                                   u"<Source sourcetype='audio' filename='a.wav'/></Object>")));
    EXPECT_FALSE(read.GetLoop());
    EXPECT_FALSE(read.GetAudioEnvelope().GetEnabled());
}

TEST_F(LineObjectsTest, CloneIsEqualSeparateAndSilent)
{
    // The settings differ from one another, so one that is lost or swapped in the copy shows up
    // when the two XML texts are compared.
    auto* video = VideoSource::FromValues(u"/media/v.mp4", 1000, 4000);
    video->SetVideoTrack(1);
    video->SetTrack(2);
    video->SetSubpictureTrack(3);
    video->SetCropScale(40);
    video->SetCorrectAspectX(16);
    video->SetCorrectAspectY(9);
    auto* clip = new SourceLineObject(video, true);
    clip->GetVideoEffects().Add();
    clip->GetAudioEnvelope().AddPoint(10, 0.5);
    clip->GetVideoCompose()->SetId(7);
    ASSERT_TRUE(timeLine->GetSourceLine()->AddObject(clip));
    receiver.log.clear();

    std::unique_ptr<BaseLineObject> copy(clip->Clone());
    auto* sourceCopy = dynamic_cast<SourceLineObject*>(copy.get());
    ASSERT_NE(sourceCopy, nullptr);
    // The copy belongs to no line, even though the original is on one. Whoever cloned it owns it.
    EXPECT_EQ(copy->GetLine(), nullptr);
    // The copy needs a source of its own, since a source that already has an owner would be
    // refused.
    EXPECT_NE(sourceCopy->GetSource(), clip->GetSource());
    EXPECT_NE(dynamic_cast<VideoSource*>(sourceCopy->GetSource()), nullptr);
    EXPECT_EQ(Written(*copy), Written(*clip));
    // Copying a clip that is on the timeline must not announce anything, because the timeline
    // itself has not changed.
    EXPECT_TRUE(receiver.log.empty());

    struct
    {
        BaseLineObject* object;
        const char* kind;
    } others[] = {{new EffectLineObject(), "effect"},
                  {new DeletionLineObject(), "deletion"},
                  {new MixLineObject(AudioSource::FromValues(u"a.wav", 5, 10), true), "mix"},
                  {new PipLineObject(ColorSource::Create(9)), "pip"}};
    for (auto& other : others) {
        // The array holds bare pointers; each object gets its owner here, when its turn comes.
        std::unique_ptr<BaseLineObject> owned(other.object);
        owned->SetEndRaw(300, true);
        std::unique_ptr<BaseLineObject> copyOfOther(owned->Clone());
        // The class is checked as well as the text, because a Clone that made an object of a
        // related class could still write the same XML.
        EXPECT_EQ(typeid(*copyOfOther), typeid(*owned)) << other.kind;
        EXPECT_EQ(Written(*copyOfOther), Written(*owned)) << other.kind;
    }
}

TEST_F(LineObjectsTest, EverySourceKindRoundTrips)
{
    auto* image = ImageSource::FromValues(u"/pictures/p.png", 640, 480);
    image->SetBackColor(0x123456);
    image->SetRect(1, 2, 30, 40);
    auto* video = VideoSource::FromValues(u"/media/v.mp4", 10, 990);
    video->SetVideoTrack(0);
    video->SetTrack(1);
    Source* sources[] = {ColorSource::Create(0xabcdef), image,
                         AudioSource::FromValues(u"/media/a.wav", 0.5, 800), video};
    for (Source* source : sources) {
        PipLineObject clip(source);
        // A colour gives the clip no length of its own, so the end is set to have something other
        // than 0 to read back.
        clip.SetEndRaw(1000, true);
        XML::XMLDocumentWrapper document;
        XML::XMLNodeWrapper node = document.AppendNode(u"Object");
        ASSERT_TRUE(clip.WriteXML(node));
        // The clip that reads starts without a source, so the kind compared below can only come
        // from the sourcetype written in the XML.
        PipLineObject read(nullptr);
        EXPECT_TRUE(read.ReadXML(node)) << XmlOf(node);
        EXPECT_EQ(Written(read), Written(clip));
        EXPECT_EQ(typeid(*read.GetSource()), typeid(*clip.GetSource()));
    }
}

TEST_F(LineObjectsTest, SourceXMLCarriesTheAttributesOfItsKind)
{
    auto* video = VideoSource::FromValues(u"/media/v.mp4", 10, 990);
    video->SetCropScale(20);
    SourceLineObject clip(video, true);
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper node = document.AppendNode(u"Object");
    ASSERT_TRUE(clip.WriteXML(node));
    XML::XMLNodeWrapper source = node.GetNode(u"Source");
    EXPECT_EQ(Attr(source, u"sourcetype"), "video");
    EXPECT_EQ(Attr(source, u"filename"), "/media/v.mp4");
    EXPECT_EQ(Attr(source, u"sourcebegin"), "10");
    EXPECT_EQ(Attr(source, u"sourceend"), "990");
    // No audio track was chosen, and -1 is what gets written for that.
    EXPECT_EQ(Attr(source, u"audiotrack"), "-1");
    EXPECT_EQ(Attr(source, u"cropscale"), "20");
    EXPECT_EQ(Attr(node, u"speed"), "1");
    EXPECT_EQ(Attr(node, u"loop"), "0");
    // These children are written even for a clip on which none of them was ever set.
    for (const char16_t* child :
         {u"ColorCorrection", u"InitialVideoEffects", u"VideoEffects", u"AudioEffects", u"AudioEnvelope",
          u"Stabilization", u"VideoCompose", u"AudioCompose"}) {
        EXPECT_TRUE(node.GetNode(child).IsValid()) << Utf8(child);
    }
}

TEST_F(LineObjectsTest, LoopBeginThatIsNoMultipleOfTheSpeedRoundTrips)
{
    std::unique_ptr<SourceLineObject> clip = ReadClip(
        Parse(u"<Object speed='3' loop='1' loopbegin='1000.25' mute='1' begin='10' end='20.5' caption='x'>"
              u"<Source sourcetype='audio' filename='a.wav' sourcebegin='1' sourceend='2'/></Object>"));
    // The loop begin has to be copied in media time. Going through the timeline scale would make
    // 1000.25 into 333 at speed 3, and 333 * 3 is only 999.
    std::unique_ptr<BaseLineObject> copy(clip->Clone());
    auto* read = static_cast<SourceLineObject*>(copy.get());
    EXPECT_EQ(read->GetLoopBegin(true), 1000.25);
    EXPECT_EQ(read->GetSpeed(), 3);
    EXPECT_TRUE(read->GetLoop());
    EXPECT_TRUE(read->GetMute());
    // The clip was made for whole milliseconds, yet an end read from a document keeps its
    // fraction, and so does the copy.
    EXPECT_EQ(read->GetEnd(), 20.5);
    EXPECT_EQ(read->GetCaption(), u"x");
}

// A receiver of the global file event that clears every name: the file is gone.
class FileGone : public IGlobalEventsReceiver
{
public:
    void OnResolveSourceFile(BSTR* fileName, const std::type_info&) override
    {
        // Takes over the old name so that it is freed on return. The null put in its place owns
        // nothing, and is how a receiver reports the file as gone.
        Com::Bstr old = Com::Bstr::Attach(*fileName);
        *fileName = nullptr;
    }
};

TEST_F(LineObjectsTest, AMissingFileMakesAColourClipOrNoClip)
{
    GlobalEventsDispatcher local;
    GlobalEventsDispatcher* saved = gGlobalEventsDispatcher;
    // Reading a clip asks the global dispatcher, so there has to be one. An existing dispatcher is
    // used as it is; otherwise the local one stands in until the saved value is put back at the
    // end.
    if (!gGlobalEventsDispatcher) {
        gGlobalEventsDispatcher = &local;
    }
    FileGone gone;
    gGlobalEventsDispatcher->AddReceiver(&gone);
    SourceLineObject video(nullptr, true);
    // A video clip whose file is gone keeps its place: its source becomes a colour taken from the
    // color attribute, here 7, while its times and effects are still read.
    EXPECT_TRUE(video.ReadXML(Parse(u"<Object begin='5' end='50'><VideoEffects><Effect/></VideoEffects>"
                                    u"<Source sourcetype='video' filename='gone.mp4' color='7'/></Object>")));
    auto* colour = dynamic_cast<ColorSource*>(video.GetSource());
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetColor(), 7);
    EXPECT_EQ(video.GetEnd(), 50);
    EXPECT_EQ(video.GetVideoEffects().GetCount(), 1);

    SourceLineObject audio(nullptr, true);
    // Sound has no such replacement, so the read fails and the clip is left without a source.
    EXPECT_FALSE(audio.ReadXML(Parse(u"<Object><Source sourcetype='audio' filename='gone.wav'/></Object>")));
    EXPECT_EQ(audio.GetSource(), nullptr);
    // The receiver goes out of scope with the test, but a dispatcher that was there before lives
    // on, so the receiver is removed first.
    gGlobalEventsDispatcher->RemoveReceiver(&gone);
    gGlobalEventsDispatcher = saved;
}

TEST_F(LineObjectsTest, ClipReadFailsWithoutAKnownSource)
{
    // Three ways to have no usable source: no Source element, one without a sourcetype, and one of
    // an unknown type.
    for (const char16_t* xml : {u"<Object/>", u"<Object><Source/></Object>",
                                u"<Object><Source sourcetype='film' filename='x'/></Object>"}) {
        // The clip starts with a colour, so the null found after the failed read shows that a
        // failure does not bring the old source back.
        SourceLineObject clip(ColorSource::Create(1), true);
        EXPECT_FALSE(clip.ReadXML(Parse(xml))) << Utf8(xml);
        EXPECT_EQ(clip.GetSource(), nullptr); // the old source went first
    }
    SourceLineObject clip(nullptr, true);
    // A default node wrapper refers to no element, and both directions report that as failure.
    EXPECT_FALSE(clip.ReadXML(XML::XMLNodeWrapper()));
    EXPECT_FALSE(clip.WriteXML(XML::XMLNodeWrapper()));
}

TEST_F(LineObjectsTest, PipReadsTwoComposesAndIgnoresTheThird)
{
    PipLineObject clip(nullptr);
    ASSERT_TRUE(
        clip.ReadXML(Parse(u"<Object><Source sourcetype='color' color='1'/>"
                           u"<VideoCompose id='3' duration='0.25'/><VideoCompose id='4' duration='0.5'/>"
                           u"<VideoCompose id='5' duration='0.75'/><Transparency value='128'/></Object>")));
    // The compose elements carry no mark of their role, so their order decides: the first is for
    // the begin of the clip, the second for its end. Writing them in another order would swap the
    // two.
    EXPECT_EQ(clip.GetBeginCompose().GetId(), 3);
    EXPECT_EQ(clip.GetBeginComposeDuration(), 0.25);
    EXPECT_EQ(clip.GetEndCompose().GetId(), 4);
    EXPECT_EQ(clip.GetEndComposeDuration(), 0.5);
    EXPECT_EQ(clip.GetTransparency(), 128);
}

// A source whose video format (the format library's own object) reports a pixel size and an
// aspect ratio.
class FormatSource : public Source
{
public:
    FormatSource(LONG width, LONG height, LONG x, LONG y) : width_(width), height_(height), x_(x), y_(y) {}
    Source* Clone() override { return new FormatSource(width_, height_, x_, y_); }
    bool GetVideoFormat(IUnknown** out) override
    {
        *out = nullptr;
        Com::ComPtr<IQivVideoFormat> format;
        if (FAILED(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, __uuidof(IQivVideoFormat),
                                    format.PutVoid()))) {
            return false;
        }
        format->put_Width(width_);
        format->put_Height(height_);
        format->put_AspectRatioX(x_);
        format->put_AspectRatioY(y_);
        *out = format.Detach();
        // Detach passes the reference to the caller, who has to release it. On the failure path
        // above, the out pointer is already null.
        return true;
    }
    bool GetAudioFormat(IUnknown** out) override
    {
        *out = nullptr;
        return false;
    }

private:
    LONG width_, height_, x_, y_;
};

TEST_F(LineObjectsTest, PipTakesItsAspectFromTheVideoFormat)
{
    // The default is read from a clip without a source, so the test holds whatever that value is.
    double defaultAspect = PipLineObject(nullptr).GetTrajectory().GetAspect();
    // A ratio counts only when neither part is 0; otherwise the aspect is width by height, 720 /
    // 576 = 1.25. With a height of 0 that is not possible either, so the default is kept.
    struct Case
    {
        LONG width, height, x, y;
        double aspect;
    } cases[] = {
        {720, 576, 0, 1, 1.25},       // no ratio: the pixel size
        {720, 576, 16, 9, 16.0 / 9},  // the ratio
        {720, 576, 4, 0, 1.25},       // a zero denominator gives no ratio
        {720, 0, 0, 0, defaultAspect} // nothing to tell: the default stays
    };
    for (const Case& c : cases) {
        // The aspect is taken from the source's format while the clip is being constructed; no
        // further call is needed.
        PipLineObject clip(new FormatSource(c.width, c.height, c.x, c.y));
        EXPECT_DOUBLE_EQ(clip.GetTrajectory().GetAspect(), c.aspect) << c.x << ":" << c.y;
    }
    PipLineObject colour(ColorSource::Create(1)); // a colour source's format has no size
    EXPECT_DOUBLE_EQ(colour.GetTrajectory().GetAspect(), defaultAspect);
}

} // namespace
} // namespace ModelTest
