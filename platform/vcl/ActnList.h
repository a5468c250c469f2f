#pragma once

// Actions and action lists, and the keyboard shortcuts they carry.
//
// An action is a command with its state (Caption, Enabled, Checked, Visible, Hint, ImageIndex,
// ShortCut); clients (menu items, buttons) hold an action link and follow that state. Update
// asks the action list's OnUpdate, then the application's update hook, then the action's own
// OnUpdate, the first that handles it ending the walk; Execute does the same with the
// OnExecute events. A TCustomAction updates itself before it executes and runs nothing while
// disabled. All calls belong on the user-interface thread.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Messages.h"

#include <functional>
#include <memory>
#include <vector>

class TBasicAction;
class TContainedAction;
class TControl;
class TCustomAction;
class TCustomActionList;
class TCustomImageList;

// ---------------------------------------------------------------------------------------------
// Shortcuts: the virtual-key code in the low byte, the modifiers in the high bits.

using TShortCut = uint16_t;
constexpr TShortCut scNone = 0;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// scNone when Key does not fit in a byte. Only Shift, Ctrl and Alt of Shift count.
PLATFORM_API TShortCut ShortCut(WORD Key, TShiftState Shift);
PLATFORM_API void ShortCutToKey(TShortCut ShortCut, WORD& Key, TShiftState& Shift);
// "Shift+Ctrl+S", "Alt+F4", "Del": the modifiers in the order Shift, Ctrl, Alt, then the key's
// name. A key without a name gives an empty text.
PLATFORM_API UnicodeString ShortCutToText(TShortCut ShortCut);
// The reverse, case-insensitive; the modifiers may come in any order ("Ctrl+Shift+S" too, and
// "^" for Ctrl). scNone when the text names no key.
PLATFORM_API TShortCut TextToShortCut(const UnicodeString& Text);
// The shortcut of a WM_KEYDOWN / WM_SYSKEYDOWN message: the key from WParam, Alt from bit 29 of
// the key data in LParam, Shift and Ctrl from the keyboard state while the message is handled.
PLATFORM_API TShortCut ShortCutFromMessage(const TMessage& Message);

// ---------------------------------------------------------------------------------------------
// Action links

// What ties a client to its action. The client owns its link; the action only knows it.
class PLATFORM_API TBasicActionLink : public TObject
{
public:
    explicit TBasicActionLink(TObject* AClient) : client_(AClient) {}
    // Leaves the action's list of clients (also while the action executes for it).
    ~TBasicActionLink() override;

    TBasicAction* Action() const { return action_; }
    // Leaves the old action's clients, joins the new one's (null: none).
    virtual void SetAction(TBasicAction* Value);
    TObject* Client() const { return client_; }
    // The action executes with the client as its ActionComponent for the time of the call.
    virtual bool Execute(TComponent* AComponent = nullptr);
    virtual bool Update();

    // Runs after the action changed (the client reads the action's state again).
    TNotifyEvent OnChange;

protected:
    friend class TBasicAction;
    virtual void Change();

private:
    TObject* client_;
    TBasicAction* action_ = nullptr;
    // Cleared when the link is freed, also while its Execute still runs.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A link that hands each property of a TCustomAction to its client as it changes. Clients
// derive from it and override the setters of the properties they show.
class PLATFORM_API TActionLink : public TBasicActionLink
{
public:
    using TBasicActionLink::TBasicActionLink;

    virtual void SetCaption(const UnicodeString& /*Value*/) {}
    virtual void SetChecked(bool /*Value*/) {}
    virtual void SetEnabled(bool /*Value*/) {}
    virtual void SetHint(const UnicodeString& /*Value*/) {}
    virtual void SetImageIndex(int /*Value*/) {}
    virtual void SetShortCut(TShortCut /*Value*/) {}
    virtual void SetVisible(bool /*Value*/) {}
    virtual void SetGroupIndex(int /*Value*/) {}
    virtual void SetAutoCheck(bool /*Value*/) {}
};

// A control's link to its action: the control shows the action's Caption, Enabled, Visible and
// Hint (a check box also its Checked). The control's click runs Execute(control), which updates
// the action first and runs nothing while it is disabled. The control owns the link.
class PLATFORM_API TControlActionLink : public TActionLink
{
public:
    explicit TControlActionLink(TControl* AClient);

    // Also hands the new action's state to the control.
    void SetAction(TBasicAction* Value) override;
    void SetCaption(const UnicodeString& Value) override;
    void SetChecked(bool Value) override;
    void SetEnabled(bool Value) override;
    void SetHint(const UnicodeString& Value) override;
    void SetVisible(bool Value) override;

private:
    TControl* control_;
};

// ---------------------------------------------------------------------------------------------
// Actions

class PLATFORM_API TBasicAction : public TComponent
{
public:
    explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
    // The clients' links lose their action.
    ~TBasicAction() override;

    // OnExecute / OnUpdate when assigned; returns whether one ran.
    virtual bool Execute();
    virtual bool Update();
    // What a shortcut of the action does: Execute.
    virtual bool HandleShortCut() { return Execute(); }

    // The client that started the current Execute (a menu item, a button), else null.
    TComponent* ActionComponent() const { return actionComponent_; }
    // Forgotten when that component is freed.
    void SetActionComponent(TComponent* Value);

    void RegisterChanges(TBasicActionLink* Value);
    void UnRegisterChanges(TBasicActionLink* Value);
    int ClientCount() const { return static_cast<int>(clients_.size()); }

    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;
    TNotifyEvent OnChange;

protected:
    // Tells every client link and OnChange.
    virtual void Change();
    void Notification(TComponent* AComponent, TOperation Operation) override;
    const std::vector<TBasicActionLink*>& Clients() const { return clients_; }

private:
    std::vector<TBasicActionLink*> clients_;
    TComponent* actionComponent_ = nullptr;
};

// An action that belongs to an action list.
class PLATFORM_API TContainedAction : public TBasicAction
{
public:
    explicit TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}
    ~TContainedAction() override;

    // The list's OnExecute, then the application's execute hook, then the action's OnExecute;
    // the first that reports the action handled ends the walk.
    bool Execute() override;
    // Likewise with the OnUpdate events (the list's only while the list is not suspended).
    bool Update() override;

    TCustomActionList* ActionList() const { return actionList_; }
    // Leaves the old list and joins the end of the new one (null: none).
    void SetActionList(TCustomActionList* Value);
    int Index() const;
    const UnicodeString& Category() const { return category_; }
    void SetCategory(const UnicodeString& Value) { category_ = Value; }

private:
    friend class TCustomActionList;
    TCustomActionList* actionList_ = nullptr;
    UnicodeString category_;
};

class PLATFORM_API TCustomAction : public TContainedAction
{
public:
    explicit TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}

    // Updates first; a disabled action runs nothing and answers false. An enabled AutoCheck
    // action toggles Checked before its handlers run (a checked one of a group stays checked).
    bool Execute() override;
    // When no update handler took the action and DisableIfNoHandler is on (the default), an
    // enabled action without an OnExecute handler becomes disabled.
    bool Update() override;

    const UnicodeString& Caption() const { return caption_; }
    void SetCaption(const UnicodeString& Value);
    bool Checked() const { return checked_; }
    // Checking an action of a group (GroupIndex > 0) unchecks the others of the group in its
    // action list.
    void SetChecked(bool Value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    const UnicodeString& Hint() const { return hint_; }
    void SetHint(const UnicodeString& Value);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut Value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int Value);
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool Value);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int Value) { helpContext_ = Value; }
    bool DisableIfNoHandler() const { return disableIfNoHandler_; }
    void SetDisableIfNoHandler(bool Value) { disableIfNoHandler_ = Value; }

    // Sends every property to one link (a client that has just joined).
    void SendState(TActionLink* Link) const;

private:
    template <typename F> void ForEachLink(F f);

    UnicodeString caption_;
    UnicodeString hint_;
    bool checked_ = false;
    bool checking_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    int imageIndex_ = -1;
    TShortCut shortCut_ = scNone;
    int groupIndex_ = 0;
    bool autoCheck_ = false;
    int helpContext_ = 0;
    bool disableIfNoHandler_ = true;
};

class PLATFORM_API TAction : public TCustomAction
{
public:
    explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

// ---------------------------------------------------------------------------------------------
// Action lists

using TActionEvent = std::function<void(TBasicAction* Action, bool& Handled)>;

enum TActionListState : uint8_t
{
    asNormal,
    asSuspended,
    asSuspendedEnabled
};

class PLATFORM_API TCustomActionList : public TComponent
{
public:
    explicit TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {}
    // Frees the actions of the list, as the class library does.
    ~TCustomActionList() override;

    int ActionCount() const { return static_cast<int>(actions_.size()); }
    // EListError out of range.
    TContainedAction* Actions(int Index) const;
    TContainedAction* operator[](int Index) const { return Actions(Index); }

    // OnExecute / OnUpdate of the list for Action; true when the handler reported it handled.
    virtual bool ExecuteAction(TBasicAction* Action);
    virtual bool UpdateAction(TBasicAction* Action);
    // Updates every action of the list.
    void UpdateActions();

    // A key press of the form: the first TCustomAction whose ShortCut is the message's runs
    // (updated first, executed when enabled). True when it ran.
    virtual bool IsShortCut(const TMessage& Message);
    // The same for a shortcut value.
    bool ExecuteShortCut(TShortCut ShortCut);

    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* Value);
    TActionListState State() const { return state_; }
    // Suspended: no update handlers of the list run; asSuspendedEnabled also enables every
    // action of the list.
    void SetState(TActionListState Value);

    TActionEvent OnExecute;
    TActionEvent OnUpdate;
    TNotifyEvent OnChange;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TContainedAction;
    void AddAction(TContainedAction* Action);
    void RemoveAction(TContainedAction* Action);

    std::vector<TContainedAction*> actions_;
    TCustomImageList* images_ = nullptr;
    TActionListState state_ = asNormal;
};

class PLATFORM_API TActionList : public TCustomActionList
{
public:
    explicit TActionList(TComponent* AOwner) : TCustomActionList(AOwner) {}
};

// The application's action hooks (TApplication's OnActionExecute and OnActionUpdate): asked after
// the action list's handler and before the action's own. Empty by default.
PLATFORM_API TActionEvent& ApplicationActionExecuteHook();
PLATFORM_API TActionEvent& ApplicationActionUpdateHook();
