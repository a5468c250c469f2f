#include "ModelTestSupport.h"
#include "RichProject.h"

#include "timeline/model/AudioSource.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/DeletionLinesGroup.h"
#include "timeline/model/EffectLinesGroup.h"
#include "timeline/model/GlobalEventsDispatcher.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/MixLinesGroup.h"
#include "timeline/model/PipLinesGroup.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/SourceLinesGroup.h"
#include "timeline/model/VideoSource.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/testing/ScratchFolder.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

namespace {

using namespace ModelTest;

// A receiver of the global file event that logs every call, replaces one file by another and
// clears the names of files that are gone.
class FileResolver : public IGlobalEventsReceiver
{
public:
    void OnResolveSourceFile(BSTR* fileName, const std::type_info& sourceType) override
    {
        std::u16string name = *fileName ? std::u16string(*fileName, SysStringLen(*fileName)) : u"";
        log.push_back(Platform::Utf16ToUtf8(name) + " " + sourceType.name());
        if (name == u"replace-me.mp4") {
            Com::Bstr old = Com::Bstr::Attach(*fileName);
            *fileName = Com::Bstr(u"replaced.mp4").Detach();
        } else if (name.rfind(u"gone", 0) == 0) {
            Com::Bstr old = Com::Bstr::Attach(*fileName);
            *fileName = nullptr;
        }
    }

    std::vector<std::string> log;
};

// Hears the file event and leaves every name as it is.
class PassingResolver : public IGlobalEventsReceiver
{
public:
    void OnResolveSourceFile(BSTR*, const std::type_info&) override { ++calls; }

    int calls = 0;
};

// A video source of a class of its own, written as any video source.
class TaggedVideoSource : public VideoSource
{
public:
    explicit TaggedVideoSource(const UnicodeString& fileName) : VideoSource(fileName, 250, 1250) {}
};

std::string SavedText(TimeLine& project, const std::string& path)
{
    UnicodeString name(path);
    EXPECT_TRUE(project.SaveToFile(name.c_str()));
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CloneTest : public ModelFixture
{
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        saved = gGlobalEventsDispatcher;
        if (!gGlobalEventsDispatcher) {
            gGlobalEventsDispatcher = &local;
        }
    }
    void TearDown() override
    {
        gGlobalEventsDispatcher->RemoveReceiver(&resolver);
        gGlobalEventsDispatcher = saved;
        ModelFixture::TearDown();
    }

    GlobalEventsDispatcher local;
    GlobalEventsDispatcher* saved = nullptr;
    FileResolver resolver;
};

// The copy made in memory saves exactly as the copy through the document XML does, and its
// receivers of the file event hear the same calls in the same order.
TEST_F(CloneTest, NativeCopyEqualsTheCopyThroughXML)
{
    TimeLine project;
    ASSERT_TRUE(project.ReadXML(Parse(kProject)));
    AddAwkwardValues(project);
    ASSERT_FALSE(HasFatalFailure());
    gGlobalEventsDispatcher->AddReceiver(&resolver);

    std::unique_ptr<TimeLine> throughXml(project.CloneThroughXML());
    ASSERT_NE(throughXml, nullptr);
    std::vector<std::string> xmlEvents = resolver.log;
    resolver.log.clear();
    std::unique_ptr<TimeLine> native(project.Clone());
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(resolver.log, xmlEvents);
    EXPECT_EQ(xmlEvents.size(), 7u);

    TestSupport::ScratchFolder folder;
    std::string expected = SavedText(*throughXml, folder.File("xml.xml"));
    std::string actual = SavedText(*native, folder.File("native.xml"));
    EXPECT_EQ(actual, expected);
    ASSERT_FALSE(expected.empty());

    // What the copies change, seen on the native one: the replaced file, the colour clip of a
    // file that is gone, the line ended at the audio clip whose file is gone, only the first
    // source line, the trimmed chroma-key colour, the properties that cannot be written.
    SourceLine* line = native->GetSourceLine();
    ASSERT_EQ(line->GetCount(), 4);
    auto* first = static_cast<BaseSourceLineObject*>(line->GetFirst());
    auto* video = dynamic_cast<VideoSource*>(first->GetSource());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->FileName(), u"replaced.mp4");
    EXPECT_NE(dynamic_cast<ColorSource*>(
                  static_cast<BaseSourceLineObject*>(line->GetNext(line->GetNext(first)))->GetSource()),
              nullptr);
    EXPECT_TRUE(line->GetLocked());
    EXPECT_EQ(native->GetSourceGroup()->GetCount(), 1);
    EXPECT_EQ(native->GetSourceGroup()->GetVolume(), 80);
    auto* pip = static_cast<PipLineObject*>(native->GetPipGroup()->GetLine(0)->GetFirst());
    EXPECT_EQ(pip->GetChromokey().GetColor(), u"00FF00");
    EXPECT_EQ(pip->GetTrajectory().GetCount(), 3);
    Effect* effect = first->GetVideoEffects().GetAt(0);
    Com::Variant value;
    EXPECT_FALSE(effect->GetProperty(u"varianttype", &value));
    EXPECT_FALSE(effect->GetProperty(u"1bad", &value));
    ASSERT_TRUE(effect->GetProperty(u"negzero", &value));
    EXPECT_EQ(value.vt, VT_R8);
    EXPECT_FALSE(std::signbit(value.dblVal));
    ASSERT_TRUE(effect->GetProperty(u"text2", value.Out()));
    EXPECT_EQ(std::u16string(value.bstrVal, SysStringLen(value.bstrVal)), u"cut");
    EXPECT_EQ(native->GetMarkers()->GetCount(), 3);
    Com::ComPtr<IQivMediaFormat> format;
    EXPECT_TRUE(native->GetVideoFormat(format.Put()));
    EXPECT_TRUE(native->GetAudioFormat(format.Put()));
    Com::ComPtr<IQivMediaFormat> original;
    ASSERT_TRUE(project.GetAudioFormat(original.Put()));
    EXPECT_NE(format.Get(), original.Get());
}

// A copy is independent: changing the project afterwards leaves it as it was.
TEST_F(CloneTest, CopyIsIndependentOfTheProject)
{
    TimeLine project;
    ASSERT_TRUE(project.ReadXML(Parse(kProject)));
    std::unique_ptr<TimeLine> copy(project.Clone());
    TestSupport::ScratchFolder folder;
    std::string before = SavedText(*copy, folder.File("before.xml"));
    project.Clear();
    project.GetSourceGroup()->SetVolume(10);
    EXPECT_EQ(SavedText(*copy, folder.File("after.xml")), before);
    EXPECT_EQ(copy->GetSourceLine()->GetCount(), 6);
}

// With nobody hearing the file event, a copy keeps every source as a copy whose receivers
// leave the names alone does: the kinds of source (one of a class derived from the video
// source's), names beyond ASCII and a name holding a NUL, which the event's string ends at.
TEST_F(CloneTest, CopyWithNobodyResolvingEqualsTheCopyThatAsks)
{
    TimeLine project;
    ASSERT_TRUE(project.ReadXML(Parse(kProject)));
    AddAwkwardValues(project);
    ASSERT_FALSE(HasFatalFailure());
    SourceLine* line = project.GetSourceLine();
    line->SetLocked(false);
    Source* sources[] = {
        new TaggedVideoSource(u"tagged.mp4"),
        AudioSource::FromValues(u"m\u00fcsik.wav", 0, 3000),
        VideoSource::FromValues(UnicodeString(std::u16string(u"cut\0tail.mp4", 13)), 0, 2000),
        ImageSource::FromValues(u"still.png", 640, 480),
        ColorSource::Create(0x336699),
    };
    for (Source* source : sources) {
        ASSERT_NE(source, nullptr);
        auto* clip = new SourceLineObject(source, true);
        clip->SetEnd(clip->GetBegin() + 1000, true); // the still and the colour have no length of their own
        ASSERT_TRUE(line->AppendObject(clip));
    }
    const int count = line->GetCount();

    TestSupport::ScratchFolder folder;
    std::unique_ptr<TimeLine> unasked(project.Clone());
    ASSERT_NE(unasked, nullptr);
    std::string expected = SavedText(*unasked, folder.File("unasked.xml"));
    PassingResolver passing;
    gGlobalEventsDispatcher->AddReceiver(&passing);
    std::unique_ptr<TimeLine> asked(project.Clone());
    std::unique_ptr<TimeLine> throughXml(project.CloneThroughXML());
    gGlobalEventsDispatcher->RemoveReceiver(&passing);
    ASSERT_NE(asked, nullptr);
    ASSERT_NE(throughXml, nullptr);
    EXPECT_GT(passing.calls, 0);
    EXPECT_EQ(SavedText(*asked, folder.File("asked.xml")), expected);
    EXPECT_EQ(SavedText(*throughXml, folder.File("xml.xml")), expected);

    SourceLine* copied = unasked->GetSourceLine();
    ASSERT_EQ(copied->GetCount(), count);
    std::vector<BaseSourceLineObject*> last;
    for (BaseLineObject* o = copied->GetLast(); o && last.size() < 5; o = copied->GetPrev(o)) {
        last.insert(last.begin(), static_cast<BaseSourceLineObject*>(o));
    }
    ASSERT_EQ(last.size(), 5u);
    auto* tagged = dynamic_cast<VideoSource*>(last[0]->GetSource());
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(tagged->GetSourceBegin(), 250);
    EXPECT_EQ(dynamic_cast<VideoSource*>(last[1]->GetSource()), nullptr);
    ASSERT_NE(dynamic_cast<AudioSource*>(last[1]->GetSource()), nullptr);
    EXPECT_EQ(static_cast<AudioSource*>(last[1]->GetSource())->FileName(), u"m\u00fcsik.wav");
    ASSERT_NE(dynamic_cast<VideoSource*>(last[2]->GetSource()), nullptr);
    EXPECT_EQ(static_cast<VideoSource*>(last[2]->GetSource())->FileName(), u"cut");
    EXPECT_NE(dynamic_cast<ImageSource*>(last[3]->GetSource()), nullptr);
    EXPECT_NE(dynamic_cast<ColorSource*>(last[4]->GetSource()), nullptr);
}

} // namespace
