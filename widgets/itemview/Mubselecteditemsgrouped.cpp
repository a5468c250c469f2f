#include "widgets/itemview/Mubselecteditemsgrouped.h"

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubview.h"

#include <algorithm>

MubSelectedItemsGrouped::MubSelectedItemsGrouped(MubView* AView) : MubSelectedItems(AView) {}

MubSelectedItemsGrouped::MubSelectedItemsGrouped(MubCollection* ACollection) : MubSelectedItems(ACollection)
{
}

MubSelectedItemsGrouped::~MubSelectedItemsGrouped()
{
    if (IsLocal()) {
        MubSelectedItemsGrouped::Clear();
    }
}

MubGroupedCollection* MubSelectedItemsGrouped::GetGroupedCollection() const
{
    return dynamic_cast<MubGroupedCollection*>(OwnerCollection());
}

MubSelectedItemsGrouped* MubSelectedItemsGrouped::GroupedDispatcher() const
{
    return dynamic_cast<MubSelectedItemsGrouped*>(Dispatcher());
}

void MubSelectedItemsGrouped::ReportGrouped(MubGroupedItemInfo ItemInfo, MubSelectionChangeKind Kind)
{
    MubSelectionChangeEventDescGrouped description(ItemInfo, Kind);
    DoOnChange(&description);
}

std::vector<MubGroupedItemInfo> MubSelectedItemsGrouped::PlacesOf(MubGroupedCollection* Collection,
                                                                  int Index) const
{
    std::vector<MubGroupedItemInfo> places;
    MubGroupedItemInfo from;
    for (;;) {
        const MubGroupedItemInfo place = Collection->TranslateIndexToGroup(Index, from);
        if (place == MubGroupedItemInfo()) {
            return places;
        }
        places.push_back(place);
        from = MubGroupedItemInfo(0, place.GroupIndex + 1);
    }
}

void MubSelectedItemsGrouped::DeselectAllPlacesFromLast()
{
    while (!FItemsGrouped.empty()) {
        const size_t before = FItemsGrouped.size();
        Deselect(FItemsGrouped.back());
        if (FItemsGrouped.size() == before) {
            FItemsGrouped.pop_back();
        }
    }
}

void MubSelectedItemsGrouped::Select(int Index)
{
    if (!IsLocal()) {
        if (MubSelectedItems* dispatcher = Dispatcher()) {
            dispatcher->Select(Index);
        }
        return;
    }
    if (Index < 0) {
        return;
    }
    if (Find(Index) < 0) {
        if (!FMultiSelect && !FItems.empty()) {
            Deselect(FItems.front());
        }
        FItems.push_back(Index);
        Report(Index, sckSelect);
    }
    MubGroupedCollection* collection = GetGroupedCollection();
    if (!collection) {
        return;
    }
    if (!FMultiSelect && !FItemsGrouped.empty() &&
        collection->TranslateIndexToGlobal(FItemsGrouped.front()) != Index) {
        DeselectAllPlacesFromLast();
    }
    for (const MubGroupedItemInfo& place : PlacesOf(collection, Index)) {
        if (Find(place) < 0) {
            FItemsGrouped.push_back(place);
            ReportGrouped(place, sckSelect);
        }
    }
}

void MubSelectedItemsGrouped::Deselect(int Index)
{
    if (!IsLocal()) {
        if (MubSelectedItems* dispatcher = Dispatcher()) {
            dispatcher->Deselect(Index);
        }
        return;
    }
    if (Index < 0) {
        return;
    }
    if (RemoveIndex(Index)) {
        Report(Index, sckDeselect);
    }
    MubGroupedCollection* collection = GetGroupedCollection();
    if (!collection || FFollowingRemoval) {
        return;
    }
    for (const MubGroupedItemInfo& place : PlacesOf(collection, Index)) {
        const int position = Find(place);
        if (position >= 0) {
            FItemsGrouped.erase(FItemsGrouped.begin() + position);
            ReportGrouped(place, sckDeselect);
        }
    }
}

bool MubSelectedItemsGrouped::IsSelected(int Index)
{
    return MubSelectedItems::IsSelected(Index);
}

void MubSelectedItemsGrouped::SelectAll()
{
    SelectAll(false);
}

void MubSelectedItemsGrouped::Clear()
{
    if (!IsLocal()) {
        if (MubSelectedItems* dispatcher = Dispatcher()) {
            dispatcher->Clear();
        }
        return;
    }
    if (FItems.empty() && FItemsGrouped.empty()) {
        return;
    }
    FItems.clear();
    Report(-1, sckClear);
    FItemsGrouped.clear();
    ReportGrouped(MubGroupedItemInfo(), sckClear);
}

void MubSelectedItemsGrouped::OnCollectionChange(MubEventDescription* Description)
{
    if (!IsLocal()) {
        return;
    }
    auto* change = dynamic_cast<MubCollectionEventDesc*>(Description);
    const bool removal = change && change->FromIndex >= 0 && change->ToIndex < 0;
    // After a removal the index names the item that moved into it: only the index list changes;
    // the removed item's places went with its groups' own removal reports.
    FFollowingRemoval = removal;
    try {
        MubSelectedItems::OnCollectionChange(Description);
    } catch (...) {
        FFollowingRemoval = false;
        throw;
    }
    FFollowingRemoval = false;
    if (change) {
        return; // an item's change is no group's: a listing adds thousands of these
    }
    if (auto* group = dynamic_cast<MubGroupEventDesc*>(Description)) {
        FollowGroupChange(*group);
    } else if (auto* groups = dynamic_cast<MubGroupsEventDesc*>(Description)) {
        FollowGroupsChange(*groups);
    }
}

void MubSelectedItemsGrouped::FollowGroupChange(const MubGroupEventDesc& Change)
{
    const int g = Change.GroupIndex;
    const int from = Change.OldItemIndex;
    const int to = Change.NewItemIndex;
    if (from >= 0 && to < 0) {
        // The list holds a place once at most: that entry goes, and the later places of the
        // group move up in a pass without branches (large selections follow every deletion of a
        // list this way).
        const auto removed =
            std::find(FItemsGrouped.begin(), FItemsGrouped.end(), MubGroupedItemInfo(from, g));
        const auto position = removed - FItemsGrouped.begin();
        for (MubGroupedItemInfo& place : FItemsGrouped) {
            place.ItemIndex -= static_cast<int32_t>((place.GroupIndex == g) & (place.ItemIndex > from));
        }
        if (removed != FItemsGrouped.end()) {
            FItemsGrouped.erase(FItemsGrouped.begin() + position);
        }
    } else if (from >= 0 && to >= 0 && from != to) {
        for (MubGroupedItemInfo& place : FItemsGrouped) {
            if (place.GroupIndex != g) {
                continue;
            }
            if (place.ItemIndex == from) {
                place.ItemIndex = to;
            } else if (from < to && place.ItemIndex > from && place.ItemIndex <= to) {
                --place.ItemIndex;
            } else if (from > to && place.ItemIndex >= to && place.ItemIndex < from) {
                ++place.ItemIndex;
            }
        }
    } else if (from < 0 && to >= 0) {
        for (MubGroupedItemInfo& place : FItemsGrouped) {
            if (place.GroupIndex == g && place.ItemIndex >= to) {
                ++place.ItemIndex;
            }
        }
    }
}

void MubSelectedItemsGrouped::FollowGroupsChange(const MubGroupsEventDesc& Change)
{
    const int from = Change.OldIndex;
    const int to = Change.NewIndex;
    if (from >= 0 && to < 0) {
        std::erase_if(FItemsGrouped, [&](const MubGroupedItemInfo& p) { return p.GroupIndex == from; });
        for (MubGroupedItemInfo& place : FItemsGrouped) {
            if (place.GroupIndex > from) {
                --place.GroupIndex;
            }
        }
    } else if (from >= 0 && to >= 0 && from != to) {
        for (MubGroupedItemInfo& place : FItemsGrouped) {
            if (place.GroupIndex == from) {
                place.GroupIndex = to;
            } else if (from < to && place.GroupIndex > from && place.GroupIndex <= to) {
                --place.GroupIndex;
            } else if (from > to && place.GroupIndex >= to && place.GroupIndex < from) {
                ++place.GroupIndex;
            }
        }
    } else if (from < 0 && to >= 0) {
        for (MubGroupedItemInfo& place : FItemsGrouped) {
            if (place.GroupIndex >= to) {
                ++place.GroupIndex;
            }
        }
    }
}

int MubSelectedItemsGrouped::Find(int Index)
{
    return MubSelectedItems::Find(Index);
}

void MubSelectedItemsGrouped::SetMultiSelect(bool Value)
{
    if (!IsLocal()) {
        if (MubSelectedItems* dispatcher = Dispatcher()) {
            dispatcher->SetMultiSelect(Value);
        }
        return;
    }
    FMultiSelect = Value;
    if (!Value) {
        for (int position = static_cast<int>(FItemsGrouped.size()) - 1; position >= 1; --position) {
            if (position < static_cast<int>(FItemsGrouped.size())) {
                Deselect(FItemsGrouped[position]);
            }
        }
    }
}

void MubSelectedItemsGrouped::SetGlobal(bool Value)
{
    if (FCollection || Value == FGlobal) {
        return;
    }
    if (Value) {
        Clear();
        FGlobal = true;
        return;
    }
    FGlobal = false;
    MubSelectedItems* dispatcher = Dispatcher();
    if (!dispatcher) {
        return;
    }
    FItems.clear();
    for (int i = 0; i < dispatcher->GetCount(); ++i) {
        FItems.push_back(dispatcher->GetItemIndex(i));
    }
    if (auto* grouped = dynamic_cast<MubSelectedItemsGrouped*>(dispatcher)) {
        FItemsGrouped = grouped->FItemsGrouped;
    }
    FMultiSelect = dispatcher->GetMultiSelect();
}

void MubSelectedItemsGrouped::SetFocusedItemIndex(int Index)
{
    if (FCollection || Index == FFocusedItemIndex) {
        return;
    }
    FFocusedItemIndex = Index;
    Report(Index, sckFocus);
    if (MubGroupedCollection* collection = GetGroupedCollection()) {
        const MubGroupedItemInfo place = collection->TranslateIndexToGroup(Index, MubGroupedItemInfo());
        if (!(place == FFocusedItemInfo)) {
            FFocusedItemInfo = place;
            ReportGrouped(place, sckFocus);
        }
    }
}

void MubSelectedItemsGrouped::Select(MubGroupedItemInfo ItemInfo)
{
    MubGroupedCollection* collection = GetGroupedCollection();
    if (!collection) {
        return;
    }
    if (!IsLocal()) {
        if (MubSelectedItemsGrouped* dispatcher = GroupedDispatcher()) {
            dispatcher->Select(ItemInfo);
        }
        return;
    }
    if (ItemInfo.ItemIndex < 0 || Find(ItemInfo) >= 0) {
        return;
    }
    const int index = collection->TranslateIndexToGlobal(ItemInfo);
    if (index == -1) {
        return;
    }
    if (!FMultiSelect && !FItemsGrouped.empty() &&
        collection->TranslateIndexToGlobal(FItemsGrouped.front()) != index) {
        DeselectAllPlacesFromLast();
    }
    FItemsGrouped.push_back(ItemInfo);
    ReportGrouped(ItemInfo, sckSelect);
    if (Find(index) < 0) {
        if (!FMultiSelect && !FItems.empty()) {
            Deselect(FItems.front());
        }
        FItems.push_back(index);
        Report(index, sckSelect);
    }
}

void MubSelectedItemsGrouped::Deselect(MubGroupedItemInfo ItemInfo)
{
    MubGroupedCollection* collection = GetGroupedCollection();
    if (!collection) {
        return;
    }
    if (!IsLocal()) {
        if (MubSelectedItemsGrouped* dispatcher = GroupedDispatcher()) {
            dispatcher->Deselect(ItemInfo);
        }
        return;
    }
    const int position = ItemInfo.ItemIndex < 0 ? -1 : Find(ItemInfo);
    if (position < 0) {
        return;
    }
    FItemsGrouped.erase(FItemsGrouped.begin() + position);
    ReportGrouped(ItemInfo, sckDeselect);
    const int index = collection->TranslateIndexToGlobal(ItemInfo);
    for (const MubGroupedItemInfo& place : FItemsGrouped) {
        if (collection->TranslateIndexToGlobal(place) == index) {
            return;
        }
    }
    if (index >= 0 && RemoveIndex(index)) {
        Report(index, sckDeselect);
    }
}

bool MubSelectedItemsGrouped::IsSelected(MubGroupedItemInfo ItemInfo)
{
    if (!GetGroupedCollection()) {
        return false;
    }
    if (!IsLocal()) {
        MubSelectedItemsGrouped* dispatcher = GroupedDispatcher();
        return dispatcher && dispatcher->IsSelected(ItemInfo);
    }
    return Find(ItemInfo) >= 0;
}

void MubSelectedItemsGrouped::SelectAll(bool OnlyExpanded)
{
    MubGroupedCollection* collection = GetGroupedCollection();
    if (!collection) {
        return;
    }
    if (!IsLocal()) {
        if (MubSelectedItemsGrouped* dispatcher = GroupedDispatcher()) {
            dispatcher->SelectAll(OnlyExpanded);
        }
        return;
    }
    if (!FMultiSelect) {
        return;
    }
    const int count = std::max(collection->GetCount(), 0);
    FItems.resize(count);
    for (int i = 0; i < count; ++i) {
        FItems[i] = i;
    }
    Report(-1, sckSelectAll);
    FItemsGrouped.clear();
    MubGroups* groups = collection->GetGroups();
    for (int g = 0; groups && g < groups->GetCount(); ++g) {
        MubGroup* group = groups->GetItem(g);
        if (!group || !group->Visible() || (OnlyExpanded && !group->Expanded())) {
            continue;
        }
        for (int i = 0; i < group->GetItemsCount(); ++i) {
            FItemsGrouped.emplace_back(i, g);
        }
    }
    ReportGrouped(MubGroupedItemInfo(), sckSelectAll);
}

int MubSelectedItemsGrouped::Find(MubGroupedItemInfo ItemInfo)
{
    if (!IsLocal()) {
        return -1;
    }
    auto it = std::find(FItemsGrouped.begin(), FItemsGrouped.end(), ItemInfo);
    return it == FItemsGrouped.end() ? -1 : static_cast<int>(it - FItemsGrouped.begin());
}

void MubSelectedItemsGrouped::RemoveGroupedAt(int Position)
{
    if (!IsLocal() || Position < 0 || Position >= static_cast<int>(FItemsGrouped.size())) {
        return;
    }
    FItemsGrouped.erase(FItemsGrouped.begin() + Position);
}

int MubSelectedItemsGrouped::GetCountGrouped()
{
    if (!IsLocal()) {
        MubSelectedItemsGrouped* dispatcher = GroupedDispatcher();
        return dispatcher ? dispatcher->GetCountGrouped() : 0;
    }
    return static_cast<int>(FItemsGrouped.size());
}

void MubSelectedItemsGrouped::SetFocusedItemIndexGrouped(MubGroupedItemInfo ItemInfo)
{
    if (FCollection || ItemInfo == FFocusedItemInfo) {
        return;
    }
    FFocusedItemInfo = ItemInfo;
    ReportGrouped(ItemInfo, sckFocus);
    if (MubGroupedCollection* collection = GetGroupedCollection()) {
        const int index = collection->TranslateIndexToGlobal(ItemInfo);
        if (index != FFocusedItemIndex) {
            FFocusedItemIndex = index;
            Report(index, sckFocus);
        }
    }
}

MubGroupedItemInfo MubSelectedItemsGrouped::GetItemIndexGrouped(int Position)
{
    if (!IsLocal()) {
        MubSelectedItemsGrouped* dispatcher = GroupedDispatcher();
        return dispatcher ? dispatcher->GetItemIndexGrouped(Position) : MubGroupedItemInfo();
    }
    if (Position < 0 || Position >= static_cast<int>(FItemsGrouped.size())) {
        return MubGroupedItemInfo();
    }
    return FItemsGrouped[Position];
}

MubItem* MubSelectedItemsGrouped::GetItemGrouped(int Position)
{
    MubGroupedCollection* collection = GetGroupedCollection();
    if (!collection) {
        return nullptr;
    }
    const int index = collection->TranslateIndexToGlobal(GetItemIndexGrouped(Position));
    return index < 0 ? nullptr : collection->GetItem(index);
}

MubItem* MubSelectedItemsGrouped::GetFirstSelectedItemGrouped()
{
    if (!GetGroupedCollection()) {
        return nullptr;
    }
    if (!IsLocal()) {
        MubSelectedItemsGrouped* dispatcher = GroupedDispatcher();
        return dispatcher ? dispatcher->GetFirstSelectedItemGrouped() : nullptr;
    }
    if (FItemsGrouped.empty()) {
        return nullptr;
    }
    int best = 0;
    for (int i = 1; i < static_cast<int>(FItemsGrouped.size()); ++i) {
        const MubGroupedItemInfo& place = FItemsGrouped[i];
        const MubGroupedItemInfo& first = FItemsGrouped[best];
        if (place.GroupIndex < first.GroupIndex ||
            (place.GroupIndex == first.GroupIndex && place.ItemIndex < first.ItemIndex)) {
            best = i;
        }
    }
    return GetItemGrouped(best);
}
