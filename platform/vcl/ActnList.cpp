#include "platform/vcl/ActnList.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/WinUser.h"

#include <QGuiApplication>

#include <algorithm>
#include <string>

// ---------------------------------------------------------------------------------------------
// Shortcuts

namespace {

constexpr TShortCut kModifierBits = scShift | scCtrl | scAlt;

// The name of a key as shortcut texts write it; empty for keys without one.
UnicodeString KeyName(WORD key)
{
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        return UnicodeString(static_cast<char16_t>(key));
    }
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) {
        return UnicodeString(static_cast<char16_t>(u'0' + (key - VK_NUMPAD0)));
    }
    if (key >= VK_F1 && key <= VK_F1 + 23) {
        return UnicodeString(u"F") + UnicodeString(std::to_string(key - VK_F1 + 1));
    }
    switch (key) {
    case VK_BACK:
        return u"BkSp";
    case VK_TAB:
        return u"Tab";
    case VK_RETURN:
        return u"Enter";
    case VK_ESCAPE:
        return u"Esc";
    case VK_SPACE:
        return u"Space";
    case VK_PRIOR:
        return u"PgUp";
    case VK_NEXT:
        return u"PgDn";
    case VK_END:
        return u"End";
    case VK_HOME:
        return u"Home";
    case VK_LEFT:
        return u"Left";
    case VK_UP:
        return u"Up";
    case VK_RIGHT:
        return u"Right";
    case VK_DOWN:
        return u"Down";
    case VK_INSERT:
        return u"Ins";
    case VK_DELETE:
        return u"Del";
    // The keys the keyboard names itself (a US layout's key names).
    case VK_MULTIPLY:
        return u"Num *";
    case VK_ADD:
        return u"Num +";
    case VK_SUBTRACT:
        return u"Num -";
    case 0x6E:
        return u"Num Del";
    case VK_DIVIDE:
        return u"Num /";
    case 0xBA:
        return u";";
    case 0xBB:
        return u"=";
    case 0xBC:
        return u",";
    case 0xBD:
        return u"-";
    case 0xBE:
        return u".";
    case 0xBF:
        return u"/";
    case 0xC0:
        return u"`";
    case 0xDB:
        return u"[";
    case 0xDC:
        return u"\\";
    case 0xDD:
        return u"]";
    case 0xDE:
        return u"'";
    default:
        return UnicodeString();
    }
}

// Removes Front from the start of Text when Text starts with it (case-insensitive).
bool TakeFront(UnicodeString& text, const UnicodeString& front)
{
    if (text.Length() < front.Length() || !SameText(text.SubString(1, front.Length()), front)) {
        return false;
    }
    text.Delete(1, front.Length());
    return true;
}

} // namespace

TShortCut ShortCut(WORD Key, TShiftState Shift)
{
    if (Key > 0xFF) {
        return scNone;
    }
    TShortCut result = Key;
    if (Shift.Contains(ssShift)) {
        result |= scShift;
    }
    if (Shift.Contains(ssCtrl)) {
        result |= scCtrl;
    }
    if (Shift.Contains(ssAlt)) {
        result |= scAlt;
    }
    return result;
}

void ShortCutToKey(TShortCut ShortCut, WORD& Key, TShiftState& Shift)
{
    Key = static_cast<WORD>(ShortCut & ~kModifierBits);
    Shift = TShiftState();
    if (ShortCut & scShift) {
        Shift << ssShift;
    }
    if (ShortCut & scCtrl) {
        Shift << ssCtrl;
    }
    if (ShortCut & scAlt) {
        Shift << ssAlt;
    }
}

UnicodeString ShortCutToText(TShortCut ShortCut)
{
    UnicodeString name = KeyName(static_cast<WORD>(ShortCut & 0xFF));
    if (name.IsEmpty()) {
        return UnicodeString();
    }
    UnicodeString result;
    if (ShortCut & scShift) {
        result += u"Shift+";
    }
    if (ShortCut & scCtrl) {
        result += u"Ctrl+";
    }
    if (ShortCut & scAlt) {
        result += u"Alt+";
    }
    return result + name;
}

TShortCut TextToShortCut(const UnicodeString& Text)
{
    UnicodeString text = Text;
    TShortCut shift = 0;
    for (;;) {
        if (TakeFront(text, u"Shift+")) {
            shift |= scShift;
        } else if (TakeFront(text, u"^") || TakeFront(text, u"Ctrl+")) {
            shift |= scCtrl;
        } else if (TakeFront(text, u"Alt+")) {
            shift |= scAlt;
        } else {
            break;
        }
    }
    if (text.IsEmpty()) {
        return scNone;
    }
    // The first key whose name matches: digits are the main row's, not the keypad's.
    for (WORD key = 0x08; key <= 0xFF; ++key) {
        UnicodeString name = KeyName(key);
        if (!name.IsEmpty() && SameText(name, text)) {
            return static_cast<TShortCut>(key | shift);
        }
    }
    return scNone;
}

TShortCut ShortCutFromMessage(const TMessage& Message)
{
    constexpr LPARAM kAltDown = 0x20000000;
    TShiftState shift;
    // The keyboard state of the event being handled, as GetKeyState reports it.
    Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
    if (modifiers & Qt::ShiftModifier) {
        shift << ssShift;
    }
    if (modifiers & Qt::ControlModifier) {
        shift << ssCtrl;
    }
    if (Message.LParam & kAltDown) {
        shift << ssAlt;
    }
    return ShortCut(static_cast<WORD>(Message.WParam), shift);
}

// ---------------------------------------------------------------------------------------------
// Action links

TBasicActionLink::~TBasicActionLink()
{
    *alive_ = false;
    if (action_) {
        action_->UnRegisterChanges(this);
    }
}

void TBasicActionLink::SetAction(TBasicAction* Value)
{
    if (Value == action_) {
        return;
    }
    if (action_) {
        action_->UnRegisterChanges(this);
    }
    action_ = Value;
    if (action_) {
        action_->RegisterChanges(this);
    }
}

bool TBasicActionLink::Execute(TComponent* AComponent)
{
    if (!action_) {
        return false;
    }
    TBasicAction* action = action_;
    action->SetActionComponent(AComponent);
    struct Reset
    {
        TBasicActionLink* link;
        std::shared_ptr<bool> alive;
        ~Reset()
        {
            // The handler may have freed the client (and its link) or the action.
            if (*alive && link->action_) {
                link->action_->SetActionComponent(nullptr);
            }
        }
    } reset{this, alive_};
    return action->Execute();
}

bool TBasicActionLink::Update()
{
    return action_ && action_->Update();
}

void TBasicActionLink::Change()
{
    if (OnChange) {
        OnChange(action_);
    }
}

TControlActionLink::TControlActionLink(TControl* AClient) : TActionLink(AClient), control_(AClient) {}

void TControlActionLink::SetAction(TBasicAction* Value)
{
    TActionLink::SetAction(Value);
    if (auto* custom = dynamic_cast<TCustomAction*>(Value)) {
        custom->SendState(this);
    }
}

void TControlActionLink::SetCaption(const UnicodeString& Value)
{
    control_->SetCaption(Value);
}

void TControlActionLink::SetChecked(bool Value)
{
    // A check box's OnClick runs when Checked changes, as the class library does it.
    if (auto* box = dynamic_cast<TCheckBox*>(control_)) {
        box->SetChecked(Value);
    }
}

void TControlActionLink::SetEnabled(bool Value)
{
    control_->SetEnabled(Value);
}

void TControlActionLink::SetHint(const UnicodeString& Value)
{
    control_->SetHint(Value);
}

void TControlActionLink::SetVisible(bool Value)
{
    control_->SetVisible(Value);
}

// ---------------------------------------------------------------------------------------------
// Actions

TBasicAction::~TBasicAction()
{
    Destroying();
    while (!clients_.empty()) {
        TBasicActionLink* link = clients_.back();
        clients_.pop_back();
        link->action_ = nullptr;
        link->Change();
    }
}

bool TBasicAction::Execute()
{
    if (!OnExecute) {
        return false;
    }
    OnExecute(this);
    return true;
}

bool TBasicAction::Update()
{
    if (!OnUpdate) {
        return false;
    }
    OnUpdate(this);
    return true;
}

void TBasicAction::SetActionComponent(TComponent* Value)
{
    if (Value == actionComponent_) {
        return;
    }
    if (actionComponent_) {
        actionComponent_->RemoveFreeNotification(this);
    }
    actionComponent_ = Value;
    if (actionComponent_) {
        actionComponent_->FreeNotification(this);
    }
}

void TBasicAction::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == actionComponent_) {
        actionComponent_ = nullptr;
    }
}

void TBasicAction::RegisterChanges(TBasicActionLink* Value)
{
    if (Value && std::find(clients_.begin(), clients_.end(), Value) == clients_.end()) {
        clients_.push_back(Value);
        Value->action_ = this;
    }
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Value)
{
    auto it = std::find(clients_.begin(), clients_.end(), Value);
    if (it != clients_.end()) {
        clients_.erase(it);
        Value->action_ = nullptr;
    }
}

void TBasicAction::Change()
{
    // A client may leave while it hears of the change: walk a copy.
    std::vector<TBasicActionLink*> links = clients_;
    for (TBasicActionLink* link : links) {
        if (std::find(clients_.begin(), clients_.end(), link) != clients_.end()) {
            link->Change();
        }
    }
    if (OnChange) {
        OnChange(this);
    }
}

TContainedAction::~TContainedAction()
{
    SetActionList(nullptr);
}

bool TContainedAction::Execute()
{
    if (actionList_ && actionList_->ExecuteAction(this)) {
        return true;
    }
    if (TActionEvent& hook = ApplicationActionExecuteHook()) {
        bool handled = false;
        hook(this, handled);
        if (handled) {
            return true;
        }
    }
    return TBasicAction::Execute();
}

bool TContainedAction::Update()
{
    if (actionList_ && actionList_->UpdateAction(this)) {
        return true;
    }
    if (TActionEvent& hook = ApplicationActionUpdateHook()) {
        bool handled = false;
        hook(this, handled);
        if (handled) {
            return true;
        }
    }
    return TBasicAction::Update();
}

void TContainedAction::SetActionList(TCustomActionList* Value)
{
    if (Value == actionList_) {
        return;
    }
    if (actionList_) {
        actionList_->RemoveAction(this);
    }
    if (Value) {
        Value->AddAction(this);
    }
}

int TContainedAction::Index() const
{
    if (!actionList_) {
        return -1;
    }
    const auto& list = actionList_->actions_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

template <typename F> void TCustomAction::ForEachLink(F f)
{
    std::vector<TBasicActionLink*> links = Clients();
    for (TBasicActionLink* link : links) {
        if (auto* actionLink = dynamic_cast<TActionLink*>(link)) {
            f(actionLink);
        }
    }
}

bool TCustomAction::Execute()
{
    Update();
    if (!enabled_) {
        return false;
    }
    if (autoCheck_ && (!checked_ || groupIndex_ == 0)) {
        SetChecked(!checked_);
    }
    return TContainedAction::Execute();
}

bool TCustomAction::Update()
{
    bool handled = TContainedAction::Update();
    // Nothing could run the action: it shows as disabled (it is never enabled here).
    if (!handled && enabled_ && disableIfNoHandler_ && !OnExecute) {
        SetEnabled(false);
    }
    return handled;
}

void TCustomAction::SetCaption(const UnicodeString& Value)
{
    if (Value == caption_) {
        return;
    }
    caption_ = Value;
    ForEachLink([&](TActionLink* l) { l->SetCaption(Value); });
    Change();
}

void TCustomAction::SetChecked(bool Value)
{
    if (checking_ || Value == checked_) {
        return;
    }
    checking_ = true;
    try {
        checked_ = Value;
        ForEachLink([&](TActionLink* l) { l->SetChecked(Value); });
        if (groupIndex_ > 0 && Value && ActionList()) {
            for (int i = 0; i < ActionList()->ActionCount(); ++i) {
                auto* other = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
                if (other && other != this && other->groupIndex_ == groupIndex_) {
                    other->SetChecked(false);
                }
            }
        }
        Change();
    } catch (...) {
        checking_ = false;
        throw;
    }
    checking_ = false;
}

void TCustomAction::SetEnabled(bool Value)
{
    if (ActionList() && ActionList()->State() == asSuspendedEnabled) {
        Value = true;
    }
    if (Value == enabled_) {
        return;
    }
    enabled_ = Value;
    ForEachLink([&](TActionLink* l) { l->SetEnabled(Value); });
    Change();
}

void TCustomAction::SetVisible(bool Value)
{
    if (Value == visible_) {
        return;
    }
    visible_ = Value;
    ForEachLink([&](TActionLink* l) { l->SetVisible(Value); });
    Change();
}

void TCustomAction::SetHint(const UnicodeString& Value)
{
    if (Value == hint_) {
        return;
    }
    hint_ = Value;
    ForEachLink([&](TActionLink* l) { l->SetHint(Value); });
    Change();
}

void TCustomAction::SetImageIndex(int Value)
{
    if (Value == imageIndex_) {
        return;
    }
    imageIndex_ = Value;
    ForEachLink([&](TActionLink* l) { l->SetImageIndex(Value); });
    Change();
}

void TCustomAction::SetShortCut(TShortCut Value)
{
    if (Value == shortCut_) {
        return;
    }
    shortCut_ = Value;
    ForEachLink([&](TActionLink* l) { l->SetShortCut(Value); });
    Change();
}

void TCustomAction::SetGroupIndex(int Value)
{
    if (Value == groupIndex_) {
        return;
    }
    groupIndex_ = Value;
    // A checked action joining a group unchecks the group's other checked actions.
    if (checked_ && groupIndex_ > 0 && ActionList()) {
        for (int i = 0; i < ActionList()->ActionCount(); ++i) {
            auto* other = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
            if (other && other != this && other->groupIndex_ == groupIndex_) {
                other->SetChecked(false);
            }
        }
    }
    ForEachLink([&](TActionLink* l) { l->SetGroupIndex(Value); });
    Change();
}

void TCustomAction::SetAutoCheck(bool Value)
{
    if (Value == autoCheck_) {
        return;
    }
    autoCheck_ = Value;
    ForEachLink([&](TActionLink* l) { l->SetAutoCheck(Value); });
    Change();
}

void TCustomAction::SendState(TActionLink* Link) const
{
    Link->SetCaption(caption_);
    Link->SetChecked(checked_);
    Link->SetEnabled(enabled_);
    Link->SetHint(hint_);
    Link->SetImageIndex(imageIndex_);
    Link->SetShortCut(shortCut_);
    Link->SetVisible(visible_);
    Link->SetGroupIndex(groupIndex_);
    Link->SetAutoCheck(autoCheck_);
}

// ---------------------------------------------------------------------------------------------
// Action lists

TCustomActionList::~TCustomActionList()
{
    Destroying();
    while (!actions_.empty()) {
        delete actions_.back(); // leaves the list (and its owner) on its way out
    }
}

TContainedAction* TCustomActionList::Actions(int Index) const
{
    if (Index < 0 || Index >= ActionCount()) {
        throw EListError(u"List index out of bounds (" + UnicodeString(std::to_string(Index)) + u")");
    }
    return actions_[static_cast<size_t>(Index)];
}

bool TCustomActionList::ExecuteAction(TBasicAction* Action)
{
    bool handled = false;
    if (OnExecute) {
        OnExecute(Action, handled);
    }
    return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* Action)
{
    bool handled = false;
    if (state_ == asNormal && OnUpdate) {
        OnUpdate(Action, handled);
    }
    return handled;
}

void TCustomActionList::UpdateActions()
{
    std::vector<TContainedAction*> actions = actions_;
    for (TContainedAction* action : actions) {
        if (std::find(actions_.begin(), actions_.end(), action) != actions_.end()) {
            action->Update();
        }
    }
}

bool TCustomActionList::IsShortCut(const TMessage& Message)
{
    return ExecuteShortCut(ShortCutFromMessage(Message));
}

bool TCustomActionList::ExecuteShortCut(TShortCut ShortCut)
{
    if (ShortCut == scNone) {
        return false;
    }
    for (TContainedAction* action : actions_) {
        auto* custom = dynamic_cast<TCustomAction*>(action);
        if (custom && custom->ShortCut() == ShortCut) {
            return custom->HandleShortCut();
        }
    }
    return false;
}

void TCustomActionList::SetImages(TCustomImageList* Value)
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
    if (OnChange) {
        OnChange(this);
    }
}

void TCustomActionList::SetState(TActionListState Value)
{
    if (Value == state_) {
        return;
    }
    state_ = Value;
    if (state_ == asSuspendedEnabled) {
        for (TContainedAction* action : actions_) {
            if (auto* custom = dynamic_cast<TCustomAction*>(action)) {
                custom->SetEnabled(true);
            }
        }
    }
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == images_) {
        images_ = nullptr;
    }
}

void TCustomActionList::AddAction(TContainedAction* Action)
{
    actions_.push_back(Action);
    Action->actionList_ = this;
    if (OnChange) {
        OnChange(this);
    }
}

void TCustomActionList::RemoveAction(TContainedAction* Action)
{
    auto it = std::find(actions_.begin(), actions_.end(), Action);
    if (it != actions_.end()) {
        actions_.erase(it);
    }
    Action->actionList_ = nullptr;
    if (OnChange && !(ComponentState() & csDestroying)) {
        OnChange(this);
    }
}

TActionEvent& ApplicationActionExecuteHook()
{
    static TActionEvent hook;
    return hook;
}

TActionEvent& ApplicationActionUpdateHook()
{
    static TActionEvent hook;
    return hook;
}
