// The real Cutlane on each desktop, driven with xdotool: the disc-menu and chapters panel sets show
// their frames, a chosen style and a typed menu title are saved with the project and come back
// when it is opened again.

#include "programs/cutlane/tests/CutlaneProgram.h"

#include "platform/testing/MediaFixture.h"
#include "platform/testing/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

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
// The clips' bars on the timeline.
bool Clip(uint32_t p)
{
    return Blue(p) > 200 && Red(p) < 160 && Green(p) > 150;
}
// The test pattern's colours of a chapter thumbnail, against the panel's grey.
bool Colourful(uint32_t p)
{
    const int high = std::max({Red(p), Green(p), Blue(p)});
    const int low = std::min({Red(p), Green(p), Blue(p)});
    return high - low > 100;
}
// The editor's cursor line.
bool Cursor(uint32_t p)
{
    return Red(p) > 180 && Green(p) < 90 && Blue(p) < 90;
}
// The gallery's highlight of the chosen item, lighter than its grey ground.
bool Highlighted(uint32_t p)
{
    return Red(p) > 135 && Red(p) < 155 && Green(p) == Red(p) && Blue(p) == Red(p);
}
// The menu's texts (title, button captions) in the preview.
bool White(uint32_t p)
{
    return Red(p) > 230 && Green(p) > 230 && Blue(p) > 230;
}
// The second style's background.
bool Orange(uint32_t p)
{
    return Red(p) > 150 && Green(p) > 50 && Green(p) < 140 && Blue(p) < 70;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DiscMenuProgramTest : public ::testing::TestWithParam<TestSupport::Desktop>
{
protected:
    void SetUp() override
    {
        ORBELLE_REQUIRE_TOOL("Xvfb");
        ORBELLE_REQUIRE_TOOL("xdotool");
        ORBELLE_REQUIRE_TOOL("ffmpeg");
        ORBELLE_REQUIRE_TOOL("import");
        ASSERT_TRUE(cutlane.Ready()) << cutlane.Error();
        for (const std::string& clip : {first, second}) {
            std::string error;
            ASSERT_TRUE(
                TestSupport::MakeMedia({"-f", "lavfi", "-i", "testsrc=s=720x576:r=25:d=4", "-f", "lavfi",
                                        "-i", "sine=f=440:d=4", "-c:v", "mpeg4", "-c:a", "mp2", "-shortest"},
                                       clip, &error))
                << error;
        }
    }

    // The screenshot's name: the openbox desktop's pictures keep the plain names.
    std::string Name(const std::string& base) const
    {
        return GetParam() == TestSupport::Desktop::Openbox
                   ? base + ".png"
                   : base + "-" + TestSupport::DesktopName(GetParam()) + ".png";
    }
    // A click at a point of the main window's client area.
    void Click(int x, int y) { cutlane.ClickAt(main.x + x, main.y + y); }
    // How many pixels of a rectangle of the client area pass the test.
    template <typename Test> int Count(int x, int y, int w, int h, Test test)
    {
        const std::vector<uint32_t> p = cutlane.Pixels(main.x + x, main.y + y, w, h);
        return static_cast<int>(std::count_if(p.begin(), p.end(), test));
    }
    // The project's disc-menu element.
    static std::string MenuOf(const std::string& project)
    {
        const size_t begin = project.find("<VideoMenu");
        const size_t end = project.find("</VideoMenu>", begin);
        return begin == std::string::npos || end == std::string::npos ? std::string()
                                                                      : project.substr(begin, end - begin);
    }
    static int Markers(const std::string& project)
    {
        int count = 0;
        for (size_t at = project.find("<Marker "); at != std::string::npos;
             at = project.find("<Marker ", at + 1)) {
            ++count;
        }
        return count;
    }

    CutlaneProgram cutlane{GetParam()};
    CutlaneProgram::Geometry main;
    std::string first = cutlane.Files() + "/first.avi";
    std::string second = cutlane.Files() + "/second.avi";
};

TEST_P(DiscMenuProgramTest, StyleTitleAndChaptersComeBackWithTheProject)
{
    ASSERT_TRUE(cutlane.Start({first, second})) << cutlane.Error();
    main = cutlane.SettledClientArea(cutlane.Window());
    ASSERT_GT(main.width, 900);
    // Both clips reached the timeline, and with them the chapter commands.
    ASSERT_TRUE(
        TestSupport::WaitFor([&] { return Count(0, 420, 990, 30, Clip) > 1000; }, std::chrono::seconds(60)));

    // Three chapters: one at the start of each clip, one more where the cursor was put on the ruler.
    cutlane.Keys({"alt+v", "Down", "Down", "Return"});                  // View > Chapters
    cutlane.Keys({"alt+c", "Down", "Down", "Down", "Right", "Return"}); // Auto Set Chapters > At Each Clip
    ASSERT_TRUE(TestSupport::WaitFor([&] { return Count(12, 172, 140, 70, Colourful) > 500; },
                                     std::chrono::seconds(60)))
        << "no chapter at the second clip";
    // The ruler, between the two, once the progress window the chapters are added behind has gone:
    // until then it keeps the main window disabled, and a click on the ruler is dropped.
    ASSERT_TRUE(TestSupport::WaitFor([&] { return cutlane.WindowsMade("^Progress$").empty(); },
                                     std::chrono::seconds(60)))
        << "the progress window stayed";
    Click(228, 409);
    ASSERT_TRUE(
        TestSupport::WaitFor([&] { return Count(226, 500, 5, 100, Cursor) > 50; }, std::chrono::seconds(30)))
        << "the cursor did not move";
    cutlane.Keys({"alt+c", "Return"}); // Add Chapter
    // The third item of the chapters list shows its thumbnail.
    EXPECT_TRUE(TestSupport::WaitFor([&] { return Count(12, 272, 140, 70, Colourful) > 500; },
                                     std::chrono::seconds(60)))
        << "no third chapter in the list";
    EXPECT_TRUE(cutlane.Screenshot(Name("cutlane-chapters")));

    // The disc menu: the gallery shows the shipped styles; the second chosen, a title typed.
    cutlane.Keys({"alt+v", "Down", "Down", "Down", "Return"}); // View > Disc Menu
    ASSERT_TRUE(
        TestSupport::WaitFor([&] { return Count(62, 180, 52, 28, Orange) > 200; }, std::chrono::seconds(60)))
        << "the second style is not in the gallery";
    cutlane.Xdotool({"mousemove", "--sync", std::to_string(main.x + 88), std::to_string(main.y + 194),
                     "click", "--repeat", "2", "--delay", "80", "1"});
    EXPECT_TRUE(TestSupport::WaitFor([&] { return Count(520, 80, 300, 150, Orange) > 20000; },
                                     std::chrono::seconds(60)))
        << "the preview does not show the chosen style";
    Click(814, 488); // the menu title
    cutlane.Xdotool({"type", "--delay", "40", "Holiday 2026"});

    // The preview draws the typed title above the buttons and the buttons' captions.
    EXPECT_TRUE(
        TestSupport::WaitFor([&] { return Count(600, 87, 140, 25, White) > 150; }, std::chrono::seconds(60)))
        << "the preview does not show the menu title";
    EXPECT_GT(Count(600, 140, 140, 100, White), 300) << "the preview does not show the buttons' captions";

    // Saved under a name; the title reaches the menu a moment after the typing ends, so the
    // project is saved again until the file holds it.
    const std::string project = cutlane.Files() + "/holiday.ctp";
    cutlane.Keys({"shift+ctrl+s"});
    const std::string dialog = cutlane.WaitForWindow("Save Project");
    ASSERT_FALSE(dialog.empty()) << "no save dialog";
    cutlane.Keys({"ctrl+a", "BackSpace"}, dialog);
    cutlane.Xdotool({"type", "--delay", "40", project});
    cutlane.Xdotool({"key", "Return"});
    ASSERT_TRUE(
        TestSupport::WaitFor([&] { return std::filesystem::exists(project); }, std::chrono::seconds(60)))
        << "the project was not saved";
    EXPECT_TRUE(TestSupport::WaitFor(
        [&] {
            if (MenuOf(ReadAll(project)).find("title=\"Holiday 2026\"") != std::string::npos) {
                return true;
            }
            cutlane.Keys({"ctrl+s"});
            return false;
        },
        std::chrono::seconds(60)))
        << "the menu title was not saved";
    EXPECT_TRUE(cutlane.Screenshot(Name("cutlane-disc-menu")));
    const std::string saved = ReadAll(project);
    EXPECT_NE(MenuOf(saved).find("MenuStyles/Main/02_Ember/"), std::string::npos) << "not the chosen style";
    EXPECT_EQ(Markers(saved), 3);
    // Nothing is left unsaved: the program ends without a question.
    cutlane.Keys({"alt+f", "Up", "Return"});
    ASSERT_EQ(cutlane.WaitExit(), 0);

    // Opened again: the menu is the saved one, so saving it under another name writes it alike.
    ASSERT_TRUE(cutlane.Start({project})) << cutlane.Error();
    main = cutlane.SettledClientArea(cutlane.Window());
    // The project is opened once the start's set-up has enabled the disc commands: its clips in
    // the timeline tell that the menu can be asked for (asked before, the disabled views are
    // skipped and the keys end on another one).
    ASSERT_TRUE(
        TestSupport::WaitFor([&] { return Count(0, 420, 990, 30, Clip) > 1000; }, std::chrono::seconds(60)))
        << "the reopened project's clips did not reach the timeline";
    cutlane.Keys({"alt+v", "Down", "Down", "Down", "Return"});
    EXPECT_TRUE(TestSupport::WaitFor([&] { return Count(520, 80, 300, 150, Orange) > 20000; },
                                     std::chrono::seconds(60)))
        << "the reopened menu does not show its style";
    EXPECT_TRUE(
        TestSupport::WaitFor([&] { return Count(600, 87, 140, 25, White) > 150; }, std::chrono::seconds(60)))
        << "the reopened menu does not show its title";
    // The gallery highlights the reopened menu's style (the second item), not the first one.
    EXPECT_TRUE(TestSupport::WaitFor(
        [&] {
            return Count(120, 225, 40, 60, Highlighted) > 2000 && Count(120, 110, 40, 60, Highlighted) == 0;
        },
        std::chrono::seconds(60)))
        << "the gallery does not highlight the reopened style";
    cutlane.Screenshot(Name("cutlane-disc-menu-reopened"));
    const std::string again = cutlane.Files() + "/again.ctp";
    cutlane.Keys({"shift+ctrl+s"});
    const std::string dialog2 = cutlane.WaitForWindow("Save Project");
    ASSERT_FALSE(dialog2.empty()) << "no save dialog";
    cutlane.Keys({"ctrl+a", "BackSpace"}, dialog2);
    cutlane.Xdotool({"type", "--delay", "40", again});
    cutlane.Xdotool({"key", "Return"});
    ASSERT_TRUE(
        TestSupport::WaitFor([&] { return std::filesystem::exists(again); }, std::chrono::seconds(60)));
    const std::string reopened = ReadAll(again);
    EXPECT_NE(MenuOf(reopened).find("title=\"Holiday 2026\""), std::string::npos);
    EXPECT_NE(MenuOf(reopened).find("MenuStyles/Main/02_Ember/"), std::string::npos);
    EXPECT_EQ(Markers(reopened), 3);
    cutlane.Keys({"alt+f", "Up", "Return"});
    EXPECT_EQ(cutlane.WaitExit(), 0);
}

INSTANTIATE_TEST_SUITE_P(, DiscMenuProgramTest, ::testing::ValuesIn(TestSupport::AllDesktops()),
                         TestSupport::DesktopTestName);

} // namespace
