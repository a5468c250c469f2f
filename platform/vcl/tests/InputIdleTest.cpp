#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinProcess.h"
#include "platform/win/WinString.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kChildFolder = "ORBELLE_INPUT_IDLE_CHILD";

std::string SelfPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

// Waits in the child for a file the parent makes, checking every few milliseconds.
bool WaitForFile(const std::filesystem::path& path, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace

// The started program: a form opens only after the parent says "go" and a short delay.
TEST(InputIdleChild, OpensAFormWhenTold)
{
    const char* folder = std::getenv(kChildFolder);
    if (!folder) {
        GTEST_SKIP() << "runs only as the child of InputIdleTest.ReturnsOnceTheChildsFormExists";
    }
    const std::filesystem::path scratch = folder;
    ASSERT_TRUE(WaitForFile(scratch / "go", 60));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto* form = new TForm(nullptr);
    form->SetCaption(u"Started program");
    form->Show();
    ASSERT_NE(form->Handle(), nullptr);
    // Keeps its form until the parent has seen it.
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return std::filesystem::exists(scratch / "done"); }, 60000));
    delete form;
}

TEST(InputIdleTest, ReturnsOnceTheChildsFormExists)
{
    TestSupport::ScratchFolder scratch("input-idle");
    ::setenv(kChildFolder, scratch.Path().c_str(), 1); // the child gets the caller's environment
    std::u16string line =
        u"\"" + Platform::Utf8ToUtf16(SelfPath()) + u"\" --gtest_filter=InputIdleChild.OpensAFormWhenTold";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
    ::unsetenv(kChildFolder);

    // No form before "go".
    EXPECT_EQ(WaitForInputIdle(info.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForInputIdle(info.hProcess, 100), static_cast<DWORD>(WAIT_TIMEOUT));
    // The launcher's loop: process messages while the started program is not ready. The child
    // is told to make its form only after the loop's first look found it not ready: told before,
    // a parent held back longer than the child's delay would find the form at its first look.
    int timeouts = 0;
    bool told = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    DWORD result = WAIT_TIMEOUT;
    while ((result = WaitForInputIdle(info.hProcess, 0)) == static_cast<DWORD>(WAIT_TIMEOUT) &&
           std::chrono::steady_clock::now() < until) {
        ++timeouts;
        if (!told) {
            std::ofstream(scratch.File("go")) << "1";
            told = true;
        }
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(result, 0u);
    EXPECT_GT(timeouts, 0) << "the form came after a delay";
    EXPECT_EQ(WaitForInputIdle(info.hProcess, INFINITE), 0u) << "and stays ready";

    std::ofstream(scratch.File("done")) << "1";
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
    DWORD code = 1;
    ASSERT_TRUE(GetExitCodeProcess(info.hProcess, &code));
    EXPECT_EQ(code, 0u);
    // An ended program is no longer waited for.
    EXPECT_EQ(WaitForInputIdle(info.hProcess, 1000), WAIT_FAILED);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    EXPECT_EQ(WaitForInputIdle(info.hProcess, 0), WAIT_FAILED);
}

TEST(InputIdleTest, AProgramThatEndedWithoutAFormFailsAZeroWait)
{
    // A caller polls with a zero time-out until the program takes input; a program that never
    // makes a form must end that loop once it has ended.
    std::u16string commandLine = u"true";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info));
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 60000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForInputIdle(info.hProcess, 0), WAIT_FAILED);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
}
