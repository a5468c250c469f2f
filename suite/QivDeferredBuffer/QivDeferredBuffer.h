#pragma once

// The asynchronous buffer component: the queue of captured frames between a capture device and
// the file writer, so a writer that falls behind for a moment loses nothing. When the queue is
// full the oldest frame is dropped and counted. It also keeps the video format of the frames
// it carries (the capture's display format, read for snapshots).
//
// Thread-safety: every method may be called from any thread.

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinTypes.h"

struct IQivDeferredBuffer : IDispatch
{
    // An IQivVideoFormat (the buffer keeps its own reference); null when none was set.
    virtual HRESULT STDMETHODCALLTYPE get_videoFormat(IUnknown** format) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_videoFormat(IUnknown* format) = 0;
    // Frames the queue holds at most (1 or more; E_INVALIDARG otherwise).
    virtual HRESULT STDMETHODCALLTYPE get_bufferSize(LONG* frames) = 0;
    virtual HRESULT STDMETHODCALLTYPE put_bufferSize(LONG frames) = 0;
    // Queues one frame (any object; the buffer keeps a reference). S_FALSE when the oldest
    // frame was dropped to make room.
    virtual HRESULT STDMETHODCALLTYPE Push(IUnknown* frame) = 0;
    // The oldest frame for the caller, S_FALSE and null when the queue is empty.
    virtual HRESULT STDMETHODCALLTYPE Pop(IUnknown** frame) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_queuedFramesCount(LONG* frames) = 0;
    virtual HRESULT STDMETHODCALLTYPE get_removedFramesCount(LONG* frames) = 0;
    // Empties the queue and sets the removed count back to 0.
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
};
COM_INTERFACE_IID(IQivDeferredBuffer, "{7A2C9F56-4E3A-4DB0-A183-2CB5E6F90901}")

// Ours: no identifier is given for this class.
inline constexpr CLSID CLSID_CQivDeferredBuffer =
    Platform::GuidLiteral("{7A2C9F56-4E3A-4DB0-A183-2CB5E6F90910}");
