#pragma once

// A skinned container of owner-drawn items of one size: in Vertical orientation the items wrap
// into rows of as many columns as fit and scroll vertically; in Horizontal orientation they form
// one row that fills the height and scrolls sideways, optionally between two big scroll buttons.
// It keeps the selection and leaves the drawing of an item to OnDrawItem or to a subclass.
// User-interface thread only.

#include "platform/gdiplus/GdiPlus.h"
#include "platform/skin/TspSkinButton.h"
#include "platform/skin/TspSkinCustomControl.h"
#include "platform/skin/TspSkinScrollBar.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ImgList.h"

#include <functional>
#include <memory>
#include <vector>

class TJEXListViewer;
class TJEXThumbnailBrowserData;

enum TJEXOrientation
{
    Horizontal = 0,
    Vertical = 1,
};

enum eAutoSizeType
{
    astNone = 0,
    astInterval = 1,
    astWidth = 2,
};

class TJEXListItem : public TPersistent
{
public:
    explicit TJEXListItem(TJEXListViewer* AOwner);
    ~TJEXListItem() override;

    bool Selected() const { return FSelected; }
    // A new value is stored and told to the owner (kind 0).
    void SetSelected(bool Value);
    int Index() const { return FIndex; }
    TJEXListViewer* Owner() const { return FOwner; }

    bool Hot = false;
    bool ShowHint = false;
    UnicodeString Hint;
    UnicodeString SkinName;

private:
    friend class TJEXListViewer;
    class TJEXThumbnailBrowserData;
    bool FSelected = false;
    int FIndex = -1;
    TJEXListViewer* FOwner;
};

using TJEXSelectItemEvent = std::function<void(TObject* Sender, TJEXListItem* Item, bool Selected)>;
using TJEXDrawItemEvent = std::function<void(TObject* Sender, TBitmap* Bmp, TJEXListItem* Item,
                                             const TRect& DrawRect, bool& DefaultDraw)>;
using TJEXMoveItemEvent = std::function<void(TObject* Sender, int FromIndex, int ToIndex)>;
using TJEXWMCharEvent = std::function<void(TObject* Sender, TMessage& Msg)>;
// Acsept comes in true; setting it false keeps the wheel from scrolling the viewer.
using TJEXMouseWheelHandlerEvent = std::function<void(TObject* Sender, bool& Acsept)>;

class TJEXListViewer : public TspSkinCustomControl
{
public:
    explicit TJEXListViewer(TComponent* AOwner);
    ~TJEXListViewer() override;

    // Items.
    int Count() const { return static_cast<int>(FItems.size()); }
    TJEXListItem* Item(int Index) const;
    void SetCount(int Value);
    TJEXListItem* AddItem(int Index);
    // Appends when Index >= Count; the item's selection is cleared.
    void InsertItem(int Index, TJEXListItem* AItem);
    void DeleteItem(int Index);
    int SelectedCount() const;
    // The n-th selected item in index order; none out of range.
    TJEXListItem* GetSelected(int N) const;
    TJEXListItem* FirstSelected() const { return GetSelected(0); }
    void SelectAll();
    // Deselects every item but Except; with Fire each change is told (OnSelectItem).
    void ClearSelection(bool Fire = true, TJEXListItem* Except = nullptr);
    void SelectRange(int A, int B);
    TJEXListItem* ItemAt(int X, int Y);
    TRect ItemRect(TJEXListItem* AItem);
    TJEXListItem* FirstVisibleItem();
    // Default: the first selected item.
    void MakeItemVisible(TJEXListItem* AItem = nullptr);

    // The area the items take.
    virtual TRect GetClientRect();
    void Resize() override;
    void UpdateLayout(int W, int H, bool WidthLeads, int YGap, int XGap);

    // Settings.
    TJEXOrientation Orientation() const { return FOrientation; }
    virtual void SetOrientation(TJEXOrientation Value);
    void SetBigScrollButton(bool Value);
    void SetButtonWidth(int Value);
    void SetButtonImage(TCustomImageList* Value);
    void SetItemWidth(int Value);
    void SetItemHeight(int Value);
    void SetXBetweenItem(int Value);
    void SetYBetweenItem(int Value);
    void SetMinInterval(int Value);
    void SetAutoSize(eAutoSizeType Value);
    void SetMultySelect(bool Value);
    void SetCanExistNoSelectItem(bool Value);
    int ItemWidth() const { return FItemWidth; }
    int ItemHeight() const { return FItemHeight; }
    int XBetweenItem() const { return FXBetweenItem; }
    int YBetweenItem() const { return FYBetweenItem; }
    int MinInterval() const { return FMinInterval; }
    eAutoSizeType AutoSize() const { return FAutoSize; }
    bool MultySelect() const { return FMultySelect; }
    bool BigScrollButton() const { return FBigScrollButton; }
    int ButtonWidth() const { return FButtonWidth; }
    TspSkinScrollBar* ScrollBar() const { return FScrollBar; }
    TspSkinButton* BackwardButton() const { return FBackwardButton; }
    TspSkinButton* ForwardButton() const { return FForwardButton; }
    // Columns and rows of the vertical layout as last computed.
    int Columns() const { return FColumns; }
    int Rows() const { return FRows; }

    bool HideSelection = false;
    bool SaveAspect = false;
    bool CanMoveItem = false;
    bool CanExistNoSelectItem() const { return FCanExistNoSelectItem; }

    TNotifyEvent OnChangeSelection;
    TJEXSelectItemEvent OnSelectItem;
    TJEXDrawItemEvent OnDrawItem;
    TJEXMoveItemEvent OnMoveItem;
    TJEXWMCharEvent OnWMChar;
    TJEXMouseWheelHandlerEvent OnMouseWheelHandler;
    TNotifyEvent OnScroll;

    // Input: the selection gestures, the rubber band and moving the selected items. Public as the
    // seam the tests drive; the control's window calls them for the real mouse and keys.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    // Each notch scrolls by the system's wheel lines, one item step (size and gap) per line.
    void MouseWheelHandler(TMessage& Message) override;
    void UpdateAreaSelection();
    // One step of automatic scrolling: while the cursor is outside the control (the rubber band
    // follows) or while a big scroll button is held.
    void AutoScrollTick();
    // What the timer is doing now: nothing, showing an item's hint after the application's hint
    // pause, automatic scrolling every 100 ms, or big-button scrolling every 25 ms.
    enum TTimerPurpose
    {
        tpNone,
        tpHint,
        tpAutoScroll,
        tpBigButton,
    };
    TTimerPurpose TimerPurpose() const { return FTimer->Enabled() ? FTimerPurpose : tpNone; }
    TTimer* Timer() const { return FTimer; }
    // 0 none, 1 backward, 2 forward: the big button held down.
    int ScrollDirection() const { return FScrollDirection; }
    TJEXListItem* HotItem() const { return FHotItem; }
    int MoveState() const { return FMoveState; }
    int MoveTarget() const { return FMoveTarget; }
    TPoint InsertMark() const { return FInsertMark; }

    virtual TJEXListItem* CreateItem();
    // Kind 0: the item's selection changed.
    virtual void ItemNotify(TJEXListItem* AItem, int Kind, int& A, int& B);
    virtual void DrawItem(TBitmap* Bmp, TJEXListItem* AItem, const TRect& R);
    virtual void CreateDragImage();
    virtual void DrawDragImage(TBitmap* Bmp);
    virtual void ItemSizeChanged() {}
    Gdiplus::Bitmap* DragImage() const { return FDragImage.get(); }

protected:
    void CreateControlDefaultImage(TBitmap* B) override;
    void CreateControlSkinImage(TBitmap* B) override;
    void ChangeSkinData() override;
    // The window clips its children (the bar and the big buttons); once made, the layout runs.
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void WndProc(TMessage& Message) override;
    void DoEndDrag(TObject* Target, int X, int Y) override;
    // The viewer's skin entry as thumbnail-browser data (its big buttons' and insert mark's
    // pictures), none without one.
    TJEXThumbnailBrowserData* BrowserData() const;
    void PaintItems(TBitmap* B);
    int UpdateVerticalScroll(int W, int H, int YGap, int XGap);
    TRect FirstRect();
    TRect NextRect(const TRect& R);
    int ScrollPos() const;

    std::unique_ptr<Gdiplus::Bitmap> FDragImage;
    bool FDefaultDraw = true;
    int FMoveState = 0;
    TPoint FAreaAnchor, FAreaPoint;

private:
    void RelayoutWidth() { UpdateLayout(FItemWidth, FItemHeight, true, FYBetweenItem, FXBetweenItem); }
    void Renumber();

    TJEXOrientation FOrientation = Vertical;
    TRect FClientArea;
    bool FMultySelect = true;
    bool FBigScrollButton = true;
    bool FCanExistNoSelectItem = true;
    int FButtonWidth = 20;
    int FXBetweenItem = 10;
    int FYBetweenItem = 10;
    int FMinInterval = 0;
    int FItemWidth = 90;
    int FItemHeight = 90;
    eAutoSizeType FAutoSize = astNone;
    TspSkinButton* FBackwardButton = nullptr;
    TspSkinButton* FForwardButton = nullptr;
    TCustomImageList* FButtonImage = nullptr;
    std::vector<TJEXListItem*> FItems;
    TJEXListItem* FHotItem = nullptr;
    TJEXListItem* FFocusItem = nullptr;
    TspSkinScrollBar* FScrollBar = nullptr;
    int FColumns = 1;
    int FRows = 0;
    // Gestures.
    void UpdateMoveTarget(int X, int Y);
    // The rubber band spanned by the anchor and the point, in the coordinates the items are laid
    // out and drawn in (with a skin entry the items lie in a picture of the client area).
    TRect BandRect();
    void StartTimer(TTimerPurpose Purpose, unsigned Interval);
    void StopTimer();
    void TimerTick();
    void BigButtonDown(int Direction);
    void BigButtonUp();
    void BigButtonClick(int Direction);
    void NameBigButtons();
    TTimer* FTimer = nullptr;
    TTimerPurpose FTimerPurpose = tpNone;
    int FScrollDirection = 0;
    UnicodeString FSavedHint;
    // A press while the drag mode is automatic: the viewer starts the drag itself after the
    // pointer moved, so the press reaches MouseDown.
    bool FAutoDragPress = false;
    TPoint FPressPoint;
    int FButtonState = 0;
    bool FAreaStarted = false;
    int FMoveTarget = 0;
    TPoint FGrabOffset, FDragImagePos, FInsertMark;
};
