#pragma once

// JPEG pictures: decoded pixels in a 24-bit bitmap and, once compressed or loaded, the JPEG data.

#include "platform/vcl/Graphics.h"

#include <cstdint>
#include <memory>
#include <vector>

enum TJPEGPerformance
{
    jpBestQuality,
    jpBestSpeed
};
enum TJPEGScale
{
    jsFullSize,
    jsHalf,
    jsQuarter,
    jsEighth
};
using TJPEGQualityRange = int;

class PLATFORM_API TJPEGImage : public TGraphic
{
public:
    TJPEGImage();
    ~TJPEGImage() override;
    // Assigning a bitmap drops the old JPEG data; the next save compresses the pixels.
    void Assign(TPersistent* Source) override;

    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    TGraphic* NewGraphic() const override { return new TJPEGImage; }

    // 1 to 100; 90 by default.
    TJPEGQualityRange CompressionQuality() const { return quality_; }
    void SetCompressionQuality(TJPEGQualityRange Value);
    bool Grayscale() const { return grayscale_; }
    void SetGrayscale(bool Value);
    bool ProgressiveEncoding() const { return progressive_; }
    void SetProgressiveEncoding(bool Value) { progressive_ = Value; }
    TJPEGPerformance Performance() const { return performance_; }
    void SetPerformance(TJPEGPerformance Value) { performance_ = Value; }
    TJPEGScale Scale() const { return scale_; }
    void SetScale(TJPEGScale Value) { scale_ = Value; }
    bool Smoothing() const { return smoothing_; }
    void SetSmoothing(bool Value) { smoothing_ = Value; }

    // Compresses the pixels with the current quality (replacing older JPEG data).
    void Compress();
    void JPEGNeeded();
    void DIBNeeded() {}
    // The JPEG file bytes (empty until compressed or loaded).
    const std::vector<uint8_t>& Data() const { return data_; }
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
    std::vector<uint8_t> data_;
    int quality_ = 90;
    bool grayscale_ = false;
    bool progressive_ = false;
    TJPEGPerformance performance_ = jpBestQuality;
    TJPEGScale scale_ = jsFullSize;
    bool smoothing_ = true;
};
