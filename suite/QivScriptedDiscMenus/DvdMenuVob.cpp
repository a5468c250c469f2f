/*
 * Codes menu pages as a DVD program stream with FFmpeg: each page becomes one subpicture with the
 * outlines of its buttons and a run of identical MPEG-2 frames. WriteMenuVob sets up both coders
 * and the muxer, then feeds the pages in order on one frame clock that runs on from page to page.
 * Output carries the FFmpeg objects between the functions and frees them on every return. The
 * stream is written under a scratch name, and it takes its real name only after it is closed and
 * the caller's finish step has succeeded.
 */
#include "suite/QivScriptedDiscMenus/DvdMenuVob.h"

#include "platform/win/WinAtomicFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace QivScriptedDiscMenus {

namespace {

// Owns the muxer, both coders and the open file, so that WriteMenuVob can return early anywhere.
// The two streams belong to format and are freed with it.
struct Output
{
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* subtitle = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* subtitleStream = nullptr;
    // Whether format->pb is open and still has to be closed by the destructor.
    bool opened = false;
    ~Output()
    {
        avcodec_free_context(&video);
        avcodec_free_context(&subtitle);
        if (format) {
            if (opened) {
                avio_closep(&format->pb);
            }
            avformat_free_context(format);
        }
    }
};

std::string Describe(const char* what, int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(error, text, sizeof(text));
    return std::string(what) + ": " + text;
}

// Sends the frame (null: drains) and writes what the coder gives back.
std::string EncodeVideo(Output& out, AVFrame* frame)
{
    int result = avcodec_send_frame(out.video, frame);
    if (result < 0) {
        return Describe("the menu picture cannot be coded", result);
    }
    AVPacket* packet = av_packet_alloc();
    // One frame may give no packet or several, so the coder is read until it has nothing more.
    while ((result = avcodec_receive_packet(out.video, packet)) >= 0) {
        // The coder counts frames, while the muxer may have chosen another time base for the
        // stream when the header was written.
        av_packet_rescale_ts(packet, out.video->time_base, out.videoStream->time_base);
        packet->stream_index = out.videoStream->index;
        result = av_interleaved_write_frame(out.format, packet);
        if (result < 0) {
            av_packet_free(&packet);
            return Describe("the menu stream cannot be written", result);
        }
    }
    av_packet_free(&packet);
    // Both codes are normal ends: EAGAIN asks for the next frame, EOF follows a completed drain.
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF
               ? std::string()
               : Describe("the menu picture cannot be coded", result);
}

// The page's highlights: the outline of every button in colour 1 on transparent colour 0.
std::string EncodeHighlights(Output& out, const MenuInfo& menu, const MenuPageInfo& page, int64_t startPts)
{
    const int w = menu.width;
    const int h = menu.height;
    // One byte per pixel, row after row without padding; zero is the transparent ground.
    std::vector<uint8_t> indices(static_cast<size_t>(w) * h, 0);
    for (const MenuRect& r : page.buttons) {
        // Turned into inclusive edges within the picture: a button from 100 to 300 covers columns
        // 100 to 299.
        const int left = std::clamp(r.left, 0, w - 1), right = std::clamp(r.right - 1, 0, w - 1);
        const int top = std::clamp(r.top, 0, h - 1), bottom = std::clamp(r.bottom - 1, 0, h - 1);
        for (int x = left; x <= right; ++x) {
            // The line is two pixels thick and grows inward; min and max keep the second one
            // inside the picture for a button at its edge.
            for (int t = 0; t < 2; ++t) {
                indices[static_cast<size_t>(std::min(top + t, h - 1)) * w + x] = 1;
                indices[static_cast<size_t>(std::max(bottom - t, 0)) * w + x] = 1;
            }
        }
        for (int y = top; y <= bottom; ++y) {
            for (int t = 0; t < 2; ++t) {
                indices[static_cast<size_t>(y) * w + std::min(left + t, w - 1)] = 1;
                indices[static_cast<size_t>(y) * w + std::max(right - t, 0)] = 1;
            }
        }
    }
    // 0xAARRGGBB: entry 0 has no opacity and entry 1 is opaque. No pixel uses entries 2 and 3.
    uint32_t palette[4] = {0x00000000u, 0xFFFFFF00u, 0xFF000000u, 0xFFFFFFFFu};
    AVSubtitleRect rect{};
    rect.x = 0;
    rect.y = 0;
    rect.w = w;
    rect.h = h;
    rect.nb_colors = 4;
    rect.type = SUBTITLE_BITMAP;
    // rect only borrows local memory, so the subtitle must not be passed to a function that frees
    // its rectangles.
    rect.data[0] = indices.data();
    rect.linesize[0] = w;
    rect.data[1] = reinterpret_cast<uint8_t*>(palette);
    rect.linesize[1] = 4 * 4;
    AVSubtitleRect* rects[] = {&rect};
    AVSubtitle subtitle{};
    subtitle.format = 0;
    subtitle.start_display_time = 0;
    subtitle.end_display_time = static_cast<uint32_t>(page.seconds * 1000);
    subtitle.num_rects = 1;
    subtitle.rects = rects;
    // AVSubtitle takes microseconds: frame 50 at 25 frames per second becomes 2000000.
    subtitle.pts = av_rescale_q(startPts, out.video->time_base, AV_TIME_BASE_Q);
    // Upper limit for one coded subpicture; a bigger one makes the coder report an error.
    std::vector<uint8_t> buffer(1024 * 1024);
    const int size =
        avcodec_encode_subtitle(out.subtitle, buffer.data(), static_cast<int>(buffer.size()), &subtitle);
    if (size < 0) {
        return Describe("the highlights cannot be coded", size);
    }
    AVPacket* packet = av_packet_alloc();
    // The packet gets memory of its own, since the muxer may hold it for interleaving after buffer
    // is gone.
    av_new_packet(packet, size);
    std::memcpy(packet->data, buffer.data(), static_cast<size_t>(size));
    packet->stream_index = out.subtitleStream->index;
    // The same instant as the page's first frame, in the stream's clock: frame 50 at 25 frames per
    // second is 180000 ticks of 90 kHz.
    packet->pts = packet->dts = av_rescale_q(startPts, out.video->time_base, out.subtitleStream->time_base);
    packet->duration = av_rescale_q(static_cast<int64_t>(page.seconds * 1000), AVRational{1, 1000},
                                    out.subtitleStream->time_base);
    const int result = av_interleaved_write_frame(out.format, packet);
    av_packet_free(&packet);
    return result < 0 ? Describe("the highlights cannot be written", result) : std::string();
}

// The page's picture in the coder's 4:2:0 planes (ITU-R BT.601, video levels); each chroma
// sample the mean of its four pixels.
void FillFrame(AVFrame* frame, const std::vector<uint32_t>& picture, int width, int height)
{
    auto red = [](uint32_t p) { return int((p >> 16) & 0xFF); };
    auto green = [](uint32_t p) { return int((p >> 8) & 0xFF); };
    auto blue = [](uint32_t p) { return int(p & 0xFF); };
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = picture.data() + static_cast<size_t>(y) * width;
        // Frame rows are linesize bytes apart, which can be more than the width; picture rows are
        // packed.
        uint8_t* luma = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
        for (int x = 0; x < width; ++x) {
            // 128 rounds the division. White gives 56228 / 256 = 219, plus 16 is 235; black gives
            // 16.
            luma[x] = static_cast<uint8_t>(
                (66 * red(row[x]) + 129 * green(row[x]) + 25 * blue(row[x]) + 128) / 256 + 16);
        }
    }
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* cb = frame->data[1] + static_cast<ptrdiff_t>(y) * frame->linesize[1];
        uint8_t* cr = frame->data[2] + static_cast<ptrdiff_t>(y) * frame->linesize[2];
        for (int x = 0; x < width / 2; ++x) {
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const uint32_t p = picture[static_cast<size_t>(2 * y + dy) * width + 2 * x + dx];
                    r += red(p);
                    g += green(p);
                    b += blue(p);
                }
            }
            r /= 4;
            g /= 4;
            b /= 4;
            // Pure blue reaches the upper limit: (112 * 255 + 128) / 256 + 128 = 240.
            cb[x] = static_cast<uint8_t>(std::clamp((-38 * r - 74 * g + 112 * b + 128) / 256 + 128, 16, 240));
            cr[x] = static_cast<uint8_t>(std::clamp((112 * r - 94 * g - 18 * b + 128) / 256 + 128, 16, 240));
        }
    }
}

} // namespace

// Returns an empty string on success. A set stop flag ends the work with "stopped", and then, as
// after any error, the scratch file is not committed.
std::string WriteMenuVob(const std::string& path, const MenuInfo& menu, const std::atomic<bool>* stop,
                         const std::function<std::string(const std::string&)>& finish)
{
    Output out;
    int result = avformat_alloc_output_context2(&out.format, nullptr, "dvd", path.c_str());
    if (result < 0 || !out.format) {
        return Describe("the DVD muxer is not available", result);
    }
    const AVCodec* videoCodec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
    const AVCodec* subtitleCodec = avcodec_find_encoder(AV_CODEC_ID_DVD_SUBTITLE);
    if (!videoCodec || !subtitleCodec) {
        return "the MPEG-2 or the DVD subtitle coder is not available";
    }
    // 29.97 is only the rounded form of 30000/1001; the exact fraction keeps long streams from
    // drifting. Other rates are turned into the nearest fraction.
    const AVRational rate =
        std::fabs(menu.frameRate - 29.97) < 0.01 ? AVRational{30000, 1001} : av_d2q(menu.frameRate, 1001000);
    out.videoStream = avformat_new_stream(out.format, nullptr);
    out.subtitleStream = avformat_new_stream(out.format, nullptr);
    out.video = avcodec_alloc_context3(videoCodec);
    out.subtitle = avcodec_alloc_context3(subtitleCodec);
    if (!out.videoStream || !out.subtitleStream || !out.video || !out.subtitle) {
        return "out of memory";
    }
    out.video->width = menu.width;
    out.video->height = menu.height;
    // One tick is one frame, so counting pts up by one below moves the clock by exactly a frame.
    out.video->time_base = av_inv_q(rate);
    out.video->framerate = rate;
    out.video->pix_fmt = AV_PIX_FMT_YUV420P;
    out.video->bit_rate = 4000000;
    out.video->rc_max_rate = 8000000;
    // In bits: 224 * 1024 * 8.
    out.video->rc_buffer_size = 1835008;
    out.video->gop_size = 15;
    // Without B-frames the packets come out in display order.
    out.video->max_b_frames = 0;
    out.video->sample_aspect_ratio = AVRational{1, 1};
    if (out.format->oformat->flags & AVFMT_GLOBALHEADER) {
        out.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    if ((result = avcodec_open2(out.video, videoCodec, nullptr)) < 0) {
        return Describe("the MPEG-2 coder does not take the menu's size and rate", result);
    }
    out.subtitle->width = menu.width;
    out.subtitle->height = menu.height;
    out.subtitle->time_base = AVRational{1, 90000};
    std::string palette;
    // The same colours that AddMenus stores in the chain as Y, Cr and Cb, here as six hex digits
    // each, joined by commas.
    for (uint32_t colour : kMenuPalette) {
        char entry[8];
        std::snprintf(entry, sizeof entry, "%06x", colour);
        palette += (palette.empty() ? "" : ",") + std::string(entry);
    }
    // Must precede avcodec_open2, since the coder reads its palette while opening.
    av_opt_set(out.subtitle->priv_data, "palette", palette.c_str(), 0);
    if ((result = avcodec_open2(out.subtitle, subtitleCodec, nullptr)) < 0) {
        return Describe("the DVD subtitle coder cannot be opened", result);
    }
    // Copied only after both coders are open, because opening can fill in header data the muxer
    // needs.
    avcodec_parameters_from_context(out.videoStream->codecpar, out.video);
    avcodec_parameters_from_context(out.subtitleStream->codecpar, out.subtitle);
    // The DVD's video buffer, for the muxer's pack timing.
    size_t propertiesSize = 0;
    if (AVCPBProperties* properties = av_cpb_properties_alloc(&propertiesSize)) {
        properties->buffer_size = static_cast<int>(out.video->rc_buffer_size);
        properties->max_bitrate = out.video->rc_max_rate;
        properties->avg_bitrate = out.video->bit_rate;
        // On success the stream owns the properties; only on failure are they freed here.
        if (av_stream_add_side_data(out.videoStream, AV_PKT_DATA_CPB_PROPERTIES,
                                    reinterpret_cast<uint8_t*>(properties), propertiesSize) < 0) {
            av_free(properties);
        }
    }
    out.videoStream->time_base = out.video->time_base;
    out.subtitleStream->time_base = AVRational{1, 90000};
    // 0x20 is the first subpicture substream, the one the menu chains switch on as stream 0.
    out.subtitleStream->id = 0x20;
    // The stream replaces the file whole: under its name is the old file or the finished new one.
    Platform::AtomicFile file;
    if (!file.Open(path)) {
        return Describe("the menu file cannot be created", AVERROR(file.HostError()));
    }
    if ((result = avio_open(&out.format->pb, file.ScratchPath().c_str(), AVIO_FLAG_WRITE)) < 0) {
        return Describe("the menu file cannot be created", result);
    }
    // Set only once the file is open; from here on the destructor closes it on an early return.
    out.opened = true;
    if ((result = avformat_write_header(out.format, nullptr)) < 0) {
        return Describe("the menu stream's header cannot be written", result);
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = menu.width;
    frame->height = menu.height;
    av_frame_get_buffer(frame, 0);
    int64_t pts = 0;
    std::string error;
    // All pages are checked before the first is coded, because FillFrame reads width * height
    // pixels without looking at the vector's size.
    for (size_t index = 0; index < menu.pages.size() && error.empty(); ++index) {
        if (menu.pages[index].picture.size() != static_cast<size_t>(menu.width) * menu.height) {
            error = "page " + std::to_string(index + 1) + " has no picture of the menu's size";
        }
    }
    for (const MenuPageInfo& page : menu.pages) {
        if (!error.empty()) {
            break;
        }
        error = EncodeHighlights(out, menu, page, pts);
        // Rounded to whole frames, at least one: 2 seconds at 29.97 give 59.94 and so 60 frames.
        const int64_t frames = std::max<int64_t>(1, std::llround(page.seconds * av_q2d(rate)));
        for (int64_t i = 0; i < frames && error.empty(); ++i) {
            if (stop && stop->load()) {
                error = "stopped";
                break;
            }
            // The coder may still hold the buffer of the previous frame; this gives the frame a
            // buffer that may be overwritten.
            av_frame_make_writable(frame);
            FillFrame(frame, page.picture, menu.width, menu.height);
            // Not reset between pages, so each page starts where the one before ended, which is
            // how PageSectors adds up the page lengths.
            frame->pts = pts++;
            error = EncodeVideo(out, frame);
        }
        if (!error.empty()) {
            break;
        }
    }
    av_frame_free(&frame);
    if (error.empty()) {
        // Drains the frames the coder still holds; they must be in the stream before the trailer.
        error = EncodeVideo(out, nullptr);
    }
    if (error.empty() && (result = av_write_trailer(out.format)) < 0) {
        error = Describe("the menu stream cannot be finished", result);
    }
    if (error.empty()) {
        // Cleared first, so the destructor does not close the file again. The result of closing
        // matters, as buffered bytes may be written only now.
        out.opened = false;
        if ((result = avio_closep(&out.format->pb)) < 0) {
            error = Describe("the menu stream cannot be finished", result);
        } else if (finish) {
            // finish gets a complete, closed file that does not have its real name yet, the state
            // SetMenuButtons expects. A message from it prevents the commit.
            error = finish(file.ScratchPath());
        }
        if (error.empty() && !file.Commit()) {
            error = Describe("the menu file cannot take its name", AVERROR(file.HostError()));
        }
    }
    return error;
}

} // namespace QivScriptedDiscMenus
