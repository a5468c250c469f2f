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

bool SetText(const std::u16string& keyPath, const char16_t* name, const std::u16string& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    LSTATUS status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                    DWORD((value.size() + 1) * sizeof(char16_t)));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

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
    const std::u16string clsid = Platform::GuidToString(CLSID_CQivVideoEffectEditor);
    const std::u16string appId = Platform::GuidToString(LIBID_Effectdesk);
    const std::u16string classKey = u"CLSID\\" + clsid;
    const std::u16string versionIndependent(kVersionIndependentProgId);
    bool ok = SetText(classKey + u"\\VersionIndependentProgID", nullptr, versionIndependent) &&
              SetText(classKey + u"\\TypeLib", nullptr, appId) &&
              SetText(versionIndependent, nullptr, u"CQivVideoEffectEditor Object") &&
              SetText(versionIndependent + u"\\CLSID", nullptr, clsid) &&
              SetText(versionIndependent + u"\\CurVer", nullptr, kProgId) &&
              SetText(u"AppID\\" + appId, nullptr, u"Effectdesk") &&
              SetText(u"AppID\\Effectdesk.DLL", u"AppID", appId);
    return ok ? S_OK : SELFREG_E_CLASS;
}

COM_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kVersionIndependentProgId);
    UnRegisterTypeLib(LIBID_Effectdesk, 1, 0, 0, SYS_WIN32);
    return Com::UnregisterServerClasses(kServerClasses, kClassCount);
}
