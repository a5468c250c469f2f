#include "platform/vcl/PngImage.h"

#include "platform/vcl/GraphicsQt.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <limits>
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

// The writer's quality for a zlib level: Qt's PNG writer maps quality 0..100 onto levels 9..0.
int WriterQuality(int compressionLevel)
{
    const int level = compressionLevel < 0 ? 0 : (compressionLevel > 9 ? 9 : compressionLevel);
    return 100 - level * 100 / 9;
}

// The picture as PNG bytes at a zlib level; false when the writer fails.
bool WritePng(const QImage& image, int compressionLevel, QByteArray& data)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(WriterQuality(compressionLevel));
    return writer.write(image);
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
    if (!WritePng(image, compressionLevel_, data)) {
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

bool EncodeOpaquePng(const unsigned char* bgra, int width, int height, bool bottomUp, int compressionLevel,
                     std::string& png)
{
    // Pictures beyond 2^28 pixels are refused before anything is allocated.
    if (!bgra || width <= 0 || height <= 0 || static_cast<long long>(width) * height > (1LL << 28)) {
        return false;
    }
    // The 24-bit picture SaveToStream hands the writer for an opaque bitmap, filled in one pass.
    QImage image(width, height, QImage::Format_RGB888);
    if (image.isNull()) {
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        const unsigned char* from = bgra + rowBytes * static_cast<size_t>(bottomUp ? height - 1 - y : y);
        unsigned char* to = image.scanLine(y);
        for (int x = 0; x < width; ++x, from += 4, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    QByteArray data;
    if (!WritePng(image, compressionLevel, data)) {
        return false;
    }
    png.assign(data.constData(), static_cast<size_t>(data.size()));
    return true;
}

bool DecodeOpaquePng(const unsigned char* data, size_t size, bool bottomUp, std::vector<unsigned char>& bgra,
                     int& width, int& height)
{
    if (!data || size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max())) {
        return false;
    }
    QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QImage image = reader.read();
    // 8-bit RGB files read as RGB32; everything else takes the bitmap's conversions.
    if (image.isNull() || image.hasAlphaChannel() || image.format() != QImage::Format_RGB32) {
        return false;
    }
    const int w = image.width();
    const int h = image.height();
    bgra.resize(static_cast<size_t>(w) * 4 * static_cast<size_t>(h));
    unsigned char* to = bgra.data();
    for (int y = 0; y < h; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(bottomUp ? h - 1 - y : y));
        for (int x = 0; x < w; ++x, to += 4) {
            to[0] = static_cast<unsigned char>(qBlue(from[x]));
            to[1] = static_cast<unsigned char>(qGreen(from[x]));
            to[2] = static_cast<unsigned char>(qRed(from[x]));
            to[3] = 255;
        }
    }
    width = w;
    height = h;
    return true;
}
