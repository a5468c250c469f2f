// The exports of the video effect renderer. Registration writes, beside the class entries of the
// server helpers, the version-independent ProgID with its CurVer, the class's TypeLib and
// VersionIndependentProgID keys, the type library and the AppID entries. The AppID key stays on
// unregistration.

#include "components/effects/CQivVideoEffectEditor.h"

#include "platform/com/ComServer.h"
#include "platform/com/TypeLib.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinRegistry.h"

#include <string>

namespace {

const Com::ClassEntry kServerClasses[] = {
    {&CLSID_CQivVideoEffectEditor, u"Effectdesk.EffectEditor.1", u"CQivVideoEffectEditor Object",
     u"apartment", &Com::CreateObject<CQivVideoEffectEditor>,
     &Com::CreateAggregatable<CQivVideoEffectEditor>},
};
constexpr size_t kClassCount = sizeof(kServerClasses) / sizeof(kServerClasses[0]);
constexpr const char16_t* kVersionIndependentProgId = u"Effectdesk.EffectEditor";
constexpr const char16_t* kProgId = u"Effectdesk.EffectEditor.1";

} // namespace

COM_SERVER_TYPE_LIBRARY(EffectdeskTypeLibrary())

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
    hr = Com::CreateTypeLibFromDescription(&EffectdeskTypeLibrary(), library.Put());
    if (SUCCEEDED(hr)) {
        hr = RegisterTypeLib(library.Get(), module.c_str(), nullptr);
    }
    if (FAILED(hr)) {
        return hr;
    }
    const std::u16string appId = Platform::GuidToString(LIBID_Effectdesk);
    const std::u16string classKey = u"CLSID\\" + Platform::GuidToString(CLSID_CQivVideoEffectEditor);
    bool ok = Com::RegisterVersionIndependentProgId(CLSID_CQivVideoEffectEditor, kVersionIndependentProgId,
                                                    kProgId, u"CQivVideoEffectEditor Object") &&
              Com::SetClassesRootText(classKey + u"\\TypeLib", nullptr, appId) &&
              Com::SetClassesRootText(u"AppID\\" + appId, nullptr, u"Effectdesk") &&
              Com::SetClassesRootText(u"AppID\\Effectdesk.DLL", u"AppID", appId);
    return ok ? S_OK : SELFREG_E_CLASS;
}

COM_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kVersionIndependentProgId);
    UnRegisterTypeLib(LIBID_Effectdesk, 1, 0, 0, SYS_WIN32);
    return Com::UnregisterServerClasses(kServerClasses, kClassCount);
}
