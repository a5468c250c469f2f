#pragma once

// The skin pack's PNG image list: an image list whose pictures are PNG images kept whole with
// their alpha. Each added PNG is also a picture of the image list (scaled to its size), so every
// caller that draws from an image list draws it; PngImage gives the PNG itself back.

#include "platform/skin/TspPngImage.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Export.h"

#include <memory>
#include <vector>

class PLATFORM_API TspPngImageList : public TCustomImageList
{
public:
    explicit TspPngImageList(TComponent* AOwner);
    ~TspPngImageList() override;

    // A copy of the PNG joins the end of the list; the index it got, -1 for an empty image.
    int AddPng(TspPngImage* Png);
    // Reads a PNG from the stream and adds it; -1 when the stream holds none.
    int AddPngFromStream(TStream* Stream);
    void ReplacePng(int Index, TspPngImage* Png);
    // The PNG at the index, none for a bad index.
    TspPngImage* PngImage(int Index) const;
    void Delete(int Index);
    void Clear();

protected:
    void Change() override;

private:
    // The picture as the image list keeps it: the PNG at the list's size.
    void ToListBitmap(const TspPngImage& Png, TBitmap& Out) const;

    std::vector<std::unique_ptr<TspPngImage>> pngs_;
};
