// The capture program's graphic item panel: its show styles' layout, the hit test, the mouse's
// item states and clicks, and its picture rendered offscreen.

#include "capstow/TQivGraphicPanel.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Messages.h"

#include "platform/testing/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Drives the panel as a window would, by setting its render size and calling its mouse methods
// directly, and checks where the item lands and how it reacts. The layout tests give the pixel
// positions that the later ones click, hover and sample: at 412 x 476 the item covers (64, 123) to
// (412, 197). Status changes and clicks are recorded through the panel's events, hints are asked
// for with the message the application sends, and the painting is read from a snapshot.
void ExpectRect(const Gdiplus::RectF& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.X, x);
    EXPECT_FLOAT_EQ(r.Y, y);
    EXPECT_FLOAT_EQ(r.Width, w);
    EXPECT_FLOAT_EQ(r.Height, h);
}

// Holds a panel designed for 1280 x 960 that keeps its proportions, with one item. The tests
// choose a render size themselves, since the pixel rectangles depend on it.
class GraphicPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)Application;
        panel = std::make_unique<TQivGraphicPanel>(nullptr);
        panel->SetStartWidth(1280);
        panel->SetStartHeight(960);
        panel->SetShowStyle(ssKeepAspect);
        item = panel->GraphicControls()->Add();
        item->StartRect()->SetBounds(200, 120, 1080, 230);
        item->IconStartRect()->SetBounds(0, 0, 230, 230);
        item->TextStartRect()->SetBounds(280, 0, 800, 230);
        item->Font()->SetHeight(-40);
    }
    std::unique_ptr<TQivGraphicPanel> panel;
    // Belongs to the panel's collection; the fixture only points to it.
    TQivGraphicControl* item = nullptr;
};

TEST_F(GraphicPanelTest, KeepAspectCentresTheDesignInTheClientArea)
{
    panel->SetRenderSize(412, 476);
    // The smaller scale wins: 412 / 1280 = 0.321875 against 476 / 960, about 0.496. The design is
    // then 960 x 0.321875 = 309 high, and half of the remaining 167 gives the top of 83.5.
    ExpectRect(panel->WorkRect, 0, 83.5f, 412, 309);
    EXPECT_FLOAT_EQ(item->AspectX(), 0.321875f);
    EXPECT_FLOAT_EQ(item->AspectY(), 0.321875f);
    // Item rectangles are whole pixels: 200 x 0.321875 = 64.375 gives 64 and 1080 x 0.321875 =
    // 347.625 gives 348. The offset 83.5 counts as 84, so the top is 38.625 + 84, rounded to 123.
    ExpectRect(item->ItemRect, 64, 123, 348, 74);
    EXPECT_EQ(item->FontPixelSize(), 13);

    panel->SetRenderSize(640, 360);
    // Now the height limits: 360 / 960 = 0.375 makes the design 480 wide, which leaves 80 on
    // either side.
    ExpectRect(panel->WorkRect, 80, 0, 480, 360);
    EXPECT_FLOAT_EQ(item->AspectX(), 0.375f);
    EXPECT_FLOAT_EQ(item->ItemRect.X, 80 + 75);
    EXPECT_FLOAT_EQ(item->ItemRect.Y, 45);

    // A new item takes the current scale and offset at once.
    TQivGraphicControl* added = panel->GraphicControls()->Add();
    // The default 50 x 50 item becomes 50 x 0.375 = 18.75, rounded to 19, without another
    // SetRenderSize.
    ExpectRect(added->ItemRect, 80, 0, 19, 19);
}

TEST_F(GraphicPanelTest, ProportionalAndNormalScaling)
{
    panel->SetShowStyle(ssProportional);
    const struct
    {
        int w, h;
        float x, y;
    } cases[] = {{640, 480, 0.5f, 0.5f}, {1280, 480, 1.0f, 0.5f}};
    for (const auto& c : cases) {
        panel->SetRenderSize(c.w, c.h);
        ExpectRect(panel->WorkRect, 0, 0, float(c.w), float(c.h));
        EXPECT_FLOAT_EQ(item->AspectX(), c.x);
        EXPECT_FLOAT_EQ(item->AspectY(), c.y);
    }
    panel->SetShowStyle(ssNormal);
    panel->SetRenderSize(640, 480);
    // Normal style ignores the render size: the item keeps its design rectangle, although it
    // reaches past 640.
    ExpectRect(item->ItemRect, 200, 120, 1080, 230);
}

TEST_F(GraphicPanelTest, HitTestKeepsTheRightAndBottomEdgesOutside)
{
    panel->SetRenderSize(412, 476);
    const struct
    {
        int x, y;
        bool inside;
    } cases[] = {{64, 123, true}, {411, 196, true}, {412, 150, false}, {100, 197, false}, {63, 150, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(panel->ControlContainsPoint(item, c.x, c.y), c.inside) << c.x << "," << c.y;
    }
    item->SetEnabled(false);
    EXPECT_FALSE(panel->ControlContainsPoint(item, 100, 150));
    item->SetEnabled(true);
    // The owner may refuse a part of the item.
    panel->OnControlMouseEnter = [](TQivGraphicControl*, int x, int, bool& enter) { enter = x < 100; };
    EXPECT_TRUE(panel->ControlContainsPoint(item, 99, 150));
    EXPECT_FALSE(panel->ControlContainsPoint(item, 100, 150));
}

TEST_F(GraphicPanelTest, MouseStatesAndClicksNameTheItem)
{
    panel->SetRenderSize(412, 476);
    item->Cursor = crHandPoint;
    item->Hint = u"Connect this device";
    item->ShowHint = true;
    std::vector<std::pair<TControlStatuses, TControlStatuses>> changes;
    // The handler gets the old statuses as an argument, while the item already holds the new ones.
    panel->OnChangeStatus = [&](TQivGraphicControl* c, TControlStatuses old) {
        changes.emplace_back(old, c->Statuses);
    };
    std::vector<TQivGraphicControl*> clicks;
    panel->OnItemClick = [&](TObject*, TQivGraphicControl* c) { clicks.push_back(c); };

    const TControlStatuses normal = StatusBit(gcsNormal);
    const TControlStatuses hot = normal | StatusBit(gcsHot);
    const TControlStatuses down = hot | StatusBit(gcsPressed) | StatusBit(gcsSelected);
    panel->MouseMove(TShiftState(), 100, 150);
    EXPECT_EQ(panel->GetActiveControl(), item);
    EXPECT_EQ(panel->Cursor(), crHandPoint);
    EXPECT_EQ(panel->Hint(), u"Connect this device");
    panel->LeftButtonDown(100, 150);
    panel->LeftButtonUp(100, 150);
    EXPECT_EQ(panel->ClickedControl, item);
    // The click is a separate step and names the item that the press and release left in
    // ClickedControl.
    panel->Click();
    // Pressed on the item, released beside it: no item is named.
    panel->LeftButtonDown(100, 150);
    panel->LeftButtonUp(10, 10);
    // The event is still raised, with a null item, so a handler must be ready for null.
    panel->Click();
    // The release beside the item already took away the hot state, so this move adds no further
    // status change.
    panel->MouseMove(TShiftState(), 10, 10);
    EXPECT_EQ(panel->GetActiveControl(), nullptr);
    EXPECT_EQ(panel->Cursor(), crDefault);
    EXPECT_EQ(panel->Hint(), u"");
    EXPECT_EQ(clicks, (std::vector<TQivGraphicControl*>{item, nullptr}));
    const std::vector<std::pair<TControlStatuses, TControlStatuses>> expected = {
        {normal, hot},                                             // moved onto it
        {hot, down},                                               // pressed
        {down, TControlStatuses(hot | StatusBit(gcsSelected))},    // released on it
        {TControlStatuses(hot | StatusBit(gcsSelected)), down},    // pressed again
        {down, TControlStatuses(normal | StatusBit(gcsSelected))}, // released beside it
    };
    EXPECT_EQ(changes, expected);
    // The selection stays until a press lands elsewhere.
    EXPECT_EQ(item->Statuses, TControlStatuses(normal | StatusBit(gcsSelected)));
}

// What the application would show over the panel: the hint text, or "-" when none shows.
std::string ShownHint(TQivGraphicPanel* panel)
{
    THintInfo info;
    info.HintStr = panel->Hint();
    // In VCL a nonzero answer to this message means that no hint is shown. The panel may also
    // rewrite the text through the pointer, which is why HintStr is read back afterwards.
    const LRESULT refused = panel->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
    return refused ? "-" : info.HintStr.ToUtf8();
}

TEST_F(GraphicPanelTest, HintsComeFromTheItemUnderTheMouseAndThePanelKeepsItsOwn)
{
    panel->SetRenderSize(412, 476);
    panel->SetHint(u"Devices");
    TQivGraphicControl* quiet = panel->GraphicControls()->Add();
    quiet->StartRect()->SetBounds(200, 500, 300, 200); // at (64, 245, 97, 64)
    item->Hint = u"Connect this device";
    item->ShowHint = true;
    // ShowHint stays unset for this item, so its text must not appear.
    quiet->Hint = u"Never shown";
    const struct
    {
        bool onlyItems;
        int x, y;
        const char* shown;
    } cases[] = {
        {true, 100, 150, "Connect this device"},
        {true, 100, 270, "-"},
        {true, 10, 10, "-"},
        {false, 10, 10, "Devices"},
        {false, 100, 270, "-"},
        {false, 100, 150, "Connect this device"},
    };
    for (const auto& c : cases) {
        panel->ShowOnlyControlsHint = c.onlyItems;
        panel->MouseMove(TShiftState(), c.x, c.y);
        EXPECT_EQ(ShownHint(panel.get()), c.shown) << c.onlyItems << " " << c.x << " " << c.y;
    }
    // The last case left the mouse on an item with a hint, so leaving it must bring the panel's
    // own text back.
    panel->MouseMove(TShiftState(), 10, 10);
    EXPECT_EQ(panel->Hint(), u"Devices") << "the panel's own hint is kept";
}

TEST_F(GraphicPanelTest, TheSnapshotPaintsColourIconAndCaption)
{
    panel->SetColor(clBlack);
    item->SetColor(static_cast<TColor>(0x402010));
    item->SetIconColor(clLime);
    item->Font()->SetColor(clWhite);
    item->SetCaption(u"Free <font color=\"#FF0000\">space</font> left");
    TBitmap shot;
    shot.SetSize(412, 476);
    // The bitmap's size sets the layout: at 412 x 476 the item lies where the earlier tests put
    // it, without a SetRenderSize call.
    panel->GetSnapShot(&shot);
    TCanvas* c = shot.Canvas();
    EXPECT_EQ(c->Pixels(10, 10), clBlack);
    EXPECT_EQ(c->Pixels(90, 150), clLime) << "the icon";
    // Near the item's top right corner, clear of both icon and caption.
    EXPECT_EQ(c->Pixels(400, 130), static_cast<TColor>(0x402010)) << "the item's ground";
    // The run in red between the white words: red only between the first and last white columns.
    int white = 0;
    int red = 0;
    int firstWhite = 10000, lastWhite = -1, firstRed = 10000, lastRed = -1;
    // Starts at the icon's right edge, 64 + 74 = 138, and covers the item's rows, so that only the
    // caption is counted.
    for (int x = 138; x < 410; ++x) {
        for (int y = 123; y < 197; ++y) {
            const TColor p = c->Pixels(x, y);
            if (p == clWhite) {
                ++white;
                firstWhite = std::min(firstWhite, x);
                lastWhite = std::max(lastWhite, x);
            } else if (p == clRed) {
                ++red;
                firstRed = std::min(firstRed, x);
                lastRed = std::max(lastRed, x);
            }
        }
    }
    EXPECT_GT(white, 20) << "the caption";
    EXPECT_GT(red, 10) << "the run";
    EXPECT_LT(firstWhite, firstRed);
    // This needs the caption on one line; "left" then ends to the right of the red word.
    EXPECT_GT(lastWhite, lastRed);
    TestSupport::ScratchFolder scratch("panel-shot");
    const std::string bmp = scratch.File("panel.bmp");
    // The checks above do not stop the test when they fail, so the picture is also kept for
    // looking at a failure.
    shot.SaveToFile(UnicodeString(bmp));
    TestSupport::KeepArtifact(bmp, "capture-graphic-panel.bmp");
}

} // namespace
