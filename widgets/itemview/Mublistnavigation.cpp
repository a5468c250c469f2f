/*
 * Works out the rectangle left for items, the selection that follows a keyboard or range step, and
 * the distance to the next scroll stop. The functions keep no state: the caller owns the anchor
 * and passes it by reference, and it must survive between calls for a range to grow or shrink
 * around it. Flat and grouped variants follow the same steps, except that the grouped range has to
 * walk across group borders.
 */
#include "widgets/itemview/Mublistnavigation.h"

TRect MubShrinkByItemsOffsets(const TRect& A, const MubItemsOffsets& Offsets)
{
    TRect r;
    r.left = A.Width() < Offsets.Left ? A.right : A.left + Offsets.Left;
    // The near edge is settled first and the far edge is measured from it, so the left offset wins
    // over the right. With A from 0 to 100, Left 30 and Right 80, left becomes 30, only 70 remain,
    // and right stops at 30. Top and bottom work alike.
    r.right = A.right - r.left >= Offsets.Right ? A.right - Offsets.Right : r.left;
    r.top = A.Height() < Offsets.Top ? A.bottom : A.top + Offsets.Top;
    r.bottom = A.bottom - r.top >= Offsets.Bottom ? A.bottom - Offsets.Bottom : r.top;
    return r;
}

bool MubSelectionIsOnly(MubSelectedItems* Selection, int Index)
{
    return Selection->GetCount() == 1 && Selection->GetItemIndex(0) == Index;
}

bool MubSelectionIsOnly(MubSelectedItemsGrouped* Selection, MubGroupedItemInfo Place)
{
    return Selection->GetCountGrouped() == 1 && Selection->GetItemIndexGrouped(0) == Place;
}

void MubSelectRange(MubSelectedItems* Selection, int& Anchor, int Index)
{
    if (Index < 0 || MubSelectionIsOnly(Selection, Index)) {
        return;
    }
    if (Selection->GetCount() > 0 && Anchor >= 0) {
        // Clearing first drops items outside a range that has shrunk. Anchor is not moved, so the
        // next call pivots on the same item: anchor 5 and Index 3 select 5, 4, 3.
        Selection->Clear();
        const int step = Index >= Anchor ? 1 : -1;
        for (int i = Anchor;; i += step) {
            Selection->Select(i);
            if (i == Index) {
                break;
            }
        }
        return;
    }
    Selection->Select(Index);
    Anchor = Index;
}

void MubSelectRangeGrouped(MubGroupedCollection* Collection, MubSelectedItemsGrouped* Selection,
                           MubGroupedItemInfo& Anchor, MubGroupedItemInfo Target)
{
    MubGroups* groups = Collection ? Collection->GetGroups() : nullptr;
    if (!groups || !Selection || Target.ItemIndex < 0 || Target.GroupIndex < 0 ||
        MubSelectionIsOnly(Selection, Target)) {
        return;
    }
    if (Selection->GetCountGrouped() == 0 || Anchor.ItemIndex < 0 || Anchor.GroupIndex < 0) {
        Selection->Select(Target);
        Anchor = Target;
        return;
    }
    Selection->Clear();
    const bool forward = Anchor.GroupIndex < Target.GroupIndex ||
                         (Anchor.GroupIndex == Target.GroupIndex && Anchor.ItemIndex <= Target.ItemIndex);
    auto countOf = [groups](int g) {
        // A null group counts as empty.
        MubGroup* group = groups->GetItem(g);
        return group ? group->GetItemsCount() : 0;
    };
    MubGroupedItemInfo p = Anchor;
    for (;;) {
        // The walk may stand on a place that does not exist, such as item 0 of an empty group; it
        // passes through without selecting it. With 3 items in group 0, none in group 1 and 4 in
        // group 2, going from (0,1) to (2,1) selects (0,1), (0,2), (2,0) and (2,1).
        if (p.ItemIndex >= 0 && p.ItemIndex < countOf(p.GroupIndex)) {
            Selection->Select(p);
        }
        if (p == Target) {
            break;
        }
        if (forward) {
            if (p.ItemIndex + 1 < countOf(p.GroupIndex) && p.GroupIndex <= Target.GroupIndex) {
                ++p.ItemIndex;
            } else {
                ++p.GroupIndex;
                p.ItemIndex = 0;
            }
            // Ends the walk when Target names an item its group does not have, so that p never
            // equals it.
            if (p.GroupIndex > Target.GroupIndex) {
                break;
            }
        } else {
            if (p.ItemIndex > 0) {
                --p.ItemIndex;
            } else {
                --p.GroupIndex;
                if (p.GroupIndex < Target.GroupIndex) {
                    break;
                }
                // An empty group gives -1 here, which fails the range test above, and the next
                // step moves on to the group before it.
                p.ItemIndex = countOf(p.GroupIndex) - 1;
            }
        }
    }
}

void MubArrowSelect(MubSelectedItems* Selection, int& Anchor, int Target, bool Shift, bool Ctrl)
{
    if (Shift && !Ctrl && Selection->GetMultiSelect()) {
        MubSelectRange(Selection, Anchor, Target);
        return;
    }
    // Runs even when Target is already the only selected item, so listeners hear a clear and a
    // select again. The focus is not touched here.
    Selection->Clear();
    Selection->Select(Target);
    Anchor = Target;
}

void MubArrowSelectGrouped(MubGroupedCollection* Collection, MubSelectedItemsGrouped* Selection,
                           MubGroupedItemInfo& Anchor, MubGroupedItemInfo Target, bool Shift, bool Ctrl)
{
    if (Shift && !Ctrl && Selection->GetMultiSelect()) {
        MubSelectRangeGrouped(Collection, Selection, Anchor, Target);
        return;
    }
    Selection->Clear();
    Selection->Select(Target);
    Anchor = Target;
}

void MubNavigateSelect(MubSelectedItems* Selection, int& Anchor, int Current, int Target)
{
    const bool only = MubSelectionIsOnly(Selection, Target);
    if (Target == Current && only) {
        return;
    }
    Selection->SetFocusedItemIndex(Target);
    Anchor = Target;
    // If Target was already the only selected item, just the focus and the anchor move and the
    // selection sends no reports.
    if (!only) {
        if (Selection->GetCount() > 0) {
            Selection->Clear();
        }
        Selection->Select(Target);
    }
}

void MubNavigateSelectGrouped(MubSelectedItemsGrouped* Selection, MubGroupedItemInfo& Anchor,
                              MubGroupedItemInfo Current, MubGroupedItemInfo Target)
{
    const bool only = MubSelectionIsOnly(Selection, Target);
    if (Target == Current && only) {
        return;
    }
    Selection->SetFocusedItemIndexGrouped(Target);
    Anchor = Target;
    if (!only) {
        if (Selection->GetCountGrouped() > 0) {
            Selection->Clear();
        }
        Selection->Select(Target);
    }
}

int MubGroupedScrollIncrement(MubGroups* Groups, const MubGroupedStops& Stops, bool Forward, int Position,
                              int LastPosition)
{
    const int o = Position;
    int best = Forward ? LastPosition : 0;
    int p = 0;
    for (int g = 0; Groups && g < Groups->GetCount(); ++g) {
        MubGroup* group = Groups->GetItem(g);
        const int height = Stops.Height(group);
        // A group without height takes no spacing either, so p stays where it is.
        if (height == 0) {
            continue;
        }
        const int rows = group->Expanded() ? Stops.Rows(group) : 0;
        const int firstRowTop = p + Stops.Lead;
        if (Forward) {
            if (p > o) {
                return p - o;
            }
            // Row 0 is not a stop, so any position above row 1 aims at row 1. With p 0, Lead 20
            // and Pitch 10, position 25 gives row 1 at 30, a step of 5; position 30 gives row 2 at
            // 40, a step of 10.
            const int row = o < firstRowTop + Stops.Pitch ? 1 : (o - firstRowTop) / Stops.Pitch + 1;
            if (row < rows) {
                return firstRowTop + row * Stops.Pitch - o;
            }
        } else {
            if (p >= o) {
                break;
            }
            best = p;
            const int row =
                o - firstRowTop - 1 >= 0 ? std::min((o - firstRowTop - 1) / Stops.Pitch, rows - 1) : 0;
            if (row >= 1) {
                best = firstRowTop + row * Stops.Pitch;
            }
        }
        p += height + Stops.AfterSpacing;
    }
    return best - o;
}
