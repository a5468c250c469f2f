// The image-processing component as the image-sequence component drives it: parameters of a
// picture, commands handed over as XML, results as media frame objects.

#include "suite/QivPictureLab3/ImageCommandParser.h"
#include "suite/QivPictureLab3/QivPictureLab3.h"

#include "platform/com/Com.h"
#include "platform/com/ComBstr.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinString.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

int RunTool(const std::vector<std::string>& argv)
{
    return TestSupport::RunTool(argv).exitCode;
}

Com::Bstr B(const std::string& s)
{
    return Com::Bstr(Platform::Utf8ToUtf16(s));
}

class ImageTransformsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_ImageTransforms, nullptr, CLSCTX_INPROC_SERVER, IID_IImageTransforms,
                                   lab_.PutVoid()),
                  S_OK);
    }
    void TearDown() override
    {
        lab_.Reset();
        CoUninitialize();
    }
    bool Command(const std::string& xml)
    {
        VARIANT_BOOL ok = VARIANT_FALSE;
        EXPECT_EQ(lab_->SetXml(B(xml).Get(), &ok), S_OK);
        if (ok != VARIANT_TRUE) {
            return false;
        }
        EXPECT_EQ(lab_->Transform(&ok), S_OK);
        return ok == VARIANT_TRUE;
    }
    Com::ComPtr<IQivUncompressedVideoFrame> Result()
    {
        Com::Variant v;
        Com::ComPtr<IQivUncompressedVideoFrame> frame;
        if (lab_->GetResult(0, &v) == S_OK && v.vt == VT_UNKNOWN) {
            v.punkVal->QueryInterface(IID_IQivUncompressedVideoFrame, frame.PutVoid());
        }
        return frame;
    }
    LONG Param(const char* name, LONG in = -1)
    {
        Com::Variant v;
        if (in >= 0) {
            v.vt = VT_I4;
            v.lVal = in;
        }
        EXPECT_EQ(lab_->GetImageParam(B(name).Get(), &v), S_OK) << name;
        return v.lVal;
    }
    Com::ComPtr<IImageTransforms> lab_;
    TestSupport::ScratchFolder scratch_{"lab"};
    std::string folder_ = scratch_.Path().string();
};

TEST(ImageCommandParserTest, Commands)
{
    auto load =
        ParseImageCommand(u"<ImageFile-LoadImage sourcepath=\"a&quot;b &amp; c&lt;.png\" frame=\"7\"/>");
    ASSERT_TRUE(load);
    EXPECT_EQ(load->kind, ImageCommand::LoadImage);
    EXPECT_EQ(load->sourcePath, u"a\"b & c<.png");
    EXPECT_EQ(load->frame, 7);
    auto resize =
        ParseImageCommand(u"<ImageTransform-TransformResize width=\"20\" height=\"80\" type=\"65792\" "
                          u"backcolor=\"0\" backalpha=\"0\"/>");
    ASSERT_TRUE(resize);
    EXPECT_EQ(resize->width, 20);
    EXPECT_EQ(resize->height, 80);
    EXPECT_TRUE(ParseImageCommand(u"<ImageClear index='0'/>"));
    // An unescaped quote ends the value early: the rest is no longer well-formed.
    EXPECT_FALSE(ParseImageCommand(u"<ImageFile-LoadImage sourcepath=\"a\"b.png\" frame=\"0\"/>"));
    EXPECT_FALSE(ParseImageCommand(u"<Other/>"));
    EXPECT_FALSE(ParseImageCommand(u"<ImageTransform-TransformResize width=\"0\" height=\"5\"/>"));
    // An external entity is never loaded: the value stays unexpanded or the command is refused.
    auto entity = ParseImageCommand(
        u"<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><ImageFile-LoadImage sourcepath=\"&e;\"/>");
    EXPECT_TRUE(!entity || entity->sourcePath.find(u"root") == std::u16string::npos);
}

TEST_F(ImageTransformsTest, AnimatedGifReportsItsFramesAndDelays)
{
    std::string path = folder_ + "/a.gif";
    ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=16x12:rate=20",
                       "-frames:v", "3", path}),
              0);
    Com::Variant v = Com::Variant::FromText(Platform::Utf8ToUtf16(path));
    ASSERT_EQ(lab_->SetImageParam(B("ImagePath").Get(), v), S_OK);
    EXPECT_EQ(Param("CountFrames"), 3);
    EXPECT_EQ(Param("FileType"), 2);
    EXPECT_EQ(Param("FrameDelay", 0), 5);
    EXPECT_EQ(Param("FrameDelay", 2), 5);
    ASSERT_TRUE(Command("<ImageFile-LoadImage sourcepath=\"" + path + "\" frame=\"2\"/>"));
    auto frame = Result();
    ASSERT_TRUE(frame);
    LONG w = 0, space = 0;
    frame->get_Width(&w);
    frame->get_ColorSpace(&space);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(space, QivColorSpaceBGRA);

    // Resize the loaded picture as source 0.
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_UNKNOWN;
    source.punkVal = frame.Get();
    ASSERT_EQ(lab_->SetSource(0, source), S_OK);
    ASSERT_TRUE(
        Command("<ImageTransform-TransformResize width=\"40\" height=\"30\" type=\"65792\" backcolor=\"0\" "
                "backalpha=\"0\"/>"));
    auto resized = Result();
    ASSERT_TRUE(resized);
    LONG h = 0;
    resized->get_Height(&h);
    EXPECT_EQ(h, 30);
    ASSERT_TRUE(Command("<ImageClear index='0'/>"));
    EXPECT_FALSE(Result());
}

TEST_F(ImageTransformsTest, ALoadAndResizeListScalesTheLoadedPictureNotSourceZero)
{
    // A picture of 64 x 32 with a red left half and a blue right half; source 0 is a green
    // 8 x 8 frame the list must not touch.
    std::string path = folder_ + "/halves.png";
    ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=red:size=32x32", "-f", "lavfi",
                       "-i", "color=blue:size=32x32", "-filter_complex", "hstack", "-frames:v", "1", path}),
              0);
    auto list = [&](const std::string& source) {
        return "<transforms><ImageFile-LoadImage sourcepath=\"" + source +
               "\"/><ImageTransform-TransformResize width=\"16\" height=\"10\" type=\"4368\" metric=\"0\" "
               "backalpha=\"0\" cropzoom=\"0\"/></transforms>";
    };
    auto parsed = ParseImageCommand(Platform::Utf8ToUtf16(list(path)));
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed->kind, ImageCommand::Chain);
    ASSERT_EQ(parsed->steps.size(), 2u);
    EXPECT_EQ(parsed->steps[1].width, 16);

    Com::ComPtr<IQivUncompressedVideoFrame> green;
    {
        std::string greenPath = folder_ + "/green.png";
        ASSERT_EQ(RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=green:size=8x8", "-frames:v",
                           "1", greenPath}),
                  0);
        ASSERT_TRUE(Command("<ImageFile-LoadImage sourcepath=\"" + greenPath + "\"/>"));
        green = Result();
        ASSERT_TRUE(green);
    }
    VARIANT source;
    VariantInit(&source);
    source.vt = VT_UNKNOWN;
    source.punkVal = green.Get();
    ASSERT_EQ(lab_->SetSource(0, source), S_OK);

    ASSERT_TRUE(Command(list(path)));
    auto frame = Result();
    ASSERT_TRUE(frame);
    LONG w = 0, h = 0, stride = 0;
    BYTE* bytes = nullptr;
    frame->get_Width(&w);
    frame->get_Height(&h);
    frame->get_Stride(0, &stride);
    frame->get_Buffer(&bytes);
    ASSERT_EQ(w, 16);
    ASSERT_EQ(h, 10);
    ASSERT_NE(bytes, nullptr);
    // Blue, green, red, alpha: red at the left, blue at the right of a middle row.
    const BYTE* row = bytes + stride * 5;
    EXPECT_GT(row[2], 200);
    EXPECT_LT(row[0], 50);
    EXPECT_GT(row[15 * 4 + 0], 200);
    EXPECT_LT(row[15 * 4 + 2], 50);

    // A list whose picture does not load fails as a whole and leaves no result; a list with a
    // step of another vocabulary is refused.
    EXPECT_FALSE(Command(list(folder_ + "/none.png")));
    EXPECT_FALSE(Result());
    EXPECT_FALSE(ParseImageCommand(
        u"<transforms><ImageFile-LoadImage sourcepath=\"a.png\"/><ImageClear/></transforms>"));
    EXPECT_FALSE(ParseImageCommand(
        u"<transforms><ImageFile-LoadImage sourcepath=\"a.png\"/><ImageTransform-TransformResize width=\"0\" "
        u"height=\"4\"/></transforms>"));
}

TEST_F(ImageTransformsTest, StillPictureHasNoFrameCountAndEveryFrameIsThePicture)
{
    std::string path = folder_ + "/s.png";
    ASSERT_EQ(
        RunTool({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=16x12", "-frames:v", "1", path}),
        0);
    Com::Variant v = Com::Variant::FromText(Platform::Utf8ToUtf16(path));
    ASSERT_EQ(lab_->SetImageParam(B("ImagePath").Get(), v), S_OK);
    EXPECT_EQ(Param("CountFrames"), 0);
    ASSERT_TRUE(Command("<ImageFile-LoadImage sourcepath=\"" + path + "\" frame=\"124\"/>"));
    EXPECT_TRUE(Result());
    EXPECT_FALSE(Command("<ImageFile-LoadImage sourcepath=\"" + folder_ + "/none.png\" frame=\"0\"/>"));
    EXPECT_FALSE(Result());
    v = Com::Variant::FromText(Platform::Utf8ToUtf16(folder_ + "/none.png"));
    EXPECT_TRUE(FAILED(lab_->SetImageParam(B("ImagePath").Get(), v)));
}

} // namespace

namespace {

// A w x h BGRA frame of one colour (0xAARRGGBB).
Com::ComPtr<IUnknown> SolidFrame(LONG w, LONG h, uint32_t color)
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    EXPECT_EQ(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IQivUncompressedVideoFrame, frame.PutVoid()),
              S_OK);
    frame->put_ColorSpace(QivColorSpaceBGRA);
    frame->put_Width(w);
    frame->put_Height(h);
    frame->SetDefaultStrides();
    EXPECT_EQ(frame->AllocateBuffer(-1), S_OK);
    BYTE* buffer = nullptr;
    frame->get_Buffer(&buffer);
    for (LONG i = 0; i < w * h; ++i) {
        std::memcpy(buffer + i * 4, &color, 4);
    }
    Com::ComPtr<IUnknown> unknown;
    frame->QueryInterface(IID_IUnknown, unknown.PutVoid());
    return unknown;
}

// A 2 x 2 picture of one BGRA colour.
Com::ComPtr<IUnknown> SolidFrame(uint32_t bgra)
{
    return SolidFrame(2, 2, bgra);
}

VARIANT Unknown(IUnknown* object)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_UNKNOWN;
    v.punkVal = object;
    return v;
}

uint32_t FirstPixel(IQivUncompressedVideoFrame* frame)
{
    BYTE* buffer = nullptr;
    uint32_t pixel = 0;
    if (frame && SUCCEEDED(frame->get_Buffer(&buffer)) && buffer) {
        std::memcpy(&pixel, buffer, 4);
    }
    return pixel;
}

} // namespace

TEST(ImageCommandParserTest, ComposeRequestNeedsAnIdAndATimeline)
{
    auto compose = ParseImageCommand(
        u"<transforms><ImageCompose-Render effectid=\"2443\" tileswidth=\"0\" tilesheight=\"0\" "
        u"randomnumber=\"7\"><timeline type=\"1\" begin=\"10\" end=\"60\" fadein=\"40\" fadeout=\"0\" "
        u"completeness=\"1.0\" /></ImageCompose-Render></transforms>");
    ASSERT_TRUE(compose);
    EXPECT_EQ(compose->kind, ImageCommand::Compose);
    EXPECT_EQ(compose->effectId, 2443);
    EXPECT_EQ(compose->begin, 10);
    EXPECT_EQ(compose->end, 60);
    EXPECT_EQ(compose->fadeIn, 40);
    EXPECT_FALSE(ParseImageCommand(u"<transforms><ImageCompose-Render effectid=\"1\"/></transforms>"));
    EXPECT_FALSE(
        ParseImageCommand(u"<ImageCompose-Render><timeline begin=\"0\" end=\"5\"/></ImageCompose-Render>"));
    EXPECT_FALSE(ParseImageCommand(
        u"<ImageCompose-Render effectid=\"1\"><timeline begin=\"5\" end=\"5\"/></ImageCompose-Render>"));
}

// A transition goes from source 1 to source 2 over the fade-in, with the movement of its id: the
// fade (id 1) mixes the two, a wipe shows one of them whole at the corner: source 2 where it comes
// from the left (id 601), source 1 where it comes from the right (id 602).
TEST_F(ImageTransformsTest, ComposeRenderMovesOverTheFadeIn)
{
    auto a = SolidFrame(8, 6, 0xFF00C800); // green 200
    auto b = SolidFrame(4, 3, 0xFF0000C8); // blue 200, scaled to A's size
    auto put = [&](LONG index, IUnknown* frame) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_UNKNOWN;
        v.punkVal = frame;
        return lab_->SetSource(index, v);
    };
    ASSERT_EQ(put(0, a.Get()), S_OK);
    ASSERT_EQ(put(1, a.Get()), S_OK);
    ASSERT_EQ(put(2, b.Get()), S_OK);
    auto requestOf = [](int id) {
        return "<transforms><ImageCompose-Render effectid=\"" + std::to_string(id) +
               "\" tileswidth=\"0\" tilesheight=\"0\" randomnumber=\"1\"><timeline type=\"1\" begin=\"10\" "
               "end=\"60\" fadein=\"40\" fadeout=\"0\" completeness=\"1.0\" "
               "/></ImageCompose-Render></transforms>";
    };
    const std::string request = requestOf(1);
    struct Case
    {
        int id;
        double position;
        uint32_t pixel;
    } cases[] = {{1, -5, 0xFF00C800}, {1, 10, 0xFF00C800},   {1, 30, 0xFF006464},  {1, 50, 0xFF0000C8},
                 {1, 60, 0xFF0000C8}, {601, 30, 0xFF0000C8}, {602, 30, 0xFF00C800}};
    for (const Case& c : cases) {
        VARIANT time;
        VariantInit(&time);
        time.vt = VT_R8;
        time.dblVal = c.position;
        ASSERT_EQ(lab_->SetImageParam(B("Time").Get(), time), S_OK);
        ASSERT_TRUE(Command(requestOf(c.id))) << c.position;
        auto frame = Result();
        ASSERT_TRUE(frame);
        LONG w = 0, h = 0;
        frame->get_Width(&w);
        frame->get_Height(&h);
        EXPECT_EQ(w, 8);
        EXPECT_EQ(h, 6);
        EXPECT_EQ(FirstPixel(frame.Get()), c.pixel) << c.position;
    }
    // Without picture B there is nothing to compose.
    VARIANT none;
    VariantInit(&none);
    EXPECT_EQ(lab_->SetSource(2, none), E_INVALIDARG);
    EXPECT_FALSE(Command(request));
}

TEST(ImageCommandParserTest, CopyCommands)
{
    auto copy =
        ParseImageCommand(u"<ImageCopy index-from=\"10\" index-to=\"0\" metric=\"3\" mask-type=\"3\"/>");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->kind, ImageCommand::Copy);
    EXPECT_EQ(copy->indexFrom, 10);
    EXPECT_EQ(copy->index, 0);
    EXPECT_EQ(copy->maskType, 3);
    auto plain = ParseImageCommand(u"<ImageCopy/>");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->indexFrom, 0);
    EXPECT_EQ(plain->maskType, 0);
}

TEST_F(ImageTransformsTest, AnEmptyListPassesSourceZeroThroughAndOtherObjectsStayBesideIt)
{
    Com::ComPtr<IUnknown> picture = SolidFrame(0xFF0000FF);
    ASSERT_TRUE(picture);
    ASSERT_EQ(lab_->SetSource(0, Unknown(picture.Get())), S_OK);
    // A memory storage or a files cache handed over as source 0 does not take the picture's place.
    Com::ComPtr<IImageTransforms> other;
    ASSERT_EQ(CoCreateInstance(CLSID_ImageTransforms, nullptr, CLSCTX_INPROC_SERVER, IID_IImageTransforms,
                               other.PutVoid()),
              S_OK);
    EXPECT_EQ(lab_->SetSource(0, Unknown(other.Get())), S_OK);
    VARIANT_BOOL ok = VARIANT_FALSE;
    ASSERT_EQ(lab_->Transform(&ok), S_OK);
    EXPECT_EQ(ok, VARIANT_TRUE);
    Com::ComPtr<IQivUncompressedVideoFrame> result = Result();
    ASSERT_TRUE(result);
    Com::ComPtr<IUnknown> same;
    result->QueryInterface(IID_IUnknown, same.PutVoid());
    EXPECT_EQ(same.Get(), picture.Get()) << "source 0 itself";
}

namespace {

uint32_t PixelAt(IQivUncompressedVideoFrame* frame, LONG x, LONG y)
{
    BYTE* buffer = nullptr;
    LONG stride = 0;
    uint32_t pixel = 0;
    if (frame && SUCCEEDED(frame->get_Buffer(&buffer)) && buffer &&
        SUCCEEDED(frame->get_Stride(0, &stride))) {
        std::memcpy(&pixel, buffer + y * stride + x * 4, 4);
    }
    return pixel;
}

} // namespace

// An effect list reads the source where it lies: a picture stored bottom-up comes out top row
// first like the same picture stored top-down, inverted, and the source keeps its own pixels.
TEST_F(ImageTransformsTest, EffectListsReadTopDownAndBottomUpSourcesAndLeaveThemAlone)
{
    constexpr uint32_t kTop = 0xFF102030u, kBottom = 0xFFC0B0A0u;
    for (const LONG colorSpace : {LONG(QivColorSpaceBGRA), LONG(0x80000040u)}) {
        SCOPED_TRACE(colorSpace);
        const bool bottomUp = colorSpace < 0;
        Com::ComPtr<IUnknown> unknown = SolidFrame(3, 4, kTop);
        Com::ComPtr<IQivUncompressedVideoFrame> source;
        ASSERT_EQ(unknown->QueryInterface(IID_IQivUncompressedVideoFrame, source.PutVoid()), S_OK);
        source->put_ColorSpace(colorSpace);
        BYTE* buffer = nullptr;
        source->get_Buffer(&buffer);
        // The lower two rows of the picture: stored first when it lies bottom-up.
        for (LONG row = 0; row < 2; ++row) {
            for (LONG x = 0; x < 3; ++x) {
                std::memcpy(buffer + ((bottomUp ? row : 2 + row) * 3 + x) * 4, &kBottom, 4);
            }
        }
        const std::vector<BYTE> before(buffer, buffer + 3 * 4 * 4);
        ASSERT_EQ(lab_->SetSource(0, Unknown(unknown.Get())), S_OK);
        ASSERT_TRUE(Command("<transforms><ImageTransform-AdjustInvert/></transforms>"));
        Com::ComPtr<IQivUncompressedVideoFrame> result = Result();
        ASSERT_TRUE(result);
        LONG space = 0;
        result->get_ColorSpace(&space);
        EXPECT_EQ(space, LONG(QivColorSpaceBGRA));
        for (LONG y = 0; y < 4; ++y) {
            for (LONG x = 0; x < 3; ++x) {
                const uint32_t expected = ((y < 2 ? kTop : kBottom) ^ 0x00FFFFFFu);
                EXPECT_EQ(PixelAt(result.Get(), x, y), expected) << x << "," << y;
            }
        }
        EXPECT_EQ(std::vector<BYTE>(buffer, buffer + before.size()), before) << "the source is unchanged";
    }
}

TEST_F(ImageTransformsTest, CopiesPicturesBetweenSlots)
{
    ASSERT_EQ(lab_->SetSource(0, Unknown(SolidFrame(0xFF0000FF).Get())), S_OK);
    // Kept in slot 10, the picture comes back after source 0 was cleared.
    EXPECT_TRUE(Command("<ImageCopy index-from=\"0\" index-to=\"10\"/>"));
    EXPECT_TRUE(Command("<ImageClear index=\"0\"/>"));
    EXPECT_FALSE(Result());
    EXPECT_TRUE(Command("<ImageCopy index-from=\"10\" index-to=\"0\"/>"));
    EXPECT_EQ(FirstPixel(Result().Get()), 0xFF0000FFu);
    // Masked copies are not offered, nor slots past the last, nor an empty slot.
    EXPECT_FALSE(Command("<ImageCopy index-from=\"10\" index-to=\"0\" metric=\"3\" mask-type=\"3\"/>"));
    EXPECT_FALSE(Command("<ImageCopy index-from=\"0\" index-to=\"16\"/>"));
    EXPECT_FALSE(Command("<ImageCopy index-from=\"5\" index-to=\"0\"/>"));
}

// A thumbnail as the multi-trim dialog asks for it: source 1 drawn into a rectangle of source 0 that
// overhangs it left and right, so the picture fills the height and its sides are cut off.
TEST_F(ImageTransformsTest, DrawsASourceSlotIntoADestinationRectangle)
{
    auto black = SolidFrame(64, 48, 0xFF000000);
    auto red = SolidFrame(80, 48, 0xFF0000C8);
    ASSERT_EQ(lab_->SetSource(0, Unknown(black.Get())), S_OK);
    ASSERT_EQ(lab_->SetSource(1, Unknown(red.Get())), S_OK);
    auto request = [](int x, int w, int buffer) {
        return "<transforms><ImagePaint-DrawImageFromFileEx src-metric=\"0\" src-x=\"0\" src-y=\"0\" "
               "src-width=\"0\" src-height=\"0\" src-colorkey=\"-1\" src-buffer=\"" +
               std::to_string(buffer) + "\" filepath=\"\" dst-metric=\"0\" dst-x=\"" + std::to_string(x) +
               "\" dst-y=\"0\" dst-width=\"" + std::to_string(w) +
               "\" dst-height=\"48\" angle=\"0\" alpha=\"255\" cropscale=\"1\" scaletype=\"4353\">"
               "</ImagePaint-DrawImageFromFileEx></transforms>";
    };
    ASSERT_TRUE(Command(request(-8, 80, 1)));
    auto frame = Result();
    ASSERT_TRUE(frame);
    LONG w = 0, h = 0;
    frame->get_Width(&w);
    frame->get_Height(&h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    for (auto [x, y] : {std::pair{0, 0}, {63, 47}, {32, 24}}) {
        EXPECT_EQ(PixelAt(frame.Get(), x, y), 0xFF0000C8u) << x << "," << y;
    }
    // A rectangle of no width, or a slot that holds no picture, is refused.
    ASSERT_EQ(lab_->SetSource(0, Unknown(black.Get())), S_OK);
    EXPECT_FALSE(Command(request(0, 0, 1)));
    EXPECT_FALSE(Command(request(0, 64, 5)));
}

namespace {

// The pixels whose blue is above the level.
int LitPixels(IQivUncompressedVideoFrame* frame, LONG w, LONG h, uint32_t level)
{
    int lit = 0;
    for (LONG y = 0; y < h; ++y) {
        for (LONG x = 0; x < w; ++x) {
            lit += (PixelAt(frame, x, y) & 0xFF) > level ? 1 : 0;
        }
    }
    return lit;
}

} // namespace

// A white text on black at the component's time, in this process without an application
// object: fading in, typed character by character, typed with its token.
TEST_F(ImageTransformsTest, TextsShowTheirAnimationStateAtTheTime)
{
    auto text = [&](int state, double time, uint32_t level = 200) {
        EXPECT_EQ(lab_->SetSource(0, Unknown(SolidFrame(160, 40, 0xFF000000).Get())), S_OK);
        Com::Variant at;
        at.vt = VT_R8;
        at.dblVal = time;
        EXPECT_EQ(lab_->SetImageParam(B("Time").Get(), at), S_OK);
        EXPECT_TRUE(Command(
            "<transforms><ImagePaint-DrawAnimatedText metric=\"0\" rect-left=\"0\" rect-top=\"0\" "
            "rect-right=\"160\" rect-bottom=\"40\" font-name=\"DejaVu Sans\" font-size=\"20\" "
            "solid=\"1\" brush-color1=\"16777215\" animation-state=\"" +
            std::to_string(state) + "\" animation-fadein=\"1000\" token=\"#\" text=\"MMMM\"/></transforms>"));
        return LitPixels(Result().Get(), 160, 40, level);
    };
    const int whole = text(0, 1000);
    EXPECT_GT(whole, 100);
    EXPECT_EQ(text(1, 2000), whole);
    EXPECT_EQ(text(0, 0), 0) << "not faded in yet";
    EXPECT_EQ(text(0, 500), 0) << "half faded in: grey, never white";
    EXPECT_GT(text(0, 500, 60), whole / 2) << "half faded in: grey";
    const int typed = text(2, 500);
    EXPECT_GT(typed, whole / 4);
    EXPECT_LT(typed, whole * 3 / 4) << "two of four characters";
    EXPECT_GT(text(3, 500), typed) << "the token after them";
    EXPECT_EQ(text(3, 1000), whole) << "complete, without the token";
}

// An image with "cropscale" shows the part of the picture its source rectangle names.
TEST_F(ImageTransformsTest, CropscaleTakesThePartOfThePictureTheSourceNames)
{
    ORBELLE_REQUIRE_TOOL("convert");
    const std::string picture = folder_ + "/halves.png";
    ASSERT_EQ(RunTool({"convert", "-size", "20x10", "xc:red", "xc:blue", "+append", picture}), 0);
    auto draw = [&](int cropscale) {
        EXPECT_EQ(lab_->SetSource(0, Unknown(SolidFrame(40, 20, 0xFF000000).Get())), S_OK);
        EXPECT_TRUE(
            Command("<transforms><ImagePaint-DrawImageFromFileEx left=\"0\" top=\"0\" right=\"1\" "
                    "bottom=\"1\" metric=\"3\" src-metric=\"3\" src-x=\"0.5\" src-y=\"0\" src-width=\"0.5\" "
                    "src-height=\"1\" cropscale=\"" +
                    std::to_string(cropscale) + "\" filepath=\"" + picture +
                    "\" scaletype=\"16\" alpha=\"255\"/></transforms>"));
        auto frame = Result();
        return std::pair{PixelAt(frame.Get(), 2, 10), PixelAt(frame.Get(), 37, 10)};
    };
    EXPECT_EQ(draw(1), (std::pair{0xFF0000FFu, 0xFF0000FFu})) << "the blue half fills the box";
    EXPECT_EQ(draw(0), (std::pair{0xFFFF0000u, 0xFF0000FFu})) << "the whole picture";
}
