#pragma once

// PNG pictures. The pixels live in a bitmap: 32-bit premultiplied with alpha for pictures with
// transparency, 24-bit otherwise; assigning a 32-bit bitmap with defined alpha keeps its alpha.

#include "platform/vcl/Graphics.h"

#include <memory>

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
