#pragma once

// The items of the effect and transition catalogue: the base item with its caption, the texts of
// its further list columns, its still-preview position and its still preview, and its two kinds,
// the transition item (a transition id) and the effect item (an effect id and its parameter).
// Every setter stores only a changed value and then repaints the item's cell. The still preview
// may be left to render: it is rendered by its collection when it is first asked for (the cell
// painted), so the hundreds of items of a catalogue cost nothing until they are shown.
// User-interface thread only.

#include "widgets/itemview/Mubcollection.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <memory>

class BaseEffectItem : public MubItem
{
public:
    explicit BaseEffectItem(const UnicodeString& ACaption);
    ~BaseEffectItem() override;

    // Compared exactly.
    void SetCaption(const UnicodeString& Value);
    // A null list is ignored; the texts are copied.
    void SetSubItems(TStrings* Value);
    void SetDefaultTime(double Value);
    // Takes ownership of another bitmap and frees the one held; the held one is kept as it is.
    void SetImage(TBitmap* Value);
    // The still preview is to be rendered anew by the collection, at the next GetImage.
    void SetImageToRender();
    // Renders the still preview now when it is left to render.
    void RenderImage() const;
    // Repaints the item's cell in every container of its collection that has a view.
    void Invalidate();

    const UnicodeString& GetCaption() const { return FCaption; }
    UnicodeString AccessibleName() const override { return FCaption; }
    TStringList* GetSubItems() const { return FSubItems.get(); }
    double GetDefaultTime() const { return FDefaultTime; }
    // Renders the still preview first when it is left to render.
    TBitmap* GetImage() const
    {
        RenderImage();
        return FImage.get();
    }
    bool IsImageToRender() const { return FImageToRender; }

private:
    UnicodeString FCaption;
    std::unique_ptr<TStringList> FSubItems;
    double FDefaultTime = 50.0;
    // Filled on demand by the const GetImage.
    mutable std::unique_ptr<TBitmap> FImage;
    mutable bool FImageToRender = false;
};

class VideoComposeItem : public BaseEffectItem
{
public:
    VideoComposeItem(const UnicodeString& ACaption, int32_t AComposeID);

    void SetComposeID(int32_t Value);
    int32_t GetComposeID() const { return FComposeID; }

private:
    int32_t FComposeID;
};

class VideoEffectItem : public BaseEffectItem
{
public:
    VideoEffectItem(const UnicodeString& ACaption, int32_t AEffectID, int32_t AParam);

    void SetEffectID(int32_t Value);
    void SetParam(int32_t Value);
    int32_t GetEffectID() const { return FEffectID; }
    int32_t GetParam() const { return FParam; }

private:
    int32_t FEffectID;
    int32_t FParam;
};
