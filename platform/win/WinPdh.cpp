// Performance counters over the kernel's processor statistics.

#include "platform/win/WinPdh.h"

#include "platform/win/WinHandleTable.h"
#include "platform/win/WinKernel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

using namespace Platform::Detail;

namespace {

constexpr DWORD kProcessorObject = 238;
constexpr DWORD kProcessorTimeCounter = 6;
const char* const kProcessorName = "Processor";
const char* const kProcessorTimeName = "% Processor Time";

struct StatisticsFile
{
    std::mutex mutex;
    std::string path;
};

StatisticsFile& Statistics()
{
    static auto* file = new StatisticsFile;
    return *file;
}

struct Sample
{
    unsigned long long busy = 0;
    unsigned long long total = 0;
};

// The "cpu" line (processor -1) or the "cpuN" line of the statistics; false when it is missing.
bool ReadSample(int processor, Sample& sample)
{
    std::string path;
    {
        std::lock_guard lock(Statistics().mutex);
        path = Statistics().path.empty() ? "/proc/stat" : Statistics().path;
    }
    std::ifstream in(path);
    const std::string wanted = processor < 0 ? "cpu" : "cpu" + std::to_string(processor);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        if (name != wanted) {
            continue;
        }
        // user nice system idle iowait irq softirq steal (guest time is inside user time).
        unsigned long long value[8] = {};
        for (auto& v : value) {
            fields >> v;
        }
        sample.total = 0;
        for (auto v : value) {
            sample.total += v;
        }
        sample.busy = sample.total - value[3] - value[4];
        return true;
    }
    return false;
}

class Counter final : public KernelObject
{
public:
    explicit Counter(int processor) : processor(processor) {}
    const int processor;
    std::vector<Sample> samples; // the last two
};

class Query final : public KernelObject
{
public:
    std::vector<std::shared_ptr<Counter>> counters;
    std::vector<HANDLE> counterHandles;
};

PDH_STATUS CopyOut(const std::string& text, LPSTR buffer, LPDWORD size)
{
    if (!size) {
        return PDH_INVALID_ARGUMENT;
    }
    const DWORD needed = static_cast<DWORD>(text.size() + 1);
    if (!buffer || *size < needed) {
        const bool asked = *size == 0 || !buffer;
        *size = needed;
        return asked ? PDH_MORE_DATA : PDH_INSUFFICIENT_BUFFER;
    }
    std::memcpy(buffer, text.c_str(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

bool LocalMachine(LPCSTR machine)
{
    return !machine || !*machine || std::strcmp(machine, "\\\\.") == 0;
}

} // namespace

PDH_STATUS PdhLookupPerfNameByIndexA(LPCSTR machineName, DWORD index, LPSTR name, LPDWORD size)
{
    if (!LocalMachine(machineName)) {
        return PDH_CSTATUS_NO_OBJECT;
    }
    if (index == kProcessorObject) {
        return CopyOut(kProcessorName, name, size);
    }
    if (index == kProcessorTimeCounter) {
        return CopyOut(kProcessorTimeName, name, size);
    }
    return PDH_INVALID_ARGUMENT;
}

PDH_STATUS PdhMakeCounterPathA(PPDH_COUNTER_PATH_ELEMENTS_A elements, LPSTR path, LPDWORD size, DWORD)
{
    if (!elements || !elements->szObjectName || !elements->szCounterName) {
        return PDH_INVALID_ARGUMENT;
    }
    std::string text;
    if (elements->szMachineName && *elements->szMachineName) {
        text += elements->szMachineName;
    }
    text += "\\";
    text += elements->szObjectName;
    if (elements->szInstanceName && *elements->szInstanceName) {
        text += "(";
        if (elements->szParentInstance && *elements->szParentInstance) {
            text += std::string(elements->szParentInstance) + "/";
        }
        text += elements->szInstanceName;
        if (elements->dwInstanceIndex != static_cast<DWORD>(-1) && elements->dwInstanceIndex != 0) {
            text += "#" + std::to_string(elements->dwInstanceIndex);
        }
        text += ")";
    }
    text += "\\";
    text += elements->szCounterName;
    return CopyOut(text, path, size);
}

PDH_STATUS PdhOpenQueryA(LPCSTR dataSource, DWORD_PTR, PDH_HQUERY* query)
{
    if (!query || (dataSource && *dataSource)) {
        return PDH_INVALID_ARGUMENT;
    }
    *query = NewHandle(std::make_shared<Query>());
    return ERROR_SUCCESS;
}

PDH_STATUS PdhAddCounterA(PDH_HQUERY query, LPCSTR path, DWORD_PTR, PDH_HCOUNTER* counter)
{
    auto owner = LookUpHandleAs<Query>(query);
    if (!owner) {
        return PDH_INVALID_HANDLE;
    }
    if (!path || !counter) {
        return PDH_INVALID_ARGUMENT;
    }
    // "\Processor(<instance>)\% Processor Time", with an optional "\\machine" in front.
    std::string text = path;
    if (text.rfind("\\\\", 0) == 0) {
        const size_t end = text.find('\\', 2);
        if (end == std::string::npos || !LocalMachine(text.substr(0, end).c_str())) {
            return PDH_CSTATUS_NO_OBJECT;
        }
        text = text.substr(end);
    }
    const std::string object = std::string("\\") + kProcessorName + "(";
    const size_t close = text.find(")\\");
    if (text.rfind(object, 0) != 0 || close == std::string::npos) {
        return PDH_CSTATUS_NO_OBJECT;
    }
    if (text.substr(close + 2) != kProcessorTimeName) {
        return PDH_CSTATUS_NO_COUNTER;
    }
    const std::string instance = text.substr(object.size(), close - object.size());
    int processor = -1;
    if (instance != "_Total") {
        if (instance.empty() || instance.find_first_not_of("0123456789") != std::string::npos) {
            return PDH_CSTATUS_NO_INSTANCE;
        }
        processor = std::atoi(instance.c_str());
    }
    Sample probe;
    if (!ReadSample(processor, probe)) {
        return PDH_CSTATUS_NO_INSTANCE;
    }
    auto made = std::make_shared<Counter>(processor);
    *counter = NewHandle(made);
    std::lock_guard lock(KernelLock());
    owner->counters.push_back(made);
    owner->counterHandles.push_back(*counter);
    return ERROR_SUCCESS;
}

PDH_STATUS PdhCollectQueryData(PDH_HQUERY query)
{
    auto owner = LookUpHandleAs<Query>(query);
    if (!owner) {
        return PDH_INVALID_HANDLE;
    }
    std::lock_guard lock(KernelLock());
    if (owner->counters.empty()) {
        return PDH_NO_DATA;
    }
    for (const auto& counter : owner->counters) {
        Sample sample;
        if (ReadSample(counter->processor, sample)) {
            counter->samples.push_back(sample);
            if (counter->samples.size() > 2) {
                counter->samples.erase(counter->samples.begin());
            }
        }
    }
    return ERROR_SUCCESS;
}

PDH_STATUS PdhGetFormattedCounterValue(PDH_HCOUNTER counter, DWORD format, LPDWORD type,
                                       PPDH_FMT_COUNTERVALUE value)
{
    auto object = LookUpHandleAs<Counter>(counter);
    if (!object) {
        return PDH_INVALID_HANDLE;
    }
    if (!value || (format & (PDH_FMT_LONG | PDH_FMT_DOUBLE | PDH_FMT_LARGE)) == 0) {
        return PDH_INVALID_ARGUMENT;
    }
    if (type) {
        *type = 0;
    }
    double percent = 0;
    {
        std::lock_guard lock(KernelLock());
        if (object->samples.size() < 2) {
            value->CStatus = static_cast<DWORD>(PDH_CSTATUS_INVALID_DATA);
            return PDH_INVALID_DATA;
        }
        const Sample& before = object->samples[0];
        const Sample& after = object->samples[1];
        // Counters that went back (a processor taken offline and back) give no valid value.
        if (after.total < before.total || after.busy < before.busy) {
            value->CStatus = static_cast<DWORD>(PDH_CSTATUS_INVALID_DATA);
            return PDH_INVALID_DATA;
        }
        const unsigned long long total = after.total - before.total;
        percent = total == 0
                      ? 0.0
                      : 100.0 * static_cast<double>(after.busy - before.busy) / static_cast<double>(total);
    }
    if (!(format & PDH_FMT_NOCAP100)) {
        percent = std::min(percent, 100.0);
    }
    value->CStatus = PDH_CSTATUS_VALID_DATA;
    if (format & PDH_FMT_LONG) {
        value->longValue = static_cast<LONG>(std::lround(percent));
    } else if (format & PDH_FMT_LARGE) {
        value->largeValue = static_cast<LONGLONG>(std::llround(percent));
    } else {
        value->doubleValue = percent;
    }
    return ERROR_SUCCESS;
}

PDH_STATUS PdhCloseQuery(PDH_HQUERY query)
{
    auto owner = LookUpHandleAs<Query>(query);
    if (!owner) {
        return PDH_INVALID_HANDLE;
    }
    std::vector<HANDLE> handles;
    {
        std::lock_guard lock(KernelLock());
        handles.swap(owner->counterHandles);
        owner->counters.clear();
    }
    for (HANDLE handle : handles) {
        CloseHandle(handle);
    }
    CloseHandle(query);
    return ERROR_SUCCESS;
}

namespace Platform {

void SetProcessorStatisticsFile(const std::string& path)
{
    std::lock_guard lock(Statistics().mutex);
    Statistics().path = path;
}

} // namespace Platform
