#pragma once

// The skinned report list view: a list view in report style inside a frame, under a row of column
// headers, with a vertical scroll bar at its right. Skinned by its "listbox" entry (the frame is
// the entry's nine-part picture, the rows lie in its client rectangle grown with the control), the
// headers by the button entry SkinHeaderName ("resizebutton"), the rows in the skin's window
// colours, and the scroll bars skinned ones bound to the same container (the vertical one at the
// right, the horizontal one at the bottom). Without a usable entry: a frame in the window colour,
// plain header buttons and the list view's own scroll bars. Rows, columns and selection are the
// list view's.

#include "platform/skin/TspSkinCustomControl.h"
#include "platform/skin/TspSkinScrollBar.h"
#include "platform/vcl/ComCtrls.h"

#include <QMetaObject>

#include <vector>

class PLATFORM_API TspSkinListView : public TspSkinCustomControl
{
public:
    explicit TspSkinListView(TComponent* AOwner);
    ~TspSkinListView() override;

    // The list view that holds the rows and the skinned scroll bars that move them.
    TListView* ListView() const { return listView_; }
    TspSkinScrollBar* VScrollBar() const { return vScrollBar_; }
    TspSkinScrollBar* HScrollBar() const { return hScrollBar_; }
    TListColumns* Columns() const { return listView_->Columns(); }
    TListItems* Items() const { return listView_->Items(); }
    TListItem* Selected() const { return listView_->Selected(); }
    void SetSelected(TListItem* Value) { listView_->SetSelected(Value); }
    int ItemIndex() const { return listView_->ItemIndex(); }
    void SetItemIndex(int Value) { listView_->SetItemIndex(Value); }
    bool ShowColumnHeaders() const { return showColumnHeaders_; }
    void SetShowColumnHeaders(bool Value);
    const UnicodeString& SkinHeaderName() const { return headerName_; }
    void SetSkinHeaderName(const UnicodeString& Value);
    // Column clicks and sorting are the list view's: a left click on a header button runs
    // OnColumnClick (with this control as sender) while ColumnClick is on, and the handler sorts
    // with SortType, AlphaSort or CustomSort as it would on the plain list view.
    bool ColumnClick() const { return listView_->ColumnClick(); }
    void SetColumnClick(bool Value) { listView_->SetColumnClick(Value); }
    TSortType SortType() const { return listView_->SortType(); }
    void SetSortType(TSortType Value) { listView_->SetSortType(Value); }
    bool AlphaSort() { return listView_->AlphaSort(); }
    bool CustomSort(PFNLVCOMPARE SortProc, LPARAM lParam) { return listView_->CustomSort(SortProc, lParam); }
    // The column whose header button lies under X, Y (control coordinates), or null.
    TListColumn* ColumnAt(int X, int Y) const;

    TLVColumnClickEvent OnColumnClick;

    // Binds the scroll bar too.
    void SetSkinData(TspSkinData* Value) override;
    void ChangeSkinData() override;

    // The geometry: the area inside the frame, the header row at its top (empty without headers),
    // the rows below it and the skinned scroll bars at the right and the bottom (empty when the
    // plain bars show). The header scrolls sideways with the rows.
    TRect ClientArea() const;
    TRect HeaderRect() const;
    TRect RowsRect() const;
    TRect VScrollRect() const;
    TRect HScrollRect() const;
    // Whether the skinned scroll bars stand in for the list view's own.
    bool SkinScrolling() const;
    // The first row shown.
    int TopRow() const;

protected:
    void CreateControlDefaultImage(TBitmap* B) override;
    void Paint() override;
    void BoundsChanged(bool SizeChanged) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void PlaceChildren();
    void SyncScrollBar();
    void PaintHeader(TCanvas* C);

    TListView* listView_ = nullptr;
    TspSkinScrollBar* vScrollBar_ = nullptr;
    TspSkinScrollBar* hScrollBar_ = nullptr;
    UnicodeString headerName_ = u"resizebutton";
    bool showColumnHeaders_ = true;
    bool syncing_ = false;
    // The list view's own bars report their moves here; cut when the control goes.
    std::vector<QMetaObject::Connection> connections_;
};
