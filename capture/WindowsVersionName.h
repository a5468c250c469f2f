#pragma once

// The name of the running Windows version for the log header and error reports, for example
// "Microsoft Windows 10 Pro  (Build 19045)".

#include "platform/vcl/UnicodeString.h"
#include "platform/win/WinVersion.h"

#include <functional>

// The system calls the name is made from. An empty function stands for a call the system
// lacks (the calls looked up by name in "kernel32.dll"); tests inject their own records.
struct TWindowsVersionSource
{
    // GetVersionEx: fills the record its size field names (the plain or the extended one).
    std::function<BOOL(OSVERSIONINFOW* info)> GetVersionEx;
    // GetNativeSystemInfo: the processor architecture (9 x64, 6 Itanium, 0 x86).
    std::function<WORD()> GetNativeProcessorArchitecture;
    // GetProductInfo: the product type of the version.
    std::function<BOOL(DWORD major, DWORD minor, DWORD spMajor, DWORD spMinor, DWORD* productType)>
        GetProductInfo;
    // GetSystemMetrics(SM_SERVERR2): non-zero on Server 2003 R2.
    std::function<int()> GetServerR2Metric;

    // This system's calls: the platform's version, the architecture the program was built
    // for, and no product information (the platform has no product types).
    static TWindowsVersionSource System();
};

// The running system's name (Platform::RunningSystemName); the name made from the version
// records when it cannot be read.
UnicodeString GetWindowsVersionName();
UnicodeString GetWindowsVersionName(const TWindowsVersionSource& source);
// Empty for major 5 or lower, without GetProductInfo, or for a product type the table lacks.
UnicodeString GetProductEditionName(int major, int minor, int spMajor, int spMinor);
UnicodeString GetProductEditionName(const TWindowsVersionSource& source, int major, int minor, int spMajor,
                                    int spMinor);
