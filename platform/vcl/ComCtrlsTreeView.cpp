#include "platform/vcl/ComCtrlsTreeView.h"

#include "platform/vcl/ComCtrlsViewWidget.h"
#include "platform/vcl/ControlWidget.h"
#include "platform/vcl/GraphicsQt.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/WinUser.h"
#include "platform/win/gdi/GdiQt.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

using namespace Platform;

namespace {

[[noreturn]] void IndexError(int Index)
{
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

int SubtreeSize(const TTreeNode* node)
{
    int n = 1;
    for (int i = 0; i < node->Count(); ++i) {
        n += SubtreeSize(node->Item(i));
    }
    return n;
}

bool IsAncestor(const TTreeNode* ancestor, const TTreeNode* node)
{
    for (const TTreeNode* p = node ? node->Parent() : nullptr; p; p = p->Parent()) {
        if (p == ancestor) {
            return true;
        }
    }
    return false;
}

} // namespace

struct TreeViewAccess
{
    static void Paint(TTreeView* view, QPainter& painter, const QRect& area);
    static void PaintNode(TTreeView* view, QPainter& painter, int row, bool focused);
    static ViewWidget* Widget(const TTreeView* view) { return static_cast<ViewWidget*>(view->widget_); }
};

// ---------------------------------------------------------------------------------------------
// Nodes

TTreeNode::TTreeNode(TTreeNodes* Owner, TTreeNode* Parent) : owner_(Owner), parent_(Parent) {}

TTreeNode::~TTreeNode() = default;

TTreeView* TTreeNode::TreeView() const
{
    return owner_->Owner();
}

void TTreeNode::Changed()
{
    if (owner_->updating_ == 0) {
        TreeView()->Invalidate();
    }
}

void TTreeNode::SetText(const UnicodeString& Value)
{
    text_ = Value;
    Changed();
}

void TTreeNode::SetImageIndex(int Value)
{
    imageIndex_ = Value;
    Changed();
}

void TTreeNode::SetSelectedIndex(int Value)
{
    selectedIndex_ = Value;
    Changed();
}

void TTreeNode::SetStateIndex(int Value)
{
    stateIndex_ = Value;
    Changed();
}

void TTreeNode::SetExpanded(bool Value)
{
    if (Value) {
        Expand(false);
    } else {
        Collapse(false);
    }
}

void TTreeNode::Expand(bool Recurse)
{
    TTreeView* view = TreeView();
    if (!expanded_ && HasChildren()) {
        bool allow = true;
        if (view->OnExpanding) {
            view->OnExpanding(view, this, allow);
        }
        if (allow) {
            expanded_ = true;
            view->NodesChanged();
            if (view->OnExpanded) {
                view->OnExpanded(view, this);
            }
        }
    }
    if (Recurse) {
        for (size_t i = 0; i < children_.size(); ++i) {
            children_[i]->Expand(true);
        }
    }
}

void TTreeNode::Collapse(bool Recurse)
{
    TTreeView* view = TreeView();
    if (Recurse) {
        for (size_t i = 0; i < children_.size(); ++i) {
            children_[i]->Collapse(true);
        }
    }
    if (expanded_) {
        bool allow = true;
        if (view->OnCollapsing) {
            view->OnCollapsing(view, this, allow);
        }
        if (allow) {
            expanded_ = false;
            // A selection inside the collapsed branch moves up to the collapsed node.
            if (IsAncestor(this, view->selected_)) {
                view->selected_ = this;
                if (view->OnChange) {
                    view->OnChange(view, this);
                }
            }
            view->NodesChanged();
            if (view->OnCollapsed) {
                view->OnCollapsed(view, this);
            }
        }
    }
}

void TTreeNode::SetHasChildren(bool Value)
{
    hasChildren_ = Value;
    Changed();
}

TTreeNode* TTreeNode::Item(int Index) const
{
    if (Index < 0 || Index >= Count()) {
        IndexError(Index);
    }
    return children_[static_cast<size_t>(Index)].get();
}

TTreeNode* TTreeNode::Parent() const
{
    return parent_ == owner_->root_.get() ? nullptr : parent_;
}

TTreeNode* TTreeNode::GetFirstChild() const
{
    return children_.empty() ? nullptr : children_.front().get();
}

TTreeNode* TTreeNode::GetLastChild() const
{
    return children_.empty() ? nullptr : children_.back().get();
}

int TTreeNode::Index() const
{
    const auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TTreeNode* TTreeNode::GetNextSibling() const
{
    int i = Index();
    return i + 1 < parent_->Count() ? parent_->children_[static_cast<size_t>(i + 1)].get() : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const
{
    int i = Index();
    return i > 0 ? parent_->children_[static_cast<size_t>(i - 1)].get() : nullptr;
}

TTreeNode* TTreeNode::GetNext() const
{
    if (!children_.empty()) {
        return children_.front().get();
    }
    for (const TTreeNode* n = this; n && n->parent_; n = n->parent_) {
        if (TTreeNode* next = n->GetNextSibling()) {
            return next;
        }
    }
    return nullptr;
}

TTreeNode* TTreeNode::GetPrev() const
{
    TTreeNode* prev = GetPrevSibling();
    if (!prev) {
        return parent_ == owner_->root_.get() ? nullptr : parent_;
    }
    while (!prev->children_.empty()) {
        prev = prev->children_.back().get();
    }
    return prev;
}

TTreeNode* TTreeNode::GetNextVisible() const
{
    int row = TreeView()->RowOf(this);
    const auto& rows = TreeView()->Rows();
    return row >= 0 && row + 1 < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row + 1)] : nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const
{
    int row = TreeView()->RowOf(this);
    return row > 0 ? TreeView()->Rows()[static_cast<size_t>(row - 1)] : nullptr;
}

int TTreeNode::AbsoluteIndex() const
{
    int index = 0;
    for (const TTreeNode* n = owner_->GetFirstNode(); n; n = n->GetNext(), ++index) {
        if (n == this) {
            return index;
        }
    }
    return -1;
}

int TTreeNode::Level() const
{
    int level = 0;
    for (const TTreeNode* p = parent_; p && p != owner_->root_.get(); p = p->parent_) {
        ++level;
    }
    return level;
}

bool TTreeNode::IsVisible() const
{
    for (const TTreeNode* p = parent_; p && p != owner_->root_.get(); p = p->parent_) {
        if (!p->expanded_) {
            return false;
        }
    }
    return true;
}

bool TTreeNode::Selected() const
{
    return TreeView()->selected_ == this;
}

void TTreeNode::SetSelected(bool Value)
{
    if (Value) {
        TreeView()->SetSelected(this);
    } else if (Selected()) {
        TreeView()->SetSelected(nullptr);
    }
}

TRect TTreeNode::DisplayRect(bool TextOnly) const
{
    const TTreeView* view = TreeView();
    int row = view->RowOf(this);
    if (row < 0) {
        return TRect();
    }
    TRect r = view->RowRect(row);
    if (!TextOnly) {
        return r;
    }
    int left = view->NodeLeft(this);
    if (view->Images()) {
        left += view->Images()->Width() + 2;
    }
    EnsureApplication();
    QFontMetrics fm(ToQFont(*view->Font()));
    int width = fm.horizontalAdvance(QString::fromUtf16(text_.c_str(), text_.Length())) + 4;
    return TRect(left, r.top, left + width, r.bottom);
}

void TTreeNode::MakeVisible()
{
    TreeView()->EnsureVisible(this);
}

void TTreeNode::Delete()
{
    owner_->Delete(this);
}

void TTreeNode::DeleteChildren()
{
    TTreeView* view = TreeView();
    bool moveSelection = IsAncestor(this, view->selected_);
    if (moveSelection) {
        view->selected_ = nullptr;
    }
    owner_->BeginUpdate();
    while (!children_.empty()) {
        owner_->Remove(children_.back().get());
    }
    owner_->EndUpdate();
    if (moveSelection) {
        view->selected_ = this;
        if (view->OnChange) {
            view->OnChange(view, this);
        }
    }
}

TTreeNodes::TTreeNodes(TTreeView* Owner) : owner_(Owner), root_(new TTreeNode(this, nullptr))
{
    root_->expanded_ = true;
}

TTreeNodes::~TTreeNodes() = default;

TTreeNode* TTreeNodes::Attach(TTreeNode* Parent, int Index, const UnicodeString& S, void* Ptr)
{
    if (!Parent) {
        Parent = root_.get();
    }
    auto node = std::unique_ptr<TTreeNode>(new TTreeNode(this, Parent));
    TTreeNode* raw = node.get();
    raw->text_ = S;
    raw->data_ = Ptr;
    Index = std::clamp(Index, 0, Parent->Count());
    Parent->children_.insert(Parent->children_.begin() + Index, std::move(node));
    ++count_;
    owner_->NodesChanged();
    return raw;
}

TTreeNode* TTreeNodes::Add(TTreeNode* Sibling, const UnicodeString& S)
{
    return AddObject(Sibling, S, nullptr);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const UnicodeString& S, void* Ptr)
{
    TTreeNode* parent = Sibling ? Sibling->parent_ : root_.get();
    return Attach(parent, parent->Count(), S, Ptr);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* Sibling, const UnicodeString& S)
{
    return AddObjectFirst(Sibling, S, nullptr);
}

TTreeNode* TTreeNodes::AddObjectFirst(TTreeNode* Sibling, const UnicodeString& S, void* Ptr)
{
    return Attach(Sibling ? Sibling->parent_ : root_.get(), 0, S, Ptr);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* Parent, const UnicodeString& S)
{
    return AddChildObject(Parent, S, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const UnicodeString& S, void* Ptr)
{
    TTreeNode* parent = Parent ? Parent : root_.get();
    return Attach(parent, parent->Count(), S, Ptr);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* Parent, const UnicodeString& S)
{
    return AddChildObjectFirst(Parent, S, nullptr);
}

TTreeNode* TTreeNodes::AddChildObjectFirst(TTreeNode* Parent, const UnicodeString& S, void* Ptr)
{
    return Attach(Parent, 0, S, Ptr);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* Sibling, const UnicodeString& S)
{
    return InsertObject(Sibling, S, nullptr);
}

TTreeNode* TTreeNodes::InsertObject(TTreeNode* Sibling, const UnicodeString& S, void* Ptr)
{
    if (!Sibling) {
        return Attach(root_.get(), root_->Count(), S, Ptr);
    }
    return Attach(Sibling->parent_, Sibling->Index(), S, Ptr);
}

TTreeNode* TTreeNodes::Item(int Index) const
{
    if (Index < 0 || Index >= count_) {
        IndexError(Index);
    }
    TTreeNode* n = GetFirstNode();
    for (int i = 0; i < Index && n; ++i) {
        n = n->GetNext();
    }
    return n;
}

TTreeNode* TTreeNodes::GetFirstNode() const
{
    return root_->GetFirstChild();
}

void TTreeNodes::Delete(TTreeNode* Node)
{
    if (!Node || Node->owner_ != this || Node == root_.get()) {
        return;
    }
    // A selection inside the branch moves once, to the branch's neighbour, after it is gone.
    TTreeView* view = owner_;
    bool moveSelection = view->selected_ && (view->selected_ == Node || IsAncestor(Node, view->selected_));
    TTreeNode* neighbour = nullptr;
    if (moveSelection) {
        neighbour = Node->GetNextSibling();
        if (!neighbour) {
            neighbour = Node->GetPrevSibling();
        }
        if (!neighbour) {
            neighbour = Node->Parent();
        }
        view->selected_ = nullptr;
    }
    BeginUpdate();
    Remove(Node);
    EndUpdate();
    if (moveSelection) {
        view->selected_ = neighbour;
        if (view->OnChange) {
            view->OnChange(view, neighbour);
        }
    }
}

void TTreeNodes::Remove(TTreeNode* Node)
{
    // Children go first, each announced before it goes.
    while (!Node->children_.empty()) {
        Remove(Node->children_.back().get());
    }
    if (owner_->OnDeletion) {
        owner_->OnDeletion(owner_, Node);
    }
    TTreeNode* parent = Node->parent_;
    int index = Node->Index();
    if (index >= 0) {
        std::unique_ptr<TTreeNode> gone = std::move(parent->children_[static_cast<size_t>(index)]);
        parent->children_.erase(parent->children_.begin() + index);
        --count_;
        if (parent->children_.empty() && parent != root_.get()) {
            parent->hasChildren_ = false;
            parent->expanded_ = false;
        }
    }
    owner_->rowsDirty_ = true;
}

void TTreeNodes::Clear()
{
    BeginUpdate();
    owner_->selected_ = nullptr;
    while (!root_->children_.empty()) {
        Delete(root_->children_.back().get());
    }
    EndUpdate();
}

void TTreeNodes::BeginUpdate()
{
    ++updating_;
}

void TTreeNodes::EndUpdate()
{
    if (updating_ > 0 && --updating_ == 0) {
        owner_->NodesChanged();
    }
}

// ---------------------------------------------------------------------------------------------
// The view

TTreeView::TTreeView(TComponent* AOwner)
    : TCustomControl(
          AOwner,
          MakeViewWidget(this, [this](QPainter& p, const QRect& r) { TreeViewAccess::Paint(this, p, r); })),
      items_(std::make_unique<TTreeNodes>(this))
{
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
    TreeViewAccess::Widget(this)->SetScrolled([this] { Invalidate(); });
    SetBorderStyle(bsSingle);
}

TTreeView::~TTreeView()
{
    TreeViewAccess::Widget(this)->SetScrolled(nullptr);
    TreeViewAccess::Widget(this)->SetPainter(nullptr);
    selected_ = nullptr;
}

void TTreeView::NodesChanged()
{
    rowsDirty_ = true;
    if (items_->updating_ > 0) {
        return;
    }
    UpdateScrollBars();
    Invalidate();
}

const std::vector<TTreeNode*>& TTreeView::Rows() const
{
    if (rowsDirty_) {
        rows_.clear();
        for (TTreeNode* n = items_->GetFirstNode(); n;) {
            rows_.push_back(n);
            if (n->expanded_ && !n->children_.empty()) {
                n = n->children_.front().get();
                continue;
            }
            // Next sibling, else the next sibling of the nearest ancestor.
            TTreeNode* next = nullptr;
            for (TTreeNode* up = n; up && up != items_->root_.get(); up = up->parent_) {
                if ((next = up->GetNextSibling())) {
                    break;
                }
            }
            n = next;
        }
        rowsDirty_ = false;
    }
    return rows_;
}

int TTreeView::RowOf(const TTreeNode* Node) const
{
    const auto& rows = Rows();
    auto it = std::find(rows.begin(), rows.end(), Node);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

int TTreeView::RowHeight() const
{
    if (rowHeight_ == 0) {
        EnsureApplication();
        int h = QFontMetrics(ToQFont(*Font())).height() + 3;
        if (images_) {
            h = std::max(h, images_->Height() + 1);
        }
        if (stateImages_) {
            h = std::max(h, stateImages_->Height() + 1);
        }
        rowHeight_ = h;
    }
    return rowHeight_;
}

int TTreeView::NodeLeft(const TTreeNode* Node) const
{
    int column = Node->Level() + (showRoot_ && (showButtons_ || showLines_) ? 1 : 0);
    return 2 + column * indent_ - TreeViewAccess::Widget(this)->horizontalScrollBar()->value();
}

TRect TTreeView::RowRect(int Row) const
{
    int top = (Row - TreeViewAccess::Widget(this)->verticalScrollBar()->value()) * RowHeight();
    return TRect(0, top, ClientWidth(), top + RowHeight());
}

int TTreeView::ClientWidth() const
{
    ViewWidget* w = TreeViewAccess::Widget(this);
    int width = Width() - 2 * w->frameWidth();
    if (static_cast<int>(Rows().size()) * RowHeight() > Height() - 2 * w->frameWidth()) {
        width -= w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w);
    }
    return std::max(0, width);
}

int TTreeView::ClientHeight() const
{
    ViewWidget* w = TreeViewAccess::Widget(this);
    int height = Height() - 2 * w->frameWidth();
    if (w->horizontalScrollBar()->maximum() > 0) {
        height -= w->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w);
    }
    return std::max(0, height);
}

int TTreeView::VisibleRowCount() const
{
    return ClientHeight() / RowHeight();
}

void TTreeView::UpdateScrollBars()
{
    ViewWidget* w = TreeViewAccess::Widget(this);
    const auto& rows = Rows();
    int visible = std::max(1, VisibleRowCount());
    QScrollBar* v = w->verticalScrollBar();
    v->setRange(0, std::max(0, static_cast<int>(rows.size()) - visible));
    v->setPageStep(visible);
    // The widest shown node sets the horizontal range.
    EnsureApplication();
    QFontMetrics fm(ToQFont(*Font()));
    int widest = 0;
    int scrolled = w->horizontalScrollBar()->value();
    for (TTreeNode* n : rows) {
        int right = NodeLeft(n) + scrolled + (images_ ? images_->Width() + 2 : 0) +
                    fm.horizontalAdvance(QString::fromUtf16(n->text_.c_str(), n->text_.Length())) + 6;
        widest = std::max(widest, right);
    }
    QScrollBar* h = w->horizontalScrollBar();
    h->setRange(0, std::max(0, widest - ClientWidth()));
    h->setPageStep(std::max(1, ClientWidth()));
    h->setSingleStep(8);
}

void TTreeView::EnsureVisible(TTreeNode* Node)
{
    if (!Node) {
        return;
    }
    for (TTreeNode* p = Node->parent_; p && p != items_->root_.get(); p = p->parent_) {
        if (!p->expanded_) {
            p->Expand(false);
        }
    }
    int row = RowOf(Node);
    if (row < 0) {
        return;
    }
    UpdateScrollBars();
    QScrollBar* v = TreeViewAccess::Widget(this)->verticalScrollBar();
    int visible = std::max(1, VisibleRowCount());
    if (row < v->value()) {
        v->setValue(row);
    } else if (row >= v->value() + visible) {
        v->setValue(row - visible + 1);
    }
    Invalidate();
}

void TTreeView::SetSelected(TTreeNode* Value)
{
    if (Value == selected_) {
        if (Value) {
            EnsureVisible(Value);
        }
        return;
    }
    bool allow = true;
    if (OnChanging) {
        OnChanging(this, Value, allow);
    }
    if (!allow) {
        return;
    }
    selected_ = Value;
    EnsureVisible(Value);
    Invalidate();
    if (OnChange) {
        OnChange(this, Value);
    }
}

TTreeNode* TTreeView::TopItem() const
{
    const auto& rows = Rows();
    int top = TreeViewAccess::Widget(this)->verticalScrollBar()->value();
    return top < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(top)] : nullptr;
}

void TTreeView::SetTopItem(TTreeNode* Value)
{
    int row = RowOf(Value);
    if (row >= 0) {
        UpdateScrollBars();
        TreeViewAccess::Widget(this)->verticalScrollBar()->setValue(row);
        Invalidate();
    }
}

TTreeNode* TTreeView::GetNodeAt(int X, int Y) const
{
    if (X < 0 || Y < 0 || X >= ClientWidth() || Y >= ClientHeight()) {
        return nullptr;
    }
    int row = Y / RowHeight() + TreeViewAccess::Widget(this)->verticalScrollBar()->value();
    const auto& rows = Rows();
    return row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : nullptr;
}

THitTests TTreeView::GetHitTestInfoAt(int X, int Y) const
{
    THitTests result = Platform::HitTestsOutside(this, X, Y);
    if (!result.Empty()) {
        return result;
    }
    TTreeNode* node = GetNodeAt(X, Y);
    if (!node) {
        return result << htNowhere;
    }
    int left = NodeLeft(node);
    TRect text = node->DisplayRect(true);
    bool hasButton = showButtons_ && node->HasChildren() && (node->Level() > 0 || showRoot_);
    if (X < left) {
        result << (hasButton && X >= left - indent_ ? htOnButton : htOnIndent);
    } else if (images_ && X < left + images_->Width()) {
        result << htOnIcon;
    } else if (X < text.right) {
        result << htOnLabel;
    } else {
        result << htOnRight;
    }
    return result;
}

void TTreeView::FullExpand()
{
    for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextSibling()) {
        n->Expand(true);
    }
}

void TTreeView::FullCollapse()
{
    for (TTreeNode* n = items_->GetFirstNode(); n; n = n->GetNextSibling()) {
        n->Collapse(true);
    }
}

void TTreeView::SetShowButtons(bool Value)
{
    showButtons_ = Value;
    NodesChanged();
}

void TTreeView::SetShowLines(bool Value)
{
    showLines_ = Value;
    NodesChanged();
}

void TTreeView::SetShowRoot(bool Value)
{
    showRoot_ = Value;
    NodesChanged();
}

void TTreeView::SetHideSelection(bool Value)
{
    hideSelection_ = Value;
    Invalidate();
}

void TTreeView::SetRowSelect(bool Value)
{
    rowSelect_ = Value;
    Invalidate();
}

void TTreeView::SetIndent(int Value)
{
    indent_ = std::max(0, Value);
    NodesChanged();
}

void TTreeView::SetBorderStyle(TBorderStyle Value)
{
    borderStyle_ = Value;
    ViewWidget* w = TreeViewAccess::Widget(this);
    w->setFrameShape(Value == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
    w->setFrameShadow(QFrame::Sunken);
    NodesChanged();
}

void TTreeView::SetImages(TCustomImageList* Value)
{
    Platform::SetWatched(this, images_, Value);
    rowHeight_ = 0;
    NodesChanged();
}

void TTreeView::SetStateImages(TCustomImageList* Value)
{
    Platform::SetWatched(this, stateImages_, Value);
    rowHeight_ = 0;
    NodesChanged();
}

void TTreeView::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && (AComponent == images_ || AComponent == stateImages_)) {
        if (AComponent == images_) {
            images_ = nullptr;
        } else {
            stateImages_ = nullptr;
        }
        rowHeight_ = 0;
        rowsDirty_ = true;
    }
}

void TTreeView::FontChanged()
{
    TCustomControl::FontChanged();
    rowHeight_ = 0;
    NodesChanged();
}

void TTreeView::BoundsChanged(bool SizeChanged)
{
    TCustomControl::BoundsChanged(SizeChanged);
    if (SizeChanged) {
        UpdateScrollBars();
    }
}

void TTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (CanFocus()) {
        SetFocus();
    }
    lastDown_ = TPoint(X, Y);
    TTreeNode* node = GetNodeAt(X, Y);
    if (node && Button == mbLeft) {
        THitTests hit = GetHitTestInfoAt(X, Y);
        if (hit.Contains(htOnButton)) {
            node->SetExpanded(!node->Expanded());
        } else if (rowSelect_ || hit.Contains(htOnLabel) || hit.Contains(htOnIcon)) {
            SetSelected(node);
        }
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TTreeView::DblClick()
{
    TCustomControl::DblClick();
    // A double click on a node's text or picture opens or closes it.
    THitTests hit = GetHitTestInfoAt(lastDown_.x, lastDown_.y);
    TTreeNode* node = GetNodeAt(lastDown_.x, lastDown_.y);
    if (node &&
        (hit.Contains(htOnLabel) || hit.Contains(htOnIcon) || (rowSelect_ && !hit.Contains(htOnButton)))) {
        node->SetExpanded(!node->Expanded());
    }
}

bool TTreeView::WantsKey(WORD Key) const
{
    return Key == VK_UP || Key == VK_DOWN || Key == VK_LEFT || Key == VK_RIGHT || Key == VK_HOME ||
           Key == VK_END || Key == VK_PRIOR || Key == VK_NEXT;
}

void TTreeView::KeyDown(WORD& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    const auto& rows = Rows();
    if (Key == 0 || rows.empty()) {
        return;
    }
    int row = selected_ ? RowOf(selected_) : -1;
    int last = static_cast<int>(rows.size()) - 1;
    int page = std::max(1, VisibleRowCount() - 1);
    TTreeNode* target = nullptr;
    switch (Key) {
    case VK_UP:
        target = rows[static_cast<size_t>(std::max(0, row - 1))];
        break;
    case VK_DOWN:
        target = rows[static_cast<size_t>(std::min(last, row + 1))];
        break;
    case VK_HOME:
        target = rows.front();
        break;
    case VK_END:
        target = rows.back();
        break;
    case VK_PRIOR:
        target = rows[static_cast<size_t>(std::max(0, row - page))];
        break;
    case VK_NEXT:
        target = rows[static_cast<size_t>(std::min(last, std::max(0, row) + page))];
        break;
    case VK_RIGHT:
    case VK_ADD:
        if (selected_ && selected_->HasChildren()) {
            if (!selected_->Expanded()) {
                selected_->Expand(false);
            } else if (Key == VK_RIGHT) {
                target = selected_->GetFirstChild();
            }
        }
        break;
    case VK_LEFT:
    case VK_SUBTRACT:
        if (selected_) {
            if (selected_->Expanded()) {
                selected_->Collapse(false);
            } else if (Key == VK_LEFT && selected_->Level() > 0) {
                target = selected_->Parent();
            }
        }
        break;
    case VK_MULTIPLY:
        if (selected_) {
            selected_->Expand(true);
        }
        break;
    default:
        break;
    }
    if (target) {
        SetSelected(target);
    }
}

// ---------------------------------------------------------------------------------------------
// Painting

void TreeViewAccess::Paint(TTreeView* view, QPainter& painter, const QRect& area)
{
    ViewWidget* w = Widget(view);
    QRect whole = w->viewport()->rect();
    PaintView(view, painter, area, whole, [&] {
        const auto& rows = view->Rows();
        int rowHeight = view->RowHeight();
        int top = w->verticalScrollBar()->value();
        int first = top + std::max(0, area.top() / rowHeight);
        int last = std::min(static_cast<int>(rows.size()) - 1, top + area.bottom() / rowHeight);
        bool focused = w->hasFocus();
        for (int i = first; i <= last; ++i) {
            PaintNode(view, painter, i, focused);
        }
    });
}

void TreeViewAccess::PaintNode(TTreeView* view, QPainter& painter, int row, bool focused)
{
    TTreeNode* node = view->Rows()[static_cast<size_t>(row)];
    TCanvas* canvas = view->Canvas();
    TRect r = view->RowRect(row);
    bool selected = view->selected_ == node;
    bool showSelection = selected && (focused || !view->HideSelection());
    TCustomDrawState state;
    if (selected) {
        state << cdsSelected;
        if (focused) {
            state << cdsFocused;
        }
    }
    if (!view->Enabled()) {
        state << cdsDisabled;
    }
    auto prepare = [&] {
        canvas->Font()->Assign(view->Font());
        canvas->Brush()->SetColor(showSelection ? (focused ? clHighlight : clBtnFace) : view->Color());
        canvas->Brush()->SetStyle(bsSolid);
        if (showSelection && focused) {
            canvas->Font()->SetColor(clHighlightText);
        }
    };
    prepare();
    bool defaultDraw = true;
    bool paintImages = true;
    GuardEvent([&] {
        if (view->OnCustomDrawItem) {
            view->OnCustomDrawItem(view, node, state, defaultDraw);
        }
        if (defaultDraw && view->OnAdvancedCustomDrawItem) {
            view->OnAdvancedCustomDrawItem(view, node, state, cdPrePaint, paintImages, defaultDraw);
        }
    });
    if (!defaultDraw) {
        return;
    }
    int indent = view->Indent();
    int left = view->NodeLeft(node);
    int mid = r.top + r.Height() / 2;
    bool rootColumn = view->ShowRoot() && (view->ShowButtons() || view->ShowLines());
    painter.save();
    // Lines: through each ancestor's column that has siblings still to come, and the elbow.
    if (view->ShowLines()) {
        QPen pen(ToQColor(clGrayText), 1, Qt::DotLine);
        painter.setPen(pen);
        int level = node->Level();
        if (level > 0 || rootColumn) {
            int x = left - indent / 2 - 2;
            bool first = row == 0 && level == 0;
            painter.drawLine(x, first ? mid : r.top, x, node->GetNextSibling() ? r.bottom : mid);
            painter.drawLine(x, mid, left - 2, mid);
        }
        int x = left - indent / 2 - 2;
        for (TTreeNode* p = node->Parent(); p; p = p->Parent()) {
            x -= indent;
            if (p->GetNextSibling() && (p->Level() > 0 || rootColumn)) {
                painter.drawLine(x, r.top, x, r.bottom);
            }
        }
    }
    // The button: a box with a plus for closed nodes, a minus for open ones.
    if (view->ShowButtons() && node->HasChildren() && (node->Level() > 0 || rootColumn)) {
        int cx = left - indent / 2 - 2;
        QRect box(cx - 4, mid - 4, 8, 8);
        painter.setPen(ToQColor(clGrayText));
        painter.fillRect(box, ToQColor(clWindow));
        painter.drawRect(box);
        painter.setPen(ToQColor(clWindowText));
        painter.drawLine(cx - 2, mid, cx + 2, mid);
        if (!node->Expanded()) {
            painter.drawLine(cx, mid - 2, cx, mid + 2);
        }
    }
    painter.restore();
    int x = left;
    if (TCustomImageList* images = view->Images(); images && paintImages) {
        int index = selected && node->SelectedIndex() >= 0 ? node->SelectedIndex() : node->ImageIndex();
        if (index >= 0) {
            images->Draw(canvas, x, r.top + (r.Height() - images->Height()) / 2, index, view->Enabled());
        }
        x += images->Width() + 2;
    }
    QFont font = ToQFont(*canvas->Font());
    QFontMetrics fm(font);
    QString text = QString::fromUtf16(node->text_.c_str(), node->text_.Length());
    QRect textRect(x, r.top, fm.horizontalAdvance(text) + 4, r.Height());
    if (view->RowSelect()) {
        textRect.setLeft(0);
        textRect.setRight(r.right - 1);
    }
    TColor brush = canvas->Brush()->Color();
    if (brush != view->Color()) {
        painter.fillRect(textRect, ToQColor(brush));
    }
    painter.setFont(font);
    painter.setPen(ToQColor(view->Enabled() ? canvas->Font()->Color() : clGrayText));
    Gdi::NoteTextRun(
        &painter,
        QRect(x + 2, r.top + (r.Height() - fm.height()) / 2, fm.horizontalAdvance(text), fm.height()),
        painter.pen().color(), text);
    painter.drawText(QRect(x + 2, r.top, textRect.right() - x, r.Height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text);
    if (selected && focused) {
        painter.save();
        painter.setPen(QPen(ToQColor(clWindowText), 1, Qt::DotLine));
        painter.drawRect(textRect.adjusted(0, 0, -1, -1));
        painter.restore();
    }
    if (view->OnAdvancedCustomDrawItem) {
        prepare();
        GuardEvent([&] {
            view->OnAdvancedCustomDrawItem(view, node, state, cdPostPaint, paintImages, defaultDraw);
        });
    }
}
