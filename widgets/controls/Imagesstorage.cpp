#include "widgets/controls/Imagesstorage.h"

#include "platform/com/ComStream.h"
#include "platform/win/WinGlobalMemory.h"
#include "platform/win/WinString.h"

#include <cstring>
#include <string>

ImagesStorageItem::ImagesStorageItem(uint32_t AId) : FId(AId) {}

ImagesStorageItem::~ImagesStorageItem()
{
    SetStorage(nullptr);
}

UnicodeString ImagesStorageItem::StreamName() const
{
    return UnicodeString(u"IMG_") + UnicodeString(Platform::Utf8ToUtf16(std::to_string(FId)).c_str());
}

void ImagesStorageItem::SetStorage(IStorage* AStorage)
{
    if (AStorage == FStorage) {
        return;
    }
    if (AStorage) {
        AStorage->AddRef();
    }
    if (FStorage) {
        FStorage->Release();
    }
    FStorage = AStorage;
}

Gdiplus::Bitmap* ImagesStorageItem::GetImage()
{
    if (!FThumbnail && FStorage) {
        LoadFromStorage();
    }
    return FThumbnail.get();
}

void ImagesStorageItem::SetImage(Gdiplus::Bitmap* AImage)
{
    FThumbnail.reset(AImage);
}

bool ImagesStorageItem::LoadFromStorage()
{
    const UnicodeString name = StreamName();
    IStream* stream = nullptr;
    if (FAILED(FStorage->OpenStream(reinterpret_cast<const OLECHAR*>(name.c_str()), nullptr,
                                    STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream)) ||
        !stream) {
        return false;
    }
    STATSTG statistics{};
    bool loaded = false;
    if (SUCCEEDED(stream->Stat(&statistics, STATFLAG_NONAME)) && statistics.cbSize.QuadPart > 0 &&
        statistics.cbSize.QuadPart <= MaxStreamSize) {
        const auto size = static_cast<ULONG>(statistics.cbSize.QuadPart);
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        void* bytes = block ? GlobalLock(block) : nullptr;
        ULONG read = 0;
        const bool complete = bytes && SUCCEEDED(stream->Read(bytes, size, &read)) && read == size;
        if (bytes) {
            GlobalUnlock(block);
        }
        IStream* memory = nullptr;
        if (complete && SUCCEEDED(CreateStreamOnHGlobal(block, TRUE, &memory)) && memory) {
            block = nullptr; // the memory stream owns it now
            std::unique_ptr<Gdiplus::Bitmap> bitmap(Gdiplus::Bitmap::FromStream(memory, FALSE));
            memory->Release();
            if (bitmap && bitmap->GetLastStatus() == Gdiplus::Ok && bitmap->GetWidth() > 0 &&
                bitmap->GetHeight() > 0) {
                FThumbnail = std::move(bitmap);
                loaded = true;
            }
        }
        if (block) {
            GlobalFree(block);
        }
    }
    stream->Release();
    return loaded;
}
