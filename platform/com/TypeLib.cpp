// Type libraries over descriptions in code, their registration and loading by LIBID.

#include "platform/com/TypeLib.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/ServerModule.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinRegistry.h"
#include "platform/win/WinString.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Com {
namespace {

// The proxy classes of dispatch-only and of dual (Automation-compatible) interfaces.
constexpr GUID kDispatchProxy = Platform::GuidLiteral("{00020420-0000-0000-C000-000000000046}");
constexpr GUID kAutomationProxy = Platform::GuidLiteral("{00020424-0000-0000-C000-000000000046}");

// The implemented type at index i of a class is referred to as i + 1 (0 is no reference).
HREFTYPE RefOfImplemented(UINT index)
{
    return index + 1;
}

void SetBstr(BSTR* out, const char16_t* text)
{
    if (out) {
        *out = text ? SysAllocString(text) : nullptr;
    }
}

class CTypeLib;

class CTypeInfo : public ComObject<ITypeInfo>
{
public:
    CTypeInfo(CTypeLib* lib, UINT index);

    HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** ppTypeAttr) override;
    HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) override
    {
        if (ppTComp) {
            *ppTComp = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT, FUNCDESC** ppFuncDesc) override
    {
        if (ppFuncDesc) {
            *ppFuncDesc = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetVarDesc(UINT, VARDESC** ppVarDesc) override
    {
        if (ppVarDesc) {
            *ppVarDesc = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames,
                                       UINT* pcNames) override
    {
        if (!rgBstrNames || !pcNames) {
            return E_INVALIDARG;
        }
        *pcNames = 0;
        const TypeMember* m = Member(memid);
        if (!m) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        UINT n = 0;
        if (n < cMaxNames) {
            rgBstrNames[n++] = SysAllocString(m->name);
        }
        for (UINT i = 0; i < m->parameterCount && n < cMaxNames; ++i) {
            rgBstrNames[n++] = SysAllocString(m->parameters[i]);
        }
        *pcNames = n;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) override
    {
        if (!pRefType) {
            return E_INVALIDARG;
        }
        if (index >= type_->implementedCount) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        *pRefType = RefOfImplemented(index);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT index, INT* pImplTypeFlags) override
    {
        if (!pImplTypeFlags) {
            return E_INVALIDARG;
        }
        if (index >= type_->implementedCount) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        *pImplTypeFlags = type_->implemented[index].flags;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) override
    {
        if (!rgszNames || !pMemId || cNames == 0) {
            return E_INVALIDARG;
        }
        // The first name is the member; the others its parameters, numbered from 0.
        HRESULT hr = S_OK;
        const TypeMember* found = nullptr;
        for (UINT i = 0; i < type_->memberCount && !found; ++i) {
            if (rgszNames[0] && Platform::EqualNoCase(type_->members[i].name, rgszNames[0])) {
                found = &type_->members[i];
            }
        }
        pMemId[0] = found ? found->id : MEMBERID_NIL;
        if (!found) {
            hr = DISP_E_UNKNOWNNAME;
        }
        for (UINT n = 1; n < cNames; ++n) {
            pMemId[n] = MEMBERID_NIL;
            for (UINT p = 0; found && p < found->parameterCount; ++p) {
                if (rgszNames[n] && Platform::EqualNoCase(found->parameters[p], rgszNames[n])) {
                    pMemId[n] = static_cast<MEMBERID>(p);
                }
            }
            if (pMemId[n] == MEMBERID_NIL) {
                hr = DISP_E_UNKNOWNNAME;
            }
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags, DISPPARAMS* pDispParams,
                                     VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override
    {
        // The instance is an interface of this type; dispatch interfaces derive from IDispatch.
        if (!pvInstance) {
            return E_INVALIDARG;
        }
        if (type_->kind != TKIND_DISPATCH) {
            return E_NOTIMPL;
        }
        if (!Member(memid)) {
            return DISP_E_MEMBERNOTFOUND;
        }
        return static_cast<IDispatch*>(pvInstance)
            ->Invoke(memid, GUID_NULL, 0, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr);
    }
    HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                               DWORD* pdwHelpContext, BSTR* pBstrHelpFile) override
    {
        const char16_t* name = type_->name;
        const char16_t* doc = type_->documentation;
        if (memid != MEMBERID_NIL) {
            const TypeMember* m = Member(memid);
            if (!m) {
                return TYPE_E_ELEMENTNOTFOUND;
            }
            name = m->name;
            doc = nullptr;
        }
        SetBstr(pBstrName, name);
        SetBstr(pBstrDocString, doc);
        SetBstr(pBstrHelpFile, nullptr);
        if (pdwHelpContext) {
            *pdwHelpContext = 0;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override
    {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID, INVOKEKIND, PVOID* ppv) override
    {
        if (ppv) {
            *ppv = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, PVOID* ppvObj) override
    {
        if (!ppvObj) {
            return E_INVALIDARG;
        }
        *ppvObj = nullptr;
        if (type_->kind != TKIND_COCLASS) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        return CoCreateInstance(*type_->guid, pUnkOuter, CLSCTX_INPROC_SERVER, riid, ppvObj);
    }
    HRESULT STDMETHODCALLTYPE GetMops(MEMBERID, BSTR* pBstrMops) override
    {
        SetBstr(pBstrMops, nullptr);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) override;
    void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* pTypeAttr) override { CoTaskMemFree(pTypeAttr); }
    void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC*) override {}
    void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC*) override {}

private:
    const TypeMember* Member(MEMBERID memid) const
    {
        for (UINT i = 0; i < type_->memberCount; ++i) {
            if (type_->members[i].id == memid) {
                return &type_->members[i];
            }
        }
        return nullptr;
    }

    ComPtr<ITypeLib> lib_; // keeps the library (and through it the module) alive
    CTypeLib* owner_;
    UINT index_;
    const TypeDescription* type_;
};

class CTypeLib : public ComObject<ITypeLib>
{
public:
    CTypeLib(const TypeLibraryDescription* description, std::shared_ptr<ServerModule> module)
        : description_(description), module_(std::move(module))
    {
    }

    const TypeLibraryDescription& Description() const { return *description_; }

    UINT STDMETHODCALLTYPE GetTypeInfoCount() override { return description_->typeCount; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, ITypeInfo** ppTInfo) override
    {
        if (!ppTInfo) {
            return E_INVALIDARG;
        }
        *ppTInfo = nullptr;
        if (index >= description_->typeCount) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        *ppTInfo = new CTypeInfo(this, index);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoType(UINT index, TYPEKIND* pTKind) override
    {
        if (!pTKind) {
            return E_INVALIDARG;
        }
        if (index >= description_->typeCount) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        *pTKind = description_->types[index].kind;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) override
    {
        if (!ppTinfo) {
            return E_INVALIDARG;
        }
        *ppTinfo = nullptr;
        const int index = IndexOf(guid);
        return index < 0 ? TYPE_E_ELEMENTNOTFOUND : GetTypeInfo(static_cast<UINT>(index), ppTinfo);
    }
    HRESULT STDMETHODCALLTYPE GetLibAttr(TLIBATTR** ppTLibAttr) override
    {
        if (!ppTLibAttr) {
            return E_INVALIDARG;
        }
        auto* attr = static_cast<TLIBATTR*>(CoTaskMemAlloc(sizeof(TLIBATTR)));
        if (!attr) {
            return E_OUTOFMEMORY;
        }
        std::memset(attr, 0, sizeof *attr);
        attr->guid = *description_->libid;
        attr->syskind = SYS_WIN32;
        attr->wMajorVerNum = description_->majorVersion;
        attr->wMinorVerNum = description_->minorVersion;
        *ppTLibAttr = attr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) override
    {
        if (ppTComp) {
            *ppTComp = nullptr;
        }
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString,
                                               DWORD* pdwHelpContext, BSTR* pBstrHelpFile) override
    {
        if (index >= 0) {
            ComPtr<ITypeInfo> info;
            HRESULT hr = GetTypeInfo(static_cast<UINT>(index), info.Put());
            return FAILED(hr) ? hr
                              : info->GetDocumentation(MEMBERID_NIL, pBstrName, pBstrDocString,
                                                       pdwHelpContext, pBstrHelpFile);
        }
        if (index != -1) {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        SetBstr(pBstrName, description_->name);
        SetBstr(pBstrDocString, description_->helpString);
        SetBstr(pBstrHelpFile, nullptr);
        if (pdwHelpContext) {
            *pdwHelpContext = 0;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsName(LPOLESTR szNameBuf, ULONG, BOOL* pfName) override
    {
        if (!szNameBuf || !pfName) {
            return E_INVALIDARG;
        }
        *pfName = FALSE;
        for (UINT t = 0; t < description_->typeCount && !*pfName; ++t) {
            const TypeDescription& type = description_->types[t];
            *pfName = Platform::EqualNoCase(type.name, szNameBuf) ? TRUE : FALSE;
            for (UINT m = 0; m < type.memberCount && !*pfName; ++m) {
                *pfName = Platform::EqualNoCase(type.members[m].name, szNameBuf) ? TRUE : FALSE;
            }
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE FindName(LPOLESTR szNameBuf, ULONG, ITypeInfo** ppTInfo, MEMBERID* rgMemId,
                                       USHORT* pcFound) override
    {
        if (!szNameBuf || !ppTInfo || !rgMemId || !pcFound) {
            return E_INVALIDARG;
        }
        const USHORT room = *pcFound;
        USHORT found = 0;
        for (UINT t = 0; t < description_->typeCount && found < room; ++t) {
            const TypeDescription& type = description_->types[t];
            MEMBERID id = MEMBERID_NIL;
            bool match = Platform::EqualNoCase(type.name, szNameBuf);
            for (UINT m = 0; m < type.memberCount && !match; ++m) {
                if (Platform::EqualNoCase(type.members[m].name, szNameBuf)) {
                    match = true;
                    id = type.members[m].id;
                }
            }
            if (match) {
                GetTypeInfo(t, &ppTInfo[found]);
                rgMemId[found] = id;
                ++found;
            }
        }
        *pcFound = found;
        return S_OK;
    }
    void STDMETHODCALLTYPE ReleaseTLibAttr(TLIBATTR* pTLibAttr) override { CoTaskMemFree(pTLibAttr); }

    int IndexOf(REFGUID guid) const
    {
        for (UINT i = 0; i < description_->typeCount; ++i) {
            if (description_->types[i].guid && *description_->types[i].guid == guid) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

private:
    const TypeLibraryDescription* description_;
    std::shared_ptr<ServerModule> module_; // null for a description of the caller's own
};

CTypeInfo::CTypeInfo(CTypeLib* lib, UINT index)
    : lib_(lib), owner_(lib), index_(index), type_(&lib->Description().types[index])
{
}

HRESULT CTypeInfo::GetTypeAttr(TYPEATTR** ppTypeAttr)
{
    if (!ppTypeAttr) {
        return E_INVALIDARG;
    }
    auto* attr = static_cast<TYPEATTR*>(CoTaskMemAlloc(sizeof(TYPEATTR)));
    if (!attr) {
        return E_OUTOFMEMORY;
    }
    std::memset(attr, 0, sizeof *attr);
    attr->guid = type_->guid ? *type_->guid : GUID_NULL;
    attr->memidConstructor = MEMBERID_NIL;
    attr->memidDestructor = MEMBERID_NIL;
    attr->typekind = type_->kind;
    attr->cFuncs = static_cast<WORD>(type_->memberCount);
    attr->cImplTypes = static_cast<WORD>(type_->implementedCount);
    attr->cbSizeVft = static_cast<WORD>(type_->kind == TKIND_DISPATCH ? 7 * sizeof(void*) : 0);
    attr->cbAlignment = alignof(void*);
    attr->wTypeFlags = type_->flags;
    attr->wMajorVerNum = owner_->Description().majorVersion;
    attr->wMinorVerNum = owner_->Description().minorVersion;
    *ppTypeAttr = attr;
    return S_OK;
}

HRESULT CTypeInfo::GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo)
{
    if (!ppTInfo) {
        return E_INVALIDARG;
    }
    *ppTInfo = nullptr;
    if (hRefType == 0 || hRefType > type_->implementedCount) {
        return TYPE_E_ELEMENTNOTFOUND;
    }
    const GUID* iid = type_->implemented[hRefType - 1].iid;
    return iid ? owner_->GetTypeInfoOfGuid(*iid, ppTInfo) : TYPE_E_ELEMENTNOTFOUND;
}

HRESULT CTypeInfo::GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex)
{
    if (ppTLib) {
        *ppTLib = lib_.Get();
        lib_->AddRef();
    }
    if (pIndex) {
        *pIndex = index_;
    }
    return S_OK;
}

// ---- Registry -------------------------------------------------------------------------------

std::u16string VersionKey(WORD major, WORD minor)
{
    // Versions are written in hexadecimal, as type libraries are registered.
    char text[16];
    std::snprintf(text, sizeof text, "%x.%x", major, minor);
    return Platform::Utf8ToUtf16(text);
}

bool WriteText(const std::u16string& path, const char16_t* name, const std::u16string& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LSTATUS status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                          static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// A text value of any length; false when the key or value is missing.
bool ReadText(const std::u16string& path, const char16_t* name, std::u16string& value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD type = 0, bytes = 0;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes);
    std::u16string buffer(bytes / sizeof(char16_t) + 1, u'\0');
    if (status == ERROR_SUCCESS) {
        bytes = static_cast<DWORD>(buffer.size() * sizeof(char16_t));
        status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) {
        return false;
    }
    value.assign(buffer.c_str());
    return true;
}

std::vector<std::u16string> SubkeysOf(const std::u16string& path)
{
    std::vector<std::u16string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return names;
    }
    for (DWORD i = 0;; ++i) {
        char16_t name[256];
        DWORD chars = 256;
        if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        names.emplace_back(name, chars);
    }
    RegCloseKey(key);
    return names;
}

// The registered module path of a library version, the version found (exact, or the highest
// minor version above it), or false.
bool FindRegistered(REFGUID libid, WORD major, WORD minor, std::u16string& path)
{
    const std::u16string base = u"TypeLib\\" + Platform::GuidToString(libid);
    int best = -1;
    for (const std::u16string& version : SubkeysOf(base)) {
        unsigned vmajor = 0, vminor = 0;
        char tail = 0;
        if (std::sscanf(Platform::Utf16ToUtf8(version).c_str(), "%x.%x%c", &vmajor, &vminor, &tail) != 2) {
            continue;
        }
        if (vmajor == major && vminor >= minor && static_cast<int>(vminor) > best &&
            ReadText(base + u"\\" + version + u"\\0\\win32", nullptr, path)) {
            best = static_cast<int>(vminor);
            if (vminor == minor) {
                break;
            }
        }
    }
    if (best < 0) {
        return false;
    }
    return ReadText(base + u"\\" + VersionKey(major, static_cast<WORD>(best)) + u"\\0\\win32", nullptr, path);
}

} // namespace

HRESULT CreateTypeLibFromDescription(const TypeLibraryDescription* description, ITypeLib** lib)
{
    if (!lib) {
        return E_INVALIDARG;
    }
    *lib = nullptr;
    if (!description || !description->libid || (description->typeCount > 0 && !description->types)) {
        return E_INVALIDARG;
    }
    *lib = new CTypeLib(description, nullptr);
    return S_OK;
}

HRESULT GetRegisteredTypeInfo(REFGUID libid, WORD major, WORD minor, REFGUID guid, ITypeInfo** info)
{
    if (!info) {
        return E_INVALIDARG;
    }
    *info = nullptr;
    ComPtr<ITypeLib> lib;
    HRESULT hr = LoadRegTypeLib(libid, major, minor, 0, lib.Put());
    return FAILED(hr) ? hr : lib->GetTypeInfoOfGuid(guid, info);
}

} // namespace Com

HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib)
{
    if (!pptlib) {
        return E_INVALIDARG;
    }
    *pptlib = nullptr;
    if (!szFile) {
        return E_INVALIDARG;
    }
    static constexpr Com::ExportRequest kExports[] = {{"OrbelleTypeLibrary", Com::ExportNeed::Required}};
    std::shared_ptr<Com::ServerModule> module;
    std::u16string error;
    if (FAILED(Com::ServerModule::Load(Platform::Utf16ToUtf8(szFile), kExports, &module, &error))) {
        return TYPE_E_CANTLOADLIBRARY;
    }
    const Com::TypeLibraryDescription* description =
        module->ExportAs<PFN_OrbelleTypeLibrary>("OrbelleTypeLibrary")();
    if (!description || !description->libid || (description->typeCount > 0 && !description->types)) {
        return TYPE_E_CANTLOADLIBRARY;
    }
    *pptlib = new Com::CTypeLib(description, std::move(module));
    return S_OK;
}

HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir)
{
    if (!ptlib || !szFullPath) {
        return E_INVALIDARG;
    }
    TLIBATTR* attr = nullptr;
    HRESULT hr = ptlib->GetLibAttr(&attr);
    if (FAILED(hr)) {
        return hr;
    }
    const GUID libid = attr->guid;
    const WORD major = attr->wMajorVerNum, minor = attr->wMinorVerNum;
    ptlib->ReleaseTLibAttr(attr);
    const std::u16string libidText = Platform::GuidToString(libid);
    const std::u16string key = u"TypeLib\\" + libidText + u"\\" + Com::VersionKey(major, minor);

    Com::Bstr name, title;
    ptlib->GetDocumentation(-1, name.Out(), title.Out(), nullptr, nullptr);
    const std::u16string titleText = title ? title.Get() : (name ? name.Get() : u"");
    std::u16string helpDir = szHelpDir ? szHelpDir : szFullPath;
    if (!szHelpDir) {
        const size_t slash = helpDir.rfind(u'/');
        helpDir = slash == std::u16string::npos ? u"" : helpDir.substr(0, slash);
    }
    bool ok = Com::WriteText(key, nullptr, titleText) &&
              Com::WriteText(key + u"\\0\\win32", nullptr, szFullPath) &&
              Com::WriteText(key + u"\\FLAGS", nullptr, u"0") &&
              Com::WriteText(key + u"\\HELPDIR", nullptr, helpDir);

    for (UINT i = 0; ok && i < ptlib->GetTypeInfoCount(); ++i) {
        Com::ComPtr<ITypeInfo> info;
        TYPEATTR* type = nullptr;
        if (FAILED(ptlib->GetTypeInfo(i, info.Put())) || FAILED(info->GetTypeAttr(&type))) {
            continue;
        }
        const bool dispatch =
            type->typekind == TKIND_DISPATCH ||
            (type->typekind == TKIND_INTERFACE && (type->wTypeFlags & TYPEFLAG_FOLEAUTOMATION));
        if (dispatch) {
            Com::Bstr typeName;
            info->GetDocumentation(MEMBERID_NIL, typeName.Out(), nullptr, nullptr, nullptr);
            const std::u16string ikey = u"Interface\\" + Platform::GuidToString(type->guid);
            const bool dual = type->typekind == TKIND_INTERFACE || (type->wTypeFlags & TYPEFLAG_FDUAL);
            const std::u16string proxy =
                Platform::GuidToString(dual ? Com::kAutomationProxy : Com::kDispatchProxy);
            ok = Com::WriteText(ikey, nullptr, typeName ? typeName.Get() : u"") &&
                 Com::WriteText(ikey + u"\\ProxyStubClsid32", nullptr, proxy) &&
                 Com::WriteText(ikey + u"\\TypeLib", nullptr, libidText) &&
                 Com::WriteText(ikey + u"\\TypeLib", u"Version", Com::VersionKey(major, minor));
        }
        info->ReleaseTypeAttr(type);
    }
    return ok ? S_OK : TYPE_E_REGISTRYACCESS;
}

HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID, SYSKIND)
{
    const std::u16string libidText = Platform::GuidToString(libID);
    const std::u16string base = u"TypeLib\\" + libidText;
    const std::u16string key = base + u"\\" + Com::VersionKey(wVerMajor, wVerMinor);
    std::u16string path;
    if (!Com::ReadText(key + u"\\0\\win32", nullptr, path)) {
        return TYPE_E_LIBNOTREGISTERED;
    }
    // The interface entries that name this library; they are read from the library itself.
    Com::ComPtr<ITypeLib> lib;
    if (SUCCEEDED(LoadTypeLib(Com::ResolveModulePath(path).c_str(), lib.Put()))) {
        for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i) {
            Com::ComPtr<ITypeInfo> info;
            TYPEATTR* type = nullptr;
            if (FAILED(lib->GetTypeInfo(i, info.Put())) || FAILED(info->GetTypeAttr(&type))) {
                continue;
            }
            const std::u16string ikey = u"Interface\\" + Platform::GuidToString(type->guid);
            std::u16string owner;
            if (Com::ReadText(ikey + u"\\TypeLib", nullptr, owner) &&
                Platform::EqualNoCase(owner, libidText)) {
                RegDeleteTreeW(HKEY_CLASSES_ROOT, ikey.c_str());
            }
            info->ReleaseTypeAttr(type);
        }
    }
    if (RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str()) != ERROR_SUCCESS) {
        return TYPE_E_REGISTRYACCESS;
    }
    if (Com::SubkeysOf(base).empty()) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, base.c_str());
    }
    return S_OK;
}

HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID, ITypeLib** pptlib)
{
    if (!pptlib) {
        return E_INVALIDARG;
    }
    *pptlib = nullptr;
    std::u16string path;
    if (!Com::FindRegistered(rguid, wVerMajor, wVerMinor, path)) {
        return TYPE_E_LIBNOTREGISTERED;
    }
    return LoadTypeLib(Com::ResolveModulePath(path).c_str(), pptlib);
}
