/*
 * Checks QivRegistry from two sides: through its own reads and writes, and through a plain
 * TRegistry that shows what is really stored. The fixture gives a test its own key below
 * Software\OrbelleTest and removes that tree under both roots afterwards. The tests rest on a few
 * rules: a missing value gives the caller's default, a typed read of a value of another type
 * raises ERegistryException, though ReadStringAsBinary falls back to the default, and paths are
 * taken below the constructor's root and key. The last test uses the suite's own keys instead and
 * cleans up by itself.
 */
#include "foundation/QivRegistry.h"

#include "foundation/SuiteConstants.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Registry.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// Each test works below a key of its own in the test's private hive.
class QivRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        key_ = UnicodeString(u"Software\\OrbelleTest\\") + UnicodeString(info->name()) + u"\\";
    }
    void TearDown() override
    {
        // Both roots are cleared because the root-switching test writes the same path under
        // HKEY_LOCAL_MACHINE too. Google Test runs TearDown after a failed assertion as well.
        TRegistry raw;
        raw.SetRootKey(HKEY_CURRENT_USER);
        raw.DeleteKey(u"Software\\OrbelleTest");
        raw.SetRootKey(HKEY_LOCAL_MACHINE);
        raw.DeleteKey(u"Software\\OrbelleTest");
    }
    bool RawKeyExists(HKEY root) const
    {
        // Asks without opening the key for writing, so the check cannot itself create the key
        // whose absence a test wants to prove.
        TRegistry raw;
        raw.SetRootKey(root);
        return raw.KeyExists(key_);
    }
    std::vector<BYTE> RawBytes(const UnicodeString& name) const
    {
        TRegistry raw;
        raw.SetRootKey(HKEY_CURRENT_USER);
        // EXPECT_TRUE and not ASSERT_TRUE, since a fatal assertion returns without a value and
        // this method returns the bytes. The value must already exist, as its size is asked first
        // to make room for it.
        EXPECT_TRUE(raw.OpenKeyReadOnly(key_));
        std::vector<BYTE> bytes(static_cast<size_t>(raw.GetDataSize(name)));
        raw.ReadBinaryData(name, bytes.data(), static_cast<int>(bytes.size()));
        return bytes;
    }
    void WriteRawBinary(const UnicodeString& name, const void* data, int size) const
    {
        TRegistry raw;
        raw.SetRootKey(HKEY_CURRENT_USER);
        // Passing true creates the key when needed, so a test may call this before QivRegistry has
        // written anything. A failure here leaves only this helper; the calling test runs on.
        ASSERT_TRUE(raw.OpenKey(key_, true));
        raw.WriteBinaryData(name, data, size);
    }

    UnicodeString key_;
};

TEST_F(QivRegistryTest, ReadsOfAMissingKeyGiveDefaultsAndCreateNothing)
{
    QivRegistry reg(HKEY_CURRENT_USER, key_);
    EXPECT_EQ(reg.GetRootKey(), HKEY_CURRENT_USER);
    EXPECT_EQ(reg.ReadString(u"Missing", u"abc"), u"abc");
    EXPECT_EQ(reg.ReadInteger(u"Missing", 17), 17);
    EXPECT_TRUE(reg.ReadBool(u"Missing", true));
    EXPECT_EQ(reg.ReadFloat(u"Missing", 1.25), 1.25);
    EXPECT_EQ(reg.ReadStringAsBinary(u"Missing", u"dflt"), u"dflt");
    EXPECT_FALSE(reg.ValueExists(u"Missing"));
    EXPECT_FALSE(reg.KeyExists(u"Settings"));
    EXPECT_FALSE(reg.DeleteValue(u"Missing"));
    EXPECT_FALSE(reg.DeleteKey(u"Settings"));
    TStringList names;
    // The name put in beforehand shows that ReadNames empties the list even when there is no key
    // to read.
    names.Add(u"stale");
    reg.ReadNames(&names);
    EXPECT_EQ(names.Count(), 0);
    EXPECT_FALSE(RawKeyExists(HKEY_CURRENT_USER));

    // Has to stay after the check above: unlike the reads before it, ReadSubKeys creates the
    // missing key.
    reg.ReadSubKeys(&names);
    EXPECT_EQ(names.Count(), 0);
    EXPECT_TRUE(RawKeyExists(HKEY_CURRENT_USER));
}

TEST_F(QivRegistryTest, ValuesRoundTripThroughTheirTypes)
{
    QivRegistry writer(HKEY_CURRENT_USER, key_);
    writer.WriteString(u"Text", u"Grüße \"quoted\" \\ back");
    writer.WriteString(u"Empty", u"");
    writer.WriteInteger(u"Negative", -123456);
    writer.WriteBool(u"Yes", true);
    writer.WriteBool(u"No", false);
    writer.WriteFloat(u"Half", 2.5);
    // 1e-300 is far below the smallest float, so it would come back as 0 if it passed through
    // single precision on the way.
    writer.WriteFloat(u"Tiny", 1e-300);

    QivRegistry reader(HKEY_CURRENT_USER, key_); // another object on the same key
    EXPECT_EQ(reader.ReadString(u"Text", u""), u"Grüße \"quoted\" \\ back");
    // A stored empty string counts as a value and wins over the default.
    EXPECT_EQ(reader.ReadString(u"Empty", u"default"), u"");
    EXPECT_EQ(reader.ReadInteger(u"Negative", 0), -123456);
    EXPECT_TRUE(reader.ReadBool(u"Yes", false));
    EXPECT_FALSE(reader.ReadBool(u"No", true));
    // A boolean is readable as an integer, with true as 1.
    EXPECT_EQ(reader.ReadInteger(u"Yes", 0), 1);
    EXPECT_EQ(reader.ReadFloat(u"Half", 0), 2.5);
    EXPECT_EQ(reader.ReadFloat(u"Tiny", 0), 1e-300);
    EXPECT_TRUE(reader.ValueExists(u"half")); // names compare without case

    TStringList names;
    reader.ReadNames(&names);
    EXPECT_EQ(names.Count(), 7);
    EXPECT_EQ(names.IndexOf(u"Negative") >= 0, true);
    EXPECT_TRUE(reader.DeleteValue(u"Negative"));
    EXPECT_FALSE(reader.ValueExists(u"Negative"));
    EXPECT_EQ(reader.ReadInteger(u"Negative", 5), 5);
}

TEST_F(QivRegistryTest, AValueOfTheWrongTypeRaisesTheRegistryError)
{
    QivRegistry reg(HKEY_CURRENT_USER, key_);
    reg.WriteInteger(u"Number", 7);
    reg.WriteString(u"Text", u"7");
    reg.WriteStringAsBinary(u"Binary", u"Ab");
    // Four bytes are half of what a double takes, so ReadFloat has to refuse them instead of
    // filling only part of its result.
    int four = 4;
    WriteRawBinary(u"FourBytes", &four, sizeof(four));

    struct Case
    {
        const char* what;
        // Kept as a function so that the read runs inside EXPECT_THROW and not while the table is
        // built.
        std::function<void()> read;
    } cases[] = {
        {"ReadFloat of an integer", [&] { reg.ReadFloat(u"Number", 0); }},
        {"ReadFloat of 4 binary bytes", [&] { reg.ReadFloat(u"FourBytes", 0); }},
        {"ReadFloat of a string", [&] { reg.ReadFloat(u"Text", 0); }},
        {"ReadInteger of a string", [&] { reg.ReadInteger(u"Text", 0); }},
        {"ReadInteger of a binary value", [&] { reg.ReadInteger(u"FourBytes", 0); }},
        {"ReadBool of a string", [&] { reg.ReadBool(u"Text", false); }},
        {"ReadString of an integer", [&] { reg.ReadString(u"Number", u""); }},
        {"ReadString of a binary value", [&] { reg.ReadString(u"Binary", u""); }},
    };
    // The cases share one reg, so state left behind by a failed read would also upset the cases
    // after it.
    for (const Case& c : cases) {
        EXPECT_THROW(c.read(), ERegistryException) << c.what;
        // The key was closed and the mask restored: the object still writes.
        EXPECT_NO_THROW(reg.WriteInteger(u"After", 1)) << c.what;
        EXPECT_EQ(reg.ReadInteger(u"After", 0), 1) << c.what;
    }
    EXPECT_EQ(reg.ReadStringAsBinary(u"Text", u"dflt"), u"dflt"); // not binary: the default, no error
    EXPECT_EQ(reg.ReadStringAsBinary(u"Number", u"dflt"), u"dflt");
}

TEST_F(QivRegistryTest, ExpandableStringsAreReadUnexpanded)
{
    // A TRegistry starts at HKEY_CURRENT_USER, so no root is set here.
    TRegistry raw;
    ASSERT_TRUE(raw.OpenKey(key_, true));
    raw.WriteExpandString(u"Path", u"%HOME%/films");
    raw.CloseKey();
    QivRegistry reg(HKEY_CURRENT_USER, key_);
    EXPECT_EQ(reg.ReadString(u"Path", u""), u"%HOME%/films");
}

TEST_F(QivRegistryTest, StringsAsBinaryAreNotInverses)
{
    QivRegistry reg(HKEY_CURRENT_USER, key_);
    // Text is stored as UTF-16, low byte first, with a two-byte zero at the end: 41 00, 62 00, 00
    // 00. Reading goes byte by byte, so it meets the second byte's zero and stops after A.
    reg.WriteStringAsBinary(u"Ab", u"Ab");
    EXPECT_EQ(RawBytes(u"Ab"), (std::vector<BYTE>{0x41, 0x00, 0x62, 0x00, 0x00, 0x00}));
    EXPECT_EQ(reg.ReadStringAsBinary(u"Ab", u"dflt"), u"A"); // 8-bit characters up to the first zero

    const char narrow[] = "Ab"; // with its zero
    WriteRawBinary(u"Narrow", narrow, 3);
    EXPECT_EQ(reg.ReadStringAsBinary(u"Narrow", u"dflt"), u"Ab");
    WriteRawBinary(u"Unended", "Radeon", 6); // no zero: one is added after the bytes read
    EXPECT_EQ(reg.ReadStringAsBinary(u"Unended", u"dflt"), u"Radeon");
    // A value without bytes still exists, so the read gives empty text and not the default.
    WriteRawBinary(u"Nothing", nullptr, 0);
    EXPECT_EQ(reg.ReadStringAsBinary(u"Nothing", u"dflt"), u"");
    reg.WriteStringAsBinary(u"EmptyText", u"");
    EXPECT_EQ(RawBytes(u"EmptyText"), (std::vector<BYTE>{0x00, 0x00}));
}

TEST_F(QivRegistryTest, SubkeysAreRelativeToTheKey)
{
    QivRegistry top(HKEY_CURRENT_USER, key_);
    QivRegistry settings(HKEY_CURRENT_USER, key_ + u"Settings\\");
    settings.WriteInteger(u"Width", 640);
    QivRegistry deeper(HKEY_CURRENT_USER, key_ + u"Settings\\Deeper\\");
    deeper.WriteString(u"Leaf", u"x");

    EXPECT_TRUE(top.KeyExists(u"Settings"));
    EXPECT_TRUE(top.KeyExists(u"Settings\\Deeper"));
    EXPECT_FALSE(top.KeyExists(u"Deeper"));
    TStringList subkeys;
    top.ReadSubKeys(&subkeys);
    // Only direct children are listed: Deeper lies below Settings and is left out.
    ASSERT_EQ(subkeys.Count(), 1);
    EXPECT_EQ(subkeys[0], u"Settings");

    EXPECT_TRUE(top.DeleteKey(u"Settings")); // with everything below it
    EXPECT_FALSE(top.KeyExists(u"Settings"));
    // The object outlives its key; its reads then behave as for a key that never existed.
    EXPECT_EQ(deeper.ReadString(u"Leaf", u"gone"), u"gone");
    EXPECT_FALSE(top.DeleteKey(u"Settings"));
    // An empty name would mean the key itself. It is refused, and the next check shows that the
    // key survived.
    EXPECT_FALSE(top.DeleteKey(u""));
    EXPECT_TRUE(RawKeyExists(HKEY_CURRENT_USER));
}

TEST_F(QivRegistryTest, SetRootKeyOpensTheSamePathBelowTheNewRoot)
{
    QivRegistry reg(HKEY_CURRENT_USER, key_);
    reg.WriteString(u"Where", u"user");
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(reg.GetRootKey(), HKEY_LOCAL_MACHINE);
    EXPECT_EQ(reg.ReadString(u"Where", u"none"), u"none");
    reg.WriteString(u"Where", u"machine");
    EXPECT_EQ(reg.ReadString(u"Where", u"none"), u"machine");
    // Going back shows that the write under the other root left the user's value alone.
    reg.SetRootKey(HKEY_CURRENT_USER);
    EXPECT_EQ(reg.ReadString(u"Where", u"none"), u"user");
}

TEST_F(QivRegistryTest, SuiteKeysAreOpenedBelowTheirRoots)
{
    // The installer's values, as scripts/run seeds them, are read through the suite's key paths.
    QivRegistry machine(HKEY_LOCAL_MACHINE, ProgramRegistryKey);
    EXPECT_EQ(UnicodeString(ProgramRegistryKey), u"Software\\Orbelle\\Cutlane\\");
    machine.WriteInteger(u"CurLang", 2);
    // Both constants lead to the same key below one root, while the next line shows that the other
    // root has no such value.
    EXPECT_EQ(QivRegistry(HKEY_LOCAL_MACHINE, CutlaneRegistryKey).ReadInteger(u"CurLang", 0), 2);
    EXPECT_EQ(QivRegistry(HKEY_CURRENT_USER, CutlaneRegistryKey).ReadInteger(u"CurLang", -1), -1);
    // The suite's keys lie outside the tree that TearDown removes, so this test deletes what it
    // wrote.
    EXPECT_TRUE(machine.DeleteValue(u"CurLang"));
    QivRegistry user(HKEY_CURRENT_USER, CutlaneRegistryKey);
    EXPECT_FALSE(user.KeyExists(u"Settings"));
    QivRegistry(HKEY_CURRENT_USER, UnicodeString(CutlaneRegistryKey) + u"Settings\\").WriteBool(u"On", true);
    EXPECT_TRUE(user.KeyExists(u"Settings"));
    TRegistry raw;
    raw.DeleteKey(u"Software\\Orbelle\\Cutlane\\Settings");
}

} // namespace
