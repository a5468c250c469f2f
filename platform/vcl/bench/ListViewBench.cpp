// Scrolling and fully repainting a report list view of 10,000 rows, against Qt's QTreeWidget
// with the same rows, columns and font. Each iteration scrolls both by a page and repaints
// both at once, so the "ratio" counter (list view time over QTreeWidget time per repaint) is
// measured in the same run.

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/GraphicsQt.h"

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 10000;
constexpr int kWidth = 420;
constexpr int kHeight = 600;
const int kColumnWidths[] = {160, 90, 140};

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void EnsureApplicationObject()
{
    static bool made = [] {
        if (!std::getenv("QT_QPA_PLATFORM")) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        Application->Initialize();
        return true;
    }();
    (void)made;
}

UnicodeString Cell(int row, int column)
{
    switch (column) {
    case 0:
        return u"clip-" + IntToStr(row) + u".mp4";
    case 1:
        return IntToStr(row * 37 % 100000) + u" KB";
    default:
        return row % 3 == 0 ? UnicodeString(u"Video") : UnicodeString(u"Audio and video");
    }
}

QString ToQ(const UnicodeString& s)
{
    return QString::fromUtf16(s.c_str(), s.Length());
}

// The two lists side by side on a shown form.
struct Lists
{
    explicit Lists(bool customDraw)
    {
        EnsureApplicationObject();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 2 * kWidth + 20, kHeight + 20);
        list = new TListView(form.get());
        list->SetParent(form.get());
        list->SetBounds(0, 0, kWidth, kHeight);
        list->SetViewStyle(vsReport);
        list->SetRowSelect(true);
        list->SetHideSelection(false);
        for (int width : kColumnWidths) {
            TListColumn* column = list->Columns()->Add();
            column->SetCaption(u"Column");
            column->SetWidth(width);
        }
        list->Items()->BeginUpdate();
        for (int i = 0; i < kRows; ++i) {
            TListItem* item = list->Items()->Add();
            item->SetCaption(Cell(i, 0));
            item->SubItems()->Add(Cell(i, 1));
            item->SubItems()->Add(Cell(i, 2));
        }
        list->Items()->EndUpdate();
        list->SetItemIndex(5);
        if (customDraw) {
            list->OnCustomDrawItem = [](TCustomListView* sender, TListItem* item, TCustomDrawState, bool&) {
                if (item->Index() % 2) {
                    sender->Canvas()->Brush()->SetColor(clInfoBk);
                }
            };
            list->OnCustomDrawSubItem = [](TCustomListView* sender, TListItem*, int sub, TCustomDrawState,
                                           bool&) {
                if (sub == 1) {
                    sender->Canvas()->Font()->SetColor(clGrayText);
                }
            };
        }

        tree = new QTreeWidget(form->Widget());
        tree->setGeometry(kWidth + 20, 0, kWidth, kHeight);
        tree->setFont(ToQFont(*list->Font()));
        tree->setRootIsDecorated(false);
        tree->setUniformRowHeights(true);
        tree->setSelectionBehavior(QAbstractItemView::SelectRows);
        tree->setColumnCount(3);
        tree->setHeaderLabels({"Column", "Column", "Column"});
        for (int c = 0; c < 3; ++c) {
            tree->header()->resizeSection(c, kColumnWidths[c]);
        }
        QList<QTreeWidgetItem*> rows;
        rows.reserve(kRows);
        for (int i = 0; i < kRows; ++i) {
            rows.append(new QTreeWidgetItem({ToQ(Cell(i, 0)), ToQ(Cell(i, 1)), ToQ(Cell(i, 2))}));
        }
        tree->addTopLevelItems(rows);
        tree->setCurrentItem(rows[5]);
        form->Show();
        Application->ProcessMessages();
    }

    QWidget* ListViewport() const { return static_cast<QAbstractScrollArea*>(list->Widget())->viewport(); }

    std::unique_ptr<TForm> form;
    TListView* list = nullptr;
    QTreeWidget* tree = nullptr;
};

void Run(benchmark::State& state, bool customDraw)
{
    Lists lists(customDraw);
    QScrollBar* listBar = static_cast<QAbstractScrollArea*>(lists.list->Widget())->verticalScrollBar();
    QScrollBar* treeBar = lists.tree->verticalScrollBar();
    int page = lists.list->VisibleRowCount();
    double ours = 0;
    double reference = 0;
    int top = 0;
    // Every repaint must really have drawn the list: counted at its start.
    int paints = 0;
    lists.list->OnCustomDraw = [&](TCustomListView*, const TRect&, bool&) { ++paints; };
    for (auto _ : state) {
        top = (top + page) % (kRows - page);
        Clock::time_point start = Clock::now();
        listBar->setValue(top);
        lists.ListViewport()->repaint();
        double o = Seconds(start);
        start = Clock::now();
        treeBar->setValue(top);
        lists.tree->viewport()->repaint();
        double r = Seconds(start);
        if (lists.list->TopItem()->Index() != top) {
            state.SkipWithError("the list view did not scroll");
            break;
        }
        ours += o;
        reference += r;
        state.SetIterationTime(o);
    }
    if (paints < static_cast<int>(state.iterations())) {
        state.SkipWithError("the list view did not repaint");
    }
    double n = static_cast<double>(state.iterations());
    state.counters["rows_shown"] = page;
    state.counters["listview_us"] = n ? ours / n * 1e6 : 0;
    state.counters["qtreewidget_us"] = n ? reference / n * 1e6 : 0;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
}

void ListViewVersusQTreeWidgetScrollAndRepaint(benchmark::State& state)
{
    Run(state, false);
}

// The same with item and sub-item custom-draw handlers that change the canvas.
void ListViewWithCustomDrawVersusQTreeWidget(benchmark::State& state)
{
    Run(state, true);
}

} // namespace

BENCHMARK(ListViewVersusQTreeWidgetScrollAndRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(ListViewWithCustomDrawVersusQTreeWidget)->UseManualTime()->Unit(benchmark::kMicrosecond);
