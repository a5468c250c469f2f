#include "platform/vcl/PngImage.h"

#include "platform/vcl/GraphicsQt.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <vector>

namespace {

QByteArray ReadAll(TStream* stream)
{
    QByteArray data;
    char chunk[65536];
    while (true) {
        int n = stream->Read(chunk, sizeof chunk);
        if (n <= 0) {
            break;
        }
        data.append(chunk, n);
    }
    return data;
}

} // namespace

TPngImage::TPngImage() : bitmap_(new TBitmap) {}

TPngImage::~TPngImage() = default;

void TPngImage::Assign(TPersistent* Source)
{
    if (auto* png = dynamic_cast<TPngImage*>(Source)) {
        if (png != this) {
            bitmap_->Assign(png->bitmap_.get());
            hasAlpha_ = png->hasAlpha_;
            compressionLevel_ = png->compressionLevel_;
            Changed();
        }
        return;
    }
    if (auto* bmp = dynamic_cast<TBitmap*>(Source)) {
        QImage image = ToQImage(bmp);
        hasAlpha_ = image.hasAlphaChannel();
        AssignQImage(bitmap_.get(), image);
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

void TPngImage::AssignTo(TPersistent* Dest)
{
    if (auto* bmp = dynamic_cast<TBitmap*>(Dest)) {
        bmp->Assign(bitmap_.get());
        return;
    }
    TGraphic::AssignTo(Dest);
}

void TPngImage::LoadFromStream(TStream* Stream)
{
    QByteArray data = ReadAll(Stream);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    QImage image = reader.read();
    if (image.isNull()) {
        throw EInvalidGraphic(u"The PNG image is not valid");
    }
    hasAlpha_ = image.hasAlphaChannel();
    AssignQImage(bitmap_.get(), hasAlpha_ ? image.convertToFormat(QImage::Format_ARGB32) : image);
    Changed();
}

void TPngImage::SaveToStream(TStream* Stream)
{
    if (!Stream) {
        return;
    }
    QImage image = ToQImage(bitmap_.get());
    if (image.isNull()) {
        throw EInvalidGraphic(u"Cannot save an empty PNG image");
    }
    if (!hasAlpha_) {
        image = image.convertToFormat(QImage::Format_RGB888);
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // Qt's PNG writer maps quality 0..100 onto zlib levels 9..0.
    writer.setQuality(100 - compressionLevel_ * 100 / 9);
    if (!writer.write(image)) {
        throw EInvalidGraphic(u"The PNG image could not be written");
    }
    Stream->WriteBuffer(data.constData(), static_cast<int>(data.size()));
}

void TPngImage::SetCompressionLevel(int Value)
{
    compressionLevel_ = Value < 0 ? 0 : (Value > 9 ? 9 : Value);
}

void TPngImage::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    ACanvas->StretchDraw(Rect, bitmap_.get());
}
bool TPngImage::GetEmpty()
{
    return bitmap_->Empty();
}
int TPngImage::GetWidth()
{
    return bitmap_->Width();
}
int TPngImage::GetHeight()
{
    return bitmap_->Height();
}

void TPngImage::SetWidthValue(int Value)
{
    bitmap_->SetWidth(Value);
    Changed();
}

void TPngImage::SetHeightValue(int Value)
{
    bitmap_->SetHeight(Value);
    Changed();
}
