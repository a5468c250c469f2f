#include "capture/WindowsVersionName.h"

#include "platform/win/WinString.h"

#include <cstdio>

namespace {

struct ProductName
{
    DWORD type;
    const char16_t* name;
};

constexpr ProductName kProductNames[] = {
    {1, u"Ultimate"},
    {2, u"Home Basic"},
    {3, u"Home Premium"},
    {4, u"Enterprise"},
    {5, u"Home Basic N"},
    {6, u"Business"},
    {7, u"Server Standard (full installation)"},
    {8, u"Server Datacenter (full installation)"},
    {9, u"Small Business Server"},
    {10, u"Server Enterprise (full installation)"},
    {11, u"Starter"},
    {12, u"Server Datacenter (core installation)"},
    {13, u"Server Standard (core installation)"},
    {14, u"Server Enterprise (core installation)"},
    {15, u"Server Enterprise for Itanium-based Systems"},
    {16, u"Business N"},
    {17, u"Web Server (full installation)"},
    {18, u"HPC Edition"},
    {19, u"Storage Server 2008 R2 Essentials"},
    {20, u"Storage Server Express"},
    {21, u"Storage Server Standard"},
    {22, u"Storage Server Workgroup"},
    {23, u"Storage Server Enterprise"},
    {24, u"Server 2008 for Windows Essential Server Solutions"},
    {25, u"Small Business Server Premium"},
    {26, u"Home Premium N"},
    {27, u"Enterprise N"},
    {28, u"Ultimate N"},
    {29, u"Web Server (core installation)"},
    {30, u"Essential Business Server Management Server"},
    {31, u"Essential Business Server Security Server"},
    {32, u"Essential Business Server Messaging Server"},
    {33, u"Server Foundation"},
    {34, u"Home Server 2011"},
    {35, u"Server 2008 without Hyper-V for Windows Essential Server Solutions"},
    {36, u"Server Standard without Hyper-V (full installation)"},
    {37, u"Server Datacenter without Hyper-V (full installation)"},
    {38, u"Server Enterprise without Hyper-V (full installation)"},
    {39, u"Server Datacenter without Hyper-V (core installation)"},
    {40, u"Server Standard without Hyper-V (core installation)"},
    {41, u"Server Enterprise without Hyper-V (core installation)"},
    {42, u"Microsoft Hyper-V Server"},
    {43, u"Storage Server Express (core installation)"},
    {44, u"Storage Server Standard (core installation)"},
    {45, u"Storage Server Workgroup (core installation)"},
    {46, u"Storage Server Enterprise (core installation)"},
    {47, u"Starter N"},
    {48, u"Pro"},
    {49, u"Pro N"},
    {50, u"Small Business Server 2011 Essentials"},
    {51, u"Server For SB Solutions"},
    {52, u"Server Solutions Premium"},
    {53, u"Server Solutions Premium (core installation)"},
    {54, u"Server For SB Solutions EM"},
    {55, u"Server For SB Solutions EM"},
    {56, u"MultiPoint Server"},
    {59, u"Essential Server Solution Management"},
    {60, u"Essential Server Solution Additional"},
    {61, u"Essential Server Solution Management SVC"},
    {62, u"Essential Server Solution Additional SVC"},
    {63, u"Small Business Server Premium (core installation)"},
    {64, u"Server Hyper Core V"},
    {66, u"Starter E"},
    {67, u"Home Basic E"},
    {68, u"Home Premium E"},
    {69, u"Pro E"},
    {70, u"Enterprise E"},
    {71, u"Ultimate E"},
    {72, u"Enterprise Evaluation"},
    {76, u"MultiPoint Server Standard (full installation)"},
    {77, u"MultiPoint Server Premium (full installation)"},
    {79, u"Server Standard (evaluation installation)"},
    {80, u"Server Datacenter (evaluation installation)"},
    {84, u"Enterprise N Evaluation"},
    {95, u"Storage Server Workgroup (evaluation installation)"},
    {96, u"Storage Server Standard (evaluation installation)"},
    {98, u"Home N"},
    {99, u"Home China"},
    {100, u"Home Single Language"},
    {101, u"Home"},
    {103, u"Professional with Media Center"},
    {104, u"Mobile"},
    {121, u"Education"},
    {122, u"Education N"},
    {123, u"IoT Core"},
    {125, u"Enterprise 2015 LTSB"},
    {126, u"Enterprise 2015 LTSB N"},
    {129, u"Enterprise 2015 LTSB Evaluation"},
    {130, u"Enterprise 2015 LTSB N Evaluation"},
    {131, u"IoT Core Commercial"},
    {133, u"Mobile Enterprise"},
};

constexpr WORD kArchitectureX64 = 9;
constexpr WORD kArchitectureItanium = 6;
constexpr WORD kSuiteEnterprise = 0x0002;
constexpr WORD kSuiteDatacenter = 0x0080;
constexpr WORD kSuitePersonal = 0x0200;
constexpr WORD kSuiteBlade = 0x0400;

UnicodeString Kernel(DWORD major, DWORD minor)
{
    return UnicodeString(u"kernel ") + Platform::FormatInt(static_cast<int>(major)) + u"." +
           Platform::FormatInt(static_cast<int>(minor));
}

UnicodeString Trim(const UnicodeString& text)
{
    std::u16string s = text.Std();
    size_t first = s.find_first_not_of(u' ');
    if (first == std::u16string::npos) {
        return UnicodeString();
    }
    size_t last = s.find_last_not_of(u' ');
    return UnicodeString(s.substr(first, last - first + 1));
}

} // namespace

TWindowsVersionSource TWindowsVersionSource::System()
{
    TWindowsVersionSource source;
    source.GetVersionEx = [](OSVERSIONINFOW* info) { return GetVersionExW(info); };
    source.GetNativeProcessorArchitecture = []() -> WORD {
#if defined(__x86_64__)
        return kArchitectureX64;
#elif defined(__aarch64__)
        return 12;
#else
        return 0;
#endif
    };
    source.GetServerR2Metric = []() { return 0; };
    return source;
}

UnicodeString GetProductEditionName(int major, int minor, int spMajor, int spMinor)
{
    return GetProductEditionName(TWindowsVersionSource::System(), major, minor, spMajor, spMinor);
}

UnicodeString GetProductEditionName(const TWindowsVersionSource& source, int major, int minor, int spMajor,
                                    int spMinor)
{
    if (major <= 5 || !source.GetProductInfo) {
        return UnicodeString();
    }
    DWORD type = 0;
    if (!source.GetProductInfo(static_cast<DWORD>(major), static_cast<DWORD>(minor),
                               static_cast<DWORD>(spMajor), static_cast<DWORD>(spMinor), &type)) {
        type = 0;
    }
    for (const ProductName& p : kProductNames) {
        if (p.type == type) {
            return p.name;
        }
    }
    return UnicodeString();
}

UnicodeString GetWindowsVersionName()
{
    // The log and the support report name the system the program really runs on; the platform's
    // version records stand for a Windows version the programs' feature checks ask about.
    const std::string running = Platform::RunningSystemName();
    return running.empty() ? GetWindowsVersionName(TWindowsVersionSource::System())
                           : UnicodeString(Platform::Utf8ToUtf16(running));
}

UnicodeString GetWindowsVersionName(const TWindowsVersionSource& source)
{
    if (!source.GetVersionEx) {
        return UnicodeString();
    }
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
    bool extended = source.GetVersionEx(reinterpret_cast<OSVERSIONINFOW*>(&info)) != FALSE;
    if (!extended) {
        info = OSVERSIONINFOEXW{};
        info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOW);
        if (!source.GetVersionEx(reinterpret_cast<OSVERSIONINFOW*>(&info))) {
            return UnicodeString();
        }
    }
    UnicodeString text = u"Microsoft Windows ";
    if (info.dwPlatformId != VER_PLATFORM_WIN32_NT) {
        return Trim(text);
    }
    bool hasNative = static_cast<bool>(source.GetNativeProcessorArchitecture);
    WORD architecture = hasNative ? source.GetNativeProcessorArchitecture() : 0xFFFF;
    bool x64 = hasNative && architecture == kArchitectureX64;
    bool itanium = hasNative && architecture == kArchitectureItanium;
    bool workstation = info.wProductType == VER_NT_WORKSTATION;
    DWORD major = info.dwMajorVersion;
    DWORD minor = info.dwMinorVersion;
    DWORD build = info.dwBuildNumber;

    if (major == 10 && minor == 0) {
        if (workstation) {
            text += build > 21999 ? u"11" : u"10";
        } else {
            text += build <= 16999 ? u"Server 2016" : build > 19999 ? u"Server 2022" : u"Server 2019";
        }
    } else if (major == 6 && minor <= 3) {
        static const char16_t* const workstationNames[] = {u"Vista", u"7", u"8", u"8.1"};
        static const char16_t* const serverNames[] = {u"Server 2008", u"Server 2008 R2", u"Server 2012",
                                                      u"Server 2012 R2"};
        text += workstation ? workstationNames[minor] : serverNames[minor];
    } else if (major == 5) {
        if (minor == 0) {
            text += u"2000";
        } else if (minor == 1) {
            text += u"XP";
        } else if (minor == 2) {
            if (source.GetServerR2Metric && source.GetServerR2Metric() != 0) {
                text += u"Server 2003 \"R2\"";
            } else if (workstation && x64) {
                text += u"XP Professional x64 Edition";
            } else {
                text += u"Server 2003";
            }
        }
    } else {
        text += Kernel(major, minor);
    }

    if (extended) {
        if (major == 6 || major == 10) {
            text += u" " + GetProductEditionName(source, static_cast<int>(major), static_cast<int>(minor),
                                                 info.wServicePackMajor, info.wServicePackMinor);
        } else if (major < 6) {
            bool server = info.wProductType == VER_NT_SERVER || info.wProductType == VER_NT_DOMAIN_CONTROLLER;
            WORD suite = info.wSuiteMask;
            if (workstation && !x64 && major == 5) {
                text += (suite & kSuitePersonal) ? u" Home Edition" : u" Professional";
            } else if (server && major == 5 && minor == 2) {
                if (itanium) {
                    if (suite & kSuiteDatacenter) {
                        text += u" Datacenter Edition for Itanium-based Systems";
                    } else if (suite & kSuiteEnterprise) {
                        text += u" Enterprise Edition for Itanium-based Systems";
                    }
                } else if (x64) {
                    text += (suite & kSuiteDatacenter)   ? u" Datacenter x64 Edition"
                            : (suite & kSuiteEnterprise) ? u" Enterprise x64 Edition"
                                                         : u" Standard x64 Edition";
                } else {
                    text += (suite & kSuiteDatacenter)   ? u" Datacenter Edition"
                            : (suite & kSuiteEnterprise) ? u" Enterprise Edition"
                            : suite == kSuiteBlade       ? u" Web Edition"
                                                         : u" Standard Edition";
                }
            }
        }
    }

    size_t spLength = 0;
    while (spLength < 128 && info.szCSDVersion[spLength] != 0) {
        ++spLength;
    }
    text += u" " + UnicodeString(std::u16string(info.szCSDVersion, spLength)) + u" (Build " +
            Platform::FormatInt(static_cast<int>(build)) + u")";
    return Trim(text);
}
