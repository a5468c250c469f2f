#pragma once

// The thumbnail holder of an image list item: the cached thumbnail and, when a compound-file
// storage is attached, the stream "IMG_<id>" it is read back from on first use. The holder only
// reads the storage: the stored thumbnails stay where they are, whatever happens to the cache.

#include "platform/com/ComStorage.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/vcl/UnicodeString.h"

#include <cstdint>
#include <memory>

class ImagesStorageItem
{
public:
    explicit ImagesStorageItem(uint32_t AId = 0);
    ImagesStorageItem(const ImagesStorageItem&) = delete;
    ImagesStorageItem& operator=(const ImagesStorageItem&) = delete;
    // Releases the storage and frees the cached thumbnail; the stored stream stays.
    ~ImagesStorageItem();

    // The cached thumbnail; without one it is read from the attached storage first. Null when
    // there is none, the stream cannot be opened, is larger than MaxStreamSize or is no picture.
    Gdiplus::Bitmap* GetImage();
    // Frees the cached thumbnail and caches this one (taken over; null allowed). The stored
    // stream is left alone: nothing would write the new thumbnail back in its place.
    void SetImage(Gdiplus::Bitmap* AImage);

    // Keeps one reference (null detaches).
    void SetStorage(IStorage* AStorage);
    IStorage* GetStorage() const { return FStorage; }
    // "IMG_" and the holder's number.
    UnicodeString StreamName() const;

    // Streams are read whole into memory: a larger size read from the file is refused.
    static constexpr uint64_t MaxStreamSize = 64ull << 20;

private:
    bool LoadFromStorage();

    uint32_t FId;
    IStorage* FStorage = nullptr;
    std::unique_ptr<Gdiplus::Bitmap> FThumbnail;
};
