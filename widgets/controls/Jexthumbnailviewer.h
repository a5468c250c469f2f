#pragma once

// A plain grid of owner-drawn items of one size with a vertical scroll bar, simple selection
// (single, or multiple with Shift ranges and painting by dragging) and a rubber band. It draws
// no item content itself: OnDrawItem paints every item at every paint. User-interface thread only.

#include "platform/skin/TspSkinCustomControl.h"
#include "platform/skin/TspSkinScrollBar.h"
#include "platform/vcl/Classes.h"

#include <functional>
#include <vector>

class TJEXThumbnailViewerBase;

class TJEXThumbnailItem : public TPersistent
{
public:
    explicit TJEXThumbnailItem(TJEXThumbnailViewerBase* AOwner) : FOwner(AOwner) {}

    bool Selected() const { return FSelected; }
    // Repaints the owner.
    void SetSelected(bool Value);
    int Index() const { return FIndex; }

private:
    friend class TJEXThumbnailViewerBase;
    bool FSelected = false;
    int FIndex = -1;
    TJEXThumbnailViewerBase* FOwner;
};

using TJEXThumbnailSelectEvent = std::function<void(TObject* Sender, TJEXThumbnailItem* Item, bool Selected)>;
using TJEXThumbnailDrawEvent =
    std::function<void(TObject* Sender, TCanvas* Cnv, TJEXThumbnailItem* Item, bool& DefaultDraw)>;

class TJEXThumbnailViewerBase : public TspSkinCustomControl
{
public:
    explicit TJEXThumbnailViewerBase(TComponent* AOwner);
    ~TJEXThumbnailViewerBase() override;

    int Count() const { return static_cast<int>(FItems.size()); }
    void SetCount(int Value);
    // The index of the last selected item, -1 without selection.
    int ItemIndex() const;
    virtual TJEXThumbnailItem* GetItem(int Index) const;
    virtual TJEXThumbnailItem* CreateItem() { return new TJEXThumbnailItem(this); }
    virtual TJEXThumbnailItem* AddItem(int Index);
    virtual void InsertItem(int Index, TJEXThumbnailItem* AItem);
    virtual void DeleteItem(int Index);
    virtual TRect ItemRectByIndex(int Index);
    virtual TRect NextItemRect(const TRect& R);
    virtual void DrawItem(TBitmap* Bmp, TJEXThumbnailItem* AItem);
    // The selection becomes the item under the point only.
    virtual void SelectItemAtPoint(int X, int Y);
    TJEXThumbnailItem* ItemAt(int X, int Y);
    TJEXThumbnailItem* LastSelected() const;
    void ClearSelection();
    void SelectRange(int A, int B);
    void UpdateScrollRange();
    void Resize() override;

    virtual void SetItemWidth(int Value);
    virtual void SetItemHeight(int Value);
    virtual void SetXBetweenItem(int Value);
    virtual void SetYBetweenItem(int Value);
    void SetMultySelect(bool Value);
    int ItemWidth() const { return FItemWidth; }
    int ItemHeight() const { return FItemHeight; }
    TspSkinScrollBar* ScrollBar() const { return FScrollBar; }

    // Public as the seam the tests drive; the window calls them for the real mouse.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

    bool HideSelection = false;
    TJEXThumbnailSelectEvent OnSelectItem;
    TJEXThumbnailDrawEvent OnDrawItem;

protected:
    void CreateControlDefaultImage(TBitmap* B) override;
    void CreateControlSkinImage(TBitmap* B) override;

private:
    int XExtent() const;
    void PaintItems(TBitmap* B);

    bool FMultySelect = true;
    int FXBetweenItem = 10;
    int FYBetweenItem = 10;
    int FItemWidth = 40;
    int FItemHeight = 40;
    int FAnchorIndex = 0;
    bool FPressed = false;
    std::vector<TJEXThumbnailItem*> FItems;
    TspSkinScrollBar* FScrollBar = nullptr;
    bool FDefaultDraw = true;
    TPoint FBandAnchor, FBandPoint;
};
