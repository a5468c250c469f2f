#pragma once

// The program's own list item: a standard list item with an index into a small-image list and a
// data pointer of its owner's. A change repaints the item in every container showing it.

#include "widgets/itemview/Mubstandardlistitem.h"

#include <cstdint>

class ExtendedListItem : public MubStandardListItem
{
public:
    explicit ExtendedListItem(const UnicodeString& ACaption);

    void SetImageIndex(int32_t Value);
    // Not owned: the caller keeps what it points to.
    void SetData(void* Value);
    // Repaints the item's cell in every container of its collection that has a view.
    void Invalidate();

    int32_t GetImageIndex() const { return FImageIndex; }
    void* GetData() const { return FData; }

private:
    int32_t FImageIndex = -1;
    void* FData = nullptr;
};
