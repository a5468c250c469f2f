#include "widgets/itemview/Mubstandardlistitem.h"

MubStandardListItem::MubStandardListItem() : FSubItems(std::make_unique<TStringList>())
{
    FSubItems->OnChange = [this](TObject* Sender) { SubItemsChange(Sender); };
}

MubStandardListItem::MubStandardListItem(const UnicodeString& ACaption) : MubStandardListItem()
{
    FCaption = ACaption;
}

MubStandardListItem::~MubStandardListItem()
{
    // No report reaches a collection from a dying item: the collection may be gone already.
    FCollection = nullptr;
    SetGraphicContainer(nullptr);
    FSubItems->OnChange = nullptr;
}

UnicodeString MubStandardListItem::GetHint()
{
    return FHint;
}

void MubStandardListItem::SetHint(const UnicodeString& Value)
{
    FHint = Value;
}

void MubStandardListItem::SetCaption(const UnicodeString& Value)
{
    if (Value == FCaption) {
        return;
    }
    FCaption = Value;
    ItemChange(nullptr);
}

void MubStandardListItem::SetSubItems(TStrings* Value)
{
    FSubItems->Assign(Value);
    ItemChange(nullptr);
}

void MubStandardListItem::SetGraphicContainer(MubGraphicContainer* Value)
{
    if (Value == FGraphicContainer) {
        return;
    }
    if (FGraphicContainer) {
        if (TGraphic* graphic = FGraphicContainer->GetGraphic()) {
            graphic->OnChange = nullptr;
        }
        FGraphicContainer->Release();
    }
    FGraphicContainer = Value;
    if (Value) {
        Value->AddRef();
        if (TGraphic* graphic = Value->GetGraphic()) {
            graphic->OnChange = [this](TObject* Sender) { GraphicChange(Sender); };
        }
    }
    ItemChange(nullptr);
}

void MubStandardListItem::SubItemsChange(TObject*)
{
    ItemChange(nullptr);
}

void MubStandardListItem::GraphicChange(TObject*)
{
    ItemChange(nullptr);
}
