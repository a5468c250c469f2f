// The tree view's mouse, keyboard, in-place editor, cell hints and drag and drop.

#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinMonitors.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/WinInput.h"
#include "widgets/controls/Jexexttreeview.h"

#include <algorithm>

namespace {

// 0.7 seconds in days: a second press on the selected text after this opens the editor.
constexpr double kEditDelay = 8.101851851851852e-6;

#ifndef SPI_GETWHEELSCROLLLINES
#define SPI_GETWHEELSCROLLLINES 0x0068
#endif

// The modifiers held while a key message is handled.
TShiftState HeldShiftState()
{
    TShiftState shift;
    if (GetKeyState(VK_SHIFT) < 0) {
        shift << ssShift;
    }
    if (GetKeyState(VK_CONTROL) < 0) {
        shift << ssCtrl;
    }
    if (GetKeyState(VK_MENU) < 0) {
        shift << ssAlt;
    }
    return shift;
}

// An index of -1 means the cell has no image, so callers then reserve no image width when they
// measure the cell.
int CurrentSubImage(const TJEXExtTreeViewNode* node, const TJEXExtTreeSubItem* sub)
{
    return node->Selected() ? sub->SelectedIndex() : sub->ImageIndex();
}

} // namespace

// Mouse handlers add this to the client X to get a content X. A hidden bar counts as 0, so a
// position left over in it can't shift a hit test.
int TJEXExtTreeView::HScrollPos() const
{
    return hScrollBar_->Visible() ? hScrollBar_->Position() : 0;
}

// Level 0 rows can use a different font from the rest, so code that measures text must call this
// for each row before TextWidth.
void TJEXExtTreeView::SetRowFont(TCanvas* C, const TJEXExtTreeViewNode* node) const
{
    const bool root = node->GetLevel() == 0 && useSkinRootFont_;
    C->Font()->SetName(root ? look_.RootFontName : look_.FontName);
    C->Font()->SetHeight(root ? look_.RootFontHeight : look_.FontHeight);
    C->Font()->SetStyle(root ? look_.RootFontStyle : look_.FontStyle);
}

// State 1 becomes 0 and any other value becomes 1, so a third state such as 2 also turns into 1.
// The handler can veto the change by clearing allow.
void TJEXExtTreeView::ChangeCheckState(TJEXExtTreeViewNode* node)
{
    const TJEXCheckState newState = node->Checked() == 1 ? 0 : 1;
    bool allow = true;
    if (OnChangeState) {
        OnChangeState(this, node, newState, allow);
    }
    if (allow) {
        node->SetChecked(newState);
    }
}

// One timer serves three jobs, told apart by timerMode_: 1 waits before a hint is shown, 2 waits
// before it is hidden, and any other mode ticks every 100 ms to scroll during a drag. Starting one
// job therefore ends the one before it.
void TJEXExtTreeView::SetTimerEvent(int mode)
{
    timer_->SetEnabled(false);
    switch (mode) {
    case 1:
        timer_->SetInterval(Application->HintPause());
        break;
    case 2:
        timer_->SetInterval(Application->HintHidePause());
        break;
    default:
        timer_->SetInterval(100);
        break;
    }
    timerMode_ = mode;
    timer_->SetEnabled(true);
}

void TJEXExtTreeView::HideHint()
{
    hintWindow_->ReleaseHandle();
    // Mode 0 is the drag scrolling, which must keep running when a hint is dismissed.
    if (timerMode_ != 0) {
        timer_->SetEnabled(false);
    }
}

// Closes the editor without storing its text; EndEditing is the path that stores it. The
// visibility check makes repeated calls harmless, as when EditExit and EditWndProc both react to
// one loss of focus.
void TJEXExtTreeView::HideEditor()
{
    if (editor_->Visible()) {
        editor_->SetVisible(false);
    }
}

// GetItemPosition is relative to the top of the visible rows, so the scroll position is added back
// to get a target. With a client height of 200, a row 20 high at 190 and a scroll position of 100,
// the new position is 190 + 20 + 100 - 200 = 110, which puts the row's bottom on the lower edge.
void TJEXExtTreeView::BringIntoView(TJEXExtTreeViewNode* node)
{
    const int pos = GetItemPosition(node);
    const int h = control_ ? control_->Height() + 1 : itemHeight_;
    if (pos < 0) {
        vScrollBar_->SetPosition(vScrollBar_->Position() + pos);
    } else if (pos + h > GetClientHeight()) {
        vScrollBar_->SetPosition(pos + h + vScrollBar_->Position() - GetClientHeight());
    }
}

// ---- Mouse ----

void TJEXExtTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Capture keeps move and release messages coming when a splitter or row is dragged outside the
    // control. MouseUp gives it back.
    SetMouseCapture(true);
    // From here x is in content coordinates, while Y stays in client coordinates until the header
    // height is subtracted.
    const int x = X + HScrollPos();
    const int H = GetHeaderHeight();
    if (!Focused() && CanFocus()) {
        SetFocus();
    }
    editOnMouseUp_ = false;
    if (editor_->Visible()) {
        EndEditing();
    }
    const double now = Now();
    if (Y < H) {
        // hotSection_ and overSplitter_ come from the last MouseMove, so a press on a splitter
        // does not also press the section.
        if (hotSection_ != -1 && !overSplitter_) {
            pressedSection_ = hotSection_;
            Invalidate();
        }
        // Finds the first section whose right edge reaches x: with widths 100 and 80, x = 120
        // gives section 1. Past the last section it stays -1, and Click then treats the press as
        // an ordinary one.
        clickedSection_ = -1;
        int right = 0;
        for (int i = 0; i < GetSectionsCount(); ++i) {
            right += sections_[i].Width;
            if (right >= x) {
                clickedSection_ = i;
                break;
            }
        }
        if (overSplitter_) {
            // The zone is added to the right edge so that a press just past a splitter still
            // resizes the section on its left. With a width of 100 and a zone of 4, both x = 97
            // and x = 103 give section 0.
            right = 0;
            for (int i = 0; i < GetSectionsCount(); ++i) {
                right += sections_[i].Width;
                if (right + splitterZone_ >= x) {
                    trackSection_ = i;
                    break;
                }
            }
            // MouseMove works out each new width from this starting point and width.
            if (trackSection_ != -1) {
                trackStartX_ = x;
                trackStartWidth_ = sections_[trackSection_].Width;
                if (OnSectionTrack) {
                    OnSectionTrack(this, trackSection_, trackStartWidth_, tsTrackBegin);
                }
            }
        }
        if (OnHeaderMouseDown) {
            OnHeaderMouseDown(this, Button, Shift, x, Y);
        }
        return;
    }
    TJEXExtTreeViewNode* node = GetItemAt(x, Y - H);
    if (node) {
        if (Button == mbLeft) {
            // Editing needs a plain press on the first column's text of the row that is already
            // selected. The flag only requests it; MouseUp opens the editor. lastClickTime_ is not
            // updated by header presses, since those return earlier.
            if (!Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && node->Selected() &&
                GetSelected() == node && !readOnly_ && x >= GetItemOffSet(node, 0) &&
                x <= GetSectionWidth(0) && now - lastClickTime_ > kEditDelay) {
                editOnMouseUp_ = true;
            }
            downPoint_ = TPoint(x, Y);
            mouseDownForDrag_ = true;
            const int pos = GetItemPosition(node);
            const int px = x;
            const int py = Y - H - pos;
            // Empty rectangles are rejected first because the edge tests are inclusive, and a
            // rectangle of zeros would otherwise match the point 0, 0.
            auto inside = [px, py](const TRect& r) {
                return !r.IsEmpty() && px >= r.left && px <= r.right && py >= r.top && py <= r.bottom;
            };
            // The check box is tested before the expand area, and a press handled by either one
            // never reaches the selection branches below.
            if (showCheckBoxes_ && inside(GetCheckRect(node))) {
                ChangeCheckState(node);
            } else if (inside(GetExpandRect(node)) || autoExpand_) {
                // Descendants are deselected before the collapse, while GetNextVisible can still
                // reach them. The walk ends at the first row whose level is not deeper than this
                // node's.
                if (node->Expanded()) {
                    for (TJEXExtTreeViewNode* d = node->GetNextVisible();
                         d && d->GetLevel() > node->GetLevel(); d = d->GetNextVisible()) {
                        if (d->Selected()) {
                            d->SetSelected(false);
                        }
                    }
                }
                node->SetExpanded(!node->Expanded());
                ChangeScrollSize();
            } else if (multiSelect_) {
                // Shift takes precedence when both modifiers are held. Ctrl alone toggles one row,
                // and a plain press leaves this row as the sole selection; both move the anchor.
                const bool shift = Shift.Contains(ssShift);
                if (Shift.Contains(ssCtrl) && !shift) {
                    node->SetSelected(!node->Selected());
                    anchorNode_ = node;
                } else if (!shift) {
                    for (int i = 0; i < items_->GetItemsCount(); ++i) {
                        if (items_->GetItem(i) != node) {
                            items_->GetItem(i)->SetSelected(false);
                        }
                    }
                    node->SetSelected(true);
                    anchorNode_ = node;
                } else if (!GetSelected()) {
                    anchorNode_ = node;
                    node->SetSelected(true);
                } else {
                    // The anchor is not moved here, so further Shift presses extend from the same
                    // row. Both ends are selected directly and the walk fills in the rows between:
                    // with the anchor on row 2 and the press on row 5, it adds rows 3 and 4.
                    TJEXExtTreeViewNode* anchor = anchorNode_ ? anchorNode_ : GetSelected();
                    for (int i = 0; i < items_->GetItemsCount(); ++i) {
                        items_->GetItem(i)->SetSelected(false);
                    }
                    anchor->SetSelected(true);
                    node->SetSelected(true);
                    const bool forward = GetItemPosition(anchor) < GetItemPosition(node);
                    for (TJEXExtTreeViewNode* n = forward ? anchor->GetNextVisible()
                                                          : anchor->GetPrevVisible();
                         n && n != node; n = forward ? n->GetNextVisible() : n->GetPrevVisible()) {
                        n->SetSelected(true);
                    }
                }
            } else {
                // The selection state is read before SetSelected changes it. Going from no
                // selection to one recomputes the scroll range, and that has to come before
                // BringIntoView sets a position within it.
                const bool none = GetSelected() == nullptr;
                node->SetSelected(true);
                if (none) {
                    ChangeScrollSize();
                }
                BringIntoView(node);
            }
        } else if (Button == mbRight && !node->Selected()) {
            // A right press on an unselected row makes it the sole selection. On a row that is
            // already selected this branch is skipped, so a multiple selection survives for a
            // context menu.
            for (int i = 0; i < items_->GetItemsCount(); ++i) {
                if (items_->GetItem(i) != node) {
                    items_->GetItem(i)->SetSelected(false);
                }
            }
            node->SetSelected(true);
        }
        Invalidate();
    }
    // Handlers get list coordinates: x includes the horizontal scroll offset and Y counts from
    // below the header.
    if (OnMouseDown) {
        OnMouseDown(this, Button, Shift, x, Y - H);
    }
    lastClickTime_ = now;
}

void TJEXExtTreeView::MouseMove(TShiftState Shift, int X, int Y)
{
    // While this is set, MouseUp returns without doing anything, so both return paths of this
    // method have to clear it.
    inMouseMove_ = true;
    const int x = X + HScrollPos();
    const int H = GetHeaderHeight();
    const int oldHotSection = hotSection_;
    overSplitter_ = false;
    // During a resize the hot section is kept, even when the mouse strays over another section.
    if (trackSection_ == -1) {
        hotSection_ = -1;
    }
    if (trackSection_ != -1) {
        // The width is the starting width plus the total travel: a drag from x = 200 to x = 230 on
        // a section 100 wide gives 130. Using the start values keeps the edge under the mouse
        // after the minimum width has held it back.
        const int w = std::max(minSectionWidth_, x + trackStartWidth_ - trackStartX_);
        if (w != sections_[trackSection_].Width) {
            SetSectionWidth(trackSection_, w);
        }
        // When the view is scrolled right and the remaining sections fit in the control, the
        // scroll range is left alone until MouseUp. Changing the scroll position now would change
        // x, and with it the width being computed.
        if (!(hScrollBar_->Visible() && hScrollBar_->Position() > 0 &&
              GetSectionsWidth() - hScrollBar_->Position() <= Width())) {
            ChangeScrollSize();
        }
        if (OnSectionTrack) {
            OnSectionTrack(this, trackSection_, w, tsTrackMove);
        }
        Invalidate();
        overSplitter_ = true;
        HideHint();
    } else if (Y < H) {
        // A shared edge belongs to the section on its right, but the outer edge of the last
        // section belongs to that section. With widths 100 and 80, x = 100 and x = 180 both give
        // 1, while x = 181 leaves i at 2, which the bounds check below catches.
        int left = 0;
        int i = 0;
        for (; i < GetSectionsCount(); ++i) {
            if (x < left + sections_[i].Width || i == GetSectionsCount() - 1) {
                if (x <= left + sections_[i].Width) {
                    break;
                }
            }
            left += sections_[i].Width;
        }
        hotSection_ = i;
        if (i < GetSectionsCount()) {
            const int right = left + sections_[i].Width;
            // Both edges of a section count as splitters, except the left edge of the first one,
            // which has no section before it to resize.
            if ((x <= left + splitterZone_ || x >= right - splitterZone_) &&
                !(i == 0 && x <= splitterZone_)) {
                overSplitter_ = true;
            }
        }
        hotNodeIndex_ = -1;
        Invalidate();
        if (OnHeaderMouseMove) {
            OnHeaderMouseMove(this, Shift, x, Y);
        }
        HideHint();
    } else if (TJEXExtTreeViewNode* node = GetItemAt(x, Y - H)) {
        // The one-pixel bitmap is there only to provide a canvas for measuring text.
        TBitmap probe(1, 1);
        TCanvas* C = probe.Canvas();
        SetRowFont(C, node);
        UnicodeString hint;
        const int column = GetColumn(x);
        const int rowTop = GetItemPosition(node) + 1 + (showHeader_ ? H : 0);
        const int section0 = GetSectionWidth(0);
        if (column == 0) {
            const int tx = GetItemOffSet(node, 0);
            // A hint is offered only for text that is cut off, and only while the mouse is over
            // it. Text starting at 40 and 70 wide in a section of 100 ends at 110, past the limit
            // of 98, so it gets one.
            if (x >= tx && x <= section0 && tx + C->TextWidth(node->Text()) > section0 - 2) {
                hint = node->Text();
                hintPos_ = TPoint(tx - 5, rowTop);
            }
        } else if (column > 0 && node->SubItems().Count() >= column) {
            // Column 0 shows the node's own text, so column n maps to sub-item n - 1.
            int left = 0;
            for (int i = 0; i < column; ++i) {
                left += sections_[i].Width;
            }
            const TJEXExtTreeSubItem* sub = node->SubItems().GetSubItem(column - 1);
            // The text starts after the spacing and, where the cell has an image, after the image
            // and a second spacing.
            int t = left + kSpacing + 1;
            if (images_ && CurrentSubImage(node, sub) >= 0) {
                t += images_->Width() + kSpacing;
            }
            const int right = left + sections_[column].Width;
            if (t <= x && x <= right && t + C->TextWidth(sub->Text()) > right - 2) {
                hint = sub->Text();
                hintPos_ = TPoint(t - 5, rowTop);
            }
        }
        const int absoluteIndex = node->GetAbsoluteIndex();
        // Entering a new cell arms the hint and scheduling one disarms it. Small moves within a
        // cell therefore neither restart the delay nor bring back a hint that has timed out. The
        // comparison must come before hintColumn_ and hotNodeIndex_ are updated below.
        const bool cellChanged = column != hintColumn_ || absoluteIndex != hotNodeIndex_;
        if (!hintArmed_) {
            hintArmed_ = cellChanged;
        }
        if (cellChanged) {
            HideHint();
        }
        if (!hint.IsEmpty() && hintArmed_) {
            hintText_ = hint;
            SetTimerEvent(1);
            hintArmed_ = false;
        }
        hintColumn_ = column;
        if (absoluteIndex != hotNodeIndex_) {
            hotNodeIndex_ = absoluteIndex;
            Invalidate();
        }
    } else {
        hotNodeIndex_ = -1;
        Invalidate();
        HideHint();
    }
    // The normal cursor is saved on entering a splitter and restored on leaving it. An oldCursor_
    // of -1 means none has been saved yet.
    if (overSplitter_ && Cursor() != crHSplit) {
        oldCursor_ = Cursor();
        SetCursor(crHSplit);
    } else if (!overSplitter_ && oldCursor_ != -1 && oldCursor_ != Cursor()) {
        SetCursor(oldCursor_);
    }
    if (hotSection_ != oldHotSection) {
        Invalidate();
    }
    // A drag starts only after the mouse has moved more than 3 pixels on either axis, so slight
    // movement during a click does not start one. The flag is cleared first so that one press
    // starts at most one drag.
    if (mouseDownForDrag_ && dragMode_ == dmAutomatic &&
        (std::abs(x - downPoint_.x) > 3 || std::abs(Y - downPoint_.y) > 3)) {
        mouseDownForDrag_ = false;
        if (TJEXExtTreeViewNode* node = GetItemAt(x, Y - H)) {
            dropTargetIndex_ = node->GetAbsoluteIndex();
        }
        BeginDrag(true);
        inMouseMove_ = false;
        return;
    }
    if (Y >= H && OnMouseMove) {
        OnMouseMove(this, Shift, x, Y - H);
    }
    inMouseMove_ = false;
}

void TJEXExtTreeView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (inMouseMove_) {
        return;
    }
    SetMouseCapture(false);
    const int x = X + HScrollPos();
    const int H = GetHeaderHeight();
    // WMDblClick gets no coordinates of its own and uses this point to find the row. X is in
    // content coordinates and Y still includes the header.
    mouseUpPoint_ = TPoint(x, Y);
    mouseDownForDrag_ = false;
    if (Y < H && OnHeaderMouseUp) {
        OnHeaderMouseUp(this, Button, Shift, x, Y);
    }
    // The flag is cleared before the editor opens, so one press can open it only once.
    if (editOnMouseUp_ && GetSelected()) {
        editOnMouseUp_ = false;
        StartEditing(GetSelected());
    }
    bool repaint = false;
    if (trackSection_ != -1) {
        // MouseMove may have put off this update while the view was scrolled. trackSection_ is
        // reset only after the end event, which still needs it.
        ChangeScrollSize();
        if (OnSectionTrack) {
            OnSectionTrack(this, trackSection_, sections_[trackSection_].Width, tsTrackEnd);
        }
        trackSection_ = -1;
        repaint = true;
    }
    if (pressedSection_ != -1) {
        pressedSection_ = -1;
        repaint = true;
    }
    if (repaint) {
        Invalidate();
    }
    if (Y >= H && OnMouseUp) {
        OnMouseUp(this, Button, Shift, x, Y - H);
    }
}

void TJEXExtTreeView::Click()
{
    if (clickedSection_ != -1) {
        // The VCL calls Click before MouseUp, so trackSection_ is still set after a splitter drag
        // and the drag is not reported as a section click. A header press does not reach the
        // inherited Click either way.
        if (trackSection_ == -1 && OnSectionClick) {
            OnSectionClick(this, clickedSection_);
        }
        clickedSection_ = -1;
        return;
    }
    TspSkinCustomControl::Click();
}

void TJEXExtTreeView::WMDblClick()
{
    if (OnSectionDblClick && hotSection_ != -1) {
        OnSectionDblClick(this, hotSection_);
    }
    const int H = GetHeaderHeight();
    TBitmap probe(1, 1);
    TCanvas* C = probe.Canvas();
    // A double click on a splitter fits the section to its widest text. The section is the one
    // whose right edge lies near the x of the press that started the last resize.
    if (overSplitter_ && hotSection_ != -1) {
        int i = 0;
        int right = 0;
        for (int k = 0; k < GetSectionsCount(); ++k) {
            right += sections_[k].Width;
            if (std::abs(right - trackStartX_) <= splitterZone_ + 2) {
                i = k;
                break;
            }
        }
        int widest = 0;
        const int clientHeight = GetClientHeight();
        // Rows that start below the client area are not measured, so the result depends on the
        // current scroll position.
        for (TJEXExtTreeViewNode* n = GetFirstVisibleNode(); n && GetItemPosition(n) < clientHeight;
             n = n->GetNextVisible()) {
            SetRowFont(C, n);
            if (i == 0) {
                // GetItemOffSet includes the row's indent, so a short text on a deep level can be
                // the widest entry.
                widest = std::max(widest, GetItemOffSet(n, 0) + kSpacing + C->TextWidth(n->Text()));
            } else if (n->SubItems().Count() >= i) {
                const TJEXExtTreeSubItem* sub = n->SubItems().GetSubItem(i - 1);
                int w = C->TextWidth(sub->Text()) + 2 * kSpacing;
                if (images_ && CurrentSubImage(n, sub) != -1) {
                    w += images_->Width() + kSpacing;
                }
                widest = std::max(widest, w);
            }
        }
        SetSectionWidth(i, std::max(widest, minSectionWidth_));
        ChangeScrollSize();
        Invalidate();
        // The edge has moved, so the hover state and cursor are worked out again as if the mouse
        // were at the top left corner.
        MouseMove(TShiftState(), 0, 0);
    }
    // Elsewhere, a double click expands or collapses the row, but only when the last release was
    // on the first column's text.
    if (mouseUpPoint_.y >= H) {
        if (TJEXExtTreeViewNode* node = GetItemAt(mouseUpPoint_.x, mouseUpPoint_.y - H)) {
            SetRowFont(C, node);
            const int tx = GetItemOffSet(node, 0);
            if (mouseUpPoint_.x >= tx && mouseUpPoint_.x <= tx + C->TextWidth(node->Text())) {
                node->SetExpanded(!node->Expanded());
            }
        }
    }
    if (OnDblClick) {
        OnDblClick(this);
    }
}

void TJEXExtTreeView::MouseLeave()
{
    TspSkinCustomControl::MouseLeave();
    // Forgetting the hot row and hint column makes the next move over a row count as a new cell,
    // which arms its hint again.
    hotSection_ = -1;
    hotNodeIndex_ = -1;
    mouseDownForDrag_ = false;
    hintColumn_ = -1;
    hintWindow_->ReleaseHandle();
    timer_->SetEnabled(false);
    Invalidate();
}

void TJEXExtTreeView::MouseWheelHandler(TMessage& Message)
{
    // StartEditing places the editor once at fixed bounds, so the rows must not scroll under it
    // while it is open.
    if (vScrollBar_->Visible() && !editor_->Visible()) {
        UINT lines = 3;
        if (!SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) {
            lines = 3;
        }
        // The high word is signed, so it goes through short: 0xFF88 becomes -120. Only the sign is
        // used; with 3 lines and rows 20 high, each message scrolls 60 pixels, upwards for a
        // positive value.
        const int delta = static_cast<short>(HIWORD(Message.WParam));
        const int step = static_cast<int>(lines) * itemHeight_;
        vScrollBar_->SetPosition(vScrollBar_->Position() + (delta > 0 ? -step : step));
    }
    TspSkinCustomControl::MouseWheelHandler(Message);
}

void TJEXExtTreeView::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDBLCLK:
        WMDblClick();
        return;
    // The VCL sends this to the control before normal key handling. A result of 1 marks the key as
    // used, which keeps the arrows from moving the focus to another control. OnWMChar runs whether
    // or not the key was handled.
    case CN_KEYDOWN: {
        const WORD key = static_cast<WORD>(Message.WParam);
        const bool handled = HandleKey(key, HeldShiftState());
        if (OnWMChar) {
            OnWMChar(this, Message);
        }
        if (handled) {
            Message.Result = 1;
            return;
        }
        break;
    }
    case WM_CONTEXTMENU: {
        const TPoint p = ScreenToClient(TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)));
        // Requests over the header are dropped here, so the inherited handling does not see them.
        if (p.y < (showHeader_ ? headerHeight_ : 0)) {
            return;
        }
        break;
    }
    default:
        break;
    }
    TspSkinCustomControl::WndProc(Message);
}

// ---- Keyboard ----

bool TJEXExtTreeView::HandleKey(WORD key, TShiftState shift)
{
    switch (key) {
    case VK_SPACE:
        if (showCheckBoxes_ && GetSelected()) {
            // The new state comes from the node GetSelected returns and is applied to the whole
            // selection, so mixed states end up equal: 1, 0, 0 becomes 0, 0, 0.
            const TJEXCheckState s = GetSelected()->Checked() == 1 ? 0 : 1;
            TList list;
            GetSelections(&list);
            for (int i = 0; i < list.Count(); ++i) {
                static_cast<TJEXExtTreeViewNode*>(list.Items(i))->SetChecked(s);
            }
        }
        return true;
    case VK_LEFT:
    case VK_RIGHT: {
        TList list;
        GetSelections(&list);
        for (int i = 0; i < list.Count(); ++i) {
            static_cast<TJEXExtTreeViewNode*>(list.Items(i))->SetExpanded(key == VK_RIGHT);
        }
        return true;
    }
    case VK_UP:
    case VK_DOWN: {
        if (items_->GetItemsCount() == 0) {
            return true;
        }
        const bool down = key == VK_DOWN;
        TJEXExtTreeViewNode* p = nullptr;
        // With Ctrl the view scrolls by one row and the selection stays as it is.
        if (shift.Contains(ssCtrl)) {
            if (vScrollBar_->Visible()) {
                vScrollBar_->SetPosition(vScrollBar_->Position() + (down ? itemHeight_ : -itemHeight_));
            }
            return true;
        }
        if (shift.Contains(ssShift) && multiSelect_ && GetSelected()) {
            // The selected run has the anchor at one end, and the neighbour's state tells which
            // way it extends. A single selected row counts as extending in the direction of the
            // key, so either arrow can make it grow.
            p = anchorNode_ ? anchorNode_ : GetSelected();
            bool downward;
            if (down) {
                TJEXExtTreeViewNode* before = p->GetPrevVisible();
                downward = !(before && before->Selected());
            } else {
                TJEXExtTreeViewNode* after = p->GetNextVisible();
                downward = after && after->Selected();
            }
            // Walks from the anchor to the first unselected row beyond the run, or to null when
            // the run reaches the end of the list.
            if (downward) {
                while (p && p->Selected()) {
                    p = p->GetNextVisible();
                }
            } else {
                while (p && p->Selected()) {
                    p = p->GetPrevVisible();
                }
            }
            // A key pointing along the run adds the row beyond it; the opposite key removes the
            // run's last row. With the anchor on row 3 and rows 3 to 5 selected, Down selects row
            // 6, while Up steps back from row 6 and deselects row 5.
            if (down == downward) {
                if (p) {
                    p->SetSelected(true);
                }
            } else {
                TJEXExtTreeViewNode* q;
                // With no row beyond the run there is nothing to step back from, so the run's last
                // row is the first node or the last visible one.
                if (p) {
                    q = down ? p->GetNextVisible() : p->GetPrevVisible();
                } else if (down) {
                    q = items_->GetFirstNode();
                } else {
                    q = items_->GetFirstNode();
                    while (q && q->GetNextVisible()) {
                        q = q->GetNextVisible();
                    }
                }
                if (q) {
                    q->SetSelected(false);
                }
                p = q;
            }
        } else if (GetSelected()) {
            p = anchorNode_ ? anchorNode_ : GetSelected();
            // At either end of the list there is no next row, so p stays and the same row remains
            // selected.
            if (TJEXExtTreeViewNode* next = down ? p->GetNextVisible() : p->GetPrevVisible()) {
                p = next;
            }
            for (int i = 0; i < items_->GetItemsCount(); ++i) {
                if (items_->GetItem(i) != p) {
                    items_->GetItem(i)->SetSelected(false);
                }
            }
            p->SetSelected(true);
            if (multiSelect_) {
                anchorNode_ = p;
            }
        } else {
            // With nothing selected, either arrow starts at the first node, which exists because
            // an empty list returned earlier.
            p = items_->GetFirstNode();
            p->SetSelected(true);
        }
        if (p && vScrollBar_->Visible()) {
            // For a selected row, a is its bottom edge. A row just deselected uses an offset in
            // the direction of the key instead. With a scroll position of 100, a selected row 20
            // high at -20 gives a = 0 and b = 20, so the position becomes 80 and the row's top
            // meets the upper edge.
            const int a = GetItemPosition(p) +
                          (p->Selected() ? GetRowHeight(p) : (down ? itemHeight_ * 3 : -itemHeight_));
            const int b = GetRowHeight(p);
            if (a > GetClientHeight()) {
                vScrollBar_->SetPosition(a + vScrollBar_->Position() - GetClientHeight());
            } else if (a - b < 0) {
                vScrollBar_->SetPosition(a + vScrollBar_->Position() - b);
            }
        }
        Invalidate();
        return true;
    }
    case 'A':
        if (shift.Contains(ssCtrl) && multiSelect_) {
            for (int i = 0; i < items_->GetItemsCount(); ++i) {
                items_->GetItem(i)->SetSelected(true);
            }
            Invalidate();
            return true;
        }
        // Without Ctrl, or in single selection, the key is left to the inherited handling.
        return false;
    case VK_F2:
        if (!readOnly_ && GetSelected()) {
            StartEditing(GetSelected());
        }
        return true;
    default:
        return false;
    }
}

// ---- Editing ----

void TJEXExtTreeView::StartEditing(TJEXExtTreeViewNode* node)
{
    if (!node) {
        return;
    }
    UnicodeString text = node->Text();
    bool allow = true;
    // The handler can veto editing or change the text the editor starts with.
    if (OnEditing) {
        OnEditing(this, node, allow, text);
    }
    if (!allow) {
        return;
    }
    int left = GetItemOffSet(node, 0) - kSpacing - 1;
    if (hScrollBar_->Visible()) {
        left -= hScrollBar_->Position();
        // When the text is scrolled off to the left, the editor starts at the visible edge.
        if (left <= 0) {
            left = 0;
        }
    }
    // One pixel up here and two more in the height below let the editor overlap its row by a pixel
    // above and below.
    const int top = GetHeaderHeight() + GetItemPosition(node) - 1;
    const int width = std::min(GetSectionWidth(0), GetItemsDisplayRect().Width()) - left;
    editor_->SetBounds(left, top, width, itemHeight_ + 2);
    editor_->SetText(text);
    // A hidden window can't take the focus, so the editor is shown before CanFocus is asked.
    editor_->SetVisible(true);
    if (editor_->CanFocus()) {
        editor_->SetFocus();
    }
}

void TJEXExtTreeView::EndEditing()
{
    // The text goes to whichever node is selected now, so this must run before the selection
    // changes.
    TJEXExtTreeViewNode* node = GetSelected();
    if (!node) {
        return;
    }
    UnicodeString text = editor_->Text();
    if (OnEdited) {
        OnEdited(this, node, text);
    }
    node->SetText(text);
    editor_->SetVisible(false);
    if (CanFocus()) {
        SetFocus();
    }
}

void TJEXExtTreeView::EditKeyPress(TObject*, char16_t& Key)
{
    if (Key == u'\r') {
        // A zero key tells the VCL the character is used up, so the edit control does not process
        // it. Enter stores the text, while Escape closes the editor without reading it.
        Key = 0;
        if (editor_->Visible()) {
            EndEditing();
        }
    } else if (Key == VK_ESCAPE) {
        Key = 0;
        editor_->SetVisible(false);
        if (CanFocus()) {
            SetFocus();
        }
    }
}

void TJEXExtTreeView::EditExit(TObject*)
{
    HideEditor();
}

void TJEXExtTreeView::EditWndProc(TMessage& Message)
{
    // The VCL passes the control involved in LParam of CM_CANCELMODE. The editor stays open when
    // that is null or the editor itself.
    if (Message.Msg == WM_KILLFOCUS || (Message.Msg == CM_CANCELMODE && Message.LParam != 0 &&
                                        reinterpret_cast<TControl*>(Message.LParam) != editor_)) {
        HideEditor();
    }
    // The previous window procedure still gets each message, including those that closed the
    // editor.
    if (oldEditWndProc_) {
        oldEditWndProc_(Message);
    }
}

// ---- Hints and timer ----

void TJEXExtTreeView::OnTimerTick()
{
    switch (timerMode_) {
    case 1: {
        const TPoint screen = ClientToScreen(hintPos_);
        TRect r = hintWindow_->CalcHintRect(Screen->Width() - hintPos_.x - 50, hintText_, nullptr);
        // Centres the hint on the row: with rows 20 high and a hint window 16 high, it sits (20 -
        // 16) / 2 - 1 = 1 pixel below the screen point.
        const int top = screen.y + (itemHeight_ - hintWindow_->Height()) / 2 - 1;
        r = TRect(screen.x, top, screen.x + r.Width(), top + r.Height());
        hintWindow_->ActivateHint(r, hintText_);
        // The same timer now counts down to hiding the hint.
        SetTimerEvent(2);
        break;
    }
    case 2:
        hintWindow_->ReleaseHandle();
        timer_->SetEnabled(false);
        break;
    default: {
        // Ticks keep the view scrolling while a dragged item rests outside the control. The step
        // grows with distance: 50 pixels above gives -50 / 10 - 3 = -8 per tick, and 50 below
        // gives 8.
        POINT cursor{};
        GetCursorPos(&cursor);
        const TPoint p = ScreenToClient(TPoint(cursor.x, cursor.y));
        if (p.y < 0) {
            vScrollBar_->SetPosition(vScrollBar_->Position() + p.y / 10 - 3);
        } else if (p.y > Height()) {
            vScrollBar_->SetPosition(vScrollBar_->Position() + (p.y - Height()) / 10 + 3);
        }
        break;
    }
    }
}

// ---- Drag and drop ----

void TJEXExtTreeView::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    if (vScrollBar_->Visible()) {
        // DragOver is called repeatedly, and restarting the timer resets its interval. If each
        // call restarted it, a steadily moving mouse could keep it from ever firing.
        if (!(timer_->Enabled() && timerMode_ == 0)) {
            SetTimerEvent(0);
        }
    } else {
        timer_->SetEnabled(false);
    }
    const int H = GetHeaderHeight();
    if (OnDragOverNode && Y > H) {
        TJEXExtTreeViewNode* node = GetItemAt(X, Y - H);
        if (node && node->GetAbsoluteIndex() != dropTargetIndex_) {
            dropTargetIndex_ = node->GetAbsoluteIndex();
            Invalidate();
        }
        // Acceptance is the default once a handler is assigned, and the handler can refuse. The
        // node it gets is null when no row is at that point.
        Accept = true;
        OnDragOverNode(this, Source, X, Y, State, node, Accept);
    } else {
        Accept = false;
    }
}

void TJEXExtTreeView::DragDrop(TObject* Source, int X, int Y)
{
    const int H = GetHeaderHeight();
    if (OnDragDropNode && Y > H) {
        OnDragDropNode(this, Source, X, Y, GetItemAt(X, Y - H));
    }
}

void TJEXExtTreeView::DoEndDrag(TObject* Target, int X, int Y)
{
    // The target mark and the scroll timer are cleared before the handler runs, so it does not see
    // the drag as still active.
    dropTargetIndex_ = -1;
    timer_->SetEnabled(false);
    const int H = GetHeaderHeight();
    if (OnEndDragNode && Y > H) {
        OnEndDragNode(this, Target, X, Y, GetItemAt(X, Y - H));
    }
    Invalidate();
}
