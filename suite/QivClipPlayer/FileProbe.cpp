/*
 * Opens a file with FFmpeg just long enough to read its stream details. Every early return gives a
 * Probe whose ok is still false, so callers must test ok first.
 */
#include "suite/QivClipPlayer/FileProbe.h"

#include "suite/QivCutlane/engine/SourceReader.h"

#include "platform/win/WinString.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>

Probe ProbeFile(const std::u16string& path)
{
    Probe probe;
    std::u16string error;
    if (!Qiv::SourceReader::IsReadableFile(path, error)) {
        return probe;
    }
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    // Only the file protocol is allowed, so a playlist naming a network address does not make
    // FFmpeg connect to it.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int rc = avformat_open_input(&format, Platform::Utf16ToUtf8(path).c_str(), nullptr, &options);
    av_dict_free(&options);
    // No close is needed here: avformat_open_input frees the context itself when it fails.
    if (rc < 0) {
        return probe;
    }
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            const AVStream* stream = format->streams[i];
            const AVCodecParameters* p = stream->codecpar;
            if (p->codec_type == AVMEDIA_TYPE_VIDEO && !probe.video && p->width > 0 && p->height > 0) {
                probe.video = true;
                probe.width = std::min(p->width, 8192);
                probe.height = std::min(p->height, 8192);
                const AVRational rate =
                    stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
                if (rate.num > 0 && rate.den > 0) {
                    // For example, 30000/1001 gives about 29.97; without a usable rate the default
                    // stays.
                    probe.frameRate = std::clamp(av_q2d(rate), 1.0, 1000.0);
                }
            } else if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
                probe.audio = true;
            }
        }
        if (format->duration > 0) {
            // FFmpeg counts the duration in microseconds: 5000000 becomes 5000 ms.
            probe.durationMs = double(format->duration) / 1000.0;
        }
        probe.ok = (probe.video || probe.audio) && probe.durationMs > 0;
    }
    avformat_close_input(&format);
    return probe;
}
