// The animated buttons, ticked by the test in place of their timer: the timer's period and the
// length of a full animation, the number of buttons from three image lists, the cross-fade's
// middle frame pixel by pixel, the stretch growing linearly and centred, the pointer moving from
// one button to the next and leaving, clicks on the down button and on a disabled one, and a step
// of 0.

#include "widgets/controls/Jexanimatebuttons.h"

#include "platform/skin/TspPngImage.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinUser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void AddSquares(TCustomImageList& list, int count, int size, TColor color)
{
    list.SetSize(size, size);
    for (int i = 0; i < count; ++i) {
        TBitmap b;
        b.SetSize(size, size);
        b.Canvas()->Brush()->SetColor(color);
        b.Canvas()->FillRect(TRect(0, 0, size, size));
        if (auto* png = dynamic_cast<TspPngImageList*>(&list)) {
            TspPngImage image;
            image.Assign(&b);
            png->AddPng(&image);
        } else {
            list.Add(&b, nullptr);
        }
    }
}

class AnimateButtons : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 300);
        buttons = new TJEXAnimateButtons(form.get());
        buttons->SetParent(form.get());
        buttons->SetBounds(0, 0, 100, 200);
        small = new TspPngImageList(form.get());
        select = new TspPngImageList(form.get());
        down = new TImageList(form.get());
    }
    // Small blue 20 x 20, select red 40 x 40, down green 30 x 30: button i's centre line lies at
    // 20 + 40 i.
    void Fill(int n)
    {
        AddSquares(*small, n, 20, clBlue);
        AddSquares(*select, n, 40, clRed);
        AddSquares(*down, n, 30, clLime);
        buttons->SetSmallImage(small);
        buttons->SetSelectImage(select);
        buttons->SetDownImage(down);
        // The first paint rebuilds the buttons from the lists.
        buttons->ControlImage();
    }
    void Move(int x, int y) { buttons->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(x, y)); }
    void Press(int x, int y) { buttons->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
    void Tick(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            buttons->UpdateButtons(buttons->AnimationTimer());
        }
    }

    std::unique_ptr<TForm> form;
    TJEXAnimateButtons* buttons = nullptr;
    TspPngImageList* small = nullptr;
    TspPngImageList* select = nullptr;
    TImageList* down = nullptr;
};

int Channel(const QColor& c, int k)
{
    return k == 0 ? c.red() : k == 1 ? c.green() : c.blue();
}

} // namespace

TEST_F(AnimateButtons, CountIsTheSmallestList)
{
    AddSquares(*small, 5, 20, clBlue);
    AddSquares(*down, 4, 30, clLime);
    AddSquares(*select, 6, 40, clRed);
    buttons->SetSmallImage(small);
    buttons->SetDownImage(down);
    EXPECT_EQ(buttons->ButtonsCount(), 0) << "all three lists are needed";
    buttons->SetSelectImage(select);
    EXPECT_EQ(buttons->ButtonsCount(), 4);
    EXPECT_EQ(buttons->GetButton(3)->Rect, TRect(40, 130, 60, 150));
    EXPECT_EQ(buttons->GetButton(4), nullptr);
    EXPECT_EQ(buttons->IndexOfButton(buttons->GetButton(2)), 2);
    // The PNG lists give every button its two pictures.
    ASSERT_NE(buttons->GetButton(0)->SmallPicture, nullptr);
    EXPECT_EQ(buttons->GetButton(0)->SelectPicture->GetWidth(), 40u);
    // A list that goes away takes the buttons with it.
    delete down;
    down = nullptr;
    EXPECT_EQ(buttons->ButtonsCount(), 0);
}

TEST_F(AnimateButtons, TimerPeriodAndAFullAnimation)
{
    Fill(3);
    EXPECT_EQ(buttons->AnimationTimer(), nullptr);
    Move(50, 20);
    ASSERT_NE(buttons->AnimationTimer(), nullptr);
    EXPECT_EQ(buttons->AnimationTimer()->Interval(), 25u);
    EXPECT_TRUE(buttons->AnimationTimer()->Enabled());
    TJEXAnimateButton* b = buttons->GetButton(0);
    EXPECT_EQ(buttons->HotIndex(), 0);
    EXPECT_EQ(b->State, TJEXAnimateButton::stGrowing);
    Tick(19);
    EXPECT_TRUE(b->IsAnimating());
    Tick();
    EXPECT_EQ(b->State, TJEXAnimateButton::stFull);
    EXPECT_EQ(b->Phase, 1.0);
    // At rest at full size it takes the select list's size; the next tick stops the timer.
    EXPECT_EQ(b->Rect, TRect(30, 0, 70, 40));
    Tick();
    EXPECT_FALSE(buttons->AnimationTimer()->Enabled());

    // A step of 0 is taken as 1: one tick is a whole animation, and the period the whole time.
    buttons->SetAnimationStep(0);
    EXPECT_EQ(buttons->AnimationStep(), 1);
    EXPECT_EQ(buttons->PhaseStep(), 1.0);
    EXPECT_EQ(buttons->AnimationTimer()->Interval(), 500u);
    Move(50, 60);
    Tick();
    EXPECT_EQ(buttons->GetButton(1)->State, TJEXAnimateButton::stFull);
    EXPECT_EQ(b->State, TJEXAnimateButton::stSmall);
}

TEST_F(AnimateButtons, CrossFadeMiddleFrame)
{
    Fill(2);
    const QColor face = buttons->ControlImage().pixelColor(1, 1);
    Move(50, 20);
    Tick(10);
    ASSERT_DOUBLE_EQ(buttons->GetButton(0)->Phase, 0.5);
    const auto image = buttons->ControlImage();
    // The select picture (red, 40 x 40 round the button's centre at 50, 20) at 0.75, the small one
    // (blue, 20 x 20) over it at 0.5.
    const QColor red(255, 0, 0), blue(0, 0, 255);
    for (int k = 0; k < 3; ++k) {
        const double selectOnly = Channel(face, k) * 0.25 + Channel(red, k) * 0.75;
        const double both = selectOnly * 0.5 + Channel(blue, k) * 0.5;
        EXPECT_NEAR(Channel(image.pixelColor(33, 3), k), selectOnly, 2) << k;
        EXPECT_NEAR(Channel(image.pixelColor(66, 36), k), selectOnly, 2) << k;
        EXPECT_NEAR(Channel(image.pixelColor(45, 15), k), both, 2) << k;
        EXPECT_NEAR(Channel(image.pixelColor(59, 29), k), both, 2) << k;
        EXPECT_EQ(Channel(image.pixelColor(29, 20), k), Channel(face, k)) << k;
    }
    // The second button rests small, drawn from its list.
    EXPECT_EQ(image.pixelColor(50, 60), blue);
}

TEST_F(AnimateButtons, StretchGrowsLinearlyAndCentred)
{
    buttons->SetAnimationType(abStretch);
    Fill(2);
    Move(50, 20);
    for (int k = 1; k < 20; ++k) {
        Tick();
        TJEXAnimateButton* b = buttons->GetButton(0);
        EXPECT_NEAR(b->Width, 20 + k, 1e-9) << k;
        EXPECT_NEAR(b->Height, 20 + k, 1e-9) << k;
        const TRect& r = b->Rect;
        EXPECT_LE(std::abs(r.left + r.right - 100), 1) << k;
        EXPECT_LE(std::abs(r.top + r.bottom - 40), 1) << k;
    }
    // Half way the picture fills its 30 x 30 rectangle.
    buttons->GetButton(0)->State = TJEXAnimateButton::stShrinking;
    buttons->GetButton(0)->Phase = 0.55;
    Tick();
    const TRect r = buttons->GetButton(0)->Rect;
    EXPECT_EQ(r, TRect(35, 5, 65, 35));
    const auto image = buttons->ControlImage();
    EXPECT_EQ(image.pixelColor(r.left + 1, r.top + 1), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(r.left - 1, r.top + 1), QColor(255, 0, 0));
}

TEST_F(AnimateButtons, PointerMovesOnAndLeaves)
{
    Fill(3);
    Move(50, 20);
    Tick(20);
    // Onto the next button: the first shrinks while the second grows.
    Move(50, 60);
    TJEXAnimateButton* first = buttons->GetButton(0);
    TJEXAnimateButton* second = buttons->GetButton(1);
    EXPECT_EQ(first->State, TJEXAnimateButton::stShrinking);
    EXPECT_FALSE(first->Hot);
    EXPECT_EQ(second->State, TJEXAnimateButton::stGrowing);
    EXPECT_TRUE(second->Hot);
    EXPECT_TRUE(buttons->HintTimer()->Enabled());
    Tick(5);
    EXPECT_NEAR(first->Phase, 0.75, 1e-9);
    EXPECT_NEAR(second->Phase, 0.25, 1e-9);
    // Leaving the control resets the hot button at once.
    buttons->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(buttons->HotIndex(), -1);
    EXPECT_EQ(second->State, TJEXAnimateButton::stSmall);
    EXPECT_FALSE(second->Hot);
    EXPECT_EQ(second->Rect, TRect(40, 50, 60, 70));
}

TEST_F(AnimateButtons, ClicksMakeTheDownButton)
{
    Fill(3);
    std::vector<int> clicks;
    buttons->OnClick = [&](TJEXAnimateButtons*, int index) { clicks.push_back(index); };
    // The caption band under a button's centre line counts as the button, across the full width.
    Press(5, 65);
    EXPECT_EQ(buttons->DownIndex(), 1);
    EXPECT_EQ(buttons->GetButton(1)->State, TJEXAnimateButton::stDown);
    EXPECT_EQ(buttons->GetButton(1)->Rect, TRect(35, 45, 65, 75));
    // Again on the down button: nothing.
    Press(50, 60);
    EXPECT_EQ(clicks, std::vector<int>{1});
    // Another button takes over.
    Press(50, 20);
    EXPECT_EQ(buttons->DownIndex(), 0);
    EXPECT_FALSE(buttons->GetButton(1)->Down);
    // A disabled button fires OnClick, but neither goes down nor animates.
    buttons->GetButton(2)->Enabled = false;
    Move(50, 100);
    EXPECT_EQ(buttons->GetButton(2)->State, TJEXAnimateButton::stSmall);
    Press(50, 100);
    EXPECT_EQ(clicks, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(buttons->DownIndex(), 0);
    EXPECT_FALSE(buttons->GetButton(2)->Down);
    // Outside every button and caption nothing happens.
    Press(5, 190);
    EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(AnimateButtons, PublishedByName)
{
    SetPropValue(buttons, u"AnimationType", u"abStretch");
    SetPropValue(buttons, u"AnimationStep", u"0");
    SetObjectProp(buttons, u"SmallImage", small);
    EXPECT_EQ(buttons->AnimationType(), abStretch);
    EXPECT_EQ(buttons->AnimationStep(), 1);
    EXPECT_EQ(buttons->SmallImage(), small);
    EXPECT_EQ(GetPropValue(buttons, u"ButtonsCount"), UnicodeString(u"0"));
}
