// The grid in a real container on a private X display, driven by xdotool as a user drives it:
// gesture thresholds, bands (with Ctrl, with the right button), dragging with the drag window,
// hints after the hint pause, leaving, the wheel and the popup menu. Screenshots of the window
// are kept as test artefacts.

#include "ViewFixtures.h"

#include "widgets/itemview/Mubsubcontrols.h"

#include "platform/gdiplus/GdiPlus.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/ScratchFolder.h"
#include "platform/testing/ToolRun.h"
#include "platform/testing/XvfbServer.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/PngImage.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/gdi/WinGdi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace ItemViewTest;

namespace {

// A white 10 x 10 square at the top left of every cell.
class MarkSubControl : public MubSubControl
{
public:
    MarkSubControl()
    {
        Anchors = TAnchors() << akLeft << akTop;
        SetLeftOffset(4);
        SetTopOffset(4);
        SetWidth(10);
        SetHeight(10);
    }
    void Draw(MubDrawDescriptor* ADescriptor) override
    {
        TCanvas* canvas = ADescriptor->FBitmap->Canvas();
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(clWhite);
        canvas->FillRect(GetControlRect(ADescriptor->GetDrawRect()));
    }
};

// Cells with a sub-control each; the drag picture is drawn with GDI+ in opaque blue, and the
// alpha found in the bitmap under it is kept.
class MarkedItemView : public CellItemView
{
public:
    MarkedItemView()
    {
        auto* layout = new MubScLayout();
        layout->Add(new MarkSubControl());
        GetSubControlLayouts()->Add(layout);
    }
    void DrawItem(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState) override
    {
        CellItemView::DrawItem(AItem, ADescriptor, AState);
        GetSubControlLayouts()->GetLayout(0)->Draw(ADescriptor);
    }
    int32_t SubControlsGetActiveLayoutAt(const TPoint& APoint, TRect& ARect) override
    {
        MubView* view = GetView();
        if (view && view->GetItemAt(APoint.x, APoint.y, &ARect)) {
            return 0;
        }
        ARect = TRect();
        return -1;
    }
    void DrawDragInfo(MubDrawDescriptor* ADescriptor, bool, int, const TRect& ItemRect,
                      uint8_t& Alpha) override
    {
        Gdiplus::Graphics graphics(ADescriptor->FBitmap->Canvas()->Handle());
        Gdiplus::SolidBrush brush(Gdiplus::Color(255, 0, 0, 192));
        graphics.FillRectangle(&brush, static_cast<int>(ItemRect.left), static_cast<int>(ItemRect.top),
                               ItemRect.Width(), ItemRect.Height());
        const auto* row =
            static_cast<const uint8_t*>(ADescriptor->FBitmap->ScanLine((ItemRect.top + ItemRect.bottom) / 2));
        const int x = (ItemRect.left + ItemRect.right) / 2;
        pixelAlpha = row[x * 4 + 3];
        cornerAlpha = static_cast<const uint8_t*>(ADescriptor->FBitmap->ScanLine(0))[3];
        Alpha = dragAlpha;
        ++dragPaints;
    }
    int pixelAlpha = -1;
    int cornerAlpha = -1;
    int dragPaints = 0;
};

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

struct ScreenPoints
{
    MubContainer* container;
    std::vector<std::string> At(int x, int y) const
    {
        const TPoint p = container->ClientToScreen(TPoint(x, y));
        return {std::to_string(p.x), std::to_string(p.y)};
    }
    std::vector<std::string> Move(int x, int y) const
    {
        auto p = At(x, y);
        return {"mousemove", p[0], p[1]};
    }
};

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The container's frame as it was put on the screen, saved as PNG.
void Shot(MubContainer* container, const std::string& file)
{
    container->Repaint();
    ASSERT_NE(container->GetCache(), nullptr);
    TPngImage png;
    png.Assign(container->GetCache());
    png.SaveToFile(UnicodeString(file));
}

} // namespace

TEST(ChildProcess, ItemViewUnderRealInput)
{
    const char* out = std::getenv("ORBELLE_ITEMVIEW_CHILD");
    if (!out) {
        GTEST_SKIP() << "runs only as the child of ItemViewXvfbTest";
    }
    const std::string base(out);
    GridFixture f(8, true); // two rows of four; below y 100 the container is empty
    MarkedItemView marked;
    f.container->SetItemView(&marked);
    f.form->SetBounds(40, 40, 260, 260);
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return f.container->GetCache() != nullptr; }));
    ScreenPoints s{f.container};
    MubSelectedItems* selection = f.Selection();
    selection->SetMultiSelect(true);

    // 5 pixels after a press start nothing; 6 start the band.
    ASSERT_TRUE(Drive(Join({s.Move(100, 150), {"mousedown", "1"}, s.Move(105, 155)}), [&] {
        return f.view.GetCaptureCount() > 0 && f.view.FHoverPoint == TPoint(105, 155);
    }));
    EXPECT_FALSE(f.view.IsAreaSelecting());
    ASSERT_TRUE(Drive(s.Move(106, 150), [&] { return f.view.IsAreaSelecting(); }));
    ASSERT_TRUE(
        Drive(s.Move(20, 20), [&] { return !f.view.GetItemState(0, f.view.GetItemRect(0)).Empty(); }));
    Shot(f.container, base + "-band.png");
    ASSERT_TRUE(Drive({"mouseup", "1"}, [&] { return !f.view.IsAreaSelecting(); }));

    // With Ctrl a selected item inside the band shows unselected.
    selection->Clear();
    selection->Select(0);
    selection->Select(3);
    ASSERT_TRUE(Drive(Join({s.Move(10, 150), {"keydown", "ctrl", "mousedown", "1"}}),
                      [&] { return f.view.GetCaptureCount() > 0; }));
    ASSERT_TRUE(Drive(s.Move(120, 30), [&] { return f.view.IsAreaSelecting(); }));
    EXPECT_FALSE(f.view.GetItemState(0, f.view.GetItemRect(0)).Contains(sfSelected));
    EXPECT_TRUE(f.view.GetItemState(1, f.view.GetItemRect(1)).Contains(sfSelected));
    EXPECT_TRUE(f.view.GetItemState(3, f.view.GetItemRect(3)).Contains(sfSelected));
    Shot(f.container, base + "-ctrl-band.png");
    ASSERT_TRUE(Drive({"mouseup", "1", "keyup", "ctrl"}, [&] { return !f.view.IsAreaSelecting(); }));

    // A right-button band only with MultiSelect.
    selection->SetMultiSelect(false);
    ASSERT_TRUE(Drive(Join({s.Move(20, 20), {"mousedown", "3"}, s.Move(90, 90)}),
                      [&] { return f.view.GetCaptureCount() > 0 && f.view.FHoverPoint == TPoint(90, 90); }));
    EXPECT_FALSE(f.view.IsAreaSelecting());
    ASSERT_TRUE(Drive({"mouseup", "3"}, [&] { return f.view.GetCaptureCount() == 0; }));
    selection->SetMultiSelect(true);
    ASSERT_TRUE(
        Drive(Join({s.Move(20, 20), {"mousedown", "3"}}), [&] { return f.view.GetCaptureCount() > 0; }));
    ASSERT_TRUE(Drive(s.Move(90, 90), [&] { return f.view.IsAreaSelecting(); }));
    ASSERT_TRUE(Drive({"mouseup", "3"}, [&] { return !f.view.IsAreaSelecting(); }));

    // An item view answering 0 by 0 gets no drag window.
    f.view.SetAllowShowDragInfo(true);
    selection->Clear();
    selection->Select(1);
    marked.dragWindowSize = TSize(0, 0);
    ASSERT_TRUE(
        Drive(Join({s.Move(70, 20), {"mousedown", "1"}}), [&] { return f.view.GetCaptureCount() > 0; }));
    ASSERT_TRUE(Drive(s.Move(80, 30), [&] { return f.container->Dragging(); }));
    EXPECT_EQ(f.view.GetDragWindow(), nullptr);
    ASSERT_TRUE(Drive({"mouseup", "1"}, [&] { return !f.container->Dragging(); }));

    // The drag window follows the pointer, centred on it; its picture is opaque where the item
    // is drawn and black (transparent) around it, times the constant alpha of the item view.
    marked.dragWindowSize = TSize(80, 60);
    marked.dragAlpha = 160;
    ASSERT_TRUE(
        Drive(Join({s.Move(70, 20), {"mousedown", "1"}}), [&] { return f.view.GetCaptureCount() > 0; }));
    ASSERT_TRUE(Drive(s.Move(80, 30), [&] { return f.view.GetDragWindow() != nullptr; }));
    EXPECT_EQ(marked.pixelAlpha, 255);
    EXPECT_EQ(marked.cornerAlpha, 0);
    const TPoint target = f.container->ClientToScreen(TPoint(150, 160));
    ASSERT_TRUE(Drive(s.Move(150, 160), [&] {
        TCustomForm* w = f.view.GetDragWindow();
        return w && w->Left() == target.x - 40 && w->Top() == target.y - 30;
    }));
    ASSERT_TRUE(Drive({"mouseup", "1"}, [&] { return f.view.GetDragWindow() == nullptr; }));

    // A hint after the hint pause, gone after the hide pause.
    Application->SetHintPause(300);
    Application->SetHintHidePause(700);
    marked.hintText = u"Second item";
    ASSERT_TRUE(Drive(s.Move(75, 30), [&] { return f.view.FHoverPoint == TPoint(75, 30); }));
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return f.view.GetHintWindow()->Visible(); }, 30000));
    Shot(f.container, base + "-hint.png");
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !f.view.GetHintWindow()->Visible(); }, 30000));

    // Leaving clears the Activated look.
    f.view.SetAllowActivatedItemState(true);
    ASSERT_TRUE(Drive(s.Move(20, 70),
                      [&] { return f.view.GetItemState(4, f.view.GetItemRect(4)).Contains(sfActivated); }));
    ASSERT_TRUE(Drive(s.Move(230, 230),
                      [&] { return !f.view.GetItemState(4, f.view.GetItemRect(4)).Contains(sfActivated); }));

    // The wheel: one notch is three rows of 50, or WheelStepSize pixels.
    for (int i = 0; i < 72; ++i) {
        f.items.push_back(std::make_unique<TestItem>("more"));
        f.collection.Add(f.items.back().get());
    }
    f.view.SetAllowSoftScroll(false);
    TspSkinScrollBar* bar = f.container->VerticalScrollBar();
    ASSERT_TRUE(bar->Visible());
    ASSERT_TRUE(Drive(Join({s.Move(50, 50), {"click", "5"}}), [&] { return bar->Position() == 150; }))
        << bar->Position();
    f.view.WheelStepSize = 40;
    ASSERT_TRUE(Drive({"click", "5"}, [&] { return bar->Position() == 190; })) << bar->Position();
    EXPECT_EQ(f.view.GetScrollOffsetY(), 190);

    // A right click opens the popup menu at the click point.
    TPopupMenu menu(nullptr);
    auto* entry = new TMenuItem(&menu);
    entry->SetCaption(u"Rename");
    menu.Items()->Add(entry);
    TTimer closer(nullptr);
    closer.SetEnabled(false);
    closer.SetInterval(100);
    closer.SetOnTimer([&](TObject*) {
        closer.SetEnabled(false);
        menu.CloseMenu();
    });
    int popups = 0;
    menu.OnPopup = [&](TObject*) {
        ++popups;
        closer.SetEnabled(true);
    };
    f.container->SetPopupMenu(&menu);
    const TPoint click = f.container->ClientToScreen(TPoint(60, 80));
    ASSERT_TRUE(Drive(Join({s.Move(60, 80), {"click", "3"}}), [&] { return popups == 1; }));
    EXPECT_EQ(menu.PopupPoint(), click);
    f.container->SetPopupMenu(nullptr);
    Shot(f.container, base + "-scrolled.png");
}

TEST(ItemViewXvfbTest, TheGridAnswersRealInput)
{
    if (TestSupport::FindProgram("Xvfb").empty()) {
        GTEST_SKIP() << "Xvfb is not installed";
    }
    ORBELLE_REQUIRE_TOOL("xdotool");
    const char* tmp = std::getenv("TMPDIR");
    const std::string base =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/itemview-" + std::to_string(getpid());
    EXPECT_EQ(TestSupport::RunChildOnXvfb("ChildProcess.ItemViewUnderRealInput",
                                          {"ORBELLE_ITEMVIEW_CHILD=" + base}, "1024x768x24", 90),
              0);
    for (const char* name : {"band", "ctrl-band", "hint", "scrolled"}) {
        const std::string png = base + "-" + name + ".png";
        if (access(png.c_str(), R_OK) == 0) {
            TestSupport::KeepArtifact(png, std::string("itemview-") + name + ".png");
        } else {
            ADD_FAILURE() << "no screenshot " << png;
        }
    }
}
