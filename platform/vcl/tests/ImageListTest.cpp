// Image lists: change links, pictures with alpha, icons and disabled drawing.

#include "platform/vcl/ImgList.h"

#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/PngImage.h"

#include "platform/testing/VclPrinters.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The bitmap belongs to the caller: the tests hand lists the raw pointer from get() and keep the
// unique_ptr alive for as long as they go on adding from it.
std::unique_ptr<TBitmap> Solid(int width, int height, TColor color)
{
    auto b = std::make_unique<TBitmap>();
    b->SetPixelFormat(pf24bit);
    b->SetSize(width, height);
    b->Canvas()->Brush()->SetColor(color);
    b->Canvas()->FillRect(TRect(0, 0, width, height));
    return b;
}

// A 16 x 16 PNG whose left half is opaque blue and right half half-transparent red.
std::unique_ptr<TPngImage> HalfTransparentPng()
{
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            image.setPixel(x, y, x < 8 ? qRgba(0, 0, 255, 255) : qRgba(255, 0, 0, 128));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    TMemoryStream stream;
    stream.Write(bytes.constData(), static_cast<int>(bytes.size()));
    // Writing leaves the position at the end of the data; without this rewind the load would start
    // there and find no PNG.
    stream.SetPosition(0);
    auto png = std::make_unique<TPngImage>();
    png->LoadFromStream(&stream);
    return png;
}

} // namespace

TEST(ImageListTest, ChangeLinksHearEveryChange)
{
    struct Case
    {
        const char* name;
        std::function<void(TImageList&)> act;
        // How many notices act alone must cause, expected equally of both links and of the list's
        // own OnChange.
        int notices;
    };
    // Twice the width of a 16 x 16 list picture, so one Add stores two pictures yet is expected to
    // tell the links once.
    auto red = Solid(32, 16, clRed);
    const Case cases[] = {
        {"Add of a strip of two", [&](TImageList& l) { l.Add(red.get(), nullptr); }, 1},
        {"AddMasked", [&](TImageList& l) { l.AddMasked(red.get(), clFuchsia); }, 1},
        {"Replace", [&](TImageList& l) { l.Replace(0, red.get(), nullptr); }, 1},
        {"Delete", [](TImageList& l) { l.Delete(0); }, 1},
        {"Clear", [](TImageList& l) { l.Clear(); }, 1},
        {"a new size clears", [](TImageList& l) { l.SetSize(24, 24); }, 1},
        {"the same size is no change", [](TImageList& l) { l.SetSize(16, 16); }, 0},
        {"a bad index changes nothing", [](TImageList& l) { EXPECT_THROW(l.Delete(9), EInvalidOperation); },
         0},
        {"changes inside an update are told once",
         [&](TImageList& l) {
             // The list starts with two pictures; the strip makes four and Delete leaves three.
             // The inner EndUpdate only lowers the nesting, and the single notice comes with the
             // outer one.
             l.BeginUpdate();
             l.BeginUpdate();
             l.Add(red.get(), nullptr);
             l.Delete(0);
             l.EndUpdate();
             EXPECT_EQ(l.Count(), 3);
             l.EndUpdate();
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TImageList list(nullptr);
        // Filled before any handler is attached, so this Add is not counted, and Replace and
        // Delete at index 0 have a picture to work on.
        list.Add(red.get(), nullptr);
        TChangeLink first, second;
        int heardFirst = 0, heardSecond = 0, heardList = 0;
        first.OnChange = [&](TObject* Sender) {
            EXPECT_EQ(Sender, &list);
            ++heardFirst;
        };
        second.OnChange = [&](TObject*) { ++heardSecond; };
        list.OnChange = [&](TObject*) { ++heardList; };
        list.RegisterChanges(&first);
        // Registering the same link again must not double its notices: heardFirst is still
        // compared with the plain count.
        list.RegisterChanges(&first);
        list.RegisterChanges(&second);
        EXPECT_EQ(first.Sender(), &list);
        c.act(list);
        EXPECT_EQ(heardFirst, c.notices);
        EXPECT_EQ(heardSecond, c.notices);
        EXPECT_EQ(heardList, c.notices);
        list.UnRegisterChanges(&second);
        EXPECT_EQ(second.Sender(), nullptr);
        // Only the link still registered hears this. In the Clear case the list is already empty
        // here, and a notice is expected all the same.
        list.Clear();
        EXPECT_EQ(heardFirst, c.notices + 1);
        EXPECT_EQ(heardSecond, c.notices);
    }
}

TEST(ImageListTest, LinksAndListsMayGoInEitherOrder)
{
    auto list = std::make_unique<TImageList>(nullptr);
    auto link = std::make_unique<TChangeLink>();
    TChangeLink stays;
    int heard = 0;
    stays.OnChange = [&](TObject*) { ++heard; };
    list->RegisterChanges(link.get());
    list->RegisterChanges(&stays);
    // A handler that unregisters the other link while the list tells its links.
    link->OnChange = [&](TObject*) { list->UnRegisterChanges(&stays); };
    // This relies on links being told in the order they registered: link comes first and removes
    // stays before its turn, so stays hears nothing.
    list->Clear();
    EXPECT_EQ(heard, 0);
    link.reset();
    // The handler above took stays off the list, so it has to register again. A count of one then
    // also shows that the destroyed link's handler no longer runs, since it would have removed
    // stays first.
    list->RegisterChanges(&stays);
    list->Clear();
    EXPECT_EQ(heard, 1);
    // Now the list goes before its link, which must be left with no sender rather than a pointer
    // to a freed list.
    list.reset();
    EXPECT_EQ(stays.Sender(), nullptr);
}

TEST(ImageListTest, PngPicturesKeepTheirAlphaInBitmapsAndIcons)
{
    auto png = HalfTransparentPng();
    ASSERT_TRUE(png->HasAlpha());
    TImageList list(nullptr);
    EXPECT_EQ(list.Add(png->Bitmap(), nullptr), 0);
    TBitmap copy;
    ASSERT_TRUE(list.GetBitmap(0, &copy));
    // An index past the end is answered with false, not an exception, and copy must keep the
    // picture fetched before, because the pixels are read from it next.
    EXPECT_FALSE(list.GetBitmap(3, &copy));
    QImage pixels = ToQImage(&copy);
    EXPECT_EQ(qAlpha(pixels.pixel(2, 2)), 255);
    EXPECT_NEAR(qAlpha(pixels.pixel(12, 2)), 128, 1);
    // Red stays near 255 at half alpha, so the colour comes back unmultiplied; multiplied by its
    // alpha it would be about 128.
    EXPECT_NEAR(qRed(pixels.pixel(12, 2)), 255, 2);

    TIcon icon;
    list.GetIcon(0, &icon);
    EXPECT_EQ(icon.Width(), 16);
    EXPECT_EQ(icon.Height(), 16);
    std::unique_ptr<TBitmap> fromIcon(icon.ToBitmap());
    QImage iconPixels = ToQImage(fromIcon.get());
    EXPECT_NEAR(qAlpha(iconPixels.pixel(12, 2)), 128, 1);
    EXPECT_EQ(qBlue(iconPixels.pixel(2, 2)), 255);
}

TEST(ImageListTest, DisabledDrawingGreysAtHalfStrength)
{
    TImageList list(nullptr);
    auto red = Solid(16, 16, clRed);
    list.Add(red.get(), nullptr);
    auto target = Solid(16, 16, clWhite);
    list.Draw(target->Canvas(), 0, 0, 0, true);
    EXPECT_EQ(target->Canvas()->Pixels(5, 5), clRed);
    // A fresh white ground, as the red from the enabled drawing would otherwise show through the
    // half-strength one.
    target = Solid(16, 16, clWhite);
    list.Draw(target->Canvas(), 0, 0, 0, false);
    TColor c = target->Canvas()->Pixels(5, 5);
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    // Near-equal channels mean grey; the strength is checked separately below, where 342 / 2 gives
    // 171 and 168 to 174 passes.
    EXPECT_NEAR(r, g, 1);
    EXPECT_NEAR(g, b, 1);
    // Red's grey (87) half over white.
    EXPECT_NEAR(r, (87 + 255) / 2, 3);
}

// A drawn picture takes the list's size, is transparent where nothing was drawn and carries the
// ink in the brush and the pen; each lands at the next index.
TEST(ImageListTest, DrawnPicturesAreInkedOnATransparentGround)
{
    TImageList list(nullptr);
    // Width and height differ, so swapping them would fail the size check.
    list.SetSize(20, 17);
    EXPECT_EQ(0, AddDrawnPicture(&list, clRed, [](TCanvas* c) { c->FillRect(TRect(0, 0, 5, 5)); }));
    EXPECT_EQ(1, AddDrawnPicture(&list, clBlue, [](TCanvas* c) {
                  c->MoveTo(10, 0);
                  c->LineTo(10, 17);
              }));
    TBitmap copy;
    ASSERT_TRUE(list.GetBitmap(0, &copy));
    QImage filled = ToQImage(&copy);
    EXPECT_EQ(QSize(20, 17), filled.size());
    EXPECT_EQ(qRgba(255, 0, 0, 255), filled.pixel(2, 2));
    EXPECT_EQ(0, qAlpha(filled.pixel(12, 12))) << "the ground";
    ASSERT_TRUE(list.GetBitmap(1, &copy));
    QImage line = ToQImage(&copy);
    EXPECT_EQ(qRgba(0, 0, 255, 255), line.pixel(10, 8));
    // This point was red in picture 0, and copy is reused, so zero alpha shows that GetBitmap
    // replaced the old pixels instead of drawing over them.
    EXPECT_EQ(0, qAlpha(line.pixel(2, 2)));
}
