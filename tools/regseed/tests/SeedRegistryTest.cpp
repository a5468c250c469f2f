// scripts/seed-registry (what scripts/run seeds before it starts a program): the build's server
// registrations and the installer's values reach the registry folder the program reads, and a run
// leaves the build tree alone.

#include "platform/testing/ToolRun.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const char* kSeedScript = ORBELLE_SOURCE_DIR "/scripts/seed-registry";

void WriteFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A value read through the platform's registry from the hives of folder, as a program started with
// ORBELLE_REGISTRY_DIR=folder reads it.
std::optional<std::string> ReadText(const fs::path& folder, HKEY root, const char16_t* path,
                                    const char16_t* name)
{
    std::optional<std::string> saved;
    if (const char* now = std::getenv("ORBELLE_REGISTRY_DIR")) {
        saved = now;
    }
    ::setenv("ORBELLE_REGISTRY_DIR", folder.c_str(), 1);
    std::optional<std::string> value;
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        WCHAR buffer[1024] = {};
        DWORD size = sizeof buffer - sizeof(WCHAR);
        if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) ==
            ERROR_SUCCESS) {
            value = Platform::Utf16ToUtf8(std::u16string(buffer));
        }
        RegCloseKey(key);
    }
    if (saved) {
        ::setenv("ORBELLE_REGISTRY_DIR", saved->c_str(), 1);
    } else {
        ::unsetenv("ORBELLE_REGISTRY_DIR");
    }
    return value;
}

// A build tree of its own: the real regseed in bin/, the machine hives of registry/ holding one
// server registration; its folder name needs the .reg escapes.
class SeedRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        root_ =
            fs::path(tmp && *tmp ? tmp : "/tmp") /
            ("seed-registry-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        build_ = root_ / "build \"a\\b\"";
        fs::create_directories(build_ / "bin");
        fs::create_directories(build_ / "registry");
        fs::create_symlink(ORBELLE_BUILD_DIR "/bin/regseed", build_ / "bin" / "regseed");
        WriteFile(build_ / "registry" / "HKEY_CLASSES_ROOT.reg",
                  "Windows Registry Editor Version 5.00\n\n"
                  "[HKEY_CLASSES_ROOT\\CLSID\\{6E1C2A40-3B5D-4F7E-9A21-0C5D8E7F1AFF}\\InprocServer32]\n"
                  "@=\"/opt/orbelle/lib/Server.so\"\n");
        WriteFile(build_ / "registry" / "HKEY_LOCAL_MACHINE.reg",
                  "Windows Registry Editor Version "
                  "5.00\n\n[HKEY_LOCAL_MACHINE\\Software\\Server]\n\"Made\"=\"1\"\n");
    }

    void TearDown() override { fs::remove_all(root_); }

    TestSupport::ToolResult Seed(const std::string& registryDir) const
    {
        TestSupport::ToolOptions options;
        options.environment = {"ORBELLE_REGISTRY_DIR=" + registryDir};
        return TestSupport::RunTool({kSeedScript, build_.string()}, options);
    }

    fs::path root_;
    fs::path build_;
};

TEST_F(SeedRegistryTest, AFolderOfTheCallersGetsTheInstallersValuesAndTheServersButNotTheBuildTree)
{
    const fs::path folder = root_ / "profile" / "registry"; // not there yet
    const std::string classesBefore = ReadFile(build_ / "registry" / "HKEY_CLASSES_ROOT.reg");
    const std::string machineBefore = ReadFile(build_ / "registry" / "HKEY_LOCAL_MACHINE.reg");
    const TestSupport::ToolResult first = Seed(folder.string());
    ASSERT_TRUE(first.Succeeded()) << first.Describe();
    EXPECT_EQ(first.out, folder.string() + "\n") << "the folder the program is then started with";

    const std::string bin = (build_ / "bin").string();
    for (const char16_t* program : {u"Panecast", u"Capstow", u"Platterly"}) {
        const std::u16string key = u"Software\\Orbelle\\" + std::u16string(program);
        EXPECT_EQ(ReadText(folder, HKEY_LOCAL_MACHINE, key.c_str(), u"PathToExe"),
                  bin + "/" + Platform::Utf16ToUtf8(program));
    }
    EXPECT_EQ(ReadText(folder, HKEY_CLASSES_ROOT,
                       u"CLSID\\{6E1C2A40-3B5D-4F7E-9A21-0C5D8E7F1AFF}\\InprocServer32", u""),
              "/opt/orbelle/lib/Server.so");
    EXPECT_EQ(ReadText(folder, HKEY_LOCAL_MACHINE, u"Software\\Server", u"Made"), "1");

    // The build tree is only read: its hives are as they were, nothing is added beside them.
    EXPECT_EQ(ReadFile(build_ / "registry" / "HKEY_CLASSES_ROOT.reg"), classesBefore);
    EXPECT_EQ(ReadFile(build_ / "registry" / "HKEY_LOCAL_MACHINE.reg"), machineBefore);
    EXPECT_EQ(ReadText(build_ / "registry", HKEY_LOCAL_MACHINE, u"Software\\Orbelle\\Panecast", u"PathToExe"),
              std::nullopt);

    // A second run keeps what the programs wrote meanwhile.
    {
        std::optional<std::string> saved;
        if (const char* now = std::getenv("ORBELLE_REGISTRY_DIR")) {
            saved = now;
        }
        ::setenv("ORBELLE_REGISTRY_DIR", folder.c_str(), 1);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Orbelle\\Cutlane", 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::u16string mine = u"mine";
        RegSetValueExW(key, u"Kept", 0, REG_SZ, reinterpret_cast<const BYTE*>(mine.c_str()),
                       static_cast<DWORD>((mine.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
        if (saved) {
            ::setenv("ORBELLE_REGISTRY_DIR", saved->c_str(), 1);
        } else {
            ::unsetenv("ORBELLE_REGISTRY_DIR");
        }
    }
    ASSERT_TRUE(Seed(folder.string()).Succeeded());
    EXPECT_EQ(ReadText(folder, HKEY_LOCAL_MACHINE, u"Software\\Orbelle\\Cutlane", u"Kept"), "mine");
}

TEST_F(SeedRegistryTest, WithoutAFolderTheUsersOwnRegistryFolderIsSeededAndNamed)
{
    // The folder of the user's hive, which the program then reads every hive from.
    const fs::path config = root_ / "config";
    TestSupport::ToolOptions options;
    options.environment = {"ORBELLE_REGISTRY_DIR=", "XDG_CONFIG_HOME=" + config.string()};
    const TestSupport::ToolResult seed = TestSupport::RunTool({kSeedScript, build_.string()}, options);
    ASSERT_TRUE(seed.Succeeded()) << seed.Describe();
    const fs::path folder = config / "orbelle" / "registry";
    EXPECT_EQ(seed.out, folder.string() + "\n");
    EXPECT_EQ(ReadText(folder, HKEY_LOCAL_MACHINE, u"Software\\Orbelle\\Panecast", u"PathToExe"),
              (build_ / "bin" / "Panecast").string());
    EXPECT_EQ(ReadText(folder, HKEY_LOCAL_MACHINE, u"Software\\Server", u"Made"), "1");
    EXPECT_EQ(ReadText(build_ / "registry", HKEY_LOCAL_MACHINE, u"Software\\Orbelle\\Panecast", u"PathToExe"),
              std::nullopt);
}

} // namespace
