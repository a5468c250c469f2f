/*
 * Checks the skinned scroll bar in three steps: where its arrows and thumb lie, how mouse input
 * and code move its position, and what it paints. The bars have no parent form; their Qt widgets
 * get the mouse events and are grabbed into images directly. The geometry is the base for the
 * rest, since the clicks, the drag and the sampled pixels aim at places that follow from the
 * thumb's rectangle. Reloading a skin in place and swapping the container both have to show in the
 * next grab.
 */
#include "EditsTestSkin.h"

#include "platform/skin/TspSkinScrollBar.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

using namespace EditsTest;

namespace {

TEST(SkinScrollBarTest, ArrowAndThumbRectanglesAtTheRangeLimits)
{
    const struct
    {
        const char* name;
        TScrollBarKind kind;
        // With a length of 200 and two arrows of 19, the track runs from 19 to 181, 162 pixels. A
        // thumb of 19 leaves 143 to travel, so position 50 of 0 to 100 starts at 19 + 71 = 90,
        // rounded down. With a page of 20 the thumb grows to 32 pixels, and the user's last
        // position is 100 - 20 + 1 = 81. Position 100 set by code draws the thumb at the same end,
        // 149 to 181.
        int length, min, max, page, position;
        // Right and bottom are exclusive. The thumb is the empty rectangle when minimum and
        // maximum are equal, or when the arrows use up the length: at 30 they get 15 each and
        // leave no track.
        TRect up, down, thumb;
    } cases[] = {
        {"at the minimum", sbHorizontal, 200, 0, 100, 0, 0, TRect(0, 0, 19, 19), TRect(181, 0, 200, 19),
         TRect(19, 0, 38, 19)},
        {"in the middle", sbHorizontal, 200, 0, 100, 0, 50, TRect(0, 0, 19, 19), TRect(181, 0, 200, 19),
         TRect(90, 0, 109, 19)},
        {"at the maximum", sbHorizontal, 200, 0, 100, 0, 100, TRect(0, 0, 19, 19), TRect(181, 0, 200, 19),
         TRect(162, 0, 181, 19)},
        {"a page long thumb at the user's maximum", sbHorizontal, 200, 0, 100, 20, 81, TRect(0, 0, 19, 19),
         TRect(181, 0, 200, 19), TRect(149, 0, 181, 19)},
        {"code beyond the user's maximum", sbHorizontal, 200, 0, 100, 20, 100, TRect(0, 0, 19, 19),
         TRect(181, 0, 200, 19), TRect(149, 0, 181, 19)},
        {"a negative range at its minimum", sbHorizontal, 200, -50, 50, 0, -50, TRect(0, 0, 19, 19),
         TRect(181, 0, 200, 19), TRect(19, 0, 38, 19)},
        {"an empty range", sbHorizontal, 200, 5, 5, 0, 5, TRect(0, 0, 19, 19), TRect(181, 0, 200, 19),
         TRect()},
        {"too short for a thumb", sbHorizontal, 30, 0, 100, 0, 50, TRect(0, 0, 15, 19), TRect(15, 0, 30, 19),
         TRect()},
        {"vertical at the maximum", sbVertical, 200, 0, 100, 0, 100, TRect(0, 0, 19, 19),
         TRect(0, 181, 19, 200), TRect(0, 162, 19, 181)},
        {"vertical at the minimum", sbVertical, 200, 0, 100, 0, 0, TRect(0, 0, 19, 19),
         TRect(0, 181, 19, 200), TRect(0, 19, 19, 38)},
    };
    for (const auto& c : cases) {
        TspSkinScrollBar bar(nullptr);
        bar.SetKind(c.kind);
        if (c.kind == sbHorizontal) {
            bar.SetBounds(0, 0, c.length, 19);
        } else {
            bar.SetBounds(0, 0, 19, c.length);
        }
        // The range comes before the position because a position is clamped to the range in force;
        // -50 would not survive the default range.
        bar.SetRange(c.min, c.max);
        bar.SetPageSize(c.page);
        bar.SetPosition(c.position);
        EXPECT_EQ(bar.UpButtonRect(), c.up) << c.name;
        EXPECT_EQ(bar.DownButtonRect(), c.down) << c.name;
        EXPECT_EQ(bar.ThumbRect(), c.thumb) << c.name;
    }
}

TEST(SkinScrollBarTest, ClicksAndDragsRunOnMouseDownThenMoveThePosition)
{
    TspSkinScrollBar bar(nullptr);
    bar.SetBounds(0, 0, 200, 19);
    // Differs from the arrow's step of 1, so the log shows whether an arrow or the track was hit.
    bar.SetLargeChange(10);
    std::vector<std::string> events;
    // Logs the position as the handler sees it. It must still be the old one, because OnMouseDown
    // runs before the bar moves.
    bar.OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int) {
        events.push_back("down " + std::to_string(X) + " at " + std::to_string(bar.Position()));
    };
    bar.OnChange = [&](TObject*) { events.push_back("change " + std::to_string(bar.Position())); };
    QWidget* w = bar.Widget();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(190, 9)); // the end arrow
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(150, 9)); // the track after the thumb
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 9));   // the start arrow
    EXPECT_EQ(events, (std::vector<std::string>{"down 190 at 0", "change 1", "down 150 at 1", "change 11",
                                                "down 5 at 11", "change 10"}));
    // Dragging the thumb past the end stops at the maximum.
    events.clear();
    const TRect thumb = bar.ThumbRect();
    // Five pixels inside the thumb, so the press grabs it instead of paging on the track.
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(thumb.left + 5, 9));
    // Built by hand to say that the left button is held during the move; a move has no button that
    // caused it, hence NoButton. The x of 400 lies far beyond the 200 wide bar.
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 9), w->mapToGlobal(QPointF(400, 9)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(400, 9));
    EXPECT_EQ(bar.Position(), 100);
    EXPECT_EQ(events.back(), "change 100");
    // Code moves it too, with OnChange only when it moves.
    events.clear();
    bar.SetPosition(100);
    bar.SetPosition(250);
    // The bar already stands at 100, and 250 is clamped to 100, so neither call above reports a
    // change. Shrinking the range pulls the position to 40, which gives the one event.
    bar.SetRange(0, 40);
    EXPECT_EQ(bar.Position(), 40);
    EXPECT_EQ(events, (std::vector<std::string>{"change 40"}));
}

TEST(SkinScrollBarTest, PaintsArrowsAndThumbFromTheButtonEntryOrPlain)
{
    TspSkinData skin(nullptr);
    LoadTestSkin(skin,
                 "[SKINCONTROLS]\ncount=1\n0=resizebutton:button\n[resizebutton]\npictureindex=0\n"
                 "skinrect=0,0,9,9\nltpoint=3,3\nrtpoint=6,3\nlbpoint=3,6\nrbpoint=6,6\nstretcheffect=1\n");
    TspSkinScrollBar bar(nullptr);
    bar.SetBounds(0, 0, 200, 19);
    // Puts the thumb at 90 to 109, so x 90 below is its first column and x 60 is bare track
    // between the start arrow and the thumb.
    bar.SetPosition(50);
    bar.SetSkinData(&skin);
    QImage shot = bar.Widget()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), kRed);               // the start arrow's corner
    EXPECT_EQ(shot.pixelColor(199, 18), kRed);            // the end arrow's corner
    EXPECT_EQ(shot.pixelColor(90, 0), kRed);              // the thumb's corner
    EXPECT_EQ(shot.pixelColor(60, 9), QColor(255, 0, 0)); // the track in the skin's shadow colour (255)
    // Damaged button entries give the plain faces, never a crash.
    for (const char* section : {"pictureindex=6\nskinrect=0,0,9,9\n", "pictureindex=0\nskinrect=0,0,40,40\n",
                                "pictureindex=0\nskinrect=0,0,9,9\nltpoint=30,30\nrbpoint=-5,90\n"}) {
        TspSkinData damaged(nullptr);
        LoadTestSkin(damaged,
                     std::string("[SKINCONTROLS]\ncount=1\n0=resizebutton:button\n[resizebutton]\n") +
                         section);
        bar.SetSkinData(&damaged);
        const QImage plain = bar.Widget()->grab().toImage();
        EXPECT_FALSE(plain.isNull()) << section;
        // Takes the bar off the damaged container before that one is destroyed at the end of this
        // turn.
        bar.SetSkinData(&skin);
    }
    // A skin change at run time: without the entry the plain faces.
    LoadTestSkin(skin, "[SKINCONTROLS]\ncount=0\n");
    // The bar still holds this container, so the grab must reflect its new content without another
    // SetSkinData.
    shot = bar.Widget()->grab().toImage();
    EXPECT_NE(shot.pixelColor(0, 0), kRed);
    EXPECT_NE(shot.pixelColor(90, 0), kRed);
}

} // namespace
