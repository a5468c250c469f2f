/*
 * Creates the suite's format and frame objects through COM and gives read access to a format's
 * extra data. ExtraDataBytes owns the SAFEARRAY it receives and keeps it locked for its own
 * lifetime, so the byte pointer must not outlive it.
 */
#include "components/hwdecode/MediaObjects.h"

#include "platform/com/ComRuntime.h"

namespace {
template <class I> Com::ComPtr<I> Create(const CLSID& clsid)
{
    Com::ComPtr<I> object;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(I), object.PutVoid()))) {
        return nullptr;
    }
    return object;
}
} // namespace

Com::ComPtr<IQivUncompressedVideoFrame> CreateUncompressedVideoFrame()
{
    return Create<IQivUncompressedVideoFrame>(CLSID_CQivUncompressedVideoFrame);
}

Com::ComPtr<IQivCompressedVideoFrame> CreateCompressedVideoFrame()
{
    return Create<IQivCompressedVideoFrame>(CLSID_CQivCompressedVideoFrame);
}

Com::ComPtr<IQivMPEGsVideoFormat> CreateMpegsVideoFormat()
{
    return Create<IQivMPEGsVideoFormat>(CLSID_CQivMPEGsVideoFormat);
}

ExtraDataBytes::ExtraDataBytes(IQivMPEGsVideoFormat* format)
{
    if (!format || FAILED(format->get_ExtraData(&array_)) || !array_) {
        array_ = nullptr;
        return;
    }
    LONG lower = 0;
    LONG upper = -1;
    if (SafeArrayGetDim(array_) != 1 || SafeArrayGetElemsize(array_) != 1 ||
        FAILED(SafeArrayGetLBound(array_, 1, &lower)) || FAILED(SafeArrayGetUBound(array_, 1, &upper)) ||
        upper < lower) {
        // An array of another shape, or an empty one, yields no bytes but stays in array_ for the
        // destructor to free.
        return;
    }
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array_, &data)) || !data) {
        return;
    }
    accessed_ = true;
    data_ = static_cast<const uint8_t*>(data);
    // Both bounds are inclusive: 0 and 41 make 42 bytes. The 64-bit step keeps the subtraction
    // from overflowing LONG.
    size_ = static_cast<size_t>(static_cast<int64_t>(upper) - lower + 1);
}

ExtraDataBytes::~ExtraDataBytes()
{
    if (array_) {
        if (accessed_) {
            // Must come first, since SafeArrayDestroy refuses a locked array.
            SafeArrayUnaccessData(array_);
        }
        SafeArrayDestroy(array_);
    }
}
