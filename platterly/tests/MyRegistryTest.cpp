// The options the burner reads through MyRegistry, and the start-up values of its machine key that
// the translation and skin modules read, with key paths in another case than they were written.

#include "platterly/MyRegistry.h"
#include "foundation/TLanguageData.h"
#include "foundation/TSkinData.h"

#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Registry.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const char16_t kOptionsKey[] = u"SOFTWARE\\Orbelle\\Platterly";

void Write(HKEY root, const UnicodeString& key, const std::function<void(TRegistry&)>& write)
{
    TRegistry registry;
    registry.SetRootKey(root);
    ASSERT_TRUE(registry.OpenKey(key, true));
    write(registry);
    registry.CloseKey();
}

bool KeyExists(HKEY root, const UnicodeString& key)
{
    TRegistry registry;
    registry.SetRootKey(root);
    return registry.KeyExists(key);
}

TEST(MyRegistryTest, MissingKeyGivesTheDefaultsAndIsNotCreated)
{
    MyRegistry options(HKEY_CURRENT_USER, kOptionsKey);
    EXPECT_TRUE(options.ReadBool(u"Finalize", true));
    EXPECT_FALSE(options.ReadBool(u"Verify", false));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kOptionsKey));
}

TEST(MyRegistryTest, ReadsStoredValuesWhateverTheCaseOfTheKey)
{
    Write(HKEY_CURRENT_USER, u"Software\\ORBELLE\\platterly", [](TRegistry& r) {
        r.WriteBool(u"Finalize", true);
        r.WriteBool(u"Verify", false);
        r.WriteString(u"Damaged", u"yes");
    });
    MyRegistry options(HKEY_CURRENT_USER, kOptionsKey);
    EXPECT_TRUE(options.ReadBool(u"Finalize", false));
    EXPECT_TRUE(options.ReadBool(u"finalize", false)) << "value names without case";
    EXPECT_FALSE(options.ReadBool(u"Verify", true));
    // A value of another type and a missing one read as the default; reading again still works.
    EXPECT_TRUE(options.ReadBool(u"Damaged", true));
    EXPECT_FALSE(options.ReadBool(u"Missing", false));
    EXPECT_TRUE(options.ReadBool(u"Finalize", false));
}

class StartupValuesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application->Initialize(); }
    void TearDown() override
    {
        SkinData = nullptr;
        skin_.reset();
        LanguageData = nullptr;
        language_.reset();
    }
    void MakeModules()
    {
        language_ = std::make_unique<TLanguageData>(nullptr, u"/nonexistent/Platterly");
        LanguageData = language_.get();
        skin_ = std::make_unique<TSkinData>(nullptr);
        SkinData = skin_.get();
    }
    std::unique_ptr<TLanguageData> language_;
    std::unique_ptr<TSkinData> skin_;
};

TEST_F(StartupValuesTest, CurLangAndSkinFrameFromTheMachineKeyInAnyCase)
{
    Write(HKEY_LOCAL_MACHINE, u"SOFTWARE\\ORBELLE\\PLATTERLY", [](TRegistry& r) {
        r.WriteInteger(u"CurLang", 2);
        r.WriteBool(u"SkinFrame", true);
    });
    MakeModules();
    EXPECT_EQ(LanguageData->LangDispatcher->ActiveLanguage(), 3) << "German";
    EXPECT_TRUE(SkinData->GlobalSkinData->SkinnableForm());
}

TEST_F(StartupValuesTest, WithoutValuesEnglishAndTheDesktopsFrames)
{
    Write(HKEY_LOCAL_MACHINE, u"software\\orbelle\\platterly", [](TRegistry& r) {
        r.WriteInteger(u"CurLang", 13);
        r.WriteBool(u"SkinFrame", false);
    });
    MakeModules();
    EXPECT_EQ(LanguageData->LangDispatcher->ActiveLanguage(), 1) << "a language past the last is English";
    EXPECT_FALSE(SkinData->GlobalSkinData->SkinnableForm());
}

} // namespace
