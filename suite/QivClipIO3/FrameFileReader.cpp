#include "suite/QivClipIO3/FrameFileReader.h"

#include "platform/win/WinString.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <sys/stat.h>

FrameFileReader::~FrameFileReader()
{
    Close();
}

void FrameFileReader::Close()
{
    sws_freeContext(sws_);
    sws_ = nullptr;
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    stream_ = -1;
    width_ = height_ = 0;
    durationMs_ = currentMs_ = 0;
    skipBeforeMs_ = -1;
    drained_ = false;
    chapters_.clear();
}

bool FrameFileReader::Open(const std::u16string& path, std::u16string& error)
{
    Close();
    const std::string name = Platform::Utf16ToUtf8(path);
    struct stat info
    {
    };
    if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = u"The video file does not exist or is no regular file.";
        return false;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + name;
    const int opened = avformat_open_input(&format_, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0 || avformat_find_stream_info(format_, nullptr) < 0) {
        Close();
        error = u"The video file cannot be read.";
        return false;
    }
    const AVCodec* decoder = nullptr;
    stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream_ < 0 || !decoder) {
        Close();
        error = u"The video file has no video stream that can be decoded.";
        return false;
    }
    AVStream* stream = format_->streams[stream_];
    codec_ = avcodec_alloc_context3(decoder);
    if (!codec_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0 ||
        avcodec_open2(codec_, decoder, nullptr) < 0 || codec_->width <= 0 || codec_->height <= 0) {
        Close();
        error = u"The video stream cannot be decoded.";
        return false;
    }
    width_ = codec_->width;
    height_ = codec_->height;
    timeBase_ = av_q2d(stream->time_base) * 1000.0;
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    frameMs_ = rate.num > 0 && rate.den > 0 ? 1000.0 * rate.den / rate.num : 40.0;
    if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE) {
        durationMs_ = static_cast<double>(stream->duration) * timeBase_;
    } else if (stream->nb_frames > 0) {
        durationMs_ = static_cast<double>(stream->nb_frames) * frameMs_;
    } else if (format_->duration > 0) {
        durationMs_ = static_cast<double>(format_->duration) / 1000.0;
    }
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!frame_ || !packet_) {
        Close();
        error = u"Out of memory.";
        return false;
    }
    ReadChapters();
    return true;
}

void FrameFileReader::ReadChapters()
{
    chapters_.clear();
    for (unsigned i = 0; i < format_->nb_chapters && format_->chapters; ++i) {
        const AVChapter* chapter = format_->chapters[i];
        if (!chapter || chapter->time_base.num <= 0 || chapter->time_base.den <= 0 || chapter->start < 0) {
            continue;
        }
        const double unit = av_q2d(chapter->time_base) * 1000.0;
        Chapter made;
        made.startMs = static_cast<double>(chapter->start) * unit;
        if (chapter->end > chapter->start) {
            made.durationMs = static_cast<double>(chapter->end - chapter->start) * unit;
        }
        if (const AVDictionaryEntry* title = av_dict_get(chapter->metadata, "title", nullptr, 0)) {
            made.title = Platform::Utf8ToUtf16(title->value);
        }
        if (std::isfinite(made.startMs) && std::isfinite(made.durationMs)) {
            chapters_.push_back(std::move(made));
        }
    }
}

bool FrameFileReader::Decode()
{
    while (true) {
        const int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0) {
            return true;
        }
        if (received != AVERROR(EAGAIN) || drained_) {
            return false;
        }
        const int read = av_read_frame(format_, packet_);
        if (read < 0) {
            drained_ = true;
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (packet_->stream_index == stream_) {
            avcodec_send_packet(codec_, packet_);
        }
        av_packet_unref(packet_);
    }
}

bool FrameFileReader::Next(std::vector<unsigned char>& pixels, double& timeMs, double& durationMs)
{
    if (!format_) {
        return false;
    }
    while (Decode()) {
        const int64_t pts = frame_->best_effort_timestamp;
        const double start = pts == AV_NOPTS_VALUE ? currentMs_ : static_cast<double>(pts) * timeBase_;
        if (skipBeforeMs_ >= 0 && start + frameMs_ <= skipBeforeMs_ + 1e-6) {
            av_frame_unref(frame_);
            continue;
        }
        skipBeforeMs_ = -1;
        if (frame_->width != width_ || frame_->height != height_) {
            av_frame_unref(frame_);
            return false;
        }
        sws_ = sws_getCachedContext(sws_, width_, height_, static_cast<AVPixelFormat>(frame_->format), width_,
                                    height_, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        if (!sws_) {
            av_frame_unref(frame_);
            return false;
        }
        pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4u);
        uint8_t* target[1] = {pixels.data()};
        const int strides[1] = {width_ * 4};
        sws_scale(sws_, frame_->data, frame_->linesize, 0, height_, target, strides);
        av_frame_unref(frame_);
        timeMs = start;
        durationMs = frameMs_;
        currentMs_ = start + frameMs_;
        return true;
    }
    return false;
}

bool FrameFileReader::Seek(double timeMs)
{
    if (!format_ || !std::isfinite(timeMs)) {
        return false;
    }
    const double target = std::max(0.0, std::min(timeMs, durationMs_));
    const int64_t position = timeBase_ > 0 ? static_cast<int64_t>(target / timeBase_) : 0;
    if (av_seek_frame(format_, stream_, position, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format_, stream_, 0, AVSEEK_FLAG_BACKWARD) < 0) {
        return false;
    }
    avcodec_flush_buffers(codec_);
    drained_ = false;
    skipBeforeMs_ = target;
    currentMs_ = target;
    return true;
}
