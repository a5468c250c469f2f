/*
 * Checks on a real window that a paint sees just the invalidated area, that double buffering and a
 * replaced window procedure take effect, and that a scroll box moves and clips its content range.
 * A custom control logs its paints; the tests note the length of the log, act, and pump events
 * until it grows, because invalidation paints later. The fixture waits for the first paint before
 * a test begins. The define has to stand before the QTest include, which reads it to send
 * simulated mouse input through Qt's platform layer.
 */
#define QTEST_QPA_MOUSE_HANDLING

#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include "platform/testing/EventPump.h"

#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using TestSupport::PumpUntil;

// Records the clip rectangle of every paint and what a pixel it drew reads back as.
class Painted : public TCustomControl
{
public:
    using TCustomControl::TCustomControl;
    // Its length also serves as the paint counter.
    std::vector<TRect> clips;
    TColor readBack = clNone;

protected:
    void Paint() override
    {
        clips.push_back(Canvas()->ClipRect());
        Canvas()->Brush()->SetColor(clRed);
        Canvas()->FillRect(ClientRect());
        // Read back during the paint, while the canvas is still valid.
        readBack = Canvas()->Pixels(15, 15);
    }
};

class PaintTestBase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        form = new TForm(nullptr);
        form->SetBounds(40, 40, 240, 180);
        control = new Painted(form);
        control->SetParent(form);
        control->SetBounds(10, 10, 120, 100);
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
        // Exposure alone does not mean that Paint has run, and the tests use the last logged clip
        // at once.
        ASSERT_TRUE(PumpUntil([&] { return !control->clips.empty(); }));
    }
    void TearDown() override { delete form; }
    TForm* form = nullptr;
    Painted* control = nullptr;
};

using RepaintTest = PaintTestBase;

TEST_F(RepaintTest, APartialRepaintSeesItsClipRectangle)
{
    EXPECT_EQ(control->clips.back(), TRect(0, 0, 120, 100));
    struct Case
    {
        const char* how;
        std::function<void()> invalidate;
        TRect expected;
    };
    // The rectangles hold edges, not sizes: 50, 5, 70, 25 is an area of 20 by 20. A null rectangle
    // stands for the whole client area.
    const Case cases[] = {
        {"InvalidateArea", [&] { control->InvalidateArea(TRect(10, 20, 40, 30)); }, TRect(10, 20, 40, 30)},
        {"InvalidateRect",
         [&] {
             RECT r{50, 5, 70, 25};
             EXPECT_TRUE(InvalidateRect(control->Handle(), &r, FALSE));
         },
         TRect(50, 5, 70, 25)},
        {"InvalidateRect of all", [&] { EXPECT_TRUE(InvalidateRect(control->Handle(), nullptr, TRUE)); },
         TRect(0, 0, 120, 100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        size_t before = control->clips.size();
        c.invalidate();
        ASSERT_TRUE(PumpUntil([&] { return control->clips.size() > before; }));
        EXPECT_EQ(control->clips.back(), c.expected);
    }
}

TEST_F(RepaintTest, DoubleBufferedControlsPaintIntoABackBuffer)
{
    // Straight on the window a drawn pixel cannot be read back; in the back buffer it can.
    control->SetDoubleBuffered(true);
    // Counted after the switch, so the wait below needs a paint that came with the buffer in
    // place.
    size_t before = control->clips.size();
    control->Invalidate();
    ASSERT_TRUE(PumpUntil([&] { return control->clips.size() > before; }));
    EXPECT_EQ(control->readBack, clRed);
    QImage shot = control->Widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(60, 50), QColor(255, 0, 0));
}

TEST_F(RepaintTest, AWndProcThatTakesThePaintMessageStopsThePaint)
{
    size_t before = control->clips.size();
    // The previous procedure is kept so that every message other than WM_PAINT still reaches it.
    TWndMethod old = control->WindowProc;
    int paints = 0;
    control->WindowProc = [&](TMessage& m) {
        if (m.Msg == WM_PAINT) {
            ++paints;
            return;
        }
        old(m);
    };
    // Repaint paints before it returns, so the counts can be checked without pumping events.
    control->Repaint();
    EXPECT_GE(paints, 1);
    EXPECT_EQ(control->clips.size(), before);
    // The lambda refers to locals of this test, while the control lives until TearDown, so it must
    // be taken off here.
    control->WindowProc = old;
}

TEST(ScrollBoxTest, AScrollBoxScrollsItsChildren)
{
    // The form is on the stack and owns the box and both panels, which go with it.
    TForm form(nullptr);
    form.SetBounds(40, 40, 300, 260);
    auto* box = new TScrollBox(&form);
    box->SetParent(&form);
    box->SetBounds(10, 10, 120, 100);
    auto* near = new TPanel(&form);
    near->SetParent(box);
    near->SetBounds(5, 5, 50, 30);
    // This panel ends at 150 + 50 = 200, below the 100 high box, and so sets the range; the other
    // one ends at 35.
    auto* far = new TPanel(&form);
    far->SetParent(box);
    far->SetBounds(10, 150, 50, 50);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Widget()));

    // The content is 200 high: the vertical bar shows and takes its width from the client area.
    EXPECT_EQ(box->VertScrollBar()->Range(), 200);
    EXPECT_TRUE(box->VertScrollBar()->IsScrollBarVisible());
    // The widest child ends at x 60, which still fits beside the vertical bar.
    EXPECT_FALSE(box->HorzScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(box->ClientWidth(), 120 - box->VertScrollBar()->Size());
    EXPECT_EQ(box->ClientHeight(), 100);

    box->VertScrollBar()->SetPosition(60);
    EXPECT_EQ(box->VertScrollBar()->Position(), 60);
    // Scrolling shifts the children's own positions: 150 - 60 = 90, and for the other panel 5 - 60
    // = -55.
    EXPECT_EQ(far->Top(), 90);
    EXPECT_EQ(near->Top(), -55);
    EXPECT_EQ(far->Widget()->y(), 90);
    // Never past the end of the content.
    box->VertScrollBar()->SetPosition(1000);
    // The limit is the range less the visible height: 200 - 100 = 100.
    EXPECT_EQ(box->VertScrollBar()->Position(), 100);
    EXPECT_EQ(far->Top(), 50);
    box->VertScrollBar()->SetPosition(0);
    EXPECT_EQ(far->Top(), 150);

    // A click on the bar's lower part pages down, as a user scrolls.
    QScrollBar* vertical = nullptr;
    for (QScrollBar* b : box->Widget()->findChildren<QScrollBar*>()) {
        if (b->orientation() == Qt::Vertical) {
            vertical = b;
        }
    }
    ASSERT_TRUE(vertical);
    QTest::mouseClick(vertical, Qt::LeftButton, Qt::NoModifier, QPoint(8, vertical->height() - 25));
    ASSERT_TRUE(PumpUntil([&] { return box->VertScrollBar()->Position() > 0; }));
    // Computed from the position reached, so the test does not depend on the size of a page.
    EXPECT_EQ(far->Top(), 150 - box->VertScrollBar()->Position());

    // A child moved back into view shrinks the content: the bar goes and the scroll returns.
    far->SetTop(far->Top() - 120 + box->VertScrollBar()->Position());
    box->VertScrollBar()->SetPosition(0);
    far->SetBounds(10, 40, 50, 50);
    // The panel now ends at 40 + 50 = 90, within the 100 high box, so no bar is needed and its
    // width returns to the client area.
    EXPECT_FALSE(box->VertScrollBar()->IsScrollBarVisible());
    EXPECT_EQ(box->ClientWidth(), 120);
}

} // namespace
