// The skin painter on the fixture skin: golden images of plain and RGBA drawing, with and without
// the client, for the bare name and a state prefix; the image cache; failures without a skin.

#include "SkinFixture.h"

#include "widgets/itemview/Mubdrawdescriptor.h"
#include "widgets/itemview/Mubskinutils.h"
#include "widgets/itemview/Mubstates.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using TestSupport::RunTool;
using TestSupport::ScratchFolder;

// 70 x 40 and away from the edges of the 90 x 50 target, so pixels outside it can be checked too.
const TRect kDraw(10, 5, 80, 45);

class SkinPainterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ORBELLE_REQUIRE_TOOL("convert");
        ORBELLE_REQUIRE_TOOL("pngcheck");
        skin = SkinFixture::Make(folder);
        // A fatal failure in SetUp keeps the test body from running, so no test has to deal with
        // an empty skin or a missing entry.
        ASSERT_FALSE(skin->Empty());
        painter.SetSkinData(skin.get());
        painter.SetSkinDataName(u"MubItemView");
        ASSERT_NE(painter.GetSkinEntry(), nullptr);
    }

    // The order matters on destruction: the painter goes first because it was given a plain
    // pointer to the skin.
    ScratchFolder folder{"itemview-painter"};
    std::unique_ptr<TspSkinData> skin;
    MubSkinPainter painter;
};

// Compares the bitmap with the stored golden picture (compare -metric AE, a few pixels of
// tolerance for rounding); ORBELLE_UPDATE_GOLDEN=1 writes the golden picture instead.
void ExpectGolden(TBitmap* bitmap, const std::string& name, const ScratchFolder& folder)
{
    const std::string actual = folder.File(name + ".bmp");
    bitmap->SaveToFile(UnicodeString(actual));
    const std::string golden =
        std::string(ORBELLE_SOURCE_DIR) + "/widgets/itemview/tests/data/golden/" + name + ".png";
    const char* update = std::getenv("ORBELLE_UPDATE_GOLDEN");
    // Writing the golden picture does not end the function. The fresh file goes through the same
    // comparison, which also shows that it can be read back.
    if (update && std::string(update) == "1") {
        const auto written = RunTool({"convert", actual, "PNG24:" + golden});
        // A fatal assertion in this helper returns only from the helper, so the calling test goes
        // on with its next case.
        ASSERT_TRUE(written.Succeeded()) << written.Describe();
    }
    ASSERT_TRUE(std::filesystem::exists(golden)) << golden;
    // Two allowances add up: a pixel counts as different only when it is more than 2 percent off,
    // and up to four such pixels are accepted. The "null:" output discards the difference picture.
    const auto compared = RunTool({"compare", "-metric", "AE", "-fuzz", "2%", golden, actual, "null:"});
    ASSERT_TRUE(compared.started);
    // compare answers 0 for equal pictures, 1 for different ones and 2 for an error; the count
    // of differing pixels is on the error output.
    ASSERT_NE(compared.exitCode, 2) << compared.err;
    const long differing = std::strtol(compared.err.c_str(), nullptr, 10);
    EXPECT_LE(differing, 4) << name << ": " << compared.err;
    if (differing > 4) {
        TestSupport::KeepArtifact(actual, "itemview-" + name + ".bmp");
    }
}

TEST_F(SkinPainterTest, GoldenImagesForEachModeClientSettingAndState)
{
    struct Case
    {
        const char* name;
        bool rgba;
        bool drawClient;
        MubStateFlags states;
    };
    const MubStateFlags none;
    const MubStateFlags selectedDisabled = MubStateFlags() << sfSelected << sfDisabled;
    // All eight combinations of mode, client setting and state. The names are also the file names
    // of the golden pictures, so renaming a case means renaming its picture.
    const Case cases[] = {
        {"plain-client", false, true, none},
        {"plain-noclient", false, false, none},
        {"rgba-client", true, true, none},
        {"rgba-noclient", true, false, none},
        {"plain-client-selected-disabled", false, true, selectedDisabled},
        {"plain-noclient-selected-disabled", false, false, selectedDisabled},
        {"rgba-client-selected-disabled", true, true, selectedDisabled},
        {"rgba-noclient-selected-disabled", true, false, selectedDisabled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without states this gives "Item.Solid"; with both states it gives
        // "Item.Selected.Disabled.Solid", the name listed in the skin's ini text.
        painter.SetRectName(u"Item." + MubStateToNamePrefix(c.states) + u"Solid");
        painter.SetRgbaModeEnabled(c.rgba);
        painter.SetDrawClientEnabled(c.drawClient);
        auto target = MakeTarget(90, 50);
        MubDrawDescriptor descriptor(target.get(), kDraw, nullptr);
        TRect client;
        ASSERT_TRUE(painter.DrawSkinRect(&descriptor, &client));
        // The borders keep their 5 pixels while the middle stretches: 10 + 5, 5 + 5, 80 - 5, 45 -
        // 5. The rectangle is reported even when the client is not drawn.
        EXPECT_EQ(client, TRect(15, 10, 75, 40));
        // The descriptor comes back as it was given.
        EXPECT_EQ(descriptor.GetDrawRect(), kDraw);
        EXPECT_EQ(descriptor.StateCount(), 0);
        // Outside the draw rectangle nothing changes; with the client off, inside it neither.
        EXPECT_EQ(PixelAt(target.get(), 9, 4), kBackground);
        // Right and bottom are exclusive, so (80,45) is the first pixel past the rectangle.
        EXPECT_EQ(PixelAt(target.get(), 80, 45), kBackground);
        if (!c.drawClient) {
            for (int y = client.top; y < client.bottom; ++y) {
                for (int x = client.left; x < client.right; ++x) {
                    ASSERT_EQ(PixelAt(target.get(), x, y), kBackground) << x << "," << y;
                }
            }
        }
        // The border and the corners are opaque in the mask: the same in both modes.
        const bool state = !c.states.Empty();
        // (40,6) lies in the top border, past the corner that covers x 10 to 14. (10,5) is inside
        // that corner and must show its own colour, so the corner was neither stretched over nor
        // skipped.
        EXPECT_TRUE(Near(PixelAt(target.get(), 40, 6), state ? kStateBorder : kItemBorder));
        EXPECT_FALSE(Near(PixelAt(target.get(), 10, 5), state ? kStateBorder : kItemBorder));
        ExpectGolden(target.get(), c.name, folder);
        // The target's clipping is reset: a fill afterwards reaches the client.
        target->Canvas()->Brush()->SetColor(0x123456);
        target->Canvas()->FillRect(TRect(0, 0, 90, 50));
        EXPECT_EQ(PixelAt(target.get(), 40, 25), 0x123456);
    }
}

TEST_F(SkinPainterTest, CachedImageIsRebuiltOnlyForANewSize)
{
    painter.SetRectName(u"Item.Solid");
    // Each call has a new target and descriptor, so an old colour can only come from an image kept
    // by the painter. The pixel read at (8,20) lies in the client.
    auto draw = [&](int width) {
        auto target = MakeTarget(120, 50);
        MubDrawDescriptor descriptor(target.get(), TRect(0, 0, width, 40), nullptr);
        EXPECT_TRUE(painter.DrawSkinRect(&descriptor, nullptr));
        return PixelAt(target.get(), 8, 20);
    };
    EXPECT_EQ(draw(100), kItemClient);
    // A changed picture shows only when the image is built again.
    TBitmap* picture = skin->Picture(0);
    picture->Canvas()->Brush()->SetColor(0xFFFFFF);
    picture->Canvas()->FillRect(TRect(5, 5, 25, 25));
    EXPECT_EQ(draw(100), kItemClient);
    // One pixel more in width is enough to force a new image, which picks up the white painted
    // into the skin's picture.
    EXPECT_EQ(draw(101), TColor(0xFFFFFF));
    // Without caching every draw builds from the picture.
    painter.SetCachingEnabled(false);
    picture->Canvas()->Brush()->SetColor(0x00FF00);
    picture->Canvas()->FillRect(TRect(5, 5, 25, 25));
    // The width is the same as in the draw before, so the new colour is due to the disabled cache
    // and not to a new size.
    EXPECT_EQ(draw(101), TColor(0x00FF00));
}

TEST_F(SkinPainterTest, SettersThatChangeTheImageDropTheCache)
{
    painter.SetRectName(u"Item.Solid");
    TBitmap* picture = skin->Picture(0);
    struct Case
    {
        const char* what;
        std::function<void()> change;
        bool rebuilds;
    };
    // The setters that must drop the cache go to another value and back. The last draw then has
    // the same settings as the first, and only a dropped image can explain a new colour. The blend
    // constant does not affect plain drawing, so changing it must keep the image.
    const Case cases[] = {
        {"blend constant in plain mode", [&] { painter.SetBlendConstantAlpha(10); }, false},
        {"caching switched on again", [&] { painter.SetCachingEnabled(true); }, false},
        {"rect name",
         [&] {
             painter.SetRectName(u"Item.Solid"), painter.SetRectName(u"x"),
                 painter.SetRectName(u"Item.Solid");
         },
         true},
        {"skin data name", [&] { painter.SetSkinDataName(u"x"), painter.SetSkinDataName(u"MubItemView"); },
         true},
        {"draw client", [&] { painter.SetDrawClientEnabled(false), painter.SetDrawClientEnabled(true); },
         true},
    };
    TColor colour = 0x010101;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto target = MakeTarget(60, 40);
        MubDrawDescriptor descriptor(target.get(), TRect(0, 0, 50, 30), nullptr);
        // Fills the cache, or reuses it, before the picture is repainted. After the change, the
        // second draw shows the new colour only if the image was rebuilt.
        ASSERT_TRUE(painter.DrawSkinRect(&descriptor, nullptr));
        // A new colour for each case, 0x030303, then 0x050505 and so on, so that an image left
        // from an earlier case cannot pass for a rebuilt one.
        colour += 0x020202;
        picture->Canvas()->Brush()->SetColor(colour);
        picture->Canvas()->FillRect(TRect(5, 5, 25, 25));
        c.change();
        ASSERT_TRUE(painter.DrawSkinRect(&descriptor, nullptr));
        EXPECT_EQ(PixelAt(target.get(), 8, 15) == colour, c.rebuilds);
    }
}

TEST_F(SkinPainterTest, NothingToDrawAnswersFalseAndLeavesTheTarget)
{
    auto target = MakeTarget(60, 40);
    MubDrawDescriptor descriptor(target.get(), TRect(0, 0, 50, 30), nullptr);
    // No rect name: no rectangles either.
    EXPECT_FALSE(painter.DrawSkinRect(&descriptor, nullptr));
    EXPECT_EQ(painter.GetSkinRect(), TRect());
    EXPECT_EQ(painter.GetClRect(), TRect());
    EXPECT_EQ(painter.ClientToDrawRect(TRect(5, 5, 10, 10)), TRect());
    painter.SetRectName(u"Missing.Solid");
    EXPECT_FALSE(painter.DrawSkinRect(&descriptor, nullptr));
    // A valid name again, so that the next three failures come from the rectangle, the bitmap and
    // the descriptor alone.
    painter.SetRectName(u"Item.Solid");
    // Left equals right, so the rectangle has a height but no width.
    MubDrawDescriptor empty(target.get(), TRect(10, 10, 10, 30), nullptr);
    EXPECT_FALSE(painter.DrawSkinRect(&empty, nullptr));
    MubDrawDescriptor noBitmap(nullptr, TRect(0, 0, 50, 30), nullptr);
    EXPECT_FALSE(painter.DrawSkinRect(&noBitmap, nullptr));
    EXPECT_FALSE(painter.DrawSkinRect(nullptr, nullptr));
    painter.SetSkinDataName(u"NoSuchEntry");
    EXPECT_EQ(painter.GetSkinEntry(), nullptr);
    EXPECT_FALSE(painter.DrawSkinRect(&descriptor, nullptr));
    // Checked once at the end, this covers every failed draw above that was given the target.
    EXPECT_EQ(PixelAt(target.get(), 20, 15), kBackground);
}

TEST_F(SkinPainterTest, RectanglesOfTheEntry)
{
    painter.SetRectName(u"Item.Selected.Disabled.Solid");
    EXPECT_EQ(painter.GetSkinRect(), TRect(32, 0, 62, 30));
    // Relative to the item's rectangle: it starts at 5, not at 37 in the picture.
    EXPECT_EQ(painter.GetClRect(), TRect(5, 5, 25, 25));
    EXPECT_EQ(painter.GetSkinRectBounds().cx, 30);
    EXPECT_EQ(painter.GetSkinRectBounds().cy, 30);
    // The draw rectangle around a client: the borders added back.
    EXPECT_EQ(painter.ClientToDrawRect(TRect(100, 50, 160, 80)), TRect(95, 45, 165, 85));
}

TEST_F(SkinPainterTest, RgbaModeWithoutEntrySupportDrawsThePlainPicture)
{
    painter.SetSkinDataName(u"PlainItems");
    painter.SetRectName(u"Item.Solid");
    painter.SetRgbaModeEnabled(true);
    auto target = MakeTarget(60, 40);
    MubDrawDescriptor descriptor(target.get(), TRect(0, 0, 50, 30), nullptr);
    ASSERT_TRUE(painter.DrawSkinRect(&descriptor, nullptr));
    // The exact comparison matters. A premultiplied copy would turn 0x40 into (64 x 255) >> 8 =
    // 63, which is 0x3F, so equality shows that the picture was drawn the plain way despite the
    // enabled mode.
    EXPECT_EQ(PixelAt(target.get(), 20, 15), TColor(0x404040));
}

} // namespace
