#include "platform/win/WinAtomicFile.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/WaitFor.h"
#include "platform/win/WinKernel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Platform::AtomicFile;

namespace {

class AtomicFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/atomicfile.XXXXXX";
        std::vector<char> buffer(base.begin(), base.end());
        buffer.push_back(0);
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        root_ = buffer.data();
    }
    void TearDown() override
    {
        AtomicFile::SetStepHook(nullptr);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static unsigned ModeOf(const std::string& path)
    {
        struct stat st
        {
        };
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFFFFFFu;
    }
    // Every name in the folder, sorted.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(root_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string root_;
};

class UmaskScope
{
public:
    explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
    ~UmaskScope() { ::umask(old_); }

private:
    mode_t old_;
};

TEST_F(AtomicFileTest, NewFileGetsTheModeLessTheUmask)
{
    UmaskScope mask(027);
    ASSERT_TRUE(AtomicFile::WriteWhole(Path("plain"), "one"));
    EXPECT_EQ(ModeOf(Path("plain")), 0640u);
    ASSERT_TRUE(AtomicFile::WriteWhole(Path("private"), "two", 0600));
    EXPECT_EQ(ModeOf(Path("private")), 0600u);
    EXPECT_EQ(Read(Path("plain")), "one");
    EXPECT_EQ(Names(), (std::vector<std::string>{"plain", "private"}));
}

TEST_F(AtomicFileTest, RewritingAFileTwiceKeepsItsModeAndLeavesNoScratch)
{
    UmaskScope mask(022);
    const std::string target = Path("movie.swf");
    ASSERT_TRUE(AtomicFile::WriteWhole(target, "old"));
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    for (const char* content : {"second version", "third"}) {
        AtomicFile file;
        ASSERT_TRUE(file.Open(target));
        ASSERT_GE(std::fputs(content, file.Stream()), 0);
        ASSERT_TRUE(file.Commit());
        EXPECT_EQ(Read(target), content);
        EXPECT_EQ(ModeOf(target), 0604u);
        EXPECT_EQ(Names(), std::vector<std::string>{"movie.swf"});
    }
}

// Syncing what is written so far, midway, keeps every byte: through the descriptor and through
// the stream, whose buffered bytes must reach the scratch file first. The target stays the old
// file until the commit, which then replaces it whole. Without an open file it fails; a file
// that is not durable or a device written in place has nothing to sync.
TEST_F(AtomicFileTest, SyncingWhatIsWrittenMidwayKeepsEveryByte)
{
    for (const bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "stream" : "descriptor");
        const std::string target = Path(stream ? "project.ctp" : "menu.xml");
        ASSERT_TRUE(AtomicFile::WriteWhole(target, "old"));
        AtomicFile file;
        ASSERT_TRUE(file.Open(target));
        auto write = [&](const char* text) {
            if (stream) {
                ASSERT_GE(std::fputs(text, file.Stream()), 0);
            } else {
                ASSERT_TRUE(file.Write(text, std::strlen(text)));
            }
        };
        write("<TimeLine>1234");
        ASSERT_TRUE(file.SyncWritten());
        EXPECT_EQ(Read(file.ScratchPath()), "<TimeLine>1234");
        EXPECT_EQ(Read(target), "old");
        write("5678</TimeLine>");
        ASSERT_TRUE(file.Commit());
        EXPECT_EQ(Read(target), "<TimeLine>12345678</TimeLine>");
        EXPECT_EQ(Names().size(), stream ? 2u : 1u);
    }

    AtomicFile unopened;
    SetLastError(0);
    EXPECT_FALSE(unopened.SyncWritten());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    AtomicFile passing;
    passing.SetDurable(false);
    ASSERT_TRUE(passing.Open(Path("preview.avi")));
    ASSERT_TRUE(passing.Write("x", 1));
    EXPECT_TRUE(passing.SyncWritten());
    ASSERT_TRUE(passing.Commit());
    AtomicFile device;
    ASSERT_TRUE(device.Open("/dev/null"));
    ASSERT_TRUE(device.Write("x", 1));
    EXPECT_TRUE(device.SyncWritten());
    EXPECT_TRUE(device.Commit());
}

// The files of this process's open descriptors that no name refers to any more.
std::vector<std::string> DeletedFilesHeldOpen()
{
    std::vector<std::string> held;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (!error && target.size() > 10 && target.compare(target.size() - 10, 10, " (deleted)") == 0) {
            held.push_back(target);
        }
    }
    return held;
}

// Replacing a file holds the old one past the rename and lets go of it on another thread: every
// replaced file, also one this process may not read, is let go, so its room on the disc comes
// back during the session and not at its end.
TEST_F(AtomicFileTest, ReplacedFilesAreLetGo)
{
    const std::string target = Path("project.ctp");
    ASSERT_TRUE(AtomicFile::WriteWhole(target, "first"));
    ASSERT_TRUE(AtomicFile::WriteWhole(target, "second"));
    ASSERT_EQ(::chmod(target.c_str(), 0200), 0);
    ASSERT_TRUE(AtomicFile::WriteWhole(target, "third"));
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    ASSERT_TRUE(AtomicFile::WriteWhole(target, "fourth"));
    EXPECT_EQ(Read(target), "fourth");
    EXPECT_TRUE(TestSupport::WaitFor(
        [&] {
            const std::vector<std::string> held = DeletedFilesHeldOpen();
            return std::none_of(held.begin(), held.end(),
                                [&](const std::string& file) { return file.rfind(root_, 0) == 0; });
        },
        std::chrono::minutes(2)));
    EXPECT_EQ(Names(), std::vector<std::string>{"project.ctp"});
}

// A file that is not committed, by choice or by a failed write, leaves the old target and no
// scratch file.
TEST_F(AtomicFileTest, FailedOrAbandonedWriteKeepsTheOldFileAndNoScratch)
{
    enum class End
    {
        Abandon,
        DestroyUncommitted,
        WriteFails,
    };
    for (End end : {End::Abandon, End::DestroyUncommitted, End::WriteFails}) {
        SCOPED_TRACE(static_cast<int>(end));
        const std::string target = Path("menu.m2ts");
        ASSERT_TRUE(AtomicFile::WriteWhole(target, "old content"));
        {
            AtomicFile file;
            ASSERT_TRUE(file.Open(target));
            ASSERT_TRUE(fs::exists(file.ScratchPath()));
            EXPECT_EQ(fs::path(file.ScratchPath()).parent_path(), fs::path(root_));
            EXPECT_EQ(fs::path(file.ScratchPath())
                          .filename()
                          .string()
                          .rfind(std::string("menu.m2ts") + AtomicFile::kScratchMarker, 0),
                      0u);
            if (end == End::WriteFails) {
                // The file size limit makes the write itself fail, as a full disk would.
                struct sigaction ignore
                {
                }, old{};
                ignore.sa_handler = SIG_IGN;
                ::sigaction(SIGXFSZ, &ignore, &old);
                rlimit limit{}, saved{};
                ::getrlimit(RLIMIT_FSIZE, &saved);
                limit = saved;
                limit.rlim_cur = 4;
                ::setrlimit(RLIMIT_FSIZE, &limit);
                const BOOL written = file.Write("more than four bytes", 20);
                ::setrlimit(RLIMIT_FSIZE, &saved);
                ::sigaction(SIGXFSZ, &old, nullptr);
                EXPECT_FALSE(written);
                EXPECT_EQ(file.HostError(), EFBIG);
                EXPECT_FALSE(file.Commit());
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
            } else {
                ASSERT_TRUE(file.Write("new", 3));
                if (end == End::Abandon) {
                    file.Abandon();
                }
            }
        }
        EXPECT_EQ(Read(target), "old content");
        EXPECT_EQ(Names(), std::vector<std::string>{"menu.m2ts"});
    }
}

std::vector<std::string>* g_seen = nullptr;

TEST_F(AtomicFileTest, CommitSyncsTheFileThenRenamesThenSyncsTheFolder)
{
    const std::string target = Path("hive.reg");
    ASSERT_TRUE(AtomicFile::WriteWhole(target, "old"));
    std::vector<std::string> seen;
    g_seen = &seen;
    AtomicFile::SetStepHook([](AtomicFile::Step step, const std::string& scratch, const std::string& target) {
        // What a crash at this step would leave on disk.
        std::string state = step == AtomicFile::Step::BeforeRename ? "before:" : "synced:";
        state += Read(target) + (fs::exists(scratch) ? "+" + Read(scratch) : std::string());
        g_seen->push_back(state);
    });
    int kept = -1;
    AtomicFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Commit(&kept));
    AtomicFile::SetStepHook(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"before:old+new", "synced:new"}));

    // The kept descriptor is the new file's.
    ASSERT_GE(kept, 0);
    struct stat byDescriptor
    {
    }, byName{};
    ASSERT_EQ(::fstat(kept, &byDescriptor), 0);
    ASSERT_EQ(::stat(target.c_str(), &byName), 0);
    EXPECT_EQ(byDescriptor.st_ino, byName.st_ino);
    ::close(kept);
}

TEST_F(AtomicFileTest, AFileThatIsNotDurableIsStillReplacedWholeWithoutSyncingTheFolder)
{
    const std::string target = Path("preview.avi");
    ASSERT_TRUE(AtomicFile::WriteWhole(target, "old"));
    std::vector<std::string> seen;
    g_seen = &seen;
    AtomicFile::SetStepHook([](AtomicFile::Step step, const std::string&, const std::string& target) {
        g_seen->push_back((step == AtomicFile::Step::BeforeRename ? "before:" : "synced:") + Read(target));
    });
    AtomicFile file;
    file.SetDurable(false);
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Commit());
    AtomicFile::SetStepHook(nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"before:old"}));
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(Names(), (std::vector<std::string>{"preview.avi"}));
}

TEST_F(AtomicFileTest, FailedRenameRemovesTheScratch)
{
    const std::string target = Path("out.xml");
    ASSERT_TRUE(AtomicFile::WriteWhole(target, "old"));
    // Another program puts a folder with content under the target's name while the file is
    // written: the rename cannot replace it.
    AtomicFile::SetStepHook([](AtomicFile::Step step, const std::string&, const std::string& target) {
        if (step == AtomicFile::Step::BeforeRename) {
            fs::remove(target);
            fs::create_directory(target);
            std::ofstream(target + "/inside") << "x";
        }
    });
    AtomicFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Write("new", 3));
    EXPECT_FALSE(file.Commit());
    EXPECT_NE(file.HostError(), 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"out.xml"});
    EXPECT_TRUE(fs::is_directory(target));
}

// Writers that open the scratch file by name (a muxer) may truncate it or make it anew: the
// commit takes what is under the name, with the target's mode.
TEST_F(AtomicFileTest, WritersByPathMayTruncateOrRecreateTheScratch)
{
    const std::string target = Path("cut.mp4");
    ASSERT_TRUE(AtomicFile::WriteWhole(target, "old"));
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    for (bool recreate : {false, true}) {
        AtomicFile file;
        ASSERT_TRUE(file.Open(target));
        if (recreate) {
            fs::remove(file.ScratchPath());
        }
        std::ofstream(file.ScratchPath(), std::ios::binary | std::ios::trunc) << "muxed" << recreate;
        ASSERT_TRUE(file.Commit());
        EXPECT_EQ(Read(target), std::string("muxed") + (recreate ? "1" : "0"));
        EXPECT_EQ(ModeOf(target), 0640u);
        EXPECT_EQ(Names(), std::vector<std::string>{"cut.mp4"});
    }
}

TEST_F(AtomicFileTest, LeftoverScratchFilesOfTheTargetGoAtItsNextWrite)
{
    // What writers killed before their commit left: unlocked scratch files of the target, made a
    // moment ago as well as long ago. A live writer's scratch file (locked) and files that only
    // look alike stay.
    auto make = [&](const std::string& name, bool old) {
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << "leftover";
        if (old) {
            const timespec times[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
    };
    make("clip.mp4.part-0badf00d", true);
    make("clip.mp4.part-ABCDEF12", true);
    make("clip.mp4.part-12345678", false);
    make("clip.mp4.part-xyz", true);
    make("clip.mp4.part-0badf00d.keep", false);
    make("other.mp4.part-0badf00d", false);
    make("xclip.mp4.part-0badf00d", false);

    AtomicFile live;
    ASSERT_TRUE(live.Open(Path("clip.mp4")));
    const std::string liveName = fs::path(live.ScratchPath()).filename().string();
    const timespec times[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, live.ScratchPath().c_str(), times, 0), 0);

    ASSERT_TRUE(AtomicFile::WriteWhole(Path("clip.mp4"), "new"));
    std::vector<std::string> expected = {
        "clip.mp4", "clip.mp4.part-0badf00d.keep", "clip.mp4.part-xyz",
        liveName,   "other.mp4.part-0badf00d",     "xclip.mp4.part-0badf00d"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(), expected);
    // The live writer is unharmed and commits its own version.
    ASSERT_TRUE(live.Write("live", 4));
    ASSERT_TRUE(live.Commit());
    EXPECT_EQ(Read(Path("clip.mp4")), "live");
}

// The child of the test below: a writer of ATOMICFILE_CHILD_TARGET in its own process that writes
// part of its version, then waits, holding its scratch file open, until ATOMICFILE_CHILD_GO
// exists, and commits.
TEST(AtomicFileChild, WritesHalfThenWaits)
{
    const char* target = std::getenv("ATOMICFILE_CHILD_TARGET");
    const char* go = std::getenv("ATOMICFILE_CHILD_GO");
    if (!target || !go) {
        GTEST_SKIP() << "runs as the child of AtomicFileTest.WritersInOtherProcesses...";
    }
    AtomicFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Write("the child's ", 12));
    ASSERT_TRUE(TestSupport::WaitFor([&] { return fs::exists(go); }, std::chrono::minutes(2)));
    ASSERT_TRUE(file.Write("version", 7));
    ASSERT_TRUE(file.Commit());
}

TEST_F(AtomicFileTest, WritersInOtherProcessesKeepTheirScratchWhileAliveAndLoseItWhenKilled)
{
    const std::string target = Path("project.xml");
    const std::string go = Path("go");
    ASSERT_TRUE(AtomicFile::WriteWhole(target, "first"));
    auto scratchFiles = [&] {
        std::vector<std::string> found;
        for (const std::string& name : Names()) {
            if (name.rfind(std::string("project.xml") + AtomicFile::kScratchMarker, 0) == 0) {
                found.push_back(name);
            }
        }
        return found;
    };
    auto startChild = [&] {
        const std::vector<std::string> before = scratchFiles();
        const pid_t child = TestSupport::StartSelf(
            "AtomicFileChild.*", {"ATOMICFILE_CHILD_TARGET=" + target, "ATOMICFILE_CHILD_GO=" + go});
        EXPECT_GT(child, 0);
        // Mid-write: a scratch file that was not there before holds the first part.
        EXPECT_TRUE(TestSupport::WaitFor([&] {
            for (const std::string& name : scratchFiles()) {
                if (std::find(before.begin(), before.end(), name) == before.end() &&
                    Read(Path(name)) == "the child's ") {
                    return true;
                }
            }
            return false;
        }));
        return child;
    };

    // A second writer while the first one lives: the first one's scratch file stays, and both
    // versions take the target's name in turn.
    const pid_t live = startChild();
    const std::vector<std::string> liveScratch = scratchFiles();
    ASSERT_TRUE(AtomicFile::WriteWhole(target, "second"));
    EXPECT_EQ(Read(target), "second");
    EXPECT_EQ(scratchFiles(), liveScratch);
    std::ofstream(go) << "";
    EXPECT_EQ(TestSupport::WaitChild(live, 120), 0);
    EXPECT_EQ(Read(target), "the child's version");
    EXPECT_TRUE(scratchFiles().empty());
    fs::remove(go);

    // Writers killed mid-write, one after the other: each next writer removes at once what the
    // killed one before it left, however fresh, so only the last one's scratch file is there.
    for (int kill = 0; kill < 3; ++kill) {
        const pid_t killed = startChild();
        ASSERT_EQ(::kill(killed, SIGKILL), 0);
        EXPECT_EQ(TestSupport::WaitChild(killed, 120), -1);
        EXPECT_EQ(scratchFiles().size(), 1u);
    }
    ASSERT_TRUE(AtomicFile::WriteWhole(target, "third"));
    EXPECT_EQ(Read(target), "third");
    EXPECT_TRUE(scratchFiles().empty());
}

TEST_F(AtomicFileTest, FolderTargetsAndMissingFoldersFail)
{
    fs::create_directory(Path("folder"));
    AtomicFile file;
    EXPECT_FALSE(file.Open(Path("folder")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(file.Open(Path("missing/file")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(Names(), std::vector<std::string>{"folder"});
}

} // namespace

namespace {

// A device cannot be replaced by a file: it is written in place and stays the device, and a
// write it refuses is a failure.
TEST(AtomicFileDeviceTest, DevicesAreWrittenInPlace)
{
    ASSERT_TRUE(AtomicFile::WriteWhole("/dev/null", "ignored"));
    struct stat st
    {
    };
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    int error = 0;
    EXPECT_FALSE(AtomicFile::WriteWhole("/dev/full", "lost", AtomicFile::kDefaultMode, &error));
    EXPECT_EQ(error, ENOSPC);
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    for (const auto& entry : fs::directory_iterator("/dev")) {
        EXPECT_EQ(entry.path().filename().string().find(AtomicFile::kScratchMarker), std::string::npos);
    }
}

} // namespace
