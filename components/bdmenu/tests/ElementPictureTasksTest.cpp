// The element picture tasks with the real image-processing, media frame and XML video source
// components: absent descriptions create nothing, frames become upright bitmaps only when their
// stride and buffer match their size, a rejected transforms description falls back in the task
// and fails the apply routine, and the resource loader is made once when two threads reach it.

#include "components/bdmenu/ElementPictureTasks.h"
#include "components/bdmenu/AsyncResourceLoader.h"
#include "components/bdmenu/MenuElementStates.h"

#include "components/shared/CGdiPlusInit.h"

#include "suite/QivAnyClipConverter/QivAnyClipConverter.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "platform/com/ComRuntime.h"
#include "platform/gdiplus/GdiPlus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

using namespace BluRayMenu;

namespace {

// A red 16 x 8 picture drawn on the empty frame.
const char16_t kGenerate[] =
    u"<transforms><ImagePaint-DrawRectangle left=\"0\" top=\"0\" right=\"16\" bottom=\"8\" solid=\"1\" "
    u"brush-color1=\"255\" pen-alpha=\"0\"/></transforms>";

// 300 ms of a blue picture, 32 x 24.
const char16_t kVideoSource[] =
    u"<MultiSource><SingleSource><VideoSources><ColorSource Color=\"16711680\" "
    u"Duration=\"300\"/></VideoSources><DestinationFormat><VideoFormat Width=\"32\" "
    u"Height=\"24\" FrameRate=\"25\"/></DestinationFormat></SingleSource></MultiSource>";

// Answers from the kernel's list of this process's mappings: a shared object that has been loaded
// appears there with its path, whoever loaded it. The slash put before the name makes the match
// start at a path component, so a library whose longer name merely ends in it does not count.
bool ModuleLoaded(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("/" + name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// The value is 0xAARRGGBB, so opaque red reads 0xFFFF0000 and opaque blue 0xFF0000FF.
uint32_t Pixel(Gdiplus::Bitmap& bitmap, int x, int y)
{
    Gdiplus::Color color;
    bitmap.GetPixel(x, y, &color);
    return color.GetValue();
}

// A 4 x 3 BGRA frame whose buffer rows (in memory order) are the colours given.
Com::ComPtr<IUnknown> Frame(LONG stride, LONG bufferSize, const uint32_t (&rows)[3])
{
    Com::ComPtr<IQivUncompressedVideoFrame> frame;
    if (FAILED(CoCreateInstance(CLSID_CQivUncompressedVideoFrame, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IQivUncompressedVideoFrame), frame.PutVoid()))) {
        return {};
    }
    frame->put_ColorSpace(QivColorSpaceBGRA);
    frame->put_Width(4);
    frame->put_Height(3);
    // Only the declared stride varies between callers. The loop below packs its rows 16 bytes
    // apart (4 pixels of 4 bytes) whatever is declared here, which lets a test describe a frame
    // whose stride disagrees with its contents.
    frame->put_Stride(0, stride);
    BYTE* buffer = nullptr;
    if (FAILED(frame->AllocateBuffer(bufferSize)) || FAILED(frame->get_Buffer(&buffer)) || !buffer) {
        return {};
    }
    // A row is written only if it fits whole: with 32 bytes rows 0 and 1 are filled and row 2,
    // which would end at byte 48, is skipped, so a deliberately short buffer is never overrun.
    for (int row = 0; row < 3 && (row + 1) * 16 <= bufferSize; ++row) {
        for (int x = 0; x < 4; ++x) {
            std::memcpy(buffer + row * 16 + x * 4, &rows[row], 4);
        }
    }
    // The returned pointer holds its own reference, which keeps the frame alive once the local one
    // is released.
    Com::ComPtr<IUnknown> unknown;
    frame->QueryInterface(IID_IUnknown, unknown.PutVoid());
    return unknown;
}

class ElementPictureTasksTest : public ::testing::Test
{
protected:
    // COM comes up before the test body creates any component. The body's own interface pointers
    // are gone before TearDown closes COM, while the GDI+ member lasts until the fixture itself is
    // destroyed.
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        gdiplus_.Init();
    }
    void TearDown() override { CoUninitialize(); }

    CGdiPlusInit gdiplus_;
};

} // namespace

TEST_F(ElementPictureTasksTest, AOneCharacterDescriptionFailsWithoutCreatingAnOutsideObject)
{
    // The test means something only while neither library is mapped yet, so it has to run ahead of
    // any test in the same process that loads them; it stands first in the suite for that.
    ASSERT_FALSE(ModuleLoaded("QivPictureLab3.so"));
    ASSERT_FALSE(ModuleLoaded("QivAnyClipConverter.so"));
    CMenuElementStaticState state;
    TaskXmlVideo video(u"x", &state);
    EXPECT_FALSE(video.Run());
    EXPECT_EQ(video.GetSource(), nullptr);
    ImTransformRenderer renderer;
    EXPECT_EQ(renderer.RenderTransforms(u"x", u"", 16, 8), nullptr);
    // The frame is well formed (stride 16, 3 rows, 48 bytes), so the null answer comes from the
    // description and not from the picture.
    EXPECT_EQ(ApplyStateTransforms(u"x", Frame(16, 48, {1, 2, 3}).Get()), nullptr);
    std::unique_ptr<Gdiplus::Bitmap> picture;
    Gdiplus::Bitmap source(4, 3, Gdiplus::PixelFormat32bppARGB);
    EXPECT_FALSE(renderer.RenderEffects(&source, u"x", picture));
    EXPECT_FALSE(ModuleLoaded("QivPictureLab3.so")) << "the image-processing component was created";
    EXPECT_FALSE(ModuleLoaded("QivAnyClipConverter.so")) << "the XML video source was created";
    EXPECT_EQ(state.GetImage(0), nullptr);
}

TEST_F(ElementPictureTasksTest, FramesBecomeBitmapsOnlyWhenStrideAndBufferMatchTheirSize)
{
    // Three different colours, so that a flipped or shifted row shows up in the pixel checks.
    const uint32_t top = 0xFF102030, middle = 0xFF405060, bottom = 0xFF708090;
    // For a 4 x 3 frame the stride must be 16 in magnitude and the buffer at least 16 * 3 = 48
    // bytes. The two wrong strides come with buffers large enough for them (20 * 3 = 60, 8 * 3 =
    // 24 within 48), so the stride alone decides there.
    struct Case
    {
        const char* name;
        LONG stride;
        LONG bufferSize;
        uint32_t rows[3];
        bool made;
        // The colours expected at the top and bottom of the finished bitmap, whereas rows is in
        // memory order; they are not looked at when no bitmap is made.
        uint32_t firstRow;
        uint32_t lastRow;
    } cases[] = {
        {"top-down", 16, 48, {top, middle, bottom}, true, top, bottom},
        // Stored bottom row first: the bitmap ends upright.
        {"negative stride", -16, 48, {bottom, middle, top}, true, top, bottom},
        {"a larger buffer", 16, 64, {top, middle, bottom}, true, top, bottom},
        {"a buffer a row short", 16, 32, {top, middle, bottom}, false, 0, 0},
        {"a stride wider than the rows", 20, 60, {top, middle, bottom}, false, 0, 0},
        {"a stride narrower than the rows", 8, 48, {top, middle, bottom}, false, 0, 0},
    };
    for (const Case& c : cases) {
        Com::ComPtr<IUnknown> frame = Frame(c.stride, c.bufferSize, c.rows);
        // Tells a frame that could not be built from one the conversion refused.
        ASSERT_TRUE(frame) << c.name;
        std::unique_ptr<Gdiplus::Bitmap> bitmap = FrameToBitmap(frame.Get());
        // The form that fills a caller's bitmap must accept and refuse the same frames as the one
        // that makes a new bitmap.
        Gdiplus::Bitmap existing(4, 3, Gdiplus::PixelFormat32bppARGB);
        EXPECT_EQ(FrameToBitmap(frame.Get(), &existing), c.made) << c.name;
        ASSERT_EQ(bitmap != nullptr, c.made) << c.name;
        if (c.made) {
            EXPECT_EQ(bitmap->GetWidth(), 4u);
            EXPECT_EQ(bitmap->GetHeight(), 3u);
            EXPECT_EQ(Pixel(*bitmap, 1, 0), c.firstRow) << c.name;
            EXPECT_EQ(Pixel(*bitmap, 2, 1), middle) << c.name;
            EXPECT_EQ(Pixel(*bitmap, 3, 2), c.lastRow) << c.name;
            EXPECT_EQ(Pixel(existing, 1, 0), c.firstRow) << c.name;
        }
    }
    // A sound frame is still refused when the caller's bitmap is 5 pixels wide and the frame 4.
    Gdiplus::Bitmap otherSize(5, 3, Gdiplus::PixelFormat32bppARGB);
    EXPECT_FALSE(FrameToBitmap(Frame(16, 48, {top, middle, bottom}).Get(), &otherSize));
    EXPECT_EQ(FrameToBitmap(nullptr), nullptr);
}

TEST_F(ElementPictureTasksTest, ARejectedTransformsDescriptionFallsBackInTheTaskAndFailsTheApplyRoutine)
{
    ImTransformRenderer renderer;
    const std::u16string rejected = u"<NoSuchTransform/>";
    std::unique_ptr<Gdiplus::Bitmap> plain = renderer.RenderTransforms(kGenerate, u"", 16, 8);
    ASSERT_NE(plain, nullptr);
    // The description's 255 is a colour with red in its lowest byte; as ARGB the same opaque red
    // is 0xFFFF0000.
    EXPECT_EQ(Pixel(*plain, 3, 3), 0xFFFF0000u) << "the generated picture";

    std::unique_ptr<Gdiplus::Bitmap> fallback = renderer.RenderTransforms(kGenerate, rejected, 16, 8);
    ASSERT_NE(fallback, nullptr) << "the task keeps the picture it drew";
    EXPECT_EQ(fallback->GetWidth(), 16u);
    EXPECT_EQ(Pixel(*fallback, 3, 3), 0xFFFF0000u);

    Com::ComPtr<IUnknown> frame = BitmapToFrame(plain.get());
    ASSERT_TRUE(frame);
    EXPECT_EQ(ApplyStateTransforms(rejected, frame.Get()), nullptr);
    // Same size as the frame, so this refusal is due to the description; further down the same
    // bitmap is refused for its size, 16 x 8 against a result of 8 x 4.
    Gdiplus::Bitmap into(16, 8, Gdiplus::PixelFormat32bppARGB);
    EXPECT_FALSE(ApplyStateTransforms(rejected, frame.Get(), &into));

    // Accepted transforms are applied after drawing: a resize to 8 x 4.
    const std::u16string resize = u"<ImageTransform-TransformResize width=\"8\" height=\"4\"/>";
    std::unique_ptr<Gdiplus::Bitmap> resized = renderer.RenderTransforms(kGenerate, resize, 16, 8);
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->GetWidth(), 8u);
    EXPECT_EQ(resized->GetHeight(), 4u);
    EXPECT_EQ(Pixel(*resized, 2, 2), 0xFFFF0000u);
    EXPECT_FALSE(ApplyStateTransforms(resize, frame.Get(), &into)) << "a result of another size";

    // Effects on a picture: a new one, or into the caller's of the result's size.
    std::unique_ptr<Gdiplus::Bitmap> effected;
    EXPECT_TRUE(renderer.RenderEffects(plain.get(), resize, effected));
    ASSERT_NE(effected, nullptr);
    EXPECT_EQ(effected->GetWidth(), 8u);
    // Unlike RenderTransforms, which falls back to its drawing, effects that are rejected are
    // reported as a failure.
    EXPECT_FALSE(renderer.RenderEffects(plain.get(), rejected, effected));
}

TEST_F(ElementPictureTasksTest, TheVideoTaskGivesTheStateTheSourcesFirstPicture)
{
    CMenuElementStaticState state;
    TaskXmlVideo refused(u"<MultiSource><Nothing/></MultiSource>", &state);
    EXPECT_FALSE(refused.Run());
    EXPECT_EQ(state.GetImage(0), nullptr);

    // Runs on the state that the refused task left empty, so the picture found below can only come
    // from this run.
    TaskXmlVideo video(kVideoSource, &state);
    ASSERT_TRUE(video.Run());
    EXPECT_NE(video.GetSource(), nullptr) << "the source stays with the task";
    Gdiplus::Bitmap* picture = state.GetImage(0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 32u);
    EXPECT_EQ(picture->GetHeight(), 24u);
    // Blue, give or take the rounding of the source's colour conversion.
    const uint32_t pixel = Pixel(*picture, 16, 12);
    // The source's 16711680 is 0xFF0000 with blue in the highest byte; in ARGB blue is the lowest
    // byte, followed by green and red. Each channel may be off by up to 15 or 16 steps, and alpha
    // is not checked.
    EXPECT_GE(pixel & 0xFF, 0xF0u) << std::hex << pixel;
    EXPECT_LE((pixel >> 8) & 0xFF, 0x10u) << std::hex << pixel;
    EXPECT_LE((pixel >> 16) & 0xFF, 0x10u) << std::hex << pixel;
}

TEST_F(ElementPictureTasksTest, TwoThreadsReachingTheLoaderFirstGetTheSameOne)
{
    AsyncResourceLoader* seen[2] = {nullptr, nullptr};
    std::atomic<int> ready{0};
    auto reach = [&](int i) {
        // COM is initialised per thread, so each one opens and closes it for itself.
        CoInitialize(nullptr);
        ++ready;
        // Holds each thread until both have arrived, so that the two calls to Instance come as
        // close together as possible; without it the first thread could be done before the second
        // starts.
        while (ready.load() < 2) {
        }
        // Each thread writes only its own slot, and the joins come before the reads, so the array
        // needs no lock.
        seen[i] = &AsyncResourceLoader::Instance();
        CoUninitialize();
    };
    std::thread a(reach, 0);
    std::thread b(reach, 1);
    a.join();
    b.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    // The loader is also the same one for the main thread, after both threads that reached it have
    // ended.
    EXPECT_EQ(seen[0], &AsyncResourceLoader::Instance());
}
