// The standard group list, group and group header view, and the standard list collection and
// item: their bounds, their reports, item ownership, the header band's geometry and the expand
// button's click; and the operations the program's windows call on them.

#include "LayoutFixtures.h"

#include "platform/testing/VclPrinters.h"

#include <gtest/gtest.h>

using namespace ItemViewTest;

namespace {

// Every report of the collection, in order.
struct Reports
{
    // Takes over the collection's OnChange, replacing any handler set before. The handler holds
    // this, so a Reports must stay where it was built and not be copied. Each report is turned
    // into text at once, so the log does not depend on the description later.
    explicit Reports(MubCollection& collection)
    {
        collection.OnChange = [this](TObject*, MubEventDescription* d) { log.push_back(Describe(d)); };
    }
    Log log;
};

// An item that says when it is freed.
class WatchedItem : public MubStandardListItem
{
public:
    // The counter is held by reference and must outlive the item, since the destructor adds to it.
    WatchedItem(const UnicodeString& caption, int& freed) : MubStandardListItem(caption), freed_(freed) {}
    ~WatchedItem() override { ++freed_; }

private:
    int& freed_;
};

// Goes through the accepted and refused indexes of the group list. A report gives the old index
// and then the new one, with -1 for none.
TEST(StandardGroupsTest, ListBoundsAndReports)
{
    MubStandardListCollection collection(nullptr);
    Reports r(collection);
    auto* groups = static_cast<MubStandardGroups*>(collection.GetGroups());
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(collection.GetGroups(), groups);
    // The groups live on the stack, so the list must let go of them without freeing them.
    MubStandardGroup a(groups), b(groups), c(groups);
    EXPECT_EQ(groups->Add(&a), 0);
    // Moving a group to its own place is still reported, as groups(0,0).
    groups->Move(0, 0);
    // Indexes run from 0 to the count for Insert, and to the count less one for Move and Delete.
    // Anything else is ignored without a report, so nine calls leave five entries.
    groups->Insert(2, &b); // count + 1
    groups->Insert(-1, &b);
    groups->Insert(1, &b); // count: appends
    groups->Insert(0, &c);
    // The order before is c, a, b; taking c out and putting it at 2 gives a, b, c.
    groups->Move(0, 2);
    groups->Move(0, 3);
    groups->Delete(3);
    EXPECT_EQ(r.log, (Log{"groups(-1,0)", "groups(0,0)", "groups(-1,1)", "groups(-1,0)", "groups(0,2)"}));
    EXPECT_EQ(groups->IndexOf(&c), 2);
    EXPECT_EQ(groups->GetItem(3), nullptr);
    r.log.clear();
    groups->Clear();
    // Clear removes from the front, so index 0 is reported three times, and no begin or end
    // surrounds the reports.
    EXPECT_EQ(r.log, (Log{"groups(0,-1)", "groups(0,-1)", "groups(0,-1)"}));
    EXPECT_EQ(groups->GetCount(), 0);
}

// A group may hold an item several times, while the collection holds it once. Its reports give the
// group, the old place and the new place.
TEST(StandardGroupsTest, GroupsHoldDuplicatesAndDropEveryPlaceOfADeletedItem)
{
    MubStandardListCollection collection(nullptr);
    auto* one = new MubStandardListItem(u"one");
    MubStandardListItem two(u"two");
    collection.Add(one);
    collection.Add(&two);
    MubStandardGroup group(collection.GetGroups());
    static_cast<MubStandardGroups*>(collection.GetGroups())->Add(&group);
    Reports r(collection);
    group.Add(one);
    group.Add(&two);
    group.Add(one);
    group.SetCaption(u"Group");
    // The same caption again is not reported, and neither is the insertion at 4 when three items
    // are held. That leaves a single "none", from the first caption.
    group.SetCaption(u"Group");
    group.Insert(4, &two);
    EXPECT_EQ(r.log, (Log{"group(0,-1,0)", "group(0,-1,1)", "group(0,-1,2)", "none"}));
    r.log.clear();
    collection.Delete(0); // frees nothing: the collection does not own its items
    // The item was at places 0 and 2. Once the first is gone the other has moved down to 1, hence
    // the second report. The groups are emptied of it before the collection reports its own
    // removal.
    EXPECT_EQ(r.log, (Log{"group(0,0,-1)", "group(0,1,-1)", "change(0,-1)"}));
    EXPECT_EQ(group.GetItemsCount(), 1);
    EXPECT_EQ(group.GetItem(0), &two);
    EXPECT_EQ(one->GetCollection(), nullptr);
    // Deleting from the collection only detached the item, so the test frees it.
    delete one;
    // Two is on the stack and is destroyed before the collection, so it is taken out while both
    // exist.
    collection.Extract(0);
}

TEST(StandardListCollectionTest, AddInsertExtractAndClear)
{
    MubStandardListCollection collection(nullptr);
    Log log;
    // Its log lines begin with the given name, "c".
    RecordingContainer container("c", log);
    container.SetCollection(&collection);
    MubStandardListItem a(u"a"), b(u"b"), c(u"c");
    EXPECT_EQ(collection.Add(&a), 0);
    // An item already in the collection is refused, like null, and -1 is returned. Neither leaves
    // a report.
    EXPECT_EQ(collection.Add(&a), -1);
    EXPECT_EQ(collection.Add(nullptr), -1);
    // With one item held, -1 and 2 are out of range, 1 appends and 0 goes to the front. The order
    // is then c, a, b.
    collection.Insert(-1, &b);
    collection.Insert(2, &b);
    collection.Insert(1, &b);
    collection.Insert(0, &c);
    EXPECT_EQ(log, (Log{"c change(-1,0)", "c change(-1,1)", "c change(-1,0)"}));
    EXPECT_EQ(collection.GetFirstItem(), &c);
    EXPECT_EQ(collection.GetNextItem(&a), &b);
    EXPECT_EQ(collection.GetNextItem(&b), nullptr);
    EXPECT_EQ(collection.GetNextItem(nullptr), nullptr);
    // An extracted item stays in its group, where its place leads nowhere.
    MubStandardGroup group(collection.GetGroups());
    static_cast<MubStandardGroups*>(collection.GetGroups())->Add(&group);
    group.Add(&a);
    log.clear();
    // Unlike Delete, Extract leaves the groups alone. The group still counts one item, but its
    // place no longer has a global index and translates to -1.
    EXPECT_EQ(collection.Extract(1), &a);
    EXPECT_EQ(collection.Extract(5), nullptr);
    EXPECT_EQ(log, Log{"c change(1,-1)"});
    EXPECT_EQ(a.GetCollection(), nullptr);
    EXPECT_EQ(group.GetItemsCount(), 1);
    EXPECT_EQ(collection.TranslateIndexToGlobal(MubGroupedItemInfo(0, 0)), -1);
    // Drops the group's hold on the extracted item, so the clearing below concerns the collection
    // alone.
    group.Clear();
    // Clear brackets its deletions once, removing from the last item; an empty list brackets
    // nothing.
    log.clear();
    collection.Clear();
    EXPECT_EQ(log, (Log{"c begin", "c change(1,-1)", "c change(0,-1)", "c end"}));
    log.clear();
    collection.Clear();
    EXPECT_TRUE(log.empty());
    container.SetCollection(nullptr);
}

TEST(StandardListCollectionTest, ItemsAreFreedOnlyWhenTheCollectionOwnsThem)
{
    int freed = 0;
    auto* kept = new WatchedItem(u"kept", freed);
    {
        // The inner scope ends the collection while the counter and the kept item live on.
        MubStandardListCollection collection(nullptr);
        EXPECT_FALSE(collection.GetAllowItemsDestroying());
        collection.Add(kept);
        collection.Delete(0);
        EXPECT_EQ(freed, 0);
        EXPECT_EQ(kept->GetCollection(), nullptr);
        MubStandardListCollection other(nullptr);
        // Delete cleared the item's link to its collection, which is what lets another one accept
        // it.
        EXPECT_EQ(other.Add(kept), 0);
        other.Extract(0);

        // Ownership is switched on only now, after the kept item has left, so the collection has
        // no claim on it.
        collection.SetAllowItemsDestroying(true);
        collection.Add(new WatchedItem(u"owned", freed));
        collection.Add(new WatchedItem(u"owned", freed));
        // A handler of the deletion can still read the item.
        UnicodeString seen;
        collection.OnChange = [&](TObject*, MubEventDescription*) {
            seen = static_cast<MubStandardListItem*>(collection.GetItem(0))->GetCaption();
        };
        collection.Delete(1);
        EXPECT_EQ(freed, 1);
        EXPECT_EQ(seen, u"owned");
        // The handler writes to seen, which is destroyed before the collection. It has to be
        // removed before the collection frees its last item.
        collection.OnChange = nullptr;
    }
    // One was freed by Delete and the other when the collection ended.
    EXPECT_EQ(freed, 2);
    delete kept;
}

TEST(StandardListItemTest, ReportsCaptionTextsAndPictureChangesOnce)
{
    MubStandardListCollection collection(nullptr);
    MubStandardListItem item(u"caption");
    collection.Add(&item);
    Reports r(collection);
    // Setting the caption it already has is silent, and a hint is not reported even when it
    // changes.
    item.SetCaption(u"caption");
    item.SetHint(u"hint");
    EXPECT_EQ(item.GetHint(), u"hint");
    EXPECT_TRUE(r.log.empty());
    item.SetCaption(u"other");
    TStringList texts;
    texts.Add(u"12");
    item.SetSubItems(&texts);
    EXPECT_EQ(item.GetSubItems()->Count(), 1);
    // The reports of the new caption and texts are dropped, so the log that follows concerns the
    // picture alone.
    r.log.clear();
    auto* picture = new MubBitmapContainer();
    item.SetGraphicContainer(picture);
    EXPECT_EQ(picture->RefCount(), 2);
    // Setting the same picture again gives no second report. It takes no further reference either,
    // or the count could not fall back to 1 at the end.
    item.SetGraphicContainer(picture);
    EXPECT_EQ(r.log, Log{"none"});
    // Changing the bitmap itself is reported through the item. How many reports one resize causes
    // is left open, so the later check counts from here.
    static_cast<TBitmap*>(picture->GetGraphic())->SetSize(4, 4);
    const size_t afterResize = r.log.size();
    EXPECT_GE(afterResize, 2u); // the picture's change reaches the views
    item.SetGraphicContainer(nullptr);
    EXPECT_EQ(r.log.size(), afterResize + 1);
    EXPECT_EQ(picture->RefCount(), 1);
    // Gives up the reference the test has held since creating the picture, which is the last one.
    picture->Release();
    collection.Extract(0);
}

// A grouped grid with the standard header view: bands of 20, the button at the band's right.
struct HeaderFixture : LayoutFixture<Grid>
{
    HeaderFixture() : LayoutFixture<Grid>(6, 300, 300)
    {
        AddGroup(0, 3, u"First");
        AddGroup(3, 3, u"Second");
        view.SetShowInGroups(true);
        view.SetGroupHeaderView(&header);
    }
    // The header is a member of this class and is destroyed before the view in the base class.
    // Detaching it first keeps the view from holding a header that is gone.
    ~HeaderFixture() { view.SetGroupHeaderView(nullptr); }
    // The mouse helpers go through the view, so the tests also cover how it passes events on to
    // the header.
    void Press(int x, int y) { view.DispatchMouseDown(mbLeft, TShiftState(), x, y); }
    void Move(int x, int y) { view.DispatchMouseMove(TShiftState(), x, y); }
    void Release(int x, int y) { view.DispatchMouseUp(mbLeft, TShiftState(), x, y); }
    MubStandardGroupHeaderView header{nullptr};
};

TEST(StandardGroupHeaderViewTest, TheButtonSitsRightAndTheCaptionEndsBeforeIt)
{
    MubStandardGroupHeaderView header(nullptr);
    MubScButton* button = header.GetExpandButton();
    ASSERT_NE(button, nullptr);
    // The button is 20 x 20, 5 from the side and centred in the height: 300 - 5 - 20 = 275, and
    // (24 - 20) / 2 = 2. The other side gives 5 to 25.
    EXPECT_EQ(button->GetControlRect(TRect(0, 0, 300, 24)), TRect(275, 2, 295, 22));
    header.SetExpandButtonAtLeft(true);
    EXPECT_EQ(button->GetControlRect(TRect(0, 0, 300, 24)), TRect(5, 2, 25, 22));
    header.SetExpandButtonAtLeft(false);

    MubStandardListCollection collection(nullptr);
    MubStandardGroup group(collection.GetGroups());
    // Far wider than the band, so the caption has to be cut at its limit rather than end before it
    // by chance.
    group.SetCaption(u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    TBitmap bitmap;
    bitmap.SetSize(300, 30);
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(TRect(0, 0, 300, 30));
    MubDrawDescriptor d(&bitmap, TRect(0, 0, 300, 24), nullptr);
    header.DrawGroupHeader(&group, &d);
    // Says whether a rectangle holds a pixel that is not white, with the right and bottom bounds
    // left out and alpha ignored.
    auto drawnIn = [&](int x0, int x1, int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const auto* row = static_cast<const uint32_t*>(bitmap.ScanLine(y));
            for (int x = x0; x < x1; ++x) {
                if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(drawnIn(0, 272, 0, 23));    // the caption
    EXPECT_FALSE(drawnIn(273, 275, 0, 23)); // the gap before the button
    EXPECT_TRUE(drawnIn(275, 295, 2, 22));  // the button
    EXPECT_TRUE(drawnIn(0, 300, 24, 25));   // the line along the bottom edge
    // The icon follows the group's state, and a new group starts expanded.
    EXPECT_EQ(button->GetIconName(), u"IconExpanded");
}

TEST(StandardGroupHeaderViewTest, OnlyAClickThatStaysOnTheButtonTogglesTheGroup)
{
    HeaderFixture f;
    MubGroup* first = f.Groups()->GetItem(0);
    // Taken from the visible items, so the button is found whether or not a scroll bar narrows the
    // view.
    const int right = f.view.GetVisibleItemsRect().right;
    const int x = right - 15; // the button spans right - 25 .. right - 5 of the band 0 .. 20
    f.Move(x, 10);
    f.Press(x, 10);
    // The pointer leaves the button before the release, so the press comes to nothing.
    f.Move(right - 60, 10);
    f.Release(right - 60, 10);
    EXPECT_TRUE(first->Expanded());
    f.Move(x, 10);
    f.Press(x, 10);
    f.Release(x, 10);
    EXPECT_FALSE(first->Expanded());
    // The second group's header moved up to 30 .. 50.
    f.Move(x, 40);
    // The closed first group takes only its 20 of header and the 10 that follow, so 40 is the
    // middle of the second band.
    f.Press(x, 40);
    f.Release(x, 40);
    EXPECT_FALSE(f.Groups()->GetItem(1)->Expanded());
    // The first header has not moved, and a second full click on it opens the group again.
    f.Move(x, 10);
    f.Press(x, 10);
    f.Release(x, 10);
    EXPECT_TRUE(first->Expanded());
}

TEST(StandardListCollectionTest, TheOperationsOtherWindowsCall)
{
    // A form owns the collection; the collection owns its items; groups are filled by Add.
    int freed = 0;
    {
        // The fixture starts without items, since the test brings a collection of its own.
        LayoutFixture<Stack> f(0, 300, 100);
        // The form is the owner, so the collection goes with the fixture at the end of the scope
        // and takes its items along.
        auto* owned = new MubStandardListCollection(f.form.get());
        owned->SetTag(7);
        owned->SetAllowItemsDestroying(true);
        EXPECT_EQ(owned->Tag(), 7);
        auto* groups = static_cast<MubStandardGroups*>(owned->GetGroups());
        MubStandardGroup* made[2];
        for (int g = 0; g < 2; ++g) {
            made[g] = new MubStandardGroup(groups);
            f.groups.emplace_back(made[g]);
            EXPECT_EQ(groups->Add(made[g]), g);
        }
        for (int i = 0; i < 30; ++i) {
            auto* item = new WatchedItem(Caption(i), freed);
            owned->Add(item);
            // The first 20 items go to group 0 and the other 10 to group 1, so place 5 of group 1
            // is item 25.
            made[i < 20 ? 0 : 1]->Add(item);
        }
        // Closed on purpose, so that the scrolling below has to open it.
        made[1]->SetExpanded(false);
        f.container->SetCollection(owned);
        f.view.SetShowInGroups(true);
        MubColumns* columns = f.view.GetColumns();
        EXPECT_EQ(f.view.GetColumns(), columns);
        EXPECT_EQ(columns->GetView(), &f.view);
        ASSERT_TRUE(f.container->VerticalScrollBar()->Visible());
        // Scrolling a place of the closed group into view opens it and shows the place.
        f.view.MakeVisibleGrouped(MubGroupedItemInfo(5, 1), false);
        EXPECT_TRUE(made[1]->Expanded());
        const TRect row = f.view.GetItemRectGrouped(MubGroupedItemInfo(5, 1));
        // The whole row must lie in the visible area, not merely overlap it.
        EXPECT_GE(row.top, f.view.GetVisibleArea().top);
        EXPECT_LE(row.bottom, f.view.GetVisibleArea().bottom);
        f.container->SetCollection(nullptr);
    }
    // Every item was also in a group, yet each is freed exactly once.
    EXPECT_EQ(freed, 30);
}

} // namespace
