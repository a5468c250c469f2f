#include "platform/win/WinHelpViewer.h"

#include "platform/win/WinFile.h"
#include "platform/win/WinKernel.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinString.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

constexpr char16_t kViewerName[] = u"orbelle-help";
constexpr std::u16string_view kLinkPrefix = u"mk:@MSITStore:";

std::u16string FolderOf(const std::u16string& path)
{
    size_t slash = path.find_last_of(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

bool IsProgram(const std::u16string& path)
{
    std::string host = Platform::Utf16ToUtf8(path);
    struct stat s
    {
    };
    return stat(host.c_str(), &s) == 0 && S_ISREG(s.st_mode) && access(host.c_str(), X_OK) == 0;
}

std::u16string Trim(std::u16string_view text)
{
    size_t start = text.find_first_not_of(u" \t");
    if (start == std::u16string_view::npos) {
        return {};
    }
    size_t end = text.find_last_not_of(u" \t");
    return std::u16string(text.substr(start, end - start + 1));
}

// The first word of a command line by the Windows rules (quoted or not) and where the rest starts.
std::u16string FirstWord(std::u16string_view line, size_t& rest)
{
    size_t i = 0;
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t')) {
        ++i;
    }
    std::u16string word;
    if (i < line.size() && line[i] == u'"') {
        size_t close = line.find(u'"', i + 1);
        word = std::u16string(line.substr(i + 1, close == std::u16string_view::npos ? close : close - i - 1));
        rest = close == std::u16string_view::npos ? line.size() : close + 1;
    } else {
        size_t end = line.find_first_of(u" \t", i);
        word = std::u16string(line.substr(i, end == std::u16string_view::npos ? end : end - i));
        rest = end == std::u16string_view::npos ? line.size() : end;
    }
    return word;
}

// One argument as SplitCommandLine reads it back unchanged.
std::u16string Quoted(const std::u16string& arg)
{
    std::u16string out = u"\"";
    size_t slashes = 0;
    for (char16_t c : arg) {
        if (c == u'\\') {
            ++slashes;
            continue;
        }
        if (c == u'"') {
            out.append(slashes * 2 + 1, u'\\');
        } else {
            out.append(slashes, u'\\');
        }
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, u'\\');
    out += u'"';
    return out;
}

std::string LockPath()
{
    std::string folder = Platform::RuntimeFolder();
    return folder.empty() ? std::string() : folder + "/help-viewer";
}

// The process that holds the lock on fd, 0 when none does (the lock is then ours when take).
pid_t Holder(int fd, bool take)
{
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        if (!take) {
            flock(fd, LOCK_UN);
        }
        return 0;
    }
    char text[32] = {};
    ssize_t got = pread(fd, text, sizeof(text) - 1, 0);
    long pid = got > 0 ? std::strtol(text, nullptr, 10) : 0;
    // A holder that has not written its number yet is still a holder.
    return pid > 0 ? static_cast<pid_t>(pid) : -1;
}

// Asks the holder of fd to end (SIGTERM, after two seconds SIGKILL) until the lock is free or
// five seconds are gone; with take, the lock is then held through fd.
bool EndHolder(int fd, bool take, bool& found)
{
    found = false;
    auto start = std::chrono::steady_clock::now();
    bool killed = false;
    for (;;) {
        pid_t holder = Holder(fd, take);
        if (holder == 0) {
            return true;
        }
        found = true;
        auto waited = std::chrono::steady_clock::now() - start;
        if (waited > std::chrono::seconds(5)) {
            return false;
        }
        if (holder > 0 && holder != getpid()) {
            if (waited > std::chrono::seconds(2) && !killed) {
                kill(holder, SIGKILL);
                killed = true;
            } else if (!killed) {
                kill(holder, SIGTERM);
            }
        }
        // The holder's end releases the lock; flock cannot wait with a limit, so look again soon.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

namespace Platform {

std::u16string HelpViewerPath()
{
    std::u16string own(MAX_PATH, u'\0');
    DWORD length = GetModuleFileNameW(nullptr, own.data(), MAX_PATH);
    own.resize(length < MAX_PATH ? length : 0);
    std::u16string beside = FolderOf(own) + u"/" + kViewerName;
    if (!own.empty() && IsProgram(beside)) {
        return beside;
    }
    // This library lives in <root>/lib; the programs in <root>/bin.
    std::u16string library = ModulePathOfAddress(reinterpret_cast<const void*>(&HelpViewerPath));
    std::u16string installed = FolderOf(FolderOf(library)) + u"/bin/" + kViewerName;
    if (!library.empty() && IsProgram(installed)) {
        return installed;
    }
    return {};
}

std::u16string HelpViewerArgument(std::u16string_view commandLine)
{
    std::u16string argument;
    size_t rest = 0;
    std::u16string program = FirstWord(commandLine, rest);
    size_t slash = program.find_last_of(u"\\/");
    std::u16string name = ToLower(slash == std::u16string::npos ? program : program.substr(slash + 1));
    if (name == u"hh.exe" || name == u"hh") {
        argument = Trim(commandLine.substr(rest));
    } else {
        argument = Trim(commandLine);
    }
    if (argument.size() >= 2 && argument.front() == u'"' && argument.back() == u'"') {
        argument = argument.substr(1, argument.size() - 2);
    }
    if (EqualNoCase(std::u16string_view(argument).substr(0, kLinkPrefix.size()), kLinkPrefix)) {
        argument = argument.substr(kLinkPrefix.size());
    }
    return argument;
}

bool StartHelpViewer(std::u16string_view commandLine)
{
    std::u16string viewer = HelpViewerPath();
    if (viewer.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::u16string parameters = Quoted(HelpViewerArgument(commandLine));
    HINSTANCE result =
        ShellExecuteW(nullptr, u"open", viewer.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool EndHelpViewer()
{
    std::string path = LockPath();
    int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool found = false;
    EndHolder(fd, false, found);
    close(fd);
    return found;
}

bool ClaimHelpViewer()
{
    std::string path = LockPath();
    int fd = path.empty() ? -1 : open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool found = false;
    if (!EndHolder(fd, true, found)) {
        close(fd);
        return false;
    }
    // Written in place on purpose: the lock belongs to this open file, and a file renamed over it
    // would be a new, unlocked one.
    std::string pid = std::to_string(getpid()) + "\n";
    if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
        close(fd);
        return false;
    }
    // Kept open (and locked) until the process ends.
    return true;
}

} // namespace Platform
