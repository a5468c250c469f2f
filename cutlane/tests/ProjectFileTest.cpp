// Project files and the project manager: a project of ffmpeg-made clips saved and checked from
// outside (the RELAX NG schema of the file, the clip pictures through base64 and pngcheck, date
// and guid through Python), reopened with the same timeline, pictures and summary; files of the
// timeline alone, files with the wrong root, which stored pictures a load takes; a save that
// cannot write every part leaves the old file; autosave names; the recent list in the registry.

#include "cutlane/ProjectInfo.h"
#include "cutlane/ProjectManager.h"
#include "cutlane/Settings.h"

#include "editor/TFrameEditor.h"
#include "editor/TimeLineFrames.h"
#include "editor/UndoManager.h"
#include "foundation/Base64.h"
#include "foundation/ImageHelpers.h"
#include "foundation/MediaFrameHelpers.h"
#include "foundation/QivRegistry.h"
#include "foundation/xml/XMLWrapper.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ResourceUse.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WaitFor.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "timeline/model/AudioSource.h"
#include "timeline/model/ColorSource.h"
#include "timeline/model/FilesCacheLock.h"
#include "timeline/model/IVideoFilesCacheEventsReceiver.h"
#include "timeline/model/ImageSource.h"
#include "timeline/model/Init.h"
#include "timeline/model/Marker.h"
#include "timeline/model/MarkerList.h"
#include "timeline/model/PipLine.h"
#include "timeline/model/PipLineObject.h"
#include "timeline/model/PipLinesGroup.h"
#include "timeline/model/SourceLine.h"
#include "timeline/model/SourceLineObject.h"
#include "timeline/model/TimeLine.h"
#include "timeline/model/VideoSource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace TimeLineEditing;
namespace fs = std::filesystem;

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

UnicodeString U(const std::string& text)
{
    return UnicodeString(text);
}

// The timeline document as the model writes it, for comparing two timelines.
std::string DocumentText(TimeLine* timeline)
{
    XML::XMLDocumentWrapper document;
    XML::XMLNodeWrapper root = document.AppendNode(u"TimeLine");
    EXPECT_TRUE(timeline->WriteVersion(root));
    Com::Bstr xml;
    EXPECT_TRUE(document.GetXML(xml.Out()));
    return UnicodeString(xml.Get()).ToUtf8();
}

// Records the manager's progress events.
class ProgressLog : public KE::IProjectManagerEventsReceiver
{
public:
    ProgressLog() { KE::GetProjectManager()->GetEventsDispatcher()->AddReceiver(this); }
    ~ProgressLog() { KE::GetProjectManager()->GetEventsDispatcher()->RemoveReceiver(this); }
    void OnCurrentProjectChanged(KE::ProjectManager*) override { ++changes; }
    void OnProjectLoadProgress(KE::ProjectManager*, KE::ProjectInfo*, double percent) override
    {
        load.push_back(percent);
    }
    void OnProjectSaveProgress(KE::ProjectManager*, KE::ProjectInfo*, double percent) override
    {
        save.push_back(percent);
    }
    std::vector<double> load;
    std::vector<double> save;
    int changes = 0;
};

class ProjectFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)Application;
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        init = std::make_unique<Init>();
        editor = std::make_unique<TFrameEditor>(nullptr);
        KE::GetProjectManager()->Clear();
    }
    void TearDown() override
    {
        KE::GetProjectManager()->Clear();
        other.reset();
        editor.reset();
        init.reset();
        CoUninitialize();
    }

    TimeLine* Doc() { return editor->GetTimeLine(); }
    std::string Path(const std::string& name) const { return (fs::path(scratch.Path()) / name).string(); }

    // A clip of the source after the last object of the line.
    static BaseSourceLineObject* Append(BaseLine* line, BaseSourceLineObject* clip, double length)
    {
        if (clip->GetEnd() <= clip->GetBegin()) {
            clip->SetEndRaw(clip->GetBegin() + length, true);
        }
        EXPECT_TRUE(line->AppendObject(clip));
        return clip;
    }

    // Video, image and audio on the main line, one video clip on a picture-in-picture line.
    void BuildMediaProject()
    {
        ORBELLE_REQUIRE_TOOL("ffmpeg");
        TestSupport::ClipSpec video;
        video.width = 160;
        video.height = 120;
        video.seconds = 1;
        video.videoCodec = "mpeg4";
        video.audioCodec = "mp2";
        video.container = ".avi";
        TestSupport::ClipSpec still;
        still.kind = TestSupport::ClipSpec::Kind::Still;
        still.width = 120;
        still.height = 90;
        still.container = ".png";
        TestSupport::ClipSpec sound;
        sound.kind = TestSupport::ClipSpec::Kind::Audio;
        sound.audioCodec = "pcm_s16le";
        sound.container = ".wav";
        const std::string videoFile = TestSupport::CachedClip(video, "project-video");
        const std::string stillFile = TestSupport::CachedClip(still, "project-still");
        const std::string soundFile = TestSupport::CachedClip(sound, "project-sound");
        ASSERT_FALSE(videoFile.empty() || stillFile.empty() || soundFile.empty());
        HRESULT hr = E_FAIL;
        VideoSource* videoSource = VideoSource::Create(U(videoFile).c_str(), hr, 0);
        ASSERT_NE(videoSource, nullptr);
        ImageSource* stillSource = ImageSource::Create(U(stillFile).c_str(), hr);
        ASSERT_NE(stillSource, nullptr);
        AudioSource* soundSource = AudioSource::Create(U(soundFile).c_str(), hr);
        ASSERT_NE(soundSource, nullptr);
        VideoSource* overlaySource = VideoSource::Create(U(videoFile).c_str(), hr, 0);
        ASSERT_NE(overlaySource, nullptr);
        SourceLine* line = Doc()->GetSourceLine();
        clips.push_back(Append(line, new SourceLineObject(videoSource, true), 1000));
        clips.push_back(Append(line, new SourceLineObject(stillSource, true), 2000));
        clips.push_back(Append(line, new SourceLineObject(soundSource, true), 1000));
        BaseLine* pipLine = Doc()->GetPipGroup()->AddLine();
        ASSERT_NE(pipLine, nullptr);
        clips.push_back(Append(pipLine, new PipLineObject(overlaySource), 1000));
    }

    // The editor's pictures of the image and video clips, rendered by its thumbnail store.
    void RenderPictures()
    {
        TimeLineFrames* frames = editor->GetTimeLineFrames();
        std::vector<BaseSourceLineObject*> pictured = {clips[0], clips[1], clips[3]};
        for (BaseSourceLineObject* clip : pictured) {
            ASSERT_TRUE(frames->AddRequest(clip));
        }
        ASSERT_TRUE(TestSupport::PumpUntil(
            [&] {
                for (BaseSourceLineObject* clip : pictured) {
                    Com::ComPtr<IUnknown> frame;
                    *frame.Put() = frames->TakeResult(clip);
                    if (!frame) {
                        return false;
                    }
                }
                return true;
            },
            30000));
    }

    TestSupport::ScratchFolder scratch{"project-file"};
    std::unique_ptr<Init> init;
    std::unique_ptr<TFrameEditor> editor;
    std::unique_ptr<TFrameEditor> other;
    std::vector<BaseSourceLineObject*> clips;
};

TEST_F(ProjectFileTest, SavedMediaProjectPassesOutsideChecksAndReopensTheSame)
{
    ORBELLE_REQUIRE_TOOL("xmllint");
    ORBELLE_REQUIRE_TOOL("pngcheck");
    ORBELLE_REQUIRE_TOOL("base64");
    ORBELLE_REQUIRE_TOOL("python3");
    BuildMediaProject();
    RenderPictures();
    if (HasFatalFailure() || IsSkipped()) {
        return;
    }
    const std::string file = Path("trip.ctp");
    KE::ProjectInfo project;
    project.SetPath(U(file));
    ProgressLog progress;
    ASSERT_TRUE(project.Save(editor.get()));
    // Four clips, three of them with pictures; then the file.
    EXPECT_EQ(progress.save, (std::vector<double>{24.5, 49.0, 73.5, 100.0}));

    // The file against the schema written from the file's description.
    TestSupport::ToolResult valid = TestSupport::RunTool(
        {"xmllint", "--noout", "--relaxng", std::string(CUTLANE_TESTS_DIR) + "/ProjectFile.rng", file});
    EXPECT_EQ(valid.exitCode, 0) << valid.err;

    // Every stored picture, decoded by base64 and checked by pngcheck: the three clips and the
    // project picture.
    TestSupport::ToolResult texts =
        TestSupport::RunTool({"python3", "-c",
                              "import sys, xml.etree.ElementTree as E\n"
                              "r = E.parse(sys.argv[1]).getroot()\n"
                              "p = r[-1]\n"
                              "assert p.tag == 'Project', p.tag\n"
                              "for i, t in enumerate(p.iter('Thumbnail')):\n"
                              "    if t.text:\n"
                              "        open(sys.argv[2] + str(i) + '.b64', 'w').write(t.text)\n"
                              "        print(i, t.get('type', 'info'), t.get('width'), t.get('height'))\n",
                              file, Path("picture")});
    ASSERT_EQ(texts.exitCode, 0) << texts.err;
    std::istringstream listed(texts.out);
    std::string index, type, width, height;
    std::vector<std::string> types;
    while (listed >> index >> type >> width >> height) {
        types.push_back(type);
        const std::string png = Path("picture" + index + ".png");
        TestSupport::ToolResult decoded =
            TestSupport::RunTool({"base64", "-d", "-i", Path("picture" + index + ".b64")});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
        WriteAll(png, decoded.out);
        TestSupport::ToolResult checked = TestSupport::RunTool({"pngcheck", "-v", png});
        EXPECT_EQ(checked.exitCode, 0) << checked.out << checked.err;
        EXPECT_NE(checked.out.find(width + " x " + height), std::string::npos) << checked.out;
        if (type == "info") {
            EXPECT_EQ(height, "128");
        }
    }
    // Video and image on the main line, the overlay video, and the project picture.
    EXPECT_EQ(types, (std::vector<std::string>{"2", "0", "2", "info"}));

    // The date is days since 30 December 1899 with the time of day as fraction, the guid a
    // registry-form GUID.
    TestSupport::ToolResult summary = TestSupport::RunTool(
        {"python3", "-c",
         "import sys, uuid, datetime, xml.etree.ElementTree as E\n"
         "i = E.parse(sys.argv[1]).getroot().find('Project/Info')\n"
         "g = i.get('guid')\n"
         "u = uuid.UUID(g)\n"
         "assert g == '{' + str(u).upper() + '}', g\n"
         "d = datetime.datetime(1899, 12, 30) + datetime.timedelta(days=float(i.get('date')))\n"
         "assert abs((d - datetime.datetime.now()).total_seconds()) < 600, d\n"
         "print(float(i.get('duration')))\n",
         file});
    EXPECT_EQ(summary.exitCode, 0) << summary.err;
    EXPECT_EQ(summary.out, "4000.0\n");
    EXPECT_EQ(project.GetDurationText(), u"00:00:04");
    ASSERT_NE(project.GetPicture(), nullptr);
    EXPECT_EQ(project.GetPicture()->Height(), 128);

    // Reopened into another editor: the same timeline, the pictures handed to its store, the same
    // summary.
    other = std::make_unique<TFrameEditor>(nullptr);
    KE::ProjectInfo reopened;
    reopened.SetPath(U(file));
    ASSERT_TRUE(reopened.Load(other.get(), false));
    EXPECT_EQ(DocumentText(other->GetTimeLine()), DocumentText(Doc()));
    EXPECT_EQ(reopened.GetGuidText(), project.GetGuidText());
    EXPECT_EQ(reopened.GetDurationText(), u"00:00:04");
    EXPECT_EQ(reopened.GetDateText(), project.GetDateText());
    ASSERT_NE(reopened.GetPicture(), nullptr);
    EXPECT_EQ(reopened.GetPicture()->Width(), project.GetPicture()->Width());
    EXPECT_EQ(progress.load.back(), 100.0);
    TimeLine* copy = other->GetTimeLine();
    std::vector<BaseLineObject*> copies = {copy->GetSourceLine()->GetFirst(),
                                           copy->GetSourceLine()->GetNext(copy->GetSourceLine()->GetFirst()),
                                           copy->GetPipGroup()->GetLine(0)->GetFirst()};
    std::vector<BaseSourceLineObject*> originals = {clips[0], clips[1], clips[3]};
    for (size_t i = 0; i < copies.size(); ++i) {
        Com::ComPtr<IUnknown> stored;
        *stored.Put() = other->GetTimeLineFrames()->TakeResult(copies[i]);
        Com::ComPtr<IUnknown> shown;
        *shown.Put() = editor->GetTimeLineFrames()->TakeResult(originals[i]);
        ASSERT_TRUE(stored && shown) << i;
        TBitmap* a = nullptr;
        TBitmap* b = nullptr;
        ASSERT_TRUE(PX3::VideoDataToBitmap(stored.Get(), &a));
        ASSERT_TRUE(PX3::VideoDataToBitmap(shown.Get(), &b));
        std::unique_ptr<TBitmap> storedPicture(a);
        std::unique_ptr<TBitmap> shownPicture(b);
        EXPECT_EQ(storedPicture->Width(), shownPicture->Width()) << i;
        EXPECT_EQ(storedPicture->Height(), shownPicture->Height()) << i;
    }
    // A second save of the reopened project writes the same project part again, the guid kept.
    const std::string again = Path("again.ctp");
    ASSERT_TRUE(reopened.SaveTo(other.get(), U(again)));
    TestSupport::ToolResult guid =
        TestSupport::RunTool({"xmllint", "--xpath", "string(/TimeLine/Project/Info/@guid)", again});
    EXPECT_EQ(guid.out, project.GetGuidText().ToUtf8() + "\n");
    // The clip pictures it writes are those it read; a picture replaced since is written anew.
    auto pictures = [&](const std::string& path) {
        TestSupport::ToolResult listed = TestSupport::RunTool(
            {"python3", "-c",
             "import sys, hashlib, xml.etree.ElementTree as E\n"
             "for t in E.parse(sys.argv[1]).getroot().find('Project/Thumbnails').iter('Thumbnail'):\n"
             "    print(hashlib.sha1((t.text or '').encode()).hexdigest())\n",
             path});
        EXPECT_EQ(listed.exitCode, 0) << listed.err;
        return listed.out;
    };
    EXPECT_EQ(pictures(again), pictures(file));
    TBitmap replacement(8, 6);
    replacement.SetPixelFormat(pf32bit);
    Com::ComPtr<IUnknown> frame;
    ASSERT_TRUE(PX3::BitmapToVideoData(&replacement, frame.Put(), false, false));
    ASSERT_TRUE(other->GetTimeLineFrames()->SetSource(copies[0], frame.Get()));
    const std::string third = Path("third.ctp");
    ASSERT_TRUE(reopened.SaveTo(other.get(), U(third)));
    std::istringstream before(pictures(file));
    std::istringstream after(pictures(third));
    std::vector<std::string> a, b;
    for (std::string line; std::getline(before, line);) {
        a.push_back(line);
    }
    for (std::string line; std::getline(after, line);) {
        b.push_back(line);
    }
    ASSERT_EQ(a.size(), b.size());
    EXPECT_NE(a[0], b[0]);
    EXPECT_EQ(std::vector<std::string>(a.begin() + 1, a.end()),
              std::vector<std::string>(b.begin() + 1, b.end()));
}

// Counts the files cache's progress events by item; they come from the cache's worker.
class FileAsks : public IVideoFilesCacheEventsReceiver
{
public:
    FileAsks() { gVideoFilesCache->GetEventsDispatcher()->AddReceiver(this); }
    ~FileAsks() override { gVideoFilesCache->GetEventsDispatcher()->RemoveReceiver(this); }
    void OnProgress(int item, int, SHORT*) override
    {
        std::lock_guard hold(lock_);
        ++items_[item];
    }
    // The events of every ask since the last call, once one more missing file, asked last, is
    // reported and `events` have come in all: the worker fires them in the order they were posted,
    // after the asks have been answered, so the marker's is the last of them. An ask too many
    // shows as an item counted twice, one too few as a wait that ends without the marker.
    std::map<int, int> Settled(const std::string& lastFile, size_t events)
    {
        (void)GetVideoFileSetting(U(lastFile));
        EXPECT_TRUE(TestSupport::WaitFor([&] { return Count() >= events; }));
        std::lock_guard hold(lock_);
        std::map<int, int> items;
        items.swap(items_);
        return items;
    }

private:
    size_t Count()
    {
        std::lock_guard hold(lock_);
        size_t count = 0;
        for (const auto& [item, times] : items_) {
            count += static_cast<size_t>(times);
        }
        return count;
    }
    std::mutex lock_;
    std::map<int, int> items_;
};

// A save asks the files cache for each clip file once, however many clips play it: the project
// picture reads the files the timeline's description has just asked for without asking again.
// A file that is not there is still reported at every save.
TEST_F(ProjectFileTest, SaveAsksForEachClipFileOnce)
{
    const std::string first = Path("gone-first.mp4");
    const std::string second = Path("gone-second.mp4");
    SourceLine* line = Doc()->GetSourceLine();
    for (const std::string& file : {first, second, first}) {
        Append(line, new SourceLineObject(VideoSource::FromValues(U(file), 0, 1000), true), 1000);
    }
    KE::ProjectInfo project;
    project.SetPath(U(Path("asks.ctp")));
    FileAsks asks;
    std::map<int, int> firstSave;
    for (int save = 0; save < 2; ++save) {
        ASSERT_TRUE(project.Save(editor.get()));
        // The two clip files once each, and the file asked last.
        const std::map<int, int> items = asks.Settled(Path("last-" + std::to_string(save) + ".mp4"), 3);
        ASSERT_EQ(items.size(), 3u) << "save " << save;
        for (const auto& [item, times] : items) {
            EXPECT_EQ(times, 1) << "save " << save << ", item " << item;
        }
        if (save == 0) {
            firstSave = items;
        } else {
            // A file still missing keeps the item of its first ask.
            EXPECT_EQ(items.begin()->first, firstSave.begin()->first);
            EXPECT_EQ(std::next(items.begin())->first, std::next(firstSave.begin())->first);
        }
    }
}

TEST_F(ProjectFileTest, EmptyTimelineKeepsThumbnailGroupsInfoAndMenu)
{
    ORBELLE_REQUIRE_TOOL("xmllint");
    KE::ProjectInfo project;
    const std::string file = Path("empty.ctp");
    project.SetPath(U(file));
    ProgressLog progress;
    ASSERT_TRUE(project.Save(editor.get()));
    EXPECT_EQ(progress.save, std::vector<double>{100.0});
    TestSupport::ToolResult valid = TestSupport::RunTool(
        {"xmllint", "--noout", "--relaxng", std::string(CUTLANE_TESTS_DIR) + "/ProjectFile.rng", file});
    EXPECT_EQ(valid.exitCode, 0) << valid.err;
    TestSupport::ToolResult parts = TestSupport::RunTool(
        {"xmllint", "--xpath",
         "concat(count(/TimeLine/Project/Thumbnails/Group), ' ', count(//Group[@id='3']/Line), ' ',"
         "count(/TimeLine/Project/Info), ' ', /TimeLine/Project/VideoMenu/@enable, ' ',"
         "count(/TimeLine/Project/MediaLibrary), ' ', name(/TimeLine/*[last()]))",
         file});
    EXPECT_EQ(parts.out, "2 0 1 1 0 Project\n");
}

TEST_F(ProjectFileTest, TimelineOnlyFileOpensAndKeepsTheSummary)
{
    Append(Doc()->GetSourceLine(), new SourceLineObject(ColorSource::Create(0x00ff00), true), 3000);
    const std::string file = Path("plain.ctp");
    ASSERT_TRUE(Doc()->SaveToFile(U(file).c_str()));
    Doc()->Clear();

    KE::ProjectInfo project;
    project.GetVideoMenu()->SetEnabled(false);
    const UnicodeString guid = project.GetGuidText();
    project.SetPath(U(file));
    ASSERT_TRUE(project.Load(editor.get(), false));
    EXPECT_EQ(Doc()->GetSourceLine()->GetCount(), 1);
    EXPECT_EQ(project.GetGuidText(), guid);
    EXPECT_EQ(project.GetDurationText(), u"Unknown");
    EXPECT_EQ(project.GetDateText(), u"Unknown");
    EXPECT_EQ(project.GetPicture(), nullptr);
    // A fresh disc-menu part; its flag as it was.
    ASSERT_TRUE(project.GetVideoMenu()->GetNode().IsValid());
    EXPECT_FALSE(project.GetVideoMenu()->GetEnabled());
    EXPECT_EQ(project.GetVideoMenu()->GetNode().GetNodesCount(), 0);
}

TEST_F(ProjectFileTest, FilesThatAreNotTimelinesAreRefusedAndLeaveTheTimeline)
{
    Append(Doc()->GetSourceLine(), new SourceLineObject(ColorSource::Create(0xff0000), true), 2000);
    const std::string before = DocumentText(Doc());
    struct Case
    {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"root Project", "<Project><Info guid=\"{00000000-0000-0000-0000-000000000001}\"/></Project>"},
        {"root of another case", "<timeline version=\"1.0\"/>"},
        {"not XML", "TimeLine"},
        {"cut short", "<TimeLine version=\"1.0\"><Project>"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        const std::string file = Path("bad.ctp");
        WriteAll(file, c.text);
        KE::ProjectInfo project;
        project.SetPath(U(file));
        EXPECT_FALSE(project.Load(editor.get(), false)) << c.name;
        EXPECT_EQ(DocumentText(Doc()), before) << c.name;
    }
    KE::ProjectInfo missing;
    missing.SetPath(U(Path("missing.ctp")));
    EXPECT_FALSE(missing.Load(editor.get(), false));
    // Without an editor or a path nothing is read or written.
    KE::ProjectInfo untitled;
    EXPECT_FALSE(untitled.Load(editor.get(), false));
    EXPECT_FALSE(untitled.Save(editor.get()));
    EXPECT_FALSE(missing.Save(nullptr));
}

// Which stored pictures a load hands to the thumbnail store, and what the progress counts.
TEST_F(ProjectFileTest, LoadTakesOnlyPicturesThatMatchAClipOfTheirKind)
{
    SourceLine* line = Doc()->GetSourceLine();
    BaseSourceLineObject* red = Append(line, new SourceLineObject(ColorSource::Create(0x0000ff), true), 1000);
    Append(line, new SourceLineObject(ColorSource::Create(0x00ff00), true), 1000);
    BaseLine* pip = Doc()->GetPipGroup()->AddLine();
    Append(pip, new PipLineObject(ColorSource::Create(0xff0000)), 500);
    TimeLineFrames* frames = editor->GetTimeLineFrames();
    // A picture of the first colour clip, to be stored under each entry.
    TBitmap bitmap(6, 4);
    bitmap.SetPixelFormat(pf32bit);
    Com::ComPtr<IUnknown> frame;
    ASSERT_TRUE(PX3::BitmapToVideoData(&bitmap, frame.Put(), false, false));
    ASSERT_TRUE(frames->SetSource(red, frame.Get()));
    const std::string file = Path("pictures.ctp");
    KE::ProjectInfo saved;
    saved.SetPath(U(file));
    ASSERT_TRUE(saved.Save(editor.get()));
    TestSupport::ToolResult picture =
        TestSupport::RunTool({"xmllint", "--xpath", "string(//Group[@id='0']/Line/Thumbnail[1])", file});
    ASSERT_FALSE(picture.out.empty());
    const std::string text = picture.out;

    struct Case
    {
        const char* name;
        std::string thumbnails;
        // Which of the three clips (main 0, main 1, overlay) get a picture.
        std::vector<bool> pictured;
        std::vector<double> progress;
    };
    auto entry = [&](const std::string& type, const std::string& time) {
        return "<Thumbnail type=\"" + type + "\" time=\"" + time + "\" width=\"6\" height=\"4\">" + text +
               "</Thumbnail>";
    };
    const std::vector<Case> cases = {
        {"both lines",
         "<Group id=\"0\"><Line id=\"7\">" + entry("1", "0") + entry("1", "1000.9") +
             "</Line></Group><Group id=\"3\"><Line id=\"9\">" + entry("1", "0") + "</Line></Group>",
         {true, true, true},
         {98.0 / 3, 98.0 * 2 / 3, 98.0, 100.0}},
        {"a kind that is not the clip's",
         "<Group id=\"0\"><Line>" + entry("2", "0") + entry("0", "1000") + "</Line></Group>",
         {false, false, false},
         {100.0}},
        {"types outside 0 to 2 and missing",
         "<Group id=\"0\"><Line>" + entry("5", "0") + "<Thumbnail time=\"0\"/>" + entry("1", "1000") +
             "</Line></Group>",
         {false, true, false},
         {98.0 / 3, 100.0}},
        {"no clip begins there",
         "<Group id=\"0\"><Line>" + entry("1", "500") + entry("1", "-1") + entry("1", "0") +
             "</Line></Group>",
         {true, false, false},
         {98.0 / 3, 98.0 * 2 / 3, 98.0, 100.0}},
        {"other groups and lines beyond the overlays",
         "<Group id=\"5\"><Line>" + entry("1", "0") + "</Line></Group><Group><Line>" + entry("1", "0") +
             "</Line></Group><Group id=\"3\"><Line/><Line>" + entry("1", "0") + "</Line></Group>",
         {false, false, false},
         {100.0}},
    };
    const std::string original = ReadAll(file);
    const size_t from = original.find("<Thumbnails>");
    const size_t to = original.find("</Thumbnails>");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    for (const Case& c : cases) {
        WriteAll(file, original.substr(0, from) + "<Thumbnails>" + c.thumbnails + original.substr(to));
        other = std::make_unique<TFrameEditor>(nullptr);
        KE::ProjectInfo project;
        project.SetPath(U(file));
        ProgressLog progress;
        ASSERT_TRUE(project.Load(other.get(), false)) << c.name;
        TimeLine* copy = other->GetTimeLine();
        std::vector<BaseLineObject*> objects = {copy->GetSourceLine()->GetFirst(),
                                                copy->GetSourceLine()->GetLast(),
                                                copy->GetPipGroup()->GetLine(0)->GetFirst()};
        for (size_t i = 0; i < objects.size(); ++i) {
            Com::ComPtr<IUnknown> stored;
            *stored.Put() = other->GetTimeLineFrames()->TakeResult(objects[i]);
            EXPECT_EQ(stored.Get() != nullptr, c.pictured[i]) << c.name << " clip " << i;
        }
        ASSERT_EQ(progress.load.size(), c.progress.size()) << c.name;
        for (size_t i = 0; i < c.progress.size(); ++i) {
            EXPECT_DOUBLE_EQ(progress.load[i], c.progress[i]) << c.name << " " << i;
        }
    }
}

// A project of many clips with pictures: colour clips on the main line and on two
// picture-in-picture lines, most with a picture of their own in the store (frames of either row
// order, one picture shown by two clips), some with none. Enough pictures that saving and opening
// code them on several threads at once.
class ManyPicturesTest : public ProjectFileTest
{
protected:
    static constexpr int kMainClips = 40;
    static constexpr int kOverlayClips = 12;

    // A frame of noise pixels; the seed makes each one differ.
    static Com::ComPtr<IUnknown> Noise(long width, long height, uint32_t seed, bool bottomUp)
    {
        std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4));
        for (unsigned char& byte : pixels) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            byte = static_cast<unsigned char>(seed);
        }
        Com::ComPtr<IUnknown> frame;
        EXPECT_TRUE(PX3::ByteArrayToVideoData(pixels.data(), width, height, frame.Put(), bottomUp));
        return frame;
    }

    void Build()
    {
        TimeLineFrames* frames = editor->GetTimeLineFrames();
        SourceLine* line = Doc()->GetSourceLine();
        Com::ComPtr<IUnknown> shared = Noise(40, 24, 99, false);
        for (int i = 0; i < kMainClips; ++i) {
            BaseSourceLineObject* clip =
                Append(line, new SourceLineObject(ColorSource::Create(0x010203 * i), true), 1000);
            if (i % 7 == 3) {
                continue;
            }
            Com::ComPtr<IUnknown> frame = i % 11 == 5 ? shared : Noise(16, 9, 1000 + i, i % 2 == 0);
            ASSERT_TRUE(frames->SetSource(clip, frame.Get()));
        }
        for (int l = 0; l < 2; ++l) {
            BaseLine* pip = Doc()->GetPipGroup()->AddLine();
            ASSERT_NE(pip, nullptr);
            for (int i = 0; i < kOverlayClips; ++i) {
                BaseSourceLineObject* clip =
                    Append(pip, new PipLineObject(ColorSource::Create(0x102030 * i + l)), 500);
                if (i % 5 != 4) {
                    ASSERT_TRUE(frames->SetSource(clip, Noise(12, 7, 5000 + 100 * l + i, l == 1).Get()));
                }
            }
        }
    }

    // The file with what differs from one save to the next taken out: the guid, the date of
    // saving and the random numbers the timeline draws for its compose elements.
    static std::string Comparable(std::string text)
    {
        for (const char* name : {" guid=\"", " date=\"", " randomnumber=\""}) {
            for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
                const size_t value = at + std::strlen(name);
                text.erase(value, text.find('"', value) - value);
            }
        }
        return text;
    }
};

// The file saved is byte for byte the one the bitmap path wrote (kept in data/ManyPictures.ctp)
// but for what differs from save to save, and opening it hands the store the frames the bitmap
// path makes of its pictures, in file order.
TEST_F(ManyPicturesTest, SaveWritesTheKnownFileAndOpenGivesTheBitmapPathsFrames)
{
    Build();
    if (HasFatalFailure()) {
        return;
    }
    const std::string file = Path("many.ctp");
    KE::ProjectInfo project;
    project.SetPath(U(file));
    ProgressLog progress;
    ASSERT_TRUE(project.Save(editor.get()));
    const int total = kMainClips + 2 * kOverlayClips;
    ASSERT_EQ(progress.save.size(), static_cast<size_t>(total + 1));
    for (int i = 0; i < total; ++i) {
        EXPECT_DOUBLE_EQ(progress.save[i], (i + 1) * 98.0 / total) << i;
    }
    const std::string saved = ReadAll(file);
    const std::string known = ReadAll(std::string(CUTLANE_TESTS_DIR) + "/data/ManyPictures.ctp");
    if (known.empty() || Comparable(saved) != Comparable(known)) {
        ADD_FAILURE() << "the saved file differs from the known one";
        TestSupport::KeepArtifact(file, "ManyPictures-saved.ctp");
        return;
    }
    // A second save writes the pictures it coded for the first again.
    ASSERT_TRUE(project.Save(editor.get()));
    EXPECT_EQ(Comparable(ReadAll(file)), Comparable(saved));

    other = std::make_unique<TFrameEditor>(nullptr);
    KE::ProjectInfo reopened;
    reopened.SetPath(U(file));
    ASSERT_TRUE(reopened.Load(other.get(), false));
    ASSERT_EQ(progress.load.size(), static_cast<size_t>(total + 1));
    EXPECT_EQ(progress.load.back(), 100.0);
    // Every stored picture against the frame of the bitmap path, clip by clip.
    TestSupport::ToolResult texts = TestSupport::RunTool(
        {"python3", "-c",
         "import sys, xml.etree.ElementTree as E\n"
         "for t in E.parse(sys.argv[1]).getroot().find('Project/Thumbnails').iter('Thumbnail'):\n"
         "    print((t.text or '-').replace('\\r\\n', ''))\n",
         file});
    ASSERT_EQ(texts.exitCode, 0) << texts.err;
    std::istringstream lines(texts.out);
    TimeLine* copy = other->GetTimeLine();
    std::vector<BaseLine*> copyLines = {copy->GetSourceLine(), copy->GetPipGroup()->GetLine(0),
                                        copy->GetPipGroup()->GetLine(1)};
    int pictured = 0;
    for (BaseLine* line : copyLines) {
        for (BaseLineObject* object = line->GetFirst(); object; object = line->GetNext(object)) {
            std::string text;
            ASSERT_TRUE(std::getline(lines, text));
            Com::ComPtr<IUnknown> stored;
            *stored.Put() = other->GetTimeLineFrames()->TakeResult(object);
            if (text == "-") {
                EXPECT_FALSE(stored);
                continue;
            }
            ASSERT_TRUE(stored);
            ++pictured;
            DWORD length = 0;
            std::unique_ptr<BYTE[]> png(Base64ToBytes(text, length));
            std::unique_ptr<TBitmap> bitmap(REZOVUZI::PNGToBitmap(png.get(), static_cast<long>(length)));
            ASSERT_NE(bitmap, nullptr);
            Com::ComPtr<IUnknown> expected;
            ASSERT_TRUE(PX3::BitmapToVideoData(bitmap.get(), expected.Put(), false, false));
            Com::ComPtr<IQivUncompressedVideoFrame> a;
            Com::ComPtr<IQivUncompressedVideoFrame> b;
            ASSERT_TRUE(SUCCEEDED(stored->QueryInterface(__uuidof(IQivUncompressedVideoFrame), a.PutVoid())));
            ASSERT_TRUE(
                SUCCEEDED(expected->QueryInterface(__uuidof(IQivUncompressedVideoFrame), b.PutVoid())));
            LONG spaceA = 0, spaceB = 0, sizeA = 0, sizeB = 0, widthA = 0, widthB = 0;
            BYTE* bytesA = nullptr;
            BYTE* bytesB = nullptr;
            a->get_ColorSpace(&spaceA);
            b->get_ColorSpace(&spaceB);
            a->get_Width(&widthA);
            b->get_Width(&widthB);
            a->get_BufferSize(&sizeA);
            b->get_BufferSize(&sizeB);
            a->get_Buffer(&bytesA);
            b->get_Buffer(&bytesB);
            EXPECT_EQ(spaceA, spaceB);
            EXPECT_EQ(widthA, widthB);
            ASSERT_EQ(sizeA, sizeB);
            EXPECT_EQ(std::memcmp(bytesA, bytesB, static_cast<size_t>(sizeA)), 0) << pictured;
        }
    }
    EXPECT_EQ(pictured, 34 + 2 * 10);
    // The project's document, kept for its summary, holds none of the pictures' texts: a large
    // project keeps each picture once in the store, not again in the document.
    std::string kept;
    ASSERT_TRUE(reopened.GetProjectNode().GetNode(u"Thumbnails").IsValid());
    reopened.GetProjectNode().GetNode(u"Thumbnails").GetTextUtf8(kept);
    EXPECT_EQ(kept.find_first_not_of(" \r\n\t"), std::string::npos) << kept.size();
    // Nor does the store hold their pixels: it keeps each picture's text, decoded when asked
    // for, and a save of the opened project writes those texts again, the same file.
    for (BaseLine* line : copyLines) {
        for (BaseLineObject* object = line->GetFirst(); object; object = line->GetNext(object)) {
            Com::ComPtr<IUnknown> stored;
            *stored.Put() = other->GetTimeLineFrames()->TakeResult(object);
            EXPECT_EQ(other->GetTimeLineFrames()->TakeStored(object) != nullptr, stored.Get() != nullptr);
        }
    }
    const std::string again = Path("many-again.ctp");
    ASSERT_TRUE(reopened.SaveTo(other.get(), U(again)));
    EXPECT_EQ(Comparable(ReadAll(again)), Comparable(saved));
}

// A project of more pictured clips than the threads decode ahead of the frames made of them on
// opening: every clip gets its own picture back, the threads waiting for the frames and going on.
TEST_F(ManyPicturesTest, MorePicturesThanDecodedAheadAllComeBack)
{
    constexpr int kClips = 3000;
    TimeLineFrames* frames = editor->GetTimeLineFrames();
    SourceLine* line = Doc()->GetSourceLine();
    // The clips are no undo steps: the history would copy the growing timeline at each.
    Undo::auto_ignore ignore(editor->GetUndoManager());
    for (int i = 0; i < kClips; ++i) {
        BaseSourceLineObject* clip =
            Append(line, new SourceLineObject(ColorSource::Create(0x010203 * (i % 50)), true), 100);
        if (i % 7 != 3) {
            ASSERT_TRUE(frames->SetSource(clip, Noise(2 + i % 5, 3, 7000 + i, false).Get()));
        }
    }
    const std::string file = Path("thousands.ctp");
    KE::ProjectInfo project;
    project.SetPath(U(file));
    ASSERT_TRUE(project.Save(editor.get()));
    other = std::make_unique<TFrameEditor>(nullptr);
    KE::ProjectInfo reopened;
    reopened.SetPath(U(file));
    ASSERT_TRUE(reopened.Load(other.get(), false));
    SourceLine* copy = other->GetTimeLine()->GetSourceLine();
    ASSERT_EQ(copy->GetCount(), kClips);
    int i = 0;
    for (BaseLineObject* object = copy->GetFirst(); object; object = copy->GetNext(object), ++i) {
        Com::ComPtr<IUnknown> stored;
        *stored.Put() = other->GetTimeLineFrames()->TakeResult(object);
        ASSERT_EQ(stored.Get() != nullptr, i % 7 != 3) << i;
        if (!stored) {
            continue;
        }
        Com::ComPtr<IQivUncompressedVideoFrame> picture;
        ASSERT_TRUE(
            SUCCEEDED(stored->QueryInterface(__uuidof(IQivUncompressedVideoFrame), picture.PutVoid())));
        LONG width = 0;
        picture->get_Width(&width);
        ASSERT_EQ(width, 2 + i % 5) << i;
    }
}

// A save gives the same file whichever way it is written: opened from files that differ only in
// a character of a picture text that is not Base64 (which only the DOM writes as it was read),
// both saves clean the empty elements out of the disc-menu and media-library parts alike and
// differ only in that character.
TEST_F(ManyPicturesTest, SavesOfTextsOfEveryKindCleanTheCopiedPartsAlike)
{
    Build();
    if (HasFatalFailure()) {
        return;
    }
    const std::string file = Path("parts.ctp");
    KE::ProjectInfo project;
    project.SetPath(U(file));
    ASSERT_TRUE(project.Save(editor.get()));
    std::string text = ReadAll(file);
    const std::string menu = "<VideoMenu enable=\"1\"/>";
    const size_t at = text.find(menu);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, menu.size(),
                 "<VideoMenu enable=\"1\"><Page id=\"1\"><Empty/><Button/></Page><Empty/></VideoMenu>"
                 "<MediaLibrary><Folder path=\"a\"><Empty><Deeper/></Empty></Folder><Empty/></MediaLibrary>");
    const size_t picture = text.find("iVBORw0KGgo");
    ASSERT_NE(picture, std::string::npos);
    std::string odd = text;
    odd.insert(picture + 4, "&lt;");
    struct Saved
    {
        std::string name;
        std::string bytes;
    };
    std::vector<Saved> saved;
    for (const auto& [name, content] : {std::pair{"plain", text}, std::pair{"odd", odd}}) {
        const std::string opened = Path(std::string(name) + ".ctp");
        WriteAll(opened, content);
        other = std::make_unique<TFrameEditor>(nullptr);
        KE::ProjectInfo reopened;
        reopened.SetPath(U(opened));
        ASSERT_TRUE(reopened.Load(other.get(), false)) << name;
        const std::string again = Path(std::string(name) + "-again.ctp");
        ASSERT_TRUE(reopened.SaveTo(other.get(), U(again))) << name;
        saved.push_back({name, Comparable(ReadAll(again))});
    }
    EXPECT_NE(saved[0].bytes.find("<VideoMenu enable=\"1\"><Page id=\"1\"/></VideoMenu>"
                                  "<MediaLibrary><Folder path=\"a\"/></MediaLibrary></Project>"),
              std::string::npos);
    std::string withoutOdd = saved[1].bytes;
    const size_t mark = withoutOdd.find("&lt;");
    ASSERT_NE(mark, std::string::npos);
    withoutOdd.erase(mark, 4);
    EXPECT_EQ(withoutOdd, saved[0].bytes);
}

// A save writes the file only when both parts are in it: the old file stays otherwise.
TEST_F(ProjectFileTest, SaveThatCannotWriteEveryPartKeepsTheOldFile)
{
    Append(Doc()->GetSourceLine(), new SourceLineObject(ColorSource::Create(0x00ff00), true), 3000);
    const std::string file = Path("kept.ctp");
    KE::ProjectInfo project;
    project.SetPath(U(file));
    ASSERT_TRUE(project.Save(editor.get()));
    const std::string saved = ReadAll(file);

    Append(Doc()->GetSourceLine(), new SourceLineObject(ColorSource::Create(0x0000ff), true), 3000);
    // The disc-menu part is gone: the project part cannot be written.
    project.GetVideoMenu()->SetNode(XML::XMLNodeWrapper());
    ProgressLog progress;
    EXPECT_FALSE(project.Save(editor.get()));
    EXPECT_EQ(ReadAll(file), saved);
    EXPECT_TRUE(progress.save.empty() || progress.save.back() < 100.0);
    // Nothing beside it is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(scratch.Path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 1);

    // A folder that does not exist: nothing is written.
    EXPECT_FALSE(project.SaveTo(editor.get(), U(Path("missing/kept.ctp"))));
    // With the part back, the save replaces the file.
    project.GetVideoMenu()->Reset(false);
    ASSERT_TRUE(project.Save(editor.get()));
    EXPECT_NE(ReadAll(file), saved);
}

// The writer of a project killed right before the finished file takes the target's name (the
// platform's atomic-file seam): run by SaveKilledBeforeTheRenameLeavesTheOldFile.
TEST_F(ProjectFileTest, ChildSavesUntilKilled)
{
    const char* target = std::getenv("PROJECT_KILLED_TARGET");
    if (!target) {
        GTEST_SKIP() << "run by SaveKilledBeforeTheRenameLeavesTheOldFile";
    }
    Append(Doc()->GetSourceLine(), new SourceLineObject(ColorSource::Create(0x0000ff), true), 5000);
    KE::ProjectInfo project;
    project.SetPath(U(target));
    project.Save(editor.get());
    ADD_FAILURE() << "the save was not killed";
}

TEST_F(ProjectFileTest, SaveKilledBeforeTheRenameLeavesTheOldFile)
{
    Append(Doc()->GetSourceLine(), new SourceLineObject(ColorSource::Create(0x00ff00), true), 3000);
    const std::string file = Path("killed.ctp");
    KE::ProjectInfo project;
    project.SetPath(U(file));
    ASSERT_TRUE(project.Save(editor.get()));
    const std::string saved = ReadAll(file);
    const pid_t child =
        TestSupport::StartSelf("ProjectFileTest.ChildSavesUntilKilled",
                               {"PROJECT_KILLED_TARGET=" + file, "ORBELLE_KILL_BEFORE_RENAME=killed.ctp"});
    ASSERT_GT(child, 0);
    EXPECT_EQ(TestSupport::WaitChild(child, 120), -1) << "the child was not killed";
    // The old project is whole; the new one was written beside it and never took its name.
    EXPECT_EQ(ReadAll(file), saved);
    std::vector<std::string> beside;
    for (const auto& entry : fs::directory_iterator(scratch.Path())) {
        if (entry.path().filename() != "killed.ctp") {
            beside.push_back(ReadAll(entry.path().string()));
        }
    }
    ASSERT_EQ(beside.size(), 1u);
    EXPECT_NE(beside[0].find("<Project>"), std::string::npos);
    EXPECT_NE(beside[0], saved);
}

// Writes a project file of `count` copies of the element markup `one` in the timeline's main
// line, followed by `project` (the project element, or nothing), block by block.
void WriteRepeated(const std::string& path, const std::string& one, size_t count, const std::string& project)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TimeLine version=\"1\"><SourceGroup enabled=\"1\" "
           "volume=\"100\"><Lines><Line enabled=\"1\" locked=\"0\"><Objects>";
    std::string block;
    for (size_t i = 0; i < count; ++i) {
        block += one;
        if (block.size() > (1 << 20)) {
            out << block;
            block.clear();
        }
    }
    out << block << "</Objects></Line></Lines></SourceGroup>" << project << "</TimeLine>\r\n";
}

constexpr char kTooLarge[] =
    "The project file is larger than 1 GiB (1,073,741,824 bytes), the most a project may have.";
constexpr char kTooManyClips[] = "The project has more than 100,000 clips, the most a project may have.";
constexpr char kTooManyElements[] =
    "The project file has more than 5,000,000 elements, the most a project may have.";

// The files beyond the limits, made in the folder, with the refusal each must get.
std::vector<std::pair<std::string, std::string>> FilesBeyondTheLimits(const fs::path& folder)
{
    const std::string clips = (folder / "clips.ctp").string();
    const std::string elements = (folder / "elements.ctp").string();
    const std::string large = (folder / "large.ctp").string();
    if (!fs::exists(clips)) {
        // 90 MB: ten million clips of a single tag each.
        WriteRepeated(clips, "<Object/>", 10000000, "");
        // Five million and one elements, none of them a clip, in 45 MB.
        WriteRepeated(elements, "<Marker/>", 5000001, "");
        // One byte beyond the limit, a sparse file: it is never read.
        WriteAll(large, "<TimeLine/>");
        fs::resize_file(large, (uintmax_t{1} << 30) + 1);
    }
    return {{clips, kTooManyClips}, {elements, kTooManyElements}, {large, kTooLarge}};
}

TEST_F(ProjectFileTest, ChildRefusesProjectsBeyondTheLimits)
{
    const char* folder = std::getenv("ORBELLE_PROJECT_LIMITS");
    if (!folder) {
        GTEST_SKIP() << "run by ProjectsBeyondTheLimitsAreRefusedAtOnce";
    }
    // A runaway fails here rather than taking the machine's memory.
    ASSERT_TRUE(TestSupport::LimitAddressSpace(size_t{6} << 30));
    for (const auto& [file, reason] : FilesBeyondTheLimits(folder)) {
        for (bool infoOnly : {false, true}) {
            KE::ProjectInfo project;
            project.SetPath(U(file));
            const double start = TestSupport::ProcessCpuSeconds();
            EXPECT_FALSE(project.LoadFrom(editor.get(), U(file), infoOnly)) << file;
            EXPECT_LT(TestSupport::ProcessCpuSeconds() - start, 1.0) << file << " info only " << infoOnly;
            EXPECT_EQ(project.GetLoadError().ToUtf8(), reason) << file << " info only " << infoOnly;
            EXPECT_EQ(Doc()->GetSourceLine()->GetCount(), 0) << file;
        }
    }
    EXPECT_LT(TestSupport::PeakResidentBytes(), size_t{256} << 20);
}

TEST_F(ProjectFileTest, ProjectsBeyondTheLimitsAreRefusedAtOnce)
{
    // Ten million clips in 90 MB, five million and one other elements, a file of 1 GiB and one
    // byte: the child refuses each, for opening and for the summary, within a second of
    // processor time and 256 MB all together, with the limit named.
    FilesBeyondTheLimits(scratch.Path());
    const pid_t child = TestSupport::StartSelf("ProjectFileTest.ChildRefusesProjectsBeyondTheLimits",
                                               {"ORBELLE_PROJECT_LIMITS=" + scratch.Path().string()});
    ASSERT_GT(child, 0);
    EXPECT_EQ(TestSupport::WaitChild(child, 600), 0);

    // At the limits a project opens: 100,000 clips (the first one whole, the others empty tags
    // the reader stops at), and markup that only looks like clips (in a comment, a CDATA
    // section, an attribute value) counts for nothing.
    const std::string file = Path("most.ctp");
    WriteRepeated(file, "<Object/>", 99999,
                  "<!-- <Object/> --><Project><![CDATA[<Object/>]]><Info guid=\"/>\"/></Project>");
    std::string text = ReadAll(file);
    text.insert(text.find("<Object/>"),
                "<Object begin=\"0\" end=\"1000\" caption='&lt;Object/&gt; />'><Source "
                "sourcetype=\"color\" color=\"0\"/></Object>");
    WriteAll(file, text);
    KE::ProjectInfo project;
    project.SetPath(U(file));
    ASSERT_TRUE(project.Load(editor.get(), false)) << project.GetLoadError().ToUtf8();
    EXPECT_TRUE(project.GetLoadError().IsEmpty());
    EXPECT_EQ(Doc()->GetSourceLine()->GetCount(), 1);
    EXPECT_EQ(project.GetGuidText().ToUtf8(), "/>");
    // One clip more is refused.
    text.insert(text.find("<Object/>"), "<Object/>");
    WriteAll(file, text);
    EXPECT_FALSE(project.Load(editor.get(), false));
    EXPECT_EQ(project.GetLoadError().ToUtf8(), kTooManyClips);
}

TEST_F(ProjectFileTest, ChildReadsTheSummaryOfALargeProject)
{
    const char* file = std::getenv("ORBELLE_PROJECT_SUMMARY");
    if (!file) {
        GTEST_SKIP() << "run by SummaryReadTakesOnlyTheProjectPart";
    }
    ASSERT_TRUE(TestSupport::LimitAddressSpace(size_t{6} << 30));
    KE::ProjectInfo project;
    project.SetPath(U(file));
    const double start = TestSupport::ProcessCpuSeconds();
    EXPECT_TRUE(project.LoadFrom(editor.get(), U(file), true));
    EXPECT_LT(TestSupport::ProcessCpuSeconds() - start, 1.0);
    EXPECT_LT(TestSupport::PeakResidentBytes(), size_t{256} << 20);
    EXPECT_EQ(project.GetGuidText().ToUtf8(), "{6F1D3B52-0F7E-4E0B-9E4A-3D1B2F7A9C11}");
    EXPECT_EQ(project.GetDurationText().ToUtf8(), "00:01:40");
    EXPECT_EQ(project.GetDateText().ToUtf8(), "02/01/2024 12:00:00");
    // The parts after the summary come with it; the timeline was not touched.
    EXPECT_EQ(project.GetMediaLibrary().GetNodesCount(), 2);
    EXPECT_EQ(Doc()->GetSourceLine()->GetCount(), 0);
}

TEST_F(ProjectFileTest, SummaryReadTakesOnlyTheProjectPart)
{
    // A project of 99,000 clips with their pictures, 90 MB: the summary of the recent list is
    // read within a second of processor time and 256 MB, without the timeline and the pictures.
    const std::string clip =
        "<Object begin=\"0\" end=\"1000\" caption=\"\" speed=\"1\" loop=\"0\" loopbegin=\"0\" mute=\"0\">"
        "<AudioEnvelope type=\"0\" enabled=\"0\"/><Stabilization enabled=\"0\" level=\"0.5\" zoom=\"1.05\" "
        "fixaspectborder=\"0\" sourcebackground=\"0\" dualmode=\"0\"/><Source sourcetype=\"color\" "
        "color=\"0\"/><VideoCompose id=\"1\" htiles=\"1\" vtiles=\"1\" randomnumber=\"9547\"/>"
        "<AudioCompose id=\"2\"/></Object>";
    std::string thumbnails = "<Thumbnails><Group id=\"0\"><Line id=\"0\">";
    const std::string picture = "<Thumbnail type=\"1\" time=\"0\" width=\"16\" height=\"9\">" +
                                std::string(500, 'A') + "</Thumbnail>";
    for (int i = 0; i < 99000; ++i) {
        thumbnails += picture;
    }
    thumbnails += "</Line></Group></Thumbnails>";
    const std::string file = Path("large.ctp");
    WriteRepeated(file, clip, 99000,
                  "<Project>" + thumbnails +
                      "<Info guid=\"{6F1D3B52-0F7E-4E0B-9E4A-3D1B2F7A9C11}\" duration=\"100000\" "
                      "date=\"45293.5\"/><VideoMenu enable=\"1\"/><MediaLibrary><Item/><Item/></MediaLibrary>"
                      "</Project>");
    ASSERT_GT(fs::file_size(file), 90000000u);
    const pid_t child = TestSupport::StartSelf("ProjectFileTest.ChildReadsTheSummaryOfALargeProject",
                                               {"ORBELLE_PROJECT_SUMMARY=" + file});
    ASSERT_GT(child, 0);
    EXPECT_EQ(TestSupport::WaitChild(child, 600), 0);
}

TEST_F(ProjectFileTest, AutosaveFilesMoveWithThePathAndCarryADigestOfIt)
{
    // In the user's state folder, not the cache a cleaning tool may empty.
    const UnicodeString temp =
        UnicodeString(std::string(std::getenv("HOME")) + "/.local/state/orbelle/cutlane_tests/");
    KE::ProjectInfo project;
    EXPECT_EQ(project.GetAutosavePath(), temp + u"Untitled.autosave");
    project.SetPath(u"/films/x/a.ctp");
    const UnicodeString first = project.GetAutosavePath();
    EXPECT_TRUE(first.ToUtf8().rfind(temp.ToUtf8() + "a-", 0) == 0) << first;
    EXPECT_EQ(first.ToUtf8().substr(first.Length() - 9), ".autosave");
    WriteAll(first.ToUtf8(), "backup");

    // Another name: the autosave file follows.
    project.SetPath(u"/films/y/b.ctp");
    const UnicodeString second = project.GetAutosavePath();
    EXPECT_FALSE(fs::exists(first.ToUtf8()));
    EXPECT_EQ(ReadAll(second.ToUtf8()), "backup");
    // The same path again (also in other letter case) leaves it where it is.
    project.SetPath(u"/Films/Y/B.ctp");
    EXPECT_EQ(project.GetAutosavePath().ToUtf8(),
              temp.ToUtf8() + "B" + second.ToUtf8().substr(temp.Length() + 1));
    // The same file name in another folder is another project with an autosave file of its own.
    KE::ProjectInfo namesake;
    namesake.SetPath(u"/films/z/b.ctp");
    EXPECT_NE(KE::ProjectManager::FoldPath(namesake.GetAutosavePath()), KE::ProjectManager::FoldPath(second));
    EXPECT_EQ(KE::ProjectInfo::AutosavePathFor(temp, u"/films/z/b.ctp"), namesake.GetAutosavePath());
    EXPECT_EQ(namesake.GetName(), u"b");
    EXPECT_FALSE(namesake.IsUntitled());
}

TEST_F(ProjectFileTest, CurrentProjectHeadsTheRecentListOncePerPath)
{
    KE::ProjectManager* manager = KE::GetProjectManager();
    ProgressLog events;
    auto listed = [&] {
        std::vector<std::string> paths;
        for (int i = 0; i < manager->GetCount(); ++i) {
            paths.push_back(manager->GetProject(i)->GetPath().ToUtf8());
        }
        return paths;
    };
    auto make = [&](const char16_t* path) {
        std::unique_ptr<KE::ProjectInfo> project = manager->CreateProject();
        project->SetPath(path);
        return project.release();
    };
    for (const char16_t* path : {u"/p/1.ctp", u"/p/2.ctp", u"c:/A/film.CTP", u"/p/4.ctp"}) {
        manager->SetCurrentProject(make(path));
    }
    EXPECT_EQ(events.changes, 4);
    // Saved again in other letter case: the entry goes, the new one heads the list.
    KE::ProjectInfo* film = make(u"C:/a/Film.ctp");
    manager->SetCurrentProject(film);
    EXPECT_EQ(listed(), (std::vector<std::string>{"C:/a/Film.ctp", "/p/4.ctp", "/p/2.ctp", "/p/1.ctp"}));
    EXPECT_EQ(manager->FindProject(u"c:/a/FILM.ctp"), film);
    // Current again: nothing changes, no event.
    manager->SetCurrentProject(film);
    EXPECT_EQ(events.changes, 5);
    // Five listed: the sixth drops the oldest.
    manager->SetCurrentProject(make(u"/p/5.ctp"));
    manager->SetCurrentProject(make(u"/p/6.ctp"));
    EXPECT_EQ(listed(),
              (std::vector<std::string>{"/p/6.ctp", "/p/5.ctp", "C:/a/Film.ctp", "/p/4.ctp", "/p/2.ctp"}));
    // A listed project made current moves to the front.
    manager->SetCurrentProject(manager->GetProject(3));
    EXPECT_EQ(listed().front(), "/p/4.ctp");
    EXPECT_EQ(manager->GetCount(), 5);
    manager->SetCurrentProject(nullptr);
    EXPECT_EQ(manager->GetCurrentProject(), nullptr);
    EXPECT_EQ(manager->GetCount(), 5);
    EXPECT_EQ(manager->GetProject(5), nullptr);
}

TEST_F(ProjectFileTest, RecentListComesFromTheRegistryAndGoesBackWithTheFilesCleaned)
{
    Append(Doc()->GetSourceLine(), new SourceLineObject(ColorSource::Create(0x00ff00), true), 61500);
    const std::string file = Path("listed.ctp");
    KE::ProjectInfo saved;
    saved.SetPath(U(file));
    ASSERT_TRUE(saved.Save(editor.get()));
    const std::string gone = Path("gone.ctp");
    {
        QivRegistry key(HKEY_CURRENT_USER, KE::ProjectManager::RecentListKey());
        key.WriteString(u"Project_0", U(file));
        key.WriteString(u"Project_2", U(gone));
    }
    EXPECT_EQ(KE::ProjectManager::RecentListKey(), u"Software\\Orbelle\\Cutlane\\Project");
    KE::ProjectManager* manager = KE::GetProjectManager();
    ProgressLog events;
    manager->LoadRecentList(editor.get());
    ASSERT_EQ(manager->GetCount(), 2);
    EXPECT_EQ(manager->GetCurrentProject(), manager->GetProject(0));
    EXPECT_GE(events.changes, 2);
    // The timeline is not touched by the summaries.
    EXPECT_EQ(Doc()->GetSourceLine()->GetCount(), 1);
    KE::ProjectInfo* listed = manager->GetProject(0);
    EXPECT_EQ(listed->GetGuidText(), saved.GetGuidText());
    EXPECT_EQ(listed->GetDurationText(), u"00:01:01");
    EXPECT_EQ(listed->GetDateText(), saved.GetDateText());
    KE::ProjectInfo* missing = manager->GetProject(1);
    EXPECT_EQ(missing->GetPath().ToUtf8(), gone);
    EXPECT_EQ(missing->GetDurationText(), u"Unknown");
    EXPECT_EQ(missing->GetDateText(), u"Unknown");
    EXPECT_EQ(missing->GetPicture(), nullptr);
    EXPECT_EQ(missing->GetGuidText().Length(), 38);
    EXPECT_NE(missing->GetGuidText(), listed->GetGuidText());

    // Back to the registry in list order; the autosave files and the temporary file go.
    WriteAll(missing->GetAutosavePath().ToUtf8(), "autosave");
    WriteAll(manager->GetTemporaryFilePath().ToUtf8(), "temporary");
    EXPECT_EQ(manager->GetTemporaryFilePath(),
              UnicodeString(std::string(std::getenv("HOME")) +
                            "/.local/state/orbelle/cutlane_tests/Clear_Project_bak.autosave"));
    manager->SaveRecentList();
    EXPECT_FALSE(fs::exists(missing->GetAutosavePath().ToUtf8()));
    EXPECT_FALSE(fs::exists(manager->GetTemporaryFilePath().ToUtf8()));
    QivRegistry key(HKEY_CURRENT_USER, KE::ProjectManager::RecentListKey());
    EXPECT_EQ(key.ReadString(u"Project_0", u"").ToUtf8(), file);
    EXPECT_EQ(key.ReadString(u"Project_1", u"").ToUtf8(), gone);
    EXPECT_FALSE(key.ValueExists(u"Project_2"));
}

} // namespace
