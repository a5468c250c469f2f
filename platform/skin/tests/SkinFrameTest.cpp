// The skin frame: it skins its frame and the frame's skinned controls, and lets go of a freed
// container.

#include "platform/skin/TspCompressedStoredSkin.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinFrame.h"
#include "platform/skin/TspSkinGauge.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

TEST(SkinFrameTest, SkinsTheFrameAndItsControlsAndForgetsAFreedContainer)
{
    TForm form(nullptr);
    form.SetBounds(0, 0, 240, 100);
    auto* frame = new TFrame(&form);
    frame->SetParent(&form);
    frame->SetBounds(0, 0, 240, 100);
    const TColor own = frame->Color();
    auto* button = new TspSkinButton(frame);
    button->SetParent(frame);
    button->SetBounds(10, 10, 80, 25);
    button->SetCaption(u"OK");
    auto* gauge = new TspSkinGauge(frame);
    gauge->SetParent(frame);
    gauge->SetBounds(10, 50, 200, 16);
    gauge->SetValue(40);
    auto* skinFrame = new TspSkinFrame(frame);
    form.Show();

    auto skin = std::make_unique<TspSkinData>(nullptr);
    TspCompressedStoredSkin stored(nullptr);
    ASSERT_TRUE(
        stored.LoadFromFile(UnicodeString(std::string(ORBELLE_BUILD_DIR) + "/resources/skins/win11.skn")));
    ASSERT_TRUE(skin->SetCompressedStoredSkin(&stored));
    skinFrame->SetSkinData(skin.get());
    EXPECT_EQ(button->SkinData(), skin.get());
    EXPECT_EQ(gauge->SkinData(), skin.get());
    EXPECT_EQ(frame->Color(), skin->SkinColors().cBtnFace);
    const QImage shot = frame->Widget()->grab().toImage();
    if (const char* artifacts = std::getenv("ORBELLE_TEST_ARTIFACTS")) {
        shot.save(QString::fromStdString(std::string(artifacts) + "/skin-frame-win11.png"));
    }

    // Controls may take a container of their own.
    TspSkinData controls(nullptr);
    skinFrame->SetCtrlsSkinData(&controls);
    EXPECT_EQ(button->SkinData(), &controls);
    skinFrame->SetCtrlsSkinData(nullptr);
    EXPECT_EQ(gauge->SkinData(), skin.get());

    skin.reset();
    EXPECT_EQ(skinFrame->SkinData(), nullptr);
    EXPECT_EQ(button->SkinData(), nullptr);
    EXPECT_EQ(frame->Color(), own);
    frame->Widget()->grab();
    EXPECT_NE(GetPropInfo(skinFrame, u"CtrlsSkinData"), nullptr);
}

} // namespace
