// The tree view's scroll bars, row geometry, embedded control and row colours, painted offscreen.

#include "widgets/controls/Jexexttreeview.h"

#include "foundation/StringHelpers.h"
#include "foundation/TJEXExtTreeViewSkinData.h"
#include "foundation/TSkinData.h"
#include "platform/skin/SkinCtrlData.h"
#include "platform/skin/TspSkinData.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

class ExtTreeViewGeometry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 300);
        view = new TJEXExtTreeView(form.get());
        view->SetParent(form.get());
        view->SetBounds(0, 0, 200, 200);
    }
    void AddRows(int n)
    {
        for (int i = 0; i < n; ++i) {
            view->Items()->Add(nullptr, UnicodeString(("n" + std::to_string(i)).c_str()));
        }
    }
    QColor RowColour(int row)
    {
        const QImage image = view->ControlImage();
        return image.pixelColor(150,
                                view->GetHeaderHeight() + row * view->ItemHeight() + view->ItemHeight() / 2);
    }

    std::unique_ptr<TForm> form;
    TJEXExtTreeView* view = nullptr;
};

} // namespace

TEST_F(ExtTreeViewGeometry, VerticalBarPageIsTheClientHeight)
{
    AddRows(5);
    EXPECT_FALSE(view->VScrollBar()->Visible());
    AddRows(15);
    ASSERT_TRUE(view->VScrollBar()->Visible());
    // The only section is as wide as the view, so the vertical bar brings the horizontal one.
    EXPECT_EQ(view->GetClientHeight(), 200 - 17 - view->HScrollBar()->Height());
    EXPECT_EQ(view->VScrollBar()->PageSize(), view->GetClientHeight());
    EXPECT_EQ(view->VScrollBar()->Max(), 20 * 16);
    EXPECT_EQ(view->VScrollBar()->SmallChange(), 16);
    view->VScrollBar()->SetPosition(40);
    EXPECT_EQ(view->GetFirstVisibleNode(), view->Items()->GetItem(2));
    EXPECT_EQ(view->GetItemAt(10, 5), view->Items()->GetItem(2));
    EXPECT_EQ(view->GetItemAt(view->Width(), 5), nullptr);
    view->SetVisibleNode(view->Items()->GetItem(19));
    EXPECT_EQ(view->GetFirstVisibleNode(), view->Items()->GetItem(19)) << view->VScrollBar()->Position();
}

TEST_F(ExtTreeViewGeometry, HorizontalBarOnlyWithShowHScroll)
{
    view->AddSection(u"size");
    view->SetSectionWidth(0, 150);
    view->SetSectionWidth(1, 150);
    ASSERT_TRUE(view->HScrollBar()->Visible());
    EXPECT_EQ(view->HScrollBar()->Max(), 300);
    EXPECT_EQ(view->HScrollBar()->PageSize(), 200);
    EXPECT_EQ(view->GetClientHeight(), 200 - 17 - view->HScrollBar()->Height());
    view->SetShowHScroll(false);
    EXPECT_FALSE(view->HScrollBar()->Visible());
    EXPECT_EQ(view->GetColumn(160), 1);
    EXPECT_EQ(view->GetColumn(301), -1);
}

TEST_F(ExtTreeViewGeometry, EmbeddedControlTakesItsHeightAndIsClippedWhenScrolledHalfOut)
{
    AddRows(30);
    auto* panel = new TPanel(form.get());
    panel->SetBounds(0, 0, 100, 100);
    view->SetControl(panel);
    EXPECT_EQ(panel->Parent(), view);
    form->Show();
    TJEXExtTreeViewNode* node = view->Items()->GetItem(3);
    node->SetSelected(true);
    EXPECT_EQ(view->GetRowHeight(node), 101);
    EXPECT_EQ(view->GetHeight(), 29 * 16 + 101);
    EXPECT_EQ(view->Items()->GetItem(4)->DisplayRect(0).top, 3 * 16 + 101);

    view->ControlImage();
    EXPECT_TRUE(panel->Visible());
    EXPECT_TRUE(view->ControlRegionCleared());
    EXPECT_EQ(panel->Top(), 17 + 3 * 16);

    view->VScrollBar()->SetPosition(3 * 16 + 50);
    view->ControlImage();
    ASSERT_TRUE(panel->Visible());
    EXPECT_FALSE(view->ControlRegionCleared());
    EXPECT_EQ(panel->Top(), 17 - 50);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(panel->Handle(), region), 0);
    RECT box{};
    GetRgnBox(region, &box);
    EXPECT_EQ(box.top, 50);
    EXPECT_EQ(box.bottom, 100);
    DeleteObject(region);

    view->VScrollBar()->SetPosition(0);
    view->ControlImage();
    EXPECT_TRUE(view->ControlRegionCleared());
    view->VScrollBar()->SetPosition(view->VScrollBar()->UserMax());
    view->ControlImage();
    EXPECT_FALSE(panel->Visible());
}

TEST_F(ExtTreeViewGeometry, ZebraColoursStayWithTheirRows)
{
    view->SetShowHScroll(false);
    AddRows(30);
    const QColor second(0xE9, 0xE9, 0xE9);
    const QColor first(255, 255, 255);
    EXPECT_EQ(RowColour(0), second);
    EXPECT_EQ(RowColour(1), first);
    view->VScrollBar()->SetPosition(16);
    EXPECT_EQ(RowColour(0), first);
    EXPECT_EQ(RowColour(1), second);
    view->VScrollBar()->SetPosition(view->VScrollBar()->UserMax());
    // The last row is the 30th (odd display index 29), the filling rows continue the pattern.
    const int top = view->Items()->GetItem(29)->DisplayRect(0).top;
    const QImage image = view->ControlImage();
    EXPECT_EQ(image.pixelColor(150, 17 + top + 8), first) << top << " " << view->VScrollBar()->Position();
}

TEST_F(ExtTreeViewGeometry, HitTestFindsButtonCheckBoxAndText)
{
    TJEXExtTreeViewNode* parent = view->Items()->AddChild(nullptr, u"parent");
    view->Items()->AddChild(parent, u"child");
    view->SetShowStateImages(true);
    const TRect e = view->GetExpandRect(parent);
    const TRect c = view->GetCheckRect(parent);
    EXPECT_EQ(e.left, 3);
    EXPECT_EQ(c.left, 3 + 9 + 3);
    EXPECT_EQ(view->GetHitTestInfo(e.left + 1, e.top + 1, parent), 0);
    EXPECT_EQ(view->GetHitTestInfo(c.left + 1, c.top + 1, parent), 1);
    const int tx = view->GetItemOffSet(parent, 0);
    // The text part ignores the vertical position.
    EXPECT_EQ(view->GetHitTestInfo(tx + 2, 15, parent), 3);
    EXPECT_EQ(view->GetHitTestInfo(190, 5, parent), 4);
    // A tree column narrower than the check-box column cuts the box.
    view->SetSectionWidth(0, c.left + 5);
    EXPECT_EQ(view->GetCheckRect(parent).Width(), 5);
}

TEST_F(ExtTreeViewGeometry, PaintsTreeLinesButtonsChecksAndColumns)
{
    view->AddSection(u"Size");
    view->SetSectionText(0, u"Name");
    view->SetSectionWidth(0, 120);
    view->SetSectionWidth(1, 60);
    view->SetSectionTextAlign(1, taRightJustify);
    view->SetShowStateImages(true);
    TJEXExtTreeViewNodes* items = view->Items();
    TJEXExtTreeViewNode* root = items->AddChild(nullptr, u"Videos");
    root->SubItems().Add(u"3");
    TJEXExtTreeViewNode* a = items->AddChild(root, u"holiday.mp4");
    a->SubItems().Add(u"120 MB");
    items->AddChild(root, u"a rather long file name.avi")->SubItems().Add(u"7 MB");
    items->AddChild(nullptr, u"Pictures")->SubItems().Add(u"0");
    root->Expand(false);
    a->SetChecked(1);
    a->SetSelected(true);
    const QImage image = view->ControlImage();
    // The header frames are grey, the selected row is highlighted.
    EXPECT_EQ(image.pixelColor(0, 5), QColor(0x80, 0x80, 0x80));
    const int active = ColorToRGB(clInactiveCaptionText);
    EXPECT_EQ(image.pixelColor(190, 17 + 16 + 8), QColor(active & 0xFF, (active >> 8) & 0xFF, active >> 16));
    TestSupport::ScratchFolder scratch;
    const std::string file = (scratch.Path() / "tree.png").string();
    image.save(QString::fromStdString(file));
    TestSupport::KeepArtifact(file, "exttreeview-plain.png");
}

TEST_F(ExtTreeViewGeometry, PaintsTheSkinsPictures)
{
    TSkinData skin(nullptr);
    ASSERT_TRUE(skin.GlobalSkinData);
    view->SetSkinData(skin.GlobalSkinData);
    view->AddSection(u"Size");
    view->SetSectionText(0, u"Name");
    view->SetSectionWidth(0, 130);
    view->SetSectionWidth(1, 60);
    view->SetShowStateImages(true);
    TJEXExtTreeViewNodes* items = view->Items();
    TJEXExtTreeViewNode* root = items->AddChild(nullptr, u"Videos");
    TJEXExtTreeViewNode* a = items->AddChild(root, u"holiday.mp4");
    items->AddChild(root, u"party.avi");
    TJEXExtTreeViewNode* closed = items->AddChild(nullptr, u"Pictures");
    items->AddChild(closed, u"beach.jpg");
    root->Expand(false);
    a->SetChecked(1);
    a->SetSelected(true);
    const QImage image = view->ControlImage();

    TspSkinData* data = skin.GlobalSkinData;
    auto* header = dynamic_cast<TspDataSkinButtonControl*>(data->GetControlByName(u"resizebutton"));
    auto* check = dynamic_cast<TspDataSkinCheckRadioControl*>(data->GetControlByName(u"checkbox"));
    ASSERT_TRUE(header && check);
    const QImage* picture = data->PictureImage(header->PictureIndex);
    ASSERT_TRUE(picture);
    // The header is the button's picture (its middle), not the grey frames of the plain look.
    const TRect hs = header->SkinRect;
    EXPECT_EQ(image.pixelColor(60, view->HeaderHeight() / 2),
              picture->pixelColor((hs.left + hs.right) / 2, (hs.top + hs.bottom) / 2));

    // The expand pictures have the skin's sizes, drawn over the row colour (their transparent
    // pixels show the row, never black).
    const auto* sd = dynamic_cast<const TJEXExtTreeViewSkinData*>(data->GetControlByName(u"JEXExtTreeView"));
    ASSERT_TRUE(sd);
    ASSERT_FALSE(sd->Expand.IsEmpty());
    EXPECT_EQ(view->GetExpandRect(root).Width(), sd->Expand.Width());
    EXPECT_EQ(view->GetExpandRect(closed).Height(), sd->NotExpand.Height());
    const int headerH = view->GetHeaderHeight();
    const TRect e = view->GetExpandRect(closed);
    const int closedTop = headerH + 3 * view->ItemHeight();
    const QColor rowColour = image.pixelColor(125, closedTop + 1);
    EXPECT_EQ(image.pixelColor(e.left, closedTop + e.top), rowColour);
    bool chevron = false;
    for (int x = e.left; x < e.right; ++x) {
        for (int y = e.top; y < e.bottom; ++y) {
            const QColor c = image.pixelColor(x, closedTop + y);
            chevron = chevron || (c.red() > rowColour.red() + 40 && c.blue() > rowColour.blue() + 40);
        }
    }
    EXPECT_TRUE(chevron);

    // The check box is the checked picture; the selected row is the skin's blue with light text.
    const TRect k = view->GetCheckRect(a);
    EXPECT_EQ(k.Width(), check->CheckImageRect.Width());
    const int aTop = headerH + view->ItemHeight();
    const TRect& ci = check->CheckImageRect;
    const QImage* checkPicture = data->PictureImage(check->PictureIndex);
    const QColor inPicture = checkPicture->pixelColor((ci.left + ci.right) / 2, (ci.top + ci.bottom) / 2);
    if (inPicture.alpha() == 255) {
        EXPECT_EQ(image.pixelColor(k.left + k.Width() / 2, aTop + k.top + k.Height() / 2), inPicture);
    }
    EXPECT_EQ(image.pixelColor(190, aTop + view->ItemHeight() / 2), QColor(47, 111, 235));

    TestSupport::ScratchFolder scratch;
    const std::string file = (scratch.Path() / "tree.png").string();
    image.scaled(image.width() * 2, image.height() * 2).save(QString::fromStdString(file));
    TestSupport::KeepArtifact(file, "exttreeview-skinned.png");
}

// The horizontal bar's page is the width seen before the vertical bar changes: a section widened
// so that the horizontal bar takes the last free rows brings the vertical bar in the same step.
TEST_F(ExtTreeViewGeometry, HorizontalPageIsTakenBeforeTheVerticalBarShows)
{
    AddRows(11);
    view->AddSection(u"size");
    view->SetSectionWidth(0, 120);
    view->SetSectionWidth(1, 60);
    ASSERT_FALSE(view->VScrollBar()->Visible());
    ASSERT_FALSE(view->HScrollBar()->Visible());
    view->SetSectionWidth(1, 200);
    ASSERT_TRUE(view->HScrollBar()->Visible());
    ASSERT_TRUE(view->VScrollBar()->Visible());
    EXPECT_EQ(view->HScrollBar()->PageSize(), 200);
    EXPECT_EQ(view->HScrollBar()->Max(), 320);
}

TEST_F(ExtTreeViewGeometry, TheEditorTakesTheSkinButNotItsHeight)
{
    TSkinData skin(nullptr);
    ASSERT_TRUE(skin.GlobalSkinData);
    ASSERT_TRUE(view->Editor()->UseSkinSize());
    view->SetSkinData(skin.GlobalSkinData);
    EXPECT_EQ(view->Editor()->SkinData(), skin.GlobalSkinData);
    EXPECT_FALSE(view->Editor()->UseSkinSize());
}

// Skinned check boxes: a partly checked node shows the unchecked box with a grey tick, neither
// the checked picture nor the disabled checked one.
TEST_F(ExtTreeViewGeometry, APartlyCheckedNodeHasAPictureOfItsOwn)
{
    TSkinData skin(nullptr);
    view->SetSkinData(skin.GlobalSkinData);
    view->SetShowStateImages(true);
    TJEXExtTreeViewNodes* items = view->Items();
    // Rows: "none" (unchecked), "all" (checked), "part" (one of its two children checked), its
    // children collapsed under it.
    TJEXExtTreeViewNode* nodes[3] = {items->Add(nullptr, u"none"), items->Add(nullptr, u"all"),
                                     items->Add(nullptr, u"part")};
    nodes[1]->SetChecked(static_cast<TJEXCheckState>(1));
    TJEXExtTreeViewNode* in = items->AddChild(nodes[2], u"in");
    items->AddChild(nodes[2], u"out");
    in->SetChecked(static_cast<TJEXCheckState>(1));
    ASSERT_EQ(2, nodes[2]->Checked());
    const QImage image = view->ControlImage();
    const auto box = [&](int row) {
        const TRect k = view->GetCheckRect(nodes[row]);
        const int top = view->GetHeaderHeight() + row * view->ItemHeight();
        return image.copy(k.left, top + k.top, k.Width(), k.Height());
    };
    EXPECT_NE(box(2), box(1));
    EXPECT_NE(box(2), box(0));
    bool grey = false;
    const QImage part = box(2);
    for (int x = 0; x < part.width(); ++x) {
        for (int y = 0; y < part.height(); ++y) {
            grey = grey || part.pixelColor(x, y) == QColor(0x80, 0x80, 0x80);
        }
    }
    EXPECT_TRUE(grey);
    view->SetEnabled(false);
    const QImage disabled = view->ControlImage();
    const TRect k = view->GetCheckRect(nodes[1]);
    const int top = view->GetHeaderHeight() + view->ItemHeight();
    EXPECT_NE(part, disabled.copy(k.left, top + k.top, k.Width(), k.Height()))
        << "the disabled checked picture";
}

// A header picture is whole in a wide section and cut at the section's edge minus the spacing in
// one narrower than the picture and its spacing.
TEST_F(ExtTreeViewGeometry, HeaderPicturesAreCutInNarrowSections)
{
    TImageList images(nullptr);
    images.SetSize(16, 16);
    TBitmap red;
    red.SetSize(16, 16);
    red.Canvas()->Brush()->SetColor(clRed);
    red.Canvas()->FillRect(TRect(0, 0, 16, 16));
    images.Add(&red, nullptr);
    view->SetHeaderImages(&images);
    view->AddSection(u"");
    view->AddSection(u"");
    view->SetSectionText(0, u"");
    view->SetSectionWidth(0, 60);
    view->SetSectionWidth(1, 12);
    view->SetSectionWidth(2, 60);
    for (int i = 0; i < 3; ++i) {
        view->SetSectionImageIndex(i, 0);
    }
    const QImage image = view->ControlImage();
    const int y = view->HeaderHeight() / 2;
    const auto redRun = [&](int from, int to) {
        int n = 0;
        for (int x = from; x < to; ++x) {
            n += image.pixelColor(x, y) == QColor(255, 0, 0) ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(redRun(0, 60), 16);
    // Left aligned: the picture starts 3 pixels in and may run to 12 - 3.
    EXPECT_EQ(redRun(60, 72), 6);
    EXPECT_EQ(redRun(72, 132), 16);
}

namespace {

// Two trees of the same nodes side by side: 12 top nodes "tN", each with the children "tN.c0" ..
// "tN.c3", and "tN.c1" with the children "tN.c1.g0" and "tN.c1.g1", all expanded (84 rows).
class ExtTreeViewFirstRow : public ::testing::Test
{
protected:
    static constexpr int kMiddle = 40 * 16 + 5; // row 40 shown from its sixth pixel line

    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 500, 300);
    }
    TJEXExtTreeView* MakeTree()
    {
        auto* view = new TJEXExtTreeView(form.get());
        view->SetParent(form.get());
        view->SetBounds(0, 0, 200, 200);
        view->SetShowHScroll(false);
        TJEXExtTreeViewNodes* items = view->Items();
        for (int t = 0; t < 12; ++t) {
            const std::string top = "t" + std::to_string(t);
            TJEXExtTreeViewNode* parent = items->Add(nullptr, UnicodeString(top.c_str()));
            for (int c = 0; c < 4; ++c) {
                const std::string child = top + ".c" + std::to_string(c);
                TJEXExtTreeViewNode* n = items->AddChild(parent, UnicodeString(child.c_str()));
                for (int g = 0; c == 1 && g < 2; ++g) {
                    items->AddChild(n, UnicodeString((child + ".g" + std::to_string(g)).c_str()));
                }
            }
        }
        view->FullExpand();
        return view;
    }
    static TJEXExtTreeViewNode* Node(TJEXExtTreeView* view, const char16_t* text)
    {
        for (int i = 0; i < view->Items()->GetItemsCount(); ++i) {
            if (view->Items()->GetItem(i)->Text() == text) {
                return view->Items()->GetItem(i);
            }
        }
        return nullptr;
    }
    static QImage PaintAt(TJEXExtTreeView* view, int position)
    {
        view->VScrollBar()->SetPosition(position);
        return view->ControlImage();
    }

    std::unique_ptr<TForm> form;
};

struct TreeChange
{
    const char* name;
    std::function<void(TJEXExtTreeView*)> apply;
};

} // namespace

// A paint keeps the first row it showed and starts the next paint's search from it. After a
// change above that row, the view that painted before must show what a view given the same
// change without having painted shows.
TEST_F(ExtTreeViewFirstRow, ChangesAboveTheShownRowsPaintTheRightRows)
{
    const auto node = [](TJEXExtTreeView* v, const char16_t* text) { return Node(v, text); };
    const TreeChange changes[] = {
        {"insert a top node", [&](TJEXExtTreeView* v) { v->Items()->Insert(node(v, u"t1"), u"new"); }},
        {"add a first child", [&](TJEXExtTreeView* v) { v->Items()->AddChildFirst(node(v, u"t2"), u"new"); }},
        {"delete a child", [&](TJEXExtTreeView* v) { node(v, u"t1.c2")->Delete(); }},
        {"delete the shown first row", [&](TJEXExtTreeView* v) { node(v, u"t5.c2")->Delete(); }},
        {"collapse a parent", [&](TJEXExtTreeView* v) { node(v, u"t2")->Collapse(false); }},
        {"collapse a grandparent's child", [&](TJEXExtTreeView* v) { node(v, u"t0.c1")->Collapse(false); }},
        {"sort descending", [&](TJEXExtTreeView* v) { v->Sort(false); }},
        {"move a node below", [&](TJEXExtTreeView* v) { node(v, u"t0")->MoveTo(node(v, u"t11"), naAdd); }},
        {"taller rows", [&](TJEXExtTreeView* v) { v->SetItemHeight(20); }},
        {"clear and refill",
         [&](TJEXExtTreeView* v) {
             v->Items()->Clear();
             for (int i = 0; i < 100; ++i) {
                 v->Items()->Add(nullptr, UnicodeString(("r" + std::to_string(i)).c_str()));
             }
         }},
    };
    for (const TreeChange& change : changes) {
        SCOPED_TRACE(change.name);
        TJEXExtTreeView* painted = MakeTree();
        TJEXExtTreeView* fresh = MakeTree();
        const QImage before = PaintAt(painted, kMiddle);
        ASSERT_EQ(painted->GetFirstVisibleNode()->Text(), u"t5.c2");
        change.apply(painted);
        change.apply(fresh);
        const QImage after = PaintAt(painted, kMiddle);
        EXPECT_TRUE(after == PaintAt(fresh, kMiddle));
        EXPECT_FALSE(after == before);
        EXPECT_EQ(painted->GetFirstVisibleNode()->Text(), fresh->GetFirstVisibleNode()->Text());
        delete painted;
        delete fresh;
    }
}

// Scrolling down, back up across parents and expanded subtrees, to the top and to the end shows
// at each place what a view painted there first shows, the zebra colours and selection included.
TEST_F(ExtTreeViewFirstRow, ScrollingBothWaysPaintsWhatAFirstPaintShows)
{
    TJEXExtTreeView* scrolled = MakeTree();
    scrolled->Items()->GetItem(1)->SetSelected(true);
    const int last = scrolled->VScrollBar()->UserMax();
    for (int position :
         {kMiddle, kMiddle + 16, kMiddle + 183, kMiddle - 1, 7 * 16, 16, 0, last, 15, last - 17, kMiddle}) {
        SCOPED_TRACE(position);
        const QImage image = PaintAt(scrolled, position);
        TJEXExtTreeView* fresh = MakeTree();
        fresh->Items()->GetItem(1)->SetSelected(true);
        EXPECT_TRUE(image == PaintAt(fresh, position));
        delete fresh;
    }
}

// The rows' tree lines are drawn after the last row in one call unless a part of a row could
// reach into another (rows lower than the expand button) or a handler draws over each row; both
// ways give the same picture, with the lines where they belong.
TEST_F(ExtTreeViewFirstRow, TreeLinesDrawnAfterTheRowsAreTheLinesDrawnRowByRow)
{
    for (int height : {16, 8}) {
        SCOPED_TRACE(height);
        TJEXExtTreeView* batched = MakeTree();
        TJEXExtTreeView* rowByRow = MakeTree();
        for (TJEXExtTreeView* v : {batched, rowByRow}) {
            v->SetItemHeight(height);
        }
        int handled = 0;
        rowByRow->OnCustomDrawItem = [&](TObject*, TCanvas*, TJEXExtTreeViewNode*, const TRect&) {
            ++handled;
        };
        for (int position : {0, 7 * height + 3}) {
            const QImage image = PaintAt(batched, position);
            EXPECT_TRUE(image == PaintAt(rowByRow, position)) << position;
        }
        EXPECT_GT(handled, 0);
        if (height == 16) {
            // From the top: "t0.c0" (row 1, a child with a next sibling) has its line through the
            // row at x 26 and its stub to the right at mid-row; "t0.c1.g0" (row 3) shows its
            // parent's line at 26 and its grandparent's at 7.
            const QImage image = PaintAt(batched, 0);
            const QColor line(0x80, 0x80, 0x80);
            const int top = batched->GetHeaderHeight();
            EXPECT_EQ(image.pixelColor(26, top + 16 + 1), line);
            EXPECT_EQ(image.pixelColor(29, top + 16 + 8), line);
            EXPECT_EQ(image.pixelColor(26, top + 3 * 16 + 1), line);
            EXPECT_EQ(image.pixelColor(7, top + 3 * 16 + 1), line);
            EXPECT_NE(image.pixelColor(16, top + 3 * 16 + 1), line);
        }
        delete batched;
        delete rowByRow;
    }
}

// A cell's text too long for its cell ends in dots as ClipString shortens it, also after the
// view has shown it whole in a wider cell; a text that fits stays whole.
TEST_F(ExtTreeViewGeometry, CellTextsAreShortenedAsClipStringShortensThem)
{
    const UnicodeString name = u"a rather long file name.avi";
    const UnicodeString kind = u"video file of a rather long kind";
    const auto fill = [](TJEXExtTreeView* v, const UnicodeString& text, const UnicodeString& sub) {
        v->SetShowHScroll(false);
        v->AddSection(u"Kind");
        v->Items()->Add(nullptr, text)->SubItems().Add(sub);
        v->Items()->Add(nullptr, u"short")->SubItems().Add(u"audio");
    };
    fill(view, name, kind);
    view->SetSectionWidth(0, 190);
    view->SetSectionWidth(1, 200);
    const QImage whole = view->ControlImage();
    view->SetSectionWidth(0, 90);
    view->SetSectionWidth(1, 70);
    const QImage narrow = view->ControlImage();

    // The same rows with the shortened texts given as they are.
    TBitmap probe(1, 1);
    probe.Canvas()->Font()->SetName(view->CurrentLook().FontName);
    probe.Canvas()->Font()->SetHeight(view->CurrentLook().FontHeight);
    const int nameRoom = 90 - view->GetItemOffSet(view->Items()->GetItem(0), 0) - 2;
    const UnicodeString shortName = REZOVUZI::ClipString(name, probe.Canvas(), nameRoom);
    const UnicodeString shortKind = REZOVUZI::ClipString(kind, probe.Canvas(), 70 - 4);
    ASSERT_NE(shortName, name);
    ASSERT_NE(shortKind, kind);
    auto* given = new TJEXExtTreeView(form.get());
    given->SetParent(form.get());
    given->SetBounds(0, 0, 200, 200);
    fill(given, shortName, shortKind);
    given->SetSectionWidth(0, 90);
    given->SetSectionWidth(1, 70);
    EXPECT_TRUE(narrow == given->ControlImage());
    EXPECT_FALSE(narrow == whole);
}

// The plain header is drawn once and reused while it shows the same: a change of a section, of
// the horizontal scroll or of the enabled state shows on the next paint as on a first one.
TEST_F(ExtTreeViewFirstRow, HeaderChangesShowOnTheNextPaint)
{
    const TreeChange changes[] = {
        {"section text", [](TJEXExtTreeView* v) { v->SetSectionText(1, u"Kind"); }},
        {"section width", [](TJEXExtTreeView* v) { v->SetSectionWidth(0, 70); }},
        {"alignment", [](TJEXExtTreeView* v) { v->SetSectionTextAlign(1, taRightJustify); }},
        {"another section", [](TJEXExtTreeView* v) { v->AddSection(u"Date"); }},
        {"disabled", [](TJEXExtTreeView* v) { v->SetEnabled(false); }},
        {"taller header", [](TJEXExtTreeView* v) { v->SetHeaderHeight(24); }},
        {"wider view", [](TJEXExtTreeView* v) { v->SetWidth(260); }},
        {"scrolled across",
         [](TJEXExtTreeView* v) {
             v->SetShowHScroll(true);
             v->SetSectionWidth(1, 300);
             v->HScrollBar()->SetPosition(40);
         }},
    };
    for (const TreeChange& change : changes) {
        SCOPED_TRACE(change.name);
        TJEXExtTreeView* painted = MakeTree();
        TJEXExtTreeView* fresh = MakeTree();
        for (TJEXExtTreeView* v : {painted, fresh}) {
            v->AddSection(u"Size");
            v->SetSectionText(0, u"Name");
            v->SetSectionWidth(0, 110);
            v->SetSectionWidth(1, 60);
        }
        const QImage before = PaintAt(painted, 0);
        change.apply(painted);
        change.apply(fresh);
        const QImage after = PaintAt(painted, 0);
        EXPECT_TRUE(after == PaintAt(fresh, 0));
        EXPECT_FALSE(after == before);
        delete painted;
        delete fresh;
    }
}
