/*
 * Runs the platform layer's Windows shell calls on Linux and compares what they would start, run
 * or name with the expected text. Most launches and the power commands go to a replaceable
 * callback that records the argument vector, while one test lets the real launcher start a small
 * script. The callbacks and the environment variables are shared by the whole process, so a test
 * installs its own before the calls and puts the earlier callback back afterwards. Files and
 * folders are made under TMPDIR with the process id in their names, which keeps parallel runs
 * apart.
 */
#include "platform/win/WinShell.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShellItems.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::u16string W(const std::string& s)
{
    return Platform::Utf8ToUtf16(s);
}
std::string U(const std::u16string& s)
{
    return Platform::Utf16ToUtf8(s);
}

// Records what would be started instead of starting it.
class LauncherSpy
{
public:
    LauncherSpy()
    {
        // The lambda holds this object's address, so the spy must stay in place while it is
        // installed. SetShellLauncher hands back the launcher it replaces, which the destructor
        // needs.
        previous_ = Platform::SetShellLauncher(
            [this](const std::vector<std::u16string>& argv, const std::u16string& dir) {
                calls.push_back({argv, dir});
                return answer;
            });
    }
    // Running this in the destructor also covers a failed ASSERT, which leaves the test early.
    ~LauncherSpy() { Platform::SetShellLauncher(previous_); }

    struct Call
    {
        std::vector<std::u16string> argv;
        std::u16string directory;
    };
    std::vector<Call> calls;
    // What the launcher reports back. It is read at the time of the call, so a test can change it
    // between two launches.
    bool answer = true;

private:
    Platform::ShellLauncher previous_;
};

// ShellExecuteW returns a number dressed as a handle: above 32 means success, and 32 or less is an
// error code.
INT_PTR Result(HINSTANCE h)
{
    return reinterpret_cast<INT_PTR>(h);
}

TEST(WinShellTest, OpenHandsLinksAndDocumentsToXdgOpenAsOneArgument)
{
    LauncherSpy spy;
    // Blanks, $(...), backquotes and the semicolon mean something to a shell. Finding them
    // unchanged in a single argument shows that nothing split or expanded the link.
    std::u16string mail =
        u"mailto:Orbelle Support<help@example.com>?Subject=question Orbelle $(reboot) &body=`x`;rm";
    EXPECT_GT(Result(ShellExecuteW(nullptr, u"open", mail.c_str(), nullptr, nullptr, SW_SHOWNORMAL)), 32);
    // A null verb acts like "open", and parameters given with a link are dropped: the expected
    // vector has two elements.
    EXPECT_GT(
        Result(ShellExecuteW(nullptr, nullptr, u"https://example.com/a b", u"ignored", nullptr, SW_SHOW)),
        32);
    ASSERT_EQ(spy.calls.size(), 2u);
    EXPECT_EQ(spy.calls[0].argv, (std::vector<std::u16string>{u"xdg-open", mail}));
    EXPECT_EQ(spy.calls[1].argv, (std::vector<std::u16string>{u"xdg-open", u"https://example.com/a b"}));

    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp");
    EXPECT_GT(Result(ShellExecuteW(nullptr, u"open", W(folder).c_str(), nullptr, nullptr, SW_SHOW)), 32);
    EXPECT_EQ(spy.calls.back().argv, (std::vector<std::u16string>{u"xdg-open", W(folder)}));

    // These three calls fail before the launcher is reached, so the count below stays at 3: mail,
    // web link and folder.
    EXPECT_EQ(Result(ShellExecuteW(nullptr, u"open", u"/no/such/file.txt", nullptr, nullptr, SW_SHOW)),
              SE_ERR_FNF);
    EXPECT_EQ(Result(ShellExecuteW(nullptr, u"print", mail.c_str(), nullptr, nullptr, SW_SHOW)),
              SE_ERR_NOASSOC);
    EXPECT_EQ(Result(ShellExecuteW(nullptr, u"open", u"", nullptr, nullptr, SW_SHOW)), SE_ERR_FNF);
    EXPECT_EQ(spy.calls.size(), 3u);
    // A launcher that reports failure must come back to the caller as a value of 32 or less.
    spy.answer = false;
    EXPECT_LE(Result(ShellExecuteW(nullptr, u"open", mail.c_str(), nullptr, nullptr, SW_SHOW)), 32);
}

TEST(WinShellTest, ProgramsGetTheirParametersAsAnArgumentVector)
{
    LauncherSpy spy;
    const char* tmp = std::getenv("TMPDIR");
    std::string program = std::string(tmp && *tmp ? tmp : "/tmp") + "/Capstow-" + std::to_string(getpid());
    // The temporary stream closes at the end of the statement, so the script is complete before it
    // is made executable and used.
    std::ofstream(program) << "#!/bin/sh\n";
    chmod(program.c_str(), 0755);
    std::u16string parameters = u"\"/films/a b.mp4\" \"/films/c;rm -rf ~.mp4\" plain";
    // An executable file is started itself, without xdg-open in front, and the quoted parts of the
    // parameters lose their quotes but keep blanks and semicolons.
    EXPECT_GT(
        Result(ShellExecuteW(nullptr, u"open", W(program).c_str(), parameters.c_str(), u"/", SW_SHOWNORMAL)),
        32);
    ASSERT_EQ(spy.calls.size(), 1u);
    EXPECT_EQ(spy.calls[0].argv, (std::vector<std::u16string>{W(program), u"/films/a b.mp4",
                                                              u"/films/c;rm -rf ~.mp4", u"plain"}));
    EXPECT_EQ(spy.calls[0].directory, u"/");
    unlink(program.c_str());
}

TEST(WinShellTest, CommandLinesSplitByTheWindowsRules)
{
    // Backslashes count only before a quote. Three and a quote give one backslash and a literal
    // quote; two and a quote give one backslash and end the quoted part. A doubled quote inside
    // quotes yields one quote, and quoted text touching plain text stays in the same argument, so
    // x"y z"w is xy zw.
    struct Case
    {
        const char16_t* text;
        std::vector<std::u16string> args;
    } cases[] = {
        {u"", {}},
        {u"  a   b  ", {u"a", u"b"}},
        {u"\"a b\" c", {u"a b", u"c"}},
        {u"a\\\\\\\"b", {u"a\\\"b"}},
        {u"\"a\\\\\" b", {u"a\\", u"b"}},
        {u"a\\b\\c", {u"a\\b\\c"}},
        {u"\"say \"\"hi\"\"\"", {u"say \"hi\""}},
        {u"x\"y z\"w", {u"xy zw"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Platform::SplitCommandLine(c.text), c.args) << U(c.text);
    }
}

TEST(WinShellTest, TheRealLauncherStartsAProgramWithoutAShell)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/launch-" + std::to_string(getpid());
    // The marker's own name holds a command substitution too, so the output path is tested as well
    // as the printed text.
    std::string marker = base + " $(touch injected)";
    std::string program = base + ".sh";
    // The answer appears whole (written aside, then renamed), so the test never reads it half made.
    std::ofstream(program) << "#!/bin/sh\nprintf '%s' \"$1\" > \"$2.part\" && mv \"$2.part\" \"$2\"\n";
    chmod(program.c_str(), 0755);
    std::u16string parameters = u"\"$(touch injected)\" \"" + W(marker) + u"\"";
    // The working directory is the temporary folder. Had a shell expanded the parameters, the file
    // "injected" would appear there, where the last check looks for it.
    ASSERT_GT(Result(ShellExecuteW(nullptr, u"open", W(program).c_str(), parameters.c_str(),
                                   W(fs::path(base).parent_path().string()).c_str(), SW_SHOW)),
              32);
    // The program runs on its own, so its answer is polled for: up to 6000 waits of 10 ms, about a
    // minute. If it never comes, the text read below is empty and the comparison fails.
    for (int i = 0; i < 6000 && !fs::exists(marker); ++i) {
        usleep(10000);
    }
    std::ifstream in(marker);
    std::string got;
    std::getline(in, got);
    EXPECT_EQ(got, "$(touch injected)");
    EXPECT_FALSE(fs::exists(fs::path(base).parent_path() / "injected"));
    unlink(marker.c_str());
    unlink(program.c_str());
}

TEST(WinShellTest, ShutdownGoesToThePowerServiceThroughTheRunner)
{
    std::vector<std::vector<std::u16string>> runs;
    bool answer = true;
    // The lambda refers to local variables, so the previous runner is put back before the first
    // ASSERT that could leave the test.
    auto previous = Platform::SetPowerCommandRunner([&](const std::vector<std::u16string>& argv) {
        runs.push_back(argv);
        return answer;
    });
    EXPECT_TRUE(ExitWindowsEx(EWX_POWEROFF, 0));
    EXPECT_TRUE(ExitWindowsEx(EWX_REBOOT | EWX_FORCE, 0));
    EXPECT_TRUE(ExitWindowsEx(EWX_SHUTDOWN | EWX_FORCEIFHUNG, 0));
    // Logging off is refused without running anything, which is why five calls leave four recorded
    // commands. The fourth is the power-off that the runner turns down.
    EXPECT_FALSE(ExitWindowsEx(EWX_LOGOFF, 0));
    answer = false;
    EXPECT_FALSE(ExitWindowsEx(EWX_POWEROFF, 0));
    Platform::SetPowerCommandRunner(previous);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0], (std::vector<std::u16string>{u"systemctl", u"poweroff"}));
    EXPECT_EQ(runs[1], (std::vector<std::u16string>{u"systemctl", u"reboot", u"--ignore-inhibitors"}));
    EXPECT_EQ(runs[2], (std::vector<std::u16string>{u"systemctl", u"poweroff", u"--ignore-inhibitors"}));
}

TEST(WinShellTest, SpecialFoldersAreTheXdgFolders)
{
    // A home of its own, so the user's folders are never touched.
    const char* tmp = std::getenv("TMPDIR");
    std::string home = std::string(tmp && *tmp ? tmp : "/tmp") + "/home-" + std::to_string(getpid());
    fs::create_directories(home);
    // Copied into a string at once, since the pointer from getenv may not survive the setenv that
    // follows.
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    std::string config = home + "/.config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    fs::create_directories(config);
    // Videos and documents are redirected here, one relative to $HOME and one absolute. Pictures
    // and Desktop have no entry and must get their default names.
    std::ofstream(config + "/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                 "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n"
                                                 "XDG_DOCUMENTS_DIR=\"/srv/docs\"\n";
    // Without this variable the local application data falls back to .local/share in the home
    // folder.
    unsetenv("XDG_DATA_HOME");
    struct Case
    {
        int id;
        std::string path;
    } cases[] = {
        {CSIDL_MYVIDEO, home + "/Filme"},
        {CSIDL_PERSONAL, "/srv/docs"},
        {CSIDL_MYPICTURES, home + "/Pictures"},
        {CSIDL_DESKTOPDIRECTORY, home + "/Desktop"},
        {CSIDL_APPDATA, config},
        {CSIDL_LOCAL_APPDATA, home + "/.local/share"},
        {CSIDL_PROFILE, home},
    };
    for (const Case& c : cases) {
        if (c.path == "/srv/docs") {
            continue; // cannot be created here; its name is checked below
        }
        WCHAR path[MAX_PATH];
        EXPECT_EQ(SHGetFolderPathW(nullptr, c.id | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK) << c.id;
        EXPECT_EQ(U(path), c.path) << c.id;
        EXPECT_TRUE(fs::is_directory(c.path));
    }
    WCHAR path[MAX_PATH];
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_MYMUSIC, nullptr, 0, path), E_FAIL); // not there, not created
    EXPECT_FALSE(fs::exists(home + "/Music"));
    // The last argument asks for creation, so the folder that was missing a moment ago now exists.
    EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_MYMUSIC, TRUE));
    EXPECT_EQ(U(path), home + "/Music");
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7777 & 0xFF, nullptr, 0, path), E_INVALIDARG);
    // A machine may really have this folder; the failure is expected where it is absent, as no
    // creation is asked for.
    if (!fs::exists("/srv/docs")) {
        EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, 0, path), E_FAIL);
    }
    setenv("HOME", savedHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(home);
}

TEST(WinShellItemsTest, ItemListsNamePathsAndFileInformationDescribesThem)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp");
    PIDLIST_ABSOLUTE list = ILCreateFromPathW(W(folder + "/./").c_str());
    ASSERT_NE(list, nullptr);
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListW(list, path));
    // lexically_normal turns "/tmp/./" into "/tmp/". Cutting the expected text to the length of
    // the result drops that last slash.
    EXPECT_EQ(U(path), fs::path(folder).lexically_normal().string().substr(0, U(path).size()));
    SHFILEINFOW info{};
    // SHGFI_PIDL makes the call read its first argument as an item list instead of a name, hence
    // the cast.
    ASSERT_NE(SHGetFileInfoW(reinterpret_cast<LPCWSTR>(list), 0, &info, sizeof(info),
                             SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_OPENICON | SHGFI_ATTRIBUTES),
              0u);
    EXPECT_TRUE(info.iIcon == 4 || info.iIcon == 8);
    EXPECT_TRUE(info.dwAttributes & SFGAO_FOLDER);
    ILFree(list);

    PIDLIST_ABSOLUTE root = ILCreateFromPathW(u"/");
    ASSERT_TRUE(SHGetPathFromIDListW(root, path));
    EXPECT_EQ(U(path), "/");
    ILFree(root);
    EXPECT_EQ(ILCreateFromPathW(u"relative"), nullptr);

    // An item that names ".." is refused, so a list cannot climb out of its folder.
    BYTE climb[] = {6, 0, '.', 0, '.', 0, 0, 0};
    EXPECT_FALSE(SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(climb), path));
    // An odd item size leaves half a UTF-16 unit, so the list is refused.
    BYTE odd[] = {3, 0, 'x', 0, 0};
    EXPECT_FALSE(SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(odd), path));

    IMalloc* allocator = nullptr;
    ASSERT_EQ(SHGetMalloc(&allocator), S_OK);
    void* block = allocator->Alloc(10);
    // An allocator may round a block up, so the size is checked as a lower bound.
    EXPECT_GE(allocator->GetSize(block), 10u);
    allocator->Free(block);
}

} // namespace
