// The exports of the SWF movie writer component. Registration writes, beside the class entries
// of the platform's helper, each class's version-independent ProgID (with CLSID and CurVer) and
// the class's VersionIndependentProgID and Programmable keys.

#include "components/swf/CFlashFileBuilder.h"
#include "components/swf/CReelmint.h"

#include "platform/com/ComServer.h"
#include "platform/win/WinGuid.h"
#include "platform/win/WinRegistry.h"

#include <string>

namespace {

const Com::ClassEntry kServerClasses[] = {
    {&CLSID_CFlashFileBuilder, u"Reelmint.FlashFileBuilder.1", u"CFlashFileBuilder Object", u"Apartment",
     &Com::CreateObject<CFlashFileBuilder>},
    {&CLSID_CReelmint, u"Reelmint.FlashBuilder.1", u"CReelmint Object", u"Apartment",
     &Com::CreateObject<CReelmint>},
};
constexpr size_t kClassCount = sizeof(kServerClasses) / sizeof(kServerClasses[0]);

struct VersionIndependent
{
    const char16_t* progId;
    const char16_t* curVer;
    const char16_t* name;
    const CLSID* clsid;
};

const VersionIndependent kProgIds[] = {
    {u"Reelmint.FlashFileBuilder", u"Reelmint.FlashFileBuilder.1", u"CFlashFileBuilder Object",
     &CLSID_CFlashFileBuilder},
    {u"Reelmint.FlashBuilder", u"Reelmint.FlashBuilder.1", u"CReelmint Object", &CLSID_CReelmint},
};

bool SetKey(const std::u16string& path, const char16_t* value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        return false;
    }
    bool ok = true;
    if (value) {
        std::u16string text(value);
        ok = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

} // namespace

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
    HRESULT hr = Com::RegisterServerClasses(
        kServerClasses, kClassCount, Com::ModulePathOf(static_cast<const void*>(kServerClasses)).c_str());
    if (FAILED(hr)) {
        return hr;
    }
    for (const VersionIndependent& entry : kProgIds) {
        std::u16string clsid = Platform::GuidToString(*entry.clsid);
        std::u16string progId(entry.progId);
        std::u16string classKey = u"CLSID\\" + clsid;
        if (!SetKey(progId, entry.name) || !SetKey(progId + u"\\CLSID", clsid.c_str()) ||
            !SetKey(progId + u"\\CurVer", entry.curVer) ||
            !SetKey(classKey + u"\\VersionIndependentProgID", entry.progId) ||
            !SetKey(classKey + u"\\Programmable", nullptr)) {
            return SELFREG_E_CLASS;
        }
    }
    return S_OK;
}

COM_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    for (const VersionIndependent& entry : kProgIds) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, entry.progId);
    }
    return Com::UnregisterServerClasses(kServerClasses, kClassCount);
}
