// The programs' folders of the base-directory layout: each variable wins when it is an absolute
// path, its default below HOME otherwise, and the folder is made for the user alone.

#include "platform/win/UserFolders.h"

#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sets (or with no value unsets) a variable for the life of the object.
class ScopedVariable
{
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* now = std::getenv(name)) {
            saved_ = now;
        }
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    ~ScopedVariable() { saved_ ? ::setenv(name_, saved_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(UserFoldersTest, EachBaseFolderFromItsVariableOrBelowHome)
{
    const std::string home = std::getenv("HOME");
    const std::string elsewhere = home + "/elsewhere";
    const struct
    {
        Platform::UserBaseFolder base;
        const char* variable;
        std::optional<std::string> value;
        std::string folder;
    } cases[] = {
        {Platform::UserBaseFolder::Cache, "XDG_CACHE_HOME", std::nullopt, home + "/.cache/orbelle/Cutlane/"},
        {Platform::UserBaseFolder::Cache, "XDG_CACHE_HOME", elsewhere, elsewhere + "/orbelle/Cutlane/"},
        {Platform::UserBaseFolder::Data, "XDG_DATA_HOME", std::nullopt,
         home + "/.local/share/orbelle/Cutlane/"},
        {Platform::UserBaseFolder::State, "XDG_STATE_HOME", std::nullopt,
         home + "/.local/state/orbelle/Cutlane/"},
        {Platform::UserBaseFolder::State, "XDG_STATE_HOME", elsewhere, elsewhere + "/orbelle/Cutlane/"},
        // A relative value is not a base folder: the default takes its place.
        {Platform::UserBaseFolder::State, "XDG_STATE_HOME", "relative/state",
         home + "/.local/state/orbelle/Cutlane/"},
        {Platform::UserBaseFolder::Runtime, "XDG_RUNTIME_DIR", elsewhere + "/run",
         elsewhere + "/run/orbelle/Cutlane/"},
    };
    for (const auto& c : cases) {
        fs::create_directories(elsewhere + "/run");
        ::chmod((elsewhere + "/run").c_str(), 0700);
        ScopedVariable variable(c.variable, c.value);
        const std::string folder = Platform::Utf16ToUtf8(Platform::UserProgramFolder(c.base, u"Cutlane"));
        EXPECT_EQ(folder, c.folder) << c.variable << "=" << c.value.value_or("(unset)");
        struct stat st
        {
        };
        ASSERT_EQ(::stat(c.folder.c_str(), &st), 0) << c.folder << " was not made";
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 077, 0u) << c.folder << " is open to others";
        fs::remove_all(elsewhere);
    }
}

TEST(UserFoldersTest, AProgramNameThatLeavesItsFolderIsRefused)
{
    for (const char16_t* name : {u"", u".", u"..", u"../Other", u"a/b"}) {
        EXPECT_TRUE(Platform::UserProgramFolder(Platform::UserBaseFolder::State, name).empty())
            << Platform::Utf16ToUtf8(name);
    }
}

} // namespace
