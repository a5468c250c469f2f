// regseed: merging a registry file into the hives of an installation.

#include "platform/testing/ToolRun.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* kRegSeed = ORBELLE_BUILD_DIR "/bin/regseed";

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct RunResult
{
    int exitCode = -1;
    std::string stderrText;
};

RunResult RunRegSeed(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {kRegSeed};
    argv.insert(argv.end(), args.begin(), args.end());
    const TestSupport::ToolResult result = TestSupport::RunTool(argv);
    EXPECT_TRUE(result.started) << result.err;
    RunResult run;
    run.exitCode = result.exitCode;
    run.stderrText = result.err;
    return run;
}

std::optional<std::u16string> QueryText(HKEY root, const char16_t* path, const char16_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    WCHAR buffer[256] = {};
    DWORD size = sizeof buffer - sizeof(WCHAR);
    const LSTATUS rc = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::u16string(buffer);
}

class RegSeedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* saved = std::getenv("ORBELLE_REGISTRY_DIR");
        if (saved) {
            savedDir_ = saved;
        }
        const char* tmp = std::getenv("TMPDIR");
        root_ = fs::path(tmp && *tmp ? tmp : "/tmp") /
                ("regseed-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "install" / "registry");
        fs::create_directories(root_ / "user");
        // The user's hive goes where the registry puts it: here ORBELLE_REGISTRY_DIR.
        ::setenv("ORBELLE_REGISTRY_DIR", (root_ / "user").c_str(), 1);
    }

    void TearDown() override
    {
        if (savedDir_) {
            ::setenv("ORBELLE_REGISTRY_DIR", savedDir_->c_str(), 1);
        } else {
            ::unsetenv("ORBELLE_REGISTRY_DIR");
        }
    }

    fs::path root_;
    std::optional<std::string> savedDir_;
};

TEST_F(RegSeedTest, MergesEachRootIntoItsHive)
{
    WriteFile(root_ / "install" / "registry" / "HKEY_LOCAL_MACHINE.reg",
              "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Orbelle]\n"
              "\"Kept\"=\"old\"\n\"CurLang\"=\"old\"\n");
    WriteFile(root_ / "installer.reg",
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Orbelle]\r\n\"CurLang\"=\"English\"\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Orbelle\\Cutlane]\r\n\"Path\"=\"/opt/orbelle/bin\"\r\n"
              "[HKEY_CLASSES_ROOT\\.orb]\r\n@=\"Orbelle.Project\"\r\n"
              "[HKEY_CURRENT_USER\\Software\\Orbelle\\Common]\r\n\"UseSil\"=\"1\"\r\n");
    const RunResult run = RunRegSeed({(root_ / "installer.reg").string(), (root_ / "install").string()});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;

    EXPECT_EQ(QueryText(HKEY_CURRENT_USER, u"Software\\Orbelle\\Common", u"UseSil"), u"1");
    EXPECT_FALSE(fs::exists(root_ / "user" / "HKEY_LOCAL_MACHINE.reg"));

    ::setenv("ORBELLE_REGISTRY_DIR", (root_ / "install" / "registry").c_str(), 1);
    EXPECT_EQ(QueryText(HKEY_LOCAL_MACHINE, u"Software\\Orbelle", u"Kept"), u"old");
    EXPECT_EQ(QueryText(HKEY_LOCAL_MACHINE, u"Software\\Orbelle", u"CurLang"), u"English");
    EXPECT_EQ(QueryText(HKEY_LOCAL_MACHINE, u"Software\\Orbelle\\Cutlane", u"Path"), u"/opt/orbelle/bin");
    EXPECT_EQ(QueryText(HKEY_CLASSES_ROOT, u".orb", u""), u"Orbelle.Project");
    EXPECT_FALSE(fs::exists(root_ / "install" / "registry" / "HKEY_CURRENT_USER.reg"));

    // Seeding again changes nothing more.
    const std::string before = ReadFile(root_ / "install" / "registry" / "HKEY_LOCAL_MACHINE.reg");
    ASSERT_EQ(RunRegSeed({(root_ / "installer.reg").string(), (root_ / "install").string()}).exitCode, 0);
    EXPECT_EQ(ReadFile(root_ / "install" / "registry" / "HKEY_LOCAL_MACHINE.reg"), before);
}

TEST_F(RegSeedTest, RefusesWhatItCannotUse)
{
    const std::string damagedHive =
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\X]\n\"a\"=hex:zz\n";
    const fs::path machineHive = root_ / "install" / "registry" / "HKEY_LOCAL_MACHINE.reg";
    const std::string good =
        "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software]\n\"a\"=\"1\"\n";
    WriteFile(root_ / "good.reg", good);
    WriteFile(root_ / "bad.reg",
              "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software]\n\"a\"=\"1\n");
    WriteFile(root_ / "users.reg", "Windows Registry Editor Version 5.00\n\n[HKEY_USERS\\S-1]\n");

    struct Case
    {
        const char* what;
        std::vector<std::string> args;
        const char* mentions;
    };
    const std::string install = (root_ / "install").string();
    const std::vector<Case> cases = {
        {"no arguments", {}, "usage"},
        {"unreadable file", {(root_ / "missing.reg").string(), install}, "missing.reg"},
        {"unparsable file", {(root_ / "bad.reg").string(), install}, "line 4"},
        {"a root without a hive", {(root_ / "users.reg").string(), install}, "HKEY_USERS"},
        {"not a folder", {(root_ / "good.reg").string(), (root_ / "nowhere").string()}, "nowhere"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunResult run = RunRegSeed(c.args);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.stderrText.find(c.mentions), std::string::npos) << run.stderrText;
        EXPECT_FALSE(fs::exists(machineHive));
    }

    // A damaged hive stays as it is.
    WriteFile(machineHive, damagedHive);
    const RunResult run = RunRegSeed({(root_ / "good.reg").string(), install});
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.stderrText.find(machineHive.string()), std::string::npos) << run.stderrText;
    EXPECT_EQ(ReadFile(machineHive), damagedHive);
}

} // namespace
