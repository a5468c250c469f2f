#include "components/grabber/LogFile.h"

#include "platform/win/UserFolders.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinString.h"

#include <cstdarg>
#include <cstdlib>
#include <vector>

namespace Grabber {

namespace {

std::string FormatV(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) {
        return {};
    }
    std::vector<char> text(size_t(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    return std::string(text.data(), size_t(n));
}

} // namespace

LogFile::LogFile(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}

LogFile::~LogFile()
{
    if (file_) {
        std::fclose(file_);
    }
}

std::string LogFile::Elapsed(float seconds)
{
    const int h = int(seconds / 3600);
    const int m = int((seconds - 3600.0f * float(h)) / 60);
    const float s = seconds - 3600.0f * float(h) - 60.0f * float(m);
    char text[48];
    std::snprintf(text, sizeof(text), "%02d:%02d:%06.3f", h, m, double(s));
    return text;
}

void LogFile::Put(const std::string& text)
{
    if (!file_) {
        return;
    }
    std::string out;
    out.reserve(text.size() + 4);
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    std::fwrite(out.data(), 1, out.size(), file_);
    std::fflush(file_);
}

void LogFile::Write(const std::string& text)
{
    std::lock_guard lock(lock_);
    Put(text);
}

void LogFile::WriteFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    Write(text);
}

void LogFile::WriteTimed(const std::string& text)
{
    std::lock_guard lock(lock_);
    Put(Elapsed(clock_.GetSeconds()) + "\t" + text);
}

void LogFile::WriteTimedFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    WriteTimed(text);
}

std::string LogPath(const std::u16string& directory, const char* fileName)
{
    std::string folder;
    if (!directory.empty()) {
        folder = Platform::Utf16ToUtf8(directory);
    } else {
        // Logs are the user's state, beside the recorder's own ($XDG_STATE_HOME/orbelle/Panecast/).
        folder =
            Platform::Utf16ToUtf8(Platform::UserProgramFolder(Platform::UserBaseFolder::State, u"Panecast"));
        if (folder.empty()) {
            // No state folder could be made: the log goes to the temporary folder, never to "/".
            const char* tmp = std::getenv("TMPDIR");
            folder = tmp && tmp[0] == '/' ? tmp : "/tmp";
        }
    }
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder + fileName;
}

} // namespace Grabber
