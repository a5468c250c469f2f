/*
 * Checks arguments and forwards to one MediaDataCore held by value, leaving the type code,
 * duplication and the implied buffer size to derived classes. Both allocation methods follow one
 * order: settle the size, allocate in the core, then call BufferReplaced on success. Nothing here
 * locks the core, so calls that change an object must not overlap with others on it.
 */
#pragma once

// The COM object behind every media data class: the IQivMediaData methods over a
// MediaDataCore. `Interface` is the class's own interface (derived from IQivMediaData).

#include "suite/QivFrameKit3/MediaDataCore.h"
#include "suite/QivFrameKit3/QivFrameKit3.h"

#include "suite/QivEncodeProfiles3/QivDispatchObject.h"

#include <cmath>

namespace Qiv {

template <class Interface> class MediaDataObject : public DispatchObject<Interface>
{
public:
    HRESULT STDMETHODCALLTYPE get_MediaType(LONG* pVal) override
    {
        if (!pVal) {
            return E_POINTER;
        }
        *pVal = MediaTypeCode();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CreateDuplicate(LONG mode, IUnknown** copy) override
    {
        if (!copy) {
            return E_POINTER;
        }
        *copy = nullptr;
        // The result is already null here, so a refused mode leaves no stale pointer with the
        // caller.
        if (mode != QivDuplicateProperties && mode != QivDuplicateAll) {
            return E_INVALIDARG;
        }
        return Duplicate(mode, copy);
    }
    HRESULT STDMETHODCALLTYPE AllocateBuffer(LONG size) override
    {
        // Only -1 asks for the implied size; other negative sizes go on to the core, which refuses
        // them.
        if (size == -1) {
            HRESULT hr = ImpliedBufferSize(&size);
            if (FAILED(hr)) {
                return hr;
            }
        }
        HRESULT hr = core_.Allocate(size);
        // A failed allocation keeps the old buffer, so the hook must not run then. Size 0 succeeds
        // and drops the buffer, so an override has to cope with a null Buffer().
        if (SUCCEEDED(hr)) {
            BufferReplaced();
        }
        return hr;
    }
    // As AllocateBuffer(-1) for a caller that writes every byte in use itself (MediaDataCore's
    // AllocateToFill).
    HRESULT AllocateImpliedBufferToFill()
    {
        LONG size = 0;
        HRESULT hr = ImpliedBufferSize(&size);
        if (SUCCEEDED(hr)) {
            hr = core_.AllocateToFill(size);
        }
        if (SUCCEEDED(hr)) {
            BufferReplaced();
        }
        return hr;
    }
    // The caller gets the core's own pointer, valid until the next successful allocation or the
    // object's end. Without a buffer it is null, still with S_OK.
    HRESULT STDMETHODCALLTYPE get_Buffer(BYTE** pVal) override
    {
        if (!pVal) {
            return E_POINTER;
        }
        *pVal = core_.Buffer();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_BufferSize(LONG* pVal) override { return Out(pVal, core_.BufferSize()); }
    HRESULT STDMETHODCALLTYPE get_DataSize(LONG* pVal) override { return Out(pVal, core_.DataSize()); }
    HRESULT STDMETHODCALLTYPE put_DataSize(LONG newVal) override { return core_.SetDataSize(newVal); }
    HRESULT STDMETHODCALLTYPE get_IsDiscontinuity(VARIANT_BOOL* pVal) override
    {
        return OutBool(pVal, core_.discontinuity);
    }
    HRESULT STDMETHODCALLTYPE put_IsDiscontinuity(VARIANT_BOOL newVal) override
    {
        core_.discontinuity = newVal != VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsTimeStampExist(VARIANT_BOOL* pVal) override
    {
        return OutBool(pVal, core_.hasTimeStamp);
    }
    // Reads 0.0 with S_OK while no time was ever set; get_IsTimeStampExist tells that apart from a
    // real 0.0.
    HRESULT STDMETHODCALLTYPE get_TimeStamp(DOUBLE* pVal) override { return Out(pVal, core_.timeStamp); }
    HRESULT STDMETHODCALLTYPE put_TimeStamp(DOUBLE newVal) override
    {
        // NaN and infinities are refused before anything is written, so an earlier time stays;
        // negative times pass.
        if (!std::isfinite(newVal)) {
            return E_INVALIDARG;
        }
        core_.timeStamp = newVal;
        core_.hasTimeStamp = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_IsDurationExist(VARIANT_BOOL* pVal) override
    {
        return OutBool(pVal, core_.hasDuration);
    }
    HRESULT STDMETHODCALLTYPE get_Duration(DOUBLE* pVal) override { return Out(pVal, core_.duration); }
    HRESULT STDMETHODCALLTYPE put_Duration(DOUBLE newVal) override
    {
        if (!std::isfinite(newVal)) {
            return E_INVALIDARG;
        }
        core_.duration = newVal;
        core_.hasDuration = true;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetAdditionalParam(BSTR name, VARIANT value) override
    {
        return core_.params.Set(name, value);
    }
    HRESULT STDMETHODCALLTYPE GetAdditionalParam(BSTR name, VARIANT* value) override
    {
        return core_.params.Get(name, value);
    }

    // Allocating directly through this reference bypasses BufferReplaced.
    MediaDataCore& Core() { return core_; }
    const MediaDataCore& Core() const { return core_; }

protected:
    virtual LONG MediaTypeCode() const = 0;
    // A new object of the same class; mode is one of QivDuplicateMode.
    virtual HRESULT Duplicate(LONG mode, IUnknown** copy) = 0;
    // What AllocateBuffer(-1) allocates; only pictures know.
    virtual HRESULT ImpliedBufferSize(LONG*) { return E_INVALIDARG; }
    // After a new buffer replaced the old one.
    virtual void BufferReplaced() {}

    // The cast fixes which base address goes into the untyped pointer. Other identifiers, the
    // class's own interface included, yield null here.
    void* FindInterface(REFIID riid) override
    {
        if (riid == IID_IQivMediaData) {
            return static_cast<IQivMediaData*>(this);
        }
        return nullptr;
    }

    // T is deduced from both arguments, so the pointer's target and the value must have exactly
    // the same type.
    template <class T> static HRESULT Out(T* p, T value)
    {
        if (!p) {
            return E_POINTER;
        }
        *p = value;
        return S_OK;
    }
    // VARIANT_TRUE is -1, so a bool stored directly would give 1 instead.
    static HRESULT OutBool(VARIANT_BOOL* p, bool value)
    {
        if (!p) {
            return E_POINTER;
        }
        *p = value ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }

    MediaDataCore core_;
};

} // namespace Qiv
