// The tree view under real mouse and keys on a private X display: auto-sizing a column by a
// double click on its header border, delayed editing, AutoExpand clicks, Shift and Ctrl with the
// arrow keys, the hint of a cut cell and a drag that scrolls the view.

#include "widgets/controls/Jexexttreeview.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

bool Drive(const std::vector<std::string>& args, const std::function<bool()>& done)
{
    const pid_t pid = TestSupport::StartXdotool(args);
    if (pid <= 0) {
        return false;
    }
    const bool reached = TestSupport::PumpUntil(done, 30000);
    TestSupport::WaitChild(pid, 30);
    return reached;
}

// The view's edit delay: a press on the selected text this long after the press before it opens
// the editor at its release (in days, as the view measures it).
constexpr double kEditDelay = 0.7 / 86400;

struct Window
{
    std::unique_ptr<TForm> form;
    TJEXExtTreeView* view = nullptr;

    Window()
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(40, 40, 360, 260);
        view = new TJEXExtTreeView(form.get());
        view->SetParent(form.get());
        view->SetBounds(10, 10, 300, 200);
        view->AddSection(u"Size");
        view->SetSectionWidth(0, 120);
        view->SetSectionWidth(1, 60);
    }
    bool Show()
    {
        form->Show();
        return TestSupport::PumpUntil([this] { return TestSupport::Exposed(form->Widget()); }, 30000);
    }
    // Screen point of (x, y) in the item area (y = 0 is the top of the first row).
    std::vector<std::string> At(int x, int y) const
    {
        const TPoint p = view->ClientToScreen(TPoint(x, y + view->GetHeaderHeight()));
        return {"mousemove", std::to_string(p.x), std::to_string(p.y)};
    }
};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(ChildProcess, ExtTreeViewInput)
{
    if (!std::getenv("ORBELLE_EXTTREE_CHILD")) {
        GTEST_SKIP() << "runs only as the child of ExtTreeViewXvfb.MouseAndKeys";
    }
    Window w;
    TJEXExtTreeView* view = w.view;
    TJEXExtTreeViewNodes* items = view->Items();
    std::vector<TJEXExtTreeViewNode*> nodes;
    for (int i = 0; i < 30; ++i) {
        TJEXExtTreeViewNode* n = items->Add(nullptr, UnicodeString(("row " + std::to_string(i)).c_str()));
        n->SubItems().Add(i == 2 ? u"a very long size text" : u"1 KB");
        nodes.push_back(n);
    }
    ASSERT_TRUE(w.Show());

    // A double click on the border between the two columns sizes column 0 to its widest text.
    std::vector<std::string> track;
    view->OnSectionTrack = [&](TObject*, int column, int, TSectionTrackState state) {
        if (state != tsTrackMove) {
            track.push_back(std::to_string(column) + (state == tsTrackBegin ? " begin" : " end"));
        }
    };
    const TPoint border = view->ClientToScreen(TPoint(120, 8));
    const std::vector<std::string> toBorder = {"mousemove", std::to_string(border.x - 1),
                                               std::to_string(border.y)};
    ASSERT_TRUE(Drive(toBorder, [] { return true; }));
    // Without a pause between the clicks: the X server stamps them as it takes them, and a pause a
    // busy machine stretched past the double-click time would make two single clicks.
    ASSERT_TRUE(Drive(toBorder + std::vector<std::string>{"click", "--repeat", "2", "--delay", "0", "1"},
                      [&] { return view->GetSectionWidth(0) != 120 && track.size() >= 2; }));
    EXPECT_EQ(track, (std::vector<std::string>{"0 begin", "0 end"}));
    TBitmap probe(1, 1);
    probe.Canvas()->Font()->SetName(view->CurrentLook().FontName);
    probe.Canvas()->Font()->SetHeight(view->CurrentLook().FontHeight);
    EXPECT_EQ(view->GetSectionWidth(0),
              view->GetItemOffSet(nodes[0], 0) + 3 + probe.Canvas()->TextWidth(u"row 29"));
    view->SetSectionWidth(0, 120);

    // A slow second click on the selected text opens the editor at the release; a quick one not.
    // The view tells quick from slow by when it handles the presses: a busy machine may hand it a
    // quick pair late, so the quick case is judged by when the presses were handled here (between
    // their arrival and the view's OnMouseDown, the view's own reading lies).
    view->SetReadOnly(false);
    bool editorAtPress = true;
    int releases = 0;
    TestSupport::MouseArrivals arrivals;
    std::vector<double> handled;
    view->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        editorAtPress = view->Editor()->Visible();
        handled.push_back(static_cast<double>(Now()));
    };
    view->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++releases; };
    const auto onRow1 = w.At(40, 16 + 8);
    ASSERT_TRUE(Drive(onRow1 + std::vector<std::string>{"click", "1"}, [&] { return releases >= 1; }));
    ASSERT_TRUE(nodes[1]->Selected());
    releases = 0;
    ASSERT_FALSE(arrivals.presses.empty());
    const double selectingArrival = arrivals.presses.back();
    arrivals.presses.clear();
    handled.clear();
    ASSERT_TRUE(Drive(onRow1 + std::vector<std::string>{"click", "--repeat", "2", "--delay", "550", "1"},
                      [&] { return releases >= 2 || view->Editor()->Visible(); }));
    const bool handledQuickly = handled.size() == 2 && arrivals.presses.size() == 2 &&
                                handled[0] - selectingArrival < kEditDelay &&
                                handled[1] - arrivals.presses[0] < kEditDelay;
    if (handledQuickly) {
        EXPECT_FALSE(view->Editor()->Visible()) << "a quick second click opened the editor";
    } else if (view->Editor()->Visible()) {
        // Handled too late to be quick: the slow click below starts from a closed editor.
        ASSERT_TRUE(Drive({"key", "Escape"}, [&] { return !view->Editor()->Visible(); }));
    }
    releases = 0;
    ASSERT_TRUE(Drive({"sleep", "0.8", "click", "1"}, [&] { return releases >= 1; }));
    EXPECT_FALSE(editorAtPress);
    EXPECT_TRUE(view->Editor()->Visible());
    ASSERT_TRUE(Drive({"key", "Escape"}, [&] { return !view->Editor()->Visible(); }));
    EXPECT_EQ(nodes[1]->Text(), u"row 1");
    view->SetReadOnly(true);

    // AutoExpand: clicks on rows never select.
    view->SetAutoExpand(true);
    TJEXExtTreeViewNode* child = items->AddChild(nodes[3], u"child");
    releases = 0;
    ASSERT_TRUE(
        Drive(w.At(40, 3 * 16 + 8) + std::vector<std::string>{"click", "1"}, [&] { return releases >= 1; }));
    EXPECT_TRUE(nodes[3]->Expanded());
    EXPECT_FALSE(nodes[3]->Selected());
    EXPECT_TRUE(nodes[1]->Selected());
    releases = 0;
    ASSERT_TRUE(
        Drive(w.At(40, 4 * 16 + 8) + std::vector<std::string>{"click", "1"}, [&] { return releases >= 1; }));
    EXPECT_FALSE(child->Selected());
    view->SetAutoExpand(false);
    nodes[3]->Collapse(false);

    // Shift+Down selects the next row, Shift+Up deselects it again.
    view->SetMultiSelect(true);
    releases = 0;
    ASSERT_TRUE(
        Drive(w.At(40, 5 * 16 + 8) + std::vector<std::string>{"click", "1"}, [&] { return releases >= 1; }));
    ASSERT_TRUE(nodes[5]->Selected());
    ASSERT_EQ(view->GetSelectionCount(), 1);
    ASSERT_TRUE(Drive({"key", "shift+Down"}, [&] { return nodes[6]->Selected(); }));
    EXPECT_EQ(view->GetSelectionCount(), 2);
    ASSERT_TRUE(Drive({"key", "shift+Up"}, [&] { return !nodes[6]->Selected(); }));
    EXPECT_EQ(view->GetSelectionCount(), 1);
    EXPECT_TRUE(nodes[5]->Selected());

    // Ctrl+Down and Ctrl+Up scroll by a row and leave the selection alone.
    ASSERT_TRUE(view->VScrollBar()->Visible());
    ASSERT_TRUE(Drive({"key", "ctrl+Down"}, [&] { return view->VScrollBar()->Position() == 16; }));
    EXPECT_TRUE(nodes[5]->Selected());
    EXPECT_EQ(view->GetSelectionCount(), 1);
    ASSERT_TRUE(Drive({"key", "ctrl+Up"}, [&] { return view->VScrollBar()->Position() == 0; }));
    EXPECT_EQ(view->GetSelected(), nodes[5]);

    // The cut text of row 2's size column shows as a hint over the cell.
    Application->SetHintPause(100);
    Application->SetHintHidePause(5000);
    ASSERT_TRUE(Drive(w.At(150, 2 * 16 + 8), [&] { return view->HintWindow()->Visible(); }));
    EXPECT_EQ(view->HintText(), u"a very long size text");
    EXPECT_EQ(view->HintPos().x, 120 + 3 + 1 - 5);

    // Dragging a row out below the view scrolls it while the button is held.
    view->SetDragMode(dmAutomatic);
    int dragOvers = 0;
    view->OnDragOverNode = [&](TObject*, TObject*, int, int, TDragState, TJEXExtTreeViewNode*, bool& accept) {
        ++dragOvers;
        accept = true;
    };
    ASSERT_EQ(view->VScrollBar()->Position(), 0);
    const TPoint below = view->ClientToScreen(TPoint(60, view->Height() + 40));
    ASSERT_TRUE(Drive(w.At(40, 2 * 16 + 8) + std::vector<std::string>{"mousedown", "1"} +
                          w.At(40, 4 * 16 + 8) + w.At(40, 6 * 16 + 8),
                      [&] { return dragOvers > 0; }));
    ASSERT_TRUE(Drive({"mousemove", std::to_string(below.x), std::to_string(below.y)},
                      [&] { return view->VScrollBar()->Position() > 0; }));
    // The drop outside the view ends the drag: the scrolling timer stops, the drop target goes.
    ASSERT_TRUE(Drive({"mouseup", "1"}, [&] { return !view->Timer()->Enabled(); }));
    EXPECT_EQ(view->DropTargetIndex(), -1);
}

TEST(ExtTreeViewXvfb, MouseAndKeys)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.ExtTreeViewInput", {"ORBELLE_EXTTREE_CHILD=1"},
                                          "800x600x24", 120, 180),
              0);
}
