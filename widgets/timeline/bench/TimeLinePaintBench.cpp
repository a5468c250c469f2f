// The timeline control painting a line of 10 000 labelled clips: scrolled page by page through
// the whole timeline at a minute per view, and zoomed out to show all of it at once (also with
// 100 000 clips). Each is measured in the same run against filling and labelling the same
// rectangles with plain QPainter on a QImage ("qpainter_ms", "ratio" = ours / QPainter's; aim:
// at most 1.5) and with the drawing stand-in alone on a bitmap's canvas ("canvas_ms",
// "canvas_ratio").

#include "widgets/timeline/TQivTimeLine3.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kClips = 10000;
constexpr double kClipLength = 3000;
constexpr int kWidth = 1600;
constexpr int kHeight = 120;
constexpr int kHead = 120;

struct Clip
{
    double begin, end;
    UnicodeString caption;
};

std::vector<Clip> MakeClips(int count)
{
    std::vector<Clip> clips;
    for (int i = 0; i < count; ++i) {
        clips.push_back({i * kClipLength, (i + 1) * kClipLength, UnicodeString("clip " + std::to_string(i))});
    }
    return clips;
}

// The reference: the rectangles the control shows for a view, filled and labelled on a canvas.
void PaintReference(TBitmap& bitmap, const std::vector<Clip>& clips, double start, double end)
{
    TCanvas* c = bitmap.Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(TRect(0, 0, kWidth, kHeight));
    const double scale = (kWidth - kHead) / (end - start);
    auto first = std::lower_bound(clips.begin(), clips.end(), start,
                                  [](const Clip& clip, double t) { return clip.end < t; });
    for (auto it = first; it != clips.end() && it->begin <= end; ++it) {
        const int left = std::max(kHead, kHead + static_cast<int>((it->begin - start) * scale));
        const int right =
            std::min(kWidth, std::max(kHead + static_cast<int>((it->end - start) * scale), left + 1));
        const TRect r(left, 4, right, 44);
        c->Brush()->SetStyle(bsSolid);
        c->Brush()->SetColor(clHighlight);
        c->FillRect(r);
        if (r.Width() > 6) {
            c->Brush()->SetStyle(bsClear);
            TRect text(r.left + 3, r.top + 2, r.right - 2, r.bottom);
            c->TextRect(text, text.left, text.top, it->caption);
        }
    }
}

// The same rectangles and labels with plain QPainter on a QImage of the control's size.
void PaintQPainterReference(QImage& image, const std::vector<Clip>& clips,
                            const std::vector<QString>& captions, double start, double end)
{
    QPainter p(&image);
    p.fillRect(0, 0, kWidth, kHeight, QColor(0xf0, 0xf0, 0xf0));
    const double scale = (kWidth - kHead) / (end - start);
    auto first = std::lower_bound(clips.begin(), clips.end(), start,
                                  [](const Clip& clip, double t) { return clip.end < t; });
    const QColor fill(0x00, 0x78, 0xd7);
    p.setPen(Qt::white);
    for (auto it = first; it != clips.end() && it->begin <= end; ++it) {
        const int left = std::max(kHead, kHead + static_cast<int>((it->begin - start) * scale));
        const int right =
            std::min(kWidth, std::max(kHead + static_cast<int>((it->end - start) * scale), left + 1));
        const QRect r(left, 4, right - left, 40);
        p.fillRect(r, fill);
        if (r.width() > 6) {
            const QRect text(r.left() + 3, r.top() + 2, r.width() - 5, r.height() - 2);
            p.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, captions[it - clips.begin()]);
        }
    }
}

struct Views
{
    std::vector<std::pair<double, double>> ranges;
};

void Measure(benchmark::State& state, const Views& views, int count = kClips)
{
    const std::vector<Clip> clips = MakeClips(count);
    TQivTimeLine3 control(nullptr);
    control.SetBounds(0, 0, kWidth, kHeight);
    control.SetLineHeadWidth(kHead);
    TQivTLLine* line = control.AddLine(0, u"Video");
    control.BeginUpdate();
    for (const Clip& clip : clips) {
        line->AddItem(tikClip, clip.begin, clip.end)->Caption = clip.caption;
    }
    control.EndUpdate();
    std::vector<QString> captions;
    for (const Clip& clip : clips) {
        captions.push_back(QString::fromUtf16(clip.caption.c_str(), clip.caption.Length()));
    }
    TBitmap ours(kWidth, kHeight), reference(kWidth, kHeight);
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    double oursTime = 0, referenceTime = 0, qpainterTime = 0;
    for (auto _ : state) {
        auto begin = Clock::now();
        for (auto [start, end] : views.ranges) {
            control.SetViewRange(start, end);
            control.DrawTo(&ours);
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
        oursTime += elapsed;
        begin = Clock::now();
        for (auto [start, end] : views.ranges) {
            PaintReference(reference, clips, start, end);
        }
        referenceTime += std::chrono::duration<double>(Clock::now() - begin).count();
        begin = Clock::now();
        for (auto [start, end] : views.ranges) {
            PaintQPainterReference(image, clips, captions, start, end);
        }
        qpainterTime += std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(elapsed);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["views"] = static_cast<double>(views.ranges.size());
    state.counters["ours_ms"] = oursTime / n * 1000;
    state.counters["canvas_ms"] = referenceTime / n * 1000;
    state.counters["qpainter_ms"] = qpainterTime / n * 1000;
    state.counters["canvas_ratio"] = referenceTime > 0 ? oursTime / referenceTime : 0;
    state.counters["ratio"] = qpainterTime > 0 ? oursTime / qpainterTime : 0;
}

// A minute a view, page by page from the start to the end of the timeline.
void BM_ScrollThroughTimeline(benchmark::State& state)
{
    Views views;
    for (double start = 0; start < kClips * kClipLength; start += 60000) {
        views.ranges.emplace_back(start, start + 60000);
    }
    Measure(state, views);
}
BENCHMARK(BM_ScrollThroughTimeline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// The whole timeline of that many clips in one view: every clip is a sliver.
void BM_PaintWholeTimeline(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    Views views;
    views.ranges.assign(20, {0.0, count * kClipLength});
    Measure(state, views, count);
}
BENCHMARK(BM_PaintWholeTimeline)
    ->Arg(kClips)
    ->Arg(10 * kClips)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace
