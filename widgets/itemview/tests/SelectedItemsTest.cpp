// Selection sets: selecting and deselecting with and without multi-select, following the
// collection's moves, insertions and removals, global selections shared by views, and what the
// windows built on the lists rely on.

#include "ItemViewFakes.h"

#include <gtest/gtest.h>

namespace {

using namespace ItemViewTest;

// A view's private selection over a collection of ten items, reporting to one view.
class SelectedItemsTest : public ::testing::Test
{
protected:
    // The items stay owned by the fixture and the collection gets raw pointers. The container is
    // attached after the ten items are added, so filling the collection is not part of any test.
    SelectedItemsTest()
    {
        for (int i = 0; i < 10; ++i) {
            items.push_back(std::make_unique<TestItem>("item" + std::to_string(i)));
            collection.Add(items.back().get());
        }
        collection.AttachContainer(&container);
        // The sender is the view, not the selection object that raises the event. The prefix
        // differs from the "view: " of the recording view, so one log shows the order in which
        // both were told.
        selection()->OnChange = [this](TObject* sender, MubEventDescription* d) {
            EXPECT_EQ(sender, &view);
            log.push_back("OnChange " + Describe(d));
        };
    }
    MubSelectedItems* selection() { return view.GetSelectedItems(); }
    // Selects in the order given, which becomes the selection order, then empties the log so that
    // a test sees only what follows. Lists of several indices need multi-select switched on first,
    // otherwise each selection replaces the one before. Not to be confused with the selection's
    // own SelectAll.
    void SelectAll(std::initializer_list<int> indices)
    {
        for (int index : indices) {
            selection()->Select(index);
        }
        log.clear();
    }
    // The view hears each change after the selection's OnChange; keep the view's lines.
    Log ViewLines() const
    {
        Log lines;
        for (const std::string& line : log) {
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test. "view: select 4" becomes "select 4", while "OnChange select 4" is dropped.
            if (line.rfind("view: ", 0) == 0) {
                lines.push_back(line.substr(6));
            }
        }
        return lines;
    }

    // The view and the container write into this log, so it is declared before them and destroyed
    // after them. For the same reason the items precede the collection that points at them.
    Log log;
    std::vector<std::unique_ptr<TestItem>> items;
    TestCollection collection;
    RecordingView view{"view", log};
    RecordingContainer container{"container", log, &view};
};

TEST_F(SelectedItemsTest, SelectingTellsOnChangeThenTheView)
{
    selection()->Select(4);
    EXPECT_EQ(log, (Log{"OnChange select 4", "view: select 4"}));
    log.clear();
    // None of these four calls changes anything: 4 is already selected, 7 is not selected, and the
    // negative values are no index. A call without effect must stay silent.
    selection()->Select(4);
    selection()->Select(-1);
    selection()->Deselect(7);
    selection()->Deselect(-2);
    EXPECT_TRUE(log.empty());
}

TEST_F(SelectedItemsTest, SingleSelectionDeselectsTheFirstBeforeSelecting)
{
    selection()->Select(2);
    log.clear();
    selection()->Select(6);
    EXPECT_EQ(ViewLines(), (Log{"deselect 2", "select 6"}));
    EXPECT_EQ(Indices(selection()), std::vector<int>{6});
}

// The descriptor is handed straight to the selection and the collection itself keeps its ten
// items, so the rows test only the index arithmetic. That is why an expected index of 10 is
// possible.
TEST_F(SelectedItemsTest, CollectionChangesShiftTheSelectedIndices)
{
    struct Case
    {
        const char* name;
        std::vector<int> selected;
        int from, to;
        std::vector<int> expected;
        Log reported;
    };
    // A target of -1 is a removal, a source of -1 an insertion, and two valid values a move.
    // Removing 2 from {5, 2, 7} drops the 2 and lowers the others to 4 and 6. Moving 1 to 4 turns
    // {1, 4} into {4, 3}, because the item that was at 4 steps down. The selection order is kept
    // throughout.
    const Case cases[] = {
        {"removal", {5, 2, 7}, 2, -1, {4, 6}, {"deselect 2"}},
        {"removal of an unselected item", {5, 2, 7}, 3, -1, {4, 2, 6}, {}},
        {"move forward", {1, 4}, 1, 4, {4, 3}, {}},
        {"move back", {4, 1}, 4, 1, {1, 2}, {}},
        {"insertion at 0", {0, 3, 9}, -1, 0, {1, 4, 10}, {}},
        {"insertion behind", {0, 3, 9}, -1, 4, {0, 3, 10}, {}},
        {"change in place", {3}, 3, 3, {3}, {}},
        {"no index", {3}, -1, -1, {3}, {}},
    };
    for (const Case& c : cases) {
        // The selection is shared by all rows, so each row first empties it and drops the log
        // lines of its own set-up.
        selection()->SetMultiSelect(true);
        selection()->Clear();
        for (int index : c.selected) {
            selection()->Select(index);
        }
        log.clear();
        MubCollectionEventDesc d(c.from, c.to);
        selection()->OnCollectionChange(&d);
        EXPECT_EQ(Indices(selection()), c.expected) << c.name;
        // The view hears of a selected item that goes, but not of indices that merely shift.
        EXPECT_EQ(ViewLines(), c.reported) << c.name;
    }
}

TEST_F(SelectedItemsTest, TurningMultiSelectOffKeepsTheFirstSelected)
{
    selection()->SetMultiSelect(true);
    SelectAll({3, 8, 5});
    selection()->SetMultiSelect(false);
    // Items are dropped from the end of the selection order, 5 and then 8, not by index.
    EXPECT_EQ(ViewLines(), (Log{"deselect 5", "deselect 8"}));
    EXPECT_EQ(Indices(selection()), std::vector<int>{3});
}

TEST_F(SelectedItemsTest, SelectAllNeedsMultiSelectAndACollection)
{
    selection()->SelectAll();
    EXPECT_TRUE(log.empty());
    selection()->SetMultiSelect(true);
    SelectAll({7});
    // One report with index -1 stands for the whole change instead of one per item. The count of
    // ten shows that the already selected 7 is not entered twice.
    selection()->SelectAll();
    EXPECT_EQ(ViewLines(), Log{"selectall -1"});
    EXPECT_EQ(selection()->GetCount(), 10);

    // An empty collection still reports the selection of everything.
    TestCollection empty;
    Log local;
    RecordingView other("other", local);
    RecordingContainer holder("holder", local, &other);
    empty.AttachContainer(&holder);
    other.GetSelectedItems()->SetMultiSelect(true);
    other.GetSelectedItems()->SelectAll();
    EXPECT_EQ(local, Log{"other: selectall -1"});
    EXPECT_EQ(other.GetSelectedItems()->GetCount(), 0);
}

TEST_F(SelectedItemsTest, ClearAndFocusNotifyOnlyOnChange)
{
    // Clearing an empty selection is silent, and so is the second focus call below, which repeats
    // the index already focused.
    selection()->Clear();
    EXPECT_TRUE(log.empty());
    SelectAll({1});
    selection()->Clear();
    selection()->SetFocusedItemIndex(4);
    selection()->SetFocusedItemIndex(4);
    EXPECT_EQ(ViewLines(), (Log{"clear -1", "focus 4"}));
    EXPECT_EQ(selection()->GetFocusedItemIndex(), 4);
}

TEST_F(SelectedItemsTest, QueriesAnswerNothingOutOfRange)
{
    selection()->SetMultiSelect(true);
    // Positions follow the selection order: position 0 holds index 6 and position 1 holds index 2.
    // Find therefore takes an index and answers a position, while GetItem and GetItemIndex take a
    // position.
    SelectAll({6, 2});
    EXPECT_EQ(selection()->GetItemIndex(-1), -1);
    EXPECT_EQ(selection()->GetItemIndex(2), -1);
    EXPECT_EQ(selection()->GetItem(2), nullptr);
    EXPECT_EQ(selection()->GetItem(0), items[6].get());
    EXPECT_EQ(selection()->Find(2), 1);
    EXPECT_EQ(selection()->Find(3), -1);
    // Position 5 does not exist and is ignored. The valid removal after it sends no notification,
    // unlike Deselect.
    selection()->RemoveAt(5);
    selection()->RemoveAt(0);
    EXPECT_EQ(Indices(selection()), std::vector<int>{2});
    EXPECT_TRUE(log.empty());
}

// What the lists of the main window and of the multi-trim dialog rely on: the selection follows
// the items when they go, the first selected item is the one highest in the list, and the
// selection order is kept.
TEST_F(SelectedItemsTest, WhatTheListWindowsRelyOn)
{
    selection()->SetMultiSelect(true);
    SelectAll({7, 2, 5});
    // This goes by the lowest index, not by the selection order, in which the item at 7 comes
    // first.
    EXPECT_EQ(selection()->GetFirstSelectedItem(), items[2].get());
    EXPECT_EQ(Indices(selection()), (std::vector<int>{7, 2, 5}));

    // The change now comes through the collection, so this also covers its notification to the
    // selection. Index 2 goes, 7 becomes 6 and 5 becomes 4. The fixture still owns the extracted
    // item, so the pointers compared below stay valid.
    collection.Extract(2);
    EXPECT_EQ(Indices(selection()), (std::vector<int>{6, 4}));
    EXPECT_EQ(selection()->GetFirstSelectedItem(), items[5].get());
    EXPECT_EQ(selection()->GetItem(0), items[7].get());
    collection.Extract(0);
    EXPECT_EQ(Indices(selection()), (std::vector<int>{5, 3}));
    EXPECT_EQ(selection()->GetItem(1), items[5].get());

    selection()->Clear();
    EXPECT_EQ(selection()->GetFirstSelectedItem(), nullptr);
}

TEST_F(SelectedItemsTest, GlobalSelectionsShareTheIndicesButNotTheFocus)
{
    Log local;
    RecordingView second("second", local);
    RecordingContainer other("other", local, &second);
    collection.AttachContainer(&other);
    selection()->SetGlobal(true);
    second.GetSelectedItems()->SetGlobal(true);
    MubSelectedItems* dispatcher = collection.GetSelectedItems();
    // Set through one view, the flag is read back from the collection's selection and from the
    // other view, so it is shared like the indices.
    selection()->SetMultiSelect(true);
    EXPECT_TRUE(dispatcher->GetMultiSelect());
    EXPECT_TRUE(second.GetSelectedItems()->GetMultiSelect());
    // The second view's log is not cleared here, so the comparison below also proves that the
    // set-up reported nothing to that view.
    log.clear();

    second.GetSelectedItems()->Select(3);
    selection()->Select(8);
    EXPECT_EQ(ViewLines(), (Log{"select 3", "select 8"}));
    EXPECT_EQ(local, (Log{"second: select 3", "second: select 8"}));
    EXPECT_EQ(Indices(second.GetSelectedItems()), (std::vector<int>{3, 8}));
    EXPECT_EQ(Indices(selection()), (std::vector<int>{3, 8}));
    // Find answers -1 although 3 is at position 0 of the shared list. With a global selection,
    // IsSelected is the query that sees the shared indices.
    EXPECT_EQ(selection()->Find(3), -1);
    EXPECT_TRUE(selection()->IsSelected(8));

    local.clear();
    log.clear();
    selection()->SetFocusedItemIndex(8);
    second.GetSelectedItems()->SetFocusedItemIndex(3);
    EXPECT_EQ(selection()->GetFocusedItemIndex(), 8);
    EXPECT_EQ(second.GetSelectedItems()->GetFocusedItemIndex(), 3);
    EXPECT_EQ(ViewLines(), Log{"focus 8"});
    EXPECT_EQ(local, Log{"second: focus 3"});
    // The focus belongs to each view, so the collection's own selection ignores it and stays at
    // -1.
    dispatcher->SetFocusedItemIndex(1);
    EXPECT_EQ(dispatcher->GetFocusedItemIndex(), -1);

    // A removal is followed once, by the dispatcher; the views' global selections leave their
    // (unused) own lists alone.
    collection.Extract(3);
    // The 3 goes and 8 becomes 7. A second shift for the same removal would have left 6.
    EXPECT_EQ(Indices(selection()), std::vector<int>{7});

    // Leaving the shared selection takes a copy of it, without notification.
    log.clear();
    selection()->SetGlobal(false);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Indices(selection()), std::vector<int>{7});
    EXPECT_TRUE(selection()->GetMultiSelect());
    // The copy is independent from here on: the second view still sees only the shared 7.
    selection()->Select(1);
    EXPECT_EQ(Indices(second.GetSelectedItems()), std::vector<int>{7});

    // Joining it again clears the own list first, with notification.
    log.clear();
    // The own list holds 7 and 1 by now. It is given up, not merged into the shared one.
    selection()->SetGlobal(true);
    EXPECT_EQ(ViewLines(), Log{"clear -1"});
    EXPECT_EQ(Indices(selection()), std::vector<int>{7});
}

TEST_F(SelectedItemsTest, AGlobalSelectionWithoutACollectionDoesNothing)
{
    Log local;
    RecordingView loose("loose", local);
    // This local hides the fixture's method of the same name, so nothing below touches the
    // fixture's view.
    MubSelectedItems* selection = loose.GetSelectedItems();
    selection->SetGlobal(true);
    selection->Select(1);
    // Without a collection there is no shared selection to hold the flag, so even this setting is
    // lost and reads back as false.
    selection->SetMultiSelect(true);
    selection->SelectAll();
    EXPECT_EQ(selection->GetCount(), 0);
    EXPECT_FALSE(selection->IsSelected(1));
    EXPECT_FALSE(selection->GetMultiSelect());
    EXPECT_EQ(selection->GetItemIndex(0), -1);
    EXPECT_EQ(selection->GetFirstSelectedItem(), nullptr);
    EXPECT_TRUE(local.empty());
}

TEST_F(SelectedItemsTest, APrivateSelectionClearsItselfWhenTheViewGetsAnotherCollection)
{
    SelectAll({4});
    // The hook is called directly and no second collection is attached. The selection stores
    // indices, which would point at different items in another collection.
    selection()->OnCollectionConnected();
    EXPECT_EQ(ViewLines(), Log{"clear -1"});
    EXPECT_EQ(selection()->GetCount(), 0);
}

TEST(SelectedItemsBracketTest, OnlyTheOutermostChangeBracketCallsTheHooks)
{
    struct Hooked : MubSelectedItems
    {
        using MubSelectedItems::MubSelectedItems;
        void SelectionBeginChange() override { ++begins; }
        void SelectionEndChange() override { ++ends; }
        int begins = 0, ends = 0;
    };
    // Brackets work without a view, so a null one is enough here.
    Hooked selection(static_cast<MubView*>(nullptr));
    selection.BeginChange();
    selection.BeginChange();
    selection.EndChange();
    // Two begins and one end leave one bracket open, so the end hook must not have run yet.
    EXPECT_TRUE(selection.IsChanging());
    EXPECT_EQ(selection.ends, 0);
    selection.EndChange();
    EXPECT_EQ(selection.begins, 1);
    EXPECT_EQ(selection.ends, 1);
    EXPECT_FALSE(selection.IsChanging());
}

} // namespace
