// The tree view's painting: 10 000 nodes with three columns, all expanded, scrolled from the top
// to the end one page at a time and painted at each position; in the same run against drawing the
// same rows' three texts straight onto a bitmap of the item area ("ratio"), and against Qt's own
// tree view holding the same tree in the same font and size, scrolled and repainted the same way
// ("ratio_qt").

#include "platform/testing/QtTreeReference.h"
#include "widgets/controls/Jexexttreeview.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kNodes = 10000;

void Fill(TJEXExtTreeView& view)
{
    TJEXExtTreeViewNodes* items = view.Items();
    items->BeginUpdate();
    TJEXExtTreeViewNode* parent = nullptr;
    for (int i = 0; i < kNodes; ++i) {
        const UnicodeString text(("node " + std::to_string(i)).c_str());
        TJEXExtTreeViewNode* n = i % 10 == 0 ? items->Add(parent, text) : items->AddChild(parent, text);
        if (i % 10 == 0) {
            parent = n;
        }
        n->SubItems().Add(UnicodeString((std::to_string(i * 7) + " KB").c_str()));
        n->SubItems().Add(u"video file");
    }
    items->EndUpdate();
    view.FullExpand();
}

void BM_ScrollAndPaint(benchmark::State& state)
{
    TJEXExtTreeView view(nullptr);
    view.SetBounds(0, 0, 400, 300);
    view.AddSection(u"Size");
    view.AddSection(u"Kind");
    view.SetSectionWidth(0, 180);
    view.SetSectionWidth(1, 90);
    view.SetSectionWidth(2, 90);
    Fill(view);
    TspSkinScrollBar* bar = view.VScrollBar();
    const int page = view.GetClientHeight();
    const int rows = page / view.ItemHeight() + 1;
    const int width = view.Width() - view.VScrollWidth();

    TFont font;
    font.SetName(view.CurrentLook().FontName);
    font.SetHeight(view.CurrentLook().FontHeight);
    TestSupport::QtTreeReference qt(view.Width(), view.Height(), {180, 90, 90}, font);
    std::vector<TestSupport::QtTreeReference::Row> rowTexts;
    for (TJEXExtTreeViewNode* n = view.Items()->GetFirstNode(); n; n = n->GetNextVisible()) {
        rowTexts.push_back(
            {n->GetLevel(),
             {n->Text(), n->SubItems().GetSubItem(0)->Text(), n->SubItems().GetSubItem(1)->Text()}});
    }
    qt.SetRows(rowTexts);
    const int qtPage = qt.PageHeight();
    int positions = 0, qtPositions = 0;

    double ours = 0, reference = 0, qtTime = 0;
    for (auto _ : state) {
        auto begin = Clock::now();
        for (int pos = 0;; pos += page) {
            bar->SetPosition(pos);
            benchmark::DoNotOptimize(view.ControlImage());
            ++positions;
            if (bar->Position() >= bar->UserMax()) {
                break;
            }
        }
        const double spent = std::chrono::duration<double>(Clock::now() - begin).count();
        ours += spent;
        state.SetIterationTime(spent);

        // The same rows' texts, drawn straight onto a bitmap of the item area, page by page.
        begin = Clock::now();
        TBitmap area(width, page);
        TCanvas* C = area.Canvas();
        C->Font()->SetName(u"Arial");
        C->Font()->SetHeight(12);
        TJEXExtTreeViewNode* n = view.Items()->GetFirstNode();
        while (n) {
            C->Brush()->SetColor(0xFFFFFF);
            C->FillRect(TRect(0, 0, width, page));
            for (int r = 0; r < rows && n; ++r, n = n->GetNextVisible()) {
                const int y = r * view.ItemHeight();
                C->TextOut(3 + n->GetLevel() * 19, y, n->Text());
                C->TextOut(183, y, n->SubItems().GetSubItem(0)->Text());
                C->TextOut(273, y, n->SubItems().GetSubItem(1)->Text());
            }
            benchmark::DoNotOptimize(C->Pixels(0, 0));
        }
        reference += std::chrono::duration<double>(Clock::now() - begin).count();

        // Qt's tree view, scrolled a page of its own at a time and repainted at each position.
        begin = Clock::now();
        for (int pos = 0;; pos += qtPage) {
            qt.ScrollAndPaint(pos);
            ++qtPositions;
            if (qt.ScrollPosition() >= qt.ScrollMaximum()) {
                break;
            }
        }
        qtTime += std::chrono::duration<double>(Clock::now() - begin).count();
    }
    if (qt.Paints() < qtPositions) {
        state.SkipWithError("Qt's tree view did not repaint");
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / iterations * 1000;
    state.counters["bitmap_ms"] = reference / iterations * 1000;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
    state.counters["qt_ms"] = qtTime / iterations * 1000;
    state.counters["ratio_qt"] = qtTime > 0 ? ours / qtTime : 0;
    state.counters["pages"] = positions / iterations;
    state.counters["qt_pages"] = qtPositions / iterations;
    state.counters["qt_height_px"] = qt.ScrollMaximum() + qtPage;
}
BENCHMARK(BM_ScrollAndPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
