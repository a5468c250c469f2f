// A transition frame of 1280x720 BGRA drawn by the rendering core, beside FFmpeg's xfade filter
// run in this process on the same two pictures (as planar GBRA, the filter's four-byte format,
// one thread), over the same progress values. For a movement that reproduces an xfade style the
// filter runs that style; for our own movements it runs the nearest style. Counters: ours_ms and
// xfade_ms (the cost of one frame) and ratio (ours / xfade; below 1 is faster).

#include "suite/QivCutlane/engine/EffectChain.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <chrono>
#include <cstring>
#include <string>

namespace {

constexpr int kW = 1280, kH = 720, kFrames = 25;

// A picture of the format with a pattern that differs between the two (a and b).
AVFrame* Picture(int format, int which)
{
    AVFrame* f = av_frame_alloc();
    f->format = format;
    f->width = kW;
    f->height = kH;
    av_frame_get_buffer(f, 0);
    const int planes = format == AV_PIX_FMT_BGRA ? 1 : 4;
    for (int p = 0; p < planes; ++p) {
        for (int y = 0; y < kH; ++y) {
            uint8_t* row = f->data[p] + y * f->linesize[p];
            const int bytes = planes == 1 ? kW * 4 : kW;
            for (int x = 0; x < bytes; ++x) {
                row[x] = static_cast<uint8_t>(which ? (x * 3 + y + p * 40) : (x ^ y) + p * 70);
            }
        }
    }
    return f;
}

// Seconds for xfade of the style over kFrames frames; -1 when the graph cannot be made.
double RunXfade(const std::string& style)
{
    AVFilterGraph* graph = avfilter_graph_alloc();
    graph->nb_threads = 1;
    AVFilterContext *a = nullptr, *b = nullptr, *sink = nullptr;
    const std::string args = "video_size=1280x720:pix_fmt=" + std::to_string(AV_PIX_FMT_GBRAP) +
                             ":time_base=1/25:frame_rate=25/1:pixel_aspect=1/1";
    double seconds = -1;
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* second = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    if (avfilter_graph_create_filter(&a, avfilter_get_by_name("buffer"), "a", args.c_str(), nullptr, graph) >=
            0 &&
        avfilter_graph_create_filter(&b, avfilter_get_by_name("buffer"), "b", args.c_str(), nullptr, graph) >=
            0 &&
        avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     graph) >= 0) {
        outputs->name = av_strdup("a");
        outputs->filter_ctx = a;
        outputs->next = second;
        second->name = av_strdup("b");
        second->filter_ctx = b;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        const std::string text = "[a][b]xfade=transition=" + style +
                                 ":duration=" + std::to_string(kFrames / 25.0 + 1) + ":offset=0[out]";
        if (avfilter_graph_parse_ptr(graph, text.c_str(), &inputs, &outputs, nullptr) >= 0 &&
            avfilter_graph_config(graph, nullptr) >= 0) {
            AVFrame* pa = Picture(AV_PIX_FMT_GBRAP, 0);
            AVFrame* pb = Picture(AV_PIX_FMT_GBRAP, 1);
            AVFrame* out = av_frame_alloc();
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kFrames; ++i) {
                pa->pts = pb->pts = i;
                av_buffersrc_add_frame_flags(a, pa, AV_BUFFERSRC_FLAG_KEEP_REF);
                av_buffersrc_add_frame_flags(b, pb, AV_BUFFERSRC_FLAG_KEEP_REF);
                while (av_buffersink_get_frame(sink, out) >= 0) {
                    av_frame_unref(out);
                }
            }
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            av_frame_free(&out);
            av_frame_free(&pa);
            av_frame_free(&pb);
        }
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    avfilter_graph_free(&graph);
    return seconds;
}

void BM_TransitionBesideXfade(benchmark::State& state, int id, const char* style)
{
    AVFrame* a = Picture(AV_PIX_FMT_BGRA, 0);
    AVFrame* b = Picture(AV_PIX_FMT_BGRA, 1);
    AVFrame* canvas = Picture(AV_PIX_FMT_BGRA, 0);
    Qiv::EffectElement transition;
    transition.name = "VideoCompose";
    transition.attributes["effectid"] = std::to_string(id);
    for (auto _ : state) {
        double ours = 0;
        for (int i = 0; i < kFrames; ++i) {
            av_frame_copy(canvas, a);
            const auto start = std::chrono::steady_clock::now();
            Qiv::RenderTransition(transition, b, canvas, (i + 0.5) / kFrames);
            ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        const double reference = RunXfade(style);
        if (reference <= 0) {
            state.SkipWithError("xfade cannot be made");
            break;
        }
        state.SetIterationTime(ours);
        state.counters["ours_ms"] = ours * 1000 / kFrames;
        state.counters["xfade_ms"] = reference * 1000 / kFrames;
        state.counters["ratio"] = ours / reference;
    }
    av_frame_free(&a);
    av_frame_free(&b);
    av_frame_free(&canvas);
}

} // namespace

// Movements that reproduce an xfade style (aim: ratio at most 1).
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, fade_1, 1, "fade")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, wiperight_601, 601, "wiperight")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, slideleft_1402, 1402, "slideleft")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, circleopen_5359, 5359, "circleopen")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, smoothleft_3618, 3618, "smoothleft")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, pixelize_5701, 5701, "pixelize")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, fadeblack_4904, 4904, "fadeblack")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, zoomin_14, 14, "zoomin")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
// Our own movements beside the nearest style (aim: ratio at most 2).
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, clock_3001_radial, 3001, "radial")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, star_5369_circleopen, 5369, "circleopen")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, twirl_3701_zoomin, 3701, "zoomin")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, mosaic_107_dissolve, 107, "dissolve")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, hexagons_6201_dissolve, 6201, "dissolve")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, page_2409_diagtl, 2409, "diagtl")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, hearts_47_dissolve, 47, "dissolve")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, push_door_1201_slideleft, 1201, "slideleft")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, swing_2001_squeezeh, 2001, "squeezeh")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, swing_doors_2201_squeezeh, 2201, "squeezeh")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, swing_top_2005_squeezev, 2005, "squeezev")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TransitionBesideXfade, blur_4801_hblur, 4801, "hblur")
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
