// The asynchronous buffer object.

#include "suite/QivDeferredBuffer/CQivDeferredBuffer.h"

HRESULT CQivDeferredBuffer::get_videoFormat(IUnknown** format)
{
    if (!format) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *format = format_.Get();
    // The caller gets a reference of its own to release. It is taken under the lock, so
    // put_videoFormat cannot drop the object in between.
    if (*format) {
        (*format)->AddRef();
    }
    return S_OK;
}

HRESULT CQivDeferredBuffer::put_videoFormat(IUnknown* format)
{
    std::lock_guard lock(mutex_);
    format_ = Com::ComPtr<IUnknown>(format);
    return S_OK;
}

HRESULT CQivDeferredBuffer::get_bufferSize(LONG* frames)
{
    if (!frames) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *frames = size_;
    return S_OK;
}

HRESULT CQivDeferredBuffer::put_bufferSize(LONG frames)
{
    if (frames < 1) {
        return E_INVALIDARG;
    }
    std::lock_guard lock(mutex_);
    size_ = frames;
    // A smaller limit takes effect at once: with 10 frames queued and a new size of 4, the six
    // oldest go and removed_ rises by 6.
    while (LONG(frames_.size()) > size_) {
        frames_.pop_front();
        ++removed_;
    }
    return S_OK;
}

HRESULT CQivDeferredBuffer::Push(IUnknown* frame)
{
    if (!frame) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    HRESULT hr = S_OK;
    // Removing one frame is enough, because put_bufferSize trims the queue and keeps size_ at 1 or
    // more. A queue at its limit therefore has a front to drop.
    if (LONG(frames_.size()) >= size_) {
        frames_.pop_front();
        ++removed_;
        hr = S_FALSE;
    }
    frames_.emplace_back(frame);
    return hr;
}

HRESULT CQivDeferredBuffer::Pop(IUnknown** frame)
{
    if (!frame) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *frame = nullptr;
    if (frames_.empty()) {
        return S_FALSE;
    }
    *frame = frames_.front().Detach();
    // Detach has already handed the queue's reference to the caller, so the entry removed here is
    // empty.
    frames_.pop_front();
    return S_OK;
}

HRESULT CQivDeferredBuffer::get_queuedFramesCount(LONG* frames)
{
    if (!frames) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *frames = LONG(frames_.size());
    return S_OK;
}

HRESULT CQivDeferredBuffer::get_removedFramesCount(LONG* frames)
{
    if (!frames) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *frames = removed_;
    return S_OK;
}

HRESULT CQivDeferredBuffer::Reset()
{
    std::lock_guard lock(mutex_);
    // The format and the size limit stay as they were set.
    frames_.clear();
    removed_ = 0;
    return S_OK;
}
