// The tab control under the real mouse on a private X display: a release over another tab than
// the pressed one selects nothing, a click selects, the close button closes the selected last tab
// and then the only one, OnChanging can refuse, and tab 0 of A B C D dragged to the insert
// position 3 gives B C A D; Ctrl+Tab and Ctrl+Shift+Tab walk the selection.

#include "widgets/controls/Jextabcontrol.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/VclPrinters.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The form's picture as a bitmap file in the artefact folder.
void Keep(TForm& form, const std::string& name)
{
    TBitmap shot;
    shot.SetSize(form.ClientWidth(), form.ClientHeight());
    HDC dc = GetDC(form.Handle());
    BitBlt(shot.Canvas()->Handle(), 0, 0, shot.Width(), shot.Height(), dc, 0, 0, SRCCOPY);
    ReleaseDC(form.Handle(), dc);
    form.Repaint();
    shot.SaveToFile(UnicodeString((TestSupport::ArtifactFolder() + "/" + name + ".bmp").c_str()));
}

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

std::vector<std::string> MoveTo(TControl& c, int x, int y)
{
    const TPoint p = c.ClientToScreen(TPoint(x, y));
    return {"mousemove", std::to_string(p.x), std::to_string(p.y)};
}

} // namespace

TEST(ChildProcess, TabControlMouse)
{
    if (!std::getenv("ORBELLE_TABCONTROL_CHILD")) {
        GTEST_SKIP() << "runs only as the child of TabControlXvfb.SelectsClosesAndDrags";
    }
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 320, 200);
    auto* tabs = new TJEXTabControl(form.get());
    tabs->SetParent(form.get());
    tabs->SetBounds(20, 20, 210, 100);
    for (const char16_t* caption : {u"A", u"B", u"C", u"D"}) {
        tabs->Tabs()->Add(caption);
    }
    int ups = 0;
    tabs->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 30000));
    auto centre = [&](int i) {
        const TRect r = tabs->GetTabRect(i);
        return std::pair<int, int>((r.left + r.right) / 2, 12);
    };
    auto release = [&](const std::vector<std::string>& args) {
        const int before = ups;
        return Drive(args, [&] { return ups > before; });
    };

    // Pressed on tab 1, released on tab 2: nothing is selected.
    auto [x1, y1] = centre(1);
    auto [x2, y2] = centre(2);
    ASSERT_TRUE(Drive(MoveTo(*tabs, x1, y1), [] { return true; }));
    ASSERT_TRUE(Drive({"mousedown", "1"}, [&] { return tabs->DownElement() == teTab; }));
    EXPECT_EQ(tabs->DownIndex(), 1);
    ASSERT_TRUE(Drive(MoveTo(*tabs, x2, y2), [] { return true; }));
    ASSERT_TRUE(release({"mouseup", "1"}));
    EXPECT_EQ(tabs->TabIndex(), 0);
    // A click on tab 3 selects it.
    auto [x3, y3] = centre(3);
    ASSERT_TRUE(Drive(MoveTo(*tabs, x3, y3), [] { return true; }));
    ASSERT_TRUE(Drive({"click", "1"}, [&] { return tabs->TabIndex() == 3; }));

    // OnChanging refusing keeps the selection.
    int refused = 0;
    tabs->OnChanging = [&](TObject*, int, bool& can) {
        ++refused;
        can = false;
    };
    ASSERT_TRUE(Drive(MoveTo(*tabs, x1, y1), [] { return true; }));
    ASSERT_TRUE(Drive({"click", "1"}, [&] { return refused == 1; }));
    EXPECT_EQ(tabs->TabIndex(), 3);
    tabs->OnChanging = nullptr;

    // Keys: Ctrl+Shift+Tab and Ctrl+Tab walk the selection (not past the last tab); Tab alone
    // stays with the control.
    int keyUps = 0;
    tabs->OnKeyUp = [&](TObject*, WORD& k, TShiftState) {
        if (k == VK_TAB) {
            ++keyUps;
        }
    };
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return tabs->Focused(); }, 30000));
    ASSERT_TRUE(Drive({"key", "ctrl+shift+Tab"}, [&] { return tabs->TabIndex() == 2; }));
    ASSERT_TRUE(Drive({"key", "ctrl+Tab"}, [&] { return tabs->TabIndex() == 3; }));
    keyUps = 0;
    ASSERT_TRUE(Drive({"key", "ctrl+Tab"}, [&] { return keyUps >= 1; }));
    EXPECT_EQ(tabs->TabIndex(), 3);
    keyUps = 0;
    ASSERT_TRUE(Drive({"key", "Tab"}, [&] { return keyUps >= 1; }));
    EXPECT_TRUE(tabs->Focused());

    // The close button of the selected last tab: the new last tab is selected.
    auto clickClose = [&] {
        const TRect close = tabs->GetCloseButtonRect(tabs->TabIndex());
        const int count = tabs->Tabs()->Count();
        if (!Drive(MoveTo(*tabs, (close.left + close.right) / 2, (close.top + close.bottom) / 2),
                   [] { return true; })) {
            return false;
        }
        return Drive({"click", "1"}, [&] { return tabs->Tabs()->Count() == count - 1; });
    };
    ASSERT_TRUE(clickClose());
    EXPECT_EQ(tabs->Tabs()->CommaText(), UnicodeString(u"A,B,C"));
    EXPECT_EQ(tabs->TabIndex(), 2);
    tabs->Tabs()->Delete(0);
    tabs->Tabs()->Delete(0);
    ASSERT_EQ(tabs->TabIndex(), 0);
    ASSERT_TRUE(clickClose());
    EXPECT_EQ(tabs->TabIndex(), -1);

    // Dragging tab 0 of A B C D to the insert position 3 (left of D's centre).
    for (const char16_t* caption : {u"A", u"B", u"C", u"D"}) {
        tabs->Tabs()->Add(caption);
    }
    tabs->SetAllowDragTabs(true);
    auto [a, ay] = centre(0);
    const TRect d = tabs->GetTabRect(3);
    ASSERT_TRUE(Drive(MoveTo(*tabs, a, ay), [] { return true; }));
    ASSERT_TRUE(Drive({"mousedown", "1"}, [&] { return tabs->DownElement() == teTab; }));
    ASSERT_TRUE(Drive(MoveTo(*tabs, a + 12, ay), [&] { return tabs->DragTabIndex() == 0; }));
    ASSERT_TRUE(Drive(MoveTo(*tabs, d.left + 4, ay), [&] { return tabs->InsertIndex() == 3; }));
    ASSERT_TRUE(Drive({"mouseup", "1"}, [&] { return tabs->DragTabIndex() == -1; }));
    EXPECT_EQ(tabs->Tabs()->CommaText(), UnicodeString(u"B,C,A,D"));
    Keep(*form, "tabcontrol-after-drag");

    // A drag resting at the forward end of a scrolling row scrolls it on, one tab per
    // DragTimerScrollInterval, and shows the insert mark only inside the row.
    for (int i = 0; i < 6; ++i) {
        tabs->Tabs()->Add(u"More");
    }
    tabs->SetDragTimerScrollInterval(200);
    ASSERT_TRUE(tabs->Scrolling());
    ASSERT_EQ(tabs->FirstVisibleTab(), 0);
    auto [b, by] = centre(1);
    ASSERT_TRUE(Drive(MoveTo(*tabs, b, by), [] { return true; }));
    ASSERT_TRUE(Drive({"mousedown", "1"}, [&] { return tabs->DownElement() == teTab; }));
    ASSERT_TRUE(Drive(MoveTo(*tabs, b + 12, by), [&] { return tabs->DragTabIndex() == 1; }));
    const TRect forward = tabs->GetForwardScrollButtonRect();
    ASSERT_TRUE(Drive(MoveTo(*tabs, forward.left + 10, by), [&] { return tabs->FirstVisibleTab() >= 2; }));
    ASSERT_TRUE(Drive(MoveTo(*tabs, 100, 60), [&] { return tabs->InsertIndex() == -1; }));
    ASSERT_TRUE(Drive({"key", "Escape"}, [&] { return tabs->DragTabIndex() == -1; }));
    ASSERT_TRUE(Drive({"mouseup", "1"}, [] { return true; }));
}

TEST(TabControlXvfb, SelectsClosesAndDrags)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.TabControlMouse", {"ORBELLE_TABCONTROL_CHILD=1"},
                                          "800x600x24", 120, 170),
              0);
}
