#pragma once

// What the grid and the list layouts share beyond the grouped view: the visible items rectangle
// left inside the items offsets, and the selection steps of keyboard navigation and range
// selection, flat (item indices) and grouped (places). The callers decide the target; these
// decide what the selection, the focus and the anchor become.

#include "widgets/itemview/Mubgroups.h"
#include "widgets/itemview/Mubselecteditems.h"
#include "widgets/itemview/Mubselecteditemsgrouped.h"
#include "widgets/itemview/Mubview.h"

#include "platform/vcl/Types.h"

#include <functional>

// A shrunk by the offsets; an edge that would pass the opposite one stops on it, so the result
// never has a negative size.
TRect MubShrinkByItemsOffsets(const TRect& A, const MubItemsOffsets& Offsets);

// Whether the selection is exactly the one item (place).
bool MubSelectionIsOnly(MubSelectedItems* Selection, int Index);
bool MubSelectionIsOnly(MubSelectedItemsGrouped* Selection, MubGroupedItemInfo Place);

// Range selection from the anchor to Index: nothing when the selection is exactly Index or Index
// is negative; with a selection and an anchor the selection becomes the range, in walking order;
// otherwise Index alone is selected and becomes the anchor.
void MubSelectRange(MubSelectedItems* Selection, int& Anchor, int Index);
// The same over places: the walk passes every group in index order (hidden and collapsed ones
// too), forward or backward from the anchor, and selects only places that exist.
void MubSelectRangeGrouped(MubGroupedCollection* Collection, MubSelectedItemsGrouped* Selection,
                           MubGroupedItemInfo& Anchor, MubGroupedItemInfo Target);

// The selection step of an arrow key that moved the focus to Target: the range from the anchor
// with Shift (no Ctrl) in a multi-selection, else Target alone, which becomes the anchor.
void MubArrowSelect(MubSelectedItems* Selection, int& Anchor, int Target, bool Shift, bool Ctrl);
void MubArrowSelectGrouped(MubGroupedCollection* Collection, MubSelectedItemsGrouped* Selection,
                           MubGroupedItemInfo& Anchor, MubGroupedItemInfo Target, bool Shift, bool Ctrl);

// The selection step of a navigation key (pages, Home, End): Shift is not honoured; the target
// becomes the focus, the anchor and the only selected item.
void MubNavigateSelect(MubSelectedItems* Selection, int& Anchor, int Current, int Target);
void MubNavigateSelectGrouped(MubSelectedItemsGrouped* Selection, MubGroupedItemInfo& Anchor,
                              MubGroupedItemInfo Current, MubGroupedItemInfo Target);

// The grouped layouts' scroll stops: the top of each group that takes room, and the top of every
// row after the first of an expanded group with items; groups are stacked with AfterSpacing
// between them and their rows begin Lead below their top. The signed distance from Position to
// the next stop in the direction (none forward: LastPosition; none backward: 0).
struct MubGroupedStops
{
    std::function<int(MubGroup*)> Height;
    std::function<int(MubGroup*)> Rows;
    int Lead = 0;
    int Pitch = 1;
    int AfterSpacing = 0;
};
int MubGroupedScrollIncrement(MubGroups* Groups, const MubGroupedStops& Stops, bool Forward, int Position,
                              int LastPosition);
