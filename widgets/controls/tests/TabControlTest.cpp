// The tab control without a display: the row's geometry as a table (tabs sharing the row, a
// scrolling row, the row's buttons), the selection through closing, the tab list and OnChanging,
// the wheel, the element under a point (the close button is hit only where it is drawn), a drop
// that reorders the tabs, and the plain look against golden pictures. A picture that differs is
// kept as an artefact; ORBELLE_UPDATE_GOLDEN=1 writes the golden pictures anew.

#include "widgets/controls/Jextabcontrol.h"

#include "foundation/TSkinData.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinUser.h"
#include "widgets/itemview/Mubanimation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class TabControl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 200);
        tabs = new TJEXTabControl(form.get());
        tabs->SetParent(form.get());
        // A 200-pixel scroll area between the offsets of 5.
        tabs->SetBounds(0, 0, 210, 100);
    }
    void AddTabs(int n)
    {
        for (int i = 0; i < n; ++i) {
            tabs->Tabs()->Add(UnicodeString(std::u16string(1, static_cast<char16_t>(u'A' + i))));
        }
    }
    std::unique_ptr<TForm> form;
    TJEXTabControl* tabs = nullptr;
};

struct GeometryCase
{
    const char* name;
    int count;
    int minTabWidth;
    // Expected: scrolling, the visible count while scrolling, and the left and right of the first
    // shown tabs.
    bool scrolling;
    int visible;
    std::vector<std::pair<int, int>> rects;
};

} // namespace

TEST_F(TabControl, GeometryTable)
{
    const std::vector<GeometryCase> cases{
        // (202 / 4) - 2 = 48.5 wide, truncated to 48, 50.5 apart.
        {"four share the row", 4, 30, false, 4, {{5, 53}, {55, 103}, {106, 154}, {156, 204}}},
        // Two would be 99 wide: MaxTabWidth 100 does not cut them.
        {"two", 2, 30, false, 2, {{5, 104}, {106, 205}}},
        // One is cut to MaxTabWidth.
        {"one", 1, 30, false, 1, {{5, 105}}},
        // 10 x 30 + 9 x 2 > 200: the row scrolls; (156 + 2) div 32 = 4 tabs beside the buttons,
        // each 158 / 4 - 2 = 37.5 wide.
        {"ten scroll", 10, 30, true, 4, {{27, 64}, {66, 103}, {106, 143}, {145, 182}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tabs->Tabs()->Clear();
        tabs->SetMinTabWidth(c.minTabWidth);
        AddTabs(c.count);
        EXPECT_EQ(tabs->ScrollArea(), TRect(5, 0, 205, 20));
        EXPECT_EQ(tabs->Scrolling(), c.scrolling);
        if (c.scrolling) {
            EXPECT_EQ(tabs->GetMaxVisibleTabsCount(), c.visible);
        }
        for (size_t i = 0; i < c.rects.size(); ++i) {
            EXPECT_EQ(tabs->GetTabRect(static_cast<int>(i)),
                      TRect(c.rects[i].first, 0, c.rects[i].second, 20))
                << i;
        }
        if (c.scrolling) {
            EXPECT_EQ(tabs->GetBackwardScrollButtonRect(), TRect(5, 0, 25, 20));
            EXPECT_EQ(tabs->GetForwardScrollButtonRect(), TRect(185, 0, 205, 20));
            // Tabs past the visible ones are not under any point.
            EXPECT_EQ(tabs->IndexOfTabAt(150, 10), 3);
            EXPECT_EQ(tabs->IndexOfTabAt(190, 10), -1);
        } else {
            EXPECT_TRUE(tabs->GetForwardScrollButtonRect().IsEmpty());
        }
    }
    EXPECT_TRUE(tabs->GetTabRect(10).IsEmpty());
    EXPECT_TRUE(tabs->GetTabRect(-1).IsEmpty());
}

TEST_F(TabControl, ScrollingStopsAtTheEnds)
{
    AddTabs(10);
    tabs->ScrollBackward();
    EXPECT_EQ(tabs->FirstVisibleTab(), 0);
    for (int i = 0; i < 10; ++i) {
        tabs->ScrollForward();
    }
    EXPECT_EQ(tabs->FirstVisibleTab(), 6);
    tabs->MakeVisible(1);
    EXPECT_EQ(tabs->FirstVisibleTab(), 1);
    tabs->MakeVisible(9);
    EXPECT_EQ(tabs->FirstVisibleTab(), 6);
    // Removing tabs at the end pulls the row back so that the last tab ends it.
    tabs->Tabs()->Delete(9);
    EXPECT_EQ(tabs->FirstVisibleTab(), 5);
    tabs->CloseTab(8);
    EXPECT_EQ(tabs->FirstVisibleTab(), 4);
}

TEST_F(TabControl, WheelScrollsByWheelTabsCount)
{
    AddTabs(10);
    const POINT screen{10, 10};
    auto wheel = [&](int delta) {
        tabs->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<int16_t>(delta))),
                      MAKELPARAM(screen.x, screen.y));
    };
    wheel(-120);
    EXPECT_EQ(tabs->FirstVisibleTab(), 1);
    tabs->SetWheelTabsCount(3);
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(tabs->FirstVisibleTab(), 6);
    wheel(120);
    EXPECT_EQ(tabs->FirstVisibleTab(), 3);
    tabs->SetWheelTabsCount(-1);
    EXPECT_EQ(tabs->WheelTabsCount(), 3);
    tabs->SetWheelTabsCount(0);
    wheel(-120);
    wheel(120);
    EXPECT_EQ(tabs->FirstVisibleTab(), 3);
}

TEST_F(TabControl, RejectedSettings)
{
    tabs->SetTabHeight(150);
    EXPECT_EQ(tabs->TabHeight(), 20);
    tabs->SetTabHeight(0);
    EXPECT_EQ(tabs->TabHeight(), 20);
    tabs->SetTabHeight(30);
    EXPECT_EQ(tabs->TabsArea(), TRect(0, 0, 210, 30));
    EXPECT_EQ(tabs->ContentArea(), TRect(0, 30, 210, 100));
    // The full height leaves no content area.
    tabs->SetTabHeight(100);
    EXPECT_TRUE(tabs->ContentArea().IsEmpty());
    tabs->SetTabSpacing(-1);
    tabs->SetMinTabWidth(0);
    tabs->SetMaxTabWidth(-3);
    tabs->SetScrollButtonWidth(0);
    tabs->SetDragTimerScrollInterval(0);
    tabs->SetTabsFrontOffset(-1);
    EXPECT_EQ(tabs->TabSpacing(), 2);
    EXPECT_EQ(tabs->MinTabWidth(), 30);
    EXPECT_EQ(tabs->MaxTabWidth(), 100);
    EXPECT_EQ(tabs->ScrollButtonWidth(), 20);
    EXPECT_EQ(tabs->DragTimerScrollInterval(), 500);
    EXPECT_EQ(tabs->TabsFrontOffset(), 5);
    AddTabs(2);
    tabs->SetTabIndex(2);
    EXPECT_EQ(tabs->TabIndex(), 0);
}

TEST_F(TabControl, SelectionFollowsTheTabList)
{
    int changes = 0, closes = 0, lastClosed = -2;
    tabs->OnChange = [&](TObject*) { ++changes; };
    tabs->OnTabClose = [&](TObject*, int old) {
        ++closes;
        lastClosed = old;
    };
    AddTabs(3);
    // The first tab added is selected, without events.
    EXPECT_EQ(tabs->TabIndex(), 0);
    EXPECT_EQ(changes, 0);
    tabs->ChangeSelectedTab(2);
    EXPECT_EQ(tabs->TabIndex(), 2);
    EXPECT_EQ(changes, 1);
    // Closing the selected last tab selects the new last one.
    tabs->CloseTab(2);
    EXPECT_EQ(tabs->TabIndex(), 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(lastClosed, 2);
    // A refused close changes nothing.
    tabs->OnTabCloseQuery = [](TObject*, int, bool& canClose) { canClose = false; };
    tabs->CloseTab(0);
    EXPECT_EQ(tabs->Tabs()->Count(), 2);
    tabs->OnTabCloseQuery = nullptr;
    tabs->CloseTab(0);
    tabs->CloseTab(5);
    EXPECT_EQ(tabs->TabIndex(), 0);
    // Closing the only tab leaves no selection.
    tabs->CloseTab(0);
    EXPECT_EQ(tabs->TabIndex(), -1);
    EXPECT_EQ(closes, 3);
    // OnChanging answering false keeps the selection and fires no OnChange.
    AddTabs(3);
    changes = 0;
    tabs->OnChanging = [](TObject*, int, bool& can) { can = false; };
    tabs->ChangeSelectedTab(1);
    EXPECT_EQ(tabs->TabIndex(), 0);
    EXPECT_EQ(changes, 0);
}

TEST_F(TabControl, ElementsUnderThePoint)
{
    AddTabs(3);
    TTabControlButton* front = tabs->TabButtons()->Add();
    front->SetAnchorPosition(TTabControlButton::apFront);
    TTabControlButton* rear = tabs->TabButtons()->Add();
    rear->SetHeight(10);
    // 5 + 20 + 2 on the left, 5 + 20 + 2 on the right.
    EXPECT_EQ(tabs->ScrollArea(), TRect(27, 0, 183, 20));
    EXPECT_EQ(tabs->GetTabsButtonRect(0), TRect(5, 0, 25, 20));
    EXPECT_EQ(tabs->GetTabsButtonRect(1), TRect(185, 5, 205, 15));
    // An after-tabs button follows the tabs while they do not fill the row.
    TTabControlButton* after = tabs->TabButtons()->Insert(2);
    after->SetAnchorPosition(TTabControlButton::apAfterTabs);
    EXPECT_EQ(tabs->TabButtons()->Insert(9), nullptr);
    EXPECT_EQ(tabs->ScrollArea(), TRect(27, 0, 161, 20));
    EXPECT_EQ(tabs->GetTabsButtonRect(2), TRect(161 + 2, 0, 161 + 2 + 20, 20));
    int index = -1;
    EXPECT_EQ(tabs->GetTabsElementAt(10, 10, index), teTabButton);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(tabs->GetTabsElementAt(195, 10, index), teTabButton);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(tabs->GetTabsElementAt(195, 2, index), teNone);
    EXPECT_EQ(tabs->GetTabsElementAt(100, 50, index), teNone);
    EXPECT_EQ(index, -1);

    const TRect tab0 = tabs->GetTabRect(0);
    const TRect close = tabs->GetCloseButtonRect(0);
    EXPECT_EQ(close, TRect(tab0.right - 11, 2, tab0.right - 2, 11));
    EXPECT_EQ(tabs->GetTabsElementAt(close.left + 2, close.top + 2, index), teCloseButton);
    EXPECT_EQ(index, 0);
    // Only the selected tab has one.
    const TRect close1 = tabs->GetCloseButtonRect(1);
    EXPECT_EQ(tabs->GetTabsElementAt(close1.left + 2, close1.top + 2, index), teTab);
    EXPECT_EQ(index, 1);
    // The other two policies draw no close button, so there is none to hit.
    for (auto policy : {scbpSelectedAndActivated, scbpAll}) {
        tabs->SetShowCloseButtonPolicy(policy);
        EXPECT_EQ(tabs->GetTabsElementAt(close.left + 2, close.top + 2, index), teTab) << policy;
    }
}

TEST_F(TabControl, DropReordersTheTabs)
{
    struct DropCase
    {
        int dragged, selected, insert;
        const char16_t* order;
        int selectedAfter;
    };
    // Tab 0 of A B C D dropped at the insert position 3 gives B C A D; a selected tab in between
    // moves with its caption, the dragged selected tab keeps its number.
    const std::vector<DropCase> cases{
        {0, 3, 3, u"B,C,A,D", 3}, {0, 1, 3, u"B,C,A,D", 0}, {3, 1, 0, u"D,A,B,C", 2},
        {0, 0, 3, u"B,C,A,D", 0}, {1, 0, 1, u"A,B,C,D", 0}, {2, 0, 4, u"A,B,D,C", 0},
    };
    tabs->SetAllowDragTabs(true);
    for (const auto& c : cases) {
        tabs->Tabs()->Clear();
        AddTabs(4);
        tabs->SetTabIndex(c.selected);
        // Press on the dragged tab and move it more than 5 pixels: the drag starts.
        const TRect from = tabs->GetTabRect(c.dragged);
        tabs->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.left + 10, 10));
        tabs->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.left + 10, 14));
        EXPECT_EQ(tabs->DragTabIndex(), -1) << "4 pixels start nothing";
        tabs->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.left + 16, 10));
        ASSERT_EQ(tabs->DragTabIndex(), c.dragged);
        EXPECT_TRUE(tabs->Dragging());
        EXPECT_EQ(tabs->DragAnimation()->GetState(), asPlaying);
        // The insert position's point: left of a tab's centre, or right of the last one's.
        const TRect target = c.insert < 4 ? tabs->GetTabRect(c.insert) : tabs->GetTabRect(3);
        const int x = c.insert < 4 ? target.left + 2 : target.right - 2;
        ASSERT_EQ(tabs->IndexOfInsertTabAt(x, 10), c.insert);
        tabs->DragDrop(tabs, x, 10);
        tabs->EndDrag(false);
        EXPECT_EQ(tabs->Tabs()->CommaText(), UnicodeString(c.order)) << c.dragged << "->" << c.insert;
        EXPECT_EQ(tabs->TabIndex(), c.selectedAfter) << c.dragged << "->" << c.insert;
        EXPECT_EQ(tabs->DragTabIndex(), -1);
        EXPECT_EQ(tabs->DragAnimation()->GetState(), asStopped);
        tabs->Perform(WM_LBUTTONUP, 0, MAKELPARAM(x, 10));
    }
}

TEST_F(TabControl, TabControlsShareOneAnimationManager)
{
    MubAnimationManager* manager = TJEXTabControl::SharedAnimationManager();
    ASSERT_NE(manager, nullptr);
    {
        TJEXTabControl second(form.get());
        EXPECT_EQ(TJEXTabControl::SharedAnimationManager(), manager);
    }
    EXPECT_EQ(TJEXTabControl::SharedAnimationManager(), manager);
    delete tabs;
    tabs = nullptr;
    EXPECT_EQ(TJEXTabControl::SharedAnimationManager(), nullptr);
}

// ---- Looks ------------------------------------------------------------------------------------

namespace {

std::string GoldenPath(const std::string& name)
{
    return std::string(ORBELLE_SOURCE_DIR) + "/widgets/controls/tests/golden/" + name + ".png";
}

void ExpectGolden(TJEXTabControl& control, const std::string& name)
{
    const auto image = control.ControlImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(image.isNull());
    const std::string golden = GoldenPath(name);
    if (std::getenv("ORBELLE_UPDATE_GOLDEN")) {
        ASSERT_TRUE(image.save(QString::fromStdString(golden), "PNG")) << golden;
    }
    const QImage expected = QImage(QString::fromStdString(golden)).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << "no golden picture " << golden;
    if (image != expected) {
        const std::string out = TestSupport::ArtifactFolder() + "/" + name + "-actual.png";
        image.save(QString::fromStdString(out), "PNG");
        ADD_FAILURE() << name << " differs from " << golden << "; the picture drawn is " << out;
    }
}

// A picture of one colour for an image list.
std::unique_ptr<TBitmap> Square(int size, TColor color)
{
    auto b = std::make_unique<TBitmap>();
    b->SetSize(size, size);
    b->Canvas()->Brush()->SetColor(color);
    b->Canvas()->FillRect(TRect(0, 0, size, size));
    return b;
}

} // namespace

TEST_F(TabControl, PlainLook)
{
    tabs->Tabs()->Add(u"Video");
    tabs->Tabs()->Add(u"A caption far too wide for its tab");
    tabs->Tabs()->Add(u"Audio");
    tabs->ChangeSelectedTab(1);
    const auto image = tabs->ControlImage();
    const TRect selected = tabs->GetTabRect(1), other = tabs->GetTabRect(0);
    // The selected tab is white and open towards the content area; the others are grey, framed.
    EXPECT_EQ(image.pixelColor(selected.left + 4, 16), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(selected.left + 4, 19), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(selected.left, 10), QColor(124, 124, 124));
    EXPECT_EQ(image.pixelColor(other.left + 4, 16), QColor(213, 213, 213));
    // The line under the row runs over the other tabs' bottom edges.
    EXPECT_EQ(image.pixelColor(other.left + 4, 19), QColor(125, 125, 125));
    EXPECT_EQ(image.pixelColor(2, 10), QColor(166, 166, 166));
    EXPECT_EQ(image.pixelColor(2, 19), QColor(125, 125, 125));
    EXPECT_EQ(image.pixelColor(100, 60), QColor(95, 95, 95));
    // The close button's black cross on the selected tab.
    const TRect close = tabs->GetCloseButtonRect(1);
    EXPECT_EQ(image.pixelColor(close.left + 4, close.top + 4), QColor(0, 0, 0));
    // The wide caption ends in "..." before the close button (golden picture).
    ExpectGolden(*tabs, "tabcontrol-plain");
}

TEST_F(TabControl, DrawTabHandlerReplacesImageAndCaption)
{
    TImageList images(form.get());
    images.SetSize(8, 8);
    auto red = Square(8, clRed);
    images.Add(red.get(), nullptr);
    tabs->SetImages(&images);
    AddTabs(2);
    std::vector<std::pair<int, TRect>> drawn;
    tabs->OnDrawTab = [&](TObject*, TCanvas* canvas, int index, const TRect& rect) {
        drawn.emplace_back(index, rect);
        canvas->Brush()->SetColor(clBlue);
        canvas->FillRect(TRect(rect.left, rect.top, rect.left + 6, rect.bottom));
    };
    const auto image = tabs->ControlImage();
    ASSERT_EQ(drawn.size(), 2u);
    // The selected tab is drawn last; its content ends before the close button.
    EXPECT_EQ(drawn[1].first, 0);
    EXPECT_EQ(drawn[1].second.right, tabs->GetCloseButtonRect(0).left - 2);
    EXPECT_EQ(drawn[0].second, TRect(tabs->GetTabRect(1).left + 2, 2, tabs->GetTabRect(1).right - 2, 18));
    // No image is drawn, the background and the close button are.
    const TRect tab0 = tabs->GetTabRect(0);
    EXPECT_EQ(image.pixelColor(tab0.left + 8, 10), QColor(255, 255, 255));
    EXPECT_EQ(image.pixelColor(tab0.left + 3, 10), QColor(0, 0, 255));
    ExpectGolden(*tabs, "tabcontrol-drawtab");

    // Without the handler the image shows, and OnGetImageIndex may take it away.
    tabs->OnDrawTab = nullptr;
    std::vector<int> asked;
    tabs->OnGetImageIndex = [&](TObject*, int index, int& imageIndex) {
        asked.push_back(imageIndex);
        if (index == 1) {
            imageIndex = 5;
        }
    };
    const auto plain = tabs->ControlImage();
    EXPECT_EQ(asked, (std::vector<int>{-1, 0}));
    EXPECT_EQ(plain.pixelColor(tab0.left + 4, 10), QColor(255, 0, 0));
    EXPECT_NE(plain.pixelColor(tabs->GetTabRect(1).left + 4, 10), QColor(255, 0, 0));
}

TEST_F(TabControl, OneScrollImageShowsOnTheForwardButtonOnly)
{
    TImageList arrows(form.get());
    arrows.SetSize(8, 8);
    auto green = Square(8, clLime);
    arrows.Add(green.get(), nullptr);
    tabs->SetScrollImages(&arrows);
    AddTabs(10);
    const auto image = tabs->ControlImage();
    const TRect forward = tabs->GetForwardScrollButtonRect(), backward = tabs->GetBackwardScrollButtonRect();
    EXPECT_EQ(image.pixelColor(forward.left + 10, forward.top + 10), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(backward.left + 10, backward.top + 10), QColor(213, 213, 213));
    ExpectGolden(*tabs, "tabcontrol-scroll");
}

TEST_F(TabControl, BindsTheSkinEntry)
{
    TSkinData skin(nullptr);
    ASSERT_NE(skin.GlobalSkinData, nullptr);
    AddTabs(3);
    tabs->SetSkinDataName(u"JEXTabControl");
    tabs->SetSkinData(skin.GlobalSkinData);
    TJEXTabControlSkinData* entry = tabs->TabSkin();
    ASSERT_NE(entry, nullptr) << "no tab control entry in the suite's skin";
    // The close button takes the entry's size and offsets.
    const TRect tab = tabs->GetTabRect(0);
    const int w = entry->CloseButtonRect.Width(), h = entry->CloseButtonRect.Height();
    EXPECT_EQ(tabs->GetCloseButtonRect(0), TRect(tab.right - entry->ButtonOffsetX - w, entry->ButtonOffsetY,
                                                 tab.right - entry->ButtonOffsetX, entry->ButtonOffsetY + h));
    EXPECT_FALSE(tabs->ControlImage().isNull());
    // Unbound, the plain look comes back.
    tabs->SetSkinData(nullptr);
    EXPECT_EQ(tabs->TabSkin(), nullptr);
    EXPECT_EQ(tabs->ControlImage().pixelColor(100, 60), QColor(95, 95, 95));
}

TEST_F(TabControl, PublishedByName)
{
    SetPropValue(tabs, u"Tabs", u"One\nTwo\nThree");
    SetPropValue(tabs, u"ShowCloseButtonPolicy", u"scbpAll");
    SetPropValue(tabs, u"TabHeight", u"24");
    EXPECT_EQ(tabs->Tabs()->Count(), 3);
    EXPECT_EQ(tabs->ShowCloseButtonPolicy(), scbpAll);
    EXPECT_EQ(tabs->TabHeight(), 24);
    SetPropValue(tabs->TabButtons(), u"ButtonsSpacing", u"6");
    EXPECT_EQ(tabs->TabButtons()->ButtonsSpacing(), 6);
    EXPECT_EQ(GetPropValue(tabs, u"TabIndex"), UnicodeString(u"0"));
}
