// The exports of the image-sequence video file component. Beside the class entries of the
// server helpers, registration writes the version-independent ProgID with its CurVer, the
// class's AppID and the type library's key, as the component's installer expects them.

#include "components/imageseq/CImageVideoFile3.h"

#include "platform/com/ComServer.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinRegistry.h"

#include <string>

namespace {

const ::Com::ClassEntry kServerClasses[] = {
    {&CLSID_CImageVideoFile3, u"Stillreel3.ImageVideoFile3.1", u"ImageVideoFile3 Class", u"Apartment",
     &CImageVideoFile3::Create},
};
constexpr size_t kClassCount = sizeof(kServerClasses) / sizeof(kServerClasses[0]);
constexpr const char16_t* kVersionIndependentProgId = u"Stillreel3.ImageVideoFile3";
constexpr const char16_t* kProgId = u"Stillreel3.ImageVideoFile3.1";
constexpr const char16_t* kAppId = u"Stillreel3";

std::u16string GuidText(const GUID& guid)
{
    return Platform::GuidToString(guid);
}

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

COM_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object)
{
    return ::Com::GetClassObjectFromTable(kServerClasses, kClassCount, clsid, riid, object,
                                          &::Com::Detail::ServerLockCallback);
}

COM_SERVER_EXPORT HRESULT DllCanUnloadNow()
{
    return ::Com::ServerLock::CanUnload() ? S_OK : S_FALSE;
}

COM_SERVER_EXPORT HRESULT DllRegisterServer()
{
    std::u16string module = ::Com::ModulePathOf(static_cast<const void*>(kServerClasses));
    HRESULT hr = ::Com::RegisterServerClasses(kServerClasses, kClassCount, module.c_str());
    if (FAILED(hr)) {
        return hr;
    }
    const std::u16string clsid = GuidText(CLSID_CImageVideoFile3);
    const std::u16string libid = GuidText(LIBID_Stillreel3Lib);
    const std::u16string classKey = u"CLSID\\" + clsid;
    bool ok = SetText(classKey + u"\\VersionIndependentProgID", nullptr, kVersionIndependentProgId) &&
              SetText(classKey + u"\\TypeLib", nullptr, libid) &&
              SetText(classKey + u"\\Version", nullptr, u"1.0") && SetText(classKey, u"AppID", kAppId) &&
              SetText(std::u16string(kVersionIndependentProgId), nullptr, u"ImageVideoFile3 Class") &&
              SetText(std::u16string(kVersionIndependentProgId) + u"\\CLSID", nullptr, clsid) &&
              SetText(std::u16string(kVersionIndependentProgId) + u"\\CurVer", nullptr, kProgId) &&
              SetText(std::u16string(u"AppID\\") + kAppId, nullptr, u"Stillreel3") &&
              SetText(u"TypeLib\\" + libid + u"\\1.0", nullptr, u"Stillreel3 1.0 Type Library") &&
              SetText(u"TypeLib\\" + libid + u"\\1.0\\0\\win32", nullptr, module) &&
              SetText(u"TypeLib\\" + libid + u"\\1.0\\FLAGS", nullptr, u"0");
    return ok ? S_OK : SELFREG_E_CLASS;
}

COM_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    const std::u16string libid = GuidText(LIBID_Stillreel3Lib);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, kVersionIndependentProgId);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (std::u16string(u"AppID\\") + kAppId).c_str());
    RegDeleteTreeW(HKEY_CLASSES_ROOT, (u"TypeLib\\" + libid).c_str());
    return ::Com::UnregisterServerClasses(kServerClasses, kClassCount);
}
