// The skinned image menu: the grid's geometry (the colour presets' 40 items in 8 columns of
// 12-pixel swatches give a pop-up 118 pixels high), a real click and keys choosing an item with
// OnItemClick before OnMenuClose, Escape and a click outside choosing nothing, and renders with the
// suite skins and without.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinImagesMenu.h"
#include "platform/skin/tests/SkinTestFixtures.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/ImgList.h"

#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace {

QPoint Centre(const TRect& R)
{
    return QPoint((R.left + R.right) / 2, (R.top + R.bottom) / 2);
}

TColor Swatch(int i)
{
    return static_cast<TColor>(((i * 37) & 0xFF) | ((i * 91 & 0xFF) << 8) | ((255 - i * 5) << 16));
}

// A menu of Count 12 x 12 swatches, Columns to a row.
class SkinImagesMenuTest : public ::testing::Test
{
protected:
    void Fill(int count, int columns)
    {
        images.SetSize(12, 12);
        menu.SetImages(&images);
        menu.SetColumnsCount(columns);
        menu.Clear();
        images.Clear();
        for (int i = 0; i < count; ++i) {
            TBitmap swatch;
            swatch.SetWidth(12);
            swatch.SetHeight(12);
            swatch.Canvas()->Brush()->SetColor(Swatch(i));
            swatch.Canvas()->FillRect(TRect(0, 0, 12, 12));
            images.Add(&swatch, nullptr);
            menu.Add(i);
        }
    }
    // Opens the menu and runs Act on its window once it shows; returns after it closed.
    void WithPopup(const std::function<void(QWidget*)>& act)
    {
        QTimer::singleShot(0, [&] {
            QWidget* popup = nullptr;
            TestSupport::PumpUntil([&] {
                popup = QApplication::activePopupWidget();
                return popup && popup->isVisible();
            });
            ASSERT_NE(popup, nullptr);
            act(popup);
        });
        menu.Popup(100, 100);
    }

    TImageList images{nullptr};
    TspSkinImagesMenu menu{nullptr};
};

TEST_F(SkinImagesMenuTest, GridGeometry)
{
    struct Case
    {
        int count, columns, rows;
        TSize size;
    };
    const Case cases[] = {
        {40, 8, 5, TSize(187, 118)}, // the colour presets
        {10, 8, 2, TSize(187, 49)},  // a partial last row
        {3, 8, 1, TSize(72, 26)},    // fewer items than columns
        {1, 0, 1, TSize(26, 26)},    // at least one column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Fill(c.count, c.columns);
        EXPECT_EQ(menu.RowsCount(), c.rows);
        EXPECT_EQ(menu.PopupSize().cx, c.size.cx);
        EXPECT_EQ(menu.PopupSize().cy, c.size.cy);
    }
    Fill(40, 8);
    EXPECT_EQ(menu.ItemRect(0), TRect(2, 2, 24, 24));
    EXPECT_EQ(menu.ItemRect(9), TRect(25, 25, 47, 47));
    EXPECT_EQ(menu.ItemRect(39), TRect(163, 94, 185, 116));
    EXPECT_TRUE(menu.ItemRect(40).IsEmpty());
    EXPECT_EQ(menu.ItemAt(30, 30), 9);
    EXPECT_EQ(menu.ItemAt(24, 10), -1); // the gap between cells
    EXPECT_EQ(menu.ItemAt(1, 1), -1);   // the border
    menu.SetItemIndex(40);
    EXPECT_EQ(menu.ItemIndex(), -1);
}

TEST_F(SkinImagesMenuTest, AClickChoosesAnItemThenTheMenuCloses)
{
    Fill(40, 8);
    menu.SetItemIndex(-1);
    std::vector<std::string> events;
    menu.OnItemClick = [&](TObject* sender) {
        EXPECT_EQ(sender, &menu);
        events.push_back("click " + std::to_string(menu.ItemIndex()));
    };
    menu.OnMenuClose = [&](TObject*) { events.push_back("close"); };
    QImage shot;
    WithPopup([&](QWidget* popup) {
        EXPECT_EQ(popup->size(), QSize(187, 118));
        shot = popup->grab().toImage();
        QTest::mouseMove(popup, Centre(menu.ItemRect(13)));
        QTest::mouseClick(popup, Qt::LeftButton, {}, Centre(menu.ItemRect(13)));
    });
    EXPECT_EQ(events, (std::vector<std::string>{"click 13", "close"}));
    EXPECT_EQ(menu.ItemIndex(), 13);
    EXPECT_FALSE(menu.Opened());
    // Each cell shows its swatch in its middle.
    ASSERT_FALSE(shot.isNull());
    for (int i : {0, 13, 39}) {
        const QPoint p = Centre(menu.ItemRect(i));
        EXPECT_EQ(QColor(shot.pixel(p)), ToQColor(Swatch(i))) << i;
    }
}

TEST_F(SkinImagesMenuTest, KeysMoveAndChooseEscapeChoosesNothing)
{
    Fill(40, 8);
    menu.SetItemIndex(2);
    int clicks = 0, closes = 0;
    menu.OnItemClick = [&](TObject*) { ++clicks; };
    menu.OnMenuClose = [&](TObject*) { ++closes; };
    WithPopup([&](QWidget* popup) {
        QTest::keyClick(popup, Qt::Key_Right);
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    EXPECT_EQ(menu.ItemIndex(), 11);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(closes, 1);

    WithPopup([&](QWidget* popup) {
        QTest::keyClick(popup, Qt::Key_Left);
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    EXPECT_EQ(menu.ItemIndex(), 11);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(closes, 2);

    // A press beside the items closes nothing; CloseMenu closes without a choice.
    WithPopup([&](QWidget* popup) {
        QTest::mouseClick(popup, Qt::LeftButton, {}, QPoint(1, 1));
        EXPECT_TRUE(menu.Opened());
        menu.CloseMenu();
    });
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(closes, 3);
}

TEST_F(SkinImagesMenuTest, PaintsWithTheSuiteSkinsAndWithout)
{
    Fill(40, 8);
    menu.SetItemIndex(5);
    for (const char* name : {"none", "common", "win11"}) {
        SCOPED_TRACE(name);
        TspCompressedStoredSkin stored(nullptr);
        TspSkinData skin(nullptr);
        const bool skinned = std::string(name) != "none";
        if (skinned) {
            ASSERT_TRUE(SkinTest::LoadSuiteSkin(name, stored, skin));
        }
        menu.SetSkinData(skinned ? &skin : nullptr);
        QImage shot;
        WithPopup([&](QWidget* popup) {
            // The pointer may rest where an earlier pop-up left it: it moves in from another cell.
            QTest::mouseMove(popup, Centre(menu.ItemRect(11)));
            QTest::mouseMove(popup, Centre(menu.ItemRect(12)));
            TestSupport::PumpUntil([&] {
                shot = popup->grab().toImage();
                const TRect hot = menu.ItemRect(12), plain = menu.ItemRect(20);
                return shot.pixel(hot.left + 3, hot.top + 11) != shot.pixel(plain.left + 3, plain.top + 11);
            });
            menu.CloseMenu();
        });
        ASSERT_FALSE(shot.isNull());
        // The highlighted cell stands out from a plain one, and the chosen one is framed.
        const TRect hot = menu.ItemRect(12), plain = menu.ItemRect(20), chosen = menu.ItemRect(5);
        EXPECT_NE(shot.pixel(hot.left + 3, hot.top + 11), shot.pixel(plain.left + 3, plain.top + 11));
        EXPECT_NE(shot.pixel(chosen.left + 2, chosen.top + 2), shot.pixel(plain.left + 2, plain.top + 2));
        const std::string file = TestSupport::ArtifactFolder() + "/skin-imagesmenu-" + name + ".png";
        EXPECT_TRUE(shot.save(QString::fromStdString(file), "PNG"));
        menu.SetSkinData(nullptr);
    }
}

} // namespace
