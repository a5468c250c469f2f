// Help access and the Help menu's commands: the viewer's argument for every help type with and
// without a reachable online-help site (a loopback server stands for it), one viewer at a time,
// the viewer kept and ended by its process handle, the online page by language, the home-page
// rule and the support mail read back by Python's URL parser.

#include "cutlane/HelpCommands.h"

#include "foundation/QivHelp.h"
#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "platform/http/tests/LoopbackServer.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/WaitFor.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinProcess.h"
#include "platform/win/WinShell.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using HttpTest::Answer;
using HttpTest::LoopbackServer;
using HttpTest::Request;

const std::string kTopic = "/qiv-cutlane/index.htm";

// Goes two directories up from the running test program, so a program at /build/bin/HelpTest gives
// /build/Cutlane.chm. The working directory plays no part.
std::string HelpFile()
{
    return (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "Cutlane.chm").string();
}

// The arguments of a running process, once it runs the viewer (right after the start it may
// still be the copy of this program that is about to become the viewer, or a viewer whose
// arguments are not yet in place).
std::vector<std::string> ViewerArguments(DWORD pid)
{
    std::vector<std::string> argv;
    TestSupport::WaitFor(
        [&] {
            std::error_code error;
            const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
            if (error || exe.filename() != "orbelle-help") {
                return false;
            }
            std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
            argv.clear();
            // The kernel ends each argument with a NUL, so "orbelle-help\0Cutlane.chm\0" splits
            // into two entries, the program itself and its one argument. This is why the tests
            // expect a size of 2.
            for (std::string part; std::getline(in, part, '\0');) {
                argv.push_back(part);
            }
            // Midway through the start the program is named already but its arguments are not
            // in place yet.
            return !argv.empty();
        },
        std::chrono::seconds(10));
    // Reached when the ten seconds ran out. The failure is recorded with the process's stat line
    // but does not stop the test; the empty result then makes the callers' size checks fail.
    if (argv.empty()) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ADD_FAILURE() << "no viewer in process " << pid << ": " << stat;
    }
    return argv;
}

// Reads the one-letter state that follows the program name in the process's stat file, such as 'Z'
// for ended but not reaped. Gives '?' when there is nothing to read, which the tests take as the
// process being gone.
char ProcessState(DWORD pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name stands in parentheses and may hold spaces or a ')' of its own, so the last ')' is
    // the one that closes it. In "42 (a) b) S 1" that is index 8, and index 10 is the 'S'.
    const size_t close = stat.rfind(')');
    // The npos test must come first: npos + 2 wraps round to 1 and would pass the length check on
    // a longer text.
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// Runs help against two addresses, one that answers and one that refuses, and records what would
// go to the browser. The help module and the shell launcher are program-wide state, so TearDown
// resets both for the next test.
class HelpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(HelpFile())) << HelpFile();
        {
            // The server takes a port and gives it up at the closing brace, which leaves
            // closedPort naming a port with no listener. The site member is already running by
            // then, so the two ports differ.
            LoopbackServer gone([](const Request&) { return std::string(); });
            closedPort = gone.Port();
        }
        // Stands in for the system's launcher: it keeps the last argument, the address to open,
        // and reports success, so no browser starts. It captures this fixture and must be taken
        // out before the fixture goes.
        Platform::SetShellLauncher([this](const std::vector<std::u16string>& argv, const std::u16string&) {
            opened.push_back(UnicodeString(argv.back()));
            return true;
        });
    }
    void TearDown() override
    {
        QivHelp::Deinitialize();
        QivHelp::SetSiteAddress(OnlineHelpLink);
        Platform::SetShellLauncher({});
    }

    void UseSite(bool reachable)
    {
        const int port = reachable ? site.Port() : closedPort;
        QivHelp::SetSiteAddress(UnicodeString("http://127.0.0.1:" + std::to_string(port) + "/help"));
    }

    // The viewer's argument after Show, empty when none started.
    std::string Shown(const std::string& topic)
    {
        if (!QivHelp::Show(UnicodeString(topic))) {
            return std::string();
        }
        std::vector<std::string> argv = ViewerArguments(GetProcessId(QivHelp::ViewerProcess()));
        return argv.size() == 2 ? argv[1] : "unexpected arguments: " + std::to_string(argv.size());
    }

    // Answers 200 to whatever is asked, so a reachability check passes whichever page it requests.
    LoopbackServer site{[](const Request&) { return Answer("200 OK", "help"); }};
    int closedPort = 0;
    std::vector<UnicodeString> opened;
};

TEST_F(HelpTest, ViewerArgumentByTypeAndConnection)
{
    const std::string file = HelpFile();
    struct Case
    {
        int type;
        bool reachable;
        std::string topic;
        std::string expected;
    };
    // Type 0 opens the file without a topic, type 1 adds the topic whether or not the site
    // answers, and types 2 and 3 add it only when the site answers, else the no-connection page.
    // An empty topic leaves off the "::" as well.
    const Case cases[] = {
        {0, true, kTopic, file},
        {0, false, kTopic, file},
        {1, true, kTopic, file + "::" + kTopic},
        {1, false, kTopic, file + "::" + kTopic},
        {1, true, "", file},
        {2, true, kTopic, file + "::" + kTopic},
        {2, false, kTopic, file + "::/NoConnection.htm"},
        {3, true, kTopic, file + "::" + kTopic},
        {3, false, kTopic, file + "::/NoConnection.htm"},
    };
    for (const Case& c : cases) {
        QivHelp::Initialize(UnicodeString(file), c.type);
        UseSite(c.reachable);
        EXPECT_EQ(Shown(c.topic), c.expected) << "type " << c.type << (c.reachable ? " online" : " offline");
    }
    EXPECT_EQ(QivHelp::GetPath(), UnicodeString(file));
    EXPECT_EQ(QivHelp::GetHelpType(), 3);

    // A missing help file starts nothing.
    QivHelp::Initialize(UnicodeString(file + ".missing"), 1);
    EXPECT_FALSE(QivHelp::Show(UnicodeString(kTopic)));
    // The table's last row left a viewer running, so null here also shows that the old viewer was
    // let go.
    EXPECT_EQ(QivHelp::ViewerProcess(), nullptr);
}

TEST_F(HelpTest, TwoRequestsLeaveOneViewer)
{
    QivHelp::Initialize(UnicodeString(HelpFile()), 1);
    ASSERT_TRUE(QivHelp::Show(u"/qiv-cutlane/index.htm"));
    const DWORD first = GetProcessId(QivHelp::ViewerProcess());
    // Waits until the first viewer really runs, so that the second request meets a running viewer
    // and not one still starting.
    ASSERT_EQ(ViewerArguments(first).size(), 2u);
    // A handle of the test's own, because the module gives up its handle to the first viewer when
    // the second starts. SYNCHRONIZE is the only right needed for waiting on it.
    HANDLE watch = OpenProcess(SYNCHRONIZE, FALSE, first);
    ASSERT_NE(watch, nullptr);
    ASSERT_TRUE(QivHelp::Show(u"/NoConnection.htm"));
    EXPECT_EQ(WaitForSingleObject(watch, 10000), WAIT_OBJECT_0);
    CloseHandle(watch);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(QivHelp::ViewerProcess(), &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    QivHelp::Deinitialize();
    EXPECT_EQ(QivHelp::ViewerProcess(), nullptr);
}

TEST_F(HelpTest, TheViewerIsKeptByItsHandle)
{
    QivHelp::Initialize(UnicodeString(HelpFile()), 1);
    ASSERT_TRUE(QivHelp::Show(u"/qiv-cutlane/index.htm"));
    const DWORD pid = GetProcessId(QivHelp::ViewerProcess());
    ASSERT_EQ(ViewerArguments(pid).size(), 2u);
    // The viewer ends by other means; while the handle is held its process id stays taken (the
    // ended viewer is not yet reaped), so it can never name another process.
    ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGKILL), 0);
    EXPECT_TRUE(TestSupport::WaitFor([&] { return ProcessState(pid) == 'Z'; }, std::chrono::seconds(10)));
    // Ending it again fails silently and lets it go.
    QivHelp::Deinitialize();
    EXPECT_EQ(QivHelp::ViewerProcess(), nullptr);
    // Once the handle is let go the process is reaped and its stat file disappears, which
    // ProcessState reports as '?'.
    EXPECT_TRUE(TestSupport::WaitFor([&] { return ProcessState(pid) == '?'; }, std::chrono::seconds(10)));
}

TEST_F(HelpTest, HelpCommandOnlineByLanguageElseLocal)
{
    auto lang = std::make_unique<TsiLang>(nullptr);
    // Languages count from 1 in this order, so 3 is German and expects "/de", while English (1)
    // and Japanese (7) expect the page without a language folder.
    lang->SetLangNames({u"English", u"Russian", u"German", u"French", u"Spanish", u"Italian", u"Japanese"});
    struct Case
    {
        int language;
        const char* path;
    };
    const Case cases[] = {{1, "/help/qiv-cutlane/index.aspx"},    {3, "/help/de/qiv-cutlane/index.aspx"},
                          {4, "/help/fr/qiv-cutlane/index.aspx"}, {5, "/help/es/qiv-cutlane/index.aspx"},
                          {6, "/help/it/qiv-cutlane/index.aspx"}, {7, "/help/qiv-cutlane/index.aspx"}};
    QivHelp::Initialize(UnicodeString(HelpFile()), 3);
    UseSite(true);
    for (const Case& c : cases) {
        lang->SetActiveLanguage(c.language);
        opened.clear();
        HelpCommands::ShowHelp(nullptr, lang.get());
        ASSERT_EQ(opened.size(), 1u) << c.language;
        EXPECT_EQ(opened[0], UnicodeString("http://127.0.0.1:" + std::to_string(site.Port()) + c.path));
        EXPECT_EQ(QivHelp::ViewerProcess(), nullptr);
    }
    // The site out of reach: the local help follows at once, on its no-connection page.
    UseSite(false);
    opened.clear();
    HelpCommands::ShowHelp(nullptr, lang.get());
    EXPECT_TRUE(opened.empty());
    ASSERT_NE(QivHelp::ViewerProcess(), nullptr);
    std::vector<std::string> argv = ViewerArguments(GetProcessId(QivHelp::ViewerProcess()));
    ASSERT_EQ(argv.size(), 2u);
    EXPECT_EQ(argv[1], HelpFile() + "::/NoConnection.htm");
    // Other types go to the local topic ".htm".
    QivHelp::Initialize(UnicodeString(HelpFile()), 1);
    HelpCommands::ShowHelp(nullptr, lang.get());
    argv = ViewerArguments(GetProcessId(QivHelp::ViewerProcess()));
    ASSERT_EQ(argv.size(), 2u);
    EXPECT_EQ(argv[1], HelpFile() + "::/qiv-cutlane/index.htm");
    EXPECT_TRUE(opened.empty());
}

// The host is compared without regard to case, but the address keeps its own spelling. The
// parameter is joined with '?' when there is no query yet and with '&' after one; addresses on the
// other domain come back unchanged.
TEST(HomePageTest, SourceParameterOnlyOnTheMakersDomain)
{
    struct Case
    {
        const char16_t* address;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"https://www.orbelle.com/", u"https://www.orbelle.com/?SRC=InProductHomePage_CL"},
        {u"https://WWW.ORBELLE.COM/x?a=1", u"https://WWW.ORBELLE.COM/x?a=1&SRC=InProductHomePage_CL"},
        {u"https://partner.example/home", u"https://partner.example/home"},
        {u"https://partner.example/?a=1", u"https://partner.example/?a=1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HelpCommands::HomePageAddress(c.address), c.expected);
    }
}

class WebCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::SetShellLauncher([this](const std::vector<std::u16string>& argv, const std::u16string&) {
            opened.push_back(UnicodeString(argv.back()));
            return true;
        });
    }
    void TearDown() override { Platform::SetShellLauncher({}); }

    // Any count but one gives a text such as "opened 0", which equals no address, so one
    // comparison checks both the number and the address.
    UnicodeString OpenedBy(void (*command)())
    {
        opened.clear();
        command();
        return opened.size() == 1 ? opened[0] : UnicodeString(u"opened " + IntToStr(int(opened.size())));
    }

    std::vector<UnicodeString> opened;
};

TEST_F(WebCommandsTest, PagesComeFromTheRegistryOrTheBuiltInAddresses)
{
    // These checks must run before the registry writes below, as a stored value takes the place of
    // the built-in address.
    EXPECT_EQ(OpenedBy(HelpCommands::OpenHomePage),
              UnicodeString(HomePageLink) + u"?SRC=InProductHomePage_CL");
    EXPECT_EQ(OpenedBy(HelpCommands::OpenSupportPage), UnicodeString(SupportPageLink));
    EXPECT_EQ(OpenedBy(HelpCommands::OpenFacebook), UnicodeString(FacebookPageLink));
    EXPECT_EQ(OpenedBy(HelpCommands::OpenTwitter), UnicodeString(TwitterPageLink));
    EXPECT_EQ(OpenedBy(HelpCommands::OpenYoutube), UnicodeString(YoutubePageLink));

    QivRegistry program(HKEY_LOCAL_MACHINE, CutlaneRegistryKey);
    program.WriteString(u"IHome", u"https://partner.example/home?x=1");
    program.WriteString(u"ISupport", u"https://partner.example/support");
    EXPECT_EQ(OpenedBy(HelpCommands::OpenHomePage), u"https://partner.example/home?x=1");
    EXPECT_EQ(OpenedBy(HelpCommands::OpenSupportPage), u"https://partner.example/support");
    program.WriteString(u"IHome", u"https://www.orbelle.com/partner?x=1");
    EXPECT_EQ(OpenedBy(HelpCommands::OpenHomePage),
              u"https://www.orbelle.com/partner?x=1&SRC=InProductHomePage_CL");

    // "ESupport" without "@" is a page.
    QivRegistry(HKEY_LOCAL_MACHINE, SuiteRegistryKey)
        .WriteString(u"ESupport", u"https://partner.example/contact");
    opened.clear();
    HelpCommands::SendSupportMail(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], u"https://partner.example/contact");
}

// The link as a mail program reads it: recipient, subject and body, one per line.
std::vector<std::string> ParsedMailLink(const UnicodeString& link)
{
    // An outside parser checks the escaping, so the link is not judged by the code that built it.
    // Strict parsing makes a malformed query fail the run, and the sorted field names would show a
    // stray field. Line breaks in the body become '|' so that it stays on one output line and the
    // result has five lines.
    TestSupport::ToolResult run =
        TestSupport::RunTool({"python3", "-c",
                              "import sys, urllib.parse as u\n"
                              "p = u.urlsplit(sys.argv[1])\n"
                              "q = u.parse_qs(p.query, keep_blank_values=True, strict_parsing=True)\n"
                              "print(p.scheme)\n"
                              "print(u.unquote(p.path))\n"
                              "print(sorted(q))\n"
                              "print(q['Subject'][0])\n"
                              "print(q['body'][0].replace('\\r\\n', '|'))\n",
                              link.ToUtf8()});
    EXPECT_TRUE(run.Succeeded()) << run.Describe();
    std::vector<std::string> lines;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST_F(WebCommandsTest, SupportMailReadsBackExactly)
{
    ORBELLE_REQUIRE_TOOL("python3");
    const std::vector<std::string> plain = ParsedMailLink(HelpCommands::SupportMailLink(
        u"support@orbelle.com", u"Cutlane", u"7.0.2.15", HelpCommands::kSupportMailBody));
    // The address comes back decoded, with the display name in front, and the subject keeps its
    // trailing space. The body compares equal only while the standard text has no line break,
    // which would read back as '|'.
    const std::vector<std::string> expected = {"mailto", "Orbelle Support<support@orbelle.com>",
                                               "['Subject', 'body']", "question Orbelle (Cutlane 7.0.2.15) ",
                                               UnicodeString(HelpCommands::kSupportMailBody).ToUtf8()};
    EXPECT_EQ(plain, expected);
    // A translated body with the characters that would end a field early stays whole.
    const std::vector<std::string> tricky = ParsedMailLink(HelpCommands::SupportMailLink(
        u"help@partner.example", u"Cutlane", u"7.0", u"a&b=c?d#e%f\r\nsecond line"));
    ASSERT_EQ(tricky.size(), 5u);
    EXPECT_EQ(tricky[1], "Orbelle Support<help@partner.example>");
    EXPECT_EQ(tricky[2], "['Subject', 'body']");
    EXPECT_EQ(tricky[4], "a&b=c?d#e%f|second line");

    // The command takes the address from the registry and opens the link.
    QivRegistry(HKEY_LOCAL_MACHINE, SuiteRegistryKey).WriteString(u"ESupport", u"help@partner.example");
    opened.clear();
    HelpCommands::SendSupportMail(nullptr);
    ASSERT_EQ(opened.size(), 1u);
    const std::vector<std::string> sent = ParsedMailLink(opened[0]);
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[1], "Orbelle Support<help@partner.example>");
    EXPECT_TRUE(sent[3].starts_with("question Orbelle (")) << sent[3];
    EXPECT_EQ(sent[4], UnicodeString(HelpCommands::kSupportMailBody).ToUtf8());
}

} // namespace
