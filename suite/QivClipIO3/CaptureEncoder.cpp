// Encoding while capturing.

#include "suite/QivClipIO3/CaptureEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>

namespace ClipIO {

// Owns the FFmpeg objects of one encoding run except output, which belongs to the caller and is
// never freed here. Pointers start null and are filled step by step in Open, so the destructor can
// also clear up after an Open that stopped halfway.
struct CaptureEncoder::State
{
    AVFormatContext* output = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    SwsContext* scaler = nullptr;
    // The picture in the coder's own size and pixel format, reused by EncodePicture as the target
    // of the scaler.
    AVFrame* picture = nullptr;
    SwrContext* resampler = nullptr;
    // Holds converted samples until there are enough for one coder frame, since captured blocks
    // and coder frames differ in length.
    AVAudioFifo* fifo = nullptr;
    AVFrame* sound = nullptr;
    int channels = 0;
    // Counts samples at the coder's rate, which is the unit of the audio time base. Sound is timed
    // by this count alone, so a gap in the captured sound is not seen here.
    int64_t soundPts = 0;
    // Starts at -1 so that a first picture at tick 0 counts as later than the last one.
    int64_t lastVideoPts = -1;
    bool deinterlace = false;
    AVFilterGraph* filters = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    AVFrame* filtered = nullptr;
    // Remembers a failed attempt, so that the graph is not built again for each following picture.
    bool filtersFailed = false;

    ~State()
    {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        sws_freeContext(scaler);
        av_frame_free(&picture);
        swr_free(&resampler);
        if (fifo) {
            av_audio_fifo_free(fifo);
        }
        av_frame_free(&sound);
        // Frees source and sink too, as they belong to the graph.
        avfilter_graph_free(&filters);
        av_frame_free(&filtered);
    }

    // The deinterlacer for pictures of this kind; false when it cannot be made (the pictures
    // then go to the coder as they are).
    bool MakeFilters(const AVFrame* picture)
    {
        filters = avfilter_graph_alloc();
        char args[256];
        // The graph is made once, for the size and pixel format of the first picture. Its input
        // counts in microseconds because EncodeVideo stamps the pictures it feeds in that unit.
        // For a 720x576 picture the text begins video_size=720x576.
        std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/%d:pixel_aspect=1/1",
                      picture->width, picture->height, picture->format, AV_TIME_BASE);
        const AVFilter* yadif = avfilter_get_by_name("yadif");
        AVFilterContext* deint = nullptr;
        // The chain is source, yadif, sink. send_frame gives one picture out for each one in, and
        // deint=all treats pictures even when they are not marked as interlaced.
        if (!filters || !yadif ||
            avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args, nullptr,
                                         filters) < 0 ||
            avfilter_graph_create_filter(&deint, yadif, "yadif", "mode=send_frame:deint=all", nullptr,
                                         filters) < 0 ||
            avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                         filters) < 0 ||
            avfilter_link(source, 0, deint, 0) < 0 || avfilter_link(deint, 0, sink, 0) < 0 ||
            avfilter_graph_config(filters, nullptr) < 0) {
            // Freeing also sets filters to null, and that is what Flush tests before it uses
            // source.
            avfilter_graph_free(&filters);
            filtersFailed = true;
            return false;
        }
        filtered = av_frame_alloc();
        return true;
    }

    // Collects the packets the coder has ready and stops at the first negative result, which
    // covers both "needs more input" and "finished". Each packet is passed to the sink and not
    // freed here, so the sink takes over its ownership.
    void Drain(AVCodecContext* coder, int stream, const Sink& sink)
    {
        for (;;) {
            AVPacket* packet = av_packet_alloc();
            if (avcodec_receive_packet(coder, packet) < 0) {
                av_packet_free(&packet);
                return;
            }
            packet->stream_index = stream;
            // The muxer may choose another time base for the stream than the coder's. With a coder
            // at 1/25 and a stream at 1/90000, tick 3 becomes 10800.
            av_packet_rescale_ts(packet, coder->time_base, output->streams[stream]->time_base);
            sink(packet);
        }
    }

    // Cuts the waiting samples into coder frames. With 2500 samples waiting and a frame size of
    // 1024, two frames go out and 452 samples stay for the next call; with all set, those 452 go
    // out as a shorter last frame.
    void SendSound(const Sink& sink, bool all)
    {
        // A frame size of 0 means that the coder takes any length, as PCM coders do, so 1024 is
        // used.
        int size = audio->frame_size > 0 ? audio->frame_size : 1024;
        while (av_audio_fifo_size(fifo) >= size || (all && av_audio_fifo_size(fifo) > 0)) {
            int n = std::min(size, av_audio_fifo_size(fifo));
            // The coder may still hold the previous buffer, so the frame lets go of it and gets a
            // new one. This also resets the fields, which is why they are all set again for each
            // frame.
            av_frame_unref(sound);
            sound->nb_samples = n;
            sound->format = audio->sample_fmt;
            sound->sample_rate = audio->sample_rate;
            av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
            if (av_frame_get_buffer(sound, 0) < 0) {
                return;
            }
            av_audio_fifo_read(fifo, reinterpret_cast<void**>(sound->data), n);
            sound->pts = soundPts;
            soundPts += n;
            if (avcodec_send_frame(audio, sound) == 0) {
                Drain(audio, audioStream, sink);
            }
        }
    }
};

CaptureEncoder::CaptureEncoder() : state_(std::make_unique<State>()) {}

CaptureEncoder::~CaptureEncoder() = default;

int CaptureEncoder::VideoStream() const
{
    return state_->videoStream;
}

int CaptureEncoder::AudioStream() const
{
    return state_->audioStream;
}

bool CaptureEncoder::Open(AVFormatContext* output, int width, int height, double frameRate, int64_t bitrate,
                          int sampleRate, int channels, bool deinterlace, std::string& error)
{
    return Open(output, Coders{}, width, height, frameRate, bitrate, sampleRate, channels, deinterlace,
                error);
}

// Sets up the coders and adds their streams to output, video first, so it has to run before the
// file's header is written. On false, error holds the reason and the object is not ready for
// encoding.
bool CaptureEncoder::Open(AVFormatContext* output, const Coders& coders, int width, int height,
                          double frameRate, int64_t bitrate, int sampleRate, int channels, bool deinterlace,
                          std::string& error)
{
    State& s = *state_;
    s.output = output;
    s.deinterlace = deinterlace;
    // A codec id of zero in coders means the one the container format prefers.
    const AVCodecID videoId = coders.videoCodec ? AVCodecID(coders.videoCodec) : output->oformat->video_codec;
    const AVCodecID audioId = coders.audioCodec ? AVCodecID(coders.audioCodec) : output->oformat->audio_codec;
    const AVCodec* videoCodec = avcodec_find_encoder(videoId);
    if (!videoCodec) {
        error = std::string("FFmpeg here has no video coder for ") + output->oformat->name + " files.";
        return false;
    }
    s.video = avcodec_alloc_context3(videoCodec);
    // A fraction keeps rates such as 30000/1001 exact. The time base is its inverse, so one tick
    // is one picture: at 25 a second, tick 50 is the time 2 s.
    AVRational rate = av_d2q(frameRate > 0 ? frameRate : 25, 1001000);
    s.video->width = width;
    s.video->height = height;
    s.video->time_base = av_inv_q(rate);
    s.video->framerate = rate;
    // The first format the coder lists is taken, and EncodePicture converts whatever arrives to
    // it.
    s.video->pix_fmt = videoCodec->pix_fmts ? videoCodec->pix_fmts[0] : AV_PIX_FMT_YUV420P;
    s.video->bit_rate = bitrate > 0 ? bitrate : 8000000;
    s.video->gop_size = 12;
    if (videoCodec->id == AV_CODEC_ID_MPEG2VIDEO || videoCodec->id == AV_CODEC_ID_MPEG1VIDEO) {
        s.video->max_b_frames = 2;
    }
    if (videoCodec->id == AV_CODEC_ID_MPEG1VIDEO) {
        // The picture rates beyond the standard's (15 a second and the like) that small players
        // of MPEG-1 play.
        s.video->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
    }
    // Containers with this flag keep the coder's setup data in the file header instead of in the
    // packets. The coder has to know before it is opened.
    if (output->oformat->flags & AVFMT_GLOBALHEADER) {
        s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int r = avcodec_open2(s.video, videoCodec, nullptr);
    if (r < 0) {
        error = std::string("The ") + videoCodec->name + " coder does not take these pictures.";
        return false;
    }
    AVStream* vs = avformat_new_stream(output, nullptr);
    // Copied after avcodec_open2, because opening the coder is what fills in the setup data the
    // stream needs.
    avcodec_parameters_from_context(vs->codecpar, s.video);
    vs->time_base = s.video->time_base;
    vs->avg_frame_rate = rate;
    s.videoStream = vs->index;
    s.picture = av_frame_alloc();

    // A sample rate of 0 means no sound. The audio coder then stays null, AudioStream answers -1,
    // and EncodeAudio and Flush pass over the sound.
    if (sampleRate > 0 && audioId != AV_CODEC_ID_NONE) {
        const AVCodec* audioCodec = avcodec_find_encoder(audioId);
        if (!audioCodec) {
            error = std::string("FFmpeg here has no audio coder for ") + output->oformat->name + " files.";
            return false;
        }
        s.audio = avcodec_alloc_context3(audioCodec);
        s.audio->sample_rate = sampleRate;
        if (coders.audioSampleRate > 0) {
            s.audio->sample_rate = coders.audioSampleRate;
        } else if (audioCodec->supported_samplerates) {
            // The nearest rate the coder takes.
            int best = audioCodec->supported_samplerates[0];
            // The list ends with 0. For 22050 Hz and a list of 48000, 44100, 32000 the distances
            // are 25950, 22050 and 9950, so 32000 is taken; on a tie the earlier entry stays.
            for (const int* p = audioCodec->supported_samplerates; *p; ++p) {
                if (std::abs(*p - sampleRate) < std::abs(best - sampleRate)) {
                    best = *p;
                }
            }
            s.audio->sample_rate = best;
        }
        av_channel_layout_default(&s.audio->ch_layout, channels);
        s.audio->sample_fmt = audioCodec->sample_fmts ? audioCodec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        // A rate given by the caller comes first; otherwise it is 192000 bits a second for two or
        // more channels and 96000 for one.
        s.audio->bit_rate = coders.audioBitrate > 0 ? coders.audioBitrate : channels > 1 ? 192000 : 96000;
        s.audio->time_base = AVRational{1, s.audio->sample_rate};
        if (output->oformat->flags & AVFMT_GLOBALHEADER) {
            s.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        }
        if ((r = avcodec_open2(s.audio, audioCodec, nullptr)) < 0) {
            error = std::string("The ") + audioCodec->name + " coder does not take this sound.";
            return false;
        }
        AVStream* as = avformat_new_stream(output, nullptr);
        avcodec_parameters_from_context(as->codecpar, s.audio);
        as->time_base = s.audio->time_base;
        s.audioStream = as->index;
        AVChannelLayout in{};
        av_channel_layout_default(&in, channels);
        // The input is described as interleaved 16-bit samples at the capture rate, the output as
        // whatever the opened coder takes, so one step changes layout, sample format and rate.
        if (swr_alloc_set_opts2(&s.resampler, &s.audio->ch_layout, s.audio->sample_fmt, s.audio->sample_rate,
                                &in, AV_SAMPLE_FMT_S16, sampleRate, 0, nullptr) < 0 ||
            swr_init(s.resampler) < 0) {
            error = "The sound cannot be converted for its coder.";
            return false;
        }
        // The size is in samples per channel and is only a start, as the queue grows when more is
        // written.
        s.fifo = av_audio_fifo_alloc(s.audio->sample_fmt, channels, 4096);
        s.sound = av_frame_alloc();
        s.channels = channels;
    }
    return true;
}

// Sends the picture through the deinterlacer when one is wanted and can be made, and straight to
// the coder otherwise. The graph is built at the first picture, whose kind is not known before.
void CaptureEncoder::EncodeVideo(const AVFrame* picture, int64_t us, const Sink& sink)
{
    State& s = *state_;
    if (s.deinterlace && !s.filtersFailed && (s.filters || s.MakeFilters(picture))) {
        // The clone can be stamped without changing the caller's const picture. A picture without
        // buffer references has its pixels copied here, so the graph may keep it after the
        // caller's memory is gone.
        AVFrame* copy = av_frame_clone(picture);
        if (!copy) {
            return;
        }
        copy->pts = us;
        if (av_buffersrc_add_frame(s.source, copy) < 0) {
            av_frame_free(&copy);
            return;
        }
        // The graph has taken over the contents, but the emptied frame itself is still ours to
        // free.
        av_frame_free(&copy);
        // One picture in need not give one out at once: yadif looks at neighbouring pictures and
        // holds some back, which Flush later fetches.
        while (av_buffersink_get_frame(s.sink, s.filtered) >= 0) {
            EncodePicture(s.filtered, s.filtered->pts, sink);
            av_frame_unref(s.filtered);
        }
        return;
    }
    EncodePicture(picture, us, sink);
}

void CaptureEncoder::EncodePicture(const AVFrame* picture, int64_t us, const Sink& sink)
{
    State& s = *state_;
    int64_t pts = av_rescale_q(us, AV_TIME_BASE_Q, s.video->time_base);
    // Coders need strictly rising times. At 25 a second, pictures at 80000 and 90000 us both fall
    // on tick 2, so the second is moved to 3, and one at 120000, also tick 3, is moved to 4.
    if (pts <= s.lastVideoPts) {
        pts = s.lastVideoPts + 1;
    }
    s.lastVideoPts = pts;
    // The context is reused while size and format stay the same and replaced when they change, so
    // a source that changes its size is still scaled to the file's fixed size.
    s.scaler = sws_getCachedContext(s.scaler, picture->width, picture->height, AVPixelFormat(picture->format),
                                    s.video->width, s.video->height, s.video->pix_fmt, SWS_BILINEAR, nullptr,
                                    nullptr, nullptr);
    if (!s.scaler) {
        return;
    }
    // The converted picture's buffer is kept from picture to picture (a copy only while the
    // encoder still holds the last one), so no frame-sized allocation is made per picture.
    if (!s.picture->buf[0] || s.picture->format != s.video->pix_fmt || s.picture->width != s.video->width ||
        s.picture->height != s.video->height) {
        av_frame_unref(s.picture);
        s.picture->format = s.video->pix_fmt;
        s.picture->width = s.video->width;
        s.picture->height = s.video->height;
        if (av_frame_get_buffer(s.picture, 0) < 0) {
            return;
        }
    } else if (av_frame_make_writable(s.picture) < 0) {
        return;
    }
    sws_scale(s.scaler, picture->data, picture->linesize, 0, picture->height, s.picture->data,
              s.picture->linesize);
    s.picture->pts = pts;
    // Draining after each picture keeps room in the coder for the next. A coder that uses B
    // pictures may give no packet for this picture yet and deliver it after a later one.
    if (avcodec_send_frame(s.video, s.picture) == 0) {
        s.Drain(s.video, s.videoStream, sink);
    }
}

// frames counts samples per channel in one interleaved block at the capture rate. The block is
// converted, queued, and coded only as far as whole coder frames are available.
void CaptureEncoder::EncodeAudio(const int16_t* samples, int frames, const Sink& sink)
{
    State& s = *state_;
    if (!s.audio || frames <= 0) {
        return;
    }
    // An upper bound that includes samples still held in the resampler; swr_convert returns the
    // number really made, and only that many are queued.
    int outFrames = swr_get_out_samples(s.resampler, frames);
    uint8_t** converted = nullptr;
    if (av_samples_alloc_array_and_samples(&converted, nullptr, s.channels, outFrames, s.audio->sample_fmt,
                                           0) < 0) {
        return;
    }
    const uint8_t* in[1] = {reinterpret_cast<const uint8_t*>(samples)};
    int made = swr_convert(s.resampler, converted, outFrames, in, frames);
    if (made > 0) {
        av_audio_fifo_write(s.fifo, reinterpret_cast<void**>(converted), made);
    }
    // The samples of all the planes lie in one block that starts at converted[0], so this frees
    // them together. The pointer array has to go last because it is still read here.
    av_freep(&converted[0]);
    av_freep(&converted);
    s.SendSound(sink, false);
}

// Ends the run by emptying each stage in the order the data flows, filter before coder. It has to
// come after the last EncodeVideo and EncodeAudio, since a coder that was sent a null frame takes
// no more input.
void CaptureEncoder::Flush(const Sink& sink)
{
    State& s = *state_;
    // The null frame tells the graph that no pictures follow, so it releases the ones it held
    // back; they must reach the coder before the coder gets its own end mark.
    if (s.filters && av_buffersrc_add_frame(s.source, nullptr) >= 0) {
        while (av_buffersink_get_frame(s.sink, s.filtered) >= 0) {
            EncodePicture(s.filtered, s.filtered->pts, sink);
            av_frame_unref(s.filtered);
        }
    }
    if (s.video && avcodec_send_frame(s.video, nullptr) == 0) {
        s.Drain(s.video, s.videoStream, sink);
    }
    if (s.audio) {
        // Sends the remainder that is shorter than a coder frame, which must happen before the
        // null frame closes the audio coder.
        s.SendSound(sink, true);
        if (avcodec_send_frame(s.audio, nullptr) == 0) {
            s.Drain(s.audio, s.audioStream, sink);
        }
    }
}

} // namespace ClipIO
