#pragma once

// The header columns of a stack view: the columns (caption, width, alignment, margin,
// visibility, hint), the sort column and direction kept for the owner, the header strip's
// painting (skinned or plain) and the mouse inside the strip: hover and press highlighting,
// clicks on a column, dragging a column divider to resize, and hints. Every change is reported
// to the stack view, which re-lays or repaints itself. User-interface thread only.

#include "widgets/itemview/Mubcollection.h"
#include "widgets/itemview/Mubdrawdescriptor.h"
#include "widgets/itemview/Mubskinutils.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Controls.h"

#include <cstdint>
#include <functional>
#include <memory>

class MubColumns;
class MubStackView;

// A column changed.
class MubColumnChangeEventDesc : public MubEventDescription
{
public:
    enum MubChangeKind : int32_t
    {
        ckWidth = 0,
        ckVisible = 1,
        ckCaption = 2,
        ckAlignment = 3,
        ckMargin = 4,
    };
    MubColumnChangeEventDesc(int AIndex, MubChangeKind AKind) : Index(AIndex), Kind(AKind) {}

    int32_t Index;
    MubChangeKind Kind;
};

// The column list changed: added or inserted (-1, new), deleted (old, -1), moved (from, to).
class MubColumnsChangeEventDesc : public MubEventDescription
{
public:
    MubColumnsChangeEventDesc(int AOldIndex, int ANewIndex) : OldIndex(AOldIndex), NewIndex(ANewIndex) {}

    int32_t OldIndex;
    int32_t NewIndex;
};

class MubColumn : public TObject
{
public:
    MubColumn() = default;
    explicit MubColumn(const UnicodeString& ACaption) : FCaption(ACaption) {}

    // -1 without an owner.
    virtual int GetIndex();
    // A new owner whose minimum width is above the width widens the column to it.
    virtual void SetOwner(MubColumns* Value);
    // Ignored below 1; raised to the owner's minimum width.
    virtual void SetWidth(int Value);
    virtual void SetCaption(const UnicodeString& Value);
    virtual void SetAlignment(TAlignment Value);
    virtual void SetMargin(int Value);
    virtual void SetVisible(bool Value);
    // To the owner, which passes it to the view.
    virtual void ColumnChanged(MubEventDescription* Description);

    MubColumns* GetOwner() const { return FOwner; }
    int GetWidth() const { return FWidth; }
    const UnicodeString& GetCaption() const { return FCaption; }
    TAlignment GetAlignment() const { return FAlignment; }
    int GetMargin() const { return FMargin; }
    bool GetVisible() const { return FVisible; }

    // Kept with the column; the header and the view do not read it.
    int32_t ExtraValue = 0;
    UnicodeString Hint;

private:
    void Report(MubColumnChangeEventDesc::MubChangeKind Kind);

    MubColumns* FOwner = nullptr;
    int32_t FWidth = 50;
    UnicodeString FCaption;
    TAlignment FAlignment = taLeftJustify;
    int32_t FMargin = 0;
    bool FVisible = true;
};

using MubColumnTrackEvent =
    std::function<void(TObject* Sender, int ColumnIndex, int ColumnWidth, TSectionTrackState State)>;
using MubColumnClickEvent = std::function<void(TObject* Sender, int ColumnIndex)>;

class MubColumns : public TObject
{
public:
    explicit MubColumns(MubStackView* AView);
    // Frees the painter and the list; the columns go only through Delete with
    // AllowColumnsDestroying (so do the ones still held then).
    ~MubColumns() override;

    virtual int IndexOf(MubColumn* AColumn);
    // The caption of the column into the descriptor's draw rectangle, shortened to fit.
    virtual void DrawHeaderCaption(MubDrawDescriptor* ADescriptor, int Index);
    // The header strip into the descriptor's draw rectangle, which the view sets.
    virtual void DrawHeader(MubDrawDescriptor* ADescriptor);
    // The visible column under the point of the header area; none right of every column.
    virtual MubColumn* GetColumnAt(int X, int Y);
    virtual MubColumn* GetItem(int Index);
    // The widths of the visible columns before it; 0 for a bad index.
    virtual int GetColumnPosition(int Index);
    virtual int GetCount();
    virtual bool GetIsColumnTracking();
    // Edges included.
    virtual bool PointInHeaderArea(int X, int Y);
    virtual void ColumnChanged(MubEventDescription* Description);
    virtual void ColumnsChanged(MubEventDescription* Description);
    virtual void SetCapture();
    // Only when the columns hold the view's capture.
    virtual void ReleaseCapture();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseEnter(int X, int Y);
    virtual void MouseLeave();
    virtual UnicodeString GetHintText(int X, int Y);
    virtual void DoShowHint(int X, int Y);

    // -1 for none; otherwise the owner is set and the index returned.
    int Add(MubColumn* AColumn);
    void Insert(int Index, MubColumn* AColumn);
    void Delete(int Index);
    void Clear();
    void Move(int FromIndex, int ToIndex);
    int FindFirstVisibleColumnIndex();
    int FindNextVisibleColumnIndex(int Index);
    int FindPrevVisibleColumnIndex(int Index);

    void SetHeaderArea(const TRect& Value) { FHeaderArea = Value; }
    // Ignored unless above 0; every narrower column is widened.
    void SetMinColumnWidth(int Value);
    // Asks the view's OnSortColumn first; ignored while no column is sorted.
    void SetForwardSort(bool Value);
    // A negative value is -1; a column sorts forward and the view hears of it.
    void SetSortedColumn(int Value);
    void SetAllowColumnsDestroying(bool Value) { FAllowColumnsDestroying = Value; }
    void SetAllowColumnResize(bool Value) { FAllowColumnResize = Value; }
    void SetDeviderInterval(int Value) { FDeviderInterval = Value; }

    const TRect& GetHeaderArea() const { return FHeaderArea; }
    int GetMinColumnWidth() const { return FMinColumnWidth; }
    bool GetForwardSort() const { return FForwardSort; }
    int GetSortedColumn() const { return FSortedColumn; }
    bool GetAllowColumnsDestroying() const { return FAllowColumnsDestroying; }
    bool GetAllowColumnResize() const { return FAllowColumnResize; }
    int GetDeviderInterval() const { return FDeviderInterval; }
    int GetPressedColumn() const { return FPressedColumn; }
    int GetHotColumn() const { return FHotColumn; }
    int GetDeviderColumn() const { return FDeviderColumn; }
    int GetTrackedColumn() const { return FTrackedColumn; }
    MubStackView* GetView() const { return FView; }
    MubLayoutSkinPainter* GetHeaderPainter() const { return FHeaderPainter.get(); }

    MubColumnTrackEvent OnColumnTrack;
    MubColumnClickEvent OnClick;

private:
    void Repaint();
    // The divider cursor on the view's container, switched at once.
    void SetDragCursor(bool On);
    // The rightmost visible column whose right edge lies within the interval of X; -1 for none.
    int FindDeviderColumn(int X);
    int IndexOfColumnAt(int X, int Y);

    bool FForwardSort = true;
    int32_t FSortedColumn = -1;
    MubStackView* FView;
    TList FColumns;
    bool FAllowColumnsDestroying = false;
    bool FAllowColumnResize = true;
    int32_t FDeviderInterval = 7;
    int32_t FMinColumnWidth = 10;
    int32_t FPressedColumn = -1;
    int32_t FTrackStartX = -1;
    int32_t FHotColumn = -1;
    int32_t FDeviderColumn = -1;
    int32_t FTrackedColumn = -1;
    int32_t FTrackStartWidth = 0;
    TRect FHeaderArea;
    TCursor FSavedCursor = crDefault;
    bool FDragCursorOn = false;
    std::unique_ptr<MubLayoutSkinPainter> FHeaderPainter;
};
