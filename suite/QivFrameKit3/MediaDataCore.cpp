#include "suite/QivFrameKit3/MediaDataCore.h"

#include "platform/win/WinX11Session.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

namespace Qiv {

namespace {

// From this size on a buffer is a mapping of its own (pixel memory): its pages come zeroed from
// the system (nothing zeroes them again) and in large pages where the system offers them (a few
// faults per picture instead of one per small page), and a picture the screen is read into again
// and again (a recording's) has the reads written into it in place.
constexpr size_t kLargeBuffer = size_t{4} << 20;

// From this size on a freed buffer is kept for the next one of its size: each new allocation of
// a picture would otherwise fault in fresh zeroed pages; zeroing a kept one costs less.
constexpr size_t kPooledBuffer = size_t{256} << 10;
constexpr size_t kPoolEntries = 8;

struct BufferPool
{
    std::mutex mutex;
    std::vector<std::pair<size_t, BYTE*>> free;
};

BufferPool& Pool()
{
    // Never destroyed: buffers may be freed by objects that outlive static destruction.
    static BufferPool* pool = new BufferPool;
    return *pool;
}

BYTE* TakePooled(size_t bytes)
{
    BufferPool& pool = Pool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    for (auto it = pool.free.begin(); it != pool.free.end(); ++it) {
        if (it->first == bytes) {
            BYTE* p = it->second;
            pool.free.erase(it);
            return p;
        }
    }
    return nullptr;
}

} // namespace

void FreeMediaBuffer::operator()(BYTE* p) const
{
    if (mapped > 0) {
        Platform::X11::DeletePixelMemory(p);
    } else if (pooled > 0) {
        BufferPool& pool = Pool();
        std::unique_lock<std::mutex> lock(pool.mutex);
        if (pool.free.size() >= kPoolEntries) {
            // The oldest goes: a size no longer in use leaves the pool.
            std::free(pool.free.front().second);
            pool.free.erase(pool.free.begin());
        }
        pool.free.emplace_back(pooled, p);
    } else {
        std::free(p);
    }
}

HRESULT MediaDataCore::Allocate(LONG size)
{
    return Allocate(size, true);
}

HRESULT MediaDataCore::Allocate(LONG size, bool zeroed)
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
        p = static_cast<BYTE*>(Platform::X11::NewPixelMemory(bytes));
        free.mapped = p ? bytes : 0;
    } else if (bytes >= kPooledBuffer) {
        p = TakePooled(bytes);
        if (p) {
            // A copy overwrites the bytes in use: only the guard after them is zeroed again.
            const size_t keep = zeroed ? 0 : static_cast<size_t>(size);
            std::memset(p + keep, 0, bytes - keep);
        } else {
            p = static_cast<BYTE*>(std::calloc(bytes, 1));
        }
        free.pooled = bytes;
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
    HRESULT hr = Allocate(other.size_, false);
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
