// The screen recorder's settings store: what an empty key gives and what the exit writes, the
// load-time corrections, the stored encodings, and the validation's ranges and fallbacks.

#include "panecast/SettingsValidation.h"
#include "panecast/TSettings.h"

#include "foundation/SuiteConstants.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/SysUtilsFiles.h"
#include "platform/win/WinRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Drives the settings object from both sides: the helpers read and write the registry key
// directly, while the tests look at the fields after construction, after validation and after
// destruction. Values placed in the key must be there before a TSettings is built, because loading
// happens in its construction, and what the exit writes can be read only once its scope has
// closed. The key is state shared by every TSettings here, so an object built later in the same
// test loads what the previous one left. Tests that expect defaults or absent values need a key
// without those values at their start.
struct StoredValue
{
    DWORD type = 0;
    // Set for a REG_DWORD only; it stays 0 for other types, so check type before trusting a 0.
    uint32_t dword = 0;
    UnicodeString text;
};

// Gives nullopt alike for a missing key, a missing value and one larger than the 2048-byte buffer,
// since any status but ERROR_SUCCESS counts as absent.
std::optional<StoredValue> ReadStored(const char16_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, PanecastRegistryKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Zero-filled, so a string shorter than the buffer ends properly even if it was stored without
    // its terminator.
    BYTE data[2048] = {};
    DWORD size = sizeof data;
    StoredValue value;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &value.type, data, &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        return std::nullopt;
    }
    if (value.type == REG_DWORD) {
        // Puts the number together from its little-endian bytes: 79 40 00 00 gives 0x4079. The
        // casts come before the shifts so that a high byte of 0xFF does not run into the sign bit
        // of an int.
        value.dword =
            uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    } else if (value.type == REG_SZ) {
        value.text = UnicodeString(reinterpret_cast<const char16_t*>(data));
    }
    return value;
}

// Creates the key if it is absent, otherwise opens it. ASSERT_EQ needs a void function and leaves
// only this helper, so the calling test goes on after a failure here.
void StoreDword(const char16_t* name, uint32_t value)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, PanecastRegistryKey, 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4));
    RegCloseKey(key);
}

void StoreString(const char16_t* name, const UnicodeString& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, PanecastRegistryKey, 0, nullptr, 0,
                                             KEY_ALL_ACCESS, nullptr, &key, nullptr));
    // The size is in bytes and includes the terminator: "two" is stored as (3 + 1) * 2 = 8 bytes.
    ASSERT_EQ(ERROR_SUCCESS,
              RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.Length() + 1) * 2)));
    RegCloseKey(key);
}

// The image count handed to the validation. Marker types are indexes below it, so 5 is the last
// one accepted and 6 is already out of range.
constexpr int MarkerImages = 6;

} // namespace

TEST(SettingsStore, AnEmptyKeyGivesTheDefaultsAndTheExitWritesThemWithTheResetHotkeys)
{
    {
        // The inner block ends this object's life before the key is read below; without it the
        // exit would not have written anything yet.
        TSettings settings;
        EXPECT_EQ(1, settings.Format);
        EXPECT_EQ(-1, settings.GrabSound);
        EXPECT_EQ(-1, settings.AudioDeviceIndex);
        EXPECT_EQ(-1, settings.AudioSourceIndex);
        EXPECT_EQ(ProgramFolder() + u"ClickDown.wav", settings.MouseDown);
        EXPECT_EQ(ProgramFolder() + u"ClickUp.wav", settings.MouseUp);
        EXPECT_EQ(ProgramFolder() + u"KeyDown.wav", settings.KeyPress);
        EXPECT_EQ(1, settings.MarkerType);
        EXPECT_EQ(0x0000FFFF, settings.ClickLeftColor);
        EXPECT_EQ(0x00800080, settings.ClickRightColor);
        // No hotkey is set by loading alone; the combinations checked further down come from the
        // validation.
        EXPECT_EQ(0, settings.ShortCutStop);
        EXPECT_EQ(5, settings.DrawLineWidth);
        EXPECT_EQ(0x000000FF, settings.DrawLineColor);
        EXPECT_TRUE(settings.SnapshotAsk);
        EXPECT_EQ(4, settings.SnapshotF);
        EXPECT_TRUE(settings.BufferMode);
        EXPECT_FALSE(settings.KeepAreaSize);
        EXPECT_FALSE(ReadStored(u"Format")) << "nothing is written before the exit";

        // Must run before the block closes, since the exit stores the fields as they then stand,
        // including the reset hotkeys and the corrected folder.
        ValidateSettingsValues(settings, MarkerImages, u"Panecast");
        EXPECT_EQ(0x4079, settings.ShortCutStop);
        EXPECT_EQ(0x407A, settings.ShortCutPause);
        EXPECT_EQ(0x407B, settings.ShortCutSnapshot);
    }
    struct Expected
    {
        const char16_t* name;
        uint32_t value;
    };
    // Expected as raw unsigned 32-bit values: a field of -1 is stored as 0xFFFFFFFF, and true as
    // 1.
    const Expected dwords[] = {
        {u"Format", 1},
        {u"GrabSound", 0xFFFFFFFF},
        {u"AddClicks", 0xFFFFFFFF},
        {u"MarkerSize", 1},
        {u"ClickRightType", 1},
        {u"ClickLeftColor", 0x0000FFFF},
        {u"ShortCutStop", 0x4079},
        {u"ShortCutPause", 0x407A},
        {u"ShortCutSnapshot", 0x407B},
        {u"DrawLineWidth", 5},
        {u"SnapshotAsk", 1},
        {u"BufferMode", 1},
        {u"KeepAreaSize", 0},
        {u"ProcessPriority", 1},
        {u"AreaSizeHeight", 0},
    };
    for (const Expected& e : dwords) {
        auto stored = ReadStored(e.name);
        // Stops the test before an empty optional is dereferenced.
        ASSERT_TRUE(stored) << UnicodeString(e.name).ToUtf8();
        EXPECT_EQ(DWORD(REG_DWORD), stored->type);
        EXPECT_EQ(e.value, stored->dword) << UnicodeString(e.name).ToUtf8();
    }
    auto tempDir = ReadStored(u"TempDir");
    ASSERT_TRUE(tempDir);
    EXPECT_EQ(DWORD(REG_SZ), tempDir->type);
    EXPECT_FALSE(tempDir->text.IsEmpty()) << "the validated folder is written back";
    EXPECT_FALSE(ReadStored(u"AudioDeviceIndex")) << "the run-time indexes are not stored";
    EXPECT_FALSE(ReadStored(u"TimeScheme")) << "the program never writes the grabber's timing value";
}

// The validation is not called here, so the changed values can come only from loading.
TEST(SettingsStore, LoadTimeCorrectionsOfThePen)
{
    struct Case
    {
        uint32_t storedWidth, storedColor;
        int width;
        TColor color;
    };
    // A width below 1 becomes 1; -7 is stored as 0xFFFFFFF9 and has to be read back as signed for
    // that to work. Two colours are moved by a single step, white to 0x00FFFFFE and 0x00FF00FF to
    // 0x00FF01FF. The last row shows that an already moved white is not moved again on the next
    // load.
    const Case cases[] = {
        {0, 0x00FFFFFF, 1, 0x00FFFFFE},
        {uint32_t(-7), 0x00FF00FF, 1, 0x00FF01FF},
        {20, 0x00123456, 20, 0x00123456},
        {1, 0x00FFFFFE, 1, 0x00FFFFFE},
    };
    for (const Case& c : cases) {
        // Replaces what the previous pass's object wrote when it was destroyed at the end of the
        // loop body.
        StoreDword(u"DrawLineWidth", c.storedWidth);
        StoreDword(u"DrawLineColor", c.storedColor);
        TSettings settings;
        EXPECT_EQ(c.width, settings.DrawLineWidth) << c.storedWidth;
        EXPECT_EQ(c.color, settings.DrawLineColor) << std::hex << c.storedColor;
    }
}

TEST(SettingsStore, StoredValuesAreReadWithTheirEncodingsAndAForeignTypeGivesTheDefault)
{
    StoreDword(u"GrabSound", 1);
    StoreDword(u"SnapshotAsk", 7);
    StoreDword(u"ShortCutStop", 0x2041);
    StoreString(u"Format", u"two");
    StoreString(u"SaveDir", u"/videos/out");
    {
        TSettings settings;
        EXPECT_EQ(1, settings.GrabSound);
        EXPECT_TRUE(settings.SnapshotAsk) << "any non-zero value reads as true";
        EXPECT_EQ(0x2041, settings.ShortCutStop);
        EXPECT_EQ(1, settings.Format) << "a string where a number is read counts as missing";
        EXPECT_EQ(UnicodeString(u"/videos/out"), settings.SaveDir);
        // The loaded values are checked above this call because it changes them: GrabSound is 1
        // before it and -1 after.
        ValidateSettingsValues(settings, MarkerImages, u"Panecast");
        EXPECT_EQ(-1, settings.GrabSound);
    }
    // Read after the block, so these are the exit's values: the 7 stored for SnapshotAsk has
    // become 1.
    EXPECT_EQ(0xFFFFFFFFu, ReadStored(u"GrabSound")->dword);
    EXPECT_EQ(1u, ReadStored(u"SnapshotAsk")->dword);
    EXPECT_EQ(DWORD(REG_DWORD), ReadStored(u"Format")->type) << "the exit writes the value with its own type";
}

TEST(SettingsStore, SaveBufferModeWritesThatValueAlone)
{
    TSettings settings;
    settings.BufferMode = false;
    settings.Quality = 2;
    settings.SaveBufferMode();
    // The key is read while settings is still alive. After its destruction the exit would have
    // stored Quality as well, and the absence check below would fail.
    auto stored = ReadStored(u"BufferMode");
    ASSERT_TRUE(stored);
    EXPECT_EQ(0u, stored->dword);
    EXPECT_FALSE(ReadStored(u"Quality"));
}

TEST(SettingsValidation, CodesAreBoundedAndHotkeysResetOnAClashOrAnUnknownKey)
{
    struct Case
    {
        const char* what;
        TShortCut stop, pause, snapshot;
        bool reset;
    };
    // The low byte is the key and the high bits the modifiers: 0x4000 Ctrl, 0x2000 Shift, 0x8000
    // Alt. One bad entry resets all three: 0x4020 has an unlisted key, so the valid 0x4041 beside
    // it is replaced too.
    const Case cases[] = {
        {"three different list keys", 0x4041, 0x2070, 0x8030, false},
        {"two equal", 0x4041, 0x4041, 0x407B, true},
        {"a key not in the lists", 0x4041, 0x4020, 0x407B, true},
        {"all zero", 0, 0, 0, true},
        {"Ctrl+F12 and Alt+9", 0x407B, 0x8039, 0x205A, false},
    };
    TestSupport::ScratchFolder scratch("validation");
    for (const Case& c : cases) {
        // Loads the hotkeys the previous pass stored, which is why all three are set again below.
        TSettings settings;
        // Folders that exist keep the folder fallbacks out of this test.
        settings.TempDir = UnicodeString(scratch.Path().c_str());
        settings.SnapshotDir = UnicodeString(scratch.Path().c_str());
        settings.ShortCutStop = c.stop;
        settings.ShortCutPause = c.pause;
        settings.ShortCutSnapshot = c.snapshot;
        ValidateSettingsValues(settings, MarkerImages, u"Panecast");
        if (c.reset) {
            EXPECT_EQ(0x4079, settings.ShortCutStop) << c.what;
            EXPECT_EQ(0x407A, settings.ShortCutPause) << c.what;
            EXPECT_EQ(0x407B, settings.ShortCutSnapshot) << c.what;
        } else {
            EXPECT_EQ(c.stop, settings.ShortCutStop) << c.what;
            EXPECT_EQ(c.pause, settings.ShortCutPause) << c.what;
            EXPECT_EQ(c.snapshot, settings.ShortCutSnapshot) << c.what;
        }
    }

    struct Codes
    {
        int format, markerSize, markerType, left, right, snapshotF;
        int wantFormat, wantSize, wantType, wantLeft, wantRight, wantSnapshotF;
    };
    // The first two rows go past the upper and lower ends, the last two hold values that must
    // survive. The fallback need not be the default of an empty key: Format is 1 when missing but
    // 0 when out of range. SnapshotF does not accept a plain range, since 2 lies between the
    // accepted 1 and 3 yet becomes 4.
    const Codes codes[] = {
        {3, 3, MarkerImages, 3, 3, 2, 0, 1, 0, 0, 1, 4},
        {-1, -1, -1, -1, -1, 5, 0, 1, 0, 0, 1, 4},
        {2, 2, MarkerImages - 1, 2, 0, 1, 2, 2, MarkerImages - 1, 2, 0, 1},
        {0, 0, 0, 1, 2, 3, 0, 0, 0, 1, 2, 3},
    };
    for (const Codes& c : codes) {
        TSettings settings;
        settings.TempDir = UnicodeString(scratch.Path().c_str());
        settings.SnapshotDir = UnicodeString(scratch.Path().c_str());
        settings.Format = c.format;
        settings.MarkerSize = c.markerSize;
        settings.MarkerType = c.markerType;
        settings.ClickLeftType = c.left;
        settings.ClickRightType = c.right;
        settings.SnapshotF = c.snapshotF;
        ValidateSettingsValues(settings, MarkerImages, u"Panecast");
        EXPECT_EQ(c.wantFormat, settings.Format);
        EXPECT_EQ(c.wantSize, settings.MarkerSize);
        EXPECT_EQ(c.wantType, settings.MarkerType);
        EXPECT_EQ(c.wantLeft, settings.ClickLeftType);
        EXPECT_EQ(c.wantRight, settings.ClickRightType);
        EXPECT_EQ(c.wantSnapshotF, settings.SnapshotF);
    }
}

TEST(SettingsValidation, FoldersAreMadeOrReplacedAndEndWithADelimiter)
{
    TestSupport::ScratchFolder scratch("folders");
    const UnicodeString base = UnicodeString(scratch.Path().c_str());
    TSettings settings;
    // Two missing levels and no trailing delimiter, so both the creation of parents and the added
    // delimiter are covered; the snapshot folder below already ends with one and must not gain a
    // second.
    settings.TempDir = base + u"/made/below";
    settings.SnapshotDir = base + u"/shots/";
    ValidateSettingsValues(settings, MarkerImages, u"Panecast");
    EXPECT_EQ(base + u"/made/below/", settings.TempDir);
    EXPECT_TRUE(DirectoryExists(settings.TempDir));
    EXPECT_EQ(base + u"/shots/", settings.SnapshotDir);

    // A folder that cannot be made: the temporary folder falls back to the system's, in its long
    // form with no sub-folder; the snapshot folder to the pictures folder with the title below.
    const UnicodeString blocker = base + u"/file";
    {
        // A plain file in the middle of the path makes it impossible to create a folder below it.
        FILE* f = std::fopen(blocker.ToUtf8().c_str(), "w");
        ASSERT_NE(nullptr, f);
        std::fclose(f);
    }
    settings.TempDir = blocker + u"/sub";
    settings.SnapshotDir = blocker + u"/sub";
    ValidateSettingsValues(settings, MarkerImages, u"Panecast");
    // The expected folder is built from TMPDIR, so the test needs that variable set.
    // BuildLongPathName drops a trailing delimiter, hence the one added around it.
    EXPECT_EQ(IncludeTrailingBackslash(BuildLongPathName(UnicodeString(std::getenv("TMPDIR")))),
              settings.TempDir);
    EXPECT_TRUE(DirectoryExists(settings.TempDir));
    // Only the end is compared, as the pictures folder depends on the user. SubString counts from
    // 1: in a path of 20 characters the nine of "Panecast/" start at 12.
    EXPECT_EQ(UnicodeString(u"Panecast/"),
              settings.SnapshotDir.SubString(settings.SnapshotDir.Length() - 8, 9));
    EXPECT_TRUE(DirectoryExists(settings.SnapshotDir));
}

TEST(SettingsValidation, BuildLongPathNameWalksTheEntriesUpToTheRoot)
{
    TestSupport::ScratchFolder scratch("long");
    const UnicodeString base = UnicodeString(scratch.Path().c_str());
    // The folders must really exist, because a path with a missing entry gives an empty string, as
    // the last check shows.
    ASSERT_TRUE(ForceDirectories(base + u"/A Folder/inner"));
    EXPECT_EQ(base + u"/A Folder/inner", BuildLongPathName(base + u"/A Folder/inner/"));
    EXPECT_EQ(UnicodeString(), BuildLongPathName(base + u"/missing"));
}
