#pragma once

// Performance counters: the processor time of the machine, as the performance data helper gives
// it. The one performance object offered is "Processor" (index 238) with the counter
// "% Processor Time" (index 6), for the instance "_Total" or one processor ("0", "1" ...). Its
// value is the share of time the processors were busy between the last two collections of the
// query, from the kernel's processor statistics (/proc/stat: all but idle and I/O wait).

#include "platform/win/WinTypes.h"

#include <string>

using PDH_STATUS = LONG;
using PDH_HQUERY = HANDLE;
using PDH_HCOUNTER = HANDLE;

#define PDH_CSTATUS_VALID_DATA 0x00000000L
#define PDH_CSTATUS_NEW_DATA 0x00000001L
#define PDH_CSTATUS_NO_INSTANCE static_cast<LONG>(0x800007D1L)
#define PDH_MORE_DATA static_cast<LONG>(0x800007D2L)
#define PDH_CSTATUS_NO_OBJECT static_cast<LONG>(0xC0000BB8L)
#define PDH_CSTATUS_NO_COUNTER static_cast<LONG>(0xC0000BB9L)
#define PDH_CSTATUS_INVALID_DATA static_cast<LONG>(0xC0000BBAL)
#define PDH_INVALID_HANDLE static_cast<LONG>(0xC0000BBCL)
#define PDH_INVALID_ARGUMENT static_cast<LONG>(0xC0000BBDL)
#define PDH_CSTATUS_BAD_COUNTERNAME static_cast<LONG>(0xC0000BC0L)
#define PDH_INSUFFICIENT_BUFFER static_cast<LONG>(0xC0000BC2L)
#define PDH_INVALID_DATA static_cast<LONG>(0xC0000BC6L)
#define PDH_NO_DATA static_cast<LONG>(0x800007D5L)

#define PDH_FMT_LONG 0x00000100u
#define PDH_FMT_DOUBLE 0x00000200u
#define PDH_FMT_LARGE 0x00000400u
#define PDH_FMT_NOSCALE 0x00001000u
#define PDH_FMT_NOCAP100 0x00008000u

struct PDH_FMT_COUNTERVALUE
{
    DWORD CStatus;
    union {
        LONG longValue;
        double doubleValue;
        LONGLONG largeValue;
        LPCSTR AnsiStringValue;
        LPCWSTR WideStringValue;
    };
};
using PPDH_FMT_COUNTERVALUE = PDH_FMT_COUNTERVALUE*;

struct PDH_COUNTER_PATH_ELEMENTS_A
{
    LPSTR szMachineName;
    LPSTR szObjectName;
    LPSTR szInstanceName;
    LPSTR szParentInstance;
    DWORD dwInstanceIndex;
    LPSTR szCounterName;
};
using PPDH_COUNTER_PATH_ELEMENTS_A = PDH_COUNTER_PATH_ELEMENTS_A*;

// The name of a performance object or counter by its index; *size holds the buffer's size in
// characters and receives the size needed (with the terminating zero). Only the local machine.
PLATFORM_API PDH_STATUS PdhLookupPerfNameByIndexA(LPCSTR machineName, DWORD index, LPSTR name, LPDWORD size);
// "\object(instance)\counter" ("\object(parent/instance#index)\counter" in full).
PLATFORM_API PDH_STATUS PdhMakeCounterPathA(PPDH_COUNTER_PATH_ELEMENTS_A elements, LPSTR path, LPDWORD size,
                                            DWORD flags);
PLATFORM_API PDH_STATUS PdhOpenQueryA(LPCSTR dataSource, DWORD_PTR userData, PDH_HQUERY* query);
PLATFORM_API PDH_STATUS PdhAddCounterA(PDH_HQUERY query, LPCSTR path, DWORD_PTR userData,
                                       PDH_HCOUNTER* counter);
// Takes a sample of every counter of the query.
PLATFORM_API PDH_STATUS PdhCollectQueryData(PDH_HQUERY query);
// PDH_INVALID_DATA until the query has two samples. Values are capped at 100 unless
// PDH_FMT_NOCAP100 is given.
PLATFORM_API PDH_STATUS PdhGetFormattedCounterValue(PDH_HCOUNTER counter, DWORD format, LPDWORD type,
                                                    PPDH_FMT_COUNTERVALUE value);
// Closes the query and its counters.
PLATFORM_API PDH_STATUS PdhCloseQuery(PDH_HQUERY query);

namespace Platform {
// Where the processor statistics are read (empty: /proc/stat); tests give a file of their own.
PLATFORM_API void SetProcessorStatisticsFile(const std::string& path);
} // namespace Platform
