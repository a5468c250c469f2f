// Element states: a still state rendered through the pipeline's picture renderer (a double
// here), a video state reading frames of an ffmpeg-made clip through the XML video source and
// compared with what ffmpeg decodes at the same time, the fit modes, and the resource loader
// with the client's caches and its own.

#include "components/bdmenu/AsyncResourceLoader.h"
#include "components/bdmenu/BluRayMenuSimple.h"
#include "components/bdmenu/MenuElementStates.h"

#include "components/shared/CGdiPlusInit.h"

#include "platform/com/ComRuntime.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace BluRayMenu;

namespace {

// Paints the requested size in one colour and counts its calls.
class SolidRenderer : public IElementPictureRenderer
{
public:
    std::unique_ptr<Gdiplus::Bitmap> RenderTransforms(const std::u16string& transformsXml,
                                                      const std::u16string& effectsXml, int width,
                                                      int height) override
    {
        ++calls;
        lastTransforms = transformsXml;
        lastEffects = effectsXml;
        lastWidth = width;
        lastHeight = height;
        auto picture = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
        Gdiplus::Graphics graphics(picture.get());
        graphics.Clear(Gdiplus::Color(255, 200, 10, 10));
        return picture;
    }
    int calls = 0;
    std::u16string lastTransforms, lastEffects;
    int lastWidth = 0, lastHeight = 0;
};

class ElementStatesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void SetUp() override
    {
        gdiplus_.Init();
        SetElementPictureRenderer(&renderer_);
    }
    void TearDown() override { SetElementPictureRenderer(nullptr); }

    CGdiPlusInit gdiplus_;
    SolidRenderer renderer_;
};

// The 32-bit BGRA bytes of a bitmap.
std::vector<uint8_t> Bytes(Gdiplus::Bitmap* bitmap)
{
    const int w = static_cast<int>(bitmap->GetWidth());
    const int h = static_cast<int>(bitmap->GetHeight());
    Gdiplus::Rect all(0, 0, w, h);
    Gdiplus::BitmapData data{};
    std::vector<uint8_t> bytes;
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeRead, Gdiplus::PixelFormat32bppARGB, &data) !=
        Gdiplus::Ok) {
        return bytes;
    }
    for (int y = 0; y < h; ++y) {
        const uint8_t* row =
            static_cast<const uint8_t*>(data.Scan0) + static_cast<std::ptrdiff_t>(y) * data.Stride;
        bytes.insert(bytes.end(), row, row + 4 * w);
    }
    bitmap->UnlockBits(&data);
    return bytes;
}

} // namespace

TEST_F(ElementStatesTest, StillStateRendersFromTransformsOnFirstUse)
{
    CBluRayButtonSimple button;
    button.FromXml(u"<button type=\"static\"><rect left=\"10\" top=\"20\" right=\"50\" bottom=\"40\"/>"
                   u"<state load=\"sync\"><transforms><ImagePaint-DrawRectangle/></transforms></state>"
                   u"<effects><transforms><Shadow/></transforms></effects></button>");
    ASSERT_EQ(button.GetKind(), 0);
    EXPECT_EQ(renderer_.calls, 0); // reading never renders
    Gdiplus::Bitmap canvas(64, 64, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&canvas);
    graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
    button.Draw(&graphics, 0); // Draw never renders either
    EXPECT_EQ(renderer_.calls, 0);
    button.Render(&graphics, 0, 0, 1.0);
    EXPECT_EQ(renderer_.calls, 1);
    EXPECT_EQ(renderer_.lastWidth, 40);
    EXPECT_EQ(renderer_.lastHeight, 20);
    EXPECT_EQ(renderer_.lastTransforms, u"<transforms><ImagePaint-DrawRectangle/></transforms>");
    EXPECT_EQ(renderer_.lastEffects, u"<transforms><Shadow/></transforms>");
    Gdiplus::Color inside, outside;
    canvas.GetPixel(30, 30, &inside);
    canvas.GetPixel(5, 5, &outside);
    EXPECT_EQ(inside.GetValue(), 0xFFC80A0Au);
    EXPECT_EQ(outside.GetAlpha(), 0);
    EXPECT_NE(button.GetStateImage(0, 0), nullptr);
    EXPECT_EQ(renderer_.calls, 1); // kept
    button.Unload();
    EXPECT_NE(button.GetStateImage(0, 0), nullptr);
    EXPECT_EQ(renderer_.calls, 2);

    // Without transforms nothing is rendered or drawn.
    CMenuElementStaticState empty;
    empty.SetRect(0, 0, 10, 10, -1);
    empty.FromXml(u"<up><image/></up>");
    EXPECT_EQ(empty.GetImage(0), nullptr);
}

TEST_F(ElementStatesTest, FitModesPlaceThePicture)
{
    struct Case
    {
        int resize, w, h, sw, sh;
        FitRect expected;
    };
    const Case cases[] = {
        {2, 200, 200, 100, 50, {50, 75, 100, 50}},
        {1, 200, 200, 400, 100, {0, 75, 200, 50}},
        {0, 200, 200, 400, 100, {-300, 0, 800, 200}},
        {0, 200, 100, 100, 100, {0, -50, 200, 200}},
    };
    for (const Case& c : cases) {
        FitRect rect;
        ASSERT_TRUE(FitPicture(c.resize, c.w, c.h, c.sw, c.sh, rect));
        EXPECT_EQ(rect.x, c.expected.x) << c.resize;
        EXPECT_EQ(rect.y, c.expected.y);
        EXPECT_EQ(rect.width, c.expected.width);
        EXPECT_EQ(rect.height, c.expected.height);
    }
    FitRect rect;
    EXPECT_FALSE(FitPicture(-1, 10, 10, 10, 10, rect));
}

namespace {

// The clip's frame at seconds as ffmpeg decodes it, 32-bit BGRA.
std::vector<uint8_t> FfmpegFrame(const std::string& clip, double seconds, const std::string& out)
{
    const TestSupport::ToolResult made =
        TestSupport::RunTool({"ffmpeg", "-v", "error", "-y", "-ss", std::to_string(seconds), "-i", clip,
                              "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "bgra", out});
    EXPECT_EQ(made.exitCode, 0) << made.err;
    std::ifstream in(out, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size() || a.empty()) {
        return 1e9;
    }
    double sum = 0;
    for (size_t i = 0; i < a.size(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            sum += std::abs(a[i + c] - b[i + c]);
        }
    }
    return sum / (a.size() / 4 * 3);
}

} // namespace

TEST_F(ElementStatesTest, VideoStateReadsTheClipsFramesAtTheirTimes)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    TestSupport::ClipSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.seconds = 3;
    spec.videoCodec = "mpeg4";
    spec.container = ".avi";
    const std::string clip = TestSupport::CachedClip(spec, "statesclip");
    ASSERT_FALSE(clip.empty());
    TestSupport::ScratchFolder scratch("states");
    const std::string raw = (scratch.Path() / "frame.raw").string();

    const std::string description =
        "<MultiSource><SingleSource><VideoSources><VideoSource FilePath=\"" + clip +
        "\" AudioTrack=\"-1\" VideoTrack=\"0\" StartTime=\"0\" EndTime=\"3000\" Speed=\"1\"/></VideoSources>"
        "<DestinationFormat><VideoFormat Width=\"64\" Height=\"48\" FrameRate=\"25\"/></DestinationFormat>"
        "</SingleSource></MultiSource>";
    CMenuElementVideoState state;
    state.SetRect(0, 0, 64, 48, 1); // fitted, so each frame reuses the picture
    state.FromXml(Platform::Utf8ToUtf16("<up load=\"sync\"><video>" + description + "</video></up>"));
    ASSERT_FALSE(state.GetSourceXml().empty());
    EXPECT_EQ(state.GetImage(0), nullptr);

    Gdiplus::Bitmap canvas(64, 48, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&canvas);
    // Played at the frame rate: each later frame asks for one more picture.
    for (int k = 0; k <= 25; ++k) {
        state.Render(&graphics, k / 25.0, 0, 1.0);
    }
    ASSERT_NE(state.GetPoster(), nullptr);
    ASSERT_NE(state.GetFrame(), nullptr);
    Gdiplus::Bitmap* reused = state.GetFrame();
    const std::vector<uint8_t> atOne = Bytes(state.GetFrame());
    // The source was asked for one picture when it opened and one at time 0: one frame ahead.
    const double playing = std::min(MeanDifference(atOne, FfmpegFrame(clip, 1.0, raw)),
                                    MeanDifference(atOne, FfmpegFrame(clip, 1.04, raw)));
    EXPECT_LT(playing, 6.0);
    EXPECT_GT(MeanDifference(atOne, FfmpegFrame(clip, 2.0, raw)), playing + 1.0);

    // An earlier time asks for nothing new.
    state.Render(&graphics, 0.5, 0, 1.0);
    EXPECT_EQ(Bytes(state.GetFrame()), atOne);
    EXPECT_EQ(state.GetFrame(), reused);

    // Catching up with a clock more than a second ahead skips there.
    state.Render(&graphics, -2.4, 0, 1.0);
    const std::vector<uint8_t> caughtUp = Bytes(state.GetFrame());
    EXPECT_LT(std::min(MeanDifference(caughtUp, FfmpegFrame(clip, 2.4, raw)),
                       MeanDifference(caughtUp, FfmpegFrame(clip, 2.44, raw))),
              6.0);
    state.Unload();
    EXPECT_EQ(state.GetPoster(), nullptr);
    EXPECT_NE(state.GetSource(), nullptr); // the source stays open
    state.Load();
    EXPECT_NE(state.GetPoster(), nullptr);
}

TEST_F(ElementStatesTest, LoaderUsesTheClientsCachesOrItsOwn)
{
    AsyncResourceLoader loader;
    ASSERT_NE(loader.GetVideoFilesCache(), nullptr);
    ASSERT_NE(loader.GetImageFilesCache(), nullptr);
    EXPECT_FALSE(loader.IsVideoCacheFromClient());
    EXPECT_EQ(loader.GetMemoryStorage(), nullptr);

    Com::ComPtr<IQivVideoFilesCache> first, second;
    ASSERT_EQ(CoCreateInstance(CLSID_CQivVideoFilesCache, nullptr, CLSCTX_INPROC_SERVER,
                               __uuidof(IQivVideoFilesCache), first.PutVoid()),
              S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_CQivVideoFilesCache, nullptr, CLSCTX_INPROC_SERVER,
                               __uuidof(IQivVideoFilesCache), second.PutVoid()),
              S_OK);
    loader.SetVideoFilesCache(first.Get());
    loader.SetVideoFilesCache(second.Get());
    EXPECT_EQ(loader.GetVideoFilesCache(), second.Get());
    EXPECT_TRUE(loader.IsVideoCacheFromClient());
    // The client's caches are used without a reference of the loader's.
    EXPECT_EQ(first->AddRef(), 2u);
    first->Release();
    EXPECT_EQ(second->AddRef(), 2u);
    second->Release();

    loader.ReleaseOwnCaches();
    EXPECT_EQ(loader.GetVideoFilesCache(), second.Get());
    EXPECT_EQ(loader.GetImageFilesCache(), nullptr);

    // Tasks come out in order, each queue on its own.
    struct Task : IAsynTask
    {
        explicit Task(int n) : number(n) {}
        bool Run() override { return true; }
        int number;
    };
    loader.AddImageTask(std::make_unique<Task>(1));
    loader.AddImageTask(std::make_unique<Task>(2));
    EXPECT_EQ(loader.TakeVideoTask(), nullptr);
    EXPECT_EQ(static_cast<Task*>(loader.TakeImageTask().get())->number, 1);
}

// The loader's own caches are made by the first request, not with the loader: a request from a
// rendering thread that never initialised COM gets one, and none is made once the loader let its
// own go before any request, or for a cache the client handed over first.
TEST_F(ElementStatesTest, LoaderMakesItsOwnCachesOnTheFirstRequestOnly)
{
    {
        AsyncResourceLoader loader;
        IQivVideoFilesCache* video = nullptr;
        IQivImageFilesCache* image = nullptr;
        std::thread worker([&] {
            video = loader.GetVideoFilesCache();
            image = loader.GetImageFilesCache();
        });
        worker.join();
        ASSERT_NE(video, nullptr);
        ASSERT_NE(image, nullptr);
        // Later requests, from any thread, get the same caches.
        EXPECT_EQ(loader.GetVideoFilesCache(), video);
        EXPECT_EQ(loader.GetImageFilesCache(), image);
        EXPECT_FALSE(loader.IsVideoCacheFromClient());
    }
    {
        AsyncResourceLoader loader;
        loader.ReleaseOwnCaches();
        EXPECT_EQ(loader.GetVideoFilesCache(), nullptr);
        EXPECT_EQ(loader.GetImageFilesCache(), nullptr);
    }
    {
        Com::ComPtr<IQivImageFilesCache> client;
        ASSERT_EQ(CoCreateInstance(CLSID_CQivImageFilesCache, nullptr, CLSCTX_INPROC_SERVER,
                                   __uuidof(IQivImageFilesCache), client.PutVoid()),
                  S_OK);
        AsyncResourceLoader loader;
        loader.SetImageFilesCache(client.Get());
        EXPECT_EQ(loader.GetImageFilesCache(), client.Get());
        loader.ReleaseOwnCaches();
        EXPECT_EQ(loader.GetImageFilesCache(), client.Get());
        EXPECT_EQ(loader.GetVideoFilesCache(), nullptr);
    }
}

namespace {

std::unique_ptr<Gdiplus::Bitmap> Solid(int w, int h, uint32_t argb)
{
    auto picture = std::make_unique<Gdiplus::Bitmap>(w, h, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(picture.get());
    graphics.Clear(Gdiplus::Color(argb));
    return picture;
}

uint32_t PixelAt(Gdiplus::Bitmap& canvas, int x, int y)
{
    Gdiplus::Color colour;
    canvas.GetPixel(x, y, &colour);
    return colour.GetValue();
}

} // namespace

TEST_F(ElementStatesTest, PagesHandDrawingToTheirButtonsStates)
{
    // A static background, a mask button drawn into the background, one that is not, and an
    // empty button: each state gets a colour of its own.
    const std::u16string states = u"<state><up><transforms/></up><over><transforms/></over></state>";
    CBluRayMenuSimple menu;
    menu.FromXml(
        u"<menu><page>"
        u"<button type=\"static\"><rect left=\"0\" top=\"0\" right=\"40\" bottom=\"10\"/><state>"
        u"<transforms/></state></button>"
        u"<button type=\"mask\" index=\"0\"><rect left=\"0\" top=\"10\" right=\"10\" bottom=\"20\"/>" +
        states +
        u"</button><button type=\"mask\" index=\"1\" drawtobackgroundupstate=\"0\"><rect left=\"10\" "
        u"top=\"10\" right=\"20\" bottom=\"20\"/>" +
        states +
        u"</button><button type=\"empty\"><rect left=\"20\" top=\"10\" right=\"30\" bottom=\"20\"/>" +
        states + u"</button></page></menu>");
    IBluRayMenuPage* page = menu.GetPage(0);
    ASSERT_EQ(page->GetButtonCount(), 4);
    EXPECT_EQ(page->GetButton(3)->GetKind(), 3);
    page->GetButton(0)->GetState(0)->SetImage(Solid(40, 10, 0xFF000001));
    for (int b = 1; b < 4; ++b) {
        page->GetButton(b)->GetState(0)->SetImage(Solid(10, 10, 0xFF000000u | (0x10u * b)));
        page->GetButton(b)->GetState(1)->SetImage(Solid(10, 10, 0xFF000000u | (0x100000u * b)));
    }
    EXPECT_EQ(page->GetSelectedButton(), 1);

    struct Case
    {
        const char* name;
        std::function<void(Gdiplus::Graphics&)> draw;
        uint32_t background, first, second, empty; // pixels of the static element and buttons 1 to 3
    };
    const Case cases[] = {
        {"Draw", [&](Gdiplus::Graphics& g) { page->Draw(&g, 0); }, 0xFF000001, 0xFF100000, 0xFF000020,
         0xFF000030},
        {"Draw at -1: the highlight alone", [&](Gdiplus::Graphics& g) { page->Draw(&g, -1); }, 0, 0xFF100000,
         0, 0},
        {"Render of the background", [&](Gdiplus::Graphics& g) { page->Render(&g, 0, 0, 1.0); }, 0xFF000001,
         0xFF000010, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Gdiplus::Bitmap canvas(40, 20, Gdiplus::PixelFormat32bppARGB);
        {
            Gdiplus::Graphics graphics(&canvas);
            graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
            c.draw(graphics);
        }
        EXPECT_EQ(PixelAt(canvas, 35, 5), c.background);
        EXPECT_EQ(PixelAt(canvas, 5, 15), c.first);
        EXPECT_EQ(PixelAt(canvas, 15, 15), c.second);
        EXPECT_EQ(PixelAt(canvas, 25, 15), c.empty);
    }
    // Button pictures by state: 1 over, -1 down (none here), 0 up.
    IBluRayMenuButton* first = page->GetButton(1);
    EXPECT_EQ(first->GetStateImage(0, 1), first->GetState(1)->GetImage(0));
    EXPECT_EQ(first->GetStateImage(0, -1), nullptr);
    EXPECT_EQ(first->GetStateImage(0, 5), nullptr);
    EXPECT_EQ(page->GetButton(0)->GetStateImage(0, 1), page->GetButton(0)->GetState(0)->GetImage(0));
}
