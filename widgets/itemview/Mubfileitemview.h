#pragma once

// The painter of file items: the thumbnail, or the system icon until one has arrived, in the
// thumbnail area the standard list item view lays out; every paint of an image file item asks
// its collection for a thumbnail of the drawn size, and the collection decides whether anything
// needs loading.

#include "widgets/itemview/Mubstandardlistitemview.h"

class MubFileItemView : public MubStandardListItemView
{
public:
    using MubStandardListItemView::MubStandardListItemView;

    void DrawThumb(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState) override;
    // Where the thumbnail goes in the area: a small thumbnail of a bigger picture is shown
    // enlarged until the real one arrives, but never larger than the picture's own size.
    TRect ComputeThumbRect(MubItem* AItem, const TRect& A) override;
};
