// Grouped selections: indices and places kept consistent, single and multiple selection over
// places, selecting everything with collapsed and hidden groups, places following group changes,
// and removals that leave the places of the item moving up alone.

#include "ItemViewFakes.h"

#include <gtest/gtest.h>

namespace {

using namespace ItemViewTest;

// A grouped view over the collection [x, y, z, q] with the groups A = [x, y] and B = [y, z];
// q stands in no group.
class SelectedItemsGroupedTest : public ::testing::Test
{
protected:
    // A place is written (index in the group, group): y, at index 1 of the collection, stands at
    // (1,0) in A and at (0,1) in B, and z at (1,1). The container is attached last, when items and
    // groups are already in place.
    SelectedItemsGroupedTest()
    {
        for (TestItem* item : {&x, &y, &z, &q}) {
            collection.Add(item);
        }
        collection.groups.Add({&x, &y});
        collection.groups.Add({&y, &z});
        collection.AttachContainer(&container);
    }
    MubSelectedItemsGrouped* selection() { return view.Grouped(); }
    // Clears the whole log after the switch, so that a test sees only what its own steps report.
    void Multi()
    {
        selection()->SetMultiSelect(true);
        log.clear();
    }
    // Answers what the view was told since the last call, without the "view: " prefix of 6
    // characters, and empties the log. Lines written by the container are dropped.
    Log Take()
    {
        Log lines;
        for (const std::string& line : log) {
            if (line.rfind("view: ", 0) == 0) {
                lines.push_back(line.substr(6));
            }
        }
        log.clear();
        return lines;
    }

    // Order matters: the view and the container refer to the log, and the container to the view,
    // so each is declared after what it uses and destroyed before it.
    Log log;
    TestItem x{"x"}, y{"y"}, z{"z"}, q{"q"};
    TestGroupedCollection collection;
    RecordingView view{"view", log, true};
    RecordingContainer container{"container", log, &view};
};

// Selecting by index reports the index first and then the item's places in group order.
TEST_F(SelectedItemsGroupedTest, SelectingAnItemSelectsEachOfItsPlaces)
{
    Multi();
    selection()->Select(1);
    EXPECT_EQ(Take(), (Log{"select 1", "gselect(1,0)", "gselect(0,1)"}));
    EXPECT_EQ(Indices(selection()), std::vector<int>{1});
    EXPECT_EQ(Places(selection()), (std::vector<std::string>{"(1,0)", "(0,1)"}));

    // Selected once by index: selecting it again adds nothing; places that went missing come
    // back.
    selection()->RemoveGroupedAt(1);
    selection()->Select(1);
    // RemoveGroupedAt took (0,1) off the list without a report, and the index stayed selected, so
    // only the place that was restored is reported.
    EXPECT_EQ(Take(), Log{"gselect(0,1)"});

    // An item in no group is selected by index only.
    selection()->Select(3);
    EXPECT_EQ(Take(), Log{"select 3"});
}

// Deselecting by place reports the place first, and the index only when no selected place of the
// item remains. Deselecting by index reports the other way round.
TEST_F(SelectedItemsGroupedTest, TheItemStaysSelectedUntilItsLastPlaceGoes)
{
    Multi();
    selection()->Select(1);
    Take();
    selection()->Deselect(MubGroupedItemInfo(1, 0));
    EXPECT_EQ(Take(), Log{"gdeselect(1,0)"});
    // y still has (0,1) selected, so its index stays selected too.
    EXPECT_TRUE(selection()->IsSelected(1));
    selection()->Deselect(MubGroupedItemInfo(0, 1));
    EXPECT_EQ(Take(), (Log{"gdeselect(0,1)", "deselect 1"}));
    EXPECT_FALSE(selection()->IsSelected(1));

    // Deselecting by index takes every place.
    selection()->Select(1);
    Take();
    selection()->Deselect(1);
    EXPECT_EQ(Take(), (Log{"deselect 1", "gdeselect(1,0)", "gdeselect(0,1)"}));
}

// Single selection means one item, not one place: y may be selected at both of its places at once,
// while choosing another item drops the former one with its places. Places outside the groups are
// refused and leave the selection as it was.
TEST_F(SelectedItemsGroupedTest, SingleSelectionOverPlaces)
{
    struct Case
    {
        const char* name;
        std::vector<MubGroupedItemInfo> before;
        MubGroupedItemInfo select;
        Log reported;
        std::vector<std::string> places;
        std::vector<int> indices;
    };
    // In the first case x at (0,0) gives way to z at (1,1), which is index 2 in the collection. In
    // the fourth the index 5 is refused because B has only two items.
    const Case cases[] = {
        {"another item",
         {{0, 0}},
         {1, 1},
         {"gdeselect(0,0)", "deselect 0", "gselect(1,1)", "select 2"},
         {"(1,1)"},
         {2}},
        {"the same item in another group", {{1, 0}}, {0, 1}, {"gselect(0,1)"}, {"(1,0)", "(0,1)"}, {1}},
        {"a place that does not exist", {{0, 0}}, {5, 1}, {}, {"(0,0)"}, {0}},
        {"a negative place", {{0, 0}}, {-1, 0}, {}, {"(0,0)"}, {0}},
        {"a place already selected", {{0, 0}}, {0, 0}, {}, {"(0,0)"}, {0}},
    };
    for (const Case& c : cases) {
        // The cases share one selection, so each starts from an empty one, and the reports of the
        // setup are thrown away before the step under test.
        selection()->Clear();
        for (const MubGroupedItemInfo& place : c.before) {
            selection()->Select(place);
        }
        Take();
        selection()->Select(c.select);
        EXPECT_EQ(Take(), c.reported) << c.name;
        EXPECT_EQ(Places(selection()), c.places) << c.name;
        EXPECT_EQ(Indices(selection()), c.indices) << c.name;
    }
}

// By index the old item goes completely, its index and then its places, before the new one is
// reported.
TEST_F(SelectedItemsGroupedTest, SingleSelectionByIndexDropsTheOtherItemsPlaces)
{
    selection()->Select(0);
    Take();
    selection()->Select(2);
    EXPECT_EQ(Take(), (Log{"deselect 0", "gdeselect(0,0)", "select 2", "gselect(1,1)"}));
    EXPECT_EQ(Places(selection()), std::vector<std::string>{"(1,1)"});
}

// The argument true leaves out the places in collapsed groups, but not the items: z stands only in
// the collapsed B and is still selected by index. The places are listed anew by each call.
TEST_F(SelectedItemsGroupedTest, SelectAllWithCollapsedAndHiddenGroups)
{
    Multi();
    collection.Group(1)->SetExpanded(false);
    selection()->SelectAll(true);
    // A single report with -1 stands for the whole list instead of one line per item.
    EXPECT_EQ(Take(), (Log{"selectall -1", "gselectall(-1,-1)"}));
    EXPECT_EQ(Indices(selection()), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(Places(selection()), (std::vector<std::string>{"(0,0)", "(1,0)"}));

    // B is still collapsed; without the argument its places are selected as well.
    selection()->SelectAll();
    EXPECT_EQ(Places(selection()), (std::vector<std::string>{"(0,0)", "(1,0)", "(0,1)", "(1,1)"}));

    // A hidden group is left out even when collapsed ones are included, so the places in A
    // disappear from the list.
    collection.Group(0)->SetVisible(false);
    selection()->SelectAll(false);
    EXPECT_EQ(Places(selection()), (std::vector<std::string>{"(0,1)", "(1,1)"}));

    // Collapsing and hiding leave selected places alone.
    collection.Group(1)->SetVisible(false);
    EXPECT_EQ(Places(selection()), (std::vector<std::string>{"(0,1)", "(1,1)"}));

    // Without multi-select nothing happens.
    selection()->SetMultiSelect(false);
    // Clears what was kept when multi-select was switched off; Take then discards those reports,
    // so the last check sees SelectAll alone.
    selection()->Clear();
    Take();
    selection()->SelectAll(false);
    EXPECT_TRUE(Take().empty());
}

// Changes inside a group renumber the places behind the changed position, and the view is told
// nothing, since the same items stay selected.
TEST_F(SelectedItemsGroupedTest, PlacesFollowTheirGroups)
{
    // Group B becomes [y, z, q, x].
    collection.Group(1)->items = {&y, &z, &q, &x};
    Multi();
    for (MubGroupedItemInfo place :
         {MubGroupedItemInfo(2, 1), MubGroupedItemInfo(3, 1), MubGroupedItemInfo(0, 0)}) {
        selection()->Select(place);
    }
    Take();

    // Takes q out of B: its place (2,1) goes, and x moves from (3,1) to (2,1). The place (0,0) in
    // the other group is not touched.
    collection.Group(1)->Delete(2);
    EXPECT_EQ(Places(selection()), (std::vector<std::string>{"(2,1)", "(0,0)"}));
    EXPECT_TRUE(Take().empty());

    struct Case
    {
        const char* name;
        int group, from, to;
        std::vector<std::string> places;
    };
    // The cases build on each other. Moving item 0 to 2 shifts (2,1) to (1,1); moving 1 to 0 takes
    // the place itself to (0,1); an insertion, marked by from = -1, pushes it back to (1,1). The
    // last case inserts into A and shifts only (0,0).
    const Case cases[] = {
        {"moved forward", 1, 0, 2, {"(1,1)", "(0,0)"}},
        {"moved back", 1, 1, 0, {"(0,1)", "(0,0)"}},
        {"inserted before", 1, -1, 0, {"(1,1)", "(0,0)"}},
        {"inserted in another group", 0, -1, 0, {"(1,1)", "(1,0)"}},
    };
    for (const Case& c : cases) {
        // The event is made by hand, so the group's items do not really change; only the
        // selection's own renumbering is tested.
        MubGroupEventDesc change(c.group, c.from, c.to);
        selection()->OnCollectionChange(&change);
        EXPECT_EQ(Places(selection()), c.places) << c.name;
    }
}

// The same renumbering for the group half of a place when whole groups move.
TEST_F(SelectedItemsGroupedTest, GroupListChangesMoveThePlaces)
{
    collection.groups.Add({&z, &q});
    Multi();
    for (MubGroupedItemInfo place :
         {MubGroupedItemInfo(0, 0), MubGroupedItemInfo(1, 1), MubGroupedItemInfo(1, 2)}) {
        selection()->Select(place);
    }
    struct Case
    {
        const char* name;
        int from, to;
        std::vector<std::string> places;
    };
    // Again each case starts from the result of the one before. Moving group 0 to 2 takes (0,0) to
    // (0,2) and the groups in between down by one; moving it back restores them; a group inserted
    // at 1 pushes groups 1 and 2 up to 2 and 3.
    const Case cases[] = {
        {"moved forward", 0, 2, {"(0,2)", "(1,0)", "(1,1)"}},
        {"moved back", 2, 0, {"(0,0)", "(1,1)", "(1,2)"}},
        {"inserted", -1, 1, {"(0,0)", "(1,2)", "(1,3)"}},
    };
    for (const Case& c : cases) {
        MubGroupsEventDesc change(c.from, c.to);
        selection()->OnCollectionChange(&change);
        EXPECT_EQ(Places(selection()), c.places) << c.name;
    }
}

// Selecting x by index also selected (0,0), which goes with group A; z at (1,1) becomes (1,0)
// because B is now group 0. The view gets no report, not even for x, which has lost its only
// place.
TEST_F(SelectedItemsGroupedTest, DeletingAGroupDropsItsPlacesAndMovesTheNextOnes)
{
    Multi();
    selection()->Select(0);
    selection()->Select(MubGroupedItemInfo(1, 1));
    Take();
    collection.groups.Delete(0);
    EXPECT_EQ(Places(selection()), std::vector<std::string>{"(1,0)"});
    EXPECT_TRUE(Take().empty());
}

TEST_F(SelectedItemsGroupedTest, ClearReportsBothListsEvenWhenOneWasEmpty)
{
    selection()->Clear();
    EXPECT_TRUE(Take().empty());
    selection()->Select(1);
    // Takes the index off the list but leaves the places of y, so the lists are now out of step:
    // one empty and one not.
    selection()->RemoveAt(0);
    Take();
    selection()->Clear();
    // With either list filled both are reported as cleared, whereas the Clear on two empty lists
    // above reported nothing.
    EXPECT_EQ(Take(), (Log{"clear -1", "gclear(-1,-1)"}));
    EXPECT_EQ(selection()->GetCountGrouped(), 0);
}

// The first place is decided by the group, then by the index inside it, not by the order of
// selecting: (5,1) comes before (0,2) although it was selected later and has the larger index.
TEST_F(SelectedItemsGroupedTest, TheFirstSelectedPlaceComesFirstInGroupOrder)
{
    collection.groups.groups.clear();
    collection.groups.Add({&x});
    collection.groups.Add({&q, &q, &q, &q, &q, &z});
    collection.groups.Add({&y});
    Multi();
    EXPECT_EQ(selection()->GetFirstSelectedItemGrouped(), nullptr);
    selection()->Select(MubGroupedItemInfo(0, 2));
    selection()->Select(MubGroupedItemInfo(5, 1));
    EXPECT_EQ(selection()->GetFirstSelectedItemGrouped(), &z);
    // Access by number follows the order of selecting instead, so y comes first here; a number
    // past the end gives null.
    EXPECT_EQ(selection()->GetItemGrouped(0), &y);
    EXPECT_EQ(selection()->GetItemGrouped(2), nullptr);
}

// The places go from the last selected to the first, which is why y at (0,1) is reported before z
// at (1,1). Each takes its index along, as no other place of that item is selected.
TEST_F(SelectedItemsGroupedTest, TurningMultiSelectOffKeepsTheFirstPlace)
{
    Multi();
    for (MubGroupedItemInfo place :
         {MubGroupedItemInfo(0, 0), MubGroupedItemInfo(1, 1), MubGroupedItemInfo(0, 1)}) {
        selection()->Select(place);
    }
    Take();
    selection()->SetMultiSelect(false);
    EXPECT_EQ(Take(), (Log{"gdeselect(0,1)", "deselect 1", "gdeselect(1,1)", "deselect 2"}));
    EXPECT_EQ(Places(selection()), std::vector<std::string>{"(0,0)"});
    EXPECT_EQ(Indices(selection()), std::vector<int>{0});
}

// Focusing by index also focuses the item's first place. Focusing another place of the same item
// leaves the index alone, and moving to a place of another item reports the place before the
// index.
TEST_F(SelectedItemsGroupedTest, FocusMovesTogetherByIndexAndByPlace)
{
    selection()->SetFocusedItemIndex(1);
    EXPECT_EQ(Take(), (Log{"focus 1", "gfocus(1,0)"}));
    selection()->SetFocusedItemIndexGrouped(MubGroupedItemInfo(0, 1));
    EXPECT_EQ(Take(), Log{"gfocus(0,1)"});
    selection()->SetFocusedItemIndexGrouped(MubGroupedItemInfo(1, 1));
    EXPECT_EQ(Take(), (Log{"gfocus(1,1)", "focus 2"}));
    EXPECT_EQ(selection()->GetFocusedItemIndex(), 2);
}

// An item in two groups is selected once by index and twice by place; when an item before it is
// deleted (its groups report their removals first) or extracted (no group hears of it), the
// item moves into the freed index and keeps both places.
TEST_F(SelectedItemsGroupedTest, RemovalsKeepThePlacesOfTheItemMovingUp)
{
    // Runs the same selection through both kinds of removal, each with its own items, groups, view
    // and log.
    for (bool extract : {false, true}) {
        SCOPED_TRACE(extract ? "extract" : "delete");
        TestItem a("a"), b("b"), c("c");
        TestGroupedCollection grouped;
        for (TestItem* item : {&a, &b, &c}) {
            grouped.Add(item);
        }
        grouped.groups.Add({&a, &b});
        grouped.groups.Add({&b, &c});
        Log local;
        RecordingView gview("gview", local, true);
        RecordingContainer holder("holder", local, &gview);
        grouped.AttachContainer(&holder);
        MubSelectedItemsGrouped* s = gview.Grouped();
        s->SetMultiSelect(true);
        // Selecting b before a puts the places of b first in the list, followed by (0,0) for a.
        s->Select(1);
        s->Select(0);
        local.clear();

        if (extract) {
            grouped.Extract(0);
            // a still stands in group A (nobody told it); its place stays listed.
            EXPECT_EQ(Places(s), (std::vector<std::string>{"(1,0)", "(0,1)", "(0,0)"}));
        } else {
            grouped.Delete(0);
            // The deletion made group A [b], so the place (1,0) became (0,0), and the former place
            // of a is gone.
            EXPECT_EQ(Places(s), (std::vector<std::string>{"(0,0)", "(0,1)"}));
        }
        // The index of a was dropped and b moved from 1 to 0, so one entry remains, and it means
        // b.
        EXPECT_EQ(Indices(s), std::vector<int>{0});
        EXPECT_EQ(s->GetItemGrouped(1), &b);
        // Only a was deselected. A second line would mean that b had been taken for the removed
        // item after moving into its index.
        EXPECT_EQ(std::count(local.begin(), local.end(), "gview: deselect 0"), 1);
        EXPECT_EQ(
            std::count_if(local.begin(), local.end(),
                          [](const std::string& line) { return line.rfind("gview: gdeselect", 0) == 0; }),
            0);
    }
}

// Two views on one collection share their selection once both are global: a step in one is
// reported to both, with the place before the index as for any selection by place.
TEST_F(SelectedItemsGroupedTest, GlobalGroupedSelectionsShareThePlaces)
{
    Log local;
    RecordingView second("second", local, true);
    RecordingContainer other("other", local, &second);
    collection.AttachContainer(&other);
    selection()->SetGlobal(true);
    second.Grouped()->SetGlobal(true);
    selection()->SetMultiSelect(true);
    Take();
    local.clear();

    selection()->Select(MubGroupedItemInfo(0, 1));
    EXPECT_EQ(Take(), (Log{"gselect(0,1)", "select 1"}));
    EXPECT_EQ(local, (Log{"second: gselect(0,1)", "second: select 1"}));
    EXPECT_TRUE(second.Grouped()->IsSelected(MubGroupedItemInfo(0, 1)));
    EXPECT_EQ(second.Grouped()->GetCountGrouped(), 1);
    // While the selection is global Find does not see the shared places, although IsSelected and
    // the count do, so -1 does not mean unselected here.
    EXPECT_EQ(second.Grouped()->Find(MubGroupedItemInfo(0, 1)), -1);
    EXPECT_EQ(second.Grouped()->GetFirstSelectedItemGrouped(), &y);

    // On leaving the global state the view keeps the shared places and indices as its own, along
    // with multi-select, which had been turned on only through the first view.
    second.Grouped()->SetGlobal(false);
    EXPECT_EQ(Places(second.Grouped()), std::vector<std::string>{"(0,1)"});
    EXPECT_EQ(Indices(second.Grouped()), std::vector<int>{1});
    EXPECT_TRUE(second.Grouped()->GetMultiSelect());
}

// Without groups a place refers to nothing, so selecting one is ignored, and so is SelectAll on
// this kind of selection. Selecting by index still works.
TEST(SelectedItemsGroupedPlainTest, PlaceOperationsNeedAGroupedCollection)
{
    Log log;
    TestCollection plain;
    TestItem a("a");
    plain.Add(&a);
    RecordingView view("view", log, true);
    RecordingContainer container("container", log, &view);
    plain.AttachContainer(&container);
    MubSelectedItemsGrouped* s = view.Grouped();
    s->SetMultiSelect(true);
    s->Select(MubGroupedItemInfo(0, 0));
    s->SelectAll();
    EXPECT_FALSE(s->IsSelected(MubGroupedItemInfo(0, 0)));
    EXPECT_EQ(s->GetItemGrouped(0), nullptr);
    EXPECT_TRUE(log.empty());
    s->Select(0);
    // The log is read directly here, so the line still carries the view's prefix.
    EXPECT_EQ(log, Log{"view: select 0"});
}

} // namespace
