// The media-frame helpers against the real media-data, format and image-transform components.

#include "foundation/MediaFrameHelpers.h"

#include "foundation/ImageHelpers.h"

#include "suite/QivFrameKit3/QivFrameKit3.h"
#include "suite/QivPictureWarp3/QivPictureWarp3.h"

#include "platform/com/Com.h"
#include "platform/com/ComObject.h"
#include "platform/com/DispatchImpl.h"
#include "platform/vcl/Graphics.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using Com::ComPtr;

namespace {

class MediaFrameHelpersTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }

    static ComPtr<IQivUncompressedVideoFrame> Frame(IUnknown* unknown)
    {
        ComPtr<IQivUncompressedVideoFrame> frame;
        if (unknown) {
            unknown->QueryInterface(__uuidof(IQivUncompressedVideoFrame), frame.PutVoid());
        }
        return frame;
    }

    struct Shape
    {
        LONG width = 0, height = 0, space = 0, stride = 0, size = 0;
    };
    static Shape ShapeOf(IUnknown* unknown)
    {
        Shape shape;
        ComPtr<IQivUncompressedVideoFrame> frame = Frame(unknown);
        if (frame) {
            frame->get_Width(&shape.width);
            frame->get_Height(&shape.height);
            frame->get_ColorSpace(&shape.space);
            frame->get_Stride(0, &shape.stride);
            frame->get_BufferSize(&shape.size);
        }
        return shape;
    }
    static BYTE* BufferOf(IUnknown* unknown)
    {
        BYTE* buffer = nullptr;
        Frame(unknown)->get_Buffer(&buffer);
        return buffer;
    }

    // A width x height BGRA picture, bottom row first, whose pixel i has the bytes i, i+1, i+2, 0x80.
    static ComPtr<IUnknown> Numbered(long width, long height, std::vector<unsigned char>* bytes = nullptr)
    {
        std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4));
        for (size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = static_cast<unsigned char>(i / 4);
            pixels[i + 1] = static_cast<unsigned char>(i / 4 + 1);
            pixels[i + 2] = static_cast<unsigned char>(i / 4 + 2);
            pixels[i + 3] = 0x80;
        }
        ComPtr<IUnknown> frame;
        EXPECT_TRUE(PX3::ByteArrayToVideoData(pixels.data(), width, height, frame.Put(), true));
        if (bytes) {
            *bytes = pixels;
        }
        return frame;
    }
};

constexpr LONG kBottomUpBGRA = static_cast<LONG>(0x80000040u);

TEST_F(MediaFrameHelpersTest, CreateVideoDataMakesABottomUpBgraPicture)
{
    ComPtr<IUnknown> frame;
    ASSERT_TRUE(PX3::CreateVideoData(2, 2, 1, 1, frame.Put()));
    Shape shape = ShapeOf(frame.Get());
    EXPECT_EQ(shape.width, 2);
    EXPECT_EQ(shape.height, 2);
    EXPECT_EQ(shape.space, kBottomUpBGRA);
    EXPECT_EQ(shape.stride, 8);
    EXPECT_EQ(shape.size, 16);
    LONG aspect = 0;
    Frame(frame.Get())->get_AspectRatioX(&aspect);
    EXPECT_EQ(aspect, 1);
}

TEST_F(MediaFrameHelpersTest, CreateAudioDataIsSilenceAfterAWaveHeader)
{
    ComPtr<IUnknown> audio;
    ASSERT_TRUE(PX3::CreateAudioData(8000, 16, 2, 100.0, audio.Put()));
    ComPtr<IQivAudioData> data;
    ASSERT_EQ(audio.As(&data), S_OK);
    LONG size = 0;
    data->get_BufferSize(&size);
    EXPECT_EQ(size, 800 * 4 + 18);
    BYTE* buffer = nullptr;
    data->get_Buffer(&buffer);
    ASSERT_NE(buffer, nullptr);
    const unsigned char header[18] = {1, 0, 2, 0, 0x40, 0x1F, 0, 0, 0x00, 0x7D, 0, 0, 4, 0, 16, 0, 0, 0};
    EXPECT_EQ(std::memcmp(buffer, header, 18), 0);
    for (LONG i = 18; i < size; ++i) {
        ASSERT_EQ(buffer[i], 0) << i;
    }
    double duration = 0;
    data->get_Duration(&duration);
    EXPECT_DOUBLE_EQ(duration, 100.0);
    LONG rate = 0;
    data->get_SampleRate(&rate);
    EXPECT_EQ(rate, 8000);

    // Sizes a buffer cannot hold are refused, not wrapped.
    EXPECT_FALSE(PX3::CreateAudioData(48000, 16, 2, 1e12, audio.Put()));
    EXPECT_FALSE(PX3::CreateAudioData(48000, 16, 2, -5.0, audio.Put()));
}

TEST_F(MediaFrameHelpersTest, SetTimeDataSetsTheDurationOnlyWhenNotNegative)
{
    struct Case
    {
        double duration;
        bool durationSet;
    } cases[] = {{40.0, true}, {0.0, true}, {-1.0, false}};
    for (const Case& c : cases) {
        ComPtr<IUnknown> frame;
        ASSERT_TRUE(PX3::CreateVideoData(2, 2, 2, 2, frame.Put()));
        ASSERT_TRUE(PX3::SetTimeData(frame.Get(), 1234.5, c.duration));
        ComPtr<IQivMediaData> media;
        ASSERT_EQ(frame.As(&media), S_OK);
        double stamp = 0;
        media->get_TimeStamp(&stamp);
        EXPECT_DOUBLE_EQ(stamp, 1234.5);
        VARIANT_BOOL exists = VARIANT_FALSE;
        media->get_IsDurationExist(&exists);
        EXPECT_EQ(exists == VARIANT_TRUE, c.durationSet) << c.duration;
    }
    ComPtr<IUnknown> transform;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivVideoFrameTransform, nullptr, CLSCTX_ALL, IID_IUnknown,
                               transform.PutVoid()),
              S_OK);
    EXPECT_FALSE(PX3::SetTimeData(transform.Get(), 0, 0));
}

TEST_F(MediaFrameHelpersTest, ByteArrayToVideoDataCopiesOrLeavesEmpty)
{
    ComPtr<IUnknown> frame;
    ASSERT_TRUE(PX3::ByteArrayToVideoData(nullptr, 5, 3, frame.Put(), false));
    Shape shape = ShapeOf(frame.Get());
    EXPECT_EQ(shape.width, 5);
    EXPECT_EQ(shape.height, 3);
    EXPECT_EQ(shape.space, 0x40);
    EXPECT_EQ(shape.size, 60);

    std::vector<unsigned char> bytes;
    ComPtr<IUnknown> numbered = Numbered(3, 2, &bytes);
    EXPECT_EQ(ShapeOf(numbered.Get()).space, kBottomUpBGRA);
    EXPECT_EQ(std::memcmp(BufferOf(numbered.Get()), bytes.data(), bytes.size()), 0);

    for (auto [w, h] : {std::pair{0L, 3L}, {3L, 0L}, {-2L, 3L}, {70000L, 70000L}}) {
        ComPtr<IUnknown> none;
        EXPECT_FALSE(PX3::ByteArrayToVideoData(nullptr, w, h, none.Put(), true)) << w << "x" << h;
        EXPECT_FALSE(none);
    }
}

TEST_F(MediaFrameHelpersTest, VideoDataToByteArrayHandsOutTheConvertedBuffer)
{
    std::vector<unsigned char> bytes;
    ComPtr<IUnknown> frame = Numbered(4, 3, &bytes);
    ComPtr<IUnknown> holder;
    unsigned char* pixels = nullptr;
    long width = 0;
    long height = 0;
    ASSERT_TRUE(PX3::VideoDataToByteArray(frame.Get(), holder.Put(), &pixels, width, height));
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 3);
    EXPECT_EQ(pixels, BufferOf(holder.Get()));
    EXPECT_EQ(std::memcmp(pixels, bytes.data(), bytes.size()), 0);

    // A YUV picture is converted first.
    ComPtr<IQivUncompressedVideoFrame> yuv;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_ALL,
                               __uuidof(IQivUncompressedVideoFrame), yuv.PutVoid()),
              S_OK);
    yuv->put_Width(6);
    yuv->put_Height(4);
    yuv->put_AspectRatioX(6);
    yuv->put_AspectRatioY(4);
    yuv->put_ColorSpace(QivColorSpaceYUV420);
    yuv->SetDefaultStrides();
    yuv->AllocateBuffer(-1);
    ASSERT_TRUE(PX3::VideoDataToByteArray(yuv.Get(), holder.Put(), &pixels, width, height));
    EXPECT_EQ(width, 6);
    EXPECT_EQ(ShapeOf(holder.Get()).size, 6 * 4 * 4);

    // Something that is no picture gives nothing.
    ComPtr<IUnknown> audio;
    ASSERT_TRUE(PX3::CreateAudioData(8000, 16, 1, 10, audio.Put()));
    holder.Reset();
    EXPECT_FALSE(PX3::VideoDataToByteArray(audio.Get(), holder.Put(), &pixels, width, height));
    EXPECT_FALSE(holder);
    ComPtr<IUnknown> output;
    EXPECT_FALSE(PX3::VideoDataToBGRAVideoData(audio.Get(), output.Put()));
    EXPECT_FALSE(output);
}

TEST_F(MediaFrameHelpersTest, BitmapsRoundTripThroughFrames)
{
    TBitmap bitmap(3, 2);
    bitmap.SetPixelFormat(pf32bit);
    // Top row: 10 20 30 / 40 50 60 / 70 80 90; bottom row: their halves (bytes B, G, R, alpha 7).
    for (int y = 0; y < 2; ++y) {
        auto* row = static_cast<unsigned char*>(bitmap.ScanLine(y));
        for (int x = 0; x < 3; ++x) {
            for (int c = 0; c < 3; ++c) {
                row[x * 4 + c] = static_cast<unsigned char>((x * 30 + c * 10 + 10) / (y + 1));
            }
            row[x * 4 + 3] = 7;
        }
    }
    for (bool keepAlpha : {false, true}) {
        SCOPED_TRACE(keepAlpha);
        ComPtr<IUnknown> frame;
        ASSERT_TRUE(PX3::BitmapToVideoData(&bitmap, frame.Put(), true, keepAlpha));
        Shape shape = ShapeOf(frame.Get());
        EXPECT_EQ(shape.width, 3);
        EXPECT_EQ(shape.height, 2);
        EXPECT_EQ(shape.space, kBottomUpBGRA);
        const BYTE* buffer = BufferOf(frame.Get());
        // The first row of the buffer is the bitmap's bottom row.
        EXPECT_EQ(buffer[0], 5);
        EXPECT_EQ(buffer[12], 10);
        EXPECT_EQ(buffer[3], keepAlpha ? 7 : 255);

        TBitmap* back = nullptr;
        ASSERT_TRUE(PX3::VideoDataToBitmap(frame.Get(), &back));
        std::unique_ptr<TBitmap> owned(back);
        ASSERT_EQ(back->Width(), 3);
        ASSERT_EQ(back->Height(), 2);
        back->SetPixelFormat(pf32bit);
        for (int y = 0; y < 2; ++y) {
            const auto* row = static_cast<const unsigned char*>(back->ScanLine(y));
            const auto* original = static_cast<const unsigned char*>(bitmap.ScanLine(y));
            for (int i = 0; i < 12; ++i) {
                if (i % 4 != 3) {
                    EXPECT_EQ(row[i], original[i]) << y << "," << i;
                }
            }
        }
    }
    TBitmap empty;
    ComPtr<IUnknown> none;
    EXPECT_FALSE(PX3::BitmapToVideoData(&empty, none.Put(), true, false));
    EXPECT_FALSE(none);
}

// Pixels that vary as a video picture's do, with alpha bytes that are not 255.
std::vector<unsigned char> Noise(long width, long height, uint32_t seed)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width * height * 4));
    for (unsigned char& byte : pixels) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        byte = static_cast<unsigned char>(seed);
    }
    return pixels;
}

// The PNG bytes the bitmap path writes for a frame: VideoDataToBitmap, then BitmapToPNG.
std::string PngThroughBitmap(IUnknown* frame, int level)
{
    TBitmap* made = nullptr;
    if (!PX3::VideoDataToBitmap(frame, &made)) {
        return {};
    }
    std::unique_ptr<TBitmap> bitmap(made);
    long size = 0;
    std::unique_ptr<unsigned char[]> bytes(REZOVUZI::BitmapToPNG(bitmap.get(), size, level));
    return bytes ? std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<size_t>(size)) : "";
}

TEST_F(MediaFrameHelpersTest, PngOfAFrameIsTheBitmapPathsBytes)
{
    struct Case
    {
        const char* name;
        ComPtr<IUnknown> frame;
    };
    std::vector<Case> cases;
    for (bool bottomUp : {false, true}) {
        std::vector<unsigned char> pixels = Noise(107, 60, bottomUp ? 7 : 11);
        ComPtr<IUnknown> frame;
        ASSERT_TRUE(PX3::ByteArrayToVideoData(pixels.data(), 107, 60, frame.Put(), bottomUp));
        cases.push_back({bottomUp ? "bottom-up BGRA" : "top-down BGRA", frame});
    }
    // Gradients with fine grain, as video frames are, whose rows take every filter; sizes whose
    // data needs a smaller zlib window (1 x 1, 16 x 9), one chunk or several (400 x 300), and
    // pictures one pixel high or wide, for which the writer leaves out the filters that would
    // look at a row above or a pixel to the left.
    for (const auto& [w, h] : {std::pair{1, 1}, {16, 9}, {107, 60}, {400, 300}, {7, 1}, {1, 7}, {40, 1}}) {
        std::vector<unsigned char> pixels = Noise(w, h, 3);
        for (long y = 0; y < h; ++y) {
            for (long x = 0; x < w; ++x) {
                unsigned char* p = pixels.data() + (y * w + x) * 4;
                p[0] = static_cast<unsigned char>(x * 2 + p[0] % 8);
                p[1] = static_cast<unsigned char>(y * 3 + p[1] % 4);
                p[2] = static_cast<unsigned char>(200 - x + y);
            }
        }
        ComPtr<IUnknown> frame;
        ASSERT_TRUE(PX3::ByteArrayToVideoData(pixels.data(), w, h, frame.Put(), true));
        cases.push_back({"gradient", frame});
    }
    // Flat pictures: one black pixel (only "none" is left, with zlib's default strategy), and two
    // pixels in a row whose averaging filter would cost less than the two the writer may take.
    for (const auto& [w, grey] : {std::pair{1, 0}, {2, 100}}) {
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * 4, static_cast<unsigned char>(grey));
        if (w == 2) {
            std::fill(pixels.begin() + 4, pixels.end(), static_cast<unsigned char>(50));
        }
        ComPtr<IUnknown> frame;
        ASSERT_TRUE(PX3::ByteArrayToVideoData(pixels.data(), w, 1, frame.Put(), true));
        cases.push_back({"flat", frame});
    }
    // A YUV picture takes the conversion to BGRA first.
    ComPtr<IQivUncompressedVideoFrame> yuv;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_ALL,
                               __uuidof(IQivUncompressedVideoFrame), yuv.PutVoid()),
              S_OK);
    yuv->put_Width(16);
    yuv->put_Height(10);
    yuv->put_AspectRatioX(16);
    yuv->put_AspectRatioY(10);
    yuv->put_ColorSpace(QivColorSpaceYUV420);
    yuv->SetDefaultStrides();
    yuv->AllocateBuffer(-1);
    LONG size = 0;
    yuv->get_BufferSize(&size);
    std::vector<unsigned char> planes = Noise(size, 1, 5);
    std::memcpy(BufferOf(yuv.Get()), planes.data(), static_cast<size_t>(size));
    cases.push_back({"YUV", ComPtr<IUnknown>(yuv.Get())});

    for (const Case& c : cases) {
        for (int level = 0; level <= 9; ++level) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(ShapeOf(c.frame.Get()).width) +
                         " level " + std::to_string(level));
            const std::string expected = PngThroughBitmap(c.frame.Get(), level);
            ASSERT_FALSE(expected.empty());
            std::string png;
            long width = 0;
            long height = 0;
            ASSERT_TRUE(PX3::VideoDataToPng(c.frame.Get(), level, png, width, height));
            EXPECT_EQ(png, expected);
            EXPECT_EQ(width, ShapeOf(c.frame.Get()).width);
            EXPECT_EQ(height, ShapeOf(c.frame.Get()).height);
        }
    }
    ComPtr<IUnknown> audio;
    ASSERT_TRUE(PX3::CreateAudioData(8000, 16, 1, 10, audio.Put()));
    std::string png;
    long width = 0;
    long height = 0;
    EXPECT_FALSE(PX3::VideoDataToPng(audio.Get(), 1, png, width, height));
    EXPECT_FALSE(PX3::VideoDataToPng(nullptr, 1, png, width, height));

    // A side longer than the writer takes (a million pixels) is refused, as the bitmap path
    // refuses it, whichever side it is.
    for (const auto& [w, h] : {std::pair{1000001, 1}, {1, 1000001}}) {
        std::vector<unsigned char> pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 128);
        ComPtr<IUnknown> frame;
        ASSERT_TRUE(PX3::ByteArrayToVideoData(pixels.data(), w, h, frame.Put(), true));
        EXPECT_TRUE(PngThroughBitmap(frame.Get(), 1).empty());
        EXPECT_FALSE(PX3::VideoDataToPng(frame.Get(), 1, png, width, height));
    }
}

// One PNG chunk: its length, type, data and CRC.
std::string PngChunk(const std::string& type, const std::string& data)
{
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((data.size() >> shift) & 0xff);
    }
    const std::string body = type + data;
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()),
                            static_cast<uInt>(body.size()));
    out += body;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((crc >> shift) & 0xff);
    }
    return out;
}

// A PNG file of raw rows (each after a filter byte 0) with the chunks given between the header
// and the pixels.
std::string MakePng(int width, int height, int depth, int colorType, const std::vector<unsigned char>& rows,
                    const std::string& chunks = {})
{
    std::string header;
    for (uint32_t value : {static_cast<uint32_t>(width), static_cast<uint32_t>(height)}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            header += static_cast<char>((value >> shift) & 0xff);
        }
    }
    header += {static_cast<char>(depth), static_cast<char>(colorType), 0, 0, 0};
    uLongf packed = compressBound(static_cast<uLong>(rows.size()));
    std::vector<Bytef> data(packed);
    EXPECT_EQ(compress(data.data(), &packed, rows.data(), static_cast<uLong>(rows.size())), Z_OK);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + chunks +
           PngChunk("IDAT", std::string(reinterpret_cast<const char*>(data.data()), packed)) +
           PngChunk("IEND", "");
}

TEST_F(MediaFrameHelpersTest, FrameOfAPngIsTheBitmapPathsFrame)
{
    const int w = 13;
    const int h = 7;
    // h rows of w pixels of noise bytes each, every row after its filter byte 0.
    auto rows = [&](int bytesPerPixel, uint32_t seed) {
        const std::vector<unsigned char> noise = Noise(w * bytesPerPixel, h, seed);
        std::vector<unsigned char> out;
        for (int y = 0; y < h; ++y) {
            out.push_back(0);
            const auto from = noise.begin() + static_cast<long>(y) * w * bytesPerPixel;
            out.insert(out.end(), from, from + w * bytesPerPixel);
        }
        return out;
    };
    std::string palette;
    for (int i = 0; i < 256; ++i) {
        palette += {static_cast<char>(i), static_cast<char>(255 - i), static_cast<char>(i * 7)};
    }
    // The writer's file of a gradient: rows of every filter, several data chunks.
    std::vector<unsigned char> gradient = Noise(400, 300, 9);
    for (size_t i = 0; i < gradient.size(); ++i) {
        gradient[i] = static_cast<unsigned char>(i % 1600 / 5 + i / 1600 + gradient[i] % 16);
    }
    ComPtr<IUnknown> gradientFrame;
    ASSERT_TRUE(PX3::ByteArrayToVideoData(gradient.data(), 400, 300, gradientFrame.Put(), false));
    std::string filtered;
    long gw = 0;
    long gh = 0;
    ASSERT_TRUE(PX3::VideoDataToPng(gradientFrame.Get(), 6, filtered, gw, gh));
    // The same file with a byte changed at offset from its end, the chunk's CRC made right again
    // when fixCrc (a damaged data stream) or left (a damaged chunk).
    auto damaged = [&](size_t fromEnd, bool fixCrc) {
        std::string png = filtered;
        png[png.size() - fromEnd] ^= 0x55;
        if (fixCrc) {
            // The last data chunk: 12 bytes of IEND before, its data behind its type.
            const size_t end = png.size() - 12;
            size_t at = 33 + 21;
            while (
                at + 12 +
                    (static_cast<unsigned char>(png[at + 2]) << 8 | static_cast<unsigned char>(png[at + 3])) <
                end) {
                at += 12 + (static_cast<unsigned char>(png[at + 2]) << 8 |
                            static_cast<unsigned char>(png[at + 3]));
            }
            const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(png.data() + at + 4),
                                    static_cast<uInt>(end - 4 - at - 4));
            for (int i = 0; i < 4; ++i) {
                png[end - 4 + static_cast<size_t>(i)] = static_cast<char>((crc >> (24 - 8 * i)) & 0xff);
            }
        }
        return png;
    };
    const std::string text = PngChunk("tEXt", std::string("Comment\0made here", 17));
    struct Case
    {
        const char* name;
        std::string png;
        bool read; // whether the bitmap path reads it
        int width = 13;
        int height = 7;
    };
    const std::vector<Case> cases = {
        {"8-bit RGB", MakePng(w, h, 8, 2, rows(3, 1)), true},
        {"8-bit RGB with a text chunk", MakePng(w, h, 8, 2, rows(3, 1), text), true},
        {"8-bit RGB with gamma",
         MakePng(w, h, 8, 2, rows(3, 1), PngChunk("gAMA", std::string("\0\0\xb1\x8f", 4))), true},
        {"filtered rows in several data chunks", filtered, true, 400, 300},
        {"a damaged data stream", damaged(20, true), false, 400, 300},
        {"a damaged data chunk", damaged(20, false), false, 400, 300},
        {"a damaged end chunk", damaged(2, false), false, 400, 300},
        {"a header larger than its data can fill", MakePng(4000, 4000, 8, 2, rows(3, 1)), false, 4000, 4000},
        {"grey", MakePng(w, h, 8, 0, rows(1, 2)), true},
        {"palette", MakePng(w, h, 8, 3, rows(1, 3), PngChunk("PLTE", palette)), true},
        {"RGBA", MakePng(w, h, 8, 6, rows(4, 4)), true},
        {"16-bit RGB", MakePng(w, h, 16, 2, rows(6, 5)), true},
        {"RGB with a transparent colour",
         MakePng(w, h, 8, 2, rows(3, 6), PngChunk("tRNS", std::string(6, '\0'))), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> file(c.png.begin(), c.png.end());
        std::unique_ptr<TBitmap> bitmap(REZOVUZI::PNGToBitmap(file.data(), static_cast<long>(file.size())));
        ComPtr<IUnknown> frame;
        ASSERT_EQ(bitmap != nullptr, c.read);
        if (!bitmap) {
            // What the bitmap path refuses gives no frame either.
            EXPECT_FALSE(PX3::PngToVideoData(file.data(), file.size(), frame.Put()));
            continue;
        }
        ComPtr<IUnknown> expected;
        ASSERT_TRUE(PX3::BitmapToVideoData(bitmap.get(), expected.Put(), false, false));
        ASSERT_TRUE(PX3::PngToVideoData(file.data(), file.size(), frame.Put()));
        const Shape a = ShapeOf(frame.Get());
        const Shape b = ShapeOf(expected.Get());
        EXPECT_EQ(a.width, c.width);
        EXPECT_EQ(a.height, c.height);
        EXPECT_EQ(a.space, b.space);
        ASSERT_EQ(a.size, b.size);
        EXPECT_EQ(std::memcmp(BufferOf(frame.Get()), BufferOf(expected.Get()), static_cast<size_t>(a.size)),
                  0);
    }
    // Bytes that are no picture, and a file cut short, give no frame.
    std::string cut = cases[0].png.substr(0, cases[0].png.size() / 2);
    for (const std::string& bad : {std::string("not a picture"), cut}) {
        std::vector<unsigned char> file(bad.begin(), bad.end());
        ComPtr<IUnknown> frame;
        EXPECT_FALSE(PX3::PngToVideoData(file.data(), file.size(), frame.Put()));
        EXPECT_FALSE(frame);
    }
}

TEST_F(MediaFrameHelpersTest, FillByColourWritesEveryPixelInsideTheBuffer)
{
    ComPtr<IUnknown> model = Numbered(5, 3);
    ComPtr<IUnknown> filled;
    ASSERT_TRUE(PX3::FillMediaDataByColor(0x00FF0000, model.Get(), filled.Put()));
    Shape shape = ShapeOf(filled.Get());
    ASSERT_EQ(shape.width, 5);
    ASSERT_EQ(shape.height, 3);
    const BYTE* buffer = BufferOf(filled.Get());
    for (LONG i = 0; i < shape.size; i += 4) {
        ASSERT_EQ(buffer[i], 0xFF) << i;
        ASSERT_EQ(buffer[i + 1], 0x00) << i;
        ASSERT_EQ(buffer[i + 2], 0x00) << i;
        ASSERT_EQ(buffer[i + 3], 0x00) << i;
    }
    ASSERT_TRUE(PX3::FillMediaDataByColor(static_cast<long>(0x80112233), model.Get(), filled.Put()));
    buffer = BufferOf(filled.Get());
    EXPECT_EQ(buffer[0], 0x11);
    EXPECT_EQ(buffer[1], 0x22);
    EXPECT_EQ(buffer[2], 0x33);
    EXPECT_EQ(buffer[3], 0x80);
    // The model is not changed.
    EXPECT_EQ(BufferOf(model.Get())[0], 0);
}

TEST_F(MediaFrameHelpersTest, TransformsScaleFrames)
{
    ComPtr<IUnknown> frame = Numbered(8, 6);

    ComPtr<IImageTransform3> warp;
    ASSERT_EQ(CoCreateInstance(CLSID_ImageTransform3, nullptr, CLSCTX_ALL, __uuidof(IImageTransform3),
                               warp.PutVoid()),
              S_OK);
    ComPtr<IUnknown> scaled;
    ASSERT_TRUE(PX3::TransformVideoData(16, 12, warp.Get(), frame.Get(), scaled.Put()));
    Shape shape = ShapeOf(scaled.Get());
    EXPECT_EQ(shape.width, 16);
    EXPECT_EQ(shape.height, 12);
    EXPECT_EQ(shape.space, kBottomUpBGRA);

    ComPtr<IUnknown> audio;
    ASSERT_TRUE(PX3::CreateAudioData(8000, 16, 1, 10, audio.Put()));
    ComPtr<IUnknown> none;
    EXPECT_FALSE(PX3::TransformVideoData(16, 12, warp.Get(), audio.Get(), none.Put()));
    EXPECT_FALSE(PX3::TransformVideoData(0, 12, warp.Get(), frame.Get(), none.Put()));
    EXPECT_FALSE(none);

    ComPtr<IQivVideoFrameTransform> transform;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivVideoFrameTransform, nullptr, CLSCTX_ALL,
                               __uuidof(IQivVideoFrameTransform), transform.PutVoid()),
              S_OK);
    ASSERT_TRUE(PX3::TransformVideoData(4, 2, 4, 2, 0x40, transform.Get(), frame.Get(), scaled.Put()));
    shape = ShapeOf(scaled.Get());
    EXPECT_EQ(shape.width, 4);
    EXPECT_EQ(shape.space, 0x40);
    EXPECT_FALSE(PX3::TransformVideoData(4, 2, 4, 2, 0x40, transform.Get(), audio.Get(), none.Put()));
    EXPECT_FALSE(none);
}

TEST_F(MediaFrameHelpersTest, SizeEstimates)
{
    const double dvd = PX3::EstimateDVDSize(6000000, 192000, 25, 60000);
    EXPECT_NEAR(dvd, 47475734.39, 0.01);
    EXPECT_NEAR(PX3::EstimateDVDVideoBitrate(dvd, 25, 60000, 192000), 6000000, 1);

    const double bluRay = PX3::EstimateBluRaySize(6000000, 25, 24, 8, 48000, 60000);
    // 5,760 audio bytes a packet: A = ((5760 + 20) / 184 + 1) x 192 x 200.
    const double audio = ((5760.0 + 20.0) / 184.0 + 1.0) * 192.0 * 200.0;
    const double video = ((6000000.0 / 25.0 * 0.125 + 20.0) / 184.0 + 1.0) * 192.0 * 25.0;
    EXPECT_NEAR(bluRay, (audio + video) * 1.002 * 60.0, 1e-3);
    EXPECT_DOUBLE_EQ(PX3::EstimateBluRaySize(6000000, 25, 20, 8, 48000, 60000), bluRay);
    EXPECT_NEAR(PX3::EstimateBluRayVideoBitrate(bluRay, 60000, 25, 24, 8, 48000), 6000000, 1);

    // Nothing to divide by: 0, never a value made from infinity.
    EXPECT_EQ(PX3::EstimateDVDVideoBitrate(dvd, 25, 0, 192000), 0);
    EXPECT_EQ(PX3::EstimateBluRaySize(6000000, 0, 24, 8, 48000, 60000), 0.0);
    EXPECT_EQ(PX3::EstimateBluRayVideoBitrate(bluRay, 0, 25, 24, 8, 48000), 0);
    EXPECT_EQ(PX3::EstimateBluRayVideoBitrate(bluRay, 60000, 0, 24, 8, 48000), 0);
    EXPECT_EQ(PX3::EstimateDVDSize(6000000, 192000, 25, 0), 0.0);
}

// The frame transform of the media-data component with two faults it can be switched to: frames
// whose rows are padded beyond width x 4 bytes, and a frame handed out with a failing result.
// Registered in place of the component's class; otherwise it passes every call to the real one,
// made before the registration.
enum class TransformFault
{
    None,
    PaddedRows,
    FailureWithFrame,
};
TransformFault gFault = TransformFault::None;
ComPtr<IUnknown> gLastFailedFrame;

class FaultyTransform : public Com::ComObject<Com::DispatchImpl<IQivVideoFrameTransform>>
{
public:
    static ComPtr<IQivVideoFrameTransform>& Real()
    {
        static ComPtr<IQivVideoFrameTransform> real;
        return real;
    }
    HRESULT STDMETHODCALLTYPE SetVideoFormat(IUnknown* format) override
    {
        return Real()->SetVideoFormat(format);
    }
    HRESULT STDMETHODCALLTYPE get_ResizeMode(LONG* v) override { return Real()->get_ResizeMode(v); }
    HRESULT STDMETHODCALLTYPE put_ResizeMode(LONG v) override { return Real()->put_ResizeMode(v); }
    HRESULT STDMETHODCALLTYPE get_DeinterlaceEnabled(VARIANT_BOOL* v) override
    {
        return Real()->get_DeinterlaceEnabled(v);
    }
    HRESULT STDMETHODCALLTYPE put_DeinterlaceEnabled(VARIANT_BOOL v) override
    {
        return Real()->put_DeinterlaceEnabled(v);
    }
    HRESULT STDMETHODCALLTYPE get_DeinterlaceMethod(LONG* v) override
    {
        return Real()->get_DeinterlaceMethod(v);
    }
    HRESULT STDMETHODCALLTYPE put_DeinterlaceMethod(LONG v) override
    {
        return Real()->put_DeinterlaceMethod(v);
    }
    HRESULT STDMETHODCALLTYPE get_CropScale(LONG* v) override { return Real()->get_CropScale(v); }
    HRESULT STDMETHODCALLTYPE put_CropScale(LONG v) override { return Real()->put_CropScale(v); }
    HRESULT STDMETHODCALLTYPE get_DstBorderGrayScale(LONG* v) override
    {
        return Real()->get_DstBorderGrayScale(v);
    }
    HRESULT STDMETHODCALLTYPE put_DstBorderGrayScale(LONG v) override
    {
        return Real()->put_DstBorderGrayScale(v);
    }
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR n, VARIANT v) override
    {
        return Real()->SetAdditionalParam(n, v);
    }
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR n, VARIANT* v) override
    {
        return Real()->GetAdditionalParam(n, v);
    }
    HRESULT STDMETHODCALLTYPE ReleaseBuffers() override { return Real()->ReleaseBuffers(); }
    HRESULT STDMETHODCALLTYPE TransformFrame(IUnknown* input, IUnknown** output) override
    {
        HRESULT hr = Real()->TransformFrame(input, output);
        if (FAILED(hr) || gFault == TransformFault::None) {
            return hr;
        }
        if (gFault == TransformFault::FailureWithFrame) {
            gLastFailedFrame = ComPtr<IUnknown>(*output);
            return E_FAIL;
        }
        // The same picture with 16 bytes of padding after every row.
        ComPtr<IUnknown> plain;
        *plain.Put() = *output;
        *output = nullptr;
        ComPtr<IQivUncompressedVideoFrame> source;
        plain.As(&source);
        LONG width = 0, height = 0, space = 0;
        source->get_Width(&width);
        source->get_Height(&height);
        source->get_ColorSpace(&space);
        ComPtr<IQivUncompressedVideoFrame> padded;
        CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_ALL,
                         __uuidof(IQivUncompressedVideoFrame), padded.PutVoid());
        padded->put_Width(width);
        padded->put_Height(height);
        padded->put_AspectRatioX(width);
        padded->put_AspectRatioY(height);
        padded->put_ColorSpace(space);
        padded->put_Stride(0, width * 4 + 16);
        padded->AllocateBuffer((width * 4 + 16) * height);
        BYTE* buffer = nullptr;
        padded->get_Buffer(&buffer);
        padded->put_Plane(0, buffer);
        std::memset(buffer, 0xEE, static_cast<size_t>((width * 4 + 16) * height));
        *output = padded.Detach();
        return S_OK;
    }

protected:
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }
};

class FaultyTransformTest : public MediaFrameHelpersTest
{
protected:
    static void SetUpTestSuite()
    {
        MediaFrameHelpersTest::SetUpTestSuite();
        if (!FaultyTransform::Real()) {
            ASSERT_EQ(CoCreateInstance(CLSID_CQivVideoFrameTransform, nullptr, CLSCTX_ALL,
                                       __uuidof(IQivVideoFrameTransform), FaultyTransform::Real().PutVoid()),
                      S_OK);
            Com::RegisterBuiltinClass(CLSID_CQivVideoFrameTransform, &Com::CreateObject<FaultyTransform>);
        }
    }
    void TearDown() override
    {
        gFault = TransformFault::None;
        gLastFailedFrame.Reset();
    }
};

TEST_F(FaultyTransformTest, FillByColourKeepsToTheRowsOfAPaddedFrame)
{
    ComPtr<IUnknown> model = Numbered(3, 2);
    gFault = TransformFault::PaddedRows;
    ComPtr<IUnknown> filled;
    ASSERT_TRUE(PX3::FillMediaDataByColor(0x00FF0000, model.Get(), filled.Put()));
    Shape shape = ShapeOf(filled.Get());
    ASSERT_EQ(shape.stride, 3 * 4 + 16);
    ASSERT_EQ(shape.size, (3 * 4 + 16) * 2);
    const BYTE* buffer = BufferOf(filled.Get());
    for (LONG row = 0; row < 2; ++row) {
        const BYTE* line = buffer + row * shape.stride;
        for (LONG i = 0; i < 12; i += 4) {
            EXPECT_EQ(line[i], 0xFF) << row << "," << i;
            EXPECT_EQ(line[i + 2], 0x00) << row << "," << i;
        }
        for (LONG i = 12; i < shape.stride; ++i) {
            EXPECT_EQ(line[i], 0xEE) << "padding " << row << "," << i;
        }
    }

    // Padded rows are not the bytes VideoDataToByteArray promises.
    ComPtr<IUnknown> holder;
    unsigned char* bytes = nullptr;
    long width = 0;
    long height = 0;
    EXPECT_FALSE(PX3::VideoDataToByteArray(model.Get(), holder.Put(), &bytes, width, height));
    EXPECT_FALSE(holder);
}

TEST_F(FaultyTransformTest, AFrameThatComesWithAFailureIsReleased)
{
    ComPtr<IUnknown> model = Numbered(3, 2);
    gFault = TransformFault::FailureWithFrame;
    ComPtr<IUnknown> output;
    EXPECT_FALSE(PX3::VideoDataToBGRAVideoData(model.Get(), output.Put()));
    EXPECT_FALSE(output);
    ASSERT_TRUE(gLastFailedFrame);
    // Only the test's own reference is left.
    gLastFailedFrame->AddRef();
    EXPECT_EQ(gLastFailedFrame->Release(), 1u);
}

} // namespace
