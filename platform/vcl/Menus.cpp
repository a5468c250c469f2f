#include "platform/vcl/Menus.h"

#include "platform/vcl/ImgList.h"

#include <algorithm>

namespace {

// Hands the action's state to its menu item.
class TMenuActionLink : public TActionLink
{
public:
    explicit TMenuActionLink(TMenuItem* item) : TActionLink(item), item_(item) {}

    void SetCaption(const UnicodeString& Value) override { item_->SetCaption(Value); }
    void SetChecked(bool Value) override { item_->SetChecked(Value); }
    void SetEnabled(bool Value) override { item_->SetEnabled(Value); }
    void SetHint(const UnicodeString& Value) override { item_->SetHint(Value); }
    void SetImageIndex(int Value) override { item_->SetImageIndex(Value); }
    void SetShortCut(TShortCut Value) override { item_->SetShortCut(Value); }
    void SetVisible(bool Value) override { item_->SetVisible(Value); }
    void SetGroupIndex(int Value) override { item_->SetGroupIndex(Value); }
    // An action's AutoCheck toggles the action itself; the item shows its Checked.

private:
    TMenuItem* item_;
};

TMenuItem* FindShortCut(TMenuItem* parent, TShortCut shortCut)
{
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (item->ShortCut() == shortCut) {
            return item;
        }
        if (TMenuItem* found = FindShortCut(item, shortCut)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

UnicodeString StripHotkey(const UnicodeString& Text)
{
    UnicodeString result;
    for (int i = 1; i <= Text.Length(); ++i) {
        if (Text[i] == u'&') {
            if (i < Text.Length() && Text[i + 1] == u'&') {
                result += u'&';
                ++i;
            }
            continue;
        }
        result += Text[i];
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), alive_(std::make_shared<TMenuItem*>(this)) {}

TMenuItem::~TMenuItem()
{
    Destroying();
    *alive_ = nullptr;
    actionLink_.reset();
    if (parent_) {
        parent_->Remove(this);
    }
    // Items below are freed with their parent, as the class library does; their owner hears of
    // it through the component destructor.
    while (!items_.empty()) {
        delete items_.back();
    }
}

TMenuItem* TMenuItem::Items(int Index) const
{
    if (Index < 0 || Index >= Count()) {
        throw EMenuError(u"Menu index out of range");
    }
    return items_[static_cast<size_t>(Index)];
}

void TMenuItem::Add(TMenuItem* Item)
{
    Insert(Count(), Item);
}

void TMenuItem::Insert(int Index, TMenuItem* Item)
{
    if (!Item) {
        return;
    }
    if (Item->parent_) {
        throw EMenuError(u"Menu inserted twice");
    }
    if (Index < 0 || Index > Count()) {
        throw EMenuError(u"Menu index out of range");
    }
    items_.insert(items_.begin() + Index, Item);
    Item->parent_ = this;
    if (Item->checked_ && Item->radioItem_) {
        Item->UncheckRadioSiblings();
    }
    MenuChanged(true);
}

void TMenuItem::Delete(int Index)
{
    TMenuItem* item = Items(Index);
    items_.erase(items_.begin() + Index);
    item->parent_ = nullptr;
    MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* Item)
{
    int index = IndexOf(Item);
    if (index < 0) {
        throw EMenuError(u"Sub-menu is not in menu");
    }
    Delete(index);
}

void TMenuItem::Clear()
{
    while (!items_.empty()) {
        delete items_.back();
    }
}

TMenuItem* TMenuItem::Find(const UnicodeString& ACaption) const
{
    UnicodeString wanted = StripHotkey(ACaption);
    for (TMenuItem* item : items_) {
        if (SameText(StripHotkey(item->caption_), wanted)) {
            return item;
        }
    }
    return nullptr;
}

int TMenuItem::IndexOf(TMenuItem* Item) const
{
    auto it = std::find(items_.begin(), items_.end(), Item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

int TMenuItem::MenuIndex() const
{
    return parent_ ? parent_->IndexOf(const_cast<TMenuItem*>(this)) : -1;
}

void TMenuItem::SetMenuIndex(int Value)
{
    if (!parent_) {
        return;
    }
    TMenuItem* parent = parent_;
    int count = parent->Count();
    Value = std::clamp(Value, 0, count - 1);
    int current = MenuIndex();
    if (Value == current) {
        return;
    }
    parent->items_.erase(parent->items_.begin() + current);
    parent->items_.insert(parent->items_.begin() + Value, this);
    MenuChanged(true);
}

TMenu* TMenuItem::GetParentMenu() const
{
    const TMenuItem* item = this;
    while (item->parent_) {
        item = item->parent_;
    }
    return item->menu_;
}

void TMenuItem::MenuChanged(bool Rebuild)
{
    if (ComponentState() & csDestroying) {
        return;
    }
    if (TMenu* menu = GetParentMenu()) {
        menu->MenuChanged(this, Rebuild);
    }
}

void TMenuItem::SetCaption(const UnicodeString& Value)
{
    if (Value == caption_) {
        return;
    }
    // A separator is drawn differently: the shown menus make it anew.
    bool rebuild = (Value == cLineCaption) != IsLine();
    caption_ = Value;
    MenuChanged(rebuild);
}

void TMenuItem::UncheckRadioSiblings()
{
    if (!parent_) {
        return;
    }
    for (TMenuItem* sibling : parent_->items_) {
        if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) {
            sibling->SetChecked(false);
        }
    }
}

void TMenuItem::SetChecked(bool Value)
{
    if (Value == checked_) {
        return;
    }
    checked_ = Value;
    if (Value && radioItem_) {
        UncheckRadioSiblings();
    }
    MenuChanged(false);
}

void TMenuItem::SetEnabled(bool Value)
{
    if (Value == enabled_) {
        return;
    }
    enabled_ = Value;
    MenuChanged(false);
}

void TMenuItem::SetVisible(bool Value)
{
    if (Value == visible_) {
        return;
    }
    visible_ = Value;
    MenuChanged(true);
}

void TMenuItem::SetDefault(bool Value)
{
    if (Value == default_) {
        return;
    }
    // One default item per submenu.
    if (Value && parent_) {
        for (TMenuItem* sibling : parent_->items_) {
            if (sibling != this) {
                sibling->default_ = false;
            }
        }
    }
    default_ = Value;
    MenuChanged(false);
}

void TMenuItem::SetRadioItem(bool Value)
{
    if (Value == radioItem_) {
        return;
    }
    radioItem_ = Value;
    if (radioItem_ && checked_) {
        UncheckRadioSiblings();
    }
    MenuChanged(false);
}

void TMenuItem::SetGroupIndex(int Value)
{
    if (Value == groupIndex_) {
        return;
    }
    groupIndex_ = Value;
    if (radioItem_ && checked_) {
        UncheckRadioSiblings();
    }
    MenuChanged(false);
}

void TMenuItem::SetAutoCheck(bool Value)
{
    autoCheck_ = Value;
}

void TMenuItem::SetImageIndex(int Value)
{
    if (Value == imageIndex_) {
        return;
    }
    imageIndex_ = Value;
    MenuChanged(false);
}

void TMenuItem::SetShortCut(TShortCut Value)
{
    if (Value == shortCut_) {
        return;
    }
    shortCut_ = Value;
    MenuChanged(false);
}

void TMenuItem::SetHint(const UnicodeString& Value)
{
    hint_ = Value;
}

TBasicAction* TMenuItem::Action() const
{
    return actionLink_ ? actionLink_->Action() : nullptr;
}

void TMenuItem::SetAction(TBasicAction* Value)
{
    if (!Value) {
        actionLink_.reset();
        return;
    }
    if (!actionLink_) {
        actionLink_ = std::make_unique<TMenuActionLink>(this);
    }
    actionLink_->SetAction(Value);
    if (auto* custom = dynamic_cast<TCustomAction*>(Value)) {
        custom->SendState(actionLink_.get());
    }
}

void TMenuItem::Click()
{
    if (!enabled_) {
        return;
    }
    if (autoCheck_ && !Action()) {
        SetChecked(!checked_);
    }
    if (OnClick) {
        OnClick(this);
    } else if (actionLink_ && actionLink_->Action()) {
        actionLink_->Execute(this);
    }
}

void TMenuItem::InitiateAction()
{
    if (actionLink_) {
        actionLink_->Update();
    }
}

void TMenuItem::InitiateActions()
{
    // An update may add or free items: walk a copy and skip the ones gone meanwhile.
    std::vector<std::shared_ptr<TMenuItem*>> items;
    for (TMenuItem* item : items_) {
        items.push_back(item->alive_);
    }
    for (const auto& alive : items) {
        if (*alive) {
            (*alive)->InitiateAction();
        }
    }
}

bool TMenuItem::IsOwnerDraw() const
{
    TMenu* menu = GetParentMenu();
    return (menu && menu->OwnerDraw()) || OnDrawItem || OnAdvancedDrawItem;
}

void TMenuItem::AdvancedDrawItem(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State, bool TopLevel)
{
    if (OnAdvancedDrawItem) {
        OnAdvancedDrawItem(this, ACanvas, ARect, State);
    } else if (OnDrawItem) {
        OnDrawItem(this, ACanvas, ARect, State.Contains(odSelected));
    } else if (TMenu* menu = GetParentMenu(); !menu || !menu->DrawMenuItem(this, ACanvas, ARect, State)) {
        DrawPlain(ACanvas, ARect, State, TopLevel);
    }
}

void TMenuItem::DrawPlain(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State, bool /*TopLevel*/)
{
    bool selected = State.Contains(odSelected);
    ACanvas->Brush()->SetColor(selected ? clHighlight : clMenu);
    ACanvas->FillRect(ARect);
    if (IsLine()) {
        int y = ARect.top + ARect.Height() / 2;
        ACanvas->Pen()->SetColor(clBtnShadow);
        ACanvas->MoveTo(ARect.left + 2, y);
        ACanvas->LineTo(ARect.right - 2, y);
        return;
    }
    ACanvas->Brush()->SetStyle(bsClear);
    ACanvas->Font()->SetColor(!enabled_ ? clGrayText : selected ? clHighlightText : clMenuText);
    int y = ARect.top + (ARect.Height() - ACanvas->TextHeight(u"Wg")) / 2;
    ACanvas->TextOut(ARect.left + 22, y, StripHotkey(caption_));
    UnicodeString keys = ShortCutToText(shortCut_);
    if (!keys.IsEmpty()) {
        ACanvas->TextOut(ARect.right - 10 - ACanvas->TextWidth(keys), y, keys);
    }
    ACanvas->Brush()->SetStyle(bsSolid);
}

void TMenuItem::MeasureItem(TCanvas* ACanvas, int& Width, int& Height)
{
    if (IsLine()) {
        Width = 20;
        Height = 8;
    } else {
        UnicodeString keys = ShortCutToText(shortCut_);
        Width = 22 + ACanvas->TextWidth(StripHotkey(caption_)) + 10 +
                (keys.IsEmpty() ? 0 : ACanvas->TextWidth(keys) + 20);
        Height = std::max(19, ACanvas->TextHeight(u"Wg") + 6);
    }
    if (OnMeasureItem) {
        OnMeasureItem(this, ACanvas, Width, Height);
    }
}

// ---------------------------------------------------------------------------------------------
// TMenu

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(std::make_unique<TMenuItem>(nullptr))
{
    items_->menu_ = this;
}

TMenu::~TMenu()
{
    Destroying();
    std::vector<View*> views = views_;
    views_.clear();
    for (View* view : views) {
        view->MenuDestroyed();
    }
    // The items go with the menu, as the class library frees them (each leaves its owner).
    items_->menu_ = nullptr;
    items_.reset();
}

void TMenu::SetImages(TCustomImageList* Value)
{
    if (Value == images_) {
        return;
    }
    if (images_) {
        images_->RemoveFreeNotification(this);
    }
    images_ = Value;
    if (images_) {
        images_->FreeNotification(this);
    }
    MenuChanged(nullptr, false);
}

void TMenu::SetOwnerDraw(bool Value)
{
    if (Value == ownerDraw_) {
        return;
    }
    ownerDraw_ = Value;
    MenuChanged(nullptr, true);
}

TMenuItem* TMenu::FindItem(int Value, TFindItemKind Kind) const
{
    if (Kind != fkShortCut || Value == scNone) {
        return nullptr;
    }
    return FindShortCut(items_.get(), static_cast<TShortCut>(Value));
}

bool TMenu::IsShortCut(const TMessage& Message)
{
    return ExecuteShortCut(ShortCutFromMessage(Message));
}

bool TMenu::ExecuteShortCut(TShortCut ShortCut)
{
    if (ShortCut == scNone) {
        return false;
    }
    // An update may move the shortcut to another item: look again, a bounded number of times.
    for (int attempt = 0; attempt < 8; ++attempt) {
        TMenuItem* item = FindItem(ShortCut, fkShortCut);
        if (!item) {
            return false;
        }
        std::vector<std::shared_ptr<TMenuItem*>> chain; // the item's parents, the root first
        for (TMenuItem* p = item->Parent(); p; p = p->Parent()) {
            chain.insert(chain.begin(), p->alive_);
        }
        std::shared_ptr<TMenuItem*> target = item->alive_;
        // From the top down each parent must be enabled and updates the actions of its items.
        for (const auto& alive : chain) {
            TMenuItem* p = *alive;
            if (!p || !p->Enabled()) {
                return false;
            }
            p->InitiateActions();
        }
        item = *target;
        if (!item || !item->Enabled()) {
            return false;
        }
        item->InitiateActions();
        if (!*target) {
            return false;
        }
        if ((*target)->ShortCut() != ShortCut) {
            continue;
        }
        (*target)->Click();
        return true;
    }
    return false;
}

void TMenu::AddView(View* Value)
{
    if (std::find(views_.begin(), views_.end(), Value) == views_.end()) {
        views_.push_back(Value);
    }
}

void TMenu::RemoveView(View* Value)
{
    std::erase(views_, Value);
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == images_) {
        images_ = nullptr;
        MenuChanged(nullptr, false);
    }
}

void TMenu::MenuChanged(TMenuItem* Source, bool Rebuild)
{
    if (ComponentState() & csDestroying) {
        return;
    }
    std::vector<View*> views = views_;
    for (View* view : views) {
        if (std::find(views_.begin(), views_.end(), view) != views_.end()) {
            view->MenuChanged(Source, Rebuild);
        }
    }
    if (OnChange) {
        OnChange(this, Source, Rebuild);
    }
}

// ---------------------------------------------------------------------------------------------
// TPopupMenu (Popup and CloseMenu are in MenusQt.cpp)

void TPopupMenu::SetPopupComponent(TComponent* Value)
{
    if (Value == popupComponent_) {
        return;
    }
    if (popupComponent_) {
        popupComponent_->RemoveFreeNotification(this);
    }
    popupComponent_ = Value;
    if (popupComponent_) {
        popupComponent_->FreeNotification(this);
    }
}

void TPopupMenu::DoPopup(TObject* Sender)
{
    if (OnPopup) {
        OnPopup(Sender);
    }
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation)
{
    TMenu::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == popupComponent_) {
        popupComponent_ = nullptr;
    }
}

TPopupMenu::~TPopupMenu()
{
    *alive_ = nullptr;
    CloseMenu();
}
