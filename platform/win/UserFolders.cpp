#include "platform/win/UserFolders.h"

#include "platform/win/WinKernel.h"
#include "platform/win/WinString.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace Platform {

namespace {

std::string Home()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') {
        return home;
    }
    struct passwd entry
    {
    };
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

std::string Base(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') {
        return value;
    }
    const std::string home = Home();
    return home.empty() ? std::string() : home + "/" + fallback;
}

// Makes path and its missing parents (mode 0700, as the base-directory layout asks).
bool MakeFolders(const std::string& path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode);
    }
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) {
        return false;
    }
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

std::u16string UserProgramFolderPath(UserBaseFolder base, std::u16string_view program)
{
    std::string root;
    switch (base) {
    case UserBaseFolder::Cache:
        root = Base("XDG_CACHE_HOME", ".cache");
        break;
    case UserBaseFolder::Data:
        root = Base("XDG_DATA_HOME", ".local/share");
        break;
    case UserBaseFolder::State:
        root = Base("XDG_STATE_HOME", ".local/state");
        break;
    case UserBaseFolder::Runtime:
        // Already "<runtime>/orbelle", made and checked to be the user's own.
        root = RuntimeFolder();
        break;
    }
    if (base != UserBaseFolder::Runtime && !root.empty()) {
        root += "/orbelle";
    }
    const std::string name = Utf16ToUtf8(program);
    if (root.empty() || name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        return {};
    }
    return Utf8ToUtf16(root + "/" + name + "/");
}

std::u16string UserProgramFolder(UserBaseFolder base, std::u16string_view program)
{
    const std::u16string folder = UserProgramFolderPath(base, program);
    if (folder.empty()) {
        return {};
    }
    const std::string path = Utf16ToUtf8(folder);
    if (!MakeFolders(path.substr(0, path.size() - 1))) {
        return {};
    }
    return folder;
}

} // namespace Platform
