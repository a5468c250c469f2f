// Grouped collections: running positions over the groups, the places of an item, and group
// state changes travelling the collection's notification.

#include "ItemViewFakes.h"

#include <gtest/gtest.h>

namespace {

using namespace ItemViewTest;

// The collection [x, y, z] with the groups A = [x, y] and B = [y, z].
class GroupsTest : public ::testing::Test
{
protected:
    GroupsTest()
    {
        collection.Add(&x);
        collection.Add(&y);
        collection.Add(&z);
        collection.groups.Add({&x, &y});
        collection.groups.Add({&y, &z});
        // Attached after the items and groups are in place, so filling the fixture leaves the log
        // empty and a test sees just its own notifications.
        collection.AttachContainer(&container);
    }

    // Destruction runs from the bottom up: the container goes first and can still detach from a
    // live collection, then the collection clears the items it holds, and the log outlives them
    // all.
    Log log;
    TestItem x{"x"}, y{"y"}, z{"z"}, q{"q"};
    TestGroupedCollection collection;
    RecordingContainer container{"container", log};
};

TEST_F(GroupsTest, RunningPositionsCountEveryGroup)
{
    // A takes positions 0 and 1 and B takes 2 and 3, so y counts twice and position 4 is already
    // past the end.
    EXPECT_EQ(collection.ComputeGroupedItemsCount(), 4);
    const MubItem* expected[] = {&x, &y, &y, &z, nullptr};
    for (int position = 0; position < 5; ++position) {
        EXPECT_EQ(collection.FindGroupedItem(position), expected[position]) << position;
    }
    EXPECT_EQ(collection.FindGroupedItem(-1), nullptr);

    struct Case
    {
        MubItem* item;
        int from;
        int expected;
    };
    // The start position is itself searched: y from 1 gives 1, from 2 it gives B's y at 2, and
    // from 3 nothing is left.
    const Case cases[] = {
        {&y, 0, 1},  {&y, 1, 1}, {&y, 2, 2},  {&y, 3, -1},
        {&x, 1, -1}, {&z, 0, 3}, {&q, 0, -1}, {nullptr, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(collection.IndexOfGroupedItem(c.item, c.from), c.expected)
            << (c.item ? static_cast<TestItem*>(c.item)->name : "none") << " from " << c.from;
    }
}

TEST_F(GroupsTest, TranslatingBetweenIndicesAndPlaces)
{
    struct ToGroup
    {
        int index;
        MubGroupedItemInfo from;
        MubGroupedItemInfo expected;
    };
    // A pair holds the item's index within its group first, then the group's index. y searched
    // from (0,1) is found right there, at B's first place; (0,2) names a group past the last one,
    // and x from (1,0) is already past its only place.
    const ToGroup toGroup[] = {
        {1, {-1, -1}, {1, 0}}, {1, {0, 1}, {0, 1}},     {1, {0, 2}, {-1, -1}},    {0, {1, 0}, {-1, -1}},
        {2, {-1, -1}, {1, 1}}, {3, {-1, -1}, {-1, -1}}, {-1, {-1, -1}, {-1, -1}},
    };
    for (const ToGroup& c : toGroup) {
        EXPECT_EQ(Place(collection.TranslateIndexToGroup(c.index, c.from)), Place(c.expected))
            << c.index << " from " << Place(c.from);
    }
    struct ToGlobal
    {
        MubGroupedItemInfo place;
        int expected;
    };
    const ToGlobal toGlobal[] = {{{1, 1}, 2},   {{0, 0}, 0},  {{-1, 0}, -1},
                                 {{0, 99}, -1}, {{2, 0}, -1}, {{0, -1}, -1}};
    for (const ToGlobal& c : toGlobal) {
        EXPECT_EQ(collection.TranslateIndexToGlobal(c.place), c.expected) << Place(c.place);
    }
}

TEST_F(GroupsTest, AnItemOutsideEveryGroupHasNoPlace)
{
    collection.Add(&q);
    EXPECT_EQ(Place(collection.TranslateIndexToGroup(3, {})), "(-1,-1)");
    EXPECT_EQ(collection.IndexOfGroupedItem(&q, 0), -1);
}

TEST_F(GroupsTest, OnlyTheFirstPlaceOfAnItemInAGroupCounts)
{
    collection.groups.groups.clear();
    collection.groups.Add({&x, &q, &x});
    collection.groups.Add({&z, &x});
    // From (1, 0) the second x of group 0 is not found: the search goes on in group 1.
    EXPECT_EQ(Place(collection.TranslateIndexToGroup(0, {1, 0})), "(1,1)");
    // The positions are x 0, q 1, x 2, z 3, x 4. From 1, the x at 2 is passed over as a repeat
    // within its group, so the answer is 4.
    EXPECT_EQ(collection.IndexOfGroupedItem(&x, 1), 4);
}

TEST_F(GroupsTest, WithoutGroupsThereAreNoPlaces)
{
    collection.groups.groups.clear();
    EXPECT_EQ(collection.FindGroupedItem(0), nullptr);
    EXPECT_EQ(collection.ComputeGroupedItemsCount(), 0);
    EXPECT_EQ(Place(collection.TranslateIndexToGroup(0, {})), "(-1,-1)");
}

TEST_F(GroupsTest, StateChangesReportOnceWithTheGroupsCurrentIndex)
{
    TestGroup* b = collection.Group(1);
    // Groups start expanded and visible, so these two calls change nothing and report nothing.
    b->SetExpanded(true);
    b->SetVisible(true);
    EXPECT_TRUE(log.empty());
    b->SetExpanded(false);
    b->SetExpanded(false);
    // Erasing A directly sends no notification but moves b from index 1 to 0, which the next
    // report must carry. The pointer b stays valid because the list holds its groups by pointer.
    collection.groups.groups.erase(collection.groups.groups.begin());
    b->SetVisible(false);
    EXPECT_EQ(log, (Log{"container state(1,0)", "container state(0,1)"}));
    EXPECT_FALSE(b->Expanded());
    EXPECT_FALSE(b->Visible());

    // A group without a list, or a list without a collection, tells nobody.
    TestGroup loose(nullptr);
    loose.SetExpanded(false);
    TestGroups unbound(nullptr);
    unbound.Add({&x})->SetVisible(false);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(loose.GetIndex(), -1);
}

TEST_F(GroupsTest, RemovingAnItemTellsEveryGroup)
{
    // y sits at place 1 of A and place 0 of B. Both places go before the collection reports index
    // 1, and x and z remain as the two grouped items.
    collection.Delete(1);
    EXPECT_EQ(log, (Log{"container group(0,1,-1)", "container group(1,0,-1)", "container change(1,-1)"}));
    EXPECT_EQ(collection.ComputeGroupedItemsCount(), 2);
}

TEST_F(GroupsTest, TheSharedSelectionIsGrouped)
{
    EXPECT_NE(dynamic_cast<MubSelectedItemsGrouped*>(collection.GetSelectedItems()), nullptr);
    EXPECT_TRUE(collection.GetSelectedItems()->IsDispatcher());
}

} // namespace
