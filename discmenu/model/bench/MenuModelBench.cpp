// The hot paths of the menu model: typed texts written and read for every attribute of a
// document, and the hit tests run for every drawing object under the mouse on each move.

#include "discmenu/model/Intersections.h"
#include "discmenu/model/TypedText.h"
#include "discmenu/model/VariantValue.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace EditorBase;

void BM_TypedTextRoundTrip(benchmark::State& state)
{
    std::vector<VariantValue> values(4);
    VARIANT* v = values[0].Out();
    v->vt = VT_INT;
    v->intVal = 16711680;
    v = values[1].Out();
    v->vt = VT_R8;
    v->dblVal = 123.456;
    SetStringVariant(values[2].Out(), u"Arial Black");
    v = values[3].Out();
    v->vt = VT_BOOL;
    v->boolVal = VARIANT_TRUE;
    for (auto _ : state) {
        for (const VariantValue& value : values) {
            UnicodeString text = VariantToTypedText(value.Get());
            // Made anew for each value, so clearing it, which frees the string in the VT_BSTR
            // case, counts in the measured time.
            VariantValue back;
            benchmark::DoNotOptimize(TypedTextToVariant(text, back.Out()));
        }
    }
    // One item is one value written and read back, 4 per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_TypedTextRoundTrip);

void BM_HitTests(benchmark::State& state)
{
    using namespace Intersections;
    std::vector<Point> polygon;
    // 64 steps of 0.0981748 radians make one full turn around (100, 100), with radius 80 at even
    // and 40 at odd points: a star of 32 spikes starting at (180, 100), then about (139.8, 103.9).
    for (int i = 0; i < 64; ++i) {
        polygon.push_back({100.0 + (i % 2 ? 40 : 80) * std::cos(i * 0.0981748),
                           100.0 + (i % 2 ? 40 : 80) * std::sin(i * 0.0981748)});
    }
    double x = 0;
    for (auto _ : state) {
        Point p{x, 90};
        // p already holds the old x. The point sweeps from 0 to about 200.2 in 287 positions and
        // restarts, so it passes outside the star on both sides as well as through it.
        x = x > 200 ? 0 : x + 0.7;
        benchmark::DoNotOptimize(PointInRect(p, {10, 10}, {150, 150}, 2));
        benchmark::DoNotOptimize(PointInRotatedRect(p, {10, 10}, {150, 150}, 33, 2));
        benchmark::DoNotOptimize(PointInEllipse(p, {10, 10}, {150, 150}, 2));
        benchmark::DoNotOptimize(PointInSector(p, {10, 10}, {150, 150}, 0.5, 10, 300));
        benchmark::DoNotOptimize(PointInPolygon(p, polygon.data(), static_cast<int>(polygon.size())));
        benchmark::DoNotOptimize(
            PointNearPolyline(p, polygon.data(), static_cast<int>(polygon.size()), 0.005));
    }
    // The 6 must match the number of tests in the loop, or the rate per test is wrong.
    state.SetItemsProcessed(state.iterations() * 6);
}
BENCHMARK(BM_HitTests);

} // namespace
