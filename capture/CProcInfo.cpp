// The processor meter.

#include "capture/CProcInfo.h"

#include "platform/win/WinLibrary.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinVersion.h"

#include <cstdio>

namespace {

// The dynamic-data root of the legacy systems; this platform has none, so its reads fail and
// the meter keeps its last value.
const HKEY kDynData = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000006u));

using LookupProc = PDH_STATUS (*)(LPCSTR, DWORD, LPSTR, LPDWORD);
using MakePathProc = PDH_STATUS (*)(PPDH_COUNTER_PATH_ELEMENTS_A, LPSTR, LPDWORD, DWORD);
using OpenQueryProc = PDH_STATUS (*)(LPCSTR, DWORD_PTR, PDH_HQUERY*);
using AddCounterProc = PDH_STATUS (*)(PDH_HQUERY, LPCSTR, DWORD_PTR, PDH_HCOUNTER*);
using CloseQueryProc = PDH_STATUS (*)(PDH_HQUERY);

// The statistics of the legacy systems: a raw 4-byte value of the dynamic-data root.
void ReadLegacyStatistics(const char16_t* key, uint32_t* value)
{
    // Opens the key, reads one value and closes the key again. On failure `*value` keeps its old
    // content, and a null `value` makes the read without storing anything.
    HKEY handle = nullptr;
    if (RegOpenKeyExW(kDynData, key, 0, KEY_READ, &handle) != ERROR_SUCCESS) {
        return;
    }
    DWORD raw = 0;
    DWORD size = sizeof(raw);
    DWORD type = 0;
    if (RegQueryValueExW(handle, u"KERNEL\\CPUUsage", nullptr, &type, reinterpret_cast<LPBYTE>(&raw),
                         &size) == ERROR_SUCCESS &&
        value) {
        *value = raw;
    }
    RegCloseKey(handle);
}

} // namespace

CProcInfo::CProcInfo()
{
    OSVERSIONINFOW version{};
    // GetVersionExW requires the structure size to be set before the call and fails without it.
    version.dwOSVersionInfoSize = sizeof(version);
    // Counters are used on the NT platform from major version 5; NT 4 and a failed version query
    // take the legacy way.
    counterMode_ = GetVersionExW(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT &&
                   version.dwMajorVersion > 4;
    // The timer has no owner, so the destructor deletes it. It is made before the early returns
    // below, so Start, Stop and the destructor can rely on it in every mode.
    timer_ = new TTimer(nullptr);
    timer_->SetEnabled(false);
    timer_->SetInterval(1000);
    timer_->SetOnTimer([this](TObject*) { Tick(); });
    if (!counterMode_) {
        // The value is dropped here; StartStat pairs with the StopStat read in the destructor.
        ReadLegacyStatistics(u"PerfStats\\StartStat", nullptr);
        return;
    }
    pdh_ = LoadLibraryW(u"pdh.dll");
    if (!pdh_) {
        return;
    }
    auto lookup = reinterpret_cast<LookupProc>(GetProcAddress(pdh_, "PdhLookupPerfNameByIndexA"));
    auto makePath = reinterpret_cast<MakePathProc>(GetProcAddress(pdh_, "PdhMakeCounterPathA"));
    auto openQuery = reinterpret_cast<OpenQueryProc>(GetProcAddress(pdh_, "PdhOpenQueryA"));
    auto addCounter = reinterpret_cast<AddCounterProc>(GetProcAddress(pdh_, "PdhAddCounterA"));
    collect_ = reinterpret_cast<CollectProc>(GetProcAddress(pdh_, "PdhCollectQueryData"));
    format_ = reinterpret_cast<FormatProc>(GetProcAddress(pdh_, "PdhGetFormattedCounterValue"));
    // Without one of the calls the meter keeps showing 0.
    if (!lookup || !makePath || !openQuery || !addCounter) {
        return;
    }
    char object[255] = {};
    char counter[255] = {};
    char path[255] = {};
    DWORD size = sizeof(object);
    // The names are looked up by index because counter names differ with the system's language,
    // and the path must use the local ones.
    lookup(nullptr, 238, object, &size);
    // The size is both input and output, so it must be set to the full buffer length again before
    // each call.
    size = sizeof(counter);
    lookup(nullptr, 6, counter, &size);
    char instance[] = "_Total";
    PDH_COUNTER_PATH_ELEMENTS_A elements{};
    elements.szMachineName = nullptr;
    elements.szObjectName = object;
    elements.szInstanceName = instance;
    elements.szParentInstance = nullptr;
    elements.dwInstanceIndex = DWORD(-1);
    elements.szCounterName = counter;
    size = sizeof(path);
    makePath(&elements, path, &size, 0);
    // If the query cannot be opened, counter_ is not set and Tick skips the measurement.
    if (openQuery(nullptr, 0, &query_) == 0) {
        addCounter(query_, path, 0, &counter_);
    }
}

// The timer is stopped and its handler removed first, so no Tick can run on a half-destroyed
// object. The query is closed before FreeLibrary, because the closing function itself lives in
// that library.
CProcInfo::~CProcInfo()
{
    timer_->SetEnabled(false);
    timer_->SetOnTimer(nullptr);
    delete timer_;
    if (pdh_) {
        if (query_) {
            if (auto close = reinterpret_cast<CloseQueryProc>(GetProcAddress(pdh_, "PdhCloseQuery"))) {
                close(query_);
            }
        }
        FreeLibrary(pdh_);
    }
    if (!counterMode_) {
        ReadLegacyStatistics(u"PerfStats\\StopStat", nullptr);
    }
}

void CProcInfo::Start()
{
    timer_->SetEnabled(true);
}

void CProcInfo::Stop()
{
    timer_->SetEnabled(false);
}

// Takes one sample per timer interval. When a step fails, `usage` keeps its last value, yet
// OnChange is still called, so listeners hear every tick and not only real changes.
void CProcInfo::Tick()
{
    if (counterMode_) {
        if (collect_ && format_ && query_ && counter_ && collect_(query_) == 0) {
            PDH_FMT_COUNTERVALUE value{};
            // The format flags must keep asking for a long value, because longValue is the union
            // member read below.
            if (format_(counter_, 0x1100, nullptr, &value) == 0) {
                usage = uint32_t(value.longValue);
            }
        }
    } else {
        ReadLegacyStatistics(u"PerfStats\\StatData", &usage);
    }
    if (OnChange) {
        OnChange(this);
    }
}

UnicodeString FormatUnsigned(uint32_t value)
{
    // The largest value, 4294967295, has ten digits, so 16 characters hold it with its terminator.
    // The cast matches the argument type to %lu.
    char text[16];
    std::snprintf(text, sizeof(text), "%lu", static_cast<unsigned long>(value));
    return UnicodeString(text);
}
