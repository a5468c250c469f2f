// The list viewer under the real mouse on a private X display: an item's hint appears where the
// pointer rests, a wheel notch scrolls by the wheel lines, a rubber band dragged below the
// control scrolls the list and keeps selecting, and a big scroll button held down scrolls the
// horizontal row until it is released; in the image list view two selected pictures dragged
// before the fifth move there, under a half-transparent drag image. Pictures of the screen go to
// the artefact folder.

#include "widgets/controls/Jeximagelistview.h"
#include "widgets/controls/Jexlistviewer.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinMonitors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

bool Drive(const std::vector<std::string>& args, const std::function<bool()>& done)
{
    const pid_t pid = TestSupport::StartXdotool(args);
    if (pid <= 0) {
        return false;
    }
    const bool reached = TestSupport::PumpUntil(done, 30000);
    TestSupport::WaitChild(pid, 30);
    return reached;
}

std::vector<std::string> MoveTo(TControl& c, int x, int y)
{
    const TPoint p = c.ClientToScreen(TPoint(x, y));
    return {"mousemove", std::to_string(p.x), std::to_string(p.y)};
}

// The form's part of the screen, hint windows included (the display has no window manager).
void Capture(TForm& form, const std::string& name)
{
    form.Repaint();
    Application->ProcessMessages();
    const TPoint origin = form.ClientToScreen(TPoint(0, 0));
    const std::string geometry = std::to_string(form.ClientWidth()) + "x" +
                                 std::to_string(form.ClientHeight()) + "+" + std::to_string(origin.x) + "+" +
                                 std::to_string(origin.y);
    const std::string out = TestSupport::ArtifactFolder() + "/" + name + ".png";
    EXPECT_TRUE(
        TestSupport::RunTool({"import", "-window", "root", "-crop", geometry, "+repage", out}).Succeeded());
    std::printf("artefact: %s\n", out.c_str());
}

// Items as numbered tiles: grey at rest, yellow under the mouse, blue when selected.
void DrawTiles(TJEXListViewer& viewer)
{
    viewer.OnDrawItem = [](TObject*, TBitmap* bmp, TJEXListItem* item, const TRect& r, bool&) {
        TCanvas* canvas = bmp->Canvas();
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(item->Selected() ? TColor(0xC08040)
                                  : item->Hot      ? TColor(0x40E0E0)
                                                   : clSilver);
        canvas->FillRect(r);
        canvas->Brush()->SetStyle(bsClear);
        canvas->TextOut(r.left + 6, r.top + 6, UnicodeString(std::to_string(item->Index()).c_str()));
    };
}

int WheelLines()
{
    UINT lines = 3;
    if (!SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) {
        lines = 3;
    }
    return static_cast<int>(lines);
}

} // namespace

TEST(ChildProcess, ListViewerInput)
{
    if (!std::getenv("ORBELLE_LISTVIEWER_CHILD")) {
        GTEST_SKIP() << "runs only as the child of ListViewerXvfb.HintWheelBandAndBigButtons";
    }
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(20, 20, 620, 500);
    auto* viewer = new TJEXListViewer(form.get());
    viewer->SetParent(form.get());
    viewer->SetBounds(10, 10, 450, 300);
    viewer->SetCount(40);
    viewer->SetShowHint(true);
    viewer->Item(0)->ShowHint = true;
    viewer->Item(0)->Hint = u"The first item";
    DrawTiles(*viewer);
    auto* row = new TJEXListViewer(form.get());
    row->SetParent(form.get());
    row->SetBounds(10, 330, 450, 120);
    row->SetOrientation(Horizontal);
    row->SetCount(12);
    DrawTiles(*row);
    Application->SetHintPause(200);
    UnicodeString shownHint;
    Application->OnShowHint = [&](UnicodeString& hint, bool&, THintInfo&) { shownHint = hint; };
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 30000));
    ASSERT_TRUE(viewer->ScrollBar()->Visible());

    // The pointer rests on the first item: its hint shows.
    const TRect first = viewer->ItemRect(viewer->Item(0));
    ASSERT_TRUE(Drive(MoveTo(*viewer, first.left + 5, first.top + 5), [] { return true; }));
    ASSERT_TRUE(Drive(MoveTo(*viewer, first.left + 30, first.top + 30),
                      [&] { return shownHint == u"The first item"; }));
    EXPECT_EQ(viewer->HotItem(), viewer->Item(0));
    EXPECT_EQ(viewer->Hint(), u"The first item");
    Capture(*form, "listviewer-hint");

    // One notch down: one item step per wheel line.
    const int lines = WheelLines();
    ASSERT_TRUE(Drive({"click", "5"}, [&] { return viewer->ScrollBar()->Position() == lines * 100; }));

    // A band from the gap left of the first column dragged below the control scrolls on.
    viewer->ScrollBar()->SetPosition(0);
    ASSERT_TRUE(Drive(MoveTo(*viewer, 4, 40), [] { return true; }));
    ASSERT_TRUE(
        Drive({"mousedown", "1"}, [&] { return viewer->TimerPurpose() == TJEXListViewer::tpAutoScroll; }));
    ASSERT_TRUE(Drive(MoveTo(*viewer, 200, 200), [&] { return viewer->SelectedCount() > 0; }));
    const int inView = viewer->SelectedCount();
    ASSERT_TRUE(Drive(MoveTo(*viewer, 200, viewer->Height() + 30), [&] {
        return viewer->ScrollBar()->Position() >= 200 && viewer->SelectedCount() > inView;
    }));
    Capture(*form, "listviewer-band-scrolling");
    ASSERT_TRUE(Drive({"mouseup", "1"}, [&] { return viewer->TimerPurpose() == TJEXListViewer::tpNone; }));
    // The band reached back to the item its press began beside.
    EXPECT_TRUE(viewer->Item(0)->Selected());
    EXPECT_GT(viewer->SelectedCount(), inView);

    // The forward big button held down scrolls the row; released, it stops.
    TspSkinButton* forward = row->ForwardButton();
    ASSERT_NE(forward, nullptr);
    ASSERT_TRUE(row->ScrollBar()->Visible());
    ASSERT_TRUE(Drive(MoveTo(*forward, forward->Width() / 2, forward->Height() / 2), [] { return true; }));
    ASSERT_TRUE(Drive({"mousedown", "1"}, [&] { return row->ScrollBar()->Position() >= 100; }));
    EXPECT_EQ(row->TimerPurpose(), TJEXListViewer::tpBigButton);
    Capture(*form, "listviewer-big-button");
    ASSERT_TRUE(Drive({"mouseup", "1"}, [&] { return row->TimerPurpose() == TJEXListViewer::tpNone; }));
    EXPECT_FALSE(row->Timer()->Enabled());
    EXPECT_EQ(row->ScrollDirection(), 0);
}

TEST(ListViewerXvfb, HintWheelBandAndBigButtons)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("import");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.ListViewerInput", {"ORBELLE_LISTVIEWER_CHILD=1"},
                                          "800x600x24", 120, 170),
              0);
}

TEST(ChildProcess, ImageListViewMove)
{
    if (!std::getenv("ORBELLE_IMAGELISTVIEW_CHILD")) {
        GTEST_SKIP() << "runs only as the child of ListViewerXvfb.ImageListViewMovesPictures";
    }
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(20, 20, 520, 300);
    auto* view = new TJEXImageListView(form.get());
    view->SetParent(form.get());
    view->SetBounds(10, 10, 500, 260);
    view->CanMoveItem = true;
    const Gdiplus::Color colors[] = {{255, 200, 40, 40},  {255, 40, 160, 40},  {255, 40, 40, 200},
                                     {255, 200, 160, 40}, {255, 160, 40, 160}, {255, 40, 160, 160}};
    view->SetCount(6);
    for (int i = 0; i < 6; ++i) {
        auto* item = dynamic_cast<TJEXImageListItem*>(view->Item(i));
        ASSERT_NE(item, nullptr);
        auto* picture = new Gdiplus::Bitmap(160, 120, Gdiplus::PixelFormat32bppARGB);
        {
            Gdiplus::Graphics graphics(picture);
            Gdiplus::SolidBrush brush(colors[i]);
            graphics.FillRectangle(&brush, 0, 0, 160, 120);
        }
        item->SetSourceImage(picture);
        item->Caption = UnicodeString(std::u16string(1, static_cast<char16_t>(u'A' + i)).c_str());
    }
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 30000));
    auto order = [&] {
        std::string text;
        for (int i = 0; i < view->Count(); ++i) {
            text += dynamic_cast<TJEXImageListItem*>(view->Item(i))->Caption.ToUtf8();
        }
        return text;
    };
    auto centre = [&](int index) {
        const TRect r = view->ItemRect(view->Item(index));
        return TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    // A click on A, a Ctrl click on B.
    ASSERT_TRUE(Drive(MoveTo(*view, centre(0).x, centre(0).y), [] { return true; }));
    ASSERT_TRUE(Drive({"click", "1"}, [&] { return view->Item(0)->Selected(); }));
    ASSERT_TRUE(Drive(MoveTo(*view, centre(1).x, centre(1).y), [] { return true; }));
    ASSERT_TRUE(Drive({"keydown", "ctrl", "click", "1", "keyup", "ctrl"},
                      [&] { return view->SelectedCount() == 2; }));
    // Pressed on B away from the click (so no double click) and carried into the gap before E.
    const TRect e = view->ItemRect(view->Item(4));
    ASSERT_TRUE(Drive(MoveTo(*view, centre(1).x - 25, centre(1).y - 25), [] { return true; }));
    ASSERT_TRUE(Drive({"mousedown", "1"}, [] { return true; }));
    ASSERT_TRUE(
        Drive(MoveTo(*view, centre(1).x + 20, centre(1).y + 10), [&] { return view->MoveState() != 0; }));
    ASSERT_TRUE(Drive(MoveTo(*view, e.left + 3, centre(4).y),
                      [&] { return view->MoveState() == 1 && view->MoveTarget() == 3; }));
    // The mark stands in the gap before E.
    EXPECT_EQ(view->InsertMark(), TPoint(5, e.top));
    ASSERT_NE(view->DragImage(), nullptr);
    Gdiplus::Color pixel;
    view->DragImage()->GetPixel(20, 20, &pixel);
    EXPECT_NEAR(pixel.GetA(), 128, 2);
    Capture(*form, "imagelistview-moving");
    ASSERT_TRUE(Drive({"mouseup", "1"}, [&] { return view->MoveState() == 0; }));
    EXPECT_EQ(order(), "CDABEF");
    Capture(*form, "imagelistview-moved");
}

TEST(ListViewerXvfb, ImageListViewMovesPictures)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("import");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.ImageListViewMove", {"ORBELLE_IMAGELISTVIEW_CHILD=1"},
                                          "800x600x24", 120, 170),
              0);
}
