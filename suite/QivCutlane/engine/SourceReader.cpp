#include "suite/QivCutlane/engine/SourceReader.h"

#include "platform/win/WinString.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Qiv {

namespace {

int Interrupt(void* flag)
{
    return flag && static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

std::u16string AvText(int status)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(status, text, sizeof(text));
    return Platform::Utf8ToUtf16(text);
}

// The index-th stream of a type (-1: none).
int NthStream(AVFormatContext* format, AVMediaType type, int index)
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
int StreamOf(AVFormatContext* format, AVMediaType type, int stream)
{
    return stream < static_cast<int>(format->nb_streams) &&
                   format->streams[stream]->codecpar->codec_type == type
               ? stream
               : -1;
}

AVCodecContext* OpenDecoder(AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        return nullptr;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context || avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
        (context->thread_count = 0, avcodec_open2(context, codec, nullptr)) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    context->pkt_timebase = stream->time_base;
    return context;
}

constexpr size_t kMaxPicturesAhead = 100;
constexpr double kMaxSoundAheadMs = 10000;
constexpr double kSoundPreRollMs = 1000;

} // namespace

SourceReader::SourceReader() = default;

double SourceReader::SoundAhead() const
{
    if (settings_.sampleRate <= 0 || settings_.channels <= 0) {
        return 0;
    }
    return (sound_.size() - soundRead_) / static_cast<double>(settings_.channels) * 1000.0 /
           settings_.sampleRate;
}

SourceReader::~SourceReader()
{
    for (Picture& p : pictures_) {
        av_frame_free(&p.frame);
    }
    av_frame_free(&current_);
    av_frame_free(&decoded_);
    sws_freeContext(sws_);
    swr_free(&swr_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    avformat_close_input(&format_);
}

bool SourceReader::IsReadableFile(const std::u16string& path, std::u16string& error)
{
    std::error_code status;
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), status)) {
        error = u"The file \"" + path + u"\" does not exist or is not a regular file.";
        return false;
    }
    return true;
}

bool SourceReader::Open(const Settings& settings, const std::atomic<bool>* abort, std::u16string& error)
{
    settings_ = settings;
    abort_ = abort;
    if (!IsReadableFile(settings.filePath, error)) {
        return false;
    }
    format_ = avformat_alloc_context();
    if (!format_) {
        error = u"Out of memory.";
        return false;
    }
    format_->interrupt_callback.callback = Interrupt;
    format_->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(abort);
    std::string url = "file:" + Platform::Utf16ToUtf8(settings.filePath);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int opened = avformat_open_input(&format_, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        error = u"Couldn't open the file \"" + settings.filePath + u"\": " + AvText(opened);
        return false;
    }
    opened = avformat_find_stream_info(format_, nullptr);
    if (opened < 0) {
        error = u"Couldn't read the file \"" + settings.filePath + u"\": " + AvText(opened);
        return false;
    }
    originMs_ = format_->start_time != AV_NOPTS_VALUE ? format_->start_time / 1000.0 : 0.0;

    if (settings.width > 0 && settings.videoTrack >= 0) {
        videoStream_ = settings.videoStream >= 0
                           ? StreamOf(format_, AVMEDIA_TYPE_VIDEO, settings.videoStream)
                           : NthStream(format_, AVMEDIA_TYPE_VIDEO, settings.videoTrack);
        if (videoStream_ >= 0 && !(video_ = OpenDecoder(format_->streams[videoStream_]))) {
            error = u"The picture of \"" + settings.filePath + u"\" cannot be decoded.";
            return false;
        }
    }
    if (settings.sampleRate > 0 && settings.audioTrack >= 0) {
        audioStream_ = settings.audioStream >= 0
                           ? StreamOf(format_, AVMEDIA_TYPE_AUDIO, settings.audioStream)
                           : NthStream(format_, AVMEDIA_TYPE_AUDIO, settings.audioTrack);
        if (audioStream_ >= 0 && !(audio_ = OpenDecoder(format_->streams[audioStream_]))) {
            error = u"The sound of \"" + settings.filePath + u"\" cannot be decoded.";
            return false;
        }
    }
    if (!video_ && !audio_ && (settings.width > 0 || settings.sampleRate > 0) &&
        !settings.allowMissingTracks) {
        error = u"The file \"" + settings.filePath + u"\" has neither a picture nor sound to use.";
        return false;
    }
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        if (static_cast<int>(i) != videoStream_ && static_cast<int>(i) != audioStream_) {
            format_->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    // Reading from a later time seeks to the key frame before it; sound packets may lie a little
    // ahead of the pictures of their time in the file, so a seek for sound starts earlier.
    double seekMs = settings.startMs;
    if (settings.fromMs > 0) {
        const double fromMediaMs = settings.startMs + settings.fromMs * settings.speed;
        seekMs = std::max(seekMs, fromMediaMs - (audio_ ? kSoundPreRollMs : 0.0));
    }
    if (seekMs > 0) {
        int64_t target = static_cast<int64_t>((seekMs + originMs_) * 1000.0);
        avformat_seek_file(format_, -1, INT64_MIN, target, target, 0);
    }
    decoded_ = av_frame_alloc();
    return decoded_ != nullptr;
}

bool SourceReader::ReadMore()
{
    if (eof_) {
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    int status = packet ? av_read_frame(format_, packet) : AVERROR(ENOMEM);
    if (status < 0) {
        // End of the file, a read error or a stop: flush what the decoders still hold.
        if (video_) {
            avcodec_send_packet(video_, nullptr);
            TakeVideoFrames();
        }
        if (audio_) {
            avcodec_send_packet(audio_, nullptr);
            TakeAudioFrames();
        }
        eof_ = true;
        av_packet_free(&packet);
        return false;
    }
    if (packet->stream_index == videoStream_ && video_) {
        // A packet the decoder refuses is passed over; the frames it holds still come out.
        avcodec_send_packet(video_, packet);
        TakeVideoFrames();
    } else if (packet->stream_index == audioStream_ && audio_) {
        avcodec_send_packet(audio_, packet);
        TakeAudioFrames();
    }
    av_packet_free(&packet);
    return true;
}

void SourceReader::TakeVideoFrames()
{
    AVStream* stream = format_->streams[videoStream_];
    while (avcodec_receive_frame(video_, decoded_) >= 0) {
        int64_t pts = decoded_->best_effort_timestamp;
        double mediaMs = pts == AV_NOPTS_VALUE ? 0 : pts * av_q2d(stream->time_base) * 1000.0 - originMs_;
        double localMs = (mediaMs - settings_.startMs) / settings_.speed;
        if (decoded_->width == settings_.width && decoded_->height == settings_.height &&
            decoded_->format == AV_PIX_FMT_YUV420P) {
            // Already in the output's shape: keep the decoder's picture by reference.
            if (AVFrame* same = av_frame_clone(decoded_)) {
                pictures_.push_back({localMs, same});
            }
            av_frame_unref(decoded_);
            continue;
        }
        sws_ = sws_getCachedContext(
            sws_, decoded_->width, decoded_->height, static_cast<AVPixelFormat>(decoded_->format),
            settings_.width, settings_.height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
        AVFrame* picture = av_frame_alloc();
        if (sws_ && picture) {
            picture->format = AV_PIX_FMT_YUV420P;
            picture->width = settings_.width;
            picture->height = settings_.height;
            if (av_frame_get_buffer(picture, 0) >= 0) {
                sws_scale(sws_, decoded_->data, decoded_->linesize, 0, decoded_->height, picture->data,
                          picture->linesize);
                pictures_.push_back({localMs, picture});
                picture = nullptr;
            }
        }
        av_frame_free(&picture);
        av_frame_unref(decoded_);
    }
}

void SourceReader::TakeAudioFrames()
{
    while (avcodec_receive_frame(audio_, decoded_) >= 0) {
        AddSound(decoded_);
        av_frame_unref(decoded_);
    }
}

void SourceReader::AddSound(const AVFrame* frame)
{
    AVStream* stream = format_->streams[audioStream_];
    if (!swr_) {
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, settings_.channels);
        // Playing faster takes fewer output samples per second of the file.
        int outRate = std::max(1, static_cast<int>(std::lround(settings_.sampleRate / settings_.speed)));
        if (swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_FLT, outRate,
                                const_cast<AVChannelLayout*>(&frame->ch_layout),
                                static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0,
                                nullptr) < 0 ||
            swr_init(swr_) < 0) {
            swr_free(&swr_);
            av_channel_layout_uninit(&outLayout);
            return;
        }
        av_channel_layout_uninit(&outLayout);
    }
    int channels = settings_.channels;
    int room = swr_get_out_samples(swr_, frame->nb_samples);
    if (room <= 0) {
        return;
    }
    std::vector<float> converted(static_cast<size_t>(room) * channels);
    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(converted.data())};
    int got = swr_convert(swr_, outPlanes, room, const_cast<const uint8_t**>(frame->extended_data),
                          frame->nb_samples);
    if (got <= 0) {
        return;
    }
    converted.resize(static_cast<size_t>(got) * channels);
    if (!soundStarted_) {
        // Line the first decoded sound up with the start time: cut what lies before it (the
        // seek lands on an earlier packet) or pad with silence up to a later first packet.
        soundStarted_ = true;
        int64_t pts = frame->best_effort_timestamp;
        double mediaMs =
            pts == AV_NOPTS_VALUE ? settings_.startMs : pts * av_q2d(stream->time_base) * 1000.0 - originMs_;
        double localMs = (mediaMs - settings_.startMs) / settings_.speed;
        long long offset = std::llround(localMs * settings_.sampleRate / 1000.0) - settings_.skipSamples;
        if (offset < 0) {
            size_t drop = std::min(converted.size(), static_cast<size_t>(-offset) * channels);
            converted.erase(converted.begin(), converted.begin() + static_cast<std::ptrdiff_t>(drop));
            if (converted.empty()) {
                soundStarted_ = false; // this frame lay wholly before the start; align the next
                return;
            }
        } else if (offset > 0) {
            sound_.insert(sound_.end(), static_cast<size_t>(std::min<long long>(offset, 1 << 24)) * channels,
                          0.0f);
        }
    }
    sound_.insert(sound_.end(), converted.begin(), converted.end());
}

const AVFrame* SourceReader::PictureAt(double localMs)
{
    if (!video_) {
        return nullptr;
    }
    const double target = localMs + 0.01;
    for (;;) {
        while (!pictures_.empty() && pictures_.front().localMs <= target) {
            av_frame_free(&current_);
            current_ = pictures_.front().frame;
            pictures_.pop_front();
        }
        // Past the end of the picture track the file may still hold sound: keep a bounded
        // amount of it read ahead and show the last picture.
        if (!pictures_.empty() || eof_ || SoundAhead() > kMaxSoundAheadMs) {
            break;
        }
        ReadMore();
    }
    // Before the first frame of the stretch (a frame time stamped a little late), show that one.
    if (!current_ && !pictures_.empty()) {
        current_ = pictures_.front().frame;
        pictures_.pop_front();
    }
    return current_;
}

void SourceReader::ReadSound(int count, std::vector<float>& out)
{
    const size_t wanted = static_cast<size_t>(count) * settings_.channels;
    // A sound track that ends before the picture does is padded with silence rather than
    // reading the rest of the pictures ahead.
    while (audio_ && sound_.size() - soundRead_ < wanted && !eof_ && pictures_.size() < kMaxPicturesAhead) {
        ReadMore();
    }
    size_t available = std::min(wanted, sound_.size() - soundRead_);
    out.insert(out.end(), sound_.begin() + static_cast<std::ptrdiff_t>(soundRead_),
               sound_.begin() + static_cast<std::ptrdiff_t>(soundRead_ + available));
    out.insert(out.end(), wanted - available, 0.0f);
    soundRead_ += available;
    if (soundRead_ > (1u << 16)) {
        sound_.erase(sound_.begin(), sound_.begin() + static_cast<std::ptrdiff_t>(soundRead_));
        soundRead_ = 0;
    }
}

} // namespace Qiv
