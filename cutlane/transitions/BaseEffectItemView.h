#pragma once

// The painter and input handler of the catalogue's cells: a grid cell draws the item's thumbnail
// above its centred caption, a list row the small icon, the caption and the further columns.
// The cell under the resting cursor plays its moving preview (one frame rendered in each paint,
// a tick every 20 ms), a cut caption shows its whole text as a hint, the selected item's caption
// can be renamed in place (640 ms after a click on it, unless ReadOnly), and the drag window
// shows the first dragged item with a knob counting them. User-interface thread only.

#include "cutlane/transitions/BaseEffectCollection.h"

#include "widgets/itemview/Mubanimation.h"
#include "widgets/itemview/Mubitemview.h"
#include "widgets/itemview/Mubskinutils.h"

#include "platform/skin/TspSkinEdit.h"
#include "platform/vcl/Classes.h"

#include <cstdint>
#include <functional>
#include <memory>

class BaseEffectItemView : public MubItemView
{
public:
    using TCaptionEditingEvent = std::function<void(TObject* Sender, BaseEffectItem* Item, bool& AllowEdit)>;
    using TCaptionEditedEvent = std::function<void(TObject* Sender, BaseEffectItem* Item)>;
    using TDrawOverlayIconEvent = std::function<void(TObject* Sender, BaseEffectItem* Item,
                                                     MubDrawDescriptor* Descriptor, bool IsStackView)>;

    explicit BaseEffectItemView(TComponent* AOwner);
    ~BaseEffectItemView() override;

    void DrawItem(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState) override;
    // Edges included; in a grid view the cell loses 3 pixels on every side.
    bool ItemHitTest(int X, int Y, MubItem* AItem, const TRect& ARect) override;
    void SetSkinData(TspSkinData* Value) override;
    void SetSkinDataName(const UnicodeString& Value) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseClick(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    void OnSelectionChanged() override;
    void OnViewIdleReset() override;
    void OnStartDrag(TDragObject* DragObject) override;
    // Only a cut text gives a hint.
    UnicodeString GetHintText(int X, int Y) override;
    void DoShowHint(int X, int Y) override;
    void DoHideHint() override;
    TSize GetDraggedItemsWindowSize(int Index) override;
    void DrawDragInfo(MubDrawDescriptor* ADescriptor, bool Accepted, int Index, const TRect& ItemRect,
                      uint8_t& Alpha) override;

    // The picture of one item into ARect: the small icon in a list, else the moving preview of the
    // hovered item or the still preview.
    virtual void DrawIcon(MubItem* AItem, MubDrawDescriptor* ADescriptor, const TRect& ARect,
                          MubItemStateFlags AState, bool ForceThumbnail);

    bool EditCaption() { return StartCaptionEdit(); }
    void CancelEditCaption() { CancelCaptionEdit(); }
    bool StartCaptionEdit();
    void CancelCaptionEdit();
    // Commits the trimmed text when it is not empty and differs from the caption.
    void EndCaptionEdit();
    bool IsEditing();

    TRect GetCaptionRect(MubItem* AItem);
    int GetColumnIndexAt(int X);
    void UpdateAnimation();
    void StopAnimation();
    void InvalidateCurrentItem();

    void SetThumbnailWidth(int Value);
    void SetThumbnailHeight(int Value);
    void SetReadOnly(bool Value);
    int GetThumbnailWidth() const { return FThumbnailWidth; }
    int GetThumbnailHeight() const { return FThumbnailHeight; }
    bool GetReadOnly() const { return FReadOnly; }
    BaseEffectItem* GetHoverItem() const { return FHoverItem; }
    MubAnimation* GetPreviewAnimation() const { return FPreviewAnimation.get(); }
    MubAnimation* GetClickEditTimer() const { return FClickEditTimer.get(); }
    MubAnimation* GetHintTimer() const { return FHintTimer.get(); }
    TspSkinEdit* GetCaptionEditor() const { return FCaptionEditor; }

    TCaptionEditingEvent OnCaptionEditing;
    TCaptionEditedEvent OnCaptionEdited;
    TDrawOverlayIconEvent OnDrawOverlayIcon;

protected:
    void OnAnimation(TObject* Sender);
    void OnClickEditTimer(TObject* Sender);
    void OnHintTimer(TObject* Sender);
    void OnCaptionEditKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void CaptionEditWindowProc(TMessage& Message);
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    // "ItemViews.<prefix>." with the prefix "Default" read as "MediaItems".
    UnicodeString SkinName(const UnicodeString& AElement, bool ASelected) const;
    BaseEffectCollection* EffectCollection() const;
    bool IsGridView() const;
    bool IsStackView() const;
    // The cursor in the container's client coordinates; false when it cannot be read.
    bool CursorPoint(TPoint& APoint) const;
    // The item under the point when it passes the hit test.
    BaseEffectItem* HitItem(int X, int Y, TRect* ARect, int* AIndex = nullptr) const;
    void DrawGridCell(BaseEffectItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState);
    void DrawListRow(BaseEffectItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState);
    void StopHint();

    int32_t FThumbnailWidth = 72;
    int32_t FThumbnailHeight = 54;
    bool FReadOnly = true;
    std::unique_ptr<MubAnimation> FPreviewAnimation;
    BaseEffectItem* FHoverItem = nullptr;
    std::unique_ptr<MubLayoutSkinPainter> FLayoutPainter;
    TspSkinEdit* FCaptionEditor = nullptr;
    TWndMethod FSavedEditorWindowProc;
    std::unique_ptr<MubAnimation> FClickEditTimer;
    bool FDownOnSelected = false;
    UnicodeString FLastHintText;
    int32_t FLastHintIndex = -1;
    std::unique_ptr<MubAnimation> FHintTimer;
    bool FDownWithFocus = false;
};
