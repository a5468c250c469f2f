// System information: processors, product, locale names, graphics devices, debugger output.

#include "platform/win/WinSystemInfo.h"

#include "platform/win/WinCodePage.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"
#include "platform/win/WinVersion.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Reads to the end of the stream instead of asking for a size, because files under /proc and /sys
// don't report a usable one. A file that can't be opened gives an empty string, and the callers
// treat that as "nothing known" rather than as an error.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Trim(std::string text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.back())) {
        text.pop_back();
    }
    size_t start = 0;
    while (start < text.size() && blank(text[start])) {
        ++start;
    }
    return text.substr(start);
}

// The value of "key : value" in the first processor's block of /proc/cpuinfo, or -1.
long CpuInfoNumber(const std::string& cpuinfo, const std::string& key)
{
    // The key may also turn up inside a value or as the start of a longer key, so a hit counts
    // only when it starts a line and the trimmed text before the colon equals the key. Looking for
    // "model" thus passes over "model name". When the last line has no newline, end is npos, the
    // largest size_t, and colon < end still holds.
    size_t at = 0;
    while ((at = cpuinfo.find(key, at)) != std::string::npos) {
        const bool lineStart = at == 0 || cpuinfo[at - 1] == '\n';
        const size_t colon = cpuinfo.find(':', at);
        const size_t end = cpuinfo.find('\n', at);
        if (lineStart && colon != std::string::npos && colon < end &&
            Trim(cpuinfo.substr(at, colon - at)) == key) {
            // Base 0 takes decimal as well as 0x-prefixed values. The number ends at the first
            // character that doesn't fit, so the rest of the text does no harm.
            return std::strtol(cpuinfo.c_str() + colon + 1, nullptr, 0);
        }
        // Moving past the rejected hit is what makes the loop advance; without it the same
        // position would be found again.
        at += key.size();
    }
    return -1;
}

void FillSystemInfo(SYSTEM_INFO* info)
{
    if (!info) {
        return;
    }
    *info = SYSTEM_INFO{};
    // Zeroed first, so that a failing uname leaves an empty machine name, which ends in the
    // UNKNOWN branch below.
    utsname host{};
    ::uname(&host);
    const std::string machine = host.machine;
    if (machine == "x86_64") {
        info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
        info->dwProcessorType = PROCESSOR_AMD_X8664;
    } else if (machine == "aarch64" || machine == "arm64") {
        // dwProcessorType is set for the two x86 families alone; in the other branches it keeps
        // the 0 of the reset.
        info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
    } else if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") {
        // Matches i386 to i686: four characters, an 'i' first and "86" from the third on.
        info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
        info->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
    } else if (machine.rfind("arm", 0) == 0) {
        // Catches names such as "armv7l". The test has to follow the one for "arm64", which starts
        // with "arm" too and would otherwise be reported as 32-bit ARM.
        info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM;
    } else if (machine == "ia64") {
        info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_IA64;
    } else {
        info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
    }
    info->dwPageSize = static_cast<DWORD>(::sysconf(_SC_PAGESIZE));
    // A fixed 64 KiB, the granularity Windows programs expect, and not a value asked of the host.
    // The lowest address below is the same number, 0x10000.
    info->dwAllocationGranularity = 65536;
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(static_cast<uintptr_t>(0x10000));
    info->lpMaximumApplicationAddress =
        reinterpret_cast<LPVOID>(sizeof(void*) == 8 ? uintptr_t(0x00007FFFFFFEFFFF) : uintptr_t(0x7FFEFFFF));
    // sysconf answers -1 when it can't tell, so anything not above zero becomes one processor;
    // callers may divide by the count or start that many threads.
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    info->dwNumberOfProcessors = static_cast<DWORD>(online > 0 ? online : 1);
    DWORD_PTR processMask = 0;
    DWORD_PTR systemMask = 0;
    // The mask is the system mask, built from the configured processors, while the count above
    // covers those online, so the mask can have more bits set than the count says. If the call
    // fails, the mask stays 0.
    if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask)) {
        info->dwActiveProcessorMask = systemMask;
    }
    const std::string cpuinfo = ReadText("/proc/cpuinfo");
    const long family = CpuInfoNumber(cpuinfo, "cpu family");
    const long model = CpuInfoNumber(cpuinfo, "model");
    const long stepping = CpuInfoNumber(cpuinfo, "stepping");
    // CpuInfoNumber returns -1 for a missing key, which is common outside x86. The field then
    // keeps 0 instead of receiving -1 cut down to a WORD.
    if (family >= 0) {
        info->wProcessorLevel = static_cast<WORD>(family);
    }
    // Model goes in the high byte and stepping in the low byte, so both must be known. Model 154
    // (0x9A) with stepping 3 gives 0x9A03.
    if (model >= 0 && stepping >= 0) {
        info->wProcessorRevision = static_cast<WORD>(((model & 0xFF) << 8) | (stepping & 0xFF));
    }
}

// --- Locale -------------------------------------------------------------------------------

// "de_DE.UTF-8@euro" -> language "de", territory "DE"; false when it names no territory.
bool SplitLocale(const std::string& name, std::string& language, std::string& territory)
{
    const size_t underscore = name.find('_');
    // "C", "POSIX" and "C.UTF-8" have no underscore and end here, with the output strings
    // untouched.
    if (underscore == std::string::npos || underscore == 0) {
        return false;
    }
    // The territory ends at the codeset or the modifier, whichever comes first. In
    // "de_DE.UTF-8@euro" the underscore is at 2 and the dot at 5, so two characters from position
    // 3 are taken: "DE".
    size_t end = name.find_first_of(".@", underscore);
    if (end == std::string::npos) {
        end = name.size();
    }
    language = name.substr(0, underscore);
    territory = name.substr(underscore + 1, end - underscore - 1);
    // The outputs are already written when this is false: "en_001" leaves "001" in territory.
    // Callers must use them only after true; DefaultLocale overwrites them in its later steps.
    return territory.size() == 2;
}

// The LANG of a file of "NAME=value" lines (quotes allowed).
std::string LangOfFile(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::string lang;
    while (std::getline(in, line)) {
        line = Trim(line);
        // The match is at the start of the trimmed line, so a commented "#LANG=" line is skipped.
        // A later LANG line replaces an earlier one, as it would in a shell. A missing file yields
        // an empty text, which SplitLocale refuses.
        if (line.rfind("LANG=", 0) == 0) {
            lang = line.substr(5);
            lang.erase(std::remove(lang.begin(), lang.end(), '"'), lang.end());
        }
    }
    return lang;
}

void DefaultLocale(std::string& language, std::string& territory)
{
    // The first variable that is set and not empty decides, even if it is no use. With LC_ALL=C
    // and LANG=de_DE.UTF-8, LANG isn't looked at and the search goes on with the files below.
    for (const char* name : {"LC_ALL", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            if (SplitLocale(value, language, territory)) {
                return;
            }
            break; // set, but without a territory: the machine's setting decides
        }
    }
    for (const char* file : {"/etc/locale.conf", "/etc/default/locale"}) {
        if (SplitLocale(LangOfFile(file), language, territory)) {
            return;
        }
    }
    // Both are assigned together, since a refused SplitLocale may have left parts of another
    // locale in them.
    language = "en";
    territory = "US";
}

// The name of an entry of an iso-codes table: its common name when it has one.
std::map<std::string, std::string> IsoNames(const std::string& path, const std::string& codeKey)
{
    std::map<std::string, std::string> names;
    const std::string json = ReadText(path);
    const auto field = [](const std::string& object, const std::string& key) {
        // The quotes are part of the search text, so that "name" doesn't match within
        // "common_name" or "official_name".
        const std::string quoted = "\"" + key + "\"";
        size_t at = object.find(quoted);
        if (at == std::string::npos) {
            return std::string();
        }
        at = object.find('"', object.find(':', at + quoted.size()) + 1);
        // If no opening quote was found, at + 1 wraps to 0 and this search may still succeed,
        // which is why the next line tests both positions.
        const size_t end = object.find('"', at + 1);
        return at == std::string::npos || end == std::string::npos ? std::string()
                                                                   : object.substr(at + 1, end - at - 1);
    };
    size_t start = 0;
    // The search begins at offset 1 and so steps over the brace that opens the whole document at
    // offset 0. Each entry is taken to run to the next closing brace, which holds as long as
    // entries contain no braces of their own.
    while ((start = json.find('{', start + 1)) != std::string::npos) {
        const size_t end = json.find('}', start);
        if (end == std::string::npos) {
            break;
        }
        const std::string object = json.substr(start, end - start);
        const std::string code = field(object, codeKey);
        std::string name = field(object, "common_name");
        if (name.empty()) {
            name = field(object, "name");
        }
        // Entries without the wanted code are left out, such as languages that have no two-letter
        // code. For a repeated code emplace keeps the first name.
        if (!code.empty() && !name.empty()) {
            names.emplace(code, name);
        }
        start = end;
    }
    return names;
}

std::string EnglishCountryName(const std::string& territory)
{
    // Where Windows' English name is not the common name of the ISO table.
    static const std::map<std::string, std::string> windowsNames = {
        {"KR", "Korea"},   {"KP", "North Korea"},   {"RU", "Russia"},    {"VN", "Vietnam"},
        {"CZ", "Czechia"}, {"HK", "Hong Kong SAR"}, {"MO", "Macao SAR"}, {"BN", "Brunei"},
    };
    // The exceptions are looked up before the table, so for these codes the ISO name isn't used
    // even when it exists.
    if (auto it = windowsNames.find(territory); it != windowsNames.end()) {
        return it->second;
    }
    // The table is read and parsed on the first call that gets here and kept for the life of the
    // process; later changes to the file aren't seen. The initialization of a local static is
    // thread-safe, and the map isn't modified afterwards, so lookups need no lock.
    static const auto* names = new std::map<std::string, std::string>(
        IsoNames("/usr/share/iso-codes/json/iso_3166-1.json", "alpha_2"));
    auto it = names->find(territory);
    // An unknown code, or a machine without the table, gives the code itself, for example "DE", so
    // the caller still has a text to show.
    return it == names->end() ? territory : it->second;
}

std::string EnglishLanguageName(const std::string& language)
{
    // Loaded once, like the country table. The key is the two-letter code, so a locale with a
    // three-letter language such as "fil" finds no entry and gets its code back.
    static const auto* names = new std::map<std::string, std::string>(
        IsoNames("/usr/share/iso-codes/json/iso_639-2.json", "alpha_2"));
    auto it = names->find(language);
    return it == names->end() ? language : it->second;
}

// --- Display devices ------------------------------------------------------------------------

struct DisplaySources
{
    // Guards both texts below. They are set as a pair and must be read as a pair.
    std::mutex mutex;
    // Empty stands for the default location, for this text and for the next; Cards() puts the
    // defaults in.
    std::string drmFolder;
    std::string pciIds;
};

DisplaySources& Sources()
{
    // Created on first use and not deleted, so it stays valid for code that still runs while the
    // process exits. Callers take the mutex themselves.
    static auto* sources = new DisplaySources;
    return *sources;
}

// A snapshot of one graphics card, filled by Cards(). It holds copies and keeps no link to the
// folder it was read from.
struct Card
{
    std::string name;        // "card0"
    std::string description; // the device's name
    std::string id;          // "PCI\VEN_8086&DEV_46A6"
    // The connected connectors without the card's prefix, sorted; the position in this list is the
    // monitor index of EnumDisplayDevicesW.
    std::vector<std::string> connectors;
};

// The vendor and device names of pci.ids ("vvvv  Vendor" lines, "\tdddd  Device" below them).
std::string PciName(const std::string& table, unsigned vendor, unsigned device)
{
    std::ifstream in(table);
    if (!in) {
        return {};
    }
    char vendorKey[8];
    char deviceKey[8];
    // The table writes its numbers as four lower-case hexadecimal digits, so the keys are
    // formatted the same way and compared as text.
    std::snprintf(vendorKey, sizeof vendorKey, "%04x", vendor);
    std::snprintf(deviceKey, sizeof deviceKey, "%04x", device);
    std::string line;
    std::string vendorName;
    bool inVendor = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        if (line[0] != '\t') {
            // The next unindented line starts another vendor, so the device isn't listed and
            // reading can stop.
            if (inVendor) {
                break;
            }
            // More than six characters means four digits, two spaces and at least one character of
            // a name.
            if (line.compare(0, 4, vendorKey) == 0 && line.size() > 6) {
                vendorName = Trim(line.substr(4));
                inVendor = true;
            }
        } else if (inVendor && line.size() > 7 && line[1] != '\t' && line.compare(1, 4, deviceKey) == 0) {
            // Only lines with a single tab are devices; those with two tabs describe subsystems
            // and are skipped by the test of line[1]. The minimum of eight characters is the tab,
            // four digits, two spaces and one character of the name.
            return vendorName + " " + Trim(line.substr(5));
        }
    }
    // The vendor's name alone when the device isn't listed. It is empty when the vendor isn't
    // listed either, which makes Cards() build its own description.
    return vendorName;
}

// Reads the folder anew on each call and caches nothing, so plugged or unplugged monitors show up
// at once. Indexes from two calls agree only while the hardware stays the same.
std::vector<Card> Cards()
{
    std::string drm;
    std::string pciIds;
    {
        // The lock covers just the copying of the two settings; the slow file access below runs
        // without it.
        std::lock_guard lock(Sources().mutex);
        drm = Sources().drmFolder.empty() ? "/sys/class/drm" : Sources().drmFolder;
        pciIds = Sources().pciIds;
    }
    if (pciIds.empty()) {
        pciIds = std::filesystem::exists("/usr/share/misc/pci.ids") ? "/usr/share/misc/pci.ids"
                                                                    : "/usr/share/hwdata/pci.ids";
    }
    std::vector<Card> cards;
    std::error_code error;
    std::vector<std::string> names;
    // With the error_code overload a folder that doesn't exist gives an empty range, and the
    // function returns no cards instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(drm, error)) {
        const std::string name = entry.path().filename().string();
        // Takes "card0" but not "card0-HDMI-A-1" or "renderD128". At least one digit is required,
        // because the sort below passes the rest of the name to stoul, which throws when there is
        // no number.
        if (name.rfind("card", 0) == 0 && name.size() > 4 &&
            name.find_first_not_of("0123456789", 4) == std::string::npos) {
            names.push_back(name);
        }
    }
    // Sorted by number, as text order would put "card10" before "card2". The order matters to
    // callers: it determines the DISPLAY numbers and which card is primary.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return std::stoul(a.substr(4)) < std::stoul(b.substr(4));
    });
    for (const std::string& name : names) {
        Card card;
        card.name = name;
        const std::string device = drm + "/" + name + "/device/";
        // The files hold text such as "0x8086" and a newline; base 16 accepts the prefix. A card
        // without these files gets 0 for both numbers and stays in the list.
        const unsigned vendor =
            static_cast<unsigned>(std::strtoul(Trim(ReadText(device + "vendor")).c_str(), nullptr, 16));
        const unsigned model =
            static_cast<unsigned>(std::strtoul(Trim(ReadText(device + "device")).c_str(), nullptr, 16));
        char id[64];
        std::snprintf(id, sizeof id, "PCI\\VEN_%04X&DEV_%04X", vendor, model);
        card.id = id;
        card.description = PciName(pciIds, vendor, model);
        if (card.description.empty()) {
            // Without the table: the numbers, and the kernel driver that runs the card.
            char fallback[64];
            std::snprintf(fallback, sizeof fallback, "Display adapter %04x:%04x", vendor, model);
            card.description = fallback;
            std::error_code noDriver;
            // "driver" is a link to the driver's folder, whose last component is the driver's
            // name. If there is no link, the description ends after the numbers.
            const auto driver = std::filesystem::read_symlink(device + "driver", noDriver);
            if (!noDriver) {
                card.description += " (" + driver.filename().string() + ")";
            }
        }
        // Connectors are "card0-HDMI-A-1" beside the card, with their state in "status".
        std::vector<std::string> connectors;
        for (const auto& entry : std::filesystem::directory_iterator(drm, error)) {
            const std::string other = entry.path().filename().string();
            // The dash belongs to the comparison: "card10-DP-1" starts with "card1" but not with
            // "card1-", so card1 doesn't collect the connectors of card10.
            if (other.rfind(name + "-", 0) == 0 &&
                Trim(ReadText(entry.path().string() + "/status")) == "connected") {
                connectors.push_back(other.substr(name.size() + 1));
            }
        }
        // Directory order is unspecified; sorting keeps the monitor indexes the same from call to
        // call. This is text order, so "DP-10" comes before "DP-2".
        std::sort(connectors.begin(), connectors.end());
        card.connectors = std::move(connectors);
        cards.push_back(std::move(card));
    }
    return cards;
}

// Copies as much as fits and terminates the text in every case. The capacity counts UTF-16 units
// including the terminator: a field of 32 takes at most 31. It must be at least 1, since capacity
// - 1 would wrap around for 0.
void CopyText(WCHAR* target, size_t capacity, const std::string& text)
{
    const std::u16string wide = Platform::Utf8ToUtf16(text);
    const size_t n = std::min(wide.size(), capacity - 1);
    std::copy(wide.begin(), wide.begin() + static_cast<std::ptrdiff_t>(n), target);
    target[n] = 0;
}

// Numbers by position in the sorted list, not by the kernel's card number: if "card1" is the only
// card, it is DISPLAY1.
std::string DisplayName(size_t index)
{
    return "\\\\.\\DISPLAY" + std::to_string(index + 1);
}

// --- Debugger output ------------------------------------------------------------------------

struct DebugSink
{
    // Held only while the sink is copied or exchanged, not while it runs.
    std::mutex mutex;
    Platform::DebugOutputSink sink;
};

DebugSink& TheDebugSink()
{
    static auto* sink = new DebugSink;
    return *sink;
}

void WriteDebugText(std::u16string_view text)
{
    Platform::DebugOutputSink sink;
    {
        std::lock_guard lock(TheDebugSink().mutex);
        // The sink is copied and then called without the lock, so it may itself write debugger
        // output or set another sink without deadlocking on this mutex. In return, a sink that was
        // just replaced can still be called by a thread that copied it before.
        sink = TheDebugSink().sink;
    }
    if (sink) {
        sink(text);
        return;
    }
    // Written straight to the descriptor, past the buffers of stdio, so the text is out even if
    // the process ends abruptly right after. The result is deliberately ignored.
    const std::string bytes = Platform::Utf16ToUtf8(text);
    (void)!::write(STDERR_FILENO, bytes.data(), bytes.size());
}

} // namespace

void GetSystemInfo(LPSYSTEM_INFO info)
{
    FillSystemInfo(info);
}

void GetNativeSystemInfo(LPSYSTEM_INFO info)
{
    FillSystemInfo(info);
}

BOOL GetProductInfo(DWORD osMajor, DWORD, DWORD, DWORD, PDWORD productType)
{
    if (!productType) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The version passed in matters only for this limit; the answer for 6 and later depends on the
    // version GetVersionExW reports. No error code is set here, unlike for the null pointer above.
    if (osMajor < 6) {
        *productType = PRODUCT_UNDEFINED;
        return FALSE;
    }
    OSVERSIONINFOEXW version{};
    // The size tells GetVersionExW that it was given the extended structure, the one that has
    // wProductType, so it must be set before the call.
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&version));
    *productType =
        version.wProductType == VER_NT_WORKSTATION ? PRODUCT_PROFESSIONAL : PRODUCT_STANDARD_SERVER;
    return TRUE;
}

int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int size)
{
    // A null buffer is accepted only together with size 0, the form that asks for the needed
    // length.
    if ((locale != LOCALE_SYSTEM_DEFAULT && locale != LOCALE_USER_DEFAULT) || size < 0 ||
        (size > 0 && !data)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string language;
    std::string territory;
    // Determined on each call, so a change of the environment takes effect with the next one.
    DefaultLocale(language, territory);
    std::string text;
    switch (type) {
    case LOCALE_SENGCOUNTRY:
        text = EnglishCountryName(territory);
        break;
    case LOCALE_SENGLANGUAGE:
        text = EnglishLanguageName(language);
        break;
    case LOCALE_SISO3166CTRYNAME:
        text = territory;
        break;
    case LOCALE_SISO639LANGNAME:
        text = language;
        break;
    default:
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const std::u16string wide = Platform::Utf8ToUtf16(text);
    // Counts the terminator: "DE" needs 3, so a size of 2 fails below and leaves the buffer
    // untouched.
    const int needed = static_cast<int>(wide.size()) + 1;
    if (size == 0) {
        return needed;
    }
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(wide.begin(), wide.end(), data);
    data[wide.size()] = 0;
    return needed;
}

BOOL EnumDisplayDevicesW(LPCWSTR device, DWORD index, PDISPLAY_DEVICEW displayDevice, DWORD)
{
    // The caller has to fill in cb before the call. A larger value is accepted and handed back
    // unchanged.
    if (!displayDevice || displayDevice->cb < sizeof(DISPLAY_DEVICEW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<Card> cards = Cards();
    // Saved because the structure is cleared before it is filled, which would lose the caller's
    // value.
    const DWORD cb = displayDevice->cb;
    if (!device) {
        if (index >= cards.size()) {
            // The normal end of an enumeration: callers count up from 0 until FALSE. No error code
            // is set, which distinguishes it from a bad argument.
            return FALSE;
        }
        const Card& card = cards[index];
        *displayDevice = DISPLAY_DEVICEW{};
        displayDevice->cb = cb;
        CopyText(displayDevice->DeviceName, std::size(displayDevice->DeviceName), DisplayName(index));
        CopyText(displayDevice->DeviceString, std::size(displayDevice->DeviceString), card.description);
        CopyText(displayDevice->DeviceID, std::size(displayDevice->DeviceID), card.id);
        CopyText(displayDevice->DeviceKey, std::size(displayDevice->DeviceKey), card.name);
        // A card counts as attached when at least one of its connectors is connected. The first
        // card is primary whether or not a monitor is attached to it.
        displayDevice->StateFlags = (card.connectors.empty() ? 0u : DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) |
                                    (index == 0 ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0u);
        return TRUE;
    }
    // Copied before the structure is cleared, so the caller may pass the DeviceName of the same
    // structure, filled by an earlier call. The comparison below is exact, including case:
    // "\\.\DISPLAY2" selects cards[1].
    const std::string wanted =
        Platform::Utf16ToUtf8(std::u16string_view(device, Platform::WideLength(device)));
    for (size_t i = 0; i < cards.size(); ++i) {
        if (DisplayName(i) != wanted) {
            continue;
        }
        if (index >= cards[i].connectors.size()) {
            return FALSE;
        }
        *displayDevice = DISPLAY_DEVICEW{};
        displayDevice->cb = cb;
        CopyText(displayDevice->DeviceName, std::size(displayDevice->DeviceName),
                 wanted + "\\Monitor" + std::to_string(index));
        CopyText(displayDevice->DeviceString, std::size(displayDevice->DeviceString),
                 cards[i].connectors[index]);
        CopyText(displayDevice->DeviceID, std::size(displayDevice->DeviceID), cards[i].connectors[index]);
        // Monitors use the ACTIVE and ATTACHED flags, whose bits mean something else for a card,
        // so StateFlags can be read only by knowing which kind was asked for. DeviceKey stays
        // empty for monitors.
        displayDevice->StateFlags = DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED;
        return TRUE;
    }
    return FALSE;
}

void OutputDebugStringW(LPCWSTR text)
{
    if (text) {
        WriteDebugText(std::u16string_view(text, Platform::WideLength(text)));
    }
}

void OutputDebugStringA(LPCSTR text)
{
    if (!text) {
        return;
    }
    // The text is in the ANSI code page, as the other "A" calls take it.
    const int length = static_cast<int>(std::strlen(text));
    // Provides one UTF-16 unit for each byte. A character of several bytes takes fewer units than
    // that, and the text is cut to its real length afterwards.
    std::u16string wide(static_cast<size_t>(length), u'\0');
    // An empty text skips the conversion, because MultiByteToWideChar treats a length of 0 as an
    // error. A failed conversion gives 0 too, and an empty text is passed on.
    const int n = length == 0 ? 0 : MultiByteToWideChar(CP_ACP, 0, text, length, wide.data(), length);
    wide.resize(static_cast<size_t>(n > 0 ? n : 0));
    WriteDebugText(wide);
}

namespace Platform {

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink)
{
    std::lock_guard lock(TheDebugSink().mutex);
    // After the exchange the parameter holds the previous sink, which is returned so that the
    // caller can put it back later.
    std::swap(TheDebugSink().sink, sink);
    return sink;
}

void SetDisplayDeviceSources(const std::string& drmFolder, const std::string& pciIds)
{
    // Both texts change under one lock, so Cards() can't combine a new folder with an old table.
    // The change applies from its next call.
    std::lock_guard lock(Sources().mutex);
    Sources().drmFolder = drmFolder;
    Sources().pciIds = pciIds;
}

} // namespace Platform
