// The timeline document: a whole project saved as a project file and loaded back, copies, the
// reader's tolerance of unknown children and comments, the flags and formats, and the refusal
// of files that are not timeline documents.

#include "LineTestSupport.h"

#include "timeline/model/AudioSource.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/DeletionLine.h"
#include "timeline/model/EffectLine.h"
#include "timeline/model/EffectLinesGroup.h"
#include "timeline/model/IXMLBuilder.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/MixLinesGroup.h"
#include "timeline/model/PipLinesGroup.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLinesGroup.h"
#include "timeline/model/SubpictureFormat.h"
#include "timeline/model/VideoSource.h"
#include "timeline/model/XMLReading.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include <cstdlib>
#include <fstream>

namespace ModelTest {
namespace {

// An unset TMPDIR and an empty one both fall back to /tmp; without the second check an empty value
// would place the file in the root directory.
std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

// The timeline takes its paths as UTF-16 while the standard streams take narrow ones, so the tests
// keep a path as UTF-8 and convert it only at the call.
std::u16string U16(const std::string& text)
{
    return Platform::Utf8ToUtf16(text);
}

// Binary mode writes the text byte for byte, and an existing file is cut to nothing first. The
// stream closes when the function returns, so a load that follows sees the whole text.
void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The document text of a timeline, as a project file holds it.
std::string DocumentOf(TimeLine& timeLine)
{
    // The tests hold two timelines equal when these texts are equal. Whatever WriteVersion leaves
    // out is therefore invisible to such a comparison and needs a check of its own.
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper root = document.AppendNode(u"TimeLine");
    EXPECT_TRUE(timeLine.WriteVersion(root));
    return XmlOf(root);
}

Com::ComPtr<IQivMediaFormat> NewFormat(const CLSID& clsid)
{
    Com::ComPtr<IQivMediaFormat> format;
    // EXPECT rather than ASSERT, because a fatal assertion can only stand in a function that
    // returns void. On failure the caller gets whatever the pointer holds, which is null if
    // nothing was made.
    EXPECT_TRUE(
        SUCCEEDED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, __uuidof(IQivMediaFormat), format.PutVoid())));
    return format;
}

class TimeLineDocumentTest : public ModelFixture
{
protected:
    // A project with something on every line kind: clips of each source kind with effects and
    // transitions, a deleted stretch, effect, text and audio effect objects, an overlay, an
    // extra audio clip, markers, volumes and formats.
    void FillProject(TimeLine& project)
    {
        // The main line and the deletion line are there from the start, so they are used directly.
        // The effect, overlay and mix groups further down need AddLine before they can take an
        // object.
        SourceLine* main = project.GetSourceLine();
        auto* video = VideoSource::FromValues(u"/media/holiday.mp4", 1000, 6000);
        video->SetVideoTrack(0);
        video->SetTrack(1);
        auto* first = new SourceLineObject(video, true);
        first->GetVideoEffects().Add();
        first->GetAudioEnvelope().AddPoint(100, 0.5);
        first->GetVideoCompose()->SetId(12);
        // A failed ASSERT leaves only FillProject, not the test that called it. The test then runs
        // on with a half-filled project, so the first failure reported is the one to look at.
        ASSERT_TRUE(main->AppendObject(first));
        auto* image = ImageSource::FromValues(u"/pictures/beach.jpg", 1920, 1080);
        image->SetRect(0, 0, 960, 540);
        auto* still = new SourceLineObject(image, true);
        // Neither the picture nor the colour below is given a length when it is made, unlike the
        // video with its 1000 to 6000. Their ends are set by hand, to 3000 and 500.
        still->SetEndRaw(3000, true);
        ASSERT_TRUE(main->AppendObject(still));
        auto* colour = new SourceLineObject(ColorSource::Create(0x00ff00), true);
        colour->SetEndRaw(500, true);
        ASSERT_TRUE(main->AppendObject(colour));
        first->SetEnd(5500, true); // trimmed on the line: the rest ripples along
        // Set on the line but read back from the group: the round trip test expects 80 from
        // GetSourceGroup, so the line's volume and its group's are one value.
        main->SetVolume(80);

        DeletionLine* deletions = project.GetDeletionLine();
        ASSERT_TRUE(deletions->AddObject(NewAt(*deletions, 200, 400)));
        // The three groups share one type and take the same kind of object, so one loop gives each
        // a line with an object from 100 to 900 that carries one effect.
        EffectLinesGroup* groups[] = {project.GetVideoEffectGroup(), project.GetTextGroup(),
                                      project.GetAudioEffectGroup()};
        for (EffectLinesGroup* group : groups) {
            EffectLine* line = group->AddLine();
            BaseLineObject* o = NewAt(*line, 100, 900);
            // NewAt returns the base type. The cast is right only because the lines of these
            // groups make effect objects; for an object of another line kind it would be undefined
            // behaviour.
            static_cast<EffectLineObject*>(o)->GetEffects().Add();
            ASSERT_TRUE(line->AddObject(o));
        }
        PipLine* pip = project.GetPipGroup()->AddLine();
        auto* overlay = new PipLineObject(ColorSource::Create(0x0000ff));
        overlay->SetEndRaw(1500, true);
        ASSERT_TRUE(pip->AppendObject(overlay));
        project.GetPipGroup()->SetVolume(60);
        // This song of 20000 ms ends later than anything else in the project, and the duration
        // test relies on that. A longer clip elsewhere or a shorter song changes the number
        // expected there.
        MixLine* mix = project.GetMixGroup()->AddLine();
        ASSERT_TRUE(mix->AppendObject(
            new MixLineObject(AudioSource::FromValues(u"/music/song.mp3", 0, 20000), true)));
        mix->SetLocked(true);
        Marker* marker = project.GetMarkers()->Add();
        marker->SetTime(2500);
        marker->SetCaption(u"Chapter");
        // The temporary pointer gives up its reference at the end of the statement, so the
        // timeline has to keep the format alive itself. The tests that read the format back later
        // depend on it.
        project.SetVideoFormat(NewFormat(CLSID_CQivVideoFormat).Get());
        project.SetAudioFormat(NewFormat(CLSID_CQivAudioFormat).Get());
    }
};

TEST_F(TimeLineDocumentTest, ProjectSavedAndLoadedBackIsEqual)
{
    FillProject(*timeLine);
    std::string path = TempPath("project.ctp");
    ASSERT_TRUE(timeLine->SaveToFile(U16(path).c_str()));

    TimeLine loaded;
    ASSERT_TRUE(loaded.LoadFromFile(U16(path).c_str()));
    // Equal texts alone would not show a value that is lost in writing, since it would be missing
    // from both. The checks after this one therefore ask the loaded timeline directly for its
    // volumes, lock, clip count and duration.
    EXPECT_EQ(DocumentOf(loaded), DocumentOf(*timeLine));
    EXPECT_EQ(Objects(*loaded.GetSourceLine()), Objects(*timeLine->GetSourceLine()));
    EXPECT_EQ(loaded.GetSourceGroup()->GetVolume(), 80);
    EXPECT_EQ(loaded.GetPipGroup()->GetVolume(), 60);
    EXPECT_TRUE(loaded.GetMixGroup()->GetLine(0)->GetLocked());
    EXPECT_EQ(loaded.GetMixGroup()->GetLine(0)->GetCount(), 1);
    EXPECT_EQ(loaded.GetDuration(), timeLine->GetDuration());
    Com::ComPtr<IQivMediaFormat> format;
    EXPECT_TRUE(loaded.GetVideoFormat(format.Put()));
    EXPECT_TRUE(loaded.GetAudioFormat(format.Put()));
}

TEST_F(TimeLineDocumentTest, AProjectLoadsTheSameWhateverElseItsFileHolds)
{
    // The file as saved goes to the tree made for reading; a comment, a document type
    // declaration, an entity or white space kept by xml:space have it read by the DOM. Both
    // give the same project.
    FillProject(*timeLine);
    const std::string path = TempPath("project-variants.ctp");
    ASSERT_TRUE(timeLine->SaveToFile(U16(path).c_str()));
    std::string saved;
    {
        // The block closes the input stream before the loop below writes its variants to the same
        // path.
        std::ifstream in(path, std::ios::binary);
        saved.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const size_t root = saved.find("<TimeLine");
    // The index just past the root's start tag. With <TimeLine> at index 0 the bracket is at 9 and
    // this is 10. A comment goes in at this index, while a further attribute needs the text cut
    // one earlier, before the bracket. Searching from the root skips any bracket that stands ahead
    // of it.
    const size_t inside = saved.find('>', root) + 1;
    // A root that was not found would make both indexes meaningless, so the test stops here,
    // before the cases cut the text with them.
    ASSERT_NE(root, std::string::npos);
    // Taken from the timeline in memory and not from a first load, so the case that loads the file
    // as saved is a real check too.
    const std::string before = DocumentOf(*timeLine);
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"as saved", saved},
        {"a comment", saved.substr(0, inside) + "<!-- edited by hand -->" + saved.substr(inside)},
        {"a document type",
         saved.substr(0, root) + "<!DOCTYPE TimeLine [<!ENTITY e \"1\">]>" + saved.substr(root)},
        {"kept white space",
         saved.substr(0, inside - 1) + " xml:space='preserve'>\n  " + saved.substr(inside)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.text);
        TimeLine loaded;
        ASSERT_TRUE(loaded.LoadFromFile(U16(path).c_str()));
        EXPECT_EQ(DocumentOf(loaded), before);
        Com::ComPtr<IQivMediaFormat> format;
        EXPECT_TRUE(loaded.GetVideoFormat(format.Put()));
        EXPECT_TRUE(loaded.GetAudioFormat(format.Put()));
    }
}

TEST_F(TimeLineDocumentTest, CloneIsEqualAndIndependent)
{
    FillProject(*timeLine);
    // Clone hands over a raw pointer that the caller must delete, hence the unique_ptr.
    std::unique_ptr<TimeLine> copy(timeLine->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(DocumentOf(*copy), DocumentOf(*timeLine));
    // Equal text is not enough for a copy: clips, dispatcher and format must be separate objects.
    // With a shared dispatcher, changes to the copy would be announced to the listeners of the
    // original.
    EXPECT_NE(copy->GetSourceLine()->GetFirst(), timeLine->GetSourceLine()->GetFirst());
    EXPECT_NE(copy->GetEventsDispatcher(), timeLine->GetEventsDispatcher());
    Com::ComPtr<IQivMediaFormat> original;
    Com::ComPtr<IQivMediaFormat> copied;
    timeLine->GetVideoFormat(original.Put());
    copy->GetVideoFormat(copied.Put());
    EXPECT_NE(original.Get(), copied.Get());
    // The original must still count the three clips that FillProject appended after one has gone
    // from the copy.
    copy->GetSourceLine()->GetFirst()->Delete();
    EXPECT_EQ(timeLine->GetSourceLine()->GetCount(), 3);
}

TEST_F(TimeLineDocumentTest, UnknownElementsAndCommentsDoNotStopTheReading)
{
    // Comments and unknown elements stand at several depths, and two of them lie between the
    // clips. A reader that stopped at the first child it does not know would miss the second clip,
    // and one that took Project for a group would miss the rest.
    XML::XMLNodeWrapper node =
        Parse(u"<TimeLine version='1'><Project name='holiday'/><!-- saved by hand -->"
              u"<SourceGroup volume='70'><Lines><!-- main --><Line><Objects>"
              u"<Object begin='0' end='100'><Source sourcetype='color' color='1'/></Object>"
              u"<!-- a comment between clips --><Note text='x'/>"
              u"<Object begin='100' end='300'><Source sourcetype='color' color='2'/></Object>"
              u"</Objects></Line></Lines></SourceGroup>"
              u"<MixGroup><Lines><Line><Objects><Object begin='0' end='50'>"
              u"<Source sourcetype='audio' filename='a.wav'/></Object><!-- end "
              u"--></Objects></Line></Lines></MixGroup>"
              u"<Markers><Marker time='10'/></Markers></TimeLine>");
    EXPECT_TRUE(timeLine->ReadXML(node));
    EXPECT_EQ(Objects(*timeLine->GetSourceLine()), "[0,100] [100,300]");
    EXPECT_EQ(timeLine->GetSourceGroup()->GetVolume(), 70);
    ASSERT_EQ(timeLine->GetMixGroup()->GetCount(), 1);
    EXPECT_EQ(timeLine->GetMixGroup()->GetLine(0)->GetCount(), 1);
    EXPECT_EQ(timeLine->GetMarkers()->GetCount(), 1);
}

TEST_F(TimeLineDocumentTest, OnlyTheFirstLineOfTheMainGroupsIsRead)
{
    // The second line ends at 900, so reading it as well would show in the line count, and reading
    // it in place of the first would show as [0,900]. The left-out begin and volume come back as 0
    // and 100.
    EXPECT_TRUE(timeLine->ReadXML(
        Parse(u"<TimeLine><SourceGroup><Lines>"
              u"<Line><Objects><Object end='100'><Source sourcetype='color'/></Object></Objects></Line>"
              u"<Line><Objects><Object end='900'><Source sourcetype='color'/></Object></Objects></Line>"
              u"</Lines></SourceGroup></TimeLine>")));
    EXPECT_EQ(timeLine->GetSourceGroup()->GetCount(), 1);
    EXPECT_EQ(Objects(*timeLine->GetSourceLine()), "[0,100]");
    EXPECT_EQ(timeLine->GetSourceGroup()->GetVolume(), 100);
}

TEST_F(TimeLineDocumentTest, FlagsKeepOrScanAsTheDocumentSays)
{
    // The cases run in order on one timeline and build on each other. The 3 expected in the second
    // and third case was set by the first, and the true in the third by the second, so a case
    // cannot be moved or removed alone.
    struct Case
    {
        const char16_t* xml;
        bool timeBinding;
        int resizeType;
    } cases[] = {
        {u"<TimeLine timebinding='0' resizetype='3'/>", false, 3},
        {u"<TimeLine timebinding='2'/>", true, 3},   // any number but 0; a missing resize type stays
        {u"<TimeLine resizetype='wide'/>", true, 3}, // a missing flag stays, a word keeps the type
        {u"<TimeLine timebinding='yes' resizetype='2'/>", false, 2}, // not a number: 0
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(timeLine->ReadXML(Parse(c.xml))) << Utf8(c.xml);
        EXPECT_EQ(timeLine->GetTimeBinding(), c.timeBinding) << Utf8(c.xml);
        EXPECT_EQ(timeLine->GetResizeType(), c.resizeType) << Utf8(c.xml);
    }
}

TEST_F(TimeLineDocumentTest, ADocumentWithoutFormatsClearsThem)
{
    timeLine->SetVideoFormat(NewFormat(CLSID_CQivVideoFormat).Get());
    timeLine->SetAudioFormat(NewFormat(CLSID_CQivAudioFormat).Get());
    // A missing format is cleared, whereas a missing flag keeps its value. The formats are set
    // first so that there is something to clear.
    EXPECT_TRUE(timeLine->ReadXML(Parse(u"<TimeLine/>")));
    Com::ComPtr<IQivMediaFormat> format;
    EXPECT_FALSE(timeLine->GetVideoFormat(format.Put()));
    EXPECT_EQ(format.Get(), nullptr);
    EXPECT_FALSE(timeLine->GetAudioFormat(format.Put()));
    // A null out pointer is answered with false here, while no format is set.
    EXPECT_FALSE(timeLine->GetAudioFormat(nullptr));
}

TEST_F(TimeLineDocumentTest, OnlyTimeLineDocumentsLoad)
{
    FillProject(*timeLine);
    std::string before = DocumentOf(*timeLine);
    // The root's name must match in case and must be the root itself, so a TimeLine inside another
    // element is refused. The last two are no well-formed XML: one closes its tags in the wrong
    // order, the other has no root.
    struct Case
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"other-case.ctp", "<Timeline/>"},
        {"project-root.ctp", "<Project><TimeLine/></Project>"},
        {"broken.ctp", "<TimeLine><SourceGroup></TimeLine>"},
        {"empty.ctp", ""},
    };
    for (const Case& c : cases) {
        std::string path = TempPath(c.name);
        WriteFile(path, c.text);
        EXPECT_FALSE(timeLine->LoadFromFile(U16(path).c_str())) << c.name;
    }
    EXPECT_FALSE(timeLine->LoadFromFile(U16(TempPath("missing.ctp")).c_str()));
    // One comparison after the loads covers them together: each was tried on the same filled
    // timeline, and a refused file must leave the project as it was.
    EXPECT_EQ(DocumentOf(*timeLine), before);
}

TEST_F(TimeLineDocumentTest, AProjectWhoseEntitiesWouldFillGigabytesLoadsAtOnce)
{
    // One entity of 5,000 characters named 10,000 times in the attributes the loader reads: the
    // texts read never grow beyond the file, so the project loads in a moment.
    std::string refs;
    // The file stays small, with 30,000 characters of references in each attribute, yet each would
    // expand to 5,000 times 10,000, or 50 million characters.
    for (int i = 0; i < 10000; ++i) {
        refs += "&e;";
    }
    std::string path = TempPath("entities.ctp");
    WriteFile(path, "<!DOCTYPE TimeLine [<!ENTITY e \"" + std::string(5000, '7') +
                        "\">]><TimeLine timebinding='" + refs + "' resizetype='" + refs + "'/>");
    // Processor time of this thread, not the wall clock: the other processes of a busy machine do
    // not count against it, reading 50 million characters does.
    auto threadSeconds = [] {
        timespec t{};
        // This clock counts the calling thread alone, so work that a load handed to another thread
        // would not show in the measurement.
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    };
    const double start = threadSeconds();
    // The answer is ignored on purpose: whether such a file is accepted does not matter here, only
    // what the attempt costs.
    timeLine->LoadFromFile(U16(path).c_str());
    EXPECT_LT(threadSeconds() - start, 1.0);
}

TEST_F(TimeLineDocumentTest, ClearEmptiesTheDocumentInOneStep)
{
    FillProject(*timeLine);
    // Filling the project has already logged its own events. Without this the first entry would
    // not be the one that opens Clear.
    receiver.log.clear();
    timeLine->Clear();
    EXPECT_EQ(receiver.log.front(), "OnMultiChange(timeline,before)");
    EXPECT_EQ(receiver.log.back(), "OnMultiChange(timeline,after)");
    EXPECT_TRUE(Balanced(receiver.log));
    // The main and deletion lines stay and are merely emptied, while the mix group loses its
    // lines. The volume goes from 80 back to 100.
    EXPECT_TRUE(timeLine->GetSourceLine()->IsEmpty());
    EXPECT_TRUE(timeLine->GetDeletionLine()->IsEmpty());
    EXPECT_EQ(timeLine->GetMixGroup()->GetCount(), 0);
    EXPECT_EQ(timeLine->GetSourceGroup()->GetVolume(), 100);
    EXPECT_EQ(timeLine->GetMarkers()->GetCount(), 0);
    EXPECT_EQ(timeLine->GetDuration(), 0);
    Com::ComPtr<IQivMediaFormat> format;
    EXPECT_TRUE(timeLine->GetVideoFormat(format.Put())); // formats stay
}

TEST_F(TimeLineDocumentTest, DurationIsTheLatestEndOutsideTheDeletionLine)
{
    FillProject(*timeLine);
    // Ends at 60000, far beyond the song, so the duration would be 60000 if the deletion line
    // counted.
    BaseLineObject* late = NewAt(*timeLine->GetDeletionLine(), 50000, 60000);
    ASSERT_TRUE(timeLine->GetDeletionLine()->AddObject(late));
    // Clips: 4 500 + 3 000 + 500 ms on the main line; the song of 20 s on the mix line.
    EXPECT_EQ(timeLine->GetDuration(), 20000);
}

TEST_F(TimeLineDocumentTest, WrittenDocumentHasItsPartsInOrder)
{
    FillProject(*timeLine);
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper root = document.AppendNode(u"TimeLine");
    ASSERT_TRUE(timeLine->WriteVersion(root));
    // FillProject sets neither flag, so both values of 1 below are those of a new timeline.
    EXPECT_EQ(Attr(root, u"version"), "1");
    EXPECT_EQ(Attr(root, u"timebinding"), "1");
    EXPECT_EQ(Attr(root, u"resizetype"), "1");
    std::vector<std::string> names;
    for (const XML::XMLNodeWrapper& child : XMLReading::ElementChildren(root)) {
        Com::Bstr name;
        child.GetName(name.Out());
        names.push_back(Utf8(name.Get()));
    }
    // The whole list is compared, so a part that is missing, added or moved fails the test. The
    // two formats are listed because FillProject sets them; SubpictureSettings is written although
    // nothing here sets any.
    EXPECT_EQ(names,
              (std::vector<std::string>{"SourceGroup", "DeletionGroup", "VideoEffectGroup", "TextGroup",
                                        "AudioEffectGroup", "PipGroup", "MixGroup", "Markers", "VideoFormat",
                                        "AudioFormat", "SubpictureSettings"}));
}

// A builder that tells which of its operations was asked for what.
class RecordingBuilder : public IXMLBuilder
{
public:
    bool BuildClipXML(BaseSourceLineObject* clip, BSTR*) override { return Note("clip", clip); }
    bool BuildLineXML(BaseLine* line, BSTR*) override { return Note("line", line); }
    bool BuildTimeLineXML(TimeLine* timeline, BSTR*) override { return Note("timeline", timeline); }
    bool BuildConverterJobXML(ConverterJob*, BSTR*) override { return Note("converter", nullptr); }
    bool BuildRecutJobXML(Recutter*, BSTR*) override { return Note("recut", nullptr); }
    bool Save(const WCHAR*) override { return false; }

    std::string asked;
    const void* object = nullptr;

private:
    // Answers true for a real object and false for null, so the two job operations, which pass
    // null, report failure. Only the last request is kept.
    bool Note(const char* what, const void* o)
    {
        asked = what;
        object = o;
        return o != nullptr;
    }
};

TEST_F(TimeLineDocumentTest, ExportGoesToTheBuilder)
{
    RecordingBuilder builder;
    Com::Bstr out;
    // The builder writes no text, so S_OK comes from its answer of true alone.
    EXPECT_EQ(timeLine->ExportXml(out.Out(), &builder), S_OK);
    EXPECT_EQ(builder.asked, "timeline");
    EXPECT_EQ(builder.object, timeLine.get());
    // The clip belongs to no line, which shows that its export needs none.
    SourceLineObject clip(ColorSource::Create(1), true);
    IXmlExporter& exporter = clip;
    EXPECT_EQ(exporter.ExportXml(out.Out(), &builder), S_OK);
    EXPECT_EQ(builder.asked, "clip");
    // Compared as plain addresses. The builder stored the pointer it got as a
    // BaseSourceLineObject, so this holds as long as that base lies at the start of the clip.
    EXPECT_EQ(builder.object, &clip);
}

} // namespace
} // namespace ModelTest
