#include "platform/gdiplus/GdiPlus.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/gdi/WinGdi.h"

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Gdiplus;

namespace {

class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "platform_gdiplus_tests";
            static char* argv[] = {name, nullptr};
            app_ = new QGuiApplication(argc, argv);
        }
        GdiplusStartupInput input;
        ASSERT_EQ(GdiplusStartup(&token_, &input, nullptr), Ok);
    }
    void TearDown() override
    {
        GdiplusShutdown(token_);
        delete app_;
        app_ = nullptr;
    }

private:
    QGuiApplication* app_ = nullptr;
    ULONG_PTR token_ = 0;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

ARGB PixelOf(Bitmap& b, int x, int y)
{
    Color c;
    b.GetPixel(x, y, &c);
    return c.GetValue();
}

std::string TempPath(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

std::u16string Wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

bool HasTool(const char* tool)
{
    return TestSupport::ToolInstalled(tool);
}

} // namespace

TEST(GdiPlusStartupTest, VersionOneOnly)
{
    ULONG_PTR token = 0;
    GdiplusStartupInput input;
    EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    GdiplusShutdown(token);
    input.GdiplusVersion = 2;
    EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), UnsupportedGdiplusVersion);
    EXPECT_EQ(GdiplusStartup(nullptr, &input, nullptr), InvalidParameter);
}

TEST(GdiPlusGraphicsTest, ShapesFollowThePixelCentreModel)
{
    Bitmap bmp(20, 20, PixelFormat32bppARGB);
    Graphics g(&bmp);
    ASSERT_EQ(g.GetLastStatus(), Ok);
    SolidBrush red(Color(255, 255, 0, 0));
    // Without antialiasing a rectangle at whole coordinates covers whole pixels.
    g.FillRectangle(&red, 2, 2, 5, 4);
    EXPECT_EQ(PixelOf(bmp, 2, 2), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(bmp, 6, 5), 0xFFFF0000u);
    EXPECT_EQ(PixelOf(bmp, 7, 5), 0x00000000u);
    EXPECT_EQ(PixelOf(bmp, 6, 6), 0x00000000u);
    // With antialiasing its edges get half coverage, unless pixels are offset by a half.
    Bitmap aa(10, 10, PixelFormat32bppARGB);
    Graphics ga(&aa);
    ga.SetSmoothingMode(SmoothingModeAntiAlias);
    ga.FillRectangle(&red, 2, 2, 4, 4);
    EXPECT_NEAR(Color(PixelOf(aa, 2, 4)).GetA(), 128, 8);
    EXPECT_EQ(Color(PixelOf(aa, 3, 3)).GetA(), 255);
    Bitmap half(10, 10, PixelFormat32bppARGB);
    Graphics gh(&half);
    gh.SetSmoothingMode(SmoothingModeAntiAlias);
    gh.SetPixelOffsetMode(PixelOffsetModeHalf);
    gh.FillRectangle(&red, 2, 2, 4, 4);
    EXPECT_EQ(Color(PixelOf(half, 2, 4)).GetA(), 255);
    EXPECT_EQ(Color(PixelOf(half, 6, 4)).GetA(), 0);
    // A 1-pixel outline of width w covers w + 1 pixels.
    Bitmap frame(12, 12, PixelFormat32bppARGB);
    Graphics gf(&frame);
    Pen black(Color(255, 0, 0, 0), 1);
    gf.DrawRectangle(&black, 1, 1, 5, 5);
    EXPECT_EQ(PixelOf(frame, 1, 1), 0xFF000000u);
    EXPECT_EQ(PixelOf(frame, 6, 6), 0xFF000000u);
    EXPECT_EQ(PixelOf(frame, 3, 3), 0x00000000u);
    EXPECT_EQ(PixelOf(frame, 7, 6), 0x00000000u);
}

TEST(GdiPlusGraphicsTest, DashedPenPatternInPenWidths)
{
    Bitmap bmp(40, 3, PixelFormat32bppARGB);
    Graphics g(&bmp);
    Pen pen(Color(255, 0, 0, 255), 1);
    pen.SetDashStyle(DashStyleDash);
    g.DrawLine(&pen, 0, 1, 40, 1);
    // Dashes of 3, gaps of 1.
    const char* expected = "1110111011101110";
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(Color(PixelOf(bmp, x, 1)).GetA() > 128, expected[x] == '1') << x;
    }
}

// A closed cardinal spline through a square's corners bulges out of the square between them and
// holds the points inside it; through a triangle it is a figure of its own.
TEST(GdiPlusGraphicsTest, ClosedCurvesHitTest)
{
    GraphicsPath square;
    const Point corners[] = {Point(0, 0), Point(100, 0), Point(100, 100), Point(0, 100)};
    ASSERT_EQ(square.AddClosedCurve(corners, 4), Ok);
    EXPECT_TRUE(square.IsVisible(50.0f, 50.0f));
    EXPECT_TRUE(square.IsVisible(50.0f, -4.0f)); // the bulge beyond an edge's middle
    EXPECT_FALSE(square.IsVisible(50.0f, -20.0f));
    EXPECT_FALSE(square.IsVisible(150.0f, 50.0f));
    RectF bounds;
    square.GetBounds(&bounds);
    EXPECT_LT(bounds.X, 0.0f);
    EXPECT_GT(bounds.Width, 100.0f);

    GraphicsPath triangle;
    const Point t[] = {Point(0, 10), Point(5, 0), Point(10, 10)};
    ASSERT_EQ(triangle.AddClosedCurve(t, 3), Ok);
    EXPECT_TRUE(triangle.IsVisible(5.0f, 7.0f));
    EXPECT_FALSE(triangle.IsVisible(30.0f, 30.0f));
    EXPECT_EQ(triangle.AddClosedCurve(t, 2), InvalidParameter);
    // A tension of 0 is the polygon itself.
    GraphicsPath straight;
    ASSERT_EQ(straight.AddClosedCurve(corners, 4, 0.0f), Ok);
    EXPECT_FALSE(straight.IsVisible(50.0f, -4.0f));
    EXPECT_TRUE(straight.IsVisible(50.0f, 4.0f));
}

TEST(GdiPlusGraphicsTest, PathsTransformsAndClear)
{
    Bitmap bmp(40, 40, PixelFormat32bppARGB);
    Graphics g(&bmp);
    g.Clear(Color(128, 10, 20, 30));
    EXPECT_EQ(PixelOf(bmp, 39, 39), 0x800A141Eu);
    g.Clear(Color(255, 255, 255, 255));
    // A rounded rectangle from four arcs.
    GraphicsPath path;
    const REAL r = 10;
    path.AddArc(0.0f, 0.0f, r, r, 180, 90);
    path.AddArc(40 - r, 0.0f, r, r, 270, 90);
    path.AddArc(40 - r, 40 - r, r, r, 0, 90);
    path.AddArc(0.0f, 40 - r, r, r, 90, 90);
    path.CloseFigure();
    SolidBrush green(Color(255, 0, 128, 0));
    g.FillPath(&green, &path);
    EXPECT_EQ(PixelOf(bmp, 20, 20), 0xFF008000u);
    EXPECT_EQ(PixelOf(bmp, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PixelOf(bmp, 20, 1), 0xFF008000u);
    // The world transform moves drawing; ResetTransform undoes it.
    Matrix m;
    m.Translate(30, 30);
    g.SetTransform(&m);
    SolidBrush blue(Color(255, 0, 0, 255));
    g.FillRectangle(&blue, 0, 0, 5, 5);
    EXPECT_EQ(PixelOf(bmp, 32, 32), 0xFF0000FFu);
    g.ResetTransform();
    g.FillRectangle(&blue, 0, 0, 2, 2);
    EXPECT_EQ(PixelOf(bmp, 1, 1), 0xFF0000FFu);
    // Matrices: rotation by 90 degrees then inversion maps back.
    Matrix rot;
    rot.Rotate(90);
    PointF p(1, 0);
    rot.TransformPoints(&p);
    EXPECT_NEAR(p.X, 0, 1e-5);
    EXPECT_NEAR(p.Y, 1, 1e-5);
    ASSERT_EQ(rot.Invert(), Ok);
    rot.TransformPoints(&p);
    EXPECT_NEAR(p.X, 1, 1e-5);
    Matrix singular(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(singular.Invert(), InvalidParameter);
    // Clipping.
    g.SetClip(Rect(0, 0, 10, 10));
    g.FillRectangle(&green, 0, 0, 40, 40);
    g.ResetClip();
    EXPECT_EQ(PixelOf(bmp, 9, 9), 0xFF008000u);
    EXPECT_EQ(PixelOf(bmp, 10, 20), 0xFF008000u) << "inside the earlier rounded rectangle";
    EXPECT_EQ(PixelOf(bmp, 33, 33), 0xFF0000FFu);
}

TEST(GdiPlusGraphicsTest, GradientAndHatchBrushes)
{
    Bitmap bmp(100, 16, PixelFormat32bppARGB);
    Graphics g(&bmp);
    LinearGradientBrush gradient(Point(0, 0), Point(100, 0), Color(255, 0, 0, 0), Color(255, 255, 255, 255));
    g.FillRectangle(&gradient, 0, 0, 100, 8);
    EXPECT_LT(Color(PixelOf(bmp, 1, 4)).GetR(), 16);
    EXPECT_GT(Color(PixelOf(bmp, 98, 4)).GetR(), 240);
    EXPECT_NEAR(Color(PixelOf(bmp, 50, 4)).GetR(), 128, 8);
    HatchBrush checker(HatchStyleLargeCheckerBoard, Color(255, 255, 255, 255), Color(255, 159, 159, 159));
    g.FillRectangle(&checker, 0, 8, 100, 8);
    std::set<ARGB> colours;
    for (int x = 0; x < 16; ++x) {
        colours.insert(PixelOf(bmp, x, 10));
    }
    EXPECT_EQ(colours, (std::set<ARGB>{0xFFFFFFFFu, 0xFF9F9F9Fu}));
}

TEST(GdiPlusTextTest, DrawStringAndMeasureString)
{
    Bitmap bmp(200, 40, PixelFormat32bppARGB);
    Graphics g(&bmp);
    g.Clear(Color(255, 255, 255, 255));
    Font font(u"Tahoma", 8.0f, FontStyleRegular, UnitPoint);
    ASSERT_EQ(font.GetLastStatus(), Ok);
    EXPECT_NEAR(font.PixelSize(), 10.667f, 0.01f);
    RectF box, tight;
    g.MeasureString(u"Hello", -1, &font, PointF(0, 0), &box);
    g.MeasureString(u"Hello", -1, &font, PointF(0, 0), StringFormat::GenericTypographic(), &tight);
    EXPECT_GT(tight.Width, 15);
    // The default format leaves a sixth of the em on each side.
    EXPECT_NEAR(box.Width - tight.Width, 11 / 3.0f, 0.5f);
    EXPECT_GT(box.Height, 11);
    SolidBrush black(Color(255, 0, 0, 0));
    StringFormat centred;
    centred.SetAlignment(StringAlignmentCenter);
    centred.SetLineAlignment(StringAlignmentCenter);
    ASSERT_EQ(g.DrawString(u"Hello", -1, &font, RectF(0, 0, 200, 40), &centred, &black), Ok);
    int left = 200, right = -1, ink = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (Color(PixelOf(bmp, x, y)).GetR() < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                ++ink;
            }
        }
    }
    EXPECT_GT(ink, 20);
    EXPECT_NEAR((left + right) / 2.0, 100, 3);
    // Wrapping makes several lines inside a narrow rectangle.
    INT lines = 0;
    g.MeasureString(u"one two three four", -1, &font, RectF(0, 0, 40, 100), nullptr, &box, nullptr, &lines);
    EXPECT_GE(lines, 2);
    EXPECT_LE(box.Width, 40);
}

TEST(GdiPlusTextTest, CharacterRangesAreMeasuredWhereTheyAreDrawn)
{
    Bitmap bmp(200, 80, PixelFormat32bppARGB);
    Graphics g(&bmp);
    g.Clear(Color(255, 255, 255, 255));
    Font font(u"Tahoma", 12.0f, FontStyleRegular, UnitPixel);
    StringFormat format;
    format.SetAlignment(StringAlignmentCenter);
    const CharacterRange ranges[] = {{5, 5}, {0, 4}, {40, 3}};
    ASSERT_EQ(format.SetMeasurableCharacterRanges(3, ranges), Ok);
    Region regions[3];
    const RectF layout(0, 0, 200, 80);
    ASSERT_EQ(g.MeasureCharacterRanges(u"Free space left", -1, &font, layout, &format, 3, regions), Ok);
    EXPECT_EQ(g.MeasureCharacterRanges(u"Free space left", -1, &font, layout, &format, 2, regions),
              InvalidParameter);
    RectF space, free;
    regions[0].GetBounds(&space, &g);
    regions[1].GetBounds(&free, &g);
    EXPECT_TRUE(regions[2].IsEmpty(&g)) << "past the end";
    EXPECT_LT(free.X + free.Width, space.X + 1) << "Free comes before space";
    EXPECT_GT(space.Width, free.Width);
    // The word is drawn inside its measured box: ink of the word alone lies within it.
    SolidBrush black(Color(255, 0, 0, 0));
    g.SetClip(&regions[0]);
    g.DrawString(u"Free space left", -1, &font, layout, &format, &black);
    g.ResetClip();
    int left = 200, right = -1;
    for (int y = 0; y < 80; ++y) {
        for (int x = 0; x < 200; ++x) {
            if (Color(PixelOf(bmp, x, y)).GetR() < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    ASSERT_GE(right, 0);
    EXPECT_GE(left, int(space.X));
    EXPECT_LE(right, int(space.X + space.Width));
    // A wrapped range gives a box on each line it covers.
    const CharacterRange all[] = {{0, 18}};
    format.SetMeasurableCharacterRanges(1, all);
    Region wrapped;
    g.MeasureCharacterRanges(u"one two three four", -1, &font, RectF(0, 0, 50, 200), &format, 1, &wrapped);
    RectF bounds;
    wrapped.GetBounds(&bounds, &g);
    EXPECT_GT(bounds.Height, 2 * font.PixelSize());
}

TEST(GdiPlusBitmapTest, LockBitsGivesDirectOrConvertedPixels)
{
    Bitmap bmp(4, 2, PixelFormat32bppARGB);
    bmp.SetPixel(1, 1, Color(128, 255, 0, 0));
    BitmapData data{};
    Rect all(0, 0, 4, 2);
    ASSERT_EQ(bmp.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &data), Ok);
    EXPECT_EQ(data.Stride, 16);
    EXPECT_EQ(static_cast<uint32_t*>(data.Scan0)[4 + 1], 0x80FF0000u);
    EXPECT_EQ(bmp.LockBits(&all, ImageLockModeRead, PixelFormat32bppARGB, &data), WrongState);
    bmp.UnlockBits(&data);
    // Premultiplied view of the same pixel; writing through it changes the bitmap.
    ASSERT_EQ(bmp.LockBits(&all, ImageLockModeRead | ImageLockModeWrite, PixelFormat32bppPARGB, &data), Ok);
    auto* row1 = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(data.Scan0) + data.Stride);
    EXPECT_EQ(row1[1], 0x80800000u);
    row1[2] = 0xFF00FF00u;
    bmp.UnlockBits(&data);
    EXPECT_EQ(PixelOf(bmp, 2, 1), 0xFF00FF00u);
    Rect outside(2, 0, 4, 2);
    EXPECT_EQ(bmp.LockBits(&outside, ImageLockModeRead, PixelFormat32bppARGB, &data), InvalidParameter);
    // 24-bit pixels are blue, green, red bytes.
    Bitmap rgb(2, 1, PixelFormat24bppRGB);
    rgb.SetPixel(0, 0, Color(255, 1, 2, 3));
    ASSERT_EQ(rgb.LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &data), Ok);
    auto* bytes = static_cast<BYTE*>(data.Scan0);
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[2], 1);
    rgb.UnlockBits(&data);
}

TEST(GdiPlusBitmapTest, ScanZeroMemoryRotateFlipAndGdiBitmaps)
{
    std::vector<uint32_t> memory(3 * 2, 0);
    memory[0] = 0xFF112233u; // top left
    Bitmap over(3, 2, 12, PixelFormat32bppRGB, reinterpret_cast<BYTE*>(memory.data()));
    {
        Graphics g(&over);
        SolidBrush white(Color(255, 255, 255, 255));
        g.FillRectangle(&white, 2, 1, 1, 1);
    }
    EXPECT_EQ(memory[5] & 0xFFFFFF, 0xFFFFFFu) << "drawing lands in the caller's memory";
    // Rotate180FlipX turns the picture upside down.
    ASSERT_EQ(over.RotateFlip(Rotate180FlipX), Ok);
    EXPECT_EQ(PixelOf(over, 0, 1) & 0xFFFFFF, 0x112233u);
    EXPECT_EQ(PixelOf(over, 2, 0) & 0xFFFFFF, 0xFFFFFFu);
    // GDI bitmaps in and out.
    HBITMAP hbm = nullptr;
    Bitmap alpha(2, 2, PixelFormat32bppARGB);
    alpha.SetPixel(0, 0, Color(255, 0, 0, 255));
    ASSERT_EQ(alpha.GetHBITMAP(Color(255, 255, 0, 0), &hbm), Ok);
    Bitmap back(hbm, nullptr);
    EXPECT_EQ(back.GetPixelFormat(), PixelFormat32bppRGB);
    EXPECT_EQ(PixelOf(back, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(PixelOf(back, 1, 1), 0xFFFF0000u) << "transparent pixels take the background";
    DeleteObject(hbm);
}

TEST(GdiPlusGraphicsTest, GraphicsOnAGdiDC)
{
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = 8;
    bmi.bmiHeader.biHeight = -8;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP section = CreateDIBSection(dc, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, section);
    {
        Graphics g(dc);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        g.Clear(Color(255, 255, 255, 255));
        SolidBrush red(Color(255, 255, 0, 0));
        g.FillRectangle(&red, 2, 2, 3, 3);
        Bitmap image(2, 2, PixelFormat32bppARGB);
        Graphics(&image).Clear(Color(255, 0, 0, 255));
        g.DrawImage(&image, 6, 6);
    }
    auto* px = static_cast<uint32_t*>(bits);
    EXPECT_EQ(px[3 * 8 + 3], 0xFFFF0000u);
    EXPECT_EQ(px[0], 0xFFFFFFFFu);
    EXPECT_EQ(px[7 * 8 + 7], 0xFF0000FFu);
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
}

TEST(GdiPlusCodecTest, EncodersByMimeTypeWriteFilesOthersRead)
{
    UINT num = 0, size = 0;
    ASSERT_EQ(GetImageEncodersSize(&num, &size), Ok);
    ASSERT_GT(num, 0u);
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    ASSERT_EQ(GetImageEncoders(num, size, codecs), Ok);
    std::set<std::u16string> mimes;
    for (UINT i = 0; i < num; ++i) {
        mimes.insert(codecs[i].MimeType);
    }
    for (const char16_t* mime : {u"image/bmp", u"image/jpeg", u"image/gif", u"image/png"}) {
        EXPECT_TRUE(mimes.count(mime)) << QString::fromUtf16(mime).toStdString();
    }
    EXPECT_EQ(GetEncoderClsid(u"image/x-unknown", nullptr), -1);

    Bitmap picture(24, 16, PixelFormat32bppARGB);
    {
        Graphics g(&picture);
        g.Clear(Color(255, 255, 255, 255));
        SolidBrush red(Color(255, 255, 0, 0));
        g.FillRectangle(&red, 0, 0, 12, 16);
        SolidBrush clear(Color(0, 0, 0, 0));
        g.SetCompositingMode(CompositingModeSourceCopy);
        g.FillRectangle(&clear, 20, 0, 4, 4);
    }
    struct Case
    {
        const char16_t* mime;
        const char* file;
        std::vector<std::string> check; // a tool and its options that must accept the file
    };
    const Case cases[] = {
        {u"image/png", "out.png", {"pngcheck", "-q"}},
        {u"image/jpeg", "out.jpg", {"djpeg"}},
        {u"image/bmp", "out.bmp", {"identify"}},
        {u"image/gif", "out.gif", {"identify"}},
    };
    for (const Case& c : cases) {
        CLSID clsid;
        ASSERT_GE(GetEncoderClsid(c.mime, &clsid), 0);
        std::string path = TempPath(c.file);
        std::u16string wide = Wide(path);
        ULONG quality = 80;
        EncoderParameters params{};
        params.Count = 1;
        params.Parameter[0].Guid = EncoderQuality;
        params.Parameter[0].Type = EncoderParameterValueTypeLong;
        params.Parameter[0].NumberOfValues = 1;
        params.Parameter[0].Value = &quality;
        bool jpeg = std::u16string(c.mime) == u"image/jpeg";
        ASSERT_EQ(picture.Save(wide.c_str(), &clsid, jpeg ? &params : nullptr), Ok) << c.file;
        if (HasTool(c.check[0].c_str())) {
            std::vector<std::string> command = c.check;
            command.push_back(path);
            EXPECT_EQ(TestSupport::RunTool(command).exitCode, 0) << c.check[0] << " " << path;
        }
        // Read back through GDI+.
        std::unique_ptr<Bitmap> back(Bitmap::FromFile(wide.c_str()));
        ASSERT_NE(back, nullptr) << c.file;
        EXPECT_EQ(back->GetWidth(), 24u);
        Color left;
        back->GetPixel(2, 8, &left);
        EXPECT_GT(left.GetR(), 200) << c.file;
        EXPECT_LT(left.GetG(), 60) << c.file;
        if (!jpeg && std::u16string(c.mime) != u"image/bmp") {
            Color hole;
            back->GetPixel(22, 1, &hole);
            EXPECT_EQ(hole.GetA(), 0) << "transparency survives in " << c.file;
        }
    }
    if (HasTool("identify")) {
        EXPECT_EQ(TestSupport::RunTool({"identify", "-format", "%Q", TempPath("out.jpg")}).out, "80");
    }
    // A folder that does not exist is an error, not a success.
    CLSID png;
    GetEncoderClsid(u"image/png", &png);
    EXPECT_NE(picture.Save(u"/nonexistent-folder/x.png", &png), Ok);
    EXPECT_EQ(Bitmap::FromFile(u"/nonexistent-folder/x.png"), nullptr);
}

// TIFF is our own encoder: baseline and uncompressed, RGB for a picture without alpha and RGBA
// with unassociated alpha otherwise, read back by libtiff's tools and ImageMagick.
TEST(GdiPlusCodecTest, TiffEncoderWritesBaselineFiles)
{
    if (!HasTool("tiffinfo") || !HasTool("convert")) {
        GTEST_SKIP() << "needs tiffinfo and convert";
    }
    CLSID tiff;
    ASSERT_GE(GetEncoderClsid(u"image/tiff", &tiff), 0);
    struct Case
    {
        PixelFormat format;
        const char* file;
        const char* samples;
        const char* hole; // the pixel at (22, 1), cleared to transparent black
    };
    const Case cases[] = {
        {PixelFormat32bppRGB, "rgb.tif", "Samples/Pixel: 3", "srgb(0,0,0)"}, // no alpha: black
        {PixelFormat32bppARGB, "rgba.tif", "Samples/Pixel: 4", "srgba(0,0,0,0)"},
    };
    for (const Case& c : cases) {
        Bitmap picture(25, 16, c.format);
        {
            Graphics g(&picture);
            g.Clear(Color(255, 255, 255, 255));
            SolidBrush red(Color(255, 255, 0, 0));
            g.FillRectangle(&red, 0, 0, 12, 16);
            SolidBrush clear(Color(0, 0, 0, 0));
            g.SetCompositingMode(CompositingModeSourceCopy);
            g.FillRectangle(&clear, 20, 0, 4, 4);
        }
        const std::string path = TempPath(c.file);
        ASSERT_EQ(picture.Save(Wide(path).c_str(), &tiff), Ok) << c.file;
        const TestSupport::ToolResult info = TestSupport::RunTool({"tiffinfo", path});
        EXPECT_EQ(info.exitCode, 0) << info.err;
        EXPECT_NE(info.out.find("Image Width: 25 Image Length: 16"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find(c.samples), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("Compression Scheme: None"), std::string::npos) << info.out;
        auto pixel = [&](int x, int y) {
            return TestSupport::RunTool({"convert", path, "-format",
                                         "%[pixel:p{" + std::to_string(x) + "," + std::to_string(y) + "}]",
                                         "info:"})
                .out;
        };
        EXPECT_EQ(pixel(2, 8), c.format == PixelFormat32bppRGB ? "srgb(255,0,0)" : "srgba(255,0,0,1)")
            << c.file;
        EXPECT_EQ(pixel(24, 15),
                  c.format == PixelFormat32bppRGB ? "srgb(255,255,255)" : "srgba(255,255,255,1)");
        EXPECT_EQ(pixel(22, 1), c.hole) << c.file;
    }
}

TEST(GdiPlusBitmapTest, DrawImageScalesWithAttributes)
{
    Bitmap src(2, 2, PixelFormat32bppARGB);
    Graphics(&src).Clear(Color(255, 0, 0, 255));
    Bitmap dst(8, 8, PixelFormat32bppARGB);
    Graphics g(&dst);
    g.Clear(Color(255, 255, 255, 255));
    g.SetInterpolationMode(InterpolationModeNearestNeighbor);
    g.DrawImage(&src, 0, 0, 4, 4);
    EXPECT_EQ(PixelOf(dst, 3, 3), 0xFF0000FFu);
    EXPECT_EQ(PixelOf(dst, 4, 4), 0xFFFFFFFFu);
    // Half alpha through a colour matrix.
    ColorMatrix half = {
        {{1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0}, {0, 0, 0, 0.5f, 0}, {0, 0, 0, 0, 1}}};
    ImageAttributes attributes;
    attributes.SetColorMatrix(&half);
    g.DrawImage(&src, Rect(4, 4, 2, 2), 0, 0, 2, 2, UnitPixel, &attributes);
    Color mixed;
    dst.GetPixel(4, 4, &mixed);
    EXPECT_NEAR(mixed.GetR(), 127, 2);
    EXPECT_NEAR(mixed.GetB(), 255, 1);
}

TEST(GdiPlusFlatTest, ScreenshotSavingSequence)
{
    // A bottom-up 32-bit frame: the first row in memory is the bottom of the picture.
    std::vector<uint32_t> frame(4 * 2, 0xFF00FF00u);
    frame[0] = 0xFFFF0000u;
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(4, 2, 16, PixelFormat32bppRGB, reinterpret_cast<BYTE*>(frame.data()),
                                        &bitmap),
              Ok);
    ASSERT_EQ(GdipImageRotateFlip(bitmap, Rotate180FlipX), Ok);
    EXPECT_EQ(PixelOf(*bitmap, 0, 1), 0xFFFF0000u);
    UINT num = 0, size = 0;
    ASSERT_EQ(GdipGetImageEncodersSize(&num, &size), Ok);
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    ASSERT_EQ(GdipGetImageEncoders(num, size, codecs), Ok);
    const CLSID* png = nullptr;
    for (UINT i = 0; i < num; ++i) {
        if (std::u16string_view(codecs[i].MimeType) == u"image/png") {
            png = &codecs[i].Clsid;
        }
    }
    ASSERT_NE(png, nullptr);
    std::u16string path = Wide(TempPath("shot.png"));
    EXPECT_EQ(GdipSaveImageToFile(bitmap, path.c_str(), png, nullptr), Ok);
    EXPECT_EQ(GdipDisposeImage(bitmap), Ok);
    EXPECT_EQ(GdipCreateBitmapFromScan0(0, 2, 16, PixelFormat32bppRGB, nullptr, &bitmap), InvalidParameter);
}
