#include "platform/vcl/Jpeg.h"

#include "platform/vcl/GraphicsQt.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

TJPEGImage::TJPEGImage() : bitmap_(new TBitmap)
{
    bitmap_->SetPixelFormat(pf24bit);
}

TJPEGImage::~TJPEGImage() = default;

void TJPEGImage::Assign(TPersistent* Source)
{
    if (auto* jpeg = dynamic_cast<TJPEGImage*>(Source)) {
        if (jpeg != this) {
            bitmap_->Assign(jpeg->bitmap_.get());
            data_ = jpeg->data_;
            quality_ = jpeg->quality_;
            grayscale_ = jpeg->grayscale_;
            progressive_ = jpeg->progressive_;
            Changed();
        }
        return;
    }
    if (auto* bmp = dynamic_cast<TBitmap*>(Source)) {
        QImage image = ToQImage(bmp);
        if (image.hasAlphaChannel()) {
            // JPEG has no alpha: the picture is composed over black, as its premultiplied pixels are.
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) {
                    line[x] |= 0xFF000000u;
                }
            }
        }
        AssignQImage(bitmap_.get(), image.convertToFormat(QImage::Format_RGB888));
        data_.clear();
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

void TJPEGImage::AssignTo(TPersistent* Dest)
{
    if (auto* bmp = dynamic_cast<TBitmap*>(Dest)) {
        bmp->Assign(bitmap_.get());
        return;
    }
    TGraphic::AssignTo(Dest);
}

void TJPEGImage::SetCompressionQuality(TJPEGQualityRange Value)
{
    quality_ = Value < 1 ? 1 : (Value > 100 ? 100 : Value);
}

void TJPEGImage::SetGrayscale(bool Value)
{
    if (Value != grayscale_) {
        grayscale_ = Value;
        Changed();
    }
}

void TJPEGImage::Compress()
{
    QImage image = ToQImage(bitmap_.get());
    if (image.isNull()) {
        throw EInvalidGraphic(u"Cannot compress an empty JPEG image");
    }
    if (grayscale_) {
        image = image.convertToFormat(QImage::Format_Grayscale8);
    } else {
        image = image.convertToFormat(QImage::Format_RGB888);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality_);
    writer.setProgressiveScanWrite(progressive_);
    if (!writer.write(image)) {
        throw EInvalidGraphic(u"JPEG error: " + UnicodeString(writer.errorString().toStdU16String()));
    }
    data_.assign(bytes.constBegin(), bytes.constEnd());
}

void TJPEGImage::JPEGNeeded()
{
    if (data_.empty()) {
        Compress();
    }
}

void TJPEGImage::LoadFromStream(TStream* Stream)
{
    QByteArray bytes;
    char chunk[65536];
    while (true) {
        int n = Stream->Read(chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        bytes.append(chunk, n);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    QImage image = reader.read();
    if (image.isNull()) {
        throw EInvalidGraphic(u"JPEG error: the data is not a valid JPEG image");
    }
    AssignQImage(bitmap_.get(), image.convertToFormat(QImage::Format_RGB888));
    grayscale_ = image.format() == QImage::Format_Grayscale8;
    data_.assign(bytes.constBegin(), bytes.constEnd());
    Changed();
}

void TJPEGImage::SaveToStream(TStream* Stream)
{
    if (!Stream) {
        return;
    }
    JPEGNeeded();
    Stream->WriteBuffer(data_.data(), static_cast<int>(data_.size()));
}

void TJPEGImage::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    ACanvas->StretchDraw(Rect, bitmap_.get());
}
bool TJPEGImage::GetEmpty()
{
    return bitmap_->Empty();
}
int TJPEGImage::GetWidth()
{
    return bitmap_->Width();
}
int TJPEGImage::GetHeight()
{
    return bitmap_->Height();
}

void TJPEGImage::SetWidthValue(int Value)
{
    bitmap_->SetWidth(Value);
    data_.clear();
    Changed();
}

void TJPEGImage::SetHeightValue(int Value)
{
    bitmap_->SetHeight(Value);
    data_.clear();
    Changed();
}
