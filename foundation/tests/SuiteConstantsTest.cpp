#include "foundation/SuiteConstants.h"

#include "platform/vcl/UnicodeString.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// The foundation's tests stand for the editor, whose key the shared modules read. This is the one
// definition for the whole test executable.
extern const char16_t* const ProgramRegistryKey = CutlaneRegistryKey;

namespace {

TEST(SuiteConstantsTest, KeyPathsEndWithADelimiterBelowTheSuiteKey)
{
    for (const char16_t* key :
         {SuiteRegistryKey, CommonRegistryKey, UpdateRegistryKey, CutlaneRegistryKey, CapstowRegistryKey,
          PanecastRegistryKey, PlatterlyRegistryKey, ProgramRegistryKey}) {
        UnicodeString k(key);
        EXPECT_EQ(k[k.Length()], u'\\');
        EXPECT_EQ(k.Pos(SuiteRegistryKey), 1);
    }
    EXPECT_EQ(UnicodeString(CapstowRegistryKey), u"Software\\Orbelle\\Capstow\\");
    EXPECT_EQ(UnicodeString(QuestionMailTemplate),
              u"mailto:Orbelle Support<%1>?Subject=question Orbelle %2 &body=%3");
    EXPECT_EQ(UnicodeString(ErrorMailTemplate),
              u"mailto:Orbelle Support<%1>?Subject=error Orbelle %2 &body=%3");
    EXPECT_GT(UnicodeString(SupportMailAddress).Pos(u"@"), 0);
}

// The installer's file names the keys the programs read from HKEY_LOCAL_MACHINE.
TEST(SuiteConstantsTest, TheInstallerFileSeedsEveryProgramsKey)
{
    std::ifstream in(std::string(ORBELLE_SOURCE_DIR) + "/resources/registry/installer.reg");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    std::string reg = text.str();
    EXPECT_EQ(reg.rfind("Windows Registry Editor Version 5.00", 0), 0u);
    for (const char16_t* key :
         {CutlaneRegistryKey, CapstowRegistryKey, PanecastRegistryKey, PlatterlyRegistryKey}) {
        std::string path = UnicodeString(key).ToUtf8();
        path.pop_back();
        size_t at = reg.find("[HKEY_LOCAL_MACHINE\\" + path + "]");
        ASSERT_NE(at, std::string::npos) << path;
        size_t next = reg.find('[', at + 1);
        std::string section = reg.substr(at, next == std::string::npos ? std::string::npos : next - at);
        EXPECT_NE(section.find("\"CurLang\"=dword:"), std::string::npos) << path;
    }
}

} // namespace
