// The image list view: thumbnails fitted into the image area (with MinImageSize), pictures
// smaller than the area kept at their size, and half-transparent drag images of the selection.

#include "widgets/controls/Jeximagelistview.h"

#include "foundation/SkinDataClasses.h"
#include "foundation/TJEXThumbnailBrowserData.h"
#include "platform/skin/TspSkinData.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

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

// A skin whose picture holds five 30 by 30 blocks: red, green, blue, yellow and magenta. The
// view's entry takes its normal, hot and selected item pictures from the first three, a second
// entry that one item names takes all three from the fourth; the caption layout's text picture
// is the fifth.
class ImageListViewSkinTest : public ::testing::Test
{
protected:
    static constexpr TColor kRed = 0x0000C8, kGreen = 0x00A000, kBlue = 0xDC0000, kYellow = 0x00E0E0,
                            kMagenta = 0xC000C0;

    void SetUp() override
    {
        BindSkinDataClasses();
        TBitmap picture(150, 30);
        const TColor colors[] = {kRed, kGreen, kBlue, kYellow, kMagenta};
        for (int i = 0; i < 5; ++i) {
            picture.Canvas()->Brush()->SetColor(colors[i]);
            picture.Canvas()->FillRect(TRect(i * 30, 0, i * 30 + 30, 30));
        }
        const std::string file = (scratch_.Path() / "p.bmp").string();
        picture.SaveToFile(UnicodeString(file.c_str()));
        std::ifstream in(file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string entry = "pictureindex=0\nskinrect=0,0,30,30\nltpoint=5,5\nrtpoint=25,5\n"
                                  "lbpoint=5,25\nrbpoint=25,25\nclrect=5,5,25,25\n";
        const std::string ini =
            "[PICTURES]\ncount=1\n0=p.bmp\n[SKINCONTROLS]\ncount=2\n0=JEXThumbnailItems:thumbnailbrowser\n"
            "1=OwnItem:thumbnailbrowser\n[JEXThumbnailItems]\n" +
            entry +
            "PWIItemRect=0,0,30,30\nPWILTIPoint=5,5\nPWIRBIPoint=25,25\n"
            "PWIActiveItemRect=30,0,60,30\nPWILTSAPoint=5,5\nPWIRBSAPoint=25,25\n"
            "PWISelectItemRect=60,0,90,30\nPWILTSIPoint=5,5\nPWIRBSIPoint=25,25\nPWIClientRect=4,4,26,26\n"
            "PTItemRect=0,0,30,30\nPTLTIPoint=3,3\nPTRBIPoint=27,27\n"
            "PTActiveItemRect=30,0,60,30\nPTLTSAPoint=3,3\nPTRBSAPoint=27,27\n"
            "PTSelectItemRect=60,0,90,30\nPTLTSIPoint=3,3\nPTRBSIPoint=27,27\n"
            "PTTextRect=120,0,150,20\nPTLTTPoint=2,4\nPTRBTPoint=28,16\n"
            "PTActiveTextRect=120,0,150,20\nPTLTATPoint=2,4\nPTRBATPoint=28,16\n"
            "PTSelectTextRect=120,0,150,20\nPTLTSTPoint=2,4\nPTRBSTPoint=28,16\n"
            "ToInsertItemRect=90,0,96,30\nTIILTPoint=1,5\nTIIRBPoint=5,25\n"
            "LeftButtonSkinDataName=leftbig\nRightButtonSkinDataName=rightbig\n"
            "[OwnItem]\n" +
            entry +
            "PWIItemRect=90,0,120,30\nPWILTIPoint=5,5\nPWIRBIPoint=25,25\n"
            "PWIActiveItemRect=90,0,120,30\nPWILTSAPoint=5,5\nPWIRBSAPoint=25,25\n"
            "PWISelectItemRect=90,0,120,30\nPWILTSIPoint=5,5\nPWIRBSIPoint=25,25\nPWIClientRect=10,10,20,"
            "20\n";
        skin_.LoadFromFiles(ini, {{"p.bmp", bytes.str()}});
        ASSERT_NE(dynamic_cast<TJEXThumbnailBrowserData*>(skin_.GetControlByName(u"JEXThumbnailItems")),
                  nullptr);
    }

    static TColor At(const QImage& image, int x, int y)
    {
        const auto c = image.pixelColor(x, y);
        return static_cast<TColor>(c.red() | c.green() << 8 | c.blue() << 16);
    }

    TestSupport::ScratchFolder scratch_{"imagelistview-skin"};
    TspSkinData skin_{nullptr};
};

TEST_F(ImageListViewSkinTest, ItemsTakeTheirStateCellFromTheViewsOrTheirOwnEntry)
{
    auto view = MakeView(4);
    view->Item(3)->SkinName = u"OwnItem";
    view->SetSkinData(&skin_);
    ASSERT_TRUE(view->Skinned());
    ASSERT_NE(view->ItemStrip(), nullptr);
    EXPECT_EQ(view->ItemStrip()->Width(), 3 * 90);
    // The image area is the entry's client rectangle grown to the item size.
    EXPECT_EQ(view->ImageArea(), TRect(4, 4, 86, 86));
    TJEXImageListItem* own = ImageItem(*view, 3);
    ASSERT_NE(own->OwnStrip(), nullptr);
    EXPECT_EQ(own->OwnImageArea(), TRect(10, 10, 80, 80));
    EXPECT_EQ(ImageItem(*view, 0)->OwnStrip(), nullptr);

    view->Item(1)->Hot = true;
    view->Item(2)->SetSelected(true);
    const QImage image = view->ControlImage();
    const TRect client = view->GetClientRect();
    const TColor expected[] = {kRed, kGreen, kBlue, kYellow};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TRect r = view->ItemRect(view->Item(i));
        EXPECT_EQ(At(image, client.left + r.left + 45, client.top + r.top + 45), expected[i]);
    }
    // Thumbnails fit the item's own image area.
    own->SetSourceImage(Solid(1000, 500, Gdiplus::Color(255, 0, 0, 0)));
    own->ThumbnailStale = true;
    (void)view->ControlImage();
    ASSERT_NE(own->Storage.GetImage(), nullptr);
    EXPECT_EQ(own->Storage.GetImage()->GetWidth(), 70u);
    EXPECT_EQ(own->Storage.GetImage()->GetHeight(), 35u);
}

TEST_F(ImageListViewSkinTest, ACaptionSplitsTheCellIntoPictureAndTextParts)
{
    auto view = MakeView(1);
    view->SetShowCaption(true);
    view->SetSkinData(&skin_);
    ASSERT_NE(view->ItemStrip(), nullptr);
    // The text picture is 20 high with a client of 12: margin 8; its bottom margin is 4, its
    // right one 2 and its client starts 2 in; the item picture's margins are 3.
    const int t = view->Canvas()->TextHeight(u"Qtryq");
    ASSERT_GT(t, 0);
    EXPECT_EQ(view->TextArea(), TRect(2, 90 - 4 - t, 88, 86));
    EXPECT_EQ(view->ImageArea(), TRect(3, 3, 87, 90 - 4 - t - 3 - 4));
    // Cell 0: the item picture (red) above, the text picture (magenta) below.
    TBitmap* strip = view->ItemStrip();
    EXPECT_EQ(strip->Canvas()->Pixels(45, 10), kRed);
    EXPECT_EQ(strip->Canvas()->Pixels(45, 88), kMagenta);
    EXPECT_EQ(strip->Canvas()->Pixels(90 + 45, 10), kGreen);
    EXPECT_EQ(strip->Canvas()->Pixels(180 + 45, 10), kBlue);
}

// With a skin entry the items lie inside the entry's border: a rubber band selects what it
// crosses on the screen, not what it would cross without the border.
TEST_F(ImageListViewSkinTest, ARubberBandMeetsTheItemsWhereTheyAreDrawn)
{
    auto view = MakeView(4);
    view->SetSkinData(&skin_);
    const TRect client = view->GetClientRect();
    ASSERT_EQ(client.left, 5);
    const TRect first = view->ItemRect(view->Item(0)); // in the client area
    ASSERT_EQ(first.left, 10);
    view->MouseDown(mbLeft, TShiftState(), 2, 2);
    // Short of the first item's drawn corner (15, 15) by three pixels.
    view->MouseMove(TShiftState() << ssLeft, client.left + first.left - 3, client.top + first.top - 3);
    EXPECT_EQ(view->SelectedCount(), 0);
    view->MouseMove(TShiftState() << ssLeft, client.left + first.left + 3, client.top + first.top + 3);
    EXPECT_TRUE(view->Item(0)->Selected());
    EXPECT_EQ(view->SelectedCount(), 1);
    view->MouseUp(mbLeft, TShiftState(), client.left + first.left + 3, client.top + first.top + 3);
}

TEST_F(ImageListViewSkinTest, TheBigButtonsTakeTheEntrysNames)
{
    auto view = MakeView(10);
    view->SetOrientation(Horizontal);
    ASSERT_NE(view->BackwardButton(), nullptr);
    EXPECT_EQ(view->BackwardButton()->SkinDataName(), u"button");
    view->SetSkinData(&skin_);
    EXPECT_EQ(view->BackwardButton()->SkinDataName(), u"leftbig");
    EXPECT_EQ(view->ForwardButton()->SkinDataName(), u"rightbig");
    // The skinned background starts beside the backward button: its corner lies there.
    const QImage image = view->ControlImage();
    EXPECT_EQ(At(image, view->ButtonWidth() + 1, 1), kRed);
    EXPECT_NE(At(image, 1, 1), kRed);
    view->SetSkinData(nullptr);
    EXPECT_EQ(view->ForwardButton()->SkinDataName(), u"button");
}

} // namespace
