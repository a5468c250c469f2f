#pragma once

// The tree view with columns: a skinned, owner-drawn tree that keeps its own node objects and a
// header of resizable sections. Section 0 is the tree column (node texts, lines, buttons, check
// boxes and images); section k > 0 shows sub-item k - 1 of each node.
//
// The tree shape lives only in each node's four links (siblings form a doubly linked list, the
// parent points at the first one); the node store keeps the nodes in creation order, and a node's
// place there (its absolute index) says nothing about its place in the tree. A node is visible
// when it has no parent or when its parent is visible and expanded; selection counts and
// enumerations see only visible nodes.

#include "platform/skin/TspSkinCustomControl.h"
#include "platform/skin/TspSkinEdit.h"
#include "platform/skin/TspSkinHintWindow.h"
#include "platform/skin/TspSkinScrollBar.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ComCtrlsTreeView.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class TJEXExtTreeView;
class TJEXExtTreeViewSkinData;
class TspDataSkinButtonControl;
class TspDataSkinCheckRadioControl;
class TJEXExtTreeViewNode;
class TJEXExtTreeViewNodes;

// 0 unchecked, 1 checked, 2 partly checked (a node whose descendants are mixed).
using TJEXCheckState = int;

using TJEXSubItemChangeEvent = std::function<void(void* Sender)>;

// The text and images of one further column of a node.
class TJEXExtTreeSubItem
{
public:
    const UnicodeString& Text() const { return text_; }
    int ImageIndex() const { return imageIndex_; }
    int SelectedIndex() const { return selectedIndex_; }
    // Each stores a different value and then calls OnChange.
    void SetText(const UnicodeString& Value);
    void SetImageIndex(int Value);
    void SetSelectedIndex(int Value);

    TJEXSubItemChangeEvent OnChange;

private:
    void Changed();

    UnicodeString text_;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
};

// The column texts of one node; owns its sub-items. Every operation that changes the list calls
// OnChange once afterwards, and a new sub-item gets the list's OnChange.
class TJEXExtTreeSubItems
{
public:
    TJEXExtTreeSubItems() = default;
    TJEXExtTreeSubItems(const TJEXExtTreeSubItems&) = delete;
    TJEXExtTreeSubItems& operator=(const TJEXExtTreeSubItems&) = delete;
    ~TJEXExtTreeSubItems();

    int Count() const { return static_cast<int>(items_.size()); }
    // Null outside 0 .. Count - 1.
    TJEXExtTreeSubItem* GetSubItem(int index) const;
    TJEXExtTreeSubItem* Add(const UnicodeString& text);
    // Only for 0 <= index < Count (appending is Add): the new sub-item goes before position index.
    TJEXExtTreeSubItem* Insert(int index, const UnicodeString& text);
    // Ignored outside 0 .. Count - 1.
    void Delete(int index);
    void ClearSubItems();

    TJEXSubItemChangeEvent OnChange;

private:
    TJEXExtTreeSubItem* Make(const UnicodeString& text);
    void Changed();

    std::vector<TJEXExtTreeSubItem*> items_;
};

struct TJEXTreeHeaderSection
{
    int Width = 0;
    UnicodeString Text;
    TAlignment Alignment = taLeftJustify;
    int ImageIndex = -1;
};

class TJEXExtTreeViewNode
{
public:
    TJEXExtTreeViewNode(const TJEXExtTreeViewNode&) = delete;
    TJEXExtTreeViewNode& operator=(const TJEXExtTreeViewNode&) = delete;

    // Spare pointer for the caller; the control never reads it.
    void* Data = nullptr;

    TJEXExtTreeViewNode* Parent() const { return parent_; }
    TJEXExtTreeViewNode* PrevSibling() const { return prevSibling_; }
    TJEXExtTreeViewNode* NextSibling() const { return nextSibling_; }
    TJEXExtTreeViewNode* FirstChild() const { return firstChild_; }
    TJEXExtTreeView* View() const { return view_; }
    TJEXExtTreeViewNodes* Store() const { return store_; }
    TJEXExtTreeSubItems& SubItems() { return subItems_; }
    const TJEXExtTreeSubItems& SubItems() const { return subItems_; }

    const UnicodeString& Text() const { return text_; }
    int ImageIndex() const { return imageIndex_; }
    int SelectedIndex() const { return selectedIndex_; }
    bool UseBGColor() const { return useBGColor_; }
    TColor BGColor() const { return bgColor_; }
    TJEXCheckState Checked() const { return checked_; }
    bool Expanded() const { return expanded_; }
    bool Selected() const { return selected_; }

    // Each stores a different value and repaints the view when the node is shown;
    // SetSelectedIndex only when the node is also selected.
    void SetText(const UnicodeString& Value);
    void SetImageIndex(int Value);
    void SetSelectedIndex(int Value);
    void SetUseBGColor(bool Value);
    void SetBGColor(TColor Value);

    bool GetVisible() const;
    // The number of previous siblings.
    int GetIndex() const;
    int GetCount() const;
    bool GetHasChildren() const { return firstChild_ != nullptr; }
    int GetLevel() const;
    // The position in the store, -1 when absent.
    int GetAbsoluteIndex() const;
    TJEXExtTreeViewNode* GetChildItem(int i) const;
    TJEXExtTreeViewNode* GetFirstChild() const { return firstChild_; }
    TJEXExtTreeViewNode* GetLastChild() const;
    TJEXExtTreeViewNode* GetNextSibling() const { return nextSibling_; }
    TJEXExtTreeViewNode* GetPrevSibling() const { return prevSibling_; }
    int IndexOf(const TJEXExtTreeViewNode* child) const;
    bool IsFirstNode() const { return !parent_ && !prevSibling_; }
    // True only when node is the direct parent.
    bool HasAsParent(const TJEXExtTreeViewNode* node) const { return node && parent_ == node; }
    TJEXExtTreeViewNode* GetNextChild(const TJEXExtTreeViewNode* child) const;
    TJEXExtTreeViewNode* GetPrevChild(const TJEXExtTreeViewNode* child) const;

    // Pre-order successor.
    TJEXExtTreeViewNode* GetNext() const;
    TJEXExtTreeViewNode* GetNextVisible() const;
    // The node shown just before this one; null for a hidden node that has a previous sibling.
    TJEXExtTreeViewNode* GetPrev() const;
    TJEXExtTreeViewNode* GetPrevVisible() const;

    void SetExpanded(bool Value);
    void Expand(bool recursive);
    void Collapse(bool recursive);
    void SetSelected(bool Value);
    // Ignores 2 and the current state; checks or clears the subtree, then recomputes the ancestors.
    void SetChecked(TJEXCheckState Value);
    void SetCheckChild(TJEXCheckState Value);
    // The state the children give (the own state for a leaf).
    TJEXCheckState GetState() const;
    // Refused onto null, itself or a node below it.
    void MoveTo(TJEXExtTreeViewNode* target, TNodeAttachMode mode);
    void Delete();
    void DeleteChildren();
    void MakeVisible();
    void EditText();
    // Item coordinates: 1 the image, 2 the label, anything else the whole row.
    TRect DisplayRect(int code) const;

    // Repaints when shown; the sub-items' change handler.
    void ItemChange(void* Sender);

private:
    friend class TJEXExtTreeViewNodes;
    friend class TJEXExtTreeView;
    explicit TJEXExtTreeViewNode(TJEXExtTreeViewNodes* store);
    void Repaint() const;
    void Unlink();
    bool IsBelow(const TJEXExtTreeViewNode* node) const;

    TJEXExtTreeViewNode* prevSibling_ = nullptr;
    TJEXExtTreeViewNode* nextSibling_ = nullptr;
    TJEXExtTreeViewNode* parent_ = nullptr;
    TJEXExtTreeViewNode* firstChild_ = nullptr;
    TColor bgColor_ = 0xFFFFFF;
    TJEXCheckState checked_ = 0;
    bool expanded_ = false;
    TJEXExtTreeView* view_ = nullptr;
    int imageIndex_ = -1;
    TJEXExtTreeViewNodes* store_ = nullptr;
    bool selected_ = false;
    int selectedIndex_ = -1;
    TJEXExtTreeSubItems subItems_;
    UnicodeString text_;
    bool useBGColor_ = false;
};

// The view's node store: owns all nodes, in creation order.
class TJEXExtTreeViewNodes
{
public:
    explicit TJEXExtTreeViewNodes(TJEXExtTreeView* view) : view_(view) {}
    TJEXExtTreeViewNodes(const TJEXExtTreeViewNodes&) = delete;
    TJEXExtTreeViewNodes& operator=(const TJEXExtTreeViewNodes&) = delete;
    ~TJEXExtTreeViewNodes();

    TJEXExtTreeView* View() const { return view_; }
    bool Updating() const { return updating_; }
    // Null outside 0 .. count - 1.
    TJEXExtTreeViewNode* GetItem(int i) const;
    int GetItemsCount() const { return static_cast<int>(nodes_.size()); }
    int IndexOf(const TJEXExtTreeViewNode* node) const;
    // The first stored node with no parent and no previous sibling.
    TJEXExtTreeViewNode* GetFirstNode() const;

    // Creates a linked node without refreshing the view.
    TJEXExtTreeViewNode* AddNode(TJEXExtTreeViewNode* parent, TJEXExtTreeViewNode* prev,
                                 TJEXExtTreeViewNode* next, TJEXExtTreeViewNode* firstChild,
                                 const UnicodeString& text);
    TJEXExtTreeViewNode* Add(TJEXExtTreeViewNode* node, const UnicodeString& text);
    TJEXExtTreeViewNode* AddChild(TJEXExtTreeViewNode* node, const UnicodeString& text);
    TJEXExtTreeViewNode* AddChildFirst(TJEXExtTreeViewNode* node, const UnicodeString& text);
    TJEXExtTreeViewNode* AddFirst(TJEXExtTreeViewNode* node, const UnicodeString& text);
    TJEXExtTreeViewNode* Insert(TJEXExtTreeViewNode* node, const UnicodeString& text);
    void Delete(TJEXExtTreeViewNode* node);
    void Clear();
    // Not counted: EndUpdate always ends the bracket.
    void BeginUpdate() { updating_ = true; }
    void EndUpdate();

private:
    TJEXExtTreeViewNode* FirstTopNode() const;
    TJEXExtTreeViewNode* LastSibling(TJEXExtTreeViewNode* first) const;
    void Refreshed(bool hasChildren);
    void Remove(TJEXExtTreeViewNode* node);

    std::vector<TJEXExtTreeViewNode*> nodes_;
    bool updating_ = false;
    TJEXExtTreeView* view_;
};

using TJEXTreeNodeEvent = std::function<void(TObject* Sender, TJEXExtTreeViewNode* Node)>;
using TJEXTreeChangeStateEvent = std::function<void(TObject* Sender, TJEXExtTreeViewNode* Node,
                                                    TJEXCheckState NewState, bool& AllowChange)>;
using TJEXTreeCompareEvent = std::function<void(TObject* Sender, TJEXExtTreeViewNode* Node1,
                                                TJEXExtTreeViewNode* Node2, int& Compare)>;
using TJEXTreeExpandingEvent =
    std::function<void(TObject* Sender, TJEXExtTreeViewNode* Node, bool& AllowExpansion)>;
using TJEXTreeEditingEvent =
    std::function<void(TObject* Sender, TJEXExtTreeViewNode* Node, bool& AllowEdit, UnicodeString& EditText)>;
using TJEXTreeEditedEvent =
    std::function<void(TObject* Sender, TJEXExtTreeViewNode* Node, UnicodeString& Text)>;
using TJEXSectionClickEvent = std::function<void(TObject* Sender, int OldIndex)>;
enum TSectionTrackState : uint8_t
{
    tsTrackBegin,
    tsTrackMove,
    tsTrackEnd
};
using TJEXSectionTrackEvent =
    std::function<void(TObject* Sender, int ColumnIndex, int ColumnWidth, TSectionTrackState State)>;
using TJEXTreeDragOverEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y,
                                                 TDragState State, TJEXExtTreeViewNode* Node, bool& Accept)>;
using TJEXTreeDragDropEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TJEXExtTreeViewNode* Node)>;
using TJEXTreeCustomDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* Canvas, TJEXExtTreeViewNode* Item, const TRect& ItemRect)>;
using TJEXTreeCustomDrawEvent = std::function<void(TObject* Sender, TCanvas* Canvas)>;
// Compares two nodes: below, at or above zero.
using TJEXTreeSortCompare = std::function<int(TJEXExtTreeViewNode* Node1, TJEXExtTreeViewNode* Node2)>;

class TJEXExtTreeView : public TspSkinCustomControl
{
public:
    explicit TJEXExtTreeView(TComponent* AOwner);
    ~TJEXExtTreeView() override;

    TJEXExtTreeViewNodes* Items() const { return items_; }

    // ---- Columns ----
    int GetSectionsCount() const { return static_cast<int>(sections_.size()); }
    int GetSectionsWidth() const;
    UnicodeString GetSectionText(int i) const;
    TAlignment GetSectionTextAlign(int i) const;
    int GetSectionWidth(int i) const;
    int GetSectionImageIndex(int i) const;
    void SetSectionText(int i, const UnicodeString& text);
    void SetSectionTextAlign(int i, TAlignment a);
    void SetSectionImageIndex(int i, int n);
    // Raised to MinSectionWidth.
    void SetSectionWidth(int i, int w);
    void AddSection(const UnicodeString& text);
    // Keeps at least one section.
    void DeleteSection();
    void ClearSections();

    // ---- Selection ----
    int GetSelectionCount() const;
    TJEXExtTreeViewNode* GetSelectedNodes(int i) const;
    TJEXExtTreeViewNode* GetSelected() const { return GetSelectedNodes(0); }
    // Null clears the flag of every stored node.
    void SetSelected(TJEXExtTreeViewNode* node);
    void Select(TJEXExtTreeViewNode* node);
    void Deselect(TJEXExtTreeViewNode* node);
    void ClearSelection(bool keepFirst);
    TJEXExtTreeViewNode* GetSelections(TList* list) const;

    // ---- Other operations ----
    void FullExpand();
    void FullCollapse();
    void Refresh();
    void Sort(bool ascending, const TJEXTreeSortCompare& compare = {});
    void SortChildrens(TJEXExtTreeViewNode* node, bool ascending, const TJEXTreeSortCompare& compare = {});
    // The default sort compare.
    int CompareNodes(TJEXExtTreeViewNode* node1, TJEXExtTreeViewNode* node2);
    // Recomputes the scrolling range from the shown rows.
    virtual void ChangeScrollSize();
    void SetVisibleNode(TJEXExtTreeViewNode* node);
    void StartEditing(TJEXExtTreeViewNode* node);
    void EndEditing();

    // ---- Geometry (item coordinates: y = 0 is the top of the item area, scrolled) ----
    int GetHeaderHeight() const { return showHeader_ ? headerHeight_ : 0; }
    int GetClientHeight() const;
    TRect GetItemsDisplayRect() const;
    // The content height: the rows of all shown nodes.
    int GetHeight() const;
    // Whether the content height is more than limit, without summing every row.
    bool HeightExceeds(int limit) const;
    int GetRowHeight(const TJEXExtTreeViewNode* node) const;
    int GetItemPosition(const TJEXExtTreeViewNode* node) const;
    TJEXExtTreeViewNode* GetFirstVisibleNode() const;
    TJEXExtTreeViewNode* GetItemAt(int x, int y) const;
    // The section under x (column-0 coordinates), -1 past the last one.
    int GetColumn(int x) const;
    static int GetTextOffSet(int contentWidth, int sectionWidth, TAlignment alignment);
    // Kind 0 text, 1 image, 2 check box, 3 expand button.
    int GetItemOffSet(const TJEXExtTreeViewNode* node, int kind) const;
    TRect GetExpandRect(const TJEXExtTreeViewNode* node) const;
    TRect GetCheckRect(const TJEXExtTreeViewNode* node) const;
    // 0 expand button, 1 check box, 2 image, 3 text, 4 elsewhere.
    int GetHitTestInfo(int x, int y, TJEXExtTreeViewNode* node);
    TspSkinScrollBar* VScrollBar() const { return vScrollBar_; }
    TspSkinScrollBar* HScrollBar() const { return hScrollBar_; }
    int VScrollWidth() const;
    int HScrollHeight() const;
    // The in-place editor, the cell hint window and the timer of drag scrolling and hints.
    TspSkinEdit* Editor() const { return editor_; }
    TspSkinHintWindow* HintWindow() const { return hintWindow_; }
    TTimer* Timer() const { return timer_; }
    int TimerMode() const { return timerMode_; }
    // The pending or shown cell hint.
    const UnicodeString& HintText() const { return hintText_; }
    TPoint HintPos() const { return hintPos_; }
    // Toggles a node's check box the way a click does: OnChangeState may refuse.
    void ChangeCheckState(TJEXExtTreeViewNode* node);
    // Stops the timer and starts it again in mode 0 (drag scrolling), 1 (show the hint) or 2
    // (hide it).
    void SetTimerEvent(int mode);
    // Whether the view has handled the key (the keyboard of the rows).
    bool HandleKey(WORD key, TShiftState shift);
    // Whether the embedded control has no clip region now.
    bool ControlRegionCleared() const { return controlRegionCleared_; }

    void SetSkinData(TspSkinData* Value) override;
    void ChangeSkinData() override;

    // ---- Properties ----
    TCustomImageList* HeaderImages() const { return headerImages_; }
    void SetHeaderImages(TCustomImageList* Value);
    int HeaderHeight() const { return headerHeight_; }
    void SetHeaderHeight(int Value);
    int MinSectionWidth() const { return minSectionWidth_; }
    void SetMinSectionWidth(int Value);
    bool AutoExpand() const { return autoExpand_; }
    void SetAutoExpand(bool Value) { autoExpand_ = Value; }
    TWinControl* Control() const { return control_; }
    void SetControl(TWinControl* Value);
    TDragMode DragMode() const { return dragMode_; }
    void SetDragMode(TDragMode Value) { dragMode_ = Value; }
    int EditMaxLength() const { return editMaxLength_; }
    void SetEditMaxLength(int Value)
    {
        editMaxLength_ = Value;
        editor_->SetMaxLength(Value);
    }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* Value);
    int Indent() const { return indent_; }
    void SetIndent(int Value);
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int Value);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool Value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value);
    bool ShowCheckBoxes() const { return showCheckBoxes_; }
    void SetShowStateImages(bool Value);
    bool ShowGrid() const { return showGrid_; }
    void SetShowGrid(bool Value);
    bool ShowHeader() const { return showHeader_; }
    void SetShowHeader(bool Value);
    bool ShowLineFirstLevel() const { return showLineFirstLevel_; }
    void SetShowLineFirstLevel(bool Value);
    bool ShowLines() const { return showLines_; }
    void SetShowLines(bool Value);
    const UnicodeString& SkinDataNameEdit() const { return skinDataNameEdit_; }
    void SetSkinDataNameEdit(const UnicodeString& Value)
    {
        skinDataNameEdit_ = Value;
        editor_->SetSkinDataName(Value);
    }
    int SortedColumn() const { return sortedColumn_; }
    // Accepted only for an existing section.
    void SetSortedColumn(int c);
    bool UseSkinRootFont() const { return useSkinRootFont_; }
    void SetUseSkinRootFont(bool Value);
    bool ShowHScroll() const { return showHScroll_; }
    void SetShowHScroll(bool Value);

    // ---- State the mouse and the keyboard work on ----
    TJEXExtTreeViewNode* AnchorNode() const { return anchorNode_; }
    void SetAnchorNode(TJEXExtTreeViewNode* node) { anchorNode_ = node; }
    int HotNodeIndex() const { return hotNodeIndex_; }
    void SetHotNodeIndex(int i) { hotNodeIndex_ = i; }
    int DropTargetIndex() const { return dropTargetIndex_; }
    void SetDropTargetIndex(int i) { dropTargetIndex_ = i; }
    bool HasChildNodes() const { return hasChildNodes_; }
    // The height of all shown rows, as the last ChangeScrollSize found it.
    int ContentHeight() const { return contentHeight_; }

    TJEXTreeNodeEvent OnChangeSelected;
    TJEXTreeChangeStateEvent OnChangeState;
    TJEXTreeNodeEvent OnChangeStateNotify;
    TJEXTreeCompareEvent OnCompare;
    TJEXTreeExpandingEvent OnExpanding;
    TJEXTreeExpandingEvent OnCollapsing;
    TJEXTreeNodeEvent OnExpanded;
    TJEXTreeNodeEvent OnCollapsed;
    TJEXTreeEditingEvent OnEditing;
    TJEXTreeEditedEvent OnEdited;
    TMouseEvent OnHeaderMouseDown;
    TMouseEvent OnHeaderMouseUp;
    TMouseMoveEvent OnHeaderMouseMove;
    TJEXSectionClickEvent OnSectionClick;
    TJEXSectionClickEvent OnSectionDblClick;
    TJEXSectionTrackEvent OnSectionTrack;
    TJEXTreeDragOverEvent OnDragOverNode;
    TJEXTreeDragDropEvent OnDragDropNode;
    TJEXTreeDragDropEvent OnEndDragNode;
    TJEXTreeCustomDrawItemEvent OnCustomDrawItem;
    TJEXTreeCustomDrawEvent OnCustomDrawAfterItems;
    std::function<void(TObject* Sender, TMessage& Msg)> OnWMChar;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CalcSize(int&, int&) override {}
    // Places the scroll bars and lays the rows out again.
    virtual void ResizeComponent();
    void CreateControlDefaultImage(TBitmap* B) override;
    void CreateControlSkinImage(TBitmap* B) override;
    void Resize() override;
    void DrawItems(TBitmap* B);
    void DrawHeader(TBitmap* B);
    void DrawItem(TCanvas* C, TJEXExtTreeViewNode* node, int parity, const TRect& rect);
    void DrawImageFromList(TCustomImageList* list, int index, TCanvas* C, const TRect& source, int x, int y);
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Click() override;
    void MouseLeave() override;
    void MouseWheelHandler(TMessage& Message) override;
    void WndProc(TMessage& Message) override;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DragDrop(TObject* Source, int X, int Y) override;
    void DoEndDrag(TObject* Target, int X, int Y) override;
    virtual void EditWndProc(TMessage& Message);

private:
    friend class TJEXExtTreeViewNode;
    friend class TJEXExtTreeViewNodes;
    void ImagesChange(TObject* Sender);
    void NodeSelectionChanged(TJEXExtTreeViewNode* node);
    // Forgets every reference the control keeps to a node that is being freed.
    void ForgetNode(TJEXExtTreeViewNode* node, int absoluteIndex);
    void WMDblClick();
    void HideHint();
    void HideEditor();
    void OnTimerTick();
    void EditKeyPress(TObject* Sender, char16_t& Key);
    void EditExit(TObject* Sender);
    void SetRowFont(TCanvas* C, const TJEXExtTreeViewNode* node) const;
    // The skin: the tree's own entry and picture, the check box entry (with a picture), and the
    // pictures of a node's expand button and check box (empty without skin).
    const TJEXExtTreeViewSkinData* TreeSkin() const;
    TBitmap* TreeSkinPicture() const;
    const TspDataSkinCheckRadioControl* CheckSkin() const;
    TRect ExpandImage(const TJEXExtTreeViewNode* node) const;
    TRect CheckImage(const TJEXExtTreeViewNode* node) const;
    void DrawSkinHeader(TBitmap* B, const TspDataSkinButtonControl& entry, TBitmap* picture, int hp);
    void DrawHeaderTexts(TCanvas* C, int hp, const TspDataSkinButtonControl* entry);
    int HScrollPos() const;
    // The first row shown at scroll position (content pixels): its node (null past the last row),
    // the position of its top in the item area (at most 0) and its display index. Without an
    // embedded control every row has one height, and the row found last is kept and walked from,
    // so a paint does not walk every row above the shown ones.
    TJEXExtTreeViewNode* FirstShownRow(int position, int& y, int& index) const;
    // Forgets the kept first row: the tree, an expansion, the row height or the embedded control
    // (which gives the selected row its height) changed, or its node is being freed.
    void ForgetFirstRow() { firstRow_ = {}; }
    // Whether every part of a row (buttons, check boxes, pictures) lies inside the row, so that
    // the rows' tree lines may be drawn after all rows in one call.
    bool RowsKeepInside() const;
    // The text a cell shows in room pixels in the canvas's font, as ClipString gives it (clipped
    // holds a shortened text): one that fits is known to from the font's widest character or from
    // its width remembered from an earlier paint, measured on a bitmap of the view's own, so the
    // row canvas is left as ClipString leaves it.
    const UnicodeString& FitText(TCanvas* C, const UnicodeString& s, int room, UnicodeString& clipped);
    // Draws the tree lines noted since the last call in the lines' colour; the pen keeps its colour.
    void DrawTreeLines(TCanvas* C);
    void BringIntoView(TJEXExtTreeViewNode* node);
    void SortLevel(TJEXExtTreeViewNode* node, bool ascending, const TJEXTreeSortCompare& compare);

    TJEXExtTreeViewNodes* items_ = nullptr;
    std::vector<TJEXTreeHeaderSection> sections_;
    TChangeLink* imageChangeLink_ = nullptr;
    TCustomImageList* headerImages_ = nullptr;
    int headerHeight_ = 17;
    int minSectionWidth_ = 10;
    bool autoExpand_ = false;
    TWinControl* control_ = nullptr;
    TDragMode dragMode_ = dmManual;
    int editMaxLength_ = 0;
    TCustomImageList* images_ = nullptr;
    int indent_ = 19;
    int itemHeight_ = 16;
    bool multiSelect_ = false;
    bool readOnly_ = true;
    bool showCheckBoxes_ = false;
    bool showGrid_ = false;
    bool showHeader_ = true;
    bool showLineFirstLevel_ = true;
    bool showLines_ = true;
    UnicodeString skinDataNameEdit_;
    int sortedColumn_ = 0;
    bool useSkinRootFont_ = false;
    bool showHScroll_ = true;
    TJEXExtTreeViewNode* anchorNode_ = nullptr;
    int hotNodeIndex_ = -1;
    int dropTargetIndex_ = -1;
    bool hasChildNodes_ = false;
    int contentHeight_ = 0;
    // The row FirstShownRow found last: its node, the content height above it, its display index.
    struct FirstRow
    {
        TJEXExtTreeViewNode* node = nullptr;
        int top = 0;
        int index = 0;
    };
    mutable FirstRow firstRow_;
    // The tree lines of the rows drawn so far, two points a line, and whether DrawItem leaves
    // them to DrawItems (which draws them after the last row) instead of drawing its own.
    std::vector<TPoint> treeLines_;
    bool treeLinesAfterRows_ = false;
    // The fonts FitText measured in (the rows' and the root rows'), each with its widest
    // character and the widths of the texts shown in it; the bitmap it measures on and which of
    // the two fonts that bitmap's canvas holds.
    struct MeasuredFont
    {
        bool known = false;
        LOGFONTW font{};
        int maxCharWidth = 0;
        std::unordered_map<std::u16string, int> widths;
    };
    MeasuredFont measuredFonts_[2];
    int nextMeasuredFont_ = 0;
    std::unique_ptr<TBitmap> measure_;
    int measureFont_ = -1;
    // The plain header's picture and what it was drawn from.
    struct PlainHeader
    {
        int width = 0;
        int height = 0;
        int hp = 0;
        bool enabled = true;
        TColor face = 0;
        TColor disabledText = 0;
        std::vector<TJEXTreeHeaderSection> sections;
    };
    std::unique_ptr<PlainHeader> plainHeader_;
    std::unique_ptr<TBitmap> headerPicture_;
    TspSkinScrollBar* vScrollBar_ = nullptr;
    TspSkinScrollBar* hScrollBar_ = nullptr;
    bool controlRegionCleared_ = true;
    int hotSection_ = -1;
    int pressedSection_ = -1;
    // The row text height of the last font the rows were drawn in.
    struct TextHeightOfFont
    {
        UnicodeString name;
        int height = 0;
        TFontStyles style;
        int textHeight = 0;
    } textHeightFont_;
    int expandSize_ = 9;
    int checkWidth_ = 11;
    int checkHeight_ = 11;
    static constexpr int kSpacing = 3;
    TspSkinEdit* editor_ = nullptr;
    TspSkinHintWindow* hintWindow_ = nullptr;
    TTimer* timer_ = nullptr;
    TWndMethod oldEditWndProc_;
    int clickedSection_ = -1;
    int trackSection_ = -1;
    int trackStartX_ = 0;
    int trackStartWidth_ = 0;
    bool overSplitter_ = false;
    int splitterZone_ = 5;
    TCursor oldCursor_ = -1;
    TPoint downPoint_;
    bool mouseDownForDrag_ = false;
    TPoint mouseUpPoint_{-1, -1};
    double lastClickTime_ = 0;
    bool editOnMouseUp_ = false;
    bool inMouseMove_ = false;
    UnicodeString hintText_;
    TPoint hintPos_;
    int hintColumn_ = -1;
    bool hintArmed_ = false;
    int timerMode_ = 0;

public:
    // The look, from the skin entry or the initial values.
    struct Look
    {
        UnicodeString FontName = u"Arial";
        int FontHeight = 12;
        TFontStyles FontStyle;
        TColor FontColor = 0;
        UnicodeString RootFontName = u"Arial";
        int RootFontHeight = 12;
        TFontStyles RootFontStyle;
        TColor RootFontColor = 0;
        TColor ItemColor = 0xFFFFFF;
        TColor ItemSecondColor = 0xE9E9E9;
        TColor ItemActiveColor = clInactiveCaptionText;
        TColor GridColor = 0x808080;
        TColor LevelDrawColor = 0x808080;
        TColor TransparentColor = 0xFF00FF;
        TColor ActiveFontColor = 0xFF0000;
        TColor SelectedFontColor = 0;
        TColor DisabledFontColor = clBtnShadow;
    };
    const Look& CurrentLook() const { return look_; }

private:
    Look look_;
};
