// Item sources: attaching containers, the order in which a change reaches the dispatcher
// selection, the containers and OnChange, update brackets, and item ownership.

#include "ItemViewFakes.h"

#include <gtest/gtest.h>

namespace {

using namespace ItemViewTest;

// Drives a collection of items with recording views and containers that write each call they hear
// as a line into one shared log. A test attaches containers, adds items and sets a selection,
// clears the log, makes one change and compares the lines left, so both the set of calls and their
// order are checked. The selection is adjusted first, then the attached containers hear of the
// change, then OnChange fires. Update brackets, item ownership and destruction are checked against
// the same fakes.
class CollectionTest : public ::testing::Test
{
protected:
    CollectionTest()
    {
        collection.OnChange = [this](TObject* sender, MubEventDescription* d) {
            // Runs on every change in these tests, so a wrong sender fails whichever test caused
            // it.
            EXPECT_EQ(sender, &collection);
            log.push_back("OnChange " + Describe(d));
        };
        // The dispatcher's part in the order shows through the global view selections it tells.
        viewA.GetSelectedItems()->SetGlobal(true);
        viewB.GetSelectedItems()->SetGlobal(true);
        collection.GetSelectedItems()->SetMultiSelect(true);
    }

    // Declared first because the views and containers below write into it; members are destroyed
    // in reverse order, so it outlives them.
    Log log;
    TestCollection collection;
    RecordingView viewA{"viewA", log};
    RecordingView viewB{"viewB", log};
    // Takes the address of viewA, which is why the views stand above the containers.
    RecordingContainer first{"first", log, &viewA};
    RecordingContainer second{"second", log, &viewB};
    TestItem x{"x"}, y{"y"}, z{"z"};
};

TEST_F(CollectionTest, AttachingTwiceKeepsOneEntryAndSetsTheCollectionOnce)
{
    collection.AttachContainer(&first);
    collection.AttachContainer(&first);
    collection.AttachContainer(nullptr);
    EXPECT_EQ(collection.GetContainerCount(), 1);
    // The second attach is ignored rather than repeated: the container is told its collection
    // once, and the null attach adds no entry.
    EXPECT_EQ(first.setCollectionCalls, 1);
    EXPECT_EQ(first.GetCollection(), &collection);
    EXPECT_EQ(collection.IndexOfContainer(&second), -1);
    EXPECT_EQ(collection.IndexOfContainer(nullptr), -1);

    // Detaching a container that was not attached must not touch it, since its SetCollection would
    // otherwise wipe a link to some other collection.
    collection.DetachContainer(&second);
    EXPECT_EQ(second.setCollectionCalls, 0);
    collection.DetachContainer(&first);
    EXPECT_EQ(collection.GetContainerCount(), 0);
    EXPECT_EQ(first.GetCollection(), nullptr);
}

TEST_F(CollectionTest, ChangesReachTheDispatcherSelectionThenContainersInAttachOrderThenOnChange)
{
    // Attached in the opposite order to their declaration, so the expected log can tell attach
    // order from any other.
    collection.AttachContainer(&second);
    collection.AttachContainer(&first);
    collection.Add(&x);
    collection.Add(&y);
    collection.GetSelectedItems()->Select(1);
    // Drops the lines written by the two adds and the select, leaving those of the removal.
    log.clear();

    // Removing the selected item: the dispatcher deselects it (telling both global views)
    // before any container hears of the removal.
    collection.Extract(1);
    EXPECT_EQ(log, (Log{"viewB: deselect 1", "viewA: deselect 1", "second change(1,-1)", "first change(1,-1)",
                        "OnChange change(1,-1)"}));
}

TEST_F(CollectionTest, UpdateBracketsNotifyOnceAtTheOutermostPair)
{
    collection.AttachContainer(&first);
    collection.AttachContainer(&second);
    struct Step
    {
        const char* call;
        // The lines this one call adds to the log; empty means that no container is told.
        Log expected;
        bool updating;
    };
    // Over the first four steps the depth runs 1, 2, 1, 0, so the first begin and the fourth call,
    // an end, reach the containers, while the inner pair stays silent.
    const Step steps[] = {
        {"begin", {"first begin", "second begin"}, true},
        {"begin", {}, true},
        {"end", {}, true},
        {"end", {"first end", "second end"}, false},
        // At depth 0 the depth goes negative and nothing is told; the next begin only brings
        // it back to 0.
        {"end", {}, true},
        {"begin", {}, false},
        {"begin", {"first begin", "second begin"}, true},
    };
    for (const Step& step : steps) {
        // Without this the lines of earlier steps would pile up and no later expectation would
        // match.
        log.clear();
        if (std::string(step.call) == "begin") {
            collection.BeginUpdate();
        } else {
            collection.EndUpdate();
        }
        EXPECT_EQ(log, step.expected) << step.call;
        EXPECT_EQ(collection.IsCollectionUpdating(), step.updating) << step.call;
    }
}

TEST_F(CollectionTest, ChangeWithoutContainersStillAdjustsTheSelectionAndFiresOnChange)
{
    collection.Add(&x);
    collection.Add(&y);
    collection.GetSelectedItems()->Select(1);
    log.clear();
    // The selected item y goes from index 1 to 0 and the selection follows it, giving {0}. The
    // views stay silent although they are global, because no container ties them to this
    // collection.
    collection.Move(1, 0);
    EXPECT_EQ(Indices(collection.GetSelectedItems()), std::vector<int>{0});
    EXPECT_EQ(log, Log{"OnChange change(1,0)"});
}

TEST_F(CollectionTest, AnItemBelongsToOneCollectionAtATime)
{
    TestCollection other;
    EXPECT_EQ(collection.Add(&x), 0);
    // x still belongs to the first collection, so the second refuses it with -1 and keeps its
    // count at 0.
    EXPECT_EQ(other.Add(&x), -1);
    EXPECT_EQ(other.GetCount(), 0);
    EXPECT_FALSE(collection.SetItemCollection(nullptr));
    EXPECT_EQ(x.GetIndex(), 0);

    // An item whose collection no longer lists it has no index.
    collection.items.clear();
    EXPECT_EQ(x.GetIndex(), -1);
    // Emptying the list left the item's own link in place; this call drops the link.
    collection.ClearItemCollection(&x);
    EXPECT_EQ(x.GetCollection(), nullptr);
    EXPECT_EQ(x.GetIndex(), -1);
}

TEST_F(CollectionTest, AnItemReportsItsOwnChangeWithoutADescription)
{
    collection.AttachContainer(&first);
    collection.Add(&x);
    collection.GetSelectedItems()->Select(0);
    log.clear();
    // With no description there is no index to adjust by, so the selection stays {0} while the
    // container and OnChange are still told.
    x.ItemChange(nullptr);
    EXPECT_EQ(log, (Log{"first none", "OnChange none"}));
    EXPECT_EQ(Indices(collection.GetSelectedItems()), std::vector<int>{0});
    // Without a collection the change has nowhere to go, and the log keeps its two lines.
    TestItem loose("loose");
    loose.ItemChange(nullptr);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(CollectionTest, DestructionClearsTheDispatcherSelectionThenDetachesTheContainers)
{
    // The log, view, container and item are declared outside the inner block so that they outlive
    // the collection and can be inspected after its destructor.
    Log local;
    RecordingView view("view", local);
    RecordingContainer container("container", local, &view);
    TestItem item("item");
    {
        TestCollection doomed;
        doomed.AttachContainer(&container);
        view.GetSelectedItems()->SetGlobal(true);
        // Add returns the new index, 0, which is selected at once so that the destructor has a
        // selection to clear.
        doomed.GetSelectedItems()->Select(doomed.Add(&item));
        local.clear();
    }
    // One line in total: the container is detached without hearing a change for the item that was
    // still listed.
    EXPECT_EQ(local, Log{"view: clear -1"});
    EXPECT_EQ(container.GetCollection(), nullptr);
}

TEST_F(CollectionTest, SelectionChangesReachTheCollectionOnlyWhenItsHookIsCalled)
{
    // Index 3 matches no item here; the hook hands the description on as it is.
    MubSelectionChangeEventDesc d(3, sckSelect);
    std::string heard;
    collection.OnSelectionChange = [&](TObject*, MubEventDescription* e) { heard = Describe(e); };
    collection.GetSelectedItems()->Select(0);
    // Selecting through the selection object does not fire the event by itself.
    EXPECT_EQ(heard, "");
    collection.OnSelectionChanged(&d);
    EXPECT_EQ(heard, "select 3");
    // Null does not replace the selection object, so callers still get one afterwards.
    collection.SetSelectedItems(nullptr);
    EXPECT_NE(collection.GetSelectedItems(), nullptr);
}

} // namespace
