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

    // The scroll positions of a pass: a page apart from the top until the last one shows the end.
    int oursPages = 0;
    for (int pos = 0;; pos += page) {
        bar->SetPosition(pos);
        ++oursPages;
        if (bar->Position() >= bar->UserMax()) {
            break;
        }
    }
    // The reference's pages by their first rows. It starts half the tree away from the view and
    // wraps round, so that neither draws texts the other has just measured: text widths are kept
    // per thread, and the one going second would find them.
    std::vector<TJEXExtTreeViewNode*> pageStarts;
    int row = 0;
    for (TJEXExtTreeViewNode* n = view.Items()->GetFirstNode(); n; n = n->GetNextVisible(), ++row) {
        if (row % rows == 0) {
            pageStarts.push_back(n);
        }
    }
    const int bitmapPages = static_cast<int>(pageStarts.size());
    const int qtPages = qt.ScrollMaximum() > 0 ? (qt.ScrollMaximum() + qtPage - 1) / qtPage + 1 : 1;
    const auto since = [](Clock::time_point from) {
        return std::chrono::duration<double>(Clock::now() - from).count();
    };

    // The three take turns page by page, each reference keeping as large a share of its pages
    // done as the view has, so a burst of other work on the machine falls on all three alike.
    int positions = 0, qtPositions = 0;
    double ours = 0, reference = 0, qtTime = 0;
    for (auto _ : state) {
        double o = 0, r = 0, q = 0;
        // The reference's bitmap of the item area, made as part of its time.
        auto begin = Clock::now();
        TBitmap area(width, page);
        TCanvas* C = area.Canvas();
        C->Font()->SetName(u"Arial");
        C->Font()->SetHeight(12);
        r += since(begin);
        int bitmapDone = 0, qtDone = 0;
        for (int k = 1, pos = 0; k <= oursPages; ++k, pos += page) {
            begin = Clock::now();
            bar->SetPosition(pos);
            benchmark::DoNotOptimize(view.ControlImage());
            o += since(begin);
            ++positions;

            // The same rows' texts, drawn straight onto the bitmap, a page at a time.
            for (; bitmapDone * oursPages < k * bitmapPages; ++bitmapDone) {
                begin = Clock::now();
                C->Brush()->SetColor(0xFFFFFF);
                C->FillRect(TRect(0, 0, width, page));
                TJEXExtTreeViewNode* n = pageStarts[(bitmapDone + bitmapPages / 2) % bitmapPages];
                for (int row = 0; row < rows && n; ++row, n = n->GetNextVisible()) {
                    const int y = row * view.ItemHeight();
                    C->TextOut(3 + n->GetLevel() * 19, y, n->Text());
                    C->TextOut(183, y, n->SubItems().GetSubItem(0)->Text());
                    C->TextOut(273, y, n->SubItems().GetSubItem(1)->Text());
                }
                benchmark::DoNotOptimize(C->Pixels(0, 0));
                r += since(begin);
            }

            // Qt's tree view, scrolled a page of its own at a time and repainted at each position.
            for (; qtDone * oursPages < k * qtPages; ++qtDone) {
                begin = Clock::now();
                qt.ScrollAndPaint(qtDone * qtPage);
                q += since(begin);
                ++qtPositions;
            }
        }
        if (bar->Position() < bar->UserMax() || bitmapDone < bitmapPages ||
            qt.ScrollPosition() < qt.ScrollMaximum()) {
            state.SkipWithError("a pass did not reach the end of the tree");
            break;
        }
        ours += o;
        reference += r;
        qtTime += q;
        state.SetIterationTime(o);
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
