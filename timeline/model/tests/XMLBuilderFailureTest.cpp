// A failed step of the render-job builder fails the whole build: the entry point answers false
// and leaves the caller's text as it was, instead of handing on a partial job. The steps are
// virtual, so a derived builder makes one of them fail; the fixture timeline reaches every step.
// Damaged values of a project never hold a build up either.

#include "timeline/model/XMLBuilder.h"

#include "timeline/model/ChapterList.h"
#include "timeline/model/ConverterJob.h"
#include "timeline/model/Init.h"
#include "timeline/model/MixLinesGroup.h"
#include "timeline/model/Recutter.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/TimeLine.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "foundation/xml/XMLWrapper.h"
#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this variable. It stands outside the unnamed namespace
// so that it names the C library's own, and it gives the ffmpeg process started below the
// environment of this one.
extern char** environ;

using namespace TimeLineEditing;

namespace {

// Widens byte by byte and decodes nothing, so it is right for ASCII text only. A character of two
// UTF-8 bytes would come out as two wrong ones.
std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// Every group holds something, so every step of a whole-timeline build runs: overlapping main
// clips (a transition) and a gap (a filler), a clip with its own effect and envelope, effect
// objects on the three effect groups, a picture-in-picture clip and a mixed sound with an
// envelope, and volumes that are not 100.
const char* const kProject = R"(<TimeLine version="1" timebinding="1" resizetype="1">
  <SourceGroup enabled="1" volume="50"><Lines><Line enabled="1" locked="0"><Objects>
    <Object begin="0" end="10000" speed="1" loop="0" loopbegin="0" mute="0">
      <VideoEffects><Effect id="100" begin="0" end="1" fadein="0" fadeout="1" enabled="1">
        <Properties><Property varianttype="3" level="3"/></Properties><Mask type="0"/></Effect></VideoEffects>
      <AudioEnvelope type="0" enabled="1"><Points><Point time="0" value="0.5"/>
        <Point time="1000" value="1"/></Points></AudioEnvelope>
      <Source sourcetype="audio" filename="/media/a.wav" sourcebegin="0" sourceend="10000" audiotrack="0"/>
      <VideoCompose id="5" htiles="1" vtiles="1" randomnumber="7"/><AudioCompose id="2"/>
    </Object>
    <Object begin="8000" end="20000" speed="1" loop="0" loopbegin="0" mute="0">
      <Source sourcetype="audio" filename="/media/b.wav" sourcebegin="0" sourceend="12000" audiotrack="0"/>
    </Object>
    <Object begin="25000" end="30000" speed="1" loop="0" loopbegin="0" mute="0">
      <Source sourcetype="audio" filename="/media/c.wav" sourcebegin="0" sourceend="5000" audiotrack="0"/>
    </Object>
  </Objects></Line></Lines></SourceGroup>
  <VideoEffectGroup enabled="1"><Lines><Line enabled="1" locked="0"><Objects>
    <Object begin="2000" end="6000"><Effects><Effect id="102" begin="0" end="1" fadein="0" fadeout="1"
      enabled="1"><Properties/><Mask type="0"/></Effect></Effects></Object>
  </Objects></Line></Lines></VideoEffectGroup>
  <TextGroup enabled="1"><Lines><Line enabled="1" locked="0"><Objects>
    <Object begin="1000" end="3000"><Effects><Effect id="101" begin="0" end="1" fadein="0" fadeout="1"
      enabled="1"><Properties/><Mask type="0"/></Effect></Effects></Object>
  </Objects></Line></Lines></TextGroup>
  <AudioEffectGroup enabled="1"><Lines><Line enabled="1" locked="0"><Objects>
    <Object begin="0" end="4000"><Effects><Effect id="902" begin="0" end="1" fadein="0" fadeout="1"
      enabled="1"><Properties/><Mask type="0"/></Effect></Effects></Object>
  </Objects></Line></Lines></AudioEffectGroup>
  <PipGroup enabled="1" volume="80"><Lines><Line enabled="1" locked="0"><Objects>
    <Object begin="5000" end="15000" speed="1" loop="0" loopbegin="0" mute="0">
      <Source sourcetype="color" color="255"/>
    </Object>
  </Objects></Line></Lines></PipGroup>
  <MixGroup enabled="1" volume="50"><Lines><Line enabled="1" locked="0"><Objects>
    <Object begin="2000" end="7000" speed="1" loop="0" loopbegin="0" mute="0">
      <AudioEnvelope type="2" enabled="1"><Points><Point time="0" value="0.5"/>
        <Point time="1000" value="1"/></Points></AudioEnvelope>
      <Source sourcetype="audio" filename="/media/m.wav" sourcebegin="0" sourceend="5000" audiotrack="0"/>
    </Object>
  </Objects></Line></Lines></MixGroup>
</TimeLine>)";

// A builder whose named step fails (answers false or an empty element) and that records every
// step it was asked for.
class FailingBuilder : public XMLBuilder
{
public:
    // The name is compared with the one each override passes to Step. A name that matches none of
    // them gives a builder that works normally and merely records.
    explicit FailingBuilder(std::string failing) : failing_(std::move(failing)) {}

    // Gathers the steps of each build run on this builder and is not emptied in between, so a test
    // that asks which steps one build took needs a fresh builder.
    std::set<std::string> called;

    // The overrides share one pattern: Step records the call and, if this is the step to fail, the
    // && skips the real work. The failing step therefore writes nothing itself, while steps before
    // it have already added their part to the job.
    bool CreateSkeleton(bool audioOnly) override
    {
        return Step("CreateSkeleton") && XMLBuilder::CreateSkeleton(audioOnly);
    }
    bool AddMainLine(BaseLine* line) override { return Step("AddMainLine") && XMLBuilder::AddMainLine(line); }
    bool AddMainVolume(BaseLine* line) override
    {
        return Step("AddMainVolume") && XMLBuilder::AddMainVolume(line);
    }
    // Not listed in kSteps: this step belongs to the build of a single clip. A line build succeeds
    // even when it is the one to fail, as the table of the clip and line test shows.
    bool AddClip(BaseSourceLineObject* clip) override { return Step("AddClip") && XMLBuilder::AddClip(clip); }
    bool AddDestinationFormat(IQivMediaFormat* video, IQivMediaFormat* audio) override
    {
        return Step("AddDestinationFormat") && XMLBuilder::AddDestinationFormat(video, audio);
    }
    bool AddEffectGroup(EffectLinesGroup* group, const WCHAR* name, bool audioOnly) override
    {
        return Step("AddEffectGroup") && XMLBuilder::AddEffectGroup(group, name, audioOnly);
    }
    bool AddTextGroup(EffectLinesGroup* group, const WCHAR* name) override
    {
        return Step("AddTextGroup") && XMLBuilder::AddTextGroup(group, name);
    }
    bool AddPipGroup(PipLinesGroup* group) override
    {
        return Step("AddPipGroup") && XMLBuilder::AddPipGroup(group);
    }
    bool AddPipObject(PipLineObject* clip) override
    {
        return Step("AddPipObject") && XMLBuilder::AddPipObject(clip);
    }
    bool AddMixGroup(MixLinesGroup* group, bool audioOnly) override
    {
        return Step("AddMixGroup") && XMLBuilder::AddMixGroup(group, audioOnly);
    }
    bool AddMixVolume(MixLinesGroup* group, bool audioOnly) override
    {
        return Step("AddMixVolume") && XMLBuilder::AddMixVolume(group, audioOnly);
    }
    bool AddMixObject(BaseSourceLineObject* clip, bool audioOnly) override
    {
        return Step("AddMixObject") && XMLBuilder::AddMixObject(clip, audioOnly);
    }
    // A step that returns a node has no false to give, so its failure is an empty wrapper, and the
    // builder must check for that before it fills the node.
    XML::XMLNodeWrapper CreateSourceNode(BaseSourceLineObject* clip, Source* source, double begin,
                                         double end) override
    {
        return Step("CreateSourceNode") ? XMLBuilder::CreateSourceNode(clip, source, begin, end)
                                        : XML::XMLNodeWrapper();
    }
    XML::XMLNodeWrapper CreateTransitionNode(VideoCompose* video, AudioCompose* audio, double length) override
    {
        return Step("CreateTransitionNode") ? XMLBuilder::CreateTransitionNode(video, audio, length)
                                            : XML::XMLNodeWrapper();
    }
    bool AddEffectList(XML::XMLNodeWrapper parent, EffectList* list, double begin, double end) override
    {
        return Step("AddEffectList") && XMLBuilder::AddEffectList(parent, list, begin, end);
    }
    bool AddEffect(XML::XMLNodeWrapper parent, Effect* effect, double begin, double end) override
    {
        return Step("AddEffect") && XMLBuilder::AddEffect(parent, effect, begin, end);
    }
    bool AddEnvelope(XML::XMLNodeWrapper parent, Envelope* envelope, double begin, double end,
                     double offset) override
    {
        return Step("AddEnvelope") && XMLBuilder::AddEnvelope(parent, envelope, begin, end, offset);
    }
    bool AddOverlaySettings(XML::XMLNodeWrapper setting, PipLineObject* clip) override
    {
        return Step("AddOverlaySettings") && XMLBuilder::AddOverlaySettings(setting, clip);
    }
    // Not listed in kSteps either. Chapters depend on the job's file type and have a test of their
    // own.
    bool AddChapters(XML::XMLNodeWrapper parent, TimeLine* timeline, ChapterList* chapters) override
    {
        return Step("AddChapters") && XMLBuilder::AddChapters(parent, timeline, chapters);
    }

private:
    // Records before it compares, so the step that fails counts as called too.
    bool Step(const std::string& name)
    {
        called.insert(name);
        return name != failing_;
    }

    std::string failing_;
};

// The names must match those passed to Step to the letter. A misspelt one is reported by the first
// test as never asked for. A new virtual step is covered only once it has an override above, an
// entry here and something in the fixture project that reaches it.
const char* const kSteps[] = {
    "CreateSkeleton", "AddMainLine",        "AddMainVolume",        "AddDestinationFormat", "AddEffectGroup",
    "AddTextGroup",   "AddPipGroup",        "AddPipObject",         "AddMixGroup",          "AddMixVolume",
    "AddMixObject",   "CreateSourceNode",   "CreateTransitionNode", "AddEffectList",        "AddEffect",
    "AddEnvelope",    "AddOverlaySettings",
};

class XMLBuilderFailureTest : public ::testing::Test
{
protected:
    // A fatal failure in here keeps the test body from running, so the tests can rely on a
    // timeline that was read completely. Each test gets a fixture of its own and may change the
    // timeline freely.
    void SetUp() override
    {
        init_ = std::make_unique<Init>();
        XML::XMLDocumentWrapper project;
        ASSERT_TRUE(project.LoadXML(Wide(kProject).c_str()));
        ASSERT_TRUE(timeline_.ReadXML(project.GetRootNode()));
    }
    // Ends Init while timeline_ still exists. Left to the destructors, the order would be the
    // other way round, because members are destroyed in reverse and init_ is declared first.
    void TearDown() override { init_.reset(); }

    // The entry point's answer; out starts as "kept" and must stay so on false.
    template <class Build> bool Answer(Build build, std::u16string& text)
    {
        // Detach gives up ownership, so no holder frees the string while the builder works on the
        // raw pointer. The text is read back whatever the answer, which lets a test check that a
        // failed build left it alone. Each call starts again from "kept".
        BSTR out = Com::Bstr(u"kept").Detach();
        bool result = build(&out);
        text = Com::TakeBstr(out);
        return result;
    }

    std::unique_ptr<Init> init_;
    TimeLine timeline_;
};

TEST_F(XMLBuilderFailureTest, TheFixtureReachesEveryStepAndBuildsWhenNoneFails)
{
    FailingBuilder builder("");
    std::u16string text;
    ASSERT_TRUE(Answer([&](BSTR* out) { return builder.BuildTimeLineXML(&timeline_, out); }, text));
    // The failure tests depend on this: a step that the project never reaches could not fail a
    // build, and its case there would prove nothing.
    for (const char* step : kSteps) {
        EXPECT_TRUE(builder.called.count(step)) << step << " was never asked for";
    }
    XML::XMLDocumentWrapper job;
    ASSERT_TRUE(job.LoadXML(text.c_str()));
    // The first two clips overlap from 8000 to 10000, which adds a compose between them. The
    // second ends at 20000 and the third begins at 25000, which adds a filler for the gap. Three
    // clips and these two make 5.
    EXPECT_EQ(job.GetRootNode().FindNodes(u"/MultiSource/SingleSource/VideoSources/*").GetCount(),
              5); // clip, compose, clip, filler, clip
}

TEST_F(XMLBuilderFailureTest, AnyFailedStepFailsTheTimelineAndJobBuilds)
{
    // One builder serves the three builds of a round, since the failing name stays the same. The
    // order of the steps does not matter: wherever the failure falls, the caller must get false
    // and an untouched text.
    for (const char* step : kSteps) {
        SCOPED_TRACE(step);
        FailingBuilder builder(step);
        std::u16string text;
        EXPECT_FALSE(Answer([&](BSTR* out) { return builder.BuildTimeLineXML(&timeline_, out); }, text));
        EXPECT_EQ(text, u"kept");

        Recutter recut(&timeline_, CLSID_CQivVideoFormat); // no recut component is needed to build
        recut.SetFileType(3);
        EXPECT_FALSE(Answer([&](BSTR* out) { return builder.BuildRecutJobXML(&recut, out); }, text));
        EXPECT_EQ(text, u"kept");

        // The braces set the members not named here to zero or null, so this job carries no
        // chapter list. The members that are set have to be enough for a build.
        ConverterJob job{};
        job.TimeLine = &timeline_;
        job.FileType = 11;
        EXPECT_FALSE(Answer([&](BSTR* out) { return builder.BuildConverterJobXML(&job, out); }, text));
        EXPECT_EQ(text, u"kept");
    }
}

TEST_F(XMLBuilderFailureTest, FailedChaptersFailTheJobsThatCarryThem)
{
    ChapterList chapters;
    // One chapter is enough, because the step fails as a whole before it looks at the list.
    chapters.Add()->SetTime(1000);
    for (int fileType : {11, 49, 3}) {
        SCOPED_TRACE(fileType);
        FailingBuilder builder("AddChapters");
        std::u16string text;
        // The recutter is handed no chapter list, yet a failing AddChapters must sink its job too,
        // so its build asks for that step at these file types regardless.
        Recutter recut(&timeline_, CLSID_CQivVideoFormat);
        recut.SetFileType(fileType);
        EXPECT_FALSE(Answer([&](BSTR* out) { return builder.BuildRecutJobXML(&recut, out); }, text));
        EXPECT_EQ(text, u"kept");
        ConverterJob job{};
        job.TimeLine = &timeline_;
        job.FileType = fileType;
        job.Chapters = &chapters;
        EXPECT_FALSE(Answer([&](BSTR* out) { return builder.BuildConverterJobXML(&job, out); }, text));
        EXPECT_EQ(text, u"kept");
        // A conversion job without a chapter list writes none, which is no failure.
        job.Chapters = nullptr;
        // A second builder is needed because the first one still fails at AddChapters. This one
        // shows that the job without a list can be built at all.
        FailingBuilder plain("");
        EXPECT_TRUE(Answer([&](BSTR* out) { return plain.BuildConverterJobXML(&job, out); }, text));
    }
    // A file type without chapters never asks for them.
    FailingBuilder builder("AddChapters");
    Recutter recut(&timeline_, CLSID_CQivVideoFormat);
    recut.SetFileType(7);
    std::u16string text;
    // The builder would fail the job if it were asked for chapters, so the answer true proves that
    // this file type does not ask.
    EXPECT_TRUE(Answer([&](BSTR* out) { return builder.BuildRecutJobXML(&recut, out); }, text));
}

TEST_F(XMLBuilderFailureTest, ClipAndLineBuildsFailWithTheirSteps)
{
    SourceLine* line = timeline_.GetSourceLine();
    // The line hands out its objects by their base type, while BuildClipXML wants a clip. A null
    // result would make the cases below meaningless, hence the fatal check.
    auto* clip = dynamic_cast<BaseSourceLineObject*>(line->GetFirst());
    ASSERT_NE(clip, nullptr);
    // Each case says which of the two builds must fail when its step does. A false is a claim as
    // well: that build must succeed, so it does not depend on the step.
    struct Case
    {
        const char* step;
        bool clipFails;
        bool lineFails;
    };
    // AddClip fills a single clip and AddMainLine a whole line, so each sinks one build only. A
    // transition needs a neighbour and therefore belongs to the line alone. AddEffect and
    // AddEnvelope count for both, because the first clip of the fixture has an effect and an
    // envelope of its own.
    const Case cases[] = {
        {"CreateSkeleton", true, true},   {"AddClip", true, false},
        {"AddMainLine", false, true},     {"AddDestinationFormat", true, true},
        {"CreateSourceNode", true, true}, {"CreateTransitionNode", false, true},
        {"AddEffect", true, true},        {"AddEnvelope", true, true},
        {"AddEffectGroup", false, false}, // not a step of these builds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        FailingBuilder builder(c.step);
        std::u16string text;
        EXPECT_EQ(Answer([&](BSTR* out) { return builder.BuildClipXML(clip, out); }, text), !c.clipFails);
        // After a success the text holds the finished job, so "kept" can be expected only on
        // failure.
        if (c.clipFails) {
            EXPECT_EQ(text, u"kept");
        }
        EXPECT_EQ(Answer([&](BSTR* out) { return builder.BuildLineXML(line, out); }, text), !c.lineFails);
        if (c.lineFails) {
            EXPECT_EQ(text, u"kept");
        }
    }
}

TEST_F(XMLBuilderFailureTest, ACallerIsToldOfTheFailure)
{
    // The timeline's and the clip's export operations pass a failed build on as a failure.
    FailingBuilder builder("AddEffect");
    // The same string goes through both exports and is checked once at the end. Neither failure
    // may replace it.
    BSTR out = Com::Bstr(u"kept").Detach();
    // AddEffect lies deep in the build, below the groups and clips, so its false has to pass
    // through several steps before it arrives here as E_FAIL.
    EXPECT_EQ(timeline_.ExportXml(&out, &builder), E_FAIL);
    auto* clip = dynamic_cast<BaseSourceLineObject*>(timeline_.GetSourceLine()->GetFirst());
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->ExportXml(&out, &builder), E_FAIL);
    EXPECT_EQ(Com::TakeBstr(out), u"kept");
}

TEST_F(XMLBuilderFailureTest, StepsThatAnswerFalseByDesignDoNotFailABuild)
{
    // Disabled groups make their steps answer false and write nothing; the job is still built.
    XML::XMLDocumentWrapper project;
    // A copy to edit, so the shared project text stays as it is for the other tests.
    std::string text = kProject;
    for (const std::string group :
         {"VideoEffectGroup", "TextGroup", "AudioEffectGroup", "PipGroup", "MixGroup"}) {
        // The attribute must follow the group's name directly, after one space, as it does in
        // kProject. If it were moved there, find would come up empty and replace would throw, so
        // the test cannot pass with a group left enabled by mistake.
        const std::string on = "<" + group + " enabled=\"1\"";
        text.replace(text.find(on), on.size(), "<" + group + " enabled=\"0\"");
    }
    ASSERT_TRUE(project.LoadXML(Wide(text).c_str()));
    TimeLine timeline;
    ASSERT_TRUE(timeline.ReadXML(project.GetRootNode()));
    // Makes sure that the edited attribute really reached the timeline. Otherwise the build below
    // would succeed for the ordinary reason.
    ASSERT_FALSE(timeline.GetMixGroup()->GetEnabled());
    XMLBuilder builder;
    std::u16string job;
    // A plain XMLBuilder, with no step made to fail: a false from a step here can only be the
    // builder's own.
    EXPECT_TRUE(Answer([&](BSTR* out) { return builder.BuildTimeLineXML(&timeline, out); }, job));
    // An audio-only build has no main stream for the steps that fill one.
    timeline_.SetAudioOnly(1);
    EXPECT_TRUE(Answer([&](BSTR* out) { return builder.BuildTimeLineXML(&timeline_, out); }, job));
    XML::XMLDocumentWrapper built;
    ASSERT_TRUE(built.LoadXML(job.c_str()));
    // The project has a single mixed sound, and it must still be in the job without a main picture
    // stream. A build that merely succeeded with nothing in it would fail here.
    EXPECT_EQ(built.GetRootNode().FindNodes(u"/AudioOverlays/AudioSources/AudioSource").GetCount(), 1);
}

TEST_F(XMLBuilderFailureTest, AFarNegativeLoopBeginOfAMixedSoundEndsInsideTheSound)
{
    // A one-second sound; the clip's loop begin lies so far before it that adding the sound's
    // length would never reach 0.
    const char* tmp = std::getenv("TMPDIR");
    // A real file is needed, because the loop is reckoned with the length measured from the sound.
    const std::filesystem::path sound =
        std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "builder-far-loop-begin.wav";
    // Has ffmpeg generate one second of a sine tone. The -y overwrites the file of an earlier run
    // instead of asking.
    std::vector<std::string> args = {
        "ffmpeg", "-loglevel", "error",       "-y",
        "-f",     "lavfi",     "-i",          "sine=frequency=440:sample_rate=8000",
        "-t",     "1",         sound.string()};
    // The spawn call wants an array of writable pointers that ends in null. They point into the
    // strings of args, so args must neither change nor go away before the call.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Returns an error number instead of setting errno, and 0 means started. A program that cannot
    // be run may also show only as exit status 127, which the check after the wait catches.
    ASSERT_EQ(posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
    int status = 0;
    // The sound is complete only once ffmpeg has ended, so the builds must not start before this
    // returns.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // At -1e300 neighbouring doubles lie much further apart than 1000, so adding the length
    // changes nothing and a loop of additions would never end. The ordinary -2500 shows that the
    // usual result holds as well: -2500 + 3 * 1000 = 500.
    for (const char* loopBegin : {"-1e300", "-2500"}) {
        SCOPED_TRACE(loopBegin);
        const std::string project =
            std::string("<TimeLine version=\"1\"><MixGroup enabled=\"1\" volume=\"100\"><Lines><Line "
                        "enabled=\"1\"><Objects><Object begin=\"0\" end=\"1000\" speed=\"1\" loopbegin=\"") +
            loopBegin + "\" mute=\"0\"><Source sourcetype=\"audio\" filename=\"" + sound.string() +
            "\" sourcebegin=\"0\" sourceend=\"1000\" audiotrack=\"0\"/></Object></Objects></Line></Lines>"
            "</MixGroup></TimeLine>";
        XML::XMLDocumentWrapper document;
        ASSERT_TRUE(document.LoadXML(Wide(project).c_str()));
        TimeLine timeline;
        ASSERT_TRUE(timeline.ReadXML(document.GetRootNode()));
        XMLBuilder builder;
        std::u16string text;
        ASSERT_TRUE(Answer([&](BSTR* out) { return builder.BuildTimeLineXML(&timeline, out); }, text));
        XML::XMLDocumentWrapper job;
        ASSERT_TRUE(job.LoadXML(text.c_str()));
        Com::Bstr offset;
        ASSERT_TRUE(job.GetRootNode()
                        .FindNode(u"//AudioSource/Source")
                        .GetAttributeValue(u"PlayOffset", offset.Out(), nullptr));
        // The attribute is a plain number in ASCII, so copying it unit by unit into a narrow
        // string loses nothing.
        const double value = std::stod(std::string(offset.Get(), offset.Get() + offset.Length()));
        // The offset must be a position within the one-second sound: 0 is allowed, and the full
        // length would already be the start of the next round. For -1e300 this range is all that
        // can be asked, since the exact remainder hangs on the measured length.
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 1000);
        if (std::string(loopBegin) == "-2500") {
            // The length is added three times, so a deviation counts threefold: a sound measured
            // at 1010 ms gives -2500 + 3030 = 530, just within the limit.
            EXPECT_NEAR(value, 500, 30); // the sound's measured length may differ by a frame
        }
    }
}

} // namespace
