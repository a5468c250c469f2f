#pragma once

// Menus: the items tree (TMenuItem), main menus shown as a window's menu bar, and popup menus.
//
// A caption marks its accelerator with '&' ("&&" is a plain '&'); the caption "-" makes a
// separator. Items with an action follow the action's Caption, Enabled, Checked, Visible, Hint,
// ImageIndex and ShortCut, and clicking them executes it. Before a menu or submenu opens, the
// actions of its items are updated; a popup menu runs OnPopup first. Menus are shown with Qt's
// menus; an owner-drawn item (the menu's OwnerDraw, or an item with a draw event) is painted by
// its OnAdvancedDrawItem / OnDrawItem on a canvas and measured by OnMeasureItem. All calls
// belong on the user-interface thread.

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/Types.h"

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class TMenu;
class TMenuItem;
class TCustomImageList;

class PLATFORM_API EMenuError : public Exception
{
public:
    explicit EMenuError(const UnicodeString& Msg) : Exception(Msg) {}
};

// The caption that makes an item a separator.
inline constexpr const char16_t* cLineCaption = u"-";

// The caption without its accelerator marks ("&&" stays as one '&').
PLATFORM_API UnicodeString StripHotkey(const UnicodeString& Text);

enum TOwnerDrawStateItem : uint8_t
{
    odSelected,
    odGrayed,
    odDisabled,
    odChecked,
    odFocused,
    odDefault,
    odHotLight,
    odInactive,
    odNoAccel,
    odNoFocusRect,
    odReserved1,
    odReserved2,
    odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;

using TMenuDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, bool Selected)>;
using TAdvancedMenuDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State)>;
using TMenuMeasureItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;
using TMenuChangeEvent = std::function<void(TObject* Sender, TMenuItem* Source, bool Rebuild)>;

enum TFindItemKind : uint8_t
{
    fkCommand,
    fkHandle,
    fkShortCut
};

enum TPopupAlignment : uint8_t
{
    paLeft,
    paRight,
    paCenter
};

class PLATFORM_API TMenuItem : public TComponent
{
public:
    explicit TMenuItem(TComponent* AOwner);
    // Leaves its parent item and frees its own items.
    ~TMenuItem() override;

    // The items tree. An item has at most one parent: adding an item that already has one
    // raises EMenuError ("Menu inserted twice"), as does an index out of range ("Menu index
    // out of range").
    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int Index) const;
    TMenuItem* operator[](int Index) const { return Items(Index); }
    void Add(TMenuItem* Item);
    void Insert(int Index, TMenuItem* Item);
    // Takes the item out of the tree without freeing it.
    void Delete(int Index);
    void Remove(TMenuItem* Item);
    // Frees every item below this one.
    void Clear();
    // The child whose caption without accelerator marks is ACaption (case-insensitive), or null.
    TMenuItem* Find(const UnicodeString& ACaption) const;
    int IndexOf(TMenuItem* Item) const;
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const;
    void SetMenuIndex(int Value);
    // The menu whose tree holds the item, or null.
    TMenu* GetParentMenu() const;
    bool IsLine() const { return caption_ == cLineCaption; }

    const UnicodeString& Caption() const { return caption_; }
    void SetCaption(const UnicodeString& Value);
    bool Checked() const { return checked_; }
    // Checking a radio item unchecks the other radio items of its GroupIndex under the same
    // parent.
    void SetChecked(bool Value);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool Value);
    bool Visible() const { return visible_; }
    void SetVisible(bool Value);
    // The item shown in bold: what a double click on the parent would choose.
    bool Default() const { return default_; }
    void SetDefault(bool Value);
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool Value);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int Value);
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool Value);
    // A picture of the menu's Images (-1: none).
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int Value);
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut Value);
    const UnicodeString& Hint() const { return hint_; }
    void SetHint(const UnicodeString& Value);

    TBasicAction* Action() const;
    // The item takes the action's state and follows it; null unlinks it.
    void SetAction(TBasicAction* Value);

    // An enabled item: toggles an AutoCheck item, then runs OnClick when it is assigned, else its
    // action's Execute (with the item as ActionComponent).
    virtual void Click();
    // Updates the item's action.
    void InitiateAction();
    // Updates the actions of the items below this one (what a submenu does as it opens).
    void InitiateActions();

    // Whether the item is painted by the draw events (or the menu's OwnerDraw is on).
    bool IsOwnerDraw() const;
    // OnAdvancedDrawItem when assigned, else OnDrawItem, else the plain look.
    virtual void AdvancedDrawItem(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State, bool TopLevel);
    // Starts from the size of the plain look; OnMeasureItem may change it.
    virtual void MeasureItem(TCanvas* ACanvas, int& Width, int& Height);

    TNotifyEvent OnClick;
    TMenuDrawItemEvent OnDrawItem;
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
    TMenuMeasureItemEvent OnMeasureItem;

private:
    friend class TMenu;
    friend struct MenuItemAccess;
    // A property changed: the shown menus follow (Rebuild when items came or went).
    void MenuChanged(bool Rebuild);
    void UncheckRadioSiblings();
    void DrawPlain(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State, bool TopLevel);

    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr; // set on the root item of a menu
    std::vector<TMenuItem*> items_;
    UnicodeString caption_;
    UnicodeString hint_;
    bool checked_ = false;
    bool enabled_ = true;
    bool visible_ = true;
    bool default_ = false;
    bool radioItem_ = false;
    bool autoCheck_ = false;
    int groupIndex_ = 0;
    int imageIndex_ = -1;
    TShortCut shortCut_ = scNone;
    std::unique_ptr<TActionLink> actionLink_;
    // Shared with the shown Qt menus, which check it before they touch the item.
    std::shared_ptr<TMenuItem*> alive_;
};

class PLATFORM_API TMenu : public TComponent
{
public:
    explicit TMenu(TComponent* AOwner);
    // Frees the items tree with the menu.
    ~TMenu() override;

    // The root of the items tree (owned by the menu).
    TMenuItem* Items() const { return items_.get(); }
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* Value);
    // Every item is owner-drawn.
    bool OwnerDraw() const { return ownerDraw_; }
    void SetOwnerDraw(bool Value);

    // fkShortCut: the first item (depth first) with the shortcut. Items have no command ids or
    // menu handles here: the other kinds find nothing.
    TMenuItem* FindItem(int Value, TFindItemKind Kind) const;
    // A key press of the form: the item with the message's shortcut is clicked when it and its
    // parents are enabled, once the parents have updated the actions of their items. True when
    // an item was clicked.
    virtual bool IsShortCut(const TMessage& Message);
    bool ExecuteShortCut(TShortCut ShortCut);

    // Runs after an item of the menu changed (Rebuild: items came or went).
    TMenuChangeEvent OnChange;

    // A shown form of the menu (a window's menu bar; platform-internal): hears of changes and of
    // the menu going away.
    struct View
    {
        virtual ~View() = default;
        virtual void MenuChanged(TMenuItem* Source, bool Rebuild) = 0;
        virtual void MenuDestroyed() = 0;
    };
    void AddView(View* Value);
    void RemoveView(View* Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual void MenuChanged(TMenuItem* Source, bool Rebuild);
    // Paints an owner-drawn item that has no draw events of its own; false leaves it the plain
    // look. Menus with a look of their own (skinned ones) override it.
    virtual bool DrawMenuItem(TMenuItem* /*Item*/, TCanvas* /*ACanvas*/, const TRect& /*ARect*/,
                              TOwnerDrawState /*State*/)
    {
        return false;
    }

private:
    friend class TMenuItem;
    std::unique_ptr<TMenuItem> items_;
    TCustomImageList* images_ = nullptr;
    bool ownerDraw_ = false;
    std::vector<View*> views_;
};

// The menu of a form, shown as its window's menu bar (Platform::AttachMainMenu in MenusQt.h).
class PLATFORM_API TMainMenu : public TMenu
{
public:
    explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
};

class PLATFORM_API TPopupMenu : public TMenu
{
public:
    explicit TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

    // Runs OnPopup, updates the actions of the items, then shows the menu at the screen point
    // and waits until it closes; the chosen item is clicked after the menu closed (and OnClose
    // ran). Returns once that is done.
    virtual void Popup(int X, int Y);
    TPoint PopupPoint() const { return popupPoint_; }
    // Whether controls show the menu on a right click.
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool Value) { autoPopup_ = Value; }
    // The control the menu was last shown for (set by the control before Popup).
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* Value);
    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment Value) { alignment_ = Value; }
    // Closes the menu shown by Popup, as if the user had pressed Escape (nothing is clicked).
    void CloseMenu();

    TNotifyEvent OnPopup;
    TNotifyEvent OnClose;

protected:
    virtual void DoPopup(TObject* Sender);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TPoint popupPoint_;
    bool autoPopup_ = true;
    TComponent* popupComponent_ = nullptr;
    TPopupAlignment alignment_ = paLeft;
    QMenu* shownMenu_ = nullptr; // while Popup waits
    // Cleared when the menu is freed, also while its Popup still waits.
    std::shared_ptr<TPopupMenu*> alive_ = std::make_shared<TPopupMenu*>(this);

public:
    ~TPopupMenu() override;
};
