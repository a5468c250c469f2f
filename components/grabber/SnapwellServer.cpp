// The exports of the screen grabber library. Registration writes, beside the class entries of the
// server helpers, each class's version-independent ProgID with its CurVer, its TypeLib,
// Programmable and VersionIndependentProgID keys, the type library and, once, the AppID entries.
// The AppID key stays on unregistration.

#include "components/grabber/CSnapwell3.h"
#include "components/grabber/ScreenGrabber.h"
#include "components/grabber/SnapwellTypeLibrary.h"
#include "components/grabber/TSurfaceAnimate.h"

#include "platform/com/ComServer.h"
#include "platform/com/TypeLib.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinRegistry.h"

#include <string>

namespace {

const Com::ClassEntry kServerClasses[] = {
    {&CLSID_CSnapwell3, u"Snapwell.Snapwell3.1", u"CSnapwell3 Object", u"apartment",
     &Com::CreateObject<CSnapwell3>, &Com::CreateAggregatable<CSnapwell3>},
    {&CLSID_SurfaceAnimate, u"Snapwell.SurfaceAnimate.1", u"SurfaceAnimate Object", u"apartment",
     &Com::CreateObject<TSurfaceAnimate>, &Com::CreateAggregatable<TSurfaceAnimate>},
    {&CLSID_ScreenGrabber, u"Snapwell.ScreenGrabber.1", u"ScreenGrabber Object", u"apartment",
     &Com::CreateObject<ScreenGrabber>, &Com::CreateAggregatable<ScreenGrabber>},
};
constexpr size_t kClassCount = sizeof(kServerClasses) / sizeof(kServerClasses[0]);

// The version-independent ProgID of each class, in the order of the table.
const char16_t* const kVersionIndependentProgIds[kClassCount] = {
    u"Snapwell.Snapwell3", u"Snapwell.SurfaceAnimate", u"Snapwell.ScreenGrabber"};

} // namespace

COM_SERVER_TYPE_LIBRARY(SnapwellTypeLibrary())

COM_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object)
{
    return Com::GetClassObjectFromTable(kServerClasses, kClassCount, clsid, riid, object,
                                        &Com::Detail::ServerLockCallback);
}

COM_SERVER_EXPORT HRESULT DllCanUnloadNow()
{
    return Com::ServerLock::CanUnload() ? S_OK : S_FALSE;
}

COM_SERVER_EXPORT HRESULT DllRegisterServer()
{
    const std::u16string module = Com::ModulePathOf(static_cast<const void*>(kServerClasses));
    HRESULT hr = Com::RegisterServerClasses(kServerClasses, kClassCount, module.c_str());
    if (FAILED(hr)) {
        return hr;
    }
    Com::ComPtr<ITypeLib> library;
    hr = Com::CreateTypeLibFromDescription(&SnapwellTypeLibrary(), library.Put());
    if (SUCCEEDED(hr)) {
        hr = RegisterTypeLib(library.Get(), module.c_str(), nullptr);
    }
    if (FAILED(hr)) {
        return hr;
    }
    const std::u16string appId = Platform::GuidToString(LIBID_Snapwell);
    bool ok = true;
    for (size_t i = 0; i < kClassCount && ok; ++i) {
        const Com::ClassEntry& entry = kServerClasses[i];
        const std::u16string clsid = Platform::GuidToString(*entry.clsid);
        const std::u16string classKey = u"CLSID\\" + clsid;
        ok = Com::RegisterVersionIndependentProgId(*entry.clsid, kVersionIndependentProgIds[i], entry.progId,
                                                   entry.description) &&
             Com::SetClassesRootText(classKey + u"\\TypeLib", nullptr, appId) &&
             Com::SetClassesRootText(classKey + u"\\Programmable", nullptr, u"");
    }
    ok = ok && Com::SetClassesRootText(u"AppID\\" + appId, nullptr, u"Snapwell") &&
         Com::SetClassesRootText(u"AppID\\Snapwell.DLL", u"AppID", appId);
    return ok ? S_OK : SELFREG_E_CLASS;
}

COM_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    for (const char16_t* progId : kVersionIndependentProgIds) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, progId);
    }
    UnRegisterTypeLib(LIBID_Snapwell, 1, 0, 0, SYS_WIN32);
    return Com::UnregisterServerClasses(kServerClasses, kClassCount);
}
