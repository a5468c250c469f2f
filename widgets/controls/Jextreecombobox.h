#pragma once

// A box that shows one chosen node of a tree as its path (the texts of the node and its
// ancestors joined by "\"), with a drop-down button that opens the tree in a pop-up panel under
// the box, or above it when the screen ends below. Moving the mouse over the open list selects
// rows as it goes; a click on a row or Enter chooses it and closes the list.

#include "platform/skin/TspSkinCustomControl.h"
#include "platform/skin/TspSkinPanel.h"
#include "widgets/controls/Jexexttreeview.h"

#include <functional>

class TJEXTreeComboBoxSkinData;

// The pop-up of the box: a tool window that never takes the focus or activation and holds the
// tree (without header, horizontal bar or multiple selection).
class TJEXPopupTreeView : public TspSkinPanel
{
public:
    TJEXPopupTreeView(TComponent* AOwner, TComponent* TreeOwner);
    ~TJEXPopupTreeView() override;

    TJEXExtTreeView* Tree() const { return tree_; }
    void SetTreeHeight(int h);
    // Shows the panel at the screen point without activating it.
    void ShowAt(int x, int y);
    void HidePopup();
    bool Shown() const { return shown_; }

protected:
    void CreateParams(TCreateParams& Params) override;
    void WndProc(TMessage& Message) override;

private:
    TJEXExtTreeView* tree_ = nullptr;
    bool shown_ = false;
};

using TJEXTreeComboChangeEvent = std::function<void(TObject* Sender, TJEXExtTreeViewNode* Node)>;
using TJEXTreeComboChangingEvent =
    std::function<void(TObject* Sender, TJEXExtTreeViewNode* Node, bool& AllowExpansion)>;

class TJEXTreeComboBox : public TspSkinCustomControl
{
public:
    explicit TJEXTreeComboBox(TComponent* AOwner);
    ~TJEXTreeComboBox() override;

    TJEXExtTreeViewNodes* GetItems() const { return tree_ ? tree_->Items() : nullptr; }
    TJEXExtTreeView* GetTreeView() const { return tree_; }
    TJEXExtTreeView* TreeView() const { return tree_; }
    TJEXPopupTreeView* Popup() const { return popup_; }
    // The chosen node while it is still in the tree, else null.
    TJEXExtTreeViewNode* GetSelected() const;
    void SetSelected(TJEXExtTreeViewNode* node);
    void DropDown();
    void CloseUp();
    bool DroppedDown() const { return popup_->Shown(); }
    int GetVisibleNodeCount() const;
    // The path of the chosen node, and the text the box shows for it at its width.
    const UnicodeString& FullText() const { return fullText_; }
    UnicodeString ShownText();

    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* Value);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int Value);
    int TreeViewWidth() const { return treeViewWidth_; }
    void SetTreeViewWidth(int Value);
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int Value);
    TRect ButtonRect() const { return buttonRect_; }
    bool ShowIcons() const { return showIcons_; }
    void SetShowIcons(bool Value);
    bool UseSkinSize() const { return useSkinSize_; }
    void SetUseSkinSize(bool Value);
    const UnicodeString& NoSelectString() const { return noSelectString_; }
    void SetNoSelectString(const UnicodeString& Value);
    void SetEnabled(bool Value) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetSkinData(TspSkinData* Value) override;
    void ChangeSkinData() override;

    TJEXTreeComboChangeEvent OnChangeText;
    TJEXTreeComboChangingEvent OnChangingText;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateControlDefaultImage(TBitmap* B) override;
    void CreateControlSkinImage(TBitmap* B) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseWheelHandler(TMessage& Message) override;
    void Resize() override;
    void MouseEnter() override;
    void MouseLeave() override;
    void WndProc(TMessage& Message) override;

private:
    void GenerateText();
    void TreeChangeSelected(TObject* Sender, TJEXExtTreeViewNode* node);
    void TreeExpandNode(TObject* Sender, TJEXExtTreeViewNode* node);
    void TreeWndProc(TMessage& Message);
    // Whether the box handled the key.
    bool BoxKey(WORD key);
    void DrawSelectedText(TCanvas* C);

    TJEXPopupTreeView* popup_ = nullptr;
    TJEXExtTreeView* tree_ = nullptr;
    TWndMethod oldTreeWndProc_;
    TJEXExtTreeViewNode* chosenNode_ = nullptr;
    TJEXExtTreeViewNode* dropSelection_ = nullptr;
    UnicodeString fullText_;
    TRect buttonRect_;
    bool mouseInControl_ = false;
    bool mouseOverButton_ = false;
    bool buttonPressed_ = false;
    TJEXTreeComboBoxSkinData* comboSkin_ = nullptr;
    TCustomImageList* images_ = nullptr;
    int dropDownCount_ = 8;
    int treeViewWidth_ = 0;
    int buttonWidth_ = 19;
    bool showIcons_ = true;
    bool useSkinSize_ = false;
    UnicodeString noSelectString_;
    bool inSelect_ = false;
};
