// The language a first start takes from the user's locale when the installer wrote none.

#include "foundation/TLanguageData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or clears the locale variables for one case and puts back what they were.
class LocaleVariables
{
public:
    LocaleVariables()
    {
        for (int i = 0; i < 3; ++i) {
            const char* value = std::getenv(kNames[i]);
            saved_[i] = value ? std::optional<std::string>(value) : std::nullopt;
        }
    }
    ~LocaleVariables()
    {
        for (int i = 0; i < 3; ++i) {
            Set(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
        }
    }
    static void Set(const char* name, const char* value)
    {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }

    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

private:
    std::optional<std::string> saved_[3];
};

struct LocaleCase
{
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    int curLang; // language number minus 1
};

TEST(LanguageOfLocale, TakesTheStrongestVariableAndItsLanguagePart)
{
    const LocaleCase cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", 2},
        {nullptr, nullptr, "de", 2},
        {nullptr, nullptr, "pt_BR.UTF-8", 9},
        {nullptr, nullptr, "zh_CN.GB18030", 12},
        {nullptr, nullptr, "ja_JP.eucJP@x", 6},
        {nullptr, "fr_FR.UTF-8", "de_DE.UTF-8", 3},
        {"da_DK.UTF-8", "fr_FR.UTF-8", "de_DE.UTF-8", 11},
        {"", "", "ru_RU.UTF-8", 1}, // empty variables do not count
        {nullptr, nullptr, "C.UTF-8", 0},
        {nullptr, nullptr, "fi_FI.UTF-8", 0}, // a language the suite does not speak
        {nullptr, nullptr, "dee_XX", 0},      // only the whole language part matches
        {nullptr, nullptr, nullptr, 0},
    };
    LocaleVariables restore;
    for (const LocaleCase& c : cases) {
        LocaleVariables::Set("LC_ALL", c.lcAll);
        LocaleVariables::Set("LC_MESSAGES", c.lcMessages);
        LocaleVariables::Set("LANG", c.lang);
        EXPECT_EQ(TLanguageData::LanguageOfLocale(), c.curLang)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

} // namespace
