// The hardware and system detection module: the version flags for each Windows version, the
// Intel runtime and its HEVC plug-in by the runtime's file version, and the adapter search
// through the machine hive's video keys.

#include "shell/TPCConfigData.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/Registry.h"
#include "platform/win/WinSystemInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A machine without display devices, so only the registry tells the adapters.
class SystemDetectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(Dir() + "/drm");
        Platform::SetDisplayDeviceSources(Dir() + "/drm", Dir() + "/pci.ids");
    }
    void TearDown() override
    {
        Platform::SetDisplayDeviceSources("", "");
        unsetenv("ORBELLE_WINVER");
    }

    std::unique_ptr<TPCConfigData> Make(const std::string& winver)
    {
        setenv("ORBELLE_WINVER", winver.c_str(), 1);
        return std::make_unique<TPCConfigData>(nullptr, UnicodeString(Dir()));
    }

    // Writes a text (or binary) value under HKEY_LOCAL_MACHINE.
    static void MachineValue(const UnicodeString& key, const UnicodeString& name, const UnicodeString& value)
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.OpenKey(key, true));
        registry.WriteString(name, value);
    }
    static void MachineKey(const UnicodeString& key)
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.OpenKey(key, true));
    }

    // A library beside the program whose version record names the file version.
    void Runtime(const std::string& name, const std::string& version)
    {
        ORBELLE_REQUIRE_TOOL("objcopy");
        const std::string record = Dir() + "/record.bin";
        {
            std::ofstream out(record, std::ios::binary);
            const std::string bytes = std::string("ORBVER1", 8) + "FileVersion" + std::string(1, '\0') +
                                      version + std::string(1, '\0') + std::string(1, '\0');
            out << bytes;
        }
        const std::string file = Dir() + "/" + name;
        std::filesystem::copy_file("/bin/true", file, std::filesystem::copy_options::overwrite_existing);
        TestSupport::ToolResult r =
            TestSupport::RunTool({"objcopy", "--add-section", ".orbelle_version=" + record, file});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    void Plugin() { std::ofstream(Dir() + "/mfxplugin32_hevcd_sw.dll") << "plug-in"; }

    std::string Dir() const { return scratch.Path().string(); }

    TestSupport::ScratchFolder scratch{"system-detection"};
};

TEST_F(SystemDetectionTest, VersionFlagsFollowTheWindowsVersion)
{
    struct Case
    {
        const char* version;
        bool seven, eight, ten;
    } cases[] = {
        {"6.0.6002", false, false, false}, // Vista
        {"6.1.7601", true, false, false},  // 7
        {"6.2.9200", true, true, false},   // 8
        {"6.3.9600", true, true, false},   // 8.1
        {"10.0.19045", true, true, true},  // 10
        {"10.0.22631", true, true, true},  // 11
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        auto data = Make(c.version);
        EXPECT_EQ(data->IsWindows7OrLater, c.seven);
        EXPECT_EQ(data->IsWindows8OrLater, c.eight);
        EXPECT_EQ(data->IsWindows10OrLater, c.ten);
        EXPECT_EQ(data->PreferVideoBuffer, c.eight);
        // Nothing is probed before it is asked for.
        EXPECT_FALSE(data->IntelGraphicsFound || data->NvidiaGraphicsFound || data->AmdGraphicsFound);
    }
}

TEST_F(SystemDetectionTest, HevcPluginNeedsRuntimeSevenOrLater)
{
    struct Case
    {
        const char* version;
        bool plugin;
    } cases[] = {
        {"6.0.0.1", false}, {"7.16.0.0", true}, {"716", false},
        {".7.1", false},    {"seven.1", false}, {"12.0", true},
    };
    Plugin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Runtime("libmfxsw32.dll", c.version);
        auto data = Make("10.0.19045");
        data->DetectIntel();
        EXPECT_TRUE(data->IntelMediaLibraryFound);
        EXPECT_EQ(data->IntelHevcPluginFound, c.plugin);
    }
    // Without the plug-in file, or on Windows Vista, a new runtime is not enough.
    Runtime("libmfxsw32.dll", "7.16.0.0");
    auto vista = Make("6.0.6002");
    vista->DetectIntel();
    EXPECT_TRUE(vista->IntelMediaLibraryFound);
    EXPECT_FALSE(vista->IntelHevcPluginFound);
    std::filesystem::remove(Dir() + "/mfxplugin32_hevcd_sw.dll");
    auto data = Make("10.0.19045");
    data->DetectIntel();
    EXPECT_FALSE(data->IntelHevcPluginFound);
    std::filesystem::remove(Dir() + "/libmfxsw32.dll");
    data->DetectIntel();
    EXPECT_FALSE(data->IntelMediaLibraryFound);
}

const UnicodeString kVideo = u"SYSTEM\\CurrentControlSet\\Control\\Video\\";

TEST_F(SystemDetectionTest, AdapterKeysNeedTheirVendorAndAVideoSubkey)
{
    auto data = Make("10.0.19045");
    EXPECT_FALSE(data->DetectHardware(true, true, true));

    // Another provider in "0000": skipped although its "Video" subkey names Intel.
    MachineValue(kVideo + u"{A}\\0000", u"ProviderName", u"Some Other Vendor");
    MachineValue(kVideo + u"{A}\\Video", u"DeviceDesc", u"Intel(R) HD Graphics");
    // NVIDIA in "0000" but no "Video" subkey: not counted.
    MachineValue(kVideo + u"{B}\\0000", u"ProviderName", u"NVIDIA");
    // AMD by its provider name with a "Video" subkey: found.
    MachineValue(kVideo + u"{C}\\0000", u"ProviderName", u"Advanced Micro Devices, Inc.");
    MachineKey(kVideo + u"{C}\\Video");
    EXPECT_FALSE(data->DetectIntel());
    EXPECT_FALSE(data->DetectNvidia());
    EXPECT_TRUE(data->DetectAmd());
    EXPECT_TRUE(data->AmdGraphicsFound);
    EXPECT_FALSE(data->IntelHardwareDecoder);

    // Without a provider name: the driver description (also as binary data), then the third
    // value, then the lower-cased description of "Video".
    MachineValue(kVideo + u"{D}\\0000", u"Device Description", u"NVIDIA GeForce");
    MachineKey(kVideo + u"{D}\\Video");
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.OpenKey(kVideo + u"{E}\\0000", true));
        const char driver[] = "Intel(R) UHD Graphics 620";
        registry.WriteBinaryData(u"DriverDesc", driver, sizeof(driver));
    }
    MachineKey(kVideo + u"{E}\\Video");
    EXPECT_TRUE(data->DetectHardware(true, true, false));
    EXPECT_TRUE(data->IntelGraphicsFound);
    EXPECT_TRUE(data->IntelHardwareDecoder);
    EXPECT_TRUE(data->NvidiaGraphicsFound);
    EXPECT_TRUE(data->NvidiaHardwareDecoder);
    EXPECT_TRUE(data->AmdGraphicsFound) << "AMD was not probed again";

    MachineValue(kVideo + u"{F}\\Video", u"DeviceDesc", u"AMD RADEON RX");
    MachineKey(kVideo + u"{F}\\0000");
    EXPECT_TRUE(TPCConfigData::FindAdapter(TPCConfigData::AmdWords));
}

TEST_F(SystemDetectionTest, NvidiaControlPanelFromTheInstalledClient)
{
    auto data = Make("10.0.19045");
    data->DetectNvidia();
    EXPECT_TRUE(data->NvidiaControlPanelPath.IsEmpty());
    const std::string panel = Dir() + "/nvcplui";
    std::ofstream(panel) << "panel";
    MachineValue(u"Software\\NVIDIA Corporation\\NvControlPanel2", u"InstalledClient", UnicodeString(panel));
    data->DetectNvidia();
    EXPECT_EQ(data->NvidiaControlPanelPath.ToUtf8(), panel);
    std::filesystem::remove(panel);
    data->DetectNvidia();
    EXPECT_TRUE(data->NvidiaControlPanelPath.IsEmpty());
}

} // namespace
