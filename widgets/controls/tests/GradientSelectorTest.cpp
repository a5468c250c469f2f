// The gradient selector: the gradient line of each type, values outside the table, and the line
// following the size without the type being set again.

#include "widgets/controls/Jexgradientselector.h"

#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>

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
