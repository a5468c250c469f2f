/*
 * Checks how MediaTransform makes blank frames and turns uncompressed video frames into GDI+
 * bitmaps. The fixture opens a COM and a GDI+ session around each test, since the frames are COM
 * objects and the bitmaps need GDI+. A helper builds a tiny frame with known colours, and the
 * tests read pixels back to see row order and alpha.
 */
#include "components/shared/MediaTransform.h"

#include "platform/com/ComRuntime.h"
#include "platform/gdiplus/GdiPlus.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include <gtest/gtest.h>

#include <memory>

using BluRayMenu::MediaTransform;

namespace {

class MediaTransformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // COM comes up before GDI+, and TearDown undoes the two in reverse order.
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    }
    void TearDown() override
    {
        Gdiplus::GdiplusShutdown(token_);
        CoUninitialize();
    }

    // A 2 x 2 frame in the colour space: top row red, bottom row blue, alpha 128.
    static Com::ComPtr<IQivUncompressedVideoFrame> Frame(LONG colorSpace)
    {
        Com::ComPtr<IQivUncompressedVideoFrame> frame;
        EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_ALL,
                                               __uuidof(IQivUncompressedVideoFrame), frame.PutVoid())));
        frame->put_Width(2);
        frame->put_Height(2);
        frame->put_ColorSpace(colorSpace);
        frame->SetDefaultStrides();
        frame->AllocateBuffer(-1);
        BYTE* pixels = nullptr;
        frame->get_Buffer(&pixels);
        const BYTE rows[2][4] = {{0, 0, 255, 128}, {255, 0, 0, 128}}; // stored order
        // The bytes of a pixel go blue, green, red, alpha. A row is 2 pixels of 4 bytes, so row 1
        // starts at byte 8 and its second pixel at byte 12.
        for (int row = 0; row < 2; ++row) {
            for (int x = 0; x < 2; ++x) {
                std::copy(rows[row], rows[row] + 4, pixels + row * 8 + x * 4);
            }
        }
        return frame;
    }

    ULONG_PTR token_ = 0;
};

} // namespace

TEST_F(MediaTransformTest, BlankFrames)
{
    EXPECT_FALSE(MediaTransform::NewBlankFrame(1, 100));
    EXPECT_FALSE(MediaTransform::NewBlankFrame(100, 0));
    const auto frame = MediaTransform::NewBlankFrame(4, 3);
    ASSERT_TRUE(frame);
    Com::ComPtr<IQivUncompressedVideoFrame> picture;
    ASSERT_TRUE(SUCCEEDED(frame->QueryInterface(__uuidof(IQivUncompressedVideoFrame), picture.PutVoid())));
    LONG colorSpace = 0;
    LONG aspectX = 0;
    picture->get_ColorSpace(&colorSpace);
    picture->get_AspectRatioX(&aspectX);
    EXPECT_EQ(colorSpace, 64);
    EXPECT_EQ(aspectX, 4);
    BYTE* pixels = nullptr;
    picture->get_Buffer(&pixels);
    // 4 x 3 pixels at 4 bytes each: all 48 bytes are zero, so the frame is transparent black.
    for (int i = 0; i < 4 * 3 * 4; ++i) {
        EXPECT_EQ(pixels[i], 0);
    }
}

TEST_F(MediaTransformTest, BitmapsAreUprightAndKeepOrAddAlpha)
{
    struct Case
    {
        LONG colorSpace;
        bool topRed; // whether the bitmap's top row is red
        BYTE alpha;
    };
    // 0x80000040 is 64 (0x40) with the top bit set. Both frames hold the red row first in memory,
    // so only that bit decides whether red ends up at the top of the bitmap.
    const Case cases[] = {
        {64, true, 128},
        {static_cast<LONG>(0x80000040u), false, 128}, // bottom-up rows: the stored first row is the bottom
    };
    for (const Case& c : cases) {
        MediaTransform transform;
        Gdiplus::Bitmap* raw = nullptr;
        ASSERT_TRUE(transform.ToBitmap(Frame(c.colorSpace).Get(), &raw)) << c.colorSpace;
        // The test owns the bitmap from here and must delete it before TearDown shuts GDI+ down.
        std::unique_ptr<Gdiplus::Bitmap> bitmap(raw);
        Gdiplus::Color top;
        bitmap->GetPixel(0, 0, &top);
        EXPECT_EQ(top.GetR() == 255, c.topRed) << c.colorSpace;
        EXPECT_EQ(top.GetA(), c.alpha);
    }

    // A frame without alpha comes out fully opaque.
    Com::ComPtr<IQivUncompressedVideoFrame> yuv;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_ALL,
                                           __uuidof(IQivUncompressedVideoFrame), yuv.PutVoid())));
    yuv->put_Width(4);
    yuv->put_Height(4);
    yuv->put_ColorSpace(QivColorSpaceYUV420);
    yuv->SetDefaultStrides();
    yuv->AllocateBuffer(-1);
    MediaTransform transform;
    Gdiplus::Bitmap existing(4, 4, Gdiplus::PixelFormat32bppARGB);
    // The frame's pixels are never filled in, so only alpha is looked at, not the colours.
    ASSERT_TRUE(transform.ToExistingBitmap(yuv.Get(), &existing));
    Gdiplus::Color pixel;
    existing.GetPixel(3, 3, &pixel);
    EXPECT_EQ(pixel.GetA(), 255);
    Gdiplus::Bitmap wrongSize(3, 4, Gdiplus::PixelFormat32bppARGB);
    EXPECT_FALSE(transform.ToExistingBitmap(yuv.Get(), &wrongSize));
    EXPECT_FALSE(transform.ToExistingBitmap(nullptr, &existing));
}
