#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"
#include "platform/win/WinVersion.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FileHandleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/filehandles.XXXXXX";
        std::vector<char> buffer(base.begin(), base.end());
        buffer.push_back(0);
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        root_ = buffer.data();
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    std::u16string Path(const std::string& name) const { return Platform::Utf8ToUtf16(root_ + "/" + name); }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(root_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    HANDLE Open(const std::string& name, DWORD access, DWORD disposition) const
    {
        return CreateFileW(Path(name).c_str(), access, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
    }

    std::string root_;
};

TEST_F(FileHandleTest, CreationDispositionsFollowWindows)
{
    struct Case
    {
        const char* name;
        DWORD disposition;
        bool exists;
        bool opens;
        DWORD error;
        const char* contentAfter; // null: no file
    };
    const Case cases[] = {
        {"create new, missing", CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {"create new, existing", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {"create always, existing", CREATE_ALWAYS, true, true, ERROR_SUCCESS, ""},
        {"open existing, missing", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {"open existing, existing", OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {"open always, missing", OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {"truncate existing", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(root_ + "/f");
        if (c.exists) {
            std::ofstream(root_ + "/f") << "old";
        }
        HANDLE file = Open("f", GENERIC_READ | GENERIC_WRITE, c.disposition);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error));
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(file));
        }
        EXPECT_EQ(fs::exists(root_ + "/f"), c.contentAfter != nullptr);
        if (c.contentAfter) {
            EXPECT_EQ(Read("f"), c.contentAfter);
        }
    }
    // A folder is not a file, and a missing folder is reported as a path.
    fs::create_directory(root_ + "/folder");
    EXPECT_EQ(Open("folder", GENERIC_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Open("missing/f", GENERIC_WRITE, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// The readers read at offsets with an OVERLAPPED structure; the writers append, seek back and
// ask for the size.
TEST_F(FileHandleTest, ReadsAtOffsetsWritesAndMovesThePointer)
{
    HANDLE file = Open("data", GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "0123456789", 10, &done, nullptr));
    EXPECT_EQ(done, 10u);
    LARGE_INTEGER size{};
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 10);

    char buffer[8] = {};
    OVERLAPPED at{};
    at.Offset = 6;
    ASSERT_TRUE(ReadFile(file, buffer, 8, &done, &at));
    EXPECT_EQ(std::string(buffer, done), "6789"); // short at the end of the file
    at.Offset = 20;
    ASSERT_TRUE(ReadFile(file, buffer, 8, &done, &at));
    EXPECT_EQ(done, 0u); // beyond the end: success with nothing read

    LARGE_INTEGER distance{};
    LARGE_INTEGER position{};
    distance.QuadPart = 2;
    ASSERT_TRUE(SetFilePointerEx(file, distance, &position, FILE_BEGIN));
    EXPECT_EQ(position.QuadPart, 2);
    ASSERT_TRUE(WriteFile(file, "ab", 2, &done, nullptr));
    distance.QuadPart = -1;
    ASSERT_TRUE(SetFilePointerEx(file, distance, &position, FILE_END));
    EXPECT_EQ(position.QuadPart, 9);
    ASSERT_TRUE(ReadFile(file, buffer, 8, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "9");
    distance.QuadPart = -100;
    EXPECT_FALSE(SetFilePointerEx(file, distance, &position, FILE_CURRENT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(GetFileType(file), static_cast<DWORD>(FILE_TYPE_DISK));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(Read("data"), "01ab456789");

    EXPECT_FALSE(ReadFile(file, buffer, 1, &done, nullptr)); // closed
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(FileHandleTest, DevicesAndPipesAreToldFromFiles)
{
    HANDLE full = CreateFileW(u"/dev/full", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(full, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(full), static_cast<DWORD>(FILE_TYPE_CHAR));
    DWORD done = 0;
    EXPECT_FALSE(WriteFile(full, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISK_FULL));
    CloseHandle(full);

    // A pipe without a writer opens at once instead of blocking the reader.
    ASSERT_EQ(mkfifo((root_ + "/pipe").c_str(), 0600), 0);
    HANDLE pipe = Open("pipe", GENERIC_READ, OPEN_EXISTING);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(pipe), static_cast<DWORD>(FILE_TYPE_PIPE));
    CloseHandle(pipe);
}

TEST_F(FileHandleTest, PrivateFoldersAreNewAndTheUsersAlone)
{
    const std::u16string parent = Platform::Utf8ToUtf16(root_ + "/");
    const std::u16string first = Platform::CreatePrivateFolder(parent, u"run-");
    const std::u16string second = Platform::CreatePrivateFolder(parent, u"run-");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(Platform::Utf16ToUtf8(first).c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(fs::path(Platform::Utf16ToUtf8(first)).filename().string().rfind("run-", 0), 0u);
    EXPECT_TRUE(Platform::CreatePrivateFolder(parent + u"missing/", u"run-").empty());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// Each case on a thread of its own, so the test's thread keeps its scheduling.
TEST(ThreadSchedulingTest, PrioritiesBecomeNiceValuesOfTheThread)
{
    struct Case
    {
        int priority;
        bool accepted;
        int nice; // when accepted and not raised
    };
    const Case cases[] = {
        {THREAD_PRIORITY_IDLE, true, 19},
        {THREAD_PRIORITY_LOWEST, true, 10},
        {THREAD_PRIORITY_BELOW_NORMAL, true, 5},
        {THREAD_PRIORITY_NORMAL, true, 0},
        {7, false, 0},
    };
    for (const Case& c : cases) {
        std::thread([&] {
            SCOPED_TRACE(c.priority);
            EXPECT_EQ(SetThreadPriority(GetCurrentThread(), c.priority) != FALSE, c.accepted);
            if (c.accepted) {
                EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), c.nice);
                EXPECT_EQ(GetThreadPriority(GetCurrentThread()), c.priority);
            } else {
                EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
            }
        }).join();
    }
    // A raise succeeds whether or not the host allows it.
    std::thread([] {
        EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST));
        EXPECT_LE(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), 0);
    }).join();
    // A niceness set outside these calls reads as the nearest level.
    std::thread([] {
        ASSERT_EQ(setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 12), 0);
        EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_LOWEST);
    }).join();
    EXPECT_FALSE(SetThreadPriority(INVALID_HANDLE_VALUE, THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetThreadPriority(INVALID_HANDLE_VALUE), THREAD_PRIORITY_ERROR_RETURN);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(ThreadSchedulingTest, AffinityIsAPartOfTheProcessMask)
{
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    ASSERT_NE(processMask, 0u);
    EXPECT_EQ(processMask & ~systemMask, 0u);
    const DWORD_PTR first = processMask & (~processMask + 1); // the lowest processor of the process
    std::thread([&] {
        EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), first), processMask);
        EXPECT_EQ(sched_getcpu(), __builtin_ctzll(first));
        EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), 0), 0u);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        if (~processMask != 0) {
            EXPECT_EQ(SetThreadAffinityMask(GetCurrentThread(), ~processMask), 0u);
        }
    }).join();
}

} // namespace
