#pragma once

// The concrete group list, group and group header of the framework. MubStandardGroups is a plain
// ordered list of groups, MubStandardGroup a captioned group holding an ordered list of item
// references (duplicates allowed), and MubStandardGroupHeaderView draws a header as a caption, a
// thin line along its bottom edge and an expand button that collapses and expands the group.
// Neither the list nor a group owns what it holds. User-interface thread only.

#include "widgets/itemview/Mubcommonsubcontrols.h"
#include "widgets/itemview/Mubgroups.h"

#include "platform/vcl/Classes.h"

class MubStandardGroups : public MubGroups
{
public:
    explicit MubStandardGroups(MubGroupedCollection* ACollection);
    // Frees the list, not the groups.
    ~MubStandardGroups() override;

    int IndexOf(MubGroup* AGroup) override;
    MubGroup* GetItem(int Index) override;
    int GetCount() override;

    // Appends and reports (-1, index); the group keeps reporting to the list it was made with.
    virtual int Add(MubGroup* AGroup);
    // Nothing unless 0 <= Index <= count.
    virtual void Insert(int Index, MubGroup* AGroup);
    // Drops the reference (the group is not freed); nothing for a bad index.
    virtual void Delete(int Index);
    // One report per group.
    virtual void Clear();
    virtual void Move(int CurIndex, int NewIndex);

private:
    TList FGroups;
};

class MubStandardGroup : public MubGroup
{
public:
    explicit MubStandardGroup(MubGroups* AGroups);
    // Frees the list, not the items.
    ~MubStandardGroup() override;

    int IndexOf(MubItem* AItem) override;
    int GetItemsCount() override;
    MubItem* GetItem(int Index) override;
    // Every place of the item goes, each with its own report.
    void OnCollectionRemoveItem(MubItem* AItem) override;
    // Reports a change without description (views repaint, selections ignore it).
    virtual void SetCaption(const UnicodeString& Value);

    // Appends without any test for duplicates or membership; reports (group, -1, index).
    virtual int Add(MubItem* AItem);
    virtual void Insert(int Index, MubItem* AItem);
    virtual void Delete(int Index);
    virtual void Clear();
    virtual void Move(int CurIndex, int NewIndex);

    const UnicodeString& GetCaption() const { return FCaption; }

private:
    UnicodeString FCaption;
    TList FItems;
};

class MubStandardGroupHeaderView : public MubGroupHeaderView
{
public:
    // One sub-control layout holding the expand button, at the band's right, centred vertically.
    explicit MubStandardGroupHeaderView(TComponent* AOwner);

    void DrawGroupHeader(MubGroup* AGroup, MubDrawDescriptor* ADescriptor) override;
    // Layout 0 with the header band under the point; ARect is left alone when there is none.
    int32_t SubControlsGetActiveLayoutAt(const TPoint& APoint, TRect& ARect) override;
    // A click on the expand button toggles the group whose header holds the click point.
    void SubControlsOnEvent(MubScEventDescription* AEvent) override;
    virtual void SetExpandButtonAtLeft(bool Value);

    bool GetExpandButtonAtLeft() const { return FExpandButtonAtLeft; }
    MubScButton* GetExpandButton();

private:
    bool FExpandButtonAtLeft = false;
};
