#pragma once

// The items of the file collection: an entry of a shell folder, named by its absolute item-id
// list, with its system icon and a caption made by the collection's caption setting; the image
// file item also carries the size of its picture and whether its thumbnail is to be loaded.

#include "widgets/itemview/Mubstandardlistitem.h"

#include "platform/vcl/Graphics.h"
#include "platform/win/WinShellItems.h"

class MubContainer;
class MubFileCollection;

class MubFileItem : public MubStandardListItem
{
public:
    MubFileItem();
    // Takes the list over.
    explicit MubFileItem(ITEMIDLIST* APidl);
    ~MubFileItem() override;

    // Nothing for the same list; otherwise frees the old one, keeps this one and refreshes.
    void SetPidl(ITEMIDLIST* APidl);
    // "" without a list; the full path, or only the name after the last delimiter.
    UnicodeString GetFileName(bool FullPath);
    // The icon index and the caption; failures end it quietly with what was set.
    void RefreshItemInfo();
    // The shell attribute bit of the entry; false without a list or outside a file collection.
    bool TestItemFlag(SFGAOF Mask);
    bool IsFolder() { return TestItemFlag(SFGAO_FOLDER); }
    bool IsCompressed() { return TestItemFlag(SFGAO_COMPRESSED); }
    bool IsReadOnly() { return TestItemFlag(SFGAO_READONLY); }
    bool IsHidden() { return TestItemFlag(SFGAO_HIDDEN); }
    bool IsShortcut() { return TestItemFlag(SFGAO_LINK); }

    ITEMIDLIST* GetPidl() const { return FPidl; }
    int GetIconIndex() const { return FIconIndex; }

protected:
    MubFileCollection* FileCollection() const;

private:
    ITEMIDLIST* FPidl = nullptr;
    int32_t FIconIndex = -1;
};

class MubImageFileItem : public MubFileItem
{
public:
    using MubFileItem::MubFileItem;

    // Asks the file collection, when the item is in one, for a thumbnail of this size.
    void LoadThumbnail(const TSize& ASize, MubContainer* AContainer);
    // A change is reported without a description.
    virtual void SetSkipLoadingThumbnail(bool Value);
    bool GetSkipLoadingThumbnail() const { return FSkipLoadingThumbnail; }
    int GetImageWidth() const { return FImageWidth; }
    int GetImageHeight() const { return FImageHeight; }
    void SetImageSize(int AWidth, int AHeight)
    {
        FImageWidth = AWidth;
        FImageHeight = AHeight;
    }

private:
    int32_t FImageWidth = 0;
    int32_t FImageHeight = 0;
    bool FSkipLoadingThumbnail = false;
};
