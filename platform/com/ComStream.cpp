// The memory stream over a global memory block, and the statistics helper streams and storages
// share.

#include "platform/com/ComStream.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComRuntime.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace Com {

// Every return past the null check leaves stat fully defined, because the memset comes before the
// allocation: on E_OUTOFMEMORY all fields are zero and pwcsName is null, so a caller that frees
// the name frees nothing. A null name is no error and gives a null pwcsName with S_OK.
HRESULT FillStatStg(STATSTG* stat, DWORD flag, const char16_t* name, DWORD type, ULONGLONG size, DWORD mode)
{
    if (!stat) {
        return STG_E_INVALIDPOINTER;
    }
    std::memset(stat, 0, sizeof *stat);
    if (flag != STATFLAG_NONAME && name) {
        // The length counts the terminator and is in bytes, not characters: u"abc" takes (3 + 1) *
        // 2 = 8.
        const size_t bytes = (std::char_traits<char16_t>::length(name) + 1) * sizeof(char16_t);
        stat->pwcsName = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
        if (!stat->pwcsName) {
            return E_OUTOFMEMORY;
        }
        std::memcpy(stat->pwcsName, name, bytes);
    }
    stat->type = type;
    stat->cbSize.QuadPart = size;
    stat->grfMode = mode;
    return S_OK;
}

namespace {

// The bytes every clone of one stream shares: the block, the stream's size (the block may be
// larger) and whether the last clone frees the block.
struct SharedBlock
{
    // Guards the block's bytes and size, and also position_ of every stream over this block. It is
    // not recursive, so a method that holds it must not call another one that takes it.
    std::mutex lock;
    HGLOBAL block = nullptr;
    ULONGLONG size = 0;
    bool deleteOnRelease = false;
    // A storage's stream: its element name, its open mode, and no writing.
    std::u16string name;
    DWORD mode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    bool readOnly = false;

    // Runs when the last stream's shared_ptr goes. With deleteOnRelease false the block outlives
    // the streams and stays the business of whoever holds the handle.
    ~SharedBlock()
    {
        if (deleteOnRelease && block) {
            GlobalFree(block);
        }
    }

    // Makes the block hold at least `bytes`; false when it cannot grow.
    bool Reserve(ULONGLONG bytes)
    {
        const SIZE_T have = GlobalSize(block);
        if (bytes <= have) {
            return true;
        }
        // Past this check have < bytes <= SIZE_MAX / 2, so have + have / 2 below cannot wrap and
        // the cast to SIZE_T loses nothing.
        if (bytes > static_cast<ULONGLONG>(SIZE_MAX / 2)) {
            return false;
        }
        // Grows geometrically, so a stream written in small pieces is not copied at every write.
        const SIZE_T want = std::max<SIZE_T>(static_cast<SIZE_T>(bytes), have + have / 2);
        // With 1000 bytes held, a need of 1001 asks for 1500 and a need of 4000 asks for 4000. If
        // the larger request fails, the exact size is tried before giving up.
        return GlobalReAlloc(block, want, 0) != nullptr ||
               GlobalReAlloc(block, static_cast<SIZE_T>(bytes), 0) != nullptr;
    }
};

} // namespace
} // namespace Com

// The identity GetHGlobalFromStream asks for: only our memory streams answer it.
struct IOrbelleHGlobalStream : IUnknown
{
};
COM_INTERFACE_IID(IOrbelleHGlobalStream, "{6B1D2F4E-8C0A-4E57-9D3B-2A7C5E1F0B94}")

namespace Com {
namespace {

// One seek position over a SharedBlock. Clones hold the same block through shared_, so they see
// each other's writes and size changes at once, while each moves only its own position_.
class CHGlobalStream : public ComObject<IStream, IOrbelleHGlobalStream>
{
public:
    CHGlobalStream(std::shared_ptr<SharedBlock> shared, ULONGLONG position)
        : shared_(std::move(shared)), position_(position)
    {
    }

    std::shared_ptr<SharedBlock> Shared() const { return shared_; }

    HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead) {
            *pcbRead = 0;
        }
        if (!pv && cb > 0) {
            return STG_E_INVALIDPOINTER;
        }
        std::lock_guard<std::mutex> hold(shared_->lock);
        // A position past the end, after a Seek or another clone's SetSize, counts as nothing
        // left; the plain subtraction would wrap. With size 10, position 8 and cb 5, left and n
        // are 2 and the result is S_FALSE.
        const ULONGLONG left = position_ < shared_->size ? shared_->size - position_ : 0;
        const ULONG n = static_cast<ULONG>(std::min<ULONGLONG>(cb, left));
        if (n > 0) {
            auto* bytes = static_cast<const unsigned char*>(GlobalLock(shared_->block));
            if (!bytes) {
                return STG_E_READFAULT;
            }
            std::memcpy(pv, bytes + position_, n);
            GlobalUnlock(shared_->block);
            position_ += n;
        }
        if (pcbRead) {
            *pcbRead = n;
        }
        return n < cb ? S_FALSE : S_OK;
    }

    HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) override
    {
        if (pcbWritten) {
            *pcbWritten = 0;
        }
        if (!pv && cb > 0) {
            return STG_E_INVALIDPOINTER;
        }
        std::lock_guard<std::mutex> hold(shared_->lock);
        // Tested before the zero-length case, so even an empty write to a read-only stream is
        // refused.
        if (shared_->readOnly) {
            return STG_E_ACCESSDENIED;
        }
        // An empty write past the end returns here and so does not extend the stream.
        if (cb == 0) {
            return S_OK;
        }
        // Seek keeps position_ within INT64_MAX, so adding a 32-bit count cannot wrap the unsigned
        // sum.
        const ULONGLONG end = position_ + cb;
        if (!shared_->Reserve(end)) {
            return STG_E_MEDIUMFULL;
        }
        auto* bytes = static_cast<unsigned char*>(GlobalLock(shared_->block));
        if (!bytes) {
            return STG_E_WRITEFAULT;
        }
        // A write past the end leaves a gap of zeros, as SetSize would.
        if (position_ > shared_->size) {
            // With size 4, position 10 and 3 bytes to write, bytes 4 to 9 become zero, the data
            // lands in 10 to 12 and the size becomes 13. Without this the gap would expose
            // whatever the block held there.
            std::memset(bytes + shared_->size, 0, static_cast<size_t>(position_ - shared_->size));
        }
        std::memcpy(bytes + position_, pv, cb);
        GlobalUnlock(shared_->block);
        // Position and size change only after the copy, so a failed write leaves both as they
        // were, though the block may already have grown.
        position_ = end;
        // Overwriting inside the stream must not shorten it: 10 bytes written at 20 in a stream of
        // 100 end at 30, and the size stays 100.
        shared_->size = std::max(shared_->size, end);
        if (pcbWritten) {
            *pcbWritten = cb;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin,
                                   ULARGE_INTEGER* plibNewPosition) override
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        LONGLONG base = 0;
        switch (dwOrigin) {
        case STREAM_SEEK_SET:
            base = 0;
            break;
        case STREAM_SEEK_CUR:
            base = static_cast<LONGLONG>(position_);
            break;
        case STREAM_SEEK_END:
            base = static_cast<LONGLONG>(shared_->size);
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        const LONGLONG move = dlibMove.QuadPart;
        // Both tests avoid signed overflow: base is not negative, so adding a negative move is
        // harmless, and the upper limit is checked by subtracting. With size 100, a move of -30
        // from the end gives 70 and -101 is refused, leaving position_ unchanged. Positions past
        // the end are accepted; the size follows only when something is written there.
        if ((move < 0 && base + move < 0) || (move > 0 && base > INT64_MAX - move)) {
            return STG_E_INVALIDFUNCTION;
        }
        position_ = static_cast<ULONGLONG>(base + move);
        if (plibNewPosition) {
            plibNewPosition->QuadPart = position_;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER libNewSize) override
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        if (shared_->readOnly) {
            return STG_E_ACCESSDENIED;
        }
        const ULONGLONG size = libNewSize.QuadPart;
        // Only growth touches the block. Shrinking lowers size and leaves the block, its old bytes
        // and all seek positions alone.
        if (size > shared_->size) {
            if (!shared_->Reserve(size)) {
                return STG_E_MEDIUMFULL;
            }
            auto* bytes = static_cast<unsigned char*>(GlobalLock(shared_->block));
            if (!bytes) {
                return STG_E_WRITEFAULT;
            }
            // Clears from the old size because bytes cut off by an earlier shrink are still in the
            // block: going from 100 to 40 and then to 80 must show zeros in 40 to 79.
            std::memset(bytes + shared_->size, 0, static_cast<size_t>(size - shared_->size));
            GlobalUnlock(shared_->block);
        }
        shared_->size = size;
        return S_OK;
    }

    // Copies from the current position in chunks, advancing this stream through Read. The lock is
    // held only inside each Read, not while pstm->Write runs, so the destination may be a clone
    // that takes the same lock. 40000 bytes go as 16384, 16384 and 7232.
    HRESULT STDMETHODCALLTYPE CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                                     ULARGE_INTEGER* pcbWritten) override
    {
        if (pcbRead) {
            pcbRead->QuadPart = 0;
        }
        if (pcbWritten) {
            pcbWritten->QuadPart = 0;
        }
        if (!pstm) {
            return STG_E_INVALIDPOINTER;
        }
        ULONGLONG left = cb.QuadPart, read = 0, written = 0;
        unsigned char buffer[16384];
        HRESULT hr = S_OK;
        while (left > 0) {
            ULONG got = 0;
            hr = Read(buffer, static_cast<ULONG>(std::min<ULONGLONG>(left, sizeof buffer)), &got);
            // Zero bytes means the source ended before cb was reached, which is a normal end of
            // the copy.
            if (FAILED(hr) || got == 0) {
                break;
            }
            read += got;
            left -= got;
            ULONG put = 0;
            hr = pstm->Write(buffer, got, &put);
            written += put;
            if (FAILED(hr)) {
                break;
            }
            // A destination that takes less than offered without failing still ends the copy with
            // an error. This stream has then moved past the whole chunk, so the read count exceeds
            // the written one.
            if (put < got) {
                hr = STG_E_MEDIUMFULL;
                break;
            }
        }
        if (pcbRead) {
            pcbRead->QuadPart = read;
        }
        if (pcbWritten) {
            pcbWritten->QuadPart = written;
        }
        // Turns the S_FALSE of a short Read into S_OK; the caller learns of a short copy from the
        // counts.
        return FAILED(hr) ? hr : S_OK;
    }

    // Memory streams are direct: there is nothing to commit or revert.
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    // Region locking is refused, which agrees with Stat, where grfLocksSupported stays zero.
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return STG_E_INVALIDFUNCTION;
    }

    HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) override
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        // An unnamed stream passes null, so its statistics carry a null pwcsName even when the
        // caller asked for the name.
        return FillStatStg(pstatstg, grfStatFlag, shared_->name.empty() ? nullptr : shared_->name.c_str(),
                           STGTY_STREAM, shared_->size, shared_->mode);
    }

    HRESULT STDMETHODCALLTYPE Clone(IStream** ppstm) override
    {
        if (!ppstm) {
            return STG_E_INVALIDPOINTER;
        }
        ULONGLONG position;
        {
            std::lock_guard<std::mutex> hold(shared_->lock);
            // Read under the lock because another thread may be moving this stream. The clone
            // starts here and then moves on its own.
            position = position_;
        }
        *ppstm = new CHGlobalStream(shared_, position);
        return S_OK;
    }

protected:
    void* FindInterface(REFIID riid) override
    {
        // The base list names IStream but not its base ISequentialStream, so that IID is answered
        // here.
        return riid == InterfaceIid<ISequentialStream>::value ? static_cast<ISequentialStream*>(this)
                                                              : nullptr;
    }

private:
    std::shared_ptr<SharedBlock> shared_;
    ULONGLONG position_; // guarded by the shared lock
};

} // namespace

// The bytes are copied into a block of the stream's own, so the caller's view need not outlive the
// call. The mode is only reported by Stat; readOnly is what refuses writes, whatever access the
// mode names.
HRESULT CreateElementStream(std::string_view bytes, const char16_t* name, DWORD mode, IStream** stream)
{
    if (!stream) {
        return STG_E_INVALIDPOINTER;
    }
    *stream = nullptr;
    auto shared = std::make_shared<SharedBlock>();
    shared->block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!shared->block) {
        return STG_E_INSUFFICIENTMEMORY;
    }
    shared->deleteOnRelease = true;
    // An empty view may have a null data pointer, so nothing is locked or copied for it.
    if (!bytes.empty()) {
        std::memcpy(GlobalLock(shared->block), bytes.data(), bytes.size());
        GlobalUnlock(shared->block);
    }
    shared->size = bytes.size();
    shared->name = name ? name : u"";
    shared->mode = mode;
    shared->readOnly = true;
    *stream = new CHGlobalStream(std::move(shared), 0);
    return S_OK;
}

} // namespace Com

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm)
{
    if (!ppstm) {
        return E_INVALIDARG;
    }
    *ppstm = nullptr;
    auto shared = std::make_shared<Com::SharedBlock>();
    if (hGlobal) {
        // GlobalSize cannot tell an unknown handle from an empty block; GlobalLock can.
        if (!GlobalLock(hGlobal)) {
            return E_INVALIDARG;
        }
        GlobalUnlock(hGlobal);
        shared->block = hGlobal;
        shared->size = GlobalSize(hGlobal);
    } else {
        shared->block = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (!shared->block) {
            return E_OUTOFMEMORY;
        }
    }
    // Set last, so that a failure above never frees a handle that still belongs to the caller. If
    // it is false for a block allocated here, the caller has to get the handle with
    // GetHGlobalFromStream and free it.
    shared->deleteOnRelease = fDeleteOnRelease != FALSE;
    *ppstm = new Com::CHGlobalStream(std::move(shared), 0);
    return S_OK;
}

HRESULT GetHGlobalFromStream(LPSTREAM pstm, HGLOBAL* phglobal)
{
    if (!phglobal) {
        return E_INVALIDARG;
    }
    *phglobal = nullptr;
    if (!pstm) {
        return E_INVALIDARG;
    }
    IOrbelleHGlobalStream* identity = nullptr;
    // The answer to this private IID is what justifies the downcast below; pstm itself could be
    // any IStream implementation. The handle returned is not a new reference: a block with
    // deleteOnRelease set dies with its last stream.
    if (FAILED(pstm->QueryInterface(Com::InterfaceIid<IOrbelleHGlobalStream>::value,
                                    reinterpret_cast<void**>(&identity)))) {
        return E_INVALIDARG;
    }
    *phglobal = static_cast<Com::CHGlobalStream*>(identity)->Shared()->block;
    identity->Release();
    return S_OK;
}
