#include "widgets/controls/Jexexttreeview.h"

#include "platform/vcl/SysUtils.h"
#include "widgets/controls/ControlsProperties.h"

#include <algorithm>

// ---- Sub-items ----

void TJEXExtTreeSubItem::Changed()
{
    if (OnChange) {
        OnChange(this);
    }
}

void TJEXExtTreeSubItem::SetText(const UnicodeString& Value)
{
    if (Value != text_) {
        text_ = Value;
        Changed();
    }
}

void TJEXExtTreeSubItem::SetImageIndex(int Value)
{
    if (Value != imageIndex_) {
        imageIndex_ = Value;
        Changed();
    }
}

void TJEXExtTreeSubItem::SetSelectedIndex(int Value)
{
    if (Value != selectedIndex_) {
        selectedIndex_ = Value;
        Changed();
    }
}

TJEXExtTreeSubItems::~TJEXExtTreeSubItems()
{
    for (TJEXExtTreeSubItem* s : items_) {
        delete s;
    }
}

void TJEXExtTreeSubItems::Changed()
{
    if (OnChange) {
        OnChange(this);
    }
}

TJEXExtTreeSubItem* TJEXExtTreeSubItems::GetSubItem(int index) const
{
    return index >= 0 && index < Count() ? items_[index] : nullptr;
}

TJEXExtTreeSubItem* TJEXExtTreeSubItems::Make(const UnicodeString& text)
{
    auto* s = new TJEXExtTreeSubItem;
    s->SetText(text);
    s->OnChange = OnChange;
    return s;
}

TJEXExtTreeSubItem* TJEXExtTreeSubItems::Add(const UnicodeString& text)
{
    TJEXExtTreeSubItem* s = Make(text);
    items_.push_back(s);
    Changed();
    return s;
}

TJEXExtTreeSubItem* TJEXExtTreeSubItems::Insert(int index, const UnicodeString& text)
{
    if (index < 0 || index >= Count()) {
        return nullptr;
    }
    TJEXExtTreeSubItem* s = Make(text);
    items_.insert(items_.begin() + index, s);
    Changed();
    return s;
}

void TJEXExtTreeSubItems::Delete(int index)
{
    if (index < 0 || index >= Count()) {
        return;
    }
    delete items_[index];
    items_.erase(items_.begin() + index);
    Changed();
}

void TJEXExtTreeSubItems::ClearSubItems()
{
    for (TJEXExtTreeSubItem* s : items_) {
        delete s;
    }
    items_.clear();
    Changed();
}

// ---- Nodes ----

TJEXExtTreeViewNode::TJEXExtTreeViewNode(TJEXExtTreeViewNodes* store) : view_(store->View()), store_(store)
{
    subItems_.OnChange = [this](void* Sender) { ItemChange(Sender); };
}

void TJEXExtTreeViewNode::Repaint() const
{
    if (view_ && GetVisible()) {
        view_->Invalidate();
    }
}

void TJEXExtTreeViewNode::ItemChange(void*)
{
    Repaint();
}

void TJEXExtTreeViewNode::SetText(const UnicodeString& Value)
{
    if (Value != text_) {
        text_ = Value;
        Repaint();
    }
}

void TJEXExtTreeViewNode::SetImageIndex(int Value)
{
    if (Value != imageIndex_) {
        imageIndex_ = Value;
        Repaint();
    }
}

void TJEXExtTreeViewNode::SetSelectedIndex(int Value)
{
    if (Value != selectedIndex_) {
        selectedIndex_ = Value;
        if (selected_) {
            Repaint();
        }
    }
}

void TJEXExtTreeViewNode::SetUseBGColor(bool Value)
{
    if (Value != useBGColor_) {
        useBGColor_ = Value;
        Repaint();
    }
}

void TJEXExtTreeViewNode::SetBGColor(TColor Value)
{
    if (Value != bgColor_) {
        bgColor_ = Value;
        Repaint();
    }
}

bool TJEXExtTreeViewNode::GetVisible() const
{
    for (const TJEXExtTreeViewNode* p = parent_; p; p = p->parent_) {
        if (!p->expanded_) {
            return false;
        }
    }
    return true;
}

int TJEXExtTreeViewNode::GetIndex() const
{
    int n = 0;
    for (const TJEXExtTreeViewNode* s = prevSibling_; s; s = s->prevSibling_) {
        ++n;
    }
    return n;
}

int TJEXExtTreeViewNode::GetCount() const
{
    int n = 0;
    for (const TJEXExtTreeViewNode* c = firstChild_; c; c = c->nextSibling_) {
        ++n;
    }
    return n;
}

int TJEXExtTreeViewNode::GetLevel() const
{
    int n = 0;
    for (const TJEXExtTreeViewNode* p = parent_; p; p = p->parent_) {
        ++n;
    }
    return n;
}

int TJEXExtTreeViewNode::GetAbsoluteIndex() const
{
    return store_ ? store_->IndexOf(this) : -1;
}

TJEXExtTreeViewNode* TJEXExtTreeViewNode::GetChildItem(int i) const
{
    if (i < 0) {
        return nullptr;
    }
    TJEXExtTreeViewNode* c = firstChild_;
    while (c && i-- > 0) {
        c = c->nextSibling_;
    }
    return c;
}

TJEXExtTreeViewNode* TJEXExtTreeViewNode::GetLastChild() const
{
    TJEXExtTreeViewNode* c = firstChild_;
    while (c && c->nextSibling_) {
        c = c->nextSibling_;
    }
    return c;
}

int TJEXExtTreeViewNode::IndexOf(const TJEXExtTreeViewNode* child) const
{
    int n = 0;
    for (const TJEXExtTreeViewNode* c = firstChild_; c; c = c->nextSibling_, ++n) {
        if (c == child) {
            return n;
        }
    }
    return -1;
}

TJEXExtTreeViewNode* TJEXExtTreeViewNode::GetNextChild(const TJEXExtTreeViewNode* child) const
{
    return child && child->parent_ == this ? child->nextSibling_ : nullptr;
}

TJEXExtTreeViewNode* TJEXExtTreeViewNode::GetPrevChild(const TJEXExtTreeViewNode* child) const
{
    return child && child->parent_ == this ? child->prevSibling_ : nullptr;
}

TJEXExtTreeViewNode* TJEXExtTreeViewNode::GetNext() const
{
    if (firstChild_) {
        return firstChild_;
    }
    for (const TJEXExtTreeViewNode* n = this; n; n = n->parent_) {
        if (n->nextSibling_) {
            return n->nextSibling_;
        }
    }
    return nullptr;
}

TJEXExtTreeViewNode* TJEXExtTreeViewNode::GetNextVisible() const
{
    TJEXExtTreeViewNode* n = GetNext();
    while (n && !n->GetVisible()) {
        n = n->GetNext();
    }
    return n;
}

TJEXExtTreeViewNode* TJEXExtTreeViewNode::GetPrev() const
{
    if (!prevSibling_) {
        return parent_;
    }
    if (!GetVisible()) {
        return nullptr;
    }
    // The last shown node of the previous sibling's subtree.
    TJEXExtTreeViewNode* n = prevSibling_;
    for (TJEXExtTreeViewNode* next = n->GetNextVisible(); next && next != this;
         next = next->GetNextVisible()) {
        n = next;
    }
    return n;
}

TJEXExtTreeViewNode* TJEXExtTreeViewNode::GetPrevVisible() const
{
    TJEXExtTreeViewNode* n = GetPrev();
    while (n && !n->GetVisible()) {
        n = n->GetPrev();
    }
    return n;
}

void TJEXExtTreeViewNode::SetExpanded(bool Value)
{
    if (Value == expanded_) {
        return;
    }
    bool allow = true;
    if (view_) {
        const TJEXTreeExpandingEvent& before = Value ? view_->OnExpanding : view_->OnCollapsing;
        if (before) {
            before(view_, this, allow);
        }
    }
    if (!allow) {
        return;
    }
    expanded_ = Value;
    if (view_) {
        view_->ForgetFirstRow();
    }
    if (firstChild_ && view_) {
        view_->ChangeScrollSize();
        view_->Invalidate();
    }
    if (view_) {
        const TJEXTreeNodeEvent& after = Value ? view_->OnExpanded : view_->OnCollapsed;
        if (after) {
            after(view_, this);
        }
    }
}

void TJEXExtTreeViewNode::Expand(bool recursive)
{
    SetExpanded(true);
    if (recursive) {
        for (TJEXExtTreeViewNode* c = firstChild_; c; c = c->nextSibling_) {
            c->Expand(true);
        }
    }
}

void TJEXExtTreeViewNode::Collapse(bool recursive)
{
    SetExpanded(false);
    if (recursive) {
        for (TJEXExtTreeViewNode* c = firstChild_; c; c = c->nextSibling_) {
            c->Collapse(true);
        }
    }
}

void TJEXExtTreeViewNode::SetSelected(bool Value)
{
    if (Value == selected_ || !GetVisible()) {
        return;
    }
    if (view_ && !view_->MultiSelect() && Value) {
        for (int i = 0; i < store_->GetItemsCount(); ++i) {
            TJEXExtTreeViewNode* other = store_->GetItem(i);
            if (other != this && other->selected_) {
                other->selected_ = false;
                view_->NodeSelectionChanged(other);
            }
        }
    }
    selected_ = Value;
    if (view_) {
        view_->ForgetFirstRow();
        view_->NodeSelectionChanged(this);
        view_->ChangeScrollSize();
        view_->Invalidate();
    }
}

TJEXCheckState TJEXExtTreeViewNode::GetState() const
{
    if (!firstChild_) {
        return checked_;
    }
    bool checked = false;
    bool unchecked = false;
    for (const TJEXExtTreeViewNode* c = firstChild_; c && !(checked && unchecked); c = c->nextSibling_) {
        const TJEXCheckState s = c->firstChild_ ? c->GetState() : (c->checked_ == 1 ? 1 : 0);
        if (s == 1 || s == 2) {
            checked = true;
        }
        if (s == 0 || s == 2) {
            unchecked = true;
        }
    }
    if (!checked) {
        return 0;
    }
    return unchecked ? 2 : 1;
}

void TJEXExtTreeViewNode::SetCheckChild(TJEXCheckState Value)
{
    if (Value == checked_ || Value == 2) {
        return;
    }
    checked_ = Value;
    for (TJEXExtTreeViewNode* c = firstChild_; c; c = c->nextSibling_) {
        if (c->checked_ != Value) {
            c->SetCheckChild(Value);
            if (view_ && view_->OnChangeStateNotify) {
                view_->OnChangeStateNotify(view_, c);
            }
        }
    }
}

void TJEXExtTreeViewNode::SetChecked(TJEXCheckState Value)
{
    if (Value == checked_ || Value == 2) {
        return;
    }
    SetCheckChild(Value);
    for (TJEXExtTreeViewNode* p = parent_; p; p = p->parent_) {
        const TJEXCheckState s = p->GetState();
        if (s != p->checked_) {
            p->checked_ = s;
            if (view_ && view_->OnChangeStateNotify) {
                view_->OnChangeStateNotify(view_, p);
            }
        }
    }
    if (view_) {
        view_->Invalidate();
    }
}

bool TJEXExtTreeViewNode::IsBelow(const TJEXExtTreeViewNode* node) const
{
    for (const TJEXExtTreeViewNode* p = parent_; p; p = p->parent_) {
        if (p == node) {
            return true;
        }
    }
    return false;
}

void TJEXExtTreeViewNode::Unlink()
{
    if (prevSibling_) {
        prevSibling_->nextSibling_ = nextSibling_;
    } else if (parent_) {
        parent_->firstChild_ = nextSibling_;
    }
    if (nextSibling_) {
        nextSibling_->prevSibling_ = prevSibling_;
    }
    prevSibling_ = nextSibling_ = nullptr;
}

void TJEXExtTreeViewNode::MoveTo(TJEXExtTreeViewNode* target, TNodeAttachMode mode)
{
    if (!target || target == this || target->IsBelow(this)) {
        return;
    }
    Unlink();
    auto linkBefore = [this](TJEXExtTreeViewNode* next) {
        parent_ = next->parent_;
        prevSibling_ = next->prevSibling_;
        nextSibling_ = next;
        if (prevSibling_) {
            prevSibling_->nextSibling_ = this;
        } else if (parent_) {
            parent_->firstChild_ = this;
        }
        next->prevSibling_ = this;
    };
    auto linkLast = [this](TJEXExtTreeViewNode* parent, TJEXExtTreeViewNode* first) {
        parent_ = parent;
        TJEXExtTreeViewNode* last = first;
        while (last && last->nextSibling_) {
            last = last->nextSibling_;
        }
        prevSibling_ = last;
        nextSibling_ = nullptr;
        if (last) {
            last->nextSibling_ = this;
        } else if (parent) {
            parent->firstChild_ = this;
        }
    };
    switch (mode) {
    case naAdd: {
        TJEXExtTreeViewNode* first = target;
        while (first->prevSibling_) {
            first = first->prevSibling_;
        }
        linkLast(target->parent_, first);
        break;
    }
    case naAddFirst: {
        TJEXExtTreeViewNode* first = target;
        while (first->prevSibling_) {
            first = first->prevSibling_;
        }
        linkBefore(first);
        break;
    }
    case naAddChild:
        linkLast(target, target->firstChild_);
        break;
    case naAddChildFirst:
        if (target->firstChild_) {
            linkBefore(target->firstChild_);
        } else {
            linkLast(target, nullptr);
        }
        break;
    case naInsert:
        linkBefore(target);
        break;
    }
    if (view_) {
        view_->ForgetFirstRow();
        view_->ChangeScrollSize();
        view_->Invalidate();
    }
}

void TJEXExtTreeViewNode::Delete()
{
    store_->Delete(this);
}

void TJEXExtTreeViewNode::DeleteChildren()
{
    while (firstChild_) {
        store_->Delete(firstChild_);
    }
}

void TJEXExtTreeViewNode::MakeVisible()
{
    if (view_) {
        view_->SetVisibleNode(this);
    }
}

void TJEXExtTreeViewNode::EditText()
{
    if (view_ && !view_->ReadOnly()) {
        view_->StartEditing(this);
    }
}

// ---- Node store ----

TJEXExtTreeViewNodes::~TJEXExtTreeViewNodes()
{
    for (TJEXExtTreeViewNode* n : nodes_) {
        delete n;
    }
}

TJEXExtTreeViewNode* TJEXExtTreeViewNodes::GetItem(int i) const
{
    return i >= 0 && i < GetItemsCount() ? nodes_[i] : nullptr;
}

int TJEXExtTreeViewNodes::IndexOf(const TJEXExtTreeViewNode* node) const
{
    const auto it = std::find(nodes_.begin(), nodes_.end(), node);
    return it == nodes_.end() ? -1 : static_cast<int>(it - nodes_.begin());
}

TJEXExtTreeViewNode* TJEXExtTreeViewNodes::GetFirstNode() const
{
    for (TJEXExtTreeViewNode* n : nodes_) {
        if (n->IsFirstNode()) {
            return n;
        }
    }
    return nullptr;
}

TJEXExtTreeViewNode* TJEXExtTreeViewNodes::FirstTopNode() const
{
    return GetFirstNode();
}

TJEXExtTreeViewNode* TJEXExtTreeViewNodes::LastSibling(TJEXExtTreeViewNode* first) const
{
    while (first && first->nextSibling_) {
        first = first->nextSibling_;
    }
    return first;
}

TJEXExtTreeViewNode* TJEXExtTreeViewNodes::AddNode(TJEXExtTreeViewNode* parent, TJEXExtTreeViewNode* prev,
                                                   TJEXExtTreeViewNode* next, TJEXExtTreeViewNode* firstChild,
                                                   const UnicodeString& text)
{
    if (view_) {
        view_->ForgetFirstRow();
    }
    auto* n = new TJEXExtTreeViewNode(this);
    n->text_ = text;
    n->parent_ = parent;
    n->prevSibling_ = prev;
    n->nextSibling_ = next;
    n->firstChild_ = firstChild;
    nodes_.push_back(n);
    if (prev) {
        prev->nextSibling_ = n;
    }
    if (parent) {
        if (!parent->firstChild_) {
            parent->firstChild_ = n;
        }
        n->SetChecked(parent->checked_);
    }
    return n;
}

void TJEXExtTreeViewNodes::Refreshed(bool hasChildren)
{
    if (view_) {
        view_->ForgetFirstRow();
    }
    if (hasChildren && view_) {
        view_->hasChildNodes_ = true;
    }
    if (!updating_ && view_) {
        view_->ChangeScrollSize();
        view_->Invalidate();
    }
}

TJEXExtTreeViewNode* TJEXExtTreeViewNodes::Add(TJEXExtTreeViewNode* node, const UnicodeString& text)
{
    TJEXExtTreeViewNode* parent = node ? node->parent_ : nullptr;
    TJEXExtTreeViewNode* first = parent ? parent->firstChild_ : FirstTopNode();
    TJEXExtTreeViewNode* n = AddNode(parent, LastSibling(first), nullptr, nullptr, text);
    Refreshed(false);
    return n;
}

TJEXExtTreeViewNode* TJEXExtTreeViewNodes::AddChild(TJEXExtTreeViewNode* node, const UnicodeString& text)
{
    TJEXExtTreeViewNode* first = node ? node->firstChild_ : FirstTopNode();
    TJEXExtTreeViewNode* n = AddNode(node, LastSibling(first), nullptr, nullptr, text);
    Refreshed(true);
    return n;
}

TJEXExtTreeViewNode* TJEXExtTreeViewNodes::AddChildFirst(TJEXExtTreeViewNode* node, const UnicodeString& text)
{
    TJEXExtTreeViewNode* first = node ? node->firstChild_ : FirstTopNode();
    TJEXExtTreeViewNode* n = AddNode(node, nullptr, first, nullptr, text);
    if (first) {
        first->prevSibling_ = n;
    }
    if (node) {
        node->firstChild_ = n;
    }
    Refreshed(true);
    return n;
}

TJEXExtTreeViewNode* TJEXExtTreeViewNodes::AddFirst(TJEXExtTreeViewNode* node, const UnicodeString& text)
{
    TJEXExtTreeViewNode* parent = node ? node->parent_ : nullptr;
    TJEXExtTreeViewNode* first = parent ? parent->firstChild_ : FirstTopNode();
    TJEXExtTreeViewNode* n = AddNode(parent, nullptr, first, nullptr, text);
    if (first) {
        first->prevSibling_ = n;
    }
    if (parent) {
        parent->firstChild_ = n;
    }
    Refreshed(false);
    return n;
}

TJEXExtTreeViewNode* TJEXExtTreeViewNodes::Insert(TJEXExtTreeViewNode* node, const UnicodeString& text)
{
    if (!node) {
        node = FirstTopNode();
    }
    TJEXExtTreeViewNode* parent = node ? node->parent_ : nullptr;
    TJEXExtTreeViewNode* prev = node ? node->prevSibling_ : nullptr;
    TJEXExtTreeViewNode* n = AddNode(parent, prev, node, nullptr, text);
    if (node) {
        if (parent && parent->firstChild_ == node) {
            parent->firstChild_ = n;
        }
        node->prevSibling_ = n;
    }
    Refreshed(false);
    return n;
}

void TJEXExtTreeViewNodes::Remove(TJEXExtTreeViewNode* node)
{
    while (node->firstChild_) {
        Remove(node->firstChild_);
    }
    node->Unlink();
    const int index = IndexOf(node);
    if (view_) {
        view_->ForgetNode(node, index);
    }
    if (index >= 0) {
        nodes_.erase(nodes_.begin() + index);
    }
    delete node;
}

void TJEXExtTreeViewNodes::Delete(TJEXExtTreeViewNode* node)
{
    if (!node || node->store_ != this) {
        return;
    }
    TJEXExtTreeViewNode* parent = node->parent_;
    Remove(node);
    for (TJEXExtTreeViewNode* p = parent; p; p = p->parent_) {
        p->checked_ = p->GetState();
    }
    if (view_) {
        view_->hasChildNodes_ = std::any_of(nodes_.begin(), nodes_.end(), [](const TJEXExtTreeViewNode* n) {
            return n->firstChild_ != nullptr;
        });
    }
    if (!updating_ && view_) {
        view_->ChangeScrollSize();
        view_->Invalidate();
    }
}

void TJEXExtTreeViewNodes::Clear()
{
    std::vector<TJEXExtTreeViewNode*> nodes;
    nodes.swap(nodes_);
    for (TJEXExtTreeViewNode* n : nodes) {
        if (view_) {
            view_->ForgetNode(n, -1);
        }
        delete n;
    }
    if (view_) {
        view_->hasChildNodes_ = false;
        view_->hotNodeIndex_ = -1;
        view_->dropTargetIndex_ = -1;
        if (!updating_) {
            view_->ChangeScrollSize();
            view_->Invalidate();
        }
    }
}

void TJEXExtTreeViewNodes::EndUpdate()
{
    updating_ = false;
    if (view_) {
        view_->ChangeScrollSize();
        view_->Invalidate();
    }
}

// ---- View ----

TJEXExtTreeView::TJEXExtTreeView(TComponent* AOwner) : TspSkinCustomControl(AOwner, u"JEXExtTreeView")
{
    RegisterControlsProperties();
    SetBounds(Left(), Top(), 200, 200);
    items_ = new TJEXExtTreeViewNodes(this);
    imageChangeLink_ = new TChangeLink;
    imageChangeLink_->OnChange = [this](TObject* Sender) { ImagesChange(Sender); };
    sections_.push_back(TJEXTreeHeaderSection{Width(), u"", taLeftJustify, -1});
    vScrollBar_ = new TspSkinScrollBar(this);
    vScrollBar_->SetKind(sbVertical);
    vScrollBar_->SetVisible(false);
    vScrollBar_->SetParent(this);
    vScrollBar_->OnChange = [this](TObject*) { Invalidate(); };
    hScrollBar_ = new TspSkinScrollBar(this);
    hScrollBar_->SetKind(sbHorizontal);
    hScrollBar_->SetVisible(false);
    hScrollBar_->SetParent(this);
    hScrollBar_->OnChange = [this](TObject*) { Invalidate(); };
    vScrollBar_->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { HideEditor(); };
    hScrollBar_->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { HideEditor(); };
    timer_ = new TTimer(this);
    timer_->SetEnabled(false);
    timer_->SetOnTimer([this](TObject*) { OnTimerTick(); });
    editor_ = new TspSkinEdit(this);
    editor_->SetVisible(false);
    editor_->SetParent(this);
    editor_->OnKeyPress = [this](TObject* Sender, char16_t& Key) { EditKeyPress(Sender, Key); };
    editor_->OnExit = [this](TObject* Sender) { EditExit(Sender); };
    oldEditWndProc_ = editor_->WindowProc;
    editor_->WindowProc = [this](TMessage& Message) { EditWndProc(Message); };
    editMaxLength_ = editor_->MaxLength();
    skinDataNameEdit_ = editor_->SkinDataName();
    hintWindow_ = new TspSkinHintWindow(this);
    lastClickTime_ = Now();
    SetControlStyle(ControlStyle() << csCaptureMouse << csClickEvents << csDoubleClicks << csOpaque);
    ResizeComponent();
}

TJEXExtTreeView::~TJEXExtTreeView()
{
    if (images_) {
        images_->UnRegisterChanges(imageChangeLink_);
    }
    if (control_) {
        control_->Hide();
        control_->SetParent(Parent());
        control_ = nullptr;
    }
    anchorNode_ = nullptr;
    timer_->SetEnabled(false);
    editor_->WindowProc = oldEditWndProc_;
    delete items_;
    items_ = nullptr;
    delete imageChangeLink_;
}

void TJEXExtTreeView::Notification(TComponent* AComponent, TOperation Operation)
{
    TspSkinCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove) {
        return;
    }
    if (AComponent == control_) {
        control_ = nullptr;
        ForgetFirstRow();
    }
    if (AComponent == images_) {
        images_ = nullptr;
    }
    if (AComponent == headerImages_) {
        headerImages_ = nullptr;
    }
}

void TJEXExtTreeView::ImagesChange(TObject*)
{
    Invalidate();
}

void TJEXExtTreeView::NodeSelectionChanged(TJEXExtTreeViewNode* node)
{
    if (OnChangeSelected) {
        OnChangeSelected(this, node);
    }
}

void TJEXExtTreeView::ForgetNode(TJEXExtTreeViewNode* node, int absoluteIndex)
{
    // The anchor, the hot row and the drop target outlive their node otherwise, and the next
    // Shift selection or repaint would use it; the indices of later nodes move down by one.
    ForgetFirstRow();
    if (anchorNode_ == node) {
        anchorNode_ = nullptr;
    }
    for (int* index : {&hotNodeIndex_, &dropTargetIndex_}) {
        if (*index == absoluteIndex) {
            *index = -1;
        } else if (absoluteIndex >= 0 && *index > absoluteIndex) {
            --*index;
        }
    }
}

// ---- Columns ----

int TJEXExtTreeView::GetSectionsWidth() const
{
    int w = 0;
    for (const TJEXTreeHeaderSection& s : sections_) {
        w += s.Width;
    }
    return w;
}

UnicodeString TJEXExtTreeView::GetSectionText(int i) const
{
    return i >= 0 && i < GetSectionsCount() ? sections_[i].Text : UnicodeString();
}

TAlignment TJEXExtTreeView::GetSectionTextAlign(int i) const
{
    return i >= 0 && i < GetSectionsCount() ? sections_[i].Alignment : taLeftJustify;
}

int TJEXExtTreeView::GetSectionWidth(int i) const
{
    return i >= 0 && i < GetSectionsCount() ? sections_[i].Width : 0;
}

int TJEXExtTreeView::GetSectionImageIndex(int i) const
{
    return i >= 0 && i < GetSectionsCount() ? sections_[i].ImageIndex : -1;
}

void TJEXExtTreeView::SetSectionText(int i, const UnicodeString& text)
{
    if (i >= 0 && i < GetSectionsCount()) {
        sections_[i].Text = text;
        Invalidate();
    }
}

void TJEXExtTreeView::SetSectionTextAlign(int i, TAlignment a)
{
    if (i >= 0 && i < GetSectionsCount()) {
        sections_[i].Alignment = a;
        Invalidate();
    }
}

void TJEXExtTreeView::SetSectionImageIndex(int i, int n)
{
    if (i >= 0 && i < GetSectionsCount()) {
        sections_[i].ImageIndex = n;
        Invalidate();
    }
}

void TJEXExtTreeView::SetSectionWidth(int i, int w)
{
    if (i >= 0 && i < GetSectionsCount()) {
        sections_[i].Width = std::max(w, minSectionWidth_);
        ChangeScrollSize();
        Invalidate();
    }
}

void TJEXExtTreeView::AddSection(const UnicodeString& text)
{
    sections_.push_back(TJEXTreeHeaderSection{minSectionWidth_, text, taLeftJustify, -1});
    ChangeScrollSize();
    Invalidate();
}

void TJEXExtTreeView::DeleteSection()
{
    if (sections_.size() <= 1) {
        return;
    }
    sections_.pop_back();
    sortedColumn_ = std::min(sortedColumn_, GetSectionsCount() - 1);
    ChangeScrollSize();
    Invalidate();
}

void TJEXExtTreeView::ClearSections()
{
    if (sections_.size() <= 1) {
        return;
    }
    sections_.resize(1);
    sections_[0].Width = Width();
    sortedColumn_ = 0;
    ChangeScrollSize();
    Invalidate();
}

void TJEXExtTreeView::SetMinSectionWidth(int Value)
{
    if (Value < 5 || Value == minSectionWidth_) {
        return;
    }
    minSectionWidth_ = Value;
    for (TJEXTreeHeaderSection& s : sections_) {
        s.Width = std::max(s.Width, Value);
    }
    ChangeScrollSize();
    Invalidate();
}

void TJEXExtTreeView::SetSortedColumn(int c)
{
    if (c >= 0 && c < GetSectionsCount()) {
        sortedColumn_ = c;
    }
}

// ---- Selection ----

int TJEXExtTreeView::GetSelectionCount() const
{
    int n = 0;
    for (TJEXExtTreeViewNode* node = items_->GetFirstNode(); node; node = node->GetNextVisible()) {
        n += node->Selected() ? 1 : 0;
    }
    return n;
}

TJEXExtTreeViewNode* TJEXExtTreeView::GetSelectedNodes(int i) const
{
    if (i < 0) {
        return nullptr;
    }
    for (TJEXExtTreeViewNode* node = items_->GetFirstNode(); node; node = node->GetNextVisible()) {
        if (node->Selected() && i-- == 0) {
            return node;
        }
    }
    return nullptr;
}

void TJEXExtTreeView::SetSelected(TJEXExtTreeViewNode* node)
{
    if (node) {
        node->SetSelected(true);
        return;
    }
    for (int i = 0; i < items_->GetItemsCount(); ++i) {
        items_->GetItem(i)->SetSelected(false);
    }
}

void TJEXExtTreeView::Select(TJEXExtTreeViewNode* node)
{
    if (node && node->GetVisible() && !node->Selected()) {
        node->SetSelected(true);
        Invalidate();
    }
}

void TJEXExtTreeView::Deselect(TJEXExtTreeViewNode* node)
{
    if (node && node->Selected()) {
        node->SetSelected(false);
        Invalidate();
    }
}

void TJEXExtTreeView::ClearSelection(bool keepFirst)
{
    std::vector<TJEXExtTreeViewNode*> selected;
    for (TJEXExtTreeViewNode* node = items_->GetFirstNode(); node; node = node->GetNextVisible()) {
        if (node->Selected()) {
            selected.push_back(node);
        }
    }
    const size_t keep = keepFirst ? 1 : 0;
    while (selected.size() > keep) {
        selected.back()->SetSelected(false);
        selected.pop_back();
    }
    Invalidate();
}

TJEXExtTreeViewNode* TJEXExtTreeView::GetSelections(TList* list) const
{
    if (!list) {
        return GetSelected();
    }
    list->Clear();
    for (TJEXExtTreeViewNode* node = items_->GetFirstNode(); node; node = node->GetNextVisible()) {
        if (node->Selected()) {
            list->Add(node);
        }
    }
    return list->Count() > 0 ? static_cast<TJEXExtTreeViewNode*>(list->Items(0)) : nullptr;
}

void TJEXExtTreeView::SetMultiSelect(bool Value)
{
    if (!control_) {
        multiSelect_ = Value;
    }
    if (!multiSelect_) {
        ClearSelection(true);
    }
}

// ---- Other operations ----

void TJEXExtTreeView::FullExpand()
{
    for (int i = 0; i < items_->GetItemsCount(); ++i) {
        items_->GetItem(i)->SetExpanded(true);
    }
    Refresh();
}

void TJEXExtTreeView::FullCollapse()
{
    for (int i = 0; i < items_->GetItemsCount(); ++i) {
        items_->GetItem(i)->SetExpanded(false);
    }
    Refresh();
}

void TJEXExtTreeView::Refresh()
{
    ChangeScrollSize();
    Invalidate();
}

int TJEXExtTreeView::CompareNodes(TJEXExtTreeViewNode* node1, TJEXExtTreeViewNode* node2)
{
    if (node1->Parent() != node2->Parent()) {
        return 0;
    }
    if (OnCompare) {
        int compare = 0;
        OnCompare(this, node1, node2, compare);
        return compare;
    }
    const int c = sortedColumn_;
    if (c > 0) {
        auto cell = [c](TJEXExtTreeViewNode* n) {
            const TJEXExtTreeSubItem* s = n->SubItems().GetSubItem(c - 1);
            return s ? s->Text() : UnicodeString();
        };
        const UnicodeString a = cell(node1);
        const UnicodeString b = cell(node2);
        if (!a.IsEmpty() || !b.IsEmpty()) {
            return AnsiCompareStr(a, b);
        }
    }
    return AnsiCompareStr(AnsiLowerCase(node1->Text()), AnsiLowerCase(node2->Text()));
}

void TJEXExtTreeView::SortLevel(TJEXExtTreeViewNode* node, bool ascending, const TJEXTreeSortCompare& compare)
{
    ForgetFirstRow();
    TJEXExtTreeViewNode* first = node ? node->FirstChild() : items_->GetFirstNode();
    TList list;
    for (TJEXExtTreeViewNode* c = first; c; c = c->NextSibling()) {
        list.Add(c);
    }
    if (list.Count() == 0) {
        return;
    }
    list.Sort([this, &compare](void* a, void* b) {
        auto* n1 = static_cast<TJEXExtTreeViewNode*>(a);
        auto* n2 = static_cast<TJEXExtTreeViewNode*>(b);
        return compare ? compare(n1, n2) : CompareNodes(n1, n2);
    });
    const int count = list.Count();
    auto at = [&list, count, ascending](int i) -> TJEXExtTreeViewNode* {
        if (i < 0 || i >= count) {
            return nullptr;
        }
        return static_cast<TJEXExtTreeViewNode*>(list.Items(ascending ? i : count - 1 - i));
    };
    for (int i = 0; i < count; ++i) {
        TJEXExtTreeViewNode* n = at(i);
        n->prevSibling_ = at(i - 1);
        n->nextSibling_ = at(i + 1);
    }
    if (node) {
        node->firstChild_ = at(0);
    }
    for (int i = 0; i < count; ++i) {
        if (at(i)->GetHasChildren()) {
            SortLevel(at(i), ascending, {});
        }
    }
}

void TJEXExtTreeView::SortChildrens(TJEXExtTreeViewNode* node, bool ascending,
                                    const TJEXTreeSortCompare& compare)
{
    SortLevel(node, ascending, compare);
    Invalidate();
}

void TJEXExtTreeView::Sort(bool ascending, const TJEXTreeSortCompare& compare)
{
    SortChildrens(nullptr, ascending, compare);
}

// ---- Properties ----

void TJEXExtTreeView::SetHeaderImages(TCustomImageList* Value)
{
    headerImages_ = Value;
    if (Value) {
        Value->FreeNotification(this);
        headerHeight_ = std::max(headerHeight_, Value->Height() + 2);
    }
    Invalidate();
}

void TJEXExtTreeView::SetHeaderHeight(int Value)
{
    int h = std::max(Value, 0);
    if (headerImages_) {
        h = std::max(h, headerImages_->Height() + 2);
    }
    if (h != headerHeight_) {
        headerHeight_ = h;
        ResizeComponent();
    }
}

void TJEXExtTreeView::SetImages(TCustomImageList* Value)
{
    if (images_) {
        images_->UnRegisterChanges(imageChangeLink_);
    }
    images_ = Value;
    if (images_) {
        images_->RegisterChanges(imageChangeLink_);
        images_->FreeNotification(this);
    }
    Invalidate();
}

void TJEXExtTreeView::SetIndent(int Value)
{
    if (Value > 0 && Value != indent_) {
        indent_ = Value;
        Refresh();
    }
}

void TJEXExtTreeView::SetItemHeight(int Value)
{
    if (Value > 0 && Value != itemHeight_) {
        itemHeight_ = Value;
        ForgetFirstRow();
        Refresh();
    }
}

void TJEXExtTreeView::SetReadOnly(bool Value)
{
    readOnly_ = Value;
    if (Value) {
        HideEditor();
    }
}

void TJEXExtTreeView::SetShowStateImages(bool Value)
{
    if (Value != showCheckBoxes_) {
        showCheckBoxes_ = Value;
        Invalidate();
    }
}

void TJEXExtTreeView::SetShowGrid(bool Value)
{
    if (Value != showGrid_) {
        showGrid_ = Value;
        Invalidate();
    }
}

void TJEXExtTreeView::SetShowHeader(bool Value)
{
    if (Value != showHeader_) {
        showHeader_ = Value;
        ResizeComponent();
    }
}

void TJEXExtTreeView::SetShowLineFirstLevel(bool Value)
{
    if (Value != showLineFirstLevel_) {
        showLineFirstLevel_ = Value;
        Invalidate();
    }
}

void TJEXExtTreeView::SetShowLines(bool Value)
{
    if (Value != showLines_) {
        showLines_ = Value;
        Invalidate();
    }
}

void TJEXExtTreeView::SetUseSkinRootFont(bool Value)
{
    if (Value != useSkinRootFont_) {
        useSkinRootFont_ = Value;
        Invalidate();
    }
}

void TJEXExtTreeView::SetShowHScroll(bool Value)
{
    showHScroll_ = Value;
    Refresh();
}
