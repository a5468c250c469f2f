#pragma once

// The recording's text logs ("ScreenVideoGrabber.log", "ScreenBuffer.log"): plain lines and
// timed lines (the time since the file was opened, a tab, then the text). Lines end in CR LF, as
// the logs the program writes elsewhere do. Each write takes the log's own lock, so the engine and
// the screen buffer log from their threads at the same time into their own files. A log whose
// file cannot be created does nothing.

#include "components/shared/CTimeMeasurer.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace Grabber {

class LogFile
{
public:
    // Creates (replaces) the file; Opened tells whether it could be.
    explicit LogFile(const std::string& path);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool Opened() const { return file_ != nullptr; }
    void Write(const std::string& text);
    void WriteFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WriteTimed(const std::string& text);
    void WriteTimedFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The elapsed time of a timed line: "%02d:%02d:%06.3f" of hours, minutes and seconds.
    static std::string Elapsed(float seconds);

private:
    void Put(const std::string& text);

    std::FILE* file_ = nullptr;
    std::mutex lock_;
    CTimeMeasurer clock_;
};

// The folder of the logs: `directory` when it is not empty, else the user's roaming application
// data folder followed by "Orbelle/Panecast/"; the file name joined with one separator.
std::string LogPath(const std::u16string& directory, const char* fileName);

} // namespace Grabber
