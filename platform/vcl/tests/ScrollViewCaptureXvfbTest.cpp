// A click on a tree view or a list view (controls drawn on a scroll area's viewport) on a real X
// display, driven by xdotool: the mouse capture the press took goes with the release, so the very
// next click reaches the check box beside the view.

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"

#include <QAbstractScrollArea>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

// One click of xdotool at a screen point, waited for: its process and the release it made.
bool ClickAt(QWidget* window, const QPoint& at)
{
    if (!TestSupport::PressReaches(window, at.x(), at.y())) {
        return false;
    }
    const pid_t xdotool = TestSupport::StartXdotool(
        {"mousemove", "--sync", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
    if (xdotool <= 0) {
        return false;
    }
    int status = 0;
    bool done = TestSupport::PumpUntil([&] { return ::waitpid(xdotool, &status, WNOHANG) == xdotool; });
    return done && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// The child on the display: a form with the view named by the environment and a check box.
TEST(ScrollViewCaptureChild, NextClickAfterAViewClickReachesTheCheckBox)
{
    const char* kind = std::getenv("ORBELLE_VCL_CAPTURE_CHILD");
    if (!kind) {
        GTEST_SKIP() << "runs only as the child of ScrollViewCaptureXvfbTest";
    }
    auto* form = new TForm(nullptr);
    form->SetCaption(u"Capture");
    form->SetBounds(40, 40, 420, 220);
    TWinControl* view = nullptr;
    std::function<bool()> chosen;
    if (std::string(kind) == "tree") {
        auto* tree = new TTreeView(form);
        tree->SetParent(form);
        tree->SetBounds(8, 8, 150, 200);
        tree->SetReadOnly(true);
        tree->Items()->Add(nullptr, u"General");
        TTreeNode* second = tree->Items()->Add(nullptr, u"Processing");
        chosen = [tree, second] { return tree->Selected() == second; };
        view = tree;
    } else {
        auto* list = new TListView(form);
        list->SetParent(form);
        list->SetBounds(8, 8, 150, 200);
        list->SetViewStyle(vsReport);
        list->SetRowSelect(true);
        list->SetReadOnly(true);
        list->Columns()->Add()->SetCaption(u"Section");
        list->Columns()->Items(0)->SetWidth(140);
        list->Items()->Add()->SetCaption(u"General");
        TListItem* second = list->Items()->Add();
        second->SetCaption(u"Processing");
        chosen = [list, second] { return list->Selected() == second; };
        view = list;
    }
    auto* check = new TCheckBox(form);
    check->SetParent(form);
    check->SetBounds(180, 20, 200, 20);
    check->SetCaption(u"Ignore differences");
    form->Show();
    QWidget* window = form->Widget();
    ASSERT_TRUE(TestSupport::PaintedOnDisplay(window));

    // The second row of the view, a little right of its text's start.
    auto* area = dynamic_cast<QAbstractScrollArea*>(view->Widget());
    ASSERT_NE(area, nullptr);
    const TRect row = std::string(kind) == "tree"
                          ? static_cast<TTreeView*>(view)->Items()->Item(1)->DisplayRect(true)
                          : static_cast<TListView*>(view)->Items()->Item(1)->DisplayRect(drBounds);
    const QPoint onRow = area->viewport()->mapToGlobal(QPoint(row.left + 4, (row.top + row.bottom) / 2));
    ASSERT_TRUE(ClickAt(window, onRow));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return chosen() && TestSupport::MouseButtonsUp(); }));
    EXPECT_EQ(GetCaptureControl(), nullptr) << "the release let go of the mouse";

    const QPoint onBox = check->Widget()->mapToGlobal(QPoint(8, 10));
    ASSERT_TRUE(ClickAt(window, onBox));
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return check->Checked(); }, 10000))
        << "the first click after the view's was lost";
    delete form;
}

class ScrollViewCaptureXvfbTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ScrollViewCaptureXvfbTest, ClickAfterAViewClickIsNotLost)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ScrollViewCaptureChild.NextClickAfterAViewClickReachesTheCheckBox",
                                          {std::string("ORBELLE_VCL_CAPTURE_CHILD=") + GetParam()}),
              0);
}

INSTANTIATE_TEST_SUITE_P(, ScrollViewCaptureXvfbTest, ::testing::Values("tree", "list"));
