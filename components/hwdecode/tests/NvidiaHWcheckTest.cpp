/*
 * Checks how the hardware check component rates a machine, how it stores and applies the user's
 * switch, and how card names are matched against the known models. The availability cases pick a
 * fake runtime folder and environment variables first and then ask a new component, so the answer
 * reflects that setup. In those answers 2 means CUDA with a device, 1 a card known by name only,
 * and 0 neither. The switch lives in the registry of the current user, outside any component, so a
 * value written by one test is seen by the next.
 */
#include "components/hwdecode/CNvidiaHWcheck.h"
#include "components/hwdecode/GpuModelList.h"
#include "platform/com/ComRuntime.h"
#include "platform/win/WinRegistry.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Keeps the pointer to the name and not a copy, so the name must outlive the object, as a string
// literal does. The destructor removes the variable instead of bringing back an earlier value.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~ScopedVariable() { unsetenv(name_); }

private:
    const char* name_;
};

Com::ComPtr<INvidiaHWcheckWin7> CreateCheck()
{
    Com::ComPtr<INvidiaHWcheckWin7> check;
    EXPECT_EQ(CoCreateInstance(CLSID_NvidiaHWcheckWin7, nullptr, CLSCTX_INPROC_SERVER,
                               __uuidof(INvidiaHWcheckWin7), check.PutVoid()),
              S_OK);
    return check;
}

// Creates a new component for each question, so no answer is carried over from an earlier setup.
// The result stays -1, which no case expects, if the call writes nothing.
LONG Availability()
{
    LONG value = -1;
    CreateCheck()->GetCudaAvailability(&value);
    return value;
}

TEST(NvidiaHWcheckTest, AvailabilityFromCudaThenFromTheCardName)
{
    struct Case
    {
        const char* folder;
        const char* devices;
        // Card names for the fake NVAPI, separated by a vertical bar; empty means no card.
        const char* gpus;
        LONG availability;
    } const cases[] = {
        {"full", "1", "", 2},
        {"full", "2", "", 2},
        {"full", "0", "GeForce GTX 560 Ti", 0}, // CUDA works without devices: NVAPI is not asked
        {"nvapionly", "1", "GeForce GTX 560 Ti", 1},
        {"nvapionly", "1", "geforce gtx 560 TI", 1},
        {"nvapionly", "1", "Radeon HD 5870|Quadro FX 5800", 1}, // the second card is on the list
        {"nvapionly", "1", "GeForce RTX 4090", 0},
        {"nvapionly", "1", "", 0},
        {"", "1", "GeForce GTX 560 Ti", 0},
    };
    for (const Case& c : cases) {
        // All three objects live for one round of the loop, so the next row begins without the
        // settings of this one.
        RuntimeFolder folder(c.folder);
        ScopedVariable devices("FAKE_CUDA_DEVICES", c.devices);
        ScopedVariable gpus("FAKE_NVAPI_GPUS", c.gpus);
        EXPECT_EQ(Availability(), c.availability) << c.folder << " " << c.devices << " " << c.gpus;
    }
}

TEST(NvidiaHWcheckTest, UserSwitchAndCanTry)
{
    RuntimeFolder folder("full");
    HKEY key = nullptr;
    // A value left by an earlier test would spoil the check for an absent one. If the key cannot
    // be opened there is nothing to delete.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Orbelle\\Common", 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, u"NvidiaCodec");
        RegCloseKey(key);
    }
    auto check = CreateCheck();
    LONG mode = -1;
    check->GetCudaEnabled(&mode);
    EXPECT_EQ(mode, 0); // absent
    struct Case
    {
        LONG mode;
        bool can;
    } const cases[] = {{3, true}, {2, true}, {1, false}, {0, false}};
    for (const Case& c : cases) {
        // Reads the mode back before asking for the decision, which tells a switch that was not
        // stored from a wrong decision.
        check->SetCudaEnabled(c.mode);
        check->GetCudaEnabled(&mode);
        EXPECT_EQ(mode, c.mode);
        VARIANT_BOOL can = VARIANT_FALSE;
        check->CanTryNvidiaDecoder(&can);
        EXPECT_EQ(can == VARIANT_TRUE, c.can) << c.mode;
    }
    {
        // Overrides the outer folder. Its destructor sets the variable to empty and not back to
        // the outer folder, so nothing after this block may count on the full runtime.
        RuntimeFolder nvapi("nvapionly");
        ScopedVariable gpus("FAKE_NVAPI_GPUS", "GeForce GTX 560 Ti");
        check->SetCudaEnabled(3);
        VARIANT_BOOL can = VARIANT_TRUE;
        check->CanTryNvidiaDecoder(&can);
        EXPECT_EQ(can, VARIANT_FALSE); // a known card without CUDA is not enough
    }
}

TEST(NvidiaHWcheckTest, SwitchOfAnotherTypeOrSizeReadsAsZero)
{
    auto check = CreateCheck();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Orbelle\\Common", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char16_t text[] = u"3";
    // The text with its terminating null takes 4 bytes, as many as a DWORD, so only the type shows
    // that this is not a valid switch.
    RegSetValueExW(key, u"NvidiaCodec", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
    LONG mode = -1;
    check->GetCudaEnabled(&mode);
    EXPECT_EQ(mode, 0);
    // Eight bytes that begin with a 3 in little-endian order: a reader that took just the first
    // four would wrongly answer 3.
    const uint64_t wide = 3;
    RegSetValueExW(key, u"NvidiaCodec", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&wide), sizeof(wide));
    check->GetCudaEnabled(&mode);
    EXPECT_EQ(mode, 0);
    RegCloseKey(key);
}

TEST(NvidiaHWcheckTest, ModelListIsSortedWithoutDuplicates)
{
    const auto& list = GpuModelList();
    EXPECT_EQ(list.size(), 172u);
    // Strictly rising neighbours prove two things at once: the order under the case-blind
    // comparison and the absence of names that are equal or differ only in case.
    for (size_t i = 1; i < list.size(); ++i) {
        EXPECT_LT(CompareAnsiIgnoringCase(list[i - 1].c_str(), list[i].c_str()), 0) << list[i];
    }
    // The first and last entries are included, as a search most easily misses the ends of a list.
    for (const char* name :
         {"GeForce 8400M GT", "GeForce GTX 560 Ti", "Quadro FX 5800", "Quadro NVS 295", "NVIDIA NVS 300",
          "NVS 4200M", "Quadro Plex 7000", "Quadro 6000", list.front().c_str(), list.back().c_str()}) {
        EXPECT_TRUE(IsKnownGpuModel(name)) << name;
    }
    // Only a whole name counts: "GeForce" is merely the beginning of listed names, and the last
    // entry has a blank too many.
    for (const char* name : {"", "GeForce", "Zz", "0", "GeForce GTX 560 Ti "}) {
        EXPECT_FALSE(IsKnownGpuModel(name)) << name;
    }
}

} // namespace
