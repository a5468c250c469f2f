#pragma once

// PNG pictures. The pixels live in a bitmap: 32-bit premultiplied with alpha for pictures with
// transparency, 24-bit otherwise; assigning a 32-bit bitmap with defined alpha keeps its alpha.

#include "platform/vcl/Graphics.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class PLATFORM_API TPngImage : public TGraphic
{
public:
    TPngImage();
    ~TPngImage() override;
    void Assign(TPersistent* Source) override;

    // Raises EInvalidGraphic for data that is not a PNG picture.
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    TGraphic* NewGraphic() const override { return new TPngImage; }

    // zlib level 0 (none) to 9 (smallest); 7 by default.
    int CompressionLevel() const { return compressionLevel_; }
    void SetCompressionLevel(int Value);
    bool HasAlpha() const { return hasAlpha_; }
    // The picture's pixels (see TBitmap); owned by the image.
    TBitmap* Bitmap() const { return bitmap_.get(); }

protected:
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    bool GetEmpty() override;
    int GetWidth() override;
    int GetHeight() override;
    void SetWidthValue(int Value) override;
    void SetHeightValue(int Value) override;
    void AssignTo(TPersistent* Dest) override;

private:
    std::unique_ptr<TBitmap> bitmap_;
    bool hasAlpha_ = false;
    int compressionLevel_ = 7;
};

// Opaque pictures straight between rows of BGRA pixels (4 bytes a pixel, rows without gaps) and
// PNG bytes, without a bitmap in between, for many small pictures at a time. EncodeOpaquePng
// writes the bytes SaveToStream writes for a bitmap of those pixels at that level (the alpha
// bytes are not read); DecodeOpaquePng gives the pixels that reading the file into a bitmap
// gives, every alpha byte 255, in the row order asked for. Both may run on any thread, several at once.
// DecodeOpaquePng is false for data that is no PNG picture and for pictures it leaves to the
// bitmap path (transparency, or pixels that do not read as 8-bit RGB). Both code plain 8-bit RGB
// files with zlib themselves (the writer's filters, zlib settings and chunks; the reader's
// results), and hand every other file to the reader.
PLATFORM_API bool EncodeOpaquePng(const unsigned char* bgra, int width, int height, bool bottomUp,
                                  int compressionLevel, std::string& png);
PLATFORM_API bool DecodeOpaquePng(const unsigned char* data, size_t size, bool bottomUp,
                                  std::vector<unsigned char>& bgra, int& width, int& height);
