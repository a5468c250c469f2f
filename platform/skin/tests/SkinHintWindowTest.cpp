#include "EditsTestSkin.h"

#include "platform/skin/TspSkinHintWindow.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace EditsTest;

namespace {

TEST(SkinHintWindowTest, PaintsFromItsEntryInSkinColoursWithoutOneAndPlainWithoutASkin)
{
    TspSkinData skin(nullptr);
    LoadTestSkin(skin,
                 "[SKINCONTROLS]\ncount=1\n0=hint:customcontrol\n[hint]\npictureindex=0\nskinrect=0,0,9,9\n"
                 "ltpoint=3,3\nrtpoint=6,3\nlbpoint=3,6\nrbpoint=6,6\nclrect=3,3,6,6\nstretcheffect=1\n");
    TspSkinHintWindow plain(nullptr);
    const TRect plainRect = plain.CalcHintRect(300, u"A hint", nullptr);

    TspSkinHintWindow hint(nullptr);
    hint.SetSkinData(&skin);
    ASSERT_TRUE(hint.Skinned());
    const TRect r = hint.CalcHintRect(300, u"A hint", nullptr);
    // The entry's margins (3 on every side) replace the plain frame (3 beside, 1 above and below).
    EXPECT_EQ(r.Width(), plainRect.Width());
    EXPECT_EQ(r.Height(), plainRect.Height() + 4);
    hint.SetCaption(u"A hint");
    hint.SetBounds(0, 0, r.Width(), r.Height());
    QImage shot = hint.Widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), kRed);
    EXPECT_EQ(shot.pixelColor(r.Width() - 1, r.Height() - 1), kRed);
    EXPECT_EQ(shot.pixelColor(r.Width() / 2, 1), kGreen);

    // A skin change: the entry goes, the skin's button face (8421504) stays.
    LoadTestSkin(skin,
                 "[SKINCONTROLS]\ncount=1\n0=hint:customcontrol\n[hint]\npictureindex=7\nskinrect=0,0,9,9\n");
    EXPECT_FALSE(hint.Skinned());
    shot = hint.Widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(r.Width() - 3, r.Height() / 2), QColor(128, 128, 128));
    EXPECT_EQ(hint.CalcHintRect(300, u"A hint", nullptr), plainRect);

    hint.SetSkinData(nullptr);
    shot = hint.Widget()->grab().toImage();
    EXPECT_NE(shot.pixelColor(r.Width() - 3, r.Height() / 2), QColor(128, 128, 128));
}

} // namespace
