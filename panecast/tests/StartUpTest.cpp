// Panecast's start-up as separate processes: the help on a terminal (run under script), the log
// switch, one running copy under Xvfb (a second start wakes the first and ends), and the initial
// capture area; in-process the switches' reading, the help console's key rule and the log folder
// handed to the shell's "explore" at the end (through the shell's replaceable launcher).

#include "panecast/PanecastStartUp.h"
#include "panecast/TFormQIVPCMain.h"

#include "foundation/SuiteConstants.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/WaitFor.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinShell.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<UnicodeString> Args(std::initializer_list<const char16_t*> list)
{
    std::vector<UnicodeString> out;
    for (const char16_t* a : list) {
        out.emplace_back(a);
    }
    return out;
}

// The window of the running copy, found by its title with xdotool; empty while there is none.
std::string FindWindowByTitle(const std::string& display)
{
    TestSupport::ToolOptions options;
    options.environment = {"DISPLAY=" + display};
    options.timeLimit = std::chrono::seconds(10);
    auto found = TestSupport::RunTool({"xdotool", "search", "--name", "^Qiv Panecast$"}, options);
    return found.exitCode == 0 ? found.out.substr(0, found.out.find('\n')) : std::string();
}

} // namespace

TEST(PanecastCommandLine, OnlyALoneSwitchIsRead)
{
    struct Case
    {
        std::vector<UnicodeString> args;
        bool help, log;
    };
    const Case cases[] = {
        {Args({u"-h"}), true, false},
        {Args({u"/H"}), true, false},
        {Args({u"-?"}), true, false},
        {Args({u"/?"}), true, false},
        {Args({u"-LOG"}), false, true},
        {Args({u"/Log"}), false, true},
        {Args({u"-log", u"x"}), false, false},
        {Args({u"/?", u"-log"}), false, false},
        {Args({}), false, false},
        {Args({u"-logs"}), false, false},
        {Args({u"-folder:/x"}), false, false},
    };
    for (const Case& c : cases) {
        bool help = true, log = true;
        ParseCommandLine(c.args, &help, &log);
        EXPECT_EQ(c.help, help) << (c.args.empty() ? std::string() : c.args[0].ToUtf8());
        EXPECT_EQ(c.log, log) << (c.args.empty() ? std::string() : c.args[0].ToUtf8());
    }
    bool log = true;
    ParseCommandLine(Args({u"-h"}), nullptr, &log);
    EXPECT_TRUE(log) << "nothing is done with a null flag";
}

TEST(PanecastProcess, EachHelpSwitchPrintsTheHelpOnATerminalAndEndsOnAKey)
{
    ORBELLE_REQUIRE_TOOL("script");
    struct Case
    {
        const char* argument;
        const char* keys;
    };
    const Case cases[] = {{"-h", "\r"}, {"/h", " "}, {"-?", "\x1b"}, {"/?", "x\r"}};
    for (const Case& c : cases) {
        TestSupport::ToolOptions options;
        options.input = c.keys;
        options.timeLimit = std::chrono::seconds(30);
        const std::string command = std::string("'") + PANECAST_PATH + "' '" + c.argument + "'";
        auto run = TestSupport::RunTool({"script", "-qec", command, "/dev/null"}, options);
        ASSERT_TRUE(run.started);
        EXPECT_FALSE(run.timedOut) << c.argument;
        EXPECT_EQ(0, run.exitCode) << c.argument;
        // The terminal shows each line end as CR CR LF (its own CR before the LF).
        std::string shown = run.out;
        for (size_t p; (p = shown.find("\r\r\n")) != std::string::npos;) {
            shown.replace(p, 3, "\r\n");
        }
        EXPECT_NE(std::string::npos,
                  shown.find("Qiv Panecast\r\n\r\nUsage:\r\n\tPanecast.exe -log\r\n\tPanecast.exe "
                             "/log\r\n\r\nKeys:\r\n\tlog - create log file.\r\n\r\nPress Esc, "
                             "Enter or Space to exit..."))
            << c.argument << ": " << run.out;
    }
}

TEST(PanecastProcess, ASecondStartWakesTheRunningCopyAndEnds)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    TestSupport::XvfbServer server(TestSupport::FindProgram("Xvfb"), 90, "1024x768x24");
    ASSERT_FALSE(server.Display().empty());
    const std::vector<std::string> env = {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb"};
    const UnicodeString logFolder = PanecastLogFolder();
    ASSERT_FALSE(logFolder.IsEmpty());
    EXPECT_FALSE(DirectoryExists(logFolder));

    const pid_t first = TestSupport::StartProcess(PANECAST_PATH, {"Panecast", "/Log"}, env);
    ASSERT_GT(first, 0);
    std::string window;
    ASSERT_TRUE(TestSupport::WaitFor([&] { return !(window = FindWindowByTitle(server.Display())).empty(); },
                                     std::chrono::seconds(60)))
        << "the tool window never showed";
    EXPECT_TRUE(DirectoryExists(logFolder)) << "the log switch makes the log folder";

    TestSupport::ToolOptions options;
    options.environment = env;
    options.timeLimit = std::chrono::seconds(60);
    auto second = TestSupport::RunTool({PANECAST_PATH}, options);
    EXPECT_FALSE(second.timedOut);
    EXPECT_EQ(0, second.exitCode);
    EXPECT_EQ(window, FindWindowByTitle(server.Display())) << "the first copy runs on with its window";

    // The window of the first copy: centred on the screen of 1024 x 768.
    auto geometry = TestSupport::RunTool({"xdotool", "getwindowgeometry", "--shell", window}, options);
    ASSERT_EQ(0, geometry.exitCode);
    auto field = [&](const std::string& name) {
        const size_t at = geometry.out.find(name + "=");
        return at == std::string::npos ? -1 : std::stoi(geometry.out.substr(at + name.size() + 1));
    };
    const int x = field("X"), y = field("Y"), w = field("WIDTH"), h = field("HEIGHT");
    ASSERT_GT(w, 0) << geometry.out;
    EXPECT_NEAR(512, x + w / 2, 2) << geometry.out;
    EXPECT_NEAR(384, y + h / 2, 2) << geometry.out;
    TestSupport::ToolOptions shot = options;
    TestSupport::ScratchFolder scratch("window");
    const std::string picture = (scratch.Path() / "panecast.png").string();
    if (TestSupport::RunTool({"import", "-window", "root", picture}, shot).Succeeded()) {
        TestSupport::KeepArtifact(picture, "panecast-tool-window.png");
    }
    kill(first, SIGTERM);
    TestSupport::WaitChild(first, 20);
}

TEST(PanecastMainWindow, TheInitialAreaIsCentredAndAKeptSizeLargerThanTheScreenIgnored)
{
    struct Case
    {
        bool keep;
        int w, h;
        TRect area;
    };
    const Case cases[] = {
        {false, 300, 200, TRect(392, 294, 632, 474)}, // 240 x 180 from the window's width
        {true, 300, 200, TRect(362, 284, 662, 484)},  {true, 2000, 200, TRect(392, 294, 632, 474)},
        {true, 300, 769, TRect(392, 294, 632, 474)},  {true, 0, 200, TRect(392, 294, 632, 474)},
        {true, 1024, 768, TRect(0, 0, 1024, 768)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.area, TFormQIVPCMain::InitialArea(c.keep, c.w, c.h, 240, 1024, 768))
            << c.w << " x " << c.h;
    }
}

TEST(PanecastStartUp, AFailureBeforeTheMessageLoopEndsWithANonZeroCodeAndStillSavesTheOptions)
{
    const int code = RunPanecast({}, [] { throw Exception(u"no main window"); });
    EXPECT_EQ(1, code);
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, PanecastRegistryKey, 0, KEY_READ, &key))
        << "the options are written back after a failed start too";
    RegCloseKey(key);
}

// A failed system call before the loop (a server that is not registered) is shown with what
// failed, not as an empty box.
TEST(PanecastStartUp, AFailedSystemCallIsShownWithItsText)
{
    testing::internal::CaptureStderr();
    const int code = RunPanecast({}, [] { throw std::runtime_error("the grabber is not registered"); });
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, code);
    EXPECT_NE(std::string::npos, told.find(": the grabber is not registered")) << told;
}

TEST(PanecastHelpConsole, EnterEndsOnlyOnKeyDownWhileEscAndSpaceEndAlsoReleased)
{
    struct Case
    {
        const char* what;
        bool readOk;
        WORD type;
        BOOL down;
        WCHAR c;
        bool closes;
    };
    const Case cases[] = {
        {"Enter pressed", true, KEY_EVENT, TRUE, 13, true},
        {"Enter released", true, KEY_EVENT, FALSE, 13, false},
        {"Enter of a failed read", false, KEY_EVENT, TRUE, 13, false},
        {"Esc pressed", true, KEY_EVENT, TRUE, 27, true},
        {"Esc released", true, KEY_EVENT, FALSE, 27, true},
        {"Space released", true, KEY_EVENT, FALSE, 32, true},
        {"Space of another kind of record", true, 0, FALSE, 32, true},
        {"Esc left from the last read when a read fails", false, KEY_EVENT, FALSE, 27, true},
        {"a letter", true, KEY_EVENT, TRUE, u'q', false},
    };
    for (const Case& c : cases) {
        INPUT_RECORD record{};
        record.EventType = c.type;
        record.Event.KeyEvent.bKeyDown = c.down;
        record.Event.KeyEvent.uChar.UnicodeChar = c.c;
        EXPECT_EQ(c.closes, HelpKeyCloses(c.readOk, record)) << c.what;
    }
}

namespace {

// A whole run ending at once, with or without the log switch; what the shell was asked to open.
struct ExploreCase
{
    const char* name;
    std::vector<UnicodeString> arguments;
    bool removeFolder; // the log folder is gone by the end of the run
    bool opened;
};

void PrintTo(const ExploreCase& c, std::ostream* os)
{
    *os << c.name;
}

class PanecastExplore : public ::testing::TestWithParam<ExploreCase>
{
};

} // namespace

TEST_P(PanecastExplore, TheLogFolderIsExploredAfterALoggedRunOnly)
{
    const ExploreCase& c = GetParam();
    std::vector<std::vector<std::u16string>> launched;
    Platform::SetShellLauncher([&](const std::vector<std::u16string>& argv, const std::u16string&) {
        launched.push_back(argv);
        return true;
    });
    const int code = RunPanecast(c.arguments, [&] {
        if (c.removeFolder) {
            RemoveDir(PanecastLogFolder());
        }
        Application->Terminate();
    });
    Platform::SetShellLauncher(nullptr);
    EXPECT_EQ(0, code);
    if (!c.opened) {
        EXPECT_TRUE(launched.empty());
        return;
    }
    ASSERT_EQ(1u, launched.size());
    const std::u16string folder = PanecastLogFolder().c_str();
    EXPECT_EQ(folder, launched[0].back()) << "the folder goes to the desktop's opener";
    EXPECT_EQ(std::u16string::npos, folder.find(u"Panecast/Panecast")) << "built once";
    EXPECT_EQ(folder,
              UnicodeString(std::string(std::getenv("HOME")) + "/.local/state/orbelle/Panecast/").c_str())
        << "in the user's state folder";
}

INSTANTIATE_TEST_SUITE_P(Runs, PanecastExplore,
                         ::testing::Values(ExploreCase{"Logged", {u"-log"}, false, true},
                                           ExploreCase{"Unlogged", {}, false, false},
                                           ExploreCase{"FolderGone", {u"/Log"}, true, false}),
                         [](const ::testing::TestParamInfo<ExploreCase>& info) { return info.param.name; });
