/*
 * Exposes a tree of effect layers, held in root_, as an automation object: XML is loaded, a time
 * is sought and the video object is read. Callers come in through the interface methods or through
 * OnInvoke, which unpacks the arguments and forwards to those same methods where there is work to
 * do. The methods that touch the tree hold one mutex for their whole body. The constant tables at
 * the top describe the interface, its events and the class for the type library, which GetTypeInfo
 * and GetClassInfo look up by identifier and version.
 */
#include "components/effects/CQivVideoEffectEditor.h"

#include "platform/com/ClassInfo.h"
#include "platform/com/ComBstr.h"
#include "platform/com/DispatchParams.h"
#include "platform/win/WinKernel.h"

namespace {

// Member names and parameter names share this table. A parameter's number is its position within
// its own method, so ParamName is 0 and ParamValue is 1, and several parameters can have 0. The
// get_ and put_ spellings lead to the same identifier as the property itself.
const Com::DispatchName kNames[] = {
    {u"XMLString", 0},
    {u"Open", DISPID_EE_Open},
    {u"Close", DISPID_EE_Close},
    {u"dVal", 0},
    {u"Seek", DISPID_EE_Seek},
    {u"ppunkVideo", 0},
    {u"ReadVideo", DISPID_EE_ReadVideo},
    {u"ReadCurrentLayer", DISPID_EE_ReadCurrentLayer},
    {u"VideoFilesCache", DISPID_EE_VideoFilesCache},
    {u"ppunkVal", 0},
    {u"get_VideoFilesCache", DISPID_EE_VideoFilesCache},
    {u"put_VideoFilesCache", DISPID_EE_VideoFilesCache},
    {u"ParamName", 0},
    {u"ParamValue", 1},
    {u"SetAdditionalParam", DISPID_EE_SetAdditionalParam},
    {u"GetAdditionalParam", DISPID_EE_GetAdditionalParam},
};

const char16_t* const kOpenParameters[] = {u"XMLString"};
const char16_t* const kSeekParameters[] = {u"dVal"};
const char16_t* const kReadVideoParameters[] = {u"ppunkVideo"};
const char16_t* const kCacheParameters[] = {u"ppunkVal"};
const char16_t* const kParamParameters[] = {u"ParamName", u"ParamValue"};

// The last number of an entry is the length of its parameter name array and must change with it.
// VideoFilesCache stands twice under one identifier, told apart only by the invoke kind.
const Com::TypeMember kMembers[] = {
    {u"Open", DISPID_EE_Open, INVOKE_FUNC, kOpenParameters, 1},
    {u"Close", DISPID_EE_Close, INVOKE_FUNC},
    {u"Seek", DISPID_EE_Seek, INVOKE_FUNC, kSeekParameters, 1},
    {u"ReadVideo", DISPID_EE_ReadVideo, INVOKE_FUNC, kReadVideoParameters, 1},
    {u"ReadCurrentLayer", DISPID_EE_ReadCurrentLayer, INVOKE_FUNC},
    {u"VideoFilesCache", DISPID_EE_VideoFilesCache, INVOKE_PROPERTYGET, kCacheParameters, 1},
    {u"VideoFilesCache", DISPID_EE_VideoFilesCache, INVOKE_PROPERTYPUT, kCacheParameters, 1},
    {u"SetAdditionalParam", DISPID_EE_SetAdditionalParam, INVOKE_FUNC, kParamParameters, 2},
    {u"GetAdditionalParam", DISPID_EE_GetAdditionalParam, INVOKE_FUNC, kParamParameters, 2},
};

// The source flag marks the events as an interface the object calls on its listeners, not one it
// implements.
const Com::ImplementedType kClassImplements[] = {
    {&IID_IQivVideoEffectEditor, IMPLTYPEFLAG_FDEFAULT},
    {&DIID__IQivVideoEffectEditorEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE},
};

const Com::TypeDescription kTypes[] = {
    {&IID_IQivVideoEffectEditor, TKIND_DISPATCH, u"IQivVideoEffectEditor", u"IQivVideoEffectEditor Interface",
     TYPEFLAG_FDUAL | TYPEFLAG_FDISPATCHABLE | TYPEFLAG_FOLEAUTOMATION, kMembers,
     UINT(sizeof(kMembers) / sizeof(kMembers[0]))},
    {&DIID__IQivVideoEffectEditorEvents, TKIND_DISPATCH, u"_IQivVideoEffectEditorEvents",
     u"_IQivVideoEffectEditorEvents Interface", 0},
    {&CLSID_CQivVideoEffectEditor, TKIND_COCLASS, u"CQivVideoEffectEditor", u"CQivVideoEffectEditor Class",
     TYPEFLAG_FCANCREATE, nullptr, 0, kClassImplements, 2},
};

// The version 1, 0 and the library identifier are repeated in the GetRegisteredTypeInfo calls
// below and have to agree with them. The 3 is the number of entries in kTypes.
const Com::TypeLibraryDescription kLibrary = {
    &LIBID_Effectdesk, 1, 0, u"Effectdesk", u"Effectdesk 1.0 Type Library", kTypes, 3,
};

} // namespace

const Com::TypeLibraryDescription& EffectdeskTypeLibrary()
{
    return kLibrary;
}

// Holds the object's mutex for one method.
class CQivVideoEffectEditor::Lock
{
public:
    // A Win32 mutex can be taken again by the thread that owns it, so a nested call on the same
    // thread does not block. Without a mutex handle, both the wait and the release are skipped.
    explicit Lock(HANDLE mutex) : mutex_(mutex)
    {
        if (mutex_) {
            WaitForSingleObject(mutex_, INFINITE);
        }
    }
    ~Lock()
    {
        if (mutex_) {
            ReleaseMutex(mutex_);
        }
    }
    // A copy would release the mutex a second time.
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

private:
    // Borrowed: the editor creates the handle and closes it.
    HANDLE mutex_;
};

// Without layer objects from the caller, the tree gets a fresh set of its own. The connection
// points are members registered by address, so they live exactly as long as the editor.
CQivVideoEffectEditor::CQivVideoEffectEditor(IUnknown* outer,
                                             std::shared_ptr<Effectdesk::LayerObjects> objects)
    : AggregatableObject(outer),
      root_(objects ? std::move(objects) : std::make_shared<Effectdesk::LayerObjects>()),
      propertyNotify_(static_cast<IConnectionPointContainer*>(this), IID_IPropertyNotifySink),
      events_(static_cast<IConnectionPointContainer*>(this), DIID__IQivVideoEffectEditorEvents)
{
    gdiPlus_.Init();
    // Created unowned, so the first method to run can take it from whichever thread it is on.
    mutex_ = CreateMutexW(nullptr, FALSE, nullptr);
    AddConnectionPoint(&propertyNotify_);
    AddConnectionPoint(&events_);
}

CQivVideoEffectEditor::~CQivVideoEffectEditor()
{
    if (mutex_) {
        CloseHandle(mutex_);
    }
}

HRESULT CQivVideoEffectEditor::Open(BSTR XMLString)
{
    Lock lock(mutex_);
    // The length comes from the BSTR itself, so zeros inside the text are kept. A null string
    // counts as empty and is still loaded.
    xml_ = XMLString ? std::u16string(XMLString, SysStringLen(XMLString)) : std::u16string();
    root_.Load(xml_);
    return S_OK;
}

HRESULT CQivVideoEffectEditor::Close()
{
    Lock lock(mutex_);
    xml_.clear();
    root_.Close();
    return S_OK;
}

HRESULT CQivVideoEffectEditor::Seek(DOUBLE dVal)
{
    Lock lock(mutex_);
    root_.Seek(dVal);
    return S_OK;
}

HRESULT CQivVideoEffectEditor::ReadVideo(IUnknown** ppunkVideo)
{
    Lock lock(mutex_);
    // S_FALSE is a success code, so a caller testing only with SUCCEEDED does not notice that
    // nothing was read. Otherwise Detach hands the reference over, and the caller has to release
    // it.
    if (!ppunkVideo) {
        return S_FALSE;
    }
    *ppunkVideo = root_.ReadVideo().Detach();
    return S_OK;
}

HRESULT CQivVideoEffectEditor::ReadCurrentLayer(IUnknown** ppunkVal)
{
    Lock lock(mutex_);
    if (!ppunkVal) {
        return S_FALSE;
    }
    *ppunkVal = nullptr;
    return S_OK;
}

HRESULT CQivVideoEffectEditor::get_VideoFilesCache(IUnknown** ppunkVal)
{
    Lock lock(mutex_);
    Com::ComPtr<IUnknown> cache = root_.VideoFilesCache();
    // On this path the caller's pointer is left unwritten, which is why OnInvoke sets its own to
    // null beforehand.
    if (!cache || !ppunkVal) {
        return S_FALSE;
    }
    *ppunkVal = cache.Detach();
    return S_OK;
}

HRESULT CQivVideoEffectEditor::put_VideoFilesCache(IUnknown* ppunkVal)
{
    Lock lock(mutex_);
    return root_.SetFilesCache(ppunkVal);
}

HRESULT CQivVideoEffectEditor::SetAdditionalParam(BSTR, VARIANT)
{
    Lock lock(mutex_);
    return S_OK;
}

HRESULT CQivVideoEffectEditor::GetAdditionalParam(BSTR, VARIANT*)
{
    Lock lock(mutex_);
    return S_OK;
}

HRESULT CQivVideoEffectEditor::GetTypeInfoCount(UINT* count)
{
    if (!count) {
        return E_POINTER;
    }
    *count = 1;
    return S_OK;
}

HRESULT CQivVideoEffectEditor::GetTypeInfo(UINT index, LCID, ITypeInfo** info)
{
    if (!info) {
        return E_POINTER;
    }
    *info = nullptr;
    // Only index 0 exists, matching the count of 1 above. The output is already null by now, so a
    // bad index leaves no stale pointer behind.
    if (index != 0) {
        return DISP_E_BADINDEX;
    }
    return Com::GetRegisteredTypeInfo(LIBID_Effectdesk, 1, 0, IID_IQivVideoEffectEditor, info);
}

HRESULT CQivVideoEffectEditor::InterfaceSupportsErrorInfo(REFIID riid)
{
    return riid == IID_IQivVideoEffectEditor ? S_OK : S_FALSE;
}

HRESULT CQivVideoEffectEditor::GetClassInfo(ITypeInfo** info)
{
    if (!info) {
        return E_POINTER;
    }
    *info = nullptr;
    return Com::GetRegisteredTypeInfo(LIBID_Effectdesk, 1, 0, CLSID_CQivVideoEffectEditor, info);
}

HRESULT CQivVideoEffectEditor::GetGUID(DWORD kind, GUID* guid)
{
    return Com::DefaultSourceGuid(kind, guid, DIID__IQivVideoEffectEditorEvents, E_INVALIDARG);
}

std::span<const Com::DispatchName> CQivVideoEffectEditor::DispatchNames() const
{
    return kNames;
}

HRESULT CQivVideoEffectEditor::OnInvoke(DISPID member, WORD flags, DISPPARAMS& params, VARIANT* result, UINT*)
{
    Com::DispatchParams args(&params);
    // Takes over the reference it is given: it moves into the result or, when the caller wants no
    // result, is released here so that it does not leak. A null object still yields a VT_UNKNOWN
    // result, holding a null pointer.
    auto objectResult = [result](IUnknown* object) {
        if (result) {
            result->vt = VT_UNKNOWN;
            result->punkVal = object;
        } else if (object) {
            object->Release();
        }
    };
    switch (member) {
    case DISPID_EE_Open: {
        std::u16string text;
        HRESULT hr = args.GetText(0, &text);
        if (FAILED(hr)) {
            return hr;
        }
        // The temporary string lives until Open has returned, which is long enough because Open
        // copies the text.
        return Open(Com::Bstr(text).Get());
    }
    case DISPID_EE_Close:
        return Close();
    case DISPID_EE_Seek: {
        double time = 0;
        HRESULT hr = args.GetDouble(0, &time);
        return FAILED(hr) ? hr : Seek(time);
    }
    case DISPID_EE_ReadVideo:
    case DISPID_EE_ReadCurrentLayer: {
        IUnknown* object = nullptr;
        HRESULT hr = member == DISPID_EE_ReadVideo ? ReadVideo(&object) : ReadCurrentLayer(&object);
        objectResult(object);
        return hr;
    }
    case DISPID_EE_VideoFilesCache: {
        // Reading and writing share one identifier, so the flags decide. Assignment by reference,
        // as a script's Set statement does it, counts as writing too.
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            Com::ComPtr<IUnknown> cache;
            HRESULT hr = args.GetUnknown(0, cache.Put());
            // The local pointer drops its reference on return, so the tree needs a reference of
            // its own to keep the cache.
            return FAILED(hr) ? hr : put_VideoFilesCache(cache.Get());
        }
        IUnknown* object = nullptr;
        // With no cache this gives S_FALSE and a null object, and both are passed on to the
        // caller.
        HRESULT hr = get_VideoFilesCache(&object);
        objectResult(object);
        return hr;
    }
    case DISPID_EE_SetAdditionalParam:
    case DISPID_EE_GetAdditionalParam:
        return S_OK;
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}
