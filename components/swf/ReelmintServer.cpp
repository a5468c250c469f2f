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

} // namespace

COM_SERVER_CLASS_OBJECT_EXPORTS(kServerClasses, kClassCount)

COM_SERVER_EXPORT HRESULT DllRegisterServer()
{
    HRESULT hr =
        Com::RegisterServerClasses(kServerClasses, kClassCount,
                                   Com::RegistrationPathOf(static_cast<const void*>(kServerClasses)).c_str());
    if (FAILED(hr)) {
        return hr;
    }
    for (const VersionIndependent& entry : kProgIds) {
        if (!Com::RegisterVersionIndependentProgId(*entry.clsid, entry.progId, entry.curVer, entry.name) ||
            !Com::CreateClassesRootKey(u"CLSID\\" + Platform::GuidToString(*entry.clsid) +
                                       u"\\Programmable")) {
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
