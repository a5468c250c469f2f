#include "platform/skin/NinePartImage.h"
#include "platform/skin/TspDynamicSkinForm.h"
#include "platform/skin/TspSkinBevel.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinCheckRadioBox.h"
#include "platform/skin/TspSkinGauge.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace {

const QColor kRed(200, 0, 0), kGreen(0, 160, 0), kBlue(0, 0, 220), kGrey(90, 90, 90);

// A 9 x 9 picture of nine 3 x 3 blocks: corners red, edges green, centre blue.
QImage NineBlocks()
{
    QImage image(9, 9, QImage::Format_ARGB32);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const bool cx = x >= 3 && x < 6, cy = y >= 3 && y < 6;
            image.setPixelColor(x, y, cx && cy ? kBlue : (cx || cy) ? kGreen : kRed);
        }
    }
    return image;
}

TEST(NinePartImageTest, CornersKeepTheirSizeEdgesAndCentreStretch)
{
    const QImage out = spBuildNinePartImage(NineBlocks(), TRect(0, 0, 9, 9), TPoint(3, 3), TPoint(6, 3),
                                            TPoint(3, 6), TPoint(6, 6), 40, 20);
    ASSERT_EQ(out.size(), QSize(40, 20));
    for (QPoint p : {QPoint(0, 0), QPoint(2, 2), QPoint(37, 0), QPoint(39, 19), QPoint(0, 17)}) {
        EXPECT_EQ(out.pixelColor(p), kRed) << p.x() << "," << p.y();
    }
    for (QPoint p : {QPoint(3, 0), QPoint(36, 1), QPoint(0, 3), QPoint(39, 16), QPoint(20, 19)}) {
        EXPECT_EQ(out.pixelColor(p), kGreen) << p.x() << "," << p.y();
    }
    for (QPoint p : {QPoint(3, 3), QPoint(20, 10), QPoint(36, 16)}) {
        EXPECT_EQ(out.pixelColor(p), kBlue) << p.x() << "," << p.y();
    }
    // Smaller than the corners: they shrink evenly; bad input gives nothing.
    const QImage tiny = spBuildNinePartImage(NineBlocks(), TRect(0, 0, 9, 9), TPoint(3, 3), TPoint(6, 3),
                                             TPoint(3, 6), TPoint(6, 6), 4, 4);
    EXPECT_EQ(tiny.size(), QSize(4, 4));
    EXPECT_TRUE(spBuildNinePartImage(NineBlocks(), TRect(20, 20, 30, 30), TPoint(), TPoint(), TPoint(),
                                     TPoint(), 5, 5)
                    .isNull());
    EXPECT_TRUE(
        spBuildNinePartImage(NineBlocks(), TRect(0, 0, 9, 9), TPoint(), TPoint(), TPoint(), TPoint(), 0, 5)
            .isNull());
}

// A skin of one picture (the nine blocks at 0,0 and a grey block at 9,0) with an entry of every
// control kind.
class SkinnedControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QImage picture(12, 9, QImage::Format_ARGB32);
        picture.fill(kGrey);
        QPainter p(&picture);
        p.drawImage(0, 0, NineBlocks());
        p.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        const std::string ini =
            "[PICTURES]\ncount=1\n0=p.png\n[SKINCOLORS]\ncWindow=3289650\ncBtnText=16777215\ncBtnShadow=255\n"
            "[SKINCONTROLS]\ncount=4\n0=button:button\n1=panel:panel\n2=checkbox:checkbox\n"
            "3=gauge:gauge\n"
            "[button]\npictureindex=0\nskinrect=0,0,9,9\nltpoint=3,3\nrtpoint=6,3\nlbpoint=3,6\n"
            "rbpoint=6,6\nstretcheffect=1\ndownskinrect=9,0,12,9\n"
            "[panel]\npictureindex=0\nskinrect=0,0,9,9\nltpoint=3,3\nrtpoint=6,3\nlbpoint=3,6\n"
            "rbpoint=6,6\nstretcheffect=1\n"
            "[checkbox]\npictureindex=0\ncheckimagerect=0,0,3,3\nuncheckimagerect=9,0,12,3\n"
            "[gauge]\npictureindex=0\nskinrect=9,0,12,9\nprogressrect=3,3,6,6\n"
            "progressarea=0,0,3,9\n";
        skin.LoadFromFiles(ini, {{"p.png", png.toStdString()}});
        ASSERT_EQ(skin.ObjectCount(), 4);
    }
    static QColor At(TControl* control, int x, int y)
    {
        return control->Widget()->grab().toImage().pixelColor(x, y);
    }

    TspSkinData skin{nullptr};
    TComponent owner{nullptr};
};

TEST_F(SkinnedControlsTest, AButtonPaintsItsFacesFromTheSkinAndFlatWithoutAnEntry)
{
    auto* button = new TspSkinButton(&owner);
    button->SetBounds(0, 0, 60, 24);
    button->SetCaption(u"OK");
    button->SetSkinData(&skin);
    EXPECT_EQ(At(button, 1, 1), kRed);
    EXPECT_EQ(At(button, 1, 12), kGreen);
    EXPECT_EQ(At(button, 58, 22), kRed);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(button->Widget(), &press);
    EXPECT_EQ(button->State(), 2);
    EXPECT_EQ(At(button, 1, 1), kGrey); // the pressed face

    button->SetSkinDataName(u"missing");
    const QColor plain = At(button, 30, 2);
    EXPECT_NE(plain, kRed);
    EXPECT_NE(plain, kGrey);
}

TEST_F(SkinnedControlsTest, AButtonWithAModalResultClosesItsForm)
{
    TForm form(nullptr);
    auto* button = new TspSkinButton(&form);
    button->SetParent(&form);
    button->SetModalResult(mrOk);
    button->SetBounds(0, 0, 60, 24);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    QCoreApplication::sendEvent(button->Widget(), &press);
    QCoreApplication::sendEvent(button->Widget(), &release);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(form.ModalResult(), mrOk);
}

// The panel's border style draws its edge over the skin's face in the skin's shadow (red here)
// and highlight colours; the inside stays the face.
TEST_F(SkinnedControlsTest, PanelDrawsItsBorderStyleOverTheFace)
{
    auto* panel = new TspSkinPanel(&owner);
    panel->SetBounds(0, 0, 50, 30);
    panel->SetSkinData(&skin);
    const QColor shadow(255, 0, 0);
    EXPECT_EQ(panel->BorderStyle(), sbsNone);
    EXPECT_EQ(At(panel, 0, 15), kGreen) << "no edge: the skin's own";
    panel->SetBorderStyle(sbsRaised);
    const QColor raisedLeft = At(panel, 0, 15);
    EXPECT_NE(raisedLeft, kGreen);
    EXPECT_NE(raisedLeft, shadow);
    struct Case
    {
        TspSkinBorderStyle style;
        QColor left, top, right, bottom;
    };
    for (const Case& c : {Case{sbsFrame, shadow, shadow, shadow, shadow},
                          Case{sbsLowered, shadow, shadow, raisedLeft, raisedLeft},
                          Case{sbsRaised, raisedLeft, raisedLeft, shadow, shadow}}) {
        SCOPED_TRACE(static_cast<int>(c.style));
        panel->SetBorderStyle(c.style);
        EXPECT_EQ(At(panel, 0, 15), c.left);
        EXPECT_EQ(At(panel, 25, 0), c.top);
        EXPECT_EQ(At(panel, 49, 15), c.right);
        EXPECT_EQ(At(panel, 25, 29), c.bottom);
        EXPECT_EQ(At(panel, 1, 15), kGreen);
        EXPECT_EQ(At(panel, 25, 15), kBlue);
    }
}

TEST_F(SkinnedControlsTest, PanelCheckBoxGaugeAndBevelPaintFromTheSkin)
{
    auto* panel = new TspSkinPanel(&owner);
    panel->SetBounds(0, 0, 50, 30);
    panel->SetSkinData(&skin);
    EXPECT_EQ(At(panel, 25, 15), kBlue);

    auto* check = new TspSkinCheckRadioBox(&owner);
    check->SetBounds(0, 0, 80, 9);
    check->SetSkinData(&skin);
    EXPECT_EQ(At(check, 1, 4), kGrey); // the unchecked mark
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(check->Widget(), &press);
    QCoreApplication::sendEvent(check->Widget(), &release);
    EXPECT_TRUE(check->Checked());
    EXPECT_EQ(At(check, 1, 4), kRed); // the checked mark

    auto* gauge = new TspSkinGauge(&owner);
    gauge->SetBounds(0, 0, 100, 9);
    gauge->SetSkinData(&skin);
    gauge->SetValue(150);
    EXPECT_EQ(gauge->Value(), 100);
    gauge->SetValue(50);
    EXPECT_EQ(gauge->FilledWidth(100), 50);
    EXPECT_EQ(At(gauge, 10, 4), kBlue); // the progress picture
    EXPECT_EQ(At(gauge, 90, 4), kGrey); // the frame beyond the filled part
    // The text over the bar: off by default, then the text with or without the percentage.
    EXPECT_EQ(gauge->ShownText(), UnicodeString());
    gauge->SetProgressText(u"Building menu... 40%");
    EXPECT_EQ(gauge->ShownText(), UnicodeString()) << "hidden until shown";
    gauge->SetShowProgressText(true);
    EXPECT_EQ(gauge->ShownText(), UnicodeString(u"Building menu... 40%"));
    gauge->SetProgressText(u"Done ");
    gauge->SetShowPercent(true);
    EXPECT_EQ(gauge->ShownText(), UnicodeString(u"Done 50%"));

    auto* bevel = new TspSkinBevel(&owner);
    bevel->SetBounds(0, 0, 40, 4);
    bevel->SetShape(bsTopLine);
    bevel->SetSkinData(&skin);
    EXPECT_EQ(At(bevel, 5, 0), QColor(255, 0, 0)); // the skin's shadow colour without an entry
}

// Without a skin entry a checked box draws its tick inside the 13-pixel box and nowhere else.
TEST_F(SkinnedControlsTest, ThePlainTickStaysInsideItsBox)
{
    auto* check = new TspSkinCheckRadioBox(&owner);
    check->SetBounds(0, 0, 80, 20);
    check->SetChecked(true);
    const QImage picture = check->Widget()->grab().toImage();
    const QColor background = picture.pixelColor(79, 0);
    int inside = 0, outside = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixelColor(x, y) != background) {
                ++(x < 14 ? inside : outside);
            }
        }
    }
    EXPECT_GT(inside, 0) << "the box and its tick";
    EXPECT_EQ(0, outside);
}

TEST_F(SkinnedControlsTest, TheFormSkinnerGivesTheFormTheSkinColoursAndForgetsAFreedSkin)
{
    TForm form(nullptr);
    auto* skinner = new TspDynamicSkinForm(&form);
    {
        TspSkinData local(nullptr);
        local.LoadFromFiles("[SKINCOLORS]\ncWindow=255\ncBtnText=65280\n[PICTURES]\ncount=0\n", {});
        local.AddObject(new TspDataSkinForm(u"form"));
        skinner->SetSkinData(&local);
        EXPECT_EQ(form.Color(), 255);
        EXPECT_EQ(form.Font()->Color(), 65280);
        local.SetSkinnableForm(false);
        EXPECT_FALSE(skinner->SkinnedFrame());
        local.SetSkinnableForm(true);
        EXPECT_TRUE(skinner->SkinnedFrame());
    }
    EXPECT_EQ(skinner->SkinData(), nullptr);

    auto* button = new TspSkinButton(&owner);
    {
        TspSkinData local(nullptr);
        button->SetSkinData(&local);
    }
    EXPECT_EQ(button->SkinData(), nullptr);
    button->Widget()->grab(); // paints plain, no dangling container
}

} // namespace
