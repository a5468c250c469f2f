// The graphic items of the capture program's panels: design and pixel rectangles under the
// panel's scale and offset, the caption's font size and colour markup, and change reports.

#include "capstow/Qivgraphicpanel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks graphic items without a panel: the tests that need an item put one into a collection
// built with a null argument and set scale and offset by hand, as a panel otherwise would. From
// the design rectangles, scale and offset come the pixel rectangles and font size that are
// compared. Caption markup and colour conversion are plain functions and need no item. Rectangles
// are compared side by side, with the small tolerance of EXPECT_FLOAT_EQ.
void ExpectRect(const Gdiplus::RectF& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.X, x);
    EXPECT_FLOAT_EQ(r.Y, y);
    EXPECT_FLOAT_EQ(r.Width, w);
    EXPECT_FLOAT_EQ(r.Height, h);
}

TEST(GraphicItemsTest, ANewItemIs50By50AtTheOrigin)
{
    TQivGraphicControls items(nullptr);
    TQivGraphicControl* item = items.Add();
    for (TQivGraphicControlRect* r : {item->StartRect(), item->IconStartRect(), item->TextStartRect()}) {
        EXPECT_EQ(r->Left(), 0);
        EXPECT_EQ(r->Top(), 0);
        EXPECT_EQ(r->Width(), 50);
        EXPECT_EQ(r->Height(), 50);
    }
    ExpectRect(item->ItemRect, 0, 0, 50, 50);
    EXPECT_TRUE(item->Visible());
    EXPECT_TRUE(item->Enabled());
    EXPECT_EQ(item->Color(), clBlack);
    EXPECT_EQ(item->IconColor(), clNone);
    // Normal is the only bit set: a new item is neither hot, pressed nor selected.
    EXPECT_EQ(item->Statuses, StatusBit(gcsNormal));
    // The collection holds one item, so index 1 is just past the end; it throws instead of
    // returning null.
    EXPECT_THROW(items.GetGraphicControl(1), Exception);
}

TEST(GraphicItemsTest, PixelRectanglesFollowScaleAndOffset)
{
    TQivGraphicControls items(nullptr);
    TQivGraphicControl* item = items.Add();
    item->StartRect()->SetBounds(200, 120, 1080, 230);
    item->IconStartRect()->SetBounds(0, 0, 230, 230);
    item->TextStartRect()->SetBounds(280, 0, 800, 230);
    // Index 0 is the horizontal scale or offset, index 1 the vertical one.
    item->SetAspect(0, 0.3f);
    item->SetAspect(1, 0.3f);
    item->SetOffset(0, 0);
    item->SetOffset(1, 12);
    // Design values are scaled and then shifted: 200 x 0.3 = 60 and 120 x 0.3 + 12 = 48. Icon and
    // caption start from the item's corner, so the caption's left is 60 + 280 x 0.3 = 144.
    ExpectRect(item->ItemRect, 60, 48, 324, 69);
    ExpectRect(item->IconRect, 60, 48, 69, 69);
    ExpectRect(item->TextRect, 144, 48, 240, 69);
    // Offsets are whole pixels, rounded half up.
    item->SetOffset(1, 11.5f);
    // 11.5 becomes 12, which gives 36 + 12 = 48; unrounded it would be 47.5.
    EXPECT_FLOAT_EQ(item->ItemRect.Y, 48);
}

TEST(GraphicItemsTest, IconAndCaptionStayInsideTheItem)
{
    TQivGraphicControls items(nullptr);
    TQivGraphicControl* item = items.Add();
    item->StartRect()->SetBounds(0, 0, 230, 230);
    item->IconStartRect()->SetBounds(20, 10, 40, 40);
    // A negative left is moved to 0 and the width stays 40: the icon is shifted, not cut.
    item->IconStartRect()->SetLeft(-10);
    EXPECT_EQ(item->IconStartRect()->Left(), 0);
    EXPECT_EQ(item->IconStartRect()->Width(), 40);
    item->IconStartRect()->SetWidth(500);
    EXPECT_EQ(item->IconStartRect()->Left() + item->IconStartRect()->Width(), 230);
    item->TextStartRect()->SetBounds(100, 200, 50, 100);
    // The requested bottom, 200 + 100 = 300, is brought back to the item's height of 230. Only the
    // sum is checked, so either the top or the height may give way.
    EXPECT_EQ(item->TextStartRect()->Top() + item->TextStartRect()->Height(), 230);
    // The item's own rectangle is not limited, only kept from going negative.
    item->StartRect()->SetBounds(-5, 10, -20, 30);
    EXPECT_EQ(item->StartRect()->Left(), 0);
    EXPECT_EQ(item->StartRect()->Width(), 0);
}

TEST(GraphicItemsTest, FontPixelSizeUsesTheSmallerScale)
{
    TQivGraphicControls items(nullptr);
    TQivGraphicControl* item = items.Add();
    item->Font()->SetHeight(-40);
    const struct
    {
        float x, y;
        int size;
    } cases[] = {{0.3f, 0.32f, 12}, {1.0f, 1.0f, 40}, {0.321875f, 0.321875f, 13}, {2.0f, 0.5f, 20}};
    for (const auto& c : cases) {
        item->SetAspect(0, c.x);
        item->SetAspect(1, c.y);
        EXPECT_EQ(item->FontPixelSize(), c.size) << c.x << " " << c.y;
    }
}

TEST(GraphicItemsTest, CaptionMarkupGivesRunsOfThePlainText)
{
    // Marks a run without its own colour. It equals opaque white, so #FFFFFF in the markup gives
    // the same value.
    const uint32_t none = 0xFFFFFFFF;
    const struct
    {
        const char16_t* text;
        const char16_t* plain;
        // Start counts from 1 in the plain text: "Free " has five characters, so the run begins at
        // 6. An unclosed tag is removed but gives no run, upper case tags and a missing quote
        // leave the text untouched, and an unreadable colour still gives a run, without a colour.
        std::vector<TStringColor> runs;
    } cases[] = {
        {u"Free <font color=\"#FF0000\">space</font> left", u"Free space left", {{6, 5, 0xFFFF0000, false}}},
        {u"<font style=\"text-decoration: underline\">Help</font> me", u"Help me", {{1, 4, none, true}}},
        {u"a <font color=\"#FFFFFF\">b</font>", u"a b", {{3, 1, none, false}}},
        {u"a <font color=\"#00FF00\">b c", u"a b c", {}},
        {u"a <FONT color=\"#00FF00\">b</FONT>", u"a <FONT color=\"#00FF00\">b</FONT>", {}},
        {u"a <font color=\"#00FF00>b</font>", u"a <font color=\"#00FF00>b</font>", {}},
        {u"<font color=\"#0000FF\">x</font>-<font color=\"#zz\">y</font>",
         u"x-y",
         {{1, 1, 0xFF0000FF, false}, {3, 1, none, false}}},
        {u"no tags", u"no tags", {}},
    };
    for (const auto& c : cases) {
        std::vector<TStringColor> runs;
        EXPECT_EQ(ExtractStringColors(c.text, &runs), UnicodeString(c.plain)) << UnicodeString(c.text);
        // A different number of runs ends the test here, because the loop below indexes both
        // vectors.
        ASSERT_EQ(runs.size(), c.runs.size()) << UnicodeString(c.text);
        for (size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].Start, c.runs[i].Start) << UnicodeString(c.text);
            EXPECT_EQ(runs[i].Length, c.runs[i].Length) << UnicodeString(c.text);
            EXPECT_EQ(runs[i].Color, c.runs[i].Color) << UnicodeString(c.text);
            EXPECT_EQ(runs[i].Underline, c.runs[i].Underline) << UnicodeString(c.text);
        }
    }
}

TEST(GraphicItemsTest, ColoursBecomeOpaqueArgb)
{
    EXPECT_EQ(TColorToColor(clRed), 0xFFFF0000u);
    // No colour becomes opaque white, not a transparent value.
    EXPECT_EQ(TColorToColor(clNone), 0xFFFFFFFFu);
    // A TColor holds blue, green and red from high to low: 77, BB, FF turns into FF, BB, 77 behind
    // an alpha of FF.
    EXPECT_EQ(TColorToColor(static_cast<TColor>(0x77BBFF)), 0xFFFFBB77u);
}

TEST(GraphicItemsTest, ChangesReportTheItemOrAllItems)
{
    TQivGraphicControls items(nullptr);
    TQivGraphicControl* item = items.Add();
    std::vector<TQivGraphicControl*> reports;
    TQivLink listener;
    listener.OnNotify = [&](TQivLink* link) {
        EXPECT_EQ(link->Action, kLinkItemChanged);
        reports.push_back(static_cast<TQivGraphicControl*>(link->Item));
    };
    // Registered after the item was added; otherwise that notice would fail the action check in
    // the handler.
    items.FreeItemsNotification(&listener);
    item->SetCaption(u"Device");
    item->SetCaption(u"Device");
    item->IconStartRect()->SetBounds(1, 1, 10, 10);
    item->StartRect()->SetBounds(1, 1, 100, 100);
    item->BeginUpdate();
    item->SetColor(clRed);
    item->EndUpdate();
    item->SetEnabled(false);
    EXPECT_FALSE(item->Enabled());
    // Six setter calls lead to only four reports. The null entry names no single item and stands
    // for all of them.
    EXPECT_EQ(reports, (std::vector<TQivGraphicControl*>{item, item, nullptr, item}));
}

} // namespace
