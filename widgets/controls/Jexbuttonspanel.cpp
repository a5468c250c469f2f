/*
 * Keeps one child button for each collection item and turns mouse input on those buttons into
 * clicks, group selection and drag swaps. Adding or removing an item travels through Notify and
 * DoItemChange to ItemChange, which makes or deletes the button. A changed item property travels
 * through Changed and Update to Redraw, which copies that item onto its button, or lays out the
 * whole grid when no item is named. FButtons ties item IDs to buttons in creation order, and its
 * positions are the indexes used by clicks and by ItemIndex. The grid itself follows the order of
 * the collection.
 */
#include "widgets/controls/Jexbuttonspanel.h"

#include "platform/vcl/TypInfo.h"
#include "platform/win/WinInput.h"
#include "platform/win/gdi/WinGdi.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The group index of the buttons in group style.
constexpr int kGroupIndex = 7;

// What the translation and skin packs set by name.
bool PublishButtonsPanel()
{
    TPropertyTable<TJEXButtonItem, TPersistent>()
        .Add<&TJEXButtonItem::Action, &TJEXButtonItem::SetAction>(u"Action")
        .Add<&TJEXButtonItem::ImageIndex, &TJEXButtonItem::SetImageIndex>(u"ImageIndex")
        .Add<&TJEXButtonItem::SkinDataName, &TJEXButtonItem::SetSkinDataName>(u"SkinDataName");
    TPropertyTable<TJEXButtonsPanel, TspSkinPanel>()
        .Add<&TJEXButtonsPanel::Items, &TJEXButtonsPanel::SetItems>(u"Items")
        .Add<&TJEXButtonsPanel::GroupStyle, &TJEXButtonsPanel::SetGroupStyle>(u"GroupStyle")
        .Add<&TJEXButtonsPanel::ButtonWidth, &TJEXButtonsPanel::SetButtonWidth>(u"ButtonWidth")
        .Add<&TJEXButtonsPanel::ButtonHeight, &TJEXButtonsPanel::SetButtonHeight>(u"ButtonHeight")
        .Add<&TJEXButtonsPanel::ButtonMargin, &TJEXButtonsPanel::SetButtonMargin>(u"ButtonMargin")
        .Add<&TJEXButtonsPanel::Margin, &TJEXButtonsPanel::SetMargin>(u"Margin")
        .Add<&TJEXButtonsPanel::ImageList, &TJEXButtonsPanel::SetImageList>(u"ImageList")
        .Add<&TJEXButtonsPanel::DragButtons, &TJEXButtonsPanel::SetDragButtons>(u"DragButtons")
        .Add<&TJEXButtonsPanel::ItemIndex, &TJEXButtonsPanel::SetItemIndex>(u"ItemIndex");
    return true;
}

} // namespace

// ---- TJEXButtonItem -------------------------------------------------------------------------

TJEXButtonItem::TJEXButtonItem(TCollection* Collection) : TCollectionItem(Collection) {}

// The fields are written directly so that one Changed call covers all three, where the setters
// would announce each separately. The item's ID is not copied, so it stays tied to the button it
// already has.
void TJEXButtonItem::Assign(TPersistent* Source)
{
    if (auto* item = dynamic_cast<TJEXButtonItem*>(Source)) {
        FAction = item->FAction;
        FImageIndex = item->FImageIndex;
        FSkinDataName = item->FSkinDataName;
        Changed(false);
        return;
    }
    TCollectionItem::Assign(Source);
}

// The item only refers to the action and does not own it. The equality test spares a redraw of the
// button when nothing changed; the other setters do the same.
void TJEXButtonItem::SetAction(TBasicAction* Value)
{
    if (Value != FAction) {
        FAction = Value;
        Changed(false);
    }
}

void TJEXButtonItem::SetImageIndex(int Value)
{
    if (Value != FImageIndex) {
        FImageIndex = Value;
        Changed(false);
    }
}

void TJEXButtonItem::SetSkinDataName(const UnicodeString& Value)
{
    if (!(Value == FSkinDataName)) {
        FSkinDataName = Value;
        Changed(false);
    }
}

// ---- TJEXButtonsCollection ------------------------------------------------------------------

TJEXButtonsCollection::TJEXButtonsCollection(TJEXButtonsPanel* APanel)
    : TCollection(TCollectionItemClass::Of<TJEXButtonItem>()), FPanel(APanel)
{
}

TPersistent* TJEXButtonsCollection::Owner() const
{
    return FPanel;
}

void TJEXButtonsCollection::DoItemChange(TCollectionItem* Item, TCollectionNotification Action)
{
    // Calling an empty std::function throws, so a collection without a handler has to be caught
    // here.
    if (OnItemChange) {
        OnItemChange(Item, Action);
    }
}

void TJEXButtonsCollection::Notify(TCollectionItem* Item, TCollectionNotification Action)
{
    // The panel's handler runs before the base class sees the notice. The item still exists then,
    // and DeleteButton needs its ID.
    DoItemChange(Item, Action);
    TCollection::Notify(Item, Action);
}

void TJEXButtonsCollection::Update(TCollectionItem* Item)
{
    // An item means that only its button has to be refreshed. Null means that the collection as a
    // whole changed, and then only positions and sizes are set again.
    if (FPanel) {
        if (Item) {
            FPanel->Redraw(Item);
        } else {
            FPanel->Redraw();
        }
    }
    TCollection::Update(Item);
}

// ---- TJEXDragButton and TJEXDragObject ------------------------------------------------------

TJEXDragButton::TJEXDragButton(TComponent* AOwner) : TspSkinButton(AOwner)
{
    // Lets the drag image be drawn while the pointer is over this control; the panel sets the same
    // flag for the space between the buttons.
    SetControlStyle(ControlStyle() << csDisplayDragImage);
}

TJEXDragButton::~TJEXDragButton() = default;

TDragImageList* TJEXDragButton::GetDragImages()
{
    // The list is made at the first drag, then emptied and refilled at each later one. It stays
    // owned by the button, so the caller must not free the returned pointer.
    if (!FDragImages) {
        FDragImages = std::make_unique<TDragImageList>(nullptr);
    }
    FDragImages->Clear();
    FDragImages->SetSize(Width(), Height());
    // The button as it shows now.
    TBitmap snapshot;
    snapshot.SetSize(Width(), Height());
    // The pixels are copied from the button's own window. The device context is borrowed and must
    // be given back with ReleaseDC.
    HDC dc = GetDC(Handle());
    BitBlt(snapshot.Canvas()->Handle(), 0, 0, Width(), Height(), dc, 0, 0, SRCCOPY);
    ReleaseDC(Handle(), dc);
    // Pixels of the colour clBtnFace become transparent in the drag image.
    FDragImages->AddMasked(&snapshot, clBtnFace);
    POINT cursor{};
    GetCursorPos(&cursor);
    // With the button's client area starting at screen (100, 200) and the pointer at (110, 215),
    // the hot spot is (10, 15), so the image hangs from the point where it was gripped.
    const TPoint hot = ScreenToClient(TPoint(cursor.x, cursor.y));
    FDragImages->SetDragImage(0, hot.x, hot.y);
    return FDragImages.get();
}

TCursor TJEXDragObject::GetDragCursor(bool Accepted, int X, int Y)
{
    return TDragControlObjectEx::GetDragCursor(Accepted, X, Y);
}

// ---- TJEXButtonsPanel -----------------------------------------------------------------------

TJEXButtonsPanel::TJEXButtonsPanel(TComponent* AOwner)
    : TspSkinPanel(AOwner), FItems(std::make_unique<TJEXButtonsCollection>(this))
{
    // Must be set before any item is added, since AddButton is reached only through this handler
    // from the collection.
    FItems->OnItemChange = [this](TCollectionItem* Item, TCollectionNotification Action) {
        ItemChange(Item, Action);
    };
    SetSkinDataName(u"panel");
    SetControlStyle(ControlStyle() << csDisplayDragImage);
    // A function-level static is initialised once, so the property tables are filled by the first
    // panel made and not again by later ones.
    static const bool published = PublishButtonsPanel();
    (void)published;
}

TJEXButtonsPanel::~TJEXButtonsPanel()
{
    // Set before the items go, because ItemChange calls Redraw after each removal and must not lay
    // out a panel that is being taken down.
    FDestroying = true;
    // Freeing the items frees their buttons through ItemChange.
    FItems.reset();
    // Drops the entries only; the vector holds plain pointers and deletes no button.
    FButtons.clear();
}

// Copies into the panel's own collection, so the caller keeps Value and the OnItemChange handler
// stays in place. Null and the panel's own collection are ignored.
void TJEXButtonsPanel::SetItems(TJEXButtonsCollection* Value)
{
    if (Value && Value != FItems.get()) {
        FItems->Assign(Value);
    }
}

void TJEXButtonsPanel::ItemChange(TCollectionItem* Item, TCollectionNotification Action)
{
    // The button must exist before Redraw(Item), which finds it through FButtons. The second
    // Redraw then gives it its grid cell.
    if (Action == cnAdded) {
        AddButton(Item);
        Redraw(Item);
        Redraw();
    } else {
        // Every action other than cnAdded counts as a removal. If an item is announced twice on
        // its way out, the second call finds no entry and DeleteButton returns at once.
        DeleteButton(Item);
        Redraw();
    }
}

void TJEXButtonsPanel::AddButton(TCollectionItem* Item)
{
    FButtons.push_back(Entry{Item->ID(), CreateButton(Item)});
}

void TJEXButtonsPanel::DeleteButton(TCollectionItem* Item)
{
    const auto it = std::find_if(FButtons.begin(), FButtons.end(),
                                 [&](const Entry& e) { return e.ItemID == Item->ID(); });
    if (it == FButtons.end()) {
        return;
    }
    TJEXDragButton* button = it->Button;
    // The entry goes before the button is deleted, so no search through FButtons can return a
    // button that is being destroyed.
    FButtons.erase(it);
    // The count is already the reduced one: with three buttons and index 2 pressed, a removal
    // leaves a count of 2, and the pressed index becomes -1.
    if (FPressedIndex >= ButtonCount()) {
        FPressedIndex = -1;
    }
    delete button;
}

// Sets up only what is the same for every button; action, image, size and skin come later from
// Redraw(Item). The panel is both owner and parent. The handlers capture the panel, so a button
// must not outlive it.
TJEXDragButton* TJEXButtonsPanel::CreateButton(TCollectionItem*)
{
    auto* button = new TJEXDragButton(this);
    button->SetParent(this);
    button->SetTabStop(false);
    button->SetLayout(blGlyphTop);
    button->SetShowHint(true);
    button->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        ButtonMouseDown(Sender, Button, Shift, X, Y);
    };
    button->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
        ButtonMouseUp(Sender, Button, Shift, X, Y);
    };
    button->OnMouseMove = [this](TObject* Sender, TShiftState Shift, int X, int Y) {
        ButtonMouseMove(Sender, Shift, X, Y);
    };
    button->OnDragOver = [this](TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                                bool& Accept) { ButtonDragOver(Sender, Source, X, Y, State, Accept); };
    button->OnDragDrop = [this](TObject* Sender, TObject* Source, int X, int Y) {
        ButtonDragDrop(Sender, Source, X, Y);
    };
    button->OnEndDrag = [this](TObject* Sender, TObject* Target, int X, int Y) {
        ButtonEndDrag(Sender, Target, X, Y);
    };
    button->OnStartDrag = [this](TObject* Sender, TDragObject*& DragObject) {
        ButtonStartDrag(Sender, DragObject);
    };
    return button;
}

TJEXDragButton* TJEXButtonsPanel::Button(int Index) const
{
    return Index >= 0 && Index < ButtonCount() ? FButtons[static_cast<size_t>(Index)].Button : nullptr;
}

TJEXDragButton* TJEXButtonsPanel::ButtonOf(const TCollectionItem* Item) const
{
    if (!Item) {
        return nullptr;
    }
    for (const Entry& e : FButtons) {
        if (e.ItemID == Item->ID()) {
            return e.Button;
        }
    }
    return nullptr;
}

// A null button gives -1, since no entry holds null; ButtonMouseDown relies on this when its cast
// fails.
int TJEXButtonsPanel::IndexOf(const TspSkinButton* Button) const
{
    for (int i = 0; i < ButtonCount(); ++i) {
        if (FButtons[static_cast<size_t>(i)].Button == Button) {
            return i;
        }
    }
    return -1;
}

// Compares pointers, so a null Action finds the first button that has no action.
int TJEXButtonsPanel::IndexOf(const TBasicAction* Action) const
{
    for (int i = 0; i < ButtonCount(); ++i) {
        if (FButtons[static_cast<size_t>(i)].Button->Action() == Action) {
            return i;
        }
    }
    return -1;
}

// Copies the item and the panel-wide settings onto the item's button. It keeps the button's
// position, which is the concern of the other Redraw, and does nothing for an item that has no
// button yet.
void TJEXButtonsPanel::Redraw(TCollectionItem* Item)
{
    if (FDestroying) {
        return;
    }
    auto* item = dynamic_cast<TJEXButtonItem*>(Item);
    TJEXDragButton* button = ButtonOf(Item);
    if (!item || !button) {
        return;
    }
    // The default name is set first and overridden below, so an item whose own name is cleared
    // falls back to the default look.
    button->SetSkinDataName(FButtonSkinDataName);
    button->SetBounds(button->Left(), button->Top(), FButtonWidth, FButtonHeight);
    button->SetGroupIndex(FGroupStyle ? kGroupIndex : 0);
    button->SetAction(item->Action());
    // Follows SetAction so that the item's own index has the last word over any image the action
    // may bring.
    button->SetImageIndex(item->ImageIndex());
    if (!item->SkinDataName().IsEmpty()) {
        button->SetSkinDataName(item->SkinDataName());
    }
    button->SetImageList(FImageList);
    button->SetSkinData(SkinData());
}

void TJEXButtonsPanel::Redraw()
{
    if (FDestroying || !FItems) {
        return;
    }
    const int n = CalcButtonsCountInRow();
    // A panel too narrow for one button gives 0, which would be a division by zero below. The
    // buttons then stay where they are.
    if (n <= 0) {
        return;
    }
    for (int i = 0; i < FItems->Count(); ++i) {
        if (TJEXDragButton* button = ButtonOf(FItems->Items(i))) {
            // With the default sizes and four buttons in a row, item 5 falls in column 1, row 1:
            // left is 1 * 58 + 4 = 62 and top is 1 * 56 + 4 = 60.
            button->SetBounds((i % n) * (FButtonWidth + FButtonMargin) + FMargin,
                              (i / n) * (FButtonHeight + FButtonMargin) + FMargin, FButtonWidth,
                              FButtonHeight);
        }
    }
}

int TJEXButtonsPanel::CalcButtonsCountInRow() const
{
    // A row of n buttons has only n - 1 gaps, hence the one margin added to the width. With the
    // defaults, a client width of 240 gives (240 + 2 - 8) / 58 = 4. The setters keep the width at
    // 6 or more and the margin at 0 or more, so the divisor is never 0.
    return (ClientWidth() + FButtonMargin - 2 * FMargin) / (FButtonWidth + FButtonMargin);
}

int TJEXButtonsPanel::CalcButtonsCountInCol() const
{
    return (ClientHeight() + FButtonMargin - 2 * FMargin) / (FButtonHeight + FButtonMargin);
}

// Takes panel client coordinates and returns an index into FButtons. Points in the gaps between
// buttons, outside the panel or on its first pixel row or column give -1.
int TJEXButtonsPanel::IndexAt(int x, int y) const
{
    if (!(0 < x && x < ClientWidth() && 0 < y && y < ClientHeight())) {
        return -1;
    }
    for (int i = 0; i < ButtonCount(); ++i) {
        if (FButtons[static_cast<size_t>(i)].Button->BoundsRect().Contains(TPoint(x, y))) {
            return i;
        }
    }
    return -1;
}

int TJEXButtonsPanel::GetItemIndex() const
{
    if (!FGroupStyle) {
        return -1;
    }
    for (int i = 0; i < ButtonCount(); ++i) {
        if (FButtons[static_cast<size_t>(i)].Button->Down()) {
            return i;
        }
    }
    return -1;
}

// Works in group style only. A valid index checks the button's action, presses the button,
// executes the action and raises OnButtonClick, even if that button was already down. A button
// without a TAction cannot be selected this way.
void TJEXButtonsPanel::SetItemIndex(int Value)
{
    if (!FGroupStyle) {
        return;
    }
    // An index out of range clears the selection without executing an action or raising
    // OnButtonClick. Buttons without a TAction are passed over.
    if (Value < 0 || Value >= ButtonCount()) {
        for (const Entry& e : FButtons) {
            if (auto* action = dynamic_cast<TAction*>(e.Button->Action())) {
                action->SetChecked(false);
                if (e.Button->Down()) {
                    // A group's last down button rises only while all may be up.
                    const bool allowAllUp = e.Button->AllowAllUp();
                    e.Button->SetAllowAllUp(true);
                    e.Button->SetDown(false);
                    e.Button->SetAllowAllUp(allowAllUp);
                }
            }
        }
        return;
    }
    TJEXDragButton* button = Button(Value);
    auto* action = dynamic_cast<TAction*>(button->Action());
    if (!action) {
        return;
    }
    action->SetChecked(true);
    if (!button->Down()) {
        button->SetDown(true);
    }
    action->Execute();
    if (OnButtonClick) {
        OnButtonClick(this, Value);
    }
}

void TJEXButtonsPanel::SetGroupStyle(bool Value)
{
    if (Value == FGroupStyle) {
        return;
    }
    // Must be stored before SetItemIndex below, which returns at once outside group style. Turning
    // the style on therefore selects the first button and also executes its action.
    FGroupStyle = Value;
    for (const Entry& e : FButtons) {
        e.Button->SetGroupIndex(Value ? kGroupIndex : 0);
    }
    if (Value && ButtonCount() > 0) {
        SetItemIndex(0);
    }
}

void TJEXButtonsPanel::SetButtonWidth(int Value)
{
    if (Value == FButtonWidth || Value < 6) {
        return;
    }
    FButtonWidth = Value;
    // The size is set here as well as in Redraw, because Redraw returns early when no column fits.
    for (const Entry& e : FButtons) {
        e.Button->SetWidth(Value);
    }
    Redraw();
}

void TJEXButtonsPanel::SetButtonHeight(int Value)
{
    if (Value == FButtonHeight || Value < 6) {
        return;
    }
    FButtonHeight = Value;
    for (const Entry& e : FButtons) {
        e.Button->SetHeight(Value);
    }
    Redraw();
}

void TJEXButtonsPanel::SetButtonMargin(int Value)
{
    if (Value == FButtonMargin || Value < 0) {
        return;
    }
    FButtonMargin = Value;
    Redraw();
}

void TJEXButtonsPanel::SetMargin(int Value)
{
    if (Value == FMargin || Value < 0) {
        return;
    }
    FMargin = Value;
    Redraw();
}

void TJEXButtonsPanel::SetImageList(TspPngImageList* Value)
{
    if (Value == FImageList) {
        return;
    }
    FImageList = Value;
    if (FImageList) {
        // Asks the list to report its destruction, so that Notification can clear the pointer here
        // and in the buttons.
        FImageList->FreeNotification(this);
    }
    for (const Entry& e : FButtons) {
        e.Button->SetImageList(Value);
    }
}

void TJEXButtonsPanel::SetSkinData(TspSkinData* Value)
{
    for (const Entry& e : FButtons) {
        e.Button->SetSkinData(Value);
    }
    TspSkinPanel::SetSkinData(Value);
}

void TJEXButtonsPanel::Notification(TComponent* AComponent, TOperation Operation)
{
    if (Operation == opRemove && AComponent && AComponent == FImageList) {
        FImageList = nullptr;
        for (const Entry& e : FButtons) {
            e.Button->SetImageList(nullptr);
        }
        return;
    }
    // Compared before the base class gets the notice, while SkinData() can still name the object
    // being removed.
    if (Operation == opRemove && AComponent && AComponent == SkinData()) {
        for (const Entry& e : FButtons) {
            e.Button->SetSkinData(nullptr);
        }
    }
    TspSkinPanel::Notification(AComponent, Operation);
}

void TJEXButtonsPanel::BoundsChanged(bool SizeChanged)
{
    TspSkinPanel::BoundsChanged(SizeChanged);
    if (SizeChanged) {
        Redraw();
    }
}

// ---- Clicks and dragging ----------------------------------------------------------------------

void TJEXButtonsPanel::ButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y)
{
    if (Button != mbLeft) {
        return;
    }
    FLeftButtonDown = 1;
    // The position is relative to the button. It is the origin for the drag threshold in
    // ButtonMouseMove, and the index is what ButtonMouseUp compares with.
    FPressX = X;
    FPressY = Y;
    FPressedIndex = IndexOf(dynamic_cast<TspSkinButton*>(Sender));
}

void TJEXButtonsPanel::ButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y)
{
    if (Button != mbLeft) {
        return;
    }
    auto* button = dynamic_cast<TControl*>(Sender);
    if (button && FLeftButtonDown) {
        // The pressed button has the mouse captured and receives the release wherever it happens,
        // so the point is converted to panel coordinates and looked up again. With the default
        // sizes, button 1 starts at 62 in a wide enough panel; a release at X = 70 is panel x 132,
        // which lies in button 2, and no click is raised.
        const TPoint p = ScreenToClient(button->ClientToScreen(TPoint(X, Y)));
        const int index = IndexAt(p.x, p.y);
        if (index >= 0 && index == FPressedIndex && OnButtonClick) {
            OnButtonClick(this, index);
        }
    }
    FLeftButtonDown = 0;
}

void TJEXButtonsPanel::ButtonMouseMove(TObject* Sender, TShiftState, int X, int Y)
{
    auto* button = dynamic_cast<TJEXDragButton*>(Sender);
    if (!button || !FLeftButtonDown || !FDragButtons || button->Dragging()) {
        return;
    }
    // A drag starts once the pointer has moved 6 pixels or more along either axis, so a slight
    // shake during a click does not start one.
    if (std::abs(X - FPressX) > 5 || std::abs(Y - FPressY) > 5) {
        button->BeginDrag(true);
        FPressX = 0;
        FPressY = 0;
        Invalidate();
    }
}

void TJEXButtonsPanel::ButtonStartDrag(TObject* Sender, TDragObject*& DragObject)
{
    if (auto* button = dynamic_cast<TControl*>(Sender)) {
        // The custom object marks the drag as coming from a buttons panel; ButtonDragOver accepts
        // no other source.
        DragObject = new TJEXDragObject(button);
    }
    Invalidate();
}

void TJEXButtonsPanel::ButtonDragOver(TObject* Sender, TObject* Source, int, int, TDragState, bool& Accept)
{
    Accept = false;
    auto* object = dynamic_cast<TJEXDragObject*>(Source);
    auto* target = dynamic_cast<TJEXDragButton*>(Sender);
    if (!object || !target || object->Control() == target) {
        return;
    }
    auto* targetPanel = dynamic_cast<TJEXButtonsPanel*>(target->Parent());
    // Only the target panel's DragButtons is asked here, since ButtonMouseMove has already checked
    // the source panel's before the drag began.
    Accept = object->Control() && dynamic_cast<TJEXButtonsPanel*>(object->Control()->Parent()) &&
             targetPanel && targetPanel->DragButtons();
}

void TJEXButtonsPanel::ButtonDragDrop(TObject* Sender, TObject* Source, int, int)
{
    TJEXDragButton* source = nullptr;
    // The source may arrive wrapped in the drag object or as the button itself.
    if (auto* object = dynamic_cast<TJEXDragObject*>(Source)) {
        source = dynamic_cast<TJEXDragButton*>(object->Control());
    } else {
        source = dynamic_cast<TJEXDragButton*>(Source);
    }
    auto* target = dynamic_cast<TJEXDragButton*>(Sender);
    if (!source || !target || source == target) {
        return;
    }
    auto* sourcePanel = dynamic_cast<TJEXButtonsPanel*>(source->Parent());
    auto* targetPanel = dynamic_cast<TJEXButtonsPanel*>(target->Parent());
    if (!sourcePanel || !targetPanel) {
        return;
    }
    const int sourceIndex = sourcePanel->IndexOf(source), targetIndex = targetPanel->IndexOf(target);
    if (sourceIndex < 0 || targetIndex < 0) {
        return;
    }
    // The items are found through their IDs: the map's order is the buttons' creation order, the
    // collection keeps its own.
    auto* sourceItem = dynamic_cast<TJEXButtonItem*>(
        sourcePanel->Items()->FindItemID(sourcePanel->FButtons[sourceIndex].ItemID));
    auto* targetItem = dynamic_cast<TJEXButtonItem*>(
        targetPanel->Items()->FindItemID(targetPanel->FButtons[targetIndex].ItemID));
    if (!sourceItem || !targetItem) {
        return;
    }
    // Kept aside because the source item is overwritten before the target item is. Only action and
    // image change places; IDs, grid positions and skin names stay with their items.
    TBasicAction* action = sourceItem->Action();
    const int image = sourceItem->ImageIndex();
    sourceItem->SetAction(targetItem->Action());
    sourceItem->SetImageIndex(targetItem->ImageIndex());
    targetItem->SetAction(action);
    targetItem->SetImageIndex(image);
    sourcePanel->Redraw(sourceItem);
    source->Invalidate();
    targetPanel->Redraw(targetItem);
    // If the button that is down has just received another action, that action is executed so that
    // the selection and the running action agree. Outside group style ItemIndex is -1, which
    // matches neither index, so nothing is executed.
    if (sourcePanel->ItemIndex() == sourceIndex && source->Action()) {
        source->Action()->Execute();
    }
    if (targetPanel->ItemIndex() == targetIndex && target->Action()) {
        target->Action()->Execute();
    }
}

// Nothing to undo here: the items change only in ButtonDragDrop, so a cancelled drag leaves them
// as they were.
void TJEXButtonsPanel::ButtonEndDrag(TObject*, TObject*, int, int) {}
