/*
 * Checks the Win32 calls that describe or control the machine: processors, product type, locale,
 * display adapters, debug output, processor load and power. Some tests compare the answers with
 * the live system through uname, sysconf, /proc and /sys. Others put scratch files, environment
 * variables or callbacks in place of the real sources, so that the result can be worked out
 * beforehand. Those replacements hold for the whole process, so they are installed before the
 * calls under test and withdrawn by a TearDown or at the end of the test. The load tests also
 * depend on order, because a load needs two collections.
 */
#include "platform/win/WinSystemInfo.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinPdh.h"
#include "platform/win/WinPower.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinString.h"
#include "platform/win/WinVersion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Utf8(const WCHAR* s)
{
    return Platform::Utf16ToUtf8(std::u16string_view(s, Platform::WideLength(s)));
}

// Creates the missing parent folders and replaces earlier content. The stream is a temporary and
// closes at the end of its statement, so the next call reads the complete text.
void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Asks twice, as Windows callers do: first without a buffer for the size, then for the text. The
// size includes the terminator, so "Germany" gives 8 and the result is cut to 7. A failed first
// call returns a marker text, which shows up in the caller's comparison.
std::string Locale(LCID locale, LCTYPE type)
{
    const int needed = GetLocaleInfoW(locale, type, nullptr, 0);
    if (needed <= 0) {
        return "<failed>";
    }
    std::u16string text(static_cast<size_t>(needed), u'\0');
    EXPECT_EQ(GetLocaleInfoW(locale, type, text.data(), needed), needed);
    text.resize(static_cast<size_t>(needed - 1));
    return Platform::Utf16ToUtf8(text);
}

} // namespace

TEST(SystemInfoTest, ProcessorsAndPagesAreTheMachines)
{
    SYSTEM_INFO native{};
    GetNativeSystemInfo(&native);
    utsname host{};
    ASSERT_EQ(::uname(&host), 0);
    // The kernel's machine name decides which architecture is expected; on other machines this
    // part checks nothing.
    if (std::string(host.machine) == "x86_64") {
        EXPECT_EQ(native.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
        EXPECT_EQ(native.dwProcessorType, static_cast<DWORD>(PROCESSOR_AMD_X8664));
    } else if (std::string(host.machine) == "aarch64") {
        EXPECT_EQ(native.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_ARM64);
    }
    EXPECT_EQ(native.dwNumberOfProcessors, static_cast<DWORD>(::sysconf(_SC_NPROCESSORS_ONLN)));
    EXPECT_EQ(native.dwPageSize, static_cast<DWORD>(::sysconf(_SC_PAGESIZE)));
    EXPECT_NE(native.dwActiveProcessorMask, 0u);
    EXPECT_LT(native.lpMinimumApplicationAddress, native.lpMaximumApplicationAddress);

    // The level is the processor family of /proc/cpuinfo.
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        // The line reads like "cpu family : 6": stoi skips the blank after the colon, and the
        // first processor is enough. Where /proc/cpuinfo has no such line, the loop ends without a
        // check.
        if (line.rfind("cpu family", 0) == 0) {
            EXPECT_EQ(native.wProcessorLevel, std::stoi(line.substr(line.find(':') + 1)));
            break;
        }
    }
    SYSTEM_INFO plain{};
    // Both calls must agree, as the process is not run under an emulated architecture here.
    GetSystemInfo(&plain);
    EXPECT_EQ(plain.wProcessorArchitecture, native.wProcessorArchitecture);
    EXPECT_EQ(plain.dwNumberOfProcessors, native.dwNumberOfProcessors);
}

TEST(SystemInfoTest, ProductTypeFollowsTheWindowsVersion)
{
    // The setting picks the Windows version to present. A ".server" ending turns the product into
    // a server edition, and for version 5 the call fails and sets the type to undefined.
    struct Case
    {
        const char* setting;
        DWORD major;
        BOOL result;
        DWORD type;
    } cases[] = {
        {"", 10, TRUE, PRODUCT_PROFESSIONAL},
        {"6.1.7601.server", 6, TRUE, PRODUCT_STANDARD_SERVER},
        {"5.1.2600", 5, FALSE, PRODUCT_UNDEFINED},
    };
    for (const Case& c : cases) {
        ::setenv("ORBELLE_WINVER", c.setting, 1);
        // A start value that no row expects, so a call that leaves the output untouched is noticed
        // even when it fails.
        DWORD type = 12345;
        EXPECT_EQ(GetProductInfo(c.major, 0, 0, 0, &type), c.result) << c.setting;
        EXPECT_EQ(type, c.type) << c.setting;
    }
    ::unsetenv("ORBELLE_WINVER");
}

TEST(SystemInfoTest, LocaleNamesComeFromTheEnvironment)
{
    struct Case
    {
        const char* lang;
        const char* country;
        const char* code;
        const char* language;
    } cases[] = {
        {"de_DE.UTF-8", "Germany", "DE", "de"},      {"ja_JP.UTF-8", "Japan", "JP", "ja"},
        {"en_US", "United States", "US", "en"},      {"ko_KR.UTF-8", "Korea", "KR", "ko"},
        {"ru_RU.UTF-8@latin", "Russia", "RU", "ru"}, {"fr_CA", "Canada", "CA", "fr"},
    };
    ::unsetenv("LC_ALL");
    // LC_ALL has been removed above because it would win over the LANG set for each row. The rows
    // show that the encoding after the dot and the modifier after "@" do not matter, and that
    // either may be missing.
    for (const Case& c : cases) {
        ::setenv("LANG", c.lang, 1);
        // Both default locales must give the same answer, as they are taken from the same
        // variables.
        for (LCID locale : {LOCALE_SYSTEM_DEFAULT, LOCALE_USER_DEFAULT}) {
            EXPECT_EQ(Locale(locale, LOCALE_SENGCOUNTRY), c.country) << c.lang;
            EXPECT_EQ(Locale(locale, LOCALE_SISO3166CTRYNAME), c.code) << c.lang;
            EXPECT_EQ(Locale(locale, LOCALE_SISO639LANGNAME), c.language) << c.lang;
        }
    }
    ::setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(Locale(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE), "German");
    // LC_ALL comes first.
    ::setenv("LC_ALL", "it_IT.UTF-8", 1);
    EXPECT_EQ(Locale(LOCALE_SYSTEM_DEFAULT, LOCALE_SENGCOUNTRY), "Italy");
    ::unsetenv("LC_ALL");

    // Sizes and errors.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SENGCOUNTRY, nullptr, 0), 8); // "Germany"
    WCHAR small[4];
    // "Germany" needs 8 characters with its terminator, so a buffer of 4 fails and the reason goes
    // into the last error.
    EXPECT_EQ(GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SENGCOUNTRY, small, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The buffer is as small as before, yet the error names the locale: a locale other than the
    // two defaults tried above is refused before the size is looked at. The unknown type in the
    // next call is treated likewise.
    EXPECT_EQ(GetLocaleInfoW(0x0407, LOCALE_SENGCOUNTRY, small, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, 0x7777, small, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST(SystemInfoTest, LocaleWithoutTerritoryIsTheMachinesSetting)
{
    ::unsetenv("LC_ALL");
    ::setenv("LANG", "C.UTF-8", 1);
    // The machine's LANG, as update-locale or systemd wrote it.
    std::string machine;
    // The first file with a LANG entry wins, and within a file a later entry replaces an earlier
    // one.
    for (const char* file : {"/etc/locale.conf", "/etc/default/locale"}) {
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("LANG=", 0) == 0) {
                machine = line.substr(5);
            }
        }
        if (!machine.empty()) {
            break;
        }
    }
    // The value may be written in quotes, as in LANG="de_DE.UTF-8".
    machine.erase(std::remove(machine.begin(), machine.end(), '"'), machine.end());
    const size_t underscore = machine.find('_');
    // The territory is the two letters after the underscore, so de_DE.UTF-8 gives DE. A setting
    // without an underscore, or no setting at all, gives US.
    const std::string expected = underscore == std::string::npos ? "US" : machine.substr(underscore + 1, 2);
    EXPECT_EQ(Locale(LOCALE_SYSTEM_DEFAULT, LOCALE_SISO3166CTRYNAME), expected) << machine;
}

class DisplayDevicesTest : public ::testing::Test
{
protected:
    // The sources stay set for the whole process. Without this reset, the test that lists the
    // machine's own cards could read a scratch folder that is already gone.
    void TearDown() override { Platform::SetDisplayDeviceSources("", ""); }
    TestSupport::ScratchFolder scratch{"drm"};
};

TEST_F(DisplayDevicesTest, CardsAndTheirConnectedMonitors)
{
    // The scratch tree copies the layout of /sys/class/drm: a folder cardN with the PCI numbers
    // under device, and a folder cardN-connector whose status file tells whether a monitor is
    // plugged in.
    const auto drm = scratch.Path() / "drm";
    WriteFile(drm / "card0/device/vendor", "0x8086\n");
    WriteFile(drm / "card0/device/device", "0x46a6\n");
    WriteFile(drm / "card0-HDMI-A-1/status", "connected\n");
    // This connector must be missing from the monitors expected below.
    WriteFile(drm / "card0-DP-1/status", "disconnected\n");
    WriteFile(drm / "card0-eDP-1/status", "connected\n");
    WriteFile(drm / "card1/device/vendor", "0x10de\n");
    WriteFile(drm / "card1/device/device", "0x1234\n");
    WriteFile(drm / "card10/device/vendor", "0x1af4\n");
    WriteFile(drm / "card10/device/device", "0x1050\n");
    std::filesystem::create_directories(scratch.Path() / "drivers/virtio-pci");
    // In sysfs the driver is a symbolic link, and the name of the folder it points to is the name
    // of the driver.
    std::filesystem::create_directory_symlink(scratch.Path() / "drivers/virtio-pci",
                                              drm / "card10/device/driver");
    // A render node stands beside the cards but is no display adapter, so it must not take up an
    // index.
    WriteFile(drm / "renderD128/dev", "226:128\n");
    // The indentation carries the meaning: vendors start the line, their devices follow after one
    // tab and subsystems after two. A device number counts only under its own vendor. The similar
    // vendors 10de and 10df and the subsystem line are there to catch a loose match.
    WriteFile(scratch.Path() / "pci.ids", "# comment\n"
                                          "8086  Intel Corporation\n"
                                          "\t0042  Core Processor Integrated Graphics Controller\n"
                                          "\t46a6  Alder Lake-P GT2 [Iris Xe Graphics]\n"
                                          "\t\t1028 0b19  subsystem line\n"
                                          "10de  NVIDIA Corporation\n"
                                          "\t1234  Another Card\n"
                                          "10df  Emulex Corporation\n");
    Platform::SetDisplayDeviceSources(drm.string(), (scratch.Path() / "pci.ids").string());

    // The first card counts as the primary one, attached to the desktop, and the others carry no
    // flags. The hexadecimal numbers from the files appear in capitals in the device id.
    struct Expected
    {
        const char* name;
        const char* description;
        const char* id;
        DWORD flags;
        std::vector<std::string> monitors;
    } expected[] = {
        {"\\\\.\\DISPLAY1",
         "Intel Corporation Alder Lake-P GT2 [Iris Xe Graphics]",
         "PCI\\VEN_8086&DEV_46A6",
         DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE,
         {"HDMI-A-1", "eDP-1"}},
        {"\\\\.\\DISPLAY2", "NVIDIA Corporation Another Card", "PCI\\VEN_10DE&DEV_1234", 0, {}},
        // Not in the table: named by its numbers and driver; card10 sorts after card1 by number.
        {"\\\\.\\DISPLAY3", "Display adapter 1af4:1050 (virtio-pci)", "PCI\\VEN_1AF4&DEV_1050", 0, {}},
    };
    DWORD index = 0;
    DISPLAY_DEVICEW device{};
    // The caller must fill in the structure size before the call; the last check shows that a
    // wrong one is refused.
    device.cb = sizeof device;
    for (const Expected& e : expected) {
        // With a null name the call walks the adapters. Given an adapter's name, as in the inner
        // loop, it walks the monitors of that adapter.
        ASSERT_TRUE(EnumDisplayDevicesW(nullptr, index++, &device, 0)) << e.name;
        EXPECT_EQ(Utf8(device.DeviceName), e.name);
        EXPECT_EQ(Utf8(device.DeviceString), e.description);
        EXPECT_EQ(Utf8(device.DeviceID), e.id);
        EXPECT_EQ(device.StateFlags, e.flags) << e.name;
        const std::u16string adapter = device.DeviceName;
        std::vector<std::string> monitors;
        DISPLAY_DEVICEW monitor{};
        monitor.cb = sizeof monitor;
        // The first refused index ends the walk, so a card without connected monitors yields an
        // empty list.
        for (DWORD m = 0; EnumDisplayDevicesW(adapter.c_str(), m, &monitor, 0); ++m) {
            EXPECT_EQ(Utf8(monitor.DeviceName), std::string(e.name) + "\\Monitor" + std::to_string(m));
            monitors.push_back(Utf8(monitor.DeviceString));
        }
        EXPECT_EQ(monitors, e.monitors) << e.name;
    }
    // The index is now 3, one past the last card, which is how a caller learns that the list has
    // ended.
    EXPECT_FALSE(EnumDisplayDevicesW(nullptr, index, &device, 0));
    device.cb = 4;
    EXPECT_FALSE(EnumDisplayDevicesW(nullptr, 0, &device, 0));
}

TEST_F(DisplayDevicesTest, TheMachinesCardsAreListed)
{
    size_t cards = 0;
    std::error_code error;
    // With the error code a missing folder gives an empty range instead of an exception, so a
    // machine without graphics expects no cards.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/drm", error)) {
        const std::string name = entry.path().filename().string();
        // Counts names like card0 but not card0-HDMI-A-1, which is a connector.
        cards += name.rfind("card", 0) == 0 && name.find('-') == std::string::npos ? 1 : 0;
    }
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    DWORD listed = 0;
    while (EnumDisplayDevicesW(nullptr, listed, &device, 0)) {
        EXPECT_EQ(Utf8(device.DeviceID).rfind("PCI\\VEN_", 0), 0u);
        ++listed;
    }
    EXPECT_EQ(listed, cards);
}

TEST(DebugOutputTest, GoesToTheSink)
{
    std::u16string seen;
    // The sink gets a view, so the text is copied into the local string during the call.
    auto previous = Platform::SetDebugOutputSink([&](std::u16string_view text) { seen += text; });
    OutputDebugStringW(u"split after 1500 ms\n");
    OutputDebugStringA("caf\xe9"); // the ANSI code page
    // A null pointer must add nothing, so the expected text ends with the line before.
    OutputDebugStringW(nullptr);
    // The sink refers to a local variable and must be gone before this test ends.
    Platform::SetDebugOutputSink(previous);
    EXPECT_EQ(seen, u"split after 1500 ms\ncaf\u00e9");
}

class ProcessorTimeTest : public ::testing::Test
{
protected:
    // Takes the scratch file out of use again, since the setting would otherwise reach the next
    // test.
    void TearDown() override { Platform::SetProcessorStatisticsFile(""); }

    // The counter path the capture program builds from the two name indexes.
    static std::string TotalPath()
    {
        char object[255];
        char counter[255];
        // The size works in both directions: it goes in as the room in the buffer and comes back
        // as the length used. So it is set anew before each call.
        DWORD size = sizeof object;
        EXPECT_EQ(PdhLookupPerfNameByIndexA(nullptr, 238, object, &size), ERROR_SUCCESS);
        size = sizeof counter;
        EXPECT_EQ(PdhLookupPerfNameByIndexA(nullptr, 6, counter, &size), ERROR_SUCCESS);
        // No machine, no parent instance, and -1 for no instance index, so the path holds just
        // object, instance and counter. The structure wants writable text, hence the cast.
        PDH_COUNTER_PATH_ELEMENTS_A elements{
            nullptr, object, const_cast<LPSTR>("_Total"), nullptr, static_cast<DWORD>(-1), counter};
        char path[255];
        size = sizeof path;
        EXPECT_EQ(PdhMakeCounterPathA(&elements, path, &size, 0), ERROR_SUCCESS);
        return path;
    }

    TestSupport::ScratchFolder scratch{"stat"};
};

TEST_F(ProcessorTimeTest, ShareOfBusyTimeBetweenTwoCollections)
{
    EXPECT_EQ(TotalPath(), "\\Processor(_Total)\\% Processor Time");
    const std::string stat = scratch.File("stat");
    Platform::SetProcessorStatisticsFile(stat);
    //          user nice system idle iowait irq softirq steal guest guest_nice
    WriteFile(stat, "cpu  100 0 100 700 100 0 0 0 50 0\ncpu0 50 0 50 350 50 0 0 0 0 0\nintr 1 2 3\n");
    // The counters belong to this query. Each collection takes one sample for both, and a value is
    // worked out from the last two samples.
    PDH_HQUERY query = nullptr;
    ASSERT_EQ(PdhOpenQueryA(nullptr, 0, &query), ERROR_SUCCESS);
    PDH_HCOUNTER total = nullptr;
    PDH_HCOUNTER first = nullptr;
    ASSERT_EQ(PdhAddCounterA(query, TotalPath().c_str(), 0, &total), ERROR_SUCCESS);
    ASSERT_EQ(PdhAddCounterA(query, "\\Processor(0)\\% Processor Time", 0, &first), ERROR_SUCCESS);
    ASSERT_EQ(PdhCollectQueryData(query), ERROR_SUCCESS);
    PDH_FMT_COUNTERVALUE value{};
    // A share of time needs two samples, so after one collection there is no value yet.
    EXPECT_EQ(PdhGetFormattedCounterValue(total, PDH_FMT_LONG | PDH_FMT_NOSCALE, nullptr, &value),
              PDH_INVALID_DATA)
        << "one sample";

    // Load is the growth of busy time over the growth of all time, and guest time is not added
    // because user time already contains it. In the first step the total grows from 1000 to 1400
    // and idle plus I/O wait from 800 to 900, so 300 of 400 is 75. cpu0 gains 20 busy of 100. The
    // second step repeats the figures, and no growth gives 0 instead of a division by zero. In the
    // third, 11 of 12 is 91.7, rounded to 92.
    struct Step
    {
        const char* stat;
        LONG total;
        LONG first;
    } steps[] = {
        // 300 busy of 400 in all; I/O wait counts as idle.
        {"cpu  250 0 250 750 150 0 0 0 50 0\ncpu0 60 0 60 420 60 0 0 0 0 0\n", 75, 20},
        {"cpu  250 0 250 750 150 0 0 0 50 0\ncpu0 60 0 60 420 60 0 0 0 0 0\n", 0, 0},
        // Interrupts and stolen time are busy time.
        {"cpu  251 0 252 751 150 5 2 1 50 0\ncpu0 160 0 60 420 60 0 0 0 0 0\n", 92, 100},
    };
    for (const Step& step : steps) {
        // The file must be replaced before the collection, because that is when it is read; the
        // formatting calls below work from the stored samples.
        WriteFile(stat, step.stat);
        ASSERT_EQ(PdhCollectQueryData(query), ERROR_SUCCESS);
        ASSERT_EQ(PdhGetFormattedCounterValue(total, PDH_FMT_LONG | PDH_FMT_NOSCALE, nullptr, &value),
                  ERROR_SUCCESS);
        EXPECT_EQ(value.CStatus, static_cast<DWORD>(PDH_CSTATUS_VALID_DATA));
        EXPECT_EQ(value.longValue, step.total) << step.stat;
        ASSERT_EQ(PdhGetFormattedCounterValue(first, PDH_FMT_LONG, nullptr, &value), ERROR_SUCCESS);
        EXPECT_EQ(value.longValue, step.first) << step.stat;
    }
    EXPECT_EQ(PdhCloseQuery(query), ERROR_SUCCESS);
    // Closing the query also ends its counters, so their handles are refused from here on.
    EXPECT_EQ(PdhGetFormattedCounterValue(total, PDH_FMT_LONG, nullptr, &value), PDH_INVALID_HANDLE);
}

TEST_F(ProcessorTimeTest, CountersOfTheMachineAndWrongPaths)
{
    PDH_HQUERY query = nullptr;
    ASSERT_EQ(PdhOpenQueryA(nullptr, 0, &query), ERROR_SUCCESS);
    PDH_HCOUNTER counter = nullptr;
    ASSERT_EQ(PdhAddCounterA(query, TotalPath().c_str(), 0, &counter), ERROR_SUCCESS);
    ASSERT_EQ(PdhCollectQueryData(query), ERROR_SUCCESS);
    // The second collection follows at once, so little or no time may have passed between the
    // samples. The result must still lie between 0 and 100.
    ASSERT_EQ(PdhCollectQueryData(query), ERROR_SUCCESS);
    PDH_FMT_COUNTERVALUE value{};
    ASSERT_EQ(PdhGetFormattedCounterValue(counter, PDH_FMT_LONG, nullptr, &value), ERROR_SUCCESS);
    EXPECT_GE(value.longValue, 0);
    EXPECT_LE(value.longValue, 100);

    // Each wrong part of a path has its own status: object, counter or instance. A path that names
    // another machine is answered like an unknown object.
    struct Case
    {
        const char* path;
        PDH_STATUS status;
    } cases[] = {
        {"\\Memory\\Available Bytes", PDH_CSTATUS_NO_OBJECT},
        {"\\Processor(_Total)\\% Idle Time", PDH_CSTATUS_NO_COUNTER},
        {"\\Processor(9999)\\% Processor Time", PDH_CSTATUS_NO_INSTANCE},
        {"\\\\elsewhere\\Processor(_Total)\\% Processor Time", PDH_CSTATUS_NO_OBJECT},
    };
    for (const Case& c : cases) {
        PDH_HCOUNTER other = nullptr;
        EXPECT_EQ(PdhAddCounterA(query, c.path, 0, &other), c.status) << c.path;
    }
    char small[4];
    DWORD size = sizeof small;
    // The name is "Processor", nine letters and a terminator. When the buffer is too small, the
    // size comes back as the 10 that are needed.
    EXPECT_EQ(PdhLookupPerfNameByIndexA(nullptr, 238, small, &size), PDH_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(PdhCloseQuery(query), ERROR_SUCCESS);
}

TEST(PowerTest, SuspendAndPrivilegesGoThroughTheRunner)
{
    std::vector<std::vector<std::u16string>> commands;
    bool accept = true;
    // Records the commands instead of sending the machine to sleep, and answers with whatever the
    // test last put into accept.
    auto previous = Platform::SetPowerCommandRunner([&](const std::vector<std::u16string>& argv) {
        commands.push_back(argv);
        return accept;
    });

    // The capture program's sleep: enable the shutdown privilege, hibernate, disable it again.
    HANDLE token = nullptr;
    // Changing a privilege needs the adjust right, and getting its earlier state back needs the
    // query right.
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
    TOKEN_PRIVILEGES privileges{};
    ASSERT_TRUE(LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid));
    EXPECT_EQ(privileges.Privileges[0].Luid.LowPart, 19u);
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    TOKEN_PRIVILEGES before{};
    DWORD length = 0;
    // Sets an error on purpose, so the check after the call proves that success resets it. Windows
    // callers rely on this, since the call can return TRUE without having set every privilege.
    SetLastError(ERROR_INVALID_FUNCTION);
    // The earlier state goes into "before", which a caller can use to restore it later.
    ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &privileges, sizeof before, &before, &length));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(before.PrivilegeCount, 1u);
    EXPECT_EQ(before.Privileges[0].Attributes, 0u) << "was disabled";

    // The first argument chooses suspend (TRUE) or hibernate (FALSE), and the second forces it,
    // which becomes --ignore-inhibitors.
    EXPECT_TRUE(SetSystemPowerState(FALSE, TRUE));
    EXPECT_TRUE(SetSystemPowerState(TRUE, FALSE));
    accept = false;
    // The command is still handed to the runner, hence the third entry below. Its refusal reaches
    // the caller as access denied.
    EXPECT_FALSE(SetSystemPowerState(TRUE, FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    const std::vector<std::vector<std::u16string>> expected = {
        {u"systemctl", u"hibernate", u"--ignore-inhibitors"},
        {u"systemctl", u"suspend"},
        {u"systemctl", u"suspend"},
    };
    EXPECT_EQ(commands, expected);

    privileges.Privileges[0].Attributes = 0;
    ASSERT_TRUE(AdjustTokenPrivileges(token, FALSE, &privileges, sizeof before, &before, &length));
    ASSERT_EQ(before.PrivilegeCount, 1u);
    // The privilege now reads as enabled, so the first change was kept between the two calls.
    EXPECT_EQ(before.Privileges[0].Attributes, static_cast<DWORD>(SE_PRIVILEGE_ENABLED));
    CloseHandle(token);

    // Errors: unknown names, tokens without the right, other processes.
    LUID luid{};
    EXPECT_FALSE(LookupPrivilegeValueW(nullptr, u"SeNoSuchPrivilege", &luid));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_PRIVILEGE));
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    // This token was opened for queries alone, so changing a privilege through it is denied.
    EXPECT_FALSE(AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(token);
    // A made-up handle does not stand for the current process, and only that one was opened
    // successfully above.
    EXPECT_FALSE(OpenProcessToken(reinterpret_cast<HANDLE>(0x1234), TOKEN_QUERY, &token));
    Platform::SetPowerCommandRunner(previous);
}
