#pragma once

// A skinned panel showing a collection of tool buttons in a grid of fixed cells, left to right
// and top to bottom, wrapping at the panel's width. Each item carries an action, an image index
// and an optional skin-data name; the panel makes one skinned button per item and keeps it in
// step. In group style the buttons act as radio buttons tied to their actions. With DragButtons,
// a button dragged onto a button of a buttons panel (this one or another) swaps the two buttons'
// actions and images. Clicks count on release over the pressed button only.

#include "platform/skin/TspPngImageList.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinPanel.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/DragDrop.h"

#include <functional>
#include <memory>
#include <vector>

class TJEXButtonsPanel;

class TJEXButtonItem : public TCollectionItem
{
public:
    explicit TJEXButtonItem(TCollection* Collection);
    TJEXButtonItem() : TJEXButtonItem(nullptr) {}

    void Assign(TPersistent* Source) override;

    TBasicAction* Action() const { return FAction; }
    void SetAction(TBasicAction* Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    const UnicodeString& SkinDataName() const { return FSkinDataName; }
    void SetSkinDataName(const UnicodeString& Value);

private:
    TBasicAction* FAction = nullptr;
    int32_t FImageIndex = -1;
    UnicodeString FSkinDataName;
};

using TJEXItemChangeEvent = std::function<void(TCollectionItem* Item, TCollectionNotification Action)>;

class TJEXButtonsCollection : public TCollection
{
public:
    explicit TJEXButtonsCollection(TJEXButtonsPanel* APanel);

    TPersistent* Owner() const override;
    TJEXButtonItem* Item(int Index) const { return static_cast<TJEXButtonItem*>(Items(Index)); }

    TJEXItemChangeEvent OnItemChange;

protected:
    void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
    void Update(TCollectionItem* Item) override;
    virtual void DoItemChange(TCollectionItem* Item, TCollectionNotification Action);

private:
    TJEXButtonsPanel* FPanel;
};

class TJEXDragButton : public TspSkinButton
{
public:
    explicit TJEXDragButton(TComponent* AOwner);
    ~TJEXDragButton() override;

protected:
    // A snapshot of the button, its hot spot where the pointer is inside it.
    TDragImageList* GetDragImages() override;

private:
    std::unique_ptr<TDragImageList> FDragImages;
};

class TJEXDragObject : public TDragControlObjectEx
{
public:
    explicit TJEXDragObject(TControl* AControl) : TDragControlObjectEx(AControl) {}
    TCursor GetDragCursor(bool Accepted, int X, int Y) override;
};

using TJEXButtonClickEvent = std::function<void(TObject* Sender, int ButtonIndex)>;

class TJEXButtonsPanel : public TspSkinPanel
{
public:
    explicit TJEXButtonsPanel(TComponent* AOwner);
    ~TJEXButtonsPanel() override;

    TJEXButtonsCollection* Items() const { return FItems.get(); }
    // Copies the collection.
    void SetItems(TJEXButtonsCollection* Value);
    bool GroupStyle() const { return FGroupStyle; }
    void SetGroupStyle(bool Value);
    int ButtonWidth() const { return FButtonWidth; }
    // Values below 6 are ignored.
    void SetButtonWidth(int Value);
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int Value);
    int ButtonMargin() const { return FButtonMargin; }
    // Negative values are ignored.
    void SetButtonMargin(int Value);
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    TspPngImageList* ImageList() const { return FImageList; }
    void SetImageList(TspPngImageList* Value);
    bool DragButtons() const { return FDragButtons; }
    void SetDragButtons(bool Value) { FDragButtons = Value; }
    // -1 outside group style; else the first button that is down.
    int GetItemIndex() const;
    int ItemIndex() const { return GetItemIndex(); }
    void SetItemIndex(int Value);
    virtual void SetSkinData(TspSkinData* Value) override;

    virtual void ItemChange(TCollectionItem* Item, TCollectionNotification Action);
    void AddButton(TCollectionItem* Item);
    void DeleteButton(TCollectionItem* Item);
    TJEXDragButton* CreateButton(TCollectionItem* Item);
    // The map index of a button, -1 when it is not one of this panel's.
    int IndexOf(const TspSkinButton* Button) const;
    // The first button whose action is Action, -1 for none.
    int IndexOf(const TBasicAction* Action) const;
    void Redraw(TCollectionItem* Item);
    void Redraw();
    int CalcButtonsCountInRow() const;
    int CalcButtonsCountInCol() const;
    int IndexAt(int x, int y) const;
    int ButtonCount() const { return static_cast<int>(FButtons.size()); }
    // The button made for the map index, none for a bad index.
    TJEXDragButton* Button(int Index) const;
    // The button made for an item.
    TJEXDragButton* ButtonOf(const TCollectionItem* Item) const;

    TJEXButtonClickEvent OnButtonClick;

    void ButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ButtonMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void ButtonDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);
    void ButtonDragDrop(TObject* Sender, TObject* Source, int X, int Y);
    void ButtonEndDrag(TObject* Sender, TObject* Target, int X, int Y);
    void ButtonStartDrag(TObject* Sender, TDragObject*& DragObject);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // A new size lays the buttons out again.
    void BoundsChanged(bool SizeChanged) override;

private:
    struct Entry
    {
        int ItemID;
        TJEXDragButton* Button;
    };

    std::unique_ptr<TJEXButtonsCollection> FItems;
    // Item ID to its button, in creation order.
    std::vector<Entry> FButtons;
    bool FGroupStyle = false;
    int FButtonWidth = 56;
    int FButtonHeight = 54;
    int FButtonMargin = 2;
    int FMargin = 4;
    UnicodeString FButtonSkinDataName = u"ribbon_toolbutton";
    TspPngImageList* FImageList = nullptr;
    int FPressedIndex = -1;
    int FLeftButtonDown = 0;
    int FPressX = 0, FPressY = 0;
    bool FDragButtons = false;
    bool FDestroying = false;
};
