/*
 * Paints a file item's thumbnail area. DrawThumb takes the picture from an image file item's
 * graphic container and places it with ComputeThumbRect, or falls back to the system icon. After
 * painting it asks for a thumbnail of the drawn size, so that a later paint can find a better
 * picture.
 */
#include "widgets/itemview/Mubfileitemview.h"

#include "widgets/itemview/Mubdrawdescriptor.h"
#include "widgets/itemview/Mubfilecollection.h"
#include "widgets/itemview/Mubutils.h"

void MubFileItemView::DrawThumb(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags)
{
    auto* item = dynamic_cast<MubFileItem*>(AItem);
    auto* collection = item ? dynamic_cast<MubFileCollection*>(item->GetCollection()) : nullptr;
    if (!collection || !ADescriptor || !ADescriptor->FBitmap) {
        return;
    }
    const TRect draw = ADescriptor->GetDrawRect();
    const int W = draw.Width();
    const int H = draw.Height();
    if (W < 1 || H < 1) {
        return;
    }
    auto* imageItem = dynamic_cast<MubImageFileItem*>(item);
    MubGraphicContainer* container = imageItem ? imageItem->GetGraphicContainer() : nullptr;
    TGraphic* picture = container ? container->GetGraphic() : nullptr;
    if (picture) {
        const TRect r = ComputeThumbRect(item, draw);
        if (r.Width() > 0 && r.Height() > 0) {
            ADescriptor->FBitmap->Canvas()->StretchDraw(r, picture);
        }
    } else if (TImageList* images = collection->SystemImages(); images && item->GetIconIndex() >= 0) {
        // The icon keeps its own size and is centred: a 32 by 32 icon in a 96 by 96 area starts 32
        // in from the left and the top.
        images->Draw(ADescriptor->FBitmap->Canvas(), draw.left + (W - images->Width()) / 2,
                     draw.top + (H - images->Height()) / 2, item->GetIconIndex(), true);
    }
    // Asked for even when a picture was just drawn, since that one may not have the size the area
    // now needs.
    if (imageItem) {
        imageItem->LoadThumbnail(TSize(W, H), GetContainer());
    }
}

TRect MubFileItemView::ComputeThumbRect(MubItem* AItem, const TRect& A)
{
    auto* item = dynamic_cast<MubImageFileItem*>(AItem);
    MubGraphicContainer* container = item ? item->GetGraphicContainer() : nullptr;
    TGraphic* picture = container ? container->GetGraphic() : nullptr;
    if (!picture) {
        return TRect(0, 0, 0, 0);
    }
    const int c = picture->Width();
    const int h = picture->Height();
    const int W = A.Width();
    const int H = A.Height();
    if (c <= 0 || h <= 0 || W <= 0 || H <= 0) {
        return TRect(0, 0, 0, 0);
    }
    const int iw = item->GetImageWidth();
    const int ih = item->GetImageHeight();
    const bool smaller = c < W && h < H;
    // In a 200 by 200 area a 100 by 75 thumbnail of a 4000 by 3000 picture is fitted, as is a
    // thumbnail larger than the area. One already at its picture's size is enlarged only when
    // GetStretchSmallThumb says so.
    const bool fit = (smaller && c < iw && h < ih) || (GetStretchSmallThumb() && smaller) || c > W || h > H;
    TRect r = MubStratchRect(A, TSize(c, h), fit ? stFitInside : stKeepSize);
    // Only a known picture size bounds the thumbnail; an unmeasured one (0 by 0) would hide it.
    if (iw > 0 && ih > 0 && (iw < r.Width() || ih < r.Height())) {
        // A 200 by 150 rectangle for a 150 by 112 picture is cut back to 150 by 112, set 25 and 44
        // into a 200 by 200 area.
        const int left = A.left + (W - iw) / 2;
        const int top = A.top + (H - ih) / 2;
        r = TRect(left, top, left + iw, top + ih);
    }
    return r;
}
