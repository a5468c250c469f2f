// The settings in the registry and the first-run default of the video output: the defaults for
// each Windows version with and without earlier settings, the migration of older values, and the
// folders the settings make.

#include "cutlane/Settings.h"
#include "cutlane/CutlaneStartUp.h"
#include "shell/TPCConfigData.h"

#include "foundation/QivRegistry.h"
#include "foundation/SuiteConstants.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

const UnicodeString kSettingsKey = UnicodeString(CutlaneRegistryKey) + u"Settings\\";

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { UseWindows("10.0.19045"); }
    void TearDown() override
    {
        PCConfigData = nullptr;
        unsetenv("ORBELLE_WINVER");
    }

    void UseWindows(const char* version)
    {
        setenv("ORBELLE_WINVER", version, 1);
        config = std::make_unique<TPCConfigData>(nullptr);
        PCConfigData = config.get();
    }

    static QivRegistry Common() { return QivRegistry(HKEY_CURRENT_USER, CommonRegistryKey); }
    static bool CommonHas(const char16_t* name) { return Common().ValueExists(name); }
    static int CommonInt(const char16_t* name) { return Common().ReadInteger(name, -100); }

    std::unique_ptr<TPCConfigData> config;
};

TEST_F(SettingsTest, FirstRunDefaultOnEachWindowsVersion)
{
    enum State
    {
        Fresh,         // no settings were ever saved, no common value
        CommonZero,    // no settings, the common value 0
        SettingsSaved, // the settings key exists, no common value
    };
    struct Case
    {
        const char* windows;
        State state;
        int expected; // -1: no value
    } cases[] = {
        {"6.1.7601", Fresh, -1},  {"6.1.7601", CommonZero, 0},   {"6.1.7601", SettingsSaved, -1},
        {"6.3.9600", Fresh, 1},   {"6.3.9600", CommonZero, 0},   {"6.3.9600", SettingsSaved, -1},
        {"10.0.19045", Fresh, 1}, {"10.0.19045", CommonZero, 0}, {"10.0.19045", SettingsSaved, -1},
        {"10.0.22631", Fresh, 1}, {"10.0.22631", CommonZero, 0}, {"10.0.22631", SettingsSaved, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.windows) + " state " + std::to_string(c.state));
        QivRegistry(HKEY_CURRENT_USER, CutlaneRegistryKey).DeleteKey(u"Settings\\");
        Common().DeleteValue(u"VideoOutputMethod");
        if (c.state == CommonZero) {
            Common().WriteInteger(u"VideoOutputMethod", 0);
        } else if (c.state == SettingsSaved) {
            QivRegistry(HKEY_CURRENT_USER, kSettingsKey).WriteBool(u"KeepSoundQuality", true);
        }
        UseWindows(c.windows);
        WriteFirstRunDefault();
        if (c.expected < 0) {
            EXPECT_FALSE(CommonHas(u"VideoOutputMethod"));
        } else {
            EXPECT_EQ(CommonInt(u"VideoOutputMethod"), c.expected);
        }
    }
}

TEST_F(SettingsTest, FreshUserGetsTheDefaultsWrittenByLoad)
{
    for (const char* windows : {"6.1.7601", "6.3.9600", "10.0.22631"}) {
        SCOPED_TRACE(windows);
        QivRegistry(HKEY_CURRENT_USER, u"Software\\Orbelle\\").DeleteKey(u"Common\\");
        UseWindows(windows);
        const bool eight = std::string(windows) != "6.1.7601";
        Settings settings;
        settings.Load();
        EXPECT_EQ(settings.GetVideoOutputMethod(), eight ? 1 : 0);
        EXPECT_EQ(CommonInt(u"VideoOutputMethod"), eight ? 1 : 0);
        EXPECT_EQ(CommonInt(u"IntelMedia"), 0);
        EXPECT_EQ(CommonInt(u"NvidiaCodec"), 0);
        EXPECT_EQ(CommonInt(u"AmdCodec"), 0);
        EXPECT_TRUE(settings.KeepSoundQuality);
        EXPECT_FALSE(settings.IgnoreExtraDataDifferences);
        EXPECT_TRUE(settings.MessageCharset);
        EXPECT_FALSE(settings.CheckUpdatesOnStart);
        // The temporary folder is the program's folder of the user's data (recordings handed back
        // are kept there), and exists.
        const UnicodeString temp = settings.GetTempDirectory();
        const std::string home = std::getenv("HOME");
        EXPECT_EQ(temp, UnicodeString(home + "/.local/share/orbelle/cutlane_tests/"));
        EXPECT_TRUE(std::filesystem::is_directory(temp.ToUtf8()));
    }
}

TEST_F(SettingsTest, OlderValuesAreTakenOverOnce)
{
    Common().WriteInteger(u"IntelMedia", 1);
    Common().WriteInteger(u"OldIntelMedia", 3);
    TestSupport::ScratchFolder scratch("settings-temp");
    const std::string older = scratch.Path().string() + "/older";
    QivRegistry(HKEY_CURRENT_USER, kSettingsKey + u"Enviroment\\")
        .WriteString(u"TempDirectory", UnicodeString(older));
    QivRegistry(HKEY_CURRENT_USER, kSettingsKey).WriteBool(u"CheckUpdatesOnStart", true);

    Settings settings;
    settings.Load();
    EXPECT_EQ(settings.GetIntelMedia(), 3);
    EXPECT_EQ(CommonInt(u"IntelMedia"), 3);
    EXPECT_FALSE(CommonHas(u"OldIntelMedia"));
    EXPECT_TRUE(settings.CheckUpdatesOnStart);
    // The older folder, with the delimiter appended, made on the way.
    EXPECT_EQ(settings.GetTempDirectory(), UnicodeString(older + "/"));
    EXPECT_TRUE(std::filesystem::is_directory(older));

    QivRegistry program(HKEY_CURRENT_USER, kSettingsKey);
    EXPECT_TRUE(program.KeyExists(u"Enviroment\\")) << "only the next save moves it";
    settings.Save();
    EXPECT_FALSE(program.KeyExists(u"Enviroment\\"));
    EXPECT_EQ(program.ReadString(u"TempDirectory", u""), UnicodeString(older + "/"));

    // A second load keeps the value that the first one made current.
    Settings again;
    again.Load();
    EXPECT_EQ(again.GetIntelMedia(), 3);
    EXPECT_EQ(again.GetTempDirectory(), UnicodeString(older + "/"));
}

TEST_F(SettingsTest, SaveWritesEveryValueAndSettersWriteAtOnce)
{
    TestSupport::ScratchFolder scratch("settings-save");
    const std::string folder = scratch.Path().string() + "/temp/";
    Settings settings;
    settings.SetTempDirectory(UnicodeString(folder));
    settings.KeepSoundQuality = false;
    settings.IgnoreExtraDataDifferences = true;
    settings.SetNvidiaCodec(2);
    EXPECT_EQ(CommonInt(u"NvidiaCodec"), 2);
    QivRegistry program(HKEY_CURRENT_USER, kSettingsKey);
    EXPECT_TRUE(program.ReadString(u"TempDirectory", u"").IsEmpty()) << "written only by Save";
    settings.Save();
    EXPECT_EQ(program.ReadString(u"TempDirectory", u""), UnicodeString(folder));
    EXPECT_FALSE(program.ReadBool(u"KeepSoundQuality", true));
    EXPECT_TRUE(program.ReadBool(u"IgnoreExtraDataDifferences", false));
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    // A value of the wrong type reads as the default; nothing is raised.
    program.WriteString(u"KeepSoundQuality", u"yes");
    Common().WriteString(u"AmdCodec", u"two");
    Settings other;
    EXPECT_NO_THROW(other.Load());
    EXPECT_TRUE(other.KeepSoundQuality);
    EXPECT_EQ(other.GetAmdCodec(), 0);
}

} // namespace
