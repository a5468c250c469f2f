// The grid and the detail list in real containers on a private X display, driven by xdotool: a
// column divider dragged, a column header clicked to sort, a group collapsed with its expand
// button. Screenshots of both windows are kept as test artefacts.

#include "LayoutFixtures.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/PngImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ItemViewTest;

namespace {

// Cells with their caption, as a user reads them.
class CaptionItemView : public CellItemView
{
public:
    // The base class paints the cell first and the caption goes on top; the clear brush keeps the
    // text from filling over what was just painted. An item of another type gets an empty caption.
    void DrawItem(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState) override
    {
        CellItemView::DrawItem(AItem, ADescriptor, AState);
        auto* item = dynamic_cast<MubStandardListItem*>(AItem);
        TCanvas* canvas = ADescriptor->FBitmap->Canvas();
        const TRect r = ADescriptor->GetDrawRect();
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->SetColor(clBlack);
        canvas->TextRect(r, r.left + 4, r.top + 3, item ? item->GetCaption() : UnicodeString());
    }
};

// Runs one xdotool command and pumps this process's events until done() holds. The pump has to run
// meanwhile, since the input arrives as events of this same process. The answer is false when
// xdotool did not start or the condition was not met within the limit.
bool Drive(const std::vector<std::string>& args, const std::function<bool()>& done)
{
    const pid_t pid = TestSupport::StartXdotool(args);
    if (pid <= 0) {
        return false;
    }
    const bool reached = TestSupport::PumpUntil(done, 30000);
    // The child is waited for even when the condition was not met, so that no process is left
    // behind by a failed step.
    TestSupport::WaitChild(pid, 30);
    return reached;
}

// xdotool needs screen coordinates, so the point is converted from the container's client area at
// the time of the call.
std::vector<std::string> MoveTo(MubContainer* container, int x, int y)
{
    const TPoint p = container->ClientToScreen(TPoint(x, y));
    return {"mousemove", std::to_string(p.x), std::to_string(p.y)};
}

// Joins two xdotool commands into one command line, for example mousemove x y click 1, so that the
// click follows the move within one process.
std::vector<std::string> Then(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Repaints first so that the saved cache shows the current state. A failed assertion here only
// leaves this helper; the calling test goes on.
void Shot(MubContainer* container, const std::string& file)
{
    container->Repaint();
    ASSERT_NE(container->GetCache(), nullptr);
    TPngImage png;
    png.Assign(container->GetCache());
    png.SaveToFile(UnicodeString(file));
}

} // namespace

// Runs in a process of its own, started by the parent test below, which passes the path prefix for
// the screenshots in the environment. In an ordinary run the variable is absent and the test skips
// itself.
TEST(ChildProcess, LayoutsUnderRealInput)
{
    const char* out = std::getenv("ORBELLE_LAYOUT_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of LayoutXvfbTest";
    }
    const std::string base(out);
    MubContainer::SetSharedAnimationClock(nullptr);
    TForm form(nullptr);
    form.SetBounds(40, 40, 660, 300);

    // The grouped grid: three groups of cells under standard headers. The groups outlive the
    // collection, which tells them of every item it frees.
    std::vector<std::unique_ptr<MubStandardGroup>> groups;
    // With items destroying allowed the collection owns the items created below, while the groups
    // only refer to them.
    MubStandardListCollection gridItems(nullptr);
    gridItems.SetAllowItemsDestroying(true);
    auto* gridGroups = static_cast<MubStandardGroups*>(gridItems.GetGroups());
    for (int g = 0; g < 3; ++g) {
        groups.push_back(std::make_unique<MubStandardGroup>(gridGroups));
        groups.back()->SetCaption(UnicodeString(u"Group ") + IntToStr(g + 1));
        gridGroups->Add(groups.back().get());
        for (int i = 0; i < 5; ++i) {
            // Captions run on across the groups: the second group, g = 1, holds item5 to item9.
            auto* item = new MubStandardListItem(Caption(g * 5 + i));
            gridItems.Add(item);
            groups.back()->Add(item);
        }
    }
    auto* grid = new MubContainer(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 300, 260);
    MubWrappedLineView gridView(nullptr);
    // Five cells of 64 need more than the container's 300 pixels, so each group wraps onto a
    // second line and takes up height that collapsing can give back.
    gridView.SetItemWidth(64);
    gridView.SetItemHeight(40);
    gridView.SetItemSpacing(6);
    gridView.SetLineSpacing(6);
    gridView.SetShowInGroups(true);
    gridView.SetAllowSoftScroll(false);
    MubStandardGroupHeaderView headers(nullptr);
    gridView.SetGroupHeaderView(&headers);
    CaptionItemView gridCells;
    grid->SetView(&gridView);
    grid->SetItemView(&gridCells);
    grid->SetCollection(&gridItems);

    // The detail list with a header of two columns.
    MubStandardListCollection listItems(nullptr);
    listItems.SetAllowItemsDestroying(true);
    for (int i = 0; i < 30; ++i) {
        listItems.Add(new MubStandardListItem(Caption(i)));
    }
    auto* list = new MubContainer(&form);
    list->SetParent(&form);
    list->SetBounds(320, 0, 300, 260);
    MubStackView listView(nullptr);
    listView.SetItemHeight(20);
    listView.SetLineSpacing(2);
    listView.SetAllowSoftScroll(false);
    MubColumns* columns = listView.GetColumns();
    // The columns object owns the two columns created with new below.
    columns->SetAllowColumnsDestroying(true);
    auto* name = new MubColumn(u"Name");
    // The first divider therefore lies at x = 120, which is where the drag below starts.
    name->SetWidth(120);
    columns->Add(name);
    auto* count = new MubColumn(u"Count");
    count->SetWidth(100);
    count->SetAlignment(taRightJustify);
    count->SetMargin(4);
    columns->Add(count);
    listView.SetUseColumns(true);
    listView.SetShowColumnHeader(true);
    std::vector<int> clicked;
    // Sorting is decided by this handler: a click on the sorted column turns the direction, and a
    // click on another column makes that one the sorted column.
    columns->OnClick = [&](TObject*, int index) {
        clicked.push_back(index);
        if (columns->GetSortedColumn() == index) {
            columns->SetForwardSort(!columns->GetForwardSort());
        } else {
            columns->SetSortedColumn(index);
        }
    };
    std::vector<TSectionTrackState> tracked;
    columns->OnColumnTrack = [&](TObject*, int, int, TSectionTrackState state) { tracked.push_back(state); };
    CaptionItemView listCells;
    list->SetView(&listView);
    list->SetItemView(&listCells);
    list->SetCollection(&listItems);

    form.Show();
    // A cache exists once a container has painted, so this waits for both windows to be really on
    // screen before any input is sent.
    ASSERT_TRUE(
        TestSupport::PumpUntil([&] { return grid->GetCache() != nullptr && list->GetCache() != nullptr; }));
    Shot(grid, base + "-grid.png");

    // A divider dragged: the cursor turns into the splitter over it, the column follows.
    ASSERT_TRUE(Drive(MoveTo(list, 121, 10), [&] { return columns->GetDeviderColumn() == 0; }));
    EXPECT_EQ(list->Cursor(), crHSplit);
    // Press, move and release are separate steps, each waiting for the columns to react, so the
    // move cannot overtake the start of tracking.
    ASSERT_TRUE(Drive({"mousedown", "1"}, [&] { return columns->GetIsColumnTracking(); }));
    // The divider was grabbed at 121 and is dragged to 181, so the width grows by those 60 pixels
    // from 120 to 180.
    ASSERT_TRUE(Drive(MoveTo(list, 181, 10), [&] { return name->GetWidth() == 180; })) << name->GetWidth();
    ASSERT_TRUE(Drive({"mouseup", "1"}, [&] { return !columns->GetIsColumnTracking(); }));
    ASSERT_FALSE(tracked.empty());
    EXPECT_EQ(tracked.front(), tsTrackBegin);
    EXPECT_EQ(tracked.back(), tsTrackEnd);
    // Rows are as wide as their columns together: 180 + 100.
    EXPECT_EQ(listView.GetItemRect(0).Width(), 280);
    Shot(list, base + "-divider.png");

    // A header clicked to sort, then again to turn the direction.
    ASSERT_TRUE(Drive(Then(MoveTo(list, 230, 10), {"click", "1"}), [&] { return clicked.size() == 1; }));
    // After the drag the second column spans x 180 to 280, so the click at 230 reports index 1.
    EXPECT_EQ(clicked, std::vector<int>{1});
    EXPECT_EQ(columns->GetSortedColumn(), 1);
    // Far enough from the first click not to make a double click of the two.
    ASSERT_TRUE(Drive(Then(MoveTo(list, 265, 12), {"click", "1"}), [&] { return clicked.size() == 2; }));
    // The second click hits the same column, so the handler turns the direction instead of
    // choosing a column.
    EXPECT_FALSE(columns->GetForwardSort());
    Shot(list, base + "-sorted.png");

    // A group collapsed with its expand button: the groups below move up.
    const int right = gridView.GetVisibleItemsRect().right;
    // Taken before the click, as the measure for how far the second group moves up.
    const int secondTop = gridView.GetGroupOffset(1);
    ASSERT_TRUE(
        Drive(Then(MoveTo(grid, right - 15, 10), {"click", "1"}), [&] { return !groups[0]->Expanded(); }));
    EXPECT_LT(gridView.GetGroupOffset(1), secondTop);
    Shot(grid, base + "-collapsed.png");
    // The header view is declared after the grid view and so is destroyed first; detaching it
    // keeps the grid view from holding a pointer to a dead object.
    gridView.SetGroupHeaderView(nullptr);
}

// Starts this test program again on a private display with only the child test selected, then
// collects its screenshots. The process id in the path keeps parallel runs from writing the same
// files.
TEST(LayoutXvfbTest, GridAndListAnswerRealInput)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ORBELLE_REQUIRE_TOOL("xdotool");
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/layouts-" + std::to_string(getpid());
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.LayoutsUnderRealInput",
                                          {"ORBELLE_LAYOUT_CHILD=" + base}, "1024x768x24", 90),
              0);
    // The names match the suffixes the child gives to its screenshots. A child that skipped itself
    // could still end with success, so a missing picture counts as a failure here.
    for (const char* name : {"grid", "divider", "sorted", "collapsed"}) {
        const std::string png = base + "-" + name + ".png";
        if (access(png.c_str(), R_OK) == 0) {
            TestSupport::KeepArtifact(png, std::string("layouts-") + name + ".png");
        } else {
            ADD_FAILURE() << "no screenshot " << png;
        }
    }
}
