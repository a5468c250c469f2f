// Reading animated PNG files: files made by the ffmpeg command and hand-assembled files with
// partial frames and every dispose and blend operation, through the component's object; damaged
// and lying files through the reader itself.

#include "components/imageseq/CApngReader.h"
#include "components/imageseq/tests/ApngBuilder.h"
#include "components/imageseq/tests/TestMedia.h"

#include "platform/com/ComBstr.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace TestMedia;

namespace {

// Samples R, G, B, A of a region.
std::vector<uint8_t> Rgba(uint32_t w, uint32_t h, const std::function<uint32_t(uint32_t, uint32_t)>& argb)
{
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < h; ++y) {
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t v = argb(x, y);
            out.push_back(uint8_t(v >> 16));
            out.push_back(uint8_t(v >> 8));
            out.push_back(uint8_t(v));
            out.push_back(uint8_t(v >> 24));
        }
    }
    return out;
}

uint32_t PixelAt(const std::vector<uint8_t>& bgra, int width, int x, int y)
{
    const uint8_t* p = bgra.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Four frames on an 8 x 8 canvas: a red key frame; a half-transparent blue 4 x 4 square blended
// over it and disposed to the previous picture; a green 2 x 2 corner drawn as source and
// disposed to the background; a 3 x 3 region of clear pixels with one yellow pixel blended over.
ApngBuilder PartialFrames()
{
    ApngBuilder b;
    b.frames.push_back({0, 0, 8, 8, 1, 10, 0, 0, Rgba(8, 8, [](uint32_t, uint32_t) { return 0xFFFF0000u; })});
    b.frames.push_back(
        {2, 2, 4, 4, 20, 100, 2, 1, Rgba(4, 4, [](uint32_t, uint32_t) { return 0x800000FFu; })});
    b.frames.push_back({0, 0, 2, 2, 0, 0, 1, 0, Rgba(2, 2, [](uint32_t, uint32_t) { return 0xFF00FF00u; })});
    b.frames.push_back({5, 5, 3, 3, 1, 10, 0, 1, Rgba(3, 3, [](uint32_t x, uint32_t y) {
                            return x == 1 && y == 1 ? 0xFFFFFF00u : 0x00000000u;
                        })});
    return b;
}

class ApngReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        folder_ = ScratchFolder();
    }
    void TearDown() override { CoUninitialize(); }
    std::string Save(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string path = folder_ + "/" + name;
        WriteAll(path, bytes);
        return path;
    }
    std::string folder_;
};

TEST_F(ApngReaderTest, FileMadeByFfmpegReadsAsItsDecoderShowsIt)
{
    std::string path = folder_ + "/testsrc.png";
    ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=32x24:rate=10",
                       "-frames:v", "5", "-plays", "2", "-f", "apng", path}),
              0);
    auto expected = DecodeWithFfmpeg(path, 32, 24);
    ASSERT_EQ(expected.size(), 5u);
    HRESULT hr = E_FAIL;
    auto frames = ReadVideo(path, &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(frames.size(), 5u);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].width, 32);
        EXPECT_EQ(frames[i].height, 24);
        EXPECT_EQ(frames[i].pixels, expected[i]) << "frame " << i;
        EXPECT_DOUBLE_EQ(frames[i].timeStamp, 100.0 * double(i));
        EXPECT_DOUBLE_EQ(frames[i].duration, 100.0);
    }

    auto file = CreateObject();
    ASSERT_EQ(file->OpenFile(Com::Bstr(U16(path)).Get()), S_OK);
    LONG type = 0;
    file->get_FileType(&type);
    EXPECT_EQ(type, 2);
    VARIANT v;
    VariantInit(&v);
    file->GetAdditionalParam(Com::Bstr(u"loopcount").Get(), &v);
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 2);
    file->GetAdditionalParam(Com::Bstr(u"framescount").Get(), &v);
    EXPECT_EQ(v.lVal, 5);
    double duration = 0;
    file->get_videoDuration(&duration);
    EXPECT_DOUBLE_EQ(duration, 500.0);
}

TEST_F(ApngReaderTest, PartialFramesFollowTheirDisposeAndBlendOperations)
{
    std::string path = Save("partial.png", PartialFrames().Build());
    auto expected = DecodeWithFfmpeg(path, 8, 8);
    HRESULT hr = E_FAIL;
    auto frames = ReadVideo(path, &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(frames.size(), 4u);
    ASSERT_EQ(expected.size(), 4u);

    // Times: 100, 200, 10 (0/0 is 1/100 s) and 100 ms.
    const double stamps[] = {0, 100, 300, 310};
    const double lengths[] = {100, 200, 10, 100};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(frames[i].timeStamp, stamps[i]) << i;
        EXPECT_DOUBLE_EQ(frames[i].duration, lengths[i]) << i;
        // The outside decoder composes the same pictures (its blend may round differently by 1).
        for (size_t b = 0; b < expected[i].size(); ++b) {
            ASSERT_NEAR(frames[i].pixels[b], expected[i][b], 1) << "frame " << i << " byte " << b;
        }
    }
    // Blue at half alpha over red: M = 127 x 255, N = 65025.
    EXPECT_EQ(PixelAt(frames[1].pixels, 8, 3, 3), 0xFF7F0080u);
    EXPECT_EQ(PixelAt(frames[1].pixels, 8, 0, 0), 0xFFFF0000u);
    // The blue square is gone again (dispose to previous), the green corner is drawn.
    EXPECT_EQ(PixelAt(frames[2].pixels, 8, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(frames[2].pixels, 8, 1, 1), 0xFF00FF00u);
    // The corner was cleared (dispose to background); clear pixels blended over leave red.
    EXPECT_EQ(PixelAt(frames[3].pixels, 8, 0, 0), 0x00000000u);
    EXPECT_EQ(PixelAt(frames[3].pixels, 8, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(frames[3].pixels, 8, 6, 6), 0xFFFFFF00u);
}

TEST_F(ApngReaderTest, SeekingComposesFromTheKeyFrame)
{
    std::string path = Save("partial.png", PartialFrames().Build());
    auto sequential = ReadVideo(path);
    ASSERT_EQ(sequential.size(), 4u);
    auto file = CreateObject();
    ASSERT_EQ(file->OpenFile(Com::Bstr(U16(path)).Get()), S_OK);
    for (int i = 0; i < 4; ++i) {
        Com::ComPtr<IUnknown> frame;
        ASSERT_EQ(file->ReadVideo(frame.Put()), S_OK);
    }
    // Back to 150 ms: frame 1, composed again from frame 0.
    ASSERT_EQ(file->Seek(150), S_OK);
    Com::ComPtr<IUnknown> frame;
    ASSERT_EQ(file->ReadVideo(frame.Put()), S_OK);
    ReadFrame f = ToReadFrame(frame.Get());
    EXPECT_EQ(f.pixels, sequential[1].pixels);
    EXPECT_DOUBLE_EQ(f.timeStamp, 150);
    EXPECT_DOUBLE_EQ(f.duration, 150);
    Com::ComPtr<IQivMediaData> data;
    frame->QueryInterface(IID_IQivMediaData, data.PutVoid());
    VARIANT_BOOL discontinuity = 0;
    data->get_IsDiscontinuity(&discontinuity);
    EXPECT_EQ(discontinuity, VARIANT_TRUE);

    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = 3;
    ASSERT_EQ(file->SetAdditionalParam(Com::Bstr(u"seektoframe").Get(), v), S_OK);
    frame.Reset();
    ASSERT_EQ(file->ReadVideo(frame.Put()), S_OK);
    f = ToReadFrame(frame.Get());
    EXPECT_EQ(f.pixels, sequential[3].pixels);
    EXPECT_DOUBLE_EQ(f.timeStamp, 310);

    ASSERT_EQ(file->Seek(410), S_OK);
    frame.Reset();
    EXPECT_EQ(file->ReadVideo(frame.Put()), S_OK);
    EXPECT_EQ(frame.Get(), nullptr);
}

TEST_F(ApngReaderTest, DefaultImageOutsideTheAnimationIsNoFrame)
{
    ApngBuilder b = PartialFrames();
    b.defaultImage = Rgba(8, 8, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; });
    std::string path = Save("default.png", b.Build());
    CApngReader reader;
    ASSERT_TRUE(reader.Open(U16(path)));
    EXPECT_EQ(reader.FrameCount(), 4);
    EXPECT_EQ(reader.KeyFrameAtOrBefore(3), 0);
    std::vector<uint8_t> canvas(8 * 8 * 4);
    reader.ComposeFrameTo(0, canvas.data());
    EXPECT_EQ(PixelAt(canvas, 8, 4, 4), 0xFFFF0000u);
}

TEST_F(ApngReaderTest, RegionReachingBeyondTheCanvasIsClipped)
{
    ApngBuilder b;
    b.width = 4;
    b.height = 4;
    b.frames.push_back({0, 0, 4, 4, 1, 10, 0, 0, Rgba(4, 4, [](uint32_t, uint32_t) { return 0xFF000000u; })});
    b.frames.push_back({2, 3, 3, 2, 1, 10, 0, 0, Rgba(3, 2, [](uint32_t x, uint32_t y) {
                            return 0xFF000000u | (x * 0x40u) << 16 | (y * 0x40u + 1);
                        })});
    std::string path = Save("clipped.png", b.Build());
    CApngReader reader;
    ASSERT_TRUE(reader.Open(U16(path)));
    std::vector<uint8_t> canvas(4 * 4 * 4);
    reader.ComposeFrameTo(0, canvas.data());
    reader.ComposeFrameTo(1, canvas.data());
    EXPECT_EQ(PixelAt(canvas, 4, 2, 3), 0xFF000001u);
    EXPECT_EQ(PixelAt(canvas, 4, 3, 3), 0xFF400001u);
    EXPECT_EQ(PixelAt(canvas, 4, 1, 3), 0xFF000000u);
    EXPECT_EQ(PixelAt(canvas, 4, 2, 2), 0xFF000000u);
}

TEST_F(ApngReaderTest, SixteenBitTransparencyComparesAllSixteenBits)
{
    ApngBuilder b;
    b.width = 2;
    b.height = 1;
    b.depth = 16;
    b.colorType = 2;
    b.trns = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    // Pixel 0 is the transparent colour; pixel 1 differs from it in a low byte only.
    b.frames.push_back(
        {0, 0, 2, 1, 1, 10, 0, 0, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0x12, 0x35, 0x56, 0x78, 0x9A, 0xBC}});
    std::string path = Save("sixteen.png", b.Build());
    CApngReader reader;
    ASSERT_TRUE(reader.Open(U16(path)));
    std::vector<uint8_t> canvas(2 * 4);
    reader.ComposeFrameTo(0, canvas.data());
    EXPECT_EQ(PixelAt(canvas, 2, 0, 0), 0x00000000u);
    EXPECT_EQ(PixelAt(canvas, 2, 1, 0), 0xFF12569Au);
}

TEST_F(ApngReaderTest, DelaysOfZeroAndFirstDisposeToPreviousFollowTheRules)
{
    ApngBuilder b = PartialFrames();
    b.frames[0].delayNum = 3;
    b.frames[0].delayDen = 0;
    b.frames[0].dispose = 2;
    std::string path = Save("rules.png", b.Build());
    CApngReader reader;
    ASSERT_TRUE(reader.Open(U16(path)));
    EXPECT_DOUBLE_EQ(reader.FrameDelay(0), 30.0);
    EXPECT_DOUBLE_EQ(reader.FrameDelay(2), 10.0);
    EXPECT_DOUBLE_EQ(reader.FrameDelay(4), -1.0);
    // The first frame's dispose to previous clears to the background.
    std::vector<uint8_t> canvas(8 * 8 * 4);
    reader.ComposeFrameTo(0, canvas.data());
    reader.ComposeFrameTo(1, canvas.data());
    EXPECT_EQ(PixelAt(canvas, 8, 0, 0), 0x00000000u);
    EXPECT_EQ(PixelAt(canvas, 8, 3, 3), 0x800000FFu);
}

TEST_F(ApngReaderTest, PlainPngIsLeftToTheImageProcessor)
{
    std::string path = folder_ + "/plain.png";
    ASSERT_EQ(
        RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=24x20", "-frames:v", "1", path}),
        0);
    // The same picture interlaced (Adam7) reads the same.
    std::string interlaced = folder_ + "/plain-interlaced.png";
    ASSERT_EQ(RunTool({"convert", path, "-interlace", "PNG", interlaced}), 0);
    auto expected = DecodeWithFfmpeg(path, 24, 20);
    ASSERT_EQ(expected.size(), 1u);
    for (const std::string& file : {path, interlaced}) {
        SCOPED_TRACE(file);
        CApngReader reader;
        EXPECT_FALSE(reader.Open(U16(file)));
        HRESULT hr = E_FAIL;
        auto frames = ReadVideo(file, &hr, 2);
        EXPECT_EQ(hr, S_OK);
        ASSERT_FALSE(frames.empty());
        EXPECT_EQ(frames[0].pixels, expected[0]);
    }
}

// The IHDR data and the joined IDAT data of a PNG file.
bool PngParts(const std::vector<uint8_t>& png, std::vector<uint8_t>& ihdr, std::vector<uint8_t>& data)
{
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length =
            uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
        const std::string type(png.begin() + long(at) + 4, png.begin() + long(at) + 8);
        if (at + 12 + length > png.size()) {
            return false;
        }
        const auto body = png.begin() + long(at) + 8;
        if (type == "IHDR") {
            ihdr.assign(body, body + length);
        } else if (type == "IDAT") {
            data.insert(data.end(), body, body + length);
        }
        at += 12 + length;
    }
    return ihdr.size() == 13 && !data.empty();
}

void PutBe(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}

// Interlaced (Adam7) animations: every frame's data is stored in seven passes. The frames are the
// pixel data of PNG files ImageMagick wrote interlaced (pngcheck confirms it), put into fdAT
// chunks: a whole-canvas frame of odd size, a region inside it, and a 3 x 2 region that reaches
// past the canvas's corner (passes without pixels, clipped rows and columns). Each composed
// frame is the pictures ImageMagick reads from the same sources, pixel for pixel with alpha.
TEST_F(ApngReaderTest, InterlacedFramesAreReassembledFromTheirPasses)
{
    struct Source
    {
        uint32_t x, y, width, height;
    };
    const Source sources[] = {{0, 0, 37, 23}, {5, 3, 13, 7}, {35, 21, 3, 2}};
    std::vector<std::vector<uint8_t>> data;
    std::vector<std::vector<uint8_t>> pixels; // BGRA of each source, as ImageMagick reads it
    std::vector<uint8_t> ihdr;
    for (size_t i = 0; i < 3; ++i) {
        const Source& s = sources[i];
        const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
        const std::string plain = folder_ + "/source" + std::to_string(i) + ".png";
        const std::string interlaced = folder_ + "/interlaced" + std::to_string(i) + ".png";
        const std::string raw = folder_ + "/source" + std::to_string(i) + ".bgra";
        ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                           "gradients=size=" + size + ":seed=" + std::to_string(i + 5), "-vf",
                           "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='mod(X*29+Y*13+" +
                               std::to_string(i * 50) + ",256)'",
                           "-frames:v", "1", plain}),
                  0);
        ASSERT_EQ(RunTool({"convert", plain, "-interlace", "PNG", "PNG32:" + interlaced}), 0);
        std::string check;
        ASSERT_EQ(RunTool({"pngcheck", interlaced}, &check), 0) << check;
        ASSERT_NE(check.find("interlaced"), std::string::npos) << check;
        ASSERT_EQ(RunTool({"convert", plain, "-depth", "8", "BGRA:" + raw}), 0);
        pixels.push_back(ReadAll(raw));
        ASSERT_EQ(pixels.back().size(), size_t(s.width) * s.height * 4);
        std::vector<uint8_t> header;
        data.emplace_back();
        ASSERT_TRUE(PngParts(ReadAll(interlaced), header, data.back()));
        ASSERT_EQ(header[9], 6);  // RGBA
        ASSERT_EQ(header[12], 1); // Adam7
        if (i == 0) {
            ihdr = header;
        }
    }
    std::vector<uint8_t> file = {137, 80, 78, 71, 13, 10, 26, 10};
    ApngBuilder::Chunk(file, "IHDR", ihdr);
    std::vector<uint8_t> actl;
    PutBe(actl, 3, 4);
    PutBe(actl, 0, 4);
    ApngBuilder::Chunk(file, "acTL", actl);
    uint32_t sequence = 0;
    for (size_t i = 0; i < 3; ++i) {
        const Source& s = sources[i];
        std::vector<uint8_t> fctl;
        for (uint32_t v : {sequence++, s.width, s.height, s.x, s.y}) {
            PutBe(fctl, v, 4);
        }
        PutBe(fctl, 1, 2);
        PutBe(fctl, 10, 2);
        fctl.push_back(0); // no dispose
        fctl.push_back(0); // source
        ApngBuilder::Chunk(file, "fcTL", fctl);
        if (i == 0) {
            ApngBuilder::Chunk(file, "IDAT", data[i]);
        } else {
            std::vector<uint8_t> fdat;
            PutBe(fdat, sequence++, 4);
            fdat.insert(fdat.end(), data[i].begin(), data[i].end());
            ApngBuilder::Chunk(file, "fdAT", fdat);
        }
    }
    ApngBuilder::Chunk(file, "IEND", {});
    const std::string path = Save("interlaced.png", file);

    // The canvas each frame should leave: the sources drawn over each other, clipped; pixels of
    // alpha 0 are transparent black.
    std::vector<uint8_t> expected(37 * 23 * 4, 0);
    CApngReader reader;
    ASSERT_TRUE(reader.Open(U16(path)));
    ASSERT_EQ(reader.FrameCount(), 3);
    std::vector<std::vector<uint8_t>> composed;
    for (int n = 0; n < 3; ++n) {
        const Source& s = sources[n];
        for (uint32_t y = 0; y < s.height && s.y + y < 23; ++y) {
            for (uint32_t x = 0; x < s.width && s.x + x < 37; ++x) {
                const uint8_t* from = pixels[size_t(n)].data() + (size_t(y) * s.width + x) * 4;
                uint8_t* to = expected.data() + ((size_t(s.y) + y) * 37 + s.x + x) * 4;
                for (int c = 0; c < 4; ++c) {
                    to[c] = from[3] == 0 ? 0 : from[c];
                }
            }
        }
        std::vector<uint8_t> canvas(37 * 23 * 4);
        reader.ComposeFrameTo(n, canvas.data());
        EXPECT_EQ(canvas, expected) << "frame " << n;
        composed.push_back(canvas);
    }
    EXPECT_NE(composed[0], composed[1]);
    EXPECT_NE(composed[1], composed[2]);

    // The component plays the same frames through its own reader.
    HRESULT hr = E_FAIL;
    auto frames = ReadVideo(path, &hr);
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2].width, 37);
}

// Every length of a valid file: a truncated file is refused or reads with incomplete rows,
// never out of bounds.
TEST_F(ApngReaderTest, TruncatedFilesAreRefusedOrReadSafely)
{
    std::vector<uint8_t> bytes = PartialFrames().Build();
    std::string path = folder_ + "/cut.png";
    std::vector<uint8_t> canvas(8 * 8 * 4);
    int opened = 0;
    for (size_t length = 0; length < bytes.size(); ++length) {
        WriteAll(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(length)));
        CApngReader reader;
        if (reader.Open(U16(path))) {
            ++opened;
            for (int i = 0; i < reader.FrameCount(); ++i) {
                reader.ComposeFrameTo(i, canvas.data());
            }
        }
    }
    EXPECT_GT(opened, 0);
    EXPECT_EQ(ReadVideo(path).size(), 4u) << "the file one byte short of IEND's CRC still reads";
}

TEST_F(ApngReaderTest, LyingSizesAreRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        b[at] = uint8_t(v >> 24);
        b[at + 1] = uint8_t(v >> 16);
        b[at + 2] = uint8_t(v >> 8);
        b[at + 3] = uint8_t(v);
    };
    // Layout of PartialFrames(): IHDR at 8 (data at 16), acTL at 33, fcTL at 53 (data at 61).
    const Case cases[] = {
        {"huge canvas", [&](std::vector<uint8_t>& b) { put32(b, 16, 0x7FFFFFFF), put32(b, 20, 0x7FFFFFFF); }},
        {"canvas of 2^16 x 2^16", [&](std::vector<uint8_t>& b) { put32(b, 16, 65536), put32(b, 20, 65536); }},
        {"zero width", [&](std::vector<uint8_t>& b) { put32(b, 16, 0); }},
        {"frame wider than the canvas", [&](std::vector<uint8_t>& b) { put32(b, 65, 0x40000000); }},
        {"frame of zero height", [&](std::vector<uint8_t>& b) { put32(b, 69, 0); }},
        {"short fcTL", [&](std::vector<uint8_t>& b) { put32(b, 53, 12); }},
        {"bit depth 3", [&](std::vector<uint8_t>& b) { b[24] = 3; }},
        {"palette of 16 bits", [&](std::vector<uint8_t>& b) { b[24] = 16, b[25] = 3; }},
        {"no signature", [&](std::vector<uint8_t>& b) { b[1] = 'Q'; }},
        {"acTL renamed", [&](std::vector<uint8_t>& b) { b[37] = 'x'; }},
        {"header checksum wrong", [&](std::vector<uint8_t>& b) { b[32] ^= 0x01; }},
        {"header changed under its checksum", [&](std::vector<uint8_t>& b) { put32(b, 16, 4); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = PartialFrames().Build();
        ASSERT_EQ(std::string(bytes.begin() + 57, bytes.begin() + 61), "fcTL");
        const bool checksumCase = std::string(c.name).starts_with("header ");
        c.damage(bytes);
        // The other cases lie in the header's fields with a right checksum, so that the field
        // itself is what the reader refuses.
        if (!checksumCase) {
            put32(bytes, 29, static_cast<uint32_t>(crc32(0, bytes.data() + 12, 17)));
        }
        std::string path = Save("lying.png", bytes);
        CApngReader reader;
        EXPECT_FALSE(reader.Open(U16(path))) << c.name;
    }
}

TEST_F(ApngReaderTest, ChunkLengthsPastTheEndStopTheWalk)
{
    std::vector<uint8_t> bytes = PartialFrames().Build();
    // The second frame's fdAT claims 2 GiB: the walk ends there and only the first frame is left.
    size_t at = 0;
    for (size_t i = 8; i + 8 < bytes.size(); ++i) {
        if (std::equal(bytes.begin() + std::ptrdiff_t(i), bytes.begin() + std::ptrdiff_t(i + 4), "fdAT")) {
            at = i - 4;
            break;
        }
    }
    ASSERT_NE(at, 0u);
    bytes[at] = 0x7F;
    std::string path = Save("long.png", bytes);
    CApngReader reader;
    ASSERT_TRUE(reader.Open(U16(path)));
    EXPECT_EQ(reader.FrameCount(), 1);
    std::vector<uint8_t> canvas(8 * 8 * 4);
    reader.ComposeFrameTo(0, canvas.data());
    EXPECT_EQ(PixelAt(canvas, 8, 7, 7), 0xFFFF0000u);
}

} // namespace
