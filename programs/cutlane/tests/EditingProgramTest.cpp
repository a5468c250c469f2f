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

#include <algorithm>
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

// A trim stops the preview while its dialog is open; the preview comes back at the editor's
// cursor, which the trim leaves where it was: the time under the preview reads as before the trim,
// not 00:00:00.000 as at the start. The time is read as the pixels of its text, the one place the
// program shows it; the trim itself is read back from the saved project.
TEST_P(EditingProgramTest, AfterATrimThePreviewShowsTheCursorsTime)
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
    const CutlaneProgram::Geometry main = cutlane.SettledClientArea(cutlane.Window());
    const std::string name = TestSupport::DesktopName(GetParam());

    // The preview's time (left of " / " and its length) stands 353 pixels into the window and 327
    // down, dark on the light panel.
    const auto timeText = [&] { return cutlane.Pixels(main.x + 351, main.y + 324, 66, 16); };
    const auto written = [](const std::vector<uint32_t>& p) {
        return std::count_if(p.begin(), p.end(), [](uint32_t c) { return (c & 0xFF) < 0x60; }) > 20;
    };
    // A text that has stayed the same for half a second; empty when it kept changing.
    const auto steadyText = [&] {
        std::vector<uint32_t> last = timeText();
        auto since = std::chrono::steady_clock::now();
        const bool steady = TestSupport::WaitFor(
            [&] {
                const std::vector<uint32_t> now = timeText();
                if (now != last) {
                    last = now;
                    since = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - since > 500ms;
            },
            30s);
        return steady ? last : std::vector<uint32_t>();
    };
    std::vector<uint32_t> atStart;
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            atStart = steadyText();
            return written(atStart);
        },
        60s))
        << "the preview shows no time";

    // A click on the ruler puts the cursor near 2 s; the preview follows it.
    std::vector<uint32_t> atCursor;
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            cutlane.ClickAt(main.x + 459, main.y + 397);
            return TestSupport::WaitFor(
                [&] {
                    atCursor = steadyText();
                    return written(atCursor) && atCursor != atStart;
                },
                10s);
        },
        60s))
        << "the preview did not follow the cursor";

    // The clip, chosen (it takes the highlight colour; the cursor stays), then Edit > Trim, below
    // Undo, Redo and Split.
    std::string dialog;
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            cutlane.ClickAt(main.x + 459, main.y + 437);
            const std::vector<uint32_t> chosen = cutlane.Pixels(main.x + 440, main.y + 445, 20, 1);
            if (std::find(chosen.begin(), chosen.end(), 0x0078D7u) == chosen.end()) {
                return false;
            }
            cutlane.ClickAt(main.x + 52, main.y + 7);
            cutlane.ClickAt(main.x + 79, main.y + 94);
            dialog = cutlane.WaitForWindow("Multi Trim", 10s);
            return !dialog.empty();
        },
        120s))
        << "Edit > Trim did not open its dialog";
    const CutlaneProgram::Geometry trim = cutlane.SettledClientArea(dialog);
    // The dialog is ready once its one scene shows in the list: its thumbnail, in the colours of
    // the picture, on the grey list.
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            const std::vector<uint32_t> thumb = cutlane.Pixels(trim.x + 540, trim.y + 15, 56, 44);
            return std::any_of(thumb.begin(), thumb.end(), [](uint32_t c) {
                const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
                return std::max({r, g, b}) - std::min({r, g, b}) > 0xC0;
            });
        },
        60s))
        << "the dialog did not show the clip's scene";
    // The range bar below the picture: the row holding the longest run of red.
    int barY = -1, left = -1, right = -1;
    for (int y = 380; y < 440; ++y) {
        const std::vector<uint32_t> row = cutlane.Pixels(trim.x, trim.y + y, 530, 1);
        const auto first = std::find(row.begin(), row.end(), 0xFF0000u);
        const auto last = std::find(row.rbegin(), row.rend(), 0xFF0000u);
        if (first != row.end() && last.base() - first > right - left && last.base() - first > 300) {
            barY = y;
            left = int(first - row.begin());
            right = int(last.base() - row.begin());
        }
    }
    ASSERT_GE(barY, 0) << "no range bar in the dialog";
    // Mark in (F3) at an eighth of the bar, Mark out (F4) at seven eighths: the scene, now about
    // 0.5 s to 3.5 s, starts well right of where the red began.
    const auto redFrom = [&] {
        const std::vector<uint32_t> row = cutlane.Pixels(trim.x, trim.y + barY, 530, 1);
        return int(std::find(row.begin(), row.end(), 0xFF0000u) - row.begin());
    };
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            cutlane.ClickAt(trim.x + left + (right - left) / 8, trim.y + barY);
            cutlane.Keys({"F3"}, dialog);
            cutlane.ClickAt(trim.x + left + (right - left) * 7 / 8, trim.y + barY);
            cutlane.Keys({"F4"}, dialog);
            return TestSupport::WaitFor([&] { return redFrom() > left + (right - left) / 16; }, 10s);
        },
        60s))
        << "the scene was not marked";
    EXPECT_TRUE(cutlane.Screenshot("cutlane-trim-" + name + "-marked.png"));
    cutlane.Keys({"Return"}, dialog);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return cutlane.Windows("Multi Trim").empty(); }, 60s))
        << "the dialog did not close";

    const std::vector<std::pair<long, long>> trimmed = Saved(project);
    ASSERT_EQ(trimmed.size(), 1u);
    EXPECT_EQ(trimmed[0].first, 0);
    EXPECT_LT(trimmed[0].second, 4000) << "the trim kept the whole clip";
    EXPECT_GT(trimmed[0].second, 2500) << "the trim cut away the cursor's place";
    const bool back = TestSupport::WaitFor([&] { return steadyText() == atCursor; }, 60s);
    EXPECT_TRUE(cutlane.Screenshot("cutlane-trim-" + name + ".png"));
    EXPECT_TRUE(back) << (timeText() == atStart ? "the preview shows the start, not the cursor's time"
                                                : "the preview does not show the cursor's time");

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
