#pragma once

// The state every media data object has: its buffer, the bytes in use, the times, the
// discontinuity flag and the named values.
//
// The buffer is allocated with a few hidden zero bytes after its end, so a reader that takes
// a row of a sub-sampled plane a little past the last stride (odd picture widths) stays inside
// the allocation. Large buffers (whole pictures) are taken from the system already zeroed and
// in large pages where the system offers them, so a picture's bytes are touched once, when they
// are written, rather than zeroed first and faulted in page by page. Smaller pictures' buffers
// are kept in a small pool when freed and zeroed again for the next picture of their size, so a
// stream of frames does not take fresh pages from the system for every frame.

#include "suite/QivEncodeProfiles3/AdditionalParams.h"

#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <memory>

namespace Qiv {

// Frees a media buffer: gives pixel memory back when it was mapped (mapped bytes), keeps a picture-sized one
// of pooled bytes for the next buffer of that size, else hands it back.
struct FreeMediaBuffer
{
    size_t mapped = 0;
    size_t pooled = 0;
    void operator()(BYTE* p) const;
};

class MediaDataCore
{
public:
    static constexpr LONG kGuardBytes = 64;
    static constexpr LONG kMaxBufferSize = 1 << 30;

    // A zeroed buffer of size bytes (0: none); DataSize becomes size. E_INVALIDARG below 0 or
    // above kMaxBufferSize, E_OUTOFMEMORY when it cannot be had; the old buffer then stays.
    HRESULT Allocate(LONG size);
    // As Allocate for a caller that writes every byte in use itself: those bytes may hold
    // anything until then; the guard bytes after them are zero.
    HRESULT AllocateToFill(LONG size) { return Allocate(size, false); }
    BYTE* Buffer() const { return buffer_.get(); }
    LONG BufferSize() const { return size_; }
    LONG DataSize() const { return dataSize_; }
    HRESULT SetDataSize(LONG size);

    bool discontinuity = false;
    bool hasTimeStamp = false;
    double timeStamp = 0.0;
    bool hasDuration = false;
    double duration = 0.0;
    AdditionalParams params;

    // Everything but the buffer.
    void CopyPropertiesFrom(const MediaDataCore& other);
    // Everything, the buffer's bytes included.
    HRESULT CopyAllFrom(const MediaDataCore& other);

private:
    // As Allocate; without `zeroed` the bytes in use may hold anything (the caller fills them
    // all), the guard bytes after them are zero.
    HRESULT Allocate(LONG size, bool zeroed);

    std::unique_ptr<BYTE[], FreeMediaBuffer> buffer_;
    LONG size_ = 0;
    LONG dataSize_ = 0;
};

} // namespace Qiv
