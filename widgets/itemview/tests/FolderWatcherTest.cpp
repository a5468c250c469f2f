// The folder controller lists a scratch folder and its watcher reports changes made by the test;
// inotifywait records the same changes independently, and both sequences must agree.

#include "foundation/ShellFolders.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/WaitFor.h"
#include "platform/win/WinString.h"
#include "widgets/itemview/Mubfilecontroller.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Change
{
    int Action;
    std::string Path;
    bool operator==(const Change& other) const = default;
};

std::ostream& operator<<(std::ostream& out, const Change& change)
{
    return out << change.Action << " " << change.Path;
}

ITEMIDLIST* PidlOf(const fs::path& path)
{
    return ILCreateFromPathW(reinterpret_cast<LPCWSTR>(Platform::Utf8ToUtf16(path.string()).c_str()));
}

// An empty file: creating it is one change (writing to it would add a size change).
void Touch(const fs::path& path)
{
    std::ofstream{path};
}

// inotifywait on the watched folder and on a folder of its own, whose files tell when its
// watches are in place; its lines are turned into the watcher's action codes.
class InotifyRecorder
{
public:
    explicit InotifyRecorder(const fs::path& folder) : sentinel_("inotify-sentinel")
    {
        output_ = sentinel_.Path().string() + ".log";
        const int fd = ::open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_ = TestSupport::StartProcess(TestSupport::FindProgram("inotifywait"),
                                         {"inotifywait", "-m", "-q", "--format", "%e %w%f", "-e", "create",
                                          "-e", "delete", "-e", "moved_from", "-e", "moved_to",
                                          folder.string(), sentinel_.Path().string()},
                                         {}, fd);
        ::close(fd);
        int n = 0;
        ready_ = TestSupport::WaitFor(
            [&] {
                Touch(sentinel_.Path() / ("ready" + std::to_string(n++)));
                return Read().find(sentinel_.Path().string()) != std::string::npos;
            },
            5000ms);
    }
    ~InotifyRecorder()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            TestSupport::WaitChild(pid_, 5);
        }
    }
    bool Ready() const { return ready_; }
    // The changes of the watched folder seen so far.
    std::vector<Change> Changes() const
    {
        std::vector<Change> changes;
        std::istringstream lines(Read());
        std::string line;
        while (std::getline(lines, line)) {
            const auto space = line.find(' ');
            const std::string events = line.substr(0, space);
            const std::string path = line.substr(space + 1);
            if (path.rfind(sentinel_.Path().string(), 0) == 0) {
                continue;
            }
            const std::string kind = events.substr(0, events.find(','));
            const int action = kind == "CREATE"       ? 1
                               : kind == "DELETE"     ? 2
                               : kind == "MOVED_FROM" ? 4
                               : kind == "MOVED_TO"   ? 5
                                                      : 0;
            changes.push_back({action, path});
        }
        return changes;
    }

private:
    std::string Read() const
    {
        std::ifstream in(output_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TestSupport::ScratchFolder sentinel_;
    std::string output_;
    pid_t pid_ = -1;
    bool ready_ = false;
};

class FolderWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        controller_ = std::make_unique<MubFileController>();
        controller_->OnFileChange = [this](TObject*, int action, const UnicodeString& path) {
            ++inHandler_;
            reentered_ = reentered_ || inHandler_ > 1;
            changes_.push_back({action, Platform::Utf16ToUtf8(std::u16string(path.c_str()))});
            if (onChange_) {
                onChange_();
            }
            --inHandler_;
        };
    }
    void TearDown() override
    {
        controller_.reset();
        ILFree(pidl_);
    }
    void Watch()
    {
        pidl_ = PidlOf(scratch_.Path());
        ASSERT_NE(pidl_, nullptr);
        controller_->CheckDirectory(pidl_);
        ASSERT_TRUE(TestSupport::WaitFor(
            [&] { return controller_->Watcher()->DirectoryPath() == Utf16Path(scratch_.Path()); }, 30000ms));
    }
    static UnicodeString Utf16Path(const fs::path& path)
    {
        return UnicodeString(Platform::Utf8ToUtf16(path.string()).c_str());
    }
    bool PumpForChanges(size_t count)
    {
        return TestSupport::PumpUntil([&] { return changes_.size() >= count; }, 30000);
    }

    TestSupport::ScratchFolder scratch_{"watcher"};
    std::unique_ptr<MubFileController> controller_;
    ITEMIDLIST* pidl_ = nullptr;
    std::vector<Change> changes_;
    std::function<void()> onChange_;
    int inHandler_ = 0;
    bool reentered_ = false;
};

TEST_F(FolderWatcherTest, ListsEveryChildInFolderOrderAsAbsoluteLists)
{
    Touch(scratch_.Path() / "b.txt");
    Touch(scratch_.Path() / ".hidden");
    fs::create_directory(scratch_.Path() / "a-folder");
    std::vector<std::string> names;
    controller_->OnAddFile = [&](TObject* sender, ITEMIDLIST* pidl) {
        EXPECT_EQ(sender, controller_.get());
        WCHAR path[MAX_PATH] = {};
        ASSERT_TRUE(SHGetPathFromIDListW(pidl, path));
        names.push_back(Platform::Utf16ToUtf8(std::u16string(reinterpret_cast<const char16_t*>(path))));
        REZOVUZI::DisposePIDL(pidl);
    };
    Watch();
    const std::string root = scratch_.Path().string();
    EXPECT_EQ(names, (std::vector<std::string>{root + "/.hidden", root + "/a-folder", root + "/b.txt"}));
}

TEST_F(FolderWatcherTest, GetPidlByNameParsesExistingPathsOnly)
{
    Touch(scratch_.Path() / "x.png");
    ITEMIDLIST* found = controller_->GetPidlByName(Utf16Path(scratch_.Path() / "x.png"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(REZOVUZI::DisplayNameABS(controller_->Desktop(), found, true),
              Utf16Path(scratch_.Path() / "x.png"));
    ILFree(found);
    EXPECT_EQ(controller_->GetPidlByName(Utf16Path(scratch_.Path() / "missing.png")), nullptr);
}

// Creating, renaming and deleting files, and changes inside a subfolder, as the watcher hands
// them over and as inotifywait saw them.
TEST_F(FolderWatcherTest, ReportsTheSameChangesAsInotifyInOrder)
{
    ORBELLE_REQUIRE_TOOL("inotifywait");
    fs::create_directory(scratch_.Path() / "sub");
    InotifyRecorder recorder(scratch_.Path());
    ASSERT_TRUE(recorder.Ready());
    Watch();
    const std::string root = scratch_.Path().string();

    Touch(scratch_.Path() / "new.txt");
    ASSERT_TRUE(PumpForChanges(1));
    EXPECT_EQ(changes_, (std::vector<Change>{{1, root + "/new.txt"}}));

    fs::rename(scratch_.Path() / "new.txt", scratch_.Path() / "renamed.txt");
    Touch(scratch_.Path() / "sub" / "inner.txt"); // a subfolder's change: never reported
    fs::remove(scratch_.Path() / "renamed.txt");
    ASSERT_TRUE(PumpForChanges(4));
    const std::vector<Change> expected{{1, root + "/new.txt"},
                                       {4, root + "/new.txt"},
                                       {5, root + "/renamed.txt"},
                                       {2, root + "/renamed.txt"}};
    EXPECT_EQ(changes_, expected);
    ASSERT_TRUE(TestSupport::WaitFor([&] { return recorder.Changes().size() >= expected.size(); }, 30000ms));
    EXPECT_EQ(recorder.Changes(), expected);
    // Nothing more comes: a file made last is the next change handed over, however slow the
    // machine (a later change of the ones above would come before it).
    Touch(scratch_.Path() / "zz-last.txt");
    ASSERT_TRUE(PumpForChanges(expected.size() + 1));
    EXPECT_EQ(changes_.back(), (Change{1, root + "/zz-last.txt"}));
    EXPECT_EQ(changes_.size(), expected.size() + 1);
}

// Changes that arrive in one read are handed over one at a time: while the handler runs (and
// even pumps messages) the next change waits.
TEST_F(FolderWatcherTest, HandsOverChangesOfOneReadOneAtATime)
{
    Watch();
    bool pumpedInside = false;
    onChange_ = [&] {
        if (!pumpedInside) {
            pumpedInside = true;
            TestSupport::PumpUntil([] { return false; }, 200);
        }
    };
    for (const char* name : {"1.txt", "2.txt", "3.txt"}) {
        Touch(scratch_.Path() / name);
    }
    ASSERT_TRUE(PumpForChanges(3));
    EXPECT_FALSE(reentered_);
    const std::string root = scratch_.Path().string();
    EXPECT_EQ(changes_,
              (std::vector<Change>{{1, root + "/1.txt"}, {1, root + "/2.txt"}, {1, root + "/3.txt"}}));
}

TEST_F(FolderWatcherTest, SwitchingFoldersWatchesOnlyTheNewOne)
{
    Watch();
    TestSupport::ScratchFolder other("watcher-other");
    ITEMIDLIST* otherPidl = PidlOf(other.Path());
    controller_->CheckDirectory(otherPidl);
    EXPECT_EQ(controller_->Watcher()->DirectoryPath(), Utf16Path(other.Path()));
    Touch(scratch_.Path() / "old.txt");
    Touch(other.Path() / "new.txt");
    ASSERT_TRUE(PumpForChanges(1));
    EXPECT_EQ(changes_, (std::vector<Change>{{1, (other.Path() / "new.txt").string()}}));
    controller_->Watcher()->SetPidl(nullptr);
    EXPECT_EQ(controller_->Watcher()->DirectoryPath(), u"");
    ILFree(otherPidl);
}

// The controller owns its watcher: freeing it while a change waits to be handed over neither
// hangs nor calls the handler afterwards.
TEST_F(FolderWatcherTest, FreeingTheControllerWithAChangePendingJoinsTheWatcher)
{
    Watch();
    Touch(scratch_.Path() / "first.txt");
    ASSERT_TRUE(PumpForChanges(1));
    Touch(scratch_.Path() / "pending.txt");
    // The watcher posts the change; nothing pumps messages, so it stays waiting for the handler.
    TestSupport::WaitFor([] { return false; }, 200ms);
    const auto start = std::chrono::steady_clock::now();
    controller_.reset();
    // A hang guard: the watcher ends at once when woken, a busy machine only makes that slower.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    TestSupport::PumpUntil([] { return false; }, 100);
    EXPECT_EQ(changes_.size(), 1u);
}

TEST_F(FolderWatcherTest, AFolderThatCannotBeOpenedIsListedButNotWatched)
{
    ITEMIDLIST* missing = PidlOf(scratch_.Path() / "gone");
    int added = 0;
    controller_->OnAddFile = [&](TObject*, ITEMIDLIST* pidl) {
        ++added;
        REZOVUZI::DisposePIDL(pidl);
    };
    controller_->CheckDirectory(missing);
    EXPECT_EQ(added, 0);
    EXPECT_EQ(controller_->Watcher()->DirectoryPath(), Utf16Path(scratch_.Path() / "gone"));
    ILFree(missing);
}

} // namespace
