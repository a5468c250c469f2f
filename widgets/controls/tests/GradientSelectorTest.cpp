// The gradient selector: the gradient line of each type, values outside the table, and the line
// following the size without the type being set again, and the colour squares asking the colour
// dialog for the start and the end colour.

#include "widgets/controls/Jexgradientselector.h"

#include "widgets/controls/tests/ColorHost.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/WinUser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST(GradientSelector, GradientLinesFollowTheTypeAndTheSize)
{
    TForm form(nullptr);
    auto* selector = new TJEXGradientSelector(&form);
    selector->SetParent(&form);
    selector->SetBounds(0, 0, 200, 100);
    struct Case
    {
        int type;
        TPoint start, end;
    };
    const Case cases[] = {
        {0, {100, 0}, {100, 100}},  {1, {200, 0}, {0, 100}},   {2, {200, 50}, {0, 50}},
        {3, {200, 100}, {0, 0}},    {4, {100, 100}, {100, 0}}, {5, {0, 100}, {200, 0}},
        {6, {0, 50}, {200, 50}},    {7, {0, 0}, {200, 100}},   {8, {100, 0}, {100, 100}},
        {-1, {100, 0}, {100, 100}}, // outside the table: as 0
    };
    for (const Case& c : cases) {
        selector->SetGradientType(c.type);
        EXPECT_EQ(selector->StartPoint(), c.start) << c.type;
        EXPECT_EQ(selector->EndPoint(), c.end) << c.type;
    }
    EXPECT_EQ(selector->GradientType(), 0);

    // The squares sit inside the gradient rectangle next to their handles.
    EXPECT_EQ(selector->SquareRect(5), TRect(12, 68, 32, 88));
    EXPECT_EQ(selector->SquareRect(1), TRect(168, 12, 188, 32));
    EXPECT_EQ(selector->SquareRect(2), TRect(168, 40, 188, 60));
}

namespace {

LPARAM At(const TRect& r)
{
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

} // namespace

TEST(GradientSelector, TheColourSquaresOpenTheColourDialog)
{
    TForm form(nullptr);
    auto* selector = new TJEXGradientSelector(&form);
    selector->SetParent(&form);
    selector->SetBounds(0, 0, 200, 100);
    selector->SetGradientType(5);
    selector->SetStartColor(0x0000FF);
    selector->SetEndColor(0xFF0000);
    ColorHost host;

    // A press on a square does nothing until the pointer is over the gradient.
    selector->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(selector->SquareRect(5)));
    selector->Perform(WM_LBUTTONUP, 0, At(selector->SquareRect(5)));
    EXPECT_TRUE(host.asked.empty());

    struct Case
    {
        int square;
        long answer;
        TColor start, end;
    };
    const Case cases[] = {
        {5, 0x00FF00, 0x00FF00, 0xFF0000}, // the start square, next to the GradientType handle
        {1, 0x123456, 0x00FF00, 0x123456}, // the end square, next to the opposite handle
        {1, -1, 0x00FF00, 0x123456},       // cancelled: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.square);
        const size_t before = host.asked.size();
        const TColor shown = c.square == 5 ? selector->StartColor() : selector->EndColor();
        host.answer = c.answer;
        selector->Perform(WM_MOUSEMOVE, 0, MAKELPARAM(100, 50));
        ASSERT_TRUE(selector->Hot());
        selector->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At(selector->SquareRect(c.square)));
        selector->Perform(WM_LBUTTONUP, 0, At(selector->SquareRect(c.square)));
        ASSERT_EQ(host.asked.size(), before + 1);
        EXPECT_EQ(host.asked.back(), shown);
        EXPECT_EQ(selector->StartColor(), c.start);
        EXPECT_EQ(selector->EndColor(), c.end);
        EXPECT_EQ(selector->GradientType(), 5);
    }
}
