#include "suite/QivClipIO3/AudioFileReader.h"

#include "platform/win/WinString.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

AudioFileReader::~AudioFileReader()
{
    Close();
}

void AudioFileReader::Close()
{
    swr_free(&swr_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
    stream_ = -1;
    rate_ = channels_ = 0;
    mask_ = 0;
    durationMs_ = timeBase_ = 0;
    startTs_ = 0;
    position_ = skip_ = 0;
    aligning_ = false;
    seekFrame_ = 0;
    pendingStamped_ = false;
    pendingFrame_ = 0;
    drained_ = false;
    failed_ = false;
    pending_.clear();
    pendingAt_ = 0;
}

bool AudioFileReader::Open(const std::u16string& path, std::u16string& error)
{
    Close();
    const std::string name = Platform::Utf16ToUtf8(path);
    struct stat info
    {
    };
    if (stat(name.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = u"The sound file does not exist or is no regular file.";
        return false;
    }
    // Only the local file is read, whatever the name looks like.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&format_, ("file:" + name).c_str(), nullptr, &options);
    av_dict_free(&options);
    const AVCodec* decoder = nullptr;
    if (opened < 0 || avformat_find_stream_info(format_, nullptr) < 0 ||
        (stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0)) < 0 || !decoder) {
        Close();
        error = u"The file has no sound that can be decoded.";
        return false;
    }
    AVStream* stream = format_->streams[stream_];
    codec_ = avcodec_alloc_context3(decoder);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (codec_) {
        // The decoder moves the frames' times on past the samples it drops in the stream's time base.
        codec_->pkt_timebase = stream->time_base;
    }
    if (!codec_ || !frame_ || !packet_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0 ||
        avcodec_open2(codec_, decoder, nullptr) < 0 || codec_->sample_rate <= 0 ||
        codec_->ch_layout.nb_channels <= 0 ||
        swr_alloc_set_opts2(&swr_, &codec_->ch_layout, AV_SAMPLE_FMT_S16, codec_->sample_rate,
                            &codec_->ch_layout, codec_->sample_fmt, codec_->sample_rate, 0, nullptr) < 0 ||
        swr_init(swr_) < 0) {
        Close();
        error = u"The sound of the file cannot be decoded.";
        return false;
    }
    rate_ = codec_->sample_rate;
    channels_ = codec_->ch_layout.nb_channels;
    if (codec_->ch_layout.order == AV_CHANNEL_ORDER_NATIVE) {
        mask_ = static_cast<uint32_t>(codec_->ch_layout.u.mask);
    }
    timeBase_ = av_q2d(stream->time_base) * 1000.0;
    startTs_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (stream->duration > 0 && stream->duration != AV_NOPTS_VALUE) {
        durationMs_ = static_cast<double>(stream->duration) * timeBase_;
    } else if (format_->duration > 0) {
        durationMs_ = static_cast<double>(format_->duration) / 1000.0;
    }
    return true;
}

bool AudioFileReader::Decode()
{
    while (!drained_) {
        const int received = avcodec_receive_frame(codec_, frame_);
        if (received == 0) {
            // The frame's own time, which the decoder moves on past the samples it drops.
            const int64_t stamp = frame_->pts != AV_NOPTS_VALUE ? frame_->pts : frame_->best_effort_timestamp;
            pendingStamped_ = stamp != AV_NOPTS_VALUE;
            pendingFrame_ =
                pendingStamped_ ? std::llround(double(stamp - startTs_) * timeBase_ * rate_ / 1000.0) : 0;
            const int frames = frame_->nb_samples;
            pending_.resize(size_t(frames) * size_t(channels_));
            uint8_t* out[1] = {reinterpret_cast<uint8_t*>(pending_.data())};
            const int converted =
                swr_convert(swr_, out, frames, const_cast<const uint8_t**>(frame_->extended_data), frames);
            av_frame_unref(frame_);
            if (converted < 0) {
                failed_ = true;
                return false;
            }
            pending_.resize(size_t(converted) * size_t(channels_));
            pendingAt_ = 0;
            if (converted > 0) {
                return true;
            }
            continue;
        }
        if (received == AVERROR_EOF) {
            drained_ = true;
            break;
        }
        if (received != AVERROR(EAGAIN)) {
            failed_ = true;
            return false;
        }
        const int read = av_read_frame(format_, packet_);
        if (read == AVERROR_EOF) {
            avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (read < 0) {
            // The file cannot be read on: an error, not its end.
            failed_ = true;
            return false;
        }
        if (packet_->stream_index == stream_) {
            avcodec_send_packet(codec_, packet_);
        }
        av_packet_unref(packet_);
    }
    return false;
}

size_t AudioFileReader::Read(double durationMs, std::vector<int16_t>& samples)
{
    samples.clear();
    if (!IsOpen() || durationMs <= 0) {
        return 0;
    }
    const size_t wanted = static_cast<size_t>(std::llround(durationMs * rate_ / 1000.0));
    size_t frames = 0;
    while (frames < wanted) {
        if (pendingAt_ >= pending_.size() && !Decode()) {
            break;
        }
        if (aligning_) {
            // The first frame after a seek: the frames from its place up to the time sought are
            // dropped. Without a timestamp it is taken as the stream's first frame.
            aligning_ = false;
            skip_ = std::max<int64_t>(0, seekFrame_ - (pendingStamped_ ? pendingFrame_ : 0));
        }
        size_t available = (pending_.size() - pendingAt_) / size_t(channels_);
        // The samples before the time of a seek are dropped.
        if (skip_ > 0) {
            const size_t dropped = std::min<size_t>(available, size_t(skip_));
            pendingAt_ += dropped * size_t(channels_);
            skip_ -= int64_t(dropped);
            continue;
        }
        const size_t taken = std::min(available, wanted - frames);
        samples.insert(samples.end(), pending_.begin() + std::ptrdiff_t(pendingAt_),
                       pending_.begin() + std::ptrdiff_t(pendingAt_ + taken * size_t(channels_)));
        pendingAt_ += taken * size_t(channels_);
        frames += taken;
    }
    position_ += int64_t(frames);
    return frames;
}

bool AudioFileReader::Seek(double timeMs)
{
    if (!IsOpen() || !std::isfinite(timeMs)) {
        return false;
    }
    double target = std::max(timeMs, 0.0);
    if (durationMs_ > 0) {
        target = std::min(target, durationMs_);
    }
    // Rewinds to the stream's first packet, which may lie before the start time (an encoder delay),
    // and decodes from there, dropping the samples up to the time (counted from the start time by
    // the first frame's timestamp): the next block starts exactly there, decoded as in a straight
    // read. Asking for the first packet from an hour before the start finds the very first one.
    const int64_t before = startTs_ - (timeBase_ > 0 ? std::llround(3600.0 * 1000.0 / timeBase_) : 0);
    if (avformat_seek_file(format_, stream_, before, before, startTs_, 0) < 0) {
        return false;
    }
    avcodec_flush_buffers(codec_);
    drained_ = false;
    failed_ = false;
    pending_.clear();
    pendingAt_ = 0;
    const int64_t frame = std::llround(target * rate_ / 1000.0);
    aligning_ = true;
    seekFrame_ = frame;
    skip_ = 0;
    position_ = frame;
    return true;
}
