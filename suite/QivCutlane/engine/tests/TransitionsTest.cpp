// The movements of the transitions: where FFmpeg's xfade has the style, frames at 0.25, 0.5 and
// 0.75 match what the ffmpeg command's xfade makes of the same two pictures; elsewhere they match
// a small model of the movement written here. Progress 0 and 1 give the two pictures exactly.

#include "suite/QivCutlane/engine/Transitions.h"
#include "suite/QivCutlane/engine/EffectChain.h"
#include "suite/QivCutlane/engine/tests/RenderFixtures.h"

#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kW = 192, kH = 108;
constexpr float kAspect = static_cast<float>(kW) / kH;
constexpr float kPi = 3.14159265f;

std::string Ffmpeg(const std::vector<std::string>& args)
{
    std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin"};
    argv.insert(argv.end(), args.begin(), args.end());
    TestSupport::ToolResult run = TestSupport::RunTool(argv);
    EXPECT_TRUE(run.Succeeded()) << run.Describe();
    return run.out;
}

// The two pictures, raw BGRA: a test pattern and a zone plate, unlike each other everywhere.
const std::string& Raw(int which)
{
    static const std::string a = Ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=192x108:rate=1", "-frames:v",
                                         "1", "-pix_fmt", "bgra", "-f", "rawvideo", "-"});
    static const std::string b = Ffmpeg({"-f", "lavfi", "-i", "smptehdbars=size=192x108:rate=1,hue=h=140",
                                         "-frames:v", "1", "-pix_fmt", "bgra", "-f", "rawvideo", "-"});
    return which ? b : a;
}

struct FrameFree
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;

Frame Bgra(const std::string& raw)
{
    Frame f(av_frame_alloc());
    f->format = AV_PIX_FMT_BGRA;
    f->width = kW;
    f->height = kH;
    av_frame_get_buffer(f.get(), 0);
    for (int y = 0; y < kH; ++y) {
        std::memcpy(f->data[0] + y * f->linesize[0], raw.data() + static_cast<size_t>(y) * kW * 4, kW * 4);
    }
    return f;
}

std::string RawOf(const AVFrame* f)
{
    std::string out;
    for (int y = 0; y < f->height; ++y) {
        out.append(reinterpret_cast<const char*>(f->data[0] + y * f->linesize[0]),
                   static_cast<size_t>(f->width) * 4);
    }
    return out;
}

// The canvas after transition id at progress p, raw BGRA.
std::string Rendered(int id, double p, int seed = 0)
{
    Frame canvas = Bgra(Raw(0));
    Frame next = Bgra(Raw(1));
    Qiv::EffectElement e;
    e.name = "VideoCompose";
    e.attributes["effectid"] = std::to_string(id);
    e.attributes["randomnumber"] = std::to_string(seed);
    Qiv::RenderTransition(e, next.get(), canvas.get(), p);
    return RawOf(canvas.get());
}

// PSNR over the colour bytes of the pixels mask marks (all without mask).
double Psnr(const std::string& x, const std::string& y, const std::vector<bool>& mask = {})
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i + 3 < x.size() && i + 3 < y.size(); i += 4) {
        if (!mask.empty() && !mask[i / 4]) {
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            const double d = static_cast<unsigned char>(x[i + c]) - static_cast<unsigned char>(y[i + c]);
            sum += d * d;
            ++n;
        }
    }
    if (n == 0) {
        return 0;
    }
    return sum == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (sum / n));
}

// Frames of the ffmpeg command's xfade at 0.25, 0.5 and 0.75: 4 frames a second over a fade of
// one second from the start.
std::vector<std::string> XfadeFrames(const std::string& style)
{
    const std::string dir = ::testing::TempDir();
    const std::string a = dir + "/xfade-a.raw", b = dir + "/xfade-b.raw";
    for (int which = 0; which < 2; ++which) {
        std::ofstream out(which ? b : a, std::ios::binary);
        for (int k = 0; k < 8; ++k) {
            out << Raw(which);
        }
    }
    const std::vector<std::string> input = {"-f", "rawvideo", "-pix_fmt",   "bgra",
                                            "-s", "192x108",  "-framerate", "4"};
    std::vector<std::string> args = input;
    args.push_back("-i");
    args.push_back(a);
    args.insert(args.end(), input.begin(), input.end());
    args.insert(args.end(), {"-i", b, "-filter_complex",
                             "[0][1]xfade=transition=" + style + ":duration=1:offset=0,format=bgra",
                             "-frames:v", "4", "-f", "rawvideo", "-"});
    const std::string out = Ffmpeg(args);
    const size_t frame = static_cast<size_t>(kW) * kH * 4;
    std::vector<std::string> frames;
    for (int k = 1; k < 4 && out.size() >= frame * (k + 1); ++k) {
        frames.push_back(out.substr(frame * k, frame));
    }
    return frames;
}

TEST(TransitionsTest, ProgressZeroIsTheOutgoingPictureAndOneTheIncoming)
{
    int known = 0;
    for (int id = 1; id <= 6230; ++id) {
        if (!Qiv::IsKnownTransition(id)) {
            continue;
        }
        ++known;
        ASSERT_EQ(Rendered(id, 0), Raw(0)) << id;
        ASSERT_EQ(Rendered(id, -3), Raw(0)) << id;
        ASSERT_EQ(Rendered(id, 1), Raw(1)) << id;
        ASSERT_EQ(Rendered(id, 7), Raw(1)) << id;
    }
    EXPECT_EQ(known, 578); // every transition of the catalogue
}

TEST(TransitionsTest, YuvPicturesKeepTheirEndsAndFollowTheMovement)
{
    auto yuv = [](int luma, int cb) {
        Frame f(av_frame_alloc());
        f->format = AV_PIX_FMT_YUV420P;
        f->width = 65; // odd: the chroma planes round up
        f->height = 33;
        av_frame_get_buffer(f.get(), 0);
        std::memset(f->data[0], luma, f->linesize[0] * 33);
        std::memset(f->data[1], cb, f->linesize[1] * 17);
        std::memset(f->data[2], 128, f->linesize[2] * 17);
        return f;
    };
    Frame next = yuv(200, 60);
    Qiv::EffectElement wipe;
    wipe.attributes["effectid"] = "601"; // left to right
    Frame canvas = yuv(40, 180);
    Qiv::RenderTransition(wipe, next.get(), canvas.get(), 0.5);
    EXPECT_EQ(canvas->data[0][5], 200); // left: incoming
    EXPECT_EQ(canvas->data[0][60], 40); // right: outgoing
    EXPECT_EQ(canvas->data[1][2], 60);  // chroma follows
    EXPECT_EQ(canvas->data[1][30], 180);
    Qiv::RenderTransition(wipe, next.get(), canvas.get(), 1);
    EXPECT_EQ(canvas->data[0][32 * canvas->linesize[0] + 64], 200);
    EXPECT_EQ(canvas->data[2][16 * canvas->linesize[2] + 32], 128);
}

TEST(TransitionsTest, XfadeStylesMatchTheFilter)
{
    // two of each category whose movement xfade has
    const std::vector<int> ids = {1,    14,   4903, 4904, 5701, 601,  602,  603,  604,  605,  606,  607,
                                  608,  401,  402,  403,  404,  5331, 5332, 5389, 5359, 1401, 1402, 1403,
                                  1404, 5712, 5713, 3617, 3618, 3619, 3620, 3621, 3622, 3623, 3624};
    for (int id : ids) {
        const char* style = Qiv::XfadeStyleOf(id);
        ASSERT_NE(style, nullptr) << id;
        const std::vector<std::string> reference = XfadeFrames(style);
        ASSERT_EQ(reference.size(), 3u) << style;
        for (int k = 0; k < 3; ++k) {
            EXPECT_GT(Psnr(Rendered(id, 0.25 * (k + 1)), reference[k]), 30)
                << id << " " << style << " at " << 0.25 * (k + 1);
        }
    }
}

// What a model says a pixel of the result holds.
struct Expect
{
    enum Kind
    {
        A,
        B,
        Black,
        Mix,
        Skip
    } kind = Skip;
    float u = -1, v = -1; // where in the picture (A, B); the pixel itself when negative
    float w = 0;          // Mix: the incoming picture's weight
};

Expect At(Expect::Kind k, float u = -1, float v = -1)
{
    Expect e;
    e.kind = k;
    e.u = u;
    e.v = v;
    return e;
}

Expect Blend(float w)
{
    Expect e;
    e.kind = Expect::Mix;
    e.w = w;
    return e;
}

bool In(float u, float v)
{
    return u >= 0 && u < 1 && v >= 0 && v < 1;
}

float Smoothstep(float x)
{
    const float t = std::clamp(x, 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

float Fract(float x)
{
    return x - std::floor(x);
}

// (u, v, p) -> what the pixel at (u, v) shows at progress p; u, v are relative, at pixel centres.
using Model = std::function<Expect(float u, float v, float p)>;

// The picture a model describes, and the mask of the pixels it speaks for.
std::string Modelled(const Model& model, float p, std::vector<bool>& mask)
{
    const std::string& a = Raw(0);
    const std::string& b = Raw(1);
    std::string out(a.size(), '\0');
    mask.assign(static_cast<size_t>(kW) * kH, true);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const Expect e = model((x + 0.5f) / kW, (y + 0.5f) / kH, p);
            const size_t at = (static_cast<size_t>(y) * kW + x) * 4;
            size_t from = at;
            if (e.u >= 0) {
                const int sx = std::clamp(static_cast<int>(e.u * kW), 0, kW - 1);
                const int sy = std::clamp(static_cast<int>(e.v * kH), 0, kH - 1);
                from = (static_cast<size_t>(sy) * kW + sx) * 4;
            }
            for (int c = 0; c < 4; ++c) {
                const auto ca = static_cast<unsigned char>(a[from + c]),
                           cb = static_cast<unsigned char>(b[from + c]);
                switch (e.kind) {
                case Expect::A:
                    out[at + c] = static_cast<char>(ca);
                    break;
                case Expect::B:
                    out[at + c] = static_cast<char>(cb);
                    break;
                case Expect::Black:
                    out[at + c] = static_cast<char>(c == 3 ? 255 : 0);
                    break;
                case Expect::Mix:
                    out[at + c] = static_cast<char>(std::lround(ca * (1 - e.w) + cb * e.w));
                    break;
                case Expect::Skip:
                    mask[at / 4] = false;
                    break;
                }
            }
        }
    }
    return out;
}

// A hard wipe along a field: the incoming picture where g < p.
Model Field(std::function<float(float, float)> g)
{
    return [g](float u, float v, float p) { return At(g(u, v) < p ? Expect::B : Expect::A); };
}

// The same with a soft edge of width s, eased.
Model SoftField(std::function<float(float, float)> g, float s)
{
    return [g, s](float u, float v, float p) { return Blend(Smoothstep((p * (1 + s) - g(u, v)) / s)); };
}

// Angle about (cx, cy) in picture heights, clockwise from the direction start, in [0, 2 pi).
float Angle(float u, float v, float cx, float cy, float start)
{
    return Fract((std::atan2(v - cy, (u - cx) * kAspect) - start) / (2 * kPi)) * 2 * kPi;
}

// The picture turned by angle (clockwise) and scaled by s about (cx, cy): where the pixel (u, v)
// comes from.
void Unturn(float u, float v, float cx, float cy, float angle, float s, float& su, float& sv)
{
    const float x = (u - cx) * kAspect, y = v - cy;
    const float rx = (x * std::cos(angle) + y * std::sin(angle)) / s;
    const float ry = (-x * std::sin(angle) + y * std::cos(angle)) / s;
    su = rx / kAspect + cx;
    sv = ry + cy;
}

struct ModelCase
{
    int id;
    const char* what;
    Model model;
};

std::vector<ModelCase> ModelCases()
{
    using K = Expect::Kind;
    auto twist = [](bool columns, bool reverse) {
        return [=](float u, float v, float p) {
            const float d = columns ? (reverse ? 1 - u : u) : (reverse ? 1 - v : v);
            const float turn = std::clamp(1.5f * p - 0.5f * d, 0.f, 1.f);
            const float c = std::fabs(std::cos(kPi * turn));
            const float a = columns ? v : u;
            const float ra = (a - 0.5f) / c + 0.5f;
            if (ra < 0 || ra >= 1) {
                return At(K::Black);
            }
            const K k = turn < 0.5f ? K::A : K::B;
            return columns ? At(k, u, ra) : At(k, ra, v);
        };
    };
    auto tiles = [](bool collapse) {
        return [=](float u, float v, float p) {
            const int i = static_cast<int>(u * 4), j = static_cast<int>(v * 4);
            const float order = (j * 4 + i) / 16.f;
            if (!collapse) {
                return At(p > order ? K::B : K::A);
            }
            const float s = 1 - Smoothstep((p - order * 0.7f) / 0.3f);
            const float lu = (u * 4 - i - 0.5f) / s + 0.5f, lv = (v * 4 - j - 0.5f) / s + 0.5f;
            return In(lu, lv) ? At(K::A, (i + lu) / 4, (j + lv) / 4) : At(K::B);
        };
    };
    auto zebra = [](bool across) {
        return Field([=](float u, float v) {
            const int band = static_cast<int>((across ? u : v) * 10);
            const float along = across ? v : u;
            return band % 2 ? 1 - along : along;
        });
    };
    auto flipBoxes = [](bool columns) {
        return [=](float u, float v, float p) {
            const float a = columns ? u : v;
            const int box = static_cast<int>(a * 8);
            const float turn = std::clamp((p - box / 16.f) * 2, 0.f, 1.f);
            const float c = std::fabs(std::cos(kPi * turn));
            const float ra = (a * 8 - box - 0.5f) / c + 0.5f;
            if (ra < 0 || ra >= 1) {
                return At(K::Black);
            }
            const K k = turn < 0.5f ? K::A : K::B;
            return columns ? At(k, (box + ra) / 8, v) : At(k, u, (box + ra) / 8);
        };
    };
    // a picture hinged at the left edge, turned away by angle: narrower and lower at its far edge
    auto hinged = [](float a, float b, float angle, float& ra, float& rb) {
        const float c = std::cos(angle);
        if (a >= c) {
            return false;
        }
        ra = a / c;
        rb = (b - 0.5f) / (1 - 0.3f * std::sin(angle) * ra) + 0.5f;
        return rb >= 0 && rb < 1;
    };
    // regions a shatter from a side must have reached (gone) or not touched yet (whole)
    auto shatter = [](bool reverse) {
        return [=](float u, float v, float p) {
            const float d = reverse ? 1 - u : u;
            if (0.8f * (d + 0.06f) + 0.2f <= (p - 0.4f) / 0.6f) {
                return At(K::B);
            }
            if (p <= 0.48f * (d - 0.06f)) {
                return At(K::A);
            }
            return At(K::Skip);
        };
    };
    auto diffuse = [](bool down) {
        return [=](float u, float v, float p) {
            const float d = down ? v : u;
            if (0.6f * d + 0.4f < p - 0.01f) {
                return At(K::B);
            }
            if (0.6f * d > p + 0.01f) {
                return At(K::A);
            }
            return At(K::Skip);
        };
    };
    // a page lifted at a corner along the diagonal: what it has uncovered, and what the flap,
    // at most as wide again, cannot reach yet
    auto page = [](bool fromRight, bool fromBottom) {
        return [=](float u, float v, float p) {
            const float x = (fromRight ? 1 - u : u) * kAspect, y = fromBottom ? 1 - v : v;
            const float d = (x + y) / std::sqrt(2.f), fold = p * (kAspect + 1) / std::sqrt(2.f);
            if (d < fold - 0.02f) {
                return At(K::B);
            }
            if (d > 2 * fold + 0.02f) {
                return At(K::A);
            }
            return At(K::Skip);
        };
    };
    auto pattern = [](std::function<float(float, float, int)> g) {
        return Field([=](float u, float v) {
            const float x = u * kAspect * 12, y = v * 12;
            const int ci = static_cast<int>(x), cj = static_cast<int>(y);
            return g(x - ci - 0.5f, y - cj - 0.5f, (ci + cj) % 2);
        });
    };
    auto wall = [](bool columnsFirst) {
        return Field([=](float u, float v) {
            const int i = static_cast<int>(u * 8), j = static_cast<int>(v * 6);
            return (columnsFirst ? i * 6 + j : j * 8 + i) / 48.f;
        });
    };
    const float circleReach = std::hypot(kAspect / 2, 0.5f) * 1.02f;
    const float boxReach = kAspect / 2 * 1.02f;
    return {
        {3901, "twist, columns from the left", twist(true, false)},
        {3904, "twist, rows from the bottom", twist(false, true)},
        {5509, "film strip to the right",
         [](float u, float v, float p) { return u < p ? At(K::B, u + 1 - p, v) : At(K::A, u - p, v); }},
        {5510, "film strip to the left",
         [](float u, float v, float p) {
             return u >= 1 - p ? At(K::B, u - (1 - p), v) : At(K::A, u + p, v);
         }},
        {5401, "falling blocks",
         [](float u, float v, float p) {
             const int c = static_cast<int>(u * 8);
             const float slot = 1.f / 8, offset = ((c * 3) % 8) / 8.f * 2 * slot, y = v * 6;
             for (int i = 0; i < 6; ++i) {
                 const float t = std::clamp((p - offset - i * slot) / slot, 0.f, 1.f);
                 if (t <= 0) {
                     break;
                 }
                 const float target = 5.f - i, top = -1 + (target + 1) * t * t;
                 if (y >= top && y < top + 1) {
                     return At(K::B, u, (y - top + target) / 6);
                 }
             }
             return At(K::A);
         }},
        {5402, "blocks falling out",
         [](float u, float v, float p) {
             const int c = static_cast<int>(u * 8);
             const float slot = 1.f / 8, offset = ((c * 3) % 8) / 8.f * 2 * slot, y = v * 6;
             for (int i = 0; i < 6; ++i) {
                 const float t = std::clamp((p - offset - i * slot) / slot, 0.f, 1.f);
                 const float home = 5.f - i, top = home + (6 - home) * t * t;
                 if (y >= top && y < top + 1) {
                     return At(K::A, u, (y - top + home) / 6);
                 }
             }
             return At(K::B);
         }},
        {6007, "tiles in order", tiles(false)},
        {6013, "tiles collapsing in order", tiles(true)},
        {5601, "zebra", zebra(false)},
        {5602, "zebra across", zebra(true)},
        {5702, "roll about the bottom right corner",
         [](float u, float v, float p) {
             float su, sv;
             Unturn(u, v, 1, 1, kPi / 2 * p, 1, su, sv);
             return In(su, sv) ? At(K::A, su, sv) : At(K::B);
         }},
        {303, "turning out once",
         [](float u, float v, float p) {
             float su, sv;
             Unturn(u, v, 0.5f, 0.5f, 2 * kPi * p, 1 - p, su, sv);
             return In(su, sv) ? At(K::A, su, sv) : At(K::B);
         }},
        {5001, "boxes turning from the left", flipBoxes(true)},
        {5003, "boxes turning from the top", flipBoxes(false)},
        {2001, "swinging in on the left hinge",
         [hinged](float u, float v, float p) {
             float ra, rb;
             return hinged(u, v, (1 - p) * kPi / 2, ra, rb) ? At(K::B, ra, rb) : At(K::A);
         }},
        {2202, "doors swinging open",
         [hinged](float u, float v, float p) {
             float ra, rb;
             const bool right = u >= 0.5f;
             const float h = right ? (1 - u) * 2 : u * 2;
             if (!hinged(h, v, p * kPi / 2, ra, rb)) {
                 return At(K::B);
             }
             return At(K::A, right ? 1 - ra / 2 : ra / 2, rb);
         }},
        {3301, "shatter from the left", shatter(false)},
        {3302, "shatter from the right", shatter(true)},
        {201, "diffuse to the right", diffuse(false)},
        {203, "diffuse downwards", diffuse(true)},
        {2409, "page from the left top", page(false, false)},
        {2411, "page from the right bottom", page(true, true)},
        {40, "chess", pattern([](float x, float y, int odd) {
             return 0.5f * odd + std::max(std::fabs(x), std::fabs(y));
         })},
        {36, "vertical lines", pattern([](float x, float, int) { return 2 * std::fabs(x); })},
        {112, "wall from the left", wall(true)},
        {114, "wall from the top", wall(false)},
        {3004, "clock at the top", Field([](float u, float v) { return Angle(u, v, 0.5f, 0, 0) / kPi; })},
        {3017, "four hands",
         Field([](float u, float v) { return Fract(Angle(u, v, 0.5f, 0.5f, -kPi / 2) / (kPi / 2)); })},
        {5324, "split across", Field([](float, float v) { return std::fabs(v - 0.5f) * 2; })},
        {5316, "insert from the right top", Field([](float u, float v) { return std::max(1 - u, v); })},
        {5352, "split across, soft",
         SoftField([](float, float v) { return std::fabs(v - 0.5f) * 2; }, 0.25f)},
        {5353, "split up, soft", SoftField([](float u, float) { return std::fabs(u - 0.5f) * 2; }, 0.25f)},
        {1001, "slide in from the left",
         [](float u, float v, float p) { return u < p ? At(K::B, u + 1 - p, v) : At(K::A); }},
        {1107, "quarters from the corners",
         [](float u, float v, float p) {
             const float du = u < 0.5f ? -1.f : 1.f, dv = v < 0.5f ? -1.f : 1.f, shift = (1 - p) / 2;
             const float su = u - du * shift, sv = v - dv * shift;
             const bool home = (su < 0.5f) == (u < 0.5f) && (sv < 0.5f) == (v < 0.5f) && In(su, sv);
             return home ? At(K::B, su, sv) : At(K::A);
         }},
        {705, "circle closing", Field([=](float u, float v) {
             return 1 - std::hypot((u - 0.5f) * kAspect, v - 0.5f) / circleReach;
         })},
        {701, "box closing", Field([=](float u, float v) {
             return 1 - std::max(std::fabs(u - 0.5f) * kAspect, std::fabs(v - 0.5f)) / boxReach;
         })},
        {1701, "stretched in from the left",
         [](float u, float v, float p) {
             return u < p ? At(K::B, u / p, v) : At(K::A, (u - p) / (1 - p), v);
         }},
        {1801, "box stretched from the centre",
         [](float u, float v, float p) {
             const float su = (u - 0.5f) / p + 0.5f, sv = (v - 0.5f) / p + 0.5f;
             return In(su, sv) ? At(K::B, su, sv) : At(K::A);
         }},
        {3501, "graduated from the left",
         [](float u, float, float p) { return Blend(std::clamp((1.3f * p - u) / 0.3f, 0.f, 1.f)); }},
        {3601, "graduated clock at the bottom",
         SoftField([](float u, float v) { return Angle(u, v, 0.5f, 1, kPi) / kPi; }, 0.12f)},
        {5910, "propeller of four",
         Field([](float u, float v) { return Fract(Angle(u, v, 0.5f, 0.5f, 0) / (kPi / 2)); })},
        {5901, "pinwheel of five", Field([](float u, float v) {
             const float r = std::hypot((u - 0.5f) * kAspect, v - 0.5f);
             return Fract((Angle(u, v, 0.5f, 0.5f, 0) + 2 * r) / (2 * kPi / 5));
         })},
        {5922, "propeller of four, soft",
         SoftField([](float u, float v) { return Fract(Angle(u, v, 0.5f, 0.5f, 0) / (kPi / 2)); }, 0.35f)},
        {5913, "pinwheel of five, soft",
         SoftField(
             [](float u, float v) {
                 const float r = std::hypot((u - 0.5f) * kAspect, v - 0.5f);
                 return Fract((Angle(u, v, 0.5f, 0.5f, 0) + 2 * r) / (2 * kPi / 5));
             },
             0.35f)},
    };
}

TEST(TransitionsTest, OwnMovementsMatchTheirModels)
{
    for (const ModelCase& c : ModelCases()) {
        ASSERT_TRUE(Qiv::IsKnownTransition(c.id)) << c.id;
        EXPECT_EQ(Qiv::XfadeStyleOf(c.id), nullptr) << c.id;
        int checked = 0;
        for (float p : {0.25f, 0.5f, 0.75f}) {
            std::vector<bool> mask;
            const std::string expected = Modelled(c.model, p, mask);
            if (std::count(mask.begin(), mask.end(), true) < kW * kH / 20) {
                continue; // the model speaks for too few pixels at this progress
            }
            ++checked;
            const std::string got = Rendered(c.id, p);
            // a cross-fade or another movement falls far below
            EXPECT_GT(Psnr(got, expected, mask), 24) << c.id << " " << c.what << " at " << p;
            if (Psnr(got, expected, mask) <= 24) {
                break;
            }
        }
        EXPECT_GE(checked, 2) << c.id << " " << c.what;
    }
}

TEST(TransitionsTest, TheRandomNumberReordersTheRandomMovements)
{
    for (int id : {107, 6008, 201, 6201}) { // mosaic, tiles, diffuse, hexagons: all in a random order
        const std::string first = Rendered(id, 0.5, 1234);
        EXPECT_EQ(Rendered(id, 0.5, 1234), first) << id;
        EXPECT_LT(Psnr(Rendered(id, 0.5, 4321), first), 30) << id;
    }
    // a movement in a fixed order does not depend on it
    EXPECT_EQ(Rendered(112, 0.5, 1), Rendered(112, 0.5, 2));
}

TEST(TransitionsTest, UnknownIdsStayCrossFades)
{
    for (int id : {0, -4, 99999}) {
        const std::string got = Rendered(id, 0.5);
        std::string fade = Raw(0);
        for (size_t i = 0; i < fade.size(); ++i) {
            fade[i] = static_cast<char>((static_cast<unsigned char>(Raw(0)[i]) * 128 +
                                         static_cast<unsigned char>(Raw(1)[i]) * 128 + 128) >>
                                        8);
        }
        EXPECT_EQ(got, fade) << id;
    }
}

// The recut draws the movement of the job's transition: a wipe from the left from black to white,
// read back from the file half-way through, is white on the left and black on the right (a
// cross-fade would be grey on both sides).
TEST(TransitionsTest, TheRecutWipesWhereTheJobSaysSo)
{
    RenderFixtures::JobParts parts;
    parts.sources = RenderFixtures::ColorSource(0x000000, 1000) +
                    "<VideoCompose Time=\"1000\" effectid=\"601\" AudioEffectID=\"1\" randomnumber=\"0\"/>" +
                    RenderFixtures::ColorSource(0xFFFFFF, 1000);
    const std::string file = RenderFixtures::Output("transition-wipe.mp4");
    const RenderFixtures::Outcome outcome = RenderFixtures::Render(RenderFixtures::Job(parts, file, 19));
    ASSERT_TRUE(outcome.finished) << Platform::Utf16ToUtf8(outcome.errorText);
    const std::vector<unsigned char> luma = RenderFixtures::Luma(file, 12); // 480 ms: 0.48 of the wipe
    ASSERT_EQ(luma.size(), 160u * 120u);
    auto mean = [&](int x0, int x1) {
        double sum = 0;
        for (int y = 10; y < 110; ++y) {
            for (int x = x0; x < x1; ++x) {
                sum += luma[static_cast<size_t>(y) * 160 + x];
            }
        }
        return sum / (100.0 * (x1 - x0));
    };
    EXPECT_GT(mean(5, 65), 200);  // the incoming white
    EXPECT_LT(mean(90, 155), 50); // the outgoing black
}

// A PNG of a BGRA picture through FFmpeg's encoder (which takes RGBA).
bool WritePng(const std::string& path, const AVFrame* frame)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!codec) {
        return false;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = frame->width;
    ctx->height = frame->height;
    ctx->pix_fmt = AV_PIX_FMT_RGBA;
    ctx->time_base = AVRational{1, 1};
    Frame rgba(av_frame_clone(frame));
    av_frame_make_writable(rgba.get());
    rgba->format = AV_PIX_FMT_RGBA;
    for (int y = 0; y < rgba->height; ++y) {
        uint8_t* row = rgba->data[0] + y * rgba->linesize[0];
        for (int x = 0; x < rgba->width; ++x) {
            std::swap(row[4 * x], row[4 * x + 2]);
        }
    }
    bool ok = avcodec_open2(ctx, codec, nullptr) >= 0 && avcodec_send_frame(ctx, rgba.get()) >= 0;
    AVPacket* packet = av_packet_alloc();
    ok = ok && avcodec_send_frame(ctx, nullptr) >= 0 && avcodec_receive_packet(ctx, packet) >= 0;
    if (ok) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(packet->data), packet->size);
        ok = static_cast<bool>(out);
    }
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    return ok;
}

// Frames at 0.5 of two transitions of every category, in the catalogue's order of categories, in
// a grid of eight columns: transitions-gallery.png in the test's working folder, to be looked at.
TEST(TransitionsTest, GalleryOfTheCategories)
{
    const std::vector<int> sample = {1,    16,   4801, 4201, 3701, 4001, 5501, 5507, 5401, 5402, 6001, 6203,
                                     5601, 5602, 301,  5801, 2501, 5101, 2001, 2201, 3305, 3401, 201,  204,
                                     2409, 2428, 2,    47,   101,  116,  4501, 3013, 405,  2901, 5309, 5381,
                                     5341, 4301, 2801, 805,  5369, 5371, 5364, 5366, 1201, 1301, 4701, 1901,
                                     3505, 3601, 3621, 3629, 5901, 5907, 5919, 5924};
    const int cols = 8, rows = static_cast<int>((sample.size() + cols - 1) / cols);
    Frame sheet(av_frame_alloc());
    sheet->format = AV_PIX_FMT_BGRA;
    sheet->width = cols * (kW + 4);
    sheet->height = rows * (kH + 4);
    av_frame_get_buffer(sheet.get(), 0);
    for (int y = 0; y < sheet->height; ++y) {
        std::memset(sheet->data[0] + y * sheet->linesize[0], 0x40, sheet->width * 4);
    }
    for (size_t k = 0; k < sample.size(); ++k) {
        ASSERT_TRUE(Qiv::IsKnownTransition(sample[k])) << sample[k];
        const std::string frame = Rendered(sample[k], 0.5, 77);
        const int x0 = static_cast<int>(k % cols) * (kW + 4) + 2,
                  y0 = static_cast<int>(k / cols) * (kH + 4) + 2;
        for (int y = 0; y < kH; ++y) {
            std::memcpy(sheet->data[0] + (y0 + y) * sheet->linesize[0] + x0 * 4,
                        frame.data() + static_cast<size_t>(y) * kW * 4, kW * 4);
        }
    }
    EXPECT_TRUE(WritePng("transitions-gallery.png", sheet.get()));
}

} // namespace
