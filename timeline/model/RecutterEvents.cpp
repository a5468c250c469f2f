/*
 * Turns the component's dispatch calls into typed calls on the job: Invoke picks the event by its
 * DISPID, ArgumentAt converts the arguments, and the job's OnComponent methods receive them.
 * Invoke and Detach share one mutex around the job pointer, so an event either runs to its end
 * before the detach or finds no job and is dropped. The reference count is atomic and does not
 * depend on that lock.
 */
#include "timeline/model/RecutterEvents.h"

#include "timeline/model/Recutter.h"

#include "suite/QivCutlane/QivCutlane.h"

namespace TimeLineEditing {

namespace {

// The 32-bit integer at position index of DISPPARAMS (0 is the event's last argument).
bool ArgumentAt(const DISPPARAMS* params, UINT index, int* value)
{
    // A missing or short argument list fails here, and Invoke then drops the event instead of
    // reporting a zero.
    if (!params || !params->rgvarg || index >= params->cArgs) {
        return false;
    }
    VARIANT converted;
    VariantInit(&converted);
    VARIANT source = params->rgvarg[index];
    // One level of by-reference VARIANT is unwrapped. The copies are shallow, so the caller keeps
    // what they point to and source must not be cleared.
    if (source.vt == (VT_BYREF | VT_VARIANT) && source.pvarVal) {
        source = *source.pvarVal;
    }
    if (FAILED(VariantChangeType(&converted, &source, 0, VT_I4))) {
        return false;
    }
    *value = converted.lVal;
    return true;
}

} // namespace

// The mutex is not recursive, so a receiver must not bring about this call from inside an event on
// the same thread.
void RecutterEvents::Detach()
{
    std::lock_guard lock(mutex_);
    job_ = nullptr;
}

HRESULT RecutterEvents::QueryInterface(REFIID riid, void** object)
{
    if (!object) {
        return E_POINTER;
    }
    if (riid == DIID__IQivCutlaneEvents || riid == __uuidof(IDispatch) || riid == __uuidof(IUnknown)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG RecutterEvents::AddRef()
{
    return ++refs_;
}

ULONG RecutterEvents::Release()
{
    // Kept in a local because the members are gone after the delete.
    ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT RecutterEvents::GetTypeInfoCount(UINT*)
{
    return E_NOTIMPL;
}

HRESULT RecutterEvents::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    return E_NOTIMPL;
}

HRESULT RecutterEvents::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

HRESULT RecutterEvents::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                               UINT*)
{
    // Held for the whole delivery, so the job's destructor cannot pass Detach while its
    // receivers are being called.
    std::lock_guard lock(mutex_);
    if (!job_) {
        return E_NOTIMPL;
    }
    int a = 0;
    int b = 0;
    switch (member) {
    case DISPID_QivCutlaneOnProgress:
        if (ArgumentAt(params, 0, &a)) {
            job_->OnComponentProgress(a);
        }
        break;
    case DISPID_QivCutlaneOnNotify:
        // DISPPARAMS hold the last argument first: entry 1 is a, entry 0 is b.
        if (ArgumentAt(params, 1, &a) && ArgumentAt(params, 0, &b)) {
            job_->OnComponentNotify(a, b);
        }
        break;
    case DISPID_QivCutlaneOnError:
        if (ArgumentAt(params, 0, &a)) {
            job_->OnComponentError(a);
        }
        break;
    case DISPID_QivCutlaneOnFinished:
        job_->OnComponentFinished();
        break;
    default:
        break;
    }
    return E_NOTIMPL;
}

} // namespace TimeLineEditing
