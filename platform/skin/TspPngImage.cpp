#include "platform/skin/TspPngImage.h"

#include "platform/vcl/GraphicsQt.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>

TspPngImage::TspPngImage() = default;

TspPngImage::~TspPngImage() = default;

void TspPngImage::SetImage(const QImage& Value)
{
    image_ = Value.isNull() ? QImage() : Value.convertToFormat(QImage::Format_ARGB32);
    Changed();
}

bool TspPngImage::LoadPngFromStream(TStream* Stream)
{
    QByteArray bytes;
    if (Stream) {
        const int64_t left = std::max<int64_t>(0, Stream->Size() - Stream->Position());
        // A PNG bigger than 2 GiB is no picture a list holds.
        if (left > 0 && left < (int64_t(1) << 31)) {
            bytes.resize(static_cast<qsizetype>(left));
            bytes.resize(Stream->Read(bytes.data(), static_cast<int>(left)));
        }
    }
    QImage read;
    if (!bytes.isEmpty()) {
        read.loadFromData(bytes, "PNG");
    }
    SetImage(read);
    return !image_.isNull();
}

void TspPngImage::SaveToStream(TStream* Stream)
{
    if (!Stream || image_.isNull()) {
        return;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image_.save(&buffer, "PNG");
    Stream->WriteBuffer(bytes.constData(), static_cast<int>(bytes.size()));
}

void TspPngImage::Assign(TPersistent* Source)
{
    if (auto* png = dynamic_cast<TspPngImage*>(Source)) {
        SetImage(png->image_);
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
        SetImage(bitmap->Empty() ? QImage() : ToQImage(bitmap));
        return;
    }
    if (!Source) {
        SetImage(QImage());
        return;
    }
    TGraphic::Assign(Source);
}

void TspPngImage::AssignTo(TPersistent* Dest)
{
    if (auto* bitmap = dynamic_cast<TBitmap*>(Dest)) {
        if (image_.isNull()) {
            bitmap->SetSize(0, 0);
        } else {
            AssignQImage(bitmap,
                         image_.hasAlphaChannel() ? image_ : image_.convertToFormat(QImage::Format_RGB32));
        }
        return;
    }
    TGraphic::AssignTo(Dest);
}

void TspPngImage::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    if (image_.isNull() || !ACanvas) {
        return;
    }
    const QImage scaled = Rect.Width() == image_.width() && Rect.Height() == image_.height()
                              ? image_
                              : image_.scaled(std::max(1, Rect.Width()), std::max(1, Rect.Height()),
                                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    DrawPremultiplied(ACanvas, Rect, scaled.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

void TspPngImage::SetWidthValue(int Value)
{
    Value = std::max(0, Value);
    if (Value == image_.width()) {
        return;
    }
    QImage resized(Value, std::max(image_.height(), Value > 0 ? 1 : 0), QImage::Format_ARGB32);
    resized.fill(Qt::transparent);
    SetImage(Value > 0 ? resized : QImage());
}

void TspPngImage::SetHeightValue(int Value)
{
    Value = std::max(0, Value);
    if (Value == image_.height()) {
        return;
    }
    QImage resized(std::max(image_.width(), Value > 0 ? 1 : 0), Value, QImage::Format_ARGB32);
    resized.fill(Qt::transparent);
    SetImage(Value > 0 ? resized : QImage());
}
