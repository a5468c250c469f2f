#pragma once
// What the engine's readers and writers say to FFmpeg alike: the interrupt callback over a stop
// flag, an error code's text, and the choice of a file's stream by its type.

#include "platform/win/WinString.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

#include <atomic>
#include <string>

namespace Qiv {

// FFmpeg's interrupt callback: 1 once the std::atomic<bool> it is given is set.
inline int Interrupt(void* flag)
{
    return flag && static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

inline std::u16string AvText(int status)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(status, text, sizeof(text));
    return Platform::Utf8ToUtf16(text);
}

// The index-th stream of a type (-1: none).
inline int NthStream(AVFormatContext* format, AVMediaType type, int index)
{
    int seen = 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == type && seen++ == index) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The stream of that number when it is of the type (-1 otherwise).
inline int StreamOf(AVFormatContext* format, AVMediaType type, int stream)
{
    return stream < static_cast<int>(format->nb_streams) &&
                   format->streams[stream]->codecpar->codec_type == type
               ? stream
               : -1;
}

} // namespace Qiv
