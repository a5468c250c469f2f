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
