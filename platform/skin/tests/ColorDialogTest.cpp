// The skin pack's colour dialog: the chosen colour comes back through the dialog seam, the skin
// containers it carries are forgotten when freed, and its properties are published.

#include "platform/skin/TspSkinColorDialog.h"
#include "platform/vcl/TypInfo.h"

#include <gtest/gtest.h>

namespace {

class AnsweringHost : public Platform::TDialogHost
{
public:
    AnsweringHost() { previous_ = Platform::SetDialogHost(this); }
    ~AnsweringHost() override { Platform::SetDialogHost(previous_); }
    bool RunFileDialog(const Platform::TFileDialogRequest&, Platform::TFileDialogAnswer&) override
    {
        return false;
    }
    bool RunColorDialog(const Platform::TColorDialogRequest& Request,
                        Platform::TColorDialogAnswer& Answer) override
    {
        asked = Request.Color;
        ++runs;
        Answer.Color = answer;
        return confirm;
    }
    bool Ask(Platform::TDialogMessageKind, const UnicodeString&, const UnicodeString&) override
    {
        return false;
    }

    TColor asked = clNone, answer = 0x00336699;
    bool confirm = true;
    int runs = 0;

private:
    Platform::TDialogHost* previous_ = nullptr;
};

TEST(SkinColorDialogTest, OpensWithTheColourAndKeepsItOnCancel)
{
    AnsweringHost host;
    TspSkinColorDialog dialog(nullptr);
    dialog.SetColor(0x00112233);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(host.asked, 0x00112233);
    EXPECT_EQ(dialog.Color(), 0x00336699);
    host.confirm = false;
    host.answer = 0x00FFFFFF;
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.Color(), 0x00336699);
    EXPECT_EQ(host.runs, 2);
}

TEST(SkinColorDialogTest, ForgetsFreedSkinContainersAndPublishesThem)
{
    TspSkinColorDialog dialog(nullptr);
    auto* shared = new TspSkinData(nullptr);
    {
        TspSkinData forms(nullptr);
        dialog.SetSkinData(&forms);
        dialog.SetCtrlSkinData(shared);
        EXPECT_EQ(dialog.SkinData(), &forms);
    }
    EXPECT_EQ(dialog.SkinData(), nullptr);
    EXPECT_EQ(dialog.CtrlSkinData(), shared);
    // One container in both places: dropping it from one keeps the other told of its end.
    dialog.SetSkinData(shared);
    dialog.SetCtrlSkinData(nullptr);
    delete shared;
    EXPECT_EQ(dialog.SkinData(), nullptr);

    EXPECT_NE(GetPropInfo(&dialog, u"CtrlSkinData"), nullptr);
    EXPECT_NE(GetPropInfo(&dialog, u"Caption"), nullptr);
    EXPECT_NE(GetPropInfo(&dialog, u"Color"), nullptr);
}

} // namespace
