// The multi-trim dialog's scene cutting: 2 000 selections with fades, each split at its middle
// and then at the middle of its second half, through the trim bar's selection list; against the
// same cuts on a std::vector of point quadruples in the same run ("ratio").

#include "widgets/controls/Jexmultytrim.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Two cuts turn each selection into three, so a run ends with 6000.
constexpr int kSelections = 2000;

// The reference: the same split rules on plain quadruples (start, end, fade-in, fade-out).
void SplitReference(std::vector<std::array<int, 4>>& v, size_t i, int pos)
{
    // p becomes the second part and q the first. Cutting {0, 900, 100, 800} at 450 gives {0, 450,
    // 100, 450} and {450, 900, 450, 800}: the first keeps the fade-in, the second the fade-out.
    std::array<int, 4> p = v[i];
    std::array<int, 4> q;
    if (pos >= p[2]) {
        if (pos >= p[3]) {
            // A cut inside the fade-out ramp: at 850 the first part keeps both fade points and the
            // second is {850, 900, 850, 850}, fading out over its whole length.
            q = {p[0], pos, p[2], p[3]};
            p = {pos, p[1], pos, pos};
        } else {
            q = {p[0], pos, p[2], pos};
            p = {pos, p[1], pos, p[3]};
        }
    } else {
        // A cut inside the fade-in ramp: at 50 the first part is {0, 50, 50, 50}, all fade-in, and
        // the second keeps its fade points as {50, 900, 100, 800}.
        q = {p[0], pos, pos, pos};
        p[0] = pos;
    }
    v[i] = p;
    // Inserting at i moves the second part, just stored there, to i + 1.
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), q);
}

bool Run(double& ours, double& reference)
{
    TJEXMTSelections list;
    list.SetUseFade(true);
    std::vector<std::array<int, 4>> plain;
    for (int i = 0; i < kSelections; ++i) {
        const int start = i * 1000;
        list.Insert(i)->SetPoints(start, start + 900, start + 100, start + 800);
        plain.push_back({start, start + 900, start + 100, start + 800});
    }
    auto begin = Clock::now();
    // From the last to the first: the cuts shift only entries above i, which are already done, so
    // the lower indexes stay valid.
    for (int i = list.GetCount() - 1; i >= 0; --i) {
        const TJEXMTSelection* s = list.GetSelection(i);
        const int middle = (s->Start + s->End) / 2;
        list.Split(i, middle);
        // Fetched again, because the first cut has put the second half at i + 1. For the first
        // selection the cuts fall at 450 and 675.
        const TJEXMTSelection* second = list.GetSelection(i + 1);
        list.Split(i + 1, (second->Start + second->End) / 2);
    }
    ours += std::chrono::duration<double>(Clock::now() - begin).count();
    begin = Clock::now();
    for (int i = static_cast<int>(plain.size()) - 1; i >= 0; --i) {
        const size_t k = static_cast<size_t>(i);
        SplitReference(plain, k, (plain[k][0] + plain[k][1]) / 2);
        SplitReference(plain, k + 1, (plain[k + 1][0] + plain[k + 1][1]) / 2);
    }
    reference += std::chrono::duration<double>(Clock::now() - begin).count();
    // Keeps the compiler from treating the reference's result as unused.
    benchmark::DoNotOptimize(plain.data());
    // Equal counts are checked first, so the index into plain below stays in range. The comparison
    // lies outside both timed spans.
    if (static_cast<int>(plain.size()) != list.GetCount()) {
        return false;
    }
    for (int i = 0; i < list.GetCount(); ++i) {
        const TJEXMTSelection* s = list.GetSelection(i);
        const auto& p = plain[static_cast<size_t>(i)];
        if (s->Start != p[0] || s->End != p[1] || s->FadeIn != p[2] || s->FadeOut != p[3]) {
            return false;
        }
    }
    return true;
}

void BM_SplitSelections(benchmark::State& state)
{
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const double before = ours;
        if (!Run(ours, reference)) {
            state.SkipWithError("the selection list and the reference disagree");
            return;
        }
        // The time reported is the list's share alone; the vector's goes into the counters.
        state.SetIterationTime(ours - before);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["vector_ms"] = reference / n * 1000;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(BM_SplitSelections)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
