// Overlay layers: when they show, which local time they show, the resize to the destination
// size, and the painter's placement over the composed frame.

#include "components/effects/SourceLayer.h"
#include "components/effects/tests/EffectFixtures.h"

#include "components/shared/CGdiPlusInit.h"

#include "platform/com/ComRuntime.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

using namespace EffectTest;
using Effectdesk::CSourceLayer;
using Effectdesk::CSourceOverlayLayer;

namespace {

// std::to_string writes six decimals, so 9.999 becomes "9.999000" and keeps the thousandths that
// the timing cases turn on. The text is ASCII, so each char widens to one UTF-16 unit.
std::u16string Num(double v)
{
    std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
}

// The root source is V and the overlay's source is O. overlayFormat lands inside the overlay's
// SingleSource, while finalTransforms follows the overlay list and so belongs to the whole
// document.
std::u16string Document(const std::u16string& setting, const std::u16string& overlayFormat = u"",
                        const std::u16string& finalTransforms = u"")
{
    return u"<Effects><SingleSource><VideoSources><V/></VideoSources></SingleSource><VideoOverlays>"
           u"<VideoOverlay>" +
           setting + u"<SingleSource><VideoSources><O/></VideoSources>" + overlayFormat +
           u"</SingleSource></VideoOverlay></VideoOverlays>" + finalTransforms + u"</Effects>";
}

class OverlayLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        gdiplus_.Init();
    }
    void TearDown() override
    {
        // The layer goes before the fakes it was built from, and both go while COM is still
        // initialised, since the fakes hold COM objects.
        layer_.reset();
        objects_.reset();
        CoUninitialize();
    }
    // Builds from the current objects_, so a case that needs fresh fakes assigns objects_ first.
    // References to the layer before are dead after this call.
    CSourceLayer& Make()
    {
        layer_ = std::make_unique<CSourceLayer>(objects_);
        return *layer_;
    }
    // The cast is unchecked and relies on the first child being the overlay; at(0) throws when
    // there are no children.
    CSourceOverlayLayer& Overlay() { return static_cast<CSourceOverlayLayer&>(*layer_->Children().at(0)); }

    std::shared_ptr<FakeObjects> objects_ = std::make_shared<FakeObjects>();
    std::unique_ptr<CSourceLayer> layer_;
    CGdiPlusInit gdiplus_;
};

} // namespace

TEST_F(OverlayLayerTest, TimingDecidesWhetherAndWhichFrameShows)
{
    struct Case
    {
        double start, end, loop, duration, stamp;
        bool drawn;
        double local;
    };
    // Local time is the stamp less the start, 30 - 10 = 20 in the first row. When looping, whole
    // durations come off: 25 - 2 * 10 = 5, but a stamp of 20 gives 10 and not 0.
    const Case cases[] = {
        {10, 30, 0, 100, 30, true, 20},     // a frame stamped at the end is drawn
        {10, 30, 0, 100, 9.999, false, 0},  // one just before the start is not
        {10, 30, 0, 100, 30.001, false, 0}, // nor one after the end
        {0, 100, 1, 10, 25, true, 5},       // looping
        {0, 100, 1, 10, 20, true, 10},      // a multiple of the duration is its end
        {0, 100, 0, 10, 25, false, 0},      // the end was lowered to start + duration
        {0, 100, 1, 0, 25, true, 0},        // nothing to repeat: the first frame, no endless loop
    };
    for (const Case& c : cases) {
        objects_ = std::make_shared<FakeObjects>();
        // The first spec describes the root's source and the second the overlay's: duration,
        // width, height and ARGB colour.
        objects_->specs = {{1000, 64, 48, 0xFF0000FF}, {c.duration, 16, 16, 0xFFFF0000}};
        Make().Load(Document(u"<OverlaySetting StartTime=\"" + Num(c.start) + u"\" Loop=\"" + Num(c.loop) +
                             u"\"><EndTime>" + Num(c.end) + u"</EndTime></OverlaySetting>"));
        // No row expects -1, so a call that answers true without setting the time fails the
        // comparison. Rows that are not drawn skip it, and their 0 is a filler.
        double local = -1;
        EXPECT_EQ(c.drawn, Overlay().LocalTimeFor(c.stamp, local)) << c.stamp << " loop " << c.loop;
        if (c.drawn) {
            EXPECT_DOUBLE_EQ(c.local, local) << c.stamp;
        }
    }
}

TEST_F(OverlayLayerTest, PicturesAreResizedOnlyWhenMoreThanOnePixelOff)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg"); // the format serializer stand-in is built with FFmpeg
    const std::u16string format =
        u"<DestinationFormat><VideoFormat FormatClass=\"CQivVideoFormat\" Width=\"1920\" Height=\"1080\" "
        u"FrameRate=\"25\"/></DestinationFormat>";
    struct Case
    {
        int width;
        bool resized;
    };
    // Against a destination width of 1920, 1919 and 1921 are one pixel off and stay as they are,
    // while 1917 is three off and is resized. The height matches in each case.
    for (Case c : {Case{1919, false}, Case{1917, true}, Case{1921, false}}) {
        objects_ = std::make_shared<FakeObjects>();
        objects_->specs = {{1000, 64, 48, 0xFF0000FF}, {1000, c.width, 1080, 0xFFFF0000}};
        CSourceLayer& layer = Make();
        layer.Load(Document(u"<OverlaySetting StartTime=\"0\" EndTime=\"500\"/>", format));
        // The overlay's source decodes at 320 x 240; the document's own text stays stored.
        EXPECT_NE(std::u16string::npos, objects_->sources[1]->lastOpened.find(u"Width=\"320\""));
        EXPECT_NE(std::u16string::npos, Overlay().Params().DestinationFormatXml.find(u"1920"));
        // This index depends on the order in which loading creates the transforms objects. The
        // hook is set between the two loads, so the resized case passes only if the second load
        // still uses this object.
        RecordingTransforms& chain = *objects_->transforms[2].Get();
        int effectsRun = 0;
        chain.onTransform = [&](const std::u16string& command, IUnknown* source) {
            EXPECT_EQ(
                u"<transforms><ImageTransform-TransformResize width=\"1920\" height=\"1080\" type=\"16\" "
                u"backcolor=\"0\" metric=\"0\">\t\t\t\t\t\t\t  "
                u"</ImageTransform-TransformResize></transforms>",
                command);
            // The resize gets the chain's result, not the source frame.
            EXPECT_EQ(0xFF00FF00u, PixelAt(source, 0, 0));
            effectsRun++;
            return SolidFrame(1920, 1080, 0xFFFF0000);
        };
        // The init capture copies the resize hook before this assignment replaces it; calling
        // chain.onTransform from inside would recurse without end.
        chain.onTransform = [&, resize = chain.onTransform](const std::u16string& command, IUnknown* source) {
            if (command.find(u"TransformResize") != std::u16string::npos) {
                return resize(command, source);
            }
            // Other commands answer with a frame of the source's own width, so the resize decision
            // is unaffected, and green tells the chain's result from the red source.
            return SolidFrame(c.width, 1080, 0xFF00FF00);
        };
        layer.Load(Document(u"<OverlaySetting StartTime=\"0\" EndTime=\"500\"/>",
                            u"<VideoTransforms><ImageTransform-AdjustGamma/></VideoTransforms>" + format));
        layer.Seek(40);
        ASSERT_TRUE(layer.ReadVideo()) << c.width;
        EXPECT_EQ(c.resized ? 1 : 0, effectsRun) << c.width;
    }
}

TEST_F(OverlayLayerTest, PainterPlacesTheOverlayOverTheComposedFrame)
{
    ORBELLE_REQUIRE_TOOL("compare");
    ORBELLE_REQUIRE_TOOL("convert");
    objects_->specs = {{1000, 64, 48, 0xFF0000FF}, {1000, 16, 16, 0xFFFF0000}};
    CSourceLayer& layer = Make();
    struct Case
    {
        const char* name;
        std::u16string setting;
        std::vector<std::string> draw;
    };
    // ImageMagick rectangles include both corners, so X=8 with Width=20 ends at column 8 + 20 - 1
    // = 27, and Y=4 with Height=10 at row 13. The second case gives no size and keeps the
    // overlay's own 16 x 16, ending at 45,35; half red over blue is #800080.
    const Case cases[] = {
        {"placed",
         u"X=\"8\" Y=\"4\" Width=\"20\" Height=\"10\"",
         {"-fill", "red", "-draw", "rectangle 8,4 27,13"}},
        {"half", u"X=\"30\" Y=\"20\" Opacity=\"50\"", {"-fill", "#800080", "-draw", "rectangle 30,20 45,35"}},
    };
    TestSupport::ScratchFolder folder;
    double time = 10;
    for (const Case& c : cases) {
        layer.Load(Document(u"<OverlaySetting StartTime=\"0\" EndTime=\"500\" " + c.setting + u"/>"));
        // Each case seeks to a new time, because a seek to the same time reuses the composed
        // frame.
        layer.Seek(time++);
        Com::ComPtr<IUnknown> frame = layer.ReadVideo();
        ASSERT_TRUE(frame) << c.name;
        const std::string actual = folder.File(std::string(c.name) + ".png");
        ASSERT_TRUE(SavePng(frame.Get(), actual));
        const std::string expected = folder.File(std::string(c.name) + "-expected.png");
        std::vector<std::string> argv = {"convert", "-size", "64x48", "xc:blue"};
        argv.insert(argv.end(), c.draw.begin(), c.draw.end());
        argv.push_back(expected);
        ASSERT_TRUE(TestSupport::RunTool(argv).Succeeded());
        // AE counts the differing pixels, and compare prints the count on stderr, hence the check
        // of result.err. The fuzz absorbs rounding in the blend, such as 127 against 128.
        TestSupport::ToolResult result = TestSupport::RunTool(
            {"compare", "-metric", "AE", "-fuzz", "2%", actual, expected, folder.File("diff.png")});
        EXPECT_EQ("0", result.err) << c.name << ": " << result.Describe();
        TestSupport::KeepArtifact(actual, std::string("effects-overlay-") + c.name + ".png");
    }

    // A document without overlays and final transforms leaves none of the earlier ones.
    layer.Load(u"<Effects><SingleSource><VideoSources><V/></VideoSources></SingleSource></Effects>");
    EXPECT_TRUE(layer.Children().empty());
    EXPECT_FALSE(layer.HasFinalTransforms());
    layer.Seek(time++);
    // Pixel 10,6 lay under the first case's overlay, columns 8 to 27 and rows 4 to 13, so blue
    // here shows that only the root is left.
    EXPECT_EQ(0xFF0000FFu, PixelAt(layer.ReadVideo().Get(), 10, 6));
}

TEST_F(OverlayLayerTest, CallersGetFramesOfTheirOwn)
{
    objects_->specs = {{1000, 64, 48, 0xFF0000FF}, {1000, 16, 16, 0xFFFF0000}};
    CSourceLayer& layer = Make();
    layer.Load(Document(u"<OverlaySetting StartTime=\"0\" EndTime=\"500\"/>"));
    layer.Seek(10);
    Com::ComPtr<IUnknown> first = layer.ReadVideo();
    Com::ComPtr<IUnknown> again = layer.ReadVideo();
    ASSERT_TRUE(first && again);
    EXPECT_NE(first.Get(), again.Get());
    EXPECT_EQ(0xFFFF0000u, PixelAt(first.Get(), 0, 0));
    const int reads = objects_->sources[0]->reads;
    layer.Seek(10); // same time: the composed frame is reused, the sources are not read
    EXPECT_EQ(reads, objects_->sources[0]->reads);
    layer.Seek(20);
    // The count has risen before any ReadVideo, so it is Seek that reads the sources.
    EXPECT_EQ(reads + 1, objects_->sources[0]->reads);
    // The frame handed out first still shows what it showed.
    EXPECT_EQ(0xFFFF0000u, PixelAt(first.Get(), 0, 0));

    // A changed overlay setting alone: the root keeps its picture without a new time.
    layer.Load(Document(u"<OverlaySetting StartTime=\"0\" EndTime=\"400\"/>"));
    Com::ComPtr<IUnknown> unchanged = layer.ReadVideo();
    ASSERT_TRUE(unchanged);
    EXPECT_EQ(0xFF0000FFu, PixelAt(unchanged.Get(), 30, 30));
    layer.Load(Document(u"<OverlaySetting StartTime=\"0\" EndTime=\"500\"/>"));

    // Close and Open of the same document opens the sources again.
    const int opens = objects_->sources[0]->opens;
    layer.Close();
    EXPECT_EQ(-1.0, layer.GetTime());
    layer.Load(Document(u"<OverlaySetting StartTime=\"0\" EndTime=\"500\"/>"));
    EXPECT_EQ(opens + 1, objects_->sources[0]->opens);
    // Two opens in total, the first load and the one after Close: the reloads that changed only
    // the overlay setting did not open its source again.
    EXPECT_EQ(2, objects_->sources[1]->opens);
    layer.Seek(10);
    EXPECT_TRUE(layer.ReadVideo());
}
