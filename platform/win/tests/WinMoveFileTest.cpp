/*
 * Exercises file moves, long path names and volume information on real file systems. Moves are
 * tried inside one file system, where a rename suffices, and across two, where data is copied and
 * a progress routine is called. The disk-full case needs two processes: one test starts this same
 * program again with an environment variable set, and the child mounts a tiny file system,
 * attempts the move and reports back through its exit code. The label test swaps in its own mount
 * table and label folder and must put the old ones back.
 */
#include "platform/win/WinMoveFile.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinDisk.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"
#include "platform/win/WinVolume.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::u16string W(const fs::path& path)
{
    return Platform::Utf8ToUtf16(path.string());
}

std::string U(const std::u16string& s)
{
    return Platform::Utf16ToUtf8(s);
}

std::string Content(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Put(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Letters step by 7 inside a block, and each 4096-byte block shifts by one more: index 0 gives
// 'a', index 1 gives 'h', and index 4096 gives (28672 + 1) % 26 = 21, 'v'. Chunks that are lost or
// written in the wrong order therefore show up when the contents are compared.
std::string Pattern(size_t size)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    }
    return text;
}

// Records what a move reports and steers it with a fixed reply. Its address travels through the
// move call as the user data pointer, so the object has to outlive that call.
struct Progress
{
    struct Call
    {
        int64_t total;
        int64_t done;
        DWORD reason;
    };
    std::vector<Call> calls;
    // Returned from every call, so setting PROGRESS_CANCEL stops a copy at its first report.
    DWORD answer = PROGRESS_CONTINUE;

    static DWORD CALLBACK Routine(LARGE_INTEGER total, LARGE_INTEGER done, LARGE_INTEGER, LARGE_INTEGER,
                                  DWORD, DWORD reason, HANDLE, HANDLE, LPVOID data)
    {
        auto* self = static_cast<Progress*>(data);
        self->calls.push_back({total.QuadPart, done.QuadPart, reason});
        return self->answer;
    }
};

// A failed stat also gives false, so callers rule out an empty path first.
bool OnOneFileSystem(const fs::path& a, const fs::path& b)
{
    struct stat first
    {
    };
    struct stat second
    {
    };
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev;
}

// A folder on the memory file system, for moves from the test's folder to another file system.
class MemoryFolder
{
public:
    MemoryFolder()
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal. If it fails, path_ stays empty, which the test takes as its cue to
        // skip.
        char name[] = "/dev/shm/orbelle-move-XXXXXX";
        if (::mkdtemp(name)) {
            path_ = name;
        }
    }
    ~MemoryFolder()
    {
        if (!path_.empty()) {
            // Passing an error code keeps a failed removal from throwing out of the destructor.
            std::error_code ignored;
            fs::remove_all(path_, ignored);
        }
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

} // namespace

TEST(MoveFileTest, AcrossFileSystemsCopiesWithProgressAndKeepsTheSourceOnFailure)
{
    TestSupport::ScratchFolder scratch("move-across");
    MemoryFolder memory;
    if (memory.Path().empty() || OnOneFileSystem(scratch.Path(), memory.Path())) {
        GTEST_SKIP() << "/dev/shm is missing or on the same file system as " << scratch.Path()
                     << ", so no move crosses file systems";
    }
    // 3145851 bytes: the odd 123 at the end means that a copy in power-of-two chunks finishes with
    // a short one.
    const std::string text = Pattern(3 * 1024 * 1024 + 123);
    const fs::path source = scratch.Path() / "recording.avi";
    const fs::path target = memory.Path() / "saved.avi";
    Put(source, text);
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;

    // Cancelled from the first chunk: the source stays, no part of the copy is left.
    Progress cancelled;
    cancelled.answer = PROGRESS_CANCEL;
    EXPECT_FALSE(
        MoveFileWithProgressW(W(source).c_str(), W(target).c_str(), &Progress::Routine, &cancelled, flags));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_REQUEST_ABORTED));
    EXPECT_EQ(Content(source), text);
    EXPECT_TRUE(fs::is_empty(memory.Path()));

    // Without leave to copy, a move to another file system is refused.
    EXPECT_FALSE(MoveFileWithProgressW(W(source).c_str(), W(target).c_str(), nullptr, nullptr,
                                       MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));

    // An existing target is kept unless it may be replaced.
    Put(target, "older");
    // Copying is allowed here but replacing is not, so the refusal comes from the existing target
    // alone.
    EXPECT_FALSE(
        MoveFileWithProgressW(W(source).c_str(), W(target).c_str(), nullptr, nullptr, MOVEFILE_COPY_ALLOWED));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(Content(target), "older");

    Progress progress;
    ASSERT_TRUE(
        MoveFileWithProgressW(W(source).c_str(), W(target).c_str(), &Progress::Routine, &progress, flags))
        << GetLastError();
    EXPECT_FALSE(fs::exists(source));
    EXPECT_EQ(Content(target), text);
    // At least the opening report and one that follows copied data.
    ASSERT_GE(progress.calls.size(), 2u);
    EXPECT_EQ(progress.calls.front().reason, CALLBACK_STREAM_SWITCH);
    EXPECT_EQ(progress.calls.front().done, 0);
    // Each report has to carry the same total, and the amount done may stand still but never go
    // back. The last report has to reach the full 3145851 bytes.
    int64_t before = 0;
    for (const auto& call : progress.calls) {
        EXPECT_EQ(call.total, static_cast<int64_t>(text.size()));
        EXPECT_GE(call.done, before);
        before = call.done;
    }
    EXPECT_EQ(progress.calls.back().done, static_cast<int64_t>(text.size()));

    // Folders stay on their file system; a link moves as a link.
    fs::create_directory(scratch.Path() / "folder");
    EXPECT_FALSE(MoveFileWithProgressW(W(scratch.Path() / "folder").c_str(),
                                       W(memory.Path() / "folder").c_str(), nullptr, nullptr, flags));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SAME_DEVICE));
    // The link points nowhere, so a move that followed it instead of carrying the link itself
    // would find no file to copy.
    fs::create_symlink("somewhere/else", scratch.Path() / "link");
    ASSERT_TRUE(MoveFileWithProgressW(W(scratch.Path() / "link").c_str(), W(memory.Path() / "link").c_str(),
                                      nullptr, nullptr, flags));
    EXPECT_EQ(fs::read_symlink(memory.Path() / "link"), fs::path("somewhere/else"));
    EXPECT_FALSE(fs::is_symlink(scratch.Path() / "link"));
}

TEST(MoveFileTest, InsideOneFileSystemRenamesWithoutProgress)
{
    TestSupport::ScratchFolder scratch("move-rename");
    const fs::path source = scratch.Path() / "a.txt";
    const fs::path target = scratch.Path() / "b.txt";
    Put(source, "moved");
    Put(target, "replaced");
    Progress progress;
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;
    ASSERT_TRUE(
        MoveFileWithProgressW(W(source).c_str(), W(target).c_str(), &Progress::Routine, &progress, flags));
    // A rename copies no data, so the routine stays silent although it was passed in.
    EXPECT_TRUE(progress.calls.empty());
    EXPECT_EQ(Content(target), "moved");
    EXPECT_FALSE(fs::exists(source));

    struct Refused
    {
        fs::path from;
        fs::path to;
        DWORD flags;
        DWORD error;
    };
    fs::create_directory(scratch.Path() / "folder");
    // Replacing is permitted in all but the reboot case, yet an existing folder is still not
    // replaced by a file. A missing source and a missing target folder give different codes, and
    // both a delayed move and an empty target name count as invalid parameters.
    const Refused refused[] = {
        {scratch.Path() / "missing", scratch.Path() / "c.txt", flags, ERROR_FILE_NOT_FOUND},
        {target, scratch.Path() / "folder", flags, ERROR_ALREADY_EXISTS},
        {target, scratch.Path() / "no" / "such" / "folder", flags, ERROR_PATH_NOT_FOUND},
        {target, scratch.Path() / "later.txt", MOVEFILE_DELAY_UNTIL_REBOOT, ERROR_INVALID_PARAMETER},
        {target, "", flags, ERROR_INVALID_PARAMETER},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.to.string());
        EXPECT_FALSE(MoveFileWithProgressW(W(r.from).c_str(), W(r.to).c_str(), nullptr, nullptr, r.flags));
        EXPECT_EQ(GetLastError(), r.error);
    }
    // None of the refused moves may have touched the file that most of them used as their source.
    EXPECT_EQ(Content(target), "moved");
}

// The other process of TargetWithoutRoomGivesDiskFull: in a mount namespace of its own, a small
// memory file system is mounted over a folder and a recording moved onto it.
TEST(MoveFileTest, ChildMovesOntoASmallFileSystem)
{
    // In an ordinary run of all tests the variable is absent and this test steps aside; the
    // mounting below is meant for the child process only.
    const char* folder = std::getenv("ORBELLE_SMALL_FS_CHILD");
    if (!folder) {
        GTEST_SKIP() << "runs as the child of TargetWithoutRoomGivesDiskFull";
    }
    // Both ids are read before unshare, because inside a new user namespace they show as the
    // overflow id until a mapping is written.
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // Root needs only a mount namespace. Another user also takes a user namespace, in which it
    // holds the right to mount.
    if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) {
        std::printf("no mount namespace: %s\n", std::strerror(errno));
        // _Exit does not flush stdio, so without this the reason could be lost. Exit code 77 is
        // what the parent turns into a skip.
        std::fflush(stdout);
        std::_Exit(77);
    }
    if (uid != 0) {
        // The kernel refuses an unprivileged gid_map until setgroups is denied, so this write
        // comes first. Each map line reads inside, outside, count: with user 1000, "0 1000 1"
        // makes that user root in here.
        Put("/proc/self/setgroups", "deny");
        Put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
        Put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
    }
    const fs::path small = fs::path(folder) / "small";
    // Making the whole mount tree private first keeps the new mount from spreading to the parent's
    // namespace. The tmpfs then holds 64 KiB, against a recording of 1 MiB.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
        std::printf("no small file system: %s\n", std::strerror(errno));
        std::fflush(stdout);
        std::_Exit(77);
    }
    const fs::path source = fs::path(folder) / "recording.avi";
    const fs::path target = small / "saved.avi";
    // Written after the mount; a file put there earlier would be hidden beneath it.
    Put(small / "kept.txt", "an older file");
    const std::string text = Content(source);
    Progress progress;
    EXPECT_FALSE(
        MoveFileWithProgressW(W(source).c_str(), W(target).c_str(), &Progress::Routine, &progress,
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH));
    // Saved at once, before another call can change the last error.
    const DWORD error = GetLastError();
    EXPECT_TRUE(error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) << error;
    EXPECT_EQ(Content(source), text);
    // Nothing of the copy is left; the file that was there stays.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(small)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"kept.txt"});
    // At least one report shows that the move got as far as copying and was not turned down
    // beforehand.
    EXPECT_FALSE(progress.calls.empty());
    ULARGE_INTEGER free{};
    EXPECT_TRUE(GetDiskFreeSpaceExW(W(small).c_str(), &free, nullptr, nullptr));
    // Free space below 1 MiB confirms that the query answers for the small mount and not for the
    // disk around it.
    EXPECT_LT(free.QuadPart, text.size());
}

TEST(MoveFileTest, TargetWithoutRoomGivesDiskFull)
{
    TestSupport::ScratchFolder scratch("move-full");
    // Serves as the mount point for the child, whose mount is not visible in this process.
    fs::create_directory(scratch.Path() / "small");
    Put(scratch.Path() / "recording.avi", Pattern(1024 * 1024));
    const pid_t child = TestSupport::StartSelf("MoveFileTest.ChildMovesOntoASmallFileSystem",
                                               {"ORBELLE_SMALL_FS_CHILD=" + scratch.Path().string()});
    ASSERT_GT(child, 0);
    const int code = TestSupport::WaitChild(child, 60);
    if (code == 77) {
        GTEST_SKIP() << "this machine lets the test mount no small file system of its own";
    }
    // Zero means that the child's own expectations held as well.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fs::file_size(scratch.Path() / "recording.avi"), 1024u * 1024u);
}

TEST(MoveFileTest, LongPathNamesAreThePathsThemselves)
{
    TestSupport::ScratchFolder scratch("long-path");
    const fs::path file = scratch.Path() / "A Long Name With Spaces.txt";
    Put(file, "x");
    const std::u16string path = W(file);
    WCHAR buffer[MAX_PATH] = {};
    // Success returns the length without the terminator, and a short or absent buffer returns the
    // size needed with it: a path of 40 characters gives 40 here and 41 in the next two calls.
    EXPECT_EQ(GetLongPathNameW(path.c_str(), buffer, MAX_PATH), path.size());
    EXPECT_EQ(U(buffer), file.string());
    EXPECT_EQ(GetLongPathNameW(path.c_str(), buffer, 4), path.size() + 1);
    EXPECT_EQ(GetLongPathNameW(path.c_str(), nullptr, 0), path.size() + 1);
    // The buffer may hold the path itself.
    std::copy(path.begin(), path.end(), buffer);
    // std::copy brings no terminator along, and the buffer is about to be read as the input
    // string.
    buffer[path.size()] = 0;
    EXPECT_EQ(GetLongPathNameW(buffer, buffer, MAX_PATH), path.size());
    EXPECT_EQ(U(buffer), file.string());
    EXPECT_EQ(GetLongPathNameW(W(scratch.Path() / "missing").c_str(), buffer, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(VolumeTest, TheTestsFolderIsOnTheVolumeTheSystemNames)
{
    ORBELLE_REQUIRE_TOOL("findmnt");
    ORBELLE_REQUIRE_TOOL("stat");
    TestSupport::ScratchFolder scratch("volume");
    const std::string folder = scratch.Path().string();
    WCHAR label[MAX_PATH + 1] = {};
    WCHAR fileSystem[MAX_PATH + 1] = {};
    DWORD serial = 0;
    DWORD longest = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetVolumeInformationW(W(folder).c_str(), label, MAX_PATH + 1, &serial, &longest, &flags,
                                      fileSystem, MAX_PATH + 1))
        << GetLastError();
    const auto mount = TestSupport::RunTool({"findmnt", "-n", "-o", "FSTYPE", "--target", folder});
    ASSERT_TRUE(mount.Succeeded()) << mount.Describe();
    // The tool ends its answer with a line break, so one is added before comparing.
    EXPECT_EQ(U(fileSystem) + "\n", mount.out);
    const auto names = TestSupport::RunTool({"stat", "-f", "-c", "%l", folder});
    ASSERT_TRUE(names.Succeeded()) << names.Describe();
    EXPECT_EQ(std::to_string(longest) + "\n", names.out);
    // Masked, so a file system may report further flags without failing the test.
    EXPECT_EQ(flags & (FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES),
              FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES);
    // A second folder of the same volume answers the same.
    fs::create_directory(scratch.Path() / "inner");
    DWORD again = 0;
    // Only the serial number is asked for; the other outputs may be null.
    ASSERT_TRUE(GetVolumeInformationW(W(scratch.Path() / "inner").c_str(), nullptr, 0, &again, nullptr,
                                      nullptr, nullptr, 0));
    EXPECT_EQ(again, serial);

    // Too small a buffer, and a path that does not exist.
    WCHAR tiny[1] = {};
    // One character has room for the terminator alone, so no file system name can fit.
    EXPECT_FALSE(GetVolumeInformationW(W(folder).c_str(), nullptr, 0, nullptr, nullptr, nullptr, tiny, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
    EXPECT_FALSE(GetVolumeInformationW(W(scratch.Path() / "missing").c_str(), label, MAX_PATH, nullptr,
                                       nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST(VolumeTest, TheLabelIsTheOneTheDeviceManagerPublishes)
{
    // A disc mounted at the test's folder, with the device numbers of /dev/null, and a label link
    // to that device as the device manager writes it.
    TestSupport::ScratchFolder scratch("volume-label");
    struct stat null
    {
    };
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    const fs::path labels = scratch.Path() / "by-label";
    fs::create_directory(labels);
    // The link's name holds the four characters \x20, the device manager's escape for a space,
    // which has to come back decoded in the label.
    fs::create_symlink("/dev/null", labels / "Holiday\\x20disc");
    // A label for a different device, which must not be picked.
    fs::create_symlink("/dev/zero", labels / "Other");
    const fs::path mountInfo = scratch.Path() / "mountinfo";
    // Two mounts cover the folder: the root, and the folder itself with the numbers of /dev/null.
    // The closer one has to win, giving iso9660 and not ext4.
    Put(mountInfo, "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                   "2 1 " +
                       std::to_string(major(null.st_rdev)) + ":" + std::to_string(minor(null.st_rdev)) +
                       " / " + scratch.Path().string() + " ro - iso9660 /dev/sr0 ro\n");
    // Both setters hand back the earlier value. Results are kept in variables until the old values
    // are restored, since a failing ASSERT would leave the function and carry the fake table into
    // later tests.
    const std::string previousMounts = Platform::SetMountInfoFile(mountInfo.string());
    const std::string previousLabels = Platform::SetDiskLabelFolder(labels.string());
    WCHAR label[MAX_PATH] = {};
    WCHAR fileSystem[MAX_PATH] = {};
    const bool answered = GetVolumeInformationW(W(scratch.Path()).c_str(), label, MAX_PATH, nullptr, nullptr,
                                                nullptr, fileSystem, MAX_PATH);
    // "Holiday disc" needs 13 characters with its terminator.
    WCHAR small[5] = {};
    const bool tooSmall =
        GetVolumeInformationW(W(scratch.Path()).c_str(), small, 5, nullptr, nullptr, nullptr, nullptr, 0);
    Platform::SetDiskLabelFolder(previousLabels);
    Platform::SetMountInfoFile(previousMounts);
    ASSERT_TRUE(answered);
    EXPECT_EQ(U(label), "Holiday disc");
    EXPECT_EQ(U(fileSystem), "iso9660");
    EXPECT_FALSE(tooSmall);
}
