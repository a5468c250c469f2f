#include "components/swf/CReelmint.h"

#include "components/swf/MovieDescriptionReader.h"

#include "components/shared/CGdiPlusInit.h"
#include "components/shared/CXmlNode.h"

#include "platform/com/ClassInfo.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComRuntime.h"

#include <memory>
#include <vector>

using namespace Core::Reelmint;

namespace {

constexpr Com::DispatchName kNames[] = {
    {u"CreateFromXml", DISPID_RM_CreateFromXml},
    {u"Stop", DISPID_RM_Stop},
    {u"Pause", DISPID_RM_Pause},
    {u"SetAdditionalParam", DISPID_RM_SetAdditionalParam},
    {u"GetAdditionalParam", DISPID_RM_GetAdditionalParam},
};

constexpr UINT kMaxArguments = 3;

std::u16string FromBstr(BSTR text)
{
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

// The argument at `position` (0 = first) of a call without named arguments.
const VARIANT* At(const DISPPARAMS& params, UINT position)
{
    const VARIANT* v = &params.rgvarg[params.cArgs - 1 - position];
    return v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal ? v->pvarVal : v;
}

HRESULT TextArgument(const DISPPARAMS& params, UINT position, VARIANT& out, UINT* argError)
{
    VariantInit(&out);
    if (FAILED(VariantChangeType(&out, At(params, position), 0, VT_BSTR))) {
        if (argError) {
            *argError = position;
        }
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

// An out VARIANT_BOOL argument: a VT_BYREF|VT_BOOL reference (or null when the caller gave none).
HRESULT BoolOut(const DISPPARAMS& params, UINT position, VARIANT_BOOL*& out, UINT* argError)
{
    const VARIANT* v = &params.rgvarg[params.cArgs - 1 - position];
    if (v->vt == (VT_BYREF | VT_BOOL)) {
        out = v->pboolVal;
        return S_OK;
    }
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal) {
        VARIANT* inner = v->pvarVal;
        VariantClear(inner);
        inner->vt = VT_BOOL;
        out = &inner->boolVal;
        return S_OK;
    }
    if (argError) {
        *argError = position;
    }
    return DISP_E_TYPEMISMATCH;
}

} // namespace

CReelmint::CReelmint() : events_(this, DIID__IReelmintEvents), propertyNotify_(this, IID_IPropertyNotifySink)
{
    AddConnectionPoint(&events_);
    AddConnectionPoint(&propertyNotify_);
    SetAffinityMask(3);
}

CReelmint::~CReelmint()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (movie_) {
            movie_->RequestStop();
        }
    }
    CBaseThread::Stop();
}

void* CReelmint::FindInterface(REFIID riid)
{
    if (riid == __uuidof(IProvideClassInfo)) {
        return static_cast<IProvideClassInfo*>(this);
    }
    return nullptr;
}

std::span<const Com::DispatchName> CReelmint::DispatchNames() const
{
    return kNames;
}

HRESULT CReelmint::CreateFromXml(BSTR FileName, BSTR MovieXml, VARIANT_BOOL* Success)
{
    if (IsRunning()) {
        if (Success) {
            *Success = VARIANT_FALSE;
        }
        return S_OK;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        fileName_ = FromBstr(FileName);
        movieXml_ = FromBstr(MovieXml);
    }
    // The build holds the object while it runs, so that a client that lets go of it during an
    // event does not free it under the worker; the worker drops this reference as it ends.
    AddRef();
    bool launched = false;
    bool started = CBaseThread::StartThread(THREAD_PRIORITY_NORMAL, launched) != 0 || IsRunning();
    if (!launched) {
        Release(); // the caller's reference keeps the object
    }
    if (Success) {
        *Success = started ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
}

HRESULT CReelmint::Stop(VARIANT_BOOL* Success)
{
    if (Success) {
        *Success = VARIANT_TRUE;
    }
    std::lock_guard<std::mutex> guard(lock_);
    if (IsRunning() && movie_) {
        if (IsPaused()) {
            Resume();
        }
        movie_->RequestStop();
    }
    return S_OK;
}

HRESULT CReelmint::Pause(VARIANT_BOOL* Success)
{
    if (Success) {
        *Success = VARIANT_TRUE;
    }
    if (IsRunning()) {
        if (IsPaused()) {
            Resume();
        } else {
            CBaseThread::Pause();
        }
    }
    return S_OK;
}

HRESULT CReelmint::SetAdditionalParam(BSTR, VARIANT)
{
    return S_OK;
}

HRESULT CReelmint::GetAdditionalParam(BSTR, VARIANT*)
{
    return S_OK;
}

HRESULT CReelmint::GetClassInfo(ITypeInfo** info)
{
    // This component ships no type library.
    return Com::NoClassTypeInfo(info);
}

HRESULT CReelmint::GetGUID(DWORD kind, GUID* guid)
{
    return Com::DefaultSourceGuid(kind, guid, DIID__IReelmintEvents, E_FAIL);
}

void CReelmint::SendProgress(int percent)
{
    events_.Fire(DISPID_RM_ProgressEvent, static_cast<LONG>(percent), static_cast<LONG>(0));
}

void CReelmint::SetStage(const std::u16string& name)
{
    std::lock_guard<std::mutex> guard(lock_);
    stageName_ = name;
}

std::u16string CReelmint::StageName() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return stageName_;
}

DWORD CReelmint::ThreadProc()
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::u16string fileName;
    std::u16string movieXml;
    {
        std::lock_guard<std::mutex> guard(lock_);
        fileName = fileName_;
        movieXml = movieXml_;
    }
    auto gdiplus = std::make_unique<CGdiPlusInit>();
    gdiplus->Init();
    SendProgress(0);
    auto movie = std::make_unique<Movie>();
    {
        std::lock_guard<std::mutex> guard(lock_);
        movie_ = movie.get();
    }
    events_.Fire(DISPID_RM_CreationStarted);

    bool written = false;
    {
        XmlUtils::CXmlNode root;
        if (root.FromXmlString(movieXml)) {
            MovieDescriptionReader reader(*movie);
            if (reader.Read(root, this)) {
                written = movie->Write(fileName);
            }
        }
    }
    // A build that ends without a file, other than by a stop request, is reported as failed
    // before the end event that every build sends.
    if (!written && !movie->IsStopped()) {
        events_.Fire(DISPID_RM_CreationFailed);
    }
    events_.Fire(DISPID_RM_CreationCompleted);

    {
        std::lock_guard<std::mutex> guard(lock_);
        movie_ = nullptr;
    }
    gdiplus.reset();
    SendProgress(0);
    movie.reset();
    CoUninitialize();
    SetNotRunning();
    return written ? 0 : 1;
}

HRESULT CReelmint::Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                          VARIANT* result, EXCEPINFO* exception, UINT* argError)
{
    if (!params) {
        return DISP_E_BADVARTYPE;
    }
    if (params->cNamedArgs > 0 && !(params->cNamedArgs == 1 && params->rgdispidNamedArgs &&
                                    params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT)) {
        return DISP_E_NONAMEDARGS;
    }
    return DispatchImpl<IReelmint>::Invoke(member, riid, lcid, flags, params, result, exception, argError);
}

HRESULT CReelmint::OnInvoke(DISPID member, WORD, DISPPARAMS& params, VARIANT*, UINT* argError)
{
    if (params.cArgs > kMaxArguments) {
        return DISP_E_BADPARAMCOUNT;
    }
    Com::Variant a, b;
    VARIANT_BOOL* success = nullptr;
    HRESULT hr = S_OK;
    switch (member) {
    case DISPID_RM_CreateFromXml:
        if (params.cArgs != 3) {
            hr = DISP_E_BADPARAMCOUNT;
        } else if (SUCCEEDED(hr = TextArgument(params, 0, a, argError)) &&
                   SUCCEEDED(hr = TextArgument(params, 1, b, argError)) &&
                   SUCCEEDED(hr = BoolOut(params, 2, success, argError))) {
            hr = CreateFromXml(a.bstrVal, b.bstrVal, success);
        }
        break;
    case DISPID_RM_Stop:
    case DISPID_RM_Pause:
        if (params.cArgs != 1) {
            hr = DISP_E_BADPARAMCOUNT;
        } else if (SUCCEEDED(hr = BoolOut(params, 0, success, argError))) {
            hr = member == DISPID_RM_Stop ? Stop(success) : Pause(success);
        }
        break;
    case DISPID_RM_SetAdditionalParam:
    case DISPID_RM_GetAdditionalParam:
        if (params.cArgs != 2) {
            hr = DISP_E_BADPARAMCOUNT;
        } else if (SUCCEEDED(hr = TextArgument(params, 0, a, argError))) {
            hr = S_OK;
        }
        break;
    default:
        hr = DISP_E_MEMBERNOTFOUND;
        break;
    }
    return hr;
}
