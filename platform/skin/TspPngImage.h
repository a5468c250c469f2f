#pragma once

// The skin pack's PNG image: a picture with its alpha channel, read from and written as PNG.
// Assigned to a bitmap it gives a 32-bit bitmap with the alpha kept; a bitmap assigned to it
// becomes its picture. A stream that holds no readable PNG leaves the image empty and reports it.

#include "platform/vcl/Graphics.h"
#include "platform/win/Export.h"

#include <QImage>

class PLATFORM_API TspPngImage : public TGraphic
{
public:
    TspPngImage();
    ~TspPngImage() override;

    // Reads a PNG from the stream's position on; false (and an empty image) when it holds none.
    bool LoadPngFromStream(TStream* Stream);
    void LoadFromStream(TStream* Stream) override { LoadPngFromStream(Stream); }
    void SaveToStream(TStream* Stream) override;
    void Assign(TPersistent* Source) override;
    TGraphic* NewGraphic() const override { return new TspPngImage; }

    // The picture, straight-alpha ARGB (null while empty).
    const QImage& Image() const { return image_; }
    void SetImage(const QImage& Value);

protected:
    void AssignTo(TPersistent* Dest) override;
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    bool GetEmpty() override { return image_.isNull(); }
    int GetWidth() override { return image_.width(); }
    int GetHeight() override { return image_.height(); }
    void SetWidthValue(int Value) override;
    void SetHeightValue(int Value) override;

private:
    QImage image_;
};
