// The buttons panel: the grid (nothing while narrower than one button, rejected sizes), clicks
// counted only on release over the pressed button, the drag threshold, swapping two buttons'
// actions and images across panels (and a drop on the same button refused), and group style.

#include "widgets/controls/Jexbuttonspanel.h"

#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class ButtonsPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 500, 400);
        panel = MakePanel(0);
    }
    TJEXButtonsPanel* MakePanel(int top)
    {
        auto* p = new TJEXButtonsPanel(form.get());
        p->SetParent(form.get());
        // Three buttons of 56 fit: (190 + 2 - 8) div 58 = 3.
        p->SetBounds(0, top, 190, 150);
        return p;
    }
    TAction* MakeAction(int* runs)
    {
        auto* action = new TAction(form.get());
        action->OnExecute = [runs](TObject*) { ++*runs; };
        return action;
    }
    void AddItems(TJEXButtonsPanel* p, int n, int firstImage = 0)
    {
        for (int i = 0; i < n; ++i) {
            auto* item = static_cast<TJEXButtonItem*>(p->Items()->Add());
            item->SetImageIndex(firstImage + i);
        }
    }
    std::unique_ptr<TForm> form;
    TJEXButtonsPanel* panel = nullptr;
};

} // namespace

TEST_F(ButtonsPanel, GridWrapsAtThePanelWidth)
{
    AddItems(panel, 4);
    ASSERT_EQ(panel->ButtonCount(), 4);
    EXPECT_EQ(panel->CalcButtonsCountInRow(), 3);
    EXPECT_EQ(panel->CalcButtonsCountInCol(), 2);
    const std::vector<TRect> places{TRect(4, 4, 60, 58), TRect(62, 4, 118, 58), TRect(120, 4, 176, 58),
                                    TRect(4, 60, 60, 114)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(panel->Button(i)->BoundsRect(), places[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(panel->Button(i)->ImageIndex(), i);
        EXPECT_EQ(panel->Button(i)->SkinDataName(), UnicodeString(u"ribbon_toolbutton"));
        EXPECT_EQ(panel->Button(i)->Layout(), blGlyphTop);
    }
    EXPECT_EQ(panel->IndexAt(70, 10), 1);
    EXPECT_EQ(panel->IndexAt(59, 10), 0);
    EXPECT_EQ(panel->IndexAt(61, 10), -1);
    EXPECT_EQ(panel->IndexAt(0, 10), -1);

    // Narrower than one button and its margins: nothing moves; wider again, the grid comes back.
    panel->SetBounds(0, 0, 300, 150);
    EXPECT_EQ(panel->Button(3)->BoundsRect(), TRect(178, 4, 234, 58));
    panel->SetBounds(0, 0, 60, 150);
    EXPECT_EQ(panel->CalcButtonsCountInRow(), 0);
    EXPECT_EQ(panel->Button(3)->BoundsRect(), TRect(178, 4, 234, 58));
    panel->SetBounds(0, 0, 64, 150);
    EXPECT_EQ(panel->Button(3)->BoundsRect(), TRect(4, 172, 60, 226));

    // Rejected sizes and margins.
    panel->SetButtonWidth(5);
    panel->SetMargin(-1);
    panel->SetButtonMargin(-2);
    EXPECT_EQ(panel->ButtonWidth(), 56);
    EXPECT_EQ(panel->Margin(), 4);
    EXPECT_EQ(panel->ButtonMargin(), 2);
    panel->SetButtonWidth(6);
    EXPECT_EQ(panel->Button(0)->Width(), 6);

    // An item deleted takes its button; the rest close up in the collection's order.
    panel->SetBounds(0, 0, 190, 150);
    panel->SetButtonWidth(56);
    TJEXDragButton* last = panel->ButtonOf(panel->Items()->Items(3));
    panel->Items()->Delete(0);
    EXPECT_EQ(panel->ButtonCount(), 3);
    EXPECT_EQ(last->BoundsRect(), TRect(120, 4, 176, 58));
}

TEST_F(ButtonsPanel, ClickOnlyOnReleaseOverThePressedButton)
{
    AddItems(panel, 3);
    std::vector<int> clicks;
    panel->OnButtonClick = [&](TObject* sender, int index) {
        EXPECT_EQ(sender, panel);
        clicks.push_back(index);
    };
    TJEXDragButton* first = panel->Button(0);
    auto press = [&](int x, int y) { first->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); };
    auto release = [&](int x, int y) {
        first->Perform(WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    };
    // Released over the second button (the first holds the mouse): no click.
    press(10, 10);
    release(70, 10);
    // Released outside the panel: no click.
    press(10, 10);
    release(-10, 10);
    EXPECT_TRUE(clicks.empty());
    press(10, 10);
    release(20, 20);
    EXPECT_EQ(clicks, std::vector<int>{0});
}

TEST_F(ButtonsPanel, DragStartsPastFivePixels)
{
    AddItems(panel, 2);
    TJEXDragButton* first = panel->Button(0);
    auto move = [&](int x, int y) { first->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); };
    first->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
    // Without DragButtons nothing starts.
    move(40, 40);
    EXPECT_FALSE(first->Dragging());
    panel->SetDragButtons(true);
    move(25, 15);
    move(15, 25);
    EXPECT_FALSE(first->Dragging());
    move(26, 20);
    EXPECT_TRUE(first->Dragging());
    first->EndDrag(false);
    EXPECT_FALSE(first->Dragging());
    first->Perform(WM_LBUTTONUP, 0, MAKELPARAM(26, 20));
}

TEST_F(ButtonsPanel, DropSwapsActionsAndImagesAcrossPanels)
{
    TJEXButtonsPanel* second = MakePanel(200);
    int runsA = 0, runsB = 0;
    TAction* a = MakeAction(&runsA);
    TAction* b = MakeAction(&runsB);
    AddItems(panel, 2, 0);
    AddItems(second, 2, 10);
    panel->Items()->Item(0)->SetAction(a);
    panel->Items()->Item(0)->SetSkinDataName(u"own_button");
    second->Items()->Item(1)->SetAction(b);
    TJEXDragButton* source = panel->Button(0);
    TJEXDragButton* target = second->Button(1);
    EXPECT_EQ(source->SkinDataName(), UnicodeString(u"own_button"));

    TJEXDragObject object(source);
    bool accept = true;
    // Onto itself: refused; onto a panel that does not take drops: refused.
    panel->ButtonDragOver(source, &object, 5, 5, dsDragMove, accept);
    EXPECT_FALSE(accept);
    second->ButtonDragOver(target, &object, 5, 5, dsDragMove, accept);
    EXPECT_FALSE(accept);
    // Anything but the panel's drag object is refused.
    second->SetDragButtons(true);
    second->ButtonDragOver(target, source, 5, 5, dsDragMove, accept);
    EXPECT_FALSE(accept);
    second->ButtonDragOver(target, &object, 5, 5, dsDragMove, accept);
    EXPECT_TRUE(accept);

    second->ButtonDragDrop(target, &object, 5, 5);
    EXPECT_EQ(panel->Items()->Item(0)->Action(), b);
    EXPECT_EQ(panel->Items()->Item(0)->ImageIndex(), 11);
    EXPECT_EQ(second->Items()->Item(1)->Action(), a);
    EXPECT_EQ(second->Items()->Item(1)->ImageIndex(), 0);
    EXPECT_EQ(source->Action(), b);
    EXPECT_EQ(source->ImageIndex(), 11);
    EXPECT_EQ(target->Action(), a);
    // The skin-data names stay with their items.
    EXPECT_EQ(source->SkinDataName(), UnicodeString(u"own_button"));
    // Outside group style nothing is executed.
    EXPECT_EQ(runsA + runsB, 0);
    // A drop on the dragged button itself changes nothing.
    panel->ButtonDragDrop(source, &object, 5, 5);
    EXPECT_EQ(panel->Items()->Item(0)->Action(), b);
}

TEST_F(ButtonsPanel, GroupStyleSelectsTheFirstAction)
{
    int runs0 = 0, runs1 = 0;
    AddItems(panel, 2);
    TAction* first = MakeAction(&runs0);
    TAction* secondAction = MakeAction(&runs1);
    panel->Items()->Item(0)->SetAction(first);
    panel->Items()->Item(1)->SetAction(secondAction);
    std::vector<int> clicks;
    panel->OnButtonClick = [&](TObject*, int index) { clicks.push_back(index); };
    EXPECT_EQ(panel->ItemIndex(), -1);
    panel->SetGroupStyle(true);
    EXPECT_EQ(runs0, 1);
    EXPECT_EQ(clicks, std::vector<int>{0});
    EXPECT_TRUE(first->Checked());
    EXPECT_EQ(panel->ItemIndex(), 0);
    EXPECT_EQ(panel->Button(1)->GroupIndex(), 7);
    panel->SetItemIndex(1);
    EXPECT_EQ(runs1, 1);
    EXPECT_EQ(panel->ItemIndex(), 1);
    EXPECT_FALSE(panel->Button(0)->Down());
    // An index outside the buttons unchecks and raises everything.
    panel->SetItemIndex(5);
    EXPECT_EQ(panel->ItemIndex(), -1);
    EXPECT_FALSE(secondAction->Checked());
    // Off again: group index 0, no item index.
    panel->SetGroupStyle(false);
    EXPECT_EQ(panel->Button(0)->GroupIndex(), 0);
    EXPECT_EQ(panel->ItemIndex(), -1);
}

TEST_F(ButtonsPanel, PublishedByName)
{
    AddItems(panel, 1);
    SetPropValue(panel, u"ButtonWidth", u"5");
    SetPropValue(panel, u"ButtonHeight", u"40");
    SetPropValue(panel, u"GroupStyle", u"True");
    SetPropValue(panel->Items()->Items(0), u"SkinDataName", u"own_button");
    EXPECT_EQ(panel->ButtonWidth(), 56);
    EXPECT_EQ(panel->Button(0)->Height(), 40);
    EXPECT_TRUE(panel->GroupStyle());
    EXPECT_EQ(panel->Button(0)->SkinDataName(), UnicodeString(u"own_button"));
}
