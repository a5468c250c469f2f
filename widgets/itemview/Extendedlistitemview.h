#pragma once

// The program's own item painter for its lists of documents and choices: framed project tiles,
// media tiles with the thumbnail above the caption, rows with caption-value pairs beside the
// thumbnail, category rows with small icons and column texts, and bare thumbnails. Thumbnails
// always take exactly ThumbnailWidth by ThumbnailHeight, fitted or cropped. Everything else falls
// back to the standard list item view. It also renames an item in place (an edit box over the
// caption) and shows hints for cut texts (ExtendedlistitemviewEditing.cpp). User-interface thread
// only.

#include "widgets/itemview/Extendedlistitem.h"
#include "widgets/itemview/Mubanimation.h"
#include "widgets/itemview/Mubstandardlistitemview.h"

#include "platform/skin/TspSkinEdit.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"

#include <cstdint>
#include <functional>
#include <memory>

enum tagExtendedListStyle
{
    elsGeneral = 0,
    elsLightGray = 1,
    elsMultiTrim = 2
};

class ExtendedListItemView;

using TExtendedListCaptionEditingEvent =
    std::function<void(TObject* Sender, ExtendedListItem* Item, bool& AllowEdit)>;
using TExtendedListCaptionEditedEvent = std::function<void(TObject* Sender, ExtendedListItem* Item)>;
using TExtendedListDrawOverlayIconEvent =
    std::function<void(TObject* Sender, MubItem* Item, MubDrawDescriptor* Descriptor)>;

class ExtendedListItemView : public MubStandardListItemView
{
public:
    explicit ExtendedListItemView(TComponent* AOwner);
    ~ExtendedListItemView() override;

    void DrawItem(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState) override;
    // Edges included; tiles with the thumbnail on top and bare thumbnails keep a 3-pixel rim out.
    bool ItemHitTest(int X, int Y, MubItem* AItem, const TRect& ARect) override;
    void SetSkinData(TspSkinData* Value) override;
    void DrawThumb(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState) override;
    void DrawTextW(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState) override;

    // Editing and hints.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseClick(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseDblClick(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    void OnSelectionChanged() override;
    void OnViewIdleReset() override;
    void OnStartDrag(TDragObject* DragObject) override;
    UnicodeString GetHintText(int X, int Y) override;
    void DoShowHint(int X, int Y) override;
    void DoHideHint() override;

    // Starts renaming the single selected item; false when it cannot (read only, a bare
    // thumbnail layout, not exactly one selected item, or the caption-editing handler refused).
    bool EditCaption();
    // Drops an edit in progress.
    void CancelEditCaption();
    bool IsEditing() const;

    // Where the caption of an item lies in its cell, in the container's client coordinates; the
    // widest name of the caption-value pairs goes to ANameWidth when given.
    TRect GetCaptionRect(MubItem* AItem, int* ANameWidth = nullptr);
    // The column under x, counted from the columns' left edge; -1 beyond them or without a list.
    int GetColumnIndexAt(int X);
    // Where a picture of w by h goes inside the ThumbnailWidth by ThumbnailHeight thumbnail:
    // fitted and centred, or with CropThumbnails filling it with the overhang cut off equally.
    TRect ThumbnailPlacement(int w, int h) const;

    TCustomImageList* GetSmallImages() const { return FSmallImages; }
    void SetSmallImages(TCustomImageList* Value);
    int32_t GetThumbnailWidth() const { return FThumbnailWidth; }
    void SetThumbnailWidth(int32_t Value);
    int32_t GetThumbnailHeight() const { return FThumbnailHeight; }
    void SetThumbnailHeight(int32_t Value);
    bool CropThumbnails = false;
    bool GetThumbnailFrame() const { return FThumbnailFrame; }
    void SetThumbnailFrame(bool Value);
    bool GetReadOnly() const { return FReadOnly; }
    // Switching it on drops an edit in progress.
    void SetReadOnly(bool Value);
    tagExtendedListStyle GetStyle() const { return FStyle; }
    void SetStyle(tagExtendedListStyle Value);
    bool GetUseDefaultFont() const { return FUseDefaultFont; }
    void SetUseDefaultFont(bool Value);
    TFont* GetFont() const { return FFont.get(); }
    void SetFont(TFont* Value);
    TFont* GetAdditionalFont() const { return FAdditionalFont.get(); }
    void SetAdditionalFont(TFont* Value);
    // The caption editor, once an edit has been started.
    TspSkinEdit* GetCaptionEditor() const { return FCaptionEditor; }
    MubAnimation* GetClickEditTimer() const { return FClickEditTimer.get(); }
    MubAnimation* GetHintTimer() const { return FHintTimer.get(); }

    TExtendedListCaptionEditingEvent OnCaptionEditing;
    TExtendedListCaptionEditedEvent OnCaptionEdited;
    TExtendedListDrawOverlayIconEvent OnDrawOverlayIcon;

    // The arrangements the view draws itself.
    enum Arrangement
    {
        arNone,
        arFramedTile,  // thumbnail on top, light-grey or multi-trim style
        arMediaTile,   // thumbnail on top, general style
        arPairsRow,    // thumbnail left, caption-value pairs
        arCategoryRow, // columns, small icon left
        arThumbOnly
    };
    Arrangement GetArrangement() const;

protected:
    bool StartCaptionEdit();
    void EndCaptionEdit();
    void CancelCaptionEdit();
    void CaptionEditWindowProc(TMessage& Message);
    void OnCaptionEditKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void OnClickEditTimer(TObject* Sender);
    void OnHintTimer(TObject* Sender);
    void OnSmallImagesChange(TObject* Sender);

private:
    struct PairMetrics
    {
        int captionHeight = 0; // h1
        int total = 0;
        int nameWidth = 0;
    };
    // "ItemViews.<P(d)>.Background." and the optional words.
    UnicodeString BackgroundPrefix(const UnicodeString& ADefault, bool ALightGray, bool AThumbnail,
                                   bool ASelected) const;
    // Whether the piece came from the skin.
    bool DrawPiece(MubDrawDescriptor* ADescriptor, const UnicodeString& APrefix, const TRect& R);
    int FrameMargin() const { return FThumbnailFrame ? 9 : 2; }
    // (n, g) of the rows with caption-value pairs.
    void PairsRowMargins(int& n, int& g) const;
    // The caption font of the rows with caption-value pairs, set on the canvas.
    void SetCaptionFont(TCanvas* ACanvas) const;
    PairMetrics MeasurePairs(ExtendedListItem* AItem, TCanvas* ACanvas) const;
    void DrawTextFormatted(TCanvas* ACanvas, TRect R, const UnicodeString& AText, TTextFormat AFormat);
    void DrawPairsText(ExtendedListItem* AItem, TCanvas* ACanvas, TRect R);
    void DrawCategoryText(ExtendedListItem* AItem, TCanvas* ACanvas, TRect R, MubItemStateFlags AState);
    MubItem* ItemAt(int X, int Y, TRect* ARect);
    void InvalidateAll();

    TCustomImageList* FSmallImages = nullptr;
    int32_t FThumbnailWidth = 72;
    int32_t FThumbnailHeight = 54;
    bool FThumbnailFrame = false;
    bool FReadOnly = true;
    tagExtendedListStyle FStyle = elsGeneral;
    bool FUseDefaultFont = true;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TFont> FAdditionalFont;
    std::unique_ptr<TChangeLink> FImageChangeLink;
    TspSkinEdit* FCaptionEditor = nullptr;
    TWndMethod FSavedEditorWindowProc;
    std::unique_ptr<MubAnimation> FClickEditTimer;
    bool FPressedItemWasSelected = false;
    UnicodeString FLastHintText;
    int32_t FLastHintItem = -1;
    std::unique_ptr<MubAnimation> FHintTimer;
    bool FHadFocusAtPress = false;
    // The arrangement of the item DrawThumb and DrawTextW are drawing.
    Arrangement FDrawing = arNone;
};
