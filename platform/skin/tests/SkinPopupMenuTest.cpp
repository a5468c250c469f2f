// The skinned pop-up menu: items painted from the "menuitem" entry (highlight, text colours,
// separators), the plain look for a missing or damaged entry, items with draw events of their
// own left to them, and OnMenuClose after the menu closed.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinPopupMenu.h"
#include "platform/skin/tests/SkinTestFixtures.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/GraphicsQt.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTimer>

#include <cstdlib>
#include <string>

namespace {

// The skin picture is filled with this one colour, so finding it in a drawn item shows that the
// picture was used.
const QColor kAccent(0, 90, 210);

std::string Picture()
{
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(kAccent);
    return SkinTest::PngBytes(image);
}

// Looks for one pixel of exactly this colour. That suits text, whose smoothed edges are blends
// while the inside of a stroke has the full colour.
bool Holds(const QImage& image, const QColor& color)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == color) {
                return true;
            }
        }
    }
    return false;
}

// The menu is declared after the skin and is therefore destroyed before it, so the container
// outlives the menu that refers to it.
class SkinPopupMenuTest : public ::testing::Test
{
protected:
    // The section text is appended right after [menuitem], so its keys land in that entry. Colours
    // keep red in the low byte: cWindow 3289650 is 50 * 65536 + 50 * 256 + 50, grey (50, 50, 50),
    // and cBtnShadow 255 is pure red.
    void Load(const std::string& section)
    {
        skin.LoadFromFiles("[PICTURES]\ncount=1\n0=p.png\n[SKINCOLORS]\ncWindow=3289650\ncBtnShadow=255\n"
                           "[SKINCONTROLS]\ncount=1\n0=menuitem:menuitem\n[menuitem]\n" +
                               section,
                           {{"p.png", Picture()}});
    }
    TMenuItem* Add(const char16_t* caption)
    {
        // The menu owns the item, so the tests don't delete it.
        auto* item = new TMenuItem(&menu);
        item->SetCaption(caption);
        menu.Items()->Add(item);
        return item;
    }
    // The item drawn as the menu window draws it.
    static QImage Draw(TMenuItem* item, TOwnerDrawState state)
    {
        TBitmap b(120, 20);
        item->AdvancedDrawItem(b.Canvas(), TRect(0, 0, 120, 20), state, false);
        return ToQImage(&b);
    }

    TspSkinData skin{nullptr};
    TspSkinPopupMenu menu{nullptr};
};

// Both rectangles cover the whole 20 x 10 picture. With red in the low byte, fontcolor 65280 is
// green and activefontcolor 16777215 is white, so the text colour tells the two states apart.
const std::string kGood =
    "pictureindex=0\nskinrect=0,0,20,10\nactiveskinrect=0,0,20,10\nltpoint=2,2\n"
    "rtpoint=18,2\nlbpoint=2,8\nrbpoint=18,8\nfontcolor=65280\nactivefontcolor=16777215\n";

TEST_F(SkinPopupMenuTest, ItemsPaintFromTheEntryAndPlainWithoutAUsableOne)
{
    Load(kGood);
    menu.SetSkinData(&skin);
    ASSERT_TRUE(menu.Skinned());
    TMenuItem* open = Add(u"&Preview");
    TMenuItem* line = Add(u"-");
    TMenuItem* off = Add(u"Mute");
    off->SetEnabled(false);
    // The item has no draw event of its own here; being in a skinned menu is enough to make it
    // owner drawn.
    EXPECT_TRUE(open->IsOwnerDraw());

    QImage normal = Draw(open, {}), hot = Draw(open, {odSelected});
    // Although skinrect covers the accent picture too, an item that is not highlighted shows the
    // skin's window colour as its background.
    EXPECT_EQ(normal.pixelColor(2, 2), QColor(50, 50, 50));
    EXPECT_TRUE(Holds(normal, QColor(0, 255, 0)));
    EXPECT_EQ(hot.pixelColor(2, 2), kAccent);
    EXPECT_TRUE(Holds(hot, QColor(255, 255, 255)));
    EXPECT_EQ(Draw(line, {}).pixelColor(60, 10), QColor(255, 0, 0)); // the separator in the shadow colour
    // A disabled item is not highlighted.
    EXPECT_EQ(Draw(off, {odSelected}).pixelColor(2, 2), QColor(50, 50, 50));

    // An item with its own draw event keeps it.
    bool ownDrawn = false;
    open->OnAdvancedDrawItem = [&](TObject*, TCanvas*, const TRect&, TOwnerDrawState) { ownDrawn = true; };
    Draw(open, {});
    EXPECT_TRUE(ownDrawn);
    // Cleared again so that the draws below go back to the menu's own painting.
    open->OnAdvancedDrawItem = nullptr;

    // Three ways to be unusable: a picture index of 3 where the skin has one picture, an active
    // area 40 wide on a picture 20 wide, and no active area at all.
    const char* damaged[] = {"pictureindex=3\nactiveskinrect=0,0,20,10\n",
                             "pictureindex=0\nactiveskinrect=0,0,40,10\n", "pictureindex=0\n"};
    for (const char* section : damaged) {
        SCOPED_TRACE(section);
        // Loads into the container the menu already holds, so Skinned() has to follow the new
        // content without another SetSkinData.
        Load(section);
        EXPECT_FALSE(menu.Skinned());
        hot = Draw(open, {odSelected});
        EXPECT_FALSE(Holds(hot, kAccent));
        // The plain look must still mark the selected item, so its corner may not have the skin's
        // window colour either.
        EXPECT_NE(hot.pixelColor(2, 2), QColor(50, 50, 50));
    }
    menu.SetSkinData(nullptr);
    EXPECT_FALSE(menu.Skinned());
    EXPECT_FALSE(Draw(open, {}).isNull());
}

TEST_F(SkinPopupMenuTest, MenuCloseRunsAfterTheMenuClosed)
{
    Load(kGood);
    menu.SetSkinData(&skin);
    Add(u"Exit");
    std::string log;
    menu.OnPopup = [&](TObject*) { log += "popup "; };
    menu.OnClose = [&](TObject*) { log += "close "; };
    menu.OnMenuClose = [&](TObject*) { log += "menuclose"; };
    // Queued before Popup, because Popup returns only after the menu has closed; the timer fires
    // in the event loop running meanwhile. The log is therefore complete when it is compared.
    QTimer::singleShot(0, [&] { menu.CloseMenu(); });
    menu.Popup(40, 40);
    EXPECT_EQ(log, "popup close menuclose");
}

TEST_F(SkinPopupMenuTest, TheSkinDataGoingLeavesThePlainLook)
{
    // Made on the heap so that it can be deleted while the menu still refers to it.
    auto* data = new TspSkinData(nullptr);
    data->LoadFromFiles(
        "[PICTURES]\ncount=1\n0=p.png\n[SKINCONTROLS]\ncount=1\n0=menuitem:menuitem\n[menuitem]\n" + kGood,
        {{"p.png", Picture()}});
    menu.SetSkinData(data);
    EXPECT_TRUE(menu.Skinned());
    delete data;
    // The menu must drop its pointer when the container is destroyed. The draw that follows then
    // takes the plain path for a highlighted item.
    EXPECT_EQ(menu.SkinData(), nullptr);
    EXPECT_FALSE(Draw(Add(u"Help"), {odSelected}).isNull());
}

TEST(SkinPopupMenuRenderTest, PaintsWithTheSuiteSkinsAndWithout)
{
    for (const char* name : {"none", "common", "win11"}) {
        SCOPED_TRACE(name);
        TspCompressedStoredSkin stored(nullptr);
        TspSkinData skin(nullptr);
        const bool skinned = std::string(name) != "none";
        if (skinned) {
            ASSERT_TRUE(SkinTest::LoadSuiteSkin(name, stored, skin));
        }
        TspSkinPopupMenu menu(nullptr);
        menu.SetSkinData(skinned ? &skin : nullptr);
        // Also requires that both suite skins bring a usable menu item entry, since a damaged one
        // would make Skinned() false.
        EXPECT_EQ(menu.Skinned(), skinned);
        const char16_t* captions[] = {u"Preview", u"Mute", u"-", u"Full screen", u"Exit"};
        // A new QImage has undefined pixels. The five rows of 22 pixels drawn below cover its full
        // height of 110, so no fill is needed.
        QImage shot(160, 5 * 22, QImage::Format_ARGB32);
        QPainter painter(&shot);
        for (int i = 0; i < 5; ++i) {
            auto* item = new TMenuItem(&menu);
            item->SetCaption(captions[i]);
            item->SetChecked(i == 1);
            menu.Items()->Add(item);
            TBitmap b(160, 22);
            // Row 3 is drawn highlighted and row 1 is checked, so one picture shows the normal,
            // checked, separator and highlighted looks.
            item->AdvancedDrawItem(b.Canvas(), TRect(0, 0, 160, 22),
                                   i == 3 ? TOwnerDrawState{odSelected} : TOwnerDrawState{}, false);
            painter.drawImage(0, i * 22, ToQImage(&b));
        }
        // Ends the painting before the image is saved.
        painter.end();
        if (const char* artifacts = std::getenv("ORBELLE_TEST_ARTIFACTS")) {
            shot.save(QString::fromStdString(std::string(artifacts) + "/skin-popupmenu-" + name + ".png"));
        }
    }
}

} // namespace
