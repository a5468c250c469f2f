#pragma once

// The general painter of standard list items: the item's skinned background, and its picture and
// caption placed in it by a layout (picture only, caption only, picture beside or above the
// caption, or the columns of a details row), with the sizes, alignments and fitting rules of the
// framework. The base of the program's own list item views. User-interface thread only.

#include "widgets/itemview/Mubitemview.h"
#include "widgets/itemview/Mubskinutils.h"
#include "widgets/itemview/Mubstandardlistitem.h"

#include "platform/vcl/Classes.h"

#include <cstdint>
#include <memory>

enum MubLayout
{
    lThumb = 0,
    lText = 1,
    lThumbText = 2,
    lColumns = 3
};

enum MubThumbAlignment
{
    taThumbLeft = 0,
    taThumbTop = 1,
    taThumbRight = 2,
    taThumbBottom = 3
};

enum MubTextLayout
{
    tlCaption = 0,
    tlSubItems = 1,
    tlCaptionSubItems = 2
};

class MubStandardListItemView : public MubItemView
{
public:
    explicit MubStandardListItemView(TComponent* AOwner);
    ~MubStandardListItemView() override;

    void DrawItem(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState) override;
    void SetSkinData(TspSkinData* Value) override;
    void SetSkinDataName(const UnicodeString& Value) override;
    void ChangeSkinData() override;
    // The hint of the standard list item under the point; "" elsewhere.
    UnicodeString GetHintText(int X, int Y) override;

    virtual void DrawThumb(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState);
    // The caption.
    virtual void DrawTextW(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState);
    virtual void DrawColumns(MubItem* AItem, MubDrawDescriptor* ADescriptor, MubItemStateFlags AState);
    // Column k shows sub-item k - 1; nothing for column 0.
    virtual void DrawColumn(MubItem* AItem, MubDrawDescriptor* ADescriptor, int AColumn,
                            MubItemStateFlags AState);
    // "ItemViews.<skin prefix>.Background." and the state words.
    virtual UnicodeString BuildBackgroundRectNamePrefix(MubItem* AItem, MubDrawDescriptor* ADescriptor,
                                                        MubItemStateFlags AState);
    // Where the item's picture goes in R: centred, scaled down to fit when larger, scaled up
    // with StretchSmallThumb when smaller; empty without a picture.
    virtual TRect ComputeThumbRect(MubItem* AItem, const TRect& R);
    virtual void SetLayout(MubLayout Value);
    virtual void SetThumbAlignment(MubThumbAlignment Value);
    virtual void SetCaptionAlignment(TAlignment Value);
    virtual void SetTextLayout(MubTextLayout Value);
    // Pixels above 0, percent of the cell from -1 to -99; 0 and values below -99 are ignored.
    virtual void SetThumbSize(int32_t Value);
    virtual void SetStretchSmallThumb(bool Value);

    // The layout painter's last client rect, or its last rect when that has no area.
    TRect GetClientArea();

    MubLayout GetLayout() const { return FLayout; }
    MubThumbAlignment GetThumbAlignment() const { return FThumbAlignment; }
    TAlignment GetCaptionAlignment() const { return FCaptionAlignment; }
    MubTextLayout GetTextLayout() const { return FTextLayout; }
    int32_t GetThumbSize() const { return FThumbSize; }
    bool GetStretchSmallThumb() const { return FStretchSmallThumb; }
    MubLayoutSkinPainter* GetLayoutPainter() const { return FLayoutPainter.get(); }

    static const UnicodeString GlobalSkinPrefix;

protected:
    // Repaints the whole container.
    void InvalidateContainer();
    // Whether the layout painter has a skin to draw from (it gets the same skin data and name as
    // the view).
    bool Skinned() const;
    // ThumbSize applied to an extent: pixels capped at the extent, or a share of it.
    int ThumbExtent(int AExtent) const;
    // Runs a painter with the descriptor's draw rectangle set to R, state pushed and popped.
    void DrawInto(MubDrawDescriptor* ADescriptor, const TRect& R,
                  void (MubStandardListItemView::*APainter)(MubItem*, MubDrawDescriptor*, MubItemStateFlags),
                  MubItem* AItem, MubItemStateFlags AState);

    MubLayout FLayout = lText;
    MubThumbAlignment FThumbAlignment = taThumbLeft;
    TAlignment FCaptionAlignment = taLeftJustify;
    MubTextLayout FTextLayout = tlCaption;
    int32_t FThumbSize = 30;
    bool FStretchSmallThumb = false;
    std::unique_ptr<MubLayoutSkinPainter> FLayoutPainter;
};
