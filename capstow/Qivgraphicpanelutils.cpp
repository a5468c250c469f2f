#include "capstow/Qivgraphicpanelutils.h"

#include "platform/vcl/Graphics.h"

#include "platform/com/ComPtr.h"
#include "platform/com/ComStream.h"
#include "platform/skin/TspPngImageList.h"
#include "platform/vcl/Classes.h"

std::unique_ptr<Gdiplus::Bitmap> TGraphicToBitmap(TGraphic* Graphic)
{
    if (!Graphic) {
        return nullptr;
    }
    TMemoryStream memory;
    try {
        Graphic->SaveToStream(&memory);
    } catch (const Exception&) {
        return nullptr;
    }
    memory.SetPosition(0);
    Com::ComPtr<IStream> stream;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.Put())) || !stream) {
        return nullptr;
    }
    const auto size = static_cast<ULONG>(memory.Size());
    ULONG written = 0;
    if (size == 0 || FAILED(stream->Write(memory.Memory(), size, &written)) || written < size) {
        return nullptr;
    }
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    // The bitmap keeps its own reference on the stream.
    std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(stream.Get(), FALSE));
    if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok) {
        return nullptr;
    }
    return bitmap;
}

std::unique_ptr<Gdiplus::Bitmap> TGraphicToBitmap(TCustomImageList* ImageList, int Index)
{
    if (!ImageList || Index < 0 || Index >= ImageList->Count()) {
        return nullptr;
    }
    if (auto* png = dynamic_cast<TspPngImageList*>(ImageList)) {
        if (TspPngImage* picture = png->PngImage(Index)) {
            return TGraphicToBitmap(picture);
        }
    }
    TBitmap entry;
    if (!ImageList->GetBitmap(Index, &entry)) {
        return nullptr;
    }
    return TGraphicToBitmap(&entry);
}

uint32_t TColorToColor(TColor Color)
{
    // System colours (clBtnFace ...) are the user's colours, not literal values.
    const auto c = static_cast<uint32_t>(ColorToRGB(Color));
    const uint32_t r = c & 0xFF;
    const uint32_t g = (c >> 8) & 0xFF;
    const uint32_t b = (c >> 16) & 0xFF;
    return 0xFF000000u | r << 16 | g << 8 | b;
}
