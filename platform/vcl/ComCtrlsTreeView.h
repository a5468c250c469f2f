#pragma once

// The tree view: nodes with text, data and images, expanded and collapsed with events, drawn
// with lines and buttons and with custom draw per node. Included by ComCtrls.h.

#include "platform/vcl/ComCtrlsCustomDraw.h"
#include "platform/vcl/ComCtrlsListView.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"

#include <memory>
#include <vector>

class TTreeView;
class TTreeNode;
class TTreeNodes;
struct TreeViewAccess;
// The class library's base class of tree views; here the tree view itself.
using TCustomTreeView = TTreeView;

enum TNodeAttachMode : uint8_t
{
    naAdd,
    naAddFirst,
    naAddChild,
    naAddChildFirst,
    naInsert
};

using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVExpandingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVCustomDrawEvent =
    std::function<void(TCustomTreeView* Sender, const TRect& ARect, bool& DefaultDraw)>;
using TTVAdvancedCustomDrawEvent = std::function<void(TCustomTreeView* Sender, const TRect& ARect,
                                                      TCustomDrawStage Stage, bool& DefaultDraw)>;
using TTVCustomDrawItemEvent =
    std::function<void(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw)>;
using TTVAdvancedCustomDrawItemEvent =
    std::function<void(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State,
                       TCustomDrawStage Stage, bool& PaintImages, bool& DefaultDraw)>;

class PLATFORM_API TTreeNode : public TPersistent
{
public:
    ~TTreeNode() override;

    UnicodeString Text() const { return text_; }
    void SetText(const UnicodeString& Value);
    void* Data() const { return data_; }
    void SetData(void* Value) { data_ = Value; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int Value);
    int StateIndex() const { return stateIndex_; }
    void SetStateIndex(int Value);

    // Expanding runs OnExpanding (which may refuse) and OnExpanded, collapsing OnCollapsing and
    // OnCollapsed; a node without children (and without HasChildren) does neither.
    bool Expanded() const { return expanded_; }
    void SetExpanded(bool Value);
    void Expand(bool Recurse);
    void Collapse(bool Recurse);
    // Children exist, or were announced (to be added by OnExpanding).
    bool HasChildren() const { return hasChildren_ || !children_.empty(); }
    void SetHasChildren(bool Value);
    int Count() const { return static_cast<int>(children_.size()); }
    // The Index-th child; EListError when out of range.
    TTreeNode* Item(int Index) const;
    TTreeNode* operator[](int Index) const { return Item(Index); }
    // Null for a root.
    TTreeNode* Parent() const;
    TTreeNode* GetFirstChild() const;
    TTreeNode* GetLastChild() const;
    // The next node in the tree's order: first child, else next sibling, else the next
    // sibling of the nearest ancestor that has one.
    TTreeNode* GetNext() const;
    TTreeNode* GetPrev() const;
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    TTreeNode* getNextSibling() const { return GetNextSibling(); }
    TTreeNode* getPrevSibling() const { return GetPrevSibling(); }
    TTreeNode* GetNextVisible() const;
    TTreeNode* GetPrevVisible() const;
    // Position in the tree's order counting every node from 0.
    int AbsoluteIndex() const;
    // Position among its siblings.
    int Index() const;
    int Level() const;
    bool IsVisible() const;
    bool Selected() const;
    void SetSelected(bool Value);
    bool Focused() const { return Selected(); }
    void SetFocused(bool Value) { SetSelected(Value); }
    // The node's row (TextOnly: its text) in client coordinates, as shown now.
    TRect DisplayRect(bool TextOnly) const;
    void MakeVisible();
    void Delete();
    void DeleteChildren();
    TTreeNodes* Owner() const { return owner_; }
    TTreeView* TreeView() const;

private:
    friend class TTreeNodes;
    friend class TTreeView;
    friend struct TreeViewAccess;
    TTreeNode(TTreeNodes* Owner, TTreeNode* Parent);
    void Changed();

    TTreeNodes* owner_;
    TTreeNode* parent_;
    std::vector<std::unique_ptr<TTreeNode>> children_;
    UnicodeString text_;
    void* data_ = nullptr;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
    int stateIndex_ = -1;
    bool expanded_ = false;
    bool hasChildren_ = false;
};

class PLATFORM_API TTreeNodes : public TPersistent
{
public:
    explicit TTreeNodes(TTreeView* Owner);
    ~TTreeNodes() override;

    // A new last sibling of Sibling (null: a new last root).
    TTreeNode* Add(TTreeNode* Sibling, const UnicodeString& S);
    TTreeNode* AddObject(TTreeNode* Sibling, const UnicodeString& S, void* Ptr);
    TTreeNode* AddFirst(TTreeNode* Sibling, const UnicodeString& S);
    TTreeNode* AddObjectFirst(TTreeNode* Sibling, const UnicodeString& S, void* Ptr);
    // A new last child of Parent (null: a new last root).
    TTreeNode* AddChild(TTreeNode* Parent, const UnicodeString& S);
    TTreeNode* AddChildObject(TTreeNode* Parent, const UnicodeString& S, void* Ptr);
    TTreeNode* AddChildFirst(TTreeNode* Parent, const UnicodeString& S);
    TTreeNode* AddChildObjectFirst(TTreeNode* Parent, const UnicodeString& S, void* Ptr);
    // A new node just before Sibling (null: a new last root).
    TTreeNode* Insert(TTreeNode* Sibling, const UnicodeString& S);
    TTreeNode* InsertObject(TTreeNode* Sibling, const UnicodeString& S, void* Ptr);
    // Every node of the tree.
    int Count() const { return count_; }
    // The Index-th node in the tree's order; EListError when out of range.
    TTreeNode* Item(int Index) const;
    TTreeNode* operator[](int Index) const { return Item(Index); }
    TTreeNode* GetFirstNode() const;
    void Delete(TTreeNode* Node);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    TTreeView* Owner() const { return owner_; }

private:
    friend class TTreeNode;
    friend class TTreeView;
    friend struct TreeViewAccess;
    TTreeNode* Attach(TTreeNode* Parent, int Index, const UnicodeString& S, void* Ptr);
    // Takes Node and its branch out of the tree, running OnDeletion for each.
    void Remove(TTreeNode* Node);

    TTreeView* owner_;
    // The hidden parent of the roots.
    std::unique_ptr<TTreeNode> root_;
    int count_ = 0;
    int updating_ = 0;
};

// Painted by the control itself over a scroll area: per paint OnCustomDraw/OnAdvancedCustomDraw
// (cdPrePaint), per visible node OnCustomDrawItem/OnAdvancedCustomDrawItem (cdPrePaint), its
// default drawing, OnAdvancedCustomDrawItem (cdPostPaint), and last OnAdvancedCustomDraw
// (cdPostPaint). The vertical scroll position is counted in rows.
class PLATFORM_API TTreeView : public TCustomControl
{
public:
    explicit TTreeView(TComponent* AOwner);
    ~TTreeView() override;

    TTreeNodes* Items() const { return items_.get(); }
    // Changing the selection runs OnChanging (which may refuse) and then OnChange; the new
    // node is made visible.
    TTreeNode* Selected() const { return selected_; }
    void SetSelected(TTreeNode* Value);
    TTreeNode* TopItem() const;
    void SetTopItem(TTreeNode* Value);
    int VisibleRowCount() const;
    int RowHeight() const;
    TTreeNode* GetNodeAt(int X, int Y) const;
    THitTests GetHitTestInfoAt(int X, int Y) const;
    void FullExpand();
    void FullCollapse();

    bool ShowButtons() const { return showButtons_; }
    void SetShowButtons(bool Value);
    bool ShowLines() const { return showLines_; }
    void SetShowLines(bool Value);
    bool ShowRoot() const { return showRoot_; }
    void SetShowRoot(bool Value);
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool Value);
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool Value) { readOnly_ = Value; }
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool Value);
    int Indent() const { return indent_; }
    void SetIndent(int Value);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle Value);
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* Value);
    TCustomImageList* StateImages() const { return stateImages_; }
    void SetStateImages(TCustomImageList* Value);

    // The viewport's size: the control inside its border and scroll bars.
    int ClientWidth() const override;
    int ClientHeight() const override;

    TTVChangingEvent OnChanging;
    TTVChangedEvent OnChange;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnExpanded;
    TTVCollapsingEvent OnCollapsing;
    TTVExpandedEvent OnCollapsed;
    TTVExpandedEvent OnDeletion;
    TTVCustomDrawEvent OnCustomDraw;
    TTVAdvancedCustomDrawEvent OnAdvancedCustomDraw;
    TTVCustomDrawItemEvent OnCustomDrawItem;
    TTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;

protected:
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    bool WantsKey(WORD Key) const override;
    void BoundsChanged(bool SizeChanged) override;
    void FontChanged() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    friend struct TreeViewAccess;

    void NodesChanged();
    // The shown rows, rebuilt after a change of the tree or of an expansion.
    const std::vector<TTreeNode*>& Rows() const;
    int RowOf(const TTreeNode* Node) const;
    int NodeLeft(const TTreeNode* Node) const;
    TRect RowRect(int Row) const;
    void UpdateScrollBars();
    void EnsureVisible(TTreeNode* Node);

    std::unique_ptr<TTreeNodes> items_;
    TTreeNode* selected_ = nullptr;
    TBorderStyle borderStyle_ = bsSingle;
    bool showButtons_ = true;
    bool showLines_ = true;
    bool showRoot_ = true;
    bool hideSelection_ = true;
    bool readOnly_ = false;
    bool rowSelect_ = false;
    int indent_ = 19;
    TCustomImageList* images_ = nullptr;
    TCustomImageList* stateImages_ = nullptr;
    TPoint lastDown_;
    mutable std::vector<TTreeNode*> rows_;
    mutable bool rowsDirty_ = true;
    mutable int rowHeight_ = 0;
};
