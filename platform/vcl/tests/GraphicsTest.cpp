/*
 * Checks fonts, canvases, bitmaps, picture files and image lists by drawing small pictures and
 * reading single pixels back. The fixture makes sure that a QApplication and the fonts exist
 * before each test, since the Qt font and painting classes need them. Pixels are read as colours
 * through the canvas or as raw memory through ScanLine, whose layout depends on the pixel format.
 * The file tests write to a temporary directory and load the file again; some also have outside
 * tools read it where these are installed.
 */
#include "platform/vcl/Graphics.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Jpeg.h"
#include "platform/vcl/PngImage.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The test executable's application object comes from its environment when there is one; these
// tests make one only when none exists yet.
void EnsureApplication()
{
    // Qt allows one application object in a process, so a second one must not be made.
    if (!QCoreApplication::instance()) {
        // QApplication keeps references to argc and argv for its whole life, so they must be
        // static and not locals of this call.
        static int argc = 1;
        static char name[] = "platform_vcl_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives until the process ends
    }
    Platform::EnsureFonts();
}

class GraphicsTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureApplication(); }

    // The name is not made unique, so tests must pick different ones to keep their files apart.
    static std::string TempPath(const char* name)
    {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir ? dir : "/tmp") + "/" + name;
    }
    static bool HasTool(const char* tool) { return TestSupport::ToolInstalled(tool); }
    // Runs an outside checker on a file the test wrote; its exit code.
    static int Check(const std::vector<std::string>& command)
    {
        return TestSupport::RunTool(command).exitCode;
    }
};

// Holds for pf32bit rows, four bytes a pixel read as 0xAARRGGBB; with another format the index
// would land on the wrong bytes.
uint32_t Pixel32(TBitmap* b, int x, int y)
{
    return static_cast<uint32_t*>(b->ScanLine(y))[x];
}

} // namespace

// A negative height is the character height in pixels: 8 points x 96 / 72 = 10.67 gives -11, and
// 10 points give 13.33, so -13.
TEST_F(GraphicsTest, FontDefaultsAndSizeHeight)
{
    TFont font;
    EXPECT_EQ(font.Name(), u"Tahoma");
    EXPECT_EQ(font.Height(), -11);
    EXPECT_EQ(font.Size(), 8);
    font.SetSize(10);
    EXPECT_EQ(font.Height(), -13);
    int changes = 0;
    font.OnChange = [&](TObject*) { ++changes; };
    font.SetStyle(TFontStyles{fsBold});
    font.SetColor(clRed);
    // The handler was set after SetSize, so it counts the style and the colour.
    EXPECT_EQ(changes, 2);
    TFont copy;
    copy.Assign(&font);
    EXPECT_EQ(copy.Height(), -13);
    EXPECT_TRUE(copy.Style().Contains(fsBold));
    EXPECT_EQ(ToQFont(copy).pixelSize(), 13);
    EXPECT_TRUE(ToQFont(copy).bold());
}

// Measures the same texts twice, with a bare TCanvas and with a QFont set up by hand from the font
// file, and wants equal widths.
TEST_F(GraphicsTest, CanvasWithoutPainterMeasuresTahomaFromWinesFile)
{
    int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    if (id < 0) {
        GTEST_SKIP() << "Wine's Tahoma is not installed";
    }
    QFont direct(QFontDatabase::applicationFontFamilies(id).value(0));
    direct.setPixelSize(11);
    // Kerning and hinting change the advance widths, so the reference must fix both to match the
    // canvas to the pixel.
    direct.setKerning(false);
    direct.setHintingPreference(QFont::PreferFullHinting);
    QFontMetrics fm(direct);
    TCanvas canvas;
    canvas.Font()->SetName(u"Tahoma");
    canvas.Font()->SetHeight(-11);
    for (const char16_t* text : {u"Don't show this message again", u"Confirmation", u"Yes to all", u"W"}) {
        EXPECT_EQ(canvas.TextWidth(text), fm.horizontalAdvance(QString::fromUtf16(text)))
            << QString::fromUtf16(text).toStdString();
    }
    EXPECT_EQ(canvas.TextHeight(u"Wg"), 13);
    // Arial is Liberation Sans.
    canvas.Font()->SetName(u"Arial");
    // QFontInfo names the font that Qt really uses; the QFont itself would only repeat the name
    // asked for.
    EXPECT_EQ(QFontInfo(ToQFont(*canvas.Font())).family(), QStringLiteral("Liberation Sans"));
}

TEST_F(GraphicsTest, BitmapCanvasDrawsOnTheBitmap)
{
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(20, 10);
    // New pixels are white.
    EXPECT_EQ(bmp.Canvas()->Pixels(5, 5), clWhite);
    bmp.Canvas()->Brush()->SetColor(clRed);
    bmp.Canvas()->FillRect(TRect(0, 0, 10, 10));
    bmp.Canvas()->Pen()->SetColor(clBlue);
    bmp.Canvas()->MoveTo(10, 2);
    bmp.Canvas()->LineTo(20, 2);
    // Right and bottom edges are left out: filling 0 to 10 paints the pixels 0 to 9. LineTo leaves
    // out its end point too, yet the pen position moves onto it.
    EXPECT_EQ(bmp.Canvas()->Pixels(9, 9), clRed);
    EXPECT_EQ(bmp.Canvas()->Pixels(10, 9), clWhite);
    EXPECT_EQ(bmp.Canvas()->Pixels(15, 2), clBlue);
    EXPECT_EQ(bmp.Canvas()->PenPos(), TPoint(20, 2));
    // pf24bit rows are blue, green, red bytes.
    auto* row = static_cast<uint8_t*>(bmp.ScanLine(9));
    EXPECT_EQ(row[0], 0);
    EXPECT_EQ(row[2], 255);
    // Three bytes a pixel put pixel 10 at byte 30; it is white, while pixel 0 is red.
    EXPECT_EQ(row[10 * 3], 255);
    EXPECT_THROW(bmp.ScanLine(10), EInvalidGraphicOperation);
    // Growing keeps the old pixels at the top left.
    bmp.SetSize(30, 12);
    EXPECT_EQ(bmp.Canvas()->Pixels(0, 0), clRed);
    EXPECT_EQ(bmp.Canvas()->Pixels(15, 2), clBlue);
    EXPECT_EQ(bmp.Width(), 30);
    bmp.Canvas()->SetPixels(29, 11, clLime);
    EXPECT_EQ(bmp.Canvas()->Pixels(29, 11), clLime);
}

// A control's picture painted again and again at one size comes out opaque with the colour bytes
// it was drawn with, every pixel of it: 5 x 3 is a run of pixels that is no multiple of four, and
// the second paint takes over the first one's memory.
TEST_F(GraphicsTest, PaintBitmapComesOutOpaqueWithItsColours)
{
    // Null at first; the first round leaves its memory here and the second takes it, and after the
    // loop it must be freed.
    HBITMAP spare = nullptr;
    for (uint32_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TBitmap b;
        PreparePaintBitmap(&b, 5, 3, spare);
        // Gives each pixel its own colour and adds the round, so pixels left from the first paint
        // would show in the second. At (4, 2) in round 0 the factor is 15 and the colour 0x0F1E2D;
        // the top byte stays 0.
        const auto colour = [round](int x, int y) {
            return (0x010203u * (5 * y + x + 1) + round) & 0xFFFFFFu;
        };
        for (int y = 0; y < 3; ++y) {
            auto* row = static_cast<uint32_t*>(b.ScanLine(y));
            for (int x = 0; x < 5; ++x) {
                row[x] = colour(x, y); // alpha 0, as GDI's drawing leaves it
            }
        }
        // The image uses the spare bitmap's memory, so it is read within the round, before the
        // next paint writes there.
        const QImage image = FinishPaintBitmap(&b, spare);
        ASSERT_EQ(image.size(), QSize(5, 3));
        // The picture is handed out in place, its memory kept for the next paint.
        EXPECT_NE(spare, nullptr);
        for (int y = 0; y < 3; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            for (int x = 0; x < 5; ++x) {
                EXPECT_EQ(row[x], 0xFF000000u | colour(x, y)) << x << ", " << y;
            }
        }
    }
    DeletePaintBitmap(spare);
}

// Width and Height set one after the other give the asked size, whichever comes first, though a
// bitmap with one side 0 holds no pixels.
TEST_F(GraphicsTest, BitmapSidesSetOneAfterTheOther)
{
    struct Case
    {
        const char* order;
        bool widthFirst;
    } cases[] = {{"width, then height", true}, {"height, then width", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        TBitmap bitmap;
        if (c.widthFirst) {
            bitmap.SetWidth(20);
            EXPECT_EQ(bitmap.Width(), 20);
            EXPECT_TRUE(bitmap.Empty());
            bitmap.SetHeight(10);
        } else {
            bitmap.SetHeight(10);
            EXPECT_EQ(bitmap.Height(), 10);
            EXPECT_TRUE(bitmap.Empty());
            bitmap.SetWidth(20);
        }
        EXPECT_EQ(bitmap.Width(), 20);
        EXPECT_EQ(bitmap.Height(), 10);
        EXPECT_FALSE(bitmap.Empty());
        // Back to one side 0 and out again: the other side stays.
        bitmap.SetHeight(0);
        EXPECT_EQ(bitmap.Width(), 20);
        bitmap.SetHeight(5);
        EXPECT_EQ(bitmap.Width(), 20);
        EXPECT_EQ(bitmap.Height(), 5);
    }
}

TEST_F(GraphicsTest, PenStylesAndPolylines)
{
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(40, 10);
    TCanvas* c = bmp.Canvas();
    c->Pen()->SetStyle(psDot);
    c->Brush()->SetStyle(bsClear); // transparent gaps
    c->MoveTo(0, 1);
    c->LineTo(40, 1);
    // The dots are three pixels on and three off: 0 to 2 black, 3 to 5 left white, 6 black again.
    EXPECT_EQ(c->Pixels(0, 1), clBlack);
    EXPECT_EQ(c->Pixels(3, 1), clWhite);
    EXPECT_EQ(c->Pixels(6, 1), clBlack);
    // Points_Size is the index of the last point.
    c->Pen()->SetStyle(psSolid);
    c->Pen()->SetColor(clRed);
    const TPoint points[] = {TPoint(0, 5), TPoint(10, 5), TPoint(10, 9)};
    // The 2 stands for three points, so both lines are drawn; (10, 8) lies on the second.
    c->Polyline(points, 2);
    EXPECT_EQ(c->Pixels(5, 5), clRed);
    EXPECT_EQ(c->Pixels(10, 8), clRed);
    c->Brush()->SetColor(clBlue);
    EXPECT_EQ(c->Brush()->Style(), bsSolid) << "a colour makes a clear brush solid";
    c->Rectangle(20, 3, 30, 8);
    EXPECT_EQ(c->Pixels(20, 3), clRed);
    EXPECT_EQ(c->Pixels(25, 5), clBlue);
}

TEST_F(GraphicsTest, DrawBlendsBitmapsWithDefinedAlpha)
{
    struct Case
    {
        TAlphaFormat format;
        uint32_t pixel;    // as written into the scan line
        uint32_t expected; // on a white canvas, RGB of the result (0x00RRGGBB)
    };
    // At alpha 0x80 (128) the white below adds 255 - 128 = 127 (0x7F) to each channel.
    // Premultiplied red 0x80 plus 0x7F gives 0xFF, green and blue stay at 0x7F. Straight red 0xFF
    // is first scaled to 0x80 and then blends the same way.
    const Case cases[] = {
        {afPremultiplied, 0x80800000, 0xFF7F7F}, // half red, premultiplied
        {afDefined, 0x80FF0000, 0xFF7F7F},       // half red, straight alpha (premultiplied on setting)
        {afIgnored, 0x00FF0000, 0xFF0000},       // alpha ignored: opaque red
        {afPremultiplied, 0x00000000, 0xFFFFFF}, // fully transparent
    };
    for (const Case& c : cases) {
        TBitmap src;
        src.SetPixelFormat(pf32bit);
        src.SetSize(2, 2);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                static_cast<uint32_t*>(src.ScanLine(y))[x] = c.pixel;
            }
        }
        // Set after the pixels are written: going to afDefined premultiplies what the bitmap then
        // holds.
        src.SetAlphaFormat(c.format);
        TBitmap dst;
        dst.SetPixelFormat(pf32bit);
        dst.SetSize(4, 4);
        dst.Canvas()->Draw(1, 1, &src);
        EXPECT_EQ(Pixel32(&dst, 1, 1) & 0xFFFFFF, c.expected)
            << std::hex << c.pixel << " format " << c.format;
        EXPECT_EQ(Pixel32(&dst, 0, 0) & 0xFFFFFF, 0xFFFFFFu);
    }
}

TEST_F(GraphicsTest, TransparentBitmapLeavesOutItsColour)
{
    TBitmap sprite;
    sprite.SetSize(2, 1);
    sprite.Canvas()->SetPixels(0, 0, clFuchsia);
    sprite.Canvas()->SetPixels(1, 0, clNavy);
    sprite.SetTransparent(true);
    sprite.SetTransparentColor(clFuchsia);
    TBitmap back;
    back.SetSize(2, 1);
    back.Canvas()->Draw(0, 0, &sprite);
    // A new bitmap is white, so white here means that the fuchsia pixel was not drawn.
    EXPECT_EQ(back.Canvas()->Pixels(0, 0), clWhite);
    EXPECT_EQ(back.Canvas()->Pixels(1, 0), clNavy);
}

TEST_F(GraphicsTest, TextRectAlignsInsideTheRectangle)
{
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(100, 40);
    TCanvas* c = bmp.Canvas();
    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(clBlack);
    TRect r(0, 0, 100, 40);
    c->TextRect(r, u"OK", TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine});
    int w = c->TextWidth(u"OK");
    // The text is taken as 13 pixels high, so it starts at row (40 - 13) / 2 = 13 and ends with
    // row 25.
    int left = (100 - w) / 2, top = (40 - 13) / 2;
    int inside = 0, outside = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 100; ++x) {
            // Anything not white counts as ink, so soft glyph edges are caught as well.
            bool ink = c->Pixels(x, y) != clWhite;
            bool in = x >= left && x < left + w && y >= top && y < top + 13;
            (in ? inside : outside) += ink;
        }
    }
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
    TRect calc(0, 0, 0, 0);
    // With tfCalcRect the call writes the text's size into the rectangle, which starts empty.
    c->TextRect(calc, u"OK", TTextFormat{tfCalcRect, tfSingleLine});
    EXPECT_EQ(calc.Width(), w);
    EXPECT_EQ(calc.Height(), 13);
}

// The canvas draws on a painter that belongs to the caller, so it is detached before the painter
// ends; the inner block ends the painter before the image is read.
TEST_F(GraphicsTest, AttachedCanvasDrawsThroughThePainter)
{
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TCanvas canvas;
        int changes = 0;
        canvas.OnChange = [&](TObject*) { ++changes; };
        AttachCanvas(&canvas, &painter);
        canvas.Brush()->SetColor(clGreen);
        canvas.FillRect(TRect(2, 2, 4, 4));
        DetachCanvas(&canvas);
        // Setting the brush colour and filling the rectangle report one change together.
        EXPECT_EQ(changes, 1);
        EXPECT_FALSE(canvas.HandleAllocated());
    }
    EXPECT_EQ(image.pixel(2, 2), qRgb(0, 128, 0));
    EXPECT_EQ(image.pixel(4, 4), qRgb(255, 255, 255));
}

TEST_F(GraphicsTest, BitmapFilesRoundTrip)
{
    for (TPixelFormat format : {pf24bit, pf32bit}) {
        TBitmap bmp;
        bmp.SetPixelFormat(format);
        bmp.SetSize(3, 2);
        bmp.Canvas()->SetPixels(0, 0, clRed);
        bmp.Canvas()->SetPixels(2, 1, clBlue);
        std::string path = TempPath("roundtrip.bmp");
        bmp.SaveToFile(UnicodeString(path));
        TBitmap back;
        back.LoadFromFile(UnicodeString(path));
        EXPECT_EQ(back.Width(), 3);
        EXPECT_EQ(back.Height(), 2);
        EXPECT_EQ(back.PixelFormat(), format);
        EXPECT_EQ(back.Canvas()->Pixels(0, 0), clRed);
        EXPECT_EQ(back.Canvas()->Pixels(2, 1), clBlue);
        EXPECT_EQ(back.Canvas()->Pixels(1, 0), clWhite);
        if (HasTool("identify")) {
            EXPECT_EQ(Check({"identify", path}), 0);
        }
    }
    // A damaged file is an error, not a crash.
    TMemoryStream junk;
    const char bytes[] = "BM\x10\0\0\0\0\0\0\0\xff\xff\0\0(\0\0\0";
    // The size also counts the closing zero of the literal.
    junk.WriteBuffer(bytes, sizeof bytes);
    // Writing leaves the position at the end; loading reads from the current position.
    junk.SetPosition(0);
    TBitmap bad;
    EXPECT_THROW(bad.LoadFromStream(&junk), EInvalidGraphic);
}

TEST_F(GraphicsTest, PngKeepsAlphaAndPassesPngcheck)
{
    TBitmap bmp;
    bmp.SetPixelFormat(pf32bit);
    bmp.SetSize(4, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // 0x80008000 is premultiplied: green 0x80 at alpha 0x80 is full green at half
            // strength.
            static_cast<uint32_t*>(bmp.ScanLine(y))[x] =
                x < 2 ? 0xFF0000FFu : 0x80008000u; // blue; half green
        }
    }
    bmp.SetAlphaFormat(afPremultiplied);
    TPngImage png;
    png.Assign(&bmp);
    EXPECT_TRUE(png.HasAlpha());
    std::string path = TempPath("alpha.png");
    png.SaveToFile(UnicodeString(path));
    if (HasTool("pngcheck")) {
        EXPECT_EQ(Check({"pngcheck", "-q", path}), 0);
    }
    TPngImage back;
    back.LoadFromFile(UnicodeString(path));
    EXPECT_EQ(back.Width(), 4);
    TBitmap restored;
    restored.Assign(&back);
    EXPECT_EQ(restored.PixelFormat(), pf32bit);
    EXPECT_NE(restored.AlphaFormat(), afIgnored);
    EXPECT_EQ(Pixel32(&restored, 0, 0), 0xFF0000FFu);
    uint32_t half = Pixel32(&restored, 3, 3);
    EXPECT_EQ(half >> 24, 0x80u);
    // PNG stores straight alpha, so the green is divided by alpha on saving and multiplied again
    // on loading; rounding may move it by one.
    EXPECT_NEAR(static_cast<int>((half >> 8) & 0xFF), 0x80, 1);
    // Opaque bitmaps give opaque pictures.
    TBitmap opaque;
    opaque.SetPixelFormat(pf24bit);
    opaque.SetSize(2, 2);
    TPngImage flat;
    flat.Assign(&opaque);
    EXPECT_FALSE(flat.HasAlpha());
    TMemoryStream junk;
    // The eight-byte PNG signature is intact and six bytes of text follow, so the reader has to
    // fail after the signature.
    junk.WriteBuffer("\x89PNG\r\n\x1a\nbroken", 14);
    junk.SetPosition(0);
    EXPECT_THROW(back.LoadFromStream(&junk), EInvalidGraphic);
}

TEST_F(GraphicsTest, JpegOutputIsReadByDjpegAndIdentify)
{
    TBitmap bmp;
    bmp.SetPixelFormat(pf24bit);
    bmp.SetSize(32, 16);
    bmp.Canvas()->Brush()->SetColor(clRed);
    bmp.Canvas()->FillRect(TRect(0, 0, 16, 16));
    TJPEGImage jpeg;
    jpeg.Assign(&bmp);
    jpeg.SetCompressionQuality(85);
    jpeg.Compress();
    // An ASSERT, because the next lines read the first bytes, which are the JPEG start marker.
    ASSERT_GT(jpeg.Data().size(), 100u);
    EXPECT_EQ(jpeg.Data()[0], 0xFF);
    EXPECT_EQ(jpeg.Data()[1], 0xD8);
    std::string path = TempPath("picture.jpg");
    jpeg.SaveToFile(UnicodeString(path));
    if (HasTool("djpeg")) {
        EXPECT_EQ(Check({"djpeg", path}), 0);
    }
    if (HasTool("identify")) {
        EXPECT_EQ(Check({"identify", path}), 0);
        const TestSupport::ToolResult identified =
            TestSupport::RunTool({"identify", "-format", "%w %h %Q", path});
        ASSERT_TRUE(identified.started);
        ASSERT_FALSE(identified.out.empty());
        // Width, height and the quality that identify works out from the file.
        EXPECT_EQ(identified.out, "32 16 85");
    }
    // Quality changes the size; loading gives the pixels back closely.
    TJPEGImage low;
    low.Assign(&bmp);
    low.SetCompressionQuality(10);
    low.Compress();
    EXPECT_LT(low.Data().size(), jpeg.Data().size());
    TPicture picture;
    picture.LoadFromFile(UnicodeString(path));
    ASSERT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr);
    TBitmap back;
    back.Assign(picture.Graphic());
    // JPEG is lossy, so red is tested by limits, at a pixel well away from the edge to white at x
    // = 16.
    int red = ColorToRGB(back.Canvas()->Pixels(4, 4));
    EXPECT_GT(GetRValue(red), 200);
    EXPECT_LT(GetBValue(red), 60);
}

TEST_F(GraphicsTest, PictureLoadsByExtension)
{
    TBitmap bmp;
    bmp.SetSize(5, 6);
    std::string bmpPath = TempPath("picture.bmp");
    std::string pngPath = TempPath("picture.png");
    bmp.SaveToFile(UnicodeString(bmpPath));
    TPngImage png;
    png.Assign(&bmp);
    png.SaveToFile(UnicodeString(pngPath));
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&](TObject*) { ++changes; };
    picture.LoadFromFile(UnicodeString(bmpPath));
    EXPECT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    picture.LoadFromFile(UnicodeString(pngPath));
    EXPECT_NE(dynamic_cast<TPngImage*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 5);
    EXPECT_EQ(picture.Height(), 6);
    EXPECT_GE(changes, 2);
    EXPECT_THROW(picture.LoadFromFile(u"/tmp/picture.xyz"), EInvalidGraphic);
    // Asking for the bitmap of a PNG picture replaces it with an empty bitmap.
    TBitmap* b = picture.Bitmap();
    // The bitmap belongs to the picture, so the test does not delete it.
    EXPECT_TRUE(b->Empty());
    TPicture copy;
    copy.Assign(&png);
    // Assign makes a copy of the graphic, so the picture and png can be destroyed separately.
    EXPECT_NE(dynamic_cast<TPngImage*>(copy.Graphic()), &png);
    EXPECT_EQ(copy.Width(), 5);
}

TEST_F(GraphicsTest, ImageListCutsAndDrawsPictures)
{
    TImageList list(nullptr);
    list.SetSize(2, 2);
    TBitmap strip;
    strip.SetPixelFormat(pf24bit);
    strip.SetSize(4, 2);
    strip.Canvas()->Brush()->SetColor(clFuchsia);
    strip.Canvas()->FillRect(TRect(0, 0, 4, 2));
    strip.Canvas()->SetPixels(0, 0, clRed);
    strip.Canvas()->SetPixels(3, 1, clBlue);
    // Cuts the 4 x 2 strip into two 2 x 2 pictures and returns the index of the first, 0. Pixel
    // (3, 1) of the strip becomes (1, 1) of picture 1.
    EXPECT_EQ(list.AddMasked(&strip, clFuchsia), 0);
    EXPECT_EQ(list.Count(), 2);
    TBitmap target;
    target.SetSize(2, 2);
    list.Draw(target.Canvas(), 0, 0, 0);
    EXPECT_EQ(target.Canvas()->Pixels(0, 0), clRed);
    // Fuchsia is the mask colour, so the white target shows through.
    EXPECT_EQ(target.Canvas()->Pixels(1, 1), clWhite);
    list.Draw(target.Canvas(), 0, 0, 1);
    EXPECT_EQ(target.Canvas()->Pixels(1, 1), clBlue);
    list.Delete(0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_THROW(list.Delete(5), EInvalidOperation);
}
