#include "platform/win/WinChangeNotify.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShellFolder.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::u16string W(const std::string& s)
{
    return Platform::Utf8ToUtf16(s);
}

struct Change
{
    DWORD action;
    std::string name;
    bool operator==(const Change&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Change& change)
{
    return out << change.action << " " << change.name;
}

std::vector<Change> Walk(const BYTE* buffer, DWORD bytes)
{
    std::vector<Change> changes;
    DWORD at = 0;
    while (bytes > 0) {
        const auto* info = reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(buffer + at);
        std::u16string name(info->FileName, info->FileNameLength / 2);
        changes.push_back({info->Action, Platform::Utf16ToUtf8(name)});
        if (info->NextEntryOffset == 0) {
            break;
        }
        at += info->NextEntryOffset;
    }
    return changes;
}

HANDLE OpenFolder(const fs::path& folder)
{
    return CreateFileW(W(folder.string()).c_str(), FILE_LIST_DIRECTORY,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
}

// Watches a folder the way the file collection's thread does: an overlapped read of 1,024 bytes
// completed on an event, records walked one by one, the next read started.
class FolderWatcher
{
public:
    FolderWatcher(const fs::path& folder, DWORD filter, BOOL subtree = FALSE)
        : filter_(filter), subtree_(subtree)
    {
        directory_ = OpenFolder(folder);
        event_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (directory_ != INVALID_HANDLE_VALUE && Start()) {
            thread_ = std::thread([this] { Run(); });
        }
    }
    ~FolderWatcher()
    {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        if (directory_ != INVALID_HANDLE_VALUE) {
            CloseHandle(directory_);
        }
        CloseHandle(event_);
    }

    bool Watching() const { return thread_.joinable(); }

    std::vector<Change> Changes()
    {
        std::lock_guard lock(lock_);
        return changes_;
    }

private:
    bool Start()
    {
        overlapped_ = OVERLAPPED{};
        overlapped_.hEvent = event_;
        std::memset(buffer_, 0, sizeof(buffer_));
        return ReadDirectoryChangesW(directory_, buffer_, sizeof(buffer_), subtree_, filter_, nullptr,
                                     &overlapped_, nullptr) != FALSE;
    }

    void Run()
    {
        while (!stop_) {
            if (WaitForSingleObject(event_, 100) != WAIT_OBJECT_0) {
                continue;
            }
            DWORD bytes = 0;
            EXPECT_TRUE(GetOverlappedResult(directory_, &overlapped_, &bytes, FALSE)) << GetLastError();
            {
                std::lock_guard lock(lock_);
                for (const Change& change : Walk(buffer_, bytes)) {
                    changes_.push_back(change);
                }
            }
            if (!Start()) {
                ADD_FAILURE() << "the next read could not start: " << GetLastError();
                return;
            }
        }
    }

    DWORD filter_;
    BOOL subtree_;
    HANDLE directory_ = INVALID_HANDLE_VALUE;
    HANDLE event_ = nullptr;
    OVERLAPPED overlapped_{};
    alignas(DWORD) BYTE buffer_[1024];
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::mutex lock_;
    std::vector<Change> changes_;
};

// inotifywait's lines ("MOVED_FROM a") for the same folder, read from its output file; with
// `recursive` (inotifywait -r) for its whole tree, names as paths below the folder ("sub/a").
class InotifyWait
{
public:
    InotifyWait(const fs::path& folder, const fs::path& output, bool recursive = false)
        : output_(output), top_(folder.string() + "/")
    {
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::vector<std::string> argv = {"inotifywait", "-m",
                                         "--format",    recursive ? "%e %w%f" : "%e %f",
                                         "-e",          "create,delete,moved_from,moved_to,modify"};
        if (recursive) {
            argv.push_back("-r");
        }
        argv.push_back(folder.string());
        pid_ = TestSupport::StartProcess(TestSupport::FindProgram("inotifywait"), argv, {}, fd);
        ::close(fd);
    }
    ~InotifyWait()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            TestSupport::WaitChild(pid_, 10);
        }
    }
    bool Started() const { return pid_ > 0; }

    std::vector<std::string> Lines() const
    {
        std::ifstream in(output_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            const size_t top = line.find(" " + top_);
            if (top != std::string::npos) {
                line.erase(top + 1, top_.size());
            }
            lines.push_back(line);
        }
        return lines;
    }

private:
    fs::path output_;
    std::string top_;
    pid_t pid_ = -1;
};

// inotify's events as the records of a one-folder watch name them: a move out and back in of one
// rename become the pair of names, a move of its own is an entry gone or come.
std::vector<Change> AsRecords(const std::vector<std::string>& lines)
{
    std::vector<Change> changes;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::istringstream line(lines[i]);
        std::string events;
        std::string name;
        line >> events;
        std::getline(line >> std::ws, name);
        const std::string event = events.substr(0, events.find(','));
        if (event == "MOVED_FROM" && i + 1 < lines.size() && lines[i + 1].rfind("MOVED_TO", 0) == 0) {
            changes.push_back({FILE_ACTION_RENAMED_OLD_NAME, name});
            continue;
        }
        const DWORD action = event == "CREATE"       ? FILE_ACTION_ADDED
                             : event == "DELETE"     ? FILE_ACTION_REMOVED
                             : event == "MODIFY"     ? FILE_ACTION_MODIFIED
                             : event == "MOVED_FROM" ? FILE_ACTION_REMOVED
                             : event == "MOVED_TO" && i > 0 && lines[i - 1].rfind("MOVED_FROM", 0) == 0
                                 ? FILE_ACTION_RENAMED_NEW_NAME
                                 : FILE_ACTION_ADDED;
        changes.push_back({action, name});
    }
    return changes;
}

// What follows the last record naming `marker` (or everything when none does).
std::vector<Change> After(const std::vector<Change>& changes, const std::string& marker)
{
    for (size_t i = changes.size(); i-- > 0;) {
        if (changes[i].name == marker) {
            return {changes.begin() + static_cast<std::ptrdiff_t>(i) + 1, changes.end()};
        }
    }
    return changes;
}

std::vector<Change> Before(const std::vector<Change>& changes, const std::string& marker)
{
    for (size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].name == marker) {
            return {changes.begin(), changes.begin() + static_cast<std::ptrdiff_t>(i)};
        }
    }
    return changes;
}

// Repeated changes of one entry in a row are one: both sides merge them when they come before the
// earlier one was read, which depends on timing.
std::vector<Change> Merged(const std::vector<Change>& changes)
{
    std::vector<Change> merged;
    for (const Change& change : changes) {
        if (merged.empty() || !(merged.back() == change) || change.action != FILE_ACTION_MODIFIED) {
            merged.push_back(change);
        }
    }
    return merged;
}

bool Names(const std::vector<Change>& changes, const std::string& name)
{
    return std::any_of(changes.begin(), changes.end(), [&](const Change& c) { return c.name == name; });
}

// Polls a condition that another process or thread makes true; false when time runs out.
template <class Condition> bool WaitFor(Condition condition, int milliseconds = 60000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        Sleep(5);
    }
    return true;
}

void Put(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

TEST(ChangeNotifyTest, ReportsChangesInTheOrderInotifywaitSeesThem)
{
    ORBELLE_REQUIRE_TOOL("inotifywait");
    TestSupport::ScratchFolder scratch("change-notify");
    const fs::path folder = scratch.Path() / "watched";
    const fs::path outside = scratch.Path() / "outside";
    fs::create_directories(folder);
    fs::create_directories(outside);

    FolderWatcher watcher(folder, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                      FILE_NOTIFY_CHANGE_SIZE);
    ASSERT_TRUE(watcher.Watching()) << GetLastError();
    InotifyWait inotifywait(folder, scratch.Path() / "inotifywait.txt");
    ASSERT_TRUE(inotifywait.Started());
    // inotifywait tells on its error output when its watch is set; a marker file it reports
    // tells the same here, without reading that output. Markers are made until one is reported
    // (a report may come later than the next marker on a busy machine), then the last one made
    // is waited for: both sides saw it, and what follows it is compared.
    std::string marker;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int n = 0; std::chrono::steady_clock::now() < until; ++n) {
        marker = "marker-" + std::to_string(n);
        Put(folder / marker, "");
        fs::remove(folder / marker);
        if (WaitFor(
                [&] {
                    for (const std::string& line : inotifywait.Lines()) {
                        if (line.find(" marker-") != std::string::npos) {
                            return true;
                        }
                    }
                    return false;
                },
                50)) {
            break;
        }
    }
    ASSERT_TRUE(WaitFor([&] { return Names(AsRecords(inotifywait.Lines()), marker); }, 60000))
        << "inotifywait reported none of the markers";
    ASSERT_TRUE(WaitFor([&] { return Names(watcher.Changes(), marker); }, 60000));

    Put(folder / "made.txt", "some text");                   // made and written
    fs::resize_file(folder / "made.txt", 4096);              // grown
    fs::rename(folder / "made.txt", folder / "renamed.txt"); // renamed inside the folder
    fs::create_directory(folder / "sub");                    // a folder made
    Put(folder / "sub" / "inner.txt", "not seen");           // inside a subfolder: not reported
    fs::remove(folder / "sub" / "inner.txt");
    fs::remove(folder / "sub"); // the folder removed
    Put(outside / "visitor", "x");
    fs::rename(outside / "visitor", folder / "visitor"); // moved in
    fs::rename(folder / "visitor", outside / "visitor"); // moved out
    fs::resize_file(folder / "renamed.txt", 10);         // shrunk
    fs::remove(folder / "renamed.txt");                  // removed
    Put(folder / "done", "");

    ASSERT_TRUE(WaitFor([&] { return Names(After(watcher.Changes(), marker), "done"); }));
    ASSERT_TRUE(WaitFor([&] { return Names(After(AsRecords(inotifywait.Lines()), marker), "done"); }));
    const std::vector<Change> ours = Merged(Before(After(watcher.Changes(), marker), "done"));
    const std::vector<Change> theirs = Merged(Before(After(AsRecords(inotifywait.Lines()), marker), "done"));
    const std::vector<Change> expected = {
        {FILE_ACTION_ADDED, "made.txt"},
        {FILE_ACTION_MODIFIED, "made.txt"}, // written, then grown
        {FILE_ACTION_RENAMED_OLD_NAME, "made.txt"},
        {FILE_ACTION_RENAMED_NEW_NAME, "renamed.txt"},
        {FILE_ACTION_ADDED, "sub"},
        {FILE_ACTION_REMOVED, "sub"},
        {FILE_ACTION_ADDED, "visitor"},
        {FILE_ACTION_REMOVED, "visitor"},
        {FILE_ACTION_MODIFIED, "renamed.txt"},
        {FILE_ACTION_REMOVED, "renamed.txt"},
    };
    EXPECT_EQ(theirs, expected);
    EXPECT_EQ(ours, theirs);
}

namespace {

// Makes marker files in `folder` (at `relative` below the watched top) until inotifywait reports
// one, then waits until both sides have seen the last one made: from then on both watch that
// folder. Markers are left out of the comparison (WithoutMarkers).
void SeenByBoth(const fs::path& folder, const std::string& relative, const InotifyWait& inotifywait,
                FolderWatcher& watcher)
{
    static int next = 0;
    std::string marker;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto reported = [&](const std::string& name) { return Names(AsRecords(inotifywait.Lines()), name); };
    while (std::chrono::steady_clock::now() < until) {
        marker = relative + "marker-" + std::to_string(next++);
        Put(folder / fs::path(marker).filename(), "");
        if (WaitFor([&] { return reported(marker); }, 50)) {
            break;
        }
    }
    ASSERT_TRUE(WaitFor([&] { return reported(marker); })) << "inotifywait reported no marker";
    ASSERT_TRUE(WaitFor([&] { return Names(watcher.Changes(), marker); }));
}

std::vector<Change> WithoutMarkers(const std::vector<Change>& changes)
{
    std::vector<Change> kept;
    std::copy_if(changes.begin(), changes.end(), std::back_inserter(kept),
                 [](const Change& c) { return c.name.find("marker-") == std::string::npos; });
    return kept;
}

} // namespace

TEST(ChangeNotifyTest, AWholeTreeIsReportedAsInotifywaitRecursiveSeesIt)
{
    ORBELLE_REQUIRE_TOOL("inotifywait");
    TestSupport::ScratchFolder scratch("change-tree");
    const fs::path top = scratch.Path() / "watched";
    fs::create_directories(top / "old" / "inner"); // there before watching starts

    FolderWatcher watcher(
        top, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME | FILE_NOTIFY_CHANGE_SIZE, TRUE);
    ASSERT_TRUE(watcher.Watching()) << GetLastError();
    InotifyWait inotifywait(top, scratch.Path() / "inotifywait.txt", true);
    ASSERT_TRUE(inotifywait.Started());
    SeenByBoth(top / "old" / "inner", "old/inner/", inotifywait, watcher);

    Put(top / "old" / "inner" / "a.txt", "in a folder that was there"); // made and written
    fs::create_directory(top / "new");                                  // a folder made
    SeenByBoth(top / "new", "new/", inotifywait, watcher);              // ... and watched
    Put(top / "new" / "b.txt", "in a new folder");
    fs::rename(top / "new", top / "renamed"); // renamed: its entries take the new path
    Put(top / "renamed" / "c.txt", "after the rename");
    fs::remove(top / "renamed" / "b.txt");
    fs::remove(top / "old" / "inner" / "a.txt");
    Put(top / "done", "");

    auto ours = [&] { return WithoutMarkers(watcher.Changes()); };
    auto theirs = [&] { return WithoutMarkers(AsRecords(inotifywait.Lines())); };
    ASSERT_TRUE(WaitFor([&] { return Names(ours(), "done"); }));
    ASSERT_TRUE(WaitFor([&] { return Names(theirs(), "done"); }));
    const std::vector<Change> expected = {
        {FILE_ACTION_ADDED, "old/inner/a.txt"},
        {FILE_ACTION_MODIFIED, "old/inner/a.txt"},
        {FILE_ACTION_ADDED, "new"},
        {FILE_ACTION_ADDED, "new/b.txt"},
        {FILE_ACTION_MODIFIED, "new/b.txt"},
        {FILE_ACTION_RENAMED_OLD_NAME, "new"},
        {FILE_ACTION_RENAMED_NEW_NAME, "renamed"},
        {FILE_ACTION_ADDED, "renamed/c.txt"},
        {FILE_ACTION_MODIFIED, "renamed/c.txt"},
        {FILE_ACTION_REMOVED, "renamed/b.txt"},
        {FILE_ACTION_REMOVED, "old/inner/a.txt"},
    };
    EXPECT_EQ(Merged(Before(theirs(), "done")), expected);
    EXPECT_EQ(Merged(Before(ours(), "done")), Merged(Before(theirs(), "done")));
}

TEST(ChangeNotifyTest, ATreeMadeAtOnceIsReportedWholeAndAFolderMovedOutIsWatchedNoMore)
{
    TestSupport::ScratchFolder scratch("change-tree-deep");
    const fs::path top = scratch.Path() / "watched";
    const fs::path outside = scratch.Path() / "outside";
    fs::create_directories(top);
    fs::create_directories(outside);
    FolderWatcher watcher(top, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME, TRUE);
    ASSERT_TRUE(watcher.Watching()) << GetLastError();

    // Folders and a file made faster than a watch can be set on each new folder: all reported.
    fs::create_directories(top / "x" / "y" / "z");
    Put(top / "x" / "y" / "z" / "f", "");
    auto names = [&] {
        std::set<std::string> seen;
        for (const Change& change : watcher.Changes()) {
            if (change.action == FILE_ACTION_ADDED) {
                seen.insert(change.name);
            }
        }
        return seen;
    };
    const std::set<std::string> made = {"x", "x/y", "x/y/z", "x/y/z/f"};
    ASSERT_TRUE(WaitFor([&] { return names() == made; })) << watcher.Changes().size();
    Put(top / "x" / "y" / "z" / "g", ""); // the deepest new folder is watched
    ASSERT_TRUE(WaitFor([&] { return names().count("x/y/z/g") == 1; }));

    // Moved out of the tree: its removal is reported, and nothing made in it afterwards.
    fs::rename(top / "x" / "y", outside / "y");
    Put(outside / "y" / "z" / "after", "");
    Put(top / "done", "");
    ASSERT_TRUE(WaitFor([&] { return Names(watcher.Changes(), "done"); }));
    const std::vector<Change> changes = watcher.Changes();
    EXPECT_TRUE(std::find(changes.begin(), changes.end(), Change{FILE_ACTION_REMOVED, "x/y"}) !=
                changes.end());
    EXPECT_FALSE(Names(changes, "x/y/z/after"));
    EXPECT_FALSE(Names(changes, "y/z/after"));
}

TEST(ChangeNotifyTest, FiltersChooseTheRecordsAndABufferTooSmallLosesNothingElse)
{
    TestSupport::ScratchFolder scratch("change-filter");
    const fs::path folder = scratch.Path();
    HANDLE directory = OpenFolder(folder);
    ASSERT_NE(directory, INVALID_HANDLE_VALUE) << GetLastError();
    alignas(DWORD) BYTE buffer[1024];
    DWORD bytes = 0;

    // Folder names only: the file's name and its writes are not reported. The watch starts
    // with the first call, so wait in a thread while the changes are made.
    std::vector<Change> seen;
    std::atomic<bool> answered{false};
    std::thread reader([&] {
        EXPECT_TRUE(ReadDirectoryChangesW(directory, buffer, sizeof(buffer), FALSE,
                                          FILE_NOTIFY_CHANGE_DIR_NAME, &bytes, nullptr, nullptr));
        seen = Walk(buffer, bytes);
        answered = true;
    });
    // Without an OVERLAPPED the reading thread's watch is set once it waits; keep making
    // entries until it answers.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int round = 0; !answered && std::chrono::steady_clock::now() < until; ++round) {
        Put(folder / ("file-" + std::to_string(round)), "data");
        fs::create_directory(folder / ("dir-" + std::to_string(round)));
        WaitFor([&] { return answered.load(); }, 20);
    }
    reader.join();
    ASSERT_FALSE(seen.empty());
    for (const Change& change : seen) {
        EXPECT_EQ(change.action, FILE_ACTION_ADDED);
        EXPECT_EQ(change.name.rfind("dir-", 0), 0u) << change;
    }

    // Records wait between calls; those that do not fit wait for the next call.
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    const std::string longName(100, 'n');
    for (int i = 0; i < 3; ++i) {
        fs::create_directory(folder / (longName + std::to_string(i)));
    }
    std::vector<Change> all;
    for (int call = 0; call < 20 && !Names(all, longName + "2"); ++call) {
        ASSERT_TRUE(ReadDirectoryChangesW(directory, buffer, 256, FALSE, FILE_NOTIFY_CHANGE_DIR_NAME, nullptr,
                                          &overlapped, nullptr));
        ASSERT_EQ(WaitForSingleObject(event, 60000), WAIT_OBJECT_0);
        ASSERT_TRUE(GetOverlappedResult(directory, &overlapped, &bytes, FALSE)) << GetLastError();
        ASSERT_LE(bytes, 256u);
        ASSERT_GT(bytes, 0u);
        for (const Change& change : Walk(buffer, bytes)) {
            all.push_back(change);
        }
    }
    EXPECT_TRUE(Names(all, longName + "0"));
    EXPECT_TRUE(Names(all, longName + "1"));
    EXPECT_TRUE(Names(all, longName + "2"));

    // A record larger than the whole buffer is dropped and the call says so.
    fs::create_directory(folder / longName);
    ASSERT_TRUE(ReadDirectoryChangesW(directory, buffer, 64, FALSE, FILE_NOTIFY_CHANGE_DIR_NAME, nullptr,
                                      &overlapped, nullptr));
    ASSERT_EQ(WaitForSingleObject(event, 60000), WAIT_OBJECT_0);
    EXPECT_FALSE(GetOverlappedResult(directory, &overlapped, &bytes, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOTIFY_ENUM_DIR));
    EXPECT_EQ(bytes, 0u);

    // An outstanding call: incomplete until cancelled, then aborted with its event set.
    ASSERT_TRUE(ReadDirectoryChangesW(directory, buffer, sizeof(buffer), FALSE, FILE_NOTIFY_CHANGE_DIR_NAME,
                                      nullptr, &overlapped, nullptr));
    EXPECT_FALSE(GetOverlappedResult(directory, &overlapped, &bytes, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_INCOMPLETE));
    EXPECT_FALSE(ReadDirectoryChangesW(directory, buffer, sizeof(buffer), FALSE, FILE_NOTIFY_CHANGE_DIR_NAME,
                                       nullptr, &overlapped, nullptr));
    EXPECT_TRUE(CancelIo(directory));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(GetOverlappedResult(directory, &overlapped, &bytes, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));

    // Closing the handle ends the outstanding call before CloseHandle returns.
    ResetEvent(event);
    ASSERT_TRUE(ReadDirectoryChangesW(directory, buffer, sizeof(buffer), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME,
                                      nullptr, &overlapped, nullptr));
    EXPECT_TRUE(CloseHandle(directory));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(overlapped.Internal, static_cast<ULONG_PTR>(ERROR_OPERATION_ABORTED));
    CloseHandle(event);
}

TEST(ChangeNotifyTest, RefusesWhatItCannotWatchAndFollowsTheWatchedFolder)
{
    TestSupport::ScratchFolder scratch("change-refused");
    alignas(DWORD) BYTE buffer[256];
    DWORD bytes = 0;
    // A folder opened without backup semantics stays refused, as a file handle is for watching.
    EXPECT_EQ(
        CreateFileW(W(scratch.Path().string()).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
        INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    Put(scratch.Path() / "file", "x");
    HANDLE file = CreateFileW(W((scratch.Path() / "file").string()).c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReadDirectoryChangesW(file, buffer, sizeof(buffer), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME,
                                       &bytes, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(file);
    EXPECT_EQ(OpenFolder(scratch.Path() / "missing"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    HANDLE directory = OpenFolder(scratch.Path());
    ASSERT_NE(directory, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReadDirectoryChangesW(directory, buffer, sizeof(buffer), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME,
                                       nullptr, nullptr, [](DWORD, DWORD, LPOVERLAPPED) {}));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_FALSE(
        ReadDirectoryChangesW(directory, buffer, sizeof(buffer), FALSE, 0, &bytes, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // A watched folder stays watched when it is renamed; when it goes away, the outstanding call
    // and the later ones end.
    const fs::path first = scratch.Path() / "first";
    const fs::path doomed = scratch.Path() / "doomed";
    fs::create_directory(first);
    HANDLE watched = OpenFolder(first);
    ASSERT_NE(watched, INVALID_HANDLE_VALUE);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    OVERLAPPED overlapped{};
    overlapped.hEvent = event;
    ASSERT_TRUE(ReadDirectoryChangesW(watched, buffer, sizeof(buffer), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME,
                                      nullptr, &overlapped, nullptr));
    fs::rename(first, doomed);
    Put(doomed / "after-rename", "");
    ASSERT_EQ(WaitForSingleObject(event, 60000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetOverlappedResult(watched, &overlapped, &bytes, FALSE));
    EXPECT_EQ(Walk(buffer, bytes), (std::vector<Change>{{FILE_ACTION_ADDED, "after-rename"}}));
    fs::remove_all(doomed);
    DWORD error = ERROR_SUCCESS;
    for (int call = 0; call < 5 && error == ERROR_SUCCESS; ++call) {
        ASSERT_TRUE(ReadDirectoryChangesW(watched, buffer, sizeof(buffer), FALSE,
                                          FILE_NOTIFY_CHANGE_FILE_NAME, nullptr, &overlapped, nullptr));
        ASSERT_EQ(WaitForSingleObject(event, 60000), WAIT_OBJECT_0);
        if (!GetOverlappedResult(watched, &overlapped, &bytes, FALSE)) {
            error = GetLastError();
        }
    }
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(ReadDirectoryChangesW(watched, buffer, sizeof(buffer), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME,
                                       &bytes, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(watched);
    CloseHandle(directory);
    CloseHandle(event);
}

namespace {

// The names a shell folder lists, folders and files and hidden ones, in the folder's own order.
std::vector<std::string> Listing(IShellFolder* folder)
{
    IEnumIDList* items = nullptr;
    EXPECT_EQ(
        folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, &items),
        S_OK);
    std::vector<ITEMIDLIST*> lists;
    PITEMID_CHILD item = nullptr;
    while (items && items->Next(1, &item, nullptr) == S_OK) {
        lists.push_back(item);
    }
    if (items) {
        items->Release();
    }
    std::sort(lists.begin(), lists.end(), [&](ITEMIDLIST* a, ITEMIDLIST* b) {
        return static_cast<short>(HRESULT_CODE(folder->CompareIDs(0, a, b))) < 0;
    });
    std::vector<std::string> names;
    for (ITEMIDLIST* list : lists) {
        STRRET name{};
        EXPECT_EQ(folder->GetDisplayNameOf(list, SHGDN_NORMAL, &name), S_OK);
        names.push_back(Platform::Utf16ToUtf8(name.pOleStr));
        IMalloc* allocator = nullptr;
        SHGetMalloc(&allocator);
        allocator->Free(name.pOleStr);
        ILFree(list);
    }
    return names;
}

} // namespace

TEST(ChangeNotifyTest, AShellFolderListingKeptCurrentByTheRecordsMatchesAFreshOne)
{
    TestSupport::ScratchFolder scratch("kept-current");
    const fs::path root = scratch.Path();
    fs::create_directory(root / "Albums");
    Put(root / "clip.avi", "frames");
    Put(root / "notes.txt", "text");
    Put(root / ".settings", "hidden");

    IShellFolder* desktop = nullptr;
    ASSERT_EQ(SHGetDesktopFolder(&desktop), S_OK);
    std::u16string path = W(root.string());
    ITEMIDLIST* absolute = nullptr;
    ASSERT_EQ(desktop->ParseDisplayName(nullptr, nullptr, path.data(), nullptr, &absolute, nullptr), S_OK);
    IShellFolder* folder = nullptr;
    ASSERT_EQ(desktop->BindToObject(absolute, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder)),
              S_OK);
    ILFree(absolute);
    desktop->Release();

    // The file manager's list, then kept current by the records of the folder's watcher.
    std::vector<std::string> first = Listing(folder);
    EXPECT_EQ(first, (std::vector<std::string>{"Albums", ".settings", "clip.avi", "notes.txt"}));
    std::set<std::string> shown(first.begin(), first.end());
    FolderWatcher watcher(root, FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_DIR_NAME |
                                    FILE_NOTIFY_CHANGE_SIZE);
    ASSERT_TRUE(watcher.Watching());

    Put(root / "new.txt", "made");
    fs::rename(root / "notes.txt", root / "Notes (old).txt");
    fs::remove(root / "clip.avi");
    fs::create_directory(root / "Backups");
    Put(root / ".cache", "hidden too");
    fs::resize_file(root / "new.txt", 2048);
    fs::rename(root / "Albums", root / "Photo albums");
    Put(root / "zz-done", "");

    ASSERT_TRUE(WaitFor([&] { return Names(watcher.Changes(), "zz-done"); }));
    std::vector<Change> changes = watcher.Changes();
    for (size_t i = 0; i < changes.size(); ++i) {
        const Change& change = changes[i];
        switch (change.action) {
        case FILE_ACTION_ADDED:
            shown.insert(change.name);
            break;
        case FILE_ACTION_REMOVED:
            shown.erase(change.name);
            break;
        case FILE_ACTION_RENAMED_OLD_NAME:
            ASSERT_LT(i + 1, changes.size());
            ASSERT_EQ(changes[i + 1].action, FILE_ACTION_RENAMED_NEW_NAME) << "a rename comes as a pair";
            shown.erase(change.name);
            shown.insert(changes[i + 1].name);
            ++i;
            break;
        case FILE_ACTION_MODIFIED:
            EXPECT_TRUE(shown.count(change.name)) << change;
            break;
        default:
            ADD_FAILURE() << change;
        }
    }
    const std::vector<std::string> fresh = Listing(folder);
    EXPECT_EQ(fresh, (std::vector<std::string>{"Backups", "Photo albums", ".cache", ".settings", "new.txt",
                                               "Notes (old).txt", "zz-done"}));
    EXPECT_EQ(shown, std::set<std::string>(fresh.begin(), fresh.end()));
    EXPECT_TRUE(std::find(changes.begin(), changes.end(), Change{FILE_ACTION_MODIFIED, "new.txt"}) !=
                changes.end());
    folder->Release();
}
