#include "platform/testing/ChildProcess.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

// A name no other test run shares, so runs side by side never meet.
std::string UniqueName(const char* what)
{
    return std::string("OrbelleTest.event.") + what + "." + std::to_string(::getpid());
}

std::u16string W(const std::string& s)
{
    return Platform::Utf8ToUtf16(s);
}

} // namespace

// The other process: opens the parent's events by name, tells it that it is about to wait, and
// waits for the parent's signal.
TEST(NamedEventTest, ChildWaitsForTheParentsSignal)
{
    const char* name = std::getenv("ORBELLE_EVENT_CHILD");
    if (!name) {
        GTEST_SKIP() << "runs as the child of SetInOneProcessWakesAWaiterInAnother";
    }
    HANDLE wake = OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, W(name).c_str());
    ASSERT_NE(wake, nullptr) << GetLastError();
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, W(std::string(name) + ".ready").c_str());
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(wake, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(SetEvent(ready));
    EXPECT_EQ(WaitForSingleObject(wake, 60000), WAIT_OBJECT_0);
    CloseHandle(ready);
    CloseHandle(wake);
}

TEST(NamedEventTest, SetInOneProcessWakesAWaiterInAnother)
{
    const std::string name = UniqueName("wake");
    HANDLE wake = CreateEventW(nullptr, FALSE, FALSE, W(name).c_str());
    ASSERT_NE(wake, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, W(name + ".ready").c_str());
    ASSERT_NE(ready, nullptr);

    const pid_t child = TestSupport::StartSelf("NamedEventTest.ChildWaitsForTheParentsSignal",
                                               {"ORBELLE_EVENT_CHILD=" + name});
    ASSERT_GT(child, 0);
    ASSERT_EQ(WaitForSingleObject(ready, 60000), WAIT_OBJECT_0);
    // The child is waiting (or about to): one signal of the automatic event wakes it and is
    // taken by it, so none is left for this process.
    ASSERT_TRUE(SetEvent(wake));
    EXPECT_EQ(TestSupport::WaitChild(child, 90), 0);
    EXPECT_EQ(WaitForSingleObject(wake, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // The manual event the child set stays set for every process until it is reset.
    EXPECT_EQ(WaitForSingleObject(ready, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(ready, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(ready));
    EXPECT_EQ(WaitForSingleObject(ready, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(ready);
    CloseHandle(wake);
}

TEST(NamedEventTest, AnEventLivesWhileAHandleIsOpenAndKeepsItsFirstKind)
{
    const std::u16string name = W(UniqueName("kind"));
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    HANDLE first = CreateEventW(nullptr, TRUE, TRUE, name.c_str());
    ASSERT_NE(first, nullptr);
    // A second creation meets the first event: manual and set, whatever it asks for.
    HANDLE second = CreateEventW(nullptr, FALSE, FALSE, name.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    CloseHandle(first);
    CloseHandle(second);
    // Once the last handle is closed the name is free: a new event starts with its own state.
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
    HANDLE fresh = CreateEventW(nullptr, FALSE, FALSE, name.c_str());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(fresh, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    CloseHandle(fresh);
}
