// The capture log's bytes and the Windows version names from injected version records.

#include "ProfileTestSupport.h"

#include "capture/WindowsVersionName.h"
#include "capture/XUQivUseful.h"

#include "platform/vcl/SysUtils.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

std::string TempPath(const std::string& name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Record
{
    DWORD major, minor, build, platform;
    BYTE productType;
    WORD suiteMask;
    const char16_t* servicePack;
    bool extended; // the extended query works
};

TWindowsVersionSource Source(const Record& r, DWORD productInfo, WORD architecture, int serverR2 = 0)
{
    TWindowsVersionSource source;
    source.GetVersionEx = [r](OSVERSIONINFOW* info) -> BOOL {
        bool extended = info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXW);
        if (extended && !r.extended) {
            return FALSE;
        }
        info->dwMajorVersion = r.major;
        info->dwMinorVersion = r.minor;
        info->dwBuildNumber = r.build;
        info->dwPlatformId = r.platform;
        std::u16string sp = r.servicePack;
        std::memcpy(info->szCSDVersion, sp.c_str(), (sp.size() + 1) * sizeof(char16_t));
        if (extended) {
            auto* ex = reinterpret_cast<OSVERSIONINFOEXW*>(info);
            ex->wProductType = r.productType;
            ex->wSuiteMask = r.suiteMask;
        }
        return TRUE;
    };
    source.GetNativeProcessorArchitecture = [architecture] { return architecture; };
    source.GetProductInfo = [productInfo](DWORD, DWORD, DWORD, DWORD, DWORD* type) -> BOOL {
        *type = productInfo;
        return TRUE;
    };
    source.GetServerR2Metric = [serverR2] { return serverR2; };
    return source;
}

} // namespace

TEST(CaptureLogTest, HeaderAndLinesEndWithCrLf)
{
    TXUQivUseful useful(nullptr);
    useful.AddLog(u"before the log"); // ignored
    EXPECT_FALSE(useful.IsLogOpen());
    std::string path = TempPath("QivCapstow.log");
    useful.CreateLog(UnicodeString(path));
    ASSERT_TRUE(useful.IsLogOpen());
    useful.AddLog(u"abc");
    useful.AddLog(u"\tDevice: Caméra € 1");
    std::string bytes = FileBytes(path);
    std::regex header("Log created at: \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\r\nOS: ([^\r\n]+)\r\n\r\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(bytes, m, header)) << bytes;
    EXPECT_EQ(m.position(0), 0);
    // The system the program runs on: the distribution and the kernel, not a Windows version.
    utsname system{};
    ASSERT_EQ(::uname(&system), 0);
    EXPECT_NE(m[1].str().find(std::string(system.sysname) + " " + system.release), std::string::npos) << m[1];
    EXPECT_EQ(m[1].str().find("Windows"), std::string::npos) << m[1];
    EXPECT_EQ(bytes.substr(m.length(0)), "abc\r\n\tDevice: Cam\xC3\xA9ra \xE2\x82\xAC 1\r\n");

    // A new log starts a new, empty file; a path that cannot be created raises and keeps the old one.
    useful.CreateLog(UnicodeString(path));
    EXPECT_EQ(FileBytes(path).find("abc"), std::string::npos);
    EXPECT_THROW(useful.CreateLog(UnicodeString(TempPath("missing/dir/x.log"))), EFCreateError);
    EXPECT_TRUE(useful.IsLogOpen());
    useful.AddLog(u"\r\nLog closed at: now");
    bytes = FileBytes(path);
    EXPECT_EQ(bytes.substr(bytes.size() - 24), "\r\n\r\nLog closed at: now\r\n");
}

TEST(WindowsVersionNameTest, NamesFromInjectedRecords)
{
    struct Case
    {
        Record record;
        DWORD product;
        WORD architecture;
        int serverR2;
        const char16_t* expected;
    };
    const Case cases[] = {
        {{10, 0, 19045, 2, 1, 0x100, u"", true}, 48, 9, 0, u"Microsoft Windows 10 Pro  (Build 19045)"},
        // The empty edition keeps its leading blank.
        {{10, 0, 22631, 2, 1, 0x100, u"", true}, 250, 9, 0, u"Microsoft Windows 11   (Build 22631)"},
        {{10, 1, 30000, 2, 1, 0, u"", true},
         4,
         9,
         0,
         u"Microsoft Windows kernel 10.1 Enterprise  (Build 30000)"},
        // Only the plain record: no edition, and no product type, which counts as a server.
        {{10, 0, 19045, 2, 1, 0, u"", false}, 48, 9, 0, u"Microsoft Windows Server 2019  (Build 19045)"},
        {{10, 0, 14393, 2, 3, 0, u"", true},
         7,
         9,
         0,
         u"Microsoft Windows Server 2016 Server Standard (full installation)  (Build 14393)"},
        {{10, 0, 17763, 2, 3, 0, u"", true}, 0, 9, 0, u"Microsoft Windows Server 2019   (Build 17763)"},
        {{10, 0, 20348, 2, 2, 0, u"", true}, 0, 9, 0, u"Microsoft Windows Server 2022   (Build 20348)"},
        {{6, 1, 7601, 2, 1, 0, u"Service Pack 1", true},
         1,
         9,
         0,
         u"Microsoft Windows 7 Ultimate Service Pack 1 (Build 7601)"},
        {{6, 3, 9600, 2, 3, 0, u"", true}, 0, 9, 0, u"Microsoft Windows Server 2012 R2   (Build 9600)"},
        {{6, 4, 9841, 2, 1, 0, u"", true}, 0, 9, 0, u"Microsoft Windows kernel 6.4   (Build 9841)"},
        {{5, 1, 2600, 2, 1, 0x0200, u"Service Pack 3", true},
         0,
         0,
         0,
         u"Microsoft Windows XP Home Edition Service Pack 3 (Build 2600)"},
        {{5, 1, 2600, 2, 1, 0, u"", true}, 0, 0, 0, u"Microsoft Windows XP Professional  (Build 2600)"},
        {{5, 2, 3790, 2, 1, 0, u"", true},
         0,
         9,
         0,
         u"Microsoft Windows XP Professional x64 Edition  (Build 3790)"},
        {{5, 2, 3790, 2, 3, 0x0002, u"", true},
         0,
         9,
         1,
         u"Microsoft Windows Server 2003 \"R2\" Enterprise x64 Edition  (Build 3790)"},
        {{5, 2, 3790, 2, 3, 0x0080, u"", true},
         0,
         6,
         0,
         u"Microsoft Windows Server 2003 Datacenter Edition for Itanium-based Systems  (Build 3790)"},
        {{5, 2, 3790, 2, 3, 0x0400, u"", true},
         0,
         0,
         0,
         u"Microsoft Windows Server 2003 Web Edition  (Build 3790)"},
        {{5, 2, 3790, 2, 2, 0x0410, u"", true},
         0,
         0,
         0,
         u"Microsoft Windows Server 2003 Standard Edition  (Build 3790)"},
        {{5, 0, 2195, 2, 1, 0, u"", true}, 0, 0, 0, u"Microsoft Windows 2000 Professional  (Build 2195)"},
        {{4, 10, 1998, 1, 1, 0, u"", true}, 0, 0, 0, u"Microsoft Windows"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetWindowsVersionName(Source(c.record, c.product, c.architecture, c.serverR2)).Std(),
                  c.expected);
    }
    TWindowsVersionSource failing;
    failing.GetVersionEx = [](OSVERSIONINFOW*) -> BOOL { return FALSE; };
    EXPECT_EQ(GetWindowsVersionName(failing).Std(), u"");
    // Without GetProductInfo, and for major 5, there is no edition name.
    TWindowsVersionSource noProductInfo = Source({10, 0, 19045, 2, 1, 0, u"", true}, 48, 9);
    noProductInfo.GetProductInfo = nullptr;
    EXPECT_EQ(GetProductEditionName(noProductInfo, 10, 0, 0, 0).Std(), u"");
    EXPECT_EQ(GetProductEditionName(Source({5, 1, 0, 2, 1, 0, u"", true}, 48, 9), 5, 1, 0, 0).Std(), u"");
    EXPECT_EQ(GetProductEditionName(Source({10, 0, 0, 2, 1, 0, u"", true}, 55, 9), 10, 0, 0, 0).Std(),
              u"Server For SB Solutions EM");
}

TEST(WindowsVersionNameTest, TheSystemVersionComesFromTheSetting)
{
    struct Case
    {
        const char* setting;
        const char16_t* expected;
    };
    // This platform has no product types, so the edition stays empty.
    const Case cases[] = {
        {"10.0.19045", u"Microsoft Windows 10   (Build 19045)"},
        {"10.0.22631", u"Microsoft Windows 11   (Build 22631)"},
        {"10.0.17763.server", u"Microsoft Windows Server 2019   (Build 17763)"},
        {"6.1.7601", u"Microsoft Windows 7   (Build 7601)"},
    };
    const char* old = std::getenv("ORBELLE_WINVER");
    std::string saved = old ? old : "";
    for (const Case& c : cases) {
        setenv("ORBELLE_WINVER", c.setting, 1);
        EXPECT_EQ(GetWindowsVersionName(TWindowsVersionSource::System()).Std(), c.expected) << c.setting;
    }
    if (old) {
        setenv("ORBELLE_WINVER", saved.c_str(), 1);
    } else {
        unsetenv("ORBELLE_WINVER");
    }
}
