#include "suite/QivCutlane/engine/Compositor.h"

#include "suite/QivCutlane/engine/EffectChain.h"
#include "suite/QivCutlane/engine/RenderJob.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace Qiv {

namespace {

struct FrameFree
{
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;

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

// Blend of an overlay whose pixels near the key colour are left out: the distance of a pixel's
// chroma from the key's (0..255 scale) below threshold keeps the picture under it, above
// threshold + edges shows the overlay at weight, and in between it rises linearly.
void BlendKeyed(const AVFrame* from, AVFrame* to, double weight, int x, int y, const RenderVideoOverlay& key)
{
    uint8_t ky, ku, kv;
    ColorYuv(key.keyColor, ky, ku, kv);
    const double edges = std::max(1, key.keyEdges);
    auto alphaAt = [&](int cx, int cy) {
        const double du = from->data[1][cy * from->linesize[1] + cx] - ku;
        const double dv = from->data[2][cy * from->linesize[2] + cx] - kv;
        const double d = std::sqrt(du * du + dv * dv);
        return static_cast<int>(std::lround(std::clamp((d - key.keyThreshold) / edges, 0.0, 1.0) *
                                            std::clamp(weight, 0.0, 1.0) * 256));
    };
    for (int plane = 0; plane < 3; ++plane) {
        int shift = plane ? 1 : 0;
        int fw = (from->width + shift) >> shift, fh = (from->height + shift) >> shift;
        int tw = (to->width + shift) >> shift, th = (to->height + shift) >> shift;
        int ox = x >> shift, oy = y >> shift;
        for (int row = std::max(0, -oy); row < fh && row + oy < th; ++row) {
            const uint8_t* src = from->data[plane] + row * from->linesize[plane];
            uint8_t* dst = to->data[plane] + (row + oy) * to->linesize[plane];
            for (int col = std::max(0, -ox); col < fw && col + ox < tw; ++col) {
                const int a = plane ? alphaAt(col, row) : alphaAt(col >> 1, row >> 1);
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

// One played element (main stream, overlay, mixed sound) with its reader while it is on.
struct Playing
{
    const RenderSource* source = nullptr;
    double startMs = 0; // output time
    double endMs = 0;
    bool opened = false;
    std::unique_ptr<SourceReader> reader;
    // The sound's own reader where it begins elsewhere in the file than the pictures (a clip
    // whose sound is stretched, opened part way in); null: the sound comes from reader.
    std::unique_ptr<SourceReader> soundReader;
    FramePtr still; // colour sources; pictures once read
    bool done = false;
    // The element's own chains, made when it first shows or sounds; the picture they made.
    std::unique_ptr<VideoEffectChain> effects;
    std::unique_ptr<AudioEffectChain> soundEffects;
    FramePtr effected;

    void Close()
    {
        reader.reset();
        soundReader.reset();
        still.reset();
        effected.reset();
        soundEffects.reset();
        opened = false;
    }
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

// The most sound one frame may hold, in samples of all channels (64 MiB of them).
constexpr long long kMaxFrameSamples = 1LL << 24;

struct Compositor::State
{
    State(const RenderJob& j, const Settings& s, const std::atomic<bool>& halt)
        : job(j), settings(s), stop(halt)
    {
    }
    ~State() { sws_freeContext(scaler); }

    // Opens a played element as it comes on. w, h: the size its pictures are wanted at (0: no
    // picture); sound: its sound is wanted.
    // lenient: a file without the wanted tracks plays as black or silence (main-stream elements
    // made for pictures or for sound alone; beside each other a clip may lack either).
    bool Open(Playing& p, int w, int h, bool sound, bool lenient, long long first, double t,
              std::u16string& error);
    // The element's picture at t with its own effects; null without one, or with failure set
    // and error when an effect fails.
    const AVFrame* PictureOf(Playing& p, double t, std::u16string& error);
    // A chain of the output axis run on shown (which then points at its result, kept in held).
    bool Chain(std::unique_ptr<VideoEffectChain>& chain, const std::vector<EffectElement>& elements, double t,
               const AVFrame*& shown, FramePtr& held, bool intoCanvas, std::u16string& error);
    // A sound chain run on samples, which then hold count frames (0: as many as they held).
    bool SoundChain(std::unique_ptr<AudioEffectChain>& chain, const std::vector<EffectElement>& elements,
                    std::vector<float>& samples, double t, std::u16string& error, int count = 0);
    // The next count frames of a source's sound for its chain: more or fewer when the chain
    // changes the tempo.
    void ReadChainSound(std::unique_ptr<AudioEffectChain>& chain, const std::vector<EffectElement>& elements,
                        SourceReader& reader, int count, std::vector<float>& samples);
    // The frames of input a chain needs to hand out count frames (the chain made when it is
    // first needed): more or fewer when it changes the tempo.
    int InputFrames(std::unique_ptr<AudioEffectChain>& chain, const std::vector<EffectElement>& elements,
                    int count);
    // How fast a chain plays its sound (the chain made when it is first needed).
    double TempoOf(std::unique_ptr<AudioEffectChain>& chain, const std::vector<EffectElement>& elements);
    bool Main(double t, int count, Frame& out, const AVFrame*& shown, std::u16string& error);
    bool Overlays(double t, std::u16string& error);
    bool Mixes(double t, int count, Frame& out, std::u16string& error);
    double FrameTime(long long i) const { return i * 1000.0 * settings.fpsDen / settings.fpsNum; }
    long long SamplesBefore(long long i) const;
    // The first frame not earlier than ms.
    long long FirstFrameAt(double ms) const;
    // Whether main element k is drawn or heard at t, as Main finds it.
    bool MainOn(size_t k, double t) const;
    // The frame the frames from 0 open main element k at (it is on from there to the current frame).
    long long FirstMainFrame(size_t k) const;
    // Whether the current frame is the first after a seek to a later frame: sources opened there
    // begin part way in.
    bool Sought() const { return seekIndex > 0 && index == seekIndex; }
    // Where a source starting at startMs and opened at the current frame t begins: at its start,
    // or after a seek at the time it has reached there, its sound past what the frames from first
    // (the frame the frames from 0 would have opened it at) have taken.
    void Offset(double startMs, long long first, double t, SourceReader::Settings& source) const;

    const RenderJob& job;
    Settings settings;
    const std::atomic<bool>& stop;
    bool withPicture = false;
    bool withSound = false;
    std::vector<Playing> main;
    std::vector<std::vector<Playing>> overlays;
    std::vector<Playing> mixes;
    long long frames = 0;       // frames of the duration at the frame rate
    long long totalSamples = 0; // samples of the duration
    long long frameCount = 0;   // frames handed out in all
    long long index = 0;
    long long samplesDone = 0;
    long long seekIndex = 0; // the frame the frames were last started at
    FramePtr canvas;
    FramePtr black;
    SwsContext* scaler = nullptr;
    FramePtr scaled;
    std::vector<float> part;
    std::vector<float> mixed;
    std::unique_ptr<VideoEffectChain> mainEffects;
    std::unique_ptr<VideoEffectChain> composedEffects;
    std::unique_ptr<AudioEffectChain> mainSoundEffects;
    std::unique_ptr<AudioEffectChain> mixSoundEffects;
    std::vector<std::unique_ptr<AudioEffectChain>> mixEffects;
    FramePtr mainResult;
    FramePtr composedResult;
    Status failure = Status::Frame; // set by a step that failed
    Status stuck = Status::Frame;   // the failure that ended the frames
    std::u16string stuckError;

    Status Make(Frame& out, std::u16string& error);
};

bool Compositor::State::Open(Playing& p, int w, int h, bool sound, bool lenient, long long first, double t,
                             std::u16string& error)
{
    const RenderSource& s = *p.source;
    if (s.kind == RenderSource::Kind::Color) {
        if (w > 0) {
            p.still = NewPicture(w, h);
            if (!p.still) {
                error = u"Out of memory.";
                failure = Status::Failed;
                return false;
            }
            FillPicture(p.still.get(), s.color);
        }
        p.opened = true;
        return true;
    }
    const bool media = s.kind == RenderSource::Kind::Media;
    SourceReader::Settings source;
    source.filePath = s.filePath;
    // The video track also chooses the title whose sound plays, so it is passed on even when no
    // picture is wanted (the reader decodes pictures only at a size).
    source.videoTrack = s.videoTrack;
    source.audioTrack = sound && media ? s.audioTrack : -1;
    if (w == 0 && source.audioTrack < 0) {
        p.opened = true;
        return true; // nothing of this element is wanted
    }
    source.startMs = media ? s.startMs : 0;
    source.endMs = media ? s.endMs : -1;
    source.speed = media ? s.speed : 1;
    source.width = w;
    source.height = h;
    source.placement = s.placement;
    source.sampleRate = source.audioTrack >= 0 ? settings.sampleRate : 0;
    source.channels = settings.channels;
    source.allowMissingTracks = lenient;
    if (media) {
        Offset(p.startMs, first, t, source);
    }
    // A stretched sound opened part way in begins at the stretched place: as much further (or
    // less far) into the clip as the tempo has played by then, as the frames from the start read it. The
    // pictures' reader shares one seek point between its tracks, so the sound then reads from its own.
    SourceReader::Settings heard;
    bool ownSound = false;
    if (media && source.audioTrack >= 0 && (source.fromMs > 0 || source.skipSamples > 0)) {
        // The clip's own stretch, and the main line's, which reads the clips at its tempo.
        const double tempo =
            TempoOf(p.soundEffects, s.audioEffects) * TempoOf(mainSoundEffects, job.mainAudioEffects);
        if (tempo != 1) {
            ownSound = true;
            heard = source;
            heard.width = heard.height = 0;
            heard.fromMs = source.fromMs * tempo;
            heard.skipSamples = std::llround(static_cast<double>(source.skipSamples) * tempo);
            source.audioTrack = -1;
            source.sampleRate = 0;
            source.allowMissingTracks = true; // the sound's reader answers for the file
            if (w == 0) {
                source = heard; // no pictures wanted: the sound's reader alone
                ownSound = false;
            }
        }
    }
    auto openReader = [&](SourceReader::Settings& wanted) {
        std::unique_ptr<SourceReader> reader;
        if (!settings.resolve || settings.resolve(wanted, error)) {
            reader = std::make_unique<SourceReader>();
            if (!reader->Open(wanted, &stop, error)) {
                reader.reset();
            }
        }
        if (!reader) {
            failure = stop.load() ? Status::Failed : Status::SourceError;
        }
        return reader;
    };
    std::unique_ptr<SourceReader> reader = openReader(source);
    if (!reader) {
        return false;
    }
    if (ownSound) {
        p.soundReader = openReader(heard);
        if (!p.soundReader) {
            return false;
        }
    }
    p.reader = std::move(reader);
    p.opened = true;
    return true;
}

const AVFrame* Compositor::State::PictureOf(Playing& p, double t, std::u16string& error)
{
    const AVFrame* picture = nullptr;
    if (p.still) {
        picture = p.still.get();
    } else {
        picture = p.reader ? p.reader->PictureAt(t - p.startMs) : nullptr;
        if (p.source->kind == RenderSource::Kind::Picture && picture) {
            // A still picture is read once and kept.
            p.still = NewPicture(picture->width, picture->height);
            if (p.still) {
                Copy(picture, p.still.get());
                p.reader.reset();
                picture = p.still.get();
            }
        }
    }
    if (!picture || p.source->videoEffects.empty()) {
        return picture;
    }
    if (!p.effects) {
        p.effects = std::make_unique<VideoEffectChain>(p.source->videoEffects);
    }
    if (p.effects->Empty()) {
        return picture;
    }
    AVFrame* result = av_frame_clone(picture);
    if (!result || !p.effects->Apply(result, t - p.startMs, error)) {
        av_frame_free(&result);
        if (error.empty()) {
            error = u"Out of memory.";
        }
        failure = Status::Failed;
        return nullptr;
    }
    p.effected.reset(result);
    return result;
}

bool Compositor::State::Chain(std::unique_ptr<VideoEffectChain>& chain,
                              const std::vector<EffectElement>& elements, double t, const AVFrame*& shown,
                              FramePtr& held, bool intoCanvas, std::u16string& error)
{
    if (elements.empty()) {
        return true;
    }
    if (!chain) {
        chain = std::make_unique<VideoEffectChain>(elements);
    }
    if (chain->Empty()) {
        return true;
    }
    AVFrame* result = av_frame_clone(shown);
    if (!result || !chain->Apply(result, t, error)) {
        av_frame_free(&result);
        if (error.empty()) {
            error = u"Out of memory.";
        }
        failure = Status::Failed;
        return false;
    }
    held.reset(result);
    if (intoCanvas) {
        // Overlays are drawn over it next: the canvas takes the result.
        Copy(result, canvas.get());
        shown = canvas.get();
    } else {
        shown = result;
    }
    return true;
}

bool Compositor::State::SoundChain(std::unique_ptr<AudioEffectChain>& chain,
                                   const std::vector<EffectElement>& elements, std::vector<float>& samples,
                                   double t, std::u16string& error, int count)
{
    const size_t size = count > 0 ? static_cast<size_t>(count) * settings.channels : samples.size();
    if (elements.empty() || size == 0) {
        samples.resize(size);
        return true;
    }
    if (!chain) {
        chain = std::make_unique<AudioEffectChain>(elements, settings.sampleRate, settings.channels);
    }
    if (!chain->Empty() && !chain->Apply(samples, t, error)) {
        failure = Status::Failed;
        return false;
    }
    // The block the mix adds up is the block's length, whatever the chain handed out.
    samples.resize(size);
    return true;
}

int Compositor::State::InputFrames(std::unique_ptr<AudioEffectChain>& chain,
                                   const std::vector<EffectElement>& elements, int count)
{
    if (elements.empty()) {
        return count;
    }
    if (!chain) {
        chain = std::make_unique<AudioEffectChain>(elements, settings.sampleRate, settings.channels);
    }
    return chain->InputFrames(count);
}

double Compositor::State::TempoOf(std::unique_ptr<AudioEffectChain>& chain,
                                  const std::vector<EffectElement>& elements)
{
    if (elements.empty()) {
        return 1;
    }
    if (!chain) {
        chain = std::make_unique<AudioEffectChain>(elements, settings.sampleRate, settings.channels);
    }
    return chain->Tempo();
}

void Compositor::State::ReadChainSound(std::unique_ptr<AudioEffectChain>& chain,
                                       const std::vector<EffectElement>& elements, SourceReader& reader,
                                       int count, std::vector<float>& samples)
{
    reader.ReadSound(InputFrames(chain, elements, count), samples);
}

long long Compositor::State::SamplesBefore(long long i) const
{
    if (!withSound || i <= 0) {
        return 0;
    }
    // As Make counts them: frame j ends at sample round((j + 1) / rate), the last at the end.
    auto end = [&](long long j) {
        return frames > 0 ? std::llround(static_cast<double>(j + 1) * settings.fpsDen * settings.sampleRate /
                                         settings.fpsNum)
                          : totalSamples;
    };
    if (i >= frameCount) {
        return frameCount >= 2 ? std::max(totalSamples, end(frameCount - 2)) : totalSamples;
    }
    return end(i - 1);
}

long long Compositor::State::FirstFrameAt(double ms) const
{
    long long c = std::max<long long>(
        0, static_cast<long long>(std::floor((ms - 1e-6) * settings.fpsNum / (1000.0 * settings.fpsDen))));
    while (c > 0 && FrameTime(c - 1) + 1e-6 >= ms) {
        --c;
    }
    while (FrameTime(c) + 1e-6 < ms) {
        ++c;
    }
    return c;
}

bool Compositor::State::MainOn(size_t k, double t) const
{
    int current = -1;
    for (size_t j = 0; j < main.size(); ++j) {
        const Playing& p = main[j];
        if (t >= p.endMs && j + 1 < main.size()) {
            continue; // done
        }
        if (t + 1e-6 >= p.startMs) {
            current = static_cast<int>(j);
        }
    }
    if (current < 0) {
        return false;
    }
    if (k == static_cast<size_t>(current)) {
        return true;
    }
    const Playing& c = main[current];
    return k + 1 == static_cast<size_t>(current) && c.source->crossFadeMs > 0 &&
           t < c.startMs + c.source->crossFadeMs && t < main[k].endMs;
}

long long Compositor::State::FirstMainFrame(size_t k) const
{
    long long c = std::min(index, FirstFrameAt(main[k].startMs));
    while (c < index && !MainOn(k, FrameTime(c))) {
        ++c;
    }
    return c;
}

void Compositor::State::Offset(double startMs, long long first, double t,
                               SourceReader::Settings& source) const
{
    if (!Sought()) {
        return;
    }
    if (t > startMs) {
        source.fromMs = t - startMs;
    }
    if (first < index) {
        source.skipSamples = SamplesBefore(index) - SamplesBefore(first);
    }
}

Compositor::Compositor(const RenderJob& job, const Settings& settings, const std::atomic<bool>& stop)
    : state_(std::make_unique<State>(job, settings, stop))
{
    State& s = *state_;
    s.settings.width = std::max(2, s.settings.width / 2 * 2);
    s.settings.height = std::max(2, s.settings.height / 2 * 2);
    s.settings.fpsNum = std::max(1, s.settings.fpsNum);
    s.settings.fpsDen = std::max(1, s.settings.fpsDen);
    s.settings.channels = std::max(1, s.settings.channels);
    s.withPicture = s.settings.picture;
    s.withSound = s.settings.sampleRate > 0;
    s.main = Lay(job.mainSources, 0);
    for (const RenderVideoOverlay& o : job.videoOverlays) {
        s.overlays.push_back(Lay(o.sources, o.startMs));
    }
    s.mixes.resize(job.audioOverlays.size());
    const double duration = job.DurationMs();
    s.frames =
        std::max<long long>(0, std::llround(duration * s.settings.fpsNum / (1000.0 * s.settings.fpsDen)));
    s.totalSamples = s.withSound ? std::llround(duration * s.settings.sampleRate / 1000.0) : 0;
    s.frameCount = s.frames > 0 ? s.frames : (s.totalSamples > 0 ? 1 : 0);
}

Compositor::~Compositor() = default;

long long Compositor::FrameCount() const
{
    return state_->frameCount;
}

const Compositor::Settings& Compositor::GetSettings() const
{
    return state_->settings;
}

void Compositor::Seek(long long index)
{
    State& s = *state_;
    auto reset = [](std::vector<Playing>& list) {
        for (Playing& p : list) {
            p.Close();
            p.done = false;
        }
    };
    reset(s.main);
    for (std::vector<Playing>& o : s.overlays) {
        reset(o);
    }
    reset(s.mixes);
    // Sound filters carry state from block to block: they start again with the frames.
    s.mainSoundEffects.reset();
    s.mixSoundEffects.reset();
    s.mixEffects.clear();
    s.index = std::clamp<long long>(index, 0, s.frameCount);
    s.seekIndex = s.index;
    s.samplesDone = s.SamplesBefore(s.index);
    s.stuck = Status::Frame;
    s.stuckError.clear();
}

long long Compositor::SamplesBefore(long long index) const
{
    return state_->SamplesBefore(index);
}

// The main stream: the element that is on at t, faded over the one before it during its
// cross-fade. shown is the picture to hand out (the canvas, or an element's own picture when
// nothing is drawn over it).
bool Compositor::State::Main(double t, int count, Frame& out, const AVFrame*& shown, std::u16string& error)
{
    int current = -1;
    for (size_t k = 0; k < main.size(); ++k) {
        Playing& p = main[k];
        if (p.done) {
            continue;
        }
        if (t >= p.endMs && k + 1 < main.size()) {
            p.Close();
            p.done = true;
            continue;
        }
        if (t + 1e-6 >= p.startMs) {
            current = static_cast<int>(k);
        }
    }
    if (current < 0) {
        if (withPicture) {
            FillPicture(canvas.get(), 0);
        }
        return true;
    }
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
        if (!p.opened &&
            !Open(p, withPicture ? settings.width : 0, settings.height, withSound, !withPicture || !withSound,
                  Sought() ? FirstMainFrame(static_cast<size_t>(k)) : index, t, error)) {
            return false;
        }
        double w = on.size() == 1 ? 1 : (first ? 1 - weight : weight);
        if (withPicture) {
            const AVFrame* picture = PictureOf(p, t, error);
            if (!picture && failure != Status::Frame) {
                return false;
            }
            if (first) {
                if (picture && on.size() == 1 && !OverlayOn(job, t)) {
                    shown = picture; // nothing drawn over it: hand it out as it is
                } else if (picture) {
                    Copy(picture, canvas.get());
                } else {
                    FillPicture(canvas.get(), 0);
                }
            } else if (picture) {
                RenderTransition(c.source->transition, picture, canvas.get(), weight);
            } else {
                if (!black) {
                    black = NewPicture(settings.width, settings.height);
                    if (black) {
                        FillPicture(black.get(), 0);
                    }
                }
                if (black) {
                    Blend(black.get(), canvas.get(), weight, 0, 0);
                }
            }
        }
        if (withSound && p.reader && count > 0) {
            part.clear();
            ReadChainSound(p.soundEffects, p.source->audioEffects, p.soundReader ? *p.soundReader : *p.reader,
                           count, part);
            if (!SoundChain(p.soundEffects, p.source->audioEffects, part, t - p.startMs, error, count)) {
                return false;
            }
            float g = static_cast<float>(w * job.mainGain);
            for (size_t n = 0; n < out.sound.size(); ++n) {
                out.sound[n] += part[n] * g;
            }
        }
        first = false;
    }
    return true;
}

// Picture-in-picture overlays, in document order, over the main picture.
bool Compositor::State::Overlays(double t, std::u16string& error)
{
    for (size_t o = 0; o < overlays.size(); ++o) {
        const RenderVideoOverlay& setting = job.videoOverlays[o];
        if (t + 1e-6 < setting.startMs || t >= setting.endMs) {
            if (t >= setting.endMs) {
                for (Playing& p : overlays[o]) {
                    p.Close();
                }
            }
            continue;
        }
        // Places and sizes are in the job's picture size; a file type that fixes another size
        // (a disc's) scales them with the picture.
        const double sx = job.video.width > 0 ? static_cast<double>(settings.width) / job.video.width : 1.0;
        const double sy =
            job.video.height > 0 ? static_cast<double>(settings.height) / job.video.height : 1.0;
        int w = setting.width > 0 ? static_cast<int>(std::min(std::lround(setting.width * sx), 16384L))
                                  : settings.width / 2;
        int h = setting.height > 0 ? static_cast<int>(std::min(std::lround(setting.height * sy), 16384L))
                                   : settings.height / 2;
        w = std::max(2, w / 2 * 2);
        h = std::max(2, h / 2 * 2);
        for (Playing& p : overlays[o]) {
            if (p.done || t + 1e-6 < p.startMs) {
                continue;
            }
            if (t >= p.endMs) {
                p.Close();
                p.done = true;
                continue;
            }
            if (!p.opened && !Open(p, w, h, false, false, index, t, error)) {
                return false;
            }
            const AVFrame* picture = PictureOf(p, t, error);
            if (!picture) {
                if (failure != Status::Frame) {
                    return false;
                }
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
            double cx = setting.hasCenter ? setting.centerX : settings.width / 2.0 / sx;
            double cy = setting.hasCenter ? setting.centerY : settings.height / 2.0 / sy;
            PathAt(setting, local, cx, cy);
            cx *= sx;
            cy *= sy;
            double factor = setting.scale.empty() ? 1.0 : EnvelopeGain(setting.scale, local);
            if (std::abs(factor - 1.0) > 1e-3) {
                int sw = std::max(2, static_cast<int>(w * factor) / 2 * 2);
                int sh = std::max(2, static_cast<int>(h * factor) / 2 * 2);
                scaled = ScalePicture(picture, sw, sh, scaler);
                if (!scaled) {
                    error = u"Out of memory.";
                    failure = Status::Failed;
                    return false;
                }
                picture = scaled.get();
            }
            int x = static_cast<int>(std::lround(cx)) - picture->width / 2;
            int y = static_cast<int>(std::lround(cy)) - picture->height / 2;
            if (setting.chromaKey) {
                BlendKeyed(picture, canvas.get(), alpha, x / 2 * 2, y / 2 * 2, setting);
            } else {
                Blend(picture, canvas.get(), alpha, x / 2 * 2, y / 2 * 2);
            }
            break;
        }
    }
    return true;
}

// Mixed sounds at their own times.
bool Compositor::State::Mixes(double t, int count, Frame& out, std::u16string& error)
{
    // A stretch among the whole mix's effects plays more (or less) of the mixed sounds in the
    // block: each hands out as much as it asks for.
    const int mixCount = InputFrames(mixSoundEffects, job.mixAudioEffects, count);
    mixed.assign(static_cast<size_t>(mixCount) * settings.channels, 0.0f);
    for (size_t m = 0; count > 0 && m < job.audioOverlays.size(); ++m) {
        const RenderAudioOverlay& a = job.audioOverlays[m];
        Playing& p = mixes[m];
        if (p.done || t + 1e-6 < a.startMs) {
            continue;
        }
        if (t >= a.startMs + a.durationMs) {
            p.Close();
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
            s.sampleRate = settings.sampleRate;
            s.channels = settings.channels;
            Offset(a.startMs, Sought() ? std::min(index, FirstFrameAt(a.startMs)) : index, t, s);
            // Opened part way in, a stretched sound (its own stretch, and the whole mix's, which
            // reads the mixed sounds at its tempo) begins at the stretched place.
            if (mixEffects.size() < job.audioOverlays.size()) {
                mixEffects.resize(job.audioOverlays.size());
            }
            if (const double tempo =
                    TempoOf(mixEffects[m], a.effects) * TempoOf(mixSoundEffects, job.mixAudioEffects);
                tempo != 1) {
                s.fromMs *= tempo;
                s.skipSamples = std::llround(static_cast<double>(s.skipSamples) * tempo);
            }
            if (settings.resolve && !settings.resolve(s, error)) {
                failure = stop.load() ? Status::Failed : Status::SourceError;
                return false;
            }
            auto reader = std::make_unique<SourceReader>();
            if (!reader->Open(s, &stop, error)) {
                failure = stop.load() ? Status::Failed : Status::SourceError;
                return false;
            }
            p.reader = std::move(reader);
        }
        part.clear();
        if (mixEffects.size() < job.audioOverlays.size()) {
            mixEffects.resize(job.audioOverlays.size());
        }
        ReadChainSound(mixEffects[m], a.effects, *p.reader, mixCount, part);
        if (!SoundChain(mixEffects[m], a.effects, part, t - a.startMs, error, mixCount)) {
            return false;
        }
        part.resize(static_cast<size_t>(mixCount) * settings.channels);
        double g0 = a.gain * job.audioOverlaysGain * EnvelopeGain(a.envelope, t - a.startMs);
        double g1 = a.gain * job.audioOverlaysGain *
                    EnvelopeGain(a.envelope, t - a.startMs + count * 1000.0 / settings.sampleRate);
        const int channels = settings.channels;
        for (int n = 0; n < mixCount; ++n) {
            float g = static_cast<float>(g0 + (g1 - g0) * n / std::max(1, mixCount));
            for (int c = 0; c < channels; ++c) {
                mixed[static_cast<size_t>(n) * channels + c] +=
                    part[static_cast<size_t>(n) * channels + c] * g;
            }
        }
    }
    if (!SoundChain(mixSoundEffects, job.mixAudioEffects, mixed, t, error, count)) {
        return false;
    }
    for (size_t n = 0; n < out.sound.size(); ++n) {
        out.sound[n] += mixed[n];
    }
    return true;
}

Compositor::Status Compositor::Next(Frame& out, std::u16string& error)
{
    State& s = *state_;
    // A failure ends the frames: every later call answers it again.
    if (s.stuck != Status::Frame) {
        error = s.stuckError;
        return s.stuck;
    }
    Status status = s.Make(out, error);
    if (status == Status::SourceError || status == Status::Failed) {
        s.stuck = status;
        s.stuckError = error;
    }
    return status;
}

Compositor::Status Compositor::State::Make(Frame& out, std::u16string& error)
{
    if (index >= frameCount) {
        return Status::End;
    }
    if (withPicture && !canvas) {
        canvas = NewPicture(settings.width, settings.height);
        if (!canvas) {
            error = u"Out of memory.";
            return Status::Failed;
        }
    }
    const long long i = index;
    const Settings& st = settings;
    const double t = i * 1000.0 * st.fpsDen / st.fpsNum;
    long long count = 0;
    if (withSound) {
        const long long samplesEnd =
            frames > 0 ? std::llround(static_cast<double>(i + 1) * st.fpsDen * st.sampleRate / st.fpsNum)
                       : totalSamples;
        count = std::max<long long>(0, (i + 1 == frameCount ? totalSamples : samplesEnd) - samplesDone);
        // A frame rate far below one frame a second would make frames of more sound than is
        // sensible to hold at once.
        if (count * st.channels > kMaxFrameSamples) {
            error = u"The frame rate is too low.";
            return Status::Failed;
        }
    }
    out.index = i;
    out.timeMs = t;
    out.picture = nullptr;
    // A stretch among the main line's effects plays more (or less) of the line's sound in the
    // block: the line's clips hand out as much as it asks for.
    const long long lineCount =
        withSound ? InputFrames(mainSoundEffects, job.mainAudioEffects, static_cast<int>(count)) : 0;
    out.sound.assign(static_cast<size_t>(lineCount) * st.channels, 0.0f);

    // The consumer of the last frame may still hold the canvas by reference.
    if (withPicture && av_frame_make_writable(canvas.get()) < 0) {
        error = u"Out of memory.";
        return Status::Failed;
    }
    const AVFrame* shown = canvas.get();
    failure = Status::Frame;
    if (!Main(t, static_cast<int>(lineCount), out, shown, error)) {
        return failure;
    }
    if (withSound &&
        !SoundChain(mainSoundEffects, job.mainAudioEffects, out.sound, t, error, static_cast<int>(count))) {
        return failure;
    }
    if (withPicture &&
        !Chain(mainEffects, job.mainVideoEffects, t, shown, mainResult, OverlayOn(job, t), error)) {
        return failure;
    }
    if (withPicture && !Overlays(t, error)) {
        return failure;
    }
    if (withPicture &&
        !Chain(composedEffects, job.composedVideoEffects, t, shown, composedResult, false, error)) {
        return failure;
    }
    if (withSound && !Mixes(t, static_cast<int>(count), out, error)) {
        return failure;
    }
    for (float& v : out.sound) {
        v = std::clamp(v, -1.0f, 1.0f);
    }
    // A job shorter than one frame is sound alone: its one frame carries no picture.
    out.picture = withPicture && frames > 0 ? shown : nullptr;
    samplesDone += count;
    ++index;
    return Status::Frame;
}

} // namespace Qiv
