#include "platform/win/WinShell.h"

#include "platform/win/WinFile.h"
#include "platform/win/WinHelpViewer.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinProcess.h"
#include "platform/win/WinString.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

namespace {

std::u16string Text(LPCWSTR s)
{
    return s ? std::u16string(s, Platform::WideLength(s)) : std::u16string();
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct Hooks
{
    std::mutex mutex;
    Platform::ShellLauncher launcher;
    Platform::PowerCommandRunner power;
};

Hooks& TheHooks()
{
    static Hooks hooks;
    return hooks;
}

bool Launch(const std::vector<std::u16string>& argv, const std::u16string& directory)
{
    Platform::ShellLauncher launcher;
    {
        std::lock_guard<std::mutex> lock(TheHooks().mutex);
        launcher = TheHooks().launcher;
    }
    return launcher ? launcher(argv, directory) : Platform::StartDetachedProgram(argv, directory);
}

bool RunPower(const std::vector<std::u16string>& argv)
{
    Platform::PowerCommandRunner runner;
    {
        std::lock_guard<std::mutex> lock(TheHooks().mutex);
        runner = TheHooks().power;
    }
    return runner ? runner(argv) : Platform::RunProgram(argv);
}

// "scheme:..." with a scheme of two or more letters, digits, '+', '-' or '.'.
bool IsLink(const std::u16string& file)
{
    size_t colon = file.find(u':');
    if (colon == std::u16string::npos || colon < 2) {
        return false;
    }
    for (size_t i = 0; i < colon; ++i) {
        char16_t c = file[i];
        bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!letter && !(i > 0 && ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))) {
            return false;
        }
    }
    return true;
}

// $HOME, else the home folder of the user's account: never the root folder for a user who has a
// home, so no user folder or program folder lands in "/".
std::string Home()
{
    std::string home = Env("HOME");
    if (home.empty() || home[0] != '/') {
        struct passwd entry
        {
        };
        struct passwd* found = nullptr;
        char buffer[4096];
        if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found && found->pw_dir &&
            found->pw_dir[0] == '/') {
            home = found->pw_dir;
        }
    }
    return home.empty() || home[0] != '/' ? std::string("/") : home;
}

std::string XdgBase(const char* variable, const char* fallback)
{
    std::string value = Env(variable);
    if (!value.empty() && value[0] == '/') {
        return value;
    }
    return Home() + "/" + fallback;
}

// A user folder from user-dirs.dirs ("XDG_MUSIC_DIR="$HOME/Music""), else $HOME/<fallback>.
std::string UserDir(const std::string& key, const char* fallback)
{
    std::ifstream file(XdgBase("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string line;
    std::string found;
    while (std::getline(file, line)) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#' || line.compare(start, key.size(), key) != 0) {
            continue;
        }
        size_t equals = start + key.size();
        if (equals >= line.size() || line[equals] != '=') {
            continue;
        }
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value = value.substr(1, value.size() - 2);
        }
        std::string unescaped;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) {
                ++i;
            }
            unescaped += value[i];
        }
        if (unescaped.rfind("$HOME", 0) == 0) {
            found = Home() + unescaped.substr(5);
        } else if (!unescaped.empty() && unescaped[0] == '/') {
            found = unescaped;
        }
    }
    if (found.empty()) {
        found = Home() + "/" + fallback;
    }
    while (found.size() > 1 && found.back() == '/') {
        found.pop_back();
    }
    return found;
}

bool FolderFor(int id, std::string& path)
{
    switch (id) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        path = UserDir("XDG_DESKTOP_DIR", "Desktop");
        return true;
    case CSIDL_PERSONAL:
    case CSIDL_COMMON_DOCUMENTS:
        path = UserDir("XDG_DOCUMENTS_DIR", "Documents");
        return true;
    case CSIDL_MYMUSIC:
        path = UserDir("XDG_MUSIC_DIR", "Music");
        return true;
    case CSIDL_MYVIDEO:
        path = UserDir("XDG_VIDEOS_DIR", "Videos");
        return true;
    case CSIDL_MYPICTURES:
        path = UserDir("XDG_PICTURES_DIR", "Pictures");
        return true;
    case CSIDL_TEMPLATES:
        path = UserDir("XDG_TEMPLATES_DIR", "Templates");
        return true;
    case CSIDL_APPDATA:
        path = XdgBase("XDG_CONFIG_HOME", ".config");
        return true;
    case CSIDL_LOCAL_APPDATA:
        path = XdgBase("XDG_DATA_HOME", ".local/share");
        return true;
    case CSIDL_INTERNET_CACHE:
        path = XdgBase("XDG_CACHE_HOME", ".cache");
        return true;
    case CSIDL_FONTS:
        path = XdgBase("XDG_DATA_HOME", ".local/share") + "/fonts";
        return true;
    case CSIDL_PROFILE:
        path = Home();
        return true;
    case CSIDL_COMMON_APPDATA: {
        std::string dirs = Env("XDG_DATA_DIRS");
        path = dirs.substr(0, dirs.find(':'));
        if (path.empty() || path[0] != '/') {
            path = "/usr/local/share";
        }
        return true;
    }
    default:
        return false;
    }
}

bool IsFolder(const std::string& path)
{
    struct stat s
    {
    };
    return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

bool MakeFolders(const std::string& path)
{
    if (IsFolder(path)) {
        return true;
    }
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) {
        return false;
    }
    return mkdir(path.c_str(), 0700) == 0 || IsFolder(path);
}

HINSTANCE ShellResult(INT_PTR code)
{
    return reinterpret_cast<HINSTANCE>(code);
}

} // namespace

namespace Platform {

bool RunPowerCommand(const std::vector<std::u16string>& argv)
{
    return RunPower(argv);
}

ShellLauncher SetShellLauncher(ShellLauncher launcher)
{
    std::lock_guard<std::mutex> lock(TheHooks().mutex);
    std::swap(TheHooks().launcher, launcher);
    return launcher;
}

PowerCommandRunner SetPowerCommandRunner(PowerCommandRunner runner)
{
    std::lock_guard<std::mutex> lock(TheHooks().mutex);
    std::swap(TheHooks().power, runner);
    return runner;
}

bool UserShellFolderPath(int folder, std::u16string& path)
{
    std::string found;
    if (!FolderFor(folder & ~CSIDL_FLAG_MASK, found)) {
        return false;
    }
    path = Utf8ToUtf16(found);
    return true;
}

std::vector<std::u16string> SplitCommandLine(std::u16string_view text)
{
    std::vector<std::u16string> args;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
            ++i;
        }
        if (i >= text.size()) {
            break;
        }
        std::u16string arg;
        bool quoted = false;
        while (i < text.size() && (quoted || (text[i] != u' ' && text[i] != u'\t'))) {
            if (text[i] == u'\\') {
                size_t slashes = 0;
                while (i < text.size() && text[i] == u'\\') {
                    ++slashes;
                    ++i;
                }
                if (i < text.size() && text[i] == u'"') {
                    arg.append(slashes / 2, u'\\');
                    if (slashes % 2) {
                        arg += u'"';
                        ++i;
                    }
                } else {
                    arg.append(slashes, u'\\');
                }
            } else if (text[i] == u'"') {
                // "" inside quotes is a literal quote.
                if (quoted && i + 1 < text.size() && text[i + 1] == u'"') {
                    arg += u'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += text[i++];
            }
        }
        args.push_back(std::move(arg));
    }
    return args;
}

} // namespace Platform

HINSTANCE ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT)
{
    std::u16string verb = Platform::ToLower(Text(operation));
    std::u16string target = Text(file);
    if (!verb.empty() && verb != u"open" && verb != u"explore" && verb != u"runas") {
        return ShellResult(SE_ERR_NOASSOC);
    }
    if (target.empty()) {
        return ShellResult(SE_ERR_FNF);
    }
    std::u16string folder = Text(directory);
    std::vector<std::u16string> argv;
    if (Platform::EqualNoCase(std::u16string_view(target).substr(0, 14), u"mk:@MSITStore:")) {
        // A page of a help file: the suite's help viewer shows it.
        std::u16string viewer = Platform::HelpViewerPath();
        if (viewer.empty()) {
            return ShellResult(SE_ERR_NOASSOC);
        }
        argv = {viewer, Platform::HelpViewerArgument(target)};
    } else if (IsLink(target)) {
        argv = {u"xdg-open", target};
    } else {
        std::string host = Platform::Utf16ToUtf8(target);
        struct stat s
        {
        };
        if (stat(host.c_str(), &s) != 0) {
            return ShellResult(errno == ENOENT    ? SE_ERR_FNF
                               : errno == ENOTDIR ? SE_ERR_PNF
                                                  : SE_ERR_ACCESSDENIED);
        }
        // A name starting with '-' would read as an option.
        if (target[0] == u'-') {
            target = u"./" + target;
        }
        if (S_ISREG(s.st_mode) && access(host.c_str(), X_OK) == 0) {
            // execvp looks a bare name up on PATH; a file of the current folder needs its folder.
            if (target.find(u'/') == std::u16string::npos) {
                target = u"./" + target;
            }
            argv.push_back(target);
            for (auto& arg : Platform::SplitCommandLine(Text(parameters))) {
                argv.push_back(std::move(arg));
            }
        } else {
            argv = {u"xdg-open", target};
        }
    }
    if (!Launch(argv, folder)) {
        return ShellResult(SE_ERR_NOASSOC);
    }
    return ShellResult(42);
}

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path)
{
    if (!path) {
        return E_INVALIDARG;
    }
    path[0] = 0;
    std::string found;
    if (!FolderFor(folder & ~CSIDL_FLAG_MASK, found)) {
        return E_INVALIDARG;
    }
    bool create = (folder & CSIDL_FLAG_CREATE) != 0;
    if (!(create ? MakeFolders(found) : IsFolder(found))) {
        return E_FAIL;
    }
    std::u16string wide = Platform::Utf8ToUtf16(found);
    if (wide.size() >= MAX_PATH) {
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    }
    std::copy(wide.begin(), wide.end(), path);
    path[wide.size()] = 0;
    return S_OK;
}

BOOL SHGetSpecialFolderPathW(HWND window, LPWSTR path, int folder, BOOL create)
{
    return SHGetFolderPathW(window, folder | (create ? CSIDL_FLAG_CREATE : 0), nullptr, 0, path) == S_OK;
}

BOOL ExitWindowsEx(UINT flags, DWORD)
{
    std::vector<std::u16string> argv = {u"systemctl"};
    if (flags & EWX_REBOOT) {
        argv.push_back(u"reboot");
    } else if (flags & (EWX_SHUTDOWN | EWX_POWEROFF)) {
        argv.push_back(u"poweroff");
    } else {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (flags & (EWX_FORCE | EWX_FORCEIFHUNG)) {
        argv.push_back(u"--ignore-inhibitors");
    }
    if (!RunPower(argv)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}
