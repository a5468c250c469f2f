// The WebP picture object through its class identifier, on files made at test time with cwebp
// and img2webp, checked against dwebp's pictures and ImageMagick's composed animation frames;
// and the chunk walk on hand-made layouts.

#include "ComTestSupport.h"
#include "ReaderFixtures.h"

#include "components/imagereaders/Quillread.h"
#include "components/imagereaders/WebPChunks.h"
#include "components/imagereaders/WebPFile.h"

#include "platform/com/ComBstr.h"
#include "platform/win/WinRegistry.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ReaderFixtures;
using Com::Bstr;
using Com::ComPtr;
using ComTestSupport::Picture;

namespace {

std::u16string Wide(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

void PutLE32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> out(id, id + 4);
    PutLE32(out, static_cast<uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    if (payload.size() % 2) {
        out.push_back(0);
    }
    return out;
}

std::vector<uint8_t> Riff(const std::vector<std::vector<uint8_t>>& chunks, const char* form = "WEBP",
                          const char* riff = "RIFF")
{
    std::vector<uint8_t> body(form, form + 4);
    for (const auto& c : chunks) {
        body.insert(body.end(), c.begin(), c.end());
    }
    std::vector<uint8_t> out(riff, riff + 4);
    PutLE32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> Vp8xPayload(uint32_t flags, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> p;
    PutLE32(p, flags);
    for (uint32_t v : {width - 1, height - 1}) {
        p.push_back(static_cast<uint8_t>(v));
        p.push_back(static_cast<uint8_t>(v >> 8));
        p.push_back(static_cast<uint8_t>(v >> 16));
    }
    return p;
}

// The payload of the first "VP8 " chunk of a simple lossy file.
std::vector<uint8_t> Vp8PayloadOf(const std::vector<uint8_t>& file)
{
    webp_parser::BitStream stream(file);
    webp_parser::WebPFile record;
    webp_parser::ParseWebPFile(stream, record);
    return record.payload;
}

// A PAM file of RGB_ALPHA samples (as dwebp -pam and ImageMagick write it) as top-row-first BGRA.
bool ReadPam(const std::string& path, int& width, int& height, std::vector<uint8_t>& bgra)
{
    std::vector<uint8_t> bytes = ReadFile(path);
    const std::string text(bytes.begin(), bytes.end());
    const size_t end = text.find("ENDHDR\n");
    if (text.rfind("P7\n", 0) != 0 || end == std::string::npos) {
        return false;
    }
    auto field = [&](const std::string& name) {
        size_t at = text.find("\n" + name + " ");
        return at < end ? std::stoi(text.substr(at + name.size() + 2)) : -1;
    };
    width = field("WIDTH");
    height = field("HEIGHT");
    const int depth = field("DEPTH");
    const size_t start = end + 7;
    const size_t pixels = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    if (depth != 4 || field("MAXVAL") != 255 || bytes.size() < start + pixels * 4) {
        return false;
    }
    bgra.resize(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* rgba = bytes.data() + start + i * 4;
        bgra[i * 4] = rgba[2];
        bgra[i * 4 + 1] = rgba[1];
        bgra[i * 4 + 2] = rgba[0];
        bgra[i * 4 + 3] = rgba[3];
    }
    return true;
}

// The first pixel at which two BGRA pictures differ, as text; empty when they are the same.
std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width)
{
    if (a.size() != b.size()) {
        return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            size_t pixel = i / 4;
            return "pixel " + std::to_string(pixel % width) + "," + std::to_string(pixel / width) +
                   " channel " + std::to_string(i % 4) + ": " + std::to_string(a[i]) + " against " +
                   std::to_string(b[i]);
        }
    }
    return {};
}

class ImageWebPTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ComTestSupport::StartCom();
        available_ = HaveTool("cwebp") && HaveTool("dwebp") && HaveTool("ffmpeg");
        if (!available_) {
            return;
        }
        dir_ = TempFolder();
        MakePng(Path("src.png"), 96, 64);
        MakePng(Path("alpha.png"), 96, 64, true);
        RunTool({"cwebp", "-quiet", "-q", "90", Path("src.png"), "-o", Path("lossy.webp")});
        RunTool({"cwebp", "-quiet", "-lossless", Path("src.png"), "-o", Path("lossless.webp")});
        RunTool({"cwebp", "-quiet", "-q", "90", Path("alpha.png"), "-o", Path("alpha.webp")});
        RunTool(
            {"cwebp", "-quiet", "-lossless", "-exact", Path("alpha.png"), "-o", Path("alpha-lossless.webp")});
    }

    void SetUp() override
    {
        if (!available_) {
            GTEST_SKIP() << "cwebp, dwebp or ffmpeg is missing";
        }
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ImageWebP, nullptr, CLSCTX_INPROC_SERVER, IID_IImageWebP,
                                               reader_.PutVoid())));
    }

    static std::string Path(const std::string& name) { return dir_ + "/" + name; }
    HRESULT Open(const std::string& path) { return reader_->OpenFile(Bstr(Wide(path)).Get()); }

    void ExpectMatchesReference(const std::string& path, const std::string& referenceOf)
    {
        ASSERT_EQ(Open(path), 0);
        ComPtr<IUnknown> out;
        ASSERT_EQ(reader_->GetImage(out.Put()), S_OK);
        Picture picture;
        ASSERT_TRUE(ComTestSupport::ReadPicture(out.Get(), picture));
        ASSERT_EQ(picture.width, 96);
        ASSERT_EQ(picture.height, 64);
        std::string reference = path + ".png";
        ASSERT_EQ(RunTool({"dwebp", "-quiet", referenceOf, "-o", reference}), 0);
        std::vector<uint8_t> expected;
        ASSERT_TRUE(ReadBgra(reference, 96, 64, expected));
        Difference d = Compare(picture.bgra, expected);
        std::string file = path.substr(path.rfind('/') + 1);
        RecordProperty(file + ".meanAbsolute", std::to_string(d.meanAbsolute));
        RecordProperty(file + ".psnr", std::to_string(d.psnr));
        EXPECT_LT(d.meanAbsolute, 2.5) << path;
        EXPECT_GT(d.psnr, 32.0) << path;
    }

    static inline std::string dir_;
    static inline bool available_ = false;
    ComPtr<IImageWebP> reader_;
};

TEST_F(ImageWebPTest, LossyPictureMatchesReference)
{
    ExpectMatchesReference(Path("lossy.webp"), Path("lossy.webp"));
    // The same picture inside an extended file without alpha or animation.
    std::vector<uint8_t> vp8 = Vp8PayloadOf(ReadFile(Path("lossy.webp")));
    WriteFile(Path("extended.webp"),
              Riff({Chunk("VP8X", Vp8xPayload(0, 300, 200)), Chunk("ICCP", {1, 2, 3}), Chunk("VP8 ", vp8)}));
    ExpectMatchesReference(Path("extended.webp"), Path("lossy.webp"));
    // GetImage may be called again, each time decoding afresh.
    ComPtr<IUnknown> again;
    EXPECT_EQ(reader_->GetImage(again.Put()), S_OK);
}

// Lossless pictures and pictures with alpha come whole from the file as BGRA with their alpha, the
// same pixels dwebp gives.
TEST_F(ImageWebPTest, LosslessAndTransparentPicturesMatchDwebpExactly)
{
    for (const char* name : {"lossless.webp", "alpha-lossless.webp", "alpha.webp"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(Open(Path(name)), 0);
        ComPtr<IUnknown> out;
        ASSERT_EQ(reader_->GetImage(out.Put()), S_OK);
        Picture picture;
        ASSERT_TRUE(ComTestSupport::ReadPicture(out.Get(), picture));
        EXPECT_EQ(picture.colorSpace, QivColorSpaceBGRA);
        std::string reference = Path(name) + ".pam";
        ASSERT_EQ(RunTool({"dwebp", "-quiet", "-pam", Path(name), "-o", reference}), 0);
        int width = 0, height = 0;
        std::vector<uint8_t> expected;
        ASSERT_TRUE(ReadPam(reference, width, height, expected));
        ASSERT_EQ(picture.width, width);
        ASSERT_EQ(picture.height, height);
        EXPECT_EQ(FirstDifference(picture.bgra, expected, width), "");
        VARIANT count;
        VariantInit(&count);
        EXPECT_EQ(reader_->GetAdditionalParam(Bstr(u"FrameCount").Get(), &count), 0);
        EXPECT_EQ(count.vt, VT_I4);
        EXPECT_EQ(count.lVal, 1);
    }
    // The alpha channel is really there: the picture has both opaque and transparent pixels.
    ASSERT_EQ(Open(Path("alpha-lossless.webp")), 0);
    ComPtr<IUnknown> out;
    ASSERT_EQ(reader_->GetImage(out.Put()), S_OK);
    Picture picture;
    ASSERT_TRUE(ComTestSupport::ReadPicture(out.Get(), picture));
    uint8_t lowest = 255, highest = 0;
    for (size_t i = 3; i < picture.bgra.size(); i += 4) {
        lowest = std::min(lowest, picture.bgra[i]);
        highest = std::max(highest, picture.bgra[i]);
    }
    EXPECT_LT(lowest, 64);
    EXPECT_GT(highest, 192);
}

// Each frame of an animation is the whole canvas as it shows then: two lossless frames, partly
// transparent, are the pictures the animation was made of (pixels of alpha 0 compared as
// transparent, whatever their colour); the third, an opaque lossy frame over the whole canvas, is
// the picture dwebp decodes from that frame. The frame count, durations and loop count are the
// file's.
TEST_F(ImageWebPTest, AnimationFramesAreTheComposedCanvas)
{
    if (!HaveTool("img2webp") || !HaveTool("webpmux")) {
        GTEST_SKIP() << "img2webp or webpmux is missing";
    }
    std::vector<std::string> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(Path("frame" + std::to_string(i) + ".png"));
        // A gradient whose left columns (more each frame) are transparent; the last frame is opaque.
        const std::string alpha = i == 2 ? "255" : "if(lt(X," + std::to_string(10 + i * 10) + "),0,255)";
        ASSERT_EQ(RunTool({"ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                           "gradients=size=48x32:seed=" + std::to_string(i + 3), "-vf",
                           "format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)':a='" + alpha + "'", "-frames:v",
                           "1", frames.back()}),
                  0);
    }
    ASSERT_EQ(RunTool({"img2webp", "-loop", "2", "-lossless", "-d", "80", frames[0], "-d", "120", frames[1],
                       "-lossy", "-q", "80", "-d", "50", frames[2], "-o", Path("anim.webp")}),
              0);
    std::vector<std::vector<uint8_t>> expected(3);
    ASSERT_TRUE(ReadBgra(frames[0], 48, 32, expected[0]));
    ASSERT_TRUE(ReadBgra(frames[1], 48, 32, expected[1]));
    ASSERT_EQ(RunTool({"webpmux", "-get", "frame", "3", Path("anim.webp"), "-o", Path("frame2.webp")}), 0);
    ASSERT_EQ(RunTool({"dwebp", "-quiet", "-pam", Path("frame2.webp"), "-o", Path("frame2.pam")}), 0);
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPam(Path("frame2.pam"), width, height, expected[2]));
    ASSERT_EQ(width, 48);
    ASSERT_EQ(height, 32);
    auto visible = [](std::vector<uint8_t> bgra) {
        for (size_t i = 0; i + 3 < bgra.size(); i += 4) {
            if (bgra[i + 3] == 0) {
                bgra[i] = bgra[i + 1] = bgra[i + 2] = 0;
            }
        }
        return bgra;
    };

    ASSERT_EQ(Open(Path("anim.webp")), 0);
    auto get = [&](const char16_t* name) {
        VARIANT value;
        VariantInit(&value);
        EXPECT_EQ(reader_->GetAdditionalParam(Bstr(name).Get(), &value), 0);
        EXPECT_EQ(value.vt, VT_I4) << std::string(name, name + std::char_traits<char16_t>::length(name));
        return value.lVal;
    };
    EXPECT_EQ(get(u"FrameCount"), 3);
    EXPECT_EQ(get(u"LoopCount"), 2);
    const LONG durations[] = {80, 120, 50};
    std::vector<std::vector<uint8_t>> seen;
    for (LONG i = 0; i < 3; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        VARIANT index;
        VariantInit(&index);
        index.vt = VT_I4;
        index.lVal = i;
        EXPECT_EQ(reader_->SetAdditionalParam(Bstr(u"FrameIndex").Get(), index), 0);
        EXPECT_EQ(get(u"FrameDuration"), durations[i]);
        ComPtr<IUnknown> out;
        ASSERT_EQ(reader_->GetImage(out.Put()), S_OK);
        Picture picture;
        ASSERT_TRUE(ComTestSupport::ReadPicture(out.Get(), picture));
        EXPECT_EQ(picture.colorSpace, QivColorSpaceBGRA);
        ASSERT_EQ(picture.width, 48);
        ASSERT_EQ(picture.height, 32);
        EXPECT_EQ(FirstDifference(visible(picture.bgra), visible(expected[static_cast<size_t>(i)]), 48), "");
        seen.push_back(picture.bgra);
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
    // No frame after the last one.
    VARIANT beyond;
    VariantInit(&beyond);
    beyond.vt = VT_I4;
    beyond.lVal = 3;
    reader_->SetAdditionalParam(Bstr(u"FrameIndex").Get(), beyond);
    ComPtr<IUnknown> none;
    EXPECT_EQ(reader_->GetImage(none.Put()), E_FAIL);
    EXPECT_FALSE(none);
}

TEST_F(ImageWebPTest, FilesItCannotHandleAreRefused)
{
    std::vector<uint8_t> lossy = ReadFile(Path("lossy.webp"));
    WriteFile(Path("lossy.WEBP"), lossy);
    WriteFile(Path("lossy.webp.png"), lossy);
    WriteFile(Path(".webp"), lossy);
    std::vector<uint8_t> vp8 = Vp8PayloadOf(lossy);
    WriteFile(Path("animated.webp"), Riff({Chunk("VP8X", Vp8xPayload(0x02, 96, 64)), Chunk("VP8 ", vp8)}));
    WriteFile(Path("nopicture.webp"), Riff({Chunk("VP8X", Vp8xPayload(0, 96, 64)), Chunk("EXIF", {0})}));
    WriteFile(Path("unknown.webp"), Riff({Chunk("JUNK", {1, 2, 3, 4})}));

    // An animation without frames has no picture.
    const char* refused[] = {"animated.webp",  "nopicture.webp", "unknown.webp", "lossy.WEBP",
                             "lossy.webp.png", ".webp",          "missing.webp"};
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Open(Path(name)), 1);
    }
    EXPECT_EQ(reader_->OpenFile(nullptr), 1);
    // After a refused file the same object opens a lossy one.
    EXPECT_EQ(Open(Path("lossy.webp")), 0);
    EXPECT_EQ(reader_->CloseFile(), 0);
    EXPECT_EQ(reader_->GetImage(nullptr), E_FAIL);
}

TEST_F(ImageWebPTest, DamagedFilesAreRefusedWithoutReadingOutsideThem)
{
    std::vector<uint8_t> lossy = ReadFile(Path("lossy.webp"));
    std::vector<std::vector<uint8_t>> damaged;
    for (size_t cut : {size_t{0}, size_t{7}, size_t{11}, size_t{19}, size_t{25}, lossy.size() - 1}) {
        damaged.emplace_back(lossy.begin(), lossy.begin() + static_cast<std::ptrdiff_t>(cut));
    }
    // A chunk whose size runs past the end of the file.
    std::vector<uint8_t> longChunk = lossy;
    longChunk[16] = 0xFF;
    longChunk[17] = 0xFF;
    damaged.push_back(longChunk);
    // A lossless header with the wrong signature or version.
    damaged.push_back(Riff({Chunk("VP8L", {0x2E, 0, 0, 0, 0})}));
    damaged.push_back(Riff({Chunk("VP8L", {0x2F, 0, 0, 0, 0x20})}));
    // An extended file whose picture chunk is short.
    damaged.push_back(Riff({Chunk("VP8X", Vp8xPayload(0, 96, 64)), Chunk("VP8 ", {1, 2, 3})}));
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE("damaged file " + std::to_string(i));
        WriteFile(Path("damaged.webp"), damaged[i]);
        EXPECT_EQ(Open(Path("damaged.webp")), 1);
    }
    // A coded picture the codec cannot decode fails the decode, not the open.
    std::vector<uint8_t> garbage(40, 0x5A);
    WriteFile(Path("garbage.webp"), Riff({Chunk("VP8 ", garbage)}));
    ASSERT_EQ(Open(Path("garbage.webp")), 0);
    ComPtr<IUnknown> out;
    EXPECT_EQ(reader_->GetImage(out.Put()), E_FAIL);
    EXPECT_FALSE(out);
}

TEST(WebPChunkTest, RecordTakesThePictureChunksFields)
{
    // Frame tag and start code, then width 0x4123 (scale bits set) and height 20.
    std::vector<uint8_t> vp8 = {0x10, 0x02, 0x00, 0x9D, 0x01, 0x2A, 0x23, 0x41, 0x14, 0x00, 0xAA, 0xBB};
    struct Case
    {
        const char* name;
        std::vector<uint8_t> file;
        const char* fourCC;
        uint32_t width;
        uint32_t height;
        bool alpha;
        bool animated;
        size_t payload;
    };
    const Case cases[] = {
        {"simple lossy", Riff({Chunk("VP8 ", vp8)}), "VP8 ", 0x4123, 20, false, false, vp8.size()},
        {"any RIFF and form type", Riff({Chunk("VP8 ", vp8)}, "ABCD", "XXXX"), "VP8 ", 0x4123, 20, false,
         false, vp8.size()},
        {"lossless with alpha", Riff({Chunk("VP8L", {0x2F, 0x3F, 0xC0, 0x07, 0x10})}), "VP8L", 64, 32, true,
         false, 0},
        {"extended takes the picture's size",
         Riff({Chunk("VP8X", Vp8xPayload(0, 500, 400)), Chunk("VP8 ", vp8)}), "VP8 ", 0x4123, 20, false,
         false, vp8.size()},
        {"extended flags", Riff({Chunk("VP8X", Vp8xPayload(0x12, 500, 400)), Chunk("ALPH", {1})}), "VP8X",
         500, 400, true, true, 0},
        {"last picture chunk wins",
         Riff({Chunk("VP8X", Vp8xPayload(0, 5, 4)), Chunk("VP8 ", vp8), Chunk("VP8L", {0x2F, 0, 0, 0, 0})}),
         "VP8L", 1, 1, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        webp_parser::BitStream stream(c.file);
        webp_parser::WebPFile record;
        ASSERT_NO_THROW(webp_parser::ParseWebPFile(stream, record));
        EXPECT_EQ(record.fourCC,
                  webp_parser::ChunkId({c.fourCC[0], c.fourCC[1], c.fourCC[2], c.fourCC[3], 0}));
        EXPECT_EQ(record.width, c.width);
        EXPECT_EQ(record.height, c.height);
        EXPECT_EQ(record.hasAlpha, c.alpha);
        EXPECT_EQ(record.isAnimated, c.animated);
        EXPECT_EQ(record.payload.size(), c.payload);
    }
}

TEST(WebPChunkTest, DamageThrowsTheReadersTexts)
{
    struct Case
    {
        std::vector<uint8_t> file;
        const char* message;
    };
    std::vector<uint8_t> tooLong = Riff({Chunk("VP8 ", std::vector<uint8_t>(12, 0))});
    tooLong[16] = 13;
    const Case cases[] = {
        {{'R', 'I', 'F', 'F'}, "Chunk::ParseChunkHeader: invalid bitstream!"},
        {{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W'}, "IFFChunk::ParseChunk: invalid bitstream!"},
        {tooLong, "BitStream::extract trying to read 0 size chunk"},
        {Riff({Chunk("VP8 ", {1, 2, 3})}), "VP8Chunk::ParseChunk: invalid bitstream!"},
        {Riff({Chunk("VP8L", {0x2F})}), "VP8LChunk::ParseChunk: invalid bitstream!"},
        {Riff({Chunk("VP8L", {0x2E, 0, 0, 0, 0})}), "VP8LChunk::ParseChunk: invalid VP8L_MAGIC_BYTE!"},
        {Riff({Chunk("VP8L", {0x2F, 0, 0, 0, 0x20})}), "VP8LChunk::ParseChunk: invalid VP8L_VERSION!"},
        {Riff({Chunk("VP8X", {0, 0})}), "VP8XChunk::ParseChunk: invalid bitstream!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        webp_parser::BitStream stream(c.file);
        webp_parser::WebPFile record;
        try {
            webp_parser::ParseWebPFile(stream, record);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

} // namespace

namespace {

TEST(QuillreadServerTest, PerUserInstallWritesTheClassUnderTheUsersClasses)
{
    void* module = dlopen(ORBELLE_BUILD_DIR "/lib/Quillread.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using InstallFunction = HRESULT (*)(BOOL, const char16_t*);
    auto install = reinterpret_cast<InstallFunction>(dlsym(module, "DllInstall"));
    ASSERT_NE(install, nullptr);
    const std::u16string key =
        u"Software\\Classes\\CLSID\\{DE14112D-7CF1-4F1C-AB6E-1C637843203B}\\InprocServer32";

    ASSERT_EQ(install(TRUE, u"User"), S_OK);
    HKEY server = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &server), ERROR_SUCCESS);
    char16_t text[1024] = {};
    DWORD bytes = sizeof text;
    ASSERT_EQ(
        RegQueryValueExW(server, u"ThreadingModel", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &bytes),
        ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(text), u"Apartment");
    bytes = sizeof text;
    ASSERT_EQ(RegQueryValueExW(server, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &bytes),
              ERROR_SUCCESS);
    EXPECT_NE(std::u16string(text).find(u"Quillread.so"), std::u16string::npos);
    RegCloseKey(server);

    ASSERT_EQ(install(FALSE, u"user"), S_OK);
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &server), ERROR_SUCCESS);
    dlclose(module);
}

} // namespace
