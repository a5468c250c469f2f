#include "widgets/itemview/Mubgroups.h"

#include "widgets/itemview/Mubselecteditemsgrouped.h"

MubItem* MubGroupedCollection::FindGroupedItem(int Position)
{
    if (Position < 0) {
        return nullptr;
    }
    MubGroups* groups = GetGroups();
    int start = 0;
    for (int g = 0; groups && g < groups->GetCount(); ++g) {
        MubGroup* group = groups->GetItem(g);
        const int count = group ? group->GetItemsCount() : 0;
        if (Position < start + count) {
            return group->GetItem(Position - start);
        }
        start += count;
    }
    return nullptr;
}

int MubGroupedCollection::ComputeGroupedItemsCount()
{
    MubGroups* groups = GetGroups();
    int total = 0;
    for (int g = 0; groups && g < groups->GetCount(); ++g) {
        if (MubGroup* group = groups->GetItem(g)) {
            total += group->GetItemsCount();
        }
    }
    return total;
}

int MubGroupedCollection::IndexOfGroupedItem(MubItem* AItem, int From)
{
    if (!AItem) {
        return -1;
    }
    MubGroups* groups = GetGroups();
    int start = 0;
    for (int g = 0; groups && g < groups->GetCount(); ++g) {
        MubGroup* group = groups->GetItem(g);
        const int count = group ? group->GetItemsCount() : 0;
        if (From < start + count) {
            const int place = group->IndexOf(AItem);
            if (place != -1 && place + start >= From) {
                return place + start;
            }
        }
        start += count;
    }
    return -1;
}

MubGroupedItemInfo MubGroupedCollection::TranslateIndexToGroup(int Index, MubGroupedItemInfo From)
{
    MubGroups* groups = GetGroups();
    if (!groups || Index < 0 || Index >= GetCount() || From.GroupIndex >= groups->GetCount()) {
        return MubGroupedItemInfo();
    }
    MubItem* item = GetItem(Index);
    int start = From.ItemIndex;
    for (int g = 0; g < groups->GetCount(); ++g) {
        MubGroup* group = groups->GetItem(g);
        if (!group || g < From.GroupIndex) {
            continue;
        }
        const int place = group->IndexOf(item);
        if (place != -1 && place >= start) {
            return MubGroupedItemInfo(place, g);
        }
        start = 0;
    }
    return MubGroupedItemInfo();
}

int MubGroupedCollection::TranslateIndexToGlobal(MubGroupedItemInfo Info)
{
    MubGroups* groups = GetGroups();
    if (!groups || Info.GroupIndex < 0 || Info.GroupIndex >= groups->GetCount()) {
        return -1;
    }
    MubGroup* group = groups->GetItem(Info.GroupIndex);
    if (!group || Info.ItemIndex < 0 || Info.ItemIndex >= group->GetItemsCount()) {
        return -1;
    }
    return IndexOf(group->GetItem(Info.ItemIndex));
}

void MubGroupedCollection::OnGroupsChanged(MubEventDescription* Description)
{
    CollectionChange(Description);
}

void MubGroupedCollection::OnGroupChanged(MubEventDescription* Description)
{
    CollectionChange(Description);
}

void MubGroupedCollection::CollectionRemoveItem(MubItem* AItem)
{
    MubGroups* groups = GetGroups();
    for (int g = 0; groups && g < groups->GetCount(); ++g) {
        if (MubGroup* group = groups->GetItem(g)) {
            group->OnCollectionRemoveItem(AItem);
        }
    }
}

MubSelectedItems* MubGroupedCollection::CreateSelectedItems()
{
    return new MubSelectedItemsGrouped(static_cast<MubCollection*>(this));
}

void MubGroups::GroupChanged(MubEventDescription* Description)
{
    if (FCollection) {
        FCollection->OnGroupChanged(Description);
    }
}

void MubGroups::GroupsChanged(MubEventDescription* Description)
{
    if (FCollection) {
        FCollection->OnGroupsChanged(Description);
    }
}

int MubGroup::GetIndex()
{
    return FGroups ? FGroups->IndexOf(this) : -1;
}

void MubGroup::SetExpanded(bool Value)
{
    if (Value == FExpanded) {
        return;
    }
    FExpanded = Value;
    MubGroupStateEventDesc description(GetIndex(), MubGroupStateEventDesc::gscExpanded);
    GroupChanged(&description);
}

void MubGroup::SetVisible(bool Value)
{
    if (Value == FVisible) {
        return;
    }
    FVisible = Value;
    MubGroupStateEventDesc description(GetIndex(), MubGroupStateEventDesc::gscVisible);
    GroupChanged(&description);
}

void MubGroup::GroupChanged(MubEventDescription* Description)
{
    if (FGroups) {
        FGroups->GroupChanged(Description);
    }
}

void MubGroup::OnCollectionRemoveItem(MubItem*) {}
