#pragma once

// The item of the standard list: a caption, further texts (the cells of further columns or
// caption-value pairs), a shared picture (a counted reference to a graphic container) and a hint.
// Every change of what a view shows is reported through the item's collection.

#include "widgets/itemview/Mubcollection.h"
#include "widgets/itemview/Mubgraphiccontainer.h"

#include "platform/vcl/Classes.h"

#include <memory>

class MubStandardListItem : public MubItem
{
public:
    MubStandardListItem();
    explicit MubStandardListItem(const UnicodeString& ACaption);
    // Releases the picture, frees the texts.
    ~MubStandardListItem() override;

    virtual UnicodeString GetHint();
    // Stored without a change report: hints are read when shown.
    virtual void SetHint(const UnicodeString& Value);

    void SetCaption(const UnicodeString& Value);
    // Copies the strings in; reports once here and once through the list's own change event.
    void SetSubItems(TStrings* Value);
    // Keeps one reference to the container (null allowed) and hears its picture's changes.
    void SetGraphicContainer(MubGraphicContainer* Value);

    const UnicodeString& GetCaption() const { return FCaption; }
    UnicodeString AccessibleName() const override { return FCaption; }
    TStringList* GetSubItems() const { return FSubItems.get(); }
    MubGraphicContainer* GetGraphicContainer() const { return FGraphicContainer; }

protected:
    void SubItemsChange(TObject* Sender);
    void GraphicChange(TObject* Sender);

private:
    UnicodeString FCaption;
    std::unique_ptr<TStringList> FSubItems;
    MubGraphicContainer* FGraphicContainer = nullptr;
    UnicodeString FHint;
};
