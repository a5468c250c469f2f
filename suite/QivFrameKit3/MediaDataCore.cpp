#include "suite/QivFrameKit3/MediaDataCore.h"

#include <cstring>
#include <new>

namespace Qiv {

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
    BYTE* p = new (std::nothrow) BYTE[static_cast<size_t>(size) + kGuardBytes]();
    if (!p) {
        return E_OUTOFMEMORY;
    }
    buffer_.reset(p);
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
