// The bar of bread-crumb buttons: overlaps, scroll buttons, scrolling and auto-repeat, with the
// timers' ticks run by the test.

#include "widgets/controls/Jexactionbutton.h"

#include "platform/skin/SkinCtrlData.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/PngImage.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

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

// The row buttons take their size from the skin (a row face that does not stretch: its width and
// height), the scroll buttons keep theirs: 15 pixels by the bar's height, though their face is a
// fixed picture too.
TEST(ActionButtonSkinSize, RowButtonsTakeTheSkinsSizeAndScrollButtonsDoNot)
{
    TBitmap face(64, 32);
    face.Canvas()->Brush()->SetColor(clTeal);
    face.Canvas()->FillRect(TRect(0, 0, 64, 32));
    TPngImage png;
    png.Assign(&face);
    TMemoryStream bytes;
    png.SaveToStream(&bytes);
    const std::string picture(static_cast<const char*>(bytes.Memory()), static_cast<size_t>(bytes.Size()));
    const std::string ini = "[PICTURES]\ncount=1\n0=p.png\n[SKINCONTROLS]\ncount=4\n0=button:button\n"
                            "1=ActionLine_first:button\n2=ActionLine_mid:button\n3=ActionLine_last:button\n"
                            "[button]\npictureindex=0\nskinrect=0,0,20,30\n"
                            "[ActionLine_first]\npictureindex=0\nskinrect=0,0,40,22\n"
                            "[ActionLine_mid]\npictureindex=0\nskinrect=0,0,50,22\n"
                            "[ActionLine_last]\npictureindex=0\nskinrect=0,0,60,22\n";
    TspSkinData skin(nullptr);
    ASSERT_TRUE(skin.LoadFromFiles(ini, {{"p.png", picture}}));
    TForm form(nullptr);
    auto* bar = new TJEXActionButton(&form);
    bar->SetParent(&form);
    bar->SetBounds(0, 0, 100, 26);
    bar->SetSkinData(&skin);
    for (int i = 0; i < 3; ++i) {
        bar->AddButton()->SetWidth(120);
    }
    bar->UpdateItems();
    const int widths[] = {40, 50, 60};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(bar->GetButton(i)->UseSkinSize());
        EXPECT_EQ(bar->GetButton(i)->Width(), widths[i]);
        EXPECT_EQ(bar->GetButton(i)->Height(), 22);
    }
    // The row is wider than the bar: the scroll buttons show, at their own size.
    for (TspSkinButton* scroll : {bar->LeftScrollButton(), bar->RightScrollButton()}) {
        EXPECT_FALSE(scroll->UseSkinSize());
        EXPECT_TRUE(scroll->Visible());
        EXPECT_EQ(scroll->Width(), 15);
        EXPECT_EQ(scroll->Height(), 26);
    }
    // Off, a button keeps what it is given.
    TspSkinButton* first = bar->GetButton(0);
    first->SetUseSkinSize(false);
    first->SetBounds(0, 0, 70, 26);
    EXPECT_EQ(first->Width(), 70);
    EXPECT_EQ(first->Height(), 26);
}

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
