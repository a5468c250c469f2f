// What the real Cutlane keeps when it ends, by File > Exit or by the window manager's close: the
// recent-project list, the window's place and the run's status reach the registry and are there
// after a restart, and the help viewer it started ends with it.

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

// The processes whose parent is pid and whose command is name.
std::vector<pid_t> ChildrenNamed(pid_t pid, const std::string& name)
{
    std::vector<pid_t> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string id = entry.path().filename().string();
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t open = line.find('(');
        const size_t close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        long parent = 0;
        rest >> state >> parent;
        if (parent == pid && line.substr(open + 1, close - open - 1) == name) {
            found.push_back(static_cast<pid_t>(std::stol(id)));
        }
    }
    return found;
}

bool Alive(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    return stat && close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

class EndOfRunTest : public ::testing::TestWithParam<EndCase>
{
};

TEST_P(EndOfRunTest, KeepsTheRecentListThePlacementAndTheStatusAndEndsTheHelpViewer)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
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
    cutlane.Keys({"ctrl+a", "BackSpace"}, dialog);
    cutlane.Xdotool({"type", "--delay", "40", project});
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
            viewers = ChildrenNamed(cutlane.Pid(), "orbelle-help");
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
        EXPECT_TRUE(TestSupport::WaitFor([&] { return !Alive(viewer); }, std::chrono::seconds(30)))
            << "the help viewer " << viewer << " outlived Cutlane";
        if (Alive(viewer)) {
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
    cutlane.Keys({"alt+f"});
    cutlane.Screenshot("cutlane-end-of-run-" + name + "-file-menu.png");
    cutlane.Xdotool({"key", "--delay", "100", "Up", "Return"});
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
