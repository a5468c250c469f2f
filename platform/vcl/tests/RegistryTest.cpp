/*
 * Exercises the registry wrapper on keys below one test key of the current user: how paths are
 * resolved, how typed reads check what is stored, and how read-only access refuses writes. Each
 * test creates what it needs, and the fixture deletes the whole test key afterwards, so the tests
 * do not depend on each other's data.
 */
#include "platform/vcl/Registry.h"

#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Classes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class TRegistryTest : public ::testing::Test
{
protected:
    // Runs after a failed assertion too. The leading backslash makes the path start at the root.
    void TearDown() override
    {
        TRegistry reg;
        reg.DeleteKey(u"\\Software\\VclRegistryTest");
    }
};

TEST_F(TRegistryTest, KeysOpenRelativeToTheCurrentKeyOrTheRoot)
{
    TRegistry reg;
    EXPECT_EQ(reg.RootKey(), HKEY_CURRENT_USER);
    EXPECT_EQ(reg.Access(), KEY_ALL_ACCESS);
    // The second argument says whether a missing key may be created; with true the whole path is
    // made.
    EXPECT_FALSE(reg.OpenKey(u"Software\\VclRegistryTest\\A", false));
    ASSERT_TRUE(reg.OpenKey(u"Software\\VclRegistryTest\\A", true));
    EXPECT_EQ(reg.CurrentPath(), u"Software\\VclRegistryTest\\A");
    ASSERT_TRUE(reg.OpenKey(u"B\\", true));
    // The path is relative to the open key, and the trailing backslash is dropped.
    EXPECT_EQ(reg.CurrentPath(), u"Software\\VclRegistryTest\\A\\B");
    ASSERT_TRUE(reg.OpenKey(u"\\Software\\VclRegistryTest", false));
    EXPECT_EQ(reg.CurrentPath(), u"Software\\VclRegistryTest");
    EXPECT_TRUE(reg.KeyExists(u"A\\B"));
    EXPECT_TRUE(reg.KeyExists(u"\\Software\\VclRegistryTest\\A"));
    // B exists only below A, and the name is looked up from the current key.
    EXPECT_FALSE(reg.KeyExists(u"B"));
    EXPECT_TRUE(reg.HasSubKeys());
    TStringList names;
    reg.GetKeyNames(&names);
    // Only direct subkeys are listed, so B below A does not count.
    ASSERT_EQ(names.Count(), 1);
    EXPECT_EQ(names[0], u"A");
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentKey(), nullptr);
    EXPECT_EQ(reg.CurrentPath(), u"");

    // With no key open, a path without a leading backslash starts at the root.
    EXPECT_TRUE(reg.CreateKey(u"Software\\VclRegistryTest\\C\\D"));
    EXPECT_TRUE(reg.DeleteKey(u"Software\\VclRegistryTest\\A")); // with its subkey B
    EXPECT_FALSE(reg.KeyExists(u"Software\\VclRegistryTest\\A"));
    EXPECT_FALSE(reg.DeleteKey(u"Software\\VclRegistryTest\\A"));
    EXPECT_TRUE(reg.KeyExists(u"Software\\VclRegistryTest\\C\\D"));
}

TEST_F(TRegistryTest, TypedReadsCheckTheStoredType)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(u"Software\\VclRegistryTest", true));
    reg.WriteString(u"S", u"text");
    reg.WriteExpandString(u"E", u"%PATH%");
    reg.WriteInteger(u"I", 42);
    reg.WriteBool(u"B", true);
    reg.WriteFloat(u"F", -0.75);
    const BYTE bytes[] = {1, 2, 3};
    reg.WriteBinaryData(u"Bin", bytes, 3);

    // Sizes are in bytes with the terminator: "text" is 5 UTF-16 units, 10 bytes, and "%PATH%" is
    // 7 units, 14 bytes. A float is stored as 8 binary bytes, and a missing value gives -1.
    struct Type
    {
        const char16_t* name;
        TRegDataType type;
        int size;
    } types[] = {{u"S", rdString, 10}, {u"E", rdExpandString, 14}, {u"I", rdInteger, 4},
                 {u"F", rdBinary, 8},  {u"Bin", rdBinary, 3},      {u"Missing", rdUnknown, -1}};
    for (const Type& t : types) {
        EXPECT_EQ(reg.GetDataType(t.name), t.type);
        EXPECT_EQ(reg.GetDataSize(t.name), t.size);
    }
    EXPECT_EQ(reg.ReadString(u"S"), u"text");
    EXPECT_EQ(reg.ReadExpandString(u"E"), u"%PATH%");
    // A missing string reads as empty, while a missing integer throws, as checked below.
    EXPECT_EQ(reg.ReadString(u"Missing"), u"");
    EXPECT_EQ(reg.ReadInteger(u"I"), 42);
    EXPECT_TRUE(reg.ReadBool(u"B"));
    EXPECT_EQ(reg.ReadFloat(u"F"), -0.75);
    BYTE back[8] = {};
    // Returns the number of bytes stored, not the size of the buffer.
    EXPECT_EQ(reg.ReadBinaryData(u"Bin", back, 8), 3);
    EXPECT_EQ(std::memcmp(back, bytes, 3), 0);

    EXPECT_THROW(reg.ReadInteger(u"Missing"), ERegistryException);
    EXPECT_THROW(reg.ReadInteger(u"S"), ERegistryException);
    EXPECT_THROW(reg.ReadString(u"I"), ERegistryException);
    // The type matches, but 3 bytes are not the 8 of a float, so the size is checked too.
    EXPECT_THROW(reg.ReadFloat(u"Bin"), ERegistryException);
    EXPECT_THROW(reg.ReadFloat(u"I"), ERegistryException);
    EXPECT_THROW(reg.ReadBinaryData(u"Bin", back, 2), ERegistryException); // buffer too small
    EXPECT_THROW(reg.ReadBinaryData(u"S", back, 8), ERegistryException);
    try {
        reg.ReadInteger(u"S");
    } catch (const ERegistryException& e) {
        // Pos counts from 1 and gives 0 for no match, so the message must name the value.
        EXPECT_GT(e.Message().Pos(u"'S'"), 0);
    }

    EXPECT_TRUE(reg.DeleteValue(u"S"));
    EXPECT_FALSE(reg.DeleteValue(u"S"));
    TStringList names;
    reg.GetValueNames(&names);
    // Six values were written and S was deleted.
    EXPECT_EQ(names.Count(), 5);
}

TEST_F(TRegistryTest, AKeyOpenedReadOnlyRefusesWrites)
{
    {
        // The scope closes the writer's key before the read-only one is opened.
        TRegistry writer;
        ASSERT_TRUE(writer.OpenKey(u"Software\\VclRegistryTest", true));
        writer.WriteInteger(u"I", 1);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(u"Software\\VclRegistryTest"));
    EXPECT_EQ(reg.Access(), KEY_READ);
    EXPECT_EQ(reg.ReadInteger(u"I"), 1);
    EXPECT_THROW(reg.WriteInteger(u"I", 2), ERegistryException);
    EXPECT_EQ(reg.ReadInteger(u"I"), 1);
    EXPECT_FALSE(reg.OpenKeyReadOnly(u"Software\\VclRegistryTest\\Nothing"));
    reg.CloseKey();
    EXPECT_THROW(reg.WriteInteger(u"I", 2), ERegistryException); // no key open

    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // The same path is now looked up under the other root, where the test never wrote.
    EXPECT_FALSE(reg.KeyExists(u"Software\\VclRegistryTest"));
}

} // namespace
