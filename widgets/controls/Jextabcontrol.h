#pragma once

// The skinned tab strip: a row of text tabs with optional images, a close button on the selected
// tab, extra buttons in the row, two scroll buttons when the tabs do not fit at their smallest
// width, wheel and key scrolling, and reordering by dragging a tab (the row scrolls by itself
// while the pointer rests at one of its ends). Below the row lies a content area that holds child
// controls. Everything happens on release; a press only marks the element under the pointer.
// The looks come from a "jextabcontrol" skin entry (TJEXTabControlSkinData) or the plain colours.

#include "foundation/TJEXTabControlSkinData.h"
#include "platform/skin/TspSkinCustomControl.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ImgList.h"

#include <functional>
#include <memory>
#include <vector>

class MubAnimation;
class MubAnimationConnector;
class MubAnimationManager;
class TJEXTabControl;
class TTabControlButtons;

enum ShowCloseButtonPolicyType
{
    scbpSelectedOnly = 0,
    scbpSelectedAndActivated = 1,
    scbpAll = 2
};

// The kinds of element under a point (hit testing, hover and press state).
enum TTabsElementKind
{
    teNone = 0,
    teTab = 1,
    teCloseButton = 2,
    teTabButton = 3,
    teScrollButton = 4
};

class TTabControlButton : public TObject
{
public:
    enum TAnchorPositionKind
    {
        apFront = 0,
        apRear = 1,
        apAfterTabs = 2
    };

    explicit TTabControlButton(TTabControlButtons* AOwner);

    // Position in the list, -1 without one.
    virtual int GetIndex() const;
    // Values of 0 or less and equal values are ignored.
    virtual void SetWidth(int Value);
    virtual void SetHeight(int Value);
    virtual void SetImageIndex(int Value);
    virtual void SetAnchorPosition(TAnchorPositionKind Value);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int ImageIndex() const { return FImageIndex; }
    TAnchorPositionKind AnchorPosition() const { return FAnchorPosition; }

    // Sender is the tab control.
    TNotifyEvent OnClick;

protected:
    virtual void OnButtonChanged();

private:
    TTabControlButtons* FOwner;
    int FWidth = 20;
    int FHeight = 20;
    int FImageIndex = -1;
    TAnchorPositionKind FAnchorPosition = apRear;
};

// The extra buttons of the tab row, owned by the tab control.
class TTabControlButtons : public TPersistent
{
public:
    explicit TTabControlButtons(TJEXTabControl* AOwner);
    ~TTabControlButtons() override;

    virtual int IndexOf(const TTabControlButton* Button) const;
    virtual TTabControlButton* Add();
    // None when Index lies outside 0..Count.
    virtual TTabControlButton* Insert(int Index);
    // Frees the button; a bad index is ignored. Delete and Clear leave the row as it is until the
    // next change that lays it out.
    virtual void Delete(int Index);
    virtual void Clear();
    virtual int GetCount() const { return static_cast<int>(FButtons.size()); }
    // None for a bad index.
    virtual TTabControlButton* GetButton(int Index) const;
    virtual void SetImages(TCustomImageList* Value);
    // Negative values are ignored.
    virtual void SetButtonsSpacing(int Value);
    // Lays the row out again and repaints the control.
    virtual void OnButtonsChanged();

    int ButtonsSpacing() const { return FButtonsSpacing; }
    TCustomImageList* Images() const { return FImages; }
    int Count() const { return GetCount(); }

private:
    TJEXTabControl* FOwner;
    int FButtonsSpacing = 2;
    std::vector<std::unique_ptr<TTabControlButton>> FButtons;
    TCustomImageList* FImages = nullptr;
};

using TTabCloseQueryEvent = std::function<void(TObject* sender, int index, bool& canClose)>;
using TTabCloseEvent = std::function<void(TObject* Sender, int OldIndex)>;
using TTabChangingEvent = std::function<void(TObject* sender, int index, bool& canClose)>;
using TDrawTabEvent = std::function<void(TObject* sender, TCanvas* canvas, int tabIndex, const TRect& rect)>;
using TTabGetImageIndexEvent = std::function<void(TObject* Sender, int TabIndex, int& ImageIndex)>;

class TJEXTabControl : public TspSkinCustomControl
{
public:
    explicit TJEXTabControl(TComponent* AOwner);
    ~TJEXTabControl() override;

    // Asks OnTabCloseQuery, removes the tab and tells OnTabClose; a bad index is ignored.
    virtual void CloseTab(int index);
    // -1 without tabs or outside the scroll area.
    virtual int IndexOfTabAt(int x, int y) const;
    // Empty for a bad index.
    virtual TRect GetTabRect(int index) const;
    virtual TRect GetTabsButtonRect(int index) const;
    virtual TRect GetCloseButtonRect(int index) const;
    // Scrolls the row so that the tab shows (only while it scrolls).
    virtual void MakeVisible(int index);
    virtual bool IsScrolling() const;
    int GetMaxVisibleTabsCount() const;
    void ScrollForward();
    void ScrollBackward();

    int TabIndex() const { return FTabIndex; }
    // Values not below the tab count are ignored; fires no event.
    virtual void SetTabIndex(int Value);
    int TabHeight() const { return FTabHeight; }
    virtual void SetTabHeight(int Value);
    int TabSpacing() const { return FTabSpacing; }
    virtual void SetTabSpacing(int Value);
    int TabsFrontOffset() const { return FTabsFrontOffset; }
    virtual void SetTabsFrontOffset(int Value);
    int TabsRearOffset() const { return FTabsRearOffset; }
    virtual void SetTabsRearOffset(int Value);
    int MinTabWidth() const { return FMinTabWidth; }
    virtual void SetMinTabWidth(int Value);
    int MaxTabWidth() const { return FMaxTabWidth; }
    virtual void SetMaxTabWidth(int Value);
    int ScrollButtonWidth() const { return FScrollButtonWidth; }
    virtual void SetScrollButtonWidth(int Value);
    int ScrollButtonHeight() const { return FScrollButtonHeight; }
    virtual void SetScrollButtonHeight(int Value);
    int ImageSpacing() const { return FImageSpacing; }
    virtual void SetImageSpacing(int Value);
    int WheelTabsCount() const { return FWheelTabsCount; }
    virtual void SetWheelTabsCount(int Value);
    bool TabsBackgroundTransparent() const { return FTabsBackgroundTransparent; }
    virtual void SetTabsBackgroundTransparent(bool Value);
    TStringList* Tabs() const { return FTabs.get(); }
    // Copies the strings.
    virtual void SetTabs(TStrings* Value);
    TTabControlButtons* TabButtons() const { return FTabButtons.get(); }
    // The owned list stays: nothing happens.
    virtual void SetTabButtons(TTabControlButtons* Value);
    TCustomImageList* Images() const { return FImages; }
    virtual void SetImages(TCustomImageList* Value);
    TCustomImageList* ScrollImages() const { return FScrollImages; }
    virtual void SetScrollImages(TCustomImageList* Value);
    bool AllowDragTabs() const { return FAllowDragTabs; }
    virtual void SetAllowDragTabs(bool Value);
    int DragTimerScrollInterval() const { return FDragTimerScrollInterval; }
    virtual void SetDragTimerScrollInterval(int Value);
    ShowCloseButtonPolicyType ShowCloseButtonPolicy() const { return FShowCloseButtonPolicy; }
    virtual void SetShowCloseButtonPolicy(ShowCloseButtonPolicyType Value);

    // Empty while the row does not scroll.
    virtual TRect GetForwardScrollButtonRect() const;
    virtual TRect GetBackwardScrollButtonRect() const;
    // The kind of element at the point (TTabsElementKind) and its index.
    virtual int GetTabsElementAt(int x, int y, int& index) const;
    // The one path that fires OnChanging and OnChange.
    virtual void ChangeSelectedTab(int index);
    // An insert position first .. last + 1 of the visible tabs, -1 outside the scroll area.
    virtual int IndexOfInsertTabAt(int x, int y) const;
    virtual void UpdateViewportParams();

    const TRect& TabsArea() const { return FTabsArea; }
    const TRect& ScrollArea() const { return FScrollArea; }
    const TRect& ContentArea() const { return FContentArea; }
    int FirstVisibleTab() const { return FFirstVisibleTab; }
    bool Scrolling() const { return FScrolling; }
    int HotElement() const { return FHotElement; }
    int HotIndex() const { return FHotIndex; }
    int DownElement() const { return FDownElement; }
    int DownIndex() const { return FDownIndex; }
    int DragTabIndex() const { return FDragTabIndex; }
    int InsertIndex() const { return FInsertIndex; }
    TJEXTabControlSkinData* TabSkin() const { return FTabSkin; }
    // The manager every tab control shares (none while no tab control exists).
    static MubAnimationManager* SharedAnimationManager();
    MubAnimation* DragAnimation() const { return FDragAnimation.get(); }

    TTabCloseQueryEvent OnTabCloseQuery;
    TTabCloseEvent OnTabClose;
    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;
    TDrawTabEvent OnDrawTab;
    TTabGetImageIndexEvent OnGetImageIndex;

    // The drag-and-drop target side, public as on every control.
    void DragDrop(TObject* Source, int X, int Y) override;

protected:
    virtual void UpdateTabsArea();
    virtual void UpdateScrollArea();
    virtual void UpdateContentArea();
    virtual TRect ComputeTabsArea() const;
    virtual TRect ComputeScrollArea() const;
    virtual TRect ComputeContentArea() const;
    virtual void DrawItemsDefault(TBitmap* B);
    virtual void DrawTabDefault(TBitmap* B, int index);
    virtual void DrawButtonDefault(TBitmap* B, const TRect& R);
    virtual void DrawItems(TBitmap* B);
    virtual void DrawTabs(TBitmap* B);
    virtual void DrawTab(TBitmap* B, int index);
    virtual void DrawButtons(TBitmap* B);
    virtual void DrawScrollButtons(TBitmap* B);
    virtual void DrawContent(TBitmap* B);
    virtual void DrawParentBackground(TBitmap* B, const TRect& R);
    virtual void OnDragAnimationTick(TObject* Sender);

    void Notification(TComponent* AComponent, TOperation Operation) override;
    void CreateControlDefaultImage(TBitmap* B) override;
    void CreateControlSkinImage(TBitmap* B) override;
    void ChangeSkinData() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseWheelHandler(TMessage& Message) override;
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void DoEndDrag(TObject* Target, int X, int Y) override;
    void WndProc(TMessage& Message) override;
    void BoundsChanged(bool SizeChanged) override;
    bool WantsKey(WORD Key) const override;

private:
    void OnTabsChanged(TObject* Sender);
    // The visible range: first .. last tab index (last < first without tabs).
    int LastVisibleTab() const;
    int FirstShownTab() const { return FScrolling ? FFirstVisibleTab : 0; }
    bool TabKeyDown(WORD Key, TShiftState Shift);
    // Draws one button (tab-row or scroll) with its image.
    void DrawRowButton(TBitmap* B, const TRect& R, int Kind, int Index, TCustomImageList* List,
                       int ImageIndex);
    void DrawSkinRect(TBitmap* B, const TRect& Dest, const TRect& Client, const TRect& Source);
    // Image, then caption, into the content rectangle of a tab.
    void DrawTabContent(TBitmap* B, int index, TRect content);
    bool IsHot(int Kind, int Index) const;
    bool IsPressed(int Kind, int Index) const;
    void ClampFirstVisible();

    int FTabIndex = -1;
    int FTabHeight = 20;
    int FTabSpacing = 2;
    int FTabsFrontOffset = 5;
    int FTabsRearOffset = 5;
    int FMinTabWidth = 30;
    int FMaxTabWidth = 100;
    int FScrollButtonWidth = 20;
    int FScrollButtonHeight = 20;
    int FImageSpacing = 2;
    int FWheelTabsCount = 1;
    bool FTabsBackgroundTransparent = false;
    std::unique_ptr<TStringList> FTabs;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FScrollImages = nullptr;
    bool FAllowDragTabs = false;
    int FFirstVisibleTab = 0;
    bool FScrolling = false;
    TPoint FDownPoint{-1, -1};
    int FDownElement = teNone;
    int FDownIndex = -1;
    int FHotElement = teNone;
    int FHotIndex = -1;
    int FDragTabIndex = -1;
    int FInsertIndex = -1;
    int FDragTimerScrollInterval = 500;
    ShowCloseButtonPolicyType FShowCloseButtonPolicy = scbpSelectedOnly;
    TRect FTabsArea;
    TRect FScrollArea;
    TRect FContentArea;
    TJEXTabControlSkinData* FTabSkin = nullptr;
    int FScrollButtonSkinIndex = -1;
    std::unique_ptr<TTabControlButtons> FTabButtons;
    MubAnimationManager* FAnimationManager = nullptr;
    std::unique_ptr<MubAnimationConnector> FAnimationConnector;
    std::unique_ptr<MubAnimation> FDragAnimation;
};
