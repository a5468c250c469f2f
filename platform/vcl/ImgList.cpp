#include "platform/vcl/ImgList.h"

#include "platform/vcl/GraphicsQt.h"

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::Changed()
{
    if (OnChange) {
        OnChange(this);
    }
}

void TCustomImageList::SetSize(int AWidth, int AHeight)
{
    if (AWidth == width_ && AHeight == height_) {
        return;
    }
    width_ = AWidth > 0 ? AWidth : 1;
    height_ = AHeight > 0 ? AHeight : 1;
    Clear();
}

int TCustomImageList::AddPictures(TBitmap* Image, TBitmap* Mask, bool useKey, TColor key)
{
    if (!Image || Image->Empty()) {
        return -1;
    }
    QImage source = ToQImage(Image).convertToFormat(QImage::Format_ARGB32);
    QImage mask = Mask && !Mask->Empty() ? ToQImage(Mask).convertToFormat(QImage::Format_RGB32) : QImage();
    const QRgb keyRgb = useKey ? (static_cast<QRgb>(ColorToRGB(key)) & 0xFFFFFF) : 0;
    const QRgb keyQt = qRgb(GetRValue(keyRgb), GetGValue(keyRgb), GetBValue(keyRgb)) & 0xFFFFFF;
    int first = -1;
    int pieces = std::max(1, source.width() / width_);
    for (int i = 0; i < pieces; ++i) {
        QImage part(width_, height_, QImage::Format_ARGB32);
        part.fill(0);
        for (int y = 0; y < height_ && y < source.height(); ++y) {
            for (int x = 0; x < width_ && i * width_ + x < source.width(); ++x) {
                QRgb p = source.pixel(i * width_ + x, y);
                bool transparent = (useKey && (p & 0xFFFFFF) == keyQt) ||
                                   (!mask.isNull() && x + i * width_ < mask.width() && y < mask.height() &&
                                    (mask.pixel(i * width_ + x, y) & 0xFFFFFF) != 0);
                part.setPixel(x, y, transparent ? 0 : p);
            }
        }
        auto bitmap = std::make_unique<TBitmap>();
        AssignQImage(bitmap.get(), part);
        bitmap->SetPixelFormat(pf32bit);
        bitmap->SetAlphaFormat(afPremultiplied);
        images_.push_back(std::move(bitmap));
        if (first < 0) {
            first = Count() - 1;
        }
    }
    Changed();
    return first;
}

int TCustomImageList::Add(TBitmap* Image, TBitmap* Mask)
{
    return AddPictures(Image, Mask, false, clNone);
}

int TCustomImageList::AddMasked(TBitmap* Image, TColor MaskColor)
{
    return AddPictures(Image, nullptr, true, MaskColor);
}

void TCustomImageList::Replace(int Index, TBitmap* Image, TBitmap* Mask)
{
    if (Index < 0 || Index >= Count()) {
        throw EInvalidOperation(u"Invalid ImageList Index");
    }
    size_t before = images_.size();
    if (AddPictures(Image, Mask, false, clNone) < 0) {
        return;
    }
    images_[static_cast<size_t>(Index)] = std::move(images_[before]);
    images_.resize(before);
    Changed();
}

void TCustomImageList::Delete(int Index)
{
    if (Index < 0 || Index >= Count()) {
        throw EInvalidOperation(u"Invalid ImageList Index");
    }
    images_.erase(images_.begin() + Index);
    Changed();
}

void TCustomImageList::Clear()
{
    images_.clear();
    Changed();
}

void TCustomImageList::Draw(TCanvas* Canvas, int X, int Y, int Index, bool Enabled)
{
    if (!Canvas || Index < 0 || Index >= Count()) {
        return;
    }
    TBitmap* picture = images_[static_cast<size_t>(Index)].get();
    if (Enabled) {
        Canvas->Draw(X, Y, picture);
        return;
    }
    QImage grey = ToQImage(picture);
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            QRgb p = grey.pixel(x, y);
            int g = qGray(p);
            grey.setPixel(x, y, qRgba(g, g, g, qAlpha(p)));
        }
    }
    DrawPremultiplied(Canvas, TRect(X, Y, X + width_, Y + height_),
                      grey.convertToFormat(QImage::Format_ARGB32_Premultiplied), 128);
}

void TCustomImageList::GetBitmap(int Index, TBitmap* Image)
{
    if (!Image || Index < 0 || Index >= Count()) {
        return;
    }
    Image->Assign(images_[static_cast<size_t>(Index)].get());
}
