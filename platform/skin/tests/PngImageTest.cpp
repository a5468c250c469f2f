// The PNG image and the PNG image list: pictures keep their alpha through streams, bitmaps and
// the list, and a stream without a PNG adds nothing.

#include "platform/skin/TspPngImage.h"
#include "platform/skin/TspPngImageList.h"
#include "platform/vcl/Classes.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <string>

namespace {

// 8 x 8: opaque red on the left half, half-transparent blue on the right.
QImage HalfAndHalf()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            image.setPixelColor(x, y, x < 4 ? QColor(255, 0, 0, 255) : QColor(0, 0, 255, 128));
        }
    }
    return image;
}

void WritePng(TMemoryStream& stream, const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    stream.WriteBuffer(bytes.constData(), static_cast<int>(bytes.size()));
    stream.SetPosition(0);
}

TEST(SkinPngImageTest, StreamsAndBitmapsKeepTheAlpha)
{
    TMemoryStream stream;
    WritePng(stream, HalfAndHalf());
    TspPngImage png;
    ASSERT_TRUE(png.LoadPngFromStream(&stream));
    EXPECT_EQ(png.Width(), 8);
    EXPECT_EQ(png.Image().pixelColor(6, 3), QColor(0, 0, 255, 128));

    // Written and read again, the picture is the same.
    TMemoryStream out;
    png.SaveToStream(&out);
    out.SetPosition(0);
    TspPngImage again;
    ASSERT_TRUE(again.LoadPngFromStream(&out));
    EXPECT_EQ(again.Image(), png.Image());

    // To a bitmap and back: the alpha is carried over.
    TBitmap bitmap;
    bitmap.Assign(&png);
    EXPECT_EQ(bitmap.Width(), 8);
    EXPECT_EQ(bitmap.PixelFormat(), pf32bit);
    TspPngImage fromBitmap;
    fromBitmap.Assign(&bitmap);
    const QColor back = fromBitmap.Image().pixelColor(6, 3);
    EXPECT_EQ(back.alpha(), 128);
    EXPECT_GE(back.blue(), 250);
    EXPECT_EQ(fromBitmap.Image().pixelColor(1, 1), QColor(255, 0, 0));

    // Bytes that are no PNG, and an empty stream, give an empty image.
    for (const std::string& junk :
         {std::string("GIF89a not a png"), std::string("\x89PNG\r\n\x1a\n", 8), std::string()}) {
        TMemoryStream bad;
        if (!junk.empty()) {
            bad.WriteBuffer(junk.data(), static_cast<int>(junk.size()));
        }
        bad.SetPosition(0);
        TspPngImage empty;
        EXPECT_FALSE(empty.LoadPngFromStream(&bad)) << junk;
        EXPECT_TRUE(empty.Empty());
    }
}

TEST(SkinPngImageTest, TheListKeepsEachPngAndItsPictureInStep)
{
    TspPngImageList list(nullptr);
    list.SetSize(8, 8);
    int changes = 0;
    TChangeLink link;
    link.OnChange = [&](TObject*) { ++changes; };
    list.RegisterChanges(&link);

    TMemoryStream stream;
    WritePng(stream, HalfAndHalf());
    EXPECT_EQ(list.AddPngFromStream(&stream), 0);
    TspPngImage big;
    big.SetImage(HalfAndHalf().scaled(32, 32));
    EXPECT_EQ(list.AddPng(&big), 1);
    TMemoryStream junk;
    junk.WriteBuffer("junk", 4);
    junk.SetPosition(0);
    EXPECT_EQ(list.AddPngFromStream(&junk), -1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(changes, 2);

    // The PNG stays whole; the list's picture is at the list's size with the alpha.
    ASSERT_NE(list.PngImage(1), nullptr);
    EXPECT_EQ(list.PngImage(1)->Width(), 32);
    EXPECT_EQ(list.PngImage(2), nullptr);
    TBitmap picture;
    ASSERT_TRUE(list.GetBitmap(1, &picture));
    EXPECT_EQ(picture.Width(), 8);
    TspPngImage pictureBack;
    pictureBack.Assign(&picture);
    EXPECT_EQ(pictureBack.Image().pixelColor(7, 4).alpha(), 128);

    list.Delete(0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.PngImage(0)->Width(), 32);
    // A new size clears the pictures and the PNGs with them.
    list.SetSize(16, 16);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.PngImage(0), nullptr);
    list.UnRegisterChanges(&link);
}

} // namespace
