// The buttons panel under the real mouse on a private X display: a button dragged onto a button
// of a second panel swaps their actions and images, a drop back onto the dragged button itself
// changes nothing.

#include "widgets/controls/Jexbuttonspanel.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"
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

TEST(ChildProcess, ButtonsPanelDrag)
{
    if (!std::getenv("ORBELLE_BUTTONSPANEL_CHILD")) {
        GTEST_SKIP() << "runs only as the child of ButtonsPanelXvfb.DragSwapsAcrossPanels";
    }
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(40, 40, 420, 360);
    std::vector<TJEXButtonsPanel*> panels;
    for (int top : {10, 180}) {
        auto* p = new TJEXButtonsPanel(form.get());
        p->SetParent(form.get());
        p->SetBounds(10, top, 190, 150);
        p->SetDragButtons(true);
        for (int i = 0; i < 2; ++i) {
            auto* item = static_cast<TJEXButtonItem*>(p->Items()->Add());
            item->SetImageIndex(top + i);
            auto* action = new TAction(form.get());
            action->SetCaption(UnicodeString(std::to_string(top + i)));
            item->SetAction(action);
        }
        panels.push_back(p);
    }
    form->Show();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return TestSupport::Exposed(form->Widget()); }, 30000));
    TJEXDragButton* source = panels[0]->Button(0);
    TJEXDragButton* target = panels[1]->Button(1);
    TBasicAction* sourceAction = source->Action();
    TBasicAction* targetAction = target->Action();

    // Onto itself: pressed, dragged off and back, released; nothing changes, and the button
    // takes the mouse again for the drag that follows.
    ASSERT_TRUE(Drive(MoveTo(*source, 20, 20), [] { return true; }));
    ASSERT_TRUE(Drive({"mousedown", "1"}, [] { return true; }));
    ASSERT_TRUE(Drive(MoveTo(*source, 30, 20), [&] { return source->Dragging(); }));
    ASSERT_TRUE(Drive(MoveTo(*source, 22, 22), [] { return true; }));
    ASSERT_TRUE(Drive({"mouseup", "1"}, [&] { return !source->Dragging(); }));
    EXPECT_EQ(source->Action(), sourceAction);

    // Onto the second panel's second button: the two swap actions and images.
    ASSERT_TRUE(Drive(MoveTo(*source, 20, 20), [] { return true; }));
    ASSERT_TRUE(Drive({"mousedown", "1"}, [] { return true; }));
    ASSERT_TRUE(Drive(MoveTo(*source, 30, 20), [&] { return source->Dragging(); }));
    ASSERT_TRUE(Drive(MoveTo(*target, 20, 20), [] { return true; }));
    ASSERT_TRUE(Drive({"mouseup", "1"}, [&] { return source->Action() == targetAction; }));
    EXPECT_EQ(target->Action(), sourceAction);
    EXPECT_EQ(source->ImageIndex(), 181);
    EXPECT_EQ(target->ImageIndex(), 10);
    Keep(*form, "buttonspanel-swapped");
}

TEST(ButtonsPanelXvfb, DragSwapsAcrossPanels)
{
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("Xvfb");
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.ButtonsPanelDrag", {"ORBELLE_BUTTONSPANEL_CHILD=1"},
                                          "800x600x24", 120, 170),
              0);
}
