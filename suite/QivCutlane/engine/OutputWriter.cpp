#include "suite/QivCutlane/engine/OutputWriter.h"
#include "suite/QivCutlane/engine/AvStreams.h"

#include "suite/QivClipIO3/PlayerFiles.h"

#include "platform/win/WinString.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace Qiv {

namespace {

std::u16string Name(const std::string& s)
{
    return Platform::Utf8ToUtf16(s);
}

// Opens the encoder with the options; an option it does not know is an error, so a setting a
// file type needs is never dropped unseen.
int OpenCoder(AVCodecContext* context, const AVCodec* codec,
              const std::vector<std::pair<std::string, std::string>>& options)
{
    AVDictionary* dictionary = nullptr;
    for (const auto& [name, value] : options) {
        av_dict_set(&dictionary, name.c_str(), value.c_str(), 0);
    }
    int status = avcodec_open2(context, codec, &dictionary);
    if (status >= 0 && av_dict_count(dictionary) > 0) {
        status = AVERROR_OPTION_NOT_FOUND;
    }
    av_dict_free(&dictionary);
    return status;
}

} // namespace

OutputWriter::OutputWriter() = default;

OutputWriter::~OutputWriter()
{
    Close();
}

int OutputWriter::SampleRate() const
{
    return audio_ ? audio_->sample_rate : settings_.sampleRate;
}

void OutputWriter::Close()
{
    av_audio_fifo_free(fifo_);
    fifo_ = nullptr;
    swr_free(&swr_);
    sws_freeContext(sws_);
    sws_ = nullptr;
    av_frame_free(&converted_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    if (format_) {
        if (format_->pb) {
            avio_closep(&format_->pb);
        }
        avformat_free_context(format_);
        format_ = nullptr;
    }
}

void OutputWriter::Abandon()
{
    player_.reset();
    Close();
}

bool OutputWriter::Open(const std::string& path, const Settings& settings, std::u16string& error)
{
    settings_ = settings;
    const bool mtv = settings.container == "mtv", dpg = settings.container == "dpg";
    // The player files' streams are laid out by their own writer: the context only holds them.
    int status = avformat_alloc_output_context2(
        &format_, nullptr, mtv || dpg ? "mpeg" : settings.container.c_str(), path.c_str());
    if (status < 0 || !format_) {
        error = u"The output container \"" + Name(settings.container) + u"\" is not available.";
        return false;
    }
    if (settings.maxDelay >= 0) {
        format_->max_delay = settings.maxDelay;
    }
    if (!settings.videoCodec.empty()) {
        const AVCodec* codec = avcodec_find_encoder_by_name(settings.videoCodec.c_str());
        if (!codec) {
            error = u"The video encoder \"" + Name(settings.videoCodec) + u"\" is not available.";
            return false;
        }
        video_ = avcodec_alloc_context3(codec);
        videoStream_ = avformat_new_stream(format_, nullptr);
        if (!video_ || !videoStream_) {
            error = u"Out of memory.";
            return false;
        }
        video_->width = settings.width;
        video_->height = settings.height;
        video_->time_base = AVRational{settings.fpsDen, settings.fpsNum};
        video_->framerate = AVRational{settings.fpsNum, settings.fpsDen};
        video_->sample_aspect_ratio = AVRational{1, 1};
        video_->pix_fmt = AV_PIX_FMT_YUV420P;
        if (codec->pix_fmts) {
            bool has420 = false;
            for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
                has420 = has420 || *f == AV_PIX_FMT_YUV420P;
            }
            if (!has420) {
                video_->pix_fmt = codec->pix_fmts[0];
            }
        }
        if (!settings.videoPixelFormat.empty()) {
            video_->pix_fmt = av_get_pix_fmt(settings.videoPixelFormat.c_str());
        }
        if (settings.videoBitrate > 0) {
            video_->bit_rate = settings.videoBitrate;
        } else if (codec->id == AV_CODEC_ID_MPEG4 || codec->id == AV_CODEC_ID_MPEG2VIDEO ||
                   codec->id == AV_CODEC_ID_FLV1 || codec->id == AV_CODEC_ID_WMV2) {
            video_->bit_rate = std::max<long long>(400000, 4LL * settings.width * settings.height);
        }
        if (codec->id == AV_CODEC_ID_H264) {
            av_opt_set(video_->priv_data, "preset", "veryfast", 0);
        }
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) {
            video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        status = OpenCoder(video_, codec, settings.videoOptions);
        if (status < 0) {
            error = u"The video encoder \"" + Name(settings.videoCodec) + u"\" refused the settings: " +
                    AvText(status);
            return false;
        }
        avcodec_parameters_from_context(videoStream_->codecpar, video_);
        videoStream_->time_base = video_->time_base;
        videoStream_->avg_frame_rate = video_->framerate;
        if (video_->pix_fmt != AV_PIX_FMT_YUV420P) {
            converted_ = av_frame_alloc();
            converted_->format = video_->pix_fmt;
            converted_->width = settings.width;
            converted_->height = settings.height;
            sws_ = sws_getContext(settings.width, settings.height, AV_PIX_FMT_YUV420P, settings.width,
                                  settings.height, video_->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
            if (av_frame_get_buffer(converted_, 0) < 0 || !sws_) {
                error = u"The picture cannot be converted for the video encoder.";
                return false;
            }
        }
    }
    if (!settings.audioCodec.empty()) {
        const AVCodec* codec = avcodec_find_encoder_by_name(settings.audioCodec.c_str());
        if (!codec) {
            error = u"The audio encoder \"" + Name(settings.audioCodec) + u"\" is not available.";
            return false;
        }
        audio_ = avcodec_alloc_context3(codec);
        audioStream_ = avformat_new_stream(format_, nullptr);
        if (!audio_ || !audioStream_) {
            error = u"Out of memory.";
            return false;
        }
        int rate = settings.sampleRate;
        if (codec->supported_samplerates) {
            int best = codec->supported_samplerates[0];
            for (const int* r = codec->supported_samplerates; *r; ++r) {
                if (*r == rate) {
                    best = rate;
                }
            }
            rate = best;
        }
        audio_->sample_rate = rate;
        audio_->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
        av_channel_layout_default(&audio_->ch_layout, settings.channels);
        audio_->bit_rate = settings.audioBitrate > 0 ? settings.audioBitrate : 128000;
        audio_->time_base = AVRational{1, rate};
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) {
            audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        status = OpenCoder(audio_, codec, settings.audioOptions);
        if (status < 0) {
            error = u"The audio encoder \"" + Name(settings.audioCodec) + u"\" refused the settings: " +
                    AvText(status);
            return false;
        }
        avcodec_parameters_from_context(audioStream_->codecpar, audio_);
        audioStream_->time_base = audio_->time_base;
        if (swr_alloc_set_opts2(&swr_, &audio_->ch_layout, audio_->sample_fmt, rate, &audio_->ch_layout,
                                AV_SAMPLE_FMT_FLT, rate, 0, nullptr) < 0 ||
            swr_init(swr_) < 0) {
            error = u"The sound cannot be converted for the audio encoder.";
            return false;
        }
        fifo_ = av_audio_fifo_alloc(audio_->sample_fmt, settings.channels, 4096);
        if (!fifo_) {
            error = u"Out of memory.";
            return false;
        }
    }
    if (mtv || dpg) {
        if (!video_ || !audio_) {
            error = u"An MTV or DPG file holds pictures and sound.";
            return false;
        }
        if (mtv) {
            player_ = std::make_unique<ClipIO::MtvWriter>(
                path, settings.width, settings.height,
                ClipIO::MtvRateNear(double(settings.fpsNum) / settings.fpsDen, int(audio_->bit_rate / 1000)),
                int(audio_->bit_rate / 1000));
        } else {
            player_ = std::make_unique<ClipIO::DpgWriter>(path, double(settings.fpsNum) / settings.fpsDen,
                                                          audio_->sample_rate);
        }
        if (!player_->Failure().empty()) {
            error = Platform::Utf8ToUtf16(player_->Failure());
            player_.reset();
            return false;
        }
        headerWritten_ = true;
        return true;
    }
    if (!(format_->oformat->flags & AVFMT_NOFILE)) {
        // The path is a plain file: no name may make FFmpeg open a pipe or a network address.
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        const std::string url = "file:" + path;
        status = avio_open2(&format_->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, &options);
        av_dict_free(&options);
        if (status < 0) {
            error = u"The output file cannot be created: " + AvText(status);
            return false;
        }
    }
    AVDictionary* muxerOptions = nullptr;
    for (const auto& [name, value] : settings.containerOptions) {
        av_dict_set(&muxerOptions, name.c_str(), value.c_str(), 0);
    }
    status = avformat_write_header(format_, &muxerOptions);
    av_dict_free(&muxerOptions);
    if (status < 0) {
        error = u"The output file's header cannot be written: " + AvText(status);
        return false;
    }
    headerWritten_ = true;
    return true;
}

bool OutputWriter::Drain(AVCodecContext* codec, AVStream* stream, std::u16string& error)
{
    AVPacket* packet = av_packet_alloc();
    if (!packet) {
        error = u"Out of memory.";
        return false;
    }
    int status = 0;
    while ((status = avcodec_receive_packet(codec, packet)) >= 0) {
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (player_) {
            if (stream == videoStream_) {
                player_->WritePicture(packet);
            } else {
                player_->WriteSound(packet);
            }
            av_packet_unref(packet);
            continue;
        }
        status = av_interleaved_write_frame(format_, packet);
        if (status < 0) {
            av_packet_free(&packet);
            error = u"Writing the output file failed: " + AvText(status);
            return false;
        }
    }
    av_packet_free(&packet);
    if (status != AVERROR(EAGAIN) && status != AVERROR_EOF) {
        error = u"Encoding failed: " + AvText(status);
        return false;
    }
    return true;
}

bool OutputWriter::WritePicture(const AVFrame* yuv, long long index, std::u16string& error)
{
    if (!video_) {
        return true;
    }
    AVFrame* frame = av_frame_alloc();
    if (!frame) {
        error = u"Out of memory.";
        return false;
    }
    if (sws_) {
        if (av_frame_make_writable(converted_) < 0) {
            av_frame_free(&frame);
            error = u"Out of memory.";
            return false;
        }
        sws_scale(sws_, yuv->data, yuv->linesize, 0, settings_.height, converted_->data,
                  converted_->linesize);
        av_frame_ref(frame, converted_);
    } else {
        av_frame_ref(frame, yuv);
    }
    frame->pts = index;
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    int status = avcodec_send_frame(video_, frame);
    av_frame_free(&frame);
    if (status < 0) {
        error = u"Encoding the picture failed: " + AvText(status);
        return false;
    }
    return Drain(video_, videoStream_, error);
}

bool OutputWriter::EncodeSoundFrames(bool flush, std::u16string& error)
{
    const int frameSize = audio_->frame_size > 0 ? audio_->frame_size : 1024;
    while (av_audio_fifo_size(fifo_) >= frameSize || (flush && av_audio_fifo_size(fifo_) > 0)) {
        int count = std::min(frameSize, av_audio_fifo_size(fifo_));
        AVFrame* frame = av_frame_alloc();
        if (!frame) {
            error = u"Out of memory.";
            return false;
        }
        frame->nb_samples = count;
        frame->format = audio_->sample_fmt;
        frame->sample_rate = audio_->sample_rate;
        av_channel_layout_copy(&frame->ch_layout, &audio_->ch_layout);
        if (av_frame_get_buffer(frame, 0) < 0) {
            av_frame_free(&frame);
            error = u"Out of memory.";
            return false;
        }
        av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame->data), count);
        frame->pts = soundPts_;
        soundPts_ += count;
        int status = avcodec_send_frame(audio_, frame);
        av_frame_free(&frame);
        if (status < 0) {
            error = u"Encoding the sound failed: " + AvText(status);
            return false;
        }
        if (!Drain(audio_, audioStream_, error)) {
            return false;
        }
    }
    return true;
}

bool OutputWriter::WriteSound(const std::vector<float>& samples, std::u16string& error)
{
    if (!audio_ || samples.empty()) {
        return true;
    }
    int count = static_cast<int>(samples.size() / settings_.channels);
    uint8_t** planes = nullptr;
    if (av_samples_alloc_array_and_samples(&planes, nullptr, settings_.channels, count, audio_->sample_fmt,
                                           0) < 0) {
        error = u"Out of memory.";
        return false;
    }
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples.data())};
    int got = swr_convert(swr_, planes, count, in, count);
    if (got > 0) {
        av_audio_fifo_write(fifo_, reinterpret_cast<void**>(planes), got);
    }
    av_freep(&planes[0]);
    av_freep(&planes);
    return EncodeSoundFrames(false, error);
}

bool OutputWriter::Finish(std::u16string& error)
{
    if (video_) {
        avcodec_send_frame(video_, nullptr);
        if (!Drain(video_, videoStream_, error)) {
            return false;
        }
    }
    if (audio_) {
        if (!EncodeSoundFrames(true, error)) {
            return false;
        }
        avcodec_send_frame(audio_, nullptr);
        if (!Drain(audio_, audioStream_, error)) {
            return false;
        }
    }
    if (player_) {
        std::string why;
        const bool ended = player_->End(why);
        player_.reset();
        Close();
        if (!ended) {
            error = u"Finishing the output file failed: " + Platform::Utf8ToUtf16(why);
        }
        return ended;
    }
    int status = av_write_trailer(format_);
    if (status < 0) {
        error = u"Finishing the output file failed: " + AvText(status);
        return false;
    }
    if (format_->pb) {
        status = avio_closep(&format_->pb);
        if (status < 0) {
            error = u"Closing the output file failed: " + AvText(status);
            return false;
        }
    }
    Close();
    return true;
}

} // namespace Qiv
