#include "platform/skin/TspPngImageList.h"

#include "platform/vcl/GraphicsQt.h"

TspPngImageList::TspPngImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}

TspPngImageList::~TspPngImageList() = default;

void TspPngImageList::ToListBitmap(const TspPngImage& Png, TBitmap& Out) const
{
    QImage image = Png.Image();
    if (image.width() != Width() || image.height() != Height()) {
        image = image.scaled(Width(), Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    AssignQImage(&Out, image.convertToFormat(QImage::Format_ARGB32));
}

int TspPngImageList::AddPng(TspPngImage* Png)
{
    if (!Png || Png->Empty()) {
        return -1;
    }
    auto copy = std::make_unique<TspPngImage>();
    copy->Assign(Png);
    TBitmap picture;
    ToListBitmap(*copy, picture);
    // The PNG is in place before the list tells its listeners of the new picture.
    pngs_.push_back(std::move(copy));
    const int index = Add(&picture, nullptr);
    if (index < 0) {
        pngs_.pop_back();
    }
    return index;
}

int TspPngImageList::AddPngFromStream(TStream* Stream)
{
    TspPngImage png;
    if (!png.LoadPngFromStream(Stream)) {
        return -1;
    }
    return AddPng(&png);
}

void TspPngImageList::ReplacePng(int Index, TspPngImage* Png)
{
    if (Index < 0 || Index >= static_cast<int>(pngs_.size()) || !Png || Png->Empty()) {
        return;
    }
    pngs_[static_cast<size_t>(Index)]->Assign(Png);
    TBitmap picture;
    ToListBitmap(*pngs_[static_cast<size_t>(Index)], picture);
    Replace(Index, &picture, nullptr);
}

TspPngImage* TspPngImageList::PngImage(int Index) const
{
    return Index >= 0 && Index < static_cast<int>(pngs_.size()) ? pngs_[static_cast<size_t>(Index)].get()
                                                                : nullptr;
}

void TspPngImageList::Delete(int Index)
{
    if (Index < 0 || Index >= static_cast<int>(pngs_.size())) {
        return;
    }
    pngs_.erase(pngs_.begin() + Index);
    TCustomImageList::Delete(Index);
}

void TspPngImageList::Clear()
{
    pngs_.clear();
    TCustomImageList::Clear();
}

void TspPngImageList::Change()
{
    // A change of size clears the list's pictures, and the PNGs go with them.
    if (Count() == 0) {
        pngs_.clear();
    }
    TCustomImageList::Change();
}
