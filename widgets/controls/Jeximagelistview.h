#pragma once

// The list viewer specialised for pictures: each item holds a full image and a caption; the
// view draws a thumbnail fitted into the item's image area and the caption below it, and makes
// half-transparent drag images of the moved items. Thumbnails are kept per item in its holder
// and remade only when stale or when the wanted size changed. User-interface thread only.

#include "widgets/controls/Imagesstorage.h"
#include "widgets/controls/Jexlistviewer.h"

#include <memory>

class TJEXThumbnailBrowserData;

class TJEXImageListItem : public TJEXListItem
{
public:
    TJEXImageListItem(TJEXListViewer* AOwner, bool ACanResizeImage);
    ~TJEXImageListItem() override;

    // Fits the source into the box (bw x bh) with its aspect, at least m high or wide where the
    // box allows, never larger than the source; the holder takes the thumbnail. A thumbnail of
    // the wanted size stays unless forced.
    void MakeThumbnail(int BoxWidth, int BoxHeight, int MinSize, bool Force);
    // Takes the picture over.
    void SetSourceImage(Gdiplus::Bitmap* Value) { SourceImage.reset(Value); }
    // Switching it off frees the source image: only the thumbnail stays.
    void SetCanResizeImage(bool Value);
    bool CanResizeImage() const { return FCanResizeImage; }

    std::unique_ptr<Gdiplus::Bitmap> SourceImage;
    ImagesStorageItem Storage;
    UnicodeString Caption;
    bool ThumbnailStale = true;
    // The item's own three state cells (normal, hot, selected) when its SkinName names a
    // thumbnail-browser entry of the skin, with that entry's image and text areas.
    TBitmap* OwnStrip() const { return FOwnStrip.get(); }
    TRect OwnImageArea() const { return FOwnImageArea; }
    TRect OwnTextArea() const { return FOwnTextArea; }

private:
    friend class TJEXImageListView;
    bool FCanResizeImage;
    std::unique_ptr<TBitmap> FOwnStrip;
    TRect FOwnImageArea;
    TRect FOwnTextArea;
};

class TJEXImageListView : public TJEXListViewer
{
public:
    explicit TJEXImageListView(TComponent* AOwner);
    ~TJEXImageListView() override;

    TJEXListItem* CreateItem() override;
    // Kinds: 1 the image area's size into A and B; 10 the skin changed; 11 MinImageSize into A.
    void ItemNotify(TJEXListItem* AItem, int Kind, int& A, int& B) override;
    void DrawItem(TBitmap* Bmp, TJEXListItem* AItem, const TRect& R) override;
    // The selected items drawn into one picture with half their alpha.
    void CreateDragImage() override;
    void ItemSizeChanged() override { RebuildItemImages(); }
    void RebuildItemImages();
    // Paints the three state cells of one thumbnail-browser entry at the item size into a strip
    // 3 W wide and yields the entry's image and text areas; false when the entry's picture is
    // missing (nothing painted).
    bool BuildItemImages(TJEXThumbnailBrowserData* Data, TBitmap* Strip, TRect& ImageArea, TRect& TextArea);
    // The view's own strip of state cells (skinned only).
    TBitmap* ItemStrip() const { return FItemStrip.get(); }

    void SetShowCaption(bool Value);
    void SetCanResizeImage(bool Value);
    bool ShowCaption() const { return FShowCaption; }
    int MinImageSize = 0;
    TRect ImageArea() const { return FImageArea; }
    TRect TextArea() const { return FTextArea; }
    // Where a thumbnail of this size goes in an area.
    TRect ThumbnailRect(const TRect& Area, int ThumbWidth, int ThumbHeight) const;

protected:
    void ChangeSkinData() override;

private:
    bool FShowCaption = true;
    bool FCanResizeImage = true;
    TJEXThumbnailBrowserData* FBrowserData = nullptr;
    std::unique_ptr<TBitmap> FItemStrip;
    TRect FImageArea;
    TRect FTextArea;
};
