// The extended list item view in a container over a stack view: the arrangements the program
// measures (the chapter row, the preset tile), thumbnails fitted or cropped, the greyed icon of a
// selected category row, the hit rim of tiles; renaming in place (read only by default, the
// second click on a selected caption, Enter, Escape, blank or unchanged texts, a refusing
// handler); and hints only for texts that do not fit, and the item's own hint over a thumbnail.

#include "ViewFixtures.h"

#include "widgets/itemview/Extendedlistitemview.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubselecteditems.h"
#include "widgets/itemview/Mubstackview.h"
#include "widgets/itemview/Mubstandardlistcollection.h"

#include "platform/testing/AccessibleObjects.h"
#include "platform/testing/EventPump.h"
#include "platform/testing/VclPrinters.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinWindows.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using ItemViewTest::FrozenClock;

// Records where the thumbnail and caption painters draw.
class RecordingView : public ExtendedListItemView
{
public:
    RecordingView() : ExtendedListItemView(nullptr) {}
    void DrawThumb(MubItem* AItem, MubDrawDescriptor* D, MubItemStateFlags S) override
    {
        thumbs.push_back(D->GetDrawRect());
        ExtendedListItemView::DrawThumb(AItem, D, S);
    }
    void DrawTextW(MubItem* AItem, MubDrawDescriptor* D, MubItemStateFlags S) override
    {
        texts.push_back(D->GetDrawRect());
        ExtendedListItemView::DrawTextW(AItem, D, S);
    }
    std::vector<TRect> thumbs, texts;
};

// Keeps the hints the item view asks it to show.
class Stack : public MubStackView
{
public:
    Stack() : MubStackView(nullptr) {}
    void ShowHint(int X, int Y, const UnicodeString& Text) override
    {
        shown.push_back(Text);
        hintAt = TPoint(X, Y);
        MubStackView::ShowHint(X, Y, Text);
    }
    std::vector<UnicodeString> shown;
    TPoint hintAt;
};

// A container of 400 by 300 on a shown form with a stack view, the recording view and a list of
// extended items.
class ExtendedListTest : public ::testing::Test
{
protected:
    ExtendedListTest()
    {
        MubContainer::SetSharedAnimationClock(FrozenClock::Instance());
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 440, 340);
        collection = std::make_unique<MubStandardListCollection>(nullptr);
        collection->SetAllowItemsDestroying(true);
        for (const char16_t* caption : {u"First chapter", u"Second chapter", u"Third"}) {
            auto* item = new ExtendedListItem(caption);
            collection->Add(item);
        }
        container = new MubContainer(form.get());
        container->SetParent(form.get());
        container->SetBounds(0, 0, 400, 300);
        view.SetAllowSoftScroll(false);
        view.SetItemHeight(96);
        container->SetView(&view);
        container->SetItemView(&itemView);
        container->SetCollection(collection.get());
        skin = std::make_unique<TspSkinData>(nullptr);
        itemView.SetSkinData(skin.get());
        itemView.SetSkinDataName(u"none");
        form->Show();
    }
    ~ExtendedListTest() override
    {
        form.reset();
        collection.reset();
        MubContainer::SetSharedAnimationClock(nullptr);
    }
    // The list takes the keyboard focus in the active form.
    bool FocusList()
    {
        SetForegroundWindow(form->Handle());
        container->SetFocus();
        return TestSupport::PumpUntil([&] { return container->Focused(); }, 30000);
    }
    ExtendedListItem* Item(int i) { return static_cast<ExtendedListItem*>(collection->GetItem(i)); }
    void Draw(const TRect& cell, MubItem* item, MubItemView::MubItemStateFlags states = {},
              TBitmap* target = nullptr)
    {
        TBitmap own(500, 400);
        MubDrawDescriptor d(target ? target : &own, cell, nullptr);
        itemView.thumbs.clear();
        itemView.texts.clear();
        itemView.DrawItem(item, &d, states);
    }
    void Picture(ExtendedListItem* item, int w, int h, TColor left, TColor right)
    {
        auto* c = new MubBitmapContainer;
        TBitmap* b = c->GetBitmap();
        b->SetSize(w, h);
        b->Canvas()->Brush()->SetColor(left);
        b->Canvas()->FillRect(TRect(0, 0, w / 2, h));
        b->Canvas()->Brush()->SetColor(right);
        b->Canvas()->FillRect(TRect(w / 2, 0, w, h));
        item->SetGraphicContainer(c);
        c->Release();
    }

    std::unique_ptr<TForm> form;
    std::unique_ptr<MubStandardListCollection> collection;
    std::unique_ptr<TspSkinData> skin;
    MubContainer* container = nullptr;
    Stack view;
    RecordingView itemView;
};

} // namespace

TEST_F(ExtendedListTest, TheChapterRowAndThePresetTileArrangements)
{
    // The chapter list: rows 96 high, thumbnail 138 by 78 beside the caption, framed, light grey.
    itemView.SetLayout(lThumbText);
    itemView.SetThumbAlignment(taThumbLeft);
    itemView.SetThumbnailWidth(138);
    itemView.SetThumbnailHeight(78);
    itemView.SetThumbnailFrame(true);
    itemView.SetStyle(elsLightGray);
    Draw(TRect(10, 100, 390, 196), Item(0));
    ASSERT_EQ(itemView.thumbs.size(), 1u);
    EXPECT_EQ(itemView.thumbs[0], TRect(19, 109, 157, 187));
    ASSERT_EQ(itemView.texts.size(), 1u);
    EXPECT_EQ(itemView.texts[0].left, 10 + 159);
    EXPECT_EQ(itemView.texts[0].right, 390 - 9);

    // The preset grid: 160 by 90 above the caption, general style.
    itemView.SetThumbAlignment(taThumbTop);
    itemView.SetThumbnailWidth(160);
    itemView.SetThumbnailHeight(90);
    itemView.SetThumbnailFrame(false);
    itemView.SetStyle(elsGeneral);
    Draw(TRect(0, 0, 180, 130), Item(0));
    ASSERT_EQ(itemView.thumbs.size(), 1u);
    EXPECT_EQ(itemView.thumbs[0], TRect(10, 3, 170, 93));
    ASSERT_EQ(itemView.texts.size(), 1u);
    EXPECT_EQ(itemView.texts[0], TRect(7, 94, 173, 125));

    // Without skin data the standard painter draws (the grey selection of the plain look).
    itemView.SetSkinData(nullptr);
    TBitmap target(200, 200);
    MubItemView::MubItemStateFlags selected;
    selected << sfSelected;
    Draw(TRect(0, 0, 180, 130), Item(0), selected, &target);
    EXPECT_EQ(target.Canvas()->Pixels(1, 1), TColor(0x8F8F8F));
}

TEST_F(ExtendedListTest, ThumbnailsAreFittedOrCropped)
{
    itemView.SetThumbnailWidth(160);
    itemView.SetThumbnailHeight(90);
    struct Case
    {
        int w, h;
        bool crop;
        TRect placement;
    };
    const Case cases[] = {
        {400, 100, true, TRect(-100, 0, 260, 90)}, // 0.9: 360 by 90, the middle 160 shows
        {400, 100, false, TRect(0, 25, 160, 65)},  // 0.4: 160 by 40 at oy 25
        {80, 90, false, TRect(40, 0, 120, 90)},
        {80, 90, true, TRect(0, -45, 160, 135)},
    };
    for (const Case& c : cases) {
        itemView.CropThumbnails = c.crop;
        EXPECT_EQ(itemView.ThumbnailPlacement(c.w, c.h), c.placement) << c.w << "x" << c.h << " " << c.crop;
    }
    // Drawn: with cropping the left half (red) and the right half (blue) meet in the middle.
    itemView.SetLayout(lThumb);
    Picture(Item(0), 400, 100, TColor(0x0000FF), TColor(0xFF0000));
    TBitmap target(200, 130);
    itemView.CropThumbnails = true;
    Draw(TRect(0, 0, 200, 130), Item(0), {}, &target);
    ASSERT_EQ(itemView.thumbs.size(), 1u);
    const TRect t = itemView.thumbs[0];
    EXPECT_EQ(t, TRect(20, 20, 180, 110));
    TCanvas* c = target.Canvas();
    EXPECT_EQ(c->Pixels(t.left + 2, t.top + 2), TColor(0x0000FF));
    EXPECT_EQ(c->Pixels(t.left + 75, t.top + 45), TColor(0x0000FF));
    EXPECT_EQ(c->Pixels(t.left + 85, t.top + 45), TColor(0xFF0000));
    EXPECT_EQ(c->Pixels(t.right - 2, t.bottom - 2), TColor(0xFF0000));
    // Fitted: the picture's rows are 25 .. 64 of the thumbnail, the margins stay a new bitmap's.
    itemView.CropThumbnails = false;
    Draw(TRect(0, 0, 200, 130), Item(0), {}, &target);
    EXPECT_EQ(c->Pixels(t.left + 2, t.top + 26), TColor(0x0000FF));
    EXPECT_EQ(c->Pixels(t.left + 2, t.top + 64), TColor(0x0000FF));
    TBitmap fresh(1, 1);
    EXPECT_EQ(c->Pixels(t.left + 2, t.top + 10), fresh.Canvas()->Pixels(0, 0));
    EXPECT_EQ(c->Pixels(t.left + 2, t.top + 70), fresh.Canvas()->Pixels(0, 0));
}

TEST_F(ExtendedListTest, ASelectedCategoryRowDrawsItsIconGreyed)
{
    TImageList images(nullptr);
    images.SetSize(16, 16);
    for (TColor colour : {TColor(0x0000FF), TColor(0x00FF00), TColor(0xFF0000), TColor(0x00C0FF)}) {
        TBitmap b(16, 16);
        b.Canvas()->Brush()->SetColor(colour);
        b.Canvas()->FillRect(TRect(0, 0, 16, 16));
        images.Add(&b, nullptr);
    }
    itemView.SetSmallImages(&images);
    itemView.SetLayout(lColumns);
    itemView.SetThumbAlignment(taThumbLeft);
    Item(0)->SetImageIndex(3);
    TBitmap target(300, 40), normal(16, 16), greyed(16, 16);
    images.Draw(normal.Canvas(), 0, 0, 3, true);
    images.Draw(greyed.Canvas(), 0, 0, 3, false);
    ASSERT_NE(normal.Canvas()->Pixels(8, 8), greyed.Canvas()->Pixels(8, 8));
    MubItemView::MubItemStateFlags selected;
    selected << sfSelected;
    Draw(TRect(0, 0, 300, 40), Item(0), selected, &target);
    ASSERT_EQ(itemView.thumbs.size(), 1u);
    EXPECT_EQ(itemView.thumbs[0], TRect(3, 12, 19, 28));
    EXPECT_EQ(itemView.texts[0].left, 3 + 16 + 6);
    EXPECT_EQ(target.Canvas()->Pixels(3 + 8, 12 + 8), greyed.Canvas()->Pixels(8, 8));
    Draw(TRect(0, 0, 300, 40), Item(0), {}, &target);
    EXPECT_EQ(target.Canvas()->Pixels(3 + 8, 12 + 8), normal.Canvas()->Pixels(8, 8));
    // The selected row's caption is bold: more ink than the same caption unselected (in Arial:
    // the bold face of the Tahoma stand-in draws as the regular one here).
    auto ink = [&](bool select) {
        TBitmap row(300, 40);
        row.Canvas()->Font()->SetName(u"Arial");
        row.Canvas()->Brush()->SetColor(clWhite);
        row.Canvas()->FillRect(TRect(0, 0, 300, 40));
        MubItemView::MubItemStateFlags s;
        if (select) {
            s << sfSelected;
        }
        Draw(TRect(0, 0, 300, 40), Item(0), s, &row);
        int n = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 30; x < 300; ++x) {
                n += row.Canvas()->Pixels(x, y) != clWhite;
            }
        }
        return n;
    };
    EXPECT_GT(ink(true), ink(false) * 11 / 10);
    // No icon for an index of -1.
    Item(0)->SetImageIndex(-1);
    target.Canvas()->Brush()->SetColor(clWhite);
    target.Canvas()->FillRect(TRect(0, 0, 300, 40));
    Draw(TRect(0, 0, 300, 40), Item(0), selected, &target);
    EXPECT_EQ(target.Canvas()->Pixels(3 + 8, 12 + 8), clWhite);
    itemView.SetSmallImages(nullptr);
}

TEST_F(ExtendedListTest, TilesKeepAThreePixelRimOutOfTheHitTest)
{
    const TRect cell(0, 0, 100, 80);
    itemView.SetLayout(lThumb);
    EXPECT_FALSE(itemView.ItemHitTest(0, 40, Item(0), cell));
    EXPECT_FALSE(itemView.ItemHitTest(2, 40, Item(0), cell));
    EXPECT_TRUE(itemView.ItemHitTest(3, 40, Item(0), cell));
    EXPECT_TRUE(itemView.ItemHitTest(97, 77, Item(0), cell));
    itemView.SetLayout(lText);
    EXPECT_TRUE(itemView.ItemHitTest(0, 0, Item(0), cell));
    EXPECT_TRUE(itemView.ItemHitTest(100, 80, Item(0), cell));
}

TEST_F(ExtendedListTest, RenamingIsReadOnlyByDefaultAndNeedsASecondClick)
{
    itemView.SetLayout(lThumbText);
    itemView.SetThumbAlignment(taThumbLeft);
    itemView.SetThumbnailWidth(40);
    itemView.SetThumbnailHeight(30);
    view.GetSelectedItems()->Select(0);
    EXPECT_FALSE(itemView.EditCaption());
    EXPECT_FALSE(itemView.IsEditing());

    itemView.SetReadOnly(false);
    int edited = 0;
    itemView.OnCaptionEdited = [&](TObject*, ExtendedListItem*) { ++edited; };
    const TRect caption = itemView.GetCaptionRect(Item(1));
    ASSERT_GT(caption.Width(), 0);
    ASSERT_GT(caption.Height(), 0);
    const int x = caption.left + 5, y = (caption.top + caption.bottom) / 2;
    ASSERT_TRUE(FocusList());
    ASSERT_EQ(view.GetItemAt(x, y, nullptr), Item(1));
    // The first click on an unselected item only selects it.
    itemView.MouseDown(mbLeft, TShiftState(), x, y);
    view.GetSelectedItems()->Select(1);
    itemView.MouseClick(mbLeft, TShiftState(), x, y);
    EXPECT_NE(itemView.GetClickEditTimer()->GetState(), asPlaying);
    // The second one starts the 640 ms countdown; its tick opens the editor over the caption.
    itemView.MouseDown(mbLeft, TShiftState(), x, y);
    itemView.MouseClick(mbLeft, TShiftState(), x, y);
    EXPECT_EQ(itemView.GetClickEditTimer()->GetState(), asPlaying);
    EXPECT_EQ(itemView.GetClickEditTimer()->GetIntervalMultiplier(), 64);
    itemView.GetClickEditTimer()->OnTick(nullptr);
    ASSERT_TRUE(itemView.IsEditing());
    TspSkinEdit* editor = itemView.GetCaptionEditor();
    EXPECT_EQ(editor->Text(), UnicodeString(u"Second chapter"));
    EXPECT_EQ(editor->Left(), caption.left);
    EXPECT_EQ(editor->Top(), caption.top);
    EXPECT_EQ(editor->MaxLength(), 128);

    // Blank or unchanged text keeps the caption and tells nobody.
    for (const char16_t* text : {u"   ", u"Second chapter", u"  Second chapter "}) {
        editor->SetText(text);
        WORD enter = 13;
        editor->OnKeyDown(editor, enter, TShiftState());
        EXPECT_FALSE(itemView.IsEditing());
        EXPECT_EQ(Item(1)->GetCaption(), UnicodeString(u"Second chapter"));
        EXPECT_EQ(edited, 0);
        ASSERT_TRUE(itemView.EditCaption());
    }
    // Escape drops the text.
    editor->SetText(u"Dropped");
    WORD escape = 27;
    editor->OnKeyDown(editor, escape, TShiftState());
    EXPECT_FALSE(itemView.IsEditing());
    EXPECT_EQ(Item(1)->GetCaption(), UnicodeString(u"Second chapter"));
    // Enter stores a new one, trimmed.
    ASSERT_TRUE(itemView.EditCaption());
    editor->SetText(u"  Renamed ");
    WORD enter = 13;
    editor->OnKeyDown(editor, enter, TShiftState());
    EXPECT_EQ(Item(1)->GetCaption(), UnicodeString(u"Renamed"));
    EXPECT_EQ(edited, 1);

    // A handler that refuses keeps the editor hidden; read only drops an edit in progress.
    itemView.OnCaptionEditing = [](TObject*, ExtendedListItem*, bool& allow) { allow = false; };
    EXPECT_FALSE(itemView.EditCaption());
    itemView.OnCaptionEditing = nullptr;
    ASSERT_TRUE(itemView.EditCaption());
    itemView.SetReadOnly(true);
    EXPECT_FALSE(itemView.IsEditing());
}

TEST_F(ExtendedListTest, NoEditWithoutFocusOrOnADoubleClick)
{
    itemView.SetReadOnly(false);
    itemView.SetLayout(lThumbText);
    itemView.SetThumbAlignment(taThumbLeft);
    view.GetSelectedItems()->Select(0);
    const TRect caption = itemView.GetCaptionRect(Item(0));
    const int x = caption.left + 3, y = (caption.top + caption.bottom) / 2;
    ASSERT_FALSE(container->Focused());
    itemView.MouseDown(mbLeft, TShiftState(), x, y);
    itemView.MouseClick(mbLeft, TShiftState(), x, y);
    EXPECT_NE(itemView.GetClickEditTimer()->GetState(), asPlaying);
    ASSERT_TRUE(FocusList());
    itemView.MouseDown(mbLeft, TShiftState(), x, y);
    itemView.MouseClick(mbLeft, TShiftState(), x, y);
    EXPECT_EQ(itemView.GetClickEditTimer()->GetState(), asPlaying);
    itemView.MouseDblClick(mbLeft, TShiftState(), x, y);
    EXPECT_NE(itemView.GetClickEditTimer()->GetState(), asPlaying);
    EXPECT_FALSE(itemView.IsEditing());
    // A click outside the caption starts nothing either.
    itemView.MouseDown(mbLeft, TShiftState(), 2, y);
    itemView.MouseClick(mbLeft, TShiftState(), 2, y);
    EXPECT_NE(itemView.GetClickEditTimer()->GetState(), asPlaying);
}

TEST_F(ExtendedListTest, HintsOnlyForCutTextsAndTheThumbnailsOwnHint)
{
    itemView.SetLayout(lThumbText);
    itemView.SetThumbAlignment(taThumbTop);
    itemView.SetThumbnailWidth(60);
    itemView.SetThumbnailHeight(40);
    view.SetItemHeight(70);
    Item(0)->SetCaption(u"Short");
    Item(0)->SetHint(u"the item's own hint");
    Item(1)->SetCaption(
        u"A caption much too long to fit in the cell of this list, however wide the list is made");
    const TRect fits = itemView.GetCaptionRect(Item(0));
    const TRect cut = itemView.GetCaptionRect(Item(1));
    ASSERT_GT(fits.Height(), 0);
    const int cx = (fits.left + fits.right) / 2;
    EXPECT_EQ(itemView.GetHintText(cx, (fits.top + fits.bottom) / 2), UnicodeString());
    EXPECT_EQ(itemView.GetHintText(cx, (cut.top + cut.bottom) / 2), Item(1)->GetCaption());
    // Over the thumbnail: the item's own hint, although its caption fits.
    EXPECT_EQ(itemView.GetHintText(cx, fits.top - 10), UnicodeString(u"the item's own hint"));
    // Outside the caption's columns nothing.
    EXPECT_EQ(itemView.GetHintText(fits.left - 2, (fits.top + fits.bottom) / 2), UnicodeString());
}

TEST_F(ExtendedListTest, TheSameHintOnAnotherItemShowsAgain)
{
    itemView.SetLayout(lThumb);
    Item(0)->SetHint(u"same");
    Item(1)->SetHint(u"same");
    const TRect first = view.GetItemRect(0), second = view.GetItemRect(1);
    const TPoint a((first.left + first.right) / 2, (first.top + first.bottom) / 2);
    const TPoint b((second.left + second.right) / 2, (second.top + second.bottom) / 2);
    itemView.DoShowHint(a.x, a.y);
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0], UnicodeString(u"same"));
    EXPECT_EQ(view.hintAt, TPoint(a.x, a.y + 20));
    // Again over the same item: nothing new.
    itemView.DoShowHint(a.x + 1, a.y);
    EXPECT_EQ(view.shown.size(), 1u);
    // Over another item with the same text: shown again.
    itemView.DoShowHint(b.x, b.y);
    EXPECT_EQ(view.shown.size(), 2u);
    // Leaving forgets it; an idle reset starts the hint pause countdown (phase 1).
    itemView.MouseLeave();
    itemView.DoShowHint(b.x, b.y);
    EXPECT_EQ(view.shown.size(), 3u);
    itemView.OnViewIdleReset();
    EXPECT_EQ(itemView.GetHintTimer()->Phase, 1);
    EXPECT_EQ(itemView.GetHintTimer()->GetIntervalMultiplier(), 8);
    // No hint while editing.
    itemView.MouseLeave();
    itemView.SetLayout(lThumbText);
    itemView.SetReadOnly(false);
    view.GetSelectedItems()->Select(0);
    ASSERT_TRUE(itemView.EditCaption());
    itemView.DoShowHint(b.x, b.y);
    EXPECT_EQ(view.shown.size(), 3u);
}

TEST_F(ExtendedListTest, AChangedImageIndexRepaintsTheItemAlone)
{
    container->Repaint();
    ASSERT_TRUE(TestSupport::PumpUntil([&] { return !container->GetPartialPending(); }));
    const int frames = container->GetRenderedFrames();
    Item(1)->SetImageIndex(2);
    EXPECT_EQ(Item(1)->GetImageIndex(), 2);
    EXPECT_TRUE(TestSupport::PumpUntil([&] { return container->GetRenderedFrames() > frames; }));
    // Unchanged: nothing to repaint.
    const int after = container->GetRenderedFrames();
    Item(1)->SetImageIndex(2);
    EXPECT_FALSE(container->GetPartialPending());
    EXPECT_EQ(container->GetRenderedFrames(), after);
    // An item of no collection has nobody to tell.
    ExtendedListItem loose(u"loose");
    loose.SetData(&loose);
    EXPECT_EQ(loose.GetData(), &loose);
}

// Over AT-SPI the container is a list of the collection's items, named by their captions, with
// their selection and their rows' places, before the container's scroll bars; the list follows
// the collection.
TEST_F(ExtendedListTest, AssistiveTechnologiesReadTheItemsAsAList)
{
    view.GetSelectedItems()->Select(1);
    TestSupport::AccessibleObject list = TestSupport::ReadAccessible(container);
    EXPECT_EQ(list.role, "list");
    const auto items = [&] {
        std::vector<std::string> names;
        for (const TestSupport::AccessibleObject& child : list.children) {
            if (child.role == "list item") {
                names.push_back(child.name);
            }
        }
        return names;
    };
    const char* names[] = {"First chapter", "Second chapter", "Third"};
    ASSERT_EQ(items().size(), std::size(names));
    for (size_t i = 0; i < std::size(names); ++i) {
        const TestSupport::AccessibleObject& item = list.children[i];
        EXPECT_EQ(item.role, "list item") << i;
        EXPECT_EQ(item.name, names[i]) << i;
        EXPECT_EQ(item.selected, i == 1) << i;
        EXPECT_EQ(item.rect.Height(), 96) << i;
    }
    EXPECT_EQ(list.children[1].rect.top - list.children[0].rect.top,
              view.GetItemRect(1).top - view.GetItemRect(0).top)
        << "the row below";

    collection->Add(new ExtendedListItem(u"Fourth"));
    collection->Delete(0);
    list = TestSupport::ReadAccessible(container);
    EXPECT_EQ(items(), (std::vector<std::string>{"Second chapter", "Third", "Fourth"}));
}
