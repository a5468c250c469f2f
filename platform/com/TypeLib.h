#pragma once

// Type libraries: ITypeLib and ITypeInfo in their documented method order, their registration in
// HKEY_CLASSES_ROOT\TypeLib and loading by LIBID.
//
// A server's type library is a description in code (Com::TypeLibraryDescription), which the
// module exports through COM_SERVER_TYPE_LIBRARY in place of a compiled resource; LoadTypeLib
// loads a module by path and reads that export. The type information answers what callers use:
// attributes, names and documentation, member lookup by name, the implemented interfaces of a
// class (with their flags) and Invoke through the instance's IDispatch. Function and variable
// descriptions and type-compiler binding are not offered (E_NOTIMPL).

#include "platform/com/ComInterfaces.h"
#include "platform/com/OleAuto.h"
#include "platform/win/WinError.h"

#define TYPE_E_CANTLOADLIBRARY _HRESULT_TYPEDEF_(0x80029C4AL)
#define TYPE_E_REGISTRYACCESS _HRESULT_TYPEDEF_(0x8002801CL)

#define MEMBERID_NIL (-1)

enum TYPEKIND
{
    TKIND_ENUM = 0,
    TKIND_RECORD = 1,
    TKIND_MODULE = 2,
    TKIND_INTERFACE = 3,
    TKIND_DISPATCH = 4,
    TKIND_COCLASS = 5,
    TKIND_ALIAS = 6,
    TKIND_UNION = 7,
};

enum SYSKIND
{
    SYS_WIN16 = 0,
    SYS_WIN32 = 1,
    SYS_MAC = 2,
    SYS_WIN64 = 3,
};

enum INVOKEKIND
{
    INVOKE_FUNC = 1,
    INVOKE_PROPERTYGET = 2,
    INVOKE_PROPERTYPUT = 4,
    INVOKE_PROPERTYPUTREF = 8,
};

// Type flags (TYPEATTR::wTypeFlags) and implemented-type flags.
#define TYPEFLAG_FCANCREATE 0x2
#define TYPEFLAG_FHIDDEN 0x10
#define TYPEFLAG_FCONTROL 0x20
#define TYPEFLAG_FDUAL 0x40
#define TYPEFLAG_FNONEXTENSIBLE 0x80
#define TYPEFLAG_FOLEAUTOMATION 0x100
#define TYPEFLAG_FDISPATCHABLE 0x1000
#define IMPLTYPEFLAG_FDEFAULT 0x1
#define IMPLTYPEFLAG_FSOURCE 0x2

using HREFTYPE = DWORD;

struct ARRAYDESC;
struct TYPEDESC
{
    union {
        TYPEDESC* lptdesc;
        ARRAYDESC* lpadesc;
        HREFTYPE hreftype;
    };
    VARTYPE vt;
};

struct IDLDESC
{
    ULONG_PTR dwReserved;
    USHORT wIDLFlags;
};

struct TYPEATTR
{
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    TYPEDESC tdescAlias;
    IDLDESC idldescType;
};

struct TLIBATTR
{
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wLibFlags;
};

struct FUNCDESC;
struct VARDESC;
struct ITypeComp;
COM_INTERFACE_IID(ITypeComp, "{00020403-0000-0000-C000-000000000046}")

struct ITypeInfo : IUnknown
{
    // The attributes are a CoTaskMemAlloc'ed block that ReleaseTypeAttr frees.
    virtual HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** ppTypeAttr) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVarDesc(UINT index, VARDESC** ppVarDesc) = 0;
    // The member's name, then its parameters' names.
    virtual HRESULT STDMETHODCALLTYPE GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames,
                                               UINT* pcNames) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT index, INT* pImplTypeFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames, MEMBERID* pMemId) = 0;
    virtual HRESULT STDMETHODCALLTYPE Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags,
                                             DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                             EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
    // MEMBERID_NIL: the type's own name and documentation.
    virtual HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID memid, BSTR* pBstrName, BSTR* pBstrDocString,
                                                       DWORD* pdwHelpContext, BSTR* pBstrHelpFile) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID memid, INVOKEKIND invKind, BSTR* pBstrDllName,
                                                  BSTR* pBstrName, WORD* pwOrdinal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID memid, INVOKEKIND invKind, PVOID* ppv) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, PVOID* ppvObj) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMops(MEMBERID memid, BSTR* pBstrMops) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) = 0;
    virtual void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* pTypeAttr) = 0;
    virtual void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC* pFuncDesc) = 0;
    virtual void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC* pVarDesc) = 0;
};
COM_INTERFACE_IID(ITypeInfo, "{00020401-0000-0000-C000-000000000046}")

struct ITypeLib : IUnknown
{
    virtual UINT STDMETHODCALLTYPE GetTypeInfoCount() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoType(UINT index, TYPEKIND* pTKind) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) = 0;
    // The attributes are a CoTaskMemAlloc'ed block that ReleaseTLibAttr frees.
    virtual HRESULT STDMETHODCALLTYPE GetLibAttr(TLIBATTR** ppTLibAttr) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) = 0;
    // index -1: the library's own name and documentation.
    virtual HRESULT STDMETHODCALLTYPE GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString,
                                                       DWORD* pdwHelpContext, BSTR* pBstrHelpFile) = 0;
    virtual HRESULT STDMETHODCALLTYPE IsName(LPOLESTR szNameBuf, ULONG lHashVal, BOOL* pfName) = 0;
    virtual HRESULT STDMETHODCALLTYPE FindName(LPOLESTR szNameBuf, ULONG lHashVal, ITypeInfo** ppTInfo,
                                               MEMBERID* rgMemId, USHORT* pcFound) = 0;
    virtual void STDMETHODCALLTYPE ReleaseTLibAttr(TLIBATTR* pTLibAttr) = 0;
};
COM_INTERFACE_IID(ITypeLib, "{00020402-0000-0000-C000-000000000046}")

namespace Com {

// A member of an interface: its name, DISPID, kind (INVOKE_...) and parameter names.
struct TypeMember
{
    const char16_t* name;
    DISPID id;
    WORD invokeKind;
    const char16_t* const* parameters = nullptr;
    UINT parameterCount = 0;
};

// An interface a class implements, with its IMPLTYPEFLAG_... flags.
struct ImplementedType
{
    const GUID* iid;
    INT flags;
};

// One type of a library. A dual interface is TKIND_DISPATCH with TYPEFLAG_FDUAL.
struct TypeDescription
{
    const GUID* guid;
    TYPEKIND kind;
    const char16_t* name;
    const char16_t* documentation;
    WORD flags;
    const TypeMember* members = nullptr;
    UINT memberCount = 0;
    const ImplementedType* implemented = nullptr;
    UINT implementedCount = 0;
};

struct TypeLibraryDescription
{
    const GUID* libid;
    WORD majorVersion;
    WORD minorVersion;
    const char16_t* name;       // the library's name ("ReelmintLib")
    const char16_t* helpString; // the registered title ("Reelmint 1.0 Type Library")
    const TypeDescription* types;
    UINT typeCount;
};

// A type library over a description that outlives it (static data of the caller's module).
PLATFORM_API HRESULT CreateTypeLibFromDescription(const TypeLibraryDescription* description, ITypeLib** lib);

// The type information of `guid` in the registered library libid major.minor, as a server's
// IDispatch::GetTypeInfo answers; TYPE_E_LIBNOTREGISTERED or TYPE_E_ELEMENTNOTFOUND otherwise.
PLATFORM_API HRESULT GetRegisteredTypeInfo(REFGUID libid, WORD major, WORD minor, REFGUID guid,
                                           ITypeInfo** info);

} // namespace Com

// The export by which LoadTypeLib reads a module's description.
using PFN_OrbelleTypeLibrary = const Com::TypeLibraryDescription* (*)();
#define COM_SERVER_TYPE_LIBRARY(description)                                                                 \
    extern "C" __attribute__((visibility("default"))) const ::Com::TypeLibraryDescription*                   \
    OrbelleTypeLibrary()                                                                                     \
    {                                                                                                        \
        return &(description);                                                                               \
    }

// The library a module exports (COM_SERVER_TYPE_LIBRARY); TYPE_E_CANTLOADLIBRARY when the file
// does not load or exports none. The library keeps the module loaded.
PLATFORM_API HRESULT LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib);
// Writes HKEY_CLASSES_ROOT\TypeLib\{LIBID}\<major>.<minor> (title, "0\win32" = szFullPath, FLAGS,
// HELPDIR) and, for each dispatch interface, Interface\{IID} with its proxy class, TypeLib and
// Version. TYPE_E_REGISTRYACCESS when the registry cannot be written.
PLATFORM_API HRESULT RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath, LPCOLESTR szHelpDir);
// Removes that version's key (and the LIBID's key once no version is left) and the interface
// entries that name this library; TYPE_E_LIBNOTREGISTERED when the version is not registered.
PLATFORM_API HRESULT UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                                       SYSKIND syskind);
// Loads the registered library: that version, or the highest minor version above it of the same
// major version. TYPE_E_LIBNOTREGISTERED when none is registered.
PLATFORM_API HRESULT LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor, LCID lcid,
                                    ITypeLib** pptlib);
