#include "suite/QivCutlane/engine/EffectChain.h"
#include "suite/QivCutlane/engine/Transitions.h"

#include "platform/win/WinString.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <webp/demux.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <sstream>

namespace Qiv {

namespace {

struct FrameFree
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

std::string Fixed(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", std::isfinite(v) ? v : 0.0);
    return text;
}

// A stable pseudo-random number 0..1 of a few integers (the same picture at the same time gives
// the same noise, so a preview frame equals the file's).
double Hash(uint32_t a, uint32_t b, uint32_t c = 0)
{
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h / 4294967296.0;
}

// ---- Filter graphs ---------------------------------------------------------------------------

// One filter graph over pictures of one size and format, or over sound of one rate and layout.
struct Graph
{
    AVFilterGraph* graph = nullptr;
    AVFilterContext* source = nullptr;
    AVFilterContext* sink = nullptr;
    std::string description;

    Graph() = default;
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;
    ~Graph() { avfilter_graph_free(&graph); }

    bool Link(const std::string& text, std::u16string& error)
    {
        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        bool ok = outputs && inputs;
        if (ok) {
            outputs->name = av_strdup("in");
            outputs->filter_ctx = source;
            inputs->name = av_strdup("out");
            inputs->filter_ctx = sink;
            ok = avfilter_graph_parse_ptr(graph, text.c_str(), &inputs, &outputs, nullptr) >= 0 &&
                 avfilter_graph_config(graph, nullptr) >= 0;
        }
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (!ok) {
            error = u"The effect filter \"" + Platform::Utf8ToUtf16(text) + u"\" cannot be set up.";
        }
        return ok;
    }

    bool OpenVideo(const std::string& text, int width, int height, int format, std::u16string& error)
    {
        graph = avfilter_graph_alloc();
        if (!graph) {
            error = u"Out of memory.";
            return false;
        }
        graph->nb_threads = 1; // the frames of a job are made one after the other
        char args[256];
        std::snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=1/1000:pixel_aspect=1/1",
                      width, height, format);
        if (avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args, nullptr,
                                         graph) < 0 ||
            avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                         graph) < 0) {
            error = u"Out of memory.";
            return false;
        }
        const int formats[] = {format, AV_PIX_FMT_NONE};
        av_opt_set_int_list(sink, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN);
        description = text;
        return Link(text, error);
    }

    bool OpenAudio(const std::string& text, int rate, int channels, std::u16string& error)
    {
        graph = avfilter_graph_alloc();
        if (!graph) {
            error = u"Out of memory.";
            return false;
        }
        graph->nb_threads = 1;
        AVChannelLayout layout;
        av_channel_layout_default(&layout, channels);
        char name[64] = {};
        av_channel_layout_describe(&layout, name, sizeof name);
        av_channel_layout_uninit(&layout);
        char args[256];
        std::snprintf(args, sizeof args, "sample_rate=%d:sample_fmt=flt:channel_layout=%s:time_base=1/%d",
                      rate, name, rate);
        if (avfilter_graph_create_filter(&source, avfilter_get_by_name("abuffer"), "in", args, nullptr,
                                         graph) < 0 ||
            avfilter_graph_create_filter(&sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                         graph) < 0) {
            error = u"Out of memory.";
            return false;
        }
        const int formats[] = {AV_SAMPLE_FMT_FLT, -1};
        const int rates[] = {rate, -1};
        av_opt_set_int_list(sink, "sample_fmts", formats, -1, AV_OPT_SEARCH_CHILDREN);
        av_opt_set_int_list(sink, "sample_rates", rates, -1, AV_OPT_SEARCH_CHILDREN);
        av_opt_set_int(sink, "all_channel_counts", 1, AV_OPT_SEARCH_CHILDREN);
        description = text;
        // The chain hands out what it is given: the same channels in the same order.
        return Link(text + ",aformat=channel_layouts=" + std::to_string(channels) + "c", error);
    }

    // The picture the graph makes of frame (a new reference; frame stays as it is).
    FramePtr Run(AVFrame* frame, std::u16string& error)
    {
        if (av_buffersrc_add_frame_flags(source, frame, AV_BUFFERSRC_FLAG_KEEP_REF) < 0) {
            error = u"The effect filter \"" + Platform::Utf8ToUtf16(description) + u"\" refused a picture.";
            return {};
        }
        FramePtr out(av_frame_alloc());
        if (!out || av_buffersink_get_frame(sink, out.get()) < 0) {
            error = u"The effect filter \"" + Platform::Utf8ToUtf16(description) + u"\" made no picture.";
            return {};
        }
        return out;
    }
};

// ---- Pictures --------------------------------------------------------------------------------

// A view of a picture as 8-bit planes: Y, U, V at half size, or one BGRA plane.
bool IsYuv(const AVFrame* f)
{
    return f->format == AV_PIX_FMT_YUV420P || f->format == AV_PIX_FMT_YUVJ420P;
}

FramePtr Clone(const AVFrame* f)
{
    return FramePtr(av_frame_clone(f));
}

// out = a * (1 - s) + b * s, plane by plane; a and b of the same size and format.
FramePtr Mix(const AVFrame* a, const AVFrame* b, double s)
{
    FramePtr out(av_frame_alloc());
    if (!out) {
        return {};
    }
    out->format = a->format;
    out->width = a->width;
    out->height = a->height;
    if (av_frame_get_buffer(out.get(), 0) < 0) {
        return {};
    }
    av_frame_copy_props(out.get(), a);
    const int w = static_cast<int>(std::lround(std::clamp(s, 0.0, 1.0) * 256));
    const int planes = IsYuv(a) ? 3 : 1;
    for (int p = 0; p < planes; ++p) {
        const int shift = p ? 1 : 0;
        const int bytes = IsYuv(a) ? (a->width + shift) >> shift : a->width * 4;
        const int rows = IsYuv(a) ? (a->height + shift) >> shift : a->height;
        for (int y = 0; y < rows; ++y) {
            const uint8_t* pa = a->data[p] + y * a->linesize[p];
            const uint8_t* pb = b->data[p] + y * b->linesize[p];
            uint8_t* po = out->data[p] + y * out->linesize[p];
            for (int x = 0; x < bytes; ++x) {
                po[x] = static_cast<uint8_t>((pa[x] * (256 - w) + pb[x] * w + 128) >> 8);
            }
        }
    }
    return out;
}

// A BGRA copy of a picture, and back into the format of another.
FramePtr Convert(const AVFrame* f, int format)
{
    FramePtr out(av_frame_alloc());
    if (!out) {
        return {};
    }
    out->format = format;
    out->width = f->width;
    out->height = f->height;
    if (av_frame_get_buffer(out.get(), 0) < 0) {
        return {};
    }
    av_frame_copy_props(out.get(), f);
    if (f->format == format) {
        av_frame_copy(out.get(), f);
        return out;
    }
    SwsContext* sws = sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), f->width,
                                     f->height, static_cast<AVPixelFormat>(format),
                                     SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
    if (!sws) {
        return {};
    }
    sws_scale(sws, f->data, f->linesize, 0, f->height, out->data, out->linesize);
    sws_freeContext(sws);
    return out;
}

struct Bgra
{
    uint8_t* data;
    int stride, width, height;
    uint8_t* At(int x, int y) { return data + y * stride + x * 4; }
};

// Samples a BGRA picture at (x, y) with bilinear weights; outside it the nearest edge pixel.
void Sample(const Bgra& src, double x, double y, uint8_t* out)
{
    x = std::clamp(x, 0.0, src.width - 1.0);
    y = std::clamp(y, 0.0, src.height - 1.0);
    const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    const int x1 = std::min(x0 + 1, src.width - 1), y1 = std::min(y0 + 1, src.height - 1);
    const double fx = x - x0, fy = y - y0;
    const uint8_t* p00 = src.data + y0 * src.stride + x0 * 4;
    const uint8_t* p01 = src.data + y0 * src.stride + x1 * 4;
    const uint8_t* p10 = src.data + y1 * src.stride + x0 * 4;
    const uint8_t* p11 = src.data + y1 * src.stride + x1 * 4;
    for (int c = 0; c < 4; ++c) {
        const double top = p00[c] + (p01[c] - p00[c]) * fx;
        const double bottom = p10[c] + (p11[c] - p10[c]) * fx;
        out[c] = static_cast<uint8_t>(std::lround(top + (bottom - top) * fy));
    }
}

// Every pixel of the result takes the source at where(x, y).
using Where = std::function<void(double x, double y, double& sx, double& sy)>;
void Remap(const Bgra& src, Bgra& dst, const Where& where)
{
    for (int y = 0; y < dst.height; ++y) {
        for (int x = 0; x < dst.width; ++x) {
            double sx = x, sy = y;
            where(x, y, sx, sy);
            Sample(src, sx, sy, dst.At(x, y));
        }
    }
}

// ---- The effects -----------------------------------------------------------------------------

// A filter graph text for the effect at a picture size; empty: nothing to do.
using FilterText = std::function<std::string(const EffectElement&, int w, int h)>;
// Own per-pixel code: from src into dst (BGRA of one size) at t ms from the effect's begin.
using OwnCode = std::function<void(const EffectElement&, const Bgra& src, Bgra& dst, double t)>;

// A filter graph text that changes with the time t ms from the effect's begin.
using TimedFilterText = std::function<std::string(const EffectElement&, int w, int h, double t)>;

struct VideoEffect
{
    FilterText filter;
    OwnCode own;
    TimedFilterText timed;
    // An effect with a filter and own code runs its own code for the elements this answers true.
    std::function<bool(const EffectElement&)> ownWhen;
};

std::string Repeat(const std::string& filter, int times)
{
    std::string out;
    for (int i = 0; i < std::max(1, times); ++i) {
        out += (i ? "," : "") + filter;
    }
    return out;
}

// A colour look at "level" percent of its full strength (100 without the attribute).
std::string Look(const EffectElement& e, const std::string& filter)
{
    const double level = std::clamp(e.Number("level", 100), 0.0, 100.0) / 100.0;
    return "split[a][b];[b]" + filter + "[c];[c][a]blend=all_mode=normal:all_opacity=" + Fixed(level);
}

std::string Convolution(const std::string& matrix, const std::string& rdiv, double bias = 0)
{
    return "convolution=0m='" + matrix + "':0rdiv=" + rdiv + ":0bias=" + Fixed(bias) +
           ":1m='0 0 0 0 1 0 0 0 0':2m='0 0 0 0 1 0 0 0 0'";
}

unsigned Color(const EffectElement& e, const char* key, unsigned fallback)
{
    return static_cast<unsigned>(e.Number(key, fallback)) & 0xFFFFFFu; // 0x00BBGGRR
}

// ---- Drawn shapes ---------------------------------------------------------------------------

enum class Drawn
{
    Rectangle,
    InvRectangle,
    Ellipse,
    InvEllipse,
    Line,
    Polyline,
    Bezier, // cubic pieces: a start, then two control points and an end for each piece
    Polygon,
    Sector, // a ring's part: "radiusratio" is the inner radius against the outer
    Pie,
    Arrow,       // a line with a head at its end ("x2", "y2")
    BezierArrow, // a Bezier curve with a head at its last point
};

double Distance(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
    const double u = len > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / len, 0.0, 1.0) : 0.0;
    return std::hypot(px - ax - u * dx, py - ay - u * dy);
}

// Draws a shape of the image-paint commands over the picture. Coordinates are in "metric" (1
// percent, 3 (without the attribute) fractions of the picture's size, any other pixels). The brush fills the
// shape when "solid" is 1 ("brush-color1" 0x00BBGGRR, "brush-alpha1" 0..255); the pen draws its outline when
// the element has a "pen-color" and its "pen-alpha" is not 0 ("pen-size" in pixels). An element with neither
// fills with "color". Edges are smoothed over one pixel.
void PaintShape(const EffectElement& e, const Bgra& src, Bgra& dst, Drawn kind, double ms = 0)
{
    const int metric = static_cast<int>(e.Number("metric", 3));
    const double sx = metric == 1 ? src.width * 0.01 : metric == 3 ? src.width : 1;
    const double sy = metric == 1 ? src.height * 0.01 : metric == 3 ? src.height : 1;
    const bool hasPen = e.attributes.count("pen-color") && e.Number("pen-alpha", 255) > 0;
    const bool arrow = kind == Drawn::Arrow || kind == Drawn::BezierArrow;
    if (arrow) {
        kind = kind == Drawn::Arrow ? Drawn::Line : Drawn::Bezier;
    }
    const bool lineLike = kind == Drawn::Line || kind == Drawn::Polyline || kind == Drawn::Bezier;
    bool fill = !lineLike && e.Number("solid", 0) != 0;
    unsigned color = Color(e, "brush-color1", 0);
    double alpha = std::clamp(e.Number("brush-alpha1", 255), 0.0, 255.0) / 255;
    if (hasPen) {
        fill = false;
        color = Color(e, "pen-color", 0);
        alpha = std::clamp(e.Number("pen-alpha", 255), 0.0, 255.0) / 255;
    } else if (!fill && !e.attributes.count("solid") && !lineLike) {
        fill = true; // the plain form: a shape filled with "color"
        color = Color(e, "color", 0xFFFFFF);
    }
    const double pen = hasPen || lineLike ? std::max(1.0, e.Number("pen-size", 1)) : 0;
    const double l = e.Number("left", 0) * sx, t = e.Number("top", 0) * sy;
    const double r = e.Number("right", 0) * sx, b = e.Number("bottom", 0) * sy;
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = std::abs(r - l) / 2, ry = std::abs(b - t) / 2;
    std::vector<double> points;
    if (kind == Drawn::Line) {
        points = {e.Number("x1", 0) * sx, e.Number("y1", 0) * sy, e.Number("x2", 0) * sx,
                  e.Number("y2", 0) * sy};
    } else if (kind == Drawn::Polyline || kind == Drawn::Polygon || kind == Drawn::Bezier) {
        std::istringstream in(e.Text("points"));
        in.imbue(std::locale::classic());
        for (double v = 0; in >> v;) {
            points.push_back(points.size() % 2 ? v * sy : v * sx);
        }
        points.resize(points.size() / 2 * 2);
    }
    if (kind == Drawn::Bezier) {
        // Each piece laid out as 32 straight steps; points after the last whole piece are left.
        std::vector<double> path;
        for (size_t i = 0; i + 7 < points.size(); i += 6) {
            const double* q = points.data() + i;
            for (int k = path.empty() ? 0 : 1; k <= 32; ++k) {
                const double u = k / 32.0, a = (1 - u) * (1 - u) * (1 - u), b2 = 3 * u * (1 - u) * (1 - u),
                             c = 3 * u * u * (1 - u), d = u * u * u;
                path.push_back(a * q[0] + b2 * q[2] + c * q[4] + d * q[6]);
                path.push_back(a * q[1] + b2 * q[3] + c * q[5] + d * q[7]);
            }
        }
        points = std::move(path);
    }
    // An arrow is drawn from its start over "animation-fadein" ms from the effect's begin, its
    // head at the tip of what is drawn so far.
    const double growMs = arrow ? std::max(0.0, e.Number("animation-fadein", 0)) : 0;
    if (growMs > 0 && points.size() >= 4) {
        double total = 0;
        for (size_t i = 2; i + 1 < points.size(); i += 2) {
            total += std::hypot(points[i] - points[i - 2], points[i + 1] - points[i - 1]);
        }
        double left = total * std::clamp(ms / growMs, 0.0, 1.0);
        std::vector<double> drawn = {points[0], points[1]};
        for (size_t i = 2; i + 1 < points.size() && left > 0; i += 2) {
            const double dx = points[i] - points[i - 2], dy = points[i + 1] - points[i - 1];
            const double len = std::hypot(dx, dy);
            const double k = len > left ? left / len : 1.0;
            drawn.push_back(points[i - 2] + dx * k);
            drawn.push_back(points[i - 1] + dy * k);
            left -= len;
        }
        if (drawn.size() < 4) {
            drawn.push_back(points[0]);
            drawn.push_back(points[1]);
        }
        points = std::move(drawn);
    }
    // An arrow's head: a triangle "arrow-size" pixels long (4 pen widths, 8 at least, without it)
    // and as wide, its tip at the last point, along the last piece of the line.
    std::vector<double> head;
    if (arrow && points.size() >= 4) {
        const size_t n = points.size();
        const double tx = points[n - 2], ty = points[n - 1];
        double dx = tx - points[n - 4], dy = ty - points[n - 3];
        const double len = std::hypot(dx, dy);
        if (len > 0) {
            dx /= len;
            dy /= len;
            const double size = std::max(
                1.0, e.Number("arrow-size", std::max(8.0, 4 * std::max(1.0, e.Number("pen-size", 1)))));
            const double bx = tx - dx * size, by = ty - dy * size;
            head = {tx, ty, bx - dy * size / 2, by + dx * size / 2, bx + dy * size / 2, by - dx * size / 2};
        }
    }
    const double start = e.Number("startangle", 0),
                 sweep = std::clamp(e.Number("sweepangle", 360), -360.0, 360.0);
    const double inner = kind == Drawn::Sector ? std::clamp(e.Number("radiusratio", 0), 0.0, 1.0) : 0.0;
    // The signed distance of a point to the shape's edge: below 0 inside.
    auto edge = [&](double x, double y) {
        switch (kind) {
        case Drawn::Rectangle:
        case Drawn::InvRectangle: {
            const double dx = std::abs(x - cx) - rx, dy = std::abs(y - cy) - ry;
            return dx > 0 || dy > 0 ? std::hypot(std::max(dx, 0.0), std::max(dy, 0.0)) : std::max(dx, dy);
        }
        case Drawn::Ellipse:
        case Drawn::InvEllipse:
        case Drawn::Sector:
        case Drawn::Pie: {
            if (rx <= 0 || ry <= 0) {
                return 1e9;
            }
            const double n = std::hypot((x - cx) / rx, (y - cy) / ry);
            double d = (n - 1) * std::min(rx, ry);
            if (kind == Drawn::Sector || kind == Drawn::Pie) {
                if (inner > 0) {
                    d = std::max(d, (inner - n) * std::min(rx, ry));
                }
                // Angles run clockwise from the x axis, as on a screen whose y grows downward.
                double a = std::atan2((y - cy) / ry, (x - cx) / rx) * 180 / std::numbers::pi - start;
                if (sweep < 0) {
                    a = -a;
                }
                a = std::fmod(std::fmod(a, 360.0) + 360.0, 360.0);
                if (a > std::abs(sweep)) {
                    const double to = std::min(a - std::abs(sweep), 360 - a) * std::numbers::pi / 180;
                    d = std::max(d, std::sin(std::min(to, std::numbers::pi / 2)) * n * std::min(rx, ry));
                }
            }
            return d;
        }
        default: {
            double nearest = 1e9;
            const size_t n = points.size() / 2;
            const size_t segments = kind == Drawn::Polygon ? n : (n ? n - 1 : 0);
            bool in = false;
            for (size_t i = 0; i < segments; ++i) {
                const size_t j = (i + 1) % n;
                nearest = std::min(nearest, Distance(x, y, points[2 * i], points[2 * i + 1], points[2 * j],
                                                     points[2 * j + 1]));
                const double yi = points[2 * i + 1], yj = points[2 * j + 1];
                if (kind == Drawn::Polygon && (yi > y) != (yj > y) &&
                    x < (points[2 * j] - points[2 * i]) * (y - yi) / (yj - yi) + points[2 * i]) {
                    in = !in;
                }
            }
            return in ? -nearest : nearest;
        }
        }
    };
    const bool inverse = kind == Drawn::InvRectangle || kind == Drawn::InvEllipse;
    uint8_t bgr[3] = {static_cast<uint8_t>((color >> 16) & 0xFF), static_cast<uint8_t>((color >> 8) & 0xFF),
                      static_cast<uint8_t>(color & 0xFF)};
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            const double d = edge(x + 0.5, y + 0.5);
            double cover = 0;
            if (fill) {
                cover = std::clamp(0.5 - (inverse ? -d : d), 0.0, 1.0);
            }
            if (pen > 0) {
                cover = std::max(cover, std::clamp(pen / 2 + 0.5 - std::abs(d), 0.0, 1.0));
            }
            if (!head.empty()) {
                // The filled head: the signed distance to its three sides.
                const double px = x + 0.5, py = y + 0.5;
                double inside = -1e9;
                for (int k = 0; k < 3; ++k) {
                    const double ax = head[2 * k], ay = head[2 * k + 1];
                    const double bx = head[(2 * k + 2) % 6], by = head[(2 * k + 3) % 6];
                    const double ex = bx - ax, ey = by - ay, el = std::hypot(ex, ey);
                    // the triangle turns one way: the side's outward normal from its direction
                    const double cx2 = head[(2 * k + 4) % 6], cy2 = head[(2 * k + 5) % 6];
                    const double side = ((cx2 - ax) * ey - (cy2 - ay) * ex) > 0 ? -1 : 1;
                    inside = std::max(inside, el > 0 ? side * ((px - ax) * ey - (py - ay) * ex) / el : -1e9);
                }
                cover = std::max(cover, std::clamp(0.5 - inside, 0.0, 1.0));
            }
            const uint8_t* p = src.data + y * src.stride + x * 4;
            uint8_t* q = dst.At(x, y);
            const double w = cover * alpha;
            for (int c = 0; c < 3; ++c) {
                q[c] = static_cast<uint8_t>(std::lround(p[c] + (bgr[c] - p[c]) * w));
            }
            q[3] = p[3];
        }
    }
}

// Values read from files, each kept while its file's modification time stays the same (the
// commands that draw them run on every frame); at most `limit` files, all let go when more come.
template <typename T> class FileCache
{
public:
    explicit FileCache(size_t limit) : limit_(limit) {}

    // The value kept for path, or none: then stamp is the file's time when it is to be read, and
    // empty when path names no regular file.
    std::shared_ptr<const T> Find(const std::string& path,
                                  std::optional<std::filesystem::file_time_type>& stamp)
    {
        stamp.reset();
        std::error_code failed;
        if (!std::filesystem::is_regular_file(path, failed)) {
            return {};
        }
        stamp = std::filesystem::last_write_time(path, failed);
        std::lock_guard lock(mutex_);
        auto found = entries_.find(path);
        return found != entries_.end() && found->second.first == *stamp ? found->second.second : nullptr;
    }

    std::shared_ptr<const T> Keep(const std::string& path, std::filesystem::file_time_type stamp,
                                  std::shared_ptr<const T> value)
    {
        std::lock_guard lock(mutex_);
        if (entries_.size() > limit_) {
            entries_.clear();
        }
        entries_[path] = {stamp, value};
        return value;
    }

private:
    const size_t limit_;
    std::mutex mutex_;
    std::map<std::string, std::pair<std::filesystem::file_time_type, std::shared_ptr<const T>>> entries_;
};

// A picture file decoded to BGRA (its first picture), kept while the file stays the same: the
// commands that draw it run on every frame.
struct FilePicture
{
    int width = 0, height = 0;
    std::vector<uint8_t> bgra;
};

std::shared_ptr<const FilePicture> LoadPicture(const std::string& path)
{
    static FileCache<FilePicture> cache(16);
    std::optional<std::filesystem::file_time_type> stamp;
    if (std::shared_ptr<const FilePicture> kept = cache.Find(path, stamp)) {
        return kept;
    }
    if (!stamp) {
        return {};
    }
    auto picture = std::make_shared<FilePicture>();
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + path;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (avformat_open_input(&format, url.c_str(), nullptr, &options) >= 0 &&
        avformat_find_stream_info(format, nullptr) >= 0) {
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* decoder =
            stream >= 0 ? avcodec_find_decoder(format->streams[stream]->codecpar->codec_id) : nullptr;
        codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        bool got = false;
        if (codec && avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0 &&
            avcodec_open2(codec, decoder, nullptr) >= 0) {
            while (!got && av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0) {
                    got = avcodec_receive_frame(codec, frame) >= 0;
                }
                av_packet_unref(packet);
            }
            if (!got && avcodec_send_packet(codec, nullptr) >= 0) {
                got = avcodec_receive_frame(codec, frame) >= 0;
            }
        }
        SwsContext* sws =
            got ? sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                 frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr,
                                 nullptr)
                : nullptr;
        if (sws) {
            picture->width = frame->width;
            picture->height = frame->height;
            picture->bgra.resize(static_cast<size_t>(frame->width) * frame->height * 4);
            uint8_t* out[4] = {picture->bgra.data(), nullptr, nullptr, nullptr};
            int stride[4] = {frame->width * 4, 0, 0, 0};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, out, stride);
            // A picture without its own alpha (YUV, RGB) is opaque.
            const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
            if (d && !(d->flags & AV_PIX_FMT_FLAG_ALPHA)) {
                for (size_t i = 3; i < picture->bgra.size(); i += 4) {
                    picture->bgra[i] = 255;
                }
            }
            sws_freeContext(sws);
        }
    }
    av_dict_free(&options);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (picture->bgra.empty()) {
        return {};
    }
    return cache.Keep(path, *stamp, picture);
}

// Draws the picture file "filepath" into its box, mixed by its own alpha and "alpha" (0..255).
// "ImagePaint-DrawImageFromFile" takes the whole picture into "left", "top", "right", "bottom"
// (in "metric", as the shapes); "-DrawImageFromFileEx" the part "src-x", "src-y", "src-width",
// "src-height" of the picture (in "src-metric", of the picture's size; no width or height: the
// whole) into "dst-x", "dst-y", "dst-width", "dst-height" (in "dst-metric"). The
// picture is stretched over the box, or fitted into it with its shape kept ("scaletype" 0x110),
// or fills it cut at the sides (0x1110). A file that cannot be read draws nothing.
void DrawPicture(const EffectElement& e, const Bgra& src, Bgra& dst, bool extended,
                 const std::shared_ptr<const FilePicture>& picture)
{
    for (int y = 0; y < src.height; ++y) {
        std::copy_n(src.data + y * src.stride, src.width * 4, dst.At(0, y));
    }
    if (!picture || picture->width <= 0 || picture->height <= 0 ||
        picture->bgra.size() < static_cast<size_t>(picture->width) * picture->height * 4) {
        return;
    }
    auto units = [](int metric, int w, int h, double& ux, double& uy) {
        ux = metric == 1 ? w * 0.01 : metric == 3 ? w : 1;
        uy = metric == 1 ? h * 0.01 : metric == 3 ? h : 1;
    };
    double sx = 1, sy = 1;
    double l = 0, t = 0, r = 0, b = 0;                                // in the frame
    double u0 = 0, v0 = 0, u1 = picture->width, v1 = picture->height; // in the picture
    if (extended) {
        units(static_cast<int>(e.Number("dst-metric", 3)), src.width, src.height, sx, sy);
        l = e.Number("dst-x", 0) * sx;
        t = e.Number("dst-y", 0) * sy;
        r = l + e.Number("dst-width", src.width / sx) * sx;
        b = t + e.Number("dst-height", src.height / sy) * sy;
        double px = 1, py = 1;
        const int sourceMetric = static_cast<int>(e.Number("src-metric", 3));
        units(sourceMetric, picture->width, picture->height, px, py);
        const double w = e.Number("src-width", 0) * px, h = e.Number("src-height", 0) * py;
        if (w > 0 && h > 0) {
            u0 = std::clamp(e.Number("src-x", 0) * px, 0.0, picture->width - 1.0);
            v0 = std::clamp(e.Number("src-y", 0) * py, 0.0, picture->height - 1.0);
            u1 = std::min<double>(picture->width, u0 + w);
            v1 = std::min<double>(picture->height, v0 + h);
        }
    } else {
        units(static_cast<int>(e.Number("metric", 3)), src.width, src.height, sx, sy);
        l = e.Number("left", 0) * sx;
        t = e.Number("top", 0) * sy;
        r = e.Number("right", src.width / sx) * sx;
        b = e.Number("bottom", src.height / sy) * sy;
    }
    if (r - l < 1 || b - t < 1 || u1 - u0 <= 0 || v1 - v0 <= 0) {
        return;
    }
    const int scaleType = static_cast<int>(e.Number("scaletype", -1));
    const double shape = (u1 - u0) / (v1 - v0), boxShape = (r - l) / (b - t);
    if (scaleType == 0x110) {
        // The whole part, as large as the box holds, in its middle.
        const double w = shape > boxShape ? r - l : (b - t) * shape, h = w / shape;
        l += (r - l - w) / 2;
        t += (b - t - h) / 2;
        r = l + w;
        b = t + h;
    } else if (scaleType == 0x1110) {
        // The box filled: the part's middle, cut to the box's shape.
        const double w = shape > boxShape ? (v1 - v0) * boxShape : u1 - u0, h = w / boxShape;
        u0 += (u1 - u0 - w) / 2;
        v0 += (v1 - v0 - h) / 2;
        u1 = u0 + w;
        v1 = v0 + h;
    }
    const double opacity = std::clamp(e.Number("alpha", 255), 0.0, 255.0) / 255;
    const Bgra from{const_cast<uint8_t*>(picture->bgra.data()), picture->width * 4, picture->width,
                    picture->height};
    for (int y = std::max(0, static_cast<int>(std::floor(t)));
         y < std::min(src.height, static_cast<int>(std::ceil(b))); ++y) {
        for (int x = std::max(0, static_cast<int>(std::floor(l)));
             x < std::min(src.width, static_cast<int>(std::ceil(r))); ++x) {
            const double u = (x + 0.5 - l) / (r - l), v = (y + 0.5 - t) / (b - t);
            if (u < 0 || u >= 1 || v < 0 || v >= 1) {
                continue;
            }
            uint8_t p[4];
            Sample(from, u0 + u * (u1 - u0) - 0.5, v0 + v * (v1 - v0) - 0.5, p);
            const double w = opacity * p[3] / 255;
            uint8_t* q = dst.At(x, y);
            for (int c = 0; c < 3; ++c) {
                q[c] = static_cast<uint8_t>(std::lround(q[c] + (p[c] - q[c]) * w));
            }
        }
    }
}

void DrawPictureFile(const EffectElement& e, const Bgra& src, Bgra& dst, bool extended)
{
    DrawPicture(e, src, dst, extended, LoadPicture(e.Text("filepath")));
}

std::mutex storedMutex;
StoredPictures storedPictures;

// "ImagePaint-DrawImageFromStorage": the picture kept under "objectid" drawn into its box as a
// picture file is; nothing without one.
void DrawStoredPicture(const EffectElement& e, const Bgra& src, Bgra& dst, const std::string& key)
{
    StoredPictures lookup;
    {
        std::lock_guard lock(storedMutex);
        lookup = storedPictures;
    }
    std::shared_ptr<const FilePicture> picture;
    if (lookup && !key.empty()) {
        auto stored = std::make_shared<FilePicture>();
        if (lookup(key, stored->width, stored->height, stored->bgra)) {
            picture = std::move(stored);
        }
    }
    DrawPicture(e, src, dst, false, picture);
}

// A text as one value of a filter's options inside a filter graph text: every character but
// letters and digits taken literally (a backslash before it), for the option parser and then
// again for the graph parser, so no character of the text ends or splits the value.
std::string FilterValue(const std::string& text)
{
    auto escape = [](const std::string& in) {
        std::string out;
        for (char c : in) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                out += '\\';
            }
            out += c;
        }
        return out;
    };
    return escape(escape(text));
}

// The characters of a UTF-8 text (a byte 10xxxxxx continues the one before it), and its first
// count characters whole.
size_t Letters(const std::string& text)
{
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string FirstLetters(const std::string& text, size_t count)
{
    size_t end = 0;
    while (end < text.size() && count > 0) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            ++end;
        }
        --count;
    }
    return text.substr(0, end);
}

// The layout drawtext gives a one-line text in a font (a fontconfig pattern, as the filter takes
// it) at a pixel size: its width (the glyphs' advances with kerning), the top and bottom of its
// glyphs' boxes about the base line (up positive), and the face's ascent and descent. Measured
// with the same libraries, so bars drawn beside the filter's text line up with its glyphs.
struct TextLayout
{
    bool known = false;
    int width = 0, top = 0, bottom = 0;
    double ascent = 0, descent = 0;
};

// The fonts: one FreeType library, the file fontconfig picks for each pattern, under one lock.
std::mutex fontMutex;
FT_Library fontLibrary = nullptr;

// The face fontconfig picks for a pattern (as drawtext takes it), opened; null when there is none.
// fontMutex must be held.
FT_Face OpenFace(const std::string& font)
{
    static std::map<std::string, std::string> files; // pattern -> file and face index
    if (!fontLibrary && FT_Init_FreeType(&fontLibrary) != 0) {
        fontLibrary = nullptr;
        return nullptr;
    }
    auto found = files.find(font);
    if (found == files.end()) {
        std::string file;
        if (FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(font.c_str()))) {
            FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
                FcChar8* path = nullptr;
                int index = 0;
                if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
                    FcPatternGetInteger(match, FC_INDEX, 0, &index);
                    file = std::to_string(index) + ":" + reinterpret_cast<const char*>(path);
                }
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        found = files.emplace(font, file).first;
    }
    const std::string& entry = found->second;
    const size_t colon = entry.find(':');
    FT_Face face = nullptr;
    if (colon == std::string::npos || FT_New_Face(fontLibrary, entry.c_str() + colon + 1,
                                                  std::atoi(entry.substr(0, colon).c_str()), &face) != 0) {
        return nullptr;
    }
    return face;
}

TextLayout Measure(const std::string& font, int size, const std::string& text)
{
    std::lock_guard lock(fontMutex);
    TextLayout layout;
    FT_Face face = OpenFace(font);
    if (!face) {
        return layout;
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) == 0) {
        layout.known = true;
        layout.ascent = face->size->metrics.ascender / 64.0;
        layout.descent = -face->size->metrics.descender / 64.0;
        int x = 0, top = -32000, bottom = 32000;
        FT_UInt previous = 0;
        for (size_t i = 0; i < text.size();) {
            // One UTF-8 character.
            const unsigned char c = static_cast<unsigned char>(text[i]);
            const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            uint32_t code = length == 1 ? c : c & (0x3F >> (length - 1));
            for (int k = 1; k < length && i + k < text.size(); ++k) {
                code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            }
            i += length;
            const FT_UInt glyphIndex = FT_Get_Char_Index(face, code);
            if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT) != 0) {
                continue;
            }
            FT_Glyph glyph = nullptr;
            if (FT_Get_Glyph(face->glyph, &glyph) == 0) {
                FT_BBox box;
                FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_PIXELS, &box);
                top = std::max(top, static_cast<int>(box.yMax));
                bottom = std::min(bottom, static_cast<int>(box.yMin));
                FT_Done_Glyph(glyph);
            }
            if (FT_HAS_KERNING(face) && previous && glyphIndex) {
                FT_Vector delta;
                FT_Get_Kerning(face, previous, glyphIndex, FT_KERNING_DEFAULT, &delta);
                x += static_cast<int>(delta.x >> 6);
            }
            x += static_cast<int>(face->glyph->advance.x >> 6);
            previous = glyphIndex;
        }
        layout.width = x;
        layout.top = top == -32000 ? 0 : top;
        layout.bottom = bottom == 32000 ? 0 : bottom;
    }
    FT_Done_Face(face);
    return layout;
}

// A drawn text: text in its box ("rect-left" ... or "left" ..., in "metric"), placed by
// "font-stringalignmenthorizontal" and "-vertical" (0 near, 1 centre, 2 far; centred without
// them), in "font-name" at "font-size" (in the metric's width units), bold and italic as
// "font-bold" and "font-italic" say, underlined and struck out as "font-underline" and
// "font-strikeout" say, in the brush colour when "solid", else the pen's, else black, at opacity
// (0..1) of that colour's. The filter text: drawtext, then the bars as boxes.
// How a drawn text looks (see DrawnText): its box in pixels, pixel size, colour 0x00BBGGRR with
// its opacity, the font as a fontconfig pattern and the alignments.
struct TextLook
{
    double l = 0, t = 0, r = 0, b = 0;
    int size = 1;
    unsigned color = 0;
    double alpha = 1;
    std::string font;
    int horizontal = 1, vertical = 1;
};

TextLook LookOf(const EffectElement& e, int w, int h, double opacity)
{
    TextLook look;
    const int metric = static_cast<int>(e.Number("metric", 3));
    const double sx = metric == 1 ? w * 0.01 : metric == 3 ? w : 1;
    const double sy = metric == 1 ? h * 0.01 : metric == 3 ? h : 1;
    auto coordinate = [&](const char* boxed, const char* plain, double fallback) {
        return e.Number(boxed, e.Number(plain, fallback));
    };
    look.l = coordinate("rect-left", "left", 0) * sx;
    look.t = coordinate("rect-top", "top", 0) * sy;
    look.r = coordinate("rect-right", "right", w / sx) * sx;
    look.b = coordinate("rect-bottom", "bottom", h / sy) * sy;
    look.size = std::max(1, static_cast<int>(e.Number("font-size", 0.05) * sx));
    if (e.Number("solid", 0) != 0) {
        look.color = Color(e, "brush-color1", 0);
        look.alpha = std::clamp(e.Number("brush-alpha1", 255), 0.0, 255.0) / 255;
    } else if (e.attributes.count("pen-color")) {
        look.color = Color(e, "pen-color", 0);
        look.alpha = std::clamp(e.Number("pen-alpha", 255), 0.0, 255.0) / 255;
    }
    look.alpha *= std::clamp(opacity, 0.0, 1.0);
    look.font = e.Text("font-name", "DejaVu Sans");
    if (e.Number("font-bold", 0) != 0) {
        look.font += ":weight=bold";
    }
    if (e.Number("font-italic", 0) != 0) {
        look.font += ":slant=italic";
    }
    look.horizontal = static_cast<int>(e.Number("font-stringalignmenthorizontal", 1));
    look.vertical = static_cast<int>(e.Number("font-stringalignmentvertical", 1));
    return look;
}

std::string Hex(unsigned color, double alpha)
{
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%02X%02X%02X@%.3f", color & 0xFF, (color >> 8) & 0xFF,
                  (color >> 16) & 0xFF, std::clamp(alpha, 0.0, 1.0));
    return hex;
}

std::string DrawnText(const EffectElement& e, int w, int h, const std::string& text, double opacity = 1,
                      const std::string& extra = {})
{
    if (text.empty() || opacity <= 0) {
        return {};
    }
    const TextLook look = LookOf(e, w, h, opacity);
    const double l = look.l, t = look.t, r = look.r, b = look.b;
    const int size = look.size;
    const std::string hex = Hex(look.color, look.alpha);
    const std::string& font = look.font;
    const int horizontal = look.horizontal, vertical = look.vertical;
    const std::string x = horizontal == 0   ? Fixed(l)
                          : horizontal == 2 ? Fixed(r) + "-tw"
                                            : Fixed((l + r) / 2) + "-tw/2";
    const std::string y = vertical == 0   ? Fixed(t)
                          : vertical == 2 ? Fixed(b) + "-th"
                                          : Fixed((t + b) / 2) + "-th/2";
    std::string graph = "drawtext=font=" + FilterValue(font) + ":text=" + FilterValue(text) +
                        ":expansion=none:fontsize=" + std::to_string(size) + ":fontcolor=" + hex + extra +
                        ":x=" + x + ":y=" + y;
    const bool underline = e.Number("font-underline", 0) != 0, strikeout = e.Number("font-strikeout", 0) != 0;
    if (underline || strikeout) {
        // The bars where drawtext puts the text: its left at x, its base line its glyphs' top
        // below y; a bar a fourteenth of the size thick (one pixel at least), the underline a
        // third of the descent below the base line, the stroke 0.3 of the ascent above it.
        const TextLayout layout = Measure(font, size, text);
        if (layout.known && layout.width > 0) {
            const double tw = layout.width, th = layout.top - layout.bottom;
            const double left = horizontal == 0 ? l : horizontal == 2 ? r - tw : (l + r) / 2 - tw / 2;
            const double top = vertical == 0 ? t : vertical == 2 ? b - th : (t + b) / 2 - th / 2;
            const double baseline = std::floor(top) + layout.top;
            const int bar = std::max(1, static_cast<int>(std::lround(size / 14.0)));
            auto box = [&](double at) {
                return ",drawbox=x=" + std::to_string(static_cast<int>(std::floor(left))) +
                       ":y=" + std::to_string(static_cast<int>(std::lround(at))) +
                       ":w=" + std::to_string(layout.width) + ":h=" + std::to_string(bar) + ":color=" + hex +
                       ":t=fill";
            };
            if (underline) {
                graph += box(baseline + layout.descent / 3);
            }
            if (strikeout) {
                graph += box(baseline - layout.ascent * 0.3 - bar / 2.0);
            }
        }
    }
    return graph;
}

// "ImagePaint-DrawTextSimple" and "-DrawTextInRect": "text" drawn in its box.
std::string TextFilter(const EffectElement& e, int w, int h)
{
    return DrawnText(e, w, h, e.Text("text"));
}

OwnCode Painter(Drawn kind)
{
    return [kind](const EffectElement& e, const Bgra& src, Bgra& dst, double t) {
        PaintShape(e, src, dst, kind, t);
    };
}

std::vector<double> Numbers(const std::string& text);

// ---- Turned and round texts -------------------------------------------------------------------

// The characters of a UTF-8 text as code points.
std::vector<uint32_t> CodePoints(const std::string& text)
{
    std::vector<uint32_t> codes;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        uint32_t code = length == 1 ? c : c & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + k < text.size(); ++k) {
            code = code << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        i += length;
        codes.push_back(code);
    }
    return codes;
}

// Draws the characters of text in a font at a pixel size over dst, each rendered by FreeType and
// placed by place, which gets the characters' advances (kerning with the next one added when
// kerned) and answers where each one's base line origin goes and how far it is turned. The
// glyphs' coverage is sampled through the turn, so a turned glyph keeps smooth edges.
void DrawGlyphs(const std::string& font, int size, const std::string& text, bool kerned,
                const std::function<std::vector<GlyphPlace>(const std::vector<double>&)>& place,
                unsigned color, double alpha, Bgra& dst)
{
    struct Glyph
    {
        int left = 0, top = 0, width = 0, rows = 0;
        std::vector<uint8_t> coverage;
    };
    std::vector<Glyph> glyphs;
    std::vector<double> advances;
    {
        std::lock_guard lock(fontMutex);
        FT_Face face = OpenFace(font);
        if (!face) {
            return;
        }
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
            FT_Done_Face(face);
            return;
        }
        FT_UInt previous = 0;
        for (uint32_t code : CodePoints(text)) {
            const FT_UInt index = FT_Get_Char_Index(face, code);
            Glyph g;
            double advance = 0;
            if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) == 0 &&
                face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                const FT_Bitmap& bitmap = face->glyph->bitmap;
                g.left = face->glyph->bitmap_left;
                g.top = face->glyph->bitmap_top;
                g.width = static_cast<int>(bitmap.width);
                g.rows = static_cast<int>(bitmap.rows);
                g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
                for (int y = 0; y < g.rows; ++y) {
                    std::copy_n(bitmap.buffer + y * bitmap.pitch, g.width, g.coverage.data() + y * g.width);
                }
                advance = face->glyph->advance.x / 64.0;
            }
            if (kerned && FT_HAS_KERNING(face) && previous && index && !advances.empty()) {
                FT_Vector delta;
                FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &delta);
                advances.back() += static_cast<double>(delta.x >> 6);
            }
            previous = index;
            glyphs.push_back(std::move(g));
            advances.push_back(advance);
        }
        FT_Done_Face(face);
    }
    const std::vector<GlyphPlace> places = place(advances);
    const uint8_t bgr[3] = {static_cast<uint8_t>((color >> 16) & 0xFF),
                            static_cast<uint8_t>((color >> 8) & 0xFF), static_cast<uint8_t>(color & 0xFF)};
    for (size_t i = 0; i < glyphs.size() && i < places.size(); ++i) {
        const Glyph& g = glyphs[i];
        if (g.coverage.empty()) {
            continue;
        }
        const double a = places[i].degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
        // The glyph's box in the frame: its corners turned about the origin.
        double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
        for (int k = 0; k < 4; ++k) {
            const double u = g.left + (k & 1 ? g.width : 0), v = -g.top + (k & 2 ? g.rows : 0);
            const double x = places[i].x + u * c - v * s, y = places[i].y + u * s + v * c;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
        auto at = [&](int bx, int by) -> double {
            return bx < 0 || by < 0 || bx >= g.width || by >= g.rows ? 0.0 : g.coverage[by * g.width + bx];
        };
        for (int y = std::max(0, static_cast<int>(std::floor(y0)) - 1);
             y < std::min(dst.height, static_cast<int>(std::ceil(y1)) + 1); ++y) {
            for (int x = std::max(0, static_cast<int>(std::floor(x0)) - 1);
                 x < std::min(dst.width, static_cast<int>(std::ceil(x1)) + 1); ++x) {
                // The pixel centre in the glyph's own coordinates, then in its bitmap's.
                const double dx = x + 0.5 - places[i].x, dy = y + 0.5 - places[i].y;
                const double u = dx * c + dy * s, v = -dx * s + dy * c;
                const double bx = u - g.left - 0.5, by = v + g.top - 0.5;
                const int ix = static_cast<int>(std::floor(bx)), iy = static_cast<int>(std::floor(by));
                const double fx = bx - ix, fy = by - iy;
                const double cover = (at(ix, iy) * (1 - fx) * (1 - fy) + at(ix + 1, iy) * fx * (1 - fy) +
                                      at(ix, iy + 1) * (1 - fx) * fy + at(ix + 1, iy + 1) * fx * fy) /
                                     255;
                const double w = cover * alpha;
                if (w <= 0) {
                    continue;
                }
                uint8_t* q = dst.At(x, y);
                for (int ch = 0; ch < 3; ++ch) {
                    q[ch] = static_cast<uint8_t>(std::lround(q[ch] + (bgr[ch] - q[ch]) * w));
                }
            }
        }
    }
}

// Whether a drawn text is turned ("font-angle" not 0) or laid along its box's ellipse
// ("ellipse-startangle"): then our own code draws it, as the menus' drawings do.
bool TurnedOrRound(const EffectElement& e)
{
    return e.attributes.count("ellipse-startangle") || std::abs(e.Number("font-angle", 0)) > 1e-9;
}

// A drawn text turned by "font-angle" degrees (counter-clockwise) about its box's centre, or laid
// along the ellipse inscribed in its box from "ellipse-startangle" on, in the look of DrawnText;
// offset (dx, dy) pixels in colour, when given (a shadow's, an edge's).
void DrawTurnedText(const EffectElement& e, Bgra& dst, const std::string& text, double opacity, double dx = 0,
                    double dy = 0, const unsigned* colour = nullptr, double colourAlpha = 1)
{
    if (text.empty() || opacity <= 0) {
        return;
    }
    const TextLook look = LookOf(e, dst.width, dst.height, opacity);
    const unsigned color = colour ? *colour : look.color;
    const double alpha = colour ? colourAlpha * std::clamp(opacity, 0.0, 1.0) : look.alpha;
    const double cx = (look.l + look.r) / 2 + dx, cy = (look.t + look.b) / 2 + dy;
    if (e.attributes.count("ellipse-startangle")) {
        const double start = e.Number("ellipse-startangle", 180);
        const double rx = std::abs(look.r - look.l) / 2, ry = std::abs(look.b - look.t) / 2;
        DrawGlyphs(
            look.font, look.size, text, false,
            [&](const std::vector<double>& advances) {
                return PlaceOnEllipse(cx, cy, rx, ry, start, advances);
            },
            color, alpha, dst);
        return;
    }
    // Laid out straight as drawtext lays it out in the box, then turned about the box's centre.
    const TextLayout layout = Measure(look.font, look.size, text);
    if (!layout.known) {
        return;
    }
    const double tw = layout.width, th = layout.top - layout.bottom;
    const double left = look.horizontal == 0   ? look.l
                        : look.horizontal == 2 ? look.r - tw
                                               : (look.l + look.r) / 2 - tw / 2;
    const double top = look.vertical == 0   ? look.t
                       : look.vertical == 2 ? look.b - th
                                            : (look.t + look.b) / 2 - th / 2;
    const double baseline = top + layout.top;
    const double degrees = -e.Number("font-angle", 0);
    const double a = degrees * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    DrawGlyphs(
        look.font, look.size, text, true,
        [&](const std::vector<double>& advances) {
            std::vector<GlyphPlace> places;
            double x = left + dx - cx;
            const double y = baseline + dy - cy;
            for (double advance : advances) {
                places.push_back({cx + x * c - y * s, cy + x * s + y * c, degrees});
                x += advance;
            }
            return places;
        },
        color, alpha, dst);
}

// The text an animated text shows at t ms from the effect's begin, and its opacity: see
// "ImagePaint-DrawAnimatedText" below.
void AnimatedShown(const EffectElement& e, double t, std::string& shown, double& opacity)
{
    const std::string text = e.Text("text");
    const size_t length = Letters(text);
    const int state = static_cast<int>(e.Number("animation-state", 0));
    const double fadeIn = std::max(0.0, e.Number("animation-fadein", 0));
    const double progress = fadeIn > 0 ? std::clamp(t / fadeIn, 0.0, 1.0) : 1.0;
    shown = text;
    opacity = 1;
    if (state == 2 || state == 3) {
        const size_t letters = static_cast<size_t>(std::floor(length * progress));
        shown = FirstLetters(text, letters);
        if (state == 3 && letters < length) {
            shown += e.Text("token", "_");
        }
    } else {
        opacity = progress;
    }
    const double fadeOut = std::max(0.0, e.Number("animation-fadeout", 0));
    if (e.timing.timed && fadeOut > 0) {
        opacity *= std::clamp((e.timing.endMs - e.timing.beginMs - t) / fadeOut, 0.0, 1.0);
    }
}

void CopyPicture(const Bgra& src, Bgra& dst)
{
    for (int y = 0; y < src.height; ++y) {
        std::copy_n(src.data + y * src.stride, src.width * 4, dst.At(0, y));
    }
}

// ---- Text with an edge and a shadow -----------------------------------------------------------

// A length of the metric's width units in pixels.
double Length(const EffectElement& e, double value, int w)
{
    const int metric = static_cast<int>(e.Number("metric", 3));
    return value * (metric == 1 ? w * 0.01 : metric == 3 ? w : 1);
}

// "ImagePaint-DrawTextEx": a drawn text with its shadow ("shadow-visible" 1: "shadow-distancex"
// and "-distancey" away, in "shadow-color" at "shadow-alpha" 0..255) and its edge
// ("edge-visible" 1: an outline "edge-dist" thick in "edge-color" at "edge-alpha"), both
// lengths in the metric's width units; drawtext's shadow and border where the text is straight.
std::string TextExFilter(const EffectElement& e, int w, int h)
{
    std::string extra;
    if (e.Number("shadow-visible", 0) != 0) {
        extra +=
            ":shadowx=" + std::to_string(std::lround(Length(e, e.Number("shadow-distancex", 0), w))) +
            ":shadowy=" + std::to_string(std::lround(Length(e, e.Number("shadow-distancey", 0), w))) +
            ":shadowcolor=" +
            Hex(Color(e, "shadow-color", 0), std::clamp(e.Number("shadow-alpha", 255), 0.0, 255.0) / 255);
    }
    if (e.Number("edge-visible", 0) != 0) {
        const long edge = std::lround(Length(e, e.Number("edge-dist", 0), w));
        if (edge > 0) {
            extra +=
                ":borderw=" + std::to_string(edge) + ":bordercolor=" +
                Hex(Color(e, "edge-color", 0), std::clamp(e.Number("edge-alpha", 255), 0.0, 255.0) / 255);
        }
    }
    return DrawnText(e, w, h, e.Text("text"), 1, extra);
}

// The same text turned or round: the shadow first, then the edge as the text drawn around its
// place at the edge's distance, then the text.
void DrawTurnedTextEx(const EffectElement& e, Bgra& dst, const std::string& text, double opacity)
{
    const int w = dst.width;
    if (e.Number("shadow-visible", 0) != 0) {
        const unsigned shadow = Color(e, "shadow-color", 0);
        DrawTurnedText(e, dst, text, opacity, Length(e, e.Number("shadow-distancex", 0), w),
                       Length(e, e.Number("shadow-distancey", 0), w), &shadow,
                       std::clamp(e.Number("shadow-alpha", 255), 0.0, 255.0) / 255);
    }
    const double edge = e.Number("edge-visible", 0) != 0 ? Length(e, e.Number("edge-dist", 0), w) : 0;
    if (edge > 0) {
        const unsigned colour = Color(e, "edge-color", 0);
        for (int k = 0; k < 8; ++k) {
            const double a = k * std::numbers::pi / 4;
            DrawTurnedText(e, dst, text, opacity, edge * std::cos(a), edge * std::sin(a), &colour,
                           std::clamp(e.Number("edge-alpha", 255), 0.0, 255.0) / 255);
        }
    }
    DrawTurnedText(e, dst, text, opacity);
}

// ---- Paths, moving objects, auto shapes, animated pictures -------------------------------------

// The span of a drawn animation: the effect's own, else "duration" ms, else fallback.
double SpanOf(const EffectElement& e, double fallback)
{
    return e.timing.timed ? e.timing.endMs - e.timing.beginMs : e.Number("duration", fallback);
}

double Progress(const EffectElement& e, double t, double fallback)
{
    const double span = SpanOf(e, fallback);
    return span > 0 ? std::clamp(t / span, 0.0, 1.0) : 1.0;
}

struct Subpath
{
    std::vector<double> points; // x, y pairs in pixels
    bool closed = false;
};

// A graphic path in pixels: "path" holds commands as letters followed by their numbers, in
// "metric": M x y (a new piece), L x y (a line), C x1 y1 x2 y2 x y (a cubic curve, laid out as 32
// straight steps), Z (closes the piece); numbers after a command's own repeat it (after M as L).
// Without "path", "points" (x y pairs) is one open piece.
std::vector<Subpath> PathOf(const EffectElement& e, int w, int h)
{
    const int metric = static_cast<int>(e.Number("metric", 3));
    const double sx = metric == 1 ? w * 0.01 : metric == 3 ? w : 1;
    const double sy = metric == 1 ? h * 0.01 : metric == 3 ? h : 1;
    std::vector<Subpath> pieces;
    if (!e.attributes.count("path")) {
        Subpath one;
        for (double v : Numbers(e.Text("points"))) {
            one.points.push_back(one.points.size() % 2 ? v * sy : v * sx);
        }
        one.points.resize(one.points.size() / 2 * 2);
        if (!one.points.empty()) {
            pieces.push_back(std::move(one));
        }
        return pieces;
    }
    const std::string text = e.Text("path");
    size_t i = 0;
    char command = 0;
    auto number = [&](double& v) {
        while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == ',')) {
            ++i;
        }
        if (i >= text.size() || std::isalpha(static_cast<unsigned char>(text[i]))) {
            return false;
        }
        std::istringstream in(text.substr(i, 64));
        in.imbue(std::locale::classic());
        if (!(in >> v)) {
            i = text.size();
            return false;
        }
        const std::streamoff used =
            in.eof() ? static_cast<std::streamoff>(text.size() - i) : static_cast<std::streamoff>(in.tellg());
        i += static_cast<size_t>(std::max<std::streamoff>(1, used));
        return true;
    };
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (std::isspace(c) || c == ',') {
            ++i;
            continue;
        }
        if (std::isalpha(c)) {
            command = static_cast<char>(std::toupper(c));
            ++i;
            if (command == 'Z') {
                if (!pieces.empty()) {
                    pieces.back().closed = true;
                }
                continue;
            }
        }
        double v[6];
        const int count = command == 'C' ? 6 : command == 'M' || command == 'L' ? 2 : 0;
        bool whole = count > 0;
        for (int k = 0; k < count && whole; ++k) {
            whole = number(v[k]);
        }
        if (!whole) {
            // Not a command this reader knows, or numbers missing: the rest is passed over.
            if (count == 0 || i >= text.size() || !std::isalpha(static_cast<unsigned char>(text[i]))) {
                ++i;
            }
            continue;
        }
        for (int k = 0; k < count; ++k) {
            v[k] *= k % 2 ? sy : sx;
        }
        if (command == 'M' || pieces.empty() || pieces.back().closed) {
            pieces.push_back({});
            if (command != 'M' && pieces.size() > 1) {
                const Subpath& before = pieces[pieces.size() - 2];
                pieces.back().points = {before.points[0], before.points[1]};
            }
        }
        std::vector<double>& p = pieces.back().points;
        if (command == 'C' && p.size() >= 2) {
            const double x0 = p[p.size() - 2], y0 = p[p.size() - 1];
            for (int k = 1; k <= 32; ++k) {
                const double u = k / 32.0, a = (1 - u) * (1 - u) * (1 - u), b = 3 * u * (1 - u) * (1 - u),
                             cc = 3 * u * u * (1 - u), d = u * u * u;
                p.push_back(a * x0 + b * v[0] + cc * v[2] + d * v[4]);
                p.push_back(a * y0 + b * v[1] + cc * v[3] + d * v[5]);
            }
        } else {
            p.push_back(command == 'C' ? v[4] : v[0]);
            p.push_back(command == 'C' ? v[5] : v[1]);
        }
        if (command == 'M') {
            command = 'L';
        }
    }
    return pieces;
}

double PathLength(const std::vector<Subpath>& pieces)
{
    double total = 0;
    for (const Subpath& piece : pieces) {
        const std::vector<double>& p = piece.points;
        for (size_t i = 2; i + 1 < p.size(); i += 2) {
            total += std::hypot(p[i] - p[i - 2], p[i + 1] - p[i - 1]);
        }
        if (piece.closed && p.size() >= 4) {
            total += std::hypot(p[0] - p[p.size() - 2], p[1] - p[p.size() - 1]);
        }
    }
    return total;
}

// The first length pixels of a path: its pieces in order, the last one cut where the length
// ends; a closed piece not drawn whole is left open.
std::vector<Subpath> PathPart(std::vector<Subpath> pieces, double length)
{
    std::vector<Subpath> part;
    for (Subpath& piece : pieces) {
        if (length <= 0) {
            break;
        }
        std::vector<double> p = piece.points;
        if (piece.closed && p.size() >= 4) {
            p.push_back(p[0]);
            p.push_back(p[1]);
        }
        Subpath drawn;
        drawn.points = {p[0], p[1]};
        for (size_t i = 2; i + 1 < p.size() && length > 0; i += 2) {
            const double dx = p[i] - p[i - 2], dy = p[i + 1] - p[i - 1], len = std::hypot(dx, dy);
            const double k = len > length ? length / len : 1.0;
            drawn.points.push_back(p[i - 2] + dx * k);
            drawn.points.push_back(p[i - 1] + dy * k);
            length -= len;
        }
        if (length >= 0) {
            drawn = std::move(piece); // the whole piece, closed as it is
        }
        part.push_back(std::move(drawn));
    }
    return part;
}

// The point of a path at a fraction (0..1) of its length.
void PointAlong(const std::vector<Subpath>& pieces, double fraction, double& x, double& y)
{
    x = y = 0;
    if (pieces.empty() || pieces[0].points.size() < 2) {
        return;
    }
    x = pieces[0].points[0];
    y = pieces[0].points[1];
    double left = PathLength(pieces) * std::clamp(fraction, 0.0, 1.0);
    for (const Subpath& part : PathPart(pieces, left)) {
        if (part.points.size() >= 2) {
            x = part.points[part.points.size() - 2];
            y = part.points[part.points.size() - 1];
            if (part.closed && PathLength({part}) <= left + 1e-9) {
                x = part.points[0];
                y = part.points[1];
            }
            left -= PathLength({part});
        }
    }
}

// Draws the pieces of a path with the shapes' pen and brush: a closed piece as a polygon (filled
// as a polygon is), an open one as a polyline.
void PaintPath(const EffectElement& e, const Bgra& src, Bgra& dst, const std::vector<Subpath>& pieces)
{
    CopyPicture(src, dst);
    std::vector<uint8_t> before;
    for (const Subpath& piece : pieces) {
        if (piece.points.size() < 4) {
            continue;
        }
        EffectElement one = e;
        one.attributes["metric"] = "0";
        std::string points;
        for (double v : piece.points) {
            points += Fixed(v) + " ";
        }
        one.attributes["points"] = points;
        before.assign(dst.data, dst.data + static_cast<size_t>(dst.stride) * dst.height);
        const Bgra from{before.data(), dst.stride, dst.width, dst.height};
        PaintShape(one, from, dst, piece.closed ? Drawn::Polygon : Drawn::Polyline);
    }
}

// An animated WebP file's pictures, composed as its frames' blending and disposal say (libwebp's
// animation decoder: FFmpeg decodes no animated WebP); false when the file is no WebP or damaged.
struct AnimatedPicture;
bool LoadAnimatedWebP(const std::string& path, AnimatedPicture& animation);

// An animated picture file (GIF, APNG, WebP) decoded to its pictures, each shown from its start (ms)
// to the next one's, for totalMs in all; kept while the file stays the same.
struct AnimatedPicture
{
    std::vector<std::shared_ptr<const FilePicture>> pictures;
    std::vector<double> startMs;
    double totalMs = 0;
};

std::shared_ptr<const AnimatedPicture> LoadAnimation(const std::string& path)
{
    static FileCache<AnimatedPicture> cache(8);
    std::optional<std::filesystem::file_time_type> stamp;
    if (std::shared_ptr<const AnimatedPicture> kept = cache.Find(path, stamp)) {
        return kept;
    }
    if (!stamp) {
        return {};
    }
    auto animation = std::make_shared<AnimatedPicture>();
    if (LoadAnimatedWebP(path, *animation)) {
        return cache.Keep(path, *stamp, animation);
    }
    AVFormatContext* format = nullptr;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const std::string url = "file:" + path;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // A bound on what one file may hold in memory: 512 MB of pictures.
    constexpr size_t kMaxBytes = size_t(512) << 20;
    size_t bytes = 0;
    if (packet && frame && avformat_open_input(&format, url.c_str(), nullptr, &options) >= 0 &&
        avformat_find_stream_info(format, nullptr) >= 0) {
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* decoder =
            stream >= 0 ? avcodec_find_decoder(format->streams[stream]->codecpar->codec_id) : nullptr;
        codec = decoder ? avcodec_alloc_context3(decoder) : nullptr;
        if (codec && avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) >= 0 &&
            avcodec_open2(codec, decoder, nullptr) >= 0) {
            const AVRational base = format->streams[stream]->time_base;
            double lastEnd = 0;
            auto take = [&]() {
                while (avcodec_receive_frame(codec, frame) >= 0) {
                    auto picture = std::make_shared<FilePicture>();
                    SwsContext* sws = sws_getContext(
                        frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
                        frame->height, AV_PIX_FMT_BGRA, SWS_BICUBIC, nullptr, nullptr, nullptr);
                    const size_t size = static_cast<size_t>(frame->width) * frame->height * 4;
                    if (sws && bytes + size <= kMaxBytes) {
                        picture->width = frame->width;
                        picture->height = frame->height;
                        picture->bgra.resize(size);
                        uint8_t* out[4] = {picture->bgra.data(), nullptr, nullptr, nullptr};
                        int stride[4] = {frame->width * 4, 0, 0, 0};
                        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, out, stride);
                        const AVPixFmtDescriptor* d =
                            av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
                        if (d && !(d->flags & (AV_PIX_FMT_FLAG_ALPHA | AV_PIX_FMT_FLAG_PAL))) {
                            for (size_t i = 3; i < picture->bgra.size(); i += 4) {
                                picture->bgra[i] = 255;
                            }
                        }
                        bytes += size;
                        const int64_t pts = frame->best_effort_timestamp;
                        double start = pts == AV_NOPTS_VALUE ? lastEnd : pts * av_q2d(base) * 1000;
                        start = std::max(start, animation->startMs.empty() ? 0.0 : animation->startMs.back());
                        const double length =
                            frame->pkt_duration > 0 ? frame->pkt_duration * av_q2d(base) * 1000 : 100;
                        animation->pictures.push_back(std::move(picture));
                        animation->startMs.push_back(start);
                        lastEnd = start + length;
                    }
                    if (sws) {
                        sws_freeContext(sws);
                    }
                    av_frame_unref(frame);
                }
            };
            while (av_read_frame(format, packet) >= 0) {
                if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0) {
                    take();
                }
                av_packet_unref(packet);
            }
            if (avcodec_send_packet(codec, nullptr) >= 0) {
                take();
            }
            animation->totalMs = lastEnd;
        }
    }
    av_dict_free(&options);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    if (animation->pictures.empty()) {
        return {};
    }
    // Starts counted from the first picture's.
    const double first = animation->startMs.front();
    for (double& start : animation->startMs) {
        start -= first;
    }
    animation->totalMs = std::max(animation->totalMs - first, animation->startMs.back() + 1);
    return cache.Keep(path, *stamp, animation);
}

bool LoadAnimatedWebP(const std::string& path, AnimatedPicture& animation)
{
    std::ifstream in(path, std::ios::binary);
    char head[12] = {};
    if (!in.read(head, sizeof head) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WEBP", 4) != 0) {
        return false;
    }
    in.seekg(0);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        return false;
    }
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    const WebPData data = {bytes.data(), bytes.size()};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (!decoder) {
        return false;
    }
    WebPAnimInfo info;
    constexpr size_t kMaxBytes = size_t(512) << 20;
    size_t held = 0;
    double previous = 0;
    if (WebPAnimDecoderGetInfo(decoder, &info) && info.canvas_width > 0 && info.canvas_height > 0) {
        const size_t size = static_cast<size_t>(info.canvas_width) * info.canvas_height * 4;
        uint8_t* canvas = nullptr;
        int end = 0; // the frame's end, in ms
        while (held + size <= kMaxBytes && WebPAnimDecoderHasMoreFrames(decoder) &&
               WebPAnimDecoderGetNext(decoder, &canvas, &end)) {
            auto picture = std::make_shared<FilePicture>();
            picture->width = static_cast<int>(info.canvas_width);
            picture->height = static_cast<int>(info.canvas_height);
            picture->bgra.assign(canvas, canvas + size);
            held += size;
            animation.pictures.push_back(std::move(picture));
            animation.startMs.push_back(previous);
            previous = std::max(previous, static_cast<double>(end));
        }
    }
    WebPAnimDecoderDelete(decoder);
    animation.totalMs = std::max(previous, animation.startMs.empty() ? 0.0 : animation.startMs.back() + 1);
    return !animation.pictures.empty();
}

// The picture of an animation at ms from its start; over and over when looped, else its last
// picture stays after its end.
std::shared_ptr<const FilePicture> PictureAt(const AnimatedPicture& a, double ms, bool loop)
{
    if (a.pictures.empty()) {
        return {};
    }
    ms = std::max(0.0, ms);
    if (loop && a.totalMs > 0) {
        ms = std::fmod(ms, a.totalMs);
    }
    const auto after = std::upper_bound(a.startMs.begin(), a.startMs.end(), ms + 1e-6);
    const size_t i = after == a.startMs.begin() ? 0 : static_cast<size_t>(after - a.startMs.begin()) - 1;
    return a.pictures[i];
}

// The corners of an auto shape in its box (l, t, r, b in pixels): "shape" 0 rectangle, 1
// ellipse, 2 triangle (its tip at the top's middle), 3 right triangle (its right angle at the
// bottom left), 4 diamond, 5 pentagon, 6 hexagon, 7 five-pointed star (its inner corners at
// "radiusratio" of the outer, 0.38), 8 arrow to the right, 9 arrow to the left; turned by "angle"
// degrees (counter-clockwise) about the box's centre.
std::vector<double> AutoShape(const EffectElement& e, double l, double t, double r, double b)
{
    const int shape = static_cast<int>(e.Number("shape", 0));
    const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
    std::vector<double> p;
    auto add = [&](double u, double v) { // u, v: -1..1 across the box
        p.push_back(cx + u * rx);
        p.push_back(cy + v * ry);
    };
    auto regular = [&](int corners, double inner) {
        const int n = inner > 0 ? corners * 2 : corners;
        for (int k = 0; k < n; ++k) {
            const double a = -std::numbers::pi / 2 + k * 2 * std::numbers::pi / n;
            const double radius = inner > 0 && k % 2 ? inner : 1.0;
            add(radius * std::cos(a), radius * std::sin(a));
        }
    };
    switch (shape) {
    case 1:
        regular(96, 0);
        break;
    case 2:
        add(0, -1), add(1, 1), add(-1, 1);
        break;
    case 3:
        add(-1, -1), add(1, 1), add(-1, 1);
        break;
    case 4:
        add(0, -1), add(1, 0), add(0, 1), add(-1, 0);
        break;
    case 5:
        regular(5, 0);
        break;
    case 6:
        regular(6, 0);
        break;
    case 7:
        regular(5, std::clamp(e.Number("radiusratio", 0.38), 0.05, 1.0));
        break;
    case 8:
    case 9: {
        const double s = shape == 8 ? 1 : -1;
        add(-s, -0.4), add(s * 0.2, -0.4), add(s * 0.2, -1), add(s, 0), add(s * 0.2, 1), add(s * 0.2, 0.4),
            add(-s, 0.4);
        break;
    }
    default:
        add(-1, -1), add(1, -1), add(1, 1), add(-1, 1);
    }
    const double a = -e.Number("angle", 0) * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    for (size_t i = 0; i + 1 < p.size(); i += 2) {
        const double x = p[i] - cx, y = p[i + 1] - cy;
        p[i] = cx + x * c - y * s;
        p[i + 1] = cy + x * s + y * c;
    }
    return p;
}

// A box of the element in pixels ("left", "top", "right", "bottom" in "metric").
void BoxOf(const EffectElement& e, int w, int h, double& l, double& t, double& r, double& b)
{
    const int metric = static_cast<int>(e.Number("metric", 3));
    const double sx = metric == 1 ? w * 0.01 : metric == 3 ? w : 1;
    const double sy = metric == 1 ? h * 0.01 : metric == 3 ? h : 1;
    l = e.Number("left", 0) * sx;
    t = e.Number("top", 0) * sy;
    r = e.Number("right", w / sx) * sx;
    b = e.Number("bottom", h / sy) * sy;
}

// An element whose box is the pixel box given.
EffectElement InPixels(const EffectElement& e, double l, double t, double r, double b)
{
    EffectElement one = e;
    one.attributes["metric"] = "0";
    one.attributes["left"] = Fixed(l);
    one.attributes["top"] = Fixed(t);
    one.attributes["right"] = Fixed(r);
    one.attributes["bottom"] = Fixed(b);
    return one;
}

// A drawn text through our own code (turned or round).
void TurnedText(const EffectElement& e, const Bgra& src, Bgra& dst, double)
{
    CopyPicture(src, dst);
    DrawTurnedText(e, dst, e.Text("text"), 1);
}

const std::map<std::string, VideoEffect>& VideoEffects()
{
    using E = const EffectElement&;
    static const std::map<std::string, VideoEffect> table = {
        // Adjustments: "level" -100..100 where 0 changes nothing, unless named otherwise.
        {"ImageTransform-AdjustBrightness", {[](E e, int, int) {
             return "eq=brightness=" + Fixed(std::clamp(e.Number("level", 0), -100.0, 100.0) / 100);
         }}},
        {"ImageTransform-AdjustBrightnessEx", {[](E e, int, int) {
             return "eq=brightness=" + Fixed(std::clamp(e.Number("brightness", 0), -100.0, 100.0) / 100) +
                    ":contrast=" + Fixed(1 + std::clamp(e.Number("contrast", 0), -100.0, 100.0) / 100) +
                    ":gamma=" + Fixed(std::clamp(e.Number("gamma", 1), 0.1, 10.0));
         }}},
        {"ImageTransform-AdjustContrast", {[](E e, int, int) {
             return "eq=contrast=" + Fixed(1 + std::clamp(e.Number("level", 0), -100.0, 100.0) / 100);
         }}},
        {"ImageTransform-AdjustGamma",
         {[](E e, int, int) { return "eq=gamma=" + Fixed(std::clamp(e.Number("gamma", 1), 0.1, 10.0)); }}},
        {"ImageTransform-AdjustEqualize", {[](E, int, int) { return std::string("histeq"); }}},
        {"ImageTransform-AdjustGrayscale", {[](E, int, int) { return std::string("hue=s=0"); }}},
        {"ImageTransform-AdjustInvert", {[](E, int, int) { return std::string("negate"); }}},
        {"ImageTransform-AdjustAutocontrast",
         {[](E, int, int) { return std::string("normalize=independence=0:smoothing=0"); }}},
        {"ImageTransform-AdjustAutolevels",
         {[](E, int, int) { return std::string("normalize=independence=1:smoothing=0"); }}},
        {"ImageTransform-AdjustHue",
         {[](E e, int, int) { return "hue=h=" + Fixed(std::fmod(e.Number("hue", 0), 360.0)); }}},
        {"ImageTransform-AdjustSaturation", {[](E e, int, int) {
             return "hue=s=" + Fixed(1 + std::clamp(e.Number("level", 0), -100.0, 900.0) / 100);
         }}},
        {"ImageTransform-AdjustPosterize", {[](E e, int, int) {
             const std::string n =
                 std::to_string(static_cast<int>(std::clamp(e.Number("levels", 4), 2.0, 256.0)));
             const std::string x = "'floor(val*" + n + "/256)*255/(" + n + "-1)'";
             return "lutrgb=r=" + x + ":g=" + x + ":b=" + x;
         }}},
        {"ImageTransform-AdjustTemperature", {[](E e, int, int) {
             return "colortemperature=temperature=" +
                    Fixed(std::clamp(e.Number("temperature", 6500), 1000.0, 40000.0));
         }}},
        {"ImageTransform-AdjustColorize", {[](E e, int, int) {
             return "colorize=hue=" + Fixed(std::clamp(e.Number("hue", 0), 0.0, 360.0)) +
                    ":saturation=" + Fixed(std::clamp(e.Number("saturation", 50), 0.0, 100.0) / 100) +
                    ":lightness=0:mix=1";
         }}},
        {"ImageTransform-AdjustThreshold", {[](E e, int, int) {
             const std::string level =
                 std::to_string(static_cast<int>(std::clamp(e.Number("level", 128), 0.0, 255.0)));
             return "lutyuv=y='if(gte(val," + level + "),235,16)':u=128:v=128";
         }}},
        {"ImageTransform-AdjustSepia", {[](E, int, int) {
             return std::string(
                 "colorchannelmixer=rr=0.393:rg=0.769:rb=0.189:gr=0.349:gg=0.686:gb=0.168:br=0.272:"
                 "bg=0.534:bb=0.131");
         }}},
        {"ImageTransform-AdjustAutobrightness",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              // The mean brightness is moved to "target" (128).
              double sum = 0;
              for (int y = 0; y < src.height; ++y) {
                  for (int x = 0; x < src.width; ++x) {
                      const uint8_t* p = src.data + y * src.stride + x * 4;
                      sum += 0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2];
                  }
              }
              const double shift =
                  std::clamp(e.Number("target", 128), 0.0, 255.0) - sum / std::max(1, src.width * src.height);
              for (int y = 0; y < src.height; ++y) {
                  for (int x = 0; x < src.width; ++x) {
                      const uint8_t* p = src.data + y * src.stride + x * 4;
                      uint8_t* q = dst.At(x, y);
                      for (int c = 0; c < 3; ++c) {
                          q[c] = static_cast<uint8_t>(std::clamp(std::lround(p[c] + shift), 0L, 255L));
                      }
                      q[3] = p[3];
                  }
              }
          }}},

        // Image effects: "radius" / "size" / "amount" as named.
        {"ImageTransform-EffectBlur", {[](E e, int, int) {
             return "avgblur=sizeX=" +
                    std::to_string(static_cast<int>(std::clamp(e.Number("radius", 2), 1.0, 64.0)));
         }}},
        {"ImageTransform-EffectSharpen", {[](E e, int, int) {
             return "unsharp=5:5:" + Fixed(std::clamp(e.Number("amount", 1), -2.0, 5.0)) + ":5:5:0";
         }}},
        {"ImageTransform-EffectMosaic", {[](E e, int, int) {
             const std::string s =
                 std::to_string(static_cast<int>(std::clamp(e.Number("size", 8), 1.0, 256.0)));
             return "pixelize=width=" + s + ":height=" + s;
         }}},
        {"ImageTransform-EffectGaussianBlur", {[](E e, int, int) {
             return "gblur=sigma=" + Fixed(std::clamp(e.Number("radius", 2), 0.1, 64.0));
         }}},
        {"ImageTransform-EffectNoise", {[](E e, int, int) {
             return "noise=alls=" +
                    std::to_string(static_cast<int>(std::clamp(e.Number("amount", 20), 0.0, 100.0))) +
                    ":allf=t";
         }}},
        {"ImageTransform-EffectDiffuse",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              const double r = std::clamp(e.Number("radius", 3), 0.0, 64.0);
              Remap(src, dst, [r](double x, double y, double& sx, double& sy) {
                  sx = std::round(x + (Hash(uint32_t(x), uint32_t(y), 1) * 2 - 1) * r);
                  sy = std::round(y + (Hash(uint32_t(x), uint32_t(y), 2) * 2 - 1) * r);
              });
          }}},
        {"ImageTransform-EffectMotionBlur", {[](E e, int, int) {
             const int n = static_cast<int>(std::clamp(e.Number("length", 9), 1.0, 49.0));
             std::string m;
             for (int i = 0; i < n; ++i) {
                 m += (i ? " " : "") + std::string("1");
             }
             return "convolution=0m='" + m + "':0rdiv=1/" + std::to_string(n) + ":0mode=row:1m='" + m +
                    "':1rdiv=1/" + std::to_string(n) + ":1mode=row:2m='" + m + "':2rdiv=1/" +
                    std::to_string(n) + ":2mode=row";
         }}},
        {"ImageTransform-EffectEmboss",
         {[](E, int, int) { return Convolution("-2 -1 0 -1 1 1 0 1 2", "1"); }}},
        {"ImageTransform-EffectMinimal", {[](E e, int, int) {
             return Repeat("erosion", static_cast<int>(std::clamp(e.Number("radius", 1), 1.0, 16.0)));
         }}},
        {"ImageTransform-EffectMaximal", {[](E e, int, int) {
             return Repeat("dilation", static_cast<int>(std::clamp(e.Number("radius", 1), 1.0, 16.0)));
         }}},
        {"ImageTransform-EffectDeinterlace",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              // The kept field's lines stand; each line of the other is the mean of its neighbours.
              const int kept = static_cast<int>(e.Number("field", 0)) & 1;
              for (int y = 0; y < src.height; ++y) {
                  for (int x = 0; x < src.width; ++x) {
                      const uint8_t* p = src.data + y * src.stride + x * 4;
                      uint8_t* q = dst.At(x, y);
                      if ((y & 1) == kept) {
                          std::copy_n(p, 4, q);
                          continue;
                      }
                      const int up = y > 0 ? y - 1 : y + 1, down = y + 1 < src.height ? y + 1 : y - 1;
                      const uint8_t* a = src.data + std::clamp(up, 0, src.height - 1) * src.stride + x * 4;
                      const uint8_t* b = src.data + std::clamp(down, 0, src.height - 1) * src.stride + x * 4;
                      for (int c = 0; c < 4; ++c) {
                          q[c] = static_cast<uint8_t>((a[c] + b[c] + 1) / 2);
                      }
                  }
              }
          }}},
        {"ImageTransform-EffectMedian", {[](E e, int, int) {
             return "median=radius=" +
                    std::to_string(static_cast<int>(std::clamp(e.Number("radius", 1), 1.0, 127.0)));
         }}},
        {"ImageTransform-EffectCinema", {[](E e, int w, int h) {
             // Black bars above and below leave a picture of "ratio" (width to height).
             const double ratio = std::clamp(e.Number("ratio", 2.35), 0.5, 10.0);
             const int bar = std::max(0, static_cast<int>((h - w / ratio) / 2));
             if (bar == 0) {
                 return std::string("null");
             }
             const std::string b = std::to_string(bar);
             return "drawbox=x=0:y=0:w=iw:h=" + b + ":color=black:t=fill,drawbox=x=0:y=ih-" + b +
                    ":w=iw:h=" + b + ":color=black:t=fill";
         }}},
        {"ImageTransform-EffectGlass",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              // Each block of "size" pixels is shifted by its own small amount.
              const int size = static_cast<int>(std::clamp(e.Number("size", 8), 2.0, 256.0));
              const double amount = std::clamp(e.Number("amount", 4), 0.0, 64.0);
              Remap(src, dst, [=](double x, double y, double& sx, double& sy) {
                  const uint32_t bx = uint32_t(x) / size, by = uint32_t(y) / size;
                  sx = x + (Hash(bx, by, 3) * 2 - 1) * amount;
                  sy = y + (Hash(bx, by, 4) * 2 - 1) * amount;
              });
          }}},
        {"ImageTransform-EffectGlassMosaic",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              // Tiles of "size" pixels, each showing its neighbourhood magnified toward its centre.
              const double size = std::clamp(e.Number("size", 16), 2.0, 256.0);
              Remap(src, dst, [=](double x, double y, double& sx, double& sy) {
                  const double cx = (std::floor(x / size) + 0.5) * size,
                               cy = (std::floor(y / size) + 0.5) * size;
                  sx = cx + (x - cx) * 0.5;
                  sy = cy + (y - cy) * 0.5;
              });
          }}},
        {"ImageTransform-EffectWaterColor", {[](E e, int, int) {
             return "median=radius=" +
                    std::to_string(static_cast<int>(std::clamp(e.Number("radius", 3), 1.0, 32.0))) +
                    ",eq=saturation=1.3";
         }}},
        {"ImageTransform-EffectPencilSketch", {[](E e, int, int) {
             return "format=gray,edgedetect=low=" + Fixed(std::clamp(e.Number("low", 10), 0.0, 100.0) / 100) +
                    ":high=" + Fixed(std::clamp(e.Number("high", 30), 0.0, 100.0) / 100) + ",negate";
         }}},
        {"ImageTransform-EffectGlow", {[](E e, int, int) {
             return "split[a][b];[b]gblur=sigma=" + Fixed(std::clamp(e.Number("radius", 8), 0.1, 64.0)) +
                    "[c];[a][c]blend=all_mode=screen:all_opacity=" +
                    Fixed(std::clamp(e.Number("amount", 50), 0.0, 100.0) / 100);
         }}},
        {"ImageTransform-EffectGlow2", {[](E e, int, int) {
             return "split[a][b];[b]gblur=sigma=" + Fixed(std::clamp(e.Number("radius", 8), 0.1, 64.0)) +
                    "[c];[a][c]blend=all_mode=lighten:all_opacity=" +
                    Fixed(std::clamp(e.Number("amount", 50), 0.0, 100.0) / 100);
         }}},
        {"ImageTransform-EffectSoftFocus", {[](E e, int, int) {
             return "split[a][b];[b]gblur=sigma=" + Fixed(std::clamp(e.Number("radius", 4), 0.1, 64.0)) +
                    "[c];[a][c]blend=all_mode=average";
         }}},
        {"ImageTransform-EffectWind",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              // Bright pixels trail to the right over "length" pixels, fading as they go.
              const int length = static_cast<int>(std::clamp(e.Number("length", 10), 1.0, 256.0));
              for (int y = 0; y < src.height; ++y) {
                  for (int c = 0; c < 4; ++c) {
                      double trail = 0;
                      for (int x = 0; x < src.width; ++x) {
                          const uint8_t v = src.data[y * src.stride + x * 4 + c];
                          trail = std::max<double>(v, trail * (1.0 - 1.0 / length));
                          dst.At(x, y)[c] = c == 3 ? v : static_cast<uint8_t>(std::lround(trail));
                      }
                  }
              }
          }}},
        {"ImageTransform-EffectGrayOut", {[](E e, int, int) {
             return "hue=s=" + Fixed(1 - std::clamp(e.Number("level", 50), 0.0, 100.0) / 100);
         }}},
        {"ImageTransform-EffectSnow",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double t) {
              // White flakes, "density" per thousand pixels, falling one pixel a 40 ms.
              const double density = std::clamp(e.Number("density", 5), 0.0, 1000.0) / 1000;
              const int fall = static_cast<int>(t / 40);
              for (int y = 0; y < src.height; ++y) {
                  for (int x = 0; x < src.width; ++x) {
                      const uint8_t* p = src.data + y * src.stride + x * 4;
                      uint8_t* q = dst.At(x, y);
                      std::copy_n(p, 4, q);
                      if (Hash(uint32_t(x), uint32_t(y - fall + 1000000), 5) < density) {
                          q[0] = q[1] = q[2] = 255;
                      }
                  }
              }
          }}},
        {"ImageTransform-EffectShapeMosaic",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              // Cells of "size" pixels, each a shape ("shape" 0 a circle, 1 a diamond) of the
              // cell's mean colour on "backcolor".
              const int size = static_cast<int>(std::clamp(e.Number("size", 12), 2.0, 256.0));
              const int shape = static_cast<int>(e.Number("shape", 0));
              const unsigned back = Color(e, "backcolor", 0);
              const uint8_t backBgr[3] = {static_cast<uint8_t>((back >> 16) & 0xFF),
                                          static_cast<uint8_t>((back >> 8) & 0xFF), static_cast<uint8_t>(back & 0xFF)};
              for (int cy = 0; cy < src.height; cy += size) {
                  for (int cx = 0; cx < src.width; cx += size) {
                      const int w = std::min(size, src.width - cx), h = std::min(size, src.height - cy);
                      double sum[3] = {};
                      for (int y = cy; y < cy + h; ++y) {
                          for (int x = cx; x < cx + w; ++x) {
                              for (int c = 0; c < 3; ++c) {
                                  sum[c] += src.data[y * src.stride + x * 4 + c];
                              }
                          }
                      }
                      for (int y = cy; y < cy + h; ++y) {
                          for (int x = cx; x < cx + w; ++x) {
                              const double dx = (x - cx + 0.5) / size - 0.5, dy = (y - cy + 0.5) / size - 0.5;
                              const bool in = shape == 1 ? std::abs(dx) + std::abs(dy) <= 0.5
                                                         : dx * dx + dy * dy <= 0.25;
                              uint8_t* q = dst.At(x, y);
                              for (int c = 0; c < 3; ++c) {
                                  q[c] = in ? static_cast<uint8_t>(std::lround(sum[c] / (w * h))) : backBgr[c];
                              }
                              q[3] = src.data[y * src.stride + x * 4 + 3];
                          }
                      }
                  }
              }
          }}},
        {"ImageTransform-EffectCanvas",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              // The picture on a woven canvas: threads "size" pixels apart lighten and darken it
              // by up to "level" percent, crossing over and under one another.
              const double level = std::clamp(e.Number("level", 30), 0.0, 100.0) / 100;
              const double size = std::clamp(e.Number("size", 4), 2.0, 64.0);
              for (int y = 0; y < src.height; ++y) {
                  for (int x = 0; x < src.width; ++x) {
                      const double u = std::sin(2 * std::numbers::pi * (x + 0.5) / size);
                      const double v = std::sin(2 * std::numbers::pi * (y + 0.5) / size);
                      const double weave = (u * v + 0.5 * (std::abs(u) - std::abs(v))) / 1.5;
                      const double factor = 1 + level * weave;
                      const uint8_t* p = src.data + y * src.stride + x * 4;
                      uint8_t* q = dst.At(x, y);
                      for (int c = 0; c < 3; ++c) {
                          q[c] = static_cast<uint8_t>(std::clamp(std::lround(p[c] * factor), 0L, 255L));
                      }
                      q[3] = p[3];
                  }
              }
          }}},
        {"ImageTransform-TransformBrokenGlass",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              // Shards around points scattered one in each square of "size" pixels, each shard
              // shifted by up to "shift" pixels its own way, with dark cracks between them.
              const double size = std::clamp(e.Number("size", 40), 4.0, 1024.0);
              const double shift = std::clamp(e.Number("shift", 6), 0.0, 256.0);
              auto seed = [&](int i, int j, double& sx, double& sy) {
                  sx = (i + 0.15 + 0.7 * Hash(uint32_t(i + 4096), uint32_t(j + 4096), 11)) * size;
                  sy = (j + 0.15 + 0.7 * Hash(uint32_t(i + 4096), uint32_t(j + 4096), 12)) * size;
              };
              for (int y = 0; y < src.height; ++y) {
                  for (int x = 0; x < src.width; ++x) {
                      const int ci = static_cast<int>(std::floor(x / size)), cj = static_cast<int>(std::floor(y / size));
                      double best = 1e18, second = 1e18;
                      int bi = ci, bj = cj;
                      for (int j = cj - 1; j <= cj + 1; ++j) {
                          for (int i = ci - 1; i <= ci + 1; ++i) {
                              double sx = 0, sy = 0;
                              seed(i, j, sx, sy);
                              const double d = std::hypot(x + 0.5 - sx, y + 0.5 - sy);
                              if (d < best) {
                                  second = best;
                                  best = d;
                                  bi = i;
                                  bj = j;
                              } else if (d < second) {
                                  second = d;
                              }
                          }
                      }
                      const double ox = (Hash(uint32_t(bi + 4096), uint32_t(bj + 4096), 13) * 2 - 1) * shift;
                      const double oy = (Hash(uint32_t(bi + 4096), uint32_t(bj + 4096), 14) * 2 - 1) * shift;
                      uint8_t* q = dst.At(x, y);
                      Sample(src, x - ox, y - oy, q);
                      if (second - best < 1.0) {
                          q[0] = q[1] = q[2] = 0; // the crack between two shards
                      }
                  }
              }
          }}},
        {"ImageTransform-EffectParticles",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double t) {
              // "count" round particles of "size" pixels' radius and "color", each starting at its
              // own place and drifting its own way at up to "speed" pixels a second, wrapping at
              // the edges.
              const int count = static_cast<int>(std::clamp(e.Number("count", 50), 0.0, 10000.0));
              const double radius = std::clamp(e.Number("size", 2), 0.5, 64.0);
              const double speed = std::clamp(e.Number("speed", 40), 0.0, 10000.0);
              const unsigned color = Color(e, "color", 0xFFFFFF);
              const uint8_t bgr[3] = {static_cast<uint8_t>((color >> 16) & 0xFF),
                                      static_cast<uint8_t>((color >> 8) & 0xFF), static_cast<uint8_t>(color & 0xFF)};
              for (int y = 0; y < src.height; ++y) {
                  std::copy_n(src.data + y * src.stride, src.width * 4, dst.At(0, y));
              }
              const double w = src.width, h = src.height;
              for (int n = 0; n < count; ++n) {
                  const double angle = Hash(uint32_t(n), 21) * 2 * std::numbers::pi;
                  const double v = speed * (0.5 + 0.5 * Hash(uint32_t(n), 22)) * t / 1000;
                  const double px = std::fmod(std::fmod(Hash(uint32_t(n), 23) * w + std::cos(angle) * v, w) + w, w);
                  const double py = std::fmod(std::fmod(Hash(uint32_t(n), 24) * h + std::sin(angle) * v, h) + h, h);
                  for (int y = std::max(0, static_cast<int>(py - radius - 1));
                       y <= std::min(src.height - 1, static_cast<int>(py + radius + 1)); ++y) {
                      for (int x = std::max(0, static_cast<int>(px - radius - 1));
                           x <= std::min(src.width - 1, static_cast<int>(px + radius + 1)); ++x) {
                          const double cover =
                              std::clamp(radius + 0.5 - std::hypot(x + 0.5 - px, y + 0.5 - py), 0.0, 1.0);
                          uint8_t* q = dst.At(x, y);
                          for (int c = 0; c < 3; ++c) {
                              q[c] = static_cast<uint8_t>(std::lround(q[c] + (bgr[c] - q[c]) * cover));
                          }
                      }
                  }
              }
          }}},
        {"ImageTransform-EffectNewsprint",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              // Black dots on white in cells of "size" pixels, as large as the cell is dark.
              const double size = std::clamp(e.Number("size", 6), 2.0, 64.0);
              for (int y = 0; y < src.height; ++y) {
                  for (int x = 0; x < src.width; ++x) {
                      const uint8_t* p = src.data + y * src.stride + x * 4;
                      const double light = (0.114 * p[0] + 0.587 * p[1] + 0.299 * p[2]) / 255;
                      const double dx = std::fmod(x, size) / size - 0.5, dy = std::fmod(y, size) / size - 0.5;
                      const bool dot = std::sqrt(dx * dx + dy * dy) < (1 - light) * 0.7071;
                      uint8_t* q = dst.At(x, y);
                      q[0] = q[1] = q[2] = dot ? 0 : 255;
                      q[3] = p[3];
                  }
              }
          }}},
        {"ImageTransform-EffectTVSimulation",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double t) {
              // Dark scan lines every other row and a little moving noise.
              const double dark = 1 - std::clamp(e.Number("level", 40), 0.0, 100.0) / 100;
              for (int y = 0; y < src.height; ++y) {
                  for (int x = 0; x < src.width; ++x) {
                      const uint8_t* p = src.data + y * src.stride + x * 4;
                      uint8_t* q = dst.At(x, y);
                      const double n = (Hash(uint32_t(x), uint32_t(y), uint32_t(t)) - 0.5) * 24;
                      for (int c = 0; c < 3; ++c) {
                          q[c] = static_cast<uint8_t>(
                              std::clamp((p[c] + n) * ((y & 1) ? dark : 1.0), 0.0, 255.0));
                      }
                      q[3] = p[3];
                  }
              }
          }}},
        {"ImageTransform-EffectKenBurns",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double t) {
              // From the whole picture to "zoom" times closer on ("x", "y", fractions) over "duration" ms.
              const double zoom = std::clamp(e.Number("zoom", 1.5), 0.1, 16.0);
              const double span =
                  e.timing.timed ? e.timing.endMs - e.timing.beginMs : e.Number("duration", 5000);
              const double k = span > 0 ? std::clamp(t / span, 0.0, 1.0) : 1;
              const double z = 1 + (zoom - 1) * k;
              const double cx = src.width * (0.5 + (std::clamp(e.Number("x", 0.5), 0.0, 1.0) - 0.5) * k);
              const double cy = src.height * (0.5 + (std::clamp(e.Number("y", 0.5), 0.0, 1.0) - 0.5) * k);
              Remap(src, dst, [=](double x, double y, double& sx, double& sy) {
                  sx = cx + (x - src.width / 2.0) / z;
                  sy = cy + (y - src.height / 2.0) / z;
              });
          }}},
        {"ImageTransform-EffectSetAlphaChannel",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              const auto alpha = static_cast<uint8_t>(std::clamp(e.Number("alpha", 255), 0.0, 255.0));
              for (int y = 0; y < src.height; ++y) {
                  for (int x = 0; x < src.width; ++x) {
                      std::copy_n(src.data + y * src.stride + x * 4, 3, dst.At(x, y));
                      dst.At(x, y)[3] = alpha;
                  }
              }
          }}},
        {"ImageTransform-EffectZoomingSphere",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              // A lens of "radius" (fraction of the smaller side) at the centre magnifying "zoom" times.
              const double r =
                  std::clamp(e.Number("radius", 0.4), 0.01, 2.0) * std::min(src.width, src.height);
              const double zoom = std::clamp(e.Number("zoom", 2), 0.1, 16.0);
              const double cx = src.width / 2.0, cy = src.height / 2.0;
              Remap(src, dst, [=](double x, double y, double& sx, double& sy) {
                  const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
                  if (d < r) {
                      const double f = 1 / zoom + (1 - 1 / zoom) * (d / r) * (d / r);
                      sx = cx + dx * f;
                      sy = cy + dy * f;
                  }
              });
          }}},
        {"ImageTransform-EffectWaterMirrow",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double t) {
              // The picture above "level" (fraction of the height) mirrored below it in moving waves.
              const double level = std::clamp(e.Number("level", 0.5), 0.0, 1.0) * src.height;
              Remap(src, dst, [=](double x, double y, double& sx, double& sy) {
                  if (y > level) {
                      sy = 2 * level - y;
                      sx = x + 3 * std::sin(y / 4 + t / 200);
                  }
              });
          }}},
        {"ImageTransform-EffectColorExchange",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              // Pixels near "from" (within "tolerance" per channel) take "to"; colours are 0x00BBGGRR.
              const unsigned from = Color(e, "from", 0x0000FF), to = Color(e, "to", 0xFF0000);
              const int tolerance = static_cast<int>(std::clamp(e.Number("tolerance", 32), 0.0, 255.0));
              const int fr = from & 0xFF, fg = (from >> 8) & 0xFF, fb = (from >> 16) & 0xFF;
              for (int y = 0; y < src.height; ++y) {
                  for (int x = 0; x < src.width; ++x) {
                      const uint8_t* p = src.data + y * src.stride + x * 4;
                      uint8_t* q = dst.At(x, y);
                      std::copy_n(p, 4, q);
                      if (std::abs(p[2] - fr) <= tolerance && std::abs(p[1] - fg) <= tolerance &&
                          std::abs(p[0] - fb) <= tolerance) {
                          q[2] = to & 0xFF;
                          q[1] = (to >> 8) & 0xFF;
                          q[0] = (to >> 16) & 0xFF;
                      }
                  }
              }
          }}},
        {"ImageTransform-EffectAnaglyph3d",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              // Red from "shift" pixels to the left, green and blue from as far to the right.
              const int shift = static_cast<int>(std::clamp(e.Number("shift", 4), 0.0, 256.0));
              for (int y = 0; y < src.height; ++y) {
                  for (int x = 0; x < src.width; ++x) {
                      const uint8_t* l = src.data + y * src.stride + std::max(0, x - shift) * 4;
                      const uint8_t* r = src.data + y * src.stride + std::min(src.width - 1, x + shift) * 4;
                      uint8_t* q = dst.At(x, y);
                      q[0] = r[0];
                      q[1] = r[1];
                      q[2] = l[2];
                      q[3] = src.data[y * src.stride + x * 4 + 3];
                  }
              }
          }}},
        // A sharp horizontal band ("position" 0..1 its middle, "size" 0..1 its height) with the
        // picture blurred ("radius") beyond it, the blur growing over a band's half-height.
        {"ImageTransform-EffectTiltShift", {[](E e, int, int) {
             const double position = std::clamp(e.Number("position", 0.5), 0.0, 1.0);
             const double half = std::clamp(e.Number("size", 0.3), 0.02, 1.0) / 2;
             return "split[a][b];[b]gblur=sigma=" + Fixed(std::clamp(e.Number("radius", 6), 0.1, 64.0)) +
                    "[c];[a][c]blend=all_expr='A+(B-A)*clip((abs((Y+0.5)/H-" + Fixed(position) + ")-" +
                    Fixed(half) + ")/" + Fixed(half) + ",0,1)'";
         }}},
        // The picture made smaller ("scale" 0.1..1) in the middle of its own blurred copy
        // ("radius"), which fills the frame around it.
        {"ImageTransform-TransformFillBackground", {[](E e, int w, int h) {
             const double scale = std::clamp(e.Number("scale", 0.8), 0.1, 1.0);
             const int sw = std::max(2, static_cast<int>(w * scale) / 2 * 2);
             const int sh = std::max(2, static_cast<int>(h * scale) / 2 * 2);
             return "split[a][b];[b]gblur=sigma=" + Fixed(std::clamp(e.Number("radius", 20), 0.1, 64.0)) +
                    "[bg];[a]scale=" + std::to_string(sw) + ":" + std::to_string(sh) +
                    "[fg];[bg][fg]overlay=x=" + std::to_string((w - sw) / 2 / 2 * 2) +
                    ":y=" + std::to_string((h - sh) / 2 / 2 * 2);
         }}},
        {"ImageTransform-EffectVignette", {[](E e, int, int) {
             return "vignette=angle=" +
                    Fixed(std::clamp(e.Number("angle", 36), 0.0, 90.0) * std::numbers::pi / 180);
         }}},
        {"ImageTransform-EffectRectangleVignette",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              // Darkens toward the edges outside a border of "size" (fraction of each side).
              const double size = std::clamp(e.Number("size", 0.2), 0.001, 0.5);
              for (int y = 0; y < src.height; ++y) {
                  for (int x = 0; x < src.width; ++x) {
                      const double fx = std::min(x + 0.5, src.width - x - 0.5) / (src.width * size);
                      const double fy = std::min(y + 0.5, src.height - y - 0.5) / (src.height * size);
                      const double k = std::clamp(std::min(fx, fy), 0.0, 1.0);
                      const uint8_t* p = src.data + y * src.stride + x * 4;
                      uint8_t* q = dst.At(x, y);
                      for (int c = 0; c < 3; ++c) {
                          q[c] = static_cast<uint8_t>(std::lround(p[c] * k));
                      }
                      q[3] = p[3];
                  }
              }
          }}},

        // Geometric transforms: "angle" in degrees, sizes as named.
        {"ImageTransform-TransformFlip", {[](E, int, int) { return std::string("vflip"); }}},
        {"ImageTransform-TransformMirror", {[](E, int, int) { return std::string("hflip"); }}},
        {"ImageTransform-TransformFlip2", {[](E, int, int) { return std::string("hflip,vflip"); }}},
        {"ImageTransform-TransformPerspective", {[](E e, int w, int h) {
             // The corners (fractions of the picture) that are pulled to the picture's corners.
             auto at = [&](const char* key, double fallback, int size) {
                 return std::to_string(
                     static_cast<int>(std::lround(std::clamp(e.Number(key, fallback), -1.0, 2.0) * size)));
             };
             return "perspective=x0=" + at("x0", 0, w) + ":y0=" + at("y0", 0, h) + ":x1=" + at("x1", 1, w) +
                    ":y1=" + at("y1", 0, h) + ":x2=" + at("x2", 0, w) + ":y2=" + at("y2", 1, h) +
                    ":x3=" + at("x3", 1, w) + ":y3=" + at("y3", 1, h) + ":interpolation=linear";
         }}},
        {"ImageTransform-TransformSkew", {[](E e, int, int) {
             return "shear=shx=" +
                    Fixed(std::tan(std::clamp(e.Number("angle", 15), -80.0, 80.0) * std::numbers::pi / 180)) +
                    ":shy=0:fillcolor=black";
         }}},
        {"ImageTransform-TransformShift",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              // Moved by "x", "y" pixels; what comes in is black.
              const int dx = static_cast<int>(e.Number("x", 0)), dy = static_cast<int>(e.Number("y", 0));
              for (int y = 0; y < dst.height; ++y) {
                  for (int x = 0; x < dst.width; ++x) {
                      const int sx = x - dx, sy = y - dy;
                      uint8_t* q = dst.At(x, y);
                      if (sx < 0 || sy < 0 || sx >= src.width || sy >= src.height) {
                          q[0] = q[1] = q[2] = 0;
                          q[3] = 255;
                      } else {
                          std::copy_n(src.data + sy * src.stride + sx * 4, 4, q);
                      }
                  }
              }
          }}},
        {"ImageTransform-TransformRotate", {[](E e, int, int) {
             return "rotate=a=" + Fixed(std::fmod(e.Number("angle", 0), 360.0) * std::numbers::pi / 180) +
                    ":fillcolor=black";
         }}},
        {"ImageTransform-TransformRotateSpecial", {[](E e, int, int) {
             // A turn of "speed" degrees a second, on the picture's time.
             return "rotate=a=" +
                    Fixed(std::clamp(e.Number("speed", 90), -3600.0, 3600.0) * std::numbers::pi / 180) +
                    "*t:fillcolor=black";
         }}},
        {"ImageTransform-TransformResample", {[](E e, int w, int h) {
             // Fewer pixels ("factor" of each side), shown at the picture's size.
             const double f = std::clamp(e.Number("factor", 0.25), 0.01, 1.0);
             return "scale=" + std::to_string(std::max(1, static_cast<int>(w * f))) + ":" +
                    std::to_string(std::max(1, static_cast<int>(h * f))) +
                    ":flags=area,scale=" + std::to_string(w) + ":" + std::to_string(h) + ":flags=neighbor";
         }}},
        {"ImageTransform-TransformZoom", {[](E e, int w, int h) {
             const double z = std::clamp(e.Number("zoom", 1.5), 1.0, 16.0);
             const int cw = std::max(2, static_cast<int>(w / z)), ch = std::max(2, static_cast<int>(h / z));
             return "crop=" + std::to_string(cw) + ":" + std::to_string(ch) + ",scale=" + std::to_string(w) +
                    ":" + std::to_string(h) + ":flags=bicubic";
         }}},
        {"ImageTransform-TransformZoomLinear",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double t) {
              // From 1 to "zoom" times over the effect's span (or "duration" ms).
              const double zoom = std::clamp(e.Number("zoom", 2), 0.1, 16.0);
              const double span =
                  e.timing.timed ? e.timing.endMs - e.timing.beginMs : e.Number("duration", 5000);
              const double z = 1 + (zoom - 1) * (span > 0 ? std::clamp(t / span, 0.0, 1.0) : 1);
              Remap(src, dst, [=](double x, double y, double& sx, double& sy) {
                  sx = src.width / 2.0 + (x - src.width / 2.0) / z;
                  sy = src.height / 2.0 + (y - src.height / 2.0) / z;
              });
          }}},
        {"ImageTransform-TransformTwirl",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              // Turned by "angle" degrees at the centre, less toward the edge of the inscribed circle.
              const double angle = e.Number("angle", 90) * std::numbers::pi / 180;
              const double cx = src.width / 2.0, cy = src.height / 2.0, r = std::min(cx, cy);
              Remap(src, dst, [=](double x, double y, double& sx, double& sy) {
                  const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
                  if (d < r) {
                      const double a = angle * (1 - d / r);
                      sx = cx + dx * std::cos(a) - dy * std::sin(a);
                      sy = cy + dx * std::sin(a) + dy * std::cos(a);
                  }
              });
          }}},
        {"ImageTransform-TransformSphere", {[](E e, int, int) {
             return "lenscorrection=k1=" + Fixed(-std::clamp(e.Number("amount", 0.5), -1.0, 1.0)) +
                    ":k2=0:i=bilinear";
         }}},
        {"ImageTransform-TransformCylinder",
         {{},
          [](E, const Bgra& src, Bgra& dst, double) {
              // The picture wrapped around an upright cylinder seen from the front.
              const double cx = src.width / 2.0;
              Remap(src, dst, [=](double x, double, double& sx, double&) {
                  const double u = std::clamp((x - cx) / cx, -1.0, 1.0);
                  sx = cx + std::asin(u) / (std::numbers::pi / 2) * cx;
              });
          }}},
        {"ImageTransform-TransformWave",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double t) {
              const double amplitude = std::clamp(e.Number("amplitude", 5), 0.0, 256.0);
              const double length = std::clamp(e.Number("wavelength", 32), 1.0, 4096.0);
              Remap(src, dst, [=](double x, double y, double& sx, double& sy) {
                  sx = x + amplitude * std::sin(2 * std::numbers::pi * y / length + t / 250);
                  sy = y + amplitude * std::sin(2 * std::numbers::pi * x / length + t / 250);
              });
          }}},
        {"ImageTransform-TransformRipple",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double t) {
              const double amplitude = std::clamp(e.Number("amplitude", 4), 0.0, 256.0);
              const double length = std::clamp(e.Number("wavelength", 24), 1.0, 4096.0);
              const double cx = src.width / 2.0, cy = src.height / 2.0;
              Remap(src, dst, [=](double x, double y, double& sx, double& sy) {
                  const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
                  if (d > 0) {
                      const double k = amplitude * std::sin(2 * std::numbers::pi * d / length - t / 150) / d;
                      sx = x + dx * k;
                      sy = y + dy * k;
                  }
              });
          }}},
        {"ImageTransform-TransformGlassTile",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              const double size = std::clamp(e.Number("size", 24), 2.0, 512.0);
              Remap(src, dst, [=](double x, double y, double& sx, double& sy) {
                  const double ox = std::floor(x / size) * size + size / 2,
                               oy = std::floor(y / size) * size + size / 2;
                  sx = ox + (x - ox) * 1.5;
                  sy = oy + (y - oy) * 1.5;
              });
          }}},

        // Filters and colour looks: edge filters on FFmpeg's operators; looks with "level" percent.
        {"ImageTransform-FilterPrewitt", {[](E, int, int) { return std::string("prewitt"); }}},
        {"ImageTransform-FilterScharr", {[](E, int, int) { return std::string("scharr"); }}},
        {"ImageTransform-FilterSobel", {[](E, int, int) { return std::string("sobel"); }}},
        {"ImageTransform-FilterRoberts", {[](E, int, int) { return std::string("roberts"); }}},
        {"ImageTransform-FilterLaplace",
         {[](E, int, int) { return Convolution("0 1 0 1 -4 1 0 1 0", "1", 128); }}},
        {"ImageTransform-FilterHipass",
         {[](E, int, int) { return Convolution("-1 -1 -1 -1 9 -1 -1 -1 -1", "1"); }}},
        {"ImageTransform-FilterLowpass",
         {[](E, int, int) { return Convolution("1 2 1 2 4 2 1 2 1", "1/16"); }}},
        {"ImageTransform-FilterBlur", {[](E e, int, int) {
             return "gblur=sigma=" + Fixed(std::clamp(e.Number("radius", 1), 0.1, 64.0));
         }}},
        {"ImageTransform-FilterCanny", {[](E e, int, int) {
             return "edgedetect=low=" + Fixed(std::clamp(e.Number("low", 8), 0.0, 100.0) / 100) +
                    ":high=" + Fixed(std::clamp(e.Number("high", 20), 0.0, 100.0) / 100);
         }}},
        {"ImageTransform-FilterAdorable",
         {[](E e, int, int) { return Look(e, "colorbalance=rs=0.15:gs=-0.05:bh=0.1,eq=saturation=1.2"); }}},
        {"ImageTransform-FilterOrangeBlue",
         {[](E e, int, int) { return Look(e, "colorbalance=rh=0.25:gh=0.1:bs=0.3:rs=-0.1"); }}},
        {"ImageTransform-FilterEmerald",
         {[](E e, int, int) { return Look(e, "colorchannelmixer=rr=0.8:gg=1.1:gb=0.1:bb=0.9"); }}},
        {"ImageTransform-FilterNoir", {[](E e, int, int) { return Look(e, "hue=s=0,eq=contrast=1.5"); }}},
        {"ImageTransform-FilterDark",
         {[](E e, int, int) { return Look(e, "eq=brightness=-0.15:contrast=1.2"); }}},
        {"ImageTransform-FilterEquilibrium",
         {[](E e, int, int) { return Look(e, "eq=saturation=0.8:contrast=0.9"); }}},
        {"ImageTransform-FilterMild",
         {[](E e, int, int) { return Look(e, "eq=saturation=0.7:brightness=0.05"); }}},
        {"ImageTransform-FilterRedBlue",
         {[](E e, int, int) { return Look(e, "colorbalance=rm=0.3:bm=0.3:gm=-0.2"); }}},
        {"ImageTransform-FilterYellowMagenta", {[](E e, int, int) {
             return Look(e, "colorbalance=rm=0.2:gm=-0.1:bm=-0.3,colorbalance=rh=0.2:bh=0.2:gh=-0.2");
         }}},
        {"ImageTransform-FilterOrangeGreen", {[](E e, int, int) {
             return Look(e, "colorbalance=rm=0.25:gm=0.1:bm=-0.25,colorbalance=gs=0.2:rs=-0.1");
         }}},

        // Drawn frames and boxes: colours 0x00BBGGRR, places in pixels.
        {"ImagePaint-DrawBorder", {[](E e, int, int) {
             const unsigned c = Color(e, "color", 0);
             char hex[16];
             std::snprintf(hex, sizeof hex, "0x%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
             return "drawbox=x=0:y=0:w=iw:h=ih:color=" + std::string(hex) +
                    ":t=" + std::to_string(static_cast<int>(std::clamp(e.Number("width", 8), 1.0, 4096.0)));
         }}},
        {"ImagePaint-DrawRectangle", {{}, Painter(Drawn::Rectangle)}},
        {"ImagePaint-DrawInvRectangle", {{}, Painter(Drawn::InvRectangle)}},
        {"ImagePaint-DrawEllipse", {{}, Painter(Drawn::Ellipse)}},
        {"ImagePaint-DrawInvEllipse", {{}, Painter(Drawn::InvEllipse)}},
        {"ImagePaint-DrawLine", {{}, Painter(Drawn::Line)}},
        {"ImagePaint-DrawPolyline", {{}, Painter(Drawn::Polyline)}},
        {"ImagePaint-DrawPolygon", {{}, Painter(Drawn::Polygon)}},
        {"ImagePaint-DrawBezierCurve", {{}, Painter(Drawn::Bezier)}},
        {"ImagePaint-DrawSector", {{}, Painter(Drawn::Sector)}},
        {"ImagePaint-DrawPie", {{}, Painter(Drawn::Pie)}},
        {"ImagePaint-DrawSimpleSector", {{}, Painter(Drawn::Sector)}},
        {"ImagePaint-DrawSimplePie", {{}, Painter(Drawn::Pie)}},
        {"ImagePaint-DrawTextSimple", {TextFilter, TurnedText, {}, TurnedOrRound}},
        // The text of a drawn text written letter by letter, "speed" letters a second from the
        // effect's begin.
        {"ImageTransform-EffectWritingText",
         {{},
          {},
          [](E e, int w, int h, double t) {
              const std::string text = e.Text("text");
              const double speed = std::clamp(e.Number("speed", 10), 0.1, 1000.0);
              size_t letters = static_cast<size_t>(std::max(0.0, t) * speed / 1000);
              // Whole UTF-8 characters: a byte 10xxxxxx continues the one before it.
              size_t end = 0;
              while (end < text.size() && letters > 0) {
                  ++end;
                  while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
                      ++end;
                  }
                  --letters;
              }
              EffectElement shown = e;
              shown.attributes["text"] = text.substr(0, end);
              return TextFilter(shown, w, h);
          }}},
        {"ImagePaint-DrawTextInRect", {TextFilter, TurnedText, {}, TurnedOrRound}},
        {"ImagePaint-DrawTextEx",
         {TextExFilter,
          [](E e, const Bgra& src, Bgra& dst, double) {
              CopyPicture(src, dst);
              DrawTurnedTextEx(e, dst, e.Text("text"), 1);
          },
          {},
          TurnedOrRound}},
        {"ImagePaint-DrawImageFromFile",
         {{}, [](E e, const Bgra& src, Bgra& dst, double) { DrawPictureFile(e, src, dst, false); }}},
        {"ImagePaint-DrawImageFromFileEx",
         {{}, [](E e, const Bgra& src, Bgra& dst, double) { DrawPictureFile(e, src, dst, true); }}},
        {"ImagePaint-DrawImageFromStorage",
         {{}, [](E e, const Bgra& src, Bgra& dst, double) { DrawStoredPicture(e, src, dst, e.Text("objectid")); }}},
        {"ImagePaint-DrawArrow", {{}, Painter(Drawn::Arrow)}},
        {"ImagePaint-DrawBezierArrow", {{}, Painter(Drawn::BezierArrow)}},
        // The drawn text of the menus' and titles' texts, animated from the effect's begin:
        // "animation-state" 2 writes it letter by letter over "animation-fadein" ms, 3 likewise
        // with "token" ("_") where the next letter comes; any other state fades it in over
        // "animation-fadein" ms. It fades out over the last "animation-fadeout" ms of its span.
        {"ImagePaint-DrawAnimatedText",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double t) {
              CopyPicture(src, dst);
              std::string shown;
              double opacity = 1;
              AnimatedShown(e, t, shown, opacity);
              DrawTurnedText(e, dst, shown, opacity);
          },
          [](E e, int w, int h, double t) {
              std::string shown;
              double opacity = 1;
              AnimatedShown(e, t, shown, opacity);
              return DrawnText(e, w, h, shown, opacity);
          },
          TurnedOrRound}},
        // Credits: the lines of "text" rolling up through their box over the effect's span (or
        // "duration" ms, 10 s without it), from below its bottom until the last has left its top;
        // each line centred, a line 1.5 font sizes high.
        {"ImagePaint-DrawCredits", {{}, {}, [](E e, int w, int h, double t) {
             const int metric = static_cast<int>(e.Number("metric", 3));
             const double sx = metric == 1 ? w * 0.01 : metric == 3 ? w : 1;
             const double sy = metric == 1 ? h * 0.01 : metric == 3 ? h : 1;
             const double top = e.Number("rect-top", e.Number("top", 0)) * sy;
             const double bottom = e.Number("rect-bottom", e.Number("bottom", h / sy)) * sy;
             const double size = std::max(1.0, std::floor(e.Number("font-size", 0.05) * sx));
             const double line = size * 1.5;
             std::vector<std::string> lines;
             std::istringstream in(e.Text("text"));
             for (std::string l; std::getline(in, l);) {
                 lines.push_back(l);
             }
             const double span = e.timing.timed ? e.timing.endMs - e.timing.beginMs : e.Number("duration", 10000);
             const double k = span > 0 ? std::clamp(t / span, 0.0, 1.0) : 1.0;
             const double first = bottom - k * (bottom - top + line * lines.size());
             std::string graph;
             for (size_t i = 0; i < lines.size(); ++i) {
                 const double y = first + line * i;
                 if (y + line <= top || y >= bottom) {
                     continue;
                 }
                 EffectElement one = e;
                 one.attributes["metric"] = "0";
                 one.attributes["rect-left"] = Fixed(e.Number("rect-left", e.Number("left", 0)) * sx);
                 one.attributes["rect-right"] = Fixed(e.Number("rect-right", e.Number("right", w / sx)) * sx);
                 one.attributes["rect-top"] = Fixed(y);
                 one.attributes["rect-bottom"] = Fixed(y + line);
                 one.attributes["font-size"] = Fixed(size);
                 one.attributes["font-stringalignmentvertical"] = "1";
                 const std::string drawn = DrawnText(one, w, h, lines[i]);
                 if (!drawn.empty()) {
                     graph += (graph.empty() ? "" : ",") + drawn;
                 }
             }
             return graph;
         }}},
        // A clock of the time since the effect's begin plus "start" ms: minutes and seconds
        // ("M:SS", hours before them from the first hour on), with "precision" (0..3) digits of
        // the second; drawn as a text in its box.
        {"ImagePaint-DrawTimer", {{}, {}, [](E e, int w, int h, double t) {
             const int precision = static_cast<int>(std::clamp(e.Number("precision", 0), 0.0, 3.0));
             const double ms = std::max(0.0, e.Number("start", 0) + t);
             const long long unit = precision == 0 ? 1000 : precision == 1 ? 100 : precision == 2 ? 10 : 1;
             const long long ticks = static_cast<long long>(std::floor(ms / unit + 1e-6));
             const long long seconds = ticks * unit / 1000;
             char text[64];
             if (seconds >= 3600) {
                 std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                               seconds % 60);
             } else {
                 std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 60, seconds % 60);
             }
             std::string shown = text;
             if (precision > 0) {
                 char part[8];
                 std::snprintf(part, sizeof part, ".%0*lld", precision, ticks % (1000 / unit));
                 shown += part;
             }
             return DrawnText(e, w, h, shown);
         }}},
        // The whole seconds left of "from" ms (the effect's span, or 5 s, without it) counted down
        // from the effect's begin, 0 at the end; drawn as a text in its box.
        {"ImagePaint-DrawCountdown", {{}, {}, [](E e, int w, int h, double t) {
             const double from =
                 e.Number("from", e.timing.timed ? e.timing.endMs - e.timing.beginMs : 5000);
             const long long left = std::max(0LL, static_cast<long long>(std::ceil((from - t) / 1000 - 1e-9)));
             return DrawnText(e, w, h, std::to_string(left));
         }}},
        // A film strip: bands of "size" (0..0.5 of the height, 0.12) in "color" (black) above and
        // below, with sprocket holes in "holecolor" (white) running left at "speed" pixels a
        // second.
        {"ImagePaint-DrawFilm",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double t) {
              const int band = static_cast<int>(std::lround(std::clamp(e.Number("size", 0.12), 0.0, 0.5) * src.height));
              const unsigned color = Color(e, "color", 0), hole = Color(e, "holecolor", 0xFFFFFF);
              const double speed = std::clamp(e.Number("speed", 100), -10000.0, 10000.0);
              const double pitch = std::max(2.0, band * 0.9), holeW = band * 0.45, holeH = band * 0.5;
              const double shift = std::fmod(speed * t / 1000, pitch);
              for (int y = 0; y < src.height; ++y) {
                  const bool inBand = y < band || y >= src.height - band;
                  const double within = y < band ? y + 0.5 : y + 0.5 - (src.height - band);
                  const bool holeRow = std::abs(within - band / 2.0) < holeH / 2;
                  for (int x = 0; x < src.width; ++x) {
                      const uint8_t* p = src.data + y * src.stride + x * 4;
                      uint8_t* q = dst.At(x, y);
                      if (!inBand) {
                          std::copy_n(p, 4, q);
                          continue;
                      }
                      const double along = std::fmod(std::fmod(x + 0.5 + shift, pitch) + pitch, pitch);
                      const unsigned c = holeRow && std::abs(along - pitch / 2) < holeW / 2 ? hole : color;
                      q[0] = static_cast<uint8_t>((c >> 16) & 0xFF);
                      q[1] = static_cast<uint8_t>((c >> 8) & 0xFF);
                      q[2] = static_cast<uint8_t>(c & 0xFF);
                      q[3] = p[3];
                  }
              }
          }}},
        // A puzzle of "cols" x "rows" pieces (4 x 3) coming together over the effect's span (or
        // "duration" ms, 3 s): each piece flies in from its own place off its spot, over
        // "backcolor" (black), and the seams between the pieces show dark.
        {"ImagePaint-DrawPuzzle",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double t) {
              const int cols = static_cast<int>(std::clamp(e.Number("cols", 4), 1.0, 64.0));
              const int rows = static_cast<int>(std::clamp(e.Number("rows", 3), 1.0, 64.0));
              const double span =
                  e.timing.timed ? e.timing.endMs - e.timing.beginMs : e.Number("duration", 3000);
              const double k = span > 0 ? std::clamp(t / span, 0.0, 1.0) : 1.0;
              const double away = (1 - k) * (1 - k) * std::hypot(src.width, src.height);
              const unsigned back = Color(e, "backcolor", 0);
              for (int y = 0; y < src.height; ++y) {
                  for (int x = 0; x < src.width; ++x) {
                      uint8_t* q = dst.At(x, y);
                      q[0] = static_cast<uint8_t>((back >> 16) & 0xFF);
                      q[1] = static_cast<uint8_t>((back >> 8) & 0xFF);
                      q[2] = static_cast<uint8_t>(back & 0xFF);
                      q[3] = 255;
                  }
              }
              for (int j = 0; j < rows; ++j) {
                  for (int i = 0; i < cols; ++i) {
                      const int x0 = i * src.width / cols, x1 = (i + 1) * src.width / cols;
                      const int y0 = j * src.height / rows, y1 = (j + 1) * src.height / rows;
                      const double angle = Hash(uint32_t(i), uint32_t(j), 31) * 2 * std::numbers::pi;
                      const int dx = static_cast<int>(std::lround(std::cos(angle) * away));
                      const int dy = static_cast<int>(std::lround(std::sin(angle) * away));
                      for (int y = std::max(y0, -dy); y < std::min(y1, src.height - dy); ++y) {
                          for (int x = std::max(x0, -dx); x < std::min(x1, src.width - dx); ++x) {
                              const uint8_t* p = src.data + y * src.stride + x * 4;
                              uint8_t* q = dst.At(x + dx, y + dy);
                              const bool seam = (x == x0 && i > 0) || (y == y0 && j > 0);
                              for (int c = 0; c < 3; ++c) {
                                  q[c] = seam ? static_cast<uint8_t>(p[c] / 2) : p[c];
                              }
                              q[3] = p[3];
                          }
                      }
                  }
              }
          }}},
        // An object moving along its path over the effect's span (or "duration" ms, 5 s): the
        // picture file "filepath", else an ellipse of "color" (or the shapes' pen and brush),
        // "width" x "height" (in "metric", a tenth of the picture without them) centred on the
        // point of "path" (or "points", see PathOf) reached at that part of its length.
        {"ImagePaint-DrawMovObject",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double t) {
              const int metric = static_cast<int>(e.Number("metric", 3));
              const double sx = metric == 1 ? src.width * 0.01 : metric == 3 ? src.width : 1;
              const double sy = metric == 1 ? src.height * 0.01 : metric == 3 ? src.height : 1;
              const double w = e.Number("width", src.width * 0.1 / sx) * sx;
              const double h = e.Number("height", src.height * 0.1 / sy) * sy;
              const std::vector<Subpath> path = PathOf(e, src.width, src.height);
              double x = 0, y = 0;
              PointAlong(path, Progress(e, t, 5000), x, y);
              const EffectElement placed = InPixels(e, x - w / 2, y - h / 2, x + w / 2, y + h / 2);
              if (e.attributes.count("filepath")) {
                  DrawPicture(placed, src, dst, false, LoadPicture(e.Text("filepath")));
              } else {
                  PaintShape(placed, src, dst, Drawn::Ellipse);
              }
          }}},
        // The picture kept under "buffer" (the image-processing component's memory storage, as
        // "-DrawImageFromStorage" keeps them) drawn into its box as a picture file is.
        {"ImagePaint-DrawImageFromBuffer",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              DrawStoredPicture(e, src, dst, e.Text("buffer", e.Text("objectid")));
          }}},
        // A graphic path (see PathOf) drawn with the shapes' pen, its closed pieces filled with
        // their brush when "solid".
        {"ImagePaint-DrawGraphicPath",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              PaintPath(e, src, dst, PathOf(e, src.width, src.height));
          }}},
        // The same path drawn progressively: the part of its length reached over
        // "animation-fadein" ms (the effect's span, or "duration" ms, 3 s, without it).
        {"ImagePaint-DrawGraphicPathAnimate",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double t) {
              const std::vector<Subpath> path = PathOf(e, src.width, src.height);
              const double fadeIn = e.Number("animation-fadein", 0);
              const double k = fadeIn > 0 ? std::clamp(t / fadeIn, 0.0, 1.0) : Progress(e, t, 3000);
              PaintPath(e, src, dst, k >= 1 ? path : PathPart(path, PathLength(path) * k));
          }}},
        // A shape of the "shape" kinds (see AutoShape) in its box, with the shapes' pen and brush.
        {"ImagePaint-DrawAutoShape",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double) {
              double l, t, r, b;
              BoxOf(e, src.width, src.height, l, t, r, b);
              EffectElement shape = e;
              shape.attributes["metric"] = "0";
              std::string points;
              for (double v : AutoShape(e, l, t, r, b)) {
                  points += Fixed(v) + " ";
              }
              shape.attributes["points"] = points;
              PaintShape(shape, src, dst, Drawn::Polygon);
          }}},
        // An animated picture file (GIF, APNG) drawn into its box as "-DrawImageFromFile" draws a
        // picture: the picture it shows at "start" ms plus the time from the effect's begin, over
        // and over unless "loop" is 0.
        {"ImagePaint-DrawImageFromFileAnimate",
         {{},
          [](E e, const Bgra& src, Bgra& dst, double t) {
              const auto animation = LoadAnimation(e.Text("filepath"));
              DrawPicture(e, src, dst, false,
                          animation ? PictureAt(*animation, e.Number("start", 0) + t, e.Number("loop", 1) != 0)
                                    : nullptr);
          }}},
    };
    return table;
}

// ---- Masks -----------------------------------------------------------------------------------

struct MaskShape
{
    int type = 0;
    int metric = 0;
    std::vector<double> points;

    // Whether the pixel centre (x, y) of a w x h picture lies in the shape.
    bool Inside(double x, double y, int w, int h) const
    {
        const double sx = metric == 1 ? w * 0.01 : (metric == 2 || metric == 3) ? w : 1;
        const double sy = metric == 1 ? h * 0.01 : (metric == 2 || metric == 3) ? h : 1;
        if (type >= 2 && type <= 5) {
            const double l = points[0] * sx, t = points[1] * sy, r = points[2] * sx, b = points[3] * sy;
            if (type <= 3) {
                return x >= l && x < r && y >= t && y < b;
            }
            const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
            if (rx <= 0 || ry <= 0) {
                return false;
            }
            const double dx = (x - cx) / rx, dy = (y - cy) / ry;
            return dx * dx + dy * dy <= 1;
        }
        // Polygons: the even-odd rule.
        bool in = false;
        const size_t n = points.size() / 2;
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const double xi = points[2 * i] * sx, yi = points[2 * i + 1] * sy;
            const double xj = points[2 * j] * sx, yj = points[2 * j + 1] * sy;
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
                in = !in;
            }
        }
        return in;
    }

    bool Usable() const
    {
        return (type >= 2 && type <= 5 && points.size() == 4) ||
               (type >= 6 && type <= 7 && points.size() >= 6);
    }
};

// Where the saved picture shows: inside the shape for types 2, 4 and 6, outside it otherwise.
bool SavedShows(const MaskShape& m, double x, double y, int w, int h)
{
    const bool in = m.Inside(x, y, w, h);
    return (m.type == 2 || m.type == 4 || m.type == 6) ? in : !in;
}

// result keeps the effects where the saved picture does not show.
bool Compose(AVFrame* result, const AVFrame* saved, const MaskShape& m)
{
    if (!m.Usable()) {
        return true; // no shape: the effects show everywhere
    }
    if (av_frame_make_writable(result) < 0) {
        return false;
    }
    const int w = result->width, h = result->height;
    if (IsYuv(result)) {
        for (int p = 0; p < 3; ++p) {
            const int shift = p ? 1 : 0;
            const int pw = (w + shift) >> shift, ph = (h + shift) >> shift;
            for (int y = 0; y < ph; ++y) {
                for (int x = 0; x < pw; ++x) {
                    const double cx = ((x << shift) + (shift ? 1.0 : 0.5)),
                                 cy = ((y << shift) + (shift ? 1.0 : 0.5));
                    if (SavedShows(m, cx, cy, w, h)) {
                        result->data[p][y * result->linesize[p] + x] =
                            saved->data[p][y * saved->linesize[p] + x];
                    }
                }
            }
        }
        return true;
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (SavedShows(m, x + 0.5, y + 0.5, w, h)) {
                std::copy_n(saved->data[0] + y * saved->linesize[0] + x * 4, 4,
                            result->data[0] + y * result->linesize[0] + x * 4);
            }
        }
    }
    return true;
}

std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') {
            ++i;
        }
        size_t j = i;
        while (j < text.size() && text[j] != ' ') {
            ++j;
        }
        if (j > i) {
            auto v = Platform::ScanDouble(Platform::Utf8ToUtf16(text.substr(i, j - i)));
            out.push_back(v && std::isfinite(*v) ? *v : 0);
        }
        i = j;
    }
    return out;
}

bool IsOpening(const EffectElement& e)
{
    return e.name == "ImageCopy" && e.Number("index-from", 0) == 0 && e.Number("index-to", 0) == 10;
}

bool IsClosing(const EffectElement& e)
{
    return e.name == "ImageCopy" && e.Number("index-from", 0) == 10 && e.Number("index-to", 0) == 0;
}

} // namespace

// ---- Timing and elements ---------------------------------------------------------------------

double EffectTiming::StrengthAt(double t) const
{
    if (!timed) {
        return 1;
    }
    if (t + 1e-6 < beginMs || t >= endMs) {
        return 0;
    }
    double s = 1;
    if (fadeInMs > 0) {
        s = std::min(s, (t - beginMs) / fadeInMs);
    }
    if (fadeOutMs > 0) {
        s = std::min(s, (endMs - t) / fadeOutMs);
    }
    return std::clamp(s, 0.0, 1.0);
}

double EffectElement::Number(const char* key, double fallback) const
{
    auto it = attributes.find(key);
    if (it == attributes.end()) {
        return fallback;
    }
    auto v = Platform::ScanDouble(Platform::Utf8ToUtf16(it->second));
    return v && std::isfinite(*v) ? *v : fallback;
}

std::string EffectElement::Text(const char* key, const std::string& fallback) const
{
    auto it = attributes.find(key);
    return it == attributes.end() ? fallback : it->second;
}

std::vector<GlyphPlace> PlaceOnEllipse(double cx, double cy, double rx, double ry, double startDegrees,
                                       const std::vector<double>& advances)
{
    std::vector<GlyphPlace> places;
    double angle = startDegrees * std::numbers::pi / 180;
    for (double advance : advances) {
        GlyphPlace p;
        p.x = cx + rx * std::cos(angle);
        p.y = cy + ry * std::sin(angle);
        // The tangent's direction, turned half round so the letters stand outside the curve.
        p.degrees = std::atan2(ry * std::cos(angle), -rx * std::sin(angle)) * 180 / std::numbers::pi + 180;
        places.push_back(p);
        const double radius = std::hypot(rx * std::sin(angle), ry * std::cos(angle));
        angle += radius > 0 ? advance / radius : 0;
    }
    return places;
}

void SetStoredPictures(StoredPictures lookup)
{
    std::lock_guard lock(storedMutex);
    storedPictures = std::move(lookup);
}

bool IsVideoEffect(const std::string& name)
{
    return VideoEffects().count(name) > 0;
}

namespace {

// The "negate" filter on BGRA without a filter graph: blue, green and red become 255 minus
// themselves, alpha stays, the bytes the filter makes, 16 at a time. The result is a new frame
// with the source's properties; the source is only read (it may be shared or read-only).
bool InvertBgra(FramePtr& frame, std::u16string& error)
{
    FramePtr out(av_frame_alloc());
    if (!out) {
        error = u"Out of memory.";
        return false;
    }
    out->format = frame->format;
    out->width = frame->width;
    out->height = frame->height;
    if (av_frame_get_buffer(out.get(), 0) < 0 || av_frame_copy_props(out.get(), frame.get()) < 0) {
        error = u"Out of memory.";
        return false;
    }
    using Bytes16 = uint8_t __attribute__((vector_size(16)));
    const Bytes16 flip = {255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0, 255, 255, 255, 0};
    const size_t rowBytes = size_t(frame->width) * 4;
    for (int y = 0; y < frame->height; ++y) {
        const uint8_t* from = frame->data[0] + ptrdiff_t(y) * frame->linesize[0];
        uint8_t* to = out->data[0] + ptrdiff_t(y) * out->linesize[0];
        size_t x = 0;
        for (; x + 16 <= rowBytes; x += 16) {
            Bytes16 v;
            std::memcpy(&v, from + x, 16);
            v ^= flip;
            std::memcpy(to + x, &v, 16);
        }
        for (; x < rowBytes; ++x) {
            to[x] = (x & 3) == 3 ? from[x] : uint8_t(255 - from[x]);
        }
    }
    frame = std::move(out);
    return true;
}

} // namespace

// ---- The picture chain -----------------------------------------------------------------------

struct VideoEffectChain::State
{
    struct Step
    {
        enum Kind
        {
            Effect,
            Open,
            Close
        } kind = Effect;
        EffectElement element;
        const VideoEffect* effect = nullptr;
        MaskShape mask;
        std::unique_ptr<Graph> graph;
    };
    std::vector<Step> steps;
    bool empty = true;
    // The merged graphs of runs of filter effects at full strength, by their text.
    std::map<std::string, std::unique_ptr<Graph>> merged;

    bool RunFilter(std::unique_ptr<Graph>& graph, const std::string& text, FramePtr& frame,
                   std::u16string& error)
    {
        if (text.empty() || text == "null") {
            return true;
        }
        if (text == "negate" && frame->format == AV_PIX_FMT_BGRA) {
            return InvertBgra(frame, error);
        }
        if (!graph || graph->description != text) {
            graph = std::make_unique<Graph>();
            if (!graph->OpenVideo(text, frame->width, frame->height, frame->format, error)) {
                graph.reset();
                return false;
            }
        }
        FramePtr out = graph->Run(frame.get(), error);
        if (!out) {
            graph.reset();
            return false;
        }
        frame = std::move(out);
        return true;
    }

    bool RunOwn(const Step& step, FramePtr& frame, double t, std::u16string& error)
    {
        FramePtr src = Convert(frame.get(), AV_PIX_FMT_BGRA);
        FramePtr dst = src ? Convert(src.get(), AV_PIX_FMT_BGRA) : nullptr;
        if (!src || !dst) {
            error = u"Out of memory.";
            return false;
        }
        Bgra in{src->data[0], src->linesize[0], src->width, src->height};
        Bgra out{dst->data[0], dst->linesize[0], dst->width, dst->height};
        const double local = step.element.timing.timed ? t - step.element.timing.beginMs : t;
        step.effect->own(step.element, in, out, local);
        FramePtr back = Convert(dst.get(), frame->format);
        if (!back) {
            error = u"Out of memory.";
            return false;
        }
        frame = std::move(back);
        return true;
    }
};

VideoEffectChain::VideoEffectChain(std::vector<EffectElement> elements) : state_(std::make_unique<State>())
{
    for (EffectElement& e : elements) {
        State::Step step;
        if (IsOpening(e)) {
            step.kind = State::Step::Open;
        } else if (IsClosing(e)) {
            step.kind = State::Step::Close;
            step.mask.type = static_cast<int>(e.Number("mask-type", 0));
            step.mask.metric = static_cast<int>(e.Number("metric", 0));
            step.mask.points = Numbers(e.Text("mask-points"));
        } else {
            auto it = VideoEffects().find(e.name);
            if (it == VideoEffects().end()) {
                continue; // not a picture effect (an "ImageClear", a sound effect, an unknown name)
            }
            step.effect = &it->second;
            state_->empty = false;
        }
        step.element = std::move(e);
        state_->steps.push_back(std::move(step));
    }
}

VideoEffectChain::~VideoEffectChain() = default;

bool VideoEffectChain::Empty() const
{
    return state_->empty;
}

bool VideoEffectChain::Apply(AVFrame*& frame, double t, std::u16string& error)
{
    State& s = *state_;
    FramePtr current = Clone(frame);
    if (!current) {
        error = u"Out of memory.";
        return false;
    }
    std::vector<FramePtr> saved;
    // A run of filter effects at full strength goes through one graph.
    std::string run;
    auto flush = [&]() {
        if (run.empty()) {
            return true;
        }
        std::unique_ptr<Graph>& graph = s.merged[run];
        const bool ok = s.RunFilter(graph, run, current, error);
        run.clear();
        return ok;
    };
    bool ok = true;
    for (State::Step& step : s.steps) {
        if (step.kind == State::Step::Open) {
            ok = flush();
            if (!ok) {
                break;
            }
            saved.push_back(Clone(current.get()));
            continue;
        }
        if (step.kind == State::Step::Close) {
            ok = flush();
            if (!ok) {
                break;
            }
            if (!saved.empty()) {
                FramePtr before = std::move(saved.back());
                saved.pop_back();
                if (before && !Compose(current.get(), before.get(), step.mask)) {
                    error = u"Out of memory.";
                    ok = false;
                    break;
                }
            }
            continue;
        }
        const double strength = step.element.timing.StrengthAt(t);
        if (strength <= 0) {
            continue;
        }
        std::string text;
        const bool own = step.effect->own && ((!step.effect->filter && !step.effect->timed) ||
                                              (step.effect->ownWhen && step.effect->ownWhen(step.element)));
        if (!own) {
            const double local = step.element.timing.timed ? t - step.element.timing.beginMs : t;
            text = step.effect->timed
                       ? step.effect->timed(step.element, current->width, current->height, local)
                       : step.effect->filter(step.element, current->width, current->height);
            if (text.empty() || text == "null") {
                continue;
            }
            if (strength >= 1 && text.find('[') == std::string::npos &&
                text.find("*t") == std::string::npos) {
                run += (run.empty() ? "" : ",") + text;
                continue;
            }
        }
        ok = flush();
        if (!ok) {
            break;
        }
        FramePtr before = strength < 1 ? Clone(current.get()) : nullptr;
        ok = !own ? s.RunFilter(step.graph, text, current, error) : s.RunOwn(step, current, t, error);
        if (!ok) {
            break;
        }
        if (before) {
            FramePtr mixed = Mix(before.get(), current.get(), strength);
            if (!mixed) {
                error = u"Out of memory.";
                ok = false;
                break;
            }
            current = std::move(mixed);
        }
    }
    if (ok) {
        ok = flush();
    }
    if (!ok) {
        return false;
    }
    av_frame_free(&frame);
    frame = current.release();
    return true;
}

void RenderTransition(const EffectElement& transition, const AVFrame* next, AVFrame* canvas, double progress)
{
    if (RenderCatalogueTransition(
            static_cast<int>(std::clamp(transition.Number("effectid", 0), -1.0, 1e6)),
            static_cast<uint32_t>(std::clamp(transition.Number("randomnumber", 0), 0.0, 4294967295.0)), next,
            canvas, progress)) {
        return;
    }
    const int a = static_cast<int>(std::lround(std::clamp(progress, 0.0, 1.0) * 256));
    const bool yuv = IsYuv(canvas);
    for (int p = 0; p < (yuv ? 3 : 1); ++p) {
        const int shift = p ? 1 : 0;
        const int bytes = yuv ? (canvas->width + shift) >> shift : canvas->width * 4;
        const int rows = yuv ? (canvas->height + shift) >> shift : canvas->height;
        for (int y = 0; y < rows; ++y) {
            const uint8_t* src = next->data[p] + y * next->linesize[p];
            uint8_t* dst = canvas->data[p] + y * canvas->linesize[p];
            for (int x = 0; x < bytes; ++x) {
                dst[x] = static_cast<uint8_t>((dst[x] * (256 - a) + src[x] * a + 128) >> 8);
            }
        }
    }
}

// ---- The sound chain -------------------------------------------------------------------------

namespace {

using AudioFilterText = std::function<std::string(const EffectElement&, int rate)>;

constexpr const char* kTimeStretch = "AudioTransform-TimeStretch";

double StretchTempo(const EffectElement& e)
{
    return std::clamp(e.Number("tempo", 1), 0.25, 4.0);
}
// Own code over interleaved samples at t ms from the effect's begin.
using AudioOwnCode = std::function<void(const EffectElement&, float* samples, int frames, int channels,
                                        int rate, double t, std::vector<double>& memory)>;

struct AudioEffect
{
    AudioFilterText filter;
    AudioOwnCode own;
};

const std::map<std::string, AudioEffect>& AudioEffects()
{
    using E = const EffectElement&;
    static const std::map<std::string, AudioEffect> table = {
        {"AudioTransform-BandFilters", {[](E e, int rate) {
             const double nyquist = rate / 2.0 - 1;
             return "highpass=f=" + Fixed(std::clamp(e.Number("low", 100), 1.0, nyquist)) +
                    ",lowpass=f=" + Fixed(std::clamp(e.Number("high", 8000), 1.0, nyquist));
         }}},
        {"AudioTransform-Equalizer", {[](E e, int rate) {
             return "equalizer=f=" + Fixed(std::clamp(e.Number("frequency", 1000), 1.0, rate / 2.0 - 1)) +
                    ":t=o:w=" + Fixed(std::clamp(e.Number("width", 1), 0.01, 10.0)) +
                    ":g=" + Fixed(std::clamp(e.Number("gain", 0), -60.0, 60.0));
         }}},
        {"AudioTransform-Flanger", {[](E e, int) {
             return "flanger=delay=" + Fixed(std::clamp(e.Number("delay", 0), 0.0, 30.0)) +
                    ":depth=" + Fixed(std::clamp(e.Number("depth", 2), 0.0, 10.0)) +
                    ":speed=" + Fixed(std::clamp(e.Number("speed", 0.5), 0.1, 10.0));
         }}},
        {"AudioTransform-Chorus", {[](E e, int) {
             return "chorus=0.7:0.9:" + Fixed(std::clamp(e.Number("delay", 40), 1.0, 100.0)) + ":" +
                    Fixed(std::clamp(e.Number("decay", 0.4), 0.0, 1.0)) + ":" +
                    Fixed(std::clamp(e.Number("speed", 0.25), 0.1, 10.0)) + ":" +
                    Fixed(std::clamp(e.Number("depth", 2), 0.0, 10.0));
         }}},
        {"AudioTransform-Compressor", {[](E e, int) {
             return "acompressor=threshold=" +
                    Fixed(std::pow(10.0, std::clamp(e.Number("threshold", -20), -60.0, 0.0) / 20)) +
                    ":ratio=" + Fixed(std::clamp(e.Number("ratio", 4), 1.0, 20.0)) + ":attack=5:release=50";
         }}},
        {"AudioTransform-Expander", {[](E e, int) {
             return "agate=threshold=" +
                    Fixed(std::pow(10.0, std::clamp(e.Number("threshold", -30), -60.0, 0.0) / 20)) +
                    ":ratio=" + Fixed(std::clamp(e.Number("ratio", 2), 1.0, 9000.0)) + ":attack=5:release=50";
         }}},
        {"AudioTransform-Delay", {[](E e, int) {
             return "aecho=1:1:" + Fixed(std::clamp(e.Number("delay", 250), 1.0, 90000.0)) + ":" +
                    Fixed(std::clamp(e.Number("decay", 0.5), 0.0, 1.0));
         }}},
        {"AudioTransform-Reverb", {[](E e, int) {
             const double d = std::clamp(e.Number("decay", 0.4), 0.0, 1.0);
             return "aecho=0.8:0.9:40|70|110|160:" + Fixed(d) + "|" + Fixed(d * 0.75) + "|" + Fixed(d * 0.5) +
                    "|" + Fixed(d * 0.3);
         }}},
        {"AudioTransform-Phaser", {[](E e, int) {
             return "aphaser=speed=" + Fixed(std::clamp(e.Number("speed", 0.5), 0.1, 2.0)) +
                    ":decay=" + Fixed(std::clamp(e.Number("decay", 0.4), 0.0, 0.99));
         }}},
        {"AudioTransform-Vibrato", {[](E e, int) {
             return "vibrato=f=" + Fixed(std::clamp(e.Number("frequency", 5), 0.1, 20000.0)) +
                    ":d=" + Fixed(std::clamp(e.Number("depth", 0.5), 0.0, 1.0));
         }}},
        {"AudioTransform-NoiseRemover", {[](E e, int) {
             return "anlmdn=s=" + Fixed(std::clamp(e.Number("strength", 0.00001), 0.00001, 10.0));
         }}},
        {"AudioTransform-PitchShift", {[](E e, int) {
             return "rubberband=pitch=" +
                    Fixed(std::pow(2.0, std::clamp(e.Number("semitones", 0), -24.0, 24.0) / 12)) +
                    ":window=short";
         }}},
        // "tempo" times as fast (0.25..4), the pitch kept: rubberband where FFmpeg has it, else
        // a chain of atempo steps (each within 0.5..2). The chain's block length changes with it
        // (AudioEffectChain::InputFrames).
        {"AudioTransform-TimeStretch", {[](E e, int) {
             const double tempo = StretchTempo(e);
             if (avfilter_get_by_name("rubberband")) {
                 return "rubberband=tempo=" + Fixed(tempo) + ":pitchq=quality";
             }
             std::string steps;
             double left = tempo;
             while (left > 2.0 || left < 0.5) {
                 const double step = left > 2.0 ? 2.0 : 0.5;
                 steps += "atempo=" + Fixed(step) + ",";
                 left /= step;
             }
             return steps + "atempo=" + Fixed(left);
         }}},
        {"AudioTransform-Resample", {[](E e, int rate) {
             return "aresample=" +
                    std::to_string(static_cast<int>(std::clamp(e.Number("rate", 8000), 1000.0, 384000.0))) +
                    ",aresample=" + std::to_string(rate);
         }}},
        {"AudioTransform-Invert",
         {{},
          [](E, float* s, int frames, int channels, int, double, std::vector<double>&) {
              for (int i = 0; i < frames * channels; ++i) {
                  s[i] = -s[i];
              }
          }}},
        {"AudioTransform-Silence",
         {{},
          [](E, float* s, int frames, int channels, int, double, std::vector<double>&) {
              std::fill_n(s, frames * channels, 0.0f);
          }}},
        {"AudioTransform-Fade",
         {{},
          [](E e, float* s, int frames, int channels, int rate, double t, std::vector<double>&) {
              // From "from" to "to" percent over the effect's span (or "duration" ms).
              const double span =
                  e.timing.timed ? e.timing.endMs - e.timing.beginMs : e.Number("duration", 1000);
              const double from = e.Number("from", 0) / 100, to = e.Number("to", 100) / 100;
              for (int n = 0; n < frames; ++n) {
                  const double k = span > 0 ? std::clamp((t + n * 1000.0 / rate) / span, 0.0, 1.0) : 1;
                  const float g = static_cast<float>(from + (to - from) * k);
                  for (int c = 0; c < channels; ++c) {
                      s[n * channels + c] *= g;
                  }
              }
          }}},
        {"AudioTransform-Normalize",
         {{},
          [](E e, float* s, int frames, int channels, int, double, std::vector<double>& memory) {
              // A gain that brings the loudest sample heard so far to "level" percent of full scale.
              if (memory.empty()) {
                  memory.assign(1, 0.0);
              }
              for (int i = 0; i < frames * channels; ++i) {
                  memory[0] = std::max(memory[0], static_cast<double>(std::fabs(s[i])));
              }
              const double g =
                  memory[0] > 1e-6 ? std::clamp(e.Number("level", 100), 0.0, 100.0) / 100 / memory[0] : 1;
              for (int i = 0; i < frames * channels; ++i) {
                  s[i] = static_cast<float>(s[i] * g);
              }
          }}},
        {"AudioTransform-WahWah",
         {{},
          [](E e, float* s, int frames, int channels, int rate, double t, std::vector<double>& memory) {
              // A band-pass whose centre sweeps 400..2400 Hz "speed" times a second (a state
              // variable filter per channel), mixed with the dry sound.
              if (memory.size() != static_cast<size_t>(channels) * 2) {
                  memory.assign(static_cast<size_t>(channels) * 2, 0.0);
              }
              const double speed = std::clamp(e.Number("speed", 1.5), 0.05, 20.0);
              for (int n = 0; n < frames; ++n) {
                  const double time = (t + n * 1000.0 / rate) / 1000;
                  const double fc = 1400 + 1000 * std::sin(2 * std::numbers::pi * speed * time);
                  const double f = 2 * std::sin(std::numbers::pi * fc / rate);
                  for (int c = 0; c < channels; ++c) {
                      double& low = memory[2 * c];
                      double& band = memory[2 * c + 1];
                      const double in = s[n * channels + c];
                      const double high = in - low - 0.5 * band;
                      band += f * high;
                      low += f * band;
                      s[n * channels + c] = static_cast<float>(0.4 * in + 0.8 * band);
                  }
              }
          }}},
    };
    return table;
}

} // namespace

bool IsAudioEffect(const std::string& name)
{
    return AudioEffects().count(name) > 0;
}

struct AudioEffectChain::State
{
    struct Step
    {
        EffectElement element;
        const AudioEffect* effect = nullptr;
        std::unique_ptr<Graph> graph;
        std::vector<float> held; // what the graph handed out beyond the blocks asked so far
        std::vector<double> memory;
        bool failed = false;
        bool primed = false; // a stretch has begun to hand out sound
    };
    std::vector<Step> steps;
    int rate = 0;
    int channels = 0;

    // The frames of the block the stretch hands out: set by InputFrames, else in proportion.
    long long stretchIn = 0, stretchOut = 0;
    int announced = -1;

    // Runs the step's graph over the block; the block becomes outFrames long (-1: its own length).
    bool Feed(Step& step, const std::vector<float>& samples, int frames, double t, std::u16string& error)
    {
        FramePtr in(av_frame_alloc());
        if (!in) {
            error = u"Out of memory.";
            return false;
        }
        in->format = AV_SAMPLE_FMT_FLT;
        in->sample_rate = rate;
        av_channel_layout_default(&in->ch_layout, channels);
        in->nb_samples = frames;
        in->pts = std::llround(t * rate / 1000);
        if (av_frame_get_buffer(in.get(), 0) < 0) {
            error = u"Out of memory.";
            return false;
        }
        std::copy(samples.begin(), samples.end(), reinterpret_cast<float*>(in->data[0]));
        if (av_buffersrc_add_frame_flags(step.graph->source, in.get(), 0) < 0) {
            error =
                u"The sound effect \"" + Platform::Utf8ToUtf16(step.element.name) + u"\" refused its sound.";
            return false;
        }
        return true;
    }

    bool RunFilter(Step& step, std::vector<float>& samples, double t, std::u16string& error,
                   int outFrames = -1)
    {
        const int frames = static_cast<int>(samples.size() / channels);
        if (!step.graph) {
            step.graph = std::make_unique<Graph>();
            if (!step.graph->OpenAudio(step.effect->filter(step.element, rate), rate, channels, error)) {
                step.graph.reset();
                return false;
            }
        }
        if (frames > 0 && !Feed(step, samples, frames, t, error)) {
            return false;
        }
        FramePtr out(av_frame_alloc());
        while (out && av_buffersink_get_frame(step.graph->sink, out.get()) >= 0) {
            const float* data = reinterpret_cast<const float*>(out->data[0]);
            step.held.insert(step.held.end(), data, data + static_cast<size_t>(out->nb_samples) * channels);
            av_frame_unref(out.get());
        }
        if (outFrames >= 0) {
            samples.resize(static_cast<size_t>(outFrames) * channels);
            // A stretch hands its sound out in uneven pieces: it starts once a block more than
            // asked is held, so later blocks find their sound and no gap opens in it.
            if (!step.primed && step.held.size() < samples.size() * 2) {
                std::fill(samples.begin(), samples.end(), 0.0f);
                return true;
            }
            step.primed = true;
        }
        // A filter that looks ahead hands its first sound out late: silence stands in for it.
        const size_t have = std::min(step.held.size(), samples.size());
        const size_t missing = samples.size() - have;
        std::fill(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(missing), 0.0f);
        std::copy(step.held.begin(), step.held.begin() + static_cast<std::ptrdiff_t>(have),
                  samples.begin() + static_cast<std::ptrdiff_t>(missing));
        step.held.erase(step.held.begin(), step.held.begin() + static_cast<std::ptrdiff_t>(have));
        return true;
    }
};

AudioEffectChain::AudioEffectChain(std::vector<EffectElement> elements, int sampleRate, int channels)
    : state_(std::make_unique<State>())
{
    state_->rate = sampleRate;
    state_->channels = std::max(1, channels);
    for (EffectElement& e : elements) {
        auto it = AudioEffects().find(e.name);
        if (it == AudioEffects().end()) {
            continue;
        }
        const bool stretch = e.name == kTimeStretch;
        if (stretch && !state_->steps.empty() && state_->steps.front().element.name == kTimeStretch) {
            // Several stretches make one of their tempos' product.
            EffectElement& first = state_->steps.front().element;
            first.attributes["tempo"] = Fixed(StretchTempo(first) * StretchTempo(e));
            continue;
        }
        State::Step step;
        step.element = std::move(e);
        step.effect = &it->second;
        // The stretch runs first, so every other step sees the sound on the output's time axis.
        state_->steps.insert(stretch ? state_->steps.begin() : state_->steps.end(), std::move(step));
    }
}

double AudioEffectChain::Tempo() const
{
    for (const State::Step& step : state_->steps) {
        if (step.element.name == kTimeStretch) {
            return StretchTempo(step.element);
        }
    }
    return 1;
}

int AudioEffectChain::InputFrames(int outFrames)
{
    State& s = *state_;
    const double tempo = Tempo();
    if (tempo == 1 || outFrames <= 0) {
        return outFrames;
    }
    // The whole stream's input so far and this block's in proportion to the whole output, so
    // the rounding of one block is made good in the next.
    const long long wanted = std::llround((s.stretchOut + outFrames) * tempo);
    s.announced = outFrames;
    return static_cast<int>(std::max(0LL, wanted - s.stretchIn));
}

AudioEffectChain::~AudioEffectChain() = default;

bool AudioEffectChain::Empty() const
{
    return state_->steps.empty();
}

bool AudioEffectChain::Apply(std::vector<float>& samples, double t, std::u16string& error)
{
    State& s = *state_;
    // An empty block still hands out what a stretch announced (a slow tempo needs no new input
    // for some blocks).
    if ((samples.empty() && s.announced < 0) || s.rate <= 0) {
        return true;
    }
    for (State::Step& step : s.steps) {
        const int frames = static_cast<int>(samples.size() / s.channels); // after a stretch, its length
        // Filters run over the whole stream so their state carries on; the timing weighs what
        // they give against the sound before them.
        const double strength0 = step.element.timing.StrengthAt(t);
        const double strength1 = step.element.timing.StrengthAt(t + frames * 1000.0 / s.rate);
        std::vector<float> dry;
        if (strength0 < 1 || strength1 < 1) {
            dry = samples;
        }
        if (step.element.name == kTimeStretch) {
            // The whole sound at the new tempo: its timing does not apply.
            // Only a chain whose caller reads its input at the tempo (InputFrames) stretches:
            // elsewhere the block would come out shorter or longer than the time it fills.
            if (s.announced < 0) {
                continue;
            }
            const int in = static_cast<int>(samples.size() / s.channels);
            const double tempo = StretchTempo(step.element);
            const int out = s.announced;
            s.announced = -1;
            const double inputMs = s.stretchIn * 1000.0 / s.rate;
            s.stretchIn += in;
            s.stretchOut += out;
            if (tempo != 1 && !s.RunFilter(step, samples, inputMs, error, out)) {
                return false;
            }
            continue;
        }
        if (step.effect->filter) {
            if (!s.RunFilter(step, samples, t, error)) {
                return false;
            }
        } else if (strength0 > 0 || strength1 > 0) {
            const double local = step.element.timing.timed ? t - step.element.timing.beginMs : t;
            step.effect->own(step.element, samples.data(), frames, s.channels, s.rate, local, step.memory);
        }
        if (!dry.empty()) {
            for (int n = 0; n < frames; ++n) {
                const double k = step.element.timing.StrengthAt(t + n * 1000.0 / s.rate);
                for (int c = 0; c < s.channels; ++c) {
                    const size_t i = static_cast<size_t>(n) * s.channels + c;
                    samples[i] = static_cast<float>(dry[i] + (samples[i] - dry[i]) * k);
                }
            }
        }
    }
    return true;
}

} // namespace Qiv
