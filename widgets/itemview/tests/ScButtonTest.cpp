// The sub-control button: the skin rectangle of each state, clicks only for a release inside, the
// icon from a graphic container, and the plain look without skin data.

#include "SkinFixture.h"

#include "widgets/itemview/Mubcommonsubcontrols.h"

#include "platform/testing/ToolRun.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = MubScMouseEventDescription::EventKind;

// One item at (0,0,100,40) using layout 0; the button sits centred at (40,10,60,30).
class ButtonHost : public MubSubControlsOwner
{
public:
    void ScInvalidate() override {}
    int32_t ScGetActiveLayoutAt(const TPoint& APoint, TRect& ARect) override
    {
        ARect = TRect(0, 0, 100, 40);
        return APoint.x >= 0 && APoint.x < 100 && APoint.y >= 0 && APoint.y < 40 ? 0 : -1;
    }
    void ScSetCapture() override {}
    void ScReleaseCapture() override {}
    void ScOnControlEvent(MubScEventDescription* AEvent) override
    {
        auto* mouse = dynamic_cast<MubScMouseEventDescription*>(AEvent);
        ASSERT_NE(mouse, nullptr);
        kinds.push_back(mouse->Kind);
    }
    void ScSetCursor() override {}

    std::vector<Kind> kinds;
};

class MubScButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        button = new MubScButton;
        auto* layout = new MubScLayout;
        layout->Add(button);
        layouts.Add(layout);
    }
    void UseSkin()
    {
        ORBELLE_REQUIRE_TOOL("convert");
        ORBELLE_REQUIRE_TOOL("pngcheck");
        skin = SkinFixture::Make(folder);
        layouts.SetSkinData(skin.get());
        layouts.SetSkinDataName(u"MubItemView");
    }
    // Draws the item and answers the body's rectangle name.
    UnicodeString DrawnName()
    {
        target = MakeTarget(100, 40);
        MubDrawDescriptor descriptor(target.get(), TRect(0, 0, 100, 40), nullptr);
        layouts.GetLayout(0)->Draw(&descriptor);
        return button->GetBackgroundPainter()->GetRectName();
    }
    bool Clicked() const
    {
        for (Kind k : host.kinds) {
            if (k == MubScMouseEventDescription::ekClick) {
                return true;
            }
        }
        return false;
    }

    TestSupport::ScratchFolder folder{"itemview-button"};
    std::unique_ptr<TspSkinData> skin;
    ButtonHost host;
    MubScLayouts layouts{&host};
    MubScButton* button = nullptr;
    std::unique_ptr<TBitmap> target;
};

TEST_F(MubScButtonTest, StatesChooseTheSkinRectangle)
{
    UseSkin();
    if (IsSkipped()) {
        return;
    }
    const UnicodeString base = u"SubControls.Common.DefaultButton.";
    EXPECT_EQ(DrawnName(), base + u"Solid");
    layouts.MouseMove(TShiftState(), 50, 20);
    EXPECT_EQ(DrawnName(), base + u"Activated.Solid");
    // The skin was drawn: the state's border colour at the button's edge, the item around it kept.
    EXPECT_TRUE(Near(PixelAt(target.get(), 50, 11), kStateBorder));
    EXPECT_EQ(PixelAt(target.get(), 20, 20), kBackground);
    layouts.MouseDown(mbLeft, TShiftState(), 50, 20);
    EXPECT_EQ(DrawnName(), base + u"Activated.Pressed.Solid");
    button->SetEnabled(false);
    EXPECT_EQ(DrawnName(), base + u"Disabled.Solid");
    layouts.MouseUp(mbLeft, TShiftState(), 50, 20);
    layouts.MouseMove(TShiftState(), 5, 5);
    EXPECT_EQ(DrawnName(), base + u"Disabled.Solid");
}

TEST_F(MubScButtonTest, ClickOnlyWhenReleasedInside)
{
    layouts.MouseMove(TShiftState(), 50, 20);
    layouts.MouseDown(mbLeft, TShiftState(), 50, 20);
    layouts.MouseMove(TShiftState(), 90, 20);
    layouts.MouseUp(mbLeft, TShiftState(), 90, 20);
    EXPECT_FALSE(Clicked());
    EXPECT_EQ(
        host.kinds,
        (std::vector<Kind>{MubScMouseEventDescription::ekMouseEnter, MubScMouseEventDescription::ekMouseMove,
                           MubScMouseEventDescription::ekMouseDown, MubScMouseEventDescription::ekMouseMove,
                           MubScMouseEventDescription::ekMouseUp}));
    host.kinds.clear();
    layouts.MouseMove(TShiftState(), 50, 20);
    layouts.MouseDown(mbLeft, TShiftState(), 50, 20);
    layouts.MouseMove(TShiftState(), 90, 20);
    layouts.MouseMove(TShiftState(), 55, 25);
    layouts.MouseUp(mbLeft, TShiftState(), 55, 25);
    EXPECT_TRUE(Clicked());
    EXPECT_EQ(host.kinds.back(), MubScMouseEventDescription::ekClick);
    // A double click is a second press, and its release a second click.
    host.kinds.clear();
    layouts.MouseDblClick(mbLeft, TShiftState(), 55, 25);
    layouts.MouseUp(mbLeft, TShiftState(), 55, 25);
    EXPECT_EQ(host.kinds, (std::vector<Kind>{MubScMouseEventDescription::ekMouseDown,
                                             MubScMouseEventDescription::ekMouseUp,
                                             MubScMouseEventDescription::ekClick}));
}

TEST_F(MubScButtonTest, GraphicContainerWinsOverTheSkinIcon)
{
    UseSkin();
    if (IsSkipped()) {
        return;
    }
    auto* container = new MubBitmapContainer;
    container->GetBitmap()->SetPixelFormat(pf24bit);
    container->GetBitmap()->SetSize(6, 6);
    container->GetBitmap()->Canvas()->Brush()->SetColor(clLime);
    container->GetBitmap()->Canvas()->FillRect(TRect(0, 0, 6, 6));
    button->SetGraphicContainer(container);
    EXPECT_EQ(container->Release(), 1); // the button keeps it
    button->SetIconName(u"Play");
    DrawnName();
    // The content rectangle is the body's client (45,15,55,25); the 6 x 6 icon is centred in it,
    // with the spacing after it: total 9 wide, so it starts at 45 + (10 - 9) / 2 = 45.
    EXPECT_EQ(PixelAt(target.get(), 47, 19), clLime);
    EXPECT_EQ(button->GetIconPainter()->GetRectName(), UnicodeString());
    // Without the container the skin icon is measured and drawn.
    button->SetGraphicContainer(nullptr);
    DrawnName();
    EXPECT_EQ(button->GetIconPainter()->GetRectName(), UnicodeString(u"SubControls.Icons.Play.Solid"));
    EXPECT_NE(PixelAt(target.get(), 47, 19), clLime);
}

TEST_F(MubScButtonTest, WithoutSkinDataAGreyBoxWithABlackFrame)
{
    button->SetCaption(u"Go");
    button->SetIconName(u"Play");
    DrawnName();
    EXPECT_EQ(PixelAt(target.get(), 40, 10), clBlack);
    EXPECT_EQ(PixelAt(target.get(), 59, 29), clBlack);
    int notGrey = 0;
    for (int y = 11; y < 29; ++y) {
        for (int x = 41; x < 59; ++x) {
            notGrey += PixelAt(target.get(), x, y) != clGray;
        }
    }
    EXPECT_EQ(notGrey, 0); // neither icon nor caption
    EXPECT_EQ(PixelAt(target.get(), 39, 20), kBackground);
}

TEST_F(MubScButtonTest, ContainerReleasedWithTheButton)
{
    auto* container = new MubBitmapContainer;
    container->AddRef(); // the test's own hold, to watch the count
    button->SetGraphicContainer(container);
    EXPECT_EQ(container->RefCount(), 3);
    container->Release();
    layouts.Clear();
    EXPECT_EQ(container->RefCount(), 1);
    container->Release();
}

} // namespace
