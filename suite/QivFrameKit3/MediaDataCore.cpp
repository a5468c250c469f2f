#include "suite/QivFrameKit3/MediaDataCore.h"

#include <cstdlib>
#include <cstring>

#include <sys/mman.h>

namespace Qiv {

namespace {

// From this size on a buffer is a mapping of its own: its pages come zeroed from the system
// (nothing zeroes them again) and in large pages where the system offers them (a few faults
// per picture instead of one per small page).
constexpr size_t kLargeBuffer = size_t{4} << 20;

} // namespace

void FreeMediaBuffer::operator()(BYTE* p) const
{
    if (mapped > 0) {
        munmap(p, mapped);
    } else {
        std::free(p);
    }
}

HRESULT MediaDataCore::Allocate(LONG size)
{
    if (size < 0 || size > kMaxBufferSize) {
        return E_INVALIDARG;
    }
    if (size == 0) {
        buffer_.reset();
        size_ = 0;
        dataSize_ = 0;
        return S_OK;
    }
    const size_t bytes = static_cast<size_t>(size) + kGuardBytes;
    FreeMediaBuffer free;
    BYTE* p = nullptr;
    if (bytes >= kLargeBuffer) {
        void* mapping = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping != MAP_FAILED) {
            madvise(mapping, bytes, MADV_HUGEPAGE);
            p = static_cast<BYTE*>(mapping);
            free.mapped = bytes;
        }
    } else {
        p = static_cast<BYTE*>(std::calloc(bytes, 1));
    }
    if (!p) {
        return E_OUTOFMEMORY;
    }
    buffer_ = std::unique_ptr<BYTE[], FreeMediaBuffer>(p, free);
    size_ = size;
    dataSize_ = size;
    return S_OK;
}

HRESULT MediaDataCore::SetDataSize(LONG size)
{
    if (size < 0 || size > size_) {
        return E_INVALIDARG;
    }
    dataSize_ = size;
    return S_OK;
}

void MediaDataCore::CopyPropertiesFrom(const MediaDataCore& other)
{
    discontinuity = other.discontinuity;
    hasTimeStamp = other.hasTimeStamp;
    timeStamp = other.timeStamp;
    hasDuration = other.hasDuration;
    duration = other.duration;
    params = other.params;
}

HRESULT MediaDataCore::CopyAllFrom(const MediaDataCore& other)
{
    CopyPropertiesFrom(other);
    HRESULT hr = Allocate(other.size_);
    if (FAILED(hr)) {
        return hr;
    }
    if (size_ > 0) {
        std::memcpy(buffer_.get(), other.buffer_.get(), static_cast<size_t>(size_));
    }
    dataSize_ = other.dataSize_;
    return S_OK;
}

} // namespace Qiv
