#include "suite/QivCutlane/engine/PictureSubtitles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Qiv {

namespace {

int Interrupted(void* flag)
{
    return flag && static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

int NthSubtitleStream(AVFormatContext* format, int track)
{
    int seen = 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE && seen++ == track) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// How long a subtitle is read before the time it is first wanted: one that began earlier may
// still be on screen.
constexpr double kReadBeforeMs = 30000;
// How far past the time drawn the file is read, so every subtitle that begins by then is known
// (packets of one time lie near one another in the file, not at the same place).
constexpr double kReadAheadMs = 1000;

} // namespace

// One decoded subtitle: its time and its rectangles as Y, U, V, A per pixel.
struct PictureSubtitles::Shown
{
    double startMs = 0;
    double endMs = std::numeric_limits<double>::infinity();
    int canvasW = 0, canvasH = 0; // the size its places refer to (0: the video's)
    struct Rect
    {
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<uint8_t> yuva;
    };
    std::vector<Rect> rects;
};

PictureSubtitles::PictureSubtitles() = default;

PictureSubtitles::~PictureSubtitles()
{
    avcodec_free_context(&decoder_);
    avformat_close_input(&format_);
}

bool PictureSubtitles::IsPictureTrack(AVFormatContext* format, int track)
{
    const int stream = track >= 0 ? NthSubtitleStream(format, track) : -1;
    if (stream < 0) {
        return false;
    }
    const AVCodecDescriptor* d = avcodec_descriptor_get(format->streams[stream]->codecpar->codec_id);
    return d && (d->props & AV_CODEC_PROP_BITMAP_SUB);
}

bool PictureSubtitles::Open(const std::string& path, int track, double originMs, double fromMs,
                            const std::atomic<bool>* abort)
{
    originMs_ = originMs;
    format_ = avformat_alloc_context();
    if (!format_) {
        return false;
    }
    format_->interrupt_callback.callback = Interrupted;
    format_->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(abort);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + path;
    const int opened = avformat_open_input(&format_, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0 || avformat_find_stream_info(format_, nullptr) < 0) {
        return false;
    }
    stream_ = NthSubtitleStream(format_, track);
    if (stream_ < 0) {
        return false;
    }
    AVStream* stream = format_->streams[stream_];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    decoder_ = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!decoder_ || avcodec_parameters_to_context(decoder_, stream->codecpar) < 0) {
        return false;
    }
    decoder_->pkt_timebase = stream->time_base;
    if (avcodec_open2(decoder_, codec, nullptr) < 0) {
        return false;
    }
    // Only the subtitle stream and the one that paces the file's reading are looked at.
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const AVMediaType type = format_->streams[i]->codecpar->codec_type;
        if (static_cast<int>(i) != stream_ && type != AVMEDIA_TYPE_VIDEO) {
            format_->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    if (fromMs > kReadBeforeMs) {
        const int64_t target = static_cast<int64_t>((fromMs - kReadBeforeMs + originMs_) * 1000.0);
        avformat_seek_file(format_, -1, INT64_MIN, target, target, 0);
    }
    return true;
}

void PictureSubtitles::Decode(AVPacket* packet)
{
    AVSubtitle sub{};
    int got = 0;
    if (avcodec_decode_subtitle2(decoder_, &sub, &got, packet) < 0 || !got) {
        return;
    }
    auto shown = std::make_unique<Shown>();
    AVStream* stream = format_->streams[stream_];
    double baseMs = 0;
    if (sub.pts != AV_NOPTS_VALUE) {
        baseMs = sub.pts / 1000.0;
    } else if (packet->pts != AV_NOPTS_VALUE) {
        baseMs = packet->pts * av_q2d(stream->time_base) * 1000.0;
    }
    baseMs -= originMs_;
    shown->startMs = baseMs + sub.start_display_time;
    if (sub.end_display_time > sub.start_display_time && sub.end_display_time != UINT32_MAX) {
        shown->endMs = baseMs + sub.end_display_time;
    } else if (packet->duration > 0) {
        shown->endMs = baseMs + packet->duration * av_q2d(stream->time_base) * 1000.0;
    }
    shown->canvasW = decoder_->width;
    shown->canvasH = decoder_->height;
    for (unsigned i = 0; i < sub.num_rects; ++i) {
        const AVSubtitleRect* r = sub.rects[i];
        if (r->type != SUBTITLE_BITMAP || r->w <= 0 || r->h <= 0 || !r->data[0] || !r->data[1]) {
            continue;
        }
        // The palette as Y, U, V (studio range, BT.601) and alpha.
        uint8_t palette[256][4] = {};
        const uint32_t* argb = reinterpret_cast<const uint32_t*>(r->data[1]);
        for (int c = 0; c < std::min(r->nb_colors, 256); ++c) {
            const double a = (argb[c] >> 24) & 0xFF, red = (argb[c] >> 16) & 0xFF, g = (argb[c] >> 8) & 0xFF,
                         b = argb[c] & 0xFF;
            palette[c][0] = static_cast<uint8_t>(
                std::clamp(16 + (65.481 * red + 128.553 * g + 24.966 * b) / 255, 0.0, 255.0));
            palette[c][1] = static_cast<uint8_t>(
                std::clamp(128 + (-37.797 * red - 74.203 * g + 112.0 * b) / 255, 0.0, 255.0));
            palette[c][2] = static_cast<uint8_t>(
                std::clamp(128 + (112.0 * red - 93.786 * g - 18.214 * b) / 255, 0.0, 255.0));
            palette[c][3] = static_cast<uint8_t>(a);
        }
        Shown::Rect rect;
        rect.x = r->x;
        rect.y = r->y;
        rect.w = r->w;
        rect.h = r->h;
        rect.yuva.resize(static_cast<size_t>(r->w) * r->h * 4);
        for (int y = 0; y < r->h; ++y) {
            const uint8_t* index = r->data[0] + static_cast<ptrdiff_t>(y) * r->linesize[0];
            for (int x = 0; x < r->w; ++x) {
                std::copy_n(palette[index[x]], 4, rect.yuva.data() + (static_cast<size_t>(y) * r->w + x) * 4);
            }
        }
        shown->rects.push_back(std::move(rect));
    }
    avsubtitle_free(&sub);
    // A later subtitle ends the one before it.
    if (!shown_.empty()) {
        shown_.back()->endMs = std::min(shown_.back()->endMs, shown->startMs);
    }
    shown_.push_back(std::move(shown));
}

bool PictureSubtitles::ReadUntil(double mediaMs)
{
    AVPacket* packet = av_packet_alloc();
    while (packet && !eof_) {
        const int status = av_read_frame(format_, packet);
        if (status < 0) {
            eof_ = true;
            break;
        }
        AVStream* stream = format_->streams[packet->stream_index];
        const int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        const double atMs =
            pts != AV_NOPTS_VALUE ? pts * av_q2d(stream->time_base) * 1000.0 - originMs_ : mediaMs;
        if (packet->stream_index == stream_) {
            Decode(packet);
        }
        av_packet_unref(packet);
        if (atMs > mediaMs + kReadAheadMs) {
            break;
        }
    }
    av_packet_free(&packet);
    return true;
}

void PictureSubtitles::Draw(AVFrame* picture, double mediaMs, const SubtitlePlace& place, int alpha)
{
    if (!format_ || !decoder_) {
        return;
    }
    ReadUntil(mediaMs);
    // The subtitle on screen: the last one begun by now, while it lasts.
    while (shown_.size() > 1 && shown_[1]->startMs <= mediaMs) {
        shown_.pop_front();
    }
    if (shown_.empty() || shown_.front()->startMs > mediaMs || mediaMs >= shown_.front()->endMs ||
        shown_.front()->rects.empty() || alpha <= 0 || place.w <= 0 || place.h <= 0 || place.srcW <= 0 ||
        place.srcH <= 0 || place.videoW <= 0 || place.videoH <= 0) {
        return;
    }
    if (av_frame_make_writable(picture) < 0) {
        return;
    }
    const Shown& s = *shown_.front();
    const double canvasW = s.canvasW > 0 ? s.canvasW : place.videoW;
    const double canvasH = s.canvasH > 0 ? s.canvasH : place.videoH;
    // From the subtitle's canvas to the picture, and back.
    const double kx = place.videoW / canvasW * place.w / place.srcW;
    const double ky = place.videoH / canvasH * place.h / place.srcH;
    const double ox = place.x - place.srcX * static_cast<double>(place.w) / place.srcW;
    const double oy = place.y - place.srcY * static_cast<double>(place.h) / place.srcH;
    const double opacity = std::clamp(alpha, 0, 255) / 255.0;
    const int fw = picture->width, fh = picture->height;
    for (const Shown::Rect& r : s.rects) {
        // The rectangle in the picture, on whole chroma pixels, within the shown part.
        const int x0 = std::max({0, place.x, static_cast<int>(std::floor(ox + r.x * kx))}) & ~1;
        const int y0 = std::max({0, place.y, static_cast<int>(std::floor(oy + r.y * ky))}) & ~1;
        const int x1 = std::min({fw, place.x + place.w, static_cast<int>(std::ceil(ox + (r.x + r.w) * kx))});
        const int y1 = std::min({fh, place.y + place.h, static_cast<int>(std::ceil(oy + (r.y + r.h) * ky))});
        if (x1 <= x0 || y1 <= y0) {
            continue;
        }
        // The subtitle's pixel (nearest) under each pixel of the rectangle; transparent outside it.
        auto at = [&](int x, int y) -> const uint8_t* {
            static const uint8_t clear[4] = {16, 128, 128, 0};
            const int sx = static_cast<int>(std::floor((x + 0.5 - ox) / kx)) - r.x;
            const int sy = static_cast<int>(std::floor((y + 0.5 - oy) / ky)) - r.y;
            if (sx < 0 || sy < 0 || sx >= r.w || sy >= r.h) {
                return clear;
            }
            return r.yuva.data() + (static_cast<size_t>(sy) * r.w + sx) * 4;
        };
        for (int y = y0; y < y1; ++y) {
            uint8_t* luma = picture->data[0] + static_cast<ptrdiff_t>(y) * picture->linesize[0];
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = at(x, y);
                const double a = p[3] / 255.0 * opacity;
                luma[x] = static_cast<uint8_t>(std::lround(luma[x] + (p[0] - luma[x]) * a));
            }
        }
        // Chroma: each pixel by the mean of the four it covers, weighed by their alpha.
        for (int cy = y0 / 2; cy < (y1 + 1) / 2; ++cy) {
            uint8_t* u = picture->data[1] + static_cast<ptrdiff_t>(cy) * picture->linesize[1];
            uint8_t* v = picture->data[2] + static_cast<ptrdiff_t>(cy) * picture->linesize[2];
            for (int cx = x0 / 2; cx < (x1 + 1) / 2; ++cx) {
                double a = 0, su = 0, sv = 0;
                for (int k = 0; k < 4; ++k) {
                    const int x = cx * 2 + (k & 1), y = cy * 2 + (k >> 1);
                    if (x >= x1 || y >= y1) {
                        continue;
                    }
                    const uint8_t* p = at(x, y);
                    const double w = p[3] / 255.0 * opacity / 4;
                    a += w;
                    su += p[1] * w;
                    sv += p[2] * w;
                }
                u[cx] = static_cast<uint8_t>(std::lround(u[cx] * (1 - a) + su));
                v[cx] = static_cast<uint8_t>(std::lround(v[cx] * (1 - a) + sv));
            }
        }
    }
}

} // namespace Qiv
