/*
 * Checks library loading, symbol lookup and unloading through the Win32-style calls, once with a
 * real shared object built for the tests and once with system libraries that the platform supplies
 * itself. The sample library's load state is observed from outside through an environment
 * variable, so a test can tell a dropped reference from a real unload. Failure cases compare the
 * last error code, which has to be read straight after the failing call.
 */
#include "platform/win/WinLibrary.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinPdh.h"
#include "platform/win/WinString.h"
#include "platform/win/WinSystemInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const char* const kSample = ORBELLE_BUILD_DIR "/bin/tests/SampleLibrary.so";

std::u16string U16(const std::string& s)
{
    return Platform::Utf8ToUtf16(s);
}

// An unset variable counts as 0, so "never loaded" and "unloaded again" look the same to the
// tests.
int LoadedCount()
{
    const char* value = std::getenv("SAMPLE_LIBRARY_LOADED");
    return value ? std::atoi(value) : 0;
}

} // namespace

TEST(LibraryTest, LoadsCallsAndUnloadsALibrary)
{
    HMODULE module = LoadLibraryW(U16(kSample).c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    EXPECT_EQ(LoadedCount(), 1);
    auto add = reinterpret_cast<int (*)(int, int)>(GetProcAddress(module, "SampleAdd"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(2, 40), 42);
    EXPECT_EQ(GetProcAddress(module, "SampleMissing"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    // The handle names the file, and a second load is the same module, counted.
    WCHAR path[4096];
    ASSERT_GT(GetModuleFileNameW(module, path, 4096), 0u);
    EXPECT_EQ(std::filesystem::canonical(Platform::Utf16ToUtf8(path)), std::filesystem::canonical(kSample));
    // This load raises the count to two, while GetModuleHandleW below takes no reference. That is
    // why exactly two FreeLibrary calls follow before the library goes.
    EXPECT_EQ(LoadLibraryW(U16(kSample).c_str()), module);
    EXPECT_EQ(GetModuleHandleW(U16(kSample).c_str()), module);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(LoadedCount(), 1) << "still loaded once";
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(LoadedCount(), 0) << "unloaded";
    // The handle is stale from here on: freeing it or looking up a symbol through it has to fail
    // cleanly instead of reaching into the unloaded library.
    EXPECT_FALSE(FreeLibrary(module));
    EXPECT_EQ(GetProcAddress(module, "SampleAdd"), nullptr);
    EXPECT_EQ(GetModuleHandleW(U16(kSample).c_str()), nullptr);
}

TEST(LibraryTest, NamesAndFailures)
{
    TestSupport::ScratchFolder scratch("library");
    // A program's "Helper.dll" may be "Helper.so".
    std::filesystem::copy_file(kSample, scratch.Path() / "Helper.so");
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the loop tries to load it.
    std::ofstream(scratch.File("NotALibrary.so")) << "text, not a library\n";
    struct Case
    {
        std::string name;
        DWORD error; // 0: loads
    } cases[] = {
        {scratch.File("Helper.dll"), 0},
        {scratch.File("Helper.so"), 0},
        {scratch.File("Missing.dll"), ERROR_MOD_NOT_FOUND},
        {scratch.File("NotALibrary.so"), ERROR_BAD_EXE_FORMAT},
        {scratch.Path().string(), ERROR_MOD_NOT_FOUND},
        {"orbelle-no-such-library.so", ERROR_MOD_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Clears the code left by the previous case. Neighbouring cases expect the same error, so
        // a stale value could otherwise pass for a fresh one.
        SetLastError(0);
        HMODULE module = LoadLibraryW(U16(c.name).c_str());
        if (c.error == 0) {
            ASSERT_NE(module, nullptr) << c.name;
            EXPECT_NE(GetProcAddress(module, "SampleName"), nullptr) << c.name;
            EXPECT_TRUE(FreeLibrary(module));
        } else {
            EXPECT_EQ(module, nullptr) << c.name;
            EXPECT_EQ(GetLastError(), c.error) << c.name;
        }
    }
}

TEST(LibraryTest, SystemLibrariesAreBuiltIn)
{
    struct Case
    {
        const char16_t* library;
        const char* name;
        FARPROC address; // null: not exported
    } cases[] = {
        {u"kernel32.dll", "GetNativeSystemInfo", reinterpret_cast<FARPROC>(&GetNativeSystemInfo)},
        {u"KERNEL32.DLL", "GetProductInfo", reinterpret_cast<FARPROC>(&GetProductInfo)},
        {u"kernel32", "CreateToolhelp32Snapshot", nullptr},
        {u"pdh.dll", "PdhCollectQueryData", reinterpret_cast<FARPROC>(&PdhCollectQueryData)},
        {u"Pdh.dll", "PdhGetFormattedCounterValue", reinterpret_cast<FARPROC>(&PdhGetFormattedCounterValue)},
    };
    for (const Case& c : cases) {
        HMODULE module = LoadLibraryW(c.library);
        ASSERT_NE(module, nullptr) << c.name;
        EXPECT_EQ(GetModuleHandleW(c.library), module) << c.name;
        // Comparing with the address linked into the test proves that lookup by name and a direct
        // call reach the same function. The null entry covers a name that is missing from a
        // library which does load.
        EXPECT_EQ(GetProcAddress(module, c.name), c.address) << c.name;
        EXPECT_TRUE(FreeLibrary(module));
    }
    EXPECT_NE(LoadLibraryW(u"kernel32.dll"), LoadLibraryW(u"pdh.dll"));
    // The built-in modules are part of the platform library.
    WCHAR path[4096];
    ASSERT_GT(GetModuleFileNameW(GetModuleHandleW(u"kernel32.dll"), path, 4096), 0u);
    EXPECT_NE(Platform::Utf16ToUtf8(path).find("liborbelle_win"), std::string::npos);
    // A null name asks for the program's own module.
    EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
}
