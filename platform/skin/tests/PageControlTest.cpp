// The skinned page control: tabs from the skin's button entry, the plain look without one, and a
// user switching pages with the mouse and the keyboard on the real widget.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinPageControl.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

class SkinPageControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 320, 200);
        pages = new TspSkinPageControl(form.get());
        pages->SetParent(form.get());
        pages->SetBounds(10, 10, 300, 180);
        for (const char16_t* caption : {u"General", u"Video", u"Audio"}) {
            auto* sheet = new TTabSheet(form.get());
            sheet->SetPageControl(pages);
            sheet->SetCaption(caption);
            sheets.push_back(sheet);
        }
        pages->SetActivePageIndex(0);
        form->Show();
    }

    void Click(int x, int y)
    {
        QWidget* w = pages->Widget();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, y), w->mapToGlobal(QPointF(x, y)),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(x, y), w->mapToGlobal(QPointF(x, y)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::sendEvent(w, &release);
    }

    std::unique_ptr<TForm> form;
    TspSkinPageControl* pages = nullptr;
    std::vector<TTabSheet*> sheets;
};

TEST_F(SkinPageControlTest, ClicksAndCtrlTabSwitchPagesAndAVetoKeepsThePage)
{
    TspCompressedStoredSkin stored(nullptr);
    TspSkinData skin(nullptr);
    ASSERT_TRUE(
        stored.LoadFromFile(UnicodeString(std::string(ORBELLE_BUILD_DIR) + "/resources/skins/common.skn")));
    ASSERT_TRUE(skin.SetCompressedStoredSkin(&stored));
    pages->SetSkinDataName(u"resizebutton");
    pages->SetSkinData(&skin);
    ASSERT_TRUE(pages->Skinned());

    int changes = 0;
    pages->OnChange = [&](TObject*) { ++changes; };
    const TRect video = pages->TabRect(1);
    Click((video.left + video.right) / 2, (video.top + video.bottom) / 2);
    EXPECT_EQ(pages->ActivePage(), sheets[1]);
    EXPECT_TRUE(sheets[1]->Visible());
    EXPECT_FALSE(sheets[0]->Visible());
    EXPECT_EQ(changes, 1);

    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QCoreApplication::sendEvent(pages->Widget(), &ctrlTab);
    EXPECT_EQ(pages->ActivePage(), sheets[2]);
    QCoreApplication::sendEvent(pages->Widget(), &ctrlTab);
    EXPECT_EQ(pages->ActivePage(), sheets[0]); // round again
    EXPECT_EQ(changes, 3);

    pages->OnChanging = [](TObject*, bool& allow) { allow = false; };
    const TRect audio = pages->TabRect(2);
    Click((audio.left + audio.right) / 2, (audio.top + audio.bottom) / 2);
    EXPECT_EQ(pages->ActivePage(), sheets[0]);
    EXPECT_EQ(changes, 3);
}

TEST_F(SkinPageControlTest, PaintsFromEachSkinAndPlainlyAndFollowsASkinChange)
{
    const QImage plain = form->Widget()->grab().toImage();
    EXPECT_FALSE(pages->Skinned());
    TspCompressedStoredSkin stored[2] = {TspCompressedStoredSkin(nullptr), TspCompressedStoredSkin(nullptr)};
    TspSkinData skin(nullptr);
    const char* names[] = {"common", "win11"};
    QImage shots[2];
    pages->SetSkinDataName(u"resizebutton");
    pages->SetSkinData(&skin);
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(stored[i].LoadFromFile(
            UnicodeString(std::string(ORBELLE_BUILD_DIR) + "/resources/skins/" + names[i] + ".skn")));
        // Loading another skin into the bound container repaints the control from it.
        ASSERT_TRUE(skin.SetCompressedStoredSkin(&stored[i]));
        EXPECT_TRUE(pages->Skinned()) << names[i];
        shots[i] = form->Widget()->grab().toImage();
        EXPECT_NE(shots[i], plain) << names[i];
        // The pages take the skin's face colour.
        const QColor face = shots[i].pixelColor(150, 120);
        EXPECT_EQ(face.rgb(),
                  QColor::fromRgb(skin.SkinColors().cBtnFace & 0xFF, (skin.SkinColors().cBtnFace >> 8) & 0xFF,
                                  (skin.SkinColors().cBtnFace >> 16) & 0xFF)
                      .rgb())
            << names[i];
        if (const char* artifacts = std::getenv("ORBELLE_TEST_ARTIFACTS")) {
            shots[i].save(
                QString::fromStdString(std::string(artifacts) + "/skin-pagecontrol-" + names[i] + ".png"));
        }
    }
    if (const char* artifacts = std::getenv("ORBELLE_TEST_ARTIFACTS")) {
        plain.save(QString::fromStdString(std::string(artifacts) + "/skin-pagecontrol-none.png"));
    }
    // A skin without the entry, or an entry whose picture index names no picture: the plain look.
    pages->SetSkinDataName(u"notanentry");
    EXPECT_FALSE(pages->Skinned());
    ASSERT_TRUE(skin.LoadFromFiles("[SKINCONTROLS]\ncount=1\n0=tab:button\n[tab]\npictureindex=7\n"
                                   "skinrect=0,0,10,10\n",
                                   {}));
    EXPECT_FALSE(pages->Skinned());
    form->Widget()->grab();
}

} // namespace
