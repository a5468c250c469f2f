// The simple menu's page editor as a user meets it: the viewer's edit presentation on a private X
// display with the three overlays, driven by xdotool. A click selects the object drawn last,
// empty space deselects, a dragged track moves the button in the document and its handle resizes
// it, one undo puts each back, a double click reaches the viewer's receivers, and hiding the selected object
// drops the selection when the batch ends. Screenshots of the page are kept as test artefacts.

#include "MenuViewerTestSupport.h"

#include "discmenu/editor/Simplemenueditor.h"

#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace MenuViewerTest;

// Where a picture pixel of the image view is on the screen.
TPoint ScreenOf(TImageView5* view, int pictureWidth, int pictureHeight, double x, double y)
{
    const double zoom = view->GetViewZoom();
    const double ox = std::floor((view->Width() - pictureWidth * zoom) / 2);
    const double oy = std::floor((view->Height() - pictureHeight * zoom) / 2);
    return view->ClientToScreen(TPoint(int(std::lround(ox + x * zoom)), int(std::lround(oy + y * zoom))));
}

std::vector<std::string> At(const TPoint& p)
{
    return {"mousemove", std::to_string(p.x), std::to_string(p.y)};
}

// Runs xdotool and pumps the event loop until done holds.
bool Drive(const std::vector<std::string>& args, const std::function<bool()>& done, int ms = 10000)
{
    const pid_t pid = TestSupport::StartXdotool(args);
    if (pid <= 0) {
        return false;
    }
    const bool reached = TestSupport::PumpUntil(done, ms);
    TestSupport::WaitChild(pid, 10);
    return reached;
}

// A press at from, the pointer carried to to in steps, a release there.
std::vector<std::string> DragArgs(const TPoint& from, const TPoint& to)
{
    std::vector<std::string> args = At(from);
    args.insert(args.end(), {"mousedown", "1"});
    for (int step = 1; step <= 4; ++step) {
        const TPoint p(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
        args.insert(args.end(), {"sleep", "0.05", "mousemove", std::to_string(p.x), std::to_string(p.y)});
    }
    args.insert(args.end(), {"sleep", "0.05", "mouseup", "1"});
    return args;
}

bool Near(double a, double b, double tolerance)
{
    return std::abs(a - b) <= tolerance;
}

} // namespace

TEST(ChildProcess, MenuPageEditorUnderRealInput)
{
    const char* out = std::getenv("ORBELLE_PAGE_EDITOR_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of MenuPageEditorXvfbTest";
    }
    const std::string base(out);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        TimeLineEditing::Init init;
        auto* factory = new SimpleMenu::Factory;
        Held<MenuBase::MenuProject> project(LoadEditorProject(factory));
        ASSERT_TRUE(project.get());

        TForm* form = new TForm(nullptr);
        form->SetCaption(u"Menu page editor");
        form->SetBounds(0, 0, 760, 620);
        auto* viewer = new TestViewer(form);
        viewer->SetParent(form);
        viewer->SetBounds(0, 0, 720, 576);
        viewer->SetMenuProject(project.get());
        viewer->Refresh();
        SimpleMenu::PageEditor editor;
        viewer->SetPageEditor(&editor);
        viewer->SetOverlays(7);
        viewer->SetMode(1);
        form->Show();
        TImageView5* view = viewer->ImageView;
        ASSERT_TRUE(
            TestSupport::PumpUntil([&] { return view->ControlWindow() != nullptr && view->Width() > 600; }));
        Application->ProcessMessages();
        MenuBase::PageObjectList* objects = viewer->GetMenu()->GetPages()->GetAt(0)->GetObjects();
        MenuBase::PageObject* play = objects->FindByName(u"SimpleMenu.PlayButton");
        MenuBase::PageObject* chapters = objects->FindByName(u"SimpleMenu.ChaptersButton");
        auto screen = [&](double x, double y) { return ScreenOf(view, 720, 576, x, y); };
        const double zoom = view->GetViewZoom();
        ASSERT_GT(zoom, 0.5);

        // Over both buttons: the one drawn last.
        std::vector<std::string> click = At(screen(280, 200));
        click.insert(click.end(), {"click", "1"});
        ASSERT_TRUE(Drive(click, [&] { return editor.GetSelected() == chapters; })) << "the topmost button";

        // Empty space (the work area is not editable) deselects.
        click = At(screen(80, 70));
        click.insert(click.end(), {"click", "1"});
        ASSERT_TRUE(Drive(click, [&] { return editor.GetSelected() == nullptr; })) << "empty space";

        click = At(screen(150, 140));
        click.insert(click.end(), {"click", "1"});
        ASSERT_TRUE(Drive(click, [&] { return editor.GetSelected() == play; }));
        ASSERT_FALSE(view->GetSerialize().IsEmpty()) << "the selection is tracked";
        Application->ProcessMessages();
        {
            std::unique_ptr<TBitmap> shot = DrawImageView(view);
            TPngImage png;
            png.Assign(shot.get());
            png.SaveToFile(UnicodeString(Platform::Utf8ToUtf16(base + "-selected.png").c_str()));
        }
        EXPECT_EQ(
            TestSupport::RunTool({"import", "-window", "root", "-crop", "760x620+0+0", base + "-screen.png"})
                .exitCode,
            0);

        // A drag of the track's body moves the button by the pointer's way in picture pixels.
        DrawingBase::Rect* rect = play->GetRect();
        EditorBase::History* history = project->GetHistory();
        const int steps = history->GetUndoCount();
        const double dx = 40 / zoom, dy = 30 / zoom;
        const TPoint from = screen(160, 150);
        ASSERT_TRUE(Drive(DragArgs(from, TPoint(from.x + 40, from.y + 30)), [&] {
            return rect->GetLeft() != 120;
        })) << "the track drag reached the document";
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return Near(rect->GetTop(), 120 + dy, 1.5); }));
        EXPECT_TRUE(Near(rect->GetLeft(), 120 + dx, 1.5)) << rect->GetLeft();
        EXPECT_TRUE(Near(rect->GetRight(), 320 + dx, 1.5)) << rect->GetRight();
        EXPECT_TRUE(Near(rect->GetBottom(), 220 + dy, 1.5)) << rect->GetBottom();
        EXPECT_EQ(play, editor.GetSelected()) << "the release ending the drag is no click";
        EXPECT_EQ(steps + 1, history->GetUndoCount());
        {
            std::unique_ptr<TBitmap> shot = DrawImageView(view);
            TPngImage png;
            png.Assign(shot.get());
            png.SaveToFile(UnicodeString(Platform::Utf8ToUtf16(base + "-moved.png").c_str()));
        }
        // One undo puts it back.
        ASSERT_TRUE(history->Undo());
        EXPECT_DOUBLE_EQ(120, rect->GetLeft());
        EXPECT_DOUBLE_EQ(120, rect->GetTop());
        EXPECT_DOUBLE_EQ(320, rect->GetRight());
        EXPECT_DOUBLE_EQ(220, rect->GetBottom());

        // Selected afresh, its bottom-right handle resizes it.
        click = At(screen(80, 70));
        click.insert(click.end(), {"click", "1"});
        ASSERT_TRUE(Drive(click, [&] { return editor.GetSelected() == nullptr; }));
        click = At(screen(150, 140));
        click.insert(click.end(), {"click", "1"});
        ASSERT_TRUE(Drive(click, [&] { return editor.GetSelected() == play; }));
        const TPoint corner = screen(320, 220);
        ASSERT_TRUE(Drive(DragArgs(corner, TPoint(corner.x + 50, corner.y + 40)),
                          [&] { return rect->GetRight() > 330; }));
        ASSERT_TRUE(TestSupport::PumpUntil([&] { return Near(rect->GetBottom(), 220 + 40 / zoom, 1.5); }));
        EXPECT_DOUBLE_EQ(120, rect->GetLeft()) << "the opposite corner stays";
        EXPECT_DOUBLE_EQ(120, rect->GetTop());
        EXPECT_TRUE(Near(rect->GetRight(), 320 + 50 / zoom, 1.5)) << rect->GetRight();
        ASSERT_TRUE(history->Undo());
        EXPECT_DOUBLE_EQ(320, rect->GetRight());
        EXPECT_DOUBLE_EQ(220, rect->GetBottom());

        // A double click is reported in picture pixels (menu pixels here) to the viewer's receivers.
        struct DoubleClicks : MenuViewerBase::IMenuViewerEventsReceiver
        {
            void OnPageChanged(int) override {}
            void OnButtonChanged(int) override {}
            void OnPlayTitle(int, int) override {}
            void OnDragOver(TObject*, double, double, int, bool&) override {}
            void OnDragDrop(TObject*, double, double) override {}
            void OnDoubleClick(double x, double y) override { points.emplace_back(x, y); }
            std::vector<std::pair<double, double>> points;
        } doubles;
        viewer->GetEventsDispatcher()->AddReceiver(&doubles);
        click = At(screen(600, 530));
        click.insert(click.end(), {"click", "--repeat", "2", "--delay", "60", "1"});
        ASSERT_TRUE(Drive(click, [&] { return !doubles.points.empty(); })) << "no double click";
        EXPECT_TRUE(Near(doubles.points[0].first, 600, 1.5)) << doubles.points[0].first;
        EXPECT_TRUE(Near(doubles.points[0].second, 530, 1.5)) << doubles.points[0].second;
        viewer->GetEventsDispatcher()->RemoveReceiver(&doubles);
        // The clicks landed on empty space: Play is no longer selected; select it again.
        click = At(screen(150, 140));
        click.insert(click.end(), {"click", "1"});
        ASSERT_TRUE(Drive(click, [&] { return editor.GetSelected() == play; }));

        // Hiding the selected button drops the selection when the batch ends.
        ASSERT_EQ(play, editor.GetSelected());
        project->BeginChanges();
        play->SetVisible(false);
        EXPECT_EQ(play, editor.GetSelected());
        project->EndChanges();
        EXPECT_EQ(nullptr, editor.GetSelected());
        EXPECT_TRUE(view->GetSerialize().IsEmpty());

        viewer->SetPageEditor(nullptr);
        delete form;
        factory->Release();
    }
    CoUninitialize();
}

TEST(MenuPageEditorXvfbTest, ClicksDragsAndUndoOnTheEditPresentation)
{
    ORBELLE_REQUIRE_TOOL("Xvfb");
    ORBELLE_REQUIRE_TOOL("xdotool");
    ORBELLE_REQUIRE_TOOL("import");
    const std::string base = TestSupport::ArtifactFolder() + "/menu-page-editor";
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.MenuPageEditorUnderRealInput",
                                          {"ORBELLE_PAGE_EDITOR_CHILD=" + base}, "1024x768x24", 120),
              0);
}
