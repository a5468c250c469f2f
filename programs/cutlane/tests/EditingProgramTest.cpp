// The real Cutlane editing a project as a user does, on each desktop: a project opened from the
// command line is named in the caption; F8 at three places of the ruler cuts a 25 fps clip between
// its frames; Undo and Redo of the Edit menu take a cut back and make it again; "New Project" and
// Ctrl+Z bring nothing of the closed project back, and the new project saved is named; a project
// whose clip is gone says the clip is not found, naming it. What the program did is read back from
// the project files it saved, its caption and the text of its message box.

#include "programs/cutlane/tests/CutlaneProgram.h"

#include "platform/testing/MediaFixture.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kTitle = "Cutlane 7.0";

// A project of one clip, as the program writes it: the clip's first length milliseconds on the
// first line.
void WriteProject(const std::string& project, const std::string& clip, int length)
{
    const std::string end = std::to_string(length);
    std::ofstream(project)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<TimeLine version=\"1\" timebinding=\"1\" resizetype=\"1\"><SourceGroup "
           "enabled=\"1\" volume=\"100\"><Lines><Line enabled=\"1\" locked=\"0\"><Objects>"
           "<Object begin=\"0\" end=\""
        << end
        << "\" caption=\"\" speed=\"1\" loop=\"0\" loopbegin=\"0\" mute=\"0\">"
           "<Source sourcetype=\"video\" filename=\""
        << clip << "\" sourcebegin=\"0\" sourceend=\"" << end
        << "\" audiotrack=\"0\" videotrack=\"0\" subpicturetrack=\"-1\" cropscale=\"0\" "
           "correctaspectx=\"-1\" correctaspecty=\"-1\"/></Object></Objects></Line></Lines>"
           "</SourceGroup></TimeLine>\n";
}

std::string Query(const std::string& project, const std::string& xpath)
{
    std::string out = TestSupport::RunTool({"xmllint", "--xpath", xpath, project}).out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) {
        out.pop_back();
    }
    return out;
}

// The begin and end of each clip of the first line, in milliseconds.
std::vector<std::pair<long, long>> Clips(const std::string& project)
{
    std::vector<std::pair<long, long>> clips;
    const std::string objects = "/TimeLine/SourceGroup/Lines/Line[1]/Objects/Object";
    const int count = std::atoi(Query(project, "count(" + objects + ")").c_str());
    for (int i = 1; i <= count; ++i) {
        const std::string object = objects + "[" + std::to_string(i) + "]";
        clips.emplace_back(std::atol(Query(project, "string(" + object + "/@begin)").c_str()),
                           std::atol(Query(project, "string(" + object + "/@end)").c_str()));
    }
    return clips;
}

class EditingProgramTest : public ::testing::TestWithParam<TestSupport::Desktop>
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "xclip", "xmllint", "ffmpeg", "import"}) {
            ORBELLE_REQUIRE_TOOL(tool);
        }
        ASSERT_TRUE(cutlane.Ready()) << cutlane.Error();
    }

    // The clips of the opened project as Ctrl+S saves it now; none when it was not saved.
    std::vector<std::pair<long, long>> Saved(const std::string& project)
    {
        fs::remove(project);
        cutlane.Keys({"ctrl+s"});
        return TestSupport::WaitFor([&] { return fs::exists(project); }, 30s)
                   ? Clips(project)
                   : std::vector<std::pair<long, long>>();
    }

    // Does step, then saves, until the saved project holds clips clips: a click that reaches the
    // program while it still loads its preview does not move the cursor. The clips then.
    std::vector<std::pair<long, long>> Until(const std::string& project, size_t clips,
                                             const std::function<void()>& step)
    {
        std::vector<std::pair<long, long>> saved;
        TestSupport::WaitFor(
            [&] {
                step();
                saved = Saved(project);
                return saved.size() == clips;
            },
            120s);
        return saved;
    }

    bool CaptionIs(const std::string& caption)
    {
        return TestSupport::WaitFor([&] { return cutlane.WindowName(cutlane.Window()) == caption; }, 60s);
    }

    CutlaneProgram cutlane{GetParam()};
};

TEST_P(EditingProgramTest, CutsOnFramesUndoesFromTheEditMenuAndStartsANewProjectWithoutHistory)
{
    const std::string clip = TestSupport::CachedMedia(
        {"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=4", "-f", "lavfi", "-i", "sine=f=440:d=4", "-c:v",
         "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"},
        "editing-program.mp4");
    ASSERT_FALSE(clip.empty());
    const std::string harbour = cutlane.Files() + "/harbour.mp4";
    fs::copy_file(clip, harbour);
    const std::string project = cutlane.Files() + "/trip.ctp";
    WriteProject(project, harbour, 4000);
    ASSERT_TRUE(cutlane.Start({project})) << cutlane.Error();
    EXPECT_TRUE(CaptionIs(std::string("trip - ") + kTitle)) << cutlane.WindowName(cutlane.Window());
    const CutlaneProgram::Geometry main = cutlane.SettledClientArea(cutlane.Window());

    // A click on the ruler (along the top of the timeline, 397 pixels down the window; the clip
    // fills about 900 pixels) puts the cursor at a time that is seldom a frame's; F8 cuts there.
    std::vector<std::pair<long, long>> cut;
    size_t parts = 1;
    for (int x : {300, 459, 700}) {
        cut = Until(project, ++parts, [&] {
            cutlane.ClickAt(main.x + x, main.y + 397);
            cutlane.Keys({"F8"});
        });
    }
    EXPECT_TRUE(cutlane.Screenshot("cutlane-editing-" + std::string(TestSupport::DesktopName(GetParam())) +
                                   "-cut.png"));
    ASSERT_EQ(cut.size(), 4u) << "F8 did not cut the clip three times";
    EXPECT_EQ(cut.front().first, 0);
    EXPECT_EQ(cut.back().second, 4000);
    for (size_t i = 0; i < cut.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cut[i].first % 40, 0) << "a part begins between two frames: " << cut[i].first << " ms";
        EXPECT_GT(cut[i].second, cut[i].first);
        if (i > 0) {
            EXPECT_EQ(cut[i].first, cut[i - 1].second) << "the parts meet";
        }
    }

    // Edit > Undo (the menu's first item) takes the last cut back, Edit > Redo makes it again.
    cutlane.Keys({"alt+e", "Return"});
    EXPECT_EQ(Until(project, 3, [] {}).size(), 3u) << "Edit > Undo did not undo the last cut";
    cutlane.Keys({"alt+e", "Down", "Return"});
    EXPECT_EQ(Until(project, 4, [] {}), cut) << "Edit > Redo did not make the cut again";

    // "New Project", then Ctrl+Z: nothing of the closed project comes back. Saved under a new
    // name, the project is empty and the caption names it.
    cutlane.Keys({"ctrl+n"});
    EXPECT_TRUE(CaptionIs(kTitle)) << cutlane.WindowName(cutlane.Window());
    cutlane.Keys({"ctrl+z", "ctrl+z"});
    cutlane.Keys({"shift+ctrl+s"});
    const std::string dialog = cutlane.WaitForWindow("^Save Project$");
    ASSERT_FALSE(dialog.empty()) << "no save dialog";
    // The dialog opens in the program's working folder: the name alone is typed.
    ASSERT_TRUE(cutlane.TypeInto(dialog, "blank")) << "the name never stood in the dialog";
    cutlane.Xdotool({"key", "Return"});
    const std::string blank = cutlane.Files() + "/blank.ctp";
    ASSERT_TRUE(TestSupport::WaitFor([&] { return fs::exists(blank); }, 60s))
        << "the new project was not saved";
    EXPECT_TRUE(Clips(blank).empty()) << "Ctrl+Z brought the closed project back";
    EXPECT_TRUE(CaptionIs(std::string("blank - ") + kTitle)) << cutlane.WindowName(cutlane.Window());

    cutlane.CloseWindow(cutlane.Window());
    EXPECT_EQ(cutlane.WaitExit(), 0);
}

TEST_P(EditingProgramTest, AProjectWhoseClipIsGoneSaysTheClipIsNotFound)
{
    const std::string gone = cutlane.Files() + "/gone away.mp4";
    const std::string project = cutlane.Files() + "/old.ctp";
    WriteProject(project, gone, 2000);
    ASSERT_TRUE(cutlane.Start({project})) << cutlane.Error();
    const std::string box = cutlane.WaitForWindow("^Error$");
    ASSERT_FALSE(box.empty()) << "no message";
    // The project itself opens; the message is about its clip.
    EXPECT_TRUE(CaptionIs(std::string("old - ") + kTitle)) << cutlane.WindowName(cutlane.Window());
    const CutlaneProgram::Geometry area = cutlane.SettledClientArea(box);
    // The message's first line stands right of the icon, 64 pixels into the box and 30 down.
    const std::string text = cutlane.SelectedTextAt(area.x + 120, area.y + 30);
    EXPECT_TRUE(cutlane.Screenshot("cutlane-missing-clip-" +
                                   std::string(TestSupport::DesktopName(GetParam())) + ".png"));
    EXPECT_NE(text.find(gone), std::string::npos) << text;
    EXPECT_NE(text.find("File does not exist."), std::string::npos) << text;
    EXPECT_EQ(text.find("damaged"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(, EditingProgramTest, ::testing::ValuesIn(TestSupport::AllDesktops()),
                         TestSupport::DesktopTestName);

} // namespace
