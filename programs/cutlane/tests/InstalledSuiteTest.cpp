// The suite as a package installs it: `cmake --install` into a prefix of its own, that prefix then
// moved elsewhere, and every program started from the moved prefix on a private display with a
// fresh profile and nothing pointing it at the build tree.

#include "platform/testing/ChildProcess.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/WaitFor.h"
#include "platform/testing/WindowManager.h"
#include "platform/testing/XvfbServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// An installation made into <scratch>/staged and then moved to <scratch>/moved.
class InstalledSuite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(scratch_.Path().empty());
        staged_ = scratch_.Path() / "staged";
        moved_ = scratch_.Path() / "moved";
        TestSupport::ToolOptions options;
        options.timeLimit = std::chrono::minutes(10);
        const TestSupport::ToolResult install = TestSupport::RunTool(
            {"cmake", "--install", ORBELLE_BUILD_DIR, "--prefix", staged_.string()}, options);
        ASSERT_TRUE(install.Succeeded()) << install.Describe();
        fs::rename(staged_, moved_);
    }

    // Starts bin/<program> of the moved installation on display with the extra environment; its
    // pid once one of its windows shows, else -1 with the reason in why.
    pid_t Start(const std::string& program, const std::string& display, const std::vector<std::string>& extra,
                std::string& why)
    {
        const fs::path home = scratch_.Path() / ("home-" + program);
        fs::create_directories(home);
        std::vector<std::string> env = {"DISPLAY=" + display, "HOME=" + home.string(),
                                        "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                        // Nothing points the program at the build's registry.
                                        "ORBELLE_REGISTRY_DIR=", "QT_QPA_PLATFORM="};
        env.insert(env.end(), extra.begin(), extra.end());
        const pid_t pid = TestSupport::StartProcess((moved_ / "bin" / program).string(), {program}, env);
        if (pid <= 0) {
            why = program + " did not start";
            return -1;
        }
        TestSupport::ToolOptions on;
        on.environment = {"DISPLAY=" + display};
        const bool shown = TestSupport::WaitFor(
            [&] {
                return !TestSupport::RunTool({"xdotool", "search", "--onlyvisible", "--pid",
                                              std::to_string(pid), "--name", "."},
                                             on)
                            .out.empty();
            },
            std::chrono::seconds(120));
        if (!shown) {
            why = "no window of " + program + " showed";
            ::kill(pid, SIGKILL);
            TestSupport::WaitChild(pid, 30);
            return -1;
        }
        return pid;
    }

    TestSupport::ScratchFolder scratch_{"installed-suite"};
    fs::path staged_;
    fs::path moved_;
};

TEST_F(InstalledSuite, LaysOutTheSuiteAndRegistersItRelativeToTheInstallation)
{
    for (const char* file :
         {"bin/Cutlane", "bin/Capstow", "bin/Panecast", "bin/Platterly", "bin/orbelle-help",
          "lib/orbelle/liborbelle_win.so", "lib/orbelle/QivCutlane.so",
          "share/orbelle/profiles/captureprofiles.xml", "share/orbelle/Cutlane.chm",
          "share/applications/com.orbelle.Cutlane.desktop",
          "share/icons/hicolor/48x48/apps/com.orbelle.Platterly.png",
          "share/mime/packages/com.orbelle.Cutlane.xml", "share/metainfo/com.orbelle.Panecast.metainfo.xml",
          "etc/orbelle/HKEY_CLASSES_ROOT.reg", "etc/orbelle/HKEY_LOCAL_MACHINE.reg"}) {
        EXPECT_TRUE(fs::exists(moved_ / file)) << file;
    }
    // The registrations name neither the build tree nor the prefix they were written in.
    for (const char* hive : {"HKEY_CLASSES_ROOT.reg", "HKEY_LOCAL_MACHINE.reg"}) {
        const std::string text = ReadAll(moved_ / "etc/orbelle" / hive);
        EXPECT_EQ(text.find(ORBELLE_BUILD_DIR), std::string::npos) << hive;
        EXPECT_EQ(text.find(staged_.string()), std::string::npos) << hive;
    }
    const std::string classes = ReadAll(moved_ / "etc/orbelle/HKEY_CLASSES_ROOT.reg");
    EXPECT_NE(classes.find("@=\"QivCutlane.so\""), std::string::npos);
    EXPECT_EQ(classes.find("orbelle_test_server"), std::string::npos) << "a test's server was installed";
    // No language: the first start takes the locale's.
    EXPECT_EQ(ReadAll(moved_ / "etc/orbelle/HKEY_LOCAL_MACHINE.reg").find("CurLang"), std::string::npos);
}

TEST_F(InstalledSuite, DesktopFilesPassTheirValidators)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(moved_ / "share/applications")) {
        const TestSupport::ToolResult check =
            TestSupport::RunTool({"desktop-file-validate", entry.path().string()});
        EXPECT_TRUE(check.Succeeded() && check.out.empty() && check.err.empty())
            << entry.path() << ": " << check.out << check.Describe();
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(moved_ / "share/metainfo")) {
        const TestSupport::ToolResult check =
            TestSupport::RunTool({"appstreamcli", "validate", "--no-net", entry.path().string()});
        EXPECT_TRUE(check.Succeeded()) << entry.path() << ": " << check.out << check.Describe();
        EXPECT_EQ(check.out.find("W:"), std::string::npos) << check.out;
        EXPECT_EQ(check.out.find("E:"), std::string::npos) << check.out;
    }
    const TestSupport::ToolResult mime = TestSupport::RunTool(
        {"xmllint", "--noout", (moved_ / "share/mime/packages/com.orbelle.Cutlane.xml").string()});
    EXPECT_TRUE(mime.Succeeded()) << mime.Describe();
}

// The Debian package as `cpack -G DEB` makes it, checked by lintian: no error, and none of the
// warnings the package once had (programs without manual pages, maintainer scripts that only call
// ldconfig for libraries outside the linker's path).
TEST(DebianPackage, PassesLintian)
{
    ORBELLE_REQUIRE_TOOL("lintian");
    ORBELLE_REQUIRE_TOOL("dpkg-deb");
    TestSupport::ScratchFolder scratch("debian-package");
    ASSERT_FALSE(scratch.Path().empty());
    TestSupport::ToolOptions options;
    options.timeLimit = std::chrono::minutes(10);
    const TestSupport::ToolResult pack =
        TestSupport::RunTool({"cpack", "-G", "DEB", "--config", ORBELLE_BUILD_DIR "/CPackConfig.cmake", "-B",
                              scratch.Path().string()},
                             options);
    ASSERT_TRUE(pack.Succeeded()) << pack.Describe();
    fs::path deb;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.Path())) {
        if (entry.path().extension() == ".deb") {
            deb = entry.path();
        }
    }
    ASSERT_FALSE(deb.empty()) << pack.out;

    const TestSupport::ToolResult contents = TestSupport::RunTool({"dpkg-deb", "--contents", deb.string()});
    ASSERT_TRUE(contents.Succeeded()) << contents.Describe();
    for (const char* file : {"./usr/share/doc/orbelle/copyright", "./usr/share/doc/orbelle/changelog.gz",
                             "./usr/share/man/man1/Cutlane.1.gz", "./usr/share/man/man1/Capstow.1.gz",
                             "./usr/share/man/man1/Panecast.1.gz", "./usr/share/man/man1/Platterly.1.gz",
                             "./usr/share/orbelle/MenuStyles/Main/"}) {
        EXPECT_NE(contents.out.find(std::string(file) + "\n"), std::string::npos) << file;
    }
    EXPECT_EQ(contents.out.find("./usr/bin/MenuStyles"), std::string::npos) << "data among the programs";

    options.timeLimit = std::chrono::minutes(5);
    const TestSupport::ToolResult lint = TestSupport::RunTool({"lintian", deb.string()}, options);
    ASSERT_TRUE(lint.started && !lint.timedOut) << lint.Describe();
    std::istringstream lines(lint.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
        for (const char* tag :
             {"no-manual-page", "maintscript-calls-ldconfig", "library-not-linked-against-libc"}) {
            EXPECT_EQ(line.find(tag), std::string::npos) << line;
        }
    }
    EXPECT_EQ(lint.exitCode, 0) << lint.out << lint.err;
}

TEST_F(InstalledSuite, EveryProgramStartsFromTheMovedPrefix)
{
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "1280x900x24");
    ASSERT_FALSE(server.Display().empty());
    TestSupport::DesktopSession desktop(server.Display(), TestSupport::Desktop::Openbox);
    ASSERT_TRUE(desktop.Ready()) << desktop.Error();
    for (const char* program : {"Cutlane", "Capstow", "Panecast", "Platterly"}) {
        std::string why;
        const pid_t pid = Start(program, server.Display(), {}, why);
        ASSERT_GT(pid, 0) << why;
        ::kill(pid, SIGTERM);
        TestSupport::WaitChild(pid, 30);
    }
}

// A first start on a German desktop: the installation holds no language, the user's registry is
// empty, and the locale says German. The main window's project dialog comes up under its German
// title, a text of the main window's translation store.
TEST_F(InstalledSuite, CutlaneStartsInTheLanguageOfTheLocale)
{
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "1280x900x24");
    ASSERT_FALSE(server.Display().empty());
    TestSupport::DesktopSession desktop(server.Display(), TestSupport::Desktop::Openbox);
    ASSERT_TRUE(desktop.Ready()) << desktop.Error();
    std::string why;
    const pid_t pid =
        Start("Cutlane", server.Display(), {"LANG=de_DE.UTF-8", "LC_ALL=", "LC_MESSAGES=", "LANGUAGE="}, why);
    ASSERT_GT(pid, 0) << why;
    TestSupport::ToolOptions on;
    on.environment = {"DISPLAY=" + server.Display()};
    const auto windowsNamed = [&](const std::string& pattern) {
        return TestSupport::RunTool(
                   {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), "--name", pattern},
                   on)
            .out;
    };
    // Ctrl+O on the main window (the splash goes first) until the project dialog shows.
    const bool shown = TestSupport::WaitFor(
        [&] {
            if (!windowsNamed("^Projekt öffnen$").empty()) {
                return true;
            }
            std::istringstream ids(windowsNamed("^Cutlane$"));
            std::string last;
            for (std::string id; ids >> id;) {
                last = id;
            }
            if (!last.empty()) {
                TestSupport::RunTool({"xdotool", "windowactivate", "--sync", last, "key", "ctrl+o"}, on);
            }
            return false;
        },
        std::chrono::seconds(120));
    EXPECT_TRUE(shown) << "no window titled \"Projekt öffnen\"; the English title shows: "
                       << !windowsNamed("^Open Project$").empty();
    ::kill(pid, SIGTERM);
    TestSupport::WaitChild(pid, 30);
}

} // namespace
