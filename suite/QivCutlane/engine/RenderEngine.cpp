#include "suite/QivCutlane/engine/RenderEngine.h"

#include "suite/QivCutlane/engine/OutputWriter.h"
#include "suite/QivCutlane/engine/RenderJob.h"
#include "suite/QivCutlane/engine/SourceReader.h"

#include "platform/win/WinString.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace Qiv {

namespace {

struct FrameFree
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

struct Container
{
    const char* muxer;
    const char* video; // nullptr: sound only
    const char* audio; // nullptr: picture only
};

// The file type codes of the output profiles and what is written for each.
bool ContainerFor(int fileType, const std::u16string& destination, Container& out)
{
    static const std::map<int, Container> byType = {
        {1, {"avi", "mpeg4", "libmp3lame"}}, {2, {"mpeg", "mpeg2video", "mp2"}},
        {12, {"mpeg", "mpeg2video", "mp2"}}, {3, {"asf", "wmv2", "wmav2"}},
        {5, {"mov", "libx264", "aac"}},      {14, {"mov", "libx264", "aac"}},
        {19, {"mp4", "libx264", "aac"}},     {20, {"mp4", "libx264", "aac"}},
        {21, {"mp4", "libx264", "aac"}},     {22, {"mp4", "libx264", "aac"}},
        {23, {"mp4", "libx264", "aac"}},     {24, {"ipod", nullptr, "aac"}},
        {8, {"matroska", "libx264", "aac"}}, {10, {"flv", "flv", "libmp3lame"}},
        {26, {"mpegts", "libx264", "aac"}},  {28, {"mpegts", "libx264", "aac"}},
        {50, {"gif", "gif", nullptr}},
    };
    auto found = byType.find(fileType);
    if (found != byType.end()) {
        out = found->second;
        return true;
    }
    if (fileType != 0) {
        return false;
    }
    // No code: the destination's extension decides.
    static const std::map<std::string, int> byExtension = {
        {".mp4", 19}, {".m4v", 23}, {".mov", 5}, {".mkv", 8},   {".avi", 1},  {".mpg", 2},  {".mpeg", 2},
        {".wmv", 3},  {".flv", 10}, {".ts", 28}, {".m2ts", 26}, {".m4a", 24}, {".gif", 50},
    };
    std::string extension =
        Platform::Utf16ToUtf8(Platform::ToLower(std::filesystem::path(destination).extension().u16string()));
    auto byExt = byExtension.find(extension);
    return byExt != byExtension.end() && ContainerFor(byExt->second, destination, out);
}

// Colour value 0x00BBGGRR as Y, Cb, Cr (studio range).
void ColorYuv(unsigned color, uint8_t& y, uint8_t& u, uint8_t& v)
{
    double r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
    y = static_cast<uint8_t>(std::clamp(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255, 0.0, 255.0));
    u = static_cast<uint8_t>(std::clamp(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255, 0.0, 255.0));
    v = static_cast<uint8_t>(std::clamp(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255, 0.0, 255.0));
}

FramePtr NewPicture(int width, int height)
{
    FramePtr frame(av_frame_alloc());
    if (frame) {
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = width;
        frame->height = height;
        if (av_frame_get_buffer(frame.get(), 0) < 0) {
            frame.reset();
        }
    }
    return frame;
}

void Fill(AVFrame* frame, unsigned color)
{
    uint8_t yuv[3];
    ColorYuv(color, yuv[0], yuv[1], yuv[2]);
    for (int plane = 0; plane < 3; ++plane) {
        int h = plane ? (frame->height + 1) / 2 : frame->height;
        int w = plane ? (frame->width + 1) / 2 : frame->width;
        for (int row = 0; row < h; ++row) {
            std::fill_n(frame->data[plane] + row * frame->linesize[plane], w, yuv[plane]);
        }
    }
}

void Copy(const AVFrame* from, AVFrame* to)
{
    av_frame_copy(to, from);
}

// to = to * (1 - weight) + from * weight over the rectangle of from placed at (x, y) (even).
void Blend(const AVFrame* from, AVFrame* to, double weight, int x, int y)
{
    int a = static_cast<int>(std::lround(std::clamp(weight, 0.0, 1.0) * 256));
    for (int plane = 0; plane < 3; ++plane) {
        int shift = plane ? 1 : 0;
        int fw = (from->width + shift) >> shift, fh = (from->height + shift) >> shift;
        int tw = (to->width + shift) >> shift, th = (to->height + shift) >> shift;
        int ox = x >> shift, oy = y >> shift;
        for (int row = std::max(0, -oy); row < fh && row + oy < th; ++row) {
            const uint8_t* src = from->data[plane] + row * from->linesize[plane];
            uint8_t* dst = to->data[plane] + (row + oy) * to->linesize[plane];
            for (int col = std::max(0, -ox); col < fw && col + ox < tw; ++col) {
                uint8_t& d = dst[col + ox];
                d = static_cast<uint8_t>((d * (256 - a) + src[col] * a + 128) >> 8);
            }
        }
    }
}

double EnvelopeGain(const std::vector<RenderGainPoint>& points, double t)
{
    if (points.empty()) {
        return 1;
    }
    if (t <= points.front().timeMs) {
        return points.front().gain;
    }
    for (size_t i = 1; i < points.size(); ++i) {
        if (t <= points[i].timeMs) {
            const RenderGainPoint& p = points[i - 1];
            const RenderGainPoint& q = points[i];
            double span = q.timeMs - p.timeMs;
            return span <= 0 ? q.gain : p.gain + (q.gain - p.gain) * (t - p.timeMs) / span;
        }
    }
    return points.back().gain;
}

// The centre of a moving overlay at local ms on its Bezier path; unchanged without a path.
void PathAt(const RenderVideoOverlay& o, double t, double& x, double& y)
{
    const std::vector<double>& ts = o.pathTimes;
    const std::vector<double>& ps = o.pathPoints;
    if (ts.empty()) {
        return;
    }
    auto point = [&](size_t pair, double& px, double& py) {
        px = ps[2 * pair];
        py = ps[2 * pair + 1];
    };
    const size_t n = ts.size();
    if (n == 1 || t <= ts.front()) {
        point(0, x, y);
        return;
    }
    if (t >= ts.back()) {
        point(3 * (n - 1), x, y);
        return;
    }
    size_t i = 0;
    while (i + 2 < n && t >= ts[i + 1]) {
        ++i;
    }
    double span = ts[i + 1] - ts[i];
    double u = span > 0 ? std::clamp((t - ts[i]) / span, 0.0, 1.0) : 1.0;
    double p[4][2];
    for (int k = 0; k < 4; ++k) {
        point(3 * i + k, p[k][0], p[k][1]);
    }
    double v = 1 - u;
    double b0 = v * v * v, b1 = 3 * v * v * u, b2 = 3 * v * u * u, b3 = u * u * u;
    x = b0 * p[0][0] + b1 * p[1][0] + b2 * p[2][0] + b3 * p[3][0];
    y = b0 * p[0][1] + b1 * p[1][1] + b2 * p[2][1] + b3 * p[3][1];
}

FramePtr ScalePicture(const AVFrame* picture, int width, int height, SwsContext*& context)
{
    context = sws_getCachedContext(context, picture->width, picture->height, AV_PIX_FMT_YUV420P, width,
                                   height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    FramePtr out = NewPicture(width, height);
    if (!context || !out) {
        return nullptr;
    }
    sws_scale(context, picture->data, picture->linesize, 0, picture->height, out->data, out->linesize);
    return out;
}

bool OverlayOn(const RenderJob& job, double t)
{
    for (const RenderVideoOverlay& o : job.videoOverlays) {
        if (t + 1e-6 >= o.startMs && t < o.endMs) {
            return true;
        }
    }
    return false;
}

// One played element (main stream, overlay) with its reader while it is on.
struct Playing
{
    const RenderSource* source = nullptr;
    double startMs = 0; // output time
    double endMs = 0;
    std::unique_ptr<SourceReader> reader;
    FramePtr still; // colour sources; pictures once read
    bool done = false;
};

// Opens the played elements when they come on and hands out their pictures.
class Renderer
{
public:
    explicit Renderer(const std::atomic<bool>& stop) : stop_(stop) {}

    int width = 0, height = 0, rate = 0, channels = 0;

    bool OpenSource(Playing& p, int w, int h, bool sound, std::u16string& error)
    {
        const RenderSource& s = *p.source;
        if (s.kind == RenderSource::Kind::Color) {
            p.still = NewPicture(w, h);
            if (!p.still) {
                error = u"Out of memory.";
                return false;
            }
            Fill(p.still.get(), s.color);
            return true;
        }
        SourceReader::Settings settings;
        settings.filePath = s.filePath;
        settings.videoTrack = s.videoTrack;
        settings.audioTrack = sound && s.kind == RenderSource::Kind::Media ? s.audioTrack : -1;
        settings.startMs = s.kind == RenderSource::Kind::Media ? s.startMs : 0;
        settings.speed = s.kind == RenderSource::Kind::Media ? s.speed : 1;
        settings.width = w;
        settings.height = h;
        settings.sampleRate = settings.audioTrack >= 0 ? rate : 0;
        settings.channels = channels;
        p.reader = std::make_unique<SourceReader>();
        return p.reader->Open(settings, &stop_, error);
    }

    const AVFrame* PictureOf(Playing& p, double t)
    {
        if (p.still) {
            return p.still.get();
        }
        const AVFrame* picture = p.reader ? p.reader->PictureAt(t - p.startMs) : nullptr;
        if (p.source->kind == RenderSource::Kind::Picture && picture) {
            // A still picture is read once and kept.
            p.still = NewPicture(picture->width, picture->height);
            if (p.still) {
                Copy(picture, p.still.get());
                p.reader.reset();
                return p.still.get();
            }
        }
        return picture;
    }

private:
    const std::atomic<bool>& stop_;
};

std::vector<Playing> Lay(const std::vector<RenderSource>& sources, double offsetMs)
{
    std::vector<Playing> out;
    double position = offsetMs;
    for (const RenderSource& s : sources) {
        Playing p;
        p.source = &s;
        p.startMs = position - s.crossFadeMs;
        p.endMs = p.startMs + s.LengthMs();
        position = p.endMs;
        out.push_back(std::move(p));
    }
    return out;
}

} // namespace

RenderEngine::RenderEngine(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

RenderEngine::~RenderEngine()
{
    Stop();
    Join();
}

void RenderEngine::Join()
{
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
        worker_.join();
    }
}

bool RenderEngine::Start(const std::u16string& jobXml)
{
    if (running_.load() || (worker_.joinable() && worker_.get_id() == std::this_thread::get_id())) {
        return false;
    }
    Join();
    stop_ = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        suspended_ = false;
    }
    running_ = true;
    worker_ = std::thread(&RenderEngine::Run, this, jobXml);
    return true;
}

void RenderEngine::Stop()
{
    stop_ = true;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        suspended_ = false;
    }
    wake_.notify_all();
    Join();
}

bool RenderEngine::Suspend()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_.load()) {
        return false;
    }
    suspended_ = true;
    return true;
}

bool RenderEngine::Resume()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!running_.load()) {
            return false;
        }
        suspended_ = false;
    }
    wake_.notify_all();
    return true;
}

bool RenderEngine::IsSuspended() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return suspended_;
}

bool RenderEngine::WaitWhileSuspended()
{
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return !suspended_ || stop_.load(); });
    return !stop_.load();
}

void RenderEngine::Run(std::u16string jobXml)
{
    RenderJob job;
    std::u16string error;
    int code = kErrorJobDocument;
    bool ok = ReadRenderJob(jobXml, job, error) && Render(job, error, code);
    bool stopped = stop_.load();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        suspended_ = false;
        running_ = false;
    }
    if (stopped) {
        return;
    }
    if (ok) {
        if (callbacks_.finished) {
            callbacks_.finished();
        }
    } else if (callbacks_.error) {
        callbacks_.error(code, error);
    }
}

bool RenderEngine::Render(const RenderJob& job, std::u16string& error, int& code)
{
    code = kErrorDestination;
    if (job.destination.empty()) {
        error = u"The job names no destination file.";
        return false;
    }
    Container container{};
    if (!ContainerFor(job.fileType, job.destination, container)) {
        error =
            u"The file type " + Platform::Utf8ToUtf16(std::to_string(job.fileType)) + u" cannot be written.";
        return false;
    }
    const bool withPicture = container.video && !job.audioOnly;
    const bool withSound = container.audio != nullptr;
    if (!withPicture && !withSound) {
        error = u"The job has nothing the file type can hold.";
        return false;
    }

    OutputWriter::Settings settings;
    settings.container = container.muxer;
    settings.videoCodec = withPicture ? container.video : "";
    settings.audioCodec = withSound ? container.audio : "";
    settings.width = std::max(2, (job.video.width > 0 ? job.video.width : 320) / 2 * 2);
    settings.height = std::max(2, (job.video.height > 0 ? job.video.height : 240) / 2 * 2);
    AVRational fps = av_d2q(job.video.frameRate > 0 ? job.video.frameRate : 25.0, 1001000);
    settings.fpsNum = fps.num;
    settings.fpsDen = fps.den;
    settings.videoBitrate = job.video.bitrate;
    settings.sampleRate = job.audio.sampleRate > 0 ? job.audio.sampleRate : 44100;
    settings.channels = job.audio.channels > 0 ? job.audio.channels : 2;
    settings.audioBitrate = job.audio.bitrate;

    namespace fs = std::filesystem;
    fs::path destination(job.destination);
    // A name of its own beside the destination, so no file of the user's and no other render
    // to the same destination is touched before this one is complete.
    fs::path temporary = destination;
    temporary += u".part-XXXXXX";
    std::string pattern = temporary.string();
    int reserved = mkstemp(pattern.data());
    if (reserved < 0) {
        code = kErrorOutput;
        error = u"The output file cannot be created beside the destination.";
        return false;
    }
    close(reserved);
    temporary = pattern;
    std::error_code ignored;
    auto discard = [&] { fs::remove(temporary, ignored); };

    OutputWriter writer;
    code = kErrorOutput;
    if (!writer.Open(temporary.string(), settings, error)) {
        writer.Abandon();
        discard();
        return false;
    }

    Renderer renderer(stop_);
    renderer.width = settings.width;
    renderer.height = settings.height;
    renderer.rate = writer.SampleRate();
    renderer.channels = settings.channels;

    std::vector<Playing> main = Lay(job.mainSources, 0);
    std::vector<std::vector<Playing>> overlays;
    for (const RenderVideoOverlay& o : job.videoOverlays) {
        overlays.push_back(Lay(o.sources, o.startMs));
    }
    std::vector<Playing> mixes(job.audioOverlays.size());

    const double duration = job.DurationMs();
    // Frames of the output; a sound-only file still goes in frame-sized steps.
    const long long frames =
        std::max<long long>(0, std::llround(duration * settings.fpsNum / (1000.0 * settings.fpsDen)));
    const long long totalSamples = std::llround(duration * renderer.rate / 1000.0);
    FramePtr canvas = NewPicture(settings.width, settings.height);
    if (!canvas) {
        error = u"Out of memory.";
        writer.Abandon();
        discard();
        return false;
    }

    auto fail = [&](int failure) {
        code = failure;
        writer.Abandon();
        discard();
        return false;
    };

    SwsContext* scaler = nullptr;
    struct ScalerFree
    {
        SwsContext*& context;
        ~ScalerFree() { sws_freeContext(context); }
    } scalerFree{scaler};
    FramePtr scaled;

    int lastPercent = -1;
    long long samplesDone = 0;
    std::vector<float> mixed, part;
    for (long long i = 0; i < std::max<long long>(frames, 1) && (frames > 0 || totalSamples > 0); ++i) {
        if (stop_.load() || !WaitWhileSuspended()) {
            writer.Abandon();
            discard();
            return false;
        }
        const double t = i * 1000.0 * settings.fpsDen / settings.fpsNum;
        const long long samplesEnd = frames > 0
                                         ? std::llround((i + 1) * settings.fpsDen *
                                                        static_cast<double>(renderer.rate) / settings.fpsNum)
                                         : totalSamples;
        const int count = static_cast<int>(
            std::max<long long>(0, (i + 1 == frames ? totalSamples : samplesEnd) - samplesDone));
        mixed.assign(static_cast<size_t>(count) * settings.channels, 0.0f);

        // The encoder may still hold the last picture by reference.
        if (withPicture && av_frame_make_writable(canvas.get()) < 0) {
            error = u"Out of memory.";
            return fail(kErrorEncoding);
        }
        const AVFrame* shown = canvas.get();

        // Main stream: the element that is on at t, faded over the one before it during its
        // cross-fade.
        int current = -1;
        for (size_t k = 0; k < main.size(); ++k) {
            Playing& p = main[k];
            if (p.done) {
                continue;
            }
            if (t >= p.endMs && k + 1 < main.size()) {
                p.reader.reset();
                p.still.reset();
                p.done = true;
                continue;
            }
            if (t + 1e-6 >= p.startMs) {
                current = static_cast<int>(k);
            }
        }
        if (current >= 0) {
            std::vector<int> on = {current};
            Playing& c = main[current];
            double weight = 1;
            if (current > 0 && c.source->crossFadeMs > 0 && t < c.startMs + c.source->crossFadeMs &&
                !main[current - 1].done) {
                on.insert(on.begin(), current - 1);
                weight = (t - c.startMs) / c.source->crossFadeMs;
            }
            bool first = true;
            for (int k : on) {
                Playing& p = main[k];
                if (!p.reader && !p.still) {
                    if (!renderer.OpenSource(p, settings.width, settings.height, withSound, error)) {
                        return fail(stop_.load() ? kErrorEncoding : kErrorSource);
                    }
                }
                double w = on.size() == 1 ? 1 : (first ? 1 - weight : weight);
                if (withPicture) {
                    const AVFrame* picture = renderer.PictureOf(p, t);
                    if (first) {
                        if (picture && on.size() == 1 && !OverlayOn(job, t)) {
                            shown = picture; // nothing drawn over it: encode it as it is
                        } else if (picture) {
                            Copy(picture, canvas.get());
                        } else {
                            Fill(canvas.get(), 0);
                        }
                    } else if (picture) {
                        Blend(picture, canvas.get(), weight, 0, 0);
                    } else {
                        FramePtr black = NewPicture(settings.width, settings.height);
                        Fill(black.get(), 0);
                        Blend(black.get(), canvas.get(), weight, 0, 0);
                    }
                }
                if (withSound && p.reader && count > 0) {
                    part.clear();
                    p.reader->ReadSound(count, part);
                    float g = static_cast<float>(w * job.mainGain);
                    for (size_t n = 0; n < mixed.size(); ++n) {
                        mixed[n] += part[n] * g;
                    }
                }
                first = false;
            }
        } else if (withPicture) {
            Fill(canvas.get(), 0);
        }

        // Picture-in-picture overlays, in document order, over the main picture.
        for (size_t o = 0; withPicture && o < overlays.size(); ++o) {
            const RenderVideoOverlay& setting = job.videoOverlays[o];
            if (t + 1e-6 < setting.startMs || t >= setting.endMs) {
                if (t >= setting.endMs) {
                    for (Playing& p : overlays[o]) {
                        p.reader.reset();
                        p.still.reset();
                    }
                }
                continue;
            }
            int w = setting.width > 0 ? std::min(setting.width, 16384) : settings.width / 2;
            int h = setting.height > 0 ? std::min(setting.height, 16384) : settings.height / 2;
            w = std::max(2, w / 2 * 2);
            h = std::max(2, h / 2 * 2);
            for (Playing& p : overlays[o]) {
                if (p.done || t + 1e-6 < p.startMs) {
                    continue;
                }
                if (t >= p.endMs) {
                    p.reader.reset();
                    p.still.reset();
                    p.done = true;
                    continue;
                }
                if (!p.reader && !p.still && !renderer.OpenSource(p, w, h, false, error)) {
                    return fail(kErrorSource);
                }
                const AVFrame* picture = renderer.PictureOf(p, t);
                if (!picture) {
                    break;
                }
                const double local = t - setting.startMs;
                double alpha = setting.opacity / 255.0;
                if (setting.fadeInMs > 0) {
                    alpha *= std::min(1.0, local / setting.fadeInMs);
                }
                if (setting.fadeOutMs > 0) {
                    alpha *= std::clamp((setting.endMs - t) / setting.fadeOutMs, 0.0, 1.0);
                }
                double cx = setting.hasCenter ? setting.centerX : settings.width / 2.0;
                double cy = setting.hasCenter ? setting.centerY : settings.height / 2.0;
                PathAt(setting, local, cx, cy);
                double factor = setting.scale.empty() ? 1.0 : EnvelopeGain(setting.scale, local);
                if (std::abs(factor - 1.0) > 1e-3) {
                    int sw = std::max(2, static_cast<int>(w * factor) / 2 * 2);
                    int sh = std::max(2, static_cast<int>(h * factor) / 2 * 2);
                    scaled = ScalePicture(picture, sw, sh, scaler);
                    if (!scaled) {
                        error = u"Out of memory.";
                        return fail(kErrorEncoding);
                    }
                    picture = scaled.get();
                }
                int x = static_cast<int>(std::lround(cx)) - picture->width / 2;
                int y = static_cast<int>(std::lround(cy)) - picture->height / 2;
                Blend(picture, canvas.get(), alpha, x / 2 * 2, y / 2 * 2);
                break;
            }
        }

        // Mixed sounds at their own times.
        for (size_t m = 0; withSound && count > 0 && m < job.audioOverlays.size(); ++m) {
            const RenderAudioOverlay& a = job.audioOverlays[m];
            Playing& p = mixes[m];
            if (p.done || t + 1e-6 < a.startMs) {
                continue;
            }
            if (t >= a.startMs + a.durationMs) {
                p.reader.reset();
                p.done = true;
                continue;
            }
            if (!p.reader) {
                SourceReader::Settings s;
                s.filePath = a.filePath;
                s.videoTrack = -1;
                s.audioTrack = a.audioTrack;
                s.startMs = a.playOffsetMs;
                s.speed = a.speed;
                s.sampleRate = renderer.rate;
                s.channels = settings.channels;
                p.reader = std::make_unique<SourceReader>();
                if (!p.reader->Open(s, &stop_, error)) {
                    return fail(kErrorSource);
                }
            }
            part.clear();
            p.reader->ReadSound(count, part);
            double g0 = a.gain * job.audioOverlaysGain * EnvelopeGain(a.envelope, t - a.startMs);
            double g1 = a.gain * job.audioOverlaysGain *
                        EnvelopeGain(a.envelope, t - a.startMs + count * 1000.0 / renderer.rate);
            for (int n = 0; n < count; ++n) {
                float g = static_cast<float>(g0 + (g1 - g0) * n / std::max(1, count));
                for (int c = 0; c < settings.channels; ++c) {
                    mixed[static_cast<size_t>(n) * settings.channels + c] +=
                        part[static_cast<size_t>(n) * settings.channels + c] * g;
                }
            }
        }
        for (float& s : mixed) {
            s = std::clamp(s, -1.0f, 1.0f);
        }

        if (withPicture && frames > 0 && !writer.WritePicture(shown, i, error)) {
            return fail(kErrorEncoding);
        }
        if (withSound && !writer.WriteSound(mixed, error)) {
            return fail(kErrorEncoding);
        }
        samplesDone += count;
        int percent = frames > 0 ? static_cast<int>((i + 1) * 100 / frames) : 100;
        if (percent != lastPercent && percent < 100 && callbacks_.progress) {
            callbacks_.progress(percent);
        }
        lastPercent = percent;
    }
    if (stop_.load()) {
        writer.Abandon();
        discard();
        return false;
    }
    code = kErrorEncoding;
    if (!writer.Finish(error)) {
        return fail(kErrorEncoding);
    }
    fs::rename(temporary, destination, ignored);
    if (ignored) {
        error = u"The finished file cannot take the destination's name: " +
                Platform::Utf8ToUtf16(ignored.message());
        return fail(kErrorOutput);
    }
    if (callbacks_.progress) {
        callbacks_.progress(100);
    }
    return true;
}

} // namespace Qiv
