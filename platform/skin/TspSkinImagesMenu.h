#pragma once

// The skinned image menu: a pop-up grid of pictures from an image list, ColumnsCount to a row, one
// cell per item. Each cell is the image's size plus 10 pixels each way, cells lie 1 pixel apart,
// and the grid has a border of 2 pixels at the top and left and 1 at the bottom and right, so the
// pop-up is columns x (image width + 11) + 3 wide and rows x (image height + 11) + 3 high. The
// item under the mouse is highlighted on the skin's "menuitem" highlight picture (the skin's
// highlight colour without a usable entry), the chosen item (ItemIndex, -1 for none) is framed.
//
// Popup opens the grid at a screen point and returns once it closed: a click on an item (or Enter
// on the highlighted one) sets ItemIndex and runs OnItemClick, then OnMenuClose runs; a click
// outside or Escape closes it without a choice. The arrow keys move the highlight.

#include "platform/skin/TspSkinData.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Export.h"

#include <memory>
#include <vector>

struct TspImagesMenuItem
{
    int ImageIndex = -1;
    UnicodeString Hint;
};

class PLATFORM_API TspSkinImagesMenu : public TComponent
{
public:
    explicit TspSkinImagesMenu(TComponent* AOwner);
    ~TspSkinImagesMenu() override;

    TspSkinData* SkinData() const { return skinData_; }
    void SetSkinData(TspSkinData* Value);
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* Value);
    int ColumnsCount() const { return columnsCount_; }
    // At least 1.
    void SetColumnsCount(int Value);
    int ItemIndex() const { return itemIndex_; }
    // An index outside the items chooses none (-1).
    void SetItemIndex(int Value);

    int Count() const { return static_cast<int>(items_.size()); }
    TspImagesMenuItem& Items(int Index) { return items_.at(static_cast<size_t>(Index)); }
    // Adds an item showing the image and returns its index.
    int Add(int ImageIndex, const UnicodeString& Hint = UnicodeString());
    void Clear();

    // The grid's size and an item's cell in the pop-up's coordinates (empty outside the items).
    int RowsCount() const;
    TSize PopupSize() const;
    TRect ItemRect(int Index) const;
    // The item whose cell holds X, Y (pop-up coordinates), or -1.
    int ItemAt(int X, int Y) const;

    void Popup(int X, int Y);
    // Closes an open pop-up without a choice.
    void CloseMenu();
    bool Opened() const;

    TNotifyEvent OnItemClick;
    TNotifyEvent OnMenuClose;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class SkinImagesMenuWindow;
    void PaintGrid(TCanvas* Canvas, int Hot) const;
    TSize CellSize() const;

    TspSkinData* skinData_ = nullptr;
    TCustomImageList* images_ = nullptr;
    int columnsCount_ = 1;
    int itemIndex_ = -1;
    std::vector<TspImagesMenuItem> items_;
    class SkinImagesMenuWindow* window_ = nullptr;
    // Expires with the menu (a handler it runs may free it).
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
