// The bar of bread-crumb buttons: overlaps, scroll buttons, scrolling and auto-repeat, with the
// timers' ticks run by the test.

#include "widgets/controls/Jexactionbutton.h"

#include "platform/skin/SkinCtrlData.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A skin whose middle and last buttons have a left end of 12 pixels.
class ActionButton : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char16_t* name : {u"ActionLine_first", u"ActionLine_mid", u"ActionLine_last"}) {
            auto* entry = new TspDataSkinButtonControl(name);
            entry->LTPoint = TPoint(name == std::u16string(u"ActionLine_first") ? 0 : 12, 0);
            skin.AddObject(entry);
        }
        form = std::make_unique<TForm>(nullptr);
        bar = new TJEXActionButton(form.get());
        bar->SetParent(form.get());
        bar->SetBounds(0, 0, 300, 24);
        bar->SetSkinData(&skin);
    }
    void AddButtons(int n)
    {
        for (int i = 0; i < n; ++i) {
            TspSkinButton* b = bar->AddButton();
            b->SetBounds(b->Left(), 0, 120, 24);
        }
        bar->UpdateItems();
    }
    void Tick(TTimer* timer, int times)
    {
        for (int i = 0; i < times && timer->Enabled(); ++i) {
            timer->OnTimer(timer);
        }
    }
    TspSkinData skin{nullptr};
    std::unique_ptr<TForm> form;
    TJEXActionButton* bar = nullptr;
};

} // namespace

TEST_F(ActionButton, SkinNamesFollowThePlaceInTheRow)
{
    AddButtons(1);
    EXPECT_EQ(bar->GetButton(0)->SkinDataName(), UnicodeString(u"ActionLine_first"));
    AddButtons(1);
    EXPECT_EQ(bar->GetButton(1)->SkinDataName(), UnicodeString(u"ActionLine_last"));
    AddButtons(1);
    EXPECT_EQ(bar->GetButton(1)->SkinDataName(), UnicodeString(u"ActionLine_mid"));
    EXPECT_EQ(bar->GetButton(2)->SkinDataName(), UnicodeString(u"ActionLine_last"));
    EXPECT_EQ(bar->GetButton(3), nullptr);
    EXPECT_EQ(bar->IndexOf(bar->GetButton(2)), 2);
}

TEST_F(ActionButton, OverlapsAndScrollButtons)
{
    AddButtons(3);
    EXPECT_EQ(bar->ContentWidth(), 336);
    EXPECT_TRUE(bar->LeftScrollButton()->Visible());
    EXPECT_TRUE(bar->RightScrollButton()->Visible());
    EXPECT_EQ(bar->GetButton(1)->Left(), 120 - 12);
    EXPECT_EQ(bar->GetButton(2)->Left(), 240 - 24);
    bar->SetBounds(0, 0, 400, 24);
    EXPECT_FALSE(bar->LeftScrollButton()->Visible());

    bar->DeleteItems(1);
    EXPECT_EQ(bar->GetCount(), 2);
    EXPECT_EQ(bar->ContentWidth(), 228);
}

TEST_F(ActionButton, ScrollValueIsClamped)
{
    AddButtons(3);
    bar->SetScrollValue(-5);
    EXPECT_EQ(bar->ScrollValue(), 0);
    bar->SetScrollValue(1000);
    // The row's end reaches the right scroll button's left edge.
    EXPECT_EQ(bar->ScrollValue(), 336 - 285);
    EXPECT_EQ(bar->GetButton(0)->Left(), -(336 - 285));
    bar->SetBounds(0, 0, 400, 24);
    bar->SetScrollValue(0);
    bar->SetScrollValue(30);
    EXPECT_EQ(bar->ScrollValue(), 0);
}

TEST_F(ActionButton, SpeedAndDelayAreClamped)
{
    struct Case
    {
        int speed, stored;
        unsigned interval;
    };
    const Case cases[] = {{0, 1, 181}, {11, 10, 1}, {3, 3, 141}};
    for (const Case& c : cases) {
        bar->SetAutoScrollSpeed(c.speed);
        EXPECT_EQ(bar->AutoScrollSpeed(), c.stored);
        EXPECT_EQ(bar->RepeatTimer()->Interval(), c.interval);
    }
    bar->SetAutoScrollDelay(10);
    EXPECT_EQ(bar->AutoScrollDelay(), 50);
    bar->SetAutoScrollDelay(1000);
    EXPECT_EQ(bar->AutoScrollDelay(), 700);
}

TEST_F(ActionButton, HoldingAScrollButtonStartsTheRepeat)
{
    AddButtons(3);
    TspSkinButton* right = bar->RightScrollButton();
    right->OnMouseDown(right, mbLeft, TShiftState(), 1, 1);
    EXPECT_TRUE(bar->DelayTimer()->Enabled());
    Tick(bar->DelayTimer(), 19);
    EXPECT_TRUE(bar->DelayTimer()->Enabled());
    EXPECT_FALSE(bar->RepeatTimer()->Enabled());
    Tick(bar->DelayTimer(), 1);
    EXPECT_FALSE(bar->DelayTimer()->Enabled());
    ASSERT_TRUE(bar->RepeatTimer()->Enabled());
    Tick(bar->RepeatTimer(), 3);
    EXPECT_EQ(bar->ScrollValue(), 3);
    right->OnMouseUp(right, mbLeft, TShiftState(), 1, 1);
    EXPECT_FALSE(bar->RepeatTimer()->Enabled());

    // Released early: the click scrolls once.
    TspSkinButton* left = bar->LeftScrollButton();
    left->OnMouseDown(left, mbLeft, TShiftState(), 1, 1);
    Tick(bar->DelayTimer(), 5);
    left->OnMouseUp(left, mbLeft, TShiftState(), 1, 1);
    left->OnClick(left);
    EXPECT_FALSE(bar->RepeatTimer()->Enabled());
    EXPECT_EQ(bar->ScrollValue(), 2);
}
