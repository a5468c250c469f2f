/*
 * Turns one media file into two queues, fitted pictures and interleaved sound, which the caller
 * drains through PictureAt and ReadSound. Open comes first: it sets up demuxer and decoders,
 * seeks, and may run a motion pass that reads ahead and rewinds. Afterwards both calls pull
 * packets through ReadMore, which sends frames through TakePicture, Place and WithSubtitles, or
 * through AddSound. They share one read position, so asking for sound also queues pictures and the
 * reverse, and limits on both queues bound how far one side runs ahead. Time stamps become output
 * time when frames are queued.
 */
#include "suite/QivCutlane/engine/SourceReader.h"
#include "suite/QivCutlane/engine/AvStreams.h"
#include "suite/QivCutlane/engine/PictureSubtitles.h"

#include "platform/win/WinString.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include <unistd.h>

namespace Qiv {

namespace {

// Returns an opened decoder that the caller owns, or null when the codec is unknown or refuses the
// stream; a half-made context is released before returning.
AVCodecContext* OpenDecoder(AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        return nullptr;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    // The comma expression sets thread_count before avcodec_open2, where it takes effect; 0 lets
    // libavcodec choose the number of threads.
    if (!context || avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
        (context->thread_count = 0, avcodec_open2(context, codec, nullptr)) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    context->pkt_timebase = stream->time_base;
    return context;
}

// Where a picture of fw x fh (pixel shape sar) goes in a frame of w x h: the part of it taken
// (source rectangle) and the rectangle of the frame it is scaled into, all even.
struct Fit
{
    // In pixels of the decoded picture, before its pixel shape is applied.
    int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
    int x = 0, y = 0, w = 0, h = 0;
};

// Rounds down to an even number, but not below least: 7.9 gives 6, and 1 gives 2 by default or 0
// with least 0. Sizes use the default so that they cannot vanish, offsets use 0. Evenness matters
// because 4:2:0 chroma has half the resolution, so an odd offset would have no matching chroma
// sample.
int Even(double v, int least = 2)
{
    return std::max(least, static_cast<int>(v) / 2 * 2);
}

// Works in three steps: take the crop, find the size on screen, then trim what overflows the
// frame. For 640x480 square pixels in 1280x720 with resizeType 2, cropScale 0 gives scale 1.5, so
// 960x720 at x 160. With cropScale 100 the scale is 2, so 1280x960, and the source is trimmed to
// 360 rows starting at row 60.
Fit FitOf(int fw, int fh, AVRational sar, const PicturePlacement& p, int frameW, int frameH)
{
    Fit f;
    f.srcW = fw;
    f.srcH = fh;
    if (p.cropWidth > 0 && p.cropHeight > 0 && fw > 2 && fh > 2) {
        // Offsets stop two pixels short of the far edge and sizes are then limited to what
        // remains, so a crop reaching past the picture still leaves at least 2x2 to scale.
        f.srcX = Even(std::min(p.cropLeft, fw - 2), 0);
        f.srcY = Even(std::min(p.cropTop, fh - 2), 0);
        f.srcW = Even(std::min(p.cropWidth, fw - f.srcX));
        f.srcH = Even(std::min(p.cropHeight, fh - f.srcY));
    }
    f.w = frameW;
    f.h = frameH;
    // Stretching ignores the pixel shape and any aspect setting: the taken part simply fills the
    // frame.
    if (p.resizeType == 1) {
        return f;
    }
    // The width of one pixel on screen, against its height.
    double pixel = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
    if (p.aspectX > 0 && p.aspectY > 0) {
        // Uses the whole picture's size, not the crop's, so cropping does not change the shape of
        // a pixel. For 720x576 shown as 16:9 this is 1.778 / 1.25 = 1.422, which makes the full
        // width 1024 square pixels.
        pixel = static_cast<double>(p.aspectX) / p.aspectY / (static_cast<double>(fw) / fh);
    }
    const double shownW = f.srcW * pixel, shownH = f.srcH;
    double scale = 1;
    if (p.resizeType == 2) {
        // The smaller ratio shows the whole picture, the larger one covers the frame; cropScale
        // moves linearly between the two. For resizeType 0 the scale stays 1.
        const double whole = std::min(frameW / shownW, frameH / shownH);
        const double filled = std::max(frameW / shownW, frameH / shownH);
        scale = whole + (filled - whole) * p.cropScale / 100.0;
    }
    double w = shownW * scale, h = shownH * scale;
    // What lies beyond the frame is cut off evenly on both sides.
    if (w > frameW) {
        // Converts the overflow back into source columns: the share frameW / w of the taken width
        // stays visible. The new offset is added to srcX, so it lies inside an earlier crop.
        const int taken = Even(f.srcW * frameW / w);
        f.srcX += Even((f.srcW - taken) / 2.0, 0);
        f.srcW = taken;
        w = frameW;
    }
    if (h > frameH) {
        const int taken = Even(f.srcH * frameH / h);
        f.srcY += Even((f.srcH - taken) / 2.0, 0);
        f.srcH = taken;
        h = frameH;
    }
    // The final size is rounded to an even number and limited to the frame, and the offsets then
    // centre it, so the rectangle stays inside the picture buffer that Place writes into.
    f.w = std::min(frameW, Even(std::lround(w)));
    f.h = std::min(frameH, Even(std::lround(h)));
    f.x = Even((frameW - f.w) / 2.0, 0);
    f.y = Even((frameH - f.h) / 2.0, 0);
    return f;
}

// FFmpeg builds differ in the filters they contain, so this is asked at run time.
bool HasFilter(const char* name)
{
    return avfilter_get_by_name(name) != nullptr;
}

// ReadSound stops reading once this many pictures wait, because each of them holds a whole frame
// in memory.
constexpr size_t kMaxPicturesAhead = 100;
// The counterpart for PictureAt: it stops looking for a later picture once this much unread sound
// has piled up.
constexpr double kMaxSoundAheadMs = 10000;
// How much earlier, in media time, a seek lands when sound is wanted as well.
constexpr double kSoundPreRollMs = 1000;

} // namespace

// A filter graph of one picture input and one output, for pictures of one format.
struct SourceReader::Graph
{
    // The graph owns both filter contexts below, so they become invalid when it is freed and are
    // not freed on their own.
    AVFilterGraph* graph = nullptr;
    AVFilterContext* in = nullptr;
    AVFilterContext* out = nullptr;

    ~Graph() { avfilter_graph_free(&graph); }

    // Builds source, the parsed filter chain and sink from the first picture, whose size and
    // format the source is declared with. On false the object may be half built; callers drop it
    // or check in before using it.
    bool Make(const AVFrame* like, AVRational timeBase, const std::string& filters)
    {
        graph = avfilter_graph_alloc();
        if (!graph) {
            return false;
        }
        graph->nb_threads = 1;
        char args[256];
        // An unknown pixel shape has a numerator of 0; raising both parts to at least 1 turns 0/1
        // into square pixels.
        std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d",
                      like->width, like->height, like->format, timeBase.num, timeBase.den,
                      std::max(1, like->sample_aspect_ratio.num), std::max(1, like->sample_aspect_ratio.den));
        // The names are seen from the chain being parsed: outputs describes the open end that
        // feeds the chain, which is our source, and inputs the open end that takes its result,
        // which is our sink.
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        bool ok = outputs && inputs &&
                  avfilter_graph_create_filter(&in, avfilter_get_by_name("buffer"), "in", args, nullptr,
                                               graph) >= 0 &&
                  avfilter_graph_create_filter(&out, avfilter_get_by_name("buffersink"), "out", nullptr,
                                               nullptr, graph) >= 0;
        if (ok) {
            // avfilter_inout_free releases these names, so they must be allocated copies rather
            // than literals.
            outputs->name = av_strdup("in");
            outputs->filter_ctx = in;
            inputs->name = av_strdup("out");
            inputs->filter_ctx = out;
            ok = avfilter_graph_parse_ptr(graph, filters.c_str(), &inputs, &outputs, nullptr) >= 0 &&
                 avfilter_graph_config(graph, nullptr) >= 0;
        }
        // Parsing takes entries off the lists and updates both pointers, so this frees whatever is
        // left, on success and on failure alike.
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        return ok;
    }

    // One filter between source and sink, its options set one by one (no text to parse, so a
    // file name may hold any character).
    bool MakeOne(const AVFrame* like, AVRational timeBase, const char* name,
                 const std::vector<std::pair<std::string, std::string>>& options)
    {
        // Early returns need no cleanup here, since the destructor frees the graph along with any
        // filters already placed in it.
        graph = avfilter_graph_alloc();
        const AVFilter* filter = avfilter_get_by_name(name);
        if (!graph || !filter) {
            return false;
        }
        char args[256];
        std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=1/1",
                      like->width, like->height, like->format, timeBase.num, timeBase.den);
        // The filter is only allocated at this point. Its options have to be in place before
        // avfilter_init_str below, because that is where the filter acts on them.
        AVFilterContext* middle = avfilter_graph_alloc_filter(graph, filter, "middle");
        if (!middle ||
            avfilter_graph_create_filter(&in, avfilter_get_by_name("buffer"), "in", args, nullptr, graph) <
                0 ||
            avfilter_graph_create_filter(&out, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                         graph) < 0) {
            return false;
        }
        for (const auto& [key, value] : options) {
            // The options belong to the filter's private data, a child of the context, and are
            // found only with the child search.
            if (av_opt_set(middle, key.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN) < 0) {
                return false;
            }
        }
        // Initialises with the options already set, links source to filter to sink, then
        // configures the graph; the order is required, as configuring checks the finished links.
        return avfilter_init_str(middle, nullptr) >= 0 && avfilter_link(in, 0, middle, 0) >= 0 &&
               avfilter_link(middle, 0, out, 0) >= 0 && avfilter_graph_config(graph, nullptr) >= 0;
    }
};

namespace {

// An ASS colour, &HAABBGGRR with AA the transparency, of 0xAARRGGBB and an opacity 0..255.
std::string AssColor(unsigned argb, int alpha)
{
    const int opacity = static_cast<int>(((argb >> 24) & 0xFF) * std::clamp(alpha, 0, 255) / 255);
    char text[16];
    std::snprintf(text, sizeof text, "&H%02X%02X%02X%02X", 255 - opacity, argb & 0xFF, (argb >> 8) & 0xFF,
                  (argb >> 16) & 0xFF);
    return text;
}

// The style a text subpicture track is drawn in, for pictures height pixels high (libass sizes
// fonts on a script 288 rows high). A forced style numbers its alignment the old way: 2 is
// bottom centre, 6 top centre.
std::string AssStyle(const PicturePlacement& p, int height)
{
    // Without a set size, a picture 720 rows high gets 36 pixels, which is 36 * 288 / 720 = 14.4
    // script units. The lower limit of 8 pixels keeps text on very small pictures from shrinking
    // further.
    const int pixels = p.fontSize > 0 ? p.fontSize : std::max(8, height / 20);
    const double size = pixels * 288.0 / std::max(1, height);
    std::string name;
    for (char c : p.fontName) {
        if (c != ',' && c != '\'' && c != '=') {
            name += c; // the characters that would end the style's field
        }
    }
    // ASS writes true as -1 in style fields.
    auto flag = [](bool b) { return b ? std::string("-1") : std::string("0"); };
    return "FontName=" + name + ",FontSize=" + std::to_string(size) +
           ",PrimaryColour=" + AssColor(p.fontColor, p.alpha) +
           ",OutlineColour=" + AssColor(p.contourColor, p.alpha) +
           ",BorderStyle=1,Outline=" + std::to_string(p.contour ? std::max(0, p.contourWidth) : 0) +
           ",Shadow=0,Bold=" + flag(p.bold) + ",Italic=" + flag(p.italic) +
           ",Underline=" + flag(p.underline) + ",StrikeOut=" + flag(p.strikeout) +
           ",Alignment=" + (p.top ? "6" : "2");
}

} // namespace

void ColorYuv(unsigned color, uint8_t& y, uint8_t& u, uint8_t& v)
{
    // Red is in the low byte here, the reverse of the 0xAARRGGBB font colours. Black gives 16,
    // 128, 128 and pure red 0x000000FF gives 81, 90, 240; fractions are cut off, not rounded.
    double r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    y = static_cast<uint8_t>(std::clamp(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255, 0.0, 255.0));
    u = static_cast<uint8_t>(std::clamp(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255, 0.0, 255.0));
    v = static_cast<uint8_t>(std::clamp(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255, 0.0, 255.0));
}

void FillPicture(AVFrame* frame, unsigned color)
{
    uint8_t yuv[3];
    ColorYuv(color, yuv[0], yuv[1], yuv[2]);
    for (int plane = 0; plane < 3; ++plane) {
        // Chroma planes are half size rounded up, so a picture 5 wide has 3 chroma columns. Rows
        // are filled one at a time because linesize may be larger than the visible width.
        int h = plane ? (frame->height + 1) / 2 : frame->height;
        int w = plane ? (frame->width + 1) / 2 : frame->width;
        for (int row = 0; row < h; ++row) {
            std::fill_n(frame->data[plane] + row * frame->linesize[plane], w, yuv[plane]);
        }
    }
}

SourceReader::SourceReader() = default;

double SourceReader::SoundAhead() const
{
    // Without wanted sound there is nothing to measure, and the division below would be by zero.
    // Otherwise 96000 unread floats at 2 channels and 48000 Hz count as 1000 ms.
    if (settings_.sampleRate <= 0 || settings_.channels <= 0) {
        return 0;
    }
    return (sound_.size() - soundRead_) / static_cast<double>(settings_.channels) * 1000.0 /
           settings_.sampleRate;
}

SourceReader::~SourceReader()
{
    // The queue and current_ own their frames separately: PictureAt moves a frame from one to the
    // other, so none is freed twice.
    for (Picture& p : pictures_) {
        av_frame_free(&p.frame);
    }
    av_frame_free(&current_);
    av_frame_free(&decoded_);
    // The stabilizer's filter reads the motion file, so its graph is closed before that file is
    // removed below.
    stabilizer_.reset();
    subtitles_.reset();
    pictureSubtitles_.reset();
    if (!motionFile_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(motionFile_, ignored);
    }
    sws_freeContext(sws_);
    swr_free(&swr_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    avformat_close_input(&format_);
}

bool SourceReader::IsReadableFile(const std::u16string& path, std::u16string& error)
{
    std::error_code status;
    // The error_code overload reports a missing or unreachable path as false instead of throwing.
    if (!std::filesystem::is_regular_file(std::filesystem::path(path), status)) {
        error = u"The file \"" + path + u"\" does not exist or is not a regular file.";
        return false;
    }
    return true;
}

bool SourceReader::Open(const Settings& settings, const std::atomic<bool>* abort, std::u16string& error)
{
    settings_ = settings;
    // Only the pointer is kept, and libavformat polls it during reads, so the flag has to outlive
    // this reader.
    abort_ = abort;
    if (!IsReadableFile(settings.filePath, error)) {
        return false;
    }
    // Allocated by hand rather than by avformat_open_input, so that the interrupt callback is
    // already in place while the file is being opened.
    format_ = avformat_alloc_context();
    if (!format_) {
        error = u"Out of memory.";
        return false;
    }
    format_->interrupt_callback.callback = Interrupt;
    format_->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(abort);
    // With an explicit protocol, a colon in the file name is not taken for the end of a protocol
    // name.
    std::string url = "file:" + Platform::Utf16ToUtf8(settings.filePath);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // On failure this frees the context and sets format_ to null, which the destructor accepts.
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
    // start_time is in microseconds, so dividing by 1000 gives milliseconds. A file whose clock
    // begins at 1400000 has an origin of 1400 ms, and its first picture then counts as media time
    // 0.
    originMs_ = format_->start_time != AV_NOPTS_VALUE ? format_->start_time / 1000.0 : 0.0;

    if (settings.width > 0 && settings.videoTrack >= 0) {
        // A known stream number wins over counting tracks. A negative result means the track is
        // absent and leaves video_ null, which is not an error by itself; a stream that is found
        // but cannot be decoded is one.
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
    // One of the two is enough. Opening fails only when something was wanted, neither decoder
    // exists and the caller did not allow for that.
    if (!video_ && !audio_ && (settings.width > 0 || settings.sampleRate > 0) &&
        !settings.allowMissingTracks) {
        error = u"The file \"" + settings.filePath + u"\" has neither a picture nor sound to use.";
        return false;
    }
    // The demuxer drops packets of all other streams. Subpicture streams go too, because the
    // subtitle drawing is given the file's path and does not read through format_.
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        if (static_cast<int>(i) != videoStream_ && static_cast<int>(i) != audioStream_) {
            format_->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    // Reading from a later time seeks to the key frame before it; sound packets may lie a little
    // ahead of the pictures of their time in the file, so a seek for sound starts earlier.
    double seekMs = settings.startMs;
    if (settings.fromMs > 0) {
        // fromMs is output time, so it is scaled by speed to reach media time: startMs 1000,
        // fromMs 2000 and speed 2 give 5000, or 4000 after the sound's lead. The maximum keeps the
        // lead from going before startMs.
        const double fromMediaMs = settings.startMs + settings.fromMs * settings.speed;
        seekMs = std::max(seekMs, fromMediaMs - (audio_ ? kSoundPreRollMs : 0.0));
    }
    if (seekMs > 0) {
        // With stream -1 the target is in microseconds and on the file's own clock, hence the
        // origin is added back. Passing the target as the upper limit too makes the seek land at
        // or before it.
        int64_t target = static_cast<int64_t>((seekMs + originMs_) * 1000.0);
        avformat_seek_file(format_, -1, INT64_MIN, target, target, 0);
    }
    decoded_ = av_frame_alloc();
    if (!decoded_) {
        return false;
    }
    if (video_ && settings.placement.stabilize) {
        const PicturePlacement& p = settings.placement;
        // The zoom hides the borders the correction moves into the picture.
        const std::string zoom =
            p.stabilizeZoom > 1.001
                ? ",scale=iw*" + std::to_string(p.stabilizeZoom) + ":ih*" + std::to_string(p.stabilizeZoom) +
                      ",crop=iw/" + std::to_string(p.stabilizeZoom) + ":ih/" + std::to_string(p.stabilizeZoom)
                : std::string();
        // The detection pass runs only when both filters exist, as the conditions are tested in
        // order. If it fails, the one-pass filter below takes over.
        if (HasFilter("vidstabdetect") && HasFilter("vidstabtransform") && DetectMotion(seekMs)) {
            // Level 0..1 becomes a smoothing of 1..30, so 0.5 gives lround(15.5) = 16. A zoom of
            // 1.05 enlarges the picture and crops it back to about its former size.
            stabilizeFilters_ =
                "vidstabtransform=input='" + motionFile_ + "':optzoom=0:crop=black:smoothing=" +
                std::to_string(static_cast<int>(std::lround(1 + p.stabilizeLevel * 29))) + zoom;
        } else {
            stabilizeFilters_ = "deshake=edge=mirror" + zoom;
        }
    }
    return true;
}

// Decodes the stretch once with video_ and format_ themselves, then puts both back, so that normal
// reading starts as if this had not run. It therefore has to come before the first ReadMore.
bool SourceReader::DetectMotion(double seekMs)
{
    char name[] = "/tmp/orbelle-motion-XXXXXX";
    // Creates the file at once under a unique name; the descriptor is not needed, since the filter
    // opens the file by its path.
    const int fd = mkstemp(name);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    // Stored before anything else can fail, so the destructor removes the file even when detection
    // does not succeed.
    motionFile_ = name;
    const PicturePlacement& p = settings_.placement;
    const std::string filters = "vidstabdetect=result='" + motionFile_ + "':shakiness=" +
                                std::to_string(static_cast<int>(std::lround(1 + p.stabilizeLevel * 9)));
    AVStream* stream = format_->streams[videoStream_];
    // Without an end, a value beyond any time stamp lets the loop run to the end of the file.
    const double endMs = settings_.endMs >= 0 ? settings_.endMs : 1e300;
    Graph detect;
    bool made = false, ok = true, past = false;
    AVPacket* packet = av_packet_alloc();
    // Drains the decoder into the detecting graph, which is built from the first picture. The
    // filtered pictures are thrown away: pulling them is what drives the filter. decoded_ is
    // reused for both directions and unreferenced in between.
    auto take = [&] {
        while (ok && avcodec_receive_frame(video_, decoded_) >= 0) {
            const int64_t pts = decoded_->best_effort_timestamp;
            // Stays true once set, so a later picture with an earlier or missing time stamp does
            // not restart the pass.
            past = past ||
                   (pts != AV_NOPTS_VALUE && pts * av_q2d(stream->time_base) * 1000.0 - originMs_ > endMs);
            if (!made) {
                made = true;
                ok = detect.Make(decoded_, stream->time_base, filters);
            }
            ok = ok && av_buffersrc_add_frame(detect.in, decoded_) >= 0;
            av_frame_unref(decoded_);
            while (ok && av_buffersink_get_frame(detect.out, decoded_) >= 0) {
                av_frame_unref(decoded_);
            }
        }
    };
    while (ok && !past && packet && !Interrupt(const_cast<std::atomic<bool>*>(abort_)) &&
           av_read_frame(format_, packet) >= 0) {
        if (packet->stream_index == videoStream_) {
            avcodec_send_packet(video_, packet);
            take();
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // A null packet makes the decoder give up the pictures it still holds back for reordering or
    // threading.
    avcodec_send_packet(video_, nullptr);
    take();
    // The motion file is written when the detecting filter is closed.
    if (made && detect.in) {
        av_buffersrc_add_frame(detect.in, nullptr);
        while (av_buffersink_get_frame(detect.out, decoded_) >= 0) {
            av_frame_unref(decoded_);
        }
    }
    // Freed here rather than at the end of the scope, because the size of the motion file is
    // tested below. The call also clears the pointer, so the destructor of detect finds nothing to
    // free.
    avfilter_graph_free(&detect.graph);
    // The second pass reads the same pictures again from the same place.
    avcodec_flush_buffers(video_);
    int64_t target = static_cast<int64_t>((seekMs + originMs_) * 1000.0);
    avformat_seek_file(format_, -1, INT64_MIN, target, target, 0);
    if (audio_) {
        avcodec_flush_buffers(audio_);
    }
    std::error_code size;
    return ok && made && std::filesystem::file_size(motionFile_, size) > 0;
}

// Reads one packet and queues whatever frames come out of it, possibly none, so callers loop on
// their own condition. False means the end was reached; frames may still have been queued by that
// last call.
bool SourceReader::ReadMore()
{
    if (eof_) {
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    // A failed allocation takes the same path as the end of the file, so a caller's loop still
    // ends.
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
        // Set after both decoders are drained, and it keeps them from being sent a second null
        // packet.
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
    int status = 0;
    // Ends with EAGAIN when the decoder wants another packet, the usual case, and with AVERROR_EOF
    // once it has been drained.
    while ((status = avcodec_receive_frame(video_, decoded_)) >= 0) {
        TakePicture(decoded_);
        av_frame_unref(decoded_);
    }
    if (status == AVERROR_EOF) {
        TakePicture(nullptr); // the stabilizer hands out what it still holds
    }
}

void SourceReader::TakePicture(AVFrame* decoded)
{
    if (stabilizeFilters_.empty()) {
        if (decoded) {
            Place(decoded);
        }
        return;
    }
    // The graph is built on the first decoded picture, since its size and format are not needed,
    // or used, before then.
    if (!stabilizer_ && decoded) {
        stabilizer_ = std::make_unique<Graph>();
        if (!stabilizer_->Make(decoded, format_->streams[videoStream_]->time_base, stabilizeFilters_)) {
            // Without a working stabilizer the pictures are shown as they are.
            stabilizeFilters_.clear();
            stabilizer_.reset();
            Place(decoded);
            return;
        }
    }
    // Covers a flush without any picture before it, and calls after the flush, which sets in to
    // null.
    if (!stabilizer_ || !stabilizer_->in) {
        return;
    }
    if (decoded) {
        // The filters work with pts, while Place reads best_effort_timestamp; the value is copied
        // across here and copied back on the way out.
        decoded->pts = decoded->best_effort_timestamp;
    }
    // Keeps the caller's reference, as TakeVideoFrames unreferences the frame itself. A null frame
    // tells the graph that the stream has ended.
    if (av_buffersrc_add_frame_flags(stabilizer_->in, decoded, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
        return;
    }
    AVFrame* out = av_frame_alloc();
    while (out && av_buffersink_get_frame(stabilizer_->out, out) >= 0) {
        out->best_effort_timestamp = out->pts;
        Place(out);
        av_frame_unref(out);
    }
    av_frame_free(&out);
    if (!decoded) {
        stabilizer_->in = nullptr; // flushed: nothing more goes in
    }
}

// Queues one picture with its output time: at startMs 5000 and speed 2, media time 7000 becomes
// 1000. Pictures from before the start get negative times and are queued as well; PictureAt passes
// over them.
void SourceReader::Place(AVFrame* decoded)
{
    AVStream* stream = format_->streams[videoStream_];
    int64_t pts = decoded->best_effort_timestamp;
    double mediaMs = pts == AV_NOPTS_VALUE ? 0 : pts * av_q2d(stream->time_base) * 1000.0 - originMs_;
    double localMs = (mediaMs - settings_.startMs) / settings_.speed;
    const PicturePlacement& placement = settings_.placement;
    if (placement.resizeType == 1 && !(placement.cropWidth > 0 && placement.cropHeight > 0) &&
        placement.subpictureTrack < 0 && decoded->width == settings_.width &&
        decoded->height == settings_.height && decoded->format == AV_PIX_FMT_YUV420P) {
        // Already in the output's shape: keep the decoder's picture by reference.
        if (AVFrame* same = av_frame_clone(decoded)) {
            SubtitlePlace whole{decoded->width, decoded->height, 0, 0, decoded->width, decoded->height, 0, 0,
                                decoded->width, decoded->height};
            pictures_.push_back({localMs, WithSubtitles(same, pts, whole)});
        }
        return;
    }
    const Fit fit = FitOf(decoded->width, decoded->height, decoded->sample_aspect_ratio, placement,
                          settings_.width, settings_.height);
    // Cropping changes the frame's data pointers and size, so it is done on a clone that shares
    // the pixels, leaving the decoder's frame untouched.
    AVFrame* source = av_frame_clone(decoded);
    if (!source) {
        return;
    }
    if (fit.srcX != 0 || fit.srcY != 0 || fit.srcW != decoded->width || fit.srcH != decoded->height) {
        source->crop_left = fit.srcX;
        source->crop_top = fit.srcY;
        source->crop_right = decoded->width - fit.srcX - fit.srcW;
        source->crop_bottom = decoded->height - fit.srcY - fit.srcH;
        av_frame_apply_cropping(source, AV_FRAME_CROP_UNALIGNED);
    }
    // Reuses the scaler while sizes and format stay the same and replaces it when they change, for
    // instance when the picture size changes in mid-stream.
    sws_ =
        sws_getCachedContext(sws_, source->width, source->height, static_cast<AVPixelFormat>(source->format),
                             fit.w, fit.h, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    AVFrame* picture = av_frame_alloc();
    if (sws_ && picture) {
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = settings_.width;
        picture->height = settings_.height;
        if (av_frame_get_buffer(picture, 0) >= 0) {
            // The background is needed only when the fitted picture leaves part of the frame
            // uncovered; otherwise scaling overwrites every pixel.
            if (fit.w != settings_.width || fit.h != settings_.height) {
                FillPicture(picture, placement.background);
            }
            // Points each plane at the top left corner of the fitted rectangle. Halving is exact
            // because FitOf keeps the offsets even: x 160 in luma is column 80 in chroma.
            uint8_t* into[4] = {picture->data[0] + fit.y * picture->linesize[0] + fit.x,
                                picture->data[1] + fit.y / 2 * picture->linesize[1] + fit.x / 2,
                                picture->data[2] + fit.y / 2 * picture->linesize[2] + fit.x / 2, nullptr};
            sws_scale(sws_, source->data, source->linesize, 0, source->height, into, picture->linesize);
            picture = WithSubtitles(picture, pts,
                                    {decoded->width, decoded->height, fit.srcX, fit.srcY, fit.srcW, fit.srcH,
                                     fit.x, fit.y, fit.w, fit.h});
            pictures_.push_back({localMs, picture});
            // The queue now owns the frame, so the free below must not reach it; on the failure
            // paths that same free releases it.
            picture = nullptr;
        }
    }
    av_frame_free(&picture);
    av_frame_free(&source);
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
    // An upper bound that includes samples the resampler still holds; the buffer is cut down to
    // the real count after converting.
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
        // The distance from the wanted first sample, per channel. At 48000 Hz and speed 1, sound
        // starting 20 ms before startMs gives -960, so 1920 floats are dropped in stereo; 10 ms
        // after it gives 480 samples of silence.
        long long offset = std::llround(localMs * settings_.sampleRate / 1000.0) - settings_.skipSamples;
        if (offset < 0) {
            size_t drop = std::min(converted.size(), static_cast<size_t>(-offset) * channels);
            converted.erase(converted.begin(), converted.begin() + static_cast<std::ptrdiff_t>(drop));
            if (converted.empty()) {
                soundStarted_ = false; // this frame lay wholly before the start; align the next
                return;
            }
        } else if (offset > 0) {
            // The limit bounds the memory that one far-off time stamp can claim, to 16777216
            // samples per channel.
            sound_.insert(sound_.end(), static_cast<size_t>(std::min<long long>(offset, 1 << 24)) * channels,
                          0.0f);
        }
    }
    sound_.insert(sound_.end(), converted.begin(), converted.end());
}

// The returned frame stays owned by the reader and is valid until a later call replaces it.
// Pictures passed over are freed, so localMs should not go backwards: an earlier time gets the
// current picture again.
const AVFrame* SourceReader::PictureAt(double localMs)
{
    if (!video_) {
        return nullptr;
    }
    // A small tolerance for rounding in the time conversion: a frame computed as 40.000001 ms
    // still counts for a request at 40.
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

// Always appends count * channels floats, whatever the file still holds, so the caller's sound
// keeps its length.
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
    // Removing consumed samples moves all the rest, so it waits until more than 65536 floats have
    // been read instead of happening on each call.
    if (soundRead_ > (1u << 16)) {
        sound_.erase(sound_.begin(), sound_.begin() + static_cast<std::ptrdiff_t>(soundRead_));
        soundRead_ = 0;
    }
}

// Takes over picture and returns the frame to use in its place: the same one, or a newly drawn one
// after freeing it. When drawing fails the plain picture comes back, so none is lost.
AVFrame* SourceReader::WithSubtitles(AVFrame* picture, int64_t pts, const SubtitlePlace& place)
{
    if (settings_.placement.subpictureTrack < 0 || !picture) {
        return picture;
    }
    // subtitlesTried_ is set before either way of drawing is opened, so a failed attempt is not
    // repeated for each picture. If a picture track fails to open, the text filter is not tried
    // either.
    if (!subtitlesTried_ && PictureSubtitles::IsPictureTrack(format_, settings_.placement.subpictureTrack)) {
        // A track of pictures (DVD, Blu-ray) is decoded and drawn here: the filter draws texts only.
        subtitlesTried_ = true;
        pictureSubtitles_ = std::make_unique<PictureSubtitles>();
        // The subtitles start at the same media time as the wanted pictures, with the output
        // offset scaled by speed as in Open.
        const double fromMs = settings_.startMs + std::max(0.0, settings_.fromMs) * settings_.speed;
        if (!pictureSubtitles_->Open(Platform::Utf16ToUtf8(settings_.filePath),
                                     settings_.placement.subpictureTrack, originMs_, fromMs, abort_)) {
            pictureSubtitles_.reset();
        }
    }
    if (pictureSubtitles_) {
        const double mediaMs =
            pts == AV_NOPTS_VALUE
                ? settings_.startMs
                : pts * av_q2d(format_->streams[videoStream_]->time_base) * 1000.0 - originMs_;
        pictureSubtitles_->Draw(picture, mediaMs, place, settings_.placement.alpha);
        return picture;
    }
    if (!subtitlesTried_) {
        subtitlesTried_ = true;
        // Only text tracks are drawn (through libass); the filter refuses a file without one.
        subtitles_ = std::make_unique<Graph>();
        if (!subtitles_->MakeOne(picture, format_->streams[videoStream_]->time_base, "subtitles",
                                 {{"filename", "file:" + Platform::Utf16ToUtf8(settings_.filePath)},
                                  {"si", std::to_string(settings_.placement.subpictureTrack)},
                                  {"force_style", AssStyle(settings_.placement, picture->height)}})) {
            subtitles_.reset();
        }
    }
    if (!subtitles_) {
        return picture;
    }
    // The filter chooses its text by this time stamp, in the video stream's time base that the
    // graph was made with; it is the file's time, not the output's.
    picture->pts = pts;
    AVFrame* drawn = av_frame_alloc();
    // Keeping the reference leaves picture usable if the filter hands nothing back.
    if (drawn && av_buffersrc_add_frame_flags(subtitles_->in, picture, AV_BUFFERSRC_FLAG_KEEP_REF) >= 0 &&
        av_buffersink_get_frame(subtitles_->out, drawn) >= 0) {
        av_frame_free(&picture);
        return drawn;
    }
    av_frame_free(&drawn);
    return picture;
}

} // namespace Qiv
