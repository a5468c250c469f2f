// The file list with 10,000 skinned rows scrolled through page by page with its skinned scroll
// bar, each page painted, against drawing the same rows' panels and texts with the canvas alone
// on a bitmap of the list's size, in the same run. Counters: rows (rows painted per sweep),
// canvas_ms (the reference's time) and ratio (ours / the canvas's; aim: at most 2).

#include "cutlane/TFileCollectionFrame.h"
#include "cutlane/TImportVideoForm.h"
#include "foundation/ImageHelpers.h"
#include "foundation/TSkinData.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 10000;

struct Rows
{
    UnicodeString caption;
    std::vector<UnicodeString> lines;
};

// The texts and panel of one row drawn as the list draws them, with the canvas alone.
void DrawRow(TCanvas* c, TFont* font, const TRect& bounds, const Rows& row, TColor background, TColor frame)
{
    const TRect panel(bounds.left + 2, bounds.top, bounds.right - 2, bounds.bottom - 3);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(background);
    c->FillRect(panel);
    c->Brush()->SetColor(frame);
    c->FrameRect(panel);
    TRect text(panel.left + 4, panel.top + 4, panel.right - 4, panel.bottom - 4);
    c->Brush()->SetStyle(bsClear);
    c->Font()->Assign(font);
    c->Font()->SetStyle(TFontStyles() << fsBold);
    c->TextRect(text, text.left, text.top, MinimizeName(row.caption, c, text.Width()));
    text.top += c->TextHeight(row.caption);
    c->Font()->SetStyle(TFontStyles());
    for (const UnicodeString& line : row.lines) {
        c->TextRect(text, text.left, text.top, line);
        text.top += c->TextHeight(line);
    }
}

void BM_FileList10000RowsPaintedAndScrolled(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    (void)Application;
    TSkinData skin(nullptr);
    SkinData = &skin;
    {
        TForm form(nullptr);
        form.SetBounds(0, 0, 320, 560);
        auto* files = new TFileCollectionFrame(&form);
        files->SetParent(&form);
        files->SetAlign(alClient);
        std::vector<Rows> texts(kRows);
        TListView* list = files->lvFiles;
        list->Items()->BeginUpdate();
        for (int i = 0; i < kRows; ++i) {
            Rows& row = texts[i];
            row.caption = u"/home/user/Videos/projects/summer holidays/day " + IntToStr(i / 100) + u"/clip " +
                          IntToStr(i) + u".mkv";
            row.lines = {u"MPEG-4 Video, 1920x1080, 25 fps", u"AAC, 48000 Hz, 2 channels"};
            auto* info = new VideoFileInfo;
            info->Name = row.caption;
            for (const UnicodeString& line : row.lines) {
                info->Lines->Add(line);
            }
            TListItem* item = list->Items()->Add();
            item->SetCaption(row.caption);
            item->SetData(info);
        }
        list->Items()->EndUpdate();
        form.Show();
        Application->ProcessMessages();

        // Counts the rows each paint draws, around the frame's own drawing.
        int painted = 0;
        auto draw = list->OnCustomDrawItem;
        list->OnCustomDrawItem = [&](TCustomListView* s, TListItem* i, TCustomDrawState st, bool& d) {
            ++painted;
            draw(s, i, st, d);
        };
        const int page = std::max(1, list->VisibleRowCount());
        const TColor background =
            REZOVUZI::ColorChannelsChange(skin.GlobalSkinData->SkinColors().cWindow, -10);
        const TColor frame = REZOVUZI::ColorChannelsChange(skin.GlobalSkinData->SkinColors().cBtnShadow, 20);
        TBitmap picture(list->ClientWidth(), list->ClientHeight());
        const int rowHeight = list->RowHeight();
        for (auto _ : state) {
            painted = 0;
            const auto t0 = Clock::now();
            for (int top = 0; top < kRows; top += page) {
                // As a click on the scroll bar does: the rows move, and the next turn of the event
                // loop paints them.
                files->sbFiles->SetPosition(top);
                Application->ProcessMessages();
            }
            const auto t1 = Clock::now();
            const int rows = painted;
            // The same rows, page by page, on a bitmap of the list's size.
            const auto t2 = Clock::now();
            for (int top = 0; top < kRows; top += page) {
                TCanvas* c = picture.Canvas();
                c->Brush()->SetStyle(bsSolid);
                c->Brush()->SetColor(list->Color());
                c->FillRect(TRect(0, 0, picture.Width(), picture.Height()));
                for (int i = top; i < std::min(kRows, top + page + 1); ++i) {
                    const int y = (i - top) * rowHeight;
                    DrawRow(c, list->Font(), TRect(0, y, list->ClientWidth(), y + rowHeight), texts[i],
                            background, frame);
                }
            }
            const auto t3 = Clock::now();
            const double mine = std::chrono::duration<double>(t1 - t0).count();
            const double canvas = std::chrono::duration<double>(t3 - t2).count();
            if (rows < kRows) {
                state.SkipWithError("the list did not paint every row");
                break;
            }
            state.SetIterationTime(mine);
            state.counters["rows"] = rows;
            state.counters["canvas_ms"] = canvas * 1000;
            state.counters["ratio"] = canvas > 0 ? mine / canvas : 0;
        }
        list->OnCustomDrawItem = draw;
    }
    SkinData = nullptr;
}

} // namespace

// The folder's benchmarks share one executable; its main is MediaAnalysisBench.cpp's.
BENCHMARK(BM_FileList10000RowsPaintedAndScrolled)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
