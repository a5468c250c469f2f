/*
 * Turns notifications into short strings that a test compares with an expected log. A change made
 * by Insert, Extract or Move goes out through CollectionChange; RecordingContainer logs it and
 * then hands it to the selection of its view, if it has one. Whatever reaches
 * RecordingView::OnSelectionChanged lands in the same log, so the order across objects can be
 * checked too. Groups and group lists report through GroupChanged and GroupsChanged after altering
 * their vectors. Items and the log are held by pointer or reference, so a test must keep them
 * alive longer than the collections, views and containers using them.
 */
#pragma once

// Stand-ins for the windows and views that listen to collections and selections, recording
// every notification in one log, and small concrete collections, group lists and groups over
// plain vectors.

#include "widgets/itemview/Mubcollection.h"
#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubgroups.h"
#include "widgets/itemview/Mubselecteditems.h"
#include "widgets/itemview/Mubselecteditemsgrouped.h"
#include "widgets/itemview/Mubview.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ItemViewTest {

inline std::string KindName(MubSelectionChangeKind kind)
{
    switch (kind) {
    case sckSelect:
        return "select";
    case sckDeselect:
        return "deselect";
    case sckClear:
        return "clear";
    case sckSelectAll:
        return "selectall";
    case sckFocus:
        return "focus";
    }
    return "?";
}

// The item's index comes first, then the group's: the first item of group 1 prints as "(0,1)".
inline std::string Place(MubGroupedItemInfo place)
{
    return "(" + std::to_string(place.ItemIndex) + "," + std::to_string(place.GroupIndex) + ")";
}

// One word per description kind, with its numbers.
inline std::string Describe(MubEventDescription* d)
{
    if (!d) {
        return "none";
    }
    if (auto* c = dynamic_cast<MubCollectionEventDesc*>(d)) {
        // An index of -1 marks the missing side: inserting at 2 prints "change(-1,2)", taking out
        // index 2 prints "change(2,-1)".
        return "change(" + std::to_string(c->FromIndex) + "," + std::to_string(c->ToIndex) + ")";
    }
    // Tried before the plain selection change, so a description that is both prints with its
    // place, as in "gselect(1,0)", and not as "select 1".
    if (auto* g = dynamic_cast<MubSelectionChangeEventDescGrouped*>(d)) {
        return "g" + KindName(g->Kind) + Place(g->ItemInfo);
    }
    if (auto* s = dynamic_cast<MubSelectionChangeEventDesc*>(d)) {
        return KindName(s->Kind) + " " + std::to_string(s->ItemIndex);
    }
    if (auto* g = dynamic_cast<MubGroupEventDesc*>(d)) {
        // Here the group's index comes first, unlike in Place: "group(0,1,-1)" means that group 0
        // lost the item at its position 1.
        return "group(" + std::to_string(g->GroupIndex) + "," + std::to_string(g->OldItemIndex) + "," +
               std::to_string(g->NewItemIndex) + ")";
    }
    if (auto* g = dynamic_cast<MubGroupsEventDesc*>(d)) {
        return "groups(" + std::to_string(g->OldIndex) + "," + std::to_string(g->NewIndex) + ")";
    }
    if (auto* g = dynamic_cast<MubGroupStateEventDesc*>(d)) {
        return "state(" + std::to_string(g->GroupIndex) + "," + std::to_string(g->Kind) + ")";
    }
    return "other";
}

using Log = std::vector<std::string>;

class RecordingContainer;

class RecordingView : public MubView
{
public:
    RecordingView(std::string name, Log& log, bool grouped = false)
        : MubView(nullptr), name_(std::move(name)), log_(log), grouped_(grouped)
    {
    }
    // The selection was built on this view, so it is deleted here, while the view's overrides and
    // its log can still be used.
    ~RecordingView() override { selection_.reset(); }

    MubContainer* GetContainer() override { return container_; }
    MubSelectedItems* GetSelectedItems() override
    {
        // Created on first use and then kept, so every caller gets the same selection; grouped_
        // decides its class once.
        if (!selection_) {
            selection_.reset(grouped_ ? new MubSelectedItemsGrouped(static_cast<MubView*>(this))
                                      : new MubSelectedItems(static_cast<MubView*>(this)));
        }
        return selection_.get();
    }
    // Null when the view was made with grouped left false.
    MubSelectedItemsGrouped* Grouped() { return dynamic_cast<MubSelectedItemsGrouped*>(GetSelectedItems()); }
    void OnSelectionChanged(MubEventDescription* Description) override
    {
        log_.push_back(name_ + ": " + Describe(Description));
    }

    // Set by the constructor of the RecordingContainer that is given this view; not owned.
    MubContainer* container_ = nullptr;

    // No geometry: these fakes only listen.
    MubItem* GetItemAt(int, int, TRect*) override { return nullptr; }
    TRect GetItemRect(int) override { return TRect(); }
    void MakeVisible(int, bool) override {}

protected:
    void DrawItems(MubDrawDescriptor*) override {}
    TRect ComputeBackgroundRect() override { return TRect(); }
    TRect ComputeVisibleArea() override { return TRect(); }
    TRect ComputeVisibleItemsRect() override { return TRect(); }
    TSize ComputeItemsBound() override { return TSize(0, 0); }

private:
    std::string name_;
    Log& log_;
    bool grouped_;
    std::unique_ptr<MubSelectedItems> selection_;
};

class RecordingContainer : public MubContainer
{
public:
    RecordingContainer(std::string name, Log& log, RecordingView* view = nullptr)
        : MubContainer(nullptr), name_(std::move(name)), log_(log), view_(view)
    {
        if (view) {
            view->container_ = this;
        }
    }
    // A container leaves its collection when it goes, as the window does.
    ~RecordingContainer() override
    {
        if (collection_) {
            collection_->DetachContainer(this);
        }
    }

    void SetCollection(MubCollection* ACollection) override
    {
        // Counted before the check, so calls that change nothing count as well.
        ++setCollectionCalls;
        if (ACollection == collection_) {
            return;
        }
        MubCollection* old = collection_;
        // Stored before either collection is told, so a nested call with the same collection
        // returns at the check above instead of attaching again.
        collection_ = ACollection;
        if (old) {
            old->DetachContainer(this);
        }
        if (ACollection) {
            ACollection->AttachContainer(this);
        }
    }
    MubCollection* GetCollection() override { return collection_; }
    MubView* GetView() override { return view_; }

    void OnCollectionBeginUpdate() override { log_.push_back(name_ + " begin"); }
    void OnCollectionEndUpdate() override { log_.push_back(name_ + " end"); }
    // Hands the change on to the view's selection, as the window does through its view.
    void OnCollectionChange(MubEventDescription* Description) override
    {
        // Logged before it is handed on, so the container's line precedes anything the selection
        // reports in response.
        log_.push_back(name_ + " " + Describe(Description));
        if (view_) {
            view_->GetSelectedItems()->OnCollectionChange(Description);
        }
    }

    int setCollectionCalls = 0;

private:
    std::string name_;
    Log& log_;
    RecordingView* view_;
    MubCollection* collection_ = nullptr;
};

class TestItem : public MubItem
{
public:
    explicit TestItem(std::string name) : name(std::move(name)) {}
    std::string name;
};

// The items in a vector; the test owns them.
template <class Base> class VectorCollection : public Base
{
public:
    VectorCollection() : Base(nullptr) {}
    ~VectorCollection() override
    {
        // The items must still be alive here. Each one is cleared as in Extract, but no change is
        // reported.
        for (MubItem* item : items) {
            this->ClearItemCollection(item);
        }
    }

    MubItem* GetFirstItem() override { return items.empty() ? nullptr : items.front(); }
    MubItem* GetNextItem(MubItem* AItem) override
    {
        const int index = IndexOf(AItem);
        // Null both after the last item and for an item that is not in the collection, whose index
        // is -1.
        return index >= 0 && index + 1 < static_cast<int>(items.size()) ? items[index + 1] : nullptr;
    }
    int IndexOf(MubItem* AItem) override
    {
        auto it = std::find(items.begin(), items.end(), AItem);
        return it == items.end() ? -1 : static_cast<int>(it - items.begin());
    }
    MubItem* GetItem(int Index) override
    {
        return Index >= 0 && Index < static_cast<int>(items.size()) ? items[Index] : nullptr;
    }
    int GetCount() override { return static_cast<int>(items.size()); }

    int Add(MubItem* item) { return Insert(static_cast<int>(items.size()), item); }
    int Insert(int index, MubItem* item)
    {
        // A refused item is not stored and nothing is reported; the caller gets -1.
        if (!this->SetItemCollection(item)) {
            return -1;
        }
        // The index may run from 0 to the current count and is not checked. The vector changes
        // before the report, so listeners already see the new item in place.
        items.insert(items.begin() + index, item);
        MubCollectionEventDesc d(-1, index);
        this->CollectionChange(&d);
        return index;
    }
    // Takes the item out without telling any group.
    void Extract(int index)
    {
        MubItem* item = items[index];
        items.erase(items.begin() + index);
        this->ClearItemCollection(item);
        MubCollectionEventDesc d(index, -1);
        this->CollectionChange(&d);
    }
    void Move(int from, int to)
    {
        MubItem* item = items[from];
        items.erase(items.begin() + from);
        // The target counts after the removal: Move(0, 2) on [a, b, c] first leaves [b, c] and
        // then gives [b, c, a].
        items.insert(items.begin() + to, item);
        MubCollectionEventDesc d(from, to);
        this->CollectionChange(&d);
    }

    std::vector<MubItem*> items;
};

using TestCollection = VectorCollection<MubCollection>;

class TestGroup : public MubGroup
{
public:
    explicit TestGroup(MubGroups* groups) : MubGroup(groups) {}

    int IndexOf(MubItem* AItem) override
    {
        auto it = std::find(items.begin(), items.end(), AItem);
        return it == items.end() ? -1 : static_cast<int>(it - items.begin());
    }
    int GetItemsCount() override { return static_cast<int>(items.size()); }
    MubItem* GetItem(int Index) override
    {
        return Index >= 0 && Index < static_cast<int>(items.size()) ? items[Index] : nullptr;
    }
    void Delete(int position)
    {
        items.erase(items.begin() + position);
        // The index is asked for at the time of the report, so it follows the group when others
        // before it are gone.
        MubGroupEventDesc d(GetIndex(), position, -1);
        GroupChanged(&d);
    }
    // Every place of the item goes, each reported.
    void OnCollectionRemoveItem(MubItem* AItem) override
    {
        // Searches afresh after each deletion, so the reported positions are those of the shrunken
        // list: removing x from [x, q, x] reports 0 and then 1.
        for (int position = IndexOf(AItem); position >= 0; position = IndexOf(AItem)) {
            Delete(position);
        }
    }

    std::vector<MubItem*> items;
};

class TestGroups : public MubGroups
{
public:
    explicit TestGroups(MubGroupedCollection* collection) : MubGroups(collection) {}

    int IndexOf(MubGroup* AGroup) override
    {
        for (size_t i = 0; i < groups.size(); ++i) {
            if (groups[i].get() == AGroup) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    MubGroup* GetItem(int Index) override
    {
        return Index >= 0 && Index < static_cast<int>(groups.size()) ? groups[Index].get() : nullptr;
    }
    int GetCount() override { return static_cast<int>(groups.size()); }

    TestGroup* Add(std::vector<MubItem*> items)
    {
        // Adding sends no notification. The returned pointer stays valid while the vector grows,
        // since each group is allocated on its own, and ends when the group is erased.
        groups.push_back(std::make_unique<TestGroup>(this));
        groups.back()->items = std::move(items);
        return groups.back().get();
    }
    void Delete(int index)
    {
        // This destroys the group, so pointers to it end here; listeners are told afterwards and
        // see the shorter list.
        groups.erase(groups.begin() + index);
        MubGroupsEventDesc d(index, -1);
        GroupsChanged(&d);
    }

    std::vector<std::unique_ptr<TestGroup>> groups;
};

class TestGroupedCollection : public VectorCollection<MubGroupedCollection>
{
public:
    TestGroupedCollection() : groups(this) {}
    ~TestGroupedCollection() override
    {
        // The dispatcher selection goes while the groups still exist.
        delete FSelectedItems.get();
        (void)FSelectedItems.release();
    }

    MubGroups* GetGroups() override { return &groups; }
    // Unlike GetItem, this does not check the index, which must name an existing group.
    TestGroup* Group(int index) { return groups.groups[index].get(); }
    // The groups drop the item first (each place reported), then the collection reports the
    // deletion.
    void Delete(int index)
    {
        MubItem* item = items[index];
        // Extract alone would leave the item's pointer behind in the groups.
        CollectionRemoveItem(item);
        Extract(index);
    }

    TestGroups groups;
};

// The selection's indices in selection order.
inline std::vector<int> Indices(MubSelectedItems* selection)
{
    std::vector<int> result;
    for (int i = 0; i < selection->GetCount(); ++i) {
        result.push_back(selection->GetItemIndex(i));
    }
    return result;
}

inline std::vector<std::string> Places(MubSelectedItemsGrouped* selection)
{
    std::vector<std::string> result;
    for (int i = 0; i < selection->GetCountGrouped(); ++i) {
        // Kept as text, so a failed comparison prints readable places.
        result.push_back(Place(selection->GetItemIndexGrouped(i)));
    }
    return result;
}

} // namespace ItemViewTest
