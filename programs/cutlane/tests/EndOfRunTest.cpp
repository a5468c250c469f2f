// What the real Cutlane keeps when it ends, by File > Exit or by the window manager's close: the
// recent-project list, the window's place and the run's status reach the registry and are there
// after a restart (Reopen Project opens the project again), and the help viewer it started ends
// with it.

#include "programs/cutlane/tests/CutlaneProgram.h"

#include "platform/testing/MediaFixture.h"
#include "platform/testing/WaitFor.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>

namespace {

enum class End
{
    FileExit,
    WindowClose
};

using EndCase = std::tuple<TestSupport::Desktop, End>;

std::optional<std::u16string> ReadText(const std::u16string& path, const char16_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    WCHAR buffer[1024] = {};
    DWORD size = sizeof buffer - sizeof(WCHAR);
    const LSTATUS rc = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::optional<std::u16string>(buffer) : std::nullopt;
}

std::optional<int> ReadNumber(const std::u16string& path, const char16_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    DWORD value = 0;
    DWORD size = sizeof value;
    const LSTATUS rc = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::optional<int>(static_cast<int>(value)) : std::nullopt;
}

class EndOfRunTest : public ::testing::TestWithParam<EndCase>
{
};

TEST_P(EndOfRunTest, KeepsTheRecentListThePlacementAndTheStatusAndEndsTheHelpViewer)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    ORBELLE_REQUIRE_TOOL("xclip");
    const auto [desktop, end] = GetParam();
    const std::string name =
        std::string(TestSupport::DesktopName(desktop)) + (end == End::FileExit ? "-exit" : "-close");
    CutlaneProgram cutlane(desktop);
    ASSERT_TRUE(cutlane.Ready()) << cutlane.Error();
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    const std::string clip =
        TestSupport::CachedMedia({"-f", "lavfi", "-i", "testsrc=s=160x120:r=25:d=1", "-f", "lavfi", "-i",
                                  "sine=f=440:d=1", "-c:v", "mpeg4", "-c:a", "mp2", "-shortest"},
                                 "end-of-run.avi");
    ASSERT_FALSE(clip.empty());
    const std::string harbour = cutlane.Files() + "/harbour.avi";
    std::filesystem::copy_file(clip, harbour);
    ASSERT_TRUE(cutlane.Start({harbour})) << cutlane.Error();

    // A project saved under a name of the user's: Save Project as..., the name typed.
    const std::string project = cutlane.Files() + "/first cut.ctp";
    cutlane.Keys({"shift+ctrl+s"});
    const std::string dialog = cutlane.WaitForWindow("Save Project");
    ASSERT_FALSE(dialog.empty()) << "no save dialog";
    // The dialog opens in the program's working folder, the project's: the name alone is typed.
    ASSERT_TRUE(cutlane.TypeInto(dialog, "first cut")) << "the name never stood in the dialog";
    cutlane.Xdotool({"key", "Return"});
    ASSERT_TRUE(
        TestSupport::WaitFor([&] { return std::filesystem::exists(project); }, std::chrono::seconds(60)))
        << "the project was not saved";

    // The window moved where the user wants it.
    cutlane.Xdotool({"windowmove", "--sync", cutlane.Window(), "40", "30"});
    ASSERT_TRUE(TestSupport::WaitFor(
        [&] {
            const CutlaneProgram::Geometry g = cutlane.WindowGeometry(cutlane.Window());
            return g.x < 200 && g.y < 200;
        },
        std::chrono::seconds(30)));
    const CutlaneProgram::Geometry placed = cutlane.WindowGeometry(cutlane.Window());

    // The help viewer, started from the window.
    cutlane.Keys({"F1"});
    std::vector<pid_t> viewers;
    TestSupport::WaitFor(
        [&] {
            viewers = CutlaneProgram::ChildrenNamed(cutlane.Pid(), "orbelle-help");
            return !viewers.empty();
        },
        std::chrono::seconds(60));
    EXPECT_FALSE(viewers.empty()) << "no help viewer started";
    cutlane.Screenshot("cutlane-end-of-run-" + name + "-before.png");

    if (end == End::FileExit) {
        cutlane.Keys({"alt+f", "Up", "Return"}); // Exit, the last item of File
    } else {
        cutlane.CloseWindow(cutlane.Window());
    }
    ASSERT_EQ(cutlane.WaitExit(), 0);
    for (pid_t viewer : viewers) {
        EXPECT_TRUE(
            TestSupport::WaitFor([&] { return !CutlaneProgram::Alive(viewer); }, std::chrono::seconds(30)))
            << "the help viewer " << viewer << " outlived Cutlane";
        if (CutlaneProgram::Alive(viewer)) {
            ::kill(viewer, SIGKILL);
        }
    }
    {
        CutlaneProgram::UseRegistry registry(cutlane);
        const std::u16string key = u"Software\\Orbelle\\Cutlane\\";
        EXPECT_EQ(ReadText(key + u"Project", u"Project_0"), Platform::Utf8ToUtf16(project));
        EXPECT_GE(ReadNumber(key, u"AppStatus").value_or(0), 1);
        EXPECT_TRUE(ReadNumber(key + u"Settings\\State", u"Left").has_value());
    }

    // A restart: the window where it was, and the project offered again under File.
    ASSERT_TRUE(cutlane.Start()) << cutlane.Error();
    TestSupport::WaitFor(
        [&] {
            const CutlaneProgram::Geometry g = cutlane.WindowGeometry(cutlane.Window());
            return g.x == placed.x && g.y == placed.y;
        },
        std::chrono::seconds(30));
    const CutlaneProgram::Geometry again = cutlane.WindowGeometry(cutlane.Window());
    EXPECT_EQ(again.x, placed.x);
    EXPECT_EQ(again.y, placed.y);
    EXPECT_EQ(again.width, placed.width);
    EXPECT_EQ(again.height, placed.height);
    // File > Reopen Project, the fourth item (the arrow keys pass over a greyed one), then its
    // first entry: the project opens, and the caption names it.
    const std::string title = cutlane.WindowName(cutlane.Window());
    cutlane.Keys({"alt+f", "Down", "Down", "Down", "Right"});
    cutlane.Screenshot("cutlane-end-of-run-" + name + "-file-menu.png");
    cutlane.Xdotool({"key", "Return"});
    EXPECT_TRUE(
        TestSupport::WaitFor([&] { return cutlane.WindowName(cutlane.Window()) == "first cut - " + title; },
                             std::chrono::seconds(60)))
        << "Reopen Project did not open the project: the caption is \""
        << cutlane.WindowName(cutlane.Window()) << "\"";
    cutlane.Keys({"alt+f", "Up", "Return"}); // Exit
    EXPECT_EQ(cutlane.WaitExit(), 0);
    CutlaneProgram::UseRegistry registry(cutlane);
    EXPECT_EQ(ReadText(u"Software\\Orbelle\\Cutlane\\Project", u"Project_0"), Platform::Utf8ToUtf16(project));
}

std::string EndCaseName(const ::testing::TestParamInfo<EndCase>& info)
{
    return std::string(TestSupport::DesktopName(std::get<0>(info.param))) +
           (std::get<1>(info.param) == End::FileExit ? "FileExit" : "WindowClose");
}

INSTANTIATE_TEST_SUITE_P(, EndOfRunTest,
                         ::testing::Combine(::testing::ValuesIn(TestSupport::AllDesktops()),
                                            ::testing::Values(End::FileExit, End::WindowClose)),
                         EndCaseName);

} // namespace
