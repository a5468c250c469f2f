#pragma once

// Reference-counted holders of one picture, shared by items, sub-control buttons and the file
// collection's thumbnails, so that a picture lives as long as its last holder. Whoever stores a
// container calls AddRef and calls Release when it lets go; the creator, which starts with the one
// reference of construction, calls Release once it has handed the container over. Counting is not
// synchronised: containers live on the user-interface thread.

#include "platform/gdiplus/GdiPlusImage.h"
#include "platform/skin/TspPngImage.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <memory>

class MubGraphicContainer : public TObject
{
public:
    MubGraphicContainer() = default;
    ~MubGraphicContainer() override = default;

    // The new count.
    int32_t AddRef();
    // The new count; the release that finds the count at 1 destroys the container and its
    // picture and answers 0.
    int32_t Release();
    // The held picture, changed in place by the holders; never null for the three kinds.
    virtual TGraphic* GetGraphic() = 0;

    int32_t RefCount() const { return FRefCount; }

private:
    int32_t FRefCount = 1;
};

// A picture class over a GDI+ bitmap, drawn scaled into the target rectangle with GDI+.
class TGdiplusGraphic : public TGraphic
{
public:
    TGdiplusGraphic();
    ~TGdiplusGraphic() override;

    // Takes ownership; a different previous bitmap is freed, the same one again changes nothing.
    virtual void SetGdiplusBitmap(Gdiplus::Bitmap* ABitmap);
    Gdiplus::Bitmap* GdiplusBitmap() const { return FBitmap.get(); }

    // Streams and the clipboard are not supported: these do nothing.
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void LoadFromClipboardFormat(uint16_t AFormat, HANDLE AData, HPALETTE APalette) override;
    void SaveToClipboardFormat(uint16_t& AFormat, HANDLE& AData, HPALETTE& APalette) override;
    void SetPalette(HPALETTE Value) override;

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    bool GetEmpty() override;
    int GetWidth() override;
    int GetHeight() override;
    // A new size rescales the whole picture into it (bilinear); ignored without a bitmap or for a
    // negative value.
    void SetWidthValue(int Value) override;
    void SetHeightValue(int Value) override;

private:
    void Resize(int AWidth, int AHeight);

    std::unique_ptr<Gdiplus::Bitmap> FBitmap;
};

class MubBitmapContainer : public MubGraphicContainer
{
public:
    MubBitmapContainer();
    ~MubBitmapContainer() override;
    TGraphic* GetGraphic() override { return FBitmap.get(); }
    TBitmap* GetBitmap() { return FBitmap.get(); }

private:
    std::unique_ptr<TBitmap> FBitmap;
};

class MubPngContainer : public MubGraphicContainer
{
public:
    MubPngContainer();
    ~MubPngContainer() override;
    TGraphic* GetGraphic() override { return FPng.get(); }
    TspPngImage* GetPng() { return FPng.get(); }

private:
    std::unique_ptr<TspPngImage> FPng;
};

class MubGdiplusGraphicContainer : public MubGraphicContainer
{
public:
    MubGdiplusGraphicContainer();
    ~MubGdiplusGraphicContainer() override;
    TGraphic* GetGraphic() override { return FGraphic.get(); }
    TGdiplusGraphic* GetGdiplusGraphic() { return FGraphic.get(); }

private:
    std::unique_ptr<TGdiplusGraphic> FGraphic;
};
