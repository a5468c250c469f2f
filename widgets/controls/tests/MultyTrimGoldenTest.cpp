// The trim bar's looks against golden pictures: the plain look (red ramps and bodies, green
// middles, markers and the thumb in the system colours) and the skinned look under the section
// names of the player ("ke_jexmultitrim") and of the forms ("JEXMultyTrim"). A picture that
// differs is kept as an artefact beside the golden one. ORBELLE_UPDATE_GOLDEN=1 writes the
// golden pictures anew (for a deliberate change of the looks).

#include "widgets/controls/Jexmultytrim.h"

#include "foundation/SuiteConstants.h"
#include "foundation/TSkinData.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/PngImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

// The test program stands in for the main program, whose player shows the bar.
extern const char16_t* const ProgramRegistryKey = CutlaneRegistryKey;

namespace {

std::string GoldenPath(const std::string& name)
{
    return std::string(ORBELLE_SOURCE_DIR) + "/widgets/controls/tests/golden/" + name + ".png";
}

// The bar's image compared with its golden picture.
void ExpectGolden(TJEXMultyTrim& bar, const std::string& name)
{
    const auto image = bar.ControlImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    const std::string golden = GoldenPath(name);
    if (std::getenv("ORBELLE_UPDATE_GOLDEN")) {
        ASSERT_TRUE(image.save(QString::fromStdString(golden), "PNG")) << golden;
    }
    const QImage expected = QImage(QString::fromStdString(golden)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << "no golden picture " << golden;
    if (image != expected) {
        const std::string out = TestSupport::ArtifactFolder() + "/" + name + "-actual.png";
        image.save(QString::fromStdString(out), "PNG");
        ADD_FAILURE() << name << " differs from " << golden << "; the picture drawn is " << out;
    }
}

// Selections with and without fades, a marker and a fixed one, the thumb inside the first.
void Fill(TJEXMultyTrim& bar)
{
    bar.SetBounds(0, 0, 420, 40);
    bar.SetUseFade(true);
    bar.AddSelection(500, 3500)->UseFade = false;
    bar.AddSelection(4500, 8000)->SetPoints(4500, 8000, 5500, 7000);
    bar.Markers->Insert(0)->SetValue(4000);
    TJEXMTMarker* fixed = bar.Markers->Insert(1);
    fixed->SetValue(8600);
    fixed->SetFixed(true);
    bar.SetShowBoundaryThumb(true);
    bar.SetValue(2000);
}

class MultyTrimGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 480, 200);
        bar = new TJEXMultyTrim(form.get());
        bar->SetParent(form.get());
    }
    std::unique_ptr<TForm> form;
    TJEXMultyTrim* bar = nullptr;
};

} // namespace

TEST_F(MultyTrimGolden, PlainLook)
{
    Fill(*bar);
    // Whatever was drawn before: ramps red, the middle green, a body without fades red.
    const auto image = bar->ControlImage();
    const int y = bar->Height() / 2;
    EXPECT_EQ(image.pixelColor(bar->ValueToPixel(1000, TJEXMTStrip::Main), y), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(bar->ValueToPixel(5000, TJEXMTStrip::Main), y), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(bar->ValueToPixel(6200, TJEXMTStrip::Main), y), QColor(0, 128, 0));
    EXPECT_EQ(image.pixelColor(bar->ValueToPixel(7600, TJEXMTStrip::Main), y), QColor(255, 0, 0));
    ExpectGolden(*bar, "multytrim-plain");
    bar->SetShowZoom(true);
    bar->SetBounds(0, 0, 420, 96);
    bar->SetViewRange(4000, 8500);
    ExpectGolden(*bar, "multytrim-plain-zoom");
}

TEST_F(MultyTrimGolden, SkinnedLooks)
{
    TSkinData skin(nullptr);
    ASSERT_NE(skin.GlobalSkinData, nullptr);
    for (const char16_t* name : {u"JEXMultyTrim", u"ke_jexmultitrim"}) {
        TJEXMultyTrim skinned(form.get());
        skinned.SetParent(form.get());
        Fill(skinned);
        skinned.SetSkinDataName(name);
        skinned.SetSkinData(skin.GlobalSkinData);
        ASSERT_NE(skinned.MultyTrimSkinData(), nullptr) << "no section for the bar in the suite's skin";
        std::string file = "multytrim-";
        for (const char16_t* c = name; *c; ++c) {
            file += static_cast<char>(*c);
        }
        ExpectGolden(skinned, file);
    }
}

// With the skin's alpha blending on, the skinned thumb is blended with the strip under it before
// the bar is blended with what lies behind it: at half opacity the thumb's difference from the
// strip shows at a quarter, not at a half as a thumb drawn opaque would.
TEST_F(MultyTrimGolden, SkinnedThumbIsBlendedWithTheStrip)
{
    // A skin of one picture: a grey strip face at the left, an orange thumb at the right.
    TSkinData suite(nullptr); // binds the bar's skin section kind
    TBitmap face(60, 30);
    face.Canvas()->Brush()->SetColor(TColor(0x808080));
    face.Canvas()->FillRect(TRect(0, 0, 60, 30));
    face.Canvas()->Brush()->SetColor(TColor(0x0080FF));
    face.Canvas()->FillRect(TRect(48, 0, 60, 30));
    TPngImage png;
    png.Assign(&face);
    TMemoryStream bytes;
    png.SaveToStream(&bytes);
    const std::string picture(static_cast<const char*>(bytes.Memory()), static_cast<size_t>(bytes.Size()));
    TspSkinData skin(nullptr);
    ASSERT_TRUE(skin.LoadFromFiles("[PICTURES]\ncount=1\n0=p.png\n[SKINCONTROLS]\ncount=1\n"
                                   "0=TrimBar:multytrim\n[TrimBar]\npictureindex=0\nskinrect=0,0,40,30\n"
                                   "trackarea=0,0,40,30\nbuttonrect=48,0,60,30\nactivebuttonrect=48,0,60,30\n"
                                   "TransparentColor=16711935\n",
                                   {{"p.png", picture}}));
    Fill(*bar);
    bar->SetSkinDataName(u"TrimBar");
    bar->SetSkinData(&skin);
    ASSERT_NE(bar->MultyTrimSkinData(), nullptr);
    const auto image = [&](bool thumb, bool blend) {
        bar->SetShowThumb(thumb);
        bar->SetAlphaBlend(blend);
        bar->SetAlphaBlendValue(128);
        return bar->ControlImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage thumbOpaque = image(true, false), stripOpaque = image(false, false);
    const QImage thumbBlended = image(true, true), stripBlended = image(false, true);
    // The pixel of the thumb that differs most from the strip.
    const int x0 = bar->ValueToPixel(2000, TJEXMTStrip::Main);
    int bestX = -1, bestY = -1, best = 0;
    for (int y = 0; y < thumbOpaque.height(); ++y) {
        for (int x = std::max(0, x0 - 12); x <= std::min(thumbOpaque.width() - 1, x0 + 12); ++x) {
            const QColor t = thumbOpaque.pixelColor(x, y), s = stripOpaque.pixelColor(x, y);
            const int d =
                std::abs(t.red() - s.red()) + std::abs(t.green() - s.green()) + std::abs(t.blue() - s.blue());
            if (d > best) {
                best = d;
                bestX = x;
                bestY = y;
            }
        }
    }
    ASSERT_GT(best, 60) << "the thumb does not stand out from the strip";
    const double a = 128 / 255.0;
    const QColor t = thumbOpaque.pixelColor(bestX, bestY), s = stripOpaque.pixelColor(bestX, bestY);
    const QColor tb = thumbBlended.pixelColor(bestX, bestY), sb = stripBlended.pixelColor(bestX, bestY);
    const int channels[3][4] = {{t.red(), s.red(), tb.red(), sb.red()},
                                {t.green(), s.green(), tb.green(), sb.green()},
                                {t.blue(), s.blue(), tb.blue(), sb.blue()}};
    for (const auto& c : channels) {
        EXPECT_NEAR(c[2] - c[3], a * a * (c[0] - c[1]), 3) << "at " << bestX << "," << bestY;
    }
}

// A handler that clears DefaultDraw for the background keeps the strip and the hover line from
// being drawn, while the selections still are.
TEST_F(MultyTrimGolden, CustomDrawSkipsTheBackground)
{
    Fill(*bar);
    std::vector<MTTypeDraw> parts;
    bar->OnCustomDraw = [&](TObject*, MTTypeDraw type, int, bool, TCanvas* cnv, const TRect& rc, bool& def) {
        parts.push_back(type);
        if (type == mtdBackground) {
            cnv->Brush()->SetColor(clWhite);
            cnv->FillRect(rc);
            def = false;
        }
    };
    const auto image = bar->ControlImage();
    EXPECT_EQ(image.pixelColor(2, 2), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(bar->ValueToPixel(6200, TJEXMTStrip::Main), bar->Height() / 2),
              QColor(0, 128, 0));
    EXPECT_NE(std::find(parts.begin(), parts.end(), mtdThumb), parts.end());
    EXPECT_NE(std::find(parts.begin(), parts.end(), mtdMarker), parts.end());
}
