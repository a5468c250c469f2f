// The drawing surface and the main window's drawing tools: the arrow's head by direction; the
// strokes on the surface's pixels (a click draws no shape, the pencil draws from its first move, a
// shape follows the mouse without leaving its earlier places behind, the rectangle is the same
// either way, Clear brings back the first picture, only the left button draws); the cursors; the
// tools on the main window (the surface over the capture area, kept while switching tools, gone
// with the last tool and with the take), the width and colour actions, the colour dialog's
// corrections, the preset menu and the colour dialog placement, the colour glyph, the drawing
// menu pausing the take, and Alt+F4.

#include "panecast/Formqivpcpaint.h"
#include "panecast/PanecastStartUp.h"
#include "panecast/TFormQIVPCMain.h"
#include "panecast/TFormQIVPCMainDrawing.h"
#include "panecast/TFormQIVPCMainTray.h"
#include "panecast/TSettings.h"
#include "panecast/tests/FakeSelection.h"

#include "platform/testing/EventPump.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/gdi/WinRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <tuple>
#include <vector>

namespace {

constexpr TColor White = 0x00FFFFFF;
constexpr TColor Red = 0x000000FF;

// A surface over a white picture: what the screen showed is replaced by white so that every
// stroke shows against it.
std::unique_ptr<TFormQIVPCPaint> WhiteSurface(int tool, int width = 5, TColor colour = Red)
{
    auto surface = std::make_unique<TFormQIVPCPaint>(nullptr, TRect(10, 20, 210, 170), tool, width, colour);
    TCanvas* shot = surface->Screenshot()->Canvas();
    shot->Brush()->SetColor(White);
    shot->FillRect(TRect(0, 0, surface->Screenshot()->Width(), surface->Screenshot()->Height()));
    surface->Clear();
    return surface;
}

int CountNot(TBitmap* picture, TColor colour, const TRect& within)
{
    int n = 0;
    for (int y = within.top; y < within.bottom; ++y) {
        for (int x = within.left; x < within.right; ++x) {
            n += (picture->Canvas()->Pixels(x, y) & 0xFFFFFF) != colour;
        }
    }
    return n;
}

int Inked(TFormQIVPCPaint& s)
{
    return CountNot(s.Picture(), White, TRect(0, 0, s.Picture()->Width(), s.Picture()->Height()));
}

bool IsRedish(TColor c)
{
    return (c & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) < 0x60 && ((c >> 16) & 0xFF) < 0x60;
}

void Down(TFormQIVPCPaint& s, int x, int y, TMouseButton b = mbLeft)
{
    s.CimgSurfaceMouseDown(s.CimgSurface, b, TShiftState(), x, y);
}
void Move(TFormQIVPCPaint& s, int x, int y)
{
    s.CimgSurfaceMouseMove(s.CimgSurface, TShiftState(), x, y);
}
void Up(TFormQIVPCPaint& s, int x, int y, TMouseButton b = mbLeft)
{
    s.CimgSurfaceMouseUp(s.CimgSurface, b, TShiftState(), x, y);
}

class Drawing : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Application->Initialize(); }
    void SetUp() override
    {
        settings = std::make_unique<TSettings>();
        Settings = settings.get();
        settings->DrawLineWidth = 3;
        settings->DrawLineColor = Red;
        SetPanecastArguments({});
        InstallDrawingHooks(MainWindowHooks());
        auto& hooks = MainWindowHooks();
        hooks.PauseCapture = [this](TFormQIVPCMain&) {
            calls.push_back("pause");
            paused = true;
        };
        hooks.ResumeCapture = [this](TFormQIVPCMain&) {
            calls.push_back("resume");
            paused = false;
        };
        hooks.CapturePaused = [this](const TFormQIVPCMain&) { return paused; };
    }
    void TearDown() override
    {
        MainWindowHooks() = PanecastMainHooks();
        Settings = nullptr;
        settings.reset();
    }
    // A shown window recording the area.
    std::unique_ptr<TFormQIVPCMain> RecordingWindow()
    {
        auto form = std::make_unique<TFormQIVPCMain>(nullptr);
        form->Show();
        form->SetBounds(600, 600, form->Width(), form->Height());
        form->FCaptureRect = TRect(40, 30, 340, 230);
        form->CbtnCapture->SetDown(true);
        form->SetRecordingControls(true);
        return form;
    }

    std::unique_ptr<TSettings> settings;
    bool paused = false;
    std::vector<std::string> calls;
};

} // namespace

TEST(DrawingArrow, TheHeadOpensTowardTheTail)
{
    struct Case
    {
        const char* name;
        TPoint tail, tip;
        double angle;
        int sign;
        int barbSideX, barbSideY; // where the barbs lie from the tip: -1, 0 or +1 per axis
    };
    const Case cases[] = {
        {"straight down", {100, 20}, {100, 120}, -std::numbers::pi / 2, 1, 0, -1},
        {"straight up", {100, 120}, {100, 20}, std::numbers::pi / 2, 1, 0, 1},
        {"to the right", {20, 50}, {120, 50}, 0.0, -1, -1, 0},
        {"to the left", {120, 50}, {20, 50}, 0.0, 1, 1, 0},
        {"down and right", {20, 20}, {120, 120}, std::numbers::pi / 4, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TArrowShape a = ArrowShape(c.tail, c.tip);
        EXPECT_NEAR(c.angle, a.Angle, 1e-12);
        EXPECT_EQ(c.sign, a.Sign);
        // Both barbs 30 pixels from the tip, 15 degrees either side of the shaft.
        for (auto [x, y] : {std::pair(a.Barb1X, a.Barb1Y), std::pair(a.Barb2X, a.Barb2Y)}) {
            EXPECT_NEAR(30.0, std::hypot(x - c.tip.x, y - c.tip.y), 1e-9);
            if (c.barbSideX != 0) {
                EXPECT_EQ(c.barbSideX, x > c.tip.x ? 1 : -1);
            }
            if (c.barbSideY != 0) {
                EXPECT_EQ(c.barbSideY, y > c.tip.y ? 1 : -1);
            }
        }
        EXPECT_NEAR(24.0, std::hypot(a.NotchX - c.tip.x, a.NotchY - c.tip.y), 1e-9);
        EXPECT_NEAR(23.0, std::hypot(a.ShaftEndX - c.tip.x, a.ShaftEndY - c.tip.y), 1e-9);
        // The shaft ends between the tip and the tail.
        EXPECT_LT(std::hypot(a.ShaftEndX - c.tail.x, a.ShaftEndY - c.tail.y),
                  std::hypot(double(c.tip.x - c.tail.x), double(c.tip.y - c.tail.y)));
    }
}

TEST_F(Drawing, AClickWithoutMovingDrawsNoShapeAndThePencilDrawsFromTheFirstMove)
{
    for (int tool : {dtLine, dtRectangle, dtEllipse, dtArrow}) {
        SCOPED_TRACE(tool);
        auto s = WhiteSurface(tool);
        Down(*s, 60, 60);
        EXPECT_TRUE(s->Drawing());
        ASSERT_NE(nullptr, s->BeforeStroke());
        Up(*s, 60, 60);
        EXPECT_EQ(0, Inked(*s)) << "a click";
        EXPECT_FALSE(s->Drawing());
        EXPECT_EQ(nullptr, s->BeforeStroke());
        // A move that stays on the pressed pixel is no drag either.
        Down(*s, 60, 60);
        Move(*s, 60, 60);
        Up(*s, 60, 60);
        EXPECT_EQ(0, Inked(*s)) << "a move onto the same point";
    }
    auto pencil = WhiteSurface(dtPencil);
    Down(*pencil, 60, 60);
    EXPECT_EQ(0, Inked(*pencil)) << "the press alone draws nothing";
    Move(*pencil, 61, 60);
    EXPECT_GT(Inked(*pencil), 10) << "the first move draws its dot and line";
    EXPECT_TRUE(IsRedish(pencil->Picture()->Canvas()->Pixels(61, 60)));
    EXPECT_TRUE(IsRedish(pencil->Picture()->Canvas()->Pixels(60, 60)));
    EXPECT_EQ(TPoint(61, 60), pencil->StartPoint()) << "the next move goes on from here";
    Move(*pencil, 120, 60);
    Up(*pencil, 120, 60);
    for (int x = 60; x <= 120; x += 5) {
        EXPECT_TRUE(IsRedish(pencil->Picture()->Canvas()->Pixels(x, 60))) << x;
    }
}

TEST_F(Drawing, AShapeFollowsTheMouseAndLeavesNothingOfItsEarlierPlaces)
{
    struct Case
    {
        int tool;
        TPoint first, last;
        TPoint inked;   // a pixel of the last shape
        TPoint earlier; // a pixel only the first shape covered
    };
    const Case cases[] = {
        {dtLine, {150, 20}, {150, 130}, {100, 90}, {125, 40}},
        {dtRectangle, {160, 40}, {120, 120}, {50, 100}, {160, 30}},
        {dtEllipse, {170, 120}, {90, 90}, {70, 50}, {170, 95}},
        {dtArrow, {180, 30}, {150, 130}, {141, 122}, {178, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        auto s = WhiteSurface(c.tool);
        Down(*s, 50, 50);
        Move(*s, c.first.x, c.first.y);
        const int afterFirst = Inked(*s);
        EXPECT_GT(afterFirst, 0);
        Move(*s, c.last.x, c.last.y);
        Up(*s, c.last.x, c.last.y);
        EXPECT_TRUE(IsRedish(s->Picture()->Canvas()->Pixels(c.inked.x, c.inked.y)));
        EXPECT_EQ(White, s->Picture()->Canvas()->Pixels(c.earlier.x, c.earlier.y) & 0xFFFFFF)
            << "the first shape was put back";
        // A second stroke keeps the first.
        const int afterStroke = Inked(*s);
        Down(*s, 20, 140);
        Move(*s, 30, 140);
        Up(*s, 30, 140);
        EXPECT_GT(Inked(*s), afterStroke);
        EXPECT_TRUE(IsRedish(s->Picture()->Canvas()->Pixels(c.inked.x, c.inked.y)));
    }
}

TEST_F(Drawing, RectanglesAndEllipsesAreTheSameDraggedEitherWay)
{
    // The tool, and a pixel on the top edge and one on the left edge of the shape in the box
    // from (40, 30) to (150, 110).
    const std::tuple<int, TPoint, TPoint> cases[] = {{dtRectangle, {95, 30}, {40, 70}},
                                                     {dtEllipse, {95, 30}, {40, 70}}};
    for (auto [tool, top, left] : cases) {
        SCOPED_TRACE(tool);
        auto forward = WhiteSurface(tool);
        Down(*forward, 40, 30);
        Move(*forward, 150, 110);
        Up(*forward, 150, 110);
        auto backward = WhiteSurface(tool);
        Down(*backward, 150, 110);
        Move(*backward, 40, 30);
        Up(*backward, 40, 30);
        int differ = 0;
        for (int y = 0; y < 150; ++y) {
            for (int x = 0; x < 200; ++x) {
                differ +=
                    forward->Picture()->Canvas()->Pixels(x, y) != backward->Picture()->Canvas()->Pixels(x, y);
            }
        }
        EXPECT_EQ(0, differ);
        EXPECT_TRUE(IsRedish(forward->Picture()->Canvas()->Pixels(top.x, top.y)));
        EXPECT_TRUE(IsRedish(forward->Picture()->Canvas()->Pixels(left.x, left.y)));
    }
}

TEST_F(Drawing, OnlyTheLeftButtonDrawsAndClearBringsBackTheFirstPicture)
{
    auto s = WhiteSurface(dtLine);
    Move(*s, 100, 100);
    EXPECT_EQ(0, Inked(*s)) << "a move without a stroke";
    for (TMouseButton b : {mbRight, mbMiddle}) {
        Down(*s, 20, 20, b);
        EXPECT_FALSE(s->Drawing());
        Move(*s, 120, 120);
        EXPECT_EQ(0, Inked(*s));
    }
    Down(*s, 20, 20);
    Move(*s, 120, 120);
    // Another button's release does not end the stroke.
    Up(*s, 120, 120, mbRight);
    EXPECT_TRUE(s->Drawing());
    Up(*s, 120, 120);
    EXPECT_GT(Inked(*s), 0);
    // Clear shows the picture taken at the start, not what the picture holds later.
    s->Screenshot()->Canvas()->SetPixels(5, 5, 0x00123456);
    s->Clear();
    EXPECT_EQ(1, Inked(*s));
    EXPECT_EQ(0x00123456, s->Picture()->Canvas()->Pixels(5, 5) & 0xFFFFFF);
}

TEST_F(Drawing, TheCursorFollowsTheTool)
{
    auto s = WhiteSurface(dtNone);
    EXPECT_EQ(crDefault, s->CimgSurface->Cursor());
    const std::pair<int, TCursor> cursors[] = {{dtPencil, 107},  {dtLine, 105},  {dtRectangle, 104},
                                               {dtEllipse, 103}, {dtArrow, 106}, {dtNone, crDefault}};
    for (auto [tool, cursor] : cursors) {
        s->SetTool(tool);
        EXPECT_EQ(tool, s->Tool());
        EXPECT_EQ(cursor, s->CimgSurface->Cursor()) << tool;
    }
    s->SetTool(dtArrow);
    s->SetTool(9);
    EXPECT_EQ(9, s->Tool());
    EXPECT_EQ(106, s->CimgSurface->Cursor()) << "an unknown tool keeps the cursor";
}

TEST_F(Drawing, TheToolButtonsMakeKeepAndCloseTheSurfaceOverTheCaptureArea)
{
    FakeSelection* selection = nullptr;
    MainWindowHooks().MakeSelection = [&](TFormQIVPCMain&) {
        auto made = std::make_unique<FakeSelection>();
        selection = made.get();
        return made;
    };
    auto form = RecordingWindow();
    TPanecastDrawing* d = DrawingOf(*form);
    ASSERT_NE(nullptr, d);
    // The window over the selected area, which is the one being recorded.
    ASSERT_NE(nullptr, selection);
    selection->SetBoundsRect(form->FCaptureRect);
    form->SetBounds(100, 80, form->Width(), form->Height());
    RECT overlap{};
    const TRect before = form->BoundsRect();
    ASSERT_TRUE(IntersectRect(&overlap, &before, &form->FCaptureRect));
    EXPECT_TRUE(d->CbtnDrawLine->Enabled());
    EXPECT_FALSE(d->CactDrawingStop->Enabled());

    d->CbtnDrawLine->SetDown(true);
    d->CbtnDrawLine->OnClick(d->CbtnDrawLine);
    TFormQIVPCPaint* surface = d->FormQIVPCPaint();
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(form->FCaptureRect, surface->BoundsRect());
    EXPECT_EQ(TRect(0, 0, 300, 200), TRect(0, 0, surface->Picture()->Width(), surface->Picture()->Height()));
    EXPECT_TRUE(surface->Visible());
    EXPECT_EQ(dtLine, surface->Tool());
    EXPECT_EQ(3, surface->PenWidth);
    EXPECT_EQ(Red, surface->PenColor);
    EXPECT_TRUE(d->CactDrawingToolLine->Checked());
    EXPECT_TRUE(d->CactDrawingStop->Enabled());
    EXPECT_TRUE(d->CactDrawingClear->Enabled());
    EXPECT_EQ(d->CpumDrawing, surface->CimgSurface->PopupMenu());
    const TRect window = form->BoundsRect();
    EXPECT_FALSE(IntersectRect(&overlap, &window, &form->FCaptureRect)) << "the window keeps off the area";

    // Another tool through its action: the same surface, the other button up.
    d->CactDrawingToolArrow->Execute();
    EXPECT_EQ(surface, d->FormQIVPCPaint());
    EXPECT_EQ(dtArrow, surface->Tool());
    EXPECT_TRUE(d->CbtnDrawArrow->Down());
    EXPECT_FALSE(d->CbtnDrawLine->Down());
    EXPECT_FALSE(d->CactDrawingToolLine->Checked());
    EXPECT_TRUE(d->CactDrawingToolArrow->Checked());

    // The last tool raised takes the surface away.
    d->CactDrawingToolArrow->Execute();
    EXPECT_EQ(nullptr, d->FormQIVPCPaint());
    EXPECT_FALSE(d->CactDrawingToolArrow->Checked());
    EXPECT_FALSE(d->CactDrawingStop->Enabled());

    // "Stop Drawing" and the folded drawing panel release every tool.
    d->CactDrawingToolPen->Execute();
    ASSERT_NE(nullptr, d->FormQIVPCPaint());
    d->CactDrawingStop->Execute();
    EXPECT_EQ(nullptr, d->FormQIVPCPaint());
    EXPECT_FALSE(d->CbtnDrawPen->Down());
    d->CactDrawingToolEllipse->Execute();
    ASSERT_NE(nullptr, d->FormQIVPCPaint());
    MainWindowHooks().ReleaseDrawingTools(*form);
    EXPECT_EQ(nullptr, d->FormQIVPCPaint());

    // The end of the take: the tools off, no button down, no surface.
    d->CactDrawingToolFrame->Execute();
    ASSERT_NE(nullptr, d->FormQIVPCPaint());
    form->SetRecordingControls(false);
    EXPECT_EQ(nullptr, d->FormQIVPCPaint());
    EXPECT_FALSE(d->CbtnDrawFrame->Down());
    EXPECT_FALSE(d->CactDrawingToolFrame->Checked());
    for (const auto& t : d->ToolButtons()) {
        EXPECT_FALSE(t.Button->Enabled());
    }
    EXPECT_FALSE(d->CbtnDrawClear->Enabled());
    EXPECT_FALSE(d->CactDrawingClear->Enabled());
}

// A press is painted before the surface is made: should the take end or the button be raised
// meanwhile, no surface is made (it would stay on top with nothing to close it).
TEST_F(Drawing, ThePressMakesNoSurfaceOnceItsTakeOrButtonIsGone)
{
    const struct
    {
        const char* name;
        bool endTake, raiseButton, made;
    } cases[] = {
        {"nothing changed", false, false, true},
        {"the take ended", true, false, false},
        {"the button raised", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = RecordingWindow();
        TPanecastDrawing* d = DrawingOf(*form);
        ASSERT_NE(nullptr, d);
        // Runs among the messages the press lets through.
        const HWND meanwhile = AllocateHWnd([&](TMessage&) {
            if (c.endTake) {
                form->CbtnCapture->SetDown(false);
            }
            if (c.raiseButton) {
                d->CbtnDrawLine->SetDown(false);
            }
        });
        PostMessageW(meanwhile, WM_USER, 0, 0);
        d->CbtnDrawLine->SetDown(true);
        d->CbtnDrawLine->OnClick(d->CbtnDrawLine);
        DeallocateHWnd(meanwhile);
        EXPECT_EQ(c.made, d->FormQIVPCPaint() != nullptr);
        int surfaces = 0;
        for (int i = 0; i < Screen->FormCount(); ++i) {
            auto* surface = dynamic_cast<TFormQIVPCPaint*>(Screen->Forms(i));
            surfaces += surface != nullptr && surface->Visible() ? 1 : 0;
        }
        EXPECT_EQ(c.made ? 1 : 0, surfaces);
        CloseDrawingSurface(*form);
    }
}

TEST_F(Drawing, WidthAndColourReachTheSettingsTheSurfaceAndTheButtons)
{
    auto form = RecordingWindow();
    TPanecastDrawing* d = DrawingOf(*form);
    ASSERT_NE(nullptr, d);
    // The stored pen at construction.
    EXPECT_EQ(3, d->WidthImageIndex);
    EXPECT_TRUE(d->CactDrawingWidth[2]->Checked());
    EXPECT_TRUE(d->CactDrawingColor[2]->Checked()) << "Red";
    EXPECT_EQ(Red, d->CbtnDrawColorDialog->Glyph()->Canvas()->Pixels(10, 10));

    d->CactDrawingToolLine->Execute();
    TFormQIVPCPaint* surface = d->FormQIVPCPaint();
    ASSERT_NE(nullptr, surface);
    d->CactDrawingWidth[6]->Execute();
    EXPECT_EQ(7, settings->DrawLineWidth);
    EXPECT_EQ(7, surface->PenWidth);
    EXPECT_EQ(7, d->WidthImageIndex);
    EXPECT_TRUE(d->CactDrawingWidth[6]->Checked());
    EXPECT_FALSE(d->CactDrawingWidth[2]->Checked());

    const std::pair<const char16_t*, TColor> named[] = {{u"CactDrawingColorFuchsia", 0x00FF01FF},
                                                        {u"CactDrawingColorWhite", 0x00FFFFFE},
                                                        {u"CactDrawingColorTeal", 0x00808000}};
    for (auto [name, value] : named) {
        auto* action = dynamic_cast<TAction*>(d->FindComponent(name));
        ASSERT_NE(nullptr, action);
        action->Execute();
        EXPECT_EQ(value, settings->DrawLineColor);
        EXPECT_EQ(value, surface->PenColor);
        EXPECT_TRUE(action->Checked());
        EXPECT_EQ(value, d->CbtnDrawColorDialog->Glyph()->Canvas()->Pixels(10, 10));
    }

    // The preset menu: a colour of the table, an index out of it ignored.
    DrawingPresetClick(*form, 9);
    EXPECT_EQ(0x0066FF, settings->DrawLineColor);
    DrawingPresetClick(*form, 40);
    DrawingPresetClick(*form, -1);
    EXPECT_EQ(0x0066FF, surface->PenColor);

    // The colour dialog: pure fuchsia and white one step off, the named actions ticked after.
    const std::pair<TColor, TColor> dialog[] = {{0x00FF00FF, 0x00FF01FF},
                                                {0x00FFFFFF, 0x00FFFFFE},
                                                {0x00800000, 0x00800000},
                                                {0x00123456, 0x00123456}};
    for (auto [chosen, stored] : dialog) {
        DrawingDialogColor(*form, chosen);
        EXPECT_EQ(stored, settings->DrawLineColor);
        EXPECT_EQ(stored, surface->PenColor);
    }
    for (size_t i = 0; i < d->CactDrawingColor.size(); ++i) {
        EXPECT_FALSE(d->CactDrawingColor[i]->Checked()) << "no named colour is 0x123456";
    }
    DrawingDialogColor(*form, 0x00800000);
    EXPECT_TRUE(d->CactDrawingColor[13]->Checked()) << "Navy";
}

namespace {

// Answers the colour dialog with one colour and records what it was preset with.
class ColourAnswer : public Platform::TDialogHost
{
public:
    explicit ColourAnswer(TColor answer) : answer_(answer) {}
    bool RunFileDialog(const Platform::TFileDialogRequest&, Platform::TFileDialogAnswer&) override
    {
        return false;
    }
    bool RunColorDialog(const Platform::TColorDialogRequest& request,
                        Platform::TColorDialogAnswer& answer) override
    {
        preset = request.Color;
        placed = request.Place ? request.Place(TRect(0, 0, 300, 280)) : TRect();
        answer.Color = answer_;
        return answer_ != clNone;
    }
    bool Ask(Platform::TDialogMessageKind, const UnicodeString&, const UnicodeString&) override
    {
        return true;
    }
    TColor preset = clNone;
    TRect placed;

private:
    TColor answer_;
};

} // namespace

TEST_F(Drawing, TheColourButtonRunsTheDialogPresetWithThePen)
{
    auto form = RecordingWindow();
    TPanecastDrawing* d = DrawingOf(*form);
    ASSERT_NE(nullptr, d);
    ColourAnswer white(0x00FFFFFF);
    Platform::TDialogHost* previous = Platform::SetDialogHost(&white);
    d->CbtnDrawColorDialog->OnClick(d->CbtnDrawColorDialog);
    EXPECT_EQ(Red, white.preset);
    // Placed under the colour button, as far as the desktop allows.
    const TPoint origin = d->CbtnDrawColorDialog->ClientToScreen(TPoint(0, 0));
    const TRect button(origin.x, origin.y, origin.x + d->CbtnDrawColorDialog->Width(),
                       origin.y + d->CbtnDrawColorDialog->Height());
    EXPECT_EQ(ColorDialogPlace(TRect(0, 0, 300, 280), button, Screen->DesktopRect()), white.placed);
    EXPECT_EQ(0x00FFFFFE, settings->DrawLineColor);
    EXPECT_TRUE(d->CactDrawingColor[7]->Checked()) << "White";
    ColourAnswer cancel(clNone);
    Platform::SetDialogHost(&cancel);
    d->CbtnDrawColorDialog->OnClick(d->CbtnDrawColorDialog);
    EXPECT_EQ(0x00FFFFFE, settings->DrawLineColor) << "Cancel keeps the pen";
    Platform::SetDialogHost(previous);
}

// The tray's "Drawing" sub-menu offers the drawing menu's actions, and only while a take runs.
TEST_F(Drawing, TheTraysDrawingMenuHoldsTheActionsWhileATakeRuns)
{
    InstallTrayHooks(MainWindowHooks());
    auto form = RecordingWindow();
    TPanecastDrawing* d = DrawingOf(*form);
    ASSERT_NE(nullptr, d);
    TMenuItem* tray = form->CpmiTrayDrawing;
    ASSERT_NE(nullptr, tray);
    EXPECT_TRUE(tray->Enabled());
    TMenuItem* surfaceMenu = d->CpumDrawing->Items();
    ASSERT_EQ(surfaceMenu->Count(), tray->Count());
    for (int i = 0; i < tray->Count(); ++i) {
        EXPECT_EQ(surfaceMenu->Items(i)->Action(), tray->Items(i)->Action()) << i;
        EXPECT_EQ(surfaceMenu->Items(i)->Count(), tray->Items(i)->Count()) << i;
    }
    EXPECT_EQ(d->CactDrawingStop, tray->Items(0)->Action());

    form->SetRecordingControls(false);
    EXPECT_FALSE(tray->Enabled()) << "no drawing without a take";
    form->SetRecordingControls(true);
    EXPECT_TRUE(tray->Enabled());
    EXPECT_EQ(surfaceMenu->Count(), tray->Count()) << "filled once";
}

TEST(DrawingGeometry, PresetMenuDialogPlaceAndColourGlyph)
{
    EXPECT_EQ(118, PresetMenuHeight(40, 8, 12));
    EXPECT_EQ(2 + 3 * 22 + 1 + 3, PresetMenuHeight(20, 8, 12)) << "a partial last row";
    const TRect button(500, 900, 600, 930);
    EXPECT_EQ(TPoint(500, 930), PresetMenuPlace(button, 118, 1080, -1)) << "below";
    EXPECT_EQ(TPoint(500, 930 - 118 - 30 - 1), PresetMenuPlace(button, 118, 1040, -1)) << "past the bottom";
    EXPECT_EQ(TPoint(500, 930 - 118 - 30 - 1), PresetMenuPlace(button, 118, 1080, 1040))
        << "over the taskbar";
    EXPECT_EQ(TPoint(500, 930), PresetMenuPlace(button, 118, 1080, 1050)) << "the taskbar below the menu";

    struct Case
    {
        const char* name;
        TRect dialog;
        TRect desktop;
        TRect button;
        TRect placed;
    };
    const TRect dialog(7, 7, 307, 307);
    const TRect desktop(0, 0, 1920, 1080);
    const Case cases[] = {
        {"under the button", dialog, desktop, {100, 100, 200, 130}, {100, 130, 400, 430}},
        {"above it near the bottom", dialog, desktop, {100, 900, 200, 930}, {100, 599, 400, 899}},
        {"at the right edge", dialog, desktop, {1800, 100, 1900, 130}, {1620, 130, 1920, 430}},
        {"at the left edge", dialog, desktop, {-50, 100, 50, 130}, {0, 130, 300, 430}},
        {"too tall either way",
         {0, 0, 300, 300},
         {0, 0, 1920, 400},
         {100, 150, 200, 180},
         {100, 0, 400, 300}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.placed, ColorDialogPlace(c.dialog, c.button, c.desktop)) << c.name;
    }

    auto glyph = ColorButtonGlyph(0x00336699);
    ASSERT_EQ(20, glyph->Width());
    ASSERT_EQ(20, glyph->Height());
    TCanvas* g = glyph->Canvas();
    EXPECT_EQ(clWhite, g->Pixels(0, 0) & 0xFFFFFF);
    EXPECT_EQ(clWhite, g->Pixels(19, 19) & 0xFFFFFF);
    EXPECT_EQ(clBlack, g->Pixels(1, 1) & 0xFFFFFF);
    EXPECT_EQ(clBlack, g->Pixels(18, 10) & 0xFFFFFF);
    EXPECT_EQ(0x00336699, g->Pixels(2, 2) & 0xFFFFFF);
    EXPECT_EQ(0x00336699, g->Pixels(17, 17) & 0xFFFFFF);
}

TEST_F(Drawing, TheDrawingMenuPausesARunningTakeWhileItIsOpen)
{
    auto form = RecordingWindow();
    CpumDrawingPopup(*form);
    CpumDrawingClose(*form);
    // The resume runs once the menu's events have returned, never inside them: its message's loop
    // would free the surface under the menu's handlers.
    EXPECT_EQ((std::vector<std::string>{"pause"}), calls) << "not inside the menu's closing";
    EXPECT_TRUE(TestSupport::PumpUntil([this] { return calls.size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"pause", "resume"}), calls);
    // Opened again before the queued resume ran: the take stays paused for the new menu.
    calls.clear();
    CpumDrawingPopup(*form);
    CpumDrawingClose(*form);
    CpumDrawingPopup(*form);
    Application->ProcessMessages();
    EXPECT_EQ((std::vector<std::string>{"pause"}), calls);
    CpumDrawingClose(*form);
    EXPECT_TRUE(TestSupport::PumpUntil([this] { return calls.size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"pause", "resume"}), calls);
    // Already paused: the menu leaves the take as it is.
    calls.clear();
    paused = true;
    CpumDrawingPopup(*form);
    CpumDrawingClose(*form);
    EXPECT_TRUE(calls.empty());
    // Not recording: nothing either.
    paused = false;
    form->CbtnCapture->SetDown(false);
    CpumDrawingPopup(*form);
    CpumDrawingClose(*form);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Drawing, AltF4OnTheSurfaceClosesTheMainWindow)
{
    TFormQIVPCMain main(nullptr);
    Application->SetMainForm(&main);
    main.Show();
    auto s = WhiteSurface(dtLine);
    bool closing = false;
    main.OnCloseQuery = [&](TObject*, bool& CanClose) {
        closing = true;
        CanClose = false;
    };
    TWMKey plainF4{};
    plainF4.CharCode = VK_F4;
    bool handled = false;
    s->FormShortCut(plainF4, handled);
    EXPECT_FALSE(handled);
    EXPECT_FALSE(closing);
    TWMKey altF4{};
    altF4.CharCode = VK_F4;
    altF4.KeyData = 1 << 29;
    s->FormShortCut(altF4, handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(closing);
    main.OnCloseQuery = nullptr;
    Application->SetMainForm(nullptr);
}

TEST_F(Drawing, ThePresetMenuOpensOnThePenColourAndReleasesItsButton)
{
    auto form = RecordingWindow();
    TPanecastDrawing* d = DrawingOf(*form);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(40, d->CpumDrawColors->Count());
    EXPECT_EQ(118, d->CpumDrawColors->PopupSize().cy) << "the height the placement reckons with";
    const std::pair<TColor, int> cases[] = {{Red, 16}, {0x00FFFFFE, 39}, {0x00123456, -1}};
    for (auto [colour, index] : cases) {
        settings->DrawLineColor = colour;
        int shownIndex = -2;
        TTimer close(nullptr);
        close.SetInterval(10);
        close.SetOnTimer([&](TObject*) {
            if (d->CpumDrawColors->Opened()) {
                shownIndex = d->CpumDrawColors->ItemIndex();
                d->CpumDrawColors->CloseMenu();
            }
        });
        d->CbtnDrawColorPresets->SetDown(true);
        d->CbtnDrawColorPresets->OnClick(d->CbtnDrawColorPresets);
        EXPECT_EQ(index, shownIndex) << std::hex << colour;
        EXPECT_FALSE(d->CbtnDrawColorPresets->Down());
        EXPECT_EQ(colour, settings->DrawLineColor) << "closing chooses nothing";
    }
}
