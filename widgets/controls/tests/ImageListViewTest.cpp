// The image list view: thumbnails fitted into the image area (with MinImageSize), pictures
// smaller than the area kept at their size, and half-transparent drag images of the selection.

#include "widgets/controls/Jeximagelistview.h"

#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

namespace {

Gdiplus::Bitmap* Solid(int w, int h, Gdiplus::Color color)
{
    auto* bitmap = new Gdiplus::Bitmap(w, h, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(bitmap);
    Gdiplus::SolidBrush brush(color);
    graphics.FillRectangle(&brush, 0, 0, w, h);
    return bitmap;
}

std::unique_ptr<TJEXImageListView> MakeView(int count)
{
    auto view = std::make_unique<TJEXImageListView>(nullptr);
    view->SetBounds(0, 0, 450, 400);
    view->SetShowCaption(false);
    view->SetCount(count);
    return view;
}

TJEXImageListItem* ImageItem(TJEXImageListView& view, int index)
{
    return dynamic_cast<TJEXImageListItem*>(view.Item(index));
}

TEST(ImageListViewTest, ThumbnailsFitTheImageAreaAndHonourMinImageSize)
{
    struct Case
    {
        int sourceW, sourceH, minSize;
        TSize thumbnail;
        TRect drawn;
    };
    const Case cases[] = {
        {1000, 500, 0, TSize(90, 45), TRect(10, 32, 100, 77)},  // centred vertically
        {1000, 500, 60, TSize(90, 60), TRect(10, 25, 100, 85)}, // raised to MinImageSize
        {40, 30, 0, TSize(40, 30), TRect(35, 40, 75, 70)},      // smaller: its own size, centred
        {500, 1000, 0, TSize(45, 90), TRect(32, 10, 77, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sourceW << "x" << c.sourceH << " min " << c.minSize);
        auto view = MakeView(1);
        EXPECT_EQ(view->ImageArea(), TRect(0, 0, 90, 90));
        view->MinImageSize = c.minSize;
        TJEXImageListItem* item = ImageItem(*view, 0);
        ASSERT_NE(item, nullptr);
        item->SetSourceImage(Solid(c.sourceW, c.sourceH, Gdiplus::Color(255, 200, 0, 0)));
        (void)view->ControlImage();
        Gdiplus::Bitmap* thumbnail = item->Storage.GetImage();
        ASSERT_NE(thumbnail, nullptr);
        EXPECT_EQ(TSize(static_cast<int>(thumbnail->GetWidth()), static_cast<int>(thumbnail->GetHeight())),
                  c.thumbnail);
        EXPECT_FALSE(item->ThumbnailStale);
        const TRect area = view->ItemRect(item);
        EXPECT_EQ(view->ThumbnailRect(TRect(area.left, area.top, area.left + 90, area.top + 90),
                                      static_cast<int>(thumbnail->GetWidth()),
                                      static_cast<int>(thumbnail->GetHeight())),
                  c.drawn);
    }
}

TEST(ImageListViewTest, ACaptionTakesTheBottomOfTheItem)
{
    auto view = MakeView(1);
    view->SetShowCaption(true);
    EXPECT_LT(view->ImageArea().bottom, 90);
    EXPECT_EQ(view->TextArea().top, view->ImageArea().bottom);
    EXPECT_EQ(view->TextArea().bottom, 90);
}

// Three selected items in vertical orientation: two on top, one centred below, each at half
// its alpha; the corners beside the third item stay clear.
TEST(ImageListViewTest, DragImagesAreHalfTransparent)
{
    auto view = MakeView(4);
    for (int i = 0; i < 4; ++i) {
        ImageItem(*view, i)->SetSourceImage(Solid(90, 90, Gdiplus::Color(255, 0, 0, 220)));
    }
    for (int i : {0, 2, 3}) {
        view->Item(i)->SetSelected(true);
    }
    view->CreateDragImage();
    Gdiplus::Bitmap* drag = view->DragImage();
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(drag->GetWidth(), 190u);
    EXPECT_EQ(drag->GetHeight(), 190u);
    Gdiplus::Color pixel;
    for (const auto& [x, y] : {std::pair{45, 45}, {145, 45}, {95, 145}}) {
        drag->GetPixel(x, y, &pixel);
        EXPECT_NEAR(pixel.GetA(), 128, 2) << x << "," << y;
    }
    drag->GetPixel(5, 185, &pixel);
    EXPECT_EQ(pixel.GetA(), 0);

    view->ClearSelection(false);
    view->CreateDragImage();
    EXPECT_EQ(view->DragImage(), nullptr);
}

} // namespace
