// The real Cutlane under openbox, driven with xdotool: the transitions panel counts the transitions
// of each category and of all; a chosen transition and a chosen scene are marked; the multi-trim
// bar shows where the scenes of a clip with known cuts begin and end; both clip names stay on the
// timeline once a transition joins the clips.

#include "programs/cutlane/tests/CutlaneProgram.h"

#include "platform/testing/MediaFixture.h"
#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The highlight colour of the desktop's scheme (COLOR_HIGHLIGHT) that marks a chosen item.
constexpr uint32_t kHighlight = 0x0078D7;
constexpr uint32_t kRed = 0xFF0000;

int Red(uint32_t p)
{
    return int(p >> 16 & 0xFF);
}
int Green(uint32_t p)
{
    return int(p >> 8 & 0xFF);
}
int Blue(uint32_t p)
{
    return int(p & 0xFF);
}
bool Dark(uint32_t p)
{
    return Red(p) < 80 && Green(p) < 80 && Blue(p) < 80;
}
bool White(uint32_t p)
{
    return Red(p) > 200 && Green(p) > 200 && Blue(p) > 200;
}

class TransitionsPanelProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORBELLE_REQUIRE_TOOL("Xvfb");
        ORBELLE_REQUIRE_TOOL("xdotool");
        ORBELLE_REQUIRE_TOOL("openbox");
        ORBELLE_REQUIRE_TOOL("ffmpeg");
        ORBELLE_REQUIRE_TOOL("import");
        ASSERT_TRUE(cutlane.Ready()) << cutlane.Error();
        // Red, the test pattern, colour bars and blue, 1.5 s each: cuts at 1.5, 3 and 4.5 s.
        std::vector<std::string> args;
        for (const char* source : {"color=c=red:", "testsrc=", "smptebars=", "color=c=blue:"}) {
            args.insert(args.end(), {"-f", "lavfi", "-i", std::string(source) + "s=320x240:r=25:d=1.5"});
        }
        args.insert(args.end(), {"-f", "lavfi", "-i", "sine=f=440:d=6", "-filter_complex",
                                 "[0][1][2][3]concat=n=4:v=1:a=0,format=yuv420p[v]", "-map", "[v]", "-map",
                                 "4", "-c:v", "libx264", "-c:a", "aac", "-shortest"});
        std::string error;
        ASSERT_TRUE(TestSupport::MakeMedia(args, scenes, &error)) << error;
        ASSERT_TRUE(TestSupport::MakeMedia({"-f", "lavfi", "-i", "testsrc=s=320x240:r=25:d=4", "-f", "lavfi",
                                            "-i", "sine=f=660:d=4", "-c:v", "libx264", "-pix_fmt", "yuv420p",
                                            "-c:a", "aac", "-shortest"},
                                           second, &error))
            << error;
        ASSERT_TRUE(cutlane.Start({scenes, second})) << cutlane.Error();
        main = cutlane.SettledClientArea(cutlane.Window());
        ASSERT_GT(main.width, 900);
        // Both clips reached the timeline.
        ASSERT_TRUE(
            TestSupport::WaitFor([&] { return WhiteIn(main, 500, 423, 490, 11); }, std::chrono::seconds(60)));
    }

    // A click at a point of the window whose client area is at `in`.
    void Click(const CutlaneProgram::Geometry& in, int x, int y, int button = 1)
    {
        cutlane.ClickAt(in.x + x, in.y + y, button);
    }
    std::vector<uint32_t> Pixels(const CutlaneProgram::Geometry& in, int x, int y, int w, int h)
    {
        return cutlane.Pixels(in.x + x, in.y + y, w, h);
    }
    bool Has(const CutlaneProgram::Geometry& in, int x, int y, int w, int h, uint32_t colour)
    {
        const std::vector<uint32_t> p = Pixels(in, x, y, w, h);
        return std::find(p.begin(), p.end(), colour) != p.end();
    }
    bool WhiteIn(const CutlaneProgram::Geometry& in, int x, int y, int w, int h)
    {
        const std::vector<uint32_t> p = Pixels(in, x, y, w, h);
        return std::count_if(p.begin(), p.end(), White) > 5;
    }

    CutlaneProgram cutlane{TestSupport::Desktop::Openbox};
    std::string scenes = cutlane.Files() + "/scenes.mp4";
    std::string second = cutlane.Files() + "/second.mp4";
    CutlaneProgram::Geometry main;
};

TEST_F(TransitionsPanelProgramTest, CountsAChosenTransitionAndKeepsBothClipNames)
{
    Click(main, 294, 38); // Transitions
    // The count column of the category "Fade" (the second row) shows its number.
    EXPECT_TRUE(TestSupport::WaitFor(
        [&] {
            const std::vector<uint32_t> p = Pixels(main, 80, 90, 36, 14);
            return std::count_if(p.begin(), p.end(), Dark) > 5;
        },
        std::chrono::seconds(30)))
        << "no number beside the first category";

    // The second transition of the grid, chosen with a click, is framed in the highlight colour.
    Click(main, 184, 167);
    cutlane.Xdotool({"mousemove", "--sync", std::to_string(main.x + 600), std::to_string(main.y + 600)});
    EXPECT_TRUE(TestSupport::WaitFor([&] { return Has(main, 126, 167, 18, 1, kHighlight); },
                                     std::chrono::seconds(30)))
        << "the chosen transition is not marked";
    EXPECT_TRUE(cutlane.Screenshot("cutlane-transitions-panel.png"));

    // "Apply Transition to All" from the grid's context menu puts it between the two clips.
    Click(main, 184, 167, 3);
    // The menu opens at the pointer, light over the grey grid; its second item is 32 pixels down.
    ASSERT_TRUE(
        TestSupport::WaitFor([&] { return WhiteIn(main, 250, 170, 20, 8); }, std::chrono::seconds(30)))
        << "no context menu";
    Click(main, 184 + 92, 167 + 32);
    // The transition: a dark band across the clip row; right of it the second clip's name.
    int bandEnd = -1;
    EXPECT_TRUE(TestSupport::WaitFor(
        [&] {
            const std::vector<uint32_t> row = Pixels(main, 0, 449, main.width, 1);
            bandEnd = -1;
            int run = 0;
            for (int x = 0; x < static_cast<int>(row.size()); ++x) {
                const uint32_t p = row[size_t(x)];
                run = Blue(p) > 60 && Red(p) < 40 && Green(p) < 90 ? run + 1 : 0;
                if (run > 20) {
                    bandEnd = x;
                }
            }
            return bandEnd > 0;
        },
        std::chrono::seconds(30)))
        << "no transition between the clips";
    cutlane.Xdotool({"mousemove", "--sync", std::to_string(main.x + 600), std::to_string(main.y + 620)});
    EXPECT_TRUE(TestSupport::WaitFor([&] { return WhiteIn(main, bandEnd + 1, 423, 80, 11); },
                                     std::chrono::seconds(30)))
        << "the second clip's name is gone";
    EXPECT_TRUE(cutlane.Screenshot("cutlane-transition-added.png"));
}

TEST_F(TransitionsPanelProgramTest, MultiTrimMarksTheChosenSceneAndDrawsSceneBounds)
{
    Click(main, 159, 437); // the first clip, chosen: it takes the highlight colour
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            if (Has(main, 150, 445, 20, 1, kHighlight)) {
                return true;
            }
            Click(main, 159, 437);
            return false;
        },
        std::chrono::seconds(30)));
    Click(main, 52, 7);  // Edit
    Click(main, 79, 94); // Trim, below Undo, Redo and Split
    const std::string dialogId = cutlane.WaitForWindow("Multi Trim");
    ASSERT_FALSE(dialogId.empty());
    const CutlaneProgram::Geometry dialog = cutlane.SettledClientArea(dialogId);
    // The dialog is ready once the first scene's (red) thumbnail shows in its list.
    ASSERT_TRUE(
        TestSupport::WaitFor([&] { return Has(dialog, 560, 27, 20, 16, kRed); }, std::chrono::seconds(60)))
        << "the dialog did not show the clip's scene";
    Click(dialog, 398, 458); // Detect Scenes
    // The fourth scene's blue thumbnail arrives when the detection found the three cuts.
    const bool found = TestSupport::WaitFor([&] { return Has(dialog, 560, 210, 20, 16, 0x0000FF); },
                                            std::chrono::seconds(120));
    EXPECT_TRUE(cutlane.Screenshot("cutlane-multi-trim-scenes.png"));
    ASSERT_TRUE(found) << "the scenes were not found";

    // The bar lies below the (red) picture: the lowest rows that hold a long run of red, read in
    // their middle row.
    auto redSpan = [&](int y, int& left, int& right) {
        const std::vector<uint32_t> row = Pixels(dialog, 0, y, 530, 1);
        const auto first = std::find(row.begin(), row.end(), kRed);
        const auto last = std::find(row.rbegin(), row.rend(), kRed);
        left = first == row.end() ? -1 : int(first - row.begin());
        right = first == row.end() ? -1 : int(last.base() - row.begin()) - 1;
        return right - left > 300;
    };
    int bottom = 430, left = -1, right = -1;
    while (bottom > 390 && !redSpan(bottom, left, right)) {
        --bottom;
    }
    int top = bottom;
    while (top > 390 && redSpan(top - 1, left, right)) {
        --top;
    }
    const int barY = (top + bottom) / 2;
    ASSERT_TRUE(redSpan(barY, left, right)) << "no scene ranges on the bar";
    const std::vector<uint32_t> bar = Pixels(dialog, 0, barY, 530, 1);
    ASSERT_GT(right - left, 300) << "no scene ranges on the bar";
    // The cuts lie at a quarter, half and three quarters of the clip: there the red is broken.
    for (double at : {0.25, 0.5, 0.75}) {
        SCOPED_TRACE(at);
        const int x = left + static_cast<int>(at * (right - left));
        // One frame (40 ms of 6 s) and the detector's frame either side, and a pixel of rounding.
        const int slack = (right - left) * 3 / 150 + 1;
        bool broken = false;
        for (int k = x - slack; k <= x + slack; ++k) {
            broken = broken || bar[size_t(k)] != kRed;
        }
        EXPECT_TRUE(broken) << "no scene boundary near x " << x << " of the bar at y " << barY;
    }
    // Between the cuts the ranges are whole.
    for (double at : {0.125, 0.375, 0.625, 0.875}) {
        EXPECT_EQ(bar[size_t(left + static_cast<int>(at * (right - left)))], kRed) << at;
    }

    // The third scene, clicked in the list, is framed in the highlight colour.
    Click(dialog, 648, 160);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return Has(dialog, 528, 160, 14, 1, kHighlight); },
                                     std::chrono::seconds(30)))
        << "the chosen scene is not marked";
    EXPECT_TRUE(cutlane.Screenshot("cutlane-multi-trim-chosen.png"));
    cutlane.Keys({"Escape"}, dialogId);
}

} // namespace
