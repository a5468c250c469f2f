// The transition grid: rendering the 578 still previews (both stock pictures of 145 x 82
// arriving, every transition through the image-processing object), and painting the whole grid
// of 104 x 75 cells scrolled from top to bottom a page per frame, each frame rendered by the view
// engine and the effect item view into a frame bitmap as the container does. The reference draws
// the same cells of each frame (the still stretched into its thumbnail, the caption cut to its
// width and centred) straight onto a bitmap with the drawing stand-in, in the same run ("ratio");
// the rendering is reported beside it ("render_ms").

#include "cutlane/transitions/BaseEffectItemView.h"
#include "cutlane/transitions/VideoComposeCollection.h"

#include "foundation/StringHelpers.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubwrappedlineview.h"

#include "platform/com/ComRuntime.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// The thumbnail is centred in the cell: (104 - 96) / 2 leaves 4 pixels on either side. The
// reference below draws from these numbers, so they must match what the effect item view draws.
constexpr int kWidth = 360;
constexpr int kHeight = 300;
constexpr int kCellWidth = 104;
constexpr int kCellHeight = 75;
constexpr int kThumbWidth = 96;
constexpr int kThumbHeight = 54;

// Sets up COM and the application object once per process; later calls return without doing
// anything.
void EnsureApplicationObject()
{
    static bool made = false;
    if (!made) {
        // A platform chosen by the caller is kept. The variable must be set before Initialize,
        // because Qt reads it when its application object is created.
        if (!std::getenv("QT_QPA_PLATFORM")) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        }
        CoInitialize(nullptr);
        Application->Initialize();
        made = true;
    }
}

// A PNG of one colour in the stock size of 145 x 82, filled as a bitmap first and then assigned to
// the PNG.
std::unique_ptr<TPngImage> Picture(TColor color)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(145, 82);
    bitmap.Canvas()->Brush()->SetColor(color);
    bitmap.Canvas()->FillRect(Rect(0, 0, 145, 82));
    auto png = std::make_unique<TPngImage>();
    png->Assign(&bitmap);
    return png;
}

// Builds a real form with container, view and item view, times the rendering of the stills once,
// and then in each iteration scrolls through the grid twice: first with the view engine, then with
// plain canvas calls.
void BM_TransitionGrid(benchmark::State& state)
{
    EnsureApplicationObject();
    VideoComposeCollection collection(nullptr);
    collection.SetAllowItemsDestroying(true);
    MubWrappedLineView view(nullptr);
    // Without group headers the items form one unbroken grid, which lets the reference find an
    // item as row * columns + column.
    view.SetShowInGroups(false);
    view.SetItemWidth(kCellWidth);
    view.SetItemHeight(kCellHeight);
    view.SetItemSpacing(3);
    view.SetLineSpacing(1);
    view.SetAllowSoftScroll(false);
    BaseEffectItemView itemView(nullptr);
    itemView.SetThumbnailWidth(kThumbWidth);
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, kWidth + 40, kHeight + 40);
    auto* container = new MubContainer(form.get());
    container->SetParent(form.get());
    container->SetBounds(0, 0, kWidth, kHeight);
    container->SetView(&view);
    container->SetItemView(&itemView);
    container->SetCollection(&collection);
    form->Show();

    // The previews are rendered while the pictures are being set, so this one span covers both
    // setters and is not part of the iterations.
    const auto start = Clock::now();
    collection.SetLargeImage(Picture(0x3060C0).get());
    collection.SetLargeImageB(Picture(0xC08020).get());
    const double render = std::chrono::duration<double>(Clock::now() - start).count();

    // The container gets its cache by painting, so messages are pumped and repaints forced until
    // it is there, for at most 50 rounds.
    for (int i = 0; i < 50 && !container->GetCache(); ++i) {
        Application->ProcessMessages();
        container->Repaint();
    }
    if (!container->GetCache()) {
        state.SkipWithError("the container never painted");
        return;
    }
    TspSkinScrollBar* bar = container->VerticalScrollBar();
    const int page = bar->PageSize();
    const int columns = view.ComputeItemsInLineCount();
    const int count = collection.GetCount();
    // The pitch is a cell plus the gap after it. With effective sizes equal to those set above it
    // is 104 + 3 = 107 across and 75 + 1 = 76 down.
    const int pitchX = view.EffectiveItemWidth() + view.EffectiveItemSpacing();
    const int pitchY = view.EffectiveItemHeight() + view.EffectiveLineSpacing();
    TBitmap frameBitmap(kWidth, kHeight);
    frameBitmap.SetPixelFormat(pf32bit);
    TBitmap target(kWidth, kHeight);
    TCanvas* canvas = target.Canvas();
    const TTextFormat centred = {tfCenter, tfVerticalCenter, tfSingleLine, tfNoPrefix};

    double ours = 0, reference = 0;
    int frames = 0;
    for (auto _ : state) {
        // The total runs over all iterations, so the time of this one is the difference from its
        // value here.
        const double before = ours;
        // Ours: the whole grid, top to bottom.
        bar->SetPosition(0);
        auto begin = Clock::now();
        // Steps by whole pages and stops when the next offset would pass the bar's maximum. With a
        // maximum of 1000 and a page of 300 the offsets are 0, 300, 600 and 900, hence four
        // frames.
        for (int offset = 0;; offset += page) {
            bar->SetPosition(offset);
            // A new descriptor for each frame, with its state saved and restored around the
            // drawing; its cost counts as ours.
            MubDrawDescriptor descriptor(&frameBitmap, TRect(0, 0, kWidth, kHeight), nullptr);
            descriptor.PushState();
            view.Draw(&descriptor);
            descriptor.PopState();
            ++frames;
            if (offset + page > bar->Max()) {
                break;
            }
        }
        ours += std::chrono::duration<double>(Clock::now() - begin).count();
        // The reference: the same cells of every frame with the drawing stand-in alone.
        begin = Clock::now();
        // The same offsets as above, or the two times would not cover the same frames.
        for (int offset = 0;; offset += page) {
            canvas->Brush()->SetStyle(bsSolid);
            canvas->Brush()->SetColor(static_cast<TColor>(0x7F7F7F));
            canvas->FillRect(TRect(0, 0, kWidth, kHeight));
            // Both end rows are included, so cells cut by the frame's edge are drawn too. At
            // offset 300 with a pitch of 76 and a height of 300 the rows run from 3 to 7, and row
            // 3 starts at 228 - 300 = -72.
            for (int row = offset / pitchY; row <= (offset + kHeight) / pitchY; ++row) {
                for (int column = 0; column < columns; ++column) {
                    const int index = row * columns + column;
                    // The last row may be only partly filled; rows wholly past the end stop here
                    // at their first column.
                    if (index >= count) {
                        break;
                    }
                    auto* item = static_cast<BaseEffectItem*>(collection.GetItem(index));
                    const int left = column * pitchX, top = row * pitchY - offset;
                    const int middle = left + kCellWidth / 2;
                    // For the first cell at offset 0 this is the rectangle from (4, 3) to (100,
                    // 57).
                    canvas->StretchDraw(TRect(middle - kThumbWidth / 2, top + 3, middle + kThumbWidth / 2,
                                              top + 3 + kThumbHeight),
                                        item->GetImage());
                    TRect caption(left + 7, top + kThumbHeight + 4, left + kCellWidth - 7,
                                  top + kCellHeight - 5);
                    // The text is measured and cut again for each cell and frame, so that work is
                    // part of the reference time.
                    UnicodeString text = REZOVUZI::ClipString(item->GetCaption(), canvas, caption.Width());
                    // A clear brush keeps the text from painting a box behind itself; the solid
                    // style is restored afterwards for the fills.
                    canvas->Brush()->SetStyle(bsClear);
                    canvas->TextRect(caption, text, centred);
                    canvas->Brush()->SetStyle(bsSolid);
                }
            }
            if (offset + page > bar->Max()) {
                break;
            }
        }
        reference += std::chrono::duration<double>(Clock::now() - begin).count();
        // Marks the reference's pixels as used, so that the compiler cannot drop the drawing.
        benchmark::DoNotOptimize(target.ScanLine(0));
        // Only our own share is reported as the iteration's time; the reference shows up in the
        // counters alone.
        state.SetIterationTime(ours - before);
    }
    // The frames and both totals were summed over all iterations and are divided here to give
    // values per pass through the grid.
    const double n = static_cast<double>(state.iterations());
    state.counters["render_ms"] = render * 1000;
    state.counters["frames"] = frames / n;
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["bitmap_ms"] = reference / n * 1000;
    state.counters["ratio"] = reference > 0 ? ours / reference : 0;
    // The item view, the view and the collection are locals that the container was only pointed
    // at, so it is detached from them before the scope destroys anything.
    container->SetItemView(nullptr);
    container->SetView(nullptr);
    container->SetCollection(nullptr);
}
BENCHMARK(BM_TransitionGrid)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
