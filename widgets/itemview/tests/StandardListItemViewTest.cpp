// The standard list item view: where the picture goes (kept, fitted, stretched), the split of a
// picture-and-caption cell by ThumbSize and alignment, the refused thumb sizes, the unskinned
// selection and focus marks, caption placement and cutting, and the background names.

#include "widgets/itemview/Mubstandardlistitemview.h"

#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Records the rectangles the picture and caption painters receive, then paints as usual.
class RecordingView : public MubStandardListItemView
{
public:
    RecordingView() : MubStandardListItemView(nullptr) {}
    // The rectangle is copied before the base painter runs, so the list holds what was handed in
    // even if painting changes the descriptor.
    void DrawThumb(MubItem* AItem, MubDrawDescriptor* D, MubItemStateFlags S) override
    {
        thumbs.push_back(D->GetDrawRect());
        MubStandardListItemView::DrawThumb(AItem, D, S);
    }
    void DrawTextW(MubItem* AItem, MubDrawDescriptor* D, MubItemStateFlags S) override
    {
        texts.push_back(D->GetDrawRect());
        MubStandardListItemView::DrawTextW(AItem, D, S);
    }
    std::vector<TRect> thumbs, texts;
};

// Makes an item with a w x h bitmap whose content does not matter, since the tests look at the
// rectangle and not at the pixels.
std::unique_ptr<MubStandardListItem> ItemWithPicture(int w, int h, const UnicodeString& caption = u"Item")
{
    auto item = std::make_unique<MubStandardListItem>(caption);
    auto* container = new MubBitmapContainer;
    container->GetBitmap()->SetSize(w, h);
    item->SetGraphicContainer(container);
    // A new container starts with one reference, and the item takes its own. Giving up the first
    // leaves the item as the sole holder, so the picture goes when the item does.
    container->Release();
    return item;
}

class StandardListItemViewTest : public ::testing::Test
{
protected:
    // Members are built in the order they are declared, so app comes before view and its
    // initialiser touches Application before the view exists. The comma expression gives app the
    // value 0; it is there for that call alone. Declaring app after view would turn the order
    // round.
    StandardListItemViewTest() : app((Application->ProcessMessages(), 0)) {}
    int app;
    RecordingView view;
};

} // namespace

TEST_F(StandardListItemViewTest, ThumbRectKeepsFitsOrStretchesThePicture)
{
    struct Case
    {
        int w, h;
        bool stretch;
        TRect expected;
    };
    const TRect area(10, 20, 110, 100); // 100 by 80
    // Small pictures grow only when stretching is on, while larger ones are reduced either way.
    // For 200 x 50 the width decides: 100 x 25, with the top at 20 + 55 / 2 = 47 rounded down. For
    // 50 x 90 the height decides: 80 / 90 of 50 is 44, centred from 38 to 82.
    const Case cases[] = {
        {20, 20, false, TRect(50, 50, 70, 70)},   // smaller: its own size, centred
        {20, 20, true, TRect(20, 20, 100, 100)},  // stretched: 80 by 80, centred
        {200, 50, false, TRect(10, 47, 110, 72)}, // larger: 100 by 25
        {200, 50, true, TRect(10, 47, 110, 72)},
        {50, 90, false, TRect(38, 20, 82, 100)}, // taller than the area: fitted to its height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.stretch ? " stretched" : ""));
        view.SetStretchSmallThumb(c.stretch);
        auto item = ItemWithPicture(c.w, c.h);
        EXPECT_EQ(view.ComputeThumbRect(item.get(), area), c.expected);
    }
    MubStandardListItem plain(u"no picture");
    // An item without a picture, like an area without width below, gives a zero rectangle rather
    // than an empty one placed inside the area.
    EXPECT_EQ(view.ComputeThumbRect(&plain, area), TRect(0, 0, 0, 0));
    auto item = ItemWithPicture(20, 20);
    EXPECT_EQ(view.ComputeThumbRect(item.get(), TRect(0, 0, 0, 10)), TRect(0, 0, 0, 0));
}

TEST_F(StandardListItemViewTest, ThumbSizeSplitsTheCell)
{
    view.SetLayout(lThumbText);
    EXPECT_EQ(view.GetThumbSize(), 30);
    // Zero and anything from -100 down are ignored, and the former size stays in force.
    for (int refused : {0, -100, -1000}) {
        view.SetThumbSize(refused);
        EXPECT_EQ(view.GetThumbSize(), 30) << refused;
    }
    struct Case
    {
        MubThumbAlignment alignment;
        int thumbSize;
        TRect cell;
        TRect thumb, text;
    };
    // A positive size is in pixels and a negative one a percentage of the cell: -50 of 120 gives
    // 60. The split is measured from the left or top, so for the right and bottom alignments the
    // size is the caption's share: 40 of 120 leaves the picture 40 to 120. A size beyond the cell
    // is cut to it, so 30 in a cell 20 wide gives the picture all 20 and the caption an empty
    // rectangle at the edge.
    const Case cases[] = {
        {taThumbTop, -50, TRect(0, 0, 100, 120), TRect(0, 0, 100, 60), TRect(0, 60, 100, 120)},
        {taThumbBottom, 40, TRect(0, 0, 100, 120), TRect(0, 40, 100, 120), TRect(0, 0, 100, 40)},
        {taThumbLeft, 30, TRect(0, 0, 20, 50), TRect(0, 0, 20, 50), TRect(20, 0, 20, 50)},
        {taThumbRight, 30, TRect(0, 0, 100, 50), TRect(30, 0, 100, 50), TRect(0, 0, 30, 50)},
        {taThumbLeft, -25, TRect(10, 10, 110, 60), TRect(10, 10, 35, 60), TRect(35, 10, 110, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alignment << " " << c.thumbSize);
        view.SetThumbAlignment(c.alignment);
        view.SetThumbSize(c.thumbSize);
        TBitmap target(200, 200);
        MubDrawDescriptor d(&target, c.cell, nullptr);
        auto item = ItemWithPicture(8, 8);
        // The view is shared by all cases, so the records of the one before must go first.
        view.thumbs.clear();
        view.texts.clear();
        view.DrawItem(item.get(), &d, MubItemView::MubItemStateFlags());
        ASSERT_EQ(view.thumbs.size(), 1u);
        ASSERT_EQ(view.texts.size(), 1u);
        EXPECT_EQ(view.thumbs[0], c.thumb);
        EXPECT_EQ(view.texts[0], c.text);
        // Drawing narrows the descriptor for each part, but it has to hand it back with the full
        // cell and with no saved state left over.
        EXPECT_EQ(d.GetDrawRect(), c.cell);
        EXPECT_EQ(d.StateCount(), 0);
    }
}

TEST_F(StandardListItemViewTest, UnskinnedSelectionAndFocusMarks)
{
    TBitmap target(60, 60);
    target.Canvas()->Brush()->SetColor(clWhite);
    // A white ground shows which pixels the marks have touched.
    target.Canvas()->FillRect(TRect(0, 0, 60, 60));
    MubDrawDescriptor d(&target, TRect(10, 10, 50, 50), nullptr);
    // With an empty caption no text can fall on the pixels sampled below.
    MubStandardListItem item(u"");
    MubItemView::MubItemStateFlags states;
    states << sfSelected << sfFocused;
    view.DrawItem(&item, &d, states);
    TCanvas* c = target.Canvas();
    // The selection fills the cell from its first pixel, (10,10), through to the centre.
    EXPECT_EQ(c->Pixels(30, 30), TColor(0x8F8F8F));
    EXPECT_EQ(c->Pixels(10, 10), TColor(0x8F8F8F));
    // The frame lies 2 pixels outside the cell, without fill between.
    EXPECT_EQ(c->Pixels(8, 8), clBlack);
    EXPECT_EQ(c->Pixels(51, 30), clBlack);
    EXPECT_EQ(c->Pixels(30, 51), clBlack);
    EXPECT_EQ(c->Pixels(9, 9), clWhite);
    EXPECT_EQ(c->Pixels(7, 7), clWhite);
}

TEST_F(StandardListItemViewTest, CaptionIsPlacedByAlignmentAndCutFromTheLeft)
{
    TBitmap target(300, 40);
    TCanvas* canvas = target.Canvas();
    canvas->Font()->SetName(u"Tahoma");
    MubStandardListItem item(u"Caption");
    // Measured on the canvas that is drawn on and after the font is chosen, since the expected
    // offsets depend on this width.
    const int w = canvas->TextWidth(u"Caption");
    // Goes column by column from the left and returns the first x with a pixel that is not white,
    // or -1 if there is none. It needs the ground to be white beforehand.
    auto leftmostInk = [&](const TRect& r) {
        for (int x = r.left; x < r.right; ++x) {
            for (int y = r.top; y < r.bottom; ++y) {
                if (canvas->Pixels(x, y) != clWhite) {
                    return x;
                }
            }
        }
        return -1;
    };
    struct Case
    {
        TAlignment alignment;
        int width;
        int offset;
    };
    // The left-justified row has to come first, because it sets the reference for the others.
    const Case cases[] = {
        {taLeftJustify, 200, 0}, {taRightJustify, 200, 200 - w}, {taCenter, 200, (200 - w) / 2}};
    int inkAtLeft = -1;
    for (const Case& c : cases) {
        // The brush is set again in every pass so that the fill is solid white whatever the
        // painting before left in it.
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(clWhite);
        canvas->FillRect(TRect(0, 0, 300, 40));
        view.SetCaptionAlignment(c.alignment);
        const TRect r(10, 0, 10 + c.width, 40);
        MubDrawDescriptor d(&target, r, nullptr);
        view.DrawTextW(&item, &d, MubItemView::MubItemStateFlags());
        const int ink = leftmostInk(r);
        if (c.alignment == taLeftJustify) {
            // Ink may start a little to the right of where the text is placed. That distance,
            // found in the left-justified case, is subtracted from the others, so what remains is
            // the shift due to the alignment.
            inkAtLeft = ink - 10;
        }
        EXPECT_EQ(ink - 10 - inkAtLeft, c.offset) << c.alignment;
    }
    // Too wide: cut with "..." and drawn from the left edge even when centred.
    canvas->Brush()->SetStyle(bsSolid);
    canvas->FillRect(TRect(0, 0, 300, 40));
    view.SetCaptionAlignment(taCenter);
    MubStandardListItem longItem(u"A caption far too long for its little cell");
    MubDrawDescriptor d(&target, TRect(10, 0, 70, 40), nullptr);
    view.DrawTextW(&longItem, &d, MubItemView::MubItemStateFlags());
    // Centring a text wider than its cell would start it left of the cell. Ink at the same
    // distance as in the left-justified case shows that it starts at 10, and the next check shows
    // that nothing is drawn from 70 on.
    EXPECT_EQ(leftmostInk(TRect(0, 0, 300, 40)) - 10, inkAtLeft);
    EXPECT_EQ(leftmostInk(TRect(70, 0, 300, 40)), -1);
}

TEST_F(StandardListItemViewTest, BackgroundNamesCarryTheStates)
{
    MubStandardListItem item(u"x");
    // The name is made of the view's skin prefix, or Default when none is set, then Background and
    // the state names. This call needs no descriptor.
    EXPECT_EQ(view.BuildBackgroundRectNamePrefix(&item, nullptr, MubItemView::MubItemStateFlags()),
              UnicodeString(u"ItemViews.Default.Background."));
    MubItemView::MubItemStateFlags states;
    // Added as focused, then selected, yet the name has Selected first: the order is that of the
    // state prefix, not of insertion.
    states << sfFocused << sfSelected;
    EXPECT_EQ(view.BuildBackgroundRectNamePrefix(&item, nullptr, states),
              UnicodeString(u"ItemViews.Default.Background.Selected.Focused."));
    view.SetSkinPrefix(u"Projects");
    EXPECT_EQ(view.BuildBackgroundRectNamePrefix(&item, nullptr, MubItemView::MubItemStateFlags()),
              UnicodeString(u"ItemViews.Projects.Background."));
}
