/*
 * Frames enter at the back through Push and leave at the front through Pop, in arrival order.
 * Neither waits for the other side: an empty queue answers S_FALSE, and a full one gives up its
 * oldest frame. The limit, the format and the removed count share the queue's lock, so the count
 * stays in step with the frames.
 */
#pragma once

// The asynchronous buffer object: a bounded queue of frame objects under one mutex.

#include "suite/QivDeferredBuffer/QivDeferredBuffer.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"

#include <deque>
#include <mutex>

class CQivDeferredBuffer : public Com::ComObject<Com::DispatchImpl<IQivDeferredBuffer>>
{
public:
    HRESULT STDMETHODCALLTYPE get_videoFormat(IUnknown** format) override;
    HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* format) override;
    HRESULT STDMETHODCALLTYPE get_bufferSize(LONG* frames) override;
    HRESULT STDMETHODCALLTYPE put_bufferSize(LONG frames) override;
    HRESULT STDMETHODCALLTYPE Push(IUnknown* frame) override;
    HRESULT STDMETHODCALLTYPE Pop(IUnknown** frame) override;
    HRESULT STDMETHODCALLTYPE get_queuedFramesCount(LONG* frames) override;
    HRESULT STDMETHODCALLTYPE get_removedFramesCount(LONG* frames) override;
    HRESULT STDMETHODCALLTYPE Reset() override;

protected:
    // The callers use the interface's table; late-bound calls are not offered.
    HRESULT OnInvoke(DISPID, WORD, DISPPARAMS&, VARIANT*, UINT*) override { return DISP_E_MEMBERNOTFOUND; }

private:
    std::mutex mutex_;
    Com::ComPtr<IUnknown> format_;
    std::deque<Com::ComPtr<IUnknown>> frames_;
    LONG size_ = 256;
    // Frames dropped by Push or by a smaller limit; those taken by Pop are not counted.
    LONG removed_ = 0;
};
