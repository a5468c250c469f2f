// Colour shifts, pixel buffers and image byte arrays, and JPEG and PNG files checked by outside
// tools.

#include "foundation/ImageHelpers.h"

#include "platform/testing/ToolRun.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace REZOVUZI;

namespace {

TColor Rgb(int r, int g, int b)
{
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

// A bitmap whose pixel (x, y) has a colour of its own, so that rows and columns can be told apart.
std::unique_ptr<TBitmap> Pattern(int width, int height)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            bitmap->Canvas()->SetPixels(x, y, Rgb(10 + 40 * x, 20 + 30 * y, 200));
        }
    }
    return bitmap;
}

struct Freed
{
    void operator()(unsigned char* p) const { delete[] p; }
};
using Buffer = std::unique_ptr<unsigned char[], Freed>;

bool HaveProgram(const char* name)
{
    return TestSupport::ToolInstalled(name);
}

std::string WriteTemp(const char* suffix, const unsigned char* data, long size)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/image-helpers-" + std::to_string(getpid()) + suffix;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
    return path;
}

// The first line the tool prints, and its exit code.
std::pair<int, std::string> RunTool(const std::vector<std::string>& argv)
{
    const TestSupport::ToolResult result = TestSupport::RunTool(argv);
    const size_t end = result.out.find('\n');
    return {result.exitCode, end == std::string::npos ? result.out : result.out.substr(0, end + 1)};
}

} // namespace

TEST(ImageHelpersTest, ColourChannelsShiftClampAndMix)
{
    struct Case
    {
        TColor color;
        long delta;
        TColor expected;
    } cases[] = {
        {Rgb(250, 10, 128), 10, Rgb(255, 20, 138)},
        {Rgb(250, 10, 128), -20, Rgb(230, 0, 108)},
        {Rgb(0, 0, 0), -300, Rgb(0, 0, 0)},
        {Rgb(1, 2, 3), 1000, Rgb(255, 255, 255)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorChannelsChange(c.color, c.delta), c.expected) << c.delta;
    }
    EXPECT_EQ(ColorChannelsChange(Rgb(100, 100, 100), 10, -10, 200), Rgb(110, 90, 255));
    EXPECT_EQ(ColorChannelsCombine(Rgb(255, 0, 0), Rgb(0, 0, 255)), Rgb(127, 0, 127));
    // A system colour counts as its RGB value; the result has no system bit.
    EXPECT_EQ(ColorChannelsChange(clWindow, 0), ColorToRGB(clWindow));
}

TEST(ImageHelpersTest, RawBufferIsBottomUpBGRA)
{
    auto bitmap = Pattern(3, 2);
    Buffer bytes(BitmapToByteArray(bitmap.get()));
    ASSERT_TRUE(bytes);
    // Rows of 12 bytes; the first row of the buffer is the bottom row of the picture.
    const unsigned char* first = bytes.get();
    EXPECT_EQ(first[0], 200);     // blue
    EXPECT_EQ(first[1], 20 + 30); // green of row y = 1
    EXPECT_EQ(first[2], 10);      // red of column 0
    const unsigned char* secondRow = bytes.get() + 12;
    EXPECT_EQ(secondRow[1], 20);
    EXPECT_EQ(secondRow[4 * 2 + 2], 10 + 80);
    EXPECT_EQ(BitmapToByteArray(nullptr), nullptr);
}

TEST(ImageHelpersTest, ImageByteArrayRoundTripsThroughABitmap)
{
    SAFEARRAY* one = CreateImageSafeArray(1, 1);
    ASSERT_NE(one, nullptr);
    long width = 0, height = 0;
    ASSERT_TRUE(GetImageSize(one, width, height));
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
    std::unique_ptr<TBitmap> tiny(SafeArrayToBitmap(one));
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->Width(), 1);
    EXPECT_EQ(tiny->Height(), 1);
    SafeArrayDestroy(one);

    auto bitmap = Pattern(5, 4);
    SAFEARRAY* image = BitmapToSafeArray(bitmap.get());
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(GetImageSize(image, width, height));
    EXPECT_EQ(width, 5);
    EXPECT_EQ(height, 4);
    Buffer raw(BitmapToByteArray(bitmap.get()));
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(image, &data), S_OK);
    EXPECT_EQ(std::memcmp(data, raw.get(), 5 * 4 * 4), 0);
    SafeArrayUnaccessData(image);
    std::unique_ptr<TBitmap> back(SafeArrayToBitmap(image));
    SafeArrayDestroy(image);
    ASSERT_TRUE(back);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 5; ++x) {
            EXPECT_EQ(back->Canvas()->Pixels(x, y), bitmap->Canvas()->Pixels(x, y)) << x << "," << y;
        }
    }
}

TEST(ImageHelpersTest, BadArraysGiveNoBitmap)
{
    long width = 0, height = 0;
    EXPECT_FALSE(GetImageSize(nullptr, width, height));
    SAFEARRAY* vector = SafeArrayCreateVector(VT_UI1, 0, 16);
    EXPECT_FALSE(GetImageSize(vector, width, height));
    EXPECT_EQ(SafeArrayToBitmap(vector), nullptr);
    SafeArrayDestroy(vector);
    // Bounds that promise more pixels than the data holds (one byte a pixel instead of four).
    SAFEARRAYBOUND bounds[3] = {{1, 0}, {8, 0}, {8, 0}};
    SAFEARRAY* thin = SafeArrayCreate(VT_UI1, 3, bounds);
    ASSERT_NE(thin, nullptr);
    EXPECT_EQ(SafeArrayToBitmap(thin), nullptr);
    SafeArrayDestroy(thin);
    EXPECT_EQ(CreateImageSafeArray(0, 5), nullptr);
}

TEST(ImageHelpersTest, JpegAtQuality85IsReadByOutsideTools)
{
    auto bitmap = Pattern(6, 5);
    long size = 0;
    Buffer jpeg(BitmapToJpeg(bitmap.get(), size));
    ASSERT_TRUE(jpeg);
    ASSERT_GT(size, 4);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    std::unique_ptr<TBitmap> back(JpegToBitmap(jpeg.get(), size));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width(), 6);
    EXPECT_EQ(back->Height(), 5);
    EXPECT_EQ(JpegToBitmap(nullptr, 10), nullptr);
    unsigned char junk[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(JpegToBitmap(junk, sizeof junk), nullptr);
    EXPECT_EQ(BitmapToJpeg(nullptr, size), nullptr);

    const std::string path = WriteTemp(".jpg", jpeg.get(), size);
    if (HaveProgram("djpeg")) {
        EXPECT_EQ(RunTool({"djpeg", "-pnm", path}).first, 0);
    }
    if (HaveProgram("identify")) {
        auto [status, quality] = RunTool({"identify", "-format", "%Q %w %h", path});
        EXPECT_EQ(status, 0);
        EXPECT_EQ(quality, "85 6 5");
    }
    std::remove(path.c_str());
}

TEST(ImageHelpersTest, PngIsAcceptedByPngcheckAndReadsBackTheSamePixels)
{
    auto bitmap = Pattern(7, 3);
    long size = 0;
    Buffer png(BitmapToPNG(bitmap.get(), size));
    ASSERT_TRUE(png);
    ASSERT_GT(size, 8);
    EXPECT_EQ(std::memcmp(png.get(), "\x89PNG\r\n\x1a\n", 8), 0);
    std::unique_ptr<TBitmap> back(PNGToBitmap(png.get(), size));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Width(), 7);
    ASSERT_EQ(back->Height(), 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 7; ++x) {
            EXPECT_EQ(back->Canvas()->Pixels(x, y), bitmap->Canvas()->Pixels(x, y)) << x << "," << y;
        }
    }
    unsigned char junk[] = {0x89, 'P', 'N', 'G', 0, 0};
    EXPECT_EQ(PNGToBitmap(junk, sizeof junk), nullptr);
    EXPECT_EQ(PNGToBitmap(nullptr, 0), nullptr);

    if (HaveProgram("pngcheck")) {
        const std::string path = WriteTemp(".png", png.get(), size);
        EXPECT_EQ(RunTool({"pngcheck", "-q", path}).first, 0);
        std::remove(path.c_str());
    }
}
