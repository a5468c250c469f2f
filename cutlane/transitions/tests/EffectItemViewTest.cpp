// The effect item view in a grid: what a cell draws, where it answers the mouse, the caption
// editor and the drag window.

#include "cutlane/transitions/tests/TransitionGrid.h"

#include "widgets/itemview/Mubselecteditems.h"
#include "widgets/itemview/Mubselecteditemsgrouped.h"

#include "platform/testing/ScratchFolder.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// All three components are equal, so the value reads the same as a class-library colour and as the
// 0x00RRGGBB of PixelRgb.
constexpr TColor kBack = 0x404040;

// A 32-bit bitmap filled with the background, so that a pixel left undrawn can be told by its
// colour.
std::unique_ptr<TBitmap> Target(int width, int height)
{
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf32bit);
    bitmap->SetSize(width, height);
    bitmap->Canvas()->Brush()->SetColor(kBack);
    bitmap->Canvas()->FillRect(Rect(0, 0, width, height));
    return bitmap;
}

// Draws one cell straight through the item view, without the container, and compares single pixels
// with the still.
TEST(EffectItemViewTest, GridCellDrawsTheStillPreviewAboveTheCaption)
{
    TransitionGrid grid;
    auto* item = static_cast<BaseEffectItem*>(grid.collection->GetItem(0));
    auto target = Target(104, 75);
    MubDrawDescriptor descriptor(target.get(), Rect(0, 0, 104, 75), nullptr);
    grid.itemView->DrawItem(item, &descriptor, MubStateFlags());
    // The 145 x 82 still is stretched into the 96 x 54 thumbnail at (4, 3).
    EXPECT_EQ(PixelRgb(target.get(), 4, 3), PixelRgb(item->GetImage(), 0, 0));
    // The last pixel of the thumbnail, 4 + 96 - 1 across and 3 + 54 - 1 down, shows the last pixel
    // of the still.
    EXPECT_EQ(PixelRgb(target.get(), 99, 56), PixelRgb(item->GetImage(), 144, 81));
    // The column just left of the thumbnail and the row just below it must still be background.
    EXPECT_EQ(PixelRgb(target.get(), 3, 3), 0x404040u);
    EXPECT_EQ(PixelRgb(target.get(), 50, 57), 0x404040u);
    // Some of the caption's pixels below the thumbnail differ from the background.
    int text = 0;
    // Covers the caption's band inside the cell. Only a minimum count is asked for, as the exact
    // pixels depend on the font.
    for (int y = 58; y < 70; ++y) {
        for (int x = 7; x < 97; ++x) {
            text += PixelRgb(target.get(), x, y) != 0x404040u;
        }
    }
    EXPECT_GT(text, 20);
    EXPECT_EQ(descriptor.GetDrawRect(), Rect(0, 0, 104, 75));
}

// The grid is built with both of its flags off, and the cell must then show no picture and no
// caption either.
TEST(EffectItemViewTest, WithoutPictureACellsStayEmpty)
{
    TransitionGrid grid(false, false);
    auto target = Target(104, 75);
    MubDrawDescriptor descriptor(target.get(), Rect(0, 0, 104, 75), nullptr);
    grid.itemView->DrawItem(grid.collection->GetItem(0), &descriptor, MubStateFlags());
    // Every third pixel in both directions is sampled; the first one that differs ends the test
    // and names its place.
    for (int y = 0; y < 75; y += 3) {
        for (int x = 0; x < 104; x += 3) {
            ASSERT_EQ(PixelRgb(target.get(), x, y), 0x404040u) << x << "," << y;
        }
    }
}

// Checks the geometry that the mouse, the caption editor and the drag window rely on.
TEST(EffectItemViewTest, HitTestCaptionRectAndDragWindowSize)
{
    TransitionGrid grid;
    MubItem* item = grid.collection->GetItem(0);
    const TRect cell = grid.view->GetItemRect(0);
    struct Case
    {
        // Offsets from the cell's corner. In a cell of 104 x 75 the answering area is inset by 3
        // pixels, and its far edges 101 and 72 still belong to it.
        int dx, dy;
        bool hit;
    } cases[] = {{3, 3, true},    {2, 3, false},    {3, 2, false},
                 {101, 72, true}, {102, 72, false}, {101, 73, false}};
    // The hit test takes positions in the view's coordinates, so the corner of the cell is added
    // to each offset.
    for (const Case& c : cases) {
        EXPECT_EQ(grid.itemView->ItemHitTest(cell.left + c.dx, cell.top + c.dy, item, cell), c.hit)
            << c.dx << "," << c.dy;
    }
    EXPECT_EQ(grid.itemView->GetCaptionRect(item),
              TRect(cell.left + 7, cell.top + 58, cell.right - 7, cell.bottom - 3));
    EXPECT_EQ(grid.itemView->GetCaptionRect(nullptr), TRect());
    // The window is the 96 x 54 thumbnail with 24 pixels around it: 96 + 48 = 144 and 54 + 48 =
    // 102.
    EXPECT_EQ(grid.itemView->GetDraggedItemsWindowSize(5), TSize(144, 102));
    EXPECT_EQ(grid.itemView->GetColumnIndexAt(10), -1);
}

// Follows the selection through three choices: all categories, a single one, and an index past the
// last.
TEST(EffectItemViewTest, CategorySelectionSelectsTheFirstShownItemInTheGrid)
{
    TransitionGrid grid;
    auto* selection = dynamic_cast<MubSelectedItemsGrouped*>(grid.view->GetSelectedItems());
    ASSERT_TRUE(selection);
    grid.collection->SetCategory(-1);
    ASSERT_EQ(selection->GetCount(), 1);
    EXPECT_EQ(selection->GetFirstSelectedItem(), grid.collection->GetItem(0));
    grid.collection->SetCategory(5);
    // GetItem(0) is asked again after the change, since index 0 now means the first item of
    // category 5.
    EXPECT_EQ(selection->GetFirstSelectedItem(), grid.collection->GetItem(0));
    EXPECT_EQ(static_cast<VideoComposeItem*>(selection->GetFirstSelectedItem())->GetComposeID(), 6001);
    // Beyond the enabled categories nothing is shown and nothing selected anew.
    selection->Clear();
    // Had the selection not been emptied before, an item left over from category 5 could be
    // counted below. The indices run from 0 to 27, so 28 is the first one without a category.
    grid.collection->SetCategory(28);
    EXPECT_EQ(grid.collection->GetCount(), 0);
    EXPECT_EQ(selection->GetCount(), 0);
}

// Gives the caption tests a grid with all categories shown and its first item, which belongs to
// the collection and not to the fixture.
class CaptionEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid_.collection->SetCategory(-1);
        item_ = static_cast<BaseEffectItem*>(grid_.collection->GetItem(0));
    }
    // A press and a click on the first cell's caption.
    void ClickCaption()
    {
        // The rectangle is asked for at each call and its centre is hit, so the helper does not
        // depend on where the cell lies.
        const TRect caption = grid_.itemView->GetCaptionRect(item_);
        const int x = (caption.left + caption.right) / 2, y = (caption.top + caption.bottom) / 2;
        // The press comes before the click, in the order in which a real mouse delivers them.
        grid_.itemView->MouseDown(mbLeft, TShiftState(), x, y);
        grid_.itemView->MouseClick(mbLeft, TShiftState(), x, y);
    }
    TransitionGrid grid_;
    BaseEffectItem* item_ = nullptr;
};

// Read-only is the initial state. Both ways into the editor are tried, the direct call and the
// click on the caption with its timer.
TEST_F(CaptionEditTest, ReadOnlyNeverOpens)
{
    EXPECT_TRUE(grid_.itemView->GetReadOnly());
    EXPECT_FALSE(grid_.itemView->StartCaptionEdit());
    // The container gets the focus first, so that a lack of focus cannot be the reason why the
    // timer does not play.
    grid_.container->SetFocus();
    ClickCaption();
    EXPECT_NE(grid_.itemView->GetClickEditTimer()->GetState(), asPlaying);
    EXPECT_FALSE(grid_.itemView->IsEditing());
}

// The cases build on one another: each starts from the caption the one before left, so their order
// matters.
TEST_F(CaptionEditTest, CommitTrimsAndIgnoresBlankOrUnchangedText)
{
    grid_.itemView->SetReadOnly(false);
    int edited = 0;
    grid_.itemView->OnCaptionEdited = [&](TObject*, BaseEffectItem* item) {
        EXPECT_EQ(item, item_);
        ++edited;
    };
    struct Case
    {
        // The last column is the running total of notifications, not the number for the one case.
        // The first two texts trim to the old caption or to nothing and leave it at 0; the third
        // changes the caption and makes it 1.
        const char16_t* typed;
        const char16_t* caption;
        int edits;
    } cases[] = {{u"  Fade Solid  ", u"Fade Solid", 0},
                 {u"   ", u"Fade Solid", 0},
                 {u" Plain Fade ", u"Plain Fade", 1}};
    for (const Case& c : cases) {
        ASSERT_TRUE(grid_.itemView->StartCaptionEdit());
        ASSERT_TRUE(grid_.itemView->IsEditing());
        TspSkinEdit* editor = grid_.itemView->GetCaptionEditor();
        // The editor opens with the current caption, which in a later case is the result of the
        // earlier ones.
        EXPECT_EQ(editor->Text(), item_->GetCaption());
        EXPECT_EQ(editor->MaxLength(), 128);
        EXPECT_EQ(editor->Alignment(), taCenter);
        editor->SetText(c.typed);
        grid_.itemView->EndCaptionEdit();
        EXPECT_FALSE(grid_.itemView->IsEditing());
        EXPECT_EQ(item_->GetCaption(), c.caption);
        EXPECT_EQ(edited, c.edits);
    }
    // Esc leaves the old caption.
    ASSERT_TRUE(grid_.itemView->StartCaptionEdit());
    // The key handler is called directly, without a window message. The key sits in a variable
    // because the handler takes it by reference.
    grid_.itemView->GetCaptionEditor()->SetText(u"Other");
    WORD esc = VK_ESCAPE;
    grid_.itemView->GetCaptionEditor()->OnKeyDown(grid_.itemView->GetCaptionEditor(), esc, TShiftState());
    EXPECT_FALSE(grid_.itemView->IsEditing());
    EXPECT_EQ(item_->GetCaption(), u"Plain Fade");
    // The owner may refuse.
    grid_.itemView->OnCaptionEditing = [](TObject*, BaseEffectItem*, bool& allow) { allow = false; };
    // The callback answers through its reference parameter, and a false there makes
    // StartCaptionEdit return false.
    EXPECT_FALSE(grid_.itemView->StartCaptionEdit());
    // Setting ReadOnly cancels an open edit.
    grid_.itemView->OnCaptionEditing = nullptr;
    // This edit can open only because the refusing callback was taken off just before.
    ASSERT_TRUE(grid_.itemView->StartCaptionEdit());
    grid_.itemView->SetReadOnly(true);
    EXPECT_FALSE(grid_.itemView->IsEditing());
}

// Rows holding near-white text pixels in the knob area.
int WhiteRows(TBitmap* bitmap, const TRect& area)
{
    // Counts a row once, however many white pixels it has, so the result follows the height of the
    // digits and not how many there are.
    int rows = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const uint32_t p = PixelRgb(bitmap, x, y);
            // White means above 200 in each of the three components. PixelRgb has already cleared
            // the top byte, so the last shift needs no mask.
            if ((p & 0xFF) > 0xC8 && ((p >> 8) & 0xFF) > 0xC8 && (p >> 16) > 0xC8) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

// A collection of plain items to drag many of at once.
class ManyItems : public BaseEffectCollection
{
public:
    // Adds the items first and then sets a picture that already has the size of the thumbnail, 96
    // x 54.
    explicit ManyItems(int count) : BaseEffectCollection(nullptr)
    {
        SetAllowItemsDestroying(true);
        for (int i = 0; i < count; ++i) {
            Add(new BaseEffectItem(u"Item"));
        }
        SetLargeImage(SolidPng(96, 54, kPictureA).get());
    }
    // Items share the base picture whatever the position, so a thousand of them need no rendering
    // of their own.
    TBitmap* GeneratePreview(BaseEffectItem*, double) override { return GetBasePreview(); }
};

// Draws the drag window for 1, 999 and 1000 selected items and compares how tall the count in the
// knob is.
TEST(EffectDragWindowTest, KnobCountsTheItemsWithTheSmallerFontFromAThousand)
{
    TransitionGrid grid;
    ManyItems many(1000);
    grid.container->SetCollection(&many);
    MubSelectedItems* selection = grid.view->GetSelectedItems();
    // With multiple selection on, each Select below adds an item to those already chosen; the
    // count of 1000 relies on it.
    selection->SetMultiSelect(true);
    // Returns the drawn window and hands back the alpha that DrawDragInfo chose. It starts at 255,
    // so the expected 200 for an accepted drop and 150 for a refused one must come from the call.
    auto draw = [&](bool accepted, uint8_t& alpha) {
        auto target = std::make_unique<TBitmap>();
        target->SetPixelFormat(pf32bit);
        target->SetSize(144, 102);
        target->Canvas()->Brush()->SetColor(clBlack);
        target->Canvas()->FillRect(Rect(0, 0, 144, 102));
        // Opaque, as where the skin's frame and knob lie: the text keeps the alpha under it.
        for (int y = 0; y < 102; ++y) {
            auto* row = static_cast<uint8_t*>(target->ScanLine(y));
            for (int x = 0; x < 144; ++x) {
                row[x * 4 + 3] = 255;
            }
        }
        MubDrawDescriptor descriptor(target.get(), Rect(0, 0, 144, 102), nullptr);
        alpha = 255;
        grid.itemView->DrawDragInfo(&descriptor, accepted, 0, TRect(), alpha);
        EXPECT_EQ(descriptor.GetDrawRect(), Rect(0, 0, 144, 102));
        return target;
    };
    const TRect knob(84, 12, 132, 60);
    uint8_t alpha = 0;
    selection->Select(0);
    auto one = draw(true, alpha);
    EXPECT_EQ(alpha, 200);
    // With a single item the knob area holds no white text, so no count is drawn.
    EXPECT_EQ(WhiteRows(one.get(), knob), 0);
    // The thumbnail at (24, 24), opaque, premultiplied for the layered window.
    const uint32_t picture = PixelRgb(many.GetLargeImage()->Bitmap(), 0, 0);
    // The point (30, 30) lies well inside the thumbnail, away from its edge.
    const uint32_t shown = PixelRgb(one.get(), 30, 30);
    for (int shift : {0, 8, 16}) {
        // A difference of one per component is allowed for rounding when the colours are
        // multiplied by alpha.
        EXPECT_NEAR(int((shown >> shift) & 0xFF), int((picture >> shift) & 0xFF), 1);
    }
    // One pixel left of the thumbnail the black of the target is still there.
    EXPECT_EQ(PixelRgb(one.get(), 23, 30), 0u);
    // Item 0 is selected already, so indices 1 to 998 bring the count to 999, the last one with
    // three digits.
    for (int i = 1; i < 999; ++i) {
        selection->Select(i);
    }
    auto nineHundred = draw(false, alpha);
    EXPECT_EQ(alpha, 150);
    // One more item makes 1000, where the font has to change.
    selection->Select(999);
    ASSERT_EQ(selection->GetCount(), 1000);
    auto thousand = draw(true, alpha);
    const int tall = WhiteRows(nineHundred.get(), knob);
    const int small = WhiteRows(thousand.get(), knob);
    // Both counts must be visible at all, or the comparison of their heights would prove nothing.
    EXPECT_GT(tall, 0);
    EXPECT_GT(small, 0);
    EXPECT_LT(small, tall);
    // The expectations above do not end the test when they fail, so the two pictures are kept for
    // looking at in that case as well.
    TestSupport::ScratchFolder scratch("drag");
    for (auto& [name, bitmap] : {std::pair{"999", nineHundred.get()}, std::pair{"1000", thousand.get()}}) {
        TPngImage png;
        png.Assign(bitmap);
        const std::string file = scratch.Path().string() + "/drag-" + name + ".png";
        png.SaveToFile(UnicodeString(Platform::Utf8ToUtf16(file)));
        TestSupport::KeepArtifact(file, std::string("effects-drag-") + name + ".png");
    }
    // The list of many items is declared after the grid and so is destroyed before it; the
    // container must be back on its own collection by then.
    grid.container->SetCollection(grid.collection.get());
}

} // namespace
