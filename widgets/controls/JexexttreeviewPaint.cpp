// The tree view's geometry, scroll bars, embedded control and painting.

#include "foundation/DrawingHelpers.h"
#include "foundation/StringHelpers.h"
#include "foundation/TJEXExtTreeViewSkinData.h"
#include "platform/skin/SkinCtrlData.h"
#include "platform/vcl/WinWindows.h"
#include "platform/win/gdi/WinGdi.h"
#include "widgets/controls/Jexexttreeview.h"

#include <algorithm>
#include <cstring>

namespace {

// Draws the part source of a skin picture at (x, y), at most maxWidth pixels of it: a picture
// with an alpha channel is blended, one without leaves out the pixels of the key colour.
void DrawSkinPart(TCanvas* C, TBitmap* picture, const TRect& source, int x, int y, int maxWidth, TColor key)
{
    // The part is cut on the right only: a source 20 wide with maxWidth 12 shows its left 12
    // columns at full height. A maxWidth of zero or less, which a narrow column can give, ends in
    // the test below.
    const int w = std::min(source.Width(), maxWidth);
    const int h = source.Height();
    if (!picture || w <= 0 || h <= 0) {
        return;
    }
    TBitmap part;
    part.SetPixelFormat(pf32bit);
    part.SetSize(w, h);
    part.Canvas()->CopyRect(TRect(0, 0, w, h), picture->Canvas(),
                            TRect(source.left, source.top, source.left + w, source.bottom));
    // The choice is made per part, not per picture: one pixel whose fourth byte is not 0xFF is
    // enough for blending. A part that is opaque throughout goes by the key colour, even if other
    // parts of the same picture have transparency.
    bool alpha = false;
    for (int row = 0; row < h && !alpha; ++row) {
        const auto* px = static_cast<const uint8_t*>(part.ScanLine(row));
        for (int i = 0; i < w && !alpha; ++i) {
            alpha = px[i * 4 + 3] != 0xFF;
        }
    }
    if (alpha) {
        part.SetAlphaFormat(afDefined);
    } else {
        part.SetTransparentColor(key);
        part.SetTransparent(true);
    }
    C->Draw(x, y, &part);
}

} // namespace

// Null stands for "paint plainly", and the other skin helpers here pass that on as a null or an
// empty rectangle. The const_cast is there only because SkinEntry is called from a const method.
const TJEXExtTreeViewSkinData* TJEXExtTreeView::TreeSkin() const
{
    return FIndex >= 0 && SkinData()
               ? const_cast<TJEXExtTreeView*>(this)->SkinEntry<TJEXExtTreeViewSkinData>()
               : nullptr;
}

TBitmap* TJEXExtTreeView::TreeSkinPicture() const
{
    const TJEXExtTreeViewSkinData* sd = TreeSkin();
    return sd ? SkinData()->Picture(sd->PictureIndex) : nullptr;
}

// An entry is returned only when its picture exists too. DrawItem relies on this: it passes the
// entry's picture on without testing it again.
const TspDataSkinCheckRadioControl* TJEXExtTreeView::CheckSkin() const
{
    const TJEXExtTreeViewSkinData* sd = TreeSkin();
    auto* entry =
        sd ? dynamic_cast<TspDataSkinCheckRadioControl*>(SkinData()->GetControlByName(sd->SkinCheckBoxName))
           : nullptr;
    return entry && SkinData()->Picture(entry->PictureIndex) ? entry : nullptr;
}

// An empty rectangle tells GetExpandRect to use expandSize_ and DrawItem to draw the framed plus
// or minus itself, so both must ask this method to agree on the button's size.
TRect TJEXExtTreeView::ExpandImage(const TJEXExtTreeViewNode* node) const
{
    const TJEXExtTreeViewSkinData* sd = TreeSkin();
    if (!sd || !TreeSkinPicture()) {
        return TRect();
    }
    return node->Expanded() ? sd->Expand : sd->NotExpand;
}

TRect TJEXExtTreeView::CheckImage(const TJEXExtTreeViewNode* node) const
{
    const TspDataSkinCheckRadioControl* entry = CheckSkin();
    if (!entry) {
        return TRect();
    }
    // The pack's check entry has checked and unchecked pictures in a normal, a hot and a disabled
    // form; a partly checked node is drawn on the unchecked box (DrawItem adds its grey tick).
    const bool hot = hotNodeIndex_ != -1 && items_->GetItem(hotNodeIndex_) == node;
    // Being disabled goes before being hot, and the hot form is used only if the skin gives it an
    // area. States 0 and 2 both end in the default case.
    switch (node->Checked()) {
    case 1:
        return !Enabled()                                      ? entry->DisabledCheckImageRect
               : hot && !entry->ActiveCheckImageRect.IsEmpty() ? entry->ActiveCheckImageRect
                                                               : entry->CheckImageRect;
    default:
        return !Enabled()                                        ? entry->DisabledUnCheckImageRect
               : hot && !entry->ActiveUnCheckImageRect.IsEmpty() ? entry->ActiveUnCheckImageRect
                                                                 : entry->UnCheckImageRect;
    }
}

// ---- Geometry ----

int TJEXExtTreeView::VScrollWidth() const
{
    // A hidden bar counts as zero, so layout code must read this after it has set the bar's
    // visibility, or knowingly before, as ChangeScrollSize does for visibleWidth.
    return vScrollBar_ && vScrollBar_->Visible() ? vScrollBar_->Width() : 0;
}

int TJEXExtTreeView::HScrollHeight() const
{
    return hScrollBar_ && hScrollBar_->Visible() ? hScrollBar_->Height() : 0;
}

// This is the height against which rows are scrolled and found. DrawItems paints an area one pixel
// shorter, so the two heights are not interchangeable.
int TJEXExtTreeView::GetClientHeight() const
{
    return Height() - GetHeaderHeight() - HScrollHeight();
}

// These are the control's own coordinates, with the header included in the top. GetItemPosition
// and the row rectangles count from the header's lower edge instead.
TRect TJEXExtTreeView::GetItemsDisplayRect() const
{
    return TRect(0, GetHeaderHeight(), Width() - VScrollWidth(), Height() - HScrollHeight());
}

// The extra pixel under the embedded control is where DrawItems puts the grid line. DrawItems adds
// the same height plus one to its running y, so a change here has to be made there too, or hits
// and painting drift apart.
int TJEXExtTreeView::GetRowHeight(const TJEXExtTreeViewNode* node) const
{
    return node->Selected() && control_ ? control_->Height() + 1 : itemHeight_;
}

// Walks every shown row, so its cost grows with the tree. Where only a comparison is needed,
// HeightExceeds stops earlier.
int TJEXExtTreeView::GetHeight() const
{
    int height = 0;
    for (TJEXExtTreeViewNode* n = items_ ? items_->GetFirstNode() : nullptr; n; n = n->GetNextVisible()) {
        height += GetRowHeight(n);
    }
    return height;
}

// The comparison is strict, as in ChangeScrollSize: with rows of 20 and a limit of 100, five rows
// give false and the sixth gives true.
bool TJEXExtTreeView::HeightExceeds(int limit) const
{
    // Stops at the first row past the limit: a page's rows, not every node of a long tree.
    int height = 0;
    for (TJEXExtTreeViewNode* n = items_ ? items_->GetFirstNode() : nullptr; n; n = n->GetNextVisible()) {
        height += GetRowHeight(n);
        if (height > limit) {
            return true;
        }
    }
    return false;
}

// The result counts from the top of the item area and is negative for a row that begins above it.
// With rows of 20 and a scroll position of 50, the fourth row is at 60 - 50 = 10. A node that is
// not shown is never met, so the sum of all rows comes out.
int TJEXExtTreeView::GetItemPosition(const TJEXExtTreeViewNode* node) const
{
    int y = 0;
    for (TJEXExtTreeViewNode* n = items_->GetFirstNode(); n && n != node; n = n->GetNextVisible()) {
        y += GetRowHeight(n);
    }
    // The bar's position counts only while the rows are taller than the area. When they fit, the
    // first row is at 0 whatever position the bar still holds.
    if (HeightExceeds(GetClientHeight())) {
        y -= vScrollBar_->Position();
    }
    return y;
}

namespace {

// The rows shown after and before a shown node: its first child when it is expanded, else the
// next sibling of it or of its nearest ancestor that has one; the previous sibling's last shown
// descendant, else the parent. For a shown node these are GetNextVisible and GetPrevVisible
// without testing each candidate's ancestors or walking a previous sibling's subtree.
TJEXExtTreeViewNode* ShownAfter(const TJEXExtTreeViewNode* node)
{
    if (node->Expanded() && node->FirstChild()) {
        return node->FirstChild();
    }
    for (const TJEXExtTreeViewNode* n = node; n; n = n->Parent()) {
        if (n->NextSibling()) {
            return n->NextSibling();
        }
    }
    return nullptr;
}

TJEXExtTreeViewNode* ShownBefore(const TJEXExtTreeViewNode* node)
{
    TJEXExtTreeViewNode* n = node->PrevSibling();
    if (!n) {
        // For the very first row this is null, which is how FirstShownRow notices that it can go
        // no further up.
        return node->Parent();
    }
    while (n->Expanded() && n->FirstChild()) {
        n = n->GetLastChild();
    }
    return n;
}

} // namespace

// Finds the row covering the pixel at position, counted from the top of all rows. y receives that
// row's top relative to the view, index its place among the shown rows. It starts from the row
// found last time, so the cost follows the distance scrolled. Example: rows of 20, row 10
// remembered at 200, position 250: rows 11 at 220 and 12 at 240 are tried, 260 is past 250, so row
// 12 is returned with y = -10.
TJEXExtTreeViewNode* TJEXExtTreeView::FirstShownRow(int position, int& y, int& index) const
{
    // With an embedded control the selected row's height follows the control's, which can change
    // without the view knowing: every row above is summed again.
    const bool keep = !control_;
    // The remembered node, top and index belong together and hold only while no row above changes
    // its height, appears or goes. ForgetFirstRow is there for such changes; SetControl calls it
    // because the selected row gets another height.
    TJEXExtTreeViewNode* node = keep && firstRow_.node ? firstRow_.node : items_->GetFirstNode();
    int top = keep && firstRow_.node ? firstRow_.top : 0;
    index = keep && firstRow_.node ? firstRow_.index : 0;
    // An empty tree has its end at content pixel 0, so y is that end seen from the view, and index
    // stays 0.
    if (!node) {
        y = -position;
        return nullptr;
    }
    // Going up, each step takes off the height of the row stepped onto, not of the one left,
    // because top is always the upper edge of node.
    while (top > position) {
        TJEXExtTreeViewNode* prev = ShownBefore(node);
        if (!prev) {
            break;
        }
        node = prev;
        top -= GetRowHeight(node);
        --index;
    }
    for (;;) {
        const int height = GetRowHeight(node);
        // A row owns its upper edge but not its lower one: with top 40 and height 20, position 59
        // stays on the row and position 60 goes on to the next.
        if (top + height > position) {
            break;
        }
        TJEXExtTreeViewNode* next = ShownAfter(node);
        if (!next) {
            // Past the last row: the last one is kept, the answer is the end.
            if (keep) {
                firstRow_ = {node, top, index};
            }
            // y becomes the lower end of the last row and index the number of shown rows.
            // DrawItems goes on from exactly there with its empty rows, and the zebra colours
            // continue unbroken.
            y = top + height - position;
            ++index;
            return nullptr;
        }
        top += height;
        ++index;
        node = next;
    }
    if (keep) {
        firstRow_ = {node, top, index};
    }
    y = top - position;
    return node;
}

// The same two conditions decide in DrawItems whether the first row or a scrolled one opens the
// view. The result can be null, for an empty tree or for a position past the last row.
TJEXExtTreeViewNode* TJEXExtTreeView::GetFirstVisibleNode() const
{
    if (vScrollBar_->Position() <= 0 || !HeightExceeds(GetClientHeight())) {
        return items_->GetFirstNode();
    }
    int y = 0, index = 0;
    return FirstShownRow(vScrollBar_->Position(), y, index);
}

// y counts from the header's lower edge, like GetItemPosition, so a caller with a mouse position
// must first take the header's height off. The search begins at the first row in view and gives up
// at the first one that starts below the area.
TJEXExtTreeViewNode* TJEXExtTreeView::GetItemAt(int x, int y) const
{
    if (x < 0 || x > Width() - VScrollWidth()) {
        return nullptr;
    }
    const int clientHeight = GetClientHeight();
    for (TJEXExtTreeViewNode* n = GetFirstVisibleNode(); n; n = n->GetNextVisible()) {
        const int top = GetItemPosition(n);
        if (top >= clientHeight) {
            return nullptr;
        }
        if (y >= top && y < top + GetRowHeight(n)) {
            return n;
        }
    }
    return nullptr;
}

// x is a position in the unscrolled columns. A border belongs to the column on its left: with
// widths 100 and 50, x = 100 gives 0, 101 gives 1 and 151 lies beyond the total, so -1. A negative
// x falls into column 0.
int TJEXExtTreeView::GetColumn(int x) const
{
    if (x > GetSectionsWidth()) {
        return -1;
    }
    int right = 0;
    for (int i = 0; i < GetSectionsCount(); ++i) {
        right += sections_[i].Width;
        if (right >= x) {
            return i;
        }
    }
    return GetSectionsCount() - 1;
}

// Content of 40 in a section of 100 starts at 60 when right aligned and at 30 when centred.
// Content wider than the section would give a negative offset, so DrawHeaderTexts asks only when
// it fits.
int TJEXExtTreeView::GetTextOffSet(int contentWidth, int sectionWidth, TAlignment alignment)
{
    switch (alignment) {
    case taRightJustify:
        return sectionWidth - contentWidth;
    case taCenter:
        return (sectionWidth - contentWidth) / 2;
    default:
        return 0;
    }
}

namespace {

int CurrentImage(const TJEXExtTreeViewNode* node)
{
    return node->Selected() ? node->SelectedIndex() : node->ImageIndex();
}

} // namespace

// Gives the unscrolled x of a part of the row, each kind adding the parts that stand before it:
// any kind outside 0 to 2 is the expand button, 2 the check box, 1 the image, 0 the text. At level
// 2 with an indent of 20, a button of 9 and a check box of 11, they begin at 40, 49, 60 plus one,
// two and three times kSpacing, and the text follows the image.
int TJEXExtTreeView::GetItemOffSet(const TJEXExtTreeViewNode* node, int kind) const
{
    int x = node->GetLevel() * indent_ + kSpacing;
    if (kind < 0 || kind > 2) {
        return x;
    }
    // The condition looks at the view, not at this node, so a row without a button leaves the same
    // gap and the texts of one level line up.
    if (hasChildNodes_ || (showLineFirstLevel_ && showLines_)) {
        x += expandSize_ + kSpacing;
    }
    if (kind == 2) {
        return x;
    }
    if (showCheckBoxes_) {
        x += checkWidth_ + kSpacing;
    }
    if (kind == 1) {
        return x;
    }
    // The index depends on the selection. If just one of a node's two image indexes is -1, its
    // text moves sideways when it is selected, and the hit test follows because it uses the same
    // offset.
    if (images_ && CurrentImage(node) != -1) {
        x += images_->Width() + kSpacing;
    }
    return x;
}

// The rectangle is relative to the row's top-left corner, so DrawItem adds the row's position and
// GetHitTestInfo takes it off the mouse's y. It is empty when the node has no children or the
// button would start past the first column.
TRect TJEXExtTreeView::GetExpandRect(const TJEXExtTreeViewNode* node) const
{
    if (!node->GetHasChildren()) {
        return TRect();
    }
    const int x = GetItemOffSet(node, 3);
    const int limit = GetSectionWidth(0);
    if (x >= limit) {
        return TRect();
    }
    const TRect image = ExpandImage(node);
    const int w = image.IsEmpty() ? expandSize_ : image.Width();
    const int h = image.IsEmpty() ? expandSize_ : image.Height();
    // Centring uses itemHeight_: a 9 pixel button in a row of 20 gets top 5 and bottom 14. On the
    // right the rectangle stops at the column's edge, and DrawItem sees from the smaller width
    // that the button is cut.
    const int top = (itemHeight_ - h) / 2;
    return TRect(x, top, std::min(x + w, limit), top + h);
}

TRect TJEXExtTreeView::GetCheckRect(const TJEXExtTreeViewNode* node) const
{
    if (!showCheckBoxes_) {
        return TRect();
    }
    const int x = GetItemOffSet(node, 2);
    const int limit = GetSectionWidth(0);
    if (x >= limit) {
        return TRect();
    }
    // The size is that of the picture this node shows at the moment, while the space reserved for
    // it in GetItemOffSet is checkWidth_, taken from the skin's normal checked picture.
    const TRect image = CheckImage(node);
    const int w = image.IsEmpty() ? checkWidth_ : image.Width();
    const int h = image.IsEmpty() ? checkHeight_ : image.Height();
    const int top = (itemHeight_ - h) / 2;
    return TRect(x, top, std::min(x + w, limit), top + h);
}

// Code 1 is the image, with zero width if there is none; code 2 runs from the text's start to the
// end of the first column, not to the end of the text; anything else is the whole row. The
// rectangles follow vertical scrolling but not horizontal scrolling.
TRect TJEXExtTreeViewNode::DisplayRect(int code) const
{
    const TJEXExtTreeView* v = view_;
    const int top = v->GetItemPosition(this);
    const int bottom = top + v->GetRowHeight(this);
    if (code == 1) {
        const int x = v->GetItemOffSet(this, 1);
        const bool image = v->Images() && CurrentImage(this) != -1;
        return TRect(x, top, x + (image ? v->Images()->Width() : 0), bottom);
    }
    if (code == 2) {
        return TRect(v->GetItemOffSet(this, 0), top, v->GetSectionWidth(0), bottom);
    }
    return TRect(0, top, v->Width() - v->VScrollWidth(), bottom);
}

// Answers 0 for the expand button, 1 for the check box, 2 for the image, 3 for the text and 4 for
// none of them. x must be unscrolled, as the offsets are; y counts from the top of the item area
// and is made relative to the row below.
int TJEXExtTreeView::GetHitTestInfo(int x, int y, TJEXExtTreeViewNode* node)
{
    if (!node || x < 0 || x > GetSectionWidth(0)) {
        return 4;
    }
    y -= node->DisplayRect(0).top;
    // Right and bottom edges count as inside, unlike in painting, so each part can be hit one
    // pixel beyond what is drawn. Where two parts meet, the one tested first wins.
    auto inside = [x, y](const TRect& r) {
        return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
    };
    if (node->GetHasChildren() && inside(GetExpandRect(node))) {
        return 0;
    }
    if (showCheckBoxes_ && inside(GetCheckRect(node))) {
        return 1;
    }
    if (images_ && CurrentImage(node) >= 0) {
        const int ix = GetItemOffSet(node, 1);
        const int iy = (itemHeight_ - images_->Height()) / 2;
        if (x >= ix && x <= ix + images_->Width() && y >= iy && y <= iy + images_->Height()) {
            return 2;
        }
    }
    // No paint canvas is at hand during a hit test, so a tiny bitmap lends one. The font must be
    // chosen exactly as in DrawItem, or the measured width would not match the text on the screen.
    // The text is tested by x alone.
    TBitmap probe(1, 1);
    TCanvas* c = probe.Canvas();
    const bool root = node->GetLevel() == 0 && useSkinRootFont_;
    c->Font()->SetName(root ? look_.RootFontName : look_.FontName);
    c->Font()->SetHeight(root ? look_.RootFontHeight : look_.FontHeight);
    c->Font()->SetStyle(root ? look_.RootFontStyle : look_.FontStyle);
    const int tx = GetItemOffSet(node, 0);
    if (x >= tx && x <= tx + c->TextWidth(node->Text())) {
        return 3;
    }
    return 4;
}

// ---- Scrolling and layout ----

void TJEXExtTreeView::ChangeScrollSize()
{
    // Order matters from here on: the horizontal bar is settled first, because GetClientHeight,
    // which decides about the vertical bar, takes its height off. With a height of 200, a header
    // of 20 and a bar of 16, content of 170 needs scrolling (164 left) only if the horizontal bar
    // is shown (180 left otherwise).
    if (!vScrollBar_ || !hScrollBar_) {
        return;
    }
    const int content = GetHeight();
    contentHeight_ = content;
    const int visibleWidth = Width() - VScrollWidth();
    const bool hShow = showHScroll_ && visibleWidth < GetSectionsWidth();
    // The position goes back to 0 only when the bar appears or disappears. A bar that stays
    // visible keeps the user's place.
    if (hShow != hScrollBar_->Visible()) {
        hScrollBar_->SetVisible(hShow);
        hScrollBar_->SetPosition(0);
    }
    const bool vShow = GetClientHeight() < content;
    if (vShow != vScrollBar_->Visible()) {
        vScrollBar_->SetVisible(vShow);
        vScrollBar_->SetPosition(0);
        // The embedded control spans the row, so it must give up or take back the width of the
        // vertical bar.
        if (control_) {
            control_->SetWidth(Width() - VScrollWidth());
        }
    }
    // With both bars shown, each stops short of the other and leaves a corner free, which
    // DrawItems fills with a colour.
    if (hShow && vShow) {
        vScrollBar_->SetHeight(Height() - hScrollBar_->Height());
        hScrollBar_->SetWidth(Width() - vScrollBar_->Width());
    } else {
        vScrollBar_->SetHeight(Height());
        hScrollBar_->SetWidth(Width());
    }
    if (hShow) {
        // The page is the width seen before the vertical bar changed (step 1 of the layout).
        hScrollBar_->SetMax(GetSectionsWidth());
        hScrollBar_->SetPageSize(visibleWidth);
    }
    if (vShow) {
        // The range is the height of all rows and the page the height of the area, so positions
        // are content pixels, as FirstShownRow expects them. A small step is one row, a large one
        // a twentieth of the content: 50 for 1000.
        vScrollBar_->SetMax(content);
        vScrollBar_->SetPageSize(GetClientHeight());
        vScrollBar_->SetSmallChange(itemHeight_);
        vScrollBar_->SetLargeChange(content / 20);
    }
}

void TJEXExtTreeView::ResizeComponent()
{
    // The bars first get the full edges of the control. ChangeScrollSize has to come after this,
    // since it shortens them when both are shown and the bounds set here would undo that.
    if (vScrollBar_ && hScrollBar_) {
        vScrollBar_->SetBounds(Width() - vScrollBar_->Width(), 0, vScrollBar_->Width(), Height());
        hScrollBar_->SetBounds(0, Height() - hScrollBar_->Height(), Width(), hScrollBar_->Height());
    }
    ChangeScrollSize();
    // ChangeScrollSize adjusts the control only when the vertical bar comes or goes, so a plain
    // change of the view's width needs it done here.
    if (control_) {
        control_->SetWidth(Width() - VScrollWidth());
    }
    Invalidate();
}

void TJEXExtTreeView::Resize()
{
    TspSkinCustomControl::Resize();
    ResizeComponent();
}

void TJEXExtTreeView::SetVisibleNode(TJEXExtTreeViewNode* node)
{
    if (!node) {
        return;
    }
    // A node inside a collapsed branch has no place among the rows. Its ancestors are expanded
    // first and the scroll range is recalculated, because the position computed below may lie
    // beyond the old range.
    if (!node->GetVisible()) {
        for (TJEXExtTreeViewNode* p = node->Parent(); p; p = p->Parent()) {
            p->SetExpanded(true);
        }
        ChangeScrollSize();
    }
    if (vScrollBar_->Visible()) {
        const int top = GetItemPosition(node);
        // A row wholly in view is left where it is. Otherwise it is brought to the top edge: at
        // position 100 a row with top 200 leads to 300, and one with top -60 leads to 40.
        if (top < 0 || top + GetRowHeight(node) > GetClientHeight()) {
            vScrollBar_->SetPosition(vScrollBar_->Position() + top);
        }
    }
    Invalidate();
}

void TJEXExtTreeView::SetControl(TWinControl* Value)
{
    // Setting the same control again must not pass through the code below, which would move it to
    // the view's parent and hide it.
    if (Value == control_) {
        return;
    }
    if (control_) {
        // The old control is not destroyed, only handed to the view's parent and hidden.
        control_->SetParent(Parent());
        control_->Hide();
    }
    control_ = Value;
    ForgetFirstRow();
    if (control_) {
        // The control takes the place of the selected row, and there is only one control to place,
        // so several selected rows cannot be allowed.
        SetMultiSelect(false);
        // This asks the control to tell the view when it is destroyed, as control_ is a plain
        // pointer that would otherwise outlive it.
        control_->FreeNotification(this);
        control_->SetParent(this);
        control_->SetBounds(0, 0, Width() - VScrollWidth(), control_->Height());
        // It stays hidden until DrawItems meets the selected row in view and puts it there.
        control_->Hide();
    }
    ChangeScrollSize();
    Invalidate();
}

// ---- Skin ----

void TJEXExtTreeView::SetSkinData(TspSkinData* Value)
{
    vScrollBar_->SetSkinData(Value);
    hScrollBar_->SetSkinData(Value);
    // The in-place editor takes the skin's looks but keeps the row's height.
    editor_->SetSkinData(Value);
    editor_->SetUseSkinSize(false);
    TspSkinCustomControl::SetSkinData(Value);
}

void TJEXExtTreeView::ChangeSkinData()
{
    TspSkinCustomControl::ChangeSkinData();
    const TJEXExtTreeViewSkinData* sd = FIndex >= 0 ? SkinEntry<TJEXExtTreeViewSkinData>() : nullptr;
    // The plain sizes are set first, so that leaving a skin with an entry for one without does not
    // keep the old picture sizes.
    checkWidth_ = checkHeight_ = 11;
    expandSize_ = 9;
    if (sd) {
        vScrollBar_->SetSkinDataName(sd->SkinVScrollName);
        hScrollBar_->SetSkinDataName(sd->SkinHScrollName);
        if (sd->Expand.Width() > 0) {
            expandSize_ = sd->Expand.Width();
        }
        // The offsets of all rows use this one size, that of the normal checked picture, whichever
        // state a node is in. A picture without width or height falls back to 11.
        if (const TspDataSkinCheckRadioControl* check = CheckSkin()) {
            checkWidth_ = check->CheckImageRect.Width() > 0 ? check->CheckImageRect.Width() : 11;
            checkHeight_ = check->CheckImageRect.Height() > 0 ? check->CheckImageRect.Height() : 11;
        }
        // Painting and the hit test both read these values from look_, so they agree on fonts
        // without asking the skin again for each row.
        look_.FontName = sd->FontName;
        look_.FontHeight = sd->FontHeight;
        look_.FontStyle = sd->FontStyle;
        look_.FontColor = sd->FontColor;
        look_.RootFontName = sd->RootItemFontName;
        look_.RootFontHeight = sd->RootItemFontHeight;
        look_.RootFontStyle = sd->RootItemFontStyle;
        look_.RootFontColor = sd->RootItemFontColor;
        look_.ItemColor = sd->ItemColor;
        look_.ItemSecondColor = sd->ItemSecondColor;
        look_.ItemActiveColor = sd->ItemActiveColor;
        look_.GridColor = sd->GridColor;
        look_.LevelDrawColor = sd->LevelDrawColor;
        look_.TransparentColor = sd->TransparentColor;
        look_.ActiveFontColor = sd->ActiveFontColor;
        look_.SelectedFontColor = sd->SelectedFontColor;
        look_.DisabledFontColor = sd->DisabledFontColor;
    }
    // This comes last because the new bar skins and part sizes must be in place when the bars and
    // the embedded control are laid out.
    ResizeComponent();
}

// ---- Painting ----

void TJEXExtTreeView::CreateControlDefaultImage(TBitmap* B)
{
    // The skinned image is drawn by the same call: DrawHeader and DrawItem look for a skin entry
    // themselves and fall back to plain drawing part by part.
    DrawItems(B);
}

void TJEXExtTreeView::CreateControlSkinImage(TBitmap* B)
{
    DrawItems(B);
}

// Only the size of source is used, its left and top are not. Callers may pass a width of zero or
// less when a column leaves no room, and an index outside the list; both simply draw nothing.
void TJEXExtTreeView::DrawImageFromList(TCustomImageList* list, int index, TCanvas* C, const TRect& source,
                                        int x, int y)
{
    if (!list || index < 0 || index >= list->Count() || source.Width() <= 0 || source.Height() <= 0) {
        return;
    }
    // The image is drawn on a copy of the spot it covers, cut to the source size, and copied back.
    const int w = std::min(source.Width(), list->Width());
    const int h = std::min(source.Height(), list->Height());
    if (w <= 0 || h <= 0) {
        return;
    }
    TBitmap part(w, h);
    part.Canvas()->CopyRect(TRect(0, 0, w, h), C, TRect(x, y, x + w, y + h));
    list->Draw(part.Canvas(), 0, 0, index, Enabled());
    C->CopyRect(TRect(x, y, x + w, y + h), part.Canvas(), TRect(0, 0, w, h));
}

// There are three ways through: the skin's button picture, plain drawing straight onto the image,
// or a copy of a kept plain picture. The last is taken only if the pixel format allows copying
// rows of bytes.
void TJEXExtTreeView::DrawHeader(TBitmap* B)
{
    if (!showHeader_) {
        return;
    }
    TCanvas* C = B->Canvas();
    const int hp = hScrollBar_->Visible() ? hScrollBar_->Position() : 0;
    const TJEXExtTreeViewSkinData* sd = TreeSkin();
    auto* header =
        sd ? dynamic_cast<TspDataSkinButtonControl*>(SkinData()->GetControlByName(sd->SkinHeaderName))
           : nullptr;
    TBitmap* picture = header ? SkinData()->Picture(header->PictureIndex) : nullptr;
    if (header && picture && !header->SkinRect.IsEmpty()) {
        DrawSkinHeader(B, *header, picture, hp);
        return;
    }
    // The plain header is the same picture paint after paint: it is drawn once on a bitmap of its
    // own and its rows copied while nothing it shows has changed (not with header pictures, whose
    // list may change without telling).
    const auto drawPlain = [this, hp](TCanvas* C) {
        C->Pen()->SetColor(0x808080);
        C->Brush()->SetColor(clBtnFace);
        C->Brush()->SetStyle(bsSolid);
        int left = 0;
        for (const TJEXTreeHeaderSection& s : sections_) {
            // Each frame is one pixel wider than its section, so neighbours share a border: two
            // sections of 100 give frames 0 to 101 and 100 to 201, both covering column 100.
            C->Rectangle(left - hp, 0, left + s.Width + 1 - hp, headerHeight_);
            left += s.Width;
        }
        if (left - hp < Width()) {
            C->Rectangle(left - hp, 0, Width(), headerHeight_);
        }
        C->Font()->SetName(u"Arial");
        C->Font()->SetHeight(12);
        C->Font()->SetStyle(TFontStyles());
        C->Font()->SetColor(Enabled() ? 0 : look_.DisabledFontColor);
        DrawHeaderTexts(C, hp, nullptr);
    };
    // The key must hold everything the plain picture depends on. Whatever drawPlain newly reads
    // has to be added here and to the comparison below, or an outdated header would be copied.
    const PlainHeader key{Width(),   headerHeight_,         hp,
                          Enabled(), ColorToRGB(clBtnFace), ColorToRGB(look_.DisabledFontColor),
                          sections_};
    const int rows = std::min(headerHeight_, B->Height());
    // The copy below counts four bytes to a pixel, so any format but pfDevice is drawn directly.
    // rows is limited to the image's height, as the header may be taller than the image.
    if (headerImages_ || B->PixelFormat() != pfDevice || rows <= 0) {
        drawPlain(C);
        return;
    }
    const auto same = [](const PlainHeader& a, const PlainHeader& b) {
        return a.width == b.width && a.height == b.height && a.hp == b.hp && a.enabled == b.enabled &&
               a.face == b.face && a.disabledText == b.disabledText &&
               std::equal(a.sections.begin(), a.sections.end(), b.sections.begin(), b.sections.end(),
                          [](const TJEXTreeHeaderSection& x, const TJEXTreeHeaderSection& y) {
                              return x.Width == y.Width && x.Text == y.Text && x.Alignment == y.Alignment &&
                                     x.ImageIndex == y.ImageIndex;
                          });
    };
    if (!plainHeader_ || !same(*plainHeader_, key)) {
        // Drawn on white, as the control's picture is before the header.
        headerPicture_ = std::make_unique<TBitmap>(Width(), headerHeight_);
        // The key is dropped before the new picture is drawn and set only once it is finished, so
        // leaving early cannot pass off an empty picture as a valid one.
        plainHeader_.reset();
        if (headerPicture_->PixelFormat() != pfDevice) {
            drawPlain(C);
            return;
        }
        drawPlain(headerPicture_->Canvas());
        plainHeader_ = std::make_unique<PlainHeader>(key);
    }
    // Rows are copied singly through ScanLine, which makes no assumption about how the two bitmaps
    // order their rows. Both must be at least Width() pixels wide.
    for (int y = 0; y < rows; ++y) {
        std::memcpy(B->ScanLine(y), headerPicture_->ScanLine(y), static_cast<size_t>(Width()) * 4);
    }
    // The canvas as drawing the header leaves it: its colours, and the header's font selected
    // into the device context, which a row's first text measure reads.
    C->Pen()->SetColor(0x808080);
    C->Brush()->SetColor(clBtnFace);
    C->Font()->SetName(u"Arial");
    C->Font()->SetHeight(12);
    C->Font()->SetStyle(TFontStyles());
    C->Font()->SetColor(Enabled() ? 0 : look_.DisabledFontColor);
    C->TextHeight(u"Item1");
    C->Brush()->SetStyle(bsSolid);
}

void TJEXExtTreeView::DrawSkinHeader(TBitmap* B, const TspDataSkinButtonControl& entry, TBitmap* picture,
                                     int hp)
{
    // Each section, then the space after the last one, as the button's picture: pressed, hot or
    // normal; the walk stops at the first rectangle narrower than a pixel.
    int left = 0;
    // The loop runs one step past the sections for the space behind them, which is why
    // sections_[i] may be read only when trailing is false.
    for (int i = 0; i <= static_cast<int>(sections_.size()); ++i) {
        const bool trailing = i == static_cast<int>(sections_.size());
        // Adding hp makes the filler reach the right edge after scrolling: with a width of 300, hp
        // 50 and sections of 200 in total it covers 150 to 300. If the sections already reach
        // further, it has no width and the loop ends.
        const int right = trailing ? std::max(Width() + hp, left) : left + sections_[i].Width;
        const TRect r(left - hp, 0, right - hp, headerHeight_);
        if (r.Width() < 1) {
            break;
        }
        TRect source = entry.SkinRect;
        // Pressed goes before hot. If the skin has no pressed picture, a section that is also hot
        // still gets the hot one, and the normal picture is the last resort.
        if (!trailing && i == pressedSection_ && !entry.DownSkinRect.IsEmpty()) {
            source = entry.DownSkinRect;
        } else if (!trailing && i == hotSection_ && !entry.ActiveSkinRect.IsEmpty()) {
            source = entry.ActiveSkinRect;
        }
        DrawSkinRect(picture, B, r, source, entry.ClRect, entry.LTPoint, entry.RTPoint, entry.LBPoint,
                     entry.RBPoint);
        left = right;
    }
    TCanvas* C = B->Canvas();
    C->Font()->SetName(entry.FontName);
    C->Font()->SetHeight(entry.FontHeight);
    C->Font()->SetStyle(entry.FontStyle);
    DrawHeaderTexts(C, hp, &entry);
}

// The caller must have set the font, because the text height is measured from it at once. Without
// an entry the font colour is the caller's as well.
void TJEXExtTreeView::DrawHeaderTexts(TCanvas* C, int hp, const TspDataSkinButtonControl* entry)
{
    C->Brush()->SetStyle(bsClear);
    int left = 0;
    const int textTop = (headerHeight_ - C->TextHeight(u"Item1")) / 2;
    for (size_t i = 0; i < sections_.size(); ++i) {
        const TJEXTreeHeaderSection& s = sections_[i];
        if (entry) {
            const int index = static_cast<int>(i);
            C->Font()->SetColor(!Enabled()                 ? look_.DisabledFontColor
                                : index == pressedSection_ ? entry->DownFontColor
                                : index == hotSection_     ? entry->ActiveFontColor
                                                           : entry->FontColor);
        }
        const bool image = headerImages_ && s.ImageIndex >= 0;
        // Left and right aligned content includes one kSpacing as its margin. A right aligned text
        // of 40 in a section of 100 thus starts at 60 - kSpacing and ends kSpacing before the
        // edge. Content that does not fit starts at the left whatever the alignment.
        const int content = C->TextWidth(s.Text) + (s.Alignment != taCenter ? kSpacing : 0) +
                            (image ? headerImages_->Width() + kSpacing : 0);
        int offset = content < s.Width ? GetTextOffSet(content, s.Width, s.Alignment) : 0;
        if (s.Alignment == taLeftJustify) {
            offset += kSpacing;
        }
        if (image) {
            // A section narrower than the picture and its spacing cuts the picture at its right
            // edge minus the spacing.
            const int imageWidth = headerImages_->Width();
            const int room = s.Width < imageWidth + kSpacing ? s.Width - kSpacing - offset : imageWidth;
            DrawImageFromList(headerImages_, s.ImageIndex, C, TRect(0, 0, room, headerImages_->Height()),
                              left - hp + offset, (headerHeight_ - headerImages_->Height()) / 2);
            offset += imageWidth + kSpacing;
        }
        const int room = s.Width - offset;
        // room can be zero or negative after an image in a narrow section; the text is then empty
        // and ClipString is not called.
        const UnicodeString text = room > 0 ? REZOVUZI::ClipString(s.Text, C, room) : UnicodeString();
        C->TextRect(TRect(left - hp + offset, 0, left + s.Width - 2 - hp, headerHeight_), left - hp + offset,
                    textTop, text);
        left += s.Width;
    }
    C->Brush()->SetStyle(bsSolid);
}

void TJEXExtTreeView::DrawItems(TBitmap* B)
{
    DrawHeader(B);
    const int H = GetHeaderHeight();
    const int areaWidth = Width() - VScrollWidth();
    // All sizes from here on belong to the item area below the header. If nothing is left of it,
    // the header is already drawn and no clip or origin has been changed yet.
    const int areaHeight = Height() - 1 - HScrollHeight() - H;
    if (areaWidth <= 0 || areaHeight <= 0) {
        return;
    }
    // The rows go straight into the control's own off-screen image, clipped to the item area
    // and with the origin moved to its top-left corner: one copy of the area less per paint.
    TCanvas* C = B->Canvas();
    HDC dc = C->Handle();
    // Clipping costs every drawing call a region of its own; the rows wholly inside the area go
    // without it, when the clip is then just the area again (no clip of the caller's before).
    RECT before{};
    const bool onlyTheArea = GetClipBox(dc, &before) == SIMPLEREGION && before.left == 0 && before.top == 0 &&
                             before.right == B->Width() && before.bottom == B->Height();
    // The clip is set while the origin is still the image's own, hence the H in its coordinates.
    // The region made next stays right after the origin moves, since clip regions are in device
    // units.
    IntersectClipRect(dc, 0, H, areaWidth, H + areaHeight);
    HRGN areaClip = onlyTheArea ? CreateRectRgn(0, H, areaWidth, H + areaHeight) : nullptr;
    bool clipped = true;
    // The device context is touched only when the state changes, so a run of rows wholly inside
    // the area costs a single switch.
    const auto clipRows = [&](bool clip) {
        if (clip != clipped) {
            SelectClipRgn(dc, clip ? areaClip : nullptr);
            clipped = clip;
        }
    };
    POINT oldOrigin{};
    // From here y = 0 is the first pixel under the header, for DrawItem, the tree lines and both
    // handlers. Only the embedded control, being a window, still needs H added.
    SetViewportOrgEx(dc, 0, H, &oldOrigin);
    const bool hShow = hScrollBar_->Visible();
    const int hp = hShow ? hScrollBar_->Position() : 0;

    // The parity follows the row's display index, so the zebra colours stay with their rows.
    TJEXExtTreeViewNode* node = items_->GetFirstNode();
    int parity = 0;
    int y = 0;
    if (node && vScrollBar_->Position() > 0 && HeightExceeds(GetClientHeight())) {
        int index = 0;
        node = FirstShownRow(vScrollBar_->Position(), y, index);
        // Row 7 gets parity 1 and thus ItemColor however far the view is scrolled, while row 0 has
        // ItemSecondColor.
        parity = index & 1;
    }
    bool controlShown = false;
    // The tree lines lie inside their rows, and drawing them last changes nothing unless a part
    // of a row reaches into another or a handler draws over the row.
    treeLinesAfterRows_ = !OnCustomDrawItem && RowsKeepInside();
    // A row stays inside the area when it and its columns do and its parts stay in the row.
    const bool rowsFitAcross = areaClip && treeLinesAfterRows_ && !hShow && GetSectionsWidth() <= areaWidth;
    for (; node && y < areaHeight; node = ShownAfter(node)) {
        // A row goes unclipped only if it lies wholly inside from top to bottom. In an area of 100
        // with rows of 20 and y starting at -10, the rows at -10 and 90 are clipped and those at
        // 10 to 70 are not. Without areaClip, rowsFitAcross is false, so the clip set at the start
        // is never lifted.
        clipRows(
            !(rowsFitAcross && !(node->Selected() && control_) && y >= 0 && y + itemHeight_ <= areaHeight));
        if (node->Selected() && control_) {
            control_->SetTop(H + y);
            // The control is a window, so clipping the image does not hide the parts of it that
            // lie over the header or the horizontal bar; a window region does. A control 50 high
            // at y = -10 shows its lines from 10 on, and at y = 80 in an area of 100 only its
            // first 20.
            const int hiddenTop = std::max(0, -y);
            const int bottom = std::min(control_->Height(), areaHeight - y);
            if (control_->HandleAllocated() && (hiddenTop > 0 || bottom < control_->Height())) {
                // Windows owns the region once it has been set, so it is not deleted here.
                SetWindowRgn(control_->Handle(), CreateRectRgn(0, hiddenTop, control_->Width(), bottom),
                             TRUE);
                controlRegionCleared_ = false;
            } else if (!controlRegionCleared_) {
                if (control_->HandleAllocated()) {
                    SetWindowRgn(control_->Handle(), nullptr, TRUE);
                }
                // The flag keeps a control that is fully in view from having its region reset,
                // with a redraw, on each paint.
                controlRegionCleared_ = true;
            }
            y += control_->Height() + 1;
            if (showGrid_) {
                C->Pen()->SetColor(look_.GridColor);
                C->MoveTo(0, y - 1);
                C->LineTo(areaWidth, y - 1);
            }
            controlShown = true;
        } else {
            // With horizontal scrolling the row starts left of the area and is as wide as the
            // bar's range, which ChangeScrollSize sets to the width of all sections.
            const TRect rect = hShow ? TRect(-hp, y, hScrollBar_->Max() - hp, y + itemHeight_)
                                     : TRect(0, y, areaWidth, y + itemHeight_);
            DrawItem(C, node, parity, rect);
            if (OnCustomDrawItem) {
                OnCustomDrawItem(this, C, node, rect);
            }
            y += itemHeight_;
        }
        parity ^= 1;
    }
    // The area's clip goes back in before its region is deleted and before the lines and empty
    // rows are drawn, as these may pass the lower edge.
    clipRows(true);
    if (areaClip) {
        DeleteObject(areaClip);
    }
    // Draws the lines gathered over all rows. If DrawItem drew them row by row, the list is empty
    // and nothing happens. The flag must be cleared afterwards so that it does not carry over past
    // this paint.
    DrawTreeLines(C);
    treeLinesAfterRows_ = false;
    // The space under the last row is filled with empty rows whose colours and grid lines go on
    // from the real ones; parity was already advanced by the loop above.
    for (; y < areaHeight; y += itemHeight_) {
        C->Brush()->SetColor(parity ? look_.ItemColor : look_.ItemSecondColor);
        C->FillRect(TRect(0, y, areaWidth, y + itemHeight_));
        if (showGrid_) {
            C->Pen()->SetColor(look_.GridColor);
            C->MoveTo(0, y + itemHeight_ - 1);
            C->LineTo(areaWidth, y + itemHeight_ - 1);
        }
        parity ^= 1;
    }
    if (showGrid_) {
        C->Pen()->SetColor(look_.GridColor);
        int right = -hp;
        for (const TJEXTreeHeaderSection& s : sections_) {
            right += s.Width;
            C->MoveTo(right - 1, 0);
            C->LineTo(right - 1, areaHeight);
        }
    }
    if (OnCustomDrawAfterItems) {
        OnCustomDrawAfterItems(this, C);
    }
    // The origin and clip must be put back before the corner is filled, since that corner lies
    // outside the item area and is given in the image's coordinates.
    SetViewportOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
    SelectClipRgn(dc, nullptr);
    if (hShow && vScrollBar_->Visible()) {
        B->Canvas()->Brush()->SetColor(look_.ItemColor);
        B->Canvas()->FillRect(TRect(areaWidth, Height() - HScrollHeight(), Width(), Height()));
    }
    // The control is shown only if its row was met in this paint, so scrolling the row away or
    // deselecting it hides the control. Comparing first avoids a needless change of visibility.
    if (control_ && control_->Visible() != controlShown) {
        control_->SetVisible(controlShown);
    }
}

// rect is the row in item area coordinates, moved left by the horizontal scroll; offsets of parts
// are added to its left edge. The background must come first, as it covers the whole row. Each
// step leaves the brush solid and the pen one pixel wide for the next.
void TJEXExtTreeView::DrawItem(TCanvas* C, TJEXExtTreeViewNode* node, int parity, const TRect& rect)
{
    // The store answers a node by index at once; looking the node's own index up would cost a
    // walk over the store for every row.
    const bool highlighted = (dropTargetIndex_ == -1 && node->Selected()) ||
                             (dropTargetIndex_ != -1 && items_->GetItem(dropTargetIndex_) == node);
    const bool hot = hotNodeIndex_ != -1 && items_->GetItem(hotNodeIndex_) == node;
    const int section0 = GetSectionWidth(0);
    const int rowHeight = rect.Height();

    C->Brush()->SetStyle(bsSolid);
    // Highlighting beats the node's own colour, which beats the zebra colours. While there is a
    // drop target, it alone is highlighted and the selected rows look like ordinary ones.
    C->Brush()->SetColor(highlighted          ? look_.ItemActiveColor
                         : node->UseBGColor() ? node->BGColor()
                         : parity             ? look_.ItemColor
                                              : look_.ItemSecondColor);
    C->FillRect(rect);

    // Expand button: a plus or minus sign in a frame, cut at the edge of the tree column.
    C->Pen()->SetColor(0);
    C->Pen()->SetWidth(1);
    if (node->GetHasChildren()) {
        const TRect e = GetExpandRect(node);
        if (!e.IsEmpty()) {
            const TRect r(rect.left + e.left, rect.top + e.top, rect.left + e.right, rect.top + e.bottom);
            const TRect image = ExpandImage(node);
            if (!image.IsEmpty()) {
                DrawSkinPart(C, TreeSkinPicture(), image, r.left, r.top, e.Width(), look_.TransparentColor);
            }
            const bool cut = e.Width() < expandSize_;
            if (image.IsEmpty()) {
                // For a size of 9 the middle is 4, and as a line leaves out its end point, the
                // strokes cover pixels 2 to 6, evenly around it.
                const int midY = r.top + expandSize_ / 2;
                const int midX = r.left + expandSize_ / 2;
                if (!cut) {
                    C->Brush()->SetStyle(bsClear);
                    C->Rectangle(r);
                } else {
                    // A cut button has no right side: its frame is drawn as three lines open
                    // towards the column's edge, so it looks covered rather than narrow.
                    C->MoveTo(r.right, r.bottom - 1);
                    C->LineTo(r.left, r.bottom - 1);
                    C->LineTo(r.left, r.top);
                    C->LineTo(r.right, r.top);
                }
                C->MoveTo(r.left + 2, midY);
                C->LineTo(std::min(r.left + expandSize_ - 2, r.right), midY);
                // The upright stroke that makes the minus a plus is left out when the cut has
                // already taken the middle of the button.
                if (!node->Expanded() && midX < r.right) {
                    C->MoveTo(midX, r.top + 2);
                    C->LineTo(midX, r.bottom - 2);
                }
            }
        }
    }
    // Check box with a tick (grey for a partly checked node), cut at the edge of the tree column.
    if (showCheckBoxes_) {
        const TRect k = GetCheckRect(node);
        if (!k.IsEmpty()) {
            const TRect r(rect.left + k.left, rect.top + k.top, rect.left + k.right, rect.top + k.bottom);
            const TRect image = CheckImage(node);
            if (!image.IsEmpty()) {
                const TspDataSkinCheckRadioControl* entry = CheckSkin();
                DrawSkinPart(C, SkinData()->Picture(entry->PictureIndex), image, r.left, r.top, k.Width(),
                             look_.TransparentColor);
            }
            const bool cut = k.Width() < checkWidth_;
            if (image.IsEmpty()) {
                C->Brush()->SetStyle(bsClear);
                C->Pen()->SetColor(0);
                if (!cut) {
                    C->Rectangle(r);
                } else {
                    C->MoveTo(r.right, r.bottom - 1);
                    C->LineTo(r.left, r.bottom - 1);
                    C->LineTo(r.left, r.top);
                    C->LineTo(r.right, r.top);
                }
            }
            // The tick: black for a checked node, grey for a partly checked one; on a skinned box
            // only the partly checked state, which the skin has no picture of, is ticked here.
            if ((image.IsEmpty() && node->Checked() == 1) || node->Checked() == 2) {
                const int cx = r.left + checkWidth_ / 2;
                C->Pen()->SetWidth(2);
                C->Pen()->SetColor(node->Checked() == 1 ? 0 : 0x808080);
                // In a box 11 wide and 11 high the tick goes from (2, 5) down to (5, 8) and up to
                // (8, 2). Where the box is cut, the ends stop at its right side.
                const TPoint tick[3] = {{cx - 3, r.bottom - 6}, {cx, r.bottom - 3}, {cx + 3, r.top + 2}};
                C->MoveTo(tick[0].x, tick[0].y);
                for (int i = 1; i < 3; ++i) {
                    const int ex = std::min(tick[i].x, r.right);
                    C->LineTo(ex, tick[i].y);
                }
                // The grid and the frames of later parts need the thin pen again.
                C->Pen()->SetWidth(1);
            }
        }
    }
    C->Brush()->SetStyle(bsSolid);
    // Node image, cut 2 pixels before the end of the tree column.
    if (images_ && CurrentImage(node) >= 0) {
        const int ix = GetItemOffSet(node, 1);
        const int iy = (itemHeight_ - images_->Height()) / 2;
        // room falls to zero or below if the image would start at the column's end;
        // DrawImageFromList then draws nothing.
        const int room = std::min(images_->Width(), section0 - 2 - ix);
        DrawImageFromList(images_, CurrentImage(node), C, TRect(0, 0, room, images_->Height()),
                          rect.left + ix, rect.top + iy);
    }
    const bool root = node->GetLevel() == 0 && useSkinRootFont_;
    C->Font()->SetName(root ? look_.RootFontName : look_.FontName);
    C->Font()->SetHeight(root ? look_.RootFontHeight : look_.FontHeight);
    C->Font()->SetStyle(root ? look_.RootFontStyle : look_.FontStyle);
    C->Font()->SetColor(!Enabled()    ? look_.DisabledFontColor
                        : highlighted ? look_.SelectedFontColor
                        : hot         ? look_.ActiveFontColor
                                      : look_.FontColor);
    C->Brush()->SetStyle(bsClear);
    // The text height of the row's font, measured once per font rather than once per row.
    if (!(textHeightFont_.name == C->Font()->Name() && textHeightFont_.height == C->Font()->Height() &&
          textHeightFont_.style == C->Font()->Style())) {
        // The kept height belongs to one font at a time. Name, height and style are what the font
        // is chosen by here, so they are enough to tell whether it must be measured anew.
        textHeightFont_ = {C->Font()->Name(), C->Font()->Height(), C->Font()->Style(),
                           C->TextHeight(u"Text")};
    }
    const int textTop = (rowHeight - textHeightFont_.textHeight) / 2;
    const int tx = GetItemOffSet(node, 0);
    UnicodeString clipped;
    // The width given to FitText is that of the clip rectangle, both ending two pixels before the
    // column does, so a text that is too long is shortened instead of just cut off.
    C->TextRect(TRect(rect.left + tx, rect.top + 1, rect.left + section0 - 2, rect.bottom - 1),
                rect.left + tx, rect.top + textTop, FitText(C, node->Text(), section0 - tx - 2, clipped));
    // Further columns.
    int left = section0;
    // Sub item i stands in section i + 1, as section 0 is the tree itself. Sections without a sub
    // item stay blank, and sub items without a section are not drawn.
    const int columns = std::min(GetSectionsCount() - 1, node->SubItems().Count());
    for (int i = 0; i < columns; ++i) {
        const TJEXTreeHeaderSection& s = sections_[i + 1];
        const TJEXExtTreeSubItem* sub = node->SubItems().GetSubItem(i);
        const int image = highlighted ? sub->SelectedIndex() : sub->ImageIndex();
        const bool showImage = images_ && image >= 0;
        // A left-aligned cell needs no width: only the clipping below looks at it.
        const int textWidth = s.Alignment == taLeftJustify ? -1 : C->TextWidth(sub->Text());
        const int content = std::max(textWidth, 0) + (showImage ? images_->Width() + kSpacing : 0);
        int x;
        // Right and centre alignment apply only if the content fits together with its spacing: 40
        // in a section of 100 starts at 60 - kSpacing or at 30. Otherwise the cell starts at the
        // left, so that its beginning can be read.
        if (kSpacing + content < s.Width && s.Alignment == taRightJustify) {
            x = left + s.Width - content - kSpacing;
        } else if (kSpacing + content < s.Width && s.Alignment == taCenter) {
            x = left + (s.Width - content) / 2;
        } else {
            x = left + kSpacing + 1;
        }
        const int right = left + s.Width;
        if (showImage) {
            const int room = std::min(images_->Width(), right - 2 - x);
            DrawImageFromList(images_, image, C, TRect(0, 0, room, images_->Height()), rect.left + x,
                              rect.top + (itemHeight_ - images_->Height()) / 2);
            x += images_->Width() + kSpacing;
        }
        // A width already measured for the alignment is used again. Only a left aligned cell,
        // marked by -1, goes through FitText and its kept widths.
        C->TextRect(TRect(rect.left + x, rect.top + 1, rect.left + right, rect.bottom - 1), rect.left + x,
                    rect.top + textTop,
                    textWidth >= 0 && textWidth <= right - x ? sub->Text()
                    : textWidth >= 0                         ? REZOVUZI::ClipString(sub->Text(), C, right - x)
                                                             : FitText(C, sub->Text(), right - x, clipped));
        left = right;
    }
    C->Brush()->SetStyle(bsSolid);
    if (showGrid_) {
        C->Pen()->SetColor(look_.GridColor);
        C->MoveTo(rect.left, rect.bottom - 1);
        C->LineTo(rect.right, rect.bottom - 1);
    }
    // Tree lines, each from its first point up to its second.
    const int level = node->GetLevel();
    if (showLines_ && (level > 0 || showLineFirstLevel_)) {
        C->Pen()->SetColor(look_.LevelDrawColor);
        const auto line = [this](int x0, int y0, int x1, int y1) {
            treeLines_.emplace_back(x0, y0);
            treeLines_.emplace_back(x1, y1);
        };
        // cx is the middle of the button's column, whether or not this node has a button. With a
        // size of 9 it lies 4 pixels in, and the stub of 5 ends where the button's space does.
        const int cx = GetItemOffSet(node, 3) + expandSize_ / 2;
        const int stub = (expandSize_ + 1) / 2;
        const int mid = rect.top + itemHeight_ / 2;
        const int bx = rect.left + cx;
        if (cx <= section0 - 2) {
            // A node with a button gets a line above and one below it, leaving the button itself
            // free.
            if (node->GetHasChildren()) {
                const TRect e = GetExpandRect(node);
                if (!node->IsFirstNode()) {
                    line(bx, rect.top, bx, rect.top + e.top - 1);
                }
                if (node->NextSibling()) {
                    line(bx, rect.bottom - 1, bx, rect.top + e.bottom);
                }
            } else {
                // A node without a button gets an upright line and a stub towards its text. The
                // upright goes through to the next row if a sibling follows and otherwise stops at
                // the middle, forming a corner.
                const int from = node->IsFirstNode() ? mid : rect.top;
                line(bx, from, bx, node->NextSibling() ? rect.bottom : mid);
                line(bx, mid, rect.left + std::min(cx + stub, section0 - 2), mid);
            }
        }
        // The parents' lines: a parent's level is one less with each step up.
        int x = cx - indent_;
        int parentLevel = level - 1;
        for (TJEXExtTreeViewNode* p = node->Parent(); p; p = p->Parent(), x -= indent_, --parentLevel) {
            // An ancestor's line passes through this row only if that ancestor has a sibling
            // further down to lead to.
            if (p->NextSibling() && x <= section0 - 2 && (parentLevel > 0 || showLineFirstLevel_)) {
                line(rect.left + x, rect.top, rect.left + x, rect.bottom);
            }
        }
        // Lines that cannot wait for the end of the paint are drawn now, before the row's custom
        // handler runs and before the next row is painted.
        if (!treeLinesAfterRows_) {
            DrawTreeLines(C);
        }
    }
}

// Returns s itself or clipped, so the result lives no longer than these and a second call with the
// same clipped overwrites it. It tries the cheap answers first: a bound from the widest character,
// then a kept width, then measuring. Widths are kept without room, so resizing a column needs no
// new measuring.
const UnicodeString& TJEXExtTreeView::FitText(TCanvas* C, const UnicodeString& s, int room,
                                              UnicodeString& clipped)
{
    const LOGFONTW lf = C->Font()->LogFont();
    // Two fonts are remembered, enough for the root rows and the others to alternate. slot 2 means
    // that neither matches.
    int slot = 0;
    while (slot < 2 &&
           !(measuredFonts_[slot].known && std::memcmp(&measuredFonts_[slot].font, &lf, sizeof lf) == 0)) {
        ++slot;
    }
    if (!measure_) {
        measure_ = std::make_unique<TBitmap>(1, 1);
    }
    TCanvas* probe = measure_->Canvas();
    // Giving the probe another font is put off until something is really measured, and skipped if
    // it already holds this slot's font.
    const auto holdFont = [&](int which) {
        if (measureFont_ != which) {
            probe->Font()->Assign(C->Font());
            measureFont_ = which;
        }
    };
    if (slot == 2) {
        // The two slots are replaced in turn, and the widths kept for the old font go with it.
        slot = nextMeasuredFont_;
        nextMeasuredFont_ ^= 1;
        MeasuredFont& m = measuredFonts_[slot];
        m = MeasuredFont{};
        m.known = true;
        m.font = lf;
        // The slot number may be the one the probe already holds, but now for another font; -1
        // makes holdFont assign it all the same.
        measureFont_ = -1;
        holdFont(slot);
        TEXTMETRICW tm{};
        probe->TextHeight(u"Text"); // selects the font into the bitmap's DC
        // If the metrics cannot be read, 0 switches the bound below off and each text is measured.
        m.maxCharWidth = GetTextMetricsW(probe->Handle(), &tm) ? tm.tmMaxCharWidth : 0;
    }
    MeasuredFont& m = measuredFonts_[slot];
    // The length times the widest character bounds the width, for the characters the font draws
    // itself (up to Latin Extended-B), as ClipString reckons.
    if (m.maxCharWidth > 0 && static_cast<long long>(s.Length()) * m.maxCharWidth <= room &&
        std::all_of(s.Std().begin(), s.Std().end(), [](char16_t c) { return c < 0x0250; })) {
        // Ten characters of at most 15 pixels need no more than 150, so with a room of 160 the
        // text is returned without being measured or stored.
        return s;
    }
    auto it = m.widths.find(s.Std());
    if (it == m.widths.end()) {
        // As many texts as the tree's cells (and a few thousand at least), so scrolling a long
        // tree through does not measure every cell again; past that the widths start anew.
        const size_t most = std::max<size_t>(8192, 3 * static_cast<size_t>(items_->GetItemsCount()));
        if (m.widths.size() >= most) {
            m.widths.clear();
        }
        holdFont(slot);
        it = m.widths.emplace(s.Std(), probe->TextWidth(s)).first;
    }
    if (it->second <= room) {
        return s;
    }
    clipped = REZOVUZI::ClipString(s, C, room);
    return clipped;
}

// Parts are centred in itemHeight_, so one that is taller sticks out on both sides: 24 in a row of
// 20 starts at -2. Drawing tree lines late and rows unclipped are allowed only if no part does
// this. Text need not be checked, since it is clipped to its row.
bool TJEXExtTreeView::RowsKeepInside() const
{
    int tallest = std::max(expandSize_, showCheckBoxes_ ? checkHeight_ : 0);
    if (const TJEXExtTreeViewSkinData* sd = TreeSkinPicture() ? TreeSkin() : nullptr) {
        tallest = std::max({tallest, sd->Expand.Height(), sd->NotExpand.Height()});
    }
    if (const TspDataSkinCheckRadioControl* entry = showCheckBoxes_ ? CheckSkin() : nullptr) {
        // All six pictures count, because rows differ in their state and the answer must hold for
        // every row of the paint.
        for (const TRect* r : {&entry->CheckImageRect, &entry->UnCheckImageRect, &entry->ActiveCheckImageRect,
                               &entry->ActiveUnCheckImageRect, &entry->DisabledCheckImageRect,
                               &entry->DisabledUnCheckImageRect}) {
            tallest = std::max(tallest, r->Height());
        }
    }
    if (images_) {
        tallest = std::max(tallest, images_->Height());
    }
    return tallest <= itemHeight_;
}

// The list holds two points for each line, hence half its size as the count. It is emptied after
// drawing, so the next row or paint starts fresh, and the caller's pen colour is put back.
void TJEXExtTreeView::DrawTreeLines(TCanvas* C)
{
    if (treeLines_.empty()) {
        return;
    }
    const TColor colour = C->Pen()->Color();
    C->Pen()->SetColor(look_.LevelDrawColor);
    C->Lines(treeLines_.data(), static_cast<int>(treeLines_.size() / 2));
    // The pen ends where the last line ended, as drawing them one by one leaves it.
    C->MoveTo(treeLines_.back().x, treeLines_.back().y);
    C->Pen()->SetColor(colour);
    treeLines_.clear();
}
