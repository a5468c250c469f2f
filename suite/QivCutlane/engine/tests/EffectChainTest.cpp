// The effect chain renders a picture as an ffmpeg filter graph written here by hand renders the
// same picture, or as a small model of the effect says; sound as ffmpeg's audio filter does.

#include "suite/QivCutlane/engine/EffectChain.h"
#include "suite/QivCutlane/engine/Compositor.h"
#include "suite/QivCutlane/engine/RenderJob.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include "suite/QivCutlane/engine/tests/SoundMeasures.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr int kW = 160, kH = 120;

std::string Ffmpeg(const std::vector<std::string>& args, const std::string& input = {})
{
    std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin"};
    argv.insert(argv.end(), args.begin(), args.end());
    TestSupport::ToolOptions options;
    options.input = input;
    TestSupport::ToolResult run = TestSupport::RunTool(argv, options);
    EXPECT_TRUE(run.Succeeded()) << run.Describe();
    return run.out;
}

// One frame of a moving test pattern, raw, in the pixel format named.
std::string Pattern(const std::string& format)
{
    return Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-frames:v", "1", "-pix_fmt", format,
                   "-f", "rawvideo", "-"});
}

// What ffmpeg's filter graph makes of a raw picture.
std::string Reference(const std::string& raw, const std::string& format, const std::string& graph)
{
    return Ffmpeg({"-f", "rawvideo", "-pix_fmt", format, "-s", "160x120", "-i", "-", "-vf", graph,
                   "-frames:v", "1", "-pix_fmt", format, "-f", "rawvideo", "-"},
                  raw);
}

AVFrame* FrameOf(const std::string& raw, int format)
{
    AVFrame* f = av_frame_alloc();
    f->format = format;
    f->width = kW;
    f->height = kH;
    av_frame_get_buffer(f, 0);
    const char* p = raw.data();
    const int planes = format == AV_PIX_FMT_YUV420P ? 3 : 1;
    for (int plane = 0; plane < planes; ++plane) {
        const int bytes = format == AV_PIX_FMT_YUV420P ? (plane ? kW / 2 : kW) : kW * 4;
        const int rows = plane ? kH / 2 : kH;
        for (int y = 0; y < rows; ++y) {
            std::memcpy(f->data[plane] + y * f->linesize[plane], p, bytes);
            p += bytes;
        }
    }
    return f;
}

std::string RawOf(const AVFrame* f)
{
    std::string raw;
    const bool yuv = f->format == AV_PIX_FMT_YUV420P;
    for (int plane = 0; plane < (yuv ? 3 : 1); ++plane) {
        const int bytes = yuv ? (plane ? kW / 2 : kW) : kW * 4;
        const int rows = plane ? kH / 2 : kH;
        for (int y = 0; y < rows; ++y) {
            raw.append(reinterpret_cast<const char*>(f->data[plane] + y * f->linesize[plane]), bytes);
        }
    }
    return raw;
}

double Psnr(const std::string& a, const std::string& b)
{
    if (a.size() != b.size() || a.empty()) {
        return 0;
    }
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
        sum += d * d;
    }
    return sum == 0 ? 100 : 10 * std::log10(255.0 * 255.0 / (sum / a.size()));
}

Qiv::EffectElement Element(const std::string& name, std::map<std::string, std::string> attributes = {})
{
    Qiv::EffectElement e;
    e.name = name;
    e.attributes = std::move(attributes);
    return e;
}

// The chain's picture of raw at t.
std::string Render(const std::vector<Qiv::EffectElement>& elements, const std::string& raw, int format,
                   double t = 0)
{
    Qiv::VideoEffectChain chain(elements);
    AVFrame* frame = FrameOf(raw, format);
    std::u16string error;
    EXPECT_TRUE(chain.Apply(frame, t, error)) << std::string(error.begin(), error.end());
    std::string out = RawOf(frame);
    av_frame_free(&frame);
    return out;
}

struct FilterCase
{
    const char* name;
    std::map<std::string, std::string> first;
    const char* firstGraph;
    std::map<std::string, std::string> second;
    const char* secondGraph;
};

// One effect of each family, at two values of its parameter, against ffmpeg.
TEST(EffectChain, EffectsMatchTheirFfmpegGraphAtEachParameterValue)
{
    const std::vector<FilterCase> cases = {
        {"ImageTransform-AdjustBrightness",
         {{"level", "30"}},
         "eq=brightness=0.3",
         {{"level", "-40"}},
         "eq=brightness=-0.4"},
        {"ImageTransform-AdjustHue", {{"hue", "90"}}, "hue=h=90", {{"hue", "200"}}, "hue=h=200"},
        {"ImageTransform-AdjustPosterize",
         {{"levels", "4"}},
         "lutrgb=r='floor(val*4/256)*255/3':g='floor(val*4/256)*255/3':b='floor(val*4/256)*255/3'",
         {{"levels", "2"}},
         "lutrgb=r='floor(val/128)*255':g='floor(val/128)*255':b='floor(val/128)*255'"},
        {"ImageTransform-AdjustSepia",
         {},
         "colorchannelmixer=.393:.769:.189:0:.349:.686:.168:0:.272:.534:.131",
         {},
         "colorchannelmixer=.393:.769:.189:0:.349:.686:.168:0:.272:.534:.131"},
        {"ImageTransform-EffectGaussianBlur",
         {{"radius", "1.5"}},
         "gblur=sigma=1.5",
         {{"radius", "6"}},
         "gblur=sigma=6"},
        {"ImageTransform-EffectMosaic",
         {{"size", "4"}},
         "pixelize=w=4:h=4",
         {{"size", "16"}},
         "pixelize=w=16:h=16"},
        {"ImageTransform-EffectMedian", {{"radius", "1"}}, "median=1", {{"radius", "4"}}, "median=4"},
        {"ImageTransform-TransformRotate",
         {{"angle", "30"}},
         "rotate=PI/6:c=black",
         {{"angle", "-75"}},
         "rotate=-75*PI/180:c=black"},
        {"ImageTransform-TransformZoom",
         {{"zoom", "2"}},
         "crop=80:60,scale=160:120",
         {{"zoom", "4"}},
         "crop=40:30,scale=160:120"},
        {"ImageTransform-FilterSobel", {}, "sobel", {}, "sobel"},
        {"ImageTransform-FilterCanny",
         {{"low", "5"}, {"high", "10"}},
         "edgedetect=low=0.05:high=0.1",
         {{"low", "30"}, {"high", "60"}},
         "edgedetect=low=0.3:high=0.6"},
        {"ImageTransform-FilterNoir",
         {{"level", "100"}},
         "hue=s=0,eq=contrast=1.5",
         {{"level", "0"}},
         "null"},
        {"ImagePaint-DrawBorder",
         {{"color", "255"}, {"width", "4"}},
         "drawbox=0:0:iw:ih:red:t=4",
         {{"color", "16711680"}, {"width", "20"}},
         "drawbox=0:0:iw:ih:blue:t=20"},
    };
    const std::string raw = Pattern("yuv420p");
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string first = Render({Element(c.name, c.first)}, raw, AV_PIX_FMT_YUV420P);
        const std::string second = Render({Element(c.name, c.second)}, raw, AV_PIX_FMT_YUV420P);
        EXPECT_GT(Psnr(first, Reference(raw, "yuv420p", c.firstGraph)), 40);
        EXPECT_GT(Psnr(second, Reference(raw, "yuv420p", c.secondGraph)), 40);
        if (std::string(c.firstGraph) != c.secondGraph) {
            EXPECT_LT(Psnr(first, second), 35) << "the second value changed nothing";
        }
        EXPECT_LT(Psnr(first, raw), 45) << "the effect left the picture as it was";
    }
}

// Effects of our own code on a BGRA picture, against a model of each, pixel for pixel.
TEST(EffectChain, OwnCodeEffectsMatchTheirModel)
{
    const std::string raw = Pattern("bgra");
    auto at = [&](const std::string& s, int x, int y, int c) {
        return static_cast<unsigned char>(s[(y * kW + x) * 4 + c]);
    };
    for (int shift : {3, 10}) {
        SCOPED_TRACE(shift);
        const std::string out =
            Render({Element("ImageTransform-EffectAnaglyph3d", {{"shift", std::to_string(shift)}})}, raw,
                   AV_PIX_FMT_BGRA);
        int wrong = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                wrong += at(out, x, y, 2) != at(raw, std::max(0, x - shift), y, 2);
                wrong += at(out, x, y, 0) != at(raw, std::min(kW - 1, x + shift), y, 0);
                wrong += at(out, x, y, 1) != at(raw, std::min(kW - 1, x + shift), y, 1);
            }
        }
        EXPECT_EQ(0, wrong);
    }
    for (auto [dx, dy] : {std::pair{5, 3}, std::pair{-20, 7}}) {
        const std::string out = Render({Element("ImageTransform-TransformShift",
                                                {{"x", std::to_string(dx)}, {"y", std::to_string(dy)}})},
                                       raw, AV_PIX_FMT_BGRA);
        int wrong = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const int sx = x - dx, sy = y - dy;
                const bool inside = sx >= 0 && sy >= 0 && sx < kW && sy < kH;
                for (int c = 0; c < 3; ++c) {
                    wrong += at(out, x, y, c) != (inside ? at(raw, sx, sy, c) : 0);
                }
            }
        }
        EXPECT_EQ(0, wrong) << dx << "," << dy;
    }
}

// The drawn shapes against a model of where each one lies: pixels well inside take the paint
// (mixed by its alpha), pixels well outside keep the picture; the smoothed edge is not judged.
TEST(EffectChain, DrawnShapesPaintWhereTheirGeometrySays)
{
    const std::string raw = Pattern("bgra");
    using Attributes = std::map<std::string, std::string>;
    const Attributes red = {{"solid", "1"}, {"brush-color1", "255"}, {"metric", "0"}};
    auto with = [](Attributes a, const Attributes& more) {
        for (const auto& [key, value] : more) {
            a[key] = value;
        }
        return a;
    };
    auto near = [](double px, double py, double ax, double ay, double bx, double by) {
        const double dx = bx - ax, dy = by - ay;
        const double u = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(px - ax - u * dx, py - ay - u * dy);
    };
    // The Bezier piece of the curve case, as 600 points on it.
    std::vector<double> curve;
    for (int k = 0; k <= 600; ++k) {
        const double u = k / 600.0, a = std::pow(1 - u, 3), b = 3 * u * (1 - u) * (1 - u),
                     c = 3 * u * u * (1 - u), d = u * u * u;
        curve.push_back(a * 10 + b * 50 + c * 110 + d * 150);
        curve.push_back(a * 100 + b * 10 + c * 10 + d * 100);
    }
    const Attributes box = {{"left", "20"}, {"top", "10"}, {"right", "60"}, {"bottom", "50"}};
    const Attributes disc = {{"left", "40"}, {"top", "20"}, {"right", "120"}, {"bottom", "100"}};
    struct Case
    {
        const char* name;
        Attributes attributes;
        double weight; // how much of the red replaces the picture where the shape is
        std::function<bool(double x, double y)> inside;
    };
    const Case cases[] = {
        {"ImagePaint-DrawRectangle", with(red, box), 1,
         [](double x, double y) { return x >= 20 && x < 60 && y >= 10 && y < 50; }},
        {"ImagePaint-DrawRectangle", with(with(red, box), {{"brush-alpha1", "128"}}), 128 / 255.0,
         [](double x, double y) { return x >= 20 && x < 60 && y >= 10 && y < 50; }},
        {"ImagePaint-DrawRectangle", with(box, {{"pen-color", "255"}, {"pen-size", "4"}, {"metric", "0"}}), 1,
         [](double x, double y) {
             const bool outer = x >= 18 && x < 62 && y >= 8 && y < 52;
             const bool inner = x >= 22 && x < 58 && y >= 12 && y < 48;
             return outer && !inner;
         }},
        {"ImagePaint-DrawInvRectangle", with(red, box), 1,
         [](double x, double y) { return !(x >= 20 && x < 60 && y >= 10 && y < 50); }},
        {"ImagePaint-DrawEllipse",
         with(red,
              {{"metric", "3"}, {"left", "0.25"}, {"top", "0.25"}, {"right", "0.75"}, {"bottom", "0.75"}}),
         1, [](double x, double y) { return std::pow((x - 80) / 40, 2) + std::pow((y - 60) / 30, 2) <= 1; }},
        {"ImagePaint-DrawInvEllipse", with(red, disc), 1,
         [](double x, double y) { return std::hypot(x - 80, y - 60) > 40; }},
        {"ImagePaint-DrawLine",
         {{"metric", "0"},
          {"pen-color", "255"},
          {"pen-size", "6"},
          {"x1", "10"},
          {"y1", "10"},
          {"x2", "150"},
          {"y2", "110"}},
         1,
         [&](double x, double y) { return near(x, y, 10, 10, 150, 110) <= 3; }},
        {"ImagePaint-DrawPolygon", with(red, {{"points", "10 10 150 10 80 110"}}), 1,
         [](double x, double y) {
             // Below the top edge and between the two slanted ones.
             return y >= 10 && x >= 10 + (y - 10) * 70 / 100 && x <= 150 - (y - 10) * 70 / 100;
         }},
        {"ImagePaint-DrawPolyline",
         {{"metric", "0"}, {"pen-color", "255"}, {"pen-size", "4"}, {"points", "10 10 150 10 80 110"}},
         1,
         [&](double x, double y) {
             return std::min(near(x, y, 10, 10, 150, 10), near(x, y, 150, 10, 80, 110)) <= 2;
         }},
        // One cubic piece from (10, 100) to (150, 100) pulled up by (50, 10) and (110, 10).
        {"ImagePaint-DrawBezierCurve",
         {{"metric", "0"},
          {"pen-color", "255"},
          {"pen-size", "4"},
          {"points", "10 100 50 10 110 10 150 100"}},
         1,
         [&](double x, double y) {
             double nearest = 1e9;
             for (size_t k = 0; k + 1 < curve.size(); k += 2) {
                 nearest = std::min(nearest, std::hypot(x - curve[k], y - curve[k + 1]));
             }
             return nearest <= 2;
         }},
        // Clockwise from the x axis on a screen: a quarter is the bottom-right one, a half the
        // bottom half.
        {"ImagePaint-DrawPie", with(with(red, disc), {{"startangle", "0"}, {"sweepangle", "90"}}), 1,
         [](double x, double y) { return x >= 80 && y >= 60 && std::hypot(x - 80, y - 60) <= 40; }},
        {"ImagePaint-DrawPie", with(with(red, disc), {{"startangle", "0"}, {"sweepangle", "180"}}), 1,
         [](double x, double y) { return y >= 60 && std::hypot(x - 80, y - 60) <= 40; }},
        {"ImagePaint-DrawSector",
         with(with(red, disc), {{"startangle", "0"}, {"sweepangle", "90"}, {"radiusratio", "0.5"}}), 1,
         [](double x, double y) {
             const double r = std::hypot(x - 80, y - 60);
             return x >= 80 && y >= 60 && r <= 40 && r >= 20;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(&c - cases));
        const std::string out = Render({Element(c.name, c.attributes)}, raw, AV_PIX_FMT_BGRA);
        int wrong = 0, judged = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const double px = x + 0.5, py = y + 0.5;
                const bool in = c.inside(px, py);
                bool sure = true;
                for (double dx : {-1.5, 0.0, 1.5}) {
                    for (double dy : {-1.5, 0.0, 1.5}) {
                        sure = sure && c.inside(px + dx, py + dy) == in;
                    }
                }
                if (!sure) {
                    continue;
                }
                ++judged;
                const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
                const double w = in ? c.weight : 0;
                const int expected[3] = {
                    static_cast<int>(std::lround((unsigned char)raw[i] * (1 - w))),
                    static_cast<int>(std::lround((unsigned char)raw[i + 1] * (1 - w))),
                    static_cast<int>(std::lround((unsigned char)raw[i + 2] * (1 - w) + 255 * w))};
                for (int ch = 0; ch < 3; ++ch) {
                    wrong += std::abs(static_cast<unsigned char>(out[i + ch]) - expected[ch]) > 1;
                }
            }
        }
        EXPECT_GT(judged, kW * kH / 2);
        EXPECT_EQ(0, wrong);
    }
}

// The luma PSNR of two 160x120 YUV pictures over the rows y0..y1 and columns x0..x1 of the first,
// the second read from (x0 - dx, y0 - dy) on.
double RegionPsnr(const std::string& a, const std::string& b, int x0, int y0, int x1, int y1, int bw = kW,
                  int dx = 0, int dy = 0)
{
    double sum = 0;
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const double d = static_cast<unsigned char>(a[y * kW + x]) -
                             static_cast<unsigned char>(b[(y - dy) * bw + (x - dx)]);
            sum += d * d;
            ++count;
        }
    }
    return sum == 0 ? 100 : 10 * std::log10(255.0 * 255.0 * count / sum);
}

// Tilt-shift keeps a band sharp and blurs beyond it; the background fill puts the smaller picture
// in the middle of its blurred copy. Both at two values of their parameter.
TEST(EffectChain, BandAndBackgroundEffectsPlaceTheirParts)
{
    const std::string raw = Pattern("yuv420p");
    const std::string blurred6 = Reference(raw, "yuv420p", "gblur=sigma=6");
    for (double position : {0.5, 0.2}) {
        SCOPED_TRACE(position);
        const std::string out =
            Render({Element("ImageTransform-EffectTiltShift",
                            {{"position", std::to_string(position)}, {"size", "0.3"}, {"radius", "6"}})},
                   raw, AV_PIX_FMT_YUV420P);
        for (int y = 0; y < kH; ++y) {
            const double off = std::abs((y + 0.5) / kH - position);
            if (off < 0.14) {
                EXPECT_GT(RegionPsnr(out, raw, 0, y, kW, y + 1), 50) << "sharp row " << y;
            } else if (off > 0.31) {
                EXPECT_GT(RegionPsnr(out, blurred6, 0, y, kW, y + 1), 40) << "blurred row " << y;
            }
        }
    }
    const std::string blurred20 = Reference(raw, "yuv420p", "gblur=sigma=20");
    for (auto [scale, w, h] : {std::tuple{0.5, 80, 60}, std::tuple{0.8, 128, 96}}) {
        SCOPED_TRACE(scale);
        const std::string out = Render({Element("ImageTransform-TransformFillBackground",
                                                {{"scale", std::to_string(scale)}, {"radius", "20"}})},
                                       raw, AV_PIX_FMT_YUV420P);
        const std::string small = Ffmpeg({"-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", "160x120", "-i", "-",
                                          "-vf", "scale=" + std::to_string(w) + ":" + std::to_string(h), "-f",
                                          "rawvideo", "-pix_fmt", "yuv420p", "-"},
                                         raw);
        const int x0 = (kW - w) / 2 / 2 * 2, y0 = (kH - h) / 2 / 2 * 2;
        EXPECT_GT(RegionPsnr(out, small, x0, y0, x0 + w, y0 + h, w, x0, y0), 35) << "the smaller picture";
        EXPECT_GT(RegionPsnr(out, blurred20, 0, 0, kW, y0), 40) << "the background above it";
        EXPECT_GT(RegionPsnr(out, blurred20, 0, y0 + h, kW, kH), 40) << "the background below it";
    }
}

// Cell, texture, shard and particle effects against what each must show, at two values.
TEST(EffectChain, TextureEffectsShowTheirPattern)
{
    const std::string raw = Pattern("bgra");
    auto px = [](const std::string& s, int x, int y, int c) {
        return static_cast<int>(static_cast<unsigned char>(s[(static_cast<size_t>(y) * kW + x) * 4 + c]));
    };
    // Each cell's middle is the cell's mean, its corner the background.
    for (auto [size, shape] : {std::pair{10, 0}, std::pair{20, 1}}) {
        SCOPED_TRACE(size);
        const std::string out =
            Render({Element("ImageTransform-EffectShapeMosaic",
                            {{"size", std::to_string(size)}, {"shape", std::to_string(shape)}})},
                   raw, AV_PIX_FMT_BGRA);
        int wrong = 0;
        for (int cy = 0; cy + size <= kH; cy += size) {
            for (int cx = 0; cx + size <= kW; cx += size) {
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    for (int y = cy; y < cy + size; ++y) {
                        for (int x = cx; x < cx + size; ++x) {
                            sum += px(raw, x, y, c);
                        }
                    }
                    wrong += std::abs(px(out, cx + size / 2, cy + size / 2, c) - sum / (size * size)) > 1;
                    wrong += px(out, cx, cy, c) != 0;
                }
            }
        }
        EXPECT_EQ(0, wrong);
    }
    // On an even grey the canvas is a pattern repeating every "size" pixels around the grey.
    const std::string grey(static_cast<size_t>(kW) * kH * 4, static_cast<char>(128));
    EXPECT_EQ(Render({Element("ImageTransform-EffectCanvas", {{"level", "0"}})}, grey, AV_PIX_FMT_BGRA),
              grey);
    for (int size : {4, 8}) {
        SCOPED_TRACE(size);
        const std::string out = Render(
            {Element("ImageTransform-EffectCanvas", {{"level", "40"}, {"size", std::to_string(size)}})}, grey,
            AV_PIX_FMT_BGRA);
        double sum = 0;
        int lo = 255, hi = 0, unrepeated = 0;
        for (int y = 0; y + size < kH; ++y) {
            for (int x = 0; x + size < kW; ++x) {
                const int v = px(out, x, y, 1);
                sum += v;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
                unrepeated += v != px(out, x + size, y, 1) || v != px(out, x, y + size, 1);
            }
        }
        EXPECT_EQ(unrepeated, 0);
        EXPECT_NEAR(sum / ((kW - size) * (kH - size)), 128, 8);
        EXPECT_GT(hi - lo, 25);
    }
    // Unshifted shards show the picture itself between black cracks; shifted ones move it.
    const std::string still =
        Render({Element("ImageTransform-TransformBrokenGlass", {{"size", "40"}, {"shift", "0"}})}, raw,
               AV_PIX_FMT_BGRA);
    int cracks = 0, moved = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool black = px(still, x, y, 0) == 0 && px(still, x, y, 1) == 0 && px(still, x, y, 2) == 0;
            cracks += black;
            moved += !black && px(still, x, y, 1) != px(raw, x, y, 1);
        }
    }
    EXPECT_EQ(moved, 0);
    EXPECT_GT(cracks, kW * kH / 100);
    EXPECT_LT(cracks, kW * kH / 5);
    const std::string shifted =
        Render({Element("ImageTransform-TransformBrokenGlass", {{"size", "40"}, {"shift", "8"}})}, raw,
               AV_PIX_FMT_BGRA);
    EXPECT_LT(Psnr(shifted, raw) + 5, Psnr(still, raw));
    // Particles cover about their number of discs, and move with the time.
    const std::string black(static_cast<size_t>(kW) * kH * 4, 0);
    auto lit = [&](const std::string& s) {
        int n = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                n += px(s, x, y, 1) > 128;
            }
        }
        return n;
    };
    EXPECT_EQ(
        lit(Render({Element("ImageTransform-EffectParticles", {{"count", "0"}})}, black, AV_PIX_FMT_BGRA)),
        0);
    for (int count : {20, 60}) {
        SCOPED_TRACE(count);
        const Qiv::EffectElement e =
            Element("ImageTransform-EffectParticles",
                    {{"count", std::to_string(count)}, {"size", "2"}, {"speed", "50"}});
        const std::string first = Render({e}, black, AV_PIX_FMT_BGRA, 0);
        const std::string later = Render({e}, black, AV_PIX_FMT_BGRA, 1000);
        const double disc = 3.14159 * 2 * 2;
        EXPECT_GT(lit(first), count * disc * 0.5);
        EXPECT_LT(lit(first), count * disc * 1.5);
        EXPECT_EQ(first, Render({e}, black, AV_PIX_FMT_BGRA, 0)) << "the same time gives the same picture";
        EXPECT_NE(first, later);
    }
}

// A picture file (or a part of it) drawn into its box, stretched, fitted or filling: its opaque
// half covers the picture, mixed by "alpha", its transparent half and everything outside the box
// leave the picture as it was.
TEST(EffectChain, PictureFileIsDrawnIntoItsBox)
{
    const TestSupport::ScratchFolder folder("draw-picture");
    const std::string file = (folder.Path() / "half.png").string();
    Ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=20x30,format=rgba", "-f", "lavfi", "-i",
            "color=c=black@0.0:s=20x30,format=rgba", "-filter_complex", "[0][1]hstack", "-frames:v", "1",
            "-y", file});
    const std::string raw = Pattern("bgra");
    const std::string plain = "ImagePaint-DrawImageFromFile", part = "ImagePaint-DrawImageFromFileEx";
    struct Case
    {
        std::string name;
        std::map<std::string, std::string> attributes;
        int x0, y0, x1, y1; // where the red half goes, in pixels
        double weight;
    };
    const std::map<std::string, std::string> wide = {
        {"dst-metric", "0"}, {"dst-x", "0"}, {"dst-y", "0"}, {"dst-width", "160"}, {"dst-height", "60"}};
    auto with = [](std::map<std::string, std::string> a, const std::string& key, const std::string& value) {
        a[key] = value;
        return a;
    };
    const Case cases[] = {
        {plain,
         {{"metric", "0"}, {"left", "20"}, {"top", "10"}, {"right", "100"}, {"bottom", "70"}},
         20,
         10,
         60,
         70,
         1},
        {plain,
         {{"metric", "0"},
          {"left", "20"},
          {"top", "10"},
          {"right", "100"},
          {"bottom", "70"},
          {"alpha", "128"}},
         20,
         10,
         60,
         70,
         128 / 255.0},
        {plain, {{"left", "0"}, {"top", "0"}, {"right", "1"}, {"bottom", "1"}}, 0, 0, 80, 120, 1},
        // Only the red half, in the picture's pixels, stretched over the box.
        {part,
         {{"src-metric", "0"},
          {"src-x", "0"},
          {"src-y", "0"},
          {"src-width", "20"},
          {"src-height", "30"},
          {"dst-metric", "0"},
          {"dst-x", "20"},
          {"dst-y", "10"},
          {"dst-width", "80"},
          {"dst-height", "60"}},
         20,
         10,
         100,
         70,
         1},
        // The 4:3 picture into an 8:3 box: fitted, 80 wide in its middle; filling, its middle rows.
        {part, with(wide, "scaletype", "272"), 40, 0, 80, 60, 1},
        {part, with(wide, "scaletype", "4368"), 0, 0, 80, 60, 1},
        {plain,
         {{"metric", "0"},
          {"left", "0"},
          {"top", "0"},
          {"right", "160"},
          {"bottom", "60"},
          {"scaletype", "272"}},
         40,
         0,
         80,
         60,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        auto attributes = c.attributes;
        attributes["filepath"] = file;
        const std::string out = Render({Element(c.name, attributes)}, raw, AV_PIX_FMT_BGRA);
        int wrong = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                // The scaled edges between the halves and of the box are not judged.
                const bool edge = std::abs(x - c.x0) < 3 || std::abs(x - c.x1) < 3 ||
                                  std::abs(y - c.y0) < 3 || std::abs(y - c.y1) < 3;
                if (edge) {
                    continue;
                }
                const bool red = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                const size_t i = (static_cast<size_t>(y) * kW + x) * 4;
                const double w = red ? c.weight : 0;
                const double expected[3] = {(unsigned char)raw[i] * (1 - w),
                                            (unsigned char)raw[i + 1] * (1 - w),
                                            (unsigned char)raw[i + 2] * (1 - w) + 255 * w};
                for (int ch = 0; ch < 3; ++ch) {
                    wrong += std::abs(static_cast<unsigned char>(out[i + ch]) - expected[ch]) > 2;
                }
            }
        }
        EXPECT_EQ(0, wrong);
    }
    // A file that cannot be read draws nothing.
    EXPECT_EQ(Render({Element("ImagePaint-DrawImageFromFile", {{"filepath", file + ".missing"}})}, raw,
                     AV_PIX_FMT_BGRA),
              raw);
}

// A drawn text with every character a filter text treats specially comes out as ffmpeg draws the
// same text read from a file (where nothing is escaped), at two font sizes.
TEST(EffectChain, DrawnTextKeepsEveryCharacter)
{
    const TestSupport::ScratchFolder folder("draw-text");
    const std::string text = "It's 50%: a, b; [c] \\ =end";
    const std::string file = (folder.Path() / "text.txt").string();
    std::ofstream(file, std::ios::binary) << text;
    const std::string raw = Pattern("yuv420p");
    std::string previous;
    for (int size : {14, 20}) {
        SCOPED_TRACE(size);
        const std::string out =
            Render({Element("ImagePaint-DrawTextSimple", {{"text", text},
                                                          {"metric", "0"},
                                                          {"left", "0"},
                                                          {"top", "0"},
                                                          {"right", "160"},
                                                          {"bottom", "120"},
                                                          {"font-size", std::to_string(size)},
                                                          {"pen-color", "255"}})},
                   raw, AV_PIX_FMT_YUV420P);
        const std::string reference =
            Reference(raw, "yuv420p",
                      "drawtext=textfile=" + file + ":font=DejaVu Sans:expansion=none:fontsize=" +
                          std::to_string(size) + ":fontcolor=0xFF0000:x=80-tw/2:y=60-th/2");
        EXPECT_GT(Psnr(out, reference), 40);
        EXPECT_LT(Psnr(out, raw), 35) << "no text was drawn";
        EXPECT_NE(out, previous);
        previous = out;
    }
}

// The written text shows as many letters as its speed has written by then, as the drawn text of
// those letters.
TEST(EffectChain, WritingTextShowsTheLettersWrittenSoFar)
{
    const std::string raw = Pattern("yuv420p");
    const std::map<std::string, std::string> look = {
        {"metric", "0"}, {"font-size", "20"}, {"pen-color", "65535"}};
    auto drawn = [&](const std::string& text) {
        auto a = look;
        a["text"] = text;
        return Render({Element("ImagePaint-DrawTextSimple", a)}, raw, AV_PIX_FMT_YUV420P);
    };
    struct Case
    {
        const char* speed;
        double t;
        const char* shown;
    };
    const Case cases[] = {{"10", 0, ""}, {"10", 250, "HÉ"}, {"20", 250, "HÉLLO"}, {"10", 10000, "HÉLLO"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.speed) + " " + std::to_string(c.t));
        auto a = look;
        a["text"] = "HÉLLO";
        a["speed"] = c.speed;
        const std::string out =
            Render({Element("ImageTransform-EffectWritingText", a)}, raw, AV_PIX_FMT_YUV420P, c.t);
        EXPECT_EQ(out, std::string(c.shown).empty() ? raw : drawn(c.shown));
    }
}

// A flat BGRA picture of one grey.
std::string Flat(unsigned char grey)
{
    std::string raw(static_cast<size_t>(kW) * kH * 4, static_cast<char>(grey));
    for (size_t i = 3; i < raw.size(); i += 4) {
        raw[i] = static_cast<char>(255);
    }
    return raw;
}

const unsigned char* Pixel(const std::string& raw, int x, int y)
{
    return reinterpret_cast<const unsigned char*>(raw.data()) + (static_cast<size_t>(y) * kW + x) * 4;
}

// The animated texts and counters draw, at each time, the text a drawn text of what they show
// at that time draws: the letters written so far, the clock, the seconds left, the credits' lines
// where they have rolled to.
TEST(EffectChain, AnimatedTextsAndCountersDrawWhatTheyShowAtTheirTime)
{
    const std::string raw = Pattern("yuv420p");
    const std::map<std::string, std::string> look = {
        {"metric", "0"}, {"font-size", "20"}, {"pen-color", "65535"}};
    auto plain = [&](std::vector<std::map<std::string, std::string>> texts) {
        std::vector<Qiv::EffectElement> elements;
        for (auto& t : texts) {
            auto a = look;
            a.insert(t.begin(), t.end());
            elements.push_back(Element("ImagePaint-DrawTextSimple", a));
        }
        return Render(elements, raw, AV_PIX_FMT_YUV420P);
    };
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> attributes;
        double t;
        std::vector<std::map<std::string, std::string>> same; // the plain texts it equals
    };
    const std::vector<Case> cases = {
        {"ImagePaint-DrawAnimatedText",
         {{"text", "HELLO"}, {"animation-state", "2"}, {"animation-fadein", "1000"}},
         400,
         {{{"text", "HE"}}}},
        {"ImagePaint-DrawAnimatedText",
         {{"text", "HELLO"}, {"animation-state", "3"}, {"animation-fadein", "1000"}},
         400,
         {{{"text", "HE_"}}}},
        {"ImagePaint-DrawAnimatedText",
         {{"text", "HELLO"}, {"animation-state", "0"}, {"animation-fadein", "1000"}},
         500,
         {{{"text", "HELLO"}, {"pen-alpha", "127.5"}}}},
        {"ImagePaint-DrawTimer", {}, 65500, {{{"text", "1:05"}}}},
        {"ImagePaint-DrawTimer", {{"precision", "1"}}, 65500, {{{"text", "1:05.5"}}}},
        {"ImagePaint-DrawTimer", {{"start", "3600000"}}, 1000, {{{"text", "1:00:01"}}}},
        {"ImagePaint-DrawCountdown", {{"from", "3000"}}, 500, {{{"text", "3"}}}},
        {"ImagePaint-DrawCountdown", {{"from", "3000"}}, 2500, {{{"text", "1"}}}},
        {"ImagePaint-DrawCountdown", {{"from", "5000"}}, 2500, {{{"text", "3"}}}},
        // 160x120, lines 30 high rolling from below the bottom (120) over 1 s: at half time the
        // first line's top is at 120 - 0.5 * (120 + 60) = 30.
        {"ImagePaint-DrawCredits",
         {{"text", "AB\nCD"}, {"duration", "1000"}},
         500,
         {{{"text", "AB"}, {"rect-top", "30"}, {"rect-bottom", "60"}},
          {{"text", "CD"}, {"rect-top", "60"}, {"rect-bottom", "90"}}}},
        {"ImagePaint-DrawCredits",
         {{"text", "AB\nCD"}, {"duration", "2000"}},
         500,
         {{{"text", "AB"}, {"rect-top", "75"}, {"rect-bottom", "105"}},
          {{"text", "CD"}, {"rect-top", "105"}, {"rect-bottom", "135"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.t));
        auto a = look;
        a.insert(c.attributes.begin(), c.attributes.end());
        const std::string out = Render({Element(c.name, a)}, raw, AV_PIX_FMT_YUV420P, c.t);
        EXPECT_EQ(out, plain(c.same));
        EXPECT_LT(Psnr(out, raw), 40) << "nothing was drawn";
    }
}

// Underline and strike-out put a bar of the text's colour under its letters and through them: a
// row lit from the letters' left to their right that the plain text does not light, below the
// middle of its letters or across it.
TEST(EffectChain, DrawnTextIsUnderlinedAndStruckOut)
{
    const std::string raw = Flat(0);
    std::map<std::string, std::string> look = {
        {"metric", "0"}, {"font-size", "24"}, {"pen-color", "16777215"}, {"text", "Hello"}};
    const std::string plain = Render({Element("ImagePaint-DrawTextSimple", look)}, raw, AV_PIX_FMT_BGRA);
    int left = kW, right = -1, top = kH, bottom = -1;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (Pixel(plain, x, y)[1] > 128) {
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_LT(left, right);
    // The rows lit from the letters' left to their right (a pixel in from each end).
    auto litRows = [&](const std::string& out) {
        std::vector<int> rows;
        for (int y = 0; y < kH; ++y) {
            bool all = true;
            for (int x = left + 1; x < right; ++x) {
                all = all && Pixel(out, x, y)[1] > 128;
            }
            if (all) {
                rows.push_back(y);
            }
        }
        return rows;
    };
    EXPECT_TRUE(litRows(plain).empty());
    const int middle = (top + bottom) / 2;
    struct Case
    {
        const char* key;
        int from, to; // where the bar's rows must lie
    };
    for (const Case& c :
         {Case{"font-underline", middle + 1, bottom + 6}, Case{"font-strikeout", top + 2, bottom - 4}}) {
        SCOPED_TRACE(c.key);
        auto a = look;
        a[c.key] = "1";
        const std::vector<int> rows =
            litRows(Render({Element("ImagePaint-DrawTextSimple", a)}, raw, AV_PIX_FMT_BGRA));
        ASSERT_FALSE(rows.empty()) << "no bar";
        for (int y : rows) {
            EXPECT_GE(y, c.from);
            EXPECT_LE(y, c.to);
        }
    }
}

// Arrows, film strips, puzzles and stored pictures, pixel by pixel against their geometry.
TEST(EffectChain, DrawnPicturesPaintWhatTheirParametersSay)
{
    const std::string grey = Flat(128);
    auto red = [](const unsigned char* p) { return p[2] > 200 && p[1] < 60 && p[0] < 60; };
    auto same = [&](const std::string& out, int x, int y) {
        return std::memcmp(Pixel(out, x, y), Pixel(grey, x, y), 4) == 0;
    };
    // An arrow along y = 60 to x = 150: its head (8 long by default, "arrow-size" 20) widens
    // back from the tip; the line itself is 2 pixels thick.
    const std::map<std::string, std::string> arrow = {{"metric", "0"},  {"x1", "10"}, {"y1", "60"},
                                                      {"x2", "150"},    {"y2", "60"}, {"pen-color", "255"},
                                                      {"pen-size", "2"}};
    const std::string small = Render({Element("ImagePaint-DrawArrow", arrow)}, grey, AV_PIX_FMT_BGRA);
    auto bigger = arrow;
    bigger["arrow-size"] = "20";
    const std::string big = Render({Element("ImagePaint-DrawArrow", bigger)}, grey, AV_PIX_FMT_BGRA);
    EXPECT_TRUE(red(Pixel(small, 80, 60)));
    EXPECT_TRUE(same(small, 80, 55));
    EXPECT_TRUE(red(Pixel(small, 146, 58)));
    EXPECT_TRUE(same(small, 135, 54));
    EXPECT_TRUE(red(Pixel(big, 135, 54)));
    EXPECT_TRUE(same(big, 135, 50));
    // Growing over "animation-fadein": half of it at half that time, its head at x = 80.
    auto growing = arrow;
    growing["animation-fadein"] = "1000";
    const std::string half = Render({Element("ImagePaint-DrawArrow", growing)}, grey, AV_PIX_FMT_BGRA, 500);
    EXPECT_TRUE(red(Pixel(half, 40, 60)));
    EXPECT_TRUE(red(Pixel(half, 76, 58)));
    EXPECT_TRUE(same(half, 84, 60));
    EXPECT_TRUE(same(half, 120, 60));
    EXPECT_EQ(small, Render({Element("ImagePaint-DrawArrow", growing)}, grey, AV_PIX_FMT_BGRA, 1000));
    // A Bezier arrow is its curve with a head at the end: the same far from the tip.
    const std::map<std::string, std::string> curve = {
        {"metric", "0"}, {"points", "10 100 50 20 110 20 150 100"}, {"pen-color", "255"}, {"pen-size", "2"}};
    const std::string plainCurve =
        Render({Element("ImagePaint-DrawBezierCurve", curve)}, grey, AV_PIX_FMT_BGRA);
    const std::string curveArrow =
        Render({Element("ImagePaint-DrawBezierArrow", curve)}, grey, AV_PIX_FMT_BGRA);
    int differ = 0, farDiffer = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (std::memcmp(Pixel(plainCurve, x, y), Pixel(curveArrow, x, y), 4) != 0) {
                ++differ;
                farDiffer += std::hypot(x - 150, y - 100) > 12;
            }
        }
    }
    EXPECT_GT(differ, 5);
    EXPECT_EQ(0, farDiffer);

    // A film strip of bands 0.2 of the height (24 rows): black, with white holes 12 rows high in
    // their middle (rows 6..17) every 21.6 pixels, 10.8 wide; running left at "speed".
    const std::map<std::string, std::string> film = {{"size", "0.2"}, {"speed", "0"}};
    const std::string still = Render({Element("ImagePaint-DrawFilm", film)}, grey, AV_PIX_FMT_BGRA, 100);
    EXPECT_TRUE(same(still, 80, 60));
    EXPECT_TRUE(same(still, 80, 24));
    EXPECT_EQ(0, Pixel(still, 0, 0)[0]);
    EXPECT_EQ(0, Pixel(still, 80, 119)[0]);
    int holes = 0;
    for (int x = 0; x < kW; ++x) {
        const bool white = Pixel(still, x, 12)[0] == 255;
        const double along = std::fmod(x + 0.5, 21.6);
        EXPECT_EQ(std::abs(along - 10.8) < 5.4, white) << x;
        holes += white;
        EXPECT_EQ(white, Pixel(still, x, 107)[0] == 255) << "the bottom band's holes line up with the top's";
    }
    EXPECT_GT(holes, 60);
    auto moving = film;
    moving["speed"] = "54"; // 5.4 pixels in 100 ms, a quarter of the holes' pitch
    const std::string moved = Render({Element("ImagePaint-DrawFilm", moving)}, grey, AV_PIX_FMT_BGRA, 100);
    for (int x = 0; x < kW; ++x) {
        const double along = std::fmod(x + 0.5 + 5.4, 21.6);
        EXPECT_EQ(std::abs(along - 10.8) < 5.4, Pixel(moved, x, 12)[0] == 255) << x;
    }

    // A puzzle: at its start every piece is a frame's diagonal away (only the background shows);
    // at its end the picture with its seams darkened to half.
    const std::string raw = Pattern("bgra");
    for (const char* cols : {"4", "2"}) {
        SCOPED_TRACE(cols);
        const std::map<std::string, std::string> puzzle = {
            {"cols", cols}, {"rows", "3"}, {"duration", "1000"}};
        EXPECT_EQ(Render({Element("ImagePaint-DrawPuzzle", puzzle)}, raw, AV_PIX_FMT_BGRA, 0),
                  Render({Element("ImageTransform-AdjustBrightness", {{"level", "-100"}}),
                          Element("ImageTransform-EffectSetAlphaChannel")},
                         Flat(0), AV_PIX_FMT_BGRA));
        const std::string done =
            Render({Element("ImagePaint-DrawPuzzle", puzzle)}, raw, AV_PIX_FMT_BGRA, 1000);
        const int n = std::atoi(cols);
        int wrong = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const bool seam = (x % (kW / n) == 0 && x > 0) || (y % (kH / 3) == 0 && y > 0);
                for (int c = 0; c < 3; ++c) {
                    const int p = Pixel(raw, x, y)[c];
                    wrong += Pixel(done, x, y)[c] != (seam ? p / 2 : p);
                }
            }
        }
        EXPECT_EQ(0, wrong);
    }

    // A stored picture (a red 2x2) drawn into its box; an unknown key draws nothing.
    Qiv::SetStoredPictures([](const std::string& key, int& w, int& h, std::vector<uint8_t>& bgra) {
        if (key != "MemoryStorage:1") {
            return false;
        }
        w = h = 2;
        bgra.assign(16, 0);
        for (size_t i = 0; i < 16; i += 4) {
            bgra[i + 2] = bgra[i + 3] = 255;
        }
        return true;
    });
    std::map<std::string, std::string> stored = {{"metric", "0"},  {"left", "40"},
                                                 {"top", "30"},    {"right", "120"},
                                                 {"bottom", "90"}, {"objectid", "MemoryStorage:1"}};
    const std::string drawn =
        Render({Element("ImagePaint-DrawImageFromStorage", stored)}, grey, AV_PIX_FMT_BGRA);
    EXPECT_TRUE(red(Pixel(drawn, 80, 60)));
    EXPECT_TRUE(red(Pixel(drawn, 41, 31)));
    EXPECT_TRUE(same(drawn, 38, 60));
    EXPECT_TRUE(same(drawn, 122, 60));
    stored["objectid"] = "MemoryStorage:2";
    EXPECT_EQ(grey, Render({Element("ImagePaint-DrawImageFromStorage", stored)}, grey, AV_PIX_FMT_BGRA));
    Qiv::SetStoredPictures({});
}

// The paths, moving objects, auto shapes and buffered pictures paint what the shape or picture
// they amount to paints: a path as its polylines, polygons and curves, an animated path as the
// part of it reached, an auto shape as its corners' polygon, a moving object as its object in the
// box its path has reached.
TEST(EffectChain, DrawnPathsShapesAndObjectsPaintTheShapeTheyAmountTo)
{
    const TestSupport::ScratchFolder folder("draw-objects");
    const std::string picture = (folder.Path() / "object.png").string();
    Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=24x16", "-frames:v", "1", "-y", picture});
    Qiv::SetStoredPictures([](const std::string& key, int& w, int& h, std::vector<uint8_t>& bgra) {
        if (key != "Buffer:1") {
            return false;
        }
        w = 2;
        h = 1;
        bgra = {0, 0, 255, 255, 255, 0, 0, 255};
        return true;
    });
    using Attributes = std::map<std::string, std::string>;
    const Attributes pen = {{"metric", "0"}, {"pen-color", "255"}, {"pen-size", "3"}};
    const Attributes brush = {{"metric", "0"}, {"solid", "1"}, {"brush-color1", "65280"}};
    auto with = [](Attributes a, const Attributes& more) {
        a.insert(more.begin(), more.end());
        return a;
    };
    struct Case
    {
        const char* name;
        Attributes attributes;
        double t;
        std::vector<std::pair<const char*, Attributes>> same; // what it paints, in order
    };
    const Attributes moving = {{"metric", "0"},  {"points", "10 60 150 60"}, {"width", "20"},
                               {"height", "10"}, {"duration", "1000"},       {"color", "255"}};
    const std::vector<Case> cases = {
        {"ImagePaint-DrawGraphicPath",
         with(pen, {{"path", "M 10 60 L 150 60"}}),
         0,
         {{"ImagePaint-DrawPolyline", with(pen, {{"points", "10 60 150 60"}})}}},
        {"ImagePaint-DrawGraphicPath",
         with(brush, {{"path", "M20,20 L140,30 80,100 Z"}}),
         0,
         {{"ImagePaint-DrawPolygon", with(brush, {{"points", "20 20 140 30 80 100"}})}}},
        {"ImagePaint-DrawGraphicPath",
         with(pen, {{"path", "M 10 100 C 50 20 110 20 150 100"}}),
         0,
         {{"ImagePaint-DrawBezierCurve", with(pen, {{"points", "10 100 50 20 110 20 150 100"}})}}},
        {"ImagePaint-DrawGraphicPath",
         with(pen, {{"path", "M 10 30 L 150 30 M 10 90 L 150 90"}}),
         0,
         {{"ImagePaint-DrawPolyline", with(pen, {{"points", "10 30 150 30"}})},
          {"ImagePaint-DrawPolyline", with(pen, {{"points", "10 90 150 90"}})}}},
        // Drawn progressively: half of its length at half its time, all of it at the end.
        {"ImagePaint-DrawGraphicPathAnimate",
         with(pen, {{"path", "M 10 60 L 150 60 L 150 110"}, {"animation-fadein", "1000"}}),
         500,
         {{"ImagePaint-DrawPolyline", with(pen, {{"points", "10 60 105 60"}})}}},
        {"ImagePaint-DrawGraphicPathAnimate",
         with(pen, {{"path", "M 10 60 L 150 60 L 150 110"}, {"animation-fadein", "1000"}}),
         1000,
         {{"ImagePaint-DrawPolyline", with(pen, {{"points", "10 60 150 60 150 110"}})}}},
        {"ImagePaint-DrawAutoShape",
         with(brush, {{"left", "40"}, {"top", "20"}, {"right", "120"}, {"bottom", "100"}}),
         0,
         {{"ImagePaint-DrawPolygon", with(brush, {{"points", "40 20 120 20 120 100 40 100"}})}}},
        {"ImagePaint-DrawAutoShape",
         with(brush, {{"shape", "4"}, {"left", "40"}, {"top", "20"}, {"right", "120"}, {"bottom", "100"}}),
         0,
         {{"ImagePaint-DrawPolygon", with(brush, {{"points", "80 20 120 60 80 100 40 60"}})}}},
        // A triangle turned a quarter round counter-clockwise points left.
        {"ImagePaint-DrawAutoShape",
         with(brush, {{"shape", "2"},
                      {"angle", "90"},
                      {"left", "40"},
                      {"top", "20"},
                      {"right", "120"},
                      {"bottom", "100"}}),
         0,
         {{"ImagePaint-DrawPolygon", with(brush, {{"points", "40 60 120 20 120 100"}})}}},
        {"ImagePaint-DrawMovObject",
         moving,
         0,
         {{"ImagePaint-DrawEllipse",
           {{"metric", "0"},
            {"left", "0"},
            {"top", "55"},
            {"right", "20"},
            {"bottom", "65"},
            {"color", "255"}}}}},
        {"ImagePaint-DrawMovObject",
         moving,
         500,
         {{"ImagePaint-DrawEllipse",
           {{"metric", "0"},
            {"left", "70"},
            {"top", "55"},
            {"right", "90"},
            {"bottom", "65"},
            {"color", "255"}}}}},
        {"ImagePaint-DrawMovObject",
         with(moving, {{"filepath", picture}}),
         750,
         {{"ImagePaint-DrawImageFromFile",
           {{"metric", "0"},
            {"left", "105"},
            {"top", "55"},
            {"right", "125"},
            {"bottom", "65"},
            {"filepath", picture}}}}},
        {"ImagePaint-DrawImageFromBuffer",
         {{"metric", "0"},
          {"left", "40"},
          {"top", "30"},
          {"right", "120"},
          {"bottom", "90"},
          {"buffer", "Buffer:1"}},
         0,
         {{"ImagePaint-DrawImageFromStorage",
           {{"metric", "0"},
            {"left", "40"},
            {"top", "30"},
            {"right", "120"},
            {"bottom", "90"},
            {"objectid", "Buffer:1"}}}}},
    };
    const std::string grey = Flat(128);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " #" + std::to_string(&c - cases.data()));
        const std::string out = Render({Element(c.name, c.attributes)}, grey, AV_PIX_FMT_BGRA, c.t);
        std::vector<Qiv::EffectElement> model;
        for (const auto& [name, attributes] : c.same) {
            model.push_back(Element(name, attributes));
        }
        const std::string expected = Render(model, grey, AV_PIX_FMT_BGRA);
        ASSERT_NE(expected, grey);
        int wrong = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            wrong +=
                std::abs(static_cast<unsigned char>(out[i]) - static_cast<unsigned char>(expected[i])) > 1;
        }
        EXPECT_EQ(0, wrong);
    }
    Qiv::SetStoredPictures({});
    // Damaged paths draw what they hold whole and nothing of the rest.
    for (const char* path :
         {"Q 1 2 3", "M", "Z Z L", "C 1 2", "M 1e400 5 L 3 3", "M 10 10 L nan 5", "M 10 x"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(grey, Render({Element("ImagePaint-DrawGraphicPath", with(pen, {{"path", path}}))}, grey,
                               AV_PIX_FMT_BGRA));
    }
    EXPECT_EQ(
        Render({Element("ImagePaint-DrawPolyline", with(pen, {{"points", "10 60 150 60"}}))}, grey,
               AV_PIX_FMT_BGRA),
        Render({Element("ImagePaint-DrawGraphicPath", with(pen, {{"path", "M 10 60 L 150 60 L x 7 Q"}}))},
               grey, AV_PIX_FMT_BGRA));
}

// An animated picture file (GIF, APNG, WebP) shows the picture of its time: red, green and blue for 200 ms
// each, over and over, or its last one after its end when it does not loop.
TEST(EffectChain, AnimatedPictureFileShowsThePictureOfItsTime)
{
    const TestSupport::ScratchFolder folder("draw-animation");
    const std::string gif = (folder.Path() / "colours.gif").string();
    const std::string apng = (folder.Path() / "colours.apng").string();
    const std::string webp = (folder.Path() / "colours.webp").string();
    const std::vector<std::string> colours = {"-f",
                                              "lavfi",
                                              "-i",
                                              "color=c=red:s=16x16:r=10:d=0.2",
                                              "-f",
                                              "lavfi",
                                              "-i",
                                              "color=c=lime:s=16x16:r=10:d=0.2",
                                              "-f",
                                              "lavfi",
                                              "-i",
                                              "color=c=blue:s=16x16:r=10:d=0.2",
                                              "-filter_complex",
                                              "[0][1][2]concat=n=3"};
    auto make = [&](std::vector<std::string> tail) {
        std::vector<std::string> args = colours;
        args.insert(args.end(), tail.begin(), tail.end());
        Ffmpeg(args);
    };
    make({"-y", gif});
    make({"-f", "apng", "-plays", "0", "-y", apng});
    make({"-c:v", "libwebp_anim", "-lossless", "1", "-loop", "0", "-y", webp});
    const std::string grey = Flat(128);
    auto colourAt = [&](const std::string& file, double t, std::map<std::string, std::string> more) {
        std::map<std::string, std::string> a = {{"metric", "0"},  {"left", "40"},   {"top", "30"},
                                                {"right", "120"}, {"bottom", "90"}, {"filepath", file}};
        a.insert(more.begin(), more.end());
        const std::string out =
            Render({Element("ImagePaint-DrawImageFromFileAnimate", a)}, grey, AV_PIX_FMT_BGRA, t);
        const unsigned char* p = Pixel(out, 80, 60);
        EXPECT_TRUE(std::memcmp(Pixel(out, 20, 60), Pixel(grey, 20, 60), 4) == 0) << "drawn outside its box";
        return p[2] > 200 && p[1] < 60 && p[0] < 60   ? 'r'
               : p[1] > 200 && p[2] < 60 && p[0] < 60 ? 'g'
               : p[0] > 200 && p[1] < 60 && p[2] < 60 ? 'b'
                                                      : '?';
    };
    for (const std::string& file : {gif, apng, webp}) {
        SCOPED_TRACE(file);
        EXPECT_EQ('r', colourAt(file, 100, {}));
        EXPECT_EQ('g', colourAt(file, 300, {}));
        EXPECT_EQ('b', colourAt(file, 500, {}));
        EXPECT_EQ('r', colourAt(file, 700, {}));
        EXPECT_EQ('b', colourAt(file, 700, {{"loop", "0"}}));
        EXPECT_EQ('g', colourAt(file, 100, {{"start", "200"}}));
    }
}

// Red ink of a drawn text on grey.
std::vector<bool> Ink(const std::string& raw)
{
    std::vector<bool> ink(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const unsigned char* p = Pixel(raw, x, y);
            ink[static_cast<size_t>(y) * kW + x] = p[2] - p[1] > 64;
        }
    }
    return ink;
}

// The share of a's ink that lies within a pixel of b's.
double Covered(const std::vector<bool>& a, const std::vector<bool>& b)
{
    int all = 0, near = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (!a[static_cast<size_t>(y) * kW + x]) {
                continue;
            }
            ++all;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int u = x + dx, v = y + dy;
                    found = u >= 0 && v >= 0 && u < kW && v < kH && b[static_cast<size_t>(v) * kW + u];
                }
            }
            near += found;
        }
    }
    return all ? static_cast<double>(near) / all : 0;
}

// A drawn text turned by "font-angle" is the straight text turned about its box's centre
// (counter-clockwise); one laid along an ellipse runs along it from "ellipse-startangle", its
// letters in the band of a font size inside the ellipse.
TEST(EffectChain, DrawnTextsTurnAndFollowTheirEllipse)
{
    const std::string grey = Flat(128);
    const std::map<std::string, std::string> look = {
        {"metric", "0"},       {"rect-left", "30"}, {"rect-top", "30"},   {"rect-right", "130"},
        {"rect-bottom", "90"}, {"font-size", "20"}, {"pen-color", "255"}, {"text", "HELLO"}};
    const std::vector<bool> straight =
        Ink(Render({Element("ImagePaint-DrawTextSimple", look)}, grey, AV_PIX_FMT_BGRA));
    struct Turn
    {
        const char* angle;
        std::function<void(int x, int y, int& u, int& v)> map; // where a straight pixel goes
    };
    const Turn turns[] = {
        {"90", [](int x, int y, int& u, int& v) { u = y + 20, v = 139 - x; }},
        {"180", [](int x, int y, int& u, int& v) { u = kW - 1 - x, v = kH - 1 - y; }},
    };
    for (const char* name : {"ImagePaint-DrawAnimatedText", "ImagePaint-DrawTextSimple"}) {
        for (const Turn& turn : turns) {
            SCOPED_TRACE(std::string(name) + " " + turn.angle);
            auto a = look;
            a["font-angle"] = turn.angle;
            const std::vector<bool> turned = Ink(Render({Element(name, a)}, grey, AV_PIX_FMT_BGRA));
            std::vector<bool> model(turned.size());
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x) {
                    int u = 0, v = 0;
                    turn.map(x, y, u, v);
                    if (straight[static_cast<size_t>(y) * kW + x] && u >= 0 && v >= 0 && u < kW && v < kH) {
                        model[static_cast<size_t>(v) * kW + u] = true;
                    }
                }
            }
            EXPECT_GT(std::count(turned.begin(), turned.end(), true), 100);
            EXPECT_GT(Covered(turned, model), 0.95);
            EXPECT_GT(Covered(model, turned), 0.95);
        }
    }

    // Along the circle of radius 60 about (80, 60): the ink in the band of one font size inside
    // it, gathered where the start angle (clockwise from the x axis) puts it.
    struct Round
    {
        const char* start;
        double x, y; // the ink's centre, within 10 pixels
    };
    for (const Round& round : {Round{"270", 80, 8}, Round{"180", 28, 60}, Round{"0", 132, 60}}) {
        SCOPED_TRACE(round.start);
        const std::vector<bool> ink =
            Ink(Render({Element("ImagePaint-DrawAnimatedText", {{"metric", "0"},
                                                                {"rect-left", "20"},
                                                                {"rect-top", "0"},
                                                                {"rect-right", "140"},
                                                                {"rect-bottom", "120"},
                                                                {"font-size", "20"},
                                                                {"pen-color", "255"},
                                                                {"animation-state", "1"},
                                                                {"ellipse-startangle", round.start},
                                                                {"text", "II"}})},
                       grey, AV_PIX_FMT_BGRA));
        double sx = 0, sy = 0;
        int n = 0, outside = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                if (ink[static_cast<size_t>(y) * kW + x]) {
                    const double r = std::hypot(x + 0.5 - 80, y + 0.5 - 60);
                    outside += r < 60 - 20 - 2 || r > 60 + 2;
                    sx += x + 0.5;
                    sy += y + 0.5;
                    ++n;
                }
            }
        }
        ASSERT_GT(n, 20);
        EXPECT_EQ(0, outside);
        EXPECT_NEAR(sx / n, round.x, 10);
        EXPECT_NEAR(sy / n, round.y, 10);
    }
}

// A text with its shadow and edge is what drawtext's shadow and border make of it; a turned one
// keeps its shadow.
TEST(EffectChain, TextWithShadowAndEdgeMatchesDrawtext)
{
    const TestSupport::ScratchFolder folder("draw-text-ex");
    const std::string file = (folder.Path() / "text.txt").string();
    std::ofstream(file, std::ios::binary) << "Shadow";
    const std::string raw = Pattern("yuv420p");
    const std::map<std::string, std::string> look = {{"metric", "0"},         {"font-size", "24"},
                                                     {"pen-color", "255"},    {"text", "Shadow"},
                                                     {"shadow-visible", "1"}, {"shadow-color", "16711680"}};
    std::string previous;
    for (int distance : {2, 5}) {
        SCOPED_TRACE(distance);
        auto a = look;
        a["shadow-distancex"] = a["shadow-distancey"] = std::to_string(distance);
        a["edge-visible"] = "1";
        a["edge-dist"] = "1";
        a["edge-color"] = "65280";
        const std::string out = Render({Element("ImagePaint-DrawTextEx", a)}, raw, AV_PIX_FMT_YUV420P);
        const std::string d = std::to_string(distance);
        const std::string reference = Reference(
            raw, "yuv420p",
            "drawtext=textfile=" + file + ":font=DejaVu Sans:expansion=none:fontsize=24:fontcolor=0xFF0000" +
                ":shadowx=" + d + ":shadowy=" + d + ":shadowcolor=0x0000FF:borderw=1:bordercolor=0x00FF00" +
                ":x=80-tw/2:y=60-th/2");
        EXPECT_GT(Psnr(out, reference), 40);
        EXPECT_NE(out, previous);
        previous = out;
    }
    // Turned: blue shadow ink shows beside the red text.
    auto turned = look;
    turned["font-angle"] = "30";
    turned["shadow-distancex"] = turned["shadow-distancey"] = "3";
    const std::string grey = Flat(128);
    const std::string out = Render({Element("ImagePaint-DrawTextEx", turned)}, grey, AV_PIX_FMT_BGRA);
    int blue = 0, red = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const unsigned char* p = Pixel(out, x, y);
            blue += p[0] > 200 && p[2] < 60;
            red += p[2] > 200 && p[0] < 60;
        }
    }
    EXPECT_GT(blue, 20);
    EXPECT_GT(red, 50);
}

// A mask group keeps its effects inside (or outside) its shape and the picture before it elsewhere.
TEST(EffectChain, MaskGroupsLimitTheirEffectsToTheShape)
{
    const std::string raw = Pattern("bgra");
    const std::string inverted = Reference(raw, "bgra", "negate");
    struct Case
    {
        const char* type;
        const char* points;
        const char* metric;
        // Whether the effect shows at pixel (x, y).
        bool (*shows)(int x, int y);
    };
    const Case cases[] = {
        {"3", "0.25 0.25 0.75 0.5", "3",
         [](int x, int y) { return x >= 40 && x < 120 && y >= 30 && y < 60; }},
        {"2", "10 20 50 60", "0", [](int x, int y) { return !(x >= 10 && x < 50 && y >= 20 && y < 60); }},
        {"5", "0 0 100 100", "1",
         [](int x, int y) {
             const double dx = (x + 0.5 - 80) / 80, dy = (y + 0.5 - 60) / 60;
             return dx * dx + dy * dy <= 1;
         }},
        {"7", "0 0 80 0 0 60", "0", [](int x, int y) { return x + 0.5 < 80 - (y + 0.5) * 80 / 60; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const std::string out = Render({Element("ImageCopy", {{"index-from", "0"}, {"index-to", "10"}}),
                                        Element("ImageTransform-AdjustInvert"),
                                        Element("ImageCopy", {{"index-from", "10"},
                                                              {"index-to", "0"},
                                                              {"mask-type", c.type},
                                                              {"metric", c.metric},
                                                              {"mask-points", c.points}}),
                                        Element("ImageClear", {{"index", "10"}})},
                                       raw, AV_PIX_FMT_BGRA);
        int wrong = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const std::string& expected = c.shows(x, y) ? inverted : raw;
                wrong +=
                    std::memcmp(out.data() + (y * kW + x) * 4, expected.data() + (y * kW + x) * 4, 3) != 0;
            }
        }
        EXPECT_EQ(0, wrong);
    }
}

// An effect's timeline: off before and after it, mixed with the picture over its fades.
TEST(EffectChain, TimelineFadesMixTheEffectIn)
{
    const std::string raw = Pattern("bgra");
    const std::string full = Reference(raw, "bgra", "negate");
    Qiv::EffectElement e = Element("ImageTransform-AdjustInvert");
    e.timing = {true, 1000, 3000, 400, 200};
    struct Case
    {
        double t;
        double weight;
    };
    for (Case c : {Case{500, 0}, Case{1000, 0}, Case{1100, 0.25}, Case{1200, 0.5}, Case{2000, 1},
                   Case{2900, 0.5}, Case{3000, 0}}) {
        SCOPED_TRACE(c.t);
        const std::string out = Render({e}, raw, AV_PIX_FMT_BGRA, c.t);
        int worst = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            if (i % 4 == 3) {
                continue;
            }
            const double expected = static_cast<unsigned char>(raw[i]) * (1 - c.weight) +
                                    static_cast<unsigned char>(full[i]) * c.weight;
            worst = std::max(worst, static_cast<int>(std::lround(
                                        std::abs(static_cast<unsigned char>(out[i]) - expected))));
        }
        EXPECT_LE(worst, 1);
    }
}

// The invert of a BGRA picture, byte for byte as ffmpeg's negate makes it: every value of every
// channel (alpha kept), rows whose length is no multiple of 16 bytes, and a source that is only
// read (a shared, read-only picture stays as it was).
TEST(EffectChain, BgraInvertMatchesNegateByteForByte)
{
    constexpr int w = 67, h = 4;
    std::string raw(size_t(w) * h * 4, '\0');
    for (int i = 0; i < w * h; ++i) {
        raw[size_t(i) * 4] = char(i % 256);
        raw[size_t(i) * 4 + 1] = char((i * 7 + 3) % 256);
        raw[size_t(i) * 4 + 2] = char((255 - i % 256 + 256) % 256);
        raw[size_t(i) * 4 + 3] = char((i * 13) % 256);
    }
    const std::string expected =
        Ffmpeg({"-f", "rawvideo", "-pix_fmt", "bgra", "-s", "67x4", "-i", "-", "-vf", "negate", "-frames:v",
                "1", "-pix_fmt", "bgra", "-f", "rawvideo", "-"},
               raw);
    ASSERT_EQ(expected.size(), raw.size());

    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_BGRA;
    frame->width = w;
    frame->height = h;
    ASSERT_EQ(av_frame_get_buffer(frame, 0), 0);
    for (int y = 0; y < h; ++y) {
        std::memcpy(frame->data[0] + y * frame->linesize[0], raw.data() + size_t(y) * w * 4, size_t(w) * 4);
    }
    // A second reference to the same pixels: neither is writable, and the chain must not write.
    AVFrame* shared = av_frame_clone(frame);
    ASSERT_FALSE(av_frame_is_writable(frame));

    Qiv::VideoEffectChain chain({Element("ImageTransform-AdjustInvert")});
    std::u16string error;
    ASSERT_TRUE(chain.Apply(frame, 0, error)) << std::string(error.begin(), error.end());
    std::string out;
    std::string source;
    for (int y = 0; y < h; ++y) {
        out.append(reinterpret_cast<const char*>(frame->data[0] + y * frame->linesize[0]), size_t(w) * 4);
        source.append(reinterpret_cast<const char*>(shared->data[0] + y * shared->linesize[0]),
                      size_t(w) * 4);
    }
    EXPECT_TRUE(out == expected) << "the inverted bytes differ from negate's";
    EXPECT_TRUE(source == raw) << "the shared source was written";
    av_frame_free(&frame);
    av_frame_free(&shared);
}

TEST(EffectChain, UnknownElementsPassThePictureThrough)
{
    const std::string raw = Pattern("yuv420p");
    Qiv::VideoEffectChain chain({Element("ImageTransform-NoSuchThing"), Element("AudioTransform-Equalizer")});
    EXPECT_TRUE(chain.Empty());
    EXPECT_EQ(raw, Render({Element("ImageTransform-NoSuchThing")}, raw, AV_PIX_FMT_YUV420P));
}

// Sound effects, block by block, against ffmpeg's filter over the whole stream.
TEST(EffectChain, SoundEffectsMatchFfmpegAcrossBlocks)
{
    const std::string tone = Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=1",
                                     "-ac", "1", "-f", "f32le", "-"});
    auto samples = [](const std::string& raw) {
        std::vector<float> out(raw.size() / 4);
        std::memcpy(out.data(), raw.data(), out.size() * 4);
        return out;
    };
    auto rms = [](const std::vector<float>& s, size_t from) {
        double sum = 0;
        for (size_t i = from; i < s.size(); ++i) {
            sum += double(s[i]) * s[i];
        }
        return std::sqrt(sum / std::max<size_t>(1, s.size() - from));
    };
    struct Case
    {
        Qiv::EffectElement effect;
        const char* graph;
    };
    const Case cases[] = {
        {Element("AudioTransform-Equalizer", {{"frequency", "1000"}, {"gain", "6"}}),
         "equalizer=f=1000:t=o:w=1:g=6"},
        {Element("AudioTransform-Equalizer", {{"frequency", "1000"}, {"gain", "-12"}}),
         "equalizer=f=1000:t=o:w=1:g=-12"},
        {Element("AudioTransform-Delay", {{"delay", "100"}, {"decay", "0.5"}}), "aecho=1:1:100:0.5"},
        {Element("AudioTransform-Invert"), "volume=-1"},
    };
    std::vector<double> levels;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.graph);
        std::vector<float> input = samples(tone);
        std::vector<float> expected = samples(
            Ffmpeg({"-f", "f32le", "-ar", "48000", "-ac", "1", "-i", "-", "-af", c.graph, "-f", "f32le", "-"},
                   tone));
        Qiv::AudioEffectChain chain({c.effect}, 48000, 1);
        std::vector<float> out;
        std::u16string error;
        for (size_t at = 0; at < input.size(); at += 1000) {
            std::vector<float> block(input.begin() + at, input.begin() + std::min(input.size(), at + 1000));
            ASSERT_TRUE(chain.Apply(block, at * 1000.0 / 48000, error));
            out.insert(out.end(), block.begin(), block.end());
        }
        // An echo rings on past the end of ffmpeg's stream; the chain's blocks keep their length.
        ASSERT_GE(expected.size(), out.size());
        expected.resize(out.size());
        std::vector<float> difference(out.size());
        for (size_t i = 0; i < out.size(); ++i) {
            difference[i] = out[i] - expected[i];
        }
        EXPECT_LT(rms(difference, 0), rms(expected, 0) * 0.01);
        levels.push_back(rms(out, 4800));
    }
    EXPECT_GT(levels[0], levels[1] * 3) << "the second gain changed nothing";
}

// A time stretch plays two tone bursts (440 Hz from 0.25 and from 1 s, a quarter second each) at
// its tempo: the second begins 0.75 s over the tempo after the first, and the pitch stays 440 Hz
// (a resampling would move it by the tempo). The chain is fed as a source feeds it: the input
// frames it asks for per block.
TEST(EffectChain, TimeStretchChangesTheTempoAndKeepsThePitch)
{
    constexpr int kRate = 48000;
    std::vector<float> input(kRate * 2, 0.0f);
    for (int n = 0; n < kRate * 5 / 4; ++n) {
        if ((n >= kRate / 4 && n < kRate / 2) || n >= kRate) {
            input[static_cast<size_t>(n)] =
                static_cast<float>(0.5 * std::sin(2 * 3.14159265358979 * 440 * n / kRate));
        }
    }
    const auto frequency = [](const std::vector<float>& s, size_t from, size_t to) {
        return SoundMeasures::Frequency(s, from, to, kRate);
    };
    // The loud stretches: above 0.7 of the bursts' level.
    const auto onsets = [](const std::vector<float>& s) { return SoundMeasures::Onsets(s, kRate, 0.25); };
    for (double tempo : {2.0, 0.5}) {
        SCOPED_TRACE(tempo);
        Qiv::AudioEffectChain chain(
            {Element("AudioTransform-TimeStretch", {{"tempo", std::to_string(tempo)}})}, kRate, 1);
        EXPECT_DOUBLE_EQ(tempo, chain.Tempo());
        std::vector<float> out;
        std::u16string error;
        size_t read = 0;
        const size_t length = static_cast<size_t>((1.25 / tempo + 0.5) * kRate);
        for (int block = 0; out.size() < length && block < 1000; ++block) {
            const int count = 1920; // 40 ms
            const size_t wanted = static_cast<size_t>(chain.InputFrames(count));
            std::vector<float> part(input.begin() + std::min(read, input.size()),
                                    input.begin() + std::min(read + wanted, input.size()));
            part.resize(wanted, 0.0f);
            read += wanted;
            ASSERT_TRUE(chain.Apply(part, out.size() * 1000.0 / kRate, error));
            ASSERT_EQ(static_cast<size_t>(count), part.size()) << "the block is not the length asked for";
            out.insert(out.end(), part.begin(), part.end());
        }
        // The input read follows the tempo.
        EXPECT_NEAR(double(read), out.size() * tempo, 2);
        // The filter's start-up delay moves both bursts alike.
        const std::vector<double> starts = onsets(out);
        ASSERT_EQ(2u, starts.size()) << ::testing::PrintToString(starts);
        EXPECT_NEAR(0.75 / tempo, starts[1] - starts[0], 0.015);
        const size_t mid = static_cast<size_t>((starts[0] + 0.125 / tempo) * kRate);
        const size_t half = static_cast<size_t>(0.08 / tempo * kRate);
        EXPECT_NEAR(440, frequency(out, mid - half, mid + half), 8);
    }
}

} // namespace

namespace {

// The luma at the centre of the job's frame at ms (160x120 at 25 fps).
int CentreLuma(const std::u16string& xml, double ms)
{
    Qiv::RenderJob job;
    std::u16string error;
    EXPECT_TRUE(Qiv::ReadRenderJob(xml, job, error));
    Qiv::Compositor::Settings settings;
    settings.width = kW;
    settings.height = kH;
    std::atomic<bool> stop{false};
    Qiv::Compositor compositor(job, settings, stop);
    compositor.Seek(static_cast<long long>(ms / 40));
    Qiv::Compositor::Frame frame;
    EXPECT_EQ(Qiv::Compositor::Status::Frame, compositor.Next(frame, error));
    return frame.picture ? frame.picture->data[0][kH / 2 * frame.picture->linesize[0] + kW / 2] : -1;
}

// The recut's frames carry a clip's effects on the clip's own time and key a picture-in-picture
// overlay's colour out (blue Y 41, inverted 255 - 41, green Y 145).
TEST(EffectChain, RecutFramesCarryClipEffectsAndKeyOverlays)
{
    const std::u16string clip =
        u"<ColorSource Color=\"16711680\" Duration=\"2000\"><VideoTransforms><ImageTransform-AdjustInvert>"
        u"<timeline begin=\"0\" end=\"1000\" fadein=\"0\" fadeout=\"0\"/></ImageTransform-AdjustInvert>"
        u"</VideoTransforms></ColorSource>";
    const std::u16string main =
        u"<MultiSource><SingleSource><VideoSources>" + clip + u"</VideoSources></SingleSource>";
    EXPECT_NEAR(255 - 41, CentreLuma(main + u"</MultiSource>", 400), 3);
    EXPECT_NEAR(41, CentreLuma(main + u"</MultiSource>", 1400), 3);

    auto withOverlay = [&](const std::u16string& key) {
        return main + u"<VideoOverlays><VideoOverlay><OverlaySetting StartTime=\"0\" EndTime=\"2000\">" +
               key +
               u"</OverlaySetting><SingleSource><VideoSources><ColorSource Color=\"65280\" "
               u"Duration=\"2000\"/>"
               u"</VideoSources></SingleSource></VideoOverlay></VideoOverlays></MultiSource>";
    };
    EXPECT_NEAR(145, CentreLuma(withOverlay(u""), 1400), 3);
    EXPECT_NEAR(41,
                CentreLuma(withOverlay(u"<ChromokeySetting Type=\"1\" color=\"65280\" threshold=\"40\" "
                                       u"edgessmooth=\"10\"/>"),
                           1400),
                3);
    // A key of another colour leaves the overlay whole.
    EXPECT_NEAR(145,
                CentreLuma(withOverlay(u"<ChromokeySetting Type=\"1\" color=\"255\" threshold=\"40\" "
                                       u"edgessmooth=\"10\"/>"),
                           1400),
                3);
}

} // namespace
