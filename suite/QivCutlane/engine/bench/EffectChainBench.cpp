// An effect chain (brightness, hue, Gaussian blur, vignette) over 100 frames of a moving 720p
// picture, against FFmpeg's filter graph of the same filters run in this process on the same
// frames (buffer source, the filters, buffer sink), in the same run. Counters: ours_ms and
// ffmpeg_ms (the cost of one frame), ratio (ours / ffmpeg; below 1 is faster).

#include "suite/QivCutlane/engine/EffectChain.h"

#include "tools/bench/TimedCommand.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
}

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1280, kH = 720, kFrames = 100;

// The filter graph FFmpeg runs for the chain below.
constexpr const char* kGraph = "eq=brightness=0.2,hue=h=90,gblur=sigma=3,vignette=angle=PI/4";

std::vector<Qiv::EffectElement> Chain()
{
    auto element = [](const char* name, const char* key, const char* value) {
        Qiv::EffectElement e;
        e.name = name;
        e.attributes[key] = value;
        return e;
    };
    return {element("ImageTransform-AdjustBrightness", "level", "20"),
            element("ImageTransform-AdjustHue", "hue", "90"),
            element("ImageTransform-EffectGaussianBlur", "radius", "3"),
            element("ImageTransform-EffectVignette", "angle", "45")};
}

// The frames, YUV 4:2:0, made once by the ffmpeg command.
std::vector<AVFrame*> Frames()
{
    const std::string raw = (std::filesystem::temp_directory_path() / "effect-bench-720p.yuv").string();
    const size_t frameBytes = static_cast<size_t>(kW) * kH * 3 / 2;
    if (!std::filesystem::exists(raw) || std::filesystem::file_size(raw) != frameBytes * kFrames) {
        Bench::TimedCommand({"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i",
                             "testsrc2=size=1280x720:rate=25", "-frames:v", std::to_string(kFrames),
                             "-pix_fmt", "yuv420p", "-f", "rawvideo", raw});
    }
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<AVFrame*> frames;
    for (int i = 0; i < kFrames && bytes.size() >= frameBytes * (i + 1); ++i) {
        AVFrame* f = av_frame_alloc();
        f->format = AV_PIX_FMT_YUV420P;
        f->width = kW;
        f->height = kH;
        f->pts = i;
        av_frame_get_buffer(f, 0);
        const char* p = bytes.data() + frameBytes * i;
        for (int plane = 0; plane < 3; ++plane) {
            const int w = plane ? kW / 2 : kW, h = plane ? kH / 2 : kH;
            for (int y = 0; y < h; ++y, p += w) {
                std::memcpy(f->data[plane] + y * f->linesize[plane], p, w);
            }
        }
        frames.push_back(f);
    }
    return frames;
}

// Seconds for FFmpeg's graph over the frames; -1 when the graph cannot be made.
double RunFfmpegGraph(const std::vector<AVFrame*>& frames)
{
    AVFilterGraph* graph = avfilter_graph_alloc();
    AVFilterContext *source = nullptr, *sink = nullptr;
    const std::string args = "video_size=1280x720:pix_fmt=" + std::to_string(AV_PIX_FMT_YUV420P) +
                             ":time_base=1/25:pixel_aspect=1/1";
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    double seconds = -1;
    if (avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), "in", args.c_str(), nullptr,
                                     graph) >= 0 &&
        avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                     graph) >= 0) {
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink;
        if (avfilter_graph_parse_ptr(graph, kGraph, &inputs, &outputs, nullptr) >= 0 &&
            avfilter_graph_config(graph, nullptr) >= 0) {
            AVFrame* out = av_frame_alloc();
            const auto start = std::chrono::steady_clock::now();
            for (AVFrame* f : frames) {
                av_buffersrc_add_frame_flags(source, f, AV_BUFFERSRC_FLAG_KEEP_REF);
                while (av_buffersink_get_frame(sink, out) >= 0) {
                    av_frame_unref(out);
                }
            }
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            av_frame_free(&out);
        }
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    avfilter_graph_free(&graph);
    return seconds;
}

void BM_EffectChain720pBesideFfmpegGraph(benchmark::State& state)
{
    std::vector<AVFrame*> frames = Frames();
    if (frames.size() != static_cast<size_t>(kFrames)) {
        state.SkipWithError("ffmpeg did not make the frames");
        return;
    }
    for (auto _ : state) {
        Qiv::VideoEffectChain chain(Chain());
        std::u16string error;
        const auto start = std::chrono::steady_clock::now();
        for (size_t i = 0; i < frames.size(); ++i) {
            AVFrame* frame = av_frame_clone(frames[i]); // a reference: the chain does not write it
            const bool ok = chain.Apply(frame, i * 40.0, error);
            av_frame_free(&frame);
            if (!ok) {
                state.SkipWithError("the chain failed");
                return;
            }
        }
        const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double reference = RunFfmpegGraph(frames);
        if (reference <= 0) {
            state.SkipWithError("FFmpeg's graph cannot be made");
            return;
        }
        state.SetIterationTime(ours);
        state.counters["ours_ms"] = ours * 1000 / kFrames;
        state.counters["ffmpeg_ms"] = reference * 1000 / kFrames;
        state.counters["ratio"] = ours / reference;
    }
    for (AVFrame* f : frames) {
        av_frame_free(&f);
    }
}

} // namespace

BENCHMARK(BM_EffectChain720pBesideFfmpegGraph)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
