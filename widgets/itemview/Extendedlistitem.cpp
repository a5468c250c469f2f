#include "widgets/itemview/Extendedlistitem.h"

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubitemview.h"
#include "widgets/itemview/Mubview.h"

#include <memory>

ExtendedListItem::ExtendedListItem(const UnicodeString& ACaption) : MubStandardListItem(ACaption) {}

void ExtendedListItem::SetImageIndex(int32_t Value)
{
    if (Value != FImageIndex) {
        FImageIndex = Value;
        Invalidate();
    }
}

void ExtendedListItem::SetData(void* Value)
{
    if (Value != FData) {
        FData = Value;
        Invalidate();
    }
}

void ExtendedListItem::Invalidate()
{
    MubCollection* collection = GetCollection();
    if (!collection) {
        return;
    }
    const int index = GetIndex();
    for (int i = 0; i < collection->GetContainerCount(); ++i) {
        MubContainer* container = collection->GetContainer(i);
        MubView* view = container ? container->GetView() : nullptr;
        if (!view) {
            continue;
        }
        std::unique_ptr<MubInvalidateInfoItem> info(
            MubInvalidateInfoItem::Create(index, view->GetItemRect(index)));
        if (info) {
            container->PartialInvalidate(info.get());
        }
    }
}
