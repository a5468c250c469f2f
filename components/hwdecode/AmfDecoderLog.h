#pragma once

// The AMD decoder's plain-text diagnostic log "amf_decoder.log" in the user's temporary folder:
// its runtime calls, the decoder's capabilities and the plane geometry of the first pictures.
// Always on. Every engine of a process writes the same file; each new engine truncates it. The
// file is closed between lines (each line is one open-append-close), so lines of engines on
// different threads interleave line by line. A file that cannot be opened loses the line.

#include "platform/gpu/AmfApi.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The input or output capabilities of a decoder component.
struct DecoderIoCaps
{
    int32_t minWidth = 0;
    int32_t maxWidth = 0;
    int32_t minHeight = 0;
    int32_t maxHeight = 0;
    std::vector<int> memoryTypes;
    std::vector<int> surfaceFormats;
};

class AmfDecoderLog
{
public:
    AmfDecoderLog() = default;
    ~AmfDecoderLog() { Close(); }
    AmfDecoderLog(const AmfDecoderLog&) = delete;
    AmfDecoderLog& operator=(const AmfDecoderLog&) = delete;

    // Truncates the file and writes "AMF DECODING LOG OPEN".
    void OpenLog();
    // printf formatting; the text is cut at 4094 characters, then a line feed.
    void WriteLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The message, two tabs and the result's name, while fewer than the limit of dump lines
    // were written.
    void LogResult(const char* message, amf::AMF_RESULT result);
    void LogFrameDump(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Once per log.
    void LogCapabilities(int accelerationType, const DecoderIoCaps& input, const DecoderIoCaps& output);
    void Close();

    int Counter() const { return counter_; }
    const std::string& Path() const { return path_; }

    static const char* ResultName(amf::AMF_RESULT result);

private:
    void WriteText(const std::string& text);

    bool enabled_ = false;
    std::FILE* file_ = nullptr;
    std::string path_;
    int32_t limit_ = 20;
    int32_t counter_ = 0;
    bool capabilitiesLogged_ = false;
};
