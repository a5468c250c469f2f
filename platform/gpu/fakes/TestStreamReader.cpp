#include "platform/gpu/fakes/TestStreamReader.h"

extern "C" {
#include <libavformat/avformat.h>
}

bool ReadTestStream(const std::string& path, TestStream* stream, std::string* error)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
        *error = "cannot open " + path;
        return false;
    }
    if (avformat_find_stream_info(format, nullptr) < 0) {
        avformat_close_input(&format);
        *error = "no stream info in " + path;
        return false;
    }
    int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        avformat_close_input(&format);
        *error = "no video in " + path;
        return false;
    }
    AVStream* video = format->streams[index];
    const AVCodecParameters* parameters = video->codecpar;
    stream->extraData.assign(parameters->extradata, parameters->extradata + parameters->extradata_size);
    stream->width = parameters->width;
    stream->height = parameters->height;
    stream->frameRate = av_q2d(video->avg_frame_rate);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == index) {
            TestPacket out;
            out.data.assign(packet->data, packet->data + packet->size);
            out.timeMs = packet->pts * av_q2d(video->time_base) * 1000.0;
            out.durationMs = packet->duration * av_q2d(video->time_base) * 1000.0;
            out.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
            stream->packets.push_back(std::move(out));
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return true;
}
