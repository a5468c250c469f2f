/*
 * Makes plain pictures to feed to the collection, and reads results back by pixel or by transition
 * id.
 */
#include "cutlane/transitions/tests/EffectFixtures.h"

#include "platform/vcl/Types.h"

#include <cstring>

std::unique_ptr<TPngImage> SolidPng(int width, int height, TColor color)
{
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(width, height);
    bitmap.Canvas()->Brush()->SetColor(color);
    bitmap.Canvas()->FillRect(Rect(0, 0, width, height));
    auto png = std::make_unique<TPngImage>();
    png->Assign(&bitmap);
    return png;
}

// Works on a 32-bit copy, so bitmaps of other formats can be read and the original keeps its
// format. The mask drops the alpha byte.
uint32_t PixelRgb(TBitmap* bitmap, int x, int y)
{
    TBitmap copy;
    copy.Assign(bitmap);
    copy.SetPixelFormat(pf32bit);
    uint32_t pixel = 0;
    std::memcpy(&pixel, static_cast<const uint8_t*>(copy.ScanLine(y)) + size_t(x) * 4, 4);
    return pixel & 0xFFFFFFu;
}

// The enumeration covers only the shown categories, so a transition in a hidden one is not found.
VideoComposeItem* FindTransition(BaseEffectCollection& collection, int32_t id)
{
    for (MubItem* item = collection.GetFirstItem(); item; item = collection.GetNextItem(item)) {
        auto* transition = dynamic_cast<VideoComposeItem*>(item);
        if (transition && transition->GetComposeID() == id) {
            return transition;
        }
    }
    return nullptr;
}
