// A page with one drawing of each kind rendered through the image-processing component and
// compared with the same shapes drawn by ImageMagick, and with the source picture scaled by it.

#include "discmenu/model/DrawingUtils.h"
#include "discmenu/model/DrawingsFactory.h"
#include "discmenu/model/GlobalMemoryStorage.h"
#include "discmenu/model/Images.h"
#include "discmenu/model/Shapes.h"
#include "discmenu/model/Texts.h"

#include "MenuModelTestSupport.h"

#include "platform/com/ComPtr.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinResource.h"
#include "platform/win/WinString.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

// The font library's caches, filled when the image-processing component first lays out a text,
// live until the process ends; the leak check at exit is not about them.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

namespace {

using namespace DrawingBase;
using MenuModelTest::Ref;

constexpr int kWidth = 200;
constexpr int kHeight = 100;

// The frame's pixels composed over black, top row first, as RGB bytes; empty when unreadable.
std::vector<unsigned char> RgbOf(IUnknown* frame)
{
    std::vector<unsigned char> rgb;
    IQivUncompressedVideoFrame* video = nullptr;
    if (!frame ||
        FAILED(frame->QueryInterface(IID_IQivUncompressedVideoFrame, reinterpret_cast<void**>(&video)))) {
        return rgb;
    }
    LONG w = 0, h = 0, stride = 0, space = 0;
    BYTE* buffer = nullptr;
    video->get_Width(&w);
    video->get_Height(&h);
    video->get_Stride(0, &stride);
    video->get_ColorSpace(&space);
    video->get_Buffer(&buffer);
    if (w == kWidth && h == kHeight && buffer) {
        if (stride == 0) {
            stride = w * 4;
        }
        LONG rowBytes = stride < 0 ? -stride : stride;
        for (LONG y = 0; y < h; ++y) {
            LONG row = (space & QivColorSpaceBottomUp) ? h - 1 - y : y;
            const BYTE* p = buffer + size_t(row) * size_t(rowBytes);
            for (LONG x = 0; x < w; ++x, p += 4) {
                for (int c : {2, 1, 0}) {
                    rgb.push_back(static_cast<unsigned char>(p[c] * p[3] / 255));
                }
            }
        }
    }
    video->Release();
    return rgb;
}

void WritePpm(const std::string& path, const std::vector<unsigned char>& rgb)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << kWidth << " " << kHeight << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

// The normalised root-mean-square difference that ImageMagick finds; 1 when it cannot compare.
double Difference(const std::string& a, const std::string& b)
{
    TestSupport::ToolResult r = TestSupport::RunTool({"compare", "-metric", "RMSE", a, b, "null:"});
    size_t open = r.err.find('(');
    if (open == std::string::npos) {
        ADD_FAILURE() << r.Describe();
        return 1;
    }
    return std::atof(r.err.c_str() + open + 1);
}

class DrawingRenderTest : public MenuModelTest::ComFixture
{
protected:
    void SetUp() override
    {
        ComFixture::SetUp();
        factory_ = new Drawings::Factory;
    }
    void TearDown() override
    {
        factory_->Release();
        ComFixture::TearDown();
    }
    // A filled drawing in pixels, red by its brush, without outline.
    template <class T> T* Filled(int type)
    {
        auto* d = static_cast<T*>(factory_->Create(type));
        d->SetMetric(2);
        if (auto* v = dynamic_cast<VectorObject*>(static_cast<DrawObject*>(d))) {
            if (v->GetBrush()) {
                v->GetBrush()->SetProperty(u"visible", MenuModelTest::IntValue(1).Get());
                v->GetBrush()->SetProperty(u"brush-color1", MenuModelTest::IntValue(0x0000FF).Get());
            }
        }
        return d;
    }
    // The page rendered into a frame, written as a PPM file; empty when rendering failed.
    std::vector<unsigned char> Render(DrawObject* page, const std::string& path)
    {
        XML::XMLNodeWrapper target = NewElement(u"transforms");
        SerializeInfo info;
        info.target = target;
        page->Serialize(&info);
        IUnknown* frame = DrawingUtils::RenderTransformsXml(Xml(target), kWidth, kHeight);
        EXPECT_NE(frame, nullptr) << Xml(target);
        std::vector<unsigned char> rgb = RgbOf(frame);
        if (frame) {
            frame->Release();
        }
        if (!rgb.empty()) {
            WritePpm(path, rgb);
        }
        return rgb;
    }

    EditorBase::NodeFactory* factory_ = nullptr;
};

TEST_F(DrawingRenderTest, ShapesMatchImageMagick)
{
    ORBELLE_REQUIRE_TOOL("convert");
    ORBELLE_REQUIRE_TOOL("compare");
    TestSupport::ScratchFolder folder;
    Ref<GroupDrawObject> page(static_cast<GroupDrawObject*>(factory_->Create(0x202)));
    auto add = [&](DrawObject* d) {
        page->GetItems()->AddItem(d);
        d->Release();
    };
    auto* rect = Filled<Drawings::Rect>(0x400);
    rect->GetRect()->SetCoords(10, 10, 60, 40);
    add(rect);
    auto* ellipse = Filled<Drawings::Ellipse>(0x408);
    ellipse->GetRect()->SetCoords(80, 10, 140, 50);
    add(ellipse);
    auto* polygon = Filled<Drawings::Polygon>(0x406);
    polygon->SetPointsText(u"150 90 190 90 170 55", nullptr, nullptr);
    add(polygon);
    auto* line = Filled<Drawings::Line>(0x404);
    line->GetRect()->SetCoords(10, 80, 130, 80);
    line->GetPen()->SetProperty(u"visible", MenuModelTest::IntValue(1).Get());
    line->GetPen()->SetProperty(u"pen-color", MenuModelTest::IntValue(0x00FF00).Get());
    line->GetPen()->SetProperty(u"pen-size", MenuModelTest::IntValue(4).Get());
    add(line);

    std::string ours = folder.File("ours.ppm");
    ASSERT_FALSE(Render(page.get(), ours).empty());
    std::string reference = folder.File("reference.ppm");
    // ImageMagick puts coordinate i at the middle of pixel i, the component at its corner: the
    // reference is drawn half a pixel up and to the left.
    TestSupport::ToolResult drawn =
        TestSupport::RunTool({"convert",      "-size",
                              "200x100",      "xc:black",
                              "-stroke",      "none",
                              "-fill",        "#FF0000",
                              "-draw",        "translate -0.5,-0.5 rectangle 10,10 60,40",
                              "-draw",        "translate -0.5,-0.5 ellipse 110,30 30,20 0,360",
                              "-draw",        "translate -0.5,-0.5 polygon 150,90 190,90 170,55",
                              "-stroke",      "#00FF00",
                              "-strokewidth", "4",
                              "-draw",        "translate -0.5,-0.5 line 10,80 130,80",
                              reference});
    ASSERT_TRUE(drawn.Succeeded()) << drawn.Describe();
    EXPECT_LT(Difference(ours, reference), 0.06);

    std::string png = folder.File("page.png");
    ASSERT_TRUE(TestSupport::RunTool({"convert", ours, png}).Succeeded());
    ORBELLE_REQUIRE_TOOL("pngcheck");
    TestSupport::ToolResult check = TestSupport::RunTool({"pngcheck", png});
    EXPECT_TRUE(check.Succeeded()) << check.Describe() << check.out;
    TestSupport::KeepArtifact(png, "drawing-page.png");
}

TEST_F(DrawingRenderTest, ImagesMatchTheScaledSource)
{
    ORBELLE_REQUIRE_TOOL("convert");
    ORBELLE_REQUIRE_TOOL("compare");
    TestSupport::ScratchFolder folder;
    std::string source = folder.File("source.png");
    ASSERT_TRUE(TestSupport::RunTool({"convert", "-size", "64x32", "gradient:red-blue", source}).Succeeded());
    for (int type : {0x401, 0x40D}) {
        Ref<Drawings::FileImage> image(static_cast<Drawings::FileImage*>(factory_->Create(type)));
        image->GetRect()->SetCoords(0, 0, 1, 1);
        image->SetPath(UnicodeString(source));
        std::string ours = folder.File("image.ppm");
        ASSERT_FALSE(Render(image.get(), ours).empty()) << type;
        std::string reference = folder.File("scaled.ppm");
        ASSERT_TRUE(TestSupport::RunTool({"convert", source, "-resize", "200x100!", reference}).Succeeded());
        EXPECT_LT(Difference(ours, reference), 0.03) << type;
    }
}

TEST_F(DrawingRenderTest, RefusedCommandsGiveNoFrame)
{
    EXPECT_EQ(DrawingUtils::RenderTransformsXml(u"", kWidth, kHeight), nullptr);
    EXPECT_EQ(DrawingUtils::RenderTransformsXml(u"<transforms", kWidth, kHeight), nullptr);
    EXPECT_EQ(DrawingUtils::RenderTransformsXml(u"<Unknown/>", kWidth, kHeight), nullptr);
}

TEST_F(DrawingRenderTest, PiesAndPolylinesMatchImageMagick)
{
    ORBELLE_REQUIRE_TOOL("convert");
    ORBELLE_REQUIRE_TOOL("compare");
    TestSupport::ScratchFolder folder;
    Ref<GroupDrawObject> page(static_cast<GroupDrawObject*>(factory_->Create(0x202)));
    auto* pie = Filled<Drawings::Sector>(0x40A);
    pie->isPie = true;
    pie->SetStartAngle(0);
    pie->SetSweepAngle(90);
    pie->GetRect()->SetCoords(10, 10, 90, 90);
    page->GetItems()->AddItem(pie);
    pie->Release();
    auto* line = Filled<Drawings::Polyline>(0x405);
    line->SetPointsText(u"100 10 180 10 180 60", nullptr, nullptr);
    line->GetPen()->SetProperty(u"visible", MenuModelTest::IntValue(1).Get());
    line->GetPen()->SetProperty(u"pen-color", MenuModelTest::IntValue(0xFF0000).Get());
    line->GetPen()->SetProperty(u"pen-size", MenuModelTest::IntValue(3).Get());
    page->GetItems()->AddItem(line);
    line->Release();

    std::string ours = folder.File("ours.ppm");
    ASSERT_FALSE(Render(page.get(), ours).empty());
    std::string reference = folder.File("reference.ppm");
    // The quarter from +x clockwise on the screen, towards +y.
    TestSupport::ToolResult drawn = TestSupport::RunTool(
        {"convert", "-size", "200x100", "xc:black", "-stroke", "none", "-fill", "#FF0000", "-draw",
         "translate -0.5,-0.5 path 'M 50,50 L 90,50 A 40,40 0 0,1 50,90 Z'", "-fill", "none", "-stroke",
         "#0000FF", "-strokewidth", "3", "-draw", "translate -0.5,-0.5 polyline 100,10 180,10 180,60",
         reference});
    ASSERT_TRUE(drawn.Succeeded()) << drawn.Describe();
    EXPECT_LT(Difference(ours, reference), 0.06);
}

TEST_F(DrawingRenderTest, StoredImagesAreDrawnFromTheStorage)
{
    ORBELLE_REQUIRE_TOOL("convert");
    ORBELLE_REQUIRE_TOOL("compare");
    TestSupport::ScratchFolder folder;
    std::string source = folder.File("source.png");
    ASSERT_TRUE(TestSupport::RunTool({"convert", "-size", "64x32", "gradient:red-blue", source}).Succeeded());
    MemoryStorage::GlobalMemoryStorage storage;
    // A frame of the source picture, made through the component, is drawn from the storage.
    Ref<Drawings::SimpleImage> file(static_cast<Drawings::SimpleImage*>(factory_->Create(0x401)));
    file->GetRect()->SetCoords(0, 0, 1, 1);
    file->SetPath(UnicodeString(source));
    XML::XMLNodeWrapper target = NewElement(u"transforms");
    SerializeInfo info;
    info.target = target;
    file->Serialize(&info);
    IUnknown* frame = DrawingUtils::RenderTransformsXml(Xml(target), kWidth, kHeight);
    ASSERT_NE(frame, nullptr);
    Ref<Drawings::StoredImage> stored(static_cast<Drawings::StoredImage*>(factory_->Create(0x403)));
    stored->GetRect()->SetCoords(0, 0, 1, 1);
    stored->SetImage(frame);
    frame->Release();
    std::string ours = folder.File("stored.ppm");
    ASSERT_FALSE(Render(stored.get(), ours).empty());
    std::string reference = folder.File("scaled.ppm");
    ASSERT_TRUE(TestSupport::RunTool({"convert", source, "-resize", "200x100!", reference}).Succeeded());
    EXPECT_LT(Difference(ours, reference), 0.03);
}

// The Blu-ray main page of the built-in style: its background and its two text buttons, each
// button's default state (white bold text with a translucent white edge and a soft black shadow)
// rendered at the button's size and laid over the background at the button's place, as the menu
// control composes a page. Rendered without the application object of the process, and compared
// with the expected picture; the same page without shadows and edges must differ from it.
TEST_F(DrawingRenderTest, AStyledMenuPageMatchesItsExpectedPicture)
{
    ORBELLE_REQUIRE_TOOL("convert");
    ORBELLE_REQUIRE_TOOL("compare");
    HRSRC resource = FindResourceW(nullptr, u"IDXML_SM_DEFAULTPRESET", u"XMLFILE");
    ASSERT_NE(resource, nullptr);
    const std::string style(static_cast<const char*>(LockResource(LoadResource(nullptr, resource))),
                            SizeofResource(nullptr, resource));
    const size_t page = style.find("<SimpleMenu.MainPage>", style.find("MenuTypeBR"));
    ASSERT_NE(page, std::string::npos);
    // The first drawing inside the named object of the page, as its node XML.
    auto drawingOf = [&](const char* object) {
        const size_t at = style.find("<DrawObject ", style.find(object, page));
        const size_t end = style.find("</DrawObject>", at);
        EXPECT_NE(end, std::string::npos) << object;
        return style.substr(at, end + 13 - at);
    };
    auto load = [&](const std::string& xml) {
        XML::XMLNodeWrapper element = Parse(Platform::Utf8ToUtf16(xml).c_str());
        const size_t type = xml.find("typeid=\"#") + 9;
        auto* drawing = static_cast<DrawObject*>(factory_->Create(int(std::strtol(&xml[type], nullptr, 16))));
        EXPECT_TRUE(drawing && drawing->LoadFromXml(element, nullptr)) << xml;
        return drawing;
    };
    // Straight-alpha BGRA pixels of the drawing rendered at a size.
    auto render = [&](DrawObject* drawing, int width, int height) {
        XML::XMLNodeWrapper target = NewElement(u"transforms");
        SerializeInfo info;
        info.target = target;
        drawing->Serialize(&info);
        std::vector<unsigned char> bgra;
        Com::ComPtr<IUnknown> frame;
        *frame.Put() = DrawingUtils::RenderTransformsXml(Xml(target), width, height);
        auto video = frame.As<IQivUncompressedVideoFrame>();
        EXPECT_TRUE(video);
        BYTE* buffer = nullptr;
        LONG stride = 0, space = 0;
        if (video && SUCCEEDED(video->get_Buffer(&buffer)) && buffer) {
            video->get_Stride(0, &stride);
            video->get_ColorSpace(&space);
            stride = stride ? std::abs(stride) : width * 4;
            for (int y = 0; y < height; ++y) {
                const int row = (space & QivColorSpaceBottomUp) ? height - 1 - y : y;
                bgra.insert(bgra.end(), buffer + size_t(row) * size_t(stride),
                            buffer + size_t(row) * size_t(stride) + size_t(width) * 4);
            }
        }
        return bgra;
    };
    constexpr int kPageWidth = 1280;
    constexpr int kPageHeight = 720;
    struct Button
    {
        const char* object;
        int left, top, right, bottom;
    };
    const Button buttons[] = {{"<SimpleMenu.PlayButton>", 460, 216, 820, 350},
                              {"<SimpleMenu.ChaptersButton>", 460, 370, 820, 504}};
    Ref<DrawObject> background(load(drawingOf("<SimpleMenu.Background>")));
    // The page as RGB, the buttons laid over the background (source over).
    auto compose = [&](bool effects) {
        std::vector<unsigned char> page = render(background.get(), kPageWidth, kPageHeight);
        EXPECT_EQ(page.size(), size_t(kPageWidth) * kPageHeight * 4);
        for (const Button& b : buttons) {
            std::string xml = drawingOf(b.object);
            if (!effects) {
                for (const char* name : {"\"edge-visible\"", "\"shadow-visible\""}) {
                    const size_t value = xml.find("value=\"-1\"", xml.find(name));
                    xml.replace(value, 10, "value=\"0\"");
                }
            }
            Ref<DrawObject> state(load(xml));
            const int w = b.right - b.left, h = b.bottom - b.top;
            const std::vector<unsigned char> pixels = render(state.get(), w, h);
            if (pixels.size() != size_t(w) * h * 4 || page.empty()) {
                ADD_FAILURE() << b.object;
                continue;
            }
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const unsigned char* from = &pixels[size_t(y * w + x) * 4];
                    unsigned char* to = &page[size_t((b.top + y) * kPageWidth + b.left + x) * 4];
                    for (int c = 0; c < 3; ++c) {
                        to[c] =
                            static_cast<unsigned char>((from[c] * from[3] + to[c] * (255 - from[3])) / 255);
                    }
                }
            }
        }
        std::vector<unsigned char> rgb;
        for (size_t i = 0; i + 3 < page.size(); i += 4) {
            rgb.insert(rgb.end(), {page[i + 2], page[i + 1], page[i]});
        }
        return rgb;
    };
    TestSupport::ScratchFolder folder;
    auto save = [&](const std::vector<unsigned char>& rgb, const std::string& name) {
        const std::string ppm = folder.File(name + ".ppm");
        std::ofstream(ppm, std::ios::binary) << "P6\n"
                                             << kPageWidth << " " << kPageHeight << "\n255\n"
                                             << std::string(rgb.begin(), rgb.end());
        const std::string png = folder.File(name + ".png");
        EXPECT_TRUE(TestSupport::RunTool({"convert", ppm, png}).Succeeded());
        return png;
    };
    const std::string styled = save(compose(true), "styled");
    const std::string expected = ORBELLE_SOURCE_DIR "/discmenu/model/tests/data/style-main-page.png";
    if (std::getenv("ORBELLE_WRITE_GOLDEN")) {
        ASSERT_TRUE(TestSupport::RunTool({"cp", styled, expected}).Succeeded());
    }
    EXPECT_LT(Difference(styled, expected), 0.01);
    const std::string plain = save(compose(false), "plain");
    EXPECT_GT(Difference(plain, expected), 0.02) << "shadows and edges must show";
    TestSupport::KeepArtifact(styled, "menu-style-main-page.png");
}

// Texts leave lit pixels inside their boxes only, drawn in a process with the application object
// as the programs have one; its font caches live as long as the process: the drawing runs in a
// child without leak checks.
TEST_F(DrawingRenderTest, TextsAreDrawnInTheirBoxes)
{
    if (!std::getenv("DRAWING_TEXT_CHILD")) {
        pid_t child = TestSupport::StartSelf("DrawingRenderTest.TextsAreDrawnInTheirBoxes",
                                             {"DRAWING_TEXT_CHILD=1", "ASAN_OPTIONS=detect_leaks=0"});
        EXPECT_EQ(TestSupport::WaitChild(child, 120), 0);
        return;
    }
    Application->Initialize();
    TestSupport::ScratchFolder folder;
    for (int type : {0x402, 0x40C}) {
        Ref<TextObject> text(static_cast<TextObject*>(factory_->Create(type)));
        text->SetMetric(2);
        text->GetRect()->SetCoords(50, 20, 150, 80);
        text->SetText(u"Orbelle");
        text->GetTextProperties()->SetProperty(u"font-size", MenuModelTest::IntValue(16).Get());
        text->GetBrush()->SetProperty(u"visible", MenuModelTest::IntValue(1).Get());
        text->GetBrush()->SetProperty(u"brush-color1", MenuModelTest::IntValue(0xFFFFFF).Get());
        std::vector<unsigned char> rgb = Render(text.get(), folder.File("text.ppm"));
        ASSERT_FALSE(rgb.empty());
        int lit = 0;
        int outside = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (rgb[size_t(y * kWidth + x) * 3] > 128) {
                    ++lit;
                    // A round text runs outside its ellipse by up to a font size.
                    bool near = x >= 30 && x <= 170 && y >= 0 && y <= 100;
                    outside += near ? 0 : 1;
                }
            }
        }
        EXPECT_GT(lit, 50) << type;
        EXPECT_EQ(outside, 0) << type;
    }
}

} // namespace
