// The common palette: the quantizer's rules on small synthetic pictures, the stop flag, the
// output names, and the option on pictures made by ffmpeg and ImageMagick, checked with
// ImageMagick (at most 256 colours over all outputs, each close to its input).

#include "components/bdmenu/CommonPalette.h"
#include "components/bdmenu/BluRayMenuInterfaces.h"

#include "components/shared/CGdiPlusInit.h"

#include "platform/com/ComRuntime.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/testing/MediaFixture.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace BluRayMenu;
namespace fs = std::filesystem;

namespace {

class CommonPaletteTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    void SetUp() override
    {
        gdiplus_.Init();
        BuildStopFlag() = 0;
    }
    void TearDown() override { BuildStopFlag() = 0; }

    CGdiPlusInit gdiplus_;
};

// A picture of width x height whose pixel i is colours[i % size] (0xAARRGGBB).
std::unique_ptr<Gdiplus::Bitmap> Picture(int width, int height, const std::vector<uint32_t>& colours)
{
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(width, height, Gdiplus::PixelFormat32bppARGB);
    for (int i = 0; i < width * height; ++i) {
        bitmap->SetPixel(i % width, i / width,
                         Gdiplus::Color(colours[static_cast<size_t>(i) % colours.size()]));
    }
    return bitmap;
}

} // namespace

TEST_F(CommonPaletteTest, QuantizerCases)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> colours;
        std::vector<uint32_t> palette; // entries from 1
        std::vector<uint8_t> indexes;  // of the first pixels
    };
    const Case cases[] = {
        {"one transparent image", {0x00FF0000}, {0}, {0, 0}},
        {"one colour, alpha 255 stays", {0xFF102030}, {0xFF102030, 0}, {1, 1}},
        {"one colour, alpha 200 becomes 207", {0xC8102030}, {0xCF102030, 0}, {1, 1}},
        {"two colours split on red", {0xFF100000, 0xFFF00000}, {0xFF100000, 0xFFF00000, 0}, {1, 2, 1, 2}},
        {"alpha 4 is transparent, alpha 5 kept", {0x04FFFFFF, 0x05FFFFFF}, {0x0FFFFFFF, 0}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Gdiplus::Bitmap> picture = Picture(4, 3, c.colours);
        CommonPalette palette;
        ASSERT_TRUE(BuildCommonPalette({picture.get()}, palette));
        EXPECT_EQ(palette.entries[0], 0u);
        for (size_t i = 0; i < c.palette.size(); ++i) {
            EXPECT_EQ(palette.entries[i + 1], c.palette[i]) << "entry " << i + 1;
        }
        ASSERT_EQ(palette.images.size(), 1u);
        ASSERT_TRUE(palette.images[0]);
        EXPECT_EQ(palette.images[0]->width, 4);
        for (size_t i = 0; i < c.indexes.size(); ++i) {
            EXPECT_EQ(palette.images[0]->pixels[i], c.indexes[i]) << "pixel " << i;
        }
    }
}

TEST_F(CommonPaletteTest, ManyColoursGiveAtMost255Entries)
{
    std::vector<uint32_t> colours;
    for (uint32_t i = 0; i < 4096; ++i) {
        colours.push_back(0xFF000000 | (i * 2654435761u & 0xFFFFFF));
    }
    std::unique_ptr<Gdiplus::Bitmap> a = Picture(64, 64, colours);
    std::unique_ptr<Gdiplus::Bitmap> b = Picture(16, 8, {0xFF00FF00});
    CommonPalette palette;
    ASSERT_TRUE(BuildCommonPalette({a.get(), b.get()}, palette));
    int used = 0;
    for (size_t i = 1; i < 256; ++i) {
        used += palette.entries[i] != 0;
    }
    EXPECT_EQ(used, 255);
    for (uint8_t index : palette.images[0]->pixels) {
        ASSERT_NE(index, 0);
    }
}

TEST_F(CommonPaletteTest, StopFlagEndsTheQuantizerAndTheOptionWritesNothing)
{
    std::unique_ptr<Gdiplus::Bitmap> picture = Picture(8, 8, {0xFF102030, 0xFF302010});
    BuildStopFlag() = 1;
    CommonPalette palette;
    EXPECT_FALSE(BuildCommonPalette({picture.get()}, palette));
    EXPECT_TRUE(palette.images.empty());

    TestSupport::ScratchFolder scratch("palette");
    const fs::path input = scratch.Path() / "btn.png";
    CLSID png;
    ASSERT_GE(Gdiplus::GetEncoderClsid(u"image/png", &png), 0);
    ASSERT_EQ(picture->Save(Platform::Utf8ToUtf16(input.string()).c_str(), &png), Gdiplus::Ok);
    RunPaletteCreator(u"<Files><File name=\"" + Platform::Utf8ToUtf16(input.string()) + u"\"/></Files>");
    EXPECT_FALSE(fs::exists(scratch.Path() / "btn___.bmp"));
}

TEST_F(CommonPaletteTest, OutputNamesStayBesideTheirInputs)
{
    struct Case
    {
        std::u16string input, output;
    };
    for (const Case& c :
         {Case{u"/menu/btn.normal.png", u"/menu/btn.normal___.bmp"},
          Case{u"C:\\menu\\btn.normal.png", u"C:\\menu\\btn.normal___.bmp"},
          Case{u"/menu.d/button", u"/menu.d/button___.bmp"},
          Case{u"C:\\menu.d\\button", u"C:\\menu.d\\button___.bmp"}, Case{u"plain", u"plain___.bmp"}}) {
        EXPECT_EQ(PaletteFileName(c.input), c.output) << Platform::Utf16ToUtf8(c.input);
    }
}

TEST_F(CommonPaletteTest, OptionOnMadePicturesKeepsOnePaletteCloseToEachInput)
{
    ORBELLE_REQUIRE_TOOL("ffmpeg");
    ORBELLE_REQUIRE_TOOL("convert");
    ORBELLE_REQUIRE_TOOL("identify");
    ORBELLE_REQUIRE_TOOL("compare");
    TestSupport::ScratchFolder scratch("palette");
    // A dot-less picture in a dotted folder must be written beside itself.
    fs::create_directories(scratch.Path() / "menu.d");
    const std::vector<fs::path> inputs = {scratch.Path() / "bars.png", scratch.Path() / "gradient.png",
                                          scratch.Path() / "menu.d" / "button",
                                          scratch.Path() / "label.v2.png"};
    ASSERT_TRUE(TestSupport::MakeMedia({"-f", "lavfi", "-i", "smptebars=size=160x90", "-frames:v", "1"},
                                       inputs[0].string()));
    ASSERT_TRUE(TestSupport::MakeMedia({"-f", "lavfi", "-i", "testsrc2=size=160x90", "-frames:v", "1"},
                                       inputs[1].string()));
    for (const auto& [path, arguments] :
         {std::pair{inputs[2], std::vector<std::string>{"-size", "160x90", "gradient:navy-gold", "png:"}},
          std::pair{inputs[3],
                    std::vector<std::string>{"-size", "160x90", "xc:none", "-fill", "#c03040c0", "-draw",
                                             "roundrectangle 10,10 150,80 12,12", "png:"}}}) {
        std::vector<std::string> command = {"convert"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        command.back() += path.string();
        const TestSupport::ToolResult made = TestSupport::RunTool(command);
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    std::u16string xml = u"<PaletteCreator>";
    for (const fs::path& input : inputs) {
        xml += u"<File name=\"" + Platform::Utf8ToUtf16(input.string()) + u"\"/>";
    }
    xml += u"<File name=\"" + Platform::Utf8ToUtf16((scratch.Path() / "missing.png").string()) + u"\"/>";
    RunPaletteCreator(xml + u"</PaletteCreator>");

    std::vector<std::string> append = {"convert"};
    // The translucent label's alpha is quantised to steps of 16 by design (192 becomes 207).
    const double limits[] = {0.06, 0.06, 0.06, 0.11};
    for (size_t i = 0; i < inputs.size(); ++i) {
        const fs::path& input = inputs[i];
        const fs::path output(Platform::Utf16ToUtf8(PaletteFileName(Platform::Utf8ToUtf16(input.string()))));
        ASSERT_TRUE(fs::exists(output)) << output;
        EXPECT_EQ(output.parent_path(), input.parent_path());
        append.push_back(output.string());
        // Each output stays close to its input (RMSE as a fraction of the range).
        const TestSupport::ToolResult rmse =
            TestSupport::RunTool({"compare", "-metric", "RMSE", input.string(), output.string(), "null:"});
        const size_t open = rmse.err.find('(');
        ASSERT_NE(open, std::string::npos) << rmse.err;
        EXPECT_LT(std::stod(rmse.err.substr(open + 1)), limits[i]) << input << ": " << rmse.err;
    }
    EXPECT_FALSE(fs::exists(scratch.Path() / "menu.bmp"));
    EXPECT_FALSE(fs::exists(scratch.Path() / "missing___.bmp"));
    const fs::path all = scratch.Path() / "all.png";
    append.insert(append.end(), {"+append", all.string()});
    const TestSupport::ToolResult appended = TestSupport::RunTool(append);
    ASSERT_EQ(appended.exitCode, 0) << appended.err;
    const TestSupport::ToolResult colours = TestSupport::RunTool({"identify", "-format", "%k", all.string()});
    ASSERT_EQ(colours.exitCode, 0) << colours.err;
    EXPECT_LE(std::stoi(colours.out), 256);
    EXPECT_GT(std::stoi(colours.out), 16);
}
