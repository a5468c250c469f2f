// Pictures, coded pictures and the frame transform, created by class identifier through the
// registry as their callers create them.

#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "suite/QivEncodeProfiles3/QivEncodeProfiles3.h"

#include "platform/com/Com.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

using Com::ComPtr;

namespace {

// Code 64 with the bottom-up bit set.
constexpr LONG kBottomUpBgra = static_cast<LONG>(0x80000040u);

// Four single bytes in the order a pixel has in memory, without padding, so a pixel can be copied
// with memcpy. Initialisers therefore start with blue: {0, 0, 255, 255} is opaque red.
struct Bgra
{
    BYTE b, g, r, a;
};

class MediaFrameTest : public ::testing::Test
{
protected:
    // Every test creates its objects on this thread, so COM has to be initialised here before the
    // body runs.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
    void TearDown() override { CoUninitialize(); }

    template <class T> static ComPtr<T> Create(REFCLSID clsid)
    {
        ComPtr<T> p;
        HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, Com::InterfaceIid<T>::value, p.PutVoid());
        EXPECT_EQ(hr, S_OK) << "class not registered or not created";
        return p;
    }

    // A picture made the way the callers make one: colour space, size, aspect, default strides
    // and the implied buffer.
    static ComPtr<IQivUncompressedVideoFrame> MakePicture(LONG colorSpace, LONG width, LONG height)
    {
        auto frame = Create<IQivUncompressedVideoFrame>(CLSID_CQivUncompressedVideoFrame);
        EXPECT_EQ(frame->put_ColorSpace(colorSpace), S_OK);
        EXPECT_EQ(frame->put_Width(width), S_OK);
        EXPECT_EQ(frame->put_Height(height), S_OK);
        EXPECT_EQ(frame->put_AspectRatioX(width), S_OK);
        EXPECT_EQ(frame->put_AspectRatioY(height), S_OK);
        // Needs colour space and width, from which the strides follow, and has to come before
        // AllocateBuffer(-1), which derives the size from strides and rows. For 7 x 3 in BGRA the
        // stride is 28 and the buffer 84 bytes.
        EXPECT_EQ(frame->SetDefaultStrides(), S_OK);
        EXPECT_EQ(frame->AllocateBuffer(-1), S_OK);
        return frame;
    }

    // Fills a top-row-first BGRA picture: the top half one colour, the bottom half another.
    static void FillHalves(IQivUncompressedVideoFrame* frame, Bgra top, Bgra bottom)
    {
        LONG w = 0, h = 0, stride = 0;
        BYTE* plane = nullptr;
        frame->get_Width(&w);
        frame->get_Height(&h);
        frame->get_Stride(0, &stride);
        // ASSERT needs a function returning void and leaves only this helper, not the calling
        // test.
        ASSERT_EQ(frame->get_Plane(0, &plane), S_OK);
        // h / 2 rounds down, so with an odd height the middle row belongs to the bottom half. Rows
        // are addressed by stride in bytes, not by width.
        for (LONG y = 0; y < h; ++y) {
            for (LONG x = 0; x < w; ++x) {
                std::memcpy(plane + y * stride + x * 4, y < h / 2 ? &top : &bottom, 4);
            }
        }
    }

    static ComPtr<IQivVideoFrameTransform> TransformTo(LONG colorSpace, LONG width, LONG height, LONG ax = 0,
                                                       LONG ay = 0)
    {
        auto format = Create<IQivVideoFormat>(CLSID_CQivVideoFormat);
        // Comes first so that the values put below are not overwritten by the defaults. With ax
        // and ay left at 0 the format gives no aspect.
        format->SetDefaultProperties();
        format->put_Width(width);
        format->put_Height(height);
        format->put_AspectRatioX(ax);
        format->put_AspectRatioY(ay);
        format->put_ColorSpace(colorSpace);
        auto transform = Create<IQivVideoFrameTransform>(CLSID_CQivVideoFrameTransform);
        // The values are taken during this call, so the format object may go when the function
        // returns.
        EXPECT_EQ(transform->SetVideoFormat(format.Get()), S_OK);
        return transform;
    }

    // The pixel at image row y (top row 0), whatever the row order of the picture.
    static Bgra PixelAt(IQivUncompressedVideoFrame* frame, LONG x, LONG y)
    {
        LONG h = 0, stride = 0, cs = 0;
        BYTE* plane = nullptr;
        frame->get_Height(&h);
        frame->get_Stride(0, &stride);
        frame->get_ColorSpace(&cs);
        frame->get_Plane(0, &plane);
        // In a bottom-up picture of 12 rows, image row 10 is stored row 12 - 1 - 10 = 1.
        LONG row = (cs & QivColorSpaceBottomUp) ? h - 1 - y : y;
        Bgra p;
        std::memcpy(&p, plane + row * stride + x * 4, 4);
        return p;
    }

    // The tolerance, in levels per channel, absorbs rounding in scaling and colour conversion; 0
    // asks for the exact bytes.
    static void ExpectNear(Bgra got, Bgra want, int tolerance)
    {
        EXPECT_NEAR(got.b, want.b, tolerance);
        EXPECT_NEAR(got.g, want.g, tolerance);
        EXPECT_NEAR(got.r, want.r, tolerance);
        EXPECT_NEAR(got.a, want.a, tolerance);
    }
};

TEST_F(MediaFrameTest, DefaultLayoutsGiveTheStridesAndPlanesCallersRead)
{
    // 32-bit BGRA, both row orders: one plane of width x 4 bytes per row, exactly that buffer.
    for (LONG cs : {LONG{64}, kBottomUpBgra}) {
        auto frame = MakePicture(cs, 7, 3);
        LONG stride = 0, size = 0, dataSize = 0, type = 0;
        BYTE* buffer = nullptr;
        BYTE* plane = nullptr;
        frame->get_Stride(0, &stride);
        frame->get_BufferSize(&size);
        frame->get_DataSize(&dataSize);
        frame->get_Buffer(&buffer);
        frame->get_Plane(0, &plane);
        frame->get_MediaType(&type);
        EXPECT_EQ(stride, 28);
        EXPECT_EQ(size, 7 * 4 * 3);
        EXPECT_EQ(dataSize, size);
        // Holds for both row orders: the stride is positive, so bottom-up changes which image row
        // is stored first, not where the plane starts.
        EXPECT_EQ(plane, buffer);
        EXPECT_EQ(type, QivMediaDataUncompressedVideo);
        EXPECT_EQ(frame->get_Plane(1, &plane), E_INVALIDARG) << "BGRA has one plane";
    }

    // Planar YUV 4:2:0 of an odd size: chroma planes of half width and height, rounded up.
    auto yuv = MakePicture(QivColorSpaceYUV420, 7, 5);
    LONG strides[3] = {};
    BYTE* planes[3] = {};
    LONG size = 0;
    for (int i = 0; i < 3; ++i) {
        yuv->get_Stride(i, &strides[i]);
        ASSERT_EQ(yuv->get_Plane(i, &planes[i]), S_OK);
    }
    yuv->get_BufferSize(&size);
    EXPECT_EQ(strides[0], 7);
    EXPECT_EQ(strides[1], 4);
    EXPECT_EQ(strides[2], 4);
    // Luma takes 7 x 5 = 35 bytes and each chroma plane 4 x 3 = 12, with no gap between planes, 59
    // bytes in all.
    EXPECT_EQ(planes[1] - planes[0], 7 * 5);
    EXPECT_EQ(planes[2] - planes[1], 4 * 3);
    EXPECT_EQ(size, 7 * 5 + 2 * 4 * 3);

    // Decoders put their own strides before allocating.
    auto decoded = Create<IQivUncompressedVideoFrame>(CLSID_CQivUncompressedVideoFrame);
    decoded->put_Width(1366);
    decoded->put_Height(768);
    decoded->put_ColorSpace(QivColorSpaceYUV420);
    decoded->put_Stride(0, 1366);
    decoded->put_Stride(1, 683);
    decoded->put_Stride(2, 683);
    // SetDefaultStrides is not called here, so the size has to come from the strides just put.
    ASSERT_EQ(decoded->AllocateBuffer(-1), S_OK);
    decoded->get_BufferSize(&size);
    // 1049088 + 2 x 262272 = 1573632 bytes.
    EXPECT_EQ(size, 1366 * 768 + 2 * 683 * 384);

    // A buffer allocated first and described afterwards, as the picture readers do.
    auto late = Create<IQivUncompressedVideoFrame>(CLSID_CQivUncompressedVideoFrame);
    // 32 bytes, just enough for the 4 x 2 BGRA picture described next. The plane must be worked
    // out from the properties as they stand when it is read, not as they were at allocation.
    ASSERT_EQ(late->AllocateBuffer(4 * 4 * 2), S_OK);
    late->put_Width(4);
    late->put_Height(2);
    late->put_ColorSpace(64);
    late->SetDefaultStrides();
    BYTE* buffer = nullptr;
    BYTE* plane = nullptr;
    late->get_Buffer(&buffer);
    ASSERT_EQ(late->get_Plane(0, &plane), S_OK);
    EXPECT_EQ(plane, buffer);
}

TEST_F(MediaFrameTest, TransformScalesAndFlipsIntoTheTargetLayout)
{
    const Bgra red{0, 0, 255, 255};
    const Bgra blue{255, 0, 0, 255};
    // Scaled from 8 x 8 to 16 x 12 and turned bottom-up in one call, so a mistake in either shows
    // in the colours below.
    auto picture = MakePicture(64, 8, 8);
    FillHalves(picture.Get(), red, blue);
    picture.As<IQivMediaData>()->put_TimeStamp(400.0);
    picture.As<IQivMediaData>()->put_Duration(40.0);

    auto transform = TransformTo(kBottomUpBgra, 16, 12);
    ComPtr<IUnknown> out;
    ASSERT_EQ(transform->TransformFrame(picture.Get(), out.Put()), S_OK);
    auto scaled = out.As<IQivUncompressedVideoFrame>();
    ASSERT_TRUE(scaled);
    LONG w = 0, h = 0, cs = 0, stride = 0, size = 0;
    scaled->get_Width(&w);
    scaled->get_Height(&h);
    scaled->get_ColorSpace(&cs);
    scaled->get_Stride(0, &stride);
    scaled->get_BufferSize(&size);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(cs, kBottomUpBgra);
    EXPECT_EQ(stride, 16 * 4);
    EXPECT_EQ(size, 16 * 4 * 12);
    // Bottom row first: the first stored row is the bottom of the picture.
    BYTE* buffer = nullptr;
    scaled->get_Buffer(&buffer);
    Bgra firstStored;
    // Pixel 5 of the first row in memory, read without PixelAt so that the check does not depend
    // on its row arithmetic.
    std::memcpy(&firstStored, buffer + 5 * 4, 4);
    ExpectNear(firstStored, blue, 2);
    // The colours meet between rows 5 and 6 of the result. Rows 1 and 10 are far enough from there
    // that the scaler's filter mixes in nothing of the other colour.
    ExpectNear(PixelAt(scaled.Get(), 5, 1), red, 2);
    ExpectNear(PixelAt(scaled.Get(), 10, 10), blue, 2);

    double time = 0, duration = 0;
    VARIANT_BOOL has = VARIANT_FALSE;
    auto media = out.As<IQivMediaData>();
    media->get_IsTimeStampExist(&has);
    media->get_TimeStamp(&time);
    media->get_Duration(&duration);
    // Both times must be carried over from the input, since the transform itself is given none.
    EXPECT_EQ(has, VARIANT_TRUE);
    EXPECT_DOUBLE_EQ(time, 400.0);
    EXPECT_DOUBLE_EQ(duration, 40.0);
    LONG ax = 0, ay = 0;
    scaled->get_AspectRatioX(&ax);
    scaled->get_AspectRatioY(&ay);
    EXPECT_EQ(ax, 8) << "no aspect in the format: the picture's own";
    EXPECT_EQ(ay, 8);

    // The input is left as it was.
    ExpectNear(PixelAt(picture.Get(), 0, 0), red, 0);
}

TEST_F(MediaFrameTest, TransformConvertsBetweenBgraAndPlanarYuv)
{
    const Bgra green{40, 180, 60, 255};
    const Bgra grey{128, 128, 128, 255};
    // The odd width makes a chroma row 5 bytes long, which covers the rounding up in the YUV
    // result.
    auto picture = MakePicture(64, 9, 6);
    FillHalves(picture.Get(), green, grey);

    ComPtr<IUnknown> yuvOut;
    // The transform is a temporary that lives until the end of the statement; the picture it
    // returns must outlive it.
    ASSERT_EQ(TransformTo(QivColorSpaceYUV420, 9, 6)->TransformFrame(picture.Get(), yuvOut.Put()), S_OK);
    auto yuv = yuvOut.As<IQivUncompressedVideoFrame>();
    LONG strides[3] = {};
    for (int i = 0; i < 3; ++i) {
        yuv->get_Stride(i, &strides[i]);
    }
    EXPECT_EQ(strides[0], 9);
    EXPECT_EQ(strides[1], 5);
    EXPECT_EQ(strides[2], 5);
    BYTE* luma = nullptr;
    yuv->get_Plane(0, &luma);
    // Row 5, column 8 is the last pixel, in the grey half. Limited range maps 128 to 16 + 128 x
    // 219 / 255, about 126.
    EXPECT_NEAR(luma[5 * 9 + 8], 126, 4) << "grey is luma 126 in limited range";

    // And back, with chroma strides a decoder writes for an odd width (width / 2, truncated).
    auto decoded = Create<IQivUncompressedVideoFrame>(CLSID_CQivUncompressedVideoFrame);
    decoded->put_ColorSpace(QivColorSpaceYUV420);
    decoded->put_Width(9);
    decoded->put_Height(6);
    decoded->put_Stride(0, 9);
    // Nine columns need five chroma values a row, but this stride leaves room for four. The
    // transform has to accept such a picture.
    decoded->put_Stride(1, 4);
    decoded->put_Stride(2, 4);
    ASSERT_EQ(decoded->AllocateBuffer(-1), S_OK);
    BYTE* src[3] = {};
    BYTE* dst[3] = {};
    for (int i = 0; i < 3; ++i) {
        yuv->get_Plane(i, &src[i]);
        ASSERT_EQ(decoded->get_Plane(i, &dst[i]), S_OK);
    }
    for (int y = 0; y < 6; ++y) {
        std::memcpy(dst[0] + y * 9, src[0] + y * 9, 9);
    }
    for (int i = 1; i < 3; ++i) {
        for (int y = 0; y < 3; ++y) {
            // Copies the first 4 of the 5 chroma bytes in each row; the strides differ, so the
            // plane cannot be copied in one piece.
            std::memcpy(dst[i] + y * 4, src[i] + y * 5, 4);
        }
    }
    ComPtr<IUnknown> back;
    ASSERT_EQ(TransformTo(64, 9, 6)->TransformFrame(decoded.Get(), back.Put()), S_OK);
    auto bgra = back.As<IQivUncompressedVideoFrame>();
    // The tolerance of 8 covers rounding in two conversions and the chroma shared by neighbouring
    // pixels.
    ExpectNear(PixelAt(bgra.Get(), 1, 0), green, 8);
    // Column 8 is the one whose own chroma value has no place in the 4-byte row, and it must still
    // come out grey.
    ExpectNear(PixelAt(bgra.Get(), 8, 5), grey, 8);
}

TEST_F(MediaFrameTest, FitModeKeepsTheProportionBetweenBorders)
{
    const Bgra white{255, 255, 255, 255};
    auto picture = MakePicture(64, 40, 40);
    FillHalves(picture.Get(), white, white);
    // The square fits as 40 x 40 into 80 x 40, which leaves 40 columns for the borders, 20 on each
    // side.
    auto transform = TransformTo(64, 80, 40);
    ASSERT_EQ(transform->put_ResizeMode(1), S_OK);
    ASSERT_EQ(transform->put_DstBorderGrayScale(32), S_OK);
    ComPtr<IUnknown> out;
    ASSERT_EQ(transform->TransformFrame(picture.Get(), out.Put()), S_OK);
    auto fitted = out.As<IQivUncompressedVideoFrame>();
    // Columns 2 and 77 lie in the left and right border. Tolerance 0: the border is the exact grey
    // level, opaque.
    ExpectNear(PixelAt(fitted.Get(), 2, 20), Bgra{32, 32, 32, 255}, 0);
    ExpectNear(PixelAt(fitted.Get(), 77, 20), Bgra{32, 32, 32, 255}, 0);
    ExpectNear(PixelAt(fitted.Get(), 40, 20), white, 1);

    // Filling crops instead: no border anywhere.
    ASSERT_EQ(transform->put_ResizeMode(2), S_OK);
    // To cover 80 columns the square is enlarged to 80 x 80, and 40 of its rows are cut off. The
    // same transform object must follow the changed mode.
    ASSERT_EQ(transform->TransformFrame(picture.Get(), out.Put()), S_OK);
    // In mode 1 this pixel would be border grey.
    ExpectNear(PixelAt(out.As<IQivUncompressedVideoFrame>().Get(), 1, 1), white, 1);
}

TEST_F(MediaFrameTest, DuplicatesAreIndependentCopies)
{
    auto picture = MakePicture(64, 4, 4);
    FillHalves(picture.Get(), Bgra{1, 2, 3, 4}, Bgra{5, 6, 7, 8});
    auto media = picture.As<IQivMediaData>();
    media->put_TimeStamp(12.5);
    ComPtr<IUnknown> copyUnknown;
    ASSERT_EQ(media->CreateDuplicate(QivDuplicateAll, copyUnknown.Put()), S_OK);
    auto copy = copyUnknown.As<IQivUncompressedVideoFrame>();
    ASSERT_TRUE(copy);
    BYTE* a = nullptr;
    BYTE* b = nullptr;
    picture->get_Buffer(&a);
    copy->get_Buffer(&b);
    EXPECT_NE(a, b);
    // The whole buffer: 4 x 4 pixels of 4 bytes.
    EXPECT_EQ(std::memcmp(a, b, 64), 0);
    // Written after the copy was made: a copy sharing the buffer would now show 99 instead of 1,
    // the blue of the top colour.
    a[0] = 99;
    EXPECT_EQ(b[0], 1);
    double time = 0;
    copyUnknown.As<IQivMediaData>()->get_TimeStamp(&time);
    EXPECT_DOUBLE_EQ(time, 12.5);

    ComPtr<IUnknown> shell;
    ASSERT_EQ(media->CreateDuplicate(QivDuplicateProperties, shell.Put()), S_OK);
    // size starts at -1, so the 0 expected below must really have been written by the getter.
    LONG size = -1, width = 0;
    shell.As<IQivMediaData>()->get_BufferSize(&size);
    shell.As<IQivUncompressedVideoFrame>()->get_Width(&width);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(width, 4);
    // 7 is none of the QivDuplicateMode values.
    EXPECT_EQ(media->CreateDuplicate(7, shell.Put()), E_INVALIDARG);

    // Coded pictures too.
    auto coded = Create<IQivCompressedVideoFrame>(CLSID_CQivCompressedVideoFrame);
    ASSERT_EQ(coded->AllocateBuffer(5), S_OK);
    coded->put_FrameType(1);
    coded->put_fccHandler(0x31637661);
    VARIANT_BOOL key = VARIANT_FALSE;
    coded->get_IsKeyFrame(&key);
    // Follows from the FrameType of 1 put above; the interface has no setter for it.
    EXPECT_EQ(key, VARIANT_TRUE);
    LONG type = 0;
    coded->get_MediaType(&type);
    EXPECT_EQ(type, QivMediaDataCompressedVideo);
    ASSERT_EQ(coded->CreateDuplicate(QivDuplicateAll, shell.Put()), S_OK);
    auto codedCopy = shell.As<IQivCompressedVideoFrame>();
    LONG fcc = 0, dataSize = 0;
    codedCopy->get_fccHandler(&fcc);
    codedCopy->get_DataSize(&dataSize);
    EXPECT_EQ(fcc, 0x31637661);
    // A coded picture has no layout that implies a size, so the 5 has to come from the source's
    // own DataSize.
    EXPECT_EQ(dataSize, 5);
}

// A new picture's buffer is zeroed and its own, also where it reuses the buffer of a picture of
// the same size just freed (small, picture-sized and whole-mapping buffers alike).
TEST_F(MediaFrameTest, NewPicturesAreZeroedAndOwnTheirBuffers)
{
    // With 4 bytes a pixel the buffers run from 256 bytes over 921600 and 3686400 to 8294400.
    const struct
    {
        LONG width, height;
    } sizes[] = {{8, 8}, {640, 360}, {1280, 720}, {1920, 1080}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const size_t bytes = size_t(size.width) * size_t(size.height) * 4;
        // The first round leaves dirty freed buffers behind; the later ones can be given them
        // again.
        for (int round = 0; round < 3; ++round) {
            auto first = MakePicture(64, size.width, size.height);
            // Both pictures are held at the same time, so neither may be given the other's buffer.
            auto second = MakePicture(64, size.width, size.height);
            BYTE* a = nullptr;
            BYTE* b = nullptr;
            first->get_Buffer(&a);
            second->get_Buffer(&b);
            ASSERT_TRUE(a && b);
            EXPECT_NE(a, b);
            const std::vector<BYTE> zero(bytes, 0);
            // Checked before the test writes anything, so a byte other than 0 comes from an
            // earlier use of the memory.
            EXPECT_EQ(std::memcmp(a, zero.data(), bytes), 0) << "round " << round;
            EXPECT_EQ(std::memcmp(b, zero.data(), bytes), 0) << "round " << round;
            // Dirty both before they are freed: the next round's pictures must not show it.
            std::memset(a, 0xAB, bytes);
            std::memset(b, 0xCD, bytes);
        }
    }
}

// Large pictures are converted by several threads and into a buffer that is not zeroed first:
// the result is, byte for byte, what the scaler makes in one thread with the same settings, also
// where the new picture reuses the buffer of a freed one full of other bytes. Sources of random
// bytes, so a row made from the wrong source rows or a byte never written shows.
TEST_F(MediaFrameTest, LargePicturesConvertAsTheScalerDoesInOneThread)
{
    // The cases cover plain conversion, odd sizes with halving into YUV, scaling by 2/3, and
    // bottom-up output. Each fits its size into LONG arithmetic.
    const struct
    {
        LONG from, fromWidth, fromHeight, to, toWidth, toHeight;
    } cases[] = {
        {QivColorSpaceYUV420, 1280, 720, 64, 1280, 720},
        {64, 1281, 721, QivColorSpaceYUV420, 641, 361},
        {QivColorSpaceYUV420, 1920, 1080, 64, 1280, 720},
        {QivColorSpaceYUV420, 1280, 720, kBottomUpBgra, 1280, 720},
    };
    // A fixed seed gives the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromWidth) + "x" + std::to_string(c.fromHeight) + " to " +
                     std::to_string(c.toWidth) + "x" + std::to_string(c.toHeight) + " in " +
                     std::to_string(c.to));
        const bool yuvIn = c.from == QivColorSpaceYUV420;
        const bool yuvOut = c.to == QivColorSpaceYUV420;
        auto picture = MakePicture(c.from, c.fromWidth, c.fromHeight);
        const uint8_t* srcPlanes[4] = {};
        int srcStrides[4] = {};
        for (int i = 0; i < (yuvIn ? 3 : 1); ++i) {
            BYTE* plane = nullptr;
            LONG stride = 0;
            ASSERT_EQ(picture->get_Plane(i, &plane), S_OK);
            picture->get_Stride(i, &stride);
            // Chroma rows are rounded up: a height of 721 gives 361.
            const LONG rows = i ? (c.fromHeight + 1) / 2 : c.fromHeight;
            for (LONG k = 0; k < rows * stride; ++k) {
                plane[k] = BYTE(random());
            }
            srcPlanes[i] = plane;
            srcStrides[i] = int(stride);
        }

        // The bytes the scaler makes in one thread, top row first, planes of default strides.
        const int planes = yuvOut ? 3 : 1;
        auto expected = std::vector<std::vector<uint8_t>>(size_t(planes));
        uint8_t* dstPlanes[4] = {};
        int dstStrides[4] = {};
        for (int i = 0; i < planes; ++i) {
            // A YUV target 641 wide has chroma rows of 321 bytes; a BGRA target 1280 wide has rows
            // of 5120.
            dstStrides[i] = int(yuvOut ? (i ? (c.toWidth + 1) / 2 : c.toWidth) : c.toWidth * 4);
            expected[size_t(i)].assign(size_t(dstStrides[i]) * size_t(i ? (c.toHeight + 1) / 2 : c.toHeight),
                                       0);
            dstPlanes[i] = expected[size_t(i)].data();
        }
        // The size, pixel formats and flags all shape the expected bytes. If the transform scales
        // with other flags than bicubic and accurate rounding, this comparison fails although its
        // pictures may look right, so the two have to be changed together.
        SwsContext* scaler =
            sws_getContext(int(c.fromWidth), int(c.fromHeight), yuvIn ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_BGRA,
                           int(c.toWidth), int(c.toHeight), yuvOut ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_BGRA,
                           SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        ASSERT_TRUE(scaler);
        // The whole picture goes in as one slice, and sws_scale returns the number of rows it
        // wrote.
        EXPECT_EQ(sws_scale(scaler, srcPlanes, srcStrides, 0, int(c.fromHeight), dstPlanes, dstStrides),
                  int(c.toHeight));
        sws_freeContext(scaler);

        // A freed picture of the result's size leaves its bytes for the next one of that size.
        {
            // Lives only in this block, so its buffer is free before the transform allocates one
            // of the same size. Any byte the transform leaves unwritten can then show as 0xAB.
            auto dirty = MakePicture(c.to, c.toWidth, c.toHeight);
            BYTE* buffer = nullptr;
            LONG size = 0;
            dirty->get_Buffer(&buffer);
            dirty->get_BufferSize(&size);
            std::memset(buffer, 0xAB, size_t(size));
        }
        auto transform = TransformTo(c.to, c.toWidth, c.toHeight);
        ComPtr<IUnknown> out;
        ASSERT_EQ(transform->TransformFrame(picture.Get(), out.Put()), S_OK);
        auto result = out.As<IQivUncompressedVideoFrame>();
        ASSERT_TRUE(result);
        for (int i = 0; i < planes; ++i) {
            BYTE* plane = nullptr;
            LONG stride = 0;
            ASSERT_EQ(result->get_Plane(i, &plane), S_OK);
            result->get_Stride(i, &stride);
            // The row comparison below uses this one stride for both sides, so a difference has to
            // end the test here.
            ASSERT_EQ(stride, dstStrides[i]);
            const LONG rows = i ? (c.toHeight + 1) / 2 : c.toHeight;
            int differing = 0;
            for (LONG y = 0; y < rows; ++y) {
                // The expected rows are top row first. For 720 rows stored bottom-up, image row 0
                // is compared with stored row 719.
                const LONG stored = c.to == kBottomUpBgra ? rows - 1 - y : y;
                // Adds 1 for a row with any difference, so a bad plane gives one message with a
                // count instead of one for every row.
                differing +=
                    std::memcmp(plane + size_t(stored) * size_t(stride),
                                expected[size_t(i)].data() + size_t(y) * size_t(stride), size_t(stride)) != 0;
            }
            EXPECT_EQ(differing, 0) << "rows of plane " << i << " differ from the scaler's";
        }
    }
}

TEST_F(MediaFrameTest, BadArgumentsFailAndNeverCrash)
{
    auto frame = Create<IQivUncompressedVideoFrame>(CLSID_CQivUncompressedVideoFrame);
    EXPECT_EQ(frame->put_Width(-1), E_INVALIDARG);
    EXPECT_EQ(frame->put_Height(-100), E_INVALIDARG);
    // Width has an upper bound as well as a lower one.
    EXPECT_EQ(frame->put_Width(70000), E_INVALIDARG);
    EXPECT_EQ(frame->put_AspectRatioY(-1), E_INVALIDARG);
    // The last code is YUV 4:2:0 with the bottom-up bit, which is allowed on packed colour spaces
    // only.
    for (LONG cs : {LONG{0}, LONG{3}, LONG{12345}, static_cast<LONG>(0x80000002u)}) {
        EXPECT_EQ(frame->put_ColorSpace(cs), E_INVALIDARG) << cs;
    }
    EXPECT_EQ(frame->AllocateBuffer(-1), E_INVALIDARG) << "no size yet";
    EXPECT_EQ(frame->AllocateBuffer(-2), E_INVALIDARG);
    EXPECT_EQ(frame->put_DataSize(1), E_INVALIDARG) << "beyond the buffer";
    // Starts as a non-null value, so the null expected below proves that get_Plane cleared it.
    BYTE* plane = reinterpret_cast<BYTE*>(1);
    EXPECT_EQ(frame->get_Plane(0, &plane), S_FALSE) << "no buffer";
    EXPECT_EQ(plane, nullptr);
    EXPECT_EQ(frame->get_Plane(-1, &plane), E_INVALIDARG);
    // Pointer and index are both bad here; the pointer has to be checked first.
    EXPECT_EQ(frame->get_Stride(9, nullptr), E_POINTER);
    // Only a non-null address is needed, to get past the pointer check to the index check.
    EXPECT_EQ(frame->get_Stride(9, reinterpret_cast<LONG*>(&plane)), E_INVALIDARG);
    EXPECT_EQ(frame->put_TimeStamp(std::nan("")), E_INVALIDARG);
    // Reported ahead of any check of the null argument.
    EXPECT_EQ(frame->ToBASE64(nullptr), E_NOTIMPL);

    auto transform = Create<IQivVideoFrameTransform>(CLSID_CQivVideoFrameTransform);
    auto good = MakePicture(64, 16, 16);
    ComPtr<IUnknown> out;
    // The input is good, so the failure comes from the missing format alone.
    EXPECT_EQ(transform->TransformFrame(good.Get(), out.Put()), E_UNEXPECTED) << "no format yet";
    EXPECT_EQ(transform->SetVideoFormat(nullptr), E_POINTER);
    EXPECT_EQ(transform->SetVideoFormat(good.Get()), E_NOINTERFACE) << "a picture is no format";
    auto format = Create<IQivVideoFormat>(CLSID_CQivVideoFormat);
    format->put_Width(0);
    EXPECT_EQ(transform->SetVideoFormat(format.Get()), E_INVALIDARG) << "zero width";
    format->put_Width(32);
    format->put_ColorSpace(4);
    EXPECT_EQ(transform->SetVideoFormat(format.Get()), E_INVALIDARG) << "a colour space it cannot make";
    format->put_ColorSpace(64);
    // No height is put here, so success depends on a new format object starting with a height of
    // at least 1.
    ASSERT_EQ(transform->SetVideoFormat(format.Get()), S_OK);
    EXPECT_EQ(transform->put_ResizeMode(3), E_INVALIDARG);
    EXPECT_EQ(transform->put_DstBorderGrayScale(256), E_INVALIDARG);
    EXPECT_EQ(transform->put_CropScale(10), E_NOTIMPL);

    // Inputs that are no readable picture.
    auto small = Create<IQivUncompressedVideoFrame>(CLSID_CQivUncompressedVideoFrame);
    small->put_Width(100);
    small->put_Height(100);
    small->SetDefaultStrides();
    // 10 bytes, where a 100 x 100 picture needs thousands in any supported colour space.
    small->AllocateBuffer(10);
    auto noBuffer = Create<IQivUncompressedVideoFrame>(CLSID_CQivUncompressedVideoFrame);
    noBuffer->put_Width(8);
    noBuffer->put_Height(8);
    noBuffer->SetDefaultStrides();
    // The 8 x 8 picture needs 8 x 4 = 32 bytes a row; its stride is then cut to 8.
    auto narrow = MakePicture(64, 8, 8);
    narrow->put_Stride(0, 8); // rows shorter than their pixels
    auto audio = Create<IUnknown>(CLSID_CQivAudioData);
    // The casts give the list one element type, IUnknown*. The transform still has its valid
    // format, so each failure is due to the input.
    for (IUnknown* input : {static_cast<IUnknown*>(small.Get()), static_cast<IUnknown*>(noBuffer.Get()),
                            static_cast<IUnknown*>(narrow.Get()), audio.Get()}) {
        HRESULT hr = transform->TransformFrame(input, out.Put());
        EXPECT_TRUE(FAILED(hr));
        // A failed call must leave a null output, not the result of an earlier one.
        EXPECT_FALSE(out);
    }
    EXPECT_EQ(transform->TransformFrame(nullptr, out.Put()), E_POINTER);
    EXPECT_EQ(transform->TransformFrame(good.Get(), nullptr), E_POINTER);
    EXPECT_EQ(transform->ReleaseBuffers(), S_OK);
    // Also shows that the format survives ReleaseBuffers and the refused inputs.
    EXPECT_EQ(transform->TransformFrame(good.Get(), out.Put()), S_OK) << "a new scaler after ReleaseBuffers";
}

TEST_F(MediaFrameTest, DeinterlaceBlendsTheFieldsOfInterlacedPictures)
{
    // Alternate rows black and white: the 1-2-1 blend makes the inner rows an even grey.
    auto picture = MakePicture(64, 4, 6);
    LONG stride = 0;
    BYTE* plane = nullptr;
    picture->get_Stride(0, &stride);
    picture->get_Plane(0, &plane);
    for (int y = 0; y < 6; ++y) {
        std::memset(plane + y * stride, y % 2 ? 255 : 0, static_cast<size_t>(stride));
    }
    // Deinterlacing needs this mark as well as DeinterlaceEnabled.
    picture->put_Interlaced(VARIANT_TRUE);
    // Same size and colour space as the picture, so scaling adds no mixing of rows.
    // DeinterlaceMethod is not put, so blending has to be the default.
    auto transform = TransformTo(64, 4, 6);
    ASSERT_EQ(transform->put_DeinterlaceEnabled(VARIANT_TRUE), S_OK);
    ComPtr<IUnknown> out;
    ASSERT_EQ(transform->TransformFrame(picture.Get(), out.Put()), S_OK);
    auto result = out.As<IQivUncompressedVideoFrame>();
    // Row 2 is black between white rows: (255 + 2 x 0 + 255) / 4 = 127.5. Row 3 is the reverse and
    // gives the same. The outer rows have only one neighbour and are not checked.
    EXPECT_NEAR(PixelAt(result.Get(), 1, 2).g, 128, 1);
    EXPECT_NEAR(PixelAt(result.Get(), 1, 3).g, 128, 1);
    // Starts as true, so the getter has to write the false expected below: a deinterlaced result
    // is no longer marked interlaced.
    VARIANT_BOOL interlaced = VARIANT_TRUE;
    result->get_Interlaced(&interlaced);
    EXPECT_EQ(interlaced, VARIANT_FALSE);

    // A transform on another thread, which initialises COM for itself.
    HRESULT threadResult = E_FAIL;
    std::thread worker([&] {
        // If this fails, threadResult stays E_FAIL and the test reports it.
        if (SUCCEEDED(CoInitialize(nullptr))) {
            ComPtr<IUnknown> converted;
            threadResult =
                TransformTo(QivColorSpaceYUV420, 2, 2)->TransformFrame(picture.Get(), converted.Put());
            // Released by hand, because converted would otherwise outlive the CoUninitialize
            // below. The transform, a temporary, is already gone.
            converted = nullptr;
            CoUninitialize();
        }
    });
    // Once join has returned, threadResult can be read without a race.
    worker.join();
    EXPECT_EQ(threadResult, S_OK);
}

} // namespace
