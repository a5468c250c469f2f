/*
 * Holds the column list of a stack view and runs its header: change reports, hit testing, resizing
 * by mouse and painting. A column reports through its owning list to the view, and the list
 * reports additions, removals and moves itself. MouseMove finds the hot column and the divider
 * under the pointer, MouseDown turns these into a press or a resize, and MouseUp ends either one;
 * painting reads the same indexes. An index of -1 means none, and GetItem turns it into null.
 * Hidden columns keep their index and width but take no room in the header.
 */
#include "widgets/itemview/Mubcolumns.h"

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubstackview.h"
#include "widgets/itemview/Mubstates.h"
#include "widgets/itemview/Mubutils.h"

#include "foundation/StringHelpers.h"

#include "platform/vcl/Messages.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"

#include <cstdlib>

// ---- column -------------------------------------------------------------------------------------

int MubColumn::GetIndex()
{
    return FOwner ? FOwner->IndexOf(this) : -1;
}

void MubColumn::SetOwner(MubColumns* Value)
{
    if (Value == FOwner) {
        return;
    }
    FOwner = Value;
    // A column narrower than the list's minimum is widened on joining. Add and Insert set the
    // owner before listing the column, so this width report carries index -1.
    if (Value && Value->GetMinColumnWidth() > FWidth) {
        SetWidth(Value->GetMinColumnWidth());
    }
}

void MubColumn::Report(MubColumnChangeEventDesc::MubChangeKind Kind)
{
    // The description lives on the stack for the length of the call, so receivers must not keep a
    // pointer to it.
    MubColumnChangeEventDesc d(GetIndex(), Kind);
    ColumnChanged(&d);
}

void MubColumn::SetWidth(int Value)
{
    if (Value == FWidth || Value < 1) {
        return;
    }
    if (FOwner && Value < FOwner->GetMinColumnWidth()) {
        Value = FOwner->GetMinColumnWidth();
        // Clamping can land on the present width: with a minimum of 30 and a width of 30, asking
        // for 10 changes nothing and is not reported.
        if (Value == FWidth) {
            return;
        }
    }
    FWidth = Value;
    Report(MubColumnChangeEventDesc::ckWidth);
}

void MubColumn::SetCaption(const UnicodeString& Value)
{
    if (Value != FCaption) {
        FCaption = Value;
        Report(MubColumnChangeEventDesc::ckCaption);
    }
}

void MubColumn::SetAlignment(TAlignment Value)
{
    if (Value != FAlignment) {
        FAlignment = Value;
        Report(MubColumnChangeEventDesc::ckAlignment);
    }
}

void MubColumn::SetMargin(int Value)
{
    if (Value != FMargin) {
        FMargin = Value;
        Report(MubColumnChangeEventDesc::ckMargin);
    }
}

void MubColumn::SetVisible(bool Value)
{
    if (Value != FVisible) {
        FVisible = Value;
        Report(MubColumnChangeEventDesc::ckVisible);
    }
}

void MubColumn::ColumnChanged(MubEventDescription* Description)
{
    if (FOwner) {
        FOwner->ColumnChanged(Description);
    }
}

// ---- column list --------------------------------------------------------------------------------

MubColumns::MubColumns(MubStackView* AView)
    : FView(AView), FHeaderPainter(std::make_unique<MubLayoutSkinPainter>())
{
    if (AView && AView->GetContainer()) {
        FSavedCursor = AView->GetContainer()->Cursor();
    }
}

MubColumns::~MubColumns()
{
    // Clear deletes the columns and reports each removal, so the view must still be alive here.
    // When the list may not destroy them, the columns live on and lose their owner below, which
    // keeps them from calling a list that is gone.
    if (FAllowColumnsDestroying) {
        Clear();
    }
    for (int i = 0; i < FColumns.Count(); ++i) {
        static_cast<MubColumn*>(FColumns[i])->SetOwner(nullptr);
    }
}

int MubColumns::IndexOf(MubColumn* AColumn)
{
    return FColumns.IndexOf(AColumn);
}

MubColumn* MubColumns::GetItem(int Index)
{
    return Index >= 0 && Index < FColumns.Count() ? static_cast<MubColumn*>(FColumns[Index]) : nullptr;
}

int MubColumns::GetCount()
{
    return FColumns.Count();
}

int MubColumns::Add(MubColumn* AColumn)
{
    if (!AColumn) {
        return -1;
    }
    AColumn->SetOwner(this);
    const int index = FColumns.Add(AColumn);
    MubColumnsChangeEventDesc d(-1, index);
    ColumnsChanged(&d);
    return index;
}

void MubColumns::Insert(int Index, MubColumn* AColumn)
{
    // An index equal to the count is allowed and appends.
    if (!AColumn || Index < 0 || Index > FColumns.Count()) {
        return;
    }
    AColumn->SetOwner(this);
    FColumns.Insert(Index, AColumn);
    MubColumnsChangeEventDesc d(-1, Index);
    ColumnsChanged(&d);
}

void MubColumns::Delete(int Index)
{
    MubColumn* column = GetItem(Index);
    if (!column) {
        return;
    }
    // Unlisted and released from its owner before it may be freed, so nothing reaches it through
    // the list any more. When the list may not destroy columns, whoever holds the pointer has to
    // free it. The report carries just the old index.
    FColumns.Delete(Index);
    column->SetOwner(nullptr);
    if (FAllowColumnsDestroying) {
        delete column;
    }
    // A deleted column cannot stay pressed, hot or tracked.
    FPressedColumn = FHotColumn = FDeviderColumn = FTrackedColumn = -1;
    // Built after the column has gone, so the view reads a list that is already shorter.
    MubColumnsChangeEventDesc d(Index, -1);
    ColumnsChanged(&d);
}

void MubColumns::Clear()
{
    while (FColumns.Count() > 0) {
        Delete(0);
    }
}

void MubColumns::Move(int FromIndex, int ToIndex)
{
    const int count = FColumns.Count();
    if (FromIndex < 0 || FromIndex >= count || ToIndex < 0 || ToIndex >= count) {
        return;
    }
    FColumns.Move(FromIndex, ToIndex);
    MubColumnsChangeEventDesc d(FromIndex, ToIndex);
    ColumnsChanged(&d);
}

void MubColumns::ColumnChanged(MubEventDescription* Description)
{
    if (FView) {
        FView->OnColumnChanged(Description);
    }
}

void MubColumns::ColumnsChanged(MubEventDescription* Description)
{
    if (FView) {
        FView->OnColumnsChanged(Description);
    }
}

int MubColumns::FindFirstVisibleColumnIndex()
{
    return FindNextVisibleColumnIndex(-1);
}

int MubColumns::FindNextVisibleColumnIndex(int Index)
{
    // Starting at -1 or below begins the search with column 0.
    for (int i = std::max(Index + 1, 0); i < FColumns.Count(); ++i) {
        if (GetItem(i)->GetVisible()) {
            return i;
        }
    }
    return -1;
}

int MubColumns::FindPrevVisibleColumnIndex(int Index)
{
    // An index at or beyond the count starts with the last column, so passing the count finds the
    // last visible one.
    for (int i = std::min(Index, FColumns.Count()) - 1; i >= 0; --i) {
        if (GetItem(i)->GetVisible()) {
            return i;
        }
    }
    return -1;
}

// Sums the visible widths to the left, before scrolling. With widths 100, 50 (hidden) and 80,
// column 2 is at 100, and so is the hidden column 1.
int MubColumns::GetColumnPosition(int Index)
{
    if (Index < 0 || Index >= FColumns.Count()) {
        return 0;
    }
    int x = 0;
    for (int i = 0; i < Index; ++i) {
        if (GetItem(i)->GetVisible()) {
            x += GetItem(i)->GetWidth();
        }
    }
    return x;
}

bool MubColumns::PointInHeaderArea(int X, int Y)
{
    return MubPointInRect(FHeaderArea, TPoint(X, Y));
}

int MubColumns::IndexOfColumnAt(int X, int Y)
{
    if (!FView || !PointInHeaderArea(X, Y)) {
        return -1;
    }
    // Converts to a position within the columns: X 100 with the items starting at 10 and a scroll
    // offset of 40 gives 130. For widths 100 and 60 the running sums are 100 and 160, so column 1
    // is hit.
    const int x = X + FView->GetScrollOffsetX() - FView->GetVisibleItemsRect().left;
    int sum = 0;
    for (int i = 0; i < FColumns.Count(); ++i) {
        MubColumn* column = GetItem(i);
        if (!column->GetVisible()) {
            continue;
        }
        sum += column->GetWidth();
        // A point exactly on a right edge counts for the column on its left, and a point left of
        // the items gives the first visible column.
        if (sum >= x) {
            return i;
        }
    }
    return -1;
}

MubColumn* MubColumns::GetColumnAt(int X, int Y)
{
    return GetItem(IndexOfColumnAt(X, Y));
}

bool MubColumns::GetIsColumnTracking()
{
    return FTrackedColumn >= 0;
}

void MubColumns::SetMinColumnWidth(int Value)
{
    if (Value == FMinColumnWidth || Value <= 0) {
        return;
    }
    // Stored before the loop because SetWidth clamps against it. Lowering the minimum leaves the
    // widths as they are.
    FMinColumnWidth = Value;
    for (int i = 0; i < FColumns.Count(); ++i) {
        if (GetItem(i)->GetWidth() < Value) {
            GetItem(i)->SetWidth(Value);
        }
    }
    Repaint();
}

void MubColumns::SetForwardSort(bool Value)
{
    if (Value == FForwardSort || FSortedColumn < 0) {
        return;
    }
    if (FView && FView->OnSortColumn) {
        // With a handler present, the direction changes only if the handler sets this to true;
        // without one it changes freely.
        bool allow = false;
        FView->OnSortColumn(FView, 0, allow);
        if (!allow) {
            return;
        }
    }
    FForwardSort = Value;
    // No description is passed, as this is no change to a single position in the list.
    ColumnsChanged(nullptr);
}

void MubColumns::SetSortedColumn(int Value)
{
    // Any negative value means no sorted column. Choosing another column always starts with a
    // forward sort, whatever the direction was before.
    if (Value < 0) {
        Value = -1;
    }
    if (Value == FSortedColumn || Value >= FColumns.Count()) {
        return;
    }
    FSortedColumn = Value;
    if (Value >= 0) {
        FForwardSort = true;
        if (FView && FView->OnSortColumn) {
            bool allow = false;
            FView->OnSortColumn(FView, 0, allow);
        }
    }
}

void MubColumns::SetCapture()
{
    if (FView) {
        FView->SetCapture(this);
    }
}

void MubColumns::ReleaseCapture()
{
    // Leaves the capture alone when another object of the view holds it.
    if (FView && FView->GetCaptureObject() == this) {
        FView->ReleaseCapture();
    }
}

UnicodeString MubColumns::GetHintText(int X, int Y)
{
    MubColumn* column = GetColumnAt(X, Y);
    return column ? column->Hint : UnicodeString();
}

void MubColumns::DoShowHint(int X, int Y)
{
    // Trimmed first, so a hint made of blanks shows nothing.
    const UnicodeString text = Trim(GetHintText(X, Y));
    if (!text.IsEmpty() && FView) {
        FView->ShowHint(X, Y, text);
    }
}

void MubColumns::Repaint()
{
    if (FView) {
        FView->Invalidate();
    }
}

// ---- mouse --------------------------------------------------------------------------------------

int MubColumns::FindDeviderColumn(int X)
{
    if (!FView) {
        return -1;
    }
    // Where the first column starts in view coordinates; scrolling right moves it left.
    const int origin = FView->GetVisibleItemsRect().left - FView->GetScrollOffsetX();
    int found = -1;
    int c = 0;
    for (int i = 0; i < FColumns.Count(); ++i) {
        MubColumn* column = GetItem(i);
        if (!column->GetVisible()) {
            continue;
        }
        c += column->GetWidth();
        // Tests the distance to each right edge, and the last match wins. With an interval of 4
        // and edges at 100 and 103, X 101 picks the column that ends at 103.
        if (std::abs(c + origin - X) <= FDeviderInterval) {
            found = i;
        }
    }
    return found;
}

void MubColumns::SetDragCursor(bool On)
{
    MubContainer* container = FView ? FView->GetContainer() : nullptr;
    // Repeated calls must stop here: switching on twice would save the split cursor as the one to
    // restore later.
    if (!container || On == FDragCursorOn) {
        return;
    }
    FDragCursorOn = On;
    if (On) {
        FSavedCursor = container->Cursor();
        container->SetCursor(crHSplit);
    } else {
        container->SetCursor(FSavedCursor);
    }
    // Makes the new cursor appear at once instead of with the next mouse movement.
    container->Perform(WM_SETCURSOR, reinterpret_cast<WPARAM>(container->Handle()), HTCLIENT);
}

void MubColumns::MouseDown(TMouseButton Button, TShiftState, int X, int Y)
{
    // Taken for any press, so the release reaches MouseUp even outside the header.
    SetCapture();
    // The divider was found by an earlier MouseMove. It takes priority over the header beneath it,
    // so starting a resize never counts as a click.
    if (FDeviderColumn >= 0 && (Button == mbLeft || Button == mbRight) && GetItem(FDeviderColumn)) {
        FTrackStartX = X;
        FTrackStartWidth = GetItem(FDeviderColumn)->GetWidth();
        FTrackedColumn = FDeviderColumn;
        if (OnColumnTrack) {
            OnColumnTrack(FView, FTrackedColumn, FTrackStartWidth, tsTrackBegin);
        }
        return;
    }
    const int pressed = IndexOfColumnAt(X, Y);
    if (pressed >= 0) {
        FPressedColumn = pressed;
        Repaint();
    }
}

void MubColumns::MouseMove(TShiftState, int X, int Y)
{
    if (MubColumn* tracked = GetItem(FTrackedColumn)) {
        // Measured from the start of the drag, not from the last move, so no error builds up and
        // the divider follows the pointer again after hitting the minimum. Starting at X 200 with
        // width 100, X 150 gives 50, raised to 60 if that is the minimum.
        const int width = std::max(FMinColumnWidth, X - FTrackStartX + FTrackStartWidth);
        // Moves that leave the width unchanged, such as dragging further below the minimum, raise
        // no event.
        if (width != tracked->GetWidth()) {
            tracked->SetWidth(width);
            if (OnColumnTrack) {
                OnColumnTrack(FView, FTrackedColumn, tracked->GetWidth(), tsTrackMove);
            }
            Repaint();
        }
        return;
    }
    const int hot = IndexOfColumnAt(X, Y);
    if (hot != FHotColumn) {
        FHotColumn = hot;
        Repaint();
    }
    // The divider is looked up only while nobody holds the capture, so it and the cursor stay put
    // during a press.
    if (FAllowColumnResize && FView && !FView->GetCaptureObject()) {
        const int divider = FindDeviderColumn(X);
        if (divider != FDeviderColumn) {
            FDeviderColumn = divider;
            SetDragCursor(divider >= 0);
        }
    }
}

void MubColumns::MouseUp(TMouseButton, TShiftState, int X, int Y)
{
    if (FPressedColumn >= 0) {
        const int pressed = FPressedColumn;
        // Cleared before the handler runs, so a handler that repaints or changes the columns does
        // not meet a stale press.
        FPressedColumn = -1;
        // A click needs the release over the column that was pressed; MouseMove keeps the hot
        // column current during the press.
        if (pressed == FHotColumn && OnClick) {
            OnClick(FView, pressed);
        }
        Repaint();
    }
    if (FHotColumn >= 0 && !PointInHeaderArea(X, Y)) {
        FHotColumn = -1;
        Repaint();
    }
    if (FTrackedColumn >= 0) {
        const int index = FTrackedColumn;
        if (FView) {
            FView->UpdateViewportParams();
        }
        if (OnColumnTrack) {
            // The column may have been removed during the drag; the end is then still reported,
            // with width 0.
            MubColumn* column = GetItem(index);
            OnColumnTrack(FView, index, column ? column->GetWidth() : 0, tsTrackEnd);
        }
        // Reset after the handler, so GetIsColumnTracking still answers true while the end of the
        // drag is reported.
        FTrackedColumn = -1;
        FTrackStartX = -1;
        // Released within the header's height, the divider stays active, so another drag can start
        // without moving the mouse first. Above or below it, the normal cursor comes back.
        if (Y < FHeaderArea.top || Y > FHeaderArea.bottom) {
            FDeviderColumn = -1;
            SetDragCursor(false);
        }
        Repaint();
    }
    ReleaseCapture();
}

void MubColumns::MouseDblClick(TMouseButton, TShiftState, int, int) {}

void MubColumns::MouseEnter(int, int) {}

void MubColumns::MouseLeave()
{
    // A resize goes on outside the header until the button is released, so its state must survive
    // the pointer leaving.
    if (FTrackedColumn >= 0) {
        return;
    }
    if (FHotColumn >= 0) {
        FHotColumn = -1;
        Repaint();
    }
    if (FDeviderColumn >= 0) {
        FDeviderColumn = -1;
        SetDragCursor(false);
    }
}

// ---- painting -----------------------------------------------------------------------------------

void MubColumns::DrawHeaderCaption(MubDrawDescriptor* ADescriptor, int Index)
{
    MubColumn* column = GetItem(Index);
    if (!column || !ADescriptor || !ADescriptor->FBitmap) {
        return;
    }
    TCanvas* canvas = ADescriptor->FBitmap->Canvas();
    const TRect r = ADescriptor->GetDrawRect();
    // A clear brush keeps the text from painting a box over the cell background.
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->SetColor(clBlack);
    // Centred text ignores the margin, both when it is shortened and when it is placed.
    const int margin = column->GetAlignment() == taCenter ? 0 : column->GetMargin();
    UnicodeString text = column->GetCaption();
    int width = canvas->TextWidth(text);
    if (r.Width() < width + margin) {
        text = REZOVUZI::ClipString(text, canvas, r.Width() - margin);
        // Measured again because right and centre alignment depend on the shortened text. In a
        // cell 100 wide with margin 6, a caption of 120 is cut to fit 94.
        width = canvas->TextWidth(text);
    }
    int left = r.left + margin;
    if (column->GetAlignment() == taRightJustify) {
        left = r.left + r.Width() - margin - width;
    } else if (column->GetAlignment() == taCenter) {
        left = r.left + (r.Width() - width) / 2;
    }
    const int top = r.top + (r.Height() - canvas->TextHeight(text)) / 2;
    canvas->TextRect(r, left, top, text);
}

void MubColumns::DrawHeader(MubDrawDescriptor* ADescriptor)
{
    if (!FView || !ADescriptor || !ADescriptor->FBitmap) {
        return;
    }
    MubContainer* container = FView->GetContainer();
    const bool enabled = !container || container->Enabled();
    const TRect area = ADescriptor->GetDrawRect();
    const int itemsLeft = FView->GetVisibleItemsRect().left;
    if (FView->GetSkinData() && !FView->GetSkinDataName().IsEmpty()) {
        const UnicodeString base = MubView::GlobalSkinPrefix + u"." + FView->GetSkinPrefix() + u"." +
                                   MubStackView::ColumnHeaderSkinPrefix + u".";
        if (!FHeaderPainter->BeginLayout(UnicodeString(), ADescriptor)) {
            return;
        }
        FHeaderPainter->BeginRowAbs(0);
        for (int i = 0; i < FColumns.Count(); ++i) {
            MubColumn* column = GetItem(i);
            if (!column->GetVisible()) {
                continue;
            }
            MubStateFlags flags;
            if (!enabled) {
                flags << sfDisabled;
            } else if (i == FHotColumn) {
                flags << sfActivated;
                // The pressed look requires the pointer to be over the pressed column, so dragging
                // off it shows that a release will not click.
                if (i == FPressedColumn) {
                    flags << sfPressed;
                }
            }
            FHeaderPainter->ChangePrefix(base + MubStateToNamePrefix(flags));
            // Column 0 also covers the strip left of the items. With the items starting at 10 and
            // a width of 100, its cell is 110 wide, and the caption is moved right by the same 10
            // below.
            const int width = column->GetWidth() + (i == 0 ? itemsLeft : 0);
            TRect cell = FHeaderPainter->GetCurrentRect();
            if (FHeaderPainter->SplitAbs(width)) {
                cell = FHeaderPainter->GetLastClientRect();
                // Falls back to the whole cell when the client area leaves no room for text.
                if (cell.Width() <= 0 || cell.Height() <= 0) {
                    cell = FHeaderPainter->GetLastRect();
                }
                if (i == 0) {
                    cell.left += itemsLeft;
                }
            }
            // The caption is drawn into the descriptor's draw rectangle; saving and restoring it
            // keeps one cell from affecting the next.
            ADescriptor->PushState();
            ADescriptor->GetDrawRect() = cell;
            DrawHeaderCaption(ADescriptor, i);
            ADescriptor->PopState();
        }
        MubStateFlags rest;
        if (!enabled) {
            rest << sfDisabled;
        }
        // Replaces the last column's prefix before the row is closed, so a hot or pressed look
        // does not carry over.
        FHeaderPainter->ChangePrefix(base + MubStateToNamePrefix(rest));
        FHeaderPainter->EndRow();
        FHeaderPainter->EndLayout();
        return;
    }
    TCanvas* canvas = ADescriptor->FBitmap->Canvas();
    if (container) {
        canvas->Font()->Assign(container->Font());
    }
    canvas->Pen()->SetStyle(psSolid);
    canvas->Pen()->SetColor(clBlack);
    canvas->Brush()->SetStyle(bsSolid);
    int x = area.left;
    for (int i = 0; i < FColumns.Count(); ++i) {
        MubColumn* column = GetItem(i);
        if (!column->GetVisible()) {
            continue;
        }
        const TRect r(x, area.top, x + column->GetWidth(), area.bottom);
        // Advanced before the visibility test, so skipped cells still push the following ones
        // along.
        x = r.right;
        if (r.right < FHeaderArea.left || r.left > FHeaderArea.right) {
            continue;
        }
        // DrawHeaderCaption leaves the brush clear, so it has to be made solid again for each
        // cell.
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(i == FPressedColumn ? clWhite : clSilver);
        // Rectangle leaves out its right edge, so the extra pixel lets neighbouring cells share
        // one border line.
        canvas->Rectangle(r.left, r.top, r.right + 1, r.bottom);
        if (!column->GetCaption().IsEmpty()) {
            ADescriptor->PushState();
            ADescriptor->GetDrawRect() = r;
            DrawHeaderCaption(ADescriptor, i);
            ADescriptor->PopState();
        }
    }
    // Fills the space to the right of the last column, so the header has no gap when the columns
    // are narrower than the view.
    if (x < FHeaderArea.right) {
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(clSilver);
        canvas->Rectangle(x, area.top, FHeaderArea.right, area.bottom);
    }
}
