#pragma once

// The skinned list box: a column of text entries, one of them selected, scrolled by TopIndex.
// Skinned by its "listbox" entry: the frame is the entry's nine-part picture, the entries lie in
// its client rectangle grown with the box, each painted from "itemrect" ("activeitemrect" when
// selected, "focusitemrect" when selected while the box has the focus) stretched to the entry's
// rectangle, its text inside "itemtextrect" (left and right margins kept) in "itemfontcolor" or
// "activeitemfontcolor". Without a usable entry: a field in the window colour with a frame and
// the selection in the highlight colour. Arrow keys, Page Up/Down, Home and End move the
// selection, a click selects the entry under the mouse; a selection by the user runs OnClick.

#include "platform/skin/TspSkinCustomControl.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/StdCtrls.h"

#include <memory>

class PLATFORM_API TspSkinListBox : public TspSkinCustomControl
{
public:
    explicit TspSkinListBox(TComponent* AOwner);
    ~TspSkinListBox() override;

    TStrings* Items() const;
    void SetItems(TStrings* Value);
    int ItemIndex() const { return itemIndex_; }
    // Out-of-range values select nothing (-1); the selection is scrolled into view.
    void SetItemIndex(int Value);
    int TopIndex() const { return topIndex_; }
    // Clamped so that the last page stays full.
    void SetTopIndex(int Value);
    // The height of an entry: ItemHeight, or the height of the entry's "itemrect" when skinned and
    // ItemHeight is 0 (the default).
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int Value);
    int EntryHeight() const;

    // The area the entries lie in, and the rectangle of one (empty when scrolled out of view).
    TRect ItemsArea() const;
    TRect ItemRect(int Index) const;
    // The entry at a point of the box, or -1.
    int ItemAtPos(int X, int Y) const;
    // How many entries fit the area whole (at least 1).
    int PageCount() const;

    // Draws an entry in place of the box (state odSelected, odFocused).
    TDrawItemEvent OnDrawItem;

protected:
    void CreateControlDefaultImage(TBitmap* B) override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    bool WantsKey(WORD Key) const override;

private:
    void ItemsChanged();
    void UserSelect(int Index);
    void DrawItems(TCanvas* Canvas, bool Skinned);

    std::unique_ptr<TStringList> items_;
    int itemIndex_ = -1;
    int topIndex_ = 0;
    int itemHeight_ = 0;
};
