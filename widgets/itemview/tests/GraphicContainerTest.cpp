// Graphic containers shared by several holders, and the GDI+ picture class.

#include "widgets/itemview/Mubgraphiccontainer.h"

#include "platform/gdiplus/GdiPlusGraphics.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

namespace {

// A bitmap container that reports its destruction.
class CountedContainer : public MubBitmapContainer
{
public:
    // The counter belongs to the test and must outlive the container, so it can still be read
    // after the container has freed itself.
    explicit CountedContainer(int& destroyed) : destroyed_(destroyed) {}
    ~CountedContainer() override { ++destroyed_; }

private:
    int& destroyed_;
};

TEST(MubGraphicContainerTest, SharedContainerLivesUntilTheLastHolderReleasesIt)
{
    int destroyed = 0;
    auto* container = new CountedContainer(destroyed);
    // A new container already counts its creator as a holder, so the creator owes one Release()
    // besides those matching the AddRef() calls.
    EXPECT_EQ(container->RefCount(), 1);
    EXPECT_EQ(container->AddRef(), 2);  // first item
    EXPECT_EQ(container->AddRef(), 3);  // second item
    EXPECT_EQ(container->Release(), 2); // the creator hands it over
    EXPECT_EQ(destroyed, 0);
    // The creator's hold is gone, but two remain, so the container can still be used. The width
    // set here is read back through GetGraphic() below.
    container->GetBitmap()->SetSize(4, 4);
    EXPECT_EQ(container->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(container->GetGraphic()->Width(), 4);
    // The last release destroys the container, so the pointer must not be touched after this line.
    EXPECT_EQ(container->Release(), 0);
    EXPECT_EQ(destroyed, 1);

    auto* once = new CountedContainer(destroyed);
    EXPECT_EQ(once->Release(), 0);
    EXPECT_EQ(destroyed, 2);
}

TEST(MubGraphicContainerTest, EveryKindStartsWithAnEmptyPicture)
{
    MubGraphicContainer* kinds[] = {new MubBitmapContainer, new MubPngContainer,
                                    new MubGdiplusGraphicContainer};
    for (MubGraphicContainer* c : kinds) {
        ASSERT_NE(c->GetGraphic(), nullptr);
        EXPECT_TRUE(c->GetGraphic()->Empty());
        // Each container has its creator as sole holder, so this call also frees it.
        EXPECT_EQ(c->Release(), 0);
    }
}

// A 100 x 80 GDI+ bitmap: left half red, right half blue.
Gdiplus::Bitmap* HalfAndHalf()
{
    // The caller receives the bitmap. The graphics object and the brushes are locals that end on
    // return, so nothing is still drawing on it by then.
    auto* bitmap = new Gdiplus::Bitmap(100, 80, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(bitmap);
    Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
    Gdiplus::SolidBrush blue(Gdiplus::Color(255, 0, 0, 255));
    g.FillRectangle(&red, 0, 0, 50, 80);
    g.FillRectangle(&blue, 50, 0, 50, 80);
    return bitmap;
}

TEST(TGdiplusGraphicTest, SetWidthSqueezesTheWholeImage)
{
    TGdiplusGraphic graphic;
    graphic.SetGdiplusBitmap(HalfAndHalf());
    graphic.SetWidth(50);
    EXPECT_EQ(graphic.Width(), 50);
    EXPECT_EQ(graphic.Height(), 80);
    Gdiplus::Color left, right;
    // Squeezing 100 pixels into 50 moves the seam from x = 50 to x = 25, so 10 is red and 40 is
    // blue. Had the image been cropped instead, x = 40 would still be red.
    graphic.GdiplusBitmap()->GetPixel(10, 40, &left);
    graphic.GdiplusBitmap()->GetPixel(40, 40, &right);
    EXPECT_EQ(left.GetR(), 255);
    EXPECT_EQ(left.GetB(), 0);
    EXPECT_EQ(right.GetR(), 0);
    EXPECT_EQ(right.GetB(), 255);
    // Negative sizes are ignored.
    graphic.SetHeight(-1);
    EXPECT_EQ(graphic.Height(), 80);
    graphic.SetHeight(40);
    EXPECT_EQ(graphic.Width(), 50);
    EXPECT_EQ(graphic.Height(), 40);
}

TEST(TGdiplusGraphicTest, DrawsScaledAndNothingWithoutABitmap)
{
    TBitmap target(60, 20);
    target.SetPixelFormat(pf24bit);
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(TRect(0, 0, 60, 20));
    TGdiplusGraphic graphic;
    EXPECT_TRUE(graphic.Empty());
    EXPECT_EQ(graphic.Width(), 0);
    EXPECT_EQ(graphic.Height(), 0);
    // Without a bitmap there is nothing to resize, so the width stays 0.
    graphic.SetWidth(10);
    EXPECT_EQ(graphic.Width(), 0);
    target.Canvas()->StretchDraw(TRect(0, 0, 60, 20), &graphic);
    // The mask drops the top byte, which is not part of the colour.
    EXPECT_EQ(target.Canvas()->Pixels(5, 5) & 0xFFFFFF, clWhite);

    graphic.SetGdiplusBitmap(HalfAndHalf());
    Gdiplus::Bitmap* held = graphic.GdiplusBitmap();
    // Setting the bitmap already held must not free it, or the drawing below would use a dead
    // pointer.
    graphic.SetGdiplusBitmap(held);
    EXPECT_EQ(graphic.GdiplusBitmap(), held);
    EXPECT_FALSE(graphic.Empty());
    // The image fills 40 of the 60 pixels, with its seam at x = 20. So x = 5 is red, x = 35 is
    // blue, and x = 50 keeps the white background.
    target.Canvas()->StretchDraw(TRect(0, 0, 40, 20), &graphic);
    EXPECT_EQ(target.Canvas()->Pixels(5, 10) & 0xFFFFFF, clRed);
    EXPECT_EQ(target.Canvas()->Pixels(35, 10) & 0xFFFFFF, clBlue);
    EXPECT_EQ(target.Canvas()->Pixels(50, 10) & 0xFFFFFF, clWhite);
}

} // namespace
