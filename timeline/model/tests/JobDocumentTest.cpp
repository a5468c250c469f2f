// The job documents of small fixture timelines, each showing one feature, against golden files
// written by hand from the builder's rules (tests/golden: <name>.timeline.xml is the project,
// <name>.job.xml the expected job, with a note of the rule behind each element). The goldens
// are compared element by element: names, attributes (as text) and child order; the format
// elements ("VideoFormat", "AudioFormat") hold the format component's own text and are compared
// by name only.

#include "timeline/model/XMLBuilder.h"

#include "timeline/model/ChapterList.h"
#include "timeline/model/Init.h"
#include "timeline/model/Recutter.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include "suite/QivCutlane/engine/RenderJob.h"
#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "foundation/xml/XMLWrapper.h"
#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/msxml/MarkupTree.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace TimeLineEditing;

namespace {

const std::filesystem::path kGolden =
    std::filesystem::path(ORBELLE_SOURCE_DIR) / "timeline/model/tests/golden";

std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        out += c < 128 ? static_cast<char>(c) : '?';
    }
    return out;
}

std::u16string Wide(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Runs a program from an argument vector; its exit status.
int RunProgram(const std::vector<std::string>& args)
{
    const TestSupport::ToolResult result = TestSupport::RunTool(args);
    std::cerr << result.out << result.err;
    return result.exitCode;
}

std::string NameOf(const XML::XMLNodeWrapper& node)
{
    Com::Bstr name;
    node.GetNodeName(name.Out());
    return Narrow(name.Str());
}

std::map<std::string, std::string> AttributesOf(const XML::XMLNodeWrapper& node)
{
    std::map<std::string, std::string> out;
    for (int i = 0; i < node.GetAttributesCount(); ++i) {
        Com::Bstr name;
        Com::Bstr value;
        node.GetAttributeName(i, name.Out());
        node.GetAttributeValue(i, value.Out());
        out[Narrow(name.Str())] = Narrow(value.Str());
    }
    return out;
}

// The element and text children; comments are the goldens' notes.
std::vector<XML::XMLNodeWrapper> ChildrenOf(const XML::XMLNodeWrapper& node)
{
    std::vector<XML::XMLNodeWrapper> out;
    for (int i = 0; i < node.GetNodesCount(); ++i) {
        XML::XMLNodeWrapper child = node.GetNode(i);
        if (NameOf(child) != "#comment") {
            out.push_back(child);
        }
    }
    return out;
}

void Compare(const XML::XMLNodeWrapper& expected, const XML::XMLNodeWrapper& actual, const std::string& path)
{
    const std::string name = NameOf(expected);
    ASSERT_EQ(NameOf(actual), name) << "at " << path;
    const std::string here = path + "/" + name;
    if (name == "#text") {
        Com::Bstr e;
        Com::Bstr a;
        expected.GetText(e.Out());
        actual.GetText(a.Out());
        EXPECT_EQ(Narrow(a.Str()), Narrow(e.Str())) << "text at " << here;
        return;
    }
    if (name == "VideoFormat" || name == "AudioFormat") {
        return; // the format component's own description
    }
    EXPECT_EQ(AttributesOf(actual), AttributesOf(expected)) << "attributes at " << here;
    std::vector<XML::XMLNodeWrapper> e = ChildrenOf(expected);
    std::vector<XML::XMLNodeWrapper> a = ChildrenOf(actual);
    std::string names;
    for (auto& child : a) {
        names += NameOf(child) + " ";
    }
    ASSERT_EQ(a.size(), e.size()) << "children at " << here << ": " << names;
    for (size_t i = 0; i < e.size(); ++i) {
        Compare(e[i], a[i], here);
    }
}

class JobDocumentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static const TestSupport::ScratchFolder folder("job-document-media");
        media_ = folder.Path();
        // A tiny picture-in-picture file: 64 x 48, one second.
        TestSupport::MakeMedia(
            {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10", "-t", "1", "-pix_fmt", "yuv420p"},
            (media_ / "pip.mp4").string());
    }

    void SetUp() override { init_ = std::make_unique<Init>(); }
    void TearDown() override { init_.reset(); }

    std::string Fixture(const std::string& file)
    {
        return Replace(ReadFile(kGolden / file), "@MEDIA@", media_.string());
    }

    void Load(TimeLine& timeline, const std::string& name)
    {
        XML::XMLDocumentWrapper project;
        ASSERT_TRUE(project.LoadXML(Wide(Fixture(name + ".timeline.xml")).c_str())) << name;
        ASSERT_TRUE(timeline.ReadXML(project.GetRootNode())) << name;
    }

    void ExpectGolden(const std::string& name, const std::u16string& job)
    {
        ASSERT_EQ(RunProgram({"xmllint", "--noout", (kGolden / (name + ".job.xml")).string()}), 0) << name;
        XML::XMLDocumentWrapper expected;
        ASSERT_TRUE(expected.LoadXML(Wide(Fixture(name + ".job.xml")).c_str())) << name;
        XML::XMLDocumentWrapper actual;
        ASSERT_TRUE(actual.LoadXML(job.c_str())) << Narrow(job);
        Compare(expected.GetRootNode(), actual.GetRootNode(), name);
        if (HasFailure()) {
            ADD_FAILURE() << "built: " << Narrow(job);
        }
    }

    std::u16string BuildTimeLine(TimeLine& timeline)
    {
        XMLBuilder builder;
        Com::Bstr out;
        EXPECT_TRUE(builder.BuildTimeLineXML(&timeline, out.Out()));
        return out.Str();
    }

    static std::filesystem::path media_;
    std::unique_ptr<Init> init_;
};

std::filesystem::path JobDocumentTest::media_;

TEST_F(JobDocumentTest, GoldenTimelines)
{
    for (const char* name : {"gap", "transition", "effect-mask", "mix-envelope"}) {
        SCOPED_TRACE(name);
        TimeLine timeline;
        Load(timeline, name);
        ExpectGolden(name, BuildTimeLine(timeline));
    }
}

TEST_F(JobDocumentTest, GoldenMovingPictureInPicture)
{
    TimeLine timeline;
    Load(timeline, "pip-motion");
    Com::ComPtr<IQivVideoFormat> output;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivVideoFormat, nullptr, CLSCTX_ALL, __uuidof(IQivVideoFormat),
                               output.PutVoid()),
              S_OK);
    output->put_Width(720);
    output->put_Height(576);
    output->put_AspectRatioX(4);
    output->put_AspectRatioY(3);
    timeline.SetVideoFormat(output.Get());
    ExpectGolden("pip-motion", BuildTimeLine(timeline));
}

TEST_F(JobDocumentTest, GoldenRecutJobWithDeletionsAndChapters)
{
    // The same job with time binding off (the deletion line stays put while the main line is
    // cut) and on (it moves with the main line): every stretch is cut at its own place.
    for (const char* binding : {"0", "1"}) {
        SCOPED_TRACE(binding);
        XML::XMLDocumentWrapper project;
        std::string text = Replace(Fixture("deletions.timeline.xml"), "timebinding=\"0\"",
                                   std::string("timebinding=\"") + binding + "\"");
        ASSERT_TRUE(project.LoadXML(Wide(text).c_str()));
        TimeLine timeline;
        ASSERT_TRUE(timeline.ReadXML(project.GetRootNode()));
        ASSERT_EQ(timeline.GetTimeBinding(), *binding == '1');
        timeline.SaveToFile((media_ / "deletions-before.xml").u16string().c_str());

        Recutter job(&timeline, CLSID_CQivVideoFormat); // no recut component is needed to build
        job.SetDestination(u"/out/cut.wmv");
        job.SetFileType(3);
        for (double t : {0.0, 2000.0, 4500.0, 7000.0, 12000.0}) {
            job.GetChapters()->Add()->SetTime(t);
        }
        XMLBuilder builder;
        Com::Bstr out;
        ASSERT_TRUE(builder.BuildRecutJobXML(&job, out.Out()));
        ExpectGolden("deletions", out.Str());

        // The cuts went to a private copy: the project is as it was.
        timeline.SaveToFile((media_ / "deletions-after.xml").u16string().c_str());
        EXPECT_EQ(ReadFile(media_ / "deletions-after.xml"), ReadFile(media_ / "deletions-before.xml"));
    }
}

// A timeline's job read from the tree its text was written from is the job its text reads as,
// with the same answer: the golden timelines (the moving overlay's texts make its tree hold
// copied markup, which is read through the text), and clips whose file names hold characters
// the text writes as references, valid ones and one no XML document may hold.
TEST_F(JobDocumentTest, AJobReadFromItsTreeIsTheJobOfItsText)
{
    struct Case
    {
        std::string name;
        // A golden timeline, or else two clips of the file.
        std::u16string file;
        bool treeRead; // read from the tree, not through the text
        bool readable;
    };
    std::vector<Case> cases;
    for (const char* name : {"gap", "transition", "effect-mask", "mix-envelope", "deletions"}) {
        cases.push_back({name, {}, true, true});
    }
    cases.push_back({"pip-motion", {}, false, true});
    cases.push_back({"references", u"/m/a&b <c> \"d\" \u00e9\u4e2d\U0001F600\t\n\r.mp4", true, true});
    cases.push_back({"no XML character", u"/m/bell\x1b.mp4", true, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeLine timeline;
        if (c.file.empty()) {
            Load(timeline, c.name);
        } else {
            SourceLine* line = timeline.GetSourceLine();
            for (int i = 0; i < 2; ++i) {
                auto* clip = new SourceLineObject(VideoSource::FromValues(c.file, 0, 1000), true);
                clip->Shift(1000.0 * i, true);
                ASSERT_TRUE(line->AddObject(clip));
            }
        }
        Com::Bstr text;
        MsXml::MarkupTree* tree = nullptr;
        ASSERT_EQ(timeline.ExportXmlAndTree(text.Out(), &tree), S_OK);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(!tree->HasFragments(), c.treeRead);
        Qiv::RenderJob fromText;
        Qiv::RenderJob fromTree;
        std::u16string textError;
        std::u16string treeError;
        const bool readText = Qiv::ReadRenderJob(text.Str(), fromText, textError);
        const bool readTree = Qiv::ReadRenderJob(*tree, text.View(), fromTree, treeError);
        tree->Release();
        EXPECT_EQ(readText, c.readable) << Narrow(textError);
        EXPECT_EQ(readTree, readText);
        EXPECT_EQ(Narrow(treeError), Narrow(textError));
        EXPECT_TRUE(fromTree == fromText);
        if (c.readable) {
            EXPECT_FALSE(fromTree.mainSources.empty() && fromTree.audioOverlays.empty());
        }
        if (!c.file.empty() && c.readable) {
            ASSERT_EQ(fromTree.mainSources.size(), 2u);
            EXPECT_EQ(fromTree.mainSources[1].filePath, c.file);
        }
    }
}

} // namespace

TEST_F(JobDocumentTest, EachClipCarriesThePictureSizeOfItsOwnFileAndTrack)
{
    // A file of two picture streams of other sizes; clips of it, of the 64 x 48 file and of a
    // missing file, repeated, interleaved and one after the other (of one file and track, and of
    // one file's two tracks).
    const std::filesystem::path two = media_ / "two-tracks.mkv";
    TestSupport::MakeMedia({"-f", "lavfi", "-i", "testsrc=size=32x24:rate=10", "-f", "lavfi", "-i",
                            "testsrc2=size=48x36:rate=10", "-t", "1", "-map", "0:v", "-map", "1:v",
                            "-pix_fmt", "yuv420p"},
                           two.string());
    struct Clip
    {
        std::string file;
        int track;
        int width;
        int height;
    };
    Clip clips[] = {
        {(media_ / "pip.mp4").string(), 0, 64, 48},
        {two.string(), 0, 32, 24},
        {(media_ / "pip.mp4").string(), 0, 64, 48},
        {two.string(), 1, 48, 36},
        {(media_ / "missing.mp4").string(), 0, -1, -1},
        {two.string(), 0, 32, 24},
        {(media_ / "missing.mp4").string(), 0, -1, -1},
        {two.string(), 1, 48, 36},
        {two.string(), 0, 32, 24},
        {two.string(), 0, 32, 24},
        {(media_ / "pip.mp4").string(), 0, 64, 48},
        {(media_ / "missing.mp4").string(), 0, -1, -1},
    };
    std::string objects;
    for (size_t i = 0; i < std::size(clips); ++i) {
        const std::string begin = std::to_string(i * 1000), end = std::to_string(i * 1000 + 1000);
        objects +=
            "<Object begin=\"" + begin + "\" end=\"" + end +
            "\" caption=\"\" speed=\"1\" loop=\"0\" loopbegin=\"0\" mute=\"0\"><Source sourcetype=\"video\" "
            "filename=\"" +
            clips[i].file + "\" sourcebegin=\"0\" sourceend=\"1000\" audiotrack=\"0\" videotrack=\"" +
            std::to_string(clips[i].track) +
            "\" subpicturetrack=\"-1\" cropscale=\"0\" correctaspectx=\"-1\" "
            "correctaspecty=\"-1\"/></Object>";
    }
    XML::XMLDocumentWrapper project;
    ASSERT_TRUE(project.LoadXML(
        Wide("<TimeLine version=\"1\" timebinding=\"1\" resizetype=\"1\"><SourceGroup "
             "enabled=\"1\" volume=\"100\"><Lines><Line enabled=\"1\" locked=\"0\"><Objects>" +
             objects + "</Objects></Line></Lines></SourceGroup></TimeLine>")
            .c_str()));
    TimeLine timeline;
    ASSERT_TRUE(timeline.ReadXML(project.GetRootNode()));
    // Built twice with one builder: the sizes are looked up again for each document.
    XMLBuilder builder;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Com::Bstr out;
        ASSERT_TRUE(builder.BuildTimeLineXML(&timeline, out.Out()));
        XML::XMLDocumentWrapper job;
        ASSERT_TRUE(job.LoadXML(out.Str().c_str()));
        std::vector<XML::XMLNodeWrapper> sources;
        std::function<void(XML::XMLNodeWrapper)> find = [&](XML::XMLNodeWrapper node) {
            for (auto& child : ChildrenOf(node)) {
                if (NameOf(child) == "VideoSource") {
                    sources.push_back(child);
                }
                find(child);
            }
        };
        find(job.GetRootNode());
        ASSERT_EQ(sources.size(), std::size(clips));
        for (size_t i = 0; i < sources.size(); ++i) {
            SCOPED_TRACE(clips[i].file + " track " + std::to_string(clips[i].track));
            std::map<std::string, std::string> attributes = AttributesOf(sources[i]);
            EXPECT_EQ(attributes["FilePath"], clips[i].file);
            EXPECT_EQ(attributes["OriginalWidth"], std::to_string(clips[i].width));
            EXPECT_EQ(attributes["OriginalHeight"], std::to_string(clips[i].height));
        }
        if (round == 0) {
            // A file made between two documents is read for the next.
            std::filesystem::copy_file(media_ / "pip.mp4", media_ / "missing.mp4");
            for (Clip& c : clips) {
                if (c.file.find("missing") != std::string::npos) {
                    c.width = 64;
                    c.height = 48;
                }
            }
        }
    }
}
