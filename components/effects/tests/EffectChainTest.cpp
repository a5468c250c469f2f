// The layer's effect chain: which edits count as changes, which commands the image-transform
// object is handed for them, and mask groups drawn by the renderer itself.

#include "components/effects/SourceLayer.h"
#include "components/effects/tests/EffectFixtures.h"

#include "components/shared/CGdiPlusInit.h"

#include "platform/com/ComRuntime.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include <gtest/gtest.h>

#include <memory>

using namespace EffectTest;
using Effectdesk::CSourceLayer;

namespace {

std::string Text(const std::u16string& s)
{
    return std::string(s.begin(), s.end());
}

std::u16string Document(const std::u16string& transforms, const std::u16string& sources = u"<VideoSources/>")
{
    return u"<Effects><SingleSource>" + sources + u"<VideoTransforms>" + transforms +
           u"</VideoTransforms></SingleSource></Effects>";
}

const std::u16string kE1 = u"<ImageTransform-AdjustGamma gamma=\"1\"/>";
const std::u16string kE2 = u"<ImageTransform-AdjustHue hue=\"2\"/>";
const std::u16string kE4 = u"<ImageTransform-EffectBlur radius=\"4\"/>";
const std::u16string kE5 = u"<ImageTransform-EffectMosaic size=\"5\"/>";

std::u16string Third(const std::u16string& attributes, const std::u16string& content = u"")
{
    return u"<ImageTransform-EffectNoise " + attributes + u">" + content + u"</ImageTransform-EffectNoise>";
}

class EffectChainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        gdiplus_.Init();
    }
    void TearDown() override
    {
        layer_.reset();
        objects_.reset();
        CoUninitialize();
    }
    CSourceLayer& Make()
    {
        layer_ = std::make_unique<CSourceLayer>(objects_);
        return *layer_;
    }
    RecordingTransforms& Chain() { return *objects_->transforms[0].Get(); }

    std::shared_ptr<FakeObjects> objects_ = std::make_shared<FakeObjects>();
    std::unique_ptr<CSourceLayer> layer_;
    CGdiPlusInit gdiplus_;
};

} // namespace

TEST_F(EffectChainTest, OnlyNameAttributesAndContentOfAnEffectMakeAChange)
{
    const std::u16string base = Third(u"a=\"1\" b=\"2\"", u"<timeline begin=\"0\" end=\"5\"/><text>x</text>");
    struct Case
    {
        const char* what;
        std::u16string third;
        bool changed;
    };
    const Case cases[] = {
        {"same", base, false},
        {"attributes reordered",
         Third(u"b=\"2\" a=\"1\"", u"<timeline begin=\"0\" end=\"5\"/><text>x</text>"), false},
        {"one value", Third(u"a=\"1\" b=\"3\"", u"<timeline begin=\"0\" end=\"5\"/><text>x</text>"), true},
        {"timeline changed", Third(u"a=\"1\" b=\"2\"", u"<timeline begin=\"0\" end=\"6\"/><text>x</text>"),
         true},
        {"timeline added",
         Third(u"a=\"1\" b=\"2\"", u"<timeline begin=\"0\" end=\"5\"/>"
                                   u"<timeline begin=\"7\" end=\"9\"/><text>x</text>"),
         true},
        {"child text", Third(u"a=\"1\" b=\"2\"", u"<timeline begin=\"0\" end=\"5\"/><text>y</text>"), true},
        {"renamed",
         u"<ImageTransform-EffectDiffuse a=\"1\" b=\"2\"><timeline begin=\"0\" end=\"5\"/>"
         u"<text>x</text></ImageTransform-EffectDiffuse>",
         true},
    };
    for (const Case& c : cases) {
        objects_ = std::make_shared<FakeObjects>();
        CSourceLayer& layer = Make();
        layer.Load(Document(kE1 + kE2 + base + kE4 + kE5));
        layer.Seek(0);
        Chain().commands.clear();
        layer.Load(Document(kE1 + kE2 + c.third + kE4 + kE5));
        if (!c.changed) {
            EXPECT_TRUE(Chain().commands.empty()) << c.what;
            EXPECT_EQ(0, layer.Effects()[2]->flags) << c.what;
            continue;
        }
        EXPECT_EQ(1, layer.Effects()[2]->flags) << c.what;
        EXPECT_EQ(2, layer.FirstChanged()) << c.what;
        // The first two effects give the prefix, then the third to the fifth run on it.
        ASSERT_EQ(2u, Chain().commands.size()) << c.what;
        EXPECT_EQ(u"<transforms>" + kE1 + kE2 + u"</transforms>", Chain().commands[0]) << c.what;
        const std::u16string tail = Chain().commands[1];
        EXPECT_EQ(0u, tail.find(u"<transforms><ImageTransform-Effect")) << Text(tail);
        EXPECT_NE(std::u16string::npos, tail.find(kE4 + kE5 + u"</transforms>")) << c.what;
    }
}

TEST_F(EffectChainTest, ChainCommandsFollowTheDocument)
{
    CSourceLayer& layer = Make();
    layer.Load(Document(kE1 + kE2 + kE4));
    layer.Seek(40);
    EXPECT_EQ(40, Chain().time);
    ASSERT_FALSE(Chain().commands.empty());
    EXPECT_EQ(u"<transforms>" + kE1 + kE2 + kE4 + u"</transforms>", Chain().commands.back());

    // Removing the last effect recomputes from the new last one, on the first one's result.
    Chain().commands.clear();
    layer.Load(Document(kE1 + kE2));
    ASSERT_EQ(2u, Chain().commands.size());
    EXPECT_EQ(u"<transforms>" + kE1 + u"</transforms>", Chain().commands[0]);
    EXPECT_EQ(u"<transforms>" + kE2 + u"</transforms>", Chain().commands[1]);

    // An empty chain hands the source frame through unchanged and runs nothing.
    Chain().commands.clear();
    layer.Load(Document(u""));
    EXPECT_TRUE(layer.Effects().empty());
    EXPECT_TRUE(Chain().commands.empty());
    Com::ComPtr<IUnknown> frame = layer.ReadVideo();
    ASSERT_TRUE(frame);
    EXPECT_EQ(0xFF0000FFu, PixelAt(frame.Get(), 3, 3));

    // The source's full description gets the chain back in.
    EXPECT_EQ(u"<SingleSource><VideoSources/><VideoTransforms/></SingleSource>",
              objects_->sources[0]->fullDescription);
}

TEST_F(EffectChainTest, ImageCopyFromZeroToTenOpensAMaskGroup)
{
    const std::u16string open = u"<ImageCopy index-from=\"0\" index-to=\"10\"/>";
    const std::u16string close = u"<ImageCopy index-from=\"10\" index-to=\"0\" mask-type=\"2\"/>";
    const std::u16string clear = u"<ImageClear index=\"10\"/>";
    CSourceLayer& layer = Make();
    layer.Load(Document(kE1 + kE2));
    layer.Load(Document(kE1 + open + kE4 + close + clear + kE5));
    ASSERT_EQ(3u, layer.Effects().size());
    EXPECT_TRUE(layer.Effects()[1]->IsMask());
    EXPECT_EQ(3, layer.Effects()[1]->flags); // a new group: inner effects and shape changed
    EXPECT_FALSE(layer.Effects()[2]->IsMask());

    // Other indexes are a plain effect; the group written back uses its own clearing command.
    layer.Load(Document(kE1 + u"<ImageCopy index-from=\"0\" index-to=\"3\"/>" + kE5));
    EXPECT_FALSE(layer.Effects()[1]->IsMask());
    layer.Load(Document(open + kE4 + close + clear));
    std::u16string xml;
    layer.Effects()[0]->AppendXml(xml);
    EXPECT_EQ(open + kE4 + close + u"<ImageClear index='10' />", xml);
}

namespace {

// The layer of one mask group over a 200 x 100 blue source, whose inner effect paints red.
struct MaskCase
{
    const char* name;
    std::u16string shape;
};

} // namespace

TEST_F(EffectChainTest, MaskGroupsShowTheSavedPictureThroughTheirShape)
{
    ORBELLE_REQUIRE_TOOL("compare");
    ORBELLE_REQUIRE_TOOL("convert");
    objects_->specs = {{1000, 200, 100, 0xFF0000FF}};
    CSourceLayer& layer = Make();
    Chain().onTransform = [](const std::u16string&, IUnknown*) { return SolidFrame(200, 100, 0xFFFF0000); };
    auto document = [](const std::u16string& shape) {
        return Document(u"<ImageCopy index-from=\"0\" index-to=\"10\"/>" + kE4 +
                        u"<ImageCopy index-from=\"10\" index-to=\"0\" " + shape +
                        u"/><ImageClear index=\"10\"/>");
    };
    TestSupport::ScratchFolder folder;
    // Each case: the shape, and the ImageMagick drawing of the expected picture (blue where the
    // saved picture shows, red where the group's effect does).
    struct Case
    {
        const char* name;
        std::u16string shape;
        std::vector<std::string> draw;
    };
    const Case cases[] = {
        {"rectangle",
         u"mask-type=\"2\" metric=\"1\" mask-points=\"10 10 50 50\"",
         {"-fill", "blue", "-draw", "rectangle 20,10 99,49"}},
        {"outside-triangle",
         u"mask-type=\"7\" metric=\"0\" mask-points=\"0 0 100 0 0 100\"",
         {"-fill", "blue", "-draw", "rectangle 0,0 199,99", "-fill", "red", "-draw",
          "polygon 0,0 100,0 0,100"}},
    };
    for (const Case& c : cases) {
        layer.Load(document(c.shape));
        layer.Seek(double(&c - cases) + 1);
        Com::ComPtr<IUnknown> frame = layer.ReadVideo();
        ASSERT_TRUE(frame) << c.name;
        const std::string actual = folder.File(std::string(c.name) + ".png");
        ASSERT_TRUE(SavePng(frame.Get(), actual));
        const std::string expected = folder.File(std::string(c.name) + "-expected.png");
        std::vector<std::string> argv = {"convert", "-size", "200x100", "xc:red"};
        argv.insert(argv.end(), c.draw.begin(), c.draw.end());
        argv.push_back(expected);
        ASSERT_TRUE(TestSupport::RunTool(argv).Succeeded()) << c.name;
        // Edge pixels may differ by antialiasing of the polygon's sloped side.
        TestSupport::ToolResult result = TestSupport::RunTool(
            {"compare", "-metric", "AE", "-fuzz", "10%", actual, expected, folder.File("diff.png")});
        const long differing = std::atol(result.err.c_str());
        EXPECT_LE(differing, c.draw.size() > 4 ? 250 : 0) << c.name << ": " << result.Describe();
        TestSupport::KeepArtifact(actual, std::string("effects-mask-") + c.name + ".png");
    }
    // Exact corners of the rectangle case (20,10)-(100,50): inside blue, outside red.
    layer.Load(document(cases[0].shape));
    layer.Seek(10);
    Com::ComPtr<IUnknown> frame = layer.ReadVideo();
    EXPECT_EQ(0xFF0000FFu, PixelAt(frame.Get(), 20, 10));
    EXPECT_EQ(0xFF0000FFu, PixelAt(frame.Get(), 99, 49));
    EXPECT_EQ(0xFFFF0000u, PixelAt(frame.Get(), 19, 10));
    EXPECT_EQ(0xFFFF0000u, PixelAt(frame.Get(), 100, 50));

    // Six values do not describe a rectangle: the previous shape stays.
    layer.Load(document(u"mask-type=\"2\" metric=\"1\" mask-points=\"0 0 5 5 6 6\""));
    layer.Seek(11);
    frame = layer.ReadVideo();
    EXPECT_EQ(0xFF0000FFu, PixelAt(frame.Get(), 50, 30));
    EXPECT_EQ(0xFFFF0000u, PixelAt(frame.Get(), 2, 2));
}

// The shape is drawn straight into the picture the group's effects made; a later change of the
// shape alone, at the same time, shows the new shape only: the effects' picture is made again
// rather than drawn over a second time.
TEST_F(EffectChainTest, ChangingOnlyTheShapeShowsTheNewShapeAlone)
{
    objects_->specs = {{1000, 200, 100, 0xFF0000FF}};
    CSourceLayer& layer = Make();
    Chain().onTransform = [](const std::u16string&, IUnknown*) { return SolidFrame(200, 100, 0xFFFF0000); };
    auto document = [](const std::u16string& points) {
        return Document(
            u"<ImageCopy index-from=\"0\" index-to=\"10\"/>" + kE4 +
            u"<ImageCopy index-from=\"10\" index-to=\"0\" mask-type=\"2\" metric=\"1\" mask-points=\"" +
            points + u"\"/><ImageClear index=\"10\"/>");
    };
    layer.Load(document(u"10 10 50 50"));
    layer.Seek(1);
    Com::ComPtr<IUnknown> first = layer.ReadVideo();
    EXPECT_EQ(0xFF0000FFu, PixelAt(first.Get(), 30, 20)) << "inside the first shape: the saved picture";

    layer.Load(document(u"60 60 90 90"));
    Com::ComPtr<IUnknown> moved = layer.ReadVideo();
    EXPECT_EQ(0xFFFF0000u, PixelAt(moved.Get(), 30, 20)) << "the first shape is gone";
    EXPECT_EQ(0xFF0000FFu, PixelAt(moved.Get(), 150, 75)) << "inside the new shape: the saved picture";
    EXPECT_EQ(0xFFFF0000u, PixelAt(moved.Get(), 100, 50));
    EXPECT_EQ(0xFF0000FFu, PixelAt(first.Get(), 30, 20)) << "the frame handed out first keeps its picture";
}

TEST_F(EffectChainTest, FramesWithShortBuffersAreNeverDrawnInto)
{
    objects_->specs = {{1000, 200, 100, 0xFF0000FF}};
    CSourceLayer& layer = Make();
    // The effect hands back a frame that claims 200 x 100 but holds only ten rows.
    Chain().onTransform = [](const std::u16string&, IUnknown*) {
        Com::ComPtr<IUnknown> frame = SolidFrame(200, 10, 0xFFFF0000);
        frame.As<IQivUncompressedVideoFrame>()->put_Height(100);
        return frame;
    };
    layer.Load(
        Document(u"<ImageCopy index-from=\"0\" index-to=\"10\"/>" + kE4 +
                 u"<ImageCopy index-from=\"10\" index-to=\"0\" mask-type=\"3\" mask-points=\"0 0 5 5\"/>"
                 u"<ImageClear index=\"10\"/>"));
    layer.Seek(1); // drawing would write 200 x 100 pixels into the short buffer
    SUCCEED();
}
