#include "cutlane/transitions/BaseEffectItem.h"

#include "cutlane/transitions/BaseEffectCollection.h"

#include "widgets/itemview/Mubcontainer.h"
#include "widgets/itemview/Mubitemview.h"
#include "widgets/itemview/Mubview.h"

BaseEffectItem::BaseEffectItem(const UnicodeString& ACaption)
    : FCaption(ACaption), FSubItems(std::make_unique<TStringList>())
{
}

BaseEffectItem::~BaseEffectItem() = default;

void BaseEffectItem::SetCaption(const UnicodeString& Value)
{
    if (Value == FCaption) {
        return;
    }
    FCaption = Value;
    Invalidate();
}

void BaseEffectItem::SetSubItems(TStrings* Value)
{
    if (!Value) {
        return;
    }
    FSubItems->Assign(Value);
    Invalidate();
}

void BaseEffectItem::SetDefaultTime(double Value)
{
    if (Value == FDefaultTime) {
        return;
    }
    // A still left to render shows the position it was asked for.
    RenderImage();
    FDefaultTime = Value;
    Invalidate();
}

void BaseEffectItem::SetImage(TBitmap* Value)
{
    FImageToRender = false;
    if (Value == FImage.get()) {
        return;
    }
    FImage.reset(Value);
    Invalidate();
}

void BaseEffectItem::SetImageToRender()
{
    if (FImageToRender) {
        return;
    }
    FImageToRender = true;
    Invalidate();
}

void BaseEffectItem::RenderImage() const
{
    if (!FImageToRender) {
        return;
    }
    FImageToRender = false;
    auto* collection = dynamic_cast<BaseEffectCollection*>(GetCollection());
    if (!collection) {
        return;
    }
    // The old still goes after the new one is made, as SetImage does.
    std::unique_ptr<TBitmap> rendered(
        collection->GeneratePreview(const_cast<BaseEffectItem*>(this), FDefaultTime));
    FImage = std::move(rendered);
}

void BaseEffectItem::Invalidate()
{
    MubCollection* collection = GetCollection();
    if (!collection) {
        return;
    }
    const int index = collection->IndexOf(this);
    for (int i = 0; i < collection->GetContainerCount(); ++i) {
        MubContainer* container = collection->GetContainer(i);
        MubView* view = container ? container->GetView() : nullptr;
        if (!view) {
            continue;
        }
        std::unique_ptr<MubInvalidateInfoItem> info(
            MubInvalidateInfoItem::Create(index, view->GetItemRect(index)));
        container->PartialInvalidate(info.get());
    }
}

VideoComposeItem::VideoComposeItem(const UnicodeString& ACaption, int32_t AComposeID)
    : BaseEffectItem(ACaption), FComposeID(AComposeID)
{
}

void VideoComposeItem::SetComposeID(int32_t Value)
{
    if (Value == FComposeID) {
        return;
    }
    // A still left to render shows the transition it was asked for.
    RenderImage();
    FComposeID = Value;
    Invalidate();
}

VideoEffectItem::VideoEffectItem(const UnicodeString& ACaption, int32_t AEffectID, int32_t AParam)
    : BaseEffectItem(ACaption), FEffectID(AEffectID), FParam(AParam)
{
}

void VideoEffectItem::SetEffectID(int32_t Value)
{
    if (Value == FEffectID) {
        return;
    }
    FEffectID = Value;
    Invalidate();
}

void VideoEffectItem::SetParam(int32_t Value)
{
    if (Value == FParam) {
        return;
    }
    FParam = Value;
    Invalidate();
}
