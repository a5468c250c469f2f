// The folder browser for the settings' folders: its callback (the start folder selected, the
// status text, the fixed-disk variant's refusals) against a window that records what the
// callback sends, and under Xvfb the shell's browser itself: the callback's messages in order,
// the selection set from the callback and OK giving the path, confirmed with xdotool.

#include "panecast/BrowseForFolder.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

// A browser's window that notes every message the callback sends it.
class RecordingBrowser
{
public:
    RecordingBrowser()
    {
        window = AllocateHWnd([this](TMessage& m) {
            const auto text = [&] { return UnicodeString(reinterpret_cast<LPCWSTR>(m.LParam)).ToUtf8(); };
            if (m.Msg == BFFM_SETSELECTIONW) {
                calls.push_back((m.WParam ? "select " : "select list ") + text());
            } else if (m.Msg == BFFM_SETSTATUSTEXTW) {
                calls.push_back("status " + text());
            } else if (m.Msg == BFFM_ENABLEOK) {
                calls.push_back(m.LParam ? "ok on" : "ok off");
            }
            m.Result = 0;
        });
    }
    ~RecordingBrowser() { DeallocateHWnd(window); }

    HWND window;
    std::vector<std::string> calls;
};

BrowseForFolderData Data(const UnicodeString& start, bool fixed)
{
    BrowseForFolderData data{};
    std::copy_n(start.c_str(), start.Length(), data.Path);
    data.FixedDisksOnly = fixed;
    return data;
}

} // namespace

TEST(BrowseForFolder, TheCallbackSelectsTheStartAndShowsOrRefusesEachSelection)
{
    Application->Initialize();
    TestSupport::ScratchFolder scratch("browse");
    const std::string folder = scratch.Path().string();
    const UnicodeString existing(folder.c_str());
    const UnicodeString missing = existing + u"/missing";
    struct Case
    {
        const char* what;
        UINT message;
        UnicodeString path, start;
        bool fixed;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"start selected", BFFM_INITIALIZED, u"", existing, false, {"select " + folder}},
        {"no start", BFFM_INITIALIZED, u"", u"", true, {}},
        {"plain shows any path", BFFM_SELCHANGED, missing, u"", false, {"status " + folder + "/missing"}},
        {"plain shows an empty path", BFFM_SELCHANGED, u"", u"", false, {"status "}},
        {"fixed: missing folder", BFFM_SELCHANGED, missing, u"", true, {"ok off"}},
        {"fixed: no file-system path", BFFM_SELCHANGED, u"", u"", true, {"ok off"}},
        {"fixed: a typed name not valid", BFFM_VALIDATEFAILEDW, u"", u"", true, {"ok off"}},
        {"plain: a typed name not valid", BFFM_VALIDATEFAILEDW, u"", u"", false, {}},
    };
    for (const Case& c : cases) {
        RecordingBrowser browser;
        BrowseForFolderData data = Data(c.start, c.fixed);
        PIDLIST_ABSOLUTE list = c.path.IsEmpty() ? nullptr : ILCreateFromPathW(c.path.c_str());
        EXPECT_EQ(0, BrowseForFolderCallback(browser.window, c.message, reinterpret_cast<LPARAM>(list),
                                             reinterpret_cast<LPARAM>(&data)));
        ILFree(list);
        EXPECT_EQ(c.calls, browser.calls) << c.what;
    }
    // An existing folder on this machine's disk: shown and OK enabled, unless its drive is
    // neither fixed nor a RAM disk (a network or removable scratch folder).
    RecordingBrowser browser;
    BrowseForFolderData data = Data(u"", true);
    PIDLIST_ABSOLUTE list = ILCreateFromPathW(existing.c_str());
    BrowseForFolderCallback(browser.window, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(list),
                            reinterpret_cast<LPARAM>(&data));
    ILFree(list);
    ASSERT_FALSE(browser.calls.empty());
    if (browser.calls.back() == "ok on") {
        EXPECT_EQ((std::vector<std::string>{"status " + folder, "ok on"}), browser.calls);
    }
}

namespace {

// Panecast's callback data first, so its callback reads it, then the notes.
struct NotedData
{
    BrowseForFolderData data;
    std::vector<std::string>* notes;
};

// The callback of the child's first browser: notes each message, then does what Panecast's does.
int CALLBACK NotingCallback(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData)
{
    std::vector<std::string>* notes = reinterpret_cast<NotedData*>(lpData)->notes;
    if (uMsg == BFFM_INITIALIZED) {
        notes->push_back("initialized");
    } else if (uMsg == BFFM_SELCHANGED) {
        WCHAR path[MAX_PATH] = {};
        SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path);
        notes->push_back("selchanged " + UnicodeString(path).ToUtf8());
    }
    return BrowseForFolderCallback(hwnd, uMsg, lParam, lpData);
}

// Presses Return in the browser of the title while it is open: a key sent before the dialog
// took the focus is lost, so another xdotool follows each that ended, until the browser closes.
class Confirmer
{
public:
    explicit Confirmer(const char* title) : title_(title), timer_(nullptr)
    {
        timer_.SetInterval(300);
        timer_.SetOnTimer([this](TObject*) { Tick(); });
        timer_.SetEnabled(true);
    }
    ~Confirmer()
    {
        timer_.SetEnabled(false);
        if (pid_ > 0) {
            TestSupport::WaitChild(pid_, 10);
        }
    }

private:
    void Tick()
    {
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0) {
            return; // still busy
        }
        pid_ = TestSupport::StartXdotool(
            {"search", "--onlyvisible", "--name", title_, "windowfocus", "--sync", "key", "Return"});
    }

    const char* title_;
    TTimer timer_;
    pid_t pid_ = -1;
};

} // namespace

TEST(BrowseForFolderChild, ConfirmsTheStartFolder)
{
    const char* out = std::getenv("PANECAST_BROWSE_CHILD");
    if (out == nullptr) {
        GTEST_SKIP() << "runs as the child of BrowseForFolderOnXvfb";
    }
    Application->Initialize();
    const UnicodeString start(std::getenv("PANECAST_BROWSE_START"));
    std::ofstream notes(out);

    // The shell's browser with a callback that notes its messages.
    std::vector<std::string> seen;
    NotedData data{Data(start, false), &seen};
    WCHAR name[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.lpszTitle = u"Pick the folder";
    info.pszDisplayName = name;
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_NEWDIALOGSTYLE;
    info.lpfn = NotingCallback;
    info.lParam = reinterpret_cast<LPARAM>(&data);
    PIDLIST_ABSOLUTE chosen = nullptr;
    {
        Confirmer confirm("Pick the folder");
        chosen = SHBrowseForFolderW(&info);
    }
    for (const std::string& note : seen) {
        notes << note << "\n";
    }
    WCHAR path[MAX_PATH] = {};
    notes << "chosen " << (chosen && SHGetPathFromIDListW(chosen, path) ? UnicodeString(path).ToUtf8() : "")
          << "\n";
    notes << "name " << UnicodeString(name).ToUtf8() << "\n";
    ILFree(chosen);

    // Panecast's folder choice over it.
    UnicodeString folder = start;
    bool confirmed = false;
    {
        Confirmer confirm("Temporary folder");
        confirmed = BrowseForFolder(u"Temporary folder", folder, nullptr, false);
    }
    notes << "panecast " << (confirmed ? folder.ToUtf8() : std::string("refused")) << "\n";
}

TEST(BrowseForFolderOnXvfb, TheCallbackSelectsTheStartAndOkGivesItsPath)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    TestSupport::ScratchFolder scratch("browse");
    const std::filesystem::path start = scratch.Path() / "Recordings";
    std::filesystem::create_directories(start / "inner");
    const std::string out = (scratch.Path() / "notes.txt").string();
    ASSERT_EQ(0, TestSupport::RunChildOnXvfb(
                     "BrowseForFolderChild.ConfirmsTheStartFolder",
                     {"PANECAST_BROWSE_CHILD=" + out, "PANECAST_BROWSE_START=" + start.string()},
                     "1024x768x24", 120));
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ("initialized", lines[0]) << "before any selection";
    EXPECT_EQ("selchanged " + start.string(), lines[1]) << "the callback's selection is the first one";
    for (size_t i = 1; i + 3 < lines.size(); ++i) {
        EXPECT_EQ(0u, lines[i].rfind("selchanged ", 0)) << lines[i];
    }
    EXPECT_EQ("chosen " + start.string(), lines[lines.size() - 3]);
    EXPECT_EQ("name Recordings", lines[lines.size() - 2]);
    EXPECT_EQ("panecast " + start.string(), lines.back());
}
