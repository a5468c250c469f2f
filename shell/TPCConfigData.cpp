/*
 * Detects the Windows version and the graphics hardware and leaves the answers in public fields.
 * Construction sets the version flags, which DetectIntel reads later; the hardware probes run on
 * request. Each vendor probe hands its word table to FindAdapter, which asks the display devices
 * first and the registry second. The probes change nothing but the module's own fields, so they
 * can be repeated.
 */
#include "shell/TPCConfigData.h"

#include "foundation/FileHelpers.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Registry.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/WinSystemInfo.h"
#include "platform/win/WinVersion.h"

#include <memory>
#include <string>

// Constructing a module does not set this pointer; it stays null until it is assigned elsewhere.
TPCConfigData* PCConfigData = nullptr;

namespace {

// Ends in a backslash so that a subkey's name can be appended directly.
constexpr char16_t kVideoKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Video\\";

// Pos counts from 1 and gives 0 for no match. The comparison is case-sensitive, so the spelling in
// the word tables matters.
bool Contains(const UnicodeString& text, const char16_t* word)
{
    return text.Pos(word) > 0;
}

// A text value, or empty when it is missing or of another type; *ok tells the two apart.
UnicodeString ReadText(TRegistry& registry, const UnicodeString& name, bool* ok = nullptr)
{
    // ok becomes false only when ReadString throws; an empty text that was read without an
    // exception leaves it true.
    try {
        UnicodeString value = registry.ReadString(name);
        if (ok) {
            *ok = true;
        }
        return value;
    } catch (const Exception&) {
        if (ok) {
            *ok = false;
        }
        return UnicodeString();
    }
}

// A binary value's bytes as 8-bit characters up to the first zero byte; empty on failure.
UnicodeString ReadBinaryText(TRegistry& registry, const UnicodeString& name)
{
    try {
        const int size = registry.GetDataSize(name);
        // Bounds the buffer to 65536 bytes and turns away a value with no data.
        if (size <= 0 || size > 65536) {
            return UnicodeString();
        }
        std::string bytes(static_cast<size_t>(size), '\0');
        const int read = registry.ReadBinaryData(name, bytes.data(), size);
        bytes.resize(static_cast<size_t>(read > 0 ? read : 0));
        std::u16string text;
        for (char c : bytes) {
            if (c == '\0') {
                break;
            }
            // The step through unsigned char prevents sign extension: byte 0xE9 becomes 0x00E9,
            // not 0xFFE9.
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        }
        return UnicodeString(text);
    } catch (const Exception&) {
        return UnicodeString();
    }
}

// Counts up from index 0; EnumDisplayDevicesW fails past the last device, which ends the loop.
bool FindDisplayDevice(const char16_t* word)
{
    for (DWORD index = 0;; ++index) {
        DISPLAY_DEVICEW device{};
        // The API requires cb to hold the structure's size before the call.
        device.cb = sizeof(device);
        if (!EnumDisplayDevicesW(nullptr, index, &device, 0)) {
            return false;
        }
        // A mirroring driver is a pseudo device, so its description says nothing about the
        // hardware.
        if ((device.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER) != 0) {
            continue;
        }
        if (Contains(UnicodeString(device.DeviceString), word)) {
            return true;
        }
    }
}

// The subkeys of a key of HKEY_LOCAL_MACHINE, opened read-only: the machine hive is the
// installation's and is not written by a probe.
std::unique_ptr<TStringList> SubKeys(const UnicodeString& key)
{
    // A key that cannot be opened gives an empty list, not null, so callers loop without a check.
    auto names = std::make_unique<TStringList>();
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (registry.OpenKeyReadOnly(key)) {
        registry.GetKeyNames(names.get());
    }
    return names;
}

// An adapter key matches once its subkeys have shown both the vendor's word and a "Video" part.
// For example, "0000" with a matching ProviderName sets vendor, then "Video" sets video, and the
// search ends with true.
bool FindRegistryAdapter(const TPCConfigData::VendorWords& words)
{
    std::unique_ptr<TStringList> adapters = SubKeys(kVideoKey);
    for (int a = 0; a < adapters->Count(); ++a) {
        const UnicodeString adapterKey = UnicodeString(kVideoKey) + adapters->Strings(a) + u"\\";
        bool vendor = false;
        bool video = false;
        std::unique_ptr<TStringList> parts = SubKeys(adapterKey);
        bool abandoned = false;
        for (int p = 0; p < parts->Count() && !abandoned; ++p) {
            const UnicodeString part = parts->Strings(p);
            // A new object for each part starts at the root key, which the full path passed to
            // OpenKeyReadOnly depends on.
            TRegistry registry(KEY_READ);
            registry.SetRootKey(HKEY_LOCAL_MACHINE);
            if (part == u"0000") {
                if (!registry.OpenKeyReadOnly(adapterKey + part)) {
                    continue;
                }
                const UnicodeString provider = ReadText(registry, u"ProviderName");
                if (Contains(provider, words.provider)) {
                    vendor = true;
                } else if (!provider.IsEmpty()) {
                    // A provider that is filled in but lacks the word rules the adapter out; the
                    // loop condition then skips its other parts.
                    abandoned = true;
                    continue;
                } else if (!vendor) {
                    // Reached with an empty provider. DriverDesc is tried as text, then as bytes
                    // if the text read threw, and last comes the vendor's third value.
                    bool ok = false;
                    UnicodeString driver = ReadText(registry, u"DriverDesc", &ok);
                    if (!ok) {
                        driver = ReadBinaryText(registry, u"DriverDesc");
                    }
                    vendor = Contains(driver, words.driver);
                    if (!vendor) {
                        vendor = Contains(ReadText(registry, words.thirdName), words.third);
                    }
                }
            } else if (part == u"Video") {
                // The subkey's presence is enough, even if it cannot be opened; its DeviceDesc is
                // read only while the vendor is still unknown.
                video = true;
                if (!vendor && registry.OpenKeyReadOnly(adapterKey + part)) {
                    vendor = Contains(ReadText(registry, u"DeviceDesc").LowerCase(), words.videoLower);
                }
            }
            if (vendor && video) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// The values follow the field order of VendorWords. The last must be lower case, as it is compared
// with lower-cased text.
const TPCConfigData::VendorWords TPCConfigData::IntelWords = {
    u"Intel", u"Intel", u"Intel", u"Device Description", u"Intel", u"intel"};
const TPCConfigData::VendorWords TPCConfigData::NvidiaWords = {
    u"NVIDIA", u"NVIDIA", u"NVIDIA", u"Device Description", u"NVIDIA", u"nvidia"};
const TPCConfigData::VendorWords TPCConfigData::AmdWords = {
    u"AMD Radeon", u"Advanced Micro Devices", u"AMD Radeon", u"AdapterDesc", u"AMD Radeon", u"amd radeon"};

TPCConfigData::TPCConfigData(TComponent* AOwner)
    : TPCConfigData(AOwner, ExtractFilePath(Application->ExeName()))
{
}

// The trailing delimiter lets the probes append file names directly.
TPCConfigData::TPCConfigData(TComponent* AOwner, const UnicodeString& ProgramFolder)
    : TDataModule(AOwner), programFolder_(IncludeTrailingPathDelimiter(ProgramFolder))
{
    SetName(u"PCConfigData");
    DetectWindows();
}

void TPCConfigData::DetectWindows()
{
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    // On failure the flags keep their false defaults.
    if (!GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info))) {
        return;
    }
    const DWORD major = info.dwMajorVersion;
    const DWORD minor = info.dwMinorVersion;
    // Windows 7 is version 6.1, Windows 8 is 6.2 and Windows 10 is 10.0. The major > 6 test is
    // what lets 10.0 pass despite its minor 0.
    IsWindows7OrLater = major > 6 || (major == 6 && minor >= 1);
    IsWindows8OrLater = major > 6 || (major == 6 && minor >= 2);
    IsWindows10OrLater = major >= 10;
    PreferVideoBuffer = IsWindows8OrLater;
}

bool TPCConfigData::FindAdapter(const VendorWords& words)
{
    return FindDisplayDevice(words.device) || FindRegistryAdapter(words);
}

bool TPCConfigData::DetectHardware(bool intel, bool nvidia, bool amd)
{
    bool found = false;
    if (intel) {
        // The call stands left of || so that it runs even after an earlier vendor was found;
        // swapped, it would be skipped and its fields would keep old values.
        found = DetectIntel() || found;
    }
    if (nvidia) {
        found = DetectNvidia() || found;
    }
    if (amd) {
        found = DetectAmd() || found;
    }
    return found;
}

// The media library and plugin flags do not depend on the graphics search, and the result reports
// the graphics alone.
bool TPCConfigData::DetectIntel()
{
    IntelGraphicsFound = false;
    IntelMediaLibraryFound = false;
    IntelHevcPluginFound = false;
    IntelHardwareDecoder = false;
    const UnicodeString runtime = programFolder_ + u"libmfxsw32.dll";
    if (REZOVUZI::FileExists(runtime) == 1) {
        IntelMediaLibraryFound = true;
        if (IsWindows7OrLater) {
            const UnicodeString version = REZOVUZI::FileVersion(runtime, true);
            const int dot = version.Pos(u".");
            // The major number is the text before the first dot: "10.2" has its dot at 3, so two
            // characters give 10, which passes as a number. Text that is no number becomes 0 and
            // fails.
            if (dot > 1) {
                const int major = StrToIntDef(version.SubString(1, dot - 1), 0);
                if (major >= 7 && REZOVUZI::FileExists(programFolder_ + u"mfxplugin32_hevcd_sw.dll") == 1) {
                    IntelHevcPluginFound = true;
                }
            }
        }
    }
    IntelGraphicsFound = FindAdapter(IntelWords);
    IntelHardwareDecoder = IntelGraphicsFound;
    return IntelGraphicsFound;
}

bool TPCConfigData::DetectNvidia()
{
    NvidiaGraphicsFound = false;
    NvidiaHardwareDecoder = false;
    NvidiaControlPanelPath = UnicodeString();
    UnicodeString candidate = u"c:/Program Files/NVIDIA Corporation/Control Panel Client/nvcplui.exe";
    {
        TRegistry registry(KEY_READ);
        registry.SetRootKey(HKEY_LOCAL_MACHINE);
        // The second open is relative to the key opened by the first, so the order of the
        // conditions matters.
        if (registry.OpenKeyReadOnly(u"Software\\NVIDIA Corporation\\") &&
            registry.KeyExists(u"NvControlPanel2") && registry.OpenKeyReadOnly(u"NvControlPanel2")) {
            // Replaces the default path even when the value cannot be read; candidate is then
            // empty and the panel path stays empty.
            candidate = ReadText(registry, u"InstalledClient");
        }
    }
    if (!candidate.IsEmpty() && REZOVUZI::FileExists(candidate) == 1) {
        NvidiaControlPanelPath = candidate;
    }
    NvidiaGraphicsFound = FindAdapter(NvidiaWords);
    NvidiaHardwareDecoder = NvidiaGraphicsFound;
    return NvidiaGraphicsFound;
}

bool TPCConfigData::DetectAmd()
{
    // False while the search runs, so an exception from it leaves no old answer behind.
    AmdGraphicsFound = false;
    AmdGraphicsFound = FindAdapter(AmdWords);
    return AmdGraphicsFound;
}
