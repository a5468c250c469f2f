#pragma once

// The categories and the collection of the effect and transition catalogue. A category is
// enabled when it belongs to the collection's chosen types and visible when it is shown; a
// disabled category is never visible. The collection shows one enabled category or all of them,
// and its item list (count, index, item at an index, enumeration) is the list the views see: the
// items of the visible categories in category order. It keeps picture A of the previews (the
// fallback preview), the small icon of the list layout, and the image-processing object that
// renders the previews. User-interface thread only.

#include "cutlane/transitions/BaseEffectItem.h"

#include "widgets/itemview/Mubstandardgroups.h"
#include "widgets/itemview/Mubstandardlistcollection.h"

#include "platform/com/ComPtr.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/PngImage.h"
#include "suite/QivPictureLab3/QivPictureLab3.h"

#include <cstdint>
#include <memory>

class MubBaseEffectGroup : public MubStandardGroup
{
public:
    explicit MubBaseEffectGroup(MubGroups* AGroups) : MubStandardGroup(AGroups) {}

    // Passes false on while the category is disabled.
    void SetVisible(bool Value) override;
    // Disabling hides the category; enabling does not show it again.
    virtual void SetEnabled(bool Value);

    bool GetEnabled() const { return FEnabled; }

private:
    bool FEnabled = true;
};

class BaseEffectCollection : public MubStandardListCollection
{
public:
    explicit BaseEffectCollection(TComponent* AOwner);
    ~BaseEffectCollection() override;

    // Counted over the visible categories while the collection has categories; without any, the
    // plain list's.
    MubItem* GetFirstItem() override;
    MubItem* GetNextItem(MubItem* AItem) override;
    int IndexOf(MubItem* AItem) override;
    MubItem* GetItem(int Index) override;
    int GetCount() override;

    // The number of enabled categories.
    virtual int GetCategoriesCount();
    // The caption of the n-th enabled category; empty when there is none.
    virtual UnicodeString GetCategoryName(int Index);
    // -1 shows every enabled category, n >= 0 the n-th enabled one alone; with SelectFirstItem
    // the first item shown is selected.
    virtual void SetCategory(int Index);
    // The preview of an item at a position; the caller owns the bitmap. Null or the base preview
    // when it cannot be rendered.
    virtual TBitmap* GeneratePreview(BaseEffectItem* AItem, double Position) = 0;
    // The end of the preview positions.
    virtual double GetMaxTime();
    // Selects, focuses and scrolls to one item of one category in every attached grouped view.
    virtual void SelectItem(int ItemIndex, int CategoryIndex);
    // Leaves the still previews of the items shown to render anew (each when first asked for)
    // and repaints the containers.
    virtual void UpdatePreview();
    // Renders now every still preview left to render: before a picture is emptied (SetLargeImage,
    // SetLargeImageB), so that they show the pictures they were asked with.
    void RenderPendingPreviews();
    // A new bitmap holding picture A; null while picture A is empty.
    virtual TBitmap* GetBasePreview();

    void InvalidateContainers();
    // Copy the picture (none: an empty one) into the collection's own, which announces it.
    void SetLargeImage(TPngImage* Value);
    void SetSmallImage(TPngImage* Value);
    void SetSelectFirstItem(bool Value) { FSelectFirstItem = Value; }

    TPngImage* GetLargeImage() const { return FLargeImage.get(); }
    TPngImage* GetSmallImage() const { return FSmallImage.get(); }
    bool GetSelectFirstItem() const { return FSelectFirstItem; }
    // The image-processing object, made on first use: its module loads a large library tree
    // that the program's first window does not need. Null when it cannot be made.
    IImageTransforms* GetPictureTransformer() const;
    IUnknown* GetPreviewFrameA() const { return FPreviewFrameA.Get(); }

    // A PNG picture as an uncompressed 32-bit frame (decoded through GDI+); false for an empty
    // picture or one that cannot be decoded. Unless KeepAlpha, every pixel is made opaque.
    static bool PngImageToVideoData(TPngImage* APng, IUnknown** AFrame, bool Flip, bool KeepAlpha);

protected:
    // The categories as the collection keeps them; none without a group list.
    MubBaseEffectGroup* Category(int Index);
    int CategoryCount();
    static void AssignPicture(TPngImage* Target, TPngImage* Value);

    virtual void OnLargeImageChange(TObject* Sender);
    virtual void OnSmallImageChange(TObject* Sender);

    std::unique_ptr<TPngImage> FLargeImage;
    std::unique_ptr<TPngImage> FSmallImage;
    bool FSelectFirstItem = true;
    mutable Com::ComPtr<IImageTransforms> FPictureTransformer;
    mutable bool FPictureTransformerMade = false;
    Com::ComPtr<IUnknown> FPreviewFrameA;
    ULONG_PTR FGdiplusToken = 0;
};
