/*
 * Counts the holders of a shared picture and wraps a GDI+ bitmap as a TGraphic. Release deletes
 * the container with its last reference; the three container kinds create their picture object in
 * the constructor and own it until then. TGdiplusGraphic paints its bitmap scaled and replaces it
 * with a resampled copy when a width or height is set.
 */
#include "widgets/itemview/Mubgraphiccontainer.h"

#include "platform/gdiplus/GdiPlusGraphics.h"

int32_t MubGraphicContainer::AddRef()
{
    return ++FRefCount;
}

int32_t MubGraphicContainer::Release()
{
    if (FRefCount > 1) {
        return --FRefCount;
    }
    // The object must come from new, and no member may be touched after this line, so the answer
    // is a literal 0.
    delete this;
    return 0;
}

// ---- TGdiplusGraphic ----

TGdiplusGraphic::TGdiplusGraphic() = default;

TGdiplusGraphic::~TGdiplusGraphic() = default;

void TGdiplusGraphic::SetGdiplusBitmap(Gdiplus::Bitmap* ABitmap)
{
    // Without this test reset would free the very bitmap that is being kept.
    if (FBitmap.get() != ABitmap) {
        FBitmap.reset(ABitmap);
    }
}

void TGdiplusGraphic::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    if (!ACanvas || !FBitmap || FBitmap->GetWidth() < 1 || FBitmap->GetHeight() < 1) {
        return;
    }
    Gdiplus::Graphics graphics(ACanvas->Handle());
    graphics.DrawImage(FBitmap.get(), static_cast<Gdiplus::REAL>(Rect.left),
                       static_cast<Gdiplus::REAL>(Rect.top), static_cast<Gdiplus::REAL>(Rect.Width()),
                       static_cast<Gdiplus::REAL>(Rect.Height()));
}

bool TGdiplusGraphic::GetEmpty()
{
    return !FBitmap || FBitmap->GetWidth() == 0 || FBitmap->GetHeight() == 0;
}

int TGdiplusGraphic::GetWidth()
{
    return FBitmap ? static_cast<int>(FBitmap->GetWidth()) : 0;
}

int TGdiplusGraphic::GetHeight()
{
    return FBitmap ? static_cast<int>(FBitmap->GetHeight()) : 0;
}

void TGdiplusGraphic::SetWidthValue(int Value)
{
    if (FBitmap && Value >= 0) {
        // One side changes at a time and proportions are not kept: 400 by 300 set to width 200 is
        // 200 by 300 until the height is set too, which resamples again.
        Resize(Value, GetHeight());
    }
}

void TGdiplusGraphic::SetHeightValue(int Value)
{
    if (FBitmap && Value >= 0) {
        Resize(GetWidth(), Value);
    }
}

void TGdiplusGraphic::Resize(int AWidth, int AHeight)
{
    auto resized = std::make_unique<Gdiplus::Bitmap>(AWidth, AHeight, Gdiplus::PixelFormat32bppARGB);
    {
        // The inner block ends the drawing on the new bitmap before it takes the place of the old
        // one, which must live until then as the source.
        Gdiplus::Graphics graphics(resized.get());
        graphics.SetInterpolationMode(Gdiplus::InterpolationModeBilinear);
        graphics.DrawImage(FBitmap.get(), 0.0f, 0.0f, static_cast<Gdiplus::REAL>(AWidth),
                           static_cast<Gdiplus::REAL>(AHeight));
    }
    FBitmap = std::move(resized);
}

void TGdiplusGraphic::LoadFromStream(TStream*) {}

void TGdiplusGraphic::SaveToStream(TStream*) {}

void TGdiplusGraphic::LoadFromClipboardFormat(uint16_t, HANDLE, HPALETTE) {}

void TGdiplusGraphic::SaveToClipboardFormat(uint16_t&, HANDLE&, HPALETTE&) {}

void TGdiplusGraphic::SetPalette(HPALETTE) {}

// ---- The three containers ----

MubBitmapContainer::MubBitmapContainer() : FBitmap(std::make_unique<TBitmap>())
{
    // An empty bitmap: no pixels until a holder gives it some.
    DeleteObject(FBitmap->ReleaseHandle());
}

MubBitmapContainer::~MubBitmapContainer() = default;

MubPngContainer::MubPngContainer() : FPng(std::make_unique<TspPngImage>()) {}

MubPngContainer::~MubPngContainer() = default;

MubGdiplusGraphicContainer::MubGdiplusGraphicContainer() : FGraphic(std::make_unique<TGdiplusGraphic>()) {}

MubGdiplusGraphicContainer::~MubGdiplusGraphicContainer() = default;
