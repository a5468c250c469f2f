#pragma once

// The COM runtime: per-thread initialisation, class lookup through HKEY_CLASSES_ROOT and loading
// of in-process servers. Calls run in-process on the caller's thread; nothing is marshalled, so
// the apartment model given to CoInitializeEx is accepted and otherwise ignored.
//
// CoGetClassObject (and CoCreateInstance through it) looks a class up in this order:
//   1. built-in classes (RegisterBuiltinClass);
//   2. classes of the platform's own modules, which live beside this library: the XML DOM
//      document {2933BF90-7B36-11D2-B20E-00C04F983E60} ("Msxml2.DOMDocument",
//      "Microsoft.XMLDOM") in liborbelle_msxml.so;
//   3. HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32, whose default value is the server's path.
// A server is loaded once per process (Com::ServerModule) and asked through its
// DllGetClassObject. A class nobody knows gives REGDB_E_CLASSNOTREG; a server that does not
// load or lacks its exports gives CO_E_DLLNOTFOUND or CO_E_ERRORINDLL, and the thread's error
// object (GetErrorInfo) names the library's path and the loader's message. Only in-process
// contexts exist: a context without CLSCTX_INPROC_SERVER or _HANDLER finds nothing (REGDB_E_CLASSNOTREG).

#include "platform/com/ComInterfaces.h"
#include "platform/win/WinError.h"
#include "platform/win/WinTypes.h"

#include <string>

enum COINIT : DWORD
{
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8,
};

enum CLSCTX : DWORD
{
    CLSCTX_INPROC_SERVER = 0x1,
    CLSCTX_INPROC_HANDLER = 0x2,
    CLSCTX_LOCAL_SERVER = 0x4,
    CLSCTX_REMOTE_SERVER = 0x10,
    CLSCTX_SERVER = 0x15,
    CLSCTX_INPROC = 0x3,
    CLSCTX_ALL = 0x17,
};

// Counted per thread: each successful call (S_OK for the first, S_FALSE after) needs one
// CoUninitialize. CoCreateInstance, CoGetClassObject, CLSIDFromProgID, ProgIDFromCLSID and OleRun
// on a thread that is not initialised answer CO_E_NOTINITIALIZED; the memory functions and
// CoFreeUnusedLibraries need no initialisation.
PLATFORM_API HRESULT CoInitialize(LPVOID reserved);
PLATFORM_API HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
PLATFORM_API void CoUninitialize();
PLATFORM_API HRESULT OleInitialize(LPVOID reserved);
PLATFORM_API void OleUninitialize();

PLATFORM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid,
                                      LPVOID* object);
PLATFORM_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID serverInfo, REFIID riid,
                                      LPVOID* object);
// ProgIDs: HKEY_CLASSES_ROOT\<ProgID>\CLSID (and a "CurVer" subkey, as on Windows), compared
// without regard to case. An unknown ProgID, or one that is not a single key name, gives
// CO_E_CLASSSTRING. ProgIDFromCLSID returns a CoTaskMemAlloc'ed text.
PLATFORM_API HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
PLATFORM_API HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);
// Objects are always running here; S_OK for any object.
PLATFORM_API HRESULT OleRun(IUnknown* object);
// Asks every loaded server's DllCanUnloadNow and unloads those that answer S_OK.
PLATFORM_API void CoFreeUnusedLibraries();

PLATFORM_API LPVOID CoTaskMemAlloc(SIZE_T size);
PLATFORM_API LPVOID CoTaskMemRealloc(LPVOID memory, SIZE_T size);
PLATFORM_API void CoTaskMemFree(LPVOID memory);

// The exports every in-process server has.
using PFN_DllGetClassObject = HRESULT (*)(REFCLSID clsid, REFIID riid, LPVOID* object);
using PFN_DllCanUnloadNow = HRESULT (*)();
using PFN_DllRegisterServer = HRESULT (*)();
using PFN_DllUnregisterServer = HRESULT (*)();

namespace Com {

// A class linked into the platform itself; its factory is asked before the registry.
using BuiltinFactory = HRESULT (*)(REFIID riid, void** object);
PLATFORM_API void RegisterBuiltinClass(REFCLSID clsid, BuiltinFactory factory);

// The path of the shared library that holds `address` (a server finds its own file with it to
// write its InprocServer32 value).
PLATFORM_API std::u16string ModulePathOf(const void* address);

// Registration relative to an installation. While a folder is set (regsvr --relative-to, when an
// installation is laid out), a server registered from a file in that folder writes the file's name
// alone (RegistrationPathOf); the runtime finds such a name in the folder of the platform
// libraries (ResolveModulePath), so the registrations stay valid when the installation is moved.
// An empty folder writes full paths again.
PLATFORM_API void SetRelativeRegistrationFolder(const std::string& folder);
// What a server writes as its file: ModulePathOf(address), or its name alone as above.
PLATFORM_API std::u16string RegistrationPathOf(const void* address);
// A registered server or type library file: a name without '/' is a file of the folder of the
// platform libraries; a full path stays as it is.
PLATFORM_API std::u16string ResolveModulePath(const std::u16string& registered);

} // namespace Com
