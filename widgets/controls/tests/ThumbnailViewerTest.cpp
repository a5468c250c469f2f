// The thumbnail viewer's grid and its simple selection.

#include "widgets/controls/Jexthumbnailviewer.h"

#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TJEXThumbnailViewerBase> MakeViewer(int width, int height, int count)
{
    auto viewer = std::make_unique<TJEXThumbnailViewerBase>(nullptr);
    viewer->SetBounds(0, 0, width, height);
    viewer->SetCount(count);
    return viewer;
}

std::string Selection(TJEXThumbnailViewerBase& viewer)
{
    std::string selected;
    for (int i = 0; i < viewer.Count(); ++i) {
        selected += viewer.GetItem(i)->Selected() ? '1' : '0';
    }
    return selected;
}

TEST(ThumbnailViewerTest, TenItemsIn200PixelsMakeFourColumnsAndThreeRows)
{
    auto viewer = MakeViewer(200, 400, 10);
    EXPECT_FALSE(viewer->ScrollBar()->Visible());
    EXPECT_EQ(viewer->ItemRectByIndex(0), TRect(10, 10, 50, 50));
    EXPECT_EQ(viewer->ItemRectByIndex(3), TRect(160, 10, 200, 50));
    EXPECT_EQ(viewer->ItemRectByIndex(4), TRect(10, 60, 50, 100));
    EXPECT_EQ(viewer->ItemRectByIndex(8), TRect(10, 110, 50, 150));
    EXPECT_EQ(viewer->ItemRectByIndex(10), TRect(0, 0, 0, 0));
    // Walking gives the same rectangles.
    TRect r = viewer->ItemRectByIndex(0);
    for (int i = 1; i < 10; ++i) {
        r = viewer->NextItemRect(r);
        EXPECT_EQ(r, viewer->ItemRectByIndex(i)) << i;
    }
    EXPECT_EQ(viewer->ItemAt(165, 115), nullptr);
    EXPECT_EQ(viewer->ItemAt(15, 115), viewer->GetItem(8));
    EXPECT_EQ(viewer->ItemAt(170, 20), viewer->GetItem(3)); // the last column is hit where it is drawn

    int drawn = 0;
    viewer->OnDrawItem = [&](TObject*, TCanvas*, TJEXThumbnailItem*, bool&) { ++drawn; };
    (void)viewer->ControlImage();
    EXPECT_EQ(drawn, 10); // every item, every paint
}

TEST(ThumbnailViewerTest, AShortViewerScrolls)
{
    auto viewer = MakeViewer(200, 100, 10);
    ASSERT_TRUE(viewer->ScrollBar()->Visible());
    // With the bar the items get 200 - bar width pixels: 3 columns, 4 rows, content 200 - 10
    // high in a 100-pixel viewer.
    EXPECT_LT(viewer->ScrollBar()->Left(), 200);
    EXPECT_EQ(viewer->ScrollBar()->Max(), 90);
    viewer->ScrollBar()->SetPosition(20);
    EXPECT_EQ(viewer->ItemRectByIndex(0).top, -10);
}

TEST(ThumbnailViewerTest, PressesDragsAndShiftChooseTheSelection)
{
    auto viewer = MakeViewer(200, 400, 10);
    // Shift at the first press: the range starts at the first item.
    viewer->MouseDown(mbLeft, TShiftState() << ssShift, 70, 20);
    viewer->MouseUp(mbLeft, TShiftState(), 70, 20);
    EXPECT_EQ(Selection(*viewer), "1100000000");
    viewer->MouseDown(mbLeft, TShiftState(), 120, 20);
    viewer->MouseUp(mbLeft, TShiftState(), 120, 20);
    EXPECT_EQ(Selection(*viewer), "0010000000");
    EXPECT_EQ(viewer->ItemIndex(), 2);
    // Dragging paints every item touched.
    viewer->MouseDown(mbLeft, TShiftState(), 20, 20);
    viewer->MouseMove(TShiftState(), 20, 70);
    viewer->MouseMove(TShiftState(), 70, 70);
    viewer->MouseUp(mbLeft, TShiftState(), 70, 70);
    EXPECT_EQ(Selection(*viewer), "1000110000");
    viewer->SelectItemAtPoint(170, 120);
    EXPECT_EQ(Selection(*viewer), "0000000000");
    viewer->SelectItemAtPoint(70, 120);
    EXPECT_EQ(Selection(*viewer), "0000000001");
}

} // namespace
